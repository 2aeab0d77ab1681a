// Purchase order states: reading and booking the orders, grouping them, and writing the supplier
// chain values, the broker nodes and chains, and the suppliers' block lines.
#include "connector/parseStates/purchasestates.h"

#include "connector/parseStates/blockregistry.h"
#include "connector/parseStates/cmdline.h"
#include "connector/parseStates/connectorparameters.h"
#include "foundation/util/connectorlog.h"

#include <algorithm>

namespace tav {

namespace {
// Each warning of this file goes through here, so they share one log and one first argument.
void PurchaseWarn(const std::string& message)
{
    ConnectorLog::Warning(1, message);
}

// Searches linearly by the exact period text and returns a pointer into the caller's list, so a
// quantity set through it changes the node itself. A period the list lacks gives null, which
// callers must test before use.
BucketData* FindBucket(std::list<BucketData>& buckets, const std::string& period)
{
    for (BucketData& bucket : buckets)
        if (bucket.Period() == period)
            return &bucket;
    return nullptr;
}

// The direction is passed as the text "True" or "False". A chain node that goods pass through
// needs two calls, one for each direction; the broker's supply node gets the "False" one alone.
void Attach(std::ostream& out, const std::string& name, const std::string& id, const std::string& itemName,
            const std::string& itemCode, const char* in)
{
    CmdLine line = CmdLineBegin("addattach");
    CmdLineAddTaggedValue(line, "node", name);
    CmdLineAddTaggedValue(line, "integrationId", id);
    CmdLineAddTaggedValue(line, "commodity", itemName);
    CmdLineAddTaggedValue(line, "commodityId", itemCode);
    CmdLineAddTaggedValue(line, "in", in);
    CmdLineWrite(line, out);
}

// The start is a node object but the end is a plain name and id, so that WriteBrokerChain can also
// point an arc at the goods receipt controller, for which it holds no node object.
void Arc(std::ostream& out, const std::string& itemName, const std::string& itemCode, const Node& from,
         const std::string& toName, const std::string& toId, const std::string& period)
{
    CmdLine line = CmdLineBegin("addarc");
    CmdLineAddTaggedValue(line, "commodity", itemName);
    CmdLineAddTaggedValue(line, "commodityId", itemCode);
    CmdLineAddTaggedValue(line, "from", from.GetName());
    CmdLineAddTaggedValue(line, "fromId", from.GetIntegrationId());
    CmdLineAddTaggedValue(line, "to", toName);
    CmdLineAddTaggedValue(line, "toId", toId);
    CmdLineAddTaggedValue(line, "period", period);
    CmdLineWrite(line, out);
}

// These values carry no tags, so their position alone tells them apart: set first, then the
// member's name, then its id.
void ToSet(std::ostream& out, const std::string& set, const std::string& name, const std::string& id)
{
    CmdLine line = CmdLineBegin("addnodetoset");
    CmdLineAddQuotedValue(line, set);
    CmdLineAddQuotedValue(line, name);
    CmdLineAddQuotedValue(line, id);
    CmdLineWrite(line, out);
}

// The chain nodes' lines up to the period: type, name, id, category, broker field, place.
CmdLine BrokerNodeLine(const char* type, const Node& node, std::int32_t x, std::int32_t y, bool first,
                       const std::string& period)
{
    CmdLine line = CmdLineBegin("addnode");
    CmdLineAddTaggedValue(line, "type", type);
    CmdLineAddTaggedValue(line, "name", node.GetName());
    CmdLineAddTaggedValue(line, "integrationId", node.GetIntegrationId());
    CmdLineAddTaggedValue(line, "Category", "Supply");
    CmdLineAddTaggedValue(line, "userDefinedField1", "Supplier-BROKER");
    // The place is written with the first period's line of a node; the lines for its further
    // periods leave x and y out.
    if (first) {
        CmdLineAddTaggedValue(line, "x", x);
        CmdLineAddTaggedValue(line, "y", y);
    }
    CmdLineAddTaggedValue(line, "period", period);
    // The line is returned unwritten because the single controller still appends its min and max;
    // the delay and the controller write it as it is.
    return line;
}
}  // namespace

// The maps and the name handler are held by reference and must outlive this state. supplierMap is
// also written to: AddBrokerNode files the broker's nodes in it, so its owner sees them too.
// pHorizon must point to a horizon by the time an order with an arrival date is booked.
PurchaseOrderState::PurchaseOrderState(std::ostream& out, const PeriodHorizon* pHorizon, SupplyNodeMap& supplierMap,
                                       SupplyNodeMap& supplierItemMap, const NameHandler& nameHandler)
    : XmlImportState("vopr-extract"),
      mOut(out),
      mpHorizon(pHorizon),
      mSupplierMap(supplierMap),
      mSupplierItemMap(supplierItemMap),
      mNameHandler(nameHandler)
{
}

void PurchaseOrderState::OnStartElement()
{
    if (IsElement("purchaseOrderList"))
        (new PurchaseOrderListState(this))->Push(mpStatePath);
}

// Decides in which period an order counts and whether as in transit, as arriving or both. An order
// that leaves with both flags false is passed over when OnEndElement forms the groups, and its
// period stays empty. inTransit is never left true while valid is false.
void PurchaseOrderState::Book(PurchaseOrderRecord& order) const
{
    // A default date stands for "not given", so comparing with it tells whether the element was
    // read with a value.
    const KefDate none;
    order.inTransit = order.shipDate != none;
    order.valid = order.arriveDate != none;
    if (!order.valid)
        order.inTransit = false;
    // A missing arrival date still holds the default date here, so it compares as earlier than a
    // later ship date and takes this branch as well.
    if (order.arriveDate.JulianDay() < order.shipDate.JulianDay()) {
        PurchaseWarn("Ship date \"" + order.shipDate.ToString() + "\"  is later than arrival date \"" +
             order.arriveDate.ToString() + "\"");
        order.inTransit = false;
        order.valid = false;
        return;
    }
    if (!order.valid)
        return;
    // The lookup answers with a period start or with one of the marks "-" and "+", which the
    // branches below treat as before and after the horizon.
    const std::string ship = mpHorizon->PeriodStartFor(order.shipDate.ToString());
    const std::string arrive = mpHorizon->PeriodStartFor(order.arriveDate.ToString());
    if (ship == "-") {
        // Shipped before the horizon and arriving after it: the order touches no period of the
        // model and is dropped.
        if (arrive == "+") {
            order.inTransit = false;
            order.valid = false;
        } else if (arrive == "-") {
            // Both dates lie before the horizon, so the goods are due but not yet booked in. They
            // count as in transit at the first boundary, even if no ship date was given, and as
            // arriving there too, since valid is still true.
            order.inTransit = true;
            order.period = mpHorizon->FirstBoundary();
        } else {
            // Already shipped and arriving within the horizon. inTransit keeps the value set from
            // the ship date, so with a ship date the quantity becomes both an inject and a minimum
            // in the arrival period; without one it becomes a minimum only.
            order.period = arrive;
        }
    } else if (ship == "+" || arrive == "+") {
        // Either date past the horizon leaves nothing to plan, so the order is dropped.
        order.inTransit = false;
        order.valid = false;
    } else {
        // The goods leave within the horizon and are not on their way yet, so the order counts as
        // an arrival only, in the period of its arrival date and not of its ship date.
        order.inTransit = false;
        order.period = arrive;
    }
}

// Sums the booked orders into groups, writes the groups and then the block lines. The orders are
// cleared, but the broker nodes, the arrival totals and the broker controllers stay, so a later
// end tag builds on them.
void PurchaseOrderState::OnEndElement()
{
    // Must come first: the group keys below and the names and ids in all the Write methods are
    // joined with this member.
    c = ConnectorParameters::Instance().concatenator;
    std::map<std::string, PurchaseOrderRecord> groups;
    for (const PurchaseOrderRecord& order : orders) {
        if (!order.inTransit && !order.valid)
            continue;
        const std::string key = order.supplierCode + c + order.branchCode + c + order.itemCode + c + order.period;
        // The first order of a group is copied whole and lends the group its unit cost and arrival
        // date; the orders after it add quantities and flags only.
        auto [entry, added] = groups.emplace(key, order);
        if (added)
            continue;
        PurchaseOrderRecord& group = entry->second;
        // Reading gives an order both quantities, whether or not it is in transit, so the group's
        // figure counts only once its flag is set. Example: a first order of 10 not in transit and
        // a second of 5 in transit give 5 in transit, not 15, while the arriving quantity is 15 if
        // both are valid.
        if (order.inTransit) {
            group.inTransitQuantity =
                group.inTransit ? group.inTransitQuantity + order.inTransitQuantity : order.inTransitQuantity;
            group.inTransit = true;
        }
        if (order.valid) {
            group.arrivingQuantity =
                group.valid ? group.arrivingQuantity + order.arrivingQuantity : order.arrivingQuantity;
            group.valid = true;
        }
    }
    WriteOrderGroups(groups);
    // The groups hold copies, so the list can be emptied here; otherwise the next end tag would
    // count these orders again.
    orders.clear();
    // Comes after the groups because the broker's block is written from brokerNodeMap, which
    // WriteOrderGroups fills.
    WriteBlockLines();
    mOut.flush();
}

// Sends each group one of two ways: to the chain the supply package built for supplier, branch and
// item, or to the broker. The map's order makes the sequence of lines follow the keys and not the
// order of reading.
void PurchaseOrderState::WriteOrderGroups(const std::map<std::string, PurchaseOrderRecord>& groups)
{
    // Counts the calls that add a broker node and gives each new item its own row in the layout.
    std::uint32_t r = 0;
    for (const auto& [key, group] : groups) {
        const std::string& s = group.supplierCode;
        const std::string& b = group.branchCode;
        const std::string& i = group.itemCode;
        // The supplier's own chain takes the order when the supply package built one: an item-branch
        // without periods has no delay or single controller, and lines for them would make bare
        // nodes that hold the order away from every arc.
        const auto itemBranch = mSupplierItemMap.find(s + c + b + c + i);
        if (itemBranch != mSupplierItemMap.end() && !itemBranch->second.buckets.empty()) {
            const std::string itemName = mNameHandler.CommodityName(i);
            const std::string branchName = mNameHandler.BranchName(b);
            // The supplier name the chain's nodes were written with; a line with another name would
            // rename them.
            const std::string& supplierName = itemBranch->second.supplierName;
            // This test and the one for valid are independent, so one group may write a delay
            // line, a controller line or both.
            if (group.inTransit) {
                const std::string name = "DL" + c + "DC" + c + supplierName + c + branchName + c + itemName;
                double inject = group.inTransitQuantity;
                // A negative sum is written as 0 with a warning; the group itself keeps its value.
                if (inject < 0) {
                    PurchaseWarn("Delay node \"" + name + " \" has negative inject set to 0 in \"" + group.period + "\"");
                    inject = 0;
                }
                CmdLine line = CmdLineBegin("addnode");
                CmdLineAddTaggedValue(line, "type", "Delay");
                CmdLineAddTaggedValue(line, "name", name);
                // The name is built from names and the id from codes, in the same pattern. With
                // "_" as concatenator, supplier S1, branch B1 and item I1 give DL_DC_S1_B1_I1.
                // Both must match what the chain's nodes were written with.
                CmdLineAddTaggedValue(line, "integrationId", "DL" + c + "DC" + c + s + c + b + c + i);
                CmdLineAddTaggedValue(line, "Category", "Supply");
                CmdLineAddTaggedValue(line, "period", group.period);
                CmdLineAddTaggedValue(line, "inject", inject);
                CmdLineWrite(line, mOut);
            }
            if (group.valid) {
                const std::string name = "CS" + c + "DC_PO" + c + supplierName + c + branchName + c + itemName;
                double minimum = group.arrivingQuantity;
                if (minimum < 0) {
                    PurchaseWarn("ControllerSingle node \"" + name + " \" has negative inject set to 0 in \"" +
                         group.period + "\"");
                    minimum = 0;
                }
                CmdLine line = CmdLineBegin("addnode");
                CmdLineAddTaggedValue(line, "type", "ControllerSingle");
                CmdLineAddTaggedValue(line, "name", name);
                CmdLineAddTaggedValue(line, "integrationId", "CS" + c + "DC_PO" + c + s + c + b + c + i);
                CmdLineAddTaggedValue(line, "Category", "Supply");
                CmdLineAddTaggedValue(line, "userDefinedField1", "Inter-Organization");
                CmdLineAddTaggedValue(line, "period", group.period);
                // Only a minimum is set, so this line puts no upper limit on the controller; the
                // broker's single controller gets min and max alike.
                CmdLineAddTaggedValue(line, "min", minimum);
                CmdLineWrite(line, mOut);
            }
            // A group placed on its supplier's chain must not reach the broker code below, or its
            // quantity would be supplied twice.
            continue;
        }

        // Broker orders count in their arrival period, as the supplier chain's orders do, and with
        // the quantity of every order of the group, not only the first one's.
        const std::string arrivalKey = b + c + i + c + group.period;
        // The key leaves the supplier out, so orders of different suppliers for one branch, item
        // and period add up. Suppliers S1 with 10 and S2 with 5 give 15. The total must be updated
        // before WriteBrokerChain runs, since that method reads it for the single controller.
        auto arrival = arrivalQuantityMap.find(arrivalKey);
        if (arrival == arrivalQuantityMap.end()) {
            BucketData bucket;
            bucket.SetPeriod(group.period);
            bucket.SetQuantity(group.arrivingQuantity);
            arrivalQuantityMap.emplace(arrivalKey, bucket);
        } else {
            arrival->second.SetQuantity(arrival->second.Quantity() + group.arrivingQuantity);
        }

        const auto found = brokerNodeMap.find(i);
        // The first broker group of an item creates the node, and AddBrokerNode writes the chain
        // as well, hence the continue. Later groups of the item, from whatever supplier or branch,
        // add to the filed node.
        if (found == brokerNodeMap.end()) {
            AddBrokerNode(group, r);
            ++r;
            continue;
        }
        SupplyNode& node = found->second;
        BucketData* pBucket = FindBucket(node.buckets, group.period);
        // The node has the periods copied from its pattern and no others, so a group in another
        // period finds no bucket and writes no line.
        if (!pBucket) {
            PurchaseWarn("Arrival date \"" + group.arriveDate.ToString() + "\" for supplier \"" + s + "\" and item \"" + i +
                 "\" is outside the horizon");
            continue;
        }
        // The supply node is shared by all branches of the item, so its bucket sums over branches,
        // while the arrival total above is kept per branch. The sum is written again in full, not
        // as a difference.
        pBucket->SetQuantity(pBucket->Quantity() + group.arrivingQuantity);
        WriteSupplyLine(node, *pBucket, group.unitCost > pBucket->Cost(), group.unitCost);
        WriteBrokerChain(node, group, r);
    }
}

// Writes min and max with the same value, which fixes the supply of that period at exactly the
// bucket's quantity. Without withCost the line leaves the cost out altogether instead of sending a
// zero.
void PurchaseOrderState::WriteSupplyLine(const SupplyNode& node, const BucketData& bucket, bool withCost,
                                         double cost)
{
    CmdLine line = CmdLineBegin("addnode");
    CmdLineAddTaggedValue(line, "type", "Supply");
    CmdLineAddTaggedValue(line, "name", node.GetName());
    CmdLineAddTaggedValue(line, "integrationId", node.GetIntegrationId());
    CmdLineAddTaggedValue(line, "period", bucket.Period());
    CmdLineAddTaggedValue(line, "min", bucket.Quantity());
    CmdLineAddTaggedValue(line, "max", bucket.Quantity());
    if (withCost)
        CmdLineAddTaggedValue(line, "cost", cost);
    CmdLineWrite(line, mOut);
}

// Builds the broker's supply node for an item from a copy of an existing supplier node, writes it,
// files it in both maps and then writes the chain for the group's branch.
void PurchaseOrderState::AddBrokerNode(const PurchaseOrderRecord& group, std::uint32_t r)
{
    // The broker takes the periods of the first supplier item that has any; without periods it
    // would make no node while its attach points, sets and chain still named one.
    const auto pattern = std::find_if(mSupplierMap.begin(), mSupplierMap.end(),
                                      [](const auto& entry) { return !entry.second.buckets.empty(); });
    if (pattern == mSupplierMap.end()) {
        // Without a supplier item there are no periods for the broker's supply node: the order
        // cannot be placed, which is told rather than passed over.
        PurchaseWarn("Purchase order from supplier \"" + group.supplierCode + "\" of item \"" + group.itemCode +
                     "\" to branch \"" + group.branchCode +
                     "\" is ignored: no supplier item with periods to place the broker on");
        return;
    }
    const std::string broker = ConnectorParameters::Instance().brokerName;
    const std::string& i = group.itemCode;
    // The copy brings the periods along with quantities that belong to another supplier, so these
    // are zeroed first. Name, id, item and supplier are replaced below; longitude and latitude
    // remain those of the pattern.
    SupplyNode node = pattern->second;
    for (BucketData& bucket : node.buckets)
        bucket.SetQuantity(0);
    node.typePrefix = node.Concatenate("SU", "SUP");
    node.integrationId = broker + c + i;
    node.name = broker + c + mNameHandler.CommodityName(i);
    node.itemCode = i;
    node.supplierCode = broker;
    node.supplierName = broker;
    // If the group's period is not among the copied ones, all quantities stay 0 and the node is
    // still written.
    if (BucketData* pBucket = FindBucket(node.buckets, group.period))
        pBucket->SetQuantity(group.arrivingQuantity);
    WriteBrokerNode(node, group, r);
    if (!mSupplierMap.count(group.supplierCode + c + i)) {
        // The cost is left out because WriteBrokerNode has just written it for this same period.
        if (const BucketData* pBucket = FindBucket(node.buckets, group.period))
            WriteSupplyLine(node, *pBucket, false, 0);
        else
            PurchaseWarn("Arrival date \"" + group.arriveDate.ToString() + "\" for supplier \"" + group.supplierCode +
                 "\" and item \"" + i + "\" is outside the horizon");
    }
    // Filed only after WriteBrokerNode, which sets the bucket costs: a later group of the item
    // compares its unit cost with the one filed here.
    mSupplierMap.emplace(broker + c + i, node);
    const SupplyNode& filed = brokerNodeMap.emplace(i, node).first->second;
    WriteBrokerChain(filed, group, r);
}

// Writes one line for each period, since a period without a line would have no limits. The node is
// not const because each bucket's cost is recorded on the way, replacing the one copied from the
// pattern.
void PurchaseOrderState::WriteBrokerNode(SupplyNode& node, const PurchaseOrderRecord& group, std::uint32_t r)
{
    const std::string itemName = mNameHandler.CommodityName(group.itemCode);
    bool first = true;
    for (BucketData& bucket : node.buckets) {
        CmdLine line = CmdLineBegin("addnode");
        CmdLineAddTaggedValue(line, "type", "Supply");
        CmdLineAddTaggedValue(line, "name", node.GetName());
        CmdLineAddTaggedValue(line, "integrationId", node.GetIntegrationId());
        CmdLineAddTaggedValue(line, "Category", "Supply");
        CmdLineAddTaggedValue(line, "userDefinedField1", "Supplier-BROKER");
        if (first) {
            CmdLineAddTaggedValue(line, "x", std::int32_t{10});
            // Rows lie 5 apart starting at 10: r = 0 gives 10, r = 1 gives 15 and r = 2 gives 20.
            CmdLineAddTaggedValue(line, "y", static_cast<std::int32_t>(5 * r + 10));
            first = false;
        }
        CmdLineAddTaggedValue(line, "period", bucket.Period());
        if (bucket.Period() == group.period) {
            CmdLineAddTaggedValue(line, "min", group.arrivingQuantity);
            CmdLineAddTaggedValue(line, "max", group.arrivingQuantity);
            CmdLineAddTaggedValue(line, "cost", group.unitCost);
            bucket.SetCost(group.unitCost);
        } else {
            // Periods without the group's order are closed with min and max at zero; later groups
            // open them through WriteSupplyLine.
            CmdLineAddTaggedValue(line, "min", "0.0");
            CmdLineAddTaggedValue(line, "max", "0.0");
            CmdLineAddTaggedValue(line, "cost", "0.0");
            bucket.SetCost(0);
        }
        CmdLineAddTaggedValue(line, "undercost", 10000.0);
        CmdLineAddTaggedValue(line, "overcost", 10000.0);
        CmdLineWrite(line, mOut);
    }
    Attach(mOut, node.GetName(), node.GetIntegrationId(), itemName, group.itemCode, "False");
}

// Links the item's supply node to a delay, a single controller, the branch's controller and last
// the branch's goods receipt controller, with an arc per period for each step. It runs for each
// broker group whose period the node has, so the lines for a branch and item can come again, with
// the totals reached so far.
void PurchaseOrderState::WriteBrokerChain(const SupplyNode& node, const PurchaseOrderRecord& group, std::uint32_t r)
{
    const std::string broker = ConnectorParameters::Instance().brokerName;
    const std::string& b = group.branchCode;
    const std::string& i = group.itemCode;
    const std::string itemName = mNameHandler.CommodityName(i);
    const std::string branchName = mNameHandler.BranchName(b);
    // The same formula as in WriteBrokerNode, so that a new item's supply node and its chain share
    // one row; change both together.
    const auto y = static_cast<std::int32_t>(5 * r + 10);

    // Delay and single controller stand for one branch and item and share name and id apart from
    // the type prefix. The controller stands for the branch alone, so its name and id have no
    // item.
    DelayNode delay;
    delay.typePrefix = delay.Concatenate("DL", "DC");
    delay.name = broker + c + branchName + c + itemName;
    delay.integrationId = broker + c + b + c + i;
    ControllerSingleNode single;
    single.typePrefix = single.Concatenate("CS", "DC_PO");
    single.name = delay.name;
    single.integrationId = delay.integrationId;
    ControllerNode controller;
    controller.typePrefix = controller.Concatenate("CO", "DC_TR_C");
    controller.name = broker + c + branchName;
    controller.integrationId = broker + c + b;

    bool first = true;
    for (const BucketData& bucket : node.buckets) {
        CmdLineWrite(BrokerNodeLine("Delay", delay, 100, y, first, bucket.Period()), mOut);
        first = false;
    }
    Attach(mOut, delay.GetName(), delay.GetIntegrationId(), itemName, i, "True");
    Attach(mOut, delay.GetName(), delay.GetIntegrationId(), itemName, i, "False");
    for (const BucketData& bucket : node.buckets)
        Arc(mOut, itemName, i, node, delay.GetName(), delay.GetIntegrationId(), bucket.Period());
    // The set name is built from the branch name, while the registry files it under the branch
    // code.
    const std::string delaySet = "BL" + c + "DC" + c + branchName + c + "Delay";
    ToSet(mOut, delaySet, delay.GetName(), delay.GetIntegrationId());
    BlockRegistry::Instance().AddToGroup1(delaySet, b);

    first = true;
    for (const BucketData& bucket : node.buckets) {
        // A period without broker arrivals has no entry and is written with 0. If two suppliers
        // deliver 10 and 5 in one period, the chain is written first with 10 and then with 15.
        const auto arrival = arrivalQuantityMap.find(b + c + i + c + bucket.Period());
        const double quantity = arrival == arrivalQuantityMap.end() ? 0.0 : arrival->second.Quantity();
        CmdLine line = BrokerNodeLine("ControllerSingle", single, 200, y, first, bucket.Period());
        CmdLineAddTaggedValue(line, "min", quantity);
        CmdLineAddTaggedValue(line, "max", quantity);
        CmdLineWrite(line, mOut);
        first = false;
    }
    Attach(mOut, single.GetName(), single.GetIntegrationId(), itemName, i, "True");
    Attach(mOut, single.GetName(), single.GetIntegrationId(), itemName, i, "False");
    for (const BucketData& bucket : node.buckets)
        Arc(mOut, itemName, i, delay, single.GetName(), single.GetIntegrationId(), bucket.Period());
    const std::string orderSet = "BL" + c + "DC" + c + branchName + c + "PurchaseOrders";
    ToSet(mOut, orderSet, single.GetName(), single.GetIntegrationId());
    BlockRegistry::Instance().AddToGroup3(orderSet, b);

    // The controller is shared by all broker items of a branch, so its node lines are written just
    // the first time the key is added. The attach and arc lines below still run per item: I1 and
    // I2 for branch B1 give one controller with two pairs of attach lines.
    if (brokerControllerMap.emplace(broker + c + b, controller).second) {
        first = true;
        for (const BucketData& bucket : node.buckets) {
            CmdLineWrite(BrokerNodeLine("Controller", controller, 300, y, first, bucket.Period()), mOut);
            first = false;
        }
    }
    Attach(mOut, controller.GetName(), controller.GetIntegrationId(), itemName, i, "True");
    Attach(mOut, controller.GetName(), controller.GetIntegrationId(), itemName, i, "False");
    for (const BucketData& bucket : node.buckets)
        Arc(mOut, itemName, i, single, controller.GetName(), controller.GetIntegrationId(), bucket.Period());
    // Both come from the controller's own Concatenate, once with the branch name and once with the
    // code. Only arcs are written to this node here, no node line, so the model must get it from
    // elsewhere.
    const std::string receiptName = controller.Concatenate("CO", "DC_GR", branchName);
    const std::string receiptId = controller.Concatenate("CO", "DC_GR", b);
    for (const BucketData& bucket : node.buckets)
        Arc(mOut, itemName, i, controller, receiptName, receiptId, bucket.Period());
    const std::string constraintSet = "BL" + c + "DC" + c + branchName + c + "TransportConstraint";
    ToSet(mOut, constraintSet, controller.GetName(), controller.GetIntegrationId());
    BlockRegistry::Instance().AddToGroup4(constraintSet, b);
}

// Puts the broker's supply nodes into one block and that block into the set of all suppliers, then
// turns that set into a block too. In both cases the members are added before the blockset line
// that names the set.
void PurchaseOrderState::WriteBlockLines()
{
    const std::string broker = ConnectorParameters::Instance().brokerName;
    const std::string block = "BL" + c + "Supplier" + c + broker;
    const std::string suppliers = "BL" + c + "Suppliers";
    if (!brokerNodeMap.empty()) {
        for (const auto& [item, node] : brokerNodeMap)
            ToSet(mOut, block, node.GetName(), node.GetIntegrationId());
        CmdLineWrite(CmdLineAddQuotedValue(CmdLineBegin("blockset"), block), mOut);
        CmdLine line = CmdLineBegin("addnode");
        CmdLineAddTaggedValue(line, "type", "Block");
        CmdLineAddTaggedValue(line, "name", block);
        CmdLineAddTaggedValue(line, "Category", "Supply");
        CmdLineAddTaggedValue(line, "mapx", "0");
        CmdLineAddTaggedValue(line, "mapy", "0");
        CmdLineAddTaggedValue(line, "symbol", std::int32_t{2});
        CmdLineAddTaggedValue(line, "mapnodecolor", "GREEN()");
        CmdLineAddTaggedValue(line, "isLocation", "true");
        CmdLineWrite(line, mOut);
        // Written by hand and not through ToSet, because a block is added by name alone and has no
        // id to pass.
        CmdLine set = CmdLineBegin("addnodetoset");
        CmdLineAddQuotedValue(set, suppliers);
        CmdLineAddQuotedValue(set, block);
        CmdLineWrite(set, mOut);
    }
    // Its members are the supplier blocks of the supply package and the broker's block: without
    // either the set does not exist in the model, and its block line would be refused.
    if (mSupplierMap.empty() && brokerNodeMap.empty())
        return;
    std::string mapX = "0";
    std::string mapY = "0";
    if (!mSupplierMap.empty()) {
        // The suppliers' block takes the position of the first entry in key order, which may be a
        // broker entry, with the coordinates of its pattern. The "0" texts serve when the map is
        // empty.
        mapX = mSupplierMap.begin()->second.longitude;
        mapY = mSupplierMap.begin()->second.latitude;
    }
    CmdLineWrite(CmdLineAddQuotedValue(CmdLineBegin("blockset"), suppliers), mOut);
    CmdLine line = CmdLineBegin("addnode");
    CmdLineAddTaggedValue(line, "type", "Block");
    CmdLineAddTaggedValue(line, "name", suppliers);
    CmdLineAddTaggedValue(line, "Category", "Supply");
    CmdLineAddTaggedValue(line, "isLocation", "false");
    CmdLineAddTaggedValue(line, "mapx", mapX);
    CmdLineAddTaggedValue(line, "mapy", mapY);
    CmdLineAddTaggedValue(line, "x", std::int32_t{50});
    CmdLineAddTaggedValue(line, "y", std::int32_t{100});
    CmdLineAddTaggedValue(line, "symbol", std::int32_t{2});
    CmdLineAddTaggedValue(line, "mapnodecolor", "GREEN()");
    CmdLineWrite(line, mOut);
}

PurchaseOrderListState::PurchaseOrderListState(PurchaseOrderState* pTop)
    : XmlImportState("purchaseOrderList"), mpTop(pTop)
{
}

// Creates the record before its content is read and hands the child state a pointer to it. The
// pointer stays valid while more orders are added because the orders are kept in a std::list,
// whose elements do not move; a vector would break this.
void PurchaseOrderListState::OnStartElement()
{
    if (!IsElement("purchaseOrder"))
        return;
    PurchaseOrderRecord& order = mpTop->Orders().emplace_back();
    (new PurchaseOrderEachState(mpTop, &order))->Push(mpStatePath);
}

PurchaseOrderEachState::PurchaseOrderEachState(PurchaseOrderState* pTop, PurchaseOrderRecord* pOrder)
    : XmlImportState("purchaseOrder"), mpTop(pTop), mpOrder(pOrder)
{
}

// Fills the record as each child element ends, in whatever order they come, and books it at the
// end of the order itself, when both dates are known.
void PurchaseOrderEachState::OnEndElement()
{
    PurchaseOrderRecord& order = *mpOrder;
    if (IsElement("supplierCode")) {
        order.supplierCode = Text();
    } else if (IsElement("destinationBranchCode")) {
        order.branchCode = Text();
    } else if (IsElement("itemCode")) {
        order.itemCode = Text();
    } else if (IsElement("shipDate")) {
        if (!Text().empty())
            order.shipDate = KefDate(Text());
    } else if (IsElement("arriveDate")) {
        if (!Text().empty())
            order.arriveDate = KefDate(Text());
    } else if (IsElement("quantity")) {
        // The order is kept and still booked, with its quantities at 0. The supplier code in the
        // message is empty if that element has not been read yet.
        if (Text().empty()) {
            ConnectorLog::Warning(1, "PurchaseOrder quantity from supplier \"" + order.supplierCode + "\" is empty.");
            return;
        }
        // All three start equal; Book's flags later decide which of them count, and the grouping
        // sums them apart.
        order.orderQuantity = TextAsDouble();
        order.inTransitQuantity = order.orderQuantity;
        order.arrivingQuantity = order.orderQuantity;
    } else if (IsElement("unitCost")) {
        if (!Text().empty())
            order.unitCost = TextAsDouble();
    } else if (IsElement("purchaseOrder")) {
        mpTop->Book(order);
    }
}

}  // namespace tav
