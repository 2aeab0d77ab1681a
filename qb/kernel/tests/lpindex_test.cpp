// LP index tables: the merged per-class lists (parents first, declaration order), the once-only
// build, the member positions and the slot 5 reset of a bucket's index members.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/lpindex.h"
#include "kernel/lpindex_int.h"
#include "kernel/methods.h"
#include "kernel/noderecords.h"
#include "kernel_test_util.h"

namespace {

// Compares the merged index lists with written-out names, counts and member offsets, then uses
// them to reset real records. Most tests read the shared runtime table through Runtime, which
// builds the class table first and picks the row by class id. One test builds a small table of its
// own from a made-up declaration and frees it again. The last tests check which index members a
// reset writes and which classes carry the shared reset function in their method slot.
std::vector<std::string> IndexNames(const LPIndexTable& t) {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < t.count; ++i) out.push_back(t.entries[i].name);
    return out;
}

// Returning a reference is sound because LPIndexTableInit hands back the same table on each call,
// as BuildingTwiceGivesTheSameTable checks.
const LPIndexTable& Runtime(int32_t classId) {
    KernelTable();
    return LPIndexTableInit(LPIndexDeclaration)[classId].table;
}

TEST(LPIndexTables, StorageDemandBktListsStorageEntriesThenItsOwn) {
    // The first nine names come from StorageBkt, whose own count is 9 in the cases below; the last
    // three are declared by the class itself, which makes 12.
    const std::vector<std::string> expected = {"iStorageOverV", "iStorageUnderV", "iStorageV",  "iConserveC",
                                               "iMaxC",         "iMinC",          "iSafetyUnderC", "iSafetyUnderV",
                                               "iStorageC",     "iBackorderV",    "iDemandFlowV", "iBackorderConserveC"};
    const LPIndexTable& t = Runtime(ClassStorageDemandBkt);
    EXPECT_EQ(expected, IndexNames(t));
    // The inherited entries address the StorageBkt part of the record.
    EXPECT_EQ(offsetof(StorageDemandBkt, base.iStorageOverV), t.entries[0].member);
    EXPECT_EQ(offsetof(StorageDemandBkt, iBackorderConserveC), t.entries[11].member);
    EXPECT_EQ(uint32_t{LPIndexColumn}, t.entries[0].kind);
    EXPECT_EQ(uint32_t{LPIndexRow}, t.entries[3].kind);
}

TEST(LPIndexTables, ReplicatorBktHasOneColumnThenSeventeenRows) {
    const LPIndexTable& t = Runtime(ClassReplicatorBkt);
    ASSERT_EQ(18u, t.count);
    EXPECT_STREQ("iFlowV", t.entries[0].name);
    EXPECT_EQ(uint32_t{LPIndexColumn}, t.entries[0].kind);
    for (uint32_t i = 1; i < 18; ++i) EXPECT_EQ(uint32_t{LPIndexRow}, t.entries[i].kind) << i;
    EXPECT_STREQ("iFlowC", t.entries[1].name);
    EXPECT_STREQ("rgiReplicatorC[0]", t.entries[2].name);
    EXPECT_STREQ("rgiReplicatorC[15]", t.entries[17].name);
    // Two entries precede the array, so element i is entry i + 2 and lies i * 4 bytes into it:
    // element 15 is entry 17, 60 bytes from the array's start.
    EXPECT_EQ(offsetof(ReplicatorBkt, rgiReplicatorC) + 15 * sizeof(int32_t), t.entries[17].member);
}

struct CountCase {
    int32_t classId;
    uint32_t count;
};

class LPIndexCounts : public ::testing::TestWithParam<CountCase> {};

TEST_P(LPIndexCounts, MergedCount) { EXPECT_EQ(GetParam().count, Runtime(GetParam().classId).count); }

// The name function runs while gtest registers the tests, before a test body has built the class
// table, so it calls KernelTable itself. The id at the end keeps the names unique even if two
// classes shared a name.
INSTANTIATE_TEST_SUITE_P(
    Classes, LPIndexCounts,
    ::testing::Values(CountCase{ClassSupplyBkt, 7}, CountCase{ClassMachineBkt, 6}, CountCase{ClassMachineDeltaBkt, 9},
                      CountCase{ClassStockBkt, 14}, CountCase{ClassStorageBkt, 9}, CountCase{ClassStorageCoverBkt, 20},
                      CountCase{ClassStorageCoverLocalBkt, 16}, CountCase{ClassBatchBkt, 9},
                      CountCase{ClassSeparatorLinkBkt, 6}, CountCase{ClassCrewBkt, 6}, CountCase{ClassToolBkt, 6},
                      // Nothing declared and no ancestor with entries.
                      CountCase{ClassBucket, 0}, CountCase{ClassProcessBkt, 0}, CountCase{ClassBlockBkt, 0},
                      CountCase{ClassPeriod, 0}, CountCase{ClassSupply, 0}, CountCase{ClassArc, 0},
                      CountCase{ClassSet, 0}, CountCase{ClassLimiterBkt, 0}, CountCase{ClassCurrencyBkt, 0}),
    [](const ::testing::TestParamInfo<CountCase>& info) { return std::string(KernelTable()[info.param.classId].name) + "_" + std::to_string(info.param.classId); });

TEST(LPIndexTables, SpellingsThatDifferBetweenClasses) {
    // The lookup is by position in the merged list, so an entry added or moved in a parent class
    // shifts these numbers as well.
    EXPECT_EQ("iOutFlowC", IndexNames(Runtime(ClassStorageCoverLocalBkt))[14]);
    EXPECT_EQ("iOutflowC", IndexNames(Runtime(ClassStorageCoverBkt))[4]);
    EXPECT_EQ("iConserveCd", IndexNames(Runtime(ClassStockBkt))[13]);
}

TEST(LPIndexTables, EveryRowIsItsClassAndEveryMemberLiesInsideTheRecord) {
    LPIndexClassTable* rows = LPIndexTableInit(LPIndexDeclaration);
    SysDesc* classes = KernelTable();
    for (int32_t id = 0; id < ClassCount; ++id) {
        EXPECT_EQ(id, rows[id].classId);
        // The instance size can be negative, and its magnitude is the record size: -200 would
        // stand for 200 bytes.
        auto size = static_cast<uint32_t>(classes[id].desc->instanceSize < 0 ? -classes[id].desc->instanceSize
                                                                           : classes[id].desc->instanceSize);
        // A reset writes four bytes at each listed offset, so the offset plus 4 must not pass the
        // end of the record.
        for (uint32_t i = 0; i < rows[id].table.count; ++i)
            EXPECT_LE(rows[id].table.entries[i].member + sizeof(int32_t), size) << classes[id].name;
    }
}

TEST(LPIndexTables, BuildingTwiceGivesTheSameTable) {
    LPIndexClassTable* first = LPIndexTableInit(LPIndexDeclaration);
    const LPIndexDesc* entries = first[ClassStorageDemandBkt].table.entries;
    LPIndexClassTable* second = LPIndexTableInit(LPIndexDeclaration);
    EXPECT_EQ(first, second);
    EXPECT_EQ(entries, second[ClassStorageDemandBkt].table.entries);
    // A second merge into the same rows would show here as a count above 12, even with the
    // pointers unchanged.
    EXPECT_EQ(12u, second[ClassStorageDemandBkt].table.count);
    // The build leaves no merge mark behind in the class table.
    for (int32_t id = 0; id < ClassCount; ++id) EXPECT_EQ(0u, KernelTable()[id].mark);
}

// A declaration giving Bucket itself an entry: a class two levels below gets grandparent, parent
// and own entries in that order, each once.
TEST(LPIndexTables, GrandparentEntriesComeFirstOnce) {
    KernelTable();
    static const LPIndexDesc bucketEntry[] = {{LPIndexColumn, "iBase", 0}};
    static const LPIndexDesc storageEntries[] = {{LPIndexRow, "iS1", 4}, {LPIndexRow, "iS2", 8}};
    static const LPIndexDesc demandEntry[] = {{LPIndexColumn, "iD", 12}};
    // The child is declared before its parent and grandparent, so the expected order can only come
    // from the class hierarchy and not from the order of the rows. The row with ClassCount ends
    // the list.
    const LPIndexClassTable decl[] = {{ClassStorageDemandBkt, {demandEntry, 1}},
                                      {ClassStorageBkt, {storageEntries, 2}},
                                      {ClassBucket, {bucketEntry, 1}},
                                      {ClassCount, {nullptr, 0}}};
    LPIndexClassTable* t = LPIndexBuildTable(decl);
    EXPECT_EQ((std::vector<std::string>{"iBase", "iS1", "iS2", "iD"}), IndexNames(t[ClassStorageDemandBkt].table));
    EXPECT_EQ((std::vector<std::string>{"iBase", "iS1", "iS2"}), IndexNames(t[ClassStorageBkt].table));
    // Period has no row here and still receives the entry of Bucket, its ancestor. In the runtime
    // table Bucket declares nothing, which is why the count for Period is 0 there. Node does not
    // descend from Bucket and gets nothing.
    EXPECT_EQ((std::vector<std::string>{"iBase"}), IndexNames(t[ClassPeriod].table));
    EXPECT_EQ(0u, t[ClassNode].table.count);
    LPIndexFreeTable(t);
}

TEST(LPIndexTables, ResetSetsExactlyTheListedMembersToMinusOne) {
    auto* b = Create<StorageDemandBkt>(ClassStorageDemandBkt);
    // These two members are not in the index list; their values must survive the reset, which
    // shows that it writes single members and does not fill the record.
    b->base.storage = 5.0;
    b->base.riskCostChanged = 7;
    VirtResetLPIndexes(Hdr(b));
    EXPECT_EQ(-1, b->base.iStorageOverV);
    EXPECT_EQ(-1, b->base.iStorageC);
    EXPECT_EQ(-1, b->iBackorderConserveC);
    EXPECT_EQ(5.0, b->base.storage);
    EXPECT_EQ(7, b->base.riskCostChanged);
    LSDeleteObj(KernelTable(), b, nullptr);

    auto* r = Create<ReplicatorBkt>(ClassReplicatorBkt);
    ResetObjLPIndexes(Hdr(r));
    for (int i = 0; i < ReplicatorRows; ++i) EXPECT_EQ(-1, r->rgiReplicatorC[i]);
    LSDeleteObj(KernelTable(), r, nullptr);
}

TEST(LPIndexTables, SlotFiveIsRegisteredOnBucketAndKeptWhereClassesHaveTheirOwn) {
    SysDesc* t = KernelTable();
    EXPECT_TRUE(LSHasMethod(t, ClassBucket, SlotResetLPIndexes));
    EXPECT_TRUE(LSHasMethod(t, ClassCurrencyBkt, SlotResetLPIndexes));
    // SupplyBkt has no reset of its own and ends up with the function registered on Bucket.
    // ProcessBkt and Period must not be given it, and Node, outside the Bucket branch, has no
    // method in the slot at all.
    EXPECT_EQ(reinterpret_cast<LSMethod>(ResetObjLPIndexes), LSMethodOf(t, ClassSupplyBkt, SlotResetLPIndexes));
    EXPECT_NE(reinterpret_cast<LSMethod>(ResetObjLPIndexes), LSMethodOf(t, ClassProcessBkt, SlotResetLPIndexes));
    EXPECT_NE(reinterpret_cast<LSMethod>(ResetObjLPIndexes), LSMethodOf(t, ClassPeriod, SlotResetLPIndexes));
    EXPECT_FALSE(LSHasMethod(t, ClassNode, SlotResetLPIndexes));
}

}  // namespace
