// The "Define Custom Group Level" window: adds, renames and deletes the custom period group levels.
#pragma once

#include <QtCore/QAbstractListModel>
#include <QtCore/QStringList>
#include <QtWidgets/QDialog>

class QListView;
class QPushButton;

// The custom levels of the period group manager, read again after every change so the list never
// shows a name the manager refused.
class CustomGroupLevelListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit CustomGroupLevelListModel(QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void addLevel();
    void removeLevel(const QModelIndex& index);
    QStringList levels() const { return levels_; }

private:
    void reload();
    QStringList levels_;
};

class CustomGroupLevelDialogImpl : public QDialog {
    Q_OBJECT
public:
    CustomGroupLevelDialogImpl(QWidget* parent, bool modal, Qt::WindowFlags flags = {});
    QListView* levelList() const { return list_; }
    CustomGroupLevelListModel* model() const { return model_; }

public slots:
    void slotAddGroupLevel();
    void slotDeleteGroupLevel();
    void slotClose();

private:
    QListView* list_ = nullptr;
    CustomGroupLevelListModel* model_ = nullptr;
};
