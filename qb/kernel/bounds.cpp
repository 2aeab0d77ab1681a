// Over/under of the buckets with bounds, the cover fields of the cover storage types, the quantity
// held in a delay, the class slot 19 bound tests and FormatBoundValue.
#include "kernel/bounds.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "kernel/arcs.h"
#include "kernel/computed.h"
#include "kernel/kernelutil_int.h"
#include "kernel/methods.h"
#include "kernel/periods.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"

namespace {

// From this size on a quantity or cover counts as infinite: FormatBoundValue prints it as
// "infinity", and the cover getters treat it as stock that never runs out.
constexpr double BoundsUnlimited = 1e20;
// Used while there is no current model root to supply its own cutoff.
constexpr double DefaultZeroCutoff = 1e-5;

// Steps to the bucket of the next period, null after the last one. The casts rely on each bucket
// type beginning with its Link.
template <typename T>
T* BoundsNext(const T* bucket) {
    return reinterpret_cast<T*>(reinterpret_cast<const Link*>(bucket)->next);
}

// An exact comparison in which a null series matches nothing, so the callers fall through to their
// default fields.
bool Named(const char* series, const char* name) { return series && std::strcmp(series, name) == 0; }
double ZeroCutoff() {
    Root* r = CurrentModelRoot();
    return r ? r->zeroCutoff : DefaultZeroCutoff;
}

// A selected demand series makes both bounds the same value, so each deviation counts: with
// "Demand 1" at 100 and 90 satisfied, OverUnder gives -10. With no such series the bucket's own
// min and max apply.
void DemandBounds(const DemandBkt* b, double& lo, double& hi) {
    const char* s = ModelDemandSeries();
    if (Named(s, "Demand 1")) {
        lo = hi = b->demand1;
    } else if (Named(s, "Demand 2")) {
        lo = hi = b->demand2;
    } else {
        lo = b->min;
        hi = b->max;
    }
}

// The safety stock as a quantity. A series that names a safety cover matches nothing here and
// leads to the plain safety field; SafetyCover treats the stock series the same way.
double StorageSafety(const StorageBkt* b) {
    const char* s = ModelSafetyStockSeries();
    if (Named(s, "Safety Stock 1")) return b->safetyStock1;
    if (Named(s, "Safety Stock 2")) return b->safetyStock2;
    return b->safety;
}

// The safety as a number of periods, for both cover bucket types, which name these fields alike.
template <typename T>
double SafetyCover(const T* b) {
    const char* s = ModelSafetyStockSeries();
    if (Named(s, "Safety Cover 1")) return b->safetyCover1;
    if (Named(s, "Safety Cover 2")) return b->safetyCover2;
    return b->safetyCover;
}

// Side 0 tests the lower bound and side 1 the upper. With strict 0 a value on the bound counts,
// with strict 1 only one beyond it: value 10 against hi 10 gives 1 and then 0. Other sides or
// strict values give 0, and no tolerance is applied.
uint8_t AtBound(double value, double lo, double hi, int32_t side, int32_t strict) {
    if (strict != 0 && strict != 1) return 0;
    if (side == 0) return strict ? lo > value : lo >= value;
    if (side == 1) return strict ? value > hi : value >= hi;
    return 0;
}

// ---- Cover of a StorageCoverBkt.

struct BoundsFlowWalk {
    int32_t period;
    double total;
};
void AddFlow(void* context, Arc* arc) {
    auto* w = static_cast<BoundsFlowWalk*>(context);
    AddArcFlowInBaseUnit(w->period, arc, &w->total);
}

// The commodity of the node's first output attach point.
const Commodity* FirstOutputCommodity(Node* node) {
    for (AttachLink* l = node->attachFirst; l; l = reinterpret_cast<AttachLink*>(l->base.next))
        if (l->attach && l->attach->direction == 0) return l->attach->commodity;
    return nullptr;
}

// The demand of a period as the solve's cover rows measure it, in the node's unit: the arc flows on
// the node's output link, converted from the base unit of that link's commodity, plus the bucket's
// own "Demand", which is in the node's unit already. The output link is the node's last link to an
// output attach point, SALinks passed over.
double PeriodDemand(const StorageCoverBkt* c) {
    Node* node = OwnerNode(c);
    // The loop has no break, so a later output link replaces an earlier one.
    AttachLink* out = nullptr;
    for (AttachLink* l = node->attachFirst; l; l = reinterpret_cast<AttachLink*>(l->base.next))
        if (l->base.base.classId != ClassSALink && l->attach && l->attach->direction == 0) out = l;
    if (out == nullptr) return c->demand;
    BoundsFlowWalk w{BucketPosition(&c->base), 0.0};
    ForEachArcThroughAttachPoint(out, AddFlow, &w);
    // Division turns the base unit into the node's unit; the bucket's demand is added unconverted.
    // A total of 200 at ratio 2 with demand 5 gives 105.
    return w.total / UomRatio(out->attach->commodity, node->uom) + c->demand;
}

// ---- Cover of a StorageCoverLocalBkt ("Local Cover:" and "Total Cover:").

double LocalCover(const StorageCoverLocalBkt* b, bool total) {
    double q = b->storage < 0.0 ? 0.0 : b->storage;
    double cover = 0.0;
    const double z = ZeroCutoff();
    Node* node = OwnerNode(b);
    // The total cover scales the demands by the output commodity's unit ratio; the local cover
    // takes them as they are.
    const double ratio = total ? UomRatio(FirstOutputCommodity(node), node->uom) : 1.0;
    for (const StorageCoverLocalBkt* c = BoundsNext(b); c; c = BoundsNext(c)) {
        double d = c->demand / ratio;
        double r = q - d;
        // A period is fully covered when more than the cutoff remains. The equality case matters
        // with a cutoff of 0: stock used up exactly still covers the period, but an empty stock
        // facing no demand does not.
        if (r > z || (r == z && !(q == 0.0 && d == 0.0))) {
            // When max is itself a cover, whole periods stop counting once they reach it: with max
            // 2.5 the third covered period gives 2.5, and later ones leave it there.
            if (c->maxInCover == 1 && cover + 1.0 >= b->max)
                cover = b->max;
            else
                cover += 1.0;
            q = r;
            continue;
        }
        if (r == z) return cover;
        return d > 0.0 ? cover + q / d : cover;
    }
    // The stock outlasted the horizon, and only the periods seen are counted: 100 against two
    // later demands of 10 gives 2.
    if (BoundsNext(b)) return cover;
    if (q == 0.0) return cover;
    // The last bucket has no later periods, so its own demand stands for them. Without demand the
    // stock never runs out, which gives max if that is a cover and the unlimited value otherwise.
    if (b->demand > 0.0) return cover + q / b->demand;
    return b->maxInCover == 1 ? b->max : BoundsUnlimited;
}

}  // namespace

// Negative below lo, positive above hi, 0 between or on them: with bounds 10 and 20, a value of 8
// gives -2 and 25 gives 5. The lower bound is tested first and wins if the bounds cross.
double OverUnder(double value, double lo, double hi) {
    if (lo > value) return value - lo;
    if (value > hi) return value - hi;
    return 0.0;
}

// The walk of LocalCover for a StorageCoverBkt, with each demand measured by PeriodDemand. The
// quantity is a parameter, so the over/under getter can also turn a backorder into periods. A
// negative quantity covers nothing.
double CoverPeriods(const void* bucket, double q) {
    auto* b = static_cast<const StorageCoverBkt*>(bucket);
    if (q < 0.0) return 0.0;
    double cover = 0.0;
    const double z = ZeroCutoff();
    for (const StorageCoverBkt* c = BoundsNext(b); c; c = BoundsNext(c)) {
        double d = PeriodDemand(c);
        double r = q - d;
        if (r > z || (r == z && !(q == 0.0 && d == 0.0))) {
            cover += 1.0;
            q = r;
            continue;
        }
        if (r == z) return cover;
        return d > 0.0 ? cover + q / d : cover;
    }
    if (BoundsNext(b)) return cover;
    double d = PeriodDemand(b);
    if (q == 0.0) return cover;
    // Only the last period is capped by maxCover: quantity 30 at demand 10 is 3 periods, but 2
    // with maxCover 2. No demand at all gives maxCover itself.
    if (d > 0.0) return std::min(cover + q / d, b->maxCover);
    return b->maxCover;
}

// The reverse of CoverPeriods: the stock needed to last n periods after this bucket. With later
// demands of 10 each, n = 2.5 gives 10 + 10 + 5 = 25.
double QuantityForCover(const void* bucket, double n) {
    auto* b = static_cast<const StorageCoverBkt*>(bucket);
    // Written as a negated comparison so that NaN also gives 0, as zero and negative covers do.
    if (!(n > 0.0)) return 0.0;
    double q = 0.0;
    double rest = n;
    for (const StorageCoverBkt* c = BoundsNext(b); c; c = BoundsNext(c)) {
        double d = PeriodDemand(c);
        if (rest < 1.0) return q + d * rest;
        q += d;
        rest -= 1.0;
        if (!(rest > 0.0)) return q;
    }
    // Past the horizon every further period counts with the last bucket's demand; summed in one
    // step, so a huge cover (1e20) cannot keep the walk going period by period.
    auto* last = reinterpret_cast<const StorageCoverBkt*>(
        reinterpret_cast<const LoadSave*>(VirtFirstBucket(b->base.owner)));
    // Starts from the owner's first bucket and ends on the last one, which may be this bucket
    // itself when nothing follows it.
    for (const StorageCoverBkt* c = last; c && BoundsNext(c); c = BoundsNext(c)) last = BoundsNext(c);
    double d = last ? PeriodDemand(last) : 0.0;
    if (!(d > 0.0)) return q;
    return q + d * rest;
}

// The same conversion for a StorageCoverLocalBkt, from the plain demand fields and without unit
// conversion. Beyond the horizon the last demand repeats: cover 4 with later demands of 10 and 20
// gives 30 + 2 * 20 = 70.
double CoverPeriodsToQuantity(const void* bucket, double cover) {
    auto* b = static_cast<const StorageCoverLocalBkt*>(bucket);
    if (!(cover > 0.0)) return 0.0;
    if (!BoundsNext(b)) return cover * b->demand;
    double q = 0.0;
    double rest = cover;
    const StorageCoverLocalBkt* last = b;
    for (const StorageCoverLocalBkt* c = BoundsNext(b); c; c = BoundsNext(c)) {
        last = c;
        if (rest < 1.0) return q + c->demand * rest;
        q += c->demand;
        rest -= 1.0;
        if (!(rest > 0.0)) return q;
    }
    return q + last->demand * rest;
}

// The over/under getter of a bucket whose value and bounds are plain fields; each instance keeps the
// value it returns, as every getter does.
template <class T, double T::*Used, double T::*Lo, double T::*Hi>
const void* FieldsOverUnder(void* bucket) {
    // The next call of the same instance overwrites this value, so a caller that needs two results
    // must copy the first.
    static double value;
    auto* b = static_cast<T*>(bucket);
    value = OverUnder(b->*Used, b->*Lo, b->*Hi);
    return &value;
}

const void* GetSupplyBktOverUnder(void* bucket, void*) {
    return FieldsOverUnder<SupplyBkt, &SupplyBkt::used, &SupplyBkt::min, &SupplyBkt::max>(bucket);
}

const void* GetDemandBktOverUnder(void* bucket, void*) {
    static double value;
    auto* b = static_cast<DemandBkt*>(bucket);
    double lo, hi;
    DemandBounds(b, lo, hi);
    value = OverUnder(b->satisfied, lo, hi);
    return &value;
}

const void* GetStockBktSupplyOverUnder(void* bucket, void*) {
    return FieldsOverUnder<StockBkt, &StockBkt::supUsed, &StockBkt::minimumSupply, &StockBkt::maximumSupply>(bucket);
}

// Uses other fields than the supply getter and is therefore another instance, so the supply and
// demand results can be held at the same time.
const void* GetStockBktDemandOverUnder(void* bucket, void*) {
    return FieldsOverUnder<StockBkt, &StockBkt::demSatisfied, &StockBkt::minimumDemand, &StockBkt::maximumDemand>(bucket);
}

const void* GetMachineBktOverUnder(void* bucket, void*) {
    return FieldsOverUnder<MachineBkt, &MachineBkt::used, &MachineBkt::min, &MachineBkt::max>(bucket);
}

const void* GetMonitorBktOverUnder(void* bucket, void*) {
    return FieldsOverUnder<MonitorBkt, &MonitorBkt::amount, &MonitorBkt::min, &MonitorBkt::max>(bucket);
}

// The flow is obtained by a call here, whereas IsAtBoundAmountMinMax reads the bucket's stored
// aggregatedFlow.
const void* GetControllerBktOverUnder(void* bucket, void*) {
    static double value;
    auto* b = static_cast<ControllerBkt*>(bucket);
    value = OverUnder(GetControllerBktAggregatedFlow(b), b->min, b->max);
    return &value;
}

const void* GetBlenderLinkBktOverUnder(void* bucket, void* context) {
    // A separator's link bucket has its own type and must not be read as a BlenderLinkBkt.
    if (static_cast<LoadSave*>(bucket)->classId == ClassSeparatorLinkBkt)
        return GetSeparatorLinkBktOverUnder(bucket, context);
    static double value;
    auto* b = static_cast<BlenderLinkBkt*>(bucket);
    double parts = *static_cast<const double*>(GetBlenderLinkBktCommodityParts(bucket, context));
    auto* link = reinterpret_cast<AttachLink*>(b->base.owner);
    auto* nb = link ? reinterpret_cast<BlenderBkt*>(GetObjBucketForPeriod(reinterpret_cast<LoadSave*>(link->node),
                                                                          &b->base))
                    : nullptr;
    // Zero parts in a period without outflow mean an idle blender, not a shortage: with minParts 2
    // the result is 0 at outflow 0 but -2 at outflow 5. A missing node bucket counts as idle too.
    value = parts == 0.0 && (!nb || nb->outFlow <= 0.0) ? 0.0 : OverUnder(parts, b->minParts, b->maxParts);
    return &value;
}

// The blender rule with the flow into the node as the sign of activity, since a separator divides
// what comes in.
const void* GetSeparatorLinkBktOverUnder(void* bucket, void* context) {
    static double value;
    auto* b = static_cast<SeparatorLinkBkt*>(bucket);
    double parts = *static_cast<const double*>(GetSeparatorLinkBktCommodityParts(bucket, context));
    auto* link = reinterpret_cast<AttachLink*>(b->base.owner);
    auto* nb = link ? reinterpret_cast<SeparatorBkt*>(GetObjBucketForPeriod(reinterpret_cast<LoadSave*>(link->node),
                                                                            &b->base))
                    : nullptr;
    value = parts == 0.0 && (!nb || nb->inFlow <= 0.0) ? 0.0 : OverUnder(parts, b->minParts, b->maxParts);
    return &value;
}

const void* GetStorageBktOverUnder(void* bucket, void*) {
    static double value;
    auto* b = static_cast<StorageBkt*>(bucket);
    double s = StorageSafety(b);
    double level = b->storage;
    if (static_cast<LoadSave*>(bucket)->classId == ClassStorageDemandBkt) {
        auto* d = static_cast<StorageDemandBkt*>(bucket);
        Node* node = OwnerNode(bucket);
        // In a node of category "Demand" the value is how far the demand was met, and the storage
        // bounds play no part.
        if (Named(node->category, "Demand")) {
            value = d->satisfied - d->demand;
            return &value;
        }
        // Backorder counts as negative stock: storage 5 with backorder 8 is a level of -3.
        level = b->storage - d->backorder;
    }
    // The safety stock comes before min: level 5 with safety 8 and min 2 gives -3, although min is
    // met.
    if (s > level)
        value = level - s;
    else
        value = OverUnder(level, b->min, b->max);
    return &value;
}

const void* GetStorageCoverBktCover(void* bucket, void*) {
    static double value;
    value = CoverPeriods(bucket, static_cast<StorageCoverBkt*>(bucket)->storage);
    return &value;
}

// The result is in periods, not in quantity. Safety cover is tested before the min and max covers,
// and a backorder shows only when those tests find nothing.
const void* GetStorageCoverBktOverUnder(void* bucket, void*) {
    static double value;
    auto* b = static_cast<StorageCoverBkt*>(bucket);
    const double z = 1e-5;
    double c = CoverPeriods(b, b->storage);
    double s = SafetyCover(b);
    double v = 0.0;
    if (c <= z) {
        // With no cover left, the missing periods are reported only if they would take a real
        // quantity. A wanted cover of 2 over periods without demand needs nothing and gives 0, not
        // -2.
        if (b->minCover > z || s > z) {
            if (s > 0.0)
                v = QuantityForCover(b, s) > z ? -s : 0.0;
            else
                v = QuantityForCover(b, b->minCover) > z ? -b->minCover : 0.0;
        }
    } else if (c >= BoundsUnlimited && b->maxCover < BoundsUnlimited) {
        // Stock that never runs out cannot be measured against a finite maxCover, so the excess is
        // reported as unlimited.
        v = BoundsUnlimited;
    } else if (s > c) {
        v = c - s;
    } else {
        v = OverUnder(c, b->minCover, b->maxCover);
    }
    // Cover within its limits can still hide unmet demand; the backorder is then turned into
    // periods and shown as a shortage.
    if (std::abs(v) < z && b->backorder > z) v = -CoverPeriods(b, b->backorder);
    if (std::abs(v) < 1e-6) v = 0.0;
    value = v;
    return &value;
}

const void* GetStorageCoverLocalBktLocalCover(void* bucket, void*) {
    static double value;
    value = LocalCover(static_cast<StorageCoverLocalBkt*>(bucket), false);
    return &value;
}

const void* GetStorageCoverLocalBktTotalCover(void* bucket, void*) {
    static double value;
    value = LocalCover(static_cast<StorageCoverLocalBkt*>(bucket), true);
    return &value;
}

// Unlike GetStorageCoverBktOverUnder, this answers in quantity: the safety cover is converted to
// stock before it is compared with the level.
const void* GetStorageCoverLocalBktOverUnder(void* bucket, void*) {
    static double value;
    auto* b = static_cast<StorageCoverLocalBkt*>(bucket);
    double s = SafetyCover(b);
    double level = b->storage;
    value = 0.0;
    if (s != 0.0) {
        double need = CoverPeriodsToQuantity(b, s);
        if (need > level) {
            value = level - need;
            return &value;
        }
    }
    // A max given as a cover is turned into a quantity by proportion: level 100 lasting 5 periods
    // with max 4 is 100 - 4 * 100 / 5 = 20 over. Otherwise max is already a quantity.
    if (b->maxInCover == 1) {
        double t = LocalCover(b, true);
        if (t > b->max) value = level - b->max * level / t;
    } else if (level > b->max) {
        value = level - b->max;
    }
    return &value;
}

const void* GetDelayBktQuantityInDelay(void* bucket, void*) {
    static double value;
    // A delay without an input link holds nothing: the value is 0, never one left from an
    // earlier call for another bucket.
    value = 0.0;
    auto* b = static_cast<DelayBkt*>(bucket);
    Node* node = OwnerNode(b);
    // The first input link decides the commodity whose unit ratios convert all the flows below.
    const Commodity* commodity = nullptr;
    bool found = false;
    for (AttachLink* l = node->attachFirst; l; l = reinterpret_cast<AttachLink*>(l->base.next))
        if (l->attach && l->attach->direction == 1) {
            commodity = l->attach->commodity;
            found = true;
            break;
        }
    if (!found) return &value;
    const int32_t k = BucketPosition(&b->base);
    double inject = 0.0;
    int32_t i = 0;
    // What is in the delay is a running balance, so the injections are summed from the first
    // period up to and including this one.
    for (auto* c = reinterpret_cast<DelayBkt*>(node->firstBucket); c && i <= k; c = BoundsNext(c), ++i) inject += c->inject;
    struct DelayFlows {
        const Commodity* commodity;
        int32_t k;
        double total;
    };
    auto arcSum = [](void* context, Arc* a) {
        auto* w = static_cast<DelayFlows*>(context);
        // One arc's flow over the same periods, converted from the arc's unit before it joins the
        // total.
        double sum = 0.0;
        int32_t j = 0;
        for (auto* ab = reinterpret_cast<ArcBkt*>(a->firstBucket); ab && j <= w->k; ab = BoundsNext(ab), ++j)
            sum += ab->flow;
        w->total += sum * UomRatio(w->commodity, a->uom);
    };
    // Followed through block borders: inside a closed block the arcs that cross it end at the block.
    DelayFlows in{commodity, k, 0.0}, out{commodity, k, 0.0};
    ForEachInArcThroughBlocks(node, arcSum, &in);
    ForEachOutArcThroughBlocks(node, arcSum, &out);
    const double inflow = in.total, outflow = out.total;
    double ratio = UomRatio(commodity, node->uom);
    // Flows are divided into the node's unit, the injections are in it already: inject 5, inflow
    // 40 and outflow 30 at ratio 2 give 5 + 20 - 15 = 10.
    value = inject + inflow / ratio - outflow / ratio;
    return &value;
}

uint8_t IsAtBoundUsedMinMax(LoadSave* bucket, int32_t side, int32_t strict, int32_t) {
    if (bucket->classId == ClassArcBkt) {
        auto* b = reinterpret_cast<ArcBkt*>(bucket);
        return AtBound(b->flow, b->min, b->max, side, strict);
    }
    if (bucket->classId == ClassSupplyBkt) {
        auto* b = reinterpret_cast<SupplyBkt*>(bucket);
        return AtBound(b->used, b->min, b->max, side, strict);
    }
    // Whatever is neither an arc nor a supply bucket is read through MachineBkt, so a class routed
    // here must keep used, min and max where MachineBkt has them.
    auto* b = reinterpret_cast<MachineBkt*>(bucket);  // MachineBkt, MachineDeltaBkt, CrewBkt, ToolBkt
    return AtBound(b->used, b->min, b->max, side, strict);
}

uint8_t IsAtBoundAmountMinMax(LoadSave* bucket, int32_t side, int32_t strict, int32_t) {
    if (bucket->classId == ClassMonitorBkt) {
        auto* b = reinterpret_cast<MonitorBkt*>(bucket);
        return AtBound(b->amount, b->min, b->max, side, strict);
    }
    auto* b = reinterpret_cast<ControllerBkt*>(bucket);
    return AtBound(b->aggregatedFlow, b->min, b->max, side, strict);
}

// With a demand series selected both bounds are equal, so demand met exactly is at both of them
// when strict is 0.
uint8_t IsAtBoundDemandBkt(LoadSave* bucket, int32_t side, int32_t strict, int32_t) {
    auto* b = reinterpret_cast<DemandBkt*>(bucket);
    double lo, hi;
    DemandBounds(b, lo, hi);
    return AtBound(b->satisfied, lo, hi, side, strict);
}

uint8_t IsAtBoundStorageBkt(LoadSave* bucket, int32_t side, int32_t strict, int32_t) {
    auto* b = reinterpret_cast<StorageBkt*>(bucket);
    // The lower bound is the selected safety stock, not the bucket's min.
    return AtBound(b->storage, StorageSafety(b), b->max, side, strict);
}

// One answer for both halves of the bucket: it is at the bound when its supply or its demand is.
uint8_t IsAtBoundStockBkt(LoadSave* bucket, int32_t side, int32_t strict, int32_t) {
    auto* b = reinterpret_cast<StockBkt*>(bucket);
    if (AtBound(b->supUsed, b->minimumSupply, b->maximumSupply, side, strict)) return 1;
    return AtBound(b->demSatisfied, b->minimumDemand, b->maximumDemand, side, strict);
}

// A block is at the bound in a period when some node inside it is. VirtIsAtBound leads back here
// for a nested block, so the whole depth is searched.
uint8_t IsAtBoundBlockBkt(LoadSave* bucket, int32_t side, int32_t strict, int32_t classFilter) {
    auto* b = reinterpret_cast<BlockBkt*>(bucket);
    auto* block = reinterpret_cast<Block*>(b->base.owner);
    if (!block || !block->graph) return 0;
    const int32_t k = BucketPosition(&b->base);
    for (Node* n = block->graph->firstNode; n; n = reinterpret_cast<Node*>(n->base.base.next)) {
        const int32_t id = n->base.base.base.classId;
        // A filter of -1 admits each class. Nested blocks pass whatever the filter, because it is
        // meant for the nodes inside them.
        if (id != ClassBlock && classFilter != -1 && id != classFilter) continue;
        Bucket* nb = OwnerBucketAt(reinterpret_cast<LoadSave*>(n), k);
        if (nb && VirtIsAtBound(reinterpret_cast<LoadSave*>(nb), side, strict, classFilter)) return 1;
    }
    return 0;
}

// A finite value is written to a shared buffer that the next such call overwrites: 3.5 becomes
// "3.500000". Values below the unlimited size have at most 20 digits before the point, so they fit
// easily.
const char* FormatBoundValue(double value) {
    static char buffer[512];
    if (value >= BoundsUnlimited) return "infinity";
    if (value <= -BoundsUnlimited) return "-infinity";
    // "%f" in the C locale, whatever the user's locale.
    auto r = std::to_chars(buffer, buffer + sizeof buffer - 1, value, std::chars_format::fixed, 6);
    *r.ptr = '\0';
    return buffer;
}
