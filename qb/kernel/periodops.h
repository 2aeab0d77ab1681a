// The checked period operations of the period dialog and the main window: add after a period,
// rename, check and delete, each with the user's messages and the refreshes of the open windows.
#pragma once

#include <QtCore/QString>

#include "kernel/records.h"

class QWidget;


// Adds a period named by the typed text after reference (first in the list when reference is null);
// null when refused. Blanks around the text are stripped; an empty text is refused silently. A
// name that another period has, or one the model file could not carry, is refused with the rename's
// messages: on reload such a period would take another period's data or be dropped.
Period* AddPeriodFromDialog(const QString& name, Period* reference);
// Renames period to the typed text; false (with a message) when the text is empty, too long or
// already a period's name (the period's own included).
bool RenamePeriodChecked(const QString& name, Period* period);
// True when period may be deleted: it exists, it is not the last period and not the only shown one.
// The refusals appear over parent (the period dialog), else over the main window.
bool CheckPeriodDeletable(Period* period, QWidget* parent = nullptr);
// Deletes period (no checks) and refreshes the windows that show periods.
void DeletePeriodAndRefresh(Period* period);

// The main window's period widgets after a load or at the GUI start: the period-group level combo
// refilled, the period tab bar rebuilt (nothing without a main window).
void RefreshPeriodDisplay(void* context, Root* root);
