// The model object system: the runtime class table, object creation, class tests, owned strings
// and the non-recursive walks (delete walk and generic walk) that follow member descriptors.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernel/classids.h"

// Object header shared by every model record (class 0). The walk byte holds bit 0 indexed, bit 1
// marked and bits 2..7 the member cursor of a walk in progress; walkLink is that walk's stack link.
// serial is the object's identity for ordering (set member lists): unique per process, assigned by
// LSCreateObj in creation order, never reused, so orders never depend on addresses.
struct LoadSave {
    int32_t classId;
    uint8_t walk;
    LoadSave* walkLink;
    uint64_t serial;
};

enum : uint8_t {
    LSWalkIndexed = 0x01,   // held in a model index (commodities, attach points); skipped by LSDeleteObj
    LSWalkMarked = 0x02,    // reached by the walk in progress
    LSWalkCursorMask = 0xFC,
    LSWalkCursorShift = 2,
};

// A class's member list after merging may hold at most this many entries (6 cursor bits).
constexpr uint32_t LSMaxMembers = 63;

enum LSMemberKind : uint32_t {
    LSKindNone = 0,     // "None": the single entry of LoadSave, first entry of every merged list
    LSKindString = 1,   // "String": owned C string
    LSKindObject = 2,   // "Object": pointer to another object, followed by the walks
    LSKindArray = 3,    // "Array of Objs": owned memory block
};

// Display names of the member kinds, indexed by LSMemberKind.
extern const char* const LSMemberKindNames[4];

struct LSMemberDesc {
    uint32_t kind;          // LSMemberKind
    uint32_t position;      // byte position of the pointer member
    uint32_t elementSize;   // kind 3 only: size of one element of the block
    uint32_t countPosition; // kind 3 only: byte position of the i32/u32 element count
};

using LSMethod = void (*)();

// Static lists: {slot number, function}. After LSInit the list is dense, indexed by slot, and
// `id` holds the id of the class that implements the slot (0 while unset).
struct LSMethodEntry {
    uint32_t id;
    LSMethod function;
};

struct LSClassDesc {
    uint32_t parent;            // LSNoParent for the root class
    int32_t instanceSize;       // negated by LSInit for an abstract class
    const LSMemberDesc* members;
    uint32_t memberCount;
    const LSMethodEntry* methods;
    uint32_t methodCount;
};

constexpr uint32_t LSNoParent = 0xFFFFFFFFu;

// One row of the static class list and of the runtime class table.
struct SysDesc {
    uint32_t classId;
    const LSClassDesc* desc;    // null: the class is not defined
    const char* name;
    uint32_t mark;              // set-up mark, 0 outside a pass of a start-up builder
};

// The allocator set kept process-wide. Objects come from objAlloc; owned strings, merged member
// lists, dense method arrays, IntMaps and the object pointer hash from the block functions.
struct LSAllocators {
    void* (*objAlloc)(size_t size);
    void (*objFree)(void* p);
    void* (*blockAlloc)(size_t size);
    void* (*blockRealloc)(void* p, size_t size);
    void (*blockFree)(void* p);
};

// The C library set (malloc/free), in force until LSInit is given another.
LSAllocators LSDefaultAllocators();
const LSAllocators& LSGetAllocators();

// The static class list: 115 rows in no particular order and an end row with class id 115.
extern const SysDesc SysDescList[];

// Builds the runtime class table once; a later call returns it unchanged.
SysDesc* LSInit(const SysDesc* list, void* (*objAlloc)(size_t), void (*objFree)(void*),
                void* (*blockAlloc)(size_t), void* (*blockRealloc)(void*, size_t), void (*blockFree)(void*));
// The runtime class table, null before LSInit.
SysDesc* LSTable();

// A zeroed object of the class with the next serial number.
LoadSave* LSCreateObj(SysDesc* table, int32_t classId);
// Takes a fresh serial number: a copy of an object must not keep its original's.
uint64_t LSNextSerial();
int LSHasMethod(SysDesc* table, int32_t classId, uint32_t slot);
// Installs a slot body after LSInit, for modules above the kernel (the solver's generators and
// copy-back): the class gets the body, and so does every class deriving from it that still
// inherits the class's previous body, as if the body had been in the static list. A class whose
// table has no such slot is left alone (false).
bool LSSetMethod(SysDesc* table, int32_t classId, uint32_t slot, LSMethod function);

bool ClassIsA(int32_t classId, int32_t base);
bool ClassDerivesFrom(int32_t classId, int32_t base);
bool ObjIsA(const void* object, int32_t base);
bool ObjDerivesFrom(const void* object, int32_t base);

// keep: when it returns non-zero for an object the walk reaches, that object is emptied (owned
// strings, blocks and children released) but not released itself.
using LSKeepFn = int (*)(LoadSave* object);
void LSDeleteObj(SysDesc* table, void* object, LSKeepFn keep);
void LSDeleteObjAll(SysDesc* table, void* object);
// How many deletions LSDeleteObj and LSDeleteObjAll have made in this process: a holder of record
// pointers across calls compares it to tell that some of them may be gone.
uint64_t LSDeletionCount();
void LSClearRefs(SysDesc* table, void* object, int withStrings);
void LSDupStrings(SysDesc* table, void* object);
void LSFreeStrings(SysDesc* table, void* object);

// Owned strings, the one family for every model string: a copy takes max(length + 1, 8) bytes from
// the object system's block allocator and is released by it. A null text stays null (a missing
// text is never turned into an empty one).
char* LSCopyString(const char* text);
void LSFreeString(char* text);
// Replaces *slot by a copy of text (null: the slot becomes null) and releases the old string.
void LSSetString(char** slot, const char* text);
// LSSetString for a text of known length (its terminator not counted): each new node and arc gets
// a handful of fixed default texts, and a large load makes millions of them.
void LSSetText(char** slot, const char* text, size_t length);
// For a string literal only (a character array of another length would be copied whole).
template <size_t N>
void LSSetLiteral(char** slot, const char (&text)[N]) {
    LSSetText(slot, text, N - 1);
}

// Visits every object reachable through kind 2 members once, depth first; a visit result of 0
// keeps the walk from going below that object. All marks are removed afterwards.
using LSVisitFn = int (*)(LoadSave* object);
void LSWalk(SysDesc* table, void* object, LSVisitFn visit);

// Default slot functions: write their message to standard error and abort.
[[noreturn]] void LSPureVirtual();
[[noreturn]] void LSNullVirtual();

// Capacity of both hash containers for an expected count n: a power of two, at least 2.
uint32_t LSHashCapacity(uint32_t n);

// Member access helpers by byte position.
inline void** LSMemberSlot(void* object, uint32_t position) {
    return reinterpret_cast<void**>(static_cast<char*>(object) + position);
}
inline LoadSave* LSHeader(void* object) { return static_cast<LoadSave*>(object); }
