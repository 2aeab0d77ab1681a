// Field change checks (class method 11) of the buckets of the cost-bearing node types: Supply,
// Demand, Machine (MachineDelta, Crew, Tool), Monitor, Controller, Stock, Storage (StorageDemand),
// StorageCover and StorageCoverLocal. Each body applies the shared rules in its class's order.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "kernel/checkbodies_int.h"
#include "kernel/checkrules_int.h"
#include "kernel/kernelutil_int.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"

using namespace checks;

namespace {


// The rules of Machine, Monitor and Controller after their own penalty rules: the typed risk
// adjusted cost, then rule 9 exactly (rate 1 without a currency).
template <typename T>
void RiskAndCoupling(Check& c, T* b, Node* node) {
    // The typed risk adjusted cost is settled before the coupling, because the coupling takes both
    // riskCost and riskCostChanged and must see the corrected values.
    TypedRiskCost(c, b->riskCost, b->cost, b->riskCostChanged, node->riskStrategy);
    LazyRate rate(&b->base, node->currency);
    // The braces fill a Money by position: cost, cost in currency, revenue, revenue in currency.
    // All four are double pointers, so a swapped pair would still compile.
    CostCoupling(c, {&b->cost, &b->costInCurrency, &b->revenue, &b->revenueInCurrency}, b->riskCost,
                 b->riskCostChanged, node->riskStrategy, rate, &b->overCost, &b->underCost);
}

// The storage buckets: the fields the rules name, with the series names that choose the safety
// level in force.
struct StorageFields {
    // These are pointers into the bucket and not copies: a rule recognises the changed field by
    // its address and writes the correction back through the same pointer.
    double* min;
    double* safety;
    double* max;
    double* series1;
    double* series2;
    double* cost;
    double* costInCurrency;
    double* riskCost;
    int32_t* flag;
    double* underCost;
    double* safetyCost;
    double* overCost;
    // The two names are compared as whole, case-sensitive text with the model's series name, so
    // each must match its spelling exactly.
    const char* series1Name;
    const char* series2Name;
};

// The series field in force when the model's Safety Stock Series names one, else null.
double* SeriesField(const StorageFields& f) {
    // The model's choice is read on each call. No name, or one that matches neither field (such as
    // "Baseline"), leaves the plain safety field in force.
    const char* series = ModelSafetyStockSeries();
    if (!series) return nullptr;
    if (std::strcmp(series, f.series1Name) == 0) return f.series1;
    if (std::strcmp(series, f.series2Name) == 0) return f.series2;
    return nullptr;
}
// The safety level in force, looked up anew each time so a corrected safety field counts at once.
double SafetyInForce(const StorageFields& f) {
    // With safety 50, series1 80 and the model naming series1, the level is 80. A series value of
    // 0 counts as level 0 and does not fall back to the safety field.
    double* s = SeriesField(f);
    return s ? *s : *f.safety;
}

// Rule 11 of the storage buckets: Cost and Cost in Currency, the risk rule, the raise.
// zeroNegative: a Cost computed from Cost in Currency below 0 sets the three to 0 first.
void StorageCoupling(Check& c, const StorageFields& f, const Bucket* bucket, Node* node, bool zeroNegative) {
    // Only one field has changed, so this flag also fixes the direction of the conversion: the
    // typed side is kept and the other side is computed from it.
    const bool fromCurrency = c.is(f.costInCurrency);
    if (!fromCurrency && !c.is(f.cost)) return;
    LazyRate rate(bucket, node->currency);
    // At rate 2 a typed Cost in Currency of 30 gives Cost 15, and a typed Cost of 15 gives 30.
    if (fromCurrency) *f.cost = *f.costInCurrency / rate.value();
    else *f.costInCurrency = rate.value() * *f.cost;
    // Needs the new Cost, so it follows the conversion, and it comes before the penalties because
    // they are measured against its result.
    RiskRule(*f.riskCost, *f.cost, *f.flag, node->riskStrategy);
    // At rate 2 a typed Cost in Currency of -30 gives Cost -15, and all three become 0. This has
    // to happen before top is taken, or the penalties would be raised from values that no longer
    // stand.
    if (zeroNegative && fromCurrency && *f.cost < 0) *f.cost = *f.costInCurrency = *f.riskCost = 0;
    // The penalties are raised against whichever cost is larger: Cost 15 with risk adjusted cost
    // 18 gives 18.
    double top = Larger(*f.cost, *f.riskCost);
    Raise(*f.overCost, top);
    Raise(*f.underCost, top);
}

// The shared body of Storage and StorageCover, which differ only in the fields and series names
// they pass in. The steps correct the bucket in place, so a later step sees what an earlier one
// left. Only one field has changed, so most steps do nothing in a given call.
uint8_t StorageRules(LoadSave* object, FieldRef* ref, const StorageFields& f) {
    auto* bucket = reinterpret_cast<Bucket*>(object);
    Node* node = OwnerNode(object);
    Check c(object, ref);
    // No changed address, or a bucket without an owner, accepts the change unchecked. The test
    // must precede every use of node, which is found from the owner.
    if (!c.changed || !reinterpret_cast<Bucket*>(object)->owner) return 1;
    // 1, 2: Min and Max against each other and against the safety level in force.
    UpperCut(c, *f.min);
    BoundPair(c, *f.min, *f.max, false);
    // The field being typed gives way, never the safety level: Min 60 against a level of 50
    // becomes 50.
    if (c.is(f.min) && *f.min > SafetyInForce(f)) { *f.min = SafetyInForce(f); c.corrected(); }
    // The mirror case: Max 40 against a level of 50 is lifted to 50.
    if (c.is(f.max) && *f.max < SafetyInForce(f)) { *f.max = SafetyInForce(f); c.corrected(); }
    // 3, 4.
    Cut(c, *f.cost);
    // A typed cost is cut here, ahead of the coupling at the end, so that whatever is computed
    // from it starts from the cut value.
    Cut(c, *f.riskCost);
    PenaltyFloor(c, *f.overCost, *f.cost, *f.riskCost, true);
    PenaltyFloor(c, *f.underCost, *f.cost, *f.riskCost, true);
    // 5: the safety fields not below Min.
    double* series = SeriesField(f);
    // The plain safety field is held to Min even while a series field is the level in force.
    if (c.is(f.safety) && *f.safety < *f.min) { *f.safety = *f.min; c.corrected(); }
    // Only the series field in force is held to the bounds. The other one is not tested, since
    // SeriesField does not return it.
    if (series && c.is(series) && *series < *f.min) { *series = *f.min; c.corrected(); }
    // 6.
    if (c.is(f.min) && *f.min > SafetyInForce(f)) { *f.min = SafetyInForce(f); c.corrected(); }
    // 7: the safety fields not above Max.
    if (c.is(f.safety) && *f.safety > *f.max) { *f.safety = *f.max; c.corrected(); }
    // The Max test follows the Min test, so if the two bounds contradict each other the value ends
    // at Max.
    if (series && c.is(series) && *series > *f.max) { *series = *f.max; c.corrected(); }
    // 8.
    if (c.is(f.max) && *f.max < SafetyInForce(f)) { *f.max = SafetyInForce(f); c.corrected(); }
    // 9: Safety Cost not above Under Cost.
    if (c.is(f.safetyCost) && *f.safetyCost > *f.underCost) { *f.safetyCost = *f.underCost; c.corrected(); }
    // The typed field yields in both directions. With Under Cost 20000 and Safety Cost 10000,
    // typing Safety Cost 25000 gives 20000, while typing Under Cost 5000 gives 10000.
    if (c.is(f.underCost) && *f.underCost < *f.safetyCost) { *f.underCost = *f.safetyCost; c.corrected(); }
    // 10, 11.
    TypedRiskCost(c, *f.riskCost, *f.cost, *f.flag, node->riskStrategy);
    // Runs last, so the partner cost and the penalties come from corrected values. With false, a
    // negative computed Cost is kept.
    StorageCoupling(c, f, bucket, node, false);
    return c.result;
}

// One side of a Stock bucket: its coupling without the risk step, the cut of a computed Cost, and
// the raise of its penalties above the new Cost.
void StockSide(Check& c, const Money& m, double& under, double& over, LazyRate& rate) {
    // Nothing below applies unless one of this side's four money fields changed. A change on the
    // other side of the bucket leaves here.
    Changed w = WhichMoney(c, m);
    if (w == Changed::None) return;
    Couple(c, m, rate.value());
    if (w != Changed::Cost) {
        // A result of 0 means the computed Cost stands; any other result is the Cost to use, and
        // the money fields are set again from it. A typed Cost is left out because the caller has
        // already cut it.
        double cut = CouplingCut(*m.cost);
        if (cut != 0.0) SetFromCost(m, cut, rate.value());
    }
    // The raise comes after the cut, so the penalties are measured against the Cost that is
    // finally stored.
    Raise(under, *m.cost);
    Raise(over, *m.cost);
}

// Keeps a typed Stock penalty above Cost alone; the risk adjusted cost plays no part. With
// positive set, the penalty also goes through the positive check afterwards.
void StockPenalty(Check& c, double& penalty, double cost, bool positive) {
    // Written as a negated "greater than" so that an equal penalty and a NaN are caught too. Cost
    // 10 with penalty 10 gives 11; Cost -5 with penalty -8 gives 6, because the absolute value is
    // used.
    if (c.is(&penalty) && !(penalty > cost)) { penalty = std::fabs(cost) + 1; c.corrected(); }
    if (positive) PositivePenalty(c, penalty);
}

}  // namespace

// Supply settles its bounds and costs first and couples the money fields last. Unlike Demand and
// Stock, it treats a node whose currency has no rate as a separate case.
uint8_t ValidateChange_SupplyBkt(LoadSave* object, FieldRef* ref) {
    auto* b = reinterpret_cast<SupplyBkt*>(object);
    Node* node = OwnerNode(object);
    Check c(object, ref);
    if (!c.changed || !reinterpret_cast<Bucket*>(object)->owner) return 1;
    UpperCut(c, b->min);
    BoundPair(c, b->min, b->max, false);
    Cut(c, b->cost);
    Cut(c, b->riskCost);
    PenaltyFloor(c, b->overCost, b->cost, b->riskCost, true);
    PenaltyFloor(c, b->underCost, b->cost, b->riskCost, true);
    // Under Cost gets the additional positive check here; in Demand it is Over Cost.
    PositivePenalty(c, b->underCost);
    UpperCut(c, b->storageMin);
    BoundPair(c, b->storageMin, b->storageMax, true);
    TypedRiskCost(c, b->riskCost, b->cost, b->riskCostChanged, node->riskStrategy);

    const Money m{&b->cost, &b->costInCurrency, &b->revenue, &b->revenueInCurrency};
    LazyRate rate(&b->base, node->currency);
    Changed w = WhichMoney(c, m);
    if (w != Changed::None) {
        if (!rate.found()) {
            // Without a currency only a changed Cost moves anything: its risk adjusted cost and
            // the penalties.
            if (w == Changed::Cost) {
                // The other three money fields stay as they are in this branch; only the risk
                // adjusted cost and the penalties follow the typed Cost.
                RiskRule(b->riskCost, b->cost, b->riskCostChanged, node->riskStrategy);
                Raise(b->overCost, b->riskCost);
                Raise(b->underCost, b->riskCost);
            }
        } else {
            Couple(c, m, rate.value());
            RiskRule(b->riskCost, b->cost, b->riskCostChanged, node->riskStrategy);
            // Cost itself counts only after a typed Cost in Currency. With Cost 20 and risk
            // adjusted cost 12, top is 20 in that case and 12 for the other three fields.
            double top = w == Changed::CostInCurrency ? Larger(b->cost, b->riskCost) : b->riskCost;
            Raise(b->overCost, top);
            Raise(b->underCost, top);
            if (w != Changed::Cost) {
                // The cut follows the raise, so the penalties are measured against the uncut Cost.
                // Demand cuts first and raises afterwards.
                double cut = CouplingCut(b->cost);
                if (cut != 0.0) {
                    SetFromCost(m, cut, rate.value());
                    // The risk adjusted cost always follows the cut here, while Demand does this
                    // only for some typed fields.
                    b->riskCost = cut;
                }
            }
        }
    }
    // Without a rate the storage cost and its currency partner are left as typed.
    if (CurrencyPairChanged(c, b->storageCost, b->storageCostInCurrency) && rate.found())
        CurrencyPair(c, b->storageCost, b->storageCostInCurrency, rate.value());
    return c.result;
}

// Demand couples its money fields even when no currency is found, using whatever rate.value()
// gives then.
uint8_t ValidateChange_DemandBkt(LoadSave* object, FieldRef* ref) {
    auto* b = reinterpret_cast<DemandBkt*>(object);
    Node* node = OwnerNode(object);
    Check c(object, ref);
    if (!c.changed || !reinterpret_cast<Bucket*>(object)->owner) return 1;
    BoundPair(c, b->min, b->max, false);
    UpperCut(c, b->min);
    Cut(c, b->cost);
    // Demand cuts a typed Cost in Currency as well, so the conversion below starts from the cut
    // amount.
    Cut(c, b->costInCurrency);
    Cut(c, b->riskCost);
    PenaltyFloor(c, b->overCost, b->cost, b->riskCost, true);
    PenaltyFloor(c, b->underCost, b->cost, b->riskCost, true);
    PositivePenalty(c, b->overCost);
    UpperCut(c, b->storageMin);
    BoundPair(c, b->storageMin, b->storageMax, true);
    TypedRiskCost(c, b->riskCost, b->cost, b->riskCostChanged, node->riskStrategy);

    const Money m{&b->cost, &b->costInCurrency, &b->revenue, &b->revenueInCurrency};
    LazyRate rate(&b->base, node->currency);
    Changed w = WhichMoney(c, m);
    if (w != Changed::None) {
        Couple(c, m, rate.value());
        // Runs before the cut on purpose: this is where the risk adjusted cost takes its value
        // from the uncut Cost.
        RiskRule(b->riskCost, b->cost, b->riskCostChanged, node->riskStrategy);
        if (w != Changed::Cost) {
            double cut = CouplingCut(b->cost);
            if (cut != 0.0) {
                SetFromCost(m, cut, rate.value());
                // The risk adjusted cost keeps the value from the uncut Cost, except after a typed
                // Revenue in Currency (or a typed Revenue on a node without a currency).
                if (w == Changed::RevenueInCurrency || (w == Changed::Revenue && !rate.found())) b->riskCost = cut;
            }
        }
        // Taken after the cut, so it compares the stored Cost with a risk adjusted cost that may
        // still be the uncut one.
        double top = Larger(b->cost, b->riskCost);
        Raise(b->overCost, top);
        Raise(b->underCost, top);
    }
    if (CurrencyPairChanged(c, b->storageCost, b->storageCostInCurrency))
        CurrencyPair(c, b->storageCost, b->storageCostInCurrency, rate.value());
    return c.result;
}

// The MachineDelta, Crew and Tool buckets also fit this cast, since their records are, or begin
// with, a MachineBkt.
uint8_t ValidateChange_MachineBkt(LoadSave* object, FieldRef* ref) {
    auto* b = reinterpret_cast<MachineBkt*>(object);
    Check c(object, ref);
    if (!c.changed || !reinterpret_cast<Bucket*>(object)->owner) return 1;
    UpperCut(c, b->min);
    BoundPair(c, b->min, b->max, false);
    Cut(c, b->cost);
    Cut(c, b->riskCost);
    // The two floors differ in their last argument, so Over Cost and Under Cost are not
    // interchangeable here.
    PenaltyFloor(c, b->overCost, b->cost, b->riskCost, false);
    PenaltyFloor(c, b->underCost, b->cost, b->riskCost, true);
    RiskAndCoupling(c, b, OwnerNode(object));
    return c.result;
}

uint8_t ValidateChange_MonitorBkt(LoadSave* object, FieldRef* ref) {
    auto* b = reinterpret_cast<MonitorBkt*>(object);
    Check c(object, ref);
    if (!c.changed || !reinterpret_cast<Bucket*>(object)->owner) return 1;
    BoundPair(c, b->min, b->max, false);
    UpperCut(c, b->min);
    Cut(c, b->cost);
    Cut(c, b->riskCost);
    // Monitor has its own penalty rule in place of the shared floor. With a risk adjusted cost of
    // 0 only the positive check applies; otherwise the penalty must exceed Cost, so 40 against
    // Cost 40 becomes 41.
    for (double* penalty : {&b->underCost, &b->overCost}) {
        if (!c.is(penalty)) continue;
        if (b->riskCost == 0.0) PositivePenalty(c, *penalty);
        else if (*penalty <= b->cost) { *penalty = b->cost + 1; c.corrected(); }
    }
    RiskAndCoupling(c, b, OwnerNode(object));
    return c.result;
}

uint8_t ValidateChange_ControllerBkt(LoadSave* object, FieldRef* ref) {
    auto* b = reinterpret_cast<ControllerBkt*>(object);
    Check c(object, ref);
    if (!c.changed || !reinterpret_cast<Bucket*>(object)->owner) return 1;
    // The typed flow is clamped into the bounds: with Min 10 and Max 50, 5 becomes 10 and 70
    // becomes 50.
    if (c.is(&b->aggregatedFlow)) {
        if (b->aggregatedFlow < b->min) { b->aggregatedFlow = b->min; c.corrected(); }
        if (b->aggregatedFlow > b->max) { b->aggregatedFlow = b->max; c.corrected(); }
    }
    UpperCut(c, b->min);
    BoundPair(c, b->min, b->max, false);
    Cut(c, b->cost);
    Cut(c, b->riskCost);
    PenaltyFloor(c, b->overCost, b->cost, b->riskCost, false);
    PenaltyFloor(c, b->underCost, b->cost, b->riskCost, false);
    RiskAndCoupling(c, b, OwnerNode(object));
    return c.result;
}

// A Stock bucket has a supply side and a demand side with separate bounds, costs and penalties,
// plus storage bounds and a storage cost. Each side is coupled on its own.
uint8_t ValidateChange_StockBkt(LoadSave* object, FieldRef* ref) {
    auto* b = reinterpret_cast<StockBkt*>(object);
    Node* node = OwnerNode(object);
    Check c(object, ref);
    if (!c.changed || !reinterpret_cast<Bucket*>(object)->owner) return 1;
    BoundPair(c, b->minimumSupply, b->maximumSupply, false);
    UpperCut(c, b->minimumSupply);
    Cut(c, b->supCost);
    StockPenalty(c, b->supOverCost, b->supCost, true);
    StockPenalty(c, b->supUnderCost, b->supCost, false);
    UpperCut(c, b->minimumDemand);
    BoundPair(c, b->minimumDemand, b->maximumDemand, false);
    Cut(c, b->demCost);
    StockPenalty(c, b->demOverCost, b->demCost, true);
    StockPenalty(c, b->demUnderCost, b->demCost, false);
    UpperCut(c, b->storMin);
    BoundPair(c, b->storMin, b->maximumStorage, true);
    // The risk adjusted costs are handled only in these two calls; StockSide has no step that
    // recomputes them after a Cost change.
    TypedRiskCost(c, b->supRiskCost, b->supCost, b->supRiskCostChanged, node->riskStrategy);
    TypedRiskCost(c, b->demRiskCost, b->demCost, b->demRiskCostChanged, node->riskStrategy);
    // One rate object serves both sides and the storage cost pair, as all three belong to the same
    // node currency.
    LazyRate rate(&b->base, node->currency);
    // The changed field lies on one side at most, so at least one of the two calls returns without
    // doing anything.
    StockSide(c, {&b->supCost, &b->supCostInCurrency, &b->supRevenue, &b->supRevenueInCurrency}, b->supUnderCost,
              b->supOverCost, rate);
    StockSide(c, {&b->demCost, &b->demCostInCurrency, &b->demRevenue, &b->demRevenueInCurrency}, b->demUnderCost,
              b->demOverCost, rate);
    if (CurrencyPairChanged(c, b->storCost, b->storCostInCurrency))
        CurrencyPair(c, b->storCost, b->storCostInCurrency, rate.value());
    return c.result;
}

// The field list is positional and must follow the order of StorageFields; most members share one
// pointer type, so the compiler would not notice a swap.
uint8_t ValidateChange_StorageBkt(LoadSave* object, FieldRef* ref) {
    auto* b = reinterpret_cast<StorageBkt*>(object);
    return StorageRules(object, ref,
                        {&b->min, &b->safety, &b->max, &b->safetyStock1, &b->safetyStock2, &b->cost,
                         &b->costInCurrency, &b->riskCost, &b->riskCostChanged, &b->underCost, &b->safetyCost,
                         &b->overCost, "Safety Stock 1", "Safety Stock 2"});
}

// The same rules as Storage, applied to the cover fields and the cover series names.
uint8_t ValidateChange_StorageCoverBkt(LoadSave* object, FieldRef* ref) {
    auto* b = reinterpret_cast<StorageCoverBkt*>(object);
    return StorageRules(object, ref,
                        {&b->minCover, &b->safetyCover, &b->maxCover, &b->safetyCover1, &b->safetyCover2, &b->cost,
                         &b->costInCurrency, &b->riskCost, &b->riskCostChanged, &b->underCost, &b->safetyCost,
                         &b->overCost, "Safety Cover 1", "Safety Cover 2"});
}

// Has its own body because Max is comparable with the cover fields only while maxInCover is 1.
// With the flag at 0, a typed Max is not held to the safety level and a typed safety cover is not
// held to Max.
uint8_t ValidateChange_StorageCoverLocalBkt(LoadSave* object, FieldRef* ref) {
    auto* b = reinterpret_cast<StorageCoverLocalBkt*>(object);
    Node* node = OwnerNode(object);
    const StorageFields f{&b->minCover, &b->safetyCover, &b->max, &b->safetyCover1, &b->safetyCover2, &b->cost,
                          &b->costInCurrency, &b->riskCost, &b->riskCostChanged, &b->underCost, &b->safetyCost,
                          &b->overCost, "Safety Cover 1", "Safety Cover 2"};
    Check c(object, ref);
    if (!c.changed || !reinterpret_cast<Bucket*>(object)->owner) return 1;
    // 1: Max may count as a cover only while it is not below the safety level.
    if (c.is(&b->maxInCover) && b->maxInCover == 1 && SafetyInForce(f) > b->max) { b->maxInCover = 0; c.corrected(); }
    // 2, 3.
    double* series = SeriesField(f);
    // The series entry is null when no series is in force, so the null test has to come before the
    // pointer is used.
    for (double* s : {&b->safetyCover, series}) {
        if (!s || !c.is(s)) continue;
        UpperCut(c, *s);
        if (*s < b->minCover) { *s = b->minCover; c.corrected(); }
        // With minCover 10 and Max 40, a typed 60 becomes 40 while the flag is 1 and stays 60
        // while it is 0.
        if (b->maxInCover == 1 && *s > b->max) { *s = b->max; c.corrected(); }
    }
    // 4, 5.
    if (c.is(&b->minCover) && b->minCover > SafetyInForce(f)) { b->minCover = SafetyInForce(f); c.corrected(); }
    // A typed Max is lifted to the safety level; with the flag at 0 it may lie below it.
    if (b->maxInCover == 1 && c.is(&b->max) && b->max < SafetyInForce(f)) { b->max = SafetyInForce(f); c.corrected(); }
    // 6.
    if (c.is(&b->cost) && b->cost < 0) { b->cost = 0; c.corrected(); }
    Cut(c, b->cost);
    Cut(c, b->riskCost);
    // 7.
    if (c.is(&b->overCost)) {
        // Only Over Cost is held above Cost; Under Cost is held just to Safety Cost, in the next
        // step.
        if (b->riskCost == 0.0) PositivePenalty(c, b->overCost);
        else if (b->overCost <= b->cost) { b->overCost = std::fabs(b->cost) + 1; c.corrected(); }
    }
    // 8.
    if (c.is(&b->safetyCost) && b->safetyCost > b->underCost) { b->safetyCost = b->underCost; c.corrected(); }
    if (c.is(&b->underCost) && b->underCost < b->safetyCost) { b->underCost = b->safetyCost; c.corrected(); }
    // 9, 10.
    TypedRiskCost(c, b->riskCost, b->cost, b->riskCostChanged, node->riskStrategy);
    // True extends the zero floor on a typed Cost to one computed from Cost in Currency.
    StorageCoupling(c, f, &b->base, node, true);
    return c.result;
}
