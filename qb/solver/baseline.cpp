// Baseline set/restore over the field tables, the restricted solve set and block utilisation.
#include "solver/baseline.h"

#include <cstring>
#include <string>
#include <vector>

#include "console/expr.h"
#include "console/graphmode.h"
#include "kernel/bounds.h"
#include "kernel/classids.h"
#include "kernel/costtotals.h"
#include "kernel/fields.h"
#include "kernel/methods.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/queries.h"
#include "kernel/records.h"
#include "kernel/sets.h"
#include "kernel/setwindows.h"
#include "kernel/walkers.h"
#include "solver/matgen.h"
#include "solver/solution.h"
#include "solver/solve.h"
#include "solver/solveobjects.h"
#include "kernel/tagtable.h"

namespace {

Set* g_restrictedSet = nullptr;
// False when the solve marks from a set it did not create (see BeginRestrictedSolve); the marked
// buckets are then kept here for the unmarking.
bool g_ownsRestrictedSet = false;
std::vector<Element*> g_markedBuckets;

bool IsNumeric(FieldType t) { return t == FieldType::Double || t == FieldType::PosDouble || t == FieldType::FuncDouble; }

double& DoubleField(Bucket* b, const FieldDesc* d) {
    return *reinterpret_cast<double*>(reinterpret_cast<char*>(b) + d->position);
}

// Walks the bucket's class field list; the first "<flow>", "<amount>" or "<storage>" number is the
// value field, the "<baseline>" number the baseline field.
void LookUp(Bucket* b, const FieldDesc*& value, const FieldDesc*& baseline, double& computed) {
    value = baseline = nullptr;
    const FieldTable& table = ClassFieldTable(b->base.base.base.classId);
    for (uint32_t i = 0; i < table.count; ++i) {
        const FieldDesc& d = table.rows[i];
        if (!IsNumeric(d.type)) continue;
        if ((d.tag == Tag_flow || d.tag == Tag_amount || d.tag == Tag_storage) && !value) {
            value = &d;
            if (d.type == FieldType::FuncDouble && d.getter)
                computed = *static_cast<const double*>(d.getter(b, nullptr));
        }
        if (d.tag == Tag_baseline) baseline = &d;
    }
}

template <typename Fn>
int BaselineWalk(void* object, Fn fn) {
    auto* o = static_cast<LoadSave*>(object);
    for (Bucket* b = FirstBucketOf(o); b; b = NextBucket(b)) {
        const FieldDesc* value = nullptr;
        const FieldDesc* baseline = nullptr;
        double computed = 0.0;
        if (!GetBaselineFields(b, &value, &baseline, &computed)) return 0;
        fn(b, value, baseline, computed);
    }
    return 0;
}

int MarkCB(void*, void* object) {
    static_cast<Element*>(object)->flags |= ObjFlagRestricted;
    return 0;
}
int MarkAndKeepCB(void* context, void* object) {
    auto* e = static_cast<Element*>(object);
    if (!(e->flags & ObjFlagRestricted)) g_markedBuckets.push_back(e);
    return MarkCB(context, object);
}
int UnmarkCB(void*, void* object) {
    static_cast<Element*>(object)->flags &= ~ObjFlagRestricted;
    return 0;
}

// ---- Utilisation ------------------------------------------------------------------------------------

void Accumulate(double r) {
    UtilizationStats& u = ExprUtilizationStats();
    u.kpiValue += r;
    u.nodeCount += 1;
    if (r > u.maximum) u.maximum = r;
}

double Ratio(double a, double b) { return b != 0.0 ? a / b : 0.0; }

Bucket* Current(LoadSave* node) { return reinterpret_cast<Node*>(node)->currentBucket; }

int AddUtilUsed(LoadSave* node) {
    if (auto* b = reinterpret_cast<MachineBkt*>(Current(node))) Accumulate(Ratio(b->used, b->max));
    return 0;
}
int AddUtilSupply(LoadSave* node) {
    if (auto* b = reinterpret_cast<SupplyBkt*>(Current(node))) Accumulate(Ratio(b->used, b->max));
    return 0;
}
int AddUtilStorage(LoadSave* node) {
    if (auto* b = reinterpret_cast<StorageBkt*>(Current(node))) Accumulate(Ratio(b->storage, b->max));
    return 0;
}
int AddUtilStorageCover(LoadSave* node) {
    if (auto* b = reinterpret_cast<StorageCoverBkt*>(Current(node))) {
        const double cover = *static_cast<const double*>(GetStorageCoverBktCover(b, nullptr));
        Accumulate(Ratio(cover, b->maxCover));
    }
    return 0;
}
int AddUtilStorageCoverLocal(LoadSave* node) {
    if (auto* b = reinterpret_cast<StorageCoverLocalBkt*>(Current(node))) {
        const double cover = *static_cast<const double*>(GetStorageCoverLocalBktTotalCover(b, nullptr));
        Accumulate(Ratio(cover, b->max));
    }
    return 0;
}
int AddUtilDemand(LoadSave* node) {
    auto* b = reinterpret_cast<DemandBkt*>(Current(node));
    if (!b) return 0;
    const std::string series = CurrentDemandSeries(nullptr);
    const double d = series == "Demand 1" ? b->demand1 : series == "Demand 2" ? b->demand2 : b->max;
    Accumulate(Ratio(b->satisfied, d));
    return 0;
}

bool Takes(const char* kind, const char* className) {
    const std::string k = kind ? kind : "";
    const std::string c = className ? className : "";
    if (k == "any") return true;
    if (k == "Machine") return c == "Machine" || c == "MachineDelta";
    if (k == "Storage") return c == "Storage" || c == "StorageCover" || c == "StorageCoverLocal" || c == "StorageDemand";
    if (k == "Supply") return c == "Supply";
    if (k == "Demand") return c == "Demand";
    return false;
}

void WalkBlock(Block* block, const char* kind) {
    if (!block->graph) return;
    for (Node* n = block->graph->firstNode; n; n = reinterpret_cast<Node*>(n->base.base.next)) {
        LoadSave* o = &n->base.base.base;
        if (ObjIsA(o, ClassBlock)) {
            WalkBlock(reinterpret_cast<Block*>(n), kind);
            continue;
        }
        if (!Takes(kind, LSTable()[o->classId].name)) continue;
        if (LSHasMethod(LSTable(), o->classId, SlotAddUtilization)) VirtAddUtilization(o);
    }
}

void ResetStats() {
    UtilizationStats& u = ExprUtilizationStats();
    u.kpiValue = 0.0;
    u.nodeCount = 0;
    u.maximum = 0.0;
}

// The expression language passes an object context that begins with the model object: a bucket,
// whose owner the indicator is for, or a node without a current bucket (a map symbol of a model
// without periods), which is taken itself. Anything else is no node.
LoadSave* ContextNode(void* context) {
    auto* object = context ? *static_cast<LoadSave**>(context) : nullptr;
    if (object == nullptr) return nullptr;
    if (ObjDerivesFrom(object, ClassBucket)) return reinterpret_cast<Bucket*>(object)->owner;
    return ObjIsA(object, ClassNode) ? object : nullptr;
}
void AverageHook(void* context, const char* kind) { BlockAverageUtilization(ContextNode(context), kind); }
void MaximumHook(void* context, const char* kind) { BlockMaximumUtilization(ContextNode(context), kind); }

}  // namespace

bool GetBaselineFields(Bucket* bucket, const FieldDesc** valueField, const FieldDesc** baselineField,
                       double* computedValue) {
    const FieldDesc* value = nullptr;
    const FieldDesc* baseline = nullptr;
    double computed = 0.0;
    if (bucket) LookUp(bucket, value, baseline, computed);
    if (valueField) *valueField = value;
    if (baselineField) *baselineField = baseline;
    if (computedValue) *computedValue = computed;
    return value && baseline;
}

namespace {
// Whether a baseline walk changed a stored value: the model's file holds both, so a change is one
// a close must offer to save.
bool g_baselineChanged = false;

void StoreChanged(double& target, double value) {
    if (target != value) g_baselineChanged = true;
    target = value;
}
}  // namespace

int SetObjBaseline(void*, void* object) {
    return BaselineWalk(object, [](Bucket* b, const FieldDesc* v, const FieldDesc* base, double computed) {
        StoreChanged(DoubleField(b, base), v->type == FieldType::FuncDouble ? computed : DoubleField(b, v));
    });
}

int RestoreObjBaseline(void*, void* object) {
    return BaselineWalk(object, [](Bucket* b, const FieldDesc* v, const FieldDesc* base, double) {
        // A computed value cannot be stored: it is only evaluated.
        if (v->type != FieldType::FuncDouble) StoreChanged(DoubleField(b, v), DoubleField(b, base));
    });
}

// The open queries show "Baseline" and the values: they follow at once, whoever asked.
void SetModelBaseline(Root* root) {
    g_baselineChanged = false;
    ForEachNodeAndArc(root->topGraph, SetObjBaseline, root);
    if (g_baselineChanged) SetDocumentModified(true);
    UpdateAllOpenQueries();
}
void RestoreModelBaseline(Root* root) {
    g_baselineChanged = false;
    ForEachNodeAndArc(root->topGraph, RestoreObjBaseline, root);
    if (g_baselineChanged) {
        SetDocumentModified(true);
        // The restored values are the model's solution now: its cost totals, alerts and KPIs follow
        // them, as a load of the saved model would give them.
        RecomputeModelCosts();
        if (root->lastSolved != nullptr && root->lastSolved[0] != 0)
            for (void (*step)(Root*) : SolveHooks().solutionStored) step(root);
    }
    UpdateAllOpenQueries();
}

bool BeginRestrictedSolve(Set* set) {
    Root* root = CurrentModelRoot();
    if (!root || !set) return false;
    // "__Restricted__" is the solve's own copy of the set's buckets, made and deleted here. A set of
    // that name that already exists is the user's (the one asked for, or another): it is neither
    // replaced nor deleted, and the buckets are marked straight from the set asked for.
    if (FindSetByName(root, "__Restricted__", AnySetKind)) {
        g_restrictedSet = set;
        g_ownsRestrictedSet = false;
        ForEachSetBucket(root->topGraph, set, MarkAndKeepCB, nullptr);
    } else {
        g_restrictedSet = CreateSet(root, "__Restricted__", LinkSet, 0);
        if (!g_restrictedSet) return false;
        g_ownsRestrictedSet = true;
        CopySetMembers(root, g_restrictedSet, set);
        ForEachSetMember(root->topGraph, g_restrictedSet, MarkCB, nullptr);
    }
    RestrictedSolveActive = true;
    return true;
}

void EndRestrictedSolve() {
    Root* root = CurrentModelRoot();
    if (root && g_restrictedSet) {
        if (g_ownsRestrictedSet) {
            ForEachSetMember(root->topGraph, g_restrictedSet, UnmarkCB, nullptr);
            DeleteSet(root, g_restrictedSet);
        }
    }
    // The user's set may have changed during the solve (an exception set is rebuilt): the buckets
    // marked at the start are unmarked.
    for (Element* e : g_markedBuckets) e->flags &= ~ObjFlagRestricted;
    g_markedBuckets.clear();
    g_restrictedSet = nullptr;
    g_ownsRestrictedSet = false;
    RestrictedSolveActive = false;
    RefreshSetUIDialogIfOpen();
}

bool IsRestrictedSolveRunning() { return RestrictedSolveActive; }

int BlockAverageUtilization(LoadSave* node, const char* kind) {
    ResetStats();
    if (!node || !ObjIsA(node, ClassBlock)) return 0;
    WalkBlock(reinterpret_cast<Block*>(node), kind);
    UtilizationStats& u = ExprUtilizationStats();
    if (u.nodeCount > 0) u.kpiValue /= u.nodeCount;
    return 0;
}

int BlockMaximumUtilization(LoadSave* node, const char* kind) {
    ResetStats();
    if (!node || !ObjIsA(node, ClassBlock)) return 0;
    WalkBlock(reinterpret_cast<Block*>(node), kind);
    UtilizationStats& u = ExprUtilizationStats();
    u.kpiValue = u.maximum;
    return 0;
}

void InstallUtilizationMethods() {
    struct Row {
        int32_t classId;
        VirtAddUtilizationFn fn;
    };
    static const Row kRows[] = {
        {ClassSupply, AddUtilSupply},          {ClassMachine, AddUtilUsed},
        {ClassMachineDelta, AddUtilUsed},      {ClassCrew, AddUtilUsed},
        {ClassTool, AddUtilUsed},              {ClassStorage, AddUtilStorage},
        {ClassStorageDemand, AddUtilStorage},  {ClassStorageCover, AddUtilStorageCover},
        {ClassStorageCoverLocal, AddUtilStorageCoverLocal}, {ClassDemand, AddUtilDemand},
    };
    for (const Row& r : kRows) LSSetMethod(LSTable(), r.classId, SlotAddUtilization, reinterpret_cast<LSMethod>(r.fn));
    SetBlockUtilizationHooks(AverageHook, MaximumHook);
}
