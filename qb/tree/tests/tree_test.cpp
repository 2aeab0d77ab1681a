// The model tree panel on the real window offscreen: its folders and their order, the items of a
// loaded model's blocks, views, find queries, groups, alerts, reports, scenarios and events, the
// tree in step with the kernel and the risk manager, the report and commodity items, the double
// click's mode switches and the items kept around a solve.
#include "console/graphmode.h"
#include "console/paths.h"
#include "console/hooks.h"
#include "console/scriptcommands.h"
#include "console/scriptids.h"
#include "display/gdicons.h"
#include "groups/commoditygroups.h"
#include "groups/commoditylist.h"
#include "groups/periodgroups.h"
#include "kernel/blocks.h"
#include "kernel/classids.h"
#include "kernel/commodities.h"
#include "kernel/matchrecords.h"
#include "kernel/modelroot.h"
#include "kernel/records.h"
#include "kernel/sets.h"
#include "match/querymanager.h"
#include "scenario/alertmanager.h"
#include "scenario/riskmanager.h"
#include "scenario/scenariorun.h"
#include "shell/gui/demessages.h"
#include "shell/gui/guistart.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/messagebox.h"
#include "shell/gui/tests/gui_test_support.h"
#include "shell/gui/tests/qtest_group.h"
#include "shell/gui/treepanel.h"
#include "shell/options.h"
#include "symfile/symimport.h"
#include "tree/modelobjecttree.h"
#include "views/viewoptions.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QLineEdit>
#include <QtCore/QTranslator>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <functional>

namespace {

using guitest::Run;

// The body runs inside the GUI with its tree; the window closes afterwards.
void RunGui(const std::function<void(QORBQtMainWindow*, ModelObjectTree*)>& body)
{
    // The tree is looked up inside the callback, when the window is at hand. QVERIFY and QCOMPARE
    // return from the function they stand in, so a failed check in a body ends that lambda, and
    // the lines after RunGui in the test would still run.
    guitest::RunGui([body](QORBQtMainWindow* window) { body(window, ModelObjectTree::instance()); });
}

void Load(const QString& path)
{
    // The byte array has to live as long as the command runs, since the argument list holds a bare
    // pointer into it. The load goes through the console command, whose result 1 is expected here;
    // a failed comparison leaves just this helper and its caller goes on.
    const QByteArray name = path.toUtf8();
    QCOMPARE(Run(script::kSymLoadFile, {"symloadfile", name.constData()}), 1);
}

// Lists the direct children in the order the tree keeps them, so comparing with a literal list
// checks the sorting as well as the names. Tests that care about the names alone sort the result
// first.
QStringList ChildTexts(QTreeWidgetItem* item)
{
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i)
        texts << item->child(i)->text(0);
    return texts;
}

// Looks one level down for an exact text in column 0 and returns the first match, or null. A count
// suffix is part of that text, so "Demand" does not find "Demand (3)". The cast relies on the
// children being MOTListViewItem rows.
MOTListViewItem* Child(QTreeWidgetItem* item, const QString& text)
{
    for (int i = 0; i < item->childCount(); ++i)
        if (item->child(i)->text(0) == text)
            return static_cast<MOTListViewItem*>(item->child(i));
    return nullptr;
}

// Compares icon identity, not pixels: copies of one QIcon share a cache key, so this works as long
// as GetIcon hands out the same icon for the same index. A null item gives false, which turns a
// missing row into a failed check instead of a crash.
bool HasIcon(QTreeWidgetItem* item, int index)
{
    return item && item->icon(0).cacheKey() == GetIcon(index).cacheKey();
}

} // namespace

// Qt Test runs initTestCase once and init before every test function and every data row, in the
// order the slots are declared. The managers behind the tree are singletons that live across the
// tests, so init resets the mode, the scenario flag and the model, and several tests remove the
// groups and reports they added.
class TreeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void foldersInTheirOrder();
    void blocksOfALoadedModel();
    void favoritesListViewsAndFindQueries();
    void scenariosAndEventsFollowTheRiskManager();
    void theSelectionSurvivesASolve();
    void doubleClickSwitchesModes_data();
    void doubleClickSwitchesModes();
    void reportItems();
    void reportAutoOpenMarks();
    void commodityItemsFollowTheManager();
    void commodityRenamesAndDeletesReachTheItems();
    void twoCommoditiesOfOneNameKeepTheirOwnItems();
    void alertItems();
    void loadsWhileAScenarioRuns();
    void anImportKeepsTheTreeInStep();
    void periodGroupItems();
    void aScenarioRunsImportsReachTheTreeWhenItEnds();
    void aDataEditorsImportReachesTheTree();
    void aCommandsOwnQueryLeavesTheTreeAlone();
    void aRepairedReportIsSavedWithTheModel();
    void kpiResultsReiconOnlyAScenario();
    void reportsLoadedAndUnloadedByTheConsoleAreShown();

private:
    // One temporary directory serves the whole class and is removed with it. Files written by one
    // test are still there for the next, hence the differing file names.
    QTemporaryDir dir_;
    // Writes a test file below dir_ and returns its path, which the tests then hand to Load, to an
    // import or to the query manager.
    QString file(const QString& name, const QByteArray& text) { return guitest::WriteTestFile(QDir(dir_.path()), name, text); }
};

void TreeTest::initTestCase()
{
    QVERIFY(dir_.isValid());
    // The home and installation variables and the current directory point into the temporary
    // directory before any part of the program is started, so the start-up below already sees them
    // and the user's own settings stay out of the tests.
    qputenv("HOME", dir_.path().toUtf8());
    qputenv("QORBHOME", (dir_.path() + "/inst").toUtf8());
    qputenv("TAV_NO_PANIC_SAVE", "1");
    QDir().mkpath(dir_.path() + "/inst");
    QDir::setCurrent(dir_.path());
    // argv keeps a pointer into this array, so it must stay alive until the options are parsed.
    // The vector is built like the one main() gets: writable strings, a count of 3 and a closing
    // null pointer that the count leaves out.
    const QByteArray log = (dir_.path() + "/tav.log").toUtf8();
    char a0[] = "tav_ui", a1[] = "-log";
    char* argv[] = {a0, a1, const_cast<char*>(log.constData()), nullptr};
    int argc = 3;
    ParseCommandLineOptions(&argc, argv);
    RegisterGuiShell();
    RegisterModelTreePanel();
    Run(script::kReturnFromUi, {"returnfromui", "y"});
    Run(script::kCopyright, {"copyright", "n"});
    // A dialog handed to the runner is hidden at once instead of waiting for a user, who does not
    // exist here. The message boxes of the report repair still open modally, so the tests that
    // raise them close them with a timer.
    SetDialogRunner([](QDialog* dialog) { dialog->hide(); });
}

void TreeTest::init()
{
    // A test whose check failed halfway may have left Report mode or a running scenario behind.
    // Both are put back before the load, because a load or import takes another course in the tree
    // while scenarioRunning is set.
    GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
    RiskManager::instance()->scenarioRunning = false;
    Load(TAV_TESTDATA_DIR "/example.sym");
}

void TreeTest::foldersInTheirOrder()
{
    RunGui([](QORBQtMainWindow* w, ModelObjectTree* tree) {
        QVERIFY(tree);
        // The panel took the placeholder's place: the label over the tree.
        QWidget* panel = ModelTreePanel();
        QVERIFY(panel && panel->isAncestorOf(tree) && w->isAncestorOf(panel));
        QLabel* label = panel->findChild<QLabel*>();
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("Model Workspace"));

        // The expected order is not alphabetical: "Alerts" comes after "Model Data" and "Reports"
        // before "Scenarios & Events". It comes from the hidden sort keys in column 1, which the
        // checks below go on to prove.
        QCOMPARE(tree->topLevelItemCount(), 5);
        QStringList top;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            top << tree->topLevelItem(i)->text(0);
        QCOMPARE(top, (QStringList{"Model Data", "Alerts", "Favorites", "Reports", "Scenarios & Events"}));
        QCOMPARE(ChildTexts(tree->modelDataItem()), (QStringList{"Blocks", "Commodity Groups", "Period Groups"}));
        QVERIFY(tree->isHeaderHidden());
        QCOMPARE(tree->sortColumn(), 1);
        // Whatever the names, the keys keep the order: a renamed folder stays in place.
        tree->modelDataItem()->setText(0, "Zeta");
        tree->sortItems(1, Qt::AscendingOrder);
        QCOMPARE(tree->topLevelItem(0), tree->modelDataItem());
        tree->modelDataItem()->setText(0, "Model Data");

        QTreeWidgetItem* events = Child(tree->scenariosEventsItem(), "Events");
        QVERIFY(events);
        QCOMPARE(ChildTexts(tree->scenariosEventsItem()), (QStringList{"Scenarios", "Events"}));
        QCOMPARE(ChildTexts(events), (QStringList{"Planned", "Unplanned"}));
        QCOMPARE(tree->plannedEventsItem()->parent(), events);

        // A report group sorts before a report of the same name, whatever the insertion order.
        ModelQueryManager* queries = ModelQueryManager::instance();
        // The report goes in before the group on purpose. Column 1 then holds "QueryItem_Same" and
        // "QueryGroup_Same", and as "G" sorts before "I" the group must still come out first.
        QVERIFY(queries->addQueryToGroup("Reports", QDir::temp().filePath("Same.smt"), "Same", true, false));
        QVERIFY(queries->addGroup("Reports", "Same", "", false));
        tree->reloadReportItems();
        QCOMPARE(tree->reportsItem()->childCount(), 2);
        auto* first = static_cast<MOTListViewItem*>(tree->reportsItem()->child(0));
        auto* second = static_cast<MOTListViewItem*>(tree->reportsItem()->child(1));
        QCOMPARE(first->itemKind, int(KindReportGroup));
        QCOMPARE(second->itemKind, int(KindReportQuery));
        QCOMPARE(first->text(0), QStringLiteral("Same"));
        QCOMPARE(second->text(0), QStringLiteral("Same"));
        QVERIFY(tree->hasReports());
        // The query manager outlives this test, so the group and the report are taken out again.
        // The reload and the hasReports() check confirm that nothing remains for the tests that
        // follow.
        QVERIFY(queries->deleteGroup("Same"));
        QVERIFY(queries->removeQueryFromGroup(QDir::temp().filePath("Same.smt"), "Reports"));
        tree->reloadReportItems();
        QVERIFY(!tree->hasReports());
    });
}

void TreeTest::blocksOfALoadedModel()
{
    RunGui([](QORBQtMainWindow*, ModelObjectTree* tree) {
        // This load happens with the window open and replaces the example model that init loaded,
        // so it exercises the tree's rebuild and not just its first fill. B2 lies inside B1, which
        // is why "Blocks" has a single direct child.
        Load(TAV_TESTDATA_DIR "/symfile/views/blocks.sym");
        QCOMPARE(ChildTexts(tree->blocksItem()), QStringList{"B1"});
        MOTListViewItem* b1 = Child(tree->blocksItem(), "B1");
        QCOMPARE(b1->itemKind, int(KindBlock));
        QVERIFY(HasIcon(b1, 49));
        QVERIFY(b1->isEditable());
        QCOMPARE(ChildTexts(b1), QStringList{"B2"});
        // After a load the current item is the "Model Data" folder. The favorites, reports and
        // blocks branches are open, while "Model Data" itself stays closed even though "Blocks"
        // lies below it.
        QCOMPARE(tree->currentItem(), tree->modelDataItem());
        QVERIFY(tree->favoritesItem()->isExpanded());
        QVERIFY(tree->reportsItem()->isExpanded());
        QVERIFY(!tree->modelDataItem()->isExpanded());
        QVERIFY(tree->blocksItem()->isExpanded());

        // Selecting the closed block's item selects its Block node; the Delete path knows it.
        tree->clearSelection();
        b1->setSelected(true);
        QVERIFY(tree->isBlockItemSelected());
        ModelTreePanelHooks().selectBlocksItem();
        QCOMPARE(tree->currentItem(), tree->blocksItem());

        // Deleting B1's set keeps B2's item, now directly under "Blocks".
        Set* set = static_cast<Set*>(b1->object());
        QVERIFY(set);
        DeleteSet(CurrentModelRoot(), set);
        QCOMPARE(ChildTexts(tree->blocksItem()), QStringList{"B2"});
        QCOMPARE(Child(tree->blocksItem(), "B2")->itemKind, int(KindBlock));
        // A second load fills the branch again from scratch: no duplicates.
        Load(TAV_TESTDATA_DIR "/symfile/views/blocks.sym");
        QCOMPARE(ChildTexts(tree->blocksItem()), QStringList{"B1"});
        QCOMPARE(ChildTexts(Child(tree->blocksItem(), "B1")), QStringList{"B2"});
    });
}

void TreeTest::favoritesListViewsAndFindQueries()
{
    // Three views and queries should not give three rows: the model also holds a view named
    // "_viewLast_", which the favorites leave out, so "Q1" and "V1" remain.
    const QString model = file("views.sym", "addperiod <name> P1\n"
                                            "addview <name> V1 <scale> 1\n"
                                            "addview <name> _viewLast_ <scale> 1\n"
                                            "addfindquery <findQueryName> \"Q1\" <type> \"Supply\" <name> \"*\"\n");
    RunGui([model](QORBQtMainWindow*, ModelObjectTree* tree) {
        Load(model);
        QStringList names = ChildTexts(tree->favoritesItem());
        // The order of the favorites is not the subject here, so the names are sorted before they
        // are compared.
        names.sort();
        QCOMPARE(names, (QStringList{"Q1", "V1"}));
        QCOMPARE(Child(tree->favoritesItem(), "V1")->itemKind, int(KindView));
        QVERIFY(HasIcon(Child(tree->favoritesItem(), "V1"), 62));
        QCOMPARE(Child(tree->favoritesItem(), "Q1")->itemKind, int(KindFindQuery));
        QVERIFY(HasIcon(Child(tree->favoritesItem(), "Q1"), 61));
        // A second fill adds no duplicates.
        tree->fillModelItems(false);
        QCOMPARE(ChildTexts(tree->favoritesItem()).size(), 2);

        // A find query made while a scenario runs gets no item; one made afterwards does.
        RiskManager::instance()->scenarioRunning = true;
        MatchChange* during = CreateMatchChange("During", ClassSupply);
        QVERIFY(during);
        QCOMPARE(tree->favoritesItem()->childCount(), 2);
        RiskManager::instance()->scenarioRunning = false;
        MatchChange* after = CreateMatchChange("After", ClassSupply);
        MOTListViewItem* item = Child(tree->favoritesItem(), "After");
        QVERIFY(item);
        // The row keeps the very pointer CreateMatchChange returned and does not own it. That is
        // why the row has to go when the record is deleted: it would otherwise point at freed
        // memory.
        QCOMPARE(item->object(), static_cast<void*>(after));
        QCOMPARE(tree->currentItem(), item);
        QVERIFY(tree->favoritesItem()->isExpanded());
        // Its deletion takes the item with it.
        DeleteMatchChange(&after);
        QVERIFY(!Child(tree->favoritesItem(), "After"));
        // This query has no row, so its deletion also covers the case where the tree finds nothing
        // to remove.
        DeleteMatchChange(&during);
    });
}

void TreeTest::scenariosAndEventsFollowTheRiskManager()
{
    RunGui([](QORBQtMainWindow*, ModelObjectTree* tree) {
        RiskManager* risk = RiskManager::instance();
        // The number is the event's type: 0 files it under "Planned" with icon 54, and 1, used for
        // U1 below, under "Unplanned" with icon 55. The risk manager is called directly; the row
        // appears because the tree follows the manager, not because the test adds it.
        QVERIFY(risk->createEvent("E1", 0, ""));
        MOTListViewItem* e1 = Child(tree->plannedEventsItem(), "E1");
        QVERIFY(e1);
        QCOMPARE(e1->itemKind, int(KindEvent));
        QVERIFY(HasIcon(e1, 54));
        // A new event opens its folder and becomes the current item. Other tests that need a
        // certain current item therefore set it again after they create an event.
        QVERIFY(tree->plannedEventsItem()->isExpanded());
        QCOMPARE(tree->currentItem(), e1);
        QVERIFY(risk->createEvent("U1", 1, ""));
        QVERIFY(HasIcon(Child(tree->unplannedEventsItem(), "U1"), 55));

        QVERIFY(risk->createScenario("S1", ""));
        MOTListViewItem* s1 = Child(tree->scenariosItem(), "S1");
        QVERIFY(s1);
        QCOMPARE(s1->itemKind, int(KindScenario));
        // Linking adds a second row for E1 below the scenario and leaves the one under "Planned".
        // The scenario becomes the current item, not the new child.
        QVERIFY(risk->linkEventToScenario("E1", "S1"));
        QCOMPARE(ChildTexts(s1), QStringList{"E1"});
        QCOMPARE(tree->currentItem(), s1);

        // The event now has two rows, one under "Planned" and one under S1, and a rename has to
        // reach both. The pointer s1 is used again afterwards, so the scenario's row is kept
        // through its own rename too.
        QVERIFY(risk->renameEvent("E1", "E2"));
        QCOMPARE(ChildTexts(tree->plannedEventsItem()), QStringList{"E2"});
        QCOMPARE(ChildTexts(s1), QStringList{"E2"});
        QVERIFY(risk->renameScenario("S1", "S2"));
        QCOMPARE(ChildTexts(tree->scenariosItem()), QStringList{"S2"});

        QVERIFY(risk->unlinkEventFromScenario("E2", "S2"));
        QCOMPARE(ChildTexts(s1), QStringList());
        QVERIFY(risk->linkEventToScenario("E2", "S2"));

        // An event type the tree does not know adds nothing; an unknown event gets no icon.
        tree->newEventAddedInModelSlot("Odd", "Sometimes");
        QVERIFY(!tree->findItemByText("Odd"));
        tree->newEventAddedInModelSlot("Ghost", "Unplanned");
        QVERIFY(Child(tree->unplannedEventsItem(), "Ghost")->icon(0).isNull());
        // A link to a missing scenario clears the current item and adds nothing.
        tree->linkEventToScenarioSlot("E2", "Nowhere");
        QVERIFY(!tree->currentItem());

        // Clearing takes away the contents, not the structure: the two event folders and the
        // scenarios folder must outlive it, since the tree hands them out by pointer and later
        // events are filed below them.
        risk->clearScenariosAndEvents();
        QVERIFY(tree->scenariosItem() && tree->plannedEventsItem() && tree->unplannedEventsItem());
        QCOMPARE(tree->scenariosItem()->childCount(), 0);
        QCOMPARE(tree->plannedEventsItem()->childCount(), 0);
        QCOMPARE(tree->unplannedEventsItem()->childCount(), 0);
        QCOMPARE(ChildTexts(tree->scenariosEventsItem()), (QStringList{"Scenarios", "Events"}));
    });
}

void TreeTest::theSelectionSurvivesASolve()
{
    RunGui([](QORBQtMainWindow* w, ModelObjectTree* tree) {
        // The "Planned" folder is chosen because a solve has no reason of its own to select it. If
        // it is still selected and current afterwards, the tree must have kept or restored it.
        tree->clearSelection();
        MOTListViewItem* planned = tree->plannedEventsItem();
        tree->setCurrentItem(planned);
        QCOMPARE(tree->firstSelectedItem(), planned);
        w->slotSolveNow();
        QCOMPARE(tree->firstSelectedItem(), planned);
        QCOMPARE(tree->currentItem(), planned);
        // The item remembered before the solve is selected again even when the selection moved.
        ModelTreePanelHooks().rememberSelectedItem();
        tree->setCurrentItem(tree->reportsItem());
        ModelTreePanelHooks().selectRememberedItem();
        QCOMPARE(tree->currentItem(), planned);
        // Solve Now refused in Report mode still gives the item back.
        GraphModeManager::instance()->setGraphMode(kGraphModeReport);
        w->slotSolveNow();
        QCOMPARE(tree->currentItem(), planned);
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
    });
}

// Each row names the item clicked, the mode before and the mode expected after. A model folder
// leaves Report and KPI for Flow but stays in Map; "Reports" turns KPI into Report yet leaves Flow
// alone; "Scenarios" goes to KPI; and the "Events" folder changes nothing.
void TreeTest::doubleClickSwitchesModes_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::newRow("folder in Report") << "Blocks" << int(kGraphModeReport) << int(kGraphModeFlow);
    QTest::newRow("folder in KPI") << "Blocks" << int(kGraphModeKpi) << int(kGraphModeFlow);
    QTest::newRow("folder in Map") << "Blocks" << int(kGraphModeMap) << int(kGraphModeMap);
    QTest::newRow("reports in KPI") << "Reports" << int(kGraphModeKpi) << int(kGraphModeReport);
    QTest::newRow("reports in Flow") << "Reports" << int(kGraphModeFlow) << int(kGraphModeFlow);
    QTest::newRow("alerts in Report") << "Alerts" << int(kGraphModeReport) << int(kGraphModeFlow);
    QTest::newRow("scenarios") << "Scenarios" << int(kGraphModeFlow) << int(kGraphModeKpi);
    QTest::newRow("events folder") << "Events" << int(kGraphModeReport) << int(kGraphModeReport);
}

void TreeTest::doubleClickSwitchesModes()
{
    QFETCH(QString, item);
    QFETCH(int, before);
    QFETCH(int, after);
    RunGui([&](QORBQtMainWindow* w, ModelObjectTree* tree) {
        // The alerts root is fetched through its accessor, because its text gains a suffix such as
        // " (3)" when there are alerts and a search by the bare name could then miss it.
        MOTListViewItem* target = item == "Alerts" ? tree->alertsItem() : tree->findItemByText(item);
        QVERIFY(target);
        // Without a laid-out window the tree could have no width, and the click would hit nothing.
        // The splitter sizes and the pending layout events are applied first, and the width check
        // makes a failure here plain before the clicks.
        w->setInitialSplitterSizes();
        QApplication::processEvents();
        QVERIFY(tree->isVisible() && tree->width() > 50);
        GraphModeManager::instance()->setGraphMode(before);
        tree->scrollToItem(target);
        // The rectangle is in viewport coordinates and valid only for a row that can be seen, so
        // the scroll comes first. For the same reason both clicks are sent to the viewport and not
        // to the tree widget.
        const QRect rect = tree->visualItemRect(target);
        QVERIFY(rect.isValid());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        QCOMPARE(GraphModeManager::instance()->mode, after);
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
    });
}

void TreeTest::reportItems()
{
    RunGui([this](QORBQtMainWindow*, ModelObjectTree* tree) {
        ModelQueryManager* queries = ModelQueryManager::instance();
        const QString path = QDir::toNativeSeparators(file("plan.smt", ""));
        // The groups nest as "Reports" > "Weekly" > "Deep". One file, plan.smt, is listed both in
        // "Weekly" and directly under "Reports", while deep.smt sits two groups down; the checks
        // below depend on these three places.
        QVERIFY(queries->addGroup("Reports", "Weekly", "", false));
        QVERIFY(queries->addGroup("Weekly", "Deep", "", false));
        QVERIFY(queries->addQueryToGroup("Weekly", path, "plan", true, false));
        QVERIFY(queries->addQueryToGroup("Reports", path, "plan", true, false));
        QVERIFY(queries->addQueryToGroup("Deep", dir_.filePath("deep.smt"), "deep", true, false));
        tree->reloadReportItems();

        // The group of a report's item: directly under "Reports" or one group down, not deeper; the
        // groups come first.
        MOTListViewItem* weekly = tree->findReportGroupItem("Weekly");
        QVERIFY(weekly);
        // The file is in two places, and the answer is the group "Weekly", not the "Reports"
        // folder. The report in "Deep" gives a null text because the search stops one group down,
        // just as a path that no row has does.
        QCOMPARE(tree->reportGroupOfPath(path), QStringLiteral("Weekly"));
        QVERIFY(tree->reportGroupOfPath(dir_.filePath("deep.smt")).isNull());
        QVERIFY(tree->reportGroupOfPath("/nowhere.smt").isNull());
        MOTListViewItem* inWeekly = tree->findReportItemByPath(path, weekly);
        QVERIFY(inWeekly);
        // One item per group that holds the report.
        QCOMPARE(ChildTexts(weekly), (QStringList{"Deep", "plan"}));
        QCOMPARE(ChildTexts(tree->reportsItem()), (QStringList{"Weekly", "plan"}));
        QCOMPARE(inWeekly->dataText(), QStringLiteral("Weekly|") + path);
        QVERIFY(HasIcon(inWeekly, 75));

        // A new file name reaches both items of the report.
        tree->renameReportFileItems(path, "renamed.plan.smt");
        const QString renamed = QDir::toNativeSeparators(dir_.filePath("renamed.plan.smt"));
        QVERIFY(!tree->findReportItemByPath(path, tree->reportsItem()));
        QCOMPARE(tree->findReportItemByPath(renamed, weekly)->text(0), QStringLiteral("renamed.plan"));
        MOTListViewItem* direct = nullptr;
        // The direct row is picked by its kind, since the other child of "Reports" is the group
        // "Weekly" and must not be taken for a report.
        for (int i = 0; i < tree->reportsItem()->childCount(); ++i)
            if (static_cast<MOTListViewItem*>(tree->reportsItem()->child(i))->itemKind == KindReportQuery)
                direct = static_cast<MOTListViewItem*>(tree->reportsItem()->child(i));
        QVERIFY(direct);
        QCOMPARE(direct->dataText(), QStringLiteral("Reports|") + renamed);
        QCOMPARE(direct->text(1), QStringLiteral("QueryItem_renamed.plan"));
        QVERIFY(!tree->currentItem());
        // The same name again ends at once.
        tree->renameReportFileItems(renamed, "renamed.plan.smt");

        // A renamed group carries its reports' new group name.
        tree->renameReportGroupItem("Weekly", "Monthly");
        MOTListViewItem* monthly = tree->findReportGroupItem("Monthly");
        QCOMPARE(monthly, weekly);
        QCOMPARE(monthly->text(1), QStringLiteral("QueryGroup_Monthly"));
        QCOMPARE(tree->findReportItemByPath(renamed, monthly)->dataText(), QStringLiteral("Monthly|") + renamed);
        QCOMPARE(tree->currentItem(), monthly);

        // A report row is found by group and path together: removing it from "Monthly" leaves the
        // row with the same path directly under "Reports". An unknown group such as "Missing"
        // removes nothing.
        tree->removeReportQueryItem("Monthly", renamed);
        QVERIFY(!tree->findReportItemByPath(renamed, monthly));
        QVERIFY(tree->findReportItemByPath(renamed, tree->reportsItem()));
        tree->removeReportQueryItem("Missing", renamed);
        QVERIFY(tree->findReportItemByPath(renamed, tree->reportsItem()));

        // Selecting a report group outside Report mode changes nothing.
        Root* before = CurrentModelRoot();
        monthly->setSelected(true);
        QCOMPARE(CurrentModelRoot(), before);

        // The renames above touched the tree's rows alone. The query manager still knows the group
        // as "Weekly" and the file by its first path, so the clean-up uses those names; the reload
        // then brings the rows back in line with the manager.
        QVERIFY(queries->deleteGroup("Weekly"));
        queries->removeQueryFromGroup(path, "Reports");
        tree->reloadReportItems();
    });
}

void TreeTest::reportAutoOpenMarks()
{
    RunGui([this](QORBQtMainWindow*, ModelObjectTree* tree) {
        ModelQueryManager* queries = ModelQueryManager::instance();
        // Three kinds of report: a file that exists, a path with no file, and a path whose name
        // starts with the program's own translated word for an untitled report. None is active at
        // first, so an existing file shows icon 74 here and 75 once it is marked.
        const QString present = QDir::toNativeSeparators(file("a.smt", ""));
        const QString missing = QDir::toNativeSeparators(dir_.filePath("gone.smt"));
        const QString untitled = QDir::toNativeSeparators(dir_.filePath(QObject::tr("untitled") + "7.smt"));
        QVERIFY(queries->addGroup("Reports", "G", "", false));
        ModelQuery* a = queries->addQueryToGroup("G", present, "a", false, false);
        ModelQuery* gone = queries->addQueryToGroup("G", missing, "gone", false, false);
        ModelQuery* fresh = queries->addQueryToGroup("G", untitled, "fresh", false, false);
        QVERIFY(a && gone && fresh);
        tree->reloadReportItems();
        MOTListViewItem* g = tree->findReportGroupItem("G");
        // A missing file shows 67; an untitled, unsaved report never does.
        QVERIFY(HasIcon(tree->findReportItemByPath(present, g), 74));
        QVERIFY(HasIcon(tree->findReportItemByPath(missing, g), 67));
        QVERIFY(HasIcon(tree->findReportItemByPath(untitled, g), 74));

        // The marks are saved with the model: each change modifies it, a walk that changes nothing not.
        SetModelModified(false);
        tree->markReportsForAutoOpen(g);
        QVERIFY(IsModelModified());
        // Marking skips the report whose file is missing, so gone keeps active at false and its
        // icon stays 67. The untitled report has no file either but is marked like the existing
        // one.
        QVERIFY(a->active && fresh->active && !gone->active);
        SetModelModified(false);
        tree->markReportsForAutoOpen(g);
        QVERIFY(!IsModelModified());
        QVERIFY(HasIcon(tree->findReportItemByPath(present, g), 75));
        QVERIFY(HasIcon(tree->findReportItemByPath(missing, g), 67));
        tree->unmarkReportsForAutoOpen(g);
        QVERIFY(IsModelModified());
        QVERIFY(!a->active && !fresh->active);
        QVERIFY(HasIcon(tree->findReportItemByPath(untitled, g), 74));

        SetModelModified(false);
        // A toggle works on the one row given, so a changes while the other reports in the group
        // keep their marks. Two toggles bring it back to the state in which the group row is
        // tried.
        tree->toggleReportAutoOpen(tree->findReportItemByPath(present, g));
        QVERIFY(IsModelModified());
        QVERIFY(a->active);
        QVERIFY(HasIcon(tree->findReportItemByPath(present, g), 75));
        tree->toggleReportAutoOpen(tree->findReportItemByPath(present, g));
        QVERIFY(!a->active);
        tree->toggleReportAutoOpen(g); // not a report: nothing
        QVERIFY(!a->active);

        // The repair finds a missing file in another folder, and names the ones it cannot find.
        QVERIFY(queries->removeQueryFromGroup(untitled, "G"));
        tree->reloadReportItems();
        g = tree->findReportGroupItem("G");
        QDir().mkpath(dir_.filePath("moved"));
        // The temporary QFile creates an empty file and closes it at the end of the statement. Its
        // name equals that of the missing report and only the folder differs, which is what the
        // repair goes by.
        QFile(dir_.filePath("moved/gone.smt")).open(QIODevice::WriteOnly);
        QString shown;
        // repairReports blocks in a modal box, so the closer has to be queued beforehand: the
        // box's own event loop then fires the timer, which notes the text and closes the box. The
        // timer fires once, so it is armed again before every repair; when no box is open it does
        // nothing.
        auto closeBox = [&shown] {
            QTimer::singleShot(0, [&shown] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    shown = box->text();
                    box->close();
                }
            });
        };
        closeBox();
        // The first repair finds the file; the second, on the same folder, meets a report that is
        // already whole. The two texts differ, so a box that failed to appear would leave the
        // former text in shown and fail the comparison.
        tree->repairReports(dir_.filePath("moved"));
        QCOMPARE(shown, QStringLiteral("Repair completed successfully!"));
        closeBox();
        tree->repairReports(dir_.filePath("moved"));
        QCOMPARE(shown, QStringLiteral("No reports to repair!"));
        const QString moved = QDir::toNativeSeparators(dir_.filePath("moved/gone.smt"));
        // The repair changes the existing record instead of making a new one, so the pointer gone
        // now bears the new path. The report is also marked for automatic opening, although it was
        // not marked before, hence icon 75.
        QCOMPARE(gone->name(), moved);
        QVERIFY(gone->active);
        QVERIFY(HasIcon(tree->findReportItemByPath(moved, g), 75));
        // A file not in the folder is named in the error box.
        QVERIFY(queries->addQueryToGroup("G", dir_.filePath("lost.smt"), "lost", false, false));
        tree->reloadReportItems();
        closeBox();
        tree->repairReports(dir_.filePath("moved"));
        QVERIFY(shown.startsWith("The following files could not be repaired!"));
        QVERIFY(shown.contains(QDir::toNativeSeparators(dir_.filePath("moved/lost.smt"))));
        // The boxes show the tree's translated texts.
        struct MarkingTranslator : QTranslator {
            bool isEmpty() const override { return false; }
            QString translate(const char*, const char* source, const char*, int) const override {
                return QStringLiteral("T:") + QString::fromUtf8(source);
            }
        } translator;
        QCoreApplication::installTranslator(&translator);
        closeBox();
        tree->repairReports(dir_.filePath("moved"));
        // The translator is taken out before the check, because a failing check returns from this
        // lambda at once and later texts must not carry the prefix.
        QCoreApplication::removeTranslator(&translator);
        QVERIFY2(shown.startsWith("T:The following files could not be repaired!"), qPrintable(shown));

        QVERIFY(queries->deleteGroup("G"));
        tree->reloadReportItems();
    });
}

void TreeTest::commodityItemsFollowTheManager()
{
    // "A" holds Coke and the group "X", "X" holds Steel with the id "ST", and "B" is empty. Coke
    // has no id, so the tests below see both sorts of commodity row, with and without a payload.
    const QString model = file("groups.sym", "addperiod <name> P1\naddcommodity <name> Steel <commodityId> ST\n"
                                             "addcommodity <name> Coke\n"
                                             "addcommoditygroup A \"\" \"Commodity Groups\"\n"
                                             "addcommoditygroup B \"\" \"Commodity Groups\"\n"
                                             "addcommoditygroup X \"\" A\n"
                                             "addcommoditytogroup Steel X ST\naddcommoditytogroup Coke A\n");
    RunGui([model](QORBQtMainWindow*, ModelObjectTree* tree) {
        Load(model);
        CommodityGroupManager* groups = CommodityGroupManager::instance();
        QTreeWidgetItem* folder = tree->commodityGroupsItem();
        QCOMPARE(ChildTexts(folder), (QStringList{"A", "B"}));
        MOTListViewItem* a = Child(folder, "A");
        // Rows are sorted by name whatever their kind, so the commodity "Coke" comes before the
        // group "X" here, unlike in the reports branch, where groups go first.
        QCOMPARE(ChildTexts(a), (QStringList{"Coke", "X"}));
        MOTListViewItem* steel = Child(Child(a, "X"), "Steel");
        QVERIFY(steel);
        QCOMPARE(steel->itemKind, int(KindCommodity));
        QCOMPARE(steel->dataText(), QStringLiteral("ST"));
        QVERIFY(!steel->isEditable());
        // A commodity without an id leaves its row with no payload at all, so dataText() is null
        // and not merely empty. Callers can tell the two cases apart by this.
        QVERIFY(Child(a, "Coke")->dataText().isNull());

        // The manager's panel operations reach the items.
        QVERIFY(groups->addCommodityToGroup("B", "Coke", QString()));
        QCOMPARE(ChildTexts(Child(folder, "B")), QStringList{"Coke"});
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("Coke"));
        QVERIFY(groups->removeCommodityFromGroup("B", "Coke", QString()));
        QCOMPARE(Child(folder, "B")->childCount(), 0);
        // "Add Commodities to Group..." files into the group the panel picked last, never a new one.
        tree->setCurrentCommodityGroup("B", QString());
        // The manager takes the target from the group set just before. The same commodity is
        // accepted once and refused the second time, and with "Gone" as the target the call fails
        // without creating that group.
        QVERIFY(groups->addCommodityToSelectedGroup("Steel", "ST"));
        QCOMPARE(ChildTexts(Child(folder, "B")), QStringList{"Steel"});
        QVERIFY(!groups->addCommodityToSelectedGroup("Steel", "ST"));
        tree->setCurrentCommodityGroup("Gone", QString());
        QVERIFY(!groups->addCommodityToSelectedGroup("Coke", QString()));
        QVERIFY(!groups->findGroup("Gone"));
        QVERIFY(groups->removeCommodityFromGroup("B", "Steel", "ST"));
        QVERIFY(groups->renameGroupAndItem("B", "C"));
        QCOMPARE(ChildTexts(folder), (QStringList{"A", "C"}));

        // A copied group pasted into another shows its whole subtree.
        QVERIFY(groups->copyGroupToClipboard("X"));
        QVERIFY(groups->paste("C"));
        MOTListViewItem* pasted = Child(Child(folder, "C"), "X");
        QVERIFY(pasted);
        QCOMPARE(ChildTexts(pasted), QStringList{"Steel"});
        // Two groups named X: a commodity goes to the one under the parent named.
        tree->addCommodityItem("X", "C", "Iron", QString(), false);
        QCOMPARE(ChildTexts(pasted), (QStringList{"Iron", "Steel"}));
        QCOMPARE(ChildTexts(Child(a, "X")), QStringList{"Steel"});
        tree->addCommodityItem("X", "Nowhere", "Lost", QString(), false);
        QVERIFY(!tree->findItemByText("Lost"));

        // Deleting a group that holds the filter item, at any depth, leaves no filter item behind.
        tree->setCommodityFilterItem(Child(pasted, "Steel"));
        QVERIFY(groups->deleteGroup("C"));
        QVERIFY(!Child(folder, "C"));
        QVERIFY(!tree->commodityFilterItem());

        // A reload rebuilds the branch; the clipboard empties with it.
        QVERIFY(CommodityClipboard::instance()->held);
        tree->reloadCommodityGroupItems();
        QVERIFY(!CommodityClipboard::instance()->held);
        QCOMPARE(CommodityClipboard::instance()->mode, -1);
        QVERIFY(Child(folder, "A"));
    });
}

void TreeTest::commodityRenamesAndDeletesReachTheItems()
{
    const QString model = file("rename.sym", "addperiod <name> P1\naddcommodity <name> Steel <commodityId> ST\n"
                                             "addcommodity <name> Coke\n"
                                             "addcommoditygroup A \"\" \"Commodity Groups\"\n"
                                             "addcommoditygroup B \"\" \"Commodity Groups\"\n"
                                             "addcommoditytogroup Steel A ST\naddcommoditytogroup Steel B ST\n"
                                             "addcommoditytogroup Coke A\n");
    RunGui([model](QORBQtMainWindow*, ModelObjectTree* tree) {
        Load(model);
        QTreeWidgetItem* folder = tree->commodityGroupsItem();
        // originalName and id say which commodity is meant, and name is what it becomes. Steel
        // stands in both "A" and "B", so one update has to change two rows.
        CommodityRecord rename;
        rename.name = "Coil";
        rename.originalName = "Steel";
        rename.id = "ST";
        QVERIFY(CommodityListData::instance()->updateCommodity(rename, false));
        // Every item of the old name, in every group, is replaced by a fixed one.
        QVERIFY(!tree->findItemByText("Steel"));
        MOTListViewItem* inA = Child(Child(folder, "A"), "Coil");
        MOTListViewItem* inB = Child(Child(folder, "B"), "Coil");
        QVERIFY(inA && inB);
        QVERIFY(!inA->isEditable());
        QCOMPARE(inA->dataText(), QStringLiteral("ST"));
        // Both new rows are candidates for the current item and the order in which the groups are
        // visited is not fixed by this test, so either is accepted.
        QVERIFY(tree->currentItem() == inA || tree->currentItem() == inB);

        // A refused rename leaves the items alone.
        rename.originalName = "Coke";
        rename.name = "Coil";
        rename.id.clear();
        QVERIFY(!CommodityListData::instance()->updateCommodity(rename, false));
        QVERIFY(Child(Child(folder, "A"), "Coke"));

        // A deleted commodity leaves every group's branch.
        Commodity* coke = FindCommodity("Coke", nullptr);
        QVERIFY(CommodityListData::instance()->deleteCommodity(coke));
        QVERIFY(!tree->findItemByText("Coke"));
        QVERIFY(Child(Child(folder, "A"), "Coil"));
    });
}

// Two commodities may share a name when one has an id: a rename or a deletion of one of them, as the
// commodity dialogs make them, reaches its own items alone, each item keeping its id.
void TreeTest::twoCommoditiesOfOneNameKeepTheirOwnItems()
{
    // One Steel has no id and the other has "ID4". In the group lines "undefined" is how a
    // commodity without an id is written, so "A" holds both steels and "B" only the one with the
    // id.
    const QString model = file("steels.sym", "addperiod <name> P1\naddcommodity <name> Steel\n"
                                             "addcommodity <name> Steel <commodityId> ID4\n"
                                             "addcommoditygroup A \"\" \"Commodity Groups\"\n"
                                             "addcommoditygroup B \"\" \"Commodity Groups\"\n"
                                             "addcommoditytogroup Steel A ID4\naddcommoditytogroup Steel A undefined\n"
                                             "addcommoditytogroup Steel B ID4\n");
    RunGui([&](QORBQtMainWindow*, ModelObjectTree* tree) {
        QTreeWidgetItem* folder = tree->commodityGroupsItem();
        // Name and id of every commodity item of a group, sorted.
        auto items = [folder](const QString& group) {
            QStringList texts;
            QTreeWidgetItem* g = Child(folder, group);
            for (int i = 0; g != nullptr && i < g->childCount(); ++i) {
                auto* item = static_cast<MOTListViewItem*>(g->child(i));
                texts << item->text(0) + "/" + (item->hasDataText() ? item->dataText() : QString());
            }
            texts.sort();
            return texts;
        };
        CommodityListData* list = CommodityListData::instance();
        // Each step pairs one change with the rows expected afterwards in "A" and in "B". "B"
        // lacks the commodity without an id, so changes to that one must leave "B" as it was.
        struct Step {
            const char* label;
            std::function<bool()> change;
            QStringList a, b;
        };
        const Step steps[] = {
            {"the one without an id renamed", [list] { return list->renameCommodity("Steel", "Coal", QString()); },
             {"Coal/", "Steel/ID4"}, {"Steel/ID4"}},
            {"the one with an id renamed", [list] { return list->renameCommodity("Steel", "Tin", "ID4"); },
             {"Steel/", "Tin/ID4"}, {"Tin/ID4"}},
            {"the one without an id deleted", [list] { return list->deleteCommodity(FindCommodity("Steel", nullptr)); },
             {"Steel/ID4"}, {"Steel/ID4"}},
            {"the one with an id deleted", [list] { return list->deleteCommodity(FindCommodity(nullptr, "ID4")); },
             {"Steel/"}, {}},
        };
        // The model is loaded anew for each step, so no step builds on the one before; the
        // comparison ahead of the change confirms the starting point. The steps are no data rows,
        // so the label is printed to show in the log which one a failure belongs to.
        for (const Step& step : steps) {
            qInfo("%s", step.label);
            Load(model);
            QCOMPARE(items("A"), (QStringList{"Steel/", "Steel/ID4"}));
            QVERIFY(step.change());
            QCOMPARE(items("A"), step.a);
            QCOMPARE(items("B"), step.b);
        }
    });
}

void TreeTest::alertItems()
{
    RunGui([](QORBQtMainWindow*, ModelObjectTree* tree) {
        MOTListViewItem* alerts = tree->alertsItem();
        // The rows stand for the six categories 0 to 5 in order, so child(0) is category 0. A
        // category row is told from a type row by the type 16 in its key, and its sort key in
        // column 1 is the category number, here "0".
        QCOMPARE(alerts->childCount(), 6);
        auto* demand = static_cast<MOTListViewItem*>(alerts->child(0));
        QCOMPARE(demand->text(0), QStringLiteral("Demand"));
        QVERIFY(demand->alertKey());
        QCOMPARE(demand->alertKey()->category, 0);
        QCOMPARE(demand->alertKey()->type, 16);
        QCOMPARE(demand->text(1), QStringLiteral("0"));
        // Types count on across the categories; their keys are their numbers.
        auto* inventory = static_cast<MOTListViewItem*>(alerts->child(1));
        auto* firstInventory = static_cast<MOTListViewItem*>(inventory->child(0));
        // Category 0 uses the types from 0 up to its number of children less one, so the first
        // type of category 1 equals that number. A type number therefore identifies its row
        // without the category.
        QCOMPARE(firstInventory->alertKey()->type, demand->childCount());
        QCOMPARE(firstInventory->alertKey()->category, 1);
        // The example model raises no alerts, so the root is neither bold nor followed by a count.
        // The later text checks in this test rest on this zero.
        QVERIFY(!alerts->font(0).bold());
        QCOMPARE(alerts->text(0), QStringLiteral("Alerts"));

        // The alert views pick a category: its item is selected, unless one of its types is.
        tree->clearSelection();
        // The same call is made from two starting points. With nothing selected it picks the
        // category row; with one of that category's types selected it leaves the finer choice
        // alone; and asking for category 0 afterwards moves the selection away from the type of
        // category 1.
        SelectAlertInModelTree(1);
        QCOMPARE(tree->firstSelectedItem(), inventory);
        tree->clearSelection();
        firstInventory->setSelected(true);
        SelectAlertInModelTree(1);
        QCOMPARE(tree->firstSelectedItem(), firstInventory);
        SelectAlertInModelTree(0);
        QCOMPARE(tree->firstSelectedItem(), demand);
        QCOMPARE(tree->selectedItems().size(), 1);

        // Texts with a count keep their base: the display rule strips and adds the count.
        alerts->setDisplayText("Alerts (7)", KindAlertsRoot);
        QCOMPARE(alerts->text(0), QStringLiteral("Alerts"));
        QCOMPARE(StripCountSuffix("Alerts (7)"), QStringLiteral("Alerts"));
        QVERIFY(StripCountSuffix(QString()).isNull());
        ModelTreePanelHooks().updateAlertsItem();
        QCOMPARE(demand->text(0), QStringLiteral("Demand"));
    });
}

void TreeTest::loadsWhileAScenarioRuns()
{
    // Each file adds one view of its own name, so the favorites branch shows at a glance which of
    // the files the tree has taken in.
    const QString first = file("first.sym", "addperiod <name> P1\naddview <name> Kept <scale> 1\n");
    const QString second = file("second.sym", "addperiod <name> P1\naddview <name> Other <scale> 1\n");
    const QString imported = file("more.imp", "addview <name> Imported <scale> 1\n");
    RunGui([first, second, imported](QORBQtMainWindow*, ModelObjectTree* tree) {
        Load(first);
        QCOMPARE(ChildTexts(tree->favoritesItem()), QStringList{"Kept"});
        RiskManager::instance()->scenarioRunning = true;
        // A load replaces the whole model. View rows hold pointers to model objects they do not
        // own, so the rows of the former model cannot be kept, whether a scenario runs or not.
        Load(second);
        RiskManager::instance()->scenarioRunning = false;
        // The root was replaced outside Report mode: prologue and epilogue rebuild all the same.
        QCOMPARE(ChildTexts(tree->favoritesItem()), QStringList{"Other"});
        QVERIFY(!tree->isLoading());
        // An import during the run keeps the root: the tree is left as it was.
        RiskManager::instance()->scenarioRunning = true;
        // The import succeeds and the view is in the model from now on; it is just not shown. The
        // fill further down finds it there without reading the file again.
        QVERIFY(ImportThisFile(nullptr, CurrentModelRoot(), imported.toUtf8().constData()));
        RiskManager::instance()->scenarioRunning = false;
        QCOMPARE(ChildTexts(tree->favoritesItem()), QStringList{"Other"});
        // Afterwards the next fill completes the branch.
        tree->fillModelItems(false);
        QStringList names = ChildTexts(tree->favoritesItem());
        names.sort();
        QCOMPARE(names, (QStringList{"Imported", "Other"}));
    });
}

// The console's "import" reads into the model on screen: afterwards the tree shows what the file
// added and still lists the commodity groups and reports the file did not name. While a scenario runs
// the same import leaves every branch as it was.
void TreeTest::anImportKeepsTheTreeInStep()
{
    const QString imported = file("more.imp", "addview <name> \"Imported View\" <scale> 1\n"
                                              "addnodetoset \"Stock Block\" \"Depot\" \"undefined\"\n"
                                              "blockset \"Stock Block\"\n"
                                              "renamenode \"Mine\" \"Quarry\"\n");
    RunGui([imported](QORBQtMainWindow*, ModelObjectTree* tree) {
        Load(TAV_TESTDATA_DIR "/example-tree.sym");
        // The lists are taken before the import, because the file names neither these commodity
        // groups nor these reports. Any difference later would mean that the rebuild of the tree
        // had lost them.
        const QStringList groups = ChildTexts(tree->commodityGroupsItem());
        const QStringList reports = ChildTexts(tree->reportsItem());
        QCOMPARE(groups, (QStringList{"Inputs", "Products"}));
        QCOMPARE(reports, QStringList{"Weekly reports"});
        const QByteArray name = imported.toUtf8();

        RiskManager::instance()->scenarioRunning = true;
        QCOMPARE(Run(script::kImport, {"import", name.constData()}), 1);
        RiskManager::instance()->scenarioRunning = false;
        QCOMPARE(ChildTexts(tree->commodityGroupsItem()), groups);
        QCOMPARE(ChildTexts(tree->reportsItem()), reports);
        QCOMPARE(ChildTexts(tree->blocksItem()), QStringList{"Raw Materials"});
        QVERIFY(!Child(tree->favoritesItem(), "Imported View"));

        // The first import did change the model, though not the tree: "Mine" is already renamed
        // there. Loading again gives the second import the same starting point as the first.
        Load(TAV_TESTDATA_DIR "/example-tree.sym");
        QCOMPARE(Run(script::kImport, {"import", name.constData()}), 1);
        QCOMPARE(ChildTexts(tree->commodityGroupsItem()), groups);
        QCOMPARE(ChildTexts(Child(tree->commodityGroupsItem(), "Inputs")), (QStringList{"Coke", "Iron Ore"}));
        QCOMPARE(ChildTexts(tree->reportsItem()), reports);
        QStringList favorites = ChildTexts(tree->favoritesItem());
        favorites.sort();
        QCOMPARE(favorites, (QStringList{"Big suppliers", "Imported View", "Whole Network"}));
        QCOMPARE(ChildTexts(tree->blocksItem()), (QStringList{"Raw Materials", "Stock Block"}));
        // The node was renamed in the file and not moved, so its row stays inside "Raw Materials"
        // and shows the new name "Quarry".
        QCOMPARE(ChildTexts(Child(tree->blocksItem(), "Raw Materials")), QStringList{"Quarry"});
        QVERIFY(!tree->isLoading());
    });
}

// A scenario run leaves the tree alone while its event files are imported; when the run ends, the
// period groups, commodity groups and favorites show what those files changed, instead of the
// groups the model had before the run.
void TreeTest::aScenarioRunsImportsReachTheTreeWhenItEnds()
{
    // The file both adds and deletes period and commodity groups. A tree that only added rows
    // after the run would still show "Halves" and "Inputs", so the exact lists below catch a
    // half-done update.
    const QString groups = file("groups.imp", "addperiodgrouplevel \"Seasons\"\naddperiodgroup \"Spring\" \"Seasons\"\n"
                                              "deleteperiodgrouplevel \"Halves\"\n"
                                              "addcommoditygroup \"Metals\" \"x\" \"Commodity Groups\"\n"
                                              "deletecommoditygroup \"Inputs\"\n"
                                              "addview <name> \"Run View\" <scale> 1\n");
    // Two files are chained: this one makes the event "Regroup", gives it the path of the groups
    // file as its import and links it to the scenario "Relining". The console import reads this
    // file alone; the groups file is read when the scenario runs.
    const QString event = file("event.imp", ("addevent <eventName> \"Regroup\" <eventType> \"Planned\" <description> \"d\"\n"
                                             "addeventimport <eventName> \"Regroup\" <importName> \"" + groups + "\"\n"
                                             "addeventtoscenario <eventName> \"Regroup\" <scenarioName> \"Relining\"\n").toUtf8());
    RunGui([event](QORBQtMainWindow*, ModelObjectTree* tree) {
        Load(TAV_TESTDATA_DIR "/example-tree.sym");
        const QByteArray name = event.toUtf8();
        QCOMPARE(Run(script::kImport, {"import", name.constData()}), 1);
        // Still the old levels: importing the event has not touched the groups. The change seen
        // after the next command is therefore the work of the run.
        QCOMPARE(ChildTexts(tree->periodGroupsItem()), (QStringList{"All", "Halves"}));
        QCOMPARE(Run(script::kRunScenario, {"runscenario", "Relining"}), 1);
        QCOMPARE(ChildTexts(tree->periodGroupsItem()), (QStringList{"All", "Seasons"}));
        QCOMPARE(ChildTexts(tree->commodityGroupsItem()), (QStringList{"Metals", "Products"}));
        QVERIFY(Child(tree->favoritesItem(), "Run View"));
        // "Products" is named nowhere in the file. Its Steel row shows that the rebuilt branch was
        // filled down to the commodities and not just to the groups.
        QCOMPARE(ChildTexts(Child(tree->commodityGroupsItem(), "Products")), QStringList{"Steel"});
    });
}

// A file an outside data editor hands back ("DEI" line) is read into the model on screen: the tree
// then shows its period groups, commodity groups, blocks and views, as after the console's import.
// While a scenario runs the tree waits, and the end of the run brings it up to date.
void TreeTest::aDataEditorsImportReachesTheTree()
{
    const QByteArray lines = "addperiodgrouplevel \"Seasons\"\naddperiodgroup \"Spring\" \"Seasons\"\n"
                             "deleteperiodgrouplevel \"Halves\"\n"
                             "addcommoditygroup \"Metals\" \"x\" \"Commodity Groups\"\n"
                             "deletecommoditygroup \"Inputs\"\n"
                             "addnodetoset \"Stock Block\" \"Depot\" \"undefined\"\n"
                             "blockset \"Stock Block\"\n"
                             "addview <name> \"Editor View\" <scale> 1\n";
    // File names are appended to this text directly, so it has to end with a separator.
    const QString folder = QString::fromStdString(GetTempFileFolder());
    RunGui([&](QORBQtMainWindow*, ModelObjectTree* tree) {
        // The same file is read twice, once with the tree free to follow and once with a scenario
        // marked as running. Every pass loads the model again and writes the file again, since the
        // import removes it.
        for (const bool running : {false, true}) {
            Load(TAV_TESTDATA_DIR "/example-tree.sym");
            QCOMPARE(ChildTexts(tree->periodGroupsItem()), (QStringList{"All", "Halves"}));
            QCOMPARE(ChildTexts(tree->commodityGroupsItem()), (QStringList{"Inputs", "Products"}));
            const QStringList reports = ChildTexts(tree->reportsItem());
            QVERIFY(!reports.isEmpty());
            QFile file(folder + "editor.imp");
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(lines), qint64(lines.size()));
            // Closing writes the buffered lines to disk, which has to happen before the import
            // below opens the file by its name.
            file.close();
            RiskManager::instance()->scenarioRunning = running;
            // The text is the marker "DEI" with the file name right behind it and no folder: the
            // name is looked for in the temporary folder. The file is used up by the import, as
            // the next check shows.
            QVERIFY(DEUpdateCMH(nullptr, QStringLiteral("DEIeditor.imp")));
            QVERIFY(!QFile::exists(folder + "editor.imp"));
            if (running) {
                QCOMPARE(ChildTexts(tree->periodGroupsItem()), (QStringList{"All", "Halves"}));
                // The order is that of a real end of run: the flag goes down first and then the
                // hook is called. With the flag still up, the tree would have reason to go on
                // waiting.
                RiskManager::instance()->scenarioRunning = false;
                ScenarioRunHooks().runEnded();
            }
            // From here both passes share the same checks, so a delayed update must lead to the
            // same tree as an immediate one.
            QCOMPARE(ChildTexts(tree->periodGroupsItem()), (QStringList{"All", "Seasons"}));
            QCOMPARE(ChildTexts(tree->commodityGroupsItem()), (QStringList{"Metals", "Products"}));
            QCOMPARE(ChildTexts(Child(tree->commodityGroupsItem(), "Products")), QStringList{"Steel"});
            QCOMPARE(ChildTexts(tree->blocksItem()), (QStringList{"Raw Materials", "Stock Block"}));
            QVERIFY(Child(tree->favoritesItem(), "Editor View"));
            QCOMPARE(ChildTexts(tree->reportsItem()), reports);
            QVERIFY(!tree->isLoading());
        }
    });
}

void TreeTest::periodGroupItems()
{
    const QString none = file("none.sym", "addperiod <name> P1\n");
    const QString seasons = file("seasons.sym", "addperiod <name> P1\naddperiod <name> P2\n"
                                                "addperiodgrouplevel \"Seasons\"\naddperiodgroup \"Spring\" \"Seasons\"\n"
                                                "addperiodtogroup \"P1\" \"Spring\"\n");
    RunGui([none, seasons](QORBQtMainWindow*, ModelObjectTree* tree) {
        Load(none);
        // A model without period group levels leaves the folder quite empty. This load also comes
        // before the other so that the second one has to fill a branch that was empty.
        QCOMPARE(tree->periodGroupsItem()->childCount(), 0);
        Load(seasons);
        QStringList names = ChildTexts(tree->periodGroupsItem());
        // The name is looked for instead of comparing the whole list, because other rows may stand
        // beside the levels, as "All" does in the tests with the larger model.
        QVERIFY(names.contains("Seasons"));
        MOTListViewItem* item = Child(tree->periodGroupsItem(), "Seasons");
        QCOMPARE(item->itemKind, int(KindPeriodGroup));
        QVERIFY(item->isEditable());
    });
}

// A report the console loads ("loadsmartgraph") is listed under "Reports" at once, and one it
// unloads leaves the tree, instead of the tree showing the former list until the next load.
void TreeTest::reportsLoadedAndUnloadedByTheConsoleAreShown()
{
    const QString report = dir_.filePath("sup.smt");
    // QFile::copy does not overwrite, so a file left from before would make it fail. The test
    // works on a copy in the temporary directory and leaves the original report untouched.
    QFile::remove(report);
    QVERIFY(QFile::copy(TAV_TESTDATA_DIR "/reports/sup.smt", report));
    RunGui([report](QORBQtMainWindow*, ModelObjectTree* tree) {
        Load(TAV_TESTDATA_DIR "/example-tree.sym");
        const QStringList before = ChildTexts(tree->reportsItem());
        // The model must not list the report already, or the check after the load would pass
        // without the command having done anything.
        QVERIFY(!before.contains("sup"));
        const QByteArray name = report.toUtf8();
        QCOMPARE(Run(script::kLoadSmartGraph, {"loadsmartgraph", name.constData()}), 1);
        // Loading a report by the console lists it but does not switch to Report mode. The row is
        // found both by its visible name and by its path in native form, which is how report rows
        // store it.
        QCOMPARE(GraphModeManager::instance()->mode, int(kGraphModeFlow));
        MOTListViewItem* item = Child(tree->reportsItem(), "sup");
        QVERIFY(item);
        QCOMPARE(item->itemKind, int(KindReportQuery));
        QVERIFY(tree->findReportItemByPath(QDir::toNativeSeparators(report), tree->reportsItem()));
        QCOMPARE(ChildTexts(tree->reportsItem()).size(), before.size() + 1);

        QCOMPARE(Run(script::kUnloadSmartGraph, {"unloadsmartgraph", name.constData()}), 1);
        QVERIFY(!Child(tree->reportsItem(), "sup"));
        // The whole list is compared, not just the absence of "sup", so an unload that took a
        // neighbouring row with it would show here.
        QCOMPARE(ChildTexts(tree->reportsItem()), before);
    });
}

TAV_QTEST_GROUP_OWN_MAIN(TreeTest)
{
    // The application object has to exist before any widget is made and is declared before the
    // test object, so it is also destroyed after it.
    QApplication app(argc, argv);
    TreeTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tree_test.moc"

// "updatemodeldata" makes a find query of its own for the time of the command: it is no favourite
// of the user's, so the tree neither lists it nor opens an editor for its name.
void TreeTest::aCommandsOwnQueryLeavesTheTreeAlone()
{
    RunGui([](QORBQtMainWindow*, ModelObjectTree* tree) {
        MOTListViewItem* planned = tree->plannedEventsItem();
        // The "Planned" folder serves as a witness: a row added to the favorites would become the
        // current item, as it does for a find query the user makes, and would take its place.
        tree->setCurrentItem(planned);
        const int favourites = tree->favoritesItem()->childCount();
        QCOMPARE(Run(script::kUpdateModelData, {"updatemodeldata", "<type>", "Supply", "<name>", "Ore Mine",
                                                "<newvalue>", "<max>", "350"}),
                 1);
        // An event's queries belong to the event.
        Run(script::kAddEvent, {"addevent", "<eventName>", "Strike", "<eventType>", "Unplanned"});
        QVERIFY(RiskManager::instance()->eventExists(QStringLiteral("Strike")));
        // Adding the event made its row current, so the witness is set again before the second
        // command. Otherwise the last check would speak of the event and not of the query.
        tree->setCurrentItem(planned);
        Run(script::kAddEventMatch, {"addeventmatch", "<eventName>", "Strike", "<matchChangeName>", "Ore", "<type>",
                                     "Supply", "<name>", "Ore Mine"});
        // The query was really created and belongs to the event, so the unchanged favorites below
        // mean that the tree left it out and not that the command failed.
        QCOMPARE(RiskManager::instance()->eventRef(QStringLiteral("Strike")).findReplaceQueries().size(), 1);
        // Editing a row's name in place puts a QLineEdit into the viewport. Editors that are
        // hidden may still exist, so visibility is tested and not their mere presence.
        for (const QLineEdit* editor : tree->viewport()->findChildren<QLineEdit*>())
            QVERIFY2(!editor->isVisible(), qPrintable(editor->text()));
        QCOMPARE(tree->currentItem(), planned);
        QCOMPARE(tree->favoritesItem()->childCount(), favourites);
    });
}

// "Repair invalid reports" of the view options gives a report whose file is missing the file found in
// the directory typed there. The new path and the auto-open mark are saved with the model's report
// lines, so the model is modified: a close then offers to save the repair.
void TreeTest::aRepairedReportIsSavedWithTheModel()
{
    QVERIFY(QDir().mkpath(dir_.path() + "/found"));
    file("found/gone.smt", "");
    // The "lost" folder is not created, so the path is certain to have no file. The file name is
    // the same as in "found", because the repair looks for the report's file name in the directory
    // it is given.
    const QString lost = dir_.path() + "/lost/gone.smt";
    const QString model = file("repair.sym", "addperiod <name> P1\n"
                                             "addreportgroup <group> \"G1\" <groupdesc> \"d\"\n"
                                             "addreporttogroup <reportname> \"" + lost.toUtf8() +
                                                 "\" <displayName> \"gone\" <group> \"G1\" <active> \"false\"\n");
    const QString found = QDir::toNativeSeparators(dir_.path() + "/found/gone.smt");
    RunGui([model, found](QORBQtMainWindow* w, ModelObjectTree* tree) {
        Load(model);
        MOTListViewItem* item = Child(Child(tree->reportsItem(), "G1"), "gone");
        QVERIFY(item);
        // Icon 67 marks the missing file. The flag is cleared right after, so that a modified
        // model later can be put down to the repair and not to the load.
        QVERIFY(HasIcon(item, 67));
        SetModelModified(false);

        // The menu entry is searched for by its text without the "&" that marks the shortcut
        // letter. text() returns a copy, so taking the "&" out leaves the action itself as it was.
        QAction* options = nullptr;
        for (QAction* menu : w->menuBar()->actions())
            if (menu->menu() && menu->text().remove('&') == "View")
                for (QAction* entry : menu->menu()->actions())
                    if (entry->text().remove('&') == "Options...")
                        options = entry;
        QVERIFY(options);
        RegisterViewOptions();
        // The runner set in initTestCase hides the dialog instead of waiting in it, so trigger()
        // returns and the dialog can be found by name among the window's children.
        options->trigger();
        auto* dialog = w->findChild<ViewOptionsDialogImpl*>(QStringLiteral("ViewOptionsDialog"));
        QVERIFY(dialog);
        QVERIFY(dialog->repairPB->isEnabled());
        dialog->defaultReportPathED->setText(QFileInfo(found).path());
        QString shown;
        // Queued before the click, because the click does not return until the message box is
        // closed; the timer fires in the box's own event loop.
        QTimer::singleShot(0, [&shown] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->text();
                box->accept();
            }
        });
        QTest::mouseClick(dialog->repairPB, Qt::LeftButton);
        dialog->hide();
        QCOMPARE(shown, QStringLiteral("Repair completed successfully!"));

        // The row is looked up again rather than reused, as a repair may rebuild the branch. Its
        // payload must now be "G1|" and the found path, and the manager must list the report under
        // that same path, so that row and record agree.
        item = Child(Child(tree->reportsItem(), "G1"), "gone");
        QVERIFY(HasIcon(item, 75));
        QCOMPARE(item->dataText(), "G1|" + found);
        ModelQuery* report = ModelQueryManager::instance()->findQueryInGroup(found, "G1");
        QVERIFY(report);
        QVERIFY(report->active);
        QVERIFY(IsModelModified());

        // Nothing to repair leaves the model as it was.
        SetModelModified(false);
        QTimer::singleShot(0, [&shown] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->text();
                box->accept();
            }
        });
        // The same directory again, called on the tree this time instead of through the dialog.
        // There is nothing left without a file, so the flag cleared above must stay cleared.
        tree->repairReports(QFileInfo(found).path());
        QCOMPARE(shown, QStringLiteral("No reports to repair!"));
        QVERIFY(!IsModelModified());
    });
}

// Solve results of a scenario (a model line, the console command) tell that the KPIs changed; the
// selected item is re-iconed by its scenario's KPI inclusion only when it is a scenario. An event the
// load made current, or a block the planner selected, keeps its own icon.
void TreeTest::kpiResultsReiconOnlyAScenario()
{
    // The results line comes after the event, so it is read when a row other than the scenario's
    // may be current. Wrongly applied, the scenario's icon would then show up on "Promo" in place
    // of 54.
    const QString model = file("kpi.sym", "addperiod <name> \"P1\"\n"
                                          "addscenario <scenarioName> \"Base\" <showInKpiView> \"true\"\n"
                                          "addevent <eventName> \"Promo\" <eventType> \"Planned\"\n"
                                          "addscenariosolveres \"Base\" 500 500 300 300 200 200 0 0 0 0 -1000 -1000 0 "
                                          "0 0 0 100 50 1.5 \"Mon Dec 14 2026\" true 0 0\n");
    RunGui([model](QORBQtMainWindow*, ModelObjectTree* tree) {
        Load(model);
        QVERIFY(HasIcon(Child(tree->plannedEventsItem(), "Promo"), 54));
        QVERIFY(HasIcon(Child(tree->scenariosItem(), "Base"), 68));

        Load(TAV_TESTDATA_DIR "/symfile/views/blocks.sym");
        QCOMPARE(Run(script::kAddScenario, {"addscenario", "<scenarioName>", "S1", "<showInKpiView>", "true"}), 1);
        // The same results are sent twice, first with a block selected and then with a scenario,
        // so that any difference between the two comes from the selected row alone.
        const auto results = [] {
            return Run(script::kAddScenarioSolveRes,
                       {"addscenariosolveres", "S1", "500", "500", "300", "300", "200", "200", "0", "0", "0", "0",
                        "-1000", "-1000", "0", "0", "0", "0", "100", "50", "1.5", "Mon Dec 14 2026", "true", "0", "0"});
        };
        MOTListViewItem* b1 = Child(tree->blocksItem(), "B1");
        // Set after the scenario was added, since a new row may take the current place. The
        // results then arrive with a block as the current item, whose icon 49 has to stay.
        tree->setCurrentItem(b1);
        QCOMPARE(results(), 1);
        QVERIFY(HasIcon(b1, 49));

        // A selected scenario still follows its inclusion.
        MOTListViewItem* s1 = Child(tree->scenariosItem(), "S1");
        // The row is given icon 69 first because it may already show 68. Only with a different
        // icon in place does the check prove that the results set it again from the scenario's
        // inclusion in the KPI view.
        s1->setIcon(0, GetIcon(69));
        tree->setCurrentItem(s1);
        QCOMPARE(results(), 1);
        QVERIFY(HasIcon(s1, 68));
    });
}
