// The Commodity package states: every "item" of the "itemList" becomes a CommodityData record in
// the translator's commodity map, its units go into the unit set, and at the end of the document
// the "addUom" and "addcommodity" lines are written.
#pragma once

#include "connector/parseStates/records.h"
#include "foundation/xml/xmlimportstate.h"

#include <map>
#include <ostream>
#include <string>

namespace tav {

using CommodityMap = std::map<std::string, CommodityData>;
using UnitSet = std::map<std::string, std::string>;

class CommodityState : public XmlImportState {
public:
    CommodityState(std::ostream& out, CommodityMap* pCommodityMap, UnitSet* pUnitSet);
    void OnStartElement() override;
    // At the end of "vopr-extract": units, then items; no items ends the process with status -1.
    void OnEndElement() override;

private:
    std::ostream& mOut;
    CommodityMap* mpCommodityMap;
    UnitSet* mpUnitSet;
};

class CommodityListState : public XmlImportState {
public:
    CommodityListState(CommodityMap* pCommodityMap, UnitSet* pUnitSet);
    void OnStartElement() override;

private:
    CommodityMap* mpCommodityMap;
    UnitSet* mpUnitSet;
};

class CommodityEachState : public XmlImportState {
public:
    CommodityEachState(CommodityMap* pCommodityMap, UnitSet* pUnitSet);
    void OnEndElement() override;

private:
    void RegisterUnit(const std::string& unit);

    CommodityMap* mpCommodityMap;
    UnitSet* mpUnitSet;
    CommodityData commodity;
};

}  // namespace tav
