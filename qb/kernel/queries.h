// Data-editor query records without their windows: cells built from the runtime field tables with
// the column rules, the single-period builder, the open-query list of the root with its lookups,
// refresh walks and teardown, and the class sets the writers and the find engine share. Windows
// join through QueryHooks(); without them a closed query is simply freed.
#pragma once

#include <cstdint>
#include <string>

#include "kernel/records.h"

struct FieldRef;

// The validator run after a user's value was stored: true when the value stands as entered.
// The cell begins like a FieldRef (object, field).
using QueryEditCallback = bool (*)(LoadSave* object, QueryCell* cell, const double* factor);

constexpr int32_t kQueryLimit = 20;
constexpr int kQueryExtensionCells = 8;

// Class sets.
bool BucketHasCostFields(const LoadSave* object);
bool ClassLacksCurrency(int32_t classId);
bool ClassLacksRiskStrategy(int32_t classId);

// Whether new cells get per-class callbacks (off while find-and-replace templates are built) and
// whether every new cell gets DefaultQueryEditCallback.
void EnableQueryEditCallbacks(bool on);
void ForceDefaultQueryEditCallback(bool on);
QueryEditCallback ChooseQueryEditCallback(LoadSave* object);
bool DefaultQueryEditCallback(LoadSave* object, QueryCell* cell, const double* factor);
// The attach-link validators: they correct a changed rate or parts value and report the correction.
bool verifyPALink(LoadSave* object, QueryCell* cell, const double* factor);
bool verifyBlALink(LoadSave* object, QueryCell* cell, const double* factor);
bool verifySepALink(LoadSave* object, QueryCell* cell, const double* factor);

// Fills count cells for one object from the rows of its class and applies the column rules (cost
// and revenue pairs, currency, risk strategy), which write the rows' hidden flags.
void BuildQueryCells(QueryCell* cells, LoadSave* object, QueryEditCallback callback, FieldDesc* rows, int32_t count);
// Field descriptions made for a cell (attach-link columns) carry this access bit.
constexpr uint32_t kFieldMadeForCell = 0x100;
bool IsCellFieldMadeForCell(const QueryCell* cell);

// Builders. The object may be an owner (node, arc, attach link) or one of its buckets. An owner of
// class Node (a find-and-replace template) takes Working's table and gets no bucket part.
QueryNatural* CreateQueryNatural(LoadSave* object);
QuerySingle* CreateQuerySingle(LoadSave* object, bool withExtensions, bool withLinkCells, bool compact);
// The cells of a query record of kind 45 or 46 (null for others).
QueryCell* QueryCells(LoadSave* query, int32_t* count);

// Freeing: the handlers, the extension cells' descriptions, the record (objects cleared first).
void FreeMultiBuckets(LoadSave* query);
void FreeQueryExtensionCells(LoadSave* query);
void FreeQuery(LoadSave* query);

// The open-query list of the current root (newest first).
void LinkOpenQuery(Root* root, Query* query);
int32_t CountOpenQueries(Root* root);
// The query or sub-query showing the object, or null.
LoadSave* GetQuery(LoadSave* query, LoadSave* object);
LoadSave* FindQueryOfObj(LoadSave* object);
void VisitObjsOfQuery(LoadSave* query);
void VisitObjsOfAllQueries();
// Closes the window of a query; without a window the query is freed.
void CloseQuery(Query* query);
void DeleteQueryOfObj(LoadSave* object);
void CloseAllQueries();
// Frees every query of the root's open list (a model teardown or load).
void FreeAllQueries(Root* root);

void UpdateQueryFuncStrings(LoadSave* query);
void UpdateAllQueryFuncStrings();
void UpdateAllQueryData(LoadSave* query);
void UpdateAllOpenQueries();

// The text of a number in grids and period-group values: "*" at or above 1e20, "-*" at or below
// -1e20, else fixed-point with the model's precision; a negative zero shows as "0.0". The cell
// names the field the number belongs to (it may be null).
std::string FormatFieldDouble(double value, const QueryCell* cell);

// Hidden-cell tests of the query windows and of the console.
bool IsQueryCellHidden(const QueryCell* cell, bool allNodeTypes, bool userFields);
bool IsListedCellHidden(const QueryCell* cell);

// The replace in progress: the refresh walks skip their updates meanwhile.
void SetReplaceInProgress(bool on);
bool ReplaceInProgress();

// Window services registered by the GUI; null entries are left out.
struct QueryWindowHooks {
    // Closes and deletes the window; closing frees its query (CloseQuery must not be re-entered).
    void (*closeWindow)(Query* query) = nullptr;
    void (*refreshCell)(QueryCell* cell) = nullptr;
    void (*removeGridRow)(QueryCell* firstCell, int32_t row) = nullptr;
    // A bar chart rebuilt from its query; only when a charted value differs from the one drawn.
    void (*refreshBarChart)(Query* query) = nullptr;
    void (*refreshBarChartIfChanged)(Query* query) = nullptr;
    void (*closeAllEditMgtViews)() = nullptr;
    void (*repaintDisplay)() = nullptr;
    // True when the network display exists.
    bool (*displayExists)() = nullptr;
};
QueryWindowHooks& QueryHooks();
