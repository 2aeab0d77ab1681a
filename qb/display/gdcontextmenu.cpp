// The display's context menu: the right press that opens it, the rules that show and hide its
// entries by what is under the pointer, what is selected and the mode, and the entries of the node
// types created last. The entries themselves (texts, order, the window slots they call) are built by
// the main window into GDisplayWidget::contextMenu().
#include "display/gdisplay.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QMenu>

#include "console/graphmode.h"
#include "kernel/modelprofile.h"
#include "kernel/classids.h"
#include "kernel/modelroot.h"
#include "kernel/records.h"
#include "kernel/sets.h"

namespace {

// Set-member walk of the bar-chart test: clears the all-processes flag for a member that is neither
// a Process node nor a Process bucket.
int GdNoteNonProcessCB(void* context, void* member)
{
    const int32_t classId = static_cast<LoadSave*>(member)->classId;
    if (classId != ClassProcess && classId != ClassProcessBkt)
        *static_cast<bool*>(context) = false;
    return 0;
}

bool IsReportMode()
{
    return DisplayHooks().isReportMode && DisplayHooks().isReportMode();
}

bool HasVisibleEntry(const QMenu* menu)
{
    for (QAction* action : menu->actions())
        if (action->isVisible() && !action->isSeparator())
            return true;
    return false;
}

} // namespace

void GDisplayWidget::setActionsVisible(int group, bool visible)
{
    for (QAction* action : menu_.groups[group])
        action->setVisible(visible);
}

void GDisplayWidget::setMenuPress(Node* node, QPoint globalPosition)
{
    menuNode_ = node;
    menuArc_ = nullptr;
    menuPos_ = globalPosition;
}

void GDisplayWidget::openContextMenu(QMouseEvent* e)
{
    if (menu_.menu == nullptr)
        return;
    const int x = static_cast<int>(e->position().x()), y = static_cast<int>(e->position().y());
    // The pick lists chain through the objects' scratch link: start them afresh.
    GdClearPicks(&view_);
    const int32_t n = GdCollectSelectedNodes(&view_);
    const int32_t m = GdCollectSelectedArcs(&view_);
    setMenuPress(GdTrackNodeUnderPoint(&view_, x, y), e->globalPosition().toPoint());
    menuArc_ = GdFindArcAt(&view_, x, y);
    prepareContextMenu(menuNode_, menuArc_, n, m);
    if (menuNode_ != nullptr && menu_.nodeBarChart != nullptr) {
        // Bar charts need a node that is not a Process: the one under the pointer when one node is
        // selected, else some member of the selection.
        bool enabled;
        if (n == 1) {
            enabled = menuNode_->base.base.base.classId != ClassProcess;
        } else {
            bool allProcesses = true;
            Root* root = CurrentModelRoot();
            if (Set* selected = root ? FindSelectedSet(root, MaskSet) : nullptr)
                ForEachSetMember(root->topGraph, selected, GdNoteNonProcessCB, &allProcesses);
            enabled = !allProcesses;
        }
        menu_.nodeBarChart->setEnabled(enabled);
    }
    if (HasVisibleEntry(menu_.menu))
        menu_.menu->popup(menuPos_);
}

void GDisplayWidget::execContextMenuAtPress()
{
    // A menu without a visible entry (the map view with no block) shows nothing.
    if (menu_.menu != nullptr && HasVisibleEntry(menu_.menu))
        menu_.menu->exec(menuPos_);
}

void GDisplayWidget::prepareContextMenu(Node* node, Arc* arc, int32_t n, int32_t m)
{
    if (menu_.menu == nullptr)
        return;
    Root* root = CurrentModelRoot();
    Set* selected = root ? FindSelectedSet(root, MaskSet) : nullptr;
    const bool hasArc = selected != nullptr && SetHasArc(root, selected);
    const bool hasNode = selected != nullptr && SetHasNode(root, selected);
    const bool report = IsReportMode();
    const int graphMode = GraphModeManager::instance()->mode;

    setActionsVisible(GdMenuAll, true);
    setActionsVisible(report ? GdMenuNotReport : GdMenuReportOnly, false);
    if (!hasArc) {
        setActionsVisible(GdMenuArc, false);
        if (report)
            setActionsVisible(GdMenuReportArc, false);
    }
    if (!hasNode) {
        setActionsVisible(GdMenuNode, false);
        if (report)
            setActionsVisible(GdMenuReportNode, false);
    }
    if (!hasArc && !hasNode)
        setActionsVisible(GdMenuAnySelection, false);
    const bool overBlock = node != nullptr && node->base.base.base.classId == ClassBlock;
    if (!(overBlock && n <= 1))
        setActionsVisible(GdMenuBlockImage, false);
    if (node != nullptr || arc != nullptr || n > 0 || m > 0)
        setActionsVisible(GdMenuCreate, false);
    // One selected node, or selected arcs alone, still offer node creation.
    if ((n == 1 && m == 0) || (n == 0 && m > 0))
        setActionsVisible(GdMenuCreate, true);
    if (n < 2)
        setActionsVisible(GdMenuAlign, false);

    // The recent-type entries of the last popup go; this popup's come before the separator.
    for (QAction* action : recentTypeActions_) {
        menu_.menu->removeAction(action);
        delete action;
    }
    recentTypeActions_.clear();
    if (menu_.addNodes != nullptr && menu_.addNodes->isVisible() && graphMode != kGraphModeMap &&
        DisplayHooks().recentNodeTypes) {
        const QStringList types = DisplayHooks().recentNodeTypes();
        for (int i = 0; i < types.size(); ++i) {
            auto* action = new QAction(tr("Add %1 Node").arg(tr(types[i].toUtf8().constData())), menu_.menu);
            action->setData(i);
            connect(action, &QAction::triggered, this, &GDisplayWidget::slotCallNodeUIDialog);
            menu_.menu->insertAction(menu_.recentTypesEnd, action);
            recentTypeActions_.append(action);
        }
    }

    const bool empty = ModelProfileManager::instance()->isModelEmpty();
    auto show = [](QAction* action, bool visible) {
        if (action != nullptr)
            action->setVisible(visible);
    };
    if (!empty) {
        show(menu_.scaleToFit, true);
        if (!report) {
            show(menu_.find, true);
            show(menu_.replace, n + m > 0);
        }
    } else {
        show(menu_.find, false);
        show(menu_.replace, false);
        if (report && menu_.addNodes != nullptr && !menu_.addNodes->isVisible())
            show(menu_.scaleToFit, true);
    }

    if (graphMode == kGraphModeMap) {
        if (n < 1)
            setActionsVisible(GdMenuAll, false);
        setActionsVisible(GdMenuNotMap, false);
    }
}

void GDisplayWidget::slotCallNodeUIDialog()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (action == nullptr || !DisplayHooks().recentNodeTypes)
        return;
    // The list may have changed since the popup: an index outside it creates nothing.
    const int index = action->data().toInt();
    const QStringList types = DisplayHooks().recentNodeTypes();
    if (index < 0 || index >= types.size() || types[index].isEmpty())
        return;
    if (DisplayHooks().unselectAll)
        DisplayHooks().unselectAll();
    if (DisplayHooks().createRecentNodeType)
        DisplayHooks().createRecentNodeType(types[index]);
}
