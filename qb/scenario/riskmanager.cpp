// The risk manager's run state and series accessors.
#include "scenario/riskmanager.h"

#include <string>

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

namespace {
// The kernel reads a C string that lasts until the next call; null for a missing text.
const char* Kept(const QString& text, bool missing, std::string& keep) {
    if (missing) return nullptr;
    keep = text.toStdString();
    return keep.c_str();
}
const char* DemandSeriesText() {
    static std::string keep;
    const Root* root = CurrentModelRoot();
    return Kept(RiskManager::instance()->getDemandSeries(), root == nullptr || root->demandSeries == nullptr, keep);
}
const char* SafetyStockSeriesText() {
    static std::string keep;
    const Root* root = CurrentModelRoot();
    return Kept(RiskManager::instance()->getSafetyStockSeries(), root == nullptr || root->safetyStockSeries == nullptr,
                keep);
}
}  // namespace

void RegisterRiskManagerHooks() {
    SeriesHooks().demandSeries = DemandSeriesText;
    SeriesHooks().safetyStockSeries = SafetyStockSeriesText;
}
