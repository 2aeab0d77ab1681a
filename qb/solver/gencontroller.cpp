// Costs, bounds and data corrections of the controller, limiter, blender and separator nodes
// (class method 6): the controller's flow split into amount, over and under columns, the
// blender's and separator's parts columns on their attach links, and the corrections on the way.
#include <algorithm>

#include "kernel/noderecords.h"
#include "solver/generators.h"
#include "solver/matgen.h"

namespace {

LoadSave* ControllerObj(void* p) { return static_cast<LoadSave*>(p); }

bool AnyLinkHasArc(Node* node) {
    for (AttachLink* l = FirstAttachLink(node); l; l = NextAttachLink(l))
        if (AttachPointHasAnyArc(l)) return true;
    return false;
}

// "Over Cost" and "Under Cost" against the greater of the two costs (C wins a tie only when it is
// strictly greater, as the rule reads).
double GreaterCost(const ControllerBkt* b) { return b->cost > b->riskCost ? b->cost : b->riskCost; }

}  // namespace

int ControllerCostsAndBounds(GenContext* context, LoadSave* nodeObject) {
    auto* node = reinterpret_cast<Node*>(nodeObject);
    auto* b = reinterpret_cast<ControllerBkt*>(node->currentBucket);
    if (!b) return 0;
    LoadSave* o = ControllerObj(b);
    // 1.-2. Limits and penalties first, so they are corrected even when the node drops out.
    CorrectMaxBelowMin(o, &b->max, b->min);
    const double m = GreaterCost(b);
    CorrectPenaltyNotAbove(o, &b->overCost, m);
    CorrectPenaltyNotAbove(o, &b->underCost, m);
    // 3.
    if (!node->attachFirst || !AnyLinkHasArc(node)) return VirtDropLPEntries(context, nodeObject);
    // 4. Carry-over columns of the input links that carry arcs.
    for (AttachLink* l = FirstAttachLink(node); l; l = NextAttachLink(l)) {
        if (!IsInputLink(l) || !AttachPointHasAnyArc(l)) continue;
        if (auto* lb = reinterpret_cast<CALinkBkt*>(LinkCurrentBucketOf(l))) SetColumn(&lb->iForNextV, 0.0, 0.0, LPInfinity);
    }
    // 5.-7.
    CorrectInfiniteCost(o, &b->cost);
    CorrectInfiniteCost(o, &b->riskCost);
    CorrectPenaltyNotAbove(o, &b->overCost, GreaterCost(b));
    CorrectMaxBelowMin(o, &b->max, b->min);
    // 8.
    const bool risk = RiskCostModelOn(context);
    const double keptCost = b->cost;
    if (risk) b->cost = b->riskCost;
    // 9.-14.
    if (b->cost < LPInfinity) {
        const bool fixed = IsHeldFixed(b, b->fix);
        SetColumn(&b->iFlowV, b->cost, fixed ? b->aggregatedFlow : 0.0, fixed ? b->aggregatedFlow : LPInfinity);
    } else {
        LPDeleteColumn(&b->iFlowV);
    }
    if (b->relaxedConstraint) SetColumn(&b->iAmountV, 0.0, 0.0, LPInfinity);
    else SetColumn(&b->iAmountV, 0.0, std::min(b->min, b->max), b->max);
    SetPenaltyColumn(&b->iOverV, b->overCost, b->cost);
    SetPenaltyColumn(&b->iUnderV, b->underCost, b->cost);
    // 15.
    if (risk) {
        b->riskCost = b->cost;
        b->cost = keptCost;
    }
    return 0;
}

int LimiterCostsAndBounds(GenContext* context, LoadSave* nodeObject) {
    auto* node = reinterpret_cast<Node*>(nodeObject);
    if (!node->attachFirst || !AnyLinkHasArc(node)) return VirtDropLPEntries(context, nodeObject);
    return 0;
}

namespace {

// The shared rule of blender and separator nodes. `inputs` picks the links of the parts (inputs of
// a blender, outputs of a separator); `slack` is the node's make-up/waste column, kept when
// `withSlack` is set.
void PartsCostsAndBounds(Node* node, double* totalParts, uint8_t relaxed, int32_t* flow, int32_t* slack,
                         bool withSlack, bool inputs) {
    LoadSave* nodeBucket = ControllerObj(node->currentBucket);
    auto isPart = [&](AttachLink* l) { return IsInputLink(l) == inputs; };
    AttachLink* first = nullptr;
    for (AttachLink* l = FirstAttachLink(node); l && !first; l = NextAttachLink(l))
        if (isPart(l)) first = l;
    auto* b1 = reinterpret_cast<BlenderLinkBkt*>(LinkCurrentBucketOf(first));
    // 2.
    if (!(100000.0 >= *totalParts)) CorrectValue(nodeBucket, totalParts, 100000.0);
    if (!(*totalParts >= 0.5)) CorrectValue(nodeBucket, totalParts, 0.5);
    const double t = *totalParts;
    // 3.
    double sMin = 0.0, sMax = 0.0;
    for (AttachLink* l = FirstAttachLink(node); l; l = NextAttachLink(l)) {
        if (!isPart(l) || l == first) continue;
        if (auto* lb = reinterpret_cast<BlenderLinkBkt*>(LinkCurrentBucketOf(l))) {
            sMin += lb->minParts;
            sMax += lb->maxParts;
        }
    }
    // 4.-5. Adjustments of the first link that make the parts fit; not corrections.
    if (b1) {
        if (sMin + b1->minParts > t) b1->minParts = std::max(0.0, t - sMin);
        if (!withSlack && t > b1->maxParts + sMax && b1->minParts > 0 && b1->maxParts > 0) b1->maxParts = t - sMax;
    }
    // 6.
    for (AttachLink* l = FirstAttachLink(node); l; l = NextAttachLink(l)) {
        if (!isPart(l)) continue;
        auto* lb = reinterpret_cast<BlenderLinkBkt*>(LinkCurrentBucketOf(l));
        if (!lb) continue;
        LoadSave* o = ControllerObj(lb);
        if (!(lb->minParts >= 0)) CorrectValue(o, &lb->minParts, 0.0);
        if (!(t >= lb->minParts)) CorrectValue(o, &lb->minParts, t);
        if (!(lb->maxParts >= 0)) CorrectValue(o, &lb->maxParts, 0.0);
        if (!(t >= lb->maxParts)) CorrectValue(o, &lb->maxParts, t);
        SetColumn(&lb->iFlowV, 0.0, 0.0, LPInfinity);
        if (relaxed || !(lb->minParts > 0)) LPDeleteColumn(&lb->iUnderV);
        else SetColumnIfPriced(&lb->iUnderV, lb->underCost, 0.0, LPInfinity);
        const double threshold = relaxed ? 100.0 : lb->maxParts;
        if (!(t > threshold)) LPDeleteColumn(&lb->iOverV);
        else SetColumnIfPriced(&lb->iOverV, lb->overCost, 0.0, LPInfinity);
    }
    // 7.-8.
    SetColumn(flow, 0.0, 0.0, LPInfinity);
    if (withSlack) SetColumn(slack, 0.0, 0.0, LPInfinity);
    else LPDeleteColumn(slack);
}

bool HasPartLink(Node* node, bool inputs) {
    for (AttachLink* l = FirstAttachLink(node); l; l = NextAttachLink(l))
        if (IsInputLink(l) == inputs) return true;
    return false;
}

}  // namespace

int BlenderCostsAndBounds(GenContext* context, LoadSave* nodeObject) {
    auto* node = reinterpret_cast<Node*>(nodeObject);
    auto* b = reinterpret_cast<BlenderBkt*>(node->currentBucket);
    if (!b) return 0;
    if (!HasPartLink(node, true)) return VirtDropLPEntries(context, nodeObject);
    const bool slack = reinterpret_cast<Blender*>(node)->makeUpSlack == 1;
    PartsCostsAndBounds(node, &b->totalParts, b->relaxedConstraint, &b->iFlowV, &b->iSlackV, slack, true);
    return 0;
}

int SeparatorCostsAndBounds(GenContext*, LoadSave* nodeObject) {
    auto* node = reinterpret_cast<Node*>(nodeObject);
    auto* b = reinterpret_cast<SeparatorBkt*>(node->currentBucket);
    if (!b || !HasPartLink(node, false)) return 0;
    const bool waste = reinterpret_cast<Separator*>(node)->allowWaste == 1;
    PartsCostsAndBounds(node, &b->totalParts, b->relaxedConstraint, &b->iFlowV, &b->iWasteV, waste, false);
    return 0;
}
