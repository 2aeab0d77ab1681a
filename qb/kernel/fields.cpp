// The runtime field tables: SEInit builds one table per class id holding the parents' rows first,
// and the lookups of a field by label and by tag id.
#include "kernel/fields.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/ls.h"
#include "kernel/tagtable.h"

namespace {

FieldClassEntry* g_standard = nullptr;  // built by SEInit, never freed
FieldClassEntry* g_current = nullptr;
const FieldTable kNoTable = {nullptr, 0};

[[noreturn]] void UndefinedFieldClass(uint32_t classId) {
    std::fprintf(stderr, "AugmentFieldList: (SEInit) obj type=%d is not defined in the SysDescList!\n",
                 static_cast<int>(classId));
    std::fprintf(stderr, "aborting ...\n");
    std::abort();
}

// Label comparison that may leave out one trailing ':' on either side.
bool LabelsMatch(const char* a, const char* b, bool ignoreColon) {
    if (a == nullptr || b == nullptr) return false;
    if (!ignoreColon) return std::strcmp(a, b) == 0;
    size_t na = std::strlen(a), nb = std::strlen(b);
    if (na > 0 && a[na - 1] == ':') --na;
    if (nb > 0 && b[nb - 1] == ':') --nb;
    return na == nb && std::memcmp(a, b, na) == 0;
}

}  // namespace

void AugmentSearchFieldList(FieldClassEntry* array, uint32_t classId) {
    if (classId == LSNoParent || classId >= static_cast<uint32_t>(ClassCount)) return;
    SysDesc* classes = LSTable();
    SysDesc& row = classes[classId];
    if (row.mark != 0) return;
    if (row.desc == nullptr) UndefinedFieldClass(classId);
    const uint32_t parent = row.desc->parent;
    if (parent != LSNoParent) {
        AugmentSearchFieldList(array, parent);
        const FieldTable* inherited = array[parent].table;
        FieldTable* own = array[classId].table;
        const uint32_t count = inherited->count + own->count;
        auto* rows = static_cast<FieldDesc*>(std::calloc(count > 0 ? count : 1, sizeof(FieldDesc)));
        if (rows == nullptr) std::abort();
        for (uint32_t i = 0; i < inherited->count; ++i) rows[i] = inherited->rows[i];
        for (uint32_t i = 0; i < own->count; ++i) rows[inherited->count + i] = own->rows[i];
        // A fresh table: the static one stays as it is (several classes may share it).
        auto* table = static_cast<FieldTable*>(std::malloc(sizeof(FieldTable)));
        if (table == nullptr) std::abort();
        *table = {rows, count};
        array[classId].table = table;
    }
    row.mark = 1;
}

FieldClassEntry* SEInit(const FieldClassEntry* map) {
    if (g_standard != nullptr) return g_standard;
    SysDesc* classes = LSTable();
    if (classes == nullptr) {
        std::fprintf(stderr, "SEInit: the class table is not built\n");
        std::abort();
    }
    auto* array = static_cast<FieldClassEntry*>(std::calloc(ClassCount, sizeof(FieldClassEntry)));
    if (array == nullptr) std::abort();
    for (int32_t i = 0; i < ClassCount; ++i) array[i].classId = static_cast<uint32_t>(i);
    for (const FieldClassEntry* m = map; m->classId < static_cast<uint32_t>(ClassCount); ++m)
        array[m->classId].table = m->table;
    // Classes without a map row start empty; the steps below give each its own table.
    static FieldTable noRows = {nullptr, 0};
    for (int32_t i = 0; i < ClassCount; ++i)
        if (array[i].table == nullptr) array[i].table = &noRows;
    // A class without a parent keeps its map table; copy it so that no runtime row is static data.
    for (int32_t i = 0; i < ClassCount; ++i) {
        if (classes[i].desc == nullptr || classes[i].desc->parent != LSNoParent) continue;
        const FieldTable* src = array[i].table;
        auto* rows = static_cast<FieldDesc*>(std::calloc(src->count > 0 ? src->count : 1, sizeof(FieldDesc)));
        auto* table = static_cast<FieldTable*>(std::malloc(sizeof(FieldTable)));
        if (rows == nullptr || table == nullptr) std::abort();
        for (uint32_t k = 0; k < src->count; ++k) rows[k] = src->rows[k];
        *table = {rows, src->count};
        array[i].table = table;
    }
    for (int32_t i = 0; i < ClassCount; ++i) AugmentSearchFieldList(array, static_cast<uint32_t>(i));
    for (int32_t i = 0; i < ClassCount; ++i) classes[i].mark = 0;
    g_standard = array;
    if (g_current == nullptr) g_current = array;
    return array;
}

FieldClassEntry* StandardFieldTables() { return g_standard; }
FieldClassEntry* CurrentFieldTables() { return g_current; }
void SetCurrentFieldTables(FieldClassEntry* array) { g_current = array; }

const FieldTable& ClassFieldTable(int32_t classId) {
    if (g_current == nullptr || classId < 0 || classId >= ClassCount) return kNoTable;
    return *g_current[classId].table;
}

int32_t FindFieldByLabel(int32_t classId, const char* label, bool ignoreColon) {
    const FieldTable& t = ClassFieldTable(classId);
    for (uint32_t i = 0; i < t.count; ++i)
        if (LabelsMatch(t.rows[i].label, label, ignoreColon)) return static_cast<int32_t>(i);
    return -1;
}

int32_t FindFieldByTag(int32_t classId, uint32_t tag) {
    if (tag == Tag_NULL) return -1;
    const FieldTable& t = ClassFieldTable(classId);
    for (uint32_t i = 0; i < t.count; ++i)
        if (t.rows[i].tag == tag) return static_cast<int32_t>(i);
    return -1;
}
