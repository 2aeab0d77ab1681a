// Period settings and commodity lines of the model writer.
#include "symfile/symperiods.h"

#include <QtCore/QCoreApplication>

#include <cstring>
#include <string>

#include "console/scriptcommands.h"
#include "console/textutil.h"
#include "kernel/replicate.h"
#include "kernel/attach.h"
#include "kernel/commodities.h"
#include "kernel/create.h"
#include "kernel/modelroot.h"
#include "kernel/periods.h"
#include "kernel/records.h"
#include "kernel/uom.h"
#include "symfile/modelroots.h"
#include "symfile/symattach.h"
#include "symfile/symcommands.h"
#include "symfile/symfields.h"
#include "symfile/symline.h"
#include "symfile/symlookup.h"
#include "symfile/symreader.h"
#include "symfile/symrecords_int.h"
#include "symfile/symwrite.h"
#include "kernel/tagtable.h"
#include "console/scriptids.h"

std::string GetPeriodTypeName(uint32_t code) {
    switch (code) {
        case 1: return "Day";
        case 2: return "Week";
        default: return "Month";
    }
}

void SymWritePeriodSettings(SaveFileManager* manager, Root* root) {
    // A double quote inside a text would end the quoted value early: it is written as a single quote.
    SymPrintf(manager, "addroot <periodSize> \"%s\" <horizonEndDate> \"%s\"\n",
              GetPeriodTypeName(root->periodSize).c_str(), symrec::SingleQuotesOnly(root->horizonEndDate).c_str());
    SymPrintf(manager, "addroot <appServerURL> \"%s\"\n", symrec::SingleQuotesOnly(root->appServerURL).c_str());
}

void SymWriteCommodity(SaveFileManager* manager, Commodity* commodity) {
    SymPuts("addcommodity", manager);
    WriteBucketStat(manager, commodity);
    SymWriteFields(manager, commodity, 0, SymFieldCount(commodity), false);
    const std::string unit = symrec::Quotable(UOMManager::instance()->baseUom(commodity).c_str());
    SymPrintf(manager, " <planningUom> \"%s\"\n", unit.c_str());
    if (const UOMConversionTable* table = UOMManager::instance()->conversionTable(commodity)) {
        const char* id = commodity->commodityId != nullptr ? commodity->commodityId : "";
        table->writeUoms([&](const std::string& unit, double uomFactor, double planningFactor) {
            SymSaveUomAssignments(manager, commodity->name, id, unit.c_str(), uomFactor, planningFactor);
        });
    }
}

// Record handlers ---------------------------------------------------------------------------------

namespace {

constexpr size_t kNameLimit = 255;
const char* const kDefaultPeriodName = "Period_1";


bool IsDefaultPeriodName(const char* name) {
    return name != nullptr && (std::strcmp(name, kDefaultPeriodName) == 0 || Translated(kDefaultPeriodName) == name);
}

void CheckPeriodTags(int wordCount, char** words) {
    const char* extra[] = {"<before>"};
    CheckUnrecognizedTags(ClassPeriod, wordCount, words, extra, 1);
}

// The unit the line's "<planningUom>" names, spelled as the unit list holds it; "" for none.
std::string PlanningUnit(int wordCount, char** words) {
    char value[kSymValueBufferSize];
    if (GetTagValue(value, wordCount, words, Tag_planningUom) == nullptr) return std::string();
    return UOMManager::instance()->findUomName(value);
}

void SetPlanningUnit(Commodity* commodity, const std::string& unit, const char* id) {
    if (unit.empty()) return;
    UOMConversionTable* table = UOMManager::instance()->conversionTable(commodity);
    if (table == nullptr) return;
    table->setBaseUom(unit);
    if (unit != "Default_UOM") UOMManager::instance()->addUsage(commodity->name, id != nullptr ? id : "", unit);
}


}  // namespace

namespace {

// A report pattern shares the model's currencies, whose buckets follow the model's periods: the
// pattern's own period records must neither add nor remove currency buckets.
class SharedCurrenciesAside {
public:
    explicit SharedCurrenciesAside(Root* root) : root_(SharesModelLists(root) ? root : nullptr) {
        if (root_ == nullptr) return;
        first_ = root_->currencyFirst;
        last_ = root_->currencyLast;
        root_->currencyFirst = root_->currencyLast = nullptr;
    }
    ~SharedCurrenciesAside() {
        if (root_ == nullptr) return;
        root_->currencyFirst = first_;
        root_->currencyLast = last_;
    }
    SharedCurrenciesAside(const SharedCurrenciesAside&) = delete;
    SharedCurrenciesAside& operator=(const SharedCurrenciesAside&) = delete;

private:
    Root* root_;
    Currency* first_ = nullptr;
    Currency* last_ = nullptr;
};

}  // namespace

bool SymAddPeriod(Root* root, int wordCount, char** words) {
    char name[kSymValueBufferSize];
    // An empty name is refused like a missing one: the period and its data would not reload.
    if (GetTagValue(name, wordCount, words, Tag_name) == nullptr || symrec::Trimmed(name).empty()) {
        SymReportMissingTag("<name>");
        return true;
    }
    if (std::strlen(name) > kNameLimit) {
        SymLineMessageF(false, "Period name must be shorter than %d characters.", static_cast<int>(kNameLimit));
        return true;
    }
    char beforeName[kSymValueBufferSize];
    Period* before = nullptr;
    if (GetTagValue(beforeName, wordCount, words, Tag_before) != nullptr) {
        before = FindPeriodByExactName(root, beforeName);
        if (before == nullptr) {
            SymCannotFind("<before>", beforeName);
            return true;
        }
    }
    // The name is kept trimmed, a double quote as the single quote, as a save writes it: a period
    // "P1 " beside "P1" would be saved as a second "P1", and dropped with its data when the model is
    // loaded again.
    const std::string kept = symrec::SingleQuotesOnly(symrec::Trimmed(name).c_str());
    if (Period* existing = FindPeriodByExactName(root, kept.c_str());
        existing != nullptr && !IsDefaultPeriodName(kept.c_str())) {
        SymLineMessage("Period is already defined.", false);
        CheckPeriodTags(wordCount, words);
        return true;
    }
    Period* first = root->firstPeriod;
    if (FirstPeriodReplaceable() && first != nullptr && IsDefaultPeriodName(first->name)) {
        SymReadFields(first, wordCount, words, 0, SymFieldCount(first));
        LSSetString(&first->name, kept.c_str());
        SetFirstPeriodReplaceable(false);
        SymDropPeriodIndex();
    } else {
        // The fields are read before the insertion: the views take the new period's ignore flag.
        auto* period = CreateObjectAs<Period>(ClassPeriod);
        SymReadFields(period, wordCount, words, 0, SymFieldCount(period));
        LSSetString(&period->name, kept.c_str());
        const SharedCurrenciesAside aside(root);
        InsertPeriod(period, before, true);
        SymNotePeriodAdded(root, period);
    }
    CheckPeriodTags(wordCount, words);
    return true;
}

bool SymDeletePeriod(Root* root, char** args) {
    SymClearLastObjectCaches();
    const char* name = args[0];
    Period* period = FindPeriodByExactName(root, name);
    if (period == nullptr) {
        SymLineMessageF(false, "Cannot delete period because period %s is not found.", name);
        return true;
    }
    if (root->firstPeriod != root->lastPeriod) {
        const SharedCurrenciesAside aside(root);
        DeletePeriod(root, period);
    } else
        SymLineMessage("Cannot delete last period.", false);
    return true;
}

bool SymRenamePeriod(Root* root, char** args) {
    Period* period = FindPeriodByExactName(root, args[0]);
    // Kept trimmed and with single quotes only, as "addperiod" keeps a name.
    const std::string name = symrec::SingleQuotesOnly(symrec::Trimmed(args[1]).c_str());
    if (period == nullptr)
        SymCannotFind("Period", args[0]);
    else if (name.empty())
        // A period without a name would be saved without one and reload as the default period.
        SymLineMessageF(false, "Period name is empty.");
    else if (std::strlen(args[1]) > kNameLimit)
        // The name "addperiod" refuses: a saved model would lose the period's data on reload.
        SymLineMessageF(false, "Period name must be shorter than %d characters.", static_cast<int>(kNameLimit));
    else if (SymDropPeriodIndex(), !RenamePeriod(period, name.c_str()))
        SymLineMessageF(false, "New period name %s is a duplicate.", args[1]);
    return true;
}

bool SymAddCommodity(Root* root, int wordCount, char** words) {
    char raw[kSymValueBufferSize];
    if (GetTagValue(raw, wordCount, words, Tag_name) == nullptr) {
        SymReportMissingTag("<name>");
        return true;
    }
    if (std::strlen(raw) > kNameLimit) {
        SymLineMessageF(true, "Commodity name must be shorter than %d characters.", static_cast<int>(kNameLimit));
        return false;
    }
    const std::string name = TrimBlanks(raw);
    // A commodity without a name would be written without one and lost on the next load: it is
    // told and not made.
    if (name.empty()) {
        SymLineMessageF(false, "Commodity name is empty.");
        return true;
    }
    char idValue[kSymValueBufferSize];
    const char* id = GetTagValue(idValue, wordCount, words, Tag_commodityId);
    if (id != nullptr && std::strcmp(id, "undefined") == 0) id = nullptr;

    std::string description, family;
    const bool hasDescription = GetTagText(&description, wordCount, words, Tag_description);
    const bool hasFamily = GetTagText(&family, wordCount, words, Tag_family);
    const std::string unit = PlanningUnit(wordCount, words);

    Commodity* commodity = FindCommodityIn(root, name.c_str(), id);
    if (commodity != nullptr) {
        SetPlanningUnit(commodity, unit, id);
    } else if (IsReservedCommodityName(name.c_str())) {
        // Only under an id of its own can a line miss the model's reserved commodity; a second
        // commodity of that name would count as reserved and could never be deleted or renamed.
        SymLineMessageF(false, "Commodity name %s is reserved.", name.c_str());
        return true;
    } else {
        commodity = CreateObjectAs<Commodity>(ClassCommodity);
        LSSetString(&commodity->name, name.c_str());
        if (id != nullptr) LSSetString(&commodity->commodityId, id);
        LSSetString(&commodity->description, description.c_str());
        LSSetString(&commodity->family, family.c_str());
        SetPlanningUnit(commodity, unit, id);
        AddCommodity(root, commodity);
        if (AttachHooks().commodityCreated) AttachHooks().commodityCreated(commodity);
    }
    if (!IsReservedCommodity(commodity)) {
        if (hasDescription) LSSetString(&commodity->description, description.c_str());
        if (hasFamily) LSSetString(&commodity->family, family.c_str());
        char similar[kSymValueBufferSize];
        if (GetTagValue(similar, wordCount, words, Tag_similarto) != nullptr) {
            Commodity* other = FindCommodityIn(root, similar, commodity->commodityId);
            // Under the commodity's own id the lookup finds the commodity itself, and the line would
            // take over nothing: the other commodity is the one that bears the name.
            if (other == commodity) {
                other = nullptr;
                for (Commodity* c = root->commodityFirst; c != nullptr && other == nullptr;
                     c = reinterpret_cast<Commodity*>(c->base.base.next))
                    if (c != commodity && c->name != nullptr && std::strcmp(c->name, similar) == 0) other = c;
            }
            // A reserved commodity carries the storage levels and resource times of other
            // commodities' nodes, not a network of its own: it is reported as not found, as
            // "deletecommodity" reports it.
            if (other == nullptr || IsReservedCommodity(other)) SymCannotFind("<similarto>", similar);
            else UpdateCommodityUom(root, commodity, other);
        }
        const char* extra[] = {"<similarto>"};
        CheckUnrecognizedTags(ClassCommodity, wordCount, words, extra, 1);
    }
    return true;
}

bool SymDeleteCommodity(Root* root, char** args) {
    SymClearLastObjectCaches();
    Commodity* commodity = FindCommodityIn(root, args[0], args[1]);
    if (commodity != nullptr && !IsReservedCommodity(commodity)) {
        // Left in a group, the entry would name a commodity the model no longer has.
        const std::string name = commodity->name ? commodity->name : "";
        const std::string id = commodity->commodityId ? commodity->commodityId : "";
        DeleteCommodity(root, commodity);
        if (AttachHooks().commodityDeleted) AttachHooks().commodityDeleted(name.c_str(), id.c_str());
    } else
        SymCannotFind("Commodity", args[0]);
    return true;
}

bool SymRenameCommodity(Root* root, char** args) {
    Commodity* commodity = FindCommodityIn(root, args[0], args[2]);
    if (commodity == nullptr)
        SymCannotFind("Commodity", args[0]);
    else {
        const std::string oldName = commodity->name ? commodity->name : "";
        if (!RenameCommodity(commodity, args[1], args[2]))
            SymLineMessageF(false, "New commodity name %s is a duplicate.", args[1]);
        else if (AttachHooks().commodityRenamed)
            AttachHooks().commodityRenamed(oldName.c_str(), commodity->name, commodity->commodityId);
    }
    return true;
}

// Script commands ---------------------------------------------------------------------------------

namespace {
}  // namespace

int ExecAddCommodity(void*, int wordCount, char** words) {
    // The words are prepared exactly as the reader prepares a command-file line.
    ClearReadMarks();
    SortTagPairs(wordCount, words);
    RenameOldTags(wordCount, words);
    // A console started without a model gets a new one, as for the other records.
    return SymAddCommodity(CurrentOrNewModelRoot(), wordCount, words) ? 1 : 0;
}

void RegisterCommodityScriptCommands() {
    SetScriptCommandBody(script::kAddCommodity, [](int argc, char** argv) {
        const SymCommandMessages messages(argv[0]);
        return messages.result(ExecAddCommodity(nullptr, argc, argv));
    });
}
