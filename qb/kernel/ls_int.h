// Internals of the object system shared by its source files and its tests: the table builder
// behind LSInit, the process-wide walk state and the object pointer hash.
#pragma once

#include "kernel/ls.h"

// Builds a runtime class table from a static list with the given allocators (the steps of LSInit
// without the once-only guard). Aborts on the set-up errors LSInit reports.
SysDesc* LSBuildTable(const SysDesc* list, const LSAllocators& allocators);

