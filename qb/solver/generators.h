// The class method 6 and 7 bodies of supply, demand and stock (costs, bounds and balance rows), and
// the costs, bounds and data corrections of controller, limiter, blender and separator nodes.
// InstallMatrixGenMethods puts them into the class table; the other node types' bodies are the
// gen_* families' (InstallNodeFamilyGenerators).
#pragma once

struct GenContext;
struct LoadSave;

int SupplyCostsAndBounds(GenContext* context, LoadSave* node);
int SupplyConstraints(GenContext* context, LoadSave* node);
int DemandCostsAndBounds(GenContext* context, LoadSave* node);
int DemandConstraints(GenContext* context, LoadSave* node);
int StockCostsAndBounds(GenContext* context, LoadSave* node);
int StockConstraints(GenContext* context, LoadSave* node);

int ControllerCostsAndBounds(GenContext* context, LoadSave* node);
int LimiterCostsAndBounds(GenContext* context, LoadSave* node);
int BlenderCostsAndBounds(GenContext* context, LoadSave* node);
int SeparatorCostsAndBounds(GenContext* context, LoadSave* node);
