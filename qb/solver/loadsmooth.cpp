// Load smoothing: a MachineDelta load change smaller than the bucket's "Change Threshold" is held
// (both change rows get right-hand side 0) and costs nothing, a larger one pays its "Change Cost"
// in full; the problem is re-solved until no small change remains. Also the change-limit caps the
// solve driver puts around a smoothing solve, the "Use Old" pass and "Last Threshold".
#include <cmath>

#include "kernel/classids.h"
#include "solver/heuristics.h"
#include "solver/heuristics_int.h"
#include "solver/lpsolver.h"

using namespace heur;

namespace {

// The finite stand-in of an unlimited change limit during a smoothing solve.
constexpr double kChangeCap = 999997.1235;

MachineDeltaBkt* NextOf(MachineDeltaBkt* b) { return reinterpret_cast<MachineDeltaBkt*>(b->base.base.base.base.next); }
MachineDeltaBkt* PrevOf(MachineDeltaBkt* b) { return reinterpret_cast<MachineDeltaBkt*>(b->base.base.base.base.prev); }
bool Relaxed(const MachineDeltaBkt* b) { return b->base.relaxedConstraint == 1; }

template <typename Fn>
void ForEachDeltaBucket(Root* root, Fn fn) {
    for (Node* n : NodesOfClass(root, ClassMachineDelta))
        for (auto* b = reinterpret_cast<MachineDeltaBkt*>(n->firstBucket); b; b = NextOf(b)) fn(b);
}

bool RowExists(int32_t row) { return row >= 0 && row < LPGetRowCount(); }

double RhsOf(int32_t row) {
    double v = 0.0;
    return RowExists(row) && LPGetRhs(&v, row, row) == 0 ? v : 1e20;
}

// Holds the load of the bucket at the previous one; true when a row changed.
bool HoldLoad(MachineDeltaBkt* b) {
    bool changed = false;
    for (int32_t row : {b->iUpC, b->iDownC})
        if (RowExists(row) && RhsOf(row) != 0.0) {
            LPChangeRhs(row, 0.0);
            changed = true;
        }
    return changed;
}

// One pass over a node's buckets from the second on; true when a change was suppressed.
bool LoadSmoothPass(Node* node) {
    if (!node->attachFirst) return false;
    bool changed = false;
    auto* first = reinterpret_cast<MachineDeltaBkt*>(node->firstBucket);
    for (MachineDeltaBkt* b = first ? NextOf(first) : nullptr; b; b = NextOf(b)) {
        if (OutsideRestriction(b)) continue;
        double d = std::fabs(ValueOf(b->base.iFlowV) - ValueOf(PrevOf(b)->base.iFlowV));
        if (d < 1e-8) d = 0.0;
        if (!Relaxed(b) && b->changeThreshold > d) {
            // A change the rows already hold (only solver noise is left) is not suppressed again.
            if (d > 0.0 && HoldLoad(b)) changed = true;
            SetBounds(b->iChangeCostV, 0.0, 0.0);
        } else {
            SetBounds(b->iChangeCostV, 1.0, 1.0);
        }
    }
    return changed;
}

}  // namespace

void CapMachineDeltaChanges(Root* root) {
    ForEachDeltaBucket(root, [](MachineDeltaBkt* b) {
        if (Relaxed(b)) return;
        if (b->maxUpChange == 1e20) b->maxUpChange = kChangeCap;
        if (b->maxDownChange == 1e20) b->maxDownChange = kChangeCap;
    });
}

void UncapMachineDeltaChanges(Root* root) {
    ForEachDeltaBucket(root, [](MachineDeltaBkt* b) {
        if (Relaxed(b)) return;
        if (b->maxUpChange == kChangeCap) b->maxUpChange = 1e20;
        if (b->maxDownChange == kChangeCap) b->maxDownChange = 1e20;
    });
}

void LoadSmoothing(SolvePhase* phase, Root* root) {
    SolveState& st = GetSolveState();
    EnterPhase(phase, root, "Load Smoothing", root->solve.lsLP, StartBound::BestObjective);
    const std::vector<Node*> nodes = NodesOfClass(root, ClassMachineDelta);
    while (st.failureStatus == SolveFailNone) {
        if (st.solveStatus == SolveInfeasible) break;
        bool changed = false;
        for (Node* n : nodes)
            if (LoadSmoothPass(n)) changed = true;
        if (!changed) break;
        SolveLP(root);
    }
    SolveLP(root);
    EndPhase(UserEnd::Skip, root);
    st.bestObjective = phase->lowerBound;
    if (MayRecordDecisions()) RecordLoadSmoothDecisions(root);
}

// "Last Threshold": -1 for the first period, 1 where the change was held (both change rows at
// right-hand side 0), else 0.
void RecordLoadSmoothDecisions(Root* root) {
    for (Node* n : NodesOfClass(root, ClassMachineDelta)) {
        if (!n->attachFirst) continue;
        for (auto* b = reinterpret_cast<MachineDeltaBkt*>(n->lastBucket); b; b = PrevOf(b)) {
            if (!PrevOf(b)) {
                b->lastThreshold = -1;
                continue;
            }
            b->lastThreshold = RhsOf(b->iUpC) == 0.0 && RhsOf(b->iDownC) == 0.0 ? 1 : 0;
        }
    }
}

void ApplyOldLoadSmoothDecisions(Root* root) {
    for (Node* n : NodesOfClass(root, ClassMachineDelta)) {
        for (auto* b = reinterpret_cast<MachineDeltaBkt*>(n->lastBucket); b && PrevOf(b); b = PrevOf(b)) {
            if (b->lastThreshold == 1) {
                for (int32_t row : {b->iUpC, b->iDownC})
                    if (RowExists(row)) LPChangeRhs(row, 0.0);
                SetBounds(b->iChangeCostV, 0.0, 0.0);
            } else if (b->lastThreshold == 0) {
                // The change was charged: it stays charged.
                SetBounds(b->iChangeCostV, 1.0, 1.0);
            }
        }
    }
}
