// The analysis panes' entries of the main window.
#include "shell/gui/analysispanes.h"

AnalysisPaneServiceHooks& AnalysisPaneHooks()
{
    static AnalysisPaneServiceHooks hooks;
    return hooks;
}
