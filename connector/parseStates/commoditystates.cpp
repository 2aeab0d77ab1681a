// Commodity states: reading items and units, writing the unit and item lines.
#include "connector/parseStates/commoditystates.h"

#include "connector/parseStates/blockregistry.h"
#include "connector/parseStates/nodes.h"
#include "foundation/util/connectorlog.h"
#include "foundation/util/kefexception.h"

#include <iostream>
#include <utility>

namespace tav {

// Turns the items of an extract into unit and item lines. CommodityState pushes a
// CommodityListState at "itemList", and that pushes a fresh CommodityEachState for an "item",
// which fills one record from the child elements. The three share the caller's two maps through
// plain pointers, so both maps must outlive the states. No line goes out before "vopr-extract"
// ends, because the units are known only after the items have been read.
CommodityState::CommodityState(std::ostream& out, CommodityMap* pCommodityMap, UnitSet* pUnitSet)
    : XmlImportState("vopr-extract"), mOut(out), mpCommodityMap(pCommodityMap), mpUnitSet(pUnitSet)
{
}

void CommodityState::OnStartElement()
{
    if (IsElement("itemList"))
        (new CommodityListState(mpCommodityMap, mpUnitSet))->Push(mpStatePath);
}

void CommodityState::OnEndElement()
{
    if (!IsElement("vopr-extract"))
        return;
    // Units go out before the items that refer to them. The set is a sorted map, so a unit used by
    // many items gives one line, in key order.
    for (const auto& unit : *mpUnitSet)
        mOut << BuildAddUomLine(unit.first) << std::endl;
    if (mpCommodityMap->empty()) {
        ConnectorLog::Error(1, "No items found in the Commodity Map.");
        ConnectorLog::Error(1, "Aborting refresh.");
        // The process ends with -1 (status 255), which batch callers read.
        std::cerr << "No items found in the Commodity Map. Aborting refresh." << std::endl;
        ExitClosingOutputFiles(-1);
    }
    for (const auto& item : *mpCommodityMap)
        mOut << BuildAddCommodityLine(item.second) << std::endl;
}

CommodityListState::CommodityListState(CommodityMap* pCommodityMap, UnitSet* pUnitSet)
    : XmlImportState("itemList"), mpCommodityMap(pCommodityMap), mpUnitSet(pUnitSet)
{
}

void CommodityListState::OnStartElement()
{
    if (IsElement("item"))
        (new CommodityEachState(mpCommodityMap, mpUnitSet))->Push(mpStatePath);
}

CommodityEachState::CommodityEachState(CommodityMap* pCommodityMap, UnitSet* pUnitSet)
    : XmlImportState("item"), mpCommodityMap(pCommodityMap), mpUnitSet(pUnitSet)
{
}

void CommodityEachState::RegisterUnit(const std::string& unit)
{
    // A blank unit must not become an addUom line. emplace leaves an existing entry alone, so "KG"
    // on ten items is kept once.
    if (!unit.empty())
        mpUnitSet->emplace(unit, unit);
}

void CommodityEachState::OnEndElement()
{
    if (IsElement("itemCode")) {
        commodity.commodityId = Text();
    } else if (IsElement("itemName")) {
        commodity.name = Text();
    } else if (IsElement("description")) {
        commodity.description = Text();
    } else if (IsElement("weight")) {
        commodity.weight = Text();
    } else if (IsElement("volume")) {
        commodity.volume = Text();
    } else if (IsElement("planningUom")) {
        commodity.planningUom = Text();
        RegisterUnit(commodity.planningUom);
    } else if (IsElement("shippingUom")) {
        commodity.shippingUom = Text();
        RegisterUnit(commodity.shippingUom);
    } else if (IsElement("weightUom")) {
        commodity.weightUom = Text();
        RegisterUnit(commodity.weightUom);
    } else if (IsElement("volumeUom")) {
        commodity.volumeUom = Text();
        RegisterUnit(commodity.volumeUom);
    } else if (IsElement("item")) {
        // The state ends with its item: the record moves into the map.
        const std::string code = commodity.commodityId;
        // With a repeated itemCode emplace keeps the first record, though the units of the later
        // one are already registered. The key is a separate copy, so it does not depend on the
        // record being moved in the same call.
        mpCommodityMap->emplace(code, std::move(commodity));
    }
}

}  // namespace tav
