// The risk manager singleton. This file holds its scenario run state (whether a scenario runs, its
// name, the period range of the event query being applied, the reload and unplanned-event flags)
// and the series the last solve used; the tree of scenarios and events joins it later.
#pragma once

#include <QtCore/QString>

class RiskManager {
public:
    static RiskManager* instance();

    // Run state, read and written directly by the scenario run and its callers.
    bool scenarioRunning = false;
    QString currentScenario;
    QString queryPeriodRange;
    bool skipScenarioCommands = false;
    bool solvingUnplannedEvents = false;

    // currentScenario = name; a scenario runs exactly when the name is not empty.
    void setCurrentScenario(const QString& name);
    // Back to the values after construction (the tree rebuild does this).
    void resetRunState();

    // The model root's "Demand Series", "Safety Stock Series" and "Solved Scenario".
    QString getDemandSeries() const;
    QString getSafetyStockSeries() const;
    QString solvedScenarioName() const;

private:
    RiskManager() = default;
};

// Hands the series accessors to the kernel and the solver (below the scenario engine); start-up.
void RegisterRiskManagerHooks();
