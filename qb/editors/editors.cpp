/*
 * Hands function pointers and captureless lambdas to the main window, the display, the period code
 * and the association windows, so those layers can open editors through their hooks. The bodies
 * hold no state: each looks up the dialog, model or graph when it runs, so registering needs none
 * of them to exist yet. The remaining editors are joined by two further registration calls in the
 * same pass.
 */
#include "editors/editors.h"

#include <QtGui/QAction>

#include "display/gdisplay.h"
#include "editors/association.h"
#include "editors/commodityeditors.h"
#include "editors/copyperiod.h"
#include "editors/fixunfix.h"
#include "editors/nodedialog.h"
#include "editors/perioddialog.h"
#include "editors/publishdialog.h"
#include "kernel/associations.h"
#include "kernel/modelroot.h"
#include "kernel/periods.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/messagebox.h"
#include "shell/gui/slotbodies.h"

namespace {

// The graph the network display shows, else the model's top graph.
Graph* DisplayedGraph()
{
    // Asked at each call, so a menu entry acts on the graph shown at that moment; null when there
    // is neither a displayed graph nor a model.
    if (GDisplayWidget* display = DisplayWidget(); display && display->graph())
        return display->graph();
    Root* root = CurrentModelRoot();
    return root ? root->topGraph : nullptr;
}

// Nodes, their split and splice, periods with their groups, fix/unfix and copy of period data,
// and the node associations.
void RegisterNodePeriodEditors()
{
    using W = QORBQtMainWindow;
    QORBQtMainWindow::nodeUIDialogFactory = [] { return static_cast<QDialog*>(MainWindowNodeUIDialog()); };
    SetWindowSlotBody(&W::slotNodeUI, [](W*, QAction*) {
        NodeUIDialog* dialog = MainWindowNodeUIDialog();
        dialog->show();
        dialog->raise();
    });
    DisplayHooks().createRecentNodeType = CreateRecentNodeType;
    SetWindowSlotBody(&W::slotPeriodUI, [](W*, QAction*) { OpenPeriodDialog(); });
    // One hook serves both period dialogs, so a change to the period list reaches each through a
    // single call.
    PeriodHooks().refreshPeriodLists = [] {
        CopyPeriodUIDialogImpl::refreshPeriodLists();
        FixUnfixPeriodUIDialogImpl::refreshPeriodList();
    };
    SetWindowSlotBody(&W::slotDefineNodeTable, [](W* window, QAction*) {
        if (!CurrentModelRoot())
            return;
        AssocTableUI dialog(CurrentModelRoot(), window, nullptr, true);
        RunDialog(&dialog);
    });
    SetWindowSlotBody(&W::slotManageNodeAssociations,
                      [](W*, QAction*) { OpenAssociationsForSelected(DisplayedGraph()); });
    SetWindowSlotBody(&W::slotQueryManageMenu, [](W*, QAction* entry) {
        // The class number travels in the menu entry's data; a call without an entry does nothing.
        if (entry)
            OpenAssociationsForSelectedByClass(DisplayedGraph(), entry->data().toInt());
    });
    AssociationWindowServiceHooks& assoc = AssociationWindowHooks();
    assoc.removeRow = RemoveAssociationRow;
    assoc.close = CloseAssociationWindow;
    assoc.refresh = RefreshAssociationWindow;
}

}  // namespace

void RegisterEditors()
{
    RegisterNodePeriodEditors();
    RegisterReferenceDataEditors();
    RegisterPublishWindows();
}
