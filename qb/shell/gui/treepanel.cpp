// The model tree panel's entries of the main window.
#include "shell/gui/treepanel.h"

#include "console/hooks.h"
#include "shell/gui/mainwindow.h"

// Links the model tree panel and the main window in both directions: the window reaches the panel
// through one shared table of function pointers, and the panel reaches the window through
// forwarders that look it up again on each call, so no window pointer is kept here.
ModelTreePanelServiceHooks& ModelTreePanelHooks()
{
    // Constructed on the first call, so code that registers entries during static initialisation
    // still finds a finished table.
    static ModelTreePanelServiceHooks hooks;
    return hooks;
}

void SelectAlertInModelTree(int category)
{
    if (ModelTreePanelHooks().selectAlertItem)
        ModelTreePanelHooks().selectAlertItem(category);
}

void WindowRestoreModelView()
{
    if (QORBQtMainWindow* window = MainWindow())
        window->restoreModelView();
}

void WindowFormatBlock()
{
    if (QORBQtMainWindow* window = MainWindow())
        window->slotFormatBlock();
}

void WindowCopySelection(int how)
{
    if (QORBQtMainWindow* window = MainWindow())
        window->slotCopyMenu(how);
}

void WindowDeleteSelectedNodes()
{
    if (QORBQtMainWindow* window = MainWindow())
        window->slotDeleteNode();
}

void WindowOpenPeriodDialog()
{
    if (QORBQtMainWindow* window = MainWindow())
        window->slotPeriodUI();
}

void WindowSelectPeriodGroup(const QString& name)
{
    if (QORBQtMainWindow* window = MainWindow())
        window->setPeriodGroupLevel(name);
}

void WindowRefreshPeriodGroupList(const QString& name)
{
    if (QORBQtMainWindow* window = MainWindow())
        window->refillPeriodGroupLevelCombo(name);
}
