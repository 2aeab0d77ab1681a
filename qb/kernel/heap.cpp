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

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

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

namespace {

// Under AddressSanitizer every record comes from the C library, so that the sanitizer still sees
// the object system's leaks, double frees and overruns (the reason for the sanitizer build).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kArenaOn = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kArenaOn = false;
#else
constexpr bool kArenaOn = true;
#endif
#else
constexpr bool kArenaOn = true;
#endif

constexpr size_t kPartBytes = size_t{64} << 20;
constexpr size_t kPageBytes = size_t{64} << 10;
constexpr size_t kPagesPerPart = kPartBytes / kPageBytes;
// Records keep the 8-byte alignment of their pointers and doubles; 8-byte steps fit a bucket exactly.
constexpr size_t kGrain = 8;
constexpr size_t kLargestRecord = 512;
constexpr size_t kSizeCount = kLargestRecord / kGrain;  // size s holds records of (s + 1) * 8 bytes

struct Part {
    uintptr_t base = 0;
    size_t usedPages = 0;
    uint8_t pageSize[kPagesPerPart] = {};  // the size index of each page handed out
};

struct RecordSize {
    void* freed = nullptr;  // freed records, linked through their first word
    char* next = nullptr;   // the rest of the newest page of this size
    char* end = nullptr;
};

struct ObjectArena {
    std::vector<Part*> parts;  // by base address
    Part* newest = nullptr;
    RecordSize sizes[kSizeCount];
    size_t partLimit = std::numeric_limits<size_t>::max();
    bool mapFailed = false;
};

ObjectArena& Arena() {
    static ObjectArena* arena = new ObjectArena;  // never destroyed: records may be freed at exit
    return *arena;
}

// A part aligned on its size, so that a record's part is its address rounded down.
Part* MapPart(ObjectArena& a) {
    if (a.mapFailed || a.parts.size() >= a.partLimit) return nullptr;
    void* raw = mmap(nullptr, 2 * kPartBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                     -1, 0);
    if (raw == MAP_FAILED) {
        a.mapFailed = true;
        return nullptr;
    }
    const auto start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t base = (start + kPartBytes - 1) & ~(kPartBytes - 1);
    if (base > start) munmap(raw, base - start);
    const uintptr_t tail = base + kPartBytes;
    if (start + 2 * kPartBytes > tail) munmap(reinterpret_cast<void*>(tail), start + 2 * kPartBytes - tail);
    if (g_on) madvise(reinterpret_cast<void*>(base), kPartBytes, MADV_HUGEPAGE);
    auto* part = new Part;
    part->base = base;
    a.parts.insert(std::upper_bound(a.parts.begin(), a.parts.end(), part,
                                    [](const Part* x, const Part* y) { return x->base < y->base; }),
                   part);
    return part;
}

Part* PartOf(const ObjectArena& a, const void* object) {
    const uintptr_t base = reinterpret_cast<uintptr_t>(object) & ~(kPartBytes - 1);
    const auto at = std::lower_bound(a.parts.begin(), a.parts.end(), base,
                                     [](const Part* p, uintptr_t key) { return p->base < key; });
    return at != a.parts.end() && (*at)->base == base ? *at : nullptr;
}

// A fresh page for the size.
bool NewPage(ObjectArena& a, size_t size) {
    // Pages are never given back, so only the newest part has room.
    Part* part = a.newest;
    if (part == nullptr || part->usedPages == kPagesPerPart) part = a.newest = MapPart(a);
    if (part == nullptr) return false;
    const size_t page = part->usedPages++;
    part->pageSize[page] = static_cast<uint8_t>(size);
    RecordSize& r = a.sizes[size];
    r.next = reinterpret_cast<char*>(part->base + page * kPageBytes);
    r.end = r.next + kPageBytes / ((size + 1) * kGrain) * ((size + 1) * kGrain);
    return true;
}

}  // namespace

bool ModelObjectArenaOn() { return kArenaOn; }

namespace {

// A record of a size whose page is used up (or that has none yet): a fresh page, or the C library.
[[gnu::noinline]] void* AllocFromNewPage(ObjectArena& a, size_t size, size_t bytes) {
    if (!NewPage(a, size)) return ModelHeapAlloc(bytes);
    RecordSize& r = a.sizes[size];
    void* record = r.next;
    r.next += (size + 1) * kGrain;
    return record;
}

}  // namespace

void* ModelObjectAlloc(size_t bytes) {
    if (!kArenaOn || bytes > kLargestRecord) return ModelHeapAlloc(bytes);
    // Millions of records per large load: the common case stays a few instructions.
    static ObjectArena& a = Arena();
    const size_t size = bytes == 0 ? 0 : (bytes - 1) / kGrain;
    const size_t step = (size + 1) * kGrain;
    RecordSize& r = a.sizes[size];
    if (r.freed != nullptr) {
        void* record = r.freed;
        r.freed = *static_cast<void**>(record);
        return record;
    }
    if (r.next == nullptr || r.next + step > r.end) return AllocFromNewPage(a, size, bytes);
    void* record = r.next;
    r.next += step;
    return record;
}

size_t ModelObjectAllocRun(size_t bytes, size_t count, void** records) {
    if (!kArenaOn || bytes == 0 || bytes > kLargestRecord) return 0;
    static ObjectArena& a = Arena();
    const size_t size = (bytes - 1) / kGrain;
    const size_t step = (size + 1) * kGrain;
    RecordSize& r = a.sizes[size];
    // Freed records first, one at a time, so that they are reused as ModelObjectAlloc would.
    if (r.freed != nullptr || r.next == nullptr) return 0;
    const size_t room = static_cast<size_t>(r.end - r.next) / step;
    const size_t n = std::min(room, count);
    for (size_t k = 0; k < n; ++k) records[k] = r.next + k * step;
    r.next += n * step;
    return n;
}

void ModelObjectFree(void* object) {
    if (object == nullptr) return;
    ObjectArena& a = Arena();
    Part* part = PartOf(a, object);
    if (part == nullptr) {
        std::free(object);
        return;
    }
    RecordSize& r = a.sizes[part->pageSize[(reinterpret_cast<uintptr_t>(object) - part->base) / kPageBytes]];
    *static_cast<void**>(object) = r.freed;
    r.freed = object;
}

void* ModelObjectRealloc(void* block, size_t bytes) {
    if (block == nullptr) return ModelObjectAlloc(bytes);
    ObjectArena& a = Arena();
    Part* part = PartOf(a, block);
    if (part == nullptr) return ModelHeapRealloc(block, bytes);
    const size_t room = (part->pageSize[(reinterpret_cast<uintptr_t>(block) - part->base) / kPageBytes] + 1) * kGrain;
    if (bytes <= room && bytes > 0) return block;
    void* moved = ModelObjectAlloc(bytes);
    if (moved == nullptr) return nullptr;
    std::memcpy(moved, block, std::min(room, bytes));
    ModelObjectFree(block);
    return moved;
}

size_t SetModelObjectPartLimit(size_t parts) {
    const size_t old = Arena().partLimit;
    Arena().partLimit = parts;
    return old;
}

size_t ModelObjectPartCount() { return Arena().parts.size(); }

bool IsModelObjectInPart(const void* object) { return object != nullptr && PartOf(Arena(), object) != nullptr; }
