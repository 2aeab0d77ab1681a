// Single sourcing: a Block whose period bucket asks for a single source draws that period's inflow
// from one source node only. Three heuristic phases decide the sources (branch and bound, rounding
// by cost, rounding by volume) and record them in the block buckets' "Last Source"; a "Use Old"
// solve fixes the recorded sources again before the phases.
#pragma once

struct Root;
struct SolvePhase;

// Registers the three phases (kinds 10-12) with the solve driver (InitModelEngine).
void InstallSingleSourceHeuristics();

// The phases (solve kinds 10, 11, 12).
void SingleBAndB(SolvePhase* phase, Root* root);
void qbSingleVolume(SolvePhase* phase, Root* root);
void SingleSCost(SolvePhase* phase, Root* root);

// The "Use Old" pass: for each single-source period of each block whose recorded source still
// feeds it (and agrees with the following periods up to the next "Src Can Change"), every other
// inflow of that period is held at 0 in the loaded problem; otherwise the record becomes "None".
void ApplyOldSingleSources(Root* root);
