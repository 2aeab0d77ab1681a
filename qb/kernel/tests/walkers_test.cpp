// Model walkers: visit order through blocks, nesting of walks from callbacks, flag walks, visitors
// and the list helpers. The graphs are records on the stack linked by hand.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "kernel/noderecords.h"
#include "kernel/walkers.h"
#include "kernel_test_util.h"

namespace {

// A small network built from plain records: nodes named by one letter, arcs into a node.
struct Net {
    Graph top{};
    // Each record has its own heap allocation, so growth of these vectors moves only the owning
    // pointers and the raw links between records stay valid. make_unique also zeroes the records,
    // and the empty-list tests below rely on those null pointers.
    std::vector<std::unique_ptr<Block>> blocks;
    std::vector<std::unique_ptr<Graph>> graphs;
    std::vector<std::unique_ptr<Supply>> supplies;
    std::vector<std::unique_ptr<Arc>> arcs;
    std::vector<std::unique_ptr<AttachLink>> links;
    std::vector<std::unique_ptr<SupplyBkt>> buckets;
    std::deque<std::string> names;  // stable addresses for the records' name pointers

    Net() { top.base.classId = ClassGraph; }

    // Adds at the tail, so the walks meet nodes in the order a test adds them. The casts take a
    // record's address for that of its header, which works because the header is the innermost
    // first member.
    static void Append(Graph* g, Node* n) {
        Link& l = n->base.base;
        l.prev = reinterpret_cast<LoadSave*>(g->lastNode);
        l.next = nullptr;
        if (g->lastNode) g->lastNode->base.base.next = reinterpret_cast<LoadSave*>(n);
        else g->firstNode = n;
        g->lastNode = n;
    }
    Node* Name(Node* n, const std::string& name) {
        names.push_back(name);
        // The pointer is taken from the stored copy, since the argument is often a temporary built
        // from a literal and is gone after the call.
        n->name = const_cast<char*>(names.back().c_str());
        return n;
    }
    Node* AddNode(Graph* g, const char* name) {
        supplies.push_back(std::make_unique<Supply>());
        Node* n = &supplies.back()->base;
        n->base.base.base.classId = ClassSupply;
        Append(g, n);
        return Name(n, name);
    }
    // Returns the inner graph and not the block's node, so that a test can fill the block straight
    // away; BlockNode leads back from that graph to the node. The block is linked into g before it
    // has any inner nodes.
    Graph* AddBlock(Graph* g, const char* name) {
        blocks.push_back(std::make_unique<Block>());
        graphs.push_back(std::make_unique<Graph>());
        Block* b = blocks.back().get();
        b->base.base.base.base.classId = ClassBlock;
        b->graph = graphs.back().get();
        b->graph->base.classId = ClassGraph;
        Append(g, &b->base);
        Name(&b->base, name);
        return b->graph;
    }
    // Compares graph addresses, so the top graph, which belongs to no block, gives null.
    Node* BlockNode(Graph* inner) {
        for (auto& b : blocks)
            if (b->graph == inner) return &b->base;
        return nullptr;
    }
    // An arc listed in graph g, from `from` into `to` (chained into both nodes' arc lists).
    Arc* AddArc(Graph* g, Node* from, Node* to, const char* name) {
        arcs.push_back(std::make_unique<Arc>());
        links.push_back(std::make_unique<AttachLink>());
        Arc* a = arcs.back().get();
        a->base.base.base.classId = ClassArc;
        names.push_back(name);
        a->name = const_cast<char*>(names.back().c_str());
        // Only the target gets an AttachLink. The source knows the arc through its chain of
        // outgoing arcs.
        links.back()->node = to;
        a->toLink = links.back().get();
        // The incoming and outgoing chains use separate fields, so an arc from a node to itself
        // can be in both chains of that node without one overwriting the other.
        a->inPrev = to->inLast;
        if (to->inLast) to->inLast->inNext = a;
        else to->inFirst = a;
        to->inLast = a;
        a->outPrev = from->outLast;
        if (from->outLast) from->outLast->outNext = a;
        else from->outFirst = a;
        from->outLast = a;
        // The third list is the graph's own, and it sets the order in which the arc walks meet the
        // arcs. The next link needs no write, as the record started out zeroed.
        Link& l = a->base.base;
        l.prev = reinterpret_cast<LoadSave*>(g->lastArc);
        if (g->lastArc) g->lastArc->base.base.next = reinterpret_cast<LoadSave*>(a);
        else g->firstArc = a;
        g->lastArc = a;
        return a;
    }
    // Buckets (one per period) with the given flag words.
    template <typename Owner>
    void AddBuckets(Owner* owner, std::initializer_list<uint32_t> flags) {
        // Starts from null on each call, so an owner should get its buckets in one call: a second
        // call would begin a new chain and replace the first one in the owner.
        Bucket* last = nullptr;
        for (uint32_t f : flags) {
            buckets.push_back(std::make_unique<SupplyBkt>());
            Bucket* b = &buckets.back()->base;
            b->base.base.base.classId = ClassSupplyBkt;
            b->base.flags = f;
            // The owner is stored as a bare header. Its class id is what later tells an arc's
            // bucket from a node's.
            b->owner = reinterpret_cast<LoadSave*>(owner);
            if (last) last->base.base.next = reinterpret_cast<LoadSave*>(b);
            else owner->firstBucket = b;
            b->base.base.prev = reinterpret_cast<LoadSave*>(last);
            last = b;
        }
        // An empty flag list leaves this null and does not touch firstBucket. Otherwise the
        // current bucket starts at period 0, and a test that wants another period moves it itself.
        owner->lastBucket = last;
        owner->currentBucket = owner->firstBucket;
    }
};

// Gives each object a readable name for the expected lists. A bucket is named after its owner plus
// its place in the owner's chain, counted from 0, so the second bucket of A is A1. Blocks are
// nodes here and take the last return.
std::string NameOf(void* object) {
    auto* h = static_cast<LoadSave*>(object);
    if (h->classId == ClassArc) return static_cast<Arc*>(object)->name;
    if (h->classId == ClassSupplyBkt) {
        Bucket* b = static_cast<Bucket*>(object);
        const bool ofArc = b->owner->classId == ClassArc;
        Bucket* first = ofArc ? reinterpret_cast<Arc*>(b->owner)->firstBucket : reinterpret_cast<Node*>(b->owner)->firstBucket;
        int k = 0;
        // Counts the steps from the owner's first bucket to b. The loop has no null test, so b
        // must really be in the chain of the owner it names.
        for (Bucket* x = first; x != b; x = reinterpret_cast<Bucket*>(x->base.base.next)) ++k;
        return std::string(ofArc ? reinterpret_cast<Arc*>(b->owner)->name : reinterpret_cast<Node*>(b->owner)->name) +
               std::to_string(k);
    }
    return static_cast<Node*>(object)->name;
}

// The result matters only to some walks: the flag collectors below return 0 and still see every
// bucket, while ForEachLinkUntil stops at 0.
int Record(void* context, void* object) {
    static_cast<std::vector<std::string>*>(context)->push_back(NameOf(object));
    return 1;
}

using Names = std::vector<std::string>;

class Walkers : public testing::Test {
protected:
    void SetUp() override { KernelTable(); }
};

TEST_F(Walkers, BlocksAreFollowedAtOnceByTheirInnerNodes) {
    Net net;
    net.AddNode(&net.top, "A");
    Graph* inner = net.AddBlock(&net.top, "B");
    net.AddNode(inner, "B1");
    net.AddNode(inner, "B2");
    net.AddNode(&net.top, "C");
    Names seen;
    EXPECT_EQ(ForEachNode(&net.top, Record, &seen), 0);
    EXPECT_EQ(seen, (Names{"A", "B", "B1", "B2", "C"}));
    seen.clear();
    // This walk stays within the one graph, so the block itself is seen but B1 and B2 inside it
    // are not.
    ForEachGraphNode(&net.top, Record, &seen);
    EXPECT_EQ(seen, (Names{"A", "B", "C"}));
    seen.clear();
    // A null graph counts as an empty one and gives the same 0 as a walk that ran to its end.
    EXPECT_EQ(ForEachNode(nullptr, Record, &seen), 0);
    EXPECT_TRUE(seen.empty());
}

TEST_F(Walkers, NodeAndArcWalkVisitsABlockThenItsArcThenItsInnerGraph) {
    Net net;
    Node* a = net.AddNode(&net.top, "A");
    Graph* inner = net.AddBlock(&net.top, "B");
    Node* b1 = net.AddNode(inner, "B1");
    Node* b2 = net.AddNode(inner, "B2");
    net.AddArc(&net.top, a, net.BlockNode(inner), "a>B");
    net.AddArc(inner, b1, b2, "b1>b2");
    Names seen;
    ForEachNodeAndArc(&net.top, Record, &seen);
    // An arc follows the node it enters: A has no incoming arc, B is followed by a>B, then comes
    // the inner graph, where b1>b2 waits for B2.
    EXPECT_EQ(seen, (Names{"A", "B", "a>B", "B1", "B2", "b1>b2"}));
    seen.clear();
    ForEachArc(&net.top, Record, &seen);
    EXPECT_EQ(seen, (Names{"a>B", "b1>b2"}));
}

struct Nesting {
    Graph* top;
    Names seen;
    int innerWalks = 0;
};

int NameCheckStep(void* context, void* object) {
    auto* n = static_cast<Nesting*>(context);
    n->seen.push_back(NameOf(object));
    // The counter lets only the first sight of B start the inner walk, and it is raised in the
    // same test that reads it.
    if (NameOf(object) == "B" && n->innerWalks++ == 0) {
        Names all;
        ForEachNode(n->top, Record, &all);  // a walk started from inside a callback
        EXPECT_EQ(all.size(), 3u);
    }
    return 1;
}

TEST_F(Walkers, AWalkStartedFromACallbackLeavesTheOuterWalkGoing) {
    Net net;
    Node* a = net.AddNode(&net.top, "A");
    Node* b = net.AddNode(&net.top, "B");
    Node* c = net.AddNode(&net.top, "C");
    net.AddArc(&net.top, a, b, "a>b");
    net.AddArc(&net.top, b, c, "b>c");
    Nesting n{&net.top, {}};
    ForEachNodeAndArc(&net.top, NameCheckStep, &n);
    // If the inner walk overwrote the position of the outer one, the names after B would be
    // missing or repeated.
    EXPECT_EQ(n.seen, (Names{"A", "B", "a>b", "C", "b>c"}));
}

struct Restart {
    Graph* top;
    Names seen;
    bool restarted = false;
};

int RestartOnce(void* context, void* object) {
    auto* r = static_cast<Restart*>(context);
    r->seen.push_back(NameOf(object));
    if (NameOf(object) == "A" && !r->restarted) {
        // The flag must be set before the nested walk starts. That walk meets A with this same
        // callback and context, and would otherwise start yet another one without end.
        r->restarted = true;
        ForEachNode(r->top, RestartOnce, r);  // the same walk, callback and context again
    }
    return 1;
}

TEST_F(Walkers, TheSameWalkStartedAgainFromItsCallbackLetsTheOuterWalkFinish) {
    Net net;
    net.AddNode(&net.top, "A");
    Graph* inner = net.AddBlock(&net.top, "B");
    net.AddNode(inner, "B1");
    net.AddNode(&net.top, "C");
    Restart r{&net.top, {}};
    ForEachNode(&net.top, RestartOnce, &r);
    // The outer walk records A, the nested one then records A, B, B1, C, and the outer one resumes
    // after its A with B, B1, C: 1 + 4 + 3 = 8 names.
    EXPECT_EQ(r.seen, (Names{"A", "A", "B", "B1", "C", "B", "B1", "C"}));
}

int UnlinkAndRecord(void* context, void* object) {
    Record(context, object);
    Link* l = AsLink(static_cast<LoadSave*>(object));
    l->next = nullptr;  // the walk read the successor before the call
    l->prev = nullptr;
    return 1;
}

TEST_F(Walkers, ACallbackMayUnlinkTheNodeItIsGiven) {
    Net net;
    net.AddNode(&net.top, "A");
    net.AddNode(&net.top, "B");
    net.AddNode(&net.top, "C");
    Names seen;
    ForEachGraphNode(&net.top, UnlinkAndRecord, &seen);
    // A walk that read the next link after the callback would find null there and end with A
    // alone.
    EXPECT_EQ(seen, (Names{"A", "B", "C"}));
}

TEST_F(Walkers, FlagWalks) {
    Net net;
    Node* a = net.AddNode(&net.top, "A");
    Graph* inner = net.AddBlock(&net.top, "B");
    Node* b1 = net.AddNode(inner, "X");
    Node* block = net.BlockNode(inner);
    Arc* arc = net.AddArc(&net.top, a, block, "r");
    net.AddBuckets(a, {0x10, 0x18, 0});
    net.AddBuckets(block, {0, 0x10});
    net.AddBuckets(b1, {0x8, 0x18});
    net.AddBuckets(arc, {0, 0x10});
    // The objects' own flags are set apart from those of their buckets, so that the last two walks
    // can be told from the bucket walks.
    a->base.flags = 0x18;
    arc->base.flags = 0x10;
    Names seen;
    ForEachBucketWithFlags(&net.top, 0x10, Record, &seen);
    // Any bucket with the bit counts, whatever else it holds: A1 has 0x18 and matches 0x10. Node
    // buckets come first, with the block's own ahead of its inner node's, and the arc bucket comes
    // last.
    EXPECT_EQ(seen, (Names{"A0", "A1", "B1", "X1", "r1"}));
    seen.clear();
    ForEachNodeBucketWithFlags(&net.top, 0x8, Record, &seen);
    EXPECT_EQ(seen, (Names{"A1", "X0", "X1"}));
    seen.clear();
    // Both AllBucketsMask and 0 switch the filter off: r0 has no flags at all and is still
    // visited. The tests below use the mask 0 to collect every bucket.
    ForEachArcBucketWithFlags(&net.top, AllBucketsMask, Record, &seen);
    EXPECT_EQ(seen, (Names{"r0", "r1"}));
    seen.clear();
    ForEachArcBucketWithFlags(&net.top, 0, Record, &seen);
    EXPECT_EQ(seen, (Names{"r0", "r1"}));
    seen.clear();
    ForEachNodeWithFlaggedBucket(&net.top, 0x10, Record, &seen);
    EXPECT_EQ(seen, (Names{"A", "B", "X"}));  // once per node
    seen.clear();
    ForEachObjWithFlaggedBucket(&net.top, 0x8, Record, &seen);
    EXPECT_EQ(seen, (Names{"A", "X"}));
    seen.clear();
    ForEachArcWithFlaggedBucket(&net.top, 0x10, Record, &seen);
    EXPECT_EQ(seen, (Names{"r"}));
    seen.clear();
    ForEachObjWithFlags(&net.top, 0x10, Record, &seen);
    // Here the objects' own flags are tested, and the arc comes ahead of the node, the opposite of
    // the order in the bucket walk.
    EXPECT_EQ(seen, (Names{"r", "A"}));
    seen.clear();
    ForEachNodeWithFlags(&net.top, 0x18, Record, &seen);
    EXPECT_EQ(seen, (Names{"A"}));
}

// The buckets' bits cleared in place: every bucket the flag walk visits (nodes, a block and its inner
// graph, arcs), the other bits kept, a graph without buckets and an empty mask changing nothing.
TEST_F(Walkers, ClearBucketFlagsEverywhere) {
    Net net;
    Node* a = net.AddNode(&net.top, "A");
    Graph* inner = net.AddBlock(&net.top, "B");
    Node* b1 = net.AddNode(inner, "X");
    net.AddNode(inner, "Y");  // no buckets
    Node* block = net.BlockNode(inner);
    Arc* arc = net.AddArc(&net.top, a, block, "r");
    Arc* innerArc = net.AddArc(inner, b1, b1, "q");
    net.AddBuckets(a, {0x10, 0x18, 0, 0x3});
    net.AddBuckets(block, {0, 0x10});
    net.AddBuckets(b1, {0x8, 0x18});
    net.AddBuckets(arc, {0x1, 0x30});
    net.AddBuckets(innerArc, {0x10});
    a->base.flags = 0x18;
    // An empty mask means different things to the two functions: nothing to clear here, but every
    // bucket in the flag walk.
    ClearBucketFlagsEverywhere(&net.top, 0);
    Names seen;
    ForEachBucketWithFlags(&net.top, 0x10, Record, &seen);
    EXPECT_EQ(seen, (Names{"A0", "A1", "B1", "X1", "q0", "r1"}));
    // Two bits go in one call: 0x18 becomes 0x8, 0x3 becomes 0x1 and 0x30 becomes 0x20.
    ClearBucketFlagsEverywhere(&net.top, 0x10 | 0x2);
    for (uint32_t bit : {0x10u, 0x2u}) {
        seen.clear();
        ForEachBucketWithFlags(&net.top, bit, Record, &seen);
        EXPECT_TRUE(seen.empty()) << bit;
    }
    std::vector<uint32_t> left;
    ForEachBucketWithFlags(&net.top, 0, [](void* context, void* object) {
        // The cast relies on the Element part standing at the front of a bucket record, so the
        // object's address is also that of its flags holder.
        static_cast<std::vector<uint32_t>*>(context)->push_back(static_cast<Element*>(object)->flags);
        return 0;
    }, &left);
    // In walk order these are four buckets of A, two of B, two of X, one of q and two of r, 11 in
    // all. The inner arc q comes before r, although the plain arc walk takes the top graph's arcs
    // first.
    EXPECT_EQ(left, (std::vector<uint32_t>{0, 0x8, 0, 0x1, 0, 0, 0x8, 0x8, 0, 0x1, 0x20}));
    EXPECT_EQ(a->base.flags, 0x18u) << "the objects' own flags are not the buckets'";
    // There is nothing to compare after this call; the test only needs it to return on a null
    // graph.
    ClearBucketFlagsEverywhere(nullptr, 0x10);
}

// One node's or one arc's buckets: the mask's bits go, the other bits and every other object's
// buckets stay; a null object, an object without buckets and an empty mask change nothing.
TEST_F(Walkers, ClearObjectBucketFlags) {
    Net net;
    Node* a = net.AddNode(&net.top, "A");
    Node* b = net.AddNode(&net.top, "B");
    Node* bare = net.AddNode(&net.top, "C");
    Arc* arc = net.AddArc(&net.top, a, b, "r");
    Arc* other = net.AddArc(&net.top, b, a, "s");
    net.AddBuckets(a, {0x11, 0x18, 0x3});
    net.AddBuckets(b, {0x11});
    net.AddBuckets(arc, {0x10, 0x31});
    net.AddBuckets(other, {0x11});
    a->base.flags = 0x11;
    // Reads the flags of every bucket in the net afresh at each call, so each comparison also
    // shows that no other object's buckets were changed.
    auto flags = [&net] {
        std::vector<uint32_t> all;
        ForEachBucketWithFlags(&net.top, 0, [](void* context, void* object) {
            static_cast<std::vector<uint32_t>*>(context)->push_back(static_cast<Element*>(object)->flags);
            return 0;
        }, &all);
        return all;
    };
    // Node buckets A0 A1 A2, B0, then the arc buckets r0 r1, s0 (the graph's arc list).
    ASSERT_EQ(flags(), (std::vector<uint32_t>{0x11, 0x18, 0x3, 0x11, 0x10, 0x31, 0x11}));
    // The function takes the common header, so nodes and arcs can both be passed. For A the mask
    // 0x12 turns 0x11 into 0x1, 0x18 into 0x8 and 0x3 into 0x1, while B keeps its 0x11.
    ClearObjectBucketFlags(&a->base.base.base, 0x10 | 0x2);
    EXPECT_EQ(flags(), (std::vector<uint32_t>{0x1, 0x8, 0x1, 0x11, 0x10, 0x31, 0x11}));
    EXPECT_EQ(a->base.flags, 0x11u) << "the node's own flags are not its buckets'";
    ClearObjectBucketFlags(&arc->base.base.base, 0x10);
    EXPECT_EQ(flags(), (std::vector<uint32_t>{0x1, 0x8, 0x1, 0x11, 0, 0x21, 0x11}));
    // The three calls each have one reason to do nothing: the mask is empty though the bucket
    // holds bits, the node has no buckets, or the object is null.
    ClearObjectBucketFlags(&other->base.base.base, 0);
    ClearObjectBucketFlags(&bare->base.base.base, 0x11);
    ClearObjectBucketFlags(nullptr, 0x11);
    EXPECT_EQ(flags(), (std::vector<uint32_t>{0x1, 0x8, 0x1, 0x11, 0, 0x21, 0x11}));
}

// The clear reads each object's successors ahead of its buckets: lists of one, two, three and more
// objects, objects without buckets at the head, inside and at the tail, and a block as the first,
// a middle and the last node leave every bucket with exactly its other bits, as the plain walk does.
TEST_F(Walkers, ClearBucketFlagsEverywhereOverListsOfEveryLength) {
    struct Case {
        const char* shape;  // per node: 'n' with buckets, 'e' without, 'b' a block holding "nn"
        int arcs;           // arcs in the top graph, every third one without buckets
    };
    const Case cases[] = {{"n", 0}, {"e", 1}, {"nn", 2}, {"enb", 3}, {"bne", 4}, {"nbenn", 5}, {"nnnnb", 7}};
    for (const Case& c : cases) {
        Net net;
        std::vector<Node*> withBuckets;
        int k = 0;
        for (const char* s = c.shape; *s != 0; ++s, ++k) {
            // Names combine the shape letter with its position, so enb gives e0, n1 and b2, with
            // b2x and b2y inside the block.
            const std::string name = std::string(1, *s) + std::to_string(k);
            if (*s == 'b') {
                Graph* inner = net.AddBlock(&net.top, name.c_str());
                withBuckets.push_back(net.BlockNode(inner));
                withBuckets.push_back(net.AddNode(inner, (name + "x").c_str()));
                withBuckets.push_back(net.AddNode(inner, (name + "y").c_str()));
            } else {
                Node* n = net.AddNode(&net.top, name.c_str());
                if (*s == 'n') withBuckets.push_back(n);
            }
        }
        for (Node* n : withBuckets) net.AddBuckets(n, {0x13, 0x8, 0x10});
        // An extra node without buckets serves as both ends of every arc, so the arcs do not touch
        // the chains of the shape's own nodes.
        Node* end = net.AddNode(&net.top, "end");
        for (int a = 0; a < c.arcs; ++a) {
            Arc* arc = net.AddArc(&net.top, end, end, ("a" + std::to_string(a)).c_str());
            // Arcs 1, 4, 7 and so on stay without buckets, which puts gaps between arcs that have
            // some.
            if (a % 3 != 1) net.AddBuckets(arc, {0x3, 0x12});
        }
        std::vector<uint32_t> before;
        auto collect = [](void* context, void* object) {
            static_cast<std::vector<uint32_t>*>(context)->push_back(static_cast<Element*>(object)->flags);
            return 0;
        };
        ForEachBucketWithFlags(&net.top, 0, collect, &before);
        ClearBucketFlagsEverywhere(&net.top, 0x10 | 0x1);
        std::vector<uint32_t> after;
        ForEachBucketWithFlags(&net.top, 0, collect, &after);
        std::vector<uint32_t> expected;
        // The mask 0x11 turns 0x13 into 0x2 and 0x10 into 0 and leaves 0x8 alone; an arc's 0x3 and
        // 0x12 both become 0x2.
        for (uint32_t f : before) expected.push_back(f & ~uint32_t{0x11});
        EXPECT_EQ(after, expected) << c.shape << " " << c.arcs;
        // Both lists come from the same walk, so an object it skipped would go unnoticed without
        // this count. Of n arcs, (n + 1) / 3 have no buckets. For nnnnb with 7 arcs that makes 7
        // nodes with 3 buckets and 5 arcs with 2, 21 + 10 = 31.
        EXPECT_EQ(before.size(), 3 * withBuckets.size() + 2 * static_cast<size_t>(c.arcs - (c.arcs + 1) / 3))
            << c.shape << " " << c.arcs;
    }
}

TEST_F(Walkers, PropagateFlagsAndBlockSelection) {
    Net net;
    Graph* inner = net.AddBlock(&net.top, "B");
    Node* x = net.AddNode(inner, "X");
    Node* y = net.AddNode(inner, "Y");
    Arc* xy = net.AddArc(inner, x, y, "xy");
    Node* block = net.BlockNode(inner);
    // The block is selected, bit 0x10, in period 1 only, so only the second bucket of each inner
    // object should change.
    net.AddBuckets(block, {0, 0x10});
    net.AddBuckets(x, {0x8, 0x8});
    net.AddBuckets(y, {0, 0});
    net.AddBuckets(xy, {0, 0x8});
    // X looks at period 1 while Y stays at period 0. That difference decides below which of the
    // two nodes gets the selection in its own flags.
    x->currentBucket = reinterpret_cast<Bucket*>(x->firstBucket->base.base.next);
    x->base.flags = 0x8;
    PropagateBlockSelection(&net.top);
    auto second = [](auto* owner) { return reinterpret_cast<Bucket*>(owner->firstBucket->base.base.next)->base.flags; };
    EXPECT_EQ(second(x), 0x10u);
    EXPECT_EQ(second(y), 0x10u);
    // The selection replaces the 0x8 that the buckets of x and xy held in this period; it is not
    // added to it, which would give 0x18.
    EXPECT_EQ(second(xy), 0x10u);
    EXPECT_EQ(x->firstBucket->base.flags, 0x8u);  // period 0 was not selected
    EXPECT_EQ(x->base.flags, 0x10u);              // its current bucket was selected
    EXPECT_EQ(y->base.flags, 0u);

    y->base.flags = 0x41;
    PropagateFlagsToBuckets(&net.top, 0x40 | 0x4000);
    // Y's own 0x41 shares only 0x40 with the mask, yet its bucket receives the whole mask, 0x4040.
    // The 0x1 outside the mask is not passed on. X shares no bit with the mask, so its bucket
    // keeps 0x8.
    EXPECT_EQ(y->firstBucket->base.flags, 0x4040u);
    EXPECT_EQ(x->firstBucket->base.flags, 0x8u);
}

// One object serves both visitor interfaces, with an overload of visit for each. Both write to the
// same list, so it has to be cleared between walks.
struct NameVisitor : NodeVisitor, ArcVisitor {
    Names seen;
    void visit(Node* n) override { seen.push_back(n->name); }
    void visit(Arc* a) override { seen.push_back(a->name); }
};

TEST_F(Walkers, Visitors) {
    Net net;
    Node* a = net.AddNode(&net.top, "A");
    Graph* inner = net.AddBlock(&net.top, "B");
    Node* b1 = net.AddNode(inner, "B1");
    net.AddArc(&net.top, a, net.BlockNode(inner), "a>B");
    net.AddArc(inner, b1, b1, "loop");
    NameVisitor v;
    VisitNodes(static_cast<NodeVisitor&>(v), &net.top);
    EXPECT_EQ(v.seen, (Names{"A", "B", "B1"}));
    v.seen.clear();
    VisitArcs(static_cast<ArcVisitor&>(v), &net.top);
    EXPECT_EQ(v.seen, (Names{"a>B", "loop"}));
    v.seen.clear();
    ForEachArcToNode(a, net.BlockNode(inner), Record, &v.seen);
    // The arc must enter the given node itself: a>B leads to the block and does not count as an
    // arc to B1 inside it.
    ForEachArcToNode(a, b1, Record, &v.seen);
    EXPECT_EQ(v.seen, (Names{"a>B"}));
}

// List helpers over Link records holding a key.
struct Item {
    // The link has to be the first member, because the helpers get an Item's address cast to that
    // of its header. The tag tells items with equal keys apart.
    Link link;
    int key;
    int tag;
    Item* chain;
};

// The sort passes the addresses of array slots that hold Item pointers, hence the extra level of
// indirection. Subtracting two comparisons gives -1, 0 or 1 and cannot overflow as a difference of
// keys could: for 3 and 1 it is 1 - 0 = 1.
int CompareKeys(const void* a, const void* b) {
    const Item* x = *static_cast<Item* const*>(a);
    const Item* y = *static_cast<Item* const*>(b);
    return (x->key > y->key) - (x->key < y->key);
}

// Besides collecting the tags it checks every back link and the tail, so a helper that repaired
// only the forward links fails even when the order looks right.
std::vector<int> Tags(LoadSave* head, LoadSave* tail) {
    std::vector<int> out;
    LoadSave* prev = nullptr;
    for (LoadSave* i = head; i; prev = i, i = AsLink(i)->next) {
        EXPECT_EQ(AsLink(i)->prev, prev);
        out.push_back(reinterpret_cast<Item*>(i)->tag);
    }
    EXPECT_EQ(prev, tail);
    return out;
}

TEST_F(Walkers, LinkListHelpers) {
    Item items[5] = {{{}, 3, 0, nullptr}, {{}, 1, 1, nullptr}, {{}, 3, 2, nullptr}, {{}, 2, 3, nullptr},
                     {{}, 3, 4, nullptr}};
    LoadSave* head = nullptr;
    LoadSave* tail = nullptr;
    // Each item is pushed to the front, so counting down from 4 leaves the list in the order 0 to
    // 4.
    for (int i = 4; i >= 0; --i) PushFrontLink(&head, &tail, reinterpret_cast<LoadSave*>(&items[i]));
    EXPECT_EQ(Tags(head, tail), (std::vector<int>{0, 1, 2, 3, 4}));
    SortLinkList(&head, &tail, CompareKeys);
    // The keys by tag are 3, 1, 3, 2, 3, so tag 1 with key 1 leads, tag 3 with key 2 follows, and
    // 0, 2 and 4 share key 3.
    EXPECT_EQ(Tags(head, tail), (std::vector<int>{1, 3, 0, 2, 4}));  // equal keys keep their order
    Item equal{{}, 2, 9, nullptr};
    InsertLinkSorted(&head, &tail, reinterpret_cast<LoadSave*>(&equal), CompareKeys);
    EXPECT_EQ(Tags(head, tail), (std::vector<int>{1, 9, 3, 0, 2, 4}));  // before the equal item
    Item last{{}, 7, 8, nullptr};
    InsertLinkSorted(&head, &tail, reinterpret_cast<LoadSave*>(&last), CompareKeys);
    // Key 7 is larger than all the others, so no item stops the search and the tail has to move to
    // the new one.
    EXPECT_EQ(Tags(head, tail), (std::vector<int>{1, 9, 3, 0, 2, 4, 8}));
    ReverseLinkList(&head, &tail);
    EXPECT_EQ(Tags(head, tail), (std::vector<int>{8, 4, 2, 0, 3, 9, 1}));

    LoadSave* none = nullptr;
    LoadSave* noneTail = nullptr;
    Item solo{{}, 1, 5, nullptr};
    // Inserting into an empty list must set both the head and the tail.
    InsertLinkSorted(&none, &noneTail, reinterpret_cast<LoadSave*>(&solo), CompareKeys);
    EXPECT_EQ(none, reinterpret_cast<LoadSave*>(&solo));
    EXPECT_EQ(noneTail, none);

    std::vector<int> until;
    auto stopAtZeroKey = [](void* context, void* object) -> int {
        static_cast<std::vector<int>*>(context)->push_back(static_cast<Item*>(object)->tag);
        // The stop depends on the tag, not the key: the item with tag 0 has key 3. It is recorded
        // before the walk ends, so 0 is the last entry.
        return static_cast<Item*>(object)->tag != 0;
    };
    EXPECT_EQ(ForEachLinkUntil(head, stopAtZeroKey, &until), 0);
    EXPECT_EQ(until, (std::vector<int>{8, 4, 2, 0}));
    // 1 means that the walk was not stopped, which holds for an empty list too; 0 means that a
    // callback ended it.
    EXPECT_EQ(ForEachLinkUntil(nullptr, stopAtZeroKey, &until), 1);
}

TEST_F(Walkers, SortChainRelinksASinglyLinkedChain) {
    Item items[4] = {{{}, 5, 0, nullptr}, {{}, 1, 1, nullptr}, {{}, 5, 2, nullptr}, {{}, 0, 3, nullptr}};
    // Only the first three items are linked on; the last one's chain is null from its initializer
    // and ends the chain.
    for (int i = 0; i < 3; ++i) items[i].chain = &items[i + 1];
    LoadSave* head = reinterpret_cast<LoadSave*>(&items[0]);
    // The offset tells the sort where the next pointer sits in a record. Only the head is passed,
    // as this chain has neither a tail nor back links.
    SortChain(&head, offsetof(Item, chain), CompareKeys);
    std::vector<int> tags;
    for (Item* i = reinterpret_cast<Item*>(head); i; i = i->chain) tags.push_back(i->tag);
    EXPECT_EQ(tags, (std::vector<int>{3, 1, 0, 2}));
}

TEST_F(Walkers, SortLinkListOfManyItemsReleasesItsLargeBuffer) {
    // The vector gets its full size at once, because the list holds the addresses of its elements
    // and growth would invalidate them.
    std::vector<Item> items(3000);
    LoadSave* head = nullptr;
    LoadSave* tail = nullptr;
    for (int i = 0; i < 3000; ++i) {
        // 7919 and 3000 have no common factor, so each key from 0 to 2999 occurs exactly once in
        // mixed order; i = 1 gives 1919. The item is filled before it is pushed, since the
        // assignment also resets its link.
        items[i] = Item{{}, (i * 7919) % 3000, i, nullptr};
        PushFrontLink(&head, &tail, reinterpret_cast<LoadSave*>(&items[i]));
    }
    SortLinkList(&head, &tail, CompareKeys);
    int expected = 0;
    for (LoadSave* i = head; i; i = AsLink(i)->next) EXPECT_EQ(reinterpret_cast<Item*>(i)->key, expected++);
    // The loop alone would pass on a list that had lost its end; the final count shows that all
    // 3000 items are still linked.
    EXPECT_EQ(expected, 3000);
}

TEST_F(Walkers, PtrArrayGrowsThirtyTwoAtATime) {
    PtrArray array;
    PtrArrayInit(&array);
    // The values are never read. Only their addresses are stored, and these tell the entries
    // apart.
    int values[40];
    EXPECT_EQ(PtrArrayAppend(&array, &values[0]), 0);
    // Taken after the first append, so any move of the storage during the next 31 shows up as a
    // different pointer.
    void** data = array.data;
    for (int i = 1; i < 32; ++i) EXPECT_EQ(PtrArrayAppend(&array, &values[i]), i);
    EXPECT_EQ(array.data, data);  // 32 entries without reallocation
    for (int i = 32; i < 40; ++i) EXPECT_EQ(PtrArrayAppend(&array, &values[i]), i);
    EXPECT_EQ(array.count, 40);
    EXPECT_EQ(array.data[39], &values[39]);
    // Frees the pointer storage only, as the entries point to stack variables, and leaves the
    // array in an empty state with a null pointer.
    PtrArrayFree(&array);
    EXPECT_EQ(array.count, 0);
    EXPECT_EQ(array.data, nullptr);
}

}  // namespace
