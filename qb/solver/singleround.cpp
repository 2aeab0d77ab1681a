// The two fast single-sourcing phases on the ranges of singlesource_int.h: rounding by cost (every
// range takes its cheapest source by the reduced costs, then three rounds that each switch the one
// cheapest pair, keeping the best plan) and rounding by volume (from the last period back, each
// range keeps the source that carries most of its LP flow).
#include <vector>

#include "console/log.h"
#include "kernel/arcs.h"
#include "solver/heuristics_int.h"
#include "solver/singlesource.h"
#include "solver/singlesource_int.h"
#include "solver/solve.h"
#include "solver/solveobjects.h"

namespace {

using ss::SSInfo;
using ss::SSRange;
using ss::SSSource;

// Sum over the range's periods of the arc's flow columns, through `fn(ArcBkt*)`.
template <typename Fn>
void ForRangeBuckets(const SSRange& r, Arc* arc, Fn fn) {
    // The walk ends early when the arc has no bucket at firstPeriod or runs out before
    // periodCount, so `fn` never gets a null bucket.
    auto* b = reinterpret_cast<ArcBkt*>(GetBucketByIndex(arc, r.firstPeriod));
    for (int32_t k = 0; b && k < r.periodCount; ++k, b = reinterpret_cast<ArcBkt*>(NextBucket(&b->base))) fn(b);
}

const char* SingleNodeName(const Node* n) { return n && n->name ? n->name : ""; }

// Each source's cost becomes, per commodity, the range's total flow times the sum of the reduced
// costs on that source's columns. With 40 units over two periods and reduced costs 0 and 3, the
// source gets 40*0 + 40*3 = 120. Flows and reduced costs come from the latest LP, so the callers
// run heur::ReadReducedCosts() first.
void EstimateSSCost(Root* root, SSInfo& info) {
    (void)root;
    for (SSRange& r : info.ranges) {
        for (SSSource& s : r.sources) s.cost = 0.0;
        const std::vector<Arc*>& arcs = r.arcs;
        std::vector<Commodity*> commodities;
        commodities.reserve(100);
        for (Arc* a : arcs) {
            // Several arcs may carry the same commodity; listing it once keeps its demand from
            // being priced repeatedly.
            bool known = false;
            for (Commodity* c : commodities) known = known || c == a->commodity;
            if (!known) commodities.push_back(a->commodity);
        }
        for (Commodity* c : commodities) {
            double demand = 0.0;
            for (Arc* a : arcs)
                if (a->commodity == c) ForRangeBuckets(r, a, [&](ArcBkt* b) { demand += heur::ValueOf(b->iFlowV); });
            LogPrintf("EstimateSSCost: total demand for \"%s\" = %f", c && c->name ? c->name : "", demand);
            for (SSSource& s : r.sources) {
                // The penalty below is added once per missing commodity. It stays far under the
                // 1e20 limit of Cheapest, so such a source can still win when the others are
                // worse.
                bool supplies = false;
                for (Arc* a : arcs) {
                    if (a->commodity != c || GetArcFromNode(a) != s.node) continue;
                    supplies = true;
                    ForRangeBuckets(r, a, [&](ArcBkt* b) { s.cost += demand * heur::ReducedCostOf(b->iFlowV); });
                }
                // A source that cannot supply the commodity at all.
                if (!supplies) s.cost += 10000.0;
            }
        }
    }
}

// The first source with the smallest estimate below 1e20; -1 when none (the proposal then stays).
int32_t Cheapest(const SSRange& r) {
    int32_t pick = -1;
    for (size_t i = 0; i < r.sources.size(); ++i)
        if (r.sources[i].cost < 1e20 && (pick < 0 || r.sources[i].cost < r.sources[static_cast<size_t>(pick)].cost))
            pick = static_cast<int32_t>(i);
    return pick;
}

void PickCheapestSources(Root* root, SSInfo& info) {
    for (SSRange& r : info.ranges) {
        for (const SSSource& s : r.sources)
            LogPrintf("Cost Estimate %s:%s from %s = %f", SingleNodeName(&r.block->base), heur::PeriodName(root, r.firstPeriod),
                      SingleNodeName(s.node), s.cost);
        // Ranges are decided independently here. One whose source list was emptied yields -1 and
        // keeps its proposal, which InstallSSSolution then checks against the list size.
        const int32_t pick = Cheapest(r);
        if (pick >= 0) r.proposed = pick;
    }
}

// Changes at most one range per call: the pair with the lowest estimate over all ranges, the first
// one on ties. If that source is already the range's proposal, the plan stays as it is.
void PickCheapestSourceOverall(SSInfo& info) {
    SSRange* range = nullptr;
    int32_t pick = -1;
    double cost = 1e20;
    for (SSRange& r : info.ranges)
        for (size_t i = 0; i < r.sources.size(); ++i)
            if (r.sources[i].cost < cost) {
                cost = r.sources[i].cost;
                range = &r;
                pick = static_cast<int32_t>(i);
            }
    if (range) range->proposed = pick;
}

}  // namespace

void SingleSCost(SolvePhase* phase, Root* root) {
    SolveState& st = GetSolveState();
    heur::RootScope scope(root);
    heur::EnterPhase(phase, root, "Single Sourcing, Round By Cost", root->solve.ssLP, heur::StartBound::BestObjective);
    heur::ReadReducedCosts();
    LogPrintf("qbSingleCost: collecting single source information...");
    SSInfo info;
    // Without ranges there is no plan to fall back on, so a stop by the user counts as a cancel.
    if (ss::CreateSSInfo(root, info) == 0) {
        if (st.failureStatus == SolveFailUserEnded) st.failureStatus = SolveFailCancelled;
        return;
    }
    EstimateSSCost(root, info);
    PickCheapestSources(root, info);
    ss::InstallSSSolution(info);
    SolveLP(root);
    heur::ReadReducedCosts();
    if (st.failureStatus == SolveFailNone) {
        ShowSolveUpperBound(st.lastObjective);
        SetSolveButtonEndPhase();
        double best = st.lastObjective;
        for (SSRange& r : info.ranges) r.best = r.proposed;
        LogPrintf("SingleSCost: bestCost = %f", best);
        // k numbers the constrained solves, the one above being the first. Each round starts from
        // the plan just solved, even if it was worse than the best, which is why r.best is kept
        // apart from r.proposed.
        for (int k = 2; k <= 4; ++k) {
            LogPrintf("SingleSCost: constrainted solve %d...", k);
            EstimateSSCost(root, info);
            PickCheapestSourceOverall(info);
            ss::InstallSSSolution(info);
            // This also catches a failure left by the previous round's solve, since the status
            // persists.
            if (st.failureStatus != SolveFailNone) break;
            LogPrintf("SingleSCost: solving lp.....");
            SolveLP(root);
            heur::ReadReducedCosts();
            LogPrintf("SingleSCost: cost = %f", st.lastObjective);
            if (best > st.lastObjective) {
                for (SSRange& r : info.ranges) r.best = r.proposed;
                best = st.lastObjective;
                LogPrintf("SingleSCost: bestCost improves to %f", best);
            }
        }
        // A solved plan exists by now, so the user's stop only ends the improvement rounds. The
        // status is cleared to let the best plan be solved and recorded.
        if (st.failureStatus == SolveFailUserEnded) {
            st.failureStatus = SolveFailNone;
            SetSolveButtonCancel();
        }
    }
    // With costs 100, 95, 97 and 96 the second plan is best, but the LP still holds the fourth.
    // The ranges that differ are switched back and the LP is solved again; if none differ, the
    // last solve already stands for the best plan.
    bool changed = false;
    for (SSRange& r : info.ranges)
        if (r.proposed != r.best) {
            r.proposed = r.best;
            changed = true;
        }
    if (changed) {
        ss::InstallSSSolution(info);
        if (st.failureStatus == SolveFailNone) {
            SolveLP(root);
            heur::ReadReducedCosts();
        }
    }
    if (heur::MayRecordDecisions()) ss::RecordSSChoice(info);
    if (st.failureStatus == SolveFailUserEnded) st.failureStatus = SolveFailCancelled;
}

void qbSingleVolume(SolvePhase* phase, Root* root) {
    SolveState& st = GetSolveState();
    heur::RootScope scope(root);
    heur::EnterPhase(phase, root, "Single Sourcing, Round By Volume", root->solve.ssLP,
                     heur::StartBound::BestObjective);
    LogPrintf("qbSingleVolume: collecting single source information...");
    SSInfo info;
    if (ss::CreateSSInfo(root, info) == 0) {
        if (st.failureStatus == SolveFailUserEnded) st.failureStatus = SolveFailCancelled;
        return;
    }
    for (SSRange& r : info.ranges) r.done = false;
    int32_t counter = 0;
    bool resolved = false;
    // The period is lowered only when no open range ends in it. Every other pass marks one range
    // done, so the loop ends.
    for (int32_t period = heur::Periods(root) - 1; period >= 0;) {
        for (SSRange& r : info.ranges) {
            for (SSSource& s : r.sources) {
                double volume = 0.0;
                for (Arc* a : r.arcs)
                    if (GetArcFromNode(a) == s.node)
                        ForRangeBuckets(r, a, [&](ArcBkt* b) { volume += heur::ValueOf(b->iFlowV); });
                // The negated volume lets Cheapest pick the largest flow: volumes 30 and 70 become
                // -30 and -70, and the second source wins.
                s.cost = -volume;
            }
        }
        SSRange* chosen = nullptr;
        for (SSRange& r : info.ranges) {
            // A range is handled at its last period: first period 2 with 3 periods is due at
            // period 4.
            if (r.done || r.firstPeriod + r.periodCount - 1 != period) continue;
            const int32_t pick = Cheapest(r);
            if (pick < 0) continue;
            // This is provisional for ranges that are not chosen in this pass; they are picked
            // again later, perhaps from new flows.
            r.proposed = pick;
            if (!chosen || r.sources[static_cast<size_t>(pick)].cost <
                               chosen->sources[static_cast<size_t>(chosen->proposed)].cost)
                chosen = &r;
        }
        if (!chosen) {
            --period;
            continue;
        }
        // The kept source needs no opening, because this phase closes sources only in ranges it
        // has settled.
        for (size_t i = 0; i < chosen->sources.size(); ++i)
            if (static_cast<int32_t>(i) != chosen->proposed) ss::CloseSource(chosen->sources[i]);
        chosen->done = true;
        resolved = false;
        // After a failed or non-optimal solve the remaining ranges are still settled, from the
        // flows at hand, but without further solves in the loop.
        if (st.failureStatus != SolveFailNone || st.solveStatus != SolveOptimal) continue;
        // With a frequency of 5 the LP is solved after every fifth settled range.
        if (++counter >= root->solve.singleSourceRVResolveFrequency) {
            LogPrintf("qbSingleVolume: resolving at frequency.");
            SolveLP(root);
            resolved = true;
            counter = 0;
        }
    }
    if (st.failureStatus == SolveFailNone) {
        // Skipped when the last bound changes have already been solved, as `resolved` is reset
        // whenever a range is settled.
        if (!resolved) SolveLP(root);
        if (st.failureStatus == SolveFailNone && heur::MayRecordDecisions()) ss::RecordSSChoice(info);
    }
    if (st.failureStatus == SolveFailUserEnded) st.failureStatus = SolveFailCancelled;
}
