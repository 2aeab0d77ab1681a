// Registration of the grids' services with the query core.
#include "dataeditor/dataeditor.h"

#include "dataeditor/cellvalues.h"
#include "dataeditor/querycommands.h"
#include "dataeditor/correctionsreport.h"
#include "dataeditor/editmgtview.h"
#include "dataeditor/exprerror.h"
#include "dataeditor/matrixtable.h"
#include "dataeditor/replaceresults.h"
#include "dataeditor/querywindows.h"
#include "kernel/queries.h"

// Connects the grids to the query core by filling its hooks, then registers the query commands and
// windows; UnregisterDataEditor clears the same hooks and undoes each registration.
void RegisterDataEditor() {
    QueryHooks().refreshCell = UpdateMatrixCell;
    // The core knows a grid only as an untyped pointer, so whatever it passes here must be a
    // MatrixTableWidget; the cast does not check it.
    QueryHooks().endGridEdit = [](void* grid) { static_cast<MatrixTableWidget*>(grid)->endCurrentEdit(); };
    RegisterQueryWindows();
    RegisterQueryCommands();
    // The result windows: replace results, corrections report, edit-management views, expression errors.
    RegisterReplaceResults();
    RegisterCorrectionsReport();
    RegisterEditMgtViewWindow();
    RegisterExprErrorWindow();
}

void UnregisterDataEditor() {
    QueryHooks().refreshCell = nullptr;
    QueryHooks().endGridEdit = nullptr;
    UnregisterQueryWindows();
    UnregisterQueryCommands();
    UnregisterReplaceResults();
    UnregisterCorrectionsReport();
    UnregisterEditMgtViewWindow();
    UnregisterExprErrorWindow();
}
