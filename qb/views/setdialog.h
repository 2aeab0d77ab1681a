// The set dialog ("Sets"): the model's sets of one category at a time filtered by the row's name
// mask, with the block, unblock and uncover commands, the combinations with the selection, the
// browser, set tool and calculator, and query windows on the highlighted set.
#pragma once

#include <QtGui/QBitmap>
#include <QtWidgets/QDialog>

#include "views/setcommands.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
struct Root;
struct Set;

class SetUIDialog : public QDialog {
    Q_OBJECT

public:
    SetUIDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false, Qt::WindowFlags flags = {});
    void fillSetList(int row);
    Set* selectedSet();
    int currentRow() const { return currentRow_; }
    SetCategory currentCategory() const { return currentCategory_; }

    QPushButton* uncoverButton;
    QPushButton* blockButton;
    QPushButton* unblockButton;
    QRadioButton* rowButtons[5];
    QComboBox* categoryBoxes[5];
    QLineEdit* maskFields[5];
    QListWidget* setList;
    QMenuBar* menuBar;
    QMenu* queryMenu;

public slots:
    void slotUncover();
    void slotBlock();
    void slotUnblock();
    void slotUnionWithSelected();
    void slotIntersectWithSelected();
    void slotDifferenceWithSelected();
    void slotAssignSelected();
    void slotClose();
    void slotBrowser();
    void slotSetTool();
    void slotCalculator();
    void slotQueryMultiAll();
    void slotQueryMultiArcs();
    void slotQueryMultiNodes();
    void slotQueryMultiBarChartAll();
    void slotQueryMultiBarChartArcs();
    void slotQueryMultiBarChartNodes();
    void slotQuerySingleAll();
    void slotQuerySingleArcs();
    void slotQuerySingleNodes();
    void slotCloseAll();
    void slotSetHighlighted();
    void slotSetSelected(QListWidgetItem* item);
    void slotLineChanged(int id);
    void slotCombo1Activated(int pos);
    void slotCombo2Activated(int pos);
    void slotCombo3Activated(int pos);
    void slotCombo4Activated(int pos);
    void slotCombo5Activated(int pos);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildMenuBar();
    void querySet(int kind, bool nodes, bool arcs);
    QBitmap currentMarker_;
    QBitmap otherMarker_;
    SetCategory rowCategories_[5] = {1, 0, 2, 3, 4};
    SetCategory currentCategory_ = 1;
    int currentRow_ = 0;
    QButtonGroup* rowGroup_;
};

SetUIDialog* ExistingSetUIDialog();
void InitSetUIDialogAfterLoad(QWidget* parent, Root* root);
void InitSetUIDialogAfterSave(QWidget* parent, Root* root);
// The main window's "Sets..." entry: created when missing, refreshed, shown.
void ShowSetUIDialogFromWindow(QWidget* window);
// true: hidden, remembering whether it was visible; false: shown again when it was.
void ShowSetUIDialog(bool hide);
void ShowAndBrowseUserSet(SetUIDialog* dialog, Set* set);
void ClearListedSetMarks(SetUIDialog* dialog);
void HighlightSetByName(const QString& name);
void DeleteSetUIDialog();

// The bodies of the set-window hooks of the kernel.
void RefreshSetUIDialogImpl();
void SelectSetInSetUIDialogImpl(Set* set);
Set* GetSelectedUISetImpl();
