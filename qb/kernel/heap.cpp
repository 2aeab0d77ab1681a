// Heap set-up for large models. A model of a few hundred thousand command lines holds millions of
// objects of a few hundred bytes; on a virtual machine a page fault costs tens of microseconds, so
// the first touch of 4 KB pages was about half of a load. The main heap now grows in steps of 32 MB
// and each part it gains is marked for transparent huge pages (2 MB pages where the system allows
// them: "madvise" mode of /sys/kernel/mm/transparent_hugepage/enabled). Even in 2 MB pages the
// kernel's zeroing of new memory stayed a third of the load on such machines, so a helper thread
// now faults each new part in (MADV_POPULATE_WRITE, which leaves the contents alone) a few
// megabytes ahead of the objects the loading thread makes. Nothing changes in what the program computes;
// without huge pages or without the populate advice the marks do nothing.
#include "kernel/heap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace {

constexpr size_t kGrowthStep = size_t{32} << 20;
// Blocks of this size and above get their own mapping (the solver's arrays); below it they come
// from the heap and are reused after release. The C library reaches the same values on its own
// after the first large release; fixing the growth step turns that adaptation off, so set them here.
constexpr size_t kMapThreshold = size_t{32} << 20;
constexpr size_t kTrimThreshold = size_t{64} << 20;
// The helper faults in one huge page at a time, so that the loading thread, which fills the part
// from its start, meets pages that are ready soon after a growth.
constexpr uintptr_t kPopulateStep = uintptr_t{2} << 20;
// The helper also faults in the part the loading thread will not reach (up to one growth step past
// the end of the model), so it starts only once the heap is large: a small model keeps its size.
constexpr uintptr_t kPopulateFrom = uintptr_t{256} << 20;
// How far past the highest object the helper goes, and how many idle milliseconds end its part.
constexpr uintptr_t kLookAhead = uintptr_t{8} << 20;
constexpr int kIdleRounds = 100;

bool g_on = false;
uintptr_t g_start = 0;    // heap end when the tuning began
uintptr_t g_seenEnd = 0;  // heap end at the last look; what lies below it is marked
std::atomic<uintptr_t> g_frontier{0};  // end of the highest block the allocators handed out

uintptr_t PageDown(uintptr_t address) {
    static const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    return address & ~(page - 1);
}

// The range of new heap waiting for the helper. Allocated once and never freed: the helper is
// detached and may still wait on it while the process exits.
struct Prefault {
    std::mutex mutex;
    std::condition_variable wake;
    uintptr_t begin = 0;
    uintptr_t end = 0;
    bool working = true;  // false once the kernel refused the advice: the helper stops
};
Prefault* g_prefault = nullptr;

void PrefaultLoop(Prefault* p) {
    std::unique_lock<std::mutex> lock(p->mutex);
    int idle = 0;
    for (;;) {
        p->wake.wait(lock, [p] { return p->begin < p->end || !p->working; });
        if (!p->working) return;
        const uintptr_t from = p->begin;
        // Never more than a short way past the objects made so far: memory faulted in and then
        // never used would only add to the process's size.
        const uintptr_t ahead = g_frontier.load(std::memory_order_relaxed) + kLookAhead;
        const uintptr_t limit = ahead < p->end ? ahead : p->end;
        if (from >= limit) {
            // Ahead of the loading thread: wait for it, and give the part up when it stops growing.
            if (++idle > kIdleRounds) {
                p->begin = p->end;
                idle = 0;
                continue;
            }
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            lock.lock();
            continue;
        }
        idle = 0;
        const uintptr_t to = from + kPopulateStep < limit ? from + kPopulateStep : limit;
        p->begin = to;
        lock.unlock();
        // A trimmed heap may have given the range back; never touch what lies past its end now.
        const uintptr_t top = reinterpret_cast<uintptr_t>(sbrk(0));
        bool refused = false;
        if (top != static_cast<uintptr_t>(-1) && from < top)
            refused = madvise(reinterpret_cast<void*>(from), (to < top ? to : top) - from, MADV_POPULATE_WRITE) != 0 &&
                      errno == EINVAL;
        lock.lock();
        // An older kernel does not know the advice: no more work is handed over.
        if (refused) p->working = false;
    }
}

void HandToHelper(uintptr_t begin, uintptr_t end) {
    if (g_prefault == nullptr) {
        g_prefault = new Prefault;
        try {
            std::thread(PrefaultLoop, g_prefault).detach();
        } catch (...) {
            g_prefault->working = false;
        }
    }
    {
        std::lock_guard<std::mutex> lock(g_prefault->mutex);
        if (!g_prefault->working) return;
        // A new part right after the one still waiting extends it; otherwise it replaces it (the
        // heap was trimmed and grew again).
        if (g_prefault->begin >= g_prefault->end || begin != g_prefault->end) g_prefault->begin = begin;
        g_prefault->end = end;
    }
    g_prefault->wake.notify_one();
}

}  // namespace

void TuneModelHeap() {
    if (g_on || std::getenv("TAV_NO_HUGE_PAGES") != nullptr) return;
    mallopt(M_TOP_PAD, static_cast<int>(kGrowthStep));
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMapThreshold));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kTrimThreshold));
    g_seenEnd = PageDown(reinterpret_cast<uintptr_t>(sbrk(0)));
    g_start = g_seenEnd;
    g_on = true;
}

void MarkHeapGrowth() {
    if (!g_on) return;
    void* top = sbrk(0);
    if (top == reinterpret_cast<void*>(-1)) return;
    const uintptr_t end = PageDown(reinterpret_cast<uintptr_t>(top));
    if (end > g_seenEnd) {
        madvise(reinterpret_cast<void*>(g_seenEnd), end - g_seenEnd, MADV_HUGEPAGE);
        if (end >= g_start + kPopulateFrom) HandToHelper(g_seenEnd, end);
    }
    // After a trim the heap is shorter: a later growth is a new part, marked when it comes.
    g_seenEnd = end;
}

void MarkHeapGrowth(uintptr_t block, size_t size) {
    if (!g_on) return;
    const uintptr_t end = block + size;
    if (block != 0 && end > g_frontier.load(std::memory_order_relaxed))
        g_frontier.store(end, std::memory_order_relaxed);
    MarkHeapGrowth();
}

void* ModelHeapAlloc(size_t size) {
    void* block = std::malloc(size);
    MarkHeapGrowth(reinterpret_cast<uintptr_t>(block), size);
    return block;
}

void* ModelHeapRealloc(void* block, size_t size) {
    void* moved = std::realloc(block, size);
    MarkHeapGrowth(reinterpret_cast<uintptr_t>(moved), size);
    return moved;
}
