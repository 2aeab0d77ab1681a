// The replace engine: writes the values of a change record into found, selected or all objects
// (numbers through expressions of x, texts as typed or by pattern, units through the unit manager),
// keeps undo backups while a display exists, records the results, and undoes and redoes itself; and
// the attach-point replace over the link records an attach-point find collected.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/records.h"

struct MatchContext;
struct FindQuery;

// A failing replacement expression or pattern leaves the walk with this exception: code 1 syntax,
// 2 evaluation. The scope operation that started the walk catches it.
struct ReplaceAbort {
    int code;
};

// The change description: the query over the change record (built under the change variant) and the
// record, whose class is the class the replace applies to (5: every node type).
struct ChangeQuery {
    QuerySingle* query = nullptr;
    LoadSave* changeRecord = nullptr;
};

// A change query over the record, its per-period cells pointed at the record's first per-period
// record; FreeChangeQuery frees the query, not the record.
ChangeQuery* CreateChangeQuery(LoadSave* changeRecord);
void FreeChangeQuery(ChangeQuery* change);
// The same for a find query over a match record (per-period cells at the first per-period record).
FindQuery* CreateRecordFindQuery(LoadSave* matchRecord);

// Frame.
void ChangeProlog(ChangeQuery* change);
// fromCounters: the applied count is succeeded + failed; otherwise the marked buckets are counted.
// owners: the only nodes and arcs the replace may have changed (null: any of the model's), whose
// marks are counted and cleared and whose derived values are brought up to date.
void ChangeEpilog(bool fromCounters, const std::vector<LoadSave*>* owners = nullptr);

// Scope operations; each catches a ReplaceAbort and still runs the epilog when asked.
void ApplyToMatchSetCB(ChangeQuery* change, bool epilog);
void ApplyToSelectedCB(ChangeQuery* change, bool epilog);
void ApplyToAllCB(ChangeQuery* change, bool epilog);
void ApplyToAllBucketsCB(ChangeQuery* change, bool epilog);
// Walker callbacks (context unused): one object (owner or bucket), or every bucket of an owner.
int ApplyChangeToObj(void* context, void* object);
int ApplyChangeToObjAllPeriods(void* context, void* object);
// Walker callback: adds the marked buckets of an object to *(int*)context and clears the marks.
int CountMarkedObj(void* context, void* object);

// Runs a saved find-and-replace query: its find, then its replace over what was found.
void ApplyMatchChange(MatchChange* query);
// The same for an unplanned event of a scenario run: the find runs without its epilogue (no result
// message, no display refresh), without attach points.
void ApplyEventMatchChange(MatchChange* query);
// Puts back the values of the last replace; a second call redoes it. False (with "Cannot restore
// previous data.") when there is nothing to restore.
bool UndoReplace();

// The new value of a number: the text as an expression of x (the current value), other fields read
// through the cell. Throws ReplaceAbort after the error window.
double EvalChangeExpression(double current, const char* text, const QueryCell* cell);
[[noreturn]] void AbortReplace(const char* text, const char* detail, bool syntax);
// "*" -> ".*", "?" -> ".", "(){}+." escaped unless already escaped.
std::string WildcardToRegExp(const char* pattern);
// After a node's text field changed: the change announced, a block's name change noted.
void NotifyReplacedField(QueryCell* cell, LoadSave* object);

// The Replace Results window, registered by the GUI: shows what the last replace changed (the
// change context) under the headline ("Replace succeeded %1 times" and a line feed).
struct ReplaceWindowHooks {
    void (*showResults)(const char* headline) = nullptr;
    // Deletes the results window (its rows name objects that are going).
    void (*discardResults)() = nullptr;
};
ReplaceWindowHooks& ReplaceHooks();

// A model load: the objects the last replace changed go with the model, so its record is emptied and
// its results window deleted (its backups went with the load's start).
void ResetReplaceRecord();

// Replace state visible to callers and tests.
struct ReplaceState {
    ChangeQuery* change = nullptr;
    int32_t applied = 0;
    bool nodeBoxChanged = false;
    bool blockNameChanged = false;
    // Set by a replacement expression or pattern that failed, until the next prolog; the message
    // tells which and why ("Cannot Perform Replace: Syntax error in expression: x+").
    bool aborted = false;
    std::string abortMessage;
    // Backups of the changed objects are kept without the display too (the undo needs them only
    // with it), so that a caller can take back a replace that failed half way.
    bool keepBackups = false;
};
ReplaceState& GetReplaceState();
// Takes back what the last replace changed (its backups), leaving nothing to redo.
void TakeBackReplace();

// Attach-point replace over the link records of the last attach-point find.
bool ApplyToMatchAttachPointsCB(MatchContext* context);
bool ApplyToMatchAttachPoints(MatchContext* context);
// 1 when a value changed, -1 when an attempted change failed, 0 when nothing applied.
int ReplaceProcessLinkValues(MatchContext* context, LoadSave* record);
int ReplaceBlenderLinkValues(MatchContext* context, LoadSave* record);
int ReplaceSeparatorLinkValues(MatchContext* context, LoadSave* record);
// 1 on success (also a value that stays), 0 otherwise.
int ApplyAttachFieldChange(MatchContext* context, double* value, const char* text, const char* label,
                           LoadSave* record);
