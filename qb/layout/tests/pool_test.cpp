// The fixed-size pools (sizes, block reuse and release, frees in any order) and IntHashSet (bucket
// counts, deferred placement, replacement, the order of its entry list).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>
#include <set>
#include <random>
#include <vector>

#include "layout/inthashset.h"
#include "layout/pool.h"

namespace {

struct PoolSize {
    size_t itemSize, wanted, expectItem, expectPerBlock, expectBytes;
};

TEST(FixedSizePool, RequestsRoundToPowerOfTwoBlocks) {
    const PoolSize cases[] = {
        {3, 1, 8, 4, 32},              // at least 8 bytes, at least 4 items
        {24, 1024, 24, 1365, 32768},   // 24576 bytes round up; 32768 / 24 items
        {32, 4096, 32, 4096, 131072},  // already a power of two
        {40, 1024, 40, 1638, 65536},
    };
    for (const PoolSize& c : cases) {
        FixedSizePool* p = GetFixedSizePool(c.itemSize, c.wanted);
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(c.expectItem, p->itemSize()) << c.itemSize << " " << c.wanted;
        EXPECT_EQ(c.expectPerBlock, p->itemsPerBlock()) << c.itemSize << " " << c.wanted;
        EXPECT_EQ(c.expectBytes, p->blockBytes()) << c.itemSize << " " << c.wanted;
    }
    // Requests that come to the same item size and block share one pool.
    EXPECT_EQ(GetFixedSizePool(24, 1024), GetFixedSizePool(24, 1000));
    EXPECT_EQ(GetFixedSizePool(3, 1), GetFixedSizePool(8, 4));
    EXPECT_NE(GetFixedSizePool(24, 1024), GetFixedSizePool(24, 2048));
}

TEST(FixedSizePool, ItemsComeInAddressOrderThenLastFreedFirst) {
    FixedSizePool* p = GetFixedSizePool(72, 4);  // 4 items per block
    char* a = static_cast<char*>(p->allocate());
    char* b = static_cast<char*>(p->allocate());
    EXPECT_EQ(a + 72, b);
    p->free(a);
    p->free(b);
    EXPECT_EQ(b, p->allocate());
    EXPECT_EQ(a, p->allocate());
    p->free(a);
    p->free(b);
}

TEST(FixedSizePool, OnlyTheLastBlockIsKeptWhenEmpty) {
    FixedSizePool* p = GetFixedSizePool(104, 4);  // 4 items per block
    std::vector<void*> items;
    for (int i = 0; i < 5; ++i) items.push_back(p->allocate());
    EXPECT_EQ(2u, p->blockCount());
    p->free(items[4]);  // the second block empties and goes
    EXPECT_EQ(1u, p->blockCount());
    for (int i = 0; i < 4; ++i) p->free(items[i]);  // the only block stays
    EXPECT_EQ(1u, p->blockCount());
    void* again = p->allocate();
    EXPECT_EQ(1u, p->blockCount());
    p->free(again);
}

TEST(FixedSizePool, FreesInAnyOrderFindTheirBlocks) {
    FixedSizePool* p = GetFixedSizePool(56, 4);  // 4 items per block: many blocks
    std::vector<char*> items;
    for (int i = 0; i < 4000; ++i) {
        auto* item = static_cast<char*>(p->allocate());
        std::fill(item, item + 56, static_cast<char>(i));
        items.push_back(item);
    }
    EXPECT_EQ(1000u, p->blockCount());
    std::mt19937 random(7);
    std::shuffle(items.begin(), items.end(), random);
    for (size_t i = 0; i < items.size(); ++i) {
        const char expected = items[i][0];
        EXPECT_TRUE(std::all_of(items[i], items[i] + 56, [&](char c) { return c == expected; }));
        p->free(items[i]);
    }
    EXPECT_EQ(1u, p->blockCount());
}

TEST(FixedSizePool, AnAddressOfNoBlockGoesBackToTheHeap) {
    FixedSizePool* p = GetFixedSizePool(88, 4);
    void* kept = p->allocate();
    void* foreign = std::malloc(88);
    p->free(foreign);  // the sanitizer tree reports a wrong free here if it is not given to free()
    EXPECT_EQ(1u, p->blockCount());
    p->free(kept);
}

// Long seeded runs of allocations and frees against a set of the live items: no item is handed out
// twice, contents survive, freed items are reused, and a pool holds at most one block more than it
// has items in use (empty blocks other than the last go back).
TEST(FixedSizePool, RandomRunsAgreeWithASetOfLiveItems) {
    struct Run {
        size_t itemSize, wanted;
        unsigned seed;
    };
    // Sizes no other test uses, so the pools start empty; capacities from 5 to 97 items a block.
    for (const Run& r : {Run{136, 4, 1}, Run{152, 16, 2}, Run{168, 64, 3}, Run{200, 5, 4}}) {
        FixedSizePool* p = GetFixedSizePool(r.itemSize, r.wanted);
        const size_t perBlock = p->itemsPerBlock();
        std::mt19937 random(r.seed);
        std::set<char*> live;
        std::vector<char*> order;  // live items, for a random pick
        std::map<char*, char> stamp;
        size_t reused = 0, peak = 0;
        std::set<char*> everFreed;
        for (int op = 0; op < 60000; ++op) {
            // Phases that grow past several blocks and shrink back to nothing.
            const int phase = (op / 5000) % 2;
            const bool grow = live.empty() || random() % 100 < (phase == 0 ? 65u : 35u);
            if (grow) {
                auto* item = static_cast<char*>(p->allocate());
                ASSERT_TRUE(live.insert(item).second) << "handed out twice, op " << op;
                if (everFreed.count(item)) ++reused;
                const char c = static_cast<char>(random());
                std::fill(item, item + p->itemSize(), c);
                stamp[item] = c;
                order.push_back(item);
            } else {
                const size_t at = random() % order.size();
                char* item = order[at];
                order[at] = order.back();
                order.pop_back();
                const char c = stamp[item];
                ASSERT_TRUE(std::all_of(item, item + p->itemSize(), [&](char x) { return x == c; })) << "op " << op;
                p->free(item);
                live.erase(item);
                stamp.erase(item);
                everFreed.insert(item);
            }
            peak = std::max(peak, live.size());
            const size_t needed = (live.size() + perBlock - 1) / perBlock;
            ASSERT_GE(p->blockCount(), std::max<size_t>(needed, 1)) << "op " << op;
            ASSERT_LE(p->blockCount(), live.size() + 1) << "op " << op;
        }
        EXPECT_GT(peak, 3 * perBlock) << r.itemSize;  // the run went past several blocks
        EXPECT_GT(reused, 0u) << r.itemSize;
        for (char* item : order) p->free(item);
        EXPECT_EQ(1u, p->blockCount()) << r.itemSize;
    }
}

// The same kind of run against a model of the blocks: an item comes from the first block with a
// free item (its last freed item, else its next never-used one, in address order); a block that
// fills leaves that list, one that was full goes back to its head; a new block goes to the head.
TEST(FixedSizePool, RandomRunsFollowTheHandOutOrder) {
    struct BlockModel {
        char* start;
        size_t nextUnused = 0, inUse = 0;
        std::vector<char*> freed;
    };
    for (const auto& geometry : {std::pair<size_t, size_t>{264, 4}, {280, 30}}) {
        FixedSizePool* p = GetFixedSizePool(geometry.first, geometry.second);
        const size_t size = p->itemSize(), capacity = p->itemsPerBlock();
        std::map<char*, BlockModel> blocks;  // by start address
        std::vector<char*> withFree;         // starts of the blocks with a free item, head first
        std::vector<char*> live;
        std::mt19937 random(static_cast<unsigned>(size));
        auto blockOf = [&](char* item) -> BlockModel& {
            auto it = blocks.upper_bound(item);
            EXPECT_NE(blocks.begin(), it);
            return std::prev(it)->second;
        };
        for (int op = 0; op < 30000; ++op) {
            const bool grow = live.empty() || random() % 100 < ((op / 3000) % 2 == 0 ? 60u : 40u);
            if (grow) {
                auto* item = static_cast<char*>(p->allocate());
                if (withFree.empty()) {
                    for (auto& [start, b] : blocks)
                        ASSERT_FALSE(item >= start && item < start + capacity * size) << "op " << op;
                    blocks[item].start = item;
                    withFree.insert(withFree.begin(), item);
                }
                BlockModel& b = blocks[withFree.front()];
                char* expected = b.freed.empty() ? b.start + b.nextUnused * size : b.freed.back();
                ASSERT_EQ(expected, item) << "op " << op;
                if (b.freed.empty()) ++b.nextUnused;
                else b.freed.pop_back();
                if (++b.inUse == capacity) withFree.erase(withFree.begin());
                live.push_back(item);
            } else {
                const size_t at = random() % live.size();
                char* item = live[at];
                live[at] = live.back();
                live.pop_back();
                p->free(item);
                BlockModel& b = blockOf(item);
                if (b.inUse == capacity) withFree.insert(withFree.begin(), b.start);
                b.freed.push_back(item);
                if (--b.inUse == 0 && blocks.size() > 1) {
                    withFree.erase(std::find(withFree.begin(), withFree.end(), b.start));
                    blocks.erase(b.start);
                }
            }
            ASSERT_EQ(blocks.size(), p->blockCount()) << "op " << op;
        }
        for (char* item : live) p->free(item);
        EXPECT_EQ(1u, p->blockCount());
    }
}

// More kinds of pool than the table has slots: every kind still gets one pool of its own, found
// again by the same request, and its items work.
TEST(FixedSizePool, KindsBeyondTheTableStillGetTheirOwnPool) {
    std::vector<FixedSizePool*> pools;
    std::set<FixedSizePool*> distinct;
    for (size_t k = 0; k < 600; ++k) {
        // Item sizes no other test uses (8008 bytes and up, in steps of 16), at least 4 items a block.
        FixedSizePool* p = GetFixedSizePool(1000 * 8 + 16 * k + 8, 4);
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(1000u * 8 + 16 * k + 8, p->itemSize());
        pools.push_back(p);
        distinct.insert(p);
    }
    EXPECT_EQ(600u, distinct.size());
    for (size_t k = 0; k < 600; k += 37) {
        EXPECT_EQ(pools[k], GetFixedSizePool(1000 * 8 + 16 * k + 8, 4)) << k;
        void* a = pools[k]->allocate();
        void* b = pools[k]->allocate();
        EXPECT_NE(a, b);
        pools[k]->free(a);
        pools[k]->free(b);
        EXPECT_EQ(1u, pools[k]->blockCount());
    }
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer tree sees a freed pool item like freed heap memory.
TEST(FixedSizePoolDeathTest, AFreedItemIsPoisoned) {
    FixedSizePool* p = GetFixedSizePool(120, 4);
    auto* item = static_cast<char*>(p->allocate());
    p->free(item);
    EXPECT_DEATH(static_cast<volatile char*>(item)[8] = 1, "use-after-poison");
}
#endif

std::vector<uint32_t> Keys(IntHashSet& set) {
    std::vector<uint32_t> keys;
    for (IntHashEntry* e = set.first(); e != nullptr; e = IntHashSet::next(e)) keys.push_back(e->key);
    return keys;
}

int g_values[8];

TEST(IntHashSet, AnEmptyTablePlacesItsFirstEntryAtTheFirstLookup) {
    IntHashSet set(0);
    set.insert(17, &g_values[0]);
    EXPECT_EQ(0u, set.bucketCount());
    EXPECT_EQ(1u, set.count());
    IntHashEntry* e = set.find(17);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(&g_values[0], e->value);
    EXPECT_EQ(3u, set.bucketCount());
    EXPECT_EQ(nullptr, set.find(18));
}

TEST(IntHashSet, EntriesListNewestFirst) {
    IntHashSet set;
    for (uint32_t k : {101u, 202u, 303u}) {
        set.insert(k, nullptr);
        EXPECT_NE(nullptr, set.find(k));
    }
    EXPECT_EQ((std::vector<uint32_t>{303, 202, 101}), Keys(set));
    EXPECT_EQ(7u, set.bucketCount());  // 3 entries filled 3 buckets: 2 * 3 + 1
}

TEST(IntHashSet, AKnownKeyGetsTheNewValueWithoutGrowing) {
    IntHashSet set(11);
    set.insert(5, &g_values[0]);
    set.insert(5, &g_values[1]);
    EXPECT_EQ(1u, set.count());
    EXPECT_EQ(&g_values[1], set.find(5)->value);
    // Pending duplicates (the table is full) merge when they are placed; the last value wins.
    IntHashSet small(3);
    small.insert(1, nullptr);
    small.insert(2, nullptr);
    small.insert(9, &g_values[2]);  // 3 of 3: pending
    small.insert(9, &g_values[3]);  // pending entries are not searched
    EXPECT_EQ(4u, small.count());
    EXPECT_EQ(&g_values[3], small.find(9)->value);
    EXPECT_EQ(3u, small.count());
    EXPECT_EQ((std::vector<uint32_t>{9, 2, 1}), Keys(small));
}

TEST(IntHashSet, AResizeWhileEntriesWaitKeepsTheirOrderAndTheLastValue) {
    IntHashSet set(3);
    set.insert(1, nullptr);
    set.insert(2, nullptr);
    set.insert(9, &g_values[0]);  // 3 of 3: waits
    set.resize(50);               // room now, but 9 still waits
    set.insert(9, &g_values[1]);  // must not overtake the waiting 9
    set.insert(7, &g_values[2]);  // nor the waiting ones' order
    ASSERT_NE(nullptr, set.find(9));
    EXPECT_EQ(&g_values[1], set.find(9)->value);
    EXPECT_EQ(4u, set.count());
    EXPECT_EQ((std::vector<uint32_t>{7, 9, 2, 1}), Keys(set));
}

TEST(IntHashSet, EntriesLeftWithoutBucketsAreFoundAgain) {
    IntHashSet set;
    set.insert(5, &g_values[0]);
    set.insert(0xffffffffu, &g_values[1]);
    ASSERT_NE(nullptr, set.find(5));
    set.resize(0);  // the entries stay; their buckets go
    EXPECT_EQ(0u, set.bucketCount());
    IntHashEntry* e = set.find(0xffffffffu);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(&g_values[1], e->value);
    EXPECT_EQ(5u, set.bucketCount());  // 2 * 2 + 1
    EXPECT_EQ(nullptr, set.find(6));
    EXPECT_EQ((std::vector<uint32_t>{0xffffffffu, 5}), Keys(set));
}

TEST(IntHashSet, BucketCountsArePrimes) {
    const std::pair<size_t, size_t> cases[] = {{1, 3}, {3, 3}, {4, 5}, {8, 11}, {10, 11}, {13, 13}, {128, 131}, {200, 211}};
    for (auto [n, expected] : cases) {
        IntHashSet set;
        set.insert(1, nullptr);
        set.resize(n);
        EXPECT_EQ(expected, set.bucketCount()) << n;
        EXPECT_NE(nullptr, set.find(1)) << n;
    }
    IntHashSet set(10);
    set.resize(0);
    EXPECT_EQ(0u, set.bucketCount());
}

TEST(IntHashSet, ManyKeysGrowShrinkAndClear) {
    IntHashSet set;
    for (uint32_t k = 0; k < 10000; ++k) set.insert(k * 7919u, reinterpret_cast<void*>(static_cast<uintptr_t>(k + 1)));
    EXPECT_EQ(10000u, set.count());
    for (uint32_t k = 0; k < 10000; ++k) {
        IntHashEntry* e = set.find(k * 7919u);
        ASSERT_NE(nullptr, e) << k;
        EXPECT_EQ(k + 1, reinterpret_cast<uintptr_t>(e->value));
    }
    EXPECT_EQ(nullptr, set.find(1));
    EXPECT_GE(set.bucketCount(), 10000u);
    set.shrink();  // not a quarter full: stays
    EXPECT_GE(set.bucketCount(), 10000u);
    set.clear();
    EXPECT_EQ(0u, set.count());
    EXPECT_EQ(0u, set.bucketCount());
    EXPECT_EQ(nullptr, set.find(7919));
    IntHashSet sparse(1000);
    sparse.insert(4, nullptr);
    sparse.shrink();
    EXPECT_EQ(3u, sparse.bucketCount());
    EXPECT_NE(nullptr, sparse.find(4));
}

// A reference for IntHashSet: the value of every key and the entry list, which holds each key once,
// newest first by the insertion that added it (a later insertion of a present key only replaces its
// value).
struct HashReference {
    std::map<uint32_t, void*> values;
    std::vector<uint32_t> newestFirst;

    void insert(uint32_t key, void* value) {
        if (values.find(key) == values.end()) newestFirst.insert(newestFirst.begin(), key);
        values[key] = value;
    }
    void clear() {
        values.clear();
        newestFirst.clear();
    }
};

void* Value(uint32_t n) { return reinterpret_cast<void*>(static_cast<uintptr_t>(n) * 8 + 8); }

void ExpectSame(IntHashSet& set, const HashReference& ref, int op) {
    std::vector<uint32_t> keys;
    for (IntHashEntry* e = set.first(); e != nullptr; e = IntHashSet::next(e)) {
        keys.push_back(e->key);
        auto it = ref.values.find(e->key);
        ASSERT_NE(ref.values.end(), it) << "op " << op << " key " << e->key;
        ASSERT_EQ(it->second, e->value) << "op " << op << " key " << e->key;
    }
    ASSERT_EQ(ref.newestFirst, keys) << "op " << op;
    ASSERT_EQ(ref.values.size(), set.count()) << "op " << op;
}

// Long seeded runs of every operation against the reference: keys at the ends of the range and
// keys that share buckets, growth through many bucket counts, explicit resizes (to nothing among
// them), shrinks and clears between insertions and lookups.
TEST(IntHashSet, RandomRunsAgreeWithAReference) {
    const uint32_t extremes[] = {0u, 1u, 2u, 0x7fffffffu, 0x80000000u, 0xfffffffeu, 0xffffffffu};
    for (unsigned seed : {11u, 12u, 13u, 14u}) {
        std::mt19937 random(seed);
        IntHashSet set(seed % 2 == 0 ? 0 : 5);
        HashReference ref;
        size_t largest = 0;
        auto someKey = [&]() -> uint32_t {
            switch (random() % 4) {
                case 0: return extremes[random() % 7];
                case 1: return static_cast<uint32_t>(random() % 64);  // small keys: many replacements
                case 2: return static_cast<uint32_t>(random() % 2000) * 131u;  // shared buckets
                default: return static_cast<uint32_t>(random());
            }
        };
        for (int op = 0; op < 40000; ++op) {
            const unsigned what = random() % 1000;
            if (what < 700) {
                const uint32_t key = someKey();
                void* v = Value(static_cast<uint32_t>(op));
                set.insert(key, v);
                ref.insert(key, v);
            } else if (what < 940) {
                const uint32_t key = someKey();
                IntHashEntry* e = set.find(key);
                auto it = ref.values.find(key);
                if (it == ref.values.end()) {
                    ASSERT_EQ(nullptr, e) << "op " << op << " key " << key;
                } else {
                    ASSERT_NE(nullptr, e) << "op " << op << " key " << key;
                    ASSERT_EQ(key, e->key);
                    ASSERT_EQ(it->second, e->value) << "op " << op << " key " << key;
                }
            } else if (what < 960) {
                ASSERT_NO_FATAL_FAILURE(ExpectSame(set, ref, op));
            } else if (what < 975) {
                set.shrink();
            } else if (what < 995) {
                const size_t n = random() % 3 == 0 ? 0 : random() % (2 * ref.values.size() + 8);
                set.resize(n);
            } else if (what == 995 || ref.values.size() > 6000) {
                set.clear();
                ref.clear();
                EXPECT_EQ(0u, set.count());
                EXPECT_EQ(0u, set.bucketCount());
            }
            largest = std::max(largest, ref.values.size());
        }
        ExpectSame(set, ref, -1);
        EXPECT_GT(largest, 1000u) << seed;
    }
}

// Insertions and lookups alone keep the table within a small factor of its entries, and the entry
// list order holds through every growth step.
TEST(IntHashSet, GrowthStaysProportional) {
    IntHashSet set;
    HashReference ref;
    for (uint32_t k = 0; k < 50000; ++k) {
        const uint32_t key = 0xffffffffu - k * 2654435761u;
        set.insert(key, Value(k));
        ref.insert(key, Value(k));
        if (k % 97 == 0) {
            ASSERT_NE(nullptr, set.find(key));
            ASSERT_LE(set.bucketCount(), 4 * set.count() + 8) << k;
            ASSERT_GE(4 * set.bucketCount(), 3 * set.count()) << k;
        }
    }
    ExpectSame(set, ref, -1);
}

}  // namespace
