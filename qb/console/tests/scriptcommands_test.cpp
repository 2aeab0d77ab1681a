// The script command set: its table as the console sees it, the executor frame (unknown ids,
// Report mode) and the console's own commands.
#include "console/scriptcommands.h"

#include "console/general_commands.h"
#include "console/graphmode.h"
#include "console/shell.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Reads the stream from its start and leaves the position at the end of the data. The flush and
// rewind are also what C requires between writing and reading on one stream.
std::string ReadAllOf(FILE* f)
{
    std::fflush(f);
    std::rewind(f);
    std::string s;
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    return s;
}

class ScriptCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sets are added after both resets, so a test starts from the same tables and flags
        // whatever the one before it did, such as registering a body for a command or starting the
        // UI.
        ResetConsoleForTests();
        ResetScriptCommandsForTests();
        SetScriptCommandSetName("TAV 12.2");
        DbgAddCommands(GeneralCommandSet());
        // The script set is added second, yet the help test expects it to be listed ahead of the
        // general one.
        DbgAddCommands(ScriptCommandSet());
        out_ = std::tmpfile();
        SetConsoleOut(out_);
        // Flow is the plain starting state. Tests of the Report handling assign the mode
        // themselves before running a line.
        GraphModeManager::instance()->mode = kGraphModeFlow;
    }
    void TearDown() override
    {
        SetConsoleOut(stderr);
        ResetConsoleForTests();
        ResetScriptCommandsForTests();
        // The limit is a global that the string length tests change, so it is put back for the
        // tests that follow.
        SetMaxStringLength(256);
        GraphModeManager::instance()->mode = kGraphModeUnset;
        unsetenv("QT_QPA_PLATFORM");
    }
    // Runs a line through the console; returns what it wrote to ConsoleOut.
    std::string Run(const char* line, int* result = nullptr)
    {
        std::fflush(out_);
        // The output of all lines of a test gathers in one file; this offset marks where the
        // output of the current line starts.
        long before = std::ftell(out_);
        int r = RunCommandLine(line);
        if (result)
            *result = r;
        std::string all = ReadAllOf(out_);
        // Puts the position back at the end, so that the next output is appended and the next
        // offset is right. For a first "ui" the offset is 0 and the echo takes 2 characters, so
        // the returned text begins at position 2.
        std::fseek(out_, 0, SEEK_END);
        // A redirected console shows each command before its output.
        return all.substr(static_cast<size_t>(before) + std::strlen(line));
    }
    FILE* out_ = nullptr;
};

TEST_F(ScriptCommandsTest, HelpListsTheSetFirstWithItsSections)
{
    std::string text = Run("help");
    size_t tav = text.find("TAV 12.2\n");
    size_t general = text.find("*** General ***\n");
    ASSERT_NE(tav, std::string::npos) << text;
    ASSERT_NE(general, std::string::npos);
    EXPECT_LT(tav, general);
    // The section's rows follow its title in the table's order.
    size_t model = text.find("\n*** Model Commands ***\n\n   addcommodity ");
    EXPECT_NE(model, std::string::npos) << text;
    // The newline and three blanks in the searched texts tie a match to the start of a row, so a
    // name that occurs inside another row's text does not count.
    EXPECT_LT(model, text.find("\n   addcurrency "));
    EXPECT_LT(text.find("\n   addcurrency "), text.find("\n   addroot "));
    EXPECT_LT(text.find("\n   addroot "), text.find("\n   setstringlength "));
    // The section ends with the units of measure and then the model data update.
    EXPECT_LT(text.find("\n   unfix "), text.find("\n   addUom "));
    EXPECT_LT(text.find("\n   deleteUomFromCommodity "), text.find("\n   updatemodeldata "));
    EXPECT_LT(text.find("\n   updatemodeldata "), text.find("*** Solver Commands ***"));
    EXPECT_NE(text.find("\n*** User Interface Commands ***\n\n   copyright"), std::string::npos);
    // A row holds the name, the least and greatest number of arguments, a tab and the usage text.
    // The greatest number is set right in three places: 512 fills them, while the 2 of symsave has
    // two blanks before it.
    EXPECT_NE(text.find("   ui                        0,512,\tcmd_line_args_to_widgets\n"), std::string::npos);
    // The file commands come first; their bodies are registered by the command-file library.
    const size_t file = text.find("\n*** File Commands ***\n\n   import");
    ASSERT_NE(file, std::string::npos) << text;
    EXPECT_LT(file, text.find("*** Model Commands ***"));
    EXPECT_NE(text.find("   symsave                   0,  2,\t[-gzip][filename]\n"), std::string::npos) << text;
}

TEST_F(ScriptCommandsTest, SectionTitleTypedAsOneWordIsUnavailable)
{
    ::testing::internal::CaptureStderr();
    int result = 0;
    // The quotes keep the title together as one word. The line gets as far as the executor, which
    // has nothing to run for it and says so on standard error, while the console still returns 1.
    Run("\"Model Commands\"", &result);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "fExecute: command \"Model Commands\" unavailable\n");
    EXPECT_EQ(result, 1);
}

TEST_F(ScriptCommandsTest, ArgumentCountsAreCheckedBeforeTheCommandRuns)
{
    std::string text = Run("setstringlength");
    EXPECT_NE(text.find("\"setstringlength\" called with too few args (min 1)"), std::string::npos)
        << text;
    text = Run("copyright y n");
    EXPECT_NE(text.find("called with too many args (max 1)"), std::string::npos) << text;
}

TEST_F(ScriptCommandsTest, ReportModeIsRestoredAfterACommand)
{
    // Collects the modes it is told of in order, so that the test sees the switches made during
    // the command and not just the final state.
    struct Observer : GraphModeObserver {
        std::vector<int> seen;
        void ChangeGraphMode(int mode) override { seen.push_back(mode); }
    } observer;
    GraphModeManager::instance()->addObserver(&observer);
    // Assigned directly, which does not tell the observers: the list expected at the end has no
    // entry for this step, although the observer is already registered.
    GraphModeManager::instance()->mode = kGraphModeReport;
    bool inReportDuring = false;
    // The command runs in Flow mode and knows it came from Report mode.
    static bool* during = &inReportDuring;
    // The hook is a lambda without captures and cannot name the local flag, so it writes through
    // the static pointer.
    SetStartGuiHook([](int, char**) {
        *during = IsCommandInReportMode() && GraphModeManager::instance()->mode == kGraphModeFlow;
        return 0;
    });
    // Names a platform that needs no display, so the ui command gets as far as the hook on a
    // machine without one. TearDown removes it again.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    Run("ui");
    // The observer is a local object, so the manager must let go of it before the test returns.
    GraphModeManager::instance()->clearObservers();
    EXPECT_TRUE(inReportDuring);
    EXPECT_EQ(GraphModeManager::instance()->mode, kGraphModeReport);
    EXPECT_FALSE(IsCommandInReportMode());
    // Exactly two changes: the executor enters Flow before the body runs and goes back to Report
    // after it.
    EXPECT_EQ(observer.seen, (std::vector<int>{kGraphModeFlow, kGraphModeReport}));
}

// A command that runs another one through the executor (as a publish run runs its report commands,
// or a script its lines) stays in Flow mode after the inner command, and only the outer frame
// brings Report mode back.
std::vector<int> g_modesSeen;
int InnerBody(int, char**)
{
    g_modesSeen.push_back(GraphModeManager::instance()->mode);
    return 1;
}
// Adds six entries to g_modesSeen, two of them through InnerBody: the mode on entry, inside the
// inner command and after it, the Report mark, then the mode inside a second inner command and the
// mark once more.
int OuterBody(int, char**)
{
    char word[] = "copyright";
    char* inner[] = {word, word};
    g_modesSeen.push_back(GraphModeManager::instance()->mode);
    // Calls the executor directly, so a second frame opens inside the one that runs this body.
    // That frame starts in Flow and must not bring Report back when it closes.
    FExecute(54, 2, inner);
    g_modesSeen.push_back(GraphModeManager::instance()->mode);
    g_modesSeen.push_back(IsCommandInReportMode() ? 1 : 0);
    // A command that enters Report mode itself and runs another one keeps its own mark too.
    GraphModeManager::instance()->setGraphMode(kGraphModeReport);
    FExecute(54, 2, inner);
    g_modesSeen.push_back(IsCommandInReportMode() ? 1 : 0);
    // Undoes the body's own switch, so that it ends in the mode it was started in; going back to
    // Report is left to the outer frame.
    GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
    return 1;
}

TEST_F(ScriptCommandsTest, CommandRunInsideACommandLeavesTheOuterOneInFlowMode)
{
    // The bodies are plain functions and report through this global, so entries of an earlier run
    // have to go first.
    g_modesSeen.clear();
    SetScriptCommandBody(83, OuterBody);
    SetScriptCommandBody(54, InnerBody);
    GraphModeManager::instance()->mode = kGraphModeReport;
    Run("setstringlength 12");
    // The fourth and sixth values are the Report mark, not modes. The third shows that the inner
    // command did not restore Report too early, the fifth that the second inner command ran in
    // Flow although the body had just switched to Report.
    EXPECT_EQ(g_modesSeen, (std::vector<int>{kGraphModeFlow, kGraphModeFlow, kGraphModeFlow, 1, kGraphModeFlow, 1}));
    EXPECT_EQ(GraphModeManager::instance()->mode, kGraphModeReport);
    EXPECT_FALSE(IsCommandInReportMode());
}

// A command that ends in an exception still leaves Report mode as it found it; the console reports
// the exception.
int ThrowingBody(int, char**)
{
    // The exception passes through the executor's frame on its way to the console, so a plain
    // statement after the call of the body would be skipped. The restoring has to work during
    // unwinding as well.
    throw std::runtime_error("out of memory");
}

TEST_F(ScriptCommandsTest, ReportModeIsRestoredAfterACommandThatThrows)
{
    SetScriptCommandBody(83, ThrowingBody);
    GraphModeManager::instance()->mode = kGraphModeReport;
    const std::string text = Run("setstringlength 12");
    EXPECT_NE(text.find("command \"setstringlength\" failed: out of memory"), std::string::npos) << text;
    EXPECT_EQ(GraphModeManager::instance()->mode, kGraphModeReport);
    EXPECT_FALSE(IsCommandInReportMode());
}

int g_bodyArgc = 0;
std::string g_bodyWords;
// Keeps the words it was given, with a "|" after each so that their borders can be seen. It
// returns 7, unlike the 1 of the other bodies, so that a caller can tell that the value came from
// here.
int RecordingBody(int argc, char** argv)
{
    g_bodyArgc = argc;
    g_bodyWords.clear();
    for (int i = 0; i < argc; ++i)
        g_bodyWords += std::string(argv[i]) + "|";
    return 7;
}

TEST_F(ScriptCommandsTest, RegisteredBodyRunsInTheFrameWithTheWords)
{
    SetScriptCommandBody(83, RecordingBody);
    SetScriptCommandBody(0, RecordingBody);    // out of range: ignored
    SetScriptCommandBody(999, RecordingBody);
    GraphModeManager::instance()->mode = kGraphModeReport;
    Run("setstringlength 12");
    // The command word counts as the first of the two words, as in main().
    EXPECT_EQ(g_bodyArgc, 2);
    EXPECT_EQ(g_bodyWords, "setstringlength|12|");
    EXPECT_EQ(GraphModeManager::instance()->mode, kGraphModeReport);
    char word[] = "setstringlength";
    char* argv[] = {word};
    // A direct call passes the body's return value on. It also runs with no argument at all, so
    // the check of the argument count belongs to the console and not to the executor.
    EXPECT_EQ(FExecute(83, 1, argv), 7);
}

TEST_F(ScriptCommandsTest, SetStringLength)
{
    Run("setstringlength 40");
    EXPECT_EQ(MaxStringLength, 40);
    ::testing::internal::CaptureStderr();
    Run("setstringlength 300");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Error:String length exceeds 255 characters.\nMaximum String length set to 255 characters.\n");
    // The stored limit is one more than the number in the message: 255 characters stand for a
    // limit of 256.
    EXPECT_EQ(MaxStringLength, 256);
}

// A number beyond the signed 32-bit range is not wrapped into another limit, and a limit below 1 or
// a word that is no number is refused; each failure ends a "-xrnflow" batch. The limit is 40 before each line.
struct StringLengthCase {
    const char* line;
    // MaxStringLength after the line: 40 where the word is refused, 256 where it is too large.
    int limit;
    const char* console;
    bool clamped; // the two error lines on standard error
    // The result while XrnFlowMode is on; with it off the result is 1 in all cases, even after an
    // error.
    int xrnFlowResult;
};

// GoogleTest finds this by the type's namespace and shows the line as the parameter. Without it
// the struct would be printed as raw bytes, pointers included.
void PrintTo(const StringLengthCase& c, std::ostream* os) { *os << c.line; }

class StringLengthTest : public ScriptCommandsTest, public ::testing::WithParamInterface<StringLengthCase> {};

TEST_P(StringLengthTest, OutOfRangeValuesAreNotWrapped)
{
    for (const bool xrnFlow : {false, true}) {
        // The first pass may have changed the limit, and the refused cases expect 40 to stay, so
        // it is set again for the second pass.
        SetMaxStringLength(40);
        XrnFlowMode = xrnFlow;
        int result = 0;
        ::testing::internal::CaptureStderr();
        const std::string console = Run(GetParam().line, &result);
        const std::string errors = ::testing::internal::GetCapturedStderr();
        // The flag is global; it is cleared as soon as the line has run, so that it does not reach
        // other tests.
        XrnFlowMode = false;
        EXPECT_EQ(MaxStringLength, GetParam().limit) << GetParam().line;
        EXPECT_EQ(console, GetParam().console) << GetParam().line;
        // The two kinds of failure go to different places: a limit that is too large is reported
        // on standard error, a refused word on the console output compared above.
        EXPECT_EQ(errors, GetParam().clamped ? "Error:String length exceeds 255 characters.\n"
                                               "Maximum String length set to 255 characters.\n"
                                             : "")
            << GetParam().line;
        EXPECT_EQ(result, xrnFlow ? GetParam().xrnFlowResult : 1) << GetParam().line;
    }
}

// 256 is the largest value taken as it is, and 257 is cut to 256 with a message. 4294967297 is
// 2^32 + 1 and would become 1, a valid limit, if it were cut to 32 bits. The longest number does
// not fit into 64 bits either. "12x" is refused as a whole, not read as 12.
INSTANTIATE_TEST_SUITE_P(
    Limits, StringLengthTest,
    ::testing::Values(StringLengthCase {"setstringlength 256", 256, "", false, 1},
                      StringLengthCase {"setstringlength 1", 1, "", false, 1},
                      StringLengthCase {"setstringlength 0", 40,
                                        "setstringlength: \"0\" is not a string length; the limit stays 40.\n", false,
                                        -1},
                      StringLengthCase {"setstringlength -5", 40,
                                        "setstringlength: \"-5\" is not a string length; the limit stays 40.\n", false,
                                        -1},
                      StringLengthCase {"setstringlength 257", 256, "", true, -1},
                      StringLengthCase {"setstringlength 4294967297", 256, "", true, -1},
                      StringLengthCase {"setstringlength 99999999999999999999999", 256, "", true, -1},
                      StringLengthCase {"setstringlength -2147483648", 40,
                                        "setstringlength: \"-2147483648\" is not a string length; the limit stays 40.\n",
                                        false, -1},
                      StringLengthCase {"setstringlength -4294967297", 40,
                                        "setstringlength: \"-4294967297\" is not a string length; the limit stays 40.\n",
                                        false, -1},
                      StringLengthCase {"setstringlength abc", 40,
                                        "setstringlength: \"abc\" is not a string length; the limit stays 40.\n", false,
                                        -1},
                      StringLengthCase {"setstringlength 12x", 40,
                                        "setstringlength: \"12x\" is not a string length; the limit stays 40.\n", false,
                                        -1}));

// Both flags are checked after either command, so a case also shows that the other flag keeps its
// starting value: off for returnFromUi, on for splash.
struct FlagCase {
    const char* line;
    bool returnFromUi;
    bool splash;
};

class UiFlagTest : public ScriptCommandsTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(UiFlagTest, FlagsFollowTheFirstCharacter)
{
    Run(GetParam().line);
    EXPECT_EQ(IsReturnFromUiOn(), GetParam().returnFromUi) << GetParam().line;
    EXPECT_EQ(IsSplashOn(), GetParam().splash) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(Ui, UiFlagTest,
                         ::testing::Values(FlagCase{"returnfromui true", true, true},
                                           FlagCase{"returnfromui Yes", true, true},
                                           FlagCase{"returnfromui no", false, true},
                                           FlagCase{"returnfromui false", false, true},
                                           FlagCase{"copyright n", false, false},
                                           FlagCase{"copyright Y", false, false},
                                           FlagCase{"copyright yes", false, true}));

TEST_F(ScriptCommandsTest, UiWithoutAGuiSaysSoAndTheConsoleGoesOn)
{
    int result = 0;
    std::string text = Run("ui", &result);
    // The missing GUI is not a failure for the console: the result is 1, as for a command that
    // ran.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(text, "ui: no graphical user interface in this build; the console goes on\n");
    EXPECT_FALSE(IsUiStarted());

    // A GUI is built in but there is nothing to show it on.
    static int calls = 0;
    // The comma expression counts the call and still returns 0. The counter is static because a
    // lambda without captures can use it directly.
    SetStartGuiHook([](int, char**) { return ++calls, 0; });
    const char* display = std::getenv("DISPLAY");
    // A copy is kept because the pointer from getenv need not stay valid once the variable is
    // removed.
    std::string oldDisplay = display ? display : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QT_QPA_PLATFORM");
    text = Run("ui", &result);
    EXPECT_EQ(text, "ui: no display to show the user interface on; the console goes on\n");
    // A display that is named but does not answer is no display either (Qt would end the process).
    for (const char* gone : {":4711", "unix:4711.0", "127.0.0.1:4711"}) {
        // The three forms reach a display in different ways, by its number alone, with the "unix"
        // prefix and over TCP, and the answer has to be the same for each.
        setenv("DISPLAY", gone, 1);
        EXPECT_EQ(Run("ui", &result), "ui: no display to show the user interface on; the console goes on\n") << gone;
    }
    // An absolute path names the Wayland socket itself. DISPLAY still holds the last dead address
    // from the loop, so neither way leads to a display.
    setenv("WAYLAND_DISPLAY", "/nonexistent/wayland-9", 1);
    EXPECT_EQ(Run("ui", &result), "ui: no display to show the user interface on; the console goes on\n");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("DISPLAY");
    if (display)
        setenv("DISPLAY", oldDisplay.c_str(), 1);
    // The look for a display comes before the start of the GUI: the hook was not called in any of
    // these attempts.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(result, 1);
}

TEST_F(ScriptCommandsTest, UiStartsOnce)
{
    static std::vector<std::string> words;
    SetStartGuiHook([](int argc, char** argv) {
        // The words are copied into strings, so that the check after the command does not depend
        // on how long argv stays valid.
        words.assign(argv, argv + argc);
        return 0;
    });
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int result = 0;
    // A successful start writes nothing of its own, so no text is left once the echoed line is cut
    // off.
    EXPECT_EQ(Run("ui -style fusion", &result), "");
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(IsUiStarted());
    EXPECT_EQ(words, (std::vector<std::string>{"ui", "-style", "fusion"}));
    // The hook has long returned by now, yet a second start is refused: the mark set by the first
    // one stays, and the hook is not what clears it.
    EXPECT_EQ(Run("ui"), "Cannot invoke UI twice.\n");
}

} // namespace
