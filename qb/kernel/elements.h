// Search elements: one field value taken out of an object through a field-list variant, the report
// columns built on them (object fields, bucket fields of a period, the pattern's extension texts),
// their text with the model's decimal places, and the field converters of a node type change.
#pragma once

#include <cstdint>
#include <string>

#include "kernel/fieldvariants.h"

struct Root;
struct LoadSave;

// The type code of an element past the last extension column.
constexpr int32_t SEElementTypeNone = static_cast<int32_t>(FieldTypeCount);

// Kinds of an extension text of a report column.
enum ExtensionKind : int32_t {
    ExtensionOverride = 1,  // "ov": a value override
    ExtensionField = 2,     // "field"
    ExtensionFromField = 3, // "fromField"
    ExtensionToField = 4,   // "toField"
    ExtensionNone = 5,
};

struct SearchElement {
    int32_t kind = SEKindNone;          // SEValueKind of the type
    int32_t type = SEElementTypeNone;   // FieldType as the variant gives it
    const FieldDesc* field = nullptr;   // null for an extension text
    uint8_t flag = 0;                   // the boolean types (2: Ignore)
    int32_t integer = 0;                // Integer, PosInteger, Multi (the choice number)
    double number = 0;                  // Double, PosDouble, FuncDouble
    char* text = nullptr;               // owned copy: String, FuncString, NestedString, extension texts
    int32_t extensionKind = ExtensionNone;
};

// Fields of the object's class (of the owner's, for a bucket) plus those of its first bucket's class
// (0 without buckets), counted in the variant.
int32_t CountObjElements(LoadSave* object, int32_t listKind);
// Field index of the object's class in the variant into element (its old text is not freed).
void GetFieldElement(LoadSave* object, int32_t listKind, int32_t index, SearchElement* element);
// One report column of an object (or a bucket's owner) at a period: the owner's fields, then its
// bucket's fields at the period, then the 8 extension texts of the pattern object's output record
// (output) or label record; beyond them the none element.
void GetOutputElement(LoadSave* object, uint32_t period, int32_t listKind, int32_t column, SearchElement* element,
                      Root* queryRoot, LoadSave* pattern, bool output);
// The kind of an output record's extension text "word(argument)" by its word ("ov", "field",
// "fromField", "toField"; ExtensionNone for any other), with the argument; both without the blanks
// around them.
int32_t ParseOutputExtension(const std::string& text, std::string& argument);
// Frees the element's text (a string element, or a list value of a NestedString field).
void FreeElementValue(SearchElement* element);
// The element's value as text: "%d"; numbers with the model's decimal places (GetPrecision); the
// display names of the boolean types (" " for Ignore); the text of strings and list values (a Multi
// field's value-list name). False (and an empty text) for the none element.
bool FormatElementValue(const SearchElement& element, std::string* text);

// Converters of a node type change: given the target field's place and the source field's value,
// store the converted value; 0.
int CopyDoubleConverter(void* target, const void* source);
int CopyByteConverter(void* target, const void* source);
int NegateDoubleConverter(void* target, const void* source);
// A cost becomes a price: the negated cost when it is negative, else 100.
int PriceFromCostConverter(void* target, const void* source);
using FieldConverter = int (*)(void* target, const void* source);
