// The data dictionary: field rows (FieldDesc), per-class field tables, the static class-to-table map,
// the runtime tables built from it (parents' rows first), the shared value lists and lookups of a
// class's field by label or by tag id (the index by tag text is in symfile/tagindex.h).
#pragma once

#include <cstdint>

#include "kernel/classids.h"

// What a field stores at its position and how readers and writers treat it.
enum class FieldType : uint32_t {
    None = 0,
    Boolean = 1,        // u8 0/1, "False"/"True"
    BooleanIgnore = 2,  // u8 0/1/2 (Ignore)
    YesNo = 3,          // u8 0/1, "No"/"Yes"
    YesNoIgnore = 4,    // u8 0/1/2
    OnOff = 5,          // u8 0/1, "Off"/"On"
    OnOffIgnore = 6,    // u8 0/1/2
    Integer = 7,        // i32
    PosInteger = 8,     // i32, not negative
    Double = 9,         // double
    PosDouble = 10,     // double, not negative
    String = 11,        // owned C string
    FuncString = 12,    // computed: the getter returns a pointer to a C string pointer
    FuncDouble = 13,    // computed: the getter returns a pointer to a double
    NestedString = 14,  // owned C string naming an entry of the value list
    Multi = 15,         // u32 index into the value list
};
constexpr uint32_t FieldTypeCount = 16;

// Position of a computed field, which has no storage; also its presentation code.
constexpr int32_t FieldComputed = -10;

// Presentation codes: how an editor offers the value.
enum FieldPresentation : int16_t {
    PresentPlain = 0,
    PresentTwoNames = 2,     // Boolean and YesNo rows
    PresentThreeStates = 3,  // the YesNoIgnore row
    PresentIndexChoice = 5,  // Multi rows ("Map Symbol")
    PresentStringChoice = 6, // Category rows
    PresentComputed = -10,
};

// Access values: only FieldReadOnly makes a field read-only; FieldAccessCarried marks six fields
// (the "Total Parts" of the two link bucket classes and four Period fields) and every variant row.
enum FieldAccess : uint32_t { FieldEditable = 0, FieldReadOnly = 1, FieldAccessCarried = 2 };

struct FieldDesc;
// Getter of a computed field: called with the object and an evaluation context (0 or a query cell);
// returns the address of the value (char** for FuncString, double* for FuncDouble), which stays
// valid until the next call of the same getter.
using FieldGetter = const void* (*)(void* object, void* context);

struct FieldDesc {
    FieldType type;                   // a u32 code
    const char* label;
    int32_t position;                 // byte position in the object; FieldComputed without storage
    int16_t presentation;             // FieldPresentation, or choices - 1 for the list-valued fields
    FieldGetter getter;               // FuncString and FuncDouble only
    const char* const* values;        // value list, null when the field has none
    const char* const* matchValues;   // second value list (matching)
    uint32_t choices;                 // entries of a fixed value list, else 0
    uint32_t access;                  // FieldAccess
    uint8_t hidden;                   // set at run time (field visibility, integration fields)
    uint8_t category;                 // 1 on the Category fields
    uint32_t tag;                     // index into SSTagNames; 0 for no tag
};

struct FieldTable {
    FieldDesc* rows;
    uint32_t count;
};

// A row of the class-to-table map and of the runtime field-table arrays.
struct FieldClassEntry {
    uint32_t classId;
    FieldTable* table;
};

// Value lists. The two-valued types' names carry a third, blank entry shown for Ignore.
extern const char* const BooleanChoiceLabels[3];   // "False", "True", " "
extern const char* const YesNoChoiceLabels[3];     // "No", "Yes", " "
extern const char* const OnOffChoiceLabels[3];     // "Off", "On", " "
extern const char* const CategoryChoiceLabels[7];  // six categories and a blank "  "
constexpr uint32_t CategoryChoiceCount = 7;
constexpr uint32_t MapSymbolChoiceCount = 6;
// Lists that other parts of the program fill and change at run time; the rows refer to them.
constexpr uint32_t ListChoiceCapacity = 512;
extern const char* CurrencyChoiceLabels[ListChoiceCapacity];      // currency codes
extern const char* RiskStrategyChoiceLabels[ListChoiceCapacity];  // risk strategy names; last "  "
extern const char* UomChoiceLabels[2];                            // "Default_UOM", "  "

// The default getter of a computed row that names none: writes "pending field getter" to standard
// error and aborts. Every row of the tables names its own; readers still pass this one over.
const void* FieldGetterPending(void* object, void* context);

// The static class-to-table map: 69 rows, then a row with class id ClassCount.
extern const FieldClassEntry FieldClassMap[];
constexpr int FieldClassMapRows = 69;

// Builds the runtime field-table array (ClassCount rows indexed by class id) from a class-to-table
// map, once; a later call returns the first array. Needs the runtime class table (LSInit).
FieldClassEntry* SEInit(const FieldClassEntry* map);
// Prefixes one class's rows with its parent's completed rows (parent first); 0xFFFFFFFF is ignored.
void AugmentSearchFieldList(FieldClassEntry* array, uint32_t classId);

// The array SEInit built (the standard table), null before SEInit.
FieldClassEntry* StandardFieldTables();
// The current field-table array (standard or a variant), null before SEInit.
FieldClassEntry* CurrentFieldTables();
void SetCurrentFieldTables(FieldClassEntry* array);
// The table of a class in the current array (an empty table for a class id out of range).
const FieldTable& ClassFieldTable(int32_t classId);

// Lookups in the current array: the row index, or -1.
// By label, exactly; with ignoreColon a trailing ':' on either side is not compared.
int32_t FindFieldByLabel(int32_t classId, const char* label, bool ignoreColon = false);
// By tag id (tag 0 never matches); the first row carrying it.
int32_t FindFieldByTag(int32_t classId, uint32_t tag);
