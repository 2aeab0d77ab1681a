// The scenario and event dialogs' entry points for the model tree, and the plain Qt message box
// they show (parented to the dialog, not logged; run through the GUI's dialog runner).
#pragma once

#include <QtCore/QString>
#include <QtWidgets/QMessageBox>

#include <cstdint>

class QWidget;

QMessageBox::StandardButton ScenarioMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                               const QString& text,
                                               QMessageBox::StandardButtons buttons = QMessageBox::Ok);

// The name typed for a new scenario or event as the model file keeps it: without the white space
// around it, and with a double quote as the single quote a save writes in its place. The dialogs
// test this name, so that two names that would reload as one (the reading stops at the second) or
// a name that would reload as another are not created.
QString KeptRiskItemName(const QString& typed);

// "New Scenario": the dialog in new mode; true when a scenario was added.
bool RunNewScenarioDialog(QWidget* parent);
// "Properties..." of a scenario item.
bool RunScenarioPropertiesDialog(QWidget* parent, const QString& name);
// New planned (0) or unplanned (1) event; true when one was added.
bool RunNewEventDialog(QWidget* parent, uint32_t type);
// The properties of a stored event; false when there is none of that name or the dialog was cancelled.
bool RunEventPropertiesDialog(QWidget* parent, const QString& name);

// Called by RegisterAnalysisUi.
void RegisterScenarioUi();
