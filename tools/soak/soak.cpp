// olvex_soak: the soak run's program.  It opens every device family at
// once through the real library (the DLL under Wine), each on its own
// port and window, while simulators started with --stream send numbered
// replies, and runs approvals from several threads against host
// simulators.  It counts per family the replies taken and the numbers
// lost, duplicated or out of order, the approvals sent, answered and
// failed, and compares the process's open handles and resident memory at
// the end with the start.  scripts/soak.sh starts everything around it.
//
//   olvex_soak [--minutes M] [--warmup S] [--period S] [--first-port N]
//              [--host-port N] [--enc-port N] [--threads T] [--gap MS]
//              [--handles N] [--memory-kb K] [--memory-percent P]
//
// The ports are first-port (default 3) and on: card reader, NFC reader,
// pad, CAT, CAT emulator, SPDCAT, QR reader.  --host-port: a plain host
// that echoes each request (Request); --enc-port: one in the encrypted
// framing (RequestEnc; needs OLVEXCOMM_KEYS).  Exit 0 when every check
// passed, 1 when one failed, 2 when the run could not start.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "message_capture.h"
#include "olvexcomm.h"
#include "process_stats.h"
#include "seq_tally.h"

using namespace olvexsoak;
using Clock = std::chrono::steady_clock;

namespace {

struct Family {
    const char* name;
    char tag;           // the simulator's letter before each number
    uint32_t message;   // the message that carries the numbered reply; 0: none posted
    // Its wParam: of this length and without a number, the message was
    // read while its buffer was being refilled by the next reply.
    uintptr_t length;
    // Messages running ahead that confirm a loss: long where replies come
    // in batches of one read, short for the QR codes (one burst a message).
    uint64_t confirm;
    uint32_t trouble;   // the family's base message (trouble reports)
    void (*serialPort)(int32_t port, int32_t baud);
    int32_t(OLVEX_CALL* open)(OLVEX_WINDOW);
    int32_t(OLVEX_CALL* close)(void);
};

// The CAT emulator posts nothing: its simulator counts its relays.
const Family kFamilies[] = {
    {"reader", 'R', OLVEX_MSG_READER_CARD_DATA, 9, SeqTally::kConfirm, OLVEX_MSG_READER,
     [](int32_t p, int32_t b) { ReaderSerialPort(p, b); }, ReaderAsyncOpen, ReaderAsyncClose},
    {"nfc", 'N', OLVEX_MSG_NFC_CARD_DATA, 9, SeqTally::kConfirm, OLVEX_MSG_NFC_READER,
     [](int32_t p, int32_t b) { NFCReaderSerialPort(p, b); }, NFCReaderAsyncOpen, NFCReaderAsyncClose},
    {"pad", 'P', OLVEX_MSG_PAD_BC, 9, SeqTally::kConfirm, OLVEX_MSG_PAD,
     [](int32_t p, int32_t b) { PadSerialPort(p, static_cast<uint32_t>(b)); }, PadAsyncOpen, PadAsyncClose},
    {"cat", 'C', OLVEX_MSG_CAT_DATA, 16, SeqTally::kConfirm, OLVEX_MSG_CAT,
     [](int32_t p, int32_t b) { CATSerialPort(p, static_cast<uint32_t>(b)); }, CATAsyncOpen, CATAsyncClose},
    {"catEmulator", 'E', 0, 0, 0, 0, [](int32_t p, int32_t b) { CATEmulatorSerialPort(p, static_cast<uint32_t>(b)); },
     CATEmulatorAsyncOpen, CATEmulatorAsyncClose},
    {"spdcat", 'S', OLVEX_MSG_SPDCAT_FRAME, 15, SeqTally::kConfirm, OLVEX_MSG_SPDCAT,
     [](int32_t p, int32_t b) { SPDCATSerialPort(p, b); }, SPDCATAsyncOpen, SPDCATAsyncClose},
    {"qr", 'Q', OLVEX_MSG_QR, 9, 5, 0, [](int32_t p, int32_t b) { QRSerialPort(p, b); }, QRAsyncOpen, QRAsyncClose},
};
constexpr size_t kFamilyCount = sizeof kFamilies / sizeof kFamilies[0];

struct Settings {
    double minutes = 10;
    int warmupS = 30;
    int periodS = 30;
    int firstPort = 3;
    int hostPort = 0;
    int encPort = 0;
    int threads = 4;
    int gapMs = 10;
    long handleAllowance = 2;
    long memoryKb = 2048;
    long memoryPercent = 5;
};

std::atomic<bool> gCounting{false};
bool gTrace = false;  // OLVEX_SOAK_TRACE=1: the first messages too many of each family, and what came before

std::string Shown(const std::string& data) {
    std::string s;
    for (unsigned char c : data.substr(0, 40)) {
        char hex[8];
        if (c >= 0x20 && c < 0x7F) s += static_cast<char>(c);
        else std::snprintf(hex, sizeof hex, "<%02X>", c), s += hex;
    }
    return s;
}
std::atomic<bool> gStop{false};

// One family's receiving thread: its own window, open, take, close.
struct FamilyRun {
    const Family* family = nullptr;
    int port = 0;
    std::atomic<int> openResult{1};  // 1 while opening
    int32_t closeResult = 0;
    std::mutex mu;
    std::unique_ptr<SeqTally> tally;
    uint64_t trouble = 0;
    Clock::time_point lastNumbered{};
    int traced = 0;
    static constexpr size_t kRecent = 8;
    std::string recent[kRecent];
    size_t recentAt = kRecent;
    std::thread thread;

    void Run() {
        tally.reset(new SeqTally(family->confirm));
        olvextest::MessageWindow window;
        family->serialPort(port, 115200);
        openResult = family->open(window.handle());
        if (openResult != 0) return;
        while (!gStop) {
            olvextest::Captured c;
            if (!window.Next(&c, 100) || !gCounting) continue;
            uint64_t seq = 0;
            std::lock_guard<std::mutex> hold(mu);
            bool irregular = false;
            if (c.message == family->message && FindNumber(c.data, family->tag, &seq)) {
                // Codes run together: each number is a reply of its own.
                if (c.data.size() >= 2 * family->length) tally->Merged();
                for (size_t at = 0; at + family->length <= c.data.size(); at += family->length) {
                    if (!FindNumber(c.data.substr(at, family->length), family->tag, &seq)) continue;
                    irregular = tally->Add(seq) == Step::kDuplicated || irregular;
                    if (c.data.size() < 2 * family->length) break;
                }
                lastNumbered = Clock::now();
            } else if (c.message == family->message && c.wParam == family->length) {
                tally->Unreadable();
            } else if (c.message == family->trouble && c.lParam == 0) {
                ++trouble;
                std::printf("%s: trouble report %d\n", family->name, c.signedWParam());
            } else {
                tally->Other();
                irregular = true;
            }
            recent[recentAt++ % kRecent] = c.message == family->message ? Shown(c.data) : "(other)";
            if (gTrace && irregular && traced++ < 40) {
                std::printf("%s: message 0x%X, wParam %d: %s; the messages before:", family->name, c.message,
                            c.signedWParam(), Shown(c.data).c_str());
                for (size_t k = kRecent; k > 1; --k) std::printf(" %s", recent[(recentAt - k) % kRecent].c_str());
                std::printf("\n");
            }
        }
        closeResult = family->close();
    }
};

// Approvals from several threads; a pause gate lets the handle count be
// read while no conversation holds a socket.
struct Approvals {
    std::atomic<uint64_t> sent{0}, answered{0}, failed{0}, wrong{0};
    std::atomic<uint64_t> sentEnc{0}, answeredEnc{0};
    std::atomic<bool> paused{false};
    std::atomic<int> inFlight{0};
    std::atomic<uint64_t> next{1};
    std::mutex mu;
    int lastFailure = 0;

    void Run(const Settings& s, int index) {
        const bool enc = s.encPort > 0 && index % 2 == 1;
        const int port = enc ? s.encPort : s.hostPort;
        std::vector<char> answer(OLVEX_TELEGRAM_MAX + 1);
        std::vector<char> issuer(OLVEX_ISSUER_DATA_TEXT_MAX + 1);
        while (!gStop) {
            if (paused) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            ++inFlight;
            if (paused) {  // the gate closed meanwhile
                --inFlight;
                continue;
            }
            char number[16];
            std::snprintf(number, sizeof number, "A%08llu", static_cast<unsigned long long>(next++ % 100000000ULL));
            std::string body = std::string("\x02NA") + number + std::string(48, '7');
            char prefix[8];
            std::snprintf(prefix, sizeof prefix, "%04zu", body.size());
            std::string telegram = prefix + body;
            std::fill(answer.begin(), answer.end(), '\0');
            std::fill(issuer.begin(), issuer.end(), '\0');
            int32_t r = enc ? RequestEnc(answer.data(), "127.0.0.1", port, 2, telegram.data(),
                                         static_cast<int32_t>(telegram.size()), 20000, 0, "", issuer.data())
                            : Request(answer.data(), "127.0.0.1", port, 2, telegram.data(),
                                      static_cast<int32_t>(telegram.size()), 20000, OLVEX_FLAG_PLAIN);
            ++(enc ? sentEnc : sent);
            if (r > 0 && std::string(answer.data(), static_cast<size_t>(std::min<int32_t>(r, OLVEX_TELEGRAM_MAX)))
                                 .find(number) != std::string::npos) {
                ++(enc ? answeredEnc : answered);
            } else if (r > 0) {
                ++wrong;
            } else {
                ++failed;
                std::lock_guard<std::mutex> hold(mu);
                lastFailure = r;
            }
            --inFlight;
            if (s.gapMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(s.gapMs));
        }
    }

    // Closes the gate and waits for the conversations under way.
    void Pause() {
        paused = true;
        while (inFlight.load() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    void Resume() { paused = false; }
};

// The start and end figures: the least of several readings.  A receive
// thread holds an event handle during each read of its port (Windows), so
// one reading sees some of them and not others; a leak raises the floor.
ProcessStats Floor() {
    ProcessStats low = SampleProcess();
    for (int i = 1; i < 10; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        ProcessStats s = SampleProcess();
        if (s.handles < low.handles) low.handles = s.handles;
        if (s.residentKb < low.residentKb) low.residentKb = s.residentKb;
    }
    return low;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: olvex_soak [--minutes M] [--warmup S] [--period S] [--first-port N]\n"
                 "                  [--host-port N] [--enc-port N] [--threads T] [--gap MS]\n"
                 "                  [--handles N] [--memory-kb K] [--memory-percent P]\n");
    return 2;
}

bool Parse(int argc, char** argv, Settings* s) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) return false;
        const char* v = argv[++i];
        if (a == "--minutes") s->minutes = std::atof(v);
        else if (a == "--warmup") s->warmupS = std::atoi(v);
        else if (a == "--period") s->periodS = std::max(1, std::atoi(v));
        else if (a == "--first-port") s->firstPort = std::atoi(v);
        else if (a == "--host-port") s->hostPort = std::atoi(v);
        else if (a == "--enc-port") s->encPort = std::atoi(v);
        else if (a == "--threads") s->threads = std::atoi(v);
        else if (a == "--gap") s->gapMs = std::atoi(v);
        else if (a == "--handles") s->handleAllowance = std::atol(v);
        else if (a == "--memory-kb") s->memoryKb = std::atol(v);
        else if (a == "--memory-percent") s->memoryPercent = std::atol(v);
        else return false;
    }
    return s->minutes > 0 && s->warmupS >= 0 && s->threads >= 0;
}

void Line(const char* what, double seconds, FamilyRun* runs, const Approvals& ap, const ProcessStats& p) {
    std::printf("%s %6.0f s:", what, seconds);
    for (size_t i = 0; i < kFamilyCount; ++i) {
        if (kFamilies[i].message == 0) continue;
        std::lock_guard<std::mutex> hold(runs[i].mu);
        Tally t = runs[i].tally->Get();
        std::printf(" %s %llu", kFamilies[i].name, static_cast<unsigned long long>(t.messages));
        if (t.lost + t.duplicated > 0)
            std::printf(" (lost %llu dup %llu)", static_cast<unsigned long long>(t.lost),
                        static_cast<unsigned long long>(t.duplicated));
    }
    std::printf("; approvals %llu+%llu, failed %llu; handles %ld, resident %ld KiB",
                static_cast<unsigned long long>(ap.sent.load()), static_cast<unsigned long long>(ap.sentEnc.load()),
                static_cast<unsigned long long>(ap.failed.load()), p.handles, p.residentKb);
    std::printf("%s\n", p.probed ? " (handles probed)" : "");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    Settings s;
    const char* trace = std::getenv("OLVEX_SOAK_TRACE");
    gTrace = trace != nullptr && std::strcmp(trace, "1") == 0;
    if (!Parse(argc, argv, &s)) return Usage();
    if (s.threads > 0 && s.hostPort <= 0) {
        std::fprintf(stderr, "olvex_soak: approvals need --host-port (or --threads 0)\n");
        return 2;
    }

    FamilyRun runs[kFamilyCount];
    olvextest::MessageWindow unused;  // the CAT emulator's window: stored, never posted to
    for (size_t i = 0; i < kFamilyCount; ++i) {
        runs[i].family = &kFamilies[i];
        runs[i].port = s.firstPort + static_cast<int>(i);
        if (kFamilies[i].message == 0) {
            kFamilies[i].serialPort(runs[i].port, 115200);
            runs[i].openResult = kFamilies[i].open(unused.handle());
        } else {
            runs[i].thread = std::thread([&runs, i] { runs[i].Run(); });
        }
    }
    bool opened = true;
    for (size_t i = 0; i < kFamilyCount; ++i) {
        while (runs[i].openResult.load() == 1) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (runs[i].openResult != 0) {
            std::fprintf(stderr, "olvex_soak: %s open on port %d: %d\n", kFamilies[i].name, runs[i].port,
                         runs[i].openResult.load());
            opened = false;
        }
    }
    if (!opened) {
        gStop = true;
        for (FamilyRun& r : runs)
            if (r.thread.joinable()) r.thread.join();
        for (size_t i = 0; i < kFamilyCount; ++i)
            if (runs[i].openResult == 0 && kFamilies[i].message == 0) kFamilies[i].close();
        return 2;
    }
    std::printf("soak: %zu families open on ports %d to %d, %d approval threads, %.1f minutes after a %d s warm-up\n",
                kFamilyCount, s.firstPort, s.firstPort + static_cast<int>(kFamilyCount) - 1, s.threads, s.minutes,
                s.warmupS);
    std::fflush(stdout);

    Approvals ap;
    std::vector<std::thread> workers;
    for (int i = 0; i < s.threads; ++i) workers.emplace_back([&ap, &s, i] { ap.Run(s, i); });

    std::this_thread::sleep_for(std::chrono::seconds(s.warmupS));
    // The start: no conversation under way; counting begins here.
    ap.Pause();
    ProcessStats start = Floor();
    ap.sent = ap.answered = ap.failed = ap.wrong = ap.sentEnc = ap.answeredEnc = 0;
    gCounting = true;
    ap.Resume();
    const Clock::time_point t0 = Clock::now();
    Line("start", 0, runs, ap, start);

    const auto length = std::chrono::milliseconds(static_cast<long long>(s.minutes * 60000));
    Clock::time_point nextLine = t0 + std::chrono::seconds(s.periodS);
    while (Clock::now() - t0 < length) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (Clock::now() >= nextLine) {
            nextLine += std::chrono::seconds(s.periodS);
            Line("at   ", std::chrono::duration<double>(Clock::now() - t0).count(), runs, ap, SampleProcess());
        }
    }

    // The end: the same state as the start (families open, no conversation).
    ap.Pause();
    gCounting = false;
    const Clock::time_point tEnd = Clock::now();
    ProcessStats end = Floor();
    Line("end  ", std::chrono::duration<double>(tEnd - t0).count(), runs, ap, end);
    gStop = true;
    for (std::thread& w : workers) w.join();
    for (FamilyRun& r : runs)
        if (r.thread.joinable()) r.thread.join();
    for (size_t i = 0; i < kFamilyCount; ++i)
        if (kFamilies[i].message == 0) runs[i].closeResult = kFamilies[i].close();

    bool pass = true;
    std::printf("\nfamily        messages  first..last          lost   dup  overtaken (unreadable)  ahead at end  other  trouble\n");
    for (size_t i = 0; i < kFamilyCount; ++i) {
        const Family& f = kFamilies[i];
        if (runs[i].closeResult != 0) {
            std::printf("%s: close returned %d\n", f.name, runs[i].closeResult);
            pass = false;
        }
        if (f.message == 0) {
            std::printf("%-12s  (posts nothing: counted by its simulator)\n", f.name);
            continue;
        }
        Tally t = runs[i].tally->Get();
        double quietS = std::chrono::duration<double>(tEnd - runs[i].lastNumbered).count();
        bool ok = t.messages > 0 && t.lost == 0 && t.duplicated == 0 && quietS < 10;
        std::printf("%-12s  %8llu  %8llu..%-8llu %5llu %5llu %10llu (%llu) %12llu %10llu %8llu%s\n", f.name,
                    static_cast<unsigned long long>(t.messages), static_cast<unsigned long long>(t.first),
                    static_cast<unsigned long long>(t.last), static_cast<unsigned long long>(t.lost),
                    static_cast<unsigned long long>(t.duplicated),
                    static_cast<unsigned long long>(t.overtaken), static_cast<unsigned long long>(t.unreadable),
                    static_cast<unsigned long long>(t.aheadAtEnd), static_cast<unsigned long long>(t.other),
                    static_cast<unsigned long long>(runs[i].trouble), ok ? "" : "  FAIL");
        if (t.merged > 0)
            std::printf("%s: %llu messages held several replies run together (each counted)\n", f.name,
                        static_cast<unsigned long long>(t.merged));
        if (t.messages > 0 && quietS >= 10) std::printf("%s: no numbered reply in the last %.0f s\n", f.name, quietS);
        pass = pass && ok;
    }

    uint64_t sent = ap.sent + ap.sentEnc, answered = ap.answered + ap.answeredEnc;
    bool approvalsOk = s.threads == 0 || (sent > 0 && answered == sent);
    std::printf("approvals     sent %llu (Request %llu, RequestEnc %llu), answered %llu, wrong answer %llu, failed %llu",
                static_cast<unsigned long long>(sent), static_cast<unsigned long long>(ap.sent.load()),
                static_cast<unsigned long long>(ap.sentEnc.load()), static_cast<unsigned long long>(answered),
                static_cast<unsigned long long>(ap.wrong.load()), static_cast<unsigned long long>(ap.failed.load()));
    if (ap.failed > 0) std::printf(" (last code %d)", ap.lastFailure);
    std::printf("%s\n", approvalsOk ? "" : "  FAIL");
    pass = pass && approvalsOk;

    const char* what = start.probed ? " (probed: the count reads 0)" : "";
    const long memoryLimit = start.residentKb + s.memoryKb + start.residentKb * s.memoryPercent / 100;
    bool handlesOk = start.handles > 0 && end.handles <= start.handles + s.handleAllowance;
    bool memoryOk = start.residentKb > 0 && end.residentKb <= memoryLimit;
    std::printf("handles       start %ld, end %ld (allowed up to %ld)%s%s\n", start.handles, end.handles,
                start.handles + s.handleAllowance, what, handlesOk ? "" : "  FAIL");
    std::printf("resident      start %ld KiB, end %ld KiB (allowed up to %ld KiB)%s\n", start.residentKb,
                end.residentKb, memoryLimit, memoryOk ? "" : "  FAIL");
    pass = pass && handlesOk && memoryOk;
    std::printf("soak: %s\n", pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}
