// CheckSolve, CheckFailedSolve, ReportSolveOutcome and GenerateInfeasibleSet.
#include "solver/outcome.h"

#include <QtCore/QCoreApplication>

#include "console/hooks.h"
#include "console/log.h"
#include "kernel/modelroot.h"
#include "kernel/records.h"
#include "console/messages.h"
#include "kernel/sets.h"
#include "kernel/setwindows.h"
#include "solver/exceptions.h"
#include "solver/lpsolver.h"
#include "solver/solution.h"
#include "solver/solve.h"

namespace {

// The one fixed context "QObject" gives the set name "-Infeasible" the same translation in the
// dialog texts and in the lookup by name in GenerateInfeasibleSet.
QString OutcomeTr(const char* text) { return QCoreApplication::translate("QObject", text); }

void Show(int kind, const QString& text) {
    ShowMessageDialogQString(nullptr, kind, text, nullptr, nullptr, nullptr, nullptr, 0, false);
}

// The answers of the GUI's questions: building the set, or leaving it and resetting the solver.
void BuildUnscaledSet(QWidget*, void*, void*) { GenerateInfeasibleSet(true); }
void BuildInfeasibleSet(QWidget*, void*, void*) { GenerateInfeasibleSet(false); }
// Refusing the set still has to do the reset that GenerateInfeasibleSet does at its end, so the
// solver is reset on either answer when the setting asks for it.
void DeclineSet(QWidget*, void*, void*) {
    if (GetResetSolverAfterSolve()) ResetLPSolver(GetLPSolver(), 16, 16, 16);
}

int ReadStatus() {
    int status = 0;
    double objective = 0.0;
    // Only the status is wanted here: the objective is read and dropped, and the null arguments
    // ask for no further results. CheckSolve takes its objective from the solve state instead.
    GetSolution(GetLPSolver(), &status, &objective, nullptr, nullptr, nullptr, nullptr);
    LogPrintf("CheckSolve: stat = %d", status);
    return status;
}

}  // namespace

bool CheckSolve(Root* root) {
    const double previousTotal = root->totalCost;
    // The new total is in place before the solution is collected, so the old one is kept aside and
    // put back if collecting fails.
    root->totalCost = GetSolveState().lastObjective;
    if (!CollectSolution(root)) {
        root->totalCost = previousTotal;
        return false;
    }
    ReportSolveOutcome(ReadStatus());
    return true;
}

void CheckFailedSolve() { ReportSolveOutcome(ReadStatus()); }

// The branches follow the solve state's own status; the status argument only supplies the text of
// the final warning.
void ReportSolveOutcome(int status) {
    Root* root = CurrentModelRoot();
    const SolveState& st = GetSolveState();
    // Done before any branch, so a failed or infeasible solve does not keep the exception sets of
    // an earlier one. Only an optimal or feasible outcome collects them again.
    DeleteExceptionSets();
    const bool gui = MainWindow() != nullptr;
    // Without a root this counts as messages off, so an unscaled infeasibility then has its set
    // built without a question even in the GUI.
    const bool messages = root && root->solve.solveMessageOn;
    if (st.solveStatus == SolveOptimal || st.solveStatus == SolveFeasible) {
        CollectExceptionSets();
        if (st.unscaledInfeasible) {
            // Console, or messages off: the set is built without asking. In the GUI OK builds it;
            // Cancel (or Escape) leaves it.
            if (!gui || !messages) GenerateInfeasibleSet(true);
            else
                ShowMessageDialogQString(
                    nullptr, kMessageInformation,
                    OutcomeTr("An Unscaled Infeasibility was encountered.The solver can try and create the %1 User Set that "
                       "contains the infeasible objects involved.This may take a long time for large models.")
                        .arg(OutcomeTr("-Infeasible")),
                    BuildUnscaledSet, nullptr, DeclineSet, nullptr, kMessageDefaultOk, false);
        }
    } else if (st.solveStatus == SolveInfeasible) {
        const QString text =
            OutcomeTr("There is no feasible solution for the model. The infeasiblity finder generates an infeasible set to "
               "help you analyze the source of infeasibility in the model. With this information, it might be "
               "possible to modify your model constraints and find a feasible solution. It can take a long time to "
               "generate the infeasible set. Generate the %1 set?")
                .arg(OutcomeTr("-Infeasible"));
        // Only the missing main window skips the question here; unlike the unscaled case,
        // solveMessageOn has no say.
        if (!gui) GenerateInfeasibleSet(false);
        else
            ShowMessageDialogQString(nullptr, kMessageWarning, text, BuildInfeasibleSet, nullptr, DeclineSet, nullptr,
                                     0, true);
    } else {
        Show(kMessageWarning,
             OutcomeTr("Solve fails with status: %1").arg(QString::fromUtf8(LPStatusText(GetLPSolver(), status))));
    }
    RefreshSetUIDialog();
    RefreshSetBrowser();
}

void GenerateInfeasibleSet(bool unscaled) {
    Root* root = CurrentModelRoot();
    tav::lp::LpEnv* env = GetLPEnvironment();
    double kept = 0.0;
    if (env) {
        // The caller's limit is saved and put back at the end, so the 3600 seconds hold for this
        // analysis only. Without an environment both steps are skipped.
        env->getDblParam(1039, &kept);
        env->setDblParam(1039, 3600.0);
    }
    SetBusyCursor();
    // A missing root falls through to the subset finder, since the violation analysis needs a root
    // with useIISFinder off. That analysis gives no message about its result; only a failed finder
    // does.
    if (root && !root->solve.useIISFinder) {
        CollectBoundViolations();
    } else if (!FindInfeasibleSubset()) {
        if (unscaled) {
            const char* text = "An Unscaled Infeasible set was not generated for the model.  Unscaled Infeasibility "
                               "might have been found during LP presolve, therefore no set exists.";
            // With messages off or no root, the text goes to the log and no dialog interrupts the
            // run. The plain infeasible case below shows its warning regardless of that setting.
            if (root && root->solve.solveMessageOn) Show(kMessageInformation, OutcomeTr(text));
            else LogPrintf("%s", text);
        } else {
            Show(kMessageWarning,
                 OutcomeTr("An Infeasible set was not generated for the model.  Infeasibility might have been found during "
                    "LP presolve, therefore no set exists. Alternatively, the amount of time to generate the "
                    "Infeasible set exceeded the time limit of 3600 seconds."));
        }
    }
    // The reset waits until the analysis is over, and the saved limit is restored after it.
    if (GetResetSolverAfterSolve()) ResetLPSolver(GetLPSolver(), 16, 16, 16);
    if (env) env->setDblParam(1039, kept);
    RestoreBusyCursor();
    if (root) {
        // Only the set the analysis built: another kind of set of that name is none of its making.
        if (Set* infeasible = FindSetByName(root, OutcomeTr("-Infeasible").toUtf8().constData(), LinkSet))
            SelectSetInSetUIDialog(infeasible);
    }
    // Needed here as well as in ReportSolveOutcome, because this function also runs from a dialog
    // answer.
    RefreshSetUIDialog();
    RefreshSetBrowser();
}
