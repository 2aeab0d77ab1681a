// The script runner against the started engine: variable expansion and quoting, the main-window
// rule, error counting and its limit, nesting, scenario scripts, the start-up script search, and
// the script rows served with it (model profile, lonely nodes, menu buttons).
#include "script/scriptrunner.h"

#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/language.h"
#include "console/log.h"
#include "console/outputfile.h"
#include "kernel/modelprofile.h"
#include "console/scriptcommands.h"
#include "console/scriptids.h"
#include "console/shell.h"
#include "kernel/classids.h"
#include "kernel/modelroot.h"
#include "kernel/nodeclasses.h"
#include "kernel/records.h"
#include "kernel/sets.h"
#include "kernel/subgraph.h"
#include "kernel/walkers.h"
#include "engine/startup.h"
#include "console/messages.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Texts of the messages shown, oldest first. Two routes fill it, the message box hook and the
// showUserMessage hook, and the tests compare both count and order, so a test that causes messages
// while preparing must clear it before the run it checks.
std::vector<std::string> g_messages;

// Keeps the text alone and calls neither callback, so a message shown during a run returns at once
// and nothing waits for an answer.
void CollectMessage(QWidget*, int, const char* text, MessageCallback, void*, MessageCallback, void*, int, bool)
{
    g_messages.emplace_back(text);
}

// Only the address of this int matters: it serves as a main window pointer that is not null. No
// window lies behind it, so code reached by these tests may compare the pointer with null but must
// not use it as an object.
int g_windowStandIn = 0;

void SetStandIn(bool on)
{
    SetMainWindow(on ? reinterpret_cast<QORBQtMainWindow*>(&g_windowStandIn) : nullptr);
}

// A file that cannot be opened reads as an empty string rather than failing here. Comparisons with
// a non-empty text therefore also prove that the file exists.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each test runs in its own process (CTest), in a scratch folder, on a started engine.
class ScriptRunnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::path(::testing::TempDir()) / ("scriptrunner_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // The old working directory is kept because the scripts use relative names such as
        // "ran.txt" or "symsave x"; with the scratch folder as current directory these files land
        // where the tests look for them.
        cwd_ = fs::current_path();
        fs::current_path(dir_);
        setenv("TAV_NO_PANIC_SAVE", "1", 1);
        // A value inherited from the caller's environment would change where the start-up script
        // is searched and what GetMacroHome returns. HOME is left as it is here; the tests that
        // depend on it set or unset it themselves.
        unsetenv("QORB_MACRO_HOME");
        unsetenv("QORBHOME");
        // A failed assertion in SetUp skips the test body, so no test runs on an engine that did
        // not start; TearDown still runs.
        ASSERT_EQ(InitModelEngine(), 1);
        // Cleared after the engine start, so that a message shown while starting is not counted as
        // one of the test's own.
        g_messages.clear();
        SetMessageBoxHook(CollectMessage);
        // The prefix "user:" marks the route, so a test can tell a text sent through this hook
        // from one shown in a message box.
        ConsoleHooks().showUserMessage = [](const char* text) {
            g_messages.push_back(std::string("user:") + text);
            return 0;
        };
        SetStandIn(true);
    }
    void TearDown() override
    {
        SetStandIn(false);
        SetMessageBoxHook(nullptr);
        // The process leaves the scratch folder before the folder is deleted; otherwise its
        // current directory would no longer exist.
        fs::current_path(cwd_);
        fs::remove_all(dir_);
    }
    // Creates the parent folders too, so a name such as "home/qorb.startup" works, and replaces a
    // file of the same name. The returned path is built on dir_, the same form the expected
    // messages use for the script name.
    fs::path write(const std::string& name, const std::string& text)
    {
        fs::path path = dir_ / name;
        fs::create_directories(path.parent_path());
        // The stream is a temporary, closed at the end of this statement, so the whole text is on
        // disk before a caller runs the script. A std::string is written by its length, so a zero
        // byte inside it is written as well.
        std::ofstream(path) << text;
        return path;
    }
    // Writes the script and runs it in one step, returning ExecMacro's result. The temporary path
    // lives until the end of the full expression, so the pointer from c_str() stays valid for the
    // whole run.
    bool run(const std::string& name, const std::string& text, bool inScenario = false,
             const ScriptVariables* variables = nullptr)
    {
        return ExecMacro(write(name, text).c_str(), inScenario, variables);
    }
    fs::path dir_;
    fs::path cwd_;
};

std::string Fixture(const char* name)
{
    return std::string(TAV_TESTDATA_DIR) + "/script/" + name;
}

// Loads a model by executing the command's id directly, without a script, so the runner's lookup
// and word checks play no part in it. The words must be writable, hence the copies; the count 2
// leaves out the closing null. Callers expect 1 on success.
int Load(const std::string& path)
{
    std::string copy = path;
    char keyword[] = "symloadfile";
    char* words[] = {keyword, copy.data(), nullptr};
    return FExecute(script::kSymLoadFile, 2, words);
}

// ---- Variable expansion -------------------------------------------------------------------------

struct ExpandCase {
    const char* text;
    const char* expected;
    bool quote;
};

// Names the case by its text (the default printer shows the pointers' bytes, new in every run).
void PrintTo(const ExpandCase& c, std::ostream* os)
{
    *os << '"' << c.text << (c.quote ? "\" quoted" : "\"");
}

class ExpandTest : public ::testing::TestWithParam<ExpandCase> {};

TEST_P(ExpandTest, EachReferenceIsReplacedOnceByItsOwnValue)
{
    // The same name is set in the environment and in the table with different values, so the
    // result shows which of them wins. The other name is unset to make sure that neither source
    // knows it.
    setenv("TAV_TEST_ENV", "env", 1);
    unsetenv("TAV_TEST_NONE");
    // "a" is a prefix of "ab", which shows that a reference takes the longest name, and the value
    // of "loop" looks like a reference itself, which shows that inserted text is not scanned
    // again.
    const ScriptVariables table {{"a", "1"}, {"ab", "2"}, {"loop", "$a"}, {"q", "it's"}, {"TAV_TEST_ENV", "table"}};
    EXPECT_EQ(ExpandScriptVariables(QString::fromUtf8(GetParam().text), &table, GetParam().quote).toStdString(),
              GetParam().expected);
}

// In the quoted case the value it's becomes 'it'\''s': the single quotes close after "it", an
// escaped quote follows, and new quotes open for the "s". The shell joins the three pieces into
// one word again.
INSTANTIATE_TEST_SUITE_P(
    Runner, ExpandTest,
    ::testing::Values(ExpandCase {"$a $ab", "1 2", false},               // not "1 1b"
                      ExpandCase {"$ab$a", "21", false},                 // two references side by side
                      ExpandCase {"$loop", "$a", false},                 // a value is not expanded again
                      ExpandCase {"$TAV_TEST_ENV", "table", false},      // the table before the environment
                      ExpandCase {"x$TAV_TEST_NONE y", "x$TAV_TEST_NONE y", false},
                      ExpandCase {"$ cost$", "$ cost$", false},
                      ExpandCase {"echo $q", "echo 'it'\\''s'", true},   // table values shell-quoted
                      ExpandCase {"echo $a", "echo '1'", true}));

TEST(ScriptRunnerHelpers, ShellQuotedValueReachesTheCommandUnchanged)
{
    const fs::path out = fs::path(::testing::TempDir()) / ("quoted_" + std::to_string(getpid()));
    const fs::path planted = fs::path(::testing::TempDir()) / ("planted_" + std::to_string(getpid()));
    fs::remove(out);
    fs::remove(planted);
    // The value holds both kinds of quotes, a semicolon and a "#". Read as shell text it could end
    // its quoting and start the touch command, whose file the test then looks for.
    const std::string hostile = "a'b\"; touch " + planted.string() + " #";
    const ScriptVariables table {{"v", hostile}};
    EXPECT_EQ(RunScriptSystemCommand(QString::fromStdString("printf %s $v > " + out.string() + "\n"), &table, 1,
                                     "s"),
              0);
    // printf %s adds no newline, so the file must equal the value byte for byte. The check for the
    // planted file is needed besides, since correct output alone would not show that no second
    // command ran.
    EXPECT_EQ(ReadFile(out), hostile);
    EXPECT_FALSE(fs::exists(planted));
    fs::remove(out);
}

// A table value that would run a command if it reached the shell's parser: whatever quotes the
// script puts around the reference, the command sees the value as text and runs nothing else.
struct QuotingCase {
    const char* name;
    const char* line; // OUT and V stand for the output file and the variable reference
    const char* expected; // VALUE stands for the value
};

void PrintTo(const QuotingCase& c, std::ostream* os) { *os << c.name; }

class HostileValueTest : public ::testing::TestWithParam<QuotingCase> {};

TEST_P(HostileValueTest, ReachesTheCommandAsTextWhateverTheQuoting)
{
    const fs::path dir = fs::path(::testing::TempDir()) / ("hostile_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path out = dir / "out.txt";
    const fs::path planted = dir / "planted";
    // The first two values hold command substitutions, which a shell expands even inside double
    // quotes. The third holds both quote characters, so it would close either kind of quoting
    // around the reference.
    for (const std::string& value : {"$(touch " + planted.string() + ")", "`touch " + planted.string() + "`",
                                    "a'b\"c; touch " + planted.string() + " #"}) {
        // Each round starts without the output file, so a command that writes nothing cannot pass
        // on the text of the round before.
        fs::remove(out);
        std::string line = GetParam().line;
        // The search restarts at the beginning after each replacement, so the loop ends only
        // because the inserted path does not contain "OUT". The path goes in before the "V" loop
        // runs, so it must hold no capital V either, and a new case may use that letter for the
        // reference alone.
        for (size_t at; (at = line.find("OUT")) != std::string::npos;)
            line.replace(at, 3, out.string());
        // For the case single_quotes the line is now printf %s 'plan=$planId' followed by the
        // redirection, and the expected text becomes "plan=" and the value.
        for (size_t at; (at = line.find("V")) != std::string::npos;)
            line.replace(at, 1, "$planId");
        std::string expected = GetParam().expected;
        for (size_t at; (at = expected.find("VALUE")) != std::string::npos;)
            expected.replace(at, 5, value);
        const ScriptVariables table {{"planId", value}};
        EXPECT_EQ(RunScriptSystemCommand(QString::fromStdString(line + "\n"), &table, 1, "s"), 0) << line;
        EXPECT_EQ(ReadFile(out), expected) << line;
        EXPECT_FALSE(fs::exists(planted)) << line << " ran a command of the value " << value;
    }
    fs::remove_all(dir);
}

// The cases differ in the quoting that holds at the reference, which has to be tracked through the
// whole line. Inside "$(...)" quoting starts afresh even when the substitution stands in double
// quotes, so in nested_substitution the inner quotes open a new string instead of closing the
// outer one. In beside_text one word holds two references with different quoting.
INSTANTIATE_TEST_SUITE_P(
    Runner, HostileValueTest,
    ::testing::Values(QuotingCase {"bare", "printf %s V > OUT", "VALUE"},
                      QuotingCase {"double_quotes", "printf %s \"plan=V\" > OUT", "plan=VALUE"},
                      QuotingCase {"single_quotes", "printf %s 'plan=V' > OUT", "plan=VALUE"},
                      QuotingCase {"nested_substitution", "printf %s \"$(printf %s \"V\")\" > OUT", "VALUE"},
                      QuotingCase {"backquotes_in_double_quotes", "printf %s \"`printf %s V`\" > OUT", "VALUE"},
                      QuotingCase {"beside_text", "printf %s x\"V\"y'V'z > OUT", "xVALUEyVALUEz"},
                      // A ")" inside "$(...)" that ends a case pattern or a subshell ends no substitution.
                      QuotingCase {"case_pattern", "printf %s \"$(case a in a) printf %s \"V\";; esac)\" > OUT", "VALUE"},
                      QuotingCase {"case_pattern_single_quotes",
                                   "printf %s \"$(case a in b) ;; a) printf %s 'V';; esac)\" > OUT", "VALUE"},
                      QuotingCase {"case_pattern_with_parenthesis",
                                   "printf %s \"$(case a in (a|b) printf %s \"V\";; esac)\" > OUT", "VALUE"},
                      QuotingCase {"subshell_in_substitution", "printf %s \"$( (true); printf %s \"V\")\" > OUT", "VALUE"},
                      QuotingCase {"after_the_case", "printf %s \"$(case a in a) true;; esac; printf %s V)\" > OUT",
                                   "VALUE"}));

TEST(ScriptRunnerHelpers, BoundLinesNameTheVariablesAndLeaveTheRestToTheShell)
{
    const ScriptVariables table {{"planId", "7"}, {"dir", "/tmp/a b"}};
    ScriptVariables environment;
    // A bare reference gets double quotes of its own, so "/tmp/a b" would stay one word. Within
    // double quotes the braces suffice. Within single quotes, where the shell expands nothing, the
    // quotes are closed, a double-quoted reference is put in and the quotes are opened again. The
    // escaped \$planId and the names not in the table stay as written.
    EXPECT_EQ(BindScriptVariables(QStringLiteral("echo $planId \"$dir/x\" '$planId' \\$planId $HOME $nosuch"), &table,
                                  &environment)
                  .toStdString(),
              "echo \"${planId}\" \"${dir}/x\" ''\"${planId}\"'' \\$planId $HOME $nosuch");
    // planId is named more than once but handed over once, under its own name and with its
    // unchanged value.
    EXPECT_EQ(environment, table);
    // A reference the table does not hold is the shell's; nothing is handed over.
    EXPECT_EQ(BindScriptVariables(QStringLiteral("echo $other"), &table, &environment).toStdString(), "echo $other");
    // The map still held two entries from the call before, so this also shows that a call replaces
    // the old content instead of adding to it.
    EXPECT_TRUE(environment.empty());
}

TEST(ScriptRunnerHelpers, ArgumentWordsTakeEnvironmentValues)
{
    setenv("TAV_TEST_DIR", "/srv/x", 1);
    unsetenv("TAV_TEST_NONE");
    // The words are arrays because the function takes char* and changes the entries of words. In
    // w1 the name ends at "/", so "/srv/x" and "/data.sym" are joined; in w3 it ends at the
    // backslash, which leaves TAV_TEST_NONE as the name.
    char w0[] = "symsave", w1[] = "$TAV_TEST_DIR/data.sym", w2[] = "plain", w3[] = "$TAV_TEST_NONE\\a";
    char* words[] = {w0, w1, w2, w3};
    // Replaced entries of words point into this list, so it must live as long as they are used. A
    // std::list does not move its elements when it grows, so words replaced earlier stay valid.
    std::list<std::string> storage;
    std::string undefined;
    EXPECT_TRUE(ExpandArgumentEnvVars(3, words, &undefined, storage));
    EXPECT_STREQ(words[1], "/srv/x/data.sym");
    EXPECT_STREQ(words[2], "plain");
    // The count 3 above stopped before w3; with 4 the unset variable is reached. words[1] was
    // already replaced and no longer begins with "$", so the second call leaves it alone.
    EXPECT_FALSE(ExpandArgumentEnvVars(4, words, &undefined, storage));
    EXPECT_EQ(undefined, "TAV_TEST_NONE");
}

TEST(ScriptRunnerHelpers, CommandLookupIsExactAndCoversOnlyScriptRows)
{
    // An assertion that ends the test, since the next line reads through the pointer.
    ASSERT_NE(FindScriptCommand("symsave"), nullptr);
    EXPECT_EQ(FindScriptCommand("symsave")->id, script::kSymSave);
    EXPECT_EQ(FindScriptCommand("setlanguage")->id, script::kSetLanguage);
    EXPECT_EQ(FindScriptCommand("SymSave"), nullptr);
    EXPECT_EQ(FindScriptCommand("echo"), nullptr); // a general console command
    EXPECT_EQ(FindScriptCommand("sym"), nullptr);
    // Every row with a keyword is found, titles included.
    for (const DbgCommand* row = ScriptCommandSet()->table; row->keyword; ++row)
        EXPECT_EQ(FindScriptCommand(row->keyword), row) << row->keyword;
}

// ---- Runs -------------------------------------------------------------------------------------

TEST_F(ScriptRunnerTest, TenErrorsAreShownThenTheLimitAndTheEleventhEndsTheRun)
{
    std::string script;
    // Twelve bad lines are one more than the run needs. The tenth error brings the count to the
    // limit and adds "Too many errors."; the eleventh goes above it and ends the run without a
    // message of its own, which gives 10 + 1 = 11 messages.
    for (int i = 0; i < 12; ++i)
        script += "nosuch\n";
    EXPECT_FALSE(run("errors.mac", script));
    const std::string name = (dir_ / "errors.mac").string();
    ASSERT_EQ(g_messages.size(), 11u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(g_messages[i], "Error at line " + std::to_string(i + 1) + " of script " + name +
                                     ": command \"nosuch\" not found.");
    EXPECT_EQ(g_messages[10], "Too many errors.");
}

TEST_F(ScriptRunnerTest, UndefinedVariableSkipsTheCommandWithoutFailingTheScript)
{
    unsetenv("NOSUCHVAR");
    // The result is true although a message is shown: an undefined variable drops its line but is
    // not counted as an error, unlike an unknown command. Its text also lacks the script name that
    // the counted errors carry.
    EXPECT_TRUE(run("undef.mac", "symsave $NOSUCHVAR\n"));
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], "Error at line 1: $NOSUCHVAR is not defined.  The corresponding action will be ignored.");
    EXPECT_FALSE(fs::exists(dir_ / "untitled1.sym"));
}

TEST_F(ScriptRunnerTest, ScriptIncludingItselfEndsWithOneDepthError)
{
    const fs::path self = dir_ / "self.mac";
    // Without the depth limit this recursion would have no end. The failure passes up through all
    // levels as a false result, while the message is shown once, at the level where the limit is
    // met.
    EXPECT_FALSE(run("self.mac", "< " + self.string() + "\n"));
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_NE(g_messages[0].find("nested more than 10 deep"), std::string::npos) << g_messages[0];
}

TEST_F(ScriptRunnerTest, WordCountsQuotesAndMissingScriptsAreErrors)
{
    const std::string name = (dir_ / "bad.mac").string();
    EXPECT_FALSE(run("bad.mac", "# comment\n\nsymloadfile\nsetstringlength 1 2\nsymsave \"open\n"
                                "< missing.mac\n<missing.mac\n< a b\n"));
    const std::string at = "Error at line ";
    ASSERT_EQ(g_messages.size(), 6u);
    EXPECT_EQ(g_messages[0], at + "3 of script " + name + ": too few parameters for command \"symloadfile\".");
    EXPECT_EQ(g_messages[1], at + "4 of script " + name + ": too many parameters for command \"setstringlength\".");
    EXPECT_EQ(g_messages[2], at + "5 of script " + name + ": missing match \"");
    EXPECT_EQ(g_messages[3], "Cannot open script file \"" + (dir_ / "missing.mac").string() + "\".");
    // The "<" must stand as a word of its own. Written against the name, the whole word is looked
    // up as a command, and in the line after it two names make "<" itself the unknown command.
    EXPECT_EQ(g_messages[4], at + "7 of script " + name + ": command \"<missing.mac\" not found.");
    EXPECT_EQ(g_messages[5], at + "8 of script " + name + ": command \"<\" not found.");

    // A folder is no script: it is not opened, and the run fails.
    g_messages.clear();
    fs::create_directories(dir_ / "folder.mac");
    EXPECT_FALSE(ExecMacro((dir_ / "folder.mac").c_str(), false, nullptr));
    EXPECT_EQ(g_messages, std::vector<std::string>{"Cannot open script file \"" + (dir_ / "folder.mac").string() + "\"."});
}

// A command that ends in an exception is an error of the script, told with its line, and the run
// goes on; under "-xrnflow" the script ends there.
int ThrowingBody(int, char**)
{
    throw std::runtime_error("out of memory");
}

TEST_F(ScriptRunnerTest, CommandEndingInAnExceptionIsAnErrorOfTheScript)
{
    SetScriptCommandBody(script::kSetStringLength, ThrowingBody);
    const std::string name = (dir_ / "throws.mac").string();
    // The text between "failed: " and the final period is the exception's what().
    const std::string failed = ": command \"setstringlength\" failed: out of memory.";
    EXPECT_FALSE(run("throws.mac", "setstringlength 12\n!echo x > after.txt\n"));
    EXPECT_EQ(g_messages, std::vector<std::string>{"Error at line 1 of script " + name + failed});
    EXPECT_TRUE(fs::exists(dir_ / "after.txt"));

    g_messages.clear();
    // The file left by the first run must go, or its presence after the second run would prove
    // nothing.
    fs::remove(dir_ / "after.txt");
    XrnFlowMode = true;
    // The result is kept and checked later, so that the global mode is already switched off again
    // when the checks run.
    const bool result = run("throws.mac", "setstringlength 12\n!echo x > after.txt\n");
    XrnFlowMode = false;
    EXPECT_FALSE(result);
    EXPECT_EQ(g_messages, std::vector<std::string>{"Error at line 1 of script " + name + failed});
    EXPECT_FALSE(fs::exists(dir_ / "after.txt"));
    SetScriptCommandBody(script::kSetStringLength, nullptr);
}

// A line longer than the runner reads at once is refused whole: its tail is never run as a command
// of its own, also not the tail of a comment. A line of exactly 1023 characters runs.
TEST_F(ScriptRunnerTest, OverlongLineIsRefusedWhole)
{
    const std::string name = (dir_ / "long.mac").string();
    const std::string echo = "!echo ";
    // "!echo " has 6 characters, so 1017 letters fill the line to 1023 and "symsave tail.sym"
    // begins exactly after them. A reader that took the line in pieces of 1023 would find that
    // command at the start of its next piece.
    const std::string longSystemLine = echo + std::string(1023 - echo.size(), 'A') + "symsave tail.sym\n";
    const std::string longComment = "#" + std::string(1022, 'c') + "symsave comment.sym\n";
    const std::string exact = "!echo x > exact.txt";
    // Also when the line ends in "\r\n", whose carriage return is no character of the line.
    const std::string exactLine = exact + std::string(1023 - exact.size(), ' ') + "\r\n";
    // A zero byte early in a long line does not hide its length.
    const std::string zeroLine = std::string("!echo\0", 6) + std::string(1023 - 6, 'B') + "symsave zero.sym\n";
    EXPECT_FALSE(run("long.mac", longSystemLine + longComment + exactLine + zeroLine));
    const std::string refused = ": the line is longer than 1023 characters; it is not run.";
    EXPECT_EQ(g_messages, (std::vector<std::string>{"Error at line 1 of script " + name + refused,
                                                    "Error at line 4 of script " + name + refused}));
    EXPECT_FALSE(fs::exists(dir_ / "tail.sym"));
    EXPECT_FALSE(fs::exists(dir_ / "zero.sym"));
    EXPECT_FALSE(fs::exists(dir_ / "comment.sym"));
    EXPECT_TRUE(fs::exists(dir_ / "exact.txt"));
}

TEST_F(ScriptRunnerTest, MainWindowDecidesWhichLinesRun)
{
    setenv("QORBHOME", dir_.c_str(), 1);
    unsetenv("QORB_MACRO_HOME");
    unsetenv("HOME");
    // The two languages the lines choose are listed, so that each line's choice shows that it ran.
    write("i18n/supported_languages.ini", "Elvish, el\nKlingon, tlh\n");
    // The settings are dropped and made again only when the language list is on disk and QORBHOME
    // names its folder; the checks below need both languages to be selectable.
    ResetLanguageSettingsForTests();
    CreateLanguageSettings();
    // An indented "setlanguage" is no language line: it runs only with a main window.
    const std::string script = " setlanguage Elvish\nsetlanguage Klingon\nsetstringlength 40\n";
    // The start-up script's pass before the main window: its language lines alone.
    write("qorb.startup", script);
    SetStandIn(false);
    MaxStringLength = 256;
    // Of the three lines only "setlanguage Klingon" runs: the first is indented and the third is
    // no language line, so the string length keeps the 256 set just before.
    RunStartupMacro();
    EXPECT_EQ(LanguageSettings()->selectedLanguageName(), "Klingon");
    EXPECT_EQ(MaxStringLength, 256);

    // With the main window: every line but the language lines.
    SetStandIn(true);
    // Back to a language that the script does not name, so the next result must come from the run.
    // Here the indented line chooses Elvish, the Klingon line is passed over and the length
    // becomes 40.
    LanguageSettings()->setLanguage("English");
    EXPECT_TRUE(run("lang2.mac", script));
    EXPECT_EQ(LanguageSettings()->selectedLanguageName(), "Elvish");
    EXPECT_EQ(MaxStringLength, 40);

    // Without a GUI, which never has a window: every line.
    SetStandIn(false);
    LanguageSettings()->setLanguage("English");
    MaxStringLength = 256;
    // All three lines run in order, so Klingon replaces Elvish. There is no window here either, as
    // in the start-up pass, yet more lines run: the restriction to language lines belongs to
    // RunStartupMacro and not to the missing window.
    EXPECT_TRUE(run("lang3.mac", script));
    EXPECT_EQ(LanguageSettings()->selectedLanguageName(), "Klingon");
    EXPECT_EQ(MaxStringLength, 40);
    EXPECT_TRUE(g_messages.empty());
    MaxStringLength = 256;
}

TEST_F(ScriptRunnerTest, HeadlessRunRunsTheWholeScript)
{
    // A publish profile's follow-up script in a run without a GUI: its system lines and commands run.
    SetStandIn(false);
    MaxStringLength = 256;
    EXPECT_TRUE(run("post.mac", "# publish follow-up\n!touch ran.txt\nsetstringlength 40\n"));
    EXPECT_TRUE(fs::exists(dir_ / "ran.txt"));
    EXPECT_EQ(MaxStringLength, 40);
    MaxStringLength = 256;
}

TEST_F(ScriptRunnerTest, ScenarioScriptsRunOnlySystemLinesAndIncludes)
{
    // The same command would be refused in the scenario script itself. It is placed in the
    // included script because the scenario rule holds for the outer script's lines only, as the
    // length of 50 after the run shows.
    write("inner.mac", "setstringlength 50\n");
    const std::string name = (dir_ / "scen.mac").string();
    EXPECT_FALSE(run("scen.mac", "symsave x\n!touch ran.txt\n< inner.mac\n", true));
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], "Error at line 1 of script " + name +
                                 ": the command is not supported when running scenarios.");
    EXPECT_TRUE(fs::exists(dir_ / "ran.txt"));
    EXPECT_EQ(MaxStringLength, 50);
    EXPECT_FALSE(fs::exists(dir_ / "x.sym"));
}

TEST_F(ScriptRunnerTest, FailingSystemLineIsReportedButNotCounted)
{
    const std::string name = (dir_ / "sys.mac").string();
    const ScriptVariables table {{"code", "3"}};
    // The child shell ends with code 3 taken from the table, and the message shows the command
    // with the value quoted, as exit '3'. The failure is reported but the script still counts as
    // successful.
    EXPECT_TRUE(run("sys.mac", "!exit $code\n", false, &table));
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], "Error at line 1 of script " + name + ": the command \"exit '3'\" fails with return code 3.");
}

TEST_F(ScriptRunnerTest, RestrictedSolveNeedsAnExistingSet)
{
    ASSERT_EQ(Load(Fixture("profile.sym")), 1);
    // Messages from loading the model do not belong to the script's run.
    g_messages.clear();
    const std::string name = (dir_ / "solve.mac").string();
    EXPECT_FALSE(run("solve.mac", "solve NoSuchSet extra\n"));
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], "Error at line 1 of script " + name +
                                 ": cannot find Restricted Set \"NoSuchSet\" for command \"solve\".");
}

TEST_F(ScriptRunnerTest, PublishWordsDoNothingOutsideAPublishRun)
{
    // Both words are known to the runner and accepted with or without further words, so they cause
    // neither an error nor a message here.
    EXPECT_TRUE(run("pub.mac", "xrn_publish\ndorv_xrn_publish extra words\n"));
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(ScriptRunnerTest, ExitEndsTheProcessWithItsCode)
{
    write("exit3.mac", "exit 3\nsetstringlength 10\n");
    write("exit0.mac", "exit\n");
    // EXPECT_EXIT runs the statement in a child process, so the script's "exit" ends that child
    // and the test goes on. A run that returned instead of exiting would fail the check.
    EXPECT_EXIT(ExecMacro((dir_ / "exit3.mac").c_str(), false, nullptr), ::testing::ExitedWithCode(3), "");
    EXPECT_EXIT(ExecMacro((dir_ / "exit0.mac").c_str(), false, nullptr), ::testing::ExitedWithCode(0), "");
}

// A script's "exit" ends the process as the console's "exit" does: the output redirected to a file is
// put in place and the record closed first (they were lost or left unchecked before).
TEST_F(ScriptRunnerTest, ExitPutsTheConsoleFilesInPlaceFirst)
{
    write("exit4.mac", "exit 4\n");
    const fs::path out = dir_ / "out.txt", record = dir_ / "session.rec";
    // The block runs in a child process, which opens the redirected output and the record and
    // leaves both open when the script exits. The parent then reads the files from disk, so it
    // sees only what was really written out by the exit.
    EXPECT_EXIT(
        {
            auto file = std::make_unique<OutputFile>(out.string());
            if (file->open())
                SetConsoleOutFile(std::move(file), ">");
            std::fputs("before the exit\n", ConsoleOut());
            if (OpenConsoleRecord(record.c_str()))
                std::fputs("\"recorded\"\n", ConsoleRecordFile());
            ExecMacro((dir_ / "exit4.mac").c_str(), false, nullptr);
        },
        ::testing::ExitedWithCode(4), "");
    EXPECT_EQ(ReadFile(out), "before the exit\n");
    EXPECT_EQ(ReadFile(record), "\"recorded\"\n");
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

// ---- Start-up script ----------------------------------------------------------------------------

TEST_F(ScriptRunnerTest, StartupScriptComesFromTheFirstDirectoryHoldingOne)
{
    // This folder exists but holds no start-up script, so the search has to look for the file and
    // not stop at the first variable that is set.
    write("macros/readme.txt", "no start-up script here\n");
    write("home/qorb.startup", "setstringlength 77\n");
    write("install/qorb.startup", "setstringlength 88\n");
    setenv("QORB_MACRO_HOME", (dir_ / "macros").c_str(), 1);
    setenv("HOME", (dir_ / "home").c_str(), 1);
    setenv("QORBHOME", (dir_ / "install").c_str(), 1);
    // GetMacroHome goes by the variables alone and returns this folder although no start-up script
    // lies in it; the search below passes on to HOME.
    EXPECT_STREQ(GetMacroHome(), (dir_ / "macros").c_str());
    RunStartupMacro();
    // The value 77 also shows that the search stops at the first script found: had the one with 88
    // run after it, 88 would stand here.
    EXPECT_EQ(MaxStringLength, 77);

    unsetenv("QORB_MACRO_HOME");
    EXPECT_STREQ(GetMacroHome(), (dir_ / "home").c_str());
    unsetenv("HOME");
    EXPECT_EQ(GetMacroHome(), nullptr);
    RunStartupMacro();
    EXPECT_EQ(MaxStringLength, 88);
    unsetenv("QORBHOME");
    MaxStringLength = 256;
    RunStartupMacro(); // nothing to run, nothing reported
    EXPECT_EQ(MaxStringLength, 256);
    EXPECT_TRUE(g_messages.empty());
}

// ---- Model commands ---------------------------------------------------------------------------

TEST_F(ScriptRunnerTest, MenuButtonsGoThroughTheWindowHook)
{
    // A static object can be used in the lambda without being captured. It keeps its content
    // between runs of the test in one process, hence the clear.
    static std::vector<std::string> added;
    added.clear();
    setenv("QORB_MACRO_HOME", "/macros", 1);
    ConsoleHooks().addMenuButton = [](const char* path, const char* script) {
        added.push_back(std::string(path) + "=" + script);
        return std::string(path) != "Bad";
    };
    // With no hook set, a removal is reported as failed, which gives the second message below.
    ConsoleHooks().removeMenuButton = nullptr;
    // The script succeeds although two of its lines report failures, so these are not counted as
    // errors. In the first line "%" stands for the macro home and gives "/macros/run.mac"; the
    // bare name "x" becomes a full path in the scratch folder.
    EXPECT_TRUE(run("buttons.mac", "addmenubutton Tools|Run %/run.mac\naddmenubutton Bad x\n"
                                   "removemenubutton Tools|Run\n"));
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0], "Tools|Run=/macros/run.mac");
    EXPECT_EQ(added[1], "Bad=" + (dir_ / "x").string());
    ASSERT_EQ(g_messages.size(), 2u);
    EXPECT_EQ(g_messages[0], "user:Add button \"Bad\" fails.\n");
    EXPECT_EQ(g_messages[1], "user:Remove button \"Tools|Run\" fails.\n");
    ConsoleHooks().addMenuButton = nullptr;
}

TEST_F(ScriptRunnerTest, ProfileFollowsLoadsAndNodeChanges)
{
    ModelProfileManager* profiles = ModelProfileManager::instance();
    // Whatever an earlier test in this process loaded: without a profile the model reads as empty.
    profiles->removeProfile(CurrentModelRoot());
    EXPECT_TRUE(profiles->isModelEmpty());
    ASSERT_EQ(Load(Fixture("profile.sym")), 1);
    // The count for the base class covers its subclasses: 3 supplies and 2 demands make 5.
    EXPECT_EQ(profiles->nodeCount(ClassNode), 5);
    EXPECT_EQ(profiles->nodeCount(ClassSupply), 3);
    EXPECT_EQ(profiles->nodeCount(ClassDemand), 2);
    EXPECT_FALSE(profiles->isModelEmpty());
    EXPECT_FALSE(profiles->hasArcs());

    // A node added later counts without a refill.
    std::string imp = Fixture("addsupply.imp");
    char keyword[] = "import";
    char* words[] = {keyword, imp.data(), nullptr};
    ASSERT_EQ(FExecute(script::kImport, 2, words), 1);
    EXPECT_EQ(profiles->nodeCount(ClassNode), 6);
    EXPECT_EQ(profiles->nodeCount(ClassSupply), 4);
    EXPECT_EQ(profiles->currentProfile()->nodeCount, 6);
    imp = Fixture("deletesupply.imp");
    // Assigning to imp may have moved its buffer, so the pointer has to be taken again before the
    // words are used.
    words[1] = imp.data();
    ASSERT_EQ(FExecute(script::kImport, 2, words), 1);
    EXPECT_EQ(profiles->nodeCount(ClassNode), 5);
    EXPECT_EQ(profiles->nodeCount(ClassSupply), 3);

    // The next load describes the new model; the old root's profile is gone.
    ASSERT_EQ(Load(Fixture("lonely.sym")), 1);
    EXPECT_EQ(profiles->nodeCount(ClassNode), 3);
    EXPECT_EQ(profiles->currentProfile()->arcCount, 1);
    EXPECT_TRUE(profiles->hasArcs());
    EXPECT_EQ(profiles->nodeCount(ClassArc), 1); // not a node class: the arc row
}

TEST_F(ScriptRunnerTest, ProfilePrintsClassRowsAndTotals)
{
    ASSERT_EQ(Load(Fixture("profile.sym")), 1);
    EXPECT_TRUE(run("profile.mac", "modelprofile n profile.txt\n"));
    const std::string text = ReadFile(dir_ / "profile.txt");
    EXPECT_NE(text.find("Number of Nodes: 5\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Number of Periods: 4\n"), std::string::npos);
    EXPECT_NE(text.find("Selected Solver Heuristics:\n"), std::string::npos);
    // The rows are compared only up to the first size column of the Supply row, and the next
    // checks pick up behind it, so that column's value is left open.
    const std::string rows = "Node                      5 :            0 :           0 :           0\n"
                             "Supply                    3 : ";
    EXPECT_NE(text.find(rows), std::string::npos) << text;
    EXPECT_NE(text.find(":          60 :          24\nDemand                    2 : "), std::string::npos) << text;
    EXPECT_NE(text.find(":          40 :          16\n                  --------- : "), std::string::npos) << text;
    // The total adds up the printed rows, so nodes count in the Node row and again in their own
    // class: 5 + 3 + 2 = 10. The last two columns add up likewise, 60 + 40 = 100 and 24 + 16 = 40.
    EXPECT_NE(text.find("\n                         10 : "), std::string::npos) << text;
    EXPECT_NE(text.find(":         100 :          40\n\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Blocksets"), std::string::npos);
}

// Selects exactly the named top-level nodes (and their current buckets), as blocking takes them.
void SelectOnly(std::initializer_list<const char*> names)
{
    // Walks the top graph alone, so nodes already inside a block are not touched. The selection is
    // cleared on nodes not named, which keeps an earlier choice from entering the next block.
    for (Node* n = CurrentModelRoot()->topGraph->firstNode; n; n = reinterpret_cast<Node*>(AsLink(reinterpret_cast<LoadSave*>(n))->next)) {
        bool on = false;
        for (const char* name : names)
            on = on || std::strcmp(n->name, name) == 0;
        // A node may have no current bucket; the null entry is then skipped.
        for (Element* e : {&n->base, n->currentBucket ? &n->currentBucket->base : nullptr})
            if (e)
                e->flags = on ? (e->flags | ObjFlagSelected) : (e->flags & ~ObjFlagSelected);
    }
}

TEST_F(ScriptRunnerTest, BlockSetsCountTheirNodesButNotNestedBlocks)
{
    ASSERT_EQ(Load(Fixture("blocks.sym")), 1);
    Root* root = CurrentModelRoot();
    SelectOnly({"S1"});
    ASSERT_NE(GdBlockNodes(nullptr, root->topGraph, "Inner", nullptr, 1), nullptr);
    // Inner must exist before this call, since it is chosen by name as a node of the top graph.
    // Outer then holds M2, M3 and, through Inner, S1.
    SelectOnly({"M2", "M3", "Inner"});
    ASSERT_NE(GdBlockNodes(nullptr, root->topGraph, "Outer", nullptr, 1), nullptr);
    // The blocks count as nodes as they are made.
    EXPECT_EQ(ModelProfileManager::instance()->nodeCount(ClassBlock), 2);
    EXPECT_EQ(ModelProfileManager::instance()->nodeCount(ClassNode), 5);

    // Counts the model afresh, so the checks below test the full count, while those above tested
    // the counts kept up to date as the blocks were made.
    ModelProfileManager::instance()->createProfile();
    const ModelProfile* profile = ModelProfileManager::instance()->currentProfile();
    EXPECT_EQ(profile->nodeCount, 5); // nodes inside blocks included
    // Names and counts are parallel vectors, matched by index. The returned pointer leads into the
    // profile and is valid only as long as that profile is neither rebuilt nor removed.
    auto rowsOf = [&](const char* name) -> const std::vector<ClassCounts>* {
        for (size_t i = 0; i < profile->blockSetNames.size(); ++i)
            if (profile->blockSetNames[i] == name)
                return &profile->blockSetCounts[i];
        return nullptr;
    };
    const std::vector<ClassCounts>* outer = rowsOf("Outer");
    ASSERT_NE(outer, nullptr);
    // The block set's walk reaches the nested block's contents too; blocks themselves are not counted.
    int machines = 0, supplies = 0, blocks = 0;
    // The rows carry no class of their own; row i belongs to the class that GetNodeClassAt(i)
    // returns.
    for (int32_t i = 0; i < profile->classCount; ++i) {
        if (GetNodeClassAt(i) == ClassMachine) machines = (*outer)[i].number;
        if (GetNodeClassAt(i) == ClassSupply) supplies = (*outer)[i].number;
        if (GetNodeClassAt(i) == ClassBlock) blocks = (*outer)[i].number;
    }
    EXPECT_EQ(machines, 2);
    EXPECT_EQ(supplies, 1);
    EXPECT_EQ(blocks, 0);

    const fs::path out = dir_ / "blocks.txt";
    FILE* file = std::fopen(out.c_str(), "w");
    ModelProfileManager::instance()->printProfile(file, true);
    // Closing writes out the buffered text, so it must come before the file is read.
    std::fclose(file);
    const std::string text = ReadFile(out);
    EXPECT_NE(text.find("Blocksets and Contained Elements:"), std::string::npos) << text;
    EXPECT_NE(text.find("\n\"Outer\"\n    1  Supply\n    2  Machine\n"), std::string::npos) << text;
}

TEST_F(ScriptRunnerTest, ProfileSizesBeyond32BitsPrintWhole)
{
    ASSERT_EQ(Load(Fixture("profile.sym")), 1);
    ModelProfileManager::instance()->createProfile();
    // A copy, so the sizes made up below do not enter the profile that the manager holds.
    ModelProfile profile = *ModelProfileManager::instance()->currentProfile();
    // The sizes of a large model: rows and their total above 2^31 bytes and estimates.
    profile.modelSize = 5000000000LL;
    ClassCounts* supply = nullptr;
    // Keeps row 0, the Node row with its 5 nodes and zero sizes, and empties the others except
    // Supply, so that the totals can be worked out by hand.
    for (int32_t i = 0; i < profile.classCount; ++i) {
        ClassCounts& row = profile.classCounts[static_cast<size_t>(i)];
        if (GetNodeClassAt(i) == ClassSupply) supply = &row;
        else if (i != 0) row = ClassCounts {};
    }
    ASSERT_NE(supply, nullptr);
    *supply = ClassCounts {3, 3000000000LL, 2500000000LL, 2200000000LL};
    // The row after the last class row also enters the totals. They become 5 + 3 + 1 = 9 for the
    // number, 3000000000 + 1500000000 = 4500000000 for the size, and 2500000000 + 10 = 2500000010
    // for the first estimate. Each of these sums but the number exceeds 2147483647.
    profile.classCounts[static_cast<size_t>(profile.classCount)] = ClassCounts {1, 1500000000LL, 10, 0};
    const fs::path out = dir_ / "large.txt";
    FILE* file = std::fopen(out.c_str(), "w");
    ASSERT_NE(file, nullptr);
    profile.print(file, false);
    std::fclose(file);
    const std::string text = ReadFile(out);
    EXPECT_NE(text.find("Model Size: 5000000000 (b)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Supply                    3 :   3000000000 :  2500000000 :  2200000000\n"), std::string::npos) << text;
    EXPECT_NE(text.find("                          9 :   4500000000 :  2500000010 :  2200000000\n"), std::string::npos) << text;
}

TEST_F(ScriptRunnerTest, LonelyNodesListsOnlyNodesWithoutArcs)
{
    ASSERT_EQ(Load(Fixture("lonely.sym")), 1);
    // The second line names a folder that does not exist, and the script still returns true: an
    // output file that cannot be opened does not count as a script error.
    EXPECT_TRUE(run("lonely.mac", "showlonelynodes lonely.txt\nshowlonelynodes no/such/dir/x.txt\n"));
    EXPECT_EQ(ReadFile(dir_ / "lonely.txt"), "S9\tSupply\n");
}

// What a script's line changes in the saved model marks the model modified, so the save prompts ask
// before it is lost; a line refused or changing nothing leaves the mark alone. The model is saved
// (which clears the mark) before the line and after it.
struct MarkCase {
    const char* line;
    // Expected both for the mark and for the difference between the two saved files.
    bool changes;
};

void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.line; }

// The parameter comes through WithParamInterface because the fixture already derives from
// ::testing::Test; TestWithParam would bring in that base a second time.
class ModifiedMarkTest : public ScriptRunnerTest, public ::testing::WithParamInterface<MarkCase> {};

// The saved model without its title and creation date lines, which name the file and the second
// it was saved in.
std::string SavedModel(const fs::path& path)
{
    // Each kept line gets its newline back, so two files that differ only in a missing newline at
    // the end compare as equal.
    std::istringstream in(ReadFile(path));
    std::string model;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("##Title:", 0) != 0 && line.rfind("##CreationDate:", 0) != 0)
            model += line + '\n';
    return model;
}

TEST_P(ModifiedMarkTest, ChangesToTheSavedModelMarkIt)
{
    ASSERT_EQ(Load(std::string(TAV_TESTDATA_DIR) + "/example-tree.sym"), 1);
    ASSERT_TRUE(run("before.mac", "symsave before.sym\n"));
    ASSERT_FALSE(IsModelModified());
    // The result is dropped on purpose, since some cases hold refused lines that make the script
    // fail; this test is about the mark and the saved text.
    run("line.mac", std::string(GetParam().line) + "\n");
    // Read before the second save, which would clear the mark.
    const bool marked = IsModelModified();
    ASSERT_TRUE(run("after.mac", "symsave after.sym\n"));
    const bool changed = SavedModel(dir_ / "before.sym") != SavedModel(dir_ / "after.sym");
    // The saved files are checked against the table separately from the mark, so a failure tells
    // whether the line's effect or the marking differs from what is expected.
    EXPECT_EQ(changed, GetParam().changes) << GetParam().line;
    EXPECT_EQ(marked, GetParam().changes) << GetParam().line;
}

// Refused lines appear beside accepted ones of the same command, so the mark must follow the
// effect and not the command word. An unknown tag does not decide the outcome by itself: addroot
// still changes the model with one, addeventtoscenario does not. "echo" is no script command, so
// that line is only reported.
INSTANTIATE_TEST_SUITE_P(
    ScriptLines, ModifiedMarkTest,
    ::testing::Values(MarkCase {"addroot <demandPlanName> plan", true},
                      MarkCase {"addroot <demandPlanName> plan <nosuchtag> 1", true},
                      MarkCase {"addeventtoscenario <eventName> \"Port Strike\" <scenarioName> Relining", true},
                      MarkCase {"addeventtoscenario <eventName> \"Port Strike\" <scenarioName> Relining <bogus> 1", false},
                      MarkCase {"addeventperiodrangetoscenario <eventName> \"Port Strike\" <scenarioName> Relining "
                                "<startPeriod> \"Week 1\"",
                                true},
                      MarkCase {"addscenariostartscript Relining s.mac", true},
                      MarkCase {"addscenarioendscript Relining e.mac", true},
                      MarkCase {"addscenarioview Relining \"Whole Network\"", true},
                      MarkCase {"setscenariodemandseries <scenarioName> Relining <demandseries> d", true},
                      MarkCase {"setscenariosafetystockseries <scenarioName> Relining <safetystockseries> d", true},
                      MarkCase {"addeventtoscenario <eventName> nosuch <scenarioName> Relining", false},
                      MarkCase {"addscenariostartscript nosuch s.mac", false},
                      MarkCase {"setscenariodemandseries <scenarioName> nosuch <demandseries> d", false},
                      MarkCase {"echo nothing changes", false}));

} // namespace
