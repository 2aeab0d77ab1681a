// One phase of a solve: the dispatch by phase kind, one LP optimization with the translation of
// its status into the solve state, and the MIP status handling.
#include <algorithm>
#include <cfloat>

#include "console/log.h"
#include "kernel/records.h"
#include "solver/kofn.h"
#include "solver/lpprogress.h"
#include "solver/lpsolver.h"
#include "solver/solve.h"

namespace {

// Runs one solve phase and turns the solver's numeric status into the shared solve state.
// SolveTopLevel sends the LP phase to SolveLP and the heuristic phases to their registered hooks.
// SolveLP runs the active algorithm, passes a MIP outcome to HandleMipStatus and translates the
// other outcomes itself; both read objective and columns through ReadSolution. A failureStatus
// left set by one phase makes SolveTopLevel skip the phases after it. Where there is no real
// objective or bound, 1e20 and -1e20 take its place.
bool DualType(uint32_t algorithm) { return algorithm == AlgDual || algorithm == AlgNetworkDual; }
bool PrimalType(uint32_t algorithm) { return algorithm == AlgPrimal || algorithm == AlgNetworkPrimal; }

// Reads the objective and the column values into the state (0 where they cannot be read) and
// clears the reduced costs (none left: each reads as 0; their array is kept for the next read of
// them); 0 on success. A read that succeeds fills every column.
int ReadSolution(SolveState& st, int n) {
    const size_t size = static_cast<size_t>(std::max(n, 0));
    // The mark is kept only when the array still has the right size and the caller allowed an
    // update from it; with mark 0 the read does not build on the old values. The permission is
    // used up by one read.
    if (st.solutionValues.size() != size || !st.solutionSinceMark) st.solutionMark = 0;
    st.solutionSinceMark = false;
    st.solutionValues.resize(size);
    // Swaps instead of copying, so the larger array survives as the spare. With 500 costs and a
    // spare of 200, the spare becomes the 500 and the clear below empties the 200; a spare that is
    // already large enough stays.
    if (st.reducedCostSpare.size() < st.reducedCosts.size()) st.reducedCostSpare.swap(st.reducedCosts);
    st.reducedCosts.clear();
    // Both counts go up even when the read below fails, because the former contents are lost
    // either way.
    ++st.solutionFills;
    ++st.reducedCostFills;
    int status = 0;
    const int rc = GetSolutionSince(GetLPSolver(), &status, &st.lastObjective, st.solutionValues.data(),
                                    &st.solutionMark);
    if (rc != 0) {
        // A failed read may have written part of the array, so all of it is set to 0 and the mark
        // is dropped, which keeps the next read from building on it.
        std::fill(st.solutionValues.begin(), st.solutionValues.end(), 0.0);
        st.solutionMark = 0;
    }
    return rc;
}

void RunHeuristic(uint32_t kind, const char* line, SolvePhase* phase, Root* root) {
    LogPrintf("%s", line);
    // The bound is the size of the hook table. The line above is logged even when no hook is
    // registered, so the phase still leaves a trace.
    if (kind < 16 && SolveHooks().heuristic[kind]) SolveHooks().heuristic[kind](phase, root);
}

}  // namespace

void SolveTopLevel(SolvePhase* phase, Root* root) {
    SolveState& st = GetSolveState();
    if (st.failureStatus != SolveFailNone) return;
    // Each phase starts without a cutoff, so none set during an earlier phase carries over.
    SetSolveCutoff(DBL_MAX);
    switch (phase->kind) {
    case SolveKindLP:
        LogPrintf("On root level, solve the LP");
        SolveLP(root);
        // A user stop is settled here: with a feasible solution the failure is cleared and the
        // later phases still run, otherwise the solve counts as cancelled. A MIP stopped with code
        // 113 is set to SolveFeasible by HandleMipStatus and so goes on.
        if (st.failureStatus == SolveFailUserEnded)
            st.failureStatus = st.solveStatus == SolveFeasible ? SolveFailNone : SolveFailCancelled;
        break;
    case SolveKindLimiterRDMB: RunHeuristic(phase->kind, "Solving LimiterRDMB at top level", phase, root); break;
    case SolveKindLimiterDD: RunHeuristic(phase->kind, "Solving LimiterDD at top level", phase, root); break;
    case SolveKindMinRunLenRDMB: RunHeuristic(phase->kind, "Solving MinRunLenRDMB at top level", phase, root); break;
    case SolveKindMinRunLenRUMF: RunHeuristic(phase->kind, "Solving MinRunLenRUMF at top level", phase, root); break;
    case SolveKindMinRunLenDD: RunHeuristic(phase->kind, "Solving MinRunLenDD at top level", phase, root); break;
    case SolveKindBatch:
        // The strategy chooses only the log line; the same hook is called either way.
        RunHeuristic(phase->kind,
                     root->solve.batchStrategy != 0 ? "Solving Batch Round Up Move Forward at top level"
                                                    : "Solving Batch Round Down Move Backward at top level",
                     phase, root);
        break;
    case SolveKindSingleBAndB: RunHeuristic(phase->kind, "Solving SingleBAndB at top level", phase, root); break;
    case SolveKindSingleVolume: RunHeuristic(phase->kind, "Solving SingleVolume at top level", phase, root); break;
    case SolveKindSingleCost: RunHeuristic(phase->kind, "Solving SingleCost at top level", phase, root); break;
    case SolveKindLoadSmoothing: RunHeuristic(phase->kind, "Solving Load Smoothing at top level", phase, root); break;
    case SolveKindRelaxation: LogPrintf("Solve done"); break;
    // Kinds 7, 9 and 15 have no case above and pass without any work or log line.
    default: break;
    }
}

void SolveLP(Root* root) {
    SolveState& st = GetSolveState();
    LPSolver* solver = GetLPSolver();
    const int n = LPGetColumnCount();
    ++st.lpSolveCount;
    // Must come before the run, so that the stop tests below speak of this run and not of an
    // earlier one.
    ClearStopState();
    // The K-of-N MIP: the facilities fixed closed are shut first, and one more MIP follows when the
    // assignment bounded a closed facility's flows.
    const bool kofn = GetActiveAlgorithm() == AlgMip && IsKofNLPPhase(root);
    if (kofn) PrepareKofNMip(root);
    st.returnCode = RunLPAlgorithm(solver);
    const uint32_t algorithm = GetActiveAlgorithm();
    if (algorithm == AlgMip) {
        st.cplexStatus = GetMipStatus();
        st.subReturnCode = GetMipSubStatus();
        // Has to precede the K-of-N step below, because it is what applies the assignment whose
        // bounds may call for another MIP.
        HandleMipStatus(root);
        if (kofn) ResolveLPKofNByMIPAfterBound(root);
        // A search the user stopped ended the phase, as a stopped LP run does: the incumbent it
        // kept is stored, and without one the solve counts as cancelled.
        if ((st.cplexStatus == 113 || st.cplexStatus == 114) && st.failureStatus == SolveFailNone)
            st.failureStatus = SolveFailUserEnded;
        return;
    }
    // A stop by the user's end-phase request, as the progress callback left it.
    if (GetStoppedByUser()) {
        st.failureStatus = SolveFailUserEnded;
        // Stop state 1 comes with a feasible point and its objective. These values are
        // provisional: the switch below may replace them, and its default case relies on them.
        if (GetStopState() == 1) {
            st.solveStatus = SolveFeasible;
            st.lastObjective = GetStopObjective();
        } else {
            st.solveStatus = SolveInfeasible;
        }
    }
    tav::lp::LpProblem* lp = GetLPProblem();
    // Without a loaded problem the status is 0, which no case lists, so the default case handles
    // it.
    st.cplexStatus = lp ? lp->status() : 0;
    switch (st.cplexStatus) {
    case 1:
        st.solveStatus = SolveOptimal;
        ReadSolution(st, n);
        st.bestObjective = st.lastObjective;
        break;
    case 2:
        // Codes 2 and 3 are read in opposite ways for the dual algorithms, as an unbounded dual
        // means an infeasible primal. Code 2 gives SolveInfeasible and 1e20 under AlgDual, but
        // SolveUnbounded and -1e20 under AlgPrimal; algorithms that are neither primal nor dual
        // follow the primal reading.
        if (DualType(algorithm)) {
            st.solveStatus = SolveInfeasible;
            st.lastObjective = st.bestObjective = 1e20;
        } else {
            st.solveStatus = SolveUnbounded;
            st.lastObjective = st.bestObjective = -1e20;
        }
        break;
    case 3:
        if (DualType(algorithm)) {
            st.solveStatus = SolveUnbounded;
            st.lastObjective = st.bestObjective = -1e20;
        } else {
            st.solveStatus = SolveInfeasible;
            st.lastObjective = st.bestObjective = 1e20;
        }
        break;
    case 5:
        LogPrintf("Solve found optimal solution with unscaled infeasibilities.");
        LogPrintf("Solve continues with unscaled infeasibility status.");
        st.solveStatus = SolveOptimal;
        // Clears a user stop recorded above too, so the remaining phases still run;
        // unscaledInfeasible keeps the condition on record.
        st.failureStatus = SolveFailNone;
        ReadSolution(st, n);
        st.bestObjective = st.lastObjective;
        st.unscaledInfeasible = true;
        break;
    case 6:
        st.solveStatus = SolveFeasible;
        ReadSolution(st, n);
        // The point is feasible but no bound is proven, hence -1e20. The time limit failure set
        // next keeps later phases from running, while solveStatus still marks a usable solution.
        st.bestObjective = -1e20;
        st.failureStatus = SolveFailTimeLimit;
        break;
    case 11: {
        int type = 0, primalFeasible = 0;
        if (lp) lp->solutionInfo(&type, &primalFeasible, nullptr);
        // With type 0 two sources are tried in turn: the full read, then LPSolverGetX for the
        // column values alone. Only when both fail does the outcome become infeasible with
        // objective 1e20.
        if (type == 0) {
            const int rc = ReadSolution(st, n);
            if (rc != 0) {
                // The index range is inclusive, so 10 columns are read as 0 to 9. With no columns
                // the range would end at -1, so the call is left out and counts as failed.
                const int rx = n > 0 ? LPSolverGetX(solver, st.solutionValues.data(), 0, n - 1) : -1;
                if (rx != 0) {
                    st.solveStatus = SolveInfeasible;
                    st.failureStatus = SolveFailTimeLimit;
                    st.lastObjective = 1e20;
                    LogPrintf("Solve time limit is reached and no solution is available. Solution status %d", rx);
                } else {
                    st.solveStatus = SolveFeasible;
                    st.stopStatus = 0;
                    st.failureStatus = SolveFailTimeLimit;
                    st.bestObjective = -1e20;
                    LogPrintf("Solve ran out of time and reported that no solution is available. An interim solution "
                              "is extracted from established basis and has been stored in the model.");
                }
            } else {
                st.solveStatus = SolveFeasible;
                st.stopStatus = 0;
                st.failureStatus = SolveFailTimeLimit;
                st.bestObjective = -1e20;
                LogPrintf("Solver ran out of time and reported that no solution is available. However, a previous "
                          "solution of %f exists and has been stored in the model.",
                          st.lastObjective);
            }
        } else {
            // Provisional: it stands only if the point is primal feasible and can be read;
            // otherwise the else branch below turns it into SolveInfeasible.
            st.solveStatus = SolveFeasible;
            st.failureStatus = SolveFailTimeLimit;
            st.bestObjective = -1e20;
            st.stopStatus = st.cplexStatus;
            // Only a point that keeps every constraint is a solution; a dual feasible basis at the
            // stop usually is not.
            if (primalFeasible == 1 && ReadSolution(st, n) == 0) {
                // Only the log line depends on the algorithm; the solution just read is kept for
                // the others as well.
                if (PrimalType(algorithm) || DualType(algorithm))
                    LogPrintf("Solve ran out of time and a feasible solution of %f exists and has been stored in the "
                              "model.",
                              st.lastObjective);
            } else {
                st.solveStatus = SolveInfeasible;
                st.lastObjective = 1e20;
                st.failureStatus = SolveFailTimeLimit;
                LogPrintf("Solve time limit is reached and no solution is available.");
            }
        }
        break;
    }
    default:
        // Tested ahead of the user stop, so this return code yields SolveInfeasible even when the
        // user ended the run.
        if (st.returnCode == 1101) {
            st.solveStatus = SolveInfeasible;
            st.lastObjective = st.bestObjective = 1e20;
        } else if (st.failureStatus == SolveFailUserEnded) {
            // Uses the status set from the stop state above: columns are read only when the stop
            // came with a feasible point.
            if (st.solveStatus == SolveFeasible) {
                ReadSolution(st, n);
                st.bestObjective = -1e20;
            }
        } else {
            // Whatever is left counts as a solver error, which also ends the remaining phases.
            st.solveStatus = SolveUnknown;
            st.failureStatus = SolveFailSolverError;
            st.partFailed = true;
            st.stopStatus = st.cplexStatus;
            st.bestObjective = -1e20;
        }
        break;
    }
}

void HandleMipStatus(Root* root) {
    SolveState& st = GetSolveState();
    LPSolver* solver = GetLPSolver();
    const int n = LPGetColumnCount();
    // A nonzero return code is handled before any status code is looked at; solveStatus and the
    // objectives keep their earlier values on this path.
    if (st.returnCode != 0) {
        LogPrintf("MIP Solve interrupted with error code %d (%s).", st.returnCode, LPStatusText(solver, st.returnCode));
        st.stopStatus = st.cplexStatus;
        st.failureStatus = SolveFailSolverError;
        if (st.returnCode == 3019) LogPrintf("MIP Solve problem in sub-program with error code %d.", st.subReturnCode);
        return;
    }
    // Set only once a solution has been read and accepted; the hooks at the end run on nothing
    // less.
    bool apply = false;
    switch (st.cplexStatus) {
    case 101:
    case 102: {
        st.solveStatus = SolveOptimal;
        const int rc = ReadSolution(st, n);
        // After a failed read the columns are all 0, and these must not reach the model as
        // decisions, so the function returns before the hooks.
        if (rc != 0) {
            LogPrintf("Solve MIP: Solve is completed successfully but failed to get optimized solution. Error code %d.",
                      rc);
            st.stopStatus = 0;
            st.bestObjective = -1e20;
            return;
        }
        LogPrintf("Solve MIP : solver returned optimized cost is %.2f", st.lastObjective);
        double bound = 0.0;
        // A column resting on a bound that only stands in for infinity means the cost has no real
        // limit, whatever the status says. The break leaves apply false, so these values are not
        // applied. The index counts from 0 and the log from 1, so column 0 appears as x1.
        if (const int32_t j = ColumnAtStandInBound(st.solutionValues, &bound); j >= 0) {
            LogPrintf("Solve MIP: x%d reaches %g, the bound that stands for none: the model is unbounded.", j + 1,
                      bound);
            st.solveStatus = SolveUnbounded;
            st.lastObjective = st.bestObjective = -1e20;
            break;
        }
        st.bestObjective = st.lastObjective;
        apply = true;
        break;
    }
    case 105: case 107: case 109: case 111: case 113: case 116: {
        st.bestObjective = -1e20;
        st.solveStatus = SolveFeasible;
        st.stopStatus = st.cplexStatus;
        // Of the codes in this group only 107 sets a failure here. SolveLP adds the user stop for
        // 113 afterwards, and the others let the next phases run.
        if (st.cplexStatus == 107) st.failureStatus = SolveFailTimeLimit;
        const int rc = ReadSolution(st, n);
        if (rc != 0) {
            LogPrintf("Solve MIP: Solve is completed with feasible solution but failed to get the solution. Error code "
                      "%d.",
                      rc);
            st.stopStatus = 0;
            st.bestObjective = -1e20;
            return;
        }
        LogPrintf("SolveLP: feasible solution under code %d has cost %.2f", st.cplexStatus, st.lastObjective);
        // Replaces the -1e20 set above by the solution's own objective, which the LP cases for a
        // merely feasible point do not do.
        st.bestObjective = st.lastObjective;
        LogPrintf("Solve MIP: Apply solution to blocks and check if resolve is needed.");
        apply = true;
        break;
    }
    case 103:
        LogPrintf("MIP Solve completed but failed to find feasible solution.");
        st.solveStatus = SolveInfeasible;
        st.lastObjective = 1e20;
        st.bestObjective = -1e20;
        break;
    case 108:
        LogPrintf("MIP Solve runs out of time.");
        // The counterpart of 107 without a solution: the same failure, but nothing is read and the
        // objective becomes 1e20.
        st.failureStatus = SolveFailTimeLimit;
        st.solveStatus = SolveInfeasible;
        st.lastObjective = 1e20;
        st.bestObjective = -1e20;
        break;
    case 118:
        LogPrintf("MIP Solve completed but failed to find feasible solution.");
        st.solveStatus = SolveUnbounded;
        st.lastObjective = st.bestObjective = -1e20;
        break;
    case 119:
        LogPrintf("MIP Solve completed but no feasible solution is found or problem is unbounded with status %d.",
                  st.cplexStatus);
        st.solveStatus = SolveInfeasibleOrUnbounded;
        st.lastObjective = st.bestObjective = 1e20;
        break;
    default:
        LogPrintf("MIP Solve completed with status code %d. Perhaps failed to get feasible solution", st.cplexStatus);
        // Code 114 ends up here. SolveLP then records the user stop, and since the status is not
        // SolveFeasible, SolveTopLevel makes it a cancelled solve.
        st.solveStatus = SolveUnknown;
        st.lastObjective = 1e20;
        st.bestObjective = -1e20;
        break;
    }
    if (!apply) return;
    // The solution goes to the blocks and buckets of the phase that asked for the MIP.
    const SolveServiceHooks& hooks = SolveHooks();
    // The three tests are independent of one another, so each hook runs whenever its own phase
    // test holds and it is registered.
    if (IsKofNLPPhase(root) && hooks.assignKofNSolution) hooks.assignKofNSolution(root);
    if (IsBatchMipPhase(root) && hooks.recordBatchDecisions) hooks.recordBatchDecisions(root);
    if (IsMinRunLenMipPhase(root) && hooks.recordMinRunDecisions) hooks.recordMinRunDecisions(root);
}
