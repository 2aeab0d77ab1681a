// Heap set-up for large models: the C library's heap grows in large steps, and the memory it gains
// is marked for transparent huge pages, so that building millions of small objects takes one page
// fault per 2 MB instead of one per 4 KB.
#pragma once

#include <cstddef>

// Sets the heap's growth step and large-block thresholds and starts marking its growth. Called once
// by InitModelEngine, before the first object; does nothing when TAV_NO_HUGE_PAGES is set.
void TuneModelHeap();

// The object and block allocators of the object system: malloc, then the heap's new part marked.
void* ModelHeapAlloc(size_t size);
void* ModelHeapRealloc(void* block, size_t size);

// Marks the part the heap gained since the last call; cheap when it did not grow.
void MarkHeapGrowth();
