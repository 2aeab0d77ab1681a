// Generators of the storage types whose levels are set as cover (periods of future outflow or
// demand): StorageCover, whose cover rows the cover pass builds once all periods exist, and
// StorageCoverLocal, which measures its covers on the later buckets' "Demand" values.
#include <algorithm>
#include <cstring>

#include "kernel/arcs.h"
#include "kernel/bounds.h"
#include "kernel/classids.h"
#include "solver/gen_families.h"
#include "solver/gen_families_int.h"

using namespace genfam;

namespace {

// Builds the LP columns and rows of two storage types whose stock limits are given as periods of
// cover. For a bucket, the costs-and-bounds routine corrects the data and sets the columns; the
// constraints routine then ties them into rows that also reach back to the previous bucket.
// StorageCover leaves its cover columns open at first, and a separate pass over the finished
// buckets ties them to later outflow or fixes them from demand. StorageCoverLocal needs no such
// pass, because it turns cover into quantities while setting its own columns and rows.
bool SeriesIs(const GenContext* context, const char* name) { return std::strcmp(SafetySeries(context), name) == 0; }

// The safety cover in force: "Safety Cover", or the series field the current series names.
template <typename B>
double SafetyCoverOf(const GenContext* context, const B* b) {
    // The name must match exactly; any other series name falls back to the plain safety cover.
    if (SeriesIs(context, "Safety Cover 1")) return b->safetyCover1;
    if (SeriesIs(context, "Safety Cover 2")) return b->safetyCover2;
    return b->safetyCover;
}

int StorageCoverCostsAndBounds(GenContext* context, LoadSave* object) {
    auto* node = reinterpret_cast<Node*>(object);
    if (!HasAttachLinks(node)) return VirtDropLPEntries(context, object);
    auto* b = CurrentOf<StorageCoverBkt>(node);
    auto* o = reinterpret_cast<LoadSave*>(b);
    CorrectStockingCosts(b);
    // The order of corrections matters, because each limit is checked against one already
    // corrected. With minimum 5, safety 3 and maximum 4, safety is raised to 5 first and the
    // maximum then follows to 5.
    if (b->minCover >= LPInfinity) CorrectValue(o, &b->minCover, 100.0);
    if (b->safetyCover >= LPInfinity) CorrectValue(o, &b->safetyCover, 100.0);
    if (b->safetyCover < b->minCover) CorrectValue(o, &b->safetyCover, b->minCover);
    // A series field is corrected only while its series is in force; otherwise it keeps the
    // entered value.
    for (auto [name, field] : {std::pair{"Safety Cover 1", &b->safetyCover1}, std::pair{"Safety Cover 2", &b->safetyCover2}}) {
        if (!SeriesIs(context, name)) continue;
        if (*field >= LPInfinity) CorrectValue(o, field, 100.0);
        if (*field < b->minCover) CorrectValue(o, field, b->minCover);
    }
    const double s = SafetyCoverOf(context, b);
    if (b->maxCover < s) CorrectValue(o, &b->maxCover, s);
    if (b->underCost < b->safetyCost) CorrectValue(o, &b->underCost, b->safetyCost);

    // Paired with the identical call after the last column. A return added between the two would
    // leave the exchange half done.
    ExchangeRiskCost(context, &b->cost, &b->riskCost);
    SetColumnIfPriced(&b->iStorageV, b->cost, 0.0, LPInfinity);
    SetColumnIfPriced(&b->iBackorderV, b->underCost, 0.0, LPInfinity);
    SetColumn(&b->iDemandFlowV, 0.0, 0.0, LPInfinity);
    SetPenaltyColumn(&b->iStorageOverV, b->overCost, b->cost);
    SetColumnIfPriced(&b->iSafetyUnderV, b->safetyCost, 0.0, LPInfinity);
    StorageUnderColumn(b);
    // The outflow column exists only for a node with out arcs. The outflow row and the cover pass
    // test the same condition before they use it.
    if (NodeHasOutArcs(node))
        SetColumn(&b->iOutflowV, 0.0, 0.0, LPInfinity);
    else
        LPDeleteColumn(&b->iOutflowV);
    // These columns start unbounded above because their values depend on later buckets; the cover
    // pass narrows or defines them.
    SetColumn(&b->iMinCoverV, 0.0, 0.0, LPInfinity);
    SetColumn(&b->iSafetyCoverV, 0.0, 0.0, LPInfinity);
    SetColumn(&b->iMaxCoverV, 0.0, 0.0, LPInfinity);
    ExchangeRiskCost(context, &b->cost, &b->riskCost);
    return 0;
}

int StorageCoverConstraints(GenContext* context, LoadSave* object) {
    auto* node = reinterpret_cast<Node*>(object);
    if (!HasAttachLinks(node)) return VirtDropLPEntries(context, object);
    StorageCoverPresent = true;
    auto* b = CurrentOf<StorageCoverBkt>(node);
    StorageCoverBkt* prev = Prev(b);
    AttachLink* s = FindSALink(node);
    AttachLink* in = LastLinkOtherThanSA(node, true);
    AttachLink* out = LastLinkOtherThanSA(node, false);
    const double fOut = LinkFactor(node, out);

    if (NodeHasOutArcs(node)) {
        // Outflow equals the full demand plus the out arcs converted to the node's unit: demand 30
        // and 20 link units at factor 2 give 40. It uses the given demand rather than the demand
        // flow, so backorders do not shift the cover.
        SetRow(&b->iOutflowC, 'E', b->demand);
        LPSetCoefficient(&b->iOutflowC, &b->iOutflowV, 1.0);
        if (out) AddArcsOnLinkToRow(out, &b->iOutflowC, -1.0 / fOut);
    }

    // Stock balance: previous level + input + inject - output - demand flow = new level. With 50
    // carried over, 20 in, 10 injected and 30 delivered, the level is 50. The first bucket has no
    // carried-over term.
    SetRow(&b->iConserveC, 'E', -b->inject);
    if (in) AddArcsOnLinkToRow(in, &b->iConserveC, 1.0 / LinkFactor(node, in));
    if (out) AddArcsOnLinkToRow(out, &b->iConserveC, -1.0 / fOut);
    if (prev) LPSetCoefficient(&b->iConserveC, &prev->iStorageV, 1.0);
    CostTerm(&b->iConserveC, &b->iStorageV, -1.0, b->cost);
    LPSetCoefficient(&b->iConserveC, &b->iDemandFlowV, -1.0);

    // The level plus its shortfall must reach the minimum cover column, whose value is settled
    // later by the cover pass. The safety row below works the same way with its own shortfall.
    SetRow(&b->iMinC, 'G', 0.0);
    CostTerm(&b->iMinC, &b->iStorageV, 1.0, b->cost);
    CostTerm(&b->iMinC, &b->iStorageUnderV, 1.0, b->underCost);
    LPSetCoefficient(&b->iMinC, &b->iMinCoverV, -1.0);

    SetRow(&b->iSafetyUnderC, 'G', 0.0);
    CostTerm(&b->iSafetyUnderC, &b->iStorageV, 1.0, b->cost);
    CostTerm(&b->iSafetyUnderC, &b->iSafetyUnderV, 1.0, b->safetyCost);
    LPSetCoefficient(&b->iSafetyUnderC, &b->iSafetyCoverV, -1.0);

    // The row caps the level, less the penalised excess, at the maximum cover column. The cover
    // pass leaves that column open under the same two conditions that delete the row here.
    if (b->relaxedConstraint != 1 && b->maxCover < LPInfinity) {
        SetRow(&b->iMaxC, 'L', 0.0);
        CostTerm(&b->iMaxC, &b->iStorageV, 1.0, b->cost);
        CostTerm(&b->iMaxC, &b->iStorageOverV, -1.0, b->overCost);
        LPSetCoefficient(&b->iMaxC, &b->iMaxCoverV, -1.0);
    } else {
        LPDeleteRow(&b->iMaxC);
    }

    // The unit factor comes from the output link if there is one, else from the input link, else
    // from the SA link itself.
    StorageLinkRow(node, s, out ? out : in ? in : s, &b->iStorageC, &b->iStorageV);

    // Demand flow + backorder - previous backorder = demand. With demand 30, a backlog of 5 and 25
    // delivered, the new backlog is 10.
    SetRow(&b->iBackorderConserveC, 'E', b->demand);
    LPSetCoefficient(&b->iBackorderConserveC, &b->iDemandFlowV, 1.0);
    CostTerm(&b->iBackorderConserveC, &b->iBackorderV, 1.0, b->underCost);
    // The previous backorder column is set only if its under cost is priced, so the same test
    // guards its use here.
    if (prev && Priced(prev->underCost)) LPSetCoefficient(&b->iBackorderConserveC, &prev->iBackorderV, -1.0);
    return 0;
}

// The cover sum of "Demand" from bucket b.
double DemandCoverSum(StorageCoverBkt* b, double cover) {
    // With demands 10, 20 and 30 in the three following buckets, a cover of 2.5 gives 10 + 20 + 15
    // = 45. A cover of zero or less gives 0.
    double sum = 0.0;
    for (const CoverTerm& t : CoverSumTerms(b, cover)) sum += t.weight * static_cast<StorageCoverBkt*>(t.bucket)->demand;
    return sum;
}

enum class CoverTarget { Minimum, Safety, Maximum };

// Gives one cover column its meaning, either by an equality row over later outflow columns or by
// fixing both bounds at a constant. In the constant cases the row is deleted, so a row from an
// earlier generation does not remain.
void CoverTargetEntries(StorageCoverBkt* b, CoverTarget target, double c, bool hasOut) {
    int32_t* column = target == CoverTarget::Minimum ? &b->iMinCoverV
                      : target == CoverTarget::Safety ? &b->iSafetyCoverV
                                                      : &b->iMaxCoverV;
    int32_t* row = target == CoverTarget::Minimum ? &b->iMinCoverC
                   : target == CoverTarget::Safety ? &b->iSafetyCoverC
                                                   : &b->iMaxCoverC;
    const bool relaxed = b->relaxedConstraint == 1;
    if (target == CoverTarget::Maximum) {
        if (relaxed || c >= LPInfinity) {
            LPDeleteRow(row);  // no maximum: the column keeps [0, 1e20]
            return;
        }
        // Without out arcs there is no outflow column to sum, so demand data supplies a constant.
        // A maximum of practically zero is also fixed this way, which avoids a row of tiny
        // coefficients.
        if (c <= 1e-5 || !hasOut) {
            const double q = DemandCoverSum(b, c);
            LPSetColumnBounds(column, q, q);
            LPDeleteRow(row);
            return;
        }
    } else {
        // Fixing the column at 0 makes the minimum or safety row harmless, since level and
        // shortfall are never negative. The negated test also catches a value that is not a
        // number.
        if (relaxed || !(c > 0.0)) {
            LPSetColumnBounds(column, 0.0, 0.0);
            LPDeleteRow(row);
            return;
        }
        if (!hasOut) {
            const double q = DemandCoverSum(b, c);
            LPSetColumnBounds(column, q, q);
            LPDeleteRow(row);
            return;
        }
    }
    // The weighted outflow of the covered buckets minus the column equals zero, so the target
    // moves with the outflow the solver chooses.
    SetRow(row, 'E', 0.0);
    for (const CoverTerm& t : CoverSumTerms(b, c))
        LPSetCoefficient(row, &static_cast<StorageCoverBkt*>(t.bucket)->iOutflowV, t.weight);
    LPSetCoefficient(row, column, -1.0);
}

int StorageCoverLocalCostsAndBounds(GenContext* context, LoadSave* object) {
    auto* node = reinterpret_cast<Node*>(object);
    if (!HasAttachLinks(node)) return VirtDropLPEntries(context, object);
    auto* b = CurrentOf<StorageCoverLocalBkt>(node);
    auto* o = reinterpret_cast<LoadSave*>(b);
    const bool maxInCover = b->maxInCover == 1;
    // The cap at the maximum comes last and therefore wins. With minimum 10, safety 4 and maximum
    // 6 in cover, safety goes to 10 and then to 6, and the minimum is lowered to 6 afterwards. A
    // maximum that is a plain quantity is not compared with periods.
    auto safetyRules = [&](double* field) {
        if (*field >= LPInfinity) CorrectValue(o, field, 100.0);
        if (*field < b->minCover) CorrectValue(o, field, b->minCover);
        if (maxInCover && b->max < *field) CorrectValue(o, field, b->max);
    };
    safetyRules(&b->safetyCover);
    if (SeriesIs(context, "Safety Cover 1")) safetyRules(&b->safetyCover1);
    if (SeriesIs(context, "Safety Cover 2")) safetyRules(&b->safetyCover2);
    const double s = SafetyCoverOf(context, b);
    if (b->minCover > s) CorrectValue(o, &b->minCover, s);
    if (maxInCover && b->max < s) CorrectValue(o, &b->max, s);
    if (b->cost < 0.0) CorrectValue(o, &b->cost, 0.0);
    if (b->riskCost < 0.0) CorrectValue(o, &b->riskCost, 0.0);
    if (b->cost >= LPInfinity) CorrectValue(o, &b->cost, 100.0);
    if (b->riskCost >= LPInfinity) CorrectValue(o, &b->riskCost, 100.0);
    // Penalties are checked against the larger of the two costs, so the result does not depend on
    // which one the exchange puts in force.
    const double m = std::max(b->cost, b->riskCost);
    CorrectPenaltyNotAbove(o, &b->overCost, m);
    if (b->safetyCost > LPInfinity) CorrectValue(o, &b->safetyCost, 100.0);
    CorrectPenaltyNotAbove(o, &b->safetyCost, m);
    if (b->underCost < b->safetyCost) CorrectValue(o, &b->underCost, b->safetyCost);

    ExchangeRiskCost(context, &b->cost, &b->riskCost);
    SetColumnIfPriced(&b->iStorageV, b->cost, 0.0, LPInfinity);
    SetPenaltyColumn(&b->iStorageOverV, b->overCost, b->cost);
    if (Priced(b->underCost))
        SetColumnIfPriced(&b->iStorageUnderV, b->underCost - b->safetyCost, 0.0, LPInfinity);
    else
        LPDeleteColumn(&b->iStorageUnderV);
    SetColumnIfPriced(&b->iSafetyUnderV, b->safetyCost, 0.0, LPInfinity);
    SetColumnIfPriced(&b->iBackorderV, b->underCost, 0.0, LPInfinity);
    SetColumn(&b->iOutflowV, 0.0, 0.0, LPInfinity);
    // Without a maximum (relaxed, or "Max" at infinity) the column is in no row: fixed at 0, not at
    // the cover of an infinite maximum, which the loader would have to cut down as a correction.
    const bool noMaximum = b->relaxedConstraint == 1 || b->max >= LPInfinity;
    const double q = CoverPeriodsToQuantity(b, noMaximum ? 0.0 : b->max);
    SetColumn(&b->iMaxCoverV, 0.0, q, q);
    ExchangeRiskCost(context, &b->cost, &b->riskCost);
    return 0;
}

int StorageCoverLocalConstraints(GenContext* context, LoadSave* object) {
    auto* node = reinterpret_cast<Node*>(object);
    if (!HasAttachLinks(node)) return 0;
    auto* b = CurrentOf<StorageCoverLocalBkt>(node);
    StorageCoverLocalBkt* prev = Prev(b);
    AttachLink* s = FindSALink(node);
    AttachLink* in = LastLinkOtherThanSA(node, true);
    AttachLink* out = LastLinkOtherThanSA(node, false);
    const double fIn = LinkFactor(node, in);
    const bool relaxed = b->relaxedConstraint == 1;

    // Defines outflow as demand flow plus the out arcs divided by the input link's factor. Unlike
    // StorageCover, it counts what is delivered now, not the full demand.
    SetRow(&b->iOutFlowC, 'E', 0.0);
    LPSetCoefficient(&b->iOutFlowC, &b->iOutflowV, -fIn);
    if (out) AddArcsOnLinkToRow(out, &b->iOutFlowC, 1.0);
    LPSetCoefficient(&b->iOutFlowC, &b->iDemandFlowV, fIn);

    StorageLinkRow(node, s, s, &b->iStorageC, &b->iStorageV);

    // New level = previous level + input + inject - outflow. Demand flow has no term of its own
    // because the outflow already contains it.
    SetRow(&b->iConserveC, 'E', b->inject);
    LPSetCoefficient(&b->iConserveC, &b->iStorageV, 1.0);
    if (in) AddArcsOnLinkToRow(in, &b->iConserveC, -1.0 / fIn);
    LPSetCoefficient(&b->iConserveC, &b->iOutflowV, 1.0);
    if (prev) LPSetCoefficient(&b->iConserveC, &prev->iStorageV, -1.0);

    SetRow(&b->iDemandFlowC, 'E', b->demand);
    LPSetCoefficient(&b->iDemandFlowC, &b->iDemandFlowV, 1.0);
    CostTerm(&b->iDemandFlowC, &b->iBackorderV, 1.0, b->underCost);
    if (prev && Priced(prev->underCost)) LPSetCoefficient(&b->iDemandFlowC, &prev->iBackorderV, -1.0);

    // The right-hand side is a constant, computed from demand data. A relaxed bucket keeps the row
    // with 0, which nonnegative columns satisfy anyway.
    SetRow(&b->iStorageUnderC, 'G', relaxed ? 0.0 : CoverPeriodsToQuantity(b, b->minCover));
    CostTerm(&b->iStorageUnderC, &b->iStorageUnderV, 1.0, b->underCost);
    LPSetCoefficient(&b->iStorageUnderC, &b->iStorageV, 1.0);

    SetRow(&b->iSafetyUnderC, 'G', relaxed ? 0.0 : CoverPeriodsToQuantity(b, SafetyCoverOf(context, b)));
    LPSetCoefficient(&b->iSafetyUnderC, &b->iSafetyUnderV, 1.0);
    LPSetCoefficient(&b->iSafetyUnderC, &b->iStorageV, 1.0);

    if (!relaxed && b->max < LPInfinity) {
        if (b->maxInCover == 1) {
            SetRow(&b->iStorageOverC, 'L', 0.0);
            CostTerm(&b->iStorageOverC, &b->iStorageOverV, -1.0, b->overCost);
            LPSetCoefficient(&b->iStorageOverC, &b->iStorageV, 1.0);
            LPSetCoefficient(&b->iStorageOverC, &b->iMaxCoverV, -1.0);
        } else {
            // The same limit with signs reversed, for a maximum given as a quantity. With a
            // maximum of 80 and a level of 100, the excess must be at least 20.
            SetRow(&b->iStorageOverC, 'G', -b->max);
            CostTerm(&b->iStorageOverC, &b->iStorageOverV, 1.0, b->overCost);
            LPSetCoefficient(&b->iStorageOverC, &b->iStorageV, -1.0);
        }
    } else {
        LPDeleteRow(&b->iStorageOverC);
    }
    return 0;
}

}  // namespace

int CoverConstraintsPass(GenContext* context, LoadSave* object) {
    if (object->classId != ClassStorageCover) return 0;
    auto* node = reinterpret_cast<Node*>(object);
    if (!HasAttachLinks(node)) return 0;
    const bool hasOut = NodeHasOutArcs(node);
    // Run this after the other routines have handled all buckets of the node, because each target
    // reads outflow columns of later buckets.
    for (auto* b = reinterpret_cast<StorageCoverBkt*>(node->firstBucket); b; b = Next(b)) {
        CoverTargetEntries(b, CoverTarget::Minimum, b->minCover, hasOut);
        CoverTargetEntries(b, CoverTarget::Safety, SafetyCoverOf(context, b), hasOut);
        CoverTargetEntries(b, CoverTarget::Maximum, b->maxCover, hasOut);
    }
    return 0;
}

int CallCoverConstraintsPass(void* context, void* node) {
    return CoverConstraintsPass(static_cast<GenContext*>(context), static_cast<LoadSave*>(node));
}

// Only the per-node routines go into the class table; the cover pass has to be called separately.
void InstallCoverGenerators() {
    SysDesc* t = LSTable();
    LSSetMethod(t, ClassStorageCover, SlotGenCostsAndBounds, reinterpret_cast<LSMethod>(StorageCoverCostsAndBounds));
    LSSetMethod(t, ClassStorageCover, SlotGenConstraints, reinterpret_cast<LSMethod>(StorageCoverConstraints));
    LSSetMethod(t, ClassStorageCoverLocal, SlotGenCostsAndBounds,
                reinterpret_cast<LSMethod>(StorageCoverLocalCostsAndBounds));
    LSSetMethod(t, ClassStorageCoverLocal, SlotGenConstraints, reinterpret_cast<LSMethod>(StorageCoverLocalConstraints));
}
