// The main window's solve commands (whole model, restricted to the selection or a set), the discard
// of the solver's starting basis and the drilldown program run for the display's current node.
#include "shell/gui/mainwindow.h"

#include "console/graphmode.h"
#include "console/log.h"
#include "display/gdisplay.h"
#include "display/map/mapwidget.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/notify.h"
#include "kernel/records.h"
#include "match/matchmgt.h"
#include "shell/gui/messagebox.h"
#include "shell/gui/treepanel.h"
#include "console/messages.h"
#include "solver/solve.h"

#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>

namespace {

// Runs a solve command with the map view's refresh held while it works in Map mode.
template <typename Solve>
void WithMapRefreshSuspended(Solve solve)
{
    MapWidget* map = GraphModeManager::instance()->mode == kGraphModeMap ? MapWidget::existing() : nullptr;
    if (map)
        map->suspendRefresh(true);
    solve();
    if (map)
        map->suspendRefresh(false);
}

} // namespace

void QORBQtMainWindow::slotSolveNow()
{
    if (ModelTreePanelHooks().rememberSelectedItem)
        ModelTreePanelHooks().rememberSelectedItem();
    if (GraphModeManager::instance()->mode == kGraphModeReport) {
        ShowCriticalBox(this, windowTitle(), tr("Solve failed: Can not solve from Smart mode."), tr("OK"), QString(),
                        QString(), 1);
        if (ModelTreePanelHooks().selectRememberedItem)
            ModelTreePanelHooks().selectRememberedItem();
        return;
    }
    WithMapRefreshSuspended([] { PerformAppropriateSolveCB(); });
    if (Root* root = CurrentModelRoot(); root && root->currentPeriod)
        NotifyObjChanged(root->currentPeriod, 1, nullptr);
    if (ModelTreePanelHooks().openAutoOpenReports)
        ModelTreePanelHooks().openAutoOpenReports();
    if (ModelTreePanelHooks().selectRememberedItem)
        ModelTreePanelHooks().selectRememberedItem();
}

void QORBQtMainWindow::slotSolveRestrictedSelectPeriodsApply()
{
    slotSelectAllBuckets();
    WithMapRefreshSuspended([] { SolveRestrictedToSet(0); });
}

void QORBQtMainWindow::slotSolveRestrictedSelected()
{
    WithMapRefreshSuspended([] { SolveRestrictedToSet(0); });
    MatchMGT::instance()->slotApplyActiveMgts();
}

void QORBQtMainWindow::slotSolveRestrictedSet()
{
    WithMapRefreshSuspended([] { SolveRestrictedToSet(1); });
    MatchMGT::instance()->slotApplyActiveMgts();
}

void QORBQtMainWindow::slotDrilldown()
{
    GDisplayWidget* display = DisplayWidget();
    Node* node = display ? display->currentNode() : nullptr;
    const QString program = QProcessEnvironment::systemEnvironment().value(QStringLiteral("ZEL_QB_DRILLDOWN"));
    if (!node || program.isEmpty()) {
        LogPrintf("Drilldown: %s\n", !node ? "no current node" : "ZEL_QB_DRILLDOWN is not set");
        return;
    }
    // The variable is the user's command line (a program and its own words, "sh drill.sh"); the
    // class and the node name follow as two words of their own: no shell sees the name, so a name
    // holding shell syntax stays one argument.
    QStringList words = QProcess::splitCommand(program);
    if (words.isEmpty())
        return;
    const QString executable = words.takeFirst();
    const QStringList arguments{QString::fromUtf8(LSTable()[node->base.base.base.classId].name),
                                QString::fromUtf8(node->name ? node->name : "")};
    const int result = QProcess::execute(executable, words + arguments);
    if (result != 0) {
        const QString line = QStringList{program, arguments[0], arguments[1]}.join(QLatin1Char(' '));
        ShowMessageDialogQString(this, kMessageCritical,
                                 tr("Drilldown script \"%1\" fails with return code %2.").arg(line).arg(result),
                                 nullptr, nullptr, nullptr, nullptr, kMessageDefaultOk, false);
    }
}
