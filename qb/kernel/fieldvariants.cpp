// The field-table variants: deep copies of the standard table converted per class for find (match),
// replace (change), field choice (select) and label text (text). A variant keeps every class's field
// count and order, so a field index names the same field in all five tables. Also the record sizes
// that leave room for computed fields and the value kinds of search elements.
#include "kernel/fieldvariants.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/ls.h"

namespace {

// A slot stays null until BuildFieldListVariants fills it, and a filled FieldListMatch slot is the
// mark that the build is done.
FieldClassEntry* g_variants[5] = {};  // indexed by FieldListKind
FieldClassEntry* g_stack[FieldListStackDepth] = {};
// Index of the top saved entry, -1 when the stack is empty. The stack holds pointers to the
// arrays, not copies of them.
int g_stackTop = -1;
// Sizes as the class table held them when ComputeRecordSizes ran. UseRecordSizes overwrites the
// descriptors, so the plain size can only be restored from here.
int32_t g_instanceSize[ClassCount] = {};
int32_t g_recordSize[ClassCount] = {};

void* AllocOrDie(size_t size) {
    // Zeroed memory. A class without fields asks for 0 bytes; asking calloc for 1 instead means
    // that a null result can only be a failed allocation.
    void* p = std::calloc(1, size > 0 ? size : 1);
    if (p == nullptr) std::abort();
    return p;
}

// The variant labels live as long as the process.
const char* Suffixed(const char* label, const char* suffix) {
    const std::string text = std::string(label != nullptr ? label : "") + suffix;
    auto* copy = static_cast<char*>(AllocOrDie(text.size() + 1));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

int32_t RoundUp8(int32_t size) {
    const int32_t s = size < 0 ? -size : size;  // abstract classes carry a negated size
    // Rounds up to a multiple of 8: 20 gives 27 & ~7 = 24, -20 also gives 24, and 24 stays 24.
    return (s + 7) & ~7;
}

bool IsComputed(FieldType t) { return t == FieldType::FuncString || t == FieldType::FuncDouble; }

bool IsPlainBoolean(FieldType t) {
    return t == FieldType::Boolean || t == FieldType::YesNo || t == FieldType::OnOff;
}

bool IsIgnoreType(FieldType t) {
    return t == FieldType::BooleanIgnore || t == FieldType::YesNoIgnore || t == FieldType::OnOffIgnore;
}

// Expects a type that passed IsPlainBoolean. The default branch stands for OnOff, so any other
// type would silently become OnOffIgnore.
FieldType WithIgnore(FieldType t) {
    switch (t) {
    case FieldType::Boolean: return FieldType::BooleanIgnore;
    case FieldType::YesNo: return FieldType::YesNoIgnore;
    default: return FieldType::OnOffIgnore;
    }
}

bool IsNumber(FieldType t) {
    return t == FieldType::Integer || t == FieldType::PosInteger || t == FieldType::Double ||
           t == FieldType::PosDouble;
}

bool IsList(FieldType t) { return t == FieldType::NestedString || t == FieldType::Multi; }

// Room for a computed field's value in a record: 8 bytes after the instance, in field order.
void TakeRoom(FieldDesc& d, int32_t& room) {
    d.position = room;
    room += 8;
}

// Bytes a stored field takes in the instance (0 for a computed one).
int32_t StoredWidth(FieldType t) {
    switch (t) {
    case FieldType::Boolean: case FieldType::BooleanIgnore: case FieldType::YesNo: case FieldType::YesNoIgnore:
    case FieldType::OnOff: case FieldType::OnOffIgnore:
        return 1;
    case FieldType::Integer: case FieldType::PosInteger: case FieldType::Multi:
        return 4;
    // The strings are stored as pointers, counted here as 8 bytes, so a text pointer can replace a
    // double in place but not an i32 or a u8.
    case FieldType::Double: case FieldType::PosDouble: case FieldType::String: case FieldType::NestedString:
        return 8;
    default:
        return 0;
    }
}
bool IsNarrow(FieldType t) { return StoredWidth(t) > 0 && StoredWidth(t) < 8; }

int32_t CountComputed(const FieldTable* table) {
    int32_t n = 0;
    for (uint32_t k = 0; k < table->count; ++k)
        if (IsComputed(table->rows[k].type)) ++n;
    return n;
}

// A text kept where the instance stores fewer than 8 bytes would overlap the next field: such texts
// take room after the computed fields' room instead.
int32_t NarrowRoom(const FieldTable* table, int32_t instanceSize) {
    // Must be called before the rows are converted, because CountComputed goes by the types that
    // the conversion overwrites. With an instance of 20 bytes and two computed fields, those take
    // 24 and 32, and the narrow texts start at 40.
    return RoundUp8(instanceSize) + 8 * CountComputed(table);
}

void ToThreeStates(FieldDesc& d) {
    d.type = WithIgnore(d.type);
    d.presentation = PresentThreeStates;
}

void ToMatchList(FieldDesc& d) { d.values = d.matchValues; }

// Leaves the position alone: a yes/no value takes one byte, which fits in the place of any stored
// field.
void ToSelectChoice(FieldDesc& d) {
    d.type = FieldType::YesNo;
    d.presentation = PresentTwoNames;
    d.values = d.matchValues = YesNoChoiceLabels;
}

using Conversion = void (*)(FieldTable*, int32_t);

FieldClassEntry* BuildVariant(Conversion convert) {
    // The copy is taken from the current array, so the standard one has to be current during the
    // build. The conversion then edits the copied rows in place and leaves the source rows as they
    // are.
    FieldClassEntry* copy = CopyFieldTables();
    for (int32_t c = 0; c < ClassCount; ++c) convert(copy[c].table, g_instanceSize[c]);
    return copy;
}

}  // namespace

// Rows and tables are new for each class, while labels, value lists and getters are still shared
// with the source. A conversion must therefore replace a label pointer and not write into its
// text. Needs a current array, so SEInit comes first.
FieldClassEntry* CopyFieldTables() {
    FieldClassEntry* source = CurrentFieldTables();
    auto* copy = static_cast<FieldClassEntry*>(AllocOrDie(sizeof(FieldClassEntry) * ClassCount));
    for (int32_t c = 0; c < ClassCount; ++c) {
        const FieldTable* from = source[c].table;
        auto* table = static_cast<FieldTable*>(AllocOrDie(sizeof(FieldTable)));
        auto* rows = static_cast<FieldDesc*>(AllocOrDie(sizeof(FieldDesc) * from->count));
        for (uint32_t k = 0; k < from->count; ++k) rows[k] = from->rows[k];
        *table = {rows, from->count};
        copy[c] = {source[c].classId, table};
    }
    return copy;
}

// Has to run while the descriptors still hold the plain sizes, that is, not after
// UseRecordSizes(true); otherwise the room for computed fields would be counted twice.
void ComputeRecordSizes() {
    SysDesc* classes = LSTable();
    for (int32_t c = 0; c < ClassCount; ++c) {
        const int32_t size = classes[c].desc != nullptr ? classes[c].desc->instanceSize : 0;
        g_instanceSize[c] = size;
        // Abstract classes (negated size) and classes without a descriptor get no extra room;
        // UseRecordSizes passes them over.
        if (size <= 0) {
            g_recordSize[c] = size;
            continue;
        }
        const FieldTable& t = *CurrentFieldTables()[c].table;
        // One size serves all variants, so every field that could move in any of them counts. An
        // instance of 20 bytes with one computed field, one Boolean and one Integer gives 24 + 8 *
        // 3 = 48, although only the text variant moves the Boolean.
        int32_t extra = 0;
        for (uint32_t k = 0; k < t.count; ++k)
            if (IsComputed(t.rows[k].type) || IsNarrow(t.rows[k].type)) ++extra;
        g_recordSize[c] = RoundUp8(size) + 8 * extra;
    }
}

int32_t ClassInstanceSize(int32_t classId) {
    return classId >= 0 && classId < ClassCount ? g_instanceSize[classId] : 0;
}
int32_t ClassRecordSize(int32_t classId) { return classId >= 0 && classId < ClassCount ? g_recordSize[classId] : 0; }

// Numbers become texts so that a pattern can be typed for them. Computed fields fill the room
// after the instance and narrow numbers the room behind that: with 20 bytes, one computed field
// and one Integer, the computed text goes to 24 and the Integer's text to 32.
void ConvertToMatchFields(FieldTable* table, int32_t instanceSize) {
    int32_t room = RoundUp8(instanceSize);
    int32_t narrow = NarrowRoom(table, instanceSize);
    for (uint32_t k = 0; k < table->count; ++k) {
        FieldDesc& d = table->rows[k];
        d.label = Suffixed(d.label, " ?");
        d.access = FieldAccessCarried;
        if (IsPlainBoolean(d.type)) {
            ToThreeStates(d);
        } else if (IsNumber(d.type) || d.type == FieldType::String) {
            // The width test must come before the type changes, since a String counts as 8 bytes
            // wide and would not be moved.
            if (IsNarrow(d.type)) TakeRoom(d, narrow);
            d.type = FieldType::String;
        } else if (IsComputed(d.type)) {
            d.type = FieldType::String;
            TakeRoom(d, room);
        } else if (IsList(d.type)) {
            ToMatchList(d);
        } else {
            d.type = FieldType::None;
        }
    }
}

void ConvertToChangeFields(FieldTable* table, int32_t instanceSize) {
    int32_t room = RoundUp8(instanceSize);
    int32_t narrow = NarrowRoom(table, instanceSize);
    for (uint32_t k = 0; k < table->count; ++k) {
        FieldDesc& d = table->rows[k];
        // Tested before IsComputed so that a read-only computed row uses up no room. NarrowRoom
        // still counts such rows, which leaves a gap before the narrow texts but no overlap.
        if (d.access == FieldReadOnly) {  // computed rows are read-only too: no value, no room
            d.type = FieldType::None;
            continue;
        }
        if (IsComputed(d.type)) {
            d.type = FieldType::None;
            TakeRoom(d, room);
            continue;
        }
        // Only rows that reach this point get the suffix. String rows and the Ignore types match
        // no branch below and keep their type and position.
        d.label = Suffixed(d.label, " =");
        if (IsPlainBoolean(d.type)) {
            ToThreeStates(d);
        } else if (IsNumber(d.type)) {
            if (IsNarrow(d.type)) TakeRoom(d, narrow);
            d.type = FieldType::String;
        }
        else if (IsList(d.type)) ToMatchList(d);
    }
}

void ConvertToSelectFields(FieldTable* table, int32_t instanceSize) {
    // No narrow room is needed, as stored fields shrink to one byte in place. Computed rows still
    // take 8 bytes each, which gives them the same positions as in the match and text variants.
    int32_t room = RoundUp8(instanceSize);
    for (uint32_t k = 0; k < table->count; ++k) {
        FieldDesc& d = table->rows[k];
        d.label = Suffixed(d.label, " ?");
        d.access = FieldAccessCarried;
        if (IsComputed(d.type)) {
            ToSelectChoice(d);
            TakeRoom(d, room);
        } else if (d.type == FieldType::None || IsIgnoreType(d.type)) {
            d.type = FieldType::None;
        } else {
            ToSelectChoice(d);
        }
    }
}

void ConvertToTextFields(FieldTable* table, int32_t instanceSize) {
    int32_t room = RoundUp8(instanceSize);
    int32_t narrow = NarrowRoom(table, instanceSize);
    for (uint32_t k = 0; k < table->count; ++k) {
        FieldDesc& d = table->rows[k];
        d.label = Suffixed(d.label, " ?");
        d.access = FieldAccessCarried;
        if (IsComputed(d.type)) {
            d.type = FieldType::String;
            TakeRoom(d, room);
        } else if (d.type == FieldType::None || IsIgnoreType(d.type)) {
            d.type = FieldType::None;
        } else {
            // Booleans and Multi fields become texts here as well, so they move out of the
            // instance together with the narrow numbers.
            if (IsNarrow(d.type)) TakeRoom(d, narrow);
            d.type = FieldType::String;
        }
    }
}

void BuildFieldListVariants() {
    // Does nothing before SEInit or on a repeated call, so a later call can still do the build.
    if (g_variants[FieldListMatch] != nullptr || CurrentFieldTables() == nullptr) return;
    g_variants[FieldListStandard] = CurrentFieldTables();
    // The conversions receive g_instanceSize. Without this step first, it would be 0 and the
    // computed fields would be placed over the start of the instance.
    ComputeRecordSizes();
    g_variants[FieldListMatch] = BuildVariant(ConvertToMatchFields);
    g_variants[FieldListChange] = BuildVariant(ConvertToChangeFields);
    g_variants[FieldListSelect] = BuildVariant(ConvertToSelectFields);
    g_variants[FieldListText] = BuildVariant(ConvertToTextFields);
}

FieldClassEntry* FieldListOfKind(int32_t kind) {
    if (kind < FieldListStandard || kind > FieldListChange) return nullptr;
    // The standard table can be asked for before the variants are built; the other kinds give null
    // until then.
    if (kind == FieldListStandard && g_variants[kind] == nullptr) return StandardFieldTables();
    return g_variants[kind];
}

void UseFieldList(int32_t kind) {
    FieldClassEntry* array = FieldListOfKind(kind);
    // A kind that is out of range or not yet built leaves the current array in place.
    if (array != nullptr) SetCurrentFieldTables(array);
}

FieldClassEntry* UseStandardFieldList() {
    UseFieldList(FieldListStandard);
    return FieldListOfKind(FieldListStandard);
}
void UseTextFieldList() { UseFieldList(FieldListText); }
void UseSelectFieldList() { UseFieldList(FieldListSelect); }
void UseMatchFieldList() { UseFieldList(FieldListMatch); }
void UseChangeFieldList() { UseFieldList(FieldListChange); }

void PushFieldList() {
    // Push before switching with one of the Use functions, and pop once for each push to get the
    // earlier array back.
    if (g_stackTop + 1 >= FieldListStackDepth) {
        // Nesting deeper than the stack is a program fault; going on would lose the caller's table.
        std::fprintf(stderr, "PushFieldList: field list stack overflow\n");
        std::abort();
    }
    g_stack[++g_stackTop] = CurrentFieldTables();
}

FieldClassEntry* PopFieldList() {
    // Popping an empty stack changes nothing and returns the array in use.
    if (g_stackTop < 0) return CurrentFieldTables();
    FieldClassEntry* array = g_stack[g_stackTop--];
    SetCurrentFieldTables(array);
    return array;
}

int32_t SEValueKind[FieldTypeCount] = {};

// Returns the first field type code whose kind is still 0, or -1 when all are set. Zero means
// unset, so SEKindNone must itself be nonzero. A null out suppresses the message.
int CTCheckValueKinds(const int32_t* kinds, FILE* out) {
    for (uint32_t t = 0; t < FieldTypeCount; ++t) {
        if (kinds[t] != 0) continue;
        if (out != nullptr) std::fprintf(out, "CTDataInit: SE tag %d not converted\n", static_cast<int>(t));
        return static_cast<int>(t);
    }
    return -1;
}

void CTDataInit() {
    auto set = [](FieldType t, SEKind kind) { SEValueKind[static_cast<uint32_t>(t)] = kind; };
    set(FieldType::None, SEKindNone);
    for (FieldType t : {FieldType::Boolean, FieldType::YesNo, FieldType::OnOff}) set(t, SEKindBoolean);
    for (FieldType t : {FieldType::BooleanIgnore, FieldType::YesNoIgnore, FieldType::OnOffIgnore})
        set(t, SEKindBooleanIgnore);
    set(FieldType::Integer, SEKindInteger);
    set(FieldType::PosInteger, SEKindInteger);
    set(FieldType::Double, SEKindNumber);
    set(FieldType::PosDouble, SEKindNumber);
    set(FieldType::String, SEKindString);
    set(FieldType::FuncString, SEKindString);
    set(FieldType::FuncDouble, SEKindNumber);
    set(FieldType::NestedString, SEKindList);
    set(FieldType::Multi, SEKindList);
    // A field type added to the enum and to FieldTypeCount but not set above keeps kind 0 and ends
    // the program here at startup of the table.
    if (CTCheckValueKinds(SEValueKind, stderr) >= 0) std::exit(255);
}

// Switches between two saved sizes and adds nothing to the present one, so repeated calls with the
// same value are harmless. Before ComputeRecordSizes the saved sizes are 0 and no descriptor
// changes.
void UseRecordSizes(bool on) {
    SysDesc* classes = LSTable();
    if (classes == nullptr) return;
    for (int32_t c = 0; c < ClassCount; ++c) {
        if (classes[c].desc == nullptr || g_instanceSize[c] <= 0 || g_recordSize[c] <= 0) continue;
        // The runtime class table owns its descriptors (LSInit copied them).
        const_cast<LSClassDesc*>(classes[c].desc)->instanceSize = on ? g_recordSize[c] : g_instanceSize[c];
    }
}
