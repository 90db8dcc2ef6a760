// libFuzzer target: the named-field interface's side of the terminal's
// answer and of the POS's fields: the answer cut into "R1".."R34" (as
// OXCATStartTran does with what the exchange delivered) and read back with
// OXCATGetData, and the field telegram laid out from any values.  Input:
// two-byte big-endian answer length (cut to 4096), the answer, then field
// records (key number, value length, value) for "S1".."S41".  The answer
// sits in an exactly 4096-byte buffer (zero bytes after it, as the
// exchange leaves it), the telegram in exactly 4097 bytes and every value
// read back in a block of exactly its length.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "approval/field_map.h"
#include "core/log.h"
#include "olvexcomm.h"

using namespace ox;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

struct Place {
    int offset, width;
};
// "R1".."R33": offset and width in the answer.
constexpr Place kAnswerPlaces[33] = {
    {5, 2},    {7, 2},    {9, 4},    {13, 1},   {14, 10},  {24, 4},   {28, 12},  {40, 1},   {41, 4},
    {45, 4},   {49, 12},  {61, 1},   {62, 16},  {78, 16},  {94, 12},  {106, 20}, {126, 15}, {141, 2},
    {143, 16}, {159, 2},  {161, 16}, {177, 2},  {179, 16}, {195, 9},  {204, 9},  {213, 9},  {222, 9},
    {231, 20}, {251, 40}, {291, 5},  {296, 40}, {336, 30}, {366, 90},
};

// The bytes at the place, up to the first zero byte.
std::string At(const uint8_t* a, int offset, int width) {
    const char* p = reinterpret_cast<const char*>(a + offset);
    return std::string(p, strnlen(p, static_cast<size_t>(width)));
}

// OXCATGetData into a block of exactly the value's length.
void CheckReadBack(const char* key, const std::string& expect) {
    const size_t n = expect.size();
    std::unique_ptr<char[]> out(new char[n == 0 ? 1 : n]);
    out[0] = '#';
    const int32_t r = OXCATGetData(key, out.get());
    Check(r == static_cast<int32_t>(n));
    if (n == 0)
        Check(out[0] == '#');
    else
        Check(std::memcmp(out.get(), expect.data(), n) == 0);
}

void FuzzAnswer(const std::string& answer) {
    std::unique_ptr<uint8_t[]> a(new uint8_t[4096]());
    std::memcpy(a.get(), answer.data(), answer.size());
    const int32_t len = static_cast<int32_t>(answer.size());
    OXCATInitData();
    OXCATSetData("S1", "KEPT");
    ParseFieldAnswer(a.get(), len);
    char key[8];
    for (int i = 0; i < 33; ++i) {
        std::snprintf(key, sizeof key, "R%d", i + 1);
        CheckReadBack(key, At(a.get(), kAnswerPlaces[i].offset, kAnswerPlaces[i].width));
    }
    // "R34": the rest of a longer answer without its last two bytes; a
    // shorter answer sets none.
    if (len > 458) {
        CheckReadBack("R34", At(a.get(), 456, len - 458));
    } else {
        Check(FindField("R34") == nullptr);
    }
    CheckReadBack("S1", "KEPT");
}

void FuzzTelegram(const uint8_t* p, size_t n) {
    OXCATInitData();
    while (n >= 2) {
        const int k = 1 + p[0] % 41;
        size_t len = p[1];
        p += 2;
        n -= 2;
        if (len > n) len = n;
        std::string value(reinterpret_cast<const char*>(p), len);
        // Long values, as a POS may pass them: a short one repeated.
        if (!value.empty() && value[0] == '*') value = std::string(size_t(static_cast<uint8_t>(value.back())) * 16, 'L');
        char key[8];
        std::snprintf(key, sizeof key, "S%d", k);
        OXCATSetData(key, value.c_str());
        p += len;
        n -= len;
    }
    std::unique_ptr<uint8_t[]> out(new uint8_t[kFieldTelegramMax + 1]());
    const int32_t r = BuildFieldTelegram(out.get());
    Check(r == -1 || (r >= 455 && r <= kFieldTelegramMax));
    if (r < 0) return;
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%04d", static_cast<int>(r - 4));
    Check(std::memcmp(out.get(), prefix, 4) == 0);
    Check(out[4] == 0x02 && out[191] == 0x1C && out[r - 2] == 0x03 && out[r - 1] == 0x0D);
    // A text field holds the value's first bytes, filled with spaces.
    const std::string* s5 = FindField("S5");
    std::string s5Field = s5 != nullptr ? s5->substr(0, 10) : "";
    s5Field.resize(10, ' ');
    Check(std::memcmp(out.get() + 14, s5Field.data(), 10) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetLogLevel(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    size_t len = (static_cast<size_t>(data[0]) << 8) | data[1];
    if (len > size - 2) len = size - 2;
    if (len > 4096) len = 4096;
    const std::string answer(reinterpret_cast<const char*>(data + 2), len);
    FuzzAnswer(answer);
    FuzzTelegram(data + 2 + len, size - 2 - len);
    return 0;
}
