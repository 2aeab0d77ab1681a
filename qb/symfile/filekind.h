// The document's file kind and current model file name, and the untitled names of new documents.
#pragma once

#include <QtCore/QString>

#include <string>

enum FileKind {
    kFileKindNone = 0,      // "undf"
    kFileKindModel = 1,     // "sym"
    kFileKindReport = 2,    // "smt", the pattern model of a report query
    kFileKindImport = 3,    // "imp"
    kFileKindMap = 4,       // "map"
    kFileKindShape = 5,     // "shp"
    kFileKindScenario = 6,  // "scn"
    kFileKindM = 7,         // "m"
    kFileKindSymGz = 8,     // "sym.gz"
    kFileKindSymgz = 9,     // "symgz"
    kFileKindImportGz = 10, // "imp.gz"
    kFileKindEnd = 11,      // "undefined", the end of the table
};

void SetFileKind(int kind);
int GetFileKind();
// The extension text of a kind 0 to 11; "undefined" for any other number.
const char* GetFileKindExtension(int kind);
// Kind 2 in Report mode, else kind 1.
void SetFileKindFromGraphMode();

void SetModelFileName(const QString& name);
QString GetModelFileName();

// The translation of "untitled", the untitled counter, "." and the kind's extension
// ("untitled0.sym"); the counter then grows by one.
QString MakeUntitledFileName(int kind);
// True when the file-name part of the path begins with the translation of "untitled" (case counts).
bool IsUntitledFileName(const QString& path);

// MakeUntitledFileName of the current kind, for the console's file-name helpers.
std::string MakeUntitledFileNameForCurrentKind();

// Puts the kind, the model file name and the untitled counter back to their start (tests only).
void ResetFileKindForTests();

// The file of the open report query when one is open (ConsoleHooks().currentQueryFileName), else
// the current model file name.
QString GetActiveModelFileName();
// The model path outside Report mode; in Report mode GetActiveModelFileName.
QString GetTitleModelFileName();
