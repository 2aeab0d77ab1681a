// The model tree's context menus and in-place renames on the real window offscreen: which menu a
// right click opens in each mode, the entries the handler enables, the entries' receivers, the
// menus' own actions, the double click and Delete key targets, and the nine renames with their
// messages.
#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/scriptcommands.h"
#include "console/scriptids.h"
#include "groups/commoditygroups.h"
#include "groups/periodgroups.h"
#include "display/gdcore.h"
#include "display/gdicons.h"
#include "kernel/commodities.h"
#include "kernel/matchrecords.h"
#include "kernel/naming.h"
#include "kernel/noderecords.h"
#include "kernel/modelroot.h"
#include "kernel/records.h"
#include "kernel/sets.h"
#include "kernel/views.h"
#include "match/querymanager.h"
#include "scenario/notificationmanager.h"
#include "scenario/riskmanager.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/messagebox.h"
#include "shell/gui/tests/gui_test_support.h"
#include "shell/gui/tests/qtest_group.h"
#include "shell/options.h"
#include "symfile/symblocks.h"
#include "tree/modelobjecttree.h"
#include "tree/treemenus.h"
#include "views/viewdialog.h"
#include "views/findreplace.h"
#include "views/reportproperties.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QContextMenuEvent>
#include <QtTest/QtTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <functional>

namespace {

using guitest::Run;

void MenuRunGui(const std::function<void(QORBQtMainWindow*, ModelObjectTree*)>& body)
{
    guitest::RunGui([body](QORBQtMainWindow* window) {
        window->setInitialSplitterSizes();
        QApplication::processEvents();
        body(window, ModelObjectTree::instance());
    });
}

void MenuLoad(const QString& path)
{
    const QByteArray name = path.toUtf8();
    QCOMPARE(Run(script::kSymLoadFile, {"symloadfile", name.constData()}), 1);
}

// Every box and dialog run through the GUI's runner: "title|text" (or the title alone), then closed.
QStringList g_shown;
bool g_answerYes = false;

void Answer(QDialog* dialog)
{
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
        g_shown << box->windowTitle() + "|" + box->text();
        QAbstractButton* answer = box->button(g_answerYes ? QMessageBox::Yes : QMessageBox::No);
        if (!answer)
            answer = box->button(QMessageBox::Ok);
        if (answer)
            answer->click();
        else
            box->done(0);
        return;
    }
    if (auto* box = qobject_cast<TAVMessageBox*>(dialog)) {
        g_shown << box->windowTitle() + "|" + box->textLabel()->text();
        box->setReturnValue(g_answerYes ? 1 : 2);
        box->hide();
        return;
    }
    g_shown << dialog->windowTitle();
    dialog->reject();
}

struct ShownMenu {
    bool shown = false;
    QStringList entries;
    QStringList enabled;
};

QString EntryText(QAction* action)
{
    return action->menu() ? action->menu()->title() : action->text();
}

// A right click on the item of the real tree; the menu that opens is read and closed again, or,
// with an entry named, that entry is chosen with the keyboard.
ShownMenu RightClick(ModelObjectTree* tree, QTreeWidgetItem* item, const QString& choose = QString())
{
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        p->setExpanded(true);
    tree->scrollToItem(item);
    const QPoint at = tree->visualItemRect(item).center();
    QTest::mouseClick(tree->viewport(), Qt::RightButton, Qt::NoModifier, at);
    ShownMenu result;
    QTimer::singleShot(0, [&result, choose] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        result.shown = true;
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() || !action->isVisible())
                continue;
            result.entries << EntryText(action);
            if (action->isEnabled())
                result.enabled << EntryText(action);
            if (EntryText(action) == choose)
                chosen = action;
        }
        if (chosen && chosen->isEnabled()) {
            menu->setActiveAction(chosen);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            menu->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree->viewport(), &event);
    QApplication::processEvents();
    return result;
}

// Opens the in-place editor through the item's "Rename" entry when it has one, else as a click on
// the selected item does, types the text and presses Enter.
QLineEdit* OpenEditor(ModelObjectTree* tree)
{
    for (QLineEdit* e : tree->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            return e;
    return nullptr;
}

void Rename(ModelObjectTree* tree, QTreeWidgetItem* item, const QString& text)
{
    // An editor some item operation left open is closed without a commit.
    if (QLineEdit* left = OpenEditor(tree)) {
        QTest::keyClick(left, Qt::Key_Escape);
        QApplication::processEvents();
    }
    tree->clearSelection();
    tree->setCurrentItem(item);
    tree->RenameSlot();
    QLineEdit* editor = OpenEditor(tree);
    QVERIFY2(editor, "no editor opened");
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
}

MOTListViewItem* Item(ModelObjectTree* tree, const QString& text)
{
    MOTListViewItem* item = tree->findItemByText(text);
    if (!item)
        qWarning("no item %s", qPrintable(text));
    return item;
}

// The modal window a slot opens with its own loop: its class, then closed.
void CloseNextModal(QString* title)
{
    auto* poll = new QTimer();
    QObject::connect(poll, &QTimer::timeout, [poll, title] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            *title = QString::fromLatin1(modal->metaObject()->className());
            modal->close();
            poll->deleteLater();
        }
    });
    poll->start(20);
}

} // namespace

class TreeMenusTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void menusByItemAndMode_data();
    void menusByItemAndMode();
    void openAndClosedBlocks();
    void enabledEntriesHaveReceivers();
    void entriesThatChangeTheirText();
    void newEventTitles();
    void findAndReplaceFromTheTree();
    void propertiesActions();
    void doubleClickAndDeleteTargets();
    void renameScenariosAndEvents();
    void renameReportGroups();
    void renameModelObjects();
    void aRenameStartsFromTheShownName();
    void renameGroupsAndCommodities();
    void aBlankCommodityGroupNameIsRefused_data();
    void aBlankCommodityGroupNameIsRefused();
    void aCommodityGroupNameTakenOnceTrimmedIsRefused_data();
    void aCommodityGroupNameTakenOnceTrimmedIsRefused();
    void aRenamedPeriodGroupShowsItsStoredName();
    void aPeriodGroupRenameTheManagerRefusesIsUndone();
    void aCommodityGroupNameThatReloadsAsAnothersIsRefused();
    void aReportGroupNameThatReloadsAsAnothersIsRefused();
    void aPeriodGroupNameThatReloadsAsAnothersIsRefused();
    void aViewOrFindQueryNameThatReloadsAsAnothersIsRefused();
    void aBlockNameThatReloadsAsANodesIsRepaired();

private:
    QTemporaryDir dir_;
};

void TreeMenusTest::initTestCase()
{
    QVERIFY(dir_.isValid());
    guitest::StartEngineWithoutModelIn(dir_.path());
    RegisterModelTreePanel();
    Run(script::kReturnFromUi, {"returnfromui", "y"});
    Run(script::kCopyright, {"copyright", "n"});
    SetDialogRunner(Answer);
}

void TreeMenusTest::init()
{
    GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
    RiskManager::instance()->scenarioRunning = false;
    MenuLoad(TAV_TESTDATA_DIR "/example-tree.sym");
    g_shown.clear();
    g_answerYes = false;
}

void TreeMenusTest::menusByItemAndMode_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("entries");
    const QStringList modelData{"Solve", "Detailed Cost/Profit Report", "Summary Cost/Profit Report"};
    const QStringList favorites{"New User-Defined View", "New Find Query"};
    const QStringList scenario{"New Scenario", "Run", "Exclude from KPI", "Rename", "Duplicate", "Delete...",
                               "Properties..."};
    const QStringList events{"New Event", "Duplicate", "Rename", "Delete...", "Properties..."};
    QTest::newRow("model data") << "Model Data" << int(kGraphModeFlow) << modelData;
    QTest::newRow("model data in Report") << "Model Data" << int(kGraphModeReport) << QStringList();
    QTest::newRow("model data in Map") << "Model Data" << int(kGraphModeMap) << modelData;
    QTest::newRow("blocks") << "Blocks" << int(kGraphModeFlow)
                            << QStringList{"New Block", "Reblock All", "Scale To Fit", "Find", "Replace"};
    QTest::newRow("block in Report") << "Raw Materials" << int(kGraphModeReport) << QStringList();
    QTest::newRow("favorites") << "Favorites" << int(kGraphModeFlow) << favorites;
    QTest::newRow("favorites in Report") << "Favorites" << int(kGraphModeReport) << favorites;
    QTest::newRow("view in Report") << "Whole Network" << int(kGraphModeReport)
                                    << QStringList{"Restore View", "Save Current View", "Rename", "Delete"};
    QTest::newRow("find query in Report")
        << "Big suppliers" << int(kGraphModeReport)
        << QStringList{"Run Find Query...", "Edit Find Query...", "Rename", "Delete"};
    QTest::newRow("period groups") << "Period Groups" << int(kGraphModeFlow) << QStringList{"Edit Periods..."};
    QTest::newRow("all periods") << "All" << int(kGraphModeFlow)
                                 << QStringList{"Edit Periods...", "Rename", "Delete Period Group Level"};
    QTest::newRow("period level") << "Halves" << int(kGraphModeFlow)
                                  << QStringList{"Edit Period Group Level...", "Rename", "Delete Period Group Level"};
    QTest::newRow("alert category") << "Demand" << int(kGraphModeFlow) << QStringList{"Properties"};
    QTest::newRow("alert category in Report") << "Demand" << int(kGraphModeReport) << QStringList();
    QTest::newRow("scenarios") << "Scenarios" << int(kGraphModeFlow)
                               << QStringList{"New Scenario", "Include Penalty Costs", "KPI Selection"};
    QTest::newRow("scenario") << "Relining" << int(kGraphModeFlow) << scenario;
    QTest::newRow("scenario in Report") << "Relining" << int(kGraphModeReport) << QStringList();
    QTest::newRow("planned") << "Planned" << int(kGraphModeFlow) << events;
    QTest::newRow("events folder") << "Events" << int(kGraphModeFlow) << QStringList();
    QTest::newRow("scenarios and events") << "Scenarios & Events" << int(kGraphModeFlow) << QStringList();
    QTest::newRow("unplanned event") << "Port Strike" << int(kGraphModeFlow) << events;
}

void TreeMenusTest::menusByItemAndMode()
{
    QFETCH(QString, item);
    QFETCH(int, mode);
    QFETCH(QStringList, entries);
    MenuRunGui([&](QORBQtMainWindow*, ModelObjectTree* tree) {
        MOTListViewItem* target = Item(tree, item);
        QVERIFY(target);
        GraphModeManager::instance()->setGraphMode(mode);
        const ShownMenu menu = RightClick(tree, target);
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
        QCOMPARE(menu.shown, !entries.isEmpty());
        QCOMPARE(menu.entries, entries);
    });
}

void TreeMenusTest::openAndClosedBlocks()
{
    MenuRunGui([](QORBQtMainWindow*, ModelObjectTree* tree) {
        // "New Block" wants a selected node.
        QVERIFY(!RightClick(tree, tree->blocksItem()).enabled.contains("New Block"));
        Root* root = CurrentModelRoot();
        Node* customer = FindNodeByName(root->topGraph, "Customer", nullptr);
        QVERIFY(customer);
        GdSetFlags(&customer->base, ObjFlagSelected, 0);
        QVERIFY(RightClick(tree, tree->blocksItem()).enabled.contains("New Block"));
        GdSetFlags(&customer->base, 0, ObjFlagSelected);

        // A closed block: the reverse of an open one.
        ShownMenu closed = RightClick(tree, Item(tree, "Raw Materials"));
        QCOMPARE(closed.entries, (QStringList{"Block", "Unblock", "Single-Period Properties", "Multi-Period Properties",
                                              "Bar Chart Properties", "Duplicate", "Add Selected To Block",
                                              "Align Contents", "Find", "Replace", "Rename", "Delete", "Contents"}));
        QVERIFY(!closed.enabled.contains("Block"));
        QVERIFY(!closed.enabled.contains("Add Selected To Block"));
        QVERIFY(closed.enabled.contains("Unblock"));
        QVERIFY(closed.enabled.contains("Duplicate"));
        QVERIFY(closed.enabled.contains("Delete"));

        QVERIFY(UnblockSetByName(CurrentModelRoot(), "Raw Materials", DisplayWidget()));
        MOTListViewItem* open = Item(tree, "Raw Materials");
        QCOMPARE(static_cast<Set*>(open->object())->kind, int32_t(StructuralSet));
        const ShownMenu shown = RightClick(tree, open);
        QCOMPARE(shown.enabled, (QStringList{"Block", "Add Selected To Block", "Find", "Replace", "Contents"}));

    });
}

void TreeMenusTest::enabledEntriesHaveReceivers()
{
    MenuRunGui([](QORBQtMainWindow*, ModelObjectTree* tree) {
        // Every item's menu in every mode: no entry is enabled and silent.
        QList<QTreeWidgetItem*> items;
        std::function<void(QTreeWidgetItem*)> collect = [&](QTreeWidgetItem* item) {
            items << item;
            for (int i = 0; i < item->childCount(); ++i)
                collect(item->child(i));
        };
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            collect(tree->topLevelItem(i));
        int menus = 0;
        std::function<void(QMenu*, const QString&)> check = [&](QMenu* menu, const QString& where) {
            for (QAction* action : menu->actions()) {
                if (action->isSeparator())
                    continue;
                if (action->menu()) {
                    check(action->menu(), where);
                    continue;
                }
                auto* entry = dynamic_cast<TreeMenuAction*>(action);
                QVERIFY2(entry, qPrintable(where + ": " + action->text()));
                if (entry->isEnabled())
                    QVERIFY2(entry->hasReceiver(), qPrintable(where + ": " + action->text()));
                else if (!entry->hasReceiver())
                    QVERIFY(!entry->statusTip().isEmpty());
            }
        };
        for (int mode : {kGraphModeFlow, kGraphModeMap, kGraphModeKpi, kGraphModeReport}) {
            GraphModeManager::instance()->setGraphMode(mode);
            for (QTreeWidgetItem* item : items)
                if (QMenu* menu = tree->menuForItem(static_cast<MOTListViewItem*>(item))) {
                    ++menus;
                    check(menu, item->text(0));
                }
        }
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
        QVERIFY(menus > 20);
        // The window's entries were connected by the window.
        QVERIFY(!tree->windowEntries().empty());
        for (const ModelTreeWindowEntry& entry : tree->windowEntries())
            QVERIFY2(static_cast<TreeMenuAction*>(entry.action)->hasReceiver(), entry.slot);
    });
}

void TreeMenusTest::entriesThatChangeTheirText()
{
    MenuRunGui([](QORBQtMainWindow*, ModelObjectTree* tree) {
        RiskManager* risk = RiskManager::instance();
        MOTListViewItem* relining = Item(tree, "Relining");
        QVERIFY(risk->isScenarioInKpi("Relining"));
        QVERIFY(RightClick(tree, relining).entries.contains("Exclude from KPI"));
        risk->toggleScenarioInKpi("Relining");
        QVERIFY(RightClick(tree, relining).entries.contains("Include in KPI"));
        // A change announced while the scenario is selected re-icons it.
        tree->setCurrentItem(relining);
        risk->toggleScenarioInKpi("Relining");
        emit NotificationManager::instance()->ScenariosIncludeInKPIChangedSignal();
        QCOMPARE(relining->icon(0).cacheKey(), GetIcon(68).cacheKey());

        const bool penalties = risk->includePenaltyCosts();
        const QString expected = penalties ? "Exclude Penalty Costs" : "Include Penalty Costs";
        QVERIFY(RightClick(tree, tree->scenariosItem()).entries.contains(expected));

        // Predefined period groups cannot be renamed; "All" cannot be deleted.
        const ShownMenu all = RightClick(tree, Item(tree, "All"));
        QVERIFY(!all.enabled.contains("Delete Period Group Level"));
        CompositePeriodGroup* allGroup = PeriodGroupManager::instance()->findGroup("All");
        QCOMPARE(all.enabled.contains("Rename"), !(allGroup && allGroup->predefined()));
    });
}

void TreeMenusTest::newEventTitles()
{
    MenuRunGui([](QORBQtMainWindow*, ModelObjectTree* tree) {
        RightClick(tree, tree->unplannedEventsItem(), "New Event");
        QCOMPARE(g_shown, QStringList{"Unplanned Event"});
        g_shown.clear();
        RightClick(tree, tree->plannedEventsItem(), "New Event");
        QCOMPARE(g_shown, QStringList{"Planned Event"});
    });
}

void TreeMenusTest::findAndReplaceFromTheTree()
{
    MenuRunGui([](QORBQtMainWindow* w, ModelObjectTree* tree) {
        RightClick(tree, tree->blocksItem(), "Find");
        FindReplaceTabDialogImpl* dialog = findReplaceDialog(w, false);
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(dialog->modelButton()->isChecked());
        QVERIFY(dialog->favoriteButton()->isEnabled());
        dialog->hide();

        // A block's Find looks among the block's own objects, in the selection.
        RightClick(tree, Item(tree, "Raw Materials"), "Replace");
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->selectedButton()->isChecked());
        QVERIFY(dialog->typeCombo()->count() > 0);
        dialog->hide();

        // A saved query opens on its type without "Add To Favorites".
        MOTListViewItem* query = Item(tree, "Big suppliers");
        tree->openFindQuery(static_cast<MatchChange*>(query->object()));
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->typeCombo()->currentText(), FindReplaceTabDialogImpl::typeName(ClassSupply));
        QVERIFY(!dialog->favoriteButton()->isEnabled());
        dialog->hide();
    });
}

void TreeMenusTest::propertiesActions()
{
    MenuRunGui([](QORBQtMainWindow*, ModelObjectTree* tree) {
        // The report group's properties list its reports.
        MOTListViewItem* weekly = tree->findReportGroupItem("Weekly reports");
        QVERIFY(weekly);
        tree->setCurrentItem(weekly);
        tree->slotPropertiesModelQueryGroup();
        ModelQueryGroupPropertyDialogImpl* group = ModelQueryGroupPropertyDialogImpl::instance();
        QVERIFY(group->isVisible());
        group->hide();

        // The alert category's properties open modally on the category.
        QString title;
        CloseNextModal(&title);
        RightClick(tree, Item(tree, "Demand"), "Properties");
        QCOMPARE(title, QStringLiteral("AlertPropertiesDialogImpl"));

        // KPI selection from the "Scenarios" folder.
        title.clear();
        CloseNextModal(&title);
        RightClick(tree, tree->scenariosItem(), "KPI Selection");
        QCOMPARE(title, QStringLiteral("SelectKPIsDialog"));

        // "New User-Defined View" adds a view and its item.
        const int before = tree->favoritesItem()->childCount();
        RightClick(tree, tree->favoritesItem(), "New User-Defined View");
        QCOMPARE(tree->favoritesItem()->childCount(), before + 1);
        QVERIFY(IsModelModified());
        auto openEditor = [tree] {
            for (QLineEdit* e : tree->viewport()->findChildren<QLineEdit*>())
                if (e->isVisible())
                    return e;
            return static_cast<QLineEdit*>(nullptr);
        };
        QVERIFY(!openEditor());
        // With the views window up, the user names the new view at once in the tree.
        ShowViewUIDialog(tree->window());
        RightClick(tree, tree->favoritesItem(), "New User-Defined View");
        QCOMPARE(tree->favoritesItem()->childCount(), before + 2);
        QLineEdit* editor = openEditor();
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Escape);
    });
}

void TreeMenusTest::doubleClickAndDeleteTargets()
{
    MenuRunGui([](QORBQtMainWindow* w, ModelObjectTree* tree) {
        // A period level chosen in the window's list.
        MOTListViewItem* halves = Item(tree, "Halves");
        tree->scrollToItem(halves);
        emit tree->itemActivated(halves, 0);
        QCOMPARE(w->periodGroupLevelCombo->currentText(), QStringLiteral("Halves"));

        // A saved find query opens the find dialog on it.
        MOTListViewItem* query = Item(tree, "Big suppliers");
        emit tree->itemActivated(query, 0);
        FindReplaceTabDialogImpl* dialog = findReplaceDialog(w, false);
        QVERIFY(dialog && dialog->isVisible());
        dialog->hide();

        // Delete does nothing in Report mode, on "Favorites" and on an open block.
        GraphModeManager::instance()->setGraphMode(kGraphModeReport);
        tree->setCurrentItem(query);
        QTest::keyClick(tree, Qt::Key_Delete);
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
        QVERIFY(g_shown.isEmpty());
        tree->setCurrentItem(tree->favoritesItem());
        QTest::keyClick(tree, Qt::Key_Delete);
        QVERIFY(g_shown.isEmpty());

        // On a find query it asks, then removes the query and its item.
        g_answerYes = true;
        tree->setCurrentItem(query);
        QTest::keyClick(tree, Qt::Key_Delete);
        QCOMPARE(g_shown.size(), 1);
        QVERIFY2(g_shown[0].contains("Are you sure you want to delete"), qPrintable(g_shown[0]));
        QVERIFY(!Item(tree, "Big suppliers"));
        QVERIFY(!CurrentModelRoot()->matchFirst);

        // A double click opens a closed block and closes it again.
        MOTListViewItem* block = Item(tree, "Raw Materials");
        tree->setCurrentItem(block);
        emit tree->itemActivated(block, 0);
        block = Item(tree, "Raw Materials");
        QCOMPARE(static_cast<Set*>(block->object())->kind, int32_t(StructuralSet));
        tree->setCurrentItem(block);
        emit tree->itemActivated(block, 0);
        block = Item(tree, "Raw Materials");
        QCOMPARE(static_cast<Set*>(block->object())->kind, int32_t(BlockSet));
    });
}

void TreeMenusTest::renameScenariosAndEvents()
{
    MenuRunGui([](QORBQtMainWindow*, ModelObjectTree* tree) {
        RiskManager* risk = RiskManager::instance();
        QVERIFY(risk->createScenario("Strike", ""));
        MOTListViewItem* strike = Item(tree, "Strike");
        QVERIFY(strike);

        // Another scenario's name: refused, old text back.
        Rename(tree, strike, "Relining");
        QCOMPARE(g_shown, QStringList{"Rename Scenario Error|Duplicate scenario name."});
        QCOMPARE(strike->text(0), QStringLiteral("Strike"));
        QVERIFY(risk->scenarioExists("Strike"));
        g_shown.clear();

        // The same name, blanks around it: nothing renamed, nothing shown.
        SetModelModified(false);
        Rename(tree, strike, "  Strike ");
        QVERIFY(g_shown.isEmpty());
        QVERIFY(!IsModelModified());
        QCOMPARE(strike->text(0), QStringLiteral("Strike"));

        Rename(tree, strike, "   ");
        QCOMPARE(g_shown, QStringList{"Rename Scenario Error|Empty scenario name."});
        g_shown.clear();

        // A free name, trimmed, renames the scenario; the model is changed.
        SetModelModified(false);
        Rename(tree, strike, " Strike 2 ");
        QVERIFY(g_shown.isEmpty());
        QVERIFY(IsModelModified());
        QVERIFY(risk->scenarioExists("Strike 2"));
        QVERIFY(!risk->scenarioExists("Strike"));
        QVERIFY(Item(tree, "Strike 2"));

        // A '"' is kept as "'" by the file: the renamed scenario takes that name, and a twin that
        // differs only there is a duplicate.
        QVERIFY(risk->createScenario("Bob's", ""));
        Rename(tree, Item(tree, "Strike 2"), "Bob\"s");
        QCOMPARE(g_shown, QStringList{"Rename Scenario Error|Duplicate scenario name."});
        QVERIFY(risk->scenarioExists("Strike 2"));
        g_shown.clear();
        Rename(tree, Item(tree, "Strike 2"), "Say \"hi\"");
        QVERIFY(g_shown.isEmpty());
        QVERIFY(risk->scenarioExists("Say 'hi'"));
        Rename(tree, Item(tree, "Say 'hi'"), "Strike 2");
        QVERIFY(risk->scenarioExists("Strike 2"));

        // Events: the twin texts.
        MOTListViewItem* strikeEvent = Item(tree, "Port Strike");
        Rename(tree, strikeEvent, "Furnace Relining");
        QCOMPARE(g_shown, QStringList{"Rename Event Error|Duplicate event name."});
        QCOMPARE(strikeEvent->text(0), QStringLiteral("Port Strike"));
        g_shown.clear();
        Rename(tree, strikeEvent, "Rail Strike");
        QVERIFY(g_shown.isEmpty());
        QVERIFY(risk->eventExists("Rail Strike"));

        // A text the program sets is no rename.
        strike = Item(tree, "Strike 2");
        strike->setText(0, "Elsewhere");
        QVERIFY(risk->scenarioExists("Strike 2"));
    });
}

void TreeMenusTest::renameReportGroups()
{
    MenuRunGui([](QORBQtMainWindow*, ModelObjectTree* tree) {
        ModelQueryManager* queries = ModelQueryManager::instance();
        // A loaded group's item is not editable; one made by "New Group" is.
        MOTListViewItem* weekly = tree->findReportGroupItem("Weekly reports");
        QVERIFY(weekly && !weekly->isEditable());
        weekly->makeEditable();

        // The same name: nothing at all.
        Rename(tree, weekly, "Weekly reports");
        QVERIFY(g_shown.isEmpty());
        QVERIFY(queries->findGroup("Weekly reports"));

        // Too long: warned with the maximum, cut to one less, renamed.
        const QString tooLong(300, QLatin1Char('g'));
        weekly = tree->findReportGroupItem("Weekly reports");
        QVERIFY(weekly);
        weekly->makeEditable();
        Rename(tree, weekly, tooLong);
        QCOMPARE(g_shown.size(), 1);
        QVERIFY2(g_shown[0].endsWith("Group name exceeds maximum allowed length 256. It is truncated."),
                 qPrintable(g_shown[0]));
        QVERIFY(queries->findGroup(tooLong.left(255)));
        QVERIFY(!queries->findGroup("Weekly reports"));
        MOTListViewItem* renamed = tree->findReportGroupItem(tooLong.left(255));
        QVERIFY(renamed);
        QCOMPARE(renamed->text(0), tooLong.left(255));
        g_shown.clear();

        // Another group's name: refused.
        QVERIFY(queries->addGroup("Reports", "Monthly", "", false));
        tree->reloadReportItems();
        renamed = tree->findReportGroupItem(tooLong.left(255));
        renamed->makeEditable();
        Rename(tree, renamed, "Monthly");
        QCOMPARE(g_shown.size(), 1);
        QVERIFY(g_shown[0].endsWith("Group name must be unique."));
        QCOMPARE(renamed->text(0), tooLong.left(255));
    });
}

void TreeMenusTest::renameModelObjects()
{
    MenuRunGui([](QORBQtMainWindow*, ModelObjectTree* tree) {
        Root* root = CurrentModelRoot();
        // A view: renamed through its checks.
        MOTListViewItem* view = Item(tree, "Whole Network");
        SetModelModified(false);
        Rename(tree, view, " Overview ");
        QVERIFY(FindViewByName(root, "Overview"));
        QCOMPARE(view->text(0), QStringLiteral("Overview"));
        QVERIFY(IsModelModified());
        // The transient view's name is refused, and the item shows the view's name again: a save
        // would overwrite that view and delete it.
        Rename(tree, view, "_viewLast_");
        QCOMPARE(g_shown.size(), 1);
        QVERIFY2(g_shown[0].endsWith("|Duplicate view name. Please choose a unique name."), qPrintable(g_shown[0]));
        QVERIFY(FindViewByName(root, "Overview"));
        QVERIFY(!FindViewByName(root, "_viewLast_"));
        QCOMPARE(view->text(0), QStringLiteral("Overview"));
        g_shown.clear();

        // A find query: a free name is taken; a taken one (its own too) silently restores the text.
        MOTListViewItem* query = Item(tree, "Big suppliers");
        auto* match = static_cast<MatchChange*>(query->object());
        SetModelModified(false);
        Rename(tree, query, "Large suppliers ");
        QCOMPARE(QString::fromUtf8(match->name), QStringLiteral("Large suppliers"));
        QCOMPARE(query->text(0), QStringLiteral("Large suppliers"));
        QVERIFY(IsModelModified());
        // Blanks on both sides: the item shows the name as stored, so a search by it finds the item.
        Rename(tree, query, "  Q2  ");
        QCOMPARE(QString::fromUtf8(match->name), QStringLiteral("Q2"));
        QCOMPARE(query->text(0), QStringLiteral("Q2"));
        QCOMPARE(tree->findItemByText("Q2"), query);
        Rename(tree, query, "Large suppliers");
        QCOMPARE(query->text(0), QStringLiteral("Large suppliers"));
        // A second query of the model, at the list's end.
        MatchChange* other = CreateMatchChange("Other", ClassSupply);
        QVERIFY(other);
        other->base.prev = &root->matchLast->base.base;
        root->matchLast->base.next = &other->base.base;
        root->matchLast = other;
        Rename(tree, query, "Other");
        QCOMPARE(QString::fromUtf8(match->name), QStringLiteral("Large suppliers"));
        QCOMPARE(query->text(0), QStringLiteral("Large suppliers"));
        QVERIFY(g_shown.isEmpty());
        // Blanks only: no name the saved file could carry, so the text is put back too.
        Rename(tree, query, "   ");
        QCOMPARE(QString::fromUtf8(match->name), QStringLiteral("Large suppliers"));
        QCOMPARE(query->text(0), QStringLiteral("Large suppliers"));
        QVERIFY(g_shown.isEmpty());

        // A closed block: its Block node takes the name as a data editor stores it.
        MOTListViewItem* block = Item(tree, "Raw Materials");
        Set* set = static_cast<Set*>(block->object());
        Rename(tree, block, "Inputs Area");
        QCOMPARE(QString::fromUtf8(set->block->base.name), QStringLiteral("Inputs Area"));
        QCOMPARE(block->text(0), QStringLiteral("Inputs Area"));
    });
}

// A view renamed elsewhere while its item is selected: an editor opened by a click on the item
// starts from the name the item shows now, so typing the former name renames the view back.
void TreeMenusTest::aRenameStartsFromTheShownName()
{
    MenuRunGui([](QORBQtMainWindow*, ModelObjectTree* tree) {
        MOTListViewItem* item = Item(tree, "Whole Network");
        QVERIFY(item);
        tree->clearSelection();
        tree->setCurrentItem(item);
        auto* view = static_cast<View*>(item->object());
        SetViewName(CurrentModelRoot(), view, "Overview");
        QCOMPARE(item->text(0), QStringLiteral("Overview"));
        // As the click on the selected item does.
        tree->editItem(item, 0);
        QLineEdit* editor = OpenEditor(tree);
        QVERIFY(editor);
        editor->setText(QStringLiteral("Whole Network"));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        QCOMPARE(QString::fromUtf8(view->base.name), QStringLiteral("Whole Network"));
        QCOMPARE(item->text(0), QStringLiteral("Whole Network"));
        QVERIFY(g_shown.isEmpty());
    });
}

void TreeMenusTest::renameGroupsAndCommodities()
{
    MenuRunGui([](QORBQtMainWindow*, ModelObjectTree* tree) {
        CommodityGroupManager* groups = CommodityGroupManager::instance();
        tree->modelDataItem()->setExpanded(true);
        tree->commodityGroupsItem()->setExpanded(true);
        MOTListViewItem* inputs = tree->findCommodityGroupByName("Inputs");
        QVERIFY(inputs);
        Rename(tree, inputs, "Products");
        QCOMPARE(g_shown.size(), 1);
        QVERIFY(g_shown[0].endsWith("Group name must be unique."));
        QCOMPARE(inputs->text(0), QStringLiteral("Inputs"));
        g_shown.clear();
        Rename(tree, inputs, "Raw");
        QVERIFY(groups->findGroup("Raw"));
        QVERIFY(!groups->findGroup("Inputs"));

        // Names the manager refuses: the text comes back, the model's commodity keeps its name and
        // the window says why. Another commodity's name; blanks only (a nameless commodity would be
        // dropped with its arcs by the next load); another's name but for blanks around it (the file
        // keeps names trimmed, so the next load would take the two for one).
        inputs = tree->findCommodityGroupByName("Raw");
        MOTListViewItem* coke = tree->findCommodityItem("Coke", inputs, QString());
        QVERIFY(coke);
        for (const char* refused : {"Steel", "   ", "Steel "}) {
            coke->makeEditable();
            Rename(tree, coke, refused);
            QCOMPARE(g_shown.size(), 1);
            QVERIFY2(g_shown[0].endsWith("Could not rename commodity."), refused);
            QVERIFY2(FindCommodityIn(CurrentModelRoot(), "Coke", nullptr), refused);
            coke = tree->findCommodityItem("Coke", inputs, QString());
            QVERIFY2(coke, refused);
            g_shown.clear();
        }
        // A free name with blanks around it is taken trimmed, in the model and in the tree.
        coke->makeEditable();
        Rename(tree, coke, "  Pitch ");
        QVERIFY(g_shown.isEmpty());
        QVERIFY(FindCommodityIn(CurrentModelRoot(), "Pitch", nullptr));
        QVERIFY(!FindCommodityIn(CurrentModelRoot(), "Coke", nullptr));
        MOTListViewItem* pitch = tree->findCommodityItem("Pitch", inputs, QString());
        QVERIFY(pitch);
        QCOMPARE(pitch->text(0), QStringLiteral("Pitch"));
        pitch->makeEditable();
        Rename(tree, pitch, "Coke");
        QVERIFY(FindCommodityIn(CurrentModelRoot(), "Coke", nullptr));
        coke = tree->findCommodityItem("Coke", inputs, QString());
        QVERIFY(coke);

        // A period level: renamed, and the window's level list follows.
        MOTListViewItem* halves = Item(tree, "Halves");
        Rename(tree, halves, "Halfs");
        QVERIFY(PeriodGroupManager::instance()->findGroup("Halfs"));
        QVERIFY(MainWindow()->periodGroupLevelCombo->findText("Halfs") >= 0);
    });
}

void TreeMenusTest::aBlankCommodityGroupNameIsRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks") << QStringLiteral("   ");
}

void TreeMenusTest::aBlankCommodityGroupNameIsRefused()
{
    QFETCH(QString, text);
    MenuRunGui([text](QORBQtMainWindow*, ModelObjectTree* tree) {
        CommodityGroupManager* groups = CommodityGroupManager::instance();
        tree->modelDataItem()->setExpanded(true);
        tree->commodityGroupsItem()->setExpanded(true);
        MOTListViewItem* inputs = tree->findCommodityGroupByName("Inputs");
        QVERIFY(inputs);
        Rename(tree, inputs, text);
        QCOMPARE(g_shown.size(), 1);
        QVERIFY2(g_shown[0].endsWith("Empty name is not allowed."), qPrintable(g_shown[0]));
        QCOMPARE(inputs->text(0), QStringLiteral("Inputs"));
        QVERIFY(groups->findGroup("Inputs"));
        QVERIFY(groups->findGroup("Inputs")->hasChild("Coke", QString()));
        QVERIFY(!groups->findGroup(text));
    });
}

void TreeMenusTest::aCommodityGroupNameTakenOnceTrimmedIsRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("blank after") << QStringLiteral("Inputs ");
    QTest::newRow("blanks around") << QStringLiteral("  Inputs  ");
}

void TreeMenusTest::aCommodityGroupNameTakenOnceTrimmedIsRefused()
{
    QFETCH(QString, text);
    MenuRunGui([text](QORBQtMainWindow*, ModelObjectTree* tree) {
        CommodityGroupManager* groups = CommodityGroupManager::instance();
        tree->modelDataItem()->setExpanded(true);
        tree->commodityGroupsItem()->setExpanded(true);
        MOTListViewItem* products = tree->findCommodityGroupByName("Products");
        QVERIFY(products);
        Rename(tree, products, text);
        QCOMPARE(g_shown.size(), 1);
        QVERIFY2(g_shown[0].endsWith("Group name must be unique."), qPrintable(g_shown[0]));
        QCOMPARE(products->text(0), QStringLiteral("Products"));
        QVERIFY(groups->findGroup("Products"));
        QVERIFY(!groups->findGroup(text));
    });
}

void TreeMenusTest::aRenamedPeriodGroupShowsItsStoredName()
{
    MenuRunGui([](QORBQtMainWindow*, ModelObjectTree* tree) {
        PeriodGroupManager* periods = PeriodGroupManager::instance();
        MOTListViewItem* halves = Item(tree, "Halves");
        QVERIFY(halves);
        Rename(tree, halves, " Semis ");
        QVERIFY(periods->findGroup("Semis"));
        QCOMPARE(halves->text(0), QStringLiteral("Semis"));
        // The deletion goes by the item's text.
        SetModelModified(false);
        g_answerYes = true;
        QVERIFY(RightClick(tree, halves, "Delete Period Group Level").shown);
        QVERIFY(!periods->findGroup("Semis"));
        QVERIFY(IsModelModified());
    });
}

void TreeMenusTest::aPeriodGroupRenameTheManagerRefusesIsUndone()
{
    MenuRunGui([](QORBQtMainWindow*, ModelObjectTree* tree) {
        PeriodGroupManager* periods = PeriodGroupManager::instance();
        MOTListViewItem* halves = Item(tree, "Halves");
        QVERIFY(halves);
        // Gone from the model while its item is still shown: the new name is free, the group is not there.
        periods->removeGroup("Halves");
        SetModelModified(false);
        Rename(tree, halves, "Early");
        QCOMPARE(g_shown.size(), 1);
        QVERIFY2(g_shown[0].endsWith("Period Group Name does not exist in the model."), qPrintable(g_shown[0]));
        QVERIFY(!periods->findGroup("Early"));
        QVERIFY(!IsModelModified());
        QStringList texts;
        for (int i = 0; i < tree->periodGroupsItem()->childCount(); ++i)
            texts << tree->periodGroupsItem()->child(i)->text(0);
        QVERIFY2(texts.contains("Halves") && !texts.contains("Early"), qPrintable(texts.join(",")));
        // Its deletion finds nothing to remove and leaves the model unmodified.
        g_shown.clear();
        g_answerYes = true;
        QVERIFY(RightClick(tree, Item(tree, "Halves"), "Delete Period Group Level").shown);
        QCOMPARE(g_shown.size(), 1);
        QVERIFY(!IsModelModified());
    });
}

// The file writes a double quote in a name as a single quote: a group renamed to another's name but
// for that would reload as that group, holding the members of both. Such a name is refused; a free
// one is kept as the file keeps it.
void TreeMenusTest::aCommodityGroupNameThatReloadsAsAnothersIsRefused()
{
    MenuRunGui([](QORBQtMainWindow*, ModelObjectTree* tree) {
        CommodityGroupManager* groups = CommodityGroupManager::instance();
        tree->modelDataItem()->setExpanded(true);
        tree->commodityGroupsItem()->setExpanded(true);
        Rename(tree, tree->findCommodityGroupByName("Inputs"), "In'puts");
        QVERIFY(g_shown.isEmpty());
        QVERIFY(groups->findGroup("In'puts"));
        MOTListViewItem* products = tree->findCommodityGroupByName("Products");
        QVERIFY(products);
        Rename(tree, products, "In\"puts");
        QCOMPARE(g_shown.size(), 1);
        QVERIFY2(g_shown[0].endsWith("Group name must be unique."), qPrintable(g_shown[0]));
        QCOMPARE(products->text(0), QStringLiteral("Products"));
        QVERIFY(groups->findGroup("Products"));
        QVERIFY(!groups->renameGroup("Products", " In\"puts "));
    });
}

void TreeMenusTest::aReportGroupNameThatReloadsAsAnothersIsRefused()
{
    MenuRunGui([](QORBQtMainWindow*, ModelObjectTree* tree) {
        ModelQueryManager* queries = ModelQueryManager::instance();
        QVERIFY(queries->addGroup("Reports", "Month's", "", false));
        tree->reloadReportItems();
        MOTListViewItem* weekly = tree->findReportGroupItem("Weekly reports");
        QVERIFY(weekly);
        weekly->makeEditable();
        Rename(tree, weekly, "Month\"s");
        QCOMPARE(g_shown.size(), 1);
        QVERIFY2(g_shown[0].endsWith("Group name must be unique."), qPrintable(g_shown[0]));
        QVERIFY(queries->findGroup("Weekly reports"));
        g_shown.clear();
        weekly = tree->findReportGroupItem("Weekly reports");
        weekly->makeEditable();
        Rename(tree, weekly, "\"Weekly\"");
        QVERIFY(g_shown.isEmpty());
        QVERIFY(queries->findGroup("'Weekly'"));
        QVERIFY(tree->findReportGroupItem("'Weekly'"));
    });
}

void TreeMenusTest::aPeriodGroupNameThatReloadsAsAnothersIsRefused()
{
    MenuRunGui([](QORBQtMainWindow*, ModelObjectTree* tree) {
        PeriodGroupManager* periods = PeriodGroupManager::instance();
        QVERIFY(periods->addLevel("Half's"));
        MOTListViewItem* halves = Item(tree, "Halves");
        QVERIFY(halves);
        Rename(tree, halves, "Half\"s");
        QCOMPARE(g_shown.size(), 1);
        QVERIFY(periods->findGroup("Halves"));
        QVERIFY(!periods->findGroup("Half\"s"));
        g_shown.clear();
        Rename(tree, Item(tree, "Halves"), "\"Semis\"");
        QVERIFY(g_shown.isEmpty());
        QVERIFY(periods->findGroup("'Semis'"));
        QVERIFY(Item(tree, "'Semis'"));
    });
}

void TreeMenusTest::aViewOrFindQueryNameThatReloadsAsAnothersIsRefused()
{
    MenuRunGui([](QORBQtMainWindow*, ModelObjectTree* tree) {
        Root* root = CurrentModelRoot();
        QVERIFY(CreateView(root, "Plan's"));
        MOTListViewItem* view = Item(tree, "Whole Network");
        QVERIFY(view);
        Rename(tree, view, "Plan\"s");
        QCOMPARE(g_shown.size(), 1);
        QVERIFY2(g_shown[0].endsWith("|Duplicate view name. Please choose a unique name."), qPrintable(g_shown[0]));
        QVERIFY(FindViewByName(root, "Whole Network"));
        g_shown.clear();
        Rename(tree, view, "\"Plan\"");
        QVERIFY(g_shown.isEmpty());
        QVERIFY(FindViewByName(root, "'Plan'"));
        QCOMPARE(view->text(0), QStringLiteral("'Plan'"));

        MatchChange* other = CreateMatchChange("Q'1", ClassSupply);
        QVERIFY(other);
        other->base.prev = &root->matchLast->base.base;
        root->matchLast->base.next = &other->base.base;
        root->matchLast = other;
        MOTListViewItem* query = Item(tree, "Big suppliers");
        QVERIFY(query);
        auto* match = static_cast<MatchChange*>(query->object());
        Rename(tree, query, "Q\"1");
        QCOMPARE(QString::fromUtf8(match->name), QStringLiteral("Big suppliers"));
        QCOMPARE(query->text(0), QStringLiteral("Big suppliers"));
        Rename(tree, query, "\"Big\"");
        QCOMPARE(QString::fromUtf8(match->name), QStringLiteral("'Big'"));
        QCOMPARE(query->text(0), QStringLiteral("'Big'"));
    });
}

// A block renamed in the tree with a double quote where a node has a single quote: the save would
// write both names alike and the reload merge the two. The Name cell takes the name as the file
// keeps it, so the clash is repaired as any taken name is, and a free name is stored in that form.
void TreeMenusTest::aBlockNameThatReloadsAsANodesIsRepaired()
{
    MenuRunGui([](QORBQtMainWindow*, ModelObjectTree* tree) {
        Root* root = CurrentModelRoot();
        Node* mine = FindNodeByName(root->topGraph, "Ore Mine", nullptr);
        QVERIFY(mine);
        QVERIFY(RenameNode(mine, "Ore's Mine"));
        MOTListViewItem* block = Item(tree, "Raw Materials");
        QVERIFY(block);
        Set* set = static_cast<Set*>(block->object());
        Block* raw = set->block;
        Rename(tree, block, "Ore\"s Mine");
        QCOMPARE(g_shown.size(), 1);
        QVERIFY2(g_shown[0].contains("Node name is not unique."), qPrintable(g_shown[0]));
        const QString repaired = QString::fromUtf8(raw->base.name);
        QVERIFY2(repaired.startsWith("Ore's Mine_"), qPrintable(repaired));
        QCOMPARE(QString::fromUtf8(mine->name), QStringLiteral("Ore's Mine"));
        g_shown.clear();
        block = Item(tree, repaired);
        QVERIFY(block);
        Rename(tree, block, "\"Raw\" Materials");
        QVERIFY(g_shown.isEmpty());
        QCOMPARE(QString::fromUtf8(raw->base.name), QStringLiteral("'Raw' Materials"));
        QVERIFY(FindSetByName(root, "'Raw' Materials", BlockSet));
        QVERIFY(Item(tree, "'Raw' Materials"));
    });
}

TAV_QTEST_GROUP_MAIN(TreeMenusTest)
#include "treemenus_test.moc"
