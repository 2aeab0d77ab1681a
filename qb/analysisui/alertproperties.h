// The "Alert Properties" dialog: per alert category, the number of leading periods whose alerts are
// shown and the tolerance (by value or by percent) within which an alert stays hidden.
#pragma once

#include <QtWidgets/QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace Ui {
// The form: a tab per category with the same widgets, then "&OK", "&Cancel" and "&Apply".
struct AlertPropertiesDialog {
    QTabWidget* tabAlertCategories = nullptr;
    QLineEdit* periodsEd[6] = {};
    QRadioButton* absRb[6] = {};
    QRadioButton* percentRb[6] = {};
    QLineEdit* absEd[6] = {};
    QLineEdit* percentEd[6] = {};
    QPushButton* okPB = nullptr;
    QPushButton* cancelPB = nullptr;
    QPushButton* applyPB = nullptr;
    void setupUi(QDialog* dialog);
};
} // namespace Ui

class AlertPropertiesDialogImpl : public QDialog, public Ui::AlertPropertiesDialog {
    Q_OBJECT

public:
    AlertPropertiesDialogImpl(int category, QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags = {});
    int currentCategory() const { return category_; }

public slots:
    void slotDemandTolerance(bool on) { switchTolerance(0, on); }
    void slotSwitchInventoryTolerance(bool on) { switchTolerance(1, on); }
    void slotSwitchTranspTolerance(bool on) { switchTolerance(3, on); }
    void slotSwitchManufTolerance(bool on) { switchTolerance(2, on); }
    void slotSwitchSupplyTolerance(bool on) { switchTolerance(4, on); }
    void slotSwitchOtherTolerance(bool on) { switchTolerance(5, on); }
    void slotAlertCategoryTabChanged(int index) { category_ = index; }
    void slotCancelDo() { reject(); }
    void slotOKDo();
    void slotHide() { accept(); }

private:
    void setupValidators();
    void loadCategory(int category);
    void storeCategory(int category);
    void switchTolerance(int category, bool byValue);
    // A tolerance edit's number: the value it was filled with while it still shows that text unedited.
    double toleranceOf(const QLineEdit* edit, double shown) const;

    int category_ = 0;
    // The tolerances as loaded, which the edits show rounded to the model's decimals.
    double shownAbsolute_[6] = {};
    double shownPercent_[6] = {};
};

// The model tree's properties action of the alert items: the dialog for the category (6 and others
// open on "Demand"), modal over the main window, freed when it returns.
void OpenAlertPropertiesDialog(int category);
