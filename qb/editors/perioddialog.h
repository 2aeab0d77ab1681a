// The "Periods" window: the model's periods (add, delete, rename, copy and fix/unfix of their data)
// and the period groups of a level with their member periods.
#pragma once

#include <QtWidgets/QDialog>

class PeriodGroupListModel;
class PeriodListModel;
class QComboBox;
class QListView;
class QPushButton;
class QTabWidget;
class QTreeView;
class UneditableQStringListModel;

class PeriodUIDialog : public QDialog {
    Q_OBJECT
public:
    PeriodUIDialog(QWidget* parent, bool modal);

    void setCurrentTab(int index);
    // Takes up the level when the name is one, on tab 1; tab 0 otherwise.
    void refreshPeriodGroups(const QString& levelName);
    // The membership lists of the chosen level and group.
    void refreshPeriodLists();
    // The level combo refilled (no blank item) after the custom level dialog.
    void refreshGroupLevels();

    QTabWidget* _tabWidget = nullptr;
    QTreeView* _periodListView = nullptr;
    QPushButton* addPushButton = nullptr;
    QPushButton* deletePushButton = nullptr;
    QPushButton* _renamePB = nullptr;
    QPushButton* copyDataPushButton = nullptr;
    QPushButton* fixUnfixPushButton = nullptr;
    QComboBox* _groupLevelComboBox = nullptr;
    QPushButton* _customGroupLevelPushButton = nullptr;
    QTreeView* _periodGroupsListView = nullptr;
    QPushButton* _addPeriodGroupPushButton = nullptr;
    QPushButton* _renamePeriodGroupPB = nullptr;
    QPushButton* _deletePeriodGroupPushButton = nullptr;
    QComboBox* _periodGroupComboBox = nullptr;
    QListView* _periodsListBox = nullptr;
    QPushButton* _moveToRightListBox = nullptr;
    QPushButton* _moveToLeftListBox = nullptr;
    QListView* _newPeriodsListBox = nullptr;
    QPushButton* _closePB = nullptr;

    PeriodListModel* periodModel() const { return periods_; }
    PeriodGroupListModel* groupModel() const { return groups_; }
    UneditableQStringListModel* availableModel() const { return available_; }
    UneditableQStringListModel* memberModel() const { return members_; }

public slots:
    void slotPeriodSelectionChanged();
    void slotAddPeriod();
    void slotDeletePeriod();
    void slotCopyDataForPeriod();
    void slotFixUnfixPeriod();
    void slotCurrentTabChanged(QWidget* page);
    void slotGroupLevelComboBoxSelectionChanged(const QString& level);
    void slotAddPeriodGroup();
    void slotDeletePeriodGroup();
    void slotMoveItemToRightListBox();
    void slotMoveItemToLeftListBox();
    void slotPeriodGroupsComboBoxSelectionChanged(const QString& group);
    void slotCloseDialog();
    void slotCustomGroupLevel();
    void slotPeriodGroupItemSelected();
    void slotRenamePeriod();
    void slotRenamePeriodGroup();
    void slotPeriodsListBoxesSelectionChanged();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void takeUpLevel(const QString& level);
    void buildPeriodsTab(QWidget* page);
    void buildGroupsTab(QWidget* page);

    PeriodListModel* periods_ = nullptr;
    PeriodGroupListModel* groups_ = nullptr;
    UneditableQStringListModel* available_ = nullptr;
    UneditableQStringListModel* members_ = nullptr;
};

// The main window's period command: the modal dialog on the tab the window's state asks for.
void OpenPeriodDialog();
// After a model load: the copy and fix/unfix dialogs list the new model's periods.
void UpdatePeriodDialog();
