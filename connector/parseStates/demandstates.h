// The Demand package states: sales records become sales demand nodes (one per customer-or-branch
// and item, one bucket per period), and at the end of the document they are merged with the
// forecast demand, customer demand is handed to the customer packages, and branch demand is
// written as Demand nodes with their attach points, storage arcs and demand blocks.
#pragma once

#include "connector/parseStates/bucketdata.h"
#include "connector/parseStates/cmdline.h"
#include "connector/parseStates/nodes.h"
#include "connector/parseStates/records.h"
#include "foundation/xml/xmlimportstate.h"

#include <cstdint>
#include <list>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace tav {

// One customer's demand for one item, handed from the demand package to the customer packages.
struct CustomerDemand {
    std::string customerCode;
    std::list<BucketData> buckets;  // period, quantity and the two demand series
};

// Item code -> the customer demand records of that item, in the order they were handed over.
using CustomerItemLists = std::map<std::string, std::list<CustomerDemand>>;

// One bucket of a sales record as read. Every other value of a sales bucket keeps its default (no
// minimum or maximum, no series), so a sales node holds just these two in one vector: a big sales
// package keeps all its buckets until the end of the document, and the first touch of that much
// memory was a quarter of the step. The period is an index into the demand state's period texts
// (a package has few distinct periods), which keeps a bucket at 16 bytes and lets the merges
// compare periods as numbers.
struct SalesBucket {
    std::uint32_t period = 0;
    double quantity = 0;
};

struct SalesNode {
    DemandNode node;  // codes and ids; its own bucket list stays empty
    std::vector<SalesBucket> buckets;
};

// What a sales record knows of each period it gave a bucket, by period index.
enum class SeenPeriod : std::uint8_t {
    No,
    Yes,
    KeptByTarget,  // a branch node kept its own bucket of the period instead of the record's
};

class DemandState : public XmlImportState {
public:
    DemandState(std::ostream& out, std::multimap<std::string, StorageNode>& storageNodes,
                std::map<std::string, DemandNode>& demandNodeMap, const std::map<std::string, BranchRecord>& branchMap,
                const std::multimap<std::string, BucketData>& itemPriceMap,
                std::map<std::string, CommodityData>& commodityMap, CustomerItemLists& customerItemLists,
                const NameHandler& nameHandler);
    void OnStartElement() override;
    // At the end of "vopr-extract": sales nodes, forecast nodes, demand blocks, item families.
    void OnEndElement() override;

    // Merges one sales node into its forecast node, hands it to the customer lists or writes it.
    void ResolveSalesNode(SalesNode& sales);
    // Writes one branch-level node; takeSeries: the demand series come from the buckets' series
    // values (forecast nodes), else both are the quantity (sales nodes).
    void WriteDemandNode(DemandNode& node, bool takeSeries);
    void WriteDemandNode(SalesNode& sales);

    std::map<std::string, SalesNode>& SalesNodes() { return salesNodes; }
    // The index of a bucket's start date, read as a date (throws as KefDate does for a bad one).
    std::uint32_t PeriodIndex(const std::string& startDate);
    const std::string& PeriodText(std::uint32_t index) const { return periodTexts[index]; }
    std::uint32_t PeriodCount() const { return static_cast<std::uint32_t>(periodTexts.size()); }
    // The buckets of the bucket list being read: one vector whose room every list reuses.
    std::vector<SalesBucket>& ListBuckets() { return listBuckets; }
    std::map<std::string, CommodityData>& Commodities() { return mCommodityMap; }
    const std::string& Concatenator() const { return concatenator; }

private:
    void WriteLine(const CmdLine& line);
    void WriteDemandBlock(const std::string& branchCode);
    template <class Buckets>
    void WriteDemandLines(DemandNode& node, const Buckets& buckets, bool takeSeries);
    // Writes head, tail and a line break: a line's shared head is not copied per line.
    void WriteLine(const CmdLine& head, const CmdLine& tail);
    static const std::string& PeriodOf(const BucketData& bucket) { return bucket.Period(); }
    const std::string& PeriodOf(const SalesBucket& bucket) const { return periodTexts[bucket.period]; }

    std::ostream& mOut;
    std::multimap<std::string, StorageNode>& mStorageNodes;
    std::map<std::string, DemandNode>& mDemandNodeMap;
    const std::map<std::string, BranchRecord>& mBranchMap;
    const std::multimap<std::string, BucketData>& mItemPriceMap;
    std::map<std::string, CommodityData>& mCommodityMap;
    CustomerItemLists& mCustomerItemLists;
    const NameHandler& mNameHandler;
    std::string concatenator;
    std::map<std::string, SalesNode> salesNodes;
    std::set<std::string> branchCodes;
    std::uint32_t nodeCounter = 0;
    std::vector<std::string> periodTexts;
    std::unordered_map<std::int32_t, std::uint32_t> periodOfDay;  // Julian day -> period index
    std::vector<SalesBucket> listBuckets;
};

class SalesListState : public XmlImportState {
public:
    explicit SalesListState(DemandState* pTop);
    void OnStartElement() override;

private:
    DemandState* mpTop;
};

class SalesEachState : public XmlImportState {
public:
    explicit SalesEachState(DemandState* pTop);
    // At "bucketList" the node is keyed and filed; its buckets go to the filed entry.
    void OnStartElement() override;
    void OnEndElement() override;

private:
    DemandState* mpTop;
    DemandNode node;
    // The periods this sales record has given a bucket, over all its bucket lists.
    std::vector<SeenPeriod> seenPeriods;
};

class SalesDetailBucketListState;

class SalesDetailEachPeriodState : public XmlImportState {
public:
    explicit SalesDetailEachPeriodState(SalesDetailBucketListState* pList);
    // Starts the next bucket; repeated: the record had this period before, and the quantity goes
    // to that earlier bucket.
    void Begin(const SalesBucket& bucket, bool repeated);
    void OnEndElement() override;

private:
    SalesDetailBucketListState* mpList;
    SalesBucket bucket;
    bool repeated = false;
};

class SalesDetailBucketListState : public XmlImportState {
public:
    SalesDetailBucketListState(DemandState* pTop, SalesNode* pTarget, std::vector<SeenPeriod>* pSeenPeriods);
    ~SalesDetailBucketListState() override;
    void OnStartElement() override;
    // Stores the list read into the target: as it is when the target has no buckets yet, else
    // merged (a customer node adds the quantities of periods it has; a branch node keeps its own).
    void OnEndElement() override;

    // The bucket of this record that first had the period: in this list, else in the target (null
    // when the target kept its own bucket of the period).
    SalesBucket* EarlierBucket(std::uint32_t period);
    void Append(const SalesBucket& bucket) { buckets.push_back(bucket); }
    const std::string& PeriodText(std::uint32_t period) const { return mpTop->PeriodText(period); }

private:
    DemandState* mpTop;
    SalesNode* mpTarget;
    std::vector<SeenPeriod>* mpSeenPeriods;
    std::vector<SalesBucket> buckets;  // the demand state's list buckets, lent for this list
    // Pushed again for every bucket of the list instead of a new state per bucket.
    SalesDetailEachPeriodState bucketState;
};

}  // namespace tav
