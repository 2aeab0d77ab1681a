// Timing and the dual solve of the loaded problem, shared by the hand-run benchmarks so that
// their figures are taken the same way.
#pragma once

#include <chrono>

#include "solver/lpsolver.h"

namespace benchrun {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// The outcome of a solve: the optimizer's result code, the solution status and the objective.
struct SolveRun {
    int rc = 0;
    int status = 0;
    double objective = 0;
};

// Solves the loaded problem with the dual simplex.
inline SolveRun SolveDual() {
    SolveRun run;
    SetActiveAlgorithm(AlgDual);
    run.rc = RunLPAlgorithm(GetLPSolver());
    GetSolution(GetLPSolver(), &run.status, &run.objective, nullptr, nullptr, nullptr, nullptr);
    return run;
}

}  // namespace benchrun
