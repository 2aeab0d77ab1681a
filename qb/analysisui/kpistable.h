// The KPI table of the alerts panel's KPI page: one row per scenario included in the KPIs, one column
// per shown KPI, rebuilt from the risk manager on every signal it listens to; a double click on a
// scenario name picks its chart colour.
#pragma once

#include <QtCore/QAbstractTableModel>
#include <QtCore/QMap>
#include <QtCore/QSortFilterProxyModel>
#include <QtCore/QStringList>
#include <QtWidgets/QTableView>

#include <vector>

class KpisTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit KpisTableModel(QObject* parent = nullptr);
    // Rebuilds the rows and columns from the risk manager and resets the model.
    void reload();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QStringList headerLabels;
    QMap<QString, std::vector<QString>> scenarioValues;
    QStringList scenarioNames;
};

// Sort rule by column position: names as text, amounts as numbers (a text that does not convert
// after every number), percentages as text without their " %".
class KpiTableSortFilterProxyModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit KpiTableSortFilterProxyModel(QObject* parent = nullptr) : QSortFilterProxyModel(parent) {}

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

class KpisTable : public QTableView {
    Q_OBJECT

public:
    explicit KpisTable(QWidget* parent = nullptr);
    KpisTableModel* tableModel() const { return model_; }

public slots:
    void setScenarioChartColorSlot(const QModelIndex& index);
    void loadKpisDataSlot() { model_->reload(); }
    void changeKpisChartSlot(int) { model_->reload(); }
    void updateScenarioDataSlot(const QString&) { model_->reload(); }
    void removeChartScenarioSlot(const QString&) { model_->reload(); }
    void scenarioRenamedInModelSlot(const QString&, const QString&) { model_->reload(); }
    void newScenarioInModelSlot(const QString&) { model_->reload(); }
    void duplicateScenarioInModelSlot(const QString&) { model_->reload(); }
    void updateShownKpisSlot() { model_->reload(); }

private:
    KpiTableSortFilterProxyModel* proxy_;
    KpisTableModel* model_;
};
