// The query windows the set windows open for a set's or a browser row's nodes and arcs. The
// single-period windows are the data editor's; the multi-period, table-at-a-period and bar-chart
// openers are registered by the libraries that build those windows (null: the entries that need
// them are disabled, and a row asking for them opens nothing).
#pragma once

#include <cstdint>

#include "dataeditor/querywindows.h"

struct SetQueryOpenerHooks {
    void (*openMultiPeriod)(const QueryObjectList& list) = nullptr;
    void (*openBarChart)(const QueryObjectList& list) = nullptr;
    // Table windows of the objects at the period (index in the model's period list).
    void (*openTableAtPeriod)(const QueryObjectList& list, uint32_t periodIndex) = nullptr;
};
SetQueryOpenerHooks& SetQueryOpeners();

// The single-period windows: the table at the period when registered, else the objects' own
// single-period windows (which show the current period).
void OpenSetQueriesSingle(const QueryObjectList& list, uint32_t periodIndex);
// False when the kind's opener is not registered (nothing opened).
bool OpenSetQueriesMulti(const QueryObjectList& list);
bool OpenSetQueriesBarChart(const QueryObjectList& list);
