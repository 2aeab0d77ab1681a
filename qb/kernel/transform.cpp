// ChangeNodeType, CopyFields/CopyField and the field correspondence table of related bucket classes.
#include "kernel/transform.h"

#include "kernel/delete.h"

#include <QtGlobal>

#include <cstring>

#include "kernel/attach.h"
#include "kernel/commodities.h"
#include "kernel/create.h"
#include "kernel/currency.h"
#include "kernel/methods.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/risk.h"
#include "kernel/elements.h"
#include "kernel/nodeuom.h"
#include "kernel/sets.h"
#include "kernel/uom.h"
#include "kernel/tagtable.h"

namespace {

// One field pair of two bucket classes: the converter from A to B and the one from B to A.
struct Correspondence {
    uint32_t tagA;
    uint32_t tagB;
    FieldConverter forward;
    FieldConverter backward;
};
constexpr FieldConverter kCopy = CopyDoubleConverter;
constexpr FieldConverter kCopyByte = CopyByteConverter;

struct CorrespondenceEntry {
    int32_t classA;
    int32_t classB;
    const Correspondence* list;
    int count;
};

constexpr Correspondence kStockInject[] = {{Tag_supplymax, Tag_inject, kCopy, kCopy},
                                           {Tag_supplymin, Tag_inject, kCopy, kCopy}};
constexpr Correspondence kStockStorageDemand[] = {{Tag_supplymax, Tag_inject, kCopy, kCopy},
                                                  {Tag_supplymin, Tag_inject, kCopy, kCopy},
                                                  {Tag_demandmin, Tag_demandamount, kCopy, kCopy}};
// Supply side of a Stock against a SupplyBkt or a MachineBkt (the same tags in both).
constexpr Correspondence kStockSupplySide[] = {
    {Tag_supplymax, Tag_max, kCopy, kCopy},           {Tag_supplymin, Tag_min, kCopy, kCopy},
    {Tag_supplyfixed, Tag_fixed, kCopyByte, kCopyByte},   {Tag_opportunity, Tag_opportunity, kCopy, kCopy},
    {Tag_supplyamount, Tag_amount, kCopy, kCopy},     {Tag_supplycost, Tag_cost, kCopy, kCopy},
    {Tag_supplyovercost, Tag_overcost, kCopy, kCopy}, {Tag_supplyundercost, Tag_undercost, kCopy, kCopy}};
constexpr Correspondence kStockDemandSide[] = {
    {Tag_demandmax, Tag_max, kCopy, kCopy},           {Tag_demandmin, Tag_min, kCopy, kCopy},
    {Tag_demandfixed, Tag_fixed, kCopyByte, kCopyByte},   {Tag_demandopportunity, Tag_opportunity, kCopy, kCopy},
    {Tag_demandamount, Tag_amount, kCopy, kCopy},     {Tag_demandcost, Tag_cost, kCopy, kCopy},
    {Tag_demandovercost, Tag_overcost, kCopy, kCopy}, {Tag_demandundercost, Tag_undercost, kCopy, kCopy}};
// A promotion's price is the negated cost of a demand; a demand's cost that is no revenue (0 or
// more) gives the promotion a price of 100.
constexpr Correspondence kPromotionDemand[] = {{Tag_price, Tag_cost, NegateDoubleConverter, PriceFromCostConverter},
                                               {Tag_forecast, Tag_min, kCopy, kCopy}};

#define ENTRY(A, B, L) {A, B, L, static_cast<int>(sizeof(L) / sizeof((L)[0]))}
constexpr CorrespondenceEntry kCorrespondences[] = {
    ENTRY(ClassStockBkt, ClassDelayBkt, kStockInject),
    ENTRY(ClassStockBkt, ClassStorageDemandBkt, kStockStorageDemand),
    ENTRY(ClassStockBkt, ClassStorageBkt, kStockInject),
    ENTRY(ClassStockBkt, ClassSupplyBkt, kStockSupplySide),
    ENTRY(ClassStockBkt, ClassMachineBkt, kStockSupplySide),
    ENTRY(ClassStockBkt, ClassDemandBkt, kStockDemandSide),
    ENTRY(ClassPromotionBkt, ClassDemandBkt, kPromotionDemand),
};
#undef ENTRY

const FieldTable* TableOf(int32_t classId) {
    const FieldClassEntry* tables = StandardFieldTables();
    return tables && classId >= 0 && classId < ClassCount ? tables[classId].table : nullptr;
}

const FieldDesc* FieldByTag(int32_t classId, uint32_t tag) {
    const FieldTable* t = TableOf(classId);
    for (uint32_t i = 0; t && tag != 0 && i < t->count; ++i)
        if (t->rows[i].tag == tag) return &t->rows[i];
    return nullptr;
}

char* TransformAt(void* object, const FieldDesc* d) { return static_cast<char*>(object) + d->position; }
bool Stored(const FieldDesc* d) { return d && d->position >= 0; }

size_t Width(FieldType t) {
    switch (t) {
    case FieldType::Boolean: case FieldType::BooleanIgnore: case FieldType::YesNo: case FieldType::YesNoIgnore:
    case FieldType::OnOff: case FieldType::OnOffIgnore:
        return 1;
    case FieldType::Integer: case FieldType::PosInteger: case FieldType::Multi:
        return 4;
    case FieldType::Double: case FieldType::PosDouble:
        return 8;
    case FieldType::String: case FieldType::NestedString:
        return sizeof(char*);
    default:
        return 0;
    }
}

Graph* GraphOf(Node* node) {
    if (node->containingBlock) return node->containingBlock->graph;
    Root* root = CurrentModelRoot();
    return root ? root->topGraph : nullptr;
}

int AttachLinkCount(Node* node) {
    int n = 0;
    for (AttachLink* l = node->attachFirst; l; l = reinterpret_cast<AttachLink*>(l->base.next)) ++n;
    return n;
}

// Runs fn(a, b) on the two owners' buckets pairwise, in period order.
template <typename Fn>
void PairBuckets(LoadSave* a, LoadSave* b, Fn fn) {
    if (!LSHasMethod(LSTable(), a->classId, SlotFirstBucket) || !LSHasMethod(LSTable(), b->classId, SlotFirstBucket))
        return;
    for (LoadSave *x = VirtFirstBucket(a), *y = VirtFirstBucket(b); x && y;
         x = reinterpret_cast<Link*>(x)->next, y = reinterpret_cast<Link*>(y)->next)
        fn(x, y);
}

// Unlinks an arc from one node's incoming (or outgoing) list and puts it at the head of another's.
void MoveArc(Arc* arc, Node* from, Node* to, bool incoming) {
    Arc*& prev = incoming ? arc->inPrev : arc->outPrev;
    Arc*& next = incoming ? arc->inNext : arc->outNext;
    Arc*& fromFirst = incoming ? from->inFirst : from->outFirst;
    Arc*& fromLast = incoming ? from->inLast : from->outLast;
    if (prev) (incoming ? prev->inNext : prev->outNext) = next;
    else fromFirst = next;
    if (next) (incoming ? next->inPrev : next->outPrev) = prev;
    else fromLast = prev;
    Arc*& toFirst = incoming ? to->inFirst : to->outFirst;
    Arc*& toLast = incoming ? to->inLast : to->outLast;
    prev = nullptr;
    next = toFirst;
    if (toFirst) (incoming ? toFirst->inPrev : toFirst->outPrev) = arc;
    else toLast = arc;
    toFirst = arc;
}

// A Demand-category StorageDemand keeps its own costs (its node's fields come first).
bool KeepsOwnCosts(LoadSave* target) {
    if (target->classId != ClassStorageDemandBkt) return false;
    auto* node = reinterpret_cast<Node*>(reinterpret_cast<Bucket*>(target)->owner);
    return node && node->category && std::strcmp(node->category, "Demand") == 0;
}

// The hand-typed mark of a Risk Adjusted Cost is no field-table field: without it the value the
// bucket took would be replaced by one computed from the cost at the next load or recompute.
void CopyRiskCostMark(LoadSave* target, LoadSave* source) {
    const RiskFieldOffsets* t = RiskFieldsOfBucketClass(target->classId);
    const RiskFieldOffsets* s = RiskFieldsOfBucketClass(source->classId);
    if (!t || !s || KeepsOwnCosts(target)) return;
    std::memcpy(reinterpret_cast<char*>(target) + t->flag, reinterpret_cast<char*>(source) + s->flag, sizeof(int32_t));
}

struct SetPairs {
    LoadSave* oldNode;
    LoadSave* newNode;
};

}  // namespace

TransformServiceHooks& TransformHooks() {
    static TransformServiceHooks hooks = [] {
        TransformServiceHooks h;
        h.addNodeToGraph = AddNodeToGraph;
        return h;
    }();
    return hooks;
}

void CopyField(void* targetField, const void* sourceField, const FieldDesc* d, LoadSave* targetObject) {
    switch (d->type) {
    case FieldType::Boolean: case FieldType::YesNo: case FieldType::OnOff:
        std::memcpy(targetField, sourceField, 1);
        break;
    case FieldType::Integer: case FieldType::PosInteger: case FieldType::Multi:
        std::memcpy(targetField, sourceField, 4);
        break;
    case FieldType::Double:
        std::memcpy(targetField, sourceField, 8);
        break;
    case FieldType::PosDouble: {
        if (KeepsOwnCosts(targetObject) &&
            (std::strcmp(d->label, "Cost") == 0 || std::strcmp(d->label, "Cost in Currency") == 0 ||
             std::strcmp(d->label, "Risk Adjusted Cost") == 0))
            break;
        double v;
        std::memcpy(&v, sourceField, 8);
        if (v < 0.0) v = 0.0;
        std::memcpy(targetField, &v, 8);
        break;
    }
    case FieldType::String: case FieldType::NestedString: {
        char* slot;
        std::memcpy(&slot, targetField, sizeof slot);
        char* src;
        std::memcpy(&src, sourceField, sizeof src);
        LSSetString(&slot, src);
        std::memcpy(targetField, &slot, sizeof slot);
        break;
    }
    default:
        qDebug("Unhandled enum value in switch() in CopyField() in Transform");
        break;
    }
}

void CopyFields(LoadSave* target, LoadSave* source) {
    const FieldTable* st = TableOf(source->classId);
    for (uint32_t i = 0; st && i < st->count; ++i) {
        const FieldDesc* s = &st->rows[i];
        const FieldDesc* t = FieldByTag(target->classId, s->tag);
        if (!t) continue;
        // A computed source row has nothing to copy: CopyField only notes its type.
        if (!Stored(s)) {
            CopyField(nullptr, nullptr, s, target);
            continue;
        }
        // A partner without storage or of another width cannot take the value.
        if (!Stored(t) || Width(s->type) != Width(t->type)) continue;
        CopyField(TransformAt(target, t), TransformAt(source, s), s, target);
    }
    for (const CorrespondenceEntry& e : kCorrespondences) {
        bool forward = source->classId == e.classA && target->classId == e.classB;
        bool backward = source->classId == e.classB && target->classId == e.classA;
        if (!forward && !backward) continue;
        for (int i = 0; i < e.count; ++i) {
            const Correspondence& c = e.list[i];
            const FieldDesc* s = FieldByTag(source->classId, forward ? c.tagA : c.tagB);
            const FieldDesc* t = FieldByTag(target->classId, forward ? c.tagB : c.tagA);
            if (!Stored(s) || !Stored(t)) continue;
            (forward ? c.forward : c.backward)(TransformAt(target, t), TransformAt(source, s));
        }
    }
}

Node* ChangeNodeType(Node* node, int32_t classId) {
    if (!node || node->base.base.base.classId == classId) return nullptr;
    if (node->base.base.base.classId == ClassController && classId == ClassControllerSingle &&
        AttachLinkCount(node) > 2)
        return nullptr;
    // Without the graph services the old node could be neither replaced nor removed.
    TransformServiceHooks& hooks = TransformHooks();
    Graph* graph = GraphOf(node);
    auto deleteNode = AttachHooks().deleteNode;
    if (!hooks.addNodeToGraph || !deleteNode || !graph) return nullptr;

    auto* created = reinterpret_cast<Node*>(CreateObject(classId));
    if (!created) return nullptr;
    LoadSave* oldObj = reinterpret_cast<LoadSave*>(node);
    LoadSave* newObj = reinterpret_cast<LoadSave*>(created);
    CopyFields(newObj, oldObj);
    created->x = node->x;
    created->y = node->y;
    PairBuckets(newObj, oldObj, [](LoadSave* t, LoadSave* s) {
        CopyFields(t, s);
        CopyRiskCostMark(t, s);
    });
    // The table carries the base amounts only (Cost into Sup. Cost, -Cost into Price): the new
    // type's amounts in currency follow from them, else they keep their defaults, and a currency
    // model's next load (which takes the base amounts from those) would lose the carried costs.
    if (Root* root = CurrentModelRoot(); root && root->baseCurrency) ConvertObjectCurrency(newObj, 2);
    // A cost carried through the table (-Price into a Demand's Cost) leaves the Risk Adjusted Cost
    // at its default until the model is read back; it follows the cost now, as the load makes it.
    if (ResolveNodeRiskStrategy(created)) UpdateRiskAdjustedCosts(created);

    // The reserved companions ("-Storage Level", "-Reserved Time", "-Promotions") are offered after
    // the commodities' attach points: a type that takes one attach point would otherwise take a
    // companion sorting after a commodity named "#2 Oil", and the commodity's arcs would be lost.
    for (bool reserved : {false, true}) {
        for (AttachLink* l = node->attachLast; l; l = reinterpret_cast<AttachLink*>(l->base.prev)) {
            if (!l->attach || IsReservedCommodity(l->attach->commodity) != reserved) continue;
            AttachLink* made = AddAllocationAttachPoint(created, l->attach);
            if (made)
                PairBuckets(reinterpret_cast<LoadSave*>(made), reinterpret_cast<LoadSave*>(l),
                            [](LoadSave* t, LoadSave* s) { CopyFields(t, s); });
        }
    }
    for (Arc *a = node->inLast, *prev = nullptr; a; a = prev) {
        prev = a->inPrev;
        AttachLink* to = a->toLink ? FindNodeAttachLink(created, a->toLink->attach) : nullptr;
        if (!to) continue;
        a->toLink = to;
        MoveArc(a, node, created, true);
    }
    for (Arc *a = node->outLast, *prev = nullptr; a; a = prev) {
        prev = a->outPrev;
        AttachLink* from = a->fromLink ? FindNodeAttachLink(created, a->fromLink->attach) : nullptr;
        if (!from) continue;
        a->fromLink = from;
        MoveArc(a, node, created, false);
    }
    hooks.addNodeToGraph(graph, created);
    // The association record names the node, whatever its type: it moves to the new node, so the
    // old node's deletion does not take it along.
    if (node->mapping) {
        created->mapping = node->mapping;
        created->mapping->node = created;
        node->mapping = nullptr;
    }

    if (Root* root = CurrentModelRoot()) {
        for (Set* s = root->setFirst; s; s = reinterpret_cast<Set*>(s->base.base.next)) {
            if (SetContains(s, oldObj)) AddToSet(s, newObj);
            PairBuckets(oldObj, newObj, [s](LoadSave* o, LoadSave* n) {
                if (SetContains(s, o)) AddToSet(s, n);
            });
        }
    }
    deleteNode(graph, node);
    // The old type's unit may not suit the new one's attach points.
    UpdateNodeUom(*UOMManager::instance(), created);

    created->base.flags |= ObjFlagSelected | ObjFlagVisible;
    if (created->currentBucket) created->currentBucket->base.flags |= ObjFlagSelected | ObjFlagVisible;
    return created;
}
