// InitModelEngine in its fixed order, with the hooks, class methods, script bodies and command-file
// rows the engine libraries register between its steps, and the crash and interrupt handlers.
#include "engine/startup.h"
#include "kernel/periods.h"
#include "kernel/queries.h"
#include "match/criteria.h"
#include "kernel/objpool.h"
#include "match/editmgt.h"
#include "match/findresults.h"
#include "match/querymanager.h"
#include "match/replace.h"
#include "match/reportcommands.h"
#include "match/updatemodel.h"
#include "publish/erpcsv.h"
#include "publish/publishprofiles.h"
#include "scenario/alertmanager.h"
#include "scenario/facilitycosts.h"
#include "scenario/riskmanager.h"
#include "scenario/scenarioengine.h"

#include "console/expr.h"
#include "console/general_commands.h"
#include "console/graphmode.h"
#include "console/hooks.h"
#include "script/scriptrunner.h"
#include "kernel/create.h"
#include "kernel/fields.h"
#include "kernel/fieldvariants.h"
#include "kernel/heap.h"
#include "kernel/lpindex.h"
#include "kernel/ls.h"
#include "kernel/nodeclasses.h"
#include "kernel/periodsums.h"
#include "console/log.h"
#include "console/paths.h"
#include "kernel/sets.h"
#include "kernel/validate.h"
#include "kernel/modelroot.h"
#include "kernel/views.h"
#include "groups/commoditylist.h"
#include "groups/groupsfile.h"
#include "symfile/symblocks.h"
#include "symfile/filekind.h"
#include "symfile/panicsave.h"
#include "symfile/symprolog.h"
#include "symfile/symcommands.h"
#include "symfile/symperiods.h"
#include "symfile/symroot.h"
#include "symfile/symcurrency.h"
#include "symfile/symimport.h"
#include "symfile/symlayout.h"
#include "kernel/tagtable.h"
#include "solver/corrections.h"
#include "solver/lpsolver.h"
#include "solver/solverlog.h"
#include "solver/startbasis.h"
#include "solver/gen_families.h"
#include "solver/heuristics.h"
#include "solver/kofn.h"
#include "solver/singlesource.h"
#include "solver/matgen.h"
#include "solver/solve.h"
#include "solver/solvecommands.h"
#include "solver/solvercmds.h"
#include "solver/solverparams.h"

#include <unistd.h>

#include <csignal>
#include <functional>
#include <cstdlib>

namespace {

// What a generation or copy-back set aside of an "unblocksets" until its restore.
KeptBlockContext g_keptByGeneration;
int g_generationDepth = 0;

// The ERP alert rows of a publish: every alert of the tree, visible or not, in tree order (the
// customer key is the row's zone).
void AlertRowsForPublish(const std::function<void(const AlertCsvValues& alert)>& row) {
    AlertManager::instance()->forEachAlert([&row](const Alert& alert) {
        AlertCsvValues values;
        values.category = alert.category();
        values.nodeType = alert.nodeType().toStdString();
        values.nodeId = alert.nodeID().toStdString();
        values.commodityId = alert.commodityID().toStdString();
        values.zoneId = alert.customerKey().toStdString();
        values.violationCode = alert.violationCode();
        values.quantity = alert.quantity();
        values.percentage = alert.percentage();
        values.periodIndex = alert.periodIndex();
        row(values);
    });
}

// Enough for the report and the writer's frames; the main stack may be the thing that overflowed.
constexpr size_t kAltStackSize = 1 << 20;

bool g_installed = false;
volatile sig_atomic_t g_crashDepth = 0;

const char* SignalText(int signal)
{
    switch (signal) {
    case SIGFPE:
        return "Floating Point Exception";
    case SIGSEGV:
        return "Segmentation Violation";
    case SIGABRT:
        return "Abort";
    default:
        return "Illegal Instruction Violation";
    }
}

// Ends the process with SIGABRT's default action: the handler also catches SIGABRT, so its own
// abort must not come back to it.
[[noreturn]] void AbortWithoutHandler()
{
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(SIGABRT, &plain, nullptr);
    std::abort();
}

void OnCrashSignal(int signal)
{
    // Re-entry guard: a fault inside the save comes back here (the handler is not blocked while it
    // runs), and PanicSave reports the failed attempt. A fault inside that report must not loop.
    g_crashDepth = g_crashDepth + 1;
    if (g_crashDepth > 2)
        AbortWithoutHandler();
    const char* text = SignalText(signal);
    if (PanicSaveHandler save = GetPanicSaveHandler())
        save(text, "unknown", 0, text);
    // The keeper outlives the process and writes the rest anyway; waiting here puts the lines in the
    // file before the process is seen to end.
    WaitForLogKeeper();
    AbortWithoutHandler();
}

// Ctrl+C ends a console run with the status shells give an interrupted program.
void OnInterrupt(int)
{
    WaitForLogKeeper();
    _exit(130);
}

// A loaded model has no basis to discard yet and no generated problem in the solver.
void ClearSolverStateAfterLoad()
{
    ClearDiscardBasisFlag();
    GetLPSolver()->matrixLoaded = false;
}

// The relative MIP gap of the model's root settings goes to the solver environment.
void SetSolverMipGap(double gap)
{
    if (tav::lp::LpEnv* env = GetLPEnvironment())
        env->setDblParam(tav::lp::param::MipRelativeGap, gap);
}

// The crash save closes the solver log only when a problem exists.
void CloseSolverLogIfProblem()
{
    if (GetLPProblem())
        CloseSolverLog();
}

} // namespace

void InstallCrashHandlers()
{
    if (g_installed)
        return;
    static void* altStack = std::malloc(kAltStackSize);
    if (altStack) {
        stack_t stack {};
        stack.ss_sp = altStack;
        stack.ss_size = kAltStackSize;
        sigaltstack(&stack, nullptr);
    }
    struct sigaction crash {};
    crash.sa_handler = OnCrashSignal;
    sigemptyset(&crash.sa_mask);
    crash.sa_flags = SA_ONSTACK | SA_NODEFER;
    // SIGABRT too: an abort inside a library (the solver's) still leaves a crash save.
    for (int signal : {SIGFPE, SIGSEGV, SIGILL, SIGABRT})
        sigaction(signal, &crash, nullptr);

    struct sigaction interrupt {};
    interrupt.sa_handler = OnInterrupt;
    sigemptyset(&interrupt.sa_mask);
    sigaction(SIGINT, &interrupt, nullptr);
    g_installed = true;
}

bool AreCrashHandlersInstalled()
{
    return g_installed;
}

void EnsureHomeIsSet()
{
    const char* home = std::getenv("HOME");
    if (home && home[0])
        return;
    const char* qorb = std::getenv("QORBHOME");
    setenv("HOME", qorb && qorb[0] ? qorb : ".", 1);
}

int InitModelEngine()
{
    // 1. The crash save may run from now on.
    SetPanicSaveOn(true);
    // 2. The solver object opens the solver environment.
    LPSolver* solver = GetLPSolver();
    // New roots take the solver's parameter defaults; creation asks the file kind of the document.
    CreateHooks().initRootSolverParams = InitRootSolverParams;
    CreateHooks().fileKind = GetFileKind;
    // The currency check tells an undefined code once per import.
    ValidateHooks().isImportingFile = IsImportingFile;
    // 3.-4. The user's folder and the model folder.
    EnsureHomeIsSet();
    InitModelDir();
    // 5. Crash handlers.
    if (!std::getenv("TAV_NO_PANIC_SAVE")) {
        SetPanicSaveHandler(PanicSave);
        InstallCrashHandlers();
    }
    // 6. The runtime class table; objects come from the object pool when QorbEnableMemoryManager is
    // set, else objects and small blocks from the record arena. The heap grows in large steps backed
    // by huge pages (large models create millions of objects).
    TuneModelHeap();
    if (std::getenv("QorbEnableMemoryManager") != nullptr)
        LSInit(SysDescList, PoolAlloc, PoolFree, ModelHeapAlloc, ModelHeapRealloc, std::free);
    else
        LSInit(SysDescList, ModelObjectAlloc, ModelObjectFree, ModelObjectAlloc, ModelObjectRealloc, ModelObjectFree);
    // The matrix generators' class methods live in the solver.
    InstallMatrixGenMethods();
    InstallNodeFamilyGenerators();
    // The solve's class methods (copy-back, exception and infeasible collection, utilisation).
    InstallSolveMethods();
    // The heuristic phases; batch sequence scripts run through the script runner.
    InstallSolveHeuristics([](const char* path) { return RunMacro(path, false); });
    // Single sourcing (kinds 10-12) and the K-of-N assignment of a MIP solution.
    InstallSingleSourceHeuristics();
    InstallKofNSolve();
    // 7. The node class registry.
    InitNodeClassRegistry();
    // 8.-11. Runtime field tables with the integration fields hidden, the LP index tables and the
    // field-list variants.
    SEInit(FieldClassMap);
    HideIntegrationFields();
    LPIndexTableInit(LPIndexDeclaration);
    BuildFieldListVariants();
    // 12. The command-file tag table.
    SSDataInit();
    // 13.-14. The check of the search and change element tables, the solver parameter defaults.
    CTDataInit();
    ReadSolverParamDefaults();
    // 15. Flow mode.
    GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
    // 16. The report query manager with the main document record; its script rows and records.
    ModelQueryManager::instance()->initialize();
    RegisterReportQueryCommands();
    // The publish rows and "exportsmartgraphxml"; the publish run's state for the script runner and
    // the report queries.
    RegisterPublishCommands();
    // 17. A new document is not modified.
    SetDocumentModified(false);
    // 18. Expressions read the fields of the object they are evaluated for.
    SetExprFieldCallback(GetFieldValueByName);
    RegisterStandardFunctions();
    // 19. "SUMPERIODS" and "AVEPERIODS" over the runtime field tables.
    RegisterPeriodSumFunctions();
    // 20. The current-value token and period suffixes.
    SetExprTokenizerFlag(1);
    // The solver's script command bodies; a solve of a modified model first brings its costs up to date.
    RegisterSolverScriptCommands();
    RegisterSolverReportScriptCommands();
    SolveHooks().updateModelCosts = UpdateModelCosts;
    // The file commands of the script set ("symloadfile", "symsave", "import") and the crash save's writer.
    RegisterSymfileScriptCommands();
    // "fix" and "unfix"; "updatemodeldata" as a script command and a command-file keyword.
    RegisterMatchScriptCommands();
    RegisterUpdateModelDataCommands();
    // Closing all query windows closes the edit-management views.
    RegisterEditMgtViews();
    // Period edits close the data-editor queries.
    PeriodHooks().closeAllQueries = CloseAllQueries;
    // The solver's part of a load and of the crash save; a model load starts a new corrections log.
    AddLoadEpilogStep(ClearSolverStateAfterLoad);
    // A model with rationalized blocks and no CAM data gets the "Default" CAM set.
    AddLoadEpilogStep([] { CreateDefaultCamSet(CurrentModelRoot()); });
    AddModelLoadResetStep(ResetCorrectionsLog);
    // Nor does the last replace's record, whose objects go with the model.
    AddModelLoadResetStep(ResetReplaceRecord);
    // The K-of-N data of a generation that never reached the MIP point into the model being replaced.
    AddModelLoadResetStep(FreeKofNData);
    // New and renamed sets get CAM data when the capital asset options listed them; a new model
    // starts with no such list.
    SetHooks().createCamDataForSets = CreateCamDataForSets;
    AddModelLoadResetStep(ClearKofNCamSets);
    SetCrashSolverHooks(CrashSolverHooks {CloseSolverLogIfProblem, CloseLPSolverEnvironment});
    // The script command "addroot" runs the command-file record; root lines hand on the MIP gap.
    RegisterRootScriptCommands();
    SetMipGapHandler(SetSolverMipGap);
    // The script commands of units, currencies and risk strategies run the command-file records.
    RegisterUnitAndCurrencyScriptCommands();
    // The console names untitled documents after the current file kind.
    ConsoleHooks().untitledFileName = MakeUntitledFileNameForCurrentKind;
    // Script command rows whose bodies are command-file record handlers.
    RegisterCommodityScriptCommands();
    // "layout" and "formatgraph" run the automatic layout and the flow arrangement.
    RegisterLayoutScriptCommands();
    // The model profile, lonely nodes, menu button and language rows, served with the script runner.
    RegisterScriptRunnerCommands();
    // "unblocksets" and "reblocksets"; generation and copy-back open the blocks and close them again
    // through the saved view and selection; the views leave the variant tables alone during a save.
    RegisterBlockScriptCommands();
    // A block opened by a record of a model file being loaded first has the positions the file gave
    // its members made relative to it.
    InstallLoadedBlockHook();
    // Outside a scenario run (whose own save the generation leaves as it is) the slot an
    // "unblocksets" filled waits out the generation's bracket for its "reblocksets"; a bracket
    // inside another leaves that to the outermost.
    GenerationHooks().saveViewAndSelection = [] {
        Root* root = CurrentModelRoot();
        if (!CurrentScenarioRunFlags().running && g_generationDepth++ == 0) g_keptByGeneration = SetAsideBlockContext(root);
        SaveViewAndSelection(root);
    };
    GenerationHooks().restoreViewAndSelection = [] {
        Root* root = CurrentModelRoot();
        RestoreViewAndSelection(root);
        if (CurrentScenarioRunFlags().running || g_generationDepth == 0 || --g_generationDepth != 0) return;
        if (g_keptByGeneration.root == root) PutBackBlockContext(g_keptByGeneration);
        g_keptByGeneration = KeptBlockContext{};
    };
    ViewHooks().isSavingModel = IsSavingModel;
    // The period and commodity group records, their writers and the reset before a model load.
    RegisterGroupRecords();
    // The commodity list data: new commodities of the kernel and the reader join it, the console's
    // refresh reaches it.
    RegisterCommodityListHooks();
    CommodityListHooks().reportQueryHasRoot = [] {
        ModelQuery* query = ModelQueryManager::instance()->getCurrentQuery();
        return query != nullptr && query->root != nullptr;
    };
    // The scenario engine: the risk manager's series for the solves, alerts, scenarios and KPIs with
    // their script commands, command-file rows and load and save steps.
    InstallScenarioEngine();
    PublishDataHooks().alertRows = AlertRowsForPublish;
    // The ERP files of a publish take their KPI and travel distance rows from the risk manager.
    PublishDataHooks().scenarioKpiRows = ScenarioKpiRowWalk;
    PublishDataHooks().travelDistanceRows = TravelDistanceRowWalk;
    // "FacilityCosts.csv" is the facility cost collector of the last KPI collection.
    PublishDataHooks().writeFacilityCostsCsv = WriteFacilityCostsCsv;
    // 21. A fresh placeholder problem; its result is the start-up's result.
    return ResetLPSolver(solver, 16, 16, 16);
}
