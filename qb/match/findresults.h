// What the user does with per-period records around a find: the export of "-Found" to a tab-
// separated file, the built-in finds (fixed records, infinite costs) and setting or clearing the Fix
// flags of a set, with the script commands "fix" and "unfix".
#pragma once

#include <cstdint>

#include "kernel/records.h"

struct MatchContext;
struct FindQuery;

// 0 when the file was written; 1 when nothing was (no "-Found", no find query, file not opened).
int PrintFindResults(MatchContext* context, const char* path);
// Writes the member's line; false when it wrote none.
bool PrintFoundObjectRow(FindQuery* query, LoadSave* member);

void FindFixedObjects(MatchContext* context);
void FindInfiniteObjects(MatchContext* context);
int AddFixedBucketsToFound(void* root, void* object);
int AddInfiniteCostBucketsToFound(void* root, void* object);

void UnfixAll();
// Scope: kFixScopeSelection, kFixScopeChosenSet, or a set's address.
constexpr intptr_t kFixScopeSelection = 0;
constexpr intptr_t kFixScopeChosenSet = 1;
void SetFixForScope(intptr_t scope, uint8_t value);
void FixObjects(intptr_t scope);
void UnfixObjects(intptr_t scope);
int SetFixFlags(void* context, void* record);
int ClearFixFlags(void* context, void* record);

// The chosen set of the set dialog, registered by the GUI (null: none chosen).
void SetChosenSetProvider(Set* (*provider)());

// "fix" and "unfix" bodies of the script command table.
void RegisterMatchScriptCommands();
