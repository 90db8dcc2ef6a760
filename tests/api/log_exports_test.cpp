#include <gtest/gtest.h>

#include <string>

#include "olvexcomm.h"
#include "scratch.h"

using namespace olvextest;

TEST(LoggingExport, ReturnsTheLevelGiven) {
    EXPECT_EQ(Logging(0), 0);
    EXPECT_EQ(Logging(-1), -1);
    EXPECT_EQ(Logging(7), 7);
    EXPECT_EQ(Logging(1), 1);
}

TEST(LogPathExports, ReturnZeroAndToleratePoorArguments) {
    int32_t(OLVEX_CALL * setters[])(const char*) = {ReaderLogPath, PadLogPath, CATLogPath, QRLogPath,
                                          SPDCATLogPath, NFCReaderLogPath, CATEmulatorLogPath};
    for (auto set : setters) {
        EXPECT_EQ(set(nullptr), 0);
        EXPECT_EQ(set(std::string(300, 'x').c_str()), 0);
    }
    int32_t(OLVEX_CALL * deleters[])(int32_t) = {LogDeletion, ReaderLogDeletion, PadLogDeletion, CATLogDeletion,
                                       QRLogDeletion, SPDCATLogDeletion, NFCReaderLogDeletion,
                                       CATEmulatorLogDeletion};
    // The folders do not exist: the deletion reports nothing to the caller.
    for (auto del : deleters) EXPECT_EQ(del(30), 0);
}

TEST(LogDeletionExports, DefaultFolderAndFamilyFolderApart) {
    const std::string dflt = Join(".", "olvexcomm");
    const std::string family = Join(ScratchFolder(), "pads");
    ASSERT_TRUE(MakeFolder(dflt));
    ASSERT_TRUE(MakeFolder(family));
    ASSERT_EQ(PadLogPath(family.c_str()), 0);
    // Any file with a dated suffix qualifies, whatever its module.
    for (const std::string& folder : {dflt, family})
        for (const char* name : {"olvexcomm.pad.20230101", "olvexcomm.reader.20230101"})
            ASSERT_TRUE(WriteFile(Join(folder, name), "x"));

    // Tests that ran before may have left today's logs there (the order of
    // the tests differs between the builds): those must stay.
    const std::string today = Join(dflt, "olvexcomm.other." + TodayStamp());
    ASSERT_TRUE(WriteFile(today, "x"));

    EXPECT_EQ(LogDeletion(30), 0);
    std::string left;
    for (const std::string& n : ListFolder(dflt))
        if (n.find(".2023") != std::string::npos) left += n + " ";
    EXPECT_EQ(left, "") << "old files left behind";
    EXPECT_TRUE(Exists(today)) << "today's file was deleted";
    RemoveTree(today);
    EXPECT_EQ(ListFolder(family).size(), 2u);

    EXPECT_EQ(PadLogDeletion(30), 0);
    EXPECT_TRUE(ListFolder(family).empty());
    PadLogPath(".\\olvexcomm");
}
