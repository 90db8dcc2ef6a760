// Test scratch folders and small file helpers, the same on both platforms.
#pragma once
#include <string>
#include <vector>

namespace olvextest {

// Makes a fresh folder under OLVEXTEST_SCRATCH, else under the system's
// temporary folder, and enters it.
bool EnterScratchFolder();
// The scratch folder entered at start-up.
const std::string& ScratchFolder();

char PathSep();
std::string Join(const std::string& a, const std::string& b);
bool Exists(const std::string& path);
bool MakeFolder(const std::string& path);
std::string ReadFile(const std::string& path);
bool WriteFile(const std::string& path, const std::string& bytes);
std::vector<std::string> ListFolder(const std::string& folder);
// Removes a folder tree; under OLVEXTEST_SCRATCH it is moved aside instead.
void RemoveTree(const std::string& path);
// The local date of days ago as log file names carry it, "YYYYMMDD".
std::string DateStamp(int daysAgo);
inline std::string TodayStamp() { return DateStamp(0); }
// The local time of days ago in a strftime format.
std::string LocalTimeText(const char* format, int daysAgo = 0);

}  // namespace olvextest
