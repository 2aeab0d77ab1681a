// Find-and-replace records and queries, and the per-object records of a model root. Records are
// model objects of the searched class made with record sizes under a field-list variant, so each
// field can hold a criterion, an Ignore state or a replacement text at its own offset.
#include "kernel/matchrecords.h"

#include <QtCore/QCoreApplication>

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/create.h"
#include "kernel/fields.h"
#include "kernel/fieldvariants.h"
#include "kernel/intmap.h"
#include "kernel/kernelutil_int.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/notify.h"
#include "kernel/periods.h"
#include "kernel/tagtable.h"

namespace {


// The position is a byte offset from the start of the object. Nothing here checks the type, so the
// caller must pick the T that the current variant keeps at that offset.
template <typename T>
T& MatchAt(void* object, int32_t position) {
    return *reinterpret_cast<T*>(static_cast<char*>(object) + position);
}

// An object that has no bucket list and one whose list is empty both give null, so the bucket
// loops below simply run zero times for them.
Bucket* MatchFirstBucket(LoadSave* object) {
    BucketList list{};
    return GetBucketList(object, &list) ? *list.first : nullptr;
}
Bucket* CurrentBucketOf(LoadSave* object) {
    BucketList list{};
    return GetBucketList(object, &list) ? *list.current : nullptr;
}
// The link is stored as a base pointer; the cast relies on a bucket chain holding nothing but
// buckets.
Bucket* MatchNextBucket(Bucket* bucket) { return reinterpret_cast<Bucket*>(bucket->base.base.next); }

// Looks in the class's standard descriptor, not in the variant's field table, because the standard
// delete walk follows the descriptor. A class without a descriptor has no such member.
bool IsOwnedStringMember(const LoadSave* object, int32_t position) {
    const LSClassDesc* d = LSTable()[object->classId].desc;
    for (uint32_t i = 0; d != nullptr && i < d->memberCount; ++i)
        if (d->members[i].kind == LSKindString && static_cast<int32_t>(d->members[i].position) == position) return true;
    return false;
}

// Frees the variant's texts of one object (they are owned by the record whatever the standard
// field at that offset holds) and clears them, so the delete walk sees null there; an owned-string
// member that the variant keeps a byte or a number in is cleared as well.
void FreeVariantTexts(LoadSave* object) {
    // The table follows the variant in force, so the caller must have selected the one the record
    // was made under. Under another variant the same offsets could be read as the wrong types, and
    // a number could be freed as a text.
    const FieldTable& table = ClassFieldTable(object->classId);
    for (uint32_t i = 0; i < table.count; ++i) {
        const FieldDesc& f = table.rows[i];
        if (f.position < 0) continue;
        // The text variant keeps a String even where the standard field is a byte, so the slot may
        // be unaligned: it is read and written byte-wise.
        char* const null = nullptr;
        char* const at = reinterpret_cast<char*>(object) + f.position;
        if (f.type == FieldType::String || f.type == FieldType::NestedString) {
            char* text;
            std::memcpy(&text, at, sizeof text);
            LSFreeString(text);
            std::memcpy(at, &null, sizeof null);
        } else if (IsOwnedStringMember(object, f.position)) {
            // Cleared but not freed: what lies here is the variant's byte or number, not the
            // address of a text.
            std::memcpy(at, &null, sizeof null);
        }
    }
}

}  // namespace

// The kind must be the variant the record was created under, because it decides which offsets hold
// texts. The work has two stages: the variant's texts are freed and cleared while that variant is
// selected, then the ordinary delete walk takes the object itself.
void DeleteMatchChangeRecord(LoadSave* record, int32_t kind) {
    if (record == nullptr) return;
    PushFieldList();
    UseFieldList(kind);
    // A record labelled Node was built as a Working object, so it needs its real class back before
    // the field table, the bucket list and the delete walk are looked up by class id.
    if (record->classId == ClassNode) record->classId = ClassWorking;
    FreeVariantTexts(record);
    // Each bucket is an object with its own class and field table, so its texts are not covered by
    // the owner's pass.
    for (Bucket* b = MatchFirstBucket(record); b != nullptr; b = MatchNextBucket(b)) FreeVariantTexts(&b->base.base.base);
    PopFieldList();
    // Must come after the clearing above; otherwise the walk would meet text pointers that are
    // already freed, or numbers in string slots.
    LSDeleteObj(LSTable(), record, nullptr);
}

bool MatchChangeRecordHasTag(LoadSave* record, const char* word) {
    if (record == nullptr || word == nullptr) return false;
    auto hasField = [word](int32_t classId) {
        const FieldTable& table = ClassFieldTable(classId);
        // Tag 0 and tags from SS_TAG_COUNT upwards are passed over before SSTagNames is indexed,
        // which keeps the lookup inside the array. The comparison is exact, including case.
        for (uint32_t k = 0; k < table.count; ++k)
            if (table.rows[k].tag != 0 && table.rows[k].tag < static_cast<uint32_t>(SS_TAG_COUNT) &&
                std::strcmp(SSTagNames[table.rows[k].tag], word) == 0) return true;
        return false;
    };
    if (record->classId == ClassNode) return hasField(ClassWorking);
    if (hasField(record->classId)) return true;
    Bucket* first = MatchFirstBucket(record);
    return first != nullptr && hasField(first->base.base.base.classId);
}

namespace {

void DeleteRecordUnder(LoadSave* record, int32_t kind) { DeleteMatchChangeRecord(record, kind); }

// Source and target must be of the same class and made under the same variant, since one offset
// and one type serve both. The caller runs it once for the owner and once for the bucket.
void CopyVariantFields(LoadSave* target, LoadSave* source) {
    const FieldTable& table = ClassFieldTable(source->classId);
    for (uint32_t i = 0; i < table.count; ++i) {
        const FieldDesc& f = table.rows[i];
        if (f.position < 0) continue;
        switch (f.type) {
        case FieldType::Boolean: case FieldType::BooleanIgnore: case FieldType::YesNo:
        case FieldType::YesNoIgnore: case FieldType::OnOff: case FieldType::OnOffIgnore:
            MatchAt<uint8_t>(target, f.position) = MatchAt<uint8_t>(source, f.position);
            break;
        case FieldType::Integer: case FieldType::PosInteger: case FieldType::Multi:
            MatchAt<int32_t>(target, f.position) = MatchAt<int32_t>(source, f.position);
            break;
        case FieldType::Double: case FieldType::PosDouble:
            MatchAt<double>(target, f.position) = MatchAt<double>(source, f.position);
            break;
        case FieldType::String: case FieldType::NestedString:
            LSSetString(&MatchAt<char*>(target, f.position), MatchAt<char*>(source, f.position));
            break;
        // A field of a type not listed keeps what the target already had, which in a fresh record
        // is the variant's default.
        default:
            break;
        }
    }
}

// Key for all the maps here, for model objects and for records alike, so the pointer must lead to
// something that begins with LoadSave. Serial 0 becomes 0xFFFFFFFF, so zero is never used as a
// key; serial 7 stays 7.
uint32_t MatchKeyOf(const void* object) {
    const auto serial = static_cast<uint32_t>(static_cast<const LoadSave*>(object)->serial);
    return serial != 0 ? serial : 0xFFFFFFFFu;
}

Root* RootOr(Root* root) { return root != nullptr ? root : CurrentModelRoot(); }

enum RecordMapKind { kMatchMap, kLabelMap, kOutputMap };

// Returns the address of the root's map pointer rather than the map, so that callers can create a
// missing map in place.
IntMap** MapOf(Root* root, RecordMapKind kind) {
    switch (kind) {
    case kMatchMap: return &root->recordExtensionMaps[0];
    case kLabelMap: return &root->recordExtensionMaps[1];
    default: return &root->outputRecordMap;
    }
}
// Output records share the match variant, and only label records use the text variant.
// FreeObjRecords relies on the same pairing when it deletes whole maps.
int32_t VariantOf(RecordMapKind kind) { return kind == kLabelMap ? FieldListText : FieldListMatch; }

// A missing map, an unknown key and a negative slot all give null. The 64-bit value carries a
// pointer; GetRecordExtensions uses the same lookup and casts the result to its text array.
LoadSave* FindIn(const IntMap* map, uint32_t key) {
    int32_t slot = -1;
    if (map == nullptr || !IntMapFind(map, key, &slot) || slot < 0) return nullptr;
    return reinterpret_cast<LoadSave*>(map->entries[slot].value);
}

// A pure lookup: it creates neither a map nor a record, so asking about an object without a record
// leaves the root unchanged.
LoadSave* GetRecord(Root* root, const void* object, RecordMapKind kind) {
    root = RootOr(root);
    if (root == nullptr || object == nullptr) return nullptr;
    return FindIn(*MapOf(root, kind), MatchKeyOf(object));
}

LoadSave* GetOrCreateRecord(Root* root, const void* object, RecordMapKind kind) {
    root = RootOr(root);
    if (root == nullptr || object == nullptr) return nullptr;
    IntMap** map = MapOf(root, kind);
    if (*map == nullptr) *map = IntMapCreate(100);
    if (LoadSave* found = FindIn(*map, MatchKeyOf(object))) return found;
    // CreateMatchChangeRecord takes its defaults from the current variant, so the map's variant
    // has to be in force around the call. The push and pop give the caller its own variant back.
    PushFieldList();
    UseFieldList(VariantOf(kind));
    LoadSave* record = CreateMatchChangeRecord(static_cast<const LoadSave*>(object)->classId);
    // A failed creation stores nothing, so the next call tries again instead of finding a null
    // record.
    if (record != nullptr) IntMapInsert(map, MatchKeyOf(object), reinterpret_cast<uint64_t>(record));
    PopFieldList();
    return record;
}

// After true the map owns the record, and RemoveRecord or FreeObjRecords deletes it; after false
// it remains the caller's. The record must have been made under the variant VariantOf gives for
// this map, because it is deleted under that one.
bool SetRecord(Root* root, const void* object, LoadSave* record, RecordMapKind kind) {
    root = RootOr(root);
    if (root == nullptr || object == nullptr || record == nullptr) return false;
    IntMap** map = MapOf(root, kind);
    if (*map == nullptr) *map = IntMapCreate(100);
    if (FindIn(*map, MatchKeyOf(object)) != nullptr) return false;
    IntMapInsert(map, MatchKeyOf(object), reinterpret_cast<uint64_t>(record));
    return true;
}

// Counterpart of the allocation in GetOrCreateRecordExtensions: the texts go first, then the
// array, with delete[] because it came from new[].
void FreeExtensionArray(uint64_t value) {
    auto** texts = reinterpret_cast<char**>(value);
    if (texts == nullptr) return;
    for (int i = 0; i < kRecordExtensionCount; ++i) LSFreeString(texts[i]);
    delete[] texts;
}

void RemoveRecord(Root* root, const void* object, RecordMapKind kind) {
    root = RootOr(root);
    if (root == nullptr || object == nullptr) return;
    IntMap* map = *MapOf(root, kind);
    LoadSave* record = FindIn(map, MatchKeyOf(object));
    if (record == nullptr) return;
    // No free function is passed, so the record stays alive for the two steps that follow.
    IntMapRemove(map, MatchKeyOf(object), nullptr);
    // Has to precede the deletion, because the extension texts are keyed by the record's own
    // serial, which is read from the record.
    RemoveRecordExtensions(root, record);
    DeleteRecordUnder(record, VariantOf(kind));
}

}  // namespace

// If the query object cannot be created, a given match record is not taken over and stays with the
// caller. A record that cannot be created leaves a null pointer in the query, which is still
// returned.
MatchChange* NewMatchChange(const char* name, int32_t classId, LoadSave* matchRecord) {
    auto* query = CreateObjectAs<MatchChange>(ClassMatchChange);
    if (query == nullptr) return nullptr;
    query->name = LSCopyString(name);
    query->objectClass = classId;
    // For ClassNode both records are built as Working objects and relabelled Node further down,
    // while the query's objectClass stays ClassNode.
    const int32_t recordClass = classId == ClassNode ? ClassWorking : classId;
    PushFieldList();
    if (matchRecord == nullptr) {
        UseMatchFieldList();
        matchRecord = CreateMatchChangeRecord(recordClass);
    }
    // Replaces the match variant within the same pushed level, so the single pop below restores
    // the caller's variant.
    UseChangeFieldList();
    LoadSave* changeRecord = CreateMatchChangeRecord(recordClass);
    PopFieldList();
    // A query about every node keeps Working records labelled as Node.
    if (classId == ClassNode) {
        if (matchRecord) matchRecord->classId = ClassNode;
        if (changeRecord) changeRecord->classId = ClassNode;
    }
    query->matchRecord = matchRecord;
    query->changeRecord = changeRecord;
    return query;
}

// The caller selects the variant first; it decides which defaults the owner and its buckets
// receive.
LoadSave* CreateMatchChangeRecord(int32_t classId) {
    UseRecordSizes(true);
    LoadSave* record = CreateObject(classId);
    // Switched off before the null test, so that a failed creation cannot leave record sizes in
    // force for objects created later.
    UseRecordSizes(false);
    if (record == nullptr) return nullptr;
    // The class initialisation set standard values: the variant's defaults replace them.
    LSFreeStrings(LSTable(), record);
    SetFieldDefaults(record);
    // Buckets that came with the object also start with standard values, so each gets the same
    // reset.
    for (Bucket* b = MatchFirstBucket(record); b != nullptr; b = MatchNextBucket(b)) {
        LSFreeStrings(LSTable(), b);
        SetFieldDefaults(&b->base.base.base);
    }
    return record;
}

LoadSave* CopyMatchChangeRecord(LoadSave* record) {
    if (record == nullptr) return nullptr;
    const bool allNodes = record->classId == ClassNode;
    // The source is relabelled for the duration of the copy, so that creation, field table and
    // bucket lookup all work with the class it was built as.
    if (allNodes) record->classId = ClassWorking;
    LoadSave* copy = CreateMatchChangeRecord(record->classId);
    if (copy != nullptr) {
        CopyVariantFields(copy, record);
        // Only the current buckets are paired; any other bucket of the copy stays at the variant's
        // defaults.
        Bucket* from = CurrentBucketOf(record);
        Bucket* to = CurrentBucketOf(copy);
        if (from != nullptr && to != nullptr) CopyVariantFields(&to->base.base.base, &from->base.base.base);
        if (allNodes) copy->classId = ClassNode;
    }
    // Done even when no copy was made, since the source would otherwise stop being a record about
    // every node.
    if (allNodes) record->classId = ClassNode;
    return copy;
}

MatchChange* CreateMatchChange(const char* name, int32_t classId) {
    MatchChange* query = NewMatchChange(name, classId, nullptr);
    // Announced only once both records are attached, so a listener sees the finished query.
    if (query != nullptr) NotifyObjChanged(query, ChangeObjAdded, nullptr);
    return query;
}

// A null match record is allowed: NewMatchChange then makes a default one, just as for
// CreateMatchChange.
MatchChange* CreateMatchChangeFromRecord(const char* name, int32_t classId, LoadSave* matchRecord) {
    MatchChange* query = NewMatchChange(name, classId, matchRecord);
    if (query != nullptr) NotifyObjChanged(query, ChangeObjAdded, nullptr);
    return query;
}

// The copy is neither linked nor announced here. Each record is copied under its own variant, and
// a null record in the source stays null in the copy.
MatchChange* CopyMatchChange(const MatchChange* source) {
    if (source == nullptr) return nullptr;
    auto* query = CreateObjectAs<MatchChange>(ClassMatchChange);
    if (query == nullptr) return nullptr;
    query->name = LSCopyString(source->name);
    query->objectClass = source->objectClass;
    PushFieldList();
    UseMatchFieldList();
    query->matchRecord = CopyMatchChangeRecord(source->matchRecord);
    UseChangeFieldList();
    query->changeRecord = CopyMatchChangeRecord(source->changeRecord);
    PopFieldList();
    return query;
}

void DeleteMatchChange(MatchChange** place) {
    if (place == nullptr || *place == nullptr) return;
    MatchChange* query = *place;
    // Sent while the records are still attached, so listeners can read the whole query one last
    // time.
    NotifyObjChanged(query, ChangeObjAboutToBeDeleted, nullptr);
    DeleteRecordUnder(query->matchRecord, FieldListMatch);
    DeleteRecordUnder(query->changeRecord, FieldListChange);
    // Both pointers are cleared before the second notification and the delete walk, so neither can
    // reach the freed records.
    query->matchRecord = nullptr;
    query->changeRecord = nullptr;
    NotifyObjChanged(query, ChangeObjDeleted, nullptr);
    // The neighbours' links are not repaired here, so a query that sits in a list must be taken
    // out of it by the caller first.
    query->base.prev = query->base.next = nullptr;
    LSDeleteObj(LSTable(), query, nullptr);
    *place = nullptr;
}

void DeleteAllMatchChanges(Root* root) {
    if (root == nullptr) return;
    MatchChange* query = root->matchFirst;
    // The root's list is emptied before the first deletion, so the notifications sent along the
    // way find no half-deleted chain.
    root->matchFirst = root->matchLast = nullptr;
    while (query != nullptr) {
        // Read beforehand, because DeleteMatchChange clears the links, frees the query and sets
        // the local pointer to null.
        auto* next = reinterpret_cast<MatchChange*>(query->base.next);
        DeleteMatchChange(&query);
        query = next;
    }
}

bool IsMatchChangeNameFree(const char* name, const MatchChange* first) {
    for (const MatchChange* q = first; q != nullptr; q = reinterpret_cast<const MatchChange*>(q->base.next)) {
        // A null name matches only another null name, and strcmp is never given a null pointer.
        if (q->name == nullptr || name == nullptr) {
            if (q->name == name) return false;
            continue;
        }
        if (std::strcmp(q->name, name) == 0) return false;
    }
    return true;
}

char* MakeUniqueFindQueryName(const MatchChange* first) {
    const std::string base = Translated("New Find Query");
    std::string name = base;
    // The suffix is always added to the base, not to the last attempt. With "New Find Query" and
    // "New Find Query (2)" taken, the base fails, k = 2 fails, and k = 3 yields "New Find Query
    // (3)".
    for (int k = 2; !IsMatchChangeNameFree(name.c_str(), first); ++k) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, " (%d)", k);
        name = base + buffer;
    }
    char* text = new char[name.size() + 1];
    std::memcpy(text, name.c_str(), name.size() + 1);
    return text;
}

LoadSave* GetObjMatchRecord(Root* root, const void* object) { return GetRecord(root, object, kMatchMap); }
LoadSave* GetObjLabelRecord(Root* root, const void* object) { return GetRecord(root, object, kLabelMap); }
LoadSave* GetObjOutputRecord(Root* root, const void* object) { return GetRecord(root, object, kOutputMap); }
LoadSave* GetOrCreateObjMatchRecord(Root* root, const void* object) {
    return GetOrCreateRecord(root, object, kMatchMap);
}
LoadSave* GetOrCreateObjLabelRecord(Root* root, const void* object) {
    return GetOrCreateRecord(root, object, kLabelMap);
}
LoadSave* GetOrCreateObjOutputRecord(Root* root, const void* object) {
    return GetOrCreateRecord(root, object, kOutputMap);
}

// The key is the serial of the record itself, not that of the model object the record belongs to.
char** GetRecordExtensions(Root* root, const void* record) {
    root = RootOr(root);
    if (root == nullptr || record == nullptr) return nullptr;
    return reinterpret_cast<char**>(FindIn(root->extensionArrayMap, MatchKeyOf(record)));
}

char** GetOrCreateRecordExtensions(Root* root, const void* record) {
    root = RootOr(root);
    if (root == nullptr || record == nullptr) return nullptr;
    if (char** found = GetRecordExtensions(root, record)) return found;
    if (root->extensionArrayMap == nullptr) root->extensionArrayMap = IntMapCreate(400);
    // The trailing parentheses set all eight pointers to null, so a text that was never set reads
    // as null.
    auto** texts = new char*[kRecordExtensionCount]();
    IntMapInsert(&root->extensionArrayMap, MatchKeyOf(record), reinterpret_cast<uint64_t>(texts));
    return texts;
}

bool SetObjMatchRecord(Root* root, const void* object, LoadSave* record) {
    return SetRecord(root, object, record, kMatchMap);
}
bool SetObjLabelRecord(Root* root, const void* object, LoadSave* record) {
    return SetRecord(root, object, record, kLabelMap);
}

void RemoveObjMatchRecord(Root* root, const void* object) { RemoveRecord(root, object, kMatchMap); }
void RemoveObjLabelRecord(Root* root, const void* object) { RemoveRecord(root, object, kLabelMap); }
void RemoveObjOutputRecord(Root* root, const void* object) { RemoveRecord(root, object, kOutputMap); }

// The record must still exist, as its serial is the key. The map frees the array through
// FreeExtensionArray while dropping the entry.
void RemoveRecordExtensions(Root* root, const void* record) {
    root = RootOr(root);
    if (root == nullptr || record == nullptr || root->extensionArrayMap == nullptr) return;
    IntMapRemove(root->extensionArrayMap, MatchKeyOf(record), FreeExtensionArray);
}

// Selects no variant and clears no variant texts beforehand, unlike DeleteRecordOfKind.
void DeleteRecordObject(uint64_t record) {
    if (record != 0) LSDeleteObj(LSTable(), reinterpret_cast<void*>(record), nullptr);
}

namespace {
// The map's free function receives only the stored value, so the variant for DeleteRecordOfKind is
// passed through this variable. It must be set before each map is destroyed.
int32_t g_freeKind = FieldListMatch;
void DeleteRecordOfKind(uint64_t record) { DeleteRecordUnder(reinterpret_cast<LoadSave*>(record), g_freeKind); }
}  // namespace

void FreeObjRecords(Root* root) {
    if (root == nullptr) return;
    IntMapDestroy(&root->extensionArrayMap, FreeExtensionArray);
    g_freeKind = FieldListMatch;
    IntMapDestroy(&root->recordExtensionMaps[0], DeleteRecordOfKind);
    IntMapDestroy(&root->outputRecordMap, DeleteRecordOfKind);
    // Label records were made under the text variant, so the kind changes between the output map
    // and the label map; deleting them under the match variant would misread their fields.
    g_freeKind = FieldListText;
    IntMapDestroy(&root->recordExtensionMaps[1], DeleteRecordOfKind);
    g_freeKind = FieldListMatch;
}
