// The host simulator's envelope hosts and its serial number answer, run
// in-process against the exports: each answers in its envelope with the
// telegram it opened.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host_envelope_script.h"
#include "host_keys.h"
#include "host_script.h"
#include "olvexcomm.h"
#include "tcp_peer.h"

using namespace olvextest;

// The AES and session hosts return the telegram unchanged. The PG answer gets a new four-byte
// head: HEAD is replaced by 0012, the length of the twelve bytes that follow it.
TEST(HostSimEnvelopes, EachHostEchoesTheTelegramInItsEnvelope) {
    HostKeys keys;
    struct Row {
        hostsim::HostKind kind;
        std::string request;
        std::string expected;  // what the POS gets
    } const rows[] = {
        {hostsim::HostKind::kAes, "AES TELEGRAM S02=01", "AES TELEGRAM S02=01"},
        {hostsim::HostKind::kPg, "HEAD2PG TELEGRAM", "00122PG TELEGRAM"},
        {hostsim::HostKind::kSession, "SESSION TELEGRAM ID12345678 END", "SESSION TELEGRAM ID12345678 END"},
    };
    for (const Row& row : rows) {
        std::string error;
        // The simulator loads its keys for the kind of host before the script is made, and a
        // failure ends the test with the loader's message.
        ASSERT_TRUE(hostsim::LoadEnvelopeKeys(row.kind, &error)) << error;
        hostsim::Options o;
        o.quiet = true;
        TcpPeer host(hostsim::MakeEnvelopeScript(row.kind, o));
        char out[OLVEX_TELEGRAM_MAX] = {};
        const int32_t n = static_cast<int32_t>(row.request.size());
        // The export has to match the kind of host, because each one wraps the telegram in a
        // different envelope. The buffer is zeroed beforehand, so the answer can be compared as a
        // string.
        int32_t r = row.kind == hostsim::HostKind::kAes ? RequestAES(out, "127.0.0.1", host.port(), 1, row.request.data(), n, 5, 0)
                    : row.kind == hostsim::HostKind::kPg ? RequestPG(out, "127.0.0.1", host.port(), 1, row.request.data(), n, 5, 0)
                                                         : RequestVELK(out, "127.0.0.1", host.port(), 1, row.request.data(), n, 5, 0);
        EXPECT_EQ(r, static_cast<int32_t>(row.expected.size())) << row.request;
        EXPECT_EQ(std::string(out), row.expected);
    }
}

// The serial number is 15 characters long, which with its terminator exactly fills the 16-byte
// buffer.
TEST(HostSimEnvelopes, SerialNumberDownloadAnswered) {
    hostsim::Options o;
    o.quiet = true;
    o.serial = "SIM-SERIAL-0042";
    TcpPeer host(hostsim::MakeScript(o));
    char serial[16] = {};
    EXPECT_EQ(DownloadPosSerialNum(serial, "127.0.0.1", host.port(), 5, OLVEX_FLAG_PLAIN, "AAAAAAAAAA", "BBBBBBBBBB",
                                   "CCCCCCCC", nullptr, nullptr),
              0);
    EXPECT_EQ(std::string(serial), "SIM-SERIAL-0042");
}
