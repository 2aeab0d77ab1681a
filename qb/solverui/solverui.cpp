/*
 * Connects the solver dialogs to code that knows them only through slots and hooks. Captureless
 * lambdas become the bodies of main window slots, while plain function pointers go to the solve,
 * cost totals, period, set and window service hooks. Control reaches a dialog later, when its slot
 * fires or its hook is called. The lambdas look up the window, model root or open dialog at that
 * moment, so registration keeps no pointer to a model.
 */
#include "solverui/solverui.h"

#include "kernel/costtotals.h"
#include "kernel/modelroot.h"
#include "kernel/periods.h"
#include "kernel/sets.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/slotbodies.h"
#include "shell/gui/solverwindows.h"
#include "solver/solve.h"
#include "solver/solverparams.h"
#include "solverui/heurresetdialog.h"
#include "solverui/kofnoptions.h"
#include "solverui/lpfinders.h"
#include "solverui/solveconfig.h"
#include "solverui/solvereports.h"
#include "solverui/solverparamdialog.h"
#include "solverui/solveprogress.h"

void RegisterSolverUi()
{
    SetWindowSlotBody(&QORBQtMainWindow::slotSolveConfigure,
                      [](QORBQtMainWindow* window, QAction*) { ShowSolveConfigureDialog(window); });
    SetWindowSlotBody(&QORBQtMainWindow::slotSolver,
                      [](QORBQtMainWindow* window, QAction*) { CreateSolverParamDialog(window); });
    SetWindowSlotBody(&QORBQtMainWindow::slotSolveReport,
                      [](QORBQtMainWindow*, QAction*) { ShowSolveSummaryFromMenu(); });
    SetWindowSlotBody(&QORBQtMainWindow::slotDetailedCostReport,
                      [](QORBQtMainWindow*, QAction*) { ShowDetailedCostReportFromMenu(); });
    SetWindowSlotBody(&QORBQtMainWindow::slotFindColumn, [](QORBQtMainWindow* window, QAction*) {
        // raise() is needed as well: show() does nothing to a finder that is already visible,
        // which could stay hidden behind another window.
        FindColumnDialogImpl* finder = FindColumnDialogImpl::instance(window);
        finder->show();
        finder->raise();
    });
    SetWindowSlotBody(&QORBQtMainWindow::slotFindRow, [](QORBQtMainWindow* window, QAction*) {
        FindRowDialogImpl* finder = FindRowDialogImpl::instance(window);
        finder->show();
        finder->raise();
    });
    SetWindowSlotBody(&QORBQtMainWindow::slotHeuristicsReset,
                      [](QORBQtMainWindow*, QAction*) { RunHeuristicsResetDialog(CurrentModelRoot()); });
    // The dialog is looked up at each refill because there may be none; then the refill does
    // nothing.
    SetSolverParamDialogRefill([] {
        if (SolverParamDialog* dialog = CurrentSolverParamDialog())
            dialog->showEnvironmentValues();
    });
    SolveHooks().loadSolverOptionDialogs = LoadSolverOptionDialogs;
    SolveHooks().showSolveReport = ShowSolveReport;
    SolveHooks().fillSolveReportLabels = FillSolveReportLabels;
    SolveHooks().fillCostBreakdownView = FillCostBreakdownView;
    CostTotalsHooks().recalcCostBreakdown = RecalcCostBreakdown;
    CostTotalsHooks().updateSolveReportWindow = UpdateSolveReportWindow;
    // Period and set changes alter what the capital asset options show.
    PeriodHooks().closeCamOptionsDialog = CloseKofNOptionsDialog;
    SetHooks().closeCamOptionsDialog = CloseKofNOptionsDialog;
    SolverWindowServiceHooks& windows = SolverWindowHooks();
    // The first three refreshes work on the root handed in. LoadSolverOptionDialogs takes no root,
    // so the window's boxes follow the settings it finds itself.
    windows.showModelReports = [](Root* root) {
        RefreshSolveReportTotals(root);
        RefreshCostBreakdown(root);
        RefreshSolverParamDialog(root);
        LoadSolverOptionDialogs();
    };
    windows.beforeSave = CreateCostBreakdownWindow;
    windows.closeModelOptions = CloseKofNOptionsDialog;
    windows.exiting = DeleteCostBreakdownWindow;
    RegisterSolveProgressWindow();
}
