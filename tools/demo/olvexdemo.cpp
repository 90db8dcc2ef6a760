// olvexdemo: one card payment, as a POS program makes it, against the card
// reader simulator and the host simulator.
//
//   olvexdemo READER_PORT|search [PLAIN_HOST_PORT CARD_HOST_PORT [plain]]
//   olvexdemo --host-answer plain|chip
//   olvexdemo --cat CAT_PORT BITMAP_PATH   (the CAT's road, cat_road.cpp)
//
// 0. without a port number ("search"), the reader's port is searched;
// 1. card read: the reader opened with a window, an IC read, message 0x405
//    with the reader's encrypted card block; a seed key handed to the
//    reader and its data decrypted with SEEDDecryptData; a PIN block from
//    a key-in read decrypted with DecryptPwdCardNo;
// 2. plain approval: a stripe read (0x405 with the track), a kind-2
//    telegram through Request in plain framing;
// 3. card-block approval: the card block as hexadecimal text into a kind-6
//    telegram through RequestEnc (encrypted framing, or plain framing with
//    "plain"), the chip issuer data of the answer handed to the reader with
//    ReaderAsync2ndGeneration, its reply as message 0x406;
// 3a. with OLVEXDEMO_PAD_PORT set: the customer's signature on the pad on
//    that port (PadAsyncSignData, its reply's length);
// 4. ReaderAsyncClose; then the same IC read through the blocking
//    ReaderCardData;
// 6. a named-field transaction with the CAT terminal simulator;
// 7. the pad's signature (or one drawn here without a pad) into sign data
//    and back into a bitmap file (signature.cpp).
// Without host ports only the card reads run.  --host-answer prints, as
// hexadecimal for olvex_hostsim --answer-hex, the answer the host gives.
// Card data and keys are never printed in the clear.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "cat_road.h"
#include "olvexcomm.h"
#include "reader_key_step.h"
#include "pad_step.h"
#include "signature.h"
#include "telegrams.h"
#include "terminal_step.h"

namespace {
const char kHost[] = "127.0.0.1";
constexpr int kWaitMs = 5000;

#if defined(_WIN32)
OLVEX_WINDOW MakeWindow() {
    return CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}
// The next posted message within timeoutMs: true with its fields.
bool NextMessage(OLVEX_WINDOW w, unsigned* message, uintptr_t* wparam, intptr_t* lparam, int timeoutMs) {
    DWORD start = GetTickCount();
    MSG m;
    while (GetTickCount() - start < static_cast<DWORD>(timeoutMs)) {
        if (PeekMessageA(&m, static_cast<HWND>(w), 0, 0, PM_REMOVE)) {
            *message = m.message;
            *wparam = m.wParam;
            *lparam = m.lParam;
            return true;
        }
        Sleep(5);
    }
    return false;
}
void DropWindow(OLVEX_WINDOW w) { DestroyWindow(static_cast<HWND>(w)); }
#else
OLVEX_WINDOW MakeWindow() { return OlvexCreateWindow(); }
bool NextMessage(OLVEX_WINDOW w, unsigned* message, uintptr_t* wparam, intptr_t* lparam, int timeoutMs) {
    OlvexMessage m;
    if (OlvexGetMessage(w, &m, timeoutMs) != 1) return false;
    *message = m.message;
    *wparam = m.wParam;
    *lparam = m.lParam;
    return true;
}
void DropWindow(OLVEX_WINDOW w) { OlvexDestroyWindow(w); }
#endif

void Result(const char* call, int32_t r) { std::printf("  %-34s -> %ld\n", call, static_cast<long>(r)); }

// Waits for the reply posted as `wanted`; copies its data at once, since the
// library reuses the slot for the next reply of that kind.  Other messages
// are shown and passed over.
bool AwaitReply(OLVEX_WINDOW window, unsigned wanted, std::string* data) {
    unsigned message;
    uintptr_t wparam;
    intptr_t lparam;
    while (NextMessage(window, &message, &wparam, &lparam, kWaitMs)) {
        if (message == wanted && lparam != 0) {
            data->assign(reinterpret_cast<const char*>(lparam), wparam);
            std::printf("  message 0x%03X, %lu bytes\n", message, static_cast<unsigned long>(wparam));
            return true;
        }
        std::printf("  message 0x%03X, wParam %ld (passed over)\n", message, static_cast<long>(wparam));
    }
    std::printf("  no message 0x%03X within %d ms\n", wanted, kWaitMs);
    return false;
}

bool PlainApproval(OLVEX_WINDOW window, int port) {
    std::printf("2. plain approval (magnetic stripe) through Request\n");
    Result("ReaderAsyncCardData(\"MS\")", ReaderAsyncCardData("MS", "1000", "00", "20"));
    std::string track;
    if (!AwaitReply(window, OLVEX_MSG_READER_CARD_DATA, &track)) return false;
    std::printf("  track data: %s\n", demo::Shown(track).c_str());
    std::string telegram = demo::PlainTelegram(track);
    static char answer[OLVEX_TELEGRAM_MAX];
    int32_t r = Request(answer, kHost, port, 2, telegram.data(), static_cast<int32_t>(telegram.size()), 10,
                        OLVEX_FLAG_PLAIN);
    Result("Request(kind 2, plain framing)", r);
    if (r <= 0) return false;
    std::string a(answer, static_cast<size_t>(r));
    // Four digits, STX, code, then the host's response code.
    std::printf("  response code %s, answer: %s\n", a.size() > 8 ? a.substr(7, 2).c_str() : "",
                demo::Shown(a).c_str());
    return true;
}

bool CardBlockApproval(OLVEX_WINDOW window, int port, bool plainFraming, const std::string& block) {
    std::printf("3. card-block approval through RequestEnc (%s framing)\n", plainFraming ? "plain" : "encrypted");
    const std::string hex = demo::ToHex(block);
    std::printf("  card block as hexadecimal text: %zu characters (encrypted, not shown)\n", hex.size());
    std::string telegram = demo::CardBlockTelegram();
    static char answer[OLVEX_TELEGRAM_MAX];
    static char issuer[OLVEX_ISSUER_DATA_TEXT_MAX + 1];
    std::memset(issuer, 0, sizeof issuer);
    int32_t flags = OLVEX_FLAG_TEXT_HANDSHAKE | (plainFraming ? OLVEX_FLAG_PLAIN : 0);
    int32_t r = RequestEnc(answer, kHost, port, 6, telegram.data(), static_cast<int32_t>(telegram.size()), 10000,
                           flags, hex.c_str(), issuer);
    Result("RequestEnc(kind 6 credit, \"HA\")", r);
    if (r <= 0) return false;
    std::string a(answer, static_cast<size_t>(r));
    // Response code at 10-11, approval number at 12-19: both go to the reader.
    const std::string code = a.size() >= 20 ? a.substr(10, 2) : "", approval = a.size() >= 20 ? a.substr(12, 8) : "";
    std::printf("  response code %s, answer: %s\n", code.c_str(), demo::Shown(a).c_str());
    std::string issuerData;
    if (issuer[0] == '\0' || !demo::FromHex(issuer, &issuerData)) {
        std::printf("  no chip issuer data in the answer\n");
        return false;
    }
    std::printf("  chip issuer data: %s\n", issuer);
    r = ReaderAsync2ndGeneration(code.c_str(), approval.c_str(), "", "",
                                 reinterpret_cast<const uint8_t*>(issuerData.data()),
                                 static_cast<uint32_t>(issuerData.size()));
    Result("ReaderAsync2ndGeneration", r);
    std::string reply;
    if (r != 0 || !AwaitReply(window, OLVEX_MSG_READER_2ND_GEN, &reply)) return false;
    std::printf("  second generation result: %s\n", demo::Shown(reply).c_str());
    return true;
}

int HostAnswer(const char* which) {
    std::string body;
    if (std::strcmp(which, "plain") == 0) body = demo::PlainAnswer();
    else if (std::strcmp(which, "chip") == 0) body = demo::ChipAnswer();
    else return 2;
    std::printf("%s\n", demo::ToHex(body).c_str());
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--host-answer") == 0) return HostAnswer(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "--cat") == 0) return demo::CatRoad(std::atoi(argv[2]), argv[3], MakeWindow(), NextMessage);
    int port = argc > 1 ? std::atoi(argv[1]) : 0;
    const int plainHost = argc > 3 ? std::atoi(argv[2]) : 0;
    const int cardHost = argc > 3 ? std::atoi(argv[3]) : 0;
    const bool plainFraming = argc > 4 && std::strcmp(argv[4], "plain") == 0;
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (port <= 0 && (port = demo::FindReaderPort(Result)) < 0) return 1;
    std::printf("olvexcomm demo: card reader on port %d", port);
    if (cardHost > 0) std::printf(", payment host on %s:%d and %s:%d", kHost, plainHost, kHost, cardHost);
    std::printf("\n1. card read (IC), asynchronous\n");
    ReaderSerialPort(port, 115200);

    OLVEX_WINDOW window = MakeWindow();
    int32_t r = ReaderAsyncOpen(window);
    Result("ReaderAsyncOpen", r);
    if (r != 0) return 1;
    Result("ReaderAsyncCardData(\"IC\")", ReaderAsyncCardData("IC", "1000", "00", "20"));
    std::string block;
    bool ok = AwaitReply(window, OLVEX_MSG_READER_CARD_DATA, &block);
    if (ok) std::printf("  %s\n", demo::DescribeCardBlock(block).c_str());
    if (ok) ok = demo::SeedKeyRoad(window, Result, AwaitReply) && demo::PinBlockRoad(window, Result, AwaitReply);
    if (ok && plainHost > 0) ok = PlainApproval(window, plainHost);
    if (ok && cardHost > 0) ok = CardBlockApproval(window, cardHost, plainFraming, block);
    const char* padPort = std::getenv("OLVEXDEMO_PAD_PORT");
    std::string padSignature;  // the pad's 128 x 64 pixels, for the sign-data step
    if (ok && padPort != nullptr) ok = demo::PadSignature(std::atoi(padPort), &padSignature);

    std::printf("4. close\n");
    r = ReaderAsyncClose();
    Result("ReaderAsyncClose", r);
    DropWindow(window);
    if (!ok || r != 0) {
        std::printf("the payment did not complete\n");
        return 1;
    }

    std::printf("5. the same IC read, blocking\n");
    static char out[4096];
    r = ReaderCardData(out, "IC", "1000", "00", "20");
    Result("ReaderCardData(\"IC\")", r);
    if (r <= 0) return 1;
    std::printf("  %s\n", demo::DescribeCardBlock(std::string(out, static_cast<size_t>(r))).c_str());
    bool terminal = demo::TerminalStep(6);
    return demo::SignatureStep(7, padSignature) && terminal ? 0 : 1;
}
