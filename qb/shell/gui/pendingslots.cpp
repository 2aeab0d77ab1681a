// The main window's command slots whose commands come with later work: each does nothing yet.
// The groups name the work that brings them (see docs/ARCHITECTURE.md, Pending hooks).
#include "shell/gui/mainwindow.h"

// Pending: Edit, View, Tools, Solve and selection commands of the network view (#54).
void QORBQtMainWindow::slotArcMulties() {}
void QORBQtMainWindow::slotArcTables() {}
void QORBQtMainWindow::slotBlock() {}
void QORBQtMainWindow::slotConnect() {}
void QORBQtMainWindow::slotCopyMenu(int) {}
void QORBQtMainWindow::slotCopySelectedMenu() {}
void QORBQtMainWindow::slotCopySelectedWithPathsMenu() {}
void QORBQtMainWindow::slotDeleteAll() {}
void QORBQtMainWindow::slotDeleteArc() {}
void QORBQtMainWindow::slotDeleteNode() {}
void QORBQtMainWindow::slotImport() {}
void QORBQtMainWindow::slotExport() {}
void QORBQtMainWindow::slotNodeBrowser() {}
void QORBQtMainWindow::slotNodeMulties() {}
void QORBQtMainWindow::slotNodeTables() {}
void QORBQtMainWindow::slotRemoveImage() {}
void QORBQtMainWindow::slotSelectImage() {}
void QORBQtMainWindow::slotViewReblockSelectedMenu() {}
void QORBQtMainWindow::slotViewReblockAllMenu() {}
void QORBQtMainWindow::slotViewReblockAll() {}
void QORBQtMainWindow::slotViewUnblockSelectedMenu() {}
void QORBQtMainWindow::slotViewUnblockSelectedToFitMenu() {}

// Pending: Query windows, find and replace, report queries (query and find windows, no open issue).
void QORBQtMainWindow::slotApplyMgts() {}
void QORBQtMainWindow::slotArcNodeTableQuery() {}
void QORBQtMainWindow::slotArcTableQuery() {}
void QORBQtMainWindow::slotCancelQuery() {}
void QORBQtMainWindow::slotEditMgtAllUI() {}
void QORBQtMainWindow::slotEditMgtArcsUI() {}
void QORBQtMainWindow::slotEditMgtNodesUI() {}
void QORBQtMainWindow::slotFind() {}
void QORBQtMainWindow::slotReplace() {}
void QORBQtMainWindow::slotFixSelectPeriodsApply() {}
void QORBQtMainWindow::slotFixSelected() {}
void QORBQtMainWindow::slotFixSet() {}
void QORBQtMainWindow::slotMatchFixed() {}
void QORBQtMainWindow::slotMatchInfinite() {}
void QORBQtMainWindow::slotQueryCustomize() {}
void QORBQtMainWindow::slotQueryManageMenu() {}
void QORBQtMainWindow::slotQueryMultiBarMenu() {}
void QORBQtMainWindow::slotQueryMultiBarchartSelectedArcs() {}
void QORBQtMainWindow::slotQueryMultiBarchartSelectedArcsNodes() {}
void QORBQtMainWindow::slotQueryMultiBarchartSelectedNodes() {}
void QORBQtMainWindow::slotQueryMultiMenu() {}
void QORBQtMainWindow::slotQueryMultiSelectedArcs() {}
void QORBQtMainWindow::slotQueryMultiSelectedArcsNodes() {}
void QORBQtMainWindow::slotQuerySingleMenu() {}
void QORBQtMainWindow::slotUnfixAll() {}
void QORBQtMainWindow::slotUnfixSelectPeriodsApply() {}
void QORBQtMainWindow::slotUnfixSelected() {}
void QORBQtMainWindow::slotUnfixSet() {}

// Pending: Model data editors, views and sets dialogs (no open issue).
void QORBQtMainWindow::slotCommodityUI() {}
void QORBQtMainWindow::slotCurrencyQuery() {}
void QORBQtMainWindow::slotRiskAdjustedCostQuery() {}
void QORBQtMainWindow::slotUnitofMeasureList() {}
void QORBQtMainWindow::slotDefineNodeTable() {}
void QORBQtMainWindow::slotDisplay() {}
void QORBQtMainWindow::slotManageNodeAssociations() {}
void QORBQtMainWindow::slotNodeAttachPointsUI() {}
void QORBQtMainWindow::slotNodeUI() {}
void QORBQtMainWindow::slotPeriodUI() {}
void QORBQtMainWindow::slotSetUI() {}
void QORBQtMainWindow::slotViewUI() {}

// Pending: Solver dialogs and the solve summary (no open issue).
void QORBQtMainWindow::slotCorrectedObjsReport() {}
void QORBQtMainWindow::slotDetailedCostReport() {}
void QORBQtMainWindow::slotFindColumn() {}
void QORBQtMainWindow::slotFindRow() {}
void QORBQtMainWindow::slotHeuristicsReset() {}
void QORBQtMainWindow::slotSolveConfigure() {}
void QORBQtMainWindow::slotSolveReport() {}
void QORBQtMainWindow::slotSolver() {}

// Pending: the publish dialogs (no open issue).
void QORBQtMainWindow::slotFilePublish() {}
