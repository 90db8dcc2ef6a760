// Multi-network routing: the transaction and the settings in config.ini.
#include "approval/multi_van.h"
#include "approval/van_settings.h"
#include "core/log.h"
#include "olvexcomm.h"

using namespace ox;

namespace {
// Every export traces itself; the ...WithPath forms refuse a null folder.
template <typename Fn>
int32_t Traced(const char* label, Fn fn) {
    // The line before the work and the line after it bracket whatever fn logs itself. A return
    // inside fn leaves only the lambda, so a refused call still gets its closing line with the
    // result.
    LogIn(gApprovalLog, label);
    int32_t r = fn();
    LogOut(gApprovalLog, label, r);
    return r;
}

// Serves both transaction exports. A null folder has two meanings here: the plain form has none to
// give, while in the WithPath form the caller left it out, and withPath tells them apart.
int32_t MultiVan(const char* label, char* answer, const char* list, const char* host, int32_t port,
                 const char* request, int32_t length, char* chosen, const char* folder, bool withPath) {
    return Traced(label, [&] {
        // The lambda names no return type, so this value and the result of RunMultiVanApproval
        // must have the same type or the code will not compile.
        if (withPath && folder == nullptr) return OLVEX_VAN_MISSING_ARGUMENT;
        // The casts change only the pointer type; the bytes stay the same.
        return RunMultiVanApproval(reinterpret_cast<uint8_t*>(answer), list, host, port,
                                   reinterpret_cast<const uint8_t*>(request), length, chosen, folder);
    });
}
}  // namespace

extern "C" {

int32_t OLVEX_CALL OXCATApprovalMultiVan(char* answer, const char* list, const char* host, int32_t port,
                                         const char* request, int32_t length, char* chosen) {
    // With withPath false the null folder is not refused but goes on to RunMultiVanApproval.
    return MultiVan("OXCATApprovalMultiVan", answer, list, host, port, request, length, chosen, nullptr, false);
}

int32_t OLVEX_CALL OXCATApprovalMultiVanWithPath(char* answer, const char* list, const char* host, int32_t port,
                                                 const char* request, int32_t length, char* chosen,
                                                 const char* folder) {
    return MultiVan("OXCATApprovalMultiVanWithPath", answer, list, host, port, request, length, chosen, folder,
                    true);
}

int32_t OLVEX_CALL SettingVanInfo(const char* code, const char* ip, const char* port, const char* option,
                                  const char* rate) {
    // The null in last place stands for a folder that this form does not take; the other plain
    // setters pass it too.
    return Traced("SettingVanInfo", [&] { return WriteVanInfo(code, ip, port, option, rate, nullptr); });
}

int32_t OLVEX_CALL SettingVanInfoWithPath(const char* code, const char* ip, const char* port, const char* option,
                                          const char* rate, const char* folder) {
    return Traced("SettingVanInfoWithPath", [&] {
        // A null folder is refused before the writer is called, so a caller who forgot it gets an
        // error and no settings are written. The other WithPath setters do the same.
        return folder == nullptr ? OLVEX_VAN_MISSING_ARGUMENT : WriteVanInfo(code, ip, port, option, rate, folder);
    });
}

int32_t OLVEX_CALL SettingVanTermId(const char* code, const char* termId) {
    return Traced("SettingVanTermId", [&] { return WriteVanTermId(code, termId, nullptr); });
}

int32_t OLVEX_CALL SettingVanTermIdWithPath(const char* code, const char* termId, const char* folder) {
    return Traced("SettingVanTermIdWithPath", [&] {
        return folder == nullptr ? OLVEX_VAN_MISSING_ARGUMENT : WriteVanTermId(code, termId, folder);
    });
}

int32_t OLVEX_CALL InitErrVanInfo(void) {
    return Traced("InitErrVanInfo", [&] { return WriteErrVanInit(nullptr); });
}

int32_t OLVEX_CALL InitErrVanInfoWithPath(const char* folder) {
    return Traced("InitErrVanInfoWithPath", [&] {
        return folder == nullptr ? OLVEX_VAN_MISSING_ARGUMENT : WriteErrVanInit(folder);
    });
}

int32_t OLVEX_CALL SetErrVanCount(int32_t count) {
    return Traced("SetErrVanCount", [&] { return WriteErrVanCount(count, nullptr); });
}

int32_t OLVEX_CALL SetErrVanCountWithPath(int32_t count, const char* folder) {
    return Traced("SetErrVanCountWithPath", [&] {
        return folder == nullptr ? OLVEX_VAN_MISSING_ARGUMENT : WriteErrVanCount(count, folder);
    });
}

int32_t OLVEX_CALL SetCardCheckCashIC(int32_t value) {
    // The key cashic must be the same in the WithPath form, or the two exports would write
    // different settings.
    return Traced("SetCardCheckCashIC", [&] { return WriteCreditSetting("cashic", value, nullptr); });
}

int32_t OLVEX_CALL SetCardCheckCashICWithPath(int32_t value, const char* folder) {
    return Traced("SetCardCheckCashICWithPath", [&] {
        return folder == nullptr ? OLVEX_VAN_MISSING_ARGUMENT : WriteCreditSetting("cashic", value, folder);
    });
}

int32_t OLVEX_CALL SetAutoCheckCup(int32_t value) {
    // Same writer as SetCardCheckCashIC; only the key cup tells the two settings apart.
    return Traced("SetAutoCheckCup", [&] { return WriteCreditSetting("cup", value, nullptr); });
}

int32_t OLVEX_CALL SetAutoCheckCupWithPath(int32_t value, const char* folder) {
    return Traced("SetAutoCheckCupWithPath", [&] {
        return folder == nullptr ? OLVEX_VAN_MISSING_ARGUMENT : WriteCreditSetting("cup", value, folder);
    });
}

}  // extern "C"
