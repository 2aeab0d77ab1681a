// Replace backups: copies of objects taken before a replace changes them, so the replace can be undone
// and the undo undone again. One process-wide list, newest first.
#pragma once

#include <cstddef>

#include "kernel/records.h"

struct ObjBackup {
    LoadSave* object;  // not owned; null once the object was released
    LoadSave* copy;    // owned: an object of the same class holding the saved fields
    ObjBackup* next;
};

// A new record {object, copy of its fields}, not yet in the list (null for a null object).
ObjBackup* MakeObjBackup(LoadSave* object);
// Deletes the copy and the record (a record that is not in the list).
void FreeObjBackup(ObjBackup* backup);
// Puts the record at the head of the list.
void PushObjBackup(ObjBackup* backup);
// Frees every record; the list is empty afterwards.
void ClearObjBackups();
// Frees the records of Block nodes and Block buckets, keeping the others in their order.
void DropBlockBackups();
// The undo: copies each saved object back and keeps the values it overwrote as the new backups, so a
// second call redoes. False when the list is empty.
bool RestoreObjBackups();
// Records in the list (tests and the replace's results).
size_t CountObjBackups();
// The object system calls it for every object it releases: a backup of a released object forgets
// the object, so an undo after a deletion never writes into freed memory.
void ForgetReleasedObject(const void* object);
