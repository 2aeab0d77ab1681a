// Internals of the LP index tables shared with their tests: the build without the once-only guard
// and the release of a table built that way.
#pragma once

#include "kernel/lpindex.h"

// Builds a runtime table from a declaration (the steps of LPIndexTableInit without the guard).
LPIndexClassTable* LPIndexBuildTable(const LPIndexClassTable* declaration);
// Releases a table made by LPIndexBuildTable.
void LPIndexFreeTable(LPIndexClassTable* table);
