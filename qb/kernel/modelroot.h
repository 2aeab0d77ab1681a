// The model root that is current: the one the operations without a root argument work on (set
// lists, unit tables of all commodities). Null while no model exists.
#pragma once

struct Root;

Root* CurrentModelRoot();
void SetCurrentModelRoot(Root* root);

// The demand and safety-stock series the solves use: the risk manager's (registered at start-up,
// it sits above the kernel and the solver), else the current root's "Demand Series" and "Safety Stock
// Series" texts. Null when the model has none.
struct SeriesServiceHooks {
    const char* (*demandSeries)() = nullptr;
    const char* (*safetyStockSeries)() = nullptr;
};
SeriesServiceHooks& SeriesHooks();
const char* ModelDemandSeries();
const char* ModelSafetyStockSeries();
