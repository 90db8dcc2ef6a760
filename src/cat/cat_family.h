// The CAT link's family state and the buffers its receive thread posts
// from; the CAT emulator link's own state.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/device_family.h"
#include "core/short_frame_ring.h"

namespace ox::cat {

constexpr size_t kCatBufferSize = 4096;
constexpr size_t kShortFrameSize = 6;

// Never destroyed: a receive thread may outlive the program's exit path.
extern DeviceFamilyState& gCat;
extern DeviceFamilyState& gCatEmulator;

// What the CAT link posts: lParam points into these.
struct CatLinkBuffers {
    uint8_t frame[kCatBufferSize + 1];  // the last CAT frame and a NUL
    uint8_t ack[kCatBufferSize];        // the last lone ACK and a NUL
    ShortFrameRing<kShortFrameSize> ring;
};
extern CatLinkBuffers& gCatLink;

}  // namespace ox::cat
