// The preprocessing pass of the process package: routing tables into the translator, one Process
// node line per branch routing.
#include "connector/parseStates/preprocessstates.h"

#include "connector/parseStates/cmdline.h"
#include "connector/parseStates/connectorparameters.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace tav {

namespace {
// Returns a reference to the parameter object's own text, so the value in force at the time of the
// call is used.
const std::string& Concatenator()
{
    return ConnectorParameters::Instance().concatenator;
}
}  // namespace

// The tables are held by reference and filled in place by the nested states, so the caller's maps
// must outlive this state and keep the results after it.
PreProcessState::PreProcessState(std::ostream& out, ProcessNodeMap& processNodes,
                                 RoutingOperationSetMap& routingOperationSets,
                                 BranchOperationSetMap& branchOperationSets, RoutingNameMap& routingNames,
                                 OperationRoutingMap& operationRoutings, RoutingTimeMap& routingTimes,
                                 const NameHandler& nameHandler)
    : XmlImportState("vopr-extract"), mOut(out), mProcessNodes(processNodes),
      mRoutingOperationSets(routingOperationSets), mBranchOperationSets(branchOperationSets),
      mRoutingNames(routingNames), mOperationRoutings(operationRoutings), mRoutingTimes(routingTimes),
      mNameHandler(nameHandler)
{
}

// Each list fills its own tables and nothing is joined here, so the three lists may come in any
// order in the document.
void PreProcessState::OnStartElement()
{
    if (IsElement("branchRoutingList"))
        (new BranchRoutingListState(mProcessNodes))->Push(mpStatePath);
    else if (IsElement("routingList"))
        (new RoutingListState(mRoutingOperationSets, mRoutingNames, mOperationRoutings, mRoutingTimes))
            ->Push(mpStatePath);
    else if (IsElement("branchOperationSetList"))
        (new BranchOperationSetListState(mBranchOperationSets))->Push(mpStatePath);
}

void PreProcessState::OnEndElement()
{
    // Names are resolved only at the end of the root element, because a branch routing may be read
    // before the routing that gives its name.
    if (!IsElement("vopr-extract"))
        return;
    const std::string c = Concatenator();
    std::int32_t y = 10;
    // The node is taken by reference, so routingName and name stay in the shared map for the later
    // pass. The y positions follow the map's iteration order, which need not be the document's.
    for (auto& [key, node] : mProcessNodes) {
        const auto name = mRoutingNames.find(node.routingCode);
        // A routing code that no routing element named stands in as its own name.
        node.routingName = name == mRoutingNames.end() ? node.routingCode : name->second;
        node.name = mNameHandler.BranchName(node.branchCode) + c + node.routingName;
        CmdLine line = CmdLineBegin("addnode");
        CmdLineAddTaggedValue(line, "type", "Process");
        CmdLineAddTaggedValue(line, "name", node.GetName());
        CmdLineAddTaggedValue(line, "integrationId", node.GetIntegrationId());
        CmdLineAddTaggedValue(line, "Category", "Manufacturing");
        CmdLineAddTaggedValue(line, "x", "750");
        CmdLineAddTaggedValue(line, "y", y);
        CmdLineWrite(line, mOut);
        y += 30;
    }
}

BranchRoutingListState::BranchRoutingListState(ProcessNodeMap& processNodes)
    : XmlImportState("branchRoutingList"), mProcessNodes(processNodes)
{
}

// Each branch routing gets a new state with a fresh node, so a code missing from one can't be
// filled by the one before.
void BranchRoutingListState::OnStartElement()
{
    if (IsElement("branchRouting"))
        (new BranchRoutingEachState(mProcessNodes))->Push(mpStatePath);
}

BranchRoutingEachState::BranchRoutingEachState(ProcessNodeMap& processNodes)
    : XmlImportState("branchRouting"), mProcessNodes(processNodes)
{
}

void BranchRoutingEachState::OnEndElement()
{
    if (IsElement("routingCode")) {
        node.routingCode = Text();
    } else if (IsElement("branchCode")) {
        node.branchCode = Text();
    } else if (IsElement("branchRouting")) {
        // Child elements close before their parent, so both codes have been read here. The id has
        // to be set before the next line, which takes the map key from the node.
        node.integrationId = node.branchCode + Concatenator() + node.routingCode;
        mProcessNodes.emplace(node.GetIntegrationId(), node);
    }
}

RoutingListState::RoutingListState(RoutingOperationSetMap& routingOperationSets, RoutingNameMap& routingNames,
                                   OperationRoutingMap& operationRoutings, RoutingTimeMap& routingTimes)
    : XmlImportState("routingList"), mRoutingOperationSets(routingOperationSets), mRoutingNames(routingNames),
      mOperationRoutings(operationRoutings), mRoutingTimes(routingTimes)
{
}

// A new state per routing also starts the move, queue and setup times at 0 again; they carry over
// between the relations of one routing, not between routings.
void RoutingListState::OnStartElement()
{
    if (IsElement("routing"))
        (new RoutingEachState(mRoutingOperationSets, mRoutingNames, mOperationRoutings, mRoutingTimes))
            ->Push(mpStatePath);
}

RoutingEachState::RoutingEachState(RoutingOperationSetMap& routingOperationSets, RoutingNameMap& routingNames,
                                   OperationRoutingMap& operationRoutings, RoutingTimeMap& routingTimes)
    : XmlImportState("routing"), mRoutingOperationSets(routingOperationSets), mRoutingNames(routingNames),
      mOperationRoutings(operationRoutings), mRoutingTimes(routingTimes)
{
}

// The nested state gets a copy of routingCode as it is now, so the code must stand before the
// operation set list in the document.
void RoutingEachState::OnStartElement()
{
    if (IsElement("operationSetList"))
        (new OperationSetListState(mRoutingOperationSets, mOperationRoutings, routingCode))->Push(mpStatePath);
}

// Goes through all sets filed under the routing and notes each code separately, so their order
// doesn't matter and one entry satisfies both when the codes are equal. With sets 10 and 20 read,
// the pair 20, 10 is true and 10, 30 is false.
bool RoutingEachState::HasOperationSets(const std::string& routing, const std::string& first,
                                        const std::string& second) const
{
    bool firstFound = false;
    bool secondFound = false;
    const auto [begin, end] = mRoutingOperationSets.equal_range(routing);
    for (auto entry = begin; entry != end; ++entry) {
        firstFound = firstFound || entry->second.second == first;
        secondFound = secondFound || entry->second.second == second;
    }
    return firstFound && secondFound;
}

void RoutingEachState::OnEndElement()
{
    if (IsElement("routingCode")) {
        routingCode = Text();
    } else if (IsElement("routingName")) {
        routingName = Text();
    } else if (IsElement("firstOperationSetCode")) {
        firstOperationSetCode = Text();
    } else if (IsElement("secondOperationSetCode")) {
        secondOperationSetCode = Text();
    } else if (IsElement("moveTime")) {
        // An empty element is treated like a missing one: the earlier time stays and no number is
        // parsed.
        if (!Text().empty())
            moveTime = TextAsDouble();
    } else if (IsElement("queueTime")) {
        if (!Text().empty())
            queueTime = TextAsDouble();
    } else if (IsElement("setupTime")) {
        if (!Text().empty())
            setupTime = TextAsDouble();
    } else if (IsElement("temporalRelation")) {
        // A relation counts only when both its sets are already in the table, so the routing's
        // operation sets must be read first; otherwise its time is left out without an error.
        if (HasOperationSets(routingCode, firstOperationSetCode, secondOperationSetCode)) {
            totalTime = queueTime + moveTime + setupTime;
            // The sum starts at 0 on the routing's first counted relation. Queue 2, move 1 and
            // setup 0.5 add 3.5; a second relation giving only queue 4 reuses the other two and
            // adds 5.5, for 9 in total. A routing with no counted relation gets no entry.
            mRoutingTimes[routingCode] += totalTime;
        }
    } else if (IsElement("routing")) {
        // With the code as fallback, every routing that closes here offers a name that is empty
        // only if its code is empty too.
        if (routingName.empty())
            routingName = routingCode;
        mRoutingNames.emplace(routingCode, routingName);
    }
}

// In the initializer, the routingCode inside the move is the parameter, which hides the member of
// the same name; the copy made for the call is moved into the member.
OperationSetListState::OperationSetListState(RoutingOperationSetMap& routingOperationSets,
                                             OperationRoutingMap& operationRoutings, std::string routingCode)
    : XmlImportState("operationSetList"), mRoutingOperationSets(routingOperationSets),
      mOperationRoutings(operationRoutings), routingCode(std::move(routingCode))
{
}

// The code is copied, not moved, into each nested state, because the next operation set of the
// same routing needs it again.
void OperationSetListState::OnStartElement()
{
    if (IsElement("operationSet"))
        (new OperationSetEachState(mRoutingOperationSets, routingCode, mOperationRoutings))->Push(mpStatePath);
}

OperationSetEachState::OperationSetEachState(RoutingOperationSetMap& routingOperationSets, std::string routingCode,
                                             OperationRoutingMap& operationRoutings)
    : XmlImportState("operationSet"), mRoutingOperationSets(routingOperationSets),
      routingCode(std::move(routingCode)), mOperationRoutings(operationRoutings)
{
}

void OperationSetEachState::OnEndElement()
{
    if (IsElement("operationSetCode")) {
        operationSetCode = Text();
        // The set is filed as soon as its code closes, without waiting for the operations below
        // it. HasOperationSets compares the second half of the stored pair.
        mRoutingOperationSets.emplace(routingCode, std::make_pair(routingCode, operationSetCode));
    } else if (IsElement("operationCode")) {
        // The index operator creates an empty list at an operation's first use. The search then
        // keeps each routing in it once, in order of first appearance: an operation in two sets of
        // R1 and one of R2 ends with R1, R2.
        std::list<std::string>& routings = mOperationRoutings[Text()];
        if (std::find(routings.begin(), routings.end(), routingCode) == routings.end())
            routings.push_back(routingCode);
    }
}

BranchOperationSetListState::BranchOperationSetListState(BranchOperationSetMap& branchOperationSets)
    : XmlImportState("branchOperationSetList"), mBranchOperationSets(branchOperationSets)
{
}

// As with branch routings, a new state per element gives each record empty fields to start from.
void BranchOperationSetListState::OnStartElement()
{
    if (IsElement("branchOperationSet"))
        (new BranchOperationSetEachState(mBranchOperationSets))->Push(mpStatePath);
}

BranchOperationSetEachState::BranchOperationSetEachState(BranchOperationSetMap& branchOperationSets)
    : XmlImportState("branchOperationSet"), mBranchOperationSets(branchOperationSets)
{
}

void BranchOperationSetEachState::OnEndElement()
{
    if (IsElement("routingCode")) {
        record.routingCode = Text();
    } else if (IsElement("branchOrGroup")) {
        record.branchOrGroup = Text();
    } else if (IsElement("operationSetCode")) {
        record.operationSetCode = Text();
    } else if (IsElement("preferredOperation")) {
        record.preferredOperation = Text();
    } else if (IsElement("branchOperationSet")) {
        // The key joins branch or group, routing and operation set in this order, so a lookup has
        // to build it the same way. It is put together at the closing element, when the three
        // parts have been read in whatever order they came; a missing part leaves its place empty
        // between the separators.
        const std::string& c = Concatenator();
        mBranchOperationSets.emplace(record.branchOrGroup + c + record.routingCode + c + record.operationSetCode,
                                     record);
    }
}

}  // namespace tav
