// Find and replace results, the summary lines and the currency and profit follow-up of a replace.
#include "match/results.h"

#include <QtCore/QCoreApplication>

#include <cstring>
#include <string>
#include <unordered_set>

#include "console/log.h"
#include "kernel/currency.h"
#include "kernel/fields.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/nodeclasses.h"
#include "kernel/noderecords.h"
#include "kernel/periods.h"
#include "kernel/sets.h"
#include "kernel/walkers.h"
#include "match/matchcontext.h"
#include "symfile/symfields.h"
#include "symfile/symfixups.h"

namespace {

// The Qt translation context is "QObject", so a translation of these texts has to be filed under
// that name. The result is UTF-8.
std::string ResultsTr(const char* text) { return QCoreApplication::translate("QObject", text).toUtf8().toStdString(); }

// Cuts the key at each separator and keeps empty pieces, so the count of parts is the count of
// separators plus one. A null or empty key gives one empty part, never an empty vector. The
// separator must not be empty, since `start` would then stop advancing.
std::vector<std::string> SplitKey(const char* key) {
    std::vector<std::string> parts;
    std::string text = key != nullptr ? key : "";
    size_t start = 0;
    while (true) {
        const size_t at = text.find(kFoundNameSeparator, start);
        if (at == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + std::strlen(kFoundNameSeparator);
    }
}

// Turns null into "", because building a std::string from a null pointer is undefined.
const char* Text(const char* t) { return t != nullptr ? t : ""; }

// Where the summary lines go besides the log. `write` may be null, and `data` is handed back to it
// untouched.
struct Sink {
    void (*write)(void* data, const char* text);
    void* data;
};

// The line goes to the log as an argument of "%s", so a percent sign in it is not taken for a
// format.
void Emit(const Sink& out, const std::string& line) {
    if (out.write != nullptr) out.write(out.data, line.c_str());
    LogPrintf("%s", line.c_str());
}

void WriteToFile(void* file, const char* text) { std::fputs(text, static_cast<FILE*>(file)); }

}  // namespace

// Created on the first call and not deleted, so the pointer stays valid even while static objects
// are destroyed at exit.
ChangeContext* GetChangeContext() {
    static ChangeContext* context = new ChangeContext();
    return context;
}

// Drops recorded objects that are no longer in the current model. Recorded pointers are only
// compared by address, not followed, so they may already be dangling. Without a model or top graph
// the live set is empty and the three lists are emptied. The text columns keep their rows, so
// positions in the object lists need not match them afterwards.
void PruneChangeContext(ChangeContext* context) {
    Root* root = CurrentModelRoot();
    if (context == nullptr) return;
    std::unordered_set<const void*> live;
    if (root != nullptr && root->topGraph != nullptr)
        ForEachNodeAndArc(
            root->topGraph,
            [](void* set, void* object) {
                auto& objects = *static_cast<std::unordered_set<const void*>*>(set);
                objects.insert(object);
                // Attach links are collected through their node's list. They are recorded as
                // &link->base.base, so the comparison relies on that base record sitting at the
                // very start of the link.
                if (IsNodeClass(static_cast<LoadSave*>(object)->classId))
                    for (AttachLink* l = static_cast<Node*>(object)->attachFirst; l != nullptr;
                         l = reinterpret_cast<AttachLink*>(l->base.next))
                        objects.insert(l);
                return 0;
            },
            &live);
    for (auto* list : {&context->changedArcs, &context->changedNodes, &context->changedAttachLinks})
        std::erase_if(*list, [&](const LoadSave* object) { return !live.count(object); });
}

// Empties text columns and object lists together, so neither outlives the other. The replace
// counters and the currency flags are left as they are.
void resetChangeContext(ChangeContext* context) {
    if (context == nullptr) return;
    LogPrintf("resetFieldDataOnly: --- clean up replace records ---");
    for (auto& list : context->lists) list.clear();
    context->changedArcs.clear();
    context->changedNodes.clear();
    context->changedAttachLinks.clear();
    LogPrintf("resetChangeContext: --- clean up replace records ---");
}

// Adds one row: kind 1 is a node, 2 an arc, 3 an attach link. Class, commodity, period, label and
// the two values get an entry for each row, but the name columns only for their own kinds. After
// one node and one arc, the period column has two entries, while node name, from node and to node
// have one each.
void RecordReplaceResult(const char* key, const char* className, const char* period, const char* label,
                         const char* oldValue, const char* newValue, int32_t kind, LoadSave* object) {
    ChangeContext* c = GetChangeContext();
    auto& L = c->lists;
    if (kind == 1) {
        c->changedNodes.push_back(object);
        L[kChangeNodeName].push_back(Text(key));
        L[kChangeClass].push_back(Text(className));
        // A node has no commodity; the blank keeps this column as long as the other shared ones.
        L[kChangeCommodity].push_back("");
    } else if (kind == 2) {
        c->changedArcs.push_back(object);
        L[kChangeClass].push_back(Text(className));
        const std::vector<std::string> parts = SplitKey(key);
        // An arc's key is from node, to node, commodity. With fewer than three parts the row is
        // still recorded, with these columns blank; parts after the third are ignored.
        const bool whole = parts.size() >= 3;
        L[kChangeFromNode].push_back(whole ? parts[0] : "");
        L[kChangeToNode].push_back(whole ? parts[1] : "");
        L[kChangeCommodity].push_back(whole ? parts[2] : "");
    } else if (kind == 3) {
        c->changedAttachLinks.push_back(object);
        const std::vector<std::string> parts = SplitKey(key);
        // The class comes from the key here, and `className` is not used. Parts "N1", "C1", "S1",
        // "M1" give node name "N1", class "C1" and commodity "S1-M1".
        const bool whole = parts.size() >= 4;
        L[kChangeNodeName].push_back(whole ? parts[0] : "");
        L[kChangeClass].push_back(whole ? parts[1] : "");
        L[kChangeCommodity].push_back(whole ? parts[2] + "-" + parts[3] : "");
    } else {
        // An unknown kind leaves before the shared columns are filled, so it adds no partial row.
        return;
    }
    L[kChangePeriod].push_back(Text(period));
    L[kChangeLabel].push_back(Text(label));
    L[kChangeOldValue].push_back(Text(oldValue));
    L[kChangeNewValue].push_back(Text(newValue));
}

// In a found record of a replace, text4 holds the label, text5 the old value and text6 the new
// one.
void RecordReplaceResultRow(LoadSave* object, const FoundRecord& row) {
    RecordReplaceResult(row.name.c_str(), row.className.c_str(), row.period.c_str(), row.text4.c_str(),
                        row.text5.c_str(), row.text6.c_str(), row.kind, object);
}

// Packs the link's names into the four-part key that the kind 3 branch of RecordReplaceResult
// splits again. A missing node, attach point or commodity becomes an empty part, but its separator
// stays, so the other parts keep their places.
void RecordAttachPointReplaceResult(const char* period, const char* label, double oldValue, const char* newValue,
                                    AttachLink* link) {
    if (link == nullptr) return;
    const char* nodeName = link->node != nullptr && link->node->name != nullptr ? link->node->name : "";
    const char* nodeClass = link->node != nullptr ? LSTable()[link->node->base.base.base.classId].name : "";
    const char* attachClass = link->attach != nullptr ? LSTable()[link->attach->base.base.classId].name : "";
    const char* commodity =
        link->attach != nullptr && link->attach->commodity != nullptr && link->attach->commodity->name != nullptr
            ? link->attach->commodity->name
            : "";
    const std::string sep = kFoundNameSeparator;
    const std::string key = std::string(nodeName) + sep + nodeClass + sep + attachClass + sep + commodity;
    // The old value as FormatBoundValue gives it, followed by a tab.
    char bound[64];
    // Exactly 1e20 already reads "infinity", while 1234.5 reads "1234.500000". The cut also bounds
    // the length: a finite value below it needs at most a sign, 20 digits, the point and six
    // decimals, which fits the buffer.
    if (oldValue >= 1e20) std::snprintf(bound, sizeof bound, "infinity");
    else if (oldValue <= -1e20) std::snprintf(bound, sizeof bound, "-infinity");
    else std::snprintf(bound, sizeof bound, "%f", oldValue);
    const std::string old = std::string(bound) + "\t";
    RecordReplaceResult(key.c_str(), nodeClass, period, label, old.c_str(), newValue, 3, &link->base.base);
}

ReplaceCounters& GetReplaceCounters() {
    static ReplaceCounters counters;
    return counters;
}

// A null file passes a null writer on, so the summary then goes to the log only.
void WriteFindReplaceSummary(FILE* file, bool find) {
    WriteFindReplaceSummary(file != nullptr ? WriteToFile : nullptr, file, find);
}

// For a find, the count is taken afresh from the found set of the current model, so it must run
// while that set still holds the result. For a replace, it prints the counters as they stand.
void WriteFindReplaceSummary(void (*write)(void* data, const char* text), void* data, bool find) {
    const Sink out{write, data};
    MatchContext* context = GetMatchContext();
    char line[256];
    if (find) {
        std::string text = ResultsTr("Find Results:\t ");
        Root* root = CurrentModelRoot();
        Set* found = root != nullptr ? FindSetByName(root, kFoundSetName, LinkSet) : nullptr;
        const int32_t count = found != nullptr ? CountSetMembers(root, found) : 0;
        // No model, no found set and an empty set all end here, and the attach-point count is then
        // not looked up.
        if (count == 0) {
            text += "No matching results\n";
        } else {
            std::snprintf(line, sizeof line, "Match results: %4d result%s found.\n", count, count == 1 ? "" : "s");
            text += line;
            const int32_t attach = MatchAttachPointCount(context);
            if (attach > 0) {
                std::snprintf(line, sizeof line, "Match AttachPoints Results: %4d result%s found.\n", attach,
                              attach == 1 ? "" : "s");
                text += line;
            }
        }
        Emit(out, text);
        return;
    }
    const ReplaceCounters& r = GetReplaceCounters();
    std::snprintf(line, sizeof line,
                  "Replace results:  matches found:        %4d  Succeeded:  %4d  Failed:           %4d\n",
                  r.matchesFound, r.succeeded, r.failed);
    Emit(out, line);
    // The applied count is derived, not stored: 5 changes made and 2 failed print as 7 applied.
    if (context->attachPointMode) {
        std::snprintf(line, sizeof line,
                      "Replace AttachPoints Results:  Applied:        %4d  Succeeded:  %4d  Failed:           %4d\n",
                      static_cast<int>(context->attachChangesMade + context->attachChangesFailed),
                      static_cast<int>(context->attachChangesMade), static_cast<int>(context->attachChangesFailed));
        Emit(out, line);
    }
}

// The Note functions only ever set these flags, and ReconcileCurrencyAndProfit reads them without
// clearing. Flags left from an earlier replace would therefore steer the next one unless the
// caller resets them.
CurrencyChangeFlags& GetCurrencyChangeFlags() {
    static CurrencyChangeFlags flags;
    return flags;
}

namespace {
bool NotEmpty(const char* t) { return t != nullptr && t[0] != 0; }
}  // namespace

// An empty replacement text means the field is not being changed, so it sets no flag. The three
// functions below follow the same rule.
void NoteBaseValueChange(const char* r) {
    if (NotEmpty(r)) GetCurrencyChangeFlags().baseValue = true;
}
void NoteCurrencyValueChange(const char* r) {
    if (NotEmpty(r)) GetCurrencyChangeFlags().currencyValue = true;
}
void NoteCostChange(const char* r) {
    if (NotEmpty(r)) GetCurrencyChangeFlags().cost = true;
}
void NoteRevenueChange(const char* r) {
    if (NotEmpty(r)) GetCurrencyChangeFlags().revenue = true;
}

// Field labels carry a trailing " =", which is added before comparing. The whole label must match:
// "Cost" fits "Cost =" but neither "Storage Cost =" nor "Cost in Currency =". Only the first 256
// characters count.
bool IsChangeFieldLabel(const QueryCell* cell, const char* label) {
    if (cell == nullptr || cell->field == nullptr || cell->field->label == nullptr || label == nullptr) return false;
    const std::string expected = std::string(label) + " =";
    return std::strncmp(cell->field->label, expected.c_str(), 256) == 0;
}

namespace {
// Which flags a changed field raises. In the tables below each row sets exactly one of `base` and
// `currency`, and at most one of `cost` and `revenue`.
struct LabelFlags {
    const char* label;
    bool base, currency, cost, revenue;
};
constexpr LabelFlags kCostRevenue[] = {{"Cost", true, false, true, false},
                                       {"Cost in Currency", false, true, true, false},
                                       {"Revenue", true, false, false, true},
                                       {"Revenue in Currency", false, true, false, true}};
// Storage costs raise no cost flag, so they affect the currency direction but not the choice
// between cost and revenue.
constexpr LabelFlags kSupplyDemandExtra[] = {{"Storage Cost", true, false, false, false},
                                             {"Storage Cost in Currency", false, true, false, false}};
// "Revenue" raises no revenue flag here, unlike in kCostRevenue, so a promotion leaves the cost or
// revenue choice alone.
constexpr LabelFlags kPromotion[] = {{"Price", true, false, false, false},
                                     {"Promotion Spending", true, false, false, false},
                                     {"Revenue", true, false, false, false},
                                     {"Price in Currency", false, true, false, false},
                                     {"Promotion Spending in Currency", false, true, false, false},
                                     {"Revenue in Currency", false, true, false, false}};
constexpr LabelFlags kStock[] = {{"Stor. Cost", true, false, false, false},
                                 {"Stor. Cost in Currency", false, true, false, false},
                                 {"Dem. Cost", true, false, true, false},
                                 {"Sup. Cost", true, false, true, false},
                                 {"Dem. Cost in Currency", false, true, true, false},
                                 {"Sup. Cost in Currency", false, true, true, false},
                                 {"Dem. Revenue", true, false, false, true},
                                 {"Sup. Revenue", true, false, false, true},
                                 {"Dem. Revenue in Currency", false, true, false, true},
                                 {"Sup. Revenue in Currency", false, true, false, true}};
// Same labels as in kCostRevenue but without the cost flag, hence a table of its own.
constexpr LabelFlags kStorage[] = {{"Cost", true, false, false, false}, {"Cost in Currency", false, true, false, false}};
constexpr LabelFlags kBlock[] = {{"Shutdown Benefit", true, false, false, false},
                                 {"Startup Cost", true, false, false, false},
                                 {"Fixed Cost", true, false, false, false},
                                 {"Shutdown Benefit in Currency", false, true, false, false},
                                 {"Startup Cost in Currency", false, true, false, false},
                                 {"Fixed Cost in Currency", false, true, false, false}};

// The first matching row wins. True means that the label was found, even if an empty text then set
// no flag.
template <size_t N>
bool Apply(const LabelFlags (&rows)[N], const QueryCell* cell, const char* text) {
    for (const LabelFlags& row : rows) {
        if (!IsChangeFieldLabel(cell, row.label)) continue;
        if (row.base) NoteBaseValueChange(text);
        if (row.currency) NoteCurrencyValueChange(text);
        if (row.cost) NoteCostChange(text);
        if (row.revenue) NoteRevenueChange(text);
        return true;
    }
    return false;
}
}  // namespace

// Notes what one cell of the change record will alter, for ReconcileCurrencyAndProfit. A supply
// record with "x*2" under "Cost" sets the base value and cost flags; if nothing else is noted,
// that leads to direction 2 and to profit not being derived from revenue.
void NoteCurrencyFieldChanges(LoadSave* changeRecord, const QueryCell* cell) {
    if (changeRecord == nullptr || cell == nullptr || cell->field == nullptr || cell->cellObject == nullptr) return;
    if (cell->field->type != FieldType::String || cell->field->position < 0) return;
    // Record texts sit at the standard offsets, which need not be 8-aligned.
    const char* text;
    std::memcpy(&text, static_cast<const char*>(cell->cellObject) + cell->field->position, sizeof text);
    // The class picks the table because one label can raise different flags in different classes.
    // Classes not listed raise none.
    switch (changeRecord->classId) {
    case ClassSupply: case ClassDemand:
        if (!Apply(kCostRevenue, cell, text)) Apply(kSupplyDemandExtra, cell, text);
        break;
    case ClassPromotion:
        Apply(kPromotion, cell, text);
        break;
    case ClassMachine: case ClassMachineDelta: case ClassCrew: case ClassTool: case ClassController:
    case ClassControllerSingle: case ClassMonitor: case ClassArc:
        Apply(kCostRevenue, cell, text);
        break;
    case ClassStock:
        Apply(kStock, cell, text);
        break;
    case ClassStorage: case ClassStorageDemand: case ClassStorageCover: case ClassStorageCoverLocal:
        Apply(kStorage, cell, text);
        break;
    case ClassBlock:
        Apply(kBlock, cell, text);
        break;
    default:
        break;
    }
}

// A negative offset is taken to mean that the class has no such mark, and the bucket is left
// untouched.
void MarkRiskAdjustedCostSet(LoadSave* bucket) {
    if (bucket == nullptr) return;
    const int32_t offset = RiskCostChangedOffset(bucket->classId);
    if (offset >= 0) *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(bucket) + offset) = 1;
}

// Brings dependent values in line after a replace, for the whole model or, with `owners`, for
// those objects only. Currency conversion runs first, so the cost and revenue step works on
// converted values.
void ReconcileCurrencyAndProfit(const std::vector<LoadSave*>* owners) {
    Root* root = CurrentModelRoot();
    if (root == nullptr) return;
    const CurrencyChangeFlags& f = GetCurrencyChangeFlags();
    int direction;
    // If only one side was changed, that side decides. If both or neither were, as after editing
    // "Cost" and "Cost in Currency" together, the model's own setting does.
    if (f.baseValue && !f.currencyValue) direction = 2;
    else if (f.currencyValue && !f.baseValue) direction = 1;
    else direction = root->currencyModel ? 1 : 2;
    if (owners == nullptr) ConvertModelCurrency(direction);
    else if (root->baseCurrency != nullptr && root->topGraph != nullptr)
        for (LoadSave* owner : *owners) ConvertObjectCurrency(owner, direction);
    bool fromRevenue;
    // The same scheme: a lone cost or revenue change decides, otherwise the model's `reportBy`
    // setting.
    if (f.cost && !f.revenue) fromRevenue = false;
    else if (f.revenue && !f.cost) fromRevenue = true;
    else fromRevenue = root->solve.reportBy == 2;
    if (root->topGraph == nullptr) return;
    if (owners != nullptr) {
        // DeriveCostFromRevenue takes the root first and the object second, so it serves both this
        // direct call and the walker below, which passes the root as context.
        for (LoadSave* owner : *owners) fromRevenue ? DeriveCostFromRevenue(root, owner) : FixUpObject(root, owner);
    } else if (fromRevenue) {
        ForEachNodeAndArc(root->topGraph, DeriveCostFromRevenue, root);
    } else {
        UpdateProfitFields();
    }
}
