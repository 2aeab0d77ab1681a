// Tests of the delete walk: ownership by member kind, indexed objects, shared and cyclic
// references, the keep callback, the full-scan path, and the string and reference helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kernel/noderecords.h"
#include "kernel/objhash.h"
#include "kernel_test_util.h"

namespace {

// Builds small object graphs, deletes them and compares the allocator counters with the number of
// objects and blocks the graph should give up. The counters run for the whole process, so the
// fixture keeps a snapshot, and a test calls Restart after building its graph to measure the
// deletion alone. The builders make a commodity with two strings and an arc with three linked
// buckets, and the expected numbers follow from those shapes. After each test TearDown checks for
// wrong frees since the last snapshot and for an object hash left clean.
class DeleteWalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        table_ = KernelTable();
        start_ = KernelStats();
    }
    void TearDown() override {
        EXPECT_EQ(0, KernelStats().wrongFrees - start_.wrongFrees);
        // The hash has no capacity until something has set it up, and only then is there anything
        // to check.
        if (ObjHashCapacity()) {
            EXPECT_TRUE(ObjHashIsClean());
        }
    }
    int64_t ObjectsFreed() const { return KernelStats().objFrees - start_.objFrees; }
    int64_t BlocksFreed() const { return KernelStats().blockFrees - start_.blockFrees; }
    void Restart() { start_ = KernelStats(); }

    Commodity* NewCommodity(const char* name, bool indexed) {
        auto* c = Create<Commodity>(ClassCommodity);
        c->name = OwnedString(name);
        // The empty string is a block of its own too, so each commodity made here accounts for two
        // blocks.
        c->commodityId = OwnedString("");
        if (indexed) Hdr(c)->walk |= LSWalkIndexed;
        return c;
    }

    // An arc with three buckets in a doubly linked list, two owned strings and a commodity.
    Arc* NewArc(Commodity* commodity) {
        auto* arc = Create<Arc>(ClassArc);
        arc->name = OwnedString("a1");
        arc->mapArcColor = OwnedString("DEFAULT()");
        arc->commodity = commodity;
        Bucket* prev = nullptr;
        for (int k = 0; k < 3; ++k) {
            auto* b = Create<Bucket>(ClassArcBkt);
            // The owner points back at the arc. The walk must not follow it, or deleting one
            // bucket would take the whole arc; BucketDoesNotTakeItsOwnerWithIt relies on this.
            b->owner = Hdr(arc);
            b->base.base.prev = Hdr(prev);
            if (prev)
                prev->base.base.next = Hdr(b);
            else
                arc->firstBucket = b;
            prev = b;
        }
        arc->lastBucket = prev;
        arc->currentBucket = arc->firstBucket;
        return arc;
    }

    SysDesc* table_ = nullptr;
    AllocStats start_;
};

TEST_F(DeleteWalkTest, ArcFreesItsBucketsAndStringsButNotItsIndexedCommodity) {
    Commodity* c = NewCommodity("steel", true);
    Arc* arc = NewArc(c);
    Restart();
    LSDeleteObj(table_, arc, nullptr);
    // The arc and its three buckets make 4 objects, and its name and colour make 2 blocks. The
    // commodity keeps its own two strings because the walk passes over indexed objects.
    EXPECT_EQ(4, ObjectsFreed());
    EXPECT_EQ(2, BlocksFreed());
    EXPECT_TRUE(IsLiveObject(c));
    EXPECT_EQ(LSWalkIndexed, Hdr(c)->walk);  // no mark left behind
    EXPECT_EQ(nullptr, Hdr(c)->walkLink);
    EXPECT_STREQ("steel", c->name);

    // The same shape deleted as a whole frees the commodity and its strings too.
    Arc* arc2 = NewArc(c);
    Restart();
    LSDeleteObjAll(table_, arc2);
    EXPECT_EQ(5, ObjectsFreed());
    EXPECT_EQ(4, BlocksFreed());
}

TEST_F(DeleteWalkTest, NullObjectDoesNothing) {
    LSDeleteObj(table_, nullptr, nullptr);
    LSDeleteObjAll(table_, nullptr);
    EXPECT_EQ(0, ObjectsFreed());
}

TEST_F(DeleteWalkTest, SkipIndexedIsBackOnAfterDeleteAll) {
    Commodity* c = NewCommodity("kept", true);
    Arc* first = NewArc(c);
    LSDeleteObjAll(table_, NewArc(NewCommodity("gone", true)));
    Restart();
    // LSDeleteObjAll has just freed an indexed commodity. If that mode stayed on, this plain
    // delete would free c as well.
    LSDeleteObj(table_, first, nullptr);
    EXPECT_TRUE(IsLiveObject(c));
    Hdr(c)->walk = 0;
    LSDeleteObj(table_, c, nullptr);
    EXPECT_FALSE(IsLiveObject(c));
}

TEST_F(DeleteWalkTest, ManyOwnedBlocksTakeTheFullScanPath) {
    // 150 commodities chained through next, each with four strings: 150 objects and 600 blocks,
    // well past the 512 collected entries.
    Commodity* head = nullptr;
    std::vector<void*> all;
    for (int i = 0; i < 150; ++i) {
        Commodity* c = NewCommodity("n", false);
        c->description = OwnedString("description");
        c->family = OwnedString("");
        // Each new commodity points at the one before, so the last one made is the head and
        // reaches all 150.
        c->base.base.next = Hdr(head);
        head = c;
        all.push_back(c);
    }
    Restart();
    LSDeleteObj(table_, head, nullptr);
    EXPECT_EQ(150, ObjectsFreed());
    EXPECT_EQ(600, BlocksFreed());
    for (void* p : all) EXPECT_FALSE(IsLiveObject(p));
    EXPECT_EQ(0, ObjHashCount());
}

TEST_F(DeleteWalkTest, ArrayMembersAreReleasedAsBlocks) {
    auto* q = Create<QueryNatural>(ClassQueryNatural);
    const LSAllocators& a = LSGetAllocators();
    // The array has to come from the installed block allocator, or its release would count as a
    // wrong free. It is a single block, so the three cells still give one release.
    q->cells = static_cast<QueryCell*>(a.blockAlloc(sizeof(QueryCell) * 3));
    q->cellCount = 3;
    Restart();
    LSDeleteObj(table_, q, nullptr);
    EXPECT_EQ(1, ObjectsFreed());
    EXPECT_EQ(1, BlocksFreed());
}

TEST_F(DeleteWalkTest, SharedStringIsReleasedOnce) {
    Commodity* a = NewCommodity("shared", false);
    Commodity* b = NewCommodity("own", false);
    LoadSave* sharedBlock = reinterpret_cast<LoadSave*>(a->name);
    // The string that b started with is released by hand before its pointer is overwritten. This
    // happens before Restart, so it does not show in the counts below.
    LSGetAllocators().blockFree(b->name);
    b->name = a->name;
    a->base.base.next = Hdr(b);
    Restart();
    LSDeleteObj(table_, a, nullptr);
    EXPECT_EQ(2, ObjectsFreed());
    EXPECT_EQ(3, BlocksFreed());  // the shared name and the two ids
    EXPECT_FALSE(IsLiveBlock(sharedBlock));
}

TEST_F(DeleteWalkTest, CyclesAndObjectsReachedTwiceAreFreedOnce) {
    // prev/next cycle of three links, and a graph whose first and last node are the same node.
    auto* l1 = Create<Link>(ClassLink);
    auto* l2 = Create<Link>(ClassLink);
    auto* l3 = Create<Link>(ClassLink);
    l1->next = Hdr(l2), l2->next = Hdr(l3), l3->next = Hdr(l1);
    l1->prev = Hdr(l3), l2->prev = Hdr(l1), l3->prev = Hdr(l2);
    Restart();
    // Starts in the middle of the ring, so both directions lead back to links already visited; a
    // link freed twice would count as a wrong free.
    LSDeleteObj(table_, l2, nullptr);
    EXPECT_EQ(3, ObjectsFreed());

    auto* g = Create<Graph>(ClassGraph);
    auto* n = Create<Supply>(ClassSupply);
    n->base.name = OwnedString("node");
    g->firstNode = &n->base;
    g->lastNode = &n->base;
    Restart();
    LSDeleteObj(table_, g, nullptr);
    EXPECT_EQ(2, ObjectsFreed());
    EXPECT_EQ(1, BlocksFreed());
}

int KeepAll(LoadSave*) { return 1; }

TEST_F(DeleteWalkTest, KeepEverythingReleasesOnlyStringsAndBlocks) {
    Commodity* c = NewCommodity("steel", true);
    Arc* arc = NewArc(c);
    Bucket* b1 = arc->firstBucket;
    Restart();
    LSDeleteObj(table_, arc, KeepAll);
    // A non-zero answer from the callback keeps an object but not its strings. Their pointers are
    // set to null, so the later LSDeleteObjAll does not release them a second time.
    EXPECT_EQ(0, ObjectsFreed());
    EXPECT_EQ(2, BlocksFreed());
    EXPECT_EQ(nullptr, arc->name);
    EXPECT_EQ(nullptr, arc->mapArcColor);
    // Object pointers stay as they were; nothing stays marked or on a walk stack.
    EXPECT_EQ(b1, arc->firstBucket);
    EXPECT_EQ(c, arc->commodity);
    for (LoadSave* o : {Hdr(arc), Hdr(arc->firstBucket), Hdr(arc->lastBucket), Hdr(b1->base.base.next)}) {
        EXPECT_EQ(0, o->walk);
        EXPECT_EQ(nullptr, o->walkLink);
    }
    LSDeleteObjAll(table_, arc);
    EXPECT_EQ(5, ObjectsFreed());
}

// The keep callback receives only the object, so the one to keep has to be passed through a
// global.
LoadSave* g_keepOnly = nullptr;
int KeepOne(LoadSave* o) { return o == g_keepOnly; }

TEST_F(DeleteWalkTest, KeptObjectBecomesATombstoneUntilItsReferencesAreCleared) {
    Arc* arc = NewArc(nullptr);
    Bucket* middle = reinterpret_cast<Bucket*>(arc->firstBucket->base.base.next);
    middle->name = OwnedString("10");
    g_keepOnly = Hdr(middle);
    Restart();
    LSDeleteObj(table_, arc, KeepOne);
    // The arc and the two outer buckets go. The 3 blocks are the arc's two strings and the name of
    // the kept bucket, which is lost although the bucket stays.
    EXPECT_EQ(3, ObjectsFreed());
    EXPECT_EQ(3, BlocksFreed());
    ASSERT_TRUE(IsLiveObject(middle));
    EXPECT_EQ(nullptr, middle->name);
    EXPECT_EQ(0, Hdr(middle)->walk);
    // Its neighbours are gone: clear the references before deleting the tombstone.
    LSClearRefs(table_, middle, 0);
    EXPECT_EQ(nullptr, middle->base.base.prev);
    EXPECT_EQ(nullptr, middle->base.base.next);
    LSDeleteObj(table_, middle, nullptr);
    EXPECT_EQ(4, ObjectsFreed());
}

TEST_F(DeleteWalkTest, DupStringsGivesTheCopyItsOwnStrings) {
    Commodity* c = NewCommodity("steel", false);
    auto* copy = Create<Commodity>(ClassCommodity);
    // The byte copy shares its string pointers with c. LSDupStrings must run before either one is
    // deleted, or both would release the same blocks.
    std::memcpy(static_cast<void*>(copy), c, sizeof(Commodity));
    LSDupStrings(table_, copy);
    EXPECT_NE(c->name, copy->name);
    EXPECT_STREQ("steel", copy->name);
    EXPECT_EQ(8u, BlockSize(copy->name));         // short strings get at least 8 bytes
    EXPECT_EQ(8u, BlockSize(copy->commodityId));  // the empty string too
    EXPECT_EQ(nullptr, copy->family);
    Restart();
    LSFreeStrings(table_, copy);
    EXPECT_EQ(2, BlocksFreed());
    EXPECT_EQ(nullptr, copy->name);
    EXPECT_EQ(nullptr, copy->commodityId);
    LSDeleteObj(table_, copy, nullptr);
    LSDeleteObj(table_, c, nullptr);
}

TEST_F(DeleteWalkTest, ClearRefsWithStringsClearsEveryMemberAndFreesNothing) {
    Arc* arc = NewArc(nullptr);
    Bucket* b1 = arc->firstBucket;
    // LSClearRefs with 1 also nulls the string pointers without releasing them, so the test saves
    // them first and frees them itself at the end.
    char* name = arc->name;
    char* color = arc->mapArcColor;
    Restart();
    LSClearRefs(table_, arc, 1);
    EXPECT_EQ(0, BlocksFreed());
    EXPECT_EQ(nullptr, arc->name);
    EXPECT_EQ(nullptr, arc->firstBucket);
    EXPECT_EQ(nullptr, arc->currentBucket);
    LSDeleteObj(table_, arc, nullptr);
    EXPECT_EQ(1, ObjectsFreed());
    // Free what the cleared arc no longer owns.
    LSGetAllocators().blockFree(name);
    LSGetAllocators().blockFree(color);
    // The buckets are still linked to each other, so deleting the first takes the other two: 1 arc
    // and 3 buckets make 4.
    LSDeleteObj(table_, b1, nullptr);
    EXPECT_EQ(4, ObjectsFreed());
}

TEST_F(DeleteWalkTest, BucketDoesNotTakeItsOwnerWithIt) {
    Arc* arc = NewArc(nullptr);
    Bucket* last = arc->lastBucket;
    Bucket* before = reinterpret_cast<Bucket*>(last->base.base.prev);
    // The bucket is unlinked on both sides, since a remaining prev or next would lead the walk
    // into its neighbours. Its owner still points at the arc, and that is the reference under
    // test.
    before->base.base.next = nullptr;
    arc->lastBucket = before;
    last->base.base.prev = nullptr;
    Restart();
    LSDeleteObj(table_, last, nullptr);
    EXPECT_EQ(1, ObjectsFreed());
    EXPECT_TRUE(IsLiveObject(arc));
    LSDeleteObj(table_, arc, nullptr);
}

}  // namespace
