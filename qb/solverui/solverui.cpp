#include "solverui/solverui.h"

#include "shell/gui/mainwindow.h"
#include "shell/gui/slotbodies.h"
#include "solver/solve.h"
#include "solver/solverparams.h"
#include "solverui/solveconfig.h"
#include "solverui/solverparamdialog.h"
#include "solverui/solveprogress.h"

void RegisterSolverUi()
{
    SetWindowSlotBody(&QORBQtMainWindow::slotSolveConfigure,
                      [](QORBQtMainWindow* window, QAction*) { ShowSolveConfigureDialog(window); });
    SetWindowSlotBody(&QORBQtMainWindow::slotSolver,
                      [](QORBQtMainWindow* window, QAction*) { CreateSolverParamDialog(window); });
    SetSolverParamDialogRefill([] {
        if (SolverParamDialog* dialog = CurrentSolverParamDialog())
            dialog->showEnvironmentValues();
    });
    SolveHooks().loadSolverOptionDialogs = LoadSolverOptionDialogs;
    RegisterSolveProgressWindow();
}
