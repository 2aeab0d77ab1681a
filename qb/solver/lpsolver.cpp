// The model's LP solver object: environment, current problem, problem data buffers, the reset to
// the placeholder problem, optimizer runs by algorithm code and the reading of results.
#include "solver/lpsolver.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "console/log.h"
#include "kernel/heap.h"
#include "kernel/modelroot.h"
#include "kernel/records.h"
#include "solver/lpprogress.h"
#include "solver/lpsolver_int.h"
#include "solver/matgen.h"
#include "solver/solverlog.h"

using tav::lp::LpEnv;
using tav::lp::LpProblem;
using tav::lp::Method;
namespace lpst = tav::lp::status;
namespace lperr = tav::lp::err;
namespace lpparam = tav::lp::param;

// The position is the algorithm code: SetSolverAlgorithmByName stores the index it finds, so the
// order must match the SolverAlgorithm enum.
const char* const SolverAlgorithmNames[6] = {
    "primalSolve", "dualSolve", "networkPrimalSolve", "networkDualSolve", "barrierSolve", "mipSolve",
};

namespace {

// The single state record behind all functions of this module; the LPSolver object handed to
// callers holds no more than the matrixLoaded flag. Members are destroyed in reverse order, so the
// problem, which was built on the environment, goes before it. Keep env declared ahead of problem.
struct SolverState {
    LPSolver solver{false};
    std::unique_ptr<LpEnv> env;
    std::unique_ptr<LpProblem> problem;
    LPProblemData data{};
    uint32_t activeAlgorithm = AlgPrimal;
    int lastResult = 0;
    int mipStatus = 0;
    int mipSubStatus = 0;
    // Work arrays of the reduced-cost reading, kept between calls: the heuristics read the reduced
    // costs after every re-solve.
    std::vector<double> dj;
    std::vector<int> fixedBasic, cstat, rstat;
};

SolverState& State() {
    static SolverState s;
    return s;
}

// The handle registered with each handler is null; the handlers get everything they need from the
// message text.
void RouteChannel(LpEnv& env, tav::lp::Channel ch, void (*fn)(void*, const char*)) {
    env.addMessageDest(ch, fn, nullptr);
}

}  // namespace

// --- The object and the environment -------------------------------------------------------------

LPSolver* GetLPSolver() {
    SolverState& s = State();
    // Once per program; only a closed environment (program exit) is opened again.
    if (!s.env) {
        s.env = std::make_unique<LpEnv>();
        LpEnv& env = *s.env;
        RouteChannel(env, tav::lp::Channel::Results, SolverResultMessage);
        RouteChannel(env, tav::lp::Channel::Warning, SolverWarningMessage);
        RouteChannel(env, tav::lp::Channel::Error, SolverErrorMessage);
        RouteChannel(env, tav::lp::Channel::Log, SolverLogMessage);
        // Must come before the settings below, which would otherwise be put back to the
        // environment's defaults.
        env.setDefaults();
        // The start values that the parameter table reads back as the defaults of "Iteration
        // Limit" and "Singularity Limit".
        env.setIntParam(lpparam::IterationLimit, 200000000);
        env.setIntParam(lpparam::BasisInterval, 200000000);
        env.setIntParam(lpparam::BarrierDisplay, 0);
        env.setIntParam(lpparam::SingularityLimit, 1000);
    }
    return &s.solver;
}

LpEnv* GetLPEnvironment() { return State().env.get(); }

double SolverFeasibilityTolerance() {
    double tolerance = 1e-6;
    if (LpEnv* env = GetLPEnvironment()) env->getDblParam(1016, &tolerance);
    return tolerance;
}
LpProblem* GetLPProblem() { return State().problem.get(); }
LPProblemData& GetLPProblemData() { return State().data; }

void CloseLPSolverEnvironment() {
    SolverState& s = State();
    CloseSolverLog();
    // The problem was created on the environment and has to go first. The data arrays are not
    // freed here; that is left to FreeLPSolverBuffers. With the flag cleared, a later ExecGenerate
    // that is not quiet generates the matrix again.
    s.problem.reset();
    s.env.reset();
    s.solver.matrixLoaded = false;
}

uint32_t GetActiveAlgorithm() { return State().activeAlgorithm; }
void SetActiveAlgorithm(uint32_t code) { State().activeAlgorithm = code; }

bool SetSolverAlgorithmByName(const char* name) {
    if (!name) return false;
    for (int code = 0; code < 6; ++code) {
        if (std::strcmp(name, SolverAlgorithmNames[code]) == 0) {
            // Changes only the model's initial choice, not the active algorithm that
            // RunLPAlgorithm reads. Without a current model a known name still returns true, but
            // nothing is stored.
            if (Root* root = CurrentModelRoot()) root->solve.initialSolverAlgorithm = code;
            return true;
        }
    }
    return false;
}

// --- Problem data buffers -----------------------------------------------------------------------

bool LPSolverBufRealloc(void** block, size_t elementSize, size_t count) {
    // No allocation can exceed PTRDIFF_MAX bytes; beyond it the product is refused unformed.
    if (elementSize != 0 && count > static_cast<size_t>(PTRDIFF_MAX) / elementSize) {
        LogPrintf("LPSolver::BufRealloc() failed to realloc - not enough memory.");
        return false;
    }
    size_t bytes = elementSize * count;
    // realloc with 0 bytes may free the block and return null, which would be taken for a failure
    // below. For an empty array of doubles 8 bytes are requested instead.
    if (bytes == 0) bytes = elementSize ? elementSize : 1;  // keep a valid block for empty arrays
    void* p = std::realloc(*block, bytes);
    if (!p) {
        LogPrintf("LPSolver::BufRealloc() failed to realloc - not enough memory.");
        return false;  // the old block is still valid and still owned by the record
    }
    *block = p;
    return true;
}

// Resizing and freeing both go through this one table, so an array added to LPProblemData must be
// entered here to be grown and released. The allocator gets the address of the record's own
// pointer and replaces it in place.
bool ForEachLPBuffer(LPSolver*, LPBufferAllocator allocator, size_t rowCapacity,
                     size_t columnCapacity, size_t nonzeroCapacity) {
    LPProblemData& d = State().data;
    struct Entry {
        void** block;
        size_t size;
        size_t count;
    };
    // matbeg has one entry per column and no closing entry; the length of each column comes from
    // matcnt. Row arrays, column arrays and the two nonzero arrays each follow their own capacity.
    const Entry entries[] = {
        {reinterpret_cast<void**>(&d.obj), sizeof(double), columnCapacity},
        {reinterpret_cast<void**>(&d.lb), sizeof(double), columnCapacity},
        {reinterpret_cast<void**>(&d.ub), sizeof(double), columnCapacity},
        {reinterpret_cast<void**>(&d.matbeg), sizeof(int32_t), columnCapacity},
        {reinterpret_cast<void**>(&d.matcnt), sizeof(int32_t), columnCapacity},
        {reinterpret_cast<void**>(&d.matind), sizeof(int32_t), nonzeroCapacity},
        {reinterpret_cast<void**>(&d.matval), sizeof(double), nonzeroCapacity},
        {reinterpret_cast<void**>(&d.rhs), sizeof(double), rowCapacity},
        {reinterpret_cast<void**>(&d.sense), sizeof(char), rowCapacity},
        {reinterpret_cast<void**>(&d.ctype), sizeof(char), columnCapacity},
    };
    // A failure is remembered but does not end the loop, so the remaining arrays are still
    // visited. After a failed resize some arrays may therefore have the new size and others the
    // old one.
    bool ok = true;
    for (const Entry& e : entries)
        if (!allocator(e.block, e.size, e.count)) ok = false;
    return ok;
}

bool ReallocLPSolverBuffers(LPSolver* solver, size_t rowCapacity, size_t columnCapacity,
                            size_t nonzeroCapacity) {
    LPProblemData& d = State().data;
    d.problemName = "Qorb";
    d.objSense = 1;
    const bool grown = ForEachLPBuffer(solver, LPSolverBufRealloc, rowCapacity, columnCapacity, nonzeroCapacity);
    MarkHeapGrowth();  // the arrays' fresh heap gets the model heap's large pages
    if (!grown) {
        // Arrays that did grow are merely larger than recorded; the recorded capacities stay
        // those every array is known to have.
        const size_t rows = std::min(d.rowCapacity, rowCapacity);
        // The smaller value holds for either outcome: with 1000 columns recorded and 600
        // requested, resized arrays have 600 and a failed one still 1000, so 600 is recorded. With
        // 600 recorded and 1000 requested, 600 stays.
        const size_t cols = std::min(d.columnCapacity, columnCapacity);
        const size_t nz = std::min(d.nonzeroCapacity, nonzeroCapacity);
        d.rowCapacity = rows;
        d.columnCapacity = cols;
        d.nonzeroCapacity = nz;
        return false;
    }
    d.rowCapacity = rowCapacity;
    d.columnCapacity = columnCapacity;
    d.nonzeroCapacity = nonzeroCapacity;
    return true;
}

namespace {
// An allocator for ForEachLPBuffer that ignores both sizes and cannot fail. Blocks that were never
// allocated are null, which free accepts.
bool FreeBlock(void** block, size_t, size_t) {
    std::free(*block);
    *block = nullptr;
    return true;
}
}  // namespace

void FreeLPSolverBuffers(LPSolver* solver) {
    ForEachLPBuffer(solver, FreeBlock, 0, 0, 0);
    // Also zeroes the counts and capacities, so the arrays must be resized again before anything
    // is written to them. The current problem object is left in place.
    State().data = LPProblemData{};
    if (solver) solver->matrixLoaded = false;
}

// --- Loading and the placeholder problem --------------------------------------------------------

LpProblem* LPSolverLoadProb(LPSolver*, const LPProblemData& data) {
    LpEnv* env = State().env.get();
    if (!env) return nullptr;
    // The unique_ptr destroys the problem on the refusal path below. On success release() hands it
    // to the caller, who must then own it, as ResetLPSolver does by storing it in the state.
    auto lp = std::make_unique<LpProblem>(*env, data.problemName ? data.problemName : "Qorb");
    const int rc = lp->load(data.columnCount, data.rowCount, data.objSense, data.obj, data.rhs,
                            data.sense, data.matbeg, data.matcnt, data.matind, data.matval,
                            data.lb, data.ub, nullptr);
    if (rc != 0) {
        // A refused load leaves no problem: solving an empty or half-loaded one would report a
        // result that has nothing to do with the model.
        LogPrintf("LPSolverLoadProb: the solver refused the problem of %d rows and %d columns "
                  "(error %d).",
                  data.rowCount, data.columnCount, rc);
        return nullptr;
    }
    return lp.release();
}

int ResetLPSolver(LPSolver* solver, int rows, int columns, int nonzeros) {
    SolverState& s = State();
    LogPrintf("ResetLPSolver: called");
    // Checked before anything is changed: without an environment the problem, the buffers, the
    // stop request and the flag all stay as they were.
    if (!s.env) return -1;
    if (s.problem) {
        LogPrintf("ResetLPSolver: free problem");
        s.problem.reset();
    }
    LogPrintf("ResetLPSolver: UnsetStopSolve called");
    // A request left from an earlier run would otherwise stop the next one as soon as the callback
    // handles a call with the progress display on.
    UnsetStopSolve();
    LogPrintf("ResetLPSolver: UnsetStopSolve finished");

    // The sum is formed in 64 bits because a size near the int maximum plus the reserve would
    // overflow an int. The lower limits matter only for negative sizes: 0 rows give 128, while
    // -500 rows give -372 and so 10.
    const size_t rowCap = static_cast<size_t>(std::max<int64_t>(int64_t{rows} + 128, 10));
    const size_t colCap = static_cast<size_t>(std::max<int64_t>(int64_t{columns} + 512, 10));
    const size_t nzCap = static_cast<size_t>(std::max<int64_t>(int64_t{nonzeros} + 1024, 100));
    LogPrintf("ResetLPSolver: ReallocLPSolverBuffers called");
    const bool sized = ReallocLPSolverBuffers(solver, rowCap, colCap, nzCap);
    LogPrintf("ResetLPSolver: ReallocLPSolverBuffers finished");

    // Cleared before the outcome is known, because the generated matrix is gone in either case:
    // what follows is the placeholder or no problem at all.
    solver->matrixLoaded = false;
    int result = 0;
    // Index 0 exists in every array, since the capacities are at least 10, 10 and 100. The single
    // nonzero sits in row 0 of column 0 (start 0, count 1). With cost 1 and lower bound 0 the
    // optimum is x = 0, and the row x <= 10 does not bind.
    if (sized) {
        LPProblemData& d = s.data;
        d.objSense = 1;
        d.columnCount = 1;
        d.rowCount = 1;
        d.obj[0] = 1.0;
        d.rhs[0] = 10.0;
        d.sense[0] = 'L';
        d.lb[0] = 0.0;
        d.ub[0] = 1e20;
        d.matbeg[0] = 0;
        d.matcnt[0] = 1;
        d.matind[0] = 0;
        d.matval[0] = 1.0;
        d.ctype[0] = 'C';
        LogPrintf("ResetLPSolver: LPSolverLoadProb called");
        // A refused load returns null, which leaves no current problem and gives the result 0.
        s.problem.reset(LPSolverLoadProb(solver, d));
        LogPrintf("ResetLPSolver: LPSolverLoadProb finished");
        result = s.problem ? 1 : 0;
    } else {
        // Without room for even the placeholder there is no problem to offer.
        s.data.columnCount = 0;
        s.data.rowCount = 0;
    }
    LogPrintf("ResetLPSolver: finished with status %d", result);
    return result;
}

bool ExecGenerate(LPSolver* solver, bool quiet) {
    // A quiet call never generates: it checks the arrays as they stand, even when they hold just
    // the placeholder of ResetLPSolver.
    if (!quiet && solver && !solver->matrixLoaded) {
        if (Root* root = CurrentModelRoot()) GenerateMatrix(root);
    }
    TavCheckCopyLP(State().env.get(), State().data, quiet);
    return true;
}

// --- Optimizer runs -----------------------------------------------------------------------------

namespace {

// Copies the model's MIP settings into the environment before each run, so an edit in the model
// takes effect at the next solve. Without a model root the environment keeps the settings it has.
int RunMip(SolverState& s, Root* root) {
    LpEnv& env = *s.env;
    if (root) {
        // The correction is written back to the model, so the log line below and later runs see it
        // too. 0 and 1 are accepted; 5 becomes 0.1.
        if (root->mipTolerance > 1.0 || root->mipTolerance < 0.0) root->mipTolerance = 0.1;
        // Results are not examined: a value the registry refuses leaves the previous setting.
        env.setDblParam(lpparam::MipRelativeGap, root->mipTolerance);
        env.setIntParam(lpparam::MemoryEmphasis, root->mipConserveMemory);
        env.setIntParam(lpparam::MipEmphasis, root->mipEmphasis);
        env.setIntParam(lpparam::VariableSelection, root->mipVarSelection);
        env.setIntParam(lpparam::MipKappaStats, root->mipKappaStats);
        env.setIntParam(lpparam::NodeFileIndicator, root->mipNodeFileInd);
        env.setDblParam(lpparam::TreeMemoryLimit, root->mipTreLim);
        LogPrintf("Solve MIP. Tolerance is %.4f, Bound Limit is %.2f, Memory conserv is %s, "
                  "Emphasis is %d, VarSel is %d, Nodefile indicator is %d, Kappa Stat is %d, "
                  "Tree Lim is %d(MB)\n",
                  root->mipTolerance, root->mipInfinity,
                  root->mipConserveMemory == 1 ? "On" : "Off", root->mipEmphasis,
                  root->mipVarSelection, root->mipNodeFileInd, root->mipKappaStats,
                  static_cast<int>(root->mipTreLim));
    }
    s.lastResult = s.problem ? s.problem->optimize(Method::Mip) : lperr::NoProblem;
    // Both values are read straight after the run and fall to 0 when there is no problem. Runs of
    // the other algorithms do not touch them, so the getters keep returning the figures of the
    // last MIP run.
    s.mipStatus = s.problem ? s.problem->status() : 0;
    s.mipSubStatus = s.problem ? s.problem->subStatus() : 0;
    return s.lastResult;
}

}  // namespace

int RunLPAlgorithm(LPSolver*) {
    SolverState& s = State();
    // Done before any early return, so the phase label is rewritten by the next run's first
    // handled callback whichever algorithm is chosen.
    ResetLastLocationShown();
    if (!s.env) return s.lastResult = lperr::NoEnvironment;
    Method m;
    // The simplex and barrier cases only pick a method and share the optimize call at the end. The
    // MIP case returns from within the switch, because RunMip makes its own call between its
    // settings and its status reads.
    switch (s.activeAlgorithm) {
    case AlgDual:
        LogPrintf("Solve with dual simplex.");
        m = Method::Dual;
        break;
    case AlgNetworkPrimal:
        LogPrintf("Solve with network basis followed by primal simplex.");
        m = Method::NetworkPrimal;
        break;
    case AlgNetworkDual:
        LogPrintf("Solve with network basis followed by dual simplex.");
        m = Method::NetworkDual;
        break;
    case AlgBarrier:
        LogPrintf("Solve with barrier.");
        m = Method::Barrier;
        break;
    case AlgMip:
        return RunMip(s, CurrentModelRoot());
    default:
        LogPrintf("Solve with primal simplex.");
        // An unknown code is replaced in the state as well, so that GetActiveAlgorithm and the
        // later tests for AlgMip refer to the method that really ran.
        s.activeAlgorithm = AlgPrimal;
        m = Method::Primal;
        break;
    }
    s.lastResult = s.problem ? s.problem->optimize(m) : lperr::NoProblem;
    return s.lastResult;
}

int GetLastOptimizerResult() { return State().lastResult; }
int GetMipStatus() { return State().mipStatus; }
int GetMipSubStatus() { return State().mipSubStatus; }

// --- Results ------------------------------------------------------------------------------------

int GetSolution(LPSolver* solver, int* status, double* objective, double* x, double* pi,
                double* slack, double* dj) {
    SolverState& s = State();
    if (!s.problem) return lperr::NoProblem;
    LpProblem& lp = *s.problem;
    // The active algorithm decides how results are read, not the one that produced them: calling
    // SetActiveAlgorithm between the run and this read changes the path taken.
    if (s.activeAlgorithm != AlgMip) return lp.solution(status, objective, x, pi, slack, dj);

    const int st = lp.status();
    if (status) *status = st;
    LogPrintf("MIP Solution Status: %d (%s)\n", st, LPStatusText(solver, st));
    int rc = 0;
    if (objective) rc = lp.getObjVal(objective);
    // The range is inclusive, so an empty problem would ask for 0 to -1; the count test avoids
    // that. Each read runs only if those before it succeeded, and the arrays after a failure are
    // left unfilled.
    if (rc == 0 && x && lp.numCols() > 0) rc = lp.getX(x, 0, lp.numCols() - 1);
    if (rc == 0 && slack && lp.numRows() > 0) rc = lp.getSlack(slack, 0, lp.numRows() - 1);
    return rc;
}

int GetSolutionSince(LPSolver* solver, int* status, double* objective, double* x, uint64_t* mark) {
    SolverState& s = State();
    if (!s.problem) return lperr::NoProblem;
    // A MIP read copies all values, and the mark goes to 0 so that the next read does not treat x
    // as the base for a partial update.
    if (s.activeAlgorithm == AlgMip) {
        *mark = 0;
        return GetSolution(solver, status, objective, x, nullptr, nullptr, nullptr);
    }
    LpProblem& lp = *s.problem;
    // Status and objective are read first; if that fails, x and the mark stay as they were and
    // still belong together.
    if (const int rc = lp.solution(status, objective, nullptr, nullptr, nullptr, nullptr)) return rc;
    return lp.numCols() > 0 ? lp.getXSince(x, mark) : 0;
}

// Both ends of the range are inclusive: all columns are 0 to numCols() - 1.
int LPSolverGetX(LPSolver*, double* x, int begin, int end) {
    LpProblem* lp = State().problem.get();
    return lp ? lp->getX(x, begin, end) : lperr::NoProblem;
}

int LPSolverGetSlack(LPSolver*, double* slack, int begin, int end) {
    LpProblem* lp = State().problem.get();
    return lp ? lp->getSlack(slack, begin, end) : lperr::NoProblem;
}

int LPSolverGetBase(LPSolver*, int* cstat, int* rstat) {
    LpProblem* lp = State().problem.get();
    if (!lp) return lperr::NoProblem;
    // Under the MIP method the layer is not asked for a basis. The zeros mean non-basic, the same
    // code GetReducedCosts writes into cstat.
    if (State().activeAlgorithm == AlgMip) {
        if (cstat) std::fill(cstat, cstat + lp->numCols(), 0);
        if (rstat) std::fill(rstat, rstat + lp->numRows(), 0);
        return 0;
    }
    return lp->getBase(cstat, rstat);
}

int GetReducedCosts(LPSolver* solver, double* dj) {
    SolverState& s = State();
    LpProblem* lp = s.problem.get();
    if (!lp) return lperr::NoProblem;
    const int n = lp->numCols(), m = lp->numRows();
    const int st = lp->status();
    // The user-stop flags last until ClearStopState and may stem from an earlier run. They
    // therefore count only while the problem reports no status and the last result is not
    // presolve's infeasible-or-unbounded error.
    const bool usable = st == lpst::Optimal ||
                        (st == lpst::None && s.lastResult != lperr::PresolveInfOrUnbd &&
                         GetStoppedByUser() && GetStopState() == 1);
    if (!usable) return -1;
    if (n == 0) return 0;
    // Basic columns fixed by their bounds with a reduced cost of 0 are made non-basic and the
    // problem solved once more, for their reduced costs.
    int rc = lp->getDj(dj, 0, n - 1);
    s.fixedBasic.clear();  // none under the MIP method, whose basis reads as all non-basic
    if (rc == 0 && s.activeAlgorithm != AlgMip) rc = lp->getBasicFixedColumns(&s.fixedBasic);
    if (rc != 0) return rc;
    // A basic column has reduced cost 0 by definition, so a 0 here says nothing about what the
    // fixed column is worth. Without such a column the second solve is skipped and the values just
    // read are the answer.
    bool changed = false;
    for (int j : s.fixedBasic)
        if (dj[j] == 0.0) changed = true;
    if (changed) {
        std::vector<int>& cstat = s.cstat;
        std::vector<int>& rstat = s.rstat;
        cstat.resize(n);
        // At least one element, so that data() is a usable pointer even for a problem without
        // rows.
        rstat.resize(static_cast<size_t>(std::max(m, 1)));
        rc = LPSolverGetBase(solver, cstat.data(), rstat.data());
        if (rc != 0) return rc;
        for (int j : s.fixedBasic)
            if (dj[j] == 0.0) cstat[j] = 0;
        // Saved because the second read overwrites dj; the merge at the end needs the values of
        // the first solve.
        s.dj.assign(dj, dj + n);
        lp->copyBase(cstat.data(), rstat.data());
        // This is a full run with the active algorithm, starting from the edited basis. It
        // replaces the last optimizer result, and the installed progress callback is in force
        // during it.
        RunLPAlgorithm(solver);
        rc = lp->getDj(dj, 0, n - 1);
        // Takes the new value unless it is exactly 0. A fixed column going from 0 to -2 gets -2; a
        // column going from 3.5 to 0 keeps 3.5. The result can thus mix values of two bases.
        for (int j = 0; j < n; ++j)
            if (dj[j] == 0.0) dj[j] = s.dj[j];
    }
    return rc;
}

// --- Edits of the current problem ---------------------------------------------------------------

int LPChangeBounds(int column, double lower, double upper) {
    LpProblem* lp = State().problem.get();
    if (!lp) return lperr::NoProblem;
    // Two changes to the same column in one call, the lower bound first. Column 7 with bounds 2
    // and 1e30 is passed as {7, 7}, {'L', 'U'} and {2, 1e20}.
    const int idx[2] = {column, column};
    const char lu[2] = {'L', 'U'};
    const double bd[2] = {lower, upper >= 1e20 ? 1e20 : upper};
    return lp->changeBounds(2, idx, lu, bd);
}

int LPGetLowerBounds(double* values, int first, int last) {
    LpProblem* lp = State().problem.get();
    return lp ? lp->getLb(values, first, last) : lperr::NoProblem;
}

int LPGetUpperBounds(double* values, int first, int last) {
    LpProblem* lp = State().problem.get();
    return lp ? lp->getUb(values, first, last) : lperr::NoProblem;
}

// Without a problem the result is 0, the same as for a problem without columns; use GetLPProblem
// to tell the two apart.
int LPGetColumnCount() {
    LpProblem* lp = State().problem.get();
    return lp ? lp->numCols() : 0;
}

int LPGetRowCount() {
    LpProblem* lp = State().problem.get();
    return lp ? lp->numRows() : 0;
}

// The layer takes arrays of rows and values; the addresses of the two parameters serve as arrays
// of length 1.
int LPChangeRhs(int row, double value) {
    LpProblem* lp = State().problem.get();
    return lp ? lp->changeRhs(1, &row, &value) : lperr::NoProblem;
}

int LPGetRhs(double* values, int first, int last) {
    LpProblem* lp = State().problem.get();
    return lp ? lp->getRhs(values, first, last) : lperr::NoProblem;
}

int LPChangeSense(int row, const char* sense) {
    LpProblem* lp = State().problem.get();
    if (!lp) return lperr::NoProblem;
    // The null test comes after the problem test, so NoProblem wins when both apply. sense points
    // to a single character for the one row, and no terminator is needed.
    if (!sense) return lperr::BadArgument;
    return lp->changeSense(1, &row, sense);
}

int LPGetSenses(char* values, int first, int last) {
    LpProblem* lp = State().problem.get();
    return lp ? lp->getSense(values, first, last) : lperr::NoProblem;
}

// --- Internal: the current problem is replaced by the matrix builder ----------------------------

void LPSolverSetProblem(LpProblem* problem) { State().problem.reset(problem); }
