// Search elements and the report columns over them, their text form, and the type-change
// converters.
#include "kernel/elements.h"

#include <cstdio>
#include <cstring>

#include "kernel/classids.h"
#include "kernel/create.h"
#include "kernel/ls.h"
#include "kernel/matchrecords.h"
#include "kernel/methods.h"
#include "kernel/periods.h"
#include "kernel/records.h"

namespace {

// Report columns are laid out for the owning object, so a bucket is swapped for its owner. A
// bucket without an owner comes back as itself and null stays null, so callers still test the
// result.
LoadSave* OwnerOf(LoadSave* object) {
    if (object != nullptr && ObjDerivesFrom(object, ClassBucket)) {
        LoadSave* owner = reinterpret_cast<Bucket*>(object)->owner;
        if (owner != nullptr) return owner;
    }
    return object;
}

// An unknown list kind, a class id outside 0 to ClassCount - 1 and a class without a table all
// count 0, which lets the column arithmetic below go on without special cases.
uint32_t FieldCount(int32_t classId, int32_t listKind) {
    const FieldClassEntry* tables = FieldListOfKind(listKind);
    if (tables == nullptr || classId < 0 || classId >= ClassCount || tables[classId].table == nullptr) return 0;
    return tables[classId].table->count;
}

// Null gives an allocated empty string, so the result is never null and is released with delete[],
// as FreeElementValue does.
char* Copy(const char* text) {
    const size_t n = text != nullptr ? std::strlen(text) : 0;
    char* copy = new char[n + 1];
    if (n > 0) std::memcpy(copy, text, n);
    copy[n] = 0;
    return copy;
}

// Periods count from 0 along the bucket list. A period past the last bucket gives null, which
// GetFieldElement turns into the none element.
LoadSave* BucketAtPeriod(LoadSave* owner, uint32_t period) {
    BucketList list{};
    if (owner == nullptr || !GetBucketList(owner, &list) || list.first == nullptr) return nullptr;
    uint32_t k = 0;
    for (Bucket* b = *list.first; b != nullptr; b = reinterpret_cast<Bucket*>(b->base.base.next), ++k)
        if (k == period) return &b->base.base.base;
    return nullptr;
}

// An all-blank text returns early, because substr throws when its start is npos.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Values of 2 and above take the third name: an OnOffIgnore value of 1 gives "On", 2 gives " ".
const char* BooleanName(FieldType type, uint8_t value) {
    static const char* const kBoolean[] = {"False", "True", " "};
    static const char* const kYesNo[] = {"No", "Yes", " "};
    static const char* const kOnOff[] = {"Off", "On", " "};
    const char* const* names = kBoolean;
    if (type == FieldType::YesNo || type == FieldType::YesNoIgnore) names = kYesNo;
    if (type == FieldType::OnOff || type == FieldType::OnOffIgnore) names = kOnOff;
    return names[value < 3 ? value : 2];
}

}  // namespace

// The extension columns are not counted. With 10 own and 4 bucket fields this returns 14, and
// GetOutputElement still answers columns 14 to 21.
int32_t CountObjElements(LoadSave* object, int32_t listKind) {
    LoadSave* base = OwnerOf(object);
    if (base == nullptr) return 0;
    const int32_t bucketClass = GetObjBucketClass(base);
    return static_cast<int32_t>(FieldCount(base->classId, listKind) +
                                (bucketClass >= 0 ? FieldCount(bucketClass, listKind) : 0));
}

void GetFieldElement(LoadSave* object, int32_t listKind, int32_t index, SearchElement* element) {
    *element = SearchElement{};
    const FieldClassEntry* tables = FieldListOfKind(listKind);
    if (object == nullptr || tables == nullptr || object->classId < 0 || object->classId >= ClassCount) return;
    const FieldTable* table = tables[object->classId].table;
    if (table == nullptr || index < 0 || static_cast<uint32_t>(index) >= table->count) return;
    // The getters called below run with listKind as the current list. No case of the switch may
    // return, or the caller's list would not be restored by PopFieldList.
    PushFieldList();
    UseFieldList(listKind);
    const FieldDesc& f = table->rows[index];
    element->field = &f;
    element->type = static_cast<int32_t>(f.type);
    element->kind = SEValueKind[static_cast<uint32_t>(f.type)];
    // A computed row may have a negative position. The address then falls back to the object's
    // start and is not read, since the Func cases call the getter instead.
    const char* at = reinterpret_cast<const char*>(object) + (f.position >= 0 ? f.position : 0);
    switch (f.type) {
    case FieldType::Boolean: case FieldType::BooleanIgnore: case FieldType::YesNo: case FieldType::YesNoIgnore:
    case FieldType::OnOff: case FieldType::OnOffIgnore:
        element->flag = *reinterpret_cast<const uint8_t*>(at);
        break;
    case FieldType::Integer: case FieldType::PosInteger: case FieldType::Multi:
        element->integer = *reinterpret_cast<const int32_t*>(at);
        break;
    case FieldType::Double: case FieldType::PosDouble:
        element->number = *reinterpret_cast<const double*>(at);
        break;
    case FieldType::String: case FieldType::NestedString:
        element->text = Copy(*reinterpret_cast<char* const*>(at));
        break;
    // The getter yields the address of a char pointer, hence the extra dereference.
    // FieldGetterPending aborts when called, so it is compared first and gives an empty text.
    case FieldType::FuncString: {
        const auto* value = f.getter != nullptr && f.getter != FieldGetterPending
                                ? static_cast<char* const*>(f.getter(object, nullptr))
                                : nullptr;
        element->text = Copy(value != nullptr ? *value : nullptr);
        break;
    }
    // Here the getter yields the address of the number itself; a pending getter or a null result
    // counts as 0.
    case FieldType::FuncDouble: {
        const auto* value = f.getter != nullptr && f.getter != FieldGetterPending
                                ? static_cast<const double*>(f.getter(object, nullptr))
                                : nullptr;
        element->number = value != nullptr ? *value : 0.0;
        break;
    }
    default:
        break;
    }
    PopFieldList();
}

// Columns run through three ranges. With 10 own and 4 bucket fields, column 3 is own field 3,
// column 12 is bucket field 2, column 15 is extension 1, and column 22 is the none element.
void GetOutputElement(LoadSave* object, uint32_t period, int32_t listKind, int32_t column, SearchElement* element,
                      Root* queryRoot, LoadSave* pattern, bool output) {
    *element = SearchElement{};
    LoadSave* base = OwnerOf(object);
    if (base == nullptr || column < 0) return;
    const int32_t bucketClass = GetObjBucketClass(base);
    const int32_t own = static_cast<int32_t>(FieldCount(base->classId, listKind));
    const int32_t buckets = bucketClass >= 0 ? static_cast<int32_t>(FieldCount(bucketClass, listKind)) : 0;
    if (column < own) {
        GetFieldElement(base, listKind, column, element);
        return;
    }
    if (column < own + buckets) {
        GetFieldElement(BucketAtPeriod(base, period), listKind, column - own, element);
        return;
    }
    const int32_t k = column - own - buckets;
    if (k >= kRecordExtensionCount) return;
    LoadSave* record = nullptr;
    // Without a root and a pattern there is no record, and the column becomes an empty string
    // element rather than the none element.
    if (queryRoot != nullptr && pattern != nullptr)
        record = output ? GetObjOutputRecord(queryRoot, pattern) : GetObjLabelRecord(queryRoot, pattern);
    char** extensions = record != nullptr ? GetRecordExtensions(queryRoot, record) : nullptr;
    const std::string text = extensions != nullptr && extensions[k] != nullptr ? extensions[k] : "";
    element->type = static_cast<int32_t>(FieldType::String);
    element->kind = SEKindString;
    // A label record's text is not parsed: all of it, trimmed, is the override.
    if (!output) {
        element->extensionKind = ExtensionOverride;
        element->text = Copy(Trimmed(text).c_str());
        return;
    }
    std::string value;
    element->extensionKind = ParseOutputExtension(text, value);
    element->text = Copy(value.c_str());
}

// "field( Cost )" gives ExtensionField and "Cost". A missing ")" takes the rest of the text as
// argument, and without "(" the whole text is the word. The argument is cleared before text is
// read again, so the two must be different strings.
int32_t ParseOutputExtension(const std::string& text, std::string& argument) {
    const size_t open = text.find('(');
    const std::string word = Trimmed(text.substr(0, open));
    argument.clear();
    if (open != std::string::npos) {
        const size_t close = text.find(')', open + 1);
        argument = Trimmed(text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1));
    }
    return word == "ov"          ? ExtensionOverride
           : word == "field"     ? ExtensionField
           : word == "fromField" ? ExtensionFromField
           : word == "toField"   ? ExtensionToField
                                 : ExtensionNone;
}

void FreeElementValue(SearchElement* element) {
    if (element == nullptr) return;
    // NestedString shares the list kind with Multi, which holds a number and no text, so the type
    // has to decide.
    const bool nested = element->kind == SEKindList && element->type == static_cast<int32_t>(FieldType::NestedString);
    if (element->kind == SEKindString || nested) {
        delete[] element->text;
        element->text = nullptr;
    }
}

bool FormatElementValue(const SearchElement& element, std::string* text) {
    text->clear();
    switch (element.kind) {
    case SEKindInteger:
        *text = std::to_string(element.integer);
        return true;
    case SEKindNumber: {
        char buffer[512];
        // The precision comes from the model, and snprintf cuts a text longer than 511 characters.
        std::snprintf(buffer, sizeof buffer, "%.*f", static_cast<int>(GetPrecision()), element.number);
        *text = buffer;
        return true;
    }
    case SEKindBoolean: case SEKindBooleanIgnore:
        *text = BooleanName(static_cast<FieldType>(element.type), element.flag);
        return true;
    case SEKindString:
        *text = element.text != nullptr ? element.text : "";
        return true;
    case SEKindList:
        if (element.type == static_cast<int32_t>(FieldType::Multi)) {
            const FieldDesc* f = element.field;
            // A negative choice number turns into a large unsigned one and so fails the bound of a
            // list with known choices; it is then shown as digits.
            const auto v = static_cast<uint32_t>(element.integer);
            if (f != nullptr && f->values != nullptr && (f->choices == 0 || v < f->choices) && f->values[v] != nullptr)
                *text = f->values[v];
            else
                *text = std::to_string(element.integer);
        } else {
            *text = element.text != nullptr ? element.text : "";
        }
        return true;
    default:
        return false;
    }
}

int CopyDoubleConverter(void* target, const void* source) {
    std::memcpy(target, source, sizeof(double));
    return 0;
}

int CopyByteConverter(void* target, const void* source) {
    std::memcpy(target, source, 1);
    return 0;
}

// The value passes through a local, so target and source may be the same place, and memcpy asks
// for no alignment.
int NegateDoubleConverter(void* target, const void* source) {
    double v;
    std::memcpy(&v, source, sizeof v);
    v = -v;
    std::memcpy(target, &v, sizeof v);
    return 0;
}

// A cost of -25 becomes the price 25; costs of 0 and 40 both become 100.
int PriceFromCostConverter(void* target, const void* source) {
    double v;
    std::memcpy(&v, source, sizeof v);
    v = v < 0 ? -v : 100.0;
    std::memcpy(target, &v, sizeof v);
    return 0;
}
