// The commodity manufacturing package states: crews, machines and tools of the branches become
// time commodities ("<code>-Time", planning unit "Hours") in the translator's resource map, with
// their time units in the unit conversion map; at the end of the document every resource is
// written as "addcommodity" with its "addUomToCommodity" lines, followed by "AllofSet-Time".
#pragma once

#include "connector/parseStates/records.h"
#include "foundation/xml/xmlimportstate.h"

#include <cstdint>
#include <map>
#include <ostream>
#include <set>
#include <string>

namespace tav {

using ResourceMap = std::map<std::string, CommodityData>;
using UnitConversionMap = std::map<std::string, ItemUOM>;
using UnitNameSet = std::map<std::string, std::string>;

// The time units the commodity step declares in every model.
inline constexpr const char* kTimeUnits[] = {"Hours", "Minutes", "Seconds"};

class CommodityManufacturingState : public XmlImportState {
public:
    CommodityManufacturingState(std::ostream& out, ResourceMap* pResourceMap, UnitConversionMap* pConversions,
                                UnitNameSet* pUnitSet);
    void OnStartElement() override;
    // At the end of "vopr-extract": the resources in commodity id order, then "AllofSet-Time".
    void OnEndElement() override;

private:
    // The conversion's own line unless it is "Hours", then the lines its unit implies.
    void WriteUnitLines(const CommodityData& resource, const ItemUOM& conversion);

    std::ostream& mOut;
    ResourceMap* mpResourceMap;
    UnitConversionMap* mpConversions;
    UnitNameSet* mpUnitSet;
    std::set<std::string> mUnitsBefore;  // the units known when the document began
};

// The list states of "crewList", "machineList" and "toolList" (the element names the kind).
class CommodityResourceListState : public XmlImportState {
public:
    CommodityResourceListState(const std::string& listElement, ResourceMap* pResourceMap,
                               UnitConversionMap* pConversions, UnitNameSet* pUnitSet);
    void OnStartElement() override;

private:
    std::string eachElement;
    std::int32_t resourceKind;
    const char* typePrefix;
    ResourceMap* mpResourceMap;
    UnitConversionMap* mpConversions;
    UnitNameSet* mpUnitSet;
};

// One crew, machine or tool.
class CommodityResourceEachState : public XmlImportState {
public:
    CommodityResourceEachState(const std::string& element, std::int32_t resourceKind, const char* typePrefix,
                               ResourceMap* pResourceMap, UnitConversionMap* pConversions, UnitNameSet* pUnitSet);
    void OnEndElement() override;

private:
    const char* typePrefix;
    ResourceMap* mpResourceMap;
    UnitConversionMap* mpConversions;
    UnitNameSet* mpUnitSet;
    CommodityData resource;
    std::string branchCode;
};

}  // namespace tav
