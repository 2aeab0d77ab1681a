// The scenario run: applies one scenario's set-up to the model in memory (start scripts, report
// queries, the planned events' find-and-replace queries and import files), solves, re-plans once
// per unplanned event from the event's start period with the earlier periods frozen, collects the
// KPIs into the scenario, then runs its reports, view and end scripts. Also the "runscenario" script
// command, which may reload the model file first.
#pragma once

#include <QtCore/QString>

class RiskManager;

// The run status; its text is RiskManager::runStatusText.
enum ScenarioRunStatus : int {
    kRunScenarioMissing = 0,
    kRunStartScriptsFailed = 1,
    kRunReportsFailed = 2,
    kRunFindReplaceFailed = 3,
    kRunImportFailed = 4,
    kRunSolveFailed = 5,
    kRunUnplannedEventsFailed = 6,
    kRunUnplannedFindReplaceFailed = 7,
    kRunUnplannedImportFailed = 8,
    kRunUnplannedSolveFailed = 9,
    kRunReportsRunFailed = 10,
    kRunViewFailed = 11,
    kRunEndScriptsFailed = 12,
    kRunSuccessful = 13,
};

// The status of the last run (13 before any run).
extern int lastRunStatus;

// Runs the scenario of that name; the status is also left in lastRunStatus.
int RunScenario(RiskManager* manager, const QString& name);
// One solve of the scenario; true when the solve ran to its end with an optimal or feasible
// solution stored in the model.
bool cidSolve(RiskManager* manager, const QString& name);
// One more solve per unplanned event of the scenario, in the order of their start periods.
int RunScenario_SolveWithUnplannedEvents(RiskManager* manager, const QString& name);
// The 1-based positions of a range's start and end period (see the run's find and replace).
void EventRangeIndexes(const QString& start, const QString& end, int* startIndex, int* endIndex);

// The result update of a run (RiskManager::updateKpis): the KPIs of the solution into the running
// scenario, with the cost cross-check. Registered by its owner; null: the run collects nothing.
struct ScenarioRunServiceHooks {
    void (*updateKpis)() = nullptr;
    // The end of every run, its flag cleared: the model tree shows what the run's imports changed,
    // which it left alone while the run went on. Null without a tree.
    void (*runEnded)() = nullptr;
};
ScenarioRunServiceHooks& ScenarioRunHooks();

// Start-up: the "runscenario" body and the solve and generation hooks of the run.
void InstallScenarioRun();

// The "runscenario" body (argv[0] the keyword, argv[1] the scenario, argv[2] the optional flag).
int ExecRunScenario(int argc, char** argv);
