// Why an entry of the main window (menu entry, submenu, toolbar button) is disabled. An entry either
// works or is disabled with a status tip that says why: the window's setters, the button-mode
// registry and the aboutToShow refreshes switch entries through SetEntryEnabled, which shows the
// reason while the entry is disabled and gives the entry back its own tip once it is enabled. An
// entry still waiting for its slot's body keeps the tip of slotbodies.h.
#pragma once

#include <QtCore/QString>

class QAction;
class QMenu;

void SetEntryEnabled(QAction* action, bool enabled, const QString& whyDisabled);
// The same for a whole submenu (its menu action).
void SetEntryEnabled(QMenu* menu, bool enabled, const QString& whyDisabled);

// The entry's own status tip (the one it shows while enabled); kept before anything replaces it.
QString EntryOwnStatusTip(const QAction* action);
void KeepEntryOwnStatusTip(QAction* action, const QString& tip);
// Shows the reason the entry was last disabled with, or its own tip when it is not disabled.
void RefreshEntryStatusTip(QAction* action);

// "Not available in KPI mode" and the like, by button mode (buttonlist.h) or graph mode.
QString NotInButtonModeTip(int buttonMode);
QString NotInGraphModeTip(int graphMode);
// The reasons the model gives.
QString EmptyModelTip();
QString NoSelectionTip();
QString NoBlocksTip();
