// QORBQtMainWindow: the one top-level window of the GUI. It follows the graph mode (Report, Flow,
// Map, KPI), holds the menus, toolbars and actions other parts enable and disable, and the central
// area: the model tree pane, the page stack with the mode label and period bar, and the alerts pane.
// The model tree pane, the KPI page and the alerts view come from the libraries above the window
// through their hooks (treepanel.h, analysispanes.h); without them a labelled placeholder stands in.
#pragma once

#include "console/graphmode.h"
#include "display/gdisplay.h"
#include "shell/gui/periodtabbar.h"

#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMainWindow>

class QAction;
class QComboBox;

class QFrame;
class QLabel;
class QMenu;
class QScrollBar;
class QStackedWidget;
class QToolBar;
class TavSplitter;

class QORBQtMainWindow : public QMainWindow, public GraphModeObserver {
    Q_OBJECT
public:
    explicit QORBQtMainWindow(QWidget* parent = nullptr, const char* name = nullptr);
    ~QORBQtMainWindow() override;

    void ChangeGraphMode(int mode) override;

    // Menus, toolbars, status bar and central area, once, before the window is shown.
    void createContents();
    QMenu* getFileMenu() const { return fileMenu; }
    QMenu* insertMenuBeforeHelp(const QString& title);
    QMenu* findMenuByTitle(const QString& title) const;
    // Connects a user menu entry to the window slot named by its signature ("slotMenuMacro()").
    bool connectMenuSlot(QAction* action, const char* slot);

    void setSelectionActionsEnabled(bool enabled);
    void setPeriodTabBarHidden(bool hidden);
    void syncZoomModeActions(int mode);
    void setInitialSplitterSizes();

    // Period bar.
    void fillPeriodTabBar();
    QStringList periodTabNames() const;
    QStringList activePeriodTabNames() const;
    void fillPeriodGroupLevelCombo();
    void refillPeriodGroupLevelCombo(const QString& fallback);
    void setPeriodGroupLevel(const QString& level);
    // Also reached by name from the model tree's period group actions.
    Q_INVOKABLE void resetPeriodGroupLevel();
    QString currentPeriodTabText() const;
    bool isAllPeriodsLevel() const;
    bool isEditPeriodGroupsChosen() const;
    // The window's own node dialog, created on first use (by the editors' factory; null without it).
    QDialog* nodeUIDialog() { return nodeUIDialogFactory ? nodeUIDialogFactory() : nullptr; }
    static inline QDialog* (*nodeUIDialogFactory)() = nullptr;
    // The view options dialog (its library registers these; each is a no-op without it): the
    // refresh of every main-window refresh, and the enabled controls after a mode change.
    static inline void (*viewOptionsRefresh)() = nullptr;
    static inline void (*viewOptionsEnabledWidgets)() = nullptr;
    // Creates the view options dialog on first use and brings it in line with the model.
    void refreshViewOptionsDialog(Root* root);
    // The view stored in the model, the view options refreshed, and the model shown again.
    void restoreModelView();
    void selectPeriodTab(int index);

    // Central stack and alerts pane.
    void setAlertsViewCollapsed(bool collapsed);
    bool isAlertsViewExpanded() const;
    bool isAlertsViewCollapsed() const;
    void emitLoadKpisData() { emit loadKpisDataSignal(); }
    // The KPI views take the risk manager's shown KPIs again (after a load).
    void updateShownKpis();

    QStackedWidget* centralStack() const { return centralPageStack; }
    QWidget* kpisViewWidget() const { return kpiPage; }

    // Menus.
    QMenu* fileMenu = nullptr;
    QMenu* solveMenu = nullptr;
    QMenu* editMenu = nullptr;
    QMenu* viewMenu = nullptr;
    QMenu* unblockMenu = nullptr;
    QMenu* reblockMenu = nullptr;
    QMenu* scaleMenu = nullptr;
    QMenu* toolsMenu = nullptr;
    QMenu* queryMenu = nullptr;
    QMenu* helpMenu = nullptr;
    // Edit, Tools and Query submenus the aboutToShow slots and the registry work on.
    QMenu* selectMenu = nullptr;
    QMenu* selectNodesMenu = nullptr;
    QMenu* capacityOverMenu = nullptr;
    QMenu* capacityAtMenu = nullptr;
    QMenu* capacityUnderMenu = nullptr;
    QMenu* unselectMenu = nullptr;
    QMenu* unselectNodesMenu = nullptr;
    QMenu* markMenu = nullptr;
    QMenu* duplicateMenu = nullptr;
    QMenu* deleteMenu = nullptr;
    QMenu* transformMenu = nullptr;
    QMenu* alignMenu = nullptr;
    QMenu* validateMenu = nullptr;
    QMenu* querySingleMenu = nullptr;
    QMenu* queryMultiMenu = nullptr;
    QMenu* queryBarChartMenu = nullptr;
    QMenu* manageAssociationsMenu = nullptr;
    // The From submenus of Transform Nodes by source node class id.
    QMap<int, QMenu*> transformMenus;
    // Toolbars.
    QToolBar* commonToolBar = nullptr;
    QToolBar* flowToolBar = nullptr;
    QToolBar* mapToolBar = nullptr;
    QToolBar* kpiToolBar = nullptr;
    // Central area.
    QStackedWidget* centralPageStack = nullptr;
    QFrame* displayPage = nullptr;
    QWidget* mapViewWidget = nullptr;
    QWidget* kpiPage = nullptr;
    QWidget* displayWidget = nullptr;
    QWidget* alertsView = nullptr;
    QWidget* modelTreePanel = nullptr;
    QScrollBar* horizontalScrollBar = nullptr;
    QScrollBar* verticalScrollBar = nullptr;
    QWidget* periodBar = nullptr;
    QComboBox* periodGroupLevelCombo = nullptr;
    QLabel* periodGroupLevelLabel = nullptr;
    PeriodTabBar* periodTabBar = nullptr;
    QLabel* modeLabel = nullptr;
    TavSplitter* mainSplitter = nullptr;
    TavSplitter* viewSplitter = nullptr;
    // Actions.
    QAction* newAction = nullptr;
    QAction* openAction = nullptr;
    QAction* saveAction = nullptr;
    QAction* exportAction = nullptr;
    QAction* publishAction = nullptr;
    QAction* exitAction = nullptr;
    QAction* solveNowAction = nullptr;
    QAction* flowViewAction = nullptr;
    QAction* mapViewAction = nullptr;
    QAction* kpiViewAction = nullptr;
    QAction* findAction = nullptr;
    QAction* replaceAction = nullptr;
    QAction* closeAllPropertiesAction = nullptr;
    QAction* layoutModelAction = nullptr;
    QAction* alignColumnAction = nullptr;
    QAction* alignRowAction = nullptr;
    QAction* alignColumnSortedAction = nullptr;
    QAction* alignRowSortedAction = nullptr;
    QAction* zoomToSelectedAction = nullptr;
    QAction* zoomInAction = nullptr;
    QAction* zoomOutAction = nullptr;
    QAction* zoom100Action = nullptr;
    QAction* adjacentAllNodesToAction = nullptr;
    QAction* adjacentAllNodesFromAction = nullptr;
    QAction* showMapLegendAction = nullptr;
    QAction* hideUnusedNodesAction = nullptr;
    QAction* hideUnusedArcsAction = nullptr;
    QAction* fatArcsAction = nullptr;
    QAction* unitsOfMeasureAction = nullptr;
    QAction* newBlockAction = nullptr;
    QAction* multiSourcedBlocksAction = nullptr;

    // The map legend window while it is up (its class lives above the shell).
    QDialog* mapLegendDialog() const { return mapLegendDialog_; }
    // Holds the shown legend window and disables "Show Map Legend" until it closes.
    void setMapLegendShown(QDialog* legend);
    // The legend window's background follows the model (after a legend key changed).
    void updateMapLegendDialog();

signals:
    void loadKpisDataSignal();

public slots:
    void handleModeChange();
    void setStatusText(const QString& text);
    void setSolveButtonEnabled(bool enabled);
    void setPublishButtonEnabled(bool enabled);
    void setZoomButtonsEnabled(bool enabled);
    void setAdjacentNodeButtonsEnabled(bool enabled);
    void setAlignButtonsEnabled(bool enabled);
    void slotSelectedNodeArc(bool selected) { setSelectionActionsEnabled(selected); }
    void updateViewOptionButtons();
    void slotHideUnusedNodes(bool on);
    void slotHideUnusedArcs(bool on);
    void slotFatArcs(bool on);
    void slotZoomToSelected(bool on);
    void slotZoomIn(bool on);
    void slotZoomOut(bool on);
    void slotZoomEqual();
    void slotLayoutGraph();
    void slotSetFlowMode();
    void slotSetMapMode();
    void slotShowMapLegend();
    // The legend window was closed: forgotten (and deleted), the show action enabled again.
    void slotMapLegendDialogClosed();
    void slotSetKpiMode();
    void slotExit();
    void slotVersion();
    void slotMenuMacro();
    void slotShowEditMenu();
    void slotShowViewMenu();
    void slotShowToolMenu();
    void slotShowQueryMenu();
    void slotShowSolveMenu();
    void slotTabChanged(int index);
    void slotSetActivePeriodGroupsLevel(int index);
    void showFlowView();
    void showMapView();
    void showRiskAnalysisView();
    void updateAlerts();

    // The rest of the command slot table (window commands here; the slots whose windows come from
    // the libraries above the shell are defined in pendingslots.cpp and run the bodies those
    // libraries register, slotbodies.h).
    void slotSelection(NASelection selection);
    void slotEnterNode(NodeObj node);
    void slotAdjacentAllNodesFrom();
    void slotAdjacentAllNodesTo();
    void slotAdjacentUsedNodesFrom();
    void slotAdjacentUsedNodesTo();
    void slotAlignColumn();
    void slotAlignRow();
    void slotAlignColumnSorted();
    void slotAlignRowSorted();
    void slotApplyMgts();
    void slotArcNodeTableQuery();
    void slotArcTableQuery();
    void slotArcMulties();
    void slotArcTables();
    void slotArcsAtCapacity();
    void slotBlock();
    void slotCancelQuery();
    void slotClear();
    void slotCommodityUI();
    void slotConnect();
    void slotCopyMenu(int value);
    void slotCopySelectedMenu();
    void slotCopySelectedWithPathsMenu();
    void slotCorrectedObjsReport();
    void slotCurrencyQuery();
    void slotRiskAdjustedCostQuery();
    void slotUnitofMeasureList();
    void slotDefineNodeTable();
    void slotDeleteAll();
    void slotDeleteArc();
    void slotDeleteNode();
    void slotDetailedCostReport();
    void slotDiscardAdvanceBasis();
    void slotDisplay();
    void slotDrilldown();
    void slotEditMgtAllUI();
    void slotEditMgtArcsUI();
    void slotEditMgtNodesUI();
    void slotEditTransformMenu();
    void slotToolsValidateAllMenu();
    void slotToolsValidateSelectedMenu();
    void slotExchangeMarkedSelected();
    void slotFindColumn();
    void slotFindRow();
    void slotFind();
    void slotReplace();
    void slotFixSelectPeriodsApply();
    void slotFixSelected();
    void slotFixSet();
    void slotFormatBlock();
    void slotHelpUI();
    void slotHeuristicsReset();
    void slotImport();
    void slotExport();
    void slotLoadSym();
    void slotLoadSmt(QString& path);
    void slotMagnify();
    void slotManageNodeAssociations();
    void slotMark();
    void slotMatchFixed();
    void slotMatchInfinite();
    void slotPropertiesUI();
    void slotMultiSourcedNode();
    void slotNodeAttachPointsUI();
    void slotNodeBrowser();
    void slotNodeMulties();
    void slotNodeTables();
    void slotNodeUI();
    void slotPathsFromNode();
    void slotPathsToNode();
    void slotPeriodUI();
    void slotQueryCustomize();
    void slotQueryManageMenu();
    void slotQueryMultiBarMenu();
    void slotQueryMultiBarchartSelectedArcs();
    void slotQueryMultiBarchartSelectedArcsNodes();
    void slotQueryMultiBarchartSelectedNodes();
    void slotQueryMultiMenu();
    void slotQueryMultiSelectedArcs();
    void slotQueryMultiSelectedArcsNodes();
    void slotQuerySingleMenu();
    void slotRemoveImage();
    void slotRestoreBaseline();
    void slotFilePublish();
    void slotSaveMgt(QString& path);
    void slotSaveAsMgt(QString& path);
    void slotSaveSym();
    void slotSaveAsSym();
    void slotScaleList();
    void slotScaleSelectedArcsNodes();
    void slotScaleToFit();
    void slotSelect();
    void slotSelectAllBuckets();
    void slotSelectArc();
    void slotSelectArcsInNodeSubgraph();
    void slotSelectChanged();
    void slotSelectChangedFromBaseline();
    void slotSelectImage();
    void slotSelectImported();
    void slotSelectIsolatedNodes();
    void slotSetBaseline();
    void slotSetUI();
    void slotSolveConfigure();
    void slotSolveNow();
    void slotSolveReport();
    void slotSolveRestrictedSelectPeriodsApply();
    void slotSolveRestrictedSelected();
    void slotSolveRestrictedSet();
    void slotSolver();
    void slotEditSelectCapacityAtMenu();
    void slotEditSelectCapacityOverMenu();
    void slotEditSelectCapacityUnderMenu();
    void slotEditSelectNodesMenu();
    void slotEditUnselectNodesMenu();
    void slotShowEditSelectNodesMenu();
    void slotShowEditSelectCapacityOverMenu();
    void slotShowEditSelectCapacityAtMenu();
    void slotShowEditSelectCapacityUnderMenu();
    void slotShowEditUnselectNodesMenu();
    void slotShowEditTransformMenu();
    void slotShowQuerySingleMenu();
    void slotShowQueryMultiMenu();
    void slotShowQueryMultiBarMenu();
    void slotShowQueryManageMenu();
    void slotUnfixAll();
    void slotUnfixSelectPeriodsApply();
    void slotUnfixSelected();
    void slotUnfixSet();
    void slotUnmark();
    void slotUnmarkUnselect();
    void slotUnselect();
    void slotUnselectArc();
    void slotUnused();
    void slotUnusedArc();
    void slotUnusedNode();
    void slotUsedPathsFromNode();
    void slotUsedPathsToNode();
    void slotViewReblockSelectedMenu();
    void slotViewReblockAllMenu();
    void slotViewReblockAll();
    void slotViewUI();
    void slotViewUnblockSelectedMenu();
    void slotViewUnblockSelectedToFitMenu();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createActions();
    void createFileMenu();
    void createEditMenu();
    void createViewMenu();
    void createToolsMenu();
    void createQueryMenu();
    void createSolveMenu();
    void createHelpMenu();
    void createSelectMenu();
    void createUnselectMenu();
    void createFindMenu();
    void createReplaceMenu();
    void createTransformMenu();
    // Appends the first entry (data 0) and the 24 node-type entries (their class ids as data), all
    // calling slot.
    void addNodeTypeEntries(QMenu* menu, void (QORBQtMainWindow::*slot)(), const QString& first);
    // Shows the node-type entries of a menu whose class the model holds (Blocks only in Map mode).
    void showNodeTypeEntriesByModel(QMenu* menu);
    void createToolBars();
    void createCentralWidget();
    QLabel* createModeLabel();
    QWidget* createPeriodBar();
    QWidget* createPlaceholder(QWidget* parent, const char* objectName, const QString& text);
    // Builds an action; a null slot leaves it unconnected (createActions binds it afterwards).
    QAction* makeAction(const QPixmap* icon, const QString& text, void (QORBQtMainWindow::*plain)() = nullptr,
                        void (QORBQtMainWindow::*toggled)(bool) = nullptr);
    void enableMenuByModel(QMenu* menu);
    // Disables again the entries the button mode in force disables.
    void reapplyButtonMode();
    // Export needs a selection and is never for a report.
    void setExportEnabled(int graphMode, bool selected);
    void zoomToggled(int mode, bool on);
    // After a period tab or period-group level change: the map in Map mode, else the display.
    void repaintPeriodViews();
    void setDisplayOption(unsigned bit, bool on);
    // The alerts page of the panel under the flow and map views, collapsed as it was last left.
    void showAlertsPage();

    int alertsHeightAtCollapse_ = -1;
    bool mapLegendShown_ = false;
    QPointer<QDialog> mapLegendDialog_;
};

// The process-wide interaction mode of the flow display (0 none, 7 zoom to selected, 8 in, 9 out).
extern int interactionMode;
