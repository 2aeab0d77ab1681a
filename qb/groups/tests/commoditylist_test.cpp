// The commodity list data (sorting, filter, creation, rename, deletion, reference rename) and the
// commodity clipboard with the manager's cut, copy and paste, on models read through the engine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/graphmode.h"
#include "console/scriptcommands.h"
#include "console/scriptids.h"
#include "engine/startup.h"
#include "groups/commoditygroups.h"
#include "groups/commoditylist.h"
#include "kernel/commodities.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/records.h"
#include "symfile/modelroots.h"

namespace fs = std::filesystem;

namespace {

// Runs each test on a small model: Load writes a command text to a temporary file and has the
// engine read it, which replaces the current root and with it the list and the group tree. The
// tests then act through the list, the group manager or the clipboard, and check the outcome both
// through those objects and by looking the records up in the engine. These objects are shared by
// all the tests, so a mode, sort order or clipboard entry can outlive the test that set it. SetUp
// and TearDown therefore reset the graph mode and the clipboard, and a test that changes the
// sorting puts it back itself.
class CommodityList : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The variable is set before the engine starts, so that it is already in the environment
        // during initialisation.
        setenv("TAV_NO_PANIC_SAVE", "1", 1);
        // A function-local static runs the initialisation once per process, even when the suite is
        // set up again, as with repeated runs; later calls test the stored result.
        static const bool started = InitModelEngine() == 1;
        ASSERT_TRUE(started);
    }
    void SetUp() override {
        // The process id keeps test processes that run at the same time from overwriting or
        // removing each other's model.sym.
        dir = fs::temp_directory_path() / ("tav_commoditylist_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
    }
    void TearDown() override {
        // The clipboard outlives the fixture. Without this, a test that expects an empty one, such
        // as the first paste in CutsOfMissingThingsAndEmptyPastes, would depend on what ran before
        // it.
        CommodityClipboard::instance()->clear();
        fs::remove_all(dir);
    }

    // Loads the text as the new current model. The assertion inside ends only this helper, so
    // after a failed load the calling test still runs on, against the previous model.
    void Load(const std::string& text) {
        const fs::path file = dir / "model.sym";
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the engine opens the file.
        std::ofstream(file) << text;
        std::string name = file.string();
        // The argument vector takes writable char pointers, hence a local array and a
        // std::string's data instead of literals. The count of 2 includes the keyword itself.
        char keyword[] = "symloadfile";
        char* argv[] = {keyword, name.data()};
        ASSERT_EQ(1, FExecute(script::kSymLoadFile, 2, argv));
    }
    static CommodityListData* List() { return CommodityListData::instance(); }
    static CommodityGroupManager* Groups() { return CommodityGroupManager::instance(); }
    // The group holds, as a direct child, a commodity entry of exactly that name and id.
    static bool HoldsEntry(const char* group, const QString& name, const QString& id) {
        const CompositeCommodityGroup* g = Groups()->findGroup(group);
        if (g == nullptr) return false;
        // Subgroups are skipped, so a group that merely bears the name does not count. A null and
        // an empty QString compare equal, so QString() and "" both ask for an entry without an id.
        for (const CommodityComponent* c : g->children)
            if (!c->isGroup() && c->name == name && c->id == id) return true;
        return false;
    }
    // Every model holds "-Allocated" besides the reserved three; it is listed like any other.
    static QStringList Names() {
        QStringList names;
        // Rows are read in display order, so comparing the result with a list checks sorting and
        // filtering as well as content.
        for (int r = 0; r < List()->rowCount(); ++r)
            if (List()->text(r, 0) != "-Allocated") names << List()->text(r, 0);
        return names;
    }

    fs::path dir;
};

TEST_F(CommodityList, ALoadFillsTheListWithoutTheReservedCommodities) {
    Load("addcommodity <name> steel\naddcommodity <name> Steel\naddcommodity <name> Coke\n");
    // Three commodities from the text plus "-Allocated" make four rows, 0 to 3, so 4 is the first
    // index past the end. The order is by character code: "-" before letters and capitals before
    // small letters, which keeps "Steel" and "steel" apart.
    EXPECT_EQ(4, List()->commodityCount());
    EXPECT_EQ("-Allocated", List()->text(0, 0));
    EXPECT_EQ((QStringList{"Coke", "Steel", "steel"}), Names());
    EXPECT_EQ(nullptr, List()->rowAt(-1));
    EXPECT_EQ(nullptr, List()->rowAt(4));
    EXPECT_TRUE(List()->text(4, 0).isNull());

    // The second load must drop the three earlier commodities without an explicit refresh, leaving
    // "-Allocated" alone.
    Load("echo empty\n");
    EXPECT_EQ(1, List()->commodityCount());
    EXPECT_EQ(QStringList(), Names());
    // Report mode without an open report lists nothing.
    GraphModeManager::instance()->setGraphMode(kGraphModeReport);
    EXPECT_EQ(0, List()->commodityCount());
    GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
}

TEST_F(CommodityList, SortsByTheColumnsWithTheirTieBreakers) {
    // The data holds one tie per column: b and B share family F, B and a share description d1.
    // Names compare by character code, so B comes before a, and a before b.
    Load("addcommodity <name> b <family> F <description> d2 <commodityId> 2\n"
         "addcommodity <name> B <family> F <description> d1 <commodityId> 1\n"
         "addcommodity <name> a <family> G <description> d1 <commodityId> 3\n");
    struct Case {
        const char* column;
        bool ascending;
        QStringList names;
    } cases[] = {
        {"Name", true, {"B", "a", "b"}},
        {"Name", false, {"b", "a", "B"}},
        {"Family", true, {"B", "b", "a"}},
        {"Family", false, {"a", "b", "B"}},
        {"Description", true, {"B", "a", "b"}},
    };
    // Ties fall back to the name. Family ascending gives B, b (both F), then a (G); descending
    // reverses the tie as well, giving a, b, B. Description ascending gives B, a (both d1), then b
    // (d2).
    for (const Case& c : cases) {
        List()->sort(QString::fromLatin1(c.column), c.ascending);
        EXPECT_EQ(c.names, Names()) << c.column << " " << c.ascending;
    }
    // An unknown column leaves the rows as they are: the sort is stable.
    List()->sort("Name", true);
    List()->sort("Other", true);
    EXPECT_EQ((QStringList{"B", "a", "b"}), Names());
    // Leaves the shared list on a known column, since other tests expect their rows in name order.
    List()->sort("Name", true);
}

TEST_F(CommodityList, FilterNarrowsTheRowsAndRefusesRepeatsAndBadMasks) {
    Load("addcommodity <name> Steel <family> Metal\naddcommodity <name> Coke <family> Raw\n"
         "addcommodity <name> Stone <family> Raw\n");
    // A mask has three parts in the order of commodityLabel: name, description, family. The mask
    // that passes everything is refused here because it equals the state after a load, so it
    // counts as a repeat.
    EXPECT_FALSE(List()->setFilter("* : * : *"));
    EXPECT_TRUE(List()->setFilter("S* : * : *"));
    EXPECT_EQ((QStringList{"Steel", "Stone"}), Names());
    EXPECT_EQ(2, List()->commodityCount());
    EXPECT_EQ(2, List()->rowCount());
    EXPECT_FALSE(List()->setFilter("S* : * : *"));
    // A new mask replaces the old one and is applied to the whole model: Coke appears although
    // "S*" had just excluded it.
    EXPECT_TRUE(List()->setFilter("* : * : Raw"));
    EXPECT_EQ((QStringList{"Coke", "Stone"}), Names());
    // The bracket is not closed. The call returns false, yet the list is emptied and does not keep
    // the rows of the previous mask; refresh then drops the mask and brings every commodity back.
    EXPECT_FALSE(List()->setFilter("[ : * : *"));
    EXPECT_EQ(0, List()->commodityCount());
    List()->refresh();
    EXPECT_EQ((QStringList{"Coke", "Steel", "Stone"}), Names());
}

// Masks take UTF-8 names one character at a time: "?" and a bracketed class stand for "ö", not for
// one of its two bytes.
TEST_F(CommodityList, FilterMasksTakeOneCharacterOfAUtf8Name) {
    // A hex escape in a literal swallows every hex digit that follows. These names work unsplit
    // because the next letters (l, r, h) are not hex digits; a name going on with a to f would
    // need the literal split.
    Load("addcommodity <name> K\xc3\xb6ln <family> Stadt\naddcommodity <name> Koln\n"
         "addcommodity <name> Z\xc3\xbcrich <family> M\xc3\xbchle\n");
    struct Case {
        const char* mask;
        QStringList names;
    } const cases[] = {
        {"K?ln : * : *", {"Koln", QString::fromUtf8("K\xc3\xb6ln")}},
        {"K??ln : * : *", {}},
        {"K[\xc3\xb6]ln : * : *", {QString::fromUtf8("K\xc3\xb6ln")}},
        {"K[!\xc3\xb6]ln : * : *", {"Koln"}},
        {"Z?rich : * : M?hle", {QString::fromUtf8("Z\xc3\xbcrich")}},
    };
    for (const Case& c : cases) {
        // Clears the mask of the round before, so each case starts from the full list.
        List()->refresh();
        EXPECT_TRUE(List()->setFilter(QString::fromUtf8(c.mask))) << c.mask;
        QStringList names = Names();
        // Sorting both sides the same way keeps the comparison independent of the list's own
        // order; "Koln" precedes "Köln" because o has the lower code.
        names.sort();
        EXPECT_EQ(c.names, names) << c.mask;
    }
    List()->refresh();
}

TEST_F(CommodityList, CreateRefusesATakenNameAndAddsAFreeOne) {
    Load("addcommodity <name> Steel\n");
    Root* root = CurrentModelRoot();
    CommodityRecord taken;
    taken.name = "Steel";
    EXPECT_FALSE(List()->createCommodity(taken));
    int count = 0;
    // Counts the records in the engine's own chain, not the list's rows. The links are of the base
    // type, hence the cast. The count is taken after the refused creation and serves as the base
    // for the accepted one.
    for (Commodity* c = root->commodityFirst; c; c = reinterpret_cast<Commodity*>(c->base.base.next)) ++count;

    CommodityRecord fresh;
    fresh.name = "Iron";
    fresh.description = "ore";
    fresh.family = "Raw";
    EXPECT_TRUE(List()->createCommodity(fresh));
    int after = 0;
    for (Commodity* c = root->commodityFirst; c; c = reinterpret_cast<Commodity*>(c->base.base.next)) ++after;
    EXPECT_EQ(count + 1, after);
    Commodity* iron = FindCommodity("Iron", nullptr);
    ASSERT_NE(nullptr, iron);
    EXPECT_STREQ("ore", iron->description);
    EXPECT_EQ("Iron : ore : Raw", CommodityListData::commodityLabel(iron));
    EXPECT_TRUE(Names().contains("Iron"));
    EXPECT_FALSE(List()->isCommodityFree("Iron", QString()));
    EXPECT_TRUE(List()->isCommodityFree("Copper", QString()));
}

TEST_F(CommodityList, RenameFollowsIntoTheGroupsOnlyWhenTheModelAcceptsIt) {
    // Group entries follow a rename through the commodity's id.
    Load("addcommodity <name> Steel <commodityId> ST\naddcommodity <name> Coke\n"
         "addcommoditygroup G \"\" \"Commodity Groups\"\naddcommoditytogroup Steel G ST\n");
    // The new name is taken: nothing changes anywhere.
    CommodityRecord clash;
    // In an update record, originalName and id say which commodity is meant, while name is the
    // value wanted. "Coke" belongs to another commodity, so the update stops before it reaches the
    // group entries.
    clash.name = "Coke";
    clash.originalName = "Steel";
    clash.id = "ST";
    EXPECT_FALSE(List()->updateCommodity(clash, false));
    EXPECT_TRUE(HoldsEntry("G", "Steel", "ST"));

    CommodityRecord rename;
    rename.name = "Steel2";
    rename.originalName = "Steel";
    rename.id = "ST";
    rename.description = "coil";
    EXPECT_TRUE(List()->updateCommodity(rename, false));
    // The lookup goes by id, which the rename leaves alone, so it finds the same commodity under
    // its new name.
    EXPECT_STREQ("Steel2", FindCommodity(nullptr, "ST")->name);
    EXPECT_TRUE(HoldsEntry("G", "Steel2", "ST"));
    EXPECT_FALSE(HoldsEntry("G", "Steel", "ST"));
    EXPECT_STREQ("coil", FindCommodity(nullptr, "ST")->description);
    EXPECT_TRUE(List()->updateCommodity(rename, true) == false);  // the test-only form: it exists

    // The same name gives whether it exists; a rename onto a taken name is refused.
    EXPECT_TRUE(List()->renameCommodity("Coke", "Coke", QString()));
    EXPECT_FALSE(List()->renameCommodity("Gone", "Gone", QString()));
    // Steel2 is filed under its id; its name is still taken.
    EXPECT_FALSE(List()->renameCommodity("Coke", "Steel2", QString()));
    // Here the new name is free and the refusal comes from the source, which does not exist.
    EXPECT_FALSE(List()->renameCommodity("Missing", "Other", QString()));
    EXPECT_TRUE(List()->renameCommodity("Coke", "Coal", QString()));
    EXPECT_NE(nullptr, FindCommodity("Coal", nullptr));
}

TEST_F(CommodityList, ARenameReachesEveryGroupEntryWithOrWithoutAnId) {
    struct Case {
        const char* label;
        const char* oldName;
        const char* newName;
        const char* id;
        const char* untouched;  // the other commodity's entries stay as they are
        const char* untouchedId;
    };
    // The two rounds swap roles: the commodity renamed in one is the bystander in the other. An
    // entry without an id can be followed only by its name, one with an id by both.
    const Case cases[] = {{"without an id", "Coke", "Coal", "", "Steel", "ST"},
                          {"with an id", "Steel", "Stainless", "ST", "Coke", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each round loads afresh, so the first rename cannot affect the second. Both commodities
        // stand in G and in Inner below it, which shows that the rename also reaches nested
        // groups.
        Load("addcommodity <name> Coke\naddcommodity <name> Steel <commodityId> ST\n"
             "addcommoditygroup G \"\" \"Commodity Groups\"\naddcommoditygroup Inner \"\" G\n"
             "addcommoditytogroup Coke G\naddcommoditytogroup Coke Inner\n"
             "addcommoditytogroup Steel G ST\naddcommoditytogroup Steel Inner ST\n");
        ASSERT_TRUE(List()->renameCommodity(c.oldName, c.newName, c.id));
        for (const char* group : {"G", "Inner"}) {
            SCOPED_TRACE(group);
            ASSERT_NE(nullptr, Groups()->findGroup(group));
            EXPECT_TRUE(HoldsEntry(group, c.newName, c.id));
            EXPECT_FALSE(HoldsEntry(group, c.oldName, c.id));
            EXPECT_TRUE(HoldsEntry(group, c.untouched, c.untouchedId));
        }
    }
}

TEST_F(CommodityList, RenameWithAnIdTestsTheNewNameAgainstTheOthers) {
    Load("addcommodity <name> Steel <commodityId> S1\naddcommodity <name> Coke <commodityId> C1\n");
    // The id S1 picks the commodity to rename, but the new name is still compared with the others:
    // "Coke" belongs to C1 and is refused, "Coil" is free.
    EXPECT_FALSE(List()->renameCommodity("Steel", "Coke", "S1"));
    EXPECT_TRUE(List()->renameCommodity("Steel", "Coil", "S1"));
    Commodity* c = FindCommodity(nullptr, "S1");
    ASSERT_NE(nullptr, c);
    EXPECT_STREQ("Coil", c->name);
}

TEST_F(CommodityList, DeleteRefusesAReservedCommodityAndKeepsItsGroupEntries) {
    Load("addcommodity <name> Steel\naddcommoditygroup G \"\" \"Commodity Groups\"\n"
         "addcommoditytogroup -Promotions G\naddcommoditytogroup Steel G\n");
    Commodity* promotions = FindCommodity("-Promotions", nullptr);
    ASSERT_NE(nullptr, promotions);
    // The refusal must come before any group entry is removed; otherwise the commodity would
    // survive while its entry in G was lost.
    EXPECT_FALSE(List()->deleteCommodity(promotions));
    EXPECT_NE(nullptr, FindCommodity("-Promotions", nullptr));
    EXPECT_TRUE(Groups()->findGroup("G")->hasChild("-Promotions", QString()));
    // The engine's own delete call refuses the reserved commodity too, so the protection does not
    // rest on the list alone.
    EXPECT_FALSE(DeleteCommodityUI(CurrentModelRoot(), promotions));

    Commodity* steel = FindCommodity("Steel", nullptr);
    ASSERT_NE(nullptr, steel);
    EXPECT_TRUE(List()->deleteCommodity(steel));
    EXPECT_EQ(nullptr, FindCommodity("Steel", nullptr));
    // An accepted deletion also takes the commodity's entry out of the group.
    EXPECT_FALSE(Groups()->findGroup("G")->hasChild("Steel", QString()));
    EXPECT_FALSE(Names().contains("Steel"));
    EXPECT_FALSE(List()->deleteCommodity(nullptr));
}

// File > New frees the model without a load, and a report's pattern is freed after another root
// was made current: the list must not keep the freed commodities, filtered or not.
TEST_F(CommodityList, AFreedRootLeavesNoCommodityInTheList) {
    // Covers all four combinations of a filtered or full list with the two ways of losing the
    // root.
    for (const bool filtered : {false, true})
    for (const bool replacedFirst : {false, true}) {
        SCOPED_TRACE(filtered ? "filtered" : "unfiltered");
        SCOPED_TRACE(replacedFirst ? "another root current first" : "File > New");
        Load("addcommodity <name> Steel\naddcommodity <name> Coke\n");
        if (filtered) {
            // Both names contain an "e", so the mask keeps both rows: the list is filtered, yet
            // still refers to commodities that are about to be freed.
            ASSERT_TRUE(List()->setFilter("*e*"));
        }
        ASSERT_TRUE(Names().contains("Steel"));
        if (replacedFirst) {
            Root* old = CurrentModelRoot();
            Root* fresh = nullptr;
            CreateModelRoot(fresh);
            ASSERT_NE(nullptr, fresh);
            // The new root becomes current before the old one is destroyed, so the freed root is
            // no longer the current one when the list has to let go of its commodities.
            SetCurrentModelRoot(fresh);
            DestroyModelRoot(old);
        } else {
            ReplaceWithNewModel(nullptr);
        }
        EXPECT_EQ(QStringList(), Names());
        // Rows such as "-Allocated" may remain, but each must belong to the current model. The
        // check compares addresses along the current root's chain and so does not read through the
        // row's pointer.
        for (int r = 0; r < List()->rowCount(); ++r) {
            Commodity* c = List()->rowAt(r);
            bool inModel = false;
            for (Commodity* m = CurrentModelRoot()->commodityFirst; m != nullptr; m = reinterpret_cast<Commodity*>(m->base.base.next))
                inModel = inModel || m == c;
            EXPECT_TRUE(inModel) << r;
        }
    }
}

// A commodity of another root than the current one (the list was filled from a report's pattern)
// is not deleted through the current root; the list is refilled from the current one.
TEST_F(CommodityList, DeleteRefusesACommodityOfAnotherRoot) {
    Load("addcommodity <name> Steel\n");
    Root* other = CurrentModelRoot();
    Commodity* steel = FindCommodity("Steel", nullptr);
    ASSERT_NE(nullptr, steel);
    Root* fresh = nullptr;
    CreateModelRoot(fresh);
    ASSERT_NE(nullptr, fresh);
    SetCurrentModelRoot(fresh);
    // The commodity is valid but belongs to the root that was current before. The refusal also
    // refills the list from the new root, which has no commodity of its own to show.
    EXPECT_FALSE(List()->deleteCommodity(steel));
    EXPECT_EQ(QStringList(), Names());
    // The first root is made current again for the lookup, which works on the current root, and so
    // that the root destroyed below is not the current one.
    SetCurrentModelRoot(other);
    EXPECT_EQ(steel, FindCommodity("Steel", nullptr));
    DestroyModelRoot(fresh);
}

TEST_F(CommodityList, ReferenceRenameRenamesEachNodeOnce) {
    Load("addcommodity <name> Steel\n"
         "addnode <type> Supply <name> \"Steel Plant\" <x> 10 <y> 10\n"
         "addnode <type> Demand <name> \"Steel Steel\" <x> 100 <y> 10\n"
         "addnode <type> Demand <name> Other <x> 200 <y> 10\n");
    // The new name contains the old one, so a second pass over a node would turn "Steel2 Plant"
    // into "Steel22 Plant". Within one pass every occurrence is replaced: "Steel Steel" becomes
    // "Steel2 Steel2".
    List()->renameCommodityReferences("Steel", "Steel2");
    EXPECT_EQ("Steel", CommodityListData::lastOldName());
    EXPECT_EQ("Steel2", CommodityListData::lastNewName());
    EXPECT_NE(nullptr, FindNodeByName(CurrentModelRoot()->topGraph, "Steel2 Plant", nullptr));
    EXPECT_NE(nullptr, FindNodeByName(CurrentModelRoot()->topGraph, "Steel2 Steel2", nullptr));
    EXPECT_EQ(nullptr, FindNodeByName(CurrentModelRoot()->topGraph, "Steel22 Plant", nullptr));
    EXPECT_NE(nullptr, FindNodeByName(CurrentModelRoot()->topGraph, "Other", nullptr));
    // Equal names change nothing.
    List()->renameCommodityReferences("Steel2", "Steel2");
    EXPECT_NE(nullptr, FindNodeByName(CurrentModelRoot()->topGraph, "Steel2 Plant", nullptr));
}

TEST_F(CommodityList, DuplicateCopiesTheSourceAndRefusesATakenName) {
    Load("addcommodity <name> Steel <family> Metal <description> coil\n"
         "addcommoditygroup G \"\" \"Commodity Groups\"\naddcommoditytogroup Steel G\n");
    // The arguments are the target group, the source's name, the copy's name and two ids, both
    // empty here. Family and description come from the source, and the copy is entered into the
    // group.
    EXPECT_TRUE(Groups()->addDuplicateCommodity("G", "Steel", "Copy of Steel", QString(), QString()));
    Commodity* copy = FindCommodity("Copy of Steel", nullptr);
    ASSERT_NE(nullptr, copy);
    EXPECT_STREQ("Metal", copy->family);
    EXPECT_STREQ("coil", copy->description);
    EXPECT_TRUE(Groups()->findGroup("G")->hasChild("Copy of Steel", QString()));
    EXPECT_FALSE(Groups()->addDuplicateCommodity("G", "Steel", "Copy of Steel", QString(), QString()));
    // The name "Other" is free, so this refusal is due to the missing group.
    EXPECT_FALSE(Groups()->addDuplicateCommodity("Missing", "Steel", "Other", QString(), QString()));
    CommodityRecord source, taken;
    source.name = "Steel";
    taken.name = "Steel";
    // The list's own duplicate call refuses on either side: first a target name that is taken,
    // then a source that does not exist.
    EXPECT_FALSE(List()->duplicateCommodity(source, taken));
    source.name = "Missing";
    taken.name = "New";
    EXPECT_FALSE(List()->duplicateCommodity(source, taken));
}

TEST_F(CommodityList, WithoutThePanelNoGroupIsPicked) {
    Load("addcommoditygroup G \"\" \"Commodity Groups\"\n");
    // No group is selected here, so the call has no target: it returns false and leaves G without
    // the entry.
    EXPECT_FALSE(Groups()->addCommodityToSelectedGroup("Steel", QString()));
    EXPECT_FALSE(Groups()->findGroup("G")->hasChild("Steel", QString()));
}

TEST_F(CommodityList, UniqueCommodityNamesSkipTheModelsCommodities) {
    Load("addcommodity <name> \"Steel #1\"\n");
    // The flag chooses the suffix form, " #n" or "_n", and the number is the first one free in
    // that form. "Steel #1" is taken, which gives 2; "Steel_1" is free, so counting there stops at
    // 1.
    EXPECT_EQ("Steel #2", Groups()->makeUniqueName("Steel", false));
    EXPECT_EQ("Steel_1", Groups()->makeUniqueName("Steel", true));
}

TEST_F(CommodityList, SelectingACommoditySetsOnlyItsFlag) {
    Load("addcommodity <name> Steel <commodityId> S\naddcommodity <name> Coke\n");
    // The id decides when one is given: no commodity is named "ignored", yet S is selected.
    EXPECT_TRUE(List()->selectCommodity("ignored", "S"));
    EXPECT_TRUE(FindCommodity(nullptr, "S")->base.flags & ObjFlagSelected);
    EXPECT_FALSE(FindCommodity("Coke", nullptr)->base.flags & ObjFlagSelected);
    // A selection replaces the one before, so S loses its flag. One name found is enough for true;
    // the unknown one is passed over.
    EXPECT_TRUE(List()->selectCommodities({"Coke", "Nothing"}));
    EXPECT_FALSE(FindCommodity(nullptr, "S")->base.flags & ObjFlagSelected);
    EXPECT_TRUE(FindCommodity("Coke", nullptr)->base.flags & ObjFlagSelected);
    EXPECT_FALSE(List()->selectCommodities({"Nothing"}));
}

// ---- The clipboard.

TEST_F(CommodityList, PastingACutGroupOverAChildOfItsNameFailsAndTurnsTheModeToCopy) {
    Load("addcommoditygroup A \"\" \"Commodity Groups\"\naddcommoditygroup B \"\" \"Commodity Groups\"\n"
         "addcommoditytogroup A B\naddcommoditytogroup Steel A\n");
    CommodityClipboard* clipboard = CommodityClipboard::instance();
    // Despite its name, this call puts the group on the clipboard in mode 0, the cut mode. B
    // already has a commodity entry called A, and that is enough to refuse a group of the same
    // name.
    ASSERT_NE(nullptr, Groups()->copyGroupToClipboard("A"));
    EXPECT_EQ(0, clipboard->mode);
    EXPECT_FALSE(clipboard->holdsCommodity());
    EXPECT_FALSE(Groups()->paste("B"));
    EXPECT_EQ(1, clipboard->mode);
}

TEST_F(CommodityList, APastedGroupCarriesCopiesOfItsWholeSubtree) {
    Load("addcommoditygroup A \"\" \"Commodity Groups\"\naddcommoditygroup Inner \"\" A\n"
         "addcommoditygroup T \"\" \"Commodity Groups\"\n"
         "addcommoditytogroup Steel A\naddcommoditytogroup Coke Inner\n");
    ASSERT_NE(nullptr, Groups()->copyGroupToClipboard("A"));
    EXPECT_TRUE(Groups()->paste("T"));
    CompositeCommodityGroup* t = Groups()->findGroup("T");
    ASSERT_EQ(1u, t->children.size());
    auto* copy = static_cast<CompositeCommodityGroup*>(t->children[0]);
    // findGroup still gives the original A, so the pasted group must be a separate object. Its
    // children must point to it as their parent, not to the group they were copied from.
    EXPECT_NE(Groups()->findGroup("A"), copy);
    EXPECT_EQ(t, copy->parent);
    EXPECT_TRUE(copy->hasChild("Steel", QString()));
    ASSERT_TRUE(copy->hasChild("Inner", QString()));
    for (CommodityComponent* c : copy->children) {
        EXPECT_EQ(copy, c->parent);
        if (c->isGroup()) {
            EXPECT_TRUE(static_cast<CompositeCommodityGroup*>(c)->hasChild("Coke", QString()));
        }
    }
    // The cut's source is taken out by the panel itself after the first paste.
    EXPECT_TRUE(Groups()->takeCommodityFromGroup("A", "Commodity Groups"));
    // The first call has already taken A out of the root group, so there is nothing left to take.
    EXPECT_FALSE(Groups()->takeCommodityFromGroup("A", "Commodity Groups"));
}

TEST_F(CommodityList, ACopiedCommodityPastesOnceIntoAGroupAndCreatesAMissingOne) {
    Load("addcommoditygroup G \"\" \"Commodity Groups\"\naddcommoditygroup T \"\" \"Commodity Groups\"\n"
         "addcommoditytogroup Steel G ST\n");
    CommodityClipboard* clipboard = CommodityClipboard::instance();
    ASSERT_NE(nullptr, Groups()->copyCommodityToClipboard("Steel", "ST", "G"));
    EXPECT_EQ(1, clipboard->mode);
    EXPECT_TRUE(clipboard->holdsCommodity());
    EXPECT_TRUE(Groups()->paste("T"));
    // The first paste put the same name and id into T, so a second one clashes with it.
    EXPECT_FALSE(Groups()->paste("T"));
    // In copy mode a missing target group is created under the root with a placeholder
    // description; in cut mode the paste fails instead, as CutsOfMissingThingsAndEmptyPastes
    // shows.
    EXPECT_TRUE(Groups()->paste("Fresh"));
    CompositeCommodityGroup* fresh = Groups()->findGroup("Fresh");
    ASSERT_NE(nullptr, fresh);
    EXPECT_EQ(Groups()->root(), fresh->parent);
    EXPECT_EQ("UndefinedParent", fresh->description);
    EXPECT_TRUE(fresh->hasChild("Steel", "ST"));
}

// Of two commodities of one name, the clipboard takes and pastes the one named by the entry's key;
// the other one's entry in the target is no clash, the same commodity's and a subgroup of the name are.
TEST_F(CommodityList, TheClipboardTellsTwoCommoditiesOfOneNameApart) {
    // The word "undefined" in the id position gives an entry with an empty id, so B holds two
    // entries called Steel that differ only in their id.
    Load("addcommodity <name> Steel\naddcommodity <name> Steel <commodityId> ID4\n"
         "addcommoditygroup A \"\" \"Commodity Groups\"\naddcommoditygroup B \"\" \"Commodity Groups\"\n"
         "addcommoditygroup C \"\" \"Commodity Groups\"\naddcommoditygroup Steel \"\" C\n"
         "addcommoditytogroup Steel A undefined\n"
         "addcommoditytogroup Steel B ID4\naddcommoditytogroup Steel B undefined\n");
    CompositeCommodityGroup* b = Groups()->findGroup("B");
    ASSERT_EQ(2u, b->children.size());
    CommodityComponent* held = Groups()->cutCommodityToClipboard("Steel", QString(), "B");
    ASSERT_NE(nullptr, held);
    EXPECT_TRUE(held->id.isEmpty());
    EXPECT_FALSE(Groups()->paste("B"));  // B holds it already

    ASSERT_NE(nullptr, Groups()->cutCommodityToClipboard("Steel", "ID4", "B"));
    EXPECT_TRUE(Groups()->paste("A"));
    EXPECT_TRUE(HoldsEntry("A", "Steel", "ID4"));
    EXPECT_TRUE(HoldsEntry("A", "Steel", QString()));
    // Cutting leaves the entry in its group, so the same one can be cut from B repeatedly. A paste
    // can turn the mode to copy, so each attempt begins with a new cut. This one fails because A
    // received the ID4 entry just before.
    ASSERT_NE(nullptr, Groups()->cutCommodityToClipboard("Steel", "ID4", "B"));
    EXPECT_FALSE(Groups()->paste("A"));
    ASSERT_NE(nullptr, Groups()->cutCommodityToClipboard("Steel", "ID4", "B"));
    EXPECT_FALSE(Groups()->paste("C"));  // C has a subgroup of that name

    // The display filter of one of them selects that one alone.
    EXPECT_TRUE(List()->selectCommodity("Steel", QString()));
    EXPECT_TRUE(FindCommodity("Steel", nullptr)->base.flags & ObjFlagSelected);
    EXPECT_FALSE(FindCommodity(nullptr, "ID4")->base.flags & ObjFlagSelected);
}

TEST_F(CommodityList, CutsOfMissingThingsAndEmptyPastes) {
    Load("addcommoditygroup G \"\" \"Commodity Groups\"\naddcommoditytogroup Steel G\n");
    // The mode reads -1 after clear, 0 for a cut and 1 for a copy.
    CommodityClipboard* clipboard = CommodityClipboard::instance();
    EXPECT_FALSE(Groups()->paste("G"));  // nothing cut or copied yet
    ASSERT_NE(nullptr, Groups()->copyCommodityToClipboard("Steel", QString(), "G"));
    // A missing group leaves the clipboard as it was.
    EXPECT_EQ(nullptr, Groups()->copyGroupToClipboard("Missing"));
    EXPECT_TRUE(clipboard->holdsCommodity());
    EXPECT_EQ(1, clipboard->mode);
    // A commodity not found empties it, in cut mode.
    EXPECT_EQ(nullptr, Groups()->cutCommodityToClipboard("Nothing", QString(), "G"));
    EXPECT_EQ(nullptr, clipboard->held);
    EXPECT_EQ(0, clipboard->mode);
    EXPECT_FALSE(Groups()->paste("G"));
    // With nothing held, a failed paste leaves the mode alone; the failed paste of a held entry
    // below turns it from 0 to 1.
    EXPECT_EQ(0, clipboard->mode);
    // A cut commodity's first paste uses the cut form: no group is created.
    ASSERT_NE(nullptr, Groups()->cutCommodityToClipboard("Steel", QString(), "G"));
    EXPECT_FALSE(Groups()->paste("Missing"));
    EXPECT_EQ(1, clipboard->mode);
    EXPECT_EQ(nullptr, Groups()->findGroup("Missing"));
    clipboard->clear();
    EXPECT_EQ(nullptr, clipboard->held);
    EXPECT_EQ(-1, clipboard->mode);
    EXPECT_FALSE(Groups()->paste("G"));
}

}  // namespace
