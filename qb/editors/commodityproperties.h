// The "Properties" windows of the model tree's commodity-group branch: a group's name, description
// and members (the name and description can be changed there), and a commodity's name, description
// and family (read only). One of each per program, filled by the tree before it shows them.
#pragma once

#include <QtCore/QStringList>
#include <QtWidgets/QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidgetItem;

class CommodityGroupPropertyDialogImpl : public QDialog {
    Q_OBJECT
public:
    static CommodityGroupPropertyDialogImpl* instance(QWidget* parent, const char* name);

    void setGroupContents();
    void setGroupName(const QString& name);
    void setDescription(const QString& text);
    // Two strings per member: name, then commodity id (empty or null for a subgroup).
    void showContents(const QStringList& members);
    void setParentGroup(QTreeWidgetItem* item, bool isRoot);

    QLineEdit* nameField() const { return _groupNameLE; }
    QLineEdit* descriptionField() const { return _groupDescLE; }
    QLabel* contentsLabel() const { return _commoditiesLB; }
    QListWidget* membersList() const { return _commoditiesList; }
    QPushButton* okButton() const { return _okButton; }

    // The model tree makes a member its current item (registered by the tree; null: nothing).
    static void (*showInTree)(const QString& name);

public slots:
    void slotShowChildInTree();
    void slotOKButtonPressed();

private:
    explicit CommodityGroupPropertyDialogImpl(QWidget* parent);

    QString storedName_;
    int memberCount_ = 0;
    QLineEdit* _groupNameLE;
    QLineEdit* _groupDescLE;
    QLabel* _commoditiesLB;
    QListWidget* _commoditiesList;
    QPushButton* _okButton;
};

class CommodityPropertyDialogImpl : public QDialog {
    Q_OBJECT
public:
    // The one window; a null parent means the main window.
    static CommodityPropertyDialogImpl* instance(QWidget* parent, const char* name);
    void setCommodityName(const QString& text);
    void setCommodityDescription(const QString& text);
    void setCommodityFamily(const QString& text);

    QLabel* nameLabel() const { return _commodityName; }
    QLabel* descriptionLabel() const { return _commodityDesc; }
    QLabel* familyLabel() const { return _commodityFamily; }

private:
    explicit CommodityPropertyDialogImpl(QWidget* parent);
    QLabel* _commodityName;
    QLabel* _commodityDesc;
    QLabel* _commodityFamily;
};
