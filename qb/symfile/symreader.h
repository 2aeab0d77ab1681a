// The command-file reader: executes a model command file line by line against a model root through
// the keyword tables, collecting line messages for one summary at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class LoadFileManager;
struct Root;
struct Node;
struct Commodity;
struct Attach;

// Executes the file against root. manager may be open already (it then stays open) or not (it is
// opened with name and closed at the end). False when name or manager is null or the file cannot be
// opened (reported in the log only, the model untouched); true otherwise, also when a line stopped
// the reading: everything before that line stays in the model (SymLastLoadComplete tells).
bool SymLoadFile(Root* root, const char* name, LoadFileManager* manager);

// True when the piece of a command file's line holds a NUL byte outside a quoted word, as the word
// splitter reads it: no writer makes such a byte (a crash can leave a file zero-filled), so the file is
// damaged. length counts the piece's bytes, NUL bytes included.
bool HasNulOutsideQuotedWord(const char* data, size_t length);

// True from the moment the file is open to the end of the load.
bool SymIsLoading();
// The name of the file being read (the innermost one); empty outside a load.
const std::string& SymLoadingFileName();
// True when the last SymLoadFile read its file to the end: no line stopped it and the file was not
// damaged or cut off. A model load that is not complete is a failed load.
bool SymLastLoadComplete();
// Lines whose keyword no record table knows, read since the program started (any file): a caller
// compares counts to learn whether a file held lines that are no command-file records at all.
uint64_t SymUnknownCommandLines();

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
// While one lives, every file read is in update-only mode from its first line to its last, whatever
// the reader or an "updateonly" line does: the settings file only updates what the model still has.
class UpdateOnlyImportScope {
public:
    UpdateOnlyImportScope();
    ~UpdateOnlyImportScope();
    UpdateOnlyImportScope(const UpdateOnlyImportScope&) = delete;
    UpdateOnlyImportScope& operator=(const UpdateOnlyImportScope&) = delete;
};

// While one lives, the files read go into the model already loaded (an import, a data editor's file):
// the reader leaves the fields the user shows and hides as they are, for the file's own view lines to
// change, instead of hiding the integration fields first as a model's load does.
class FieldVisibilityKeptScope {
public:
    FieldVisibilityKeptScope();
    ~FieldVisibilityKeptScope();
    FieldVisibilityKeptScope(const FieldVisibilityKeptScope&) = delete;
    FieldVisibilityKeptScope& operator=(const FieldVisibilityKeptScope&) = delete;
};

// Set by records that create arcs during a load ("connectnodes", "addarc"); cleared at the start of
// every load; the import reads it afterwards.
bool SymArcsCreated();
void SetSymArcsCreated(bool created);
// The once-per-load currency notice (IsCurrencyWarningShown / SetCurrencyWarningShown) is the
// kernel's (kernel/validate.h): the node currency check reads it.

// While set, the first "addperiod" record fills the model's first period when it still has the default
// name instead of adding one. Set by the model load, "symloadfile" and the import before they read a
// file; cleared by the record that takes the first period over and by the import at its end.
bool FirstPeriodReplaceable();
void SetFirstPeriodReplaceable(bool on);
// A record replaced the current model ("new"): the reader goes on with the current model root. The
// caller of SymLoadFile reads the root to go on with from CurrentModelRoot afterwards.
void SymNoteModelReplaced();
