// The log: opening with rotation at 100000 pieces, line prefixes and newlines, and writes while
// no log is open.
#include "console/log.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

class LogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CloseLogForTests();
        // CTest runs the cases as parallel processes: one file each.
        path_ = ::testing::TempDir() + "tav_log_test_" + std::to_string(getpid()) + ".log";
        std::remove(path_.c_str());
    }
    void TearDown() override
    {
        CloseLogForTests();
        std::remove(path_.c_str());
    }
    std::string Contents()
    {
        std::ifstream in(path_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // A file of `lines` short lines, one of which may be `longLine` characters long.
    void WriteLines(int lines, int longLine = 0)
    {
        FILE* f = std::fopen(path_.c_str(), "w");
        for (int i = 0; i < lines; ++i) {
            if (i == 5 && longLine > 0)
                std::fprintf(f, "%s\n", std::string(longLine, 'L').c_str());
            else
                std::fputs("old line\n", f);
        }
        std::fclose(f);
    }
    std::string path_;
};

TEST_F(LogTest, WritesBeforeOpeningAreSkipped)
{
    EXPECT_EQ(LogPrintf("nothing %d", 1), 0);
    EXPECT_EQ(LogPuts("nothing"), 0);
    EXPECT_FALSE(IsLogOpen());
}

TEST_F(LogTest, LinesHaveTheTimePrefixAndOneNewline)
{
    ASSERT_EQ(InitLog(path_.c_str()), 1);
    EXPECT_EQ(InitLog("/nonexistent/other.log"), 0); // already open: nothing changes
    EXPECT_EQ(LogPrintf("a %d", 1), 1);
    EXPECT_EQ(LogPrintf("b\n"), 1);
    EXPECT_EQ(LogPrintf("%s", ""), 1);
    EXPECT_EQ(LogPuts("%d unchanged"), 0);
    EXPECT_EQ(LogPrintf("two\nlines"), 1);
    EXPECT_EQ(LogPrintf("%s", std::string(3000, 'x').c_str()), 1);
    CloseLogForTests();
    std::string text = Contents();
    // Every line but the continuation of "two\nlines" starts with "YYYY/MM/DD HH:MM:SS> ".
    const char* shape = "dddd/dd/dd dd:dd:dd> ";
    std::vector<std::string> bodies;
    std::stringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line == "lines") {
            bodies.push_back(line);
            continue;
        }
        ASSERT_GE(line.size(), 21u) << line;
        for (int i = 0; i < 21; ++i) {
            if (shape[i] == 'd')
                EXPECT_TRUE(line[i] >= '0' && line[i] <= '9') << line;
            else
                EXPECT_EQ(line[i], shape[i]) << line;
        }
        bodies.push_back(line.substr(21));
    }
    EXPECT_EQ(bodies, (std::vector<std::string>{"a 1", "b", "", "%d unchanged", "two", "lines", std::string(2047, 'x')}));
    EXPECT_EQ(text.back(), '\n');
}

struct RotationCase {
    int lines;
    int longLine;
    bool kept;
};

class LogRotation : public LogTest, public ::testing::WithParamInterface<RotationCase> {};

TEST_P(LogRotation, DeletedAt100000Pieces)
{
    WriteLines(GetParam().lines, GetParam().longLine);
    ASSERT_EQ(InitLog(path_.c_str()), 1);
    LogPrintf("new");
    CloseLogForTests();
    std::string text = Contents();
    EXPECT_EQ(text.rfind("old line\n", 0) == 0, GetParam().kept);
    if (!GetParam().kept) {
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, LogRotation,
                         ::testing::Values(RotationCase{99999, 0, true}, RotationCase{100000, 0, false},
                                           RotationCase{99999, 2000, false}, RotationCase{99998, 1023, true},
                                           RotationCase{99998, 2047, false}, RotationCase{99997, 2047, true},
                                           RotationCase{99999, 1022, true}));

TEST_F(LogTest, UnopenableFileReportsAndStaysClosed)
{
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(InitLog("/nonexistent/dir/tav.log"), 0);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "InitLog: could not open log file \"/nonexistent/dir/tav.log\".\n");
    EXPECT_EQ(LogPrintf("dropped"), 0);
}

} // namespace
