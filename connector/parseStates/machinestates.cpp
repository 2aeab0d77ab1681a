// Machine package states: reading machines, crews and tools into resource nodes, and writing their
// standard and premium capacity nodes, block sets and utilization reports.
#include "connector/parseStates/machinestates.h"

#include "connector/parseStates/blockregistry.h"
#include "connector/parseStates/connectorparameters.h"
#include "foundation/util/connectorlog.h"

namespace tav {

namespace {
// Reads machine, crew and tool elements into a shared node map, then writes the model command
// lines for the whole map when vopr-extract ends. The root state pushes a list state, which pushes
// a state per resource, which pushes the bucket states; those fill the resource state's node
// through a pointer, and the resource's end tag copies that node into the map. Writing goes
// through the map in key order and collects the block sets and kinds seen on the way, so blocks
// and reports have to follow it. Unit conversions must be in the item unit map by then.
std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

bool MachineStartsWith(const std::string& text, const char* prefix)
{
    // With start position 0, rfind can match only at the very beginning, so the rest of the text
    // is not searched.
    return text.rfind(prefix, 0) == 0;
}

// The list element of each resource kind and the child element it takes.
struct ResourceList {
    const char* listElement;
    const char* eachElement;
};

// Shared by the root state, which recognises the lists, and by MachineListState, which looks up
// the child name; a new kind needs a row here and a kind in MachineNode.
const ResourceList kResourceLists[] = {
    {"machineList", "machine"},
    {"crewList", "crew"},
    {"toolList", "tool"},
};
}  // namespace

NodeMachineState::NodeMachineState(std::ostream& out, MachineNodeMap& machineNodeMap,
                                   const std::map<std::string, BranchRecord>& branchMap,
                                   const std::map<std::string, ItemUOM>& itemUomMap, const NameHandler& nameHandler,
                                   const ReportNameMap& reportNameMap, const PeriodHorizon& horizon)
    : XmlImportState("vopr-extract"), mOut(out), mMachineNodeMap(machineNodeMap), mBranchMap(branchMap),
      mItemUomMap(itemUomMap), mNameHandler(nameHandler), mReportNameMap(reportNameMap), horizon(horizon),
      concatenator(ConnectorParameters::Instance().concatenator)
{
}

void NodeMachineState::OnStartElement()
{
    for (const ResourceList& list : kResourceLists)
        if (IsElement(list.listElement))
            (new MachineListState(list.listElement, mMachineNodeMap))->Push(mpStatePath);
}

// Expects an id as GetIntegrationId forms it, with the type prefix in front. The names returned
// are also the type value on the node lines and the stem of the block set name.
std::string NodeMachineState::ResourceTypeName(const std::string& integrationId)
{
    if (MachineStartsWith(integrationId, "MA"))
        return "Machine";
    if (MachineStartsWith(integrationId, "CR"))
        return "Crew";
    if (MachineStartsWith(integrationId, "TL"))
        return "Tool";
    return {};
}

// Only a completely read horizon loses its last boundary: with 3 periods expected and 3 read it is
// dropped, with 2 read all boundaries are returned.
std::vector<std::string> NodeMachineState::DefaultPeriods() const
{
    std::vector<std::string> periods = horizon.Boundaries();
    // A complete horizon ends with the end of its last period, which is no period of the model.
    if (!periods.empty() && horizon.periodsRead >= horizon.expectedPeriods)
        periods.pop_back();
    return periods;
}

void NodeMachineState::OnEndElement()
{
    // End tags of other elements can arrive here too; only the root's end means that every list
    // has been read.
    if (!IsElement("vopr-extract"))
        return;
    std::int32_t positioned = 0;
    // Maps block set name to branch code. Being a map, it yields one block per branch and type
    // however many resources share it.
    std::map<std::string, std::string> blockSets;
    for (auto& [key, resource] : mMachineNodeMap)
        WriteResource(resource, positioned, blockSets);
    for (const auto& [blockSet, branchCode] : blockSets)
        WriteBlock(blockSet, branchCode);
    // The flags are set by WriteResource, so they hold their final value only after the loop
    // above. Tools set no flag and add no report.
    if (sawMachine)
        WriteReport("Machine Utilization");
    if (sawCrew)
        WriteReport("Labor Utilization");
    mOut.flush();
}

void NodeMachineState::WriteResource(MachineNode& resource, std::int32_t& positioned,
                                     std::map<std::string, std::string>& blockSets)
{
    const std::string& c = concatenator;
    if (resource.resourceKind == MachineNode::Machine)
        sawMachine = true;
    else if (resource.resourceKind == MachineNode::Crew)
        sawCrew = true;

    const std::string id = resource.GetIntegrationId();
    const std::string type = ResourceTypeName(id);
    const std::string commodity = mNameHandler.CommodityName(resource.itemCode);
    const std::string branch = mNameHandler.BranchName(resource.branchCode);
    // Resource item codes end in "-Time"; cutting five characters turns "Lathe-Time" into "Lathe"
    // for the node name. The find also guarantees at least five characters, so the subtraction
    // cannot wrap around.
    std::string shortName = commodity;
    if (commodity.find("-Time") != std::string::npos)
        shortName.resize(commodity.size() - 5);
    // Stores the name in the shared map's node, not in a copy. GetName then adds the prefix:
    // branch "Reno" and "Lathe" give "MA" c "Reno" c "Lathe", and the two nodes append "STD" and
    // "PREM".
    resource.name = branch + c + shortName;
    const std::string name = resource.GetName();
    const std::string standardName = name + c + "STD", standardId = id + c + "STD";
    const std::string premiumName = name + c + "PREM", premiumId = id + c + "PREM";

    const char* unitPrefix = type == "Crew" ? "CR" : type == "Machine" ? "MA" : "TL";
    // The key must have the layout that CommodityResourceEachState uses for its conversions:
    // commodity name, type prefix, branch code. Without a match the unit stays empty and the uom
    // tags below are left out.
    const auto conversion = mItemUomMap.find(commodity + c + unitPrefix + c + resource.branchCode);
    const std::string unit = conversion == mItemUomMap.end() ? std::string() : conversion->second.uom;
    // A relaxed resource gets an infinite maximum on its standard and its premium lines, whatever
    // capacity its buckets hold.
    const bool relaxed = resource.capacityConstraintStatus == "relaxed";

    // Default buckets are added to the node in the shared map and so stay there after writing.
    // They carry only a period; the other values are those of a new BucketData.
    if (resource.buckets.empty()) {
        for (const std::string& period : DefaultPeriods()) {
            BucketData bucket;
            bucket.SetPeriod(period);
            resource.buckets.push_back(bucket);
        }
    }

    const bool constantBuckets = ConnectorParameters::Instance().useConstantBuckets;
    // Unit and position go only on the first line of each node. The flag is cleared after both the
    // standard and the premium line, so that both nodes receive them.
    bool first = true;
    for (const BucketData& bucket : resource.buckets) {
        // Captures by reference, which is sound because it is called within the same iteration,
        // while bucket and first still have the values meant for this line.
        auto nodeLine = [&](const std::string& nodeName, const std::string& nodeId, double max, double cost,
                            std::int32_t y) {
            CmdLine line = CmdLineBegin("addnode");
            CmdLineAddTaggedValue(line, "type", type);
            CmdLineAddTaggedValue(line, "name", nodeName);
            CmdLineAddTaggedValue(line, "integrationId", nodeId);
            CmdLineAddTaggedValue(line, "Category", "Manufacturing");
            CmdLineAddTaggedValue(line, "max", relaxed ? BucketData::kInfinity : max);
            CmdLineAddTaggedValue(line, "cost", cost);
            if (first) {
                if (!unit.empty())
                    CmdLineAddTaggedValue(line, "uom", unit);
                CmdLineAddTaggedValue(line, "x", std::int32_t{1500});
                CmdLineAddTaggedValue(line, "y", y);
            }
            CmdLineAddTaggedValue(line, "overcost", 10000.0);
            if (!constantBuckets)
                CmdLineAddTaggedValue(line, "period", bucket.Period());
            WriteLine(line);
        };
        // Each resource takes a band 50 high: with positioned at 2 the standard node lies at y 110
        // and the premium node at y 140.
        nodeLine(standardName, standardId, bucket.Maximum(), bucket.Cost(), 50 * positioned + 10);
        // The flag belongs to the whole resource: one bucket with an empty premiumCapacity
        // suppresses the premium lines of all its periods.
        if (resource.isPremium)
            nodeLine(premiumName, premiumId, bucket.PremiumCapacity(), bucket.premiumCost, 50 * positioned + 40);
        // Counts once per resource, after both positions have been computed from the old value, so
        // the two nodes share one band.
        if (first)
            ++positioned;
        first = false;
        // Constant buckets mean one line per node without a period tag, so the first bucket stands
        // for the whole horizon.
        if (constantBuckets)
            break;
    }

    // Attaches and set memberships hold for a node as a whole, so they are written once after the
    // bucket loop and not per period.
    auto attach = [&](const std::string& nodeName, const std::string& nodeId) {
        CmdLine line = CmdLineBegin("addattach");
        CmdLineAddTaggedValue(line, "node", nodeName);
        CmdLineAddTaggedValue(line, "integrationId", nodeId);
        CmdLineAddTaggedValue(line, "commodity", commodity);
        CmdLineAddTaggedValue(line, "commodityId", resource.itemCode);
        if (!unit.empty())
            CmdLineAddTaggedValue(line, "uom", unit);
        CmdLineAddTaggedValue(line, "in", false);
        WriteLine(line);
    };
    attach(standardName, standardId);
    if (resource.isPremium)
        attach(premiumName, premiumId);

    // Branch "Reno" with machines gives "BL" c "MF" c "Reno" c "Machines"; the "s" makes the
    // plural of the type name.
    const std::string blockSet = "BL" + c + "MF" + c + branch + c + type + "s";
    WriteLine(CmdLineAddQuotedValue(CmdLineAddQuotedValue(CmdLineAddQuotedValue(CmdLineBegin("addnodetoset"),
                                                                                  blockSet),
                                                            standardName),
                                      standardId));
    if (resource.isPremium)
        WriteLine(CmdLineAddQuotedValue(
            CmdLineAddQuotedValue(CmdLineAddQuotedValue(CmdLineBegin("addnodetoset"), blockSet), premiumName),
            premiumId));
    // emplace keeps the branch code of the first resource that named this set; later ones change
    // nothing.
    blockSets.emplace(blockSet, resource.branchCode);
}

// Runs once per block set. A branch with both machines and crews therefore passes the same branch
// block to the registry twice, each time before its own block is added to that set.
void NodeMachineState::WriteBlock(const std::string& blockSet, const std::string& branchCode)
{
    const std::string& c = concatenator;
    const std::string branchBlock = "BL" + c + "MF" + c + mNameHandler.BranchName(branchCode);
    WriteLine(CmdLineAddQuotedValue(CmdLineBegin("blockset"), blockSet));
    CmdLine line = CmdLineBegin("addnode");
    CmdLineAddTaggedValue(line, "type", "Block");
    CmdLineAddTaggedValue(line, "name", blockSet);
    CmdLineAddTaggedValue(line, "Category", "Manufacturing");
    CmdLineAddTaggedValue(line, "isLocation", "false");
    const auto branch = mBranchMap.find(branchCode);
    if (branch != mBranchMap.end()) {
        CmdLineAddTaggedValue(line, "mapx", branch->second.longitude);
        CmdLineAddTaggedValue(line, "mapy", branch->second.latitude);
        CmdLineAddTaggedValue(line, "symbol", BranchSymbolCode(branch->second));
        CmdLineAddTaggedValue(line, "mapnodecolor", BranchColor(branch->second));
    } else {
        CmdLineAddTaggedValue(line, "mapx", "0");
        CmdLineAddTaggedValue(line, "mapy", "0");
        CmdLineAddTaggedValue(line, "symbol", std::int32_t{0});
        CmdLineAddTaggedValue(line, "mapnodecolor", "GRAY()");
    }
    WriteLine(line);
    BlockRegistry::Instance().AddToGroup0(branchBlock, branchCode);
    WriteLine(CmdLineAddQuotedValue(CmdLineAddQuotedValue(CmdLineBegin("addnodetoset"), branchBlock), blockSet));
}

void NodeMachineState::WriteReport(const std::string& report)
{
    // The report map is searched by the title plus ".smt", while the title itself is what is
    // displayed. "$QORBHOME" goes into the line as it stands; nothing here expands it.
    const std::string file = ForecastState::ReportFileForStorageType(mReportNameMap, report + ".smt");
    CmdLine line = CmdLineBegin("addreporttogroup");
    CmdLineAddTaggedValue(line, "reportname", "$QORBHOME/reports/integration/" + file);
    CmdLineAddTaggedValue(line, "displayName", report);
    CmdLineAddTaggedValue(line, "group", "Manufacturing");
    CmdLineAddTaggedValue(line, "active", "false");
    WriteLine(line);
}

// Takes the child name from the table row of the list. A list name outside the table would leave
// it empty, but NodeMachineState passes only names from that table.
MachineListState::MachineListState(const std::string& listElement, MachineNodeMap& machineNodeMap)
    : XmlImportState(listElement), mMachineNodeMap(machineNodeMap)
{
    for (const ResourceList& list : kResourceLists)
        if (listElement == list.listElement)
            eachElement = list.eachElement;
}

void MachineListState::OnStartElement()
{
    if (IsElement(eachElement))
        (new MachineEachState(eachElement, mMachineNodeMap))->Push(mpStatePath);
}

MachineEachState::MachineEachState(const std::string& element, MachineNodeMap& machineNodeMap)
    : XmlImportState(element), mMachineNodeMap(machineNodeMap)
{
    // A new MachineNode has no type prefix; Reset must run before GetIntegrationId, or the map key
    // would lack "MA", "CR" or "TL".
    node.Reset(element == "machine" ? MachineNode::Machine : element == "crew" ? MachineNode::Crew : MachineNode::Tool);
}

void MachineEachState::OnStartElement()
{
    if (IsElement("bucketList"))
        (new MachineBucketListState(&node))->Push(mpStatePath);
}

void MachineEachState::OnEndElement()
{
    if (IsElement("resourceCode")) {
        resourceCode = Text();
        // Gives the same text as the commodityId of the time commodity, which is what links the
        // node's attach line to that commodity.
        node.itemCode = resourceCode + "-Time";
    } else if (IsElement("capacityConstraintStatus")) {
        node.capacityConstraintStatus = Text();
    } else if (IsElement("branchCode")) {
        branchCode = Text();
        node.branchCode = branchCode;
    } else if (IsElement("calendar")) {
        node.calendar = Text();
    } else if (IsElement(OwnElement())) {
        // Built at the end tag so that branchCode and resourceCode may come in either order.
        // Branch "B1" and machine "L7" give "B1" c "L7", entered under the key "MA" c "B1" c "L7".
        node.integrationId = branchCode + node.concatenator + resourceCode;
        // The first resource read under a key wins.
        mMachineNodeMap.emplace(node.GetIntegrationId(), node);
    }
}

MachineBucketListState::MachineBucketListState(MachineNode* pNode) : XmlImportState("bucketList"), mpNode(pNode) {}

void MachineBucketListState::OnStartElement()
{
    if (!IsElement("bucket"))
        return;
    startDate = XmlGetRequiredAttribute(Attributes(), "startDate");
    (new MachineEachPeriodState(mpNode, startDate))->Push(mpStatePath);
}

MachineEachPeriodState::MachineEachPeriodState(MachineNode* pNode, const std::string& startDate)
    : XmlImportState("bucket"), mpNode(pNode)
{
    // The period comes from the start tag's attribute, so it is already set when the warnings
    // below name it.
    bucket.SetPeriod(startDate);
}

void MachineEachPeriodState::OnEndElement()
{
    if (IsElement("availableCapacity")) {
        // An empty value leaves the bucket's initial maximum in place and is reported, whereas a
        // missing element passes without a warning.
        if (Text().empty())
            ConnectorLog::Warning(1, "Resource availableCapacity in period " + Quoted(bucket.Period()) + " is empty.");
        else
            bucket.SetMaximum(TextAsDouble());
    } else if (IsElement("premiumCapacity")) {
        if (Text().empty())
            mpNode->isPremium = false;
        else
            bucket.SetPremiumCapacity(TextAsDouble());
    } else if (IsElement("operatingCost")) {
        if (Text().empty())
            ConnectorLog::Warning(1, "Resource operatingCost in period " + Quoted(bucket.Period()) + " is empty.");
        else
            bucket.SetCost(TextAsDouble());
    } else if (IsElement("premiumCost")) {
        if (!Text().empty())
            bucket.premiumCost = TextAsDouble();
    } else if (IsElement("bucket")) {
        // Buckets keep document order, and the first one appended is the one whose lines carry
        // unit and position.
        mpNode->buckets.push_back(bucket);
    }
}

}  // namespace tav
