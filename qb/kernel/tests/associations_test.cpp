// Node association keys in the kernel: the index key and the display key, re-keying with clashes,
// values following added and removed definitions, records entered, replaced and removed (node
// deletion included, inside blocks too), the name comparison, the collection list and the label of
// a node's box. The fixture checks that every object and string made is released again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "blocks_fixture.h"
#include "console/skiplist.h"
#include "kernel/associations.h"
#include "kernel/delete.h"
#include "kernel/nodebox.h"
#include "kernel/walkers.h"

namespace {

// A record made by Record belongs to the test until AddNodeMapping accepts it. One that is refused
// or never added has to go through FreeNodeMapping, or the fixture's release check fails; an
// accepted one leaves with its node, its removal or the model.
class AssociationsTest : public BlockModelFixture {
protected:
    // Definitions of the given types, named F0, F1 ...
    std::vector<NodeFieldDef*> Define(std::initializer_list<int32_t> types) {
        std::vector<NodeFieldDef*> defs;
        int i = 0;
        for (int32_t t : types) defs.push_back(AddAssociationFieldDef(root, ("F" + std::to_string(i++)).c_str(), t));
        return defs;
    }
    // A record of text values (null: absent) for the definitions, in order; Date definitions get the
    // calendar time of the text "YYYY-MM-DD" or none.
    static NodeMapping* Record(const std::vector<NodeFieldDef*>& defs, std::initializer_list<const char*> values) {
        // The values pair with defs by position and the index is not checked, so the list must not
        // be longer than defs.
        NodeMapping* m = NewNodeMapping();
        size_t i = 0;
        for (const char* v : values) {
            NodeFieldDef* d = defs[i++];
            // Numeric definitions take this path too: their value is handed over as text, "12" and
            // not 12.
            if (d->type != NodeFieldDate) {
                AppendTextValue(m, d, v);
            } else if (v == nullptr) {
                AppendDateValue(m, d, nullptr);
            } else {
                // The offsets rely on the fixed width of the text, and atoi stops at each dash:
                // "2040-01-01" gives year 140 (counted from 1900), month 0 and day 1. With
                // tm_isdst at -1, mktime works out daylight saving itself, and it fills in the
                // remaining fields.
                struct tm t {};
                t.tm_year = std::atoi(v) - 1900;
                t.tm_mon = std::atoi(v + 5) - 1;
                t.tm_mday = std::atoi(v + 8);
                t.tm_isdst = -1;
                std::mktime(&t);
                AppendDateValue(m, d, &t);
            }
        }
        return m;
    }
    // Gives the nodes in the table's record order, so comparisons also check the order of rows.
    // Without a row definition the result is empty.
    std::vector<Node*> TableNodes() const {
        std::vector<Node*> nodes;
        for (NodeMapping* m = root->nodeRowDef ? root->nodeRowDef->mappingFirst : nullptr; m;
             m = reinterpret_cast<NodeMapping*>(m->base.next))
            nodes.push_back(m->node);
        return nodes;
    }
};

// In the index key a colon closes every value, present or not, and a backslash goes before a colon
// or backslash inside a value, so "A:B" cannot be read as two values. The display key joins the
// values with dashes unescaped; an absent Date shows as "_" while absent or empty text shows as
// nothing, which is why three absent values give "-_-".
TEST_F(AssociationsTest, KeysOfPresentAndAbsentValues) {
    auto defs = Define({NodeFieldString, NodeFieldDate, NodeFieldNumeric});
    struct Case {
        std::initializer_list<const char*> values;
        const char* key;
        const char* display;
    } cases[] = {
        {{"North", nullptr, "12"}, "North::12:", "North-_-12"},
        {{nullptr, nullptr, nullptr}, ":::", "-_-"},
        {{"", nullptr, ""}, ":::", "-_-"},
        {{"A:B", nullptr, "12"}, "A\\:B::12:", "A:B-_-12"},
        {{"a\\", nullptr, "1"}, "a\\\\::1:", "a\\-_-1"},
    };
    Node* n = Place(ClassSupply, "N", 0, 0);
    for (const Case& c : cases) {
        NodeMapping* m = Record(defs, c.values);
        EXPECT_EQ(BuildAssociationKey(m), c.key);
        ASSERT_TRUE(AddNodeMapping(root, m, n));
        EXPECT_EQ(GetNodeAssociationKey(n), c.display);
        // This releases the record as well, so m must not be used afterwards; only the node is
        // looked at.
        RemoveNodeMapping(root, m);
        EXPECT_EQ(n->mapping, nullptr);
    }
    // A Date after 2038 keeps its own key, and shows in the model's date format.
    LSSetString(&root->dateFormat, "%d.%m.%Y");
    NodeMapping* late = Record(defs, {"A", "2040-01-01", "1"});
    // The key starts with "A:", so substr(2) begins at the date's number and stoll stops at the
    // colon behind it. The number has to exceed the largest signed 32-bit value.
    const std::string key = BuildAssociationKey(late);
    EXPECT_GT(std::stoll(key.substr(2)), 2147483647LL) << key;
    ASSERT_TRUE(AddNodeMapping(root, late, n));
    EXPECT_EQ(GetNodeAssociationKey(n), "A-01.01.2040-1");
    FreeNodeMapping(Record(defs, {"unused", nullptr, nullptr}));
}

TEST_F(AssociationsTest, ReKeyingAClashLeavesTheRecordWithoutKey) {
    auto defs = Define({NodeFieldString});
    Node* a = Place(ClassSupply, "A", 0, 0);
    Node* b = Place(ClassSupply, "B", 0, 0);
    NodeMapping* ma = Record(defs, {"x"});
    NodeMapping* mb = Record(defs, {"y"});
    ASSERT_TRUE(AddNodeMapping(root, ma, a));
    ASSERT_TRUE(AddNodeMapping(root, mb, b));
    // A record with a key another record holds is refused and stays the caller's.
    NodeMapping* clash = Record(defs, {"x"});
    // Node b already has a record, which an accepted one would replace. A refusal must come
    // without that replacement, so b keeps mb and the table its two rows.
    EXPECT_FALSE(AddNodeMapping(root, clash, b));
    EXPECT_EQ(b->mapping, mb);
    EXPECT_EQ(TableNodes(), (std::vector<Node*>{a, b}));
    FreeNodeMapping(clash);
    // Writing the value directly changes neither key nor index; mb stays filed under "y:" until it
    // is re-keyed. The new key "x:" belongs to ma, so mb drops out of the index, whose count goes
    // from 2 to 1, but keeps its node.
    LSSetString(&mb->valueFirst->value, "x");
    EXPECT_FALSE(RekeyAssociation(root, mb));
    EXPECT_EQ(mb->key, nullptr);
    EXPECT_EQ(FindNodeMappingByKey(root, "x:"), ma);
    EXPECT_EQ(root->associationIndex->count, 1);
    LSSetString(&mb->valueFirst->value, "z");
    // Re-keying the whole table also picks up records that had lost their key: mb comes back as
    // "z:".
    RekeyAllAssociations(root);
    EXPECT_STREQ(mb->key, "z:");
    EXPECT_EQ(defs[0]->isNew, 0u);
}

// Records without any value take no key: they clash neither with each other nor with a record
// whose values were cleared, and a value given later keys them.
TEST_F(AssociationsTest, RecordsWithoutValuesStandBesideEachOther) {
    auto defs = Define({NodeFieldString, NodeFieldDate});
    Node* a = Place(ClassSupply, "A", 0, 0);
    Node* b = Place(ClassSupply, "B", 0, 0);
    // Built as text, both keys would be "::" and the second record would be refused. An empty
    // string counts as no value here, just like null.
    ASSERT_TRUE(AddNodeMapping(root, Record(defs, {nullptr, nullptr}), a));
    ASSERT_TRUE(AddNodeMapping(root, Record(defs, {"", nullptr}), b));
    EXPECT_EQ(a->mapping->key, nullptr);
    EXPECT_EQ(b->mapping->key, nullptr);
    EXPECT_EQ(root->associationIndex->count, 0);
    EXPECT_EQ(TableNodes(), (std::vector<Node*>{a, b}));
    RekeyAllAssociations(root);
    EXPECT_EQ(root->associationIndex->count, 0);
    LSSetString(&b->mapping->valueFirst->value, "x");
    EXPECT_TRUE(RekeyAssociation(root, b->mapping));
    EXPECT_EQ(FindNodeMappingByKey(root, "x::"), b->mapping);
    // True means no clash, not that a key exists: this record is still empty and its key stays
    // null. After a clash the key is null too, but the result is false.
    EXPECT_TRUE(RekeyAssociation(root, a->mapping));
    EXPECT_EQ(a->mapping->key, nullptr);
}

TEST_F(AssociationsTest, ValuesFollowAddedAndRemovedDefinitions) {
    auto defs = Define({NodeFieldString, NodeFieldString});
    Node* n = Place(ClassSupply, "N", 0, 0);
    ASSERT_TRUE(AddNodeMapping(root, Record(defs, {"a", "c"}), n));
    // A record lacking the middle definition gets an empty value there, and one at the end.
    NodeFieldDef* middle = AddAssociationFieldDef(root, "M", NodeFieldString);
    NodeFieldDef* last = AddAssociationFieldDef(root, "L", NodeFieldString);
    // Move the new definition between the two old ones.
    UnlinkLink(reinterpret_cast<LoadSave**>(&root->nodeRowDef->defFirst),
               reinterpret_cast<LoadSave**>(&root->nodeRowDef->defLast), &middle->base.base);
    middle->base.prev = &defs[0]->base.base;
    middle->base.next = &defs[1]->base.base;
    defs[0]->base.next = &middle->base.base;
    defs[1]->base.prev = &middle->base.base;
    AddAssociationFieldData(root);
    std::vector<NodeFieldDef*> order;
    for (NodeFieldData* v = n->mapping->valueFirst; v; v = reinterpret_cast<NodeFieldData*>(v->base.next))
        order.push_back(v->def);
    EXPECT_EQ(order, (std::vector<NodeFieldDef*>{defs[0], middle, defs[1], last}));
    // One colon for each of the four definitions: "a", the empty M, "c", the empty L.
    EXPECT_STREQ(n->mapping->key, "a::c::");
    // Position 0 is F0, so the value "a" goes and three values remain. The record must be found
    // under its new key, which shows that the index was updated along with it.
    RemoveAssociationFieldData(root, 0);
    EXPECT_STREQ(n->mapping->key, ":c::");
    EXPECT_EQ(FindNodeMappingByKey(root, ":c::"), n->mapping);
}

TEST_F(AssociationsTest, ANodeHasOneRecordAndDeletionTakesItAlong) {
    auto defs = Define({NodeFieldString});
    Node* a = Place(ClassSupply, "A", 0, 0);
    Node* inner = Place(ClassDemand, "Inner", 0, 0);
    Node* other = Place(ClassDemand, "Other", 0, 0);
    NodeMapping* first = Record(defs, {"1"});
    ASSERT_TRUE(AddNodeMapping(root, first, a));
    ASSERT_TRUE(AddNodeMapping(root, Record(defs, {"2"}), a));  // the first record leaves
    EXPECT_EQ(FindNodeMappingByKey(root, "1:"), nullptr);
    EXPECT_EQ(TableNodes(), (std::vector<Node*>{a}));
    ASSERT_TRUE(AddNodeMapping(root, Record(defs, {"3"}), inner));
    ASSERT_TRUE(AddNodeMapping(root, Record(defs, {"4"}), other));
    DeleteNode(root->topGraph, a);
    EXPECT_EQ(TableNodes(), (std::vector<Node*>{inner, other}));
    EXPECT_EQ(FindNodeMappingByKey(root, "2:"), nullptr);
    // A block's inner nodes leave the table with the block.
    Block* block = BlockSelected({inner}, "B");
    ASSERT_NE(block, nullptr);
    DeleteNode(root->topGraph, &block->base);
    EXPECT_EQ(TableNodes(), (std::vector<Node*>{other}));
    EXPECT_EQ(root->associationIndex->count, 1);
}

// With another model current and passed in, the link between node and record is cut on both sides,
// but the record stays in its own model's index and is still found by key. That model remains its
// owner.
TEST_F(AssociationsTest, AnotherModelsRecordIsOnlyPartedFromItsNode) {
    auto defs = Define({NodeFieldString});
    Node* n = Place(ClassSupply, "N", 0, 0);
    NodeMapping* m = Record(defs, {"k"});
    ASSERT_TRUE(AddNodeMapping(root, m, n));
    Root* other = CreateRootObject();
    SetCurrentModelRoot(other);
    RemoveNodeMapping(other, m);
    // Switched back before the other root is destroyed, so that the current model is not a
    // destroyed one.
    SetCurrentModelRoot(root);
    EXPECT_EQ(n->mapping, nullptr);
    EXPECT_EQ(m->node, nullptr);
    EXPECT_EQ(FindNodeMappingByKey(root, "k:"), m);
    DestroyRoot(other);
}

TEST_F(AssociationsTest, NamesSortAsUnsignedBytesAndTheCollectionGoesIntoBlocks) {
    Node* b = Place(ClassSupply, "b", 0, 0);
    // The first byte is 0xC3, 195 unsigned but -61 as a signed char; a signed comparison would put
    // this name before "a".
    Node* high = Place(ClassSupply, "\xC3\xA9", 0, 0);
    Node* a = Place(ClassSupply, "a", 0, 0);
    Node* inner = Place(ClassDemand, "inner", 0, 0);
    std::vector<LoadSave*> objects{Hdr(high), Hdr(b), Hdr(a)};
    std::qsort(objects.data(), objects.size(), sizeof(LoadSave*), CompareObjNames);
    EXPECT_EQ(objects, (std::vector<LoadSave*>{Hdr(a), Hdr(b), Hdr(high)}));

    Block* block = BlockSelected({inner}, "B");
    ASSERT_NE(block, nullptr);
    CollectObject(nullptr, a);
    CollectNodeDeep(nullptr, block);
    // The latest collected stands first: a was collected before the block and comes last, and the
    // inner node stands ahead of the block that holds it.
    EXPECT_EQ(CollectedObjects(), (std::vector<LoadSave*>{Hdr(inner), Hdr(block), Hdr(a)}));
    ClearCollection();
    EXPECT_TRUE(CollectedObjects().empty());
    EXPECT_EQ(a->base.scratch, nullptr);
    EXPECT_EQ(inner->base.scratch, nullptr);
}

TEST_F(AssociationsTest, TheBoxShowsTheDisplayKeyWhenTheModelSaysSo) {
    auto defs = Define({NodeFieldString, NodeFieldString});
    Node* n = Place(ClassSupply, "Plant", 0, 0);
    Node* plain = Place(ClassSupply, "Plain", 0, 0);
    ASSERT_TRUE(AddNodeMapping(root, Record(defs, {"EU", "7"}), n));
    EXPECT_STREQ(NodeBoxLabel(n), "Plant");
    // This bit switches the label from the node's name to its display key. A node without a record
    // still shows its name, as do the arc's end getters below for D.
    root->displayOptions |= 0x2000;
    EXPECT_STREQ(NodeBoxLabel(n), "EU-7");
    EXPECT_STREQ(NodeBoxLabel(plain), "Plain");
    Arc* arc = Connect(n, Place(ClassDemand, "D", 0, 0));
    // The getters return the address of a string pointer, not the string, hence the cast and the
    // extra dereference.
    EXPECT_STREQ(*static_cast<const char* const*>(GetArcFromAssociationKey(arc, nullptr)), "EU-7");
    EXPECT_STREQ(*static_cast<const char* const*>(GetArcToAssociationKey(arc, nullptr)), "D");
    EXPECT_STREQ(*static_cast<const char* const*>(GetNodeAssociationKeyField(n, nullptr)), "EU-7");
}

}  // namespace
