// Tests of the two hash containers: the capacity rule, IntMap with tombstones and growth, and the
// object pointer hash.
#include <gtest/gtest.h>

#include <vector>

#include "kernel/intmap.h"
#include "kernel/objhash.h"
#include "kernel_test_util.h"

namespace {

// Checks the capacity rule against a table of cases, then drives IntMap and the object pointer
// hash through insertion, lookup, replacement and growth. An insertion may replace the whole
// IntMap, so the tests pass the address of their map pointer and read the map through it
// afterwards. Values given up by a map reach a static callback that records them in order. The
// ObjHash tests hold no handle: they share one table and reset it before use.
struct CapacityCase {
    uint32_t n;
    uint32_t capacity;
};

void PrintTo(const CapacityCase& c, std::ostream* os) { *os << "n" << c.n; }

class CapacityTest : public ::testing::TestWithParam<CapacityCase> {};

TEST_P(CapacityTest, PowerOfTwoAboveTheExpectedLoad) { EXPECT_EQ(GetParam().capacity, LSHashCapacity(GetParam().n)); }

// The cases fit the smallest power of two, at least 2, that lies strictly above 4n/3: 3 gives 4
// and so needs 8, 400 gives about 533 and so 1024, and 1536 gives exactly 2048 and so 4096.
INSTANTIATE_TEST_SUITE_P(Cases, CapacityTest,
                         ::testing::Values(CapacityCase{0, 2}, CapacityCase{1, 2}, CapacityCase{2, 4},
                                           CapacityCase{3, 8}, CapacityCase{400, 1024}, CapacityCase{1024, 2048},
                                           CapacityCase{1536, 4096}));

class IntMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        KernelTable();
        freed.clear();
    }
    // Passed as a plain function pointer, so it has no fixture object to write to; the list is
    // static and SetUp must clear it between tests.
    static void Free(uint64_t v) { freed.push_back(v); }
    static std::vector<uint64_t> freed;
};
std::vector<uint64_t> IntMapTest::freed;

TEST_F(IntMapTest, InsertFindReplaceAndRemove) {
    IntMap* m = IntMapCreate(4);
    EXPECT_EQ(8u, m->capacity);
    int32_t s1 = IntMapInsert(&m, 10, 100);
    IntMapInsert(&m, 20, 200);
    int32_t slot = -2;
    ASSERT_TRUE(IntMapFind(m, 10, &slot));
    EXPECT_EQ(s1, slot);
    EXPECT_EQ(100u, m->entries[slot].value);
    // A present key gets the new value in the same slot and still counts as an insertion.
    EXPECT_EQ(s1, IntMapInsert(&m, 10, 101));
    EXPECT_EQ(3u, m->count);
    ASSERT_TRUE(IntMapFind(m, 10, &slot));
    EXPECT_EQ(101u, m->entries[slot].value);
    EXPECT_FALSE(IntMapFind(m, 30, &slot));
    EXPECT_GE(slot, 0);  // the empty slot met
    EXPECT_EQ(0, IntMapRemove(m, 30, Free));
    EXPECT_EQ(1, IntMapRemove(m, 10, Free));
    EXPECT_EQ(std::vector<uint64_t>{101}, freed);
    EXPECT_FALSE(IntMapFind(m, 10, nullptr));
    EXPECT_EQ(3u, m->count);  // removals do not lower the count
    // Adds only the live value 200: 101 was handed over at its removal, and the replaced 100 never
    // reaches the callback.
    IntMapDestroy(&m, Free);
    EXPECT_EQ(nullptr, m);
    EXPECT_EQ((std::vector<uint64_t>{101, 200}), freed);
}

TEST_F(IntMapTest, KeyZeroAndNullMap) {
    IntMap* m = IntMapCreate(4);
    EXPECT_EQ(-1, IntMapInsert(&m, 0, 5));
    EXPECT_EQ(0u, m->count);
    // A null map answers 1, as for a removed key, whereas a key missing from a real map answers 0.
    EXPECT_EQ(1, IntMapRemove(nullptr, 7, Free));
    IntMapDestroy(&m, nullptr);
    IntMapDestroy(&m, nullptr);  // a null map pointer is left alone
}

TEST_F(IntMapTest, TombstonesArePassedOverAndNeverReused) {
    IntMap* m = IntMapCreate(8);  // 16 slots
    // Keys 2 and 3 share their home slot ((key >> 1) * 57).
    int32_t s2 = IntMapInsert(&m, 2, 22);
    // Both keys give 1 * 57 = 57, which is 9 modulo 16, so key 3 has to move on to the next slot.
    int32_t s3 = IntMapInsert(&m, 3, 33);
    EXPECT_EQ((s2 + 1) % 16, s3);
    EXPECT_EQ(1, IntMapRemove(m, 2, nullptr));
    int32_t slot;
    ASSERT_TRUE(IntMapFind(m, 3, &slot));
    EXPECT_EQ(s3, slot);
    EXPECT_EQ(1u, m->entries[s2].deleted);
    // The probe passes the tombstone and then key 3, so key 2 ends up two slots beyond its old
    // place.
    int32_t again = IntMapInsert(&m, 2, 23);
    EXPECT_NE(s2, again);
    EXPECT_EQ((s3 + 1) % 16, again);
    IntMapDestroy(&m, nullptr);
}

TEST_F(IntMapTest, GrowsAtThreeQuartersAndKeepsLiveEntries) {
    IntMap* m = IntMapCreate(4);  // 8 slots, grows when the count reaches 6
    IntMap* original = m;
    for (uint32_t k = 1; k <= 5; ++k) IntMapInsert(&m, k, k * 10);
    EXPECT_EQ(original, m);
    IntMapRemove(m, 1, nullptr);
    // The sixth insertion brings the count to 6 of 8 and grows the map, though only five keys are
    // live. The count stays 6, but the tombstone of key 1 is not carried over.
    IntMapInsert(&m, 6, 60);
    EXPECT_NE(original, m);
    EXPECT_EQ(16u, m->capacity);
    EXPECT_EQ(6u, m->count);
    EXPECT_FALSE(IntMapFind(m, 1, nullptr));
    for (uint32_t k = 2; k <= 6; ++k) {
        int32_t slot;
        ASSERT_TRUE(IntMapFind(m, k, &slot)) << k;
        EXPECT_EQ(k * 10, m->entries[slot].value);
    }
    for (uint32_t i = 0; i < m->capacity; ++i) EXPECT_EQ(0u, m->entries[i].deleted);
    IntMapDestroy(&m, nullptr);
}

TEST_F(IntMapTest, RemovalsStillLeadToGrowth) {
    IntMap* m = IntMapCreate(4);
    for (uint32_t k = 1; k <= 5; ++k) {
        IntMapInsert(&m, k, k);
        IntMapRemove(m, k, nullptr);
    }
    EXPECT_EQ(8u, m->capacity);
    IntMapInsert(&m, 9, 9);
    EXPECT_EQ(16u, m->capacity);
    EXPECT_TRUE(IntMapFind(m, 9, nullptr));
    IntMapDestroy(&m, nullptr);
}

TEST(ObjHash, InsertLookupAndReset) {
    KernelTable();
    ObjHashReset(16);
    std::vector<int> objects(40);
    for (int& o : objects) ObjHashInsert(&o, &o + 1);
    for (int& o : objects) {
        EXPECT_EQ(static_cast<void*>(&o + 1), ObjHashLookup(&o));
        EXPECT_GE(ObjHashFindSlot(&o), 0);
    }
    int absent;
    EXPECT_EQ(nullptr, ObjHashLookup(&absent));
    EXPECT_EQ(-1, ObjHashFindSlot(&absent));
    EXPECT_FALSE(ObjHashIsClean());
    // A second insertion of a key takes the same slot.
    int32_t slot = ObjHashFindSlot(&objects[3]);
    EXPECT_EQ(slot, ObjHashInsert(&objects[3], nullptr));
    // A stored null reads like a missing key in ObjHashLookup; ObjHashFindSlot tells the two
    // apart.
    EXPECT_EQ(nullptr, ObjHashLookup(&objects[3]));
    ObjHashReset(16);
    EXPECT_TRUE(ObjHashIsClean());
    EXPECT_EQ(0, ObjHashCount());
    EXPECT_EQ(-1, ObjHashFindSlot(&objects[0]));
}

TEST(ObjHash, DoublesWhenThreeQuartersFull) {
    KernelTable();
    ObjHashReset(16);
    uint32_t cap = ObjHashCapacity();
    // As many keys as slots, whatever capacity the reset chose, are bound to pass the
    // three-quarter mark.
    std::vector<long> objects(cap);
    for (long& o : objects) ObjHashInsert(&o, &o);
    EXPECT_GT(ObjHashCapacity(), cap);
    for (long& o : objects) EXPECT_EQ(static_cast<void*>(&o), ObjHashLookup(&o));
    ObjHashReset(16);
}

}  // namespace
