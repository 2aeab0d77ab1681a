// Start-up of the scenario engine library (risk manager, alerts, scenarios and events, KPIs): its
// kernel and solver hooks, script command bodies, command-file rows and load and save steps.
#pragma once

// Called once by InitModelEngine after the runtime class table and the command tables exist. Each
// service of the library registers itself from here through its own install function.
void InstallScenarioEngine();
