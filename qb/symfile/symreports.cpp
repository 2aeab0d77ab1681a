// Writers of the report group and report membership lines.
#include "symfile/symreports.h"

#include <algorithm>
#include <string>

#include <QtCore/QCoreApplication>

#include "symfile/symroot.h"
#include "symfile/symwrite.h"

namespace {
const char* Text(const char* t) { return t != nullptr ? t : ""; }
}  // namespace

void SymSaveReportGroup(SaveFileManager* manager, const char* groupName, const char* parentName,
                        const char* description) {
    (void)parentName;
    SymPrintf(manager, "addreportgroup <group> \"%s\" <groupdesc> \"%s\"\n", Text(groupName), Text(description));
}

void SymSaveReport(SaveFileManager* manager, const char* path, const char* displayName, const char* groupName,
                   bool active) {
    std::string group = Text(groupName);
    if (group == QCoreApplication::translate("QObject", "Reports").toStdString()) group = "Reports";
    std::string file = MakePathVariable(Text(path));
    std::replace(file.begin(), file.end(), '\\', '/');
    SymPrintf(manager, "addreporttogroup <reportname> \"%s\" <displayName> \"%s\" <group> \"%s\" <active> \"%s\"\n",
              file.c_str(), Text(displayName), group.c_str(), active ? "true" : "false");
}
