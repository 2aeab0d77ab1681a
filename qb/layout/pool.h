// Fixed-size pools: process-wide allocators of equal-sized items, one per item size and block size,
// from which the layered layout takes its many small records. Blocks are found again by address
// through a splay tree, so frees near recent allocations cost a few pointer moves.
#pragma once

#include <cstddef>
#include <cstdint>

struct PoolBlock;

class FixedSizePool {
public:
    FixedSizePool(size_t itemSize, size_t itemsPerBlock, size_t blockBytes);
    FixedSizePool(const FixedSizePool&) = delete;
    FixedSizePool& operator=(const FixedSizePool&) = delete;

    void* allocate();
    // An item of this pool goes back to its block; an address in none of the pool's blocks goes back
    // to the general heap.
    void free(void* item);

    size_t itemSize() const { return itemSize_; }
    size_t itemsPerBlock() const { return itemsPerBlock_; }
    size_t blockBytes() const { return blockBytes_; }
    // Blocks the pool holds (tests and statistics).
    size_t blockCount() const { return blockCount_; }

private:
    PoolBlock* findBlock(const void* item);
    void splay(const void* address);
    void insertBlock(PoolBlock* block);
    void removeBlock(PoolBlock* block);

    size_t itemSize_;
    size_t itemsPerBlock_;
    size_t blockBytes_;
    size_t blockCount_ = 0;
    PoolBlock* freeList_ = nullptr;  // blocks with a free item, the most recently added or refilled first
    PoolBlock* tree_ = nullptr;      // all blocks by address; the root is the block touched last
};

// The pool for items of itemSize bytes (at least 8), blocks of at least itemsWanted items (at least
// 4) rounded up to a power of two in bytes; requests that come to the same item size and items per
// block share one pool. Pools live until the process ends.
FixedSizePool* GetFixedSizePool(size_t itemSize, size_t itemsWanted);
