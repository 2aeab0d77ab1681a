// Query records without windows: cells and their column rules, the single-period builder, the
// open-query list with lookups, refresh walks and teardown, and the attach-link validators.
#include "kernel/queries.h"

#include <algorithm>
#include <cstdio>
#include <vector>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "console/clocale.h"
#include "console/graphmode.h"
#include "console/log.h"
#include "console/messages.h"
#include "kernel/arcs.h"
#include "kernel/associations.h"
#include "kernel/attach.h"
#include "kernel/kernelutil_int.h"
#include "kernel/tagtable.h"
#include "kernel/naming.h"
#include "kernel/checks.h"
#include "kernel/computed.h"
#include "kernel/walkers.h"
#include "kernel/create.h"
#include "kernel/fields.h"
#include "kernel/ls.h"
#include "kernel/matchrecords.h"
#include "kernel/methods.h"
#include "kernel/modelroot.h"
#include "kernel/nodeclasses.h"
#include "kernel/noderecords.h"
#include "kernel/notify.h"
#include "kernel/periods.h"
#include "kernel/validate.h"

namespace {

// Read by ChooseQueryEditCallback: when off, new cells get no edit callback, unless g_forceDefault
// is on, which is tested first. Existing cells keep the callback they were built with.
bool g_editCallbacks = true;
bool g_forceDefault = false;
// While set, UpdateAllOpenQueries, UpdateAllQueryFuncStrings and VisitObjsOfAllQueries return at
// once, and bar charts ignore bucket changes.
bool g_replaceInProgress = false;
// Nesting depth of the store batches. Above zero, QueryDataUpdate and UpdateAllOpenQueries only
// note the computed texts and the full refresh as due, and the outermost EndQueryStoreBatch does
// them once.
int g_storeBatch = 0;
// The queries whose computed texts a store batch left to its end, and whether a refresh of every
// open query was asked for meanwhile.
std::unordered_set<void*> g_funcStringsDue;
bool g_openQueriesDue = false;
// The root's display flag that shows association keys in place of node names (the display's own).
constexpr uint32_t kShowAssociationsOption = 0x2000;

bool InSet(int32_t id, std::initializer_list<int32_t> set) {
    for (int32_t c : set)
        if (c == id) return true;
    return false;
}

bool Shown(const FieldDesc* f) { return f != nullptr && !f->hidden && f->type != FieldType::None; }

// The label as the column rules compare it: first line feed a blank, a trailing "?"/"=" suffix cut.
std::string RuleLabel(const char* label) {
    // A null label compares as empty. The suffix cut drops the sign and the character before it,
    // so "Cost ?" becomes "Cost"; a label made of one such sign becomes empty.
    std::string s = label != nullptr ? label : "";
    const size_t lf = s.find('\n');
    if (lf != std::string::npos) s[lf] = ' ';
    if (!s.empty() && (s.back() == '?' || s.back() == '=')) s.resize(s.size() >= 2 ? s.size() - 2 : 0);
    return s;
}

// Labels of the four columns one cost rule works on. FindQuad returns the fields in this order, so
// even slots are costs and odd slots revenues, which BuildQueryCells relies on.
struct Quad {
    const char* cost;
    const char* revenue;
    const char* costCur;
    const char* revenueCur;
};
constexpr Quad kPlain{"Cost", "Revenue", "Cost in Currency", "Revenue in Currency"};
constexpr Quad kSupplySide{"Sup. Cost", "Sup. Revenue", "Sup. Cost in Currency", "Sup. Revenue in Currency"};
constexpr Quad kDemandSide{"Dem. Cost", "Dem. Revenue", "Dem. Cost in Currency", "Dem. Revenue in Currency"};

// Fills out with the first field found for each label and null for labels that are absent. The
// descriptions are shared by the queries of the class, and callers write the hidden flag through
// the pointers returned here.
void FindQuad(QueryCell* cells, int32_t count, const Quad& q, FieldDesc* out[4]) {
    out[0] = out[1] = out[2] = out[3] = nullptr;
    int found = 0;
    for (int32_t i = 0; i < count && found < 4; ++i) {
        auto* f = const_cast<FieldDesc*>(cells[i].field);
        const std::string label = RuleLabel(f->label);
        const char* names[4] = {q.cost, q.revenue, q.costCur, q.revenueCur};
        for (int k = 0; k < 4; ++k)
            if (out[k] == nullptr && label == names[k]) {
                out[k] = f;
                ++found;
            }
    }
}

// If cost and revenue are both visible, in plain or in currency form, both revenue columns are
// hidden. A second run finds revenue already hidden and changes nothing, which matters because
// each new query of the class applies the rule again to the same rows.
void PairRule(QueryCell* cells, int32_t count, const Quad& q) {
    FieldDesc* f[4];
    FindQuad(cells, count, q, f);
    if ((Shown(f[0]) && Shown(f[1])) || (Shown(f[2]) && Shown(f[3]))) {
        if (f[1]) f[1]->hidden = 1;
        if (f[3]) f[3]->hidden = 1;
    }
}

void HideFirstWithPrefix(QueryCell* cells, int32_t count, const char* prefix) {
    const size_t n = std::strlen(prefix);
    for (int32_t i = 0; i < count; ++i) {
        const FieldDesc* f = cells[i].field;
        if (f->label != nullptr && std::strncmp(f->label, prefix, n) == 0) {
            const_cast<FieldDesc*>(f)->hidden = 1;
            return;
        }
    }
}

// Splits an object into the record that owns buckets and the bucket to show. An owner gives itself
// and its current bucket, which may be null; a bucket gives its owner and itself; anything else
// gives itself and no bucket. For a bucket without an owner the result is null, and
// CreateQuerySingle then builds nothing.
LoadSave* OwnerOf(LoadSave* object, LoadSave** bucket) {
    BucketList list{};
    if (GetBucketList(object, &list)) {
        *bucket = reinterpret_cast<LoadSave*>(*list.current);
        return object;
    }
    if (ObjDerivesFrom(object, ClassBucket)) {
        *bucket = object;
        return reinterpret_cast<Bucket*>(object)->owner;
    }
    *bucket = nullptr;
    return object;
}

// The index of the first bucket cell of a row: the cells after its object's own.
int32_t FirstBucketCellIndex(const QueryNatural* q) {
    if (q == nullptr || q->queryObject == nullptr) return 0;
    return static_cast<int32_t>(ClassFieldTable(q->queryObject->classId).count);
}

void RefreshCells(QueryCell* cells, int32_t count) {
    if (QueryHooks().refreshCell == nullptr) return;
    for (int32_t i = 0; i < count; ++i) QueryHooks().refreshCell(&cells[i]);
}

// Change handler of a query. It is registered per class, so it is also called for records the
// query does not show and has to compare the object itself. event->data is the address of the
// changed field: with it one cell is refreshed, without it the record's whole range of cells.
void QueryDataUpdate(void* object, void* context, const ChangeEvent* event) {
    auto* query = static_cast<LoadSave*>(context);
    if (query == nullptr || query->classId < 0) return;
    // This comes before the object is compared, so computed texts are redone on a change to any
    // record of the class, also one the query does not show. In a batch the set holds the query
    // once, however many changes arrive.
    if (g_storeBatch > 0) g_funcStringsDue.insert(query);
    else UpdateQueryFuncStrings(query);
    auto* changed = static_cast<LoadSave*>(object);
    const void* address = event != nullptr ? event->data : nullptr;
    auto refreshOne = [&](LoadSave* obj) {
        if (QueryCell* cell = GetQueryField(query, obj, address))
            if (QueryHooks().refreshCell) QueryHooks().refreshCell(cell);
    };
    switch (query->classId) {
    case ClassQuerySingle: {
        auto* q = reinterpret_cast<QuerySingle*>(query);
        const int32_t first = FirstBucketCellIndex(&q->base);
        if (first < q->base.cellCount && q->base.cells[first].cellObject == object &&
            q->base.queryObject != changed) {
            if (address != nullptr) {
                refreshOne(changed);
            } else {
                // Extension or link cells can follow the bucket part, so the refresh covers just
                // the bucket class's fields, cut to the cells that exist: with 40 cells, a bucket
                // part starting at 12 and 15 fields, it refreshes cells 12 to 26.
                const int32_t n = static_cast<int32_t>(ClassFieldTable(changed->classId).count);
                RefreshCells(q->base.cells + first, std::min(n, q->base.cellCount - first));
            }
            return;
        }
        [[fallthrough]];
    }
    case ClassQueryNatural: {
        auto* q = reinterpret_cast<QueryNatural*>(query);
        if (q->queryObject != changed) return;
        if (address != nullptr) refreshOne(changed);
        else RefreshCells(q->cells, q->cellCount);
        return;
    }
    case ClassQueryMulti:
        // The rows of a bar chart register with the chart as context (RegisterBarChartRows), so a
        // bucket change arrives here and not at a row.
        if (reinterpret_cast<QueryMulti*>(query)->barChart && ObjDerivesFrom(changed, ClassBucket) &&
            !ReplaceInProgress() && QueryHooks().refreshBarChartIfChanged)
            QueryHooks().refreshBarChartIfChanged(reinterpret_cast<Query*>(query));
        return;
    default:
        LogPrintf("Unhandled enum values in switch statement in QueryDataUpdate()");
    }
}

// Returns the handler id, 0 for a null object; the release code takes ids above 0 as live. The
// query pointer becomes the handler's context, so the handler must be unregistered before the
// query is freed.
uint32_t RegisterFor(LoadSave* object, LoadSave* query) {
    if (object == nullptr) return 0;
    return RegisterChangeHandler(static_cast<uint32_t>(object->classId), QueryDataUpdate, query,
                                 ChangeFieldChanged | ChangeObjDeleted, 1);
}

// Must agree with LinkCellLabels, which starts its label list later by as many entries as compact
// leaves out: Process 4 - 2 = 2, Blender and Separator 3 - 1 = 2. Any other class has no link
// cells.
int32_t LinkCellCount(int32_t ownerClass, bool compact) {
    if (ownerClass == ClassProcess) return compact ? 2 : 4;
    if (ownerClass == ClassBlender || ownerClass == ClassSeparator) return compact ? 2 : 3;
    return 0;
}

const char* const* LinkCellLabels(int32_t ownerClass, bool compact) {
    static const char* const process[] = {"Commodity", "Output Commodity", "Quantity Rate", "Output Quantity Rate"};
    static const char* const blender[] = {"Commodity", "Commodity Min Parts", "Commodity Max Parts"};
    static const char* const separator[] = {"Output Commodity", "Output Commodity Min Parts",
                                            "Output Commodity Max Parts"};
    const char* const* all = ownerClass == ClassProcess ? process : ownerClass == ClassBlender ? blender : separator;
    const int32_t skip = compact ? (ownerClass == ClassProcess ? 2 : 1) : 0;
    return all + skip;
}

// Allocates a description that belongs to one cell instead of a class table. The access value must
// hold the extension mark or kFieldMadeForCell: FreeQueryExtensionCells deletes by these bits, and
// without them the description would leak. The label is kept as a pointer and must outlive the
// cell.
FieldDesc* NewCellField(const char* label, uint32_t access) {
    auto* f = new FieldDesc{};
    f->type = FieldType::String;
    f->label = label;
    f->access = access;
    return f;
}

// Access bit of the extension cells, whose cellObject is a text slot and not a record.
// UpdateQueryCellNameField and FirstBucketCellObject test it before they treat cellObject as a
// record.
constexpr uint32_t kExtensionCellMark = 0x200;

Root* RootNow() { return CurrentModelRoot(); }

bool DisplayExists() { return QueryHooks().displayExists != nullptr && QueryHooks().displayExists(); }

// The object of the first bucket cell of a single-period query, or null without a bucket part.
LoadSave* FirstBucketCellObject(QuerySingle* q) {
    // The first cell that is not the query object's decides. If it is an extension or link cell
    // there is no bucket part, and its cellObject must not be read as a record.
    for (int32_t i = 0; i < q->base.cellCount; ++i) {
        const QueryCell& c = q->base.cells[i];
        if (c.cellObject == q->base.queryObject) continue;
        if (c.field == nullptr || (c.field->access & (kExtensionCellMark | kFieldMadeForCell)) != 0) return nullptr;
        return static_cast<LoadSave*>(c.cellObject);
    }
    return nullptr;
}

// An unchecked cast: the caller tests classId first, and the records share their leading members.
// That is also why the rows of a multi-period or process query can be read through QueryTable.
template <typename T>
T* QueryAs(LoadSave* q) {
    return reinterpret_cast<T*>(q);
}

}  // namespace

bool BucketHasCostFields(const LoadSave* object) {
    if (object == nullptr) return false;
    for (int32_t c : {ClassSupplyBkt, ClassMachineBkt, ClassDemandBkt, ClassStockBkt, ClassControllerBkt, ClassArcBkt,
                      ClassMachineDeltaBkt, ClassMonitorBkt, ClassCrewBkt, ClassToolBkt})
        if (ObjIsA(object, c)) return true;
    return false;
}

bool ClassLacksCurrency(int32_t classId) {
    return InSet(classId, {ClassWorking, ClassReplicator, ClassProcess, ClassBlender, ClassDelay, ClassLimiter,
                           ClassBatch, ClassSeparator});
}

bool ClassLacksRiskStrategy(int32_t classId) {
    return ClassLacksCurrency(classId) || classId == ClassStock || classId == ClassBlock;
}

void EnableQueryEditCallbacks(bool on) { g_editCallbacks = on; }
void ForceDefaultQueryEditCallback(bool on) { g_forceDefault = on; }
void BeginQueryStoreBatch() { ++g_storeBatch; }

// An inner end only lowers the depth; the outermost one brings the noted queries up to date and
// then, if that was asked for, all open queries. At depth 2 it takes two calls before anything is
// refreshed.
void EndQueryStoreBatch() {
    if (g_storeBatch > 0 && --g_storeBatch > 0) return;
    std::unordered_set<void*> due;
    due.swap(g_funcStringsDue);
    // Only queries still registered are followed: one freed during the batch is not read.
    if (!due.empty())
        for (void* context : ChangeHandlerContexts(QueryDataUpdate)) {
            auto* query = static_cast<LoadSave*>(context);
            // A query can hold two handlers, for owner and bucket, and so appear twice among the
            // contexts; erase gives 1 only the first time, so it is updated once.
            if (due.erase(context) != 0 && query->classId >= 0) UpdateQueryFuncStrings(query);
        }
    if (g_openQueriesDue) {
        g_openQueriesDue = false;
        UpdateAllOpenQueries();
    }
}

void SetReplaceInProgress(bool on) { g_replaceInProgress = on; }
bool ReplaceInProgress() { return g_replaceInProgress; }

QueryWindowHooks& QueryHooks() {
    static QueryWindowHooks hooks;
    return hooks;
}

bool DefaultQueryEditCallback(LoadSave*, QueryCell* cell, const double*) {
    // Performs no check and accepts the edit; its work is the change notice. The cell is handed
    // over as a FieldRef, so the two types have to agree in their leading members.
    if (cell != nullptr && cell->cellObject != nullptr)
        NotifyFieldChangedCB(static_cast<LoadSave*>(cell->cellObject), reinterpret_cast<FieldRef*>(cell));
    return true;
}

namespace {
bool NodeFieldsCallback(LoadSave* object, QueryCell* cell, const double* factor) {
    return ValidateNodeFields(object, reinterpret_cast<FieldRef*>(cell), factor) != 0;
}
bool ArcFieldsCallback(LoadSave* object, QueryCell* cell, const double* factor) {
    return ValidateArcFields(object, reinterpret_cast<FieldRef*>(cell), factor) != 0;
}

// Validators go by the owner's class and serve its buckets too: a PALink bucket gets verifyPALink,
// which tells the two apart by class id. A null owner, or one of a class without a validator, gets
// the default that only sends the change notice.
QueryEditCallback CallbackOfOwner(const LoadSave* owner) {
    if (owner == nullptr) return DefaultQueryEditCallback;
    switch (owner->classId) {
    case ClassArc: return ArcFieldsCallback;
    case ClassPALink: return verifyPALink;
    case ClassBlenderLink: return verifyBlALink;
    case ClassSeparatorLink: return verifySepALink;
    default: return IsNodeClass(owner->classId) ? NodeFieldsCallback : DefaultQueryEditCallback;
    }
}

// Flags the link's node and that node's current bucket as changed, so an edit of the link also
// counts as one of the node. A link without a node is left alone.
void MarkLinkNodeChanged(AttachLink* link) {
    Node* node = link->node;
    if (node == nullptr) return;
    node->base.flags |= ObjFlagChanged;
    if (node->currentBucket) node->currentBucket->base.flags |= ObjFlagChanged;
}

// A check may have corrected values other than the edited one, such as a node's total parts, so
// every open query is redrawn. This walk goes straight to UpdateAllQueryData and does not wait for
// a store batch. The change notice for the edited cell comes last, when the record holds its
// corrected values.
void AfterLinkCheck(QueryCell* cell) {
    if (QueryHooks().displayExists && QueryHooks().displayExists()) {
        Root* root = RootNow();
        for (LoadSave* q = root ? reinterpret_cast<LoadSave*>(root->queryFirst) : nullptr; q; q = NextOf(q))
            UpdateAllQueryData(q);
    }
    if (cell != nullptr) DefaultQueryEditCallback(nullptr, cell, nullptr);
}

// Tells whether the edited cell is the field at this address: record start plus the field's
// offset. A null cell or a field with a negative position never matches.
bool EditedIs(const QueryCell* cell, const void* address) {
    return cell != nullptr && cell->field != nullptr && cell->field->position >= 0 &&
           static_cast<char*>(cell->cellObject) + cell->field->position == address;
}

// The whole-link step shared by the three validators.
bool LinkItself(LoadSave* object, const double* factor) {
    // A factor other than 1 rescales the link through its class's scale method, if it has one. The
    // result is true whatever happens, since nothing is refused here.
    auto* link = reinterpret_cast<AttachLink*>(object);
    MarkLinkNodeChanged(link);
    if (factor != nullptr && *factor != 1.0 && LSHasMethod(LSTable(), object->classId, SlotScaleUom))
        VirtScaleUom(object, -1, *factor);
    return true;
}

// Blender and Separator parts checks; direction 1 input (Blender), 0 output (Separator).
bool PartsCheck(LoadSave* object, QueryCell* cell, uint8_t direction) {
    // Keeps the minimum and maximum parts of one link in line with the node bucket's total and
    // with the other links of the same direction in the same period. Values out of range are
    // corrected in the record itself and the result is false; true means nothing had to be
    // changed. If the link has no node, or the node no bucket at that position, no check is made
    // and the result is true.
    auto* bucket = reinterpret_cast<BlenderLinkBkt*>(object);
    auto* link = reinterpret_cast<AttachLink*>(bucket->base.owner);
    Node* node = link ? link->node : nullptr;
    if (node == nullptr) return true;
    // Link and node keep their buckets in the same period order, so the position in the link's
    // list picks the node's bucket of that period.
    const int32_t position = static_cast<int32_t>(GetBucketIndex(bucket));
    int32_t k = 0;
    Bucket* nodeBucket = node->firstBucket;
    while (nodeBucket && k < position) {
        nodeBucket = reinterpret_cast<Bucket*>(nodeBucket->base.base.next);
        ++k;
    }
    bool result = true;
    if (nodeBucket == nullptr) return true;
    auto* parts = reinterpret_cast<BlenderBkt*>(nodeBucket);
    double& total = parts->totalParts;
    // The node's total is brought into 1 to 100000 first, since the limits below are measured
    // against it. This happens also when the edited cell is another one.
    if (total < 1.0) { total = 1.0; result = false; }
    if (total > 100000.0) { total = 100000.0; result = false; }
    if (link->attach == nullptr || link->attach->direction != direction) return result;
    double& mn = bucket->minParts;
    double& mx = bucket->maxParts;
    const bool editMin = EditedIs(cell, &mn);
    const bool editMax = EditedIs(cell, &mx);
    if (editMin) {
        if (mn < 0) { mn = 0; result = false; }
        if (mn > total) { mn = total; result = false; }
    }
    if (editMax) {
        if (mx < 0) { mx = 0; result = false; }
        if (mx > total) { mx = total; result = false; }
    }
    // The edited side gives way: a minimum of 30 typed over a maximum of 20 becomes 20, and a
    // maximum of 20 typed under a minimum of 30 becomes 30.
    if (editMin && mx < mn) { mn = mx; result = false; }
    if (editMax && mx < mn) { mx = mn; result = false; }
    double sumMin = 0, sumMax = 0;
    for (AttachLink* other = node->attachFirst; other; other = reinterpret_cast<AttachLink*>(other->base.next)) {
        if (other == link || other->attach == nullptr || other->attach->direction != direction) continue;
        auto* b = reinterpret_cast<BlenderLinkBkt*>(OwnerBucketAt(&other->base.base, position));
        if (b == nullptr) continue;
        sumMin += b->minParts;
        sumMax += b->maxParts;
    }
    // The minimums together may not exceed the total. With total 100 and 70 taken by the others, a
    // minimum of 40 becomes 30; if the others already take 110 it becomes 0. Unlike the tests
    // above, this one runs whichever cell was edited.
    if (sumMin + mn > total) {
        mn = total - sumMin < 0 ? 0 : total - sumMin;
        result = false;
    }
    // The permission to fall short of the total is makeUpSlack in a Blender and allowWaste in a
    // Separator. Any node that is not a Blender is read as a Separator, so the link must hang on
    // one of these two classes.
    const uint8_t slack = node->base.base.base.classId == ClassBlender ? reinterpret_cast<Blender*>(node)->makeUpSlack
                                                                        : reinterpret_cast<Separator*>(node)->allowWaste;
    // Without slack the maximums have to reach the total: with total 100 and 60 from the others,
    // an edited maximum of 30 is lifted to 40.
    if (!slack && mx + sumMax < total && editMax) {
        mx = total - sumMax;
        result = false;
    }
    return result;
}
}  // namespace

// Checks a link or one of its buckets. For a bucket just the quantity rate is examined, and only
// when it is the edited field: direction 0 keeps it at zero or above, the other direction at zero
// or below. Returns false when the value was changed.
bool verifyPALink(LoadSave* object, QueryCell* cell, const double* factor) {
    bool result = true;
    if (object->classId == ClassPALink) {
        result = LinkItself(object, factor);
    } else if (object->classId == ClassPALinkBkt) {
        auto* bucket = reinterpret_cast<PALinkBkt*>(object);
        auto* link = reinterpret_cast<AttachLink*>(bucket->base.owner);
        if (link != nullptr && link->attach != nullptr && EditedIs(cell, &bucket->quantityRate)) {
            double& rate = bucket->quantityRate;
            if (link->attach->direction == 0) {
                // A wrong sign is turned and not refused: -5 becomes 5 and the result is false.
                // Beyond 1e20 in size the rate falls back to 1, with the sign of its direction.
                if (rate < 0) { rate = -rate; result = false; }
                if (rate > 1e20) { rate = 1.0; result = false; }
            } else {
                if (rate > 0) { rate = -rate; result = false; }
                if (rate < -1e20) { rate = -1.0; result = false; }
            }
        }
    } else {
        LogPrintf("Unhandled enum values in verifyPALink()");
    }
    AfterLinkCheck(cell);
    return result;
}

bool verifyBlALink(LoadSave* object, QueryCell* cell, const double* factor) {
    bool result = true;
    // Blender limits apply to the input links, so PartsCheck is asked for direction 1; for a link
    // of another direction it corrects the node's total at most.
    if (object->classId == ClassBlenderLink) result = LinkItself(object, factor);
    else if (object->classId == ClassBlenderLinkBkt) result = PartsCheck(object, cell, 1);
    else LogPrintf("Unhandled enum values in switch statement in verifyBlALink()");
    AfterLinkCheck(cell);
    return result;
}

bool verifySepALink(LoadSave* object, QueryCell* cell, const double* factor) {
    bool result = true;
    if (object->classId == ClassSeparatorLink) result = LinkItself(object, factor);
    else if (object->classId == ClassSeparatorLinkBkt) result = PartsCheck(object, cell, 0);
    else LogPrintf("Unhandled enum values in switch statement in verifySepALink()");
    AfterLinkCheck(cell);
    return result;
}

QueryEditCallback ChooseQueryEditCallback(LoadSave* object) {
    // Forcing the default outranks switching callbacks off, and both outrank the choice by class.
    // With callbacks off the cells get a null callback, even for a null object.
    if (g_forceDefault) return DefaultQueryEditCallback;
    if (!g_editCallbacks) return nullptr;
    if (object == nullptr) return DefaultQueryEditCallback;
    if (ObjDerivesFrom(object, ClassBucket)) return CallbackOfOwner(reinterpret_cast<Bucket*>(object)->owner);
    return CallbackOfOwner(object);
}

bool IsCellFieldMadeForCell(const QueryCell* cell) {
    return cell != nullptr && cell->field != nullptr && (cell->field->access & kFieldMadeForCell) != 0;
}

// Makes one cell per row for a single object, then applies the column rules. The rules write
// hidden flags into rows, which callers here take from the class's shared table, so the effect
// reaches other queries of the class and lasts after this one is freed. cells must have room for
// count entries.
void BuildQueryCells(QueryCell* cells, LoadSave* object, QueryEditCallback callback, FieldDesc* rows, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        cells[i] = QueryCell{};
        cells[i].cellObject = object;
        cells[i].field = &rows[i];
        cells[i].editCallback = reinterpret_cast<void*>(callback);
        UpdateQueryCellNameField(&cells[i]);
    }
    if (object == nullptr || count == 0) return;
    const int32_t classId = object->classId;
    if (GraphModeManager::instance()->mode == kGraphModeReport) {
        for (int32_t i = 0; i < count; ++i) rows[i].hidden = 0;
    } else {
        if (BucketHasCostFields(object)) {
            if (ObjIsA(object, ClassStockBkt)) {
                // Stock buckets carry separate supply and demand columns; each set is judged
                // alone, so a visible pair on one side leaves the other untouched.
                PairRule(cells, count, kSupplySide);
                PairRule(cells, count, kDemandSide);
            } else if (ObjIsA(object, ClassDemandBkt)) {
                FieldDesc* f[4];
                FindQuad(cells, count, kPlain, f);
                if ((Shown(f[0]) && Shown(f[1])) || (Shown(f[2]) && Shown(f[3]))) {
                    Root* root = RootNow();
                    const bool profit = root != nullptr && root->showProfit;
                    // Odd slots are revenues. Without showProfit they get hidden = 1 and the costs
                    // 0; with it the values swap, so revenues show and costs are hidden. If no
                    // pair was fully visible before, this step is skipped and the flags stay.
                    for (int k = 0; k < 4; ++k)
                        if (f[k]) f[k]->hidden = static_cast<uint8_t>((k % 2 == 1) != profit);
                }
            } else {
                PairRule(cells, count, kPlain);
            }
        }
        if (ClassLacksCurrency(classId)) HideFirstWithPrefix(cells, count, "Currency");
    }
    // Stands outside the mode test, so the Risk Strategy column is hidden in report mode as well,
    // after the flags were cleared above.
    if (ClassLacksRiskStrategy(classId)) HideFirstWithPrefix(cells, count, "Risk Strategy");
}

QueryCell* QueryCells(LoadSave* query, int32_t* count) {
    if (query == nullptr || (query->classId != ClassQueryNatural && query->classId != ClassQuerySingle)) {
        if (count) *count = 0;
        return nullptr;
    }
    auto* q = QueryAs<QueryNatural>(query);
    if (count) *count = q->cellCount;
    return q->cells;
}

void RegisterBarChartRows(QueryMulti* query) {
    if (query == nullptr) return;
    // A handler answers every record of its class, so the rows (one class) need one between them:
    // a change would otherwise check the chart once per row.
    bool registered = false;
    for (LoadSave* r = query->base.rowHead; r != nullptr; r = NextOf(r)) {
        if (r->classId != ClassQueryNatural && r->classId != ClassQuerySingle) continue;
        auto* row = reinterpret_cast<QueryNatural*>(r);
        if (row->handlerId > 0) UnregisterChangeHandler(static_cast<uint32_t>(row->handlerId));
        row->handlerId = 0;
        if (!registered && row->queryObject != nullptr) {
            // The context is the chart and not the row, which leads QueryDataUpdate to its
            // multi-query case.
            row->handlerId = static_cast<int32_t>(RegisterFor(row->queryObject, reinterpret_cast<LoadSave*>(query)));
            registered = row->handlerId > 0;
        }
    }
}

QueryNatural* CreateQueryNatural(LoadSave* object) {
    if (object == nullptr) return nullptr;
    auto* q = CreateObjectAs<QueryNatural>(ClassQueryNatural);
    if (q == nullptr) return nullptr;
    q->queryObject = object;
    // GetQuery turns away elements without this flag, so it must be set for a shown record to be
    // found.
    if (ObjDerivesFrom(object, ClassElement)) reinterpret_cast<Element*>(object)->flags |= ObjFlagShownInQuery;
    const FieldTable& table = ClassFieldTable(object->classId);
    q->cellCount = static_cast<int32_t>(table.count);
    q->cells = static_cast<QueryCell*>(LSGetAllocators().blockAlloc(sizeof(QueryCell) * (table.count ? table.count : 1)));
    BuildQueryCells(q->cells, object, ChooseQueryEditCallback(object), table.rows, q->cellCount);
    q->handlerId = static_cast<int32_t>(RegisterFor(object, &q->base.base.base));
    q->chartValue = 1e20;
    return q;
}

// Cells are laid out in a fixed order: the owner's fields, the fields of the bucket, then
// extension or link cells. FirstBucketCellIndex and FirstBucketCellObject depend on it. The object
// may be an owner, shown with its current bucket, or a bucket, shown with its owner. The result is
// null if there is no owner or the record cannot be created.
QuerySingle* CreateQuerySingle(LoadSave* object, bool withExtensions, bool withLinkCells, bool compact) {
    if (object == nullptr) return nullptr;
    LoadSave* bucket = nullptr;
    LoadSave* owner = OwnerOf(object, &bucket);
    if (owner == nullptr) return nullptr;
    auto* q = CreateObjectAs<QuerySingle>(ClassQuerySingle);
    if (q == nullptr) return nullptr;
    QueryNatural& n = q->base;
    n.queryObject = owner;
    if (ObjDerivesFrom(owner, ClassElement)) reinterpret_cast<Element*>(owner)->flags |= ObjFlagShownInQuery;
    // An object of the plain ClassNode class is laid out with the Working fields and without a
    // bucket part.
    const bool template_ = owner->classId == ClassNode;
    const FieldTable& ownerTable = ClassFieldTable(template_ ? ClassWorking : owner->classId);
    if (template_) bucket = nullptr;
    const FieldTable* bucketTable = bucket != nullptr ? &ClassFieldTable(bucket->classId) : nullptr;
    const int32_t ownerCount = static_cast<int32_t>(ownerTable.count);
    const int32_t bucketCount = bucketTable ? static_cast<int32_t>(bucketTable->count) : 0;
    const int32_t linkCount = withLinkCells && !withExtensions ? LinkCellCount(owner->classId, compact) : 0;
    // With 20 owner fields, 15 bucket fields and the compact link cells of a Process this is 20 +
    // 15 + 2 = 37. Extensions win over link cells when both are asked for.
    n.cellCount = ownerCount + bucketCount + (withExtensions ? kQueryExtensionCells : 0) + linkCount;
    const size_t bytes = sizeof(QueryCell) * static_cast<size_t>(n.cellCount ? n.cellCount : 1);
    n.cells = static_cast<QueryCell*>(LSGetAllocators().blockAlloc(bytes));
    std::memset(static_cast<void*>(n.cells), 0, bytes);
    BuildQueryCells(n.cells, owner, ChooseQueryEditCallback(owner), ownerTable.rows, ownerCount);
    n.handlerId = static_cast<int32_t>(RegisterFor(owner, &q->base.base.base.base));
    if (bucketTable != nullptr) {
        BuildQueryCells(n.cells + ownerCount, bucket, ChooseQueryEditCallback(bucket), bucketTable->rows, bucketCount);
        q->bucketHandlerId = static_cast<int32_t>(RegisterFor(bucket, &q->base.base.base.base));
    } else {
        // No handler here; FreeMultiBuckets unregisters only ids above 0.
        q->bucketHandlerId = -1;
    }
    QueryCell* extra = n.cells + ownerCount + bucketCount;
    if (withExtensions) {
        char** texts = GetOrCreateRecordExtensions(RootNow(), owner);
        for (int i = 0; i < kQueryExtensionCells; ++i) {
            extra[i].field = NewCellField(nullptr, FieldAccessCarried | kExtensionCellMark);
            extra[i].cellObject = texts ? static_cast<void*>(&texts[i]) : nullptr;
        }
    } else if (linkCount > 0) {
        // The templates that ask for link cells validate nothing in them.
        if (owner->classId == ClassProcess) BuildProcessLinkCells(compact, extra, owner, nullptr);
        else if (owner->classId == ClassBlender) BuildBlenderLinkCells(compact, extra, owner, nullptr);
        else BuildSeparatorLinkCells(compact, extra, owner, nullptr);
    }
    return q;
}

// Deletes the descriptions made by NewCellField and leaves the others, which belong to the class
// tables. Clearing field and cellObject makes a second call harmless. For a query without cells of
// its own the count is 0 and nothing happens.
void FreeQueryExtensionCells(LoadSave* query) {
    int32_t count = 0;
    QueryCell* cells = QueryCells(query, &count);
    for (int32_t i = 0; i < count; ++i) {
        const FieldDesc* f = cells[i].field;
        if (f != nullptr && (f->access & (kExtensionCellMark | kFieldMadeForCell)) != 0) {
            delete f;
            cells[i].field = nullptr;
            cells[i].cellObject = nullptr;
        }
    }
}

// Frees no bucket: it unregisters the change handlers of a query, its base and its rows. This has
// to come before the records are deleted, as a handler left behind would be called with a dangling
// context. The ids are set to 0, so repeating the call does no harm.
void FreeMultiBuckets(LoadSave* query) {
    if (query == nullptr) return;
    switch (query->classId) {
    case ClassQuerySingle: {
        auto* q = QueryAs<QuerySingle>(query);
        if (q->bucketHandlerId > 0) UnregisterChangeHandler(static_cast<uint32_t>(q->bucketHandlerId));
        q->bucketHandlerId = 0;
        [[fallthrough]];
    }
    case ClassQueryNatural: {
        auto* q = QueryAs<QueryNatural>(query);
        if (q->handlerId > 0) UnregisterChangeHandler(static_cast<uint32_t>(q->handlerId));
        q->handlerId = 0;
        break;
    }
    case ClassQueryTable:
        for (LoadSave* r = QueryAs<QueryTable>(query)->rowHead; r; r = NextOf(r)) FreeMultiBuckets(r);
        break;
    case ClassQueryMulti: case ClassQueryProcess:
        FreeMultiBuckets(QueryAs<QueryMulti>(query)->baseQuery);
        for (LoadSave* r = QueryAs<QueryTable>(query)->rowHead; r; r = NextOf(r)) FreeMultiBuckets(r);
        break;
    case ClassQueryMultiPeriodMultiCommodity:
        FreeMultiBuckets(QueryAs<QueryMultiPeriodMultiCommodity>(query)->baseQuery);
        for (LoadSave* r = QueryAs<QueryMultiPeriodMultiCommodity>(query)->rowHead; r; r = NextOf(r)) FreeMultiBuckets(r);
        break;
    default:
        LogPrintf("Unhandled enum values in switch statement in FreeMultiBuckets()");
    }
}

namespace {
// Cuts a query tree loose from the model before LSDeleteObj: descriptions owned by cells are
// deleted, and queryObject is cleared in the base and the rows. The links array of a
// multi-commodity query goes too, but not the links it names.
void ClearQueryObjects(LoadSave* query) {
    if (query == nullptr) return;
    switch (query->classId) {
    case ClassQueryNatural: case ClassQuerySingle:
        FreeQueryExtensionCells(query);
        QueryAs<QueryNatural>(query)->queryObject = nullptr;
        break;
    case ClassQueryTable:
        for (LoadSave* r = QueryAs<QueryTable>(query)->rowHead; r; r = NextOf(r)) ClearQueryObjects(r);
        break;
    case ClassQueryMulti: case ClassQueryProcess:
        ClearQueryObjects(QueryAs<QueryMulti>(query)->baseQuery);
        for (LoadSave* r = QueryAs<QueryTable>(query)->rowHead; r; r = NextOf(r)) ClearQueryObjects(r);
        break;
    case ClassQueryMultiPeriodMultiCommodity: {
        auto* q = QueryAs<QueryMultiPeriodMultiCommodity>(query);
        ClearQueryObjects(q->baseQuery);
        for (LoadSave* r = q->rowHead; r; r = NextOf(r)) ClearQueryObjects(r);
        delete[] q->links;
        q->links = nullptr;
        break;
    }
    default:
        LogPrintf("Unhandled enum values in switch statement in FreeQuery()");
    }
}

// The root whose list each open query was linked into. The current root may have changed since (a
// report pattern shown and left, say): a query must leave its own root's list, not the current one.
std::unordered_map<const LoadSave*, Root*>& QueryOwners() {
    // Entries come from LinkOpenQuery and leave with FreeQuery or FreeAllQueries. One that stayed
    // could give a later query at the same address the wrong root.
    static std::unordered_map<const LoadSave*, Root*> owners;
    return owners;
}
}  // namespace

// The order matters: handlers go first, then the ties to the model, then the place in the open
// list, and last the record. The remembered root is used for the list; the current one is just the
// fallback for a query that was never linked.
void FreeQuery(LoadSave* query) {
    if (query == nullptr || query->classId < 0) return;
    FreeMultiBuckets(query);
    ClearQueryObjects(query);
    Root* root = RootNow();
    if (auto owner = QueryOwners().find(query); owner != QueryOwners().end()) {
        root = owner->second;
        QueryOwners().erase(owner);
    }
    if (root != nullptr) {
        Link* l = reinterpret_cast<Link*>(query);
        // Only a linked query may be unlinked. A sole query has no neighbours, so it is recognised
        // as the list's first; a query with no neighbours that is not first is in no list.
        if (l->prev || l->next || reinterpret_cast<LoadSave*>(root->queryFirst) == query)
            UnlinkLink(reinterpret_cast<LoadSave**>(&root->queryFirst), reinterpret_cast<LoadSave**>(&root->queryLast),
                       query);
    }
    LSDeleteObj(LSTable(), query, nullptr);
}

void LinkOpenQuery(Root* root, Query* query) {
    if (root == nullptr || query == nullptr) return;
    PushFrontLink(reinterpret_cast<LoadSave**>(&root->queryFirst), reinterpret_cast<LoadSave**>(&root->queryLast),
                  &query->base.base);
    QueryOwners()[&query->base.base] = root;
}

int32_t CountOpenQueries(Root* root) {
    int32_t n = 0;
    for (LoadSave* q = root ? reinterpret_cast<LoadSave*>(root->queryFirst) : nullptr; q; q = NextOf(q)) ++n;
    return n;
}

// Finds what shows the object. A single, multi, process or multi-commodity query answers with
// itself for its own or its base's object, and a match among the rows answers with the row. Rows
// are searched by the same function, and a natural row always answers null, so a period row of a
// multi query is not found by its bucket.
LoadSave* GetQuery(LoadSave* query, LoadSave* object) {
    if (query == nullptr || query->classId < 0 || object == nullptr) return nullptr;
    // A quick refusal that saves the search. The flag may be set without need, which
    // FindQueryOfObj repairs, but it must not be missing for a shown element.
    if (ObjDerivesFrom(object, ClassElement) && !(reinterpret_cast<Element*>(object)->flags & ObjFlagShownInQuery))
        return nullptr;
    switch (query->classId) {
    case ClassQuerySingle: {
        auto* q = QueryAs<QuerySingle>(query);
        if (q->base.queryObject == object) return query;
        return FirstBucketCellObject(q) == object ? query : nullptr;
    }
    case ClassQueryTable:
        for (LoadSave* r = QueryAs<QueryTable>(query)->rowHead; r; r = NextOf(r))
            if (LoadSave* found = GetQuery(r, object)) return found;
        return nullptr;
    case ClassQueryMulti: case ClassQueryProcess: {
        auto* base = QueryAs<QueryNatural>(QueryAs<QueryMulti>(query)->baseQuery);
        if (base && base->queryObject == object) return query;
        for (LoadSave* r = QueryAs<QueryTable>(query)->rowHead; r; r = NextOf(r))
            if (LoadSave* found = GetQuery(r, object)) return found;
        return nullptr;
    }
    case ClassQueryMultiPeriodMultiCommodity: {
        auto* q = QueryAs<QueryMultiPeriodMultiCommodity>(query);
        auto* base = QueryAs<QueryNatural>(q->baseQuery);
        if (base && base->queryObject == object) return query;
        for (LoadSave* r = q->rowHead; r; r = NextOf(r))
            if (LoadSave* found = GetQuery(r, object)) return found;
        return nullptr;
    }
    case ClassQueryNatural:
        return nullptr;
    default:
        LogPrintf("Unhandled enum values in switch statement in GetQuery()");
        return nullptr;
    }
}

LoadSave* FindQueryOfObj(LoadSave* object) {
    Root* root = RootNow();
    if (root == nullptr || object == nullptr) return nullptr;
    // The open query itself, not the row of it that shows the object.
    for (LoadSave* q = reinterpret_cast<LoadSave*>(root->queryFirst); q; q = NextOf(q))
        if (GetQuery(q, object) != nullptr) return q;
    // Reached when no open query shows the object: the flag was stale and is cleared, so the next
    // lookup is refused at once.
    if (ObjDerivesFrom(object, ClassElement)) reinterpret_cast<Element*>(object)->flags &= ~ObjFlagShownInQuery;
    return nullptr;
}

// Sets the shown flag on the records a query displays, for GetQuery to rely on. It never clears
// one; that is left to FindQueryOfObj and DeleteQueryOfObj.
void VisitObjsOfQuery(LoadSave* query) {
    if (query == nullptr) return;
    auto mark = [](LoadSave* o) {
        if (o && ObjDerivesFrom(o, ClassElement)) reinterpret_cast<Element*>(o)->flags |= ObjFlagShownInQuery;
    };
    switch (query->classId) {
    case ClassQuerySingle: {
        LoadSave* bucket = FirstBucketCellObject(QueryAs<QuerySingle>(query));
        if (bucket != nullptr && ObjDerivesFrom(bucket, ClassElement)) {
            mark(bucket);
            break;
        }
        mark(QueryAs<QueryNatural>(query)->queryObject);
        break;
    }
    case ClassQueryNatural:
        mark(QueryAs<QueryNatural>(query)->queryObject);
        break;
    case ClassQueryTable:
        for (LoadSave* r = QueryAs<QueryTable>(query)->rowHead; r; r = NextOf(r)) VisitObjsOfQuery(r);
        break;
    case ClassQueryMulti: case ClassQueryProcess:
        if (QueryAs<QueryMulti>(query)->barChart) {
            if (QueryHooks().refreshBarChartIfChanged && QueryAs<Query>(query)->window)
                QueryHooks().refreshBarChartIfChanged(QueryAs<Query>(query));
            break;
        }
        VisitObjsOfQuery(QueryAs<QueryMulti>(query)->baseQuery);
        for (LoadSave* r = QueryAs<QueryTable>(query)->rowHead; r; r = NextOf(r)) VisitObjsOfQuery(r);
        break;
    case ClassQueryMultiPeriodMultiCommodity:
        VisitObjsOfQuery(QueryAs<QueryMultiPeriodMultiCommodity>(query)->baseQuery);
        for (LoadSave* r = QueryAs<QueryMultiPeriodMultiCommodity>(query)->rowHead; r; r = NextOf(r)) VisitObjsOfQuery(r);
        break;
    default:
        LogPrintf("Unhandled enum values in switch statement in VisitObjsOfQuery()");
    }
}

void VisitObjsOfAllQueries() {
    if (g_replaceInProgress) return;
    Root* root = RootNow();
    for (LoadSave* q = root ? reinterpret_cast<LoadSave*>(root->queryFirst) : nullptr; q; q = NextOf(q))
        VisitObjsOfQuery(q);
}

// The pointer must not be used after this call: with a window the hook closes it, and the window
// frees the record; without one FreeQuery does. Loops that close queries therefore read the list
// again instead of stepping on from the closed one.
void CloseQuery(Query* query) {
    if (query == nullptr) return;
    if (query->window != nullptr && QueryHooks().closeWindow != nullptr) {
        QueryHooks().closeWindow(query);
        return;
    }
    FreeQuery(&query->base.base);
}

// Takes an object out of the open queries. A query about it is closed, while a table with other
// rows loses just the row. Queries of the object's match record are closed first.
void DeleteQueryOfObj(LoadSave* object) {
    Root* root = RootNow();
    if (root == nullptr || object == nullptr) return;
    if (LoadSave* record = GetObjMatchRecord(root, object)) {
        while (LoadSave* q = FindQueryOfObj(record)) CloseQuery(QueryAs<Query>(q));
    }
    // Each round removes the query found (or a row of it); a query that cannot lose the object
    // (a table showing it only as a row's bucket) ends the loop instead of repeating it.
    LoadSave* last = nullptr;
    while (LoadSave* q = FindQueryOfObj(object)) {
        if (q == last) break;
        last = q;
        switch (q->classId) {
        case ClassQuerySingle: case ClassQueryMulti: case ClassQueryProcess: case ClassQueryMultiPeriodMultiCommodity:
            CloseQuery(QueryAs<Query>(q));
            last = nullptr;
            break;
        case ClassQueryTable: {
            auto* t = QueryAs<QueryTable>(q);
            int32_t position = 0;
            LoadSave* row = t->rowHead;
            // The row is sought by its own object, and position counts along because the grid row
            // and the rowCells entry have the same index.
            while (row && QueryAs<QueryNatural>(row)->queryObject != object) {
                row = NextOf(row);
                ++position;
            }
            // The table shows the object just as a row's bucket; last still names this query, so
            // the next round stops.
            if (row == nullptr) break;
            if (t->rowCount > 1) {
                // A cell of the row that the table's grid shows: a hidden field's cell is in none, or
                // still names the grid that showed it before the field was hidden.
                auto* natural = QueryAs<QueryNatural>(row);
                QueryCell* first = nullptr;
                for (int32_t i = 0; natural->cells && i < natural->cellCount && !first; ++i)
                    if (natural->cells[i].cellGrid != nullptr && natural->cells[i].cellGrid == t->base.grid)
                        first = &natural->cells[i];
                // The grid goes first, while the row's cells still exist to name it.
                if (QueryHooks().removeGridRow && first) QueryHooks().removeGridRow(first, position);
                UnlinkLink(&t->rowHead, &t->rowTail, row);
                // Closes the gap in the index: removing position 1 of 4 rows moves entries 2 and 3
                // to 1 and 2. The count is lowered afterwards, since the loop needs the old one.
                for (int32_t i = position; i + 1 < t->rowCount; ++i) t->rowCells[i] = t->rowCells[i + 1];
                --t->rowCount;
                FreeMultiBuckets(row);
                QueryAs<QueryNatural>(row)->queryObject = nullptr;
                LSDeleteObj(LSTable(), row, nullptr);
            } else {
                CloseQuery(&t->base);
            }
            last = nullptr;
            break;
        }
        default:
            LogPrintf("Unhandled enum values in switch statement in DeleteQueryOfObj()");
            break;
        }
        for (LoadSave* open = reinterpret_cast<LoadSave*>(root->queryFirst); open; open = NextOf(open))
            VisitObjsOfQuery(open);
    }
    if (ObjDerivesFrom(object, ClassElement) && FindQueryOfObj(object) == nullptr)
        reinterpret_cast<Element*>(object)->flags &= ~ObjFlagShownInQuery;
}

// Closes the current root's queries from the head until the list is empty, which relies on
// CloseQuery taking each query out of the list. The display is repainted once at the end, and not
// at all if nothing was open.
void CloseAllQueries() {
    const QueryWindowHooks& hooks = QueryHooks();
    Root* root = RootNow();
    if (root == nullptr) return;
    if (hooks.closeAllEditMgtViews) hooks.closeAllEditMgtViews();
    const bool hadQueries = root->queryFirst != nullptr;
    while (root->queryFirst != nullptr) CloseQuery(root->queryFirst);
    if (hadQueries && hooks.repaintDisplay && hooks.displayExists && hooks.displayExists()) hooks.repaintDisplay();
}

void FreeAllQueries(Root* root) {
    if (root == nullptr) return;
    while (root->queryFirst != nullptr) {
        Query* q = root->queryFirst;
        // A window still open over the record (a root that is not the current one keeps the
        // windows opened while it was): the window closes, which frees the record.
        if (q->window != nullptr && QueryHooks().closeWindow != nullptr) {
            CloseQuery(q);
            // If the head has changed, the window freed q and it must not be touched again. If q
            // is still there, the steps below free it directly.
            if (root->queryFirst != q) continue;
        }
        UnlinkLink(reinterpret_cast<LoadSave**>(&root->queryFirst), reinterpret_cast<LoadSave**>(&root->queryLast),
                   &q->base.base);
        QueryOwners().erase(&q->base.base);
        FreeMultiBuckets(&q->base.base);
        ClearQueryObjects(&q->base.base);
        LSDeleteObj(LSTable(), q, nullptr);
    }
}

// Refreshes the cells whose value is computed, as well as cells showing an association key; stored
// values are left to UpdateAllQueryData. A batch runs this once per query at its end.
void UpdateQueryFuncStrings(LoadSave* query) {
    if (query == nullptr) return;
    switch (query->classId) {
    case ClassQueryNatural: case ClassQuerySingle: {
        int32_t count = 0;
        QueryCell* cells = QueryCells(query, &count);
        for (int32_t i = 0; i < count; ++i) {
            // Comes before the test below, because it sets showsKey.
            UpdateQueryCellNameField(&cells[i]);
            const FieldDesc* f = cells[i].field;
            if (f && (f->type == FieldType::FuncString || f->type == FieldType::FuncDouble || cells[i].showsKey) &&
                QueryHooks().refreshCell)
                QueryHooks().refreshCell(&cells[i]);
        }
        break;
    }
    case ClassQueryTable:
        for (LoadSave* r = QueryAs<QueryTable>(query)->rowHead; r; r = NextOf(r)) UpdateQueryFuncStrings(r);
        break;
    case ClassQueryMulti: case ClassQueryProcess:
        if (QueryAs<QueryMulti>(query)->barChart) break;
        UpdateQueryFuncStrings(QueryAs<QueryMulti>(query)->baseQuery);
        for (LoadSave* r = QueryAs<QueryTable>(query)->rowHead; r; r = NextOf(r)) UpdateQueryFuncStrings(r);
        break;
    case ClassQueryMultiPeriodMultiCommodity:
        UpdateQueryFuncStrings(QueryAs<QueryMultiPeriodMultiCommodity>(query)->baseQuery);
        for (LoadSave* r = QueryAs<QueryMultiPeriodMultiCommodity>(query)->rowHead; r; r = NextOf(r))
            UpdateQueryFuncStrings(r);
        break;
    default:
        LogPrintf("Unhandled enum values in switch statement in UpdateQueryFuncStrings()");
    }
}

void UpdateAllQueryFuncStrings() {
    if (g_replaceInProgress || !DisplayExists()) return;
    Root* root = RootNow();
    for (LoadSave* q = root ? reinterpret_cast<LoadSave*>(root->queryFirst) : nullptr; q; q = NextOf(q))
        UpdateQueryFuncStrings(q);
}

// Redraws the cells of a query, its base and its rows, stored and computed alike. A bar chart is
// redrawn through its own hook, and its rows are not walked.
void UpdateAllQueryData(LoadSave* query) {
    if (query == nullptr) return;
    switch (query->classId) {
    case ClassQueryNatural: case ClassQuerySingle: {
        int32_t count = 0;
        QueryCell* cells = QueryCells(query, &count);
        if (QueryHooks().refreshCell)
            for (int32_t i = 0; i < count; ++i) QueryHooks().refreshCell(&cells[i]);
        break;
    }
    case ClassQueryTable:
        for (LoadSave* r = QueryAs<QueryTable>(query)->rowHead; r; r = NextOf(r)) UpdateAllQueryData(r);
        if (QueryHooks().refreshGroupValues) QueryHooks().refreshGroupValues(QueryAs<Query>(query));
        break;
    case ClassQueryMulti: case ClassQueryProcess:
        if (QueryAs<QueryMulti>(query)->barChart) {
            if (QueryHooks().refreshBarChart) QueryHooks().refreshBarChart(QueryAs<Query>(query));
            UpdateAllQueryData(QueryAs<QueryMulti>(query)->baseQuery);
            break;
        }
        UpdateAllQueryData(QueryAs<QueryMulti>(query)->baseQuery);
        for (LoadSave* r = QueryAs<QueryTable>(query)->rowHead; r; r = NextOf(r)) UpdateAllQueryData(r);
        if (query->classId == ClassQueryProcess && QueryHooks().refreshGroupValues)
            QueryHooks().refreshGroupValues(QueryAs<Query>(query));
        break;
    case ClassQueryMultiPeriodMultiCommodity:
        UpdateAllQueryData(QueryAs<QueryMultiPeriodMultiCommodity>(query)->baseQuery);
        for (LoadSave* r = QueryAs<QueryMultiPeriodMultiCommodity>(query)->rowHead; r; r = NextOf(r)) UpdateAllQueryData(r);
        break;
    default:
        LogPrintf("Unhandled enum values in switch statement in UpdateAllQueryData()");
    }
}

void UpdateAllOpenQueries() {
    if (g_replaceInProgress) return;
    // Many calls inside a batch leave one flag, so EndQueryStoreBatch makes a single walk. The
    // replace test comes first: during a replace nothing is noted either.
    if (g_storeBatch > 0) {
        g_openQueriesDue = true;
        return;
    }
    Root* root = RootNow();
    for (LoadSave* q = root ? reinterpret_cast<LoadSave*>(root->queryFirst) : nullptr; q; q = NextOf(q))
        UpdateAllQueryData(q);
}

// Writes a number as the grids show it. From 1e20 on the text is "*", from -1e20 down "-*"; values
// between get the number of decimals that GetPrecision() gives, without leading blanks.
std::string FormatFieldDouble(double value, const QueryCell*) {
    if (value >= 1e20) return "*";
    if (value <= -1e20) return "-*";
    const int decimals = static_cast<int>(GetPrecision());
    // The GUI's application object sets the user's LC_NUMERIC: a grid writes "." all the same, so
    // that its texts read back as numbers (a copied cell pasted, a group value charted).
    tav::CLocaleScope cLocale;
    auto format = [decimals](double v) {
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, "%9.*f", decimals, v);
        const char* text = buffer;
        while (*text == ' ') ++text;
        return std::string(text);
    };
    std::string text = format(value);
    // Catches negative values that round to nothing: with two decimals -0.001 and -1e-10 both
    // print "-0.00", and the text becomes "0.0". A true zero prints "0.00".
    if (text == format(-1e-10)) return "0.0";
    return text;
}

namespace {
bool LabelStarts(const char* label, const char* prefix) {
    return label != nullptr && std::strncmp(label, prefix, std::strlen(prefix)) == 0;
}
bool IsUserFieldPrefix(const char* label) {
    return LabelStarts(label, "Category") || LabelStarts(label, "Field 1") || LabelStarts(label, "Field 2") ||
           LabelStarts(label, "Field 3") || LabelStarts(label, "Field 4");
}
}  // namespace

// Decides whether a cell gets a column. Fields without a label are hidden, and cells with a
// description of their own are shown. allNodeTypes selects a different rule for the rest;
// userFields matters only without it, where it brings hidden category and user fields back.
bool IsQueryCellHidden(const QueryCell* cell, bool allNodeTypes, bool userFields) {
    const FieldDesc* f = cell->field;
    if (f == nullptr || f->label == nullptr) return true;
    if (IsCellFieldMadeForCell(cell)) return false;
    const bool hidden = f->hidden || cell->suppressed || f->type == FieldType::None;
    if (!allNodeTypes) {
        if (hidden && userFields && IsUserFieldPrefix(f->label)) return false;
        return hidden;
    }
    if (!hidden) {
        // In flow mode the view of all node types drops visible Commodity and Unit of Measure
        // columns. The match is by prefix, so a visible "Commodity Id" goes with them.
        return GraphModeManager::instance()->mode == kGraphModeFlow &&
               (LabelStarts(f->label, "Commodity") || LabelStarts(f->label, "Unit of Measure"));
    }
    // Hidden fields of these kinds are brought back here whatever userFields says, and suppressed
    // cells with such labels too.
    return !(LabelStarts(f->label, "Integration ID") || LabelStarts(f->label, "Commodity Id") ||
             IsUserFieldPrefix(f->label));
}

// Unlike in IsQueryCellHidden, a suppressed cell of a class field stays hidden in any case. Hidden
// "Integration ID", "Category" and "Field " columns are listed when no display exists.
bool IsListedCellHidden(const QueryCell* cell) {
    if (IsCellFieldMadeForCell(cell)) return false;
    const FieldDesc* f = cell->field;
    if (f == nullptr || f->label == nullptr) return true;
    if (cell->suppressed || f->type == FieldType::None) return true;
    if (!f->hidden) return false;
    const bool display = QueryHooks().displayExists && QueryHooks().displayExists();
    if (!display && (LabelStarts(f->label, "Integration ID") || LabelStarts(f->label, "Category") ||
                     LabelStarts(f->label, "Field ")))
        return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Limit, positions, lookups and the builders of tables, multi-period, process and multi-commodity
// queries.

bool IsQueryLimitReached() { return CountOpenQueries(RootNow()) >= kQueryLimit; }

bool CheckQueryLimit() {
    if (!IsQueryLimitReached()) return false;
    QWidget* parent = QueryHooks().messageParent ? static_cast<QWidget*>(QueryHooks().messageParent()) : nullptr;
    ShowMessageDialog(parent, kMessageInformation,
                      ("Cannot have more than " + std::to_string(kQueryLimit) + " queries at one time. Please close some.")
                          .c_str(),
                      nullptr, nullptr, nullptr, nullptr, 0, false);
    return true;
}

void SaveQueryWindowPositions(Root* root) {
    if (root == nullptr || QueryHooks().windowPosition == nullptr) return;
    for (LoadSave* q = reinterpret_cast<LoadSave*>(root->queryFirst); q; q = NextOf(q)) {
        auto* query = QueryAs<Query>(q);
        int32_t x = 0, y = 0;
        if (query->window == nullptr || !QueryHooks().windowPosition(query, &x, &y)) continue;
        // A window reported at (0, 0) keeps the stored position.
        if (x != 0 || y != 0) {
            query->x = x;
            query->y = y;
        }
    }
}

void UpdateQueryFuncStringsOfObj(LoadSave* object) {
    if (!DisplayExists() || g_replaceInProgress) return;
    if (LoadSave* q = FindQueryOfObj(object)) UpdateQueryFuncStrings(q);
}

namespace {
// Finds the cell of a field by address: record start plus field position. The first match settles
// it, so a hidden or suppressed one gives null and no later cell is tried. Fields with a negative
// position are skipped.
QueryCell* FindInRange(QueryCell* cells, int32_t count, LoadSave* object, const void* address) {
    if (address == nullptr) return nullptr;
    for (int32_t i = 0; i < count; ++i) {
        QueryCell& c = cells[i];
        if (c.field == nullptr || c.cellObject != object || c.field->position < 0) continue;
        if (static_cast<const char*>(c.cellObject) + static_cast<uint32_t>(c.field->position) != address) continue;
        return (c.field->type != FieldType::None && !c.field->hidden && !c.suppressed) ? &c : nullptr;
    }
    return nullptr;
}

// The cells of a row that show the object: all of them for its own object, its bucket part for the
// object of its first bucket cell.
QueryCell* RowRange(LoadSave* row, LoadSave* object, int32_t* count) {
    auto* q = QueryAs<QueryNatural>(row);
    if (q->queryObject == object) {
        *count = q->cellCount;
        return q->cells;
    }
    const int32_t first = FirstBucketCellIndex(q);
    // A bucket match returns everything from the first bucket cell on. FindInRange compares
    // cellObject again, so trailing cells of another kind do no harm.
    if (row->classId == ClassQuerySingle && first < q->cellCount && q->cells[first].cellObject == object) {
        *count = q->cellCount - first;
        return q->cells + first;
    }
    *count = 0;
    return nullptr;
}
}  // namespace

// Maps a changed record and field address to the visible cell that shows it, or null. In table,
// process and multi-commodity queries the first row showing the object is the one searched, and
// later rows are not considered.
QueryCell* GetQueryField(LoadSave* query, LoadSave* object, const void* fieldAddress) {
    if (query == nullptr || object == nullptr || query->classId < 0) return nullptr;
    int32_t count = 0;
    switch (query->classId) {
    case ClassQueryNatural: {
        auto* q = QueryAs<QueryNatural>(query);
        return q->queryObject == object ? FindInRange(q->cells, q->cellCount, object, fieldAddress) : nullptr;
    }
    case ClassQuerySingle: {
        QueryCell* cells = RowRange(query, object, &count);
        return cells ? FindInRange(cells, count, object, fieldAddress) : nullptr;
    }
    case ClassQueryTable: case ClassQueryProcess:
        if (query->classId == ClassQueryProcess) {
            LoadSave* base = QueryAs<QueryMulti>(query)->baseQuery;
            if (base && QueryAs<QueryNatural>(base)->queryObject == object)
                return GetQueryField(base, object, fieldAddress);
        }
        for (LoadSave* r = QueryAs<QueryTable>(query)->rowHead; r; r = NextOf(r))
            if (QueryCell* cells = RowRange(r, object, &count)) return FindInRange(cells, count, object, fieldAddress);
        return nullptr;
    case ClassQueryMulti: {
        LoadSave* base = QueryAs<QueryMulti>(query)->baseQuery;
        if (base && QueryAs<QueryNatural>(base)->queryObject == object) return GetQueryField(base, object, fieldAddress);
        // The rows of a multi-period query stand for buckets, so another kind of object cannot be
        // in them.
        if (!ObjDerivesFrom(object, ClassBucket)) return nullptr;
        for (LoadSave* r = QueryAs<QueryTable>(query)->rowHead; r; r = NextOf(r))
            if (QueryAs<QueryNatural>(r)->queryObject == object)
                return FindInRange(QueryAs<QueryNatural>(r)->cells, QueryAs<QueryNatural>(r)->cellCount, object, fieldAddress);
        return nullptr;
    }
    case ClassQueryMultiPeriodMultiCommodity:
        for (LoadSave* r = QueryAs<QueryMultiPeriodMultiCommodity>(query)->rowHead; r; r = NextOf(r))
            if (QueryCell* cells = RowRange(r, object, &count)) return FindInRange(cells, count, object, fieldAddress);
        return nullptr;
    default:
        LogPrintf("Unhandled enum values in switch statement in GetQueryField()");
        return nullptr;
    }
}

// Release for queries that were not linked as open, such as rows and half-built results. Unlike
// FreeQuery it leaves the open list and the owner map alone.
void DeleteQueryTree(LoadSave* query) {
    if (query == nullptr || query->classId < 0) return;
    FreeMultiBuckets(query);
    ClearQueryObjects(query);
    LSDeleteObj(LSTable(), query, nullptr);
}

// Decides whether a name cell shows the association key in place of the name. This concerns a
// node's Name and an arc's From and To; the key is used when the display option is on and the node
// has a mapping.
void UpdateQueryCellNameField(QueryCell* cell) {
    if (cell == nullptr || cell->field == nullptr || cell->field->label == nullptr || cell->cellObject == nullptr) return;
    if ((cell->field->access & (kExtensionCellMark | kFieldMadeForCell)) != 0) return;
    auto* object = static_cast<LoadSave*>(cell->cellObject);
    Root* root = RootNow();
    const bool associations = root != nullptr && (root->displayOptions & kShowAssociationsOption) != 0;
    // The choice is the cell's own: the class's field description is shared by every query and
    // by the command-file reader and writer, which skip computed texts (a Name made one would
    // be left out of a save), and one node's record would decide for the other rows.
    if (IsNodeClass(object->classId)) {
        if (std::strcmp(cell->field->label, "Name") != 0) return;
        auto* node = reinterpret_cast<Node*>(object);
        cell->showsKey = associations && node->mapping != nullptr ? 1 : 0;
        // On return to the plain name the cell is redrawn, provided a grid holds it; while
        // BuildQueryCells runs there is none yet.
        if (!cell->showsKey && QueryHooks().refreshCell && cell->cellGrid) QueryHooks().refreshCell(cell);
        return;
    }
    if (object->classId != ClassArc) return;
    const bool from = std::strcmp(cell->field->label, "From") == 0;
    if (!from && std::strcmp(cell->field->label, "To") != 0) return;
    auto* arc = reinterpret_cast<Arc*>(object);
    AttachLink* link = from ? arc->fromLink : arc->toLink;
    if (link == nullptr || link->node == nullptr) return;
    Node* end = from ? GetArcFromNode(arc) : GetArcToNode(arc);
    cell->showsKey = associations && end != nullptr && end->mapping != nullptr ? 1 : 0;
}

const char* QueryCellKeyText(const QueryCell* cell) {
    if (cell == nullptr || !cell->showsKey || cell->cellObject == nullptr || cell->field == nullptr) return nullptr;
    auto* object = static_cast<LoadSave*>(cell->cellObject);
    const void* text = nullptr;
    if (IsNodeClass(object->classId)) text = GetNodeAssociationKeyField(object, nullptr);
    else if (object->classId == ClassArc && cell->field->label != nullptr)
        text = std::strcmp(cell->field->label, "From") == 0 ? GetArcFromAssociationKey(object, nullptr)
                                                            : GetArcToAssociationKey(object, nullptr);
    // The getters return the address of a text pointer, so it is read through once more. Null
    // means there is no key to show.
    return text != nullptr ? *static_cast<const char* const*>(text) : nullptr;
}

namespace {
void BuildLinkCells(int32_t nodeClass, bool compact, QueryCell* cells, QueryEditCallback callback) {
    // cells must have room for LinkCellCount entries. The cells have a label but no record, so
    // cellObject stays null; FreeQueryExtensionCells later deletes their descriptions.
    const int32_t count = LinkCellCount(nodeClass, compact);
    const char* const* labels = LinkCellLabels(nodeClass, compact);
    for (int32_t i = 0; i < count; ++i) {
        cells[i] = QueryCell{};
        cells[i].field = NewCellField(labels[i], kFieldMadeForCell);
        cells[i].editCallback = reinterpret_cast<void*>(callback);
    }
}
}  // namespace

void BuildProcessLinkCells(bool compact, QueryCell* cells, LoadSave*, QueryEditCallback callback) {
    BuildLinkCells(ClassProcess, compact, cells, callback);
}
void BuildBlenderLinkCells(bool compact, QueryCell* cells, LoadSave*, QueryEditCallback callback) {
    BuildLinkCells(ClassBlender, compact, cells, callback);
}
void BuildSeparatorLinkCells(bool compact, QueryCell* cells, LoadSave*, QueryEditCallback callback) {
    BuildLinkCells(ClassSeparator, compact, cells, callback);
}

namespace {
// Compares as unsigned bytes, so a character above 127 sorts after the ASCII letters also where
// char is signed.
int CompareBytes(const char* a, const char* b) {
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    while (*x != 0 && *x == *y) ++x, ++y;
    return *x < *y ? -1 : *x > *y ? 1 : 0;
}
std::string EndTextOf(Arc* arc, bool from) {
    const void* v = from ? GetArcFromField(arc, nullptr) : GetArcToField(arc, nullptr);
    const char* text = v ? *static_cast<char* const*>(v) : nullptr;
    return text ? text : "";
}
}  // namespace

int CompareArcsForQuery(const void* a, const void* b) {
    // The arguments point at arc pointers, as qsort and CreateQueryTable pass them. The keys apply
    // in turn: arc name, commodity name, From text, To text; 0 means equal in all four.
    Arc* x = *static_cast<Arc* const*>(a);
    Arc* y = *static_cast<Arc* const*>(b);
    // An unnamed arc sorts as a line feed, before every named one.
    auto name = [](const Arc* arc) { return arc->name && *arc->name ? arc->name : "\n"; };
    int r = CompareBytes(name(x), name(y));
    if (r != 0) return r;
    auto commodity = [](const Arc* arc) { return arc->commodity && arc->commodity->name ? arc->commodity->name : ""; };
    r = CompareBytes(commodity(x), commodity(y));
    if (r != 0) return r;
    r = CompareBytes(EndTextOf(x, true).c_str(), EndTextOf(y, true).c_str());
    if (r != 0) return r;
    return CompareBytes(EndTextOf(x, false).c_str(), EndTextOf(y, false).c_str());
}

namespace {
// A table or process row: the owner and its current bucket, without the Period column.
QuerySingle* MakeSingleRow(LoadSave* object) {
    QuerySingle* row = CreateQuerySingle(object, false, false, false);
    if (row == nullptr) return nullptr;
    // Suppressing works on this row's cell alone; setting hidden would take the Period column from
    // every query of the class.
    for (int32_t i = 0; i < row->base.cellCount; ++i)
        if (row->base.cells[i].field != nullptr && row->base.cells[i].field->tag == Tag_period)
            row->base.cells[i].suppressed = 1;
    return row;
}

// Rows pushed at the head are put into build order and indexed by rowCells.
void FinishRows(LoadSave** head, LoadSave** tail, int32_t rowCount, int32_t* columnCount, QueryCell*** rowCells) {
    // Rows pushed A, B, C stand as C, B, A and are turned round here. rowCells then gets each
    // row's first cell, so entry i is row i. The column count is read off the first row. On a
    // rebuild the old array is freed before the new one is made.
    ReverseLinkList(head, tail);
    if (*rowCells != nullptr) LSGetAllocators().blockFree(*rowCells);
    *rowCells = nullptr;
    *columnCount = *head ? QueryAs<QueryNatural>(*head)->cellCount : 0;
    if (rowCount <= 0) return;
    *rowCells = static_cast<QueryCell**>(LSGetAllocators().blockAlloc(sizeof(QueryCell*) * static_cast<size_t>(rowCount)));
    int32_t i = 0;
    for (LoadSave* r = *head; r && i < rowCount; r = NextOf(r)) (*rowCells)[i++] = QueryAs<QueryNatural>(r)->cells;
}

Bucket* QueryFirstBucket(LoadSave* owner) {
    BucketList list{};
    return owner && GetBucketList(owner, &list) ? *list.first : nullptr;
}
Bucket* QueryNextBucket(Bucket* b) { return b ? reinterpret_cast<Bucket*>(b->base.base.next) : nullptr; }
Period* QueryNextPeriod(Period* p) { return p ? reinterpret_cast<Period*>(p->base.base.base.next) : nullptr; }
// A period takes part in multi-period queries when its selected flag is set; null counts as not
// shown, which covers buckets past the last period.
bool PeriodShown(const Period* p) { return p != nullptr && (p->base.base.flags & ObjFlagSelected) != 0; }
}  // namespace

QueryTable* CreateQueryTable(std::vector<LoadSave*>& chain) {
    if (!chain.empty() && chain.front() != nullptr) {
        // The first element's class picks the order for the whole chain, so the chain should hold
        // one kind of object. Arcs sort by CompareArcsForQuery, nodes by name, and others keep the
        // given order. The sort changes the caller's vector.
        const int32_t first = chain.front()->classId;
        LinkCompareFn compare = first == ClassArc ? CompareArcsForQuery : IsNodeClass(first) ? CompareObjNames : nullptr;
        if (compare != nullptr)
            std::stable_sort(chain.begin(), chain.end(), [compare](LoadSave* a, LoadSave* b) { return compare(&a, &b) < 0; });
    }
    auto* t = CreateObjectAs<QueryTable>(ClassQueryTable);
    if (t == nullptr) return nullptr;
    t->periodIndex = -1;
    for (LoadSave* element : chain) {
        // Null entries and objects no row can be made for are left out; a table without a single
        // row is deleted and null returned.
        QuerySingle* row = element ? MakeSingleRow(element) : nullptr;
        if (row == nullptr) continue;
        PushFrontLink(&t->rowHead, &t->rowTail, &row->base.base.base.base);
        ++t->rowCount;
    }
    if (t->rowCount == 0) {
        DeleteQueryTree(&t->base.base.base);
        return nullptr;
    }
    FinishRows(&t->rowHead, &t->rowTail, t->rowCount, &t->columnCount, &t->rowCells);
    return t;
}

// Empties a query of its rows so that they can be built again. rowCells keeps its old entries
// until FinishRows replaces it and must not be read in between. Query kinds without rows are left
// alone.
void RemoveQueryRows(LoadSave* query) {
    LoadSave** head = nullptr;
    LoadSave** tail = nullptr;
    int32_t* rowCount = nullptr;
    if (query == nullptr) return;
    if (query->classId == ClassQueryMultiPeriodMultiCommodity) {
        auto* q = QueryAs<QueryMultiPeriodMultiCommodity>(query);
        head = &q->rowHead, tail = &q->rowTail, rowCount = &q->rowCount;
    } else if (query->classId == ClassQueryTable || query->classId == ClassQueryMulti ||
               query->classId == ClassQueryProcess) {
        auto* q = QueryAs<QueryTable>(query);
        head = &q->rowHead, tail = &q->rowTail, rowCount = &q->rowCount;
    } else {
        return;
    }
    while (LoadSave* row = *head) {
        UnlinkLink(head, tail, row);
        DeleteQueryTree(row);
    }
    *rowCount = 0;
}

// Adds one row per bucket whose period is selected. If no row comes about, the query is deleted
// and null returned, so the caller has to take the result and drop its own pointer.
QueryMulti* BuildMultiPeriodRows(LoadSave* object, QueryMulti* query) {
    if (query == nullptr) return nullptr;
    QueryTable& t = query->base;
    t.rowCount = 0;
    Root* root = RootNow();
    Period* period = root ? root->firstPeriod : nullptr;
    // Buckets and periods advance together, also past skipped ones, which keeps each bucket with
    // its period. With the second of three periods not selected, rows arise for buckets 1 and 3.
    for (Bucket* b = QueryFirstBucket(object); b; b = QueryNextBucket(b), period = QueryNextPeriod(period)) {
        if (!PeriodShown(period)) continue;
        QueryNatural* row = CreateQueryNatural(&b->base.base.base);
        if (row == nullptr) continue;
        PushFrontLink(&t.rowHead, &t.rowTail, &row->base.base.base);
        ++t.rowCount;
    }
    if (t.rowCount == 0) {
        if (query->baseQuery) QueryAs<QueryNatural>(query->baseQuery)->queryObject = nullptr;
        DeleteQueryTree(&t.base.base.base);
        return nullptr;
    }
    FinishRows(&t.rowHead, &t.rowTail, t.rowCount, &t.columnCount, &t.rowCells);
    return query;
}

namespace {
// Blenders show their input links, Separators their output links, other nodes all of them.
bool LinkShownFor(const Node* node, const AttachLink* link) {
    if (link->attach == nullptr) return false;
    const int32_t cls = node->base.base.base.classId;
    if (cls == ClassBlender) return link->attach->direction == AttachInput;
    if (cls == ClassSeparator) return link->attach->direction != AttachInput;
    return true;
}
AttachLink* NextLink(AttachLink* l) { return reinterpret_cast<AttachLink*>(l->base.next); }
}  // namespace

QueryMulti* CreateQueryMulti(LoadSave* object) {
    if (object == nullptr) return nullptr;
    auto* q = CreateObjectAs<QueryMulti>(ClassQueryMulti);
    if (q == nullptr) return nullptr;
    QueryNatural* base = CreateQueryNatural(object);
    q->baseQuery = base ? &base->base.base.base : nullptr;
    return BuildMultiPeriodRows(object, q);
}

// Walks as BuildMultiPeriodRows does but makes nothing, so it tells beforehand whether any bucket
// would qualify for a row.
bool HasShownBucket(LoadSave* object) {
    Root* root = RootNow();
    Period* period = root ? root->firstPeriod : nullptr;
    for (Bucket* b = QueryFirstBucket(object); b; b = QueryNextBucket(b), period = QueryNextPeriod(period))
        if (PeriodShown(period)) return true;
    return false;
}

QueryProcess* CreateQueryProcess(Node* node) {
    if (node == nullptr) return nullptr;
    auto* q = CreateObjectAs<QueryProcess>(ClassQueryProcess);
    if (q == nullptr) return nullptr;
    q->base.periodIndex = -1;
    // The node keeps the sorted order: inputs first, then by attach-point name.
    SortLinkList(reinterpret_cast<LoadSave**>(&node->attachFirst), reinterpret_cast<LoadSave**>(&node->attachLast),
                 CompareAttachOrder);
    QuerySingle* base = CreateQuerySingle(&node->base.base.base, false, false, false);
    if (base == nullptr) {
        DeleteQueryTree(&q->base.base.base.base);
        return nullptr;
    }
    q->baseQuery = &base->base.base.base.base;
    for (AttachLink* l = node->attachFirst; l; l = NextLink(l)) {
        if (!LinkShownFor(node, l)) continue;
        QuerySingle* row = MakeSingleRow(&l->base.base);
        if (row == nullptr) continue;
        PushFrontLink(&q->base.rowHead, &q->base.rowTail, &row->base.base.base.base);
        ++q->base.rowCount;
    }
    // A node without links, or whose links are all left out by LinkShownFor, gives no process
    // query.
    if (q->base.rowCount == 0) {
        DeleteQueryTree(&q->base.base.base.base);
        return nullptr;
    }
    FinishRows(&q->base.rowHead, &q->base.rowTail, q->base.rowCount, &q->base.columnCount, &q->base.rowCells);
    return q;
}

// Collects the links that LinkShownFor admits in an array the query owns, counting them first to
// size it, then builds the rows. Unlike the other builders it returns a query even when no row
// came about.
QueryMultiPeriodMultiCommodity* CreateQueryMultiCommodity(Node* node) {
    if (node == nullptr) return nullptr;
    auto* q = CreateObjectAs<QueryMultiPeriodMultiCommodity>(ClassQueryMultiPeriodMultiCommodity);
    if (q == nullptr) return nullptr;
    QueryNatural* base = CreateQueryNatural(&node->base.base.base);
    q->baseQuery = base ? &base->base.base.base : nullptr;
    int32_t count = 0;
    for (AttachLink* l = node->attachFirst; l; l = NextLink(l))
        if (LinkShownFor(node, l)) ++count;
    q->linkCount = count;
    q->links = new AttachLink*[count > 0 ? count : 1];
    int32_t i = 0;
    for (AttachLink* l = node->attachFirst; l; l = NextLink(l))
        if (LinkShownFor(node, l)) q->links[i++] = l;
    BuildMultiCommodityRows(node, q);
    return q;
}

// Each row shows a period: the node's bucket followed by the bucket of the first link, links[0].
// Earlier rows must have been removed, since the count starts at 0 while new rows are pushed onto
// the same list.
void BuildMultiCommodityRows(Node* node, QueryMultiPeriodMultiCommodity* query) {
    if (node == nullptr || query == nullptr) return;
    query->rowCount = 0;
    query->currentLink = 0;
    Root* root = RootNow();
    Period* period = root ? root->firstPeriod : nullptr;
    Bucket* linkBucket = query->linkCount > 0 ? QueryFirstBucket(&query->links[0]->base.base) : nullptr;
    // Three lists move in step, also over periods that are skipped. A link list that ends early
    // gives null, and such a row has the node part alone.
    for (Bucket* b = QueryFirstBucket(&node->base.base.base); b;
         b = QueryNextBucket(b), linkBucket = QueryNextBucket(linkBucket), period = QueryNextPeriod(period)) {
        if (!PeriodShown(period)) continue;
        auto* row = CreateObjectAs<QuerySingle>(ClassQuerySingle);
        if (row == nullptr) continue;
        auto* bucket = &b->base.base.base;
        auto* lb = linkBucket ? &linkBucket->base.base.base : nullptr;
        const FieldTable& nodeTable = ClassFieldTable(bucket->classId);
        const FieldTable* linkTable = lb ? &ClassFieldTable(lb->classId) : nullptr;
        const int32_t n1 = static_cast<int32_t>(nodeTable.count);
        const int32_t n2 = linkTable ? static_cast<int32_t>(linkTable->count) : 0;
        // The node's bucket is the row's own object, and not the node, so FirstBucketCellIndex
        // yields n1 and RowRange finds the link part there.
        row->base.queryObject = bucket;
        row->base.cellCount = n1 + n2;
        const size_t bytes = sizeof(QueryCell) * static_cast<size_t>(n1 + n2 > 0 ? n1 + n2 : 1);
        row->base.cells = static_cast<QueryCell*>(LSGetAllocators().blockAlloc(bytes));
        std::memset(static_cast<void*>(row->base.cells), 0, bytes);
        BuildQueryCells(row->base.cells, bucket, ChooseQueryEditCallback(bucket), nodeTable.rows, n1);
        row->base.handlerId = static_cast<int32_t>(RegisterFor(bucket, &row->base.base.base.base));
        row->base.chartValue = 1e20;
        if (lb != nullptr) {
            BuildQueryCells(row->base.cells + n1, lb, ChooseQueryEditCallback(lb), linkTable->rows, n2);
            if (n2 > 0) row->base.cells[n1].suppressed = 1;
            row->bucketHandlerId = static_cast<int32_t>(RegisterFor(lb, &row->base.base.base.base));
        } else {
            row->bucketHandlerId = -1;
        }
        PushFrontLink(&query->rowHead, &query->rowTail, &row->base.base.base.base);
        ++query->rowCount;
    }
    FinishRows(&query->rowHead, &query->rowTail, query->rowCount, &query->columnCount, &query->rowCells);
}

// Goes by position: bucket index 2 gives the third period. An index past the end stops at the last
// period, so 5 in a list of three gives the third as well. Without a root, a bucket or any period
// the result is null.
Period* GetBucketPeriod(const void* bucket) {
    Root* root = RootNow();
    if (root == nullptr || bucket == nullptr) return nullptr;
    Period* p = root->firstPeriod;
    for (uint32_t k = GetBucketIndex(bucket); k > 0 && QueryNextPeriod(p); --k) p = QueryNextPeriod(p);
    return p;
}
