// The console shell: word splitting, keyword lookup with word counts, dispatch order over the
// registered sets, shorthands, comments and recording, help's pattern match.
#include "console/general_commands.h"
#include "console/shell.h"
#include "console/tests/filesizelimit.h"

#include <gtest/gtest.h>

#include <QtCore/QString>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Flushes pending output, then reads from the start, so a second call on the same file returns the
// earlier text again plus what was added since. Reading runs to the end of the file, which leaves
// the position where further writes continue.
std::string ReadAll(FILE* f)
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

// ---- SplitCommandWords -------------------------------------------------------------------------

struct SplitCase {
    // Input text; the test copies it into a 256-byte buffer with its terminator, so a longer case
    // would be cut.
    const char* text;
    int ok;
    // Expected words when ok is 1. When ok is 0 the first element holds the whole console message
    // instead.
    std::vector<std::string> words;
};

class Split : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Split, Words)
{
    const SplitCase& c = GetParam();
    // A writable copy is needed, because the words come back as pointers to char and are ended
    // inside the text itself.
    char buf[256];
    std::snprintf(buf, sizeof buf, "%s", c.text);
    char* words[64];
    int count = -1;
    char bad = 0;
    FILE* out = std::tmpfile();
    SetConsoleOut(out);
    ASSERT_EQ(SplitCommandWords(buf, &count, words, &bad, 64), c.ok) << c.text;
    // The message has to be read before the console goes back to standard error, since that switch
    // closes the temporary file.
    std::string message = ReadAll(out);
    SetConsoleOut(stderr);
    if (c.ok) {
        EXPECT_EQ(std::vector<std::string>(words, words + count), c.words) << c.text;
    } else {
        EXPECT_EQ(message, c.words[0]);
    }
}

// The cases fix these rules: a run of blanks and commas gives no empty word, while '' gives one; a
// quote opens a quoted word at its start, so ab'c keeps its quote; a closing quote ends the word
// without a separator, so 'x y'abc is two words; bytes above 127 are ordinary characters. For an
// unmatched quote the message names the quote and then shows the text from that quote on.
INSTANTIATE_TEST_SUITE_P(
    Table, Split,
    ::testing::Values(SplitCase{"echo \"a b\",c", 1, {"echo", "a b", "c"}}, SplitCase{"", 1, {}},
                      SplitCase{" ,\t,, \n", 1, {}}, SplitCase{"a ''", 1, {"a", ""}},
                      SplitCase{"'x y'abc", 1, {"x y", "abc"}}, SplitCase{"ab'c d", 1, {"ab'c", "d"}},
                      SplitCase{"`a,\"b'`", 1, {"a,\"b'"}}, SplitCase{"\xe9t\xe9 x", 1, {"\xe9t\xe9", "x"}},
                      SplitCase{"a\rb\vc\fd", 1, {"a", "b", "c", "d"}},
                      SplitCase{"echo \"open", 0, {"Missing Match \" in \"open"}},
                      SplitCase{"x '", 0, {"Missing Match ' in '"}}));

// Words of every length from one to nine bytes end at each separator, at the end of the text and at a
// word of another length, in the buffer's own bytes (each word ends at its first separator or the end).
TEST(Split, WordsOfEveryLengthEndWhereTheySeparate)
{
    // The empty separator is the odd case: nothing divides the pieces, so they must come back as
    // one word.
    const std::string separators[] = {" ", "\t", "\n", "\v", "\f", "\r", ",", ", ", ""};
    for (int length = 1; length <= 9; ++length) {
        for (const std::string& separator : separators) {
            const std::string word(static_cast<size_t>(length), 'w');
            // For length 2 and a comma this gives ww,x,ww'q, which must split into ww, x and ww'q.
            // The quote inside the last word opens nothing, and the trailing comma adds no empty
            // word.
            const std::string text = word + separator + "x" + separator + word + "'q" + separator;
            std::vector<char> buf(text.begin(), text.end());
            buf.push_back('\0');
            char* words[8];
            int count = -1;
            // The pointer for the bad quote may be null, at least for text whose quotes match.
            ASSERT_EQ(SplitCommandWords(buf.data(), &count, words, nullptr, 8), 1) << text;
            const std::vector<std::string> expected =
                separator.empty() ? std::vector<std::string>{word + "x" + word + "'q"}
                                  : std::vector<std::string>{word, "x", word + "'q"};
            EXPECT_EQ(std::vector<std::string>(words, words + count), expected) << length << " [" << separator << "]";
        }
    }
}

// Four words are offered to an array of three, so the limit passed as the last argument is what
// keeps the split inside the array. The call returns 0 and says why on the console.
TEST(Split, TooManyWordsIsRefused)
{
    char buf[] = "a b c d";
    char* words[3];
    int count = 0;
    FILE* out = std::tmpfile();
    SetConsoleOut(out);
    EXPECT_EQ(SplitCommandWords(buf, &count, words, nullptr, 3), 0);
    EXPECT_NE(ReadAll(out).find("Too many words"), std::string::npos);
    SetConsoleOut(stderr);
}

// ---- Dispatch over registered sets -------------------------------------------------------------

std::vector<std::string> g_calls;

// Logs each call as the set letter, the id and the words, for example "A1 shared". The keyword
// itself arrives as argv[0] and is counted in argc. Id 99 returns -1, the value that ends a
// command line; other ids return 1.
int ExecA(int id, int argc, char** argv)
{
    std::string call = "A" + std::to_string(id);
    for (int i = 0; i < argc; ++i)
        call += std::string(" ") + argv[i];
    g_calls.push_back(call);
    return id == 99 ? -1 : 1;
}

// The same log with the letter B, so a test can tell which set ran a keyword that both tables
// hold.
int ExecB(int id, int argc, char** argv)
{
    std::string call = "B" + std::to_string(id);
    for (int i = 0; i < argc; ++i)
        call += std::string(" ") + argv[i];
    g_calls.push_back(call);
    return 1;
}

// Each row is id, keyword, least and greatest number of arguments, and usage text. The counts
// leave out the keyword itself, and a row with a null keyword ends the table.
const DbgCommand kTableA[] = {
    {1, "shared", 0, 3, "[a b c]"}, {2, "cvreport", 1, 10, "out [args]"}, {99, "stop", 0, 0, "no_args"},
    {0, nullptr, 0, 0, nullptr},
};
// "shared" is also in kTableA but takes exactly one argument here, against none to three there.
// The number of arguments typed therefore decides which set can run it.
const DbgCommand kTableB[] = {
    {7, "shared", 1, 1, "x"}, {8, "only", 0, 0, "no_args"}, {9, "throws", 0, 0, "no_args"}, {0, nullptr, 0, 0, nullptr},
};

// Throws for id 9 before anything is logged, so a throwing command leaves no entry in g_calls;
// other ids go on to ExecB.
int ExecThrowing(int id, int argc, char** argv)
{
    if (id == 9)
        throw std::runtime_error("boom");
    return ExecB(id, argc, argv);
}

// Fixture with two sets registered in a fixed order, SetA and then SetB. The order matters,
// because the set registered last is tried first.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registered sets and other console settings are global to the process, so each test
        // starts by clearing them.
        ResetConsoleForTests();
        std::snprintf(setA_.name, sizeof setA_.name, "SetA");
        setA_.table = kTableA;
        setA_.executor = ExecA;
        std::snprintf(setB_.name, sizeof setB_.name, "SetB");
        setB_.table = kTableB;
        setB_.executor = ExecThrowing;
        DbgAddCommands(&setA_);
        ::testing::internal::CaptureStderr();
        // Standard error is captured around this second registration alone, since the clash over
        // "shared" arises when SetB joins SetA.
        DbgAddCommands(&setB_);
        warnings_ = ::testing::internal::GetCapturedStderr();
        // The call log is a global shared by the tests, so it is emptied before each one.
        g_calls.clear();
    }
    // The sets are members of the fixture and were handed over by address; the reset comes while
    // they still exist.
    void TearDown() override { ResetConsoleForTests(); }
    // Runs a line with ConsoleOut on standard error; returns what was written.
    std::string Run(const char* line, int* result = nullptr)
    {
        // Also ends a redirection left by an earlier command, so a test that wrote to a file can
        // call this to get that file finished.
        SetConsoleOut(stderr);
        ::testing::internal::CaptureStderr();
        int r = RunCommandLine(line);
        // Pushes out buffered text before the capture ends; otherwise it could miss the returned
        // string.
        std::fflush(stderr);
        std::string s = ::testing::internal::GetCapturedStderr();
        if (result)
            *result = r;
        return s;
    }
    DbgCommandSet setA_{};
    DbgCommandSet setB_{};
    std::string warnings_;
};

// The warning names the new set first and the one it hides second. Hiding works per keyword and
// does not remove the older set, so the count stays at 2.
TEST_F(ShellTest, RegistrationWarnsAboutSharedKeywords)
{
    EXPECT_EQ(warnings_, "DbgAddCommands: warning: SetB:shared replaces SetA:shared\n");
    EXPECT_EQ(RegisteredCommandSetCount(), 2);
}

TEST_F(ShellTest, LastRegisteredSetWinsAndAnEarlierOneStillFits)
{
    // "shared" with one argument fits SetB; with none SetB refuses it and SetA runs it.
    std::string out = Run("shared x");
    EXPECT_EQ(g_calls, (std::vector<std::string>{"B7 shared x"}));
    EXPECT_EQ(out, "");
    g_calls.clear();
    // SetB's refusal is printed even though SetA then runs the command, so a successful call can
    // still leave a complaint on the console.
    out = Run("shared");
    EXPECT_EQ(g_calls, (std::vector<std::string>{"A1 shared"}));
    EXPECT_EQ(out, ": \"shared\" called with too few args (min 1) - \"shared x\"\n");
    g_calls.clear();
    int result = 0;
    // No other set has "only", so after the refusal there is nothing to fall back on. The result
    // is still 1: outside a batch, a refused command does not end the line.
    out = Run("only 1", &result);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(result, 1);
    EXPECT_EQ(out, ": \"only\" called with too many args (max 0) - \"only no_args\"\n");
}

TEST_F(ShellTest, UnknownKeywordsAndEmptyPartsRunNothing)
{
    EXPECT_EQ(Run("nosuch a b"), ": command \"nosuch\" not found\n");
    EXPECT_EQ(Run(""), "");
    EXPECT_EQ(Run(" , ,\t"), "");
    EXPECT_EQ(Run(";;"), "");
    // A comment needs "#" as the very first character. With a blank in front, "#x" is looked up as
    // a keyword.
    EXPECT_EQ(Run(" #x"), ": command \"#x\" not found\n");
    EXPECT_TRUE(g_calls.empty());
}

// The line is cut at semicolons before quotes are looked at, giving three parts: only, shared "a
// and b". The second fails for its open quote, and that message has no line end, so the complaint
// about the unknown keyword b" follows on the same line.
TEST_F(ShellTest, SemicolonsCutTheLineEvenInsideQuotes)
{
    std::string out = Run("only;shared \"a;b\"");
    EXPECT_EQ(g_calls, (std::vector<std::string>{"B8 only"}));
    EXPECT_EQ(out, "Missing Match \" in \"a: command \"b\"\" not found\n");
}

// "stop" has id 99, for which ExecA returns -1. The rest of the line is dropped and -1 becomes the
// result of the whole line.
TEST_F(ShellTest, MinusOneEndsTheLine)
{
    int result = 0;
    Run("stop;only", &result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"A99 stop"}));
}

TEST_F(ShellTest, Shorthands)
{
    // The rewritten command is what a redirection file shows.
    struct {
        // The general set is not registered in this fixture, so none of these commands runs or
        // opens a file; the test looks at the rewriting alone. A blank goes in after the first
        // character, or after ">>" when a name follows directly. With a tab or nothing after ">>",
        // the first ">" is split off by itself.
        const char* typed;
        const char* shown;
    } cases[] = {{"?x", "? x"}, {"<f", "< f"}, {"!ls -l", "! ls -l"}, {">f", "> f"}, {">>f", ">> f"},
                 {">>\tf", "> >\tf"}, {">>", "> >"}, {"< f", "< f"}, {"?", "?"}, {"!>f", "! >f"}};
    for (const auto& c : cases) {
        FILE* out = std::tmpfile();
        SetConsoleOut(out);
        DispatchCommandLine(c.typed);
        std::string text = ReadAll(out);
        SetConsoleOut(stderr);
        // Compares the beginning only, because the message about the unknown command follows the
        // echoed text.
        EXPECT_EQ(text.substr(0, std::strlen(c.shown)), c.shown) << c.typed;
    }
}

// The table allows cvreport ten arguments, but -consInfo as the second one lowers the limit to
// eight. "out -consInfo" plus six numbers makes 8 and runs; with seven it makes 9 and is refused.
// The last call also has 9 arguments, but without the option, so it runs.
TEST_F(ShellTest, ConsInfoLimitsTheArgumentsToEight)
{
    Run("cvreport out -consInfo 1 2 3 4 5 6");
    EXPECT_EQ(g_calls.size(), 1u);
    std::string out = Run("cvreport out -consInfo 1 2 3 4 5 6 7");
    EXPECT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(out, ": \"cvreport\" called with too many args (max 8) - \"cvreport out [args]\"\n");
    Run("cvreport out x 1 2 3 4 5 6 7");
    EXPECT_EQ(g_calls.size(), 2u);
}

TEST_F(ShellTest, AnExecutorExceptionIsReportedAndTheShellGoesOn)
{
    int result = 0;
    std::string out = Run("throws;only", &result);
    // Outside a batch the exception costs just the one command: the result is 1, "only" still runs
    // and no batch failure is noted.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(out, ": command \"throws\" failed: boom\n");
    EXPECT_EQ(g_calls, (std::vector<std::string>{"B8 only"}));
    EXPECT_FALSE(ConsoleBatchFailed());

    // Under "-xrnflow" the command has failed like any other: the batch ends there, as a failure.
    g_calls.clear();
    // The batch flag is a global, so it is set for this one call and cleared before the results
    // are checked.
    XrnFlowMode = true;
    out = Run("throws;only", &result);
    XrnFlowMode = false;
    EXPECT_EQ(result, -1);
    EXPECT_EQ(out, ": command \"throws\" failed: boom\n");
    EXPECT_TRUE(g_calls.empty());
    EXPECT_TRUE(ConsoleBatchFailed());
}

TEST_F(ShellTest, RecordingAndComments)
{
    // The process id in the name keeps test processes that run at the same time from sharing a
    // file.
    std::string path = ::testing::TempDir() + "shell_record_" + std::to_string(getpid()) + ".txt";
    { std::ofstream(path) << "a former record\n"; }
    // Opening discards what the file held, which is why the former line is absent from the text
    // expected below.
    ASSERT_TRUE(OpenConsoleRecord(path.c_str()));
    Run("#top note\n");
    Run("shared \"x y\"\n");
    // Each line is in the file as soon as it is recorded: a crash keeps the record so far.
    {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        EXPECT_EQ(s.str(), "#top note\n\"shared\" \"x y\"\n");
    }
    // A comment read at depth 2 is recorded after two tabs.
    std::string sub = ::testing::TempDir() + "shell_sub_" + std::to_string(getpid()) + ".txt";
    { std::ofstream(sub) << "only\n"; }
    // The same file is pushed twice just to reach depth 2. Its content is not read here; the
    // commands still come from Run.
    ASSERT_EQ(PushCommandFile(sub.c_str()), 1);
    ASSERT_EQ(PushCommandFile(sub.c_str()), 1);
    Run("#deep\n");
    Run("only\n");
    PopCommandFile();
    PopCommandFile();
    EXPECT_TRUE(CloseConsoleRecord());
    EXPECT_EQ(ConsoleRecordFile(), nullptr);
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    // Depth shows as leading tabs before a command, where they count as separators on replay. In a
    // comment the tabs go after the "#", because a "#" that is not the first character would be
    // taken for a keyword.
    EXPECT_EQ(s.str(), "#top note\n\"shared\" \"x y\"\n#\t\tdeep\n\t\t\"only\"\n");
}

// A word holding a quote character is recorded between quotes it does not hold, so replaying the
// record runs the same words.
TEST_F(ShellTest, RecordedWordsReadBackWhole)
{
    const std::string path = ::testing::TempDir() + "shell_record_quotes_" + std::to_string(getpid()) + ".txt";
    ASSERT_TRUE(OpenConsoleRecord(path.c_str()));
    struct Case {
        const char* typed;
        std::vector<std::string> words;
    };
    // Each case narrows the choice of quote: a"b rules out the double quote, it's the single one,
    // and say "it's" leaves just the backquote. The word a"b'c`d holds all three, so any quoting
    // would end inside it; it reads back whole bare, as quotes within a word are plain characters.
    // The empty word must be quoted or it would vanish.
    const Case cases[] = {
        {"shared 'a\"b' c\n", {"shared", "a\"b", "c"}},
        {"shared \"it's\"\n", {"shared", "it's"}},
        {"shared `say \"it's\"`\n", {"shared", "say \"it's\""}},
        {"shared a\"b'c`d \"\"\n", {"shared", "a\"b'c`d", ""}},
    };
    for (const Case& c : cases)
        Run(c.typed);
    EXPECT_TRUE(CloseConsoleRecord());
    std::ifstream in(path);
    std::string line;
    for (const Case& c : cases) {
        // The record holds one line per command in the order typed, so both lists are walked
        // together. The line end is already gone, and the split works directly in the string's own
        // buffer.
        ASSERT_TRUE(std::getline(in, line)) << c.typed;
        char* words[16];
        int count = 0;
        char badQuote = 0;
        ASSERT_EQ(SplitCommandWords(line.data(), &count, words, &badQuote, 16), 1) << line;
        EXPECT_EQ(std::vector<std::string>(words, words + count), c.words) << line;
    }
    std::remove(path.c_str());
}

// A record that cannot be written: closing it names the reason on the console and in the log, fails
// the command (ending a "-xrnflow" batch) and leaves no partial record. A link to /dev/full fails every
// write; a file size limit stops the writes part way, as a disk that fills up does.
TEST_F(ShellTest, RecordThatCannotBeWrittenSaysWhyAndFails)
{
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    DbgAddCommands(GeneralCommandSet());
    const std::string dir = ::testing::TempDir() + "shell_record_fail_" + std::to_string(getpid());
    ASSERT_EQ(std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()), 0);
    const std::string full = dir + "/full.txt";
    ASSERT_EQ(symlink("/dev/full", full.c_str()), 0);
    const std::string limited = dir + "/limited.txt";
    struct Case {
        // Points at one of the path strings above, so the loop can tell the size-limited case by
        // comparing addresses.
        const std::string* path;
        bool batch;
        const char* reason;
    };
    const Case cases[] = {
        {&full, false, "No space left on device"},
        {&full, true, "No space left on device"},
        {&limited, true, "File too large"},
    };
    // The reset drops the sets registered by the fixture or the previous case, so both have to be
    // added again. "record" belongs to the general set and "shared" to SetA.
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.path + (c.batch ? " in a batch" : ""));
        ResetConsoleForTests();
        DbgAddCommands(&setA_);
        DbgAddCommands(GeneralCommandSet());
        XrnFlowMode = c.batch;
        int result = 0;
        // Opening succeeds without a word even on the full device. The failure first arises from
        // writing and is told when the record is closed.
        EXPECT_EQ(Run(("record " + *c.path).c_str(), &result), "");
        EXPECT_EQ(result, 1);
        std::optional<FileSizeLimit> limit;
        // The limit starts after the record is open and leaves room for the first line. "shared"
        // "a first line" takes 24 bytes with its quotes and line end, so a limit of 30 cuts the
        // second line after 6 bytes.
        if (c.path == &limited)
            limit.emplace(30);
        Run("shared \"a first line\"");
        Run("shared \"a second line that goes beyond the limit\"");
        // The limit object is destroyed before the closing command, yet the reason is still
        // expected: the error from the earlier writes has to be kept until the close.
        limit.reset();
        // Without an argument, "record" closes the open record and reports how the writing went.
        const std::string said = Run("record", &result);
        XrnFlowMode = false;
        EXPECT_EQ(said, "record: could not write \"" + *c.path + "\": " + c.reason + "\n");
        EXPECT_EQ(result, c.batch ? -1 : 1);
        EXPECT_EQ(ConsoleBatchFailed(), c.batch);
        EXPECT_EQ(ConsoleRecordFile(), nullptr);
        // Reading gives an empty string both for a missing file and for an empty one, so either
        // outcome passes.
        if (c.path == &limited) {
            std::ifstream in(limited);
            std::stringstream text;
            text << in.rdbuf();
            EXPECT_EQ(text.str(), "") << "a cut record was left";
        }
    }
    // readlink adds no terminator, so the array starts zeroed and one byte is held back. The link
    // must still be there: clearing up a failed record may not delete or replace it.
    char target[64] = {};
    EXPECT_GT(readlink(full.c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "/dev/full");
    // A record that can be written closes without a word.
    const std::string fine = dir + "/fine.txt";
    int result = 0;
    Run(("record " + fine).c_str());
    EXPECT_EQ(Run("record", &result), "");
    EXPECT_EQ(result, 1);
    std::ifstream in(fine);
    std::stringstream text;
    text << in.rdbuf();
    // The command that opens the record is not in it, but the closing one is, since a command is
    // recorded before it runs.
    EXPECT_EQ(text.str(), "\"record\"\n");
    std::system(("rm -rf '" + dir + "'").c_str());
}

// A file that cannot be opened leaves the console writing where it wrote: the message and what
// follows go on in the file redirected to before, after what it holds.
TEST_F(ShellTest, ARedirectionThatCannotOpenLeavesTheOutputWhereItWent)
{
    const std::string dir = ::testing::TempDir() + "shell_redirect_" + std::to_string(getpid());
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
    const std::string file = dir + "/r.txt";
    DbgAddCommands(GeneralCommandSet());
    for (const char* word : {">", ">>"}) {
        SCOPED_TRACE(word);
        RunCommandLine(("> " + file + "\n").c_str());
        RunCommandLine("echo one\n");
        // The failed redirection returns 1, so the commands after it go on.
        EXPECT_EQ(RunCommandLine((std::string(word) + " /nonexistent/x\n").c_str()), 1);
        RunCommandLine("echo two\n");
        EXPECT_EQ(Run(""), ""); // back on standard error: the file is put in place
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        const std::string said = text.str();
        const std::string message = std::string(ConsolePromptName()) + " redirectout(" + word +
                                    "): could not open \"/nonexistent/x\": No such file or directory\n";
        // The file also shows each command before its output, so the first "one" may be the one in
        // the echoed command. For "two" the search runs from the end, and its 4 bytes must be the
        // last in the file, which proves that nothing was written after it.
        const size_t one = said.find("one\n"), at = said.find(message), two = said.rfind("two\n");
        EXPECT_NE(one, std::string::npos) << said;
        EXPECT_NE(at, std::string::npos) << said;
        EXPECT_NE(two, std::string::npos) << said;
        EXPECT_TRUE(one < at && at < two && two + 4 == said.size()) << said;
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST_F(ShellTest, VerboseEchoAndRedirectionEcho)
{
    SetConsoleVerbose(true);
    EXPECT_EQ(Run("only\n"), "# only\n");
    // In a redirection file each command is shown before its output.
    FILE* out = std::tmpfile();
    SetConsoleOut(out);
    RunCommandLine("nosuch\n");
    // Two echoes meet here: the "# " line comes from verbose mode, and the bare command is what a
    // redirection file shows anyway. The error message comes last.
    EXPECT_EQ(ReadAll(out), "# nosuch\nnosuch\n: command \"nosuch\" not found\n");
    SetConsoleOut(stderr); // closes the file
    SetConsoleVerbose(false);
    EXPECT_EQ(Run(""), "");
}

TEST_F(ShellTest, CommandFileStackHoldsTen)
{
    std::string sub = ::testing::TempDir() + "shell_stack_" + std::to_string(getpid()) + ".txt";
    { std::ofstream(sub) << "only\n"; }
    FILE* out = std::tmpfile();
    SetConsoleOut(out);
    EXPECT_EQ(PushCommandFile("/nonexistent/file"), 0);
    EXPECT_EQ(CommandFileDepth(), 0);
    const std::string folder = ::testing::TempDir();
    // A directory can be opened for reading on Linux and fails only when read, so a successful
    // open alone does not prove that there is a command file to push.
    EXPECT_EQ(PushCommandFile(folder.c_str()), 0);
    EXPECT_EQ(CommandFileDepth(), 0);
    for (int i = 0; i < kMaxCommandFileDepth; ++i)
        ASSERT_EQ(PushCommandFile(sub.c_str()), 1);
    // The literal 10 pins the value of the constant used in the loop: changing
    // kMaxCommandFileDepth makes this check fail.
    EXPECT_EQ(CommandFileDepth(), 10);
    EXPECT_EQ(PushCommandFile(sub.c_str()), 0);
    EXPECT_EQ(CommandFileDepth(), 10);
    // Pops until a call reports 0. One more pop on the empty stack must also give 0 and must not
    // take the depth below zero.
    while (PopCommandFile()) {
    }
    EXPECT_EQ(PopCommandFile(), 0);
    EXPECT_EQ(CommandFileDepth(), 0);
    std::string text = ReadAll(out);
    SetConsoleOut(stderr);
    EXPECT_NE(text.find("FStack: too many stack levels\n"), std::string::npos);
    EXPECT_NE(text.find("FStack: could not open file \"/nonexistent/file\"\n"), std::string::npos);
    EXPECT_NE(text.find("FStack: could not open file \"" + folder + "\"\n"), std::string::npos);
}

// ---- General commands --------------------------------------------------------------------------

TEST(HelpPattern, Matches)
{
    // Without a star the whole keyword must be equal, case included. With one, the text before and
    // after it must match the two ends without overlapping: symf*file needs at least 8 characters,
    // so symfile with 7 fails. In a** one star is the wildcard and the other is literal, so a*
    // matches and ab does not.
    struct {
        const char* keyword;
        const char* pattern;
        bool match;
    } cases[] = {
        {"symloadfile", "sym*", true}, {"symsave", "sym*", true}, {"loadsym", "sym*", false},
        {"symloadfile", "*file", true}, {"symloadfile", "sym*file", true}, {"symfile", "symf*file", false},
        {"echo", "echo", true}, {"echo", "ech", false}, {"Echo", "echo", false}, {"a/b/echo", "echo", true},
        {"a/b/echo", "a/b/echo", false}, {"anything", "*", true}, {"a*b", "a*", true}, {"ab", "a**", false},
        {"a*", "a**", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchCommandPattern(c.keyword, c.pattern), c.match) << c.keyword << " ~ " << c.pattern;
}

TEST(GeneralCommands, FlagsAndEcho)
{
    ResetConsoleForTests();
    DbgAddCommands(GeneralCommandSet());
    FILE* out = std::tmpfile();
    SetConsoleOut(out);
    EXPECT_TRUE(IsLoadSaveProgressOn());
    RunCommandLine("verbose -progress");
    EXPECT_FALSE(IsLoadSaveProgressOn());
    EXPECT_FALSE(ConsoleVerbose());
    RunCommandLine("verbose +progress");
    EXPECT_TRUE(IsLoadSaveProgressOn());
    RunCommandLine("verbose yes");
    EXPECT_TRUE(ConsoleVerbose());
    // A word that is neither yes nor no leaves verbose as it was. "panicsave" below differs:
    // there, x switches the setting off.
    RunCommandLine("verbose maybe");
    EXPECT_TRUE(ConsoleVerbose());
    RunCommandLine("verbose no");
    EXPECT_FALSE(ConsoleVerbose());
    RunCommandLine("panicsave yes");
    EXPECT_TRUE(IsPanicSaveOn());
    RunCommandLine("panicsave x");
    EXPECT_FALSE(IsPanicSaveOn());
    std::string before = ReadAll(out);
    RunCommandLine("echo;echo a,b 'c d';coredump y;record;timestamp");
    // ReadAll starts from the beginning of the file again, so the part already seen is cut off by
    // its length.
    std::string all = ReadAll(out).substr(before.size());
    // In a file each command is shown before its output.
    EXPECT_NE(all.find("echo\n"), std::string::npos);
    // Commands given without a line end are echoed without one, so the output follows the command
    // directly on the same line.
    EXPECT_NE(all.find("echo a,b 'c d'a b c d\n"), std::string::npos) << all;
    EXPECT_NE(all.find("recordNo record file open\n"), std::string::npos) << all;
    EXPECT_NE(all.find("timestamp1"), std::string::npos) << all;
    int quit = RunCommandLine("quit");
    EXPECT_EQ(quit, -1);
    SetConsoleOut(stderr); // closes the file
    ResetConsoleForTests();
}

// "!" runs the line through the shell; a command that fails or does not exist is told with its
// return code and fails, which ends a "-xrnflow" batch.
TEST(GeneralCommands, ShellCommandTellsFailures)
{
    const std::string marker = ::testing::TempDir() + "shell_bang_" + std::to_string(getpid()) + ".txt";
    // Removes a marker left from before, so that finding the file at the end proves the shell
    // really ran touch.
    std::remove(marker.c_str());
    const struct {
        std::string line;
        bool xrnflow;
        // A failing command gives 1 outside a batch and -1 inside one, and the batch counts as
        // failed exactly in the cases that expect -1.
        int result;
        const char* told; // nullptr: nothing written
    } cases[] = {
        {"! touch " + marker, true, 1, nullptr},
        {"! true", false, 1, nullptr},
        {"! exit 3", false, 1, "!: the command \"exit 3\" fails with return code 3.\n"},
        {"! exit 3", true, -1, "!: the command \"exit 3\" fails with return code 3.\n"},
        {"! /no/such/program -x", true, -1, "!: the command \"/no/such/program -x\" fails with return code 127.\n"},
        {"! kill -TERM $$", true, -1, "fails with return code 143.\n"},
    };
    for (const auto& c : cases) {
        ResetConsoleForTests();
        DbgAddCommands(GeneralCommandSet());
        FILE* out = std::tmpfile();
        SetConsoleOut(out);
        XrnFlowMode = c.xrnflow;
        const int result = RunCommandLine(c.line.c_str());
        XrnFlowMode = false;
        const std::string text = ReadAll(out);
        SetConsoleOut(stderr);
        EXPECT_EQ(result, c.result) << c.line;
        EXPECT_EQ(ConsoleBatchFailed(), c.result == -1) << c.line;
        if (c.told)
            EXPECT_NE(text.find(c.told), std::string::npos) << c.line << ": " << text;
        else
            EXPECT_EQ(text.find("fails with return code"), std::string::npos) << c.line << ": " << text;
    }
    EXPECT_EQ(access(marker.c_str(), F_OK), 0);
    std::remove(marker.c_str());
    ResetConsoleForTests();
}

} // namespace

namespace {

// Rows with the usage "Title" are headings: their keyword is printed between asterisks and they do
// not count as matches.
const DbgCommand kScriptLike[] = {
    {1, "File commands", 0, 0, "Title"}, {28, "symloadfile", 1, 1, "file"}, {29, "symsave", 0, 1, "[file]"},
    {1, "Model commands", 0, 0, "Title"}, {40, "tools/addnode", 2, 4, "name type"}, {0, nullptr, 0, 0, nullptr},
};

// A set needs an executor, but help is answered from the tables, so this one has nothing to do.
int ExecNothing(int, int, char**)
{
    return 1;
}

class HelpListing : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetConsoleForTests();
        DbgAddCommands(GeneralCommandSet());
        std::snprintf(script_.name, sizeof script_.name, "TAV 12.2");
        script_.table = kScriptLike;
        script_.executor = ExecNothing;
        // Registered after the general set, so its commands come first in the listings.
        DbgAddCommands(&script_);
    }
    void TearDown() override { ResetConsoleForTests(); }
    // The listing written to a redirection file (no pager), without the echoed command (which a
    // shorthand such as "?x" has rewritten to "? x").
    std::string Help(const char* command)
    {
        FILE* out = std::tmpfile();
        SetConsoleOut(out);
        RunCommandLine(command);
        std::string text = ReadAll(out);
        SetConsoleOut(stderr);
        // The cut relies on the command holding no tab, or the echo would be taken for the header.
        // If no tab is written at all, substr throws and the test fails.
        return text.substr(text.find('\t')); // the listing starts with the header's tab
    }
    DbgCommandSet script_{};
};

const char* const kHeader = "\tCmdName     MinArgs MaxArgs \tUsage\n";

TEST_F(HelpListing, PatternShowsMatchingRowsWithoutTitles)
{
    // The general set has no matching row, so even its name is left out.
    EXPECT_EQ(Help("help sym*"), std::string(kHeader) +
                                     "TAV 12.2\n"
                                     "   symloadfile               1,  1,\tfile\n"
                                     "   symsave                   0,  1,\t[file]\n");
    // Only the part after the last "/" is compared.
    EXPECT_EQ(Help("?addnode"), std::string(kHeader) + "TAV 12.2\n   tools/addnode             2,  4,\tname type\n");
}

TEST_F(HelpListing, PatternMatchingOnlyATitle)
{
    // A matching title is printed together with its set's name, yet the listing still ends in "No
    // match", because titles are not commands.
    EXPECT_EQ(Help("help Model*"),
              std::string(kHeader) + "TAV 12.2\n\n*** Model commands ***\n\n\"Model*\", No match.\n");
    EXPECT_EQ(Help("help zz"), std::string(kHeader) + "\"zz\", No match.\n");
}

TEST_F(HelpListing, StarListsEverySetLastRegisteredFirst)
{
    std::string all = Help("help *");
    // Searching backwards from position 0 can match at the start alone, so this tests how the
    // listing begins.
    EXPECT_EQ(all.rfind(std::string(kHeader) + "TAV 12.2\n\n*** File commands ***\n\n   symloadfile", 0), 0u) << all;
    size_t general = all.find("*** General ***\n");
    ASSERT_NE(general, std::string::npos);
    EXPECT_LT(all.find("*** Model commands ***"), general);
    EXPECT_NE(all.find("   verbose                   1,  1,\ty/n/-progress/+progress\n"), std::string::npos);
    EXPECT_NE(all.find("   !                         1, 20,\tunixcmd [args]\n"), std::string::npos);
    // Without a pattern the sets are separated by an empty line.
    std::string plain = Help("help");
    EXPECT_NE(plain.find("name type\n\n*** General ***\n"), std::string::npos) << plain;
}

TEST(Registration, ThirtySetsAtMost)
{
    ResetConsoleForTests();
    // Static storage keeps the sets alive for as long as they are registered.
    static DbgCommandSet sets[31];
    // Just the end row, so no keywords can clash between the thirty sets.
    static const DbgCommand empty[] = {{0, nullptr, 0, 0, nullptr}};
    for (int i = 0; i < 30; ++i) {
        std::snprintf(sets[i].name, sizeof sets[i].name, "set%d", i);
        sets[i].table = empty;
        sets[i].executor = ExecNothing;
        EXPECT_EQ(DbgAddCommands(&sets[i]), 0);
    }
    // A copy is a separate set at its own address, so the refusal below is about the number of
    // sets. It returns -1 and leaves the 30 registered ones in place.
    sets[30] = sets[0];
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(DbgAddCommands(&sets[30]), -1);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("too many command sets"), std::string::npos);
    EXPECT_EQ(RegisteredCommandSetCount(), 30);
    ResetConsoleForTests();
}

} // namespace

namespace {

// The handler decides once per process, so each case runs in a child process of its own; the
// child points standard output at standard error, where the death-test matcher looks.
void EmitInChild(bool enable, QtMsgType kind, const char* text)
{
    // The variable must be settled before the handler's first call, as later changes would come
    // too late for its single decision.
    if (enable)
        setenv("TAV_ENABLE_CONSOLE_DEBUG_INFO", "", 1);
    else
        unsetenv("TAV_ENABLE_CONSOLE_DEBUG_INFO");
    // Empties the buffer while standard output still goes to its old place; text left in it would
    // otherwise turn up in the output being matched.
    std::fflush(stdout);
    dup2(2, 1);
    // The two brackets frame what the handler writes, so "<>" proves that it wrote nothing.
    std::fputs("<", stderr);
    ConsoleMessageHandler(kind, QMessageLogContext(), QString::fromUtf8(text));
    // Standard output may be buffered, so it is flushed before the closing bracket to keep the
    // order of the text.
    std::fflush(stdout);
    std::fputs(">", stderr);
    std::exit(0);
}

TEST(ConsoleMessageHandlerDeathTest, DebugOutputOnlyWhenAsked)
{
    // In this style the test program is started afresh for each child, so no decision made earlier
    // in the parent process is inherited.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(EmitInChild(true, QtDebugMsg, "hello debug"), ::testing::ExitedWithCode(0), "<hello debug\n>");
    EXPECT_EXIT(EmitInChild(true, QtWarningMsg, "a warning"), ::testing::ExitedWithCode(0), "<a warning\n>");
    // Critical messages are not shown even with the output enabled, unlike debug and warning
    // messages.
    EXPECT_EXIT(EmitInChild(true, QtCriticalMsg, "critical"), ::testing::ExitedWithCode(0), "<>");
    EXPECT_EXIT(EmitInChild(false, QtDebugMsg, "hello debug"), ::testing::ExitedWithCode(0), "<>");
    // A fatal message is written and then ends the process inside the handler, so the expected
    // text has no closing bracket and the exit is not a normal one with code 0.
    EXPECT_DEATH(EmitInChild(true, QtFatalMsg, "fatal end"), "<fatal end\n");
}

} // namespace
