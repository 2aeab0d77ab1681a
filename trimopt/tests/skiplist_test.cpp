// Skip list behaviour: level draws, ordering, duplicates, find, removal, clearing, iteration and
// group iteration, with node memory from the heap and from the pools.
#include "trimopt/skiplist.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace trimopt;

namespace {

// An element with a group key and a key within the group; `tag` tells equal elements apart.
struct Item {
    // The major sort key: elements of one group lie side by side in a list ordered by ItemComp,
    // which is what group iteration relies on.
    int group;
    int key;
    int tag = 0;
};

// Orders by group, then by key, and ignores the tag. Items {1,1,1} and {1,1,2} therefore compare
// equal and count as duplicates, while a test can still see which of the two a list holds.
class ItemComp : public Comparison<Item> {
public:
    int compare(const Item &a, const Item &b) const override
    {
        // Compared with < and not by subtraction, because the random runs use INT_MIN and INT_MAX
        // as groups and keys, whose difference overflows int.
        if (a.group != b.group)
            return a.group < b.group ? -1 : 1;
        if (a.key != b.key)
            return a.key < b.key ? -1 : 1;
        return 0;
    }
};

// A coarser order that agrees with ItemComp. It may only be used on lists sorted by ItemComp,
// where the elements it calls equal form one unbroken run.
class ItemGroupComp : public Comparison<Item> {
public:
    int compare(const Item &a, const Item &b) const override
    {
        return a.group < b.group ? -1 : (a.group > b.group ? 1 : 0);
    }
};

// Lists and group iterators are handed the address of these comparators, so they live at namespace
// scope and outlast every list a test creates.
const ItemComp itemComp;
const ItemGroupComp itemGroupComp;

// Lists the tags from front to back. Tests compare tags rather than keys, so the order among equal
// elements is checked as well.
std::vector<int> tags(const skipList<Item> &list)
{
    std::vector<int> out;
    skipListIterator<Item> it(list);
    // Sets the iterator to the front; the null argument means the first element is not wanted
    // here, and the loop still receives it from next().
    it.first(nullptr);
    while (Item *i = it.next())
        out.push_back(i->tag);
    return out;
}

// Every test runs with node memory from the heap and from the pools.
class SkipListTest : public ::testing::TestWithParam<int> {
protected:
    // Runs before the test body, so the setting is in place before the body builds a list. Lists
    // local to the body are gone again before TearDown restores the old value, so none lives
    // across a switch.
    void SetUp() override
    {
        saved_ = useMemoryPools;
        useMemoryPools = GetParam();
    }
    void TearDown() override { useMemoryPools = saved_; }

private:
    // The global's value before the test, put back so that other tests in the same program are not
    // affected.
    int saved_ = 0;
};

}  // namespace

// Instantiates each test twice; the generated name ends in "heap" for 0 and "pooled" for 1.
INSTANTIATE_TEST_SUITE_P(NodeMemory, SkipListTest, ::testing::Values(0, 1),
                         [](const auto &info) { return info.param ? "pooled" : "heap"; });

TEST_P(SkipListTest, FreshCode3ListDrawsTheKnownLevels)
{
    // The second argument says whether equal elements are kept (1) or refused (0); the third is
    // the branching value from which the level code is derived.
    skipList<Item> list(&itemComp, 0, 3);
    EXPECT_EQ(list.levelCode(), 3);
    const std::vector<int> expected{3, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 5, 1, 3, 1};
    std::vector<int> drawn;
    for (size_t i = 0; i < expected.size(); ++i)
        drawn.push_back(list.randomLevel());
    EXPECT_EQ(drawn, expected);
}

// Forty draws of a fresh list for each level code, computed apart from the program from the bit
// generator's rule (state 513717572; bit 31 clear: shift, a success; set: ((state ^ 0x57) << 1) | 1,
// a failure; one, two or three steps a level; odd codes lower levels of 2 and more by one).
TEST_P(SkipListTest, LevelDrawsOfEveryCodeFollowTheBitGenerator)
{
    struct Case {
        int branching;
        std::vector<int> levels;
    };
    // The starting state lies between 2^28 and 2^29, so bits 31 to 29 are clear and bit 28 is set:
    // the first draw sees three successes, then a failure. One step a level gives 1 + 3 = 4 for
    // code 2, lowered to 3 for code 3. Two steps give 1 + 3/2 = 2 for code 4, lowered to 1 for
    // code 5. Three steps give 1 + 3/3 = 2 for code 8.
    const Case cases[] = {
        {2, {4, 1, 1, 1, 2, 3, 1, 1, 1, 2, 2, 1, 2, 2, 2, 3, 6, 1, 4, 1, 2, 6, 2, 2, 1, 2, 1, 2, 3, 1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 3}},
        {3, {3, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 5, 1, 3, 1, 1, 5, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2}},
        {4, {2, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 1, 2, 1, 1, 3, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2}},
        {5, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {8, {2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 2, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case &c : cases) {
        // A new list for each code, since every draw advances the generator and a reused list
        // would continue in the middle of the sequence.
        skipList<Item> list(&itemComp, 0, c.branching);
        std::vector<int> drawn;
        for (size_t i = 0; i < c.levels.size(); ++i)
            drawn.push_back(list.randomLevel());
        EXPECT_EQ(drawn, c.levels) << c.branching;
    }
}

TEST_P(SkipListTest, InsertionsRaiseTheListOneLevelAtATime)
{
    skipList<Item> list(&itemComp, 0, 3);
    EXPECT_EQ(list.levels(), 3);
    // The first 16 draws are at most 3, the height of the empty list, so none of these insertions
    // raises it.
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(list.insert(new Item{0, i}, nullptr), 0);
    EXPECT_EQ(list.levels(), 3);
    // The 17th draw is level 5, but one insertion adds one level only.
    list.insert(new Item{0, 16}, nullptr);
    EXPECT_EQ(list.levels(), 4);
    // Node levels come in list order, and key 16 is the largest, so its node has index 16. Its
    // level is the drawn 5 cut to 3 + 1 = 4.
    EXPECT_EQ(list.nodeLevels()[16], 4);
    list.clearAndDelete();
}

TEST_P(SkipListTest, LevelCodesFollowTheBranchingTable)
{
    struct Case {
        int branching, code;
    };
    // Of these values 2, 3, 5 and 8 are their own code; -1, 0, 1 and 9 all end in code 4.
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
    // Ascending keys keep each append at the end, where the level follows from the position
    // instead of a draw: positions 4 and 12 get level 2, position 8 gets level 3, and the
    // positions between them get 1.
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
    // Key 15 equals the last element, so the append is refused with 2 and `present` points to the
    // stored element, not to the new one.
    EXPECT_EQ(list.append(dup, &present), 2);
    EXPECT_EQ(present->tag, 15);
    // A refused element was never linked into the list, so clearAndDelete would not free it.
    delete dup;
    list.clearAndDelete();
}

TEST_P(SkipListTest, DuplicatesRefusedOrKeptInFront)
{
    skipList<Item> unique(&itemComp, 0, 3);
    Item *first = new Item{1, 1, 1};
    Item *out = nullptr;
    // On success the out parameter is the element just inserted; on a refusal it is the equal
    // element already present.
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
    // Tag 2 was inserted last yet comes before tag 1, because a new element goes in front of its
    // equals; group 2 follows both.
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
    // A miss returns 1 with the largest element below the key: 25 gives 20, and 99 gives the last
    // element, 50. For 5 nothing lies below, so the result is null.
    for (Case c : {Case{5, 1, -1}, {10, 0, 10}, {25, 1, 20}, {50, 0, 50}, {99, 1, 50}}) {
        // Starts from a value that is not null, so a null afterwards proves that find wrote it.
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
    // Stepping on after a failed first() must yield null rather than touch a node.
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
    // removeFirst unlinks the element and hands it to the caller, who has to delete it. A result
    // other than 0 means the list is empty and ends the loop.
    while (list.removeFirst(&out) == 0) {
        taken.push_back(out->tag);
        delete out;
    }
    EXPECT_EQ(taken, (std::vector<int>{1, 3, 5, 7, 9}));
    EXPECT_EQ(list.count(), 0);

    // Here the vector owns the elements and the list only points to them, so the list must be
    // emptied with clear(); clearAndDelete() would free them a second time.
    std::vector<std::unique_ptr<Item>> owned;
    for (int k = 0; k < 100; ++k) {
        // 37 and 100 share no factor, so the keys are 0 to 99, each once, in scrambled order: 0,
        // 37, 74, 11 and so on. No insertion is refused.
        owned.push_back(std::make_unique<Item>(Item{0, (k * 37) % 100, k}));
        list.insert(owned.back().get(), nullptr);
    }
    EXPECT_EQ(list.clear(), 100);   // elements stay with their owner
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(tags(list), std::vector<int>{});
    // A cleared list must be usable again. Element 0 has key 0 and tag 0.
    list.insert(owned[0].get(), nullptr);
    EXPECT_EQ(tags(list), std::vector<int>{0});
    // `owned` is declared after `list` and so is destroyed first; clearing here leaves the list no
    // pointers to freed elements.
    list.clear();
}

TEST_P(SkipListTest, IteratorWalksEveryElementOnce)
{
    skipList<Item> list(&itemComp, 0, 3);
    // 211 and 500 share no factor, so every key from 0 to 499 occurs once, out of order. The tag
    // equals the key, which makes the expected walk simply 0, 1, 2 and so on.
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
    // firstGroup and nextGroup return 0 while there is a group and 1 after the last one. They
    // report the group's first element without using it up: nextInGroup delivers it again as the
    // first member.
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
    // Group 1 holds only keys 1 and 2 but is found with key 0, since the group comparator ignores
    // the key. On a miss `out` is the nearest element of a lower group: 4 gives group 3, 9 gives
    // group 7, and 0 gives null.
    for (Case c : {Case{3, 0, 3, 0}, {5, 0, 12, 0}, {1, 0, 2, 0}, {7, 0, 1, 0}, {4, 1, 0, 3}, {0, 1, 0, 0}, {9, 1, 0, 7}}) {
        Item *out = nullptr;
        EXPECT_EQ(git.findGroup(Item{c.group, 0}, &out), c.result) << c.group;
        size_t n = 0;
        // After a miss the loop body never runs, so n stays 0.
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
    // The iterator outlives the list's contents; once the list is emptied it must report that
    // there is no further group.
    EXPECT_EQ(git.nextGroup(&first), 1);
}

TEST_P(SkipListTest, ListsOfTextsAndNumbersOwnTheirElements)
{
    skipList<QString> names(&strComp, 0, 3);
    for (const char *n : {"b", "a", "B", "a"}) {
        auto *s = new QString(QString::fromLatin1(n));
        // The second "a" is refused and remains the test's to delete, which leaves three elements
        // for clearAndDelete to count.
        if (names.insert(s, nullptr) != 0)
            delete s;
    }
    QStringList order;
    skipListIterator<QString> it(names);
    it.first(nullptr);
    while (QString *s = it.next())
        order << *s;
    // The order distinguishes case: "B" sorts before "a", and "B" and "b" are different elements.
    EXPECT_EQ(order, (QStringList{"B", "a", "b"}));
    EXPECT_EQ(names.clearAndDelete(), 3);

    skipList<double> values(&doubleComp, 0, 3);
    for (double v : {2.5, 1.0, 2.5000001})
        values.insert(new double(v), nullptr);
    // 2.5 and 2.5000001 are both kept, so doubleComp does not treat values 1e-7 apart as equal.
    EXPECT_EQ(values.count(), 3);
    values.clearAndDelete();
}

namespace {

// Counts the comparator calls, to show the work of a list grows as n log n.
class CountingItemComp : public Comparison<Item> {
public:
    int compare(const Item &a, const Item &b) const override
    {
        ++calls;
        return itemComp.compare(a, b);
    }
    // Mutable because compare is const in the interface, yet has to count.
    mutable long long calls = 0;
};

// Turns the three-way comparison into the strict "less" the standard algorithms expect. It uses
// itemComp directly, so sorting the test data adds nothing to a CountingItemComp's count.
bool before(const Item &a, const Item &b)
{
    return itemComp.compare(a, b) < 0;
}

// The reference: the elements in list order, as (group, key, tag).
struct Reference {
    std::vector<Item> items;
    bool duplicates;

    // Where insert puts a value: before every equal element.
    size_t insertAt(const Item &v) const
    {
        // lower_bound finds the first element not less than v. With keys 1, 2, 2, 3 a new 2 goes
        // to index 1, in front of both equals, as the list places it.
        return static_cast<size_t>(std::lower_bound(items.begin(), items.end(), v, before) - items.begin());
    }
    bool hasEqual(const Item &v) const
    {
        size_t at = insertAt(v);
        // The bound is checked first because insertAt returns items.size() when v is greater than
        // everything, and always does for an empty reference.
        return at < items.size() && itemComp.compare(items[at], v) == 0;
    }
};

// Compares the whole sequence of tags, then the count. A failed ASSERT leaves only this helper,
// not the test that called it.
void expectSameOrder(const skipList<Item> &list, const Reference &ref, int op)
{
    std::vector<int> want;
    for (const Item &i : ref.items)
        want.push_back(i.tag);
    ASSERT_EQ(tags(list), want) << "op " << op;
    ASSERT_EQ(list.count(), static_cast<int>(ref.items.size())) << "op " << op;
}

// Runs of the groups: for each group its tags in list order.
std::vector<std::vector<int>> referenceGroups(const Reference &ref)
{
    std::vector<std::vector<int>> groups;
    for (size_t i = 0; i < ref.items.size(); ++i) {
        // A new run starts at the first element and wherever the group changes; the test for i ==
        // 0 comes first so that items[i - 1] is never read before the start.
        if (i == 0 || ref.items[i].group != ref.items[i - 1].group)
            groups.emplace_back();
        groups.back().push_back(ref.items[i].tag);
    }
    return groups;
}

}  // namespace

// Long seeded runs of every list operation against a sorted reference, for lists that keep and
// lists that refuse duplicates: keys at the ends of int, keys that repeat, ascending runs for
// append, removal from the front down to empty, clears, and both iterators after every phase.
TEST_P(SkipListTest, RandomRunsAgreeWithASortedReference)
{
    const int extremes[] = {INT_MIN, INT_MIN + 1, -1, 0, 1, INT_MAX - 1, INT_MAX};
    for (int duplicates : {0, 1}) {
        for (unsigned seed : {21u, 22u, 23u}) {
            std::mt19937 random(seed + 100u * static_cast<unsigned>(duplicates));
            skipList<Item> list(&itemComp, duplicates, 3);
            Reference ref{{}, duplicates != 0};
            int tag = 0;
            // The key of the latest ascending append; it only grows until a clear resets it.
            int ascending = INT_MIN;
            size_t largest = 0;
            // A quarter of the items take group and key from the ends of int, a quarter come from
            // just 5 x 8 = 40 pairs and so repeat often, and the rest spread over 40 groups with
            // almost any key. The tag is captured by reference, so each item gets its current
            // value.
            auto someItem = [&]() {
                switch (random() % 4) {
                case 0:
                    return Item{extremes[random() % 7], extremes[random() % 7], tag};
                case 1:
                    return Item{static_cast<int>(random() % 5), static_cast<int>(random() % 8), tag};
                default:
                    return Item{static_cast<int>(random() % 40), static_cast<int>(random()), tag};
                }
            };
            for (int op = 0; op < 12000; ++op) {
                // Out of 1000 draws 450 insert, 200 append, 200 find, 110 remove the front, 30
                // check the iterators and one clears. The last nine do nothing unless the list
                // holds more than 3000 elements, when they clear it too.
                const unsigned what = random() % 1000;
                if (what < 450) {   // insert
                    Item *v = new Item(someItem());
                    ++tag;
                    Item *out = nullptr;
                    // Decided from the reference alone, before the list is asked, so that the two
                    // answers are independent.
                    const bool refuse = !ref.duplicates && ref.hasEqual(*v);
                    const int r = list.insert(v, &out);
                    if (refuse) {
                        ASSERT_EQ(r, 2) << "op " << op;
                        ASSERT_EQ(out->tag, ref.items[ref.insertAt(*v)].tag) << "op " << op;
                        delete v;
                    } else {
                        ASSERT_EQ(r, 0) << "op " << op;
                        ASSERT_EQ(out, v);
                        // The reference stores a copy, so it stays valid when the list's element
                        // is deleted later.
                        ref.items.insert(ref.items.begin() + static_cast<long>(ref.insertAt(*v)), *v);
                    }
                } else if (what < 650) {   // append, mostly in ascending order
                    Item *v;
                    // A step adds at most 2, so keeping below INT_MAX - 3 rules out overflow.
                    // Group 40 lies above the small random groups, but INT_MAX - 1 and INT_MAX may
                    // already be in the list, and then the append falls back to an ordered
                    // insertion.
                    if (random() % 5 != 0 && ascending < INT_MAX - 3) {
                        ascending += static_cast<int>(random() % 3);   // 0: an equal element
                        v = new Item{40, ascending, tag};
                    } else {
                        v = new Item(someItem());
                    }
                    ++tag;
                    Item *out = nullptr;
                    // Also true for an element equal to the last one. With duplicates allowed,
                    // append puts such an element behind its equals, whereas insert would put it
                    // in front, so the reference needs the two positions told apart.
                    const bool toEnd = !ref.items.empty() && !before(*v, ref.items.back());
                    const bool refuse = !ref.duplicates && ref.hasEqual(*v);
                    const int r = list.append(v, &out);
                    if (refuse) {
                        ASSERT_EQ(r, 2) << "op " << op;
                        delete v;
                    } else {
                        ASSERT_EQ(r, 0) << "op " << op;
                        const size_t at = toEnd ? ref.items.size() : ref.insertAt(*v);
                        ref.items.insert(ref.items.begin() + static_cast<long>(at), *v);
                    }
                } else if (what < 850) {   // find, present or absent
                    // About half the searches take a key known to be present; the others, and
                    // every search in an empty list, use a random item that may or may not be
                    // there.
                    const Item key = random() % 2 && !ref.items.empty() ? ref.items[random() % ref.items.size()]
                                                                       : someItem();
                    Item *out = reinterpret_cast<Item *>(1);
                    const int r = list.find(key, &out);
                    const size_t at = ref.insertAt(key);
                    if (at < ref.items.size() && itemComp.compare(ref.items[at], key) == 0) {
                        ASSERT_EQ(r, 0) << "op " << op;
                        ASSERT_EQ(out->tag, ref.items[at].tag) << "op " << op;
                    } else {
                        ASSERT_EQ(r, 1) << "op " << op;
                        // Index 0 means that no element is smaller than the key, so there is no
                        // neighbour to report.
                        if (at == 0)
                            ASSERT_EQ(out, nullptr) << "op " << op;
                        else
                            ASSERT_EQ(out->tag, ref.items[at - 1].tag) << "op " << op;
                    }
                } else if (what < 960) {   // removeFirst
                    Item *out = nullptr;
                    const int r = list.removeFirst(&out);
                    if (ref.items.empty()) {
                        ASSERT_EQ(r, 1) << "op " << op;
                    } else {
                        ASSERT_EQ(r, 0) << "op " << op;
                        ASSERT_EQ(out->tag, ref.items.front().tag) << "op " << op;
                        // The reference drops its copy and the test frees the element, which the
                        // list no longer owns.
                        ref.items.erase(ref.items.begin());
                        delete out;
                    }
                } else if (what < 990) {   // both iterators
                    expectSameOrder(list, ref, op);
                    skipListGroupIterator<Item> git(list, &itemGroupComp);
                    std::vector<std::vector<int>> groups;
                    Item *first = nullptr;
                    for (int r = git.firstGroup(&first); r == 0; r = git.nextGroup(&first)) {
                        groups.emplace_back();
                        while (Item *i = git.nextInGroup())
                            groups.back().push_back(i->tag);
                        ASSERT_EQ(groups.back().front(), first->tag) << "op " << op;
                    }
                    ASSERT_EQ(groups, referenceGroups(ref)) << "op " << op;
                    const Item key = someItem();
                    Item *out = nullptr;
                    const int r = git.findGroup(key, &out);
                    std::vector<int> members;
                    while (Item *i = git.nextInGroup())
                        members.push_back(i->tag);
                    std::vector<int> want;
                    const Item *below = nullptr;
                    // The reference is sorted by group, so the last assignment to `below` is the
                    // element directly in front of the place where the missing group would be.
                    for (const Item &i : ref.items) {
                        if (i.group == key.group)
                            want.push_back(i.tag);
                        else if (i.group < key.group)
                            below = &i;
                    }
                    ASSERT_EQ(r, want.empty() ? 1 : 0) << "op " << op;
                    ASSERT_EQ(members, want) << "op " << op;
                    if (!want.empty())
                        ASSERT_EQ(out->tag, want.front()) << "op " << op;
                    else if (!below)
                        ASSERT_EQ(out, nullptr) << "op " << op;
                    else
                        ASSERT_EQ(out->tag, below->tag) << "op " << op;
                } else if (what == 990 || ref.items.size() > 3000) {   // clear, and fill again
                    ASSERT_EQ(list.clearAndDelete(), static_cast<int>(ref.items.size())) << "op " << op;
                    ref.items.clear();
                    // Restarts the ascending keys at the bottom, so that the refilled list gets a
                    // long ascending run again.
                    ascending = INT_MIN;
                }
                largest = std::max(largest, ref.items.size());
                ASSERT_LE(list.levels(), skipList<Item>::maxLevels);
            }
            expectSameOrder(list, ref, -1);
            // Guards the test itself: a run whose lists stayed small would pass without having
            // exercised many levels.
            EXPECT_GT(largest, 700u) << seed;
            EXPECT_EQ(list.clearAndDelete(), static_cast<int>(ref.items.size()));
        }
    }
}

// Inserting n elements in random order, and appending them in ascending order, costs O(n log n)
// comparisons; finding each of them again O(log n) apiece.
TEST_P(SkipListTest, WorkGrowsAsNLogN)
{
    for (int n : {1000, 16000}) {
        CountingItemComp counting;
        skipList<Item> list(&counting, 0, 3);
        // The lists store pointers into this vector, so it must not be resized or reordered while
        // a list still holds them.
        std::vector<Item> items;
        for (int i = 0; i < n; ++i)
            items.push_back(Item{0, i, i});
        std::mt19937 random(5);
        std::shuffle(items.begin(), items.end(), random);
        for (Item &i : items)
            ASSERT_EQ(list.insert(&i, nullptr), 0);
        const double log2n = std::log2(n);
        // For n = 1000 the bound is about 4 x 1000 x 9.97 = 39,900 comparisons, for n = 16000
        // about 894,000. A linear scan per insertion would need millions even for the smaller n.
        EXPECT_LE(counting.calls, static_cast<long long>(4 * n * log2n)) << "insert " << n;
        counting.calls = 0;
        for (const Item &i : items) {
            Item *out = nullptr;
            ASSERT_EQ(list.find(i, &out), 0);
        }
        EXPECT_LE(counting.calls, static_cast<long long>(4 * n * log2n)) << "find " << n;
        // Must come before the sort below, which moves the items about under the pointers the list
        // holds. clear() and not clearAndDelete(), because the elements belong to the vector.
        list.clear();

        counting.calls = 0;
        skipList<Item> appended(&counting, 0, 3);
        std::sort(items.begin(), items.end(), before);
        for (Item &i : items)
            ASSERT_EQ(appended.append(&i, nullptr), 0);
        // A tighter bound than for insert, without the logarithm: on average at most two
        // comparisons per append, so an ascending append may not search down from the top.
        EXPECT_LE(counting.calls, static_cast<long long>(2 * n)) << "append " << n;
        counting.calls = 0;
        for (const Item &i : items) {
            Item *out = nullptr;
            ASSERT_EQ(appended.find(i, &out), 0);
        }
        // Shows that the levels given by position are as good for searching as the drawn ones: the
        // bound is the same as for the list built by insert.
        EXPECT_LE(counting.calls, static_cast<long long>(4 * n * log2n)) << "find appended " << n;
        appended.clear();
    }
}
