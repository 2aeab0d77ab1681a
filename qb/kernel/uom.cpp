// Units of measure: the manager's unit list and usage records, and the per-commodity conversion
// tables with the base-unit change, removal, renaming and replacement rules.
#include "kernel/uom.h"

#include "kernel/nodeuom.h"

#include <QtCore/QString>

#include <algorithm>
#include <cmath>

#include "console/graphmode.h"
#include "kernel/modelroot.h"
#include "kernel/records.h"

// Keeps the list of units and, per unit, the commodities using it, while each commodity's own
// table relates its units to one base unit through factor pairs. UOMManager is a single shared
// instance; changes go through it to the tables, and walks over the model's objects convert their
// quantities. Those walks take their input from manager fields such as deletingUom or
// pendingRatios, so these are set before the call. For a deletion or a new table, the walk runs
// while the old factors are still in place. Default_UOM stands for "no planning unit chosen" and
// can be neither deleted nor renamed through the public calls.
const char* const DefaultUomName = "Default_UOM";

namespace {

// Created by the first instance() call and set back to null by reset() or the destructor, so a
// later instance() starts with a fresh manager.
UOMManager* g_manager = nullptr;

const std::string kDefault = DefaultUomName;

// A null name or id becomes an empty string, which addUsage and removeUsage take as "no id".
std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

// The value must not refer to an element of the same list: std::remove shifts elements while it
// still compares against it.
void EraseAll(std::vector<std::string>& list, const std::string& value) {
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

// Default_UOM is dropped only when another entry stands beside it, so a list holding just
// Default_UOM is returned as it is and an empty one stays empty.
std::vector<std::string> WithoutDefault(std::vector<std::string> list, bool withDefault) {
    if (!withDefault && list.size() >= 2) EraseAll(list, kDefault);
    return list;
}

// The commodities of the current root, in list order.
template <typename F>
void ForEachCommodity(F f) {
    // Without a model root the callback is never run. The next link is read after the callback
    // returns, so the callback must not unlink or free its commodity.
    Root* root = CurrentModelRoot();
    if (!root) return;
    for (LoadSave* c = reinterpret_cast<LoadSave*>(root->commodityFirst); c;
         c = reinterpret_cast<Link*>(c)->next)
        f(reinterpret_cast<Commodity*>(c));
}

}  // namespace

// ---- UOMConversionTable

UOMConversionTable::UOMConversionTable() : base(kDefault) { factorMap[kDefault] = {1.0, 1.0}; }

// A plain copy of pairs and base: no object is converted and the document is not marked modified.
// Replacing a commodity's table with conversion goes through assign().
UOMConversionTable& UOMConversionTable::operator=(const UOMConversionTable& other) {
    if (this != &other) {
        factorMap = other.factorMap;
        base = other.base;
    }
    return *this;
}

// For an unlisted unit both outputs keep the values the caller gave them.
bool UOMConversionTable::factors(const std::string& unit, double& uomFactor, double& planningFactor) const {
    auto it = factorMap.find(unit);
    if (it == factorMap.end()) return false;
    uomFactor = it->second.first;
    planningFactor = it->second.second;
    return true;
}

// A pair reads "uomFactor of this unit equal planningFactor base units". The base must be set
// first: while it is Default_UOM, a pair such as {1, 12} is stored as {1, 1}. The base unit itself
// stays at {1, 1} too. An unlisted unit is added.
void UOMConversionTable::setFactors(const std::string& unit, double uomFactor, double planningFactor) {
    if (base == kDefault || unit == kDefault || unit == base)
        factorMap[unit] = {1.0, 1.0};
    else
        factorMap[unit] = {uomFactor, planningFactor};
    SetDocumentModified(true);
}

// True means the base changed to Default_UOM or to a unit already listed. False covers both an
// unchanged base and an unlisted unit, though the latter is still added and becomes the base, with
// the other pairs left as they were.
bool UOMConversionTable::setBaseUom(const std::string& unit) {
    SetDocumentModified(true);
    if (unit == base) return false;
    bool result = false;
    // Going back to Default_UOM empties the table: all other units and their factors are lost, and
    // only the {1, 1} entry added below remains.
    if (unit == kDefault) {
        factorMap.clear();
        result = true;
    } else if (auto it = factorMap.find(unit); it != factorMap.end()) {
        // As conversionFactor: a pair that defines no conversion rescales nothing.
        double r = it->second.first / it->second.second;
        if (!std::isfinite(r) || r <= 0.0) r = 1.0;
        // Re-expresses the other pairs in the new base. With base A, B {1, 12} and C {1, 24},
        // choosing B gives r = 1/12: C becomes {1, 2} and A {1, 1/12}, so one C is still two B.
        for (auto& [name, pair] : factorMap)
            if (name != unit && name != kDefault) pair.second *= r;
        result = true;
    }
    factorMap[unit] = {1.0, 1.0};
    base = unit;
    return result;
}

// Removing the base unit resets the base to Default_UOM, which drops every other unit as well.
// Removing an unlisted unit still returns true.
bool UOMConversionTable::removeUom(const std::string& unit) {
    if (unit == kDefault) return false;
    factorMap.erase(unit);
    if (unit == base) setBaseUom(kDefault);
    SetDocumentModified(true);
    return true;
}

// A new name already in the table is refused, since its factors would be overwritten.
bool UOMConversionTable::renameUom(const std::string& oldName, const std::string& newName) {
    if (oldName == kDefault || !lists(oldName) || lists(newName)) return false;
    factorMap[newName] = factorMap[oldName];
    factorMap.erase(oldName);
    // The renamed base carries its {1, 1} pair, so setBaseUom computes a ratio of 1 and only the
    // base name changes.
    if (oldName == base) setBaseUom(newName);
    SetDocumentModified(true);
    return true;
}

std::vector<std::string> UOMConversionTable::uomNames() const {
    std::vector<std::string> out;
    for (const auto& entry : factorMap) out.push_back(entry.first);
    return out;
}

// The base and Default_UOM are left out because their pair is {1, 1} by rule and carries no
// information.
void UOMConversionTable::writeUoms(const UomLineWriter& write) const {
    for (const auto& [unit, pair] : factorMap)
        if (unit != base && unit != kDefault) write(unit, pair.first, pair.second);
}

// Number of base units in one of this unit: a pair {2, 24} gives 12, so 5 units count as 60. An
// unlisted unit, or one with a first factor of 0, counts one to one.
double UOMConversionTable::conversionFactor(const std::string& unit) const {
    auto it = factorMap.find(unit);
    if (it == factorMap.end() || it->second.first == 0.0) return 1.0;
    // A pair that gives no positive number of base units (a planning factor of 0, a negative factor)
    // defines no conversion: quantities in the unit count as base units, as the solve takes them,
    // instead of being scaled to infinity, to 0 or to the other sign.
    const double c = it->second.second / it->second.first;
    return std::isfinite(c) && c > 0.0 ? c : 1.0;
}

// Replaces this table and rescales the commodity's objects so that their quantities keep their
// meaning. The ratio for each old unit is its old factor over its new one: if a case was 12 base
// units and is now 10, the ratio is 1.2, and 5 cases become 6, both 60 base units.
void UOMConversionTable::assign(const UOMConversionTable& table, Commodity* commodity) {
    if (&table == this) return;
    UOMConversionTable copy(table);
    // A new table without a planning unit gives nothing to convert to, so it is taken over and the
    // objects are left alone.
    if (copy.base == kDefault) {
        *this = copy;
        return;
    }
    // Taken from the caller's table, because the working copy may be rebased below and would then
    // name the old base.
    const std::string& newBase = table.base;
    // Both tables in one base: the new one in the old base when it still lists that unit; else
    // (the old base dropped with the change of planning unit) the old one in the new base.
    UOMConversionTable old(*this);
    if (base != copy.base) {
        if (copy.lists(base)) copy.setBaseUom(base);
        else if (old.lists(newBase)) old.setBaseUom(newBase);
    }
    // Lives on the stack, so pendingRatios may point to it only while the walk below runs.
    UomRatioMap map;
    map.commodity = commodity;
    bool convert = false;
    UOMManager* manager = UOMManager::instance();
    for (const auto& entry : factorMap) {
        const std::string& u = entry.first;
        double ratio;
        bool removed = !copy.lists(u);
        if (!removed) {
            ratio = old.conversionFactor(u) / copy.conversionFactor(u);
        } else {
            // An object in a unit that goes is counted in the new planning unit, which it takes.
            ratio = old.conversionFactor(u) / copy.conversionFactor(newBase);
            if (commodity) manager->removeUsage(Text(commodity->name), Text(commodity->commodityId), u);
        }
        map.ratios[u] = {ratio, removed};
        if (removed || ratio != 1.0 || std::isnan(ratio)) convert = true;
    }
    if (convert) {
        // The replacement walk over the commodity's objects reads these ratios.
        manager->pendingRatios = &map;
        // Runs before this table is overwritten, so the walk still finds the old factors here. The
        // final assignment takes the caller's table, not the working copy, whose base may have
        // been changed for the comparison.
        ConvertObjUomForNewTable(*manager, newBase);
        manager->pendingRatios = nullptr;
        SetDocumentModified(true);
    }
    *this = table;
}

// ---- UOMManager

UOMManager::UOMManager() {
    // Default_UOM gets its empty usage entries at once, because addUsage ignores a unit that has
    // none.
    names.push_back(kDefault);
    nameMap[kDefault] = kDefault;
    nameUsages[kDefault];
    idUsages[kDefault];
    usageRecords[kDefault];
}

UOMManager* UOMManager::instance() {
    if (!g_manager) g_manager = new UOMManager;
    return g_manager;
}

// Clearing the names first leaves the destructor's loop nothing to do, so no conversion walk runs
// over objects. Without a manager the call does nothing.
void UOMManager::reset() {
    UOMManager* manager = g_manager;
    if (!manager) return;
    g_manager = nullptr;
    // The model the units belonged to is gone: nothing is left to convert.
    manager->names.clear();
    delete manager;
}

UOMManager::~UOMManager() {
    // Looping over a copy is needed: deleteStoredUom erases from names, which would invalidate
    // both the iteration and the unit reference passed in.
    std::vector<std::string> all = names;
    for (const std::string& unit : all) deleteStoredUom(unit);
    if (g_manager == this) g_manager = nullptr;
}

UOMConversionTable* UOMManager::conversionTable(Commodity* commodity) const {
    return commodity ? commodity->uomTable : nullptr;
}

// A null commodity or one without a table counts as measured in Default_UOM; conversionFactor
// likewise gives 1 for it.
std::string UOMManager::baseUom(Commodity* commodity) const {
    UOMConversionTable* t = conversionTable(commodity);
    return t ? t->baseUom() : kDefault;
}

double UOMManager::conversionFactor(Commodity* commodity, const std::string& unit) const {
    UOMConversionTable* t = conversionTable(commodity);
    return t ? t->conversionFactor(unit) : 1.0;
}

// Only commodities that own a table are looked at, so one without a table does not make
// Default_UOM count as used.
bool UOMManager::isBaseUomInUse(const std::string& unit) const {
    bool used = false;
    ForEachCommodity([&](Commodity* c) {
        if (c->uomTable && c->uomTable->baseUom() == unit) used = true;
    });
    return used;
}

bool UOMManager::commodityHasUom(const std::string& unit, Commodity* commodity) const {
    UOMConversionTable* t = conversionTable(commodity);
    return t && t->lists(unit);
}

std::string UOMManager::findUomName(const std::string& name) const {
    // Two units may differ in case only (a dialog's Add gives UOM_1 beside uom_1): the one spelled
    // exactly so is the one meant.
    if (std::find(names.begin(), names.end(), name) != names.end()) return name;
    // The fallback ignores case, for non-ASCII letters too, and takes the first match in list
    // order. An empty result means the unit is unknown.
    const QString wanted = QString::fromUtf8(name.c_str()).toLower();
    for (const std::string& unit : names)
        if (QString::fromUtf8(unit.c_str()).toLower() == wanted) return unit;
    return std::string();
}

// Only an exact duplicate is refused. The empty entries made here are what lets addUsage record
// commodities for the unit.
bool UOMManager::addUom(const std::string& name) {
    if (std::find(names.begin(), names.end(), name) != names.end()) return false;
    names.push_back(name);
    nameMap[name] = name;
    nameUsages[name];
    idUsages[name];
    usageRecords[name];
    SetDocumentModified(true);
    return true;
}

std::vector<std::string> UOMManager::uomNames(bool withDefault) const { return WithoutDefault(names, withDefault); }

std::vector<std::string> UOMManager::commodityUomNames(Commodity* commodity, bool withDefault) const {
    UOMConversionTable* t = conversionTable(commodity);
    return WithoutDefault(t ? t->uomNames() : std::vector<std::string>(), withDefault);
}

// A commodity with an id is recognised by the id alone, so two commodities of one name but
// different ids are both recorded and the name stands twice. Without an id the name decides. Units
// not registered with the manager are ignored.
void UOMManager::addUsage(const std::string& commodityName, const std::string& commodityId,
                          const std::string& unit) {
    auto byName = nameUsages.find(unit);
    auto byId = idUsages.find(unit);
    if (byName == nameUsages.end() || byId == idUsages.end()) return;
    std::vector<std::string>& nameList = byName->second;
    std::vector<std::string>& idList = byId->second;
    if (!commodityId.empty()) {
        if (std::find(idList.begin(), idList.end(), commodityId) != idList.end()) return;
        idList.push_back(commodityId);
        nameList.push_back(commodityName);
    } else if (std::find(nameList.begin(), nameList.end(), commodityName) == nameList.end()) {
        nameList.push_back(commodityName);
    } else {
        return;
    }
    usageRecords[unit].emplace_back(commodityName, commodityId);
}

void UOMManager::removeUsage(const std::string& commodityName, const std::string& commodityId,
                             const std::string& unit) {
    auto byName = nameUsages.find(unit);
    auto byId = idUsages.find(unit);
    if (byName == nameUsages.end() || byId == idUsages.end()) return;
    if (!commodityId.empty()) EraseAll(byId->second, commodityId);
    EraseAll(byName->second, commodityName);
    // As the two lists: an id names its record; a name goes wherever it stands.
    std::vector<UomUsage>& records = usageRecords[unit];
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [&](const UomUsage& r) {
                                     return (!commodityId.empty() && r.second == commodityId) || r.first == commodityName;
                                 }),
                  records.end());
}

// Null means an unknown unit, an empty list a known unit nobody uses. The pointer leads into the
// manager's own storage and ends with the unit's deletion or renaming.
const std::vector<UomUsage>* UOMManager::usages(const std::string& unit) const {
    auto it = usageRecords.find(unit);
    return it == usageRecords.end() ? nullptr : &it->second;
}

const std::vector<std::string>* UOMManager::usagesOf(const std::string& unit) const {
    auto it = nameUsages.find(unit);
    return it == nameUsages.end() ? nullptr : &it->second;
}

const std::vector<std::string>* UOMManager::usagesOf2(const std::string& unit) const {
    auto it = idUsages.find(unit);
    return it == idUsages.end() ? nullptr : &it->second;
}

// Does the deletion without checking for Default_UOM, which the destructor also passes in;
// deleteUom makes that check for other callers.
void UOMManager::deleteStoredUom(const std::string& unit) {
    // The deletion walk that converts the objects measured in the unit reads deletingUom.
    deletingUom = unit;
    // Must come before the tables drop the unit, since its factors are gone afterwards.
    ConvertObjUomForDeletion(*this);
    ForEachCommodity([&](Commodity* c) {
        if (c->uomTable) c->uomTable->removeUom(unit);
    });
    EraseAll(names, unit);
    nameMap.erase(unit);
    nameUsages.erase(unit);
    idUsages.erase(unit);
    usageRecords.erase(unit);
    deletingUom.clear();
}

// Takes the unit from one commodity only; the manager's list keeps it. Both deletion fields are
// set for the walk and cleared after it, and the table entry goes last so that the factor is still
// there to convert with.
bool UOMManager::removeCommodityUom(Commodity* commodity, const std::string& unit) {
    UOMConversionTable* table = conversionTable(commodity);
    if (table == nullptr || unit == kDefault || !table->lists(unit)) return false;
    deletingUom = unit;
    deletingFromCommodity = commodity;
    ConvertObjUomForDeletion(*this);
    deletingFromCommodity = nullptr;
    deletingUom.clear();
    return table->removeUom(unit);
}

// The name may differ in case from the stored one. Default_UOM is refused in any spelling, because
// the lookup returns its stored form first.
bool UOMManager::deleteUom(const std::string& name) {
    std::string unit = findUomName(name);
    if (unit.empty() || unit == kDefault) return false;
    deleteStoredUom(unit);
    SetDocumentModified(true);
    return true;
}

// Names are compared exactly, so a change of case only, such as lb to LB, is a valid rename. The
// new name goes to the end of the unit list, and the usage records move over with their contents.
bool UOMManager::renameUom(const std::string& oldName, const std::string& newName) {
    if (oldName == kDefault) return false;
    if (oldName == newName) return true;
    auto has = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) != names.end(); };
    if (!has(oldName) || has(newName)) return false;
    ForEachCommodity([&](Commodity* c) {
        if (c->uomTable) c->uomTable->renameUom(oldName, newName);
    });
    EraseAll(names, oldName);
    names.push_back(newName);
    nameMap.erase(oldName);
    nameMap[newName] = newName;
    nameUsages[newName] = std::move(nameUsages[oldName]);
    nameUsages.erase(oldName);
    idUsages[newName] = std::move(idUsages[oldName]);
    idUsages.erase(oldName);
    usageRecords[newName] = std::move(usageRecords[oldName]);
    usageRecords.erase(oldName);
    // The rename walk over the objects measured in the old name reads these two.
    renamedUom = oldName;
    newUomName = newName;
    RenameObjUom(*this);
    SetDocumentModified(true);
    return true;
}

void UOMManager::setCommodityConversions(Commodity* commodity, const UOMConversionTable& table) {
    if (!commodity) return;
    if (!commodity->uomTable) commodity->uomTable = new UOMConversionTable;
    // Read before assign() replaces the table, as the old base can't be found out afterwards.
    std::string oldBase = commodity->uomTable->baseUom();
    commodity->uomTable->assign(table, commodity);
    if (oldBase == kDefault && commodity->uomTable->baseUom() != kDefault) {
        // The walk giving the commodity's objects measured in "Default_UOM" the new base reads this.
        commodityLeavingDefault = commodity;
        // Comes after assign(), so the commodity's table already names the new base that the
        // objects are to take.
        AdoptNewBaseUom(*this);
    }
    // Usage of dropped units was removed in assign(); here the present ones are registered, and
    // those already recorded are skipped by addUsage.
    for (const std::string& u : commodity->uomTable->uomNames())
        addUsage(Text(commodity->name), Text(commodity->commodityId), u);
    SetDocumentModified(true);
}
