// The import of a command file into the loaded model (".imp", ".imp.gz"), with its import marks on the
// buckets it writes, and the import of the per-plan settings file after a model load.
#pragma once

#include <string>

class GDisplayWidget;
struct Root;

// Bucket flag set on every bucket an import writes; cleared on all buckets before an import reads.
inline constexpr unsigned kImportMark = 0x800;

// Reads the file into root without replacing it. True when the reader ran through the file; false
// when it cannot be opened or the reader failed. The file kind is 3 (10 for gzip) during the import
// and 1 afterwards.
bool ImportThisFile(GDisplayWidget* display, Root* root, const char* name);

// True while ImportThisFile runs.
bool IsImportingFile();
// True while ImportThisFile runs the load prologue and epilogue around its reader: the model on
// screen is the one the import changes, so the model tree lets go of it and is rebuilt as after a
// load (IsModelBusy does not count the import then).
bool IsTreeUpdateForced();

// Imports SETTINGSHOME/<PlanId>/settings.imp (or settings.imp.gz) into the current model in update-only
// mode. False when SETTINGSHOME or the model's PlanId is empty, the PlanId is not a single file-name
// part, the folder or file is missing or lies outside SETTINGSHOME, or the import failed.
bool ImportLocalSettings();

// The checks every path built from a PlanId goes through: the PlanId is one file-name part (no
// separator, not "." or ".."), and a path, links resolved, lies inside a folder (links resolved).
bool IsPlanIdFolderName(const char* id);
bool PathLiesUnder(const std::string& path, const std::string& folder);
