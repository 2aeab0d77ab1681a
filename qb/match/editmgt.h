// Edit-management views: for one node or arc, the single-period queries over its match, label and
// output records (with their eight extension texts) and over the object itself, kept in a list of open
// views, one per object. The window that shows them joins through EditMgtHooks(); the field-visibility
// snapshot the views take is here for the dialogs to reuse.
#pragma once

#include <vector>

#include "kernel/records.h"

struct EditMgtView {
    QuerySingle* matchQuery;
    LoadSave* matchRecord;
    QuerySingle* labelQuery;
    LoadSave* labelRecord;
    QuerySingle* objectQuery;
    QuerySingle* outputQuery;
    LoadSave* outputRecord;
    LoadSave* object;
};

// The window of a view, registered by the GUI: openWindow makes and shows it (the view's
// "Properties of %1" window); closeWindow closes it and deletes it once its close was handled. A window
// closed by the user runs CloseEditMgtView itself.
struct EditMgtWindowHooks {
    void* (*openWindow)(EditMgtView* view, void* parent) = nullptr;
    void (*closeWindow)(void* window) = nullptr;
};
EditMgtWindowHooks& EditMgtHooks();

// The object's view, opened when it has none.
EditMgtView* OpenEditMgtView(void* mainWindow, Root* root, LoadSave* object);
// Closes the view's windows, frees its queries and the view; the object keeps its records.
void CloseEditMgtView(EditMgtView* view);
// Closes every open view (over a copy of the list, since each close changes it).
void CloseAllEditMgtViews();
void AppendEditMgtView(EditMgtView* view);
void RemoveEditMgtView(EditMgtView* view);
const std::vector<EditMgtView*>& OpenEditMgtViews();
// Registers CloseAllEditMgtViews with the query services (all query windows closed).
void RegisterEditMgtViews();

// Snapshot of the hidden marks of every field of every class of the current field-table variant, and
// its restore into the current variant.
void SaveFieldVisibility();
void RestoreFieldVisibility();
