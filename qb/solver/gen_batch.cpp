// Generators of Batch (production with set-up time drawn on "-Reserved Time" and, in the MIP
// modes, whole batches and minimum run lengths) and Promotion (sales whose demand grows with the
// promotion quantity received on "-Promotions").
#include <cmath>

#include "console/log.h"
#include "kernel/classids.h"
#include "solver/gen_families.h"
#include "solver/gen_families_int.h"
#include "solver/lpsolver.h"

using namespace genfam;

double EffectiveMinRunLength(const void* batchBucket) {
    auto* b = static_cast<const BatchBkt*>(batchBucket);
    const double run = b->minRunLength;
    if (!(run > 0.0) || b->relaxedConstraint == 1) return 0.0;
    const double size = b->batchSize;
    if (!(size > 0.0) || size >= LPInfinity || run >= LPInfinity || std::fmod(run, size) < 1e-5) return run;
    return std::ceil(run / size) * size;
}

namespace {

// The two MIP cases of a generation: whole batches, and minimum run lengths.
struct BatchModes {
    bool batchMip;
    bool runLengthMip;
};

// A batch size that makes whole batches: above 0 and finite.
bool HasBatchSize(const BatchBkt* b) { return b->batchSize > 0.0 && b->batchSize < LPInfinity; }

// Bound on the flow through the batch node's side in this period, walked one arc out: each arc
// carries at most its own upper bound and, at the far end, what a Supply can give or a Demand can
// take; anything else leaves the side unbounded.
struct SideBound {
    bool input;
    double total;
};

double ColumnUpper(int32_t* column) { return *column >= 0 ? GetLPColumnUpper(column) : 0.0; }

// What a Supply sends out of its arcs, or a Demand takes in, in the current period at most: its
// amount up to Max, unless an over column lets it go past Max, with the stock a Supply carries in
// from the period before or a Demand carries on to the next, in the arcs' unit.
double EndUpper(Node* node, bool supply) {
    double amount = 0.0, stock = 0.0;
    if (supply) {
        auto* b = CurrentOf<SupplyBkt>(node);
        if (b->iOverV >= 0 || b->iAmountV < 0) return LPInfinity;
        amount = GetLPColumnUpper(&b->iAmountV);
        if (auto* prev = reinterpret_cast<SupplyBkt*>(PreviousBucket(&b->base))) stock = ColumnUpper(&prev->iStorageV);
    } else {
        auto* b = CurrentOf<DemandBkt>(node);
        if (b->iOverV >= 0 || b->iAmountV < 0) return LPInfinity;
        amount = GetLPColumnUpper(&b->iAmountV);
        stock = ColumnUpper(&b->iStorageV);
    }
    const double factor = NodeUnitFactor(node);
    if (amount >= LPInfinity || stock >= LPInfinity || !(factor > 0.0) || factor >= LPInfinity) return LPInfinity;
    return (amount + stock) * factor;
}

int AddArcBound(void* context, void* arcObject) {
    auto* side = static_cast<SideBound*>(context);
    auto* arc = reinterpret_cast<Arc*>(arcObject);
    auto* bucket = reinterpret_cast<ArcBkt*>(arc->currentBucket);
    double bound = bucket && bucket->iFlowV >= 0 ? GetLPColumnUpper(&bucket->iFlowV) : LPInfinity;
    AttachLink* far = side->input ? arc->fromLink : arc->toLink;
    Node* node = far ? far->node : nullptr;
    const int32_t farClass = node ? node->base.base.base.classId : -1;
    if (farClass == ClassSupply && side->input && node->currentBucket) bound = std::fmin(bound, EndUpper(node, true));
    if (farClass == ClassDemand && !side->input && node->currentBucket) bound = std::fmin(bound, EndUpper(node, false));
    side->total = bound >= LPInfinity || side->total >= LPInfinity ? LPInfinity : side->total + bound;
    return 0;
}

double SideFlowBound(AttachLink* link, bool input) {
    if (!link) return LPInfinity;
    SideBound side{input, 0.0};
    ForEachArcOnAttachLink(link, AddArcBound, &side);
    return side.total;
}

// The finite upper bound of the run-length column (equal to the batch flow): the solver takes a
// semi-continuous column only with one. From the arcs and their Supply and Demand ends, else the
// model's "mip_infinity" when it is finite, else the magnitude the generation cuts unbounded
// values to (logged; standIn tells that this one stands in for no bound).
double RunLengthUpperBound(GenContext* context, Node* node, AttachLink* in, AttachLink* out, double factor,
                           bool* standIn) {
    *standIn = false;
    double bound = std::fmin(SideFlowBound(in, true), SideFlowBound(out, false));
    if (bound < LPInfinity && factor > 0.0) return bound / factor;
    const double mipInfinity = context && context->root ? context->root->mipInfinity : LPInfinity;
    if (mipInfinity > 0.0 && mipInfinity < LPInfinity) return mipInfinity;
    LogPrintf("Batch \"%s\": no bound on its flow; the minimum run length column is bounded by %g.",
              node->name ? node->name : "", LPClampMagnitude);
    *standIn = true;
    return LPClampMagnitude;
}

BatchModes ActiveBatchModes(const GenContext* context) {
    BatchModes m{false, false};
    if (GetActiveAlgorithm() != AlgMip || !context || !context->root) return m;
    const SolveSettings& s = context->root->solve;
    m.batchMip = s.batchMode != 0 && s.batLP == AlgMip;
    m.runLengthMip = s.minRunLenMode != 0 && s.mrlLP == AlgMip;
    return m;
}

int BatchCostsAndBounds(GenContext* context, LoadSave* object) {
    auto* node = reinterpret_cast<Node*>(object);
    if (!HasAttachLinks(node)) return VirtDropLPEntries(context, object);
    auto* b = CurrentOf<BatchBkt>(node);
    const bool held = IsHeldFixed(b, b->fix);
    if (held)
        SetColumn(&b->iFlowV, 0.0, b->flow, b->flow);
    else
        SetColumn(&b->iFlowV, 0.0, 0.0, LPInfinity);
    // A set-up needs a run of at least one unit.
    if (b->setup > 0.0 && !(b->minRunLength > 0.0)) CorrectValue(reinterpret_cast<LoadSave*>(b), &b->minRunLength, 1.0);
    const int32_t batchMode = context && context->root ? context->root->solve.batchMode : 0;
    double lower = 0.0, upper = LPInfinity;
    if (!held) {
        upper = 0.0;
    } else if (batchMode != 0 && b->setup > 0.0) {
        lower = upper = b->flow > 0.0 ? b->setup : 0.0;
    }
    SetColumn(&b->iSetupV, 0.0, lower, upper);
    const BatchModes modes = ActiveBatchModes(context);
    // A bucket held at its Flow, or relaxed, is bound by neither whole batches nor a minimum run
    // (the rounding heuristics leave it alone too): integer columns on it would only make a held
    // flow from an earlier plan infeasible or move a relaxed one to whole batches.
    if (held || b->relaxedConstraint == 1) return 0;
    if ((modes.batchMip || modes.runLengthMip) && HasBatchSize(b)) {
        SetColumn(&b->iBatchV, 0.0, 0.0, LPInfinity);
        LPSetColumnType(&b->iBatchV, 'I');
    }
    if (modes.runLengthMip && b->minRunLength > 0.0) {
        // The upper bound comes with the constraints, once every arc has its bounds.
        SetColumn(&b->iMinRunLengthV, 0.0, std::fmin(EffectiveMinRunLength(b), LPInfinity), LPInfinity);
        LPSetColumnType(&b->iMinRunLengthV, 'S');
    }
    return 0;
}

int BatchConstraints(GenContext* context, LoadSave* object) {
    auto* node = reinterpret_cast<Node*>(object);
    if (!HasAttachLinks(node)) return VirtDropLPEntries(context, object);
    auto* b = CurrentOf<BatchBkt>(node);
    AttachLink* s = FindSALink(node);
    AttachLink* in = LastLinkOtherThanSA(node, true);
    AttachLink* out = nullptr;
    for (AttachLink* l = node->attachFirst; l; l = NextLink(l))
        if (!IsInput(l)) out = l;
    if (out && AttachPointHasAnyArc(out)) {
        SetRow(&b->iConserveC, 'E', 0.0);
        if (in) AddArcsOnLinkToRow(in, &b->iConserveC, 1.0);
        AddArcsOnLinkToRow(out, &b->iConserveC, -1.0);
    } else {
        LPDeleteRow(&b->iConserveC);
    }
    SetRow(&b->iSumC, 'E', 0.0);
    LPSetCoefficient(&b->iSumC, &b->iFlowV, LinkFactor(node, in));
    if (out) AddArcsOnLinkToRow(out, &b->iSumC, -1.0);
    if (s && AttachPointHasAnyArc(s)) {
        SetRow(&b->iSetupC, 'E', 0.0);
        AddArcsOnLinkToRow(s, &b->iSetupC, 1.0);
        LPSetCoefficient(&b->iSetupC, &b->iSetupV, -1.0);
    } else {
        LPDeleteRow(&b->iSetupC);
    }
    const BatchModes modes = ActiveBatchModes(context);
    // Without a batch size there are no whole batches to count: a row "0 x batches = flow" would
    // force the flow to 0.
    if ((modes.batchMip || modes.runLengthMip) && HasBatchSize(b) && b->iBatchV >= 0) {
        SetRow(&b->iBatchC, 'E', 0.0);
        LPSetCoefficient(&b->iBatchC, &b->iBatchV, b->batchSize);
        LPSetCoefficient(&b->iBatchC, &b->iFlowV, -1.0);
    } else {
        LPDeleteRow(&b->iBatchC);
    }
    if (modes.runLengthMip && b->minRunLength > 0.0 && b->iMinRunLengthV >= 0) {
        SetRow(&b->iMinRunLengthC, 'E', 0.0);
        LPSetCoefficient(&b->iMinRunLengthC, &b->iMinRunLengthV, -1.0);
        // The run is the flow, counted in whole batches where the node has a batch size.
        if (HasBatchSize(b))
            LPSetCoefficient(&b->iMinRunLengthC, &b->iBatchV, b->batchSize);
        else
            LPSetCoefficient(&b->iMinRunLengthC, &b->iFlowV, 1.0);
        const double lower = GetLPColumnLower(&b->iMinRunLengthV);
        bool standIn = false;
        const double upper = RunLengthUpperBound(context, node, in, out, LinkFactor(node, in), &standIn);
        // A run that reaches a bound standing in for none makes the model unbounded.
        if (standIn && upper > lower) NoteStandInBound(&b->iMinRunLengthV, upper);
        LPSetColumnBounds(&b->iMinRunLengthV, lower, std::fmax(lower, upper));
    } else {
        LPDeleteRow(&b->iMinRunLengthC);
    }
    return 0;
}

int PromotionCostsAndBounds(GenContext* context, LoadSave* object) {
    auto* node = reinterpret_cast<Node*>(object);
    if (!HasAttachLinks(node)) return VirtDropLPEntries(context, object);
    auto* b = CurrentOf<PromotionBkt>(node);
    LoadSave* o = reinterpret_cast<LoadSave*>(b);
    if (b->price >= LPInfinity) CorrectValue(o, &b->price, 10000.0);
    if (b->price < 0.0) CorrectValue(o, &b->price, 0.0);
    if (b->minSales > b->baseDemand) CorrectValue(o, &b->minSales, b->baseDemand);
    if (b->maxDemand < b->baseDemand) CorrectValue(o, &b->maxDemand, b->baseDemand);
    const bool held = IsHeldFixed(b, b->fix);
    if (held) {
        SetColumn(&b->iDemandV, -b->price, b->salesPlanned, b->salesPlanned);
        SetColumn(&b->iPromoV, 0.0, b->promotionSpending, b->promotionSpending);
    } else {
        SetColumn(&b->iDemandV, -b->price, std::fmin(b->minSales, b->maxDemand), b->maxDemand);
        SetColumn(&b->iPromoV, 0.0, 0.0, LPInfinity);
    }
    return 0;
}

int PromotionConstraints(GenContext* context, LoadSave* object) {
    auto* node = reinterpret_cast<Node*>(object);
    if (!HasAttachLinks(node)) return VirtDropLPEntries(context, object);
    auto* b = CurrentOf<PromotionBkt>(node);
    AttachLink* s = FindSALink(node);
    AttachLink* a = nullptr;
    for (AttachLink* l = node->attachFirst; l; l = NextLink(l))
        if (!IsSALink(l)) a = l;
    SetRow(&b->iFlowC, 'E', 0.0);
    LPSetCoefficient(&b->iFlowC, &b->iDemandV, -LinkFactor(node, a));
    if (a) AddArcsOnLinkToRow(a, &b->iFlowC, 1.0);
    const bool promoted = s && AttachPointHasAnyArc(s);
    if (promoted) {
        SetRow(&b->iPromoC, 'E', 0.0);
        LPSetCoefficient(&b->iPromoC, &b->iPromoV, -LinkFactor(node, s));
        AddArcsOnLinkToRow(s, &b->iPromoC, 1.0);
    } else {
        LPDeleteRow(&b->iPromoC);
    }
    SetRow(&b->iDemandC, 'L', b->baseDemand);
    LPSetCoefficient(&b->iDemandC, &b->iDemandV, 1.0);
    if (promoted) LPSetCoefficient(&b->iDemandC, &b->iPromoV, -b->salesPerPromotion);
    return 0;
}

}  // namespace

void InstallBatchGenerators() {
    SysDesc* t = LSTable();
    LSSetMethod(t, ClassBatch, SlotGenCostsAndBounds, reinterpret_cast<LSMethod>(BatchCostsAndBounds));
    LSSetMethod(t, ClassBatch, SlotGenConstraints, reinterpret_cast<LSMethod>(BatchConstraints));
    LSSetMethod(t, ClassPromotion, SlotGenCostsAndBounds, reinterpret_cast<LSMethod>(PromotionCostsAndBounds));
    LSSetMethod(t, ClassPromotion, SlotGenConstraints, reinterpret_cast<LSMethod>(PromotionConstraints));
}
