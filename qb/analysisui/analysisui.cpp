#include "analysisui/analysisui.h"
#include "kernel/queries.h"
#include "views/setqueries.h"
#include "analysisui/scenarioui.h"

#include "analysisui/alertsview.h"
#include "analysisui/barchart.h"
#include "analysisui/kpicharts.h"
#include "console/graphmode.h"
#include "display/gdisplay.h"
#include "display/map/mapwidget.h"
#include "scenario/scenario.h"
#include "shell/gui/analysispanes.h"

namespace {

// Charts, KPI page and alerts panel.
void RegisterChartsKpisAlerts()
{
    AnalysisPaneServiceHooks& h = AnalysisPaneHooks();
    h.buildKpiPage = [](QWidget* parent, QORBQtMainWindow*) -> QWidget* { return new RiskAnalysisWidget(parent); };
    h.buildAlertsView = [](QWidget* parent, QORBQtMainWindow*) -> QWidget* { return new AlertsView(parent); };
    h.showAlertsPage = [] {
        if (AlertsView* v = AlertsView::instance())
            v->showAlertsPage();
    };
    h.showKpiPage = [] {
        if (AlertsView* v = AlertsView::instance())
            v->showKpiPage();
    };
    h.loadAllAlerts = [] {
        if (AlertsView* v = AlertsView::instance())
            v->loadAllAlerts();
    };
    h.clearAllAlerts = [] {
        if (AlertsView* v = AlertsView::instance())
            v->clearAllAlerts();
    };
    h.alertsPageHeight = [] {
        AlertsView* v = AlertsView::instance();
        return v ? v->alertsPageSize().height() : -1;
    };
    // A scenario run and the KPI walk's open blocks paint nothing until they are done.
    scen::ScenarioHooks().suspendDisplay = [](bool suspend) {
        if (GDisplayWidget* display = DisplayWidget())
            display->suspendPainting(suspend);
        if (GraphModeManager::instance()->mode == kGraphModeMap)
            if (MapWidget* map = MapWidget::existing())
                map->suspendRefresh(suspend);
    };
    RegisterBarCharts();
    // The bar charts stand on the query windows' multi-period rows; the set windows offer them too.
    SetBarChartQueryBuilder(CreateQueryMulti);
    SetQueryOpeners().openBarChart = OpenBarChartQueries;
}

} // namespace

void RegisterAnalysisUi()
{
    RegisterScenarioUi();
    RegisterChartsKpisAlerts();
}
