// Sets: the member list order and its operations, membership by kind with counts and tombstones,
// the walks, creation/lookup/rename/delete through the name index, the working-selection
// operations and the "CAM Set" texts, on a small hand-built model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "kernel/methods.h"
#include "kernel/notify.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "kernel/sets.h"
#include "kernel_test_util.h"

namespace {

// Tests index buckets up to [2] and expect totals such as 3 for one node or 6 for two, so changing
// this number means changing them as well.
constexpr int kPeriods = 3;

// The cast is unchecked: pass only objects that begin with an Element, such as the buckets whose
// flags and setCount are read through it.
Element* El(void* o) { return static_cast<Element*>(o); }

// The members of a member list in list order.
std::vector<LoadSave*> ListMembers(Set* set) {
    // Reads the level 0 chain directly instead of using one of the walks, so the result shows the
    // raw list, with members not yet purged still in it.
    std::vector<LoadSave*> out;
    for (LoadSave* n = set->heads[0]; n; n = SetNodeNext(n)) out.push_back(SetNodeMember(n));
    return out;
}

// The context is the vector to fill. Returning 0 lets the walk go on to the next member.
int Collect(void* context, void* object) {
    static_cast<std::vector<LoadSave*>*>(context)->push_back(static_cast<LoadSave*>(object));
    return 0;
}

// Runs any of the walks that share this signature with the same collector. A walk is not a plain
// read: it can drop deleted members from the list it passes over.
std::vector<LoadSave*> Walk(void (*walk)(Graph*, Set*, SetWalkFn, void*), Graph* g, Set* set) {
    std::vector<LoadSave*> out;
    walk(g, set, Collect, &out);
    return out;
}

// A model root with a top graph; nodes and arcs get kPeriods buckets, the second one current.
class SetsTest : public ::testing::Test {
protected:
    // Order matters here: the calls that may allocate something lasting on first use come before
    // the snapshot in `start`, and the model itself comes after it, so TearDown counts only what
    // the test made.
    void SetUp() override {
        KernelTable();
        // The delete walk's process-wide pointer hash is allocated on first use and kept.
        LSDeleteObj(KernelTable(), LSCreateObj(KernelTable(), ClassCommodity), nullptr);
        NotInASetText();
        start = KernelStats();
        root = Create<Root>(ClassRoot);
        root->topGraph = Create<Graph>(ClassGraph);
        SetCurrentModelRoot(root);
    }
    // Deleting the root has to release the graph, nodes, arcs and sets linked to it. Objects a
    // test creates without linking them to the root must be deleted by that test, or the balance
    // below fails.
    void TearDown() override {
        DropSetIndex(root);
        SetCurrentModelRoot(nullptr);
        LSDeleteObj(KernelTable(), root, nullptr);
        AllocStats end = KernelStats();
        // Every object and string made by the test is released again: no tombstone is left behind.
        EXPECT_EQ(start.objAllocs - start.objFrees, end.objAllocs - end.objFrees);
        // Live counts (allocations minus frees) are compared rather than totals, since a test may
        // allocate and free any number of blocks in between.
        EXPECT_EQ(start.blockAllocs - start.blockFrees, end.blockAllocs - end.blockFrees);
        EXPECT_EQ(0, end.wrongFrees);
    }

    // Expects an owner without buckets, because firstBucket is simply overwritten. It builds a
    // chain linked both ways, with currentBucket at index 1, so that tests can tell the current
    // bucket from the first and the last.
    template <typename Owner>
    void AddBuckets(Owner* owner, int32_t bucketClass) {
        LoadSave* prev = nullptr;
        for (int k = 0; k < kPeriods; ++k) {
            auto* b = reinterpret_cast<Bucket*>(LSCreateObj(KernelTable(), bucketClass));
            b->owner = Hdr(owner);
            b->base.base.prev = prev;
            if (prev)
                reinterpret_cast<Link*>(prev)->next = Hdr(b);
            else
                owner->firstBucket = b;
            owner->lastBucket = b;
            if (k == 1) owner->currentBucket = b;
            prev = Hdr(b);
        }
    }
    // The class comes from classId while T only sets the type of the returned pointer.
    // AddNode(ClassMachine) therefore returns a Supply*, of which only the common node part should
    // be used.
    template <typename T = Supply>
    T* AddNode(int32_t classId, Graph* g = nullptr, const char* name = "n") {
        if (!g) g = root->topGraph;
        auto* n = Create<T>(classId);
        Node* node = reinterpret_cast<Node*>(n);
        node->name = OwnedString(name);
        AddBuckets(node, GetObjBucketClass(Hdr(n)));
        // Appending at the tail keeps graph order equal to creation order, which the expected walk
        // results depend on.
        node->base.base.prev = Hdr(g->lastNode);
        if (g->lastNode)
            g->lastNode->base.base.next = Hdr(n);
        else
            g->firstNode = node;
        g->lastNode = node;
        return n;
    }
    // The block and its inner graph point at each other, and the block set takes the block as its
    // argument, which already gives the block a setCount of 1. The name must not be in use by
    // another set, since CreateSet would return null and blockSet would stay empty.
    Block* AddBlock(const char* name, Graph* g = nullptr) {
        auto* b = AddNode<Block>(ClassBlock, g, name);
        b->graph = Create<Graph>(ClassGraph);
        b->graph->block = b;
        b->blockSet = CreateSet(root, name, BlockSet, reinterpret_cast<intptr_t>(b));
        return b;
    }
    // An arc entering `to`, kept in the graph's arc list and the node's incoming list.
    Arc* AddArc(Node* to, Graph* g = nullptr) {
        // Arcs are put at the front of both lists, so a later arc is met first. Only the incoming
        // side is linked; no source node is set.
        if (!g) g = root->topGraph;
        auto* a = Create<Arc>(ClassArc);
        AddBuckets(a, ClassArcBkt);
        a->base.base.next = Hdr(g->firstArc);
        if (g->firstArc) g->firstArc->base.base.prev = Hdr(a);
        else g->lastArc = a;
        g->firstArc = a;
        a->inNext = to->inFirst;
        to->inFirst = a;
        // With insertion at the front, the first arc ever added stays the last one, so inLast is
        // written once.
        if (!to->inLast) to->inLast = a;
        return a;
    }
    std::vector<LoadSave*> Buckets(void* owner) {
        std::vector<LoadSave*> out;
        // Goes through VirtFirstBucket so that nodes, blocks and arcs can be passed alike,
        // whatever their own layout.
        for (LoadSave* b = VirtFirstBucket(Hdr(owner)); b; b = reinterpret_cast<Link*>(b)->next) out.push_back(b);
        return out;
    }
    // The meaning of the argument depends on the kind: a flag bit for a mask set, a class id for a
    // type set, and an object to start with for link, structural and block sets.
    Set* Make(const char* name, int32_t kind, intptr_t argument = 0) { return CreateSet(root, name, kind, argument); }

    AllocStats start;
    Root* root = nullptr;
};

// ---- Member list.

TEST_F(SetsTest, MemberListStaysInCreationOrderWhateverTheInsertionOrder) {
    Set* s = Make("L", LinkSet);
    std::vector<Commodity*> objs;
    // Creation order gives rising serials, and the serial is the key the list is sorted by.
    for (int i = 0; i < 300; ++i) objs.push_back(Create<Commodity>(ClassCommodity));
    // A fixed permutation (i * 7 mod 300) so levels and order are exercised well beyond one level.
    for (int i = 0; i < 300; ++i) EXPECT_TRUE(InsertSetElement(s, Hdr(objs[(i * 7) % 300])));
    // A duplicate is refused and the list stays as it was, which the comparison below confirms.
    EXPECT_FALSE(InsertSetElement(s, Hdr(objs[5])));
    std::vector<LoadSave*> want;
    for (Commodity* c : objs) want.push_back(Hdr(c));
    EXPECT_EQ(want, ListMembers(s));
    // Taking out the even indices leaves 150 members, so removal is tried at the head and between
    // neighbours that stay.
    for (int i = 0; i < 300; i += 2) EXPECT_TRUE(RemoveSetElement(s, Hdr(objs[i])));
    EXPECT_FALSE(RemoveSetElement(s, Hdr(objs[0])));
    for (int i = 0; i < 300; ++i) EXPECT_EQ(i % 2 == 1, FindSetElement(s, Hdr(objs[i]))) << i;
    want.clear();
    for (int i = 1; i < 300; i += 2) want.push_back(Hdr(objs[i]));
    EXPECT_EQ(want, ListMembers(s));
    // Every higher level is a sorted sublist of the level below.
    for (int level = 1; level < SetSkipLevels; ++level) {
        // The strict comparison with the previous serial rules out duplicates as well as wrong
        // order. Starting at 0 relies on serials being greater than 0.
        uint64_t last = 0;
        for (LoadSave* n = s->heads[level]; n; n = ElLinkForwards(n)[level]) {
            // The class id of a list node tells how many levels it has, so a node found at index
            // `level` must have a class for at least level + 1 levels.
            EXPECT_GE(n->classId, ElLinkClassOfLevel(level + 1));
            EXPECT_GT(SetNodeMember(n)->serial, last);
            last = SetNodeMember(n)->serial;
        }
    }
    // Emptying the list must reset the heads of the higher levels too; a head left behind would
    // point at a released node.
    for (int i = 1; i < 300; i += 2) RemoveSetElement(s, Hdr(objs[i]));
    for (LoadSave* h : s->heads) EXPECT_EQ(nullptr, h);
    // The insert and remove calls used here work on the list alone and do not own the members, so
    // the commodities are deleted by hand.
    for (Commodity* c : objs) LSDeleteObj(KernelTable(), c, nullptr);
}

TEST_F(SetsTest, RebuildRestoresOrderAfterIdentitiesChange) {
    Set* s = Make("L", LinkSet);
    std::vector<Commodity*> objs;
    for (int i = 0; i < 20; ++i) {
        objs.push_back(Create<Commodity>(ClassCommodity));
        AddToSet(s, Hdr(objs.back()));
    }
    RebuildSetIndex(s);  // in order: nothing changes
    EXPECT_EQ(20u, ListMembers(s).size());
    // Reversed identities put the list out of order, as a load or a copy could.
    uint64_t first = Hdr(objs.front())->serial;
    // Both ends are read before the loop because the loop overwrites them.
    uint64_t last = Hdr(objs.back())->serial;
    // Mirrors the serials within their range: with 10 as the first and 29 as the last, 12 becomes
    // 29 - (12 - 10) = 27. They stay distinct, but the list is now exactly backwards.
    for (int i = 0; i < 20; ++i) Hdr(objs[i])->serial = last - (Hdr(objs[i])->serial - first);
    RebuildSetIndex(s);
    std::vector<LoadSave*> want;
    for (auto it = objs.rbegin(); it != objs.rend(); ++it) want.push_back(Hdr(*it));
    EXPECT_EQ(want, ListMembers(s));
    for (Commodity* c : objs) {
        EXPECT_TRUE(FindSetElement(s, Hdr(c)));
        // Rebuilding only reorders the list, so the membership count must still be 1 and not 2.
        EXPECT_EQ(1, c->base.setCount);
    }
    // Cleared before the commodities are deleted, so that no list still refers to them and their
    // counts are back at 0.
    ClearSet(root, s);
    for (Commodity* c : objs) {
        EXPECT_EQ(0, c->base.setCount);
        LSDeleteObj(KernelTable(), c, nullptr);
    }
}

// ---- Membership by kind.

TEST_F(SetsTest, LinkSetTakesTheBucketsOfANode) {
    auto* n = AddNode(ClassSupply);
    Set* s = Make("L", LinkSet);
    EXPECT_TRUE(AddToSet(s, Hdr(n)));
    // A link set replaces a node by its buckets: the three buckets are listed and counted, while
    // the node is neither a member nor counted.
    EXPECT_EQ(Buckets(n), ListMembers(s));
    EXPECT_FALSE(SetContains(s, Hdr(n)));
    EXPECT_EQ(0, n->base.base.setCount);
    for (LoadSave* b : Buckets(n)) EXPECT_EQ(1, El(b)->setCount);
    EXPECT_TRUE(AddToSet(s, Hdr(n)));  // already there: true, counts unchanged
    for (LoadSave* b : Buckets(n)) EXPECT_EQ(1, El(b)->setCount);
    EXPECT_EQ(3, CountSetMembers(root, s));
    // A single bucket can leave on its own, so a link set may hold just part of a node's buckets.
    RemoveFromSet(s, Buckets(n)[1]);
    EXPECT_EQ(0, El(Buckets(n)[1])->setCount);
    EXPECT_EQ(2, CountSetMembers(root, s));
}

TEST_F(SetsTest, StructuralSetHoldsOwnersOnce) {
    auto* n = AddNode(ClassSupply);
    Set* s = Make("S", StructuralSet);
    EXPECT_TRUE(AddToSet(s, Hdr(n)));
    // Unlike a link set, which answers true when a node's buckets are already there, a structural
    // set answers false for a repeated owner.
    EXPECT_FALSE(AddToSet(s, Hdr(n)));
    EXPECT_EQ(1, n->base.base.setCount);
    EXPECT_FALSE(AddToSet(s, Buckets(n)[2]));  // a bucket stands for its owner, already held
    auto* m = AddNode(ClassMachine);
    // The bucket is turned into its owner on the way in, so the list holds the machine itself.
    EXPECT_TRUE(AddToSet(s, Buckets(m)[0]));
    EXPECT_EQ((std::vector<LoadSave*>{Hdr(n), Hdr(m)}), ListMembers(s));
    EXPECT_TRUE(SetContains(s, Hdr(m)));
    // The lookup does not make that step from bucket to owner: asking for the bucket gives false
    // although its owner is a member.
    EXPECT_FALSE(SetContains(s, Buckets(m)[0]));
    // Sets are whole objects too; objects that are neither are refused.
    Set* inner = Make("I", LinkSet);
    EXPECT_TRUE(AddToSet(s, Hdr(inner)));
    EXPECT_TRUE(SetContains(s, Hdr(inner)));
    // A commodity is accepted by a link set but is neither a node, an arc nor a set, so a
    // structural set refuses it.
    auto* c = Create<Commodity>(ClassCommodity);
    EXPECT_FALSE(AddToSet(s, Hdr(c)));
    EXPECT_TRUE(SetHasNode(root, s));
    EXPECT_FALSE(SetHasArc(root, s));
    ClearSet(root, s);
    EXPECT_TRUE(IsSetEmpty(root, s));
    EXPECT_EQ(0, n->base.base.setCount);
    EXPECT_EQ(0, inner->base.setCount);
    LSDeleteObj(KernelTable(), c, nullptr);
}

TEST_F(SetsTest, BlockInStructuralSetIsListedInTheBlocksOwnSet) {
    Block* b = AddBlock("B");
    Set* s = Make("S", StructuralSet);
    EXPECT_EQ(1, b->base.base.setCount);  // its block set refers to it
    EXPECT_TRUE(AddToSet(s, Hdr(b)));
    EXPECT_EQ(2, b->base.base.setCount);
    // Membership is recorded on both sides: S lists the block, and the block's own set lists S.
    // Hence the block's count goes from 1 to 2 and the count of S from 0 to 1.
    EXPECT_EQ(std::vector<LoadSave*>{Hdr(s)}, ListMembers(b->blockSet));
    EXPECT_EQ(1, s->base.setCount);
    EXPECT_EQ(BlockSet, b->blockSet->kind);
    // A block set accepts sets only.
    EXPECT_FALSE(AddToSet(b->blockSet, Hdr(b)));
    // Removing the block from S must undo both records; otherwise the block set would go on
    // listing a set that no longer holds the block.
    RemoveFromSet(s, Hdr(b));
    EXPECT_TRUE(ListMembers(b->blockSet).empty());
    EXPECT_EQ(0, s->base.setCount);
    EXPECT_EQ(1, b->base.base.setCount);
}

TEST_F(SetsTest, MaskSetMarksObjectOwnerAndCurrentBucket) {
    auto* n = AddNode(ClassSupply);
    // A mask set is defined by a flag bit, so adding to it or removing from it changes flags on
    // the objects.
    Set* selected = Make("Selected", MaskSet, ObjFlagSelected);
    Set* marked = Make("Marked", MaskSet, ObjFlagMarked);
    LoadSave* b0 = Buckets(n)[0];
    // The bucket and its owner start out marked to show that the two flags exclude each other:
    // adding to the selected set must clear the mark on both.
    El(b0)->flags |= ObjFlagMarked;
    n->base.base.flags |= ObjFlagMarked;
    EXPECT_TRUE(AddToSet(selected, b0));
    EXPECT_EQ(uint32_t{ObjFlagSelected}, El(b0)->flags & (ObjFlagSelected | ObjFlagMarked));
    EXPECT_EQ(uint32_t{ObjFlagSelected}, n->base.base.flags & (ObjFlagSelected | ObjFlagMarked));
    EXPECT_TRUE(SetContains(selected, b0));
    EXPECT_FALSE(SetContains(selected, Buckets(n)[2]));
    // Adding the node reaches its current bucket (the second).
    EXPECT_TRUE(AddToSet(marked, Hdr(n)));
    EXPECT_TRUE(El(Buckets(n)[1])->flags & ObjFlagMarked);
    // Marking the node takes away the selected flag it got through its first bucket, the same
    // exclusion in the other direction.
    EXPECT_FALSE(n->base.base.flags & ObjFlagSelected);
    RemoveFromSet(marked, Hdr(n));
    EXPECT_FALSE(El(Buckets(n)[1])->flags & ObjFlagMarked);
    EXPECT_FALSE(n->base.base.flags & ObjFlagMarked);
}

TEST_F(SetsTest, TypeSetContainsExactlyItsClass) {
    auto* storage = AddNode<Storage>(ClassStorage);
    auto* demand = AddNode<StorageDemand>(ClassStorageDemand);
    Set* t = Make("Storage", TypeSet, ClassStorage);
    // No class has the id -1, so this set matches nothing.
    Set* none = Make(" Null ", TypeSet, -1);
    EXPECT_TRUE(SetContains(t, Hdr(storage)));
    EXPECT_FALSE(SetContains(t, Hdr(demand)));
    EXPECT_FALSE(SetContains(none, Hdr(storage)));
    // Membership in a type set follows from the object's class alone, so there is nothing to add
    // and the call answers false.
    EXPECT_FALSE(AddToSet(t, Hdr(demand)));
    // The lookup goes by the class the set stands for and returns null when no type set exists for
    // that class.
    EXPECT_EQ(t, FindTypeSet(root, ClassStorage));
    EXPECT_EQ(nullptr, FindTypeSet(root, ClassSupply));
}

TEST_F(SetsTest, NonElementsAreNeverMembers) {
    Set* link = Make("L", LinkSet);
    Set* structural = Make("S", StructuralSet);
    auto* cam = Create<CAMdata>(ClassCAMdata);
    EXPECT_FALSE(AddToSet(link, Hdr(cam)));
    // An attach link has buckets but no membership count: a structural set refuses it.
    auto* pa = Create<PALink>(ClassPALink);
    auto* attach = Create<Attach>(ClassAttach);
    pa->base.base.attach = attach;
    EXPECT_FALSE(AddToSet(structural, Hdr(pa)));
    // The attach pointer is checked after the refusal to show that the attempt did not write over
    // the link's own fields.
    EXPECT_EQ(attach, pa->base.base.attach);
    EXPECT_TRUE(ListMembers(link).empty());
    EXPECT_TRUE(ListMembers(structural).empty());
    LSDeleteObj(KernelTable(), cam, nullptr);
    // The attach object is not deleted separately: the balance in TearDown holds only if deleting
    // the link releases it too.
    LSDeleteObj(KernelTable(), pa, nullptr);
}

// ---- Tombstones.

TEST_F(SetsTest, DeletedMemberIsSkippedAndReleasedByTheLastList) {
    Set* a = Make("A", LinkSet);
    Set* b = Make("B", LinkSet);
    auto* kept = Create<Commodity>(ClassCommodity);
    auto* gone = Create<Commodity>(ClassCommodity);
    // The name gives the deleted object a block of its own, so the balance in TearDown also shows
    // whether releasing it frees the string.
    gone->name = OwnedString("gone");
    for (Set* s : {a, b}) {
        AddToSet(s, Hdr(gone));
        AddToSet(s, Hdr(kept));
    }
    EXPECT_EQ(2, gone->base.setCount);
    // The sign says deleted and the size says how many lists still hold the object. Here 2 becomes
    // -2, the walk over A brings it to -1, and purging B brings it to 0, when the object is
    // released.
    gone->base.setCount = -gone->base.setCount;  // deleted while two lists hold it
    AllocStats before = KernelStats();
    EXPECT_EQ(std::vector<LoadSave*>{Hdr(kept)}, Walk(ForEachSetMember, root->topGraph, a));
    EXPECT_EQ(-1, gone->base.setCount);
    EXPECT_EQ(before.objFrees + 1, KernelStats().objFrees);  // a's list node only
    PurgeAllSets(root);
    // Counted from the same starting point: the list node of A, the list node of B and the object
    // itself make three.
    EXPECT_EQ(before.objFrees + 3, KernelStats().objFrees);  // b's node and the tombstone
    EXPECT_EQ(std::vector<LoadSave*>{Hdr(kept)}, ListMembers(b));
    ClearSet(root, a);
    ClearSet(root, b);
    LSDeleteObj(KernelTable(), kept, nullptr);
}

TEST_F(SetsTest, DeletedSetHeldByAnotherStaysUntilDropped) {
    Set* holder = Make("H", StructuralSet);
    Set* s = Make("S", LinkSet);
    auto* n = AddNode(ClassSupply);
    AddToSet(s, Hdr(n));
    AddToSet(holder, Hdr(s));
    DeleteSet(root, s);
    // The set object must outlive its deletion because the holder's list still points at it. Its
    // changed kind and negative count let later calls recognise it.
    EXPECT_EQ(SetKindDeleted, s->kind);
    EXPECT_EQ(-1, s->base.setCount);
    EXPECT_EQ(nullptr, FindSetByName(root, "S", AnySetKind));
    // S was the newer set and stood first in the root's list, so finding the holder there without
    // a successor shows that S has been unlinked.
    EXPECT_EQ(Hdr(holder), Hdr(root->setFirst));
    EXPECT_EQ(nullptr, holder->base.base.next);
    // The members are let go at once, even though the set object itself has to wait.
    for (LoadSave* b : Buckets(n)) EXPECT_EQ(0, El(b)->setCount);
    EXPECT_FALSE(AddToSet(s, Hdr(n)));
    DeleteSet(root, s);  // already deleted: nothing
    EXPECT_TRUE(Walk(ForEachSetMember, root->topGraph, holder).empty());  // drops and releases it
}

TEST_F(SetsTest, DeleteSetEmptiesAndFreesUnheldSets) {
    auto* n = AddNode(ClassSupply);
    // The node given as argument puts its three buckets into the new set straight away.
    Set* l = Make("L", LinkSet, reinterpret_cast<intptr_t>(n));
    Set* m = Make("M", MaskSet, ObjFlagMarked);
    AddToSet(m, Buckets(n)[0]);
    Set* t = Make("T", TypeSet, ClassSupply);
    EXPECT_EQ(3, CountSetMembers(root, l));
    DeleteSet(root, l);
    for (LoadSave* b : Buckets(n)) EXPECT_EQ(0, El(b)->setCount);
    DeleteSet(root, m);
    // Deleting a mask set clears its flag from the bucket and from the owner, since the flags are
    // the membership.
    EXPECT_FALSE(El(Buckets(n)[0])->flags & ObjFlagMarked);
    EXPECT_FALSE(n->base.base.flags & ObjFlagMarked);
    DeleteSet(root, t);
    EXPECT_EQ(nullptr, root->setFirst);
    EXPECT_EQ(nullptr, root->setLast);
    EXPECT_TRUE(IsSetNameFree(root, "L"));
}

TEST_F(SetsTest, DeletingABlockSetForgetsItsBlockAndItsHolders) {
    Block* b = AddBlock("B");
    Set* s = Make("S", StructuralSet, reinterpret_cast<intptr_t>(b));
    Set* own = b->blockSet;
    // The block has count 2 at this point, one from S and one from its own set. Deleting its own
    // set takes one back, and removing it from S below takes the other.
    DeleteSet(root, own);
    // The block forgets the set too: the model's deletion at the end walks the block's members.
    EXPECT_EQ(nullptr, b->blockSet);
    EXPECT_EQ(0, s->base.setCount);
    EXPECT_TRUE(SetContains(s, Hdr(b)));
    EXPECT_EQ(1, b->base.base.setCount);  // S still holds it; the block set's count went back
    RemoveFromSet(s, Hdr(b));
    EXPECT_EQ(0, b->base.base.setCount);
}

TEST_F(SetsTest, DeletingTheBlockSetOfADeletedBlockReleasesTheBlock) {
    auto* b = Create<Block>(ClassBlock);  // in no graph: deleted already
    Set* own = Make("B", BlockSet, reinterpret_cast<intptr_t>(b));
    // The count of 1 from the block set becomes -1, so giving that one back must release the block
    // along with the set.
    b->base.base.setCount = -b->base.base.setCount;  // the deletion kept it for its block set
    AllocStats before = KernelStats();
    DeleteSet(root, own);
    EXPECT_EQ(before.objFrees + 2, KernelStats().objFrees);  // the set and the block
}

// ---- Creation, lookup, rename.

TEST_F(SetsTest, NamesAreUniqueAcrossKindsAndLookupsFilterByKind) {
    Set* s = Make("Group", StructuralSet);
    ASSERT_NE(nullptr, s);
    // The name is taken whatever the kind, so creation returns null instead of a second set.
    EXPECT_EQ(nullptr, Make("Group", LinkSet));
    // A set of another kind is not returned even though the name matches; AnySetKind turns this
    // filter off.
    EXPECT_EQ(nullptr, FindSetByName(root, "Group", LinkSet));
    EXPECT_EQ(s, FindSetByName(root, "Group", StructuralSet));
    EXPECT_EQ(s, FindSetByName(root, "Group", AnySetKind));
    EXPECT_EQ(nullptr, FindSetByName(root, nullptr, AnySetKind));
    EXPECT_FALSE(IsSetNameFree(root, "Group"));
    Set* sel = Make("Selected", MaskSet, ObjFlagSelected);
    EXPECT_EQ(sel, FindSelectedSet(root, MaskSet));
    EXPECT_EQ(nullptr, FindSelectedSet(root, LinkSet));
    // Newest first in the root's list.
    EXPECT_EQ(sel, root->setFirst);
    EXPECT_EQ(s, root->setLast);
}

TEST_F(SetsTest, ViewsAreOutsideTheSetNamespace) {
    auto* view = Create<View>(ClassView);
    view->base.name = OwnedString("Mine");
    // Hanging the view on the root also leaves its release to the deletion of the root in
    // TearDown.
    root->viewFirst = root->viewLast = view;
    EXPECT_TRUE(IsSetNameFree(root, "Mine"));
    EXPECT_NE(nullptr, Make("Mine", LinkSet));
}

TEST_F(SetsTest, TheIndexIsBuiltFromTheListOnFirstUse) {
    Set* s = Make("One", LinkSet);
    // Only the name index goes; the sets remain in the root's list, from which the next lookup has
    // to fill the index again.
    DropSetIndex(root);
    EXPECT_EQ(s, FindSetByName(root, "One", LinkSet));
}

TEST_F(SetsTest, RenameMovesTheIndexEntry) {
    Set* s = Make("Old", LinkSet);
    RenameSet(root, s, "New");
    EXPECT_STREQ("New", s->name);
    EXPECT_EQ(nullptr, FindSetByName(root, "Old", AnySetKind));
    EXPECT_EQ(s, FindSetByName(root, "New", LinkSet));
    // "New" takes four bytes with its terminator, yet the block that holds the name must have at
    // least eight.
    EXPECT_GE(BlockSize(s->name), 8u);
}

// The file keeps a double quote in a set name as a single quote: the set takes that name at once,
// so it reloads as itself and a set of the single-quoted name is the same set.
TEST_F(SetsTest, ADoubleQuoteInASetNameIsTheSingleQuoteTheFileKeeps) {
    Set* s = Make("Plan\"A\"", LinkSet);
    ASSERT_NE(nullptr, s);
    EXPECT_STREQ("Plan'A'", s->name);
    EXPECT_EQ(s, FindSetByName(root, "Plan'A'", LinkSet));
    // The name being looked up is converted the same way as a stored one, so mixed quotes still
    // find the set.
    EXPECT_EQ(s, FindSetByName(root, "Plan\"A'", AnySetKind));
    EXPECT_FALSE(IsSetNameFree(root, "Plan'A\""));
    EXPECT_EQ(nullptr, Make("Plan'A'", StructuralSet));
    Set* other = Make("Other", StructuralSet);
    ASSERT_NE(nullptr, other);
    // Renaming applies the same conversion, to the stored name and to the index entry alike.
    RenameSet(root, other, "O\"1");
    EXPECT_STREQ("O'1", other->name);
    EXPECT_EQ(other, FindSetByName(root, "O'1", StructuralSet));
    // Names without a double quote are kept as given, blanks and all.
    EXPECT_STREQ("  Blank  ", Make("  Blank  ", LinkSet)->name);
}

TEST_F(SetsTest, SnapshotSetNames) {
    EXPECT_TRUE(IsSelectionSnapshotSet(Make("_selectedLast_", LinkSet)));
    EXPECT_TRUE(IsSelectionSnapshotSet(Make("_markedLast_", LinkSet)));
    // The whole name has to match: without the closing underscore it is an ordinary set.
    EXPECT_FALSE(IsSelectionSnapshotSet(Make("_selectedLast", LinkSet)));
}

TEST_F(SetsTest, BlockSetFollowsItsBlocksName) {
    Block* b = AddBlock("B");
    // The old name is released through the kernel's allocator before it is replaced, or the block
    // balance in TearDown would be off by one.
    LSGetAllocators().blockFree(b->base.name);
    b->base.name = OwnedString("Plant");
    // Writing the block's name directly changes neither the set's name nor the index; this call
    // brings both into line.
    SyncBlockSetName(root, b);
    EXPECT_STREQ("Plant", b->blockSet->name);
    EXPECT_EQ(b->blockSet, FindSetByName(root, "Plant", BlockSet));
    EXPECT_EQ(nullptr, FindSetByName(root, "B", AnySetKind));
}

TEST_F(SetsTest, AddBlockToMemberSetsRestoresStructuralMembership) {
    Block* b = AddBlock("B");
    Set* s = Make("S", StructuralSet, reinterpret_cast<intptr_t>(b));
    // The block leaves S's list directly (as a block re-creation would) while its own set remembers S.
    RemoveSetElement(s, Hdr(b));
    // RemoveSetElement changes only the list, so the count is lowered by hand to keep the two in
    // agreement.
    b->base.base.setCount -= 1;
    AddBlockToMemberSets(b);
    EXPECT_TRUE(SetContains(s, Hdr(b)));
    EXPECT_EQ(std::vector<LoadSave*>{Hdr(s)}, ListMembers(b->blockSet));
    // The block set listed S all along, so putting the block back must not count S a second time.
    EXPECT_EQ(1, s->base.setCount);
}

// ---- "CAM Set" texts.

TEST_F(SetsTest, CamSetShowsTheHoldingSetOrDots) {
    Block* b = AddBlock("B");
    b->camSet = OwnedString(NotInASetText());
    Set* a = Make("A", StructuralSet, reinterpret_cast<intptr_t>(b));
    // After a set is created the texts are refreshed by hand with this pair of calls. DeleteSet
    // and RenameSet below update them on their own.
    ResetCamSetNames(root);
    UpdateCamSetNames(root);
    // The block's own set does not count as a holding set: it exists throughout, and the text
    // still names only A.
    EXPECT_STREQ("A", b->camSet);
    Set* other = Make("Other", StructuralSet, reinterpret_cast<intptr_t>(b));
    ResetCamSetNames(root);
    UpdateCamSetNames(root);
    // With two holders no single name would be right, so the text shows dots until one of them is
    // gone.
    EXPECT_STREQ("<...>", b->camSet);
    DeleteSet(root, other);
    EXPECT_STREQ("A", b->camSet);
    RenameSet(root, a, "Renamed");
    EXPECT_STREQ("Renamed", b->camSet);
    DeleteSet(root, a);
    EXPECT_STREQ("Not in a Set", b->camSet);
}

TEST_F(SetsTest, DeleteAndCamUpdatesAreAnnounced) {
    struct Seen {
        std::vector<std::pair<LoadSave*, uint32_t>> calls;
    } seen;
    // The handler stores only the address and the event bits. The address of the deleted set is
    // compared later and not followed.
    auto record = [](void* object, void* context, const ChangeEvent* e) {
        static_cast<Seen*>(context)->calls.push_back({static_cast<LoadSave*>(object), e->events});
    };
    uint32_t sets = RegisterChangeHandler(ClassSet, record, &seen, ChangeObjAboutToBeDeleted, 0);
    uint32_t blocks = RegisterChangeHandler(ClassBlock, record, &seen, ChangeFieldChanged, 0);
    Block* outer = AddBlock("Outer");
    Block* inner = AddBlock("Inner", outer->graph);
    Set* a = Make("A", StructuralSet, reinterpret_cast<intptr_t>(inner));
    // Building the model may have been announced too, so the record is emptied just before each
    // call under test.
    seen.calls.clear();
    UpdateCamSetNames(root);
    // Every block of the model, inner ones included, is announced as changed.
    EXPECT_EQ((std::vector<std::pair<LoadSave*, uint32_t>>{{Hdr(outer), 1u}, {Hdr(inner), 1u}}), seen.calls);
    seen.calls.clear();
    DeleteSet(root, a);
    ASSERT_FALSE(seen.calls.empty());
    // The set must be announced before anything else, while it still exists; block changes may
    // follow, so only the first entry is checked.
    EXPECT_EQ(Hdr(a), seen.calls.front().first);
    EXPECT_EQ(4u, seen.calls.front().second);
    // The handlers hold the address of the local `seen`, so they have to be gone before TearDown
    // deletes the model's objects.
    UnregisterChangeHandler(sets);
    UnregisterChangeHandler(blocks);
}

// ---- Walks over graph contents.

TEST_F(SetsTest, BlockSetWalkVisitsBlockArcsThenNodesDepthFirst) {
    Block* outer = AddBlock("Outer");
    auto* n1 = AddNode(ClassSupply, outer->graph);
    Block* inner = AddBlock("Inner", outer->graph);
    auto* n2 = AddNode(ClassDemand, inner->graph);
    Arc* a1 = AddArc(&n1->base, outer->graph);
    Arc* a2 = AddArc(&n2->base, inner->graph);
    // A block comes first, then the arcs of its graph, then its nodes in list order. The inner
    // block is entered at its own place, which puts a2 and n2 right after it.
    std::vector<LoadSave*> want = {Hdr(outer), Hdr(a1), Hdr(n1), Hdr(inner), Hdr(a2), Hdr(n2)};
    EXPECT_EQ(want, Walk(ForEachSetMember, root->topGraph, outer->blockSet));
    EXPECT_EQ(want, Walk(ForEachSetMemberDeep, root->topGraph, outer->blockSet));
    // Six objects with three buckets each give 18 visits.
    EXPECT_EQ(6u * kPeriods, Walk(ForEachSetBucket, root->topGraph, outer->blockSet).size());
    EXPECT_TRUE(SetContains(outer->blockSet, Hdr(n1)));
    EXPECT_TRUE(SetContains(outer->blockSet, Hdr(a1)));
    EXPECT_FALSE(SetContains(outer->blockSet, Hdr(n2)));  // direct contents only
    // A structural set holding the outer block: deep walk adds its contents.
    Set* s = Make("S", StructuralSet, reinterpret_cast<intptr_t>(outer));
    EXPECT_EQ(want, Walk(ForEachSetMemberDeep, root->topGraph, s));
    EXPECT_EQ(std::vector<LoadSave*>{Hdr(outer)}, Walk(ForEachSetMember, root->topGraph, s));
    // The bucket walk does not descend into a member block: it gives the outer block's own three
    // buckets and not those of its contents.
    EXPECT_EQ(Buckets(outer), Walk(ForEachSetBucket, root->topGraph, s));
}

TEST_F(SetsTest, CallbackMayRemoveTheCurrentMember) {
    auto* n = AddNode(ClassSupply);
    Set* s = Make("L", LinkSet, reinterpret_cast<intptr_t>(n));
    struct Ctx {
        Set* set;
        int calls = 0;
    } ctx{s};
    ForEachSetMember(root->topGraph, s, [](void* c, void* o) {
        auto* x = static_cast<Ctx*>(c);
        ++x->calls;
        // This takes out the entry the walk is standing on, so the walk must not depend on that
        // entry to find the next one.
        RemoveFromSet(x->set, static_cast<LoadSave*>(o));
        return 0;
    }, &ctx);
    EXPECT_EQ(3, ctx.calls);
    EXPECT_TRUE(ListMembers(s).empty());
}

// Opening a block around a member drops the block's own members: a callback may take any members
// out of the list, the one the walk would go to next included.
TEST_F(SetsTest, CallbackMayRemoveTheMembersAfterTheCurrentOne) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::vector<int>>> removals;  // on visiting i: remove these
        std::vector<int> visited;
    };
    // Reading the first case: visiting 0 removes 1 and visiting 2 removes 3, so only 0, 2 and 4
    // are visited. The others cover a run of removed members, the current one with its successor,
    // the whole rest, and one that is not the direct successor.
    const Case cases[] = {
        {"the next one", {{0, {1}}, {2, {3}}}, {0, 2, 4}},
        {"the next two", {{0, {1, 2}}}, {0, 3, 4}},
        {"the current and the next", {{1, {1, 2}}}, {0, 1, 3, 4}},
        {"all after it", {{0, {1, 2, 3, 4}}}, {0}},
        {"one further on", {{0, {3}}}, {0, 1, 2, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<LoadSave*> nodes;
        // Each case uses its text as the name of a new set, so the texts must differ: a repeated
        // name would give null here.
        Set* s = Make(c.name, StructuralSet);
        for (int i = 0; i < 5; ++i) {
            nodes.push_back(Hdr(AddNode(ClassSupply)));
            ASSERT_TRUE(AddToSet(s, nodes.back()));
        }
        struct Ctx {
            const Case* c;
            Set* set;
            std::vector<LoadSave*>* nodes;
            std::vector<int> visited;
        } ctx{&c, s, &nodes, {}};
        ForEachSetMember(root->topGraph, s, [](void* p, void* o) {
            auto* x = static_cast<Ctx*>(p);
            // Turns the visited object back into its position among the five nodes, which is how
            // the cases name members.
            const int i = static_cast<int>(std::find(x->nodes->begin(), x->nodes->end(), o) - x->nodes->begin());
            x->visited.push_back(i);
            for (const auto& [at, gone] : x->c->removals)
                if (at == i)
                    for (int g : gone) RemoveFromSet(x->set, (*x->nodes)[static_cast<size_t>(g)]);
            return 0;
        }, &ctx);
        EXPECT_EQ(c.visited, ctx.visited);
    }
}

TEST_F(SetsTest, MaskAndTypeSetWalksSearchTheGraph) {
    auto* s1 = AddNode(ClassSupply);
    auto* d = AddNode(ClassDemand);
    Block* blk = AddBlock("B");
    auto* s2 = AddNode(ClassSupply, blk->graph);
    Arc* a = AddArc(&d->base);
    Set* supplies = Make("Supply", TypeSet, ClassSupply);
    // The walk also looks inside blocks, so the supply in the inner graph is found after the one
    // in the top graph.
    EXPECT_EQ((std::vector<LoadSave*>{Hdr(s1), Hdr(s2)}), Walk(ForEachSetMember, root->topGraph, supplies));
    EXPECT_EQ(6u, Walk(ForEachSetBucket, root->topGraph, supplies).size());
    EXPECT_TRUE(Walk(ForEachSetMember, root->topGraph, Make(" Null ", TypeSet, -1)).empty());

    Set* marked = Make("Marked", MaskSet, ObjFlagMarked);
    AddToSet(marked, Buckets(s2)[0]);
    AddToSet(marked, Buckets(a)[2]);
    // The order depends on the walk: this one gives the node's bucket before the arc's, while the
    // owner and deep walks below visit arcs first.
    EXPECT_EQ((std::vector<LoadSave*>{Buckets(s2)[0], Buckets(a)[2]}), Walk(ForEachSetMember, root->topGraph, marked));
    EXPECT_EQ((std::vector<LoadSave*>{Hdr(a), Hdr(s2)}), Walk(ForEachSetMemberOwner, root->topGraph, marked));
    EXPECT_EQ((std::vector<LoadSave*>{Buckets(a)[2], Buckets(s2)[0]}), Walk(ForEachSetMemberDeep, root->topGraph, marked));
    EXPECT_TRUE(SetHasArc(root, marked));
    EXPECT_TRUE(SetHasNode(root, marked));
    // Marking two buckets also flags their two owners, but only the buckets are counted, which
    // gives 2 and not 4.
    EXPECT_EQ(2, CountSetMembers(root, marked));
    ClearSet(root, marked);
    EXPECT_TRUE(IsSetEmpty(root, marked));
}

TEST_F(SetsTest, IntersectionKeepsOnlySelectedBucketsInTheSet) {
    auto* n = AddNode(ClassSupply);
    auto* m = AddNode(ClassMachine);
    Set* s = Make("L", LinkSet, reinterpret_cast<intptr_t>(n));
    std::vector<LoadSave*> nb = Buckets(n), mb = Buckets(m);
    El(nb[0])->flags |= ObjFlagWorkingSelection;
    El(mb[0])->flags |= ObjFlagWorkingSelection;
    // Mode 1 is the intersection. Selected are the first buckets of both nodes and the set holds
    // the three of n, so only the first bucket of n stays selected.
    CombineSelectionWithSet(root, s, 1);
    for (LoadSave* b : nb) EXPECT_EQ(b == nb[0], (El(b)->flags & ObjFlagWorkingSelection) != 0);
    for (LoadSave* b : mb) EXPECT_FALSE(El(b)->flags & ObjFlagWorkingSelection);
    // The combination must leave none of the bits in this mask set on the buckets, whether or not
    // they belong to the set.
    for (LoadSave* b : Buckets(n)) EXPECT_EQ(0u, El(b)->flags & 0x1C040u);
    for (LoadSave* b : Buckets(m)) EXPECT_EQ(0u, El(b)->flags & 0x1C040u);

    CombineSelectionWithSet(root, s, 0);  // union: all of the set's buckets
    for (LoadSave* b : nb) EXPECT_TRUE(El(b)->flags & ObjFlagWorkingSelection);
    El(mb[1])->flags |= ObjFlagWorkingSelection;
    // The selection is the three buckets of n plus the second of m. The three shared with the set
    // cancel out and only the one of m remains.
    CombineSelectionWithSet(root, s, 2);  // symmetric difference
    for (LoadSave* b : nb) EXPECT_FALSE(El(b)->flags & ObjFlagWorkingSelection);
    EXPECT_TRUE(El(mb[1])->flags & ObjFlagWorkingSelection);
    for (LoadSave* b : Buckets(m)) EXPECT_EQ(0u, El(b)->flags & 0x1C040u);
}

TEST_F(SetsTest, StoreAndCopyFillFromFlaggedBuckets) {
    auto* n = AddNode(ClassSupply);
    auto* m = AddNode(ClassMachine);
    El(Buckets(n)[2])->flags |= ObjFlagWorkingSelection;
    El(Buckets(m)[0])->flags |= ObjFlagWorkingSelection;
    // The set starts with a bucket that is not selected, to show that storing replaces the old
    // members instead of adding to them.
    Set* link = Make("L", LinkSet, reinterpret_cast<intptr_t>(Buckets(m)[1]));
    StoreSelectionInSet(root, link);
    EXPECT_EQ((std::vector<LoadSave*>{Buckets(n)[2], Buckets(m)[0]}), Walk(ForEachSetMember, root->topGraph, link));
    EXPECT_EQ(0, El(Buckets(m)[1])->setCount);
    Set* structural = Make("S", StructuralSet);
    // Mode 3 stores the selection in the set. A structural set receives the owners, so the two
    // selected buckets become n and m.
    CombineSelectionWithSet(root, structural, 3);
    EXPECT_EQ((std::vector<LoadSave*>{Hdr(n), Hdr(m)}), ListMembers(structural));
    Set* copy = Make("C", StructuralSet, reinterpret_cast<intptr_t>(n));
    // The link set's members are buckets, and copying them into a structural set puts in their
    // owners. The copy held n beforehand, which must not appear twice.
    CopySetMembers(root, copy, link);
    EXPECT_EQ((std::vector<LoadSave*>{Hdr(n), Hdr(m)}), ListMembers(copy));
    for (LoadSave* b : Buckets(n)) EXPECT_FALSE(El(b)->flags & ObjFlagSetTemp1);
    // One count comes from S and one from C. The link set counts on the bucket, so it adds nothing
    // to the node.
    EXPECT_EQ(2, n->base.base.setCount);
}

}  // namespace
