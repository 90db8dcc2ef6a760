#include "race_reports.h"

#include <gtest/gtest.h>

#include <atomic>

#if defined(__SANITIZE_THREAD__)
#define OLVEXTEST_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define OLVEXTEST_TSAN 1
#endif
#endif

namespace olvextest {

#ifdef OLVEXTEST_TSAN
namespace {
std::atomic<int> gReports{0};

// A report of the thread that ends a test's work may come after the test
// ended: it fails the test that runs then, and a report after the last
// test still fails the run through the runtime's exit code.
class RaceReportCheck : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { seen_ = gReports.load(); }
    void OnTestEnd(const testing::TestInfo&) override {
        int now = gReports.load();
        // Still counted as this test's: GoogleTest clears the current test
        // after its listeners' OnTestEnd.
        if (now != seen_) ADD_FAILURE() << (now - seen_) << " ThreadSanitizer report(s) during this test, above";
        seen_ = now;
    }
    int seen_ = 0;
};
}  // namespace

void InstallRaceReportCheck() { testing::UnitTest::GetInstance()->listeners().Append(new RaceReportCheck); }
#else
void InstallRaceReportCheck() {}
#endif

}  // namespace olvextest

#ifdef OLVEXTEST_TSAN
// The runtime calls this for every report it prints (not the suppressed).
extern "C" __attribute__((visibility("default"))) void __tsan_on_report(void*) {
    olvextest::gReports.fetch_add(1, std::memory_order_relaxed);
}
#endif
