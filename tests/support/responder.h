// Plays a device for the synchronous calls: takes the command frame the
// library writes, then writes the scripted replies, on a thread of its own.
#pragma once
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "serial_pair.h"

namespace olvextest {

struct Step {
    int delayMs;
    Bytes bytes;
};

class Responder {
public:
    Responder(DeviceEnd& device, std::vector<Step> steps)
        : thread_([this, &device, steps] {
              command = device.ReadFrame(5000);
              for (const Step& s : steps) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(s.delayMs));
                  device.Write(s.bytes);
              }
          }) {}
    ~Responder() { Join(); }
    void Join() {
        if (thread_.joinable()) thread_.join();
    }
    Bytes command;

private:
    std::thread thread_;
};

// A 4096-byte output buffer filled with a marker, to see what was written.
struct Out {
    char bytes[4096];
    Out() { std::memset(bytes, 'Z', sizeof bytes); }
    bool Untouched() const {
        for (char c : bytes)
            if (c != 'Z') return false;
        return true;
    }
};

}  // namespace olvextest
