// Data-editor query records without their windows: cells built from the runtime field tables with
// the column rules, the single-period builder, the open-query list of the root with its lookups,
// refresh walks and teardown, and the class sets the writers and the find engine share. Windows
// join through QueryHooks(); without them a closed query is simply freed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// The attach-link columns of a Process, Blender or Separator query (2 compact, else 4 or 3): field
// descriptions of their own, no object.
void BuildProcessLinkCells(bool compact, QueryCell* cells, LoadSave* node, QueryEditCallback callback);
void BuildBlenderLinkCells(bool compact, QueryCell* cells, LoadSave* node, QueryEditCallback callback);
void BuildSeparatorLinkCells(bool compact, QueryCell* cells, LoadSave* node, QueryEditCallback callback);
// Chooses where a Name (nodes), From or To (arcs) cell takes its text: the association keys while the
// root shows them and the node has a record, else the stored name or the arc's end texts.
void UpdateQueryCellNameField(QueryCell* cell);
// The association key that a cell chosen so shows (valid until the next call), or null.
const char* QueryCellKeyText(const QueryCell* cell);

// Builders. The object may be an owner (node, arc, attach link) or one of its buckets. An owner of
// class Node (a find-and-replace template) takes Working's table and gets no bucket part.
QueryNatural* CreateQueryNatural(LoadSave* object);
QuerySingle* CreateQuerySingle(LoadSave* object, bool withExtensions, bool withLinkCells, bool compact);
// One row per element (owner plus current bucket, no Period column). Nodes sort by name, arcs by
// CompareArcsForQuery (the chain is sorted in place); null when no row comes out.
QueryTable* CreateQueryTable(std::vector<LoadSave*>& chain);
// qsort comparison of two arc references: name (unnamed first), commodity, From, To, as bytes.
int CompareArcsForQuery(const void* a, const void* b);
// The rows of a multi-period query over the object's buckets of the shown periods (selected bit);
// with none the query (whose baseQuery exists) is deleted and null returned.
QueryMulti* BuildMultiPeriodRows(LoadSave* object, QueryMulti* query);
// A multi-period query with its base part and rows; null when no period is shown.
QueryMulti* CreateQueryMulti(LoadSave* object);
// A bar chart over the query: its rows' change handlers give way to one with the query as its
// context, so that a change of a charted record redraws the chart.
void RegisterBarChartRows(QueryMulti* query);
// True when the object has a bucket in a shown period.
bool HasShownBucket(LoadSave* object);
// Base = the node with its current bucket; one row per attach link (Blender: inputs, Separator:
// outputs), in the node's attach order, which is sorted for good. Null without such links.
QueryProcess* CreateQueryProcess(Node* node);
// Base = the node; one row per shown period: the node's bucket, then the current link's bucket.
QueryMultiPeriodMultiCommodity* CreateQueryMultiCommodity(Node* node);
void BuildMultiCommodityRows(Node* node, QueryMultiPeriodMultiCommodity* query);
// Deletes every row of a table, multi-period, process or multi-commodity query.
void RemoveQueryRows(LoadSave* query);
// The model period at the bucket's position (the first when the bucket is the first).
Period* GetBucketPeriod(const void* bucket);

// The cells of a query record of kind 45 or 46 (null for others).
QueryCell* QueryCells(LoadSave* query, int32_t* count);

// Freeing: the handlers, the extension cells' descriptions, the record (objects cleared first).
void FreeMultiBuckets(LoadSave* query);
void FreeQueryExtensionCells(LoadSave* query);
void FreeQuery(LoadSave* query);
// Deletes a query that is not on the open list, with its rows and base part.
void DeleteQueryTree(LoadSave* query);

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
// True when 20 or more queries are open; CheckQueryLimit also shows
// "Cannot have more than 20 queries at one time. Please close some.".
bool IsQueryLimitReached();
bool CheckQueryLimit();
// Stores the windows' positions in their records (a window at (0, 0) keeps the stored one).
void SaveQueryWindowPositions(Root* root);
// The cell of the query that shows the field at the address of the object, when shown; else null.
QueryCell* GetQueryField(LoadSave* query, LoadSave* object, const void* fieldAddress);
// Frees every query of the root's open list (a model teardown or load).
void FreeAllQueries(Root* root);

void UpdateQueryFuncStrings(LoadSave* query);
// Both do nothing while the network display does not exist.
void UpdateAllQueryFuncStrings();
void UpdateQueryFuncStringsOfObj(LoadSave* object);
void UpdateAllQueryData(LoadSave* query);
void UpdateAllOpenQueries();

// The text of a number in grids and period-group values: "*" at or above 1e20, "-*" at or below
// -1e20, else fixed-point with the model's precision; a negative zero shows as "0.0". The cell
// names the field the number belongs to (it may be null).
std::string FormatFieldDouble(double value, const QueryCell* cell);

// Hidden-cell tests of the query windows and of the console.
bool IsQueryCellHidden(const QueryCell* cell, bool allNodeTypes, bool userFields);
bool IsListedCellHidden(const QueryCell* cell);

// A batch of stores into query cells (a paste of many cells): meanwhile the refresh of every open
// query that the field checks ask for after each store (UpdateAllOpenQueries) and the queries'
// change handler's refresh of their computed texts (name sources, computed cells) wait for the end
// of the outermost batch, which does each once; done at every stored cell, they walked every cell of
// every open window once per pasted cell. Nestable.
void BeginQueryStoreBatch();
void EndQueryStoreBatch();
struct QueryStoreBatch {
    QueryStoreBatch() { BeginQueryStoreBatch(); }
    ~QueryStoreBatch() { EndQueryStoreBatch(); }
    QueryStoreBatch(const QueryStoreBatch&) = delete;
    QueryStoreBatch& operator=(const QueryStoreBatch&) = delete;
};

// The replace in progress: the refresh walks skip their updates meanwhile.
void SetReplaceInProgress(bool on);
bool ReplaceInProgress();

// Window services registered by the GUI; null entries are left out.
struct QueryWindowHooks {
    // Closes and deletes the window; closing frees its query (CloseQuery must not be re-entered).
    void (*closeWindow)(Query* query) = nullptr;
    void (*refreshCell)(QueryCell* cell) = nullptr;
    void (*removeGridRow)(QueryCell* firstCell, int32_t row) = nullptr;
    // Finishes the open cell edit of a query's grid (`Query::grid`), so that its text reaches the cell.
    void (*endGridEdit)(void* grid) = nullptr;
    // A table or process query whose cells were all refreshed from their buckets: at a period-group
    // tab its window shows the group's values again.
    void (*refreshGroupValues)(Query* query) = nullptr;
    // A bar chart rebuilt from its query; only when a charted value differs from the one drawn.
    void (*refreshBarChart)(Query* query) = nullptr;
    void (*refreshBarChartIfChanged)(Query* query) = nullptr;
    void (*closeAllEditMgtViews)() = nullptr;
    void (*repaintDisplay)() = nullptr;
    // True when the network display exists.
    bool (*displayExists)() = nullptr;
    // The parent of the limit message (the main window).
    void* (*messageParent)() = nullptr;
    // The window's screen position; false without a window.
    bool (*windowPosition)(Query* query, int32_t* x, int32_t* y) = nullptr;
};
QueryWindowHooks& QueryHooks();
