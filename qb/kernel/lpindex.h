// LP index tables: for every class, the bucket members that hold the indexes of its LP rows and
// columns, their kind and their names. Generic code reaches a bucket's LP entries only through
// these tables; the order of each class's list is part of the saved basis status text.
#pragma once

#include <cstdint>

#include "kernel/ls.h"

enum LPIndexKind : uint32_t {
    LPIndexRow = 1,     // LP row (constraint)
    LPIndexColumn = 2,  // LP column (variable)
};

// One LP entry of a bucket class: member is the byte position of the i32 member holding the
// index (-1: no entry).
struct LPIndexDesc {
    uint32_t kind;
    const char* name;
    uint32_t member;
};

struct LPIndexTable {
    const LPIndexDesc* entries;  // null for an empty table
    uint32_t count;
};

// A row of the static declaration and of the runtime table.
struct LPIndexClassTable {
    int32_t classId;
    LPIndexTable table;
};

// The static declaration: the classes that declare entries, ended by a row whose class id is not
// below ClassCount.
extern const LPIndexClassTable LPIndexDeclaration[];

// Builds the runtime table from a declaration once (the runtime class table must exist: the build
// needs every class's parent) and keeps it; a later call returns it unchanged. Row i is class i;
// each class lists its parent's entries first, then its own.
LPIndexClassTable* LPIndexTableInit(const LPIndexClassTable* declaration);
// The runtime table, null before LPIndexTableInit.
LPIndexClassTable* LPIndexTables();
// The recursive step of the build: merges the parent's completed list in front of the class's own
// entries unless the class is marked already.
void MergeParentLPIndexes(LPIndexClassTable* table, int32_t classId);

// The LP entries of a class (empty for an id outside the class range). Builds the runtime table
// from LPIndexDeclaration when start-up has not done so yet.
const LPIndexTable& GetLPIndexTable(int32_t classId);

// Slot 5 of Bucket: sets every LP index member of the bucket's class to -1. Returns 0.
int ResetObjLPIndexes(LoadSave* bucket);
