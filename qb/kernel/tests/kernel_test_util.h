// Shared set-up of the kernel tests: the runtime class table built once with tracking allocators
// that count allocations and releases per kind and catch a pointer released by the wrong function.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernel/ls.h"

struct AllocStats {
    int64_t objAllocs = 0;
    int64_t objFrees = 0;
    int64_t blockAllocs = 0;
    int64_t blockFrees = 0;
    int64_t wrongFrees = 0;   // released through the other kind's function, or never allocated
};

// The table built with the tracking allocators (LSInit runs on first use).
SysDesc* KernelTable();
AllocStats KernelStats();
// Requested size of a live block, 0 when the pointer is not a live block.
size_t BlockSize(const void* p);
bool IsLiveObject(const void* p);
bool IsLiveBlock(const void* p);

// An owned string as the model makes them (at least 8 bytes, block allocator).
char* OwnedString(const char* text);

template <typename T>
T* Create(int32_t classId) {
    return reinterpret_cast<T*>(LSCreateObj(KernelTable(), classId));
}

inline LoadSave* Hdr(void* p) { return static_cast<LoadSave*>(p); }
