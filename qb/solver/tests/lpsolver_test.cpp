// Tests of the solver object: reset to the placeholder, buffers, algorithm choice and runs,
// solution reading, status texts, edits of the loaded problem and the message channel handlers.
#include "solver/lpsolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "console/shell.h"
#include "kernel/records.h"
#include "solver/lpmatrix.h"
#include "solver/lpprogress.h"
#include "solver_test_util.h"

namespace {

namespace st = tav::lp::status;

// Every byte of the record is zeroed, so its pointers, counts and options start as zero, and then
// the class code is set. Writing over the whole object like this is valid only while Root stays a
// plain record: a member with a constructor or a virtual function would be destroyed by it. A test
// that needs an option writes it into the result.
std::unique_ptr<Root> NewRoot() {
    auto root = std::make_unique<Root>();
    std::memset(static_cast<void*>(root.get()), 0, sizeof(Root));
    root->base.classId = ClassRoot;
    return root;
}

TEST(ResetLPSolver, LogsEveryStepAndLoadsThePlaceholder) {
    LogCapture log;
    LPSolver* solver = GetLPSolver();
    ASSERT_NE(GetLPEnvironment(), nullptr);
    ASSERT_EQ(ResetLPSolver(solver, 16, 16, 16), 1);
    ASSERT_EQ(ResetLPSolver(solver, 16, 16, 16), 1);  // the second one frees the first problem
    const std::vector<std::string> expected = {
        "ResetLPSolver: called",
        "ResetLPSolver: free problem",
        "ResetLPSolver: UnsetStopSolve called",
        "ResetLPSolver: UnsetStopSolve finished",
        "ResetLPSolver: ReallocLPSolverBuffers called",
        "ResetLPSolver: ReallocLPSolverBuffers finished",
        "ResetLPSolver: LPSolverLoadProb called",
        "ResetLPSolver: LPSolverLoadProb finished",
        "ResetLPSolver: finished with status 1",
    };
    // The first reset logs 8 lines and the second all 9, so 17 are expected. The first 8 are
    // dropped and the rest are compared in order.
    std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 8u + expected.size());  // the first reset has no "free problem"
    lines.erase(lines.begin(), lines.begin() + 8);
    EXPECT_EQ(lines, expected);

    const LPProblemData& d = GetLPProblemData();
    // The capacities are the requested 16 plus a fixed reserve: 16 + 128 = 144 rows, 16 + 512 =
    // 528 columns and 16 + 1024 = 1040 nonzeros.
    EXPECT_EQ(d.rowCapacity, 144u);
    EXPECT_EQ(d.columnCapacity, 528u);
    EXPECT_EQ(d.nonzeroCapacity, 1040u);
    EXPECT_STREQ(d.problemName, "Qorb");
    // A problem exists after a reset, but it is the one-by-one placeholder, so the flag for a
    // loaded matrix must stay down.
    EXPECT_FALSE(solver->matrixLoaded);
    ASSERT_NE(GetLPProblem(), nullptr);
    EXPECT_EQ(GetLPProblem()->numCols(), 1);
    EXPECT_EQ(GetLPProblem()->numRows(), 1);
}

// The placeholder has one column x >= 0 with cost 1 and one row x <= 10. Minimising gives x = 0
// and objective 0, and the row keeps its full slack of 10 - 0 = 10.
TEST(ResetLPSolver, PlaceholderSolvesToOptimalZeroWithEveryLpAlgorithm) {
    LogCapture log;
    LPSolver* solver = GetLPSolver();
    for (uint32_t alg : {AlgPrimal, AlgDual, AlgNetworkPrimal, AlgNetworkDual, AlgBarrier}) {
        SCOPED_TRACE(alg);
        // The reset stands inside the loop so that each algorithm starts from a fresh problem and
        // not from the solution of the one before.
        ASSERT_EQ(ResetLPSolver(solver, 16, 16, 16), 1);
        SetActiveAlgorithm(alg);
        ASSERT_EQ(RunLPAlgorithm(solver), 0);
        int status = -1;
        // The start values differ from the expected 0, 0 and 10, so an output that GetSolution
        // leaves unwritten is noticed. The two null arguments are the duals and reduced costs,
        // which a caller may leave out.
        double obj = -1, x = -1, slack = -1;
        ASSERT_EQ(GetSolution(solver, &status, &obj, &x, nullptr, &slack, nullptr), 0);
        EXPECT_EQ(status, st::Optimal);
        EXPECT_DOUBLE_EQ(obj, 0.0);
        EXPECT_DOUBLE_EQ(x, 0.0);
        EXPECT_DOUBLE_EQ(slack, 10.0);
    }
}

// The stop request is kept outside the model and outlives the call that raised it. Without the
// clearing step in the reset, the next solve would start with the request still pending.
TEST(ResetLPSolver, ClearsAPendingStopRequest) {
    LogCapture log;
    RequestStopSolve();
    ASSERT_EQ(ResetLPSolver(GetLPSolver(), 16, 16, 16), 1);
    EXPECT_FALSE(IsStopSolveRequested());
}

TEST(ExecGenerate, ChecksTheLoadedArraysAndPrintsTheReport) {
    LogCapture log;
    LPSolver* solver = GetLPSolver();
    ASSERT_EQ(ResetLPSolver(solver, 16, 16, 16), 1);
    // The report goes to the console stream, so that stream is pointed at a temporary file for the
    // length of the call.
    std::FILE* out = std::tmpfile();
    SetConsoleOut(out);
    EXPECT_TRUE(ExecGenerate(solver, false));
    // A stream that was written must be flushed or repositioned before it is read, and reading has
    // to start again at the top.
    std::fflush(out);
    std::rewind(out);
    // The buffer is zeroed and one byte less than its size is read, so the text is terminated
    // whatever its length.
    char buf[1024] = {};
    std::fread(buf, 1, sizeof buf - 1, out);
    // The console is set back before the comparison, so later output does not land in the
    // temporary file.
    SetConsoleOut(stderr);
    EXPECT_STREQ(buf,
                 "Variables : 1\n"
                 "Linear constraints : 1\n"
                 "Nonzeros : 1\n"
                 "RHS nonzeros : 1\n"
                 "RHS nonzeros : Min: 10 Max: 10\n"
                 "Linear constraints nonzeros : Min: 1 Max: 1\n"
                 "Objective nonzeros : 1\n"
                 "Objective nonzeros : Min: 1 Max: 1\n"
                 "Variables : Min LB: 0 Max UB: -1e+75\n");
}

TEST(ResetLPSolver, CapacitiesHaveRoomAndFloors) {
    LogCapture log;
    LPSolver* solver = GetLPSolver();
    struct Case {
        int rows, cols, nz;
        size_t rowCap, colCap, nzCap;
    };
    // The reserves of 128, 512 and 1024 are added first and the floors of 10, 10 and 100 applied
    // afterwards. For the negative case -200 + 128 = -72 gives 10, -600 + 512 = -88 gives 10 and
    // -2000 + 1024 = -976 gives 100. The floor has to act on the signed sum, because a negative
    // number turned into size_t would become a huge capacity.
    for (const Case& c : {Case{0, 0, 0, 128, 512, 1024}, Case{-200, -600, -2000, 10, 10, 100},
                          Case{1000, 2000, 3000, 1128, 2512, 4024}}) {
        ASSERT_EQ(ResetLPSolver(solver, c.rows, c.cols, c.nz), 1);
        const LPProblemData& d = GetLPProblemData();
        EXPECT_EQ(d.rowCapacity, c.rowCap);
        EXPECT_EQ(d.columnCapacity, c.colCap);
        EXPECT_EQ(d.nonzeroCapacity, c.nzCap);
    }
}

TEST(ResetLPSolver, WithoutEnvironmentReturnsMinusOneAfterItsFirstLine) {
    LogCapture log;
    // The solver is fetched before the environment is closed, since the tests after this one rely
    // on GetLPSolver to provide an environment again.
    LPSolver* solver = GetLPSolver();
    CloseLPSolverEnvironment();
    EXPECT_EQ(GetLPEnvironment(), nullptr);
    EXPECT_EQ(ResetLPSolver(solver, 16, 16, 16), -1);
    // A single line in the log shows that the reset gave up before it freed or reallocated
    // anything.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"ResetLPSolver: called"});
    EXPECT_EQ(RunLPAlgorithm(solver), tav::lp::err::NoEnvironment);
}

TEST(LPSolverBuffers, FailedReallocationKeepsTheOldBlockAndSaysSo) {
    LogCapture log;
    void* block = std::malloc(16);
    std::memset(block, 7, 16);
    void* const old = block;
    // Eight times a quarter of the size_t range is about twice what size_t can hold. Even the
    // wrapped product is close to the maximum, so the request cannot be met with or without an
    // overflow check.
    EXPECT_FALSE(LPSolverBufRealloc(&block, 8, std::numeric_limits<size_t>::max() / 4));
    EXPECT_EQ(block, old);
    // The last byte still holds the pattern, so the block was neither released nor cut short.
    // After a failure it still belongs to the caller, who frees it below.
    EXPECT_EQ(static_cast<unsigned char*>(block)[15], 7);
    EXPECT_TRUE(log.contains("LPSolver::BufRealloc() failed to realloc - not enough memory."));
    std::free(block);

    // Through the record: a refused size leaves every array usable at its former capacity.
    LPSolver* solver = GetLPSolver();
    ASSERT_EQ(ResetLPSolver(solver, 16, 16, 16), 1);
    // This has to be a copy, because the record behind the reference is changed by the next call.
    // Only its capacities may be used afterwards; its array pointers can be out of date.
    const LPProblemData before = GetLPProblemData();
    // The column count is the top bit of size_t alone. Multiplied by an element size of 2, 4 or 8
    // it wraps to exactly 0, so an unchecked product would ask for zero bytes and look like a
    // success.
    EXPECT_FALSE(
        ReallocLPSolverBuffers(solver, 10, std::numeric_limits<size_t>::max() / 2 + 1, 10));
    const LPProblemData& after = GetLPProblemData();
    EXPECT_NE(after.obj, nullptr);
    EXPECT_NE(after.matind, nullptr);
    // The recorded capacity may stay or shrink, but it must not claim room that was refused.
    EXPECT_LE(after.columnCapacity, before.columnCapacity);
    EXPECT_DOUBLE_EQ(after.obj[0], 1.0);  // contents kept
}

TEST(LPSolverBuffers, FreeClearsTheRecord) {
    LogCapture log;
    LPSolver* solver = GetLPSolver();
    ASSERT_EQ(ResetLPSolver(solver, 16, 16, 16), 1);
    // A reset leaves this flag down, so it is raised by hand; otherwise the last check of the test
    // would pass without the free doing anything.
    solver->matrixLoaded = true;
    FreeLPSolverBuffers(solver);
    const LPProblemData& d = GetLPProblemData();
    EXPECT_EQ(d.obj, nullptr);
    EXPECT_EQ(d.ctype, nullptr);
    EXPECT_EQ(d.columnCapacity, 0u);
    EXPECT_EQ(d.columnCount, 0);
    EXPECT_FALSE(solver->matrixLoaded);
}

TEST(LPSolverLoadProb, RefusedArraysGiveNoProblemAndALogLine) {
    LogCapture log;
    LPSolver* solver = GetLPSolver();
    ASSERT_EQ(ResetLPSolver(solver, 16, 16, 16), 1);
    // This copies the record but not the arrays: pointers such as matind still lead to the
    // solver's own buffers, so the writes below change those buffers too.
    LPProblemData d = GetLPProblemData();
    d.sense[0] = 'X';
    EXPECT_EQ(LPSolverLoadProb(solver, d), nullptr);
    EXPECT_TRUE(log.contains("LPSolverLoadProb: the solver refused the problem"));
    // The sense is made valid again so that the row index is the only reason for the second
    // refusal. The problem has the single row 0.
    d.sense[0] = 'L';
    d.matind[0] = 5;  // a row that does not exist
    EXPECT_EQ(LPSolverLoadProb(solver, d), nullptr);
}

TEST(SetSolverAlgorithmByName, ExactNamesOnly) {
    // The root is declared before the scope object, so it is destroyed after it and is still alive
    // when the scope ends.
    auto root = NewRoot();
    ModelRootScope current(root.get());
    // Starting from 1 makes the first case, which expects 0, a visible change. The order of the
    // table matters too: mipSolve leaves 5, and each refused name after it must leave that 5
    // alone.
    root->solve.initialSolverAlgorithm = 1;
    const struct {
        const char* name;
        bool ok;
        int code;
    } cases[] = {
        {"primalSolve", true, 0},      {"dualSolve", true, 1},  {"networkPrimalSolve", true, 2},
        {"networkDualSolve", true, 3}, {"barrierSolve", true, 4}, {"mipSolve", true, 5},
        {"MipSolve", false, 5},        {"mipsolve", false, 5},  {"", false, 5},
        {"mipSolve ", false, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SetSolverAlgorithmByName(c.name), c.ok);
        EXPECT_EQ(root->solve.initialSolverAlgorithm, c.code);
    }
    EXPECT_FALSE(SetSolverAlgorithmByName(nullptr));
    SetCurrentModelRoot(nullptr);  // without a model a known name is still accepted
    EXPECT_TRUE(SetSolverAlgorithmByName("dualSolve"));
    // The name was accepted but there was no model to write to. Had the old root been used, it
    // would now hold 1.
    EXPECT_EQ(root->solve.initialSolverAlgorithm, 5);
}

TEST(RunLPAlgorithm, LogsTheMethodAndRecordsTheCodeThatRan) {
    LogCapture log;
    LPSolver* solver = GetLPSolver();
    const struct {
        uint32_t code;
        uint32_t after;
        const char* line;
    } cases[] = {
        {0, 0, "Solve with primal simplex."},
        {1, 1, "Solve with dual simplex."},
        {2, 2, "Solve with network basis followed by primal simplex."},
        {3, 3, "Solve with network basis followed by dual simplex."},
        {4, 4, "Solve with barrier."},
        {6, 0, "Solve with primal simplex."},
        {77, 0, "Solve with primal simplex."},
    };
    // Codes 0 to 4 run as given. Codes 6 and 77 name no method, so primal simplex runs and the
    // active code is rewritten to 0, which tells later readers what really ran. Code 5 is the MIP
    // method and is covered by the status table below.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_EQ(ResetLPSolver(solver, 16, 16, 16), 1);
        SetActiveAlgorithm(c.code);
        EXPECT_EQ(RunLPAlgorithm(solver), 0);
        EXPECT_EQ(GetActiveAlgorithm(), c.after);
        std::string last;  // the solver's own messages follow the method line
        // The log keeps growing over all cases, so the last line that starts with the phrase
        // belongs to the current run.
        for (const std::string& l : log.lines())
            if (l.rfind("Solve with", 0) == 0) last = l;
        EXPECT_EQ(last, c.line);
    }
}

// The LPs of the status table, built through the LP builder.
enum class Kind { Optimal, Infeasible, Unbounded, MipOptimal, MipInfeasible };

// A column is given by cost, lower bound, upper bound and type, and the pointer that comes back
// identifies it in the rows. A row is given by sense, right-hand side and pairs of column and
// coefficient.
void BuildKind(Kind k, BuiltLp& lp) {
    switch (k) {
    case Kind::Optimal: {  // min x + 2y, x + y >= 3, x <= 2: optimum 4 at (2, 1)
        int32_t* x = lp.col(1, 0, 2);
        int32_t* y = lp.col(2);
        lp.row('G', 3, {{x, 1}, {y, 1}});
        break;
    }
    // The bounds allow at most 3 + 4 = 7, which cannot reach 10.
    case Kind::Infeasible: {  // x + y >= 10 with x <= 3, y <= 4
        int32_t* x = lp.col(1, 0, 3);
        int32_t* y = lp.col(1, 0, 4);
        lp.row('G', 10, {{x, 1}, {y, 1}});
        break;
    }
    // With x = y + 1 the row holds however large y becomes, so the objective -x falls without end.
    case Kind::Unbounded: {  // min -x with x - y <= 1
        int32_t* x = lp.col(-1);
        int32_t* y = lp.col(0);
        lp.row('L', 1, {{x, 1}, {y, -1}});
        break;
    }
    // Without the integer rule x + y could reach 2.5. With it the best sum is 2, which uses 4 of
    // the 5 and leaves a slack of 1.
    case Kind::MipOptimal: {  // min -x - y, 2x + 2y <= 5, integers: optimum -2
        int32_t* x = lp.col(-1, 0, 10, 'I');
        int32_t* y = lp.col(-1, 0, 10, 'I');
        lp.row('L', 5, {{x, 2}, {y, 2}});
        break;
    }
    // The relaxation has the solution x = 0.5, so the problem fails only through the integer rule.
    case Kind::MipInfeasible: {  // 2x = 1 with x integer
        int32_t* x = lp.col(1, 0, 10, 'I');
        lp.row('E', 1, {{x, 2}});
        break;
    }
    }
}

TEST(RunLPAlgorithm, StatusesOfSmallProblemsThroughTheSolverObject) {
    LogCapture log;
    LPSolver* solver = GetLPSolver();
    const struct {
        Kind kind;
        uint32_t alg;
        int status;
        double objective;  // NaN when not checked
    } cases[] = {
        {Kind::Optimal, AlgPrimal, st::Optimal, 4},
        {Kind::Optimal, AlgDual, st::Optimal, 4},
        {Kind::Optimal, AlgBarrier, st::Optimal, 4},
        // Dual-type runs report the two statuses the other way round; the solve driver reads them
        // back by the method.
        {Kind::Infeasible, AlgPrimal, st::Infeasible, NAN},
        {Kind::Infeasible, AlgDual, st::Unbounded, NAN},
        {Kind::Unbounded, AlgPrimal, st::Unbounded, NAN},
        {Kind::Unbounded, AlgDual, st::Infeasible, NAN},
        {Kind::MipOptimal, AlgMip, st::MipOptimal, -2},
        {Kind::MipInfeasible, AlgMip, st::MipInfeasible, NAN},
    };
    for (const auto& c : cases) {
        // The tens digit of the trace is the kind and the units digit the algorithm.
        SCOPED_TRACE(static_cast<int>(c.kind) * 10 + static_cast<int>(c.alg));
        SetActiveAlgorithm(c.alg);
        BuiltLp lp;
        BuildKind(c.kind, lp);
        ASSERT_EQ(LoadLPMatrix(solver), 1);
        // The return value is not checked here; the status read afterwards is what the table
        // compares.
        RunLPAlgorithm(solver);
        int status = -1;
        double obj = 0;
        GetSolution(solver, &status, &obj, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(status, c.status);
        // NaN marks a case without an expected objective. It needs isnan, since NaN is unequal
        // even to itself and a comparison with it would fail.
        if (!std::isnan(c.objective)) {
            EXPECT_NEAR(obj, c.objective, 1e-7);
        }
        // A MIP run also keeps its status apart for GetMipStatus and logs it. The bracket in the
        // searched text ends the number, so a code such as 10 cannot match 101.
        if (c.alg == AlgMip) {
            EXPECT_EQ(GetMipStatus(), c.status);
            EXPECT_TRUE(log.contains("MIP Solution Status: " + std::to_string(c.status) + " ("));
        }
    }
}

TEST(RunLPAlgorithm, MipToleranceOutsideTheUnitRangeBecomesOneTenth) {
    LogCapture log;
    LPSolver* solver = GetLPSolver();
    auto root = NewRoot();
    ModelRootScope current(root.get());
    root->mipNodeFileInd = 1;
    // The limits themselves are valid: 1.5 and -0.2 become 0.1, while 1.0 and 0.0 are kept.
    for (double tol : {1.5, -0.2, 1.0, 0.0}) {
        SCOPED_TRACE(tol);
        SetActiveAlgorithm(AlgMip);
        BuiltLp lp;
        BuildKind(Kind::MipOptimal, lp);
        ASSERT_EQ(LoadLPMatrix(solver), 1);
        root->mipTolerance = tol;
        EXPECT_EQ(RunLPAlgorithm(solver), 0);
        const double expected = (tol > 1.0 || tol < 0.0) ? 0.1 : tol;
        // The replacement is written back to the model, and the same value must reach the
        // environment parameter that the optimizer works with.
        EXPECT_DOUBLE_EQ(root->mipTolerance, expected);
        double gap = -1;
        GetLPEnvironment()->getDblParam(tav::lp::param::MipRelativeGap, &gap);
        EXPECT_DOUBLE_EQ(gap, expected);
    }
    // The log covers all four runs, and the line with 0.1000 comes from the first two. The zeros
    // in it come from the zeroed root, and the node file indicator of 1 from the setting above.
    EXPECT_TRUE(log.contains("Solve MIP. Tolerance is 0.1000, Bound Limit is 0.00, Memory conserv "
                             "is Off, Emphasis is 0, VarSel is 0, Nodefile indicator is 1, Kappa "
                             "Stat is 0, Tree Lim is 0(MB)"));
}

TEST(GetSolution, MipReadsObjectiveValuesAndSlacksButNotDuals) {
    LogCapture log;
    LPSolver* solver = GetLPSolver();
    SetActiveAlgorithm(AlgMip);
    BuiltLp lp;
    BuildKind(Kind::MipOptimal, lp);
    ASSERT_EQ(LoadLPMatrix(solver), 1);
    ASSERT_EQ(RunLPAlgorithm(solver), 0);
    int status = 0;
    double obj = 0, x[2] = {-1, -1}, slack = -1, pi = 12345, dj[2] = {12345, 12345};
    ASSERT_EQ(GetSolution(solver, &status, &obj, x, &pi, &slack, dj), 0);
    EXPECT_EQ(status, st::MipOptimal);
    // Only the sum is compared, because (2, 0), (1, 1) and (0, 2) are equally good and the solver
    // may return any of them.
    EXPECT_NEAR(x[0] + x[1], 2, 1e-9);
    EXPECT_NEAR(slack, 1, 1e-9);
    // A MIP run has no duals or reduced costs. The call still succeeds and leaves both arrays
    // untouched, so the marker values survive.
    EXPECT_EQ(pi, 12345);
    EXPECT_EQ(dj[0], 12345);

    // Asking for a basis after a MIP run also succeeds, but it fills the arrays with zeros, which
    // is why they start at 9.
    int cstat[2] = {9, 9}, rstat[1] = {9};
    EXPECT_EQ(LPSolverGetBase(solver, cstat, rstat), 0);
    EXPECT_EQ(cstat[0], 0);
    EXPECT_EQ(cstat[1], 0);
    EXPECT_EQ(rstat[0], 0);
}

TEST(GetSolution, LpSlackIsRhsMinusActivityAndDualsHaveTheirSigns) {
    LogCapture log;
    LPSolver* solver = GetLPSolver();
    SetActiveAlgorithm(AlgDual);
    BuiltLp lp;
    // min x + 2y: x + y >= 3 (G), x <= 2 (L), y = 1 + 0x ... as E row y - x = -1
    int32_t* x = lp.col(1);
    int32_t* y = lp.col(2);
    lp.row('G', 3, {{x, 1}, {y, 1}});
    lp.row('L', 2, {{x, 1}});
    // This row gives y = x - 1, so x + y >= 3 means x >= 2. Together with x <= 2 that leaves the
    // single point x = 2, y = 1 with objective 2 + 2 = 4.
    lp.row('E', -1, {{y, 1}, {x, -1}});
    ASSERT_EQ(LoadLPMatrix(solver), 1);
    ASSERT_EQ(RunLPAlgorithm(solver), 0);
    int status = 0;
    double obj = 0, xs[2], pi[3], slack[3], dj[2];
    ASSERT_EQ(GetSolution(solver, &status, &obj, xs, pi, slack, dj), 0);
    ASSERT_EQ(status, st::Optimal);
    EXPECT_NEAR(obj, 4, 1e-9);  // x = 2, y = 1
    EXPECT_NEAR(xs[0], 2, 1e-9);
    EXPECT_NEAR(slack[0], 0, 1e-9);   // 3 - 3
    EXPECT_NEAR(slack[1], 0, 1e-9);   // 2 - 2
    EXPECT_NEAR(slack[2], 0, 1e-9);
    // Raising the right-hand side of a G row can only make the minimum dearer, so its dual is not
    // negative. Raising that of an L row can only make it cheaper, so that dual is not positive.
    EXPECT_GE(pi[0], 0);  // a G row of a minimisation
    EXPECT_LE(pi[1], 0);  // an L row of a minimisation

    double xr[2];
    EXPECT_EQ(LPSolverGetX(solver, xr, 0, 1), 0);
    EXPECT_NEAR(xr[1], 1, 1e-9);
    double sr[1];
    // The two numbers are the first and last row, both included, and the output is filled from its
    // start: the slack of row 1 arrives in sr[0].
    EXPECT_EQ(LPSolverGetSlack(solver, sr, 1, 1), 0);
    EXPECT_NEAR(sr[0], 0, 1e-9);
}

TEST(GetReducedCosts, OnlyAfterAnUsableSolve) {
    LogCapture log;
    LPSolver* solver = GetLPSolver();
    SetActiveAlgorithm(AlgPrimal);
    {
        BuiltLp lp;
        BuildKind(Kind::Infeasible, lp);
        ASSERT_EQ(LoadLPMatrix(solver), 1);
    }
    RunLPAlgorithm(solver);
    double dj[2] = {7, 7};
    // After an infeasible run there are no usable reduced costs: the call returns -1 and does not
    // touch the array.
    EXPECT_EQ(GetReducedCosts(solver, dj), -1);
    EXPECT_EQ(dj[0], 7);

    BuiltLp lp;
    int32_t* x = lp.col(1, 0, 2);
    int32_t* y = lp.col(2);
    int32_t* z = lp.col(3, 5, 5);  // fixed
    lp.row('G', 3, {{x, 1}, {y, 1}});
    lp.row('L', 100, {{z, 1}, {x, 1}});
    ASSERT_EQ(LoadLPMatrix(solver), 1);
    ASSERT_EQ(RunLPAlgorithm(solver), 0);
    double costs[3];
    ASSERT_EQ(GetReducedCosts(solver, costs), 0);
    // The basic y sets the price of the first row to 2, so the reduced cost of x is 1 - 2 = -1.
    // The second row uses 2 + 5 = 7 of 100 and therefore has price 0.
    EXPECT_NEAR(costs[0], -1, 1e-9);  // x at its upper bound: raising it would save 1
    EXPECT_NEAR(costs[1], 0, 1e-9);   // y basic
}

TEST(LPStatusText, TextsByCode) {
    LPSolver* solver = GetLPSolver();
    EXPECT_STREQ(LPStatusText(solver, 1), "\"Optimal solution found.\" (status \"1\")");
    EXPECT_STREQ(LPStatusText(solver, 12),
                 "\"Aborted due to an objective limit \" (status \"12\")");
    EXPECT_STREQ(LPStatusText(solver, 114),
                 "\"Aborted, integer solution does not exist.\" (status \"114\")");
    EXPECT_STREQ(LPStatusText(solver, 3),
                 "\\Problem is infeasible.\n\nSee the \"-Infeasible\" User Set to find the objects "
                 "involved.\n");
    EXPECT_STREQ(LPStatusText(solver, 2),
                 "Problem is unbounded.\n\nPossible causes are nodes with Revenue > 0 (or Cost < "
                 "0)\nwhere Max = * and Over Cost = *.\n");
    EXPECT_EQ(LPStatusText(solver, 1017)[0], '\n');
    EXPECT_TRUE(std::strstr(LPStatusText(solver, 1017), "already of mixed integer type"));
    // Searching backwards from position 0 finds the phrase only at the very start, so this tests a
    // prefix.
    EXPECT_EQ(std::string(LPStatusText(solver, 9999)).rfind("Unknown return status.\n\n", 0), 0u);
    EXPECT_TRUE(std::strstr(LPStatusText(solver, 9999), "\n-\tNot enough memory\n"));
    // The solver layer's own codes have texts of their own, never the unknown-status one.
    EXPECT_STREQ(LPStatusText(solver, tav::lp::err::SemiContinuousRefused),
                 "\"Semi-continuous column without a finite upper bound.\" (status \"9013\")");
    // The loop takes the layer's codes as one unbroken range, so each number between these two
    // ends needs a text. A code added after the last one is not covered until the end of the loop
    // moves.
    for (int code = tav::lp::err::NoEnvironment; code <= tav::lp::err::NotAvailable; ++code)
        EXPECT_EQ(std::strstr(LPStatusText(solver, code), "Unknown return status"), nullptr) << code;
}

TEST(LPSolverAlgorithmName, ByLocationAndActiveAlgorithm) {
    const struct {
        uint32_t active;
        int where;
        const char* name;
    } cases[] = {
        {0, 1, "Primal Simplex"}, {1, 2, "Dual Simplex"},      {2, 1, "Network Primal"},
        {2, 2, "Dual Simplex"},   {3, 2, "Network Dual"},      {0, 3, "Network"},
        {4, 4, "Primal Crossover"}, {4, 5, "Dual Crossover"}, {4, 6, "Barrier"},
        {0, 7, "Presolve"},       {0, 101, "mipoptimize"},     {0, 42, ""},
        {5, 1, "Mip"},            {5, 101, "Mip"},
    };
    // The location usually decides the name, but the network and MIP methods change it: location 1
    // is Network Primal under method 2, and under method 5 both tested locations read Mip. An
    // unknown location gives an empty string, not null.
    for (const auto& c : cases) {
        SetActiveAlgorithm(c.active);
        EXPECT_STREQ(LPSolverAlgorithmName(c.where), c.name) << c.active << " " << c.where;
    }
}

TEST(LPEditWrappers, BoundsRhsAndSenseOfTheLoadedProblem) {
    LogCapture log;
    LPSolver* solver = GetLPSolver();
    SetActiveAlgorithm(AlgDual);
    BuiltLp lp;
    int32_t* x = lp.col(1);
    int32_t* y = lp.col(2);
    lp.row('G', 3, {{x, 1}, {y, 1}});
    lp.row('L', 8, {{y, 1}});
    ASSERT_EQ(LoadLPMatrix(solver), 1);
    EXPECT_EQ(LPGetColumnCount(), 2);
    EXPECT_EQ(LPGetRowCount(), 2);

    // Bounds are cut to the solver's infinity, so 5e20 is read back as 1e20.
    EXPECT_EQ(LPChangeBounds(0, 0, 5e20), 0);
    EXPECT_EQ(LPChangeBounds(1, 1, 7), 0);
    double lo[2], up[2];
    ASSERT_EQ(LPGetLowerBounds(lo, 0, 1), 0);
    ASSERT_EQ(LPGetUpperBounds(up, 0, 1), 0);
    EXPECT_EQ(up[0], 1e20);
    EXPECT_EQ(lo[1], 1);
    EXPECT_EQ(up[1], 7);

    // The second row changes from y <= 8 to y = 6 in two separate edits, right-hand side first and
    // then sense. The sense is passed through a pointer to one character.
    EXPECT_EQ(LPChangeRhs(1, 6), 0);
    const char e = 'E';
    EXPECT_EQ(LPChangeSense(1, &e), 0);
    double rhs[2];
    char senses[2];
    ASSERT_EQ(LPGetRhs(rhs, 0, 1), 0);
    ASSERT_EQ(LPGetSenses(senses, 0, 1), 0);
    EXPECT_EQ(rhs[1], 6);
    EXPECT_EQ(senses[0], 'G');
    EXPECT_EQ(senses[1], 'E');

    // The edits reach the optimizer: y = 6 now, x at 0.
    ASSERT_EQ(RunLPAlgorithm(solver), 0);
    double obj = 0;
    int status = 0;
    GetSolution(solver, &status, &obj, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(status, st::Optimal);
    // With y = 6 the first row already holds at x = 0, so the cost is 2 * 6 = 12.
    EXPECT_NEAR(obj, 12, 1e-9);

    EXPECT_NE(LPChangeBounds(7, 0, 1), 0);  // the layer's error passes through
}

TEST(SolverMessages, ChannelHandlersLogWithTheirHeadingsAndDropTwoNotes) {
    LogCapture log;
    // The percent signs must reach the log as they are. If the handler used the message as a
    // format, it would read arguments that were not passed.
    SolverErrorMessage(nullptr, "bad thing %s %d");
    SolverResultMessage(nullptr, "result text");
    SolverWarningMessage(nullptr, "careful");
    SolverLogMessage(nullptr, "note");
    SolverErrorMessage(nullptr,
                       "x CPLEX Error  1101: Presolve determines problem is infeasible or "
                       "unbounded.\n");
    SolverWarningMessage(nullptr, "Slack removed by singularity.");
    // The note is dropped only when its text matches to the end, line break included. The same
    // words without the break, one line above, are logged, so seven messages leave five headings
    // with their texts.
    SolverWarningMessage(nullptr, "Slack removed by singularity.\n");
    const std::vector<std::string> expected = {
        "Solver system ERROR message:", "bad thing %s %d",
        "Solver system RESULT message:", "result text",
        "Solver system WARNING message:", "careful",
        "Solver system LOG message:", "note",
        "Solver system WARNING message:", "Slack removed by singularity.",
    };
    EXPECT_EQ(log.lines(), expected);

    // Long messages are cut, never overrun.
    LogCapture log2;
    SolverLogMessage(nullptr, std::string(5000, 'a').c_str());
    const std::vector<std::string> lines = log2.lines();
    ASSERT_EQ(lines.size(), 2u);
    // Heading and text share the limit of 1023 characters. The heading with its line break takes
    // 27, which leaves 996 of the 5000 letters.
    EXPECT_EQ(lines[1].size(), 1023u - std::strlen("Solver system LOG message:\n"));
}

TEST(SolverMessages, TheEnvironmentsChannelsReachTheLog) {
    LogCapture log;
    // The call is made for its effect, an open environment; the next line uses that without a test
    // for null.
    GetLPSolver();
    GetLPEnvironment()->message(tav::lp::Channel::Warning, "from the layer");
    EXPECT_TRUE(log.contains("Solver system WARNING message:\nfrom the layer"));
}

}  // namespace
