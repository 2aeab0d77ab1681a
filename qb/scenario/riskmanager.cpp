// The risk manager's run state and series accessors.
#include "scenario/riskmanager.h"

#include "kernel/modelroot.h"
#include "kernel/records.h"

RiskManager* RiskManager::instance() {
    static RiskManager manager;
    return &manager;
}

void RiskManager::setCurrentScenario(const QString& name) {
    currentScenario = name;
    scenarioRunning = !name.isEmpty();
}

void RiskManager::resetRunState() {
    scenarioRunning = false;
    currentScenario = QString();
    queryPeriodRange = QString();
    skipScenarioCommands = false;
    solvingUnplannedEvents = false;
}

namespace {
QString RootText(char* Root::*member) {
    const Root* root = CurrentModelRoot();
    return root != nullptr && root->*member != nullptr ? QString::fromUtf8(root->*member) : QString();
}
}  // namespace

QString RiskManager::getDemandSeries() const { return RootText(&Root::demandSeries); }
QString RiskManager::getSafetyStockSeries() const { return RootText(&Root::safetyStockSeries); }
QString RiskManager::solvedScenarioName() const { return RootText(&Root::solvedScenario); }
