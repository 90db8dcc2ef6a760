// The encrypted framing against the simulator's host side, which unwraps
// the session key with the private half of the test key pair.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "approval/communicate.h"
#include "core/log.h"
#include "crypto/seed.h"
#include "host_crypto.h"
#include "host_script.h"
#include "olvexcomm.h"
#include "env.h"
#include "scratch.h"
#include "tcp_peer.h"

using namespace ox;
using namespace olvextest;

namespace {
const char kKeys[] =
#include "approval_host_keys.inc"
    ;

// The leading 0030 counts the bytes after it: 1 for \x02, 2 for IC and 27 for the T's. With its
// own four digits the telegram is 34 bytes long.
const std::string kTelegram = "0030\x02IC" + std::string(27, 'T');

// A host that checks the request's framing and answers with a reply the
// test chooses from the session key.
struct Captured {
    // Stays false if no request arrives or if the host can't unwrap it; telegram is meaningful
    // only when this is true.
    bool framed = false;
    std::string telegram;
    std::string raw;
};
}  // namespace

class EncryptedFraming : public testing::Test {
protected:
    // The order matters: the key file has to exist and the variable has to name it before the host
    // loads its private key. The ASSERTs stop a test whose keys aren't in place, which would
    // otherwise fail later for an unrelated reason.
    void SetUp() override {
        path_ = Join(ScratchFolder(), "approval-host.keys");
        ASSERT_TRUE(WriteFile(path_, kKeys));
        SetEnv("OLVEXCOMM_KEYS", path_.c_str());
        std::string error;
        ASSERT_TRUE(hostsim::LoadHostPrivateKey(&error)) << error;
        SetLogFolder(gApprovalLog, Join(ScratchFolder(), "log-encrypted").c_str());
    }

    // Runs one whole conversation. The peer reads and unwraps the request, lets reply build the
    // answer from the session, waits for one byte from the client and closes with \x04. The return
    // value is that of Communicate, and answer is changed only if a length was reported.
    int32_t Run(const std::function<std::string(const hostsim::Session&)>& reply, Captured* cap,
                std::string* answer, uint32_t flags = 0) {
        TcpPeer host([&](PeerConn& c, int) {
            hostsim::Session s;
            cap->framed = hostsim::ReadEncryptedRequest(c, 3000, &s, &cap->telegram);
            // Kept before the framed check, so the raw bytes are available even for a request the
            // host couldn't unwrap.
            cap->raw = c.received();
            if (!cap->framed) return;
            c.Send(reply(s));
            c.Recv(1, 3000);
            c.Send("\x04");
        });
        uint8_t out[kTelegramMax];
        int32_t n = -1;
        int32_t r = Communicate(out, &n, "127.0.0.1", host.port(), 5,
                                reinterpret_cast<const uint8_t*>(kTelegram.data()),
                                static_cast<int32_t>(kTelegram.size()), 1500, flags);
        if (n >= 0) answer->assign(reinterpret_cast<char*>(out), static_cast<size_t>(n));
        // cap is filled by the host side, so the conversation has to be over before the caller
        // looks at it.
        host.WaitFor(1);
        return r;
    }

    std::string path_;

private:
    // As a member it is constructed before SetUp runs, so it meets the variable before the test's
    // own path is set.
    olvextest::SavedEnv savedKeys_{"OLVEXCOMM_KEYS"};
};

TEST_F(EncryptedFraming, RequestOnTheWireAndTheAnswerDecrypted) {
    Captured cap;
    std::string answer;
    const std::string body = "0005ABCDE";
    ASSERT_EQ(Run([&](const hostsim::Session& s) { return hostsim::EncryptedAnswer(s, body); }, &cap, &answer), 0);
    ASSERT_TRUE(cap.framed);
    EXPECT_EQ(cap.telegram, kTelegram);
    // "000129" "2" RSA(128) "%06d" C, C = the envelope of "2" + 34 bytes.
    const size_t c = (kTelegram.size() + 1) / 16 * 16 + 16;
    // 6 + 129 + 6 + 48 = 189 bytes. The second count therefore starts at 6 + 129 = 135 and reads
    // 000048.
    ASSERT_EQ(cap.raw.size(), 6 + 129 + 6 + c);
    EXPECT_EQ(cap.raw.substr(0, 7), "0001292");
    char l2[8];
    std::snprintf(l2, sizeof l2, "%06d", static_cast<int>(c));
    EXPECT_EQ(cap.raw.substr(135, 6), l2);
    EXPECT_EQ(answer, body);
}

TEST_F(EncryptedFraming, AnswerFaults) {
    // Faults in the framing give -5 and a failed decryption gives -6. The last row is encrypted
    // correctly but carries no text, and still counts as -5. In every row the request itself must
    // have been good and answer must stay empty.
    struct Case {
        const char* name;
        std::function<std::string(const hostsim::Session&)> reply;
        int32_t result;
    } cases[] = {
        {"count zero", [](const hostsim::Session&) { return std::string("000000"); }, -5},
        {"count not a number", [](const hostsim::Session&) { return std::string("00001X"); }, -5},
        {"short of the count",
         [](const hostsim::Session&) { return std::string("000032") + std::string(16, 'z'); }, -5},
        {"bad padding",
         [](const hostsim::Session& s) {
             // One block whose plaintext ends in a zero byte: no valid padding.
             uint8_t plain[16] = {};
             // Sixteen bytes of input gain a full block of padding, so out needs 32. Only the
             // first block is sent, which drops the valid padding and leaves the zero bytes at the
             // end.
             uint8_t out[32];
             int32_t n = 0;
             SeedCbcEncrypt(s.key, plain, 16, out, &n);
             return std::string("000016") + std::string(reinterpret_cast<char*>(out), 16);
         },
         -6},
        {"empty answer", [](const hostsim::Session& s) { return hostsim::EncryptedAnswer(s, ""); }, -5},
    };
    for (const Case& c : cases) {
        Captured cap;
        std::string answer;
        EXPECT_EQ(Run(c.reply, &cap, &answer), c.result) << c.name;
        EXPECT_TRUE(cap.framed) << c.name;
        EXPECT_TRUE(answer.empty()) << c.name;
    }
}

TEST_F(EncryptedFraming, MissingHostKeyGivesMinusTwoAndSendsNothing) {
    // Replaces the file after SetUp has loaded the host's private half, so only the client is left
    // without its key. It has to notice this before a byte goes out.
    ASSERT_TRUE(WriteFile(path_, "[reader]\nmaskKey=00\n"));
    Captured cap;
    std::string answer;
    EXPECT_EQ(Run([](const hostsim::Session&) { return std::string(); }, &cap, &answer), -2);
    EXPECT_EQ(cap.raw, "");
}

// Uses the simulator's own script in place of Run, so the encrypted framing is tested together
// with the greeting and the text handshake. The options set for the host have to match the flag
// passed to Communicate.
TEST_F(EncryptedFraming, SimulatorConversationThroughTheCatRelayFlags) {
    hostsim::Options o;
    o.encrypted = true;
    o.greeting = "ENQ";
    o.textHandshake = true;
    o.quiet = true;
    o.answer = "0004OKAY";
    TcpPeer host(hostsim::MakeScript(o));
    uint8_t out[kTelegramMax];
    int32_t n = -1;
    // ASSERT, because n may still be -1 after a failure and would turn into a huge size in the
    // cast below.
    ASSERT_EQ(Communicate(out, &n, "127.0.0.1", host.port(), 6,
                          reinterpret_cast<const uint8_t*>(kTelegram.data()),
                          static_cast<int32_t>(kTelegram.size()), 3000, OLVEX_FLAG_TEXT_HANDSHAKE),
              0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), static_cast<size_t>(n)), "0004OKAY");
}
