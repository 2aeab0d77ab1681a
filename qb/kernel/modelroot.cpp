// The process-wide reference to the current model root, and the series the solves read from it.
#include "kernel/modelroot.h"

#include "kernel/records.h"

namespace {
Root* g_root = nullptr;
}

Root* CurrentModelRoot() { return g_root; }
void SetCurrentModelRoot(Root* root) { g_root = root; }

SeriesServiceHooks& SeriesHooks() {
    static SeriesServiceHooks hooks;
    return hooks;
}

const char* ModelDemandSeries() {
    if (SeriesHooks().demandSeries) return SeriesHooks().demandSeries();
    return g_root ? g_root->demandSeries : nullptr;
}

const char* ModelSafetyStockSeries() {
    if (SeriesHooks().safetyStockSeries) return SeriesHooks().safetyStockSeries();
    return g_root ? g_root->safetyStockSeries : nullptr;
}
