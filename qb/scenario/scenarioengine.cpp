// The scenario engine's start-up: one call per service of the library.
#include "scenario/scenarioengine.h"

#include "scenario/alertmanager.h"
#include "scenario/riskmanager.h"

void InstallScenarioEngine() {
    // The solves read the risk manager's series.
    RegisterRiskManagerHooks();
    // Alerts: checks, commands, the configuration records and their load, save and solve steps.
    InstallAlerts();
}
