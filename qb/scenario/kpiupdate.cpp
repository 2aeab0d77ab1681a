// The risk manager's KPI collection: the result update after a solve, a load or GUI start
// (RiskManager::updateKpis), the event period ranges against the model's periods
// (RiskManager::refreshEventPeriodRanges), and the start-up that wires both to the solve, the load
// epilogue and the period operations.
#include <cmath>

#include "console/hooks.h"
#include "console/log.h"
#include "kernel/blocks.h"
#include "kernel/modelroot.h"
#include "kernel/periods.h"
#include "kernel/records.h"
#include "kernel/selection.h"
#include "kernel/walkers.h"
#include "scenario/facilitycosts.h"
#include "scenario/kpimethods.h"
#include "scenario/riskmanager.h"
#include "scenario/scenariorun.h"
#include "solver/lpsolver.h"
#include "solver/matgen.h"
#include "solver/solve.h"
#include "symfile/symlookup.h"
#include "symfile/symprolog.h"

namespace {

bool IsSolved(const Root* root) { return root != nullptr && root->lastSolved != nullptr && root->lastSolved[0] != 0; }

// Every block of the model open, outer blocks first, until a walk opens none.
void OpenAllBlocks(Root* root) {
    GenContext context{root};
    do {
        BlockExpanded = false;
        ForEachGraphNode(root->topGraph, UnblockForGeneration, &context);
    } while (BlockExpanded);
}

// The facility costs of the walk just made, into the KPI block's finalisation.
void FinalizeWithFacilityCosts(scen::Scenario* scenario) {
    double fixed = 0, startup = 0, shutdown = 0;
    FacilityCostCollector::instance()->totals(&fixed, &startup, &shutdown);
    scenario->finalizeKpis(fixed, startup + shutdown);
}

void StampKpis(scen::Scenario* scenario, const Root* root) {
    scen::ScenarioKpis& kpis = scenario->kpis();
    kpis.solutionTime = root->solutionTime;
    kpis.lastSolved = QString::fromUtf8(root->lastSolved != nullptr ? root->lastSolved : "");
    kpis.valid = true;
}

// The load epilogue's step: outside a run and Report mode, the event ranges; then the KPIs of a
// solved model that is not an import.
void UpdateKpisAfterLoad(const SymLoadContext& context) {
    RiskManager* manager = RiskManager::instance();
    if (manager->scenarioRunning || context.reportMode) return;
    LogPrintf("LoadEpilog: updateScenarioEventPeriodRange");
    manager->refreshEventPeriodRanges();
    if (IsSolved(context.root) && !IsImpFileName(context.name)) manager->updateKpis();
}

// After a solve stored its solution: a scenario run collects its KPIs itself.
void UpdateKpisAfterSolve(Root*) {
    RiskManager* manager = RiskManager::instance();
    if (!manager->scenarioRunning) manager->updateKpis();
}

}  // namespace

// ---- KPI collection.

void RiskManager::updateKpis() {
    Root* root = CurrentModelRoot();
    if (!IsSolved(root)) return;
    discardWorkingCopy();
    scen::Scenario* running = scenarioRunning ? findScenario(currentScenario) : nullptr;
    if (running != nullptr) running->resetKpis();
    clearTravelDistances();
    FacilityCostCollector::instance()->clear();
    root->facilityCostFixed = root->facilityCostStartupShutdown = 0;
    // As the copy-back does: every block open for the walk only when the view and selection can be
    // put back afterwards; otherwise the walk reaches the nodes inside the closed blocks.
    const GenerationServiceHooks& hooks = GenerationHooks();
    const bool expand = hooks.saveViewAndSelection != nullptr && hooks.restoreViewAndSelection != nullptr;
    // The display and the map paint nothing while the blocks stand open for the walk.
    auto suspendDisplay = [](bool on) {
        if (scen::ScenarioHooks().suspendDisplay) scen::ScenarioHooks().suspendDisplay(on);
    };
    if (!scenarioRunning) {
        workingCopy_ = createBaselineWorkingCopy();
        if (expand) {
            suspendDisplay(true);
            hooks.saveViewAndSelection();
            OpenAllBlocks(root);
        }
    }
    ForEachNodeAndArc(root->topGraph, AddScenarioKpisCB, nullptr);
    if (!scenarioRunning) {
        if (expand) ReblockAll();
        ForEachNode(root->topGraph, AddFacilityCostsCB, nullptr);
        if (expand) {
            hooks.restoreViewAndSelection();
            // The blocks closed again show the selection of their contents, as the copy-back left them.
            SyncSelectionToBlocks(root);
            suspendDisplay(false);
        }
        StampKpis(workingCopy_, root);
        workingCopy_->computeUtilizations();
        FinalizeWithFacilityCosts(workingCopy_);
        return;
    }
    scen::Scenario* scenario = findScenario(currentScenario);
    if (scenario == nullptr) return;
    StampKpis(scenario, root);
    ReblockAll();
    ForEachNode(root->topGraph, AddFacilityCostsCB, nullptr);
    FinalizeWithFacilityCosts(scenario);
    scenario->computeUtilizations();
    // The category totals against the solve's own costs.
    const double tolerance = SolverFeasibilityTolerance();
    const scen::CostPair& total = scenario->kpis().totalCost;
    LogPrintf("CALCULATED: real cost   = %f\n", total[0]);
    LogPrintf("CALCULATED: penalty cost    = %f\n", total[1]);
    // The categories' totals hold the facility costs; the solve's costs hold them only where its
    // problem had them (K-of-N opens and closes the blocks), so they are added here otherwise.
    const scen::ScenarioKpis& kpis = scenario->kpis();
    const double facility = root->solve.kOfNMode != 0 ? 0.0 : kpis.fixedCosts + kpis.startupShutdownCosts;
    const double real = root->realCost + facility;
    if (facility != 0.0) LogPrintf("Model real cost with facility costs = %f\n", real);
    const double a = std::fabs(total[1] - root->penaltyCost - real);
    const double b = std::fabs(total[0] - real);
    if (a > tolerance || b > tolerance) {
        LogPrintf("Scenario total costs ARE NOT the same as those calculated by categories.\n");
        LogPrintf("Scenario total costs ARE NOT the same as those calculated by categories: %f, %f.\n", a, b);
    }
    if (MainWindow() != nullptr) notifyKpiResultChanged(currentScenario);
}

void RiskManager::refreshEventPeriodRanges() {
    Root* root = CurrentModelRoot();
    const QString first =
        root != nullptr && root->firstPeriod != nullptr && root->firstPeriod->name != nullptr
            ? QString::fromUtf8(root->firstPeriod->name)
            : QString("");
    auto exists = [root](const QString& name) {
        return root != nullptr && FindPeriodByExactName(root, name.toUtf8().constData()) != nullptr;
    };
    for (scen::Scenario* scenario : scenarios()) {
        scen::PeriodRangeMap ranges;
        for (auto it = scenario->eventPeriodRanges().cbegin(); it != scenario->eventPeriodRanges().cend(); ++it) {
            const bool start = exists(it.value().first), end = exists(it.value().second);
            scen::PeriodRange range = it.value();
            if (start && !end) range.second = range.first;
            else if (!start && end) range.first = range.second;
            else if (!start && !end) range = {first, first};
            ranges.insert(it.key(), range);
        }
        scenario->setEventPeriodRanges(ranges);
    }
}

void RiskManager::renameEventPeriod(const QString& oldName, const QString& newName) {
    if (oldName == newName) return;
    for (scen::Scenario* scenario : scenarios()) {
        scen::PeriodRangeMap ranges = scenario->eventPeriodRanges();
        bool changed = false;
        for (auto it = ranges.begin(); it != ranges.end(); ++it) {
            if (it.value().first == oldName) it.value().first = newName, changed = true;
            if (it.value().second == oldName) it.value().second = newName, changed = true;
        }
        if (changed) scenario->setEventPeriodRanges(ranges);
    }
}

void InstallKpiCollection() {
    InstallKpiMethods();
    InstallFacilityCosts();
    // After the alerts' step: the solve's result update.
    SolveHooks().solutionStored.push_back(UpdateKpisAfterSolve);
    LoadSaveHooks().loadEpilog.push_back(UpdateKpisAfterLoad);
    PeriodHooks().refreshEventPeriodRanges = [] { RiskManager::instance()->refreshEventPeriodRanges(); };
    PeriodHooks().periodRenamed = [](const char* oldName, const char* newName) {
        RiskManager::instance()->renameEventPeriod(QString::fromUtf8(oldName), QString::fromUtf8(newName));
    };
    // The scenario run's own result update.
    ScenarioRunHooks().updateKpis = [] { RiskManager::instance()->updateKpis(); };
}
