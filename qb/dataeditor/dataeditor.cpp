// Registration of the grids' services with the query core.
#include "dataeditor/dataeditor.h"

#include "dataeditor/cellvalues.h"
#include "kernel/queries.h"

void RegisterDataEditor() { QueryHooks().refreshCell = UpdateMatrixCell; }

void UnregisterDataEditor() { QueryHooks().refreshCell = nullptr; }
