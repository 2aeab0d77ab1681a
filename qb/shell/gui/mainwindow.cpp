// QORBQtMainWindow: construction, the graph-mode switch, the action setters, the mode slots, the
// aboutToShow refreshes and the close event. Menus and toolbars are in mainmenus.cpp, the central
// area and period bar in centralwidget.cpp.
#include "shell/gui/mainwindow.h"

#include "match/editmgt.h"

#include "display/gdicons.h"
#include "display/gdisplay.h"
#include "display/map/mapwidget.h"
#include "layout/layout.h"

#include "console/hooks.h"
#include "console/log.h"
#include "kernel/modelprofile.h"
#include "script/scriptrunner.h"
#include "kernel/classids.h"
#include "kernel/modelroot.h"
#include "kernel/notify.h"
#include "kernel/nodealign.h"
#include "kernel/periods.h"
#include "kernel/records.h"
#include "kernel/sets.h"
#include "kernel/noderecords.h"
#include "kernel/walkers.h"
#include "scenario/notificationmanager.h"
#include "shell/gui/buttonlist.h"
#include "shell/gui/entrytips.h"
#include "shell/gui/fitzoom.h"
#include "symfile/filekind.h"
#include "symfile/symprolog.h"
#include "shell/gui/guistart.h"
#include "shell/gui/localsettings.h"
#include "shell/gui/splitter.h"
#include "shell/gui/treepanel.h"
#include "shell/gui/netedit.h"
#include "match/querymanager.h"
#include "symfile/modelroots.h"
#include "console/messages.h"

#include <QtGui/QCloseEvent>
#include <QtWidgets/QDialog>
#include <vector>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QStyleFactory>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolBar>



namespace {

// Blocks the signals of the three zoom toggles for a scope.
class ZoomSignalBlock {
public:
    // Each blocker silences one toggle until the scope ends, so setChecked inside it does not come
    // back through the toggled slots. QSignalBlocker accepts a null object, so an action not yet
    // made does no harm here.
    explicit ZoomSignalBlock(QORBQtMainWindow* w)
        : a_(w->zoomToSelectedAction), b_(w->zoomInAction), c_(w->zoomOutAction)
    {
    }

private:
    // On destruction each blocker puts back the signal state it found instead of simply
    // unblocking, so scopes may be nested.
    QSignalBlocker a_, b_, c_;
};

// The map's zoom tools (9 zoom to selection, 11 zoom in, 12 zoom out) follow the three toggles; a
// toggle unchecked with its signals blocked does not reach zoomToggled, so the tool is put off here
// as toggling it off would.
void MapZoomToolOff()
{
    MapWidget* map = MapWidget::existing();
    if (!map)
        return;
    // Any other interaction mode belongs to a different tool and is left running; without this
    // test, clearing the zoom toggles would cancel that tool as well.
    const int mode = map->interactionMode();
    if (mode != 9 && mode != 11 && mode != 12)
        return;
    map->setInteractionMode(0);
    map->setMapCursor(QCursor(Qt::ArrowCursor));
}

} // namespace

// Sets the style and the alerts connection and builds no widgets: the action, menu and toolbar
// pointers are still null afterwards, and most setters here pass them on untested, so
// createContents() has to run before those are used.
QORBQtMainWindow::QORBQtMainWindow(QWidget* parent, const char* name) : QMainWindow(parent)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    // The Windows look of the original is Qt 6's "Windows" style; fall back to Fusion without it.
    QStyle* style = QStyleFactory::create(QStringLiteral("Windows"));
    // QStyleFactory::create returns null for a style this Qt build lacks, hence a test after each
    // attempt.
    if (!style)
        style = QStyleFactory::create(QStringLiteral("Fusion"));
    // The style applies to the whole application, not just this window, and QApplication takes
    // ownership of it, so it is not deleted here.
    if (style)
        QApplication::setStyle(style);
    // New alerts reload the alerts view and the model tree's "Alerts" item.
    connect(NotificationManager::instance(), &NotificationManager::alertsGeneratedSignal, this,
            &QORBQtMainWindow::updateAlerts);
}

QORBQtMainWindow::~QORBQtMainWindow() = default;

void QORBQtMainWindow::setStatusText(const QString& text)
{
    statusBar()->showMessage(text);
}

void QORBQtMainWindow::setSolveButtonEnabled(bool enabled)
{
    SetEntryEnabled(solveNowAction, enabled, NotInGraphModeTip(GraphModeManager::instance()->mode));
}

void QORBQtMainWindow::setPublishButtonEnabled(bool enabled)
{
    SetEntryEnabled(publishAction, enabled, NotInGraphModeTip(GraphModeManager::instance()->mode));
}

void QORBQtMainWindow::setZoomButtonsEnabled(bool enabled)
{
    qDebug("QORBQtMainWindow::setZoomButtonsEnabled( %s )", enabled ? "true" : "false");
    const QString why = NotInGraphModeTip(GraphModeManager::instance()->mode);
    // zoom100Action is enabled along with the toggles but is no toggle itself, which is why the
    // loops that uncheck the zoom tools leave it out.
    for (QAction* a : {zoomToSelectedAction, zoomInAction, zoomOutAction, zoom100Action})
        SetEntryEnabled(a, enabled, why);
}

void QORBQtMainWindow::setAdjacentNodeButtonsEnabled(bool enabled)
{
    for (QAction* a : {adjacentAllNodesToAction, adjacentAllNodesFromAction})
        SetEntryEnabled(a, enabled, NoSelectionTip());
}

void QORBQtMainWindow::setAlignButtonsEnabled(bool enabled)
{
    for (QAction* a : {alignColumnAction, alignRowAction, alignColumnSortedAction, alignRowSortedAction})
        SetEntryEnabled(a, enabled, NoSelectionTip());
}

// One switch for everything that needs a selection. ChangeGraphMode makes the same four settings
// itself, because there Export has to be judged by the mode being entered.
void QORBQtMainWindow::setSelectionActionsEnabled(bool enabled)
{
    setExportEnabled(GraphModeManager::instance()->mode, enabled);
    setAlignButtonsEnabled(enabled);
    setAdjacentNodeButtonsEnabled(enabled);
    SetEntryEnabled(replaceAction, enabled, NoSelectionTip());
}

// The report reason wins over the missing selection. In Report mode with nodes selected, Export is
// off with the graph-mode tip; in Flow mode with nothing selected it is off with the no-selection
// tip.
void QORBQtMainWindow::setExportEnabled(int mode, bool selected)
{
    const bool report = mode == kGraphModeReport;
    SetEntryEnabled(exportAction, selected && !report, report ? NotInGraphModeTip(mode) : NoSelectionTip());
}

void QORBQtMainWindow::setPeriodTabBarHidden(bool hidden)
{
    if (periodTabBar)
        periodTabBar->setHidden(hidden);
}

void QORBQtMainWindow::updateViewOptionButtons()
{
    Root* root = CurrentModelRoot();
    // Without a model the bits count as 0, so all three toggles end up unchecked.
    const uint32_t bits = root ? root->displayOptions : 0;
    // The bits must match those passed by slotHideUnusedNodes, slotHideUnusedArcs and slotFatArcs.
    // For example, displayOptions 0x21 has bits 0 and 5 set: both hide toggles are checked and fat
    // arcs is unchecked.
    const struct {
        QAction* action;
        uint32_t bit;
    } rows[] = {{hideUnusedNodesAction, 1u << 0}, {hideUnusedArcsAction, 1u << 5}, {fatArcsAction, 1u << 8}};
    for (const auto& row : rows) {
        if (!row.action)
            continue;
        // A toggled signal that reached the slots would run setDisplayOption and mark the document
        // modified merely because the buttons were refreshed.
        QSignalBlocker block(row.action);
        row.action->setChecked((bits & row.bit) != 0);
    }
}

// Changes one option of the model and brings the display after it. The bit is written first
// because the filters, the notification and the repaint that follow are there to reflect it. With
// options 0x101, turning off bit 0x100 leaves 0x001.
void QORBQtMainWindow::setDisplayOption(unsigned bit, bool on)
{
    Root* root = CurrentModelRoot();
    // Leaves before the busy cursor is set, so that SetBusyCursor and RestoreBusyCursor stay
    // paired.
    if (!root)
        return;
    SetBusyCursor();
    if (on)
        root->displayOptions |= bit;
    else
        root->displayOptions &= ~bit;
    SetDocumentModified(true);
    // The hooks are optional function pointers; when one is not registered its step is skipped and
    // the option is still stored.
    if (PeriodHooks().applyDisplayFilters)
        PeriodHooks().applyDisplayFilters();
    NotifyObjChanged(root, 1, nullptr);
    if (PeriodHooks().repaintNetworkDisplay)
        PeriodHooks().repaintNetworkDisplay();
    RestoreBusyCursor();
}

void QORBQtMainWindow::slotHideUnusedNodes(bool on)
{
    setDisplayOption(1u << 0, on);
}

void QORBQtMainWindow::slotHideUnusedArcs(bool on)
{
    setDisplayOption(1u << 5, on);
}

void QORBQtMainWindow::slotFatArcs(bool on)
{
    setDisplayOption(1u << 8, on);
}

// Unchecks the toggles that do not belong to the given mode and never checks one. Mode 8 clears
// zoom to selected and zoom out and leaves zoom in as it is; mode 0 clears all three.
void QORBQtMainWindow::syncZoomModeActions(int mode)
{
    ZoomSignalBlock block(this);
    if (GraphModeManager::instance()->mode == kGraphModeFlow && interactionMode != mode)
        interactionMode = 0;
    const struct {
        int mode;
        QAction* action;
    } rows[] = {{7, zoomToSelectedAction}, {8, zoomInAction}, {9, zoomOutAction}};
    // A mode that is neither 0 nor one of the three zoom tools leaves the toggles alone.
    if (mode != 0 && mode != 7 && mode != 8 && mode != 9)
        return;
    for (const auto& row : rows)
        if (row.mode != mode && row.action)
            row.action->setChecked(false);
    // For modes 7 to 9 the caller zoomToggled sets the map's tool itself, so it needs putting off
    // here just for mode 0.
    if (mode == 0)
        MapZoomToolOff();
}

// Common body of the three zoom toggles. When one goes on, the other two are unchecked silently
// first; were their signals let through, their "off" branch would reset the mode and cursor. The
// new mode is stored after that, since syncZoomModeActions may have cleared the old one.
void QORBQtMainWindow::zoomToggled(int mode, bool on)
{
    GDisplayWidget* display = DisplayWidget();
    const int graphMode = GraphModeManager::instance()->mode;
    if (on) {
        syncZoomModeActions(mode);
        if (graphMode == kGraphModeFlow) {
            interactionMode = mode;
            // The cursor icons run in step with the modes: 7 gives icon 77, 8 gives 78 and 9 gives
            // 79.
            if (display)
                display->setCursor(QCursor(IconPixmap(77 + mode - 7)));
        } else if (graphMode == kGraphModeMap) {
            // The map's tools: 9 zoom to selection, 11 zoom in, 12 zoom out.
            if (MapWidget* map = MapWidget::existing()) {
                // The flow display and the map number their tools differently, so modes are
                // translated and not passed through: 7 becomes 9, 8 becomes 11 and 9 becomes 12. A
                // bare 9 means zoom out for the flow display but zoom to selection for the map.
                map->setInteractionMode(mode == 7 ? 9 : mode == 8 ? 11 : 12);
                map->setMapCursor(QCursor(IconPixmap(77 + mode - 7)));
            }
        }
    } else if (graphMode == kGraphModeFlow) {
        interactionMode = 0;
        if (display)
            display->setCursor(Qt::ArrowCursor);
    } else if (graphMode == kGraphModeMap) {
        if (MapWidget* map = MapWidget::existing()) {
            map->setInteractionMode(0);
            map->setMapCursor(QCursor(Qt::ArrowCursor));
        }
    }
}

void QORBQtMainWindow::slotZoomToSelected(bool on)
{
    zoomToggled(7, on);
}

void QORBQtMainWindow::slotZoomIn(bool on)
{
    zoomToggled(8, on);
}

void QORBQtMainWindow::slotZoomOut(bool on)
{
    zoomToggled(9, on);
}

void QORBQtMainWindow::slotZoomEqual()
{
    {
        ZoomSignalBlock block(this);
        for (QAction* a : {zoomToSelectedAction, zoomInAction, zoomOutAction})
            a->setChecked(false);
        // zoomToggled does not run while the signals are blocked, so the flow display's mode is
        // cleared by hand.
        if (GraphModeManager::instance()->mode == kGraphModeFlow)
            interactionMode = 0;
    }
    MapZoomToolOff();
    FitViewToNodes(0, false);
}

void QORBQtMainWindow::slotLayoutGraph()
{
    Root* root = CurrentModelRoot();
    // The layout needs both the flow display and a model; without either the slot does nothing and
    // the busy cursor is never set.
    if (GraphModeManager::instance()->mode != kGraphModeFlow || !root)
        return;
    SetBusyCursor();
    MarkModifiedWhenNodesMove(root->topGraph, [root] { LayoutGraph(root->topGraph); });
    RestoreBusyCursor();
    if (GDisplayWidget* display = DisplayWidget()) {
        // Node geometry is brought in line with the new positions before the on-screen test and
        // the repaint below.
        display->computeAllNodeGeometry();
        // The new drawing must be findable: a view left over empty space is fitted to the nodes.
        if (display->graph() == root->topGraph && root->topGraph->firstNode && !GdAnyNodeOnScreen(display->view()))
            FitViewToNodes(0, true);
        display->repaintUnlessSuspended();
    }
}

namespace {

struct SelectedBlocks {
    std::vector<Block*> met;   // Blocks with a selected bucket, in walk order
    bool anyFlagged = false;   // one of them selected itself
};

// Gathers the Blocks that the walk in slotFormatBlock hands over and skips objects of other
// classes. A Block can be met because of a selected bucket while its own flag is clear, so the
// flag is recorded apart from the list.
int CollectSelectedBlockCB(void* context, void* object)
{
    if (!ObjIsA(object, ClassBlock))
        return 0;
    auto* blocks = static_cast<SelectedBlocks*>(context);
    blocks->met.push_back(static_cast<Block*>(object));
    if (static_cast<Element*>(object)->flags & ObjFlagSelected)
        blocks->anyFlagged = true;
    return 0;
}

} // namespace

void QORBQtMainWindow::slotFormatBlock()
{
    GDisplayWidget* display = DisplayWidget();
    if (!display || !display->graph())
        return;
    SelectedBlocks blocks;
    ForEachNodeWithFlaggedBucket(display->graph(), ObjFlagSelected, CollectSelectedBlockCB, &blocks);
    // The message does not end the slot. Blocks met through a selected bucket alone are still
    // arranged below, and with none met the loop has nothing to do.
    if (!blocks.anyFlagged)
        ShowMessageDialogQString(this, kMessageCritical, tr("No selected blocks. Please select some."), nullptr,
                                 nullptr, nullptr, nullptr, kMessageDefaultOk, false);
    // The arrangement moves positions only, so the Blocks met once are the Blocks a second walk meets.
    MarkModifiedWhenNodesMove(display->graph(), [&blocks] {
        for (Block* block : blocks.met)
            ArrangeByFlow(block->graph, true);
    });
}

// Brings the window into the given mode. The code here works from the argument, but
// handleModeChange and syncZoomModeActions read the mode from GraphModeManager, so the manager
// must already hold the same value when this is called.
void QORBQtMainWindow::ChangeGraphMode(int mode)
{
    writeLastContext();
    SetBusyCursor();
    Root* root = CurrentModelRoot();
    // With no model nothing counts as selected, so the selection actions go off.
    const bool selected = root && FindSelectedSet(root, MaskSet) != nullptr;
    setExportEnabled(mode, selected);
    setAlignButtonsEnabled(selected);
    setAdjacentNodeButtonsEnabled(selected);
    SetEntryEnabled(replaceAction, selected, NoSelectionTip());
    // Map mode too: a toggle left checked by the flow display would show a map tool that is not on.
    if (mode == kGraphModeFlow || mode == kGraphModeMap) {
        ZoomSignalBlock block(this);
        interactionMode = 0;
        for (QAction* a : {zoomToSelectedAction, zoomInAction, zoomOutAction})
            a->setChecked(false);
        MapZoomToolOff();
    }
    if (PeriodHooks().closeAllQueries)
        PeriodHooks().closeAllQueries();

    static const char* const kLabels[] = {"Report", "Flow", "Map", "Key Performance Indicators"};
    // The mode indexes kLabels directly, so the strings must keep the order of the mode constants;
    // the range test keeps any other value from reading outside the array.
    if (mode >= kGraphModeReport && mode <= kGraphModeKpi)
        modeLabel->setText(tr(kLabels[mode]));
    QToolBar* shown = mode == kGraphModeMap ? mapToolBar : mode == kGraphModeKpi ? kpiToolBar : flowToolBar;
    for (QToolBar* bar : {flowToolBar, mapToolBar, kpiToolBar})
        bar->setVisible(bar == shown);
    flowViewAction->setVisible(mode != kGraphModeFlow);
    SetEntryEnabled(showMapLegendAction, mode == kGraphModeMap, NotInGraphModeTip(mode));
    // The layout is the flow display's; a report shows the Flow toolbar but is not laid out.
    SetEntryEnabled(layoutModelAction, mode == kGraphModeFlow, NotInGraphModeTip(mode));
    switch (mode) {
    case kGraphModeReport:
        showFlowView();
        // The reset further up covers Flow and Map, so the Report and KPI cases clear the
        // interaction mode themselves.
        interactionMode = 0;
        if (GDisplayWidget* display = DisplayWidget())
            display->setCursor(Qt::ArrowCursor);
        handleModeChange();
        break;
    case kGraphModeFlow:
        showFlowView();
        handleModeChange();
        if (PeriodHooks().applyDisplayFilters)
            PeriodHooks().applyDisplayFilters();
        break;
    case kGraphModeMap:
        if (mapLegendShown_) {
            mapLegendShown_ = false;
            // The member is cleared before hide(), so whatever hiding sets off finds no legend
            // held. deleteLater leaves the deletion to the event loop, as the dialog may still
            // have events under way.
            if (QDialog* legend = mapLegendDialog_) {
                mapLegendDialog_ = nullptr;
                legend->hide();
                legend->deleteLater();
            }
        }
        showMapView();
        handleModeChange();
        // After the report-mode switch of handleModeChange, so the map view's entries stay disabled.
        SetMapViewButtonMode(true);
        if (PeriodHooks().applyDisplayFilters)
            PeriodHooks().applyDisplayFilters();
        if (root)
            NotifyObjChanged(root, 1, nullptr);
        break;
    case kGraphModeKpi:
        showRiskAnalysisView();
        interactionMode = 0;
        handleModeChange();
        break;
    default:
        break;
    }
    // After handleModeChange, whose report-mode switch enables them outside Report mode: zooming
    // is for the flow display and the map only.
    setZoomButtonsEnabled(mode == kGraphModeFlow || mode == kGraphModeMap);
    if (viewOptionsEnabledWidgets)
        viewOptionsEnabledWidgets();
    UpdateWindowTitle();
    RestoreBusyCursor();
    fillPeriodTabBar();
}

// Puts the current model root, the display and the button states in line with the manager's mode.
// The root is settled before ShowModelInDisplay, which would otherwise be given the root of the
// mode just left.
void QORBQtMainWindow::handleModeChange()
{
    const int mode = GraphModeManager::instance()->mode;
    if (ModelTreePanelHooks().setReportModeFlag)
        ModelTreePanelHooks().setReportModeFlag(mode == kGraphModeReport);
    SetReportModeButtons(mode == kGraphModeReport);
    CloseAllEditMgtViews();
    StoreViewInModel();
    // In Report mode the open report's root, on the model's currencies and risk strategies;
    // otherwise the model's root.
    ModelQueryManager* queries = ModelQueryManager::instance();
    Root* root = queries->mainRoot();
    // Outside Report mode, or with no open report or one without a root, report gives nothing to
    // switch to and the main root stays chosen. The lists are shared while root still names the
    // main model, before it is replaced.
    if (ModelQuery* report = mode == kGraphModeReport ? queries->getCurrentQuery() : nullptr; report && report->root) {
        ShareModelLists(report->root, root);
        root = report->root;
    }
    // Setting the root is skipped when it is null or already current.
    if (root && root != CurrentModelRoot())
        SetCurrentModelRoot(root);
    if (mode == kGraphModeMap)
        showMapView();
    GDisplayWidget* display = DisplayWidget();
    if (display && CurrentModelRoot())
        ShowModelInDisplay(display, CurrentModelRoot());
    SetFileKindFromGraphMode();
    if (display)
        display->repaintUnlessSuspended();
    menuBar()->update();
}

// The mode switch comes first, then the stored view and the tree's filter are applied to the flow
// display. The selection is dropped after that, and the model is shown once more so that the
// drawing reflects all of it.
void QORBQtMainWindow::slotSetFlowMode()
{
    qDebug("QORBQtMainWindow::slotSetFlowMode begin...");
    GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
    RestoreViewFromModel();
    refreshViewOptionsDialog(CurrentModelRoot());
    // Whoever registers commodityFilterActive must register applyCommodityFilter too, since the
    // second is called on the strength of the first.
    if (ModelTreePanelHooks().commodityFilterActive && ModelTreePanelHooks().commodityFilterActive())
        ModelTreePanelHooks().applyCommodityFilter();
    qDebug("QORBQtMainWindow::slotSetFlowMode end...");
    slotUnselect();
    setSelectionActionsEnabled(false);
    GDisplayWidget* display = DisplayWidget();
    if (display && CurrentModelRoot()) {
        ShowModelInDisplay(display, CurrentModelRoot());
        display->repaintUnlessSuspended();
        // The filters work on the view that was just filled by ShowModelInDisplay, so they follow
        // it, and the second repaint shows their result.
        GdApplyDisplayFilters(&display->view());
        display->repaintUnlessSuspended();
    }
}

void QORBQtMainWindow::refreshViewOptionsDialog(Root*)
{
    if (viewOptionsRefresh)
        viewOptionsRefresh();
}

void QORBQtMainWindow::restoreModelView()
{
    RestoreViewFromModel();
    refreshViewOptionsDialog(CurrentModelRoot());
    if (GDisplayWidget* display = DisplayWidget(); display && CurrentModelRoot()) {
        ShowModelInDisplay(display, CurrentModelRoot());
        RepaintDisplay(display);
    }
}

void QORBQtMainWindow::slotSetMapMode()
{
    qDebug("QORBQtMainWindow::slotSetMapMode begin...");
    // Under the tree's commodity filter the blocks it opened close again, the map held meanwhile.
    const bool filter = ModelTreePanelHooks().commodityFilterActive && ModelTreePanelHooks().commodityFilterActive();
    // A map that already exists is held before the mode switch, so it need not draw blocks that
    // are about to close.
    if (MapWidget* map = MapWidget::existing(); filter && map)
        map->suspendRefresh(true);
    GraphModeManager::instance()->setGraphMode(kGraphModeMap);
    if (filter) {
        MapWidget* map = MapWidget::existing(); // the first switch to Map makes it
        if (map)
            map->suspendRefresh(true);
        ReblockCB(false);
        if (map)
            map->suspendRefresh(false);
    }
    // Comes after the refresh is released, so the map is drawn with the blocks already closed.
    RedrawMapView();
    SetEntryEnabled(showMapLegendAction, true, QString());
    qDebug("QORBQtMainWindow::slotSetMapMode end...");
}

void QORBQtMainWindow::setMapLegendShown(QDialog* legend)
{
    // The member is a QPointer and turns null by itself if the dialog is destroyed elsewhere.
    // mapLegendShown_ does not follow it and has to be reset separately.
    mapLegendDialog_ = legend;
    mapLegendShown_ = true;
    SetEntryEnabled(showMapLegendAction, false, tr("The map legend is shown"));
}

void QORBQtMainWindow::slotMapLegendDialogClosed()
{
    // A closed legend is made anew on the next show, so the old one is not kept until exit.
    if (QDialog* legend = mapLegendDialog_) {
        mapLegendDialog_ = nullptr;
        legend->deleteLater();
    }
    mapLegendShown_ = false;
    SetEntryEnabled(showMapLegendAction, true, QString());
}

void QORBQtMainWindow::updateMapLegendDialog()
{
    // The method is called by name, so the window needs no knowledge of the legend's class. It
    // must be a slot or Q_INVOKABLE there under exactly this name; a mismatch shows up at run
    // time, not when compiling.
    if (mapLegendDialog_)
        QMetaObject::invokeMethod(mapLegendDialog_, "RefreshMapLegendBackground");
}

void QORBQtMainWindow::slotSetKpiMode()
{
    GraphModeManager::instance()->setGraphMode(kGraphModeKpi);
}

void QORBQtMainWindow::slotExit()
{
    ExitCB();
}

void QORBQtMainWindow::slotVersion()
{
    ShowVersionInformation();
}

void QORBQtMainWindow::slotMenuMacro()
{
    // sender() is null when the slot is called directly and not through a signal; there is then no
    // entry to take a script from.
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    // The bytes are kept in a named variable because constData() points into them and must stay
    // valid throughout the call below.
    const QByteArray script = action->data().toString().toUtf8();
    RunMenuButtonMacro(script.constData());
}

void QORBQtMainWindow::enableMenuByModel(QMenu* menu)
{
    const bool empty = ModelProfileManager::instance()->isModelEmpty();
    const QString why = EmptyModelTip();
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            SetEntryEnabled(action, !empty, why);
    // Every entry has just been disabled, so the registry has nothing left to take away.
    if (empty)
        return;
    reapplyButtonMode();
}

void QORBQtMainWindow::reapplyButtonMode()
{
    // What the refreshes enable, the registry takes away again (KPI mode too): an entry the current
    // mode disables stays disabled however often its menu is opened. Flow mode disables nothing of
    // these menus; its Export is the selection's to switch there.
    ButtonList* list = ButtonList::instance(false);
    if (list && list->currentMode() && GraphModeManager::instance()->mode != kGraphModeFlow)
        list->setMode(*list->currentMode());
}

void QORBQtMainWindow::slotShowEditMenu()
{
    enableMenuByModel(editMenu);
}

void QORBQtMainWindow::slotShowSolveMenu()
{
    enableMenuByModel(solveMenu);
}

void QORBQtMainWindow::slotShowQueryMenu()
{
    enableMenuByModel(queryMenu);
}

// Being in a report is the first reason given, ahead of the state of the model. In Flow mode with
// nodes but no Blocks, Unblock is off with the no-blocks tip while Reblock is on.
void QORBQtMainWindow::slotShowViewMenu()
{
    const bool report = GraphModeManager::instance()->mode == kGraphModeReport;
    ModelProfileManager* profiles = ModelProfileManager::instance();
    const QString reportWhy = NotInGraphModeTip(kGraphModeReport);
    SetEntryEnabled(unblockMenu, !report && profiles->nodeCount(ClassBlock) > 0, report ? reportWhy : NoBlocksTip());
    SetEntryEnabled(reblockMenu, !report && !profiles->isModelEmpty(), report ? reportWhy : EmptyModelTip());
}

void QORBQtMainWindow::slotShowToolMenu()
{
    const int mode = GraphModeManager::instance()->mode;
    const bool empty = ModelProfileManager::instance()->isModelEmpty();
    // Taken for a model with content outside Map mode. In Report mode this turns Units of Measure,
    // New Block and Validate off and Align on, before reapplyButtonMode below.
    if (!empty && mode != kGraphModeMap) {
        const bool report = mode == kGraphModeReport;
        const QString why = NotInGraphModeTip(mode);
        SetEntryEnabled(unitsOfMeasureAction, !report, why);
        SetEntryEnabled(newBlockAction, !report, why);
        SetEntryEnabled(alignMenu, true, QString());
        SetEntryEnabled(validateMenu, !report, why);
    } else {
        // Only a report takes Units of Measure away; it is not left off after one.
        if (mode != kGraphModeReport)
            SetEntryEnabled(unitsOfMeasureAction, true, QString());
        // An empty model is named as the reason before the mode is. An empty model in Flow mode
        // thus keeps Units of Measure on and shows the empty-model tip for the other three.
        const QString why = empty ? EmptyModelTip() : NotInGraphModeTip(mode);
        SetEntryEnabled(newBlockAction, false, why);
        SetEntryEnabled(alignMenu, false, why);
        SetEntryEnabled(validateMenu, false, why);
    }
    // The registry has the last word, in Report mode too (Align), as after the Edit menu's refresh.
    reapplyButtonMode();
}

// The context is written before ExitCB is asked, so it is stored even when the exit is refused. A
// false result ignores the event, and the window stays open.
void QORBQtMainWindow::closeEvent(QCloseEvent* event)
{
    writeLastContext();
    if (ExitCB())
        event->accept();
    else
        event->ignore();
}
