// The log keeper: every line handed to it reaches the file, in order, whether the program ends
// normally, is killed or aborts, and the program writes by itself again when the keeper is gone.
#include "console/log.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

class LogKeeperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CloseLogForTests();
        path_ = ::testing::TempDir() + "tav_logkeeper_test_" + std::to_string(getpid()) + ".log";
        std::remove(path_.c_str());
    }
    void TearDown() override
    {
        CloseLogForTests();
        std::remove(path_.c_str());
    }
    std::string Contents() const
    {
        std::ifstream in(path_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Checks that the file holds exactly the lines "<tag> 0" .. "<tag> count-1" after their time
    // prefixes, in order, each whole.
    void ExpectNumberedLines(const std::string& tag, int count) const
    {
        std::istringstream in(Contents());
        std::string line;
        int next = 0;
        while (std::getline(in, line)) {
            const size_t body = line.find("> ");
            ASSERT_NE(body, std::string::npos) << line;
            ASSERT_EQ(line.substr(body + 2), tag + " " + std::to_string(next) + Padding()) << "line " << next;
            ++next;
        }
        EXPECT_EQ(next, count);
    }
    // Long lines, so that a few tens of thousands of them fill the keeper's ring several times.
    static std::string Padding() { return " " + std::string(90, '.'); }
    std::string path_;
};

TEST_F(LogKeeperTest, EveryLineReachesTheFileInOrder)
{
    ASSERT_EQ(InitLog(path_.c_str()), 1);
    ASSERT_TRUE(StartLogKeeper());
    const int keeper = LogKeeperProcess();
    ASSERT_GT(keeper, 0);
    EXPECT_FALSE(StartLogKeeper());   // one keeper per log
    constexpr int kLines = 80000;   // about 9 MB, twice the ring: the program waits for room (and the
                                    // file stays below the size at which opening starts it afresh)
    for (int i = 0; i < kLines; ++i)
        ASSERT_EQ(LogPrintf("line %d%s", i, Padding().c_str()), 1);
    WaitForLogKeeper();
    ExpectNumberedLines("line", kLines);
    // Closing the log lets the keeper leave; lines after it are written by the program itself.
    CloseLogForTests();
    EXPECT_EQ(LogKeeperProcess(), -1);
    EXPECT_NE(kill(keeper, 0), 0);   // collected, not left behind
    ASSERT_EQ(InitLog(path_.c_str()), 1);
    ASSERT_EQ(LogPrintf("line %d%s", kLines, Padding().c_str()), 1);
    ExpectNumberedLines("line", kLines + 1);
}

TEST_F(LogKeeperTest, LogPutsLinesKeepTheirPlace)
{
    ASSERT_EQ(InitLog(path_.c_str()), 1);
    LogPuts("before the keeper");   // waiting when the keeper starts: goes out first
    ASSERT_TRUE(StartLogKeeper());
    LogPuts("held");
    LogPrintf("printed");
    LogPuts("at the end");
    CloseLogForTests();
    const std::string text = Contents();
    const size_t a = text.find("> before the keeper\n"), b = text.find("> held\n"), c = text.find("> printed\n"),
                 d = text.find("> at the end\n");
    ASSERT_NE(a, std::string::npos) << text;
    ASSERT_NE(d, std::string::npos) << text;
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_LT(c, d);
}

// However the program ends, the lines it handed in are in the file afterwards: the keeper outlives
// it. The program runs in a child process that ends each way.
enum class End { Exit, QuickExit, Abort, Kill, KillGroup };
class LogKeeperEnd : public LogKeeperTest, public ::testing::WithParamInterface<End> {};

TEST_P(LogKeeperEnd, LinesHandedInSurviveTheProgram)
{
    constexpr int kLines = 60000;
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setpgid(0, 0);   // a group of its own, which KillGroup ends whole
        if (InitLog(path_.c_str()) != 1 || !StartLogKeeper())
            _exit(2);
        for (int i = 0; i < kLines; ++i)
            LogPrintf("end %d%s", i, Padding().c_str());
        switch (GetParam()) {
        case End::Exit:
            std::exit(0);
        case End::QuickExit:
            _exit(0);
        case End::Abort: {
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            signal(SIGABRT, SIG_DFL);
            std::abort();
        }
        case End::Kill:
            kill(getpid(), SIGKILL);
            break;
        case End::KillGroup:
            kill(0, SIGKILL);
            break;
        }
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << "exit " << WEXITSTATUS(status);
    if (GetParam() == End::Exit) {
        // A normal end waits for the keeper: the file is whole once the program has ended.
        ExpectNumberedLines("end", kLines);
        return;
    }
    // After an abnormal end the keeper finishes on its own: give it a few seconds.
    const std::string last = "> end " + std::to_string(kLines - 1) + Padding() + "\n";
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string text = Contents();
    while ((text.size() < last.size() || text.compare(text.size() - last.size(), last.size(), last) != 0) &&
           std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        text = Contents();
    }
    ExpectNumberedLines("end", kLines);
}

std::string EndName(const ::testing::TestParamInfo<End>& info)
{
    static const char* const names[] = {"Exit", "QuickExit", "Abort", "Kill", "KillGroup"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Ends, LogKeeperEnd, ::testing::Values(End::Exit, End::QuickExit, End::Abort, End::Kill, End::KillGroup), EndName);

TEST_F(LogKeeperTest, AKilledKeeperLeavesTheWritingToTheProgram)
{
    ASSERT_EQ(InitLog(path_.c_str()), 1);
    ASSERT_TRUE(StartLogKeeper());
    const int keeper = LogKeeperProcess();
    ASSERT_GT(keeper, 0);
    LogPrintf("gone %d%s", 0, Padding().c_str());
    WaitForLogKeeper();
    ASSERT_EQ(kill(keeper, SIGKILL), 0);
    // More than the ring holds: the program finds the keeper gone when it waits for room.
    constexpr int kLines = 80000;
    for (int i = 1; i < kLines; ++i)
        ASSERT_EQ(LogPrintf("gone %d%s", i, Padding().c_str()), 1);
    EXPECT_EQ(LogKeeperProcess(), -1);
    LogPrintf("gone %d%s", kLines, Padding().c_str());
    ExpectNumberedLines("gone", kLines + 1);   // written by the program: no wait
    // Lines the dead keeper never took are written when the log closes.
    CloseLogForTests();
    ASSERT_EQ(InitLog(path_.c_str()), 1);
    ASSERT_TRUE(StartLogKeeper());
    ASSERT_EQ(kill(LogKeeperProcess(), SIGKILL), 0);
    LogPrintf("gone %d%s", kLines + 1, Padding().c_str());
    CloseLogForTests();
    ExpectNumberedLines("gone", kLines + 2);
}

TEST_F(LogKeeperTest, DirectWritingWhenAskedOrWithoutALog)
{
    EXPECT_FALSE(StartLogKeeper());   // no log open
    ASSERT_EQ(InitLog(path_.c_str()), 1);
    setenv("TAV_LOG_DIRECT", "1", 1);
    EXPECT_FALSE(StartLogKeeper());
    unsetenv("TAV_LOG_DIRECT");
    EXPECT_EQ(LogKeeperProcess(), -1);
    WaitForLogKeeper();   // nothing to wait for
}

} // namespace
