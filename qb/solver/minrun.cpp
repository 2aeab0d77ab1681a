// Minimum run length: a Batch bucket either does not run (flow 0, no setup) or runs at least its
// effective minimum run. RoundDownMoveBkwd switches invalid runs off from the last period back,
// RoundUpMoveFwrd rounds them up from the first period on; the tune and the dual descent improve
// the run decisions by reduced costs. Also the run setups the batch heuristics share, the "Use
// Old" pass and the recording of the decisions in "Last Run".
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "console/log.h"
#include "kernel/arcs.h"
#include "kernel/bucketcursor.h"
#include "kernel/classids.h"
#include "kernel/periods.h"
#include "solver/gen_families.h"
#include "solver/gen_families_int.h"
#include "solver/heuristics.h"
#include "solver/heuristics_int.h"
#include "solver/lpsolver.h"
#include "solver/startbasis.h"

using namespace heur;

namespace {

Batch* OwnerOf(BatchBkt* b) { return reinterpret_cast<Batch*>(b->base.owner); }
int32_t RunPeriods() {
    const Root* root = ActiveRoot();
    return root ? root->solve.minRunLenPeriods : 0;
}

// The period of the bucket (at `position` of its node's list) runs: it exists, has a flow column
// whose current upper bound is not 0, and lies within the periods the heuristic works on.
bool Runs(BatchBkt* b, int32_t position) {
    if (!b || b->iFlowV < 0) return false;
    if (UpperBoundOf(b->iFlowV) == 0.0) return false;
    return position < RunPeriods();
}

void FixSetup(BatchBkt* b, bool incur) {
    if (!b || !(b->setup > 0.0) || b->iFlowV < 0 || b->iSetupV < 0) return;
    const double v = incur ? b->setup : 0.0;
    SetBounds(b->iSetupV, v, v);
}

bool NotPositive(double x) { return x <= 0.0; }

}  // namespace

void heur::ApplyRunOnSetupsAt(BatchBkt* b, int32_t position) {
    if (OwnerOf(b)->singlePeriodSetups) {
        FixSetup(b, true);
        return;
    }
    if (!Runs(PrevBatch(b), position - 1)) FixSetup(b, true);
    if (Runs(NextBatch(b), position + 1)) FixSetup(NextBatch(b), false);
}

void heur::ApplyRunOffSetupsAt(BatchBkt* b, int32_t position) {
    FixSetup(b, false);
    if (!OwnerOf(b)->singlePeriodSetups && Runs(NextBatch(b), position + 1)) FixSetup(NextBatch(b), true);
}

void ApplyRunOnSetups(BatchBkt* b) { ApplyRunOnSetupsAt(b, static_cast<int32_t>(GetBucketIndex(b))); }
void ApplyRunOffSetups(BatchBkt* b) { ApplyRunOffSetupsAt(b, static_cast<int32_t>(GetBucketIndex(b))); }

namespace {

void SwitchOff(BatchBkt* b, int32_t position) {
    SetBounds(b->iFlowV, 0.0, 0.0);
    ApplyRunOffSetupsAt(b, position);
}

void SwitchOn(BatchBkt* b, int32_t position) {
    SetBounds(b->iFlowV, EffectiveMinRunLength(b), 1e20);
    ApplyRunOnSetupsAt(b, position);
}

bool Recorded(const BatchBkt* b) { return b->lastRun == 0 || b->lastRun == 1; }
bool UseOldSkips(const Root* root, const BatchBkt* b) { return root->solve.minRunLenMode == 2 && Recorded(b); }

struct RunEntry {
    Batch* node;
    BatchBkt* bucket;
    double shortfall;
    int32_t period;  // of `bucket`
    size_t nameRank;  // place of the node's name in byte order (equal names share it)
    double minRun;    // effective minimum run of `bucket` (model data the phase does not change)
};

// Batch nodes with attach points and buckets (while a restricted solve runs, with a marked bucket).
std::vector<RunEntry> CollectRuns(Root* root) {
    std::vector<RunEntry> list;
    for (Node* n : NodesOfClass(root, ClassBatch)) {
        if (!n->attachFirst || !n->firstBucket) continue;
        if (RestrictedSolveActive && !AnyBucketRestricted(n)) continue;
        list.push_back({reinterpret_cast<Batch*>(n), nullptr, 0.0, -1, 0, 0.0});
    }
    // The scans sort the list after every re-solve; names are compared once here.
    std::vector<RunEntry*> byName;
    for (RunEntry& e : list) byName.push_back(&e);
    std::sort(byName.begin(), byName.end(),
              [](const RunEntry* a, const RunEntry* b) { return CompareNames(&a->node->base, &b->node->base) < 0; });
    for (size_t i = 0; i < byName.size(); ++i)
        byName[i]->nameRank =
            i > 0 && CompareNames(&byName[i]->node->base, &byName[i - 1]->node->base) == 0 ? byName[i - 1]->nameRank : i;
    return list;
}

void ComputeRunShortfalls(std::vector<RunEntry>& list, int32_t period, BucketCursors& buckets) {
    for (RunEntry& e : list) {
        if (e.period != period) {
            e.bucket = BucketAt<BatchBkt>(buckets, e.node, period);
            e.period = period;
            e.minRun = e.bucket ? EffectiveMinRunLength(e.bucket) : 0.0;
        }
        e.shortfall = 0.0;
        if (!e.bucket) continue;
        const double x = e.minRun;
        const double f = ValueOf(e.bucket->iFlowV);
        if (x > f && f > 0.0001) e.shortfall = x - f;
    }
    std::stable_sort(list.begin(), list.end(), [](const RunEntry& a, const RunEntry& b) {
        if (a.node->sequence != b.node->sequence) return a.node->sequence > b.node->sequence;
        if (std::fabs(a.shortfall - b.shortfall) >= 0.0001) return a.shortfall > b.shortfall;
        return a.nameRank > b.nameRank;
    });
}

// The buckets a rounding pass leaves alone.
bool SkipInScan(const Root* root, const RunEntry& e) {
    BatchBkt* b = e.bucket;
    return !b || b->relaxedConstraint == 1 || NotPositive(b->minRunLength) || NotPositive(e.minRun) ||
           b->fix || e.shortfall <= 0.0 || UseOldSkips(root, b) || OutsideRestriction(b);
}

void SetLowerBoundOnValidRuns(const Root* root, std::vector<RunEntry>& list, bool roundUp) {
    for (size_t i = 0; i < list.size(); ++i) {
        LogPrintf("SetLowerBoundOnValidRuns: called\n.");
        BatchBkt* b = list[i].bucket;
        if (!b) continue;
        const double x = list[i].minRun;
        const double f = ValueOf(b->iFlowV);
        if (b->fix) {
            if (b->flow <= 0.0)
                ApplyRunOffSetupsAt(b, list[i].period);
            else
                ApplyRunOnSetupsAt(b, list[i].period);
            SetBounds(b->iFlowV, b->flow, b->flow);
            LogPrintf("SetLowerBoundOnValidRuns: qbChangedBound for fixed for iRun = <%d> \n.", static_cast<int>(i));
            continue;
        }
        if (UseOldSkips(root, b) || OutsideRestriction(b)) continue;
        if (!roundUp) {
            if (x > f)
                SwitchOff(b, list[i].period);
            else
                SwitchOn(b, list[i].period);
        } else if (f <= 0.0) {
            SwitchOff(b, list[i].period);
            LogPrintf("SetLowerBoundOnValidRuns: RoundUpMoveFwrd called qbDisableRun() on iRun = <%d> \n.",
                      static_cast<int>(i));
        } else {
            SwitchOn(b, list[i].period);
            LogPrintf("SetLowerBoundOnValidRuns: RoundUpMoveFwrd called qbEnableRun() on iRun = <%d> \n.",
                      static_cast<int>(i));
        }
    }
}

// A failed re-solve ends the rounding with last objective 1e20.
bool GiveUpAfter() {
    if (!SolveFailed()) return false;
    GetSolveState().lastObjective = 1e20;
    return true;
}

// The end of both roundings: the tune when it is switched on, the decisions, or the skip outcome.
void EndRounding(SolvePhase* phase, Root* root) {
    EndRoundingPhase(phase, root, SwitchMinRunLenTune, MinRunLenTune, RecordMinRunDecisions);
}


}  // namespace

void RoundDownMoveBkwd(SolvePhase* phase, Root* root) {
    RootScope scope(root);
    EnterPhase(phase, root, "Minimum Run Length, RoundDownMoveBkwd", root->solve.mrlLP, StartBound::LastObjective);
    std::vector<RunEntry> list = CollectRuns(root);
    const int32_t periods = Periods(root);
    const int32_t frequency = root->solve.minRunLenResolveFrequency;
    BucketCursors buckets;
    if (!list.empty()) {
        for (int32_t k = periods - 1; k >= 0; --k) {
            if (k >= root->solve.minRunLenPeriods) continue;
            ComputeRunShortfalls(list, k, buckets);
            int32_t counter = 0;
            for (size_t i = 0; i < list.size(); ++i) {
                const RunEntry& e = list[i];
                if (e.shortfall == 0.0) break;
                if (SkipInScan(root, e)) continue;
                SwitchOff(e.bucket, e.period);
                if (++counter != frequency) continue;
                SolveLP(root);
                if (GiveUpAfter()) return EndRounding(phase, root);
                ComputeRunShortfalls(list, k, buckets);
                counter = 0;
                i = static_cast<size_t>(-1);   // the scan restarts at the first entry
            }
            SetLowerBoundOnValidRuns(root, list, false);
            SolveLP(root);
            if (GiveUpAfter()) return EndRounding(phase, root);
        }
    }
    EndRounding(phase, root);
}

void RoundUpMoveFwrd(SolvePhase* phase, Root* root) {
    RootScope scope(root);
    EnterPhase(phase, root, "Minimum Run Length, RoundUpMoveFwrd", root->solve.mrlLP, StartBound::LastObjective);
    LogPrintf("Minimum Run Length, RUMF: called:");
    std::vector<RunEntry> list = CollectRuns(root);
    const int32_t periods = Periods(root);
    const int32_t frequency = root->solve.minRunLenResolveFrequency;
    BucketCursors buckets;
    PeriodCursor periodAt(root);
    if (!list.empty()) {
        for (int32_t k = 0; k < periods && k + 1 <= root->solve.minRunLenPeriods; ++k) {
            const Period* period = periodAt.at(k);
            const char* periodName = period && period->name ? period->name : "";
            auto compute = [&] {
                ComputeRunShortfalls(list, k, buckets);
                std::reverse(list.begin(), list.end());
            };
            compute();
            LogPrintf("Minimum Run Length, RUMF: Working on <%d> period.", k + 1);
            int32_t counter = 0;
            for (size_t i = 0; i < list.size(); ++i) {
                const RunEntry& e = list[i];
                if (!e.bucket || e.bucket->relaxedConstraint == 1) continue;
                LogPrintf("Minimum Run Length, RUMF: Working on <%d> iRun.", static_cast<int>(i));
                if (SkipInScan(root, e)) continue;
                LogPrintf("Minimum Run Length, RUMF: rounding up \"%s:%s\".", e.node->base.name ? e.node->base.name : "",
                          periodName);
                SetBounds(e.bucket->iFlowV, e.minRun, 1e20);
                ApplyRunOnSetupsAt(e.bucket, e.period);
                ++counter;
                if (counter != frequency && !(i >= 1 && e.node->sequence != list[i - 1].node->sequence)) continue;
                LogPrintf("Minimum Run Length, RUMF: resolving at frequency.");
                counter = 0;
                SolveLP(root);
                if (GiveUpAfter()) return EndRounding(phase, root);
                compute();
                i = static_cast<size_t>(-1);
            }
            LogPrintf("Minimum Run Length, RUMF: resolving for \"%s\"", periodName);
            SetLowerBoundOnValidRuns(root, list, true);
            SolveLP(root);
            if (GiveUpAfter()) return EndRounding(phase, root);
        }
    }
    EndRounding(phase, root);
}

void RecordMinRunDecisions(Root* root) {
    for (Node* n : NodesOfClass(root, ClassBatch)) {
        int32_t k = LastPosition(n->lastBucket);
        for (auto* b = reinterpret_cast<BatchBkt*>(n->lastBucket); b; b = PrevBatch(b), --k) {
            if (k >= root->solve.minRunLenPeriods) continue;
            double ub = 0.0;
            const bool hasColumn = b->iFlowV >= 0 && b->iFlowV < LPGetColumnCount() &&
                                   LPGetUpperBounds(&ub, b->iFlowV, b->iFlowV) == 0;
            b->lastRun = hasColumn && !(ub == 0.0) ? 1 : 0;
        }
    }
}

void ApplyOldMinRunDecisions(Root* root) {
    RootScope scope(root);
    for (Node* n : NodesOfClass(root, ClassBatch)) {
        int32_t k = LastPosition(n->lastBucket);
        for (auto* b = reinterpret_cast<BatchBkt*>(n->lastBucket); b; b = PrevBatch(b), --k) {
            if (k >= root->solve.minRunLenPeriods) continue;
            // Outside a restricted solve's set the bucket stays held at its Flow, as generated.
            if (b->fix || b->relaxedConstraint == 1 || OutsideRestriction(b)) continue;
            if (b->lastRun == 0)
                SwitchOff(b, k);
            else if (b->lastRun == 1)
                SwitchOn(b, k);
            else
                b->lastRun = -1;
        }
    }
}

double EstimateSetupCost(BatchBkt* b) {
    if (!b) return 0.0;
    BucketCursors buckets;
    return EstimateSetupCostAt(b, static_cast<int32_t>(GetBucketIndex(b)), buckets);
}

double heur::EstimateSetupCostAt(BatchBkt* b, int32_t k, BucketCursors& buckets) {
    if (!b || b->iSetupV < 0) return 0.0;
    Node* node = &OwnerOf(b)->base;
    AttachLink* setupLink = nullptr;
    for (AttachLink* l = node->attachFirst; l; l = genfam::NextLink(l))
        if (genfam::IsSALink(l)) setupLink = l;
    if (!setupLink) return 0.0;
    Arc* last = nullptr;
    ForEachArcThroughAttachPoint(
        setupLink, [](void* context, Arc* arc) { *static_cast<Arc**>(context) = arc; }, &last);
    if (!last) return 0.0;
    double estimate = 0.0;
    if (auto* ab = BucketAt<ArcBkt>(buckets, last, k)) estimate += b->setup * ab->cost;
    Node* source = GetArcFromNode(last);
    if (source && (ObjIsA(source, ClassMachine) || ObjIsA(source, ClassCrew) || ObjIsA(source, ClassTool)))
        if (auto* mb = BucketAt<MachineBkt>(buckets, source, k)) estimate += b->setup * mb->cost;
    return estimate;
}

// ---- Tune and dual descent --------------------------------------------------------------------------

namespace {


// The effective minimum run, the setup cost estimate and the flow column rest on model data the
// phase leaves alone; they are taken once (the scans below value every candidate after every
// re-solve).
struct Candidate {
    BatchBkt* bucket;
    int32_t position;  // of `bucket` in its node's list
    double flow;
    double value;
    double setup;
    double minRun;
    double setupCost;
    int32_t column;  // the bucket's flow column
};

// The solution values and reduced costs as the last reads left them (as ValueOf and
// ReducedCostOf give them), read in place by the scans.
struct SolveReads {
    const double* x;
    const double* dj;
    size_t nx, ndj;
    SolveReads() {
        const SolveState& st = GetSolveState();
        x = st.solutionValues.data(), nx = st.solutionValues.size();
        dj = st.reducedCosts.data(), ndj = st.reducedCosts.size();
    }
    double value(int32_t j) const { return j >= 0 && static_cast<size_t>(j) < nx ? x[j] : 0.0; }
    double cost(int32_t j) const { return j >= 0 && static_cast<size_t>(j) < ndj ? dj[j] : 0.0; }
};

double RunValue(const Candidate& c, const SolveReads& reads) { return c.minRun * reads.cost(c.column) + c.setupCost; }

// Buckets of Batch nodes with attach points in the first MinRunLenPeriods periods, neither relaxed
// nor fixed, with a minimum run length, node by node and periods in order.
std::vector<Candidate> TuneCandidates(Root* root) {
    std::vector<Candidate> list;
    BucketCursors buckets;
    for (Node* n : NodesOfClass(root, ClassBatch)) {
        if (!n->attachFirst) continue;
        int32_t k = 0;
        for (auto* b = reinterpret_cast<BatchBkt*>(n->firstBucket); b && k < root->solve.minRunLenPeriods;
             b = NextBatch(b), ++k) {
            if (b->relaxedConstraint == 1 || b->fix || !(b->minRunLength > 0.0)) continue;
            if (UseOldSkips(root, b) || OutsideRestriction(b)) continue;
            list.push_back({b, k, 0.0, 0.0, b->iSetupV >= 0 ? b->setup : 0.0, EffectiveMinRunLength(b),
                            EstimateSetupCostAt(b, k, buckets), b->iFlowV});
        }
    }
    return list;
}

void ResolveWithCosts(Root* root) {
    SolveLP(root);
    ReadReducedCosts();
}

}  // namespace

void MinRunLenTune(SolvePhase* phase, Root* root) {
    RootScope scope(root);
    SolveState& st = GetSolveState();
    EnterPhase(phase, root, "Minimum Run Length, Tune", root->solve.mrlLP, StartBound::None);
    SetSolveButtonEndPhase();
    ReadReducedCosts();
    ResolveWithCosts(root);
    double best = st.lastObjective;
    ShowSolveUpperBound(best);
    const double threshold = root->solve.minRunTuneStopThreshold;
    std::vector<Candidate> cands = TuneCandidates(root);
    Tries tries{root->solve.minRunLenTuneTries};
    auto accepted = [&] {
        if (st.failureStatus == SolveFailNone && st.solveStatus == SolveOptimal && st.lastObjective < best) {
            best = st.lastObjective;
            ShowSolveUpperBound(best);
            return true;
        }
        return false;
    };
    // A rejected trial is undone (its bounds back, the basis saved before it restored); the problem
    // is then the one solved before the trial, whose solve outcome is taken back instead of solving
    // it again. The next trial's solve (or the one at the end) brings the problem up to date.
    SolveSnapshot before;
    auto trial = [&] {
        TakeSolveSnapshot(before);
        SaveLPBasis();
    };
    auto undone = [&] {
        RestoreLPBasis();
        if (st.failureStatus == SolveFailNone)
            RestoreSolveSnapshot(before);
        else
            ResolveWithCosts(root);
    };
    bool stop = false;
    // Stage 1: switch runs on.
    while (!stop && !cands.empty() && st.failureStatus == SolveFailNone) {
        Candidate* chosen = nullptr;
        const SolveReads reads;
        for (Candidate& c : cands) {
            if (c.value == kCandidateDone || !(c.minRun < 1e20)) continue;
            c.value = RunValue(c, reads);
            c.flow = reads.value(c.column);
            if (c.value < 0.0 && (!chosen || c.value < chosen->value)) chosen = &c;
        }
        if (!chosen || !tries.next() || chosen->value >= 0.0 || chosen->value > -threshold) break;
        trial();
        SwitchOn(chosen->bucket, chosen->position);
        SolveTrial(root, before);
        if (accepted()) continue;
        chosen->value = kCandidateDone;
        SwitchOff(chosen->bucket, chosen->position);
        undone();
    }
    // Stage 2: switch runs off.
    for (Candidate& c : cands) c.value = 0.0;
    while (!cands.empty() && st.failureStatus == SolveFailNone) {
        Candidate* chosen = nullptr;
        const SolveReads reads;
        for (Candidate& c : cands) {
            if (c.value == kCandidateDone || !(c.minRun < 1e20)) continue;
            c.value = RunValue(c, reads);
            c.flow = reads.value(c.column);
            if (c.flow < 1e-5) {
                c.value = kCandidateDone;
                continue;
            }
            if (c.value > 0.0 && (!chosen || c.value > chosen->value)) chosen = &c;
        }
        if (!chosen || !tries.next() || chosen->value <= 0.0 || threshold > chosen->value) break;
        trial();
        SwitchOff(chosen->bucket, chosen->position);
        SolveTrial(root, before);
        if (accepted()) continue;
        chosen->value = kCandidateDone;
        SwitchOn(chosen->bucket, chosen->position);
        undone();
    }
    // Stage 3: move runs between two periods of one node (pairs put at the front as made).
    struct Pair {
        BatchBkt* a;
        BatchBkt* b;
        double value;
        int32_t positionA, positionB;
    };
    std::vector<Pair> pairs;
    for (size_t i = 0; i < cands.size(); ++i)
        for (size_t j = i + 1; j < cands.size(); ++j) {
            BatchBkt* a = cands[i].bucket;
            BatchBkt* b = cands[j].bucket;
            if (a->base.owner != b->base.owner) continue;
            if (!(EffectiveMinRunLength(a) < 1e20) || !(EffectiveMinRunLength(b) < 1e20)) continue;
            pairs.push_back({a, b, 0.0, cands[i].position, cands[j].position});
        }
    std::reverse(pairs.begin(), pairs.end());
    while (!pairs.empty() && st.failureStatus == SolveFailNone) {
        size_t best_i = 0;
        for (size_t i = 0; i < pairs.size(); ++i) {
            Pair& p = pairs[i];
            const double fa = ValueOf(p.a->iFlowV), fb = ValueOf(p.b->iFlowV);
            p.value = fa > 0.0001 && fb > 0.0001 ? 0.0 : (ReducedCostOf(p.b->iFlowV) - ReducedCostOf(p.a->iFlowV)) * fa;
            if (p.value < pairs[best_i].value) best_i = i;
        }
        std::rotate(pairs.begin(), pairs.begin() + static_cast<std::ptrdiff_t>(best_i),
                    pairs.begin() + static_cast<std::ptrdiff_t>(best_i) + 1);
        const Pair front = pairs.front();
        if (!tries.next() || front.value >= 0.0 || front.value > -threshold) break;
        trial();
        SwitchOff(front.a, front.positionA);
        SwitchOn(front.b, front.positionB);
        SolveTrial(root, before);
        if (accepted()) continue;
        SwitchOn(front.a, front.positionA);
        SwitchOff(front.b, front.positionB);
        undone();
        pairs.erase(pairs.begin());
    }
    SettleSolve(root, before);
    FreeSavedLPBasis();
    EndPhase(UserEnd::Finish, root);
}

void MinRunLenDualDescent(SolvePhase* phase, Root* root) {
    RootScope scope(root);
    SolveState& st = GetSolveState();
    EnterPhase(phase, root, "Minimum Run Length, Dual Descent", root->solve.mrlLP, StartBound::BestObjective);
    const bool violationsOnly = (root->solve.heuristicSwitches & SwitchMinRunLenDDViolationsOnly) != 0;
    std::vector<Candidate> cands;
    bool changed = false;
    for (const Candidate& c : TuneCandidates(root)) {
        if (violationsOnly && ValueOf(c.bucket->iFlowV) >= c.minRun) {
            SwitchOn(c.bucket, c.position);
            changed = true;
            continue;
        }
        cands.push_back(c);
    }
    ReadReducedCosts();
    bool started = false;
    SolveSnapshot before;
    if (!cands.empty()) {
        for (Candidate& c : cands) SwitchOff(c.bucket, c.position);
        ResolveWithCosts(root);
        double best = st.lastObjective;
        if (st.failureStatus == SolveFailNone && st.solveStatus != SolveInfeasible) {
            ShowSolveUpperBound(best);
            SetSolveButtonEndPhase();
            started = true;
            // The candidates still open, in list order, with what their value needs side by side: each
            // trial finishes one, and the scan after every re-solve walks only these. A value is taken
            // when it is needed (the scan's, and those the step back below looks at), from the same reads.
            // A finished one stays in place with a minimum run of NaN (its value is then never below 0)
            // until they are an eighth of the list, which then closes up: a removal in the middle of
            // the list after every trial would move the rest of it each time.
            struct Open {
                std::vector<int32_t> column;
                std::vector<double> minRun, setupCost, setup;
                std::vector<size_t> index, ties;
                size_t done = 0;
                size_t size() const { return column.size(); }
                void add(int32_t col, double run, double cost, double su, size_t at) {
                    column.push_back(col), minRun.push_back(run), setupCost.push_back(cost), setup.push_back(su);
                    index.push_back(at);
                }
                void finish(size_t k) {
                    minRun[k] = std::numeric_limits<double>::quiet_NaN();
                    if (8 * ++done < size()) return;
                    size_t to = 0;
                    for (size_t from = 0; from < size(); ++from) {
                        if (std::isnan(minRun[from])) continue;
                        column[to] = column[from], minRun[to] = minRun[from], setupCost[to] = setupCost[from];
                        setup[to] = setup[from], index[to] = index[from];
                        ++to;
                    }
                    for (auto* v : {&minRun, &setupCost, &setup}) v->resize(to);
                    column.resize(to), index.resize(to);
                    done = 0;
                }
            } open;
            for (size_t i = 0; i < cands.size(); ++i)
                if (cands[i].minRun < 1e20)
                    open.add(cands[i].column, cands[i].minRun, cands[i].setupCost, cands[i].setup, i);
            while (st.failureStatus == SolveFailNone) {
                const SolveReads reads;
                // The lowest value below 0 and, among the candidates of exactly that value (noted as the
                // walk meets them), the first of the lowest setup.
                const size_t count = open.size();
                std::vector<size_t>& ties = open.ties;
                ties.clear();
                double low = 0.0;
                for (size_t k = 0; k < count; ++k) {
                    const double value = open.minRun[k] * reads.cost(open.column[k]) + open.setupCost[k];
                    if (value <= low) {
                        if (value < low) low = value, ties.clear();
                        ties.push_back(k);
                    }
                }
                if (!(low < 0.0)) break;
                size_t at = count;
                double lowSetup = 0.0;
                for (const size_t k : ties)
                    if (at == count || open.setup[k] < lowSetup) at = k, lowSetup = open.setup[k];
                size_t chosen = open.index[at];
                // Back to the earliest candidate of the same node before it, over finished ones, while
                // each one passed is estimated to pay.
                for (size_t j = chosen; j > 0; --j) {
                    const Candidate& before = cands[j - 1];
                    if (before.bucket->base.owner != cands[chosen].bucket->base.owner) break;
                    if (before.value == kCandidateDone) continue;
                    if (!(before.minRun < 1e20) || !(RunValue(before, reads) < 0.0)) break;
                    chosen = j - 1;
                }
                while (open.index[at] != chosen) --at;
                open.finish(at);
                Candidate& c = cands[chosen];
                TakeSolveSnapshot(before);
                SwitchOn(c.bucket, c.position);
                SolveTrial(root, before);
                c.value = kCandidateDone;
                if (st.solveStatus == SolveOptimal && st.lastObjective < best) {
                    best = st.lastObjective;
                    ShowSolveUpperBound(best);
                } else if (st.failureStatus == SolveFailNone) {
                    // Switched off again the problem is the one solved before the trial.
                    SwitchOff(c.bucket, c.position);
                    RestoreSolveSnapshot(before);
                } else {
                    SwitchOff(c.bucket, c.position);
                    ResolveWithCosts(root);
                }
            }
            SettleSolve(root, before);
        }
    } else if (changed) {
        ResolveWithCosts(root);
    }
    if (st.failureStatus == SolveFailUserEnded) {
        if (started) {
            EndPhase(UserEnd::Finish, root, "Minimum Run Length, Dual Descent, Final Solve");
            ReadReducedCosts();
        } else {
            st.failureStatus = SolveFailCancelled;
            st.solveStatus = SolveInfeasible;
        }
    }
    if (st.failureStatus == SolveFailNone && (root->solve.heuristicSwitches & SwitchMinRunLenTune) &&
        st.solveStatus == SolveOptimal)
        MinRunLenTune(phase, root);
    EndPhase(UserEnd::Skip, root);
    st.bestObjective = phase->lowerBound;
    if (MayRecordDecisions()) RecordMinRunDecisions(root);
}
