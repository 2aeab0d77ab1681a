// Start-up tables read by find and replace, the report queries, the GUI start and the main window:
// the find dialog's object types, match keywords, composite name separators, report group texts,
// the application translator and a few fixed texts.
#pragma once

#include "console/textutil.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>

class QTranslator;

// The object types of the find and replace dialog; the row with class id -1 ends the table.
struct FindTypeRow {
    const char* label; // untranslated; the dialog translates it when it fills its list
    int32_t classId;
};
extern const FindTypeRow FindTypeTable[27];
// The class ids the find dialog currently offers (empty at start).
QList<int32_t>& FindTypeIds();

// Keywords of match expressions, compared without regard to case.
extern const char* const MatchKeywords[7];
// Separators of composite element names; the first four are searched, in this order.
extern const char* const ReportNameSeparators[5];

// The description of a report group created because the named group did not exist.
const QString& UndefinedGroupDescription();
// The description answered for a group name that does not exist.
const QString& EmptyGroupDescription();
// The name of the report query being matched (quoted by the engine's error reports).
QString& CurrentReportQueryName();

// The program's translator (empty until the GUI start loads the chosen language into it) and the
// holder through which the GUI start reaches it.
QTranslator* AppTranslator();
OwnedPtr* TranslatorLoader();

// Shown when the display cannot be scaled further.
const QString& MagnifyLimitMessage();
// The help document the main window opens.
extern const char* const HelpDocumentName;
