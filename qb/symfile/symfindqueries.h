// The find query record "addfindquery": saved find-and-replace queries with their match pattern.
#pragma once

#include "kernel/classids.h"
#include "kernel/ls.h"

struct Bucket;

class SaveFileManager;
struct Root;

// The first bucket of a saved query's match or change record (its field values); null without one.
Bucket* QueryRecordFirstBucket(LoadSave* record);

// A record about every node is a Working record labelled Node: it is read and written as Working while
// this lives.
struct QueryRecordAsWorking {
    LoadSave* record;
    bool relabelled;
    explicit QueryRecordAsWorking(LoadSave* r) : record(r), relabelled(r != nullptr && r->classId == ClassNode) {
        if (relabelled) record->classId = ClassWorking;
    }
    ~QueryRecordAsWorking() {
        if (relabelled) record->classId = ClassNode;
    }
    QueryRecordAsWorking(const QueryRecordAsWorking&) = delete;
    QueryRecordAsWorking& operator=(const QueryRecordAsWorking&) = delete;
};

// After a query line has read its record: warns "Tag <%1> is not recognized." for a tag word nobody
// read that names no field of the record or of its first bucket and is none of the line's own words
// (ownTags) nor the basis status and risk-cost flag written with a record's fields. Such a tag sets
// nothing: a criterion mistyped would leave the query matching every object of its type. Values are
// not looked at: a criterion such as "<100" is a value.
void CheckUnrecognizedQueryTags(LoadSave* record, int wordCount, char** words, const char* const* ownTags,
                                int ownCount);

// One "addfindquery" line per find query of the root, first to last. Failures throw SymWriteError.
void SymWriteFindQueries(SaveFileManager* manager, Root* root);
// Handler of "addfindquery": true goes on, false stops the reading ("Unknown object type in query.").
bool SymAddFindQuery(Root* root, int wordCount, char** words);
