// SUMPERIODS and AVEPERIODS: a field summed (or averaged) over the owner's buckets in period order,
// read through the standard field tables.
#include "kernel/periodsums.h"

#include <cstring>
#include <string>

#include "console/expr.h"
#include "kernel/fields.h"
#include "kernel/methods.h"
#include "kernel/records.h"

namespace {

// The first row labelled as written or with ':' appended ("Used" finds "Used:").
const FieldDesc* FindSumField(int32_t classId, const char* label) {
    FieldClassEntry* tables = StandardFieldTables();
    // Class ids index the table array, so the range is tested before the lookup; a class without a
    // table finds nothing.
    if (!tables || classId < 0 || classId >= ClassCount || !tables[classId].table) return nullptr;
    const std::string withColon = std::string(label) + ":";
    const FieldTable& t = *tables[classId].table;
    for (uint32_t i = 0; i < t.count; ++i) {
        const char* l = t.rows[i].label;
        if (l && (std::strcmp(l, label) == 0 || withColon == l)) return &t.rows[i];
    }
    return nullptr;
}

// Reads one numeric field as a double. Stored integers and doubles are copied from the bucket at
// the field's byte offset, computed doubles come from the getter. Other types, a missing getter or
// a null result give false, which makes SumPeriods fail as a whole.
bool FieldValue(LoadSave* bucket, const FieldDesc& field, const QueryCell& context, double* value) {
    const char* at = reinterpret_cast<const char*>(bucket) + field.position;
    switch (field.type) {
    case FieldType::Integer:
    case FieldType::PosInteger: {
        int32_t v;
        std::memcpy(&v, at, sizeof v);
        *value = v;
        return true;
    }
    case FieldType::Double:
    case FieldType::PosDouble:
        std::memcpy(value, at, sizeof *value);
        return true;
    case FieldType::FuncDouble: {
        if (!field.getter) return false;
        // The getter sees a copy of the context that names this bucket; the caller's context stays
        // as it was for the next bucket.
        QueryCell cell = context;
        cell.cellObject = bucket;
        cell.field = &field;
        const auto* v = static_cast<const double*>(field.getter(bucket, &cell));
        if (!v) return false;
        *value = *v;
        return true;
    }
    default:
        return false;
    }
}

}  // namespace

int SumPeriods(double* result, int argCount, char** argSlots, int32_t* argIndex, void* objectContext) {
    if (argCount < 2 || !argSlots || !argIndex || argIndex[1] >= 0 || !argSlots[1] || !argSlots[1][0]) return 0;
    if (!objectContext) return 0;
    auto* bucket = *static_cast<LoadSave**>(objectContext);
    if (!bucket || !ObjIsA(bucket, ClassBucket)) return 0;
    // Skips the first character of the argument, the "#". The field comes from the evaluated
    // bucket's class and is then read from each of the owner's buckets.
    const FieldDesc* field = FindSumField(bucket->classId, argSlots[1] + 1);
    if (!field) return 0;
    LoadSave* owner = reinterpret_cast<Bucket*>(bucket)->owner;
    if (!owner || !LSHasMethod(LSTable(), owner->classId, SlotFirstBucket)) return 0;
    QueryCell context{};
    context.cellObject = bucket;
    context.field = field;
    double sum = 0.0;
    int32_t count = 0;
    for (LoadSave* b = VirtFirstBucket(owner); b; b = reinterpret_cast<Link*>(b)->next) {
        double v;
        // One unreadable bucket fails the call and leaves the result unwritten.
        if (!FieldValue(b, *field, context, &v)) return 0;
        sum += v;
        ++count;
    }
    // Slot 0 holds the function name. Buckets with 3, 5 and 10 sum to 18, and AVEPERIODS gives 18
    // / 3 = 6.
    if (argSlots[0] && std::strstr(argSlots[0], "AVE") && count > 0) sum /= count;
    *result = sum;
    return 1;
}

void RegisterPeriodSumFunctions() {
    RegisterFunc("SUMPERIODS", SumPeriods, 1, 1, "(#field)");
    RegisterFunc("AVEPERIODS", SumPeriods, 1, 1, "(#field)");
}
