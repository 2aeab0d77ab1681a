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

// The object and block allocator of the object system. A model holds millions of small records (a
// dozen buckets per node and per arc, ten owned strings per node and per arc), freed one at a time.
// They come from parts of 64 MB mapped at once and carved into pages of one record size each: no
// per-record header (the C library adds 8 bytes to each and hands out at least 32: 5% of a bucket,
// three quarters of a short string), no search for a fit, and the records of a model lie side by
// side. A freed record goes on its size's free list and is reused by the next of that size. Records
// over 512 bytes, and every record once no part can be mapped, come from ModelHeapAlloc;
// ModelObjectFree and ModelObjectRealloc tell them apart by address. Not for use from more than one
// thread (the object system is not). In a build with AddressSanitizer every record comes from the
// heap (ModelObjectArenaOn is false there), so that the sanitizer checks the records' ownership.
void* ModelObjectAlloc(size_t size);
void ModelObjectFree(void* object);
void* ModelObjectRealloc(void* block, size_t size);
bool ModelObjectArenaOn();
// Up to count records of the size, side by side from the rest of the newest page of that size, into
// records (the bucket lists of a large load take a dozen at a time). Returns how many it handed out:
// 0 when the size has freed records to reuse first, no page yet, no room left, or no arena (then
// ModelObjectAlloc makes them one at a time). Each is freed with ModelObjectFree like any other.
size_t ModelObjectAllocRun(size_t size, size_t count, void** records);

// For tests: at most this many parts are mapped (further records come from the heap); the default is
// no limit. Returns the previous limit.
size_t SetModelObjectPartLimit(size_t parts);
// For tests: the parts mapped so far, and whether the record lies in one.
size_t ModelObjectPartCount();
bool IsModelObjectInPart(const void* object);
