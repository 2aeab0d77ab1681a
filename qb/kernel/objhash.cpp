// The object pointer hash: open addressing with linear probing, keyed by address.
#include "kernel/objhash.h"

#include <cstring>

#include "kernel/ls.h"
#include "kernel/objhash_int.h"

ObjHashTable g_objHash;

namespace {

uint32_t SlotOf(const void* key, uint32_t capacity) {
    uint32_t low = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key));
    return ((low >> 2) * 57u) & (capacity - 1);
}

// Probes for key or an empty slot; -1 after a full round.
int32_t Probe(const ObjHashEntry* entries, uint32_t capacity, const void* key) {
    uint32_t s = SlotOf(key, capacity);
    for (uint32_t n = 0; n < capacity; ++n) {
        if (entries[s].key == key || entries[s].key == nullptr) return static_cast<int32_t>(s);
        s = (s + 1) & (capacity - 1);
    }
    return -1;
}

void Grow() {
    const LSAllocators& a = LSGetAllocators();
    uint32_t newCap = g_objHash.capacity ? g_objHash.capacity * 2 : 2;
    auto* fresh = static_cast<ObjHashEntry*>(a.blockAlloc(sizeof(ObjHashEntry) * newCap));
    std::memset(static_cast<void*>(fresh), 0, sizeof(ObjHashEntry) * newCap);
    for (uint32_t i = 0; i < g_objHash.capacity; ++i) {
        const ObjHashEntry& e = g_objHash.entries[i];
        if (!e.key) continue;
        fresh[Probe(fresh, newCap, e.key)] = e;
    }
    if (g_objHash.entries) a.blockFree(g_objHash.entries);
    g_objHash.entries = fresh;
    g_objHash.capacity = newCap;
}

}  // namespace

void ObjHashReset(uint32_t expectedCount) {
    const LSAllocators& a = LSGetAllocators();
    uint32_t wanted = (4ull * expectedCount) / 3 >= g_objHash.capacity ? LSHashCapacity(expectedCount) : 0;
    // A clean table is still grown: the delete walk relies on its table not doubling while it
    // records slots, so a table left small by an earlier user must not be kept as it is.
    if (g_objHash.clean && wanted <= g_objHash.capacity) return;
    if (wanted > g_objHash.capacity) {
        if (g_objHash.entries) a.blockFree(g_objHash.entries);
        g_objHash.entries = static_cast<ObjHashEntry*>(a.blockAlloc(sizeof(ObjHashEntry) * wanted));
        g_objHash.capacity = wanted;
    }
    std::memset(static_cast<void*>(g_objHash.entries), 0, sizeof(ObjHashEntry) * g_objHash.capacity);
    g_objHash.count = 0;
    g_objHash.clean = true;
}

int32_t ObjHashInsert(const void* key, void* value) {
    ++g_objHash.count;
    int32_t slot = -1;
    uint32_t cap = g_objHash.capacity;
    if (cap && static_cast<uint32_t>(g_objHash.count) < cap / 4 + cap / 2) slot = Probe(g_objHash.entries, cap, key);
    if (slot < 0) {
        Grow();
        slot = Probe(g_objHash.entries, g_objHash.capacity, key);
    }
    g_objHash.entries[slot].key = key;
    g_objHash.entries[slot].value = value;
    g_objHash.clean = false;
    return slot;
}

void* ObjHashLookup(const void* key) {
    int32_t s = ObjHashFindSlot(key);
    return s < 0 ? nullptr : g_objHash.entries[s].value;
}

int32_t ObjHashFindSlot(const void* key) {
    uint32_t cap = g_objHash.capacity;
    if (!cap || !key) return -1;
    int32_t s = Probe(g_objHash.entries, cap, key);
    if (s < 0 || g_objHash.entries[s].key != key) return -1;
    return s;
}

uint32_t ObjHashCapacity() { return g_objHash.capacity; }
int32_t ObjHashCount() { return g_objHash.count; }
bool ObjHashIsClean() { return g_objHash.clean; }
