// Customer states: reading customers and item prices into customer demand nodes, and the Demand
// node, attach and block lines of the customers with demand.
#include "connector/parseStates/customerstates.h"

#include "connector/parseStates/connectorparameters.h"
#include "foundation/util/connectorlog.h"

#include <algorithm>
#include <vector>

namespace tav {

// Returns the n-th piece of a joined name, counting from zero. With "_" as the concatenator,
// "A_B_C" and n = 1 skip past the first "_" to start = 2, find the next at 3 and return "B". A
// field past the end comes back as an empty string, which a caller cannot tell from a field that
// is present but empty.
std::string NameField(const std::string& text, std::uint32_t n, const std::string& concatenator)
{
    // Searching for an empty string matches at once without advancing, so every field would come
    // out empty. Without a separator the whole text counts as field 0 instead.
    if (concatenator.empty())
        return n == 0 ? text : std::string();
    std::size_t start = 0;
    for (std::uint32_t field = 0; field < n; ++field) {
        const std::size_t at = text.find(concatenator, start);
        if (at == std::string::npos)
            return std::string();
        start = at + concatenator.size();
    }
    // The last field has no concatenator after it, so npos here means "take the rest of the text".
    const std::size_t end = text.find(concatenator, start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

CustomerState::CustomerState(std::ostream& out, std::map<std::string, CustomerNode>& customerMap,
                             const CustomerItemLists& customerItemLists,
                             const std::map<std::string, CommodityData>& commodityMap)
    : XmlImportState("vopr-extract"), mOut(out), mCustomerMap(customerMap), mCustomerItemLists(customerItemLists),
      mCommodityMap(commodityMap)
{
}

// An unknown code and a commodity with an empty name both give an empty string; BuildCustomerNodes
// relies on this to skip the item with a warning.
std::string CustomerState::ItemName(const std::string& itemCode) const
{
    const auto found = mCommodityMap.find(itemCode);
    return found == mCommodityMap.end() ? std::string() : found->second.name;
}

// Elements outside "customerList" are ignored. The price list is handed to a child state that
// appends straight into itemPrices, so the prices are in place by the time the customer's end
// element builds its nodes.
void CustomerState::OnStartElement()
{
    if (IsElement("customerList"))
        inCustomerList = true;
    if (!inCustomerList)
        return;
    if (IsElement("customer")) {
        // These fields are reused for each customer. Without the clearing, a customer lacking a
        // longitude, say, would inherit the one read before it, and its prices would pile up on
        // the previous customer's.
        customerCode.clear();
        customerName.clear();
        longitude.clear();
        latitude.clear();
        itemPrices.clear();
    } else if (IsElement("itemPriceList")) {
        (new CustomerItemPriceState(&itemPrices))->Push(mpStatePath);
    }
}

// Child elements fill the current customer, the end of "customer" turns it into nodes in the map,
// and the end of "customerList" writes the output.
void CustomerState::OnEndElement()
{
    if (IsElement("customerList")) {
        // Writing waits for the end of the list because demand is looked up by item and customer,
        // and any customer may be wanted. The nodes must precede the blocks: writing them is what
        // collects customerBlocks.
        for (const auto& [itemCode, demands] : mCustomerItemLists)
            for (const CustomerDemand& demand : demands)
                WriteCustomerDemandNode(itemCode, demand);
        WriteCustomerBlocks();
        mOut.flush();
        inCustomerList = false;
        return;
    }
    if (!inCustomerList)
        return;
    // An empty element only logs a warning and leaves the field as it was; the customer is still
    // built at its end element.
    if (IsElement("customerCode")) {
        if (Text().empty())
            ConnectorLog::Warning(1, "CustomerPackage - customerCode is empty.");
        else
            customerCode = Text();
    } else if (IsElement("name")) {
        if (Text().empty())
            ConnectorLog::Warning(1, "CustomerPackage - customer name is empty.");
        else
            customerName = Text();
    } else if (IsElement("longitude")) {
        if (!Text().empty())
            longitude = Text();
    } else if (IsElement("latitude")) {
        if (!Text().empty())
            latitude = Text();
    } else if (IsElement("customer")) {
        BuildCustomerNodes();
    }
}

// Makes one map entry per priced item of the customer. The customer fields are set once on a
// shared node, and the loop overwrites the item fields before each copy goes into the map.
void CustomerState::BuildCustomerNodes()
{
    CustomerNode node;
    node.customerCode = customerCode;
    node.customerName = customerName;
    node.longitude = longitude;
    node.latitude = latitude;
    for (const ItemPrice& price : itemPrices) {
        // The key puts the item first, while the integration id puts the customer first.
        // WriteCustomerDemandNode rebuilds this key by hand, so both must change together. The
        // branch is not part of it: prices for one item from two branches share a single entry.
        const std::string key = node.Concatenate(price.itemCode, customerCode);
        const std::string itemName = ItemName(price.itemCode);
        if (itemName.empty()) {
            ConnectorLog::Warning(1, "CustomerPackage - itemName for the itemCode \"" + price.itemCode +
                                         "\" from commodity table is empty.");
            continue;
        }
        // The first item price of an item wins.
        if (mCustomerMap.count(key))
            continue;
        node.itemCode = price.itemCode;
        node.buckets = price.buckets;
        node.integrationId = node.Concatenate(customerCode, price.itemCode, "Demand");
        node.name = node.Concatenate(customerName, itemName, "Demand");
        mCustomerMap.emplace(key, node);
    }
}

// Writes a customer's demand for one item: a line per period, one attach line, then the set
// membership. Demand without a matching price entry gets a warning and no output, and does not
// register a block for the customer either.
void CustomerState::WriteCustomerDemandNode(const std::string& itemCode, const CustomerDemand& demand)
{
    const ConnectorParameters& parameters = ConnectorParameters::Instance();
    const std::string key = itemCode + parameters.concatenator + demand.customerCode;
    const auto found = mCustomerMap.find(key);
    if (found == mCustomerMap.end()) {
        ConnectorLog::Warning(1, "CustomerPackage - can't find customer; customer demand node will not be generated.");
        return;
    }
    const CustomerNode& node = found->second;
    const bool profit = parameters.optimizationType == "profit";
    const std::string name = node.GetName();
    const std::string id = node.GetIntegrationId();
    const std::string blockSet = node.Concatenate("BL", "DM", node.customerName, "Demand");

    bool first = true;
    // One line per period: the price, when the period has one, becomes the line's cost.
    auto writePeriod = [&](const std::string& period, double quantity, double series1, double series2,
                           const double* pPrice) {
        CmdLine line = CmdLineBegin("addnode");
        CmdLineAddTaggedValue(line, "type", "Demand");
        CmdLineAddTaggedValue(line, "name", name);
        CmdLineAddTaggedValue(line, "integrationId", id);
        CmdLineAddTaggedValue(line, "Category", "Demand");
        CmdLineAddTaggedValue(line, "userDefinedField1", "Customer");
        // Position goes out on the node's first line only. The indices are shared with the block
        // nodes and advance after each placement, so index 0 gives x 350, y 40 and index 1 gives x
        // 360, y 50.
        if (first) {
            CmdLineAddTaggedValue(line, "x", static_cast<std::int32_t>((5 * xIndex + 175) * 2));
            CmdLineAddTaggedValue(line, "y", static_cast<std::int32_t>((5 * yIndex + 20) * 2));
            ++xIndex;
            ++yIndex;
        }
        CmdLineAddTaggedValue(line, "period", period);
        CmdLineAddTaggedValue(line, "min", quantity);
        CmdLineAddTaggedValue(line, "max", quantity);
        CmdLineAddTaggedValue(line, "demand1", series1);
        CmdLineAddTaggedValue(line, "demand2", series2);
        CmdLineAddTaggedValue(line, "undercost", 10000.0);
        CmdLineAddTaggedValue(line, "overcost", 10000.0);
        // Under profit optimization the price is written as a negative cost, so a price of 12.5
        // becomes cost -12.5. Otherwise, or for a period without a price, the line has no cost at
        // all.
        if (profit && pPrice)
            CmdLineAddTaggedValue(line, "cost", -*pPrice);
        WriteLine(line);
        // The attach line names the node, so it follows the first addnode line and is written
        // once, not per period.
        if (first) {
            CmdLine attach = CmdLineBegin("addattach");
            CmdLineAddTaggedValue(attach, "node", name);
            CmdLineAddTaggedValue(attach, "integrationId", id);
            CmdLineAddTaggedValue(attach, "commodity", ItemName(node.itemCode));
            CmdLineAddTaggedValue(attach, "commodityId", node.itemCode);
            CmdLineAddTaggedValue(attach, "in", true);
            WriteLine(attach);
        }
        first = false;
    };
    // The price periods drive the output: a priced period without demand still gets a line, with
    // zero quantities. If several demand buckets share the period, the first one is used.
    for (const BucketData& price : node.buckets) {
        double quantity = 0;
        double series1 = 0;
        double series2 = 0;
        for (const BucketData& wanted : demand.buckets)
            if (wanted.SamePeriod(price)) {
                quantity = wanted.Quantity();
                series1 = wanted.demand1Quantity;
                series2 = wanted.demand2Quantity;
                break;
            }
        const double value = price.Price();
        writePeriod(price.Period(), quantity, series1, series2, &value);
    }
    // Demand in a period the customer's prices leave out is still wanted: it gets its line, without
    // a price, after the price periods (once per period, the first bucket of it counting). A period
    // that wants nothing there is left to the model's defaults, as before.
    std::vector<const BucketData*> periods;
    // With prices for periods 1 and 2 and demand for 1, 3 and 3, only the first bucket of period 3
    // is collected. The pointers refer to elements of demand.buckets, which stays unchanged while
    // they are in use.
    for (const BucketData& wanted : demand.buckets) {
        auto samePeriod = [&](const BucketData& other) { return other.SamePeriod(wanted); };
        if (std::none_of(node.buckets.begin(), node.buckets.end(), samePeriod) &&
            std::none_of(periods.begin(), periods.end(), [&](const BucketData* p) { return samePeriod(*p); }))
            periods.push_back(&wanted);
    }
    for (const BucketData* pWanted : periods)
        if (pWanted->Quantity() != 0 || pWanted->demand1Quantity != 0 || pWanted->demand2Quantity != 0)
            writePeriod(pWanted->Period(), pWanted->Quantity(), pWanted->demand1Quantity, pWanted->demand2Quantity,
                        nullptr);
    CmdLine toSet = CmdLineBegin("addnodetoset");
    CmdLineAddQuotedValue(toSet, blockSet);
    CmdLineAddQuotedValue(toSet, name);
    CmdLineAddQuotedValue(toSet, id);
    WriteLine(toSet);
    // The block keeps the customer's name for its customer set: a name holding the concatenator
    // cannot be cut back out of the block set name.
    customerBlocks.emplace(node.customerCode,
                           BranchRecord{blockSet, node.customerName, node.longitude, node.latitude, ""});
}

// Writes one block per customer collected by WriteCustomerDemandNode. A customer with several
// items appears once, since emplace keeps the entry made by its first item.
void CustomerState::WriteCustomerBlocks()
{
    static const std::list<BucketData> kNoBuckets;
    // All blocks use the periods of the first map entry in key order, not those of their own
    // customer. With an empty map no block node lines are written.
    const std::list<BucketData>& periods = mCustomerMap.empty() ? kNoBuckets : mCustomerMap.begin()->second.buckets;
    const std::string& c = ConnectorParameters::Instance().concatenator;
    for (const auto& [code, block] : customerBlocks) {
        WriteLine(CmdLineAddQuotedValue(CmdLineBegin("blockset"), block.code));
        bool first = true;
        for (const BucketData& bucket : periods) {
            CmdLine line = CmdLineBegin("addnode");
            CmdLineAddTaggedValue(line, "type", "Block");
            CmdLineAddTaggedValue(line, "name", block.code);
            CmdLineAddTaggedValue(line, "Category", "Demand");
            CmdLineAddTaggedValue(line, "isLocation", "false");
            // Map coordinates, layout position and appearance belong to the node as a whole, so
            // only its first period line carries them.
            if (first) {
                CmdLineAddTaggedValue(line, "mapx", block.longitude);
                CmdLineAddTaggedValue(line, "mapy", block.latitude);
                CmdLineAddTaggedValue(line, "x", static_cast<std::int32_t>((5 * xIndex + 175) * 2));
                CmdLineAddTaggedValue(line, "y", static_cast<std::int32_t>((5 * yIndex + 20) * 2));
                ++xIndex;
                ++yIndex;
                CmdLineAddTaggedValue(line, "symbol", std::int32_t{4});
                CmdLineAddTaggedValue(line, "mapnodecolor", "WHITE()");
            }
            CmdLineAddTaggedValue(line, "period", bucket.Period());
            WriteLine(line);
            first = false;
        }
        CmdLine toSet = CmdLineBegin("addnodetoset");
        // The set is named after the customer: with "_" as the concatenator, a customer named
        // North gives "BL_North".
        CmdLineAddQuotedValue(toSet, "BL" + c + block.name);
        CmdLineAddQuotedValue(toSet, block.code);
        WriteLine(toSet);
    }
}

// Keeps only the pointer, so the caller's vector must outlive this state. It is not cleared here:
// a second price list within one customer adds to the first.
CustomerItemPriceState::CustomerItemPriceState(std::vector<ItemPrice>* pItemPrices)
    : XmlImportState("itemPriceList"), mpItemPrices(pItemPrices)
{
}

void CustomerItemPriceState::OnStartElement()
{
    if (IsElement("itemPrice")) {
        itemCode.clear();
        branchCode.clear();
        // An item price without a bucket list of its own has no prices: the periods and prices of
        // the item price before it are not its own.
        buckets.clear();
    } else if (IsElement("bucketList")) {
        (new ItemPriceBucketState(&buckets))->Push(mpStatePath);
    }
}

// Codes and buckets are gathered in whatever order they arrive and judged together at the end of
// "itemPrice".
void CustomerItemPriceState::OnEndElement()
{
    if (IsElement("itemCode")) {
        if (Text().empty())
            ConnectorLog::Warning(1, "CustomerPackage - itemCode is empty.");
        else
            itemCode = Text();
    } else if (IsElement("branchCode")) {
        if (Text().empty())
            ConnectorLog::Warning(1, "CustomerPackage - branchCode is empty.");
        else
            branchCode = Text();
    } else if (IsElement("itemPrice")) {
        // An item price missing its code, branch or buckets is dropped. Nodes built from these
        // prices therefore have at least one period, which guarantees that WriteCustomerDemandNode
        // writes an addnode line before adding the node to its set.
        if (!buckets.empty() && !branchCode.empty() && !itemCode.empty())
            mpItemPrices->push_back(ItemPrice{itemCode, branchCode, buckets});
    }
}

ItemPriceBucketState::ItemPriceBucketState(std::list<BucketData>* pBuckets)
    : XmlImportState("bucketList"), mpBuckets(pBuckets)
{
    // Clearing on construction means a further "bucketList" in the same item price replaces the
    // earlier buckets instead of extending them.
    mpBuckets->clear();
}

void ItemPriceBucketState::OnStartElement()
{
    if (!IsElement("bucket"))
        return;
    // One bucket object serves every "bucket" element, so it is reset before each to keep the
    // previous period and price out.
    bucket.Reset();
    bucket.SetMaximum(0);
    bucket.SetMinimum(0);
    bucket.SetQuantity(0);
    const std::string& start = XmlGetRequiredAttribute(Attributes(), "startDate");
    if (start.empty())
        ConnectorLog::Warning(1, "CustomerPackage - startDate in bucket is empty.");
    else
        bucket.SetPeriod(start);
}

// The finished bucket is copied into the list, leaving the member free for reuse. A bucket with an
// empty price is still stored after the warning, so its period is kept.
void ItemPriceBucketState::OnEndElement()
{
    if (IsElement("price")) {
        if (Text().empty())
            ConnectorLog::Warning(1, "CustomerPackage - price element in bucket is empty.");
        else
            bucket.SetPrice(TextAsDouble());
    } else if (IsElement("bucket")) {
        mpBuckets->push_back(bucket);
    }
}

}  // namespace tav
