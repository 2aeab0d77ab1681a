// Object creation: CreateObject and its steps, bucket lists, the standard sets, the root's indexes
// outside the object walk and the number precisions.
#include "kernel/create.h"
#include "kernel/kernelutil_int.h"
#include "kernel/matchrecords.h"
#include "kernel/queries.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QString>

#include <algorithm>
#include <cstring>
#include <string>

#include "console/skiplist.h"
#include "kernel/commodities.h"
#include "kernel/fields.h"
#include "kernel/heap.h"
#include "kernel/lpindex.h"
#include "kernel/ls_int.h"
#include "kernel/methods.h"
#include "kernel/modelroot.h"
#include "kernel/nodeclasses.h"
#include "kernel/sets.h"
#include "kernel/uom.h"

namespace {

constexpr uint32_t MaxPrecision = 20;
uint32_t g_precision = 10;
uint32_t g_currencyPrecision = 10;



FieldClassEntry* FieldTables() { return SEInit(FieldClassMap); }

template <typename T>
void Store(LoadSave* o, int32_t position, T value) {
    std::memcpy(reinterpret_cast<char*>(o) + position, &value, sizeof value);
}

}  // namespace

CreateServiceHooks& CreateHooks() {
    static CreateServiceHooks hooks;
    return hooks;
}

void SetFieldDefaults(LoadSave* object) {
    if (!object || object->classId < 0 || object->classId >= ClassCount) return;
    // The current array: a record made under a field-list variant takes that variant's defaults.
    FieldClassEntry* tables = CurrentFieldTables() ? CurrentFieldTables() : FieldTables();
    const FieldTable* table = tables[object->classId].table;
    if (!table) return;
    for (uint32_t i = 0; i < table->count; ++i) {
        const FieldDesc& f = table->rows[i];
        if (f.position < 0) continue;
        switch (f.type) {
        case FieldType::Boolean: case FieldType::YesNo: case FieldType::OnOff:
            Store<uint8_t>(object, f.position, 0);
            break;
        case FieldType::BooleanIgnore: case FieldType::YesNoIgnore: case FieldType::OnOffIgnore:
            Store<uint8_t>(object, f.position, 2);
            break;
        case FieldType::Integer: case FieldType::PosInteger:
            Store<int32_t>(object, f.position, 0);
            break;
        case FieldType::Double: case FieldType::PosDouble:
            Store<double>(object, f.position, 0.0);
            break;
        case FieldType::String: case FieldType::NestedString:
            Store<char*>(object, f.position, nullptr);
            break;
        case FieldType::Multi:
            Store<uint32_t>(object, f.position, f.choices ? f.choices - 1 : 0);
            break;
        default:
            break;
        }
    }
}

void InitNewNodeDefaults(Node* node) {
    node->base.flags &= ~ObjFlagSelected;
    Root* root = CurrentModelRoot();
    const std::string def = root && root->baseCurrency ? std::string() : Translated("Default");
    const char* currency = root && root->baseCurrency ? root->baseCurrency : def.c_str();
    const size_t currencyLength = std::strlen(currency);
    LSSetText(&node->currency, currency, currencyLength);
    LSSetText(&node->prevCurrency, currency, currencyLength);
    LSSetLiteral(&node->riskStrategy, "No Risk");
    LSSetString(&node->uom, DefaultUomName);
    LSSetLiteral(&node->integrationId, "");
    LSSetLiteral(&node->category, "Other");
    for (char** f : {&node->field1, &node->field2, &node->field3, &node->field4}) LSSetLiteral(f, "");
}

namespace {

// A new record as made for its class (by CreateObject, before or after the class's initialisation),
// kept to be copied into further records: a large model creates millions of nodes, arcs and buckets,
// and their defaults are the same for each.
struct RecordTemplate {
    // What the record was made under: another class table or field-table array makes it again.
    const SysDesc* table = nullptr;
    const FieldClassEntry* fields = nullptr;
    bool made = false;
    size_t size = 0;  // 0: the class's records are not copied
    alignas(16) unsigned char image[512];
};

// While a BucketImageScope is open the templates outlive their use, one per class: the records as
// the field defaults and the LP index reset leave them, and the buckets as CreateObject leaves them.
struct RecordTemplates {
    int depth = 0;
    RecordTemplate* defaults[ClassCount] = {};
    RecordTemplate* buckets[ClassCount] = {};
};

RecordTemplates& Templates() {
    static RecordTemplates templates;
    return templates;
}

void DropTemplates() {
    for (RecordTemplate** kind : {Templates().defaults, Templates().buckets})
        for (int32_t c = 0; c < ClassCount; ++c) {
            delete kind[c];
            kind[c] = nullptr;
        }
}

// The template of the class kept under the open scope, made ready for the current tables; null
// outside a scope.
RecordTemplate* KeptTemplate(RecordTemplate** kind, int32_t classId) {
    if (Templates().depth <= 0 || classId < 0 || classId >= ClassCount) return nullptr;
    RecordTemplate*& kept = kind[classId];
    if (kept == nullptr) kept = new RecordTemplate;
    const SysDesc* table = LSTable();
    const FieldClassEntry* fields = CurrentFieldTables();
    if (kept->made && (kept->table != table || kept->fields != fields)) kept->made = false;
    if (!kept->made) {
        kept->table = table;
        kept->fields = fields;
        kept->size = 0;
    }
    return kept;
}

// A copy of the template's record with the next serial, as LSCreateObj would number it.
LoadSave* CopyOfTemplate(const RecordTemplate& t) {
    auto* o = static_cast<LoadSave*>(LSGetAllocators().objAlloc(t.size));
    if (o == nullptr) return nullptr;
    std::memcpy(static_cast<void*>(o), t.image, t.size);
    o->serial = LSNextSerial();
    return o;
}

// LSCreateObj, the field defaults and the LP index reset.
LoadSave* NewDefaultRecord(SysDesc* table, int32_t classId) {
    RecordTemplate* kept = KeptTemplate(Templates().defaults, classId);
    if (kept != nullptr && kept->made && kept->size > 0) return CopyOfTemplate(*kept);
    LoadSave* o = LSCreateObj(table, classId);
    if (!o) return nullptr;
    const FieldTable* fields = FieldTables()[classId].table;
    if (fields && fields->count) SetFieldDefaults(o);
    ResetObjLPIndexes(o);
    if (kept != nullptr) {
        kept->made = true;
        const int32_t size = table[classId].desc->instanceSize;
        if (size > 0 && static_cast<size_t>(size) <= sizeof kept->image) {
            kept->size = static_cast<size_t>(size);
            std::memcpy(kept->image, static_cast<const void*>(o), kept->size);
        }
    }
    return o;
}

}  // namespace

LoadSave* CreateObject(int32_t classId) {
    SysDesc* table = LSTable();
    if (!table || classId < 0 || classId >= ClassCount || !table[classId].desc) return nullptr;
    LoadSave* o = NewDefaultRecord(table, classId);
    if (!o) return nullptr;
    if (LSHasMethod(table, classId, SlotInit)) {
        if (IsNodeClass(classId) && classId != ClassArc) InitNewNodeDefaults(reinterpret_cast<Node*>(o));
        VirtInit(o);
    }
    return o;
}

namespace {

class BucketImage {
public:
    explicit BucketImage(int32_t bucketClass) : class_(bucketClass) {
        t_ = KeptTemplate(Templates().buckets, bucketClass);
        if (t_ == nullptr) t_ = &local_;
        arena_ = LSGetAllocators().objAlloc == &ModelObjectAlloc;
    }

    // Up to want (at least 1) new buckets into out; how many (0 when none could be made).
    uint32_t Take(uint32_t want, Bucket** out) {
        if (!t_->made) {
            out[0] = First();
            return out[0] != nullptr ? 1 : 0;
        }
        if (t_->size == 0) {
            out[0] = reinterpret_cast<Bucket*>(CreateObject(class_));
            return out[0] != nullptr ? 1 : 0;
        }
        void** records = reinterpret_cast<void**>(out);
        uint32_t n = arena_ ? static_cast<uint32_t>(ModelObjectAllocRun(t_->size, want, records)) : 0;
        if (n == 0) {
            out[0] = reinterpret_cast<Bucket*>(CopyOfTemplate(*t_));
            return out[0] != nullptr ? 1 : 0;
        }
        for (uint32_t k = 0; k < n; ++k) {
            std::memcpy(records[k], t_->image, t_->size);
            static_cast<LoadSave*>(records[k])->serial = LSNextSerial();
        }
        return n;
    }

private:
    // The first bucket made in full; it is the template when it holds no owned string, object or block
    // (a copy would share them).
    Bucket* First() {
        auto* b = reinterpret_cast<Bucket*>(CreateObject(class_));
        if (!b) return nullptr;
        t_->made = true;
        const LSClassDesc* d = LSTable()[class_].desc;
        if (d->instanceSize <= 0 || static_cast<size_t>(d->instanceSize) > sizeof t_->image) return b;
        for (uint32_t i = 1; i < d->memberCount; ++i)
            if (d->members[i].kind != LSKindNone && *LSMemberSlot(b, d->members[i].position) != nullptr) return b;
        t_->size = static_cast<size_t>(d->instanceSize);
        std::memcpy(t_->image, static_cast<const void*>(b), t_->size);
        return b;
    }

    int32_t class_;
    RecordTemplate* t_ = nullptr;
    RecordTemplate local_;
    bool arena_ = false;
};

}  // namespace

BucketImageScope::BucketImageScope() {
    if (Templates().depth++ == 0) DropTemplates();
}

BucketImageScope::~BucketImageScope() {
    if (--Templates().depth == 0) DropTemplates();
}

Bucket* CreateBucketList(LoadSave* owner, Bucket** first, Bucket** last, Bucket** current, int32_t bucketClass) {
    Root* root = CurrentModelRoot();
    const uint32_t count = root ? root->periodCount : 0;
    // Copies are made only while nothing else creates objects, so the serials run on as before.
    BucketImage image(bucketClass);
    Bucket* made[16];
    for (uint32_t k = 0; k < count;) {
        const uint32_t n = image.Take(std::min<uint32_t>(count - k, 16), made);
        if (n == 0) break;
        for (uint32_t j = 0; j < n; ++j, ++k) {
            Bucket* b = made[j];
            b->owner = owner;
            // Each new bucket goes to the head, so the round below ends up at the current period.
            Link* l = &b->base.base;
            l->next = reinterpret_cast<LoadSave*>(*first);
            if (*first) (*first)->base.base.prev = &l->base;
            else *last = b;
            *first = b;
            if (static_cast<int64_t>(k) == static_cast<int64_t>(count) - root->currentPeriodIndex - 1) *current = b;
        }
    }
    return *current;
}

void CreateStandardSets(Root* root) {
    if (!root) return;
    const struct { const char* name; uint32_t mask; } masks[] = {{"Selected", ObjFlagSelected}, {"Marked", ObjFlagMarked}};
    for (const auto& m : masks) {
        std::string name = Translated(m.name);
        if (!FindSetByName(root, name.c_str(), MaskSet)) CreateSet(root, name.c_str(), MaskSet, m.mask);
    }
    for (int32_t id = 0; id < ClassCount; ++id) {
        if (id != ClassArc && !IsNodeClass(id)) continue;
        std::string name = Translated(LSTable()[id].name);
        if (!FindSetByName(root, name.c_str(), TypeSet)) CreateSet(root, name.c_str(), TypeSet, id);
    }
    if (!FindSetByName(root, " Null ", TypeSet)) CreateSet(root, " Null ", TypeSet, -1);
}

Root* CreateRootObject() { return reinterpret_cast<Root*>(CreateObject(ClassRoot)); }

void DropRootIndexes(Root* root) {
    if (!root) return;
    // Open queries name model objects, and records hold variant texts the delete walk does not know.
    FreeAllQueries(root);
    DeleteAllMatchChanges(root);
    FreeObjRecords(root);
    for (Commodity* c = root->commodityFirst; c; c = reinterpret_cast<Commodity*>(c->base.base.next)) {
        delete c->uomTable;
        c->uomTable = nullptr;
    }
    for (SkipList** index : {&root->attachIndex, &root->commodityIndex, &root->associationIndex}) {
        if (*index) SkipListDestroy(*index);
        *index = nullptr;
    }
}

namespace {

// The position of each class's first character in a field flag string, and the string's length:
// computed once from the standard field tables, which do not change afterwards.
struct FieldFlagLayout {
    uint32_t offsets[ClassCount] = {};
    uint32_t total = 0;
};

const FieldFlagLayout& FlagLayout() {
    static const FieldFlagLayout layout = [] {
        FieldFlagLayout l;
        FieldClassEntry* tables = FieldTables();
        for (int32_t id = 0; id < ClassCount; ++id) {
            l.offsets[id] = l.total;
            if (tables[id].table) l.total += tables[id].table->count;
        }
        return l;
    }();
    return layout;
}

}  // namespace

char* NewFieldFlagString() {
    const uint32_t total = FlagLayout().total;
    auto* text = static_cast<char*>(LSGetAllocators().blockAlloc(total + 1 < 8 ? 8 : total + 1));
    std::memset(text, '0', total);
    text[total] = '\0';
    return text;
}

uint32_t FieldFlagOffset(int32_t classId) {
    return classId >= 0 && classId < ClassCount ? FlagLayout().offsets[classId] : FlagLayout().total;
}

uint32_t FieldFlagLength() { return FlagLayout().total; }

void SetPrecision(uint32_t n) { g_precision = n; }
uint32_t GetPrecision() { return g_precision; }
uint32_t GetMaxPrecision() { return MaxPrecision; }
void SetCurrencyPrecision(uint32_t n) { g_currencyPrecision = n; }
uint32_t GetCurrencyPrecision() { return g_currencyPrecision; }
