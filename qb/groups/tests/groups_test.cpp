// Period and commodity groups: the managers' rules, the records that feed them, the reset before a
// model load and the removal of a deleted period from every group.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "console/scriptcommands.h"
#include "console/scriptids.h"
#include "groups/commoditygroups.h"
#include "groups/modeltree.h"
#include "groups/periodgroups.h"
#include "kernel/modelroot.h"
#include "kernel/periods.h"
#include "kernel/records.h"
#include "engine/startup.h"
#include "symfile/filemanager.h"
#include "symfile/symimport.h"

namespace fs = std::filesystem;

namespace {

class Groups : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("TAV_NO_PANIC_SAVE", "1", 1);
        static const bool started = InitModelEngine() == 1;
        ASSERT_TRUE(started);
    }
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tav_groups_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        Load("addperiod <name> P1\naddperiod <name> P2\naddperiod <name> P3\naddcommodity <name> Steel\n");
    }
    void TearDown() override { fs::remove_all(dir); }

    void Load(const std::string& text) {
        const fs::path file = dir / "model.sym";
        std::ofstream(file) << text;
        std::string name = file.string();
        char keyword[] = "symloadfile";
        char* argv[] = {keyword, name.data()};
        ASSERT_EQ(1, FExecute(script::kSymLoadFile, 2, argv));
    }
    void Import(const std::string& text) {
        const fs::path file = dir / "part.imp";
        std::ofstream(file) << text;
        ASSERT_TRUE(ImportThisFile(nullptr, CurrentModelRoot(), file.c_str()));
    }
    std::string Saved() {
        const fs::path file = dir / "out.sym";
        std::string name = file.string();
        char keyword[] = "symsave";
        char* argv[] = {keyword, name.data()};
        EXPECT_EQ(1, FExecute(script::kSymSave, 2, argv));
        // Without the save's time stamp: two saves a second apart are the same file.
        std::ifstream in(file);
        std::string text, line;
        while (std::getline(in, line))
            if (line.rfind("##CreationDate:", 0) != 0) text += line + "\n";
        return text;
    }
    static CommodityGroupManager* Commodities() { return CommodityGroupManager::instance(); }
    static PeriodGroupManager* Periods() { return PeriodGroupManager::instance(); }

    fs::path dir;
};

TEST_F(Groups, AMemberBeforeItsGroupMovesWithTheGroupToItsParent) {
    Import("addcommoditytogroup Steel G ST\n");
    CompositeCommodityGroup* g = Commodities()->findGroup("G");
    ASSERT_NE(nullptr, g);
    EXPECT_EQ(Commodities()->root(), g->parent);
    EXPECT_EQ("UndefinedParent", g->description);
    EXPECT_TRUE(g->undefinedParent);
    Import("addcommoditygroup G Metals P\n");
    CompositeCommodityGroup* p = Commodities()->findGroup("P");
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(p, g->parent);
    EXPECT_EQ("Metals", g->description);
    EXPECT_TRUE(g->hasChild("Steel", "ST"));
    EXPECT_FALSE(Commodities()->root()->hasChild("G", QString()));
    // Written in the reader's order (group, description, parent); reloading gives the same tree.
    const std::string text = Saved();
    EXPECT_NE(std::string::npos, text.find("addcommoditygroup \"G\" \"Metals\" \"P\"\n"));
    EXPECT_NE(std::string::npos, text.find("addcommoditytogroup \"Steel\" \"G\" \"ST\"\n"));
    Load(text);
    ASSERT_NE(nullptr, Commodities()->findGroup("G"));
    EXPECT_EQ(Commodities()->findGroup("P"), Commodities()->findGroup("G")->parent);
}

// Members and subgroups listed before their group's definition stay in it when the definition names
// the root as the parent, the group's place already, as they do when it names another group: the
// definition took the group for defined a second time and emptied it. A second definition still does.
TEST_F(Groups, MembersBeforeTheirGroupUnderTheRootStayInIt) {
    Import("addcommodity <name> Coke\naddcommoditytogroup Steel G\naddcommoditygroup G g \"Commodity Groups\"\n"
           "addcommoditytogroup Coke Sub\naddcommoditygroup Sub s Top\naddcommoditygroup Top t \"Commodity Groups\"\n");
    auto check = [] {
        CompositeCommodityGroup* g = Commodities()->findGroup("G");
        CompositeCommodityGroup* sub = Commodities()->findGroup("Sub");
        CompositeCommodityGroup* top = Commodities()->findGroup("Top");
        ASSERT_NE(nullptr, g);
        ASSERT_NE(nullptr, sub);
        ASSERT_NE(nullptr, top);
        EXPECT_EQ(Commodities()->root(), g->parent);
        EXPECT_EQ("g", g->description);
        EXPECT_TRUE(g->hasChild("Steel", QString()));
        EXPECT_EQ(Commodities()->root(), top->parent);
        EXPECT_EQ("t", top->description);
        EXPECT_EQ(top, sub->parent);
        EXPECT_TRUE(sub->hasChild("Coke", QString()));
    };
    check();
    const std::string text = Saved();
    EXPECT_NE(std::string::npos, text.find("addcommoditytogroup \"Steel\" \"G\" \"undefined\"\n")) << text;
    EXPECT_NE(std::string::npos, text.find("addcommoditytogroup \"Coke\" \"Sub\" \"undefined\"\n")) << text;
    Load(text);
    check();
    // Defined, a group defined again under its parent starts empty, wherever it was defined.
    Import("addcommoditygroup G again \"Commodity Groups\"\naddcommoditygroup Sub again Top\n");
    EXPECT_TRUE(Commodities()->findGroup("G")->children.empty());
    EXPECT_TRUE(Commodities()->findGroup("Sub")->children.empty());
    Import("addcommoditytogroup Steel M\naddcommoditygroup M m Top\naddcommoditygroup M again Top\n");
    EXPECT_EQ(Commodities()->findGroup("Top"), Commodities()->findGroup("M")->parent);
    EXPECT_TRUE(Commodities()->findGroup("M")->children.empty());
}

// A file names the root "Commodity Groups" whatever the root is called in the user's language: a
// commodity filed in the root is written so and read back into the root, instead of under its
// translated name, which another language reads as a group of its own.
TEST_F(Groups, ACommodityInTheRootIsSavedUnderTheRootsFileName) {
    CompositeCommodityGroup* root = Commodities()->root();
    // The root's name comes back however the test ends.
    struct KeptName {
        CompositeCommodityGroup* group;
        QString name;
        ~KeptName() { group->name = name; }
    } kept{root, root->name};
    root->name = QStringLiteral("Warengruppen");
    Import("addcommodity <name> Coke\naddcommoditytogroup Steel \"Commodity Groups\"\n"
           "addcommoditygroup G g \"Commodity Groups\"\naddcommoditytogroup Coke G\n");
    EXPECT_TRUE(root->hasChild("Steel", QString()));
    EXPECT_EQ(nullptr, Commodities()->findGroup("Commodity Groups"));
    // Filed in the root by its own name, as the tree's paste into the folder files it.
    ASSERT_TRUE(Commodities()->addCommodityToGroup(root->name, "Coke", QString()));
    const std::string text = Saved();
    EXPECT_NE(std::string::npos, text.find("addcommoditytogroup \"Coke\" \"Commodity Groups\" \"undefined\"\n")) << text;
    EXPECT_NE(std::string::npos, text.find("addcommoditytogroup \"Steel\" \"Commodity Groups\" \"undefined\"\n")) << text;
    EXPECT_NE(std::string::npos, text.find("addcommoditygroup \"G\" \"g\" \"Commodity Groups\"\n")) << text;
    Import("removecommodityfromgroup Steel \"Commodity Groups\"\n");
    EXPECT_FALSE(root->hasChild("Steel", QString()));
    // Read back under the root's own name, the file gives the same groups.
    root->name = kept.name;
    Load(text);
    EXPECT_TRUE(root->hasChild("Steel", QString()));
    EXPECT_EQ(root, Commodities()->findGroup("G")->parent);
    EXPECT_EQ(3u, root->children.size());
}

// A file that files a group under its own subgroup leaves it where it stands: moved there, the two
// would hold each other, cut off from the root with their members, and the save would lose them.
TEST_F(Groups, AGroupIsNeverMovedUnderItsOwnSubgroup) {
    Import("addcommoditytogroup Steel A\naddcommoditygroup B b A\naddcommoditygroup A a B\n");
    CompositeCommodityGroup* a = Commodities()->findGroup("A");
    CompositeCommodityGroup* b = Commodities()->findGroup("B");
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(Commodities()->root(), a->parent);
    EXPECT_EQ(a, b->parent);
    EXPECT_TRUE(a->hasChild("Steel", QString()));
    EXPECT_EQ("a", a->description);
    Load(Saved());
    ASSERT_NE(nullptr, Commodities()->findGroup("A"));
    EXPECT_TRUE(Commodities()->findGroup("A")->hasChild("Steel", QString()));
    EXPECT_EQ(Commodities()->findGroup("A"), Commodities()->findGroup("B")->parent);
}

TEST_F(Groups, ADefinitionAgainEmptiesOnlyTheGroupUnderThatParent) {
    Import("addcommoditygroup A \"\" \"Commodity Groups\"\naddcommoditygroup X x A\naddcommoditytogroup Steel X\n"
           "addcommoditygroup B b\naddcommoditytogroup X B\n");
    CompositeCommodityGroup* a = Commodities()->findGroup("A");
    ASSERT_NE(nullptr, a);
    EXPECT_EQ("Description of group", a->description);
    // B holds a commodity named X; defining X again under A empties A's X and leaves B's entry.
    Import("addcommoditygroup X again A\n");
    CompositeCommodityGroup* x = Commodities()->findGroup("X");
    ASSERT_NE(nullptr, x);
    EXPECT_EQ(a, x->parent);
    EXPECT_TRUE(x->children.empty());
    EXPECT_EQ("again", x->description);
    EXPECT_TRUE(Commodities()->findGroup("B")->hasChild("X", QString()));
    // Defined under another parent, an existing defined group is left where it is.
    Import("addcommoditygroup X elsewhere B\n");
    EXPECT_EQ(a, Commodities()->findGroup("X")->parent);
    // "undefined" as the id stands for none, when an entry is stored and when it is taken out.
    Import("addcommoditytogroup Iron X undefined\n");
    EXPECT_TRUE(Commodities()->findGroup("X")->hasChild("Iron", QString()));
    Import("removecommodityfromgroup Iron X undefined\n");
    EXPECT_FALSE(Commodities()->findGroup("X")->hasChild("Iron", QString()));
    Import("addcommoditytogroup Iron X\nremovecommodityfromgroup Iron X\ndeletecommoditygroup B\n");
    EXPECT_FALSE(Commodities()->findGroup("X")->hasChild("Iron", QString()));
    EXPECT_EQ(nullptr, Commodities()->findGroup("B"));
}

TEST_F(Groups, PeriodGroupsFollowTheirRules) {
    Import("addperiodgrouplevel Seasons\naddperiodgroup Spring Seasons\naddperiodtogroup P1 Spring\n"
           "addperiodgroup Early Spring\naddperiodtogroup P2 Early\n"
           "addperiodtogroup Nowhere Spring\naddperiodgroup Q Quarterly\naddperiodtogroup P3 Q\n");
    // A period already below the level is not added to it again.
    Periods()->addPeriodToGroup("Seasons", FindPeriodByName("P1"));
    EXPECT_EQ(QStringList({"P1", "P2"}), Periods()->periodNamesOfGroup("Seasons"));
    EXPECT_EQ(QStringList({"Seasons"}), Periods()->userLevelNames());
    // A level or group name that exists anywhere is refused.
    EXPECT_EQ(nullptr, Periods()->addLevel("Weekly"));
    EXPECT_EQ(nullptr, Periods()->addGroup("All", "Spring"));
    EXPECT_EQ(nullptr, Periods()->addGroup("Missing", "New"));
    EXPECT_FALSE(RenamePeriodGroup("", "Spring"));
    EXPECT_FALSE(RenamePeriodGroup("Early", "Spring"));
    EXPECT_TRUE(RenamePeriodGroup("Spring2", "Spring"));
    EXPECT_NE(nullptr, Periods()->findGroup("Spring2"));
    // A free new name is not enough: a missing group, a predefined level and the root stay as they are.
    for (const char* old : {"Missing", "Weekly", "All"}) {
        EXPECT_FALSE(RenamePeriodGroup("Renamed", old)) << old;
        EXPECT_EQ(nullptr, Periods()->findGroup("Renamed")) << old;
    }
    // Deleting a predefined level empties it and keeps it.
    Import("deleteperiodgrouplevel Quarterly\n");
    ASSERT_NE(nullptr, Periods()->findGroup("Quarterly"));
    EXPECT_TRUE(Periods()->findGroup("Quarterly")->children().empty());
    EXPECT_EQ(nullptr, Periods()->findGroup("Q"));
    // Saved right after the periods; a load starts again from the predefined levels.
    const std::string text = Saved();
    const size_t lastPeriod = text.find("addperiod <name> \"P3\"");
    const size_t level = text.find("addperiodgrouplevel \"Seasons\"");
    ASSERT_NE(std::string::npos, level);
    EXPECT_EQ(text.find('\n', lastPeriod) + 1, level);
    EXPECT_NE(std::string::npos, text.find("addperiodgroup \"Early\" \"Spring2\""));
    Load("addperiod <name> P1\n");
    EXPECT_TRUE(Periods()->userLevelNames().isEmpty());
    EXPECT_EQ(4, Periods()->levelNames().size());
}

// Deleting "All" empties the tree down to the predefined levels, empty, as a load starts it: without
// them a group or level took a predefined level's name, which the file cannot hold, and the next
// load dropped it with its periods.
TEST_F(Groups, DeletingAllLeavesThePredefinedLevels) {
    Import("addperiodgrouplevel L\naddperiodgroup G L\naddperiodgroup M Monthly\naddperiodtogroup P1 M\n"
           "deleteperiodgroup All\n"
           "addperiodgrouplevel L2\naddperiodgroup Weekly L2\naddperiodgroup Q1 Quarterly\naddperiodtogroup P2 Q1\n");
    EXPECT_EQ(QStringList({"Weekly", "Monthly", "Quarterly", "Annually", "L2"}), Periods()->levelNames());
    EXPECT_EQ(nullptr, Periods()->findGroup("G"));
    EXPECT_EQ(nullptr, Periods()->findGroup("M"));
    EXPECT_TRUE(Periods()->findGroup("Weekly")->predefined());
    EXPECT_EQ(QStringList({"P2"}), Periods()->periodNamesOfGroup("Quarterly"));
    const std::string text = Saved();
    Load(text);
    EXPECT_EQ(text, Saved());
    EXPECT_EQ(QStringList({"P2"}), Periods()->periodNamesOfGroup("Q1"));
    EXPECT_EQ(QStringList({"L2"}), Periods()->userLevelNames());
}

TEST_F(Groups, APeriodInAGroupAndInItsSubgroupSurvivesASaveAndALoad) {
    // The subgroup's leaf is saved before its parent's; the load keeps both, in their places.
    Import("addperiodgrouplevel L\naddperiodgroup G L\naddperiodgroup S G\n");
    PeriodGroupManager* m = Periods();
    m->addPeriodToGroup("G", FindPeriodByName("P1"));
    m->addPeriodToGroup("S", FindPeriodByName("P1"));
    // Added by hand, a period already below a group is not added to it again.
    m->addPeriodToGroup("G", FindPeriodByName("P1"));
    ASSERT_EQ(2, m->leafCount("G"));
    const std::string first = Saved();
    Load(first);
    EXPECT_EQ(2, Periods()->leafCount("G"));
    EXPECT_EQ(1, Periods()->leafCount("S"));
    EXPECT_EQ(first, Saved());
    // A file's line that repeats a leaf of the group itself stays refused.
    Import("addperiodtogroup P1 G\n");
    EXPECT_EQ(2, Periods()->leafCount("G"));
}

// The first periods of many groups at once are those asked group by group: a group whose first
// leaf sits in a subgroup, one whose period also opens another group, an empty group, a level, an
// unknown name and a name given twice.
TEST_F(Groups, FirstPeriodsOfGroupsInOneWalk) {
    Import("addperiodgrouplevel L\naddperiodgroup G L\naddperiodgroup S G\naddperiodtogroup P3 S\n"
           "addperiodtogroup P2 G\naddperiodgroup H L\naddperiodtogroup P2 H\naddperiodtogroup P1 H\n"
           "addperiodgroup E L\n");
    PeriodGroupManager* m = Periods();
    const QStringList names{"G", "S", "H", "E", "L", "All", "Nope", "G"};
    const std::vector<Period*> firsts = m->firstPeriodsOfGroups(names);
    ASSERT_EQ(static_cast<size_t>(names.size()), firsts.size());
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(m->firstPeriodOfGroup(names[i]), firsts[static_cast<size_t>(i)]) << names[i].toStdString();
    EXPECT_EQ(FindPeriodByName("P3"), firsts[0]);
    EXPECT_EQ(FindPeriodByName("P2"), firsts[2]);
    EXPECT_EQ(nullptr, firsts[6]);
}

// A group's tab stands for its own first period. After P1 is renamed, its leaf in G still reads
// "P1"; a new period takes the name and opens H: H's first period is the new one, not the renamed one.
TEST_F(Groups, AGroupsFirstPeriodIsItsOwnFirstLeafsAfterARename) {
    Import("addperiodgrouplevel L\naddperiodgroup G L\naddperiodgroup H L\naddperiodtogroup P1 G\n"
           "renameperiod P1 Jan\naddperiod <name> P1\naddperiodtogroup P1 H\naddperiodtogroup P2 H\n");
    PeriodGroupManager* m = Periods();
    Period* jan = FindPeriodByName("Jan");
    Period* fresh = FindPeriodByName("P1");
    ASSERT_NE(nullptr, jan);
    ASSERT_NE(nullptr, fresh);
    ASSERT_EQ((QStringList{"Jan", "P1", "P2"}), m->periodNamesOfGroup("L"));
    EXPECT_EQ(fresh, m->firstPeriodOfGroup("H"));
    EXPECT_EQ(jan, m->firstPeriodOfGroup("G"));
    EXPECT_EQ((std::vector<Period*>{fresh, jan, jan, nullptr}), m->firstPeriodsOfGroups({"H", "G", "L", "Nope"}));
    m->makeGroupCurrent("H");
    EXPECT_EQ(fresh, CurrentModelRoot()->currentPeriod);
}

TEST_F(Groups, ADeletedPeriodLeavesEveryGroup) {
    Import("addperiodgrouplevel L\naddperiodgroup G L\naddperiodtogroup P2 G\naddperiodgroup H G\n"
           "addperiodtogroup P3 H\naddperiodtogroup P2 L\n");
    // P2 stands in G and, as a direct child, in L; the leaf after it in G's list is H's group.
    Import("deleteperiod P2\n");
    EXPECT_FALSE(Periods()->groupHasPeriod("L", "P2"));
    EXPECT_FALSE(Periods()->groupHasPeriod("G", "P2"));
    EXPECT_TRUE(Periods()->groupHasPeriod("H", "P3"));
    EXPECT_EQ(1, Periods()->leafCount("L"));
}

TEST_F(Groups, ManagerOperationsOnTheTree) {
    Import("addcommoditygroup Metals m\naddcommoditygroup Steels s Metals\naddcommoditytogroup Steel Steels ST\n"
           "addcommoditytogroup Steel Metals ST\naddcommoditytogroup Iron Metals\n");
    CommodityGroupManager* m = Commodities();
    EXPECT_EQ("Group_1", m->makeUniqueName("Group", true));
    ASSERT_NE(nullptr, m->addGroup("Metals", "Group_1", "g"));
    EXPECT_EQ("Group_2", m->makeUniqueName("Group", true));
    EXPECT_EQ("Steel #1", m->makeUniqueName("Steel", false));
    EXPECT_EQ(nullptr, m->addGroup("Missing", "X", "x"));
    // The walk: the root, then pre-order; then null, and null again with the cursor released.
    QStringList walk;
    for (CommodityComponent* c = m->firstComponent(); c != nullptr; c = m->nextComponent()) walk << c->name;
    EXPECT_EQ(QStringList({m->root()->name, "Metals", "Steels", "Steel", "Steel", "Iron", "Group_1"}), walk);
    EXPECT_EQ(nullptr, m->nextComponent());
    // A renamed commodity is renamed in every group; a rename onto a name a sibling has is refused.
    EXPECT_TRUE(m->renameCommodityInGroups("Steel", "Stainless", "ST"));
    for (const char* group : {"Steels", "Metals"}) {
        SCOPED_TRACE(group);
        ASSERT_TRUE(m->findGroup(group)->hasChild(QString(), "ST"));
        EXPECT_EQ("Stainless", m->findCommodity(QString(), "ST", m->findGroup(group))->name);
    }
    // A deep copy shares nothing with its source.
    CompositeCommodityGroup copy(*m->findGroup("Metals"));
    ASSERT_EQ(m->findGroup("Metals")->children.size(), copy.children.size());
    for (size_t i = 0; i < copy.children.size(); ++i) {
        EXPECT_NE(m->findGroup("Metals")->children[i], copy.children[i]);
        EXPECT_EQ(&copy, copy.children[i]->parent);
    }
    copy.deleteAllChildren();
    EXPECT_TRUE(m->removeCommodityFromAllGroups("Stainless", "ST"));
    EXPECT_EQ(nullptr, m->findCommodity("Stainless", "ST", nullptr));
    EXPECT_FALSE(m->removeCommodityFromAllGroups("Stainless", "ST"));
    EXPECT_TRUE(m->setGroupDescription("Steels", "new"));
    EXPECT_EQ("new", m->groupDescription("Steels"));
    EXPECT_FALSE(m->setGroupDescription(m->root()->name, "root"));
    EXPECT_FALSE(m->renameGroup(m->root()->name, "R"));
    EXPECT_FALSE(m->renameGroup("Steels", "Metals"));
    EXPECT_TRUE(m->deleteGroup("Steels"));
    EXPECT_FALSE(m->deleteGroup("Steels"));
}

TEST_F(Groups, EmptyWordsAreReportedAndDropped) {
    Import("addperiodgroup \"\" Seasons\naddcommoditytogroup \"\" G\naddcommoditygroup \" \" d\n");
    EXPECT_EQ(nullptr, Commodities()->findGroup("G"));
    EXPECT_EQ(nullptr, Commodities()->findGroup(" "));
}

}  // namespace

TEST_F(Groups, ARenamedPeriodKeepsItsGroupsThroughASaveAndALoad) {
    Import("addperiodgrouplevel Halves\naddperiodgroup H1 Halves\naddperiodgroup Sub H1\n"
           "addperiodgroup Q1 Quarterly\naddperiodtogroup P1 Sub\naddperiodtogroup P2 H1\n"
           "addperiodtogroup P1 Q1\nrenameperiod P1 Week1\n");
    const std::string text = Saved();
    EXPECT_NE(std::string::npos, text.find("addperiodtogroup \"Week1\" \"Sub\"")) << text;
    EXPECT_NE(std::string::npos, text.find("addperiodtogroup \"Week1\" \"Q1\"")) << text;
    EXPECT_EQ(std::string::npos, text.find("addperiodtogroup \"P1\"")) << text;
    Load(text);
    EXPECT_TRUE(Periods()->groupHasPeriod("Sub", "Week1"));
    EXPECT_TRUE(Periods()->groupHasPeriod("Q1", "Week1"));
    EXPECT_TRUE(Periods()->groupHasPeriod("H1", "P2"));
}

// A renamed period's leaf keeps the former name; adding the period under its new name, from a
// file or by hand, finds it there all the same, so the group holds it once before and after a save.
TEST_F(Groups, ARenamedPeriodIsNotAddedTwiceToItsGroup) {
    for (const bool byHand : {false, true}) {
        Load("addperiod <name> P1\naddperiod <name> P2\naddperiodgrouplevel Halves\naddperiodgroup H1 Halves\n"
             "addperiodgroup Sub H1\naddperiodtogroup P1 H1\naddperiodtogroup P2 Sub\n");
        Import("renameperiod P1 Jan\nrenameperiod P2 Feb\n");
        if (byHand) {
            Periods()->addPeriodToGroup("H1", FindPeriodByName("Jan"));
            Periods()->addPeriodToGroup("H1", FindPeriodByName("Feb"));
        } else {
            Import("addperiodtogroup Jan H1\naddperiodtogroup Feb Sub\n");
        }
        EXPECT_EQ(2, Periods()->leafCount("H1")) << byHand;
        const std::string text = Saved();
        Load(text);
        EXPECT_EQ(2, Periods()->leafCount("H1")) << byHand;
        EXPECT_EQ((QStringList{"Feb", "Jan"}), Periods()->periodNamesOfGroup("H1")) << byHand;
        EXPECT_EQ(text, Saved()) << byHand;
    }
}

// A period stands in its groups under its present name, also after a rename from a command file
// (which leaves its leaves as they were), and a removal from a group takes the group's own leaf,
// whatever its subgroups hold.
TEST_F(Groups, APeriodLeavesItsGroupUnderItsPresentName) {
    const std::string tree = "addperiodgrouplevel Halves\naddperiodgroup H1 Halves\naddperiodgroup Sub H1\n";
    struct Case {
        const char* edits;
        QStringList inH1;  // every leaf below H1, in walk order
        QStringList inSub;
        const char* savedLine;  // written by the save, or null
        const char* notSaved;   // never written
    };
    const Case cases[] = {
        {"addperiodtogroup P1 H1\naddperiodtogroup P2 H1\nrenameperiod P1 Jan\n", {"Jan", "P2"}, {},
         "addperiodtogroup \"Jan\" \"H1\"", "addperiodtogroup \"P1\""},
        {"addperiodtogroup P1 H1\naddperiodtogroup P2 H1\nrenameperiod P1 Jan\nremoveperiodfromgroup Jan H1\n", {"P2"},
         {}, "addperiodtogroup \"P2\" \"H1\"", "addperiodtogroup \"Jan\""},
        // The former name no longer names the period.
        {"addperiodtogroup P1 H1\nrenameperiod P1 Jan\nremoveperiodfromgroup P1 H1\n", {"Jan"}, {},
         "addperiodtogroup \"Jan\" \"H1\"", nullptr},
        // A new period of the former name joins the group beside the renamed one.
        {"addperiodtogroup P1 H1\nrenameperiod P1 Jan\naddperiod <name> P1\naddperiodtogroup P1 H1\n", {"Jan", "P1"}, {},
         "addperiodtogroup \"P1\" \"H1\"", nullptr},
        // The subgroup listed first keeps its leaf; the group's own one goes.
        {"addperiodtogroup P2 Sub\naddperiodtogroup P2 H1\nremoveperiodfromgroup P2 H1\n", {"P2"}, {"P2"},
         "addperiodtogroup \"P2\" \"Sub\"", "addperiodtogroup \"P2\" \"H1\""},
        // A period only in the subgroup stays there.
        {"addperiodtogroup P3 Sub\nremoveperiodfromgroup P3 H1\n", {"P3"}, {"P3"}, "addperiodtogroup \"P3\" \"Sub\"",
         nullptr},
    };
    for (const Case& c : cases) {
        Load("addperiod <name> P1\naddperiod <name> P2\naddperiod <name> P3\n" + tree);
        Import(c.edits);
        EXPECT_EQ(c.inH1, Periods()->periodNamesOfGroup("H1")) << c.edits;
        EXPECT_EQ(c.inSub, Periods()->periodNamesOfGroup("Sub")) << c.edits;
        for (const QString& name : c.inH1) EXPECT_TRUE(Periods()->groupHasPeriod("H1", name)) << c.edits;
        const std::string text = Saved();
        EXPECT_NE(std::string::npos, text.find(c.savedLine)) << c.edits << text;
        if (c.notSaved != nullptr) {
            EXPECT_EQ(std::string::npos, text.find(c.notSaved)) << c.edits << text;
        }
        Load(text);
        EXPECT_EQ(c.inH1, Periods()->periodNamesOfGroup("H1")) << c.edits;
        EXPECT_EQ(c.inSub, Periods()->periodNamesOfGroup("Sub")) << c.edits;
    }
}

// A period group or level renamed to blanks only would be saved under a name the load trims to
// nothing and drops, with everything below it: the rename is refused.
TEST_F(Groups, APeriodGroupKeepsItsNameOverABlankOne) {
    Import("addperiodgrouplevel Halves\naddperiodgroup H1 Halves\naddperiodtogroup P1 H1\n");
    for (const QString& blank : {QString(), QString(""), QString("   "), QString("\t")}) {
        SCOPED_TRACE(blank.toStdString());
        EXPECT_FALSE(Periods()->renameGroup("Halves", blank));
        EXPECT_FALSE(Periods()->renameGroup("H1", blank));
        EXPECT_FALSE(RenamePeriodGroup(blank, "H1"));
    }
    EXPECT_EQ(QStringList{"Halves"}, Periods()->userLevelNames());
    Load(Saved());
    EXPECT_EQ(QStringList{"Halves"}, Periods()->userLevelNames());
    EXPECT_TRUE(Periods()->groupHasPeriod("H1", "P1"));
    EXPECT_TRUE(RenamePeriodGroup("First half", "H1"));
    EXPECT_TRUE(Periods()->groupHasPeriod("First half", "P1"));
}

TEST_F(Groups, AGroupPasteNeverRepeatsAGroupName) {
    // After a move the pasted group is the only one of its name; pasting it again would repeat
    // it, or, once it is renamed, its subgroup's name.
    struct Case {
        const char* label;
        const char* renameMoved;  // null: kept
    };
    const Case cases[] = {{"the group's own name", nullptr}, {"a subgroup's name", "X2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Load("addperiod <name> P1\naddcommodity <name> Steel\naddcommodity <name> Coke\n"
             "addcommoditygroup P p\naddcommoditygroup Q q\naddcommoditygroup R r\n"
             "addcommoditygroup X x P\naddcommoditygroup Inner i X\n"
             "addcommoditytogroup Coke X\naddcommoditytogroup Steel Inner\n");
        CommodityGroupManager* m = Commodities();
        ASSERT_NE(nullptr, m->copyGroupToClipboard("X"));
        // The cut's first paste moves: its source is still in place until the panel takes it.
        ASSERT_TRUE(m->paste("Q"));
        ASSERT_TRUE(m->takeCommodityFromGroup("X", "P"));
        const QString moved = c.renameMoved != nullptr ? QString::fromLatin1(c.renameMoved) : QStringLiteral("X");
        if (c.renameMoved != nullptr) {
            ASSERT_TRUE(m->renameGroup("X", moved));
        }
        EXPECT_FALSE(m->paste("R"));
        EXPECT_TRUE(m->findGroup("R")->children.empty());
        QStringList groups;
        for (CommodityComponent* g = m->firstComponent(); g != nullptr; g = m->nextComponent())
            if (g->isGroup()) groups << g->name;
        EXPECT_EQ(QStringList({m->root()->name, "P", "Q", moved, "Inner", "R"}), groups);

        // Every member comes back from the file.
        Load(Saved());
        CompositeCommodityGroup* x = m->findGroup(moved);
        ASSERT_NE(nullptr, x);
        EXPECT_EQ(m->findGroup("Q"), x->parent);
        EXPECT_TRUE(x->hasChild("Coke", QString()));
        ASSERT_NE(nullptr, m->findGroup("Inner"));
        EXPECT_TRUE(m->findGroup("Inner")->hasChild("Steel", QString()));
        CommodityClipboard::instance()->clear();
    }
}

TEST_F(Groups, ACommodityGroupKeepsItsNameOverABlankOne) {
    Import("addcommoditygroup G g\naddcommoditytogroup Steel G\n");
    for (const QString& blank : {QString(), QString(""), QString("   ")}) {
        SCOPED_TRACE(blank.toStdString());
        EXPECT_FALSE(Commodities()->renameGroup("G", blank));
        EXPECT_FALSE(Commodities()->renameGroupAndItem("G", blank));
        ASSERT_NE(nullptr, Commodities()->findGroup("G"));
        EXPECT_TRUE(Commodities()->findGroup("G")->hasChild("Steel", QString()));
    }
    EXPECT_NE(std::string::npos, Saved().find("addcommoditytogroup \"Steel\" \"G\""));
}

// The file writes a double quote in a group name as a single quote: a name that is another group's
// in that form (blanks around it too) would reload as that group, with the members of both. The
// managers refuse it however it comes, and the file gives back every group with its members.
TEST_F(Groups, AGroupNameThatTheFileWritesAsAnothersIsRefused) {
    Import("addperiodgrouplevel Halves\naddperiodgroup \"H'1\" Halves\naddperiodgroup H2 Halves\n"
           "addperiodtogroup P1 \"H'1\"\naddperiodtogroup P2 H2\n"
           "addcommoditygroup \"G'1\" g\naddcommoditygroup G2 g\naddcommoditytogroup Steel G2\n");
    for (const char* name : {"H\"1", " H\"1 "}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Periods()->renameGroup("H2", name));
        EXPECT_FALSE(RenamePeriodGroup(name, "H2"));
        EXPECT_EQ(nullptr, Periods()->addGroup("Halves", name));
        EXPECT_EQ(nullptr, Periods()->addLevel(name));
    }
    for (const char* name : {"G\"1", " G\"1 "}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Commodities()->renameGroup("G2", name));
        EXPECT_FALSE(Commodities()->renameGroupAndItem("G2", name));
    }
    // A group's own name, a double quote in place of its single one, is no clash.
    EXPECT_TRUE(Periods()->renameGroup("H'1", "H\"1"));
    EXPECT_TRUE(Commodities()->renameGroup("G'1", "G\"1"));
    Load(Saved());
    EXPECT_EQ(QStringList({"P1"}), Periods()->periodNamesOfGroup("H'1"));
    EXPECT_EQ(QStringList({"P2"}), Periods()->periodNamesOfGroup("H2"));
    ASSERT_NE(nullptr, Commodities()->findGroup("G2"));
    EXPECT_TRUE(Commodities()->findGroup("G2")->hasChild("Steel", QString()));
    EXPECT_NE(nullptr, Commodities()->findGroup("G'1"));
}

// A command file's rename or deletion of a commodity reaches its group entries: after a save and a
// load the renamed commodity is still in its groups, and a deleted one is in none.
TEST_F(Groups, CommodityRecordsKeepTheGroupsInStep) {
    Import("addcommodity <name> Coke <commodityId> C9\naddcommodity <name> Iron\naddcommodity <name> Tin\n"
           "addcommoditygroup Metals m\naddcommoditygroup Fuel f\naddcommoditytogroup Steel Metals\n"
           "addcommoditytogroup Iron Metals\naddcommoditytogroup Coke Fuel C9\naddcommoditytogroup Steel Fuel\n"
           "renamecommodity Steel Steel2\nrenamecommodity Coke Coal C9\ndeletecommodity Iron\n"
           "renamecommodity Steel2 Tin\n");  // refused: Tin is taken
    const std::string text = Saved();
    EXPECT_EQ(std::string::npos, text.find("addcommoditytogroup \"Steel\"")) << text;
    EXPECT_EQ(std::string::npos, text.find("addcommoditytogroup \"Iron\"")) << text;
    Load(text);
    auto has = [](const char* group, const char* name, const char* id) {
        return Commodities()->findGroup(group) != nullptr && Commodities()->findGroup(group)->hasChild(name, id);
    };
    EXPECT_TRUE(has("Metals", "Steel2", ""));
    EXPECT_TRUE(has("Fuel", "Steel2", ""));
    EXPECT_TRUE(has("Fuel", "Coal", "C9"));
    EXPECT_FALSE(has("Fuel", "Coke", ""));
    EXPECT_FALSE(has("Metals", "Iron", ""));
    EXPECT_FALSE(has("Metals", "Tin", ""));
}

// A report file is read into a pattern of its own: its group records, and its commodity renames and
// deletions, leave the model's groups as they are, whether it is a report or another model's file.
TEST_F(Groups, AReportFileLeavesTheModelsGroupsAlone) {
    Import("addcommodity <name> Coke\naddcommoditygroup Inputs raw\naddcommoditytogroup Steel Inputs\n"
           "addcommoditytogroup Coke Inputs\naddperiodgrouplevel Halves\naddperiodgroup H1 Halves\n"
           "addperiodtogroup P1 H1\naddperiodtogroup P2 H1\n");
    auto groupLines = [](const std::string& text) {
        std::string lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("addcommoditygroup", 0) == 0 || line.rfind("addcommoditytogroup", 0) == 0 ||
                line.rfind("addperiodgroup", 0) == 0 || line.rfind("addperiodtogroup", 0) == 0)
                lines += line + "\n";
        return lines;
    };
    const std::string before = groupLines(Saved());
    ASSERT_NE(std::string::npos, before.find("addcommoditytogroup \"Coke\" \"Inputs\"")) << before;
    ASSERT_NE(std::string::npos, before.find("addperiodtogroup \"P2\" \"H1\"")) << before;
    const fs::path report = dir / "other.smt";
    std::ofstream(report) << "addperiod <name> P1\naddperiod <name> P2\naddcommodity <name> Steel\n"
                             "addcommodity <name> Coke\n"
                             "addcommoditygroup Inputs other\naddcommoditytogroup Sand Inputs\n"
                             "removecommodityfromgroup Steel Inputs\ndeletecommoditygroup Inputs\n"
                             "addperiodgrouplevel Quarters\naddperiodgroup Q1 Quarters\naddperiodtogroup P1 Q1\n"
                             "removeperiodfromgroup P1 H1\ndeleteperiodgrouplevel Halves\ndeleteperiodgroup H1\n"
                             "renamecommodity Steel Iron\ndeletecommodity Coke\n";
    std::string name = report.string();
    char keyword[] = "loadsmartgraph";
    char* argv[] = {keyword, name.data()};
    ASSERT_EQ(1, FExecute(script::kLoadSmartGraph, 2, argv));
    EXPECT_EQ(before, groupLines(Saved()));
    EXPECT_EQ(nullptr, Periods()->findGroup("Quarters"));
    EXPECT_EQ("raw", Commodities()->groupDescription("Inputs"));
    char unload[] = "unloadsmartgraphs";
    char* none[] = {unload};
    FExecute(script::kUnloadSmartGraphs, 1, none);
}

// "undefined" in the id place of a removal means no id, as it does in the lines the save writes.
TEST_F(Groups, ACommodityLeavesItsGroupWithOrWithoutAnId) {
    struct Case {
        const char* removal;
        bool steelStays, cokeStays;
    };
    const Case cases[] = {
        {"removecommodityfromgroup Steel G undefined\n", false, true},
        {"removecommodityfromgroup Steel G\n", false, true},
        {"removecommodityfromgroup Coke G C9\n", true, false},
        {"removecommodityfromgroup Coke G undefined\n", true, true},  // Coke is known by its id
        {"removecommodityfromgroup Steel Missing undefined\n", true, true},
    };
    for (const Case& c : cases) {
        Load("addperiod <name> P1\naddcommodity <name> Steel\naddcommodity <name> Coke <commodityId> C9\n"
             "addcommoditygroup G g\naddcommoditytogroup Steel G undefined\naddcommoditytogroup Coke G C9\n");
        Import(c.removal);
        const std::string text = Saved();
        EXPECT_EQ(c.steelStays, text.find("addcommoditytogroup \"Steel\" \"G\" \"undefined\"") != std::string::npos)
            << c.removal << text;
        EXPECT_EQ(c.cokeStays, text.find("addcommoditytogroup \"Coke\" \"G\" \"C9\"") != std::string::npos)
            << c.removal << text;
    }
}

// Two commodities may share a name when one of them has an id. Group entries follow each one's key,
// the id or the name when it has none: a record about one of them never touches the other's
// entries, and after a save and a load the groups hold exactly the entries of the commodities left.
TEST_F(Groups, TwoCommoditiesOfOneNameKeepTheirOwnGroupEntries) {
    const std::string steels = "addcommodity <name> Steel\naddcommodity <name> Steel <commodityId> ID4\n"
                               "addcommoditygroup G g\naddcommoditygroup H h\n";
    const std::string ores = "addcommodity <name> Ore <commodityId> ID0\naddcommodity <name> Steel\n"
                             "addcommoditygroup G4 g\naddcommoditytogroup Ore G4 ID0\n"
                             "addcommoditytogroup Steel G4 undefined\n";
    struct Case {
        const char* label;
        std::string model;
        const char* import;
        std::vector<std::string> entries;  // the saved "addcommoditytogroup" lines, in order
    };
    const Case cases[] = {
        {"the one without an id is deleted", steels + "addcommoditytogroup Steel G ID4\naddcommoditytogroup Steel H ID4\n",
         "deletecommodity \"Steel\" \"\"\n",
         {"\"Steel\" \"G\" \"ID4\"", "\"Steel\" \"H\" \"ID4\""}},
        {"the one with an id is deleted",
         steels + "addcommoditytogroup Steel G ID4\naddcommoditytogroup Steel G undefined\n",
         "deletecommodity \"Steel\" \"ID4\"\n", {"\"Steel\" \"G\" \"undefined\""}},
        {"the one without an id joins a group holding the other", steels + "addcommoditytogroup Steel G ID4\n",
         "addcommoditytogroup Steel G undefined\naddcommoditytogroup Steel G undefined\n",
         {"\"Steel\" \"G\" \"ID4\"", "\"Steel\" \"G\" \"undefined\""}},
        {"the one without an id leaves a group holding both",
         steels + "addcommoditytogroup Steel G ID4\naddcommoditytogroup Steel G undefined\n",
         "removecommodityfromgroup Steel G\n", {"\"Steel\" \"G\" \"ID4\""}},
        {"the one without an id takes the other's name", ores, "renamecommodity \"Steel\" \"Ore\" \"\"\n",
         {"\"Ore\" \"G4\" \"ID0\"", "\"Ore\" \"G4\" \"undefined\""}},
        {"the one with an id takes the other's name", ores, "renamecommodity \"Ore\" \"Steel\" \"ID0\"\n",
         {"\"Steel\" \"G4\" \"ID0\"", "\"Steel\" \"G4\" \"undefined\""}},
        {"one of two of one name is renamed",
         steels + "addcommoditytogroup Steel G ID4\naddcommoditytogroup Steel G undefined\n",
         "renamecommodity \"Steel\" \"Iron\" \"\"\n",
         {"\"Steel\" \"G\" \"ID4\"", "\"Iron\" \"G\" \"undefined\""}},
    };
    auto entries = [](const std::string& text) {
        std::vector<std::string> lines;
        const std::string keyword = "addcommoditytogroup ";
        for (size_t at = text.find(keyword); at != std::string::npos; at = text.find(keyword, at + 1))
            lines.push_back(text.substr(at + keyword.size(), text.find('\n', at) - at - keyword.size()));
        return lines;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Load(c.model);
        Import(c.import);
        const std::string saved = Saved();
        EXPECT_EQ(c.entries, entries(saved)) << saved;
        Load(saved);
        EXPECT_EQ(c.entries, entries(Saved()));
    }
}

namespace {

struct TreeLeaf : ModelTreeComponent {
    explicit TreeLeaf(const char* name) : ModelTreeComponent(QString::fromUtf8(name)) {}
    void save(SaveFileManager*) override {}
};
struct TreeGroup : ModelTreeGroup {
    explicit TreeGroup(const char* name) : ModelTreeGroup(QString::fromUtf8(name), QString()) {}
    void save(SaveFileManager*) override {}
};

QStringList Names(const QList<ModelTreeComponent*>& list) {
    QStringList names;
    for (const ModelTreeComponent* c : list) names << c->name();
    return names;
}

}  // namespace

// The unique leaves of a tree: in the order of a walk leaf by leaf, the first leaf of each name,
// groups left out, and names already in the list not taken again.
TEST(ModelTree, UniqueLeavesKeepTheFirstOfEachNameInWalkOrder) {
    TreeGroup root("root"), inner("inner"), empty("empty");
    TreeLeaf a("A"), b("B"), c("C"), d("D"), a2("A"), b2("B"), e("E");
    inner.add(&b);
    inner.add(&a2);
    inner.add(&c);
    for (ModelTreeComponent* child : std::initializer_list<ModelTreeComponent*>{&a, &inner, &empty, &b2, &d})
        root.add(child);
    QList<ModelTreeComponent*> unique;
    root.collectUniqueLeaves(unique);
    EXPECT_EQ(QStringList({"A", "B", "C", "D"}), Names(unique));
    EXPECT_EQ(&a, unique[0]);
    EXPECT_EQ(&b, unique[1]);
    QList<ModelTreeComponent*> given{&e, &c};
    root.collectUniqueLeaves(given);
    EXPECT_EQ(QStringList({"E", "C", "A", "B", "D"}), Names(given));
    QList<ModelTreeComponent*> all;
    root.collectLeaves(all);
    EXPECT_EQ(QStringList({"A", "B", "A", "C", "B", "D"}), Names(all));
}
