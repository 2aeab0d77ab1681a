// The report tree's lines in a model command file: "addreportgroup" and "addreporttogroup" (the
// readers belong to the report query manager, which registers them).
#pragma once

class SaveFileManager;

// addreportgroup <group> "{name}" <groupdesc> "{description}" (the parent is not written).
void SymSaveReportGroup(SaveFileManager* manager, const char* groupName, const char* parentName,
                        const char* description);
// addreporttogroup <reportname> "{path}" <displayName> "{name}" <group> "{group}" <active> "{flag}":
// the path relative to "$QORBHOME" when it lies under the installation, with "/" as separator; the
// translated name of the root group written as "Reports".
void SymSaveReport(SaveFileManager* manager, const char* path, const char* displayName, const char* groupName,
                   bool active);
