// Find results: export, the built-in finds of fixed and infinitely costed records, fix and unfix.
#include "match/findresults.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "console/graphmode.h"
#include "console/log.h"
#include "console/scriptcommands.h"
#include "console/scriptids.h"
#include "kernel/naming.h"
#include "kernel/fields.h"
#include "kernel/modelroot.h"
#include "kernel/nodeclasses.h"
#include "kernel/notify.h"
#include "kernel/periods.h"
#include "kernel/queries.h"
#include "kernel/sets.h"
#include "kernel/walkers.h"
#include "match/matchcontext.h"
#include "console/messages.h"
#include "console/outputfile.h"
#include "kernel/tagtable.h"

namespace {

// Fills the set named by kFoundSetName with fixed or very costly records, exports that set as
// rows, and writes Fix flags on the records of a set or of the whole model. A built-in find walks
// the nodes and arcs, and its callback reaches the target set through GetMatchContext, so foundSet
// must be in place before the walk starts. The export looks the set up again by name and passes
// its members to PrintFoundObjectRow, which writes to the stream held in query->exportFile. Script
// commands and scope calls alike end in SetFixOf, which writes the flags and announces them.
Set* (*g_chosenSet)() = nullptr;

// The type test relies on the enumerators from Boolean to OnOffIgnore standing next to each other
// in FieldType. A field with a negative position has no byte in the record, so it is refused
// before Byte could form an address in front of the object.
bool IsFixField(const FieldDesc& f) {
    return f.tag == 28 && f.type >= FieldType::Boolean && f.type <= FieldType::OnOffIgnore && f.position >= 0;
}

uint8_t& Byte(void* object, int32_t position) { return *reinterpret_cast<uint8_t*>(static_cast<char*>(object) + position); }

// Hands fn the buckets of the owner in list order. An owner for which GetBucketList fails is
// passed over, so callers need not test the class first. The next link is read after fn returns,
// so fn must not free or unlink its bucket.
template <typename Fn>
void ForEachBucket(LoadSave* owner, Fn fn) {
    BucketList list{};
    if (!GetBucketList(owner, &list)) return;
    for (Bucket* b = *list.first; b != nullptr; b = reinterpret_cast<Bucket*>(b->base.base.next)) fn(&b->base.base.base);
}

// Sets each Fix field of the record; announces the fields that change. The fix marks are saved
// with the model: a change marks it modified, whichever display (if any) hears the announcement.
void SetFixOf(LoadSave* record, uint8_t value) {
    const FieldTable& table = ClassFieldTable(record->classId);
    bool changed = false;
    for (uint32_t i = 0; i < table.count; ++i) {
        const FieldDesc& f = table.rows[i];
        if (!IsFixField(f)) continue;
        uint8_t& b = Byte(record, f.position);
        // Compares the exact byte, so a stored 2 set to 1 counts as a change. A flag that already
        // has the value is neither announced nor counted, and fixing the same set twice marks the
        // model at most once.
        if (b == value) continue;
        b = value;
        changed = true;
        NotifyObjChanged(record, ChangeFieldChanged, &b);
    }
    if (changed) SetDocumentModified(true);
}

// Tells whether the bucket's owner is of the class searched for. A find on ClassNode accepts the
// node classes other than arcs; a find on another class needs an exact match.
bool FitsFind(const FindQuery* query, const LoadSave* owner) {
    if (query == nullptr || query->matchRecord == nullptr || owner == nullptr) return false;
    const int32_t searched = query->matchRecord->classId;
    return searched == ClassNode ? IsNodeClass(owner->classId) && owner->classId != ClassArc
                                 : owner->classId == searched;
}

bool WriteValue(std::string& out, LoadSave* object, const FieldDesc& f) {
    char buffer[64];
    // A negative position is replaced by 0 to keep the pointer within the object. The getter cases
    // below do not read through it.
    const char* at = reinterpret_cast<const char*>(object) + (f.position >= 0 ? f.position : 0);
    auto quoted = [&](const char* text) { out += '"'; out += text != nullptr ? text : ""; out += '"'; };
    switch (f.type) {
    case FieldType::Boolean: case FieldType::YesNo: case FieldType::OnOff:
        out += *reinterpret_cast<const uint8_t*>(at) ? "True" : "False";
        return true;
    case FieldType::Integer: case FieldType::PosInteger: case FieldType::Multi:
        std::snprintf(buffer, sizeof buffer, "%d", *reinterpret_cast<const int32_t*>(at));
        out += buffer;
        return true;
    case FieldType::Double: case FieldType::PosDouble: case FieldType::FuncDouble: {
        const double v = f.type == FieldType::FuncDouble
                             ? *static_cast<const double*>(f.getter(object, nullptr))
                             : *reinterpret_cast<const double*>(at);
        std::snprintf(buffer, sizeof buffer, "%f", v);
        out += buffer;
        return true;
    }
    case FieldType::String:
        quoted(*reinterpret_cast<char* const*>(at));
        return true;
    case FieldType::FuncString: {
        const auto* p = static_cast<char* const*>(f.getter(object, nullptr));
        quoted(p != nullptr ? *p : nullptr);
        return true;
    }
    case FieldType::NestedString: {
        const char* label = f.label != nullptr ? f.label : "";
        auto starts = [&](const char* p) { return std::strncmp(label, p, std::strlen(p)) == 0; };
        const int32_t cls = object->classId;
        // Labels are compared by prefix, so "Category 2" passes as "Category". When no prefix
        // fits, or the class lacks the field, nothing is appended and the result is still true,
        // which leaves the column empty.
        if ((starts("Risk Strategy") && !ClassLacksRiskStrategy(cls)) || (starts("Currency") && !ClassLacksCurrency(cls)) ||
            starts("Storage Level UOM") || starts("Unit of Measure") || starts("Category"))
            quoted(*reinterpret_cast<char* const*>(at));
        return true;
    }
    default:
        return true;
    }
}

// Runs a find that needs no query. The callback adds to the set of the context that
// GetMatchContext returns, so the context passed here must be that same one.
void BuiltInFind(MatchContext* context, WalkFn callback) {
    context->attachPointMode = 0;
    MatchProlog(context, nullptr);
    Root* root = CurrentModelRoot();
    if (root == nullptr) return;
    // Taken before RemakeLinkSet touches the set, because MarkModelIfLinkSetChanged needs the
    // earlier state to judge whether this find changed it.
    const LinkSetBefore before = LookAtLinkSet(root, kFoundSetName);
    context->foundSet = RemakeLinkSet(root, kFoundSetName);
    // There is no set for the callback to add to, so the walk is skipped. This exit does not reach
    // MatchEpilog and frees the pattern cache itself.
    if (context->foundSet == nullptr && IsSetNameTakenByOtherKind(root, kFoundSetName)) {
        ReportFoundSetNameTaken();
        FreePatternCache(context);
        return;
    }
    if (root->topGraph != nullptr) ForEachNodeAndArc(root->topGraph, callback, root);
    // A find without hits leaves no set behind, so a later export stops at its first test. The
    // pointer is cleared too, since it would otherwise refer to a deleted set.
    if (context->foundSet != nullptr && IsSetEmpty(root, context->foundSet)) {
        DeleteSet(root, context->foundSet);
        context->foundSet = nullptr;
    }
    MarkModelIfLinkSetChanged(root, kFoundSetName, before);
    MatchEpilog(context);
}

Set* FoundSet() {
    Root* root = CurrentModelRoot();
    return root != nullptr ? FindSetByName(root, kFoundSetName, LinkSet) : nullptr;
}

struct PrintState {
    FindQuery* query;
};

// Returns 0 whether or not a row was written, so an export in which no member fits still succeeds
// and gives an empty file.
int PrintMember(void* context, void* member) {
    PrintFoundObjectRow(static_cast<PrintState*>(context)->query, static_cast<LoadSave*>(member));
    return 0;
}

}  // namespace

// Matches the yes/no fields of the select query against the fields of the owner and its bucket,
// and writes the chosen values. The row is gathered in memory first, so a member without a chosen
// column leaves the file untouched.
bool PrintFoundObjectRow(FindQuery* query, LoadSave* member) {
    if (query == nullptr || query->exportFile == nullptr || member == nullptr || !ObjDerivesFrom(member, ClassBucket))
        return false;
    LoadSave* owner = reinterpret_cast<Bucket*>(member)->owner;
    if (!FitsFind(query, owner) || query->selectQuery == nullptr) return false;
    std::vector<QueryCell> cells;
    const FieldTable& own = ClassFieldTable(owner->classId);
    const FieldTable& per = ClassFieldTable(member->classId);
    // Owner cells come first and bucket cells follow, and the index from PairedObjectIndex counts
    // in that order. With 10 owner fields, index 12 is the third field of the bucket.
    for (uint32_t i = 0; i < own.count; ++i) cells.push_back(QueryCell{owner, &own.rows[i], 0, 0, nullptr, nullptr});
    for (uint32_t i = 0; i < per.count; ++i) cells.push_back(QueryCell{member, &per.rows[i], 0, 0, nullptr, nullptr});
    int32_t selectCount = 0;
    QueryCell* select = QueryCells(&query->selectQuery->base.base.base.base, &selectCount);
    const int32_t searched = query->matchRecord->classId;
    std::string line;
    bool any = false;
    for (int32_t i = 0; i < selectCount; ++i) {
        // PairedObjectIndex may move si away from i, so the choice is read at si and the upper
        // bound is tested again.
        int32_t si = i;
        const int32_t oi = PairedObjectIndex(searched, owner->classId, i, &si);
        if (si >= selectCount) break;
        if (oi < 0 || oi >= static_cast<int32_t>(cells.size())) continue;
        const QueryCell& s = select[si];
        if (s.field == nullptr || s.field->type != FieldType::YesNo || s.field->position < 0) continue;
        if (Byte(s.cellObject, s.field->position) == 0) continue;
        // The tab goes before each value but the first. The flag is set even if WriteValue appends
        // nothing, so an empty second value of three still shows as two tabs in a row.
        if (any) line += '\t';
        any = true;
        WriteValue(line, static_cast<LoadSave*>(cells[static_cast<size_t>(oi)].cellObject),
                   *cells[static_cast<size_t>(oi)].field);
    }
    if (!any) return false;
    line += '\n';
    std::fputs(line.c_str(), query->exportFile);
    return true;
}

int PrintFindResults(MatchContext* context, const char* path) {
    Set* found = FoundSet();
    if (found == nullptr) return 1;
    FindQuery* query = context->query;
    if (query == nullptr || query->selectQuery == nullptr) {
        // After a built-in find there is no find query whose field selection the export could follow.
        ShowMessageDialog(nullptr, kMessageCritical, "No find query to export. Run a Find first.", nullptr, nullptr,
                          nullptr, nullptr, 0, false);
        return 1;
    }
    // The export appears whole or not at all: a failed write leaves a former file as it was.
    OutputFile file(path != nullptr ? path : "");
    // The null test comes first, so open is not tried without a path; the message then shows an
    // empty name.
    if (path == nullptr || !file.open()) {
        const std::string message = std::string("Unable to open file \"") + (path ? path : "") + "\". Print cancelled.";
        ShowMessageDialog(nullptr, kMessageCritical, message.c_str(), nullptr, nullptr, nullptr, nullptr, 0, false);
        return 1;
    }
    query->exportFile = file.stream();
    PrintState state{query};
    Root* root = CurrentModelRoot();
    {
        // The inner block ends the lifetime of this object right after the walk, so it covers the
        // rows but not the commit or its error dialog.
        const CommodityNamesOnly names;
        ForEachSetMember(root->topGraph, found, PrintMember, &state);
    }
    // Cleared before the commit, so that a later PrintFoundObjectRow returns false instead of
    // writing to a finished stream.
    query->exportFile = nullptr;
    if (!file.commit()) {
        const std::string message = std::string("Unable to write file \"") + path + "\": " + file.reason() + ".";
        ShowMessageDialog(nullptr, kMessageCritical, message.c_str(), nullptr, nullptr, nullptr, nullptr, 0, false);
        return 1;
    }
    return 0;
}

int AddFixedBucketsToFound(void*, void* object) {
    MatchContext* context = GetMatchContext();
    ForEachBucket(static_cast<LoadSave*>(object), [&](LoadSave* b) {
        const FieldTable& table = ClassFieldTable(b->classId);
        for (uint32_t i = 0; i < table.count; ++i)
            if (IsFixField(table.rows[i]) && Byte(b, table.rows[i].position) != 0) AddToSet(context->foundSet, b);
    });
    return 0;
}

int AddInfiniteCostBucketsToFound(void*, void* object) {
    MatchContext* context = GetMatchContext();
    ForEachBucket(static_cast<LoadSave*>(object), [&](LoadSave* b) {
        const FieldTable& table = ClassFieldTable(b->classId);
        for (uint32_t i = 0; i < table.count; ++i) {
            const FieldDesc& f = table.rows[i];
            if (f.type != FieldType::Double || f.position < 0 || f.label == nullptr) continue;
            const size_t n = std::strlen(f.label);
            // The label must end in "Cost", with the same capitals: for "Unit Cost" n is 9 and the
            // comparison starts at index 5. The length test keeps the pointer from starting before
            // a shorter label.
            if (n < 4 || std::strcmp(f.label + n - 4, "Cost") != 0) continue;
            const double v = *reinterpret_cast<const double*>(reinterpret_cast<const char*>(b) + f.position);
            // Both signs count, and the limit itself is included: 1e20 and -1e20 are added, 9.9e19
            // is not.
            if (v >= 1e20 || v <= -1e20) AddToSet(context->foundSet, b);
        }
    });
    return 0;
}

void FindFixedObjects(MatchContext* context) { BuiltInFind(context, AddFixedBucketsToFound); }
void FindInfiniteObjects(MatchContext* context) { BuiltInFind(context, AddInfiniteCostBucketsToFound); }

int SetFixFlags(void*, void* record) {
    SetFixOf(static_cast<LoadSave*>(record), 1);
    return 0;
}
int ClearFixFlags(void*, void* record) {
    SetFixOf(static_cast<LoadSave*>(record), 0);
    return 0;
}

// Covers the buckets of the whole model, so neither a selection nor a found set is needed.
void UnfixAll() {
    Root* root = CurrentModelRoot();
    if (root == nullptr || root->topGraph == nullptr) return;
    ForEachNodeAndArc(
        root->topGraph,
        [](void*, void* object) {
            ForEachBucket(static_cast<LoadSave*>(object), [](LoadSave* b) { SetFixOf(b, 0); });
            return 0;
        },
        nullptr);
}

// Keeps the function and not a set, so SetFixForScope asks again at each use and follows a later
// choice.
void SetChosenSetProvider(Set* (*provider)()) { g_chosenSet = provider; }

// One integer carries either a scope code or an address. Values other than 0 and 1 are cast to a
// Set pointer without a check, so the caller must pass a live set.
void SetFixForScope(intptr_t scope, uint8_t value) {
    Root* root = CurrentModelRoot();
    if (root == nullptr) return;
    Set* set = nullptr;
    if (scope == kFixScopeSelection) {
        // Runs before the lookup, so that FindSelectedSet sees the selection as this call leaves
        // it.
        if (root->topGraph != nullptr) PropagateBlockSelection(root->topGraph);
        set = FindSelectedSet(root, AnySetKind);
    } else if (scope == kFixScopeChosenSet) {
        set = g_chosenSet != nullptr ? g_chosenSet() : nullptr;
    } else {
        set = reinterpret_cast<Set*>(scope);
    }
    if (set == nullptr) {
        ShowMessageDialog(nullptr, kMessageCritical, "No Set is selected. Please select a Set in the Set Dialog.",
                          nullptr, nullptr, nullptr, nullptr, 0, false);
        return;
    }
    ForEachSetBucket(root->topGraph, set, value ? SetFixFlags : ClearFixFlags, nullptr);
}

void FixObjects(intptr_t scope) { SetFixForScope(scope, 1); }
void UnfixObjects(intptr_t scope) { SetFixForScope(scope, 0); }

namespace {

Set* LookUpSet(const char* name) {
    Root* root = CurrentModelRoot();
    Set* set = root != nullptr ? FindSetByName(root, name, AnySetKind) : nullptr;
    if (set == nullptr) ShowUserMessage("Cannot find set \"%s\".\n", name);
    return set;
}

int ExecFix(int, char** argv) {
    // Reads argv[1] without looking at argc, so the command needs its argument. LookUpSet has
    // ruled out null here, so the address cannot be mistaken for kFixScopeSelection, which is 0.
    Set* set = LookUpSet(argv[1]);
    if (set == nullptr) return CommandFailure();
    FixObjects(reinterpret_cast<intptr_t>(set));
    return 1;
}

int ExecUnfix(int, char** argv) {
    // The word is tested before set names, so a set called "all" cannot be unfixed by name here.
    // ExecFix has no such word and looks for a set of that name.
    if (std::strcmp(argv[1], "all") == 0) {
        // UnfixAll returns silently without a model, so the test is made here to let the script
        // see a failure.
        if (CurrentModelRoot() == nullptr) {
            ConsoleSay("%s: no model is loaded; nothing is unfixed.\n", argv[0]);
            return CommandFailure();
        }
        UnfixAll();
        return 1;
    }
    Set* set = LookUpSet(argv[1]);
    if (set == nullptr) return CommandFailure();
    UnfixObjects(reinterpret_cast<intptr_t>(set));
    return 1;
}

}  // namespace

void RegisterMatchScriptCommands() {
    SetScriptCommandBody(script::kFix, ExecFix);
    SetScriptCommandBody(script::kUnfix, ExecUnfix);
}
