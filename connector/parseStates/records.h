// The plain records passed between import states, node classes, block registry and translator
// (items, item groups, branches, unit conversions) and the name lookup interface the translator
// offers to the states.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <utility>

// An item or, for the time commodities of crews, machines and tools, a resource.
struct CommodityData {
    std::string commodityId;
    std::string name;
    std::string description;
    std::string weight;
    std::string volume;
    std::string planningUom;
    std::string shippingUom;
    std::string volumeUom;
    std::string weightUom;
    std::string itemClass;  // "", "Saleable", "Purchased" or "PurchasedSaleable"
    std::int32_t resourceKind = 3;  // 3 no resource; 0 machine, 1 crew, 2 tool

    // Empties the ten texts so one record can be reused; the resource kind stays.
    void Clear();
};

struct CommodityGroupData {
    std::string name;
    std::string description;
    std::list<CommodityData> members;  // in reading order, duplicates kept
};

// A branch of the enterprise; texts as read, no numeric conversion.
struct BranchRecord {
    std::string code;
    std::string name;
    std::string longitude;
    std::string latitude;
    std::string type;  // "Plant", "PlantDC", "DC" or another
};

namespace tav {

// One unit conversion of an item (for a resource, the unit is its time unit for cost).
class ItemUOM {
public:
    ItemUOM() = default;
    ItemUOM(std::string item, std::string unit, std::string planning, std::string unitFactor)
        : itemCode(std::move(item)), uom(std::move(unit)), planningFactor(std::move(planning)),
          uomFactor(std::move(unitFactor)) {}
    ItemUOM(const ItemUOM&) = default;
    ItemUOM& operator=(const ItemUOM&) = default;
    virtual ~ItemUOM() = default;

    virtual std::string ItemCode() const { return itemCode; }

    std::string itemCode;
    std::string uom;
    std::string planningFactor;
    std::string uomFactor;
};

// Name lookups by code that import states need; each answer is a copy, empty when the key is absent.
class NameHandler {
public:
    virtual std::string BranchName(const std::string& branchCode) const = 0;
    virtual std::string CommodityName(const std::string& itemCode) const = 0;
    virtual std::string SupplierName(const std::string& supplierKey) const = 0;

protected:
    ~NameHandler() = default;
};

}  // namespace tav
