// Generators of the routing nodes that pass flow on: Working (transshipment), Replicator (one flow
// copied onto each output), Process (fixed proportions between its links), Limiter and Controller
// (each commodity from its input to its output, the controller with a delay and an aggregated
// flow) and Delay (flow held back by a number of periods).
#include <cmath>
#include <cstddef>

#include "kernel/classids.h"
#include "solver/corrections.h"
#include "solver/gen_families_int.h"

using namespace genfam;

namespace {

// Entering and leaving arcs are balanced one to one, with no unit factor and no column of the
// node's own, so nothing can be held back or carried to another period.
int WorkingConstraints(GenContext* context, LoadSave* object) {
    auto* node = reinterpret_cast<Node*>(object);
    if (!HasAttachLinks(node)) return VirtDropLPEntries(context, object);
    auto* b = CurrentOf<WorkingBkt>(node);
    SetRow(&b->iConserveC, 'E', 0.0);
    AddArcsIntoNodeToRow(node, &b->iConserveC, 1.0);
    AddArcsOutOfNodeToRow(node, &b->iConserveC, -1.0);
    return 0;
}

int ReplicatorCostsAndBounds(GenContext* context, LoadSave* object) {
    auto* node = reinterpret_cast<Node*>(object);
    if (!HasAttachLinks(node)) return VirtDropLPEntries(context, object);
    // The column has neither a cost nor an upper limit. It exists so that the arrivals and the
    // leaving arcs can be tied to one common quantity.
    SetColumn(&CurrentOf<ReplicatorBkt>(node)->iFlowV, 0.0, 0.0, LPInfinity);
    return 0;
}

// Walk state of the replicator's leaving arcs: each of the first 16 gets a row of its own.
struct ReplicatorWalk {
    ReplicatorBkt* bucket;
    int32_t count;
};

int ReplicatorOutArcRow(void* context, void* object) {
    auto* w = static_cast<ReplicatorWalk*>(context);
    auto* arc = static_cast<Arc*>(object);
    // The count also advances for arcs beyond the last row, so the correction below records the
    // arc's position: the seventeenth arc arrives with k = 16.
    const int32_t k = w->count++;
    ReplicatorBkt* b = w->bucket;
    if (k < ReplicatorRows) {
        int32_t* row = &b->rgiReplicatorC[k];
        // The row says flow - arc = 0, which copies the flow instead of splitting it: a flow of 10
        // puts 10 on each of three leaving arcs.
        SetRow(row, 'E', 0.0);
        if (auto* ab = reinterpret_cast<ArcBkt*>(arc->currentBucket)) LPSetCoefficient(row, &ab->iFlowV, -1.0);
        LPSetCoefficient(row, &b->iFlowV, 1.0);
        return 0;
    }
    // No row is left for this arc: reported as "Arc Max Exceeded" and left unconstrained.
    RecordCorrection(b, static_cast<double>(k), static_cast<double>(ReplicatorRows), nullptr);
    AddToCorrectedSet(reinterpret_cast<LoadSave*>(b));
    CorrectionsMade = true;
    return 0;
}

int ReplicatorConstraints(GenContext* context, LoadSave* object) {
    auto* node = reinterpret_cast<Node*>(object);
    if (!HasAttachLinks(node)) return VirtDropLPEntries(context, object);
    auto* b = CurrentOf<ReplicatorBkt>(node);
    SetRow(&b->iFlowC, 'E', 0.0);
    AddArcsIntoNodeToRow(node, &b->iFlowC, 1.0);
    // The first attach link's factor converts the arrivals into the unit of the flow column. With
    // a factor of 2, 20 arriving make a flow of 10, and each output row then asks for 10.
    LPSetCoefficient(&b->iFlowC, &b->iFlowV, -LinkFactor(node, node->attachFirst));
    ReplicatorWalk walk{b, 0};
    ForEachArcOutOfNode(node, ReplicatorOutArcRow, &walk);
    return 0;
}

int ProcessConstraints(GenContext* context, LoadSave* object) {
    auto* node = reinterpret_cast<Node*>(object);
    if (!HasAttachLinks(node)) return VirtDropLPEntries(context, object);
    // q is the link's rate with its sign; r is its absolute size after unit conversion, and stays
    // 0 for a zero rate.
    struct Rate {
        AttachLink* link;
        PALinkBkt* bucket;
        double q;
        double r;
    };
    std::vector<Rate> rates;
    // This points into the vector, so it may be set only once the vector is filled: a later
    // push_back could move the elements.
    const Rate* base = nullptr;
    for (AttachLink* l = node->attachFirst; l; l = NextLink(l)) {
        auto* b = LinkBucket<PALinkBkt>(l);
        if (!b) continue;
        Rate rate{l, b, b->quantityRate, 0.0};
        if (rate.q != 0.0) {
            // An infinite rate has no usable ratio to the others, so it becomes 1 with its sign
            // kept. The rate is then read back from the bucket so that r is built from the
            // corrected value.
            if (rate.q >= LPInfinity) CorrectValue(reinterpret_cast<LoadSave*>(b), &b->quantityRate, 1.0);
            else if (rate.q <= -LPInfinity) CorrectValue(reinterpret_cast<LoadSave*>(b), &b->quantityRate, -1.0);
            rate.q = b->quantityRate;
            const char* uom = l->base.base.classId == ClassPALink ? reinterpret_cast<PALink*>(l)->uom : nullptr;
            rate.r = std::fabs(UnitFactor(LinkCommodity(l), uom) * rate.q);
        }
        rates.push_back(rate);
    }
    // The smallest converted rate that is not zero becomes the base, which keeps the ratios at 1
    // or above. On a tie the earlier link stays, because the comparison is strict.
    for (const Rate& r : rates)
        if (r.q != 0.0 && r.r < LPInfinity && (!base || r.r < base->r)) base = &r;
    // The base needs no row: the other links are tied to it, and its proportion to itself would
    // say nothing.
    if (base) LPDeleteRow(&base->bucket->iQuantityC);
    for (const Rate& r : rates) {
        if (&r == base) continue;
        int32_t* row = &r.bucket->iQuantityC;
        // Rates of 2 and -6 with unit factors of 1 give r = 2 and r = 6. The second link's row is
        // then 3 * base arcs - own arcs = 0, so 10 on the base asks for 30 here; the sign plays no
        // part.
        if (r.q != 0.0 && base) {
            SetRow(row, 'E', 0.0);
            AddArcsOnLinkToRow(base->link, row, r.r / base->r);
            AddArcsOnLinkToRow(r.link, row, -1.0);
        } else if (r.q == 0.0 && AttachPointHasAnyArc(r.link)) {
            // A zero rate lets nothing through: the arcs on the link must sum to 0. A link without
            // arcs has nothing to hold at zero and falls to the deletion below.
            SetRow(row, 'E', 0.0);
            AddArcsOnLinkToRow(r.link, row, 1.0);
        } else {
            // A non-zero rate without any usable base has nothing to be in proportion to.
            LPDeleteRow(row);
        }
    }
    return 0;
}

bool IsCALink(const AttachLink* l) { return l->base.base.classId == ClassCALink; }

int LimiterConstraints(GenContext* context, LoadSave* object) {
    auto* node = reinterpret_cast<Node*>(object);
    if (!HasAttachLinks(node)) return VirtDropLPEntries(context, object);
    // Each commodity is balanced on its own, in a row kept in the input link's bucket, so one
    // commodity cannot make up for another.
    for (AttachLink* a = node->attachFirst; a; a = NextLink(a)) {
        if (!IsInput(a) || !IsCALink(a)) continue;
        auto* bA = LinkBucket<CALinkBkt>(a);
        if (!bA) continue;
        AttachLink* b = FirstOutputWithCommodity(node, LinkCommodity(a));
        // A side without arcs still balances the other: flow entering a limiter never vanishes
        // (and none leaves that did not enter).
        if (AttachPointHasAnyArc(a) || (b && AttachPointHasAnyArc(b))) {
            SetRow(&bA->iConserveC, 'E', 0.0);
            AddArcsOnLinkToRow(a, &bA->iConserveC, 1.0);
            if (b) AddArcsOnLinkToRow(b, &bA->iConserveC, -1.0);
        } else {
            LPDeleteRow(&bA->iConserveC);
        }
    }
    return 0;
}

int ControllerConstraints(GenContext* context, LoadSave* object) {
    auto* node = reinterpret_cast<Node*>(object);
    if (!HasAttachLinks(node)) return VirtDropLPEntries(context, object);
    auto* cb = CurrentOf<ControllerBkt>(node);
    bool passed = false;
    for (AttachLink* a = node->attachFirst; a; a = NextLink(a)) {
        if (!IsInput(a) || !IsCALink(a)) continue;
        auto* bA = LinkBucket<CALinkBkt>(a);
        if (!bA) continue;
        AttachLink* b = FirstOutputWithCommodity(node, LinkCommodity(a));
        const bool bHasArc = b && AttachPointHasAnyArc(b);
        // With no arcs on either side the link's entries are dropped and it does not count as
        // passed. One link that passes is enough to keep the controller's own flow rows.
        if (!AttachPointHasAnyArc(a) && !bHasArc) {
            BucketDropLPEntries(context, reinterpret_cast<LoadSave*>(bA));
            continue;
        }
        passed = true;
        const double f = UnitFactor(LinkCommodity(a), node->uom);
        // The carry-over column holds the arrivals in the node's unit, and the division by f on
        // the output side turns them back. With f = 12, arrivals of 24 are carried as 2, and those
        // 2 let 24 leave when they fall due.
        SetRow(&bA->iForNextC, 'E', 0.0);
        AddArcsOnLinkToRow(a, &bA->iForNextC, 1.0);
        LPSetCoefficient(&bA->iForNextC, &bA->iForNextV, -f);
        SetRow(&bA->iConserveC, 'E', 0.0);
        if (b) AddArcsOnLinkToRow(b, &bA->iConserveC, -1.0 / f);
        // This call gives the conserve rows their supply. It walks the chain of the link's
        // buckets, hence the offset within CALinkBkt, while the length of the delay comes from the
        // controller's bucket. The -1 means that relaxed buckets do not stop the stepping.
        ApplyDelayRule(bA, cb->periodsToDelay, &bA->iForNextV, offsetof(CALinkBkt, iConserveC), -1);
    }
    if (!passed) {
        BucketDropLPEntries(context, reinterpret_cast<LoadSave*>(cb));
    } else {
        // Commodities can be added up only in the node's unit: 24 with a factor of 12 and 30 with
        // a factor of 10 count as 2 and 3, an aggregated flow of 5.
        SetRow(&cb->iSumC, 'E', 0.0);
        for (AttachLink* a = node->attachFirst; a; a = NextLink(a))
            if (IsInput(a)) AddArcsOnLinkToRow(a, &cb->iSumC, 1.0 / UnitFactor(LinkCommodity(a), node->uom));
        LPSetCoefficient(&cb->iSumC, &cb->iFlowV, -1.0);
        // The row reads amount + over - under - flow = 0, so the limits on the amount column hold
        // for the aggregated flow, apart from what the two penalty columns take up.
        SetRow(&cb->iFlowC, 'E', 0.0);
        LPSetCoefficient(&cb->iFlowC, &cb->iAmountV, 1.0);
        if (Priced(cb->overCost)) LPSetCoefficient(&cb->iFlowC, &cb->iOverV, 1.0);
        else LPDeleteColumn(&cb->iOverV);
        if (Priced(cb->underCost)) LPSetCoefficient(&cb->iFlowC, &cb->iUnderV, -1.0);
        else LPDeleteColumn(&cb->iUnderV);
        LPSetCoefficient(&cb->iFlowC, &cb->iFlowV, -1.0);
    }
    AttachLink* sa = FindSALink(node);
    // The arcs on the SALink together take exactly the aggregated flow, with no unit conversion.
    if (sa && AttachPointHasAnyArc(sa)) {
        SetRow(&cb->iAllocC, 'E', 0.0);
        AddArcsOnLinkToRow(sa, &cb->iAllocC, -1.0);
        LPSetCoefficient(&cb->iAllocC, &cb->iFlowV, 1.0);
    } else {
        LPDeleteRow(&cb->iAllocC);
    }
    return 0;
}

int DelayCostsAndBounds(GenContext* context, LoadSave* object) {
    auto* node = reinterpret_cast<Node*>(object);
    if (!HasAttachLinks(node)) return VirtDropLPEntries(context, object);
    auto* b = CurrentOf<DelayBkt>(node);
    // The delay rule only places flow in the same or a later bucket, so a negative delay is set to
    // 0, which leaves the flow in its own period.
    if (b->periodsToDelay < 0.0) CorrectValue(reinterpret_cast<LoadSave*>(b), &b->periodsToDelay, 0.0);
    if (b->min < 0.0) CorrectValue(reinterpret_cast<LoadSave*>(b), &b->min, 0.0);
    // The minimum holds for what enters the delay, in converted units, not for what leaves it.
    // Capping it at LPInfinity keeps the lower bound from passing the upper one.
    SetColumn(&b->iForNextV, 0.0, std::fmin(b->min, LPInfinity), LPInfinity);
    return 0;
}

int DelayConstraints(GenContext*, LoadSave* object) {
    auto* node = reinterpret_cast<Node*>(object);
    auto* b = CurrentOf<DelayBkt>(node);
    const double f = LinkFactor(node, node->attachFirst);
    SetRow(&b->iForNextC, 'E', 0.0);
    AddArcsIntoNodeToRow(node, &b->iForNextC, 1.0);
    LPSetCoefficient(&b->iForNextC, &b->iForNextV, -f);
    // The injected amount adds to the supply although it stands negative on the right: delayed
    // flow - out / f = -inject. With 20 falling due, 5 injected and f = 1, 25 leave.
    SetRow(&b->iConserveC, 'E', -b->inject);
    AddArcsOutOfNodeToRow(node, &b->iConserveC, -1.0 / f);
    // The conserve row has to be set up before this call, since with a delay of 0 the column
    // enters this very row. A relaxed bucket does not apply the rule for its own arrivals.
    if (b->relaxedConstraint != 1)
        ApplyDelayRule(b, b->periodsToDelay, &b->iForNextV, offsetof(DelayBkt, iConserveC),
                       static_cast<int32_t>(offsetof(DelayBkt, relaxedConstraint)));
    return 0;
}

}  // namespace

void InstallRoutingGenerators() {
    SysDesc* t = LSTable();
    // The typed parameter lets the compiler check each generator's signature before the cast to
    // LSMethod hides it. The costs and bounds of the controller and limiter are in
    // gencontroller.cpp and are not set here.
    auto set = [t](int32_t id, uint32_t slot, int (*fn)(GenContext*, LoadSave*)) {
        LSSetMethod(t, id, slot, reinterpret_cast<LSMethod>(fn));
    };
    set(ClassWorking, SlotGenConstraints, WorkingConstraints);
    set(ClassReplicator, SlotGenCostsAndBounds, ReplicatorCostsAndBounds);
    set(ClassReplicator, SlotGenConstraints, ReplicatorConstraints);
    set(ClassProcess, SlotGenConstraints, ProcessConstraints);
    set(ClassLimiter, SlotGenConstraints, LimiterConstraints);
    set(ClassController, SlotGenConstraints, ControllerConstraints);
    set(ClassControllerSingle, SlotGenConstraints, ControllerConstraints);
    set(ClassDelay, SlotGenCostsAndBounds, DelayCostsAndBounds);
    set(ClassDelay, SlotGenConstraints, DelayConstraints);
}
