// The optimizer's progress callback: thinning by the model's update frequency, the dual-objective
// cutoff, the user's stop request and the solver log lines; plus the stop state it leaves behind.
#pragma once

#include "solver/lp/lplayer.h"

// The progress callback installed in the environment; the current model's update frequency thins
// the calls out (`user` is not used). Returns 1 to stop the run.
int LPProgressCallback(const tav::lp::ProgressQuery& query, int whereFrom, void* user);
// The minimal callback: counts and goes on.
int LPCountingCallback(const tav::lp::ProgressQuery& query, int whereFrom, void* user);

// Installs LPProgressCallback (or LPCountingCallback when the current model's update frequency is
// below 1) in the solver's environment. Nothing without an environment.
void InstallLPProgressCallback();

// The progress window's part of a handled call while a solve shows progress: it lets GUI events
// run (the stop button is noticed then) and refreshes its labels; lastLocationShown is the phase
// its label shows (-1 after ResetLastLocationShown). Registered by the solver windows.
using LPProgressWindowHook = void (*)(const tav::lp::ProgressQuery& query, int whereFrom, int counter,
                                      int& lastLocationShown);
void SetLPProgressWindowHook(LPProgressWindowHook hook);

void SetSolveProgressDisplay(bool on);
bool GetSolveProgressDisplay();

// Resets the callback counter and the last location logged ("solverlog" command).
void ResetLPCallbackCounter();
int GetLPCallbackCounter();
// The first callback of the next run rewrites the phase label (RunLPAlgorithm calls it).
void ResetLastLocationShown();

// The dual objective above which a dual simplex run is stopped.
void SetSolveCutoff(double value);
double GetSolveCutoff();

// The stop request: set by the progress window's stop button (through the end-phase request of
// the heuristic framework), read and cleared by the callback.
void RequestStopSolve();
void UnsetStopSolve();
bool IsStopSolveRequested();

// What a honoured stop request left: stop state 1 (primal feasible point, objective recorded) or 2,
// the stopped-by-user flag and the objective at the stop.
int GetStopState();
bool GetStoppedByUser();
double GetStopObjective();
// Clears the three (start of a solve).
void ClearStopState();
