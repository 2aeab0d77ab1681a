// Heap set-up for large models. A model of a few hundred thousand command lines holds millions of
// objects of a few hundred bytes; on a virtual machine a page fault costs tens of microseconds, so
// the first touch of 4 KB pages was about half of a load. The main heap now grows in steps of 32 MB
// and each part it gains is marked for transparent huge pages (2 MB pages where the system allows
// them: "madvise" mode of /sys/kernel/mm/transparent_hugepage/enabled). Nothing changes in what the
// program computes; without huge pages the marks do nothing.
#include "kernel/heap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {

constexpr size_t kGrowthStep = size_t{32} << 20;
// Blocks of this size and above get their own mapping (the solver's arrays); below it they come
// from the heap and are reused after release. The C library reaches the same values on its own
// after the first large release; fixing the growth step turns that adaptation off, so set them here.
constexpr size_t kMapThreshold = size_t{32} << 20;
constexpr size_t kTrimThreshold = size_t{64} << 20;

bool g_on = false;
uintptr_t g_seenEnd = 0;  // heap end at the last look; what lies below it is marked

uintptr_t PageDown(uintptr_t address) {
    static const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    return address & ~(page - 1);
}

}  // namespace

void TuneModelHeap() {
    if (g_on || std::getenv("TAV_NO_HUGE_PAGES") != nullptr) return;
    mallopt(M_TOP_PAD, static_cast<int>(kGrowthStep));
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMapThreshold));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kTrimThreshold));
    g_seenEnd = PageDown(reinterpret_cast<uintptr_t>(sbrk(0)));
    g_on = true;
}

void MarkHeapGrowth() {
    if (!g_on) return;
    void* top = sbrk(0);
    if (top == reinterpret_cast<void*>(-1)) return;
    const uintptr_t end = PageDown(reinterpret_cast<uintptr_t>(top));
    if (end > g_seenEnd) madvise(reinterpret_cast<void*>(g_seenEnd), end - g_seenEnd, MADV_HUGEPAGE);
    // After a trim the heap is shorter: a later growth is a new part, marked when it comes.
    g_seenEnd = end;
}

void* ModelHeapAlloc(size_t size) {
    void* block = std::malloc(size);
    MarkHeapGrowth();
    return block;
}

void* ModelHeapRealloc(void* block, size_t size) {
    void* moved = std::realloc(block, size);
    MarkHeapGrowth();
    return moved;
}
