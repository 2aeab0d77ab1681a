// The command-file reader: executes a model command file line by line against a model root through
// the keyword tables, collecting line messages for one summary at the end.
#pragma once

#include <cstdint>

class LoadFileManager;
struct Root;
struct Node;
struct Commodity;
struct Attach;

// Executes the file against root. manager may be open already (it then stays open) or not (it is
// opened with name and closed at the end). True only when the file was read to its end. False when
// name or manager is null or the file cannot be opened (reported in the log only, the model
// untouched), and when a line stopped the reading or the file could not be read to its end
// (damaged or cut gzip data): everything before that point stays in the model.
bool SymLoadFile(Root* root, const char* name, LoadFileManager* manager);

// True from the moment the file is open to the end of the load.
bool SymIsLoading();

// Objects the node, attach and arc records found last, so consecutive lines on one object skip the
// lookup. Emptied at the start and end of every load and by records that delete objects.
struct SymLastObjectCaches {
    Node* node;
    Node* fromNode;
    Node* toNode;
    Commodity* commodity;
    Attach* attach;
};
SymLastObjectCaches& SymLastObjects();
void SymClearLastObjectCaches();

// Update-only mode: node records only update existing nodes. The reader switches it off at the start
// and the end of every file.
void SetUpdateOnlyMode(bool on);
bool UpdateOnlyMode();

// Set by records that create arcs during a load ("connectnodes", "addarc"); cleared at the start of
// every load; the import reads it afterwards.
bool SymArcsCreated();
void SetSymArcsCreated(bool created);
// The once-per-load "There are no currencies defined." notice.
bool IsCurrencyWarningShown();
void SetCurrencyWarningShown(bool shown);

// While set, the first "addperiod" record fills the model's first period when it still has the default
// name instead of adding one. Set by the model load, "symloadfile" and the import before they read a
// file; cleared by the record that takes the first period over and by the import at its end.
bool FirstPeriodReplaceable();
void SetFirstPeriodReplaceable(bool on);
