// The engine started with every GUI library registered, in the order the whole program needs (the
// model tree before the engine's start, the windows after it): for the programs that drive the full
// GUI beside the tests (the screenshot writer, the GUI walk, the display benchmark).
#pragma once

#include "analysisui/analysisui.h"
#include "dataeditor/dataeditor.h"
#include "editors/editors.h"
#include "engine/startup.h"
#include "solverui/solverui.h"
#include "tree/modelobjecttree.h"
#include "views/views.h"

// False when the engine did not start.
inline bool StartEngineWithEveryGuiLibrary()
{
    RegisterModelTreePanel();
    if (InitModelEngine() != 1)
        return false;
    RegisterDataEditor();
    RegisterSolverUi();
    RegisterViews();
    RegisterAnalysisUi();
    RegisterEditors();
    return true;
}
