// Writers of the report group and report membership lines.
#include "symfile/symreports.h"

#include <algorithm>
#include <string>

#include <QtCore/QCoreApplication>

#include "symfile/symrecords_int.h"
#include "symfile/symroot.h"
#include "symfile/symwrite.h"

namespace {
const char* Text(const char* t) { return t != nullptr ? t : ""; }
}  // namespace

// A double quote inside the name would end it early on reading: it is written as a single quote, as
// the other writers do; the description keeps its own between other quotes.
void SymSaveReportGroup(SaveFileManager* manager, const char* groupName, const char* parentName,
                        const char* description) {
    (void)parentName;
    const std::string group = symrec::SingleQuotesOnly(groupName);
    const std::string text = SymQuotedWord(description != nullptr ? description : "");
    SymPrintf(manager, "addreportgroup <group> \"%s\" <groupdesc> %s\n", group.c_str(), text.c_str());
}

void SymSaveReport(SaveFileManager* manager, const char* path, const char* displayName, const char* groupName,
                   bool active) {
    std::string group = Text(groupName);
    if (group == QCoreApplication::translate("QObject", "Reports").toStdString()) group = "Reports";
    std::string file = MakePathVariable(Text(path));
    std::replace(file.begin(), file.end(), '\\', '/');
    file = symrec::SingleQuotesOnly(file.c_str());
    group = symrec::SingleQuotesOnly(group.c_str());
    const std::string display = symrec::SingleQuotesOnly(displayName);
    SymPrintf(manager, "addreporttogroup <reportname> \"%s\" <displayName> \"%s\" <group> \"%s\" <active> \"%s\"\n",
              file.c_str(), display.c_str(), group.c_str(), active ? "true" : "false");
}
