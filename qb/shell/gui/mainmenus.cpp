// The menus, toolbars and status bar of QORBQtMainWindow: the shared actions, the seven top-level
// menus, the four toolbars, the menu helpers the recent files and user buttons use, and the entries
// registered for the button modes. Entries of slots whose window lives in a library above the shell
// follow its body (slotbodies.h).
#include "shell/gui/mainwindow.h"

#include "shell/gui/buttonlist.h"
#include "shell/gui/icons.h"
#include "shell/gui/slotbodies.h"

#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolBar>

namespace {

// Creates the window's actions from one table and puts the same QAction objects into menus and
// toolbars, so a change of text, check mark or enabled state shows in all places at once.
// createContents sets the order: createActions fills the action fields, the menu builders and
// createToolBars then use them. The menu builders also register entries with the ButtonList under
// the button modes they belong to. Menus added later go in front of Help, and menus are looked up
// by their title without ampersands.
QString MenuWithoutAmpersands(QString text)
{
    return text.remove(QLatin1Char('&'));
}

} // namespace

// The window owns the action. A toggled slot makes it checkable and takes precedence over a plain
// one; with neither, the action is returned unconnected for the caller to bind.
QAction* QORBQtMainWindow::makeAction(const QPixmap* icon, const QString& text, void (QORBQtMainWindow::*plain)(),
                                      void (QORBQtMainWindow::*toggled)(bool))
{
    auto* action = new QAction(this);
    if (icon)
        action->setIcon(QIcon(*icon));
    action->setText(text);
    if (toggled) {
        action->setCheckable(true);
        // toggled also fires when code changes the check state with setChecked, whereas triggered
        // needs an activation by the user or a trigger() call. A slot connected here must expect
        // both.
        connect(action, &QAction::toggled, this, toggled);
    } else if (plain) {
        connect(action, &QAction::triggered, this, plain);
    }
    return action;
}

// The order matters. The actions must exist before a menu or toolbar takes them, and the menus
// appear in the bar in the order they are added, which puts Help last.
void QORBQtMainWindow::createContents()
{
    createActions();
    createFileMenu();
    createEditMenu();
    createViewMenu();
    createToolsMenu();
    createQueryMenu();
    createSolveMenu();
    createHelpMenu();
    createToolBars();
    // The call alone is enough: QMainWindow creates its status bar when first asked for it.
    statusBar();
    createCentralWidget();
}

// Turns each table row into one action and stores it in the member the row points to. Menus and
// toolbars read those members, so a new action needs a row here before it can be placed.
void QORBQtMainWindow::createActions()
{
    struct Row {
        // The address of the member, not its value: the table is built while the actions do not
        // exist yet, and the loop writes through it.
        QAction** field;
        const char* icon;
        const char* text;
        bool window; // translated in the window's own context
        // Every row sets exactly one of plain and toggled. The toggled rows, such as Fat Arcs or
        // Zoom In, become checkable; the others act once per activation.
        void (QORBQtMainWindow::*plain)();
        void (QORBQtMainWindow::*toggled)(bool);
        // May be null. Qt then derives the tool tip from the action's text.
        const char* toolTip;
        const char* statusTip;
    };
    using W = QORBQtMainWindow;
    const Row rows[] = {
        {&newAction, "new", "&New", false, &W::slotClear, nullptr, nullptr, "New"},
        {&openAction, "open", "&Open...", false, &W::slotLoadSym, nullptr, "Open", "Open a model"},
        {&saveAction, "save", "&Save", false, &W::slotSaveSym, nullptr, nullptr, "Save the current model"},
        {&exportAction, nullptr, "&Export...", false, &W::slotExport, nullptr, nullptr, "Export"},
        {&publishAction, "publish", "Pu&blish...", false, &W::slotFilePublish, nullptr, "Publish", "Publish"},
        {&exitAction, nullptr, "E&xit", false, &W::slotExit, nullptr, nullptr, nullptr},
        {&solveNowAction, "solve", "&Solve Now...", false, &W::slotSolveNow, nullptr, "Solve", "Solve"},
        {&flowViewAction, "flow", "&Flow View", true, &W::slotSetFlowMode, nullptr, nullptr, "Change to flow view"},
        {&mapViewAction, "map", "&Map View", true, &W::slotSetMapMode, nullptr, nullptr, "Change to map view"},
        {&kpiViewAction, "kpi", "&Kpi View", true, &W::slotSetKpiMode, nullptr, nullptr, "Change to KPI view"},
        {&findAction, "find", "Find", true, &W::slotFind, nullptr, nullptr, "Find nodes or arcs"},
        {&replaceAction, nullptr, "Replace", true, &W::slotReplace, nullptr, nullptr, "Replace nodes or arcs"},
        {&closeAllPropertiesAction, "closeall", "Close All Properties", true, &W::slotCancelQuery, nullptr, nullptr,
         "Close all open property windows"},
        {&layoutModelAction, "layout", "Layout Model", true, &W::slotLayoutGraph, nullptr, nullptr, "Layout model"},
        {&hideUnusedNodesAction, "hidenodes", "Hide Unused Nodes", true, nullptr, &W::slotHideUnusedNodes, nullptr,
         "Hide unused nodes"},
        {&hideUnusedArcsAction, "hidearcs", "Hide Unused Arcs", true, nullptr, &W::slotHideUnusedArcs, nullptr,
         "Hide unused arcs"},
        {&fatArcsAction, "fatarcs", "Fat Arcs", true, nullptr, &W::slotFatArcs, nullptr, "Toggle fat arc display"},
        {&alignColumnAction, "aligncolumn", "&Nodes in Column", true, &W::slotAlignColumn, nullptr, "Align Nodes in Column",
         "Align nodes in column"},
        {&alignRowAction, "alignrow", "Nodes in &Row", true, &W::slotAlignRow, nullptr, "Align Nodes in Row",
         "Align nodes in row"},
        {&alignColumnSortedAction, "aligncolumnsorted", "N&odes in Column (Sorted)", true, &W::slotAlignColumnSorted, nullptr,
         "Align Nodes in Column (Sorted)", "Sort and align nodes in column"},
        {&alignRowSortedAction, "alignrowsorted", "No&des in Row (Sorted)", true, &W::slotAlignRowSorted, nullptr,
         "Align Nodes in Row (Sorted)", "Sort and align nodes in row"},
        {&zoomToSelectedAction, "zoomselected", "Zoom To Selected Nodes", true, nullptr, &W::slotZoomToSelected,
         nullptr, "Zoom to selected nodes"},
        {&zoomInAction, "zoomin", "Zoom In", true, nullptr, &W::slotZoomIn, nullptr, "Zoom in"},
        {&zoomOutAction, "zoomout", "Zoom Out", true, nullptr, &W::slotZoomOut, nullptr, "Zoom out"},
        {&zoom100Action, "zoom100", "Zoom To 100%", true, &W::slotZoomEqual, nullptr, nullptr, "Zoom to 100%"},
        {&adjacentAllNodesToAction, "adjacentto", "Adjacent All Nodes To", true, &W::slotAdjacentAllNodesTo, nullptr, nullptr,
         "Select adjacent nodes"},
        {&adjacentAllNodesFromAction, "adjacentfrom", "Adjacent All Nodes From", true, &W::slotAdjacentAllNodesFrom, nullptr, nullptr,
         "Select adjacent nodes"},
        {&showMapLegendAction, "maplegend", "Show Map Legend", true, &W::slotShowMapLegend, nullptr, nullptr,
         "Show map legend"},
    };
    for (const Row& row : rows) {
        // The flag chooses the translation context: tr looks the text up under the window's class,
        // QObject::tr under QObject. A text moved to the other context misses its existing
        // translation and appears untranslated.
        const QString text = row.window ? tr(row.text) : QObject::tr(row.text);
        // Lives for one pass of the loop only. makeAction copies it into a QIcon, so the pointer
        // passed on need not outlast the call.
        QPixmap icon;
        if (row.icon)
            icon = ActionIcon(row.icon);
        // The plain slot is held back here by passing nullptr; otherwise makeAction would connect
        // it at once, ahead of the binding made below.
        QAction* action = makeAction(row.icon ? &icon : nullptr, text, nullptr, row.toggled);
        if (row.toolTip)
            action->setToolTip(tr(row.toolTip));
        if (row.statusTip)
            action->setStatusTip(row.window ? tr(row.statusTip) : QObject::tr(row.statusTip));
        // Bound after its tips: an entry waiting for its window's body shows what it will do.
        if (row.plain)
            ConnectWindowSlot(action, this, row.plain);
        *row.field = action;
    }
    findAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    // Replaces the table's "Find" and "Replace", so both actions now carry the same text and the
    // status tips tell them apart. As neither has a tool tip of its own, the hint on the Find
    // button follows the new text as well.
    findAction->setText(tr("&Nodes or Arcs"));
    replaceAction->setText(tr("&Nodes or Arcs"));
}

// Mixes shared actions from the table with entries made on the spot. Some are also registered
// under button modes, and one action may stand under several: Export is registered for report, map
// and flow, Publish for report alone. New, Open, Save and Exit are not registered at all.
void QORBQtMainWindow::createFileMenu()
{
    ButtonList* list = ButtonList::instance(true);
    fileMenu = menuBar()->addMenu(QObject::tr("&File"));
    fileMenu->addAction(newAction);
    fileMenu->addAction(openAction);
    fileMenu->addSeparator();
    fileMenu->addAction(saveAction);
    AddWindowSlotEntry(fileMenu, QObject::tr("Save &As..."), this, &QORBQtMainWindow::slotSaveAsSym);
    fileMenu->addSeparator();
    // Import has no member of its own, so the returned action is kept just long enough to register
    // it for two modes.
    QAction* import = AddWindowSlotEntry(fileMenu, QObject::tr("&Import..."), this, &QORBQtMainWindow::slotImport);
    list->registerAction(kButtonModeReport, import);
    list->registerAction(kButtonModeMap, import);
    fileMenu->addAction(exportAction);
    list->registerAction(kButtonModeReport, exportAction);
    list->registerAction(kButtonModeMap, exportAction);
    list->registerAction(kButtonModeFlow, exportAction);
    fileMenu->addSeparator();
    fileMenu->addAction(publishAction);
    list->registerAction(kButtonModeReport, publishAction);
    fileMenu->addSeparator();
    AddWindowSlotEntry(fileMenu, QObject::tr("&Properties"), this, &QORBQtMainWindow::slotPropertiesUI);
    fileMenu->addSeparator();
    fileMenu->addAction(exitAction);
}

// The three view actions are the same objects the toolbars show, each registered under its own
// mode. The submenus are kept in members and registered as whole menus, so their entries need no
// registration of their own.
void QORBQtMainWindow::createViewMenu()
{
    ButtonList* list = ButtonList::instance(true);
    viewMenu = menuBar()->addMenu(QObject::tr("&View"));
    // aboutToShow is emitted just before the menu opens, so the slot runs on every opening and can
    // still adjust the entries.
    connect(viewMenu, &QMenu::aboutToShow, this, &QORBQtMainWindow::slotShowViewMenu);
    viewMenu->addAction(mapViewAction);
    list->registerAction(kButtonModeMap, mapViewAction);
    viewMenu->addAction(flowViewAction);
    list->registerAction(kButtonModeFlow, flowViewAction);
    viewMenu->addAction(kpiViewAction);
    list->registerAction(kButtonModeKpi, kpiViewAction);
    viewMenu->addSeparator();
    unblockMenu = viewMenu->addMenu(QObject::tr("&Unblock"));
    AddWindowSlotEntry(unblockMenu, QObject::tr("&Selected"), this, &QORBQtMainWindow::slotViewUnblockSelectedMenu);
    AddWindowSlotEntry(unblockMenu, QObject::tr("Selected to &Fit"), this,
                       &QORBQtMainWindow::slotViewUnblockSelectedToFitMenu);
    list->registerMenu(kButtonModeReport, unblockMenu);
    reblockMenu = viewMenu->addMenu(QObject::tr("&Reblock"));
    AddWindowSlotEntry(reblockMenu, QObject::tr("&Selected"), this, &QORBQtMainWindow::slotViewReblockSelectedMenu);
    AddWindowSlotEntry(reblockMenu, QObject::tr("&All"), this, &QORBQtMainWindow::slotViewReblockAllMenu);
    list->registerMenu(kButtonModeReport, reblockMenu);
    viewMenu->addSeparator();
    // Like Import, this entry is held in a local variable because it is needed once more for its
    // registration.
    QAction* userDefined =
        AddWindowSlotEntry(viewMenu, QObject::tr("User &Defined..."), this, &QORBQtMainWindow::slotViewUI);
    list->registerAction(kButtonModeReport, userDefined);
    viewMenu->addSeparator();
    scaleMenu = viewMenu->addMenu(QObject::tr("&Scale"));
    AddWindowSlotEntry(scaleMenu, QObject::tr("&To Fit"), this, &QORBQtMainWindow::slotScaleToFit);
    AddWindowSlotEntry(scaleMenu, QObject::tr("&Selected Nodes"), this, &QORBQtMainWindow::slotScaleList);
    AddWindowSlotEntry(scaleMenu, QObject::tr("Selected &Nodes and Arcs"), this,
                       &QORBQtMainWindow::slotScaleSelectedArcsNodes);
    // One submenu under two modes: the same Scale menu is registered for map and for KPI.
    list->registerMenu(kButtonModeMap, scaleMenu);
    list->registerMenu(kButtonModeKpi, scaleMenu);
    AddWindowSlotEntry(viewMenu, QObject::tr("&Options..."), this, &QORBQtMainWindow::slotDisplay);
}

// Sets helpMenu, which insertMenuBeforeHelp uses as its anchor; no menu can be inserted that way
// before this has run.
void QORBQtMainWindow::createHelpMenu()
{
    helpMenu = menuBar()->addMenu(QObject::tr("&Help"));
    AddWindowSlotEntry(helpMenu, QObject::tr("&Meridane Help..."), this, &QORBQtMainWindow::slotHelpUI);
    AddWindowSlotEntry(helpMenu, QObject::tr("About Meri&dane..."), this, &QORBQtMainWindow::slotVersion);
    menuBar()->addSeparator();
}

// Builds four bars from the shared actions. An action may sit in several of them, as Find does in
// the flow and map bars, and keeps a single state across them.
void QORBQtMainWindow::createToolBars()
{
    auto add = [this](const char* title) {
        QToolBar* bar = addToolBar(QObject::tr(title));
        // The object name stays untranslated: QMainWindow's saveState and restoreState recognise a
        // toolbar by it, so it must not change with the language.
        bar->setObjectName(QString::fromLatin1(title));
        bar->setMovable(false);
        return bar;
    };
    commonToolBar = add("Common");
    flowToolBar = add("Flow");
    mapToolBar = add("Map");
    kpiToolBar = add("KPI");
    const auto fill = [](QToolBar* bar, std::initializer_list<QAction*> actions) {
        for (QAction* a : actions) {
            // A null entry in the list stands for a separator. An action member that is still null
            // would therefore turn into a separator without any error, one more reason to run
            // createActions first.
            if (a)
                bar->addAction(a);
            else
                bar->addSeparator();
        }
    };
    fill(commonToolBar, {newAction, openAction, saveAction, nullptr, publishAction, nullptr, solveNowAction, nullptr});
    fill(flowToolBar, {flowViewAction, kpiViewAction, mapViewAction, nullptr, findAction, nullptr,
                       closeAllPropertiesAction, nullptr, layoutModelAction, nullptr, hideUnusedNodesAction,
                       hideUnusedArcsAction, fatArcsAction, nullptr, alignColumnAction, alignRowAction,
                       alignColumnSortedAction, alignRowSortedAction, nullptr, zoomToSelectedAction, zoomInAction,
                       zoomOutAction, zoom100Action, nullptr, adjacentAllNodesToAction, adjacentAllNodesFromAction});
    // The map bar has no layout, align or adjacent actions but adds the legend. It also leaves out
    // the button for its own view, as the KPI bar does.
    fill(mapToolBar, {flowViewAction, kpiViewAction, nullptr, findAction, nullptr, closeAllPropertiesAction, nullptr,
                      hideUnusedNodesAction, hideUnusedArcsAction, fatArcsAction, nullptr, zoomToSelectedAction,
                      zoomInAction, zoomOutAction, zoom100Action, nullptr, showMapLegendAction});
    fill(kpiToolBar, {flowViewAction, mapViewAction});
    // Only the common bar starts out visible.
    flowToolBar->hide();
    mapToolBar->hide();
    kpiToolBar->hide();
}

QMenu* QORBQtMainWindow::insertMenuBeforeHelp(const QString& title)
{
    // Owned by the window, not by the menu bar: findMenuByTitle looks among the menu bar's own menus.
    auto* menu = new QMenu(title, this);
    // Inserts directly left of Help, so successive menus keep their call order: adding A and then
    // B gives A, B, Help.
    menuBar()->insertMenu(helpMenu->menuAction(), menu);
    return menu;
}

// "&File" and "File" are equal here, but case counts. Titles are compared as displayed, so the
// caller has to pass the translated title. Returns null when nothing matches.
QMenu* QORBQtMainWindow::findMenuByTitle(const QString& title) const
{
    const QString wanted = MenuWithoutAmpersands(title);
    // The children include objects that are not menus, for which qobject_cast gives null. The last
    // condition skips a menu that still belongs to the bar but whose action has been taken out of
    // it.
    for (QObject* child : menuBar()->children()) {
        auto* menu = qobject_cast<QMenu*>(child);
        if (menu && MenuWithoutAmpersands(menu->title()) == wanted && menuBar()->actions().contains(menu->menuAction()))
            return menu;
    }
    return nullptr;
}

// The signature must match to the letter: "slotMenuMacro" without its parentheses is refused. For
// a null or different name nothing is connected and the result is false, so the caller can tell
// that the entry would do nothing.
bool QORBQtMainWindow::connectMenuSlot(QAction* action, const char* slot)
{
    // User buttons name their slot by signature; only the macro slot is offered to scripts.
    if (slot && QByteArray(slot) == "slotMenuMacro()") {
        connect(action, &QAction::triggered, this, &QORBQtMainWindow::slotMenuMacro);
        return true;
    }
    return false;
}
