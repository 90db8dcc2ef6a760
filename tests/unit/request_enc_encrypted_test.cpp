// The card payment's road through the encrypted framing: the merged
// telegram inside the envelope, the issuer data cut from the decrypted
// answer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "approval/request_enc.h"
#include "core/log.h"
#include "enc_fixtures.h"
#include "env.h"
#include "host_crypto.h"
#include "olvexcomm.h"
#include "scratch.h"
#include "tcp_peer.h"

using namespace ox;
using namespace olvextest;

namespace {
// The include is pasted in as string literals, so the key text is compiled into the test. It is
// written to a scratch file because the keys are found through the path in OLVEXCOMM_KEYS.
const char kKeys[] =
#include "approval_host_keys.inc"
    ;
}  // namespace

TEST(RequestEncEncrypted, MergedTelegramInTheEnvelopeAndIssuerDataBack) {
    const std::string keys = Join(ScratchFolder(), "request-enc-host.keys");
    ASSERT_TRUE(WriteFile(keys, kKeys));
    // The value is copied because changing the environment can invalidate the pointer from getenv.
    // Afterwards the pointer only tells an unset variable from an empty one.
    const char* old = std::getenv("OLVEXCOMM_KEYS");
    const std::string saved = old != nullptr ? old : "";
    SetEnv("OLVEXCOMM_KEYS", keys.c_str());
    std::string error;
    ASSERT_TRUE(hostsim::LoadHostPrivateKey(&error)) << error;
    SetLogFolder(gApprovalLog, Join(ScratchFolder(), "log-request-enc").c_str());

    const MergeCase ic = Kind5MergeCases()[0];
    const std::string issuer = "\x91\x0A" "ISSUERAUTH";
    // 480 bytes in all: "0476" counts what follows its own four digits. At 456 stand the count
    // "0012" and the 12 issuer bytes, 16 bytes together.
    std::string answer = Put(Put(std::string(480, 'r'), 0, "0476"), 456, Digits4(12) + issuer);
    std::string telegram;
    TcpPeer host([&](PeerConn& c, int) {
        hostsim::Session s;
        if (!hostsim::ReadEncryptedRequest(c, 3000, &s, &telegram)) return;
        c.Send(hostsim::EncryptedAnswer(s, answer));
        c.Recv(1, 3000);
        c.Send("\x04");
    });
    const std::string hex = ToHex(ic.block);
    uint8_t out[kTelegramMax] = {};
    char issuerText[OLVEX_ISSUER_DATA_TEXT_MAX] = {};
    int32_t r = RunRequestEnc(out, "127.0.0.1", host.port(), 5, reinterpret_cast<const uint8_t*>(ic.telegram.data()),
                              static_cast<int32_t>(ic.telegram.size()), 3000, 0, hex.c_str(), issuerText);
    host.WaitFor(1);
    // Restored ahead of the ASSERT on the result, which would leave the test early and skip this.
    SetEnv("OLVEXCOMM_KEYS", old != nullptr ? saved.c_str() : nullptr);

    EXPECT_EQ(ToHex(telegram), ToHex(ic.merged));
    ASSERT_EQ(r, 480 - 16);
    EXPECT_EQ(std::string(issuerText), ToHex(issuer));
    // The caller gets the answer without the 16 issuer bytes, so the length field drops with it:
    // 464 - 4 = 460.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 464), Put(std::string(answer).erase(456, 16), 0, "0460"));
}
