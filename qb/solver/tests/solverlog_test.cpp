// Tests of the LP input checker (faults, messages, statistics texts) and of reading the problem
// statistics into the model root.
#include "solver/solverlog.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/shell.h"
#include "kernel/records.h"
#include "solver/lpsolver.h"
#include "solver_test_util.h"

namespace {

// A problem given directly as the checker's arrays.
struct Arrays {
    // The matrix is stored by column: the entries of column j are matind[k] (row) and matval[k]
    // (coefficient) for matcnt[j] positions starting at matbeg[j]. An objSense of 1 minimises and
    // -1 maximises.
    int cols = 0, rows = 0, objSense = 1;
    std::vector<double> obj, rhs, matval, lb, ub;
    std::vector<char> sense;
    std::vector<int> matbeg, matcnt, matind;

    // Calls the checker directly and hands back its result: 0 when the data pass, 1 on a fault.
    // The sizes travel separately from the vectors, so a test can change cols or rows without
    // resizing the arrays.
    int check() {
        return CheckProblemData(GetLPEnvironment(), cols, rows, objSense, obj.data(), rhs.data(),
                                sense.data(), matbeg.data(), matcnt.data(), matind.data(),
                                matval.data(), lb.data(), ub.data());
    }
    // Takes the longer route through TavCheckCopyLP, which also leaves the two statistics texts to
    // be fetched with ProblemStatsReportText and ProblemStatsTagText. With quiet set, the report
    // is kept out of the log.
    void run(bool quiet = true) {
        // The empty braces zero the structure, so a member that is not assigned below reaches the
        // call as null or 0.
        LPProblemData d{};
        d.problemName = "Qorb";
        d.columnCount = cols;
        d.rowCount = rows;
        d.objSense = objSense;
        d.obj = obj.data();
        d.rhs = rhs.data();
        d.sense = sense.data();
        d.matbeg = matbeg.data();
        d.matcnt = matcnt.data();
        d.matind = matind.data();
        d.matval = matval.data();
        d.lb = lb.data();
        d.ub = ub.data();
        TavCheckCopyLP(GetLPEnvironment(), d, quiet);
    }
};

// min x + 2y, x + y >= 3, x - y <= 1; x in [0, 4], y in [-2, 1e20].
Arrays Sample() {
    Arrays a;
    a.cols = 2;
    a.rows = 2;
    a.obj = {1, 2};
    a.rhs = {3, 1};
    a.sense = {'G', 'L'};
    // Column 0 (x) owns positions 0 and 1, column 1 (y) positions 2 and 3. For y that gives row 0
    // with 1 and row 1 with -1, matching x + y and x - y.
    a.matbeg = {0, 2};
    a.matcnt = {2, 2};
    a.matind = {0, 1, 0, 1};
    a.matval = {1, 1, 1, -1};
    a.lb = {0, -2};
    // 1e20 stands for no upper bound: the statistics skip it and report 4 as the largest upper
    // bound.
    a.ub = {4, 1e20};
    return a;
}

std::unique_ptr<Root> LogNewRoot() {
    auto root = std::make_unique<Root>();
    std::memset(static_cast<void*>(root.get()), 0, sizeof(Root));
    // Has to follow the memset, which would otherwise wipe the class id. The other fields start at
    // zero, so a test can see which of them the parser wrote.
    root->base.classId = ClassRoot;
    return root;
}

TEST(TavCheckCopyLP, ReportAndTagTextsOfAGoodProblem) {
    LogCapture log;
    GetLPSolver();
    Arrays a = Sample();
    a.run();
    // The matrix range is taken over magnitudes: the coefficients 1, 1, 1 and -1 give Min 1 and
    // Max 1. Bounds keep their sign, hence the lower bound of -2.
    EXPECT_STREQ(ProblemStatsReportText(),
                 "Variables : 2\n"
                 "Linear constraints : 2\n"
                 "Nonzeros : 4\n"
                 "RHS nonzeros : 2\n"
                 "RHS nonzeros : Min: 1 Max: 3\n"
                 "Linear constraints nonzeros : Min: 1 Max: 1\n"
                 "Objective nonzeros : 2\n"
                 "Objective nonzeros : Min: 1 Max: 2\n"
                 "Variables : Min LB: -2 Max UB: 4\n");
    // The same figures as name and value pairs, each followed by a space, including the last. This
    // is the form ParseProblemStats depends on.
    EXPECT_STREQ(ProblemStatsTagText(),
                 "<numvariables> 2 <numconstraints> 2 <numnonzerocoefs> 4 <rhsnonzeros> 2 "
                 "<minrhsnonzeros> 1 <maxrhsnonzeros> 3 <minlinearnonzeroconstraints> 1 "
                 "<maxlinearnonzeroconstraints> 1 <nonzerosobjective> 2 <minnonzerosobjective> 1 "
                 "<maxnonzerosobjective> 2 <minvariableslb> -2 <maxvariablesub> 4 ");
    EXPECT_TRUE(log.contains("Solver system RESULT message:\nChecking problem data:"));
    EXPECT_TRUE(log.contains("Rows                        2"));
    EXPECT_TRUE(log.contains("Maximum finite upper bound:   4.0000000000e+00."));
    EXPECT_FALSE(log.contains("ERROR"));
    EXPECT_FALSE(log.contains("Variables : 2"));  // quiet: the report is not logged
}

TEST(TavCheckCopyLP, NotQuietWritesTheReportToConsoleAndLog) {
    LogCapture log;
    GetLPSolver();
    std::FILE* out = std::tmpfile();
    SetConsoleOut(out);
    Arrays a = Sample();
    a.run(false);
    // Flush and rewind come before the read, since the same stream was just written to and its
    // position is at the end.
    std::fflush(out);
    std::rewind(out);
    // Zero filling the buffer and reading one byte less than its size keeps the text terminated
    // for the string comparison.
    char buf[4096] = {};
    std::fread(buf, 1, sizeof buf - 1, out);
    // The console stream is shared by the whole process, so it is put back before later tests
    // write to it.
    SetConsoleOut(stderr);
    LogPrintf("end");  // the report entry is written unflushed
    EXPECT_STREQ(buf, ProblemStatsReportText());
    EXPECT_TRUE(log.contains("Linear constraints : 2\n"));
}

TEST(TavCheckCopyLP, ZeroRhsAndInfiniteBounds) {
    LogCapture log;
    GetLPSolver();
    Arrays a = Sample();
    a.rhs = {0, 0};
    a.ub = {1e20, 1e20};
    a.lb = {-1e20, -1e20};
    a.run();
    const std::string report = ProblemStatsReportText();
    const std::string tags = ProblemStatsTagText();
    EXPECT_NE(report.find("RHS is identically zero.\n"), std::string::npos);
    // For a zero right-hand side the tag <rhsidenticalzeros> takes the place of the minimum and
    // maximum pairs, so the next tag is already the one for the linear constraints.
    EXPECT_NE(tags.find("<rhsnonzeros> 0 <rhsidenticalzeros> 0 <minlinear"), std::string::npos);
    // With no finite bound at all, the minimum reads 1e+75 and the maximum -1e+75. A minimum above
    // the maximum therefore means that none was found.
    EXPECT_NE(tags.find("<minvariableslb> 1e+75 <maxvariablesub> -1e+75 "), std::string::npos);
    EXPECT_FALSE(log.contains("Maximum finite upper bound"));
    EXPECT_FALSE(log.contains("Minimum finite lower bound"));
}

TEST(TavCheckCopyLP, NumbersUseTheCLocale) {
    LogCapture log;
    GetLPSolver();
    // Null means the locale is not installed, and the test is then skipped. The locale must be
    // active during run, because that is when the numbers are formatted.
    const char* set = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    if (!set) GTEST_SKIP() << "no German locale";
    Arrays a = Sample();
    // A fraction is needed to show the difference: a German decimal comma would turn 2.5 into 2,5.
    a.rhs = {2.5, 1};
    a.run();
    // The locale is process-wide, so it is reset before anything else formats numbers.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_NE(std::string(ProblemStatsTagText()).find("<maxrhsnonzeros> 2.5 "), std::string::npos);
}

// One way to break the sample problem. The edit is a plain function pointer, so its lambda cannot
// capture anything, and the name becomes part of the test name, so it must be unique and made of
// letters and digits.
struct FaultCase {
    const char* name;
    void (*edit)(Arrays&);
    std::vector<std::string> errors;  // expected error lines, in order
};

// GoogleTest finds this by argument lookup and prints the case name in its output instead of the
// raw bytes of the structure.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

// Each edit starts from a fresh sample, and a message of several lines takes one string per line,
// with "" for an empty one. In Overlap, column 0 starts at 0 with 2 entries and so ends at 2, past
// the new start 1 of column 1. In Duplicate, column 0 lists row 0 twice.
const FaultCase kFaults[] = {
    {"NoColumns", [](Arrays& a) { a.cols = 0; },
     {"Number of columns (0) must be strictly positive."}},
    {"NoRows", [](Arrays& a) { a.rows = 0; }, {"Number of rows (0) must be strictly positive."}},
    {"ObjSense", [](Arrays& a) { a.objSense = 2; },
     {"Objective sense (2) must be 1 (Min) or -1 (Max)."}},
    {"Sense", [](Arrays& a) { a.sense[1] = 'x'; },
     {"Rows sense must be 'L', 'G', 'E', or 'R':  ", "Entry 1 is 'x'."}},
    {"Ranged", [](Arrays& a) { a.sense[0] = 'R'; },
     {"Row 0 has sense 'R' but range-value vector is NULL."}},
    {"Matbeg", [](Arrays& a) { a.matbeg = {2, 0}; },
     {"Components of matbeg must be ascending, ", "but matbeg[0] (2) > matbeg[1] (0)."}},
    {"NegativeCount", [](Arrays& a) { a.matcnt[0] = -1; },
     {"Count of entries in column 0 is negative (-1)."}},
    {"CountAboveRows", [](Arrays& a) { a.matcnt[1] = 3; },
     {"Count of entries in column 1 (3) > rows (2)."}},
    {"Overlap", [](Arrays& a) { a.matbeg[1] = 1; },
     {"End of column 0 overlaps start of column 1"}},
    {"NegativeIndex", [](Arrays& a) { a.matind[2] = -4; },
     {"Entry matind[2] is negative (-4)."}},
    {"IndexTooLarge", [](Arrays& a) { a.matind[3] = 2; },
     {"Entry matind[3] (2) invalid for number of rows (2)."}},
    {"Duplicate", [](Arrays& a) { a.matind[1] = 0; },
     {"Duplicate row entry in matind: ", "column 0, row 0."}},
    {"NanObjective", [](Arrays& a) { a.obj[1] = NAN; },
     {"", "Array obj[1] contains a number ", "not representable in exponential notation."}},
    {"NanMatrix", [](Arrays& a) { a.matval[3] = NAN; },
     {"", "Array matval[3] contains a number ", "not representable in exponential notation."}},
    {"Bounds", [](Arrays& a) { a.lb[1] = 5; a.ub[1] = 3; },
     {"Lower bound (5) in column 1 exceeds upper bound (3)."}},
};

class CheckFaults : public ::testing::TestWithParam<FaultCase> {};

// The error lines of the log: what follows each "Solver system ERROR message:" heading.
std::vector<std::string> ErrorLines(const LogCapture& log) {
    std::vector<std::string> out;
    const std::vector<std::string> lines = log.lines();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] != "Solver system ERROR message:") continue;
        // The rfind call with position 0 is a prefix test, so collecting stops at the next heading
        // of any kind, or at the end of the log. The outer loop then passes over the collected
        // lines again, but they do not equal the heading and are not added twice.
        for (size_t k = i + 1; k < lines.size() && lines[k].rfind("Solver system ", 0) != 0; ++k)
            out.push_back(lines[k]);
    }
    return out;
}

TEST_P(CheckFaults, ReportedOnTheErrorChannelAndFail) {
    LogCapture log;
    GetLPSolver();
    Arrays a = Sample();
    GetParam().edit(a);
    EXPECT_EQ(a.check(), 1);
    // Compares the whole list, so an additional or reordered message fails the case as well as a
    // missing one.
    EXPECT_EQ(ErrorLines(log), GetParam().errors);
}

INSTANTIATE_TEST_SUITE_P(Faults, CheckFaults, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TavCheckCopyLP, DuplicatesAreAllReportedThenTheCheckFails) {
    LogCapture log;
    GetLPSolver();
    // Column 0 on rows 4, 7, 4 gives one report; column 1 on rows 1, 1 one more.
    Arrays a;
    a.cols = 2;
    a.rows = 8;
    a.obj = {1, 1};
    a.rhs.assign(8, 1);
    a.sense.assign(8, 'L');
    a.matbeg = {0, 3};
    a.matcnt = {3, 2};
    // Positions 0 to 2 belong to column 0 and 3 to 4 to column 1. The two 4s are separated by 7,
    // so a comparison of neighbours alone would miss them, and the report for column 1 shows that
    // checking goes on after the first duplicate.
    a.matind = {4, 7, 4, 1, 1};
    a.matval = {1, 1, 1, 1, 1};
    a.lb = {0, 0};
    a.ub = {1, 1};
    EXPECT_EQ(a.check(), 1);
    EXPECT_EQ(ErrorLines(log), (std::vector<std::string>{"Duplicate row entry in matind: ",
                                                         "column 0, row 4.",
                                                         "Duplicate row entry in matind: ",
                                                         "column 1, row 1."}));
}

TEST(TavCheckCopyLP, ZeroEntriesWarnAndNullArraysAreNamed) {
    LogCapture log;
    GetLPSolver();
    Arrays a = Sample();
    // A stored zero is legal, so the check still returns 0 and only warns.
    a.matval[0] = 0;
    EXPECT_EQ(a.check(), 0);
    EXPECT_TRUE(log.contains("Solver system WARNING message:\nWarning:  Matrix contains zero entries."));

    LogCapture log2;
    Arrays b = Sample();
    // Both rhs and ub are null here, yet only rhs is named: a missing upper bound array is not
    // listed as an error.
    EXPECT_EQ(CheckProblemData(GetLPEnvironment(), 2, 2, 1, b.obj.data(), nullptr, b.sense.data(),
                               b.matbeg.data(), b.matcnt.data(), b.matind.data(), b.matval.data(),
                               b.lb.data(), nullptr),
              1);
    EXPECT_EQ(ErrorLines(log2), (std::vector<std::string>{"The following arrays are NULL:", "rhs"}));
}

TEST(TavCheckCopyLP, WithoutEnvironmentOnlyPrintsANote) {
    // The note goes to standard output rather than to the log, so it is captured there. The
    // problem data stay zeroed, as the call gives up on the null environment.
    testing::internal::CaptureStdout();
    Arrays a = Sample();
    LPProblemData d{};
    TavCheckCopyLP(nullptr, d, false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Environment pointer in TavCheckCopyLP is NULL, cannot proceed.\n");
}

TEST(ParseProblemStats, ReadsTheTagTextIntoTheRoot) {
    LogCapture log;
    GetLPSolver();
    auto root = LogNewRoot();
    // A marker value: the sample has a nonzero right-hand side, so its text carries no
    // <rhsidenticalzeros> tag and the field must stay untouched.
    root->rhsIdenticalZero = 77;
    Arrays a = Sample();
    a.run();
    // The parser receives only the root and reads the text left by the latest run, so run has to
    // come first.
    ParseProblemStats(root.get());
    EXPECT_EQ(root->variables, 2);
    EXPECT_EQ(root->constraints, 2);
    EXPECT_EQ(root->nonZeroCoefs, 4);
    EXPECT_EQ(root->rhsNonZero, 2);
    EXPECT_EQ(root->rhsIdenticalZero, 77);  // kept
    EXPECT_EQ(root->minRhsNonZero, 1);
    EXPECT_EQ(root->maxRhsNonZero, 3);
    EXPECT_EQ(root->minLinearNonZeroConstraints, 1);
    EXPECT_EQ(root->maxLinearNonZeroConstraints, 1);
    EXPECT_EQ(root->nonZeroObjective, 2);
    EXPECT_EQ(root->minNonZeroObjective, 1);
    EXPECT_EQ(root->maxNonZeroObjective, 2);
    EXPECT_EQ(root->minVariablesLB, -2);
    EXPECT_EQ(root->maxVariablesUB, 4);
}

TEST(ParseProblemStats, ZeroRhsZeroObjectiveAndAShortText) {
    LogCapture log;
    GetLPSolver();
    auto root = LogNewRoot();
    // Markers again: the text for a zero right-hand side has no minimum or maximum pair to
    // overwrite them.
    root->minRhsNonZero = 5;
    root->maxRhsNonZero = 6;
    Arrays a = Sample();
    a.rhs = {0, 0};
    a.obj = {0, 0};
    a.run();
    ParseProblemStats(root.get());
    EXPECT_EQ(root->rhsIdenticalZero, 0);
    EXPECT_EQ(root->minRhsNonZero, 5);  // kept
    EXPECT_EQ(root->maxRhsNonZero, 6);
    EXPECT_EQ(root->minLinearNonZeroConstraints, 1);
    EXPECT_EQ(root->nonZeroObjective, 0);
    // Unlike the right-hand side, a zero objective still gives a minimum and a maximum, both 0.
    EXPECT_EQ(root->minNonZeroObjective, 0);
    EXPECT_EQ(root->maxNonZeroObjective, 0);
    EXPECT_EQ(root->minVariablesLB, -2);  // still read from its own pair
    EXPECT_EQ(root->maxVariablesUB, 4);

    // A check that stopped at a fault leaves a short text; the fields it lacks keep their values.
    auto root2 = LogNewRoot();
    root2->maxVariablesUB = 99;
    Arrays b = Sample();
    // Neither 1 nor -1, so the check stops there. The counts of variables and nonzeros are already
    // in the text by then, while the bounds are not, which leaves the 99 in place.
    b.objSense = 3;
    b.run();
    ParseProblemStats(root2.get());
    EXPECT_EQ(root2->variables, 2);
    EXPECT_EQ(root2->nonZeroCoefs, 4);
    EXPECT_EQ(root2->maxVariablesUB, 99);
}

}  // namespace
