// The scenario run (RunScenario) with its steps on the risk manager, the scenario solve (cidSolve),
// the unplanned-event solves, and the "runscenario" script command. Every step logs a "Run scenario: "
// line; the run shows no message box, its callers turn the status into messages.
#include "scenario/scenariorun.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/log.h"
#include "console/scriptcommands.h"
#include "console/scriptids.h"
#include "script/scriptrunner.h"
#include "console/shell.h"
#include "kernel/modelroot.h"
#include "console/paths.h"
#include "kernel/records.h"
#include "kernel/sets.h"
#include "kernel/subgraph.h"
#include "kernel/views.h"
#include "scenario/lpstore.h"
#include "scenario/notificationmanager.h"
#include "scenario/riskmanager.h"
#include "solver/baseline.h"
#include "solver/solve.h"
#include "symfile/symcommands.h"
#include "symfile/symimport.h"
#include "symfile/symreader.h"

int lastRunStatus = kRunSuccessful;

namespace {

QByteArray U(const QString& text) { return text.toUtf8(); }

Period* RunNextPeriodOf(Period* p) { return reinterpret_cast<Period*>(p->base.base.base.next); }

void SuspendDisplay(bool suspend) {
    if (CurrentDisplay() != nullptr && scen::ScenarioHooks().suspendDisplay != nullptr)
        scen::ScenarioHooks().suspendDisplay(suspend);
}

// What a run set aside of an "unblocksets" until its end.
KeptBlockContext g_keptByRun;

// The view and selection put back and the display's painting resumed (run steps 9 to 12).
void RestoreAndResume() {
    RestoreViewAndSelection(CurrentModelRoot());
    // A run whose scripts or files loaded another model has nothing of this one to put back.
    if (g_keptByRun.root == CurrentModelRoot()) PutBackBlockContext(g_keptByRun);
    g_keptByRun = KeptBlockContext{};
    SuspendDisplay(false);
}

// "'Period:#%1..%2'" of the event's range in the scenario.
QString RangeText(const scen::Scenario& scenario, const QString& event) {
    const scen::PeriodRange range = scenario.eventPeriodRange(event);
    int start = 0, end = 0;
    EventRangeIndexes(range.first, range.second, &start, &end);
    return QStringLiteral("'Period:#%1..%2'").arg(start).arg(end);
}

// The events linked to the scenario that exist and have the type, in link order.
QList<scen::Event*> LinkedEvents(RiskManager* risk, const QString& name, uint32_t type) {
    QList<scen::Event*> events;
    for (const QString& eventName : risk->scenarioEventNames(name)) {
        scen::Event* event = risk->findEvent(eventName);
        if (event != nullptr && event->type() == type) events.append(event);
    }
    return events;
}

// One import: update-only mode in console use (no display), the display's import otherwise.
bool ImportEventFile(const QString& file) {
    Root* root = CurrentModelRoot();
    const QByteArray name = U(file);
    if (GDisplayWidget* display = CurrentDisplay()) return ImportThisFile(display, root, name.constData());
    SetUpdateOnlyMode(true);
    const bool ok = ImportThisFile(nullptr, root, name.constData());
    SetUpdateOnlyMode(false);
    return ok;
}

// An arc that crosses the border of a closed block names the block as its end, so a query on the
// arc's own ends would pass it by while the display shows the block closed, and a planned event
// would change the model or not by how it is drawn. Every block is open while the planned events'
// queries run, as the solve and its copy-back open them (the unplanned events' queries run after
// those, with the blocks still open); the display comes back as it was.
class BlocksOpenForQueries {
public:
    explicit BlocksOpenForQueries(bool needed) : root_(needed ? CurrentModelRoot() : nullptr) {
        if (root_ != nullptr) SaveViewAndUnblockAll(root_);
    }
    ~BlocksOpenForQueries() {
        if (root_ != nullptr && root_ == CurrentModelRoot()) RestoreSavedView(root_);
    }
    BlocksOpenForQueries(const BlocksOpenForQueries&) = delete;
    BlocksOpenForQueries& operator=(const BlocksOpenForQueries&) = delete;

private:
    Root* root_;
};

void ApplyEventQuery(MatchChange* query, bool unplanned) {
    void (*apply)(MatchChange*) =
        unplanned ? scen::ScenarioHooks().applyEventMatchChange : scen::ScenarioHooks().applyMatchChange;
    if (apply != nullptr) apply(query);
    else LogPrintf("Run scenario: find and replace is not available.\n");
}

// The exception sets a solve leaves, with the line logged for each that is not empty.
struct ExceptionSetText {
    const char* set;
    const char* text;
};
constexpr ExceptionSetText kExceptionSets[] = {
    {"-Corrected", "some data values were corrected (see -Corrected set)."},
    {"-Infeasible", "model is infeasible (see -Infeasible set)."},
    {"-Over", "some values violate Max levels (see -Over set)."},
    {"-Under", "some values violate Min/Safety levels (see -Under set)."},
    {"-Backorder", "some nodes are backordering (see -Backorder set)."},
};

// End block of a run: the KPI reset notice decided on the most recent solve, the KPIs of a failed
// run reset, the run flag cleared. The scenario is looked up by its name: a script or an import file
// of the run may have deleted it.
int EndRun(RiskManager* risk, const QString& name, int status) {
    const SolveState& st = GetSolveState();
    const bool window = MainWindow() != nullptr;
    if (st.failureStatus != SolveFailNone) {
        if (!(st.failureStatus == SolveFailTimeLimit && (st.solveStatus == 1 || st.solveStatus == 6)) && window) {
            emit NotificationManager::instance()->KPIResultChangedSignal(risk->currentScenario);
            LogPrintf("KPI reset due to unsuccessful solve");
        }
    } else if (st.solveStatus != 0 && st.solveStatus != 1) {
        if (window) emit NotificationManager::instance()->KPIResultChangedSignal(risk->currentScenario);
        LogPrintf("KPI reset due to unsuccessful solve");
    }
    if (status != kRunSuccessful)
        if (scen::Scenario* scenario = risk->findScenario(name)) scenario->resetKpis();
    risk->scenarioRunning = false;
    lastRunStatus = status;
    if (ScenarioRunHooks().runEnded != nullptr) ScenarioRunHooks().runEnded();
    return status;
}

// The scripts of one list, each run whatever the earlier ones gave; the last one's result.
bool RunScripts(const QStringList& scripts, bool start) {
    bool ok = true;
    for (const QString& script : scripts) {
        const QByteArray path = U(script);
        LogPrintf(start ? "Run scenario: Loading startup script \"%s\".\n" : "Run scenario: Loading post script \"%s\".\n",
                  path.constData());
        ok = RunMacro(path.constData(), true);
        if (start)
            LogPrintf(ok ? "Run scenario: Load statup script \"%s\" finished.\n"
                         : "Run scenario: Unable to load statup script \"%s\".\n",
                      path.constData());
        else
            LogPrintf(ok ? "Run scenario: Load post script \"%s\" finished.\n"
                         : "Run scenario: Unable to load post script \"%s\".\n",
                      path.constData());
    }
    return ok;
}

int Failure() { return XrnFlowMode ? -1 : 1; }

// The status of a run whose scenario was deleted while it ran.
int NoScenarioAnyMore() {
    LogPrintf("Current scenario does not exist.\n");
    return kRunScenarioMissing;
}

}  // namespace

ScenarioRunServiceHooks& ScenarioRunHooks() {
    static ScenarioRunServiceHooks hooks;
    return hooks;
}

void EventRangeIndexes(const QString& start, const QString& end, int* startIndex, int* endIndex) {
    Root* root = CurrentModelRoot();
    int count = 0, total = 0;
    if (root != nullptr)
        for (Period* p = root->firstPeriod; p != nullptr; p = RunNextPeriodOf(p)) ++total;
    int first = 0, last = total;
    bool startFound = false, endFound = false;
    const QByteArray s = U(start), e = U(end);
    for (Period* p = root != nullptr ? root->firstPeriod : nullptr; p != nullptr; p = RunNextPeriodOf(p)) {
        ++count;
        const char* name = p->name != nullptr ? p->name : "";
        if (!startFound && s == name) {
            first = count;
            startFound = true;
        }
        if (e == name) {
            last = count;
            endFound = true;
            break;
        }
    }
    // A start not met before the walk stopped counts the periods walked: an end before the start
    // gives the end's position twice.
    if (!startFound) first = count;
    if (!endFound) last = total;
    *startIndex = first;
    *endIndex = last;
}

// ---- The steps of a run.

QString RiskManager::runStatusText() const {
    switch (lastRunStatus) {
    case kRunScenarioMissing: return tr("Scenario does not exist.");
    case kRunStartScriptsFailed: return tr("Error in start scripts.");
    case kRunReportsFailed: return tr("Error in loading reports.");
    case kRunFindReplaceFailed: return tr("Error in find and replace.");
    case kRunImportFailed: return tr("Error in loading import files.");
    case kRunSolveFailed: return tr("Error in solve.");
    case kRunUnplannedEventsFailed: return tr("Error with unplanned events.");
    case kRunUnplannedFindReplaceFailed: return tr("Error with find and replace in unplanned events");
    case kRunUnplannedImportFailed: return tr("Error with loading import files in unplanned events.");
    case kRunUnplannedSolveFailed: return tr("Error with solving unplanned events.");
    case kRunReportsRunFailed: return tr("Error with running reports.");
    case kRunViewFailed: return tr("Error with scenario view setting.");
    case kRunEndScriptsFailed: return tr("Error with end scripts.");
    case kRunSuccessful: return tr("Successful!");
    default: return QString();
    }
}

bool RiskManager::runStartScripts(const QString& name) {
    const scen::Scenario* scenario = findScenario(name);
    if (scenario == nullptr) return false;
    return RunScripts(scenario->startScripts(), true);
}

bool RiskManager::runEndScripts(const QString& name) {
    const scen::Scenario* scenario = findScenario(name);
    if (scenario == nullptr) return false;
    return RunScripts(scenario->endScripts(), false);
}

bool RiskManager::loadScenarioReports(scen::Scenario* scenario) {
    if (scenario == nullptr) return false;
    if (scenario->reports().isEmpty()) return true;
    GraphModeManager* modes = GraphModeManager::instance();
    if (modes->mode != kGraphModeReport) modes->setGraphMode(kGraphModeReport);
    bool loaded = false;
    for (const QString& report : scenario->reports()) {
        const QByteArray text = U(report);
        const int opened =
            scen::ScenarioHooks().openReportQuery != nullptr ? scen::ScenarioHooks().openReportQuery(report) : -1;
        if (opened < 0) {
            LogPrintf("Run scenario: Model query \"%s\" does not exist.\n", text.constData());
            continue;
        }
        LogPrintf("Run scenario: Loading model query \"%s\".\n", text.constData());
        if (opened == 0) {
            LogPrintf("Run scenario: Unable to load model query \"%s\".\n", text.constData());
            modes->setGraphMode(kGraphModeFlow);
            return false;
        }
        LogPrintf("Run scenario: Load model query \"%s\" finished.\n", text.constData());
        loaded = true;
    }
    modes->setGraphMode(kGraphModeFlow);
    return loaded;
}

void RiskManager::applyScenarioFindReplace(const QString& name, uint32_t eventType) {
    const scen::Scenario* scenario = findScenario(name);
    if (scenario == nullptr) return;
    const QList<scen::Event*> events = LinkedEvents(this, name, eventType);
    bool anyQuery = false;
    for (const scen::Event* event : events) anyQuery = anyQuery || !event->findReplaceQueries().isEmpty();
    const BlocksOpenForQueries open(anyQuery);
    for (scen::Event* event : events) {
        for (MatchChange* query : event->findReplaceQueries()) {
            queryPeriodRange = RangeText(*scenario, event->name());
            const char* queryName = query->name != nullptr ? query->name : "";
            LogPrintf("Run scenario: Applying find and replace \"%s\".\n", queryName);
            ApplyEventQuery(query, false);
            LogPrintf("Run scenario: Apply find and replace \"%s\" finished.\n", queryName);
            queryPeriodRange = QString();
        }
    }
}

bool RiskManager::importScenarioFiles(const QString& name, uint32_t eventType) {
    if (findScenario(name) == nullptr) return true;
    for (scen::Event* event : LinkedEvents(this, name, eventType)) {
        for (const QString& file : event->importFiles()) {
            const QByteArray text = U(file);
            LogPrintf("Run scenario: Loading import file \"%s\".\n", text.constData());
            if (!ImportEventFile(file)) {
                LogPrintf("Run scenario: Unable to import file \"%s\".\n", text.constData());
                return false;
            }
            LogPrintf("Run scenario: Load import file \"%s\" finished.\n", text.constData());
        }
    }
    return true;
}

void RiskManager::applyScenarioView(const QString& name) {
    const scen::Scenario* scenario = findScenario(name);
    if (scenario == nullptr || scenario->view().isEmpty()) return;
    const QByteArray text = U(scenario->view());
    LogPrintf("Run scenario: Applying view \"%s\".\n", text.constData());
    Root* root = CurrentModelRoot();
    View* view = root != nullptr ? FindViewByName(root, text.constData()) : nullptr;
    if (view == nullptr) {
        LogPrintf("Run scenario: Unable to load view \"%s\".\n", text.constData());
        return;
    }
    LogPrintf("Run scenario: Apply view \"%s\" finished.\n", text.constData());
    ApplyView(view);
}

// ---- The solve of a scenario.

bool cidSolve(RiskManager*, const QString&) {
    LogPrintf("Start scenario solve for planned events");
    SolveState& st = GetSolveState();
    // A solve refused before it ran (Report mode, the capital-asset checks) leaves the state of the
    // previous solve: it must not count as this one.
    st.solveSucceeded = false;
    PerformAppropriateSolveCB();
    // Only a solve that stored an optimal or feasible solution counts; an infeasible or unbounded
    // model also ends with stop code 0, and its run must not be reported successful.
    const bool ok = st.failureStatus == SolveFailNone && st.solveSucceeded && (st.solveStatus == 0 || st.solveStatus == 1);
    Root* root = CurrentModelRoot();
    if (ok && root != nullptr) {
        LogPrintf("cidSolve: total cost   = %f\n", root->totalCost);
        LogPrintf("cidSolve: real cost    = %f\n", root->realCost);
        LogPrintf("cidSolve: penalty cost = %f\n", root->penaltyCost);
        LogPrintf("cidSolve: solve time   = %f\n", root->solutionTime);
    } else {
        LogPrintf("cidSolve: this solve failed. No changes have been made to the Model.\n");
    }
    if (root != nullptr)
        for (const ExceptionSetText& row : kExceptionSets) {
            Set* set = FindSetByName(root, row.set, LinkSet);
            if (set != nullptr && !IsSetEmpty(root, set)) LogPrintf("cidSolve: %s\n", row.text);
        }
    LogPrintf("Finished scenario solve for planned events");
    return ok;
}

// ---- Unplanned events.

int RunScenario_SolveWithUnplannedEvents(RiskManager* risk, const QString& name) {
    lastRunStatus = kRunUnplannedEventsFailed;
    scen::Scenario* scenario = risk->findScenario(name);
    if (scenario == nullptr) return kRunUnplannedEventsFailed;
    struct WorkItem {
        QString event, start, end;
    };
    QList<WorkItem> items;
    Root* root = CurrentModelRoot();
    const scen::PeriodRangeMap& ranges = scenario->eventPeriodRanges();
    if (risk->eventsGroup() != nullptr && root != nullptr)
        for (Period* p = root->firstPeriod; p != nullptr; p = RunNextPeriodOf(p)) {
            const QString period = QString::fromUtf8(p->name != nullptr ? p->name : "");
            for (auto it = ranges.cbegin(); it != ranges.cend(); ++it) {
                if (it.key().isEmpty() || it.value().first != period) continue;
                const scen::Event* event = risk->findEvent(it.key());
                if (event != nullptr && event->type() == 1) items.append({it.key(), it.value().first, it.value().second});
            }
        }
    if (items.isEmpty()) {
        lastRunStatus = kRunSuccessful;
        return kRunSuccessful;
    }
    LogPrintf("Run scenario: Start scenario solve for unplanned events");
    int status = kRunUnplannedEventsFailed;
    bool imported = true;
    for (const WorkItem& item : items) {
        scen::Event* event = risk->eventsGroup() != nullptr ? risk->findEvent(item.event) : nullptr;
        // An import file of an earlier event may have deleted the scenario ("deletescenario").
        scenario = risk->findScenario(name);
        if (item.event.isEmpty() || event == nullptr || scenario == nullptr) {
            status = kRunUnplannedEventsFailed;
            break;
        }
        risk->clearSavedSolution();
        if (!risk->saveSolution()) continue;
        scenario->resetKpis();
        unplannedStartPeriod = item.start;
        for (MatchChange* query : event->findReplaceQueries()) {
            int first = 0, last = 0;
            EventRangeIndexes(item.start, item.end, &first, &last);
            risk->queryPeriodRange = QStringLiteral("'Period:#%1..%2'").arg(first).arg(last);
            const char* queryName = query->name != nullptr ? query->name : "";
            LogPrintf("Run scenario(unplanned events): Applying find and replace \"%s\".\n", queryName);
            ApplyEventQuery(query, true);
            LogPrintf("Run scenario(unplanned events): Apply find and replace \"%s\" finished.\n", queryName);
            risk->queryPeriodRange = QString();
        }
        const QStringList files = event->importFiles();
        if (files.isEmpty()) imported = true;
        for (const QString& file : files) {
            // Once an import failed, the files of the following events are not tried.
            if (!imported) break;
            const QByteArray text = U(file);
            LogPrintf("Run scenario: Loading import file \"%s\".\n", text.constData());
            imported = ImportEventFile(file);
            LogPrintf(imported ? "Run scenario(unplanned events): Load import file \"%s\" finished.\n"
                               : "Run scenario(unplanned events): Unable to import file \"%s\".\n",
                      text.constData());
        }
        if (!imported) {
            status = kRunUnplannedImportFailed;
            continue;
        }
        unplannedStartPeriod = item.start;
        LogPrintf("RunScenario_AppropriateSolve\n");
        status = cidSolve(risk, name) ? kRunSuccessful : kRunUnplannedSolveFailed;
    }
    risk->clearSavedSolution();
    LogPrintf("Run scenario: Finished scenario solve for unplanned events");
    lastRunStatus = status;
    return status;
}

// ---- The run.

int RunScenario(RiskManager* risk, const QString& name) {
    // 1.-2.
    risk->discardWorkingCopy();
    scen::Scenario* scenario = risk->findScenario(name);
    if (scenario == nullptr) {
        LogPrintf("Current scenario does not exist.\n");
        lastRunStatus = kRunScenarioMissing;
        return kRunScenarioMissing;
    }
    // 3.-4.
    risk->scenarioRunning = true;
    risk->currentScenario = name;
    scenario->resetKpis();
    risk->clearSavedSolution();
    // The problem of each solve stays loaded for the next step; only a completed run resets it again.
    SetResetSolverAfterSolve(false);
    // 5.-6.
    if (!risk->runStartScripts(name)) return EndRun(risk, name, kRunStartScriptsFailed);
    // The scripts, and below the import files, run commands that may delete the scenario.
    scenario = risk->findScenario(name);
    if (scenario == nullptr) return EndRun(risk, name, NoScenarioAnyMore());
    if (!risk->loadScenarioReports(scenario)) return EndRun(risk, name, kRunReportsFailed);
    // 7.
    SuspendDisplay(true);
    // The run's context fills the slot of an "unblocksets", which keeps its own until the run ends.
    g_keptByRun = SetAsideBlockContext(CurrentModelRoot());
    SaveViewAndSelection(CurrentModelRoot());
    // 8.-10.
    risk->applyScenarioFindReplace(name, 0);
    if (!risk->importScenarioFiles(name, 0)) {
        RestoreAndResume();
        return EndRun(risk, name, kRunImportFailed);
    }
    if (risk->findScenario(name) == nullptr) {
        RestoreAndResume();
        return EndRun(risk, name, NoScenarioAnyMore());
    }
    if (!cidSolve(risk, name)) {
        RestoreAndResume();
        return EndRun(risk, name, kRunSolveFailed);
    }
    // 11.
    risk->solvingUnplannedEvents = true;
    LogPrintf("RunScenario_SolveWithUnplannedEvents\n");
    const int unplanned = RunScenario_SolveWithUnplannedEvents(risk, name);
    risk->solvingUnplannedEvents = false;
    if (unplanned != kRunSuccessful) {
        RestoreAndResume();
        return EndRun(risk, name, unplanned);
    }
    // 12.
    if (ScenarioRunHooks().updateKpis != nullptr) ScenarioRunHooks().updateKpis();
    RestoreAndResume();
    // Its KPIs had nowhere to go.
    scenario = risk->findScenario(name);
    if (scenario == nullptr) return EndRun(risk, name, NoScenarioAnyMore());
    // 13.-14.
    // Reports whose solution file could not be written end the run as failed, not as done.
    if (scen::ScenarioHooks().applyScenarioReports != nullptr && !scen::ScenarioHooks().applyScenarioReports(scenario))
        return EndRun(risk, name, kRunReportsRunFailed);
    risk->applyScenarioView(name);
    // 15.
    int status = kRunSuccessful;
    if (!risk->runEndScripts(name)) status = kRunEndScriptsFailed;
    else SetResetSolverAfterSolve(true);
    return EndRun(risk, name, status);
}

// ---- "runscenario".

int ExecRunScenario(int argc, char** argv) {
    if (argc < 2 || argv[1] == nullptr) {
        std::fprintf(ConsoleOut(), "Too few parameters for runScenario\n");
        LogPrintf("Too few parameters for runScenario");
        return 1;
    }
    const QString name = QString::fromUtf8(argv[1]);
    RiskManager* risk = RiskManager::instance();
    const bool reload = argc == 2 || (argc == 3 && argv[2] != nullptr && argv[2][0] == 'n');
    const bool setAsBaseline = risk->isSetAsBaseline(name);
    int status = kRunSuccessful;
    if (reload) {
        // The model is read again from its file; the scenarios and events in memory stay.
        risk->skipScenarioCommands = true;
        const std::string path = GetModelPath().toStdString();
        const int loaded = LoadModelFromFile(path.c_str(), "runscenario");
        if (loaded != 1) {
            // A run from the baseline on a model that was not read again would not start from it.
            risk->skipScenarioCommands = false;
            std::fprintf(ConsoleOut(), "Failed to run scenario %s: the model file \"%s\" could not be read again.\n",
                         argv[1], path.c_str());
            LogPrintf("Failed to run scenario %s: the model file \"%s\" could not be read again.\n", argv[1],
                      path.c_str());
            return Failure();
        }
        status = RunScenario(risk, name);
        risk->skipScenarioCommands = false;
    } else {
        status = RunScenario(risk, name);
    }
    if (status == kRunSuccessful) {
        if (setAsBaseline)
            if (Root* root = CurrentModelRoot()) SetModelBaseline(root);
        return 1;
    }
    const QByteArray text = risk->runStatusText().toUtf8();
    std::fprintf(ConsoleOut(), "Failed to run scenario %s: %s.\n", argv[1], text.constData());
    LogPrintf("Failed to run scenario %s: %s.\n", argv[1], text.constData());
    return Failure();
}

void InstallScenarioRun() {
    RegisterScenarioRunSolveHooks();
    SetScriptCommandBody(script::kRunScenario, ExecRunScenario);
}
