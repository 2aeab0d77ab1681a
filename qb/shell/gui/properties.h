// File > Properties: the model's supply plan name (written into the model at every key stroke), its
// demand plan name (read-only) and its description (stored in the model before a save).
#pragma once

#include <QtWidgets/QDialog>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace Ui {
class MessageDialogBase {
public:
    QGridLayout* gridLayout = nullptr;
    QLabel* lblSupplyPlanName = nullptr;
    QLabel* lblDemandPlanName = nullptr;
    QLabel* lblDescription = nullptr;
    QHBoxLayout* hboxLayout = nullptr;
    QPushButton* messageClosePB = nullptr;
    QTextEdit* tedDescription = nullptr;
    QLineEdit* ledSupplyPlanName = nullptr;
    QLineEdit* ledDemandPlanName = nullptr;
    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};
} // namespace Ui

class PropertiesDialog : public QDialog, public Ui::MessageDialogBase {
    Q_OBJECT
public:
    PropertiesDialog(QWidget* parent, Qt::WindowFlags flags);

    // The three editors from the model, and the title "Properties of <file name>".
    void loadFromModel();
    void refresh() { loadFromModel(); }
    // The description editor's text into the model (marks it modified).
    void storeDescription();
    QString titleText() const { return title_; }

public slots:
    void slotMessageChanged();
    void slotSupplyPlanNameChanged();

protected:
    // However the dialog closes (OK, Escape, the title bar): an edited description marks the model
    // modified, so nothing drops it unasked before the save that stores it.
    void done(int result) override;

private:
    QString title_;
    // The description as the editor showed it from the model (after a load or a store).
    QString shownDescription_;
};

// The one dialog, made on first use of File > Properties; null before.
PropertiesDialog* ExistingPropertiesDialog();
// File > Properties: creates the dialog when needed, fills it and shows it.
void ShowPropertiesDialog(QWidget* parent);
// The GUI's end: the dialog goes with the window.
void ForgetPropertiesDialog();
