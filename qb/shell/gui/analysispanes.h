// The main window's side of the KPI chart page and the alerts panel. Their library lives above the
// window and registers the builders and entries here at start-up (RegisterAnalysisUi); without it the
// window keeps labelled placeholders and every entry below does nothing.
#pragma once

class QORBQtMainWindow;
class QWidget;

struct AnalysisPaneServiceHooks {
    // The KPI chart page (a tab widget whose current index is the KPI chart kept by the risk manager)
    // and the alerts panel; the chart page is built first.
    QWidget* (*buildKpiPage)(QWidget* parent, QORBQtMainWindow* window) = nullptr;
    QWidget* (*buildAlertsView)(QWidget* parent, QORBQtMainWindow* window) = nullptr;
    // The panel's pages and contents.
    void (*showAlertsPage)() = nullptr;
    void (*showKpiPage)() = nullptr;
    void (*loadAllAlerts)() = nullptr;
    void (*clearAllAlerts)() = nullptr;
    // The panel's height when its alerts page was last left (-1 before).
    int (*alertsPageHeight)() = nullptr;
};
AnalysisPaneServiceHooks& AnalysisPaneHooks();
