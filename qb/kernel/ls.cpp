// The object system's runtime class table (LSInit with member and method merging and its checks),
// object creation, class tests and the owned-string and reference helpers.
#include "kernel/ls.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/ls_int.h"

// Turns a static class list into a runtime table where each class holds its full member list and a
// method array indexed by slot, both starting from its parent's. LSInit builds the table once;
// object creation, slot queries and the string and reference helpers read the table they are
// given, while the class tests read the process-wide one. The allocator set and serial counter are
// process-wide too. Building has a fixed order: copy the rows, merge members, merge methods, then
// check for unimplemented pure virtuals.
const char* const LSMemberKindNames[4] = {"None", "String", "Object", "Array of Objs"};

namespace {

LSAllocators g_alloc = LSDefaultAllocators();
SysDesc* g_table = nullptr;
uint64_t g_nextSerial = 1;

const char* ClassName(const SysDesc* table, uint32_t id) {
    if (id < static_cast<uint32_t>(ClassCount) && table[id].name) return table[id].name;
    return "none";
}

[[noreturn]] void UndefinedClass(uint32_t id) {
    std::fprintf(stderr, "AugmentFieldList: obj type=%d is not defined in the SysDescList!\n", static_cast<int>(id));
    std::fprintf(stderr, "aborting ...\n");
    std::fflush(stderr);
    std::abort();
}

// Casting const away is allowed because LSBuildTable has pointed each row at its own allocated
// copy, not at the static descriptor.
LSClassDesc* Mutable(SysDesc* table, uint32_t id) { return const_cast<LSClassDesc*>(table[id].desc); }

// Merges the parent's completed member list in front of the class's own entries.
void AugmentFieldList(SysDesc* table, uint32_t id) {
    SysDesc& row = table[id];
    // A marked row is already merged, perhaps by recursion from a derived class with a lower id;
    // merging again would put the parent's entries in twice.
    if (row.mark) return;
    if (!row.desc) UndefinedClass(id);
    LSClassDesc* d = Mutable(table, id);
    if (d->parent != LSNoParent) {
        if (d->parent >= static_cast<uint32_t>(ClassCount)) UndefinedClass(d->parent);
        AugmentFieldList(table, d->parent);
        const LSClassDesc* p = table[d->parent].desc;
        uint32_t total = p->memberCount + d->memberCount;
        auto* merged = static_cast<LSMemberDesc*>(g_alloc.blockAlloc(sizeof(LSMemberDesc) * (total ? total : 1)));
        // Inherited entries keep their indexes in the derived class: 3 from the parent and 2 own
        // ones land at 0..2 and 3..4. This also keeps the root's None entry at index 0, which the
        // member loops skip by starting at 1.
        if (p->memberCount) std::memcpy(merged, p->members, sizeof(LSMemberDesc) * p->memberCount);
        if (d->memberCount) std::memcpy(merged + p->memberCount, d->members, sizeof(LSMemberDesc) * d->memberCount);
        d->members = merged;
        d->memberCount = total;
    }
    // The walks store the index after the member they descend into, which can equal memberCount.
    // 63 shifted left by 2 is 0xFC and fits the byte; 64 would be cut to 0, the value of an object
    // not yet entered.
    if (d->memberCount > LSMaxMembers) {
        std::fprintf(stderr, "LSInit: class \"%s\" has %u member entries, at most %u fit the walk cursor.\n",
                     ClassName(table, id), d->memberCount, LSMaxMembers);
        std::fflush(stderr);
        std::abort();
    }
    row.mark = 1;
}

// Builds the dense method array of a class from its parent's and its own declarations.
void AugmentMethodList(SysDesc* table, uint32_t id) {
    SysDesc& row = table[id];
    if (row.mark) return;
    LSClassDesc* d = Mutable(table, id);
    const LSClassDesc* p = nullptr;
    if (d->parent != LSNoParent) {
        AugmentMethodList(table, d->parent);
        p = table[d->parent].desc;
    }
    // The array must reach the highest slot in use: a parent with 6 slots and a single own entry
    // for slot 8 give a length of 9, and slots 6 and 7 stay unset.
    uint32_t length = p ? p->methodCount : 0;
    for (uint32_t i = 0; i < d->methodCount; ++i)
        if (d->methods[i].id + 1 > length) length = d->methods[i].id + 1;
    LSMethodEntry* dense = nullptr;
    if (length > 0) {
        dense = static_cast<LSMethodEntry*>(g_alloc.blockAlloc(sizeof(LSMethodEntry) * length));
        std::memset(dense, 0, sizeof(LSMethodEntry) * length);
        if (p && p->methodCount) std::memcpy(dense, p->methods, sizeof(LSMethodEntry) * p->methodCount);
        for (uint32_t i = 0; i < d->methodCount; ++i)
            dense[d->methods[i].id] = {id, d->methods[i].function};
    }
    d->methods = dense;
    d->methodCount = length;
    bool abstract = false;
    for (uint32_t s = 0; s < length; ++s) {
        if (dense[s].function == LSPureVirtual) abstract = true;
        // Gaps get a body that aborts with a message instead of a null pointer; their id stays 0.
        if (!dense[s].function) dense[s].function = LSNullVirtual;
    }
    // The negative size is what makes LSCreateObj refuse the class. It is set per class, so a
    // derived class that implements the slots keeps its positive size.
    if (abstract && d->instanceSize > 0) d->instanceSize = -d->instanceSize;
    row.mark = 1;
}

void ClearMarks(SysDesc* table) {
    for (int32_t i = 0; i < ClassCount; ++i) table[i].mark = 0;
}

void WriteClassLine(const SysDesc* table, uint32_t id, uint32_t slot) {
    std::fprintf(stderr, "\tclass = \"%s\", parent = \"%s\", virtualindex = %d\n", ClassName(table, id),
                 ClassName(table, table[id].desc->parent), static_cast<int>(slot));
}

char* NewString(const char* text) {
    // Short texts still get 8 bytes ("ab" needs 3, gets 8), because the delete walk overwrites the
    // first four bytes of an owned string with its block marker.
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(g_alloc.blockAlloc(n < 8 ? 8 : n));
    std::memcpy(copy, text, n);
    return copy;
}

const LSClassDesc* DescOf(SysDesc* table, const void* object) {
    int32_t id = static_cast<const LoadSave*>(object)->classId;
    if (id < 0 || id >= ClassCount) return nullptr;
    return table[id].desc;
}

}  // namespace

LSAllocators LSDefaultAllocators() { return {std::malloc, std::free, std::malloc, std::realloc, std::free}; }
const LSAllocators& LSGetAllocators() { return g_alloc; }
SysDesc* LSTable() { return g_table; }

char* LSCopyString(const char* text) { return text ? NewString(text) : nullptr; }

void LSFreeString(char* text) {
    if (text) g_alloc.blockFree(text);
}

void LSSetString(char** slot, const char* text) {
    if (text == nullptr) {
        LSFreeString(*slot);
        *slot = nullptr;
        return;
    }
    LSSetText(slot, text, std::strlen(text));
}

void LSSetText(char** slot, const char* text, size_t length) {
    // Copied first: the text may be the slot's own string.
    const size_t n = length + 1;
    // Exactly length bytes are copied and the terminator is added here, so the source text need
    // not be terminated.
    auto* copy = static_cast<char*>(g_alloc.blockAlloc(n < 8 ? 8 : n));
    std::memcpy(copy, text, length);
    copy[length] = 0;
    if (*slot != nullptr) g_alloc.blockFree(*slot);
    *slot = copy;
}

SysDesc* LSBuildTable(const SysDesc* list, const LSAllocators& allocators) {
    g_alloc = allocators;
    auto* table = static_cast<SysDesc*>(g_alloc.blockAlloc(sizeof(SysDesc) * ClassCount));
    std::memset(table, 0, sizeof(SysDesc) * ClassCount);
    // A row the list does not fill keeps this id and a null descriptor, and the member pass aborts
    // on it, so each id below ClassCount needs a defined row.
    for (int32_t i = 0; i < ClassCount; ++i) table[i].classId = 0xFFFFFFFFu;
    // Each row gets its own copy of its descriptor, so the static list stays constant and classes
    // that share one descriptor are merged once each.
    auto* descs = static_cast<LSClassDesc*>(g_alloc.blockAlloc(sizeof(LSClassDesc) * ClassCount));
    for (const SysDesc* r = list; r->classId < static_cast<uint32_t>(ClassCount); ++r) {
        table[r->classId] = *r;
        table[r->classId].mark = 0;
        if (r->desc) {
            descs[r->classId] = *r->desc;
            table[r->classId].desc = &descs[r->classId];
        }
    }
    for (int32_t i = 0; i < ClassCount; ++i) AugmentFieldList(table, static_cast<uint32_t>(i));
    // Both merge passes use the same mark; without clearing it here the method pass would skip
    // every row.
    ClearMarks(table);
    for (int32_t i = 0; i < ClassCount; ++i) AugmentMethodList(table, static_cast<uint32_t>(i));
    ClearMarks(table);
    bool missing = false;
    for (uint32_t id = 0; id < static_cast<uint32_t>(ClassCount); ++id) {
        const LSClassDesc* d = table[id].desc;
        for (uint32_t s = 0; s < d->methodCount; ++s) {
            // An id other than the class's own means the pure virtual was inherited. If class 5
            // declares slot 7 pure and its child 6 neither implements nor redeclares it, class 6
            // holds {5, LSPureVirtual} and start-up fails. A class that declares the slot pure
            // itself passes as abstract.
            if (d->methods[s].function == LSPureVirtual && d->methods[s].id != id) {
                std::fprintf(stderr, "LSInit: pure virtual function not defined:\n");
                WriteClassLine(table, id, s);
                missing = true;
            }
        }
    }
    if (missing) {
        std::fflush(stderr);
        std::abort();
    }
    return table;
}

SysDesc* LSInit(const SysDesc* list, void* (*objAlloc)(size_t), void (*objFree)(void*), void* (*blockAlloc)(size_t),
                void* (*blockRealloc)(void*, size_t), void (*blockFree)(void*)) {
    if (g_table) return g_table;
    g_table = LSBuildTable(list, {objAlloc, objFree, blockAlloc, blockRealloc, blockFree});
    return g_table;
}

LoadSave* LSCreateObj(SysDesc* table, int32_t classId) {
    if (!table || classId < 0 || classId >= ClassCount) return nullptr;
    const LSClassDesc* d = table[classId].desc;
    if (!d) return nullptr;
    if (d->instanceSize > 0) {
        auto* obj = static_cast<LoadSave*>(g_alloc.objAlloc(static_cast<size_t>(d->instanceSize)));
        // Zeroing leaves owned pointers null and the walk byte without mark, index flag or cursor,
        // the state the walks expect of a new object.
        std::memset(static_cast<void*>(obj), 0, static_cast<size_t>(d->instanceSize));
        obj->classId = classId;
        obj->serial = g_nextSerial++;
        return obj;
    }
    std::fprintf(stderr, "LSCreatObj: \"%s\" has pure virtual functions - cannot create instance.\n",
                 ClassName(table, static_cast<uint32_t>(classId)));
    for (uint32_t s = 0; s < d->methodCount; ++s) {
        if (d->methods[s].function == LSPureVirtual) {
            std::fprintf(stderr, "LSCreateObj: pure virtual function(s) not defined:\n");
            WriteClassLine(table, static_cast<uint32_t>(classId), s);
        }
    }
    std::fflush(stderr);
    std::abort();
}

uint64_t LSNextSerial() { return g_nextSerial++; }

int LSHasMethod(SysDesc* table, int32_t classId, uint32_t slot) {
    if (!table || classId < 0 || classId >= ClassCount || !table[classId].desc) return 0;
    const LSClassDesc* d = table[classId].desc;
    if (slot >= d->methodCount) return 0;
    const LSMethodEntry& e = d->methods[slot];
    // Id 0 marks a slot that no class has filled; a body supplied by class 0 itself carries the
    // same id and is reported as absent too.
    if (e.id == 0 || !e.function || e.function == LSPureVirtual || e.function == LSNullVirtual) return 0;
    return 1;
}

bool LSSetMethod(SysDesc* table, int32_t classId, uint32_t slot, LSMethod function) {
    if (!table || !function || classId < 0 || classId >= ClassCount || !table[classId].desc) return false;
    const LSClassDesc* d = table[classId].desc;
    if (slot >= d->methodCount) return false;
    // Taken by value, because the loop overwrites this entry and still has to compare the
    // descendants with the old one.
    const LSMethodEntry old = d->methods[slot];
    for (int32_t c = 0; c < ClassCount; ++c) {
        const LSClassDesc* cd = table[c].desc;
        // ClassIsA consults the process-wide table rather than the argument; before LSInit has run
        // it matches only the class itself.
        if (!cd || slot >= cd->methodCount || !ClassIsA(c, classId)) continue;
        LSMethodEntry& e = const_cast<LSMethodEntry&>(cd->methods[slot]);
        // Say class 10 holds {10, A}, child 11 inherits it and child 12 has {12, B}. Installing F
        // on 10 gives 10 and 11 {10, F}, while 12 keeps B.
        if (c == classId || (e.id == old.id && e.function == old.function)) e = {static_cast<uint32_t>(classId), function};
    }
    return true;
}

bool ClassIsA(int32_t classId, int32_t base) {
    if (!g_table) return classId >= 0 && classId == base;
    uint32_t id = static_cast<uint32_t>(classId);
    // The climb ends at LSNoParent, which is outside the class range, as is a negative id after
    // the cast.
    while (id < static_cast<uint32_t>(ClassCount)) {
        if (id == static_cast<uint32_t>(base)) return true;
        const LSClassDesc* d = g_table[id].desc;
        if (!d) return false;
        id = d->parent;
    }
    return false;
}

bool ClassDerivesFrom(int32_t classId, int32_t base) { return classId != base && ClassIsA(classId, base); }

bool ObjIsA(const void* object, int32_t base) {
    if (!object) return false;
    int32_t id = static_cast<const LoadSave*>(object)->classId;
    return id >= 0 && ClassIsA(id, base);
}

bool ObjDerivesFrom(const void* object, int32_t base) {
    if (!object) return false;
    return ClassDerivesFrom(static_cast<const LoadSave*>(object)->classId, base);
}

// Only the pointers are nulled: nothing is released and array counts keep their values, so
// something else must still own what they pointed to.
void LSClearRefs(SysDesc* table, void* object, int withStrings) {
    if (!object) return;
    const LSClassDesc* d = DescOf(table, object);
    if (!d) return;
    for (uint32_t i = 1; i < d->memberCount; ++i) {
        const LSMemberDesc& m = d->members[i];
        if (m.kind == LSKindObject || m.kind == LSKindArray || (m.kind == LSKindString && withStrings))
            *LSMemberSlot(object, m.position) = nullptr;
    }
}

// Each old string is replaced without being released. This suits an object copied byte for byte,
// whose strings still belong to the original; on a sole owner the old strings would be lost.
void LSDupStrings(SysDesc* table, void* object) {
    if (!object) return;
    const LSClassDesc* d = DescOf(table, object);
    if (!d) return;
    for (uint32_t i = 1; i < d->memberCount; ++i) {
        const LSMemberDesc& m = d->members[i];
        if (m.kind != LSKindString) continue;
        void** slot = LSMemberSlot(object, m.position);
        if (*slot) *slot = NewString(static_cast<const char*>(*slot));
    }
}

void LSFreeStrings(SysDesc* table, void* object) {
    if (!object) return;
    const LSClassDesc* d = DescOf(table, object);
    if (!d) return;
    for (uint32_t i = 1; i < d->memberCount; ++i) {
        const LSMemberDesc& m = d->members[i];
        if (m.kind != LSKindString) continue;
        void** slot = LSMemberSlot(object, m.position);
        if (*slot) {
            g_alloc.blockFree(*slot);
            *slot = nullptr;
        }
    }
}

void LSPureVirtual() {
    std::fprintf(stderr, "LSPureVirtual: someone called a pure virtual function! bye.\n");
    std::fflush(stderr);
    std::abort();
}

void LSNullVirtual() {
    std::fprintf(stderr, "LSNullVirtual: someone called a null virtual function! bye.\n");
    std::fflush(stderr);
    std::abort();
}

// The result exceeds 4n/3, so n entries fill less than three quarters of it. For n = 100, c is
// 133, h is 66 and takes 7 bits, giving 256; for n = 1, h is 0 and the minimum of 2 applies.
uint32_t LSHashCapacity(uint32_t n) {
    uint64_t c = (4ull * n) / 3;
    uint64_t h = c / 2;
    if (h == 0) return 2;
    int bits = 0;
    while (h) {
        ++bits;
        h >>= 1;
    }
    return 1u << (bits + 1);
}
