// The named-field transaction through the shared library against the
// terminal simulator's script.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "olvexcomm.h"
#include "tcp_peer.h"
#include "term_script.h"

using namespace olvextest;

namespace {
// The log tests expect the default log folder to be theirs: these tests
// (which may run before them) write no log.
struct NoLogging {
    // Logging is global to the library, so the switch is tied to an object's lifetime: the
    // destructor turns it back on even when an ASSERT leaves the test body early.
    NoLogging() { Logging(0); }
    ~NoLogging() { Logging(1); }
};
}  // namespace

namespace {
// Both pointers are borrowed; the strings behind them must outlive the loop that sends them.
struct KV {
    const char *key, *value;
};

// Adds to the fields already set and clears none, so a test that wants a known start calls
// OXCATInitData first.
void SetRequired(uint16_t port) {
    // Needs a name of its own: kvs keeps p.c_str(), which would dangle if the string were a
    // temporary.
    const std::string p = std::to_string(port);
    const KV kvs[] = {{"IP", "127.0.0.1"}, {"PORT", p.c_str()}, {"S1", "D1"},  {"S2", "40"},
                      {"S3", "0200"},      {"S5", "TERM000001"}, {"S16", "00"}, {"S17", "1004"},
                      {"S19", "91"},       {"S20", "0"},         {"S21", "0"}};
    for (const KV& kv : kvs) OXCATSetData(kv.key, kv.value);
}

// Takes the length from the return value, not from a NUL. A result of zero or less comes back as
// text such as "<0>", so a failed comparison shows the code.
std::string Get(const char* key) {
    std::vector<char> out(OLVEX_TELEGRAM_MAX, '\0');
    int32_t n = OXCATGetData(key, out.data());
    return n > 0 ? std::string(out.data(), static_cast<size_t>(n)) : "<" + std::to_string(n) + ">";
}
}  // namespace

TEST(FieldMap, ATransactionFromFieldsToFields) {
    NoLogging quiet;
    termsim::Options o;
    o.quiet = true;
    o.rest = "EXTRA-ANSWER-DATA";
    TcpPeer peer(termsim::MakeScript(o));
    OXCATInitData();
    SetRequired(peer.port());
    OXCATSetData("S38", "S");
    OXCATSetData("S40", "ABC");
    OXCATSetData("S14", "1234567890123456=2512");  // card data: never in the log in the clear
    ASSERT_EQ(OXCATStartTran(), 1);
    // Waits for the request first; indexing Received() while it is still empty would be undefined.
    ASSERT_TRUE(peer.WaitFor(1));
    const std::string sent = peer.Received()[0];
    // The sum is 481 bytes. The four-digit prefix leaves itself out of its count: 481 - 4 = 477,
    // hence "0477".
    ASSERT_EQ(sent.size(), 456u + 2 + 16 + 4 + 3);
    EXPECT_EQ(sent.substr(0, 5), "0477\x02");
    // S1, S2 and S3 run together, then an N that the test does not set, then the ten characters of
    // S5: 2 + 2 + 4 + 1 + 10 = 19.
    EXPECT_EQ(sent.substr(5, 19), "D1400200NTERM000001");
    // The 21 characters of S14 are filled on the right with spaces to 40, while the S17 amount
    // below is filled on the left with zeros to 12.
    EXPECT_EQ(sent.substr(114, 40), "1234567890123456=2512" + std::string(19, ' '));
    EXPECT_EQ(sent.substr(194, 12), "000000001004");
    EXPECT_EQ(sent.substr(453), "S83" + std::string(16, ' ') + "0003ABC\x03\r");

    // Rebuilds the simulator's answer from the same request and options, so the expected fields
    // can be cut out by offset instead of being written here.
    const std::string answer = termsim::FieldAnswer(sent, o);
    EXPECT_EQ(Get("R1"), "D1");
    EXPECT_EQ(Get("R3"), "0210");
    EXPECT_EQ(Get("R5"), "TERM000001");
    EXPECT_EQ(Get("R8"), "O");
    EXPECT_EQ(Get("R11"), answer.substr(49, 12));
    EXPECT_EQ(Get("R31"), answer.substr(296, 40));
    EXPECT_EQ(Get("R33"), answer.substr(366, 90));
    EXPECT_EQ(Get("R34"), "EXTRA-ANSWER-DATA");
    EXPECT_EQ(Get("S40"), "ABC");  // request keys stay beside the answer's

    // A missing key returns 0 and leaves the buffer as it was.
    char out[8] = "keep me";
    // Zero means that fields exist but not this one; with no fields at all the result is
    // OLVEX_FIELDS_EMPTY, as the next test shows.
    EXPECT_EQ(OXCATGetData("R99", out), 0);
    EXPECT_STREQ(out, "keep me");
    OXCATInitData();
}

TEST(FieldMap, RefusalsAndFailures) {
    NoLogging quiet;
    OXCATInitData();
    char out[16];
    EXPECT_EQ(OXCATGetData("R1", out), OLVEX_FIELDS_EMPTY);
    EXPECT_EQ(OXCATStartTran(), OLVEX_FIELDS_MISSING);

    TcpPeer peer(termsim::MakeScript([] {
        termsim::Options o;
        o.quiet = true;
        return o;
    }()));
    SetRequired(peer.port());
    // With 0420 the set that is complete for 0200 no longer is: S24 is given, S25 is not.
    OXCATSetData("S3", "0420");
    OXCATSetData("S24", "123456789012");
    EXPECT_EQ(OXCATStartTran(), OLVEX_FIELDS_MISSING);  // S25 missing for a cancellation
    OXCATSetData("S3", "0200");
    // Too long for the telegram, so the call fails while building it. S41 is emptied afterwards to
    // let the next calls get as far as connecting.
    OXCATSetData("S41", std::string(4000, 'x').c_str());
    EXPECT_EQ(OXCATStartTran(), OLVEX_FIELDS_NO_TELEGRAM);
    OXCATSetData("S41", "");
    OXCATSetData("PORT", std::to_string(UnusedPort()).c_str());
    EXPECT_EQ(OXCATStartTran(), OLVEX_FIELDS_NO_ANSWER);
    // Above 65535, so not a TCP port; the result is the same as for a port where nobody listens.
    OXCATSetData("PORT", "70000");
    EXPECT_EQ(OXCATStartTran(), OLVEX_FIELDS_NO_ANSWER);
    // PORT named this peer during the first refusals, so zero connections shows they were decided
    // before connecting.
    EXPECT_EQ(peer.Connections(), 0);

    EXPECT_EQ(OXCATGetData(nullptr, out), OLVEX_E_INVALID_PARAMETER);
    EXPECT_EQ(OXCATGetData("S3", nullptr), OLVEX_E_INVALID_PARAMETER);
    OXCATSetData(nullptr, "x");
    OXCATSetData("S3", nullptr);
    // Still the four characters of "0200": neither a null key nor a null value changed the stored
    // field.
    EXPECT_EQ(OXCATGetData("S3", out), 4);
    OXCATInitData();
    EXPECT_EQ(OXCATGetData("S3", out), OLVEX_FIELDS_EMPTY);
}
