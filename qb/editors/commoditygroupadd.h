// The window that puts the commodities picked in the commodity list into a commodity group: the
// whole group tree, with new, renamed and deleted groups going straight to the group manager.
#pragma once

#include <QtCore/QStringList>
#include <QtWidgets/QDialog>
#include <QtWidgets/QTreeWidgetItem>

class QPushButton;
class QTreeWidget;

class CommodityGroupItem : public QTreeWidgetItem {
public:
    CommodityGroupItem(QTreeWidget* tree, const QString& name, bool group);
    CommodityGroupItem(QTreeWidgetItem* parent, const QString& name, bool group);
    bool isGroup;
    QString name;  // the accepted name; the text differs while a rename is being typed
};

class AddCommodityToGroupDialogImpl : public QDialog {
    Q_OBJECT
public:
    // commodities: name, id, name, id, ...
    AddCommodityToGroupDialogImpl(const QStringList& commodities, QWidget* parent, Qt::WindowFlags flags = {});

    QTreeWidget* tree() const { return _selectGroupLV; }
    QPushButton* newGroupButton() const { return _newGroupPB; }
    QPushButton* deleteGroupButton() const { return _deleteGroupPB; }
    QPushButton* addToGroupButton() const { return _addToGroupPB; }
    // The item whose text is the name, searched through the whole tree; null when none.
    CommodityGroupItem* findItem(const QString& text) const;

public slots:
    void slotNewGroupPressed();
    void slotDeleteGroupPressed();
    void slotAddToGroupPressed();
    void slotSelectionChanged();
    void slotItemRenamed(QTreeWidgetItem* item, int column);

private:
    void fillGroupTree();
    // The item of the group of that name (commodity items left out); null when none.
    CommodityGroupItem* findGroupItem(const QString& name) const;
    CommodityGroupItem* selectedItem() const;
    void noGroupSelected();

    QStringList commodities_;
    QTreeWidget* _selectGroupLV;
    QPushButton* _newGroupPB;
    QPushButton* _deleteGroupPB;
    QPushButton* _addToGroupPB;
    QPushButton* _closePB;
};

void RunAddCommodityToGroupDialog(const QStringList& commodities, QWidget* parent);
