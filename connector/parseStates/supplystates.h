// The Supply package states: suppliers with their supplier items (purchase bounds and cost per
// period) and supplier item-branches (lead time per period) fill the translator's two supplier
// tables and the state's controller tables; at the end of the document the supply network is
// written: receipt and supply controllers, supply nodes, delay chains and the supply blocks.
#pragma once

#include "connector/parseStates/bucketdata.h"
#include "connector/parseStates/cmdline.h"
#include "connector/parseStates/nodes.h"
#include "connector/parseStates/records.h"
#include "foundation/xml/xmlimportstate.h"

#include <map>
#include <ostream>
#include <string>

namespace tav {

using SupplyNodeMap = std::map<std::string, SupplyNode>;

class SupplyState : public XmlImportState {
public:
    // supplierMap: supplier·item -> supplier item; supplierItemMap: supplier·branch·item ->
    // supplier item-branch.
    SupplyState(std::ostream& out, const std::map<std::string, BranchRecord>& branchMap, SupplyNodeMap& supplierMap,
                SupplyNodeMap& supplierItemMap, std::map<std::string, CommodityData>& commodityMap,
                const NameHandler& nameHandler);
    void OnStartElement() override;
    // At the end of "vopr-extract": the five passes of the supply network.
    void OnEndElement() override;

    const std::string& SupplierCode() const { return supplierCode; }
    const std::string& SupplierName() const { return supplierName; }
    const std::string& SupplierLatitude() const { return supplierLatitude; }
    const std::string& SupplierLongitude() const { return supplierLongitude; }
    void SetSupplierCode(const std::string& text) { supplierCode = text; }
    void SetSupplierName(const std::string& text) { supplierName = text; }
    void SetSupplierLatitude(const std::string& text) { supplierLatitude = text; }
    void SetSupplierLongitude(const std::string& text) { supplierLongitude = text; }

    // File a completed node; a later node of the same key replaces the earlier one.
    void StoreSupplierItem(const SupplyNode& node);
    void StoreSupplierItemBranch(const SupplyNode& node);
    void AddSupplyController(const std::string& supplier, const std::string& branch, const std::string& item);
    void AddReceiptController(const std::string& key, const std::string& branch, const std::string& item);
    // Marks a supplied item: "Saleable" becomes "PurchasedSaleable", no family "Purchased".
    void MarkPurchased(const std::string& itemCode);
    // Completes a supplier item or item-branch node from the current supplier's texts.
    void CompleteNode(SupplyNode& node, const std::string& itemCode) const;
    const std::string& Concatenator() const { return concatenator; }

private:
    void WriteNetwork();

    std::ostream& mOut;
    const std::map<std::string, BranchRecord>& mBranchMap;
    SupplyNodeMap& mSupplierMap;
    SupplyNodeMap& mSupplierItemMap;
    std::map<std::string, CommodityData>& mCommodityMap;
    const NameHandler& mNameHandler;
    std::map<std::string, SupplyControllerNode> supplyControllerMap;
    std::map<std::string, ControllerNode> receiptControllerMap;
    std::string supplierCode;
    std::string supplierName;
    std::string supplierLatitude;
    std::string supplierLongitude;
    std::string concatenator;
};

class SupplierListState : public XmlImportState {
public:
    explicit SupplierListState(SupplyState* pTop);
    void OnStartElement() override;

private:
    SupplyState* mpTop;
};

class SupplierEachState : public XmlImportState {
public:
    explicit SupplierEachState(SupplyState* pTop);
    void OnStartElement() override;
    void OnEndElement() override;

private:
    SupplyState* mpTop;
};

class SupplierItemListState : public XmlImportState {
public:
    explicit SupplierItemListState(SupplyState* pTop);
    void OnStartElement() override;

private:
    SupplyState* mpTop;
};

class SupplierEachItemState : public XmlImportState {
public:
    explicit SupplierEachItemState(SupplyState* pTop);
    void OnStartElement() override;
    void OnEndElement() override;

private:
    SupplyState* mpTop;
    std::string itemCode;
    SupplyNode node;
};

class SupplierItemBranchListState : public XmlImportState {
public:
    explicit SupplierItemBranchListState(SupplyState* pTop);
    void OnStartElement() override;

private:
    SupplyState* mpTop;
};

class SupplierEachItemBranchState : public XmlImportState {
public:
    explicit SupplierEachItemBranchState(SupplyState* pTop);
    void OnStartElement() override;
    void OnEndElement() override;

private:
    SupplyState* mpTop;
    std::string itemCode;
    std::string branchCode;
    SupplyNode node;
};

// The bucket list of a supplier item (withLeadTime false) or item-branch (true).
class SupplierBucketListState : public XmlImportState {
public:
    SupplierBucketListState(SupplyNode* pNode, bool withLeadTime);
    void OnStartElement() override;

private:
    SupplyNode* mpNode;
    bool withLeadTime;
    std::string startDate;
};

class SupplierEachPeriodState : public XmlImportState {
public:
    SupplierEachPeriodState(SupplyNode* pNode, bool withLeadTime, const std::string& startDate);
    void OnEndElement() override;

private:
    SupplyNode* mpNode;
    bool withLeadTime;
    BucketData bucket;
};

}  // namespace tav
