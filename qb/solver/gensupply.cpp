// Generators of the nodes that source or sink a commodity and may hold it over to the next period:
// Supply, Demand and Stock. The quantity that flows is split into an amount held between the
// bucket's Min and Max plus a penalised excess minus a penalised shortfall; a storage column
// carries stock into the next period's balance row.
#include <algorithm>
#include <cstring>

#include "kernel/noderecords.h"
#include "solver/generators.h"
#include "solver/matgen.h"

namespace {

// T has to match the node's class, because the cast is unchecked. A null result means there is no
// current bucket, and each generator then returns 0 without touching the LP.
template <typename T>
T* CurrentBucket(LoadSave* node) {
    return reinterpret_cast<T*>(reinterpret_cast<Node*>(node)->currentBucket);
}

// Null when the bucket has no predecessor; callers test for that before linking stock between
// periods.
template <typename T>
T* Previous(T* bucket) {
    return reinterpret_cast<T*>(PreviousBucket(&bucket->base));
}

LoadSave* Obj(void* bucket) { return static_cast<LoadSave*>(bucket); }

// Shared by Supply and Demand; the Stock generators run without this test.
bool SupplyHasAttachLinks(LoadSave* node) { return reinterpret_cast<Node*>(node)->attachFirst != nullptr; }

// The corrections of Cost and Risk Adjusted Cost shared by Supply and Demand.
template <typename B>
void CorrectCosts(B* b) {
    CorrectInfiniteCost(Obj(b), &b->cost);
    CorrectInfiniteCost(Obj(b), &b->riskCost);
}

// The flow row of a split quantity: sign * (amount + over - under) - sign * flow = 0.
void SplitRow(int32_t* row, int32_t* flow, int32_t* amount, int32_t* over, int32_t* under, double sign) {
    // With sign 1, min 50 and max 100, a flow of 120 is met by amount 100 and over 20, a flow of
    // 30 by amount 50 and under 20. Sign -1 negates every coefficient, which leaves the solutions
    // alone but flips the sign of the row's dual value.
    SetRow(row, 'E', 0.0);
    // The amount column comes from an unconditional SetColumn in the costs step. The other three
    // come from SetColumnIfPriced or SetPenaltyColumn, hence AddExistingColumn for them.
    LPSetCoefficient(row, amount, sign);
    AddExistingColumn(row, over, sign);
    AddExistingColumn(row, under, -sign);
    AddExistingColumn(row, flow, -sign);
}

}  // namespace

// ---- Supply.

int SupplyCostsAndBounds(GenContext* context, LoadSave* node) {
    if (!SupplyHasAttachLinks(node)) return VirtDropLPEntries(context, node);
    auto* b = CurrentBucket<SupplyBkt>(node);
    if (!b) return 0;
    CorrectCosts(b);
    // The penalties are checked against the larger cost, so the check holds whichever of the two
    // prices the flow: with cost 5 and risk cost 8 they are compared with 8.
    const double m = std::max(b->cost, b->riskCost);
    CorrectPenaltyNotAbove(Obj(b), &b->overCost, m);
    CorrectPenaltyNotAbove(Obj(b), &b->underCost, m);
    CorrectMaxBelowMin(Obj(b), &b->max, b->min);
    CorrectMaxBelowMin(Obj(b), &b->storageMax, b->storageMin);
    // Between this call and the matching one at the end, b->cost is the cost the LP gets. The
    // corrections come before it so that they work on the fields in their own places, and a return
    // in between would skip the second exchange.
    ExchangeRiskCost(context, &b->cost, &b->riskCost);

    const bool fixed = IsHeldFixed(b, b->fix);
    // A held flow gets equal bounds, so used 40 gives [40, 40]; otherwise it is free from 0
    // upwards.
    SetColumnIfPriced(&b->iFlowV, b->cost, fixed ? b->used : 0.0, fixed ? b->used : LPInfinity);
    // Relaxed, the amount alone can take up any flow, so Min and Max no longer bind. Otherwise
    // std::min keeps the lower bound from passing the upper: min 80 with max 50 gives [50, 50].
    if (b->relaxedConstraint) SetColumn(&b->iAmountV, 0.0, 0.0, LPInfinity);
    else SetColumn(&b->iAmountV, 0.0, std::min(b->min, b->max), b->max);
    SetPenaltyColumn(&b->iOverV, b->overCost, b->cost);
    SetPenaltyColumn(&b->iUnderV, b->underCost, b->cost);
    SetColumnIfPriced(&b->iStorageV, b->storageCost, std::min(b->storageMin, b->storageMax), b->storageMax);

    ExchangeRiskCost(context, &b->cost, &b->riskCost);
    return 0;
}

int SupplyConstraints(GenContext* context, LoadSave* node) {
    if (!SupplyHasAttachLinks(node)) return VirtDropLPEntries(context, node);
    auto* b = CurrentBucket<SupplyBkt>(node);
    if (!b) return 0;
    // The factor scales the node's own columns, while arcs enter the balance with plain 1 or -1.
    // With factor 2 and no storage, a flow of 10 feeds arcs totalling 20.
    const double f = NodeUnitFactor(reinterpret_cast<Node*>(node));
    SplitRow(&b->iFlowC, &b->iFlowV, &b->iAmountV, &b->iOverV, &b->iUnderV, 1.0);

    SetRow(&b->iConserveC, 'E', 0.0);
    AddExistingColumn(&b->iConserveC, &b->iFlowV, f);
    AddArcsOutOfNodeToRow(reinterpret_cast<Node*>(node), &b->iConserveC, -1.0);
    // The first period has no predecessor, so no opening stock enters its balance.
    if (SupplyBkt* prev = Previous(b)) AddExistingColumn(&b->iConserveC, &prev->iStorageV, f);
    AddExistingColumn(&b->iConserveC, &b->iStorageV, -f);
    return 0;
}

// ---- Demand.

namespace {
enum class Series { Range, Demand1, Demand2 };
// The names must match exactly, case and space included; any other name selects the Min to Max
// range.
Series DemandSeriesOf(const GenContext* context) {
    const char* s = CurrentDemandSeries(context);
    if (std::strcmp(s, "Demand 1") == 0) return Series::Demand1;
    if (std::strcmp(s, "Demand 2") == 0) return Series::Demand2;
    return Series::Range;
}
}  // namespace

int DemandCostsAndBounds(GenContext* context, LoadSave* node) {
    if (!SupplyHasAttachLinks(node)) return VirtDropLPEntries(context, node);
    auto* b = CurrentBucket<DemandBkt>(node);
    if (!b) return 0;
    const Series series = DemandSeriesOf(context);
    CorrectCosts(b);
    // The fixed series never read min and max, so these are corrected only when they bound the
    // amount.
    if (series == Series::Range) CorrectMaxBelowMin(Obj(b), &b->max, b->min);
    CorrectMaxBelowMin(Obj(b), &b->storageMax, b->storageMin);
    const double m = std::max(b->cost, b->riskCost);
    CorrectPenaltyNotAbove(Obj(b), &b->underCost, m);
    CorrectPenaltyNotAbove(Obj(b), &b->overCost, m);
    ExchangeRiskCost(context, &b->cost, &b->riskCost);

    const bool fixed = IsHeldFixed(b, b->fix);
    SetColumnIfPriced(&b->iFlowV, b->cost, fixed ? b->satisfied : 0.0, fixed ? b->satisfied : LPInfinity);
    switch (series) {
    // Equal bounds pin the amount to the demand, and any deviation must go through the penalty
    // columns: demand 100 with 90 satisfied needs under 10.
    case Series::Demand1: SetColumn(&b->iAmountV, 0.0, b->demand1, b->demand1); break;
    case Series::Demand2: SetColumn(&b->iAmountV, 0.0, b->demand2, b->demand2); break;
    case Series::Range: SetColumn(&b->iAmountV, 0.0, std::min(b->min, b->max), b->max); break;
    }
    SetPenaltyColumn(&b->iOverV, b->overCost, b->cost);
    SetPenaltyColumn(&b->iUnderV, b->underCost, b->cost);
    SetColumnIfPriced(&b->iStorageV, b->storageCost, std::min(b->storageMin, b->storageMax), b->storageMax);

    // Puts the two costs back in their own fields once all columns are priced.
    ExchangeRiskCost(context, &b->cost, &b->riskCost);
    return 0;
}

int DemandConstraints(GenContext* context, LoadSave* node) {
    if (!SupplyHasAttachLinks(node)) return VirtDropLPEntries(context, node);
    auto* b = CurrentBucket<DemandBkt>(node);
    if (!b) return 0;
    const double f = NodeUnitFactor(reinterpret_cast<Node*>(node));
    // The sign is opposite to Supply's, as the flow also enters the balance row below with the
    // opposite sign.
    SplitRow(&b->iFlowC, &b->iFlowV, &b->iAmountV, &b->iOverV, &b->iUnderV, -1.0);

    SetRow(&b->iConserveC, 'E', 0.0);
    AddExistingColumn(&b->iConserveC, &b->iFlowV, -f);
    // Arcs in plus old stock equal flow plus new stock. With factor 1, arcs 100 and old stock 10
    // cover flow 80 and leave 30.
    AddArcsIntoNodeToRow(reinterpret_cast<Node*>(node), &b->iConserveC, 1.0);
    if (DemandBkt* prev = Previous(b)) AddExistingColumn(&b->iConserveC, &prev->iStorageV, f);
    AddExistingColumn(&b->iConserveC, &b->iStorageV, -f);
    return 0;
}

// ---- Stock.

int StockCostsAndBounds(GenContext*, LoadSave* node) {
    // Stock has a single cost per side and no risk cost, so nothing is exchanged and each side's
    // penalties are checked against that side's cost.
    auto* b = CurrentBucket<StockBkt>(node);
    if (!b) return 0;
    LoadSave* o = Obj(b);
    CorrectInfiniteCost(o, &b->supCost);
    CorrectInfiniteCost(o, &b->demCost);
    CorrectMaxBelowMin(o, &b->maximumSupply, b->minimumSupply);
    CorrectMaxBelowMin(o, &b->maximumDemand, b->minimumDemand);
    CorrectMaxBelowMin(o, &b->maximumStorage, b->storMin);
    CorrectPenaltyNotAbove(o, &b->demUnderCost, b->demCost);
    CorrectPenaltyNotAbove(o, &b->demOverCost, b->demCost);
    CorrectPenaltyNotAbove(o, &b->supUnderCost, b->supCost);
    CorrectPenaltyNotAbove(o, &b->supOverCost, b->supCost);

    const bool supFixed = IsHeldFixed(b, b->supFix);
    SetColumnIfPriced(&b->iFlowVs, b->supCost, supFixed ? b->supUsed : 0.0, supFixed ? b->supUsed : LPInfinity);
    SetColumn(&b->iAmountVs, 0.0, std::min(b->minimumSupply, b->maximumSupply), b->maximumSupply);
    SetPenaltyColumn(&b->iOverVs, b->supOverCost, b->supCost);
    SetPenaltyColumn(&b->iUnderVs, b->supUnderCost, b->supCost);

    // The demand side is held by its own flag, independently of the supply side.
    const bool demFixed = IsHeldFixed(b, b->demFix);
    SetColumnIfPriced(&b->iFlowVd, b->demCost, demFixed ? b->demSatisfied : 0.0,
                      demFixed ? b->demSatisfied : LPInfinity);
    SetColumn(&b->iAmountVd, 0.0, std::min(b->minimumDemand, b->maximumDemand), b->maximumDemand);
    SetPenaltyColumn(&b->iOverVd, b->demOverCost, b->demCost);
    SetPenaltyColumn(&b->iUnderVd, b->demUnderCost, b->demCost);
    // Both sides share this one storage column.
    SetColumnIfPriced(&b->iStorageVd, b->storCost, std::min(b->storMin, b->maximumStorage), b->maximumStorage);
    return 0;
}

int StockConstraints(GenContext*, LoadSave* node) {
    auto* b = CurrentBucket<StockBkt>(node);
    if (!b) return 0;
    Node* n = reinterpret_cast<Node*>(node);
    const double f = NodeUnitFactor(n);
    SplitRow(&b->iFlowCs, &b->iFlowVs, &b->iAmountVs, &b->iOverVs, &b->iUnderVs, 1.0);
    SplitRow(&b->iFlowCd, &b->iFlowVd, &b->iAmountVd, &b->iOverVd, &b->iUnderVd, -1.0);

    // One row balances both sides and the arcs. With factor 1, arcs in 50, supply 20 and old stock
    // 10 make 80, which covers demand 60, arcs out 5 and new stock 15.
    SetRow(&b->iConserveCd, 'E', 0.0);
    AddArcsIntoNodeToRow(n, &b->iConserveCd, 1.0);
    AddArcsOutOfNodeToRow(n, &b->iConserveCd, -1.0);
    AddExistingColumn(&b->iConserveCd, &b->iFlowVs, f);
    AddExistingColumn(&b->iConserveCd, &b->iFlowVd, -f);
    if (StockBkt* prev = Previous(b)) AddExistingColumn(&b->iConserveCd, &prev->iStorageVd, f);
    AddExistingColumn(&b->iConserveCd, &b->iStorageVd, -f);
    return 0;
}
