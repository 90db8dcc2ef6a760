/*
 * Gives a test run a folder of its own and wraps the file operations the tests need.
 * EnterScratchFolder has to succeed first: it sets gScratch, from which ScratchFolder and the
 * shelf in RemoveTree are derived. The helpers report trouble through a false or empty result,
 * mostly by way of error codes instead of exceptions.
 */
#include "scratch.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace olvextest {

namespace {
// Empty until EnterScratchFolder has both made the folder and entered it.
std::string gScratch;
}

bool EnterScratchFolder() {
    std::error_code ec;
    // OLVEXTEST_SCRATCH: where the run's folder goes (the test command keeps
    // them in the build tree to scan the logs for secrets afterwards).
    const char* chosen = std::getenv("OLVEXTEST_SCRATCH");
    fs::path base = chosen != nullptr && *chosen != '\0' ? fs::path(chosen) : fs::temp_directory_path(ec);
    if (chosen != nullptr && *chosen != '\0') fs::create_directories(base, ec);
    // When the chosen or temporary folder cannot be had, the run's folder goes under the current
    // one.
    if (ec) base = fs::current_path();
    std::random_device rd;
    for (int attempt = 0; attempt < 10; ++attempt) {
        fs::path p = base / ("olvexcomm-test-" + std::to_string(rd()));
        // False also when the name already exists, so a folder of another run is not reused; the
        // next attempt draws a new number.
        if (fs::create_directory(p, ec)) {
            // Relative paths such as "./olvexcomm" land inside the scratch folder from here on.
            fs::current_path(p, ec);
            if (ec) return false;
            gScratch = p.string();
            return true;
        }
    }
    return false;
}

const std::string& ScratchFolder() { return gScratch; }

char PathSep() {
#if defined(_WIN32)
    return '\\';
#else
    return '/';
#endif
}

std::string Join(const std::string& a, const std::string& b) { return a + PathSep() + b; }

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

bool MakeFolder(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    // Asks for the result on disk, since create_directories returns false for a folder that was
    // already there.
    return fs::is_directory(path, ec);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    // A file that cannot be opened gives an empty string, the same as an empty file.
    return s.str();
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

std::vector<std::string> ListFolder(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // On an error the iterator equals the end, so a missing folder gives an empty list.
    for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
    // Directory order is unspecified; sorting lets tests compare the names directly.
    std::sort(names.begin(), names.end());
    return names;
}

void RemoveTree(const std::string& path) {
    std::error_code ec;
    const char* kept = std::getenv("OLVEXTEST_SCRATCH");
    if (kept != nullptr && *kept != '\0' && fs::exists(path, ec)) {
        // Moved beside the run's folder instead, so that the scan of the
        // logs after the run sees what the tests cleared away.
        static std::atomic<int> moved{0};
        const fs::path shelf = fs::path(gScratch + ".removed");
        fs::create_directories(shelf, ec);
        // Numbered names keep two removed folders with the same name apart: the first becomes "1",
        // the next "2".
        fs::rename(path, shelf / std::to_string(++moved), ec);
        // A failed move falls through to plain removal, so the path is cleared in either case
        // where possible.
        if (!ec) return;
    }
    fs::remove_all(path, ec);
}

std::string DateStamp(int daysAgo) { return LocalTimeText("%Y%m%d", daysAgo); }

std::string LocalTimeText(const char* format, int daysAgo) {
    std::time_t t = std::time(nullptr) - static_cast<std::time_t>(daysAgo) * 86400;
    std::tm tm{};
#if defined(_WIN32)
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
    char buf[64];
    std::strftime(buf, sizeof buf, format, &tm);
    return buf;
}

}  // namespace olvextest
