// The results of a find or replace: the change context with its nine text columns and the changed
// objects, the summary lines, and the follow-up that keeps money twins consistent after a replace.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "kernel/records.h"

struct FoundRecord;

enum ChangeColumn {
    kChangeNodeName = 0,
    kChangeClass = 1,
    kChangePeriod = 2,
    kChangeFromNode = 3,
    kChangeToNode = 4,
    kChangeCommodity = 5,
    kChangeLabel = 6,
    kChangeOldValue = 7,
    kChangeNewValue = 8,
};

struct ChangeContext {
    std::vector<std::string> lists[9];
    uint8_t flag1 = 0;
    uint8_t findOnly = 0;  // the update-model-data command's find-only flag
    std::vector<LoadSave*> changedArcs;
    std::vector<LoadSave*> changedNodes;
    std::vector<LoadSave*> changedAttachLinks;
};

ChangeContext* GetChangeContext();
void resetChangeContext(ChangeContext* context);
// Drops the changed objects the model no longer holds: a results window outlives the replace, and
// a node, arc or attach point deleted since must not be followed.
void PruneChangeContext(ChangeContext* context);
// kind 1 node, 2 arc, 3 attach link.
void RecordReplaceResult(const char* key, const char* className, const char* period, const char* label,
                         const char* oldValue, const char* newValue, int32_t kind, LoadSave* object);
void RecordReplaceResultRow(LoadSave* object, const FoundRecord& row);
void RecordAttachPointReplaceResult(const char* period, const char* label, double oldValue, const char* newValue,
                                    AttachLink* link);

// The replace engine's counters, shown by the replace summary.
struct ReplaceCounters {
    int32_t matchesFound = 0;
    int32_t succeeded = 0;
    int32_t failed = 0;
};
ReplaceCounters& GetReplaceCounters();
// The find or replace result lines, to the stream (when given) and the log.
void WriteFindReplaceSummary(FILE* out, bool find);
// The same lines handed to a writer of texts (the update-model-data change log) and the log.
void WriteFindReplaceSummary(void (*write)(void* data, const char* text), void* data, bool find);

// Money fields a replace touched (cleared by the replace prolog).
struct CurrencyChangeFlags {
    bool baseValue = false;
    bool currencyValue = false;
    bool cost = false;
    bool revenue = false;
};
CurrencyChangeFlags& GetCurrencyChangeFlags();
void NoteBaseValueChange(const char* replacement);
void NoteCurrencyValueChange(const char* replacement);
void NoteCostChange(const char* replacement);
void NoteRevenueChange(const char* replacement);
// True when the cell's label is the field label followed by " =".
bool IsChangeFieldLabel(const QueryCell* cell, const char* label);
// Sets the flags one change cell (of a change record of the given class) calls for.
void NoteCurrencyFieldChanges(LoadSave* changeRecord, const QueryCell* cell);
// Sets the bucket's user-set flag of its risk adjusted cost (other classes are left alone).
void MarkRiskAdjustedCostSet(LoadSave* bucket);
// The model-wide follow-up of a replace or its undo: currencies converted, profit twins derived.
// With owners, over those nodes and arcs only: an object's derived values depend on it alone, so
// the others keep theirs.
void ReconcileCurrencyAndProfit(const std::vector<LoadSave*>* owners = nullptr);
