// Pool geometry, sharing and key collisions in the factory, dictionary sizing, and the block
// bookkeeping of allocation and free.
#include "trimopt/memmgr.h"

#include "capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <vector>

using namespace trimopt;

TEST(ZelMemMgr, GeometryRoundsToTheNearestPowerOfTwo)
{
    struct Case {
        uint32_t size, n, header;
        uint32_t elementSize;
        int blockBytes;
        uint32_t perBlock;
    };
    const Case cases[] = {
        {40, 256, 56, 40, 8188, 203},          // the "Pattern"-sized request
        {40, 256, ZelMemMgr::blockHeaderBytes, 40, 8188, 203},
        {3, 100, 56, 8, 1020, 120},            // below 8 raised to 8; 856 is nearer 1024 than 512
        {13, 10, 56, 16, 252, 12},             // 216 -> 256
        {41, 10, 56, 44, 508, 10},             // 496 -> 512
        {16, 24, 64, 16, 508, 27},             // 448 is nearer 512 than 256
        {16, 20, 64, 16, 252, 11},             // 384 lies midway: the lower power stays
        {16, 12, 64, 16, 252, 11},             // 256 exactly
    };
    for (const Case &c : cases) {
        auto g = ZelMemMgr::geometry(c.size, c.n, c.header);
        EXPECT_EQ(g.elementSize, c.elementSize) << c.size << "," << c.n;
        EXPECT_EQ(g.blockBytes, c.blockBytes) << c.size << "," << c.n;
        EXPECT_EQ(g.elementsPerBlock, c.perBlock) << c.size << "," << c.n;
    }
}

TEST(ZelMemMgr, DictionarySizesAreTheNextPrimeLikeNumber)
{
    struct Case {
        uint64_t requested, size;
    };
    for (Case c : {Case{18, 19}, {19, 19}, {25, 29}, {3, 5}, {49, 53}, {121, 127}})
        EXPECT_EQ(hashDictionaryBase::tableSizeFor(c.requested), c.size) << c.requested;
    EXPECT_EQ(ZelMemMgrFactory(18).tableSize(), 19u);
    EXPECT_EQ(ZelMemMgrFactory::instance().tableSize(), 19u);
}

TEST(ZelMemMgr, FactorySharesPoolsOfTheSameGeometry)
{
    ZelMemMgrFactory factory;
    ZelMemMgr *a = factory.create(40, "Pattern", 256);
    EXPECT_EQ(a->blockBytes(), 8188);
    EXPECT_EQ(a->elementsPerBlock(), 203u);
    ZelMemMgr *b = factory.create(40, "Other", 256);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->name(), "Pattern:Other");
    ZelMemMgr *c = factory.create(37, "Rounded", 256);   // 37 rounds up to 40: the same geometry
    EXPECT_EQ(c, a);
    ZelMemMgr *d = factory.create(48, "Wider", 256);
    EXPECT_NE(d, a);
    EXPECT_EQ(factory.entryCount(), 2u);
}

TEST(ZelMemMgr, KeyCollisionsGetTheirOwnPool)
{
    // Two requests whose keys (blockBytes x elementsPerBlock + elementSize) meet but whose
    // element sizes differ.
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> seen;
    uint32_t e1 = 0, n1 = 0, e2 = 0, n2 = 0;
    for (uint32_t e = 8; e <= 256 && !e2; e += 4) {
        for (uint32_t n = 1; n <= 512 && !e2; ++n) {
            auto g = ZelMemMgr::geometry(e, n);
            uint32_t key = static_cast<uint32_t>(g.blockBytes) * g.elementsPerBlock + g.elementSize;
            auto it = seen.find(key);
            if (it != seen.end() && it->second.first != e) {
                e1 = it->second.first, n1 = it->second.second, e2 = e, n2 = n;
            } else if (it == seen.end()) {
                seen[key] = {e, n};
            }
        }
    }
    ASSERT_NE(e2, 0u) << "no colliding geometries in the searched range";
    ZelMemMgrFactory factory;
    ZelMemMgr *first = factory.create(e1, "first", n1);
    StreamCapture out(std::cout);
    ZelMemMgr *second = factory.create(e2, "second", n2);
    EXPECT_NE(first, second);
    EXPECT_EQ(second->elementSize(), e2);
    const std::string expected = "ZelMemMgrFactory::create - hash key collision between second(" +
                                 std::to_string(e2) + "," + std::to_string(n2) + ") andfirst(" +
                                 std::to_string(e1) + "," + std::to_string(n1) + "). Adjusting... \n";
    EXPECT_EQ(out.text(), expected);
    // The same request again finds its adjusted pool after the same collision.
    EXPECT_EQ(factory.create(e2, "again", n2), second);
}

TEST(ZelMemMgr, EmptyBlocksAreReleasedExceptTheLast)
{
    ZelMemMgr pool(16, "test", 4);
    ASSERT_EQ(pool.elementsPerBlock(), 4u);   // 4 x 16 + header -> 128-byte blocks
    void *only = pool.alloc();
    EXPECT_EQ(pool.blockCount(), 1);
    pool.freeMem(only);
    EXPECT_EQ(pool.blockCount(), 1);   // the pool's only block stays

    std::vector<void *> els;
    for (int i = 0; i < 5; ++i)
        els.push_back(pool.alloc());
    EXPECT_EQ(pool.blockCount(), 2);
    for (size_t i = 0; i < els.size(); ++i) {
        for (size_t j = i + 1; j < els.size(); ++j)
            EXPECT_NE(els[i], els[j]);
    }
    pool.freeMem(els[4]);   // the last element of the second block
    EXPECT_EQ(pool.blockCount(), 1);
    // A freed element of a full block is handed out again.
    pool.freeMem(els[1]);
    EXPECT_EQ(pool.alloc(), els[1]);
    for (int i : {0, 1, 2, 3})
        pool.freeMem(els[static_cast<size_t>(i)]);
    EXPECT_EQ(pool.blockCount(), 1);
}

TEST(ZelMemMgr, ElementsOutsideThePoolGoBackToTheHeap)
{
    ZelMemMgr pool(16, "test", 4);
    void *inside = pool.alloc();
    void *outside = ::operator new(16);
    StreamCapture out(std::cout);
    pool.freeMem(outside);
    EXPECT_EQ(out.text().rfind("ZelMemMgr::freeMem - freeing buffer @", 0), 0u);
    EXPECT_NE(out.text().find(" outside of memory pools.\n"), std::string::npos);
    EXPECT_EQ(pool.blockCount(), 1);
    pool.freeMem(inside);
}

// Long seeded runs of alloc and freeMem against a set of the live elements: no element is handed
// out twice, contents survive, freed elements come back, and a pool holds at most one block more
// than it has elements in use.
TEST(ZelMemMgr, RandomRunsAgreeWithASetOfLiveElements)
{
    struct Run {
        uint32_t size, n;
        unsigned seed;
    };
    for (Run r : {Run{8, 100, 1}, Run{13, 10, 2}, Run{40, 256, 3}, Run{136, 2, 4}}) {
        ZelMemMgr pool(r.size, "random", r.n);
        const uint32_t perBlock = pool.elementsPerBlock();
        const uint32_t e = pool.elementSize();
        std::mt19937 random(r.seed);
        std::vector<char *> live;
        std::set<char *> handedOut, everFreed;
        std::map<char *, char> stamp;
        size_t reused = 0, peak = 0;
        for (int op = 0; op < 60000; ++op) {
            const bool grow = live.empty() || random() % 100 < ((op / 5000) % 2 == 0 ? 65u : 35u);
            if (grow) {
                auto *el = static_cast<char *>(pool.alloc());
                ASSERT_TRUE(handedOut.insert(el).second) << "handed out twice, op " << op;
                reused += everFreed.count(el);
                const char c = static_cast<char>(random());
                std::fill(el, el + e, c);
                stamp[el] = c;
                live.push_back(el);
            } else {
                const size_t at = random() % live.size();
                char *el = live[at];
                live[at] = live.back();
                live.pop_back();
                const char c = stamp[el];
                ASSERT_TRUE(std::all_of(el, el + e, [&](char x) { return x == c; })) << "op " << op;
                pool.freeMem(el);
                handedOut.erase(el);
                everFreed.insert(el);
            }
            peak = std::max(peak, live.size());
            const size_t needed = std::max<size_t>((live.size() + perBlock - 1) / perBlock, 1);
            ASSERT_GE(static_cast<size_t>(pool.blockCount()), needed) << "op " << op;
            ASSERT_LE(static_cast<size_t>(pool.blockCount()), live.size() + 1) << "op " << op;
        }
        EXPECT_GT(peak, 3u * perBlock) << r.size;
        EXPECT_GT(reused, 0u) << r.size;
        for (char *el : live)
            pool.freeMem(el);
        EXPECT_EQ(pool.blockCount(), 1) << r.size;
    }
}
