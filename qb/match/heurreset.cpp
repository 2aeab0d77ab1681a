// Heuristic information reset over the "Selected" set, in one of three period scopes. Fields are found
// by label or tag in the current field table, so the resets follow the tables.
#include "match/heurreset.h"

#include <QtCore/QCoreApplication>

#include "kernel/fields.h"
#include "kernel/ls.h"
#include "kernel/nodeclasses.h"
#include "kernel/noderecords.h"
#include "kernel/notify.h"
#include "kernel/periods.h"
#include "kernel/sets.h"
#include "kernel/tagtable.h"

namespace {

// Writes reset values into the buckets reached from the selected set. ResetHeuristicInformation
// stores the period scope in g_scope and then walks the set once for each chosen reset. The walks
// pass a null context, so InScope takes the scope from g_scope; a callback used on its own works
// with whatever scope was stored last. InScope checks the class of the bucket's owner, picks the
// buckets and hands them to the function that does the writing.
struct ResetScope {
    int32_t scope = kResetSelectedRecords;
    int32_t first = 0;
    // With this default a period range is empty, because the count of periods starts at 0.
    int32_t last = -1;
};
ResetScope g_scope;

template <typename T>
T& HeurAt(void* object, int32_t position) {
    return *reinterpret_cast<T*>(static_cast<char*>(object) + position);
}

bool IsBoolean(FieldType t) { return t >= FieldType::Boolean && t <= FieldType::OnOffIgnore; }

// The position of the bucket class's field of the label, or -1.
int32_t FieldPosition(const LoadSave* bucket, const char* label) {
    const int32_t row = FindFieldByLabel(bucket->classId, label);
    // A row that exists may itself have a negative position, so the callers' test for a result
    // below 0 covers both a missing label and a field without storage in the record.
    return row >= 0 ? ClassFieldTable(bucket->classId).rows[row].position : -1;
}

using RecordReset = void (*)(LoadSave* bucket);

// Runs the reset on the buckets the scope gives for a member whose owner passes the class test.
void InScope(void* member, bool (*ownerFits)(const LoadSave* owner), RecordReset reset) {
    // Members that are not buckets, or whose owner fails the class test, are skipped without a
    // message, so a mixed selection can be passed to each reset.
    auto* object = static_cast<LoadSave*>(member);
    if (object == nullptr || !ObjDerivesFrom(object, ClassBucket)) return;
    LoadSave* owner = reinterpret_cast<Bucket*>(object)->owner;
    if (owner == nullptr || !ownerFits(owner)) return;
    if (g_scope.scope == kResetSelectedRecords) {
        reset(object);
        return;
    }
    // Beyond the selected-records scope, the member only leads to its owner, whose whole list is
    // then walked. An owner with three selected buckets is therefore walked three times, and the
    // later passes write the same values again.
    BucketList list{};
    if (!GetBucketList(owner, &list) || list.first == nullptr) return;
    int32_t k = 0;
    for (Bucket* b = *list.first; b != nullptr; b = reinterpret_cast<Bucket*>(b->base.base.next), ++k) {
        // Periods count from 0 and both ends are included: first 2 and last 4 reset the third,
        // fourth and fifth buckets. Under the remaining scope the range is ignored and the whole
        // list is reset.
        if (g_scope.scope == kResetPeriodRange && (k < g_scope.first || k > g_scope.last)) continue;
        reset(&b->base.base.base);
    }
}

bool NodeOrArc(const LoadSave* owner) { return IsNodeClass(owner->classId) || owner->classId == ClassArc; }
bool IsBlockOwner(const LoadSave* owner) { return owner->classId == ClassBlock; }
bool IsLimiterOwner(const LoadSave* owner) { return owner->classId == ClassLimiter; }
bool IsBatchOwner(const LoadSave* owner) { return owner->classId == ClassBatch; }
bool IsMachineDeltaOwner(const LoadSave* owner) { return owner->classId == ClassMachineDelta; }

void SetFixedFields(LoadSave* bucket, uint8_t value) {
    const FieldTable& table = ClassFieldTable(bucket->classId);
    for (uint32_t i = 0; i < table.count; ++i) {
        const FieldDesc& f = table.rows[i];
        if (f.tag != Tag_fixed || f.position < 0 || !IsBoolean(f.type)) continue;
        uint8_t& have = HeurAt<uint8_t>(bucket, f.position);
        // Compares as true or false, not by exact byte: with value 1 a stored 2 already counts as
        // fixed and is left alone, without an announcement.
        if (value == 0 ? have == 0 : have != 0) continue;
        have = value;
        NotifyObjChanged(bucket, ChangeFieldChanged, &have);
    }
}

// The label must name a field stored as a 32-bit integer, since the type is not tested before the
// write. A class without the label is left unchanged. The announcement is sent even if the value
// was already there.
void SetInteger(LoadSave* bucket, const char* label, int32_t value) {
    const int32_t at = FieldPosition(bucket, label);
    if (at < 0) return;
    HeurAt<int32_t>(bucket, at) = value;
    NotifyObjChanged(bucket, ChangeFieldChanged, &HeurAt<int32_t>(bucket, at));
}

void ResetBlockOpen(LoadSave* bucket) {
    const int32_t at = FieldPosition(bucket, "Open:");
    if (at < 0) return;
    // The field is written as a single byte. Going through SetInteger would write four bytes and
    // overwrite what follows it.
    HeurAt<uint8_t>(bucket, at) = 2;
    NotifyObjChanged(bucket, ChangeFieldChanged, &HeurAt<uint8_t>(bucket, at));
}
void ResetBatchLastRun(LoadSave* bucket) { SetInteger(bucket, "Last Run", -1); }
void ResetBatchLastBatches(LoadSave* bucket) { SetInteger(bucket, "Last Batches", -1); }
void ResetMachineDeltaThreshold(LoadSave* bucket) { SetInteger(bucket, "Last Threshold", -1); }

}  // namespace

void FixHeuristicFields(LoadSave* bucket) { SetFixedFields(bucket, 1); }
void UnfixHeuristicFields(LoadSave* bucket) { SetFixedFields(bucket, 0); }

void SetBlockSourceNone(LoadSave* bucket) {
    const int32_t at = FieldPosition(bucket, "Last Source");
    if (at < 0) return;
    // The stored text follows the installed translation and is "None" when there is none, so code
    // that compares this field must not count on the English word.
    LSSetString(&HeurAt<char*>(bucket, at), QCoreApplication::translate("QObject", "None").toUtf8().constData());
    // The address announced is that of the pointer field in the record, not of the text it points
    // to.
    NotifyObjChanged(bucket, ChangeFieldChanged, &HeurAt<char*>(bucket, at));
}

void SetLimiterStateInvalid(LoadSave* bucket) {
    // InScope has tested the owner's class, but the cast below depends on the bucket's own class.
    // The null test serves direct callers, as InScope does not pass null.
    if (bucket == nullptr || bucket->classId != ClassLimiterBkt) return;
    LSSetString(&reinterpret_cast<LimiterBkt*>(bucket)->lastCommodities, "Invalid");
}

int UnfixHeuristicCB(void*, void* member) {
    InScope(member, NodeOrArc, UnfixHeuristicFields);
    return 0;
}
int FixHeuristicCB(void*, void* member) {
    InScope(member, NodeOrArc, FixHeuristicFields);
    return 0;
}
int ResetBlockOpenCB(void*, void* member) {
    InScope(member, IsBlockOwner, ResetBlockOpen);
    return 0;
}
int ResetBlockSourceCB(void*, void* member) {
    InScope(member, IsBlockOwner, SetBlockSourceNone);
    return 0;
}
int ResetLimiterStateCB(void*, void* member) {
    InScope(member, IsLimiterOwner, SetLimiterStateInvalid);
    return 0;
}
int ResetBatchLastRunCB(void*, void* member) {
    InScope(member, IsBatchOwner, ResetBatchLastRun);
    return 0;
}
int ResetBatchLastBatchesCB(void*, void* member) {
    InScope(member, IsBatchOwner, ResetBatchLastBatches);
    return 0;
}
int ResetMachineDeltaThresholdCB(void*, void* member) {
    InScope(member, IsMachineDeltaOwner, ResetMachineDeltaThreshold);
    return 0;
}

void ResetHeuristicInformation(Root* root, int32_t scope, int32_t first, int32_t last, const HeuristicResets& r) {
    // Must be stored before the walks start, since the callbacks have no other way to learn the
    // scope.
    g_scope = ResetScope{scope, first, last};
    Set* selected = root != nullptr ? FindSelectedSet(root, MaskSet) : nullptr;
    if (selected == nullptr || root->topGraph == nullptr) return;
    Graph* graph = root->topGraph;
    const struct {
        bool chosen;
        SetWalkFn callback;
        bool deep;
    } steps[] = {
        {r.unfix, UnfixHeuristicCB, true},
        {r.fix, FixHeuristicCB, true},
        {r.blockOpen, ResetBlockOpenCB, true},
        {r.blockLastSource, ResetBlockSourceCB, true},
        {r.limiterState, ResetLimiterStateCB, true},
        {r.batchLastRun, ResetBatchLastRunCB, false},
        {r.batchLastBatches, ResetBatchLastBatchesCB, true},
        {r.machineDeltaThreshold, ResetMachineDeltaThresholdCB, true},
    };
    for (const auto& step : steps) {
        if (!step.chosen) continue;
        if (step.deep) ForEachSetMemberDeep(graph, selected, step.callback, nullptr);
        else ForEachSetMember(graph, selected, step.callback, nullptr);
    }
}
