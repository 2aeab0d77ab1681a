// The panel under the network display: the alerts page (one tab of alerts per category, the count in
// the tab title) and the KPI page (the KPI table). One panel per main window.
#pragma once

#include <QtWidgets/QScrollArea>

class AlertsTable;
class KpisTable;
class QLabel;
class QTabWidget;

class AlertsView : public QScrollArea {
    Q_OBJECT

public:
    explicit AlertsView(QWidget* parent = nullptr);
    ~AlertsView() override;

    // The panel of the main window, or null.
    static AlertsView* instance();

    void loadAllAlerts();
    void loadCategoryAlerts(int category, int alertType, bool selectTab);
    void clearAllAlerts();
    void showAlertsPage();
    void showKpiPage();
    static QString categoryTabTitle(int category, int count);

    QTabWidget* tabWidget() const { return tabs_; }
    AlertsTable* table(int category) const;
    KpisTable* kpisTable() const { return kpiTable_; }
    int page() const { return page_; }
    QSize alertsPageSize() const { return alertsPageSize_; }

public slots:
    void alertCategoryTabChanged(int category);

private:
    QTabWidget* tabs_ = nullptr;
    KpisTable* kpiTable_ = nullptr;
    QLabel* title_ = nullptr;
    int page_ = 0;
    QSize alertsPageSize_{-1, -1};
};
