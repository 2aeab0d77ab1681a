// IntMap: integer-keyed hash map on the object system's block allocator.
#include "kernel/intmap.h"

#include <cstring>

#include "kernel/ls.h"

namespace {

// Dropping the low bit gives keys 6 and 7 the same home slot: 3 * 57 = 171, and 171 & 15 = 11 at
// capacity 16. The mask works as a modulo only for a power of two.
uint32_t SlotOf(uint32_t key, uint32_t capacity) { return ((key >> 1) * 57u) & (capacity - 1); }

// Both tests are needed, since a tombstone also has key 0.
bool Empty(const IntMapEntry& e) { return e.key == 0 && e.deleted == 0; }

// Probes for key or an empty slot, passing tombstones. -1 after a full round.
int32_t Probe(const IntMap* map, uint32_t key) {
    uint32_t s = SlotOf(key, map->capacity);
    for (uint32_t n = 0; n < map->capacity; ++n) {
        const IntMapEntry& e = map->entries[s];
        if (Empty(e) || (e.key == key && !e.deleted)) return static_cast<int32_t>(s);
        s = (s + 1) & (map->capacity - 1);
    }
    return -1;
}

// Zeroed entries read as empty slots, so the memset is what makes the new map valid.
IntMap* NewMap(uint32_t capacity) {
    const LSAllocators& a = LSGetAllocators();
    auto* map = static_cast<IntMap*>(a.blockAlloc(sizeof(IntMap)));
    map->entries = static_cast<IntMapEntry*>(a.blockAlloc(sizeof(IntMapEntry) * capacity));
    std::memset(static_cast<void*>(map->entries), 0, sizeof(IntMapEntry) * capacity);
    map->count = 0;
    map->capacity = capacity;
    return map;
}

void FreeMap(IntMap* map) {
    const LSAllocators& a = LSGetAllocators();
    a.blockFree(map->entries);
    a.blockFree(map);
}

}  // namespace

IntMap* IntMapCreate(uint32_t expectedCount) { return NewMap(LSHashCapacity(expectedCount)); }

// The former value of a replaced key is overwritten without being freed. A returned slot holds
// only until an insertion grows the map.
int32_t IntMapInsert(IntMap** mapRef, uint32_t key, uint64_t value) {
    if (key == 0 || !mapRef || !*mapRef) return -1;
    IntMap* map = *mapRef;
    ++map->count;
    int32_t slot = -1;
    // At capacity 16 the limit is 12, so the twelfth insertion grows the map. As count also covers
    // tombstones, an empty slot remains to end each probe.
    if (map->count < map->capacity / 4 + map->capacity / 2) slot = Probe(map, key);
    if (slot < 0) {
        IntMap* bigger = NewMap(map->capacity * 2);
        bigger->count = map->count;
        for (uint32_t i = 0; i < map->capacity; ++i) {
            const IntMapEntry& e = map->entries[i];
            // Tombstones are left behind here, though count still includes them.
            if (e.key != 0 && !e.deleted) bigger->entries[Probe(bigger, e.key)] = e;
        }
        FreeMap(map);
        *mapRef = map = bigger;
        slot = Probe(map, key);
    }
    map->entries[slot] = {key, value, 0};
    return slot;
}

bool IntMapFind(const IntMap* map, uint32_t key, int32_t* slot) {
    int32_t s = map && key ? Probe(map, key) : -1;
    bool found = s >= 0 && map->entries[s].key == key && !map->entries[s].deleted;
    if (slot) *slot = s;
    return found;
}

int IntMapRemove(IntMap* map, uint32_t key, IntMapFreeFn freeValue) {
    if (!map) return 1;
    int32_t s;
    if (!IntMapFind(map, key, &s)) return 0;
    IntMapEntry& e = map->entries[s];
    if (freeValue && e.value) freeValue(e.value);
    e.key = 0;
    e.value = 0;
    // Emptying the slot instead would cut probe chains: with 6 in slot 11 and 7 in slot 12, a
    // search for 7 would stop at 11.
    e.deleted = 1;
    return 1;
}

void IntMapDestroy(IntMap** mapRef, IntMapFreeFn freeValue) {
    if (!mapRef || !*mapRef) return;
    IntMap* map = *mapRef;
    // Values are read from the entries, so they must be freed before the map.
    if (freeValue)
        for (uint32_t i = 0; i < map->capacity; ++i)
            if (map->entries[i].key != 0 && !map->entries[i].deleted && map->entries[i].value)
                freeValue(map->entries[i].value);
    FreeMap(map);
    *mapRef = nullptr;
}
