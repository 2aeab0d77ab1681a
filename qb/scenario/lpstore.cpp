// The stored LP solution and the period freezing of the unplanned-event solves (RiskManager's
// clearSavedSolution, saveSolution and fixPeriodsBeforeStart), and their registration with the solve.
#include "scenario/lpstore.h"

#include <cstring>
#include <vector>

#include "kernel/lpindex.h"
#include "kernel/modelroot.h"
#include "kernel/classids.h"
#include "kernel/ls.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "scenario/riskmanager.h"
#include "solver/lpsolver.h"
#include "solver/matgen.h"
#include "solver/solve.h"

QString unplannedStartPeriod;

namespace {

std::vector<double> g_savedSolution;

Period* NextPeriodOf(Period* p) { return reinterpret_cast<Period*>(p->base.base.base.next); }

// Fixes the columns of one bucket chain whose period comes before the start period. The chain and
// the root's period list are walked side by side.
void FixChain(LoadSave* first, Period* firstPeriod, const QByteArray& start) {
    Period* period = firstPeriod;
    for (LoadSave* b = first; b != nullptr && period != nullptr;
         b = reinterpret_cast<Link*>(b)->next, period = NextPeriodOf(period)) {
        if (period->name != nullptr && start == period->name) return;
        const LPIndexTable& table = GetLPIndexTable(b->classId);
        for (uint32_t i = 0; i < table.count; ++i) {
            const LPIndexDesc& entry = table.entries[i];
            if (entry.kind != LPIndexColumn) continue;
            int32_t column = -1;
            std::memcpy(&column, reinterpret_cast<const char*>(b) + entry.member, sizeof column);
            // A column the stored solution does not reach (the problem grew) is left free.
            if (column < 0 || static_cast<size_t>(column) >= g_savedSolution.size()) continue;
            const double value = g_savedSolution[static_cast<size_t>(column)];
            LPChangeBounds(column, value, value);
        }
    }
}

}  // namespace

void RiskManager::clearSavedSolution() { g_savedSolution.clear(); }

bool RiskManager::saveSolution() {
    g_savedSolution.clear();
    const int columns = LPGetColumnCount();
    if (columns <= 0) return false;
    g_savedSolution.assign(static_cast<size_t>(columns), 0.0);
    int status = 0;
    double objective = 0.0;
    std::vector<double> x(static_cast<size_t>(columns), 0.0);
    if (GetSolution(GetLPSolver(), &status, &objective, x.data(), nullptr, nullptr, nullptr) != 0) return false;
    g_savedSolution = std::move(x);
    return true;
}

const std::vector<double>& RiskManager::savedSolution() const { return g_savedSolution; }

int RiskManager::fixPeriodsBeforeStart(void*, void* object) {
    if (object == nullptr || unplannedStartPeriod.isNull()) return 0;
    Root* root = CurrentModelRoot();
    if (root == nullptr) return 0;
    const QByteArray start = unplannedStartPeriod.toUtf8();
    LoadSave* owner = static_cast<LoadSave*>(object);
    FixChain(GetFirstBucket(owner), root->firstPeriod, start);
    // The flows on a node's attach links are columns of its plan too.
    if (ObjIsA(owner, ClassNode))
        for (AttachLink* l = FirstAttachLink(reinterpret_cast<Node*>(owner)); l; l = NextAttachLink(l))
            FixChain(GetFirstBucket(reinterpret_cast<LoadSave*>(l)), root->firstPeriod, start);
    return 0;
}

void RegisterScenarioRunSolveHooks() {
    SolveHooks().solvingUnplannedEvents = [] {
        const RiskManager* risk = RiskManager::instance();
        return risk->scenarioRunning && risk->solvingUnplannedEvents;
    };
    SolveHooks().fixPeriodsBeforeStart = RiskManager::fixPeriodsBeforeStart;
    GenerationHooks().scenarioRunFlags = [] {
        const RiskManager* risk = RiskManager::instance();
        return GenerationServiceHooks::ScenarioRunFlags{risk->scenarioRunning, risk->solvingUnplannedEvents};
    };
}
