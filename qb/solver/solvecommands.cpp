// The solver's script command bodies ("solve", "generate", "discardbasis", "setbaseline",
// "restorebaseline") and the install of the solve's class methods.
#include "solver/solvecommands.h"

#include <QtCore/QCoreApplication>

#include <cstdio>
#include <string>

#include "console/graphmode.h"
#include "console/log.h"
#include "console/scriptcommands.h"
#include "console/shell.h"
#include "kernel/modelroot.h"
#include "kernel/records.h"
#include "kernel/sets.h"
#include "solver/baseline.h"
#include "solver/exceptions.h"
#include "solver/lpsolver.h"
#include "solver/matgen.h"
#include "solver/solution.h"
#include "solver/solve.h"
#include "solver/startbasis.h"
#include "console/scriptids.h"

// Binds the solver's script commands to the calls that carry them out. Each body looks up the
// current model first and ends with a console line when none is loaded. ExecSolve has the longest
// path: it chooses a full or a restricted solve, reads the outcome from the shared solve state
// because the solve entries return nothing, and then prints costs and warnings. The two functions
// at the end register the bodies and the class methods.
void InstallCopySolutionMethods();

namespace {

using namespace script;

std::string CommandTr(const char* text) { return QCoreApplication::translate("QObject", text).toStdString(); }

// The result of a failed command is -1 under XrnFlowMode and otherwise 1, which is also what the
// bodies return on success.
int Failed() { return XrnFlowMode ? -1 : 1; }

// An optional argv[1] names the set whose members alone may move. The returns for a missing model,
// an unknown name or an empty set come before any solve starts, so solveSucceeded still holds the
// previous outcome at those points.
int ExecSolve(int argc, char** argv) {
    Root* root = CurrentModelRoot();
    if (!root) {
        // No model: nothing can be solved.
        ConsoleSay("This solve failed. No changes have been made to the Model.\n");
        return Failed();
    }
    int result = 1;
    if (argc >= 2) {
        Set* set = FindSetByName(root, argv[1], AnySetKind);
        if (!set) {
            ConsoleSay("Cannot find restricted set \"%s\".\n", argv[1]);
            return Failed();
        }
        // With no member nothing may move: the solve would hold every flow and report a success
        // that changed nothing.
        if (IsSetEmpty(root, set)) {
            ConsoleSay("The restricted set \"%s\" is empty. Nothing can be solved.\n", argv[1]);
            ConsoleSay("This solve failed. No changes have been made to the Model.\n");
            return Failed();
        }
        ConsoleSay("Solve is restricted to set \"%s\".\n", argv[1]);
        PerformRestrictedSolve(set);
    } else {
        PerformAppropriateSolve();
    }
    // Valid for both branches, since PerformRestrictedSolve clears the flag itself when the
    // restriction cannot be set up.
    if (GetSolveState().solveSucceeded) {
        ConsoleSay("Total cost   = %f\n", root->totalCost);
        ConsoleSay("Real cost    = %f\n", root->realCost);
        ConsoleSay("Penalty cost = %f\n", root->penaltyCost);
        ConsoleSay("Solve time   = %f\n", root->solutionTime);
    } else {
        ConsoleSay("This solve failed. No changes have been made to the Model.\n");
        result = Failed();
    }
    struct Notice {
        // Owns its text because CommandTr returns a temporary; the message beside it can stay a
        // pointer to a literal and is translated only when shown.
        std::string set;
        const char* text;
    };
    const Notice notices[] = {
        {CorrectedSetName(), "some data values were corrected (see -Corrected set)."},
        {CommandTr("-Infeasible"), "model is infeasible (see -Infeasible set)."},
        {CommandTr("-Over"), "some values violate Max levels (see -Over set)."},
        {CommandTr("-Under"), "some values violate Min/Safety levels (see -Under set)."},
        {CommandTr("-Backorder"), "some nodes are backordering (see -Backorder set)."},
    };
    for (const Notice& n : notices) {
        // The lookup uses the translated name and accepts link sets only. A missing or empty set
        // prints nothing, and the loop also runs after a failed solve, so an infeasible model can
        // still point to its set.
        Set* s = FindSetByName(root, n.set.c_str(), LinkSet);
        if (s && !IsSetEmpty(root, s)) ShowUserMessage("%s\n", CommandTr(n.text).c_str());
    }
    // Reached after a success and after a failed solve alike; only the early returns above skip
    // it.
    ExecGenerate(GetLPSolver(), true);
    std::fflush(ConsoleOut());
    return result;
}

// A command on the model that finds none loaded did nothing: it says so and fails, so that a batch
// does not go on as if the problem, the basis or the baseline were there.
Root* ModelOrSay(const char* keyword, const char* nothingDone) {
    Root* root = CurrentModelRoot();
    if (root == nullptr) ConsoleSay("%s: no model is loaded; %s\n", keyword, nothingDone);
    return root;
}

int ExecGenerateCommand(int, char** argv) {
    Root* root = ModelOrSay(argv[0], "no problem is generated.");
    if (root == nullptr) return Failed();
    GenerateMatrix(root);
    return 1;
}

int ExecDiscardBasis(int, char** argv) {
    Root* root = ModelOrSay(argv[0], "there is no basis to discard.");
    if (root == nullptr) return Failed();
    DiscardBasis(root);
    return 1;
}

int ExecSetBaseline(int, char** argv) {
    Root* root = ModelOrSay(argv[0], "no baseline is stored.");
    if (root == nullptr) return Failed();
    SetModelBaseline(root);
    return 1;
}

int ExecRestoreBaseline(int, char** argv) {
    Root* root = ModelOrSay(argv[0], "nothing is restored.");
    if (root == nullptr) return Failed();
    RestoreModelBaseline(root);
    return 1;
}

}  // namespace

void RegisterSolverScriptCommands() {
    SetScriptCommandBody(kSolve, ExecSolve);
    SetScriptCommandBody(kGenerate, ExecGenerateCommand);
    SetScriptCommandBody(kDiscardBasis, ExecDiscardBasis);
    SetScriptCommandBody(kSetBaseline, ExecSetBaseline);
    SetScriptCommandBody(kRestoreBaseline, ExecRestoreBaseline);
}

void InstallSolveMethods() {
    InstallCopySolutionMethods();
    InstallExceptionMethods();
    InstallUtilizationMethods();
}
