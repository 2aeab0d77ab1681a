// The four run-time variants of the field tables (match, change, select, text), the switch between
// the five tables with its save stack, the per-class record sizes and the value-kind table of the
// search elements with its start-up check.
#pragma once

#include <cstdint>
#include <cstdio>

#include "kernel/fields.h"

enum FieldListKind : int32_t {
    FieldListStandard = 0,
    FieldListText = 1,
    FieldListSelect = 2,
    FieldListMatch = 3,
    FieldListChange = 4,
};

// Deep copy of the current array: rows, tables and descriptor arrays (at least one byte each).
FieldClassEntry* CopyFieldTables();
// Fills the instance-size and record-size tables from the class table and the current array.
void ComputeRecordSizes();
int32_t ClassInstanceSize(int32_t classId);  // negative for an abstract class
// Instance size rounded up to 8 plus 8 bytes per computed field, for a class of positive size.
int32_t ClassRecordSize(int32_t classId);

// Converts one class's copied table in place, given the class's instance size.
void ConvertToMatchFields(FieldTable* table, int32_t instanceSize);
void ConvertToChangeFields(FieldTable* table, int32_t instanceSize);
void ConvertToSelectFields(FieldTable* table, int32_t instanceSize);
void ConvertToTextFields(FieldTable* table, int32_t instanceSize);

// Keeps the current array as the standard one and builds the match, change, select and text
// arrays, once. Runs after SEInit.
void BuildFieldListVariants();
// The array of a kind, null before BuildFieldListVariants (the standard one after SEInit).
FieldClassEntry* FieldListOfKind(int32_t kind);

FieldClassEntry* UseStandardFieldList();
void UseTextFieldList();
void UseSelectFieldList();
void UseMatchFieldList();
void UseChangeFieldList();
// A kind outside 0..4 leaves the current array unchanged.
void UseFieldList(int32_t kind);
// Save and restore the current array around nested work (32 levels).
constexpr int FieldListStackDepth = 32;
void PushFieldList();
FieldClassEntry* PopFieldList();

// Value kinds of search elements, indexed by FieldType.
enum SEKind : int32_t {
    SEKindNone = -1,
    SEKindInteger = 1,
    SEKindNumber = 2,
    SEKindBoolean = 3,
    SEKindBooleanIgnore = 4,
    SEKindString = 5,
    SEKindList = 6,
};
extern int32_t SEValueKind[FieldTypeCount];
// Fills SEValueKind and checks it; an unfilled entry ends the process with status 255.
void CTDataInit();
// The check of CTDataInit over any table: the first field type code whose entry is 0 (after writing
// "CTDataInit: SE tag %d not converted\n" to out), or -1 when every entry is filled.
int CTCheckValueKinds(const int32_t* kinds, FILE* out);
