// The "Nodes" window: creates nodes of a chosen type in the network display, splits the selected
// nodes and splices nodes into the selected arcs, and keeps the node types created last.
#pragma once

#include <QtCore/QAbstractListModel>
#include <QtCore/QStringList>
#include <QtWidgets/QDialog>

#include <cstdint>
#include <vector>

class QListView;
class QMenuBar;
class QPushButton;
class QSortFilterProxyModel;

// The node classes by id; shows their translated names.
class LSObjListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit LSObjListModel(std::vector<int32_t> classIds, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QModelIndex indexOfName(const QString& text) const;
    int32_t classAt(int row) const { return ids_[static_cast<size_t>(row)]; }

private:
    std::vector<int32_t> ids_;
};

class NodeUIDialog : public QDialog {
    Q_OBJECT
public:
    explicit NodeUIDialog(QWidget* parent = nullptr);

    // The dialog without parent, created on first use (the display's recent-type entries use it).
    static NodeUIDialog* instance();
    // The class id of the selected row; -1 when none.
    int32_t selectedNodeType() const;
    // Selects the row showing that translated type name (the selection is cleared first).
    void selectNodeType(const QString& name);
    // The node types created last, newest first (class names as stored, at most 5).
    static QStringList recentNodeTypes();
    // Replaces them; the local settings follow at once, so every save of them stores the list.
    static void setRecentNodeTypes(const QStringList& types);

    QListView* typeList() const { return list_; }
    QPushButton* newNodeButton() const { return newNode_; }
    QMenuBar* menuBar() const { return menuBar_; }

public slots:
    void slotCreateNode();
    void slotMenuSplitRight();
    void slotMenuSplitLeft();
    void slotMenuSpliceTo();
    void slotMenuSpliceFrom();
    void createNode(const QModelIndex& index);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void split(int side);
    void splice(int end);
    void warn(QWidget* parent, const QString& text);

    QPushButton* newNode_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
    QListView* list_ = nullptr;
    LSObjListModel* model_ = nullptr;
    QSortFilterProxyModel* proxy_ = nullptr;
};

// The main window's own node dialog (parent the window), created on first use.
NodeUIDialog* MainWindowNodeUIDialog();
// The display's recent-type entry: selects the type in the dialog of NodeUIDialog::instance and
// creates a node of it at the insertion mark without showing the dialog.
void CreateRecentNodeType(const QString& className);
