// The script command table, the executor frame and the commands whose services exist: the string
// length limit and the user-interface commands.
#include "console/scriptcommands.h"

#include "console/graphmode.h"
#include "console/scriptids.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <cerrno>
#include <cstddef>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace script;

// Section titles carry id 1 and the usage "Title". Only commands that work are listed; the other
// commands of each section join the table with the services they need.
const DbgCommand kScriptTable[] = {
    {kTitle, "File Commands", 0, 0, "Title"},
    {kImport, "import", 1, 1, "filename"},
    {kSymLoadFile, "symloadfile", 1, 1, "filename"},
    {kSymSave, "symsave", 0, 2, "[-gzip][filename]"},
    {kTitle, "Publish Commands", 0, 0, "Title"},
    {kAddProfile, "addprofile", 14, 80,
     "<profileName> ProfileName <profileDescription> ProfileDescription <outputFile> OutputFilename <scriptFile> "
     "ScriptFilename <export> Yes <externalProfileName> ExternalProfileName [<smartGraph> SmartGraphFilename]* "},
    {kChangeProfile, "changeprofile", 4, 12,
     "<oldProfileName> oldProfileName <newProfileName> newProfileName <newProfileDescription> newProfileDescription "
     "<newSmartGraphToPublish> newSmartGraphToPublish <newProfileScript> newProfileScript <newProfileOutputFile> "
     "newProfileOutputFile  "},
    {kDeleteProfile, "deleteprofile", 1, 1, "ProfileName"},
    {kPublishProfile, "publishprofile", 1, 2, "ProfileName [-nosc]"},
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
    {kUpdateModelData, "updatemodeldata", 2, 80, "[<tag> data]*"},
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
    {kTitle, "Report Query Commands", 0, 0, "Title"},
    {kApplySmartGraphs, "applysmartgraphs", 0, 2, "[filename.smart][restricted_set]"},
    {kExportSmartGraph, "exportsmartgraph", 2, 2, "filename.smt filename.csv"},
    {kExportSmartGraphXml, "exportsmartgraphxml", 2, 2, "filename.smt filename.xml"},
    {kInactivateAllSmartGraphs, "inactivateallsmartgraphs", 0, 0, "no_args"},
    {kLoadSmartGraph, "loadsmartgraph", 1, 1, "filename.smt"},
    {kUnloadSmartGraph, "unloadsmartgraph", 1, 1, "filename.smt"},
    {kUnloadSmartGraphs, "unloadsmartgraphs", 0, 0, "no_args"},
    {kTitle, "Event and Scenario Commands", 0, 0, "Title"},
    {kAddEvent, "addevent", 4, 6, "<eventName> name <eventType> type [<description> desc]"},
    {kAddEventChange, "addeventchange", 2, 80, "[<tag> data]*"},
    {kAddEventMatch, "addeventmatch", 2, 80, "[<tag> data]*"},
    {kAddEventImport, "addeventimport", 4, 4, "<eventName> name <importName> name"},
    {kAddEventPeriodRangeToScenario, "addeventperiodrangetoscenario", 6, 8,
     "<eventName> name <scenarioName> name <startPeriod> start [<endPeriod> end]"},
    {kAddEventToScenario, "addeventtoscenario", 4, 4, "<eventName> name <scenarioName> name"},
    {kDeleteEvent, "deleteevent", 2, 2, "<eventName> name"},
    {kAddScenario, "addscenario", 2, 8,
     "<scenarioName> name [<description> desc] [<showInKpiView> showinkpi] [<runFromBaseLine> runFromBaseLine] "
     "[<setAsBaseLine> setAsBaseLine]"},
    {kAddScenarioEndScript, "addscenarioendscript", 2, 2, "scenarioname endscriptfile"},
    {kAddScenarioSmart, "addscenariosmart", 2, 2, "scenarioname smartname"},
    // The saved form has the name and 23 values.
    {kAddScenarioSolveRes, "addscenariosolveres", 14, 24,
     "scenarioname TotalCost TransportationCost ProductionCost SupplyCost InventoryCost DemandCost OtherCost "
     "LaborUtilization MachineUtilization DemandFillRate solvetime timelastsolved solved FixedCost "
     "StartupShutdownCost"},
    {kAddScenarioStartScript, "addscenariostartscript", 2, 2, "scenarioname startscriptfile"},
    {kAddScenarioView, "addscenarioview", 2, 2, "scenarioname viewname"},
    {kDeleteScenario, "deletescenario", 1, 1, "scenario"},
    {kDuplicateScenario, "duplicatescenario", 1, 1, "scenario"},
    {kPrintScenarios, "printscenarios", 0, 0, "no_args"},
    {kExportScenarioKpis, "exportscenariokpis", 1, 2, "<filename> [<scenario>]"},
    {kRunScenario, "runscenario", 1, 2, "scenario [incremental(y/n)]"},
    {kSelectScenario, "selectscenario", 1, 1, "scenario"},
    {kSetScenarioDemandSeries, "setscenariodemandseries", 4, 4, "<scenarioName> name <demandseries> demand"},
    {kSetScenarioSafetyStockSeries, "setscenariosafetystockseries", 4, 4,
     "<scenarioName> name <safetystockseries> demand"},
    {kTitle, "User Interface Commands", 0, 0, "Title"},
    {kCopyright, "copyright", 1, 1, "y/n"},
    {kReturnFromUi, "returnfromui", 1, 1, "y/n"},
    {kSetLanguage, "setlanguage", 0, 1, "Only applicable when used in qorb.startup. Default is English."},
    {kUi, "ui", 0, 512, "cmd_line_args_to_widgets"},
    {kLayout, "layout", 0, 0, "no_args"},
    {kTitle, "Alert Commands", 0, 0, "Title"},
    {kExportAlerts, "exportalerts", 1, 1, "filename"},
    {kDisableUpdatingAlerts, "disableupdatingalerts", 1, 1, "y/n"},
    {kUnblockSets, "unblocksets", 1, 80, "[block names]*"},
    {kReblockSets, "reblocksets", 0, 0, "no args"},
    {0, nullptr, 0, 0, nullptr},
};

// Not const, because SetScriptCommandSetName rewrites the name inside this object.
// ScriptCommandSet hands out its address, so a holder of that pointer sees a later rename without
// asking again.
DbgCommandSet g_scriptSet = {"qb", kScriptTable, FExecute};

// Indexed directly by command id. Static storage starts every slot as null, which means no body is
// registered and RunCommand goes on to its own switch. Slot 0 stays unused, as id 0 marks the end
// of the table.
ScriptCommandBody g_bodies[256] = {};

// True while a command that was started in Report mode runs. The graph mode itself reads Flow
// during that time, so this flag is what still tells where the command came from.
bool g_commandInReportMode = false;
// Null until SetStartGuiHook supplies a function; both RunUi and CanShowGui take null as "no user
// interface".
StartGuiFunction g_startGui = nullptr;
bool g_uiStarted = false;
bool g_returnFromUi = false;
bool g_splash = true;

// A variable set to an empty string counts as unset. CanShowGui relies on this test before it
// passes the value on, since the reachability functions build a std::string from it and must not
// get null.
bool EnvSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && value[0];
}

// True when a stream socket connection to the address succeeds within two seconds.
bool CanConnect(const sockaddr* address, socklen_t length, int family)
{
    // Non-blocking, so that connect returns at once and the wait can be bounded by poll below; a
    // blocking connect to a silent host could hold the console far longer.
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    bool ok = ::connect(fd, address, length) == 0;
    // EINPROGRESS is the only error that leaves the outcome open. Any other one, such as a missing
    // socket file or a refused local connection, is final and keeps ok false.
    if (!ok && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        int error = 0;
        socklen_t size = sizeof error;
        // poll returning 1 only says the attempt has ended, as a refused connection also wakes it.
        // SO_ERROR holds the real outcome, with 0 meaning connected. A poll result of 0 is the
        // timeout and counts as unreachable.
        ok = ::poll(&p, 1, 2000) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
    ::close(fd);
    return ok;
}

// Tries a Unix socket either by file path or, when abstract is true, by a name in Linux's abstract
// namespace, which has no file and is marked by a leading zero byte.
bool CanConnectLocal(const std::string& path, bool abstract)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t offset = abstract ? 1 : 0;
    // Refuses a path that does not fit instead of cutting it. The >= keeps one byte spare, which
    // the file form needs for its terminating zero; that zero comes from the cleared address
    // above.
    if (path.size() + offset >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    // An abstract name is compared over its exact length, so no terminator may be counted, while
    // the file form includes it. For "/tmp/.X11-unix/X0" (17 characters) both come to the offset
    // of sun_path plus 18: a leading zero in one case, a trailing zero in the other.
    const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
    return CanConnect(reinterpret_cast<sockaddr*>(&address), length, AF_UNIX);
}

// An X server named by DISPLAY ("[host]:N[.S]") answers on its socket: Qt ends the process when it
// cannot reach the display, so a display that is set but gone counts as none.
bool XDisplayReachable(const char* display)
{
    const std::string text = display;
    // The last colon is the separator, so colons within the host part stay with the host.
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos)
        return false;
    const std::string host = text.substr(0, colon);
    // atoi stops at the first non-digit, which drops the screen number: "localhost:10.0" gives 10,
    // and ":1" gives 1.
    const int number = std::atoi(text.c_str() + colon + 1);
    if (host.empty() || host == "unix") {
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
        // A server may listen on either form, so one answer is enough; the file is tried only when
        // the abstract name does not answer.
        return CanConnectLocal(path, true) || CanConnectLocal(path, false);
    }
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // X servers listen for TCP on port 6000 plus the display number, so display 10 is looked up as
    // port 6010.
    if (::getaddrinfo(host.c_str(), std::to_string(6000 + number).c_str(), &hints, &found) != 0)
        return false;
    bool ok = false;
    // A host may resolve to several addresses, for instance IPv6 and IPv4. They are tried in turn
    // until one answers, and each gets its own two-second limit, so three silent addresses take
    // about six seconds.
    for (addrinfo* a = found; a && !ok; a = a->ai_next)
        ok = CanConnect(a->ai_addr, a->ai_addrlen, a->ai_family);
    ::freeaddrinfo(found);
    return ok;
}

// An absolute name is used as it stands, and any other is taken relative to XDG_RUNTIME_DIR:
// "wayland-0" with "/run/user/1000" becomes "/run/user/1000/wayland-0". Without that folder a
// relative name cannot be resolved and counts as unreachable.
bool WaylandDisplayReachable(const char* name)
{
    std::string path = name;
    if (path[0] != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || !runtime[0])
            return false;
        path = std::string(runtime) + "/" + path;
    }
    return CanConnectLocal(path, false);
}

// Refusals return 1 just as a start does, so a script that contains "ui" does not see a failed
// command when no window can be shown; only the printed line tells the difference.
int RunUi(int argc, char** argv)
{
    if (g_uiStarted) {
        std::fputs("Cannot invoke UI twice.\n", ConsoleOut());
        return 1;
    }
    // CanShowGui would refuse this case too; testing it first gives the user the message that
    // fits.
    if (!g_startGui) {
        std::fputs("ui: no graphical user interface in this build; the console goes on\n", ConsoleOut());
        return 1;
    }
    if (!CanShowGui()) {
        std::fputs("ui: no display to show the user interface on; the console goes on\n", ConsoleOut());
        return 1;
    }
    // Set before the call, so that a "ui" command run while the interface is up is already
    // refused. It is not cleared when the start function returns, which limits a process to one
    // start.
    g_uiStarted = true;
    g_startGui(argc, argv);
    return 1;
}

// "setstringlength n": n is read as a decimal integer. One beyond the signed 32-bit range is not
// wrapped into another: a larger one asks for more than 256 (the limit becomes 256, with the two
// error lines). A limit below 1, or a word that is no integer, is refused and the limit stays: names
// are compared over the limit's length, so at 0 every name would equal every other (a delete of a
// strategy not held deleted "No Risk") and a negative one would be read as no limit at all.
int SetStringLength(const char* text)
{
    char* end = nullptr;
    errno = 0;
    const long long n = std::strtoll(text, &end, 10);
    // The whole word must be a number: end == text catches a word without digits, and a remaining
    // character catches one such as "12x".
    if (end == text || *end != '\0' || n < 1) {
        ConsoleSay("setstringlength: \"%s\" is not a string length; the limit stays %d.\n", text, MaxStringLength);
        return CommandFailure();
    }
    // The value is clamped before the cast, so 3000000000 is passed on as INT_MAX and not as a
    // negative number. strtoll itself stops at the largest long long for still longer input.
    SetMaxStringLength(static_cast<int>(std::min<long long>(n, INT_MAX)));
    // A request above 256 still changes the limit but is reported as failed: 256 returns 1, while
    // 257 returns the failure value.
    return n > 256 ? CommandFailure() : 1;
}

// A registered body goes before the switch, so it can also replace a command handled here. An id
// with neither a body nor a case ends in the "unavailable" message and a failure.
int RunCommand(int id, int argc, char** argv)
{
    if (id > 0 && id < 256 && g_bodies[id])
        return g_bodies[id](argc, argv);
    switch (id) {
    case kSetStringLength:
        // argv[0] is the command word and argv[1] its first argument. Neither this case nor the
        // two below check argc; they depend on the caller holding the command to the one argument
        // its table row demands.
        return SetStringLength(argv[1]);
    case kCopyright:
        g_splash = argv[1][0] == 'y';
        return 1;
    case kReturnFromUi:
    {
        const char c = argv[1][0];
        // Only the first letter counts, in either case: "yes" and "True" turn the flag on, and any
        // other word turns it off.
        g_returnFromUi = c == 'Y' || c == 'y' || c == 'T' || c == 't';
        return 1;
    }
    case kUi:
        return RunUi(argc, argv);
    default:
        ShowUserMessage("fExecute: command \"%s\" unavailable\n", argc > 0 ? argv[0] : "");
        return CommandFailure();
    }
}

} // namespace

DbgCommandSet* ScriptCommandSet()
{
    return &g_scriptSet;
}

// The text is copied into the set's own buffer, so the caller's string need not outlive the call.
// A name too long for the buffer is cut and still terminated, and null gives an empty name.
void SetScriptCommandSetName(const char* name)
{
    std::snprintf(g_scriptSet.name, sizeof g_scriptSet.name, "%s", name ? name : "");
}

// Runs one command in Flow mode whatever the current mode is, and puts Report mode back afterwards
// if that was the mode on entry. Console output is flushed before and after, so text already
// buffered comes out ahead of anything the command writes by another route.
int FExecute(int id, int argc, char** argv)
{
    std::fflush(ConsoleOut());
    GraphModeManager* modes = GraphModeManager::instance();
    // Only the frame that switched goes back: a command run inside another one (a publish run's
    // report commands, a script's lines) must leave the outer command in Flow mode.
    // Report mode comes back also when the command ends in an exception (which the console reports).
    struct ReportModeFrame {
        GraphModeManager* modes;
        bool switched;
        // The earlier flag is restored instead of plain false: if an outer command had the mode
        // set back to Report and then ran another command, the flag must stay true until the outer
        // one ends.
        bool outerInReportMode;
        ~ReportModeFrame()
        {
            if (!switched)
                return;
            modes->setGraphMode(kGraphModeReport);
            g_commandInReportMode = outerInReportMode;
        }
    } frame {modes, modes->mode == kGraphModeReport, g_commandInReportMode};
    if (frame.switched) {
        modes->setGraphMode(kGraphModeFlow);
        g_commandInReportMode = true;
    }
    // The result is kept so that the flush can come before the return; the frame's destructor runs
    // after both, so the command's output is flushed while the mode is still Flow.
    int result = RunCommand(id, argc, argv);
    std::fflush(ConsoleOut());
    return result;
}

// Ids outside 1 to 255 are ignored without a message. Registering again replaces the earlier body,
// and a null body gives the id back to RunCommand's switch.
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

// The sockets are probed anew on each call, so the answer follows a display that comes or goes,
// and the call may block for some seconds when a remote display does not answer.
bool CanShowGui()
{
    if (!g_startGui)
        return false;
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // Only the first nine characters are compared, so a value with options after the platform name
    // also matches. Offscreen drawing needs no server, and the sockets are then not probed at all.
    const bool offscreen = platform && std::strncmp(platform, "offscreen", 9) == 0;
    return offscreen || (EnvSet("DISPLAY") && XDisplayReachable(std::getenv("DISPLAY"))) ||
           (EnvSet("WAYLAND_DISPLAY") && WaylandDisplayReachable(std::getenv("WAYLAND_DISPLAY")));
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

// Puts this file's own state back to its starting values, including registered bodies and the
// set's name. The graph mode and the string length limit are kept elsewhere and stay as they are.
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
