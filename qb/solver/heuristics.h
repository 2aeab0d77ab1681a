// The rounding heuristics of the solve: minimum run length (round down, round up, tune, dual
// descent), batch rounding and tune, the limiter heuristics and load smoothing. Each is one solve
// phase that only changes bounds and right-hand sides of the loaded problem and re-solves it; each
// records its decisions in the model so that a "Use Old" solve can replay them.
#pragma once

#include <cstdint>

struct Root;
struct SolvePhase;
struct BatchBkt;

// Registers the heuristic phases (kinds 2-6, 8, 13), the decision recorders of a MIP solve and the
// script runner of the batch sequence scripts with the solve driver (InitModelEngine).
using BatchScriptRunner = bool (*)(const char* path);
void InstallSolveHeuristics(BatchScriptRunner runScript);

// ---- Minimum run length ---------------------------------------------------------------------------
void RoundDownMoveBkwd(SolvePhase* phase, Root* root);
void RoundUpMoveFwrd(SolvePhase* phase, Root* root);
void MinRunLenTune(SolvePhase* phase, Root* root);
void MinRunLenDualDescent(SolvePhase* phase, Root* root);
void RecordMinRunDecisions(Root* root);
void ApplyOldMinRunDecisions(Root* root);
// The setups of a run switched on or off (the setup column fixed to "Setup" or 0, and the next
// period's setup when the run continues into it or a new run starts there).
void ApplyRunOnSetups(BatchBkt* bucket);
void ApplyRunOffSetups(BatchBkt* bucket);
// Setup x cost of the arc entering the setup attach point (and of its Machine, Crew or Tool
// source) in the bucket's period; 0 without a setup column or setup arc.
double EstimateSetupCost(BatchBkt* bucket);

// ---- Batch ----------------------------------------------------------------------------------------
void BatchRoundDownMoveBkwd(SolvePhase* phase, Root* root);
void BatchRoundUpMoveFwrd(SolvePhase* phase, Root* root);
void BatchTune(SolvePhase* phase, Root* root);
void RecordBatchDecisions(Root* root);
void ApplyOldBatchDecisions(Root* root);
// Runs the batch sequence script of the sequence once per (period name, sequence) for the life
// of the program.
void RunBatchSequenceScript(Root* root, const char* periodName, int32_t sequence);
// Forgets the last script attempt (tests).
void ResetBatchScriptMemory();

// ---- Limiter --------------------------------------------------------------------------------------
void LimiterRoundDownMoveBkwd(SolvePhase* phase, Root* root);
void LimiterDualDescent(SolvePhase* phase, Root* root);
void RecordLimiterDecisions(Root* root);
void ApplyOldLimiterDecisions(Root* root);

// ---- Load smoothing -------------------------------------------------------------------------------
void LoadSmoothing(SolvePhase* phase, Root* root);
void RecordLoadSmoothDecisions(Root* root);
void ApplyOldLoadSmoothDecisions(Root* root);
// Unlimited change limits of MachineDelta buckets become 999997.1235 around a smoothing solve (so
// that the change rows exist), and back.
void CapMachineDeltaChanges(Root* root);
void UncapMachineDeltaChanges(Root* root);
