// The risk registry: the model's risk strategies (name, description, Risk Multiple, Risk Addition) on
// a working copy reloaded from the risk list at every show and written back by OK; "No Risk" stays
// first and fixed. Also the look-up of a strategy's users in the set browser.
#pragma once

#include <QtCore/QAbstractTableModel>
#include <QtWidgets/QDialog>

#include <string>
#include <vector>

class QPushButton;
class QTableView;
class DoubleValidatorDelegate;

struct RiskRecord {
    QString name;
    QString description;
    QString originalName;  // the name the model's nodes and arcs hold
    double riskMultiple = 1.0;
    double riskAddition = 0.0;
};

class RiskTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RiskTableModel(QObject* parent) : QAbstractTableModel(parent) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    // The working copy again from the risk list.
    void reload();
    // Writes the working copy through the risk list into the model (renames reach nodes and arcs).
    void applyToModel();
    bool containsName(const QString& text) const;
    QString originalName(const QModelIndex& index) const;

signals:
    void validationError(const QString& text);

private:
    std::vector<RiskRecord> rows_;
};

class RiskListDialogImpl : public QDialog {
    Q_OBJECT
public:
    // The one registry, created with the parent on first use.
    static RiskListDialogImpl* instance(QWidget* parent);
    // The registry when it was created; null otherwise.
    static RiskListDialogImpl* existing();
    RiskListDialogImpl(QWidget* parent, Qt::WindowFlags flags = {});
    ~RiskListDialogImpl() override;

    void setPrecision(int decimals);
    static void ShowWidget(QWidget* widget);
    QString newRiskStrategyName() const;

    RiskTableModel* tableModel() const { return model_; }
    QTableView* table() const { return table_; }
    QPushButton* showAssociatedButton() const { return showButton_; }
    QPushButton* deleteButton() const { return deleteButton_; }
    QPushButton* addButton() const { return addButton_; }
    QPushButton* okButton() const { return okButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }

public slots:
    void showAssociatedNodesAndArcs();
    void deleteRiskStrategy();
    void appendNewRiskStrategy();
    void commitRiskStrategy();
    void cancelRiskStrategy();
    void slotValidationError(const QString& text);
    void slotTableSelectionChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTableView* table_;
    RiskTableModel* model_;
    QPushButton* showButton_;
    QPushButton* deleteButton_;
    QPushButton* addButton_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
    DoubleValidatorDelegate* multipleDelegate_;
    DoubleValidatorDelegate* additionDelegate_;
};

// Runs the registry modally (the one dialog, created with the parent on first use).
void OpenRiskRegistry(QWidget* parent);

// Fills the link set "Risk Name: <name>" (an earlier one replaced) with every arc and every node of a
// costed type whose Risk Strategy is the name and shows it in the set browser, which shows the
// registry again when it closes. Without users: "No associated nodes and arcs for the %1 risk." and
// false.
bool ShowRiskAssociations(const std::string& name);
