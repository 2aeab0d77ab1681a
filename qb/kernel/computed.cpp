// Computed bucket fields of the resource, controller, promotion, link, working, replicator and
// limiter buckets, the baseline "Delta", and the bucket-position and unit helpers they share with
// the over/under and cover computations (bounds.cpp).
#include "kernel/computed.h"

#include <cstring>
#include <string>

#include "kernel/arcs.h"
#include "kernel/commodities.h"
#include "kernel/fields.h"
#include "kernel/kernelutil_int.h"
#include "kernel/methods.h"
#include "kernel/periods.h"
#include "kernel/noderecords.h"
#include "kernel/uom.h"
#include "kernel/tagtable.h"
#include "kernel/walkers.h"

namespace {

// Computes bucket values on demand from stored fields, neighbouring buckets and arc flows. The
// public getters share one shape: they take an untyped object, put the result in a static of their
// own and return its address, so a caller must read it before calling the same getter again. Flow
// getters turn the bucket into a position in its list, walk the arcs and sum the arc buckets at
// that position in base units. The delta getter instead finds its two operands through the class's
// field table.
constexpr double Unlimited = 1e20;


// Percentage of max in use: used 30 of max 120 gives 25. A zero max gives 0 rather than a division
// by zero, and the result is not capped, so 150 of 100 gives 150.
const void* Util(double used, double max, double& out) {
    out = max == 0.0 ? 0.0 : used / max * 100.0;
    return &out;
}

const void* Avail(double used, double max, double& out) {
    // A max of 1e20 or more stands for no limit, and the answer is then exactly 1e20 whatever is
    // used. Otherwise the remainder stops at 0, so used 130 of max 100 leaves 0, not -30.
    if (max >= Unlimited)
        out = Unlimited;
    else
        out = max - used > 0.0 ? max - used : 0.0;
    return &out;
}

// The node bucket of the same period as a link bucket, null when the link has no node or the
// node has no bucket there.
Bucket* LinkNodeBucket(void* linkBucket) {
    auto* b = static_cast<Bucket*>(linkBucket);
    auto* link = reinterpret_cast<AttachLink*>(b->owner);
    if (!link || !link->node) return nullptr;
    return reinterpret_cast<Bucket*>(GetObjBucketForPeriod(reinterpret_cast<LoadSave*>(link->node), b));
}

// The link's share of the node's parts, in proportion to flow: a link flow of 20 in a node flow of
// 80 with 4 total parts gives 1. Without positive node flow there is no proportion, so the result
// is 0.
double LinkParts(void* bucket, double nodeFlow, double totalParts) {
    if (nodeFlow <= 0.0) return 0.0;
    return static_cast<BlenderLinkBkt*>(bucket)->commodityFlow / nodeFlow * totalParts;
}

// Context handed through the arc walkers' void pointer. The period is a zero-based bucket
// position, and total must start at 0 because the callback only adds to it.
struct FlowWalk {
    int32_t period;
    double total;
};

void AddArcFlow(void* context, Arc* arc) {
    auto* walk = static_cast<FlowWalk*>(context);
    AddArcFlowInBaseUnit(walk->period, arc, &walk->total);
}

// The total of the node's arcs in one direction (outgoing or incoming), in base units, then in
// the node's unit when the node's unit is listed in its first attach point's commodity table.
double NodeArcFlow(void* bucket, bool outgoing) {
    Node* node = OwnerNode(bucket);
    FlowWalk walk{BucketPosition(static_cast<Bucket*>(bucket)), 0.0};
    // Arcs are followed through block borders: a node inside a closed block keeps its flow.
    if (outgoing)
        ForEachOutArcThroughBlocks(node, AddArcFlow, &walk);
    else
        ForEachInArcThroughBlocks(node, AddArcFlow, &walk);
    // The sum so far is in base units. With factors f = 1 and p = 12, a total of 120 becomes 10 in
    // the node's unit. A missing table, an unlisted unit or a zero p leaves the base-unit total
    // unchanged.
    if (node->attachFirst && node->attachFirst->attach) {
        const Commodity* c = node->attachFirst->attach->commodity;
        double f = 0.0, p = 0.0;
        if (c && c->uomTable && node->uom && c->uomTable->factors(node->uom, f, p) && p != 0.0)
            walk.total = walk.total * f / p;
    }
    return walk.total;
}

// Baseline field lookup of one class: the value field (first Double/PosDouble/FuncDouble row
// tagged flow, amount or storage) and the "<baseline>" row. A class whose value field is stored
// is looked up once; a computed one on every call, since its getter must run on each bucket.
struct BaselineEntry {
    uint16_t filled;
    const FieldDesc* value;
    const FieldDesc* baseline;
};
// Indexed by class id, so a bucket's id must be below ClassCount. Static storage starts zeroed,
// which marks every entry as not yet filled.
BaselineEntry g_baselineCache[ClassCount];

bool IsNumeric(FieldType t) { return t == FieldType::Double || t == FieldType::PosDouble || t == FieldType::FuncDouble; }

// The first matching value row wins, but the last baseline row does. Either result is null when
// the table lacks such a row. The computed argument is written only when the value row is a
// FuncDouble, so the caller initialises it.
void LookUpBaselineFields(void* bucket, const FieldDesc*& value, const FieldDesc*& baseline, double& computed) {
    int32_t classId = static_cast<LoadSave*>(bucket)->classId;
    BaselineEntry& e = g_baselineCache[classId];
    if (e.filled) {
        value = e.value;
        baseline = e.baseline;
        return;
    }
    value = baseline = nullptr;
    const FieldClassEntry* tables = StandardFieldTables();
    const FieldTable* table = tables ? tables[classId].table : nullptr;
    for (uint32_t i = 0; table && i < table->count; ++i) {
        const FieldDesc& d = table->rows[i];
        if (!IsNumeric(d.type)) continue;
        if (d.tag == Tag_flow || d.tag == Tag_amount || d.tag == Tag_storage) {
            if (!value) {
                value = &d;
                // The getter's result is copied at once, because the pointer may refer to storage
                // that its next call overwrites.
                if (d.type == FieldType::FuncDouble)
                    computed = *static_cast<const double*>(d.getter(bucket, nullptr));
            }
        }
        if (d.tag == Tag_baseline) baseline = &d;
    }
    e.value = value;
    e.baseline = baseline;
    // A class without a value row also stays unfilled, so its table is searched again on each
    // call.
    e.filled = value && value->type != FieldType::FuncDouble;
}

// Reads a double at the row's byte offset from the object's start. It suits stored fields only; a
// FuncDouble value has to come from its getter.
double DoubleAt(void* object, const FieldDesc* d) {
    return *reinterpret_cast<const double*>(static_cast<const char*>(object) + d->position);
}

}  // namespace

// Counts the buckets before this one, so the first is 0 and the third is 2. The cost grows with
// the position.
int32_t BucketPosition(const Bucket* bucket) {
    int32_t k = 0;
    for (const LoadSave* p = bucket->base.base.prev; p; p = reinterpret_cast<const Link*>(p)->prev) ++k;
    return k;
}

// The inverse of BucketPosition, applied to another owner. Matching by position treats equal
// positions as the same period, so the owners' bucket lists must run in step. A position past the
// end gives null, as does an owner whose class has no first-bucket method.
Bucket* OwnerBucketAt(LoadSave* owner, int32_t position) {
    if (!owner || position < 0 || !LSHasMethod(LSTable(), owner->classId, SlotFirstBucket)) return nullptr;
    LoadSave* b = VirtFirstBucket(owner);
    for (int32_t k = 0; b && k < position; ++k) b = AsLink(b)->next;
    return reinterpret_cast<Bucket*>(b);
}

LoadSave* GetObjCurrentBucket(LoadSave* object) { return VirtCurrentBucket(object); }

double UomRatio(const Commodity* commodity, const char* unit) {
    if (!commodity || !commodity->uomTable || !unit) return 1.0;
    // An unlisted unit, or one whose factors define no conversion, has no ratio: its quantities
    // count as base units.
    return commodity->uomTable->conversionFactor(unit);
}

// Visits only arcs held directly by the node, without following block borders. The next pointer is
// read after fn returns, so fn must not free or relink the arc it is given.
void ForEachArcOnLink(Node* node, AttachLink* link, ArcOnLinkFn fn, void* context) {
    for (Arc* a = node->outFirst; a; a = a->outNext)
        if (a->fromLink == link) fn(context, a);
    for (Arc* a = node->inFirst; a; a = a->inNext)
        if (a->toLink == link) fn(context, a);
}

void AddArcFlowInBaseUnit(int32_t period, Arc* arc, double* total) {
    auto* b = reinterpret_cast<ArcBkt*>(OwnerBucketAt(reinterpret_cast<LoadSave*>(arc), period));
    // Adds to the running total: a flow of 5 at a ratio of 12 adds 60. An arc with no bucket at
    // the position adds nothing.
    if (!b) return;
    *total += b->flow * UomRatio(arc->commodity, arc->uom);
}

double GetControllerBktAggregatedFlow(const void* bucket) {
    return static_cast<const ControllerBkt*>(bucket)->aggregatedFlow;
}

const void* GetMachineBktUtil(void* bucket, void*) {
    static double value;
    auto* b = static_cast<MachineBkt*>(bucket);
    return Util(b->used, b->max, value);
}

const void* GetControllerBktUtil(void* bucket, void*) {
    static double value;
    return Util(GetControllerBktAggregatedFlow(bucket), static_cast<ControllerBkt*>(bucket)->max, value);
}

const void* GetMachineBktAvail(void* bucket, void*) {
    static double value;
    auto* b = static_cast<MachineBkt*>(bucket);
    return Avail(b->used, b->max, value);
}

const void* GetControllerBktAvail(void* bucket, void*) {
    static double value;
    return Avail(GetControllerBktAggregatedFlow(bucket), static_cast<ControllerBkt*>(bucket)->max, value);
}

const void* GetPromotionBktRevenue(void* bucket, void*) {
    static double value;
    auto* b = static_cast<PromotionBkt*>(bucket);
    value = b->price * b->salesPlanned;
    return &value;
}

const void* GetPromotionBktRevenueInCurrency(void* bucket, void*) {
    static double value;
    auto* b = static_cast<PromotionBkt*>(bucket);
    value = b->priceInCurrency * b->salesPlanned;
    return &value;
}

const void* GetBlenderLinkBktCommodityParts(void* bucket, void* context) {
    // Separator buckets are handed on because their parts are measured against the node's inflow,
    // while a blender's are measured against its outflow. The node bucket is cast to a different
    // type in each case.
    if (static_cast<LoadSave*>(bucket)->classId == ClassSeparatorLinkBkt)
        return GetSeparatorLinkBktCommodityParts(bucket, context);
    static double value;
    auto* nb = reinterpret_cast<BlenderBkt*>(LinkNodeBucket(bucket));
    value = nb ? LinkParts(bucket, nb->outFlow, nb->totalParts) : 0.0;
    return &value;
}

const void* GetSeparatorLinkBktCommodityParts(void* bucket, void*) {
    static double value;
    auto* nb = reinterpret_cast<SeparatorBkt*>(LinkNodeBucket(bucket));
    value = nb ? LinkParts(bucket, nb->inFlow, nb->totalParts) : 0.0;
    return &value;
}

const void* GetWorkingBktFlow(void* bucket, void* context) {
    // A replicator's flow is the sum of its incoming arcs, not its outgoing ones, so its buckets
    // must branch off before the outgoing sum is taken.
    if (static_cast<LoadSave*>(bucket)->classId == ClassReplicatorBkt) return GetReplicatorBktFlow(bucket, context);
    static double value;
    value = NodeArcFlow(bucket, true);
    return &value;
}

const void* GetReplicatorBktFlow(void* bucket, void*) {
    static double value;
    value = NodeArcFlow(bucket, false);
    return &value;
}

const void* GetMachineBktSetup(void* bucket, void*) {
    static double value;
    value = 0.0;
    Node* node = OwnerNode(bucket);
    for (AttachLink* l = node->attachFirst; l; l = reinterpret_cast<AttachLink*>(l->base.next)) {
        // Only the first link of class ClassSALink counts, and the loop stops after it. The sum
        // stays in base units, and a node without such a link gives 0.
        if (l->base.base.classId != ClassSALink) continue;
        FlowWalk walk{BucketPosition(static_cast<Bucket*>(bucket)), 0.0};
        ForEachArcThroughAttachPoint(l, AddArcFlow, &walk);
        value = walk.total;
        break;
    }
    return &value;
}

const void* GetLimiterBktUsedOutputs(void* bucket, void*) {
    static double value;
    value = 0.0;
    Node* node = OwnerNode(bucket);
    for (AttachLink* l = node->attachFirst; l; l = reinterpret_cast<AttachLink*>(l->base.next)) {
        if (!l->attach || l->attach->direction != 0) continue;
        FlowWalk walk{BucketPosition(static_cast<Bucket*>(bucket)), 0.0};
        // Followed through block borders: inside a closed block the arcs leave from the block.
        ForEachArcThroughAttachPoint(l, AddArcFlow, &walk);
        // Counts links, not arcs: a link with three flowing arcs adds 1, and one whose total is
        // zero adds nothing. The walk is created anew for each link so that totals do not carry
        // over.
        if (walk.total > 0.0) value += 1.0;
    }
    return &value;
}

const void* GetBucketDelta(void* bucket, void*) {
    static double value;
    if (!bucket) return &value;
    const FieldDesc* v = nullptr;
    const FieldDesc* base = nullptr;
    double computed = 0.0;
    LookUpBaselineFields(bucket, v, base, computed);
    if (!v || !base) return &value;
    // A computed value was already fetched during the lookup, while a stored one is read from the
    // bucket. A current value of 70 against a baseline of 50 gives 20.
    double current = v->type == FieldType::FuncDouble ? computed : DoubleAt(bucket, v);
    value = current - DoubleAt(bucket, base);
    return &value;
}

const void* GetAttachLinkCommodity(void* link, void*) {
    static std::string text;
    static char* value;
    auto* l = static_cast<AttachLink*>(link);
    const char* name = l->attach && l->attach->name ? l->attach->name : "";
    text = name;
    const char* open = std::strchr(name, '(');
    const char* close = open ? std::strchr(open, ')') : nullptr;
    if (open && close) {
        const int32_t id = l->base.base.classId;
        if (id == ClassPALink || id == ClassBlenderLink || id == ClassSeparatorLink) {
            // Every parenthesised part goes.
            std::string out;
            // Copies the text between the bracketed parts: "Mix(A)(B) x" becomes "Mix x". An
            // opening bracket with no closing one ends the loop, and the rest is kept as it
            // stands.
            for (size_t i = 0; i < text.size();) {
                size_t o = text.find('(', i);
                size_t c = o == std::string::npos ? std::string::npos : text.find(')', o);
                if (c == std::string::npos) {
                    out += text.substr(i);
                    break;
                }
                out += text.substr(i, o - i);
                i = c + 1;
            }
            text = out;
        } else {
            // "Flour(A1)" is split into the name "Flour" and the id "A1". The lookup in the
            // current model uses the id unless it is empty, then the name. If nothing is found,
            // the full attach name remains as the text.
            std::string commodityName(name, open);
            std::string commodityId(open + 1, close);
            if (Commodity* c = FindCommodity(commodityName.c_str(), commodityId.c_str()); c && c->name) text = c->name;
        }
    }
    // Taken last, since assigning to text can move its buffer. The caller receives the address of
    // this pointer, and the characters last only until the next call.
    value = text.data();
    return &value;
}
