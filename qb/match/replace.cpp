// The replace engine: the prolog and epilog around a replace, the scope operations (found set,
// selection, all objects, all periods), the field-by-field application of a change record to one
// object with its value rules, undo and redo through the backups, and saved find-and-replace queries.
#include "match/replace.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "console/expr.h"
#include "console/graphmode.h"
#include "console/exprerror.h"
#include "console/log.h"
#include "kernel/backups.h"
#include "kernel/currency.h"
#include "kernel/fields.h"
#include "kernel/fieldvariants.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/nodeclasses.h"
#include "kernel/noderecords.h"
#include "kernel/nodeuom.h"
#include "kernel/notify.h"
#include "kernel/periods.h"
#include "kernel/queries.h"
#include "kernel/risk.h"
#include "kernel/sets.h"
#include "kernel/setwindows.h"
#include "kernel/subgraph.h"
#include "symfile/symfields.h"
#include "kernel/uom.h"
#include "kernel/walkers.h"
#include "match/criteria.h"
#include "match/matchcontext.h"
#include "match/periodlookup.h"
#include "match/results.h"
#include "scenario/riskmanager.h"
#include "console/messages.h"

namespace {

// Replaced or restored labels and images change the boxes: every node of the displayed graph gets
// its box and attach points again.
void RecomputeDisplayedNodeBoxes() {
    BlockDisplayHooks& hooks = BlockHooks();
    if (hooks.currentDisplay == nullptr || hooks.refreshNodeGeometry == nullptr) return;
    GDisplayWidget* display = hooks.currentDisplay();
    if (display == nullptr) return;
    Graph* graph = hooks.displayedGraph != nullptr ? hooks.displayedGraph(display) : nullptr;
    if (graph == nullptr && CurrentModelRoot() != nullptr) graph = CurrentModelRoot()->topGraph;
    for (Node* n = graph != nullptr ? graph->firstNode : nullptr; n != nullptr;
         n = reinterpret_cast<Node*>(n->base.base.next))
        hooks.refreshNodeGeometry(display, n);
}

std::string ReplaceTr(const char* text) { return QCoreApplication::translate("QObject", text).toUtf8().toStdString(); }

Element* ReplaceEl(void* object) { return static_cast<Element*>(object); }

template <typename T>
T& ReplaceAt(void* object, int32_t position) {
    return *reinterpret_cast<T*>(static_cast<char*>(object) + position);
}

bool ReplaceDisplayExists() { return QueryHooks().displayExists != nullptr && QueryHooks().displayExists(); }
bool ScenarioRunning() { return RiskManager::instance()->scenarioRunning; }

bool LabelIs(const char* label, const char* name) {
    if (label == nullptr) return false;
    const size_t n = std::strlen(name);
    return std::strncmp(label, name, n) == 0 && (label[n] == 0 || label[n] == ':');
}

bool IsCategoryOrUserField(const char* label) {
    return LabelIs(label, "Category") || LabelIs(label, "Field 1") || LabelIs(label, "Field 2") ||
           LabelIs(label, "Field 3") || LabelIs(label, "Field 4");
}

bool ReplaceIsBoolean(FieldType t) { return t >= FieldType::Boolean && t <= FieldType::OnOffIgnore; }

// The change text of a cell (a String or list text of the change variant), or null.
const char* ChangeText(const QueryCell& cell) {
    if (cell.field == nullptr || cell.cellObject == nullptr || cell.field->position < 0) return nullptr;
    if (cell.field->type != FieldType::String && cell.field->type != FieldType::NestedString) return nullptr;
    // A variant keeps its texts at the standard offsets, which need not be 8-aligned.
    char* text;
    std::memcpy(&text, static_cast<char*>(cell.cellObject) + cell.field->position, sizeof text);
    return text;
}

std::string Format6(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.6g", value);
    return buffer;
}

bool IsSpace(char c) { return c > 0 && std::isspace(static_cast<unsigned char>(c)); }

std::string Trim(const std::string& text) {
    size_t b = 0, e = text.size();
    while (b < e && IsSpace(text[b])) ++b;
    while (e > b && IsSpace(text[e - 1])) --e;
    return text.substr(b, e - b);
}

LoadSave* ReplaceCurrentBucket(LoadSave* owner) {
    BucketList list{};
    return GetBucketList(owner, &list) && list.current != nullptr ? reinterpret_cast<LoadSave*>(*list.current)
                                                                   : nullptr;
}

LoadSave* FirstBucketOf(LoadSave* owner) {
    BucketList list{};
    return GetBucketList(owner, &list) && list.first != nullptr ? reinterpret_cast<LoadSave*>(*list.first) : nullptr;
}

// Points the per-period cells of a record query (those past the record class's own fields) at the
// record's first per-period record.
void PointAtFirstBucket(QuerySingle* query, LoadSave* record) {
    if (query == nullptr || record == nullptr) return;
    LoadSave* first = FirstBucketOf(record);
    if (first == nullptr) return;
    PushFieldList();
    UseStandardFieldList();
    const int32_t own = static_cast<int32_t>(ClassFieldTable(record->classId == ClassNode ? ClassWorking
                                                                                             : record->classId)
                                                 .count);
    PopFieldList();
    int32_t count = 0;
    QueryCell* cells = QueryCells(&query->base.base.base.base, &count);
    for (int32_t i = own; i < count; ++i)
        if (cells[i].field != nullptr && !IsCellFieldMadeForCell(&cells[i])) cells[i].cellObject = first;
}

struct Engine {
    ReplaceState state;
    // The blocks the replace renamed (compared by identity only: one may be deleted since), whose
    // sets an undo renames back along with them.
    std::vector<const void*> renamedBlocks;
    // The busy cursor the prolog showed for a change query open in a grid; the epilog, or the end of a
    // replace that found nothing to walk, takes it away again.
    bool busyShown = false;
    // Pattern texts and their compiled expressions by field position.
    std::vector<std::string> patternKeys;
    std::vector<QRegularExpression> patterns;
    // Set while a scope operation's walk runs, which changes no period or per-period record: the
    // periods of the records it changes, found from the records it changed before.
    PeriodLookup* periods = nullptr;
    void clearPatterns() {
        patternKeys.assign(128, std::string());
        patterns.assign(128, QRegularExpression());
    }
};

Engine& E() {
    static Engine engine;
    return engine;
}

const QRegularExpression& CompiledPattern(int position, const std::string& pattern) {
    Engine& e = E();
    if (e.patterns.size() < 128) e.clearPatterns();
    static QRegularExpression scratch;
    QRegularExpression* slot = position >= 0 && position < 128 ? &e.patterns[static_cast<size_t>(position)] : &scratch;
    std::string* key = position >= 0 && position < 128 ? &e.patternKeys[static_cast<size_t>(position)] : nullptr;
    if (key != nullptr && *key == pattern && !slot->pattern().isEmpty()) return *slot;
    *slot = QRegularExpression(QString::fromStdString(WildcardToRegExp(pattern.c_str())));
    if (key != nullptr) *key = pattern;
    return *slot;
}

int ComputeChangeExpression(double current, const char* text, const QueryCell* cell, double* result,
                            const char** body, const char** errorPos);

bool IsNodeOwner(const LoadSave* owner) { return IsNodeClass(owner->classId) && owner->classId != ClassArc; }

// What happened to one field.
struct FieldChange {
    bool changed = false;
    std::string oldText;
    std::string newText;
};

// The fields whose text names one of the model's currencies or risk strategies.
enum class ListedText { None, Currency, RiskStrategy };

// Writes a text under the name rule (a node's name only when unique), the unit rule or the rule of a
// currency or risk strategy the model must have.
bool StoreText(LoadSave* owner, QueryCell& cell, char** slot, const std::string& text, bool unit,
               bool storageLevel, ListedText listed) {
    const char* label = cell.field != nullptr && cell.field->label != nullptr ? cell.field->label : "";
    if (unit) {
        if (ChangeObjUom(*UOMManager::instance(), owner, text.c_str(), storageLevel)) return true;
        // The unit manager takes only a unit the object's commodity lists (its common units for a
        // node of several commodities).
        LogPrintf("Replace: \"%s\" is not a unit of measure the object can take for the field \"%s\"; the value is "
                  "not changed.",
                  text.c_str(), label);
        return false;
    }
    // The currency follow-up would put an object of a currency the model does not have into the base
    // currency: the object keeps the currency it has, as the data editors keep it.
    const Root* root = CurrentModelRoot();
    if (listed == ListedText::Currency && root != nullptr && root->currencyFirst != nullptr &&
        !IsCurrencyDefined(text.c_str())) {
        LogPrintf("Replace: \"%s\" is not a defined currency for the field \"%s\"; the value is not changed.",
                  text.c_str(), label);
        return false;
    }
    // An unknown strategy leaves the risk-adjusted costs as they were, and gives them -1 when the
    // model is read again: the object keeps the strategy it has.
    if (listed == ListedText::RiskStrategy && root != nullptr && root->riskFirst != nullptr &&
        FindRiskStrategy(text.c_str()) == nullptr) {
        LogPrintf("Replace: \"%s\" is not a defined risk strategy for the field \"%s\"; the value is not changed.",
                  text.c_str(), label);
        return false;
    }
    const bool nameField = IsNodeOwner(owner) && cell.cellObject == owner &&
                           cell.field->position == static_cast<int32_t>(offsetof(Node, name));
    if (nameField) {
        if (!RenameNode(reinterpret_cast<Node*>(owner), text.c_str())) {
            LogPrintf("Node name \"%s\" is not unique.  %s", text.c_str(), "Skipping name replace.");
            return false;
        }
        NotifyReplacedField(&cell, owner);
        return true;
    }
    LSSetString(slot, text.c_str());
    return true;
}

FieldChange ReplaceText(LoadSave* owner, QueryCell& cell, char** slot, const char* change, int position, bool unit,
                        bool storageLevel, ListedText listed = ListedText::None) {
    FieldChange r;
    if (change == nullptr || change[0] == 0 || slot == nullptr) return r;
    const std::string current = *slot != nullptr ? *slot : "";
    r.oldText = current;
    if (std::strncmp(change, "s/", 2) != 0) {
        const char* p = change;
        while (*p != 0 && (IsSpace(*p) || *p == '=')) ++p;
        std::string text = p;
        while (!text.empty() && IsSpace(text.back())) text.pop_back();
        if (text == current) return r;
        r.changed = StoreText(owner, cell, slot, Trim(text), unit, storageLevel, listed);
        r.newText = change;
        return r;
    }
    // "s/pattern/replacement[/]"
    const std::string body = change + 2;
    const size_t slash = body.find('/');
    const std::string pattern = body.substr(0, slash);
    std::string replacement;
    if (slash != std::string::npos) {
        replacement = body.substr(slash + 1);
        const size_t end = replacement.find('/');
        if (end != std::string::npos) replacement.resize(end);
    }
    const QRegularExpression& re = CompiledPattern(position, pattern);
    if (!re.isValid()) AbortReplace(pattern.c_str(), nullptr, true);
    const QString value = QString::fromUtf8(current.c_str());
    const QRegularExpressionMatch m = re.match(value);
    if (!m.hasMatch()) return r;
    const QString result =
        value.left(m.capturedStart()) + QString::fromUtf8(replacement.c_str()) + value.mid(m.capturedEnd());
    const std::string text = Trim(result.toUtf8().toStdString());
    // A unit set as plain text would leave the quantities in the old unit: the unit manager converts.
    r.changed = StoreText(owner, cell, slot, text, unit, storageLevel, listed);
    r.newText = text;
    return r;
}

// Applies one change cell to one object cell by the object field's type.
FieldChange ApplyValue(LoadSave* owner, QueryCell& o, const QueryCell& c, int position) {
    FieldChange r;
    const FieldDesc* of = o.field;
    const FieldDesc* cf = c.field;
    void* at = of->position >= 0 ? static_cast<char*>(o.cellObject) + of->position : nullptr;
    switch (of->type) {
    case FieldType::Boolean: case FieldType::BooleanIgnore: case FieldType::YesNo:
    case FieldType::YesNoIgnore: case FieldType::OnOff: case FieldType::OnOffIgnore: {
        if (at == nullptr || cf->position < 0 || !ReplaceIsBoolean(cf->type)) return r;
        const uint8_t want = ReplaceAt<uint8_t>(c.cellObject, cf->position);
        uint8_t& have = *static_cast<uint8_t*>(at);
        if (want == 2 || want == have) return r;
        r.oldText = ReplaceTr(have ? "true" : "false");
        r.newText = ReplaceTr(want ? "true" : "false");
        have = want;
        NotifyObjChanged(o.cellObject, ChangeFieldChanged, at);
        r.changed = true;
        return r;
    }
    case FieldType::Integer: case FieldType::PosInteger: {
        const char* text = ChangeText(c);
        if (at == nullptr || text == nullptr || text[0] == 0) return r;
        int32_t& have = *static_cast<int32_t*>(at);
        const double value = EvalChangeExpression(have, text, &o);
        // Outside the field's range the conversion would store some other number: refused.
        const double lowest = of->type == FieldType::PosInteger ? 0.0 : static_cast<double>(INT32_MIN);
        if (!(std::trunc(value) >= lowest && std::trunc(value) <= static_cast<double>(INT32_MAX))) {
            LogPrintf("Replace: %s is out of range for the integer field \"%s\"; the value is not changed.",
                      Format6(value).c_str(), of->label != nullptr ? of->label : "");
            return r;
        }
        const auto next = static_cast<int32_t>(std::trunc(value));
        if (next == have) return r;
        r.oldText = std::to_string(have);
        r.newText = std::to_string(next);
        have = next;
        NotifyObjChanged(o.cellObject, ChangeFieldChanged, at);
        r.changed = true;
        return r;
    }
    case FieldType::Double: case FieldType::PosDouble: case FieldType::FuncDouble: {
        const char* text = ChangeText(c);
        if (text == nullptr || text[0] == 0) return r;
        double* have = of->type == FieldType::FuncDouble
                           ? const_cast<double*>(static_cast<const double*>(of->getter(o.cellObject, &o)))
                           : static_cast<double*>(at);
        if (have == nullptr) return r;
        const double value = EvalChangeExpression(*have, text, &o);
        if (value == *have) return r;
        // Model values are finite (no limit is 1e20): a result that is none would be saved as 0.
        if (!std::isfinite(value)) {
            LogPrintf("Replace: %s is not a number for the field \"%s\"; the value is not changed.",
                      Format6(value).c_str(), of->label != nullptr ? of->label : "");
            return r;
        }
        // A negative value the model's reader would refuse (and a reload turn into its default).
        if (of->type == FieldType::PosDouble && value < 0 && !SymNegativeAllowed(o.cellObject, *of)) {
            LogPrintf("Replace: %s is negative for the field \"%s\"; the value is not changed.",
                      Format6(value).c_str(), of->label != nullptr ? of->label : "");
            return r;
        }
        r.oldText = Format6(*have);
        r.newText = Format6(value);
        *have = value;
        if (LabelIs(of->label, "Risk Adjusted Cost")) MarkRiskAdjustedCostSet(static_cast<LoadSave*>(o.cellObject));
        NotifyObjChanged(o.cellObject, ChangeFieldChanged, have);
        r.changed = true;
        return r;
    }
    case FieldType::String:
        return ReplaceText(owner, o, static_cast<char**>(at), ChangeText(c), position, false, false);
    case FieldType::FuncString:
        // A computed text lives in its getter's buffer, which no owned copy may replace; the change
        // variant offers no value for it anyway.
        return r;
    case FieldType::NestedString: {
        const char* text = ChangeText(c);
        if (at == nullptr || text == nullptr || std::strcmp(text, "  ") == 0) return r;
        const char* label = of->label;
        const bool uom = LabelIs(label, "Unit of Measure");
        const bool storageLevel = LabelIs(label, "Storage Level UOM");
        const int32_t cls = owner->classId;
        const bool currency = LabelIs(label, "Currency") && !ClassLacksCurrency(cls);
        const bool risk = LabelIs(label, "Risk Strategy") && !ClassLacksRiskStrategy(cls);
        const bool allowed = uom || storageLevel || LabelIs(label, "Category") || risk || currency;
        if (!allowed) return r;
        const ListedText listed = currency ? ListedText::Currency : (risk ? ListedText::RiskStrategy : ListedText::None);
        return ReplaceText(owner, o, static_cast<char**>(at), text, position, uom || storageLevel, storageLevel,
                           listed);
    }
    case FieldType::Multi: {
        if (at == nullptr || cf->position < 0 || cf->type != FieldType::Multi) return r;
        const uint32_t want = ReplaceAt<uint32_t>(c.cellObject, cf->position);
        const uint32_t ignore = cf->choices > 0 ? cf->choices - 1 : static_cast<uint32_t>(cf->presentation);
        uint32_t& have = *static_cast<uint32_t*>(at);
        if (want == ignore || want == have) return r;
        r.oldText = std::to_string(have);
        r.newText = std::to_string(want);
        have = want;
        NotifyObjChanged(o.cellObject, ChangeFieldChanged, at);
        r.changed = true;
        return r;
    }
    default:
        std::fprintf(stderr, "Missing default in ApplyChangeToObj() in qb/Change\n");
        return r;
    }
}

void RecordResult(LoadSave* owner, LoadSave* bucket, const char* label, const FieldChange& change) {
    PeriodLookup* periods = E().periods;
    Period* period = nullptr;
    if (bucket != nullptr)
        period = periods != nullptr ? periods->periodOf(bucket) : GetPeriodAt(GetBucketIndex(bucket));
    const char* periodName = period != nullptr && period->name != nullptr ? period->name : "";
    auto text = [](const char* t) { return std::string(t != nullptr ? t : ""); };
    if (owner->classId == ClassArc) {
        auto* arc = reinterpret_cast<Arc*>(owner);
        Node* from = arc->fromLink ? arc->fromLink->node : nullptr;
        Node* to = arc->toLink ? arc->toLink->node : nullptr;
        const std::string key = text(from ? from->name : nullptr) + kFoundNameSeparator +
                                text(to ? to->name : nullptr) + kFoundNameSeparator +
                                text(arc->commodity ? arc->commodity->name : nullptr);
        RecordReplaceResult(key.c_str(), ReplaceTr("Arc").c_str(), periodName, label, change.oldText.c_str(),
                            change.newText.c_str(), 2, owner);
    } else if (IsNodeOwner(owner)) {
        RecordReplaceResult(reinterpret_cast<Node*>(owner)->name, LSTable()[owner->classId].name, periodName, label,
                            change.oldText.c_str(), change.newText.c_str(), 1, owner);
    }
}

bool ChangeCellHidden(const QueryCell& cell, bool allNodeTypes) {
    return ReplaceDisplayExists() ? IsQueryCellHidden(&cell, allNodeTypes, true) : IsListedCellHidden(&cell);
}

void MarkChanged(LoadSave* owner) {
    // A replaced value is a change of the model: a close asks to save it.
    SetDocumentModified(true);
    ReplaceEl(owner)->flags |= ObjFlagChanged;
    if (owner->classId != ClassArc) return;
    auto* arc = reinterpret_cast<Arc*>(owner);
    if (arc->fromLink != nullptr && arc->fromLink->node != nullptr) ReplaceEl(arc->fromLink->node)->flags |= ObjFlagChanged;
    if (arc->toLink != nullptr && arc->toLink->node != nullptr) ReplaceEl(arc->toLink->node)->flags |= ObjFlagChanged;
}

// Keeps a backup that the replace needs and frees the others.
void SettleBackup(ObjBackup* backup, bool keep) {
    if (backup == nullptr) return;
    if (keep) PushObjBackup(backup);
    else FreeObjBackup(backup);
}

// Whether the change sets a unit, the object's own or its storage level's.
bool ChangeSetsUnit(ChangeQuery* change) {
    int32_t count = 0;
    QueryCell* cells = QueryCells(&change->query->base.base.base.base, &count);
    for (int32_t i = 0; i < count; ++i) {
        const QueryCell& c = cells[i];
        if (c.field == nullptr || c.field->label == nullptr) continue;
        // The change variant's labels carry their own endings ("Unit of Measure =").
        const auto starts = [&c](const char* name) { return std::strncmp(c.field->label, name, std::strlen(name)) == 0; };
        if (!starts("Unit of Measure") && !starts("Storage Level UOM")) continue;
        const char* text = ChangeText(c);
        if (text != nullptr && text[0] != 0 && std::strcmp(text, "  ") != 0) return true;
    }
    return false;
}

// A change of unit converts the quantities of every period, and a storage level's those of the
// arcs and nodes its level reaches, not only the fields the cells name: an undo needs those records
// back too. Backups of them all but the object's own record and the bucket the change works on,
// which have theirs.
std::vector<ObjBackup*> BackupUnitReach(LoadSave* owner, LoadSave* bucket) {
    std::vector<ObjBackup*> backups;
    for (LoadSave* o : UomChangeReach(owner)) {
        if (o != owner) backups.push_back(MakeObjBackup(o));
        BucketList list{};
        if (!GetBucketList(o, &list) || list.first == nullptr) continue;
        for (Bucket* b = *list.first; b != nullptr; b = reinterpret_cast<Bucket*>(b->base.base.next))
            if (&b->base.base.base != bucket) backups.push_back(MakeObjBackup(&b->base.base.base));
    }
    return backups;
}

std::vector<LoadSave*> CollectNodesAndArcs() {
    std::vector<LoadSave*> objects;
    Root* root = CurrentModelRoot();
    if (root == nullptr || root->topGraph == nullptr) return objects;
    ForEachNodeAndArc(
        root->topGraph,
        [](void* c, void* o) {
            static_cast<std::vector<LoadSave*>*>(c)->push_back(static_cast<LoadSave*>(o));
            return 0;
        },
        &objects);
    return objects;
}

// Runs the walk of a scope operation with the replace-in-progress flag set; a failing expression or
// pattern ends the walk, and what changed before stays changed.
template <typename Walk>
bool RunWalk(Walk walk) {
    PeriodLookup periods;
    const PeriodLookupScope scope(E().periods, &periods);
    SetReplaceInProgress(true);
    bool completed = true;
    try {
        walk();
    } catch (const ReplaceAbort&) {
        completed = false;
    }
    SetReplaceInProgress(false);
    return completed;
}

// The pairs of a change query's cells and an object's cells that a replace may write: the object's
// cell, its change cell and the change cell's position, handed to visit.
template <typename Visit>
void ForEachChangePair(ChangeQuery* change, LoadSave* owner, std::vector<QueryCell>& cells, Visit visit) {
    const int32_t recordClass = change->changeRecord->classId;
    int32_t changeCount = 0;
    QueryCell* changeCells = QueryCells(&change->query->base.base.base.base, &changeCount);
    // About every node type the alignment can reach past the end of a node type with fewer
    // cells than the generic node (a Process's Field 3 and Field 4): every change cell is walked.
    const int32_t n = recordClass == ClassNode || changeCount < static_cast<int32_t>(cells.size())
                          ? changeCount
                          : static_cast<int32_t>(cells.size());
    const bool block = owner->classId == ClassBlock;
    for (int32_t i = 0; i < n; ++i) {
        int32_t ci = i;
        const int32_t oi = PairedObjectIndex(recordClass, owner->classId, i, &ci);
        if (ci >= changeCount) break;
        if (oi < 0 || oi >= static_cast<int32_t>(cells.size())) continue;
        const QueryCell& c = changeCells[ci];
        QueryCell& o = cells[static_cast<size_t>(oi)];
        if (c.field == nullptr || o.field == nullptr || o.cellObject == nullptr) continue;
        if (IsCellFieldMadeForCell(&c) || IsCellFieldMadeForCell(&o)) continue;
        const bool blocked = c.field->type == FieldType::None || c.field->hidden ||
                             ChangeCellHidden(c, recordClass == ClassNode);
        if (recordClass == ClassNode) {
            if (block ? !IsCategoryOrUserField(o.field->label) : (i < 7 && blocked)) continue;
        } else if (blocked && !IsCategoryOrUserField(o.field->label)) {
            continue;
        }
        if (ReplaceEl(o.cellObject)->flags & ObjFlagSetTemp1) continue;
        if (c.field->label == nullptr || o.field->label == nullptr) continue;
        if (std::strncmp(o.field->label, c.field->label, std::strlen(o.field->label)) != 0) continue;
        visit(c, o, ci);
    }
}

// The lower and upper bounds of the per-period records, by the labels of their fields.
constexpr const char* kBoundPairs[][2] = {{"Min", "Max"},
                                          {"Storage Min", "Storage Max"},
                                          {"Min Cover", "Max Cover"},
                                          {"Minimum Supply", "Maximum Supply"},
                                          {"Minimum Demand", "Maximum Demand"},
                                          {"Stor. Min", "Maximum Storage"}};

// Whether the change would leave a lower bound of the object's per-period record above its upper
// bound (the data editors refuse that pair, and the plan could not keep both): told in the log. The
// new values are those the replace would write; a value it refuses (negative, no number) stays.
bool CrossesBounds(ChangeQuery* change, LoadSave* owner, LoadSave* bucket, std::vector<QueryCell>& cells) {
    struct Bound {
        const char* label;
        double now;
        double next;
    };
    std::vector<Bound> bounds;
    for (const QueryCell& o : cells) {
        if (o.cellObject != bucket || o.field == nullptr || o.field->label == nullptr || o.field->position < 0) continue;
        if (o.field->type != FieldType::Double && o.field->type != FieldType::PosDouble) continue;
        for (const auto& pair : kBoundPairs)
            if (std::strcmp(o.field->label, pair[0]) == 0 || std::strcmp(o.field->label, pair[1]) == 0) {
                const double now = ReplaceAt<double>(o.cellObject, o.field->position);
                bounds.push_back({o.field->label, now, now});
            }
    }
    if (bounds.empty()) return false;
    bool touched = false;
    ForEachChangePair(change, owner, cells, [&](const QueryCell& c, QueryCell& o, int32_t) {
        if (o.cellObject != bucket || o.field->type == FieldType::FuncDouble) return;
        for (Bound& b : bounds) {
            if (std::strcmp(b.label, o.field->label) != 0) continue;
            const char* text = ChangeText(c);
            if (text == nullptr || text[0] == 0) return;
            // A text that cannot be computed stops the walk where the replace itself reaches it.
            double value = b.now;
            const char* body = nullptr;
            const char* errorPos = nullptr;
            if (ComputeChangeExpression(b.now, text, &o, &value, &body, &errorPos) != 0) return;
            const bool refused = !std::isfinite(value) ||
                                 (o.field->type == FieldType::PosDouble && value < 0 && !SymNegativeAllowed(o.cellObject, *o.field));
            if (!refused && value != b.now) {
                b.next = value;
                touched = true;
            }
        }
    });
    if (!touched) return false;
    const auto find = [&bounds](const char* label) -> const Bound* {
        for (const Bound& b : bounds)
            if (std::strcmp(b.label, label) == 0) return &b;
        return nullptr;
    };
    for (const auto& pair : kBoundPairs) {
        const Bound* low = find(pair[0]);
        const Bound* high = find(pair[1]);
        if (low == nullptr || high == nullptr || (low->next == low->now && high->next == high->now)) continue;
        if (!(low->next > high->next)) continue;
        const Period* period = E().periods != nullptr ? E().periods->periodOf(bucket) : GetPeriodAt(GetBucketIndex(bucket));
        std::string name;
        if (owner->classId == ClassArc) {
            auto* arc = reinterpret_cast<Arc*>(owner);
            const Node* from = arc->fromLink ? arc->fromLink->node : nullptr;
            const Node* to = arc->toLink ? arc->toLink->node : nullptr;
            name = std::string(from && from->name ? from->name : "") + " - " + (to && to->name ? to->name : "") + " (" +
                   (arc->commodity && arc->commodity->name ? arc->commodity->name : "") + ")";
        } else if (IsNodeOwner(owner)) {
            const char* n = reinterpret_cast<Node*>(owner)->name;
            name = n != nullptr ? n : "";
        }
        LogPrintf("Replace: %s %s would be above %s %s for \"%s\" in \"%s\"; the values are not changed.", pair[0],
                  Format6(low->next).c_str(), pair[1], Format6(high->next).c_str(), name.c_str(),
                  period != nullptr && period->name != nullptr ? period->name : "");
        return true;
    }
    return false;
}

}  // namespace

ReplaceState& GetReplaceState() { return E().state; }

ChangeQuery* CreateChangeQuery(LoadSave* changeRecord) {
    if (changeRecord == nullptr) return nullptr;
    auto* change = new ChangeQuery();
    change->changeRecord = changeRecord;
    PushFieldList();
    UseChangeFieldList();
    EnableQueryEditCallbacks(false);
    change->query = CreateQuerySingle(changeRecord, false, false, false);
    EnableQueryEditCallbacks(true);
    PopFieldList();
    if (change->query != nullptr) FreeMultiBuckets(&change->query->base.base.base.base);
    PointAtFirstBucket(change->query, changeRecord);
    return change;
}

void FreeChangeQuery(ChangeQuery* change) {
    if (change == nullptr) return;
    if (E().state.change == change) E().state.change = nullptr;
    if (change->query != nullptr) FreeQuery(&change->query->base.base.base.base);
    delete change;
}

FindQuery* CreateRecordFindQuery(LoadSave* matchRecord) {
    FindQuery* query = CreateFindQuery(matchRecord);
    if (query != nullptr && query->query != nullptr) {
        FreeMultiBuckets(&query->query->base.base.base.base);
        PointAtFirstBucket(query->query, matchRecord);
    }
    return query;
}

void ChangeProlog(ChangeQuery* change) {
    Engine& e = E();
    e.state.change = change;
    e.state.nodeBoxChanged = e.state.blockNameChanged = false;
    e.renamedBlocks.clear();
    e.state.aborted = false;
    e.state.abortMessage.clear();
    e.clearPatterns();
    ClearObjBackups();
    ReplaceCounters& counters = GetReplaceCounters();
    counters.succeeded = counters.failed = counters.matchesFound = 0;
    e.state.applied = 0;
    GetCurrencyChangeFlags() = CurrencyChangeFlags{};
    if (change == nullptr || change->query == nullptr) return;
    // A change query open in a data-editor grid replaces with the text still being typed in it.
    void* grid = change->query->base.base.grid;
    if (!ScenarioRunning() && grid != nullptr && QueryHooks().endGridEdit != nullptr) {
        QueryHooks().endGridEdit(grid);
        if (!e.busyShown) SetBusyCursor();
        e.busyShown = true;
    }
    int32_t count = 0;
    QueryCell* cells = QueryCells(&change->query->base.base.base.base, &count);
    for (int32_t i = 0; i < count; ++i) NoteCurrencyFieldChanges(change->changeRecord, &cells[i]);
}

int CountMarkedObj(void* context, void* object) {
    BucketList list{};
    int marked = 0;
    if (GetBucketList(static_cast<LoadSave*>(object), &list) && list.first != nullptr)
        for (Bucket* b = *list.first; b != nullptr; b = reinterpret_cast<Bucket*>(b->base.base.next))
            if (b->base.flags & ObjFlagSetTemp1) ++marked;
    ClearVisitMarks(nullptr, object);
    if (context != nullptr) *static_cast<int*>(context) += marked;
    return 0;
}

ReplaceWindowHooks& ReplaceHooks() {
    static ReplaceWindowHooks hooks;
    return hooks;
}

void ResetReplaceRecord() {
    ChangeContext* context = GetChangeContext();
    bool recorded = !context->changedArcs.empty() || !context->changedNodes.empty() || !context->changedAttachLinks.empty();
    for (const auto& list : context->lists) recorded = recorded || !list.empty();
    // Only a record that holds something is cleared: a load without a replace before it logs nothing.
    if (recorded) resetChangeContext(context);
    if (ReplaceHooks().discardResults != nullptr) ReplaceHooks().discardResults();
}

static void EndReplaceBusyCursor() {
    Engine& e = E();
    if (e.busyShown) RestoreBusyCursor();
    e.busyShown = false;
}

void ChangeEpilog(bool fromCounters, const std::vector<LoadSave*>* owners) {
    Engine& e = E();
    EndReplaceBusyCursor();
    Root* root = CurrentModelRoot();
    int marked = 0;
    if (owners != nullptr) {
        for (LoadSave* owner : *owners) CountMarkedObj(&marked, owner);
    } else if (root != nullptr && root->topGraph != nullptr) {
        ForEachNodeAndArc(root->topGraph, CountMarkedObj, &marked);
    }
    ReplaceCounters& counters = GetReplaceCounters();
    int applied, succeeded, failed;
    if (fromCounters) {
        succeeded = counters.succeeded;
        failed = counters.failed;
        applied = succeeded + failed;
    } else {
        applied = marked;
        failed = counters.failed;
        succeeded = applied - failed;
    }
    // An attach-point replace changes link records, which the walk over nodes and arcs does not
    // count: its own results are the replace's results, so a refused rate is no success.
    const MatchContext* match = GetMatchContext();
    const int attachMade = static_cast<int>(match->attachChangesMade);
    const int attachFailed = static_cast<int>(match->attachChangesFailed);
    if (attachMade + attachFailed > 0) {
        applied = attachMade + attachFailed + counters.succeeded + counters.failed;
        failed = attachFailed + counters.failed;
        succeeded = applied - failed;
    }
    e.state.applied = applied;
    LogPrintf("Replace results:  Applied:        %4d  Succeeded:  %4d  Failed:           %4d\n", applied, succeeded,
              failed);
    if (!ScenarioRunning()) {
        const int n = attachMade + attachFailed > 0 ? succeeded : succeeded + attachMade;
        std::string text;
        if (n < 1) {
            text = ReplaceTr("No matching results\n");
        } else if (n == 1) {
            text = ReplaceTr("Replace succeeded 1 time\n");
        } else {
            text = QCoreApplication::translate("QObject", "Replace succeeded %1 times\n").arg(n).toUtf8().toStdString();
        }
        if (ReplaceDisplayExists()) {
            if (n >= 1 && ReplaceHooks().showResults != nullptr) ReplaceHooks().showResults(text.c_str());
            // Logs the text in every case; the box itself only when nothing was replaced (the
            // Replace Results window shows the rest).
            ShowInformationDialog(nullptr, ReplaceTr("Replace Results").c_str(), text.c_str(), n, n);
        } else {
            if (n >= 1) LogPrintf("%s", text.c_str());
            LogPrintf("%s", QCoreApplication::translate("QObject", "Replace succeeded %1 times\n")
                                .arg(n)
                                .toUtf8()
                                .constData());
        }
    }
    if (ReplaceDisplayExists()) {
        VisitObjsOfAllQueries();
        RecomputeDisplayedNodeBoxes();
        // Replaced values can hide or show nodes and arcs under the display filters.
        if (PeriodHooks().applyDisplayFilters != nullptr) PeriodHooks().applyDisplayFilters();
        if (QueryHooks().repaintDisplay != nullptr) QueryHooks().repaintDisplay();
        UpdateAllOpenQueries();
    }
    if (e.state.blockNameChanged) RefreshSetUIDialogIfOpen();
    qDebug("TODO - ChangeEpilog - update CMan");
    if (root != nullptr && root->currencyFirst == nullptr) ResetCurrencies();
    ReconcileCurrencyAndProfit(owners);
    UpdateAllOpenQueries();
}

int ApplyChangeToObj(void*, void* object) {
    Engine& e = E();
    ChangeQuery* change = e.state.change;
    if (change == nullptr || change->query == nullptr || change->changeRecord == nullptr || object == nullptr)
        return 0;
    auto* header = static_cast<LoadSave*>(object);
    LoadSave* owner = header;
    LoadSave* bucket = nullptr;
    if (ObjDerivesFrom(header, ClassBucket)) {
        bucket = header;
        owner = reinterpret_cast<Bucket*>(header)->owner;
        if (owner == nullptr) return 0;
    } else {
        bucket = ReplaceCurrentBucket(owner);
    }
    const int32_t recordClass = change->changeRecord->classId;
    if (recordClass == ClassNode ? !IsNodeOwner(owner) : owner->classId != recordClass) return 0;
    if (ReplaceEl(header)->flags & ObjFlagSetTemp1) return 0;

    std::vector<QueryCell> cells;
    PushFieldList();
    UseStandardFieldList();
    BuildObjectCells(owner, bucket, cells);
    const bool backups = ReplaceDisplayExists() || e.state.keepBackups;
    ObjBackup* ownerBackup = backups ? MakeObjBackup(owner) : nullptr;
    ObjBackup* bucketBackup = backups && bucket != nullptr ? MakeObjBackup(bucket) : nullptr;
    std::vector<ObjBackup*> unitBackups;
    // Once per object: the first of its buckets the walk brings sets the unit for all of them.
    if (backups && !(ReplaceEl(owner)->flags & ObjFlagSetTemp1) && ChangeSetsUnit(change))
        unitBackups = BackupUnitReach(owner, bucket);
    bool ownerChanged = false, bucketChanged = false;
    // The unit is a field of the object's own record: its change is an owner change.
    const auto settle = [&] {
        SettleBackup(ownerBackup, ownerChanged);
        const bool unitKept = ownerChanged && !unitBackups.empty();
        SettleBackup(bucketBackup, bucketChanged || unitKept);
        for (ObjBackup* b : unitBackups) SettleBackup(b, unitKept);
    };
    try {
        // The bounds of the object's per-period record the change would leave crossed (a Min above
        // its Max) refuse the object's change as a whole, before anything of it is written.
        if (bucket != nullptr && CrossesBounds(change, owner, bucket, cells)) {
            PopFieldList();
            settle();
            ++GetReplaceCounters().failed;
            // The owner's own fields stay open to the next of its records that the walk brings.
            ReplaceEl(header)->flags |= ObjFlagSetTemp1;
            return 0;
        }
        ForEachChangePair(change, owner, cells, [&](const QueryCell& c, QueryCell& o, int32_t ci) {
            const FieldChange result = ApplyValue(owner, o, c, ci);
            if (!result.changed) return;
            (o.cellObject == owner ? ownerChanged : bucketChanged) = true;
            RecordResult(owner, bucket, o.field->label, result);
        });
    } catch (...) {
        // The object keeps what changed before the failure, and its backups with it.
        PopFieldList();
        settle();
        if (ownerChanged || bucketChanged) {
            MarkChanged(owner);
            ++GetReplaceCounters().succeeded;
        }
        throw;
    }
    PopFieldList();
    if (ownerChanged || bucketChanged) {
        MarkChanged(owner);
        ++GetReplaceCounters().succeeded;
    } else {
        ++GetReplaceCounters().failed;
    }
    settle();
    ReplaceEl(header)->flags |= ObjFlagSetTemp1;
    if (header != owner) ReplaceEl(owner)->flags |= ObjFlagSetTemp1;
    return 0;
}

int ApplyChangeToObjAllPeriods(void* context, void* object) {
    auto* header = static_cast<LoadSave*>(object);
    if (ObjDerivesFrom(header, ClassBucket)) return ApplyChangeToObj(context, object);
    BucketList list{};
    if (!GetBucketList(header, &list) || list.first == nullptr) return ApplyChangeToObj(context, object);
    for (Bucket* b = *list.first; b != nullptr; b = reinterpret_cast<Bucket*>(b->base.base.next))
        ApplyChangeToObj(context, b);
    return 0;
}

void ApplyToMatchSetCB(ChangeQuery* change, bool epilog) {
    LogPrintf("ApplyToMatchSetCB called");
    ChangeProlog(change);
    LogPrintf("ApplyToMatchSetCB: ChangeProlog finished");
    Root* root = CurrentModelRoot();
    Set* found = root != nullptr ? FindSetByName(root, kFoundSetName, LinkSet) : nullptr;
    if (found == nullptr) {
        EndReplaceBusyCursor();
        if (!ScenarioRunning() && ReplaceDisplayExists())
            ShowMessageDialog(nullptr, kMessageCritical, ReplaceTr("No Find has been performed.").c_str(), nullptr, nullptr,
                              nullptr, nullptr, kMessageDefaultOk, false);
        return;
    }
    LogPrintf("ApplyToMatchSetCB: replacing set=\"%s\"\n", found->name != nullptr ? found->name : "");
    std::vector<LoadSave*> members;
    ForEachSetMember(
        root->topGraph, found,
        [](void* c, void* member) {
            static_cast<std::vector<LoadSave*>*>(c)->push_back(static_cast<LoadSave*>(member));
            return 0;
        },
        &members);
    GetReplaceCounters().matchesFound = static_cast<int32_t>(members.size());
    LogPrintf("ApplyToMatchSetCB: Making changes");
    RunWalk([&] {
        for (LoadSave* member : members) ApplyChangeToObj(nullptr, member);
        LogPrintf("ApplyToMatchSetCB: Done making changes");
        UpdateAllQueryFuncStrings();
    });
    if (epilog) {
        // Only the found records' owners were changed and marked: the epilog need not walk the model,
        // which would make a file of many update lines cost lines times the model.
        std::vector<LoadSave*> owners;
        std::unordered_set<LoadSave*> seen;
        for (LoadSave* member : members) {
            LoadSave* owner = member;
            if (ObjDerivesFrom(member, ClassBucket)) owner = reinterpret_cast<Bucket*>(member)->owner;
            if (owner != nullptr && seen.insert(owner).second) owners.push_back(owner);
        }
        LogPrintf("ApplyToMatchSetCB: ChangeEpilog called");
        ChangeEpilog(false, &owners);
        LogPrintf("ApplyToMatchSetCB: ChangeEpilog finished");
    }
    LogPrintf("ApplyToMatchSetCB finished");
}

void ApplyToSelectedCB(ChangeQuery* change, bool epilog) {
    ChangeProlog(change);
    LogPrintf("ApplyToSelectedCB: replacing selected set\n");
    Root* root = CurrentModelRoot();
    if (root != nullptr && root->topGraph != nullptr) PropagateBlockSelection(root->topGraph);
    const std::vector<LoadSave*> objects = CollectNodesAndArcs();
    std::vector<LoadSave*> selected;
    for (int pass = 0; pass < 2; ++pass)  // arcs first, then nodes
        for (LoadSave* object : objects) {
            if ((object->classId == ClassArc) != (pass == 0)) continue;
            BucketList list{};
            if (!GetBucketList(object, &list) || list.first == nullptr) continue;
            for (Bucket* b = *list.first; b != nullptr; b = reinterpret_cast<Bucket*>(b->base.base.next))
                if (b->base.flags & ObjFlagSelected) selected.push_back(&b->base.base.base);
        }
    GetReplaceCounters().matchesFound = static_cast<int32_t>(selected.size());
    RunWalk([&] {
        for (LoadSave* b : selected) ApplyChangeToObj(nullptr, b);
        UpdateAllQueryFuncStrings();
    });
    if (epilog) ChangeEpilog(false);
}

void ApplyToAllCB(ChangeQuery* change, bool epilog) {
    ChangeProlog(change);
    const std::vector<LoadSave*> objects = CollectNodesAndArcs();
    RunWalk([&] {
        for (LoadSave* object : objects) ApplyChangeToObj(nullptr, object);
        UpdateAllQueryFuncStrings();
    });
    GetReplaceCounters().matchesFound = GetReplaceCounters().succeeded + GetReplaceCounters().failed;
    if (epilog) ChangeEpilog(true);
}

void ApplyToAllBucketsCB(ChangeQuery* change, bool epilog) {
    ChangeProlog(change);
    const std::vector<LoadSave*> objects = CollectNodesAndArcs();
    RunWalk([&] {
        for (LoadSave* object : objects) ApplyChangeToObjAllPeriods(nullptr, object);
        UpdateAllQueryFuncStrings();
    });
    GetReplaceCounters().matchesFound = GetReplaceCounters().succeeded + GetReplaceCounters().failed;
    if (epilog) ChangeEpilog(true);
}

namespace {
// A saved query: its find (by the given driver), then its replace over the set "-Found".
void ApplySavedMatchChange(MatchChange* query, bool findEpilogue) {
    if (query == nullptr) return;
    const char* name = query->name != nullptr ? query->name : "";
    LogPrintf("MatchChange %s\n", name);
    if (query->matchRecord == nullptr) {
        LogPrintf("No matching \"%s\" node found\n", name);
        std::fprintf(stderr, "No matching \"%s\" node found\n", name);
        return;
    }
    if (query->changeRecord == nullptr) {
        LogPrintf("No replace \"%s\" node found\n", name);
        std::fprintf(stderr, "No replace \"%s\" node found\n", name);
        return;
    }
    FindQuery* find = CreateRecordFindQuery(query->matchRecord);
    if (findEpilogue) ApplyMatchCB(GetMatchContext(), nullptr, find, false);
    else ApplyMatchOfQuery(GetMatchContext(), find, false, false);
    ChangeQuery* change = CreateChangeQuery(query->changeRecord);
    ApplyToMatchSetCB(change, true);
    FreeChangeQuery(change);
    FreeFindQuery(find);
}
}  // namespace

void ApplyMatchChange(MatchChange* query) { ApplySavedMatchChange(query, true); }

void ApplyEventMatchChange(MatchChange* query) { ApplySavedMatchChange(query, false); }

namespace {
// What the display, the open queries and the currencies show after the backups came back.
// A block's set bears the block's name: the names the backups put back go to the sets of the
// blocks the replace renamed.
void RenameSetsOfRestoredBlocks() {
    Engine& e = E();
    Root* root = CurrentModelRoot();
    if (e.renamedBlocks.empty() || root == nullptr || root->topGraph == nullptr) return;
    bool renamed = false;
    for (LoadSave* object : CollectNodesAndArcs()) {
        if (object->classId != ClassBlock ||
            std::find(e.renamedBlocks.begin(), e.renamedBlocks.end(), object) == e.renamedBlocks.end())
            continue;
        auto* block = reinterpret_cast<Block*>(object);
        const char* name = block->base.name;
        if (block->blockSet == nullptr || name == nullptr ||
            (block->blockSet->name != nullptr && std::strcmp(block->blockSet->name, name) == 0))
            continue;
        RenameSet(root, block->blockSet, name);
        renamed = true;
    }
    if (renamed) RefreshSetUIDialogIfOpen();
}

void RefreshAfterRestore() {
    RenameSetsOfRestoredBlocks();
    RecomputeDisplayedNodeBoxes();
    Root* root = CurrentModelRoot();
    if (root != nullptr && root->currencyFirst == nullptr) ResetCurrencies();
    ReconcileCurrencyAndProfit();
    UpdateAllOpenQueries();
    if (PeriodHooks().applyDisplayFilters != nullptr) PeriodHooks().applyDisplayFilters();
    if (QueryHooks().repaintDisplay != nullptr) QueryHooks().repaintDisplay();
}
}  // namespace

bool UndoReplace() {
    if (!RestoreObjBackups()) {
        ShowMessageDialog(nullptr, kMessageCritical, ReplaceTr("Cannot restore previous data.").c_str(), nullptr, nullptr,
                          nullptr, nullptr, kMessageDefaultOk, false);
        return false;
    }
    // The values put back are a change of the model as much as the replace was.
    SetDocumentModified(true);
    RefreshAfterRestore();
    return true;
}

void TakeBackReplace() {
    if (RestoreObjBackups()) RefreshAfterRestore();
    // The restore kept the failed values as a redo: nothing of that replace is to come back.
    ClearObjBackups();
}

namespace {
// The change text as an expression of x: 0 with *result set, 1 for a syntax error (*errorPos at it),
// 2 for an evaluation error. *body is the text compiled.
int ComputeChangeExpression(double current, const char* text, const QueryCell* cell, double* result,
                            const char** body, const char** errorPos) {
    const char* p = text != nullptr ? text : "";
    while (IsSpace(*p)) ++p;
    *result = current;
    *body = p;
    *errorPos = nullptr;
    if (*p == 0) return 0;
    if (*p == '=') *body = ++p;
    CompiledExpr* expr = ExprCompile(p, errorPos);
    if (expr == nullptr) return 1;
    const int ok = ExprEvaluate(result, expr, current, ResolveObjFieldValue, const_cast<QueryCell*>(cell));
    ExprFree(expr);
    return ok ? 0 : 2;
}
}  // namespace

double EvalChangeExpression(double current, const char* text, const QueryCell* cell) {
    double result = current;
    const char* body = nullptr;
    const char* errorPos = nullptr;
    const int code = ComputeChangeExpression(current, text, cell, &result, &body, &errorPos);
    if (code == 1) AbortReplace(body, errorPos, true);
    if (code == 2) AbortReplace(body, body, false);
    return result;
}

void AbortReplace(const char* text, const char* detail, bool syntax) {
    ReportExprError(nullptr, ReplaceTr("Cannot Perform Replace").c_str(), text, syntax ? detail : nullptr, syntax);
    ReplaceState& state = E().state;
    state.aborted = true;
    state.abortMessage = ReplaceTr("Cannot Perform Replace") + ": " +
                         ReplaceTr(syntax ? "Syntax error in expression:" : "Evaluation error in expression:") + " " +
                         (text != nullptr ? text : "");
    throw ReplaceAbort{syntax ? 1 : 2};
}

std::string WildcardToRegExp(const char* pattern) {
    std::string out;
    const char* p = pattern != nullptr ? pattern : "";
    for (size_t i = 0; p[i] != 0; ++i) {
        const char c = p[i];
        if (c == '*') {
            out += ".*";
        } else if (c == '?') {
            out += '.';
        } else if (std::strchr("(){}+.", c) != nullptr) {
            if (i == 0 || p[i - 1] != '\\') out += '\\';
            out += c;
        } else {
            out += c;
        }
    }
    return out;
}

void NotifyReplacedField(QueryCell* cell, LoadSave* object) {
    void* address = cell != nullptr && cell->field != nullptr && cell->field->position >= 0
                        ? static_cast<char*>(cell->cellObject) + cell->field->position
                        : nullptr;
    NotifyObjChanged(object, ChangeFieldChanged, address);
    E().state.nodeBoxChanged = true;
    if (object != nullptr && object->classId == ClassBlock) {
        E().state.blockNameChanged = true;
        E().renamedBlocks.push_back(object);
    }
}
