// tav::Node naming and the constructors that set each kind's type prefix; shared line builders.
#include "connector/parseStates/nodes.h"

#include "connector/parseStates/cmdline.h"
#include "connector/parseStates/connectorparameters.h"

#include <cmath>

namespace tav {

// Forms the names and ids of the node kinds and builds the command lines and map symbols that
// several writers share. A constructor, or Reset for machines, sets the type prefix; Prefixed then
// puts it in front of the stored text whenever an id or name is asked for, so the stored fields
// stay as they were assigned. The concatenator is copied at construction, and a later change of
// the parameter does not reach existing nodes. The builders return text and leave writing it to
// the caller.
Node::Node() : concatenator(ConnectorParameters::Instance().concatenator) {}

// Applying it twice changes nothing: "B1" c "L7" becomes "MA" c "B1" c "L7", which already holds
// the marker and comes back as it is. An empty text gives the marker alone.
std::string Node::Prefixed(const std::string& text) const
{
    const std::string marker = typePrefix + concatenator;
    if (text.find(marker) != std::string::npos)
        return text;
    return marker + text;
}

std::string Node::GetIntegrationId() const
{
    return Prefixed(integrationId);
}

std::string Node::GetName() const
{
    return Prefixed(name);
}

// Adds no type prefix, and an empty part still leaves its concatenator, so the parts keep their
// positions.
std::string Node::Concatenate(const std::string& a, const std::string& b) const
{
    return a + concatenator + b;
}

std::string Node::Concatenate(const std::string& a, const std::string& b, const std::string& c) const
{
    return a + concatenator + b + concatenator + c;
}

std::string Node::Concatenate(const std::string& a, const std::string& b, const std::string& c,
                              const std::string& d) const
{
    return a + concatenator + b + concatenator + c + concatenator + d;
}

StorageNode::StorageNode()
{
    // The two-part prefix needs the concatenator, which the base constructor has already set at
    // this point.
    typePrefix = Concatenate("ST", "DC");
}

void StorageNode::Reset()
{
    integrationId.clear();
    name.clear();
    branchCode.clear();
    itemCode.clear();
    storageClass.clear();
    buckets.clear();
    value = 0;
}

MonitorNode::MonitorNode()
{
    typePrefix = Concatenate("MO", "DC_SC");
}

ControllerNode::ControllerNode()
{
    typePrefix = "CO";
}

ControllerSingleNode::ControllerSingleNode()
{
    typePrefix = "CS";
}

ProcessNode::ProcessNode()
{
    typePrefix = "PR";
}

DemandNode::DemandNode()
{
    typePrefix = "DM";
}

void DemandNode::Clear()
{
    integrationId.clear();
    name.clear();
    branchCode.clear();
    itemCode.clear();
    customerCode.clear();
    customerName.clear();
    buckets.clear();
}

DelayNode::DelayNode()
{
    typePrefix = "DL";
}

void MachineNode::Reset(std::uint32_t kind)
{
    integrationId.clear();
    branchCode.clear();
    itemCode.clear();
    calendar.clear();
    buckets.clear();
    // Premium is assumed until a bucket with an empty premiumCapacity clears the flag.
    isPremium = true;
    capacityConstraintStatus.clear();
    resourceKind = kind;
    // Indexed by kind, so the order must follow the Kind enum. The check against Tool keeps a
    // larger number from reading past the end.
    static const char* const prefixes[] = {"MA", "CR", "TL"};
    if (kind <= Tool)
        typePrefix = prefixes[kind];
}

SupplyNode::SupplyNode()
{
    typePrefix = "SU";
}

void SupplyNode::Reset()
{
    integrationId.clear();
    name.clear();
    branchCode.clear();
    itemCode.clear();
    supplierCode.clear();
    supplierName.clear();
    buckets.clear();
    latitude = "0.0";
    longitude = "0.0";
}

BatchNode::BatchNode()
{
    typePrefix = "BA";
}

}  // namespace tav

double RoundNonNegative(double value)
{
    // Written as a negated comparison so that NaN, for which every comparison is false, also gives
    // 0.
    if (!(value > 0))
        return 0;
    // Halves go up: 2.5 gives 3, 2.4 gives 2 and 0.4 gives 0.
    return std::floor(value + 0.5);
}

std::string BranchSymbolCode(const BranchRecord& branch)
{
    // Plant and PlantDC share a symbol; only BranchColor tells them apart on the map.
    if (branch.type == "Plant" || branch.type == "PlantDC")
        return "0";
    if (branch.type == "DC")
        return "1";
    return "5";
}

std::string BranchColor(const BranchRecord& branch)
{
    if (branch.type == "Plant")
        return "BLUE()";
    if (branch.type == "PlantDC")
        return "ORANGE()";
    if (branch.type == "DC")
        return "GREEN()";
    return "GRAY()";
}

std::string BuildAddUomLine(const std::string& unitName)
{
    CmdLine line = CmdLineBegin("addUom");
    return CmdLineText(CmdLineAddQuotedValue(line, unitName));
}

std::string BuildAddCommodityLine(const CommodityData& commodity)
{
    CmdLine line = CmdLineBegin("addcommodity");
    CmdLineAddTaggedValue(line, "name", commodity.name);
    CmdLineAddTaggedValue(line, "commodityId", commodity.commodityId);
    CmdLineAddTaggedValue(line, "description", commodity.description);
    CmdLineAddTaggedValue(line, "planningUom", commodity.planningUom);
    return CmdLineText(line);
}

std::string BuildAddUomToCommodityLine(const CommodityData& commodity, const tav::ItemUOM& conversion)
{
    // Counts units per hour, the planning unit of the time commodities: 60 minutes or 3600 seconds
    // make one hour.
    const double factor = conversion.uom == "Minutes" ? 60.0 : conversion.uom == "Seconds" ? 3600.0 : 1.0;
    CmdLine line = CmdLineBegin("addUomToCommodity");
    CmdLineAddTaggedValue(line, "commodityName", commodity.name);
    CmdLineAddTaggedValue(line, "commodityId", commodity.commodityId);
    CmdLineAddTaggedValue(line, "uom", conversion.uom);
    CmdLineAddTaggedValue(line, "planningFactor", conversion.planningFactor);
    CmdLineAddTaggedValue(line, "uomFactor", factor);
    return CmdLineText(line);
}

std::string BuildCommodityGroupLines(const CommodityGroupData& group)
{
    // One text holds several lines: the group comes first, then a line per member in list order,
    // so the group is declared before a member names it. An empty group gives the first line
    // alone.
    CmdLine lines = CmdLineBegin("addcommoditygroup");
    CmdLineAddQuotedValue(lines, group.name);
    CmdLineAddQuotedValue(lines, group.description);
    for (const CommodityData& member : group.members) {
        CmdLine memberLine = CmdLineBegin("addcommoditytogroup");
        // These values carry no tags, so their order is their meaning: member name, group name,
        // member id.
        CmdLineAddQuotedValue(memberLine, member.name);
        CmdLineAddQuotedValue(memberLine, group.name);
        CmdLineAddQuotedValue(memberLine, member.commodityId);
        CmdLineAppendLine(lines, memberLine);
    }
    return CmdLineText(lines);
}
