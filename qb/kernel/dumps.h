// Object dumps and checks for the console: the per-object printers of the listing commands, the
// tree dump of an object with all its fields (LSTDump), the graph check and the field visibility
// file (lines of class name or "*", tag, and a word starting with h/H to hide, else show).
#pragma once

#include <cstdio>

#include "kernel/fields.h"
#include "kernel/records.h"

// Printers handed to the model walks; the context is not used; they write to the console output
// stream and return 0 so a walk goes on.
int ListNode(void* context, void* node);
int ListArc(void* context, void* arc);
int ListSet(void* context, void* set);
int ListAttach(void* context, void* attach);
int DumpObj(void* context, void* object);

// Dumps the object and everything reachable from it through object members, each once. Nothing
// happens for a null object or stream. The filter, when given, skips an object it returns 0 for.
using LSTDumpFilter = int (*)(LoadSave* object);
void LSTDump(SysDesc* table, FieldClassEntry* fieldTables, void* object, FILE* stream, LSTDumpFilter filter);

// Purges deleted set members, writes "CheckGraph: checking graph." and walks everything reachable
// from the object with ObjCheck. Returns 1. Must not run inside another walk.
int CheckGraph(void* object);
int ObjCheck(LoadSave* object);

// Every tagged row of every class's runtime field table as "class tag hide|show", a blank line
// after each class that wrote one.
void WriteFieldVisibility(FILE* stream);
// Sets the hidden marks of the runtime field tables from such a file.
void ReadFieldVisibility(FILE* stream);
