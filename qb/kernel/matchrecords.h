// Find-and-replace records: match, change, label and output records made under a field-list
// variant, the named find query MatchChange (class 104) with its naming, and the per-object
// records of a model root (match, label and output records with eight extension texts each).
#pragma once

#include <cstdint>

#include "kernel/records.h"

// Gives every class its record size (on) or its instance size (off) for the objects created
// meanwhile: records keep a String value in 8 bytes where the standard field is smaller.
void UseRecordSizes(bool on);

// A new record of the class under the current variant, every field at the variant's default (a
// fresh match record matches everything, a fresh change record changes nothing); null when the
// object cannot be created.
LoadSave* CreateMatchChangeRecord(int32_t classId);
// A new record of the record's class (Node taken as Working) under the current variant, with the
// owner's fields and those of the current bucket copied by the variant's types.
LoadSave* CopyMatchChangeRecord(LoadSave* record);

// Deletes a record made under the variant of the kind (FieldListKind), the variant's texts with it.
void DeleteMatchChangeRecord(LoadSave* record, int32_t kind);
// Whether the tag word names a field of the record's class under the current variant (Node taken
// as Working), or of its first bucket's class: the tags a line of the record can set. A record still
// labelled Node (about every node) has no per-period part; relabelled as Working, its bucket counts.
bool MatchChangeRecordHasTag(LoadSave* record, const char* word);

// Find queries. The caller links a new query into a list.
MatchChange* CreateMatchChange(const char* name, int32_t classId);
// The same without announcing it (a match record given becomes the query's): the queries the program
// keeps for itself (an update's, an event's), which no window lists.
MatchChange* NewMatchChange(const char* name, int32_t classId, LoadSave* matchRecord = nullptr);
// The given match record becomes the query's (the query owns it).
MatchChange* CreateMatchChangeFromRecord(const char* name, int32_t classId, LoadSave* matchRecord);
MatchChange* CopyMatchChange(const MatchChange* query);
// Announces, deletes both records under their variants and the query, and clears *place.
void DeleteMatchChange(MatchChange** place);
bool IsMatchChangeNameFree(const char* name, const MatchChange* first);
// "New Find Query", else "%s (%d)" with 2, 3 ...: a new C string the caller frees with delete[].
char* MakeUniqueFindQueryName(const MatchChange* first);
// Unlinks every find query of the root and deletes it.
void DeleteAllMatchChanges(Root* root);

// Per-object records of a root (the current root when null).
LoadSave* GetObjMatchRecord(Root* root, const void* object);
LoadSave* GetObjLabelRecord(Root* root, const void* object);
LoadSave* GetObjOutputRecord(Root* root, const void* object);
LoadSave* GetOrCreateObjMatchRecord(Root* root, const void* object);
LoadSave* GetOrCreateObjLabelRecord(Root* root, const void* object);
LoadSave* GetOrCreateObjOutputRecord(Root* root, const void* object);
// Stores a record made elsewhere (the command-file reader) as the object's match or label record;
// false, storing nothing, when the object has one already.
bool SetObjMatchRecord(Root* root, const void* object, LoadSave* record);
bool SetObjLabelRecord(Root* root, const void* object, LoadSave* record);
constexpr int kRecordExtensionCount = 8;
// The record's eight owned extension texts, or null.
char** GetRecordExtensions(Root* root, const void* record);
char** GetOrCreateRecordExtensions(Root* root, const void* record);
void RemoveObjMatchRecord(Root* root, const void* object);
void RemoveObjLabelRecord(Root* root, const void* object);
void RemoveObjOutputRecord(Root* root, const void* object);
void RemoveRecordExtensions(Root* root, const void* record);
// The free function of the record maps: LSDeleteObj of the record.
void DeleteRecordObject(uint64_t record);
// Every record and extension array of the root and the four maps; the root's destruction calls it.
void FreeObjRecords(Root* root);
