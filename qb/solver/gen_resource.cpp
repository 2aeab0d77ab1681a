// Generators of the capacity resources (Machine, Crew, Tool), of MachineDelta with its change
// limits and fixed change charge, and of Monitor, which prices the flow through it or the storage
// levels that storage nodes publish on "-Storage Level".
#include <algorithm>
#include <cstring>

#include "console/log.h"
#include "kernel/arcs.h"
#include "kernel/classids.h"
#include "solver/gen_families_int.h"

using namespace genfam;

namespace {

// The amount/over/under split of a resource or monitor bucket; Held is the stored flow a
// held-fixed bucket keeps ("Used:" or "Amount:").
template <typename B, double B::*Held>
void SplitCostsAndBounds(GenContext* context, B* b) {
    // The corrections come first because everything below reads the corrected fields.
    // CorrectInfiniteCost has to run before m is taken, or an infinite cost would become the
    // yardstick for both penalties.
    auto* obj = reinterpret_cast<LoadSave*>(b);
    CorrectInfiniteCost(obj, &b->cost);
    CorrectInfiniteCost(obj, &b->riskCost);
    const double m = std::max(b->cost, b->riskCost);
    CorrectPenaltyNotAbove(obj, &b->overCost, m);
    CorrectPenaltyNotAbove(obj, &b->underCost, m);
    CorrectMaxBelowMin(obj, &b->max, b->min);
    // The exchange brackets the pricing: the columns between the two calls take their cost from
    // what this call leaves in the cost field, while the corrections above work on the fields
    // before it. An early return added in between would skip the second call.
    ExchangeRiskCost(context, &b->cost, &b->riskCost);
    // Equal bounds pin the flow of a held-fixed bucket to its stored value. Otherwise the flow is
    // open upward from zero, and the limits act on it through the amount column.
    if (IsHeldFixed(b, b->fix))
        SetColumnIfPriced(&b->iFlowV, b->cost, b->*Held, b->*Held);
    else
        SetColumnIfPriced(&b->iFlowV, b->cost, 0.0, LPInfinity);
    // Min and max bound the amount, not the flow, so the flow can leave the range at a penalty.
    // With min 40 and max 100, a flow of 130 is amount 100 plus over 30, and a flow of 25 is
    // amount 40 less under 15. Taking the smaller of min and max as lower bound keeps the bounds
    // from crossing.
    if (b->relaxedConstraint == 1)
        SetColumn(&b->iAmountV, 0.0, 0.0, LPInfinity);
    else
        SetColumn(&b->iAmountV, 0.0, std::min(b->min, b->max), b->max);
    SetPenaltyColumn(&b->iOverV, b->overCost, b->cost);
    SetPenaltyColumn(&b->iUnderV, b->underCost, b->cost);
    ExchangeRiskCost(context, &b->cost, &b->riskCost);
}

// flow = amount + over - under.
template <typename B>
void SplitFlowRow(B* b) {
    SetRow(&b->iFlowC, 'E', 0.0);
    LPSetCoefficient(&b->iFlowC, &b->iAmountV, 1.0);
    // When a penalty is not below 1e20 its column goes, and that limit turns hard: without the
    // over column the flow cannot exceed the amount, and so not the maximum.
    CostTerm(&b->iFlowC, &b->iOverV, 1.0, b->overCost);
    CostTerm(&b->iFlowC, &b->iUnderV, -1.0, b->underCost);
    LPSetCoefficient(&b->iFlowC, &b->iFlowV, -1.0);
}

int MachineCostsAndBounds(GenContext* context, LoadSave* object) {
    auto* node = reinterpret_cast<Node*>(object);
    if (!HasAttachLinks(node)) return VirtDropLPEntries(context, object);
    SplitCostsAndBounds<MachineBkt, &MachineBkt::used>(context, CurrentOf<MachineBkt>(node));
    return 0;
}

int MachineConstraints(GenContext* context, LoadSave* object) {
    auto* node = reinterpret_cast<Node*>(object);
    if (!HasAttachLinks(node)) return VirtDropLPEntries(context, object);
    auto* b = CurrentOf<MachineBkt>(node);
    SplitFlowRow(b);
    // The capacity leaves on every output, the reserved-time link included.
    const double f = LinkFactor(node, LastLinkOtherThanSA(node, false));
    // The row reads f * flow - leaving arcs = 0. With f = 60, a flow of 2 supplies 120 on the
    // arcs; a node with no output besides its SALink uses f = 1.
    SetRow(&b->iConserveC, 'E', 0.0);
    LPSetCoefficient(&b->iConserveC, &b->iFlowV, f);
    AddArcsOutOfNodeToRow(node, &b->iConserveC, -1.0);
    return 0;
}

int MachineDeltaCostsAndBounds(GenContext* context, LoadSave* object) {
    // The machine part works on the same bucket through MachineBkt, which therefore has to lie at
    // the start of MachineDeltaBkt. Without attach links it has already dropped the entries, so
    // nothing more is done here.
    MachineCostsAndBounds(context, object);
    auto* node = reinterpret_cast<Node*>(object);
    if (!HasAttachLinks(node)) return 0;
    auto* b = CurrentOf<MachineDeltaBkt>(node);
    // A fixed charge per period: the column is pinned at 1.
    const double cost = b->changeCost == LPInfinity ? 0.0 : b->changeCost;
    // With both bounds at 1 the change cost enters the objective as a constant, whether or not the
    // flow changes. An infinite cost is replaced by 0 for the column, and the field itself stays
    // as it is.
    SetColumn(&b->iChangeCostV, cost, 1.0, 1.0);
    return 0;
}

int MachineDeltaConstraints(GenContext* context, LoadSave* object) {
    MachineConstraints(context, object);
    auto* node = reinterpret_cast<Node*>(object);
    if (!HasAttachLinks(node)) return 0;
    auto* b = CurrentOf<MachineDeltaBkt>(node);
    auto* prev = Prev(b);
    // The limits compare this bucket with the one before it, so the first bucket sets none. A
    // negative column index in the predecessor means there is no flow column to refer to.
    if (!prev || prev->base.iFlowV < 0) return 0;
    const bool relaxed = b->base.relaxedConstraint == 1;
    // From a previous flow of 50, a maxUpChange of 20 and a maxDownChange of 10 leave 40 to 70 for
    // this period. A relaxed bucket or an infinite limit deletes the row instead.
    if (!relaxed && b->maxUpChange < LPInfinity) {
        SetRow(&b->iUpC, 'L', b->maxUpChange);
        LPSetCoefficient(&b->iUpC, &b->base.iFlowV, 1.0);
        LPSetCoefficient(&b->iUpC, &prev->base.iFlowV, -1.0);
    } else {
        LPDeleteRow(&b->iUpC);
    }
    if (!relaxed && b->maxDownChange < LPInfinity) {
        SetRow(&b->iDownC, 'L', b->maxDownChange);
        LPSetCoefficient(&b->iDownC, &b->base.iFlowV, -1.0);
        LPSetCoefficient(&b->iDownC, &prev->base.iFlowV, 1.0);
    } else {
        LPDeleteRow(&b->iDownC);
    }
    return 0;
}

int MonitorCostsAndBounds(GenContext* context, LoadSave* object) {
    auto* node = reinterpret_cast<Node*>(object);
    if (!HasAttachLinks(node)) return VirtDropLPEntries(context, object);
    SplitCostsAndBounds<MonitorBkt, &MonitorBkt::amount>(context, CurrentOf<MonitorBkt>(node));
    return 0;
}

// A null unit counts as an empty one, so two missing units match.
bool SameUnit(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : "") == 0; }

Commodity* FirstLinkCommodity(Node* node) { return node ? LinkCommodity(node->attachFirst) : nullptr; }

// The coefficient of a storage level arriving on `arc` at a storage-level monitor: levels count in
// the unit of the storage's own commodity.
double StorageLevelCoefficient(Node* monitor, Arc* arc) {
    Node* source = GetArcFromNode(arc);
    if (!source) return 1.0;
    if (ObjIsA(source, ClassStorage)) {
        if (!SameUnit(arc->uom, monitor->uom)) return 1.0;
        return 1.0 / UnitFactor(FirstLinkCommodity(source), arc->uom);
    }
    // Monitored through another node: the commodity its inputs come from must be one.
    Arc* first = source->inFirst;
    // Without an entering arc there is no commodity to convert from, so the level counts one to
    // one.
    if (!first) return 1.0;
    Commodity* commodity = FirstLinkCommodity(GetArcFromNode(first));
    // A different commodity is logged and ends the loop, but generation goes on: the coefficient
    // still comes from the first arc's commodity and unit.
    for (Arc* a = first->inNext; a; a = a->inNext) {
        if (FirstLinkCommodity(GetArcFromNode(a)) != commodity) {
            LogPrintf("MonitorConstraints: Reserved commodity -StorageLevel can not be monitored indirectly "
                      "from different items!\n");
            LogPrintf("MonitorConstraints: Check network construction at node %s.\n",
                      source->name ? source->name : "");
            break;
        }
    }
    // A unit factor of 4 gives 0.25, so a level of 20 on the arc adds 5 to the monitored flow.
    return 1.0 / UnitFactor(commodity, first->uom);
}

int MonitorConstraints(GenContext* context, LoadSave* object) {
    auto* node = reinterpret_cast<Node*>(object);
    if (!HasAttachLinks(node)) return VirtDropLPEntries(context, object);
    auto* b = CurrentOf<MonitorBkt>(node);
    SplitFlowRow(b);
    AttachLink* first = node->attachFirst;
    Commodity* commodity = LinkCommodity(first);
    SetRow(&b->iConserveC, 'E', 0.0);
    // The commodity of the first attach link alone selects the mode. Levels need a coefficient per
    // arc, because their sources may count in different units.
    if (commodity && commodity->name && std::strcmp(commodity->name, "-Storage Level") == 0) {
        LPSetCoefficient(&b->iConserveC, &b->iFlowV, -1.0);
        if (IsInput(first))
            for (Arc* a = node->inFirst; a; a = a->inNext) {
                // Arcs that end on another link are left out. If the first link is not an input,
                // or no arc qualifies, the row is reduced to flow = 0.
                if (a->toLink != first) continue;
                auto* ab = reinterpret_cast<ArcBkt*>(a->currentBucket);
                if (ab) LPSetCoefficient(&b->iConserveC, &ab->iFlowV, StorageLevelCoefficient(node, a));
            }
    } else {
        LPSetCoefficient(&b->iConserveC, &b->iFlowV, -UnitFactor(commodity, node->uom));
        AddArcsIntoNodeToRow(node, &b->iConserveC, 1.0);
    }
    return 0;
}

}  // namespace

void InstallResourceGenerators() {
    SysDesc* t = LSTable();
    // The three classes share one pair of generators, so their buckets must agree with MachineBkt
    // in the fields used above.
    for (int32_t id : {ClassMachine, ClassCrew, ClassTool}) {
        LSSetMethod(t, id, SlotGenCostsAndBounds, reinterpret_cast<LSMethod>(MachineCostsAndBounds));
        LSSetMethod(t, id, SlotGenConstraints, reinterpret_cast<LSMethod>(MachineConstraints));
    }
    LSSetMethod(t, ClassMachineDelta, SlotGenCostsAndBounds, reinterpret_cast<LSMethod>(MachineDeltaCostsAndBounds));
    LSSetMethod(t, ClassMachineDelta, SlotGenConstraints, reinterpret_cast<LSMethod>(MachineDeltaConstraints));
    LSSetMethod(t, ClassMonitor, SlotGenCostsAndBounds, reinterpret_cast<LSMethod>(MonitorCostsAndBounds));
    LSSetMethod(t, ClassMonitor, SlotGenConstraints, reinterpret_cast<LSMethod>(MonitorConstraints));
}
