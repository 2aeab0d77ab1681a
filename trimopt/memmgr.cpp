// Pools of fixed-size elements, the chained hash dictionary and the pool factory.
#include "trimopt/memmgr.h"

#include <bit>
#include <cstdio>
#include <iostream>
#include <new>

namespace trimopt {

// The pool code below never reads this switch: alloc and freeMem act the same for 0 and 1, so a
// caller that wants the heap must test it before coming here.
int useMemoryPools = 1;

// With a 48-byte header, 20-byte elements and n = 100 make a total of 2048, so the block is 2044
// bytes and holds (2044 - 48) / 20 = 99 elements. With 24-byte elements and n = 150 the total of
// 3648 is nearer to 4096 than to 2048, which gives 168. So n is a target that a block may miss
// either way; a tie takes the lower power.
ZelMemMgr::Geometry ZelMemMgr::geometry(uint32_t elementSize, uint32_t n, uint32_t h)
{
    uint32_t e = (elementSize + 3u) & ~3u;
    // A free element keeps the address of the next free one in its own bytes, so it needs room for
    // a pointer.
    if (e < 8u)
        e = 8u;
    uint32_t total = n * e + h;
    uint32_t p = std::bit_floor(total);
    if (total - p > 2u * p - total)
        p = 2u * p;
    Geometry g;
    g.elementSize = e;
    g.blockBytes = static_cast<int>(p - 4u);
    // The test keeps the unsigned subtraction from wrapping when the header alone does not fit;
    // the constructor turns a count of 0 into 1.
    g.elementsPerBlock = (p - 4u >= h) ? (p - 4u - h) / e : 0u;
    return g;
}

ZelMemMgr::ZelMemMgr(uint32_t elementSize, const std::string &name, uint32_t n) : name_(name)
{
    Geometry g = geometry(elementSize, n);
    elementSize_ = g.elementSize;
    blockBytes_ = g.blockBytes;
    elementsPerBlock_ = g.elementsPerBlock;
    if (elementsPerBlock_ == 0) {   // degenerate request: a block still holds one element
        elementsPerBlock_ = 1;
        blockBytes_ = static_cast<int>(blockHeaderBytes + elementSize_);
    }
}

ZelMemMgr::~ZelMemMgr()
{
    // A block is on exactly one of the two lists, so walking both frees them all. Elements still
    // handed out die with their block.
    for (Block *head : {partialBlocks_, fullBlocks_}) {
        while (head) {
            Block *next = head->nextBlock;
            ::operator delete(head);
            head = next;
        }
    }
    blockIndex_.clear();
}

// The block must be on the list whose head is passed: with no previous neighbour it is taken for
// the first one, and that head is overwritten.
void ZelMemMgr::unlink(Block *&head, Block *b)
{
    if (b->prevBlock)
        b->prevBlock->nextBlock = b->nextBlock;
    else
        head = b->nextBlock;
    if (b->nextBlock)
        b->nextBlock->prevBlock = b->prevBlock;
    b->prevBlock = b->nextBlock = nullptr;
}

void ZelMemMgr::pushFront(Block *&head, Block *b)
{
    b->prevBlock = nullptr;
    b->nextBlock = head;
    if (head)
        head->prevBlock = b;
    head = b;
}

ZelMemMgr::Block *ZelMemMgr::newBlock()
{
    auto *b = static_cast<Block *>(::operator new(static_cast<size_t>(blockBytes_)));
    b->elements = reinterpret_cast<char *>(b) + blockHeaderBytes;
    b->elementsEnd = b->elements + static_cast<size_t>(elementsPerBlock_) * elementSize_;
    b->used = 0;
    b->lastIndex = elementsPerBlock_ - 1;
    // Free list lowest address first.
    b->freeList = b->elements;
    for (uint32_t i = 0; i < elementsPerBlock_; ++i) {
        char *el = b->elements + static_cast<size_t>(i) * elementSize_;
        void *next = (i + 1 < elementsPerBlock_) ? el + elementSize_ : nullptr;
        *reinterpret_cast<void **>(el) = next;
    }
    b->prevBlock = b->nextBlock = nullptr;
    pushFront(partialBlocks_, b);
    blockIndex_.emplace(reinterpret_cast<uintptr_t>(b->elements), b);
    ++blockCount_;
    return b;
}

void ZelMemMgr::releaseBlock(Block *b)
{
    // The list is worked out from the used count, so the block must already be on the list that
    // matches it; freeMem moves a formerly full block before calling this.
    unlink(b->used == elementsPerBlock_ ? fullBlocks_ : partialBlocks_, b);
    blockIndex_.erase(reinterpret_cast<uintptr_t>(b->elements));
    // alloc and blockOf look into currentBlock_ first and would otherwise read freed memory.
    if (currentBlock_ == b)
        currentBlock_ = nullptr;
    --blockCount_;
    ::operator delete(b);
}

// Tries the block used last, then the first partial block, and asks the heap only when neither has
// a free element. A block that has just become full stays current; its empty free list sends the
// next call on to the partial list.
void *ZelMemMgr::alloc()
{
    Block *b = currentBlock_;
    if (!b || !b->freeList)
        b = partialBlocks_ ? partialBlocks_ : newBlock();
    currentBlock_ = b;
    void *el = b->freeList;
    b->freeList = *static_cast<void **>(el);
    ++b->used;
    if (!b->freeList) {
        unlink(partialBlocks_, b);
        pushFront(fullBlocks_, b);
    }
    return el;
}

ZelMemMgr::Block *ZelMemMgr::blockOf(void *element)
{
    auto *p = static_cast<char *>(element);
    if (currentBlock_ && p >= currentBlock_->elements && p < currentBlock_->elementsEnd)
        return currentBlock_;
    // upper_bound finds the first block that starts after p, so the one before it is the only
    // candidate. With blocks covering 1000 to 2996 and 5000 to 6996, p = 3000 steps back to the
    // block at 1000 and fails the end test.
    auto it = blockIndex_.upper_bound(reinterpret_cast<uintptr_t>(p));
    if (it == blockIndex_.begin())
        return nullptr;
    --it;
    Block *b = it->second;
    return (p < b->elementsEnd) ? b : nullptr;
}

void ZelMemMgr::freeMem(void *element)
{
    Block *b = blockOf(element);
    // An address outside the blocks is reported and handed to the heap. A null pointer takes this
    // path too, and operator delete ignores it.
    if (!b) {
        char addr[32];
        std::snprintf(addr, sizeof addr, "%llx",
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(element)));
        std::cout << "ZelMemMgr::freeMem - freeing buffer @" << addr << " outside of memory pools."
                  << std::endl;
        ::operator delete(element);
        return;
    }
    // Must be read before the count drops, since it tells which list the block is on now.
    bool wasFull = (b->used == elementsPerBlock_);
    *static_cast<void **>(element) = b->freeList;
    b->freeList = element;
    --b->used;
    // The next alloc therefore reuses the element just freed.
    currentBlock_ = b;
    if (wasFull) {
        unlink(fullBlocks_, b);
        pushFront(partialBlocks_, b);
    }
    // The last block is kept even when empty, so a pool that swings between no elements and one
    // does not go to the heap each time.
    if (b->used == 0 && blockCount_ > 1)
        releaseBlock(b);
}

uint64_t hashDictionaryBase::tableSizeFor(uint64_t n)
{
    // A request of 20 becomes 21, which 3 divides, and ends at 23; 0 becomes 1, so the modulo by
    // the table size never divides by zero.
    if (n % 2 == 0)
        ++n;
    for (;; n += 2) {
        if (n % 3 == 0)
            continue;
        bool divisible = false;
        for (uint64_t d = 5; d * d <= n; d += 2) {
            if (n % d == 0) {
                divisible = true;
                break;
            }
        }
        if (!divisible)
            return n;
    }
}

hashDictionaryBase::hashDictionaryBase(uint64_t requestedSize, bool uniqueKeys)
    : tableSize_(tableSizeFor(requestedSize)), buckets_(new hashDictionaryAssoc *[tableSize_]()),
      uniqueKeys_(uniqueKeys)
{
}

// Frees only the associations. Keys and values need the virtual delete methods, which are gone by
// now, so a subclass that owns them must call removeAll in its own destructor.
hashDictionaryBase::~hashDictionaryBase()
{
    for (uint64_t i = 0; i < tableSize_; ++i) {
        for (hashDictionaryAssoc *a = buckets_[i]; a;) {
            hashDictionaryAssoc *next = a->next;
            delete a;
            a = next;
        }
    }
    delete[] buckets_;
}

// The hash must be the one given to add, since it picks the chain. Lookup relinks that chain, but
// the association returned keeps its address.
hashDictionaryAssoc *hashDictionaryBase::lookup(const void *key, uint32_t hash)
{
    if (entries_ == 0)
        return nullptr;
    hashDictionaryAssoc **head = &buckets_[hash % tableSize_];
    hashDictionaryAssoc *prev = nullptr;
    for (hashDictionaryAssoc *a = *head; a; prev = a, a = a->next) {
        if (a->hash == hash && keysEqual(a->key, key)) {
            if (prev) {   // move to the front of the chain
                prev->next = a->next;
                a->next = *head;
                *head = a;
            }
            return a;
        }
    }
    return nullptr;
}

// With unique keys one walk both looks for a duplicate and finds the tail. On false nothing was
// stored, and the caller still owns key and value.
bool hashDictionaryBase::add(void *key, uint32_t hash, void *value)
{
    hashDictionaryAssoc **head = &buckets_[hash % tableSize_];
    auto *assoc = new hashDictionaryAssoc{key, value, nullptr, hash};
    if (uniqueKeys_) {
        hashDictionaryAssoc **tail = head;
        for (hashDictionaryAssoc *a = *head; a; a = a->next) {
            if (a->hash == hash && keysEqual(a->key, key)) {
                delete assoc;
                return false;
            }
            tail = &a->next;
        }
        *tail = assoc;
    } else {
        assoc->next = *head;
        *head = assoc;
    }
    ++entries_;
    return true;
}

void hashDictionaryBase::removeAll(bool deleteKeys, bool deleteItems)
{
    for (uint64_t i = 0; i < tableSize_; ++i) {
        for (hashDictionaryAssoc *a = buckets_[i]; a;) {
            hashDictionaryAssoc *next = a->next;
            if (deleteKeys)
                deleteKey(a->key);
            if (deleteItems)
                deleteItem(a->value);
            delete a;
            a = next;
        }
        buckets_[i] = nullptr;
    }
    entries_ = 0;
}

ZelMemMgrFactory::~ZelMemMgrFactory()
{
    removeAll(true, true);
}

ZelMemMgrFactory &ZelMemMgrFactory::instance()
{
    // Lives to the end of the process, so pools stay valid for every static destructor.
    static ZelMemMgrFactory *factory = new ZelMemMgrFactory(19, true);
    return *factory;
}

ZelMemMgr *ZelMemMgrFactory::create(uint32_t elementSize, const std::string &name, uint32_t n)
{
    ZelMemMgr::Geometry g = ZelMemMgr::geometry(elementSize, n);
    uint32_t key = static_cast<uint32_t>(g.blockBytes) * g.elementsPerBlock + g.elementSize;
    // Different geometries can give the same key, so the search steps on by the block size until
    // it meets a pool of the right element size or an unused key. Repeating the request takes the
    // same steps and finds the same pool. Sizes 17 and 20 both round to 20 and share one.
    for (hashDictionaryAssoc *a = lookup(&key, key); a; a = lookup(&key, key)) {
        auto *pool = static_cast<ZelMemMgr *>(a->value);
        if (pool->elementSize() == g.elementSize) {
            pool->addName(name);
            return pool;
        }
        std::cout << "ZelMemMgrFactory::create - hash key collision between " << name << "("
                  << g.elementSize << "," << n << ") and" << pool->name() << "("
                  << pool->elementSize() << "," << pool->elementsPerBlock() << "). Adjusting... "
                  << std::endl;
        key += static_cast<uint32_t>(g.blockBytes);
    }
    auto *pool = new ZelMemMgr(elementSize, name, n);
    // The dictionary deletes its keys, so the key needs a heap copy. The factory keeps ownership
    // of the pool, and callers must not delete it.
    add(new ZelMemMgrKey(key), key, pool);
    return pool;
}

}  // namespace trimopt
