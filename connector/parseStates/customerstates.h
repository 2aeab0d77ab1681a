// The Customer package's first pass: customers and their item prices become customer demand nodes
// in the translator's customer map, and at the end of "customerList" the customers that the Demand
// step gave demand get their Demand node lines and their demand blocks.
#pragma once

#include "connector/parseStates/bucketdata.h"
#include "connector/parseStates/cmdline.h"
#include "connector/parseStates/demandstates.h"
#include "connector/parseStates/nodes.h"
#include "connector/parseStates/records.h"
#include "foundation/xml/xmlimportstate.h"

#include <cstdint>
#include <list>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace tav {

// Field n (from 0) of a text split at the concatenator; the empty text when it has no field n.
std::string NameField(const std::string& text, std::uint32_t n, const std::string& concatenator);

// One accepted "itemPrice" of a customer.
struct ItemPrice {
    std::string itemCode;
    std::string branchCode;
    std::list<BucketData> buckets;  // period and price, in document order
};

class CustomerState : public XmlImportState {
public:
    CustomerState(std::ostream& out, std::map<std::string, CustomerNode>& customerMap,
                  const CustomerItemLists& customerItemLists, const std::map<std::string, CommodityData>& commodityMap);
    void OnStartElement() override;
    void OnEndElement() override;

    // The lines of one customer demand; records the customer's block.
    void WriteCustomerDemandNode(const std::string& itemCode, const CustomerDemand& demand);
    void WriteCustomerBlocks();

private:
    std::string ItemName(const std::string& itemCode) const;
    void BuildCustomerNodes();
    void WriteLine(const CmdLine& line) { mOut << line.Text() << '\n'; }

    std::ostream& mOut;
    std::map<std::string, CustomerNode>& mCustomerMap;
    std::string customerCode;
    std::string customerName;
    std::string longitude;
    std::string latitude;
    std::vector<ItemPrice> itemPrices;
    const CustomerItemLists& mCustomerItemLists;
    const std::map<std::string, CommodityData>& mCommodityMap;
    std::map<std::string, BranchRecord> customerBlocks;
    std::uint32_t yIndex = 0;
    std::uint32_t xIndex = 0;
    bool inCustomerList = false;
};

// "itemPriceList": the item prices of one customer.
class CustomerItemPriceState : public XmlImportState {
public:
    explicit CustomerItemPriceState(std::vector<ItemPrice>* pItemPrices);
    void OnStartElement() override;
    void OnEndElement() override;

private:
    std::string branchCode;
    std::string itemCode;
    // Emptied only when a "bucketList" starts, so an item price without one takes the buckets of
    // the item price before it.
    std::list<BucketData> buckets;
    std::vector<ItemPrice>* mpItemPrices;
};

// "bucketList" of an item price: one bucket per period with its price.
class ItemPriceBucketState : public XmlImportState {
public:
    explicit ItemPriceBucketState(std::list<BucketData>* pBuckets);
    void OnStartElement() override;
    void OnEndElement() override;

private:
    std::list<BucketData>* mpBuckets;
    BucketData bucket;
};

}  // namespace tav
