// The heuristic phase framework: the entry and exit steps every heuristic shares, the readers of
// the loaded problem and the model walks they use, and the registration of the heuristic phases
// with the solve driver.
#include <cstring>

#include "kernel/classids.h"
#include "kernel/modelroot.h"
#include "kernel/walkers.h"
#include "solver/heuristics.h"
#include "solver/heuristics_int.h"
#include "solver/lpsolver.h"
#include "solver/matgen.h"
#include "solver/solveobjects.h"

namespace heur {

void ApplyHeuristicAlgorithm(const Root* root, int32_t ownLP) { SetActiveAlgorithm(MipRuleAlgorithm(root, ownLP)); }

void EnterPhase(SolvePhase* phase, Root* root, const char* text, int32_t ownLP, StartBound start) {
    ApplyHeuristicAlgorithm(root, ownLP);
    SetHeuristicPhaseText(text);
    if (start == StartBound::None) return;
    const SolveState& st = GetSolveState();
    phase->lowerBound = start == StartBound::LastObjective ? st.lastObjective : st.bestObjective;
    ShowSolveLowerBound(phase->lowerBound);
    ShowSolveUpperBound(1e20);
    SetSolveButtonCancel();
}

void EndRoundingPhase(SolvePhase* phase, Root* root, uint32_t tuneSwitch, void (*tune)(SolvePhase*, Root*),
                      void (*record)(Root*)) {
    SolveState& st = GetSolveState();
    if (st.failureStatus == SolveFailNone) {
        if (!(root->solve.heuristicSwitches & tuneSwitch) || st.solveStatus != SolveOptimal) {
            if (MayRecordDecisions()) record(root);
            return;
        }
        tune(phase, root);
        if (MayRecordDecisions()) record(root);
    }
    EndPhase(UserEnd::Skip, root);
}

bool EndPhase(UserEnd how, Root* root, const char* finalText) {
    SolveState& st = GetSolveState();
    if (st.failureStatus != SolveFailUserEnded) return false;
    if (how == UserEnd::Skip) {
        st.failureStatus = SolveFailCancelled;
        return false;
    }
    st.failureStatus = SolveFailNone;
    SetSolveButtonCancel();
    if (finalText) SetHeuristicPhaseText(finalText);
    SolveLP(root);
    return true;
}

double ValueOf(int32_t column) {
    const SolveState& st = GetSolveState();
    return column >= 0 && static_cast<size_t>(column) < st.solutionValues.size() ? st.solutionValues[column] : 0.0;
}

double ReducedCostOf(int32_t column) {
    const SolveState& st = GetSolveState();
    return column >= 0 && static_cast<size_t>(column) < st.reducedCosts.size() ? st.reducedCosts[column] : 0.0;
}

bool ReadReducedCosts() {
    SolveState& st = GetSolveState();
    const int n = LPGetColumnCount();
    // Read into the kept spare and swapped in, so that a failed read leaves the old costs. A read
    // that succeeds fills every column, so the array is not cleared first.
    std::vector<double>& dj = st.reducedCostSpare;
    dj.resize(static_cast<size_t>(n > 0 ? n : 0));
    if (GetReducedCosts(GetLPSolver(), dj.data()) != 0) return false;
    st.reducedCosts.swap(dj);
    ++st.reducedCostFills;
    return true;
}

void TakeSolveSnapshot(SolveSnapshot& snapshot) {
    SolveState& st = GetSolveState();
    SolveState& kept = snapshot.state;
    kept.failureStatus = st.failureStatus;
    kept.solveStatus = st.solveStatus;
    kept.returnCode = st.returnCode;
    kept.subReturnCode = st.subReturnCode;
    kept.cplexStatus = st.cplexStatus;
    kept.stopStatus = st.stopStatus;
    kept.unscaledInfeasible = st.unscaledInfeasible;
    kept.partFailed = st.partFailed;
    kept.lastObjective = st.lastObjective;
    kept.bestObjective = st.bestObjective;
    // Swapped, not copied: the trial's solve fills the state's arrays afresh; SolveTrial copies
    // back the ones it did not fill.
    kept.solutionValues.swap(st.solutionValues);
    std::swap(kept.solutionMark, st.solutionMark);
    kept.reducedCosts.swap(st.reducedCosts);
    snapshot.solutionFills = st.solutionFills;
    snapshot.reducedCostFills = st.reducedCostFills;
    snapshot.lagging = false;  // the trial's solve brings the problem up to date
}

void SolveTrial(Root* root, SolveSnapshot& snapshot) {
    SolveState& st = GetSolveState();
    // The values the state holds came from an earlier read (through the snapshots' exchanges): the
    // read after the solve copies only what moved since.
    struct SinceMark {
        SolveState& st;
        explicit SinceMark(SolveState& s) : st(s) { st.solutionSinceMark = true; }
        ~SinceMark() { st.solutionSinceMark = false; }
    };
    {
        const SinceMark since(st);
        SolveLP(root);
    }
    ReadReducedCosts();
    // What the solve did not fill afresh is as it was before the trial (the snapshot keeps its own
    // copy for a restore).
    const SolveState& kept = snapshot.state;
    if (st.solutionFills == snapshot.solutionFills) {
        st.solutionValues = kept.solutionValues;
        st.solutionMark = kept.solutionMark;
    }
    if (st.reducedCostFills == snapshot.reducedCostFills) st.reducedCosts = kept.reducedCosts;
}

void RestoreSolveSnapshot(SolveSnapshot& snapshot) {
    SolveState& st = GetSolveState();
    SolveState& kept = snapshot.state;
    st.failureStatus = kept.failureStatus;
    st.solveStatus = kept.solveStatus;
    st.returnCode = kept.returnCode;
    st.subReturnCode = kept.subReturnCode;
    st.cplexStatus = kept.cplexStatus;
    st.stopStatus = kept.stopStatus;
    st.unscaledInfeasible = kept.unscaledInfeasible;
    st.partFailed = kept.partFailed;
    st.lastObjective = kept.lastObjective;
    st.bestObjective = kept.bestObjective;
    // Swapped, not copied: a snapshot is taken back at most once, and the next trial takes a new one.
    st.solutionValues.swap(kept.solutionValues);
    std::swap(st.solutionMark, kept.solutionMark);
    st.reducedCosts.swap(kept.reducedCosts);
    snapshot.lagging = true;
}

void SettleSolve(Root* root, SolveSnapshot& snapshot) {
    if (!snapshot.lagging) return;
    snapshot.lagging = false;
    SolveLP(root);
    ReadReducedCosts();
}

bool SolveFailed() {
    const SolveState& st = GetSolveState();
    return st.failureStatus != SolveFailNone || st.solveStatus != SolveOptimal;
}

bool MayRecordDecisions() {
    const SolveState& st = GetSolveState();
    return st.failureStatus == SolveFailNone && (st.solveStatus == SolveOptimal || st.solveStatus == SolveFeasible);
}

double UpperBoundOf(int32_t column) {
    if (column < 0 || column >= LPGetColumnCount()) return 0.0;
    double v = 0.0;
    return LPGetUpperBounds(&v, column, column) == 0 ? v : 0.0;
}

void SetBounds(int32_t column, double lower, double upper) {
    if (column >= 0 && column < LPGetColumnCount()) LPChangeBounds(column, lower, upper);
}

bool OutsideRestriction(const void* bucket) {
    return RestrictedSolveActive && !(static_cast<const Element*>(bucket)->flags & ObjFlagRestricted);
}

bool AnyBucketRestricted(void* owner) {
    for (Bucket* b = FirstBucketOf(static_cast<LoadSave*>(owner)); b; b = NextBucket(b))
        if (b->base.flags & ObjFlagRestricted) return true;
    return false;
}

std::vector<Node*> NodesOfClass(Root* root, int32_t classId) {
    struct Collect {
        int32_t classId;
        std::vector<Node*> nodes;
    } c{classId, {}};
    if (!root) return {};
    ForEachNode(
        root->topGraph,
        [](void* context, void* object) {
            auto* c = static_cast<Collect*>(context);
            if (ObjIsA(object, c->classId)) c->nodes.push_back(static_cast<Node*>(object));
            return 0;
        },
        &c);
    return c.nodes;
}

const char* PeriodName(Root* root, int32_t index) {
    int32_t k = 0;
    for (Period* q = root ? root->firstPeriod : nullptr; q;
         q = reinterpret_cast<Period*>(q->base.base.base.next), ++k)
        if (k == index) return q->name ? q->name : "";
    return "";
}

namespace {
Root* g_activeRoot = nullptr;
}

Root* ActiveRoot() { return g_activeRoot ? g_activeRoot : CurrentModelRoot(); }
RootScope::RootScope(Root* root) : saved(g_activeRoot) { g_activeRoot = root; }
RootScope::~RootScope() { g_activeRoot = saved; }

int CompareNames(const Node* a, const Node* b) {
    return std::strcmp(a->name ? a->name : "", b->name ? b->name : "");
}

}  // namespace heur

namespace {

BatchScriptRunner g_runScript = nullptr;

void BatchPhase(SolvePhase* phase, Root* root) {
    if (root->solve.batchStrategy != 0)
        BatchRoundUpMoveFwrd(phase, root);
    else
        BatchRoundDownMoveBkwd(phase, root);
}

}  // namespace

// The batch heuristics run their sequence scripts through the runner registered here.
bool RunBatchScriptFile(const char* path) { return g_runScript && g_runScript(path); }

void InstallSolveHeuristics(BatchScriptRunner runScript) {
    g_runScript = runScript;
    SolveServiceHooks& h = SolveHooks();
    h.heuristic[SolveKindLimiterRDMB] = LimiterRoundDownMoveBkwd;
    h.heuristic[SolveKindLimiterDD] = LimiterDualDescent;
    h.heuristic[SolveKindMinRunLenRDMB] = RoundDownMoveBkwd;
    h.heuristic[SolveKindMinRunLenRUMF] = RoundUpMoveFwrd;
    h.heuristic[SolveKindMinRunLenDD] = MinRunLenDualDescent;
    h.heuristic[SolveKindBatch] = BatchPhase;
    h.heuristic[SolveKindLoadSmoothing] = LoadSmoothing;
    h.recordBatchDecisions = RecordBatchDecisions;
    h.recordMinRunDecisions = RecordMinRunDecisions;
}
