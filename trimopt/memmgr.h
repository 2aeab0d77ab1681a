// Pooled memory for many small records of one size (ZelMemMgr), the hash dictionary that keeps
// the pools, and the factory that shares one pool between requests of the same geometry.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace trimopt {

// Process-wide switch: 0 sends every pooled allocation to the heap. The program clears it first
// thing; tests set it either way.
extern int useMemoryPools;

// One pool: fixed-size elements carved out of heap blocks and kept on per-block free lists.
class ZelMemMgr {
public:
    // Header at the start of every block; the elements follow it.
    struct Block {
        char *elements;      // first element, just past this header
        char *elementsEnd;   // just past the last element
        uint32_t used;       // elements handed out
        uint32_t lastIndex;  // elements in the block minus 1
        void *freeList;      // first free element; each free element starts with the next one's address
        Block *prevBlock;    // neighbours in partialBlocks or fullBlocks
        Block *nextBlock;
    };
    static constexpr uint32_t blockHeaderBytes = sizeof(Block);

    struct Geometry {
        uint32_t elementSize;
        int blockBytes;
        uint32_t elementsPerBlock;
    };
    // Element size rounded up to a multiple of 4 (at least 8); the block is the power of two
    // nearest to n elements plus the header, less 4 bytes. 32-bit unsigned arithmetic throughout.
    static Geometry geometry(uint32_t elementSize, uint32_t elementsPerBlock,
                             uint32_t headerBytes = blockHeaderBytes);

    ZelMemMgr(uint32_t elementSize, const std::string &name, uint32_t elementsPerBlock);
    ~ZelMemMgr();
    ZelMemMgr(const ZelMemMgr &) = delete;
    ZelMemMgr &operator=(const ZelMemMgr &) = delete;

    void *alloc();
    void freeMem(void *element);
    void addName(const std::string &other) { name_ += ":" + other; }

    const std::string &name() const { return name_; }
    uint32_t elementSize() const { return elementSize_; }
    uint32_t elementsPerBlock() const { return elementsPerBlock_; }
    int blockBytes() const { return blockBytes_; }
    int blockCount() const { return blockCount_; }

private:
    Block *newBlock();
    void releaseBlock(Block *b);
    Block *blockOf(void *element);
    static void unlink(Block *&head, Block *b);
    static void pushFront(Block *&head, Block *b);

    std::string name_;
    uint32_t elementSize_;
    uint32_t elementsPerBlock_;
    int blockBytes_;
    int blockCount_ = 0;
    Block *currentBlock_ = nullptr;
    Block *partialBlocks_ = nullptr;
    Block *fullBlocks_ = nullptr;
    std::map<uintptr_t, Block *> blockIndex_;   // keyed by each block's first element address
};

// One key/value pair of a dictionary bucket chain.
struct hashDictionaryAssoc {
    void *key;
    void *value;
    hashDictionaryAssoc *next;
    uint32_t hash;
};

// Chained hash table of owned keys and values; the typed subclass says how to compare and free them.
class hashDictionaryBase {
public:
    hashDictionaryBase(uint64_t requestedSize, bool uniqueKeys);
    virtual ~hashDictionaryBase();
    hashDictionaryBase(const hashDictionaryBase &) = delete;
    hashDictionaryBase &operator=(const hashDictionaryBase &) = delete;

    virtual int keysEqual(const void *a, const void *b) const = 0;
    virtual void deleteKey(void *key) = 0;
    virtual void deleteItem(void *value) = 0;

    // Finds the association and moves it to the front of its chain.
    hashDictionaryAssoc *lookup(const void *key, uint32_t hash);
    bool add(void *key, uint32_t hash, void *value);
    void removeAll(bool deleteKeys, bool deleteItems);

    uint64_t entryCount() const { return entries_; }
    uint64_t tableSize() const { return tableSize_; }
    // First size from the request upward (odd) that is not divisible by 3 nor by any odd d >= 5
    // with d*d <= size.
    static uint64_t tableSizeFor(uint64_t requested);

protected:
    uint64_t entries_ = 0;
    uint64_t tableSize_;
    hashDictionaryAssoc **buckets_;
    bool uniqueKeys_;
};

template <class K, class V, class Hash>
class hashDictionary : public hashDictionaryBase {
public:
    using hashDictionaryBase::hashDictionaryBase;
    int keysEqual(const void *a, const void *b) const override
    {
        return *static_cast<const K *>(a) == *static_cast<const K *>(b);
    }
    void deleteKey(void *key) override { delete static_cast<K *>(key); }
    void deleteItem(void *value) override { delete static_cast<V *>(value); }
    static uint32_t hashOf(const K &key) { return Hash()(key); }
};

using ZelMemMgrKey = uint32_t;
struct KefHash {
    uint32_t operator()(ZelMemMgrKey k) const { return k; }
};

// Hands out pools by a key computed from their geometry, sharing pools of equal element size.
class ZelMemMgrFactory : public hashDictionary<ZelMemMgrKey, ZelMemMgr, KefHash> {
public:
    ZelMemMgrFactory(uint64_t requestedSize = 19, bool uniqueKeys = true)
        : hashDictionary(requestedSize, uniqueKeys) {}
    ~ZelMemMgrFactory() override;
    static ZelMemMgrFactory &instance();
    ZelMemMgr *create(uint32_t elementSize, const std::string &name, uint32_t elementsPerBlock);
};

}  // namespace trimopt
