// Unit conversion (class method 21, ScaleArcUom) and currency conversion (class method 22) of the
// buckets of nodes, attach links, blocks and arcs. Each class's fields are listed once in a table
// of byte positions: quantities are multiplied by the unit factor, money per unit divided by it;
// money pairs convert one side from the other with a rate.
#include "kernel/conversion.h"

#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

#include "kernel/checkbodies_int.h"
#include "kernel/currency.h"
#include "kernel/methods.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "kernel/risk.h"

// Converts figures held in buckets in place, either to another unit or between the two sides of a
// money pair. Tables of byte positions name the fields that take part, and a lookup by class id
// picks the table for an object. A unit conversion rewrites each value from itself, so a second
// call applies the factor again; a currency conversion fills one side of a pair from the other.
// UnitValuesSnapshot reads the same unit tables to keep the values before a conversion and put
// them back later. The currency entry points differ in how they find the bucket and the method,
// and the standard path meets in ConvertCurrencyCosts, which then brings the risk adjusted cost
// into line.
double ScaleQuantity(double value, double factor) {
    // Scaling a limit such as 1e20 by 0.5 would give 5e19, which later tests would take for a real
    // bound, so it passes through unchanged.
    if (value >= 1e20 || value <= -1e20) return value;
    // With value 10 and factor 4 this is 10 / 0.25 = 40. Dividing by the reciprocal can round
    // differently in the last bit from a direct multiplication, so the two forms are not
    // interchangeable where results are compared exactly.
    return value / (1.0 / factor);
}
// Money per unit moves against the quantity so that their product keeps its value: 10 units at 6
// become, with factor 4, 40 units at 1.5, and both come to 60.
double ScaleMoney(double value, double factor) {
    if (value >= 1e20 || value <= -1e20) return value;
    return value / factor;
}

namespace {

// A short list copied out of its braces at start-up, so the tables own their entries.
template <typename T, int N>
struct FixedList {
    // N must be at least the number of items, since each is stored at the next index without a
    // check. The longest list, the 18 money fields of Stock, fits into the 20 places of Offsets.
    FixedList(std::initializer_list<T> items) {
        for (const T& item : items) entries[count++] = item;
    }
    const T* begin() const { return entries; }
    // Ends at count and not at N: the unused entries are 0, and a loop that reached them would
    // treat the start of the bucket record as a double to convert.
    const T* end() const { return entries + count; }
    int count = 0;
    T entries[N] = {};
};
using Offsets = FixedList<uint32_t, 20>;

// The position has to come from offsetof on the record's real type, or on a type that type begins
// with, and has to name a double; nothing in the call can verify this.
double& ConvAt(void* record, uint32_t position) {
    return *reinterpret_cast<double*>(static_cast<char*>(record) + position);
}
Bucket* ConvNext(Bucket* b) { return reinterpret_cast<Bucket*>(b->base.base.next); }

// The unit conversion fields of one node class's buckets.
struct UnitFields {
    // Quantities, multiplied by the factor. A position belongs in one of the two lists and once
    // only, or the bucket would get the factor twice.
    Offsets times;
    // Amounts per unit, divided by the factor. An empty list is valid and means the class has no
    // such amounts to convert.
    Offsets divided;
};

#define F(T, m) static_cast<uint32_t>(offsetof(T, m))
// Works for bucket types that use exactly these seven member names; the MachineDelta table takes
// the positions from MachineBkt.
#define MACHINE_MONEY(T)                                                                                   \
    F(T, cost), F(T, costInCurrency), F(T, revenue), F(T, revenueInCurrency), F(T, riskCost), F(T, underCost), \
        F(T, overCost)
// The storage counterpart: it has no revenue pair and adds safetyCost.
#define STORAGE_MONEY(T) \
    F(T, cost), F(T, costInCurrency), F(T, riskCost), F(T, underCost), F(T, overCost), F(T, safetyCost)

const UnitFields kSupplyUnits{
    {F(SupplyBkt, used), F(SupplyBkt, min), F(SupplyBkt, max), F(SupplyBkt, storage), F(SupplyBkt, storageMin),
     F(SupplyBkt, storageMax), F(SupplyBkt, baseline)},
    {MACHINE_MONEY(SupplyBkt), F(SupplyBkt, storageCost), F(SupplyBkt, storageCostInCurrency)}};
const UnitFields kDemandUnits{
    {F(DemandBkt, satisfied), F(DemandBkt, min), F(DemandBkt, max), F(DemandBkt, demand1), F(DemandBkt, demand2),
     F(DemandBkt, storage), F(DemandBkt, storageMin), F(DemandBkt, storageMax), F(DemandBkt, baseline)},
    {MACHINE_MONEY(DemandBkt), F(DemandBkt, storageCost), F(DemandBkt, storageCostInCurrency)}};
const UnitFields kMachineUnits{
    {F(MachineBkt, used), F(MachineBkt, min), F(MachineBkt, max), F(MachineBkt, baseline)},
    {MACHINE_MONEY(MachineBkt)}};
// Mixes positions of MachineBkt and MachineDeltaBkt, which is valid as long as the Machine part
// lies at the very start of MachineDeltaBkt. The changeCost field is in neither list: it is
// charged per change of use, not per unit.
const UnitFields kMachineDeltaUnits{
    {F(MachineBkt, used), F(MachineBkt, min), F(MachineBkt, max), F(MachineBkt, baseline),
     F(MachineDeltaBkt, maxUpChange), F(MachineDeltaBkt, maxDownChange), F(MachineDeltaBkt, changeThreshold)},
    {MACHINE_MONEY(MachineBkt)}};
const UnitFields kMonitorUnits{
    {F(MonitorBkt, amount), F(MonitorBkt, min), F(MonitorBkt, max), F(MonitorBkt, baseline)},
    {MACHINE_MONEY(MonitorBkt)}};
const UnitFields kControllerUnits{
    {F(ControllerBkt, aggregatedFlow), F(ControllerBkt, min), F(ControllerBkt, max), F(ControllerBkt, baseline)},
    {MACHINE_MONEY(ControllerBkt)}};
// promotionSpending is left out, so a unit change does not touch it; it takes part in currency
// conversion through kPromotionMoney.
const UnitFields kPromotionUnits{
    {F(PromotionBkt, salesPlanned), F(PromotionBkt, minSales), F(PromotionBkt, baseDemand),
     F(PromotionBkt, maxDemand), F(PromotionBkt, baseline)},
    {F(PromotionBkt, price), F(PromotionBkt, priceInCurrency)}};
// One Stock bucket carries a supply, a demand and a storage side. Quantities and unit costs of all
// three are listed, so supUsed * supCost, demSatisfied * demCost and storage * storCost keep their
// value across a conversion.
const UnitFields kStockUnits{
    {F(StockBkt, supUsed), F(StockBkt, minimumSupply), F(StockBkt, maximumSupply), F(StockBkt, demSatisfied),
     F(StockBkt, minimumDemand), F(StockBkt, maximumDemand), F(StockBkt, storage), F(StockBkt, storMin),
     F(StockBkt, maximumStorage), F(StockBkt, supStorage), F(StockBkt, supStorageMin), F(StockBkt, supStorageMax),
     F(StockBkt, demBaseline)},
    {F(StockBkt, supCost), F(StockBkt, supCostInCurrency), F(StockBkt, supRevenue), F(StockBkt, supRevenueInCurrency),
     F(StockBkt, supUnderCost), F(StockBkt, supOverCost), F(StockBkt, demCost), F(StockBkt, demCostInCurrency),
     F(StockBkt, demRevenue), F(StockBkt, demRevenueInCurrency), F(StockBkt, demUnderCost), F(StockBkt, demOverCost),
     F(StockBkt, storCost), F(StockBkt, storCostInCurrency), F(StockBkt, supRiskCost), F(StockBkt, demRiskCost),
     F(StockBkt, supStorageCost), F(StockBkt, supStorageCostInCurrency)}};
const UnitFields kStorageUnits{
    {F(StorageBkt, storage), F(StorageBkt, min), F(StorageBkt, max), F(StorageBkt, safety), F(StorageBkt, safetyStock1),
     F(StorageBkt, safetyStock2), F(StorageBkt, inject), F(StorageBkt, baseline)},
    {STORAGE_MONEY(StorageBkt)}};
// The StorageBkt positions are applied to StorageDemandBkt buckets, which requires the storage
// part to come first in that type.
const UnitFields kStorageDemandUnits{
    {F(StorageBkt, storage), F(StorageBkt, min), F(StorageBkt, max), F(StorageBkt, safety), F(StorageBkt, safetyStock1),
     F(StorageBkt, safetyStock2), F(StorageBkt, inject), F(StorageBkt, baseline), F(StorageDemandBkt, demand),
     F(StorageDemandBkt, satisfied)},
    {STORAGE_MONEY(StorageBkt)}};
const UnitFields kStorageCoverUnits{
    {F(StorageCoverBkt, storage), F(StorageCoverBkt, inject), F(StorageCoverBkt, demand), F(StorageCoverBkt, baseline)},
    {STORAGE_MONEY(StorageCoverBkt)}};
const UnitFields kStorageCoverLocalUnits{
    {F(StorageCoverLocalBkt, storage), F(StorageCoverLocalBkt, max), F(StorageCoverLocalBkt, inject),
     F(StorageCoverLocalBkt, demand), F(StorageCoverLocalBkt, baseline)},
    {STORAGE_MONEY(StorageCoverLocalBkt)}};
const UnitFields kDelayUnits{{F(DelayBkt, amount), F(DelayBkt, min), F(DelayBkt, inject)}, {}};
const UnitFields kBatchUnits{
    {F(BatchBkt, flow), F(BatchBkt, minRunLength), F(BatchBkt, batchSize), F(BatchBkt, baseline)}, {}};
const UnitFields kBlenderUnits{{F(BlenderBkt, outFlow), F(BlenderBkt, baseline)}, {}};
const UnitFields kSeparatorUnits{{F(SeparatorBkt, inFlow), F(SeparatorBkt, baseline)}, {}};
// ScaleNodeUom applies these positions to the buckets of Separator links as well, so the three
// fields must sit at the same places in both link bucket classes.
const UnitFields kPartsLinkUnits{{F(BlenderLinkBkt, commodityFlow)},
                                 {F(BlenderLinkBkt, underCost), F(BlenderLinkBkt, overCost)}};
const UnitFields kPALinkUnits{{F(PALinkBkt, quantityRate)}, {}};
const UnitFields kArcUnits{{F(ArcBkt, flow), F(ArcBkt, min), F(ArcBkt, max), F(ArcBkt, baseline)},
                           {F(ArcBkt, cost), F(ArcBkt, costInCurrency), F(ArcBkt, revenue),
                            F(ArcBkt, revenueInCurrency), F(ArcBkt, riskCost)}};

// Null means that a unit conversion leaves the class alone, and the callers test for it. Arcs and
// PALinks are not found here; their callers name kArcUnits and kPALinkUnits directly.
const UnitFields* UnitFieldsOf(int32_t nodeClassId) {
    switch (nodeClassId) {
    case ClassSupply: return &kSupplyUnits;
    case ClassDemand: return &kDemandUnits;
    case ClassMachine:
    case ClassCrew:
    case ClassTool: return &kMachineUnits;
    case ClassMachineDelta: return &kMachineDeltaUnits;
    case ClassMonitor: return &kMonitorUnits;
    // Controller converts like ControllerSingle: its buckets hold the same quantities.
    case ClassController:
    case ClassControllerSingle: return &kControllerUnits;
    case ClassPromotion: return &kPromotionUnits;
    case ClassStock: return &kStockUnits;
    case ClassStorage: return &kStorageUnits;
    case ClassStorageDemand: return &kStorageDemandUnits;
    case ClassStorageCover: return &kStorageCoverUnits;
    case ClassStorageCoverLocal: return &kStorageCoverLocalUnits;
    case ClassDelay: return &kDelayUnits;
    case ClassBatch: return &kBatchUnits;
    case ClassBlender: return &kBlenderUnits;
    case ClassSeparator: return &kSeparatorUnits;
    default: return nullptr;
    }
}

// Works in place and is not repeatable: two calls with factor 4 multiply the quantities by 16 and
// divide the money by 16.
void ScaleBucket(Bucket* b, const UnitFields& f, double factor) {
    for (uint32_t p : f.times) ConvAt(b, p) = ScaleQuantity(ConvAt(b, p), factor);
    for (uint32_t p : f.divided) ConvAt(b, p) = ScaleMoney(ConvAt(b, p), factor);
}

// Records the address of each field together with its value, so the entries are usable only while
// the bucket stays where it is in memory.
void KeepBucket(Bucket* b, const UnitFields& f, std::vector<std::pair<double*, double>>& kept) {
    for (const Offsets* list : {&f.times, &f.divided})
        for (uint32_t p : *list) kept.emplace_back(&ConvAt(b, p), ConvAt(b, p));
}

// The bucket of the period, or every bucket when the index is negative.
template <typename Fn>
void ForPeriodBuckets(LoadSave* owner, int32_t periodIndex, Fn fn) {
    if (periodIndex >= 0) {
        // A period without a bucket is passed over and fn is not called.
        if (Bucket* b = BucketAt(owner, static_cast<uint32_t>(periodIndex))) fn(b);
        return;
    }
    // The next bucket is read after fn returns, so fn may change fields but must not unlink or
    // free the bucket it is given.
    for (Bucket* b = BucketAt(owner, 0); b; b = ConvNext(b)) fn(b);
}

}  // namespace

// Converts the node's own buckets and, for a Blender or Separator, those of its parts links with
// the same period and factor. The result is 0 on every path, so it does not tell whether anything
// was converted.
int ScaleNodeUom(LoadSave* object, int32_t periodIndex, double factor) {
    auto* node = reinterpret_cast<Node*>(object);
    const int32_t id = object->classId;
    const UnitFields* fields = UnitFieldsOf(id);
    if (!fields) return 0;
    // For a Controller a factor of 0 means no conversion. Going on would turn an aggregatedFlow of
    // 5 into 5 / infinity = 0 and divide its costs by 0.
    if ((id == ClassController || id == ClassControllerSingle) && factor == 0.0) return 0;
    ForPeriodBuckets(object, periodIndex, [&](Bucket* b) { ScaleBucket(b, *fields, factor); });
    if (id == ClassBlender || id == ClassSeparator) {
        // The parts links on the node's inputs (Blender) or outputs (Separator) hold its flows.
        const bool inputs = id == ClassBlender;
        for (AttachLink* l = node->attachFirst; l; l = reinterpret_cast<AttachLink*>(l->base.next)) {
            // Direction 1 marks an input. On a Blender, inputs is true and links with direction 1
            // stay; on a Separator the same link gives true != false and is skipped. A link
            // without an attach point has no direction to test and is skipped too.
            if (!l->attach || (l->attach->direction == 1) != inputs) continue;
            // The positions in kPartsLinkUnits fit these two link classes; applied to a PALink
            // bucket they would overwrite unrelated fields.
            if (l->base.base.classId != ClassBlenderLink && l->base.base.classId != ClassSeparatorLink) continue;
            ForPeriodBuckets(&l->base.base, periodIndex, [&](Bucket* b) { ScaleBucket(b, kPartsLinkUnits, factor); });
        }
    }
    return 0;
}

// A PALink converts its own buckets. Any other link passes the call to its node, which converts
// the node's fields and the matching parts links together, so calling this for two such links of
// one node applies the factor twice.
int ScaleLinkUom(LoadSave* object, int32_t periodIndex, double factor) {
    auto* link = reinterpret_cast<AttachLink*>(object);
    if (object->classId == ClassPALink) {
        ForPeriodBuckets(object, periodIndex, [&](Bucket* b) { ScaleBucket(b, kPALinkUnits, factor); });
        return 0;
    }
    // A Blender or Separator link converts through its node.
    if (link->node) return ScaleNodeUom(&link->node->base.base.base, periodIndex, factor);
    return 0;
}

// Takes no period and goes through the whole list, so it is called once per unit change and not
// once per period.
Bucket* ScaleArcUom(Arc* arc, double factor) {
    Bucket* last = nullptr;
    for (Bucket* b = arc->firstBucket; b; b = ConvNext(b)) {
        ScaleBucket(b, kArcUnits, factor);
        last = b;
    }
    return last;
}

// Chooses fields by the same steps as the conversions, over every period, so that it also covers a
// conversion of a single one. When a conversion gains a field or a link class, the shared tables
// carry the field over, but the link tests below have to be changed by hand. A null object gives
// an empty snapshot, whose restore does nothing.
UnitValuesSnapshot::UnitValuesSnapshot(LoadSave* object) {
    if (object == nullptr) return;
    // Arcs and PALinks are handled before the lookup because UnitFieldsOf returns null for them,
    // which would leave the snapshot empty.
    if (object->classId == ClassArc) {
        for (Bucket* b = reinterpret_cast<Arc*>(object)->firstBucket; b; b = ConvNext(b)) KeepBucket(b, kArcUnits, kept_);
        return;
    }
    if (object->classId == ClassPALink) {
        ForPeriodBuckets(object, -1, [&](Bucket* b) { KeepBucket(b, kPALinkUnits, kept_); });
        return;
    }
    // The fields ScaleNodeUom converts, the parts links' of a Blender or Separator with them.
    const UnitFields* fields = UnitFieldsOf(object->classId);
    if (fields == nullptr) return;
    ForPeriodBuckets(object, -1, [&](Bucket* b) { KeepBucket(b, *fields, kept_); });
    if (object->classId != ClassBlender && object->classId != ClassSeparator) return;
    const bool inputs = object->classId == ClassBlender;
    for (AttachLink* l = reinterpret_cast<Node*>(object)->attachFirst; l;
         l = reinterpret_cast<AttachLink*>(l->base.next)) {
        // Has to stay the same test as in ScaleNodeUom: a link converted there but passed over
        // here would keep its converted values after restore().
        if (!l->attach || (l->attach->direction == 1) != inputs) continue;
        if (l->base.base.classId != ClassBlenderLink && l->base.base.classId != ClassSeparatorLink) continue;
        ForPeriodBuckets(&l->base.base, -1, [&](Bucket* b) { KeepBucket(b, kPartsLinkUnits, kept_); });
    }
}

void UnitValuesSnapshot::restore() const {
    // Writes through the stored addresses, so the object's buckets must still exist. The list is
    // not used up: restore() can run again after another conversion.
    for (const auto& [place, value] : kept_) *place = value;
}

// ---- Class method 22.

namespace {

// Money pairs (base amount, amount in currency) and the cost the risk adjusted cost follows.
struct Pair {
    uint32_t base;
    uint32_t inCurrency;
};
// Says what a currency conversion does to one bucket class. The capacities follow the largest
// user, Stock, with five pairs and two risk steps.
struct MoneyFields {
    FixedList<Pair, 6> pairs;
    // Risk steps in order: (cost, risk adjusted cost, flag); empty for none.
    FixedList<RiskFieldOffsets, 2> risk;
};

// The base amount comes first, the amount in currency second. Swapping them would make mode 1
// overwrite the side it should read from.
#define P(T, a, b) Pair{F(T, a), F(T, b)}
#define R(T, c, r, f) RiskFieldOffsets{F(T, c), F(T, r), F(T, f)}
#define COST_REVENUE(T) P(T, cost, costInCurrency), P(T, revenue, revenueInCurrency)

// storageCost has a currency pair but no risk step, so the risk adjusted cost follows cost alone.
const MoneyFields kSupplyMoney{{COST_REVENUE(SupplyBkt), P(SupplyBkt, storageCost, storageCostInCurrency)},
                               {R(SupplyBkt, cost, riskCost, riskCostChanged)}};
const MoneyFields kDemandMoney{{COST_REVENUE(DemandBkt), P(DemandBkt, storageCost, storageCostInCurrency)},
                               {R(DemandBkt, cost, riskCost, riskCostChanged)}};
const MoneyFields kMachineMoney{{COST_REVENUE(MachineBkt)}, {R(MachineBkt, cost, riskCost, riskCostChanged)}};
const MoneyFields kMonitorMoney{{COST_REVENUE(MonitorBkt)}, {R(MonitorBkt, cost, riskCost, riskCostChanged)}};
const MoneyFields kControllerMoney{{COST_REVENUE(ControllerBkt)},
                                   {R(ControllerBkt, cost, riskCost, riskCostChanged)}};
const MoneyFields kStorageMoney{{P(StorageBkt, cost, costInCurrency)}, {R(StorageBkt, cost, riskCost, riskCostChanged)}};
const MoneyFields kStorageCoverMoney{{P(StorageCoverBkt, cost, costInCurrency)},
                                     {R(StorageCoverBkt, cost, riskCost, riskCostChanged)}};
const MoneyFields kStorageCoverLocalMoney{{P(StorageCoverLocalBkt, cost, costInCurrency)},
                                          {R(StorageCoverLocalBkt, cost, riskCost, riskCostChanged)}};
const MoneyFields kPromotionMoney{
    {P(PromotionBkt, price, priceInCurrency), P(PromotionBkt, promotionSpending, promotionSpendingInCurrency)}, {}};
// Stock has separate risk adjusted costs for demand and supply, worked out in that order; the
// storage cost has none.
const MoneyFields kStockMoney{{P(StockBkt, supCost, supCostInCurrency), P(StockBkt, supRevenue, supRevenueInCurrency),
                               P(StockBkt, demCost, demCostInCurrency), P(StockBkt, demRevenue, demRevenueInCurrency),
                               P(StockBkt, storCost, storCostInCurrency)},
                              {R(StockBkt, demCost, demRiskCost, demRiskCostChanged),
                               R(StockBkt, supCost, supRiskCost, supRiskCostChanged)}};
const MoneyFields kArcMoney{{COST_REVENUE(ArcBkt)}, {R(ArcBkt, cost, riskCost, riskCostChanged)}};
const MoneyFields kBlockMoney{{P(BlockBkt, fixedCost, fixedCostInCurrency)}, {}};

// Covers another set of classes than UnitFieldsOf: arcs and blocks are found here, while Delay,
// Batch, Blender and Separator have no money pairs and give null.
const MoneyFields* MoneyFieldsOf(int32_t classId) {
    switch (classId) {
    case ClassSupply: return &kSupplyMoney;
    case ClassDemand: return &kDemandMoney;
    case ClassMachine:
    // The Machine positions reach the Machine part at the start of a MachineDelta bucket, so no
    // table of its own is needed.
    case ClassMachineDelta:
    case ClassCrew:
    case ClassTool: return &kMachineMoney;
    case ClassMonitor: return &kMonitorMoney;
    case ClassController:
    case ClassControllerSingle: return &kControllerMoney;
    case ClassStorage:
    case ClassStorageDemand: return &kStorageMoney;
    case ClassStorageCover: return &kStorageCoverMoney;
    case ClassStorageCoverLocal: return &kStorageCoverLocalMoney;
    case ClassPromotion: return &kPromotionMoney;
    case ClassStock: return &kStockMoney;
    case ClassArc: return &kArcMoney;
    case ClassBlock: return &kBlockMoney;
    default: return nullptr;
    }
}

// A source at or beyond the limit means no limit: the target takes it unconverted.
double ConvertMoneyAmount(double value, double factor) {
    if (value >= 1e20 || value <= -1e20) return value;
    return value * factor;
}

void ConvertPair(double& base, double& inCurrency, double factor, uint32_t mode) {
    if (mode == 1) base = ConvertMoneyAmount(inCurrency, factor);
    else if (mode == 2) inCurrency = ConvertMoneyAmount(base, factor);
}

}  // namespace

namespace {

// Slot 22 on one object with its bucket of the period already found (null when it has none).
int ConvertCurrencyCosts(LoadSave* object, const MoneyFields* fields, Bucket* b, double rateFactor, uint32_t mode) {
    if (object->classId == ClassBlock) {
        // The block's own amounts convert on every call, whatever the period.
        auto* block = reinterpret_cast<Block*>(object);
        // Each amount is computed afresh from its other side, so repeating the call with the same
        // rate changes nothing. When periods have different rates, the rate of the last call
        // stands.
        ConvertPair(block->shutdownBenefit, block->shutdownBenefitInCurrency, rateFactor, mode);
        ConvertPair(block->startupCost, block->startupCostInCurrency, rateFactor, mode);
    }
    // This test comes after the block amounts on purpose: a block without a bucket for the period
    // still gets those converted.
    if (!b) return 0;
    for (const Pair& p : fields->pairs) ConvertPair(ConvAt(b, p.base), ConvAt(b, p.inCurrency), rateFactor, mode);
    // Mode 1 has just replaced the base cost, and the risk adjusted cost depends on it. Mode 2
    // leaves the base cost as it was, so there is nothing to bring into line.
    if (mode == 1) {
        // Arc and Node are separate records that each hold their own riskStrategy, so the cast has
        // to follow the class id.
        const char* strategy = object->classId == ClassArc ? reinterpret_cast<Arc*>(object)->riskStrategy
                                                           : reinterpret_cast<Node*>(object)->riskStrategy;
        // Has to run after the pairs above, because it reads the cost they wrote; before them it
        // would work from the amount of the previous rate.
        for (const RiskFieldOffsets& r : fields->risk) {
            auto& flag = *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(b) + r.flag);
            ConvAt(b, r.riskCost) = ApplyRiskStrategy(strategy, ConvAt(b, r.cost), ConvAt(b, r.riskCost), flag);
        }
    }
    return 0;
}

}  // namespace

// The standard implementation of class method 22. Its address also serves as a mark: the functions
// below compare an object's slot with it to learn whether the class has a method of its own.
int UpdateObjCurrencyCosts(LoadSave* object, uint32_t periodIndex, double rateFactor, uint32_t mode) {
    const MoneyFields* fields = MoneyFieldsOf(object->classId);
    if (!fields) return 0;
    // The block's own amounts convert even when the period has no bucket.
    return ConvertCurrencyCosts(object, fields, BucketAt(object, periodIndex), rateFactor, mode);
}

void UpdateCurrencyCostsOfBucket(LoadSave* object, uint32_t periodIndex, Bucket* bucket, double rateFactor,
                                 uint32_t mode) {
    const auto slot = LSSlot<VirtUpdateCurrencyCostsFn>(object, SlotUpdateCurrencyCosts);
    // A class with its own method is called through its slot and finds the bucket itself. On the
    // standard path the given bucket is used and the period index is not, so the caller must pass
    // the bucket that belongs to that period.
    if (slot != &UpdateObjCurrencyCosts) {
        slot(object, periodIndex, rateFactor, mode);
        return;
    }
    if (const MoneyFields* fields = MoneyFieldsOf(object->classId))
        ConvertCurrencyCosts(object, fields, bucket, rateFactor, mode);
}

// Looks up the slot and the money table once, so both must stay as they are while this object is
// in use, and the converted object must outlive it.
BucketCurrencyConversion::BucketCurrencyConversion(LoadSave* object) : object_(object) {
    ownMethod_ = LSSlot<VirtUpdateCurrencyCostsFn>(object, SlotUpdateCurrencyCosts) != &UpdateObjCurrencyCosts;
    if (!ownMethod_) fields_ = MoneyFieldsOf(object->classId);
}

void BucketCurrencyConversion::apply(uint32_t periodIndex, Bucket* bucket, double rateFactor, uint32_t mode) const {
    // fields_ is left null for such a class, so this test has to come first or its buckets would
    // be skipped silently.
    if (ownMethod_) {
        UpdateCurrencyCostsOfBucket(object_, periodIndex, bucket, rateFactor, mode);
        return;
    }
    // The header cannot name MoneyFields, which is local to this source, so the pointer is kept as
    // void and cast back here.
    if (fields_ != nullptr)
        ConvertCurrencyCosts(object_, static_cast<const MoneyFields*>(fields_), bucket, rateFactor, mode);
}

// The table macros end here: in a unity build the next source follows in the same file.
#undef F
#undef MACHINE_MONEY
#undef STORAGE_MONEY
#undef P
#undef R
#undef COST_REVENUE
