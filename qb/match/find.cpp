// The find engine: the process-wide MatchContext, the drivers around DoMatch, the comparison of one
// object in one period with every criterion of the current find query, the all-node-types field
// alignment and the found-record description.
#include "match/matchcontext.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/log.h"
#include "console/messages.h"
#include "kernel/computed.h"
#include "kernel/fields.h"
#include "kernel/fieldvariants.h"
#include "kernel/ls.h"
#include "kernel/matchrecords.h"
#include "kernel/modelroot.h"
#include "kernel/nodeclasses.h"
#include "kernel/noderecords.h"
#include "kernel/periods.h"
#include "kernel/queries.h"
#include "kernel/sets.h"
#include "kernel/setwindows.h"
#include "kernel/walkers.h"
#include "match/attachfind.h"
#include "match/criteria.h"
#include "match/criteria_int.h"
#include "match/periodlookup.h"
#include "match/results.h"
#include "scenario/riskmanager.h"

namespace {

// Returns an own UTF-8 std::string, so no pointer into a temporary QString or QByteArray reaches
// the caller.
std::string FindTr(const char* text) { return QCoreApplication::translate("QObject", text).toUtf8().toStdString(); }

Element* El(void* object) { return static_cast<Element*>(object); }

// Relies on the enum keeping the yes/no types in one unbroken run from Boolean to OnOffIgnore.
// ComparePair names the same types one by one in its switch, so a type added inside the run has to
// be added there too.
bool IsBooleanType(FieldType t) { return t >= FieldType::Boolean && t <= FieldType::OnOffIgnore; }

// Reads a field in place by its byte offset in the record. The position must not be negative;
// callers test that first, because a field without storage has a negative position.
template <typename T>
T& At(void* object, int32_t position) {
    return *reinterpret_cast<T*>(static_cast<char*>(object) + position);
}

// The criterion text of a cell (a String of the match variant), or null.
const char* CriterionText(const QueryCell& cell) {
    // A negative position means the field has no storage in the record, so there is no text to
    // fetch. In the match variant numeric criteria are texts too, which is why a number's
    // criterion such as a range also arrives here as a String.
    if (cell.field->position < 0 || cell.cellObject == nullptr) return nullptr;
    if (cell.field->type != FieldType::String && cell.field->type != FieldType::NestedString) return nullptr;
    // A variant keeps its texts at the standard offsets, which need not be 8-aligned.
    char* text;
    std::memcpy(&text, static_cast<char*>(cell.cellObject) + cell.field->position, sizeof text);
    return text;
}

// Without an installed hook the answer is false, and the comparison then judges hidden cells by
// the listed fields alone.
bool DisplayExists() { return QueryHooks().displayExists != nullptr && QueryHooks().displayExists(); }

// Decides one pair; throws FindAbort on a criterion error. True when the pair does not fail.
bool ComparePair(MatchContext* context, LoadSave* object, const QueryCell& crit, QueryCell& obj, int position,
                 bool showErrors) {
    // The object's field type chooses the comparison, while the criterion cell supplies the wanted
    // value. An unset criterion passes, so the object fails on criteria that were filled in. The
    // position goes on to the expression and string matchers together with the context.
    const FieldDesc* of = obj.field;
    const FieldDesc* cf = crit.field;
    const char* text = CriterionText(crit);
    std::string periodRange;
    RiskManager* risk = RiskManager::instance();
    if (risk->scenarioRunning && of->label != nullptr && std::strcmp(of->label, "Period") == 0 &&
        !risk->queryPeriodRange.isEmpty()) {
        // The event's range decides for this comparison; the user's text stays in the record.
        periodRange = risk->queryPeriodRange.toStdString();
        // The text points into periodRange, which is declared outside this block so that it lives
        // until the comparison is done.
        text = periodRange.c_str();
    }
    const FieldType type = of->type;
    // A keyword clause judges the object as a whole rather than this field's value, so it is taken
    // before the switch reads the value. Yes/no, nested and multi-choice fields never go this way.
    if (!IsBooleanType(type) && type != FieldType::NestedString && type != FieldType::Multi && text != nullptr &&
        StartsWithMatchKeyword(context, text))
        return MatchKeywordClause(context, position, text, object);
    // A computed field has a negative position; the object's start then stands in, and the getter
    // cases below do not use this pointer.
    void* at = static_cast<char*>(obj.cellObject) + (of->position >= 0 ? of->position : 0);
    switch (type) {
    case FieldType::Boolean: case FieldType::BooleanIgnore: case FieldType::YesNo:
    case FieldType::YesNoIgnore: case FieldType::OnOff: case FieldType::OnOffIgnore: {
        if (cf->position < 0 || !IsBooleanType(cf->type)) return true;
        // The value 2 means the criterion is not set. With want 2 both 0 and 1 pass; with want 1
        // an object holding 0 fails.
        const uint8_t want = At<uint8_t>(crit.cellObject, cf->position);
        return want == 2 || want == *static_cast<uint8_t*>(at);
    }
    case FieldType::Integer: case FieldType::PosInteger:
        if (text == nullptr || text[0] == 0) return true;
        return EvaluateMatchExpression(context, *static_cast<int32_t*>(at), text, &obj, showErrors, position);
    case FieldType::Double: case FieldType::PosDouble: case FieldType::FuncDouble: {
        if (text == nullptr || text[0] == 0) return true;
        double x = 0;
        if (type == FieldType::FuncDouble) {
            // The getter hands back a pointer to the value, and null counts as 0.0, so a criterion
            // that accepts zero also accepts an object without a computed value.
            const auto* d = static_cast<const double*>(of->getter(obj.cellObject, &obj));
            x = d != nullptr ? *d : 0.0;
        } else {
            x = *static_cast<double*>(at);
        }
        return EvaluateMatchExpression(context, x, text, &obj, showErrors, position);
    }
    case FieldType::String: case FieldType::FuncString: {
        if (text == nullptr || text[0] == 0) return true;
        if (type == FieldType::String)
            return MatchStringCriterion(context, static_cast<char* const*>(at), text, position, &obj, showErrors);
        // A getter's text lasts until its next call, which a quoted reference in the criterion makes.
        const auto* got = static_cast<char* const*>(of->getter(obj.cellObject, &obj));
        std::string copy = got != nullptr && *got != nullptr ? *got : "";
        // The matcher takes the address of a char pointer, as for a stored field, so the copy
        // needs a pointer variable of its own. Both stay alive through the call.
        char* value = copy.data();
        return MatchStringCriterion(context, &value, text, position, &obj, showErrors);
    }
    case FieldType::NestedString: {
        // For nested strings the unset criterion is a text of exactly two blanks, not the empty
        // text as in the cases above.
        if (text == nullptr || std::strcmp(text, "  ") == 0) return true;
        const char* label = of->label != nullptr ? of->label : "";
        const int32_t cls = object->classId;
        // Tests the beginning of the label, so a longer label that starts with one of these words
        // is compared as well.
        auto starts = [&](const char* p) { return std::strncmp(label, p, std::strlen(p)) == 0; };
        const bool compared = (starts("Risk Strategy") && !ClassLacksRiskStrategy(cls)) ||
                              (starts("Currency") && !ClassLacksCurrency(cls)) || starts("Unit of Measure") ||
                              starts("Storage Level UOM") || starts("Category");
        // A criterion that is set on a nested field the class does not have, or on one not named
        // above, fails the object instead of being passed over.
        if (!compared) return false;
        return MatchStringCriterion(context, static_cast<char* const*>(at), text, position, &obj, showErrors);
    }
    case FieldType::Multi: {
        if (cf->position < 0 || cf->type != FieldType::Multi) return true;
        const uint32_t want = At<uint32_t>(crit.cellObject, cf->position);
        // The choice that means "not set" is the last one: with 4 choices it is 3. When the field
        // states no choice count, its presentation value takes that role.
        const uint32_t ignore = cf->choices > 0 ? cf->choices - 1 : static_cast<uint32_t>(cf->presentation);
        return want == ignore || want == *static_cast<uint32_t*>(at);
    }
    default:
        // An unknown type is reported but counts as passed, so it cannot drop an object from the
        // result.
        std::fprintf(stderr, "Unhandled enum value in CompareObjToMatchCur() in Match\n");
        return true;
    }
}

// CompareObjToMatchCur; ownerMismatch (when given) tells whether the object is of another class, or
// the period had a per-period record and the object failed on a field of its own before any
// per-period field was compared: then every other period fails the same way, with the same
// comparisons.
// bucket: the object's per-period record of the period compared (null when it has none).
bool CompareObjToMatchAt(MatchContext* context, LoadSave* object, LoadSave* bucket, bool showErrors,
                         bool* ownerMismatch);

// Chooses how DoMatch takes the visit marks off again: by walking each object's per-period
// records, or by going through the list below.
bool g_marksSwept = false;
// The buckets a find marked while the marks are swept.
std::vector<Element*> g_markedBuckets;

// Clears the node's or arc's own mark and leaves its per-period records alone; those come from
// g_markedBuckets when the marks are swept.
int ClearOwnVisitMark(void*, void* object) {
    Element* e = El(object);
    if (e->flags & ObjFlagSetTemp1) e->flags &= ~ObjFlagSetTemp1;
    return 0;
}

// Walk callback that compares one node or arc in each period and puts the matching per-period
// records into the found set. One flag, ObjFlagSetTemp1, serves three purposes here: on a node or
// arc it means visited, on a period it means to be searched, and on a per-period record it means
// its result row is already written.
int MatchVisit(void* data, void* object) {
    auto* context = static_cast<MatchContext*>(data);
    auto* header = static_cast<LoadSave*>(object);
    // The walk may hand over the same object again; the mark makes the second visit do nothing.
    if (El(object)->flags & ObjFlagSetTemp1) return 0;
    El(object)->flags |= ObjFlagSetTemp1;
    Root* root = CurrentModelRoot();
    uint32_t k = 0;
    // The object's per-period record steps along with the period.
    Bucket* b = reinterpret_cast<Bucket*>(OwnerRecordAt(header, 0));
    // Period, index and per-period record advance together in the loop header, so a continue keeps
    // them in step. When the records run out before the periods, b stays null for the remaining
    // periods.
    for (Period* p = root->firstPeriod; p != nullptr;
         p = reinterpret_cast<Period*>(p->base.base.base.next), ++k,
                b = b != nullptr ? reinterpret_cast<Bucket*>(b->base.base.next) : nullptr) {
        // The period marks are set by MarkCurrentPeriod before the find. Without a current period
        // none is marked, and a current-period find then matches nothing.
        if (context->currentPeriodOnly && !(p->base.base.flags & ObjFlagSetTemp1)) continue;
        LoadSave* bucket = b != nullptr ? &b->base.base.base : nullptr;
        bool ownerMismatch = false;
        if (!CompareObjToMatchAt(context, header, bucket, true, &ownerMismatch)) {
            // A class, a name or another field of the object's own that fails fails in every period.
            if (ownerMismatch) break;
            continue;
        }
        // The found set holds per-period records, so a match in a period without one has nothing
        // to add.
        if (bucket == nullptr) continue;
        // GetPeriodAt's answer: none past the model's period count.
        Period* period = k < root->periodCount ? p : nullptr;
        FoundRecord record;
        if (context->attachPointMode) {
            // The class and the ordinary criteria matched already; the attach points must match as
            // well. An attachNodeClass below 1 means that no kind of attach point was chosen, and
            // nothing is found.
            if (context->attachNodeClass < 1 ||
                !MatchAttachPoints(context, header, FindStep{k, period, *context->periods}, &record))
                continue;
            BuildFoundRecord(context, &record, header, period);
            AddToSet(context->foundSet, bucket);
            // The mark is tested before it is set below, so a record reached again adds no second
            // result row.
            if (!(El(bucket)->flags & ObjFlagSetTemp1)) RecordReplaceResultRow(header, record);
        } else {
            AddToSet(context->foundSet, bucket);
            if (!(El(bucket)->flags & ObjFlagSetTemp1)) {
                BuildFoundRecord(context, &record, header, period);
                RecordReplaceResultRow(header, record);
            }
        }
        // Has to come before the flag is set on the next line, since the test on the old state
        // keeps a record from entering the list twice.
        if (g_marksSwept && !(El(bucket)->flags & ObjFlagSetTemp1)) g_markedBuckets.push_back(El(bucket));
        El(bucket)->flags |= ObjFlagSetTemp1;
    }
    return 0;
}

// The query must already be in the context, because its cell count sizes the cache: 12 cells give
// 32 entries, 50 cells give 50. The lower bound of 32 is also what the extra slot in
// CompareObjToMatchAt counts on.
void NewPatternCache(MatchContext* context) {
    FreePatternCache(context);
    int32_t count = 0;
    if (context->query != nullptr) QueryCells(&context->query->query->base.base.base.base, &count);
    // One entry per criterion position; the cache grows if a position beyond it is met.
    context->patternCache = new PatternCache(static_cast<size_t>(count > 32 ? count : 32));
}

// Periods are outside the node and arc walk of DoMatch, so their marks need this loop of their
// own.
void ClearPeriodMarks() {
    Root* root = CurrentModelRoot();
    for (Period* p = root ? root->firstPeriod : nullptr; p; p = reinterpret_cast<Period*>(p->base.base.base.next))
        p->base.base.flags &= ~ObjFlagSetTemp1;
}

// Old marks go first, so that at most one period is marked afterwards.
void MarkCurrentPeriod() {
    ClearPeriodMarks();
    Root* root = CurrentModelRoot();
    if (root != nullptr && root->currentPeriod != nullptr) root->currentPeriod->base.base.flags |= ObjFlagSetTemp1;
}

}  // namespace

// Lays the object's own fields first and the per-period fields behind them, the order in which the
// criteria are paired by index. With 20 own fields, per-period field 3 is cell 23. Without a
// per-period record the list ends after the own fields. The cells point into the records and field
// tables and own nothing.
void BuildObjectCells(LoadSave* object, LoadSave* bucket, std::vector<QueryCell>& cells) {
    const FieldTable& own = ClassFieldTable(object->classId);
    const FieldTable* per = bucket != nullptr ? &ClassFieldTable(bucket->classId) : nullptr;
    cells.assign(own.count + (per ? per->count : 0), QueryCell{});
    for (uint32_t i = 0; i < own.count; ++i) {
        cells[i].cellObject = object;
        cells[i].field = &own.rows[i];
    }
    for (uint32_t i = 0; per != nullptr && i < per->count; ++i) {
        cells[own.count + i].cellObject = bucket;
        cells[own.count + i].field = &per->rows[i];
    }
}

// Made at the first call and kept for the rest of the process, so the pointer may be held. Its raw
// pointers are nulled here, before another function can read or replace them.
MatchContext* GetMatchContext() {
    static MatchContext* context = [] {
        auto* c = new MatchContext();
        c->query = nullptr;
        c->inputMask = c->outputMask = c->inputValue = c->outputValue = nullptr;
        c->attachNodeClass = 0;
        c->replaceInputValue = c->replaceOutputValue = nullptr;
        c->attachChangesMade = c->attachChangesFailed = 0;
        c->foundSet = nullptr;
        c->currentPeriodOnly = c->perPeriodMismatch = c->compareExtensions = 0;
        c->patternCache = nullptr;
        c->attachPointMode = 0;
        c->lastErrorCode = 0;
        return c;
    }();
    return context;
}

void SetMatchContextText(char** slot, const char* text) { LSSetString(slot, text); }

// Drops the masks, values and link records of the last query but keeps the query pointer, the
// found set and the pattern cache.
void FreeMatchQueryData(MatchContext* c) {
    for (char** slot : {&c->inputMask, &c->outputMask, &c->inputValue, &c->outputValue, &c->replaceInputValue,
                        &c->replaceOutputValue})
        LSSetString(slot, nullptr);
    c->processLinkRecords.clear();
    c->blenderLinkRecords.clear();
    c->separatorLinkRecords.clear();
    c->attachNodeClass = 0;
    c->attachChangesMade = c->attachChangesFailed = 0;
}

// Narrower than FreeMatchQueryData: the search masks and values stay, so the same find can be
// followed by another replacement.
void ClearMatchReplaceState(MatchContext* c) {
    LSSetString(&c->replaceInputValue, nullptr);
    LSSetString(&c->replaceOutputValue, nullptr);
    c->attachChangesMade = c->attachChangesFailed = 0;
}

// Forgets the query without freeing it, since FreeFindQuery does that. The found set pointer and
// the last error code are left as they are.
void ResetMatchContext(MatchContext* c) {
    c->query = nullptr;
    c->currentPeriodOnly = c->perPeriodMismatch = c->compareExtensions = c->attachPointMode = 0;
    c->patternCache = nullptr;  // a cache in use belongs to a running find, which frees it
    FreeMatchQueryData(c);
}

// Can be called again without harm: the pointer is null after the first call, and deleting null
// does nothing.
void FreePatternCache(MatchContext* context) {
    delete context->patternCache;
    context->patternCache = nullptr;
}

// The batch way leaves out the block selection step of MatchProlog. The query is set first because
// the new cache is sized from it.
void MatchPrologBatch(MatchContext* context, FindQuery* query) {
    context->query = query;
    NewPatternCache(context);
}

void MatchProlog(MatchContext* context, FindQuery* query) {
    context->query = query;
    Root* root = CurrentModelRoot();
    // Spreads the selection of blocks to their contents before the search; this is why MatchEpilog
    // refreshes more than the found set.
    if (root != nullptr && root->topGraph != nullptr) PropagateBlockSelection(root->topGraph);
    NewPatternCache(context);
    // The grid's open edit and the wait cursor belong to the dialog's window (none in the engine).
}

void ReportFoundSetNameTaken() {
    const std::string text = SetNameTakenText(kFoundSetName);
    // During a scenario run the text goes to the log, so that no dialog holds up the run.
    if (RiskManager::instance()->scenarioRunning) LogPrintf("%s", text.c_str());
    else ShowMessageDialog(nullptr, kMessageCritical, text.c_str(), nullptr, nullptr, nullptr, nullptr,
                           kMessageDefaultOk, false);
}

// Rebuilds the found set by walking the nodes and arcs with MatchVisit, then takes the marks off
// again. The query and the pattern cache must be in the context already, which is the work of a
// prolog. Returns 0 or the error code, which also stays in lastErrorCode; finding nothing is not
// an error.
int DoMatch(MatchContext* context) {
    LogPrintf("DoMatch called");
    context->compareExtensions = 0;
    context->lastErrorCode = 0;
    Root* root = CurrentModelRoot();
    if (root == nullptr) return 0;
    // "-Found" is saved with the model: a find that changes it marks the model.
    const LinkSetBefore before = LookAtLinkSet(root, kFoundSetName);
    // A block or structural set named "-Found" keeps its set: the find makes none and walks nothing.
    context->foundSet = RemakeLinkSet(root, kFoundSetName);
    // Leaves before the walk, so no marks have been set that would need clearing.
    if (context->foundSet == nullptr && IsSetNameTakenByOtherKind(root, kFoundSetName)) {
        ReportFoundSetNameTaken();
        context->lastErrorCode = kFoundSetNameTaken;
        return context->lastErrorCode;
    }
    // The walk changes no period or per-period record.
    PeriodLookup periods;
    // MatchVisit reads the look-ups through context->periods, so they must be in place during the
    // whole walk. The scope is declared after the object it points to and therefore ends before
    // that object is destroyed.
    const PeriodLookupScope scope(context->periods, &periods);
    try {
        LogPrintf("DoMatch: Searching matches");
        if (root->topGraph != nullptr) ForEachNodeAndArc(root->topGraph, MatchVisit, context);
        LogPrintf("DoMatch: Done searching matches");
    } catch (const FindAbort& abort) {
        // An abort ends the walk halfway with marks still set. Control goes on to the clean-up
        // below instead of returning, so the next find does not skip the objects visited so far.
        context->lastErrorCode = abort.code;
    }
    // After an error the set would hold part of the matches, so it is deleted just like an empty
    // one. Callers must expect a null foundSet.
    if (context->foundSet != nullptr && (context->lastErrorCode != 0 || IsSetEmpty(root, context->foundSet))) {
        DeleteSet(root, context->foundSet);
        context->foundSet = nullptr;
    }
    // Comes after the deletion, so that a set that vanished counts as a change too.
    MarkModelIfLinkSetChanged(root, kFoundSetName, before);
    if (root->topGraph != nullptr) {
        // With swept marks the buckets come from the list, which spares walking the per-period
        // records of the whole model. An attach-point find takes the full clearing in either case.
        if (g_marksSwept && !context->attachPointMode) {
            ForEachNodeAndArc(root->topGraph, ClearOwnVisitMark, nullptr);
            for (Element* e : g_markedBuckets) e->flags &= ~ObjFlagSetTemp1;
        } else {
            ForEachNodeAndArc(root->topGraph, ClearVisitMarks, nullptr);
        }
    }
    // The list holds plain pointers to records, so it is not kept beyond the find.
    g_markedBuckets.clear();
    return context->lastErrorCode;
}

// Meant for between finds: a call during a walk would drop the list, and the records marked so far
// would keep their marks.
void SetVisitMarksSwept(bool swept) {
    g_marksSwept = swept;
    g_markedBuckets.clear();
}

void MatchEpilog(MatchContext* context) {
    Root* root = CurrentModelRoot();
    // Looks the set up by name instead of using the context's pointer, so the count is that of the
    // model's present set. A missing set counts as 0.
    Set* found = root != nullptr ? FindSetByName(root, kFoundSetName, LinkSet) : nullptr;
    const int32_t count = found != nullptr ? CountSetMembers(root, found) : 0;
    char message[64];
    // The ending follows the count: 1 gives "1 result found." and 3 gives "3 results found."
    if (count == 0) std::snprintf(message, sizeof message, "No matching results");
    else std::snprintf(message, sizeof message, "%d result%s found.", count, count == 1 ? "" : "s");
    // The display repaint belongs to the find dialog; without it the result message is the log's.
    LogPrintf("%s", message);
    if (found != nullptr) {
        RefreshSetBrowserIfShown(found);
        // The prolog spread the selection of blocks to their contents: a shown selection changed too.
        RefreshSetBrowserIfShown(nullptr);
    }
    RefreshSetUIDialogIfOpen();
    qDebug("TODO - MatchEpilog - update CMan");
    // Ends the life of the cache made in the prolog; it has to stay until DoMatch is through.
    FreePatternCache(context);
}

// The plain order of a find: mode, prolog, search, epilog. The epilog runs after an error too, so
// the cache is freed and the windows are refreshed, and the code is returned last.
int ApplyMatchCB(MatchContext* context, QWidget*, FindQuery* query, bool attachPointMode) {
    context->attachPointMode = attachPointMode;
    LogPrintf("ApplyMatchCB called");
    MatchProlog(context, query);
    LogPrintf("ApplyMatchCB: MatchProlog finished");
    const int code = DoMatch(context);
    LogPrintf("ApplyMatchCB: DoMatch finished");
    MatchEpilog(context);
    LogPrintf("AllplyMatchCB finished");
    return code;
}

// Narrows the search through marks on the periods, which must be set before DoMatch and removed
// after it.
int ApplyMatchCurrentPeriodCB(MatchContext* context, QWidget*, FindQuery* query, bool attachPointMode) {
    context->attachPointMode = attachPointMode;
    MarkCurrentPeriod();
    MatchProlog(context, query);
    context->currentPeriodOnly = 1;
    const int code = DoMatch(context);
    // Reached after a criterion error as well, since DoMatch catches FindAbort itself. Left at 1,
    // the switch would make the next find skip the unmarked periods.
    context->currentPeriodOnly = 0;
    ClearPeriodMarks();
    MatchEpilog(context);
    return code;
}

int ApplyMatchSelectedPeriodCB(MatchContext* context, QWidget* dialog, FindQuery* query, bool attachPointMode) {
    // The selection meets "-Found" only in the set calculator, a window of the GUI.
    return ApplyMatchCurrentPeriodCB(context, dialog, query, attachPointMode);
}

int ApplyMatchSelectedCB(MatchContext* context, QWidget*, FindQuery* query, bool attachPointMode) {
    context->attachPointMode = attachPointMode;
    Root* root = CurrentModelRoot();
    // The selected set may be missing, and then the step after the search is left out.
    Set* selection = root != nullptr ? FindSelectedSet(root, MaskSet) : nullptr;
    MatchProlog(context, query);
    const int code = DoMatch(context);
    // Carries the selection's mask from the nodes and arcs to their per-period records, the kind
    // of member that the found set holds.
    if (selection != nullptr && root->topGraph != nullptr) PropagateFlagsToBuckets(root->topGraph, selection->mask);
    MatchEpilog(context);
    return code;
}

// Runs without MatchEpilog, so it logs no result count and refreshes no window. For that reason it
// frees the pattern cache itself.
int ApplyMatchOfQuery(MatchContext* context, FindQuery* query, bool batch, bool attachPointMode) {
    context->attachPointMode = attachPointMode;
    if (batch) MatchPrologBatch(context, query);
    else MatchProlog(context, query);
    const int code = DoMatch(context);
    FreePatternCache(context);
    return code;
}

// Translates a field position of the generic node to that of a concrete class. False means the
// class has no such field. A shift of zero is not written, so the caller must set *shift to 0
// beforehand.
bool MapAllNodesFieldIndex(int32_t classId, int32_t position, int32_t* shift) {
    int32_t s = 0;
    switch (classId) {
    case ClassController: case ClassControllerSingle:
        // Fields 4 and 6 have no counterpart here. Field 5 keeps its place and field 7 is found at
        // 6.
        if (position == 4 || position == 6) return false;
        if (position >= 7) s = -1;
        break;
    case ClassBatch:
        if (position >= 7) s = 2;
        break;
    case ClassBlender: case ClassCrew:
        if (position == 4 || position == 6) return false;
        break;
    case ClassBlock:
        if (position >= 4) s = 13;
        break;
    case ClassLimiter: case ClassProcess:
        // Three generic fields are absent, so the later ones move up by three: 7 is found at 4,
        // and 8 at 5.
        if (position >= 4 && position <= 6) return false;
        if (position >= 7) s = -3;
        break;
    case ClassSeparator:
        if (position == 6) return false;
        break;
    case ClassStorage: case ClassStorageDemand: case ClassStorageCover: case ClassStorageCoverLocal:
        // Field 6 has no counterpart, yet the class has additional fields of its own, so 7 is
        // found at 8.
        if (position == 6) return false;
        if (position >= 7) s = 1;
        break;
    default:
        break;
    }
    if (s != 0) *shift = s;
    return true;
}

// Gives the object's cell index for a loop position, or -1 when the class has no such field, and
// through criterionIndex the criterion to compare it with. The two differ just for blocks.
int32_t PairedObjectIndex(int32_t searchedClass, int32_t objectClass, int32_t position, int32_t* criterionIndex) {
    *criterionIndex = position;
    // When one class is searched, criterion and object share the same field order, so the index is
    // taken as it is.
    if (searchedClass != ClassNode) return position;
    // Blocks step over three criteria from position 4 on: position 4 pairs criterion 7 with cell
    // 17, and position 5 pairs criterion 8 with cell 18.
    if (objectClass == ClassBlock && position >= 4) {
        *criterionIndex = position + 3;
        return position + 13;
    }
    int32_t shift = 0;
    if (!MapAllNodesFieldIndex(objectClass, position, &shift)) return -1;
    return position + shift;
}

// The period index starts at 0. Null means the owner has no record there, which callers must
// expect.
LoadSave* OwnerRecordAt(LoadSave* owner, uint32_t period) {
    Bucket* b = OwnerBucketAt(owner, static_cast<int32_t>(period));
    return b != nullptr ? &b->base.base.base : nullptr;
}

namespace {

// Whether the find's query can compare the object at all: false without a query, or for an object
// of another class than the searched one (every node type for class 5).
bool IsComparedClass(const MatchContext* context, const LoadSave* object, bool* ownerMismatch) {
    const FindQuery* fq = context->query;
    if (fq == nullptr || fq->matchRecord == nullptr || fq->query == nullptr || object == nullptr) return false;
    const int32_t searched = fq->matchRecord->classId;
    // A search over node types turns arcs away explicitly. The mismatch is reported for a wrong
    // class but not for a missing query, because the class is what makes the remaining periods
    // pointless for this object.
    if (searched == ClassNode ? !IsNodeClass(object->classId) || object->classId == ClassArc
                              : object->classId != searched) {
        if (ownerMismatch != nullptr) *ownerMismatch = true;
        return false;
    }
    return true;
}

}  // namespace

bool CompareObjToMatchCur(MatchContext* context, LoadSave* object, uint32_t period, bool showErrors) {
    // The per-period record is looked up after the class test, so an object that cannot match
    // costs no look-up. A criterion error leaves this function as a FindAbort.
    LoadSave* bucket = IsComparedClass(context, object, nullptr) ? OwnerRecordAt(object, period) : nullptr;
    return CompareObjToMatchAt(context, object, bucket, showErrors, nullptr);
}

namespace {

// Pairs each criterion with the object's cell and stops at the first pair that fails. Pairs that
// cannot be compared are skipped and count as passed, so an object of the right class matches a
// query without criteria.
bool CompareObjToMatchAt(MatchContext* context, LoadSave* object, LoadSave* bucket, bool showErrors,
                         bool* ownerMismatch) {
    if (ownerMismatch != nullptr) *ownerMismatch = false;
    if (!IsComparedClass(context, object, ownerMismatch)) return false;
    FindQuery* fq = context->query;
    const int32_t searched = fq->matchRecord->classId;
    context->perPeriodMismatch = 0;
    std::vector<QueryCell> cells;
    BuildObjectCells(object, bucket, cells);
    int32_t critCount = 0;
    QueryCell* crit = QueryCells(&fq->query->base.base.base.base, &critCount);
    // About every node type the alignment can reach past the end of a node type with fewer cells
    // than the generic node (a Process's Field 3 and Field 4): every criterion is walked and the
    // node's index checked against its own cells.
    const int32_t pairs = searched == ClassNode || critCount < static_cast<int32_t>(cells.size())
                              ? critCount
                              : static_cast<int32_t>(cells.size());
    const bool display = DisplayExists();
    bool periodCompared = false;
    for (int32_t i = 0; i < pairs; ++i) {
        int32_t ci = i;
        const int32_t oi = PairedObjectIndex(searched, object->classId, i, &ci);
        // For a block the criterion index runs three ahead of i and passes the end first. It only
        // grows from there, so the loop can stop.
        if (ci >= pairs) break;
        if (oi < 0 || oi >= static_cast<int32_t>(cells.size())) continue;
        const QueryCell& c = crit[ci];
        QueryCell& o = cells[static_cast<size_t>(oi)];
        if (c.field == nullptr || o.field == nullptr) continue;
        if (IsCellFieldMadeForCell(&c) || IsCellFieldMadeForCell(&o)) continue;
        // Hidden and typeless criteria are skipped throughout when one class is searched, but in a
        // search over node types only among the first seven positions.
        const bool early = searched != ClassNode || i < 7;
        if (early) {
            if (c.field->type == FieldType::None) continue;
            if (display ? IsQueryCellHidden(&c, searched == ClassNode, true) : IsListedCellHidden(&c)) continue;
        }
        if (c.field->label == nullptr || o.field->label == nullptr) continue;
        // Guards against pairing unrelated fields. The object's label need only be the beginning
        // of the criterion's, so "Capacity" would pair with "Capacity Limit" but not the other way
        // round.
        if (std::strncmp(o.field->label, c.field->label, std::strlen(o.field->label)) != 0) continue;
        if (!ComparePair(context, object, c, o, ci, showErrors)) {
            // Tells the caller whether the failing field belongs to the per-period record or to
            // the object itself.
            context->perPeriodMismatch = o.cellObject != object;
            if (ownerMismatch != nullptr)
                *ownerMismatch = bucket != nullptr && o.cellObject == object && !periodCompared;
            return false;
        }
        // Once a per-period field has been compared, another period may fail earlier or with other
        // comparisons, so a later failure no longer speaks for the remaining periods.
        if (o.cellObject != object) periodCompared = true;
    }
    // A query about every node has no per-period criteria (its template is the node part alone),
    // but the period range of an update or an event still decides which periods it reaches.
    const RiskManager* risk = RiskManager::instance();
    if (searched == ClassNode && bucket != nullptr && critCount > 0 && risk->scenarioRunning &&
        !risk->queryPeriodRange.isEmpty()) {
        for (QueryCell& o : cells) {
            if (o.cellObject != bucket || o.field == nullptr || o.field->label == nullptr ||
                std::strcmp(o.field->label, "Period") != 0)
                continue;
            // A position behind the last criterion keeps this comparison apart from the others in
            // the pattern cache: 20 pairs give slot 20. It is capped at 31, the last entry of the
            // smallest cache.
            const int slot = pairs < 31 ? pairs : 31;
            // The first criterion is just a carrier: for a field labelled "Period" during a
            // scenario run, ComparePair replaces its text with the range. This is why critCount
            // must be above 0.
            if (!ComparePair(context, object, crit[0], o, slot, showErrors)) {
                context->perPeriodMismatch = 1;
                return false;
            }
            break;
        }
    }
    return true;
}

}  // namespace

bool CompareObjToMatchCurSafe(MatchContext* context, LoadSave* object, uint32_t period, uint8_t* perPeriodMismatch) {
    // Same look-up as in CompareObjToMatchCur; the difference is that errors are neither shown nor
    // thrown.
    LoadSave* bucket = IsComparedClass(context, object, nullptr) ? OwnerRecordAt(object, period) : nullptr;
    return CompareObjToMatchRecordSafe(context, object, bucket, perPeriodMismatch);
}

// For callers that already hold the per-period record. A criterion error reads as no match with
// the mismatch flag at 0, so it cannot be told from an ordinary failure. The perPeriodMismatch
// pointer may be null.
bool CompareObjToMatchRecordSafe(MatchContext* context, LoadSave* object, LoadSave* bucket,
                                 uint8_t* perPeriodMismatch) {
    try {
        const bool result = CompareObjToMatchAt(context, object, bucket, false, nullptr);
        if (perPeriodMismatch) *perPeriodMismatch = context->perPeriodMismatch;
        return result;
    } catch (const FindAbort&) {
        if (perPeriodMismatch) *perPeriodMismatch = 0;
        return false;
    }
}

// Fills the name, class, kind (1 node, 2 arc, 3 attach link) and period of a result row. An object
// of another sort gives false and leaves the record untouched.
bool BuildFoundRecord(MatchContext* context, FoundRecord* record, LoadSave* object, Period* period) {
    const std::string sep = kFoundNameSeparator;
    auto text = [](const char* t) { return std::string(t != nullptr ? t : ""); };
    if (object->classId == ClassArc) {
        auto* arc = reinterpret_cast<Arc*>(object);
        // An arc with a missing end still gets its separators, with an empty part between them, so
        // the name keeps its three parts: from, to and commodity.
        Node* from = arc->fromLink ? arc->fromLink->node : nullptr;
        Node* to = arc->toLink ? arc->toLink->node : nullptr;
        record->name = text(from ? from->name : nullptr) + sep + text(to ? to->name : nullptr) + sep +
                       text(arc->commodity ? arc->commodity->name : nullptr);
        record->className = FindTr("Arc");
        record->kind = 2;
    } else if (IsNodeClass(object->classId)) {
        record->name = text(reinterpret_cast<Node*>(object)->name);
        record->className = text(LSTable()[object->classId].name);
        record->kind = 1;
    } else if (context->attachPointMode && ObjIsA(object, ClassAttachLink)) {
        auto* link = reinterpret_cast<AttachLink*>(object);
        Node* node = link->node;
        const char* nodeClass = node ? LSTable()[node->base.base.base.classId].name : "";
        const char* attachClass = link->attach ? LSTable()[link->attach->base.base.classId].name : "";
        const Commodity* c = link->attach ? link->attach->commodity : nullptr;
        record->name = text(node ? node->name : nullptr) + sep + text(nodeClass) + sep + text(attachClass) + sep +
                       text(c ? c->name : nullptr);
        record->className = text(nodeClass);
        record->kind = 3;
    } else {
        return false;
    }
    record->period = text(period ? period->name : nullptr);
    // Emptied here so that a record used before carries no old texts into the new row.
    record->text4.clear();
    record->text5.clear();
    record->text6.clear();
    return true;
}

// Clears the object's mark and those of its per-period records, and returns how many were set: a
// marked node with three marked records gives 4.
int ClearVisitMarks(void*, void* object) {
    // Written only where set: the walk over a large model's buckets then only reads them.
    int count = 0;
    Element* e = El(object);
    if (e->flags & ObjFlagSetTemp1) {
        ++count;
        e->flags &= ~ObjFlagSetTemp1;
    }
    BucketList list{};
    if (GetBucketList(static_cast<LoadSave*>(object), &list))
        for (Bucket* b = *list.first; b != nullptr; b = reinterpret_cast<Bucket*>(b->base.base.next))
            if (b->base.flags & ObjFlagSetTemp1) {
                ++count;
                b->base.flags &= ~ObjFlagSetTemp1;
            }
    return count;
}

// Builds the query on a record the caller provides. Null gives null. The record is referenced, not
// copied, so it must outlive the query.
FindQuery* CreateFindQuery(LoadSave* matchRecord) {
    if (matchRecord == nullptr) return nullptr;
    auto* fq = new FindQuery();
    fq->matchRecord = matchRecord;
    // The cells take their fields from the list in force, so the match variant is switched in
    // while the query is created; it is what makes the criteria texts. Push and pop must stay
    // paired, or later code would see the match fields.
    PushFieldList();
    UseMatchFieldList();
    // Edit callbacks are off while the cells are made, so that building the query does not count
    // as editing it.
    EnableQueryEditCallbacks(false);
    fq->query = CreateQuerySingle(matchRecord, false, false, false);
    EnableQueryEditCallbacks(true);
    PopFieldList();
    return fq;
}

void FreeFindQuery(FindQuery* query) {
    if (query == nullptr) return;
    // The context lives on after the query, so its pointer is dropped before the memory goes. The
    // match record is not freed here and remains the caller's.
    if (GetMatchContext()->query == query) GetMatchContext()->query = nullptr;
    FreeQuery(&query->query->base.base.base.base);
    if (query->selectQuery) FreeQuery(&query->selectQuery->base.base.base.base);
    delete query;
}

// The lists are alternatives, not added up: the first one that is not empty gives the count, in
// the order process, blender, separator. Outside attach-point mode the count is 0, even if records
// are left over.
int32_t MatchAttachPointCount(const MatchContext* c) {
    if (!c->attachPointMode) return 0;
    if (!c->processLinkRecords.empty()) return static_cast<int32_t>(c->processLinkRecords.size());
    if (!c->blenderLinkRecords.empty()) return static_cast<int32_t>(c->blenderLinkRecords.size());
    return static_cast<int32_t>(c->separatorLinkRecords.size());
}
