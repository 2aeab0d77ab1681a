// The Query menu's property commands (the main window's query slots get their bodies here).
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/records.h"

// kind -1: the selected top-level nodes; 0: with the members of Blocks; 1: the given nodes with the
// members of Blocks; 2: the given nodes only. classFilter 0 takes every class.
void OpenNodeTableQueries(int32_t classFilter, int kind, const std::vector<LoadSave*>& given);
// Tables per class for the selected nodes, then, below the limit, one for the selected arcs.
void OpenArcNodeTableQueries();
// Multi-period windows for the selected nodes with Block members, of the class unless it is 0.
void OpenClassMultiPeriodQueries(int32_t classId);

void RegisterQueryCommands();
void UnregisterQueryCommands();
