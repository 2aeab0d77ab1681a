// Tests of smartstrip: header reading, data lines, quoting, the prolog and the input errors,
// driven through the program's whole run over small solution-file texts.
#include "tools/smartstrip/smartstrip.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ios>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

namespace {

// What one run leaves behind. Nearly all tests here pass argument words and a small input text to
// RunOn, which drives the whole program over string streams, and then compare the exit status and
// both output texts with exact expectations. The remaining ones call the splitter, the usage text
// or the prolog data directly, or hand Run a stream that fails.
struct RunResult {
    int status;
    std::string out;
    std::string err;
};

// Fixed values make the prolog text predictable. The invoked word differs on purpose from the
// program name RunOn passes: the prolog shows "./bin/smartstrip", while messages begin with
// "smartstrip:".
const smartstrip::PrologInfo kInfo{"planner", "2026/12/14/09/30/05", "./bin/smartstrip"};

RunResult RunOn(const std::vector<std::string>& args, const std::string& input)
{
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = smartstrip::Run(args, "smartstrip", kInfo, in, out, err);
    return {status, out.str(), err.str()};
}

// One block as the report query writer leaves it: names and types each followed by a tab.
const std::string kHeader =
    "# Start of output for smart graph: /q/flows.qry\n"
    "# addroot <supplyPlanName> \"\" <demandPlanName> \"\" <planId> \"\" <description> \"\"\n"
    "FieldNames:Location\tDate\tFlow\t\n"
    "FieldTypes:String\tDate\tNumber\t\n"
    "PeriodValues:P1\tP2\t\n";
const std::string kBlock = kHeader +
                           "Factory1\t2024/01/05\t12.5\t### addnode <name>,,addnode <flow>,\n"
                           "Factory 2\t2024/01/12\t7\t### ,,,\n"
                           "# End of output for smart graph: /q/flows.qry\n";

struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    std::string out;
};

// Test listings show the case name, not the bytes of the record.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class SmartstripOutput : public testing::TestWithParam<Case> {};

// The status is checked together with the error text, so a refused line shows its message in the
// test failure.
TEST_P(SmartstripOutput, WritesTable)
{
    const Case& c = GetParam();
    const RunResult r = RunOn(c.args, c.input);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, c.out);
}

// A repeated -separator overrides the earlier one. With -quote only Number fields stay bare;
// untyped ones are quoted. A field that is just two quotes is not wrapped again, but x"" becomes
// "x""". The comment starts at the first "### " that follows a tab, so "y ### z" stays one field.
// A second header block replaces names and types: 4 is then a number and stays bare. Without any
// data line, -wexheader writes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, SmartstripOutput,
    testing::Values(
        Case{"DefaultTab", {}, kBlock, "Factory1\t2024/01/05\t12.5\nFactory 2\t2024/01/12\t7\n"},
        Case{"Semicolon", {"-separator", "semicolon"}, kBlock, "Factory1;2024/01/05;12.5\nFactory 2;2024/01/12;7\n"},
        Case{"QuoteAllButReal", {"-separator", "semicolon", "-quote"}, kBlock,
             "\"Factory1\";\"2024/01/05\";12.5\n\"Factory 2\";\"2024/01/12\";7\n"},
        Case{"TabWordAndOtherText", {"-separator", ";", "-separator", "tab", "-separator", ", "}, kBlock,
             "Factory1, 2024/01/05, 12.5\nFactory 2, 2024/01/12, 7\n"},
        Case{"NamedTabWord", {"-separator", "semicolon", "-separator", "tab"}, kBlock,
             "Factory1\t2024/01/05\t12.5\nFactory 2\t2024/01/12\t7\n"},
        Case{"AllTypeLetters", {"-quote", "-separator", ","},
             "FieldNames:a\tb\tc\td\te\tf\tg\t\nFieldTypes:Boolean\tYesNo\tDate\tPeriodValues:\tNumber\tString\tSx\t\n"
             "True\tY\t2024/01/05\tP1\t1.5\tx\ty\t### \n",
             "\"True\",\"Y\",\"2024/01/05\",\"P1\",1.5,\"x\",\"y\"\n"},
        Case{"UntypedFieldsAreQuoted", {"-quote"}, "FieldNames:a\tb\t\n1\t2\t### \n", "\"1\"\t\"2\"\n"},
        Case{"EmptyTextStaysTwoQuotes", {"-quote", "-separator", ";"},
             "FieldNames:a\tb\t\nFieldTypes:S\tN\t\n\"\"\t3\t### \nx\"\"\t4\t### \n", "\"\";3\n\"x\"\"\";4\n"},
        Case{"EmptyTextUnquoted", {"-separator", ";"}, "FieldNames:a\tb\t\nFieldTypes:S\tN\t\n\"\"\t3\t### \n",
             "\"\";3\n"},
        Case{"CommentCutAtFirstMarker", {"-separator", ";"},
             "FieldNames:a\tb\t\nFieldTypes:S\tS\t\nx\ty ### z\t### p\t### q\n", "x;y ### z\n"},
        Case{"DataLineWithoutMarker", {"-separator", ";"},
             "FieldNames:a\tb\t\nFieldTypes:S\tS\t\nx\ty\t\nu\tv\n", "x;y\nu;v\n"},
        Case{"TwoTabsGiveEmptyField", {"-separator", ";"},
             "FieldNames:a\tb\tc\t\nFieldTypes:S\tS\tS\t\nx\t\tz\t### \n", "x;;z\n"},
        Case{"CrLfLines", {"-separator", ";", "-quote"},
             "# c\r\nFieldNames:a\tb\t\r\nFieldTypes:S\tN\t\r\nPeriodValues:P1\t\r\nx\t2\t### ,,\r\ny\t3\r\n",
             "\"x\";2\n\"y\";3\n"},
        Case{"LastLineWithoutLineEnd", {"-separator", ";"}, "FieldNames:a\tb\t\nx\ty\t### ", "x;y\n"},
        Case{"SecondBlockNewFields", {"-separator", ";", "-quote"},
             kBlock + "# Start of output for smart graph: /q/two.qry\nFieldNames:n\tm\t\nFieldTypes:N\tS\t\n"
                      "4\tw\t### ,,\n",
             "\"Factory1\";\"2024/01/05\";12.5\n\"Factory 2\";\"2024/01/12\";7\n4;\"w\"\n"},
        Case{"OnlyCommentsAndHeaders", {"-wexheader"}, kHeader, ""}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// One input that must be refused; the expected error text includes the line number and the blank
// line that ends the message.
struct ErrorCase {
    const char* name;
    std::string input;
    std::string out;  // what was written before the error
    std::string err;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class SmartstripErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(SmartstripErrors, StopsAtTheLine)
{
    const ErrorCase& c = GetParam();
    const RunResult r = RunOn({"-separator", "semicolon"}, c.input);
    EXPECT_EQ(r.status, -2);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SmartstripErrors,
    testing::Values(
        ErrorCase{"ShortDataLine", kHeader + "a\tb\t### ,,\nc\td\te\t### ,,\n", "",
                  "smartstrip: line 6 - Not enough fields.\n\n"},
        ErrorCase{"LongDataLineAfterGoodOne", kHeader + "a\tb\t1\t### \nc\td\te\tf\t### \nx\ty\t2\t### \n",
                  "a;b;1\n", "smartstrip: line 7 - Not enough fields.\n\n"},
        ErrorCase{"DataBeforeNames", "# only a comment\nx\t### \n", "", "smartstrip: line 2 - Not enough fields.\n\n"},
        ErrorCase{"BlankLineIsAShortDataLine", "FieldNames:a\tb\t\n\n", "",
                  "smartstrip: line 2 - Not enough fields.\n\n"},
        ErrorCase{"UnknownTypeLetter", "#\nPeriodValues:\t\nFieldNames:a\tb\t\nFieldTypes:S\tX\t\n", "",
                  "smartstrip: line 4 - Unknown field type.\n\n"},
        ErrorCase{"EmptyTypeText", "FieldNames:a\tb\t\nFieldTypes:\tS\t\n", "",
                  "smartstrip: line 2 - Unknown field type.\n\n"},
        ErrorCase{"FewerTypesThanNames", "FieldNames:a\tb\t\nFieldTypes:S\t\n", "",
                  "smartstrip: line 2 - FieldTypes line does not agree with FieldNames line.\n\n"},
        ErrorCase{"MoreTypesThanNames", "FieldNames:a\t\nFieldTypes:S\tS\t\n", "",
                  "smartstrip: line 2 - FieldTypes line does not agree with FieldNames line.\n\n"},
        ErrorCase{"CrLfCountsLines", "FieldNames:a\tb\t\r\n#\r\nPeriodValues:\r\nx\t### \r\n", "",
                  "smartstrip: line 4 - Not enough fields.\n\n"}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

// The prolog expected for kBlock with kInfo; only the delimiter varies. The input type "Number"
// appears as "real".
std::string Prolog(const std::string& delimiter)
{
    return "%%BeginProlog\n"
           "%%FieldNames: <Location> <Date> <Flow>\n"
           "%%FieldTypes: string date real\n"
           "%%FileType: delimited\n"
           "%%FieldDelimiter: <" + delimiter + ">\n"
           "%%Creator: planner\n"
           "%%CreatationDate: 2026/12/14/09/30/05\n"
           "%%CreatedBy: ./bin/smartstrip\n"
           "%%EndProlog\n";
}

// Comparing the whole output also proves that the second data line brings no second prolog.
TEST(SmartstripProlog, WrittenOnceBeforeFirstDataLine)
{
    const RunResult r = RunOn({"-wexheader", "-separator", "semicolon"}, kBlock);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, Prolog(";") + "Factory1;2024/01/05;12.5\nFactory 2;2024/01/12;7\n");
}

// A tab is written as the word "tab", other separators as they are. Only the front of the output
// is compared, so the rows after the prolog play no part.
TEST(SmartstripProlog, NamesTheTabAndOtherSeparators)
{
    EXPECT_EQ(RunOn({"-wexheader"}, kBlock).out.substr(0, Prolog("tab").size()), Prolog("tab"));
    EXPECT_EQ(RunOn({"-wexheader", "-separator", "||"}, kBlock).out.substr(0, Prolog("||").size()), Prolog("||"));
}

// The prolog goes out before the fields are counted: one name against two fields stops the run,
// yet the prolog is already there. Without a FieldTypes line the type is given as NULL. Searching
// backwards from position 0 tests whether the output starts with the text.
TEST(SmartstripProlog, WrittenEvenWhenTheFirstDataLineFails)
{
    const RunResult r = RunOn({"-wexheader"}, "FieldNames:a\t\nx\ty\t### \n");
    EXPECT_EQ(r.status, -2);
    EXPECT_EQ(r.out.rfind("%%BeginProlog\n%%FieldNames: <a>\n%%FieldTypes: NULL\n", 0), 0u);
}

TEST(SmartstripProlog, CurrentInfoHasDateShape)
{
    const smartstrip::PrologInfo info = smartstrip::CurrentPrologInfo("smartstrip");
    EXPECT_EQ(info.invokedAs, "smartstrip");
    // Fourteen digits and five slashes make 19 characters. The size is asserted first so that the
    // indexes below stay in range.
    ASSERT_EQ(info.date.size(), 19u) << info.date;
    for (std::size_t i : {4u, 7u, 10u, 13u, 16u}) {
        EXPECT_EQ(info.date[i], '/') << info.date;
    }
}

// The words are checked before any input is handled, so a wrong one leaves the output empty even
// though the input is good.
TEST(SmartstripArguments, UnknownWordGivesMessageAndUsage)
{
    const RunResult r = RunOn({"-quote", "-tab"}, kBlock);
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "smartstrip: unknown option \"-tab\".\n" + smartstrip::UsageText("smartstrip"));
}

// Unlike an unknown word, a missing value gives the usage text alone, with no message line before
// it.
TEST(SmartstripArguments, SeparatorWithoutValueGivesUsage)
{
    const RunResult r = RunOn({"-quote", "-separator"}, kBlock);
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, smartstrip::UsageText("smartstrip"));
}

TEST(SmartstripArguments, UsageNamesTheProgramThreeTimes)
{
    const std::string usage = smartstrip::UsageText("ss");
    EXPECT_EQ(usage.rfind("\nusage: ss [-separator sep] [-quote] [-wexheader]\n", 0), 0u);
    EXPECT_NE(usage.find("\tthen ss will substitute the tab or ';' character.\n"), std::string::npos);
    EXPECT_NE(usage.find("\n\tss < tav.smart > strip.out -separator semicolon -quote\n"), std::string::npos);
    // The last 16 characters are the closing words plus two line ends.
    EXPECT_EQ(usage.substr(usage.size() - 16), "to the output.\n\n");
}

TEST(SmartstripSplit, TrailingTabStartsNoPiece)
{
    using V = std::vector<std::string_view>;
    EXPECT_EQ(smartstrip::SplitTabs("a\tb\t"), (V{"a", "b"}));
    EXPECT_EQ(smartstrip::SplitTabs("a\tb"), (V{"a", "b"}));
    // The first tab ends an empty piece, the second ends "a", the third ends another empty piece,
    // and nothing starts after it because the text is over.
    EXPECT_EQ(smartstrip::SplitTabs("\ta\t\t"), (V{"", "a", ""}));
    EXPECT_EQ(smartstrip::SplitTabs(""), V{});
    EXPECT_EQ(smartstrip::SplitTabs("\t"), (V{""}));
}

// Field and comment are 9000 characters each; a line cut at some buffer size would lose the end of
// the value or let comment text through.
TEST(SmartstripInput, LongLinesStayWhole)
{
    const std::string value(9000, 'v');
    const RunResult r = RunOn({"-separator", ";"}, "FieldNames:a\tb\t\n" + value + "\t1\t### " + value + "\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, value + ";1\n");
}

// Gives its text, then fails the next read as a disk that cannot be read would.
class FailingInput : public std::streambuf {
public:
    explicit FailingInput(std::string text) : text_(std::move(text))
    {
        // The read area points straight into text_, so the text must not change while the stream
        // reads.
        setg(text_.data(), text_.data(), text_.data() + text_.size());
    }

protected:
    // Called once the text is used up. The stream catches the exception and sets its bad state,
    // whereas returning end of file would look like a normal end of input. errno is set first so
    // that the message can name the cause.
    int_type underflow() override
    {
        errno = EIO;
        throw std::ios_base::failure("read error");
    }

private:
    std::string text_;
};

// The last line "y\t2" has both fields but no line end when the read fails. It must not be
// written, since nobody can tell whether it is whole; the finished row before it stays.
TEST(SmartstripInput, ReadErrorFailsAfterTheLinesBeforeIt)
{
    FailingInput buffer("FieldNames:a\tb\t\nx\t1\t### c\ny\t2");
    std::istream in(&buffer);
    std::ostringstream out, err;
    const int status = smartstrip::Run({"-separator", ";"}, "smartstrip", kInfo, in, out, err);
    EXPECT_EQ(status, smartstrip::kStatusInput);
    EXPECT_EQ(out.str(), "x;1\n");
    EXPECT_EQ(err.str(), "smartstrip: could not read the input: Input/output error\n");
}

}  // namespace
