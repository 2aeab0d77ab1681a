// Saved views: create, name, delete, store the current display state into a view and apply a view
// (which opens and closes blocks), the field and period visibility a view keeps, the saved view and
// selection around operations that open the blocks, and the hiding of the integration fields. The
// model work runs without a display; window steps go through ViewHooks(), null in console mode.
#pragma once

#include <cstdint>

#include "kernel/records.h"

// The window side of the views, registered by the GUI; each null entry is left out.
struct ViewServiceHooks {
    // The network display's origin and scale; false when there is no display.
    bool (*displayState)(int32_t* x, int32_t* y, double* scale) = nullptr;
    // After a view was copied into the root with a display: scale and origin, the view option
    // controls, the display filters, the show/hide fields dialog and the map view.
    void (*viewAssigned)(Root* root, View* view) = nullptr;
    // Then the windows of the views: the view options controls and option buttons, the show/hide
    // fields dialog.
    void (*viewAssignedWindows)(Root* root, View* view) = nullptr;
    // ApplyView: close the data-editor query windows and the show/hide fields dialog.
    void (*closeQueryWindows)() = nullptr;
    void (*dismissShowHideFieldsDialog)() = nullptr;
    // ApplyView with a main window: Map mode for a view stored in Map mode, else Flow mode.
    void (*switchGraphMode)(bool mapMode) = nullptr;
    // ApplyView's last steps: the display's damage, the set browser, the open queries' strings.
    void (*viewApplied)(View* view) = nullptr;
    // A view was deleted: the view dialog refills its list.
    void (*viewDeleted)() = nullptr;
    // True while a save runs with a display (the views then leave the variant tables alone).
    bool (*isSavingModel)() = nullptr;
    // The Yes/No questions of the view commands (a warning box over the main window): true for Yes.
    bool (*askYesNo)(const char* title, const char* text) = nullptr;
};
ViewServiceHooks& ViewHooks();

// The transient view of the saved display state.
constexpr const char* LastViewName = "_viewLast_";
// True for that view.
bool IsLastView(const View* view);
// The empty view an import applies for a moment to open every block.
constexpr const char* UnblockAllViewName = "___unblock_all___";
// True for the views the program makes and deletes again itself (the two above): they get no model
// tree item and no name from the user.
bool IsTransientView(const View* view);
// True for the names of those views: a user's view of such a name would be overwritten and deleted
// by the next save or block operation (or never listed), so new views and renames refuse them.
bool IsTransientViewName(const char* name);

// ---- Views of a root.
// A view named by the trimmed name (null: MakeNewViewName), in Map mode when the graph mode is Map,
// at the head of the root's view list; announced as added.
View* CreateView(Root* root, const char* name);
// The first name no view of the current model has: the translated "New View", then " (n)" from 2.
char* MakeNewViewName();
// Exact name; null when there is none.
View* FindViewByName(Root* root, const char* name);
// Replaces the view's name by a trimmed copy; announced as a field change with the old name. The
// model is modified unless the view is "_viewLast_".
View* SetViewName(Root* root, View* view, const char* name);
// The checks of a rename (the caller trims newName and then calls SetViewName): no view, an empty
// name, a name any view has (the view's own included) or a transient view's name are refused with
// a critical message.
bool RenameView(View* view, const char* newName);
// "Delete View" asked over the main window; false without a view (critical message) or without a
// window to ask in.
bool ConfirmDeleteView(View* view);
// Asks, then stores the current display into the view and marks the document modified.
void SaveCurrentToView(View* view);
// Unlinks and frees the view; the model is modified unless the view is "_viewLast_".
void DeleteView(Root* root, View* view);
// Stores the current display state (options, layout, existing block sets, position, scale, map
// values, visibility) into the view.
void AssignCurrentToView(Root* root, View* view);
// Shows the view: block sets it does not hold are opened (with every block around them), the ones it
// holds are closed again; its options, position, scale and visibility go into the root.
void AssignViewToCurrent(Root* root, View* view);
// The full command to show a view: windows closed, Map or Flow mode, AssignViewToCurrent, refreshes.
void ApplyView(View* view);
// The find and change variants of the field tables follow the standard tables' hidden marks.
void PropagateFieldVisibility();

// ---- Visibility kept by a view.
// The view's period entries and field flag string from the periods and the standard field tables.
void SaveViewVisibility(Root* root, View* view);
// The periods and the standard field tables from the view (Name and Period always shown, an arc
// keeps a label, DemandBkt's cost or revenue rows by ShowProfit when the model has a PlanId).
void RestoreViewVisibility(Root* root, View* view);
// Every period's shown bit (0x10) from its ignore flag.
void SyncPeriodHiddenFlags();
// Marks hidden every field of every node class and of Arc whose label is an integration label.
void HideIntegrationFields();

// ---- The saved view and selection (the block context), around operations that open blocks.
// The display into "_viewLast_", the selection into "_selectedLast_", the marks into "_markedLast_".
void SaveViewAndSelection(Root* root);
// Applies and deletes "_viewLast_" (closing its blocks again) and restores the selection and the
// marks from their sets, deleting them; a missing set clears its flag on every node, arc and bucket.
void RestoreViewAndSelection(Root* root);
// True when RestoreViewAndSelection would clear the selection flag of every bucket before anything
// reads it: no "_viewLast_" to apply and no "_selectedLast_" to restore. A load that ends with it
// leaves its buckets' selection to that walk.
bool RestoreClearsSelection(Root* root);
// The load's end leaves the buckets' part of that clear to its walk over every object, which fetches
// those buckets anyway (millions of records in a large model). Between Begin and End,
// ClearFlagsEverywhere clears the objects' bits at once and only records the bits for the buckets
// of its root. The recorded bits stay on the buckets until TakeDeferredBucketFlags hands them to a
// walk that clears them (0 when none are recorded for that root) or ClearDeferredBucketFlags clears
// them on every bucket; until then nothing may read those bits.
void BeginDeferredBucketFlagClear();
void EndDeferredBucketFlagClear();
uint32_t TakeDeferredBucketFlags(Root* root);
void ClearDeferredBucketFlags();
// The slot an "unblocksets" filled, set aside while an operation of the system's own (a save, a
// solve, an import) brackets its work with the pair above: that bracket fills and empties the same
// slot, and the "reblocksets" that follows must still find what its "unblocksets" kept.
struct KeptBlockContext {
    Root* root = nullptr;
    View* view = nullptr;
    Set* selected = nullptr;
    Set* marked = nullptr;
};
// Takes "_viewLast_", "_selectedLast_" and "_markedLast_" out of the root (none there: nothing kept).
KeptBlockContext SetAsideBlockContext(Root* root);
// Puts back what SetAsideBlockContext took, after the bracket's restore; a slot of the same names
// the bracket left behind is its own and goes first. Empties kept.
void PutBackBlockContext(KeptBlockContext& kept);
// True when "reblocksets" has something to restore: "_viewLast_" is there.
bool HasBlockContext(Root* root);
// Sets the slot aside for the life of one bracket inside a function.
class BlockContextKeeper {
public:
    explicit BlockContextKeeper(Root* root) : kept_(SetAsideBlockContext(root)) {}
    ~BlockContextKeeper() { PutBackBlockContext(kept_); }
    BlockContextKeeper(const BlockContextKeeper&) = delete;
    BlockContextKeeper& operator=(const BlockContextKeeper&) = delete;

private:
    KeptBlockContext kept_;
};
// The names the command files use for the same pair.
inline void SaveBlockContext(Root* root) { SaveViewAndSelection(root); }
inline void RestoreBlockContext(Root* root) { RestoreViewAndSelection(root); }
// While one lives, the views work without the network display (nothing draws).
class ViewDisplayDetached {
public:
    ViewDisplayDetached();
    ~ViewDisplayDetached();
    ViewDisplayDetached(const ViewDisplayDetached&) = delete;
    ViewDisplayDetached& operator=(const ViewDisplayDetached&) = delete;
};

// ---- Every block open while a model-wide change runs (commodity deletion, unit changes).
// Saves the display into the hidden view "   Analogy Set  " and applies a fresh view, opening every
// block; RestoreSavedView applies the saved view again and deletes it.
void SaveViewAndUnblockAll(Root* root);
void RestoreSavedView(Root* root);
