#include "editors/commodityeditors.h"

#include "dataeditor/cellvalues.h"
#include "editors/currencydialog.h"
#include "editors/riskregistry.h"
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
    SetWindowHooks().showRiskRegistry = [] { RiskListDialogImpl::ShowWidget(RiskListDialogImpl::instance(MainWindow())); };
}
