// The scenario engine's start-up: one call per service of the library.
#include "scenario/scenarioengine.h"

#include "scenario/riskmanager.h"
#include "scenario/scenariofile.h"

void InstallScenarioEngine() {
    // The solve series before every solve.
    RegisterRiskManagerHooks();
    // Scenarios and events: their command-file rows, writer step, load step and script commands.
    RegisterScenarioRecords();
}
