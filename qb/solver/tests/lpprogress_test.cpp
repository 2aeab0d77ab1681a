// Tests of the progress callback: thinning, the dual cutoff, the user's stop request, the solver
// log lines, and a real run stopped by a request.
#include "solver/lpprogress.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/records.h"
#include "solver/lpsolver.h"
#include "solver/solve.h"
#include "solver/solverlog.h"
#include "solver_test_util.h"

namespace {

namespace info = tav::lp::info;

// Answers the info queries from tables; a code missing from its table fails the query.
class FakeQuery : public tav::lp::ProgressQuery {
public:
    std::map<int, double> doubles;
    std::map<int, int> ints;
    int queryDouble(int code, double* v) const override {
        auto it = doubles.find(code);
        if (it == doubles.end()) return tav::lp::err::BadArgument;
        *v = it->second;
        return 0;
    }
    int queryInt(int code, int* v) const override {
        auto it = ints.find(code);
        if (it == ints.end()) return tav::lp::err::BadArgument;
        *v = it->second;
        return 0;
    }
};

std::unique_ptr<Root> NewRoot(int freq) {
    auto root = std::make_unique<Root>();
    std::memset(static_cast<void*>(root.get()), 0, sizeof(Root));
    root->base.classId = ClassRoot;
    root->solveResUpdFreq = freq;
    return root;
}

// Runs each test in a scratch working directory, where the solver log is written.
class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = std::filesystem::current_path();
        dir_ = std::filesystem::temp_directory_path() /
               ("tav_progress_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
        ResetLPCallbackCounter();
        SetSolveCutoff(1e300);
        UnsetStopSolve();
        ClearStopState();
        SetSolveProgressDisplay(false);
        SetActiveAlgorithm(AlgPrimal);
    }
    void TearDown() override {
        CloseSolverLog();
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
    }
    static std::vector<std::string> SolverLogLines() {
        std::vector<std::string> v;
        std::ifstream in("qbSolve.log");
        std::string line;
        while (std::getline(in, line)) v.push_back(line);
        return v;
    }
    std::filesystem::path old_, dir_;
    LogCapture log_;
};

TEST_F(ProgressTest, UpdateFrequencySkipsAllButEveryFthCall) {
    auto root = NewRoot(5);
    ModelRootScope current(root.get());
    SetSolveCutoff(10);
    FakeQuery q;
    q.ints[info::DualFeasible] = 1;
    q.doubles[info::DualObjective] = 50;  // above the cutoff from call 1 on
    for (int call = 1; call <= 4; ++call)
        EXPECT_EQ(LPProgressCallback(q, tav::lp::where::Dual, nullptr), 0) << call;
    EXPECT_EQ(LPProgressCallback(q, tav::lp::where::Dual, nullptr), 1);
    EXPECT_EQ(GetLPCallbackCounter(), 5);
    EXPECT_TRUE(log_.contains("Dual objective greater than threshold: 50.000000 > 10.000000"));
}

TEST_F(ProgressTest, DualCutoffIsStrictAndAFailedFeasibilityQueryStops) {
    FakeQuery q;
    SetSolveCutoff(7);
    q.ints[info::DualFeasible] = 1;
    q.doubles[info::DualObjective] = 7;
    EXPECT_EQ(LPProgressCallback(q, tav::lp::where::Dual, nullptr), 0);
    q.doubles[info::DualObjective] = 7.0001;
    EXPECT_EQ(LPProgressCallback(q, tav::lp::where::Dual, nullptr), 1);
    q.ints[info::DualFeasible] = 0;  // not dual feasible: no cutoff
    EXPECT_EQ(LPProgressCallback(q, tav::lp::where::Dual, nullptr), 0);
    EXPECT_EQ(LPProgressCallback(q, tav::lp::where::Primal, nullptr), 0);  // primal: no query
    FakeQuery failing;
    EXPECT_EQ(LPProgressCallback(failing, tav::lp::where::Dual, nullptr), 1);
}

TEST_F(ProgressTest, StopRequestIsHonouredOnlyWithTheDisplayOn) {
    const struct {
        int where;
        int feasible;
        int state;
    } cases[] = {
        {tav::lp::where::Primal, 1, 1},
        {tav::lp::where::Primal, 0, 2},
        {tav::lp::where::Network, 1, 1},
        {tav::lp::where::Barrier, 1, 2},
        {tav::lp::where::Dual, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where * 10 + c.feasible);
        FakeQuery q;
        q.ints[info::PrimalFeasible] = c.feasible;
        q.ints[info::DualFeasible] = 0;
        q.doubles[info::PrimalObjective] = 321;
        ClearStopState();
        RequestStopSolve();
        SetSolveProgressDisplay(false);
        EXPECT_EQ(LPProgressCallback(q, c.where, nullptr), 0);
        EXPECT_TRUE(IsStopSolveRequested());
        SetSolveProgressDisplay(true);
        EXPECT_EQ(LPProgressCallback(q, c.where, nullptr), 1);
        EXPECT_FALSE(IsStopSolveRequested());
        EXPECT_TRUE(GetStoppedByUser());
        EXPECT_EQ(GetStopState(), c.state);
        if (c.state == 1) {
            EXPECT_EQ(GetStopObjective(), 321);
        }
    }
}

TEST_F(ProgressTest, SolverLogNamesTheMethodThenCounts) {
    OpenSolverLog(true);
    ASSERT_NE(GetSolverLogFile(), nullptr);
    auto root = NewRoot(1);
    ModelRootScope current(root.get());
    FakeQuery q;
    for (int i = 0; i < 3; ++i) LPProgressCallback(q, tav::lp::where::Primal, nullptr);
    LPProgressCallback(q, tav::lp::where::PrimalCrossover, nullptr);
    CloseSolverLog();
    EXPECT_EQ(SolverLogLines(),
              (std::vector<std::string>{"In: Primal Simplex", "1", "2", "3", "In: Primal Crossover",
                                        "4"}));
}

TEST_F(ProgressTest, SolverLogRestartsEveryTenThousandCalls) {
    OpenSolverLog(true);
    FakeQuery q;
    for (int i = 0; i < 9998; ++i) LPProgressCallback(q, tav::lp::where::Primal, nullptr);
    std::fflush(GetSolverLogFile());
    EXPECT_EQ(SolverLogLines().size(), 9999u);  // "In:" and 9998 counts
    LPProgressCallback(q, tav::lp::where::Primal, nullptr);  // 9999: truncated first
    LPProgressCallback(q, tav::lp::where::Primal, nullptr);
    std::fflush(GetSolverLogFile());
    EXPECT_EQ(SolverLogLines(), (std::vector<std::string>{"9999", "10000"}));

    // "solverlog y" again truncates too.
    OpenSolverLog(false);
    EXPECT_NE(GetSolverLogFile(), nullptr);
    OpenSolverLog(true);
    EXPECT_TRUE(SolverLogLines().empty());
}

// A log on a full disk: the failure is told with the reason whether it shows while the callback
// writes, at the flush that ends a solve or at the close, and the log is given up.
TEST_F(ProgressTest, SolverLogOnAFullDiskSaysWhy) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const struct {
        int calls;
        bool (*finish)();
    } cases[] = {
        {5000, nullptr},  // more than a buffer: the callback's own write fails
        {3, FlushSolverLog},
        {3, CloseSolverLog},
    };
    const std::string told = "Cannot write solver log \"qbSolve.log\": No space left on device";
    auto timesTold = [&] {
        const std::string text = log_.text();
        size_t n = 0;
        for (size_t at = text.find(told); at != std::string::npos; at = text.find(told, at + 1)) ++n;
        return n;
    };
    FakeQuery q;
    size_t expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.calls);
        std::filesystem::remove("qbSolve.log");
        std::filesystem::create_symlink("/dev/full", "qbSolve.log");
        OpenSolverLog(true);
        ASSERT_NE(GetSolverLogFile(), nullptr);
        for (int i = 0; i < c.calls; ++i) LPProgressCallback(q, tav::lp::where::Primal, nullptr);
        if (c.finish) {
            EXPECT_FALSE(c.finish());
        }
        EXPECT_EQ(GetSolverLogFile(), nullptr);
        EXPECT_TRUE(CloseSolverLog());  // already given up: nothing more to tell
        EXPECT_EQ(timesTold(), ++expected);
    }
    // A log that could be written closes quietly.
    std::filesystem::remove("qbSolve.log");
    OpenSolverLog(true);
    ResetLPCallbackCounter();
    LPProgressCallback(q, tav::lp::where::Primal, nullptr);
    EXPECT_TRUE(FlushSolverLog());
    EXPECT_EQ(SolverLogLines().size(), 2u);
    EXPECT_TRUE(CloseSolverLog());
    EXPECT_EQ(timesTold(), expected);
}

TEST_F(ProgressTest, MipRunsAreNamedMip) {
    OpenSolverLog(true);
    SetActiveAlgorithm(AlgMip);
    FakeQuery q;
    LPProgressCallback(q, tav::lp::where::Primal, nullptr);
    LPProgressCallback(q, tav::lp::where::Mip, nullptr);
    CloseSolverLog();
    EXPECT_EQ(SolverLogLines(), (std::vector<std::string>{"In: Mip", "1", "In: Mip", "2"}));
}

TEST_F(ProgressTest, UnopenableSolverLogIsReported) {
    std::filesystem::create_directory("qbSolve.log");  // a directory cannot be opened for writing
    EXPECT_EQ(ReopenSolverLog(), nullptr);
    EXPECT_TRUE(log_.contains("Cannot open solver log."));
    FakeQuery q;
    EXPECT_EQ(LPProgressCallback(q, tav::lp::where::Primal, nullptr), 0);
}

TEST_F(ProgressTest, CountingCallbackOnlyCounts) {
    FakeQuery q;
    EXPECT_EQ(LPCountingCallback(q, tav::lp::where::Dual, nullptr), 0);
    EXPECT_EQ(LPCountingCallback(q, tav::lp::where::Dual, nullptr), 0);
    EXPECT_EQ(GetLPCallbackCounter(), 2);
}

// A real run through the environment: a request pending when the run starts stops it at the
// first callback with the display on.
TEST_F(ProgressTest, RequestStopsARealRun) {
    LPSolver* solver = GetLPSolver();
    BuiltLp lp;
    std::vector<int32_t*> cols;
    for (int j = 0; j < 30; ++j) cols.push_back(lp.col(1 + j % 3));
    for (int i = 0; i < 20; ++i) {
        std::vector<std::pair<int32_t*, double>> coefs;
        for (int j = i; j < 30; j += 2) coefs.push_back({cols[j], 1.0 + (i + j) % 5});
        lp.row('G', 10 + i, coefs);
    }
    SetActiveAlgorithm(AlgPrimal);
    ASSERT_EQ(LoadLPMatrix(solver), 1);
    auto root = NewRoot(1);
    ModelRootScope current(root.get());
    InstallLPProgressCallback();
    SetSolveProgressDisplay(true);
    RequestStopSolve();
    EXPECT_EQ(RunLPAlgorithm(solver), 0);
    EXPECT_EQ(GetLPProblem()->status(), tav::lp::status::None);
    EXPECT_TRUE(GetStoppedByUser());
    EXPECT_FALSE(IsStopSolveRequested());

    // Without a request the same run ends optimal.
    ClearStopState();
    EXPECT_EQ(RunLPAlgorithm(solver), 0);
    EXPECT_EQ(GetLPProblem()->status(), tav::lp::status::Optimal);
    EXPECT_FALSE(GetStoppedByUser());
    GetLPEnvironment()->setProgressCallback(nullptr, nullptr);
}

// A MIP search the user stops ends its phase as a stopped LP run does: the incumbent it kept
// goes to the model; without one the solve is cancelled, not reported as a solver failure. Two
// real searches, each stopped at the first callback of its run: a knapsack whose rounding finds an
// incumbent at once, and a 0/1 equality (a market split) where none is found that early.
TEST_F(ProgressTest, UserStopOfAMipEndsThePhase) {
    struct Case {
        bool equality;
        int cplexStatus, failureStatus, solveStatus;
    };
    const Case cases[] = {
        {false, 113, SolveFailNone, SolveFeasible},
        {true, 114, SolveFailCancelled, SolveUnknown},
    };
    auto root = NewRoot(1);
    ModelRootScope current(root.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cplexStatus);
        LPSolver* solver = GetLPSolver();
        BuiltLp lp;
        std::mt19937 g(1);
        std::vector<std::pair<int32_t*, double>> rows[2];
        double rhs[2] = {0, 0};
        for (int j = 0; j < 20; ++j) {
            int32_t* x = lp.col(c.equality ? 0 : -(5 + (j * 37) % 50), 0, 1, 'B');
            for (int i = 0; i < 2; ++i) {
                const double a = 10 + static_cast<double>(g() % 90);
                rows[i].push_back({x, a});
                if (j % 3 == 0) rhs[i] += a;  // x_j = 1 for every third j meets both rows
            }
        }
        for (int i = 0; i < 2; ++i) lp.row(c.equality ? 'E' : 'L', rhs[i], rows[i]);
        SetActiveAlgorithm(AlgMip);
        ASSERT_EQ(LoadLPMatrix(solver), 1);
        InstallLPProgressCallback();
        SolveState& st = GetSolveState();
        st.failureStatus = SolveFailNone;
        st.solveStatus = SolveUnknown;
        SolvePhase phase{SolveKindLP, 1e20, -1e20, nullptr, nullptr};
        st.currentPhase = &phase;
        SetSolveProgressDisplay(true);
        RequestStopSolve();
        SolveTopLevel(&phase, root.get());
        SetSolveProgressDisplay(false);
        st.currentPhase = nullptr;
        EXPECT_TRUE(GetStoppedByUser());
        EXPECT_EQ(st.cplexStatus, c.cplexStatus);
        EXPECT_EQ(st.failureStatus, c.failureStatus);
        EXPECT_EQ(st.solveStatus, c.solveStatus);
    }
    GetLPEnvironment()->setProgressCallback(nullptr, nullptr);
    SetActiveAlgorithm(AlgPrimal);
}

}  // namespace
