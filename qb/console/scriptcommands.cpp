// The script command table, the executor frame and the commands whose services exist: the string
// length limit and the user-interface commands.
#include "console/scriptcommands.h"

#include "console/graphmode.h"
#include "console/scriptids.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using namespace script;

// Section titles carry id 1 and the usage "Title". Only commands that work are listed; the other
// commands of each section join the table with the services they need.
const DbgCommand kScriptTable[] = {
    {kTitle, "File Commands", 0, 0, "Title"},
    {kImport, "import", 1, 1, "filename"},
    {kSymLoadFile, "symloadfile", 1, 1, "filename"},
    {kSymSave, "symsave", 0, 2, "[-gzip][filename]"},
    {kTitle, "Model Commands", 0, 0, "Title"},
    {kAddCommodity, "addcommodity", 2, 80, "[<tag> data]*"},
    {kAddCurrency, "addcurrency", 2, 80, "[<tag> data]*"},
    {kAddMenuButton, "addmenubutton", 2, 2, "buttonPath scriptName"},
    {kAddRiskStrategy, "addriskstrategy", 2, 80, "[<tag> data]*"},
    {kAddRoot, "addroot", 2, 80, "[<tag> data]*"},
    {kDeleteCurrency, "deletecurrency", 1, 1, "currencyCode"},
    {kDeleteRiskStrategy, "deleteriskstrategy", 1, 1, "riskStrategyName"},
    {kFix, "fix", 1, 1, "[set]"},
    {kFormatGraph, "formatgraph", 0, 1, "[blockname]"},
    {kModelProfile, "modelprofile", 1, 2, "(showBlocks) y/n [infofilename]"},
    {kRemoveMenuButton, "removemenubutton", 1, 1, "buttonPath"},
    {kSetStringLength, "setstringlength", 1, 1, "stringlength"},
    {kShowLonelyNodes, "showlonelynodes", 0, 1, "[filename]"},
    {kUnfix, "unfix", 1, 1, "[all|set]"},
    {kAddUom, "addUom", 1, 1, "uomname"},
    {kDeleteUom, "deleteUom", 1, 1, "uomname"},
    {kRenameUom, "renameUom", 2, 2, "oldname newname"},
    {kAddUomToCommodity, "addUomToCommodity", 8, 10,
     "<commodityName> CommodityName <uom> UnitOfMeasure <uomFactor> factor <planningFactor> factor [<commodityId> "
     "CommodityId]"},
    {kDeleteUomFromCommodity, "deleteUomFromCommodity", 4, 6,
     "<commodityName> CommodityName <uom> UnitOfMeasure [<commodityId> CommodityId]"},
    {kTitle, "Solver Commands", 0, 0, "Title"},
    {kCplexDump, "cplexdump", 1, 2, "filename [lp/mps]"},
    {kCvReport, "cvreport", 2, 10, "For help type: cvreport - ?"},
    {kDetailedReport, "detailedreport", 0, 0, "no_args"},
    {kDiscardBasis, "discardbasis", 0, 0, "no-args"},
    {kGenerate, "generate", 0, 0, "no_args"},
    {kMemTest, "memtest", 0, 0, "no_args"},
    {kProblemStats, "problemstats", 0, 0, "no_args"},
    {kRestoreBaseline, "restorebaseline", 0, 0, "no_args"},
    {kSetBaseline, "setbaseline", 0, 0, "no_args"},
    {kSetSolverAlgorithm, "setsolveralgorithm", 1, 1, "algorithm"},
    {kSolutionQuality, "solutionquality", 0, 0, "no_args"},
    {kSolve, "solve", 0, 1, "[restricted_set]"},
    {kSolveReport, "solvereport", 0, 0, "no_args"},
    {kSolverLog, "solverlog", 1, 1, "y/n"},
    {kTitle, "User Interface Commands", 0, 0, "Title"},
    {kCopyright, "copyright", 1, 1, "y/n"},
    {kReturnFromUi, "returnfromui", 1, 1, "y/n"},
    {kSetLanguage, "setlanguage", 0, 1, "Only applicable when used in qorb.startup. Default is English."},
    {kUi, "ui", 0, 512, "cmd_line_args_to_widgets"},
    {kLayout, "layout", 0, 0, "no_args"},
    {kTitle, "Alert Commands", 0, 0, "Title"},
    {kUnblockSets, "unblocksets", 1, 80, "[block names]*"},
    {kReblockSets, "reblocksets", 0, 0, "no args"},
    {0, nullptr, 0, 0, nullptr},
};

DbgCommandSet g_scriptSet = {"qb", kScriptTable, FExecute};

ScriptCommandBody g_bodies[256] = {};

bool g_commandInReportMode = false;
StartGuiFunction g_startGui = nullptr;
bool g_uiStarted = false;
bool g_returnFromUi = false;
bool g_splash = true;

bool EnvSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && value[0];
}

int RunUi(int argc, char** argv)
{
    if (g_uiStarted) {
        std::fputs("Cannot invoke UI twice.\n", ConsoleOut());
        return 1;
    }
    if (!g_startGui) {
        std::fputs("ui: no graphical user interface in this build; the console goes on\n", ConsoleOut());
        return 1;
    }
    if (!CanShowGui()) {
        std::fputs("ui: no display to show the user interface on; the console goes on\n", ConsoleOut());
        return 1;
    }
    g_uiStarted = true;
    g_startGui(argc, argv);
    return 1;
}

int RunCommand(int id, int argc, char** argv)
{
    if (id > 0 && id < 256 && g_bodies[id])
        return g_bodies[id](argc, argv);
    switch (id) {
    case kSetStringLength:
        SetMaxStringLength(static_cast<int>(std::strtol(argv[1], nullptr, 10)));
        return 1;
    case kCopyright:
        g_splash = argv[1][0] == 'y';
        return 1;
    case kReturnFromUi:
    {
        const char c = argv[1][0];
        g_returnFromUi = c == 'Y' || c == 'y' || c == 'T' || c == 't';
        return 1;
    }
    case kUi:
        return RunUi(argc, argv);
    default:
        ShowUserMessage("fExecute: command \"%s\" unavailable\n", argc > 0 ? argv[0] : "");
        return 1;
    }
}

} // namespace

DbgCommandSet* ScriptCommandSet()
{
    return &g_scriptSet;
}

void SetScriptCommandSetName(const char* name)
{
    std::snprintf(g_scriptSet.name, sizeof g_scriptSet.name, "%s", name ? name : "");
}

int FExecute(int id, int argc, char** argv)
{
    std::fflush(ConsoleOut());
    GraphModeManager* modes = GraphModeManager::instance();
    if (modes->mode == kGraphModeReport) {
        modes->setGraphMode(kGraphModeFlow);
        g_commandInReportMode = true;
    }
    int result = RunCommand(id, argc, argv);
    if (g_commandInReportMode) {
        modes->setGraphMode(kGraphModeReport);
        g_commandInReportMode = false;
    }
    std::fflush(ConsoleOut());
    return result;
}

void SetScriptCommandBody(int id, ScriptCommandBody body)
{
    if (id > 0 && id < 256)
        g_bodies[id] = body;
}

bool IsCommandInReportMode()
{
    return g_commandInReportMode;
}

void SetStartGuiHook(StartGuiFunction start)
{
    g_startGui = start;
}

bool CanShowGui()
{
    if (!g_startGui)
        return false;
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const bool offscreen = platform && std::strncmp(platform, "offscreen", 9) == 0;
    return offscreen || EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY");
}

bool IsUiStarted()
{
    return g_uiStarted;
}

bool IsReturnFromUiOn()
{
    return g_returnFromUi;
}

bool IsSplashOn()
{
    return g_splash;
}

void ResetScriptCommandsForTests()
{
    g_commandInReportMode = false;
    g_startGui = nullptr;
    g_uiStarted = false;
    g_returnFromUi = false;
    g_splash = true;
    for (ScriptCommandBody& body : g_bodies)
        body = nullptr;
    SetScriptCommandSetName("qb");
}
