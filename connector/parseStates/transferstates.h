// The Transfer package states: open transfer orders are placed on the model's periods by their
// ship and arrival dates, grouped by lane, item, period and transport mode, and written as delay
// nodes injecting what is in transit and single controller nodes holding what arrives.
#pragma once

#include "connector/parseStates/periodhorizon.h"
#include "connector/parseStates/records.h"
#include "foundation/util/kefdate.h"
#include "foundation/xml/xmlimportstate.h"

#include <list>
#include <ostream>
#include <string>

namespace tav {

// One transfer order; the default dates (1971-01-01) count as no date.
struct TransferOrder {
    KefDate shipDate;
    KefDate arriveDate;
    std::string originBranchCode;
    std::string destinationBranchCode;
    std::string itemCode;
    std::string transportMode;
    std::string period;  // the period start the order is booked in
    bool inTransit = false;
    bool arriving = false;
    double inTransitQuantity = 0;
    double arrivingQuantity = 0;
    double quantity = 0;
};

class TransferOrderState : public XmlImportState {
public:
    TransferOrderState(std::ostream& out, const PeriodHorizon* pHorizon, const NameHandler& nameHandler);
    void OnStartElement() override;
    // At the end of the document: groups the booked orders and writes their nodes.
    void OnEndElement() override;

    // Sets the order's flags and period from its dates (the order is not written without a flag).
    void Book(TransferOrder& order) const;
    std::list<TransferOrder>& Orders() { return orders; }

private:
    std::ostream& mOut;
    const PeriodHorizon* mpHorizon;
    const NameHandler& mNameHandler;
    std::list<TransferOrder> orders;
};

class TransferOrderListState : public XmlImportState {
public:
    explicit TransferOrderListState(TransferOrderState* pTop);
    void OnStartElement() override;

private:
    TransferOrderState* mpTop;
};

class TransferOrderEachState : public XmlImportState {
public:
    TransferOrderEachState(TransferOrderState* pTop, TransferOrder* pOrder);
    void OnEndElement() override;

private:
    TransferOrderState* mpTop;
    TransferOrder* mpOrder;
};

}  // namespace tav
