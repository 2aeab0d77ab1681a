// The Customer package's third pass: each "customerProductSubstitution" becomes, per branch that
// stores the item (or the one branch it names), a Process node turning the substitute into the
// item, with its attaches, the arcs from the substitute's and to the item's storage nodes, and the
// branch's substitution block.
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
#include <string>
#include <utility>

namespace tav {

class CustomerProdSubstitutionState : public XmlImportState {
public:
    CustomerProdSubstitutionState(std::ostream& out, const std::multimap<std::string, StorageNode>& storageNodes,
                                  const std::map<std::string, BranchRecord>& branchMap,
                                  const std::map<std::string, CommodityData>& commodityMap);
    void OnStartElement() override;
    void OnEndElement() override;

    std::string BranchName(const std::string& branchCode) const;

private:
    void WriteSubstitution();
    void WriteSubstitutionAtBranch(const std::string& branchCode);
    void WriteSubstitutionBlocks();
    // x 300 + 10 k, y 30 + 10 k for the k-th node placed in this pass.
    std::pair<std::int32_t, std::int32_t> NextPosition();
    void WriteLine(const CmdLine& line) { mOut << line.Text() << '\n'; }
    std::string Join(std::initializer_list<std::string> parts) const;

    std::ostream& mOut;
    const std::multimap<std::string, StorageNode>& mStorageNodes;
    const std::map<std::string, BranchRecord>& mBranchMap;
    const std::map<std::string, CommodityData>& mCommodityMap;
    std::map<std::string, BranchRecord> substitutionBlocks;
    std::list<std::string> blockedBranches;
    std::string itemCode;
    std::string substituteItemCode;
    std::string branchCode;
    double ratio = 0;
    std::list<BucketData> buckets;
    std::uint32_t positionY = 0;
    std::uint32_t positionX = 0;
    std::string concatenator;
};

// "bucketList": cost and availability of the arcs into the process node per period.
class CustomerProdSubstitutionBucketState : public XmlImportState {
public:
    explicit CustomerProdSubstitutionBucketState(std::list<BucketData>* pBuckets);
    void OnStartElement() override;
    void OnEndElement() override;

private:
    std::list<BucketData>* mpBuckets;
    BucketData bucket;
};

}  // namespace tav
