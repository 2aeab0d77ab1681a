// Units of measure: the model-wide list of unit names (add, rename in place, delete, show the users),
// written straight into the units-of-measure manager; and the list of the commodities that use one
// unit with its CSV export.
#pragma once

#include <QtCore/QAbstractListModel>
#include <QtWidgets/QDialog>

#include <vector>

class QPushButton;
class QTableWidget;
class QTreeView;
class QLabel;

class UOMNameListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit UOMNameListModel(QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    int defaultRow() const { return defaultRow_; }

signals:
    void uomRenamed(const QString& oldName, const QString& newName);
    void uomDeleted(const QString& name);

private:
    std::vector<QString> names_;
    int defaultRow_ = -1;
};

class UOMUsageDialogImpl;

class UOMNameListDialogImpl : public QDialog {
    Q_OBJECT
public:
    explicit UOMNameListDialogImpl(QWidget* parent, Qt::WindowFlags flags = {});

    UOMNameListModel* listModel() const { return model_; }
    QTreeView* view() const { return _UOMListView; }
    QPushButton* addButton() const { return _addPB; }
    QPushButton* deleteButton() const { return _deletePB; }
    QPushButton* associationsButton() const { return _assocPB; }
    UOMUsageDialogImpl* usageDialog() const { return usage_; }

public slots:
    void showAssociatedCommodities();
    void deleteUOMName();
    void appendNewUOMName();
    void slotSelectionChanged();

private:
    QString firstSelectedUnit() const;

    UOMNameListModel* model_;
    QTreeView* _UOMListView;
    QPushButton* _addPB;
    QPushButton* _deletePB;
    QPushButton* _assocPB;
    QPushButton* _closePB;
    UOMUsageDialogImpl* usage_ = nullptr;
};

class UOMUsageDialogImpl : public QDialog {
    Q_OBJECT
public:
    UOMUsageDialogImpl(const QString& unit, QWidget* parent, Qt::WindowFlags flags = {});
    void setUom(const QString& unit);

    QTableWidget* table() const { return _UOMUsageTable; }
    QLabel* unitLabel() const { return _UOMLabel; }
    QLabel* numberLabel() const { return _numberLabel; }
    QPushButton* exportButton() const { return _exportPB; }

public slots:
    void exportUsage();

private:
    void fill();

    QString unit_;
    QString unitLabelText_;
    QString numberLabelText_;
    QLabel* _UOMLabel;
    QLabel* _numberLabel;
    QTableWidget* _UOMUsageTable;
    QPushButton* _exportPB;
    QPushButton* _closelPB;
};

// The shown form of "Default_UOM", and the stored name of a shown one.
QString ShownUomName(const QString& stored);
QString StoredUomName(const QString& shown);

// Runs the unit name list modally (the main window's Tools > Units of Measure...).
void OpenUomNameList(QWidget* parent);
