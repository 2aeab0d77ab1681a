// Start-up of tav_ui: taking the program's options out of the argument list, the log path and
// start line, and the console path of the logged message dialog.
#include "console/general_commands.h"
#include "console/hooks.h"
#include "console/log.h"
#include "console/shell.h"
#include "console/messages.h"
#include "shell/options.h"
#include "console/textutil.h"
#include "symfile/filemanager.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CloseLogForTests();
        ResetConsoleForTests();
        ResetCommandLineOptionsForTests();
        log_ = ::testing::TempDir() + "options_test_" + std::to_string(getpid()) + ".log";
        std::remove(log_.c_str());
    }
    void TearDown() override
    {
        CloseLogForTests();
        ResetConsoleForTests();
        ResetCommandLineOptionsForTests();
        std::remove(log_.c_str());
    }
    // Parses the words (program name first, "-log" added so no tav.log lands in the working
    // directory); returns the words left.
    std::vector<std::string> Parse(std::vector<std::string> words, bool addLog = true)
    {
        if (addLog) {
            words.push_back("-log");
            words.push_back(log_);
        }
        storage_ = words;
        std::vector<char*> argv;
        for (std::string& w : storage_)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        int argc = static_cast<int>(storage_.size());
        EXPECT_FALSE(ParseCommandLineOptions(&argc, argv.data()));
        return std::vector<std::string>(argv.begin(), argv.begin() + argc);
    }
    std::string log_;
    std::vector<std::string> storage_;
};

TEST_F(OptionsTest, OptionsAndValuesAreTakenOut)
{
    std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    auto left = Parse({"tav_ui", "echo a", "-model", "m.sym", "-home", "/tmp/u", "-display", ":7", "-xrnflowing",
                       "echo b"});
    EXPECT_EQ(left, (std::vector<std::string>{"tav_ui", "echo a", "echo b"}));
    EXPECT_STREQ(CommandLineModelFile(), "m.sym");
    EXPECT_STREQ(std::getenv("HOME"), "/tmp/u");
    EXPECT_STREQ(std::getenv("DISPLAY"), ":7");
    EXPECT_TRUE(XrnFlowMode);
    setenv("HOME", oldHome.c_str(), 1);
}

TEST_F(OptionsTest, LoginIsLogAndATrailingOptionStaysAWord)
{
    // "-login x" names the log; "-model" as the last word stays a word.
    std::string other = log_ + ".other";
    auto left = Parse({"tav_ui", "-login", other}, false);
    EXPECT_EQ(left, (std::vector<std::string>{"tav_ui"}));
    CloseLogForTests();
    EXPECT_NE(ReadFile(other).find("-------- Start --------"), std::string::npos);
    std::remove(other.c_str());

    ResetConsoleForTests();
    std::vector<std::string> words = {"tav_ui", "-model"};
    std::vector<char*> argv = {words[0].data(), words[1].data(), nullptr};
    int argc = 2;
    ::testing::internal::CaptureStderr(); // the log falls back to tav.log in the working directory
    std::string cwd = ::testing::TempDir();
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(cwd.c_str()), 0);
    CloseLogForTests();
    ParseCommandLineOptions(&argc, argv.data());
    CloseLogForTests();
    std::remove((cwd + "/tav.log").c_str());
    ASSERT_EQ(chdir(old), 0);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(argc, 2);
    EXPECT_EQ(CommandLineModelFile(), nullptr);
}

TEST_F(OptionsTest, StartLineEngineCommandSetsAndFileHeaderIdentity)
{
    SetPrologIdentityHook(nullptr);
    Parse({"tav_ui"});
    // Saved files name the product, its version and the user.
    std::string header = BuildPrologText("m.sym");
    EXPECT_NE(header.find("Meridane"), std::string::npos) << header;
    EXPECT_NE(header.find("12.2"), std::string::npos) << header;
    EXPECT_NE(header.find(GetCurrentUserName()), std::string::npos) << header;
    CloseLogForTests();
    std::string text = ReadFile(log_);
    EXPECT_NE(text.find("> -------- Start --------\n"), std::string::npos) << text;
    // The engine was started: the crash save is armed and the document is unmodified.
    EXPECT_TRUE(IsPanicSaveOn());
    // The general set first, then the product's set named after the version, searched first.
    ASSERT_EQ(RegisteredCommandSetCount(), 2);
    EXPECT_STREQ(RegisteredCommandSet(0)->name, "*** General ***");
    EXPECT_STREQ(RegisteredCommandSet(1)->name, "TAV 12.2");
}

TEST(LogPath, Choice)
{
    unsetenv("QORBLOGDIR");
    unsetenv("QORBHOME");
    EXPECT_EQ(ChooseLogPath(nullptr), "tav.log");
    EXPECT_EQ(ChooseLogPath(""), "tav.log");
    setenv("QORBHOME", "/opt/tav", 1);
    EXPECT_EQ(ChooseLogPath(nullptr), "/opt/tav/logs/tav.log");
    setenv("QORBLOGDIR", "", 1);
    EXPECT_EQ(ChooseLogPath(nullptr), "/opt/tav/logs/tav.log");
    setenv("QORBLOGDIR", "/var/log/tav", 1);
    EXPECT_EQ(ChooseLogPath(nullptr), "/var/log/tav/tav.log");
    EXPECT_EQ(ChooseLogPath("/tmp/x.log"), "/tmp/x.log");
    unsetenv("QORBLOGDIR");
    unsetenv("QORBHOME");
}

// ---- The message dialog without a main window -------------------------------------------------

bool g_called = false;
void Callback(QWidget*, void*, void*)
{
    g_called = true;
}

struct MessageCase {
    size_t length;
    bool longForm;
};
// Named by value: the default printer dumps the padding bytes, which change from build to build.
void PrintTo(const MessageCase& c, std::ostream* os)
{
    *os << c.length << (c.longForm ? "_long" : "_short");
}

class ConsoleMessage : public ::testing::TestWithParam<MessageCase> {};

TEST_P(ConsoleMessage, OnlyLogged)
{
    std::string log = ::testing::TempDir() + "message_test_" + std::to_string(getpid()) + ".log";
    std::remove(log.c_str());
    CloseLogForTests();
    ASSERT_EQ(InitLog(log.c_str()), 1);
    std::string text(GetParam().length, 'm');
    text[0] = '%'; // never interpreted as a format
    text[1] = 's';
    g_called = false;
    ASSERT_EQ(MainWindow(), nullptr);
    EXPECT_EQ(ShowMessageDialog(nullptr, kMessageCritical, text.c_str(), Callback, nullptr, Callback, nullptr,
                                kMessageDefaultOk, false),
              0);
    EXPECT_FALSE(g_called);
    CloseLogForTests();
    std::string written = ReadFile(log);
    std::remove(log.c_str());
    const std::string longLine = "> Detected log message longer than 1024 characters\n";
    EXPECT_EQ(written.find(longLine) != std::string::npos, GetParam().longForm);
    EXPECT_NE(written.find("> " + text + "\n"), std::string::npos);
    size_t lines = std::count(written.begin(), written.end(), '\n');
    EXPECT_EQ(lines, GetParam().longForm ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, ConsoleMessage,
                         ::testing::Values(MessageCase{2, false}, MessageCase{1023, false}, MessageCase{1024, true},
                                           MessageCase{5000, true}));

TEST(ConsoleMessage, QStringFormIsUtf8)
{
    std::string log = ::testing::TempDir() + "message_q_" + std::to_string(getpid()) + ".log";
    std::remove(log.c_str());
    CloseLogForTests();
    ASSERT_EQ(InitLog(log.c_str()), 1);
    ShowMessageDialogQString(nullptr, kMessageWarning, QString::fromUtf8("Gr\xc3\xb6\xc3\x9f" "e"), nullptr, nullptr,
                             nullptr, nullptr, 0, true);
    CloseLogForTests();
    EXPECT_NE(ReadFile(log).find("> Gr\xc3\xb6\xc3\x9f" "e\n"), std::string::npos);
    std::remove(log.c_str());
}

} // namespace
