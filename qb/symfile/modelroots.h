// The one way to make and to destroy a model root: every place that replaces a model (new model,
// load, the console's model commands, report items) goes through CreateModelRoot/DestroyModelRoot.
#pragma once

struct Root;

// The steps of a root destruction that belong to the libraries above the command files: the
// report query manager closes the open report query (Report mode) or forgets the main record's
// root (other modes), called only for the current model root (the display lets go of the model
// through BlockHooks().modelDropped first); whether a display exists decides whether the currency
// code table goes with the root.
struct ModelRootServiceHooks {
    void (*currentRootDestroyed)(Root* root) = nullptr;
    bool (*displayExists)() = nullptr;
    // The working model's root was replaced (load, new model): the main document record follows.
    void (*modelRootReplaced)(Root* root) = nullptr;
};
ModelRootServiceHooks& ModelRootHooks();

// A new Root (class 43) in *place, announced as added.
void CreateModelRoot(Root*& place);
// Announces the root's deletion, runs the current-root steps when it is the current model root
// (which is then none), frees its profile, sets, unit tables, indexes and records and deletes it;
// *place is null afterwards. A null *place does nothing.
void DestroyModelRoot(Root*& place);
// True while root, made by CreateModelRoot, has not been destroyed.
bool ModelRootAlive(const Root* root);
// Puts back the current root a command set aside before a step that runs an event loop (a save's
// file dialog, a load's progress): a command run meanwhile may have destroyed it (File > New), and
// then the root that command left current stays.
void RestoreCurrentModelRoot(Root* saved);

// A report's root refers to the model's currencies and risk strategies: the heads of the model
// root's two lists are copied into it, not the objects. A sharing root lets go of them before it is
// destroyed, and so does every sharing root when the model root it shares goes first.
void ShareModelLists(Root* report, Root* model);
// True when root shares a model root's lists (a report's pattern root): the records a file reads into
// it leave the model's currencies and risk strategies alone.
bool SharesModelLists(const Root* root);
// The model root whose lists root shares, when it is still alive; null for a root that shares none.
Root* SharedModelRoot(const Root* root);
// A pattern root that shares a model root's lists is replaced by a new empty root sharing the same
// lists, which becomes the current root; the old one is destroyed. The model root and the model's
// tables are not touched. False, doing nothing, for a root that shares no lists.
bool ReplacePatternRoot(Root* pattern);

class GDisplayWidget;

// A new empty model in place of the current one: load prologue (with the display's window steps when
// one is given), root destroyed and made anew, the model's tables reset, an untitled path, the window
// title, load epilogue, profile, integration fields hidden. The file kind becomes 1.
void ReplaceWithNewModel(GDisplayWidget* display);

// "new": replaces the current model by an empty one (load prologue, root destroyed and made anew,
// the model's tables reset, an untitled path, load epilogue, profile); read into a report's pattern
// root it replaces only that root by an empty one (ReplacePatternRoot). The reader goes on with the
// new root. True.
bool SymNewModel(Root* root, char** args);
