// IntMap: a hash map from non-zero 32-bit keys to 64-bit values (pointers), open addressing with
// linear probing and tombstones. Used for the per-object record extensions and similar indexes.
#pragma once

#include <cstdint>

struct IntMapEntry {
    uint32_t key;       // 0 with deleted 0: empty slot
    uint64_t value;
    uint32_t deleted;   // 1: tombstone, passed over by probes and never reused
};

struct IntMap {
    IntMapEntry* entries;
    uint32_t count;     // insertions, including replacements; removals do not lower it
    uint32_t capacity;  // a power of two
};

using IntMapFreeFn = void (*)(uint64_t value);

IntMap* IntMapCreate(uint32_t expectedCount);
// Stores {key, value} and returns the slot; may replace *map by a map of twice the capacity.
// Key 0 cannot be stored: returns -1 and changes nothing.
int32_t IntMapInsert(IntMap** map, uint32_t key, uint64_t value);
// True with the key's slot when present; false with the empty slot met, or -1 after a full round.
bool IntMapFind(const IntMap* map, uint32_t key, int32_t* slot);
// 1 when the key was removed (freeValue called on its value when both are set) or map is null;
// 0 when absent.
int IntMapRemove(IntMap* map, uint32_t key, IntMapFreeFn freeValue);
// Calls freeValue on every non-null live value, releases the map and sets *map to null.
void IntMapDestroy(IntMap** map, IntMapFreeFn freeValue);
