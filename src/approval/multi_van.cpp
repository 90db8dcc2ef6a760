#include "approval/multi_van.h"

#include <cstring>

#include "approval/ini_file.h"
#include "approval/terminal_exchange.h"
#include "approval/van_config.h"
#include "core/wipe.h"
#include "olvexcomm.h"

namespace ox {

namespace {
constexpr int32_t kNetworkFieldLength = 8;

struct Layout {
    int32_t marker;   // "V"
    int32_t order;    // the order's characters
    int32_t network;  // the answer's network field
};

Layout LayoutOf(const uint8_t* request) {
    if (request[5] == 'C' && request[6] == 'I') return {167, 168, 242};
    return {81, 98, 360};
}

bool At(const uint8_t* p, int32_t at, const char* text) {
    return std::memcmp(p + at, text, std::strlen(text)) == 0;
}

// The terminal names the network that served; only a network of the
// caller's list becomes a section name of config.ini.
bool InList(const char* list, const char* code) {
    for (size_t i = 0; i + kVanCodeLength <= std::strlen(list); i += kVanCodeLength)
        if (std::memcmp(list + i, code, kVanCodeLength) == 0) return true;
    return false;
}

// Counts the transaction: the served network's cycle counter, or the error
// mode's counter and its end.  False when a write failed.
bool CountTransaction(const char* served, const char* list, const char* file) {
    if (IniReadInt("ERR", "flag", file) != 1) {
        if (std::strlen(served) != kVanCodeLength || !InList(list, served)) return true;
        return IniWriteInt(served, "count", IniReadInt(served, "count", file) + 1, file);
    }
    int32_t c = IniReadInt("ERR", "count", file) + 1;
    if (c < IniReadInt("ERR", "apprcount", file)) return IniWriteInt("ERR", "count", c, file);
    return IniWriteString("ERR", "flag", "0", file) && IniWriteString("ERR", "count", "0", file) &&
           IniWriteString("ERR", "van", "", file);
}
}  // namespace

bool VanAnswerApproved(const uint8_t* a) {
    if (At(a, 5, "CJ") && At(a, 33, "10") && a[35] == 'O') return true;
    return At(a, 9, "0210") && a[40] == 'O' && a[291] != 'E' && !At(a, 5, "SP");
}

int32_t RunMultiVanApproval(uint8_t* answer, const char* list, const char* host, int32_t port,
                            const uint8_t* request, int32_t length, char* chosen, const char* folder) {
    char file[kVanPathMax];
    if (answer == nullptr || list == nullptr || host == nullptr || request == nullptr || chosen == nullptr ||
        port == 0 || length == 0 || !VanIniPath(file, folder))
        return -200;
    const size_t listLength = std::strlen(list);
    if (listLength > kVanListMax || listLength % kVanCodeLength != 0) return -201;
    // The request must hold the order's place for the whole list.
    if (port < 0 || port > 65535 || length < 7 || length > kTerminalAnswerMax) return OLVEX_E_INVALID_PARAMETER;
    const Layout at = LayoutOf(request);
    if (length < at.order + static_cast<int32_t>(listLength)) return OLVEX_E_INVALID_PARAMETER;
    if (!CheckVanConfig(list, file)) return -202;
    char order[kVanOrderMax];
    if (ChooseVanOrder(order, list, file) != 0) return -203;
    const int32_t orderLength = static_cast<int32_t>(std::strlen(order));

    // The order goes into a copy: the caller's request stays as it was.
    uint8_t work[kTerminalAnswerMax];
    std::memcpy(work, request, static_cast<size_t>(length));
    work[at.marker] = 'V';
    // A failed exchange must not leave an earlier answer to be counted again.
    std::memset(answer, 0, kTerminalAnswerMax);
    std::memcpy(work + at.order, order, static_cast<size_t>(orderLength));
    const int32_t result = RunTerminalApproval(TerminalPeer::kCat, answer, host, static_cast<uint16_t>(port),
                                               work, length, 0);
    Wipe3(work, sizeof work);

    char served[kNetworkFieldLength + 1] = {};
    std::memcpy(served, answer + at.network, kNetworkFieldLength);
    std::memset(answer + at.network, ' ', 6);
    bool written = true;
    if (orderLength != static_cast<int32_t>(kVanCodeLength) && VanAnswerApproved(answer)) {
        if (std::memcmp(served + 3, "ERR", 3) == 0) {
            served[3] = '\0';
            if (InList(list, served))
                written = IniWriteString("ERR", "flag", "1", file) && IniWriteString("ERR", "count", "0", file) &&
                          IniWriteString("ERR", "van", served, file);
        }
        served[3] = '\0';
    }
    if (written) written = CountTransaction(served, list, file);
    served[3] = '\0';
    std::memcpy(chosen, served, kVanCodeLength);
    return written ? result : -204;
}

}  // namespace ox
