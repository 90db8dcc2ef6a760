// RequestEnc's working storage is wiped on every way out.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "approval/request_enc.h"
#include "enc_fixtures.h"
#include "olvexcomm.h"
#include "tcp_peer.h"

using namespace ox;
using namespace olvextest;

namespace {

// Looks at the raw bytes of the whole struct, so a member added later is covered without a change
// here.
bool AllZero(const RequestEncBuffers& b) {
    const auto* p = reinterpret_cast<const uint8_t*>(&b);
    for (size_t i = 0; i < sizeof b; ++i)
        if (p[i] != 0) return false;
    return true;
}

TEST(RequestEncStorage, IsWipedOnEveryPath) {
    const MergeCase credit = Kind6MergeCases()[0];
    const std::string hex = ToHex(credit.block);
    const std::string cash = Kind6Telegram("HI", 26, CodeBody());
    std::string approval(70, 'x');
    // "0066" counts the bytes after the four digits of this 70-byte answer.
    approval = Put(Put(approval, 0, "0066"), 39, "OO");
    struct {
        const char* name;
        std::string telegram;
        bool eot;
        // 9 is the size of "0005ABCDE": four length digits and five bytes of data.
        int32_t result;
    } cases[] = {
        {"answered", credit.telegram, true, 9},
        {"refused", cash, true, OLVEX_E_WRONG_KIND},
        {"cancelled", credit.telegram, false, OLVEX_APPR_CANCELLED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool eot = c.eot;
        TcpPeer host([&approval, eot](PeerConn& conn, int i) {
            conn.Send("ENQ");
            conn.Recv(4096, 200);
            // Only the cancelled case gets the approval, on connection 0, and no EOT follows it
            // there. Later connections get the short answer and an EOT, so the call can still
            // finish its exchange and report the cancellation.
            conn.Send(i == 0 && !eot ? approval : std::string("0005ABCDE"));
            conn.Recv(3, 3000);
            if (eot || i > 0) conn.Send("EOT");
            conn.Close();
        });
        auto b = std::make_unique<RequestEncBuffers>();
        // make_unique hands out zeroed storage, which would pass the check unwiped. Filling it
        // first means that parts a path never touches, as when the telegram is refused early, must
        // be cleared too.
        std::memset(b.get(), 0x5A, sizeof *b);
        uint8_t answer[kTelegramMax] = {};
        char issuer[OLVEX_ISSUER_DATA_TEXT_MAX] = {};
        int32_t r = RunRequestEncWith(*b, answer, "127.0.0.1", host.port(), 6,
                                      reinterpret_cast<const uint8_t*>(c.telegram.data()),
                                      static_cast<int32_t>(c.telegram.size()), 3000,
                                      OLVEX_FLAG_PLAIN | OLVEX_FLAG_TEXT_HANDSHAKE, hex.c_str(), issuer);
        EXPECT_EQ(r, c.result);
        EXPECT_TRUE(AllZero(*b));
    }
}

}  // namespace
