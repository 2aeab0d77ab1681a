// The object pointer hash: one process-wide table from an object (or block) address to a value,
// shared by the delete walk, the object dump and node duplication. Not re-entrant: users take
// turns, each starting with ObjHashReset.
#pragma once

#include <cstdint>

// Empties the table (growing it to the capacity for expectedCount when needed). Nothing happens
// when the table is clean and already large enough.
void ObjHashReset(uint32_t expectedCount);
// Stores {key, value} (replacing the value of a present key) and returns the slot.
int32_t ObjHashInsert(const void* key, void* value);
// The value stored for key, null when absent.
void* ObjHashLookup(const void* key);
// The slot of key, -1 when absent or when the table has no capacity.
int32_t ObjHashFindSlot(const void* key);

// Inspection for tests and the delete walk.
uint32_t ObjHashCapacity();
int32_t ObjHashCount();
bool ObjHashIsClean();
