// Registration of the grids' services with the query core.
#include "dataeditor/dataeditor.h"

#include "dataeditor/cellvalues.h"
#include "dataeditor/querycommands.h"
#include "dataeditor/querywindows.h"
#include "kernel/queries.h"

void RegisterDataEditor() {
    QueryHooks().refreshCell = UpdateMatrixCell;
    RegisterQueryWindows();
    RegisterQueryCommands();
}

void UnregisterDataEditor() {
    QueryHooks().refreshCell = nullptr;
    UnregisterQueryWindows();
    UnregisterQueryCommands();
}
