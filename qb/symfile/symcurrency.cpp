// Currency and risk strategy records: the handlers, their writers, and the script command bodies of
// these records and of the unit records.
#include "symfile/symcurrency.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "console/graphmode.h"
#include "console/log.h"
#include "console/scriptcommands.h"
#include "console/shell.h"
#include "kernel/costtotals.h"
#include "kernel/create.h"
#include "kernel/currency.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "kernel/risk.h"
#include "kernel/risklist.h"
#include "kernel/uom.h"
#include "kernel/walkers.h"
#include "symfile/filemanager.h"
#include "symfile/modelroots.h"
#include "symfile/symcommands.h"
#include "symfile/symfields.h"
#include "symfile/symline.h"
#include "symfile/symlookup.h"
#include "symfile/symreader.h"
#include "symfile/symrecords_int.h"
#include "symfile/symsave.h"
#include "symfile/symunits.h"
#include "symfile/symwrite.h"
#include "kernel/tagtable.h"
#include "console/scriptids.h"

namespace {

constexpr size_t kCurrencyNameLimit = 255;

bool SameText(const char* a, const char* b) {
    return a != nullptr && b != nullptr && std::strncmp(a, b, static_cast<size_t>(MaxStringLength)) == 0;
}

// A report's pattern shares the model's currencies and risk strategies: the records read into it
// leave them alone. The script commands of these records change them from any current root, as the
// risk strategy editor does.
bool RecordReadIntoPattern(const Root* root) { return SymIsLoading() && SharesModelLists(root); }

Currency* NextCurrency(const Currency* c) { return reinterpret_cast<Currency*>(c->base.next); }
RiskStrategy* NextStrategy(const RiskStrategy* s) { return reinterpret_cast<RiskStrategy*>(s->base.next); }

// The currency's bucket of the period (the k-th bucket belongs to the k-th period).
Bucket* BucketOfPeriod(Root* root, Currency* currency, Period* period) {
    Bucket* bucket = currency->firstBucket;
    for (Period* p = root->firstPeriod; p != nullptr && bucket != nullptr;
         p = reinterpret_cast<Period*>(p->base.base.base.next), bucket = NextBucket(bucket))
        if (p == period) return bucket;
    return nullptr;
}


}  // namespace

bool SymAddCurrency(Root* root, int wordCount, char** words) {
    if (GraphModeManager::instance()->mode == kGraphModeReport || RecordReadIntoPattern(root)) return true;
    char name[kSymValueBufferSize], code[kSymValueBufferSize], period[kSymValueBufferSize];
    char rate[kSymValueBufferSize];
    if (!symrec::ReadRequiredTags(wordCount, words,
                                  {{name, Tag_currencyName}, {code, Tag_currencyCode}, {period, Tag_period},
                                   {rate, Tag_conversionRate}}))
        return true;
    // Saves write the name and code trimmed; kept so, " USD" and "USD" cannot become two currencies
    // that one reload merges. A currency without a name or code would be written without it and lost
    // on the next load.
    char* const currencyName = TrimSpaces(name);
    char* const currencyCode = TrimSpaces(code);
    for (const auto& [text, tag] : {std::pair{currencyName, "<currencyName>"}, std::pair{currencyCode, "<currencyCode>"}}) {
        if (*text == 0) {
            SymReportMissingTag(tag);
            return true;
        }
    }
    if (std::strlen(currencyName) > kCurrencyNameLimit) {
        SymLineMessageF(true, "Currency name must be less than %d characters.", static_cast<int>(kCurrencyNameLimit));
        return false;
    }
    Currency* currency = nullptr;
    for (Currency* c = root->currencyFirst; c != nullptr && currency == nullptr; c = NextCurrency(c))
        if (SameText(c->code, currencyCode)) currency = c;
    const bool isNew = currency == nullptr;
    if (isNew) {
        currency = CreateObjectAs<Currency>(ClassCurrency);
        LSSetString(&currency->code, currencyCode);
    }
    LSSetString(&currency->name, currencyName);

    Period* found = FindPeriodByExactName(root, period);
    Bucket* bucket = found != nullptr ? BucketOfPeriod(root, currency, found) : nullptr;
    if (bucket == nullptr) {
        SymCannotFind("<period>", period);
        if (isNew) LSDeleteObj(LSTable(), currency, nullptr);
        return true;
    }
    SymReadFields(bucket, wordCount, words, 0, SymFieldCount(bucket));
    auto* b = reinterpret_cast<CurrencyBkt*>(bucket);
    if (b->rate <= 0 || SameText(currency->code, root->baseCurrency)) b->rate = 1.0;
    if (isNew)
        PushBackLink(reinterpret_cast<LoadSave**>(&root->currencyFirst), reinterpret_cast<LoadSave**>(&root->currencyLast),
                     &currency->base.base);
    CheckUnrecognizedTags(ClassCurrency, wordCount, words, nullptr, 0);
    return true;
}

bool SymDeleteCurrency(Root* root, char** args) {
    if (RecordReadIntoPattern(root)) return true;
    if (!DeleteCurrency(args[0])) {
        // The load ends here; the line says why, so the rest of the file is not lost in silence.
        SymLineMessageF(true, "Cannot delete currency %s.", args[0] != nullptr ? args[0] : "");
        return false;
    }
    // Its nodes and arcs go over to the base currency; the others keep their amounts.
    ConvertModelCurrencyOf(args[0], root->currencyModel ? 1 : 2);
    return true;
}

bool SymAddRiskStrategy(Root* root, int wordCount, char** words) {
    if (RecordReadIntoPattern(root)) return true;
    char name[kSymValueBufferSize], description[kSymValueBufferSize];
    if (GetTagValue(name, wordCount, words, Tag_riskStrategyName) == nullptr) {
        SymReportMissingTag("<riskStrategyName>");
        return true;
    }
    // Kept trimmed, as saves write it: "Careful " beside "Careful" would save as two strategies of
    // one name, which the reload merges.
    const char* const strategyName = TrimSpaces(name);
    if (std::strcmp(strategyName, NoRiskStrategyName) == 0) {
        CheckUnrecognizedTags(ClassRiskStrategy, wordCount, words, nullptr, 0);
        return true;
    }
    const char* text = GetTagValue(description, wordCount, words, Tag_riskStrategyDescription);
    text = text != nullptr ? TrimSpaces(description) : "";
    RiskStrategy* strategy = nullptr;
    for (RiskStrategy* s = root->riskFirst; s != nullptr && strategy == nullptr; s = NextStrategy(s))
        if (SameText(s->name, strategyName)) strategy = s;
    if (strategy != nullptr) {
        LSSetString(&strategy->description, text);
        SymReadFields(strategy, wordCount, words, 0, SymFieldCount(strategy));
        CheckUnrecognizedTags(ClassRiskStrategy, wordCount, words, nullptr, 0);
        return true;
    }
    strategy = CreateObjectAs<RiskStrategy>(ClassRiskStrategy);
    LSSetString(&strategy->name, strategyName);
    LSSetString(&strategy->text3, strategyName);
    LSSetString(&strategy->description, text);
    SymReadFields(strategy, wordCount, words, 0, SymFieldCount(strategy));
    PushBackLink(reinterpret_cast<LoadSave**>(&root->riskFirst), reinterpret_cast<LoadSave**>(&root->riskLast),
                 &strategy->base.base);
    CheckUnrecognizedTags(ClassRiskStrategy, wordCount, words, nullptr, 0);
    return true;
}

bool SymDeleteRiskStrategy(Root* root, char** args) {
    if (RecordReadIntoPattern(root)) return true;
    if (DeleteRiskStrategy(args[0])) {
        RiskListData::instance()->reset();
        UpdateAllRiskAdjustedCosts();
    } else {
        SymLineMessageF(false, "Cannot find %s. Line ignored.", args[0] != nullptr ? args[0] : "");
    }
    return true;
}

// Writers -------------------------------------------------------------------------------------------

void SymSaveCurrency(SaveFileManager* manager, Currency* currency) {
    Root* root = CurrentModelRoot();
    Period* period = root != nullptr ? root->firstPeriod : nullptr;
    for (Bucket* b = currency->firstBucket; b != nullptr; b = NextBucket(b)) {
        SymPuts("addcurrency", manager);
        WriteBucketStat(manager, currency);
        SymWriteFields(manager, currency, 0, SymFieldCount(currency), false);
        const std::string name = symrec::Quotable(period != nullptr ? period->name : nullptr);
        if (!name.empty()) SymPrintf(manager, " <period> \"%s\"", name.c_str());
        WriteBucketStat(manager, b);
        SymWriteFields(manager, b, 0, SymFieldCount(b), false);
        SymPutc('\n', manager);
        SymSaveProgressStep();
        if (period != nullptr) period = reinterpret_cast<Period*>(period->base.base.base.next);
    }
    if (currency->firstBucket != nullptr) manager->endGroup();
}

void SymSaveRiskStrategy(SaveFileManager* manager, RiskStrategy* strategy) {
    SymPuts("addriskstrategy", manager);
    WriteBucketStat(manager, strategy);
    SymWriteFields(manager, strategy, 0, SymFieldCount(strategy), false);
    SymPutc('\n', manager);
    SymSaveProgressStep();
    manager->endGroup();
}

// Script commands -----------------------------------------------------------------------------------

int ExecAddCurrency(void* /*context*/, int wordCount, char** words) {
    return symrec::RunSortedRecord(SymAddCurrency, wordCount, words);
}

int ExecAddRiskStrategy(void* /*context*/, int wordCount, char** words) {
    const int result = symrec::RunSortedRecord(SymAddRiskStrategy, wordCount, words);
    if (result == 0) return 0;
    RiskListData::instance()->reset();
    return 1;
}

namespace {

using namespace script;

constexpr const char* kDefaultUom = "Default_UOM";

void ConvertAfterChange(Root* root) { ConvertModelCurrency(root->currencyModel ? 1 : 2); }

// Totals reported by risk adjusted costs are made of the costs a strategy's change recomputed, as the
// risk registry's OK makes them; reported by plain costs, they do not change.
void RecomputeRiskReportedTotals() {
    const Root* root = CurrentModelRoot();
    if (root != nullptr && root->solve.reportBy == 1) RecomputeModelCosts();
}

int RunAddCurrency(int argc, char** argv) {
    // Only the rates of the line's currency change: its nodes and arcs are converted again (and
    // any whose code no currency has), not every node and arc of the model.
    char code[kSymValueBufferSize];
    const bool coded = GetTagValue(code, argc, argv, Tag_currencyCode) != nullptr;
    const SymCommandMessages messages(argv[0]);
    const int result = messages.result(ExecAddCurrency(nullptr, argc, argv));
    if (Root* root = CurrentModelRoot()) {
        if (coded) ConvertModelCurrencyOf(TrimSpaces(code), root->currencyModel ? 1 : 2);
        else ConvertAfterChange(root);
        // The currencies and the converted costs are saved with the model.
        if (result != 0) SetDocumentModified(true);
    }
    return result;
}

int RunAddRiskStrategy(int argc, char** argv) {
    const SymCommandMessages messages(argv[0]);
    const int result = messages.result(ExecAddRiskStrategy(nullptr, argc, argv));
    // A strategy's new multiple or addition reaches the risk adjusted costs of its nodes and arcs
    // (and a new strategy those that named it before it existed), as the risk table's apply does:
    // a solve would otherwise price them as before.
    if (result != 0 && CurrentModelRoot() != nullptr) {
        UpdateAllRiskAdjustedCosts();
        RecomputeRiskReportedTotals();
        // The strategies and the adjusted costs are saved with the model.
        SetDocumentModified(true);
    }
    return result;
}

int RunDeleteCurrency(int /*argc*/, char** argv) {
    Root* root = CurrentModelRoot();
    if (root != nullptr && SymDeleteCurrency(root, argv + 1)) {
        // The currency is gone from the saved model, and its nodes' and arcs' costs are converted.
        SetDocumentModified(true);
        return 1;
    }
    if (root != nullptr && SameText(argv[1], root->baseCurrency))
        std::fprintf(ConsoleOut(), "Not allowed to delete the base currency \"%s\"\n", argv[1]);
    else
        std::fprintf(ConsoleOut(), "Cannot delete currency code that does not exist \"%s\"\n", argv[1]);
    return 0;
}

int RunDeleteRiskStrategy(int /*argc*/, char** argv) {
    // Without a model there is no strategy to delete: the messages below say so.
    Root* root = CurrentModelRoot();
    const bool known = root != nullptr && FindRiskStrategy(argv[1]) != nullptr;
    if (root != nullptr) SymDeleteRiskStrategy(root, argv + 1);
    if (std::strncmp(argv[1], NoRiskStrategyName, std::strlen(NoRiskStrategyName)) == 0) {
        std::fprintf(ConsoleOut(), "Not allowed to delete the \"%s\" strategy \n", argv[1]);
        return CommandFailure();
    }
    if (!known) {
        std::fprintf(ConsoleOut(), "Cannot delete strategy that does not exist \"%s\"\n", argv[1]);
        return CommandFailure();
    }
    // The strategy is gone from the saved model, and its nodes are priced and named as "No Risk".
    RecomputeRiskReportedTotals();
    SetDocumentModified(true);
    return 1;
}

bool HasUnit(const char* name) { return !UOMManager::instance()->findUomName(name != nullptr ? name : "").empty(); }

int RunAddUom(int /*argc*/, char** argv) {
    const bool existed = HasUnit(argv[1]);
    // A console started without a model gets a new one first: making it resets the unit list.
    SymAddUom(CurrentOrNewModelRoot(), argv + 1);
    if (existed) {
        if (std::strcmp(argv[1], kDefaultUom) == 0)
            std::fputs("The Default_UOM unit of measure already exists\n", ConsoleOut());
        else
            std::fprintf(ConsoleOut(), "The %s unit of measure already exists\n", argv[1]);
        return CommandFailure();
    }
    return 1;
}

int RunDeleteUom(int /*argc*/, char** argv) {
    // A unit the model does not hold is refused as a currency or a strategy that does not exist is
    // (the handler passes over it without a word).
    if (std::strcmp(argv[1], kDefaultUom) != 0 && !HasUnit(argv[1])) {
        std::fprintf(ConsoleOut(), "Cannot delete unit of measure that does not exist \"%s\"\n", argv[1]);
        return CommandFailure();
    }
    const bool done = SymDeleteUom(CurrentOrNewModelRoot(), argv + 1) && !HasUnit(argv[1]);
    if (!done) {
        if (std::strcmp(argv[1], kDefaultUom) == 0) {
            std::fputs("The Default_UOM unit of measure cannot be deleted\n", ConsoleOut());
            LogPuts("The Default_UOM unit of measure cannot be deleted");
        } else {
            std::fprintf(ConsoleOut(), "%s cannot be deleted because it is a planning unit of measure\n", argv[1]);
            LogPrintf("%s cannot be deleted because it is a planning unit of measure\n", argv[1]);
        }
        return CommandFailure();
    }
    return 1;
}

int RunRenameUom(int /*argc*/, char** argv) {
    UOMManager* manager = UOMManager::instance();
    Root* root = CurrentOrNewModelRoot();
    const std::vector<std::string> before = manager->uomNames(true);
    SymRenameUom(root, argv + 1);
    if (manager->uomNames(true) != before || std::strcmp(argv[1], argv[2]) == 0) return 1;
    if (std::strcmp(argv[1], kDefaultUom) == 0)
        std::fputs("The Default_UOM unit of measure cannot be renamed\n", ConsoleOut());
    else if (std::strcmp(argv[2], kDefaultUom) == 0)
        std::fputs("A unit of measure cannot be renamed as Default_UOM\n", ConsoleOut());
    else
        std::fprintf(ConsoleOut(), "The %s cannot be renamed as %s\n", argv[1], argv[2]);
    return CommandFailure();
}

int RunAddUomToCommodity(int argc, char** argv) {
    const SymCommandMessages messages(argv[0]);
    return messages.result(ExecAddUomToCommodity(nullptr, argc, argv));
}
int RunDeleteUomFromCommodity(int argc, char** argv) {
    const SymCommandMessages messages(argv[0]);
    const int result = messages.result(ExecDeleteUomFromCommodity(nullptr, argc, argv));
    // Nodes and arcs on the unit their commodity no longer has move to one it has, as the end of a
    // load moves them (the saved model would otherwise change at its next load).
    Root* root = CurrentModelRoot();
    if (result != 0 && root != nullptr && root->topGraph != nullptr) ForEachNodeAndArc(root->topGraph, RepairObjUom, nullptr);
    return result;
}

}  // namespace

void RegisterUnitAndCurrencyScriptCommands() {
    SetScriptCommandBody(kAddCurrency, RunAddCurrency);
    SetScriptCommandBody(kAddRiskStrategy, RunAddRiskStrategy);
    SetScriptCommandBody(kDeleteRiskStrategy, RunDeleteRiskStrategy);
    SetScriptCommandBody(kDeleteCurrency, RunDeleteCurrency);
    SetScriptCommandBody(kAddUom, RunAddUom);
    SetScriptCommandBody(kDeleteUom, RunDeleteUom);
    SetScriptCommandBody(kRenameUom, RunRenameUom);
    SetScriptCommandBody(kAddUomToCommodity, RunAddUomToCommodity);
    SetScriptCommandBody(kDeleteUomFromCommodity, RunDeleteUomFromCommodity);
}
