// The "Fix/Unfix Period" dialog: sets or clears the fix flags of chosen periods in every node and
// arc, or only in the selected ones.
#pragma once

#include <QtWidgets/QDialog>

#include <vector>

#include "kernel/records.h"

class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;

class FixUnfixPeriodUIDialogImpl : public QDialog {
    Q_OBJECT
public:
    explicit FixUnfixPeriodUIDialogImpl(QWidget* parent);

    // The one dialog, created on first use with the main window as parent.
    static FixUnfixPeriodUIDialogImpl* instance();
    static FixUnfixPeriodUIDialogImpl* existing();
    // Fills the period list of the dialog when it exists and selects the first period.
    static void refreshPeriodList();

    QListWidget* periodListBox = nullptr;
    QRadioButton* applyToAll = nullptr;
    QRadioButton* applyToSelected = nullptr;
    QPushButton* fixButton = nullptr;
    QPushButton* unfixButton = nullptr;
    QPushButton* closeButton = nullptr;

public slots:
    void slotFix();
    void slotUnfix();
    void slotPeriodListSelectionChanged();

private:
    void run(bool fix);
};

// The fix flags of a bucket class: its two-state fields whose command-file tag contains "fixed".
// Stores the value into each of them; false when the class has none.
bool SetBucketFixFlags(void* bucket, uint8_t value);
// The model's periods named by the items, in the items' order (every period of a matching name).
std::vector<Period*> PeriodsNamed(const QList<QListWidgetItem*>& items);
// Whether a bucket of any period of the owner carries the selected flag.
bool HasSelectedBucket(LoadSave* owner);
// The network display and the open queries after period data changed.
void RefreshDisplayAfterPeriodData();
