// The fixed-size pools (sizes, block reuse and release, frees in any order) and IntHashSet (bucket
// counts, deferred placement, replacement, the order of its entry list).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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

}  // namespace
