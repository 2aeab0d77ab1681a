// The model root that is current: the one the operations without a root argument work on (set
// lists, unit tables of all commodities). Null while no model exists.
#pragma once

struct Root;

Root* CurrentModelRoot();
void SetCurrentModelRoot(Root* root);
// Called with the current root before another root (or none) becomes current.
void SetRootLeavingHook(void (*leaving)(Root* old));

// The demand and safety-stock series a solve plans with: the root's "Demand Series" and "Safety Stock
// Series" texts (the risk manager writes them before every solve). The one reader of each text for the
// solver, the storage checks and the risk manager; null for a null root or a root without the text.
const char* RootDemandSeries(const Root* root);
const char* RootSafetyStockSeries(const Root* root);
// The same of the current root.
const char* ModelDemandSeries();
const char* ModelSafetyStockSeries();
