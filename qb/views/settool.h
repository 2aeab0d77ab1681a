// The set tool: creates, renames (converting between user and structural sets) and deletes the
// user's own sets; follows the set highlighted in the set dialog.
#pragma once

#include <QtWidgets/QDialog>

#include <cstdint>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
struct Set;

namespace Ui {
// The form of the set tool.
class SetToolDialog {
public:
    QLabel* TextLabel12;
    QLineEdit* setNameED;
    QGroupBox* typeGB;
    QRadioButton* userRB;
    QRadioButton* structuralRB;
    QGroupBox* initializeGB;
    QRadioButton* nullSetRB;
    QRadioButton* accumulatorRB;
    QGroupBox* operationGB;
    QRadioButton* newRB;
    QRadioButton* renameRB;
    QRadioButton* destroyRB;
    QPushButton* applyPB;
    QPushButton* closePB;
    void setupUi(QDialog* dialog);
};
} // namespace Ui

class SetToolDialogImpl : public QDialog, public Ui::SetToolDialog {
    Q_OBJECT

public:
    static SetToolDialogImpl* instance(QWidget* parent);
    static SetToolDialogImpl* existing();
    void update(Set* set);

    uint32_t setType = 0;    // 0 User (link set), 1 Structural
    uint32_t initMode = 0;   // 0 Null Set, 1 Accumulator
    uint32_t operation = 0;  // 0 New, 1 Rename, 2 Delete

public slots:
    void slotInitializeChanged(int id);
    void slotApply();
    void slotClose();
    void slotOperationChanged(int id);
    void slotSetTypeChanged(int id);

private:
    explicit SetToolDialogImpl(QWidget* parent);
    bool apply();
};

void UpdateSetToolDialog(Set* set);
void HideSetToolDialog();
