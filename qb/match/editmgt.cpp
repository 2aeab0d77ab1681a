// Edit-management views: opening builds the four queries of an object under their field-table
// variants with the visibility marks saved around it; closing tears them down in order.
#include "match/editmgt.h"

#include <algorithm>
#include <cstdint>

#include "console/graphmode.h"
#include "kernel/fields.h"
#include "kernel/fieldvariants.h"
#include "kernel/matchrecords.h"
#include "kernel/queries.h"

namespace {

// The static lives inside the function, so the list is built on first use whatever the start-up
// order of other files. It is returned by reference: append, remove and clear all change this one
// list.
std::vector<EditMgtView*>& Views() {
    static std::vector<EditMgtView*> views;
    return views;
}

// Outer index is the class, inner index the field row, one hidden byte per row. There is one
// snapshot, not a stack, so a second save overwrites the first.
std::vector<std::vector<uint8_t>>& Snapshot() {
    static std::vector<std::vector<uint8_t>> snapshot;
    return snapshot;
}

// A null query gives a null record, so the callers can pass queries that were not created.
LoadSave* Q(QuerySingle* query) { return query != nullptr ? &query->base.base.base.base : nullptr; }

// A record query with its extension cells: every cell takes the default edit callback; ordinary
// cells get the hidden mark 1, the extension cells 2.
QuerySingle* RecordQuery(LoadSave* record, int32_t kind) {
    // The field list chosen by kind holds just while the query is created; the pop brings back the
    // caller's list. The forced edit callback is switched off again for the same reason.
    PushFieldList();
    UseFieldList(kind);
    ForceDefaultQueryEditCallback(true);
    QuerySingle* query = CreateQuerySingle(record, true, false, false);
    ForceDefaultQueryEditCallback(false);
    PopFieldList();
    int32_t count = 0;
    QueryCell* cells = QueryCells(Q(query), &count);
    // The extension cells are the last kQueryExtensionCells ones. With 20 cells and 8 extensions,
    // cells 0 to 11 get 1 and cells 12 to 19 get 2. A count of 0 marks nothing.
    for (int32_t i = 0; i < count; ++i) cells[i].markWord = i < count - kQueryExtensionCells ? 1 : 2;
    return query;
}

void* WindowOf(QuerySingle* query) { return query != nullptr ? query->base.base.window : nullptr; }

}  // namespace

// Both hooks start as null and are tested before use, so views can be opened and closed with no
// window registered.
EditMgtWindowHooks& EditMgtHooks() {
    static EditMgtWindowHooks hooks;
    return hooks;
}

void SaveFieldVisibility() {
    FieldClassEntry* tables = CurrentFieldTables();
    // Without current tables the earlier snapshot stays as it was.
    if (tables == nullptr) return;
    auto& snapshot = Snapshot();
    snapshot.resize(ClassCount);
    for (int32_t c = 0; c < ClassCount; ++c) {
        const FieldTable* t = tables[c].table;
        // A class without a table gets an empty row, which keeps the outer index equal to the
        // class id.
        snapshot[c].assign(t != nullptr ? t->count : 0, 0);
        for (uint32_t k = 0; t != nullptr && k < t->count; ++k) snapshot[c][k] = t->rows[k].hidden;
    }
}

void RestoreFieldVisibility() {
    FieldClassEntry* tables = CurrentFieldTables();
    auto& snapshot = Snapshot();
    // The size test makes a restore before the first save do nothing.
    if (tables == nullptr || snapshot.size() != static_cast<size_t>(ClassCount)) return;
    for (int32_t c = 0; c < ClassCount; ++c) {
        FieldTable* t = tables[c].table;
        // The variant restored into may have a different number of rows than the one saved, so the
        // index is bounded by both.
        for (uint32_t k = 0; t != nullptr && k < t->count && k < snapshot[c].size(); ++k) t->rows[k].hidden = snapshot[c][k];
    }
}

const std::vector<EditMgtView*>& OpenEditMgtViews() { return Views(); }

void AppendEditMgtView(EditMgtView* view) { Views().push_back(view); }

void RemoveEditMgtView(EditMgtView* view) {
    auto& views = Views();
    auto it = std::find(views.begin(), views.end(), view);
    if (it != views.end()) views.erase(it);
}

EditMgtView* OpenEditMgtView(void* mainWindow, Root* root, LoadSave* object) {
    if (root == nullptr || object == nullptr) return nullptr;
    for (EditMgtView* v : Views())
        if (v->object == object) return v;
    // The braces set all members to null, which the close code relies on when it tests for missing
    // queries and windows.
    auto* view = new EditMgtView{};
    view->object = object;
    view->matchRecord = GetOrCreateObjMatchRecord(root, object);
    view->labelRecord = GetOrCreateObjLabelRecord(root, object);
    view->outputRecord = GetOrCreateObjOutputRecord(root, object);
    for (LoadSave* record : {view->matchRecord, view->labelRecord, view->outputRecord})
        GetOrCreateRecordExtensions(root, record);
    // This must come before the queries are built, since the marks saved here are written back
    // into three variants below.
    SaveFieldVisibility();
    view->objectQuery = CreateQuerySingle(object, false, false, false);
    view->outputQuery = RecordQuery(view->outputRecord, FieldListMatch);
    view->matchQuery = RecordQuery(view->matchRecord, FieldListMatch);
    view->labelQuery = RecordQuery(view->labelRecord, FieldListText);
    // Just the match query carries the window. The hook runs after all four queries are set, but
    // before the view is in the open list.
    if (EditMgtHooks().openWindow != nullptr && view->matchQuery != nullptr)
        view->matchQuery->base.base.window = EditMgtHooks().openWindow(view, mainWindow);
    if (view->matchQuery != nullptr) LinkOpenQuery(root, &view->matchQuery->base.base);
    SetDocumentModified(true);
    AppendEditMgtView(view);
    // A restore writes into whichever variant is current, so each switch needs its own restore.
    // The standard list comes last and so stays selected.
    UseMatchFieldList();
    RestoreFieldVisibility();
    UseChangeFieldList();
    RestoreFieldVisibility();
    UseStandardFieldList();
    RestoreFieldVisibility();
    return view;
}

void CloseEditMgtView(EditMgtView* view) {
    if (view == nullptr) return;
    RemoveEditMgtView(view);
    for (QuerySingle* q : {view->objectQuery, view->matchQuery, view->labelQuery, view->outputQuery}) {
        void* window = WindowOf(q);
        if (window == nullptr) continue;
        // The pointer is cleared before the hook runs, so code reached from closeWindow no longer
        // finds a window on this query.
        q->base.base.window = nullptr;
        if (EditMgtHooks().closeWindow != nullptr) EditMgtHooks().closeWindow(window);
    }
    // Extension cells are released while their queries still exist. The object query is left out
    // because it was not built by RecordQuery.
    for (QuerySingle* q : {view->matchQuery, view->labelQuery, view->outputQuery}) FreeQueryExtensionCells(Q(q));
    for (QuerySingle* q : {view->outputQuery, view->objectQuery, view->matchQuery, view->labelQuery}) FreeQuery(Q(q));
    VisitObjsOfAllQueries();
    delete view;
}

void CloseAllEditMgtViews() {
    const std::vector<EditMgtView*> views = Views();
    for (EditMgtView* v : views) CloseEditMgtView(v);
    Views().clear();
}

void RegisterEditMgtViews() { QueryHooks().closeAllEditMgtViews = CloseAllEditMgtViews; }
