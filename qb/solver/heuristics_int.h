// What every heuristic phase shares: the entry step (algorithm by the MIP rule with the
// heuristic's own LP, phase text, starting bounds, button), the exit step for a phase the user
// ended, and small readers of the loaded problem and of the model the heuristics walk.
#pragma once

#include <cfloat>
#include <cstdint>
#include <vector>

#include "kernel/bucketcursor.h"
#include "kernel/noderecords.h"
#include "kernel/periods.h"
#include "kernel/records.h"
#include "solver/solve.h"

namespace heur {

// The starting objective shown as lower bound (the phase record keeps it).
enum class StartBound { LastObjective, BestObjective, None };

// The shared entry: the active algorithm by the MIP rule with `ownLP` (the heuristic's MRLLP,
// BatLP, LimLP, SSLP or LSLP), the phase text, then, unless `start` is None, the starting objective
// into the phase record's lowerBound, shown as lower bound, "Inf." as upper bound and the "Cancel
// Solve" button.
void EnterPhase(SolvePhase* phase, Root* root, const char* text, int32_t ownLP, StartBound start);
// The active algorithm by the MIP rule with the heuristic's own LP (tune phases use their rounding
// heuristic's field).
void ApplyHeuristicAlgorithm(const Root* root, int32_t ownLP);

// How a phase the user ended (failure status 1) closes.
enum class UserEnd {
    Skip,     // failure status 3: the phase counts as cancelled
    Finish,   // failure status 0, "Cancel Solve", the final-solve text, one more solve
};
// The shared exit for failure status 1; true when it finished with the extra solve.
bool EndPhase(UserEnd how, Root* root, const char* finalText = nullptr);
// The end of a rounding: the tune when its switch is on and the plan optimal, the decisions when they
// may be recorded, or the skip outcome of a phase the user ended.
void EndRoundingPhase(SolvePhase* phase, Root* root, uint32_t tuneSwitch, void (*tune)(SolvePhase*, Root*),
                      void (*record)(Root*));

// Solve state readers.
double ValueOf(int32_t column);          // solution value of a column (0 without one)
double ReducedCostOf(int32_t column);    // reduced cost of a column (0 without one)
// Reads the reduced costs of every column into the solve state; false when they cannot be read
// (the last solve did not end optimal), which leaves the old ones.
bool ReadReducedCosts();
// The failure or the solve status is not 0.
bool SolveFailed();
// The phase ended without failure on a usable solution (optimal or feasible): only then are its
// decisions recorded, so that a solve that changes nothing in the model leaves them as they were.
bool MayRecordDecisions();

// The tries counter a tune shares across its stages: at most `limit` trials in all.
struct Tries {
    int32_t limit;
    int32_t count = 0;
    bool next() {
        if (count > limit) return false;
        ++count;
        return count <= limit;
    }
};

// The outcome of an optimal solve (statuses, objective, column values, reduced costs), kept before a
// trial bound change. Undoing the trial puts the problem back as it was, whose optimum is the kept
// one: restoring it stands for the re-solve of the undone problem. The loaded problem's own point
// then lags behind until `SettleSolve` (or the next solve) brings it up to the bounds.
// Taking it moves the state's column values and reduced costs into it: the trial's solve must be
// `SolveTrial`, which leaves in the state what it would hold had they been copied.
struct SolveSnapshot {
    SolveState state;
    bool lagging = false;  // restored since the last solve
    uint32_t solutionFills = 0, reducedCostFills = 0;  // the state's counts when taken
};
void TakeSolveSnapshot(SolveSnapshot& snapshot);
// The solve of a trial after `TakeSolveSnapshot`, with the reduced costs.
void SolveTrial(Root* root, SolveSnapshot& snapshot);
void RestoreSolveSnapshot(SolveSnapshot& snapshot);
// One solve with the reduced costs when the loaded problem lags behind a restored snapshot.
void SettleSolve(Root* root, SolveSnapshot& snapshot);

// The current upper bound of a column in the loaded problem (0 for no column).
double UpperBoundOf(int32_t column);
// Fixes a column to [lower, upper]; nothing for no column.
void SetBounds(int32_t column, double lower, double upper);

// Restricted solve: the bucket is outside the restricted set.
bool OutsideRestriction(const void* bucket);
bool AnyBucketRestricted(void* owner);

// Every node of the model (inside blocks too) of the class or a class derived from it.
std::vector<Node*> NodesOfClass(Root* root, int32_t classId);
// The name of the period at a position (empty when none).
const char* PeriodName(Root* root, int32_t index);
// The bucket of a node's period (from 0), typed.
template <typename B>
B* BucketAt(void* owner, int32_t index) {
    return reinterpret_cast<B*>(GetBucketByIndex(owner, index));
}
inline int32_t Periods(const Root* root) { return GetPeriodCount(root); }

// The typed bucket of an owner at a position through the cursors of a loop over the periods (null
// beyond its list, as BucketAt).
template <typename B>
B* BucketAt(BucketCursors& cursors, void* owner, int32_t index) {
    return reinterpret_cast<B*>(cursors.at(static_cast<LoadSave*>(owner), index));
}

// The root of the heuristic running now (the current model root outside one): the run setup
// helpers read its period limit.
Root* ActiveRoot();
struct RootScope {
    explicit RootScope(Root* root);
    ~RootScope();
    RootScope(const RootScope&) = delete;
    RootScope& operator=(const RootScope&) = delete;
    Root* saved;
};

// Byte-wise comparison of two node names (null as empty).
int CompareNames(const Node* a, const Node* b);

// A batch node's neighbouring periods, and the value that marks a run or batch candidate as decided.
inline BatchBkt* PrevBatch(BatchBkt* b) { return reinterpret_cast<BatchBkt*>(b->base.base.base.prev); }
inline BatchBkt* NextBatch(BatchBkt* b) { return reinterpret_cast<BatchBkt*>(b->base.base.base.next); }
constexpr double kCandidateDone = DBL_MAX;

// ApplyRunOnSetups and ApplyRunOffSetups of a bucket at a known position of its node's list (the
// neighbours' positions follow from it instead of a walk back to the first bucket).
void ApplyRunOnSetupsAt(BatchBkt* bucket, int32_t position);
void ApplyRunOffSetupsAt(BatchBkt* bucket, int32_t position);
// EstimateSetupCost of a bucket at a known position, the setup arc's and resource's buckets of that
// period from `buckets`.
double EstimateSetupCostAt(BatchBkt* bucket, int32_t position, BucketCursors& buckets);
// The position of an owner's last bucket (0 without buckets): walks back from `last` once.
inline int32_t LastPosition(const void* last) { return last ? static_cast<int32_t>(GetBucketIndex(last)) : 0; }

}  // namespace heur

// Runs a batch sequence script through the runner InstallSolveHeuristics registered; false
// without one or when the script failed.
bool RunBatchScriptFile(const char* path);
