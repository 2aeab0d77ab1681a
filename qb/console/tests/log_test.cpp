// The log: opening with rotation at 100000 pieces, line prefixes and newlines, lines in the file
// when the call returns, write errors, and writes while no log is open.
#include "console/log.h"

#include "console/general_commands.h"
#include "console/shell.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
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

// What another descriptor on the file reads now (from where it last stopped).
std::string ReadMore(int fd)
{
    std::string text;
    char buf[8192];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        text.append(buf, static_cast<size_t>(n));
    return text;
}

std::string StampOf(std::time_t t)
{
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S> ", &local);
    return stamp;
}

TEST_F(LogTest, EachLineIsInTheFileWhenTheCallReturns)
{
    ASSERT_EQ(InitLog(path_.c_str()), 1);
    const int reader = ::open(path_.c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    // Across a change of second (at most about a second of calls), every line carries the local
    // time of its call and is readable as soon as the call returns.
    const std::time_t start = std::time(nullptr);
    int calls = 0;
    for (std::time_t before = start; before == start || calls < 3; ++calls) {
        before = std::time(nullptr);
        ASSERT_EQ(LogPrintf("line %d of %s", calls, "many"), 1);
        const std::time_t after = std::time(nullptr);
        const std::string got = ReadMore(reader);
        const std::string text = "line " + std::to_string(calls) + " of many\n";
        ASSERT_TRUE(got == StampOf(before) + text || got == StampOf(after) + text) << got;
        if (before > start + 2)
            break;   // the clock is not moving forward: stop rather than loop
    }
    // LogPuts lines are not flushed; they go out ahead of the next LogPrintf line, in order, also
    // when they are longer than what is held back.
    EXPECT_EQ(LogPuts("held 100%"), 0);
    const std::string longPuts(5000, 'q');
    EXPECT_EQ(LogPuts(longPuts.c_str()), 0);
    EXPECT_EQ(LogPuts("held too"), 0);
    EXPECT_EQ(LogPrintf("after"), 1);
    const std::string got = ReadMore(reader);
    const size_t held = got.find("> held 100%\n");
    ASSERT_NE(held, std::string::npos) << got;
    const size_t longAt = got.find("> " + longPuts + "\n", held);
    ASSERT_NE(longAt, std::string::npos) << got;
    const size_t heldToo = got.find("> held too\n", longAt);
    ASSERT_NE(heldToo, std::string::npos) << got;
    EXPECT_NE(got.find("> after\n", heldToo), std::string::npos) << got;
    EXPECT_EQ(std::count(got.begin(), got.end(), '\n'), 4);
    // The longest text, cut at 2047 characters, is one whole line as well.
    EXPECT_EQ(LogPrintf("%s%s", std::string(2046, 'y').c_str(), "zz\n"), 1);
    const std::string longLine = ReadMore(reader);
    ASSERT_GT(longLine.size(), 21u);
    EXPECT_EQ(longLine.substr(21), std::string(2046, 'y') + "z\n");
    ::close(reader);
}

TEST_F(LogTest, LogPutsLinesReachTheFileAtANormalEnd)
{
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        InitLog(path_.c_str());
        LogPuts("last words");
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    const std::string text = Contents();
    EXPECT_EQ(text.size() >= 11 ? text.substr(text.size() - 11) : text, "last words\n");
}

// "exit" ends the console at once, without the normal end: the lines logged before it are in the
// file all the same.
TEST_F(LogTest, LogPutsLinesReachTheFileWhenTheConsoleExits)
{
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ResetConsoleForTests();
        DbgAddCommands(GeneralCommandSet());
        InitLog(path_.c_str());
        LogPuts("last words");
        RunCommandLine("exit 3");
        _exit(99);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    const std::string text = Contents();
    EXPECT_EQ(text.size() >= 11 ? text.substr(text.size() - 11) : text, "last words\n");
}

// Write errors are ignored: a full device takes the lines without a message and is neither read
// to its end nor deleted as an overlong log.
TEST_F(LogTest, WriteErrorsAreIgnored)
{
    struct stat st{};
    if (::stat("/dev/full", &st) != 0)
        GTEST_SKIP() << "no /dev/full";
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(InitLog("/dev/full"), 1);
    EXPECT_EQ(LogPrintf("lost %d", 1), 1);
    EXPECT_EQ(LogPuts(std::string(5000, 'p').c_str()), 0);
    EXPECT_EQ(LogPrintf("lost %d", 2), 1);
    CloseLogForTests();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(::stat("/dev/full", &st), 0);
    // The log goes on at another file afterwards.
    ASSERT_EQ(InitLog(path_.c_str()), 1);
    EXPECT_EQ(LogPrintf("kept"), 1);
    EXPECT_NE(Contents().find("> kept\n"), std::string::npos);
}

} // namespace
