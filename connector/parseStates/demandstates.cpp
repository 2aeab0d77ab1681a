// Demand states: reading sales records into sales demand nodes, and at the end of the document the
// merge with the forecast, the customer hand-over, the Demand node lines and the demand blocks.
#include "connector/parseStates/demandstates.h"

#include "connector/parseStates/blockregistry.h"
#include "connector/parseStates/connectorparameters.h"
#include "foundation/util/connectorlog.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tav {

namespace {
// An empty code and the text "-1:-1" both mean no customer. This one test picks the customer or
// the branch route wherever they part: the sales key, the merge of bucket lists, the hand-over and
// the writing of nodes. A change here shifts all of them together.
bool IsCustomerCode(const std::string& customerCode)
{
    return !customerCode.empty() && customerCode != "-1:-1";
}

// A demand bucket as the merges build it: defaults with no minimum and no maximum.
BucketData FreshBucket(const BucketData& from)
{
    // Just the period, the quantity and the two series are carried over. Anything else the source
    // bucket holds, such as its price or its own bounds, is left behind.
    BucketData bucket;
    bucket.SetMaximum(0);
    bucket.SetMinimum(0);
    bucket.SetPeriod(from.Period());
    bucket.SetQuantity(from.Quantity());
    bucket.demand1Quantity = from.demand1Quantity;
    bucket.demand2Quantity = from.demand2Quantity;
    return bucket;
}

// A sales bucket as a whole bucket: no minimum, no maximum, no series.
BucketData FromSales(const SalesBucket& from, const std::string& period)
{
    BucketData bucket;
    bucket.SetMaximum(0);
    bucket.SetMinimum(0);
    bucket.SetPeriod(period);
    bucket.SetQuantity(from.quantity);
    return bucket;
}

double QuantityOf(const BucketData& bucket) { return bucket.Quantity(); }
double QuantityOf(const SalesBucket& bucket) { return bucket.quantity; }
// The demand series of a node that takes them from its buckets; a sales bucket has none.
double Series1Of(const BucketData& bucket) { return bucket.demand1Quantity; }
// The sales overloads exist so that WriteDemandLines compiles for both bucket types. Sales nodes
// are written with takeSeries false, so there the quantity is used without calling them.
double Series1Of(const SalesBucket& bucket) { return bucket.quantity; }
double Series2Of(const BucketData& bucket) { return bucket.demand2Quantity; }
double Series2Of(const SalesBucket& bucket) { return bucket.quantity; }

bool HasPeriod(const std::list<BucketData>& buckets, const std::string& period)
{
    return std::any_of(buckets.begin(), buckets.end(),
                       [&](const BucketData& other) { return other.Period() == period; });
}

bool HasPeriod(const std::vector<SalesBucket>& buckets, std::uint32_t period)
{
    return std::any_of(buckets.begin(), buckets.end(),
                       [&](const SalesBucket& other) { return other.period == period; });
}

BucketData* FirstOfPeriod(std::list<BucketData>& buckets, const std::string& period)
{
    for (BucketData& bucket : buckets)
        if (bucket.Period() == period)
            return &bucket;
    return nullptr;
}

// The result points into the vector, so it holds only until the vector grows or is swapped.
// Callers use it at once and don't keep it.
SalesBucket* FirstOfPeriod(std::vector<SalesBucket>& buckets, std::uint32_t period)
{
    for (SalesBucket& bucket : buckets)
        if (bucket.period == period)
            return &bucket;
    return nullptr;
}

// The same value bit for bit: its text is the same (a negative zero is written with its sign).
bool SameValue(double a, double b)
{
    return a == b && std::signbit(a) == std::signbit(b);
}
}  // namespace

DemandState::DemandState(std::ostream& out, std::multimap<std::string, StorageNode>& storageNodes,
                         std::map<std::string, DemandNode>& demandNodeMap,
                         const std::map<std::string, BranchRecord>& branchMap,
                         const std::multimap<std::string, BucketData>& itemPriceMap,
                         std::map<std::string, CommodityData>& commodityMap, CustomerItemLists& customerItemLists,
                         const NameHandler& nameHandler)
    : XmlImportState("vopr-extract"), mOut(out), mStorageNodes(storageNodes), mDemandNodeMap(demandNodeMap),
      mBranchMap(branchMap), mItemPriceMap(itemPriceMap), mCommodityMap(commodityMap),
      mCustomerItemLists(customerItemLists), mNameHandler(nameHandler),
      concatenator(ConnectorParameters::Instance().concatenator)
{
}

void DemandState::OnStartElement()
{
    if (IsElement("salesList"))
        (new SalesListState(this))->Push(mpStatePath);
}

void DemandState::OnEndElement()
{
    // Nothing is written while the records are read, because a later sales record may still add to
    // a node. The order below matters: sales are merged into the forecast buckets before those are
    // written, and the demand blocks come last because writing the nodes collects their branch
    // codes.
    if (!IsElement("vopr-extract"))
        return;
    nodeCounter = 0;
    // Sales nodes are resolved in key order, not document order. Those without a forecast node are
    // written or handed over here, ahead of all forecast nodes.
    for (auto& [key, sales] : salesNodes)
        ResolveSalesNode(sales);
    for (auto& [id, forecast] : mDemandNodeMap) {
        // The buckets are copied into the customer list, so the forecast map keeps its own. No
        // Demand lines are written here for a customer's node.
        if (IsCustomerCode(forecast.customerCode))
            mCustomerItemLists[forecast.itemCode].push_back(CustomerDemand{forecast.customerCode, forecast.buckets});
        else
            WriteDemandNode(forecast, true);
    }
    // The set gives one block per branch, in sorted order, and only for branches that had at least
    // one node written.
    for (const std::string& branchCode : branchCodes)
        WriteDemandBlock(branchCode);
    // Reading the sales may have changed an item's class, so the families can be written only now.
    // Items whose class is still empty get no line.
    for (const auto& [code, item] : mCommodityMap) {
        if (item.itemClass.empty())
            continue;
        CmdLine line = CmdLineBegin("addcommodity");
        CmdLineAddTaggedValue(line, "name", item.name);
        CmdLineAddTaggedValue(line, "commodityId", item.commodityId);
        CmdLineAddTaggedValue(line, "family", item.itemClass);
        WriteLine(line);
    }
    mOut.flush();
}

void DemandState::WriteLine(const CmdLine& line)
{
    const std::string& text = line.Text();
    mOut.write(text.data(), static_cast<std::streamsize>(text.size()));
    mOut.put('\n');
}

void DemandState::WriteLine(const CmdLine& head, const CmdLine& tail)
{
    const std::string& headText = head.Text();
    const std::string& tailText = tail.Text();
    mOut.write(headText.data(), static_cast<std::streamsize>(headText.size()));
    mOut.write(tailText.data(), static_cast<std::streamsize>(tailText.size()));
    mOut.put('\n');
}

std::uint32_t DemandState::PeriodIndex(const std::string& startDate)
{
    const KefDate date(startDate);
    // The new index is the count before the text is added, so it equals the text's position in
    // periodTexts. The first day gets 0, the next new day 1, and a day seen before returns its old
    // index and adds no text. Start dates are matched by day, so different spellings of one day
    // share a period.
    const auto [found, added] = periodOfDay.try_emplace(date.JulianDay(), PeriodCount());
    if (added)
        periodTexts.push_back(date.ToString());
    return found->second;
}

void DemandState::ResolveSalesNode(SalesNode& sales)
{
    // The lookup relies on SalesEachState having built the id as key, concatenator and "Demand".
    // Sales and forecast meet only if the forecast map is keyed by the same text.
    const auto found = mDemandNodeMap.find(sales.node.integrationId);
    if (found != mDemandNodeMap.end()) {
        DemandNode& forecast = found->second;
        const ConnectorParameters& parameters = ConnectorParameters::Instance();
        for (const SalesBucket& s : sales.buckets) {
            BucketData* f = FirstOfPeriod(forecast.buckets, PeriodOf(s));
            if (!f)
                continue;
            // The larger value wins; the two are not added. A forecast of 40 with sales of 55
            // becomes 55, and with sales of 30 it stays 40. Each series is raised in the same way,
            // but only when its parameter is set; otherwise it keeps the forecast's value.
            f->SetQuantity(std::max(f->Quantity(), s.quantity));
            if (!parameters.demand1.empty())
                f->demand1Quantity = std::max(f->demand1Quantity, s.quantity);
            if (!parameters.demand2.empty())
                f->demand2Quantity = std::max(f->demand2Quantity, s.quantity);
        }
        // The list is rebuilt with the forecast periods first, in their own order, and the periods
        // known only from sales after them. The result is therefore not sorted by date.
        std::list<BucketData> merged;
        for (const BucketData& f : forecast.buckets)
            merged.push_back(FreshBucket(f));
        for (const SalesBucket& s : sales.buckets)
            if (!HasPeriod(forecast.buckets, PeriodOf(s)))
                merged.push_back(FromSales(s, PeriodOf(s)));
        // The swap has to wait until here, since the loop above still looks up periods in the old
        // forecast list. The merged node is written or handed over later, by the forecast loop of
        // OnEndElement.
        forecast.buckets.swap(merged);
        return;
    }
    // With no forecast to merge into, a customer's sales become a demand record of their own, and
    // both series take the sales quantity.
    if (IsCustomerCode(sales.node.customerCode)) {
        std::list<BucketData> buckets;
        for (const SalesBucket& s : sales.buckets) {
            BucketData& bucket = buckets.emplace_back(FromSales(s, PeriodOf(s)));
            bucket.demand1Quantity = s.quantity;
            bucket.demand2Quantity = s.quantity;
        }
        mCustomerItemLists[sales.node.itemCode].push_back(CustomerDemand{sales.node.customerCode, std::move(buckets)});
        return;
    }
    WriteDemandNode(sales);
}

void DemandState::WriteDemandNode(SalesNode& sales)
{
    WriteDemandLines(sales.node, sales.buckets, false);
}

void DemandState::WriteDemandNode(DemandNode& node, bool takeSeries)
{
    WriteDemandLines(node, node.buckets, takeSeries);
}

// Shared body for sales and forecast nodes; the overloads of PeriodOf, QuantityOf and the series
// functions hide the bucket type. Each bucket gives a node line followed by one arc per storage,
// with the attach line after the first node line and the set line at the end. It also fills the
// node's name, advances nodeCounter and records the branch code.
template <class Buckets>
void DemandState::WriteDemandLines(DemandNode& node, const Buckets& buckets, bool takeSeries)
{
    const std::string& c = concatenator;
    const std::string itemName = mNameHandler.CommodityName(node.itemCode);
    const std::string branchName = mNameHandler.BranchName(node.branchCode);
    node.name = branchName + c + itemName + c + "Demand";
    const std::string name = node.GetName();
    const std::string id = node.GetIntegrationId();
    // The return comes before nodeCounter and branchCodes are touched, so a node without buckets
    // takes no place in the layout and does not bring about a demand block.
    if (buckets.empty()) {
        ConnectorLog::Error(2, "Demand node \"" + name + "\" has no buckets");
        ConnectorLog::Error(2, "Check EnterpriseForecast or SalesOrder with branch code and item code.");
        return;
    }

    const ConnectorParameters& parameters = ConnectorParameters::Instance();
    const bool constantBuckets = parameters.useConstantBuckets;
    // The price key is the node's branch and item code, whatever its integration id holds.
    const std::string key = node.branchCode + c + node.itemCode;
    // Several storages may share one branch and item, and each of them gets an arc to this demand.
    // With none, the node is written without arcs.
    const auto [storageBegin, storageEnd] = mStorageNodes.equal_range(key);
    // Checked once per node, so that the price search in the period loop is skipped entirely
    // unless the run optimizes profit and this branch and item have a price.
    const bool prices = parameters.optimizationType == "profit" && mItemPriceMap.count(key) != 0;
    // The storages' names and ids, formed once for all the node's periods.
    std::vector<std::pair<std::string, std::string>> storages;
    for (auto storage = storageBegin; storage != storageEnd; ++storage)
        storages.emplace_back(storage->second.GetName(), storage->second.GetIntegrationId());

    // What every period's lines share, formed once for the node: the node line's head and cost
    // tail, and each storage arc's head.
    CmdLine head = CmdLineBegin("addnode");
    CmdLineAddTaggedValue(head, "type", "Demand");
    CmdLineAddTaggedValue(head, "name", name);
    CmdLineAddTaggedValue(head, "integrationId", id);
    CmdLineAddTaggedValue(head, "Category", "Demand");
    CmdLine costs = CmdLineBegin("");
    CmdLineAddTaggedValue(costs, "undercost", 10000.0);
    CmdLineAddTaggedValue(costs, "overcost", 10000.0);
    std::vector<CmdLine> arcHeads;
    arcHeads.reserve(storages.size());
    for (const auto& [storageName, storageId] : storages) {
        CmdLine& arc = arcHeads.emplace_back(CmdLineBegin("addarc"));
        CmdLineAddTaggedValue(arc, "commodity", itemName);
        CmdLineAddTaggedValue(arc, "commodityId", node.itemCode);
        CmdLineAddTaggedValue(arc, "from", storageName);
        CmdLineAddTaggedValue(arc, "fromId", storageId);
        CmdLineAddTaggedValue(arc, "to", name);
        CmdLineAddTaggedValue(arc, "toId", id);
    }

    // Each line is its shared head followed by this tail; the four quantities of a bucket are
    // mostly one value, whose text is then formed once.
    bool first = true;
    CmdLine tail = CmdLineBegin("");
    char quantityText[kCmdLineNumberRoom];
    char seriesText[kCmdLineNumberRoom];
    for (const auto& bucket : buckets) {
        CmdLineRestart(tail, "");
        // The position goes on the node's first line only, and the counter moves once per node,
        // not per period. The y values step by 80: 30 for the first node, 110 for the second, 190
        // for the third.
        if (first) {
            CmdLineAddTaggedValue(tail, "x", std::int32_t{2000});
            CmdLineAddTaggedValue(tail, "y", static_cast<std::int32_t>(80 * nodeCounter + 30));
            ++nodeCounter;
        }
        const std::string& period = PeriodOf(bucket);
        if (!constantBuckets)
            CmdLineAddTaggedValue(tail, "period", period);
        const double quantity = QuantityOf(bucket);
        // The view points into quantityText, which must stay untouched until this bucket's line is
        // complete. That is why a differing series is formatted into seriesText instead.
        const std::string_view quantityView(quantityText, CmdLineNumberText(quantity, quantityText));
        // Both bounds are the quantity itself, which fixes the demand at that amount. The bucket's
        // own minimum and maximum are not read here.
        CmdLineAddTaggedNumberText(tail, "min", quantityView);
        CmdLineAddTaggedNumberText(tail, "max", quantityView);
        auto addSeries = [&](std::string_view tag, double series) {
            if (SameValue(series, quantity))
                CmdLineAddTaggedNumberText(tail, tag, quantityView);
            else
                CmdLineAddTaggedNumberText(tail, tag, {seriesText, CmdLineNumberText(series, seriesText)});
        };
        addSeries("demand1", takeSeries ? Series1Of(bucket) : quantity);
        addSeries("demand2", takeSeries ? Series2Of(bucket) : quantity);
        CmdLineAddValuesOf(tail, costs);
        if (prices) {
            const auto [priceBegin, priceEnd] = mItemPriceMap.equal_range(key);
            // The first price of the period wins, in the order the map holds them. It is written
            // as a negative cost, so a price of 12.5 gives -12.5 and a sale counts as a gain. A
            // period without a price gets no cost tag.
            for (auto price = priceBegin; price != priceEnd; ++price)
                if (price->second.Period() == period) {
                    CmdLineAddTaggedValue(tail, "cost", -price->second.Price());
                    break;
                }
        }
        WriteLine(head, tail);

        // Written once per node and only after its first node line, so the node is already
        // declared when the attach line names it.
        if (first) {
            CmdLine attach = CmdLineBegin("addattach");
            CmdLineAddTaggedValue(attach, "node", name);
            CmdLineAddTaggedValue(attach, "integrationId", id);
            CmdLineAddTaggedValue(attach, "commodity", itemName);
            CmdLineAddTaggedValue(attach, "commodityId", node.itemCode);
            CmdLineAddTaggedValue(attach, "in", true);
            WriteLine(attach);
        }
        if (!arcHeads.empty()) {
            // The node line is already out, so the tail can be reused for the arcs. All arcs of
            // one bucket share it, and it holds at most the period.
            CmdLineRestart(tail, "");
            if (!constantBuckets)
                CmdLineAddTaggedValue(tail, "period", period);
            for (const CmdLine& arcHead : arcHeads)
                WriteLine(arcHead, tail);
        }
        first = false;
        // With constant buckets the first bucket stands for the whole horizon: its lines carry no
        // period and the remaining buckets are ignored.
        if (constantBuckets)
            break;
    }

    branchCodes.insert(node.branchCode);
    CmdLine toSet = CmdLineBegin("addnodetoset");
    // This set name has to match the block name that WriteDemandBlock builds from the same parts,
    // or the node would not land in its branch's demand block.
    CmdLineAddQuotedValue(toSet, node.Concatenate("BL", "DC", branchName, "Demand"));
    CmdLineAddQuotedValue(toSet, name);
    CmdLineAddQuotedValue(toSet, id);
    WriteLine(toSet);
}

void DemandState::WriteDemandBlock(const std::string& branchCode)
{
    const std::string& c = concatenator;
    // With "_" as concatenator and a branch named "North", the set is "BL_DC_North" and the block
    // inside it "BL_DC_North_Demand".
    const std::string set = "BL" + c + "DC" + c + mNameHandler.BranchName(branchCode);
    const std::string block = set + c + "Demand";
    WriteLine(CmdLineAddQuotedValue(CmdLineBegin("blockset"), block));
    CmdLine node = CmdLineBegin("addnode");
    CmdLineAddTaggedValue(node, "type", "Block");
    CmdLineAddTaggedValue(node, "name", block);
    CmdLineAddTaggedValue(node, "Category", "Demand");
    CmdLineAddTaggedValue(node, "isLocation", "false");
    const auto branch = mBranchMap.find(branchCode);
    // A branch code absent from the map still gets its block, with position 0, symbol 0 and a gray
    // colour in place of the branch's own values.
    if (branch != mBranchMap.end()) {
        CmdLineAddTaggedValue(node, "mapx", branch->second.longitude);
        CmdLineAddTaggedValue(node, "mapy", branch->second.latitude);
        CmdLineAddTaggedValue(node, "symbol", BranchSymbolCode(branch->second));
        CmdLineAddTaggedValue(node, "mapnodecolor", BranchColor(branch->second));
    } else {
        CmdLineAddTaggedValue(node, "mapx", "0");
        CmdLineAddTaggedValue(node, "mapy", "0");
        CmdLineAddTaggedValue(node, "symbol", std::int32_t{0});
        CmdLineAddTaggedValue(node, "mapnodecolor", "GRAY()");
    }
    WriteLine(node);
    BlockRegistry& registry = BlockRegistry::Instance();
    // The set is registered only if group 0 has nothing for this branch yet, so an earlier entry
    // is neither replaced nor doubled.
    if (registry.FindInGroup0(branchCode).empty())
        registry.AddToGroup0(set, branchCode);
    CmdLine toSet = CmdLineBegin("addnodetoset");
    CmdLineAddQuotedValue(toSet, set);
    CmdLineAddQuotedValue(toSet, block);
    // The block's name fills the id place too, because its node line above carries no integration
    // id.
    CmdLineAddQuotedValue(toSet, block);
    WriteLine(toSet);
}

SalesListState::SalesListState(DemandState* pTop) : XmlImportState("salesList"), mpTop(pTop) {}

void SalesListState::OnStartElement()
{
    if (IsElement("sales"))
        (new SalesEachState(mpTop))->Push(mpStatePath);
}

SalesEachState::SalesEachState(DemandState* pTop) : XmlImportState("sales"), mpTop(pTop)
{
    node.Clear();
}

void SalesEachState::OnStartElement()
{
    if (!IsElement("bucketList"))
        return;
    const std::string& c = mpTop->Concatenator();
    // The customer code takes precedence over the branch code. With "_" as concatenator, customer
    // "C7", branch "B1" and item "I3" give "C7_I3"; without a customer the key is "B1_I3". The
    // codes must come before "bucketList" in the record, since later ones would not reach the key.
    const std::string key = (IsCustomerCode(node.customerCode) ? node.customerCode : node.branchCode) + c + node.itemCode;
    node.integrationId = key + c + "Demand";
    // The first record of a key decides the node's codes.
    SalesNode& target = mpTop->SalesNodes().emplace(key, SalesNode{node, {}}).first->second;
    (new SalesDetailBucketListState(mpTop, &target, &seenPeriods))->Push(mpStatePath);
}

void SalesEachState::OnEndElement()
{
    if (IsElement("itemCode")) {
        node.itemCode = Text();
        // A sold item becomes saleable: "Purchased" turns into "PurchasedSaleable" and an empty
        // class into "Saleable". Other classes stay, so further sales of the item change nothing.
        // Codes not in the commodity map are passed over.
        auto found = mpTop->Commodities().find(node.itemCode);
        if (found != mpTop->Commodities().end()) {
            std::string& itemClass = found->second.itemClass;
            if (itemClass == "Purchased")
                itemClass = "PurchasedSaleable";
            else if (itemClass.empty())
                itemClass = "Saleable";
        }
    } else if (IsElement("branchCode")) {
        node.branchCode = Text();
    } else if (IsElement("customerCode")) {
        node.customerCode = IsCustomerCode(Text()) ? Text() : std::string();
    }
}

SalesDetailBucketListState::SalesDetailBucketListState(DemandState* pTop, SalesNode* pTarget,
                                                       std::vector<SeenPeriod>* pSeenPeriods)
    : XmlImportState("bucketList"), mpTop(pTop), mpTarget(pTarget), mpSeenPeriods(pSeenPeriods), bucketState(this)
{
    // Takes over the shared vector's storage for the life of this state. Clearing drops the old
    // buckets but keeps the room, so later lists seldom allocate.
    buckets.swap(mpTop->ListBuckets());
    buckets.clear();
}

SalesDetailBucketListState::~SalesDetailBucketListState()
{
    // Gives the storage back for the next list. Without this swap each list would start from an
    // empty vector again.
    buckets.clear();
    mpTop->ListBuckets().swap(buckets);
}

void SalesDetailBucketListState::OnStartElement()
{
    if (!IsElement("bucket"))
        return;
    SalesBucket bucket;
    bucket.period = mpTop->PeriodIndex(XmlGetRequiredAttribute(Attributes(), "startDate"));
    std::vector<SeenPeriod>& seen = *mpSeenPeriods;
    // PeriodIndex may just have added a period, so the table grows to the current count, which is
    // always above the index. EarlierBucket relies on this when it indexes the table without a
    // check.
    if (bucket.period >= seen.size())
        seen.resize(mpTop->PeriodCount(), SeenPeriod::No);
    const bool repeated = seen[bucket.period] != SeenPeriod::No;
    if (!repeated)
        seen[bucket.period] = SeenPeriod::Yes;
    // Begin must run for every bucket, because the one state object is reused and would otherwise
    // still hold the previous bucket's values.
    bucketState.Begin(bucket, repeated);
    bucketState.PushKept(mpStatePath);
}

SalesBucket* SalesDetailBucketListState::EarlierBucket(std::uint32_t period)
{
    if (SalesBucket* pBucket = FirstOfPeriod(buckets, period))
        return pBucket;
    // KeptByTarget ends the search with null. The target's bucket then came from another sales
    // record, and adding this record's quantity to it would mix the two.
    if ((*mpSeenPeriods)[period] != SeenPeriod::Yes)
        return nullptr;
    return FirstOfPeriod(mpTarget->buckets, period);
}

void SalesDetailBucketListState::OnEndElement()
{
    if (!IsElement("bucketList"))
        return;
    SalesNode& target = *mpTarget;
    // The first list for a key is taken over unchanged. Periods repeated within it were already
    // summed while it was read.
    if (target.buckets.empty()) {
        // Sized to fit: the node keeps them to the end of the document.
        target.buckets.assign(buckets.begin(), buckets.end());
        return;
    }
    const bool customer = IsCustomerCode(target.node.customerCode);
    for (SalesBucket& own : target.buckets) {
        const SalesBucket* pRead = FirstOfPeriod(buckets, own.period);
        if (!pRead)
            continue;
        // If the target has 10 for a period and this list has 4, a customer ends with 14 and a
        // branch stays at 10. For a branch the period is also marked, so that a repeat in a later
        // list of the same record is dropped instead of added.
        if (customer)
            own.quantity += pRead->quantity;
        else
            (*mpSeenPeriods)[own.period] = SeenPeriod::KeptByTarget;
    }
    // Periods new to the target go behind its own, in reading order. The test runs against the
    // unmerged target, so the swap has to follow the loop.
    std::vector<SalesBucket> merged(target.buckets.begin(), target.buckets.end());
    for (const SalesBucket& read : buckets)
        if (!HasPeriod(target.buckets, read.period))
            merged.push_back(read);
    target.buckets.swap(merged);
    target.buckets.shrink_to_fit();
}

SalesDetailEachPeriodState::SalesDetailEachPeriodState(SalesDetailBucketListState* pList)
    : XmlImportState("bucket"), mpList(pList)
{
}

void SalesDetailEachPeriodState::Begin(const SalesBucket& next, bool isRepeated)
{
    // The incoming bucket has quantity 0, so a bucket element without a "quantity" is still filed,
    // with zero demand.
    bucket = next;
    repeated = isRepeated;
}

void SalesDetailEachPeriodState::OnEndElement()
{
    if (IsElement("quantity")) {
        // An empty quantity is only reported. A period's first bucket is still filed with 0, and a
        // repeated one adds nothing.
        if (Text().empty()) {
            ConnectorLog::Warning(1,
                                  "Demand quantity in period \"" + mpList->PeriodText(bucket.period) + "\" is empty.");
            return;
        }
        const double value = TextAsDouble();
        // The first bucket of a period takes the value itself. With 5 in the first bucket and 3 in
        // a repeat, the 3 goes to the earlier bucket, which then holds 8.
        if (!repeated) {
            bucket.quantity = value;
            return;
        }
        // A period repeated inside one sales record adds to the record's earlier bucket: a second
        // line for the same period would overwrite the first one when the model is loaded.
        if (SalesBucket* pEarlier = mpList->EarlierBucket(bucket.period))
            pEarlier->quantity += value;
    } else if (IsElement("bucket")) {
        // A repeated bucket is not filed, as its quantity has already gone to the earlier one.
        // This keeps each period at most once in a list, which the merges rely on when they look
        // at the first match only.
        if (!repeated)
            mpList->Append(bucket);
    }
}

}  // namespace tav
