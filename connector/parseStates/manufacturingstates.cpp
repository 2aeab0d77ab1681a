// Commodity manufacturing states: reading crews, machines and tools, writing their time commodities.
#include "connector/parseStates/manufacturingstates.h"

#include "connector/parseStates/connectorparameters.h"
#include "connector/parseStates/nodes.h"
#include "foundation/util/connectorlog.h"

#include <iterator>

namespace tav {

namespace {
// Turns crews, machines and tools into time commodities and writes them, with their units, when
// vopr-extract ends. The root state pushes a list state, which pushes one state per resource; the
// latter enters the commodity, its conversion and its unit name into three maps owned by the
// caller. The root's end tag then reads those maps back, writing new units first, then each
// commodity with its unit lines, then one fixed commodity for all sets. The set of units known at
// construction decides which ones are new, so the root state must be created before any resource
// is read.
struct ResourceKind {
    const char* listElement;
    const char* eachElement;
    std::int32_t kind;
    const char* typePrefix;
};

const ResourceKind kResourceKinds[] = {
    {"crewList", "crew", 1, "CR"},
    {"machineList", "machine", 0, "MA"},
    {"toolList", "tool", 2, "TL"},
};

// Returns a pointer into the static table, so the row and its strings stay valid for the states
// that keep them; null means the element is no resource list.
const ResourceKind* FindKind(const std::string& listElement)
{
    for (const ResourceKind& kind : kResourceKinds)
        if (listElement == kind.listElement)
            return &kind;
    return nullptr;
}
}  // namespace

CommodityManufacturingState::CommodityManufacturingState(std::ostream& out, ResourceMap* pResourceMap,
                                                         UnitConversionMap* pConversions, UnitNameSet* pUnitSet)
    : XmlImportState("vopr-extract"), mOut(out), mpResourceMap(pResourceMap), mpConversions(pConversions),
      mpUnitSet(pUnitSet)
{
    // A snapshot, not a reference: the resource states add to the unit map later, and OnEndElement
    // needs the difference.
    mUnitsBefore.insert(std::begin(kTimeUnits), std::end(kTimeUnits));
    for (const auto& unit : *mpUnitSet)
        mUnitsBefore.insert(unit.first);
}

void CommodityManufacturingState::OnStartElement()
{
    if (FindKind(CurrentElement()))
        (new CommodityResourceListState(CurrentElement(), mpResourceMap, mpConversions, mpUnitSet))
            ->Push(mpStatePath);
}

void CommodityManufacturingState::WriteUnitLines(const CommodityData& resource, const ItemUOM& conversion)
{
    // tav_ui refuses an empty commodity name and would abandon the whole model's load.
    if (resource.name.empty()) {
        ConnectorLog::Warning(1, "Time unit \"" + conversion.uom + "\" of resource \"" + resource.commodityId +
                                     "\" without a name skipped.");
        return;
    }
    // "Hours" is already the planning unit of these commodities and needs no line of its own.
    if (conversion.uom != "Hours")
        mOut << BuildAddUomToCommodityLine(resource, conversion) << '\n';
    // Only the unit name changes in the copy; item code and planning factor stay, and the line
    // builder derives the factor from the name.
    ItemUOM implied = conversion;
    auto write = [&](const char* unit) {
        implied.uom = unit;
        mOut << BuildAddUomToCommodityLine(resource, implied) << '\n';
    };
    // "Hours", "Minutes" and "Seconds" each end with a Minutes and a Seconds line: "Minutes"
    // writes its own line above and adds "Seconds" here. Another unit such as "Days" gets its own
    // line alone.
    if (conversion.uom == "Hours") {
        write("Minutes");
        write("Seconds");
    } else if (conversion.uom == "Minutes") {
        write("Seconds");
    } else if (conversion.uom == "Seconds") {
        write("Minutes");
    }
}

void CommodityManufacturingState::OnEndElement()
{
    if (!IsElement("vopr-extract"))
        return;
    // The commodity step declared the time units and the units it knew before these resources were
    // read: a unit only they use ("Days") is declared here, before the lines that name it.
    for (const auto& unit : *mpUnitSet)
        if (!mUnitsBefore.count(unit.first))
            mOut << BuildAddUomLine(unit.first) << '\n';
    for (const auto& [id, resource] : *mpResourceMap) {
        mOut << BuildAddCommodityLine(resource) << '\n';
        // Conversions are keyed by name, prefix and branch, so the match has to go by item code,
        // and one resource may own several entries.
        for (const auto& entry : *mpConversions)
            if (entry.second.itemCode == id)
                WriteUnitLines(resource, entry.second);
    }
    // Kept local, so this commodity is written but does not enter the shared resource map. Its
    // "Hours" conversion yields just the Minutes and Seconds lines.
    CommodityData allOfSet;
    allOfSet.commodityId = "AllofSet-Time";
    allOfSet.name = "AllofSet-Time";
    allOfSet.planningUom = "Hours";
    mOut << BuildAddCommodityLine(allOfSet) << '\n';
    WriteUnitLines(allOfSet, ItemUOM(allOfSet.commodityId, "Hours", "1", "1"));
    mOut.flush();
}

CommodityResourceListState::CommodityResourceListState(const std::string& listElement, ResourceMap* pResourceMap,
                                                       UnitConversionMap* pConversions, UnitNameSet* pUnitSet)
    : XmlImportState(listElement), mpResourceMap(pResourceMap), mpConversions(pConversions), mpUnitSet(pUnitSet)
{
    const ResourceKind* pKind = FindKind(listElement);
    // Guards the dereferences below; the root state creates this one only for names that FindKind
    // knows.
    REQUIRE(pKind);
    eachElement = pKind->eachElement;
    resourceKind = pKind->kind;
    typePrefix = pKind->typePrefix;
}

void CommodityResourceListState::OnStartElement()
{
    if (IsElement(eachElement))
        (new CommodityResourceEachState(eachElement, resourceKind, typePrefix, mpResourceMap, mpConversions,
                                        mpUnitSet))
            ->Push(mpStatePath);
}

CommodityResourceEachState::CommodityResourceEachState(const std::string& element, std::int32_t resourceKind,
                                                       const char* typePrefix, ResourceMap* pResourceMap,
                                                       UnitConversionMap* pConversions, UnitNameSet* pUnitSet)
    : XmlImportState(element), typePrefix(typePrefix), mpResourceMap(pResourceMap), mpConversions(pConversions),
      mpUnitSet(pUnitSet)
{
    resource.resourceKind = resourceKind;
}

void CommodityResourceEachState::OnEndElement()
{
    if (IsElement("resourceCode"))
        resource.commodityId = Text() + "-Time";

    if (IsElement("branchCode")) {
        branchCode = Text();
    } else if (IsElement("name")) {
        resource.name = Text() + "-Time";
        // The planning unit is set together with the name, so a resource without a name element
        // has neither.
        resource.planningUom = "Hours";
    } else if (IsElement("description")) {
        resource.description = Text();
    } else if (IsElement("timeUnitForCost")) {
        const std::string& c = ConnectorParameters::Instance().concatenator;
        // Built as soon as this element ends, so resourceCode, name and branchCode must come
        // before it. "Lathe" on branch "B1" gives "Lathe-Time" c "MA" c "B1", the key under which
        // NodeMachineState looks up the unit.
        const std::string key = resource.name + c + typePrefix + c + branchCode;
        std::string unit = Text();
        if (unit.empty()) {
            unit = "Hours";
            ConnectorLog::Warning(1, "Crew time \"" + resource.commodityId + "\" has undefined time unit, set to Hours.");
        }
        mpConversions->emplace(key, ItemUOM(resource.commodityId, unit, "1", "1"));
        mpUnitSet->emplace(unit, unit);
    } else if (IsElement(OwnElement())) {
        // The key has no branch or kind: a code used at several branches becomes one commodity,
        // with the name and description read first.
        mpResourceMap->emplace(resource.commodityId, resource);
    }
}

}  // namespace tav
