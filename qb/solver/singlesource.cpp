// Single sourcing: the ranges and sources the three phases share, installing and recording a
// choice, the exact method (a depth-first branch and bound that halves the open sources of one
// range per level), the "Use Old" pass and the registration of the phases.
#include "solver/singlesource.h"

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstring>

#include "console/log.h"
#include "kernel/arcs.h"
#include "kernel/classids.h"
#include "kernel/ls.h"
#include "kernel/walkers.h"
#include "solver/heuristics_int.h"
#include "solver/lpprogress.h"
#include "solver/lpsolver.h"
#include "solver/matgen.h"
#include "solver/singlesource_int.h"
#include "solver/solve.h"
#include "solver/solveobjects.h"

namespace ss {

// The static buffer keeps the text alive after the return. Each call translates anew and replaces
// it, so use the pointer before calling again.
const char* NoneText() {
    static QByteArray text;
    text = QCoreApplication::translate("QObject", "None").toUtf8();
    return text.constData();
}

namespace {

// Climbs from the node through its enclosing blocks, so any nesting depth counts. The node itself
// is not compared, which is why BlockInArcs tests for the block separately.
bool Inside(Node* node, Block* block) {
    for (Block* b = GetEnclosingBlock(node); b; b = GetEnclosingBlock(&b->base))
        if (b == block) return true;
    return false;
}

// A null record and the translated "None" both mean that no source has been recorded.
bool IsNone(const char* source) { return !source || std::strcmp(source, NoneText()) == 0; }

const char* NameOf(const Node* node) { return node && node->name ? node->name : ""; }

}  // namespace

// Collects the arcs that enter the block from outside, in the order of the walk. That order sets
// the order of the sources and so decides ties in Cheapest. Arcs without a from node are dropped,
// so a source's node is never null.
std::vector<Arc*> BlockInArcs(Block* block) {
    struct Walk {
        Block* block;
        std::vector<Arc*> arcs;
    } w{block, {}};
    ForEachInArcThroughBlocks(
        &block->base,
        [](void* context, Arc* arc) {
            auto* w = static_cast<Walk*>(context);
            Node* from = GetArcFromNode(arc);
            // The arcs between the block's own contents are no source of the block.
            if (!from || from == &w->block->base || Inside(from, w->block)) return;
            // An arc met twice must be listed once, or its flow would be counted twice in the
            // volumes and demands.
            if (std::find(w->arcs.begin(), w->arcs.end(), arc) == w->arcs.end()) w->arcs.push_back(arc);
        },
        &w);
    return w.arcs;
}

namespace {

// Works in two passes: first one source per distinct from node, then the arc buckets of the range
// are given to their sources. Last, flows that cannot be moved may narrow the range to one source
// or drop it. The LP must be loaded, since column bounds are read and may be changed here.
void CreateSources(SSRange& range, Root* root) {
    const std::vector<Arc*>& arcs = range.arcs;
    for (Arc* a : arcs) {
        Node* from = GetArcFromNode(a);
        bool known = false;
        for (const SSSource& s : range.sources) known = known || s.node == from;
        if (known) continue;
        SSSource s;
        s.node = from;
        s.nodeBucket = GetBucketByIndex(from, range.firstPeriod);
        range.sources.push_back(std::move(s));
    }
    if (range.sources.empty()) {
        LogPrintf("CreateSources: no source nodebkts - ignoring this block.");
        return;
    }
    LogPrintf("CreateSources: \"%s,%s\" has %d possible sources", NameOf(&range.block->base),
              heur::PeriodName(root, range.firstPeriod), static_cast<int>(range.sources.size()));
    for (Arc* a : arcs) {
        Node* from = GetArcFromNode(a);
        // The first pass made an entry for each from node, so this is always found. The pointer
        // stays valid because the list no longer grows in this pass.
        SSSource* source = nullptr;
        for (SSSource& s : range.sources)
            if (s.node == from) source = &s;
        auto* b = reinterpret_cast<ArcBkt*>(GetBucketByIndex(a, range.firstPeriod));
        for (int32_t k = 0; b && k < range.periodCount; ++k, b = reinterpret_cast<ArcBkt*>(NextBucket(&b->base))) {
            // A bucket that can carry no flow is left out, so neither CloseSource nor OpenSource
            // touches its column and opening the source cannot free it.
            if (b->max == 0.0 || (b->fix && b->flow == 0.0)) continue;
            source->arcBuckets.push_back(b);
            // Opening the source again must give the column back what the generator made of it, not
            // the bucket's raw Min and Max: a fixed flow stays fixed, a Max in the arc's unit stays
            // scaled.
            double lower = NAN, upper = NAN;
            // The bounds have to be read before anything closes the source, or 0 and 0 would be
            // saved as its open state. A bucket without a column, or a failed read, leaves NAN,
            // which sends OpenSource to its fallback.
            if (b->iFlowV >= 0 && b->iFlowV < LPGetColumnCount() &&
                (LPGetLowerBounds(&lower, b->iFlowV, b->iFlowV) != 0 || LPGetUpperBounds(&upper, b->iFlowV, b->iFlowV) != 0))
                lower = upper = NAN;
            // One entry is pushed per bucket, even NAN, so that index i means the same column in
            // arcBuckets, openLower and openUpper.
            source->openLower.push_back(lower);
            source->openUpper.push_back(upper);
        }
    }
    // A flow held in the range (fixed, or outside a restricted solve) cannot be closed: its source is
    // the range's source, and the others are closed now. Closing it would leave the held Flow in the
    // model while the plan carried none.
    int32_t held = -1;
    bool conflict = false;
    for (size_t i = 0; i < range.sources.size(); ++i)
        for (ArcBkt* b : range.sources[i].arcBuckets)
            if (!b->relaxedConstraint && IsHeldFixed(b, b->fix) && b->flow > 0.0) {
                if (held < 0) held = static_cast<int32_t>(i);
                else if (held != static_cast<int32_t>(i)) conflict = true;
            }
    if (held < 0) return;
    if (conflict) {
        LogPrintf("CreateSources: \"%s,%s\" holds flows from more than one source - ignoring this block.",
                  NameOf(&range.block->base), heur::PeriodName(root, range.firstPeriod));
        // The range stays in the list without sources. Installing and recording both skip it,
        // because no proposal is within an empty list.
        range.sources.clear();
        return;
    }
    LogPrintf("CreateSources: \"%s,%s\" is held to source \"%s\"", NameOf(&range.block->base),
              heur::PeriodName(root, range.firstPeriod), NameOf(range.sources[static_cast<size_t>(held)].node));
    // The other sources are closed in the LP before they leave the list; once gone, no later step
    // of the phase can open them again.
    for (size_t i = 0; i < range.sources.size(); ++i)
        if (static_cast<int32_t>(i) != held) CloseSource(range.sources[i]);
    // The kept source is moved out first because clear() would destroy it. It returns as index 0,
    // the range's only candidate.
    SSSource kept = std::move(range.sources[static_cast<size_t>(held)]);
    range.sources.clear();
    range.sources.push_back(std::move(kept));
}

}  // namespace

// Cuts each block's periods into ranges that must share one source, then finds the sources of
// each. Returns the number of ranges, including any that ended without sources; 0 tells the phases
// to stop.
int32_t CreateSSInfo(Root* root, SSInfo& info) {
    info.ranges.clear();
    const SolveSettings& cfg = root->solve;
    for (Node* n : heur::NodesOfClass(root, ClassBlock)) {
        auto* block = reinterpret_cast<Block*>(n);
        std::vector<BlockBkt*> buckets;
        bool asks = false;
        for (Bucket* b = FirstBucketOf(&n->base.base.base); b; b = NextBucket(b)) {
            buckets.push_back(reinterpret_cast<BlockBkt*>(b));
            asks = asks || buckets.back()->singleSrc;
        }
        if (!asks) continue;
        const std::vector<Arc*> arcs = BlockInArcs(block);
        if (arcs.empty()) continue;
        const int32_t count = static_cast<int32_t>(buckets.size());
        for (int32_t k = 0; k < count;) {
            BlockBkt* b = buckets[static_cast<size_t>(k)];
            // Periods count from 1 against the limit, hence k + 1. A range starts where the source
            // may change, at the first period, or after a period that asks for no single source. A
            // recorded source blocks the start unless the mode is 1, and the following periods
            // cannot start one either while the period before them asks for a single source and no
            // change is allowed.
            const bool starts = b->singleSrc && k + 1 <= cfg.singleSourcePeriods &&
                                (b->srcCanChange || k == 0 || !buckets[static_cast<size_t>(k - 1)]->singleSrc) &&
                                (IsNone(b->lastSource) || cfg.singleSourceMode == 1) && !heur::OutsideRestriction(b);
            if (!starts) {
                ++k;
                continue;
            }
            SSRange range;
            range.block = block;
            range.first = b;
            range.firstPeriod = k;
            range.periodCount = 1;
            range.arcs = arcs;
            // Example: five periods all ask for a single source, none has a record, only period
            // index 3 may change, and the limit is 5. The ranges are 0 to 2 and 3 to 4. With a
            // limit of 4 the second range holds index 3 alone.
            while (k + range.periodCount < count) {
                BlockBkt* next = buckets[static_cast<size_t>(k + range.periodCount)];
                if (!next->singleSrc || next->srcCanChange || k + range.periodCount + 1 > cfg.singleSourcePeriods) break;
                ++range.periodCount;
            }
            k += range.periodCount;
            info.ranges.push_back(std::move(range));
        }
    }
    if (info.ranges.empty()) {
        LogPrintf("CreateSSInfo: no SS Ranges.");
        return 0;
    }
    LogPrintf("CreateSSInfo: %d SS Node Ranges.", static_cast<int>(info.ranges.size()));
    for (SSRange& r : info.ranges) {
        CreateSources(r, root);
        // -1 says that the LP matches no choice yet, so the first InstallSSSolution sets every
        // source of the range.
        r.installed = -1;
    }
    return static_cast<int32_t>(info.ranges.size());
}

// Fixing the columns at 0 takes the source out of the LP without changing the matrix. The flag
// lets the branch and bound tell open sources from closed ones.
void CloseSource(SSSource& source) {
    for (ArcBkt* b : source.arcBuckets) heur::SetBounds(b->iFlowV, 0.0, 0.0);
    source.closed = true;
}

void OpenSource(SSSource& source) {
    for (size_t i = 0; i < source.arcBuckets.size(); ++i) {
        ArcBkt* b = source.arcBuckets[i];
        // The saved bounds are used only as a pair. Without them a relaxed bucket gets 0 to 1e20,
        // and the rest get their own Min and Max.
        const double lower = i < source.openLower.size() ? source.openLower[i] : NAN;
        const double upper = i < source.openUpper.size() ? source.openUpper[i] : NAN;
        if (!std::isnan(lower) && !std::isnan(upper)) heur::SetBounds(b->iFlowV, lower, upper);
        else if (b->relaxedConstraint) heur::SetBounds(b->iFlowV, 0.0, 1e20);
        else heur::SetBounds(b->iFlowV, b->min, b->max);
    }
    source.closed = false;
}

// Brings the LP bounds in line with r.proposed but does not solve; the callers run SolveLP
// afterwards. A range with no valid proposal is left untouched.
void InstallSSSolution(SSInfo& info) {
    LogPrintf("InstallSSSolution: called");
    for (SSRange& r : info.ranges) {
        const int32_t n = static_cast<int32_t>(r.sources.size());
        if (n == 0 || r.proposed < 0 || r.proposed >= n) continue;
        // On the first install the state of the sources is unknown, so all are set. Later only the
        // difference is applied: going from source 0 to 2 closes 0 and opens 2, while 1 is still
        // closed.
        if (r.installed < 0) {
            for (int32_t i = 0; i < n; ++i)
                if (i != r.proposed) CloseSource(r.sources[static_cast<size_t>(i)]);
            OpenSource(r.sources[static_cast<size_t>(r.proposed)]);
        } else if (r.installed != r.proposed) {
            CloseSource(r.sources[static_cast<size_t>(r.installed)]);
            OpenSource(r.sources[static_cast<size_t>(r.proposed)]);
        }
        r.installed = r.proposed;
    }
}

// Writes the chosen node's name into each period of the range. ApplyOldSingleSources later matches
// it by name, and CreateSSInfo skips a range with such a record unless the mode is 1.
void RecordSSChoice(SSInfo& info) {
    for (SSRange& r : info.ranges) {
        if (r.proposed < 0 || r.proposed >= static_cast<int32_t>(r.sources.size())) continue;
        const char* name = NameOf(r.sources[static_cast<size_t>(r.proposed)].node);
        Bucket* b = &r.first->base;
        for (int32_t k = 0; b && k < r.periodCount; ++k, b = NextBucket(b))
            LSSetString(&reinterpret_cast<BlockBkt*>(b)->lastSource, name);
    }
}

}  // namespace ss

// ---- Branch and bound ------------------------------------------------------------------------------

namespace {

using ss::SSInfo;
using ss::SSRange;
using ss::SSSource;

// One level of the depth-first search: the sources of the range it branches on, sorted by volume.
struct SSBranchNode {
    // What to do next at this level: 0 closes the lower-volume half, 1 swaps the halves, 2 undoes
    // the closing and leaves. 3 is the root, which only solves the LP, and 4 ends the search.
    int32_t state = 3;
    // The number of leading open sources in the sorted list; only these are split and restored.
    int32_t count = 0;
    // These point into the range's own source list, which must not grow or shrink while the search
    // runs.
    std::vector<SSSource*> sources;
};

struct BranchSearch {
    SSInfo* info;
    Root* root;
    // Starts at the user's upper bound, so a solution has to beat that bound even when none has
    // been found yet. `found` tells the two cases apart.
    double best;
    bool found = false;
    bool firstSolved = false;
    int32_t level = 0;
};

// The steady clock is not moved by changes to the system time.
int64_t WholeSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A dual run the cutoff stopped cannot beat the incumbent: the branch is pruned, not a solver error.
void PruneCutoffStop(bool partFailedBefore) {
    // The stop counts as a prune only if a cutoff was set, the solver status is 0 and the user did
    // not stop the run; other errors stay errors. The objective of 1e20 cannot beat an incumbent
    // at or below that value.
    SolveState& st = GetSolveState();
    if (st.failureStatus != SolveFailSolverError || st.cplexStatus != 0 || GetStoppedByUser() ||
        GetSolveCutoff() >= DBL_MAX)
        return;
    LogPrintf("SingleBB: the LP passed the cutoff; branch pruned.");
    st.failureStatus = SolveFailNone;
    st.solveStatus = SolveInfeasible;
    st.partFailed = partFailedBefore;
    st.stopStatus = 0;
    st.lastObjective = 1e20;
}

// Solves the LP under the current closings and then does one of three things: takes the solution
// as incumbent, drops the branch, or pushes a child node that splits one multi-sourced range.
void Evaluate(BranchSearch& s, std::vector<SSBranchNode>& tree) {
    SolveState& st = GetSolveState();
    LogPrintf("SingleBB level %d: solve LP", s.level);
    // After a failure nothing more is solved. The search still steps through its remaining states,
    // which reopens the sources on the way out.
    if (st.failureStatus != SolveFailNone) {
        st.solveStatus = SolveUnknown;
    } else {
        // The incumbent's cost is the cutoff, so the solver may give up a branch as soon as it
        // cannot be better.
        SetSolveCutoff(s.best);
        const bool partFailed = st.partFailed;
        SolveLP(s.root);
        PruneCutoffStop(partFailed);
        LogPrintf("LP returned cost: %f", st.lastObjective);
    }
    if (!s.firstSolved) {
        s.firstSolved = true;
        ShowSolveLowerBound(st.bestObjective);
    }
    const SolveSettings& cfg = s.root->solve;
    // The bound must beat the incumbent by a margin before branching is worthwhile. With best
    // 1000, 2 percent gives 980 and an absolute margin of 50 gives 950. fabs keeps the margin
    // downward for negative costs: -1000 becomes -1020.
    double criterion = s.best;
    if (cfg.singleSourceBBMode == 1) criterion = s.best - std::fabs(s.best) * cfg.singleSourceBBPerc * 0.01;
    else if (cfg.singleSourceBBMode == 2) criterion = s.best - cfg.singleSourceBBAbsl;
    const bool mayBranch = criterion > st.bestObjective;
    LogPrintf("lowerbound: %f  criterium %f  current best %f", st.bestObjective, criterion, s.best);
    if (st.failureStatus != SolveFailNone) return;

    SSRange* widest = nullptr;
    double widestVolume = 0.0;
    int multi = 0;
    for (SSRange& r : s.info->ranges) {
        r.active = 0;
        double total = 0.0;
        for (SSSource& src : r.sources) {
            src.volume = 0.0;
            for (ArcBkt* b : src.arcBuckets) src.volume += heur::ValueOf(b->iFlowV);
            if (src.volume > 1e-7) ++r.active;
            total += src.volume;
        }
        // Among the ranges fed by more than one source, the one with the largest total flow is
        // split, the first on ties.
        if (r.active > 1) {
            ++multi;
            if (!widest || total > widestVolume) {
                widest = &r;
                widestVolume = total;
            }
        }
    }
    LogPrintf("The number of multi-sourced buckets: %d", multi);
    // With at most one active source in each range the LP solution is already single-sourced. A
    // range without flow keeps the `best` it had.
    if (multi == 0) {
        if (s.best > st.lastObjective) {
            s.best = st.lastObjective;
            for (SSRange& r : s.info->ranges)
                for (size_t i = 0; i < r.sources.size(); ++i)
                    if (r.sources[i].volume > 1e-7) {
                        r.best = static_cast<int32_t>(i);
                        break;
                    }
            s.found = true;
            ShowSolveUpperBound(s.best);
            SetSolveButtonEndPhase();
            LogPrintf("BranchAndBound: new best feasible solution: cost=%.2f", s.best);
            LogPrintf("SingleBB: new best feasible solution: cost=%.2f", s.best);
        } else {
            LogPrintf("BranchAndBound: found feasible solution: cost=%f >= bestCost=%f ==> ignoring.", st.lastObjective,
                      s.best);
        }
        return;
    }
    // Tested only after the feasibility check, so a single-sourced solution within the margin is
    // still accepted.
    if (!mayBranch) {
        LogPrintf("proposed branch failed lowerbound criterium");
        return;
    }
    ++s.level;
    SSBranchNode child;
    child.state = 0;
    for (SSSource& src : widest->sources) child.sources.push_back(&src);
    // Larger volumes come first; volumes within 1e-5 count as equal, and then open sources precede
    // closed ones. The names settle the rest, so the order does not depend on how the sources were
    // listed.
    std::stable_sort(child.sources.begin(), child.sources.end(), [](const SSSource* a, const SSSource* b) {
        if (std::fabs(a->volume - b->volume) > 1e-5) return a->volume > b->volume;
        if (a->closed != b->closed) return !a->closed;
        return heur::CompareNames(a->node, b->node) > 0;
    });
    LogPrintf("count the number of non shut-off sources.");
    while (child.count < static_cast<int32_t>(child.sources.size()) &&
           !child.sources[static_cast<size_t>(child.count)]->closed)
        ++child.count;
    // This may reallocate the stack, so the caller's reference to its top node is no longer usable
    // after Evaluate.
    tree.push_back(std::move(child));
}

// The stack holds only the path from the root to the current node. Bounds are changed in place on
// the way down and undone on the way up, so each solve sees the closings of all levels on the
// path.
void BranchAndBound(BranchSearch& s) {
    SolveState& st = GetSolveState();
    std::vector<SSBranchNode> tree;
    tree.push_back(SSBranchNode{});
    const int64_t start = WholeSeconds();
    while (!tree.empty()) {
        // The limit is checked between solves, not within one. Returning here leaves the closings
        // of the open levels in the LP.
        if (static_cast<double>(WholeSeconds() - start) > s.root->solnTimeLim) {
            st.failureStatus = SolveFailTimeLimit;
            return;
        }
        SSBranchNode& n = tree.back();
        // With five open sources half is 2: state 0 keeps 0 and 1 and closes 2 to 4, state 1 does
        // the reverse. The larger flows are kept open first.
        const size_t half = static_cast<size_t>(n.count / 2);
        switch (n.state) {
        case 0:
            LogPrintf("Shut off all the LOWEST volume sources.");
            for (size_t i = half; i < static_cast<size_t>(n.count); ++i) ss::CloseSource(*n.sources[i]);
            // The state moves on before Evaluate, which may push a child and invalidate `n`; on
            // return to this node the next case runs.
            n.state = 1;
            break;
        case 1:
            LogPrintf("Shut off all the HIGHEST volume sources.");
            for (size_t i = half; i < static_cast<size_t>(n.count); ++i) ss::OpenSource(*n.sources[i]);
            for (size_t i = 0; i < half; ++i) ss::CloseSource(*n.sources[i]);
            n.state = 2;
            break;
        case 2:
            LogPrintf("backtrack - remove all integer restrictions at this node");
            --s.level;
            // Only what this node closed is opened again: the sources beyond its count were closed
            // by the levels above, whose branches still hold.
            for (size_t i = 0; i < static_cast<size_t>(n.count); ++i)
                if (n.sources[i]->closed) ss::OpenSource(*n.sources[i]);
            tree.pop_back();
            // Skips Evaluate, since undoing the closings only brings back a problem the parent has
            // already dealt with.
            continue;
        case 3:
            n.state = 4;
            break;
        default:
            tree.pop_back();
            return;
        }
        Evaluate(s, tree);
    }
}

}  // namespace

// Runs the search, then turns its result into a final plan. The search closes sources directly,
// without going through InstallSSSolution, so the plan has to be installed before the last solve.
void SingleBAndB(SolvePhase* phase, Root* root) {
    SolveState& st = GetSolveState();
    heur::RootScope scope(root);
    heur::EnterPhase(phase, root, "Single Sourcing, Branch and Bound", root->solve.ssLP, heur::StartBound::None);
    LogPrintf("SingleBAnd: collecting single source information...");
    SSInfo info;
    if (ss::CreateSSInfo(root, info) == 0) {
        LogPrintf("SingleBAndB: no single source constraints.");
        if (st.failureStatus == SolveFailUserEnded) st.failureStatus = SolveFailCancelled;
        LogPrintf("SingleBAndB: done");
        return;
    }
    BranchSearch search{&info, root, root->solve.singleSourceBBUpperBound};
    SetSolveButtonCancel();
    ShowSolveUpperBound(search.best);
    LogPrintf("SingleBAndB: entering B&B...");
    BranchAndBound(search);
    for (SSRange& r : info.ranges) r.proposed = r.best;

    // The incumbent is installed and solved once more with the cutoff lifted.
    auto finalSolve = [&] {
        // r.installed is still -1 here, so the install sets every source, whatever closings a time
        // limit left behind.
        ss::InstallSSSolution(info);
        SetHeuristicPhaseText("Single Sourcing, Final Solve");
        SetSolveButtonCancel();
        SetSolveCutoff(DBL_MAX);
        SolveLP(root);
    };
    switch (st.failureStatus) {
    case SolveFailNone:
        // `found` decides rather than the cost, because the starting cost is only the user's
        // bound.
        if (search.found) {
            finalSolve();
            if (st.failureStatus == SolveFailNone && heur::MayRecordDecisions()) ss::RecordSSChoice(info);
        } else {
            // Nothing single-sourced was ever accepted: no choice is recorded.
            st.solveStatus = SolveNoSingleSource;
        }
        break;
    case SolveFailUserEnded:
    case SolveFailTimeLimit:
        if (search.found) {
            // An incumbent is worth keeping after a stop or timeout. The status is cleared first
            // so that the check after the final solve sees only that solve's outcome.
            st.failureStatus = SolveFailNone;
            finalSolve();
            if (st.failureStatus == SolveFailNone && heur::MayRecordDecisions()) ss::RecordSSChoice(info);
        } else {
            st.failureStatus = SolveFailCancelled;
            st.solveStatus = SolveInfeasible;
        }
        break;
    default:
        st.solveStatus = SolveUnknown;
        break;
    }
    // Covers a stop by the user during the final solve.
    if (st.failureStatus == SolveFailUserEnded) st.failureStatus = SolveFailCancelled;
    LogPrintf("SingleBAndB: done");
}

// ---- "Use Old" -------------------------------------------------------------------------------------

void ApplyOldSingleSources(Root* root) {
    // For each covered period the recorded source is either enforced, by fixing the flows from all
    // others at 0, or replaced by "None", which CreateSSInfo reads as open to a new choice.
    const int32_t periods = root->solve.singleSourcePeriods;
    for (Node* n : heur::NodesOfClass(root, ClassBlock)) {
        auto* block = reinterpret_cast<Block*>(n);
        std::vector<Arc*> arcs;
        bool arcsRead = false;
        int32_t p = 0;
        for (Bucket* b = FirstBucketOf(&n->base.base.base); b; b = NextBucket(b), ++p) {
            auto* bb = reinterpret_cast<BlockBkt*>(b);
            if (p + 1 > periods || !bb->singleSrc) continue;
            // The arcs are collected once per block, and only if a period needs them.
            if (!arcsRead) {
                arcs = ss::BlockInArcs(block);
                arcsRead = true;
            }
            const char* last = bb->lastSource ? bb->lastSource : "";
            bool found = false;
            // The match is by name, so a record whose node no longer feeds the block counts as not
            // found.
            for (Arc* a : arcs) found = found || std::strcmp(ss::NameOf(GetArcFromNode(a)), last) == 0;
            // Only the following periods of the same range must agree: one that asks for no single
            // source, or lies beyond the periods single sourcing covers, never records a source.
            bool changed = false;
            // Example: one range has the records A, A, B, both nodes feed the block and no flow is
            // held. The first two periods disagree with a later one and become "None"; the last
            // has nothing after it and keeps B.
            int32_t p2 = p + 1;
            for (Bucket* b2 = NextBucket(b); b2; b2 = NextBucket(b2), ++p2) {
                auto* later = reinterpret_cast<BlockBkt*>(b2);
                if (later->srcCanChange || !later->singleSrc || p2 + 1 > periods) break;
                if (std::strcmp(later->lastSource ? later->lastSource : "", last) != 0) changed = true;
            }
            // A flow held from another source in this period cannot be fixed at 0: the record no
            // longer holds (single sourcing then takes the held flow's source).
            bool heldOther = false;
            for (Arc* a : arcs) {
                if (std::strcmp(ss::NameOf(GetArcFromNode(a)), last) == 0) continue;
                auto* ab = reinterpret_cast<ArcBkt*>(GetBucketByIndex(a, p));
                heldOther = heldOther || (ab && !ab->relaxedConstraint && IsHeldFixed(ab, ab->fix) && ab->flow > 0.0);
            }
            if (found && !changed && !heldOther) {
                for (Arc* a : arcs) {
                    if (std::strcmp(ss::NameOf(GetArcFromNode(a)), last) == 0) continue;
                    // An arc without a bucket in this period has no flow to fix.
                    if (auto* ab = reinterpret_cast<ArcBkt*>(GetBucketByIndex(a, p))) heur::SetBounds(ab->iFlowV, 0.0, 0.0);
                }
            } else {
                LSSetString(&bb->lastSource, ss::NoneText());
            }
        }
    }
}

// Enters the three methods in the hook table under their phase kinds; a phase is reached through
// its slot, so the kind and the function must stay matched.
void InstallSingleSourceHeuristics() {
    SolveServiceHooks& h = SolveHooks();
    h.heuristic[SolveKindSingleBAndB] = SingleBAndB;
    h.heuristic[SolveKindSingleVolume] = qbSingleVolume;
    h.heuristic[SolveKindSingleCost] = SingleSCost;
}
