// The string-keyed skip list: insert, find, replace, remove, order of keys, the value-0 refusal
// and the deterministic level choice.
#include "console/skiplist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives the skip list through its calls and then inspects the node chains directly. Keys and
// Levels walk the bottom chain in key order, while ExpectConsistent walks the chain of each level
// in use. The tests that fill a list also destroy it. The level generator lives outside the lists,
// so its state carries over from one list to the next, and a test that compares levels has to
// reset it first.
std::vector<std::string> Keys(SkipList* list)
{
    std::vector<std::string> keys;
    for (SkipListNode* n = list->levels[0]; n; n = n->next[0])
        keys.push_back(n->key);
    return keys;
}

// The levels come in key order, not insertion order, so two results are comparable only for lists
// that hold the same keys.
std::vector<int> Levels(SkipList* list)
{
    std::vector<int> levels;
    for (SkipListNode* n = list->levels[0]; n; n = n->next[0])
        levels.push_back(n->level);
    return levels;
}

// Every level's chain is ordered and a subset of the one below.
void ExpectConsistent(SkipList* list)
{
    for (int l = 0; l < list->levelCount; ++l) {
        SkipListNode* prev = nullptr;
        for (SkipListNode* n = list->levels[l]; n; n = n->next[l]) {
            // Levels count from 1 and chains from 0: a node of level 1 may appear in chain 0 only,
            // one of level 3 in chains 0 to 2.
            EXPECT_GT(n->level, l);
            if (prev) {
                // Strictly less, so a key that was linked twice fails here as well as one out of
                // order.
                EXPECT_LT(SkipListCompareKeys(prev->key, n->key), 0);
            }
            prev = n;
        }
    }
}

TEST(SkipList, InsertFindReplaceRemove)
{
    SkipList* list = SkipListCreate();
    static const char* keys[] = {"Node", "Node1", "Nod", "Arc", "zeta", "\xc3\xa9t\xc3\xa9"};
    struct Op {
        char op; // i insert, f find, r remove
        const char* key;
        intptr_t value;
        intptr_t expected; // result (bool for i/r, value for f)
        int count;
    } ops[] = {
        {'f', "Node", 0, 0, 0},       {'i', "Node", 1, 1, 1},     {'i', "Node1", 2, 1, 2},   {'i', "Nod", 3, 1, 3},
        {'i', "Zero", 0, 0, 3},       {'f', "Zero", 0, 0, 3},     {'i', "Node", 1, 1, 3},    {'f', "Node", 0, 1, 3},
        {'i', "Node", 9, 1, 3},       {'f', "Node", 0, 9, 3},     {'f', "Nod", 0, 3, 3},     {'f', "No", 0, 0, 3},
        {'r', "Absent", 0, 0, 3},     {'r', "Node1", 0, 1, 2},    {'f', "Node1", 0, 0, 2},   {'r', "Node1", 0, 0, 2},
        {'i', keys[3], 4, 1, 3},      {'i', keys[4], 5, 1, 4},    {'i', keys[5], 6, 1, 5},   {'f', keys[5], 0, 6, 5},
    };
    // The rows run in order on one list, each relying on what the earlier ones left. "Node" is
    // stored as 1, again as 1, then as 9: the count stays 3 and the next find gives 9. "Zero" with
    // value 0 is refused, since a find result of 0 means absent.
    for (const Op& o : ops) {
        std::string key = o.key;
        intptr_t got = 0;
        if (o.op == 'i')
            got = SkipListInsert(list, o.key, o.value);
        else if (o.op == 'f')
            got = SkipListFind(list, o.key);
        else
            got = SkipListRemove(list, o.key);
        EXPECT_EQ(got, o.expected) << o.op << " " << key;
        EXPECT_EQ(list->count, o.count) << o.op << " " << key;
        ExpectConsistent(list);
    }
    // A first byte of 128 or more orders before letters; a prefix comes first.
    EXPECT_EQ(Keys(list), (std::vector<std::string>{"\xc3\xa9t\xc3\xa9", "Arc", "Nod", "Node", "zeta"}));
    SkipListDestroy(list);
    SkipListDestroy(nullptr);
}

TEST(SkipList, KeyOrder)
{
    EXPECT_LT(SkipListCompareKeys("Nod", "Node"), 0);
    EXPECT_LT(SkipListCompareKeys("Node", "Node1"), 0);
    EXPECT_EQ(SkipListCompareKeys("Node", "Node"), 0);
    // As a signed char 0x80 is -128, below "A" at 65; as the fifth byte it counts as 128 and comes
    // after it.
    EXPECT_LT(SkipListCompareKeys("\x80", "A"), 0);   // signed in the first four bytes
    EXPECT_GT(SkipListCompareKeys("abcd\x80", "abcdA"), 0); // unsigned from the fifth on
}

TEST(SkipList, SameInsertionsGiveSameLevels)
{
    std::vector<std::string> names;
    // 7919 and 1000 share no factor, so the 300 keys are distinct, and they arrive scrambled:
    // key0, key919, key838 and so on.
    for (int i = 0; i < 300; ++i)
        names.push_back("key" + std::to_string(i * 7919 % 1000));
    std::vector<int> runs[2];
    for (auto& levels : runs) {
        // Without the reset the second run would go on from the first run's draws and its levels
        // could differ.
        SkipListResetGeneratorForTests();
        SkipList* list = SkipListCreate();
        for (const std::string& n : names)
            ASSERT_TRUE(SkipListInsert(list, n.c_str(), 1));
        ExpectConsistent(list);
        levels = Levels(list);
        EXPECT_LE(list->levelCount, kSkipListMaxLevels);
        EXPECT_GT(list->levelCount, 1);
        for (const std::string& n : names)
            EXPECT_EQ(SkipListFind(list, n.c_str()), 1);
        SkipListDestroy(list);
    }
    EXPECT_EQ(runs[0], runs[1]);
    // The first draws of a fresh generator.
    SkipListResetGeneratorForTests();
    SkipList* list = SkipListCreate();
    const char* first[] = {"a", "b", "c", "d"};
    for (const char* k : first)
        SkipListInsert(list, k, 1);
    std::vector<int> levels = Levels(list);
    SkipListDestroy(list);
    EXPECT_EQ(levels.size(), 4u);
    // "a" is both the first key inserted and the smallest, so levels[0] is the result of the first
    // draw.
    EXPECT_EQ(levels[0], 1); // the start state has bit 31 set
}

TEST(SkipList, RemovingEverythingKeepsTheLevelCount)
{
    SkipList* list = SkipListCreate();
    std::vector<std::string> names;
    for (int i = 0; i < 100; ++i)
        names.push_back("n" + std::to_string(i));
    for (const std::string& n : names)
        SkipListInsert(list, n.c_str(), 5);
    int levels = list->levelCount;
    for (const std::string& n : names)
        EXPECT_TRUE(SkipListRemove(list, n.c_str()));
    EXPECT_EQ(list->count, 0);
    // Removal empties the chains but leaves the height reached, so the insert below has to work
    // with upper levels that hold no node.
    EXPECT_EQ(list->levelCount, levels);
    EXPECT_EQ(list->levels[0], nullptr);
    EXPECT_TRUE(SkipListInsert(list, "again", 3));
    EXPECT_EQ(SkipListFind(list, "again"), 3);
    SkipListDestroy(list);
}

} // namespace
