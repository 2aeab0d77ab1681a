// Parameter file lines: keys, conversions, clamps with their messages, and the log's parameter block.
#include "trimopt/parameters.h"

#include "capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <sstream>

using namespace trimopt;

namespace {

// A row is one small parameter file and its expected outcome: the text is read into a
// default-constructed Parameters, everything printed to std::cout must equal the messages exactly,
// and the check then looks at the stored values. Both halves matter, because some clamps end on
// the default itself: for maximum widths 3 the stored 5 is also what an untouched object holds,
// and only the message shows that the line was applied.
struct ParameterCase {
    // Becomes the last part of the GoogleTest test name, so it must be unique in the table and
    // hold only letters, digits and underscores.
    const char *name;
    const char *file;
    // An empty text asserts silence: the value was taken, or the line dropped, without a report.
    const char *messages;
    // Runs even when the messages differ, because that comparison is an EXPECT and not an ASSERT.
    std::function<void(const Parameters &)> check;
};

// Reads the text through a string stream, so no file on disk is needed, and returns what was
// printed meanwhile. The object is changed in place, so a second call with the same one would
// build on the values of the first.
std::string run(Parameters &p, const std::string &file)
{
    // Has to be in place before the reading starts, or the messages would be missed. It is given
    // std::cout only, so text sent to std::cerr would not reach the comparison.
    StreamCapture out(std::cout);
    std::istringstream in(file);
    p.readParameterLines(in);
    return out.text();
}

// Text that is no number counts as 0 and then meets the limits: six becomes 0, is below 5 and ends
// as 5 with the message. Blanks around the equals sign belong to the key and the value, so a key
// with a trailing blank is unknown and the time limit keeps its default of -1. The width pick set
// size passes through single precision: 12.1 is stored as about 12.1000004, and a comparison with
// the plain double 12.1 would fail.
const ParameterCase parameterCases[] = {
    {"MaxWidthsLow", "maximum widths in pattern=3\n", "Maximum widths in pattern cannot be less than 5.\n",
     [](const Parameters &p) { EXPECT_EQ(p.maxWidthsInPattern, 5); }},
    {"MaxWidthsHigh", "maximum widths in pattern=11\n", "Maximum widths in pattern cannot be more than 10.\n",
     [](const Parameters &p) { EXPECT_EQ(p.maxWidthsInPattern, 10); }},
    {"MaxWidthsNotANumber", "maximum widths in pattern=six\n", "Maximum widths in pattern cannot be less than 5.\n",
     [](const Parameters &p) { EXPECT_EQ(p.maxWidthsInPattern, 5); }},
    {"MaxWidthsInRange", "maximum widths in pattern=7\n", "",
     [](const Parameters &p) { EXPECT_EQ(p.maxWidthsInPattern, 7); }},
    {"SolverLowerCase", "solver=barrier\n", "Solver barrier invalid, using Dual by default.\n",
     [](const Parameters &p) { EXPECT_EQ(p.solver(), "Dual"); }},
    {"SolverBarrier", "solver=Barrier\n", "", [](const Parameters &p) { EXPECT_EQ(p.solver(), "Barrier"); }},
    {"TimeLimitTrailingText", "time limit=60s\n", "", [](const Parameters &p) { EXPECT_EQ(p.timeLimit, 0); }},
    {"BlanksAroundEquals", "time limit = 60\n", "Unknown Parameter: time limit  =  60\n",
     [](const Parameters &p) { EXPECT_EQ(p.timeLimit, -1); }},
    {"ValueWithEquals", "order file=a=b.data\n", "", [](const Parameters &p) { EXPECT_EQ(p.orderFile(), "a"); }},
    {"RunsOfEquals", "==output==/tmp/x.imp\n", "", [](const Parameters &p) { EXPECT_EQ(p.outputFile(), "/tmp/x.imp"); }},
    {"SeedNegative", "rand num gen seed=-5\n", "Random Number Generator Seed cannot be less than 0.\n",
     [](const Parameters &p) { EXPECT_EQ(p.randNumGenSeed, 0); }},
    {"SeedHigh", "rand num gen seed=20000\n", "Random Number Generator Seed cannot be greater than 10000.\n",
     [](const Parameters &p) { EXPECT_EQ(p.randNumGenSeed, 10000); }},
    {"PickSetZero", "width pick set size=0\n",
     "Width Pick Set Size cannot be less than or equal to 0.0%.\nSetting Width Pick Set Size to 1.0%.\n",
     [](const Parameters &p) { EXPECT_EQ(p.widthPickSetSize, 1.0); }},
    {"PickSetHigh", "width pick set size=150\n",
     "Width Pick Set Size cannot be greater than 100.0%.\nSetting Width Pick Set Size to 100.0%.\n",
     [](const Parameters &p) { EXPECT_EQ(p.widthPickSetSize, 100.0); }},
    {"PickSetSinglePrecision", "width pick set size=12.1\n", "",
     [](const Parameters &p) { EXPECT_EQ(p.widthPickSetSize, static_cast<double>(12.1f)); }},
    {"NewPatternsLow", "new patterns per iteration=5\n", "New patterns per iteration cannot be less than 10.\n",
     [](const Parameters &p) { EXPECT_EQ(p.newPatternsPerIteration, 10); }},
    {"NewPatternsHigh", "new patterns per iteration=200000\n",
     "New patterns per iteration cannot be greater than 100000.\n",
     [](const Parameters &p) { EXPECT_EQ(p.newPatternsPerIteration, 100000); }},
    {"StopThresholdLow", "stop generating threshold=50\n", "Stop Generating Threshold cannot be less than 100.\n",
     [](const Parameters &p) { EXPECT_EQ(p.stopGeneratingThreshold, 100); }},
    {"StopThresholdHigh", "stop generating threshold=20000\n",
     "Stop Generating Threshold cannot be greater than 10000.\n",
     [](const Parameters &p) { EXPECT_EQ(p.stopGeneratingThreshold, 10000); }},
    // Numbers beyond the int or float range count as the huge values they are, not as 0.
    {"TimeLimitBeyondIntRange", "time limit=99999999999\n", "",
     [](const Parameters &p) { EXPECT_EQ(p.timeLimit, 2147483647); }},
    {"NewPatternsBeyondIntRange", "new patterns per iteration=99999999999\n",
     "New patterns per iteration cannot be greater than 100000.\n",
     [](const Parameters &p) { EXPECT_EQ(p.newPatternsPerIteration, 100000); }},
    {"SeedBelowIntRange", "rand num gen seed=-99999999999999999999\n",
     "Random Number Generator Seed cannot be less than 0.\n",
     [](const Parameters &p) { EXPECT_EQ(p.randNumGenSeed, 0); }},
    {"OccurMinBeyondIntRange", "occur min=+3000000000\n", "",
     [](const Parameters &p) { EXPECT_EQ(p.occurMin, 2147483647); }},
    {"PickSetBeyondFloatRange", "width pick set size=1e39\n",
     "Width Pick Set Size cannot be greater than 100.0%.\nSetting Width Pick Set Size to 100.0%.\n",
     [](const Parameters &p) { EXPECT_EQ(p.widthPickSetSize, 100.0); }},
    {"PickSetTooSmallIsZero", "width pick set size=1e-999\n",
     "Width Pick Set Size cannot be less than or equal to 0.0%.\nSetting Width Pick Set Size to 1.0%.\n",
     [](const Parameters &p) { EXPECT_EQ(p.widthPickSetSize, 1.0); }},
    {"NumbersWithTrailingTextStayZero", "maximum widths in pattern=99999999999x\ntime limit=1e3\nthreshold=1e39x\n",
     "Maximum widths in pattern cannot be less than 5.\n",
     [](const Parameters &p) { EXPECT_EQ(p.maxWidthsInPattern, 5); EXPECT_EQ(p.timeLimit, 0);
                               // The default threshold is 5, so 0.0 shows that the line was
                               // applied and not ignored: the trailing x turns 1e39x into 0, which
                               // is an accepted value. An out-of-range threshold such as 101 would
                               // have left the 5.
                               EXPECT_EQ(p.threshold, 0.0); }},
    {"ThresholdOutOfRangeIgnored", "threshold=101\nthreshold=-1\n", "",
     [](const Parameters &p) { EXPECT_EQ(p.threshold, 5.0); }},
    {"PickSetNotANumber", "width pick set size=nan\n",
     "Width Pick Set Size cannot be less than or equal to 0.0%.\nSetting Width Pick Set Size to 1.0%.\n",
     [](const Parameters &p) { EXPECT_EQ(p.widthPickSetSize, 1.0); }},
    {"ThresholdStored", "threshold=50\n", "", [](const Parameters &p) { EXPECT_EQ(p.threshold, 50.0); }},
    {"OccurMinAndDays", "occur min=0\ndays per period=-1\noccur min=3\n", "",
     [](const Parameters &p) { EXPECT_EQ(p.occurMin, 3); EXPECT_EQ(p.daysPerPeriod, 7); }},
    {"Flags", "batch=True\ndelay=False\npatterns only=True\nbatch=true\n", "",
     [](const Parameters &p) { EXPECT_EQ(p.batch, 1); EXPECT_EQ(p.delay, 0); EXPECT_EQ(p.patternsOnly, 1); }},
    {"CommentsAndIncompleteLines", "# batch=True\nbatch\nbatch=\n=True\n\n", "",
     [](const Parameters &p) { EXPECT_EQ(p.batch, 0); }},
    {"UnknownKey", "Batch=True\n", "Unknown Parameter: Batch = True\n",
     [](const Parameters &p) { EXPECT_EQ(p.batch, 0); }},
    {"LaterValueWins", "log file=a.log\nlog file=b.log\n", "",
     [](const Parameters &p) { EXPECT_EQ(p.logFile(), "b.log"); }},
    {"FinalLineWithoutBreak", "time limit=30\nsolver=Barrier", "",
     [](const Parameters &p) { EXPECT_EQ(p.timeLimit, 30); EXPECT_EQ(p.solver(), "Barrier"); }},
    {"WindowsLineEnds", "solver=Barrier\r\nmachine file=m.data\r\n", "",
     [](const Parameters &p) { EXPECT_EQ(p.solver(), "Barrier"); EXPECT_EQ(p.machineFile(), "m.data"); }},
    {"Utf8Path", "freight rate file=d/fr\xc3\xa9ight.data\n", "",
     [](const Parameters &p) { EXPECT_EQ(p.freightRateFile(), QString::fromUtf8("d/fr\xc3\xa9ight.data")); }},
};

// Carries the row type and no state; the Parameters object is made in the test body.
class ParameterLines : public ::testing::TestWithParam<ParameterCase> {};

}  // namespace

// The generator replaces the running index in the test names with the row's name, so a failure
// points to its row and one row can be chosen with a filter.
INSTANTIATE_TEST_SUITE_P(Keys, ParameterLines, ::testing::ValuesIn(parameterCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Each row starts from the defaults, which lets rows with ignored lines assert default values,
// such as batch staying 0 after a commented line.
TEST_P(ParameterLines, AppliesConvertsAndReports)
{
    Parameters p;
    // This call also fills p, so it has to come before the check. The returned std::string makes
    // the comparison with the row's character pointer one of content, not of addresses.
    EXPECT_EQ(run(p, GetParam().file), GetParam().messages);
    GetParam().check(p);
}

// Compares the whole block, so a changed default, a reordered line or a different label width all
// fail here. The labels are padded to 21 characters, the length of "Max Widths In Pattern".
TEST(Parameters, DefaultBlockInTheLog)
{
    Parameters p;
    std::ostringstream log;
    p.printParameters(log);
    EXPECT_EQ(log.str(),
              "Parameters:\n"
              "Batch                : False\n"
              "Delay                : True\n"
              "Threshold            : 5\n"
              "Occur Min            : 1\n"
              "Days Per Period      : 7\n"
              "Max Widths In Pattern: 5\n"
              "New Patterns per Iter: 100\n"
              "Width Pick Set Size  : 10%\n"
              "Stop Generating Thres: 1000\n"
              "Order File           : data/orders.data\n"
              "Machine File         : data/machines.data\n"
              "Freight Rate File    : data/freightRates.data\n"
              "Output File          : data/TO.imp\n"
              "Log File             : data/trimopt.log\n"
              "Solver               : Dual\n"
              "Patterns Only        : False\n"
              "Time Limit           : None\n");
    // The seed has no line in the block, so its default is checked on the field. A file cannot
    // produce -1, since negative seeds are raised to 0; the value therefore still tells that no
    // seed was given.
    EXPECT_EQ(p.randNumGenSeed, -1);
}

TEST(Parameters, ChangedValuesInTheLog)
{
    Parameters p;
    // The printed messages are dropped, as only the stored values matter here. Both 2.5 and 12.5
    // are exact in binary, so the single-precision step leaves 12.5 unchanged and it prints
    // without extra digits.
    run(p, "batch=True\nthreshold=2.5\nwidth pick set size=12.5\ntime limit=0\n");
    std::ostringstream log;
    p.printParameters(log);
    const std::string text = log.str();
    // The line break is part of each searched text, so a longer value that merely starts with the
    // expected one does not match.
    EXPECT_NE(text.find("Batch                : True\n"), std::string::npos);
    EXPECT_NE(text.find("Threshold            : 2.5\n"), std::string::npos);
    EXPECT_NE(text.find("Width Pick Set Size  : 12.5%\n"), std::string::npos);
    // A limit of 0 prints as a number; the default of -1 is what prints as None.
    EXPECT_NE(text.find("Time Limit           : 0\n"), std::string::npos);
}

TEST(Parameters, PathFromTheEnvironment)
{
    // The shell that starts the tests may have set the variable, and the default path is returned
    // only without it.
    unsetenv("ZEL_ETO_PARAM");
    EXPECT_EQ(Parameters::parameterPath(), "data/Parameters.data");
    setenv("ZEL_ETO_PARAM", "/somewhere/p.data", 1);
    // The new value shows at once, so the path is looked up again on each call and not kept from
    // the first one.
    EXPECT_EQ(Parameters::parameterPath(), "/somewhere/p.data");
    // The environment belongs to the whole process; a leftover path would reach tests that run
    // later.
    unsetenv("ZEL_ETO_PARAM");
}

TEST(Parameters, MissingFileEndsTheProgram)
{
    // Set before the death test starts, so that the child process gets the variable with the rest
    // of the environment.
    setenv("ZEL_ETO_PARAM", "/nonexistent/dir/Parameters.data", 1);
    // The statement runs in a child process, because ending the program here would end the test
    // run too. The child must exit normally with code 1; a crash or a return from the call fails
    // the test.
    EXPECT_EXIT(
        {
            Parameters p;
            std::ifstream file;
            p.readParameters(file);
        },
        ::testing::ExitedWithCode(1), "");
    unsetenv("ZEL_ETO_PARAM");
}
