// The Purchase package states: open purchase orders placed on the model's periods by their ship and
// arrival dates and grouped by supplier, branch, item and period. A group the supply package knows
// (supplier, branch and item) sets inject and minimum of that chain's delay and single controller;
// any other group is supplied by the broker: one supply node per item, and per branch and item a
// delay, a single controller and the branch's broker controller.
#pragma once

#include "connector/parseStates/bucketdata.h"
#include "connector/parseStates/nodes.h"
#include "connector/parseStates/periodhorizon.h"
#include "connector/parseStates/records.h"
#include "foundation/util/kefdate.h"
#include "foundation/xml/xmlimportstate.h"

#include <cstdint>
#include <list>
#include <map>
#include <ostream>
#include <string>

namespace tav {

// One purchase order; the default dates (1971-01-01) count as no date.
struct PurchaseOrderRecord {
    KefDate shipDate;
    KefDate arriveDate;
    std::string supplierCode;
    std::string branchCode;
    std::string itemCode;
    std::string period;  // the period start the order counts in
    bool inTransit = false;
    bool valid = false;
    double orderQuantity = 0;
    double inTransitQuantity = 0;
    double arrivingQuantity = 0;
    double unitCost = 0;
};

class PurchaseOrderState : public XmlImportState {
public:
    using SupplyNodeMap = std::map<std::string, SupplyNode>;

    // supplierMap is keyed supplier·item, supplierItemMap supplier·branch·item (the supply package's).
    PurchaseOrderState(std::ostream& out, const PeriodHorizon* pHorizon, SupplyNodeMap& supplierMap,
                       SupplyNodeMap& supplierItemMap, const NameHandler& nameHandler);
    void OnStartElement() override;
    // Every end tag reaching this state groups and writes the orders read since the last one.
    void OnEndElement() override;

    // Sets the order's flags and period from its dates at the order's end.
    void Book(PurchaseOrderRecord& order) const;
    std::list<PurchaseOrderRecord>& Orders() { return orders; }

private:
    void WriteOrderGroups(const std::map<std::string, PurchaseOrderRecord>& groups);
    void AddBrokerNode(const PurchaseOrderRecord& group, std::uint32_t r);
    void WriteBrokerNode(SupplyNode& node, const PurchaseOrderRecord& group, std::uint32_t r);
    void WriteBrokerChain(const SupplyNode& node, const PurchaseOrderRecord& group, std::uint32_t r);
    void WriteSupplyLine(const SupplyNode& node, const BucketData& bucket, bool withCost, double cost);
    void WriteBlockLines();

    std::ostream& mOut;
    const PeriodHorizon* mpHorizon;
    SupplyNodeMap& mSupplierMap;
    SupplyNodeMap& mSupplierItemMap;
    const NameHandler& mNameHandler;
    std::string c;
    std::list<PurchaseOrderRecord> orders;
    std::map<std::string, SupplyNode> brokerNodeMap;
    std::map<std::string, BucketData> arrivalQuantityMap;
    std::map<std::string, ControllerNode> brokerControllerMap;
};

class PurchaseOrderListState : public XmlImportState {
public:
    explicit PurchaseOrderListState(PurchaseOrderState* pTop);
    void OnStartElement() override;

private:
    PurchaseOrderState* mpTop;
};

class PurchaseOrderEachState : public XmlImportState {
public:
    PurchaseOrderEachState(PurchaseOrderState* pTop, PurchaseOrderRecord* pOrder);
    void OnEndElement() override;

private:
    PurchaseOrderState* mpTop;
    PurchaseOrderRecord* mpOrder;
};

}  // namespace tav
