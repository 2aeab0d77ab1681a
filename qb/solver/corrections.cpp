// The data corrections log: records of replaced values of nodes, arcs, periods, sets and the root,
// their log lines and the orders of the corrections report.
#include "solver/corrections.h"

#include <algorithm>

#include "console/clocale.h"
#include "console/log.h"
#include "console/messages.h"
#include "kernel/create.h"
#include "kernel/fields.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/records.h"

namespace {

// Keeps replaced input values in two in-memory stores, one for arcs and one for nodes, periods,
// sets and the root. RecordCorrection works out what kind of object it was given, copies the names
// it needs into a record, appends it to the matching store and logs a line. The compare functions
// define the report orders, which SortCorrectionsForReport applies to the stores in place. The
// report window is reached only through registered hooks, and ResetCorrectionsLog has it discarded
// before the records it shows are freed.
std::vector<ObjectCorrection> gObjects;
std::vector<ArcCorrection> gArcs;

std::string Str(const char* s) { return s ? s : ""; }

const char* ClassName(const void* object) {
    const int32_t id = static_cast<const LoadSave*>(object)->classId;
    const SysDesc* table = LSTable();
    // The id is checked against the table bounds before indexing; an unknown class or one without
    // a name gives an empty string.
    if (table && id >= 0 && id < ClassCount && table[id].name) return table[id].name;
    return "";
}

// Number of predecessors in a Link list: a bucket's or period's index.
int32_t ListIndex(const void* item) {
    // Counts by walking back to the head, so the first item is 0 and the cost grows with the
    // position.
    int32_t n = 0;
    for (const LoadSave* p = static_cast<const Link*>(item)->prev; p;
         p = reinterpret_cast<const Link*>(p)->prev)
        ++n;
    return n;
}

// The period at index, the last one when the list is shorter.
const Period* PeriodAt(const Root* root, int32_t index) {
    // With three periods, index 5 gives the third. Null comes back only without a root or when the
    // root has no periods.
    if (!root) return nullptr;
    const Period* p = root->firstPeriod;
    for (int32_t i = 0; p && i < index; ++i) {
        const auto* next = reinterpret_cast<const Period*>(p->base.base.base.next);
        if (!next) break;
        p = next;
    }
    return p;
}

// The cap is applied while the value is still unsigned, so a huge setting becomes 20 instead of
// turning negative in the cast.
int Precision() { return static_cast<int>(std::min<uint32_t>(GetPrecision(), 20)); }

bool IsNumericField(FieldType t) {
    switch (t) {
    case FieldType::YesNo:
    case FieldType::YesNoIgnore:
    case FieldType::Integer:
    case FieldType::PosInteger:
    case FieldType::Double:
    case FieldType::PosDouble:
        return true;
    default:
        return false;
    }
}

// The label of the first numeric row of the object's class field table at the field's position.
std::string FieldLabel(const void* object, const void* field) {
    const int32_t classId = static_cast<const LoadSave*>(object)->classId;
    if (field) {
        // The byte offset within the object is the lookup key, so field must point into this same
        // object. Rows that are not numeric or have no label are passed over, and the search goes
        // on.
        const std::ptrdiff_t position =
            static_cast<const char*>(field) - static_cast<const char*>(object);
        const FieldTable& table = ClassFieldTable(classId);
        for (uint32_t i = 0; i < table.count; ++i) {
            const FieldDesc& row = table.rows[i];
            if (IsNumericField(row.type) && row.position == position && row.label)
                return row.label;
        }
    } else if (classId == ClassReplicatorBkt) {
        // Reached only when no field pointer was given: this class can have a correction that no
        // field stands for.
        return "Arc Max Exceeded";
    }
    return "Unknown";
}

const Node* LinkNode(const AttachLink* link) { return link ? link->node : nullptr; }

}  // namespace

void RecordCorrection(void* object, double oldValue, double newValue, const void* field,
                      const char* fieldLabel) {
    // A null object is dropped without a record or a log line, and so is one of the class tested
    // below.
    if (!object) return;
    const Root* root = CurrentModelRoot();
    const int32_t classId = static_cast<LoadSave*>(object)->classId;
    if (classId == ClassCAMdata) return;
    // Lives until the function returns, so every number logged below is formatted under it.
    tav::CLocaleScope cLocale;
    const int prec = Precision();
    const std::string label = fieldLabel ? fieldLabel : FieldLabel(object, field);
    const bool isRoot = classId == ClassRoot;
    const bool isSet = ObjIsA(object, ClassSet);
    const bool isPeriod = classId == ClassPeriod;

    // These defaults remain for the root and for sets, which belong to no period. The index of -1
    // also places their records ahead of all periods in the report.
    std::string periodName = " ";
    int32_t periodIndex = -1;
    if (isPeriod) {
        periodIndex = ListIndex(object);
        periodName = Str(static_cast<Period*>(object)->name);
    } else if (!isRoot && !isSet) {
        // A bucket's place in its owner's list is taken as its period index. If that list is
        // longer than the period list, the name is that of the last period while the index keeps
        // the bucket's own place.
        periodIndex = ListIndex(object);
        if (const Period* p = PeriodAt(root, periodIndex)) periodName = Str(p->name);
    }

    if (isRoot) {
        gObjects.push_back({nullptr, label, "Root", false, "", ClassName(object), " ", -1,
                            oldValue, newValue});
        LogPrintf("Field %s of root had value changed from %.*f to %.*f.\n", label.c_str(), prec,
                  oldValue, prec, newValue);
        return;
    }
    if (isPeriod) {
        gObjects.push_back({nullptr, label, " ", false, "", ClassName(object), periodName,
                            periodIndex, oldValue, newValue});
        LogPrintf("Field %s of period %s had value changed from %.*f to %.*f.\n", label.c_str(),
                  periodName.c_str(), prec, oldValue, prec, newValue);
        return;
    }
    if (isSet) {
        const std::string name = Str(static_cast<Set*>(object)->name);
        gObjects.push_back({nullptr, label, name, false, "", ClassName(object), " ", -1, oldValue,
                            newValue});
        LogPrintf("Field %s of set %s had value changed from %.*f to %.*f.\n", label.c_str(),
                  name.c_str(), prec, oldValue, prec, newValue);
        return;
    }
    // Whatever is left must be a bucket with an owner; other objects leave no trace in the stores
    // or the log.
    if (!ObjIsA(object, ClassBucket)) return;

    LoadSave* owner = static_cast<Bucket*>(object)->owner;
    if (!owner) return;
    Node* node = nullptr;
    if (ObjIsA(owner, ClassNode)) {
        node = reinterpret_cast<Node*>(owner);
    } else if (classId == ClassPALinkBkt && owner->classId == ClassPALink) {
        // A process link's bucket is recorded under the node the link is attached to. If the link
        // has no node, nothing is recorded.
        node = const_cast<Node*>(LinkNode(&reinterpret_cast<PALink*>(owner)->base.base));
    } else if (ObjIsA(owner, ClassArc)) {
        auto* arc = reinterpret_cast<Arc*>(owner);
        const Node* from = LinkNode(arc->fromLink);
        const Node* to = LinkNode(arc->toLink);
        const Commodity* c = arc->commodity;
        // Asks for room in steps of 16: at sizes 0, 16 and 32 it reserves 16, 32 and 48.
        if (gArcs.size() % 16 == 0) gArcs.reserve(gArcs.size() + 16);
        gArcs.push_back({owner, label, Str(from ? from->name : nullptr),
                         Str(to ? to->name : nullptr), Str(c ? c->name : nullptr),
                         Str(from ? from->integrationId : nullptr),
                         Str(to ? to->integrationId : nullptr), Str(c ? c->commodityId : nullptr),
                         periodName, periodIndex, oldValue, newValue});
        // Valid only until the next record is appended, which may move the vector's elements; here
        // it is used just for the log line.
        const ArcCorrection& r = gArcs.back();
        LogPrintf("Field %s of arc from %s to %s for commodity %s in period %s had value changed "
                  "from %.*f to %.*f.\n",
                  label.c_str(), r.fromName.c_str(), r.toName.c_str(), r.commodityName.c_str(),
                  periodName.c_str(), prec, oldValue, prec, newValue);
        return;
    }
    if (!node) return;
    const std::string name = Str(node->name);
    gObjects.push_back({&node->base.base.base, label, name, true, Str(node->integrationId),
                        ClassName(node), periodName, periodIndex, oldValue, newValue});
    LogPrintf("Field %s of node %s in period %s had value changed from %.*f to %.*f.\n",
              label.c_str(), name.c_str(), periodName.c_str(), prec, oldValue, prec, newValue);
}

CorrectionsReportWindowHooks& CorrectionsReportHooks() {
    // One set of hooks for the whole program, created on first use, so it can be registered at any
    // point. Both start out null, and callers test them before calling.
    static CorrectionsReportWindowHooks hooks;
    return hooks;
}

void ResetCorrectionsLog() {
    // The window's rows are the records: it goes first.
    if (CorrectionsReportHooks().discard != nullptr) CorrectionsReportHooks().discard();
    gObjects.clear();
    // Clearing keeps the capacity; this asks for the memory back as well.
    gObjects.shrink_to_fit();
    gArcs.clear();
    gArcs.shrink_to_fit();
}

// The references stay valid, but recording, sorting or resetting changes the contents, so pointers
// to single records must not be kept across those calls.
const std::vector<ObjectCorrection>& ObjectCorrections() { return gObjects; }
const std::vector<ArcCorrection>& ArcCorrections() { return gArcs; }

namespace {
int Cmp(const std::string& a, const std::string& b) {
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
// Compares instead of subtracting, which could overflow for indexes far apart.
int CmpIndex(int32_t a, int32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }
}  // namespace

int CompareObjectCorrections(const ObjectCorrection& a, const ObjectCorrection& b) {
    // Root and set records carry -1 and so come before period 0.
    if (int c = CmpIndex(a.periodIndex, b.periodIndex)) return c;
    // A node record whose node carries no ID orders by its name, as root, period and set records
    // do: two ID-less nodes compared by their empty IDs fell back on the field alone.
    const bool idA = a.hasIntegrationId && !a.integrationId.empty();
    const bool idB = b.hasIntegrationId && !b.integrationId.empty();
    if (idA && idB) {
        if (int c = Cmp(a.integrationId, b.integrationId)) return c;
    } else if (!idA && !idB) {
        if (int c = Cmp(a.name, b.name)) return c;
    } else {
        // Records ordered by name before those ordered by ID in the same period: a fixed choice
        // keeps the order consistent.
        return idA ? 1 : -1;
    }
    return Cmp(a.field, b.field);
}

int CompareArcCorrections(const ArcCorrection& a, const ArcCorrection& b) {
    if (int c = CmpIndex(a.periodIndex, b.periodIndex)) return c;
    auto part = [](const std::string& idA, const std::string& idB, const std::string& nameA,
                   const std::string& nameB) {
        // If just one side has an ID, the empty one compares lower, so arcs without an ID come
        // first. Names decide only when both IDs are empty.
        return (idA.empty() && idB.empty()) ? Cmp(nameA, nameB) : Cmp(idA, idB);
    };
    if (int c = part(a.fromId, b.fromId, a.fromName, b.fromName)) return c;
    if (int c = part(a.toId, b.toId, a.toName, b.toName)) return c;
    if (int c = part(a.commodityId, b.commodityId, a.commodityName, b.commodityName)) return c;
    return Cmp(a.field, b.field);
}

void SortCorrectionsForReport() {
    // Stability matters when one field was corrected twice: the records compare equal and stay in
    // the order they were made, so 5 to 3 is still followed by 3 to 2.
    std::stable_sort(gObjects.begin(), gObjects.end(),
                     [](const ObjectCorrection& a, const ObjectCorrection& b) {
                         return CompareObjectCorrections(a, b) < 0;
                     });
    std::stable_sort(gArcs.begin(), gArcs.end(), [](const ArcCorrection& a, const ArcCorrection& b) {
        return CompareArcCorrections(a, b) < 0;
    });
}

std::string ShowCorrectionsReport() {
    if (gObjects.empty() && gArcs.empty()) {
        const std::string text = "There is no Corrections Report available.  Either you have not "
                                 "done a solve or the model has no corrections.";
        ShowMessageDialog(nullptr, kMessageInformation, text.c_str(), nullptr, nullptr, nullptr, nullptr, 0, false);
        return text;
    }
    // The stores are shown in their current order, as no sorting happens here. Without a
    // registered hook nothing opens, yet the result is empty all the same, so an empty string
    // means only that corrections exist.
    if (CorrectionsReportHooks().show != nullptr) CorrectionsReportHooks().show();
    return {};
}
