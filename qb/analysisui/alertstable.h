// One tab of the alerts panel: the visible alerts of one category as copies in a table model, sorted
// through a proxy that knows periods and numbers, with the context menu that leads to the alert's node.
#pragma once

#include "kernel/periodnames.h"
#include "scenario/alertmanager.h"

#include <QtCore/QAbstractTableModel>
#include <QtCore/QSortFilterProxyModel>
#include <QtWidgets/QTableView>

#include <optional>
#include <vector>

class QAction;
class QMenu;
struct Node;
class AlertsTableSortFilterProxyModel;

class AlertsTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    AlertsTableModel(int category, QObject* parent = nullptr);
    void setupHeaders();
    void loadAlertType(int alertType);
    void clearAlerts();
    void setProxy(AlertsTableSortFilterProxyModel* proxy) { proxy_ = proxy; }
    // "*" at or beyond 1e20 either way, else fixed with the model's precision.
    static QString formatNumber(double value);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    QStringList headerLabels;
    std::vector<Alert> alerts;
    int category;
    AlertsTableSortFilterProxyModel* proxy_ = nullptr;
};

class AlertsTableSortFilterProxyModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit AlertsTableSortFilterProxyModel(QObject* parent = nullptr);

protected:
    // The period column sorts by the period's position in the model (unknown names after the last).
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    // The periods' positions, taken at a sort's first comparison of the period column and dropped
    // when the next sort begins: the alerts change only by a reset, so every sort starts with a
    // reset or a layout change of the proxy.
    mutable std::optional<PeriodNameIndex> periods_;
};

class AlertsTable : public QTableView {
    Q_OBJECT

public:
    AlertsTable(int category, QWidget* parent = nullptr);
    // Loads the visible alerts of the type (16: all types of the category); the number of rows.
    int loadAlerts(int alertType);
    void clearAlerts();
    AlertsTableModel* alertsModel() const { return model_; }
    QMenu* contextMenu() const { return menu_; }
    QAction* drilldownAction() const { return drilldown_; }
    QAction* multiPeriodAction() const { return multiPeriod_; }
    QAction* singlePeriodAction() const { return singlePeriod_; }
    QAction* barChartAction() const { return barChart_; }
    int selectedRow() const { return selectedRow_; }

public slots:
    void slotDrilldown();
    void slotMultiPeriod();
    void slotSinglePeriod();
    void slotShowBarChart();
    void slotHeaderContextMenu(const QPoint& globalPosition);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

private:
    enum class QueryKind { Multi, Single, BarChart };
    Node* findAlertNode();
    void openQueries(QueryKind kind);

    QMenu* menu_;
    QAction* drilldown_;
    QAction* multiPeriod_;
    QAction* singlePeriod_;
    QAction* barChart_;
    AlertsTableSortFilterProxyModel* proxy_;
    AlertsTableModel* model_;
    int selectedRow_ = -1;
};
