// The secure session's connection, with its diagnostics on standard output.
#include <cstring>

#include "core/env_wait.h"
#include "core/wipe.h"
#include "crypto/secure_session.h"
#include "crypto/session_say.h"

namespace ox {

namespace {
const char kRecvName[] = "ox_recv_msg_cli";
// "recv-EOF<received>", the word in code page 949.
const char kEofWord[] = "recv-EOF\xBC\xF6\xBD\xC5";
// Length of the answer's header: six ASCII decimal digits that count the bytes after them.
constexpr int32_t kPrefix = 6;
// Shortens the connect and receive waits, for tests and trials.
const char kSessionWaitVar[] = "OLVEXCOMM_SESSION_WAIT_MS";

// Both waits are shared by the whole process and read afresh at each exchange.
uint32_t gConnectMs = kSessionWaitMs;
uint32_t gRecvMs = kSessionWaitMs;

// Receives exactly n bytes: n, or the failing receive's result.
int32_t RecvAll(platform::NetSocket s, uint8_t* p, int32_t n) {
    int32_t got = 0;
    while (got < n) {
        int32_t r = platform::NetRecvOnce(s, p + got, n - got);
        if (r <= 0) return r;
        got += r;
    }
    return got;
}
}  // namespace

// A zero restores the default for that wait alone.
void SetSessionWaits(uint32_t connectMs, uint32_t recvMs) {
    gConnectMs = connectMs != 0 ? connectMs : kSessionWaitMs;
    gRecvMs = recvMs != 0 ? recvMs : kSessionWaitMs;
}

// Repeats partial sends until all bytes are out. Returns length, or 0 on failure even if some
// bytes have gone. A length of 0 also returns 0, which SecureSocketExchange treats as a failure.
int32_t ox_send_msg_cli(platform::NetSocket s, const uint8_t* data, int32_t length) {
    int32_t sent = 0;
    while (sent < length) {
        int32_t r = platform::NetSendOnce(s, data + sent, length - sent);
        if (r <= 0) {
            SessionSay("ERROR: %s write(send) error(len:%d) : %d\n", "ox_send_msg_cli", r,
                       platform::NetLastError());
            return 0;
        }
        sent += r;
    }
    return sent;
}

// Returns the size of header plus body, or 0. answer receives both, header digits included, and is
// written only once the whole body has arrived; it needs room for kSessionAnswerMax bytes.
int32_t ox_recv_msg_cli(platform::NetSocket s, uint8_t* answer) {
    uint8_t buf[kSessionAnswerMax + 1024] = {};
    // The destructor clears buf on every return below. The size is spelled out because p is a
    // pointer and sizeof would not give the array's length.
    struct Wipe {
        uint8_t* p;
        ~Wipe() { Wipe3(p, kSessionAnswerMax + 1024); }
    } wipe{buf};
    int32_t r = RecvAll(s, buf, kPrefix);
    if (r <= 0) {
        SessionSay("ERROR: %s read(recv) error1 len(%d) errno(%d)\n", kRecvName, r, platform::NetLastError());
        return 0;
    }
    int32_t l = 0;
    for (int32_t i = 0; i < kPrefix; ++i) {
        // "000123" gives 123. A character that is no digit resets l to 0 and so shares the error
        // for a zero length. Six digits stay below 1000000, so l cannot overflow.
        if (buf[i] < '0' || buf[i] > '9') {
            l = 0;
            break;
        }
        l = l * 10 + (buf[i] - '0');
    }
    if (l == 0) {
        SessionSay("ERROR: %s read(%s) error2 len(%d) errno(%d)\n", kRecvName, kEofWord, l,
                   platform::NetLastError());
        return 0;
    }
    // Six digits can announce far more than the buffer holds, so this limit must come before any
    // body byte is received. It logs nothing itself.
    if (kPrefix + l > kSessionAnswerMax) return 0;
    int32_t got = 0;
    while (got < l) {
        r = platform::NetRecvOnce(s, buf + kPrefix + got, l - got);
        // Not RecvAll, because a negative and a zero result are reported differently.
        if (r < 0) {
            SessionSay("ERROR: %s read(recv) error3 len(%d) errno(%d)\n", kRecvName, r, platform::NetLastError());
            return 0;
        }
        if (r == 0) {
            SessionSay("ERROR: %s read(%s) error4 len(%d) errno(%d)\n", kRecvName, kEofWord, r,
                       platform::NetLastError());
            return 0;
        }
        got += r;
    }
    std::memcpy(answer, buf, static_cast<size_t>(kPrefix + l));
    return kPrefix + l;
}

int32_t SecureSocketExchange(const char* host, uint16_t port, const uint8_t* message,
                             int32_t length, uint8_t* answer) {
    // Once the start succeeds, each way out must call NetLibraryEnd.
    if (!platform::NetLibraryStart()) {
        SessionSay(">>> Socket Open Error : %d\n", platform::NetLastError());
        return 0;
    }
    platform::NetSocket s = platform::kNoSocket;
    int32_t err = platform::NetConnect(&s, host, port, EnvWaitMs(kSessionWaitVar, gConnectMs));
    if (err == 0) err = platform::NetSetRecvTimeout(s, EnvWaitMs(kSessionWaitVar, gRecvMs));
    if (err != 0) {
        // The socket is already open if only setting the timeout failed.
        if (s != platform::kNoSocket) platform::NetClose(s);
        SessionSay(">>> connect Error : Ip = [%s], Port = [%d]: %d\n", host, static_cast<int>(port), err);
        platform::NetLibraryEnd();
        return 0;
    }
    int32_t result = 0;
    int32_t sent = ox_send_msg_cli(s, message, length);
    if (sent == 0) {
        SessionSay(">>> write(send) error(%d/%d)!!\n", sent, length);
    } else {
        result = ox_recv_msg_cli(s, answer);
        if (result == 0) SessionSay(">>> read(recv) error(%d)!!\n", result);
    }
    platform::NetClose(s);
    platform::NetLibraryEnd();
    return result;
}

}  // namespace ox
