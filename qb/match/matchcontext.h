// The find engine: its process-wide state (MatchContext), the find query it is given, the found-
// record description, and the drivers around DoMatch that build the link set "-Found" period by
// period from the objects matching every criterion of a match record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/records.h"

class QWidget;
class PeriodLookup;
struct PatternCache;

// The find query a caller hands to the engine (the engine only reads it).
struct FindQuery {
    QuerySingle* query = nullptr;        // single-period query over the match record: the criteria
    LoadSave* matchRecord = nullptr;     // class id = searched class (5: every node type)
    QuerySingle* selectQuery = nullptr;  // the export's field selection (YesNo cells)
    LoadSave* selectRecord = nullptr;
    FILE* exportFile = nullptr;          // set while the found objects are written
    LoadSave* outputRecord = nullptr;    // the pattern object's output record (report queries)
};

struct MatchContext {
    FindQuery* query;
    char* inputMask;             // owned: attach-point commodity masks and values
    char* outputMask;
    char* inputValue;
    char* outputValue;
    uint32_t attachNodeClass;    // 21, 23, 92, or 0
    char* replaceInputValue;     // owned: attach-point replace texts
    char* replaceOutputValue;
    std::vector<LoadSave*> processLinkRecords;
    std::vector<LoadSave*> blenderLinkRecords;
    std::vector<LoadSave*> separatorLinkRecords;
    uint32_t attachChangesMade;
    uint32_t attachChangesFailed;
    Set* foundSet;               // not owned
    uint8_t currentPeriodOnly;
    uint8_t perPeriodMismatch;
    uint8_t compareExtensions;
    PatternCache* patternCache;  // owned, one entry per criterion position
    uint8_t attachPointMode;
    int lastErrorCode;           // 0, or the code a criterion error stopped the last walk with
    // Set while a walk over the periods runs that changes no period or per-period record (a find, a
    // report query's period loop): its look-ups by period index, which the criteria's period
    // references use too.
    PeriodLookup* periods = nullptr;
};

// One period of a find's walk: its index, the period (null where GetPeriodAt gives none) and the
// walk's look-ups.
struct FindStep {
    uint32_t index;
    Period* period;
    PeriodLookup& lookup;
};

// Six texts and a kind (1 node, 2 arc, 3 attach link).
struct FoundRecord {
    std::string name;
    std::string className;
    std::string period;
    std::string text4, text5, text6;
    int32_t kind = 0;
};

// The separator of composite found-record names.
inline constexpr const char* kFoundNameSeparator = "_-_-";
inline constexpr const char* kFoundSetName = "-Found";

MatchContext* GetMatchContext();
void ResetMatchContext(MatchContext* context);
void FreeMatchQueryData(MatchContext* context);
void ClearMatchReplaceState(MatchContext* context);
// Owned text slots of the context.
void SetMatchContextText(char** slot, const char* text);

// The code of a find that did not walk: a set of another kind bears the name "-Found".
inline constexpr int kFoundSetNameTaken = 3;
// Tells why a find could not make "-Found" (a box, or the log during a scenario run or an update).
void ReportFoundSetNameTaken();

// Drivers: each returns 0, the error code (1 syntax, 2 evaluation) that stopped the walk, or
// kFoundSetNameTaken.
int ApplyMatchCB(MatchContext* context, QWidget* dialog, FindQuery* query, bool attachPointMode);
int ApplyMatchCurrentPeriodCB(MatchContext* context, QWidget* dialog, FindQuery* query, bool attachPointMode);
int ApplyMatchSelectedPeriodCB(MatchContext* context, QWidget* dialog, FindQuery* query, bool attachPointMode);
int ApplyMatchSelectedCB(MatchContext* context, QWidget* dialog, FindQuery* query, bool attachPointMode);
int ApplyMatchOfQuery(MatchContext* context, FindQuery* query, bool batch, bool attachPointMode);
void MatchProlog(MatchContext* context, FindQuery* query);
void MatchPrologBatch(MatchContext* context, FindQuery* query);
void MatchEpilog(MatchContext* context);
int DoMatch(MatchContext* context);
void FreePatternCache(MatchContext* context);

bool CompareObjToMatchCur(MatchContext* context, LoadSave* object, uint32_t period, bool showErrors);
bool CompareObjToMatchCurSafe(MatchContext* context, LoadSave* object, uint32_t period, uint8_t* perPeriodMismatch);
// The same with the object's per-period record of the period already found (OwnerRecordAt's answer).
bool CompareObjToMatchRecordSafe(MatchContext* context, LoadSave* object, LoadSave* bucket,
                                 uint8_t* perPeriodMismatch);
bool MapAllNodesFieldIndex(int32_t classId, int32_t position, int32_t* shift);
// The object cell index paired with criterion position i in a find of the searched class, or -1;
// the criterion index may move (the Block rule).
int32_t PairedObjectIndex(int32_t searchedClass, int32_t objectClass, int32_t position, int32_t* criterionIndex);
// period: the period of the found record (null: none, an empty period text).
bool BuildFoundRecord(MatchContext* context, FoundRecord* record, LoadSave* object, Period* period);
int ClearVisitMarks(void* context, void* object);
// While set, the caller has swept the model's visit marks and runs only finds and replaces, each of
// which clears the marks it sets: a find then clears its own (the objects' and the buckets it found)
// instead of sweeping every bucket of the model. A file of many update lines sets it.
void SetVisitMarksSwept(bool swept);

// A find query over a match record: the criteria query (template: no edit callbacks, no handlers
// needed) and the record. FreeFindQuery frees the queries, not the records.
FindQuery* CreateFindQuery(LoadSave* matchRecord);
void FreeFindQuery(FindQuery* query);

// The per-period record of an owner at a period position (null beyond its list).
LoadSave* OwnerRecordAt(LoadSave* owner, uint32_t period);
// The cells of an object (owner fields) followed by those of its per-period record when given, under
// the current variant: template cells without callbacks and without the column rules.
void BuildObjectCells(LoadSave* object, LoadSave* bucket, std::vector<QueryCell>& cells);
// The attach-point count of the last find (0 outside attach-point mode).
int32_t MatchAttachPointCount(const MatchContext* context);
