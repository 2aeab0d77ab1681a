// Commodity group states: reading groups and members, writing the group lines.
#include "connector/parseStates/commoditygroupstates.h"

#include "connector/parseStates/nodes.h"

namespace tav {

// Collects item groups into the group map and writes their lines only when the package element
// ends. The group state owns the group being built, and the member state appends to it by
// reference, so the group state must outlive it. Members are found by code in the commodity map,
// which therefore has to be filled before the groups are read.
CommodityGroupState::CommodityGroupState(std::ostream& out, CommodityGroupMap* pGroupMap,
                                         CommodityMap* pCommodityMap)
    : XmlImportState("vopr-extract"), mOut(out), mpGroupMap(pGroupMap), mpCommodityMap(pCommodityMap)
{
}

void CommodityGroupState::OnStartElement()
{
    if (IsElement("itemGroupList"))
        (new CommodityGroupListState(mpGroupMap, mpCommodityMap))->Push(mpStatePath);
}

void CommodityGroupState::OnEndElement()
{
    if (!IsElement("vopr-extract"))
        return;
    // Writes every group the map holds, including any that were in it before this package was
    // read.
    for (const auto& entry : *mpGroupMap)
        mOut << BuildCommodityGroupLines(entry.second) << std::endl;
}

CommodityGroupListState::CommodityGroupListState(CommodityGroupMap* pGroupMap, CommodityMap* pCommodityMap)
    : XmlImportState("itemGroupList"), mpGroupMap(pGroupMap), mpCommodityMap(pCommodityMap)
{
}

void CommodityGroupListState::OnStartElement()
{
    if (IsElement("itemGroup"))
        (new CommodityGroupEachState(mpGroupMap, mpCommodityMap))->Push(mpStatePath);
}

CommodityGroupEachState::CommodityGroupEachState(CommodityGroupMap* pGroupMap, CommodityMap* pCommodityMap)
    : XmlImportState("itemGroup"), mpGroupMap(pGroupMap), mpCommodityMap(pCommodityMap)
{
}

void CommodityGroupEachState::OnStartElement()
{
    // Every "members" element gets a state of its own, but they all append to the same group.
    if (IsElement("members"))
        (new CommodityGroupMemberState(mpCommodityMap, group))->Push(mpStatePath);
}

void CommodityGroupEachState::OnEndElement()
{
    // Name, description and members may come in any order, since the group is copied into the map
    // only at its own end tag.
    if (IsElement("name"))
        group.name = Text();
    else if (IsElement("description"))
        group.description = Text();
    else if (IsElement("itemGroup"))
        mpGroupMap->emplace(group.name, group);
}

CommodityGroupMemberState::CommodityGroupMemberState(CommodityMap* pCommodityMap, CommodityGroupData& rGroup)
    : XmlImportState("members"), mpCommodityMap(pCommodityMap), mrGroup(rGroup)
{
}

void CommodityGroupMemberState::OnEndElement()
{
    if (!IsElement("itemCode"))
        return;
    const auto found = mpCommodityMap->find(Text());
    // A code without a commodity is left out without a message, and a code listed twice adds its
    // commodity twice.
    if (found != mpCommodityMap->end())
        mrGroup.members.push_back(found->second);
}

}  // namespace tav
