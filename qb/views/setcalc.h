// The set calculator: combines sets through the accumulator (the mask set "Accumulator") by union,
// intersection, symmetric difference or assignment, for the set dialog's buttons, for the sets the
// user picks while it is open, and for program code (UpdateSetCalcDialog).
#pragma once

#include <QtWidgets/QDialog>

#include <cstdint>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTextEdit;
struct Set;

enum SetCalcOperation : int32_t { kSetCalcUnion = 0, kSetCalcIntersect = 1, kSetCalcDifference = 2, kSetCalcAssign = 3 };
QString SetCalcOperationName(int32_t operation);

namespace Ui {
class SetCalcDialog {
public:
    QGroupBox* operationsBG;
    QRadioButton* unionRB;
    QRadioButton* intersectRB;
    QRadioButton* differenceRB;
    QRadioButton* assignRB;
    QLabel* TextLabel1;
    QTextEdit* resultTE;
    QPushButton* clearPB;
    QPushButton* closePB;
    void setupUi(QDialog* dialog);
};
} // namespace Ui

class SetCalcDialogImpl : public QDialog, public Ui::SetCalcDialog {
    Q_OBJECT

public:
    static SetCalcDialogImpl* instance(bool create, QWidget* parent);
    void clearAccumulator();
    void computeInto(Set* target, Set* source, int32_t operation);
    void operateWithSelected(int32_t operation);
    void setChosenSet(Set* set);

public slots:
    void slotClose();
    void slotClear();

private:
    explicit SetCalcDialogImpl(QWidget* parent);
    Set* findAccumulator();
    bool checkAssignTarget(Set* source, Set* target);
    void loadFrom(Set* set);
    // A := source, then A op target unless the operation is Assign; the target becomes the operand.
    void combine(Set* source, Set* target, int32_t operation);
    void applyOperation(int32_t operation);
    int32_t checkedOperation() const;
    Set* operand_ = nullptr;
};

void ShowSetCalcDialog(QWidget* parent);
void ClearSetCalcAfterLoad(QWidget* parent);
void UpdateSetCalcDialog(Set* target, Set* source, int32_t operation);
void SetCalcOperateWithSelected(int32_t operation);
void SetCalcSetChosen(Set* set);
