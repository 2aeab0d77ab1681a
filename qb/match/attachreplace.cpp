// Attach-point replace: the replace texts of an attach-point find applied to the per-period link
// records the find collected (a Process link's Quantity Rate, a Blender input's or a Separator
// output's Commodity Min and Max Parts), each new value checked by the link's validator.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/graphmode.h"
#include "console/log.h"
#include "kernel/backups.h"
#include "kernel/fields.h"
#include "kernel/fieldvariants.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/periods.h"
#include "kernel/queries.h"
#include "match/matchcontext.h"
#include "match/periodlookup.h"
#include "match/replace.h"
#include "match/results.h"
#include "scenario/riskmanager.h"
#include "console/messages.h"

namespace {

bool AttachDisplayExists() { return QueryHooks().displayExists != nullptr && QueryHooks().displayExists(); }

bool HasText(const char* text) { return text != nullptr && text[0] != 0; }

AttachLink* LinkOf(LoadSave* record) {
    auto* bucket = reinterpret_cast<Bucket*>(record);
    return bucket != nullptr ? reinterpret_cast<AttachLink*>(bucket->owner) : nullptr;
}

bool AttachIsInput(const AttachLink* link) { return link != nullptr && link->attach != nullptr && link->attach->direction == 1; }

// Set while the records of an attach-point find are replaced, which changes no period or record.
PeriodLookup* g_attachPeriods = nullptr;

const char* PeriodName(LoadSave* record) {
    Period* p = g_attachPeriods != nullptr ? g_attachPeriods->periodOf(record) : GetPeriodAt(GetBucketIndex(record));
    return p != nullptr && p->name != nullptr ? p->name : "";
}

// One value of a link record with its change text, the label of its field and the label its result
// is recorded under.
struct LinkChange {
    double* value;
    const char* text;
    const char* field;
    const char* reported;
};

const char* LinkText(const AttachLink* link) {
    const Commodity* c = link != nullptr && link->attach != nullptr ? link->attach->commodity : nullptr;
    return c != nullptr && c->name != nullptr ? c->name : "";
}

// The link type's check of one new value: false when it would correct it.
bool LinkCheckPasses(LoadSave* record, QueryCell* cell, double* value) {
    AttachLink* link = LinkOf(record);
    const int32_t linkClass = link->base.base.classId;
    if (linkClass == ClassPALink && AttachIsInput(link) && *value > 0) {
        // Command files store input rates positive (the solver takes their magnitude); the link
        // check wants the editor's negative sign. Checked that way, stored as given.
        const double given = *value;
        *value = -given;
        const bool passed = verifyPALink(record, cell, nullptr);
        *value = given;
        return passed;
    }
    if (linkClass == ClassPALink) return verifyPALink(record, cell, nullptr);
    if (linkClass == ClassBlenderLink) return verifyBlALink(record, cell, nullptr);
    return verifySepALink(record, cell, nullptr);
}

// The change texts of one link record applied together: the link check sees the new values side by
// side (a Blender's new Min and Max Parts, each of which could be refused against the other's old
// value), and a refusal leaves every value of the record as it was, told in the log. Each value
// applied, also one that stays, is recorded. 1 when the values were applied, -1 when refused, 0 when
// no change text applied.
int ApplyLinkChanges(LoadSave* record, std::vector<LinkChange> changes) {
    std::erase_if(changes, [](const LinkChange& c) { return !HasText(c.text); });
    AttachLink* link = LinkOf(record);
    if (changes.empty()) return 0;
    if (link == nullptr) return -1;
    const int32_t linkClass = link->base.base.classId;
    if (linkClass != ClassPALink && linkClass != ClassBlenderLink && linkClass != ClassSeparatorLink) return -1;
    PushFieldList();
    UseStandardFieldList();
    std::vector<QueryCell> cells;
    BuildObjectCells(record, nullptr, cells);
    PopFieldList();
    const auto cellOf = [&cells](const char* label) -> QueryCell* {
        for (QueryCell& c : cells)
            if (c.field != nullptr && c.field->label != nullptr && std::strcmp(c.field->label, label) == 0) return &c;
        return nullptr;
    };
    std::vector<double> olds, nexts;
    for (const LinkChange& c : changes) {
        QueryCell* cell = cellOf(c.field);
        if (cell == nullptr) return -1;
        olds.push_back(*c.value);
        nexts.push_back(EvalChangeExpression(*c.value, c.text, cell));
    }
    const auto recordResults = [&] {
        for (size_t i = 0; i < changes.size(); ++i) {
            char written[64];
            std::snprintf(written, sizeof written, "%.2f", nexts[i]);
            RecordAttachPointReplaceResult(PeriodName(record), changes[i].reported, olds[i], written, link);
        }
    };
    if (olds == nexts) {
        recordResults();
        return 1;
    }
    ObjBackup* backup = AttachDisplayExists() || GetReplaceState().keepBackups ? MakeObjBackup(record) : nullptr;
    for (size_t i = 0; i < changes.size(); ++i) *changes[i].value = nexts[i];
    bool refused = false;
    Root* root = CurrentModelRoot();
    if (root == nullptr || !root->skipVerification)
        for (size_t i = 0; i < changes.size() && !refused; ++i)
            if (nexts[i] != olds[i] && !LinkCheckPasses(record, cellOf(changes[i].field), changes[i].value)) refused = true;
    if (refused) {
        for (size_t i = 0; i < changes.size(); ++i) *changes[i].value = olds[i];
        if (backup != nullptr) FreeObjBackup(backup);
        // The check tells no field: the values it was given are named together.
        std::string values;
        for (size_t i = 0; i < changes.size(); ++i) {
            char value[64];
            std::snprintf(value, sizeof value, "%g", nexts[i]);
            values += (i > 0 ? ", " : "") + std::string(changes[i].reported) + " " + value;
        }
        LogPrintf("Replace: the link of \"%s\" to \"%s\" in \"%s\" refuses %s; the link's values are not changed.",
                  link->node != nullptr && link->node->name != nullptr ? link->node->name : "", LinkText(link),
                  PeriodName(record), values.c_str());
        return -1;
    }
    reinterpret_cast<Element*>(record)->flags |= ObjFlagChanged;
    SetDocumentModified(true);
    if (backup != nullptr) PushObjBackup(backup);
    recordResults();
    return 1;
}

}  // namespace

int ApplyAttachFieldChange(MatchContext*, double* value, const char* text, const char* label, LoadSave* record) {
    if (value == nullptr || !HasText(text)) return 0;
    return ApplyLinkChanges(record, {{value, text, label, label}}) == 1 ? 1 : 0;
}

int ReplaceProcessLinkValues(MatchContext* context, LoadSave* record) {
    reinterpret_cast<Element*>(record)->flags |= ObjFlagSetTemp1;
    auto* bucket = reinterpret_cast<PALinkBkt*>(record);
    if (AttachIsInput(LinkOf(record)))
        return ApplyLinkChanges(record, {{&bucket->quantityRate, context->replaceInputValue, "Quantity Rate",
                                          "Quantity Rate"}});
    return ApplyLinkChanges(record, {{&bucket->quantityRate, context->replaceOutputValue, "Quantity Rate",
                                      "Output Quantity Rate"}});
}

namespace {
int ReplaceParts(MatchContext* context, LoadSave* record, bool wantInput, const char* maxLabel,
                 const char* minLabel) {
    reinterpret_cast<Element*>(record)->flags |= ObjFlagSetTemp1;
    if (AttachIsInput(LinkOf(record)) != wantInput) return 0;
    auto* bucket = reinterpret_cast<BlenderLinkBkt*>(record);
    return ApplyLinkChanges(record, {{&bucket->maxParts, context->replaceOutputValue, "Commodity Max Parts", maxLabel},
                                     {&bucket->minParts, context->replaceInputValue, "Commodity Min Parts", minLabel}});
}
}  // namespace

int ReplaceBlenderLinkValues(MatchContext* context, LoadSave* record) {
    return ReplaceParts(context, record, true, "Commodity Max Parts", "Commodity Min Parts");
}

int ReplaceSeparatorLinkValues(MatchContext* context, LoadSave* record) {
    return ReplaceParts(context, record, false, "Output Commodity Max Parts", "Output Commodity Min Parts");
}

bool ApplyToMatchAttachPoints(MatchContext* context) {
    std::vector<LoadSave*> records;
    int (*replace)(MatchContext*, LoadSave*) = nullptr;
    switch (context->attachNodeClass) {
    case ClassProcess:
        records = context->processLinkRecords;
        replace = ReplaceProcessLinkValues;
        break;
    case ClassBlender:
        records = context->blenderLinkRecords;
        replace = ReplaceBlenderLinkValues;
        break;
    case ClassSeparator:
        records = context->separatorLinkRecords;
        replace = ReplaceSeparatorLinkValues;
        break;
    default:
        LogPrintf("ApplyToMatchAttachPoints: no attach points replacing set found.\n");
        return false;
    }
    if (records.empty()) {
        LogPrintf("ApplyToMatchAttachPoints: no attach points for replacing found.\n");
        return false;
    }
    LogPrintf("ApplyToMatchAttachPoints: replacing Attach Points.\n");
    LogPrintf("ApplyToMatchAttachPoints: Making changes");
    // The find collected the records period by period: each link's come in list order.
    PeriodLookup periods;
    const PeriodLookupScope scope(g_attachPeriods, &periods);
    bool any = false;
    for (LoadSave* record : records) {
        const int result = replace(context, record);
        if (result == 1) {
            ++context->attachChangesMade;
            any = true;
        } else if (result == -1) {
            ++context->attachChangesFailed;
        }
    }
    return any;
}

bool ApplyToMatchAttachPointsCB(MatchContext* context) {
    if (context == nullptr) context = GetMatchContext();
    bool changed = false;
    SetReplaceInProgress(true);
    try {
        changed = ApplyToMatchAttachPoints(context);
        if (changed) {
            LogPrintf("ApplyToMatchAttachPoints: Done making changes");
        } else if (!RiskManager::instance()->scenarioRunning && AttachDisplayExists()) {
            ShowMessageDialog(nullptr, kMessageCritical, "No Attach Points Find has been performed.", nullptr, nullptr,
                              nullptr, nullptr, kMessageDefaultOk, false);
        }
    } catch (const ReplaceAbort&) {
        changed = false;
    }
    SetReplaceInProgress(false);
    LogPrintf("ApplyToMatchAttachPoints finished");
    return changed;
}
