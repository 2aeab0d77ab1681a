// Attach points by node kind (partners, reserved and allocation points, refusals), their removal
// with companions, and commodities: index keys, reserved names, deletion and renaming.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/skiplist.h"
#include "create_fixture.h"
#include "kernel/attach.h"
#include "kernel/commodities.h"
#include "kernel/delete.h"
#include "kernel/uom.h"

namespace {

// Fixture for links between nodes and commodity attaches. Tests add nodes, ask the kernel for
// attach points and compare the resulting link list as names. Arcs are spliced in and out of their
// lists by hand here, so link rules are checked against list states that the test controls fully.
// Hooks set by a test are global and are put back to defaults in TearDown.
class AttachTest : public ModelFixture {
protected:
    void SetUp() override {
        // The base fixture goes first because NewCommodity adds to its root.
        ModelFixture::SetUp();
        steel = NewCommodity("Steel", nullptr);
    }
    void TearDown() override {
        // The hook table outlives a test, and some tests install lambdas that write to their own
        // static vectors. Resetting it here, before the base teardown, keeps those lambdas out of
        // the teardown and of the next test.
        AttachHooks() = AttachServiceHooks{};
        ModelFixture::TearDown();
    }

    // With a null id the commodity is found by its name; with an id it is found by the id, and its
    // attaches are called like "Iron(C9).In". Name and id are filled in before AddCommodity
    // because the index key and the attach names derive from them.
    Commodity* NewCommodity(const char* name, const char* id) {
        auto* c = CreateObjectAs<Commodity>(ClassCommodity);
        c->name = OwnedString(name);
        if (id) c->commodityId = OwnedString(id);
        AddCommodity(root, c);
        return c;
    }
    // Looked up afresh on each call, so the result turns null once the attach has been deleted;
    // DeleteAttachLeavesNoLinkAnywhere relies on that.
    Attach* In(Commodity* c) { return FindAttach(root, c, AttachInput); }
    Attach* Out(Commodity* c) { return FindAttach(root, c, AttachOutput); }

    // The node's links as "name" or "SA:name" for SALinks, in list order.
    static std::vector<std::string> Links(Node* node) {
        std::vector<std::string> out;
        // The list is walked through the generic header, since links of several classes share one
        // list.
        for (LoadSave* l = Hdr(node->attachFirst); l; l = reinterpret_cast<Link*>(l)->next) {
            auto* link = reinterpret_cast<AttachLink*>(l);
            // Blender, separator and process links get no prefix, so a comparison of names does
            // not show their class; tests that care read classId themselves.
            out.push_back((l->classId == ClassSALink ? "SA:" : "") + std::string(link->attach->name));
        }
        return out;
    }
    using Names = std::vector<std::string>;

    // An arc from an output link of one node to an input link of another, in the top graph.
    Arc* Connect(AttachLink* from, AttachLink* to) {
        // The arc joins three lists at once, each at the tail: the source's outgoing arcs, the
        // target's incoming arcs and the graph's arcs. Tail insertion means the lists keep the
        // order of the Connect calls, which DeletingALinkDeletesItsArcs depends on.
        auto* arc = CreateObjectAs<Arc>(ClassArc);
        arc->fromLink = from;
        arc->toLink = to;
        arc->commodity = from->attach->commodity;
        Node* src = from->node;
        Node* dst = to->node;
        arc->outPrev = src->outLast;
        if (src->outLast) src->outLast->outNext = arc;
        else src->outFirst = arc;
        src->outLast = arc;
        arc->inPrev = dst->inLast;
        if (dst->inLast) dst->inLast->inNext = arc;
        else dst->inFirst = arc;
        dst->inLast = arc;
        Graph* g = root->topGraph;
        // The graph list runs through the header's own prev and next, while the node lists use
        // separate pointers in the arc, so one arc can sit in all of them.
        arc->base.base.prev = Hdr(g->lastArc);
        if (g->lastArc) g->lastArc->base.base.next = Hdr(arc);
        else g->firstArc = arc;
        g->lastArc = arc;
        return arc;
    }
    // What the arc deletion does to the lists, so that a test can stand in for it.
    static void DropArc(Graph* g, Arc* arc) {
        // Both nodes are reached through the links, so they must be read before the links are
        // cleared further down.
        Node* src = arc->fromLink->node;
        Node* dst = arc->toLink->node;
        (arc->outPrev ? arc->outPrev->outNext : src->outFirst) = arc->outNext;
        (arc->outNext ? arc->outNext->outPrev : src->outLast) = arc->outPrev;
        (arc->inPrev ? arc->inPrev->inNext : dst->inFirst) = arc->inNext;
        (arc->inNext ? arc->inNext->inPrev : dst->inLast) = arc->inPrev;
        // At an end of the list the neighbour is null, and the graph's first or last pointer is
        // updated instead; for a lone arc both become null.
        auto* prev = reinterpret_cast<Arc*>(arc->base.base.prev);
        auto* next = reinterpret_cast<Arc*>(arc->base.base.next);
        if (prev) prev->base.base.next = Hdr(next);
        else g->firstArc = next;
        if (next) next->base.base.prev = Hdr(prev);
        else g->lastArc = prev;
        // By now the lists no longer mention the arc; clearing its own pointers as well means it
        // refers to no link, commodity or neighbour when it is deleted.
        arc->fromLink = arc->toLink = nullptr;
        arc->commodity = nullptr;
        arc->outPrev = arc->outNext = arc->inPrev = arc->inNext = nullptr;
        arc->base.base.prev = arc->base.base.next = nullptr;
        LSDeleteObj(LSTable(), arc, nullptr);
    }

    // Made anew for each test. A test that deletes the commodity sets this to null, since the
    // pointer no longer leads to an object.
    Commodity* steel = nullptr;
};

TEST_F(AttachTest, CommodityIndexAndAttachNames) {
    EXPECT_EQ(steel, FindCommodity("Steel", nullptr));
    EXPECT_EQ(steel, FindCommodity("Steel", ""));
    EXPECT_STREQ("", steel->description);
    EXPECT_STREQ("", steel->family);
    // Checked with ASSERT because the next lines read the name through the pointer.
    ASSERT_NE(nullptr, In(steel));
    EXPECT_STREQ("Steel.In", In(steel)->name);
    EXPECT_STREQ("Steel.Out", Out(steel)->name);
    Commodity* c9 = NewCommodity("Iron", "C9");
    EXPECT_STREQ("Iron(C9).In", In(c9)->name);
    // When an id is given it alone decides: the name "whatever" matches nothing and is ignored.
    EXPECT_EQ(c9, FindCommodity("whatever", "C9"));
    // The reverse holds too: a commodity with an id is not found by its bare name.
    EXPECT_EQ(nullptr, FindCommodity("Iron", nullptr));
    // The test has not made this one; it is already in the model when the test starts.
    EXPECT_NE(nullptr, FindCommodity("-Storage Level", nullptr));
    EXPECT_TRUE(IsReservedCommodityName("-Promotions"));
    // The whole name has to match, so one trailing blank is enough to make it an ordinary name.
    EXPECT_FALSE(IsReservedCommodityName("-Promotions "));
    // A leading dash does not make a name reserved. This commodity can therefore be deleted and
    // renamed, as later tests do.
    EXPECT_FALSE(IsReservedCommodityName("-Allocated"));
}

// One row of the table below: a node kind, the side offered to it first, and the links the node
// should then have, in list order.
struct KindCase {
    int32_t classId;
    bool input;                // the attach given: Steel.In or Steel.Out
    std::vector<std::string> links;  // empty: refused
};

// The first attach given to an empty node settles which partner and reserved links come with it. A
// Working node offered only Steel.Out ends with Steel.In and Steel.Out; a Storage node offered
// Steel.In also gets the "-Storage Level" link between the two.
TEST_F(AttachTest, FirstAttachByKind) {
    const KindCase cases[] = {
        {ClassWorking, false, {"Steel.In", "Steel.Out"}},
        {ClassStock, true, {"Steel.In", "Steel.Out"}},
        {ClassSupply, false, {"Steel.Out"}},
        {ClassSupply, true, {}},
        {ClassDemand, true, {"Steel.In"}},
        {ClassDemand, false, {}},
        {ClassMonitor, false, {}},
        {ClassStorage, true, {"Steel.In", "SA:-Storage Level.Out", "Steel.Out"}},
        {ClassStorageCoverLocal, false, {"Steel.In", "SA:-Storage Level.Out", "Steel.Out"}},
        {ClassBatch, true, {"SA:-Reserved Time.In", "Steel.In", "Steel.Out"}},
        {ClassMachine, false, {"SA:-Reserved Time.Out", "Steel.Out"}},
        {ClassMachine, true, {}},
        {ClassTool, false, {"SA:-Reserved Time.Out", "Steel.Out"}},
        {ClassPromotion, true, {"SA:-Promotions.In", "Steel.In"}},
        {ClassPromotion, false, {}},
        {ClassProcess, true, {"Steel.In"}},
        {ClassController, true, {"Steel.In", "Steel.Out"}},  // no Source: no allocation point
        {ClassBlender, false, {"Steel.Out"}},
        {ClassSeparator, true, {"Steel.In"}},
    };
    for (const KindCase& c : cases) {
        // Each row takes a new node, because an earlier link would change what the node accepts.
        Node* n = AddNode(c.classId, "N");
        AttachLink* link = AddAllocationAttachPoint(n, c.input ? In(steel) : Out(steel));
        SCOPED_TRACE(c.classId);
        // On a refusal this also proves that nothing was left behind: a Machine offered Steel.In
        // must not keep a "-Reserved Time" link.
        EXPECT_EQ(c.links, Links(n));
        if (c.links.empty()) {
            EXPECT_EQ(nullptr, link);
        } else {
            ASSERT_NE(nullptr, link);
            // The link returned is the one for the attach that was asked for, not the partner or
            // reserved link made along with it, even when those come first in the list.
            EXPECT_EQ(c.input ? In(steel) : Out(steel), link->attach);
            EXPECT_EQ(n, link->node);
        }
    }
}

TEST_F(AttachTest, LinkClassesFollowTheNodeType) {
    Node* storage = AddNode(ClassStorage, "S");
    AddAllocationAttachPoint(storage, In(steel));
    // Only the middle link of a Storage node is an SALink; the commodity's own links stay plain.
    EXPECT_EQ(ClassAttachLink, Hdr(storage->attachFirst)->classId);
    Node* blender = AddNode(ClassBlender, "B");
    // The special class belongs to the side with several commodities: the inputs of a Blender and
    // the outputs of a Separator. The opposite side gets a plain link.
    EXPECT_EQ(ClassBlenderLink, Hdr(AddAllocationAttachPoint(blender, In(steel)))->classId);
    EXPECT_EQ(ClassAttachLink, Hdr(AddAllocationAttachPoint(blender, Out(steel)))->classId);
    Node* sep = AddNode(ClassSeparator, "P");
    EXPECT_EQ(ClassSeparatorLink, Hdr(AddAllocationAttachPoint(sep, Out(steel)))->classId);
    EXPECT_EQ(ClassAttachLink, Hdr(AddAllocationAttachPoint(sep, In(steel)))->classId);
    // P already has Steel.In from the call above, so the repeat is refused with null.
    EXPECT_EQ(nullptr, AddAllocationAttachPoint(sep, In(steel)));
}

TEST_F(AttachTest, SingleAttachNodesRefuseASecondCommodityAndReservedOnes) {
    Commodity* oil = NewCommodity("Oil", nullptr);
    Node* w = AddNode(ClassWorking, "W");
    ASSERT_NE(nullptr, AddAllocationAttachPoint(w, Out(steel)));
    // W was given only Steel.Out, yet Oil.In is refused as well: the commodity is fixed for both
    // sides, not per direction.
    EXPECT_EQ(nullptr, AddAllocationAttachPoint(w, In(oil)));
    Node* s = AddNode(ClassSupply, "S");
    ASSERT_NE(nullptr, AddAllocationAttachPoint(s, Out(steel)));
    EXPECT_EQ(nullptr, AddAllocationAttachPoint(s, Out(oil)));
    Node* m = AddNode(ClassMachine, "M");
    Commodity* reserved = FindCommodity("-Reserved Time", nullptr);
    EXPECT_EQ(nullptr, AddAllocationAttachPoint(m, Out(reserved)));
    // The refusal comes before any link is made, so the node is still empty.
    EXPECT_TRUE(Links(m).empty());
    EXPECT_FALSE(IsCommodityAllowedForNode(m, Out(reserved)));
    // The ban on reserved commodities depends on the node kind; a Process node may use them.
    EXPECT_TRUE(IsCommodityAllowedForNode(AddNode(ClassProcess, "P"), Out(reserved)));
    Node* p = AddNode(ClassProcess, "P2");
    ASSERT_NE(nullptr, AddAllocationAttachPoint(p, In(steel)));
    // A Process node takes an attach once, whereas the Block below takes the same attach twice.
    // For blocks, then, the attach does not identify a link uniquely.
    EXPECT_EQ(nullptr, AddAllocationAttachPoint(p, In(steel)));
    Node* b = AddNode(ClassBlock, "B");
    ASSERT_NE(nullptr, AddAllocationAttachPoint(b, In(steel)));
    ASSERT_NE(nullptr, AddAllocationAttachPoint(b, In(steel)));
    EXPECT_EQ((Names{"Steel.In", "Steel.In"}), Links(b));
}

TEST_F(AttachTest, AttachOrderIsInputsFirstThenUnsignedNames) {
    // As an unsigned byte 0xC3 is 195, above 'A' (65) and 'S' (83). Compared as signed char it
    // would be -61 and come first, which would swap the names in the expected list.
    Commodity* high = NewCommodity("\xC3\x84rz", nullptr);  // a byte above 0x7F sorts after ASCII
    Commodity* low = NewCommodity("Alu", nullptr);
    Node* p = AddNode(ClassProcess, "P");
    // The links are added in an order that differs from the expected one, outputs before inputs,
    // so the result shows sorting on insertion rather than the order of the calls.
    AddAllocationAttachPoint(p, Out(low));
    AddAllocationAttachPoint(p, Out(high));
    AddAllocationAttachPoint(p, In(steel));
    AddAllocationAttachPoint(p, In(high));
    EXPECT_EQ((Names{"Steel.In", "\xC3\x84rz.In", "Alu.Out", "\xC3\x84rz.Out"}), Links(p));
}

TEST_F(AttachTest, ProcessLinksTakeRatesAndTheBaseUnit) {
    // The unit table is filled before the links are made, so that it is there when they take their
    // unit.
    UOMConversionTable t;
    t.setFactors("kg", 1, 1);
    t.setBaseUom("kg");
    *steel->uomTable = t;
    Node* p = AddNode(ClassProcess, "P");
    auto* in = reinterpret_cast<PALink*>(AddAllocationAttachPoint(p, In(steel)));
    auto* out = reinterpret_cast<PALink*>(AddAllocationAttachPoint(p, Out(steel)));
    // The class is asserted before the fields that only a PALink has are read through the cast
    // pointer.
    ASSERT_EQ(ClassPALink, Hdr(in)->classId);
    EXPECT_STREQ("kg", in->uom);
    ASSERT_NE(nullptr, in->base.firstBucket);
    // The sign of the rate carries the direction: an input starts at -1 and an output at +1.
    EXPECT_EQ(-1.0, reinterpret_cast<PALinkBkt*>(in->base.firstBucket)->quantityRate);
    EXPECT_EQ(1.0, reinterpret_cast<PALinkBkt*>(out->base.firstBucket)->quantityRate);
    // Adding the links also marks the node itself as changed.
    EXPECT_TRUE(p->base.flags & ObjFlagChanged);
}

// One row for a controller: its source text and the name and id expected for the allocation
// commodity derived from it. Where allocName is null, allocId is not looked at.
struct AllocationCase {
    int32_t classId;
    const char* source;
    const char* commodityId;     // of the attach's commodity
    const char* allocName;       // null: no allocation point
    const char* allocId;
};

// Name and id are built in parallel from the source and the attached commodity. "Plant(P7)^North"
// with Steel(S1) gives the name "-Plant-North-Steel" from the part before the bracket, and the id
// "-P7-North-S1" from the part inside it; the part after "^" goes into both.
TEST_F(AttachTest, AllocationAttachPointsOfControllers) {
    const AllocationCase cases[] = {
        {ClassController, "Plant(P7)", "S1", "-Plant-Steel", "-P7-S1"},
        {ClassController, "Plant(P7)^North", "S1", "-Plant-North-Steel", "-P7-North-S1"},
        {ClassControllerSingle, "Plant(P7)", "S1", "-Plant-Steel", "-P7-S1"},
        {ClassControllerSingle, "", "S1", nullptr, nullptr},
        {ClassController, nullptr, "S1", nullptr, nullptr},
        {ClassController, "Depot", "S1", "-Depot-Steel", "--S1"},  // no "(": empty M
        {ClassController, "Hub(H2", "S1", "-Hub-Steel", "-H2-S1"},  // no ")": M to the end
    };
    // This shares its name with the fixture's Steel but has the id S1, so the two have different
    // keys and do not clash.
    Commodity* s1 = NewCommodity("Steel", "S1");
    int n = 0;
    for (const AllocationCase& c : cases) {
        SCOPED_TRACE(c.source ? c.source : "(null)");
        auto* node = AddNode<Controller>(c.classId, ("C" + std::to_string(++n)).c_str());
        // The node borrows a literal here instead of owning a string, hence the cast.
        node->source = const_cast<char*>(c.source);
        ASSERT_NE(nullptr, AddAllocationAttachPoint(&node->base, In(s1)));
        Names links = Links(&node->base);
        if (!c.allocName) {
            // Without a usable source the controller still gets the input and output pair; only
            // the allocation link between them is left out.
            EXPECT_EQ((Names{"Steel(S1).In", "Steel(S1).Out"}), links);
        } else {
            // Found by id, since one is given; the name is therefore compared separately below.
            Commodity* alloc = FindCommodity(c.allocName, c.allocId);
            ASSERT_NE(nullptr, alloc);
            EXPECT_STREQ(c.allocName, alloc->name);
            EXPECT_STREQ(c.allocId, alloc->commodityId);
            EXPECT_STREQ("", alloc->description);
            const std::string sa = std::string("SA:") + c.allocName + "(" + c.allocId + ").Out";
            EXPECT_EQ((Names{"Steel(S1).In", sa, "Steel(S1).Out"}), links);
            EXPECT_NE(std::string::npos, LogText().find(std::string("Adding allocation attach point on commodity ") +
                                                        c.allocName + " for node " + node->base.name));
        }
        // The literal is taken away again before the model is torn down, as it is not an owned
        // string.
        node->source = nullptr;
    }
    // The allocation commodity is made once and shared.
    int count = 0;
    // The first and third rows lead to the same name and id, "-Plant-Steel" and "-P7-S1", so the
    // second of them must reuse the commodity made for the first. The comparison adds 1 for each
    // match.
    for (Commodity* c = root->commodityFirst; c; c = reinterpret_cast<Commodity*>(c->base.base.next))
        count += std::string(c->name) == "-Plant-Steel";
    EXPECT_EQ(1, count);
}

// A Limiter is treated like a controller as far as the log line, but gets no allocation link: the
// call succeeds with the plain pair.
TEST_F(AttachTest, LimiterOnlyLogsThatItIsNoAllocationNode) {
    auto* lim = AddNode<Limiter>(ClassLimiter, "Lim1");
    ASSERT_NE(nullptr, AddAllocationAttachPoint(&lim->base, Out(steel)));
    EXPECT_EQ((Names{"Steel.In", "Steel.Out"}), Links(&lim->base));
    EXPECT_NE(std::string::npos, LogText().find("Not a qualifying ControllerSingle node Lim1 for allocation."));
    // The output is already there, so asking again is refused rather than adding a second link.
    EXPECT_EQ(nullptr, AddAllocationAttachPoint(&lim->base, Out(steel)));
}

TEST_F(AttachTest, DeletingALinkTakesItsCompanions) {
    Node* w = AddNode(ClassWorking, "W");
    AddAllocationAttachPoint(w, Out(steel));
    // The deletion starts from the output here, and from the input for the Storage node below;
    // either end brings down the whole group.
    NodeAttachLinkDel(root->topGraph, w, w->attachLast);
    EXPECT_TRUE(Links(w).empty());

    Node* st = AddNode(ClassStorage, "ST");
    AddAllocationAttachPoint(st, In(steel));
    NodeAttachLinkDel(root->topGraph, st, st->attachFirst);
    EXPECT_TRUE(Links(st).empty());

    Node* c = AddNode(ClassController, "C");
    Commodity* oil = NewCommodity("Oil", nullptr);
    AddAllocationAttachPoint(c, In(steel));
    AddAllocationAttachPoint(c, In(oil));
    // A controller can hold several commodities, so the group is limited to the one deleted:
    // Steel's pair goes and Oil's pair stays. The call names only Steel.Out, yet Steel.In goes
    // too.
    EXPECT_TRUE(RemoveNodeAttachPoints(root->topGraph, c, Out(steel)));
    EXPECT_EQ((Names{"Oil.In", "Oil.Out"}), Links(c));
    // The return value tells whether a link was removed; with Steel gone there is nothing left to
    // do.
    EXPECT_FALSE(RemoveNodeAttachPoints(root->topGraph, c, Out(steel)));

    Node* s = AddNode(ClassSupply, "S");
    AddAllocationAttachPoint(s, Out(steel));
    EXPECT_TRUE(RemoveNodeAttachPoints(root->topGraph, s, Out(steel)));
    // For a kind without companions this log line accompanies a successful removal; it does not
    // mean that the call failed.
    EXPECT_NE(std::string::npos, LogText().find("Unhandled enum value in NodeAttachLinkDel() in Node"));
}

// Deleting a node deletes its links one at a time as a link deletion does: the kinds whose links
// belong together take them as a group, the others write their log line once per link.
TEST_F(AttachTest, DeletingANodeDeletesEachOfItsLinks) {
    struct Case {
        int32_t classId;
        bool input;
        size_t links;
        size_t unhandled;  // "Unhandled enum value" log lines of the deletion
    } cases[] = {
        {ClassSupply, false, 1, 1},
        {ClassDemand, true, 1, 1},
        {ClassWorking, false, 2, 0},
        {ClassStorage, true, 3, 0},
        {ClassController, true, 2, 0},
    };
    const std::string line = "Unhandled enum value in NodeAttachLinkDel() in Node";
    // Counts the line in the whole log so far, including lines from earlier rows. Callers
    // therefore compare the counts before and after a step.
    auto count = [&] {
        const std::string log = LogText();
        size_t n = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
        return n;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classId);
        Node* n = AddNode(c.classId, "N");
        ASSERT_NE(nullptr, AddAllocationAttachPoint(n, c.input ? In(steel) : Out(steel)));
        ASSERT_EQ(c.links, Links(n).size());
        const size_t before = count();
        DeleteNode(root->topGraph, n);
        EXPECT_EQ(c.unhandled, count() - before);
        // Every row deletes its node before the next is added, so the graph must be empty each
        // time.
        EXPECT_EQ(nullptr, root->topGraph->firstNode);
    }
}

TEST_F(AttachTest, DeleteAttachLeavesNoLinkAnywhere) {
    Node* b = AddNode(ClassBlock, "B");
    auto* blk = reinterpret_cast<Block*>(b);
    // The block gets an inner graph by hand, with the pointer back to the block, so that a node
    // can sit one level below the top graph.
    blk->graph = CreateObjectAs<Graph>(ClassGraph);
    blk->graph->block = blk;
    Node* inner = AddNode(ClassProcess, "Inner", blk->graph);
    AddAllocationAttachPoint(b, In(steel));
    // The second link to the same attach checks that removal goes on after the first match.
    AddAllocationAttachPoint(b, In(steel));
    AddAllocationAttachPoint(inner, In(steel));
    Attach* in = In(steel);
    // Links are removed from nodes at both levels. Only this direction goes: Steel.Out is still
    // found afterwards.
    DeleteAttach(root, in);
    EXPECT_TRUE(Links(b).empty());
    EXPECT_TRUE(Links(inner).empty());
    EXPECT_EQ(nullptr, In(steel));
    EXPECT_NE(nullptr, Out(steel));
}

TEST_F(AttachTest, DeleteCommodityRemovesItsNodes) {
    // Static so that the lambda can reach it without a capture. It keeps its content between runs,
    // hence the clear.
    static std::vector<std::string> deleted;
    deleted.clear();
    // The hook only notes the name and leaves the node in place, so the test sees which nodes
    // DeleteCommodity hands over and in which order.
    AttachHooks().deleteNode = [](Graph*, Node* n) { deleted.push_back(n->name); };
    Commodity* oil = NewCommodity("Oil", nullptr);
    AddAllocationAttachPoint(AddNode(ClassSupply, "S"), Out(steel));
    AddAllocationAttachPoint(AddNode(ClassDemand, "D"), In(steel));
    AddAllocationAttachPoint(AddNode(ClassStorage, "ST"), In(steel));
    Node* p = AddNode(ClassProcess, "P");
    AddAllocationAttachPoint(p, In(steel));
    AddAllocationAttachPoint(p, Out(oil));
    Node* other = AddNode(ClassDemand, "D2");
    AddAllocationAttachPoint(other, In(oil));
    SetCurrentModelRoot(root);
    EXPECT_TRUE(IsCommodityAttached(steel));
    DeleteCommodity(root, steel);
    // D and ST hang on Steel.In and S only on Steel.Out. ST has both sides but is reported once. P
    // is not in the list, because a Process node just loses its Steel link.
    EXPECT_EQ((Names{"D", "ST", "S"}), deleted);  // the input attach goes first
    EXPECT_EQ((Names{"Oil.Out"}), Links(p));
    EXPECT_EQ(nullptr, FindCommodity("Steel", nullptr));
    // Zero means not found: the attach name has left the index together with the commodity.
    EXPECT_EQ(0, SkipListFind(root->attachIndex, "Steel.In"));
    // The object is gone, so the fixture's pointer must not be used again.
    steel = nullptr;
    // Reserved commodities stay.
    Commodity* level = FindCommodity("-Storage Level", nullptr);
    // The request has no effect on a reserved commodity, and the same object is still found under
    // its name.
    DeleteCommodity(root, level);
    EXPECT_EQ(level, FindCommodity("-Storage Level", nullptr));
    // "-Allocated" is an ordinary commodity.
    DeleteCommodity(root, FindCommodity("-Allocated", nullptr));
    EXPECT_EQ(nullptr, FindCommodity("-Allocated", nullptr));
}

TEST_F(AttachTest, RenameCommodityKeysAndAttaches) {
    Commodity* oil = NewCommodity("Oil", nullptr);
    Node* s = AddNode(ClassSupply, "S");
    AddAllocationAttachPoint(s, Out(oil));
    // "Steel" is already a key, so the rename is refused, and the checks below show that name and
    // index entry stay as they were.
    EXPECT_FALSE(RenameCommodity(oil, "Steel", nullptr));
    EXPECT_STREQ("Oil", oil->name);
    EXPECT_EQ(oil, FindCommodity("Oil", nullptr));
    ASSERT_TRUE(RenameCommodity(oil, "Petrol", nullptr));
    EXPECT_EQ(oil, FindCommodity("Petrol", nullptr));
    EXPECT_EQ(nullptr, FindCommodity("Oil", nullptr));
    EXPECT_STREQ("Petrol.Out", s->attachFirst->attach->name);
    // The attach was renamed in place, not replaced: the link made before the rename still points
    // to the attach that a lookup returns.
    EXPECT_EQ(s->attachFirst->attach, Out(oil));
    // With an id the key is the id: the name may be shared.
    Commodity* iron = NewCommodity("Iron", "I1");
    // Oil is already called "Petrol", but this commodity is keyed by I1, so there is no clash.
    ASSERT_TRUE(RenameCommodity(iron, "Petrol", "I1"));
    EXPECT_EQ(iron, FindCommodity(nullptr, "I1"));
    EXPECT_STREQ("Petrol(I1).In", In(iron)->name);
    EXPECT_FALSE(RenameCommodity(FindCommodity("-Promotions", nullptr), "X", nullptr));
    // Not even under an id may a commodity take a reserved name: it would become reserved itself.
    for (const char* reserved : {"-Storage Level", "-Reserved Time", "-Promotions"}) {
        EXPECT_FALSE(RenameCommodity(iron, reserved, "I1")) << reserved;
        // Still the name from the last rename that succeeded, and the attach name with it.
        EXPECT_STREQ("Petrol", iron->name);
        EXPECT_STREQ("Petrol(I1).In", In(iron)->name);
    }
    Commodity* allocated = FindCommodity("-Allocated", nullptr);
    ASSERT_TRUE(RenameCommodity(allocated, "Alloc", nullptr));
    EXPECT_EQ(allocated, FindCommodity("Alloc", nullptr));
}

TEST_F(AttachTest, ValidAttachPointsNeedArcs) {
    Node* none = AddNode(ClassSupply, "S");
    EXPECT_FALSE(HasValidAttachPoints(none));
    Node* b = AddNode(ClassBlock, "B");
    AddAllocationAttachPoint(b, In(steel));
    // A block counts as valid without any arc, unlike the Supply node, which stays invalid even
    // after it has a link.
    EXPECT_TRUE(HasValidAttachPoints(b));
    AddAllocationAttachPoint(none, Out(steel));
    EXPECT_FALSE(HasValidAttachPoints(none));
    EXPECT_FALSE(IsAttachUsedByArcs(none, Out(steel)));
    EXPECT_TRUE(IsReservedResourceKind(AddNode(ClassStorage, "ST")));
    EXPECT_TRUE(IsBatchOrPromotionKind(AddNode(ClassPromotion, "PR")));
    EXPECT_FALSE(IsReservedResourceKind(none));
    EXPECT_TRUE(IsMultiAnyType(AddNode(ClassBlender, "BL")));
    EXPECT_FALSE(IsMultiAnyType(none));
    // The kind is not known to IsMultiAnyType, which answers false and logs the fact.
    EXPECT_NE(std::string::npos, LogText().find("Unhandled enum value in IsMultiAnyType() in Node"));
}

}  // namespace

namespace {

TEST_F(AttachTest, ConnectionRulesByNodeType) {
    Node* s = AddNode(ClassSupply, "S");
    Node* st = AddNode(ClassStorage, "ST");
    Node* sd = AddNode(ClassStorageDemand, "SD");
    Node* m = AddNode(ClassMachine, "M");
    Node* d = AddNode(ClassDemand, "D");
    // Each call brings the partner and reserved links, so the first link of ST and SD is Steel.In
    // and the last is Steel.Out; the arcs below pick them by position.
    for (Node* n : {st, sd}) AddAllocationAttachPoint(n, In(steel));
    AddAllocationAttachPoint(s, Out(steel));
    AddAllocationAttachPoint(m, Out(steel));
    AddAllocationAttachPoint(d, In(steel));
    // The links: ST and SD [Steel.In, SA:-Storage Level.Out, Steel.Out]; M [SA:-Reserved Time.Out, Steel.Out].
    Connect(s->attachFirst, st->attachFirst);
    Connect(s->attachFirst, sd->attachFirst);
    EXPECT_TRUE(IsAttachUsedByArcs(s, Out(steel)));
    // S has no link for Steel.In at all, which counts as unused.
    EXPECT_FALSE(IsAttachUsedByArcs(s, In(steel)));
    EXPECT_TRUE(HasValidAttachPoints(s));
    EXPECT_FALSE(HasValidAttachPoints(st));  // Storage itself needs its output too
    // SD is satisfied by its input arc alone, although its Steel.Out has none.
    EXPECT_TRUE(HasValidAttachPoints(sd));
    Connect(st->attachLast, d->attachFirst);
    EXPECT_TRUE(HasValidAttachPoints(st));
    EXPECT_TRUE(HasValidAttachPoints(d));
    EXPECT_FALSE(HasValidAttachPoints(m));
    // The last link of M is Steel.Out; the first is the reserved one, which stays without an arc.
    Connect(m->attachLast, d->attachFirst);
    EXPECT_TRUE(HasValidAttachPoints(m));  // the reserved point needs no arc
}

TEST_F(AttachTest, DeletingALinkDeletesItsArcs) {
    static std::vector<Arc*> dropped;
    // The vector is static and must start empty. It ends up holding pointers to deleted arcs,
    // which are only compared and never followed.
    dropped.clear();
    AttachHooks().deleteArc = [](Graph* g, Arc* a) {
        dropped.push_back(a);
        // The arc is really unlinked and deleted, not just noted, so that the list heads can be
        // checked afterwards.
        DropArc(g, a);
    };
    Node* s = AddNode(ClassSupply, "S");
    Node* w = AddNode(ClassWorking, "W");
    Node* d = AddNode(ClassDemand, "D");
    AddAllocationAttachPoint(s, Out(steel));
    AddAllocationAttachPoint(w, In(steel));
    AddAllocationAttachPoint(d, In(steel));
    Arc* in = Connect(s->attachFirst, w->attachFirst);
    Arc* out = Connect(w->attachLast, d->attachFirst);
    // This arc touches neither link of W. It is second in the lists of S and D and third in the
    // graph's, so it must become the head of each once the other two are gone.
    Arc* keep = Connect(s->attachFirst, d->attachFirst);
    // Deleting W's input takes its output (companion) and both arcs on them.
    NodeAttachLinkDel(root->topGraph, w, w->attachFirst);
    // The arc on the link named in the call goes first, then the one on its companion.
    EXPECT_EQ((std::vector<Arc*>{in, out}), dropped);
    EXPECT_TRUE(Links(w).empty());
    EXPECT_EQ(keep, s->outFirst);
    EXPECT_EQ(keep, s->outLast);
    EXPECT_EQ(keep, d->inFirst);
    EXPECT_EQ(keep, root->topGraph->firstArc);
}

}  // namespace
