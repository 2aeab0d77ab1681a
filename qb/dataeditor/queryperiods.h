// Periods, links and visibility of the open queries: the period shown by table and process windows,
// the link shown by multi-commodity windows, the tab callbacks, and the rebuilds after the shown
// periods, the current period, the period-group level or the shown fields change.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/records.h"

class MatrixTableWidget;

// Shows period position index (-1: the model's current period) in a table or process query. A
// position without a period is ignored.
void SetTableQueryPeriod(Query* query, int index);
// Shows link index in a multi-commodity query and retitles its window.
void SelectQueryLink(QueryMultiPeriodMultiCommodity* query, int index);
// Fills the unit combo of a multi-commodity window with the units of link index's commodity.
void FillUnitCombo(QueryMultiPeriodMultiCommodity* query, int index);
// After the shown periods, the current period or the level changed (only at level "All").
void UpdateQueryPeriodTabs();
// Rebuilds a multi-period query's rows; with no period shown the query's window closes.
void RebuildMultiQuery(QueryMulti* query);
void RebuildMultiQueries();
void RebuildAllQueryWindows();
// After a cell of a table or process row was refreshed from its bucket: at a period-group tab of its
// window the cell shows the group's value again, as the whole row does after SetTableQueryPeriod.
void RefreshCellGroupValue(MatrixTableWidget* grid, const QueryCell* cell);
bool IsCurrentPeriodActive();
QString GetPeriodGroupNameAt(int index);

// The tab callbacks, with the query record as context.
int32_t periodTabCount(void* query);
int32_t periodTabCurrent(void* query);
std::string periodTabName(void* query, int32_t index);
// periodTabName of every tab, from one walk of the periods.
std::vector<std::string> periodTabNames(void* query);
void periodTabSelect(void* query, int32_t index);
int32_t linkTabCount(void* query);
int32_t linkTabCurrent(void* query);
std::string linkTabName(void* query, int32_t index);
void linkTabSelect(void* query, int32_t index);

// The names of the periods the show/hide fields dialog hides; PruneHiddenPeriodList drops the names
// of periods that are gone and sets the ignore flag of every period named.
QStringList& HiddenPeriodList();
void PruneHiddenPeriodList();
// A renamed period's entry in the hidden list takes its new name.
void RenameHiddenPeriod(const char* oldName, const char* newName);
