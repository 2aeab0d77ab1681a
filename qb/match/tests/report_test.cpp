// Report queries: the model tree family and report items, the report query manager, the pattern
// decomposition and search on small fixtures with known occurrences, the field override table and
// segment rules, the pattern records read, refused and written again, and the data editor start.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

#include "console/graphmode.h"
#include "console/tests/filesizelimit.h"
#include "console/hooks.h"
#include "console/log.h"
#include "console/starttables.h"
#include "console/processmanager.h"
#include "kernel/create.h"
#include "kernel/fields.h"
#include "kernel/fieldvariants.h"
#include "kernel/lpindex.h"
#include "kernel/ls.h"
#include "kernel/matchrecords.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "console/paths.h"
#include "kernel/noderecords.h"
#include "kernel/nodeuom.h"
#include "kernel/uom.h"
#include "kernel/walkers.h"
#include "match/fieldoverrides.h"
#include "match/matchmgt.h"
#include "match/querymanager.h"
#include "match/reportcommands.h"
#include "match/smartoutput.h"
#include "symfile/filekind.h"
#include "symfile/filemanager.h"
#include "symfile/modelroots.h"
#include "symfile/symkeywords.h"
#include "symfile/symline.h"
#include "symfile/symlookup.h"
#include "symfile/symmatchrecords.h"
#include "symfile/symreader.h"
#include "symfile/symsave.h"
#include "kernel/tagtable.h"
#include "symfile/tests/liveroots.h"
#include "symfile/tests/symtest_util.h"
#include "match/tests/matchtest_util.h"

namespace fs = std::filesystem;

namespace {

std::string Data(const char* name) { return std::string(TAV_TESTDATA_DIR) + "/reports/" + name; }

class ReportTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        symtest::InitModelTables();
        LPIndexTableInit(LPIndexDeclaration);
        BuildFieldListVariants();
        SSDataInit();
        CTDataInit();
        RegisterReportQueryCommands();
    }
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tavreport_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        CloseLogForTests();
        InitLog((dir_ / "t.log").c_str());
        GraphModeManager::instance()->mode = kGraphModeFlow;
        CreateModelRoot(model_);
        SetCurrentModelRoot(model_);
        SetFirstPeriodReplaceable(true);
        symtest::LoadModelFile(model_, Data("model.sym"));
        SetFirstPeriodReplaceable(false);
        ModelQueryManager::instance()->setMainRoot(model_);
        ModelQueryManager::instance()->setQueryOutputFileName(QString::fromStdString((dir_ / "t.smart").string()));
    }
    void TearDown() override {
        ModelQueryManager::resetForTests();
        SetCurrentModelRoot(nullptr);
        DestroyModelRoot(model_);
        GraphModeManager::instance()->mode = kGraphModeFlow;
        CloseLogForTests();
        fs::remove_all(dir_);
    }
    // A report query of the tree whose pattern is read from the fixture file.
    // A copy of "sup.smt" under a name no report lists.
    QString UnlistedCopy() {
        fs::copy_file(Data("sup.smt"), dir_ / "other.smt");
        return QString::fromStdString((dir_ / "other.smt").string());
    }
    ModelQuery* Load(const char* file) {
        ModelQuery* q = ModelQueryManager::instance()->addQueryToGroup("Reports", QString::fromStdString(Data(file)),
                                                                       file, true, false);
        EXPECT_NE(q, nullptr);
        return q;
    }
    // The same opened for editing in Report mode (its pattern then the current model root).
    ModelQuery* LoadEditing(const char* file) {
        ModelQuery* q = Load(file);
        if (!q) return nullptr;
        GraphModeManager::instance()->mode = kGraphModeReport;
        ModelQueryManager::instance()->openQuery(q);
        return q;
    }
    // The same with its pattern opened, as a run finds it; the model is current again.
    ModelQuery* LoadOpened(const char* file) {
        ModelQuery* q = Load(file);
        GraphModeManager::instance()->mode = kGraphModeReport;
        Root* loaded = nullptr;
        EXPECT_TRUE(OpenReportFile(q->name(), &loaded));
        DestroyModelRoot(q->root);
        q->root = loaded;
        q->loaded = true;
        GraphModeManager::instance()->mode = kGraphModeFlow;
        SetCurrentModelRoot(model_);
        return q;
    }
    std::string Run(const std::vector<const char*>& files) {
        QList<ModelQuery*> list;
        for (const char* f : files) list.append(LoadOpened(f));
        EXPECT_TRUE(MatchMGT::instance()->applyMgtList(list, false, false));
        return symtest::ReadFileText(dir_ / "t.smart");
    }
    static int Tuples(const std::string& text) {
        int n = 0;
        for (size_t at = text.find("### "); at != std::string::npos; at = text.find("### ", at + 1)) ++n;
        return n;
    }
    std::string Log() { return symtest::ReadFileText(dir_ / "t.log"); }
    // A stand-in data editor (QORBHOME's "bin/DISP.exe" under the test's folder) running the shell
    // script body, and the application object the process manager needs, when there is none yet.
    std::unique_ptr<QCoreApplication> StandInEditor(const std::string& body) {
        const fs::path home = dir_ / "home";
        fs::create_directories(home / "bin");
        std::ofstream(home / "bin" / "DISP.exe") << "#!/bin/sh\n" << body;
        fs::permissions(home / "bin" / "DISP.exe", fs::perms::owner_all);
        setenv("QORBHOME", home.c_str(), 1);
        static int argc = 1;
        static char name[] = "report_test";
        static char* argv[] = {name, nullptr};
        if (QCoreApplication::instance() != nullptr) return nullptr;
        return std::make_unique<QCoreApplication>(argc, argv);
    }

    fs::path dir_;
    Root* model_ = nullptr;
};

// ---- The tree family.

TEST_F(ReportTest, IteratorsOverSharedLeavesAndEmptyGroups) {
    auto* root = new ModelQueryGroup("Reports", "Root");
    std::unique_ptr<ModelTreeIterator> all(root->createIterator());
    all->first();
    EXPECT_EQ(all->currentItem(), root);
    all->next();
    EXPECT_TRUE(all->isDone());
    EXPECT_EQ(all->currentItem(), nullptr);
    std::unique_ptr<ModelTreeLeafIterator> leaves(root->createLeafIterator());
    leaves->first();
    EXPECT_TRUE(leaves->isDone());

    auto* a = new ModelQueryGroup("A", "");
    auto* b = new ModelQueryGroup("B", "");
    auto* shared = new ModelQuery("/r/x.smt");
    auto* other = new ModelQuery("/r/x.smt");  // another item with the same path
    ASSERT_TRUE(root->add(a));
    ASSERT_TRUE(root->add(b));
    ASSERT_TRUE(a->add(shared));
    ASSERT_TRUE(b->add(shared));
    EXPECT_FALSE(b->add(shared));
    ASSERT_TRUE(b->add(other));
    EXPECT_EQ(shared->parentCount(), 2);
    auto count = [](ComponentIterator* it) {
        int n = 0;
        for (it->first(); !it->isDone(); it->next()) ++n;
        return n;
    };
    EXPECT_EQ(count(all.get()), 6);  // root, A, x, B, x, x
    EXPECT_EQ(count(leaves.get()), 3);
    std::unique_ptr<ModelTreeUniqueLeafIterator> unique(root->createUniqueLeafIterator());
    unique->first();
    EXPECT_EQ(unique->currentItem(), shared);
    EXPECT_EQ(count(unique.get()), 1);
    EXPECT_EQ(root->findGroup("B"), b);
    EXPECT_EQ(root->findGroup("/r/x.smt"), nullptr);  // leaves never answer

    // removeComponent finds by name: the first child of that name goes; only orphans are deleted.
    EXPECT_TRUE(b->removeComponent(other, true));
    EXPECT_EQ(shared->parentCount(), 1);
    ASSERT_EQ(b->childCount(), 1);
    EXPECT_EQ(b->childAt(0), other);
    EXPECT_FALSE(b->remove(static_cast<const char*>(nullptr), true));
    EXPECT_TRUE(b->remove("nothing", true));
    EXPECT_EQ(b->childCount(), 1);
    // A shared item deleted with one group leaves no dangling entry in the other.
    ASSERT_TRUE(b->add(shared));
    a->deleteChildren();
    EXPECT_EQ(a->childCount(), 0);
    ASSERT_EQ(b->childCount(), 1);
    EXPECT_EQ(b->childAt(0), other);
    root->deleteDescendants();
    EXPECT_EQ(root->childCount(), 0);
    delete root;
}

TEST_F(ReportTest, RenamingReportFilesInATree) {
    ModelQueryGroup root("Reports", "Root");
    auto* g = new ModelQueryGroup("G", "");
    auto* q = new ModelQuery("/r/a.smt");
    auto* taken = new ModelQuery("/r/b.smt");
    root.add(g);
    g->add(q);
    root.add(taken);
    EXPECT_FALSE(root.renameChildFile("/r/a.smt", "/r/b.smt"));
    EXPECT_EQ(q->name(), "/r/a.smt");
    EXPECT_TRUE(root.renameChildFile("/r/a.smt", "c.smt"));
    EXPECT_EQ(q->name(), "/r/c.smt");
    EXPECT_TRUE(q->isUntitled() == false);
    q->setName("/r/untitled_3.smt");
    EXPECT_TRUE(q->isUntitled());
    q->setName("/r/my_untitled.smt");
    EXPECT_FALSE(q->isUntitled());
    root.deleteDescendants();
}

// ---- The manager.

TEST_F(ReportTest, GroupsNamesAndTheSavedLines) {
    ModelQueryManager* m = ModelQueryManager::instance();
    EXPECT_EQ(m->addGroup("Nope", "G", "", false), nullptr);
    ASSERT_NE(m->addGroup("Reports", "Plans", "weekly", false), nullptr);
    ASSERT_NE(m->addGroup("Plans", "Sub", "", false), nullptr);
    EXPECT_FALSE(m->renameGroup("Reports", "X"));
    EXPECT_FALSE(m->renameGroup("Sub", "Plans"));
    EXPECT_EQ(m->getGroupQueryCount("Nope"), -1);
    EXPECT_EQ(m->getGroupDescription("Nope"), QString());
    ModelQuery* q = m->addQueryToGroup("Plans", "/r/p.smt", "Plan", true, false);
    ASSERT_NE(q, nullptr);
    ASSERT_NE(m->addQueryToGroup("Sub", "/r/p1.smt", "Plan", true, false), nullptr);
    EXPECT_EQ(m->findQuery("/r/p1.smt")->displayName, "Plan_1");
    EXPECT_EQ(m->makeUniqueDisplayName("Plan"), "Plan_2");
    ASSERT_NE(m->addQueryToGroup("Sub", "/r/p.smt", "ignored", false, false), nullptr);  // the same item again
    EXPECT_EQ(q->parentCount(), 2);
    ASSERT_NE(m->addQueryToGroup("Lanes", "/r/l.smt", "l", false, false), nullptr);
    EXPECT_EQ(m->getGroupDescription("Lanes"), "Undefined_Group");

    const fs::path file = dir_ / "tree.sym";
    {
        StandardSaveFileManager manager;
        ASSERT_TRUE(manager.openFile(file.c_str()));
        m->saveQueries(&manager);
        ASSERT_TRUE(manager.commit());
    }
    EXPECT_EQ(symtest::ReadFileText(file),
              "addreportgroup <group> \"Plans\" <groupdesc> \"weekly\"\n"
              "addreportgroup <group> \"Sub\" <groupdesc> \"\"\n"
              "addreporttogroup <reportname> \"/r/p1.smt\" <displayName> \"Plan_1\" <group> \"Sub\" <active> \"true\"\n"
              "addreporttogroup <reportname> \"/r/p.smt\" <displayName> \"Plan\" <group> \"Sub\" <active> \"true\"\n"
              "addreporttogroup <reportname> \"/r/p.smt\" <displayName> \"Plan\" <group> \"Plans\" <active> \"true\"\n"
              "addreportgroup <group> \"Lanes\" <groupdesc> \"Undefined_Group\"\n"
              "addreporttogroup <reportname> \"/r/l.smt\" <displayName> \"l\" <group> \"Lanes\" <active> \"false\"\n");

    // Removing from one group keeps the item in the other; deleting that group deletes it.
    EXPECT_TRUE(m->removeQueryFromGroup("/r/p.smt", "Plans"));
    EXPECT_FALSE(m->removeQueryFromGroup("/r/p.smt", "Plans"));
    EXPECT_TRUE(m->containsQuery("/r/p.smt"));
    EXPECT_TRUE(m->deleteGroup("Plans"));
    EXPECT_FALSE(m->containsQuery("/r/p.smt"));
    EXPECT_FALSE(m->deleteGroup("Reports"));
}

// A report saved as another file takes that file's name, unless another report goes by it already:
// then the unique form, so that the look-ups by display name still tell the two apart. Another
// report that goes by the old file's name keeps its own.
TEST_F(ReportTest, AReportFileRenamedToAnotherReportsNameTakesAUniqueName) {
    ModelQueryManager* m = ModelQueryManager::instance();
    ModelQuery* a = m->addQueryToGroup("Reports", "/r/a.smt", "a", true, false);
    ModelQuery* b = m->addQueryToGroup("Reports", "/s/b.smt", "b", true, false);
    ModelQuery* c = m->addQueryToGroup("Reports", "/s/c.smt", "c", true, false);
    ASSERT_TRUE(a && b && c);
    ASSERT_TRUE(m->renameQueryFile("/r/a.smt", "/t/b.smt"));
    EXPECT_EQ(a->name(), "/t/b.smt");
    EXPECT_EQ(a->displayName, "b_1");
    EXPECT_EQ(b->displayName, "b");
    EXPECT_EQ(m->findQueryByDisplayName("b"), b);
    EXPECT_EQ(m->getCurrentQueryName(), "/t/b.smt");
    EXPECT_NE(Log().find("Display name \"b\" already exists.  Another display name was generated: \"b_1\""),
              std::string::npos);
    // The same name in another folder: the report keeps the name it has.
    ASSERT_TRUE(m->renameQueryFile("/s/c.smt", "/u/c.smt"));
    EXPECT_EQ(c->displayName, "c");
    // The file of "b_1" renamed to "d.smt": "b", named as the old file, is another report and stays.
    ASSERT_TRUE(m->renameQueryFile("/t/b.smt", "/t/d.smt"));
    EXPECT_EQ(b->displayName, "b");
    EXPECT_EQ(a->displayName, "b_1");
    m->closeCurrentQuery();
}

TEST_F(ReportTest, UntitledPathsSkipFilesOnDisk) {
    SetModelDir(dir_.c_str());
    std::ofstream(dir_ / "untitled_1.smt") << "";
    const QString path = ModelQueryManager::instance()->makeUntitledQueryPath();
    EXPECT_EQ(path.toStdString(), (dir_ / "untitled_2.smt").string());
    SetFileKind(kFileKindModel);
}

// ---- Matching.

TEST_F(ReportTest, OneSupplyNodeGivesOneTuplePerSupplyAndPeriod) {
    const std::string out = Run({"sup.smt"});
    EXPECT_EQ(Tuples(out), 6);
    EXPECT_NE(out.find("FieldNames:Max\tSupplier\t\n"), std::string::npos) << out;
}

TEST_F(ReportTest, ArcPathsAndParallelArcs) {
    EXPECT_EQ(Tuples(Run({"path.smt"})), 4);  // S1 and S2 feed D1, two periods
    // A second arc from S2 to D1 gives no second occurrence of a pattern whose ends are bound.
    auto* pattern = MatchMGT::instance();
    ModelQuery* q = ModelQueryManager::instance()->findQueryByDisplayName("path.smt");
    ASSERT_NE(q, nullptr);
    const std::vector<PatternPath>& paths = pattern->decomposePattern(q->root);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0].elements.size(), 3u);
}

TEST_F(ReportTest, DisconnectedPatternsPairEveryTwoSupplies) {
    // Two isolated Supply nodes: each ordered pair of different supplies, in both periods.
    EXPECT_EQ(Tuples(Run({"pair.smt"})), 3 * 2 * 2);
}

TEST_F(ReportTest, AnUnknownOverrideStopsOnlyItsReportQuery) {
    const std::string out = Run({"bad.smt", "loc.smt"});
    const size_t bad = out.find("End of output for smart graph: " + Data("bad.smt"));
    ASSERT_NE(bad, std::string::npos);
    EXPECT_EQ(out.substr(0, bad).find("###"), std::string::npos);
    EXPECT_EQ(Tuples(out), 6);
    EXPECT_NE(out.find("East\tS3\t### ,,"), std::string::npos) << out;
    EXPECT_NE(Log().find("Unknown field override \"foo\""), std::string::npos);
}

TEST_F(ReportTest, ARunPutsRootModeFlagsAndModifiedFlagBack) {
    ModelQuery* q = LoadOpened("sup.smt");
    Root* loaded = q->root;
    ASSERT_NE(loaded, nullptr);
    GraphModeManager::instance()->mode = kGraphModeReport;
    // A report query open for editing: its root is current while the run works on the model.
    SetCurrentModelRoot(loaded);
    model_->displayOptions = 0x100000 | 0x20 | 0x01;
    SetModelModified(true);
    EXPECT_TRUE(MatchMGT::instance()->applyMgtList({q}, false, false));
    EXPECT_EQ(CurrentModelRoot(), loaded);
    EXPECT_EQ(model_->displayOptions, 0x100000u | 0x20u | 0x01u);
    EXPECT_TRUE(IsModelModified());
    EXPECT_EQ(Tuples(symtest::ReadFileText(dir_ / "t.smart")), 6);
    SetCurrentModelRoot(model_);
    GraphModeManager::instance()->mode = kGraphModeFlow;
}

// A report in another unit reads the model in it and leaves it exactly as it was: the values are
// not converted back (which is off by the rounding), and an object whose unit its commodity does
// not list keeps that unit.
TEST_F(ReportTest, AReportInAnotherUnitLeavesTheModelAsItWas) {
    symtest::LoadModelFile(model_, symtest::WriteModelText(dir_,
                                                           "adduom kg\nadduom t\nadduom lb\n"
                                                           "addcommodity <name> Ore <planningUom> kg\n"
                                                           "adduomtocommodity <commodityName> Ore <uom> t <uomFactor> 1 "
                                                           "<planningFactor> 1000\n"
                                                           "addnode <type> Supply <name> T1 <max> 0.3 <cost> 0.9\n"
                                                           "addnode <type> Supply <name> Stale <max> 7 <cost> 0.9\n"
                                                           "addattach <node> T1 <commodity> Ore <in> False\n"
                                                           "addattach <node> Stale <commodity> Ore <in> False\n"));
    Node* t1 = FindNodeByName(model_->topGraph, "T1", nullptr);
    Node* stale = FindNodeByName(model_->topGraph, "Stale", nullptr);
    ASSERT_NE(t1, nullptr);
    ASSERT_NE(stale, nullptr);
    ASSERT_TRUE(ChangeObjUom(*UOMManager::instance(), &t1->base.base.base, "t", false));
    LSSetString(&stale->uom, "lb");
    auto* bucket = reinterpret_cast<SupplyBkt*>(t1->firstBucket);
    bucket->max = 0.3;
    bucket->cost = bucket->costInCurrency = bucket->riskCost = 0.9;
    std::vector<SupplyBkt> before;
    for (auto* b = bucket; b; b = reinterpret_cast<SupplyBkt*>(reinterpret_cast<Bucket*>(b)->base.base.next)) before.push_back(*b);

    const std::string out = Run({"units.smt"});
    EXPECT_NE(out.find("0.0009000000\t300.0000000000\tT1\tkg\t###"), std::string::npos) << out;
    EXPECT_STREQ(t1->uom, "t");
    EXPECT_STREQ(stale->uom, "lb");
    size_t k = 0;
    for (auto* b = bucket; b; b = reinterpret_cast<SupplyBkt*>(reinterpret_cast<Bucket*>(b)->base.base.next), ++k) {
        ASSERT_LT(k, before.size());
        for (double SupplyBkt::*f : {&SupplyBkt::max, &SupplyBkt::cost, &SupplyBkt::costInCurrency,
                                     &SupplyBkt::riskCost, &SupplyBkt::underCost, &SupplyBkt::overCost})
            EXPECT_EQ(b->*f, before[k].*f) << k;
    }
}

// A window step that shows the model again while a report file is read (the model tree's root switch)
// leaves the file's pattern the loaded one; only a "new" record's fresh pattern replaces it.
Root* g_shownDuringLoad = nullptr;
bool ShowModelDuringLoad(Root*, int, char**) {
    SetCurrentModelRoot(g_shownDuringLoad);
    return true;
}

TEST_F(ReportTest, TheModelShownWhileAReportIsReadIsNotTakenForItsPattern) {
    SymRegisterCommand(SymCommand{"showmodelduringload", ShowModelDuringLoad});
    g_shownDuringLoad = model_;
    const fs::path file = dir_ / "switch.smt";
    fs::copy_file(Data("sup.smt"), file);
    std::ofstream(file, std::ios::app) << "showmodelduringload\n";
    for (const bool withNew : {false, true}) {
        SCOPED_TRACE(withNew ? "with a new record" : "without");
        if (withNew) {
            std::ofstream out(file, std::ios::app);
            out << "new\n";
            std::ifstream in(Data("sup.smt"));
            out << in.rdbuf();
        }
        LiveRoots roots;
        Root* loaded = nullptr;
        ASSERT_TRUE(OpenReportFile(QString::fromStdString(file.string()), &loaded));
        ASSERT_NE(loaded, nullptr);
        EXPECT_NE(loaded, model_);
        EXPECT_TRUE(ModelRootAlive(model_));
        EXPECT_TRUE(SharesModelLists(loaded));
        EXPECT_EQ(CurrentModelRoot(), loaded);
        ASSERT_NE(loaded->topGraph->firstNode, nullptr);
        DestroyModelRoot(loaded);
        SetCurrentModelRoot(model_);
    }
}

// A report read again while it is open in Report mode: each time its old pattern is freed, and the
// open report, the current model root, a run, the way to Flow mode and back and the report's close
// all go on with the new one.
TEST_F(ReportTest, AReportReadAgainFreesItsOldPatternAndStaysOpen) {
    LiveRoots roots;
    ModelQueryManager* m = ModelQueryManager::instance();
    ModelQuery* q = LoadEditing("sup.smt");
    ASSERT_NE(q, nullptr);
    ASSERT_TRUE(q->loaded);
    ASSERT_EQ(CurrentModelRoot(), q->root);
    const int live = roots.count();
    for (int i = 0; i < 3; ++i) {
        Root* shown = CurrentModelRoot();
        Root* loaded = nullptr;
        ASSERT_TRUE(OpenReportFile(q->name(), &loaded));
        m->replaceQueryRoot(q, loaded, shown == q->root);
        EXPECT_EQ(roots.count(), live);
        EXPECT_EQ(q->root, loaded);
        ASSERT_NE(m->getCurrentQuery(), nullptr);
        EXPECT_EQ(m->getCurrentQuery()->root, loaded);
        EXPECT_EQ(CurrentModelRoot(), loaded);
    }
    EXPECT_TRUE(MatchMGT::instance()->applyMgtList({q}, false, false));
    EXPECT_EQ(Tuples(symtest::ReadFileText(dir_ / "t.smart")), 6);
    EXPECT_EQ(CurrentModelRoot(), q->root);
    GraphModeManager::instance()->mode = kGraphModeFlow;
    m->activateModelRoot();
    EXPECT_EQ(CurrentModelRoot(), model_);
    GraphModeManager::instance()->mode = kGraphModeReport;
    m->openQuery(q);
    EXPECT_EQ(CurrentModelRoot(), q->root);
    ASSERT_NE(q->root->topGraph, nullptr);
    EXPECT_NE(q->root->topGraph->firstNode, nullptr);
    m->closeCurrentQuery();
    EXPECT_FALSE(m->hasCurrentQuery());
    GraphModeManager::instance()->mode = kGraphModeFlow;
    m->activateModelRoot();
    // The report's removal frees the one pattern it holds.
    EXPECT_TRUE(m->removeQueryFromGroup(q->name(), "Reports"));
    EXPECT_EQ(roots.count(), live - 1);
}

// The open report's own record owns no root: a pattern read into it leaves the report's root alone.
TEST_F(ReportTest, APatternReadIntoTheOpenRecordLeavesTheReportsRoot) {
    LiveRoots roots;
    ModelQueryManager* m = ModelQueryManager::instance();
    ModelQuery* q = LoadEditing("sup.smt");
    ASSERT_NE(q, nullptr);
    Root* own = q->root;
    const int live = roots.count();
    Root* loaded = nullptr;
    ASSERT_TRUE(OpenReportFile(q->name(), &loaded));
    m->replaceQueryRoot(m->getCurrentQuery(), loaded, true);
    EXPECT_EQ(roots.count(), live + 1);
    EXPECT_EQ(q->root, own);
    EXPECT_NE(q->root->topGraph->firstNode, nullptr);
    EXPECT_EQ(m->getCurrentQuery()->root, loaded);
    m->closeCurrentQuery();
    GraphModeManager::instance()->mode = kGraphModeFlow;
    m->activateModelRoot();
    DestroyModelRoot(loaded);
}

// A pattern read from a file no report lists is kept once, with or without an open report: read again
// it replaces the kept one, the open record shows it (also after the model's root was current), and it
// goes once nothing shows it: another report opened, or the model's root made current after a close.
TEST_F(ReportTest, AnUnlistedPatternIsKeptOnceAndGoesWhenNothingShowsIt) {
    LiveRoots roots;
    ModelQueryManager* m = ModelQueryManager::instance();
    ModelQuery* q = Load("sup.smt");
    ASSERT_NE(q, nullptr);
    const QString other = UnlistedCopy();
    GraphModeManager::instance()->mode = kGraphModeReport;
    struct Case {
        const char* what;
        bool reportOpen;
    };
    for (const Case c : {Case{"no report open", false}, Case{"a report open", true}}) {
        SCOPED_TRACE(c.what);
        if (c.reportOpen) m->openQuery(q);
        ASSERT_EQ(m->hasCurrentQuery(), c.reportOpen);
        Root* own = q->root;
        const int live = roots.count();
        for (int i = 0; i < 3; ++i) {
            Root* before = CurrentModelRoot();
            Root* loaded = nullptr;
            ASSERT_TRUE(OpenReportFile(other, &loaded));
            m->keepUnlistedRoot(other, loaded, before);
            EXPECT_EQ(roots.count(), live + 1);
            EXPECT_EQ(CurrentModelRoot(), loaded);
            EXPECT_EQ(q->root, own);
            if (c.reportOpen) {
                EXPECT_EQ(m->getCurrentQuery()->root, loaded);
            }
        }
        Root* kept = CurrentModelRoot();
        // The model's root current again: the open record still shows the kept pattern.
        m->activateModelRoot();
        EXPECT_EQ(roots.count(), c.reportOpen ? live + 1 : live);
        if (c.reportOpen) {
            EXPECT_EQ(m->getCurrentQuery()->root, kept);
            SetCurrentModelRoot(kept);
        }
        m->openQuery(q);
        EXPECT_EQ(roots.count(), live);
        EXPECT_EQ(CurrentModelRoot(), q->root);
        ASSERT_NE(q->root->topGraph, nullptr);
        EXPECT_NE(q->root->topGraph->firstNode, nullptr);
        m->closeCurrentQuery();
    }
    // The open record on a kept pattern closed outside Report mode: it goes with the close.
    m->openQuery(q);
    Root* loaded = nullptr;
    const int live = roots.count();
    ASSERT_TRUE(OpenReportFile(other, &loaded));
    m->keepUnlistedRoot(other, loaded, q->root);
    GraphModeManager::instance()->mode = kGraphModeFlow;
    m->activateModelRoot();
    EXPECT_EQ(roots.count(), live + 1);
    m->closeCurrentQuery();
    EXPECT_EQ(roots.count(), live);
    EXPECT_EQ(CurrentModelRoot(), model_);
}

// A report listed for the kept pattern's file takes it (its empty pattern goes) and opens on it
// without a second read; a report of another file, or one already read, does not.
TEST_F(ReportTest, AReportListedForTheKeptFileTakesItsPattern) {
    LiveRoots roots;
    ModelQueryManager* m = ModelQueryManager::instance();
    ModelQuery* sup = Load("sup.smt");
    ASSERT_NE(sup, nullptr);
    const QString other = UnlistedCopy();
    GraphModeManager::instance()->mode = kGraphModeReport;
    const int live = roots.count();
    Root* loaded = nullptr;
    ASSERT_TRUE(OpenReportFile(other, &loaded));
    m->keepUnlistedRoot(other, loaded, model_);
    EXPECT_FALSE(m->adoptUnlistedRoot(sup));
    EXPECT_FALSE(m->adoptUnlistedRoot(nullptr));
    ModelQuery* added = m->addQueryToGroup("Reports", other, "other", true, false);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(roots.count(), live + 2);
    EXPECT_TRUE(m->adoptUnlistedRoot(added));
    EXPECT_EQ(added->root, loaded);
    EXPECT_TRUE(added->loaded);
    EXPECT_EQ(roots.count(), live + 1);
    // Taken once: a second report of the file has nothing to take.
    EXPECT_FALSE(m->adoptUnlistedRoot(added));
    m->openQuery(added);
    EXPECT_EQ(CurrentModelRoot(), loaded);
    EXPECT_EQ(m->getCurrentQuery()->root, loaded);
    EXPECT_EQ(roots.count(), live + 1);
    // Opening another report leaves the added report's pattern alone.
    m->openQuery(sup);
    EXPECT_EQ(added->root, loaded);
    EXPECT_EQ(roots.count(), live + 1);
    GraphModeManager::instance()->mode = kGraphModeFlow;
    m->activateModelRoot();
    EXPECT_TRUE(m->removeQueryFromGroup(other, "Reports"));
    EXPECT_EQ(roots.count(), live);
}

// The kept pattern destroyed as the current model root by a model replacement is forgotten, not freed
// again; a kept pattern that the open record shows stays while another current root goes.
TEST_F(ReportTest, AKeptPatternDestroyedAsTheCurrentRootIsFreedOnce) {
    // The manager's part of a current root's destruction, as the engine's start registers it.
    struct KeepHooks {
        ModelRootServiceHooks roots = ModelRootHooks();
        ConsoleServiceHooks console = ConsoleHooks();
        ~KeepHooks() {
            ModelRootHooks() = roots;
            ConsoleHooks() = console;
        }
    } keepHooks;
    LiveRoots roots;
    ModelQueryManager* m = ModelQueryManager::instance();
    m->initialize();
    const QString other = UnlistedCopy();
    GraphModeManager::instance()->mode = kGraphModeReport;
    const int live = roots.count();
    Root* loaded = nullptr;
    ASSERT_TRUE(OpenReportFile(other, &loaded));
    m->keepUnlistedRoot(other, loaded, model_);
    Root* current = CurrentModelRoot();
    ASSERT_EQ(current, loaded);
    DestroyModelRoot(current);
    EXPECT_EQ(roots.count(), live);
    SetCurrentModelRoot(model_);
    m->closeCurrentQuery();
    m->activateModelRoot();
    EXPECT_EQ(roots.count(), live);

    ModelQuery* q = Load("sup.smt");
    ASSERT_NE(q, nullptr);
    m->openQuery(q);
    const int open = roots.count();
    ASSERT_TRUE(OpenReportFile(other, &loaded));
    m->keepUnlistedRoot(other, loaded, q->root);
    Root* passing = nullptr;
    CreateModelRoot(passing);
    SetCurrentModelRoot(passing);
    DestroyModelRoot(passing);
    EXPECT_EQ(roots.count(), open + 1);
    // Closed by the going root, the record let the kept pattern go; it goes at the next chance.
    EXPECT_FALSE(m->hasCurrentQuery());
    SetCurrentModelRoot(model_);
    m->activateModelRoot();
    EXPECT_EQ(roots.count(), open);
    GraphModeManager::instance()->mode = kGraphModeFlow;
}

// A report listed before its file existed is open in Report mode on its empty pattern; a run reads
// the file then: the empty pattern goes, and the open report and the current root are the new one.
TEST_F(ReportTest, ARunReadingTheOpenReportsFileKeepsItOpenOnTheNewPattern) {
    LiveRoots roots;
    ModelQueryManager* m = ModelQueryManager::instance();
    const fs::path late = dir_ / "late.smt";
    ModelQuery* q = m->addQueryToGroup("Reports", QString::fromStdString(late.string()), "late", true, false);
    ASSERT_NE(q, nullptr);
    GraphModeManager::instance()->mode = kGraphModeReport;
    m->openQuery(q);
    ASSERT_FALSE(q->loaded);
    ASSERT_EQ(CurrentModelRoot(), q->root);
    fs::copy_file(Data("sup.smt"), late);
    const int live = roots.count();
    EXPECT_TRUE(MatchMGT::instance()->applyMgts(kScopeAll));
    EXPECT_TRUE(q->loaded);
    EXPECT_EQ(roots.count(), live);
    // Report mode goes on with the pattern read.
    ASSERT_NE(CurrentModelRoot()->topGraph, nullptr);
    EXPECT_NE(CurrentModelRoot()->topGraph->firstNode, nullptr);
    EXPECT_EQ(CurrentModelRoot(), q->root);
    ASSERT_NE(m->getCurrentQuery(), nullptr);
    EXPECT_EQ(m->getCurrentQuery()->root, q->root);
    EXPECT_EQ(Tuples(symtest::ReadFileText(dir_ / "t.smart")), 6);
    GraphModeManager::instance()->mode = kGraphModeFlow;
    m->activateModelRoot();
    EXPECT_EQ(CurrentModelRoot(), model_);
}

// The solution file that cannot be written: the run fails and says why (a full disk keeps the box's
// own words), a former file stays, no temporary file is left; an empty name fails without a word.
TEST_F(ReportTest, ASolutionFileThatCannotBeWrittenFailsTheRun) {
    struct Case {
        const char* name;
        const char* target;  // under the test's folder; "" for no name
        const char* said;    // in the log, with the reason; "" for nothing shown
    };
    const bool haveFull = fs::exists("/dev/full");
    const Case cases[] = {
        {"full disk", "full.smart", "Not enough space in Smart output file.\nCould not write the solution file"},
        {"missing folder", "none/t.smart", "Could not write the solution file"},
        {"no name", "", ""},
    };
    ModelQuery* q = LoadOpened("sup.smt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::strcmp(c.target, "full.smart") == 0) {
            if (!haveFull) continue;
            fs::create_symlink("/dev/full", dir_ / c.target);
        }
        const std::string target = *c.target ? (dir_ / c.target).string() : std::string();
        ModelQueryManager::instance()->setQueryOutputFileName(QString::fromStdString(target));
        const size_t logged = Log().size();
        EXPECT_FALSE(MatchMGT::instance()->applyMgtList({q}, false, false));
        const std::string said = Log().substr(logged);
        EXPECT_NE(said.find("ModelQueryManager::getQueryOutputFileHandle: filename=" + target), std::string::npos) << said;
        if (*c.said) {
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
            EXPECT_NE(said.find(std::strcmp(c.target, "full.smart") == 0 ? "No space left on device" : "No such file"),
                      std::string::npos) << said;
            EXPECT_NE(MatchMGT::instance()->lastOutputError().toStdString().find(target), std::string::npos);
        } else {
            EXPECT_EQ(said.find("Could not write"), std::string::npos) << said;
        }
        if (std::strcmp(c.target, "full.smart") == 0) {
            EXPECT_TRUE(fs::is_symlink(dir_ / c.target));
        }
        for (const auto& e : fs::recursive_directory_iterator(dir_)) {
            EXPECT_NE(e.path().extension(), ".tmp") << e.path();
        }
    }
}

TEST_F(ReportTest, CsvModeQuotesQuotesAndWritesTheLastUnlabelledColumn) {
    std::vector<OutputField> columns(3);
    columns[0].label = "b";
    columns[0].value = "say \"hi\"";
    columns[1].label = "a";
    columns[1].value = "1";
    columns[2].label = kNoLabel;
    columns[2].value = "hidden";
    ReportRunState& s = ReportState();
    s.csvMode = true;
    s.headerPending = true;
    const fs::path path = dir_ / "q.csv";
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    WriteOutputTuple(model_, columns, f);
    std::fclose(f);
    s.csvMode = false;
    // "! No Label !" sorts first and is left out but for the last column; a quote inside is doubled.
    EXPECT_EQ(symtest::ReadFileText(path), "\"a\",\"b\"\n\"1\",\"say \"\"hi\"\"\"\n");
}

// The command part names the object with words the command-file reader groups whole: a name holding
// a double quote is written between apostrophes (or back quotes), so that the entry the Data Editor
// sends back finds that object.
TEST_F(ReportTest, CommandEntriesQuoteNamesThatHoldQuotes) {
    std::vector<OutputField> columns(3);
    columns[0].label = "a";
    columns[0].kind = 5;
    columns[0].editable = 1;
    columns[0].typeName = "Supply";
    columns[0].name = "Sup \"A\"";
    columns[0].integrationId = "it's";
    columns[0].periodName = "Wk 1";
    columns[0].tag = "<max>";
    columns[1].label = "b";
    columns[1].kind = 27;
    columns[1].editable = 1;
    columns[1].commodity = "Steel, hot";
    columns[1].from = "Sup \"A\"";
    columns[1].to = "D \"x\" 'y'";
    columns[1].fromId = "all \"3\" 'q' `b`";
    columns[1].periodName = "Wk 1";
    columns[1].tag = "<cost>";
    columns[2].label = "c";
    columns[2].kind = 5;
    columns[2].editable = 1;
    columns[2].typeName = "Demand";
    columns[2].name = "D1";
    columns[2].periodName = "Wk 1";
    columns[2].tag = "<min>";
    ReportRunState& s = ReportState();
    s.csvMode = false;
    s.headerPending = false;
    s.order = {0, 1, 2};
    const fs::path path = dir_ / "q.smart";
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    WriteOutputTuple(model_, columns, f);
    std::fclose(f);
    s.order.clear();
    EXPECT_EQ(symtest::ReadFileText(path),
              "\"\"\t\"\"\t\"\"\t### "
              "addnode <type> \"Supply\" <name> 'Sup \"A\"' <integrationId> \"it's\" <period> \"Wk 1\" <max>,"
              "addarc <commodity> \"Steel, hot\" <commodityId> \"\" <from> 'Sup \"A\"' <to> `D \"x\" 'y'` "
              "<fromId> \"all '3' 'q' `b`\" <toId> \"\" <period> \"Wk 1\" <cost>,"
              "addnode <type> \"Demand\" <name> \"D1\" <integrationId> \"\" <period> \"Wk 1\" <min>,\n");
    // The entries of field overrides name their objects the same way.
    Node* s1 = FindNodeByName(model_->topGraph, "S1", "EU^S1^north");
    ASSERT_NE(s1, nullptr);
    LSSetString(&s1->name, "S \"1\"");
    OutputField x;
    ASSERT_TRUE(ApplyFieldOverride("x", x, &s1->base.base.base, 0));
    EXPECT_EQ(x.command, "addnode <type> \"Supply\" <name> 'S \"1\"' <integrationId> \"EU^S1^north\" <x>");
}

TEST_F(ReportTest, AnEmptyPatternWritesNothing) {
    EXPECT_EQ(Run({"empty.smt"}), "");
}

// Tuples over more periods than the bound objects have records: a per-period column and the flows
// of an override come from the records there are, the period columns from the period of the tuple.
TEST_F(ReportTest, TuplesOverMorePeriodsThanSomeObjectsHaveRecords) {
    const fs::path more = dir_ / "periods.sym";
    std::ofstream(more) << "addperiod <name> \"P3\"\naddperiod <name> \"P4\"\n"
                        << "addnode <type> \"Demand\" <name> \"D1\" <period> \"P2\" <max> 42\n"
                        << "addnode <type> \"Demand\" <name> \"D1\" <period> \"P3\" <max> 43\n";
    symtest::LoadModelFile(model_, more.string());
    ASSERT_EQ(model_->periodCount, 4u);
    const int32_t flow = FindFieldByLabel(ClassArcBkt, "Flow");
    ASSERT_GE(flow, 0);
    Node* d1 = nullptr;
    ForEachNode(model_->topGraph, [](void* c, void* n) {
        if (std::strcmp(static_cast<Node*>(n)->name, "D1") == 0) *static_cast<Node**>(c) = static_cast<Node*>(n);
        return 0;
    }, &d1);
    ASSERT_NE(d1, nullptr);
    double base = 10;
    for (Arc* a = d1->inFirst; a != nullptr; a = a->inNext, base *= 10) {
        double value = base;
        for (Bucket* b = a->firstBucket; b != nullptr; b = reinterpret_cast<Bucket*>(b->base.base.next), ++value)
            *reinterpret_cast<double*>(reinterpret_cast<char*>(b) + ClassFieldTable(ClassArcBkt).rows[flow].position) =
                value;
    }
    matchtest::ShortRecords shortD1(&d1->base.base.base, 3);
    matchtest::ShortRecords shortArc(&d1->inFirst->base.base.base, 2);
    const fs::path pattern = dir_ / "dem.smt";
    std::ofstream(pattern) << "addperiod <name> \"P1\"\n"
                           << "addnode <type> \"Demand\" <name> \"D\" <x> 10 <y> 10\n"
                           << "addlabeltonode <node> \"D\" <name> \"End=periodEnd\" <integrationId> \"In=inflow\" "
                              "<max> \"Max\"\n";
    ModelQuery* q = ModelQueryManager::instance()->addQueryToGroup("Reports", QString::fromStdString(pattern.string()),
                                                                   "dem.smt", true, false);
    ASSERT_NE(q, nullptr);
    GraphModeManager::instance()->mode = kGraphModeReport;
    Root* loaded = nullptr;
    ASSERT_TRUE(OpenReportFile(q->name(), &loaded));
    DestroyModelRoot(q->root);
    q->root = loaded;
    q->loaded = true;
    GraphModeManager::instance()->mode = kGraphModeFlow;
    SetCurrentModelRoot(model_);
    ASSERT_TRUE(MatchMGT::instance()->applyMgtList({q}, false, false));
    const std::string out = symtest::ReadFileText(dir_ / "t.smart");
    const size_t names = out.find("FieldNames:");
    ASSERT_NE(names, std::string::npos) << out;
    const std::string entry = "### ,,addnode <type> \"Demand\" <name> \"D1\" <integrationId> \"\" <period> ";
    EXPECT_EQ(out.substr(names, out.find("# End") - names),
              "FieldNames:End\tIn\tMax\t\nFieldTypes:Date\tNumber\tNumber\t\nPeriodValues:P1\tP2\tP3\tP4\t\n"
              "P2\t110.000000\t40.0000000000\t" + entry + "\"P1\" <max>,\n"
              "P3\t112.000000\t42.0000000000\t" + entry + "\"P2\" <max>,\n"
              "P4\t102.000000\t43.0000000000\t" + entry + "\"P3\" <max>,\n"
              "Period_End\t103.000000\t### ,,\n")
        << out;
}

// ---- Overrides and segments.

TEST_F(ReportTest, OverrideTableAndSegments) {
    EXPECT_EQ(FieldOverrideCount(), 57);
    EXPECT_TRUE(CompareOverrideName("LOCATION", "location"));
    EXPECT_TRUE(CompareOverrideName("blockname:3", "blockname:"));
    EXPECT_FALSE(CompareOverrideName("blockname", "blockname:"));
    struct Row {
        const char* text;
        int n;
        const char* want;
    } rows[] = {
        {"a^b^c", 2, "b"}, {"a^b^c", 0, "a"}, {"a^b^c", 4, ""}, {"a^b^", 3, ""}, {"abc", 1, "abc"},
        {"abc", 2, ""},    {"a#b|c", 2, "b|c"}, {"a:b", 2, "b"},  {"a^b", -1, ""},  {"x_y", 2, ""},
    };
    for (const Row& r : rows) EXPECT_EQ(GetStringSegment(r.text, r.n), r.want) << r.text << " " << r.n;
}

TEST_F(ReportTest, OverridesOnModelObjects) {
    Node* s1 = FindNodeByName(model_->topGraph, "S1", "EU^S1^north");
    Node* s3 = nullptr;
    ForEachNode(model_->topGraph, [](void* c, void* n) {
        if (std::strcmp(static_cast<Node*>(n)->name, "S3") == 0) *static_cast<Node**>(c) = static_cast<Node*>(n);
        return 0;
    }, &s3);
    ASSERT_NE(s1, nullptr);
    ASSERT_NE(s3, nullptr);
    struct Row {
        Node* node;
        const char* text;
        const char* value;
        const char* type;
    } rows[] = {
        {s1, "location", "S1", "String"},        {s3, "Location", "East", "String"},
        {s3, "blockname:top", "S3", "String"},   {s3, "blockname:1", "East", "String"},
        {s3, "blockname:3", "East", "String"},   {s1, "blockname:1", "S1", "String"},
        {s1, "element:2", "S1", "String"},       {s1, "element:1", "EU", "String"},
        {s1, "instanceID:2", "S1", "String"},    {s3, "longitude:3", "*", "Number"},
        {s3, "type", "Supply", "String"},        {s1, "x", "10", "Number"},
        {s3, "category:top", "Other", "String"}, {s1, "uom:kg", "kg", "String"},
    };
    CurrentReportQueryName() = "r.smt";
    for (const Row& r : rows) {
        OutputField c;
        ReportState().abort = false;
        ASSERT_TRUE(ApplyFieldOverride(r.text, c, &r.node->base.base.base, 0)) << r.text;
        EXPECT_EQ(c.value, r.value) << r.text;
        EXPECT_EQ(c.valueType, r.type) << r.text;
    }
    // "element:" reads its second position right after "(".
    OutputField e;
    e.fieldLabel = "Integration ID";
    ASSERT_TRUE(ApplyFieldOverride("element:3(1)", e, &s1->base.base.base, 0));
    EXPECT_EQ(e.value, "north");
    // Errors show the report's message and stop the query.
    for (const char* text : {"category:x", "foo", "locationfrom", "element:1(0)"}) {
        OutputField c;
        c.fieldLabel = "Name";
        ReportState().abort = false;
        EXPECT_FALSE(ApplyFieldOverride(text, c, &s1->base.base.base, 0)) << text;
        EXPECT_TRUE(ReportState().abort) << text;
    }
    const std::string log = Log();
    EXPECT_NE(log.find("\"x\" is an invalid parameter for \"category:\""), std::string::npos);
    EXPECT_NE(log.find("\"locationfrom\" is an invalid field override for nodes"), std::string::npos);
    EXPECT_NE(log.find("Error in report query \"r.smt\"."), std::string::npos);
    ReportState().abort = false;
}

TEST_F(ReportTest, DataEditorTitles) {
    EXPECT_EQ(EscapeDataEditorTitle("/r/a#b.smt"), "/r/a#0023b.smt");
    EXPECT_EQ(EscapeDataEditorTitle(QString::fromUtf8("\xc3\xa9")), "#00e9");
}

// ---- Pattern records.

class PatternRecordTest : public ReportTest {
protected:
    Root* LoadPattern(const std::string& path) {
        GraphModeManager::instance()->mode = kGraphModeReport;
        Root* root = nullptr;
        EXPECT_TRUE(OpenReportFile(QString::fromStdString(path), &root));
        GraphModeManager::instance()->mode = kGraphModeFlow;
        return root;
    }
    std::string SavePattern(Root* root, const fs::path& path) {
        GraphModeManager::instance()->mode = kGraphModeReport;
        auto manager = CreateSaveFileManager(path.c_str());
        EXPECT_EQ(SymSaveModel(root, manager.get(), path.c_str()), 1);
        EXPECT_TRUE(manager->commit());
        GraphModeManager::instance()->mode = kGraphModeFlow;
        std::string text = symtest::ReadFileText(path);
        // Only the records, sorted: the header lines carry dates and a reload reverses the node list.
        std::vector<std::string> lines;
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            const std::string line = text.substr(at, end - at);
            if (line.rfind("add", 0) == 0) lines.push_back(line);
            at = end == std::string::npos ? text.size() : end + 1;
        }
        std::sort(lines.begin(), lines.end());
        std::string records;
        for (const std::string& line : lines) records += line + "\n";
        return records;
    }
};

TEST_F(PatternRecordTest, RecordsAndExtensionsRoundTrip) {
    Root* first = LoadPattern(Data("records.smt"));
    ASSERT_NE(first, nullptr);
    const std::string once = SavePattern(first, dir_ / "once.smt");
    EXPECT_NE(once.find("addmatchtonode <node> \"S\""), std::string::npos) << once;
    // Labels of neighbouring one-byte fields keep their own texts.
    EXPECT_NE(once.find("<fixed> \"Fixed\" <relaxedconstraint> \"Relaxed\""), std::string::npos) << once;
    EXPECT_NE(once.find("addlabeltoarc <arc> \"a\""), std::string::npos);
    EXPECT_NE(once.find("addnodeextension <node> \"S\" <tagExt> \"ov(type)\" <labelExt> \"Kind\"\n"), std::string::npos);
    EXPECT_NE(once.find("addnodeextension <node> \"S\" <patternExt> \"p2\"\n"), std::string::npos);
    EXPECT_NE(once.find("addarcextension <arc> \"a\" <labelExt> \"L\"\n"), std::string::npos);
    Root* second = LoadPattern((dir_ / "once.smt").string());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(SavePattern(second, dir_ / "twice.smt"), once);
    SetCurrentModelRoot(model_);
    DestroyModelRoot(first);
    DestroyModelRoot(second);
}

// A node with an integration id stands under its id in the reader's index, and an arc is found by
// its name: the records of both come back from a save.
TEST_F(PatternRecordTest, RecordsOfANodeWithAnIdAndOfAnUnnamedArcRoundTrip) {
    const std::string path = symtest::WriteModelText(dir_,
        "addperiod <name> \"P1\"\n"
        "addcommodity <name> \"Steel\"\n"
        "addnode <type> \"Supply\" <name> \"S\" <integrationId> \"SID\"\n"
        "addnode <type> \"Demand\" <name> \"D\"\n"
        "addattach <node> \"S\" <integrationId> \"SID\" <commodity> \"Steel\" <in> False\n"
        "addattach <node> \"D\" <commodity> \"Steel\" <in> True\n"
        "addarc <commodity> \"Steel\" <from> \"S\" <fromId> \"SID\" <to> \"D\"\n"
        "addmatchtonode <node> \"SID\" <name> \"S*\"\n"
        "addlabeltonode <node> \"SID\" <name> \"Supplier\" <symbol> \"lbl=name\"\n"
        "addnodeextension <node> \"SID\" <tagExt> \"ov(type)\"\n");
    const fs::path smt = dir_ / "id.smt";
    fs::rename(path, smt);
    // The node's records and extensions, and the arc's match record name.
    auto describe = [](Root* root) {
        Node* s = FindNodeInGraph(root->topGraph, "S", nullptr);
        Arc* arc = root->topGraph->firstArc;
        if (s == nullptr || arc == nullptr) return std::string("missing objects");
        auto name = [](LoadSave* r) { return std::string(r && reinterpret_cast<Node*>(r)->name ? reinterpret_cast<Node*>(r)->name : "-"); };
        auto slot = [&](LoadSave* r, int i) {
            char** a = GetRecordExtensions(root, r);
            return std::string(a && a[i] ? a[i] : "-");
        };
        LoadSave* out = GetObjOutputRecord(root, s);
        LoadSave* label = GetObjLabelRecord(root, s);
        auto* arcMatch = reinterpret_cast<Arc*>(GetObjMatchRecord(root, arc));
        return name(GetObjMatchRecord(root, s)) + "|" + name(label) + "|" + slot(label, 0) + "|" + slot(out, 1) + "|" +
               (arc->name ? arc->name : "-") + "|" + (arcMatch && arcMatch->name ? arcMatch->name : "-");
    };
    Root* first = LoadPattern(smt.string());
    ASSERT_NE(first, nullptr);
    Arc* arc = first->topGraph->firstArc;
    ASSERT_NE(arc, nullptr);
    ASSERT_NE(arc->name, nullptr);
    EXPECT_EQ(std::string(arc->name).rfind("Unnamed_Arc_", 0), 0u) << arc->name;
    LSSetString(&reinterpret_cast<Arc*>(GetObjMatchRecord(first, arc))->name, "X*");
    const std::string want = "S*|Supplier|lbl=name|ov(type)|" + std::string(arc->name) + "|X*";
    EXPECT_EQ(describe(first), want);

    const std::string once = SavePattern(first, dir_ / "once.smt");
    EXPECT_NE(once.find("addmatchtonode <node> \"SID\" <name> \"S*\""), std::string::npos) << once;
    EXPECT_NE(once.find("addnodeextension <node> \"SID\" <tagExt> \"ov(type)\""), std::string::npos) << once;
    EXPECT_NE(once.find("addmatchtoarc <arc> \"" + std::string(arc->name) + "\" <name> \"X*\""), std::string::npos) << once;
    Root* second = LoadPattern((dir_ / "once.smt").string());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(describe(second), want);
    EXPECT_EQ(SavePattern(second, dir_ / "twice.smt"), once);
    const std::string log = Log();
    for (const char* text : {"Cannot find", "must be specified", "Unable to overwrite"})
        EXPECT_EQ(log.find(text), std::string::npos) << text << "\n" << log;
    SetCurrentModelRoot(model_);
    DestroyModelRoot(first);
    DestroyModelRoot(second);
}

TEST_F(PatternRecordTest, DamagedRecordsWarnAndChangeNothing) {
    const std::string path = symtest::WriteModelText(dir_,
        "addperiod <name> \"P1\"\n"
        "addnode <type> \"Supply\" <name> \"S\"\n"
        "addmatchtonode <node> \"S\" <name> \"A*\"\n"
        "addmatchtonode <node> \"S\" <name> \"B*\"\n"
        "addlabeltonode <name> \"x\"\n"
        "addlabeltonode <node> \"Nope\" <name> \"x\"\n"
        "addmatchtoarc <arc> \"none\"\n"
        "addnodeextension <node> \"S\" <labelExt> \"1\"\n"
        "addnodeextension <node> \"S\" <labelExt> \"2\"\n"
        "addnodeextension <node> \"S\" <labelExt> \"3\"\n"
        "addnodeextension <node> \"S\" <labelExt> \"4\"\n"
        "addnodeextension <node> \"S\" <labelExt> \"5\"\n"
        "addnodeextension <node> \"S\" <labelExt> \"6\"\n"
        "addnodeextension <node> \"S\" <labelExt> \"7\"\n"
        "addnodeextension <node> \"S\" <labelExt> \"8\"\n"
        "addnodeextension <node> \"S\" <labelExt> \"9\" <bogus> \"<odd>\"\n");
    Root* root = LoadPattern(path);
    ASSERT_NE(root, nullptr);
    const std::string log = Log();
    for (const char* text : {"Unable to overwrite match/label object for graph node.", "<node> must be specified.",
                             "Cannot find <node>, Nope.", "Cannot find <arc>, none.",
                             "No free extension slot: the extension is ignored.", "Tag <bogus> is not recognized.",
                             "Data \"<odd>\" has suspicious format."})
        EXPECT_NE(log.find(text), std::string::npos) << text;
    Node* s = root->topGraph->firstNode;
    LoadSave* match = GetObjMatchRecord(root, s);
    ASSERT_NE(match, nullptr);
    char** labels = GetRecordExtensions(root, GetObjLabelRecord(root, s));
    ASSERT_NE(labels, nullptr);
    EXPECT_STREQ(labels[7], "8");
    SetCurrentModelRoot(model_);
    DestroyModelRoot(root);
}

// ---- Data editors.

TEST_F(ReportTest, DataEditorsStartOnePerBlockOfThreeLines) {
    const fs::path home = dir_ / "home";
    const fs::path record = dir_ / "args.txt";
    // The stand-in editor writes its arguments, one a line, and removes its file as "rm" asks.
    const std::unique_ptr<QCoreApplication> app =
        StandInEditor("for a in \"$@\"; do echo \"$a\" >> '" + record.string() + "'; done\necho --- >> '" +
                      record.string() + "'\n");
    std::ofstream(dir_ / "t.smart") << "# Start of output for smart graph: /r/a#b.smt\n"
                                       "# addroot <supplyPlanName> \"\"\n"
                                       "FieldNames:X\t\nFieldTypes:String\t\nPeriodValues:P1\t\nv\t### ,\n"
                                       "# End of output for smart graph: /r/a#b.smt\n"
                                       "# Start of output for smart graph: /r/empty.smt\n"
                                       "# addroot <supplyPlanName> \"\"\n"
                                       "# End of output for smart graph: /r/empty.smt\n";
    for (bool preserve : {false, true}) {
        if (preserve) setenv("TAV_PRESERVE_DATA_EDITOR_TMP_FILES", "1", 1);
        fs::remove(record);
        MatchMGT::instance()->RunDataEditors(true);
        for (int i = 0; i < 200 && ProcessManager::runningCount() > 0; ++i) ProcessConsoleEvents(50);
        for (PMProcess* p : ProcessManager::instance()->processes()) p->waitForFinished(5000);
        const std::string args = symtest::ReadFileText(record);
        size_t lines = 0;
        for (char ch : args) lines += ch == '\n';
        EXPECT_EQ(lines, preserve ? 5u : 6u) << args;  // one editor: four or five arguments and "---"
        EXPECT_NE(args.find("exitOnCmdError y\n"), std::string::npos);
        EXPECT_NE(args.find("ui \"/r/a#0023b.smt\"\n"), std::string::npos) << args;
        EXPECT_EQ(args.find("rm \"") != std::string::npos, !preserve);
    }
    unsetenv("TAV_PRESERVE_DATA_EDITOR_TMP_FILES");
    unsetenv("QORBHOME");
    for (const fs::directory_entry& e : fs::directory_iterator(home))
        if (e.path().filename().string().rfind("dd", 0) == 0) fs::remove(e.path());
}

// A block's file that fails only at its close (its text still buffered when the next block starts)
// stops the start as a write that fails on the way does: no editor is given a cut file, and no
// temporary file is left.
TEST_F(ReportTest, DataEditorsDoNotStartWhenABlockFailsAtItsClose) {
    const fs::path home = dir_ / "home";
    const fs::path record = dir_ / "args.txt";
    const std::unique_ptr<QCoreApplication> app = StandInEditor("echo \"$@\" >> '" + record.string() + "'\n");
    // The first block (about 600 bytes) is past the limit, the second (about 130) within it; both
    // stay below a stdio buffer, so only the first one's close writes, and fails.
    std::string rows;
    for (int i = 0; i < 40; ++i) rows += "value" + std::to_string(100 + i) + "\t\n";
    std::ofstream(dir_ / "t.smart") << "# Start of output for smart graph: /r/big.smt\n"
                                       "FieldNames:X\t\nFieldTypes:String\t\nPeriodValues:P1\t\n"
                                    << rows
                                    << "# End of output for smart graph: /r/big.smt\n"
                                       "# Start of output for smart graph: /r/small.smt\n"
                                       "FieldNames:X\t\nFieldTypes:String\t\nv\t\n"
                                       "# End of output for smart graph: /r/small.smt\n";
    fs::remove(record);
    {
        FileSizeLimit limit(300);
        MatchMGT::instance()->RunDataEditors(true);
    }
    for (int i = 0; i < 40 && ProcessManager::runningCount() > 0; ++i) ProcessConsoleEvents(50);
    for (PMProcess* p : ProcessManager::instance()->processes()) p->waitForFinished(5000);
    EXPECT_FALSE(fs::exists(record)) << symtest::ReadFileText(record);
    for (const fs::directory_entry& e : fs::directory_iterator(home))
        EXPECT_NE(e.path().filename().string().rfind("dd", 0), 0u) << e.path();
    unsetenv("QORBHOME");
}

}  // namespace
