// The scenario engine's start-up: one call per service of the library.
#include "scenario/scenarioengine.h"

#include "scenario/alertmanager.h"
#include "scenario/riskmanager.h"
#include "scenario/scenariofile.h"
#include "scenario/scenariorun.h"

void InstallScenarioEngine() {
    // The solve series before every solve.
    RegisterRiskManagerHooks();
    // Alerts: checks, commands, the configuration records and their load, save and solve steps.
    InstallAlerts();
    // KPIs: the bucket methods, facility costs, the result update after a solve and a load, the event
    // ranges after a period change (after the alerts: a solve regenerates the alerts first).
    InstallKpiCollection();
    // Scenarios and events: their command-file rows, writer step, load step and script commands.
    RegisterScenarioRecords();
    // The scenario run: "runscenario" and its solve and generation hooks.
    InstallScenarioRun();
}
