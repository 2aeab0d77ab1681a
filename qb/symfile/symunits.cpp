// Unit of measure and batch sequence script records: the handlers check the line and call the unit
// manager and the commodities' conversion tables; the writers give back lines they read.
#include "symfile/symunits.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "console/log.h"
#include "kernel/commodities.h"
#include "kernel/create.h"
#include "kernel/modelroot.h"
#include "kernel/records.h"
#include "kernel/uom.h"
#include "kernel/walkers.h"
#include "symfile/filemanager.h"
#include "symfile/symfields.h"
#include "symfile/symline.h"
#include "symfile/symnumber.h"
#include "symfile/symrecords_int.h"
#include "symfile/symsave.h"
#include "symfile/symwrite.h"
#include "kernel/tagtable.h"

namespace {

// White space of plain unit arguments: ASCII only, bytes of UTF-8 sequences never count.
using symrec::Trimmed;

// The leading decimal number of a value text in the C locale; 0 for a text that is no number
// (*isNumber false then).
double NumberValue(const char* text, bool* isNumber = nullptr) {
    std::string t = Trimmed(text);
    double value = 0;
    if (isNumber != nullptr) *isNumber = true;
    // The infinity words the model writer gives a factor of 1e20 and more read back as they do in
    // every other number field, not as 0.
    if (SymParsePlainNumber(t.c_str(), &value)) return value;
    const char* begin = t.c_str();
    if (*begin == '+') ++begin;
    if (std::from_chars(begin, t.c_str() + t.size(), value).ec != std::errc()) {
        if (isNumber != nullptr) *isNumber = false;
        return 0;
    }
    return value;
}

// The commodity of a unit record: trimmed name (empty ends the load), commodity id unless absent,
// empty or "undefined". Null when the line is ignored or the load ends (*stop set).
Commodity* RecordCommodity(Root* root, const char* rawName, const char* rawId, bool* stop) {
    *stop = false;
    const std::string name = Trimmed(rawName);
    if (name.empty()) {
        SymLineMessageF(true,
                        "Label %s has no value specified or the value is an empty string. Aborting loading or "
                        "importing the model.",
                        "<commodityName>");
        *stop = true;
        return nullptr;
    }
    const char* id = rawId != nullptr && *rawId != 0 && std::strcmp(rawId, "undefined") != 0 ? rawId : nullptr;
    Commodity* commodity = FindCommodityIn(root, name.c_str(), id);
    if (commodity == nullptr) SymCannotFind("<commodityName>", name.c_str());
    return commodity;
}

// The unit as the manager spells it; empty (after the warning) when it has no such unit.
std::string RecordUnit(const char* rawUnit) {
    const std::string unit = Trimmed(rawUnit);
    const std::string stored = UOMManager::instance()->findUomName(unit);
    if (stored.empty()) SymCannotFind("<uom>", unit.c_str());
    return stored;
}

// The commodity (with the line's <commodityId>, when given) and the unit as stored that a unit record
// names. Null, once reported, when the line is ignored or the load ends (*stop set).
Commodity* RecordTarget(Root* root, int wordCount, char** words, const char* name, const char* unit,
                        std::string* stored, bool* stop) {
    char id[kSymValueBufferSize];
    Commodity* commodity = RecordCommodity(root, name, GetTagValue(id, wordCount, words, Tag_commodityId), stop);
    if (commodity == nullptr) return nullptr;
    *stored = RecordUnit(unit);
    return stored->empty() ? nullptr : commodity;
}

std::string CommodityIdText(const Commodity* commodity) {
    return commodity->commodityId != nullptr ? commodity->commodityId : "";
}

bool IsDecimalCount(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The unit a plain-argument record names, trimmed; empty, after "<label> must be specified.", when
// the argument is blank.
std::string ArgumentUnit(const char* argument, const char* label) {
    std::string unit = Trimmed(argument);
    if (unit.empty()) SymReportMissingTag(label);
    return unit;
}

}  // namespace

bool SymAddUom(Root* /*root*/, char** args) {
    const std::string unit = ArgumentUnit(args[0], "Uom");
    if (unit.empty()) return true;
    UOMManager* manager = UOMManager::instance();
    if (manager->findUomName(unit).empty()) manager->addUom(unit);
    return true;
}

bool SymDeleteUom(Root* /*root*/, char** args) {
    const std::string unit = ArgumentUnit(args[0], "Uom");
    if (unit.empty()) return true;
    UOMManager* manager = UOMManager::instance();
    const std::string stored = manager->findUomName(unit);
    // The built-in unit is never deleted; it is every new commodity's base, so the in-use test
    // below would end the load over a line that asks for nothing possible.
    if (stored == DefaultUomName) return true;
    if (manager->isBaseUomInUse(stored.empty() ? unit : stored)) {
        // The load ends here; the line says why, so the rest of the file is not lost in silence.
        SymLineMessageF(true, "Cannot delete unit of measure %s: it is the planning unit of a commodity.",
                        unit.c_str());
        return false;
    }
    manager->deleteUom(unit);
    return true;
}

bool SymRenameUom(Root* /*root*/, char** args) {
    const std::string oldUnit = ArgumentUnit(args[0], "OldUom");
    if (oldUnit.empty()) return true;
    const std::string newUnit = ArgumentUnit(args[1], "NewUom");
    if (newUnit.empty()) return true;
    UOMManager* manager = UOMManager::instance();
    // Another unit's name but for case is taken as well: "adduom" reads names without regard to
    // case, so the saved model would come back with the two units as one (and the quantities in
    // the one lost counted in the other). A change of case of the unit's own name passes.
    if (const std::string holder = manager->findUomName(newUnit); !holder.empty() && holder != oldUnit) return true;
    manager->renameUom(oldUnit, newUnit);
    return true;
}

bool SymAddUomToCommodity(Root* root, int wordCount, char** words) {
    char name[kSymValueBufferSize], unit[kSymValueBufferSize], factor[kSymValueBufferSize];
    char planning[kSymValueBufferSize];
    if (!symrec::ReadRequiredTags(wordCount, words,
                                  {{name, Tag_commodityName}, {unit, Tag_uom}, {factor, Tag_uomFactor},
                                   {planning, Tag_planningFactor}}))
        return true;
    bool stop = false;
    std::string stored;
    Commodity* commodity = RecordTarget(root, wordCount, words, name, unit, &stored, &stop);
    if (commodity == nullptr) return !stop;

    // A factor that is no finite number ("nan", "inf") is refused as a number field refuses a value
    // that is no number: told on the line, the commodity's units left as they were.
    double uomFactor = NumberValue(factor);
    bool planningIsNumber = true;
    const double planningFactor = NumberValue(planning, &planningIsNumber);
    // A unit factor that is no number becomes 1, but a planning factor has no such default: a damaged
    // one is told on the line and the commodity's units are left as they were, rather than the unit
    // standing for 0 base units.
    if (!planningIsNumber) {
        SymLineMessageF(false, "Expression syntax error in: %s is ignored.", planning);
        return true;
    }
    for (const auto& [value, text] : {std::pair{uomFactor, factor}, std::pair{planningFactor, planning}}) {
        if (!std::isfinite(value)) {
            SymLineMessageF(false, "Expression evaluation error in: %s is ignored.", text);
            return true;
        }
    }
    // A negative factor is refused as a number field that must not be negative refuses it: it would
    // turn every quantity converted into or out of the unit to the other sign.
    for (const auto& [value, tag] : {std::pair{uomFactor, Tag_uomFactor}, std::pair{planningFactor, Tag_planningFactor}}) {
        if (value < 0) {
            SymLineMessageF(false, "%s data must be positive", SSTagNames[tag]);
            return true;
        }
    }
    if (uomFactor == 0) {
        uomFactor = 1;
        LogPrintf("Missing or Zero value in <uomFactor> is set to 1 as a default value");
    }
    UOMManager* manager = UOMManager::instance();
    UOMConversionTable* table = manager->conversionTable(commodity);
    if (table == nullptr) return true;
    table->setFactors(stored, uomFactor, planningFactor);
    if (stored != table->baseUom()) manager->addUsage(commodity->name, CommodityIdText(commodity), stored);
    CheckUnrecognizedTags(-1, wordCount, words, nullptr, 0);
    return true;
}

bool SymDeleteUomFromCommodity(Root* root, int wordCount, char** words) {
    char name[kSymValueBufferSize], unit[kSymValueBufferSize];
    if (!symrec::ReadRequiredTags(wordCount, words, {{name, Tag_commodityName}, {unit, Tag_uom}})) return true;
    bool stop = false;
    std::string stored;
    Commodity* commodity = RecordTarget(root, wordCount, words, name, unit, &stored, &stop);
    if (commodity == nullptr) return !stop;
    UOMManager* manager = UOMManager::instance();
    // The commodity's nodes and arcs measured in the unit keep their amounts, expressed in the unit
    // they move to, as a deletion of the unit converts them.
    const bool removed = manager->removeCommodityUom(commodity, stored);
    manager->removeUsage(commodity->name, CommodityIdText(commodity), stored);
    // A unit the commodity is not measured in, or its default unit, is not removed: the line says so.
    if (!removed) {
        if (stored == DefaultUomName)
            SymLineMessage("The Default_UOM unit of measure cannot be removed from a commodity.", false);
        else
            SymLineMessageF(false, "Commodity %s is not measured in %s.", name, stored.c_str());
    }
    CheckUnrecognizedTags(-1, wordCount, words, nullptr, 0);
    return true;
}

bool SymAddBatchSequenceScript(Root* root, int wordCount, char** words) {
    if (wordCount < 5) {
        SymLineMessageF(false, "%s has invalid number of arguments.", "addbatchsequencescript");
        return true;
    }
    char sequenceText[kSymValueBufferSize], scriptText[kSymValueBufferSize];
    if (!symrec::ReadRequiredTags(wordCount, words, {{sequenceText, Tag_sequence}, {scriptText, Tag_script}}))
        return true;
    const std::string sequence = Trimmed(sequenceText);
    const std::string script = Trimmed(scriptText);
    int32_t value = 0;
    if (!IsDecimalCount(sequence) ||
        std::from_chars(sequence.data(), sequence.data() + sequence.size(), value).ec != std::errc()) {
        SymLineMessageF(false, "%s must be a positive integer number.", "<sequence>");
        return true;
    }
    for (Script* s = root->scriptFirst; s != nullptr; s = reinterpret_cast<Script*>(s->base.next)) {
        if (s->sequence == value) {
            SymLineMessageF(false, "Batch script sequence value %d already exists.", value);
            return true;
        }
    }
    auto* entry = CreateObjectAs<Script>(ClassScript);
    entry->sequence = value;
    entry->text = LSCopyString(script.c_str());
    PushBackLink(reinterpret_cast<LoadSave**>(&root->scriptFirst), reinterpret_cast<LoadSave**>(&root->scriptLast),
                 &entry->base.base);
    CheckUnrecognizedTags(-1, wordCount, words, nullptr, 0);
    return true;
}

// Writers -------------------------------------------------------------------------------------------

void SymSaveUom(SaveFileManager* manager, const char* unitName) {
    SymPrintf(manager, "addUom \"%s\"\n", symrec::SingleQuotesOnly(unitName).c_str());
    SymSaveProgressStep();
    manager->endGroup();
}

void SymSaveUoms(SaveFileManager* manager) {
    for (const std::string& unit : UOMManager::instance()->uomNames(true)) SymSaveUom(manager, unit.c_str());
}

void SymSaveBatchScripts(SaveFileManager* manager) {
    const Root* root = CurrentModelRoot();
    if (root != nullptr) {
        for (Script* s = root->scriptFirst; s != nullptr; s = reinterpret_cast<Script*>(s->base.next))
            SymPrintf(manager, "addbatchsequencescript <sequence> %d <script> \"%s\"\n", s->sequence,
                      symrec::SingleQuotesOnly(s->text).c_str());
    }
    SymSaveProgressStep();
    manager->endGroup();
}

int ExecAddUomToCommodity(void* /*context*/, int wordCount, char** words) {
    return symrec::RunSortedRecord(SymAddUomToCommodity, wordCount, words);
}

int ExecDeleteUomFromCommodity(void* /*context*/, int wordCount, char** words) {
    return symrec::RunSortedRecord(SymDeleteUomFromCommodity, wordCount, words);
}
