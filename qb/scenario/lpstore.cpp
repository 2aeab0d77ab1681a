// The stored LP solution and the period freezing of the unplanned-event solves (RiskManager's
// clearSavedSolution, saveSolution and fixPeriodsBeforeStart), and their registration with the solve.
#include "scenario/lpstore.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "kernel/lpindex.h"
#include "kernel/modelroot.h"
#include "kernel/classids.h"
#include "kernel/ls.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "kernel/walkers.h"
#include "scenario/riskmanager.h"
#include "solver/lpsolver.h"
#include "solver/matgen.h"
#include "solver/solve.h"

QString unplannedStartPeriod;

namespace {

std::vector<double> g_savedSolution;

// Where each stored value came from: the bucket (by serial number) and the index field of its
// column. The next matrix numbers its columns afresh, and an event's import file that adds an arc
// or a node moves the columns of the buckets that were there before; the freezing therefore finds a
// bucket's value through its own entry here, never through the column it has now.
struct StoredColumn {
    uint64_t bucket;
    uint32_t member;
    int32_t column;
};
std::vector<StoredColumn> g_storedColumns;  // ordered by bucket, then member

bool StoredBefore(const StoredColumn& a, const StoredColumn& b) {
    return a.bucket != b.bucket ? a.bucket < b.bucket : a.member < b.member;
}

Period* NextPeriodOf(Period* p) { return reinterpret_cast<Period*>(p->base.base.base.next); }

int32_t ColumnOf(const LoadSave* bucket, const LPIndexDesc& entry) {
    int32_t column = -1;
    std::memcpy(&column, reinterpret_cast<const char*>(bucket) + entry.member, sizeof column);
    return column;
}

// The bucket chains whose columns make up the plan of one node or arc: its own, and for a node
// those of its attach links, which carry its flows.
template <class Fn>
void ForEachPlanChain(LoadSave* owner, Fn&& fn) {
    fn(GetFirstBucket(owner));
    if (ObjIsA(owner, ClassNode))
        for (AttachLink* l = FirstAttachLink(reinterpret_cast<Node*>(owner)); l; l = NextAttachLink(l))
            fn(GetFirstBucket(reinterpret_cast<LoadSave*>(l)));
}

// Walk callback of saveSolution: notes the column of every LP column entry of the object's buckets.
int NoteStoredColumns(void*, void* object) {
    if (object == nullptr) return 0;
    ForEachPlanChain(static_cast<LoadSave*>(object), [](LoadSave* first) {
        for (LoadSave* b = first; b != nullptr; b = reinterpret_cast<Link*>(b)->next) {
            const LPIndexTable& table = GetLPIndexTable(b->classId);
            for (uint32_t i = 0; i < table.count; ++i) {
                const LPIndexDesc& entry = table.entries[i];
                if (entry.kind != LPIndexColumn) continue;
                const int32_t column = ColumnOf(b, entry);
                if (column < 0 || static_cast<size_t>(column) >= g_savedSolution.size()) continue;
                g_storedColumns.push_back({b->serial, entry.member, column});
            }
        }
    });
    return 0;
}

// The stored value of one column entry of a bucket; null when the bucket had no such column when
// the values were stored (it is newer, or the problem did not reach it).
const double* StoredValue(const LoadSave* bucket, const LPIndexDesc& entry) {
    const StoredColumn key{bucket->serial, entry.member, -1};
    const auto it = std::lower_bound(g_storedColumns.begin(), g_storedColumns.end(), key, StoredBefore);
    if (it == g_storedColumns.end() || it->bucket != key.bucket || it->member != key.member) return nullptr;
    return &g_savedSolution[static_cast<size_t>(it->column)];
}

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
            const int32_t column = ColumnOf(b, entry);
            if (column < 0) continue;
            // A bucket without a stored value (new since the values were stored) is left free.
            const double* value = StoredValue(b, entry);
            if (value == nullptr) continue;
            LPChangeBounds(column, *value, *value);
        }
    }
}

}  // namespace

void RiskManager::clearSavedSolution() {
    g_savedSolution.clear();
    g_storedColumns.clear();
}

bool RiskManager::saveSolution() {
    clearSavedSolution();
    const int columns = LPGetColumnCount();
    if (columns <= 0) return false;
    g_savedSolution.assign(static_cast<size_t>(columns), 0.0);
    // After a solve that stored nothing (an infeasible event) the problem still holds its last
    // point, which is no plan: the past must not be frozen at it.
    if (!GetSolveState().solveSucceeded) return false;
    // The buckets still hold the columns of the problem whose values are stored.
    if (Root* root = CurrentModelRoot(); root != nullptr) {
        ForEachNodeAndArc(root->topGraph, NoteStoredColumns, nullptr);
        std::sort(g_storedColumns.begin(), g_storedColumns.end(), StoredBefore);
    }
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
    ForEachPlanChain(static_cast<LoadSave*>(object),
                     [&](LoadSave* first) { FixChain(first, root->firstPeriod, start); });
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
