// Node association records: keys, re-keying, values of added and removed definitions, records made,
// entered, freed and removed, Date values, display keys and their computed fields, and the collection
// list of the association window.
#include "kernel/associations.h"

#include <cstring>

#include "console/skiplist.h"
#include "kernel/arcs.h"
#include "kernel/classids.h"
#include "kernel/create.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/walkers.h"

namespace {

// A Date value: the nine fields of a broken-down calendar time and a zero word, so that the block
// reads as a short text to anything that takes it for one.
constexpr size_t kDateWords = 9;
// Ten 4-byte words, 40 bytes: nine fields plus the closing zero word.
constexpr size_t kDateBlockBytes = (kDateWords + 1) * sizeof(int32_t);
constexpr size_t kDateTextMax = 127;

template <class T>
T* AssocNext(T* item) {
    return reinterpret_cast<T*>(reinterpret_cast<Link*>(item)->next);
}

LoadSave** Head(NodeMapping** slot) { return reinterpret_cast<LoadSave**>(slot); }
LoadSave** Head(NodeFieldData** slot) { return reinterpret_cast<LoadSave**>(slot); }
LoadSave** Head(NodeFieldDef** slot) { return reinterpret_cast<LoadSave**>(slot); }

NodeFieldData* NewValue(NodeFieldDef* def) {
    auto* value = reinterpret_cast<NodeFieldData*>(CreateObject(ClassNodeFieldData));
    if (value == nullptr) return nullptr;
    value->def = def;
    return value;
}

// A value leaves its record and is freed; its definition stays (the walk must not reach it).
void FreeValue(NodeFieldData* value) {
    value->base.prev = value->base.next = nullptr;
    value->def = nullptr;
    LSDeleteObj(LSTable(), value, nullptr);
}

bool IsDate(const NodeFieldData* value) { return value->def != nullptr && value->def->type == NodeFieldDate; }

// A record none of whose values is present names no node: it takes no key, so any number of such
// records stand beside each other (as the association window lets them), and a saved model reads
// every one of them back.
bool HasAnyValue(const NodeMapping* record) {
    // A Date is present as soon as its block exists. Testing its first byte would mislead: the
    // block starts with tm_sec, so a time of 00:00:00 begins with a zero byte. A text needs at
    // least one character.
    for (const NodeFieldData* v = record->valueFirst; v != nullptr; v = AssocNext(const_cast<NodeFieldData*>(v)))
        if (v->value != nullptr && (IsDate(v) || v->value[0] != 0)) return true;
    return false;
}

void DropKey(Root* root, NodeMapping* record) {
    if (record->key == nullptr) return;
    // Another record may hold an equal key text: only this record's entry leaves the index.
    if (root != nullptr && root->associationIndex != nullptr &&
        SkipListFind(root->associationIndex, record->key) == reinterpret_cast<intptr_t>(record))
        SkipListRemove(root->associationIndex, record->key);
    // The lookup above reads the key text, so the string is freed only after the index has been
    // dealt with.
    LSFreeString(record->key);
    record->key = nullptr;
}

// True when the record is one of the model's table.
bool InTable(Root* root, NodeMapping* record) {
    if (root == nullptr || root->nodeRowDef == nullptr) return false;
    if (record->key != nullptr && root->associationIndex != nullptr &&
        SkipListFind(root->associationIndex, record->key) == reinterpret_cast<intptr_t>(record))
        return true;
    // A record without a key is not in the index, either because it has no values or because its
    // key was taken, so the list itself has to be searched.
    for (NodeMapping* m = root->nodeRowDef->mappingFirst; m != nullptr; m = AssocNext(m))
        if (m == record) return true;
    return false;
}

std::string DisplayKeyOrName(Node* node) {
    if (node == nullptr) return std::string();
    if (node->mapping != nullptr) return GetNodeAssociationKey(node);
    return node->name != nullptr ? node->name : "";
}

// Callers get the address of a static pointer to the text, not the text itself. The storage is
// shared by the three key fields, so a result holds until the next call and must be used or copied
// before another field is read.
const void* TextField(std::string text) {
    static std::string kept;
    static const char* result = nullptr;
    kept = std::move(text);
    result = kept.c_str();
    return &result;
}

const char* ObjName(const LoadSave* object) {
    if (object == nullptr) return "";
    const char* name = nullptr;
    if (ObjDerivesFrom(object, ClassNode))
        name = reinterpret_cast<const Node*>(object)->name;
    else if (object->classId == ClassArc)
        name = reinterpret_cast<const Arc*>(object)->name;
    return name != nullptr ? name : "";
}

// Head of a list threaded through the scratch field of the collected elements, so collecting
// allocates nothing; the newest object comes first.
LoadSave* g_collection = nullptr;

// An object may be collected once between two calls of ClearCollection: collecting A, B and A
// again would make A point to B and B to A, and CollectedObjects would never end.
void Collect(LoadSave* object) {
    reinterpret_cast<Element*>(object)->scratch = g_collection;
    g_collection = object;
}

}  // namespace

NodeRowDef* GetAssociationTable(Root* root) {
    if (root == nullptr || root->nodeRowDef == nullptr || root->nodeRowDef->defFirst == nullptr) return nullptr;
    return root->nodeRowDef;
}

std::vector<NodeFieldDef*> GetAssociationFieldDefs(Root* root) {
    std::vector<NodeFieldDef*> defs;
    if (root == nullptr || root->nodeRowDef == nullptr) return defs;
    for (NodeFieldDef* d = root->nodeRowDef->defFirst; d != nullptr; d = AssocNext(d)) defs.push_back(d);
    return defs;
}

NodeFieldDef* FindAssociationFieldDef(Root* root, const char* name) {
    if (root == nullptr || root->nodeRowDef == nullptr || name == nullptr) return nullptr;
    for (NodeFieldDef* d = root->nodeRowDef->defFirst; d != nullptr; d = AssocNext(d))
        if (d->name != nullptr && std::strcmp(d->name, name) == 0) return d;
    return nullptr;
}

// Creates the table on first use and appends the definition at the end. Existing records get no
// value for it here; AddAssociationFieldData does that. The name is not checked for duplicates,
// and FindAssociationFieldDef would return the first of two equal ones.
NodeFieldDef* AddAssociationFieldDef(Root* root, const char* name, int32_t type) {
    if (root == nullptr) return nullptr;
    if (root->nodeRowDef == nullptr) {
        root->nodeRowDef = reinterpret_cast<NodeRowDef*>(CreateObject(ClassNodeRowDef));
        if (root->nodeRowDef == nullptr) return nullptr;
    }
    auto* def = reinterpret_cast<NodeFieldDef*>(CreateObject(ClassNodeFieldDef));
    if (def == nullptr) return nullptr;
    LSSetString(&def->name, name);
    def->type = type;
    PushBackLink(Head(&root->nodeRowDef->defFirst), Head(&root->nodeRowDef->defLast), &def->base.base);
    ++root->nodeRowDef->defCount;
    return def;
}

const char* AssociationFieldTypeName(int32_t type) {
    switch (type) {
        case NodeFieldString: return "String";
        case NodeFieldNumeric: return "Numeric";
        case NodeFieldDate: return "Date";
        default: return nullptr;
    }
}

NodeMapping* NewNodeMapping() { return reinterpret_cast<NodeMapping*>(CreateObject(ClassNodeMapping)); }

// Values must be appended in the order of the definitions, because AddAssociationFieldData and
// RemoveAssociationFieldData go by position. The key is not built here; AddNodeMapping or
// RekeyAssociation does it once the record is complete.
void AppendTextValue(NodeMapping* record, NodeFieldDef* def, const char* text) {
    NodeFieldData* value = NewValue(def);
    if (value == nullptr) return;
    LSSetString(&value->value, text);
    PushBackLink(Head(&record->valueFirst), Head(&record->valueLast), &value->base.base);
}

void SetDateValue(NodeFieldData* value, const struct tm* time) {
    if (value == nullptr) return;
    LSFreeString(value->value);
    value->value = nullptr;
    if (time == nullptr) return;
    auto* block = static_cast<int32_t*>(LSGetAllocators().blockAlloc(kDateBlockBytes));
    // GetDateValue reads the fields back in this same order. They are kept as struct tm has them:
    // 5 March 2024 is stored with month 2 and year 124.
    const int32_t fields[kDateWords] = {time->tm_sec,  time->tm_min,  time->tm_hour,
                                        time->tm_mday, time->tm_mon,  time->tm_year,
                                        time->tm_wday, time->tm_yday, time->tm_isdst};
    std::memcpy(block, fields, sizeof fields);
    block[kDateWords] = 0;
    value->value = reinterpret_cast<char*>(block);
}

// Changes the value alone: a record already in the table keeps its old key until RekeyAssociation
// is called.
void SetTextValue(NodeFieldData* value, const char* text) {
    if (value != nullptr) LSSetString(&value->value, text);
}

void DropAssociationKey(Root* root, NodeMapping* record) {
    if (record != nullptr) DropKey(root, record);
}

void AppendDateValue(NodeMapping* record, NodeFieldDef* def, const struct tm* time) {
    NodeFieldData* value = NewValue(def);
    if (value == nullptr) return;
    // A null time still appends an absent value, which keeps the positions of later values aligned
    // with the definitions.
    SetDateValue(value, time);
    PushBackLink(Head(&record->valueFirst), Head(&record->valueLast), &value->base.base);
}

bool GetDateValue(const NodeFieldData* value, struct tm* time) {
    if (value == nullptr || value->value == nullptr) return false;
    int32_t fields[kDateWords];
    // Copies 36 bytes whatever the definition's type, so callers must pass a Date value; a shorter
    // text would be read past its end.
    std::memcpy(fields, value->value, sizeof fields);
    *time = tm{};
    time->tm_sec = fields[0];
    time->tm_min = fields[1];
    time->tm_hour = fields[2];
    time->tm_mday = fields[3];
    time->tm_mon = fields[4];
    time->tm_year = fields[5];
    time->tm_wday = fields[6];
    time->tm_yday = fields[7];
    time->tm_isdst = fields[8];
    return true;
}

std::string FormatDateValue(const NodeFieldData* value, const char* format) {
    struct tm time;
    if (!GetDateValue(value, &time) || format == nullptr || *format == 0) return std::string();
    // The date reader takes "%Y" as four digits: a year below 1000 is written with leading zeros
    // ("%04Y"), or the saved date would not load again.
    std::string padded;
    // Copies each percent sequence as a pair, so %Y becomes %04Y while the Y after an escaped %%
    // stays plain text. A year of 800 is then written as 0800.
    for (const char* p = format; *p != 0; ++p) {
        padded += *p;
        if (*p != '%' || p[1] == 0) continue;
        ++p;
        if (*p == 'Y') padded += "04";
        padded += *p;
    }
    char text[kDateTextMax + 1];
    // strftime returns 0 when the result with its terminator does not fit in 128 bytes, and the
    // caller then gets an empty string.
    const size_t n = std::strftime(text, sizeof text, padded.c_str(), &time);
    return std::string(text, n);
}

std::string BuildAssociationKey(const NodeMapping* record) {
    std::string key;
    if (record == nullptr) return key;
    for (const NodeFieldData* v = record->valueFirst; v != nullptr; v = AssocNext(const_cast<NodeFieldData*>(v))) {
        if (IsDate(v)) {
            struct tm time;
            // 64-bit seconds: dates after 2038 keep keys of their own.
            if (GetDateValue(v, &time)) key += std::to_string(static_cast<long long>(std::mktime(&time)));
        } else if (v->value != nullptr) {
            // The separator inside a text is escaped: "A:B" then absent, and "A" then "B:", are
            // other values and must not share a key.
            for (const char* c = v->value; *c != 0; ++c) {
                // The values "A:B" and absent give A\:B:: while "A" and "B:" give A:B\::, so the
                // two stay apart.
                if (*c == ':' || *c == '\\') key += '\\';
                key += *c;
            }
        }
        // Added for absent values too, so position counts: absent then "A" gives :A: and "A" then
        // absent gives A::.
        key += ':';
    }
    return key;
}

NodeMapping* FindNodeMappingByKey(Root* root, const char* key) {
    if (root == nullptr || root->associationIndex == nullptr || key == nullptr) return nullptr;
    return reinterpret_cast<NodeMapping*>(SkipListFind(root->associationIndex, key));
}

bool RekeyAssociation(Root* root, NodeMapping* record) {
    if (root == nullptr || record == nullptr) return false;
    // The old key goes first, or the record would find itself as the holder of an unchanged key.
    // When false is returned because another record has the key, this one is left without a key
    // but stays in the table.
    DropKey(root, record);
    if (!HasAnyValue(record)) return true;
    const std::string key = BuildAssociationKey(record);
    if (root->associationIndex == nullptr || FindNodeMappingByKey(root, key.c_str()) != nullptr) return false;
    record->key = LSCopyString(key.c_str());
    SkipListInsert(root->associationIndex, record->key, reinterpret_cast<intptr_t>(record));
    return true;
}

void RekeyAllAssociations(Root* root) {
    if (root == nullptr || root->nodeRowDef == nullptr) return;
    for (NodeMapping* m = root->nodeRowDef->mappingFirst; m != nullptr; m = AssocNext(m)) RekeyAssociation(root, m);
    // Fields that records use are fixed; a table no node uses yet keeps its fields editable, so
    // that a field defined in a file can still be renamed, retyped or deleted.
    if (root->nodeRowDef->mappingFirst == nullptr) return;
    for (NodeFieldDef* d = root->nodeRowDef->defFirst; d != nullptr; d = AssocNext(d)) d->isNew = 0;
}

void AddAssociationFieldData(Root* root) {
    if (root == nullptr || root->nodeRowDef == nullptr) return;
    for (NodeMapping* m = root->nodeRowDef->mappingFirst; m != nullptr; m = AssocNext(m)) {
        // Definitions and values are walked in step. With definitions A, B, C and values for A and
        // C, A matches, B meets the value of C and gets an empty value before it, then C matches.
        NodeFieldData* v = m->valueFirst;
        for (NodeFieldDef* d = root->nodeRowDef->defFirst; d != nullptr; d = AssocNext(d)) {
            if (v != nullptr && v->def == d) {
                v = AssocNext(v);
                continue;
            }
            NodeFieldData* empty = NewValue(d);
            if (empty == nullptr) continue;
            if (v == nullptr) {
                PushBackLink(Head(&m->valueFirst), Head(&m->valueLast), &empty->base.base);
            } else {
                // Before the value of a later definition.
                LoadSave* prev = v->base.prev;
                empty->base.prev = prev;
                empty->base.next = &v->base.base;
                v->base.prev = &empty->base.base;
                if (prev != nullptr) reinterpret_cast<Link*>(prev)->next = &empty->base.base;
                else m->valueFirst = empty;
            }
        }
        RekeyAssociation(root, m);
    }
}

void RemoveAssociationFieldData(Root* root, uint32_t index) {
    if (root == nullptr || root->nodeRowDef == nullptr) return;
    for (NodeMapping* m = root->nodeRowDef->mappingFirst; m != nullptr; m = AssocNext(m)) {
        NodeFieldData* v = m->valueFirst;
        // The index counts from 0 in the value list, so it names the right value just when the
        // list is in step with the definitions; a record with fewer values loses nothing.
        for (uint32_t i = 0; i < index && v != nullptr; ++i) v = AssocNext(v);
        if (v != nullptr) {
            UnlinkLink(Head(&m->valueFirst), Head(&m->valueLast), &v->base.base);
            FreeValue(v);
        }
        // Removing a field can make records equal: x:1: and x:2: both become x:, and the second
        // one rekeyed stays in the table without a key.
        RekeyAssociation(root, m);
    }
}

bool AddNodeMapping(Root* root, NodeMapping* record, Node* node) {
    if (root == nullptr || record == nullptr || node == nullptr || root->nodeRowDef == nullptr ||
        root->associationIndex == nullptr)
        return false;
    const bool keyed = HasAnyValue(record);
    const std::string key = keyed ? BuildAssociationKey(record) : std::string();
    // The check comes before any change, so a refused record leaves the node's present record in
    // place and still belongs to the caller.
    if (keyed && FindNodeMappingByKey(root, key.c_str()) != nullptr) return false;
    // A node keeps one record: one left behind would point at the node once it is deleted.
    if (node->mapping != nullptr && node->mapping != record) RemoveNodeMapping(root, node->mapping);
    if (keyed) {
        LSSetString(&record->key, key.c_str());
        SkipListInsert(root->associationIndex, record->key, reinterpret_cast<intptr_t>(record));
    }
    PushBackLink(Head(&root->nodeRowDef->mappingFirst), Head(&root->nodeRowDef->mappingLast), &record->base.base);
    record->node = node;
    node->mapping = record;
    return true;
}

// Frees the record and its values but touches neither the table list nor the index; a record that
// was entered has to go through RemoveNodeMapping, which takes it out of both first.
void FreeNodeMapping(NodeMapping* record) {
    if (record == nullptr) return;
    if (record->node != nullptr && record->node->mapping == record) record->node->mapping = nullptr;
    record->node = nullptr;
    for (NodeFieldData* v = record->valueFirst; v != nullptr;) {
        NodeFieldData* next = AssocNext(v);
        FreeValue(v);
        v = next;
    }
    record->valueFirst = record->valueLast = nullptr;
    record->base.prev = record->base.next = nullptr;
    LSDeleteObj(LSTable(), record, nullptr);
}

void RemoveNodeMapping(Root* root, NodeMapping* record) {
    if (record == nullptr) return;
    if (!InTable(root, record)) {
        // Another model's record: it stays in its own table, without node.
        if (record->node != nullptr && record->node->mapping == record) record->node->mapping = nullptr;
        record->node = nullptr;
        return;
    }
    DropKey(root, record);
    UnlinkLink(Head(&root->nodeRowDef->mappingFirst), Head(&root->nodeRowDef->mappingLast), &record->base.base);
    FreeNodeMapping(record);
}

// Text for display, not for lookup: values are joined with a hyphen and not escaped, so different
// records can give the same text. The values "A", a missing date and "7" give A-_-7, while a
// missing text in the middle gives A--7.
std::string GetNodeAssociationKey(Node* node) {
    std::string key;
    if (node == nullptr || node->mapping == nullptr) return key;
    Root* root = CurrentModelRoot();
    const char* format = root != nullptr && root->dateFormat != nullptr ? root->dateFormat : "%Y%m%d";
    bool first = true;
    for (NodeFieldData* v = node->mapping->valueFirst; v != nullptr; v = AssocNext(v)) {
        // The flag is used instead of testing for an empty key, since an absent first text leaves
        // the key empty and still needs its separator: absent then "B" gives -B.
        if (!first) key += '-';
        first = false;
        if (IsDate(v))
            key += v->value != nullptr ? FormatDateValue(v, format) : std::string("_");
        else if (v->value != nullptr)
            key += v->value;
    }
    return key;
}

const void* GetNodeAssociationKeyField(void* object, void*) {
    return TextField(DisplayKeyOrName(static_cast<Node*>(object)));
}

// GetArcFromNode goes through block border links, so an arc ending on a closed block shows the key
// of the node inside.
const void* GetArcFromAssociationKey(void* object, void*) {
    return TextField(DisplayKeyOrName(GetArcFromNode(static_cast<Arc*>(object))));
}

const void* GetArcToAssociationKey(void* object, void*) {
    return TextField(DisplayKeyOrName(GetArcToNode(static_cast<Arc*>(object))));
}

// Takes pointers to LoadSave pointers, the form qsort passes for an array of them. Bytes are
// compared as unsigned, so non-ASCII characters sort after ASCII ones, and ab sorts before abc
// because the terminator is 0. Objects without a name compare as empty.
int CompareObjNames(const void* a, const void* b) {
    const auto* x = reinterpret_cast<const unsigned char*>(ObjName(*static_cast<LoadSave* const*>(a)));
    const auto* y = reinterpret_cast<const unsigned char*>(ObjName(*static_cast<LoadSave* const*>(b)));
    while (*x != 0 && *x == *y) {
        ++x;
        ++y;
    }
    return static_cast<int>(*x) - static_cast<int>(*y);
}

int CollectObject(void*, void* object) {
    if (object != nullptr) Collect(static_cast<LoadSave*>(object));
    return 0;
}

int CollectNodeDeep(void* context, void* node) {
    if (node == nullptr) return 0;
    // The block goes in before its contents, so it comes after them in CollectedObjects, which
    // lists the newest first.
    Collect(static_cast<LoadSave*>(node));
    if (static_cast<LoadSave*>(node)->classId == ClassBlock) {
        Graph* inner = static_cast<Block*>(node)->graph;
        if (inner != nullptr)
            for (Node* n = inner->firstNode; n != nullptr; n = AssocNext(n)) CollectNodeDeep(context, n);
    }
    return 0;
}

std::vector<LoadSave*> CollectedObjects() {
    std::vector<LoadSave*> objects;
    for (LoadSave* o = g_collection; o != nullptr; o = reinterpret_cast<Element*>(o)->scratch) objects.push_back(o);
    return objects;
}

void ClearCollection() {
    for (LoadSave* o = g_collection; o != nullptr;) {
        // Run this while the collected objects still exist, since the list is stored in them. The
        // link is read before it is cleared, or the rest of the list would be lost.
        LoadSave* next = reinterpret_cast<Element*>(o)->scratch;
        reinterpret_cast<Element*>(o)->scratch = nullptr;
        o = next;
    }
    g_collection = nullptr;
}

AssociationWindowServiceHooks& AssociationWindowHooks() {
    static AssociationWindowServiceHooks hooks;
    return hooks;
}
