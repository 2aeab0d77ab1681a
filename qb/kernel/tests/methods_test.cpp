// Tests of class method dispatch: the node type tables behind slots 12, 15 and 16, the bucket
// accessors, LSHasMethod, the pure-slot coverage of every concrete class and the aborting defaults.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "kernel/methods.h"
#include "kernel/noderecords.h"
#include "kernel/nodetypes.h"
#include "kernel/slotbodies_int.h"
#include "kernel_test_util.h"

namespace {

// Checks that a call through a Virt function reaches the body that the object's class should have.
// The object's classId selects a method array in the process table, the slot selects an entry, and
// the tests compare the answer with NodeTypeTable, with listed cases or with the entry itself.
// Further tests cover what happens when no usable body exists: pure, unset and pending slots. The
// last test installs a body in the shared table and must restore the old entries, because the
// other tests use the same table.
class NodeTypeTest : public ::testing::TestWithParam<NodeTypeInfo> {};

// Runs once per row of NodeTypeTable, so a new node type is tested as soon as its row is added.
// Each answer is compared with the row, and the row's parent with the class table.
TEST_P(NodeTypeTest, SlotsAnswerFromTheNodeTypeTable) {
    const NodeTypeInfo& t = GetParam();
    SysDesc* table = KernelTable();
    LoadSave* node = LSCreateObj(table, t.classId);
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(static_cast<uint32_t>(t.parentId), table[t.classId].desc->parent);
    // For node classes the direct lookup and the dispatched call must agree. They differ
    // elsewhere: for a class without buckets the lookup gives -1, while the dispatched call
    // aborts.
    EXPECT_EQ(t.bucketClass, GetObjBucketClass(node));
    EXPECT_EQ(t.bucketClass, VirtBucketClass(node));
    EXPECT_EQ(t.attachLinkClass, VirtAttachLinkClass(node));
    EXPECT_EQ(t.nodeKind, VirtNodeKind(node, nullptr));
    EXPECT_TRUE(ClassDerivesFrom(t.bucketClass, ClassBucket));
    EXPECT_TRUE(ClassIsA(t.attachLinkClass, ClassAttachLink));
    // A new node's members are zero, so it has no first bucket yet.
    EXPECT_EQ(nullptr, VirtFirstBucket(node));
    LSDeleteObj(table, node, nullptr);
}

INSTANTIATE_TEST_SUITE_P(AllNodeTypes, NodeTypeTest, ::testing::ValuesIn(NodeTypeTable),
                         [](const ::testing::TestParamInfo<NodeTypeInfo>& info) {
                             // Class names can repeat in the table, so the id is appended to keep
                             // test names unique, as GoogleTest requires. This runs while tests
                             // are being registered, so the class table is built before the first
                             // test body starts.
                             return std::string(KernelTable()[info.param.classId].name) + "_" +
                                    std::to_string(info.param.classId);
                         });

TEST(NodeTypes, TableCoversEveryNodeClassOnce) {
    SysDesc* table = KernelTable();
    std::set<int32_t> listed;
    // The set drops repeated ids, so a class listed twice would leave it smaller than the number
    // of rows.
    for (const NodeTypeInfo& t : NodeTypeTable) listed.insert(t.classId);
    EXPECT_EQ(static_cast<size_t>(NodeTypeCount), listed.size());
    for (int32_t id = 0; id < ClassCount; ++id) {
        // ClassDerivesFrom is false for ClassNode itself, and the size check keeps out any
        // abstract class below it.
        bool concreteNode = ClassDerivesFrom(id, ClassNode) && table[id].desc->instanceSize > 0;
        // The comparison works both ways: a node class without a row fails, and so does a row for
        // a class that is not a concrete node.
        EXPECT_EQ(concreteNode, listed.count(id) == 1) << table[id].name;
        EXPECT_EQ(concreteNode, FindNodeType(id) != nullptr) << table[id].name;
    }
}

// Pairs an owner class with the class of its buckets; -1 stands for a class that has none.
struct BucketClassCase {
    int32_t classId;
    int32_t bucketClass;
};

void PrintTo(const BucketClassCase& c, std::ostream* os) { *os << KernelTable()[c.classId].name; }

class BucketClassTest : public ::testing::TestWithParam<BucketClassCase> {};

TEST_P(BucketClassTest, GetObjBucketClass) {
    LoadSave* o = LSCreateObj(KernelTable(), GetParam().classId);
    EXPECT_EQ(GetParam().bucketClass, GetObjBucketClass(o));
    LSDeleteObj(KernelTable(), o, nullptr);
}

// Nodes, arcs, links and currencies own buckets. Commodity, the base AttachLink, a bucket and the
// root do not, and must give -1 instead of aborting.
INSTANTIATE_TEST_SUITE_P(Owners, BucketClassTest,
                         ::testing::Values(BucketClassCase{ClassControllerSingle, ClassControllerBkt},
                                           BucketClassCase{ClassStorageDemand, ClassStorageDemandBkt},
                                           BucketClassCase{ClassMachineDelta, ClassMachineDeltaBkt},
                                           BucketClassCase{ClassArc, ClassArcBkt},
                                           BucketClassCase{ClassPALink, ClassPALinkBkt},
                                           BucketClassCase{ClassBlenderLink, ClassBlenderLinkBkt},
                                           BucketClassCase{ClassCALink, ClassCALinkBkt},
                                           BucketClassCase{ClassSeparatorLink, ClassSeparatorLinkBkt},
                                           BucketClassCase{ClassCurrency, ClassCurrencyBkt},
                                           BucketClassCase{ClassCommodity, -1},
                                           BucketClassCase{ClassAttachLink, -1},
                                           BucketClassCase{ClassSupplyBkt, -1},
                                           BucketClassCase{ClassRoot, -1}));

TEST(GetObjBucketClass, ClassIdOutsideTheTable) {
    KernelTable();
    // A header on the stack is enough, since only classId is needed for the lookup. It did not
    // come from LSCreateObj, so it must not go to LSDeleteObj.
    LoadSave fake{ClassCount, 0, nullptr, 0};
    EXPECT_EQ(-1, GetObjBucketClass(&fake));
    fake.classId = -1;
    EXPECT_EQ(-1, GetObjBucketClass(&fake));
    EXPECT_EQ(-1, GetObjBucketClass(nullptr));
}

TEST(BucketAccessors, FirstAndCurrentBucketOfEveryOwnerKind) {
    SysDesc* table = KernelTable();
    auto* b1 = Create<Bucket>(ClassCALinkBkt);
    auto* b2 = Create<Bucket>(ClassCALinkBkt);
    auto* link = Create<CALink>(ClassCALink);
    link->base.firstBucket = b1;
    // First and current are set to different buckets, so an accessor that read the wrong field
    // would be noticed.
    link->base.currentBucket = b2;
    EXPECT_EQ(Hdr(b1), VirtFirstBucket(Hdr(link)));
    EXPECT_EQ(Hdr(b2), VirtCurrentBucket(Hdr(link)));
    auto* pa = Create<PALink>(ClassPALink);
    // b1 and b2 are shared between several owners here, which real ownership would not allow; the
    // clean-up below has to take account of it.
    pa->base.firstBucket = b2;
    EXPECT_EQ(Hdr(b2), VirtFirstBucket(Hdr(pa)));
    auto* cur = Create<Currency>(ClassCurrency);
    cur->firstBucket = b1;
    cur->currentBucket = b1;
    EXPECT_EQ(Hdr(b1), VirtCurrentBucket(Hdr(cur)));
    auto* arc = Create<Arc>(ClassArc);
    // Only the current bucket is set. The first-bucket accessor must still return null, so neither
    // accessor falls back on the other.
    arc->currentBucket = b2;
    EXPECT_EQ(Hdr(b2), VirtCurrentBucket(Hdr(arc)));
    EXPECT_EQ(nullptr, VirtFirstBucket(Hdr(arc)));
    // Deleting an object also deletes what it owns. The references of these three are cleared
    // first so that the shared buckets stay alive for link, which still points to them.
    for (void* o : {static_cast<void*>(pa), static_cast<void*>(cur), static_cast<void*>(arc)}) {
        LSClearRefs(table, o, 0);
        LSDeleteObj(table, o, nullptr);
    }
    // link goes last with its pointers intact and takes the buckets with it, so they are freed
    // once. The check on b2 confirms it.
    LSDeleteObj(table, link, nullptr);
    EXPECT_FALSE(IsLiveObject(b2));
}

// A class, a slot and the expected answer, 1 when a real body is present and 0 otherwise.
struct HasMethodCase {
    int32_t classId;
    uint32_t slot;
    int expected;
};

void PrintTo(const HasMethodCase& c, std::ostream* os) { *os << "class" << c.classId << "_slot" << c.slot; }

class HasMethodTest : public ::testing::TestWithParam<HasMethodCase> {};

TEST_P(HasMethodTest, Answers) {
    EXPECT_EQ(GetParam().expected, LSHasMethod(KernelTable(), GetParam().classId, GetParam().slot));
}

// A body that merely returns 0 still counts as a method, but pure and unset entries do not. Slot
// 200 lies past the end of Supply's array, and ClassNone and ClassCount are no classes, so these
// three check that the lookup tests its bounds before indexing.
INSTANTIATE_TEST_SUITE_P(Cases, HasMethodTest,
                         ::testing::Values(HasMethodCase{ClassBucket, SlotValidateChange, 0},      // pure
                                           HasMethodCase{ClassWorkingBkt, SlotValidateChange, 1},  // returns 0
                                           HasMethodCase{ClassNode, SlotInit, 0},
                                           HasMethodCase{ClassSupply, SlotInit, 1},
                                           HasMethodCase{ClassCommodity, SlotBucketClass, 0},
                                           HasMethodCase{ClassControllerSingle, SlotBucketClass, 1},
                                           HasMethodCase{ClassSupply, SlotMakePeriodCurrent, 1},  // period methods of Node
                                           HasMethodCase{ClassSupply, SlotDropLPEntries, 0},  // unset
                                           HasMethodCase{ClassGraph, SlotInit, 0},  // no method array
                                           HasMethodCase{ClassSupply, 200, 0},
                                           HasMethodCase{ClassNone, SlotInit, 0},
                                           HasMethodCase{ClassCount, SlotInit, 0}));

TEST(PureSlots, EveryConcreteClassHasAnEntryForEachInheritedPureSlot) {
    SysDesc* table = KernelTable();
    // Lists, for each abstract base, the slots that its concrete classes have to fill. A new pure
    // slot must be added here to be covered.
    const std::pair<int32_t, std::vector<uint32_t>> bases[] = {
        {ClassNode, {SlotInit, SlotDrawIcon, SlotGenCostsAndBounds, SlotGenConstraints, SlotSetStartBasis,
                     SlotCopySolution}},
        {ClassBucket, {SlotInit, SlotValidateChange}}};
    for (const auto& [base, slots] : bases) {
        for (int32_t id = 0; id < ClassCount; ++id) {
            // The base itself is skipped, because its own entries are the pure ones.
            if (!ClassDerivesFrom(id, base)) continue;
            ASSERT_GT(table[id].desc->instanceSize, 0) << table[id].name;
            for (uint32_t s : slots) {
                EXPECT_TRUE(LSHasMethod(table, id, s)) << table[id].name << " slot " << s;
                // The entry must come from a class below the base, though not necessarily from
                // this one. StorageDemandBkt, for instance, may use the body of StorageBkt.
                EXPECT_NE(static_cast<uint32_t>(base), table[id].desc->methods[s].id);
            }
        }
    }
}

TEST(PureSlots, PendingRowsAreTheRegisteredPlaceholders) {
    SysDesc* table = KernelTable();
    // Slot and function are kept as a pair, so a placeholder that is registered under the wrong
    // slot does not count as found.
    std::set<std::pair<uint32_t, LSMethod>> registered;
    for (int32_t id = 0; id < ClassCount; ++id)
        for (uint32_t s = 0; s < table[id].desc->methodCount; ++s)
            registered.insert({s, table[id].desc->methods[s].function});
    // An empty list would let the loop below pass without checking anything.
    ASSERT_GT(PendingSlotRowCount, 0u);
    for (uint32_t i = 0; i < PendingSlotRowCount; ++i) {
        const PendingSlotRow& r = PendingSlotRows[i];
        EXPECT_TRUE(registered.count({r.slot, r.function})) << r.className << " slot " << r.slot;
    }
}

TEST(Dispatch, ConstantBodiesAndReturnValues) {
    // Dispatch needs only the header, so the objects in this test are held as plain LoadSave
    // pointers whatever their class.
    auto* working = Create<LoadSave>(ClassWorking);
    EXPECT_EQ(0, VirtGenCostsAndBounds(nullptr, working));
    EXPECT_EQ(0, VirtSetStartBasis(working, nullptr));
    EXPECT_EQ(0, VirtAddCostTotals(working));
    EXPECT_EQ(0, VirtScaleUom(working, -1, 2.0));
    LSDeleteObj(KernelTable(), working, nullptr);
    auto* limiterBkt = Create<LoadSave>(ClassLimiterBkt);
    // Here the answer is 1, whereas Period gives 0 for the same call below, so the result depends
    // on the class and not on a common default.
    EXPECT_EQ(1, VirtValidateChange(limiterBkt, nullptr));
    EXPECT_EQ(0, VirtIsAtBound(limiterBkt, 1, 0, -1));
    EXPECT_EQ(0, VirtCheckAlerts(limiterBkt, "Supply", 0));
    LSDeleteObj(KernelTable(), limiterBkt, nullptr);
    auto* period = Create<LoadSave>(ClassPeriod);
    EXPECT_EQ(0, VirtResetLPIndexes(period));
    EXPECT_EQ(0, VirtValidateChange(period, nullptr));
    LSDeleteObj(KernelTable(), period, nullptr);
}

using DispatchDeathTest = ::testing::Test;

TEST(DispatchDeathTest, UnsetSlotAbortsWithTheNullMessage) {
    auto* commodity = Create<LoadSave>(ClassCommodity);
    // The abort happens in a child process, so commodity still exists here afterwards and has to
    // be deleted.
    EXPECT_DEATH(VirtMakePeriodCurrent(commodity, nullptr),
                 "LSNullVirtual: someone called a null virtual function! bye\\.");
    EXPECT_DEATH(VirtBucketClass(commodity), "LSNullVirtual: someone called a null virtual function! bye\\.");
    LSDeleteObj(KernelTable(), commodity, nullptr);
}

TEST(DispatchDeathTest, PureDefaultAborts) {
    // Called directly because no object can lead to it: abstract classes cannot be created, and
    // the table build aborts when a concrete class leaves a pure slot open.
    EXPECT_DEATH(LSPureVirtual(), "LSPureVirtual: someone called a pure virtual function! bye\\.");
}

TEST(DispatchDeathTest, PendingSlotNamesItsSlotAndClass) {
    auto* supply = Create<LoadSave>(ClassSupply);
    // A pending slot holds a placeholder that prints its slot and class and then aborts.
    // LSHasMethod still reports it as present, so that answer does not promise that the call will
    // return.
    EXPECT_DEATH(VirtGenCostsAndBounds(nullptr, supply), "pending slot 6 of Supply\n");
    LSDeleteObj(KernelTable(), supply, nullptr);
    auto* bkt = Create<LoadSave>(ClassStorageDemandBkt);
    // Compares function addresses without calling them, which shows inheritance even where the
    // body itself could not run.
    EXPECT_EQ(LSMethodOf(KernelTable(), ClassStorageDemandBkt, SlotValidateChange),
              LSMethodOf(KernelTable(), ClassStorageBkt, SlotValidateChange));  // inherited body
    LSDeleteObj(KernelTable(), bkt, nullptr);
}

}  // namespace

namespace {
// Its parameters match the slot's signature, since the function is cast to LSMethod. The test
// compares its address and does not call it.
uint8_t InstalledIsAtBound(LoadSave*, int32_t, int32_t, int32_t) { return 7; }
}

TEST(LSSetMethodTest, InstalledBodyReachesHeirsButNotOwnBodies) {
    SysDesc* table = KernelTable();
    // Keeps each class's entry for this slot, both to tell inherited bodies from own ones after
    // the change and to restore the table at the end. Classes whose array does not reach the slot
    // are left out.
    std::vector<std::pair<int32_t, LSMethodEntry>> before;
    for (int32_t c = 0; c < ClassCount; ++c)
        if (table[c].desc && SlotIsAtBound < table[c].desc->methodCount)
            before.emplace_back(c, table[c].desc->methods[SlotIsAtBound]);
    ASSERT_TRUE(LSSetMethod(table, ClassBucket, SlotIsAtBound, reinterpret_cast<LSMethod>(InstalledIsAtBound)));
    int heirs = 0;
    for (const auto& [c, old] : before) {
        const LSMethodEntry& now = table[c].desc->methods[SlotIsAtBound];
        // The test must use the saved id: it tells whose body was in force before the change. An
        // entry that named ClassBucket was Bucket's own or inherited from it, and has to follow
        // the new body.
        bool inherited = ClassIsA(c, ClassBucket) && old.id == static_cast<uint32_t>(ClassBucket);
        if (inherited) {
            ++heirs;
            EXPECT_EQ(reinterpret_cast<LSMethod>(InstalledIsAtBound), now.function) << table[c].name;
        } else {
            EXPECT_EQ(old.function, now.function) << table[c].name;    // own bodies stay (SupplyBkt)
        }
    }
    // Bucket counts itself as one, so more than one is needed to prove that at least one derived
    // class received the body.
    EXPECT_GT(heirs, 1);
    // A class id past the table must be refused with false rather than written to.
    EXPECT_FALSE(LSSetMethod(table, ClassCount, SlotIsAtBound, reinterpret_cast<LSMethod>(InstalledIsAtBound)));
    // The table lives as long as the process, so without this step later tests would dispatch to
    // the installed body. The cast is needed because descriptors expose their entries as const.
    for (const auto& [c, old] : before)    // leave the process table as it was
        const_cast<LSMethodEntry&>(table[c].desc->methods[SlotIsAtBound]) = old;
}
