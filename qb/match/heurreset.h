// Heuristic information reset: the state the rounding heuristics leave in per-period records (fixed
// flags, a block's open decision and last source, a limiter's state, a batch node's last run and
// batches, a machine delta's last threshold) reset for the members of the "Selected" set.
#pragma once

#include <cstdint>

#include "kernel/records.h"

// Period scopes: the selected records themselves, every record of each selected object, or the
// records of each selected object whose period index lies in [first, last].
enum HeuristicResetScope : int32_t {
    kResetSelectedRecords = 0,
    kResetAllPeriods = 1,
    kResetPeriodRange = 2,
};

// The eight resets, in the order they run.
struct HeuristicResets {
    bool unfix = false;
    bool fix = false;
    bool blockOpen = false;
    bool blockLastSource = false;
    bool limiterState = false;
    bool batchLastRun = false;
    bool batchLastBatches = false;
    bool machineDeltaThreshold = false;
};

void ResetHeuristicInformation(Root* root, int32_t scope, int32_t first, int32_t last, const HeuristicResets& resets);

// Walker callbacks (context unused, a set member).
int UnfixHeuristicCB(void* context, void* member);
int FixHeuristicCB(void* context, void* member);
int ResetBlockOpenCB(void* context, void* member);
int ResetBlockSourceCB(void* context, void* member);
int ResetLimiterStateCB(void* context, void* member);
int ResetBatchLastRunCB(void* context, void* member);
int ResetBatchLastBatchesCB(void* context, void* member);
int ResetMachineDeltaThresholdCB(void* context, void* member);

// One record: its "<fixed>" boolean fields set or cleared (announcing those that change).
void FixHeuristicFields(LoadSave* bucket);
void UnfixHeuristicFields(LoadSave* bucket);
void SetBlockSourceNone(LoadSave* bucket);
void SetLimiterStateInvalid(LoadSave* bucket);
