// The capital asset management (K-of-N) options: per structural set in use for CAM, the most
// facilities open in the final period (the set's Target) and per period the most openings and
// closings (its CAMdata records). One dialog at most; it shows one set at a time.
#pragma once

#include <QtWidgets/QDialog>

#include <cstdint>
#include <vector>

class QComboBox;
class QHBoxLayout;
class QSpinBox;
class QVBoxLayout;
class SpinboxLabelInt;
struct CAMdata;
struct Set;

// True when a Block of the model's top-level network has "Rationalize" set and names the set in
// its "CAM Set".
bool IsCamSetInUse(const Set* set);

class KofNOptionsDialog : public QDialog {
    Q_OBJECT
public:
    KofNOptionsDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags = {});

    // The chooser of the structural sets in use for CAM; with none, the information message and null.
    QWidget* createSetChooser(QWidget* messageParent);
    // The table of the set's limits; a period without its record shows zeros and gets one appended
    // to the set when the values are stored.
    QWidget* fillPeriodTable(Set* set);
    int kValue() const;
    // column 1 openings, 2 closings; 0 when there is no such spin box.
    int periodValue(int row, int column) const;
    // The shown values into the shown set.
    void storeSolveCfg();
    Set* shownSet() const { return shownSet_; }

    struct PeriodRow {
        QString name;
        CAMdata* record;   // null until the values are stored for a period the set had none for
        QSpinBox* openings;
        QSpinBox* closings;
    };

    QHBoxLayout* buttonRow;
    QVBoxLayout* mainLayout;
    SpinboxLabelInt* targetBox = nullptr;
    QWidget* periodPanel = nullptr;
    std::vector<PeriodRow> periodRows;
    std::vector<Set*> camSets;
    QComboBox* setChooser = nullptr;

public slots:
    void ChangeSet(int index);
    void setkValue(int value);
    void Cancelpressed();
    void Applypressed();

    // The shown values differ from the shown set's.
    bool shownValuesDiffer() const;

private:
    Set* shownSet_ = nullptr;
};

// Writes the dialog's shown values into the set: Target, then each period row's record; marks the
// document modified.
void StoreKofNOptions(Set* set);
// Offers to store changed values of the shown set, then shows the new set.
void ConfirmStoreKofNOptions(Set* set);
// The "Options..." button of the capital asset row: the CAM checks, then the dialog.
KofNOptionsDialog* ShowKofNOptionsDialog();
KofNOptionsDialog* CurrentKofNOptionsDialog();
// Deletes the dialog without storing (model changes that alter what it shows).
void CloseKofNOptionsDialog();
