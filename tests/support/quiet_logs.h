// A fixture for export tests whose log lines are checked elsewhere: logging
// off, so that they leave no files in the default log folder.
#pragma once
#include <gtest/gtest.h>

#include "olvexcomm.h"

namespace olvextest {

class QuietLogs : public testing::Test {
protected:
    void SetUp() override { Logging(0); }
    void TearDown() override { Logging(1); }
};

}  // namespace olvextest
