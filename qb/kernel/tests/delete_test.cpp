// Deletion of nodes and arcs: the change handlers' event order, tombstones of set members until the
// sets are purged, and the commodity deletion's removal of the nodes left without a commodity.
#include <gtest/gtest.h>

#include <utility>

#include "blocks_fixture.h"
#include "kernel/matchrecords.h"
#include "kernel/uom.h"

namespace {

using Events = std::vector<std::pair<void*, uint32_t>>;

class DeleteTest : public BlockModelFixture {};

TEST_F(DeleteTest, DeleteNodeAnnouncesEachArcThenTheNode) {
    Node* a = Place(ClassSupply, "A", 0, 0);
    Node* b = Place(ClassProcess, "B", 0, 0);
    Node* c = Place(ClassDemand, "C", 0, 0);
    Arc* in = Connect(a, b);
    Arc* out = Connect(b, c);
    Events events;
    RegisterChangeHandlerEx(ClassElement, [](void* o, void* ctx, const ChangeEvent* e) {
        static_cast<Events*>(ctx)->emplace_back(o, e->events);
    }, &events, ChangeObjAboutToBeDeleted | ChangeObjDeleted, 1, 0, 0);
    DeleteNode(root->topGraph, b);
    const Events expected{{in, 4}, {in, 8}, {out, 4}, {out, 8}, {b, 4}, {b, 8}};
    EXPECT_EQ(expected, events);
    EXPECT_EQ(nullptr, a->outFirst);
    EXPECT_EQ(nullptr, c->inFirst);
    EXPECT_EQ((std::vector<std::string>{"A", "C"}), Names(root->topGraph));
    EXPECT_TRUE(Arcs(root->topGraph).empty());
}

TEST_F(DeleteTest, ADeletedSetMemberStaysATombstoneUntilTheSetsArePurged) {
    Node* a = Place(ClassSupply, "A", 0, 0);
    Set* s = CreateSet(root, "Keep", StructuralSet, reinterpret_cast<intptr_t>(a));
    ASSERT_NE(nullptr, s);
    ASSERT_EQ(1, a->base.setCount);
    const AllocStats before = KernelStats();
    DeleteNode(root->topGraph, a);
    EXPECT_TRUE(IsLiveObject(a));
    EXPECT_EQ(-1, a->base.setCount);
    EXPECT_FALSE(SetContains(s, Hdr(a)) && a->base.setCount > 0);
    PurgeAllSets(root);
    EXPECT_FALSE(IsLiveObject(a));
    EXPECT_LT(before.objFrees, KernelStats().objFrees);
}

// The extension texts the data editor keeps for a node go with the node, for an inner node of a
// deleted block too.
TEST_F(DeleteTest, ADeletedNodeTakesItsExtensionTextsWithIt) {
    Node* plain = Place(ClassSupply, "A", 0, 0);
    Node* inner = Place(ClassDemand, "B", 40, 0);
    Node* kept = Place(ClassDemand, "C", 80, 0);
    Block* blk = BlockSelected({inner}, "Plant");
    ASSERT_NE(nullptr, blk);
    std::vector<LoadSave> probes;
    for (Node* n : {plain, inner, kept}) {
        char** texts = GetOrCreateRecordExtensions(root, n);
        ASSERT_NE(nullptr, texts);
        texts[0] = LSCopyString("note");
        LoadSave probe{};
        probe.serial = Hdr(n)->serial;
        probes.push_back(probe);
    }
    DeleteNode(root->topGraph, plain);
    DeleteNode(root->topGraph, &blk->base);
    EXPECT_EQ(nullptr, GetRecordExtensions(root, &probes[0]));
    EXPECT_EQ(nullptr, GetRecordExtensions(root, &probes[1]));
    char** left = GetRecordExtensions(root, &probes[2]);
    ASSERT_NE(nullptr, left);
    EXPECT_STREQ("note", left[0]);
}

TEST_F(DeleteTest, DeletingACommodityDeletesTheNodesLeftWithoutOne) {
    Commodity* iron = NewCommodity("Iron");
    Node* supply = Place(ClassSupply, "S", 0, 0);
    Node* demand = Place(ClassDemand, "D", 0, 0);
    Node* process = Place(ClassProcess, "P", 0, 0);
    Node* other = Place(ClassDemand, "Other", 0, 0);
    Connect(supply, process);
    Connect(process, demand);
    In(process, iron);
    Connect(process, other, iron);
    DeleteCommodity(root, steel);
    EXPECT_EQ((std::vector<std::string>{"P", "Other"}), Names(root->topGraph));
    EXPECT_EQ(1u, Arcs(root->topGraph).size());
    EXPECT_EQ(nullptr, FindCommodity("Steel", nullptr));
    steel = nullptr;
}

TEST_F(DeleteTest, DeletingACommodityInsideABlockDeletesItsInnerNodes) {
    Node* s = Place(ClassSupply, "S", 0, 0);
    Node* d = Place(ClassDemand, "D", 0, 0);
    Connect(s, d);
    ASSERT_NE(nullptr, BlockSelected({s}, "B"));
    DeleteCommodity(root, steel);
    steel = nullptr;
    // Both ends go, and the block, left without a commodity, goes with its set and tree entry.
    EXPECT_TRUE(Names(root->topGraph).empty());
    EXPECT_TRUE(Arcs(root->topGraph).empty());
    EXPECT_EQ(nullptr, FindSetByName(root, "B", AnySetKind));
    EXPECT_EQ(nullptr, root->blockTree->firstChild);
}

TEST_F(DeleteTest, DeletingACommodityDropsItsUnitUsages) {
    using Users = std::vector<UomUsage>;
    UOMManager* units = UOMManager::instance();
    units->addUom("kg");
    units->addUom("t");
    units->addUom("lb");
    UOMConversionTable table;
    table.setBaseUom("kg");
    table.setFactors("t", 1, 1000);
    units->setCommodityConversions(steel, table);
    // A table on "Default_UOM" replaces it and keeps the usage records of kg and t.
    units->setCommodityConversions(steel, UOMConversionTable());
    units->addUsage("Steel", "", "lb");
    Commodity* iron = NewCommodity("Iron");
    LSSetString(&iron->commodityId, "I1");
    units->addUsage("Iron", "I1", "kg");
    ASSERT_EQ((Users{{"Steel", ""}, {"Iron", "I1"}}), *units->usages("kg"));

    DeleteCommodity(root, steel);
    steel = nullptr;
    for (const char* unit : {"Default_UOM", "t", "lb"}) {
        EXPECT_TRUE(units->usages(unit)->empty()) << unit;
        EXPECT_TRUE(units->usagesOf(unit)->empty()) << unit;
    }
    EXPECT_EQ((Users{{"Iron", "I1"}}), *units->usages("kg"));
    EXPECT_EQ((std::vector<std::string>{"I1"}), *units->usagesOf2("kg"));
    // A new commodity of the old name is no user of the units until its own table says so.
    Commodity* again = NewCommodity("Steel");
    ASSERT_NE(nullptr, again);
    EXPECT_TRUE(units->usages("t")->empty());
    delete units;
}

// A renamed commodity is recorded under its new name: the unit usage dialog finds it, and a later
// commodity of the old name is no user of its units. Another commodity's records stay.
TEST_F(DeleteTest, RenamingACommodityMovesItsUnitUsages) {
    using Users = std::vector<UomUsage>;
    UOMManager* units = UOMManager::instance();
    units->addUom("kg");
    units->addUom("t");
    UOMConversionTable table;
    table.setBaseUom("kg");
    table.setFactors("t", 1, 1000);
    units->setCommodityConversions(steel, table);
    // Filed in the model's index under its id, as a commodity read with one is.
    auto* iron = CreateObjectAs<Commodity>(ClassCommodity);
    iron->name = OwnedString("Iron");
    iron->commodityId = OwnedString("I1");
    ASSERT_TRUE(AddCommodity(root, iron));
    units->addUsage("Iron", "I1", "kg");
    ASSERT_EQ((Users{{"Steel", ""}, {"Iron", "I1"}}), *units->usages("kg"));

    ASSERT_TRUE(RenameCommodity(steel, "Alloy", nullptr));
    ASSERT_TRUE(RenameCommodity(iron, "Ore", "I1"));
    EXPECT_EQ((Users{{"Alloy", ""}, {"Ore", "I1"}}), *units->usages("kg"));
    EXPECT_EQ((std::vector<std::string>{"Alloy", "Ore"}), *units->usagesOf("kg"));
    EXPECT_EQ((std::vector<std::string>{"I1"}), *units->usagesOf2("kg"));
    EXPECT_EQ((Users{{"Alloy", ""}}), *units->usages("t"));
    // A refused rename moves nothing.
    EXPECT_FALSE(RenameCommodity(steel, "Ore", "I1"));
    EXPECT_EQ((Users{{"Alloy", ""}}), *units->usages("t"));
    delete units;
}

TEST_F(DeleteTest, AReservedCommodityIsNotDeleted) {
    Commodity* level = FindCommodity("-Storage Level", nullptr);
    Node* st = Place(ClassStorage, "St", 0, 0);
    Out(st, level);
    DeleteCommodity(root, level);
    EXPECT_EQ(level, FindCommodity("-Storage Level", nullptr));
    EXPECT_EQ(1, CountLinks(st));
    EXPECT_EQ((std::vector<std::string>{"St"}), Names(root->topGraph));
}

}  // namespace
