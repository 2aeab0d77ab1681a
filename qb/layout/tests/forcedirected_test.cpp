// The force-directed engine: joining, masses by neighbour entries, the end of a run and repeatable runs.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "layout/forcedirected.h"

namespace {

TEST(ForceDirected, AnEdgeJoinsAPairOnceWhicheverWayItComes) {
    ForceDirectedLayout g;
    g.addEdge(1, 2);
    g.addEdge(2, 1);
    ForceDirectedNode* a = g.addNode(1);
    ForceDirectedNode* b = g.addNode(2);
    EXPECT_EQ(1u, a->neighbours.size());
    EXPECT_EQ(1u, b->neighbours.size());
    EXPECT_EQ(b, a->neighbours[0]);
    // A loop gives its node two entries of itself.
    g.addEdge(3, 3);
    ForceDirectedNode* c = g.addNode(3);
    EXPECT_EQ((std::vector<ForceDirectedNode*>{c, c}), c->neighbours);
    EXPECT_EQ(3u, g.nodes().size());
}

TEST(ForceDirected, TwoUnjoinedNodesStopWithinEightPassesApart) {
    ForceDirectedLayout g;
    g.addNode(1);
    g.addNode(2);
    g.run();
    EXPECT_GE(g.passes(), 1);
    EXPECT_LE(g.passes(), 8);
    int ax, ay, bx, by;
    g.nodePosition(1, &ax, &ay);
    g.nodePosition(2, &bx, &by);
    EXPECT_NE(std::make_pair(ax, ay), std::make_pair(bx, by));
    int x0, y0, x1, y1;
    g.boundingBox(&x0, &y0, &x1, &y1);
    EXPECT_LE(x0, std::min(ax, bx));
    EXPECT_GE(x1, std::max(ax, bx));
    EXPECT_LE(x0, -10);  // the box starts at least -10 .. 10 on each axis
    EXPECT_GE(y1, 10);
}

TEST(ForceDirected, RunsOfEnginesFilledAlikeAreIdentical) {
    std::vector<std::pair<int, int>> result[2];
    for (auto& out : result) {
        ForceDirectedLayout g;
        for (uint32_t k = 1; k <= 12; ++k) g.addNode(k);
        for (uint32_t k = 1; k < 12; ++k) g.addEdge(k, k + 1);
        g.addEdge(12, 1);
        g.addEdge(3, 9);
        g.run();
        for (uint32_t k = 1; k <= 12; ++k) {
            int x, y;
            g.nodePosition(k, &x, &y);
            out.push_back({x, y});
        }
        EXPECT_LE(g.passes(), 48);
    }
    EXPECT_EQ(result[0], result[1]);
}

// Above a thousand nodes far nodes repel through the quadtree: runs stay repeatable, every node
// leaves the common start, and neighbours end nearer each other than nodes picked at random.
TEST(ForceDirected, LargeGraphsThroughTheTreeAreRepeatableAndSpread) {
    constexpr uint32_t kNodes = 1200;
    std::vector<std::pair<int, int>> result[2];
    for (auto& out : result) {
        ForceDirectedLayout g;
        for (uint32_t k = 1; k <= kNodes; ++k) g.addNode(k);
        for (uint32_t k = 2; k <= kNodes; ++k) g.addEdge(k / 2, k);  // a binary tree
        g.run();
        EXPECT_LT(g.passes(), static_cast<int>(4 * kNodes));
        for (uint32_t k = 1; k <= kNodes; ++k) {
            int x, y;
            g.nodePosition(k, &x, &y);
            out.push_back({x, y});
        }
    }
    EXPECT_EQ(result[0], result[1]);
    const std::vector<std::pair<int, int>>& at = result[0];
    auto distance = [&](uint32_t a, uint32_t b) {
        return std::hypot(at[a - 1].first - at[b - 1].first, at[a - 1].second - at[b - 1].second);
    };
    double edges = 0, others = 0;
    for (uint32_t k = 2; k <= kNodes; ++k) {
        edges += distance(k / 2, k);
        others += distance(k, (k * 7919) % kNodes + 1);
    }
    EXPECT_LT(edges, others / 2);
    std::set<std::pair<int, int>> places(at.begin(), at.end());
    EXPECT_GT(places.size(), kNodes * 9 / 10);
}

TEST(ForceDirected, UnknownKeysAndEmptyEnginesAnswerZero) {
    ForceDirectedLayout g;
    int x0 = 1, y0 = 1, x1 = 1, y1 = 1;
    g.boundingBox(&x0, &y0, &x1, &y1);
    EXPECT_EQ(0, x0 + y0 + x1 + y1);
    g.run();
    int x = 5, y = 5;
    g.nodePosition(42, &x, &y);
    EXPECT_EQ(0, x);
    EXPECT_EQ(0, y);
}

}  // namespace
