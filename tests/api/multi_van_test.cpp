// Multi-network routing through the shared library: the settings in
// config.ini, the rotation and the error mode as the terminal simulator
// serves the transactions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "olvexcomm.h"
#include "scratch.h"
#include "tcp_peer.h"
#include "term_script.h"

using namespace olvextest;

namespace {
// The log tests expect the default log folder to be theirs: these tests
// (which may run before them) write no log.
struct NoLogging {
    // Each test declares this object first, so it is destroyed last and logging stays off until
    // the peers are gone. The destructor sets level 1 whatever the level was before.
    NoLogging() { Logging(0); }
    ~NoLogging() { Logging(1); }
};
}  // namespace

namespace {
// Compares without regard to case, for section names and keys. The sizes are compared first, which
// keeps b[i] in range, and the casts matter because tolower is undefined for negative char values.
bool SameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A value of the file as the library writes it ("key=value" lines under
// "[section]"), or "<none>".
std::string IniValue(const std::string& file, const std::string& section, const std::string& key) {
    std::string text = ReadFile(file), line, current;
    // A line is handled when its newline is met, so this one makes sure that a last line without
    // an end is read too.
    text += "\n";
    for (char c : text) {
        if (c != '\n') {
            if (c != '\r') line += c;
            continue;
        }
        if (!line.empty() && line[0] == '[') {
            // The length leaves out both brackets: in "[AAA]" the closing one is at 4, which gives
            // three characters from 1.
            current = line.substr(1, line.find(']') - 1);
        } else if (SameText(current, section) && line.find('=') != std::string::npos &&
                   SameText(line.substr(0, line.find('=')), key)) {
            // The first match wins, and the value runs from the first '=' to the end of the line.
            // A key without a value gives "", which the tests tell apart from an absent key.
            return line.substr(line.find('=') + 1);
        }
        line.clear();
    }
    return "<none>";
}

// Counts and the error mode live in config.ini, so a folder left by an earlier run would change
// the order expected. Tests must use different names to keep their state apart.
std::string FreshFolder(const std::string& name) {
    std::string folder = Join(ScratchFolder(), "mv-" + name);
    RemoveTree(folder);
    MakeFolder(folder);
    return folder;
}

// Builds a 456-byte request: "0452" counts the bytes after itself. The filler repeats after 26
// bytes, so that shifted or overwritten bytes show up, and 98-113 are blank to take the order. The
// code must be two characters long, or the positions behind it move.
std::string Request(const char* code = "D1") {
    std::string t(456, ' ');
    for (size_t i = 7; i < 454; ++i) t[i] = static_cast<char>('a' + (i * 5) % 26);
    t.replace(0, 5, "0452\x02");
    t.replace(5, 2, code);
    t.replace(98, 16, std::string(16, ' '));
    return t;
}

termsim::Options Quiet() {
    termsim::Options o;
    o.quiet = true;
    return o;
}

struct Transaction {
    int32_t result;
    std::string chosen, answer, sent;
};

// Runs one transaction and gathers what both sides saw. After a failure the answer stays empty,
// and "sent" stays empty too if the peer saw no new connection. One call at a time per peer, since
// the last telegram received is taken as this call's.
Transaction Transact(TcpPeer& peer, const std::string& list, const std::string& folder, const std::string& request) {
    Transaction t;
    std::vector<char> answer(OLVEX_TELEGRAM_MAX, '\0');
    char chosen[4] = {};
    // Taken before the call: the peer may have served earlier transactions, and the wait has to be
    // for the one after them.
    const int before = peer.Connections();
    t.result = OXCATApprovalMultiVanWithPath(answer.data(), list.c_str(), "127.0.0.1", peer.port(), request.data(),
                                             static_cast<int32_t>(request.size()), chosen, folder.c_str());
    // Three characters by length, so a code the library left unset compares as three NULs and not
    // as an empty string.
    t.chosen.assign(chosen, 3);
    t.answer.assign(answer.data(), t.result > 0 ? static_cast<size_t>(t.result) : 0);
    if (peer.WaitFor(before + 1)) t.sent = peer.Received().back();
    return t;
}

// Networks AAA (rate 7) and BBB (rate 3) in a fresh folder.
std::string TwoNetworks(const std::string& name) {
    // The rates add up to 10, which makes a cycle of ten transactions: three for BBB and seven for
    // AAA. InitErrVanInfoWithPath then adds the ERR section with the error mode off.
    std::string folder = FreshFolder(name);
    EXPECT_EQ(SettingVanInfoWithPath("AAA", "10.0.0.1", "9001", "0", "7", folder.c_str()), 1);
    EXPECT_EQ(SettingVanInfoWithPath("BBB", "10.0.0.2", "9002", "0", "3", folder.c_str()), 1);
    EXPECT_EQ(InitErrVanInfoWithPath(folder.c_str()), 1);
    return folder;
}
}  // namespace

TEST(MultiVan, TheRotationOverAWholeCycle) {
    NoLogging quiet;
    const std::string folder = TwoNetworks("cycle"), ini = Join(folder, "config.ini");
    TcpPeer peer(termsim::MakeScript(Quiet()));
    const std::string request = Request();
    // BBB, with the lower rate, leads until its three are used up, then AAA takes its seven. The
    // eleventh entry is the first of the next cycle.
    const char* served[] = {"BBB", "BBB", "BBB", "AAA", "AAA", "AAA", "AAA", "AAA", "AAA", "AAA", "BBB"};
    int a = 0, b = 0;
    for (int i = 0; i < 11; ++i) {
        Transaction t = Transact(peer, "AAABBB", folder, request);
        ASSERT_EQ(t.result, 458) << i;
        EXPECT_EQ(t.chosen, served[i]) << i;
        // The order went into the telegram, nothing else changed.
        ASSERT_EQ(t.sent.size(), request.size());
        // Request() left a 'p' here, since 81 * 5 % 26 is 15, so the 'V' can only have been put in
        // on the way out.
        EXPECT_EQ(t.sent[81], 'V');
        EXPECT_EQ(t.sent.substr(98, 6), i < 3 || i == 10 ? "BBBAAA" : "AAABBB") << i;
        // Puts the request's own bytes back at the two places the routing writes to; what remains
        // must match the request byte for byte.
        std::string rest = t.sent;
        rest[81] = request[81];
        rest.replace(98, 6, request.substr(98, 6));
        EXPECT_EQ(rest, request);
        // The answer's network field reaches the POS blanked.
        EXPECT_EQ(t.answer.substr(360, 8), "        ") << i;
        // The reset comes before the addition because the transaction that opens a cycle counts in
        // it: after the tenth the file holds AAA 7 and BBB 3, after the eleventh AAA 0 and BBB 1.
        if (i == 10) a = b = 0;  // a new cycle began
        (t.chosen == "AAA" ? a : b) += 1;
        EXPECT_EQ(IniValue(ini, "AAA", "count"), std::to_string(a)) << i;
        EXPECT_EQ(IniValue(ini, "BBB", "count"), std::to_string(b)) << i;
    }
}

// An approval that left the first network pins the one that served for
// "apprcount" transactions, the one that switched it on included.
TEST(MultiVan, TheErrorModeAfterATerminalLeftItsFirstChoice) {
    NoLogging quiet;
    const std::string folder = TwoNetworks("err"), ini = Join(folder, "config.ini");
    // With 3, the mode covers the transaction that switches it on and the two after it.
    ASSERT_EQ(SetErrVanCountWithPath(3, folder.c_str()), 1);
    termsim::Options leave = Quiet();
    leave.leaveFirst = true;
    // Two peers share one folder: the error mode set through the first has to reach the calls to
    // the second by way of config.ini.
    TcpPeer leaving(termsim::MakeScript(leave)), normal(termsim::MakeScript(Quiet()));
    const std::string request = Request();

    Transaction t = Transact(leaving, "AAABBB", folder, request);
    EXPECT_EQ(t.result, 458);
    EXPECT_EQ(t.chosen, "AAA");  // BBB was first; the terminal went on to AAA
    EXPECT_EQ(t.answer.substr(360, 6), "      ");
    EXPECT_EQ(IniValue(ini, "ERR", "flag"), "1");
    EXPECT_EQ(IniValue(ini, "ERR", "van"), "AAA");
    EXPECT_EQ(IniValue(ini, "ERR", "count"), "1");

    t = Transact(normal, "AAABBB", folder, request);
    // The blank after the code is part of the check: the pinned network goes out alone, without
    // BBB behind it as a second choice.
    EXPECT_EQ(t.sent.substr(98, 4), "AAA ");
    EXPECT_EQ(IniValue(ini, "ERR", "count"), "2");
    t = Transact(normal, "AAABBB", folder, request);
    EXPECT_EQ(t.sent.substr(98, 4), "AAA ");
    // The third transaction reaches the limit of 3, so the mode ends within that call: the flag
    // and count go back to 0 and the pinned code is cleared.
    EXPECT_EQ(IniValue(ini, "ERR", "flag"), "0");
    EXPECT_EQ(IniValue(ini, "ERR", "count"), "0");
    EXPECT_EQ(IniValue(ini, "ERR", "van"), "");
    EXPECT_EQ(IniValue(ini, "AAA", "count"), "0");  // error-mode transactions are not in the cycle
    t = Transact(normal, "AAABBB", folder, request);
    // The rotation goes on where it stood. BBB has not been counted yet, so it leads again and
    // gets its first count here.
    EXPECT_EQ(t.sent.substr(98, 6), "BBBAAA");
    EXPECT_EQ(IniValue(ini, "BBB", "count"), "1");
}

// The card telegram's layout: marker at 167, order from 168, the network
// field at 242; a single network is used as it is.
TEST(MultiVan, CardTelegramsAndASingleNetwork) {
    NoLogging quiet;
    const std::string folder = TwoNetworks("card"), ini = Join(folder, "config.ini");
    TcpPeer peer(termsim::MakeScript(Quiet()));
    Transaction t = Transact(peer, "AAABBB", folder, Request("CI"));
    EXPECT_EQ(t.result, 458);
    EXPECT_EQ(t.sent[167], 'V');
    EXPECT_EQ(t.sent.substr(168, 6), "BBBAAA");
    EXPECT_EQ(t.chosen, "BBB");
    EXPECT_EQ(t.answer.substr(242, 6), "      ");
    EXPECT_EQ(IniValue(ini, "BBB", "count"), "1");

    // Only approvals of a routed order are counted.
    termsim::Options decline = Quiet();
    decline.decline = true;
    TcpPeer declining(termsim::MakeScript(decline));
    t = Transact(declining, "AAABBB", folder, Request());
    EXPECT_EQ(t.result, 458);
    EXPECT_EQ(t.chosen, "BBB");
    // BBB keeps the 1 from the approved card transaction: the declined one names it as chosen but
    // adds nothing.
    EXPECT_EQ(IniValue(ini, "BBB", "count"), "1");

    t = Transact(peer, "AAA", folder, Request());
    EXPECT_EQ(t.sent.substr(98, 4), "AAA ");
    EXPECT_EQ(t.chosen, "AAA");
    // A list of one network is written into the telegram but takes no part in the rotation, so
    // even an approval leaves the count at 0.
    EXPECT_EQ(IniValue(ini, "AAA", "count"), "0");
}

TEST(MultiVan, ConfigurationErrorsComeBeforeAnyTransaction) {
    NoLogging quiet;
    const std::string folder = TwoNetworks("errors"), ini = Join(folder, "config.ini");
    TcpPeer peer(termsim::MakeScript(Quiet()));
    char answer[OLVEX_TELEGRAM_MAX], chosen[4];
    const std::string req = Request();
    // Leaves the list, port, length and folder to be spoiled one by one; the buffers, address and
    // request stay valid.
    auto run = [&](const char* list, int32_t port, int32_t length, const char* f) {
        return OXCATApprovalMultiVanWithPath(answer, list, "127.0.0.1", port, req.data(), length, chosen, f);
    };
    const int32_t len = static_cast<int32_t>(req.size());
    const std::string tooLong(250, 'f');
    // Five characters do not divide into three-character codes; the next list does, but names six.
    EXPECT_EQ(run("ABCDE", peer.port(), len, folder.c_str()), OLVEX_VAN_BAD_LIST);
    EXPECT_EQ(run("AAABBBAAABBBAAABBB", peer.port(), len, folder.c_str()), OLVEX_VAN_BAD_LIST);
    EXPECT_EQ(run("AAACCC", peer.port(), len, folder.c_str()), OLVEX_VAN_BAD_CONFIG);  // no CCC
    EXPECT_EQ(run("AAABBB", 0, len, folder.c_str()), OLVEX_VAN_MISSING_ARGUMENT);
    EXPECT_EQ(run("AAABBB", peer.port(), 0, folder.c_str()), OLVEX_VAN_MISSING_ARGUMENT);
    EXPECT_EQ(run("AAABBB", peer.port(), len, nullptr), OLVEX_VAN_MISSING_ARGUMENT);
    EXPECT_EQ(run("AAABBB", peer.port(), len, tooLong.c_str()), OLVEX_VAN_MISSING_ARGUMENT);
    EXPECT_EQ(OXCATApprovalMultiVanWithPath(answer, "AAABBB", "127.0.0.1", peer.port(), req.data(), len, nullptr,
                                            folder.c_str()),
              OLVEX_VAN_MISSING_ARGUMENT);
    // The order starts at 98, so a length of 100 would hold two of its six characters.
    EXPECT_EQ(run("AAABBB", peer.port(), 100, folder.c_str()), OLVEX_E_INVALID_PARAMETER);  // no room for the order
    ASSERT_EQ(SettingVanInfoWithPath("CCC", "10.0.0.3", "9003", "0", "1", folder.c_str()), 1);
    EXPECT_EQ(run("AAABBBCCC", peer.port(), len, folder.c_str()), OLVEX_VAN_BAD_CONFIG);  // 11
    // Just the rates of the networks listed are added: 7 and 1 pass, although the file holds 11 in
    // total.
    EXPECT_EQ(run("AAACCC", peer.port(), len, folder.c_str()), 458);
    ASSERT_EQ(SettingVanInfoWithPath("CCC", "10.0.0.3", "9003", "0", "2", folder.c_str()), 1);
    const std::string before = ReadFile(ini);
    EXPECT_EQ(Transact(peer, "AAACCC", folder, req).chosen, "CCC");
    // An approval in the rotation must leave its count in the file, so the text cannot stay the
    // same.
    EXPECT_NE(ReadFile(ini), before);
    // Error mode with a pinned code that is not three characters.
    ASSERT_EQ(SetErrVanCountWithPath(5, folder.c_str()), 1);
    std::string pinned = ReadFile(ini);
    // Switches the mode on by hand while "van" is still blank. Both texts are six characters long,
    // and the search relies on the library writing "flag=0" without spaces.
    pinned.replace(pinned.find("flag=0"), 6, "flag=1");
    ASSERT_TRUE(WriteFile(ini, pinned));
    EXPECT_EQ(run("AAACCC", peer.port(), len, folder.c_str()), OLVEX_VAN_NO_ORDER);
    // The two are the accepted AAACCC calls, one with a rate of 1 for CCC and one with 2.
    EXPECT_EQ(peer.Connections(), 2);  // none of the refused calls reached the terminal
}

TEST(VanSettings, EachExportWritesItsKeys) {
    NoLogging quiet;
    const std::string folder = FreshFolder("settings"), ini = Join(folder, "config.ini");
    const char* f = folder.c_str();
    ASSERT_EQ(SettingVanInfoWithPath("KIC", "10.1.1.1", "9100", "2", "6", f), 1);
    ASSERT_EQ(SettingVanTermIdWithPath("KIC", "T0001", f), 1);
    ASSERT_EQ(SetCardCheckCashICWithPath(1, f), 1);
    ASSERT_EQ(SetAutoCheckCupWithPath(-2, f), 1);
    ASSERT_EQ(SetErrVanCountWithPath(4, f), 1);
    // Comes after SetErrVanCountWithPath on purpose: the 4 set there must survive, as the table
    // below expects.
    ASSERT_EQ(InitErrVanInfoWithPath(f), 1);
    struct Case {
        const char *section, *key, *value;
    } cases[] = {
        {"KIC", "ip", "10.1.1.1"}, {"KIC", "port", "9100"},  {"KIC", "option", "2"},   {"KIC", "rate", "6"},
        {"KIC", "usefg", "1"},     {"KIC", "count", "0"},    {"KIC", "termid", "T0001"}, {"credit", "cashic", "1"},
        {"credit", "cup", "-2"},   {"ERR", "flag", "0"},     {"ERR", "count", "0"},    {"ERR", "apprcount", "4"},
        {"ERR", "van", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(IniValue(ini, c.section, c.key), c.value) << c.section << " " << c.key;

    // A count present stays; apprcount defaults to 10 only when absent.
    std::string text = ReadFile(ini);
    // ERR has a "count=0" as well; the first one found is KIC's, whose section was written first.
    text.replace(text.find("count=0"), 7, "count=5");
    ASSERT_TRUE(WriteFile(ini, text));
    // Only the address differs from the first call, so a count of 5 afterwards shows that changing
    // a network does not restart its cycle.
    ASSERT_EQ(SettingVanInfoWithPath("KIC", "10.1.1.2", "9100", "2", "6", f), 1);
    EXPECT_EQ(IniValue(ini, "KIC", "count"), "5");
    const std::string other = FreshFolder("settings-err");
    ASSERT_EQ(InitErrVanInfoWithPath(other.c_str()), 1);
    EXPECT_EQ(IniValue(Join(other, "config.ini"), "ERR", "apprcount"), "10");
}

// Two kinds of failure are told apart: -1 when the settings cannot be written, as in a folder that
// does not exist, and OLVEX_VAN_MISSING_ARGUMENT for a null or overlong argument.
TEST(VanSettings, FailuresAndMissingArguments) {
    NoLogging quiet;
    const std::string missing = Join(ScratchFolder(), "no-such-folder");
    EXPECT_EQ(SettingVanInfoWithPath("KIC", "1", "2", "3", "4", missing.c_str()), -1);
    EXPECT_EQ(SetErrVanCountWithPath(3, missing.c_str()), -1);
    EXPECT_EQ(InitErrVanInfoWithPath(missing.c_str()), -1);
    // The failed calls must not create the folder either.
    EXPECT_FALSE(Exists(missing));
    const std::string tooLong(300, 'x');
    EXPECT_EQ(SetAutoCheckCupWithPath(1, tooLong.c_str()), OLVEX_VAN_MISSING_ARGUMENT);
    EXPECT_EQ(SetCardCheckCashICWithPath(1, nullptr), OLVEX_VAN_MISSING_ARGUMENT);
    EXPECT_EQ(SettingVanTermIdWithPath("KIC", nullptr, ScratchFolder().c_str()), OLVEX_VAN_MISSING_ARGUMENT);
    EXPECT_EQ(SettingVanInfo(nullptr, "1", "2", "3", "4"), OLVEX_VAN_MISSING_ARGUMENT);
}

// The plain exports use config.ini of the current folder.
TEST(VanSettings, ThePlainFormsUseTheCurrentFolder) {
    NoLogging quiet;
    // The exports below take no path, so these checks hold only while the scratch folder is the
    // current one.
    const std::string ini = Join(ScratchFolder(), "config.ini");
    RemoveTree(ini);
    ASSERT_EQ(SettingVanInfo("AAA", "10.0.0.1", "9001", "0", "5"), 1);
    ASSERT_EQ(SettingVanInfo("BBB", "10.0.0.2", "9002", "0", "5"), 1);
    ASSERT_EQ(SettingVanTermId("AAA", "T9"), 1);
    ASSERT_EQ(InitErrVanInfo(), 1);
    ASSERT_EQ(SetErrVanCount(6), 1);
    ASSERT_EQ(SetCardCheckCashIC(3), 1);
    ASSERT_EQ(SetAutoCheckCup(4), 1);
    EXPECT_EQ(IniValue(ini, "AAA", "termid"), "T9");
    EXPECT_EQ(IniValue(ini, "ERR", "apprcount"), "6");
    EXPECT_EQ(IniValue(ini, "credit", "cup"), "4");
    TcpPeer peer(termsim::MakeScript(Quiet()));
    std::vector<char> answer(OLVEX_TELEGRAM_MAX, '\0');
    // Room for the code alone: there is no place for a terminator, so the code has to be read by
    // its length.
    char chosen[3];
    const std::string req = Request();
    EXPECT_EQ(OXCATApprovalMultiVan(answer.data(), "AAABBB", "127.0.0.1", peer.port(), req.data(),
                                    static_cast<int32_t>(req.size()), chosen),
              458);
    EXPECT_EQ(std::string(chosen, 3), "AAA");  // equal rates keep the list's order
    EXPECT_EQ(IniValue(ini, "AAA", "count"), "1");
    // Keeps these networks and counts away from later tests that run in the same folder.
    RemoveTree(ini);
}

// A caller that reuses its answer buffer: a failed exchange counts nothing,
// even with an approved answer of an earlier transaction in the buffer.
TEST(MultiVan, AFailedExchangeCountsNothing) {
    NoLogging quiet;
    const std::string folder = TwoNetworks("failed"), ini = Join(folder, "config.ini");
    TcpPeer peer(termsim::MakeScript(Quiet()));
    const std::string req = Request();
    std::vector<char> answer(OLVEX_TELEGRAM_MAX, '\0');
    char chosen[3];
    ASSERT_EQ(OXCATApprovalMultiVanWithPath(answer.data(), "AAABBB", "127.0.0.1", peer.port(), req.data(), 456,
                                            chosen, folder.c_str()),
              458);
    // The library blanked this field when it returned the answer. Filling it in again makes the
    // buffer look like a fresh approval by BBB, which would raise its count to 2 if the buffer
    // were judged without regard to the failed exchange.
    std::memcpy(&answer[360], "BBB     ", 8);  // as the terminal sent it
    EXPECT_EQ(IniValue(ini, "BBB", "count"), "1");
    EXPECT_EQ(OXCATApprovalMultiVanWithPath(answer.data(), "AAABBB", "127.0.0.1", UnusedPort(), req.data(), 456,
                                            chosen, folder.c_str()),
              OLVEX_E_CONNECTION_REFUSED);
    EXPECT_EQ(IniValue(ini, "BBB", "count"), "1");
    EXPECT_EQ(IniValue(ini, "AAA", "count"), "0");
    // The "BBB" of the first call must be gone, so that the caller does not take it for the
    // network of the failed one.
    EXPECT_EQ(std::string(chosen, 3), std::string(3, '\0'));
}
