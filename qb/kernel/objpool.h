// The object memory pool: a size-class allocator for the many small model objects (buckets, links,
// records), handed to LSInit as the object allocator when QorbEnableMemoryManager is set. Requests of
// up to 256 bytes come from chunks of equal slots; larger ones go to the system allocator.
#pragma once

#include <cstddef>
#include <cstdint>

void* PoolAlloc(size_t size);
// Frees an object (null is ignored); its size comes from its class, and the chunks of the classes
// around it are searched too, so records allocated larger than their class are found.
void PoolFree(void* object);

// Inspection (tests and benchmarks).
struct PoolClassInfo {
    uint32_t chunks;          // chunks of the class
    uint32_t nextChunkBytes;  // size of the next chunk the class creates
    uint32_t firstChunkSlots; // slots of the class's newest chunk (0 without chunks)
};
PoolClassInfo PoolClassState(uint32_t sizeClass);
uint32_t PoolChunkCount();
uint64_t PoolChunkBytes();
// True when the address lies in a chunk of the class.
bool PoolHolds(uint32_t sizeClass, const void* address);
