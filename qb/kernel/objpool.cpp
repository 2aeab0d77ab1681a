// The object memory pool: 32 size classes of 8 to 256 bytes, each with a list of chunks that still have
// room and a splay tree of all its chunks by address range, so a freed object finds its chunk quickly.
// Chunk records live in one array (records 0 and 1 reserved: none and the splay's scratch record).
#include "kernel/objpool.h"

#include <cstdlib>
#include <vector>

#include "kernel/classids.h"
#include "kernel/ls.h"

namespace {

constexpr size_t kMaxPooled = 256;
// Class k serves slots of 8 * k bytes, for k from 1 to 32; entry 0 stays unused.
constexpr uint32_t kClassCount = 33;
constexpr uint32_t kFirstChunkBytes = 512;
constexpr uint32_t kMaxChunkBytes = 262144;
constexpr uint32_t kRecordStep = 1024;

// Records refer to each other by index, 0 meaning none, because the array may move when it grows.
// A released record has a null start, which is how the scans over all records skip it.
struct Chunk {
    uint32_t next = 0, prev = 0;    // list of chunks with room
    uint32_t left = 0, right = 0;   // tree by address
    uint64_t slotSize = 0;
    // Slots from this number on are carved off in order, so a new chunk needs no prepared free
    // list.
    uint32_t handedOut = 0;         // untouched slots handed out; the free-record link of a released record
    uint32_t slotCount = 0;
    uint32_t inUse = 0;
    void* returned = nullptr;       // returned slots, linked through their first word
    char* start = nullptr;
    char* end = nullptr;
    // Needed besides the links: a chunk alone in its list has next and prev 0, just like one
    // outside it.
    bool listed = false;
};

struct SizeClass {
    uint32_t root = 0;
    uint32_t first = 0;
    uint32_t nextChunkBytes = kFirstChunkBytes;
};

struct Pool {
    bool ready = false;
    std::vector<Chunk> chunks;
    uint32_t freeRecords = 0;
    SizeClass classes[kClassCount];
    int32_t offsets[65];
    uint32_t chunkCount = 0;
    uint64_t chunkBytes = 0;
};

Pool& P() {
    static Pool pool;
    return pool;
}

Chunk& ChunkAt(uint32_t i) { return P().chunks[i]; }

void Init() {
    Pool& p = P();
    if (p.ready) return;
    p.ready = true;
    p.chunks.reserve(kRecordStep);
    p.chunks.resize(2);
    for (SizeClass& c : p.classes) c = SizeClass{};
    // The order in which PoolFree tries classes: 0, 1, -1, 2, -2 and so on, so the nearest come
    // first, the larger before the smaller.
    p.offsets[0] = 0;
    for (int32_t d = 1; d <= 32; ++d) {
        p.offsets[2 * d - 1] = d;
        p.offsets[2 * d] = -d;
    }
}

bool Below(uint32_t t, uintptr_t key) { return key < reinterpret_cast<uintptr_t>(ChunkAt(t).start); }
bool Above(uint32_t t, uintptr_t key) { return key >= reinterpret_cast<uintptr_t>(ChunkAt(t).end); }

// Top-down splay: brings the chunk whose range holds the key (or the last one met) to the root.
uint32_t Splay(uint32_t t, uintptr_t key) {
    if (t == 0) return 0;
    // Record 1 collects what is split off: its right link gets the tree of chunks below the key,
    // its left link the tree of those above. The next pieces are hung on at l and r.
    ChunkAt(1).left = ChunkAt(1).right = 0;
    uint32_t l = 1, r = 1;
    for (;;) {
        if (Below(t, key)) {
            uint32_t y = ChunkAt(t).left;
            if (y == 0) break;
            // Two steps in the same direction rotate first, which shortens long paths and gives
            // the splay its amortised logarithmic cost.
            if (Below(y, key)) {
                ChunkAt(t).left = ChunkAt(y).right;
                ChunkAt(y).right = t;
                t = y;
                if (ChunkAt(t).left == 0) break;
            }
            ChunkAt(r).left = t;
            r = t;
            t = ChunkAt(t).left;
        } else if (Above(t, key)) {
            uint32_t y = ChunkAt(t).right;
            if (y == 0) break;
            if (Above(y, key)) {
                ChunkAt(t).right = ChunkAt(y).left;
                ChunkAt(y).left = t;
                t = y;
                if (ChunkAt(t).right == 0) break;
            }
            ChunkAt(l).right = t;
            l = t;
            t = ChunkAt(t).right;
        } else {
            break;
        }
    }
    // The root's own subtrees are hung on before record 1's links are read. If nothing was split
    // off on a side, l or r is still 1 and the root gets its own subtree back.
    ChunkAt(l).right = ChunkAt(t).left;
    ChunkAt(r).left = ChunkAt(t).right;
    ChunkAt(t).left = ChunkAt(1).right;
    ChunkAt(t).right = ChunkAt(1).left;
    return t;
}

void Unlist(SizeClass& c, uint32_t i) {
    Chunk& k = ChunkAt(i);
    if (!k.listed) return;
    if (k.prev != 0) ChunkAt(k.prev).next = k.next;
    else c.first = k.next;
    if (k.next != 0) ChunkAt(k.next).prev = k.prev;
    k.next = k.prev = 0;
    k.listed = false;
}

void ListFirst(SizeClass& c, uint32_t i) {
    Unlist(c, i);
    Chunk& k = ChunkAt(i);
    k.prev = 0;
    k.next = c.first;
    if (c.first != 0) ChunkAt(c.first).prev = i;
    c.first = i;
    k.listed = true;
}

uint32_t TakeRecord() {
    Pool& p = P();
    if (p.freeRecords != 0) {
        const uint32_t i = p.freeRecords;
        p.freeRecords = ChunkAt(i).handedOut;
        ChunkAt(i) = Chunk{};
        return i;
    }
    // Growing may move the records, so no reference from ChunkAt may be held across this call;
    // PoolNewChunk takes its reference afterwards.
    if (p.chunks.size() == p.chunks.capacity()) p.chunks.reserve(p.chunks.capacity() + kRecordStep);
    p.chunks.emplace_back();
    return static_cast<uint32_t>(p.chunks.size() - 1);
}

void PoolNewChunk(uint32_t k, uint64_t slotSize) {
    Pool& p = P();
    SizeClass& c = p.classes[k];
    const uint32_t i = TakeRecord();
    Chunk& chunk = ChunkAt(i);
    chunk.slotSize = slotSize;
    // Rounded down to whole slots: the first chunk of class 3 has 512 / 24 = 21 slots and takes
    // 504 bytes, so end lies exactly behind the last slot.
    chunk.slotCount = static_cast<uint32_t>(c.nextChunkBytes / slotSize);
    const size_t bytes = static_cast<size_t>(chunk.slotCount * slotSize);
    chunk.start = static_cast<char*>(std::malloc(bytes));
    if (chunk.start == nullptr) std::abort();
    chunk.end = chunk.start + bytes;
    ++p.chunkCount;
    p.chunkBytes += bytes;
    ListFirst(c, i);
    // The new chunk becomes the root, the old tree split around its range.
    const auto key = reinterpret_cast<uintptr_t>(chunk.start);
    uint32_t root = Splay(c.root, key);
    if (root != 0) {
        if (Below(root, key)) {  // the root lies above the new chunk
            ChunkAt(i).left = ChunkAt(root).left;
            ChunkAt(i).right = root;
            ChunkAt(root).left = 0;
        } else {
            ChunkAt(i).left = root;
            ChunkAt(i).right = ChunkAt(root).right;
            ChunkAt(root).right = 0;
        }
    }
    c.root = i;
}

bool PoolRelease(uint32_t k, void* address) {
    Pool& p = P();
    SizeClass& c = p.classes[k];
    if (c.root == 0) return false;
    const auto key = reinterpret_cast<uintptr_t>(address);
    // The splay reshapes the tree even when no chunk holds the address, so the new root is stored
    // before the range test.
    c.root = Splay(c.root, key);
    const uint32_t i = c.root;
    if (Below(i, key) || Above(i, key)) return false;
    // The free-list link overwrites the object's first word, so its class id must be read before
    // this point, as PoolFree does. The slot returned last is reused first.
    Chunk& chunk = ChunkAt(i);
    *static_cast<void**>(address) = chunk.returned;
    chunk.returned = address;
    --chunk.inUse;
    if (chunk.inUse > 0) {
        // True just when the chunk was full, and so off the list, before this release: with 21
        // slots, handedOut is 21 and inUse falls from 21 to 20.
        if (chunk.handedOut == chunk.slotCount && chunk.inUse == chunk.slotCount - 1) ListFirst(c, i);
        return true;
    }
    // The chunk is empty: out of the tree and the list, its memory and record given back.
    uint32_t left = chunk.left, right = chunk.right;
    if (left == 0) {
        c.root = right;
    } else {
        left = Splay(left, key);  // the largest of the left subtree, which then has no right child
        ChunkAt(left).right = right;
        c.root = left;
    }
    Unlist(c, i);
    const size_t bytes = static_cast<size_t>(chunk.end - chunk.start);
    std::free(chunk.start);
    --p.chunkCount;
    p.chunkBytes -= bytes;
    ChunkAt(i) = Chunk{};
    ChunkAt(i).handedOut = p.freeRecords;
    p.freeRecords = i;
    // A class that has lost its last chunk starts small again.
    if (c.root == 0) c.nextChunkBytes = kFirstChunkBytes;
    return true;
}

// Returns 0 when the size is unknown; a negative instanceSize counts by its absolute value. The
// class id is the object's first four bytes, which must still be intact when it is freed.
size_t ClassSizeOf(const void* object) {
    const int32_t classId = *static_cast<const int32_t*>(object);
    SysDesc* table = LSTable();
    if (table == nullptr || classId < 0 || classId >= ClassCount || table[classId].desc == nullptr) return 0;
    const int32_t size = table[classId].desc->instanceSize;
    return static_cast<size_t>(size < 0 ? -size : size);
}

}  // namespace

void* PoolAlloc(size_t size) {
    Init();
    if (size > kMaxPooled) return std::malloc(size);
    // Rounds up to the slot size: 20 bytes give (20 + 7) / 8 = 3, a 24-byte slot. A request for 0
    // bytes still gets a slot of 8.
    const uint32_t k = size == 0 ? 1 : static_cast<uint32_t>((size + 7) / 8);
    SizeClass& c = P().classes[k];
    if (c.first == 0) {
        PoolNewChunk(k, static_cast<uint64_t>(k) * 8);
        // Doubled after the chunk is made, so a growing class creates 512, 1024, 2048 and at last
        // 262144 bytes.
        if (c.nextChunkBytes < kMaxChunkBytes) c.nextChunkBytes *= 2;
    }
    const uint32_t i = c.first;
    Chunk& chunk = ChunkAt(i);
    void* slot;
    if (chunk.returned != nullptr) {
        slot = chunk.returned;
        chunk.returned = *static_cast<void**>(slot);
    } else {
        slot = chunk.start + chunk.slotSize * chunk.handedOut++;
    }
    ++chunk.inUse;
    // A full chunk leaves the list, so c.first, when not 0, has a slot to give.
    if (chunk.handedOut == chunk.slotCount && chunk.returned == nullptr) Unlist(c, i);
    return slot;
}

void PoolFree(void* object) {
    if (object == nullptr) return;
    Init();
    const size_t size = ClassSizeOf(object);
    if (size > kMaxPooled) {
        std::free(object);
        return;
    }
    // An unknown size starts at class 32, from which the offsets down to -31 reach every class.
    // For 20 bytes the order is 3, 4, 2, 5, 1, then 6 upwards.
    const int32_t k = size == 0 ? 32 : static_cast<int32_t>((size + 7) / 8);
    for (int32_t d : P().offsets) {
        const int32_t c = k + d;
        if (c >= 1 && c <= 32 && PoolRelease(static_cast<uint32_t>(c), object)) return;
    }
    // No chunk holds the address, as for a record allocated with more than 256 bytes although its
    // class is smaller.
    std::free(object);
}

PoolClassInfo PoolClassState(uint32_t sizeClass) {
    Init();
    PoolClassInfo info{0, 0, 0};
    if (sizeClass == 0 || sizeClass >= kClassCount) return info;
    const SizeClass& c = P().classes[sizeClass];
    info.nextChunkBytes = c.nextChunkBytes;
    for (uint32_t i = 2; i < P().chunks.size(); ++i)
        if (ChunkAt(i).start != nullptr && ChunkAt(i).slotSize == static_cast<uint64_t>(sizeClass) * 8) ++info.chunks;
    // Stays 0 also when all chunks of the class are full, since those are not listed.
    if (c.first != 0) info.firstChunkSlots = ChunkAt(c.first).slotCount;
    return info;
}

uint32_t PoolChunkCount() { return P().chunkCount; }
uint64_t PoolChunkBytes() { return P().chunkBytes; }

// Scans the records instead of splaying, so asking leaves the tree as it is.
bool PoolHolds(uint32_t sizeClass, const void* address) {
    Init();
    if (sizeClass == 0 || sizeClass >= kClassCount) return false;
    for (uint32_t i = 2; i < P().chunks.size(); ++i) {
        const Chunk& k = ChunkAt(i);
        if (k.start != nullptr && k.slotSize == static_cast<uint64_t>(sizeClass) * 8 &&
            static_cast<const char*>(address) >= k.start && static_cast<const char*>(address) < k.end)
            return true;
    }
    return false;
}
