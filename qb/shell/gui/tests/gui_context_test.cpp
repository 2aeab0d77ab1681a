// The display's context menu and the Edit, Tools, Query and Solve menus offscreen on the example
// model: the popup's entries by selection, mode and recent node types; the Transform Nodes pairs and
// node-type lists; the entries the button modes disable; the solve, basis and drilldown commands.
#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/scriptcommands.h"
#include "console/scriptids.h"
#include "display/gdisplay.h"
#include "kernel/classids.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/ls.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "gui_test_support.h"
#include "shell/gui/buttonlist.h"
#include "shell/gui/guistart.h"
#include "shell/gui/localsettings.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/messagebox.h"
#include "shell/gui/tests/qtest_group.h"
#include "shell/gui/transformpair.h"
#include "shell/gui/treepanel.h"
#include "shell/options.h"
#include "solver/solve.h"
#include "solver/startbasis.h"
#include "symfile/filekind.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <functional>

namespace {

using guitest::Run;

using guitest::RunGui;

// The boxes' texts in order, each answered with g_button.
QStringList g_ctxTexts;
QString g_button;
void CtxAnswer(QDialog* dialog)
{
    QString text;
    if (auto* box = qobject_cast<TAVMessageBox*>(dialog))
        text = box->textLabel()->text();
    if (auto* box = qobject_cast<QMessageBox*>(dialog))
        text = box->text();
    g_ctxTexts << text;
    dialog->show();
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (!g_button.isEmpty() && b->text().remove(QLatin1Char('&')) == g_button) {
            QTest::mouseClick(b, Qt::LeftButton);
            break;
        }
    dialog->hide();
}

Node* NodeNamed(const char* name)
{
    return FindNodeByName(CurrentModelRoot()->topGraph, name, nullptr);
}

void Select(std::initializer_list<const char*> names)
{
    for (Node* n = CurrentModelRoot()->topGraph->firstNode; n; n = reinterpret_cast<Node*>(n->base.base.next))
        GdSetFlags(&n->base, 0, ObjFlagSelected);
    for (Arc* a = CurrentModelRoot()->topGraph->firstArc; a; a = reinterpret_cast<Arc*>(a->base.base.next))
        GdSetFlags(&a->base, 0, ObjFlagSelected);
    for (const char* name : names)
        GdSetFlags(&NodeNamed(name)->base, ObjFlagSelected, 0);
}

// The display, painted once, so that hit tests find the nodes drawn.
GDisplayWidget* DisplayOf(QORBQtMainWindow* window)
{
    auto* display = static_cast<GDisplayWidget*>(window->displayWidget);
    if (!QTest::qWaitForWindowExposed(window))
        qFatal("the window is not shown");
    display->repaint();
    return display;
}

QPoint On(GDisplayWidget* display, Node* node)
{
    return QPoint(GdWorldToPixelX(display->view(), node->x) + 6, GdWorldToPixelY(display->view(), node->y) + 4);
}

// A point of the display with neither a node nor an arc under it.
QPoint EmptySpot(GDisplayWidget* display)
{
    const QPoint p(display->width() - 4, display->height() - 4);
    if (GdTrackNodeUnderPoint(&display->view(), p.x(), p.y()) || GdFindArcAt(&display->view(), p.x(), p.y()))
        qFatal("the display's corner is not empty");
    return p;
}

// A plain pointer move over the display, straight to it.
void Hover(GDisplayWidget* display, QPoint p)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(p), display->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(display, &move);
}

// Right press at p: the entries the popup shows (separators left out), then the popup closed.
QStringList Popup(GDisplayWidget* display, QPoint p)
{
    QTest::mousePress(display, Qt::RightButton, Qt::NoModifier, p);
    QMenu* menu = display->contextMenu().menu;
    QStringList shown;
    for (QAction* a : menu->actions())
        if (a->isVisible() && !a->isSeparator())
            shown << a->text();
    menu->hide();
    return shown;
}

QAction* EntryOf(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

QMenu* SubmenuOf(QMenu* menu, const QString& title)
{
    QAction* a = EntryOf(menu, title);
    return a ? a->menu() : nullptr;
}

QString ReadText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class GuiContextTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void contextMenuBySelectionAndMode();
    void transformEntriesAndNodeTypeLists();
    void buttonModesDisableEntries();
    void solveAndBasisCommands();
    void drilldownGetsClassAndNameAsTwoWords();

private:
    QTemporaryDir dir_;
};

void GuiContextTest::initTestCase()
{
    QVERIFY(dir_.isValid());
    QVERIFY(guitest::StartEngineIn(dir_.path()));
    SetDialogRunner(CtxAnswer);
    // The entries' enabling by mode and selection, apart from the windows that come later.
    guitest::RegisterStandInSlotBodies();
}

void GuiContextTest::init()
{
    g_ctxTexts.clear();
    g_button.clear();
    LocalSettings::instance()->recentlyAddedNodes.clear();
    GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
}

void GuiContextTest::contextMenuBySelectionAndMode()
{
    RunGui([](QORBQtMainWindow* w) {
        GDisplayWidget* d = DisplayOf(w);
        const QPoint empty = EmptySpot(d);
        Select({});
        QCOMPARE(Popup(d, empty), (QStringList{"Scale To Fit", "Add Nodes...", "Find"}));

        // Recent node types come right after "Add Nodes...", once per popup however often it opens.
        LocalSettings::instance()->recentlyAddedNodes = QStringList{"Supply", "Demand"};
        const QStringList withRecent{"Scale To Fit", "Add Nodes...", "Add Supply Node", "Add Demand Node", "Find"};
        QCOMPARE(Popup(d, empty), withRecent);
        QCOMPARE(Popup(d, empty), withRecent);
        QCOMPARE(d->recentTypeActions().size(), 2);
        // An entry whose type left the list since the popup creates nothing and clears nothing.
        Select({"Depot"});
        QAction* second = d->recentTypeActions().at(1);
        LocalSettings::instance()->recentlyAddedNodes = QStringList{"Supply"};
        second->trigger();
        QVERIFY(NodeNamed("Depot")->base.flags & ObjFlagSelected);
        LocalSettings::instance()->recentlyAddedNodes.clear();

        // One selected node: its entries, and node creation even over the node.
        QStringList one = Popup(d, On(d, NodeNamed("Depot")));
        QVERIFY2(one.contains("Add Nodes...") && one.contains("Node Single-Period Properties") &&
                     one.contains("Add Block") && one.contains("Delete") && one.contains("Replace"),
                 qPrintable(one.join('|')));
        QVERIFY(!one.contains("Align Nodes in Column (Sorted)"));
        QVERIFY(!one.contains("Arc Single-Period Properties"));
        QVERIFY(!one.contains("Node Properties"));

        // Two selected nodes: both alignment entries; no node creation.
        Select({"Depot", "Customer"});
        const QStringList two = Popup(d, empty);
        QVERIFY(two.contains("Align Nodes in Column (Sorted)"));
        QVERIFY(two.contains("Align Nodes in Row (Sorted)"));
        QVERIFY(!two.contains("Add Nodes..."));

        // Bar charts: disabled when every selected node is a Process, or the one selected node is.
        Select({"Blast Furnace"});
        Popup(d, On(d, NodeNamed("Blast Furnace")));
        QVERIFY(!d->contextMenu().nodeBarChart->isEnabled());
        Select({"Blast Furnace", "Depot"});
        Popup(d, On(d, NodeNamed("Depot")));
        QVERIFY(d->contextMenu().nodeBarChart->isEnabled());

        // Block Image only over a Block: none here.
        QVERIFY(!Popup(d, On(d, NodeNamed("Depot"))).contains("Block Image"));

        // Report mode with a node selected: Node Properties, and no property tables.
        Select({"Depot"});
        SetReportModeButtons(true);
        const QStringList report = Popup(d, On(d, NodeNamed("Depot")));
        SetReportModeButtons(false);
        QVERIFY2(report.contains("Node Properties"), qPrintable(report.join('|')));
        for (const char* hidden : {"Node Single-Period Properties", "Node Multi-Period Properties",
                                   "Node Bar Chart Properties", "Add Block", "Find", "Replace", "Export..."})
            QVERIFY2(!report.contains(hidden), hidden);
        QVERIFY(!report.contains("Arc Properties"));

        // The map view's popup: nothing without a block symbol; with one, no entry of the flow display.
        GraphModeManager::instance()->setGraphMode(kGraphModeMap);
        auto shown = [d] {
            QStringList list;
            for (QAction* a : d->contextMenu().menu->actions())
                if (a->isVisible() && !a->isSeparator())
                    list << a->text();
            return list;
        };
        d->prepareContextMenu(nullptr, nullptr, 0, 0);
        QCOMPARE(shown(), QStringList{});
        LocalSettings::instance()->recentlyAddedNodes = QStringList{"Supply"};
        d->prepareContextMenu(nullptr, nullptr, 1, 0);
        const QStringList map = shown();
        QVERIFY2(map.contains("Scale To Fit") && map.contains("Delete"), qPrintable(map.join('|')));
        for (const char* hidden : {"Add Nodes...", "Add Supply Node", "Add Block", "Export...",
                                   "Align Nodes in Column (Sorted)", "Block Image"})
            QVERIFY2(!map.contains(hidden), hidden);
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
        Select({});
    });
}

void GuiContextTest::transformEntriesAndNodeTypeLists()
{
    RunGui([](QORBQtMainWindow* w) {
        QList<int> sources = w->transformMenus.keys();
        QList<int> expected{69, 18, 20, 63, 10, 67, 8, 111, 113, 65, 90, 16, 55, 57, 59, 61, 6, 12};
        std::sort(expected.begin(), expected.end());
        QCOMPARE(sources, expected);
        int targets = 0;
        for (QMenu* from : w->transformMenus)
            targets += from->actions().size();
        QCOMPARE(targets, 58);
        // From Stock > To Supply carries the pair (16, 6), the same each time it is read.
        QAction* toSupply = EntryOf(w->transformMenus.value(ClassStock), "To S&upply");
        QVERIFY(toSupply);
        for (int i = 0; i < 2; ++i) {
            const TransformPair pair = toSupply->data().value<TransformPair>();
            QCOMPARE(pair.fromClass, 16);
            QCOMPARE(pair.toClass, 6);
        }
        // The Transform submenu enables the sources the model has.
        emit w->transformMenu->aboutToShow();
        QVERIFY(w->transformMenus.value(ClassSupply)->isEnabled());
        QVERIFY(!w->transformMenus.value(ClassStock)->isEnabled());

        // The node-type lists: "&All" (0) and the 24 types by class id; aboutToShow keeps the types
        // the model holds.
        for (QMenu* menu : {w->selectNodesMenu, w->capacityOverMenu, w->capacityAtMenu, w->capacityUnderMenu,
                            w->unselectNodesMenu}) {
            const QList<QAction*> entries = menu->actions();
            QCOMPARE(entries.at(0)->text(), QStringLiteral("&All"));
            QCOMPARE(entries.at(0)->data().toInt(), 0);
            QCOMPARE(entries.at(17)->text(), QStringLiteral("S&tock..."));
            QCOMPARE(entries.at(17)->data().toInt(), 16);
            QCOMPARE(entries.at(24)->data().toInt(), int(ClassWorking));
        }
        emit w->selectNodesMenu->aboutToShow();
        QStringList shown;
        for (QAction* a : w->selectNodesMenu->actions())
            if (a->isVisible() && a->data().toInt() != 0)
                shown << a->text();
        QCOMPARE(shown, (QStringList{"D&emand...", "&Process...", "Stora&ge...", "S&upply..."}));
        QVERIFY(!w->multiSourcedBlocksAction->isVisible());
        // The Query lists begin with "&Nodes..." after "&All..." and "Arc...".
        QCOMPARE(w->queryMultiMenu->actions().at(2)->text(), QStringLiteral("&Nodes..."));
        QCOMPARE(w->queryMultiMenu->actions().at(19)->data().toInt(), 16);
    });
}

void GuiContextTest::buttonModesDisableEntries()
{
    RunGui([](QORBQtMainWindow* w) {
        ButtonList* list = ButtonList::instance(false);
        QVERIFY(list);
        QMenu* edit = w->editMenu;
        QMenu* tools = w->toolsMenu;
        auto enabled = [](QMenu* menu, const char* text) {
            QAction* a = EntryOf(menu, QString::fromUtf8(text));
            if (!a)
                qFatal("no entry %s", text);
            return a->isEnabled();
        };
        QMenu* capacity = SubmenuOf(w->selectMenu, "&Capacity");
        QVERIFY(capacity);

        list->setMode(kButtonModeMap);
        for (const char* t : {"&Unselect", "&Mark", "C&onnect Marked To Selected", "&Find", "&Replace"})
            QVERIFY2(!enabled(edit, t), t);
        QVERIFY(!w->capacityOverMenu->menuAction()->isEnabled());
        QVERIFY(!w->capacityAtMenu->menuAction()->isEnabled());
        QVERIFY(!w->capacityUnderMenu->menuAction()->isEnabled());
        QVERIFY(!enabled(w->selectMenu, "Select Nodes and Arcs &in all Periods"));
        QVERIFY(enabled(w->selectMenu, "&All"));
        QVERIFY(w->queryMenu->menuAction()->isEnabled());

        list->setMode(kButtonModeReport);
        for (const char* t : {"&Find", "&Replace", "&Transform Nodes"})
            QVERIFY2(!enabled(edit, t), t);
        for (const char* t : {"&Unselect", "&Mark", "C&onnect Marked To Selected"})
            QVERIFY2(enabled(edit, t), t);
        QVERIFY(!w->queryMenu->menuAction()->isEnabled());
        QVERIFY(!w->solveMenu->menuAction()->isEnabled());
        for (const char* t : {"New &Block", "&Align", "&Periods...", "Currency &Table...", "Ri&sk Registry...",
                              "S&ets...", "&Node Association Table..."})
            QVERIFY2(!enabled(tools, t), t);
        for (const char* t : {"&Units of Measure...", "&Commodities...", "&Nodes...", "Node &Attach Points...",
                              "&Validate Node Connections"})
            QVERIFY2(enabled(tools, t), t);

        // Flow mode: nothing of Tools, Query and Solve is disabled by the registry.
        list->setMode(kButtonModeFlow);
        for (QMenu* menu : {tools, w->queryMenu, w->solveMenu}) {
            QVERIFY(menu->menuAction()->isEnabled());
            for (QAction* a : menu->actions())
                QVERIFY2(a->isEnabled() || a->isSeparator(), qPrintable(a->text()));
        }
        // The Tools menu's own rule in Report mode: Units of Measure and New Block go; Align stays off,
        // as the registry has it.
        GraphModeManager::instance()->setGraphMode(kGraphModeReport);
        emit tools->aboutToShow();
        QVERIFY(!w->alignMenu->menuAction()->isEnabled());
        QVERIFY(!w->unitsOfMeasureAction->isEnabled());
        QVERIFY(!w->newBlockAction->isEnabled());
        QVERIFY(!w->validateMenu->isEnabled());
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
        emit tools->aboutToShow();
        QVERIFY(w->newBlockAction->isEnabled());
        QVERIFY(w->validateMenu->isEnabled());

        // The Solve menu's entries in order.
        QStringList solve;
        for (QAction* a : w->solveMenu->actions())
            solve << (a->isSeparator() ? QStringLiteral("|") : a->text());
        QCOMPARE(solve, (QStringList{"&Solve Now...", "|", "So&lve", "|", "&Configure...", "&Discard Advance Basis...",
                                     "&Baseline", "|", "&Report", "Corrections R&eport..."}));
    });
}

void GuiContextTest::solveAndBasisCommands()
{
    RunGui([](QORBQtMainWindow* w) {
        // The model tree's item is remembered before the solve and selected again after it, also
        // when the solve is refused.
        static int remembered = 0, reselected = 0;
        remembered = reselected = 0;
        ModelTreePanelServiceHooks& tree = ModelTreePanelHooks();
        const ModelTreePanelServiceHooks saved = tree;
        tree.rememberSelectedItem = [] { ++remembered; };
        tree.selectRememberedItem = [] { ++reselected; };
        // Report mode refuses the solve with its own box.
        GraphModeManager::instance()->setGraphMode(kGraphModeReport);
        w->slotSolveNow();
        QCOMPARE(g_ctxTexts, QStringList{QStringLiteral("Solve failed: Can not solve from Smart mode.")});
        QVERIFY(!GetSolveState().solveSucceeded);
        QCOMPARE(remembered, 1);
        QCOMPARE(reselected, 1);
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
        g_ctxTexts.clear();

        // In Flow mode the model is solved: ore flows to the furnace.
        w->slotSolveNow();
        QVERIFY(GetSolveState().solveSucceeded);
        QCOMPARE(remembered, 2);
        QCOMPARE(reselected, 2);
        tree = saved;
        Arc* ore = CurrentModelRoot()->topGraph->firstArc;
        QVERIFY(reinterpret_cast<ArcBkt*>(ore->currentBucket)->flow > 0.0);
        g_ctxTexts.clear();

        // Restricted solves: on the selection; on the set dialog's set, which no set dialog offers
        // here (the views library is not linked).
        Select({"Ore Mine"});
        w->slotSolveRestrictedSelected();
        QVERIFY(GetSolveState().solveSucceeded);
        QCOMPARE(g_ctxTexts, QStringList{});
        w->slotSolveRestrictedSet();
        QCOMPARE(g_ctxTexts,
                 QStringList{QStringLiteral("No Restricted Set is selected. Please select a Set in the Set Dialog.")});
        // With nothing selected nothing could move: the solve is refused with its reason.
        Select({});
        g_ctxTexts.clear();
        w->slotSolveRestrictedSelected();
        QCOMPARE(g_ctxTexts.size(), 1);
        QVERIFY2(g_ctxTexts.front().contains(QStringLiteral("is empty. Nothing can be solved.")),
                 qPrintable(g_ctxTexts.front()));
        g_ctxTexts.clear();

        // Discarding the basis asks first; No keeps it.
        ClearDiscardBasisFlag();
        g_button = QStringLiteral("No");
        w->slotDiscardAdvanceBasis();
        QCOMPARE(g_ctxTexts.size(), 1);
        QVERIFY(g_ctxTexts.at(0).startsWith(QStringLiteral("Discarding the advance basis may *dramatically*")));
        QVERIFY(!DiscardBasisFlag());
        g_button = QStringLiteral("Yes");
        w->slotDiscardAdvanceBasis();
        QVERIFY(DiscardBasisFlag());
        ClearDiscardBasisFlag();
    });
}

void GuiContextTest::drilldownGetsClassAndNameAsTwoWords()
{
    const QString script = dir_.path() + "/drill.sh";
    const QString record = dir_.path() + "/drill.args";
    {
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\nrm -f '%1'\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; done\n"
                               "exit \"${DRILL_EXIT:-0}\"\n")
                    .arg(record)
                    .toUtf8());
    }
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("ZEL_QB_DRILLDOWN", script.toUtf8());
    RunGui([&](QORBQtMainWindow* w) {
        GDisplayWidget* d = DisplayOf(w);
        Node* depot = NodeNamed("Depot");
        const QByteArray oldName = depot->name;
        LSSetString(&depot->name, "Dep; touch pwned b");
        Hover(d, On(d, depot));
        Hover(d, On(d, depot) + QPoint(1, 0));
        QCOMPARE(d->currentNode(), depot);
        // The variable as a program, and as a command line of its own (a program and its words).
        for (const QString& command : {script, QStringLiteral("/bin/sh \"%1\"").arg(script)}) {
            qputenv("ZEL_QB_DRILLDOWN", command.toUtf8());
            QFile::remove(record);
            w->slotDrilldown();
            QVERIFY2(g_ctxTexts.isEmpty(), qPrintable(command + ": " + g_ctxTexts.join(QLatin1Char('|'))));
            QCOMPARE(ReadText(record), QStringLiteral("Storage\nDep; touch pwned b\n"));
            QVERIFY(!QFile::exists(QDir::current().filePath("pwned")));
        }
        qputenv("ZEL_QB_DRILLDOWN", script.toUtf8());
        // A failing program is told with its return code.
        qputenv("DRILL_EXIT", "3");
        w->slotDrilldown();
        qunsetenv("DRILL_EXIT");
        QCOMPARE(g_ctxTexts.size(), 1);
        QVERIFY2(g_ctxTexts.at(0).endsWith(QStringLiteral("fails with return code 3.")), qPrintable(g_ctxTexts.at(0)));
        // Without the variable nothing runs.
        QFile::remove(record);
        qunsetenv("ZEL_QB_DRILLDOWN");
        w->slotDrilldown();
        QVERIFY(!QFile::exists(record));
        LSSetString(&depot->name, oldName.constData());
    });
}

TAV_QTEST_GROUP_MAIN(GuiContextTest)
#include "gui_context_test.moc"
