// RunSolve: the phase list, the MIP rule, the parameter push, the phase loop and the outcome
// table; also the solve state, the phase helpers and the model-busy flag.
#include "solver/solve.h"

#include <QtCore/QCoreApplication>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <tuple>

#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/log.h"
#include "kernel/classids.h"
#include "kernel/modelroot.h"
#include "kernel/records.h"
#include "kernel/noderecords.h"
#include "kernel/setwindows.h"
#include "kernel/views.h"
#include "kernel/walkers.h"
#include "console/messages.h"
#include "solver/basis.h"
#include "solver/corrections.h"
#include "solver/exceptions.h"
#include "solver/heuristics.h"
#include "solver/kofn.h"
#include "solver/lpprogress.h"
#include "solver/lpsolver.h"
#include "solver/matgen.h"
#include "solver/outcome.h"
#include "solver/singlesource.h"
#include "solver/solveobjects.h"
#include "solver/solverlog.h"
#include "solver/solverparams.h"

namespace {

SolveState g_state;
bool g_modelBusy = false;
bool g_endPhaseEnabled = false;
bool g_endPhaseRequested = false;

QString SolveTr(const char* text) { return QCoreApplication::translate("QObject", text); }

// A warning box (logged first; shown only with a main window).
void Warn(const QString& text) {
    ShowMessageDialogQString(nullptr, kMessageWarning, text, nullptr, nullptr, nullptr, nullptr, 0, false);
}

int64_t NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void AppendPhase(uint32_t kind) {
    auto* p = new SolvePhase{kind, 1e20, -1e20, nullptr, nullptr};
    SolvePhase* last = g_state.phaseList;
    while (last && last->next) last = last->next;
    if (last) {
        last->next = p;
        p->prev = last;
    } else {
        g_state.phaseList = p;
    }
}

void FreePhases() {
    SolvePhase* p = g_state.phaseList;
    while (p) {
        SolvePhase* next = p->next;
        delete p;
        p = next;
    }
    g_state.phaseList = nullptr;
    g_state.currentPhase = nullptr;
}

uint32_t MipOr(bool mip, int32_t algorithm) { return mip ? AlgMip : static_cast<uint32_t>(algorithm); }

void BuildPhaseList(Root* root) {
    const SolveSettings& s = root->solve;
    AppendPhase(SolveKindLP);
    if (s.singleSourceMode != 0) {
        if (s.singleSource == 0 || s.singleSource == 2) AppendPhase(SolveKindSingleVolume);
        else if (s.singleSource == 1) AppendPhase(SolveKindSingleCost);
        else if (s.singleSource == 3) AppendPhase(SolveKindSingleBAndB);
    }
    if (s.limiterMode != 0) {
        if (s.limiterAlgorithm == 0) AppendPhase(SolveKindLimiterRDMB);
        else if (s.limiterAlgorithm == 1) AppendPhase(SolveKindLimiterDD);
    }
    if (s.minRunLenMode != 0) {
        SetActiveAlgorithm(MipOr(s.mrlLP == 5, s.initialSolverAlgorithm));
        if (GetActiveAlgorithm() != AlgMip) {
            if (s.minRunLenAlgorithm == 0) AppendPhase(SolveKindMinRunLenRDMB);
            else if (s.minRunLenAlgorithm == 1) AppendPhase(SolveKindMinRunLenDD);
            else if (s.minRunLenAlgorithm == 2) AppendPhase(SolveKindMinRunLenRUMF);
        }
    }
    if (s.batchMode != 0) {
        SetActiveAlgorithm(MipOr(s.batLP == 5, s.initialSolverAlgorithm));
        if (GetActiveAlgorithm() != AlgMip) AppendPhase(SolveKindBatch);
    }
    if (s.loadSmoothMode != 0) {
        AppendPhase(SolveKindLoadSmoothing);
        CapMachineDeltaChanges(root);
    }
    AppendPhase(SolveKindRelaxation);
}

// Saved costs into the three "Last" fields, the algorithm and the solution time. With a solution
// still to be copied, the time is taken now but stored only once the copy succeeded, so that a
// solution that cannot be read leaves the model as it was.
void StoreLastCosts(Root* root, double elapsed) {
    root->lastTotalCost = g_state.savedTotalCost;
    root->lastRealCost = g_state.savedRealCost;
    root->lastPenaltyCost = g_state.savedPenaltyCost;
    root->solve.lastSolverAlgorithm = root->solve.initialSolverAlgorithm;
    root->solutionTime = elapsed;
}
void StoreLastCosts(Root* root) { StoreLastCosts(root, ElapsedSolveTime()); }

// CheckSolve, then the algorithm and the time once the solution reached the model, and the steps
// that follow a stored solution (alerts, KPIs). The copied solution's time stamp has made the new
// costs the "Last" ones already; the costs saved before the solve would undo it.
bool StoreSolution(Root* root) {
    const double elapsed = ElapsedSolveTime();
    if (!CheckSolve(root)) return false;
    root->solve.lastSolverAlgorithm = root->solve.initialSolverAlgorithm;
    root->solutionTime = elapsed;
    for (void (*step)(Root*) : SolveHooks().solutionStored) step(root);
    return true;
}

QString PhaseName() {
    SolvePhase* stopped = g_state.currentPhase;
    if (stopped && stopped->prev) stopped = stopped->prev;   // the loop stopped after this one
    if (!stopped) {
        // The loop ran every phase: the one that stopped it is the last.
        stopped = g_state.phaseList;
        while (stopped && stopped->next) stopped = stopped->next;
    }
    return QString::fromUtf8(SolveKindName(stopped ? stopped->kind : 0));
}

}  // namespace

void ReportRunSolveOutcome(Root* root) {
    SolveState& st = g_state;
    const QString phase = PhaseName();
    // The exception sets of an earlier solve ("-Infeasible" among them) must not stand for this
    // one: a usable result builds them afresh, an infeasible one builds "-Infeasible", and every
    // other outcome (unbounded, no solution, time limit, cancel, solver error) leaves none.
    if (DeleteExceptionSets()) {
        RefreshSetUIDialog();
        RefreshSetBrowser();
    }
    switch (st.failureStatus) {
    case SolveFailNone:
        if (st.solveStatus == SolveOptimal || st.solveStatus == SolveFeasible) {
            if (!StoreSolution(root)) {
                // The solution could not be read: nothing was copied back.
                st.solveSucceeded = false;
                Warn(SolveTr("%1 failed to find a feasible solution.  No changes have been made to the model.")
                         .arg(phase));
                return;
            }
            if (st.userSkipped)
                Warn(SolveTr("The user skipped part(s) of the solve.  A feasible solution has been transfered to the model."));
            if (st.partFailed) Warn(SolveTr("Part(s) of the solve failed, but a feasible solution was found"));
        } else if (st.solveStatus == SolveInfeasible) {
            LogPrintf("Problem Infeasible, finding infeasible set");
            // The progress window tells what the wait after a failed heuristic solve is for.
            SetHeuristicPhaseText("Problem Infeasible, finding infeasible set");
            CheckFailedSolve();
            st.solveSucceeded = false;
            Warn(SolveTr("%1 failed to find a feasible solution.  No changes have been made to the model.").arg(phase));
        } else if (st.solveStatus == SolveUnbounded) {
            st.solveSucceeded = false;
            Warn(SolveTr("The solution to the LP in phase %1 is Unbounded.  This is probably caused by negative costs on "
                    "unconstrained flows.  No changes have been made to the model.")
                     .arg(phase));
        } else if (st.solveStatus == SolveInfeasibleOrUnbounded || st.solveStatus == SolveNoSingleSource) {
            st.solveSucceeded = false;
            Warn(SolveTr("%1 failed to find a feasible solution.  No changes have been made to the model.").arg(phase));
        } else {
            // No status that gives a solution: the model was not changed, so the solve failed.
            st.solveSucceeded = false;
            Warn(SolveTr("Solve failed in %1. Returned error: %2.No changes have been made to the model.")
                     .arg(phase, QString::fromUtf8(LPStatusText(GetLPSolver(), st.returnCode))));
        }
        break;
    case SolveFailTimeLimit:
        if (st.solveStatus == SolveFeasible) {
            if (st.stopStatus != 0) {
                Warn(SolveTr("Solver ran out of time in %1, a feasible solution exists and has been stored in the model.")
                         .arg(phase));
            } else if (MainWindow() &&
                       !AskYesNoQuestion(nullptr,
                                         SolveTr("Solver ran out of time in %1 and no valid result is generated. "
                                                 "However, a previous solution exists.  Do you want to store it in "
                                                 "the model?")
                                             .arg(phase),
                                         true)) {
                // Declined: the model keeps its solution, and the "Last" costs and the time tell
                // of this solve as after any other that stored nothing.
                StoreLastCosts(root);
                st.solveSucceeded = false;
                break;
            }
            // Without a main window nobody can answer: the solution is stored.
            if (!StoreSolution(root)) st.solveSucceeded = false;
        } else {
            StoreLastCosts(root);
            st.solveSucceeded = false;
            Warn(SolveTr("Solver ran out of time in %1No changes have been made to the model.").arg(phase));
        }
        break;
    case SolveFailCancelled:
        st.solveSucceeded = false;
        Warn(SolveTr("The Solve was Canceled by the user in %1.  No changes have been made to the model.").arg(phase));
        StoreLastCosts(root);
        break;
    case SolveFailSolverError:
        st.solveSucceeded = false;
        Warn(SolveTr("Solve failed in %1. Returned error: %2.No changes have been made to the model.")
                 .arg(phase, QString::fromUtf8(LPStatusText(GetLPSolver(), st.returnCode))));
        break;
    default:
        // A phase the user ended that stayed ended: the model is left as it is.
        st.solveSucceeded = false;
        break;
    }
}

SolveState& GetSolveState() { return g_state; }

bool IsSolverBusy() { return g_modelBusy; }
void SetSolverBusy(bool busy) { g_modelBusy = busy; }

uint32_t MipRuleAlgorithm(const Root* root, int32_t otherwise) {
    const SolveSettings& s = root->solve;
    const bool mip = s.kOfNMode != 0 || (s.batchMode != 0 && s.batLP == 5) || (s.minRunLenMode != 0 && s.mrlLP == 5);
    return MipOr(mip, otherwise);
}

void ApplyMipRule(const Root* root) { SetActiveAlgorithm(MipRuleAlgorithm(root, root->solve.initialSolverAlgorithm)); }

double ElapsedSolveTime() {
    g_state.endTime = NowSeconds();
    const double elapsed = static_cast<double>(g_state.endTime - g_state.startTime);
    LogPrintf("Elapsed solve time is %.2f seconds...", elapsed);
    return elapsed;
}

void ReportUnscaledInfeasibility(const Root* root, uint32_t kind) {
    const QString text =
        SolveTr("Optimal solution is available in %1, but with infeasibilities after unscaling. Accepting current "
                "solution available with infeasibility status. Please refer to the TAV user guide for additional "
                "information about Unscaled Infeasibilities.")
            .arg(QString::fromUtf8(SolveKindName(kind)));
    // The box logs its text first; with the solve messages off only the log line is written.
    if (MainWindow() && root && root->solve.solveMessageOn)
        ShowMessageDialogQString(nullptr, kMessageInformation, text, nullptr, nullptr, nullptr, nullptr, 0, false);
    else
        LogPrintf("%s", text.toUtf8().constData());
}

void RunSolve(Root* root) {
    SolveState& st = g_state;
    FreePhases();
    // 1.-2.
    ApplyMipRule(root);
    BuildPhaseList(root);
    // 3.
    st.failureStatus = SolveFailNone;
    st.solveStatus = SolveUnknown;
    st.partFailed = st.userSkipped = st.unscaledInfeasible = false;
    st.solveSucceeded = true;
    st.bestObjective = -1e20;
    st.lpSolveCount = 0;
    // 4.
    LogPrintf("Reset solve timer...");
    st.startTime = NowSeconds();
    ResetCorrectionsLog();
    // 5.
    ApplyMipRule(root);
    // 6.
    if (SolveHooks().discardWorkingCopy) SolveHooks().discardWorkingCopy();
    // 7.
    BlocksClosedForKofN closedForKofN(root);
    st.correctionsMade = false;
    st.correctionsMade = GenerateMatrix(root);
    if (LastMatrixLoadResult() < 0) {
        // The layer refused the matrix: no problem is loaded, so no phase can run.
        st.failureStatus = SolveFailSolverError;
        st.returnCode = GetLastOptimizerResult();
    }
    // 8. An unplanned event re-plans only from its start period: the periods before it keep the
    // values of the previous solve.
    if (st.failureStatus == SolveFailNone && SolveHooks().solvingUnplannedEvents &&
        SolveHooks().fixPeriodsBeforeStart && SolveHooks().solvingUnplannedEvents())
        ForEachNodeAndArc(root->topGraph, SolveHooks().fixPeriodsBeforeStart, nullptr);
    // 9. The counts, the basis and any data correction are saved with the model: a solve that
    // changes them marks it modified, whether or not a solution is collected.
    const auto counts = std::make_tuple(root->constraints, root->variables, root->nonZeroCoefs);
    root->constraints = LPGetRowCount();
    root->variables = LPGetColumnCount();
    tav::lp::LpProblem* lp = GetLPProblem();
    root->nonZeroCoefs = lp ? lp->numNonzeros() : 0;
    bool modelChanged = st.correctionsMade || counts != std::make_tuple(root->constraints, root->variables, root->nonZeroCoefs);
    // 10.-11.
    ApplySolverParams(root);
    ApplyMipRule(root);
    // 12.
    st.savedTotalCost = root->totalCost;
    st.savedRealCost = root->realCost;
    st.savedPenaltyCost = root->penaltyCost;
    st.currentPhase = st.phaseList;
    // 13. The "Use Old" passes install the decisions of the last solve.
    if (st.failureStatus == SolveFailNone) {
        const SolveSettings& s = root->solve;
        if (s.singleSourceMode == 2) ApplyOldSingleSources(root);
        if (s.limiterMode == 2) ApplyOldLimiterDecisions(root);
        if (s.minRunLenMode == 2) ApplyOldMinRunDecisions(root);
        if (s.batchMode == 2) ApplyOldBatchDecisions(root);
        if (s.loadSmoothMode == 2) ApplyOldLoadSmoothDecisions(root);
    }
    // 14.
    SetSolveProgressDisplay(true);
    // 15.
    while (st.currentPhase && st.failureStatus == SolveFailNone &&
           (st.solveStatus < SolveInfeasible || st.solveStatus > SolveNoSingleSource)) {
        SolveTopLevel(st.currentPhase, root);
        if (!st.currentPhase->next && st.unscaledInfeasible) ReportUnscaledInfeasibility(root, st.currentPhase->kind);
        st.currentPhase = st.currentPhase->next;
    }
    // 16.
    SetSolveProgressDisplay(false);
    LogPrintf("Finished optimizing, LP's solved : %d", st.lpSolveCount);
    LogPrintf("TOTAL number of CPLEX iterations is: %d.", GetLPCallbackCounter());
    // 17.-18.
    ReadSolverParams(root);
    SetSolverBusy(true);
    // 19.
    if (st.failureStatus == SolveFailNone ||
        ((st.failureStatus == SolveFailTimeLimit || st.failureStatus == SolveFailCancelled) &&
         GetActiveAlgorithm() != AlgBarrier))
        modelChanged = CaptureSolverBasis(root) || modelChanged;
    if (modelChanged) SetDocumentModified(true);
    // 20.
    if (root->solve.kOfNMode != 0) EndKofNSolve();
    // 21.
    if (SolveHooks().discardWorkingCopy) SolveHooks().discardWorkingCopy();
    if (root->solve.loadSmoothMode != 0) UncapMachineDeltaChanges(root);
    // 22.
    {
        // The copy-back opens and closes the blocks with the same view slot: the closed blocks'
        // one waits meanwhile.
        std::optional<BlockContextKeeper> keep;
        if (closedForKofN.KeepsView()) keep.emplace(root);
        ReportRunSolveOutcome(root);
    }
    // 23.
    ReportDataCorrections(st.correctionsMade);
    // 24.
    SetSolverBusy(false);
    FreePhases();
    closedForKofN.Reopen();
    // The whole trace of this solve is in "qbSolve.log" once the solve has ended.
    FlushSolverLog();
}

// ---- Phases ---------------------------------------------------------------------------------------

const char* SolveKindName(uint32_t kind) {
    static QByteArray text;
    const char* source = nullptr;
    switch (kind) {
    case 1: source = "LP solve"; break;
    case 2: source = "Limiter, RoundDownMoveBkwd"; break;
    case 3: source = "Limiter, Dual Descent"; break;
    case 4: source = "Minimum Run Length, RoundDownMoveBkwd"; break;
    case 5: source = "Minimum Run Length, RoundUpMoveFwrd"; break;
    case 6: source = "Minimum Run Length, Dual Descent"; break;
    case 7: source = "Minimum Run Length, Tune"; break;
    case 8: source = "Batch solve"; break;
    case 9: source = "Batch, Tune"; break;
    case 10: source = "Single Sourcing, Branch and Bound"; break;
    case 11: source = "Single Sourcing, Round by Volume"; break;
    case 12: source = "Single Sourcing, Round by Cost"; break;
    case 13: source = "Load Smoothing"; break;
    case 14: source = "LP relaxation"; break;
    case 15: source = "Capital Management"; break;
    default: return "Unknown";
    }
    text = SolveTr(source).toUtf8();
    return text.constData();
}

namespace {
// The display steps run only with the window and some heuristic on.
bool HeuristicDisplay() {
    Root* root = CurrentModelRoot();
    return root && AnyHeuristicOn(root);
}
}  // namespace

void SetHeuristicPhaseText(const char* text) {
    if (SolveHooks().phaseText && HeuristicDisplay()) SolveHooks().phaseText(SolveTr(text).toUtf8().constData());
}

std::string FormatSolveBound(double value) {
    if (value >= 1e20) return "Inf.";
    if (value <= -1e20) return "- Inf.";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

void ShowSolveLowerBound(double value) {
    if (SolveHooks().boundText && HeuristicDisplay())
        SolveHooks().boundText(false, FormatSolveBound(value).c_str(), value);
}

void ShowSolveUpperBound(double value) {
    if (SolveHooks().boundText && HeuristicDisplay())
        SolveHooks().boundText(true, FormatSolveBound(value).c_str(), value);
}

void SetSolveButtonEndPhase() {
    if (SolveHooks().buttonText) SolveHooks().buttonText(SolveTr("End Solve Phase").toUtf8().constData());
}

void SetSolveButtonCancel() {
    if (SolveHooks().buttonText) SolveHooks().buttonText(SolveTr("Cancel Solve").toUtf8().constData());
}

bool IsCurrentSolvePhase(const SolvePhase* phase) { return phase && phase == g_state.currentPhase; }

bool AnyHeuristicOn(const Root* root) {
    const SolveSettings& s = root->solve;
    return s.kOfNMode || s.singleSourceMode || s.limiterMode || s.minRunLenMode || s.batchMode || s.loadSmoothMode;
}

namespace {
bool CurrentPhaseNamed(std::initializer_list<const char*> names) {
    if (!g_state.currentPhase) return false;
    const QString current = QString::fromUtf8(SolveKindName(g_state.currentPhase->kind));
    for (const char* n : names)
        if (current == SolveTr(n)) return true;
    return false;
}
}  // namespace

bool IsKofNLPPhase(const Root* root) { return root->solve.kOfNMode != 0 && CurrentPhaseNamed({"LP solve"}); }

// A batch or run-length problem solved as a MIP has no phase of its own: its decisions come from
// the MIP of the "LP solve" phase.
bool IsBatchMipPhase(const Root* root) {
    return root->solve.batchMode != 0 && root->solve.batLP == 5 &&
           CurrentPhaseNamed({"LP solve", "Batch solve", "Batch, Tune"});
}

bool IsMinRunLenMipPhase(const Root* root) {
    return root->solve.minRunLenMode != 0 && root->solve.mrlLP == 5 &&
           CurrentPhaseNamed({"LP solve", "Minimum Run Length, RoundDownMoveBkwd", "Minimum Run Length, RoundUpMoveFwrd",
                              "Minimum Run Length, Dual Descent", "Minimum Run Length, Tune"});
}

void RequestEndSolvePhase() {
    if (!g_endPhaseEnabled) return;
    g_endPhaseRequested = true;
    g_state.userSkipped = true;
    RequestStopSolve();
}
void SetEndSolvePhaseEnabled(bool enabled) { g_endPhaseEnabled = enabled; }
void ClearEndSolvePhaseRequest() {
    g_endPhaseRequested = false;
    UnsetStopSolve();   // the callback's own copy of the request
}
bool IsEndSolvePhaseRequested() { return g_endPhaseRequested; }

int32_t GetPeriodCount(const Root* root) {
    int32_t n = 0;
    for (const Period* p = root ? root->firstPeriod : nullptr; p;
         p = reinterpret_cast<const Period*>(p->base.base.base.next))
        ++n;
    return n;
}

Bucket* GetBucketByIndex(void* owner, int32_t position) {
    if (position < 0) return nullptr;
    Bucket* b = FirstBucketOf(static_cast<LoadSave*>(owner));
    for (int32_t k = 0; b && k < position; ++k) b = NextBucket(b);
    return b;
}

SolveServiceHooks& SolveHooks() {
    static SolveServiceHooks hooks;
    return hooks;
}
