// Tests of symmatch: selection, printing, quoting, table frame and command-line errors, driven
// through the program's whole run over small command-file texts.
#include "tools/symmatch/symmatch.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ios>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

namespace {

using symmatch::Run;

// Holds what one run leaves behind, so a test can check the status, the printed rows and the error
// text together.
struct RunResult {
    int status;
    std::string out;
    std::string err;
};

// Runs the tool in memory on input, without a process or a file. A failed run comes back as a
// status and error text like a good one, so the same helper serves both the output and the error
// tests.
RunResult RunOn(const std::vector<std::string>& args, const std::string& input)
{
    std::istringstream in(input);
    std::ostringstream out, err;
    // The program name goes in apart from args, so args begins with the first option. The error
    // texts expected further down start with this same name; changing it here breaks them.
    const int status = Run(args, "symmatch", in, out, err);
    return {status, out.str(), err.str()};
}

const char* const kArcs =
    "# arcs\n"
    "addnode <type> \"Supply\" <name> \"A\"\n"
    "addarc <commodity> \"Widget\" <from> \"A\" <to> \"B\" <flow> 5 <cost> 1.5\n"
    "addarc <commodity> 'Widget' <from> `Plant` <to> \"B\" <flow> 105 <fixed> True\n"
    "addarc <commodity> \"Widget\" <from> \"Plant2\" <to> \"B\" <flow> 21.53\n"
    "addarc <commodity> \"Widget\" <from> \"MyPlant\" <to> \"C\" <flow> 2.5\n"
    "addarc <commodity> \"Widget\" <from> \"P(1)\" <to> \"C\" <flow> 15\n";

// One run that must succeed: the arguments, the command-file text and the exact output. The text
// members are plain pointers, so they must point at string literals or other storage that outlives
// the test run.
struct Case {
    // Becomes the last part of the test's name, so it must be unique within the suite and hold
    // only letters, digits and underscores, as GoogleTest requires.
    const char* name;
    std::vector<std::string> args;
    // Turned into a std::string up to its first NUL, so a text with an embedded NUL byte would be
    // cut there.
    const char* input;
    // Compared byte for byte, including separators and the final newline. Empty means that no row
    // is printed, which still counts as a successful run.
    const char* out;
};

// Test listings show the case name, not the bytes of the record.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Adds nothing to the base class; it exists to give the parameterised test and its case list a
// common suite name.
class SymmatchOutput : public testing::TestWithParam<Case> {};

// Checks that err is empty as well as the status, so a warning printed by a run that otherwise
// succeeds also fails. The checks don't stop at the first failure, so a single run shows every
// difference.
TEST_P(SymmatchOutput, PrintsSelectedFields)
{
    const Case& c = GetParam();
    const RunResult r = RunOn(c.args, c.input);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, c.out);
}

// Positional tags have the subtlest rule here: a row is dropped when the last positional tag asked
// for is number zero, and a tag without a number, such as @x, counts as zero. For "addnodetoset S
// A", @0 @1 prints S, while @1 @0 prints nothing. They also give words only when the command
// criterion comes first. In the byte order mark case the literal is split after \xBF, because the
// letters a, d, d that follow are hex digits and would otherwise join the escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, SymmatchOutput,
    testing::Values(
        Case{"KeepsInputQuoting", {"-match", "command=addarc", "-print", "from", "to", "flow"}, kArcs,
             "\"A\" \"B\" 5\n\"Plant\" \"B\" 105\n\"Plant2\" \"B\" 21.53\n\"MyPlant\" \"C\" 2.5\n\"P(1)\" \"C\" 15\n"},
        Case{"OptionsInAnyOrder", {"-print", "<to>", "-match", "command=addarc", "from=A"}, kArcs, "\"B\"\n"},
        Case{"FieldsIsPrint", {"-match", "from=A", "-fields", "<to"}, kArcs, "\"B\"\n"},
        Case{"EveryCriterionMustHold", {"-match", "command=addarc", "to=C", "flow=^2", "-print", "from"}, kArcs,
             "\"MyPlant\"\n"},
        Case{"DotMakesARegex", {"-match", "flow=1.5", "-print", "flow"}, kArcs, "105\n21.53\n"},
        Case{"RegexAnchorsOnlyWhenAsked", {"-match", "from=^P", "-print", "from"}, kArcs, "\"Plant\"\n\"Plant2\"\n\"P(1)\"\n"},
        Case{"ParenthesesMatchThemselves",
             {"-match", "name=A(1)", "-print", "name"},
             "addnode <name> \"A(1)\"\naddnode <name> \"xA(1)y\"\naddnode <name> \"A1\"\n",
             "\"A(1)\"\n\"xA(1)y\"\n"},
        Case{"LiteralIsWholeText", {"-match", "from=Plant", "-print", "to"}, kArcs, "\"B\"\n"},
        Case{"LiteralCostNotRegex", {"-match", "cost=1", "-print", "from"}, kArcs, ""},
        Case{"OldPeriodKeywordSelectsNew",
             {"-match", "command=addphase", "-print", "name"},
             "addperiod <name> \"P1\"\naddphase <name> \"P0\"\n",
             "\"P1\"\n"},
        Case{"OldPeriodTagsRenamed",
             {"-match", "phase=P1", "-print", "<phasestodelay", "phase"},
             "addnode <name> \"D\" <period> \"P1\" <periodstodelay> 2\naddnode <name> \"E\" <phase> \"P1\"\n",
             "2 \"P1\"\n"},
        Case{"TagMustBeAtTagPosition",
             {"-match", "name=X", "-print", "name"},
             "usrmessage <name> <name> \"X\"\naddnode <type> <name> \"X\"\n",
             ""},
        Case{"TagAsLastWordFailsAndPrintsUnknown",
             {"-match", "command=addarc", "-print", "from", "to"},
             "addarc <from> \"A\" <to>\n",
             "\"A\" unknown\n"},
        Case{"CriterionOnTagWithoutValueFails", {"-match", "to=.*", "-print", "from"}, "addarc <from> \"A\" <to>\n", ""},
        Case{"DefaultsAndUnknown",
             {"-match", "command=addnode", "-print", "name", "min", "max", "cost", "undercost", "overcost", "fixed",
              "redcost", "flow"},
             "addnode <name> \"A\"\n",
             "\"A\" 0.0 infinity 0.0 infinity infinity False 0.0 unknown\n"},
        Case{"QuoteTextQuotesTextNotNumbers",
             {"-match", "command=addnode", "-quotetext", "-print", "name", "min", "max", "fixed", "flow", "x", "y"},
             "addnode <name> A <x> \"12\" <y> -3.5e2\naddnode <name> 5 <x> 7 <y> \"+1.5\"\n",
             "\"A\" 0.0 \"infinity\" \"False\" \"unknown\" \"12\" \"-3.5e2\"\n"
             "5 0.0 \"infinity\" \"False\" \"unknown\" 7 \"+1.5\"\n"},
        Case{"QuoteAllWinsOverNone",
             {"-quotenone", "-match", "command=addarc", "-quoteall", "-print", "from", "flow", "-quotetext"},
             "addarc <from> \"A\" <flow> 5\n",
             "\"A\" \"5\"\n"},
        Case{"QuoteNoneWinsOverText",
             {"-quotetext", "-match", "command=addarc", "-print", "from", "-quotenone", "flow"},
             "addarc <from> \"A\" <flow> 5\n",
             "A 5\n"},
        Case{"DoubledQuoteAllTakenOut",
             {"-quoteall", "-quoteall", "-match", "command=addarc", "-print", "from", "min"},
             "addarc <from> \"A\"\n",
             "\"A\" \"0.0\"\n"},
        Case{"QuotedWordsKeepBlanksAndUnclosedQuoteRunsToEnd",
             {"-match", "command=addnode", "-print", "name", "description"},
             "addnode <name> 'New York'<description> \"two words\n",
             "\"New York\" \"two words\"\n"},
        // A free text with double quotes, as the model writer keeps it between apostrophes, comes out
        // between the first quote character it does not hold, in every quoting mode that quotes.
        Case{"ValueWithDoubleQuotesKeepsOtherQuotes",
             {"-match", "command=addcommodity", "-print", "description", "family", "name"},
             "addcommodity <name> \"P\" <description> '3/4\" pipe' <family> `it's \"x\"`\n",
             "'3/4\" pipe' `it's \"x\"` \"P\"\n"},
        Case{"QuoteAllValueWithDoubleQuotes",
             {"-quoteall", "-match", "command=addcommodity", "-print", "description", "name"},
             "addcommodity <name> P <description> '3/4\" pipe'\n",
             "'3/4\" pipe' \"P\"\n"},
        Case{"EmptyQuotedValue", {"-match", "command=addnode", "-print", "description", "name"},
             "addnode <description> \"\" <name> N\n", "\"\" N\n"},
        Case{"CrLfLines", {"-match", "command=addarc", "-print", "from", "flow"},
             "addarc <from> \"A\" <flow> 5\r\naddarc <flow> 6 <from> \"B\r\n", "\"A\" 5\n\"B\" 6\n"},
        // As the command-file reader: a byte order mark begins the file only, not a later line.
        Case{"ByteOrderMarkBeforeTheFirstCommand", {"-match", "command=addperiod", "-print", "name"},
             "\xEF\xBB\xBF" "addperiod <name> \"P1\"\n\xEF\xBB\xBF" "addperiod <name> \"P2\"\naddperiod <name> P3\n",
             "\"P1\"\nP3\n"},
        Case{"BlankLinesNeverSelected", {"-match", "command=.*", "-print", "@1"},
             "\n   \t\n# note here\n", "note\n"},
        Case{"SeparatorTab", {"-separator", "tab", "-match", "command=addarc", "-print", "from", "to"},
             "addarc <from> A <to> B\n", "A\tB\n"},
        Case{"SeparatorSemicolon", {"-match", "command=addarc", "-print", "from", "to", "-separator", ";"},
             "addarc <from> A <to> B\n", "A;B\n"},
        Case{"SeparatorSpaceAndText", {"-separator", "space", "-separator", "::", "-match", "command=addarc",
                                       "-print", "from", "to", "flow"},
             "addarc <from> A <to> B\n", "A::B::unknown\n"},
        Case{"PositionalWords", {"-match", "command=addnodetoset", "-print", "@1", "@2", "@3"},
             "addnodetoset \"Set1\" \"A\"\naddnodetoset \"Set1\" \"B\" \"id-B\"\naddnode <name> \"A\"\n",
             "\"Set1\" \"A\" unknown\n\"Set1\" \"B\" \"id-B\"\n"},
        Case{"CriterionTagsAreNeverPositional", {"-match", "@1=Set1", "command=addnodetoset", "-print", "@1"},
             "addnodetoset \"Set1\" \"A\"\n", ""},
        Case{"PositionalOnlyWithCommandFirst", {"-match", "name=A", "command=addnode", "-print", "@1", "name"},
             "addnode <name> \"A\"\n", "unknown \"A\"\n"},
        Case{"PositionalZeroAloneDrops", {"-match", "command=addnodetoset", "-print", "@0"},
             "addnodetoset S A\n", ""},
        Case{"PositionalZeroThenOne", {"-match", "command=addnodetoset", "-print", "@0", "@1"},
             "addnodetoset S A\n", "S\n"},
        Case{"PositionalOneThenZeroDrops", {"-match", "command=addnodetoset", "-print", "@1", "@0"},
             "addnodetoset S A\n", ""},
        Case{"PositionalWithoutNumberIsZero", {"-match", "command=addnodetoset", "-print", "@2", "@x"},
             "addnodetoset S A\n", ""},
        Case{"ZeroAsLastPositionalDropsEvenBeforeTags", {"-match", "command=addnode", "-print", "@0", "name"},
             "addnode <name> A\n", ""},
        Case{"AddrootPrintsNothingForMissing",
             {"-match", "command=addroot", "-print", "PlanId", "@7", "description", "max"},
             "addroot <description> \"d\"\n", "\"d\" infinity\n"},
        Case{"AddrootWithNothingToPrintDropped", {"-match", "command=addroot", "-print", "PlanId"},
             "addroot <description> \"d\"\n", ""},
        Case{"TableFrame",
             {"-table", "addarc", "-match", "command=addarc", "from=A", "-print", "commodity", "from", "to", "flow"},
             kArcs, "$begintable 'addarc' <commodity> <from> <to> <flow> \n\"Widget\" \"A\" \"B\" 5\n$endtable\n"},
        Case{"TableFrameWithoutRows", {"-match", "command=addperiod", "-print", "phase", "-table", "addphase"},
             kArcs, "$begintable 'addphase' <period> \n$endtable\n"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// One command line that must be refused, with the status and message it must give.
struct ErrorCase {
    const char* name;
    std::vector<std::string> args;
    // The cases expect -1 for wrong usage and for an expression that does not compile, and -2 for
    // a criterion without an equals sign.
    int status;
    const char* err;  // exact text, or empty to expect the usage text
};

// GoogleTest finds this overload through the namespace of its argument, so it has to stay in the
// same namespace as ErrorCase.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class SymmatchErrors : public testing::TestWithParam<ErrorCase> {};

// The input holds a real addarc line, so a run that carried on after a bad command line could
// print a row and fail the check on out.
TEST_P(SymmatchErrors, ReportsAndReadsNothing)
{
    const ErrorCase& c = GetParam();
    const RunResult r = RunOn(c.args, "addarc <from> A\n");
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    // Looks at the first character to see whether err is empty. The usage text is built with the
    // name that RunOn passes, so the two can be compared whole.
    EXPECT_EQ(r.err, *c.err ? std::string(c.err) : symmatch::UsageText("symmatch"));
}

// Where two criteria are wrong, as with name and flow=[, the first decides both status and
// message. A bad expression is reported as typed: *(x) is shown without the backslashes added to
// its parentheses for matching.
INSTANTIATE_TEST_SUITE_P(
    Cases, SymmatchErrors,
    testing::Values(
        ErrorCase{"NoArguments", {}, -1, ""},
        ErrorCase{"OneArgument", {"-match"}, -1, ""},
        ErrorCase{"WordBeforeMode", {"from", "-match", "command=addarc", "-print", "from"}, -1, ""},
        ErrorCase{"TableLastWord", {"-match", "command=addarc", "-print", "from", "-table"}, -1, ""},
        ErrorCase{"SeparatorLastWord", {"-match", "command=addarc", "-print", "from", "-separator"}, -1, ""},
        ErrorCase{"NoPrintTags", {"-match", "command=addarc", "-table", "addarc"}, -1, ""},
        ErrorCase{"NoCriteria", {"-print", "from", "to"}, -1, ""},
        ErrorCase{"OnlyQuotingOptions", {"-quoteall", "-quoteall"}, -1, ""},
        ErrorCase{"MatchWithoutEquals", {"-match", "name", "-print", "from"}, -2,
                  "symmatch: error - bad match on \"name\"\n"},
        ErrorCase{"FirstErrorWins", {"-match", "name", "flow=[", "-print", "from"}, -2,
                  "symmatch: error - bad match on \"name\"\n"},
        ErrorCase{"BadRegex", {"-match", "flow=[1-", "-print", "from"}, -1,
                  "symmatch: bad match expression \"[1-\"\n"},
        ErrorCase{"BadRegexNamesValueWithoutEscapes", {"-match", "name=*(x)", "-print", "from"}, -1,
                  "symmatch: bad match expression \"*(x)\"\n"}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

TEST(SymmatchUsage, NamesTheProgram)
{
    const std::string usage = symmatch::UsageText("mytool");
    // rfind with position 0 can match only at the start, so this tests a prefix without searching
    // the whole text.
    EXPECT_EQ(usage.rfind("\nusage: mytool [options]\n", 0), 0u);
    EXPECT_NE(usage.find("\n\tExample:\n\n\tmytool -match command=addarc -print from to flow < model.sym\n"),
              std::string::npos);
    // Expects at least three characters; with a shorter text the subtraction would wrap and substr
    // would throw.
    EXPECT_EQ(usage.substr(usage.size() - 3), ".\n\n");
}

// Shows how a criterion is prepared before any line is read. The word is split at its first equals
// sign, so <from=a=b gives the value a=b. Old names are replaced in both halves: phase=addphase
// becomes <period> and addperiod. Parentheses, braces, & and @ get a backslash, but one already
// escaped does not get a second: A\(1) becomes A\(1\).
TEST(SymmatchCriterion, PreparesValues)
{
    struct Row {
        const char* word;
        const char* tag;
        const char* value;
        // False means comparison with the whole text. A-1 and A(1) count as expressions though
        // they look like plain names, while Plant and the empty value do not.
        bool isRegex;
    };
    const Row rows[] = {
        {"command=addarc", "<command>", "addarc", false},
        {"<from>=Plant", "<from>", "Plant", false},
        {"<from=a=b", "<from>", "a=b", false},
        {"phase=addphase", "<period>", "addperiod", false},
        {"name=A-1", "<name>", "A-1", true},
        {"name=A(1)", "<name>", "A\\(1\\)", true},
        {"name=A\\(1)&{x}@", "<name>", "A\\(1\\)\\&\\{x\\}\\@", true},
        {"name=", "<name>", "", false},
    };
    for (const Row& row : rows) {
        // The -print x is needed because a command line without print tags is refused. The result
        // must stay alive while c refers into its criteria.
        const symmatch::ParseResult p = symmatch::ParseArguments({"-match", row.word, "-print", "x"}, "symmatch");
        ASSERT_EQ(p.status, 0) << row.word;
        // An ASSERT rather than an EXPECT, since front() on an empty vector is undefined.
        ASSERT_EQ(p.options.criteria.size(), 1u);
        const symmatch::MatchCriterion& c = p.options.criteria.front();
        EXPECT_EQ(c.tag, row.tag) << row.word;
        EXPECT_EQ(c.value, row.value) << row.word;
        EXPECT_EQ(c.isRegex, row.isRegex) << row.word;
    }
}

// Without the added backslashes {2} would be a repeat count, and the pattern would look for @@
// instead of the typed text. The second name is selected too, because an expression may match
// inside a longer value.
TEST(SymmatchCriterion, EscapedCharactersMatchThemselves)
{
    const RunResult r = RunOn({"-match", "name=a&b@{2}", "-print", "name"},
                              "addnode <name> a&b@{2}\naddnode <name> xa&b@{2}y\naddnode <name> abb\n");
    EXPECT_EQ(r.out, "a&b@{2}\nxa&b@{2}y\n");
}

// The pattern holds the two bytes C3 BC, so the first name is selected. The second has the single
// byte FC at that place and the third a plain u, and neither matches.
TEST(SymmatchCriterion, MatchesBytesOutsideAscii)
{
    // Latin-1 and UTF-8 names both pass through untouched.
    const RunResult r = RunOn({"-match", "name=^M\xc3\xbc.*", "-print", "name"},
                              "addnode <name> \"M\xc3\xbcnchen\"\naddnode <name> \"M\xfc\"\naddnode <name> Mu\n");
    EXPECT_EQ(r.out, "\"M\xc3\xbcnchen\"\n");
}

// A quote character starts a new word even without a blank before it, so "a b"'c'`d e` gives three
// words. An empty pair of quotes is still a word, and an unclosed quote takes everything to the
// end, including the trailing blank.
TEST(SymmatchWords, SplitsAtBlanksAndQuotes)
{
    const std::vector<symmatch::Word> w =
        symmatch::SplitWords("  addnode\t<name> \"a b\"'c'`d e` \"\" <x> \"open end ");
    // Stops the test on a wrong count, because the loop below indexes w by the positions of
    // expect.
    ASSERT_EQ(w.size(), 8u);
    const std::vector<std::pair<std::string, bool>> expect = {
        {"addnode", false}, {"<name>", false}, {"a b", true}, {"c", true},
        {"d e", true},      {"", true},        {"<x>", false}, {"open end ", true}};
    for (std::size_t i = 0; i < expect.size(); ++i) {
        EXPECT_EQ(w[i].text, expect[i].first) << i;
        EXPECT_EQ(w[i].quoted, expect[i].second) << i;
    }
    // A line of blanks gives no words at all, not one empty word.
    EXPECT_TRUE(symmatch::SplitWords(" \t ").empty());
}

// Each bracket is added only if it is missing, so <from, from> and from agree. The rename covers
// phase and phasestodelay, but addphase stays as it is: it is a command name, replaced when it is
// a criterion's value and not when it is a tag. Positional tags are bracketed too, giving <@3>,
// and an empty name gives <>.
TEST(SymmatchTags, BracketsAndRenames)
{
    const std::pair<const char*, const char*> rows[] = {
        {"from", "<from>"}, {"<from", "<from>"}, {"from>", "<from>"}, {"<from>", "<from>"},
        {"phase", "<period>"}, {"<phasestodelay>", "<periodstodelay>"}, {"", "<>"}, {"@3", "<@3>"},
        {"addphase", "<addphase>"},
    };
    for (const auto& [in, out] : rows) {
        EXPECT_EQ(symmatch::NormalizeTag(in), out) << in;
    }
}

// The field after the long name matters as much as the name: a reader that cut or split the line
// would lose <x> or put it on another row.
TEST(SymmatchInput, LongLinesStayWhole)
{
    const std::string name(10000, 'n');
    const RunResult r = RunOn({"-match", "command=addnode", "-print", "name", "x"},
                              "addnode <name> " + name + " <x> 1\n");
    EXPECT_EQ(r.out, name + " 1\n");
}

// Gives its text, then fails the next read as a disk that cannot be read would.
class FailingInput : public std::streambuf {
public:
    // Members are initialised before the constructor body runs, so the pointers can be taken from
    // text_. They must not be taken from the parameter, which has been moved from.
    explicit FailingInput(std::string text) : text_(std::move(text))
    {
        setg(text_.data(), text_.data(), text_.data() + text_.size());
    }

protected:
    // Called once the whole text has been consumed. Standard stream reads catch an exception
    // thrown here and set badbit, which is how a failed read differs from a normal end of input;
    // returning eof would look like the latter.
    int_type underflow() override
    {
        // Set before the throw so that the reason is there when the error is reported; the
        // expected message ends with the system's text for EIO.
        errno = EIO;
        throw std::ios_base::failure("read error");
    }

private:
    // Owns the characters that the get area points into, so it must not be changed or reallocated
    // after construction.
    std::string text_;
};

// The second line has no newline, so the read fails in the middle of it. Its row must not be
// printed, though all its characters were delivered, while the row for A stays in the output.
TEST(SymmatchInput, ReadErrorFailsAfterTheLinesBeforeIt)
{
    FailingInput buffer("addarc <from> \"A\" <to> \"B\"\naddarc <from> \"C\"");
    std::istream in(&buffer);
    std::ostringstream out, err;
    // Calls Run directly because RunOn builds its own string stream, which cannot fail in this
    // way.
    const int status =
        symmatch::Run({"-table", "T", "-match", "command=addarc", "-print", "from"}, "symmatch", in, out, err);
    EXPECT_EQ(status, symmatch::kStatusInput);
    // The table is left open: its rows are not all there.
    EXPECT_EQ(out.str(), "$begintable 'T' <from> \n\"A\"\n");
    EXPECT_EQ(err.str(), "symmatch: could not read the input: Input/output error\n");
}

}  // namespace
