// Entry points of the scenario and event dialogs, and their message box.
#include "analysisui/scenarioui.h"

#include "analysisui/eventdialog.h"
#include "analysisui/scenariodialog.h"
#include "console/hooks.h"
#include "scenario/riskmanager.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/messagebox.h"
#include "symfile/symwrite.h"

// Runs each dialog through RunDialog and reads the outcome from the dialog object afterwards, so
// callers of the entry points learn only whether it was accepted. The four entry points differ in
// how they prepare the dialog; where no parent is given, they use the main window. The message box
// keeps the parent it gets, and yields NoButton when no clicked button was recorded.
QMessageBox::StandardButton ScenarioMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                               const QString& text, QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, title, text, buttons, parent);
    RunDialog(&box);
    return box.clickedButton() != nullptr ? box.standardButton(box.clickedButton()) : QMessageBox::NoButton;
}

QString KeptRiskItemName(const QString& typed) { return SymKeptName(typed); }

namespace {
QWidget* Parent(QWidget* parent) { return parent != nullptr ? parent : MainWindow(); }
}  // namespace

bool RunNewScenarioDialog(QWidget* parent) {
    ScenarioDialogImpl dialog(Parent(parent), false);
    RunDialog(&dialog);
    return dialog.result() == QDialog::Accepted;
}

bool RunScenarioPropertiesDialog(QWidget* parent, const QString& name) {
    ScenarioDialogImpl dialog(Parent(parent), true);
    // The constructor doesn't get the name, so it is set before the dialog runs.
    dialog.setScenario(name);
    RunDialog(&dialog);
    return dialog.result() == QDialog::Accepted;
}

bool RunNewEventDialog(QWidget* parent, uint32_t type) {
    EventDialogImpl dialog(type, Parent(parent), "EventTabWidget");
    // A type other than kPlannedEvent gets the unplanned title.
    dialog.setWindowTitle(type == scen::kPlannedEvent ? QObject::tr("Planned Event") : QObject::tr("Unplanned Event"));
    RunDialog(&dialog);
    return dialog.result() == QDialog::Accepted;
}

bool RunEventPropertiesDialog(QWidget* parent, const QString& name) {
    RiskManager* rm = RiskManager::instance();
    // Tested first, because eventRef returns a reference and so can't tell that there is none; no
    // dialog opens then.
    if (!rm->eventExists(name)) return false;
    const scen::Event& event = rm->eventRef(name);
    EventDialogImpl dialog(event, Parent(parent), "EventTabWidget");
    // The title follows the stored event's type, read here before the dialog runs.
    dialog.setWindowTitle(event.type() == scen::kPlannedEvent ? QObject::tr("Planned Event Properties")
                                                              : QObject::tr("Unplanned Event Properties"));
    RunDialog(&dialog);
    return dialog.result() == QDialog::Accepted;
}

void RegisterScenarioUi() {
    // The model tree's scenario and event actions call the entry points above directly; nothing
    // below waits for these dialogs.
}
