// The layered engine stage by stage (layers, dummies, orders, coordinates) and whole runs in the
// turned output frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "layout/layered.h"
#include "layout/layered_int.h"

namespace {

std::vector<LayeredNode*> Layer(LayeredLayout& g, int l) {
    std::vector<LayeredNode*> out;
    for (int i = 0; i < g.layerSize(l); ++i) out.push_back(g.nodeAt(l, i));
    return out;
}

LayeredLayout* Build(LayeredLayout& g, int nodes, const std::vector<std::pair<uint32_t, uint32_t>>& edges) {
    for (int k = 1; k <= nodes; ++k) g.addNode(k, 40, 20);
    for (auto [a, b] : edges) g.addEdge(a, b);
    return &g;
}

TEST(LayeredLayering, ATwoNodeCycleBecomesTwoParallelEdgesSplitByDummies) {
    LayeredLayout g;
    Build(g, 2, {{1, 2}, {2, 1}});  // a = 1, b = 2; the walk starts at a
    g.run(LayeredPhase::Layering);
    ASSERT_EQ(3, g.layerCount());
    LayeredNode* a = g.nodeOfKey(1);
    LayeredNode* b = g.nodeOfKey(2);
    EXPECT_EQ(0, b->layer);
    EXPECT_EQ(2, a->layer);
    ASSERT_EQ(2, g.layerSize(1));
    int reversed = 0;
    for (LayeredNode* d : Layer(g, 1)) {
        EXPECT_TRUE(d->dummy);
        EXPECT_EQ(2u, d->key);  // keyed by the lower end
        EXPECT_EQ(2, d->width);
        EXPECT_EQ(0, d->height);
        ASSERT_NE(nullptr, d->firstIn);
        EXPECT_EQ(a, d->firstIn->from);
        EXPECT_EQ(b, d->firstOut->to);
        reversed += d->firstIn->reversed ? 1 : 0;
    }
    EXPECT_EQ(1, reversed);  // b -> a was turned round
}

TEST(LayeredLayering, AnEdgeOverFourLayersGetsThreeDummiesKeyedByItsLowerEnd) {
    LayeredLayout g;
    Build(g, 5, {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {1, 5}});
    g.run(LayeredPhase::Layering);
    ASSERT_EQ(5, g.layerCount());
    EXPECT_EQ(4, g.nodeOfKey(1)->layer);
    EXPECT_EQ(0, g.nodeOfKey(5)->layer);
    // Follow the long edge from node 1: three dummies on layers 3, 2 and 1, then node 5.
    LayeredNode* n = nullptr;
    for (LayeredEdge* e = g.nodeOfKey(1)->firstOut; e != nullptr; e = e->outNext)
        if (e->to->dummy) n = e->to;
    ASSERT_NE(nullptr, n);
    for (int layer = 3; layer >= 1; --layer) {
        ASSERT_TRUE(n->dummy);
        EXPECT_EQ(layer, n->layer);
        EXPECT_EQ(5u, n->key);
        n = n->firstOut->to;
    }
    EXPECT_EQ(g.nodeOfKey(5), n);
    // Every edge now spans one layer.
    for (LayeredNode* v = g.firstNode(); v != nullptr; v = v->next)
        for (LayeredEdge* e = v->firstOut; e != nullptr; e = e->outNext) EXPECT_EQ(v->layer - 1, e->to->layer);
}

TEST(LayeredLayering, FiveLayersLiftLoneNodesToTheTopAndSinksBelowTheirPredecessors) {
    LayeredLayout g;
    // A chain of five layers, a node without edges (6) and a sink (7) fed only from the top.
    Build(g, 7, {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {1, 7}});
    g.run(LayeredPhase::Layering);
    ASSERT_EQ(5, g.layerCount());
    EXPECT_EQ(4, g.nodeOfKey(6)->layer);
    EXPECT_EQ(3, g.nodeOfKey(7)->layer);
    // Without edges and fewer than five layers, everything is on one layer.
    LayeredLayout flat;
    Build(flat, 3, {});
    flat.run(LayeredPhase::Layering);
    EXPECT_EQ(1, flat.layerCount());
    EXPECT_EQ(3, flat.layerSize(0));
}

TEST(LayeredOrdering, TwoCrossingEdgesAreLeftByThePartitionAndFixedByExchanges) {
    LayeredLayout g;
    // u1 -> v2 and u2 -> v1 cross: layer 1 is [u1, u2], layer 0 [v1, v2].
    Build(g, 4, {{1, 4}, {2, 3}});
    g.run(LayeredPhase::Layering);
    ASSERT_EQ(2, g.layerCount());
    ASSERT_EQ((std::vector<LayeredNode*>{g.nodeOfKey(3), g.nodeOfKey(4)}), Layer(g, 0));
    EXPECT_FALSE(LayeredStages::PartitionLayer(g, 0, true));
    EXPECT_EQ((std::vector<LayeredNode*>{g.nodeOfKey(3), g.nodeOfKey(4)}), Layer(g, 0));
    EXPECT_TRUE(LayeredStages::ExchangeLayer(g, 0, true));
    EXPECT_EQ((std::vector<LayeredNode*>{g.nodeOfKey(4), g.nodeOfKey(3)}), Layer(g, 0));
    EXPECT_EQ(0, g.nodeOfKey(4)->index);
    EXPECT_EQ(1, g.nodeOfKey(3)->index);
    // The whole ordering stage removes the crossing as well.
    LayeredLayout whole;
    Build(whole, 4, {{1, 4}, {2, 3}});
    whole.run(LayeredPhase::Ordering);
    EXPECT_EQ(whole.nodeOfKey(1)->index < whole.nodeOfKey(2)->index,
              whole.nodeOfKey(4)->index < whole.nodeOfKey(3)->index);
}

TEST(LayeredOrdering, APartitionGroupsNodesByTheirCrossings) {
    LayeredLayout g;
    // Top layer 1, 2, 3; bottom layer 4, 5, 6 fed in reverse: 1 -> 6, 2 -> 5, 3 -> 4.
    Build(g, 6, {{1, 6}, {2, 5}, {3, 4}});
    g.run(LayeredPhase::Layering);
    EXPECT_TRUE(LayeredStages::PartitionLayer(g, 0, true));
    EXPECT_EQ((std::vector<LayeredNode*>{g.nodeOfKey(6), g.nodeOfKey(5), g.nodeOfKey(4)}), Layer(g, 0));
}

// Crossings between consecutive layers of a finished ordering (pairs of edges whose ends swap).
int CountCrossings(LayeredLayout& g) {
    int crossings = 0;
    for (int l = 1; l < g.layerCount(); ++l) {
        std::vector<std::pair<int, int>> edges;
        for (LayeredNode* v : Layer(g, l))
            for (LayeredEdge* e = v->firstOut; e != nullptr; e = e->outNext) edges.push_back({v->index, e->to->index});
        for (size_t i = 0; i < edges.size(); ++i)
            for (size_t j = i + 1; j < edges.size(); ++j)
                if ((edges[i].first - edges[j].first) * (edges[i].second - edges[j].second) < 0) ++crossings;
    }
    return crossings;
}

// A random graph of tiers with some edges that skip a tier.
void RandomTiers(LayeredLayout& g, uint32_t seed, int perTier, int tiers) {
    std::mt19937 random(seed);
    const int n = perTier * tiers;
    for (int k = 1; k <= n; ++k) g.addNode(k, 20 + static_cast<int>(random() % 60), 10 + static_cast<int>(random() % 20));
    for (int t = 0; t + 1 < tiers; ++t)
        for (int i = 0; i < perTier; ++i) {
            const uint32_t from = t * perTier + i + 1;
            for (int e = 0; e < 2; ++e) {
                const int skip = random() % 5 == 0 && t + 2 < tiers ? 2 : 1;
                const uint32_t to = (t + skip) * perTier + random() % perTier + 1;
                if (!g.findEdge(from, to)) g.addEdge(from, to);
            }
        }
}

TEST(LayeredOrdering, TheOrderingDoesNotAddCrossings) {
    LayeredLayout before, after;
    RandomTiers(before, 3, 8, 5);
    RandomTiers(after, 3, 8, 5);
    before.run(LayeredPhase::Layering);
    after.run(LayeredPhase::Ordering);
    EXPECT_LE(CountCrossings(after), CountCrossings(before));
    EXPECT_LT(CountCrossings(after), CountCrossings(before) / 2 + 1);
}

// The second row has layers of over a thousand nodes, where the cluster passes stop at their
// repetition and pass limits rather than when nothing moves.
class LayeredCoordinatesOf : public testing::TestWithParam<std::tuple<uint32_t, int, int>> {};

INSTANTIATE_TEST_SUITE_P(Tiers, LayeredCoordinatesOf,
                         testing::Values(std::make_tuple(11u, 10, 6), std::make_tuple(5u, 1100, 3)));

TEST_P(LayeredCoordinatesOf, NodesOfALayerKeepTheirDistanceAndLayersTheirRows) {
    LayeredLayout g;
    RandomTiers(g, std::get<0>(GetParam()), std::get<1>(GetParam()), std::get<2>(GetParam()));
    g.run(LayeredPhase::Coordinates);
    const int U = g.unit();
    EXPECT_EQ(0, U % 2);
    EXPECT_EQ(0, g.gap() % 2);
    auto sep = [U](const LayeredNode* n) { return n->dummy ? U / 4 : U / 2; };
    for (int l = 0; l < g.layerCount(); ++l) {
        std::vector<LayeredNode*> row = Layer(g, l);
        for (size_t i = 0; i + 1 < row.size(); ++i) {
            const LayeredNode* a = row[i];
            const LayeredNode* b = row[i + 1];
            EXPECT_GE(b->x - a->x, a->width / 2 + sep(a) + b->width / 2 + sep(b)) << "layer " << l << " at " << i;
        }
        for (LayeredNode* n : row) EXPECT_EQ(row[0]->y, n->y);
        if (l > 0) {
            EXPECT_GT(row[0]->y, Layer(g, l - 1)[0]->y);
        }
    }
}

// The boxes of the real nodes in the turned frame as the model draws them: from the reported x
// rightwards over the width, and along the column centred on the reported y. True when two overlap.
bool BoxesOverlap(LayeredLayout& g, const std::vector<std::tuple<uint32_t, int, int>>& nodes, std::string* which) {
    struct Box { uint32_t key; int x0, x1, y0, y1; };
    std::vector<Box> boxes;
    for (auto [key, w, h] : nodes) {
        int x, y;
        g.nodePosition(key, &x, &y);
        boxes.push_back({key, x, x + w, y - h / 2, y - h / 2 + h});
    }
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const Box& a = boxes[i];
            const Box& b = boxes[j];
            if (a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1) {
                *which = std::to_string(a.key) + " and " + std::to_string(b.key);
                return true;
            }
        }
    return false;
}

// Columns are as wide as their widest box: a long label next to a column of short ones, and random
// graphs with mixed sizes (cycles, parallel and long edges), never put two boxes over each other.
TEST(LayeredRun, NoTwoBoxesOverlapInTheTurnedFrame) {
    // a (narrow) -> long -> b (narrow): the long box used to reach over b's column.
    {
        LayeredLayout g;
        const std::vector<std::tuple<uint32_t, int, int>> nodes = {{1, 34, 12}, {2, 403, 12}, {3, 34, 12}};
        for (auto [key, w, h] : nodes) g.addNode(key, w, h);
        g.addEdge(1, 2);
        g.addEdge(2, 3);
        g.run();
        std::string which;
        EXPECT_FALSE(BoxesOverlap(g, nodes, &which)) << which;
        int x1, y1, x2, y2, x3, y3;
        g.nodePosition(1, &x1, &y1);
        g.nodePosition(2, &x2, &y2);
        g.nodePosition(3, &x3, &y3);
        // The gap between two columns is the same on both sides of the long box.
        EXPECT_EQ(x2 - (x1 + 34), x3 - (x2 + 403));
    }
    std::mt19937 random(17);
    for (int run = 0; run < 300; ++run) {
        LayeredLayout g;
        const int n = 2 + static_cast<int>(random() % 40);
        std::vector<std::tuple<uint32_t, int, int>> nodes;
        for (int k = 1; k <= n; ++k) {
            const bool small = random() % 4 == 0;
            const int w = small ? static_cast<int>(random() % 5) : 10 + static_cast<int>(random() % 300);
            const int h = small ? static_cast<int>(random() % 5) : 10 + static_cast<int>(random() % 30);
            nodes.push_back({static_cast<uint32_t>(k), w, h});
            g.addNode(k, w, h);
        }
        for (int e = static_cast<int>(random() % (3 * n)); e > 0; --e) {
            const uint32_t a = 1 + random() % n, b = 1 + random() % n;
            if (!g.findEdge(a, b)) g.addEdge(a, b);
        }
        g.run();
        std::string which;
        ASSERT_FALSE(BoxesOverlap(g, nodes, &which)) << "run " << run << ": " << which;
    }
}

TEST(LayeredRun, TwoJoinedNodesShareOneRowOfTheOutput) {
    LayeredLayout g;
    g.addNode(1, 60, 20);
    g.addNode(2, 30, 20);
    g.addEdge(1, 2);
    g.run();
    int ax, ay, bx, by;
    g.nodePosition(1, &ax, &ay);
    g.nodePosition(2, &bx, &by);
    EXPECT_EQ(ay, by);  // the same x inside, one layer above the other
    EXPECT_LT(ax, bx);  // the sink on the right
    EXPECT_EQ(g.nodeOfKey(1)->x, g.nodeOfKey(2)->x);
}

TEST(LayeredRun, AChainRunsLeftToRightAndUnjoinedNodesShareAColumn) {
    LayeredLayout chain;
    Build(chain, 3, {{1, 2}, {2, 3}});
    chain.run();
    int x[4], y[4];
    for (uint32_t k = 1; k <= 3; ++k) chain.nodePosition(k, &x[k], &y[k]);
    EXPECT_LT(x[1], x[2]);
    EXPECT_LT(x[2], x[3]);
    EXPECT_EQ(y[1], y[2]);
    EXPECT_EQ(y[2], y[3]);
    int x0, y0, x1, y1;
    chain.boundingBox(&x0, &y0, &x1, &y1);
    EXPECT_EQ(0, y0);
    EXPECT_EQ(x1, y1);
    EXPECT_LE(x0, x[1]);
    EXPECT_GE(x1, x[3]);

    LayeredLayout loose;
    Build(loose, 2, {});
    loose.run();
    loose.nodePosition(1, &x[1], &y[1]);
    loose.nodePosition(2, &x[2], &y[2]);
    EXPECT_EQ(x[1], x[2]);
    EXPECT_NE(y[1], y[2]);
}

TEST(LayeredRun, AKeyAddedTwiceKeepsItsLastSizeAndSelfEdgesAreRefused) {
    LayeredLayout g;
    g.addNode(7, 10, 10);
    g.addNode(7, -5, 30);
    g.addEdge(7, 7);
    EXPECT_FALSE(g.findEdge(7, 7));
    LayeredNode* n = g.nodeOfKey(7);
    EXPECT_EQ(0, n->width);
    EXPECT_EQ(30, n->height);
    int count = 0;
    for (LayeredNode* v = g.firstNode(); v != nullptr; v = v->next) ++count;
    EXPECT_EQ(1, count);
    g.run();  // one node, no edges: its box (30 wide after the turn, 0 high) starts at the origin
    int x, y;
    g.nodePosition(7, &x, &y);
    EXPECT_EQ(30, x);
    EXPECT_EQ(15, y);
    LayeredLayout empty;
    empty.run();
}

TEST(LayeredRun, RunsAreRepeatable) {
    std::vector<std::pair<int, int>> first, second;
    for (auto* out : {&first, &second}) {
        LayeredLayout g;
        RandomTiers(g, 5, 12, 7);
        g.run();
        for (uint32_t k = 1; k <= 84; ++k) {
            int x, y;
            g.nodePosition(k, &x, &y);
            out->push_back({x, y});
        }
    }
    EXPECT_EQ(first, second);
}

}  // namespace
