// The fault matrix of RequestEnc's host in the encrypted framing (the
// session key under the host's RSA key, six digits and a SEED envelope
// each way, then ACK and EOT), with the card reader's block merged into a
// kind-5 telegram and the issuer data cut from the answer.
#include <gtest/gtest.h>

#include <string>

#include "enc_fixtures.h"
#include "host_envelopes.h"
#include "host_faults.h"
#include "host_keys.h"
#include "olvexcomm.h"

using namespace olvextest;

namespace {
const int kWaitMs = 2000;  // no seconds rule here
const char kPan[] = "9410555566667777";
const char kTrack[] = "9410555566667777D29121010000";
const std::string kIssuer = "91-ISSUER-AUTH-DATA!";

std::string CardBlockHex() {
    BlockParts p;
    p.f1 = kTrack;
    p.f3 = kPan;
    p.tail = LenField("F4-9410555566667777");
    return ToHex(CardBlock(p));
}

// A kind-5 answer of 500 bytes carrying 20 bytes of issuer data at 460.
std::string PlainAnswer() {
    std::string a = Put(Kind5Telegram(500), 0, "0496");
    return Put(a, 456, "0020" + kIssuer);
}
// What the POS receives: the issuer data and their count cut out.
std::string Delivered() {
    const std::string a = PlainAnswer();
    return "0472" + a.substr(4, 452) + a.substr(480);
}

}  // namespace

TEST_F(HostFaults, RequestEncEncryptedFraming) {
    HostKeys keys;
    FaultMatrix m;
    m.kind = EncryptedApprovalHost(keys.Host(), PlainAnswer(), false);
    const std::string block = CardBlockHex();
    m.call = [block](uint16_t port, Guarded& answer, Guarded& issuer) {
        const std::string t = Kind5Telegram(500);
        return RequestEnc(answer.data(), "127.0.0.1", port, 5, t.data(), static_cast<int32_t>(t.size()), kWaitMs,
                          0, block.c_str(), issuer.data());
    };
    m.extraSize = OLVEX_ISSUER_DATA_TEXT_MAX;
    m.waitMs = kWaitMs;
    m.good = {HostFault::kNone, 476, Delivered()};
    m.secrets = {kPan, kTrack};
    m.checkExtra = [](const HostFaultRow& row, const Guarded& issuer) {
        if (row.answer.empty()) {
            EXPECT_TRUE(issuer.Untouched()) << "issuer data written";
            return;
        }
        const std::string hex = ToHex(kIssuer);
        EXPECT_EQ(issuer.Head(hex.size()), hex);
        EXPECT_EQ(issuer.Head(hex.size() + 1).back(), '\xA5') << "written past the issuer data";
    };
    RunFaultMatrix(m, UniformRows(OLVEX_APPR_NO_CONNECTION, OLVEX_APPR_RECV_FAILED, 476, Delivered()));
}
