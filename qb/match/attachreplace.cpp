// Attach-point replace: the replace texts of an attach-point find applied to the per-period link
// records the find collected (a Process link's Quantity Rate, a Blender input's or a Separator
// output's Commodity Min and Max Parts), each new value checked by the link's validator.
#include <cstdio>
#include <cstring>
#include <vector>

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

// One change of a link value; *attempted is set when a change text applied.
int Change(MatchContext* context, LoadSave* record, double* value, const char* text, const char* field,
           const char* reported, bool* attempted) {
    if (!HasText(text)) return 0;
    *attempted = true;
    const double old = *value;
    if (!ApplyAttachFieldChange(context, value, text, field, record)) return 0;
    char written[64];
    std::snprintf(written, sizeof written, "%.2f", *value);
    RecordAttachPointReplaceResult(PeriodName(record), reported, old, written, LinkOf(record));
    return 1;
}

int Result(bool changed, bool attempted) { return changed ? 1 : (attempted ? -1 : 0); }

}  // namespace

int ApplyAttachFieldChange(MatchContext*, double* value, const char* text, const char* label, LoadSave* record) {
    AttachLink* link = LinkOf(record);
    if (link == nullptr || value == nullptr) return 0;
    const int32_t linkClass = link->base.base.classId;
    if (linkClass != ClassPALink && linkClass != ClassBlenderLink && linkClass != ClassSeparatorLink) return 0;
    PushFieldList();
    UseStandardFieldList();
    std::vector<QueryCell> cells;
    BuildObjectCells(record, nullptr, cells);
    PopFieldList();
    QueryCell* cell = nullptr;
    for (QueryCell& c : cells)
        if (c.field != nullptr && c.field->label != nullptr && std::strcmp(c.field->label, label) == 0) cell = &c;
    if (cell == nullptr) return 0;
    const double old = *value;
    const double next = EvalChangeExpression(old, text, cell);
    if (next == old) return 1;
    ObjBackup* backup = AttachDisplayExists() || GetReplaceState().keepBackups ? MakeObjBackup(record) : nullptr;
    *value = next;
    bool passed = true;
    Root* root = CurrentModelRoot();
    if (root == nullptr || !root->skipVerification) {
        if (linkClass == ClassPALink && AttachIsInput(link) && next > 0) {
            // Command files store input rates positive (the solver takes their magnitude); the
            // link check wants the editor's negative sign. Checked that way, stored as given.
            *value = -next;
            passed = verifyPALink(record, cell, nullptr);
            *value = passed ? next : *value;
        } else if (linkClass == ClassPALink) passed = verifyPALink(record, cell, nullptr);
        else if (linkClass == ClassBlenderLink) passed = verifyBlALink(record, cell, nullptr);
        else passed = verifySepALink(record, cell, nullptr);
    }
    if (!passed) {
        if (backup != nullptr) FreeObjBackup(backup);
        *value = old;
        return 0;
    }
    reinterpret_cast<Element*>(record)->flags |= ObjFlagChanged;
    if (backup != nullptr) PushObjBackup(backup);
    return 1;
}

int ReplaceProcessLinkValues(MatchContext* context, LoadSave* record) {
    reinterpret_cast<Element*>(record)->flags |= ObjFlagSetTemp1;
    AttachLink* link = LinkOf(record);
    auto* bucket = reinterpret_cast<PALinkBkt*>(record);
    bool attempted = false;
    int changed = 0;
    if (AttachIsInput(link))
        changed += Change(context, record, &bucket->quantityRate, context->replaceInputValue, "Quantity Rate",
                          "Quantity Rate", &attempted);
    else
        changed += Change(context, record, &bucket->quantityRate, context->replaceOutputValue, "Quantity Rate",
                          "Output Quantity Rate", &attempted);
    return Result(changed > 0, attempted);
}

namespace {
int ReplaceParts(MatchContext* context, LoadSave* record, bool wantInput, const char* maxLabel,
                 const char* minLabel) {
    reinterpret_cast<Element*>(record)->flags |= ObjFlagSetTemp1;
    if (AttachIsInput(LinkOf(record)) != wantInput) return 0;
    auto* bucket = reinterpret_cast<BlenderLinkBkt*>(record);
    bool attempted = false;
    int changed = Change(context, record, &bucket->maxParts, context->replaceOutputValue, "Commodity Max Parts",
                         maxLabel, &attempted);
    changed += Change(context, record, &bucket->minParts, context->replaceInputValue, "Commodity Min Parts", minLabel,
                      &attempted);
    return Result(changed > 0, attempted);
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
