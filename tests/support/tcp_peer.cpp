/*
 * Runs a scripted server on a background thread and wraps the socket calls of both platforms
 * behind a few helpers. The constructor binds first, so the port is known before the thread starts
 * accepting. Connections are served one at a time: the script gets a PeerConn, and what that
 * object read is added to the shared list under the lock once the script returns. WaitFor and
 * Received look at that list, while Connections reads a counter raised at accept. StalledListener
 * uses the same helpers without a thread and never accepts.
 */
#include "tcp_peer.h"

#include <chrono>

#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
using Sock = SOCKET;
#define OX_BAD_SOCK INVALID_SOCKET
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
using Sock = int;
#define OX_BAD_SOCK (-1)
#endif

namespace olvextest {

namespace {
#if defined(_WIN32)
struct WinsockUser {
    WinsockUser() {
        WSADATA d;
        WSAStartup(0x0202, &d);
    }
    ~WinsockUser() { WSACleanup(); }
};
// Winsock must be started before any socket call; a namespace-scope object does so before main and
// cleans up at exit.
WinsockUser gWinsock;
void CloseSock(Sock s) { closesocket(s); }
void SetNonBlocking(Sock s, bool on) {
    u_long v = on ? 1 : 0;
    ioctlsocket(s, FIONBIO, &v);
}
#else
void CloseSock(Sock s) { close(s); }
void SetNonBlocking(Sock s, bool on) {
    int fl = fcntl(s, F_GETFL, 0);
    fcntl(s, F_SETFL, on ? (fl | O_NONBLOCK) : (fl & ~O_NONBLOCK));
}
#endif

// The classes keep sockets as intptr_t, which frees their header from the platform's socket
// headers.
Sock S(intptr_t v) { return static_cast<Sock>(v); }

sockaddr_in Loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Listens on the loopback port (0: any); *port is 0 when that failed.
Sock Listen(int backlog, uint16_t* port) {
    Sock s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = Loopback(*port);
    *port = 0;
    // The socket is returned even on failure, so the caller still has to close it; port 0 is the
    // sign of failure.
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(s, backlog) != 0) return s;
    socklen_t len = sizeof a;
    // With port 0 the system picks the number, and only the bound socket can tell which.
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    *port = ntohs(a.sin_port);
    return s;
}

// True when s becomes readable (or writable) within ms.
bool Ready(Sock s, int ms, bool write = false) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    // Splits the wait for select: 1500 ms become 1 s and 500000 us. A closed connection also
    // counts as readable, and the recv that follows then returns 0.
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    int n = write ? select(static_cast<int>(s) + 1, nullptr, &set, nullptr, &tv)
                  : select(static_cast<int>(s) + 1, &set, nullptr, nullptr, &tv);
    return n > 0;
}

using Clock = std::chrono::steady_clock;
int LeftMs(Clock::time_point end) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    // Clamped at 0, so that a passed deadline makes select poll once instead of getting a negative
    // time.
    return left > 0 ? static_cast<int>(left) : 0;
}
}  // namespace

bool PeerConn::Send(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // One send may take only part of the bytes, so the loop goes on from where it stopped.
        int n = send(S(s_), bytes.data() + done, static_cast<int>(bytes.size() - done), 0);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string PeerConn::Recv(size_t n, int ms) {
    std::string got;
    // One deadline covers the whole call, however many pieces arrive.
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    while (got.size() < n) {
        if (!Ready(S(s_), LeftMs(end))) break;
        char buf[4096];
        // Never asks for more than is missing, so later bytes stay in the socket for the next
        // call: for n = 5000 at most 4096 are asked for first.
        size_t want = n - got.size() < sizeof buf ? n - got.size() : sizeof buf;
        int r = recv(S(s_), buf, static_cast<int>(want), 0);
        if (r <= 0) break;
        got.append(buf, static_cast<size_t>(r));
    }
    received_ += got;
    return got;
}

std::string PeerConn::RecvUntilClosed(int ms) {
    std::string got;
    for (;;) {
        // The wait starts anew for each piece, so the whole call may last longer than ms.
        if (!Ready(S(s_), ms)) break;
        char buf[4096];
        int r = recv(S(s_), buf, sizeof buf, 0);
        if (r <= 0) break;
        got.append(buf, static_cast<size_t>(r));
    }
    received_ += got;
    return got;
}

void PeerConn::Close() {
    if (s_ != static_cast<intptr_t>(OX_BAD_SOCK)) CloseSock(S(s_));
    // Marking the socket closed makes a second Close do nothing; Run calls it even after a script
    // has closed or reset the connection.
    s_ = static_cast<intptr_t>(OX_BAD_SOCK);
}

void PeerConn::Reset() {
    if (s_ == static_cast<intptr_t>(OX_BAD_SOCK)) return;
    linger l{};
    // Lingering for zero seconds makes the close drop unsent data and send a reset.
    l.l_onoff = 1;
    l.l_linger = 0;
    setsockopt(S(s_), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&l), sizeof l);
    Close();
}

TcpPeer::TcpPeer(PeerScript script, uint16_t port) : script_(std::move(script)), port_(port) {
    listener_ = static_cast<intptr_t>(Listen(8, &port_));
    thread_ = std::thread([this] { Run(); });
}

TcpPeer::~TcpPeer() {
    stop_ = true;
    // The thread uses the listener, so it is joined before the socket is closed. A running script
    // has to return first.
    if (thread_.joinable()) thread_.join();
    if (listener_ != static_cast<intptr_t>(OX_BAD_SOCK)) CloseSock(S(listener_));
}

void TcpPeer::Run() {
    int index = 0;
    while (!stop_) {
        if (listener_ == static_cast<intptr_t>(OX_BAD_SOCK)) {
            SleepMs(20);
            continue;
        }
        // The short wait lets the loop see stop_ about every 20 ms when nobody connects.
        if (!Ready(S(listener_), 20)) continue;
        Sock c = accept(S(listener_), nullptr, nullptr);
        if (c == OX_BAD_SOCK) continue;
        SetNonBlocking(c, false);
        accepted_.fetch_add(1);
        // Closes the port before the script runs: with CloseAfter(1), connects are already refused
        // during the first conversation.
        if (closeAfter_ > 0 && index + 1 >= closeAfter_) {
            CloseSock(S(listener_));
            listener_ = static_cast<intptr_t>(OX_BAD_SOCK);
        }
        PeerConn conn(static_cast<intptr_t>(c));
        script_(conn, index++);
        conn.Close();
        std::lock_guard<std::mutex> hold(lock_);
        received_.push_back(conn.received());
    }
}

bool TcpPeer::WaitFor(int count, int ms) {
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            // Tested before the deadline, so even ms = 0 gets one look.
            if (static_cast<int>(received_.size()) >= count) return true;
        }
        if (LeftMs(end) == 0) return false;
        SleepMs(5);
    }
}

int TcpPeer::Connections() const { return accepted_.load(); }

std::vector<std::string> TcpPeer::Received() const {
    std::lock_guard<std::mutex> hold(lock_);
    return received_;
}

uint16_t UnusedPort() {
    uint16_t port = 0;
    Sock s = Listen(1, &port);
    CloseSock(s);
    return port;
}

StalledListener::StalledListener() {
    // Nothing accepts here, so completed connections pile up in the smallest queue that can be
    // asked for.
    listener_ = static_cast<intptr_t>(Listen(0, &port_));
    // Connect until one no longer completes: the queue is then full.
    for (int i = 0; i < 16 && !ready_; ++i) {
        Sock c = socket(AF_INET, SOCK_STREAM, 0);
        SetNonBlocking(c, true);
        sockaddr_in a = Loopback(port_);
        connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
        // A non-blocking connect reports completion by becoming writable; 300 ms without that
        // means the queue is full. If all 16 tries complete, ready_ stays false.
        if (Ready(c, 300, true)) {
            fillers_.push_back(static_cast<intptr_t>(c));
        } else {
            CloseSock(c);
            ready_ = true;
        }
    }
}

StalledListener::~StalledListener() {
    // The fillers stay open until now because they are what keeps the queue full.
    for (intptr_t f : fillers_) CloseSock(S(f));
    CloseSock(S(listener_));
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace olvextest
