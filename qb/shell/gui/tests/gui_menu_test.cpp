// The main window's entries offscreen: the entry under the mouse is readable in the menus and the
// context menu, no entry is enabled without something behind it (in every mode, with and without a
// selection, after every menu's aboutToShow refresh), entries of slots whose window lives in a
// library above the shell are disabled with a status tip until a body is registered and follow a
// body registered or taken back, every disabled entry says why in its status tip (the mode, the
// selection, the model) and gives way to its own tip once enabled, the menus' refreshes leave the
// mode's entries disabled, an entry that changes something one can see in Flow mode does so too
// wherever else it is enabled, File > Import opens its dialog, and an entry that changes what the
// model's file holds marks the model modified.
#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/log.h"
#include "console/paths.h"
#include "console/scriptcommands.h"
#include "console/scriptids.h"
#include "console/shell.h"
#include "display/gdisplay.h"
#include "gui_marks_support.h"
#include "gui_test_support.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/records.h"
#include "kernel/selection.h"
#include "kernel/sets.h"
#include "kernel/walkers.h"
#include "shell/gui/buttonlist.h"
#include "shell/gui/entrytips.h"
#include "shell/gui/guistart.h"
#include "shell/gui/localsettings.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/messagebox.h"
#include "shell/gui/slotbodies.h"
#include "shell/gui/tests/qtest_group.h"
#include "shell/gui/windowcommands.h"
#include "shell/options.h"

#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolBar>

#include <algorithm>
#include <functional>
#include <map>

namespace {

using guitest::Chain;
using guitest::ChainPath;
using guitest::ChangeOneFieldAndAccept;
using guitest::Choose;
using guitest::CloseWindowsOpenedSince;
using guitest::CopyModelFolder;
using guitest::EntryChains;
using guitest::g_choice;
using guitest::g_dialogs;
using guitest::g_requests;
using guitest::g_texts;
using guitest::LeavesTheModel;
using guitest::LoadInModeWithTwoSelected;
using guitest::ReachEntry;
using guitest::Run;
using guitest::RunGui;
using guitest::SavedModel;
using guitest::SwitchToMode;
using W = QORBQtMainWindow;

// QObject::receivers is protected: reached through a member pointer named in a derived class.
struct ReceiverProbe : QObject {
    static int count(const QObject* object, const char* signal)
    {
        return (object->*(&ReceiverProbe::receivers))(signal);
    }
};

// Receivers beyond the holders' own: every menu and toolbar (its tool button) holding the entry
// listens to its triggered() whatever the entry does. (receivers() counts a signal with its default
// argument once.)
bool HasReceiver(const QAction* action)
{
    int holders = 0;
    for (QObject* holder : action->associatedObjects())
        if (qobject_cast<QMenu*>(holder) || qobject_cast<QToolBar*>(holder))
            ++holders;
    return ReceiverProbe::count(action, SIGNAL(triggered(bool))) > holders ||
           ReceiverProbe::count(action, SIGNAL(toggled(bool))) > 0;
}

QString Describe(const QAction* action)
{
    QStringList where;
    for (QObject* holder : action->associatedObjects()) {
        if (auto* menu = qobject_cast<QMenu*>(holder))
            where << QStringLiteral("menu \"%1\"").arg(menu->title().isEmpty() ? menu->objectName() : menu->title());
        else if (auto* bar = qobject_cast<QToolBar*>(holder))
            where << QStringLiteral("toolbar \"%1\"").arg(bar->windowTitle());
    }
    return QStringLiteral("\"%1\" in %2").arg(action->text(), where.join(QStringLiteral(", ")));
}

// Every entry of the window's menus, submenus, toolbars and the display's context menu.
QList<QAction*> Entries(QORBQtMainWindow* window)
{
    QList<QAction*> entries;
    for (QAction* a : window->findChildren<QAction*>())
        if (!a->isSeparator() && !a->menu() && !a->associatedObjects().isEmpty())
            entries << a;
    return entries;
}

// The entries enabled with nothing behind them, one line each.
QStringList DeadEntries(QORBQtMainWindow* window)
{
    QStringList dead;
    for (QAction* a : Entries(window)) {
        if (!a->isEnabled())
            continue;
        if (!HasReceiver(a))
            dead << QStringLiteral("no receiver: ") + Describe(a);
        else if (IsEntryWaitingForBody(a))
            dead << QStringLiteral("waiting for its body: ") + Describe(a);
    }
    return dead;
}

void NoDeadEntries(QORBQtMainWindow* window)
{
    const QStringList dead = DeadEntries(window);
    QVERIFY2(dead.isEmpty(), qPrintable(dead.join(QLatin1Char('\n'))));
}

void ShowEveryMenu(QORBQtMainWindow* window)
{
    for (QMenu* menu : window->findChildren<QMenu*>())
        emit menu->aboutToShow();
}

// Pixels of the image inside rect that stand clearly apart from its most frequent colour.
int PixelsApartFromBackground(const QImage& image, const QRect& rect)
{
    std::map<QRgb, int> counts;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            ++counts[image.pixel(x, y) & 0xffffff];
    QRgb background = 0;
    int most = -1;
    for (const auto& [rgb, n] : counts)
        if (n > most) {
            most = n;
            background = rgb;
        }
    int apart = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int d = std::abs(qGray(p) - qGray(background));
            if (d > 80)
                ++apart;
        }
    return apart;
}

// Every entry of the menu bar, its submenus (their menu actions too) and the toolbars.
QList<QAction*> MenuBarEntries(QORBQtMainWindow* window)
{
    QList<QAction*> entries;
    std::function<void(const QList<QAction*>&)> walk = [&](const QList<QAction*>& actions) {
        for (QAction* a : actions) {
            if (a->isSeparator() || entries.contains(a))
                continue;
            entries << a;
            if (a->menu())
                walk(a->menu()->actions());
        }
    };
    walk(window->menuBar()->actions());
    for (QToolBar* bar : window->findChildren<QToolBar*>())
        walk(bar->actions());
    return entries;
}

// The entry at a path of menu titles and entry texts from the menu bar ("Edit|Select|All"), "&" ignored.
QAction* EntryAt(QORBQtMainWindow* window, const QString& path)
{
    QWidget* in = window->menuBar();
    QAction* found = nullptr;
    for (const QString& part : path.split(QLatin1Char('|'))) {
        if (!in)
            return nullptr;
        found = ButtonList::findActionByText(in, part);
        if (!found)
            return nullptr;
        in = found->menu();
    }
    return found;
}

// The disabled entries that do not say why: no status tip, or only the one they show when enabled.
// (A hidden entry counts as disabled in Qt; it is not shown, so it has nothing to say.)
QStringList SilentDisabledEntries(QORBQtMainWindow* window)
{
    QStringList silent;
    for (QAction* a : MenuBarEntries(window))
        if (a->isVisible() && !a->isEnabled() && (a->statusTip().isEmpty() || a->statusTip() == EntryOwnStatusTip(a)))
            silent << QStringLiteral("\"%1\" (tip \"%2\")").arg(a->text(), a->statusTip());
    return silent;
}

void TakeBackStandInSlotBodies()
{
    for (WindowSlot slot : WaitingSlots())
        SetWindowSlotBody(slot, nullptr);
}

void Answer(QDialog* dialog)
{
    ++g_dialogs;
    if (auto* box = qobject_cast<TAVMessageBox*>(dialog))
        g_texts << box->textLabel()->text();
    dialog->show();
    dialog->hide();
}

} // namespace

class GuiMenuTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void hoveredEntryIsReadable_data();
    void hoveredEntryIsReadable();
    void noEnabledEntryWithoutBody_data();
    void noEnabledEntryWithoutBody();
    void waitingEntriesFollowTheirBody();
    void bodiesOnlyForWaitingSlots();
    void importOpensItsDialog();
    void everyDisabledEntrySaysWhy_data();
    void everyDisabledEntrySaysWhy();
    void reasonsGiveWayToTheEntrysOwnTip();
    void refreshesKeepTheModesEntriesOff_data();
    void refreshesKeepTheModesEntriesOff();
    void hoveringADisabledEntryTellsWhy();
    void enabledEntriesAnswer();
    void entriesThatChangeTheFileMarkTheModel_data();
    void entriesThatChangeTheFileMarkTheModel();
    void consoleCommandsThatChangeTheFileMarkTheModel_data();
    void consoleCommandsThatChangeTheFileMarkTheModel();
    void fileSaveBetweenUnblockAndReblockKeepsTheBlocksToClose();
    void recentNodeTypesWaitForTheNodeDialog();

private:
    QTemporaryDir dir_;
};

void GuiMenuTest::initTestCase()
{
    QVERIFY(dir_.isValid());
    QVERIFY(guitest::StartEngineIn(dir_.path()));
    SetDialogRunner(Answer);
    SetFileDialogRunner(Choose);
}

void GuiMenuTest::hoveredEntryIsReadable_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("entry");
    QTest::newRow("File > Exit") << "File" << "Exit";
    QTest::newRow("Edit > Select submenu") << "Select" << "All";
    QTest::newRow("context menu") << "context" << "Scale To Fit";
}

void GuiMenuTest::hoveredEntryIsReadable()
{
    QFETCH(QString, menu);
    QFETCH(QString, entry);
    RunGui([&](QORBQtMainWindow* w) {
        QMenu* shown = nullptr;
        if (menu == QLatin1String("File"))
            shown = w->fileMenu;
        else if (menu == QLatin1String("Select"))
            shown = w->selectMenu;
        else
            shown = static_cast<GDisplayWidget*>(w->displayWidget)->contextMenu().menu;
        QVERIFY(shown);
        QAction* active = ButtonList::findActionByText(shown, entry);
        QVERIFY2(active, qPrintable(entry));
        QVERIFY(active->isEnabled());
        shown->popup(QPoint(10, 10));
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        shown->setActiveAction(active);
        const QImage image = shown->grab().toImage();
        const QRect rect = shown->actionGeometry(active).intersected(image.rect());
        QVERIFY(!rect.isEmpty());
        // The text of the entry under the mouse stands out from its background.
        QVERIFY2(PixelsApartFromBackground(image, rect) > 20, qPrintable(entry));
        // And the others keep theirs readable too.
        for (QAction* other : shown->actions())
            if (other != active && other->isVisible() && !other->isSeparator() && !other->text().isEmpty()) {
                QVERIFY(PixelsApartFromBackground(image, shown->actionGeometry(other).intersected(image.rect())) > 20);
                break;
            }
        shown->hide();
    });
}

void GuiMenuTest::noEnabledEntryWithoutBody_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("selection");
    QTest::newRow("flow") << int(kGraphModeFlow) << false;
    QTest::newRow("flow, selection") << int(kGraphModeFlow) << true;
    QTest::newRow("map") << int(kGraphModeMap) << false;
    QTest::newRow("map, selection") << int(kGraphModeMap) << true;
    QTest::newRow("kpi") << int(kGraphModeKpi) << true;
    QTest::newRow("report") << int(kGraphModeReport) << true;
}

void GuiMenuTest::noEnabledEntryWithoutBody()
{
    QFETCH(int, mode);
    QFETCH(bool, selection);
    RunGui([&](QORBQtMainWindow* w) {
        NoDeadEntries(w);
        GraphModeManager::instance()->setGraphMode(mode);
        SetReportModeButtons(mode == kGraphModeReport);
        if (mode == kGraphModeMap)
            w->slotSetMapMode();
        w->setSelectionActionsEnabled(selection);
        w->setPublishButtonEnabled(true);
        ShowEveryMenu(w);
        NoDeadEntries(w);
        // The waiting entries are there, disabled, each saying what it will do.
        int waiting = 0;
        for (QAction* a : Entries(w))
            if (IsEntryWaitingForBody(a)) {
                ++waiting;
                QVERIFY2(!a->isEnabled(), qPrintable(Describe(a)));
                QVERIFY2(a->statusTip().endsWith(QStringLiteral("(not available yet)")), qPrintable(Describe(a)));
                QVERIFY2(a->statusTip().size() > QStringLiteral(" (not available yet)").size(), qPrintable(Describe(a)));
            }
        QVERIFY(waiting > 0);
        SetReportModeButtons(false);
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
    });
}

void GuiMenuTest::waitingEntriesFollowTheirBody()
{
    RunGui([](QORBQtMainWindow* w) {
        w->slotSetFlowMode();
        QAction* find = w->findAction;
        QVERIFY(IsEntryWaitingForBody(find));
        QVERIFY(!find->isEnabled());
        QCOMPARE(find->statusTip(), QStringLiteral("Find nodes or arcs (not available yet)"));
        // Firing a waiting slot does nothing.
        w->slotFind();

        QList<QAction*> fired;
        QVERIFY(SetWindowSlotBody(&W::slotFind, [&fired, w](QORBQtMainWindow* window, QAction* entry) {
            QCOMPARE(window, w);
            fired << entry;
        }));
        QVERIFY(find->isEnabled());
        QVERIFY(!IsEntryWaitingForBody(find));
        QCOMPARE(find->statusTip(), QStringLiteral("Find nodes or arcs"));
        find->trigger();
        w->slotFind();
        QCOMPARE(fired.size(), 2);
        QCOMPARE(fired[0], find);
        QCOMPARE(fired[1], static_cast<QAction*>(nullptr));
        // The context menu's Find entry follows the same body.
        QMenu* context = static_cast<GDisplayWidget*>(w->displayWidget)->contextMenu().menu;
        QAction* contextFind = ButtonList::findActionByText(context, QStringLiteral("Find"));
        QVERIFY(contextFind && contextFind->isEnabled());
        contextFind->trigger();
        QCOMPARE(fired.size(), 3);
        QCOMPARE(fired[2], contextFind);

        // A body given while a mode disables the entry leaves it to the mode.
        QAction* userDefined = ButtonList::findActionByText(w->viewMenu, QStringLiteral("User Defined..."));
        QVERIFY(userDefined && !userDefined->isEnabled());
        SetReportModeButtons(true);
        int views = 0;
        QVERIFY(SetWindowSlotBody(&W::slotViewUI, [&views](QORBQtMainWindow*, QAction*) { ++views; }));
        QVERIFY(!userDefined->isEnabled());
        SetReportModeButtons(false);
        QVERIFY(userDefined->isEnabled());
        userDefined->trigger();
        QCOMPARE(views, 1);
        // The rest of the window switching it later is followed too (selection-dependent entries).
        w->setSelectionActionsEnabled(false);
        QVERIFY(!w->replaceAction->isEnabled());
        QVERIFY(SetWindowSlotBody(&W::slotReplace, [](QORBQtMainWindow*, QAction*) {}));
        QVERIFY(!w->replaceAction->isEnabled());
        w->setSelectionActionsEnabled(true);
        QVERIFY(w->replaceAction->isEnabled());

        // Taken back: disabled again, and they stay so whatever enables them.
        for (WindowSlot slot : {&W::slotFind, &W::slotViewUI, &W::slotReplace})
            QVERIFY(SetWindowSlotBody(slot, nullptr));
        for (QAction* a : {find, contextFind, userDefined, w->replaceAction}) {
            QVERIFY2(!a->isEnabled(), qPrintable(Describe(a)));
            QVERIFY(a->statusTip().endsWith(QStringLiteral("(not available yet)")));
        }
        w->setSelectionActionsEnabled(true);
        find->setEnabled(true);
        QVERIFY(!find->isEnabled() && !w->replaceAction->isEnabled());
        find->trigger();
        QCOMPARE(fired.size(), 3);
        NoDeadEntries(w);
    });
}

void GuiMenuTest::bodiesOnlyForWaitingSlots()
{
    // A slot with a body of its own takes none; every waiting slot has a purpose to tell.
    QVERIFY(!SetWindowSlotBody(&W::slotSaveSym, [](QORBQtMainWindow*, QAction*) {}));
    QVERIFY(!HasWindowSlotBody(&W::slotSaveSym));
    QVERIFY(!IsWaitingSlot(&W::slotImport));
    for (WindowSlot slot : {&W::slotNodeUI, &W::slotFilePublish, &W::slotShowMapLegend, &W::slotDisplay,
                            &W::slotQuerySingleMenu, &W::slotSolveReport}) {
        QVERIFY(IsWaitingSlot(slot));
        QVERIFY(!WaitingSlotPurpose(slot).isEmpty());
        QVERIFY(!RunWindowSlotBody(slot, nullptr, nullptr));
    }
    // A body may be replaced; the last one runs.
    int which = 0;
    QVERIFY(SetWindowSlotBody(&W::slotNodeUI, [&which](QORBQtMainWindow*, QAction*) { which = 1; }));
    QVERIFY(SetWindowSlotBody(&W::slotNodeUI, [&which](QORBQtMainWindow*, QAction*) { which = 2; }));
    QVERIFY(RunWindowSlotBody(&W::slotNodeUI, nullptr, nullptr));
    QCOMPARE(which, 2);
    QVERIFY(SetWindowSlotBody(&W::slotNodeUI, nullptr));
    QVERIFY(!HasWindowSlotBody(&W::slotNodeUI));
}

void GuiMenuTest::importOpensItsDialog()
{
    // An import file that adds one node to the example model.
    const QString imp = dir_.path() + "/more.imp";
    QFile file(imp);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("addnode <type> \"Supply\" <name> \"Scrap Yard\" <x> 50 <y> 300 <max> 40\n");
    file.close();
    RunGui([&](QORBQtMainWindow* w) {
        w->slotSetFlowMode();
        QAction* import = ButtonList::findActionByText(w->fileMenu, QStringLiteral("Import..."));
        QVERIFY(import && import->isEnabled());
        // Cancelled: nothing imported.
        g_requests.clear();
        g_choice = FileDialogAnswer{};
        import->trigger();
        QCOMPARE(g_requests.size(), 1);
        QCOMPARE(g_requests[0].filters, QStringLiteral("TAV Import File (*.imp *.imp.gz)"));
        QVERIFY(!FindNodeByName(CurrentModelRoot()->topGraph, "Scrap Yard", nullptr));
        // Chosen: the node is in the model.
        g_choice = FileDialogAnswer{imp, QString()};
        import->trigger();
        QVERIFY(FindNodeByName(CurrentModelRoot()->topGraph, "Scrap Yard", nullptr));
        QCOMPARE(g_texts, QStringList());
        // Disabled where the registry says so.
        SetReportModeButtons(true);
        QVERIFY(!import->isEnabled());
        SetReportModeButtons(false);
    });
}

void GuiMenuTest::everyDisabledEntrySaysWhy_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<bool>("selection");
    QTest::addColumn<bool>("bodies");
    QTest::newRow("flow") << int(kGraphModeFlow) << false << false << true;
    QTest::newRow("flow, selection") << int(kGraphModeFlow) << false << true << true;
    QTest::newRow("flow, no bodies") << int(kGraphModeFlow) << false << false << false;
    QTest::newRow("map") << int(kGraphModeMap) << false << false << true;
    QTest::newRow("map, selection") << int(kGraphModeMap) << false << true << true;
    QTest::newRow("kpi") << int(kGraphModeKpi) << false << true << true;
    QTest::newRow("report") << int(kGraphModeReport) << false << true << true;
    QTest::newRow("flow, empty model") << int(kGraphModeFlow) << true << false << true;
    QTest::newRow("kpi, empty model") << int(kGraphModeKpi) << true << false << true;
    QTest::newRow("map, empty model") << int(kGraphModeMap) << true << false << false;
}

void GuiMenuTest::everyDisabledEntrySaysWhy()
{
    QFETCH(int, mode);
    QFETCH(bool, empty);
    QFETCH(bool, selection);
    QFETCH(bool, bodies);
    if (bodies)
        guitest::RegisterStandInSlotBodies();
    RunGui([&](QORBQtMainWindow* w) {
        QStringList silent = SilentDisabledEntries(w);
        QVERIFY2(silent.isEmpty(), qPrintable(silent.join(QLatin1Char('\n'))));
        if (empty)
            w->slotClear();
        QCOMPARE(CurrentModelRoot()->topGraph->firstNode == nullptr, empty);
        SwitchToMode(w, mode);
        emit static_cast<GDisplayWidget*>(w->displayWidget)->NodeArcSelected(selection);
        silent = SilentDisabledEntries(w);
        QVERIFY2(silent.isEmpty(), qPrintable(silent.join(QLatin1Char('\n'))));
        // Opened as the user opens them: the refreshes too leave no disabled entry silent.
        ShowEveryMenu(w);
        silent = SilentDisabledEntries(w);
        QVERIFY2(silent.isEmpty(), qPrintable(silent.join(QLatin1Char('\n'))));
        NoDeadEntries(w);
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
    });
    TakeBackStandInSlotBodies();
    if (empty)
        QCOMPARE(Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/example.sym"}), 1);
}

void GuiMenuTest::reasonsGiveWayToTheEntrysOwnTip()
{
    RunGui([](QORBQtMainWindow* w) {
        auto* display = static_cast<GDisplayWidget*>(w->displayWidget);
        // Selection: the align and adjacent entries wait for one, then tell what they do.
        w->slotSetFlowMode();
        emit display->NodeArcSelected(false);
        for (QAction* a : {w->alignColumnAction, w->adjacentAllNodesToAction}) {
            QVERIFY(!a->isEnabled());
            QCOMPARE(a->statusTip(), QStringLiteral("Select nodes or arcs first"));
        }
        emit display->NodeArcSelected(true);
        QCOMPARE(w->alignColumnAction->statusTip(), QStringLiteral("Align nodes in column"));
        QCOMPARE(w->adjacentAllNodesToAction->statusTip(), QStringLiteral("Select adjacent nodes"));
        QVERIFY(w->alignColumnAction->isEnabled());
        // Modes: the zoom tools, Solve and Publish.
        w->slotSetKpiMode();
        QVERIFY(!w->zoomInAction->isEnabled());
        QCOMPARE(w->zoomInAction->statusTip(), QStringLiteral("Not available in KPI mode"));
        GraphModeManager::instance()->setGraphMode(kGraphModeReport);
        QVERIFY(!w->solveNowAction->isEnabled());
        QCOMPARE(w->solveNowAction->statusTip(), QStringLiteral("Not available in Report mode"));
        QCOMPARE(w->queryMenu->menuAction()->statusTip(), QStringLiteral("Not available in Report mode"));
        QCOMPARE(w->exportAction->statusTip(), QStringLiteral("Not available in Report mode"));
        // Layout Model stands on the Flow toolbar a report shows, but lays out the flow display only.
        QVERIFY(w->flowToolBar->isVisible() && w->flowToolBar->actions().contains(w->layoutModelAction));
        QVERIFY(!w->layoutModelAction->isEnabled());
        QCOMPARE(w->layoutModelAction->statusTip(), QStringLiteral("Not available in Report mode"));
        w->slotSetFlowMode();
        QVERIFY(w->zoomInAction->isEnabled() && w->solveNowAction->isEnabled() && w->layoutModelAction->isEnabled());
        QCOMPARE(w->zoomInAction->statusTip(), QStringLiteral("Zoom in"));
        QCOMPARE(w->solveNowAction->statusTip(), QStringLiteral("Solve"));
        QCOMPARE(w->layoutModelAction->statusTip(), QStringLiteral("Layout model"));
        QVERIFY(w->queryMenu->menuAction()->isEnabled());
        QCOMPARE(w->queryMenu->menuAction()->statusTip(), QString());

        // An entry waiting for its body says so; given one while the mode disables it, it tells the mode.
        QAction* nodes = EntryAt(w, QStringLiteral("Tools|Nodes..."));
        QVERIFY(nodes);
        w->slotSetKpiMode();
        QVERIFY(nodes->statusTip().endsWith(QStringLiteral("(not available yet)")));
        QVERIFY(SetWindowSlotBody(&W::slotNodeUI, [](QORBQtMainWindow*, QAction*) {}));
        QVERIFY(!nodes->isEnabled());
        QCOMPARE(nodes->statusTip(), QStringLiteral("Not available in KPI mode"));
        w->slotSetFlowMode();
        QVERIFY(nodes->isEnabled());
        QCOMPARE(nodes->statusTip(), QStringLiteral("Add nodes"));
        QVERIFY(SetWindowSlotBody(&W::slotNodeUI, nullptr));
        QVERIFY(!nodes->isEnabled());
        QVERIFY(nodes->statusTip().endsWith(QStringLiteral("(not available yet)")));

        // The model: an empty one disables the Edit entries and New Block, each saying so.
        w->slotClear();
        emit w->editMenu->aboutToShow();
        emit w->toolsMenu->aboutToShow();
        emit w->viewMenu->aboutToShow();
        for (QAction* a : {w->selectMenu->menuAction(), w->newBlockAction, w->reblockMenu->menuAction()}) {
            QVERIFY(!a->isEnabled());
            QCOMPARE(a->statusTip(), QStringLiteral("The model has no nodes"));
        }
        QCOMPARE(w->unblockMenu->menuAction()->statusTip(), QStringLiteral("The model has no blocks"));
        QCOMPARE(Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/example.sym"}), 1);
        w->slotSetFlowMode();
        emit w->editMenu->aboutToShow();
        emit w->toolsMenu->aboutToShow();
        QVERIFY(w->selectMenu->menuAction()->isEnabled() && w->newBlockAction->isEnabled());
        QCOMPARE(w->newBlockAction->statusTip(), QString());
    });
}

void GuiMenuTest::refreshesKeepTheModesEntriesOff_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QStringList>("off");
    QTest::addColumn<QStringList>("on");
    const QStringList mapAndKpi{
        "Edit|Unselect", "Edit|Mark", "Edit|Connect Marked To Selected", "Edit|Find", "Edit|Replace",
        "Edit|Transform Nodes", "Edit|Select|Capacity|Nodes Over", "Edit|Select|Capacity|Nodes at Capacity",
        "Edit|Select|Capacity|Nodes Under Minimum or Safety", "Edit|Select|Select Nodes and Arcs in all Periods",
        "Tools|Nodes...", "Tools|Node Attach Points...", "Tools|New Block", "Tools|Align",
        "Tools|Validate Node Connections", "Tools|Node Association Table...", "Query|Node Browser...",
        "Query|Manage Associations", "View|Scale"};
    QTest::newRow("kpi") << int(kGraphModeKpi) << "Not available in KPI mode"
                         << (QStringList(mapAndKpi) << "View|Kpi View")
                         << QStringList{"Edit|Select", "Edit|Delete", "Query|Single-Period Properties",
                                        "Tools|Commodities...", "Solve|Solve Now...", "File|Export..."};
    QTest::newRow("map") << int(kGraphModeMap) << "Not available in Map mode"
                         << (QStringList(mapAndKpi) << "View|Map View" << "File|Import..." << "File|Export...")
                         << QStringList{"Edit|Select", "Tools|Commodities...", "Solve|Solve Now..."};
    // Report mode: Align too, whichever menu was opened last.
    QTest::newRow("report") << int(kGraphModeReport) << "Not available in Report mode"
                            << QStringList{"Edit|Find", "Edit|Replace", "Edit|Transform Nodes", "Query", "Solve",
                                           "File|Import...", "File|Export...", "File|Publish...", "Tools|New Block",
                                           "Tools|Align", "Tools|Periods...", "Tools|Currency Table...", "Tools|Risk Registry...",
                                           "Tools|Sets...", "Tools|Node Association Table...", "View|User Defined..."}
                            << QStringList{"Tools|Commodities...", "Tools|Nodes...", "Edit|Unselect", "Edit|Mark"};
    // Flow mode: nothing of these menus is the mode's, and Export follows the selection.
    QTest::newRow("flow") << int(kGraphModeFlow) << "Not available in Flow mode" << QStringList()
                          << QStringList{"File|Export...", "Edit|Find", "Tools|New Block", "Tools|Align",
                                         "Query|Node Browser..."};
}

void GuiMenuTest::refreshesKeepTheModesEntriesOff()
{
    QFETCH(int, mode);
    QFETCH(QString, tip);
    QFETCH(QStringList, off);
    QFETCH(QStringList, on);
    guitest::RegisterStandInSlotBodies();
    RunGui([&](QORBQtMainWindow* w) {
        SwitchToMode(w, mode);
        emit static_cast<GDisplayWidget*>(w->displayWidget)->NodeArcSelected(true);
        // Opened twice, the way a user goes through the menus: no refresh brings an entry back.
        for (int round = 0; round < 2; ++round) {
            ShowEveryMenu(w);
            for (const QString& path : off) {
                QAction* entry = EntryAt(w, path);
                QVERIFY2(entry, qPrintable(path));
                QVERIFY2(!entry->isEnabled(), qPrintable(path));
                QCOMPARE(entry->statusTip(), tip);
            }
            for (const QString& path : on) {
                QAction* entry = EntryAt(w, path);
                QVERIFY2(entry && entry->isEnabled(), qPrintable(path));
            }
        }
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
    });
    TakeBackStandInSlotBodies();
}

void GuiMenuTest::hoveringADisabledEntryTellsWhy()
{
    guitest::RegisterStandInSlotBodies();
    RunGui([](QORBQtMainWindow* w) {
        w->slotSetKpiMode();
        // As the user meets it: the menu opened, the mouse on the entry, the reason in the status bar.
        auto hover = [w](QMenu* menu, const QString& text) {
            QAction* entry = ButtonList::findActionByText(menu, text);
            if (!entry)
                return QStringLiteral("no entry ") + text;
            // Opened from the menu bar: its status tips go to the window through the bar.
            w->menuBar()->setActiveAction(menu->menuAction());
            if (!QTest::qWaitForWindowExposed(menu))
                return QStringLiteral("menu not shown");
            // A menu takes the mouse only once it has moved from where the menu opened.
            const QPoint target = menu->actionGeometry(entry).center();
            for (int step = 8; step >= 0; --step)
                QTest::mouseMove(menu, target + QPoint(step * 3, 0));
            const QString shown = w->statusBar()->currentMessage();
            menu->hide();
            w->menuBar()->setActiveAction(nullptr);
            return shown;
        };
        QCOMPARE(hover(w->editMenu, QStringLiteral("Unselect")), QStringLiteral("Not available in KPI mode"));
        QCOMPARE(hover(w->toolsMenu, QStringLiteral("New Block")), QStringLiteral("Not available in KPI mode"));
        QCOMPARE(hover(w->toolsMenu, QStringLiteral("Nodes...")), QStringLiteral("Not available in KPI mode"));
        // An enabled entry shows its own tip there, and so does a disabled one once its mode is left.
        QCOMPARE(hover(w->toolsMenu, QStringLiteral("Commodities...")), QStringLiteral("Edit the commodities"));
        w->slotSetFlowMode();
        QCOMPARE(hover(w->toolsMenu, QStringLiteral("Nodes...")), QStringLiteral("Add nodes"));
    });
    TakeBackStandInSlotBodies();
}

namespace {

int CollectBucketFlagsCB(void* context, void* object)
{
    auto* flags = static_cast<QList<uint32_t>*>(context);
    flags->append(static_cast<Bucket*>(object)->base.flags);
    return 0;
}

int CollectNodePlaceCB(void* context, void* object)
{
    auto* places = static_cast<QList<int>*>(context);
    places->append(static_cast<Node*>(object)->x);
    places->append(static_cast<Node*>(object)->y);
    return 0;
}

// What the user can see change after an entry: a window or message, the status bar, the title, the
// mode, the display's view, the model (flags, places, the modified mark), a check mark.
struct EntryEffects {
    int dialogs = 0;
    int fileDialogs = 0;
    int bodies = 0;
    QString status;
    QString title;
    int mode = 0;
    QList<QWidget*> windows;
    QList<uint32_t> flags;
    QList<int> places;
    bool modified = false;
    double scale = 0;
    int originX = 0;
    QList<bool> checks;
    QImage page;  // the central page as drawn (the map's view lives there only)
    bool operator==(const EntryEffects&) const = default;
};

int g_windowBodies = 0;

EntryEffects LookAtWindow(QORBQtMainWindow* w)
{
    EntryEffects seen;
    seen.dialogs = g_dialogs;
    seen.fileDialogs = g_requests.size();
    seen.bodies = g_windowBodies;
    seen.status = w->statusBar()->currentMessage();
    seen.title = w->windowTitle();
    seen.mode = GraphModeManager::instance()->mode;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && !qobject_cast<QMenu*>(top))
            seen.windows << top;
    if (Root* root = CurrentModelRoot()) {
        ForEachBucketWithFlags(root->topGraph, 0, CollectBucketFlagsCB, &seen.flags);
        ForEachNode(root->topGraph, CollectNodePlaceCB, &seen.places);
    }
    seen.modified = IsModelModified() || IsDocumentModified();
    if (GDisplayWidget* display = DisplayWidget()) {
        seen.scale = display->scale();
        seen.originX = display->originX();
    }
    for (QAction* a : w->findChildren<QAction*>())
        if (a->isCheckable())
            seen.checks << a->isChecked();
    if (QWidget* page = w->centralStack()->currentWidget())
        seen.page = page->grab().toImage();
    return seen;
}

} // namespace

void GuiMenuTest::enabledEntriesAnswer()
{
    // The windows of the libraries above the shell: a body that stands for its window opening.
    for (WindowSlot slot : WaitingSlots())
        SetWindowSlotBody(slot, [](QORBQtMainWindow*, QAction*) { ++g_windowBodies; });
    // A copy of the example: Save writes it.
    const QString model = dir_.path() + "/answer.sym";
    QFile::remove(model);
    QVERIFY(QFile::copy(TAV_TESTDATA_DIR "/example.sym", model));
    const QByteArray modelPath = model.toUtf8();
    g_choice = FileDialogAnswer{};
    RunGui([&](QORBQtMainWindow* w) {
        const QList<Chain> chains = EntryChains(w);
        // The entries enabled in a mode that change nothing one can see when triggered there, each
        // on the example with two nodes selected.
        auto silentIn = [&](int mode) {
            QStringList silent;
            int answered = 0;
            for (const Chain& chain : chains) {
                if (LeavesTheModel(w, chain))
                    continue;
                if (!LoadInModeWithTwoSelected(w, modelPath, mode))
                    return QStringList{QStringLiteral("the example did not load")};
                if (!ReachEntry(chain))
                    continue;
                w->statusBar()->clearMessage();
                SetModelModified(false);
                SetDocumentModified(false);
                const EntryEffects before = LookAtWindow(w);
                chain.steps.last()->trigger();
                QCoreApplication::processEvents();
                ++answered;
                if (LookAtWindow(w) == before)
                    silent << ChainPath(chain);
                CloseWindowsOpenedSince(w, before.windows);
            }
            if (answered == 0)
                silent << QStringLiteral("no entry reached");
            return silent;
        };
        // What changes nothing in Flow mode changes nothing on this model (nothing marked, nothing
        // fixed, no block, no window open, ...). Elsewhere an entry that works in Flow mode and
        // does nothing has been left enabled for a mode it does not act in.
        const QStringList flow = silentIn(kGraphModeFlow);
        QVERIFY2(!flow.contains(QStringLiteral("no entry reached")), "no entry reached");
        for (int mode : {kGraphModeMap, kGraphModeKpi, kGraphModeReport}) {
            QStringList silent = silentIn(mode);
            for (const QString& path : flow)
                silent.removeAll(path);
            // The map opens fitted to all its nodes, which is what Zoom To 100% asks of it there.
            if (mode == kGraphModeMap)
                silent.removeAll(QStringLiteral("toolbar|Zoom To 100%"));
            QVERIFY2(silent.isEmpty(), qPrintable(QStringLiteral("graph mode %1: ").arg(mode) +
                                                  silent.join(QStringLiteral(", "))));
        }
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
    });
    TakeBackStandInSlotBodies();
    QCOMPARE(Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/example.sym"}), 1);
}

void GuiMenuTest::entriesThatChangeTheFileMarkTheModel_data()
{
    QTest::addColumn<QString>("model");
    QTest::newRow("example") << QStringLiteral(TAV_TESTDATA_DIR "/example.sym");
    QTest::newRow("scenario") << QStringLiteral(TAV_TESTDATA_DIR "/scenario/model.sym");
    QTest::newRow("heuristics") << QStringLiteral(TAV_TESTDATA_DIR "/heuristics/batch.sym");
    QTest::newRow("reports") << QStringLiteral(TAV_TESTDATA_DIR "/reports/model.sym");
}

// Every entry reached in every mode, its dialogs answered with one field changed and OK: when the
// model it leaves saves differently from the one before, the model is marked modified, so a close
// asks before the change is dropped.
void GuiMenuTest::entriesThatChangeTheFileMarkTheModel()
{
    QFETCH(QString, model);
    guitest::RegisterStandInSlotBodies();
    // The model's folder copied: reports it names stay beside it.
    const QString folder = dir_.path() + "/marks-" + QTest::currentDataTag();
    QVERIFY(CopyModelFolder(model, folder));
    const QByteArray modelPath = (folder + "/" + QFileInfo(model).fileName()).toUtf8();
    const QString a = folder + "/A.sym", b = folder + "/B.sym";
    SetDialogRunner(ChangeOneFieldAndAccept);
    g_choice = FileDialogAnswer{};
    guitest::MarkFindings found;
    RunGui([&](QORBQtMainWindow* w) {
        // (Report mode edits the open report, marked on its own.)
        found = guitest::WalkEntriesForMarks(w, modelPath, a, b, {kGraphModeFlow, kGraphModeMap, kGraphModeKpi});
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
    });
    SetDialogRunner(Answer);
    TakeBackStandInSlotBodies();
    // Marked while the file stays the same is a needless question, not a loss: told, not failed.
    if (!found.marked.isEmpty())
        qInfo("marked modified with nothing changed: %s", qPrintable(found.marked.join(QStringLiteral(", "))));
    QVERIFY2(found.unmarked.isEmpty(), qPrintable(found.unmarked.join(QStringLiteral("\n"))));
    QCOMPARE(Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/example.sym"}), 1);
}

void GuiMenuTest::consoleCommandsThatChangeTheFileMarkTheModel_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("command");
    const QString example = QStringLiteral(TAV_TESTDATA_DIR "/example.sym");
    const QString scenario = QStringLiteral(TAV_TESTDATA_DIR "/scenario/model.sym");
    const QString reports = QStringLiteral(TAV_TESTDATA_DIR "/reports/model.sym");
    QTest::newRow("addcommodity") << example << "addcommodity <name> \"Tin\"";
    QTest::newRow("solve") << example << "solve";
    QTest::newRow("addevent") << scenario << "addevent <eventName> \"Flood\" <eventType> \"Unplanned\"";
    QTest::newRow("deleteevent") << scenario << "deleteevent <eventName> \"Strike\"";
    QTest::newRow("duplicatescenario") << scenario << "duplicatescenario Base";
    QTest::newRow("deletescenario") << scenario << "deletescenario Base";
    QTest::newRow("addcurrency") << example
                                 << "addcurrency <currencyName> \"Euro\" <currencyCode> \"EUR\" <period> \"Week 1\" <conversionRate> 2";
    QTest::newRow("addriskstrategy") << example
                                     << "addriskstrategy <riskStrategyName> \"Low\" <riskStrategyMultiple> 2 <riskStrategyAddition> 0";
    QTest::newRow("deleteriskstrategy") << QStringLiteral(TAV_TESTDATA_DIR "/symfile/save/network.sym")
                                        << "deleteriskstrategy Careful";
    QTest::newRow("deletecurrency") << QStringLiteral(TAV_TESTDATA_DIR "/symfile/save/network.sym")
                                    << "deletecurrency USD";
    QTest::newRow("addscenario") << scenario << "addscenario <scenarioName> \"Other\"";
    QTest::newRow("addUom") << example << "addUom kg";
    QTest::newRow("unblocksets") << reports << "unblocksets East";
}

// A console command typed in the GUI session that changes what the model's file holds marks the
// model modified, whatever refresh of the windows follows.
void GuiMenuTest::consoleCommandsThatChangeTheFileMarkTheModel()
{
    QFETCH(QString, model);
    QFETCH(QString, command);
    const QString folder = dir_.path() + "/console-" + QTest::currentDataTag();
    QVERIFY(CopyModelFolder(model, folder));
    const QByteArray modelPath = (folder + "/" + QFileInfo(model).fileName()).toUtf8();
    RunGui([&](QORBQtMainWindow* w) {
        QVERIFY(LoadInModeWithTwoSelected(w, modelPath, kGraphModeFlow));
        const QByteArray before = SavedModel(folder + "/A.sym");
        SetModelModified(false);
        SetDocumentModified(false);
        RunCommandLine(command.toUtf8().constData());
        QCoreApplication::processEvents();
        const bool modified = IsModelModified() || IsDocumentModified();
        const bool same = SavedModel(folder + "/B.sym") == before;
        // Each command of the table changes the file.
        QVERIFY2(!same, "the command changed nothing");
        QVERIFY2(modified, "changed the file without marking the model modified");
    });
    QCOMPARE(Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/example.sym"}), 1);
}

// File > Save between "unblocksets" and "reblocksets" typed in the GUI session: the save closes
// and reopens the blocks for its own writing, and "reblocksets" still closes the blocks the pair
// opened.
void GuiMenuTest::fileSaveBetweenUnblockAndReblockKeepsTheBlocksToClose()
{
    const QString folder = dir_.path() + "/unblock-save";
    QVERIFY(CopyModelFolder(QStringLiteral(TAV_TESTDATA_DIR "/symfile/views/blocks.sym"), folder));
    const QByteArray modelPath = (folder + "/blocks.sym").toUtf8();
    RunGui([&](QORBQtMainWindow* w) {
        QCOMPARE(Run(script::kSymLoadFile, {"symloadfile", modelPath.constData()}), 1);
        SwitchToMode(w, kGraphModeFlow);
        Root* root = CurrentModelRoot();
        RunCommandLine("unblocksets B2");
        QVERIFY(!FindSetByName(root, "B1", BlockSet) && !FindSetByName(root, "B2", BlockSet));
        QAction* save = EntryAt(w, QStringLiteral("File|Save"));
        QVERIFY(save && save->isEnabled());
        save->trigger();
        QCoreApplication::processEvents();
        QVERIFY2(!IsDocumentModified(), "File > Save did not save");
        // As the save left them: open.
        QVERIFY(!FindSetByName(root, "B1", BlockSet) && !FindSetByName(root, "B2", BlockSet));
        RunCommandLine("reblocksets");
        QCoreApplication::processEvents();
        QVERIFY2(FindSetByName(root, "B1", BlockSet) && FindSetByName(root, "B2", BlockSet),
                 "reblocksets left the blocks open");
    });
    QCOMPARE(Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/example.sym"}), 1);
}

void GuiMenuTest::recentNodeTypesWaitForTheNodeDialog()
{
    RunGui([](QORBQtMainWindow* w) {
        w->slotSetFlowMode();
        auto* display = static_cast<GDisplayWidget*>(w->displayWidget);
        LocalSettings::instance()->recentlyAddedNodes = QStringList{"Supply"};
        // A right press on empty space, the entries it shows, the walk while it is up.
        auto popup = [display, w] {
            QTest::mousePress(display, Qt::RightButton, Qt::NoModifier, QPoint(display->width() - 5, display->height() - 5));
            QMenu* menu = display->contextMenu().menu;
            QStringList shown;
            for (QAction* a : menu->actions())
                if (a->isVisible() && !a->isSeparator())
                    shown << a->text();
            NoDeadEntries(w);
            menu->hide();
            return shown;
        };
        QStringList shown = popup();
        QVERIFY2(shown.contains(QStringLiteral("Add Nodes...")), qPrintable(shown.join(QLatin1Char(','))));
        QVERIFY(!shown.contains(QStringLiteral("Add Supply Node")));
        QVERIFY(SetWindowSlotBody(&W::slotNodeUI, [](QORBQtMainWindow*, QAction*) {}));
        shown = popup();
        QVERIFY(shown.contains(QStringLiteral("Add Supply Node")));
        QVERIFY(SetWindowSlotBody(&W::slotNodeUI, nullptr));
        QVERIFY(!popup().contains(QStringLiteral("Add Supply Node")));
        LocalSettings::instance()->recentlyAddedNodes.clear();
    });
}

TAV_QTEST_GROUP_MAIN(GuiMenuTest)
#include "gui_menu_test.moc"
