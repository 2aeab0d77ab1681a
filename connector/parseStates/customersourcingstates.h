// The Customer package's second pass: "customerTransportModeList" becomes, per customer, shipping
// branch and transport mode, the transport chain from the branch's storage nodes to the customer,
// and at the end of the list the customers' receiving controllers and the map blocks.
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
#include <set>
#include <string>
#include <tuple>
#include <utility>

namespace tav {

class CustomerSourcingState : public XmlImportState {
public:
    CustomerSourcingState(std::ostream& out, const std::map<std::string, CommodityData>& commodityMap,
                          const std::map<std::string, CustomerNode>& customerMap,
                          const std::multimap<std::string, StorageNode>& storageNodes,
                          const std::map<std::string, BranchRecord>& branchMap,
                          const CustomerItemLists& customerItemLists);
    void OnStartElement() override;
    void OnEndElement() override;

    std::string BranchName(const std::string& branchCode) const;
    std::string ItemName(const std::string& itemCode) const;
    bool IsDemandCustomer(const std::string& customerCode);
    bool IsItemDemandCustomer(const std::string& customerCode, const std::string& itemCode) const;
    std::string CustomerName(const std::string& customerCode, const std::string& itemCode) const;
    // x 300 + 10 n, y 30 + 10 n for the n-th node placed in this parse.
    std::pair<std::int32_t, std::int32_t> NextPosition();

private:
    using Chain = std::tuple<std::string, std::string, std::string>;

    void WriteTransportChain();
    void WriteReceivingNodes();
    void WriteReceivingArcs(const ControllerNode& transport, const ControllerNode& receiving,
                            const std::string& itemName, const std::string& itemCode,
                            const std::string& customerCode, std::set<Chain>& writtenChains);
    void WriteTransportBlocks();
    void WriteCustomerBlocks();
    void WriteBlock(const BranchRecord& block);
    void WriteAttach(const Node& node, const std::string& itemName, const std::string& itemCode);
    void WriteArcs(const std::list<BucketData>& buckets, const std::string& itemName, const std::string& itemCode,
                   const Node& from, const Node& to);
    void WriteToSet(const std::string& set, const Node& node);
    void WriteLine(const CmdLine& line) { mOut << line.Text() << '\n'; }
    std::string Join(std::initializer_list<std::string> parts) const;

    std::ostream& mOut;
    const std::map<std::string, CommodityData>& mCommodityMap;
    const std::map<std::string, CustomerNode>& mCustomerMap;
    const std::multimap<std::string, StorageNode>& mStorageNodes;
    const std::map<std::string, BranchRecord>& mBranchMap;
    const CustomerItemLists& mCustomerItemLists;
    std::set<std::string> demandCustomers;
    std::map<std::string, BranchRecord> delayBlocks;
    std::map<std::string, BranchRecord> inTransitBlocks;
    std::map<std::string, BranchRecord> transportConstraintBlocks;
    std::map<std::string, BranchRecord> receivingBlocks;
    std::string customerCode;
    std::string branchCode;
    std::string transportModeCode;
    std::string description;
    std::string capacityUom;
    std::list<BucketData> buckets;
    // The periods the block lines are written for: those of the last transport mode that had any.
    std::list<BucketData> blockBuckets;
    std::list<std::string> itemCodes;
    bool capacityByVolume = false;
    // A copy of a transport controller with the customer it serves: the customer's name and code are
    // kept as read, not taken apart from the controller's joined name, which a branch, customer or
    // mode text holding the concatenator would shift.
    struct TransportCopy {
        ControllerNode node;
        std::string customerCode;
        std::string customerName;
    };
    std::list<TransportCopy> transportControllers;
    std::uint32_t positionY = 0;
    std::uint32_t positionX = 0;
    bool inTransportModeList = false;
    std::string concatenator;
    bool constantBuckets = false;
};

// "bucketList" of a customer transport mode: capacity, cost and lead time per period.
class CustomerTransportModeState : public XmlImportState {
public:
    CustomerTransportModeState(std::list<BucketData>* pBuckets, bool capacityByVolume);
    void OnStartElement() override;
    void OnEndElement() override;

private:
    std::list<BucketData>* mpBuckets;
    bool capacityByVolume;
    BucketData bucket;
};

// "customerItemTransportModeList": the items shipped by one customer transport mode.
class CustomerItemTransportModeState : public XmlImportState {
public:
    explicit CustomerItemTransportModeState(std::list<std::string>* pItemCodes);
    void OnEndElement() override;

private:
    std::list<std::string>* mpItemCodes;
};

}  // namespace tav
