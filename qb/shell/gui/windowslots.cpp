// The main window's window-command slots: new, open, save, the report saves, fit and zoom,
// Properties, help and the baseline.
#include "shell/gui/mainwindow.h"
#include "shell/gui/treepanel.h"

#include "console/graphmode.h"
#include "console/log.h"
#include "kernel/modelroot.h"
#include "kernel/queries.h"
#include "match/findresults.h"
#include "match/matchmgt.h"
#include "match/querymanager.h"
#include "shell/gui/fitzoom.h"
#include "shell/gui/properties.h"
#include "shell/gui/windowcommands.h"
#include "solver/baseline.h"
#include "symfile/filekind.h"

// Turns the main window's commands into calls on the model, report, view and baseline code,
// holding no state of its own. What the slots share lives elsewhere: the graph mode, the current
// model root and the display widget, which can be null and is tested before use. Slots that change
// what is drawn do their work first and ask for a repaint last. The order before a save matters
// too, since the root and the commodity filter are settled before the file is written.
void QORBQtMainWindow::slotSelection(NASelection) {}

void QORBQtMainWindow::slotClear()
{
    // Flow mode is set before the new-model command runs, so it stays set even if the user cancels
    // at a save prompt.
    GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
    NewModelCB();
}

void QORBQtMainWindow::slotLoadSym()
{
    GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
    OpenModelCB();
    // OpenModelCB returns no result, so the KPIs are refreshed after a cancelled or failed open as
    // well.
    updateShownKpis();
}

void QORBQtMainWindow::slotLoadSmt(QString& path)
{
    path = OpenReportCB();
}

void QORBQtMainWindow::slotSaveSym()
{
    LogPrintf("slotSaveSym: initializing");
    const int mode = GraphModeManager::instance()->mode;
    // In flow mode the main record decides which model is saved: if it holds root A while B is
    // current, A becomes current first. Without a main record, or with a null root in it, the
    // current root stays.
    if (mode == kGraphModeFlow)
        if (Root* root = ModelQueryManager::instance()->mainRecord() ? ModelQueryManager::instance()->mainRecord()->root
                                                                    : nullptr;
            root && root != CurrentModelRoot())
            SetCurrentModelRoot(root);
    LogPrintf("slotSaveSym: turnoff filter");
    // Only the first hook is tested for being set, so code that installs commodityFilterActive
    // must install turnOffCommodityFilter with it.
    if (ModelTreePanelHooks().commodityFilterActive && ModelTreePanelHooks().commodityFilterActive())
        ModelTreePanelHooks().turnOffCommodityFilter();
    LogPrintf("slotSaveSym: calling Save_FlowMode");
    Save_FlowMode(mode == kGraphModeReport, false);
    LogPrintf("slotSaveSym: finished calling Save_FlowMode");
    if (GDisplayWidget* display = DisplayWidget())
        display->update();
    LogPrintf("slotSaveSym: finished");
}

void QORBQtMainWindow::slotSaveAsSym()
{
    LogPrintf("slotSaveAsSym: initializing");
    // As for Save: the filter's display flags are not the model's, and the file must not keep them.
    if (ModelTreePanelHooks().commodityFilterActive && ModelTreePanelHooks().commodityFilterActive())
        ModelTreePanelHooks().turnOffCommodityFilter();
    LogPrintf("slotSaveAsSym: calling Save_FlowMode");
    Save_FlowMode(GraphModeManager::instance()->mode == kGraphModeReport, true);
    LogPrintf("slotSaveAsSym: finished calling Save_FlowMode");
    if (GDisplayWidget* display = DisplayWidget())
        display->update();
    LogPrintf("slotSaveAsSym: finished");
}

void QORBQtMainWindow::slotSaveMgt(QString& path)
{
    // The path goes in as the report's present name and comes back as the name it was saved under,
    // empty when cancelled or not written.
    path = SaveReportFile(kFileKindReport, path, false);
    if (GDisplayWidget* display = DisplayWidget())
        display->update();
}

void QORBQtMainWindow::slotSaveAsMgt(QString& path)
{
    path = SaveReportAs(kFileKindReport, path);
    if (GDisplayWidget* display = DisplayWidget())
        display->update();
}

void QORBQtMainWindow::slotScaleToFit()
{
    FitViewToNodes(0, false);
}

void QORBQtMainWindow::slotScaleSelectedArcsNodes()
{
    FitViewToNodes(-1, false);
}

void QORBQtMainWindow::slotMagnify()
{
    ZoomToSelectedNodes(false);
}

void QORBQtMainWindow::slotScaleList()
{
    ZoomToSelectedNodes(false);
}

void QORBQtMainWindow::slotPropertiesUI()
{
    ShowPropertiesDialog(this);
}

void QORBQtMainWindow::slotHelpUI()
{
    // The viewer is null while QORBHOME is not set, and it is passed on untested, so
    // OpenHelpDocument must accept null.
    OpenHelpDocument(GetHelpViewer());
}

void QORBQtMainWindow::slotSetBaseline()
{
    SetModelBaseline(CurrentModelRoot());
    // The baseline is set even without a display; with one, the filters run again before the
    // repaint so that it shows their new result.
    if (GDisplayWidget* display = DisplayWidget()) {
        GdApplyDisplayFilters(&display->view());
        display->update();
    }
}

void QORBQtMainWindow::slotRestoreBaseline()
{
    RestoreModelBaseline(CurrentModelRoot());
    if (GDisplayWidget* display = DisplayWidget()) {
        GdApplyDisplayFilters(&display->view());
        display->update();
    }
}

void QORBQtMainWindow::slotCancelQuery()
{
    CloseAllQueries();
}

void QORBQtMainWindow::slotApplyMgts()
{
    MatchMGT::instance()->slotApplyActiveMgts();
}

namespace {

void RepaintAfterFix()
{
    if (GDisplayWidget* display = DisplayWidget())
        display->update();
}

} // namespace

void QORBQtMainWindow::slotUnfixAll()
{
    UnfixAll();
    RepaintAfterFix();
}

void QORBQtMainWindow::slotFixSelected()
{
    FixObjects(kFixScopeSelection);
    RepaintAfterFix();
}

void QORBQtMainWindow::slotUnfixSelected()
{
    UnfixObjects(kFixScopeSelection);
    RepaintAfterFix();
}

void QORBQtMainWindow::slotFixSelectPeriodsApply()
{
    // The buckets must be selected first because FixObjects works on the selection as it stands
    // when called; the earlier selection is not put back here.
    slotSelectAllBuckets();
    FixObjects(kFixScopeSelection);
    RepaintAfterFix();
}

void QORBQtMainWindow::slotUnfixSelectPeriodsApply()
{
    slotSelectAllBuckets();
    UnfixObjects(kFixScopeSelection);
    RepaintAfterFix();
}
