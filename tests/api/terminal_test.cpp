// OXCATApproval and QMBApproval through the shared library against the
// terminal simulator's script: answers, faults, the bound, and (Windows)
// which window messages the wait dispatches.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "env.h"
#include "olvexcomm.h"
#include "tcp_peer.h"
#include "term_script.h"

#if defined(_WIN32)
#include <windows.h>
#endif

using namespace olvextest;

namespace {
// The log tests expect the default log folder to be theirs: these tests
// (which may run before them) write no log.
struct NoLogging {
    NoLogging() { Logging(0); }
    ~NoLogging() { Logging(1); }
};

// A field telegram: the four digits count the bytes after them.
std::string FieldTelegram(size_t length, std::initializer_list<std::pair<size_t, std::string>> puts = {}) {
    std::string t(length, ' ');
    for (size_t i = 5; i < length; ++i) t[i] = static_cast<char>('A' + (i * 11) % 26);
    char p[8];
    std::snprintf(p, sizeof p, "%04d", static_cast<int>(length - 4));
    t.replace(0, 4, p);
    t[4] = '\x02';
    for (const auto& kv : puts) t.replace(kv.first, kv.second.size(), kv.second);
    return t;
}

termsim::Options Quiet(termsim::Fault fault = termsim::Fault::kNone) {
    termsim::Options o;
    o.quiet = true;
    o.fault = fault;
    return o;
}

int32_t Approve(uint16_t port, const std::string& request, std::vector<char>* answer) {
    answer->assign(OLVEX_TELEGRAM_MAX, '\0');
    return OXCATApproval(answer->data(), "127.0.0.1", port, request.data(), static_cast<int32_t>(request.size()), 0);
}

struct Bound {
    explicit Bound(const char* ms) { SetEnv("OLVEXCOMM_TERMINAL_WAIT_MS", ms); }
    ~Bound() { SetEnv("OLVEXCOMM_TERMINAL_WAIT_MS", nullptr); }
};
}  // namespace

TEST(OXCATApproval, TheTerminalsAnswerAndItsFaults) {
    NoLogging quiet;
    const std::string request = FieldTelegram(456);
    termsim::Options split = Quiet(termsim::Fault::kSplit);
    split.splitBytes = 150;
    split.rest = std::string(300, 'R');
    struct Case {
        const char* name;
        termsim::Options options;
        bool answers;
    } cases[] = {
        {"whole answer", Quiet(), true},
        {"answer split over four segments", split, true},
        {"closed without answer", Quiet(termsim::Fault::kClose), false},
    };
    for (const Case& c : cases) {
        TcpPeer peer(termsim::MakeScript(c.options));
        std::vector<char> answer;
        int32_t r = Approve(peer.port(), request, &answer);
        const std::string want = c.answers ? termsim::FieldAnswer(request, c.options) : "";
        EXPECT_EQ(r, static_cast<int32_t>(want.size())) << c.name;
        EXPECT_EQ(std::string(answer.data(), want.size()), want) << c.name;
        EXPECT_EQ(answer[want.size()], '\0') << c.name;
        ASSERT_TRUE(peer.WaitFor(1)) << c.name;
        EXPECT_EQ(peer.Received()[0], request) << c.name;
    }
}

TEST(OXCATApproval, RefusedAndSilentTerminalsGiveNegativeResults) {
    NoLogging quiet;
    std::vector<char> answer;
    const std::string request = FieldTelegram(456);
    EXPECT_EQ(Approve(UnusedPort(), request, &answer), OLVEX_E_CONNECTION_REFUSED);

    Bound bound("700");
    TcpPeer peer(termsim::MakeScript(Quiet(termsim::Fault::kSilent)));
    EXPECT_EQ(Approve(peer.port(), request, &answer), OLVEX_E_SOCKET_TIMEOUT);
    ASSERT_TRUE(peer.WaitFor(1));
    EXPECT_EQ(peer.Received()[0], request);
}

TEST(OXCATApproval, MissingArgumentsAreRefused) {
    NoLogging quiet;
    char answer[OLVEX_TELEGRAM_MAX];
    const char* req = "0001X";
    EXPECT_EQ(OXCATApproval(nullptr, "127.0.0.1", 1, req, 5, 0), OLVEX_E_INVALID_PARAMETER);
    EXPECT_EQ(OXCATApproval(answer, nullptr, 1, req, 5, 0), OLVEX_E_INVALID_PARAMETER);
    EXPECT_EQ(OXCATApproval(answer, "127.0.0.1", 1, nullptr, 5, 0), OLVEX_E_INVALID_PARAMETER);
    EXPECT_EQ(OXCATApproval(answer, "127.0.0.1", 1, req, 0, 0), OLVEX_E_INVALID_PARAMETER);
    EXPECT_EQ(QMBApproval(answer, "127.0.0.1", 70000, req, 5, 0), OLVEX_E_INVALID_PARAMETER);
}

// The customer host's four digits count themselves.
TEST(QMBApproval, ASplitAnswerIsDeliveredWhole) {
    NoLogging quiet;
    const std::string answer = "0600" + std::string(596, 'q');
    TcpPeer peer([&](PeerConn& c, int) {
        c.Recv(600, 5000);
        c.Send(answer.substr(0, 3));
        SleepMs(80);
        c.Send(answer.substr(3, 400));
        SleepMs(80);
        c.Send(answer.substr(403) + "0004");  // the next bytes are not the answer's
        c.RecvUntilClosed(5000);
    });
    std::string request(600, 'r');
    request[583] = 'K';
    std::vector<char> out(OLVEX_TELEGRAM_MAX, '\0');
    EXPECT_EQ(QMBApproval(out.data(), "127.0.0.1", peer.port(), request.data(), 600, 0), 600);
    EXPECT_EQ(std::string(out.data(), 600), answer);
}

#if defined(_WIN32)
namespace {
std::vector<UINT> gSeen;
bool gRecording = false;
std::atomic<bool> gSentinelSeen{false};
const UINT kSentinel = WM_USER + 9;

// Records while the exchange runs, without the default handling (a
// non-client click would start a move loop).
LRESULT CALLBACK Record(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (!gRecording) return ::DefWindowProcA(w, m, wp, lp);
    gSeen.push_back(m);
    if (m == kSentinel) gSentinelSeen = true;
    return 0;
}

bool Discarded(UINT m) {
    return (m >= 0xA0 && m <= 0xAD) || m == 0xFF || (m >= 0x100 && m <= 0x109) || (m >= 0x200 && m <= 0x20E);
}

const UINT kPosted[] = {WM_KEYDOWN, WM_TIMER, WM_LBUTTONDOWN, WM_PAINT, WM_MOUSEMOVE, WM_NCLBUTTONDOWN,
                        0x00FF /* WM_INPUT */, WM_KEYUP, WM_USER + 7};

void PostAll(HWND w) {
    for (UINT m : kPosted) ::PostMessageA(w, m, m == WM_KEYDOWN || m == WM_KEYUP ? 'A' : 0, 0);
}

// Runs one exchange with a window of this thread that gets input and other
// messages: posted before the call (taken in the wait's first pass), or
// posted by the terminal while the wait runs, followed by a sentinel that
// the terminal awaits before it answers (posted messages keep their order,
// so everything before the sentinel has been taken by then).  The messages
// the window procedure saw.
std::vector<UINT> SeenDuring(const std::string& request, bool postedDuringTheWait) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = Record;
    wc.lpszClassName = "OlvexPumpWindow";
    wc.hInstance = ::GetModuleHandleA(nullptr);
    ::RegisterClassA(&wc);
    HWND w = ::CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    EXPECT_NE(w, nullptr);
    gSeen.clear();
    gSentinelSeen = false;
    gRecording = true;
    if (!postedDuringTheWait) PostAll(w);
    const termsim::Options o = Quiet();
    TcpPeer peer([&](PeerConn& c, int) {
        const std::string got = c.Recv(request.size(), 5000);
        if (postedDuringTheWait) {
            PostAll(w);
            ::PostMessageA(w, kSentinel, 0, 0);
            for (int i = 0; i < 1000 && !gSentinelSeen; ++i) SleepMs(10);
        }
        c.Send(termsim::FieldAnswer(got, o));
        c.RecvUntilClosed(5000);
    });
    std::vector<char> answer;
    EXPECT_EQ(Approve(peer.port(), request, &answer), 458);
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }  // nothing of this test left for the next
    gRecording = false;
    ::DestroyWindow(w);
    if (postedDuringTheWait) EXPECT_TRUE(gSentinelSeen);
    return gSeen;
}

bool Saw(const std::vector<UINT>& seen, int m) {
    return std::find(seen.begin(), seen.end(), static_cast<UINT>(m)) != seen.end();
}
}  // namespace

TEST(OXCATApprovalPump, KeyAndMouseInputIsDiscardedWhileOthersAreDispatched) {
    NoLogging quiet;
    for (bool during : {false, true}) {
        std::vector<UINT> seen = SeenDuring(FieldTelegram(400, {{81, "X"}}), during);
        for (int m : {WM_TIMER, WM_PAINT, WM_USER + 7}) EXPECT_TRUE(Saw(seen, m)) << std::hex << m << " " << during;
        for (UINT m : seen) EXPECT_FALSE(Discarded(m)) << std::hex << m << " " << during;
    }
}

TEST(OXCATApprovalPump, EveryMessageIsDispatchedForKAt81) {
    NoLogging quiet;
    for (bool during : {false, true}) {
        std::vector<UINT> seen = SeenDuring(FieldTelegram(456, {{81, "K"}}), during);
        for (UINT m : kPosted) EXPECT_TRUE(Saw(seen, static_cast<int>(m))) << std::hex << m << " " << during;
        EXPECT_TRUE(Saw(seen, WM_CHAR)) << during;  // translated from the key press
    }
}
#endif
