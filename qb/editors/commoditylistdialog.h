// The commodity list: every non-reserved commodity, found by name, description and family masks,
// edited in place, added, duplicated and deleted, with a unit-of-measure button per row; in group
// mode it only picks commodities for the model tree's chosen group.
#pragma once

#include <QtWidgets/QDialog>

#include <vector>

class CommodityTableModel;
class QItemSelection;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QTableView;

class CommodityUIDialog : public QDialog {
    Q_OBJECT
public:
    CommodityUIDialog(bool groupMode, QWidget* parent, Qt::WindowFlags flags = {});

    // Selects the first row with the id (when not empty) or else the name.
    void selectCommodity(const QString& name, const QString& id);
    QString cellText(int row, int column) const;

    CommodityTableModel* tableModel() const { return model_; }
    QTableView* table() const { return table_; }
    QLabel* listLabel() const { return listLabel_; }
    QLineEdit* nameField() const { return nameField_; }
    QLineEdit* descriptionField() const { return descriptionField_; }
    QLineEdit* familyField() const { return familyField_; }
    QPushButton* findButton() const { return findButton_; }
    QPushButton* duplicateButton() const { return duplicateButton_; }
    QPushButton* addToGroupButton() const { return addToGroupButton_; }
    QPushButton* deleteButton() const { return deleteButton_; }
    QPushButton* addButton() const { return addButton_; }
    QPushButton* bottomButton() const { return bottomButton_; }
    const std::vector<QPushButton*>& unitButtons() const { return unitButtons_; }

public slots:
    void slotRowSelected();
    void slotFilterButtonClicked();
    void slotAdd();
    void slotDuplicate();
    void slotAddToGroup();
    void slotDelete();
    void slotClose();
    void slotModelLayoutChanged();
    void slotValidationError(const QString& message);
    void slotRowsInserted(const QModelIndex& parent, int first, int last);
    void slotUomButtonClicked();
    void slotModelReset();

private:
    void createUnitButtons(int first, int last);
    void updateListLabel();
    std::vector<int> selectedRows() const;

    QLineEdit* nameField_;
    QLineEdit* descriptionField_;
    QLineEdit* familyField_;
    QLabel* listLabel_;
    QPushButton* findButton_;
    QPushButton* duplicateButton_;
    QPushButton* addToGroupButton_;
    QPushButton* deleteButton_;
    QPushButton* addButton_;
    QPushButton* bottomButton_;
    QTableView* table_;
    CommodityTableModel* model_;
    std::vector<QPushButton*> unitButtons_;
    bool groupMode_;
};

// Runs the commodity list modally and destroys it; with a name or id, that commodity preselected.
void OpenCommodityList(QWidget* parent, bool groupMode, const QString& name = QString(), const QString& id = QString());
