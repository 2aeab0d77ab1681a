// The model tree panel's entries of the main window.
#include "shell/gui/treepanel.h"

ModelTreePanelServiceHooks& ModelTreePanelHooks()
{
    static ModelTreePanelServiceHooks hooks;
    return hooks;
}

void SelectAlertInModelTree(int category)
{
    if (ModelTreePanelHooks().selectAlertItem)
        ModelTreePanelHooks().selectAlertItem(category);
}
