// The card reader's and the NFC reader's port searches: the walk over the
// listed ports, the answer that counts, and the port variable afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "env.h"
#include "nfc_session.h"
#include "olvexcomm.h"
#include "reader_session.h"
#include "responder.h"
#include "scratch.h"
#include "serial_pair.h"

#if !defined(_WIN32)
extern char** environ;
#endif

using namespace olvextest;

namespace {
struct Family {
    const char* name;
    int pairIndex;
    int32_t(OLVEX_CALL* search)(int32_t baud);
    int32_t(OLVEX_CALL* setPort)(int32_t port, int32_t baud);
    int32_t(OLVEX_CALL* portInfo)(int16_t flag);
    int32_t(OLVEX_CALL* status)(char* out, const char* a, const char* b, const char* c, const char* d);
};

const Family kFamilies[] = {
    {"reader", 0, SearchReaderSerialPort, ReaderSerialPort, ReaderPortInfoRecv, ReaderStatus},
    {"NFC reader", kNfcPairIndex, NFCSearchReaderSerialPort, NFCReaderSerialPort, NFCReaderPortInfoRecv,
     NFCReaderStatus},
};

// The initialization a search sends: the two-digit year and "1".
std::string InitData() { return LocalTimeText("%y") + "1"; }
}  // namespace

class PortSearch : public testing::TestWithParam<int> {
protected:
    const Family& family() const { return kFamilies[GetParam()]; }
    void SetUp() override {
        std::string why;
        if (!OpenSerialPair(family().pairIndex, &pair, &why)) GTEST_SKIP() << why;
        ASSERT_EQ(ReaderLogPath(ReaderLogFolder().c_str()), 0);
        ASSERT_EQ(NFCReaderLogPath(NfcLogFolder().c_str()), 0);
        set_ = true;
    }
    void TearDown() override {
        if (!set_) return;
        family().portInfo(0);
        RestorePorts();
        ReaderLogPath(DefaultLogFolder().c_str());
        NFCReaderLogPath(DefaultLogFolder().c_str());
    }

    // POSIX: the ports listed are exactly the given numbers, each the
    // pair's line or a device that does not exist.
    void ListOnly(std::initializer_list<int> ports) {
#if !defined(_WIN32)
        const std::string ours = "OLVEXCOMM_COM" + std::to_string(pair.port);
        const std::string line = std::getenv(ours.c_str());
        if (saved_.empty()) {
            for (char** e = environ; *e != nullptr; ++e) {
                std::string v = *e;
                if (v.rfind("OLVEXCOMM_COM", 0) == 0) saved_[v.substr(0, v.find('='))] = v.substr(v.find('=') + 1);
            }
        }
        ClearPorts();
        for (int p : ports) {
            std::string var = "OLVEXCOMM_COM" + std::to_string(p);
            SetEnv(var.c_str(), p == pair.port ? line.c_str() : "/nonexistent/olvexcomm-no-port");
        }
#else
        (void)ports;
#endif
    }
    void RestorePorts() {
#if !defined(_WIN32)
        ClearPorts();
        for (const auto& kv : saved_) SetEnv(kv.first.c_str(), kv.second.c_str());
#endif
    }
#if !defined(_WIN32)
    static void ClearPorts() {
        for (char** e = environ; *e != nullptr;) {
            std::string v = *e;
            if (v.rfind("OLVEXCOMM_COM", 0) == 0) {
                SetEnv(v.substr(0, v.find('=')).c_str(), nullptr);
                continue;  // environ moved down
            }
            ++e;
        }
    }
#endif

    SerialPair pair;

private:
    bool set_ = false;
    std::map<std::string, std::string> saved_;
};

TEST_P(PortSearch, FindsTheDeviceAfterAnAbsentPortAndKeepsItsPort) {
    ListOnly({2, pair.port});
#if defined(_WIN32)
    // The prefix lists the device ends of the pairs too, each silent for
    // the 3 s of an initialization: one search, the prefix on.
    const int16_t infos[] = {1};
    const int commandWaitMs = 90000;
#else
    const int16_t infos[] = {0, 1};
    const int commandWaitMs = 5000;
#endif
    for (int16_t info : infos) {  // the port-name prefix does not count
        ASSERT_EQ(family().portInfo(info), 0);
        Responder r(*pair.device, {{50, MakeFrame(0xD0, std::string(48, '8'))}}, commandWaitMs);
        EXPECT_EQ(family().search(9600), pair.port) << family().name << " info " << info;
        r.Join();
        EXPECT_EQ(Hex(r.command), Hex(MakeFrame(0xC0, InitData()))) << family().name;
    }
    ASSERT_EQ(family().portInfo(0), 0);
    // The family's port is the one found.
    Out out;
    Responder r(*pair.device, {{50, MakeFrame(0xD1, "00")}});
    EXPECT_EQ(family().status(out.bytes, "a", "b", "c", "d"), 2) << family().name;
}

TEST_P(PortSearch, NoDeviceGivesMinus200AndKeepsTheLastPortTried) {
#if defined(_WIN32)
    GTEST_SKIP() << "the Wine prefix lists every pair's two ends; a search without a device waits 3 s on each";
#else
    // A device answering with other than 48 bytes is no reader; its reply
    // may be as long as a frame carries.
    struct Case {
        const char* name;
        std::initializer_list<int> ports;
        std::string reply;
        int32_t statusAfter;  // of the family's port afterwards
    } cases[] = {
        {"47 bytes, then an absent port", {pair.port, 90}, std::string(47, '7'), -2},
        {"a reply of 4090 bytes last", {2, pair.port}, std::string(4090, 'L'), 2},
    };
    for (const Case& c : cases) {
        ListOnly(c.ports);
        {
            Responder r(*pair.device, {{50, MakeFrame(0xD0, c.reply)}});
            EXPECT_EQ(family().search(9600), -200) << c.name;
        }
        Out out;
        if (c.statusAfter < 0) {
            EXPECT_EQ(family().status(out.bytes, "a", "b", "c", "d"), c.statusAfter) << c.name;
            continue;
        }
        Responder r(*pair.device, {{50, MakeFrame(0xD1, "00")}});
        EXPECT_EQ(family().status(out.bytes, "a", "b", "c", "d"), c.statusAfter) << c.name;
    }
#endif
}

INSTANTIATE_TEST_SUITE_P(Families, PortSearch, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& i) { return i.param == 0 ? "Reader" : "Nfc"; });
