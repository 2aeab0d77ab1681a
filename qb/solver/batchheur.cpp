// Batch rounding: every Batch flow becomes a whole number of its bucket's "Batch Size", period by
// period (BatchRoundDownMoveBkwd from the last period back, BatchRoundUpMoveFwrd from the first
// on), with the batch sequence scripts run at each change of "Sequence"; the batch tune then tries
// single batch changes by reduced costs. Also the "Use Old" pass and the decisions in "Last Batches".
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "console/log.h"
#include "kernel/bucketcursor.h"
#include "kernel/classids.h"
#include "kernel/periods.h"
#include "solver/gen_families.h"
#include "solver/heuristics.h"
#include "solver/heuristics_int.h"
#include "solver/lpprogress.h"
#include "solver/lpsolver.h"
#include "solver/matgen.h"
#include "solver/startbasis.h"

using namespace heur;

namespace {

const char* NameOf(const Batch* n) { return n->base.name ? n->base.name : ""; }

// One Batch node in the rounding of a period. A flow of 23 with batch size 10 gives whole 2,
// fractional 2.3 and remainder 3. Rounding down fixes to whole; the other two only set the order.
struct BatchEntry {
    Batch* node;
    BatchBkt* bucket;  // of the period the values were computed for
    long whole;
    double fractional;
    double remainder;
};

std::vector<BatchEntry> CollectBatches(Root* root) {
    std::vector<BatchEntry> list;
    for (Node* n : NodesOfClass(root, ClassBatch)) {
        if (!n->attachFirst || !n->firstBucket) continue;
        if (RestrictedSolveActive && !AnyBucketRestricted(n)) continue;
        list.push_back({reinterpret_cast<Batch*>(n), nullptr, 0, 0.0, 0.0});
    }
    return list;
}

// Batch sequence scripts run so far: a script may change the model, so what a rounding read from it
// by period is read again after one.
uint64_t g_scriptRuns = 0;

// The rounding's look-ups by period: the periods and the Batch nodes' buckets through cursors, and
// the period count; all taken afresh after a batch sequence script ran.
class PeriodLookups {
public:
    explicit PeriodLookups(Root* root) : root_(root), periods_(root) {}
    // The pointer must not be kept across a batch sequence script; ComputeEntryValues fetches it
    // again after each re-solve.
    BatchBkt* bucket(Batch* node, int32_t period) {
        refresh();
        return BucketAt<BatchBkt>(buckets_, node, period);
    }
    // Periods(root) and PeriodName(root, k).
    int32_t count() {
        refresh();
        return count_;
    }
    const char* name(int32_t k) {
        refresh();
        const Period* p = periods_.at(k);
        return p && p->name ? p->name : "";
    }

private:
    void refresh() {
        // Before the first read scripts_ and g_scriptRuns can both be 0, so read_ is needed to
        // force that read. Afterwards only a script run makes the cursors and the count stale.
        if (read_ && scripts_ == g_scriptRuns) return;
        buckets_.clear();
        periods_ = PeriodCursor(root_);
        count_ = Periods(root_);
        scripts_ = g_scriptRuns;
        read_ = true;
    }
    Root* root_;
    BucketCursors buckets_;
    PeriodCursor periods_;
    int32_t count_ = 0;
    uint64_t scripts_ = 0;
    bool read_ = false;
};

void ComputeEntryValues(std::vector<BatchEntry>& list, int32_t period, bool roundDown, PeriodLookups& lookups) {
    for (BatchEntry& e : list) {
        e.bucket = e.node ? lookups.bucket(e.node, period) : nullptr;
        e.whole = 0;
        e.fractional = e.remainder = 0.0;
        BatchBkt* b = e.bucket;
        // A skipped bucket keeps zeros, so the sort still has defined keys. The negated comparison
        // also turns away a batch size that is not a number.
        if (!b || b->relaxedConstraint == 1 || !(b->batchSize > 0.0)) continue;
        const double f = ValueOf(b->iFlowV);
        // The 0.01 lets a flow just short of a full batch count as full: 29.95 with size 10 gives
        // 2.995 + 0.01 = 3.005, so 3 batches, while 29.8 gives 2.99 and stays at 2.
        e.whole = static_cast<long>(std::floor(f / b->batchSize + 0.01));
        e.remainder = f - static_cast<double>(e.whole) * b->batchSize;
        e.fractional = f / b->batchSize;
        // The tolerance can make the remainder negative. For a flow of 29.95, rounding down takes
        // the batch back, leaving 2 batches and a remainder of 9.95; rounding up keeps 3 and sets
        // the remainder to 0.
        if (e.remainder < 0.0) {
            if (roundDown) {
                if (e.whole > 0) --e.whole;
                e.remainder = f - static_cast<double>(e.whole) * b->batchSize;
            } else {
                e.remainder = 0.0;
            }
        }
    }
}

// The bucket at `position` of its node's list fixed to k batches.
void FixToBatches(BatchBkt* b, int32_t position, long k) {
    // Equal lower and upper bounds hold the flow exactly: 3 batches of 10 fix it at 30. The setups
    // at that position must follow, so a flow of 0 takes the run-off branch.
    const double flow = static_cast<double>(k) * b->batchSize;
    SetBounds(b->iFlowV, flow, flow);
    if (flow > 0.0)
        ApplyRunOnSetupsAt(b, position);
    else
        ApplyRunOffSetupsAt(b, position);
}

bool SequenceChangeAfter(const std::vector<BatchEntry>& list, size_t i) {
    // Entries that lost their node to a script are stepped over. At the end of the list the answer
    // is false, and the last solve is left to Pass::Close.
    size_t next = i + 1;
    while (next < list.size() && !list[next].node) ++next;
    return next < list.size() && list[next].node->sequence != list[i].node->sequence;
}

// A batch sequence script may delete Batch nodes: their entries lose their node (and are skipped)
// until the next period drops them.
void ForgetDeletedBatches(Root* root, std::vector<BatchEntry>& list) {
    // Entries are blanked here and not erased, because the caller may be looping over the list by
    // index with a reference to an entry.
    const std::vector<Node*> live = NodesOfClass(root, ClassBatch);
    for (BatchEntry& e : list)
        if (e.node && std::find(live.begin(), live.end(), &e.node->base) == live.end()) {
            e.node = nullptr;
            e.bucket = nullptr;
        }
}
void DropDeletedBatches(std::vector<BatchEntry>& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [](const BatchEntry& e) { return !e.node; }), list.end());
}

// The last script attempt, kept for the life of the program.
struct ScriptMemory {
    // Only the latest attempt is held: after sequence 2 and then 3, a return to 2 in the same
    // period counts as new.
    std::string period;
    int32_t sequence = -1;
};
ScriptMemory& Memory() {
    static ScriptMemory memory;
    return memory;
}

// The rounding's walk state: counter, changed flag and the variant of the entry values.
struct Pass {
    Root* root;
    std::vector<BatchEntry>& list;
    PeriodLookups& lookups;
    int32_t period;
    // A copy: a batch sequence script may rename or delete the period.
    std::string periodName;
    bool roundDown;
    int32_t counter = 0;
    // True while a bound has been set that no solve has taken in yet; Close solves only then.
    bool changed = false;

    void RunScript(int32_t sequence) {
        // The call may be skipped as a repeat or for want of a script, so only a raised run count
        // calls for the search for deleted nodes.
        const uint64_t runs = g_scriptRuns;
        RunBatchSequenceScript(root, periodName.c_str(), sequence);
        if (g_scriptRuns != runs) ForgetDeletedBatches(root, list);
    }
    // Re-solve inside a period; false when the rounding gives up.
    bool Resolve(const char* text, int32_t sequence) {
        LogPrintf(text, periodName.c_str(), static_cast<int>(sequence));
        counter = 0;
        SolveLP(root);
        RunScript(sequence);
        if (SolveFailed()) {
            GetSolveState().lastObjective = 1e20;
            return false;
        }
        // The flows moved with the solve, so the values are read again. The list is not sorted
        // anew, because the loop in progress goes on by index.
        ComputeEntryValues(list, period, roundDown, lookups);
        changed = false;
        return true;
    }
    // The solve that closes the period when something changed since the last one.
    bool Close(const char* text, int32_t sequence) {
        if (!changed) return true;
        LogPrintf(text, periodName.c_str(), static_cast<int>(sequence));
        SolveLP(root);
        RunScript(sequence);
        if (SolveFailed()) {
            GetSolveState().lastObjective = 1e20;
            return false;
        }
        return true;
    }
};

// The way out of both rounding directions, also after a failed re-solve: it hands the shared phase
// end the tune switch, the tune and the recording of decisions.
void EndBatch(SolvePhase* phase, Root* root) {
    EndRoundingPhase(phase, root, SwitchBatchSizeTune, BatchTune, RecordBatchDecisions);
}

}  // namespace

void ResetBatchScriptMemory() { Memory() = ScriptMemory{}; }

void RunBatchSequenceScript(Root* root, const char* name, int32_t sequence) {
    ScriptMemory& m = Memory();
    // Re-solves at the frequency can fall several times into one sequence of a period; only the
    // first of such calls in a row gets past this line. The name is compared as text and must not
    // be null.
    if (m.period == name && m.sequence == sequence) return;
    m.period = name;
    m.sequence = sequence;
    // The script may rename or delete the period whose name was passed.
    const std::string period = name;
    const char* periodName = period.c_str();
    const Script* script = nullptr;
    // The first script in the list with this sequence wins; a null root has none and ends in the
    // skip message.
    for (Script* s = root ? root->scriptFirst : nullptr; s && !script; s = reinterpret_cast<Script*>(s->base.next))
        if (s->sequence == sequence) script = s;
    if (!script || !script->text || !script->text[0]) {
        LogPrintf("BatchSolve: Skipping batch sequence script %s:Seq_%d.", periodName, static_cast<int>(sequence));
        return;
    }
    LogPrintf("BatchSolve: Loading batch sequence script %s:Seq_%d, \"%s\".", periodName, static_cast<int>(sequence),
              script->text);
    // Counted before the script runs, so the look-ups are refreshed even when loading it fails.
    ++g_scriptRuns;
    if (RunBatchScriptFile(script->text))
        LogPrintf("BatchSolve: Load batch sequence script %s:Seq_%d finished.", periodName, static_cast<int>(sequence));
    else
        LogPrintf("BatchSolve: Unable to load batch sequence script %s:Seq_%d.", periodName,
                  static_cast<int>(sequence));
}

// Rounds down from the last period to the first. The re-solves in between let earlier periods be
// rounded on a solution that already holds the later fixes, and place the flow cut off by rounding
// in what is still free.
void BatchRoundDownMoveBkwd(SolvePhase* phase, Root* root) {
    RootScope scope(root);
    EnterPhase(phase, root, "Batch", root->solve.batLP, StartBound::LastObjective);
    LogPrintf("Batch RDMB: called:");
    std::vector<BatchEntry> list = CollectBatches(root);
    const SolveSettings& s = root->solve;
    PeriodLookups lookups(root);
    for (int32_t k = lookups.count() - 1; k >= 0 && !list.empty(); --k) {
        // Periods at or beyond batchPeriods are not rounded: with 12 periods and batchPeriods 5,
        // the first one worked on is k = 4.
        if (k >= s.batchPeriods) continue;
        DropDeletedBatches(list);
        Pass pass{root, list, lookups, k, lookups.name(k), true};
        ComputeEntryValues(list, k, true, lookups);
        // Rising sequences keep the entries of one script together. Within a sequence more batches
        // come first (3.4 before 2.7), then the larger remainder; differences below 1e-5 pass to
        // the next key.
        std::stable_sort(list.begin(), list.end(), [](const BatchEntry& a, const BatchEntry& b) {
            if (a.node->sequence != b.node->sequence) return a.node->sequence < b.node->sequence;
            if (std::fabs(a.fractional - b.fractional) >= 1e-5) return a.fractional > b.fractional;
            if (std::fabs(a.remainder - b.remainder) >= 1e-5) return a.remainder > b.remainder;
            return CompareNames(&a.node->base, &b.node->base) > 0;
        });
        int32_t lastSequence = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            BatchEntry& e = list[i];
            BatchBkt* b = e.bucket;
            if (!b || b->relaxedConstraint == 1 || !(b->batchSize > 0.0) || b->fix) continue;
            const double f = ValueOf(b->iFlowV);
            // In mode 2 a flow that already matches its record is left alone: 3 recorded batches
            // of 10 against a flow of 30.005 differ by less than 0.01.
            if (s.batchMode == 2 && std::fabs(static_cast<double>(b->lastBatches) * b->batchSize - f) < 0.01) continue;
            if (OutsideRestriction(b)) continue;
            LogPrintf("BatchSolve RDMB: rounding \"%s:%s:Seq_%d\" to %ld batches to cover leftover of %.5f on flow "
                      "%.5f.",
                      NameOf(e.node), pass.periodName.c_str(), static_cast<int>(e.node->sequence), e.whole,
                      f - static_cast<double>(e.whole) * b->batchSize, f);
            FixToBatches(b, k, e.whole);
            lastSequence = e.node->sequence;
            pass.changed = true;
            ++pass.counter;
            // Resolve is reached only when the count hits the frequency or the next live entry has
            // another sequence. It rewrites the entries, so b must not be used after it.
            if ((pass.counter == s.batchResolveFrequency || SequenceChangeAfter(list, i)) &&
                !pass.Resolve("BatchSolve RDMB: resolving at frequency/sequence change for %s:Seq_%d.", lastSequence))
                return EndBatch(phase, root);
        }
        if (!pass.Close("Batch RDMB: resolving for \"%s:Seq_%d\"", lastSequence)) return EndBatch(phase, root);
    }
    EndBatch(phase, root);
}

// Rounds up from the first period to the last, so later periods are rounded on solutions that
// already hold the surplus of the earlier ones.
void BatchRoundUpMoveFwrd(SolvePhase* phase, Root* root) {
    RootScope scope(root);
    EnterPhase(phase, root, "Batch", root->solve.batLP, StartBound::LastObjective);
    LogPrintf("Batch RUMF: called:");
    std::vector<BatchEntry> list = CollectBatches(root);
    const SolveSettings& s = root->solve;
    PeriodLookups lookups(root);
    // The count is asked for again in each round, so periods a script added or removed are taken
    // into account.
    for (int32_t k = 0; k < lookups.count() && k + 1 <= s.batchPeriods && !list.empty(); ++k) {
        DropDeletedBatches(list);
        Pass pass{root, list, lookups, k, lookups.name(k), false};
        ComputeEntryValues(list, k, false, lookups);
        // Sorted backwards and then reversed: the rounding meets rising sequences and, within one,
        // the larger remainder first, so 8 left over comes before 3.
        std::stable_sort(list.begin(), list.end(), [](const BatchEntry& a, const BatchEntry& b) {
            if (a.node->sequence != b.node->sequence) return a.node->sequence > b.node->sequence;
            if (std::fabs(a.remainder - b.remainder) >= 1e-5) return a.remainder < b.remainder;
            return CompareNames(&a.node->base, &b.node->base) < 0;
        });
        std::reverse(list.begin(), list.end());
        int32_t lastSequence = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            BatchEntry& e = list[i];
            BatchBkt* b = e.bucket;
            if (!b || b->relaxedConstraint == 1 || !(b->batchSize > 0.0) || b->fix) continue;
            const double f = ValueOf(b->iFlowV);
            // For size 10 a flow of 23 gives q = 2 and leftover 3. No tolerance is added here,
            // since the leftover test below brings its own.
            double q = std::floor(f / b->batchSize);
            double leftover = f - q * b->batchSize;
            // Size 1 measures the gap up to the next whole number instead: 2.995 gives q = 3 and
            // leftover 0.005, so it is fixed at 3 as having no leftover; 2.3 has leftover 0.7 and
            // is rounded up to 3.
            if (b->batchSize == 1.0) {
                q = std::ceil(f);
                leftover = q - f;
            }
            const char* text;
            if (leftover >= 0.01) {
                if (OutsideRestriction(b)) continue;
                // The smallest number of batches that covers the flow.
                const long k2 = static_cast<long>(std::ceil(f / b->batchSize));
                LogPrintf("BatchSolve RUMF: rounding \"%s:%s:Seq_%d\" to %ld batches to cover leftover of %.5f on "
                          "flow %.5f.",
                          NameOf(e.node), pass.periodName.c_str(), static_cast<int>(e.node->sequence), k2, leftover, f);
                FixToBatches(b, k, k2);
                text = "BatchSolve RUMF: resolving at frequency/sequence change for %s:Seq_%d.";
            } else {
                // In mode 2 a flow that is already whole stays unfixed and does not count towards
                // the next re-solve.
                if (s.batchMode == 2) continue;
                FixToBatches(b, k, static_cast<long>(q));
                LogPrintf("BatchSolve RUMF: No Leftover, rounded \"%s:%s:Seq_%d\" to %ld batches on leftover %.5f on "
                          "flow %.5f.",
                          NameOf(e.node), pass.periodName.c_str(), static_cast<int>(e.node->sequence), static_cast<long>(q),
                          leftover, f);
                text = "BatchSolve RUMF: resolving at sequence change for %s:Seq_%d.";
            }
            lastSequence = e.node->sequence;
            pass.changed = true;
            ++pass.counter;
            if ((pass.counter == s.batchResolveFrequency || SequenceChangeAfter(list, i)) &&
                !pass.Resolve(text, lastSequence))
                return EndBatch(phase, root);
        }
        if (!pass.Close("BatchSolve RUMF: resolving for \"%s:Seq_%d\"", lastSequence)) return EndBatch(phase, root);
    }
    EndBatch(phase, root);
}

// Keeps the solution's decisions in the buckets for ApplyOldBatchDecisions and the mode 2
// comparisons. k counts down with the bucket, so buckets beyond batchPeriods keep their older
// record.
void RecordBatchDecisions(Root* root) {
    const bool mip = GetActiveAlgorithm() == AlgMip;
    for (Node* n : NodesOfClass(root, ClassBatch)) {
        int32_t k = LastPosition(n->lastBucket);
        for (auto* b = reinterpret_cast<BatchBkt*>(n->lastBucket); b; b = PrevBatch(b), --k) {
            if (k >= root->solve.batchPeriods) continue;
            if (b->fix || !(b->batchSize > 0.0)) continue;
            if (mip) {
                // After a MIP solve the batch variable tells whether there is a run, and
                // lastBatches stays as it was.
                b->lastRun = ValueOf(b->iBatchV) > 0.0 ? 1 : 0;
            } else {
                // The cast cuts off, so 0.01 is added first: a flow of 29.95 at size 10 is
                // recorded as 3 batches, not 2.
                b->lastBatches = static_cast<int32_t>(ValueOf(b->iFlowV) / b->batchSize + 0.01);
                b->lastRun = b->lastBatches > 0 ? 1 : 0;
            }
        }
    }
}

void ApplyOldBatchDecisions(Root* root) {
    RootScope scope(root);
    for (Node* n : NodesOfClass(root, ClassBatch)) {
        int32_t k = LastPosition(n->lastBucket);
        for (auto* b = reinterpret_cast<BatchBkt*>(n->lastBucket); b; b = PrevBatch(b), --k) {
            // Outside a restricted solve's set the bucket stays held at its Flow, as generated.
            if (k >= root->solve.batchPeriods || b->fix || OutsideRestriction(b)) continue;
            // A bucket the batch rule does not bind (relaxed, or without a batch size) keeps its
            // flow free: its record would fix it to a flow it never had.
            if (b->relaxedConstraint == 1 || !(b->batchSize > 0.0)) continue;
            // 0 is a real record, meaning no run, and fixes the flow at 0. A negative count means
            // no record: the bounds stay as they are and the count becomes -1.
            if (b->lastBatches >= 0)
                FixToBatches(b, k, b->lastBatches);
            else
                b->lastBatches = -1;
        }
    }
}

// ---- Batch tune -----------------------------------------------------------------------------------

namespace {


struct TuneCandidate {
    BatchBkt* bucket;
    double value;
    int32_t position;  // of `bucket` in its node's list
};

// Estimated cost change of one more batch, setups included: a setup estimate of 50, a reduced cost
// of -2 and a batch size of 40 give 50 - 80 = -30, a likely saving.
double BatchValue(const TuneCandidate& c, BucketCursors& buckets) {
    return EstimateSetupCostAt(c.bucket, c.position, buckets) + ReducedCostOf(c.bucket->iFlowV) * c.bucket->batchSize;
}

// Stage 3 of the tune relies on this order: the buckets of one node follow each other from its
// first bucket on.
std::vector<TuneCandidate> BatchCandidates(Root* root) {
    std::vector<TuneCandidate> list;
    const SolveSettings& s = root->solve;
    for (Node* n : NodesOfClass(root, ClassBatch)) {
        if (!n->attachFirst) continue;
        int32_t k = 0;
        for (auto* b = reinterpret_cast<BatchBkt*>(n->firstBucket); b && k < s.batchPeriods; b = NextBatch(b), ++k) {
            if (s.batchMode == 2 &&
                std::fabs(static_cast<double>(b->lastBatches) * b->batchSize - ValueOf(b->iFlowV)) < 0.1)
                continue;
            if (OutsideRestriction(b) || b->fix || !(b->batchSize > 0.0) || b->relaxedConstraint == 1) continue;
            list.push_back({b, 0.0, k});
        }
    }
    return list;
}

// Takes the flow itself and not a batch count, because undoing a trial must bring back flows that
// may not be whole batches.
void FixFlow(BatchBkt* b, int32_t position, double flow) {
    SetBounds(b->iFlowV, flow, flow);
    if (flow > 0.0)
        ApplyRunOnSetupsAt(b, position);
    else
        ApplyRunOffSetupsAt(b, position);
}

struct FlowChange {
    const TuneCandidate* candidate;
    double flow;
};

struct Tune {
    Root* root;
    double best;

    // One trial: the buckets fixed to their new flows, solved against the best so far. An
    // unsuccessful trial is undone and the problem solved again from the basis before it.
    bool Trial(std::initializer_list<FlowChange> changes) {
        SolveState& st = GetSolveState();
        std::vector<FlowChange> previous;
        for (const auto& c : changes) previous.push_back({c.candidate, ValueOf(c.candidate->bucket->iFlowV)});
        const bool partFailed = st.partFailed;
        SaveLPBasis();
        for (const auto& c : changes) FixFlow(c.candidate->bucket, c.candidate->position, c.flow);
        SetSolveCutoff(best);
        SolveLP(root);
        ReadReducedCosts();
        // An equal objective is no success, so moves that gain nothing cannot go round in circles.
        // On success the new bounds stay.
        if (st.failureStatus == SolveFailNone && st.solveStatus == SolveOptimal && st.lastObjective < best) {
            best = st.lastObjective;
            ShowSolveUpperBound(best);
            return true;
        }
        // Bounds and setups go back first, then the basis, then the cutoff is lifted, as the
        // restored problem is not expected to beat the best. The last solve supplies the flows and
        // reduced costs for the next choice.
        for (const auto& p : previous) FixFlow(p.candidate->bucket, p.candidate->position, p.flow);
        RestoreLPBasis();
        // A trial cut off or failing otherwise is only a failed trial; the user's end request stays.
        if (st.failureStatus != SolveFailUserEnded) st.failureStatus = SolveFailNone;
        st.partFailed = partFailed;
        SetSolveCutoff(DBL_MAX);
        SolveLP(root);
        ReadReducedCosts();
        return false;
    }
};

}  // namespace

void BatchTune(SolvePhase* phase, Root* root) {
    RootScope scope(root);
    SolveState& st = GetSolveState();
    EnterPhase(phase, root, "Batch, Tune", root->solve.batLP, StartBound::None);
    SetSolveButtonEndPhase();
    ReadReducedCosts();
    SolveLP(root);
    ReadReducedCosts();
    Tune tune{root, st.lastObjective};
    ShowSolveUpperBound(tune.best);
    const double threshold = root->solve.batchTuneStopThreshold;
    std::vector<TuneCandidate> cands = BatchCandidates(root);
    BucketCursors buckets;
    // The three stages share this one counter, so tries spent on adding batches are missing for
    // removing and moving them.
    Tries tries{root->solve.batchSizeTuneTries};
    // Stage 1: add a batch.
    while (!cands.empty() && st.failureStatus == SolveFailNone) {
        if (!ReadReducedCosts()) break;
        TuneCandidate* chosen = nullptr;
        for (TuneCandidate& c : cands) {
            if (c.value == kCandidateDone || c.bucket->relaxedConstraint == 1 || !(c.bucket->batchSize < 1e20)) continue;
            c.value = BatchValue(c, buckets);
            if (c.value < 0.0 && (!chosen || c.value < chosen->value)) chosen = &c;
        }
        // The stage ends when the best candidate promises less than the threshold: with 5, a value
        // of -3 stops it and -8 is tried.
        if (!chosen || !tries.next() || chosen->value >= 0.0 || chosen->value > -threshold) break;
        BatchBkt* b = chosen->bucket;
        const double flow = ValueOf(b->iFlowV) + b->batchSize;
        // A flow still below the minimum run length is not tried. Only failures are marked done,
        // so a bucket that gained a batch may gain another.
        if (EffectiveMinRunLength(b) > flow || !tune.Trial({{chosen, flow}})) chosen->value = kCandidateDone;
    }
    // Stage 2: remove a batch.
    for (TuneCandidate& c : cands) c.value = 0.0;
    // The same estimate read the other way: if one more batch costs 30, one fewer should save
    // about 30, so the largest positive value is chosen. The marks of stage 1 are cleared, so each
    // candidate gets a new chance.
    while (!cands.empty() && st.failureStatus == SolveFailNone) {
        TuneCandidate* chosen = nullptr;
        for (TuneCandidate& c : cands) {
            if (c.value == kCandidateDone || c.bucket->relaxedConstraint == 1 || !(c.bucket->batchSize < 1e20)) continue;
            c.value = BatchValue(c, buckets);
            if (c.value > 0.0 && (!chosen || c.value > chosen->value)) chosen = &c;
        }
        if (!chosen || !tries.next() || chosen->value <= 0.0 || chosen->value < threshold) break;
        BatchBkt* b = chosen->bucket;
        const double flow = ValueOf(b->iFlowV) - b->batchSize;
        if (EffectiveMinRunLength(b) > flow || !tune.Trial({{chosen, flow}})) chosen->value = kCandidateDone;
    }
    // Stage 3: move a batch between two periods of one node (pairs put at the front as made).
    struct Pair {
        // a gives up a batch and b receives one; a stands before b in the node's bucket list.
        BatchBkt* a;
        BatchBkt* b;
        double value;
        const TuneCandidate* candidateA;
        const TuneCandidate* candidateB;
    };
    std::vector<Pair> pairs;
    for (size_t i = 0; i < cands.size(); ++i)
        for (size_t j = i + 1; j < cands.size(); ++j) {
            BatchBkt* a = cands[i].bucket;
            BatchBkt* b = cands[j].bucket;
            if (a->base.owner != b->base.owner || a->relaxedConstraint == 1 || b->relaxedConstraint == 1) continue;
            if (!(a->batchSize < 1e20) || !(b->batchSize < 1e20)) continue;
            pairs.push_back({a, b, 0.0, &cands[i], &cands[j]});
        }
    std::reverse(pairs.begin(), pairs.end());
    while (!pairs.empty() && st.failureStatus == SolveFailNone) {
        size_t best = 0;
        for (size_t i = 0; i < pairs.size(); ++i) {
            Pair& p = pairs[i];
            // Reduced costs of 3 for a and -1 for b with size 10 give (-1 - 3) * 10 = -40. Setups
            // are not part of this estimate.
            p.value = (ReducedCostOf(p.b->iFlowV) - ReducedCostOf(p.a->iFlowV)) * p.a->batchSize;
            if (p.value < pairs[best].value) best = i;
        }
        std::rotate(pairs.begin(), pairs.begin() + static_cast<std::ptrdiff_t>(best),
                    pairs.begin() + static_cast<std::ptrdiff_t>(best) + 1);
        const Pair front = pairs.front();
        if (!tries.next() || front.value >= 0.0 || front.value > -threshold) break;
        const double flowA = ValueOf(front.a->iFlowV) - front.a->batchSize;
        const double flowB = ValueOf(front.b->iFlowV) + front.b->batchSize;
        // A successful pair stays and may move another batch; a failed or ruled-out one is erased.
        // Either the best objective drops or the list shrinks, so the loop ends.
        if (!(EffectiveMinRunLength(front.a) > flowA) && !(EffectiveMinRunLength(front.b) > flowB) &&
            tune.Trial({{front.candidateA, flowA}, {front.candidateB, flowB}}))
            continue;
        pairs.erase(pairs.begin());
    }
    FreeSavedLPBasis();
    // The user's request ends the tune alone: it is cleared and the problem solved once more, to
    // leave a solution for the bounds reached.
    if (st.failureStatus == SolveFailUserEnded) {
        st.failureStatus = SolveFailNone;
        SolveLP(root);
    }
}
