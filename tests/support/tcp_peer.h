// A scripted TCP peer on the loopback address, for tests of both binaries
// on both platforms: it accepts connections one after another and runs the
// script on each, recording every byte it received.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace olvextest {

class PeerConn {
public:
    explicit PeerConn(intptr_t socket) : s_(socket) {}
    // False when the other side is gone.
    bool Send(const std::string& bytes);
    // Up to n bytes: returns early when ms pass or the other side closes.
    std::string Recv(size_t n, int ms);
    // Everything until the other side closes, or ms without a byte.
    std::string RecvUntilClosed(int ms);
    void Close();
    // Closes with a reset instead of an orderly close.
    void Reset();
    const std::string& received() const { return received_; }

private:
    intptr_t s_;
    std::string received_;
};

using PeerScript = std::function<void(PeerConn& conn, int index)>;

class TcpPeer {
public:
    // port 0: any free loopback port.
    explicit TcpPeer(PeerScript script, uint16_t port = 0);
    bool listening() const { return port_ != 0; }
    ~TcpPeer();
    TcpPeer(const TcpPeer&) = delete;
    TcpPeer& operator=(const TcpPeer&) = delete;

    uint16_t port() const { return port_; }
    // After count connections the port is closed: later connects are refused.
    void CloseAfter(int count) { closeAfter_ = count; }
    // Waits until the scripts of count connections have ended and their
    // bytes are recorded.
    bool WaitFor(int count, int ms = 10000);
    // Connections accepted so far, whether or not their script has ended:
    // a caller that has finished its conversation reads the final count,
    // then waits for the recording with WaitFor.
    int Connections() const;
    // What each finished connection received, in the order they came.
    std::vector<std::string> Received() const;

private:
    void Run();

    PeerScript script_;
    intptr_t listener_;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> closeAfter_{0};
    std::atomic<int> accepted_{0};
    mutable std::mutex lock_;
    std::vector<std::string> received_;
    std::thread thread_;
};

// A loopback port on which nothing listens: connecting is refused.
uint16_t UnusedPort();

// A loopback listener that never accepts, its queue filled so that a new
// connection never completes.
class StalledListener {
public:
    StalledListener();
    ~StalledListener();
    uint16_t port() const { return port_; }
    bool ready() const { return ready_; }

private:
    intptr_t listener_;
    std::vector<intptr_t> fillers_;
    uint16_t port_ = 0;
    bool ready_ = false;
};

void SleepMs(int ms);

}  // namespace olvextest
