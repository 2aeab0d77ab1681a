// Customer sourcing states: reading customer transport modes, and the transport chains, receiving
// controllers and map blocks they give.
#include "connector/parseStates/customersourcingstates.h"

#include "connector/parseStates/connectorparameters.h"
#include "connector/parseStates/customerstates.h"
#include "foundation/util/connectorlog.h"

#include <algorithm>

namespace tav {

namespace {
// Builds the transport part of the model between branches and customers. CustomerSourcingState
// collects one customerTransportMode at a time, its two helper states filling the buckets and item
// codes, and writes that mode's chain as soon as the element ends. Each chain also leaves a
// controller entry and block records behind. When the whole list ends, these give the receiving
// controllers, the map blocks and finally the customer blocks, in that order. The flow of an item
// runs from storage through a delay, a single controller, the shared transport controller and the
// receiving controller to the customer.
void SourcingWarn(const std::string& message)
{
    ConnectorLog::Warning(1, message);
}

std::string SourcingQuoted(const std::string& text)
{
    return "\"" + text + "\"";
}
}  // namespace

// The concatenator and the bucket mode are taken up from the settings when the state is built, so
// both must have their final values by then. The keys looked up in the customer and storage maps
// are built with this concatenator and must match those the maps were filled with.
CustomerSourcingState::CustomerSourcingState(std::ostream& out,
                                             const std::map<std::string, CommodityData>& commodityMap,
                                             const std::map<std::string, CustomerNode>& customerMap,
                                             const std::multimap<std::string, StorageNode>& storageNodes,
                                             const std::map<std::string, BranchRecord>& branchMap,
                                             const CustomerItemLists& customerItemLists)
    : XmlImportState("vopr-extract"), mOut(out), mCommodityMap(commodityMap), mCustomerMap(customerMap),
      mStorageNodes(storageNodes), mBranchMap(branchMap), mCustomerItemLists(customerItemLists),
      concatenator(ConnectorParameters::Instance().concatenator),
      constantBuckets(ConnectorParameters::Instance().useConstantBuckets)
{
}

// With "^" the parts "DC", "North", "Shop" give "DC^North^Shop". An empty part keeps its place, so
// "A", "", "B" give "A^^B". Comparing addresses with begin() finds the first part even when two
// parts have equal text.
std::string CustomerSourcingState::Join(std::initializer_list<std::string> parts) const
{
    std::string joined;
    for (const std::string& part : parts) {
        if (&part != parts.begin())
            joined += concatenator;
        joined += part;
    }
    return joined;
}

// An unknown branch gives an empty string, which WriteTransportChain treats the same as a branch
// without a name.
std::string CustomerSourcingState::BranchName(const std::string& code) const
{
    const auto found = mBranchMap.find(code);
    return found == mBranchMap.end() ? std::string() : found->second.name;
}

std::string CustomerSourcingState::ItemName(const std::string& itemCode) const
{
    const auto found = mCommodityMap.find(itemCode);
    return found == mCommodityMap.end() ? std::string() : found->second.name;
}

bool CustomerSourcingState::IsDemandCustomer(const std::string& code)
{
    // The set of customer codes is built on first use from the demands of all items and then
    // reused, so the demand lists must be complete before the first transport mode ends.
    if (demandCustomers.empty())
        for (const auto& [item, demands] : mCustomerItemLists)
            for (const CustomerDemand& demand : demands)
                demandCustomers.insert(demand.customerCode);
    return demandCustomers.count(code) != 0;
}

// Narrower than IsDemandCustomer: the customer must have demand for this very item. A customer
// with demand for item I1 passes the other test for a mode that carries I2, but fails here.
bool CustomerSourcingState::IsItemDemandCustomer(const std::string& code, const std::string& itemCode) const
{
    const auto found = mCustomerItemLists.find(itemCode);
    if (found == mCustomerItemLists.end())
        return false;
    for (const CustomerDemand& demand : found->second)
        if (demand.customerCode == code)
            return true;
    return false;
}

std::string CustomerSourcingState::CustomerName(const std::string& code, const std::string& itemCode) const
{
    // The customer map is keyed by item first and customer second, for example "I1^C1", so a
    // customer is found only together with one of its items.
    const auto found = mCustomerMap.find(itemCode + concatenator + code);
    return found == mCustomerMap.end() ? std::string() : found->second.customerName;
}

std::pair<std::int32_t, std::int32_t> CustomerSourcingState::NextPosition()
{
    // Nodes are laid out on a diagonal. Counters at 0 give (300, 30), counters at 1 give (310,
    // 40). Each call uses up a position, so it is called once per node, on the node's first line.
    const auto x = static_cast<std::int32_t>((5 * positionX + 150) * 2);
    const auto y = static_cast<std::int32_t>((5 * positionY + 15) * 2);
    ++positionX;
    ++positionY;
    return {x, y};
}

void CustomerSourcingState::OnStartElement()
{
    if (IsElement("customerTransportModeList")) {
        transportControllers.clear();
        if (ConnectorParameters::Instance().capacityByVolume)
            capacityByVolume = true;
        inTransportModeList = true;
    }
    // The element names tested below are acted on only inside the transport mode list, so the same
    // names elsewhere in the document have no effect here.
    if (!inTransportModeList)
        return;
    if (IsElement("bucketList")) {
        (new CustomerTransportModeState(&buckets, capacityByVolume))->Push(mpStatePath);
    } else if (IsElement("customerItemTransportModeList")) {
        itemCodes.clear();
        (new CustomerItemTransportModeState(&itemCodes))->Push(mpStatePath);
    } else if (IsElement("customerTransportMode")) {
        // Everything read for the previous mode is dropped, since a missing element would
        // otherwise silently take over the value of the mode before it.
        itemCodes.clear();
        buckets.clear();
        capacityUom.clear();
        description.clear();
        branchCode.clear();
        transportModeCode.clear();
        customerCode.clear();
    }
}

void CustomerSourcingState::OnEndElement()
{
    if (IsElement("customerTransportModeList")) {
        // The order matters: WriteReceivingNodes fills receivingBlocks, and WriteCustomerBlocks
        // looks at those and at the chain blocks to decide which customers get a block.
        WriteReceivingNodes();
        WriteTransportBlocks();
        WriteCustomerBlocks();
        mOut.flush();
        inTransportModeList = false;
        return;
    }
    if (!inTransportModeList)
        return;
    // A blank element warns and leaves the member as it was, which is empty because the start of
    // the mode cleared it.
    auto keep = [this](std::string& member, const char* element) {
        if (Text().empty())
            SourcingWarn(std::string(element) + " element in customerTransportMode is empty.");
        else
            member = Text();
    };
    if (IsElement("customerCode")) {
        keep(customerCode, "customerCode");
    } else if (IsElement("branchCode")) {
        keep(branchCode, "branchCode");
    } else if (IsElement("transportModeCode")) {
        keep(transportModeCode, "transportModeCode");
    } else if (IsElement("description")) {
        // No warning for a blank description, because the transport mode code takes its place in
        // the names.
        if (!Text().empty())
            description = Text();
    } else if (IsElement("weightCapacityUom")) {
        // The unit must belong to the same capacity mode as the figures in the buckets, so the
        // unit of the other mode is passed over.
        if (!capacityByVolume)
            keep(capacityUom, "weightCapacityUom");
    } else if (IsElement("volumeCapacityUom")) {
        if (capacityByVolume)
            keep(capacityUom, "volumeCapacityUom");
    } else if (IsElement("customerTransportMode")) {
        // The blocks written at the end of the list take their periods from the last mode that had
        // any. This is stored before the chain is written, because the chain may return early.
        if (!buckets.empty())
            blockBuckets = buckets;
        WriteTransportChain();
    }
}

void CustomerSourcingState::WriteAttach(const Node& node, const std::string& itemName, const std::string& itemCode)
{
    // Two lines per item, one with "in" true and one with false, because the item both enters and
    // leaves the node.
    for (const bool in : {true, false}) {
        CmdLine line = CmdLineBegin("addattach");
        CmdLineAddTaggedValue(line, "node", node.GetName());
        CmdLineAddTaggedValue(line, "integrationId", node.GetIntegrationId());
        CmdLineAddTaggedValue(line, "commodity", itemName);
        CmdLineAddTaggedValue(line, "commodityId", itemCode);
        CmdLineAddTaggedValue(line, "in", in);
        WriteLine(line);
    }
}

void CustomerSourcingState::WriteArcs(const std::list<BucketData>& periods, const std::string& itemName,
                                      const std::string& itemCode, const Node& from, const Node& to)
{
    const std::string fromName = from.GetName();
    const std::string fromId = from.GetIntegrationId();
    const std::string toName = to.GetName();
    const std::string toId = to.GetIntegrationId();
    // One arc line per period. With constant buckets a single line without a period stands for all
    // of them, and an empty period list gives no line at all.
    for (const BucketData& bucket : periods) {
        CmdLine line = CmdLineBegin("addarc");
        CmdLineAddTaggedValue(line, "commodity", itemName);
        CmdLineAddTaggedValue(line, "commodityId", itemCode);
        CmdLineAddTaggedValue(line, "from", fromName);
        CmdLineAddTaggedValue(line, "fromId", fromId);
        CmdLineAddTaggedValue(line, "to", toName);
        CmdLineAddTaggedValue(line, "toId", toId);
        if (constantBuckets) {
            WriteLine(line);
            break;
        }
        CmdLineAddTaggedValue(line, "period", bucket.Period());
        WriteLine(line);
    }
}

void CustomerSourcingState::WriteToSet(const std::string& set, const Node& node)
{
    CmdLine line = CmdLineBegin("addnodetoset");
    CmdLineAddQuotedValue(line, set);
    CmdLineAddQuotedValue(line, node.GetName());
    CmdLineAddQuotedValue(line, node.GetIntegrationId());
    WriteLine(line);
}

// Writes the nodes and arcs for one customerTransportMode. Every accepted item gets its own delay
// and single controller, and all of them lead into one transport controller shared by the element,
// which carries the capacity and cost. The checks at the top come before any output, so a refused
// mode leaves no half-written chain.
void CustomerSourcingState::WriteTransportChain()
{
    ControllerNode transport;
    transport.buckets = buckets;
    const std::string branchName = BranchName(branchCode);
    if (branchName.empty()) {
        SourcingWarn("BranchName from BranchGeoLocation table is empty.");
        return;
    }
    // A customer without demand is normal input, so it is passed over without a warning.
    if (!IsDemandCustomer(customerCode))
        return;
    // Without periods none of the chain's nodes is made, and its attach points and set entries
    // would stop the model's load; nor may its customer's receiving controller take its periods
    // from it.
    if (buckets.empty()) {
        SourcingWarn("Periods are missing in customerTransportMode " + SourcingQuoted(transportModeCode) +
                     " from branch " + SourcingQuoted(branchCode) + " to customer " + SourcingQuoted(customerCode) +
                     ". No transport structure is generated.");
        return;
    }
    // The description goes into the readable names only; the integration ids use the mode code, so
    // a changed description does not change the ids.
    const std::string& mode = description.empty() ? transportModeCode : description;
    // The addnode lines of a transport controller go out once per element.
    std::map<std::string, std::set<std::string>> attachedItems;
    // Both are set by accepted items. They decide after the loop whether the shared controller
    // joins a set, and which one.
    bool anyItem = false;
    std::string constraintSet;

    for (const std::string& itemCode : itemCodes) {
        const std::string itemName = ItemName(itemCode);
        // An item this customer has no demand for is left out, and the other items of the mode
        // still get their chain.
        if (!IsItemDemandCustomer(customerCode, itemCode)) {
            SourcingWarn("Customer " + SourcingQuoted(customerCode) + " from item " + SourcingQuoted(itemCode) + " not found.");
            continue;
        }
        const std::string customerName = CustomerName(customerCode, itemCode);
        if (customerName.empty()) {
            SourcingWarn("CustomerName from Customer table is empty.");
            return;
        }
        anyItem = true;
        const std::string delaySet = Join({"BL", "DM", customerName, "Delay"});
        const std::string inTransitSet = Join({"BL", "DM", customerName, "InTransit"});
        constraintSet = Join({"BL", "DM", customerName, "TransportConstraint"});

        const auto customer = mCustomerMap.find(Join({itemCode, customerCode}));
        if (customer == mCustomerMap.end()) {
            SourcingWarn("Customer from item " + SourcingQuoted(itemCode) + " not found.");
        } else {
            // emplace keeps the first record per customer. Further items, modes or branches of the
            // same customer therefore add nodes to the sets but no second block.
            const CustomerNode& node = customer->second;
            // A block record keeps the customer's name beside the block name for its customer set.
            delayBlocks.emplace(customerCode, BranchRecord{delaySet, customerName, node.longitude, node.latitude, ""});
            inTransitBlocks.emplace(customerCode,
                                    BranchRecord{inTransitSet, customerName, node.longitude, node.latitude, ""});
            transportConstraintBlocks.emplace(
                customerCode, BranchRecord{constraintSet, customerName, node.longitude, node.latitude, ""});
        }

        // The item is not part of this name. Branch B1, customer C1 and mode T1 give the id
        // "DC_TR_C^B1^C1^T1" for every item of the element, which is what makes the controller
        // shared.
        transport.name = Join({"DC_TR_C", branchName, customerName, mode});
        transport.integrationId = Join({"DC_TR_C", branchCode, customerCode, transportModeCode});
        // The item list keeps growing while an entry is stored per accepted item: items A and B
        // give one entry with A and one with A and B. WriteReceivingNodes therefore meets A twice
        // and relies on its sets to write each line once.
        transport.itemList.push_back(itemCode);
        transportControllers.push_back(TransportCopy{transport, customerCode, customerName});
        const std::string transportName = transport.GetName();
        const std::string transportId = transport.GetIntegrationId();

        // try_emplace reports whether this id is new. It is new for the first accepted item, which
        // writes the controller's node lines; later items find the entry and only add their attach
        // points.
        const auto [attached, fresh] = attachedItems.try_emplace(transportId);
        if (fresh) {
            bool first = true;
            for (const BucketData& bucket : transport.buckets) {
                CmdLine line = CmdLineBegin("addnode");
                CmdLineAddTaggedValue(line, "type", "Controller");
                CmdLineAddTaggedValue(line, "name", transportName);
                CmdLineAddTaggedValue(line, "integrationId", transportId);
                CmdLineAddTaggedValue(line, "Category", "Transportation");
                // Unit and position describe the node as a whole and go on its first line; the
                // later lines add a period with its capacity and cost.
                if (first) {
                    const auto [x, y] = NextPosition();
                    CmdLineAddTaggedValue(line, "uom", capacityUom);
                    CmdLineAddTaggedValue(line, "x", x);
                    CmdLineAddTaggedValue(line, "y", y);
                }
                if (!constantBuckets)
                    CmdLineAddTaggedValue(line, "period", bucket.Period());
                CmdLineAddTaggedValue(line, "max", bucket.PremiumCapacity());
                CmdLineAddTaggedValue(line, "cost", bucket.Cost());
                WriteLine(line);
                first = false;
                if (constantBuckets)
                    break;
            }
        }
        // An item code listed twice in the element is attached to the shared controller once.
        if (attached->second.insert(itemCode).second)
            WriteAttach(transport, itemName, itemCode);

        // The delay belongs to one item, so the item is part of its name and id: "DC^B1^C1^I1^T1"
        // for item I1.
        DelayNode delay;
        delay.name = Join({"DC", branchName, customerName, itemName, mode});
        delay.integrationId = Join({"DC", branchCode, customerCode, itemCode, transportModeCode});
        const std::string delayName = delay.GetName();
        const std::string delayId = delay.GetIntegrationId();
        bool first = true;
        for (const BucketData& bucket : transport.buckets) {
            CmdLine line = CmdLineBegin("addnode");
            CmdLineAddTaggedValue(line, "type", "Delay");
            CmdLineAddTaggedValue(line, "name", delayName);
            CmdLineAddTaggedValue(line, "integrationId", delayId);
            CmdLineAddTaggedValue(line, "Category", "Transportation");
            if (first) {
                const auto [x, y] = NextPosition();
                CmdLineAddTaggedValue(line, "x", x);
                CmdLineAddTaggedValue(line, "y", y);
            }
            if (!constantBuckets)
                CmdLineAddTaggedValue(line, "period", bucket.Period());
            // The lead time is read as a double and rounded here, because the delay is counted in
            // whole periods.
            CmdLineAddTaggedValue(line, "periodstodelay", RoundNonNegative(bucket.leadTime));
            WriteLine(line);
            first = false;
            if (constantBuckets)
                break;
        }
        WriteAttach(delay, itemName, itemCode);
        // Several storage nodes can share one branch and item key such as "B1^I1". Each gets its
        // own arcs into the delay; with none the range is empty and no arc is written.
        const auto [storageBegin, storageEnd] = mStorageNodes.equal_range(Join({branchCode, itemCode}));
        for (auto storage = storageBegin; storage != storageEnd; ++storage)
            WriteArcs(transport.buckets, itemName, itemCode, storage->second, delay);
        WriteToSet(delaySet, delay);

        // The prefix is the same as for the shared controller, but the item code in the middle
        // keeps the ids apart: "DC_TR_C^B1^C1^I1^T1" beside "DC_TR_C^B1^C1^T1".
        ControllerSingleNode single;
        single.name = Join({"DC_TR_C", branchName, customerName, itemName, mode});
        single.integrationId = Join({"DC_TR_C", branchCode, customerCode, itemCode, transportModeCode});
        const std::string singleName = single.GetName();
        const std::string singleId = single.GetIntegrationId();
        first = true;
        for (const BucketData& bucket : transport.buckets) {
            CmdLine line = CmdLineBegin("addnode");
            CmdLineAddTaggedValue(line, "type", "ControllerSingle");
            CmdLineAddTaggedValue(line, "name", singleName);
            CmdLineAddTaggedValue(line, "integrationId", singleId);
            CmdLineAddTaggedValue(line, "Category", "Transportation");
            CmdLineAddTaggedValue(line, "userDefinedField1", "Customer");
            if (first) {
                const auto [x, y] = NextPosition();
                CmdLineAddTaggedValue(line, "x", x);
                CmdLineAddTaggedValue(line, "y", y);
            }
            if (!constantBuckets)
                CmdLineAddTaggedValue(line, "period", bucket.Period());
            WriteLine(line);
            first = false;
            if (constantBuckets)
                break;
        }
        WriteAttach(single, itemName, itemCode);

        first = true;
        // Links delay to single controller and single controller to shared controller, period by
        // period. WriteArcs is not used because the first arc out of the delay also carries the
        // transport mode code as its name.
        for (const BucketData& bucket : transport.buckets) {
            CmdLine in = CmdLineBegin("addarc");
            CmdLineAddTaggedValue(in, "commodity", itemName);
            CmdLineAddTaggedValue(in, "commodityId", itemCode);
            CmdLineAddTaggedValue(in, "from", delayName);
            CmdLineAddTaggedValue(in, "fromId", delayId);
            CmdLineAddTaggedValue(in, "to", singleName);
            CmdLineAddTaggedValue(in, "toId", singleId);
            if (first)
                CmdLineAddTaggedValue(in, "name", transportModeCode);
            if (!constantBuckets)
                CmdLineAddTaggedValue(in, "period", bucket.Period());
            WriteLine(in);
            CmdLine out = CmdLineBegin("addarc");
            CmdLineAddTaggedValue(out, "commodity", itemName);
            CmdLineAddTaggedValue(out, "commodityId", itemCode);
            CmdLineAddTaggedValue(out, "from", singleName);
            CmdLineAddTaggedValue(out, "fromId", singleId);
            CmdLineAddTaggedValue(out, "to", transportName);
            CmdLineAddTaggedValue(out, "toId", transportId);
            if (!constantBuckets)
                CmdLineAddTaggedValue(out, "period", bucket.Period());
            WriteLine(out);
            first = false;
            if (constantBuckets)
                break;
        }
        WriteToSet(inTransitSet, single);
    }
    // The shared controller joins the constraint set once, after the loop. Without an accepted
    // item its node lines were never written, so an entry would name a node that does not exist.
    if (anyItem)
        WriteToSet(constraintSet, transport);
}

// Gives each customer one receiving controller, into which the transport controllers of all its
// branches and modes lead. The three local containers remember which controllers, attach points
// and arcs are already out, since one customer and item usually turn up in several entries.
void CustomerSourcingState::WriteReceivingNodes()
{
    std::map<std::string, ControllerNode> receivers;
    std::map<std::string, std::set<std::string>> attachedItems;
    std::set<Chain> writtenChains;
    for (const TransportCopy& copy : transportControllers) {
        const ControllerNode& transport = copy.node;
        const std::string& customerName = copy.customerName;
        const std::string& code = copy.customerCode;
        const std::string receivingSet = Join({"BL", "DM", customerName, "Receiving"});
        auto receiver = receivers.find(code);
        // The first transport entry of a customer makes its controller and lends it its periods;
        // later entries reuse it. Entries are stored only for modes with buckets, so at least one
        // node line is written.
        if (receiver == receivers.end()) {
            ControllerNode made;
            made.name = Join({"DC_GR", customerName});
            made.integrationId = Join({"DC_GR", code});
            receiver = receivers.emplace(code, made).first;
            // Elements of a std::map stay where they are when others are added, so this reference
            // remains valid.
            const ControllerNode& receiving = receiver->second;
            bool first = true;
            for (const BucketData& bucket : transport.buckets) {
                CmdLine line = CmdLineBegin("addnode");
                CmdLineAddTaggedValue(line, "type", "Controller");
                CmdLineAddTaggedValue(line, "name", receiving.GetName());
                CmdLineAddTaggedValue(line, "integrationId", receiving.GetIntegrationId());
                CmdLineAddTaggedValue(line, "Category", "Other");
                if (first) {
                    const auto [x, y] = NextPosition();
                    CmdLineAddTaggedValue(line, "x", x);
                    CmdLineAddTaggedValue(line, "y", y);
                }
                if (!constantBuckets)
                    CmdLineAddTaggedValue(line, "period", bucket.Period());
                WriteLine(line);
                first = false;
                if (constantBuckets)
                    break;
            }
            WriteToSet(receivingSet, receiving);
        }
        const ControllerNode& receiving = receiver->second;

        if (!receivingBlocks.count(code)) {
            // The block starts at position "0.0", "0.0" and takes the customer's own coordinates
            // if the first carried item leads to a customer record.
            BranchRecord block{receivingSet, customerName, "0.0", "0.0", ""};
            if (!transport.itemList.empty()) {
                const std::string& firstItem = transport.itemList.front();
                const auto customer = mCustomerMap.find(Join({firstItem, code}));
                if (customer != mCustomerMap.end()) {
                    block.longitude = customer->second.longitude;
                    block.latitude = customer->second.latitude;
                } else {
                    SourcingWarn("Customer from item " + SourcingQuoted(firstItem) + " not found.");
                }
            }
            receivingBlocks.emplace(code, block);
        }

        // Attach points are tracked per receiving controller, so an item that arrives from two
        // branches is attached once.
        std::set<std::string>& attached = attachedItems[receiving.GetIntegrationId()];
        for (const std::string& itemCode : transport.itemList) {
            const std::string itemName = ItemName(itemCode);
            if (attached.insert(itemCode).second)
                WriteAttach(receiving, itemName, itemCode);
            WriteReceivingArcs(transport, receiving, itemName, itemCode, code, writtenChains);
        }
    }
    // Written after the loop, when the receiving sets already have their members; the blockset
    // line of a set without members would be refused.
    for (const auto& [code, block] : receivingBlocks)
        WriteBlock(block);
}

void CustomerSourcingState::WriteReceivingArcs(const ControllerNode& transport, const ControllerNode& receiving,
                                               const std::string& itemName, const std::string& itemCode,
                                               const std::string& code, std::set<Chain>& writtenChains)
{
    // The triple of source, target and item marks an arc as written. Entries of one transport with
    // A and then with A and B ask for A's arc twice, and the second request does nothing.
    if (writtenChains.emplace(transport.GetIntegrationId(), receiving.GetIntegrationId(), itemCode).second)
        WriteArcs(transport.buckets, itemName, itemCode, transport, receiving);
    const auto customer = mCustomerMap.find(Join({itemCode, code}));
    if (customer == mCustomerMap.end()) {
        SourcingWarn("Item-Customer not found in customer map.");
        return;
    }
    if (!IsItemDemandCustomer(code, itemCode))
        return;
    // This arc is shared by all transports that bring the item to the customer. The first one to
    // get here sets its periods, and later ones with other periods add nothing.
    if (writtenChains.emplace(receiving.GetIntegrationId(), customer->second.GetIntegrationId(), itemCode).second)
        WriteArcs(transport.buckets, itemName, itemCode, receiving, customer->second);
}

void CustomerSourcingState::WriteTransportBlocks()
{
    // The loop runs over pointers, so the three maps are not copied into the list.
    for (const auto* pBlocks : {&delayBlocks, &inTransitBlocks, &transportConstraintBlocks})
        for (const auto& [code, block] : *pBlocks)
            WriteBlock(block);
}

// In these records the code field holds the name of the block and its set, and the name field
// holds the customer's name. The set is named first, then the node lines follow under the same
// name, and last the block joins the customer's own set. Records exist only after a mode with
// periods, so blockBuckets is not empty here.
void CustomerSourcingState::WriteBlock(const BranchRecord& block)
{
    WriteLine(CmdLineAddQuotedValue(CmdLineBegin("blockset"), block.code));
    bool first = true;
    for (const BucketData& bucket : blockBuckets) {
        CmdLine line = CmdLineBegin("addnode");
        CmdLineAddTaggedValue(line, "type", "Block");
        CmdLineAddTaggedValue(line, "name", block.code);
        CmdLineAddTaggedValue(line, "Category", "Other");
        CmdLineAddTaggedValue(line, "isLocation", "false");
        // Map position, layout position, symbol and colour go on the first line only; the others
        // just add a period.
        if (first) {
            const auto [x, y] = NextPosition();
            CmdLineAddTaggedValue(line, "mapx", block.longitude);
            CmdLineAddTaggedValue(line, "mapy", block.latitude);
            CmdLineAddTaggedValue(line, "x", x);
            CmdLineAddTaggedValue(line, "y", y);
            CmdLineAddTaggedValue(line, "symbol", BranchSymbolCode(block));
            CmdLineAddTaggedValue(line, "mapnodecolor", BranchColor(block));
        }
        // Block lines name their period in constant bucket mode as well, unlike the nodes of the
        // chains.
        CmdLineAddTaggedValue(line, "period", bucket.Period());
        WriteLine(line);
        first = false;
    }
    CmdLine toSet = CmdLineBegin("addnodetoset");
    // This must be the same name WriteCustomerBlocks builds for the customer's block, for example
    // "BL^Shop", or the block would land in a set nobody shows.
    CmdLineAddQuotedValue(toSet, Join({"BL", block.name}));
    CmdLineAddQuotedValue(toSet, block.code);
    WriteLine(toSet);
}

// Writes one block per customer and then one block around all customers. The customer map has an
// entry per item and customer, so the same customer comes up several times and the written set
// lets it through once.
void CustomerSourcingState::WriteCustomerBlocks()
{
    const std::string customersSet = Join({"BL", "Customers"});
    std::set<std::string> written;
    for (const auto& [key, node] : mCustomerMap) {
        // The node's own customer code when the key ends with it: cutting the key at its first
        // concatenator would take an item code that holds the concatenator apart.
        const std::string& own = node.customerCode;
        // Key "A^1^C7" with own code "C7" ends in "^C7", so the code is C7, while a cut at the
        // first "^" would give "1^C7". The size test comes first because the subtraction would
        // wrap around for a key shorter than the suffix.
        const bool endsWithOwn = key.size() > own.size() + concatenator.size() &&
                                 key.compare(key.size() - own.size() - concatenator.size(), std::string::npos,
                                             concatenator + own) == 0;
        // The fallback for a key that does not end in the node's own code: everything after the
        // first concatenator, or nothing if there is none.
        const std::size_t at = key.find(concatenator);
        const std::string code = endsWithOwn              ? own
                                 : at == std::string::npos ? std::string()
                                                           : key.substr(at + concatenator.size());
        if (!demandCustomers.count(code) || written.count(code))
            continue;
        // A customer's block holds its demand block and the blocks of its transport chains; with
        // none of them its set is empty, the block cannot be made, and its entry in the customers
        // block would stop the model's load.
        const bool chains = receivingBlocks.count(code) || delayBlocks.count(code) || inTransitBlocks.count(code) ||
                            transportConstraintBlocks.count(code);
        // The demand may hang on another item than the one in this entry, so all entries of the
        // customer are searched.
        const bool demand = std::any_of(mCustomerMap.begin(), mCustomerMap.end(), [&](const auto& entry) {
            return entry.second.customerCode == code && IsItemDemandCustomer(code, entry.second.itemCode);
        });
        if (!chains && !demand)
            continue;
        // Marked only after the checks above have passed, because the count of written customers
        // also decides whether the outer block is made.
        written.insert(code);
        const std::string blockName = Join({"BL", node.customerName});
        WriteLine(CmdLineAddQuotedValue(CmdLineBegin("blockset"), blockName));
        // Without a transport mode that had periods the block (holding the customer's demand
        // block alone) still gets its node line, once and without a period.
        static const std::list<BucketData> kOneLine(1);
        const bool withPeriods = !blockBuckets.empty();
        bool first = true;
        // Both branches are lists that already exist, so the loop walks one of them without
        // copying it.
        for (const BucketData& bucket : withPeriods ? blockBuckets : kOneLine) {
            CmdLine line = CmdLineBegin("addnode");
            CmdLineAddTaggedValue(line, "type", "Block");
            CmdLineAddTaggedValue(line, "name", blockName);
            CmdLineAddTaggedValue(line, "Category", "Demand");
            CmdLineAddTaggedValue(line, "isLocation", "true");
            if (first) {
                const auto [x, y] = NextPosition();
                CmdLineAddTaggedValue(line, "mapx", node.longitude);
                CmdLineAddTaggedValue(line, "mapy", node.latitude);
                CmdLineAddTaggedValue(line, "x", x);
                CmdLineAddTaggedValue(line, "y", y);
                CmdLineAddTaggedValue(line, "symbol", std::int32_t{4});
                CmdLineAddTaggedValue(line, "mapnodecolor", "WHITE()");
            }
            if (withPeriods)
                CmdLineAddTaggedValue(line, "period", bucket.Period());
            WriteLine(line);
            // The entry in the customers set goes out once per block, together with its first line
            // and not for each period.
            if (first) {
                CmdLine toSet = CmdLineBegin("addnodetoset");
                CmdLineAddQuotedValue(toSet, customersSet);
                CmdLineAddQuotedValue(toSet, blockName);
                WriteLine(toSet);
            }
            first = false;
        }
    }
    // A set without members does not exist in the model: its block line would be refused.
    if (mCustomerMap.empty() || written.empty())
        return;
    // The outer block has no position of its own and borrows that of the first entry in key order,
    // which need not be a customer that got a block.
    const CustomerNode& node = mCustomerMap.begin()->second;
    WriteLine(CmdLineAddQuotedValue(CmdLineBegin("blockset"), customersSet));
    const auto [x, y] = NextPosition();
    // A single line without a period, in contrast to the blocks of the individual customers.
    CmdLine line = CmdLineBegin("addnode");
    CmdLineAddTaggedValue(line, "type", "Block");
    CmdLineAddTaggedValue(line, "name", customersSet);
    CmdLineAddTaggedValue(line, "Category", "Demand");
    CmdLineAddTaggedValue(line, "mapx", node.longitude);
    CmdLineAddTaggedValue(line, "mapy", node.latitude);
    CmdLineAddTaggedValue(line, "x", x);
    CmdLineAddTaggedValue(line, "y", y);
    CmdLineAddTaggedValue(line, "symbol", std::int32_t{4});
    CmdLineAddTaggedValue(line, "mapnodecolor", "WHITE()");
    CmdLineAddTaggedValue(line, "isLocation", "false");
    WriteLine(line);
}

CustomerTransportModeState::CustomerTransportModeState(std::list<BucketData>* pBuckets, bool capacityByVolume)
    : XmlImportState("bucketList"), mpBuckets(pBuckets), capacityByVolume(capacityByVolume)
{
}

void CustomerTransportModeState::OnStartElement()
{
    if (!IsElement("bucket"))
        return;
    // The same bucket object serves the whole list, so it is reset first; a bucket without a lead
    // time or cost must not inherit that of the one before.
    bucket.Reset();
    const std::string& start = XmlGetRequiredAttribute(Attributes(), "startDate");
    if (start.empty())
        SourcingWarn("Start date in bucket is empty.");
    else
        bucket.SetPeriod(start);
}

void CustomerTransportModeState::OnEndElement()
{
    // The elements of the other capacity mode pass without a word.
    const char* capacity = capacityByVolume ? "volumeCapacity" : "weightCapacity";
    // The mode picks a matching pair: by volume "volumeCapacity" goes with "costPerVolumeUnit", by
    // weight "weightCapacity" with "costPerWeightUnit". Mixing them would set a cost against the
    // wrong unit.
    const char* cost = capacityByVolume ? "costPerVolumeUnit" : "costPerWeightUnit";
    if (IsElement(capacity)) {
        if (Text().empty())
            SourcingWarn(std::string(capacity) + " element in bucket is empty.");
        else
            bucket.SetPremiumCapacity(TextAsDouble());
    } else if (IsElement(cost)) {
        if (Text().empty())
            SourcingWarn(std::string(cost) + " element in bucket is empty.");
        else
            bucket.SetCost(TextAsDouble());
    } else if (IsElement("leadTime")) {
        if (Text().empty())
            SourcingWarn("Lead time element in bucket is empty.");
        else
            bucket.leadTime = TextAsDouble();
    } else if (IsElement("bucket")) {
        // The bucket is appended even if some of its elements were blank; those fields keep their
        // reset values. The list follows document order, and its first bucket supplies the node
        // line that carries the position.
        mpBuckets->push_back(bucket);
    }
}

CustomerItemTransportModeState::CustomerItemTransportModeState(std::list<std::string>* pItemCodes)
    : XmlImportState("customerItemTransportModeList"), mpItemCodes(pItemCodes)
{
}

void CustomerItemTransportModeState::OnEndElement()
{
    // Codes are kept in document order and repeats are not filtered out here. The first accepted
    // code matters later, since it is the one used to find the position of the receiving block.
    if (!IsElement("itemCode"))
        return;
    if (Text().empty())
        SourcingWarn("itemCode element in customerItemTransportMode is empty.");
    else
        mpItemCodes->push_back(Text());
}

}  // namespace tav
