// Timing and the dual solve of the loaded problem, shared by the hand-run benchmarks so that
// their figures are taken the same way.
#pragma once

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "console/log.h"

#include "solver/lpsolver.h"
#include "solver/matgen.h"
#include "solver/solve.h"

namespace benchrun {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Processor time so far of this process and of its log keeper (which writes this process's lines:
// its time is part of the work). The keeper is first let finish the lines handed to it.
inline double ProcessCpuSeconds() {
    double seconds = static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
    const int keeper = LogKeeperProcess();
    if (keeper > 0) {
        WaitForLogKeeper();
        const std::string path = "/proc/" + std::to_string(keeper) + "/schedstat";
        if (std::FILE* f = std::fopen(path.c_str(), "r")) {
            unsigned long long ns = 0;
            if (std::fscanf(f, "%llu", &ns) == 1) seconds += static_cast<double>(ns) / 1e9;
            std::fclose(f);
        }
    }
    return seconds;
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

// One heuristic phase on the model's problem generated afresh: the LP solve, then the phase, each
// timed on the wall clock and in processor time.
struct PhaseRun {
    double lpWall = 0, lpCpu = 0, lpObjective = 0;
    double phaseWall = 0, phaseCpu = 0, objective = 0;
    int solves = 0, failure = 0, status = 0;
};

inline PhaseRun TimePhase(Root* root, void (*heuristic)(SolvePhase*, Root*)) {
    PhaseRun run;
    SetActiveAlgorithm(AlgDual);
    GenerateMatrix(root);
    SolveState& st = GetSolveState();
    st.failureStatus = 0;
    st.solveStatus = 7;
    st.lpSolveCount = 0;
    SolvePhase phase{SolveKindLP, 1e20, -1e20, nullptr, nullptr};
    st.currentPhase = &phase;
    const auto t0 = Clock::now();
    const double c0 = ProcessCpuSeconds();
    SolveLP(root);
    const auto t1 = Clock::now();
    const double c1 = ProcessCpuSeconds();
    run.lpObjective = st.lastObjective;
    heuristic(&phase, root);
    const double c2 = ProcessCpuSeconds();
    const auto t2 = Clock::now();
    st.currentPhase = nullptr;
    run.lpWall = Seconds(t0, t1);
    run.phaseWall = Seconds(t1, t2);
    run.lpCpu = c1 - c0;
    run.phaseCpu = c2 - c1;
    run.objective = st.lastObjective;
    run.solves = st.lpSolveCount - 1;
    run.failure = st.failureStatus;
    run.status = st.solveStatus;
    return run;
}

}  // namespace benchrun
