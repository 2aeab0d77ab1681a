// Command files holding part of a model, read back later as import files: the selected objects
// (Blocks with everything inside them) and the user settings ("settings.imp": root and display
// options, node positions, views, risk strategies and their assignments, Blocks' capital-asset
// settings, map legend keys, batch scripts).
#pragma once

class SaveFileManager;
struct Root;

// Writes the members of the "Selected" set into the open manager; 1 when everything was written,
// 0 when a write failed (the caller discards the file).
int SymSaveSelectedSet(Root* root, SaveFileManager* manager, const char* fileName);
// The selection as a small model of its own (the pattern of a report drawn in the network): "addroot
// <scale> 1.0", the default first period, the commodities of the selected nodes' attach points, the
// selected nodes that are no Blocks (shifted to start at 50, 50 by the root's scale) with their
// attach points, the arcs between such nodes and a "_viewLast_" view with the display options off.
// 1 when everything was written, 0 when a write failed (the caller discards the file).
int SymSaveModelPlain(Root* root, SaveFileManager* manager, const char* fileName);
// The user settings file: no header block, written through a temporary file that replaces the
// target only when complete. False when the file cannot be opened or a write failed (the previous
// file then stays).
// errorNumber, when given, receives the system's error number of a failure (0 when none was told).
bool SymSaveUserSettings(const char* fileName, bool compressed, int* errorNumber = nullptr);
// One "addnode"/"addarc" line for an object whose risk strategy is set and not "No Risk".
void SymSaveRiskAssignment(SaveFileManager* manager, void* object);
// The export of the selection as an import file (gzip by the name's extension): false, with a
// critical message, when the file cannot be opened or the writing fails.
bool SaveSelectionAsImportFile(Root* root, const char* fileName);
