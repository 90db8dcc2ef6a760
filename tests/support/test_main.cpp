// Runs every test binary inside a fresh scratch folder, so that log files
// and other outputs of one run never mix with another's.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "race_reports.h"
#include "scratch.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    olvextest::InstallRaceReportCheck();
    if (!olvextest::EnterScratchFolder()) {
        std::fprintf(stderr, "cannot make a scratch folder\n");
        return 2;
    }
    return RUN_ALL_TESTS();
}
