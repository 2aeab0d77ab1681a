// What runs around every load, import and save of a model command file: the load and save prologue
// and epilogue, the save flags the windows test, the list of blocks a save expanded, and the cost
// update that also runs before a solve. Every function accepts a null display (the console).
#pragma once

#include <vector>

class GDisplayWidget;
struct Root;
struct Set;

// Before the reader runs: importing keeps the model's currencies and risk strategies.
void LoadProlog(GDisplayWidget* display, Root* root, const char* name, bool importing);
// After the reader: node order by position, set indexes and precisions, the default currency, costs.
void LoadEpilog(GDisplayWidget* display, Root* root, const char* name);
// Before the writer: the save-in-progress flag, blocks expanded, lists in name order.
void SaveProlog(GDisplayWidget* display, Root* root, const char* name);
// After the writer: the model is not modified, the save-in-progress flag is cleared. written tells
// the window steps whether the file was put in place (only a written file joins the recent files).
void SaveEpilog(GDisplayWidget* display, Root* root, const char* name, bool written = true);

// Gives the display the model's graph with its stored origin and scale; nothing without a display.
void ShowModelInDisplay(GDisplayWidget* display, Root* root);
// Repaints the main window and the display, its painting resumed; nothing without a display.
void RepaintDisplay(GDisplayWidget* display);

// The revenue and risk fix-ups, the zero currency rates and, when update holds, the costs in the base
// currency and the model's cost totals.
void UpdateModelCosts(bool update);

// Before a save: true when two nodes, or a node and a set (block sets aside), share a key in its first
// MaxStringLength characters; a node's key is its Integration ID when given (not empty or
// "undefined"), else its name. names gets each clashing node's name once (the names belong to the
// nodes). In Report mode with file kind 2 arcs are compared by name too.
bool FindDuplicateNodeNames(Root* root, std::vector<const char*>* names);

// True between a SaveProlog and its SaveEpilog when a display exists: view operations leave the views.
bool IsSavingModel();
void SetSavingModel(bool saving);
// True from the start of SaveProlog to SaveEpilog, or to a failed write.
bool IsSaveInProgress();
void SetSaveInProgress(bool saving);

// Steps of the libraries above the command files (the solver), registered at start-up and run in
// registration order: at the end of every LoadEpilog (loads and imports), and when a model load
// replaces the model (ResetModelTables).
using SymLoadStep = void (*)();
void AddLoadEpilogStep(SymLoadStep step);
void AddModelLoadResetStep(SymLoadStep step);

// What a load step of a library above the command files is told: the arguments of the LoadProlog or
// LoadEpilog it runs in (importing is false in LoadEpilog) and whether the graph mode is Report.
struct SymLoadContext {
    GDisplayWidget* display;
    Root* root;
    const char* name;  // the file name, or null
    bool importing;
    bool reportMode;
};
using SymLoadHook = void (*)(const SymLoadContext& context);

// The load steps of the libraries above the command files (alerts, scenarios and events, KPIs), each
// added by its owner at start-up and run in registration order. A step tests its own conditions
// (Report mode, file kind, "Last Solved", an "imp" name). Their writer steps are save places of
// SymSaveModel (AddSymSaveStep, symsave.h).
struct SymLoadSaveHooks {
    // The end of LoadProlog, after the currencies and risk strategies: alerts cleared and their
    // configurations reset, the scenario tree of a model kind rebuilt.
    std::vector<SymLoadHook> loadProlog;
    // The end of LoadEpilog, after the open queries were refreshed: alerts regenerated, the event
    // period ranges and the KPIs of a solved model.
    std::vector<SymLoadHook> loadEpilog;
};
SymLoadSaveHooks& LoadSaveHooks();
// True when name ends in "imp", compared case-sensitively (".imp.gz" does not): such a load is an
// import that neither recomputes costs by default nor refreshes alerts and KPIs.
bool IsImpFileName(const char* name);

// Empties the process-wide tables that belong to the model (units, the risk strategy list, the
// currency code table, the reader's caches, and the registered steps such as the corrections log),
// so that nothing of the previous model reaches the next. Run by a model load between destroying
// the old root and reading the new one, with the new root current.
void ResetModelTables();

// The sets of the blocks SaveProlog expanded, in order of expansion (outer blocks first); the writer
// closes them again and writes their block lines, inner blocks first.
std::vector<Set*>& ExpandedBlocks();

// A root without currencies gets the "Default Currency" (ResetCurrencies); outside Report mode a base
// currency code the root names but does not define gets its "Base Default Currency". The root must
// be the current one; null does nothing.
void GiveDefaultCurrencies(Root* root, bool reportMode);
