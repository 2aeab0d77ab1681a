// Fixed-size pools and their process-wide table. Under AddressSanitizer free and never-used items are
// poisoned, so a use of a released layout record is reported like a use after free.
#include "layout/pool.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define POOL_POISON(p, n) ((void)(p), (void)(n))
#define POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

struct PoolBlock {
    size_t itemSize;
    size_t inUse;
    char* nextUnused;   // items are handed out in address order before any is reused
    size_t capacity;
    void* freed;        // freed items, the last freed first (the link lies in the item)
    char* start;
    char* end;
    PoolBlock* listNext;  // in the pool's list of blocks with a free item
    PoolBlock* listPrev;
    PoolBlock* left;      // in the pool's tree
    PoolBlock* right;
};

namespace {

// Block headers come from chunks of 16384 bytes; released headers are reused, chunks are never given back.
constexpr size_t kChunkBytes = 16384;
PoolBlock* g_headerFree = nullptr;

PoolBlock* NewHeader() {
    if (g_headerFree == nullptr) {
        auto* chunk = static_cast<PoolBlock*>(std::malloc(kChunkBytes));
        if (chunk == nullptr) throw std::bad_alloc();
        const size_t n = kChunkBytes / sizeof(PoolBlock);
        for (size_t i = 0; i < n; ++i) {
            chunk[i].listNext = g_headerFree;
            g_headerFree = &chunk[i];
        }
    }
    PoolBlock* h = g_headerFree;
    g_headerFree = h->listNext;
    return h;
}

void ReleaseHeader(PoolBlock* h) {
    h->listNext = g_headerFree;
    g_headerFree = h;
}

// -1 when the address lies before the block, 1 after it, 0 inside.
int Compare(const void* address, const PoolBlock* b) {
    const char* a = static_cast<const char*>(address);
    if (a < b->start) return -1;
    if (a >= b->end) return 1;
    return 0;
}

constexpr size_t kTableSlots = 511;
FixedSizePool* g_table[kTableSlots];

}  // namespace

FixedSizePool::FixedSizePool(size_t itemSize, size_t itemsPerBlock, size_t blockBytes)
    : itemSize_(itemSize), itemsPerBlock_(itemsPerBlock), blockBytes_(blockBytes) {}

// Top-down splay on an address: afterwards the root is the block holding it, or a block next to where
// it would lie.
void FixedSizePool::splay(const void* address) {
    if (tree_ == nullptr) return;
    PoolBlock header{};
    PoolBlock* l = &header;
    PoolBlock* r = &header;
    PoolBlock* t = tree_;
    for (;;) {
        const int c = Compare(address, t);
        if (c < 0) {
            if (t->left == nullptr) break;
            if (Compare(address, t->left) < 0) {  // rotate right
                PoolBlock* y = t->left;
                t->left = y->right;
                y->right = t;
                t = y;
                if (t->left == nullptr) break;
            }
            r->left = t;  // link right
            r = t;
            t = t->left;
        } else if (c > 0) {
            if (t->right == nullptr) break;
            if (Compare(address, t->right) > 0) {  // rotate left
                PoolBlock* y = t->right;
                t->right = y->left;
                y->left = t;
                t = y;
                if (t->right == nullptr) break;
            }
            l->right = t;  // link left
            l = t;
            t = t->right;
        } else {
            break;
        }
    }
    l->right = t->left;
    r->left = t->right;
    t->left = header.right;
    t->right = header.left;
    tree_ = t;
}

PoolBlock* FixedSizePool::findBlock(const void* item) {
    if (tree_ == nullptr) return nullptr;
    if (Compare(item, tree_) == 0) return tree_;
    splay(item);
    return Compare(item, tree_) == 0 ? tree_ : nullptr;
}

void FixedSizePool::insertBlock(PoolBlock* b) {
    b->left = b->right = nullptr;
    if (tree_ != nullptr) {
        splay(b->start);
        if (b->start < tree_->start) {
            b->left = tree_->left;
            b->right = tree_;
            tree_->left = nullptr;
        } else {
            b->right = tree_->right;
            b->left = tree_;
            tree_->right = nullptr;
        }
    }
    tree_ = b;
    ++blockCount_;
}

void FixedSizePool::removeBlock(PoolBlock* b) {
    splay(b->start);  // b becomes the root
    if (b->left == nullptr) {
        tree_ = b->right;
    } else {
        tree_ = b->left;
        splay(b->start);  // the largest block before b becomes the root; it has no right child
        tree_->right = b->right;
    }
    --blockCount_;
}

void* FixedSizePool::allocate() {
    PoolBlock* b = freeList_;
    if (b == nullptr) {
        b = NewHeader();
        const size_t bytes = blockBytes();
        b->start = static_cast<char*>(std::malloc(bytes));
        if (b->start == nullptr) {
            ReleaseHeader(b);
            throw std::bad_alloc();
        }
        POOL_POISON(b->start, bytes);
        b->end = b->start + bytes;
        b->itemSize = itemSize_;
        b->capacity = itemsPerBlock_;
        b->inUse = 0;
        b->nextUnused = b->start;
        b->freed = nullptr;
        b->listPrev = nullptr;
        b->listNext = freeList_;
        if (freeList_ != nullptr) freeList_->listPrev = b;
        freeList_ = b;
        insertBlock(b);
    }
    void* item;
    if (b->freed != nullptr) {
        item = b->freed;
        POOL_UNPOISON(item, itemSize_);
        b->freed = *static_cast<void**>(item);
    } else {
        item = b->nextUnused;
        POOL_UNPOISON(item, itemSize_);
        b->nextUnused += itemSize_;
    }
    if (++b->inUse == b->capacity) {  // full: it leaves the list
        freeList_ = b->listNext;
        if (freeList_ != nullptr) freeList_->listPrev = nullptr;
        b->listNext = b->listPrev = nullptr;
    }
    return item;
}

void FixedSizePool::free(void* item) {
    if (item == nullptr) return;
    PoolBlock* b = findBlock(item);
    if (b == nullptr) {
        std::free(item);
        return;
    }
    const bool wasFull = b->inUse == b->capacity;
    *static_cast<void**>(item) = b->freed;
    b->freed = item;
    POOL_POISON(item, itemSize_);
    --b->inUse;
    if (wasFull) {
        b->listPrev = nullptr;
        b->listNext = freeList_;
        if (freeList_ != nullptr) freeList_->listPrev = b;
        freeList_ = b;
    }
    if (b->inUse == 0 && blockCount_ > 1) {
        if (b->listPrev != nullptr) b->listPrev->listNext = b->listNext;
        else freeList_ = b->listNext;
        if (b->listNext != nullptr) b->listNext->listPrev = b->listPrev;
        removeBlock(b);
        POOL_UNPOISON(b->start, blockBytes());
        std::free(b->start);
        ReleaseHeader(b);
    }
}

FixedSizePool* GetFixedSizePool(size_t itemSize, size_t itemsWanted) {
    const size_t size = itemSize < 8 ? 8 : itemSize;
    const size_t n = itemsWanted < 4 ? 4 : itemsWanted;
    size_t bytes = 1;
    while (bytes < size * n) bytes <<= 1;
    const size_t perBlock = bytes / size;
    size_t slot = (size * perBlock * 7) % kTableSlots;
    for (size_t probes = 0; probes < kTableSlots; ++probes) {
        FixedSizePool*& p = g_table[slot];
        if (p == nullptr) {
            p = new FixedSizePool(size, perBlock, bytes);
            return p;
        }
        if (p->itemSize() == size && p->itemsPerBlock() == perBlock) return p;
        slot = slot + 1 == kTableSlots ? 0 : slot + 1;
    }
    // A full table (511 different pools): further kinds get a pool of their own outside it, kept for
    // the rest of the process like the others.
    struct Overflow {
        FixedSizePool pool;
        Overflow* next;
    };
    static Overflow* overflow = nullptr;
    for (Overflow* o = overflow; o != nullptr; o = o->next)
        if (o->pool.itemSize() == size && o->pool.itemsPerBlock() == perBlock) return &o->pool;
    overflow = new Overflow{FixedSizePool(size, perBlock, bytes), overflow};
    return &overflow->pool;
}
