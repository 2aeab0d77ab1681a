// The optimizer's progress callback and the stop state it leaves: one call per simplex or barrier
// iteration, thinned out by the model's update frequency, stopping a dual run past the cutoff or
// on the user's request, and tracing the run into the solver log.
#include "solver/lpprogress.h"

#include <cfloat>
#include <cstdio>

#include "console/log.h"
#include "kernel/modelroot.h"
#include "kernel/records.h"
#include "solver/lpsolver.h"
#include "solver/solverlog.h"

namespace info = tav::lp::info;

namespace {

// One record serves the whole program through P(): the setters below write the cutoff and the
// requests, the callback acts on them and leaves the stop result for the getters. A location of -1
// matches no phase, so the next handled call counts as a change.
struct ProgressState {
    int counter = 0;
    bool display = false;
    int lastLocationShown = -1;
    int lastLocationLogged = -1;
    // No finite dual objective exceeds DBL_MAX, so there is no cutoff until SetSolveCutoff is
    // called.
    double cutoff = DBL_MAX;
    bool stopRequested = false;
    int stopState = 0;
    bool stoppedByUser = false;
    double stopObjective = 0;
};

ProgressState& P() {
    static ProgressState p;
    return p;
}

}  // namespace

namespace {
LPProgressWindowHook gWindowHook = nullptr;
}  // namespace

void SetLPProgressWindowHook(LPProgressWindowHook hook) { gWindowHook = hook; }

int LPProgressCallback(const tav::lp::ProgressQuery& query, int whereFrom, void*) {
    ProgressState& p = P();
    const Root* root = CurrentModelRoot();
    p.counter += 1;
    // At 50 only calls 50, 100, 150 go further, so the cutoff and a stop request also wait for the
    // next multiple. At 0 every call is handled.
    const int freq = root ? root->solveResUpdFreq : 0;
    if (freq > 0 && p.counter % freq != 0) return 0;

    // A dual simplex run whose dual objective already exceeds the cutoff cannot beat it.
    if (whereFrom == tav::lp::where::Dual) {
        int dualFeasible = 0;
        if (query.queryInt(info::DualFeasible, &dualFeasible) != 0) return 1;
        double dualObj = 0;
        // Only a dual feasible point gives a bound on the optimum, hence the flag first. With a
        // cutoff of 100, an objective of 100 goes on and 100.5 stops. The stop fields stay
        // untouched, so this does not read as a user stop.
        if (dualFeasible && query.queryDouble(info::DualObjective, &dualObj) == 0 &&
            dualObj > p.cutoff) {
            LogPrintf("Dual objective greater than threshold: %f > %f\n", dualObj, p.cutoff);
            return 1;
        }
    }

    if (p.display) {
        // Runs before the request test, so a stop requested from within the hook is honoured in
        // this same call.
        if (gWindowHook) gWindowHook(query, whereFrom, p.counter, p.lastLocationShown);
        if (p.stopRequested) {
            // 2 stands unless a primal or network phase confirms a feasible point. GetReducedCosts
            // accepts a stopped run only in state 1.
            p.stopState = 2;
            if (whereFrom == tav::lp::where::Primal || whereFrom == tav::lp::where::Network) {
                int feasible = 0;
                if (query.queryInt(info::PrimalFeasible, &feasible) == 0 && feasible == 1) {
                    p.stopState = 1;
                    query.queryDouble(info::PrimalObjective, &p.stopObjective);
                }
            }
            // The request is used up here, or the next run would stop at its first handled call.
            // The stopped-by-user flag stays until ClearStopState.
            p.stopRequested = false;
            p.stoppedByUser = true;
            return 1;
        }
    }

    if (!GetSolverLogFile()) return 0;
    if ((p.counter + 1) % 10000 == 0 && !ReopenSolverLog()) return 0;
    // The phase heading is written only on a change, and the phase is recorded only after a
    // successful write, so a failed heading is tried again.
    if (whereFrom != p.lastLocationLogged) {
        if (!WriteSolverLog("In: %s\n", LPSolverAlgorithmName(whereFrom))) return 0;
        p.lastLocationLogged = whereFrom;
    }
    WriteSolverLog("%d\n", p.counter);
    return 0;
}

int LPCountingCallback(const tav::lp::ProgressQuery&, int, void*) {
    P().counter += 1;
    return 0;
}

void InstallLPProgressCallback() {
    tav::lp::LpEnv* env = GetLPEnvironment();
    if (!env) return;
    const Root* root = CurrentModelRoot();
    // Decided once, at installation: a model whose frequency later crosses 1 needs another call
    // here. Without a model root the full callback is installed and handles every call.
    const bool counting = root && root->solveResUpdFreq < 1;
    env->setProgressCallback(counting ? LPCountingCallback : LPProgressCallback, nullptr);
}

void SetSolveProgressDisplay(bool on) { P().display = on; }
bool GetSolveProgressDisplay() { return P().display; }

void ResetLPCallbackCounter() {
    P().counter = 0;
    P().lastLocationLogged = -1;
}
int GetLPCallbackCounter() { return P().counter; }
void ResetLastLocationShown() { P().lastLocationShown = -1; }

void SetSolveCutoff(double value) { P().cutoff = value; }
double GetSolveCutoff() { return P().cutoff; }

void RequestStopSolve() { P().stopRequested = true; }
void UnsetStopSolve() { P().stopRequested = false; }
bool IsStopSolveRequested() { return P().stopRequested; }

int GetStopState() { return P().stopState; }
bool GetStoppedByUser() { return P().stoppedByUser; }
double GetStopObjective() { return P().stopObjective; }
void ClearStopState() {
    P().stopState = 0;
    P().stoppedByUser = false;
    P().stopObjective = 0;
}
