// Arcs through block borders: real ends, the arc between two nodes, the walks over an attach
// point's arcs outward and inward (with and without the block attach map), the enclosing-block
// levels and the list upkeep of linking.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "blocks_fixture.h"
#include "console/graphmode.h"
#include "kernel/computed.h"
#include "kernel/nodeuom.h"
#include "kernel/uom.h"
#include "kernel/validate.h"

namespace {

void Count(void* n, Arc*) { ++*static_cast<int*>(n); }

class ArcsTest : public BlockModelFixture {
protected:
    // A inside block B, C at the top level, an arc A -> C on Steel.
    void MakeBorder() {
        a = Place(ClassSupply, "A", 0, 0);
        c = Place(ClassDemand, "C", 100, 0);
        arc = Connect(a, c);
        block = BlockSelected({a}, "B");
        ASSERT_NE(nullptr, block);
    }
    int Through(AttachLink* link) {
        int n = 0;
        ForEachArcThroughAttachPoint(link, Count, &n);
        return n;
    }
    Node *a = nullptr, *c = nullptr;
    Arc* arc = nullptr;
    Block* block = nullptr;
};

// While a file is imported the search looks in the shorter arc list: of two arcs between the same
// links, the one that list holds first. Outside an import, and when the from node's list is not the
// shorter one, the to node's list decides.
TEST_F(ArcsTest, AnImportSearchesTheShorterArcList) {
    static bool importing = false;
    ValidateHooks().isImportingFile = [] { return importing; };
    Node* s = Place(ClassSupply, "S", 0, 0);
    Node* d = Place(ClassDemand, "D", 100, 0);
    Arc* first = Connect(s, d);
    Arc* second = Connect(s, d);
    // The to node lists the first arc first, the from node the second.
    UnlinkInArc(d, first);
    LinkInArc(d, first);
    ASSERT_EQ(second, s->outFirst);
    ASSERT_EQ(first, d->inFirst);
    struct Case {
        bool importing;
        bool otherSupplier;  // a third arc into D makes S's outgoing list the shorter one
        Arc* found;
    } cases[] = {
        {false, false, first}, {true, false, first}, {false, true, first}, {true, true, second},
    };
    Node* other = Place(ClassSupply, "O", 0, 100);
    Arc* third = nullptr;
    for (const Case& c : cases) {
        if (c.otherSupplier && !third) third = Connect(other, d);
        importing = c.importing;
        EXPECT_EQ(c.found, FindArc(s, d, steel)) << c.importing << c.otherSupplier;
    }
    ValidateHooks().isImportingFile = nullptr;
}

TEST_F(ArcsTest, AnArcLeavingABlockIsFoundFromItsInnerNode) {
    MakeBorder();
    EXPECT_EQ(a, GetArcFromNode(arc));
    EXPECT_EQ(c, GetArcToNode(arc));
    EXPECT_EQ(arc, FindArc(a, c, steel));
    EXPECT_EQ(arc, FindArc(&block->base, c, steel));
    EXPECT_EQ(nullptr, FindArc(c, a, steel));
    EXPECT_EQ(nullptr, FindArc(a, c, NewCommodity("Iron")));
}

// The arcs collected for a node inside blocks: one leaving its closed block to the top graph, and
// in nested blocks one leaving both blocks and one leaving the inner block only.
TEST_F(ArcsTest, CollectedArcsOfANodeInsideBlocksCrossEveryBorder) {
    MakeBorder();
    EXPECT_EQ(std::vector<Arc*>{arc}, CollectNodeArcs(a, false));
    EXPECT_TRUE(CollectNodeArcs(a, true).empty());
    EXPECT_EQ(std::vector<Arc*>{arc}, CollectNodeArcs(c, true));

    Node* s = Place(ClassSupply, "S", 0, 200);
    Node* d = Place(ClassDemand, "D", 100, 200);
    Node* top = Place(ClassDemand, "T", 200, 200);
    Arc* toD = Connect(s, d);
    Arc* toTop = Connect(s, top);
    Block* inner = BlockSelected({s}, "I");
    Block* outer = BlockSelected({&inner->base, d}, "O");
    ASSERT_TRUE(inner && outer);
    const std::vector<Arc*> out = CollectNodeArcs(s, false);
    EXPECT_EQ(2u, out.size());
    EXPECT_NE(out.end(), std::find(out.begin(), out.end(), toD));
    EXPECT_NE(out.end(), std::find(out.begin(), out.end(), toTop));
    EXPECT_EQ(std::vector<Arc*>{toD}, CollectNodeArcs(d, true));
    EXPECT_EQ(std::vector<Arc*>{toTop}, CollectNodeArcs(top, true));
}

TEST_F(ArcsTest, WalksThroughAttachPointsGoOutwardAndInward) {
    MakeBorder();
    AttachLink* inner = Out(a);
    AttachLink* border = arc->fromLink;
    for (bool withMap : {false, true}) {
        if (withMap) BuildBlockAttachMap();
        EXPECT_EQ(1, Through(inner)) << withMap;   // outward to the border link
        EXPECT_EQ(1, Through(border)) << withMap;  // the border link's own arc; inward nothing more
        EXPECT_TRUE(AttachPointHasArcs(inner)) << withMap;
        EXPECT_TRUE(NodeHasOutArcs(a)) << withMap;
        int out = 0;
        ForEachOutArcThroughBlocks(a, Count, &out);
        EXPECT_EQ(1, out) << withMap;
        int in = 0;
        ForEachInArcThroughBlocks(c, Count, &in);
        EXPECT_EQ(1, in) << withMap;
    }
    EXPECT_TRUE(HasBlockAttachMap());
    FreeBlockAttachMap();
    EXPECT_FALSE(HasBlockAttachMap());
    int on = 0;
    ForEachArcOnAttachPoint(inner, Count, &on);
    EXPECT_EQ(0, on);  // the arc itself ends on the border link
}

// A node inside a closed block whose only arc crosses the border is connected; deleting its link
// takes the block's border link standing for it, and the arc on that link, with it.
TEST_F(ArcsTest, AnInnerLinkGoesWithTheBorderLinkStandingForIt) {
    MakeBorder();
    Node* s = Place(ClassSupply, "S", 0, 100);
    Connect(s, c);
    EXPECT_TRUE(HasValidAttachPoints(a));
    EXPECT_TRUE(HasValidAttachPoints(c));
    AttachLink* border = arc->fromLink;
    ASSERT_EQ(ClassBALink, Hdr(border)->classId);
    Attach* out = FindAttach(root, steel, AttachOutput);
    ASSERT_TRUE(RemoveNodeAttachPoints(block->graph, a, out));
    EXPECT_EQ(nullptr, a->attachFirst);
    EXPECT_EQ(nullptr, block->base.attachFirst);  // no border link left holding the freed link
    EXPECT_EQ(nullptr, block->base.outFirst);
    ASSERT_NE(nullptr, c->inFirst);  // S's arc stays
    EXPECT_EQ(nullptr, c->inFirst->inNext);
    EXPECT_EQ(s, GetArcFromNode(c->inFirst));
    int arcs = 0;
    for (Arc* x = root->topGraph->firstArc; x; x = reinterpret_cast<Arc*>(reinterpret_cast<Link*>(x)->next)) ++arcs;
    EXPECT_EQ(1, arcs);
    EXPECT_FALSE(HasValidAttachPoints(a));
}

TEST_F(ArcsTest, AStorageWhoseOnlyConnectedOutputIsItsLevelHasNoOutArcs) {
    Node* s = Place(ClassStorage, "S", 0, 0);
    Node* m = Place(ClassProcess, "M", 0, 0);
    Commodity* level = FindCommodity("-Storage Level", nullptr);
    Connect(s, m, level);
    Out(s);  // Steel output without arcs
    EXPECT_FALSE(NodeHasOutArcs(s));
    Connect(s, m);
    EXPECT_TRUE(NodeHasOutArcs(s));
}

TEST_F(ArcsTest, NestedBlocksLevelsCollectedArcsAndExpansion) {
    // a in I, I and c in O; the arc a -> c moves into O's inner graph.
    a = Place(ClassSupply, "a", 0, 0);
    c = Place(ClassDemand, "c", 50, 0);
    arc = Connect(a, c);
    Block* inner = BlockSelected({a}, "I");
    Block* outer = BlockSelected({&inner->base, c}, "O");
    ASSERT_TRUE(inner && outer);
    EXPECT_EQ(std::vector<Arc*>{arc}, Arcs(outer->graph));
    EXPECT_EQ(a, GetArcFromNode(arc));
    EXPECT_EQ(arc, FindArc(a, c, steel));
    EXPECT_EQ(std::vector<Arc*>{arc}, CollectNodeArcs(a, false));
    EXPECT_TRUE(CollectNodeArcs(a, true).empty());
    EXPECT_EQ(std::vector<Arc*>{arc}, CollectNodeArcs(c, true));

    struct LevelCase {
        Node* node;
        int32_t level;
        Node* expected;
        int32_t levelAfter;
    };
    const LevelCase cases[] = {
        {a, 0, a, 0},
        {a, 1, &inner->base, 1},
        {a, 2, &outer->base, 2},
        {a, 3, &outer->base, 3},
        {&outer->base, 3, &outer->base, 1},
    };
    for (const LevelCase& k : cases) {
        int32_t level = k.level;
        EXPECT_EQ(k.expected, GetEnclosingBlockAtLevel(k.node, level)) << k.node->name << " " << k.level;
        EXPECT_EQ(k.levelAfter, level) << k.node->name << " " << k.level;
    }

    EXPECT_TRUE(ExpandEnclosingBlocks(a));
    EXPECT_EQ(nullptr, GetEnclosingBlock(a));
    EXPECT_EQ(a, arc->fromLink->node);
    EXPECT_FALSE(ExpandEnclosingBlocks(a));
}

TEST_F(ArcsTest, UnlinkingAnArcOutsideTheGraphListStillTakesItOutOfItsNodes) {
    Node* p = Place(ClassSupply, "P", 0, 0);
    Node* q = Place(ClassDemand, "Q", 0, 0);
    Arc* x = Connect(p, q);
    EXPECT_TRUE(x->base.flags & ObjFlagSelected);
    RemoveArcFromGraph(root->topGraph, x);
    UnlinkArc(root->topGraph, x);
    EXPECT_EQ(nullptr, p->outFirst);
    EXPECT_EQ(nullptr, q->inFirst);
    EXPECT_EQ(nullptr, x->fromLink);
    EXPECT_EQ(nullptr, x->toLink);
    LSDeleteObj(LSTable(), x, nullptr);
}

// An arc linked into a graph's list without a destination node, or into its destination's incoming
// list without a graph, is counted: a walk over the incoming lists would miss it, or meet it outside
// every graph. An arc linked on both sides, or on neither, is not.
TEST_F(ArcsTest, AnArcLinkedOnOneSideIsCounted) {
    Node* p = Place(ClassSupply, "P", 0, 0);
    Node* q = Place(ClassDemand, "Q", 0, 0);
    const struct {
        bool graph;
        bool destination;
        uint64_t counted;
    } cases[] = {{true, true, 0}, {false, false, 0}, {true, false, 1}, {false, true, 1}};
    for (const auto& c : cases) {
        auto* x = CreateObjectAs<Arc>(ClassArc);
        x->commodity = steel;
        x->fromLink = Out(p, nullptr);
        x->toLink = c.destination ? In(q, nullptr) : nullptr;
        const uint64_t before = ArcsLinkedOnOneSide();
        LinkArc(c.graph ? root->topGraph : nullptr, x);
        EXPECT_EQ(c.counted, ArcsLinkedOnOneSide() - before) << c.graph << c.destination;
        EXPECT_EQ(c.destination, q->inFirst == x) << c.graph << c.destination;
        EXPECT_EQ(c.graph, root->topGraph->firstArc == x) << c.graph << c.destination;
        UnlinkArc(root->topGraph, x);
        EXPECT_EQ(nullptr, q->inFirst);
        EXPECT_EQ(nullptr, root->topGraph->firstArc);
        EXPECT_EQ(ArcsLinkedOnOneSide(), before + c.counted) << "unlinking counts nothing";
        LSDeleteObj(LSTable(), x, nullptr);
    }
}

TEST_F(ArcsTest, AWorkingNodeInsideABlockStillSeesTheFlowOfItsBorderArc) {
    Node* w = Place(ClassWorking, "W", 0, 0);
    Node* d = Place(ClassDemand, "D", 0, 0);
    Arc* x = Connect(w, d);
    reinterpret_cast<ArcBkt*>(x->currentBucket)->flow = 12.5;
    auto flow = [&] { return *static_cast<const double*>(GetWorkingBktFlow(w->currentBucket, nullptr)); };
    EXPECT_EQ(12.5, flow());
    ASSERT_NE(nullptr, BlockSelected({w}, "B"));
    EXPECT_EQ(ClassBALink, Hdr(x->fromLink)->classId);  // the arc now leaves the block
    EXPECT_EQ(12.5, flow());
}

// A storage's level unit reaches its level arc and the node at the arc's end wherever blocks put
// them: the arc on a border is converted as it is without blocks, and the Monitor (not the block
// around it) takes the unit, which it keeps when its unit is checked again.
TEST_F(ArcsTest, TheStorageLevelUnitFollowsItsArcAcrossBlockBorders) {
    steel->uomTable->setBaseUom("kg");
    steel->uomTable->setFactors("t", 1, 1000);
    Commodity* level = FindCommodity("-Storage Level", nullptr);
    const struct {
        const char* name;
        bool storageInBlock, monitorInBlock;
    } cases[] = {{"no block", false, false}, {"storage", true, false}, {"monitor", false, true}, {"both", true, true}};
    int k = 0;
    for (const auto& c : cases) {
        const std::string n = std::to_string(k++);
        auto* st = reinterpret_cast<Storage*>(Place(ClassStorage, ("St" + n).c_str(), 0, 0));
        Node* m = Place(ClassMonitor, ("M" + n).c_str(), 100, 0);
        In(&st->base);
        Arc* x = Connect(&st->base, m, level);
        LSSetString(&x->uom, "t");
        LSSetString(&m->uom, "t");
        LSSetString(&st->storageLevelUom, "t");
        reinterpret_cast<ArcBkt*>(x->currentBucket)->flow = 3;
        reinterpret_cast<MonitorBkt*>(m->currentBucket)->max = 4;
        if (c.storageInBlock) {
            ASSERT_NE(nullptr, BlockSelected({&st->base}, ("S" + n).c_str())) << c.name;
        }
        if (c.monitorInBlock) {
            ASSERT_NE(nullptr, BlockSelected({m}, ("M" + n + "b").c_str())) << c.name;
        }
        SetStorageLevelUom(*UOMManager::instance(), &st->base, "kg");
        EXPECT_STREQ("kg", st->storageLevelUom) << c.name;
        EXPECT_STREQ("kg", x->uom) << c.name;
        EXPECT_EQ(3000, reinterpret_cast<ArcBkt*>(x->currentBucket)->flow) << c.name;
        EXPECT_STREQ("kg", m->uom) << c.name;
        EXPECT_EQ(4000, reinterpret_cast<MonitorBkt*>(m->currentBucket)->max) << c.name;
        UpdateNodeUom(*UOMManager::instance(), m);
        EXPECT_STREQ("kg", m->uom) << c.name;
    }
    UOMManager::reset();
}

TEST_F(ArcsTest, SetArcNameKeepsNamesUniqueInReportModeOnly) {
    Node* p = Place(ClassSupply, "P", 0, 0);
    Node* q = Place(ClassDemand, "Q", 0, 0);
    Arc* first = Connect(p, q);
    Arc* second = Connect(p, q);
    SetArcName(first, "Lane");
    const int saved = GraphModeManager::instance()->mode;
    struct Case {
        int mode;
        const char* name;
        const char* expected;  // null: no name
    };
    root->nameCounter = 3;
    const Case cases[] = {
        {kGraphModeFlow, "Lane", "Lane"},       // other modes copy even a taken name
        {kGraphModeFlow, nullptr, nullptr},
        {kGraphModeReport, "Lane", "Lane_3"},   // taken
        {kGraphModeReport, "Road", "Road"},     // free
        {kGraphModeReport, nullptr, "_4"},      // no name
    };
    for (const Case& k : cases) {
        GraphModeManager::instance()->mode = k.mode;
        SetArcName(second, k.name);
        if (k.expected) {
            ASSERT_NE(nullptr, second->name);
            EXPECT_STREQ(k.expected, second->name);
        } else {
            EXPECT_EQ(nullptr, second->name);
        }
    }
    GraphModeManager::instance()->mode = saved;
}

}  // namespace
