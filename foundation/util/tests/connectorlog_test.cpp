// ConnectorLog: file choice, line format, switches and thresholds, standard output fallback.
#include "foundation/util/connectorlog.h"
#include "scratchdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace {

// Sets or clears the variables the log reads, and the "-log" name; restores them afterwards.
class LogEnvironment {
public:
    // Saving comes before setting, or the values to restore would already be overwritten. A null
    // logDir or home clears that variable, so a test does not depend on the shell it was started
    // from.
    LogEnvironment(const char* logDir, const char* home, const std::string& logFile = "")
    {
        Save("QORBLOGDIR", savedLogDir, hadLogDir);
        Save("QORBHOME", savedHome, hadHome);
        Set("QORBLOGDIR", logDir);
        Set("QORBHOME", home);
        // The name is process-wide like the variables. Empty means that no "-log" was given, which
        // leaves the choice to the variables.
        SetConnectorLogFileName(logFile);
    }
    // The variables get their earlier values back, or are unset again if they were unset. The
    // "-log" name is not saved but goes back to empty.
    ~LogEnvironment()
    {
        Set("QORBLOGDIR", hadLogDir ? savedLogDir.c_str() : nullptr);
        Set("QORBHOME", hadHome ? savedHome.c_str() : nullptr);
        SetConnectorLogFileName("");
    }

private:
    // getenv returns null for an unset variable and "" for an empty one; had keeps that
    // difference. The text is copied because a later setenv may invalidate the pointer.
    static void Save(const char* name, std::string& value, bool& had)
    {
        const char* v = std::getenv(name);
        had = v != nullptr;
        value = v ? v : "";
    }
    static void Set(const char* name, const char* value)
    {
        // The 1 tells setenv to replace a value that is already there.
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    std::string savedLogDir, savedHome;
    bool hadLogDir = false, hadHome = false;
};

// Each block adds a stronger source while the weaker ones stay set, so the result shows which one
// wins: "-log" before QORBLOGDIR before QORBHOME.
TEST(ConnectorLogTest, PathChoiceOrder)
{
    ScratchDir dir;
    {
        // With no source at all the path is empty, which makes a log use its console stream.
        LogEnvironment env(nullptr, nullptr);
        EXPECT_EQ(ConnectorLog::LogPathFromEnvironment(), "");
    }
    {
        // Under QORBHOME the file goes into the logs subfolder; under QORBLOGDIR it lies directly
        // in the folder named.
        LogEnvironment env(nullptr, "/opt/tav");
        EXPECT_EQ(ConnectorLog::LogPathFromEnvironment(), "/opt/tav/logs/integration.log");
    }
    {
        LogEnvironment env("/var/log/tav", "/opt/tav");
        EXPECT_EQ(ConnectorLog::LogPathFromEnvironment(), "/var/log/tav/integration.log");
    }
    {
        // The "-log" name is taken as the whole path, with no integration.log added.
        LogEnvironment env("/var/log/tav", "/opt/tav", dir.File("run.log"));
        EXPECT_EQ(ConnectorLog::LogPathFromEnvironment(), dir.File("run.log"));
    }
}

TEST(ConnectorLogTest, WritesPrefixedLinesToTheFileAndFiltersByLevel)
{
    ScratchDir dir;
    // Declared before the log so that the scratch folder is set when the log looks for its file,
    // and restored only after the log is gone.
    LogEnvironment env(dir.Dir().c_str(), nullptr);
    std::ostringstream console;
    {
        ConnectorLog log(console);
        log.Write(ConnectorLog::TraceType, 1, "TavFlow::Execute called");
        log.Write(ConnectorLog::TraceType, 2, "detail");
        log.Write(ConnectorLog::WarningType, 1, "skipped");
        // Thresholds are kept per message type: in a fresh log an error of level 2 passes while a
        // trace of level 2 was just dropped.
        log.Write(ConnectorLog::ErrorType, 2, "deep error");
        log.Write(ConnectorLog::ErrorType, 1, "bad");
        log.SetMessageLevel(ConnectorLog::TraceType, 2);
        log.Write(ConnectorLog::TraceType, 2, "detail now");
        // Lines are flushed as written, so the file is complete while the log lives.
        EXPECT_EQ(ScratchDir::ReadAll(dir.File("integration.log")),
                  "Trace(1): TavFlow::Execute called\nWarning(1): skipped\nError(2): deep error\nError(1): bad\n"
                  "Trace(2): detail now\n");
    }
    // While the file is in use, nothing is copied to the console stream.
    EXPECT_EQ(console.str(), "");
    // A second log appends to the same file.
    ConnectorLog again(console);
    again.Write(ConnectorLog::TraceType, 1, "more");
    EXPECT_EQ(ScratchDir::ReadAll(dir.File("integration.log")).substr(0, 6), "Trace(");
    EXPECT_NE(ScratchDir::ReadAll(dir.File("integration.log")).find("Trace(1): more\n"), std::string::npos);
}

// An error of any level, even one not written, marks the running command: the first message is
// kept until the next command clears it.
TEST(ConnectorLogTest, ErrorsMarkTheCommandWithTheFirstMessage)
{
    // The first error is shared by the whole process, so a message left by an earlier test has to
    // be cleared before the checks.
    ConnectorLog::ClearFirstError();
    ConnectorLog::Warning(1, "only a warning");
    EXPECT_EQ("", ConnectorLog::FirstError());
    // With threshold 0 neither of the next two errors is written, whatever its level, yet both
    // reach the code that marks the command.
    ConnectorLog::Instance().SetMessageLevel(ConnectorLog::ErrorType, 0);
    ConnectorLog::Error(3, "first, hidden");
    ConnectorLog::Error(1, "second");
    // The threshold belongs to the process-wide log and would otherwise stay at 0 for later tests
    // in the same process.
    ConnectorLog::Instance().SetMessageLevel(ConnectorLog::ErrorType, 1);
    // The second error has the lower level and still does not replace the first: order decides,
    // not level.
    EXPECT_EQ("first, hidden", ConnectorLog::FirstError());
    ConnectorLog::ClearFirstError();
    EXPECT_EQ("", ConnectorLog::FirstError());
    ConnectorLog::Error(2, "");
    EXPECT_EQ("error", ConnectorLog::FirstError());  // an empty message still fails the command
    ConnectorLog::ClearFirstError();
}

// No variable and no "-log" name is set, so every line that passes goes to the stream given to the
// constructor, and one comparison at the end covers all steps.
TEST(ConnectorLogTest, SwitchesLevelsAndConsoleFallback)
{
    LogEnvironment env(nullptr, nullptr);
    std::ostringstream console;
    ConnectorLog log(console);
    log.Write(ConnectorLog::TraceType, 1, "to console");
    // The switch and the threshold are independent. Raising the level to 5 does not turn traces on
    // again, but it is remembered and lets the level-5 trace through once the type is enabled.
    log.EnableMessageType(ConnectorLog::TraceType, false);
    log.SetMessageLevel(ConnectorLog::TraceType, 5);
    log.Write(ConnectorLog::TraceType, 1, "disabled");
    log.EnableMessageType(ConnectorLog::TraceType, true);
    log.Write(ConnectorLog::TraceType, 5, "level 5 after enabling");
    // A message passes when its level is not above the threshold, so with 0 even a level-1 warning
    // is dropped.
    log.SetMessageLevel(ConnectorLog::WarningType, 0);
    log.Write(ConnectorLog::WarningType, 1, "level 0 drops all");
    // The threshold is unsigned: -1 becomes 4294967295, and 1000 lies below it.
    log.SetMessageLevel(ConnectorLog::ErrorType, static_cast<std::uint32_t>(-1));
    log.Write(ConnectorLog::ErrorType, 1000, "negative level lets everything through");
    // Neither call may change a known type; the error written next shows that errors are still
    // enabled with their threshold.
    log.EnableMessageType(3, false);  // unknown codes are ignored
    log.SetMessageLevel(8, 0);
    log.Write(ConnectorLog::ErrorType, 1, "still on");
    EXPECT_EQ(console.str(),
              "Trace(1): to console\nTrace(5): level 5 after enabling\n"
              "Error(1000): negative level lets everything through\nError(1): still on\n");
}

TEST(ConnectorLogTest, LogToFileOffUsesConsoleAndUnopenableFileLosesMessages)
{
    ScratchDir dir;
    std::ostringstream console;
    {
        LogEnvironment env(dir.Dir().c_str(), nullptr);
        ConnectorLog log(console);
        // Switching the file off sends lines to the console and switching it on goes back to the
        // file. Each line lands in just one of them, as the two comparisons show.
        log.SetLogToFile(false);
        log.Write(ConnectorLog::WarningType, 1, "on console");
        log.SetLogToFile(true);
        log.Write(ConnectorLog::WarningType, 1, "in file");
        EXPECT_EQ(ScratchDir::ReadAll(dir.File("integration.log")), "Warning(1): in file\n");
    }
    EXPECT_EQ(console.str(), "Warning(1): on console\n");
    {
        // The folder does not exist and the log does not create it. The message is dropped without
        // an exception and without falling back to the console, whose text stays as it was.
        LogEnvironment env((dir.Dir() + "/missing").c_str(), nullptr);
        ConnectorLog log(console);
        EXPECT_NO_THROW(log.Write(ConnectorLog::ErrorType, 1, "lost"));
    }
    EXPECT_EQ(console.str(), "Warning(1): on console\n");
}

// What the log's streams did not take: a log file that filled up and the console are named with
// the reason; a file that never opened, messages nobody chose and a sound file leave nothing.
TEST(ConnectorLogTest, LostWritesNameTheStreamAndTheReason)
{
    // /dev/full is a Linux device that opens normally but refuses every write with "No space left
    // on device".
    if (::access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    ScratchDir dir;
    const std::string full = dir.File("full.log");
    // Through the link the log opens an ordinary-looking path in the scratch folder, and the
    // expected message names that path, not the device.
    ASSERT_EQ(::symlink("/dev/full", full.c_str()), 0);
    struct Case {
        const char* name;
        std::string logFile;  // "-log"; empty: the console
        bool consoleFull;
        bool messageShown;  // a message goes through the threshold
        std::string expected;
    };
    const Case cases[] = {
        {"full log file", full, false, true, "Could not write: " + full + ": No space left on device"},
        {"full console", "", true, true, "Could not write: standard output: No space left on device"},
        {"nothing chosen", full, false, false, ""},
        {"log file never opened", dir.File("missing/x.log"), false, true, ""},
        {"sound log file", dir.File("good.log"), false, true, ""},
    };
    for (const Case& c : cases) {
        LogEnvironment env(nullptr, nullptr, c.logFile);
        std::ofstream fullConsole("/dev/full");
        std::ostringstream goodConsole;
        // The two streams have different types, so one side is cast to std::ostream& to give the
        // conditional expression a common type.
        std::ostream& console = c.consoleFull ? static_cast<std::ostream&>(fullConsole) : goodConsole;
        ConnectorLog log(console);
        // Level 1 passes for both types. Otherwise trace level 2 and error level 3 lie just above
        // the thresholds of a fresh log, so no write is tried and none can be lost.
        log.Write(ConnectorLog::TraceType, c.messageShown ? 1 : 2, "first");
        log.Write(ConnectorLog::ErrorType, c.messageShown ? 1 : 3, "second");
        EXPECT_EQ(log.LostWrites(), c.expected) << c.name;
    }
    EXPECT_EQ(ScratchDir::ReadAll(dir.File("good.log")), "Trace(1): first\nError(1): second\n");
}

// The stream must stay good after formatted output, a flush and a single character. A plain
// std::ostream with a null buffer would not do, since it starts out bad.
TEST(NullStreamTest, SwallowsEverythingWithoutFailing)
{
    tav::onullstream out;
    out << "text" << 12 << std::endl;
    out.put('x');
    EXPECT_TRUE(out.good());
}

}  // namespace
