// The object system's walks: the non-recursive delete walk (LSDeleteObj, LSDeleteObjAll) and the
// generic walk (LSWalk). Both keep their stack in the objects' walk links and their member cursor
// in the header's walk byte, so they neither recurse nor allocate (beyond hash entries).
#include <cstring>

#include "kernel/backups.h"
#include "kernel/ls.h"
#include "kernel/objhash.h"
#include "kernel/objhash_int.h"

namespace {

// Deletes or visits the objects reachable through Object members, with a stack threaded through
// the objects themselves. The delete walk first marks what it reaches and records objects and
// owned blocks in the pointer hash, and only then releases them, so no member is read from freed
// memory. The generic walk makes one pass that marks and calls the visitor and a second that
// removes the marks. Both use the same header fields, and the delete walk's state is global, so a
// callback must not start another walk.
constexpr int32_t CollectMax = 512;
// Written over the first four bytes of a string or array block. An object has its class id there,
// so ReleaseEntry can tell the two apart as long as no object has class id -1.
constexpr uint32_t BlockMarker = 0xFFFFFFFFu;

struct DeleteWalkState {
    SysDesc* table = nullptr;
    LSKeepFn keep = nullptr;
    bool skipIndexed = true;
    int32_t collectSlots[CollectMax];
    int32_t collectCount = 0;
};
DeleteWalkState g_walk;

// Cursor 0 means not entered yet or finished; an object below the top of the stack has a nonzero
// one. Cursor 5 on a marked object makes the byte 5 * 4 + 2 = 22.
uint32_t Cursor(const LoadSave* o) { return (o->walk & LSWalkCursorMask) >> LSWalkCursorShift; }
void SetCursor(LoadSave* o, uint32_t c) {
    o->walk = static_cast<uint8_t>((o->walk & ~LSWalkCursorMask) | ((c << LSWalkCursorShift) & LSWalkCursorMask));
}

const LSClassDesc* Desc(SysDesc* table, const LoadSave* o) {
    if (o->classId < 0 || o->classId >= ClassCount) return nullptr;
    return table[o->classId].desc;
}

void Collect(int32_t slot) {
    // Counting goes on past 512 without storing, which tells the release step that the recorded
    // list is incomplete.
    if (g_walk.collectCount < CollectMax) g_walk.collectSlots[g_walk.collectCount] = slot;
    ++g_walk.collectCount;
}

// Returns the object below on the stack and clears the walk link of the one left.
LoadSave* Pop(LoadSave* o) {
    LoadSave* below = o->walkLink;
    o->walkLink = nullptr;
    return below;
}

void ReleaseEntry(ObjHashEntry& e, const LSAllocators& a) {
    // The key is cleared after release, so a slot recorded twice, as for a block with two owners,
    // is released once.
    if (!e.key) return;
    void* p = const_cast<void*>(e.key);
    if (!e.value) {
        static_cast<LoadSave*>(p)->walk &= static_cast<uint8_t>(~LSWalkMarked);
    } else {
        uint32_t first;
        std::memcpy(&first, p, sizeof first);
        if (first == BlockMarker) {
            a.blockFree(p);
        } else {
            ForgetReleasedObject(p);
            a.objFree(p);
        }
    }
    e.key = nullptr;
    e.value = nullptr;
}

void DeleteWalk(SysDesc* table, void* object, LSKeepFn keep) {
    if (!object || !table) return;
    g_walk.table = table;
    g_walk.keep = keep;
    g_walk.collectCount = 0;
    ObjHashReset(1024);
    const uint32_t capacityAtStart = ObjHashCapacity();

    LoadSave* cur = static_cast<LoadSave*>(object);
    SetCursor(cur, 0);
    cur->walkLink = nullptr;  // the bottom of the stack
    while (cur) {
        const LSClassDesc* d = Desc(table, cur);
        uint32_t cursor = Cursor(cur);
        if (cursor == 0) {
            if (cur->walk & LSWalkMarked) {
                cur = Pop(cur);
                continue;
            }
            cur->walk |= LSWalkMarked;
            if (g_walk.skipIndexed && (cur->walk & LSWalkIndexed)) {
                // The mark must come off here: the release step unmarks or frees only collected
                // objects, and this one is not collected.
                cur->walk &= static_cast<uint8_t>(~LSWalkMarked);
                cur = Pop(cur);
                continue;
            }
            int32_t slot = ObjHashInsert(cur, cur);
            Collect(slot);
            // The callback sees the object before its own members are emptied. A null value makes
            // ReleaseEntry take off the mark instead of freeing the object.
            if (keep && keep(cur)) g_objHash.entries[ObjHashFindSlot(cur)].value = nullptr;
            cursor = 1;
        }
        LoadSave* child = nullptr;
        uint32_t count = d ? d->memberCount : 0;
        for (; cursor < count; ++cursor) {
            const LSMemberDesc& m = d->members[cursor];
            void** member = LSMemberSlot(cur, m.position);
            if (m.kind == LSKindString || m.kind == LSKindArray) {
                if (*member) {
                    std::memcpy(*member, &BlockMarker, sizeof BlockMarker);
                    Collect(ObjHashInsert(*member, *member));
                }
                *member = nullptr;
            } else if (m.kind == LSKindObject) {
                auto* target = static_cast<LoadSave*>(*member);
                // A nonzero cursor means the target is lower on the stack; entering it again would
                // overwrite its walkLink and lose the objects below. With A to B to A, B passes
                // over A. A finished object is entered but dropped at once because of its mark.
                if (target && Cursor(target) == 0) {
                    child = target;
                    ++cursor;
                    break;
                }
            }
        }
        if (child) {
            // The cursor is already one past the child: a child found at member 3 stores 4, so the
            // walk resumes with the next member.
            SetCursor(cur, cursor);
            child->walkLink = cur;
            cur = child;
            continue;
        }
        SetCursor(cur, 0);
        cur = Pop(cur);
    }

    const LSAllocators& a = LSGetAllocators();
    if (g_walk.collectCount == 0) {
        g_objHash.clean = true;
    } else if (g_walk.collectCount <= CollectMax && ObjHashCapacity() == capacityAtStart) {
        for (int32_t i = 0; i < g_walk.collectCount; ++i) ReleaseEntry(g_objHash.entries[g_walk.collectSlots[i]], a);
        g_objHash.count = 0;
        g_objHash.clean = true;
    } else {
        // Past 512 entries (or when the table grew, which moves the recorded slots) every entry
        // of the table is looked at.
        for (uint32_t i = 0; i < g_objHash.capacity; ++i) ReleaseEntry(g_objHash.entries[i], a);
        g_objHash.count = 0;
        g_objHash.clean = true;
    }
    g_walk.table = nullptr;
    g_walk.keep = nullptr;
}

// One pass of the generic walk. Marking: visit each unmarked object once. Unmarking: follow only
// marked objects and take their marks off.
void GenericPass(SysDesc* table, LoadSave* start, LSVisitFn visit, bool marking) {
    LoadSave* cur = start;
    SetCursor(cur, 0);
    cur->walkLink = nullptr;
    while (cur) {
        const LSClassDesc* d = Desc(table, cur);
        uint32_t cursor = Cursor(cur);
        if (cursor == 0) {
            bool marked = (cur->walk & LSWalkMarked) != 0;
            if (marking) {
                if (marked) {
                    cur = Pop(cur);
                    continue;
                }
                cur->walk |= LSWalkMarked;
                // An object the visitor refuses keeps its mark, so another reference to it does
                // not cause a second visit.
                if (!visit(cur)) {
                    cur = Pop(cur);
                    continue;
                }
            } else {
                // An unmarked object was not reached by the marking pass or has been unmarked
                // already. The visitor must not change object pointers, or this pass may miss
                // objects that still carry marks.
                if (!marked) {
                    cur = Pop(cur);
                    continue;
                }
                cur->walk &= static_cast<uint8_t>(~LSWalkMarked);
            }
            cursor = 1;
        }
        LoadSave* child = nullptr;
        uint32_t count = d ? d->memberCount : 0;
        for (; cursor < count; ++cursor) {
            const LSMemberDesc& m = d->members[cursor];
            if (m.kind != LSKindObject) continue;
            auto* target = static_cast<LoadSave*>(*LSMemberSlot(cur, m.position));
            if (target && Cursor(target) == 0) {
                child = target;
                ++cursor;
                break;
            }
        }
        if (child) {
            SetCursor(cur, cursor);
            child->walkLink = cur;
            cur = child;
            continue;
        }
        SetCursor(cur, 0);
        cur = Pop(cur);
    }
}

}  // namespace

namespace {
uint64_t g_deletions = 0;
}  // namespace

uint64_t LSDeletionCount() { return g_deletions; }

void LSDeleteObj(SysDesc* table, void* object, LSKeepFn keep) {
    // Counted even when the object is null, so the number can rise without a deletion but does not
    // miss one.
    ++g_deletions;
    DeleteWalk(table, object, keep);
}

void LSDeleteObjAll(SysDesc* table, void* object) {
    ++g_deletions;
    // Applies to this walk only. It is restored afterwards because LSDeleteObj relies on the
    // default to leave indexed objects alone.
    g_walk.skipIndexed = false;
    DeleteWalk(table, object, nullptr);
    g_walk.skipIndexed = true;
}

void LSWalk(SysDesc* table, void* object, LSVisitFn visit) {
    if (!object || !visit || !table) return;
    GenericPass(table, static_cast<LoadSave*>(object), visit, true);
    GenericPass(table, static_cast<LoadSave*>(object), visit, false);
}
