/*
 * Connects the reference-data dialogs to the main window, the grid, the tree and the set browser
 * by storing callbacks in their slot bodies and hook tables. Nothing opens while
 * RegisterReferenceDataEditors runs; a callback does its work only when its slot or hook is
 * called. The commodity filter functions are handed over the same way.
 */
#include "editors/commodityeditors.h"

#include "dataeditor/cellvalues.h"
#include "editors/attachpoints.h"
#include "editors/commodityfilter.h"
#include "editors/commoditylistdialog.h"
#include "editors/currencydialog.h"
#include "editors/riskregistry.h"
#include "editors/uomnames.h"
#include "groups/commoditylist.h"
#include "kernel/blocks.h"
#include "kernel/setwindows.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/slotbodies.h"

#include "console/hooks.h"

void RegisterReferenceDataEditors()
{
    using W = QORBQtMainWindow;
    SetWindowSlotBody(&W::slotCurrencyQuery, [](W* window, QAction*) { OpenCurrencyDialog(window); });
    SetWindowSlotBody(&W::slotRiskAdjustedCostQuery, [](W* window, QAction*) { OpenRiskRegistry(window); });
    GridOpeners().openCurrencyTable = [](QWidget* parent) { OpenCurrencyDialog(parent); };
    GridOpeners().openRiskRegistry = [](QWidget* parent) { OpenRiskRegistry(parent); };
    // The set browser closing after a strategy's users were shown: the registry again.
    SetWindowSlotBody(&W::slotCommodityUI, [](W*, QAction*) { ShowCommodityUIDialog(nullptr, false, nullptr); });
    SetWindowSlotBody(&W::slotNodeAttachPointsUI, [](W* window, QAction*) { ShowAttachPointsDialog(window); });
    SetWindowSlotBody(&W::slotUnitofMeasureList, [](W* window, QAction*) { OpenUomNameList(window); });
    CommodityListHooks().applyCommodityFilter = ApplyCommodityFilter;
    TreeHooks().addToCommodityFilterBlockSet = AddToCommodityFilterBlockSet;
    TreeHooks().commodityFilterBlockSet = CommodityFilterBlockSet;
    // The hook takes no argument, so true is fixed here: the set is deleted from the model as well
    // as forgotten.
    TreeHooks().forgetCommodityFilterBlockSet = [] { ForgetCommodityFilterSet(true); };
    // MainWindow() and the dialog instance are looked up at each call, not at registration.
    SetWindowHooks().showRiskRegistry = [] { RiskListDialogImpl::ShowWidget(RiskListDialogImpl::instance(MainWindow())); };
}
