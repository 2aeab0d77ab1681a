// Node and arc field validation: the rules that run when one field of a node, an arc or one of
// their buckets was given a new value, before class method 11 and the change notification.
#include "kernel/validate.h"
#include "kernel/kernelutil_int.h"
#include "kernel/queries.h"

#include <QtCore/QCoreApplication>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/graphmode.h"
#include "kernel/checks.h"
#include "kernel/conversion.h"
#include "kernel/currency.h"
#include "kernel/fields.h"
#include "kernel/ls.h"
#include "kernel/methods.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/nodeclasses.h"
#include "kernel/noderecords.h"
#include "kernel/notify.h"
#include "kernel/records.h"
#include "kernel/risk.h"
#include "kernel/sets.h"
#include "kernel/subgraph.h"
#include "kernel/walkers.h"
#include "console/messages.h"

namespace {



void ShowCritical(const std::string& text) {
    ShowMessageDialog(nullptr, kMessageCritical, text.c_str(), nullptr, nullptr, nullptr, nullptr, kMessageDefaultOk,
                      false);
}

// The changed address when the ref names a field of this object, else null.
const char* ChangedIn(const LoadSave* object, const FieldRef* ref) {
    if (!ref || ref->object != object) return nullptr;
    return static_cast<const char*>(ChangedFieldAddress(ref));
}

void MarkChanged(Element* object, Bucket* current) {
    object->flags |= ObjFlagChanged;
    if (current) current->base.flags |= ObjFlagChanged;
}

std::string HexId(const LoadSave* object) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%x", RepairNameId(object));
    return buffer;
}

// Cuts an owned name to n characters in place (the block stays large enough).
void CutName(char* name, size_t n) {
    if (name && std::strlen(name) > n) name[n] = '\0';
}

// "<name cut to limit - 9>_<id>": the repaired name of a clashing node or arc.
std::string RepairedName(const char* name, const LoadSave* object) {
    std::string base = name ? name : "";
    const size_t keep = MaxStringLength > 9 ? static_cast<size_t>(MaxStringLength - 9) : 0;
    if (base.size() > keep) base.resize(keep);
    return base + "_" + HexId(object);
}

uint8_t RepairNodeName(Root* root, Node* node) {
    uint8_t result = 1;
    const size_t limit = static_cast<size_t>(MaxStringLength);
    std::string message;  // grows with the names, however long they are
    if (BlockHooks().nodeLabelChanging) BlockHooks().nodeLabelChanging(node);
    // The node holds its name as the model file keeps it: a typed "a\"b" beside a node "a'b" is that
    // node's name, and is repaired as any other taken name instead of merging the two on reload.
    if (const std::string kept = KeptName(node->name); kept != node->name) LSSetString(&node->name, kept.c_str());
    if (std::strlen(node->name) > limit) {
        message += "Node name must be shorter than " + std::to_string(limit) + " characters.\nTruncating \"" +
                   node->name + "\" to \"";
        CutName(node->name, limit);
        message += std::string(node->name) + "\".\n\n";
        result = 0;
    }
    if (!IsNodeNameUnique(root, node)) {
        message += std::string("Node name is not unique.\nRenaming \"") + node->name + "\" to \"";
        std::string renamed = RepairedName(node->name, &node->base.base.base);
        LSSetString(&node->name, renamed.c_str());
        message += renamed + "\".\n\n";
    }
    if (!message.empty()) {
        ShowCritical(message);
        result = 0;
    }
    if (BlockHooks().nodeLabelChanged) BlockHooks().nodeLabelChanged(node);
    if (node->base.base.base.classId == ClassBlock) SyncBlockSetName(root, reinterpret_cast<Block*>(node));
    return result;
}

Bucket* FirstBucketOf(LoadSave* owner) {
    return owner && LSHasMethod(LSTable(), owner->classId, SlotFirstBucket) ? BucketAt(owner, 0) : nullptr;
}
Bucket* NextOf(Bucket* b) { return b ? reinterpret_cast<Bucket*>(b->base.base.next) : nullptr; }

// Step 3 of ValidateObjCurrency (also the block and arc currency changes): converts every period
// with the rate of the new currency over the base currency's. One walk of the object's and the two
// currencies' buckets side by side.
void ConvertToCurrency(LoadSave* object, const char* code) {
    std::vector<double> factors;
    uint32_t mode = 2;
    CurrencyFactors(code, &factors, &mode);
    Bucket* own = FirstBucketOf(object);
    for (uint32_t k = 0; k < factors.size(); ++k, own = NextOf(own))
        UpdateCurrencyCostsOfBucket(object, k, own, factors[k], mode);
}

// An import validates every imported line: one currency message for the whole file.
void TellCurrencyProblem(const char* text) {
    const bool importing = ValidateHooks().isImportingFile && ValidateHooks().isImportingFile();
    if (!importing || !IsCurrencyWarningShown()) ShowCritical(Translated(text));
    if (importing) SetCurrencyWarningShown(true);
}

// The currency change of a node or arc that has no ValidateObjCurrency of its own: false (and the
// previous currency back) when the model has no currencies or does not define the code.

bool ChangeCurrency(LoadSave* object, char** currency, char** previous, const char* undefinedText) {
    const Root* root = CurrentModelRoot();
    if (!root || !root->currencyFirst) {
        TellCurrencyProblem("There are no currencies defined.");
        LSSetString(currency, *previous);
        return false;
    }
    if (!IsCurrencyDefined(*currency)) {
        TellCurrencyProblem(undefinedText);
        LSSetString(currency, *previous);
        return false;
    }
    ConvertToCurrency(object, *currency);
    LSSetString(previous, *currency);
    return true;
}

struct ClashSearch {
    Node* node;
    bool clash = false;
};

int CheckNodeNameClash(void* context, void* object) {
    auto* s = static_cast<ClashSearch*>(context);
    auto* other = static_cast<Node*>(object);
    if (s->clash || other == s->node || !other->name) return 0;
    const char* a = s->node->integrationId;
    const char* b = other->integrationId;
    if (a && b && (*a || *b)) s->clash = SameText(a, b);
    else s->clash = SameText(s->node->name, other->name);
    return 0;
}

}  // namespace

uint32_t RepairNameId(const LoadSave* object) { return static_cast<uint32_t>(object->serial); }

bool IsNodeNameUnique(Root* root, Node* node) {
    if (!node->name || !*node->name) return false;
    ClashSearch search{node};
    if (root) ForEachNode(root->topGraph, CheckNodeNameClash, &search);
    for (Set* s = root && !search.clash ? root->setFirst : nullptr; s; s = reinterpret_cast<Set*>(s->base.base.next))
        if (s->kind != BlockSet && SameText(s->name, node->name)) search.clash = true;
    return !search.clash;
}

bool IsNameUnique(const char* name) {
    if (!name || !*name) return false;
    auto* probe = reinterpret_cast<Node*>(LSCreateObj(LSTable(), ClassWorking));
    probe->name = const_cast<char*>(name);  // borrowed: taken off again before the delete walk
    bool unique = IsNodeNameUnique(CurrentModelRoot(), probe);
    probe->name = nullptr;
    LSDeleteObj(LSTable(), probe, nullptr);
    return unique;
}

bool NotifyFieldChangedCB(LoadSave* object, FieldRef* changed) {
    NotifyObjChanged(object, ChangeFieldChanged, ChangedFieldAddress(changed));
    return true;
}

namespace {
bool g_currencyWarningShown = false;
uint32_t g_loadCurrencyMode = 0;
}  // namespace

ValidateServiceHooks& ValidateHooks() {
    static ValidateServiceHooks hooks;
    return hooks;
}

bool IsCurrencyWarningShown() { return g_currencyWarningShown; }
void SetCurrencyWarningShown(bool shown) { g_currencyWarningShown = shown; }

void SetLoadCurrencyMode(uint32_t mode) { g_loadCurrencyMode = mode == 1 || mode == 2 ? mode : 0; }
uint32_t LoadCurrencyMode() { return g_loadCurrencyMode; }

void CurrencyFactors(const char* code, std::vector<double>* factors, uint32_t* mode) {
    const Root* root = CurrentModelRoot();
    factors->clear();
    *mode = g_loadCurrencyMode != 0 ? g_loadCurrencyMode : root && root->currencyModel ? 1 : 2;
    if (!root) return;
    Currency* base = nullptr;
    Currency* currency = nullptr;
    FindCurrencyPair(root->baseCurrency, code, &base, &currency);
    Bucket* baseBucket = base ? FirstBucketOf(&base->base.base) : nullptr;
    Bucket* rateBucket = currency ? FirstBucketOf(&currency->base.base) : nullptr;
    factors->reserve(root->periodCount);
    for (uint32_t k = 0; k < root->periodCount; ++k) {
        const double* baseRate = baseBucket ? &reinterpret_cast<CurrencyBkt*>(baseBucket)->rate : nullptr;
        const double* rate = rateBucket ? &reinterpret_cast<CurrencyBkt*>(rateBucket)->rate : nullptr;
        // Without a base rate (no base currency, or a rate of 0) the amounts convert with 1.
        const double f = baseRate && rate && *baseRate != 0.0 ? *rate / *baseRate : 1.0;
        factors->push_back(*mode == 1 ? 1.0 / f : f);
        baseBucket = NextOf(baseBucket);
        rateBucket = NextOf(rateBucket);
    }
}

bool AcceptImportedCurrency(const char* code) {
    const Root* root = CurrentModelRoot();
    if (!root || !root->currencyFirst) {
        TellCurrencyProblem("There are no currencies defined.");
        return false;
    }
    if (!IsCurrencyDefined(code)) {
        TellCurrencyProblem("The currency is not a defined currency.");
        return false;
    }
    return true;
}

uint8_t ValidateObjCurrency(Node* node) {
    const Root* root = CurrentModelRoot();
    auto* object = &node->base.base.base;
    if (!root || !root->currencyFirst) {
        // Once per load: a model without currencies would otherwise repeat it for every bucket line.
        if (!IsCurrencyWarningShown()) ShowCritical(Translated("There are no currencies defined."));
        LSSetString(&node->currency, node->prevCurrency);
        Bucket* own = root ? FirstBucketOf(object) : nullptr;
        for (uint32_t k = 0; root && k < root->periodCount; ++k, own = NextOf(own))
            UpdateCurrencyCostsOfBucket(object, k, own, 1.0, 2);
        return 0;
    }
    if (!IsCurrencyDefined(node->currency)) {
        // An import validates every imported line: one message for the whole file.
        const bool importing = ValidateHooks().isImportingFile && ValidateHooks().isImportingFile();
        if (!importing || !IsCurrencyWarningShown()) ShowCritical(Translated("The currency is not a defined currency."));
        SetCurrencyWarningShown(true);
        LSSetString(&node->currency, node->prevCurrency);
        return 0;
    }
    ConvertToCurrency(object, node->currency);
    LSSetString(&node->prevCurrency, node->currency);
    return 1;
}

uint8_t ValidateNodeFields(LoadSave* object, FieldRef* changed, const double* factor) {
    uint8_t result = 1;
    if (object->classId == ClassArc || !IsNodeClass(object->classId)) {
        result = VirtValidateChange(object, changed);  // buckets take this way
    } else {
        auto* node = reinterpret_cast<Node*>(object);
        Root* root = CurrentModelRoot();
        const char* at = ChangedIn(object, changed);
        const bool currencyLabel = changed && changed->field && SameText(changed->field->label, "Currency");
        if (at && at == reinterpret_cast<char*>(&node->riskStrategy) && node->riskStrategy) {
            UpdateRiskAdjustedCosts(node);
        } else if (at && at == reinterpret_cast<char*>(&node->name) && node->name) {
            result = RepairNodeName(root, node);
        } else if (currencyLabel && node->currency) {
            result = ValidateObjCurrency(node);
        } else if (at && at == reinterpret_cast<char*>(&node->uom) && node->uom) {
            if (factor && *factor != 1.0 && LSHasMethod(LSTable(), object->classId, SlotScaleUom))
                VirtScaleUom(object, -1, *factor);
        } else if (ObjIsA(object, ClassBlock)) {
            if (at && at == reinterpret_cast<char*>(&node->currency))
                ChangeCurrency(object, &node->currency, &node->prevCurrency,
                               "The currency is not between the defined currencies.");
            result = VirtValidateChange(object, changed);
        }
        MarkChanged(&node->base, node->currentBucket);
    }
    UpdateAllOpenQueries();  // a corrected value reaches the open queries
    if (changed) NotifyObjChanged(object, ChangeFieldChanged, ChangedFieldAddress(changed));
    return result;
}

uint8_t ValidateArcFields(LoadSave* object, FieldRef* changed, const double* factor) {
    if (object->classId != ClassArc) {
        auto* arc = reinterpret_cast<Arc*>(reinterpret_cast<Bucket*>(object)->owner);
        if (arc) MarkChanged(&arc->base, arc->currentBucket);
    } else {
        auto* arc = reinterpret_cast<Arc*>(object);
        const char* at = ChangedIn(object, changed);
        if (at && at == reinterpret_cast<char*>(&arc->name)) {
            const size_t limit = static_cast<size_t>(MaxStringLength);
            const bool report = GraphModeManager::instance()->mode == kGraphModeReport;
            std::string message;
            if (arc->name && std::strlen(arc->name) > limit) {
                message += "Arc name must be shorter than " + std::to_string(limit) +
                           " characters.\n                            Truncating \"" + arc->name + "\" to \"";
                CutName(arc->name, limit);
                message += std::string(arc->name) + "\".\n\n";
            }
            if (report && arc->name && *arc->name && !IsArcNameUnique(CurrentModelRoot(), arc)) {
                std::string renamed = RepairedName(arc->name, object);
                message += "Arc name is not unique.\nRenaming \"" + std::string(arc->name) + "\" to \"" + renamed + "\".\n\n";
                LSSetString(&arc->name, renamed.c_str());
            }
            if (report && (!arc->name || !*arc->name)) {
                std::string renamed = RepairedName("", object);
                message += "Arc must be given a name.\nRenaming to \"" + renamed + "\".\n\n";
                LSSetString(&arc->name, renamed.c_str());
            }
            if (!message.empty()) ShowCritical(message);
        } else if (at && at == reinterpret_cast<char*>(&arc->riskStrategy)) {
            if (arc->riskStrategy) UpdateArcRiskAdjustedCosts(arc);
        } else if (at && at == reinterpret_cast<char*>(&arc->currency) && arc->currency && *arc->currency) {
            // An arc without a currency has nothing to check (as a node without one).
            ChangeCurrency(object, &arc->currency, &arc->prevCurrency, "The currency is not a defined currency.");
        } else if (at && at == reinterpret_cast<char*>(&arc->uom)) {
            if (factor && *factor != 1.0) ScaleArcUom(arc, *factor);
        }
        MarkChanged(&arc->base, arc->currentBucket);
    }
    uint8_t result = VirtValidateChange(object, changed);
    UpdateAllOpenQueries();  // a corrected value reaches the open queries
    if (changed) NotifyObjChanged(object, ChangeFieldChanged, ChangedFieldAddress(changed));
    return result;
}
