// Contents of the start-up tables of find, replace, report queries and the main window.
#include "console/starttables.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTranslator>

// Holds the fixed tables as constant arrays and hands out the Qt strings, the id list and the
// translator through functions with a local static. Each such object is built on the first call
// and later callers get the same one, so a change made through a non-const reference is seen by
// all of them. Building the loader also creates the translator if nothing has asked for it
// earlier.
const FindTypeRow FindTypeTable[27] = {
    {"Arc", 27},
    {"Node (all types)", 5},
    {"Batch", 69},
    {"Blender", 23},
    {"Block", 25},
    {"Controller", 18},
    {"ControllerSingle", 20},
    {"Crew", 111},
    {"Delay", 63},
    {"Demand", 10},
    {"Limiter", 67},
    {"Machine", 8},
    {"MachineDelta", 65},
    {"Monitor", 72},
    {"Process", 21},
    {"Promotion", 90},
    {"Replicator", 14},
    {"Separator", 92},
    {"Stock", 16},
    {"Storage", 55},
    {"StorageCover", 59},
    {"StorageCoverLocal", 61},
    {"StorageDemand", 57},
    {"Supply", 6},
    {"Tool", 113},
    {"Working", 12},
    {"", -1},
};

const char* const MatchKeywords[7] = {"commodityfamily=", "commoditydescription=", "location=", "name=",
                                      "blockname:",       "uom:",                  "element:"};

const char* const ReportNameSeparators[5] = {"^", "#", "|", ":", "_"};

const char* const HelpDocumentName = "TAV.pdf";

QList<int32_t>& FindTypeIds()
{
    static QList<int32_t> ids;
    return ids;
}

const QString& UndefinedGroupDescription()
{
    // Translated once, with the translators installed at the first call; a language loaded later
    // does not change this text.
    static const QString text = QCoreApplication::translate("QObject", "Undefined_Group");
    return text;
}

const QString& EmptyGroupDescription()
{
    static const QString text;
    return text;
}

QString& CurrentReportQueryName()
{
    static QString name;
    return name;
}

QTranslator* AppTranslator()
{
    static QTranslator translator;
    return &translator;
}

OwnedPtr* TranslatorLoader()
{
    static OwnedPtr holder;
    // Runs OwnedPtrInit a single time, however often the loader is asked for.
    static OwnedPtr* loader = OwnedPtrInit(&holder, AppTranslator());
    return loader;
}

const QString& MagnifyLimitMessage()
{
    static const QString text =
        QCoreApplication::translate("QObject", "Cannot magnify further. Highest magnification reached.");
    return text;
}
