// Tests of the generic object walk: each reachable object once, pruning, marks removed afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "kernel/noderecords.h"
#include "kernel_test_util.h"

namespace {

std::vector<LoadSave*> g_visited;
LoadSave* g_prune = nullptr;

int Record(LoadSave* o) {
    g_visited.push_back(o);
    return o != g_prune;
}

class WalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_visited.clear();
        g_prune = nullptr;
        // A graph with one supply node whose buckets form a list; the node's commodity-free arc
        // leads back to the graph's node (a cycle through kind 2 members).
        graph_ = Create<Graph>(ClassGraph);
        node_ = Create<Supply>(ClassSupply);
        arc_ = Create<Arc>(ClassArc);
        b1_ = Create<Bucket>(ClassSupplyBkt);
        b2_ = Create<Bucket>(ClassSupplyBkt);
        graph_->firstNode = graph_->lastNode = &node_->base;
        graph_->firstArc = graph_->lastArc = arc_;
        node_->base.firstBucket = node_->base.currentBucket = b1_;
        node_->base.lastBucket = b2_;
        b1_->base.base.next = Hdr(b2_);
        b2_->base.base.prev = Hdr(b1_);
        node_->base.outFirst = node_->base.outLast = arc_;
        Hdr(node_)->walk = LSWalkIndexed;  // the indexed bit is kept as it is
    }
    void TearDown() override {
        Hdr(node_)->walk = 0;
        LSDeleteObj(KernelTable(), graph_, nullptr);
    }
    std::vector<LoadSave*> All() { return {Hdr(graph_), Hdr(node_), Hdr(arc_), Hdr(b1_), Hdr(b2_)}; }

    Graph* graph_;
    Supply* node_;
    Arc* arc_;
    Bucket* b1_;
    Bucket* b2_;
};

TEST_F(WalkTest, VisitsEveryReachableObjectOnceAndClearsMarks) {
    LSWalk(KernelTable(), graph_, Record);
    std::vector<LoadSave*> seen = g_visited;
    std::vector<LoadSave*> all = All();
    std::sort(seen.begin(), seen.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, seen);
    EXPECT_EQ(Hdr(graph_), g_visited.front());
    for (LoadSave* o : All()) {
        EXPECT_EQ(o == Hdr(node_) ? LSWalkIndexed : 0, o->walk);
        EXPECT_EQ(nullptr, o->walkLink);
    }
}

TEST_F(WalkTest, ZeroFromVisitKeepsTheWalkAboveThatObject) {
    g_prune = Hdr(node_);
    graph_->firstArc = graph_->lastArc = nullptr;  // the arc is then reachable through the node only
    LSWalk(KernelTable(), graph_, Record);
    EXPECT_EQ((std::vector<LoadSave*>{Hdr(graph_), Hdr(node_)}), g_visited);
    for (LoadSave* o : All()) EXPECT_EQ(o == Hdr(node_) ? LSWalkIndexed : 0, o->walk);
    graph_->firstArc = graph_->lastArc = arc_;
}

TEST_F(WalkTest, NullObjectOrCallbackDoesNothing) {
    LSWalk(KernelTable(), nullptr, Record);
    LSWalk(KernelTable(), graph_, nullptr);
    EXPECT_TRUE(g_visited.empty());
    for (LoadSave* o : All()) EXPECT_EQ(o == Hdr(node_) ? LSWalkIndexed : 0, o->walk);
}

}  // namespace
