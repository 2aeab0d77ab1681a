// The layout driver and the flow arrangement on kernel-built models without a display: columns and
// rows of ArrangeByFlow, centring inside Blocks, the automatic layout's engines by layout type, its
// target squares, node sizes and repeatability.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "blocks_fixture.h"
#include "kernel/nodebox.h"
#include "layout/layout.h"

namespace {

using Positions = std::vector<std::pair<int32_t, int32_t>>;

class LayoutTest : public BlockModelFixture {
protected:
    void TearDown() override {
        SetDrawnNodeBoxLookup(nullptr);
        SetLayoutFontMetricsProvider(nullptr);
        BlockModelFixture::TearDown();
    }
    static Positions Where(std::initializer_list<Node*> nodes) {
        Positions out;
        for (Node* n : nodes) out.push_back({n->x, n->y});
        return out;
    }
    static Positions WhereAll(Graph* g) {
        Positions out;
        for (Node* n = g->firstNode; n != nullptr; n = Next(n)) out.push_back({n->x, n->y});
        return out;
    }
    static bool MarksCleared(Graph* g) {
        for (Node* n = g->firstNode; n != nullptr; n = Next(n))
            if ((n->base.flags & ObjFlagSetTemp1) != 0 || n->base.scratch != nullptr) return false;
        return true;
    }
};

TEST_F(LayoutTest, AChainGoesIntoColumnsFromTheSinkLeftwards) {
    Node* a = Place(ClassSupply, "a", 5, 5);
    Node* b = Place(ClassProcess, "b", 6, 6);
    Node* c = Place(ClassDemand, "c", 7, 7);
    Connect(a, b);
    Connect(b, c);
    ArrangeByFlow(root->topGraph, false);
    EXPECT_EQ((Positions{{0, 0}, {750, 0}, {1500, 0}}), Where({a, b, c}));
    EXPECT_TRUE(MarksCleared(root->topGraph));
    // The top graph is never centred.
    FormatBlockContents(root->topGraph);
    EXPECT_EQ((Positions{{0, 0}, {750, 0}, {1500, 0}}), Where({a, b, c}));
    ArrangeByFlow(root->topGraph, true);
    EXPECT_EQ((Positions{{-750, 0}, {0, 0}, {750, 0}}), Where({a, b, c}));
}

TEST_F(LayoutTest, SourcesOfOneSinkStandInRowsInComparatorOrder) {
    Node* s3 = Place(ClassSupply, "s3", 1, 1);
    Node* s1 = Place(ClassSupply, "s1", 2, 2);
    Node* t = Place(ClassDemand, "t", 3, 3);
    Node* s2 = Place(ClassSupply, "s2", 4, 4);
    for (Node* s : {s3, s1, s2}) Connect(s, t);
    FormatBlockContents(root->topGraph);
    EXPECT_EQ((Positions{{1500, 0}, {0, 0}, {0, 1000}, {0, 2000}}), Where({t, s1, s2, s3}));
}

TEST_F(LayoutTest, TheColumnOrderPutsFedNodesAndHigherClassesFirst) {
    // One wave of sources and fed nodes: fed first, then the higher class id, then the name.
    Node* src = Place(ClassSupply, "z", 0, 0);
    Node* sinkA = Place(ClassDemand, "b", 0, 0);   // fed, class 12 (Demand)
    Node* sinkB = Place(ClassStorage, "a", 0, 0);  // fed, another class
    Node* lone1 = Place(ClassDemand, "y", 0, 0);   // not fed
    Node* lone2 = Place(ClassSupply, "x", 0, 0);   // not fed
    Connect(src, sinkA);
    Connect(src, sinkB);
    ArrangeByFlow(root->topGraph, false);
    // Wave 1: sinkA, sinkB, lone1, lone2 (k = 2); wave 2: src (k = 0, first row (2 - 0) / 2).
    auto classOf = [](Node* n) { return n->base.base.base.classId; };
    Node* fedFirst = classOf(sinkA) > classOf(sinkB) ? sinkA : sinkB;
    Node* fedSecond = fedFirst == sinkA ? sinkB : sinkA;
    Node* loneFirst = classOf(lone1) > classOf(lone2) ? lone1 : lone2;
    Node* loneSecond = loneFirst == lone1 ? lone2 : lone1;
    EXPECT_EQ((Positions{{3000, 0}, {3000, 1000}, {3000, 2000}, {3000, 3000}, {0, 1000}}),
              Where({fedFirst, fedSecond, loneFirst, loneSecond, src}));
}

TEST_F(LayoutTest, TheSameNodesInsideABlockEndCentred) {
    Node* s1 = Place(ClassSupply, "s1", 10, 10);
    Node* s2 = Place(ClassSupply, "s2", 20, 20);
    Node* s3 = Place(ClassSupply, "s3", 30, 30);
    Node* t = Place(ClassDemand, "t", 40, 40);
    for (Node* s : {s1, s2, s3}) Connect(s, t);
    Block* blk = BlockSelected({s1, s2, s3, t}, "Plant");
    ASSERT_NE(nullptr, blk);
    const int32_t bx = blk->base.x, by = blk->base.y;
    FormatBlockContents(blk->graph);
    EXPECT_EQ((Positions{{750, -1000}, {-750, -1000}, {-750, 0}, {-750, 1000}}), Where({t, s1, s2, s3}));
    EXPECT_EQ(bx, blk->base.x);  // the block itself does not move
    EXPECT_EQ(by, blk->base.y);
}

TEST_F(LayoutTest, NodesOnOrUpstreamOfACycleKeepTheirPlaces) {
    Node* up = Place(ClassSupply, "up", 11, 12);
    Node* loop = Place(ClassProcess, "loop", 13, 14);
    Node* free = Place(ClassDemand, "free", 15, 16);
    Connect(up, loop);
    Connect(loop, loop);
    ArrangeByFlow(root->topGraph, false);
    EXPECT_EQ((Positions{{11, 12}, {13, 14}, {0, 0}}), Where({up, loop, free}));
    // Centring still moves every node, by half the placed drawing (0 here).
    ArrangeByFlow(root->topGraph, true);
    EXPECT_EQ((Positions{{11, 12}, {13, 14}, {0, 0}}), Where({up, loop, free}));
    // Nothing placed at all: nothing moves.
    Graph* g = root->topGraph;
    Connect(free, up);
    ArrangeByFlow(g, true);
    EXPECT_EQ((Positions{{11, 12}, {13, 14}, {0, 0}}), Where({up, loop, free}));
    EXPECT_TRUE(MarksCleared(g));
}

constexpr int32_t kOrigin = 1006632960;   // trunc((2^31 - 1 - S) / 2)
constexpr int32_t kSide = 134217727;      // 2^27 - 1

TEST_F(LayoutTest, MultiTierLaysAChainOnOneRowInsideTheTopSquare) {
    root->displayOptions2 = 0;  // "multiTier"
    Node* a = Place(ClassSupply, "a", 5, 5);
    Node* b = Place(ClassProcess, "b", 6, 6);
    Node* c = Place(ClassDemand, "c", 7, 7);
    Connect(a, b);
    Connect(b, c);
    Connect(b, c);  // a parallel arc in the same direction is one edge
    LayoutGraph(root->topGraph);
    EXPECT_EQ(a->y, b->y);
    EXPECT_EQ(b->y, c->y);
    EXPECT_LT(a->x, b->x);
    EXPECT_LT(b->x, c->x);
    for (Node* n : {a, b, c}) {
        EXPECT_GE(n->x, kOrigin);
        EXPECT_LE(n->x, kOrigin + kSide);
        EXPECT_GE(n->y, kOrigin);
        EXPECT_LE(n->y, kOrigin + kSide);
    }
    // The drawing keeps the engine's size, centred in the square: the chain spans a few box
    // widths, not the square.
    EXPECT_LT(c->x - a->x, 2000);
    EXPECT_NEAR((a->x + c->x) / 2.0, kOrigin + kSide / 2.0, 1000.0);
    const Positions first = WhereAll(root->topGraph);
    LayoutGraph(root->topGraph);
    EXPECT_EQ(first, WhereAll(root->topGraph));
}

// A supply -> demand model: two columns; along a column neighbours stand about a box apart, so the
// column is as long as its boxes packed edge to edge, within a few times (it used to be blown up to
// the square's side, thousands of boxes apart, and a fitted view showed one overlapping column).
TEST_F(LayoutTest, MultiTierKeepsALargeLayerWithinAFewBoxesPerNode) {
    root->displayOptions2 = 0;
    constexpr int kSupplies = 6, kDemands = 120;
    std::vector<Node*> supplies, demands;
    for (int i = 0; i < kSupplies; ++i) supplies.push_back(Place(ClassSupply, ("S" + std::to_string(i)).c_str(), 0, 0));
    for (int i = 0; i < kDemands; ++i) {
        demands.push_back(Place(ClassDemand, ("D" + std::to_string(i)).c_str(), 0, 0));
        for (int k = 0; k < 3; ++k) Connect(supplies[(i * 7 + k * 5) % kSupplies], demands.back());
    }
    LayoutGraph(root->topGraph);
    auto spread = [](const std::vector<Node*>& nodes, bool alongY) {
        int32_t lo = INT32_MAX, hi = INT32_MIN;
        for (Node* n : nodes) {
            lo = std::min(lo, alongY ? n->y : n->x);
            hi = std::max(hi, alongY ? n->y : n->x);
        }
        return static_cast<int64_t>(hi) - lo;
    };
    // Two columns: every demand at one x, every supply at another, left of it.
    EXPECT_EQ(0, spread(demands, false));
    EXPECT_EQ(0, spread(supplies, false));
    EXPECT_LT(supplies[0]->x, demands[0]->x);
    // Console metrics: a box is 12 high; the column of 120 demands packed edge to edge is 1440.
    const int64_t column = spread(demands, true);
    EXPECT_GE(column, 119 * 12);
    EXPECT_LE(column, 4 * 120 * 12);
    // No two demands share a place, and the supplies stay beside the demands they feed.
    std::vector<int32_t> ys;
    for (Node* n : demands) ys.push_back(n->y);
    std::sort(ys.begin(), ys.end());
    EXPECT_EQ(ys.end(), std::adjacent_find(ys.begin(), ys.end()));
    EXPECT_LE(spread(supplies, true), column);
    // The drawing stays in the square, centred.
    for (Node* n : supplies) {
        EXPECT_GE(n->y, kOrigin);
        EXPECT_LE(n->y, kOrigin + kSide);
    }
    EXPECT_NEAR((ys.front() + ys.back()) / 2.0, kOrigin + kSide / 2.0, column);
}

// Drawn boxes of mixed sizes (a tall one among short ones in the column of the sinks, a wide one in
// the column before them): as the display draws them, from each node's x and y to the right and
// down, no two overlap, and a column keeps one x.
TEST_F(LayoutTest, MultiTierBoxesOfMixedSizesDoNotOverlap) {
    root->displayOptions2 = 0;
    Node* s = Place(ClassSupply, "s", 0, 0);
    Node* wide = Place(ClassProcess, "wide", 0, 0);
    std::vector<Node*> sinks;
    for (int i = 0; i < 9; ++i) {
        sinks.push_back(Place(ClassDemand, ("t" + std::to_string(i)).c_str(), 0, 0));
        Connect(wide, sinks.back());
    }
    Connect(s, wide);
    // t4 is 200 high, "wide" 400 wide; the others 40 x 12.
    static Node* tall = nullptr;
    static Node* broad = nullptr;
    tall = sinks[4];
    broad = wide;
    SetDrawnNodeBoxLookup([](Node* n, int32_t* w, int32_t* h) {
        *w = n == broad ? 400 : 40;
        *h = n == tall ? 200 : 12;
    });
    LayoutGraph(root->topGraph);
    std::vector<Node*> all = sinks;
    all.push_back(s);
    all.push_back(wide);
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j) {
            Node* a = all[i];
            Node* b = all[j];
            int32_t aw, ah, bw, bh;
            DrawnNodeBox(a, &aw, &ah);
            DrawnNodeBox(b, &bw, &bh);
            const bool overlap = a->x < b->x + bw && b->x < a->x + aw && a->y < b->y + bh && b->y < a->y + ah;
            EXPECT_FALSE(overlap) << a->name << " (" << a->x << ", " << a->y << ") and " << b->name << " (" << b->x
                                  << ", " << b->y << ")";
        }
    for (Node* t : sinks) EXPECT_EQ(sinks[0]->x, t->x);
}

TEST_F(LayoutTest, MixedLaysTheTopForceDirectedAndBlocksLayeredInTheirSquare) {
    Node* a = Place(ClassSupply, "a", 0, 0);
    Node* b = Place(ClassProcess, "b", 0, 0);
    Node* c = Place(ClassDemand, "c", 0, 0);
    Node* d = Place(ClassDemand, "d", 0, 0);
    Connect(a, b);
    Connect(b, c);
    Connect(c, d);
    Block* blk = BlockSelected({b, c}, "Inner");
    ASSERT_NE(nullptr, blk);
    Graph* inner = blk->graph;

    root->displayOptions2 = 1;  // "mixed"
    LayoutGraph(root->topGraph);
    // Inside: layered, so the chain b -> c lies on one row, b left of c, in the square of side
    // 13421772 centred on 0.
    EXPECT_EQ(b->y, c->y);
    EXPECT_LT(b->x, c->x);
    for (Node* n : {b, c}) {
        EXPECT_GE(n->x, -6710886);
        EXPECT_LE(n->x, 6710886);
    }
    const Positions mixedTop = WhereAll(root->topGraph);
    const Positions mixedInner = WhereAll(inner);
    for (auto [x, y] : mixedTop) {
        EXPECT_GE(x, kOrigin);
        EXPECT_LE(x, kOrigin + kSide);
    }

    // "forceDirected" gives the same top (same engine, same order) but moves the inside differently.
    root->displayOptions2 = 2;
    LayoutGraph(root->topGraph);
    EXPECT_EQ(mixedTop, WhereAll(root->topGraph));
    EXPECT_NE(mixedInner, WhereAll(inner));
    // "multiTier": the top becomes one row a -> Inner -> d.
    root->displayOptions2 = 0;
    LayoutGraph(root->topGraph);
    EXPECT_EQ(a->y, d->y);
    EXPECT_LT(a->x, d->x);
    EXPECT_EQ(mixedInner, WhereAll(inner));
}

TEST_F(LayoutTest, AOneNodeGraphKeepsItsPlaceAndItsBlockContents) {
    Node* a = Place(ClassSupply, "a", 0, 0);
    Node* b = Place(ClassDemand, "b", 0, 0);
    Connect(a, b);
    Block* blk = BlockSelected({a, b}, "Only");
    ASSERT_NE(nullptr, blk);
    blk->base.x = 123;
    blk->base.y = -45;
    a->x = 1;
    b->x = 2;
    LayoutGraph(root->topGraph);
    EXPECT_EQ(123, blk->base.x);
    EXPECT_EQ(-45, blk->base.y);
    EXPECT_EQ(1, a->x);
    EXPECT_EQ(2, b->x);
    LayoutGraph(blk->graph);  // called on the inner graph directly, it is laid out
    EXPECT_NE(1, a->x);
}

TEST_F(LayoutTest, SizesComeFromTheLabelWithoutADisplay) {
    Node* plain = Place(ClassDemand, "abcd", 0, 0);
    const LayoutFontMetrics fixed;
    int32_t w = 0, h = 0;
    GdComputeNodeSizeForLayout(fixed, plain, &w, &h);
    EXPECT_EQ(55, w);  // 4 x 10 + 2 + 2 + 11
    EXPECT_EQ(12, h);
    In(plain);
    Out(plain);
    GdComputeNodeSizeForLayout(fixed, plain, &w, &h);
    EXPECT_EQ(73, w);  // one marker column on each side
    EXPECT_EQ(12, h);
    Node* wide = Place(ClassProcess, "\xc3\xa9t\xc3\xa9", 0, 0);  // three characters, five bytes
    GdComputeNodeSizeForLayout(fixed, wide, &w, &h);
    EXPECT_EQ(45, w);
    for (int i = 0; i < 3; ++i) In(wide, NewCommodity(("C" + std::to_string(i)).c_str()));
    GdComputeNodeSizeForLayout(fixed, wide, &w, &h);
    EXPECT_EQ(54, w);
    EXPECT_EQ(33, h);  // 3 x 12 - 3

    // A Block with an image is ascent + descent + 55 high without a display.
    Node* s = Place(ClassSupply, "s", 0, 0);
    Node* t = Place(ClassDemand, "t", 0, 0);
    Connect(s, t);
    Block* blk = BlockSelected({s, t}, "Pic");
    ASSERT_NE(nullptr, blk);
    blk->image = OwnedString("$HOME/pic.png");
    int32_t bw = 0, bh = 0;
    GdComputeNodeSizeForLayout(fixed, &blk->base, &bw, &bh);
    EXPECT_EQ(59, bh);
    // A display's metrics measure the label and load the picture.
    LayoutFontMetrics shown;
    shown.ascent = 10;
    shown.descent = 3;
    shown.textWidth = [](void*, const char* label) { return static_cast<int32_t>(std::strlen(label)) * 7; };
    shown.blockImageSize = [](void*, Node*, int32_t* iw, int32_t* ih) {
        *iw = 100;
        *ih = 40;
        return true;
    };
    GdComputeNodeSizeForLayout(shown, &blk->base, &bw, &bh);
    EXPECT_EQ(21 + 39, bh);  // 10 + 3 + 8, plus the picture less one
    EXPECT_GE(bw, 105);
}

TEST_F(LayoutTest, TheDrawnBoxAndTheDisplayMetricsAreUsedWhenRegistered) {
    root->displayOptions2 = 0;
    Node* a = Place(ClassSupply, "a", 0, 0);
    Node* b = Place(ClassDemand, "b", 0, 0);
    Node* c = Place(ClassDemand, "c", 0, 0);
    Connect(a, b);
    Connect(a, c);
    LayoutGraph(root->topGraph);
    const int32_t smallGap = c->y - b->y;
    // Drawn boxes 400 high (a column's nodes stand along y after the turn) spread b and c apart.
    SetDrawnNodeBoxLookup([](Node*, int32_t* w, int32_t* h) {
        *w = 30;
        *h = 400;
    });
    LayoutGraph(root->topGraph);
    EXPECT_NE(smallGap, c->y - b->y);
    SetDrawnNodeBoxLookup(nullptr);
    static int asked = 0;
    SetLayoutFontMetricsProvider([](Root*, LayoutFontMetrics* m) {
        ++asked;
        m->ascent = 30;
        return true;
    });
    LayoutGraph(root->topGraph);
    EXPECT_EQ(1, asked);
}

}  // namespace

namespace {

// Random networks of mixed node types with up to three inputs and outputs per node (parallel arcs of
// other commodities, isolated nodes, several parts): laid out multi-tier without a display, the boxes
// the layout measured never overlap.
TEST_F(LayoutTest, MultiTierBoxesOfRandomNetworksDoNotOverlap) {
    const int32_t kinds[] = {ClassSupply, ClassProcess, ClassDemand, ClassStorage, ClassWorking, ClassLimiter};
    Commodity* others[] = {steel, NewCommodity("Ore"), NewCommodity("Coke")};
    uint32_t seed = 5;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    const LayoutFontMetrics fixed;
    for (int round = 0; round < 12; ++round) {
        for (Node* n = root->topGraph->firstNode; n != nullptr; n = root->topGraph->firstNode) DeleteNode(root->topGraph, n);
        root->displayOptions2 = 0;
        std::vector<Node*> nodes;
        const int count = 3 + static_cast<int>(next(60));
        for (int i = 0; i < count; ++i)
            nodes.push_back(Place(kinds[next(6)], ("n" + std::to_string(i)).c_str(), 0, 0));
        for (int e = static_cast<int>(next(3 * count)); e > 0; --e) {
            Node* a = nodes[next(count)];
            Node* b = nodes[next(count)];
            if (a != b) Connect(a, b, others[next(3)]);
        }
        LayoutGraph(root->topGraph);
        for (size_t i = 0; i < nodes.size(); ++i)
            for (size_t j = i + 1; j < nodes.size(); ++j) {
                Node* a = nodes[i];
                Node* b = nodes[j];
                int32_t aw, ah, bw, bh;
                GdComputeNodeSizeForLayout(fixed, a, &aw, &ah);
                GdComputeNodeSizeForLayout(fixed, b, &bw, &bh);
                const bool overlap = a->x < b->x + bw && b->x < a->x + aw && a->y < b->y + bh && b->y < a->y + ah;
                ASSERT_FALSE(overlap) << "round " << round << ": " << a->name << " (" << a->x << ", " << a->y << ", "
                                      << aw << " x " << ah << ") and " << b->name << " (" << b->x << ", " << b->y
                                      << ", " << bw << " x " << bh << ")";
            }
    }
}

}  // namespace
