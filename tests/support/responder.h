// Playing a device for a synchronous call: a thread that takes the command
// frame, then writes scripted replies; and an output buffer that shows
// what a call wrote.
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
    // commandWaitMs: how long the command may take to come.
    Responder(DeviceEnd& device, std::vector<Step> steps, int commandWaitMs = 5000)
        : thread_([this, &device, steps, commandWaitMs] {
              command = device.ReadFrame(commandWaitMs);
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
