// The CommodityGroup package states: item groups with their member items (copied from the
// commodity map of the same command), written as "addcommoditygroup" and "addcommoditytogroup"
// lines at the end of the document.
#pragma once

#include "connector/parseStates/records.h"
#include "foundation/xml/xmlimportstate.h"

#include <map>
#include <ostream>
#include <string>

namespace tav {

using CommodityGroupMap = std::map<std::string, CommodityGroupData>;
using CommodityMap = std::map<std::string, CommodityData>;

class CommodityGroupState : public XmlImportState {
public:
    CommodityGroupState(std::ostream& out, CommodityGroupMap* pGroupMap, CommodityMap* pCommodityMap);
    void OnStartElement() override;
    void OnEndElement() override;

private:
    std::ostream& mOut;
    CommodityGroupMap* mpGroupMap;
    CommodityMap* mpCommodityMap;
};

class CommodityGroupListState : public XmlImportState {
public:
    CommodityGroupListState(CommodityGroupMap* pGroupMap, CommodityMap* pCommodityMap);
    void OnStartElement() override;

private:
    CommodityGroupMap* mpGroupMap;
    CommodityMap* mpCommodityMap;
};

class CommodityGroupEachState : public XmlImportState {
public:
    CommodityGroupEachState(CommodityGroupMap* pGroupMap, CommodityMap* pCommodityMap);
    void OnStartElement() override;
    void OnEndElement() override;

private:
    CommodityGroupMap* mpGroupMap;
    CommodityMap* mpCommodityMap;
    CommodityGroupData group;
};

// Appends the known items of one "members" element to the enclosing group's record.
class CommodityGroupMemberState : public XmlImportState {
public:
    CommodityGroupMemberState(CommodityMap* pCommodityMap, CommodityGroupData& rGroup);
    void OnEndElement() override;

private:
    CommodityMap* mpCommodityMap;
    CommodityGroupData& mrGroup;
};

}  // namespace tav
