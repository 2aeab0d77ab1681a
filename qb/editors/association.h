// Node associations: the field definitions dialog ("Node Association Table") and the query window
// ("Node Association Query") in which the nodes' association values are typed, with the functions
// that open, refresh and close the one query window.
#pragma once

#include <QtCore/QAbstractTableModel>
#include <QtCore/QVector>
#include <QtWidgets/QDialog>

#include <cstdint>
#include <vector>

#include "kernel/records.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

class AssocDefnTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    AssocDefnTableModel(Root* root, QObject* parent);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void validationError(const QString& text);

private:
    Root* root_;
    std::vector<NodeFieldDef*> defs_;
};

class AssocTableUI : public QDialog {
    Q_OBJECT
public:
    AssocTableUI(Root* root, QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags = {});
    QTableView* table() const { return view_; }
    AssocDefnTableModel* model() const { return model_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* newButton() const { return new_; }

public slots:
    void slotDeleteField();
    void slotAddField();
    void slotSelectionChanged();
    void slotFieldTypeSelected(int index);
    void slotValidationError(const QString& text);
    void slotRowsInserted(const QModelIndex& parent, int first, int last);
    void slotRowsRemoved(const QModelIndex& parent, int first, int last);

private:
    int selectedRow() const;
    QString uniqueFieldName() const;
    void createTypeCombo(int row, bool withState);

    QTableView* view_ = nullptr;
    AssocDefnTableModel* model_ = nullptr;
    QPushButton* new_ = nullptr;
    QPushButton* delete_ = nullptr;
    QStringList typeNames_;
    Root* root_;
};

class AssocQueryTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    AssocQueryTableModel(Root* root, const QVector<Node*>& nodes, QObject* parent);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool insertColumns(int column, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeColumns(int column, int count, const QModelIndex& parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void resetModel();
    int indexOf(Node* node) const;

signals:
    void validationError(const QString& text);

private:
    void createAssociation(Node* node);
    bool columnIsEmpty(int column) const;
    NodeFieldData* valueAt(Node* node, int column) const;

    std::vector<NodeFieldDef*> columns_;
    QVector<Node*> nodes_;
    Root* root_;
};

class AssocQueryUI : public QDialog {
    Q_OBJECT
public:
    AssocQueryUI(Root* root, const QVector<Node*>& nodes, QWidget* parent, Qt::WindowFlags flags = {});
    ~AssocQueryUI() override;
    // The one open query window; null when none.
    static AssocQueryUI* openWindow;
    QTableView* table() const { return view_; }
    AssocQueryTableModel* model() const { return model_; }

public slots:
    void slotValidationError(const QString& text);

private:
    QTableView* view_ = nullptr;
    AssocQueryTableModel* model_ = nullptr;
};

// The query window for the collected objects (blocks are named in a message and left out).
void OpenAssociationWindow(const std::vector<LoadSave*>& collection);
void CloseAssociationWindow();
// Drops the node's row from the open window; the window closes with its last row.
void RemoveAssociationRow(Node* node);
void RefreshAssociationWindow();
// The main window's association entries: the selected top-level nodes, or the selected nodes of a
// class (0 or -1: any) including those inside selected blocks.
void OpenAssociationsForSelected(Graph* graph);
void OpenAssociationsForSelectedByClass(Graph* graph, int32_t classId);
// The View Options date format field into the model (an empty field gets "%Y%m%d"); nothing when
// the text typed last was not a valid format.
void ApplyDateFormatField(QLineEdit* field, bool lastTypedValid = true);

// The same services under the names the main window's command tables use.
inline void ShowAssociationQuery(const std::vector<LoadSave*>& nodes) { OpenAssociationWindow(nodes); }
inline void CreateAssociationsForSelected(Graph* graph, int32_t classId)
{
    OpenAssociationsForSelectedByClass(graph, classId);
}
inline void DeleteAssociationsForSelected(Graph* graph) { OpenAssociationsForSelected(graph); }
