#include "views/views.h"

#include <algorithm>

#include <QtCore/QCoreApplication>


#include "console/hooks.h"
#include "display/gdisplay.h"
#include "groups/commoditylist.h"
#include "kernel/blocks.h"
#include "kernel/classids.h"
#include "kernel/queries.h"
#include "kernel/modelroot.h"
#include "kernel/periods.h"
#include "kernel/setwindows.h"
#include "kernel/views.h"
#include "match/findresults.h"
#include "match/matchmgt.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/slotbodies.h"
#include "solver/solve.h"
#include "symfile/symprolog.h"
#include "dataeditor/replaceresults.h"
#include "views/findreplace.h"
#include "views/maplegend.h"
#include "views/setbrowser.h"
#include "views/setcalc.h"
#include "views/setdialog.h"
#include "views/setqueries.h"
#include "views/viewdialog.h"
#include "views/showhidefields.h"
#include "views/viewoptions.h"

namespace {

QWidget* DisplayParent()
{
    return DisplayWidget() ? static_cast<QWidget*>(DisplayWidget()) : static_cast<QWidget*>(MainWindow());
}

void RepaintAfterFix()
{
    if (GDisplayWidget* display = DisplayWidget())
        display->update();
}

// The window steps of a load: before it the view dialog hides and the browser forgets its set;
// after it the dialogs are made and filled for the new model and the accumulator is emptied.
void LoadPrologStep(const SymLoadContext& context)
{
    // Also in console loads: the shown set belongs to the model being replaced.
    ForgetSetBrowserSet();
    if (context.display)
        CloseViewUIDialog();
}

void LoadEpilogStep(const SymLoadContext& context)
{
    if (!context.display || !MainWindow())
        return;
    InitSetUIDialogAfterLoad(DisplayParent(), context.root);
    RefreshSetBrowserAfterLoad();
    CreateViewUIDialog(DisplayParent());
    // The list may still name the views of the model the load replaced: a model without views
    // announces none that would refill it.
    if (ViewUIDialog* dialog = ExistingViewUIDialog())
        dialog->setFilterAndRefill(QString());
    ClearSetCalcAfterLoad(MainWindow());
}

void WindowStarted()
{
    InitSetUIDialogAfterLoad(DisplayParent(), CurrentModelRoot());
    RefreshSetBrowserAfterLoad();
    CreateViewUIDialog(DisplayParent());
    ClearSetCalcAfterLoad(MainWindow());
}

void SuspendWindows(bool hide)
{
    ShowSetUIDialog(hide);
    SuspendSetBrowser(hide);
}

} // namespace

void RegisterViews()
{
    RegisterFindReplace();
    RegisterViewOptions();
    RegisterShowHideFields();
    // The set windows seen from below.
    SetWindowServiceHooks& set = SetWindowHooks();
    set.refreshSetBrowser = RefreshSetBrowserImpl;
    set.refreshSetBrowserForClassSet = RefreshSetBrowserForClassSetImpl;
    set.refreshSetBrowserIfShown = RefreshSetBrowserIfShownImpl;
    set.openSetBrowser = OpenSetBrowserImpl;
    set.refreshSetUIDialog = RefreshSetUIDialogImpl;
    set.selectSetInSetUIDialog = SelectSetInSetUIDialogImpl;
    set.selectedUISet = GetSelectedUISetImpl;
    set.suspendSetWindows = SuspendWindows;
    set.afterSave = [] { InitSetUIDialogAfterSave(DisplayParent(), CurrentModelRoot()); };
    set.windowStarted = WindowStarted;
    set.windowExiting = DeleteSetUIDialog;

    PeriodHooks().refreshSetBrowser = RefreshSetBrowser;
    TreeHooks().hideSetBrowser = [](int hide) { SuspendSetBrowser(hide != 0); };
    CommodityListHooks().refreshSetBrowser = RefreshSetBrowser;
    SolveHooks().selectedUISet = GetSelectedUISet;
    SetChosenSetProvider(GetSelectedUISet);
    ReportScenarioHooks().chosenSet = GetSelectedUISet;
    ReportScenarioHooks().displayExists = [] { return DisplayWidget() != nullptr; };
    ViewHooks().viewDeleted = [] {
        if (ViewUIDialog* dialog = ExistingViewUIDialog())
            dialog->setFilterAndRefill(QString());
    };
    LoadSaveHooks().loadProlog.push_back(LoadPrologStep);
    LoadSaveHooks().loadEpilog.push_back(LoadEpilogStep);

    // The replace results' rows open as the browser's rows do.
    SetReplaceResultsOpener([](const ReplaceResultsRow& r, int kind) {
        SetElementRow row;
        row.type = r.arc ? QCoreApplication::translate("QObject", "Arc") : r.type;
        row.name = r.name;
        row.fromName = r.from;
        row.toName = r.to;
        row.commodityName = r.commodity;
        row.period = r.period;
        row.periodIndex = r.periodIndex;
        row.fromMatchRecord = r.attachPoint;
        OpenQueriesOfReplacedObject(row, kind);
    });

    // The data editor's multi-period and table windows (the bar charts register from above).
    SetQueryOpeners().openMultiPeriod = OpenMultiPeriodQueries;
    SetQueryOpeners().openTableAtPeriod = [](const QueryObjectList& list, uint32_t periodIndex) {
        // A table holds one class: the nodes go class by class in class order, the process kinds to
        // their own single-period windows as the Query menu does; at the window limit the message
        // shows once and nothing more opens.
        std::vector<int32_t> classes;
        for (LoadSave* n : list.nodes)
            if (std::find(classes.begin(), classes.end(), n->classId) == classes.end()) classes.push_back(n->classId);
        std::sort(classes.begin(), classes.end());
        for (int32_t cls : classes) {
            if (CheckQueryLimit()) return;
            QueryObjectList group;
            for (LoadSave* n : list.nodes)
                if (n->classId == cls) group.nodes.push_back(n);
            if (cls == ClassProcess || cls == ClassBlender || cls == ClassSeparator) OpenSinglePeriodQueries(group);
            else OpenTableQueryAtPeriod(group.nodes, static_cast<int>(periodIndex));
        }
        // The arcs after the nodes go quietly when the nodes filled the limit; asked alone they
        // are told.
        if (!list.arcs.empty() && (list.nodes.empty() || !IsQueryLimitReached()))
            OpenTableQueryAtPeriod(list.arcs, static_cast<int>(periodIndex));
    };

    RegisterMapLegend();
    // View Options' "&Edit Legend..." runs the key editor.
    ViewOptionsDialogImpl::runMapLegendKeyEditor = [](QWidget* parent) { RunMapLegendKeyEditor(parent); };

    // The main window's entries.
    SetWindowSlotBody(&QORBQtMainWindow::slotSetUI,
                      [](QORBQtMainWindow* window, QAction*) { ShowSetUIDialogFromWindow(window); });
    SetWindowSlotBody(&QORBQtMainWindow::slotViewUI,
                      [](QORBQtMainWindow*, QAction*) { ShowViewUIDialog(DisplayParent()); });
    SetWindowSlotBody(&QORBQtMainWindow::slotFixSet, [](QORBQtMainWindow*, QAction*) {
        FixObjects(kFixScopeChosenSet);
        RepaintAfterFix();
    });
    SetWindowSlotBody(&QORBQtMainWindow::slotUnfixSet, [](QORBQtMainWindow*, QAction*) {
        UnfixObjects(kFixScopeChosenSet);
        RepaintAfterFix();
    });
}
