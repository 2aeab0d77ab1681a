// Skip list behaviour: level draws, ordering, duplicates, find, removal, clearing, iteration and
// group iteration, with node memory from the heap and from the pools.
#include "trimopt/skiplist.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace trimopt;

namespace {

// An element with a group key and a key within the group; `tag` tells equal elements apart.
struct Item {
    int group;
    int key;
    int tag = 0;
};

class ItemComp : public Comparison<Item> {
public:
    int compare(const Item &a, const Item &b) const override
    {
        if (a.group != b.group)
            return a.group < b.group ? -1 : 1;
        if (a.key != b.key)
            return a.key < b.key ? -1 : 1;
        return 0;
    }
};

class ItemGroupComp : public Comparison<Item> {
public:
    int compare(const Item &a, const Item &b) const override
    {
        return a.group < b.group ? -1 : (a.group > b.group ? 1 : 0);
    }
};

const ItemComp itemComp;
const ItemGroupComp itemGroupComp;

std::vector<int> tags(const skipList<Item> &list)
{
    std::vector<int> out;
    skipListIterator<Item> it(list);
    it.first(nullptr);
    while (Item *i = it.next())
        out.push_back(i->tag);
    return out;
}

// Every test runs with node memory from the heap and from the pools.
class SkipListTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        saved_ = useMemoryPools;
        useMemoryPools = GetParam();
    }
    void TearDown() override { useMemoryPools = saved_; }

private:
    int saved_ = 0;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(NodeMemory, SkipListTest, ::testing::Values(0, 1),
                         [](const auto &info) { return info.param ? "pooled" : "heap"; });

TEST_P(SkipListTest, FreshCode3ListDrawsTheKnownLevels)
{
    skipList<Item> list(&itemComp, 0, 3);
    EXPECT_EQ(list.levelCode(), 3);
    const std::vector<int> expected{3, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 5, 1, 3, 1};
    std::vector<int> drawn;
    for (size_t i = 0; i < expected.size(); ++i)
        drawn.push_back(list.randomLevel());
    EXPECT_EQ(drawn, expected);
}

TEST_P(SkipListTest, InsertionsRaiseTheListOneLevelAtATime)
{
    skipList<Item> list(&itemComp, 0, 3);
    EXPECT_EQ(list.levels(), 3);
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(list.insert(new Item{0, i}, nullptr), 0);
    EXPECT_EQ(list.levels(), 3);
    // The 17th draw is level 5, but one insertion adds one level only.
    list.insert(new Item{0, 16}, nullptr);
    EXPECT_EQ(list.levels(), 4);
    EXPECT_EQ(list.nodeLevels()[16], 4);
    list.clearAndDelete();
}

TEST_P(SkipListTest, LevelCodesFollowTheBranchingTable)
{
    struct Case {
        int branching, code;
    };
    for (Case c : {Case{0, 4}, {1, 4}, {2, 2}, {3, 3}, {5, 5}, {8, 8}, {9, 4}, {-1, 4}})
        EXPECT_EQ(skipList<Item>::levelCodeFor(c.branching), c.code) << c.branching;
    // Code 4 takes two steps a level and never lowers: the first draws of a fresh list.
    skipList<Item> four(&itemComp, 0, 9);
    std::vector<int> got;
    for (int i = 0; i < 6; ++i)
        got.push_back(four.randomLevel());
    EXPECT_EQ(got, (std::vector<int>{2, 1, 1, 1, 1, 2}));
}

TEST_P(SkipListTest, AppendGivesAscendingElementsBalancedLevels)
{
    skipList<Item> list(&itemComp, 0, 3);
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(list.append(new Item{0, i, i}, nullptr), 0);
    // The first element goes through insert (draw 3); position 16 is raised to the new top level.
    EXPECT_EQ(list.nodeLevels(), (std::vector<int>{3, 1, 1, 2, 1, 1, 1, 3, 1, 1, 1, 2, 1, 1, 1, 4}));
    // Out of order, append falls back to insert and keeps the order.
    ASSERT_EQ(list.append(new Item{0, -1, -1}, nullptr), 0);
    EXPECT_EQ(tags(list).front(), -1);
    EXPECT_EQ(list.count(), 17);
    Item *present = nullptr;
    Item *dup = new Item{0, 15, 99};
    EXPECT_EQ(list.append(dup, &present), 2);
    EXPECT_EQ(present->tag, 15);
    delete dup;
    list.clearAndDelete();
}

TEST_P(SkipListTest, DuplicatesRefusedOrKeptInFront)
{
    skipList<Item> unique(&itemComp, 0, 3);
    Item *first = new Item{1, 1, 1};
    Item *out = nullptr;
    EXPECT_EQ(unique.insert(first, &out), 0);
    EXPECT_EQ(out, first);
    Item *second = new Item{1, 1, 2};
    EXPECT_EQ(unique.insert(second, &out), 2);
    EXPECT_EQ(out, first);
    EXPECT_EQ(unique.count(), 1);
    delete second;

    skipList<Item> multi(&itemComp, 1, 3);
    multi.insert(new Item{1, 1, 1}, nullptr);
    multi.insert(new Item{2, 0, 3}, nullptr);
    multi.insert(new Item{1, 1, 2}, nullptr);
    EXPECT_EQ(tags(multi), (std::vector<int>{2, 1, 3}));
    Item *found = nullptr;
    EXPECT_EQ(multi.find(Item{1, 1}, &found), 0);
    EXPECT_EQ(found->tag, 2);   // the first of the equal elements
    unique.clearAndDelete();
    multi.clearAndDelete();
}

TEST_P(SkipListTest, FindReportsTheNeighbourBelowTheKey)
{
    skipList<Item> list(&itemComp, 0, 3);
    for (int k : {10, 20, 30, 40, 50})
        list.insert(new Item{0, k, k}, nullptr);
    struct Case {
        int key;
        int result;
        int tag;   // -1: null
    };
    for (Case c : {Case{5, 1, -1}, {10, 0, 10}, {25, 1, 20}, {50, 0, 50}, {99, 1, 50}}) {
        Item *out = reinterpret_cast<Item *>(1);
        EXPECT_EQ(list.find(Item{0, c.key}, &out), c.result) << c.key;
        if (c.tag < 0)
            EXPECT_EQ(out, nullptr) << c.key;
        else if (out)
            EXPECT_EQ(out->tag, c.tag) << c.key;
        else
            ADD_FAILURE() << "no neighbour for " << c.key;
    }
    list.clearAndDelete();
}

TEST_P(SkipListTest, EmptyListAnswers)
{
    skipList<Item> list(&itemComp, 0, 3);
    Item *out = reinterpret_cast<Item *>(1);
    EXPECT_EQ(list.find(Item{0, 1}, &out), 1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(list.removeFirst(&out), 1);
    skipListIterator<Item> it(list);
    EXPECT_EQ(it.first(&out), 1);
    EXPECT_EQ(it.next(), nullptr);
    skipListGroupIterator<Item> git(list, &itemGroupComp);
    EXPECT_EQ(git.firstGroup(&out), 1);
    EXPECT_EQ(git.nextGroup(&out), 1);
    EXPECT_EQ(git.findGroup(Item{0, 0}, &out), 1);
    EXPECT_EQ(out, nullptr);
}

TEST_P(SkipListTest, RemoveFirstTakesElementsInOrderAndClearCounts)
{
    skipList<Item> list(&itemComp, 0, 3);
    for (int k : {7, 3, 9, 1, 5})
        list.insert(new Item{0, k, k}, nullptr);
    std::vector<int> taken;
    Item *out = nullptr;
    while (list.removeFirst(&out) == 0) {
        taken.push_back(out->tag);
        delete out;
    }
    EXPECT_EQ(taken, (std::vector<int>{1, 3, 5, 7, 9}));
    EXPECT_EQ(list.count(), 0);

    std::vector<std::unique_ptr<Item>> owned;
    for (int k = 0; k < 100; ++k) {
        owned.push_back(std::make_unique<Item>(Item{0, (k * 37) % 100, k}));
        list.insert(owned.back().get(), nullptr);
    }
    EXPECT_EQ(list.clear(), 100);   // elements stay with their owner
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(tags(list), std::vector<int>{});
    list.insert(owned[0].get(), nullptr);
    EXPECT_EQ(tags(list), std::vector<int>{0});
    list.clear();
}

TEST_P(SkipListTest, IteratorWalksEveryElementOnce)
{
    skipList<Item> list(&itemComp, 0, 3);
    for (int k = 0; k < 500; ++k)
        list.insert(new Item{0, (k * 211) % 500, (k * 211) % 500}, nullptr);
    std::vector<int> seen = tags(list);
    ASSERT_EQ(seen.size(), 500u);
    for (int k = 0; k < 500; ++k)
        EXPECT_EQ(seen[static_cast<size_t>(k)], k);
    EXPECT_EQ(list.clearAndDelete(), 500);
}

TEST_P(SkipListTest, GroupIterationVisitsRunsOfEqualGroups)
{
    skipList<Item> list(&itemComp, 0, 3);
    // Group 5 is longer than the list has levels, so nextGroup falls back to a descent.
    std::vector<std::pair<int, int>> items{{1, 1}, {1, 2}, {2, 1}, {3, 1}, {3, 2}, {3, 3}};
    for (int k = 0; k < 12; ++k)
        items.push_back({5, k});
    items.push_back({7, 0});
    int tag = 0;
    for (auto [g, k] : items)
        list.insert(new Item{g, k, tag++}, nullptr);

    skipListGroupIterator<Item> git(list, &itemGroupComp);
    std::vector<std::vector<int>> groups;
    Item *first = nullptr;
    for (int r = git.firstGroup(&first); r == 0; r = git.nextGroup(&first)) {
        std::vector<int> members;
        while (Item *i = git.nextInGroup())
            members.push_back(i->group);
        EXPECT_EQ(members.front(), first->group);
        groups.push_back(members);
    }
    ASSERT_EQ(groups.size(), 5u);
    EXPECT_EQ(groups[0], (std::vector<int>{1, 1}));
    EXPECT_EQ(groups[1], (std::vector<int>{2}));
    EXPECT_EQ(groups[2], (std::vector<int>{3, 3, 3}));
    EXPECT_EQ(groups[3], std::vector<int>(12, 5));
    EXPECT_EQ(groups[4], (std::vector<int>{7}));

    struct Case {
        int group;
        int result;
        size_t members;
        int neighbourGroup;   // of out on a miss; 0: null
    };
    for (Case c : {Case{3, 0, 3, 0}, {5, 0, 12, 0}, {1, 0, 2, 0}, {7, 0, 1, 0}, {4, 1, 0, 3}, {0, 1, 0, 0}, {9, 1, 0, 7}}) {
        Item *out = nullptr;
        EXPECT_EQ(git.findGroup(Item{c.group, 0}, &out), c.result) << c.group;
        size_t n = 0;
        while (Item *i = git.nextInGroup()) {
            EXPECT_EQ(i->group, c.group);
            ++n;
        }
        EXPECT_EQ(n, c.members) << c.group;
        if (c.result == 0)
            EXPECT_EQ(out->group, c.group);
        else if (c.neighbourGroup == 0)
            EXPECT_EQ(out, nullptr) << c.group;
        else
            EXPECT_EQ(out->group, c.neighbourGroup) << c.group;
    }
    list.clearAndDelete();
    EXPECT_EQ(git.nextGroup(&first), 1);
}

TEST_P(SkipListTest, ListsOfTextsAndNumbersOwnTheirElements)
{
    skipList<QString> names(&strComp, 0, 3);
    for (const char *n : {"b", "a", "B", "a"}) {
        auto *s = new QString(QString::fromLatin1(n));
        if (names.insert(s, nullptr) != 0)
            delete s;
    }
    QStringList order;
    skipListIterator<QString> it(names);
    it.first(nullptr);
    while (QString *s = it.next())
        order << *s;
    EXPECT_EQ(order, (QStringList{"B", "a", "b"}));
    EXPECT_EQ(names.clearAndDelete(), 3);

    skipList<double> values(&doubleComp, 0, 3);
    for (double v : {2.5, 1.0, 2.5000001})
        values.insert(new double(v), nullptr);
    EXPECT_EQ(values.count(), 3);
    values.clearAndDelete();
}
