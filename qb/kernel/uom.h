// Units of measure: the model's list of unit names (UOMManager, one per process) and the
// conversion table of each commodity (UOMConversionTable) with the factors of its units to the
// commodity's base unit. Names are compared exactly unless a lookup says otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct Commodity;

// The built-in unit: in every table and in the manager from the start; never deleted or renamed.
extern const char* const DefaultUomName;

// The units a commodity may be measured in. A pair (uom factor f, planning factor p) says that f
// units of the unit equal p units of the base unit; the base's own pair and "Default_UOM"'s are
// (1, 1). Every change marks the document modified.
class UOMConversionTable {
public:
    UOMConversionTable();  // base "Default_UOM", the single entry "Default_UOM" -> (1, 1)
    UOMConversionTable(const UOMConversionTable&) = default;
    UOMConversionTable& operator=(const UOMConversionTable& other);

    // The unit's pair through the out-arguments; false (outputs untouched) when not listed.
    bool factors(const std::string& unit, double& uomFactor, double& planningFactor) const;
    // Stores the pair; (1, 1) instead while the base is "Default_UOM", for "Default_UOM" and for
    // the base unit itself.
    void setFactors(const std::string& unit, double uomFactor, double planningFactor);
    // Makes the unit the base, rescaling the planning factors of the other listed units (not
    // "Default_UOM"); "Default_UOM" empties the table down to itself. False when the unit is the
    // base already or is not listed (it becomes the base all the same).
    bool setBaseUom(const std::string& unit);
    // False for "Default_UOM"; removing the base falls back to "Default_UOM" alone.
    bool removeUom(const std::string& unit);
    // False for "Default_UOM", an unknown old name or a new name in use; the base follows.
    bool renameUom(const std::string& oldName, const std::string& newName);
    std::vector<std::string> uomNames() const;  // in table order (by name)
    // Hands each listed unit other than the base and "Default_UOM", in table order, with its pair to
    // write: the model writer's unit lines after a commodity line (the writer lives above the kernel).
    using UomLineWriter = std::function<void(const std::string& unit, double uomFactor, double planningFactor)>;
    void writeUoms(const UomLineWriter& write) const;
    bool lists(const std::string& unit) const { return factorMap.count(unit) != 0; }
    const std::string& baseUom() const { return base; }
    // c(unit): base units in one unit, p / f; 1.0 when not listed or f is 0.
    double conversionFactor(const std::string& unit) const;

    // Takes over another table for the commodity whose table this is, recording the conversion
    // ratios of the units the commodity's objects may be measured in.
    void assign(const UOMConversionTable& table, Commodity* commodity);

    std::map<std::string, std::pair<double, double>> factorMap;
    std::string base;
};

// Ratios of one table replacement: unit -> (old factor / new factor, removed from the table).
struct UomRatioMap {
    std::map<std::string, std::pair<double, bool>> ratios;
    Commodity* commodity = nullptr;
};

// One user of a unit: commodity name and commodity id (empty for a commodity without one).
using UomUsage = std::pair<std::string, std::string>;

class UOMManager {
public:
    // The manager, created on first use with "Default_UOM" as its only unit.
    static UOMManager* instance();
    // Forgets every unit and usage of the model without converting any object and clears the
    // singleton, so the next instance() starts with "Default_UOM" only (a model load).
    static void reset();
    // Deletes every unit (as deleteUom does) and clears the singleton.
    ~UOMManager();

    UOMConversionTable* conversionTable(Commodity* commodity) const;
    std::string baseUom(Commodity* commodity) const;
    double conversionFactor(Commodity* commodity, const std::string& unit) const;
    // Some commodity of the current root's list has the unit as its base.
    bool isBaseUomInUse(const std::string& unit) const;
    bool commodityHasUom(const std::string& unit, Commodity* commodity) const;
    // The unit spelled exactly as name, else the first equal to it ignoring case; empty when none.
    std::string findUomName(const std::string& name) const;
    bool addUom(const std::string& name);
    // Copies of the lists; without the default every "Default_UOM" is left out once there are
    // two or more names.
    std::vector<std::string> uomNames(bool withDefault) const;
    std::vector<std::string> commodityUomNames(Commodity* commodity, bool withDefault) const;
    void addUsage(const std::string& commodityName, const std::string& commodityId, const std::string& unit);
    void removeUsage(const std::string& commodityName, const std::string& commodityId, const std::string& unit);
    // The commodity names (ids) recorded for the unit; null when the unit has none.
    const std::vector<std::string>* usagesOf(const std::string& unit) const;
    const std::vector<std::string>* usagesOf2(const std::string& unit) const;
    // The users of the unit as (name, id) records, in the order they were recorded; null when the
    // unit has none. The two lists above cannot pair a name with its id once a commodity without an
    // id is among them.
    const std::vector<UomUsage>* usages(const std::string& unit) const;
    // Deletes the unit found by findUomName everywhere; false for none and for "Default_UOM".
    bool deleteUom(const std::string& name);
    // Takes the unit (the stored spelling) out of one commodity's table, first converting that
    // commodity's objects measured in it as deleteUom converts them; false for "Default_UOM" and for a
    // unit the table does not list.
    bool removeCommodityUom(Commodity* commodity, const std::string& unit);
    // Exact names; the unit moves to the end of the list.
    bool renameUom(const std::string& oldName, const std::string& newName);
    // Replaces the commodity's table (nothing for a null commodity) and records its usages.
    void setCommodityConversions(Commodity* commodity, const UOMConversionTable& table);

    std::vector<std::string> names;
    std::map<std::string, std::string> nameMap;
    std::map<std::string, std::vector<std::string>> nameUsages;
    std::map<std::string, std::vector<std::string>> idUsages;
    std::map<std::string, std::vector<UomUsage>> usageRecords;
    // Parameters of the object conversion walks.
    std::string deletingUom;
    // When set, the deletion walk converts only the objects on this commodity.
    Commodity* deletingFromCommodity = nullptr;
    std::string renamedUom;
    std::string newUomName;
    const UomRatioMap* pendingRatios = nullptr;
    Commodity* commodityLeavingDefault = nullptr;

private:
    UOMManager();
    void deleteStoredUom(const std::string& unit);
};
