// Generators of Storage (stock carried from period to period between minimum, safety and maximum
// levels, published on "-Storage Level") and StorageDemand (a storage that also serves a demand of
// its own, with backorders carried to later periods).
#include <algorithm>
#include <cstring>

#include "kernel/classids.h"
#include "solver/gen_families_int.h"

using namespace genfam;

namespace {

// The safety level in force: "Safety", or the series field the current series names.
double SafetyLevel(const GenContext* context, const StorageBkt* b) {
    // The names must match exactly; any other text, an empty one included, falls back to the plain
    // safety field.
    const char* series = SafetySeries(context);
    if (std::strcmp(series, "Safety Stock 1") == 0) return b->safetyStock1;
    if (std::strcmp(series, "Safety Stock 2") == 0) return b->safetyStock2;
    return b->safety;
}

void StorageCostsAndBounds(GenContext* context, StorageBkt* b) {
    auto* o = reinterpret_cast<LoadSave*>(b);
    CorrectStockingCosts(b);
    // The corrections run upward so that min <= safety level in force <= max holds at the end.
    // With min 10, safety 5 and max 8, safety becomes 10 first and max then follows to 10. Raising
    // max earlier would compare it with an uncorrected level.
    if (b->safety < b->min) CorrectValue(o, &b->safety, b->min);
    const char* series = SafetySeries(context);
    if (std::strcmp(series, "Safety Stock 1") == 0 && b->safetyStock1 < b->min)
        CorrectValue(o, &b->safetyStock1, b->min);
    if (std::strcmp(series, "Safety Stock 2") == 0 && b->safetyStock2 < b->min)
        CorrectValue(o, &b->safetyStock2, b->min);
    const double s = SafetyLevel(context, b);
    if (b->max < s) CorrectValue(o, &b->max, s);
    // Below the minimum a unit pays both the safety cost and the shortfall column, which is priced
    // at the difference. With safety cost 5 and under cost 8 that is 5 + 3 = 8. An under cost
    // below the safety cost would make the difference negative, so it is raised.
    if (b->underCost < b->safetyCost) CorrectValue(o, &b->underCost, b->safetyCost);

    ExchangeRiskCost(context, &b->cost, &b->riskCost);
    SetColumnIfPriced(&b->iStorageV, b->cost, 0.0, LPInfinity);
    // The over column is priced relative to the storage cost, so it goes together with the level
    // column.
    if (Priced(b->cost))
        SetPenaltyColumn(&b->iStorageOverV, b->overCost, b->cost);
    else
        LPDeleteColumn(&b->iStorageOverV);
    SetColumnIfPriced(&b->iSafetyUnderV, b->safetyCost, 0.0, LPInfinity);
    StorageUnderColumn(b);
    ExchangeRiskCost(context, &b->cost, &b->riskCost);
}

// The rows both storage types share; r is the balance row's right-hand side.
void StorageConstraintsCommon(GenContext* context, Node* node, StorageBkt* b, double r) {
    AttachLink* s = FindSALink(node);
    AttachLink* in = LastLinkOtherThanSA(node, true);
    AttachLink* out = LastLinkOtherThanSA(node, false);
    const bool relaxed = b->relaxedConstraint == 1;

    // Stock at the end is the stock before plus arrivals less departures less r. With r = -5, 50
    // carried in, 30 arriving and 60 leaving, 25 remain. The link factors bring both sides to the
    // unit of the level.
    SetRow(&b->iConserveC, 'E', r);
    if (in) AddArcsOnLinkToRow(in, &b->iConserveC, 1.0 / LinkFactor(node, in));
    if (out) AddArcsOnLinkToRow(out, &b->iConserveC, -1.0 / LinkFactor(node, out));
    // The first bucket has no predecessor, so its supply comes from arcs and the right-hand side
    // alone. For a StorageDemand the chain leads to the predecessor's StorageBkt part, which must
    // lie at the start of its bucket.
    if (StorageBkt* prev = Prev(b)) LPSetCoefficient(&b->iConserveC, &prev->iStorageV, 1.0);
    CostTerm(&b->iConserveC, &b->iStorageV, -1.0, b->cost);

    // Relaxing sets the right-hand side to 0 and keeps the row, so the shortfall column is no
    // longer needed to satisfy it.
    SetRow(&b->iSafetyUnderC, 'G', relaxed ? 0.0 : SafetyLevel(context, b));
    CostTerm(&b->iSafetyUnderC, &b->iStorageV, 1.0, b->cost);
    CostTerm(&b->iSafetyUnderC, &b->iSafetyUnderV, 1.0, b->safetyCost);

    SetRow(&b->iMinC, 'G', relaxed ? 0.0 : b->min);
    CostTerm(&b->iMinC, &b->iStorageV, 1.0, b->cost);
    CostTerm(&b->iMinC, &b->iStorageUnderV, 1.0, b->underCost);

    // A maximum of 100 and a level of 120 need 20 in the over column; if that column is gone, the
    // maximum is hard.
    if (!relaxed && b->max < LPInfinity) {
        SetRow(&b->iMaxC, 'L', b->max);
        CostTerm(&b->iMaxC, &b->iStorageV, 1.0, b->cost);
        CostTerm(&b->iMaxC, &b->iStorageOverV, -1.0, b->overCost);
    } else {
        LPDeleteRow(&b->iMaxC);
    }

    StorageLinkRow(node, s, out ? out : in ? in : s, &b->iStorageC, &b->iStorageV);
}

int StorageGenCostsAndBounds(GenContext* context, LoadSave* object) {
    auto* node = reinterpret_cast<Node*>(object);
    if (!HasAttachLinks(node)) return VirtDropLPEntries(context, object);
    StorageCostsAndBounds(context, CurrentOf<StorageBkt>(node));
    return 0;
}

int StorageConstraints(GenContext* context, LoadSave* object) {
    auto* node = reinterpret_cast<Node*>(object);
    auto* b = CurrentOf<StorageBkt>(node);
    StorageConstraintsCommon(context, node, b, -b->inject);
    return 0;
}

int StorageDemandCostsAndBounds(GenContext* context, LoadSave* object) {
    auto* node = reinterpret_cast<Node*>(object);
    if (!HasAttachLinks(node)) return VirtDropLPEntries(context, object);
    auto* b = CurrentOf<StorageDemandBkt>(node);
    auto* o = reinterpret_cast<LoadSave*>(b);
    CorrectInfiniteCost(o, &b->revenue);
    StorageCostsAndBounds(context, &b->base);
    const bool rac = context && context->root && context->root->useRACForRevenue;
    const double revenue = rac ? b->base.riskCost : b->revenue;
    // A backordered unit costs the under cost plus the revenue, and serving demand earns the
    // revenue back as a negative cost. With revenue 100 and under cost 5, each unit costs 105 for
    // every period it stays open.
    if (Priced(b->base.underCost))
        SetColumnIfPriced(&b->iBackorderV, b->base.underCost + revenue, 0.0, LPInfinity);
    else
        LPDeleteColumn(&b->iBackorderV);
    SetColumnIfPriced(&b->iDemandFlowV, -revenue, 0.0, LPInfinity);
    return 0;
}

int StorageDemandConstraints(GenContext* context, LoadSave* object) {
    auto* node = reinterpret_cast<Node*>(object);
    auto* b = CurrentOf<StorageDemandBkt>(node);
    StorageConstraintsCommon(context, node, &b->base, -b->base.inject);
    // The shared part must run first, because it sets up the balance row that the demand now draws
    // on.
    LPSetCoefficient(&b->base.iConserveC, &b->iDemandFlowV, -1.0);
    // Served flow plus new backorder equals demand plus the backorder carried in. With demand 10
    // and 7 served, 3 stay open, and a demand of 4 in the next period makes 7 to serve or carry
    // on. Without a backorder column the full amount must be served at once.
    SetRow(&b->iBackorderConserveC, 'E', b->demand);
    LPSetCoefficient(&b->iBackorderConserveC, &b->iDemandFlowV, 1.0);
    CostTerm(&b->iBackorderConserveC, &b->iBackorderV, 1.0, b->base.underCost);
    StorageDemandBkt* prev = Prev(b);
    // The predecessor's under cost is tested, not this bucket's, because it decides whether the
    // predecessor has a backorder column.
    if (prev && Priced(prev->base.underCost)) LPSetCoefficient(&b->iBackorderConserveC, &prev->iBackorderV, -1.0);
    return 0;
}

}  // namespace

void InstallStorageGenerators() {
    SysDesc* t = LSTable();
    LSSetMethod(t, ClassStorage, SlotGenCostsAndBounds, reinterpret_cast<LSMethod>(StorageGenCostsAndBounds));
    LSSetMethod(t, ClassStorage, SlotGenConstraints, reinterpret_cast<LSMethod>(StorageConstraints));
    LSSetMethod(t, ClassStorageDemand, SlotGenCostsAndBounds, reinterpret_cast<LSMethod>(StorageDemandCostsAndBounds));
    LSSetMethod(t, ClassStorageDemand, SlotGenConstraints, reinterpret_cast<LSMethod>(StorageDemandConstraints));
}
