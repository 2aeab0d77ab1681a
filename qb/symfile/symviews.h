// View records of the command file: "addview" with its "addtoview" lines, the hidden fields and
// periods of a view ("addhideshownodetoview", "addhideshowarctoview", "addhideshowperiodtoview") and
// the map legend keys ("addmaplegendkey"); their readers and writers.
#pragma once

#include <cstdint>

class SaveFileManager;
struct Root;
struct View;

// Readers (table a, except "addtoview" of table b). True goes on with the next line.
bool SymAddView(Root* root, int wordCount, char** words);
bool SymAddToView(Root* root, char** args);  // view name, view block name
bool SymAddHideShowNodeToView(Root* root, int wordCount, char** words);
bool SymAddHideShowArcToView(Root* root, int wordCount, char** words);
bool SymAddHideShowPeriodToView(Root* root, int wordCount, char** words);
bool SymAddMapLegendKey(Root* root, int wordCount, char** words);

// Whether the last view record read was an "addview" that no node hide and show record has followed
// yet; sets it and gives the value it had. Each file read starts without one and hands back the
// reader's state when it ends.
bool SymExchangeViewJustLoaded(bool loaded);

// Writers; a failed write throws SymWriteError.
void SymWriteView(SaveFileManager* manager, View* view);
void SymWriteHideShowNodes(SaveFileManager* manager, View* view);
void SymWriteHideShowArcs(SaveFileManager* manager, View* view);
void SymWriteHideShowPeriods(SaveFileManager* manager, View* view);
void SymWriteHiddenFields(SaveFileManager* manager, View* view, int32_t classId, int firstField);
// Every view of the root with its hidden fields and periods (when its flag string holds a '1').
void SymWriteViews(SaveFileManager* manager, Root* root);
// Every map legend key of the root.
void SymWriteMapLegendKeys(SaveFileManager* manager, Root* root);
// The fixed "_viewLast_" line of the selection writer.
void SymWriteLastViewLine(SaveFileManager* manager);

// True when the view hides a field the node record of the class (or Arc) would carry.
bool ViewHidesClassFields(int32_t classId, View* view);
// Sets the view's characters of one class from a record's "<tag> True/False" pairs.
void ReadHiddenFields(View* view, int32_t classId, int wordCount, char** words, int firstField);
