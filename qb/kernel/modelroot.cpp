// The process-wide reference to the current model root, and the series the solves read from it.
#include "kernel/modelroot.h"

#include "kernel/records.h"

namespace {
Root* g_root = nullptr;
void (*g_leaving)(Root*) = nullptr;
}

Root* CurrentModelRoot() { return g_root; }
void SetCurrentModelRoot(Root* root) {
    if (g_root != nullptr && g_root != root && g_leaving != nullptr) g_leaving(g_root);
    g_root = root;
}
void SetRootLeavingHook(void (*leaving)(Root* old)) { g_leaving = leaving; }

const char* RootDemandSeries(const Root* root) { return root ? root->demandSeries : nullptr; }
const char* RootSafetyStockSeries(const Root* root) { return root ? root->safetyStockSeries : nullptr; }
const char* ModelDemandSeries() { return RootDemandSeries(g_root); }
const char* ModelSafetyStockSeries() { return RootSafetyStockSeries(g_root); }
