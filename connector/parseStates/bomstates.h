// The bills of material of an operation: produced items with their per-branch bills (into the
// process state's producedBoms) and the items of consumed item sets with their preferences (into
// consumedBoms, each set's entries in preference order).
//
//   producedItemList        ProducedItemListState
//     producedItem          ProducedItemEachState: itemCode
//       producedItemBomList   ProducedItemBomListState
//         producedItemBom     ProducedItemBomEachState: branchCode, quantity
//           bucketList        ProducedItemBomBucketListState
//             bucket startDate  ProducedItemBomEachPeriodState: productionOverheadCost
//   consumedItemBomList     ConsumedItemBomListState
//     consumedItemBom       ConsumedItemBomEachState: branchCode, itemCode
//       bucketList          ConsumedItemBomBucketListState
//         bucket startDate  ConsumedItemBomEachPeriodState: quantity, consumptionOverheadCost, preference
//
// A bill is filed under its branch and operation when its "branchCode" ends; a bill that ends
// before any "branchCode" has no group and is skipped with a warning.
#pragma once

#include "connector/parseStates/bucketdata.h"
#include "connector/parseStates/processrecords.h"
#include "foundation/xml/xmlimportstate.h"

#include <string>

namespace tav {

class ProcessState;

class ProducedItemListState : public XmlImportState {
public:
    ProducedItemListState(ProcessState& processState, std::string operationCode);
    void OnStartElement() override;

private:
    ProcessState& mProcessState;
    std::string operationCode;
};

class ProducedItemEachState : public XmlImportState {
public:
    ProducedItemEachState(ProcessState& processState, std::string operationCode);
    void OnStartElement() override;
    void OnEndElement() override;

private:
    ProcessState& mProcessState;
    std::string operationCode;
    std::string itemCode;
};

class ProducedItemBomListState : public XmlImportState {
public:
    ProducedItemBomListState(ProcessState& processState, std::string operationCode, std::string itemCode);
    void OnStartElement() override;

private:
    ProcessState& mProcessState;
    std::string operationCode;
    std::string itemCode;
};

class ProducedItemBomEachState : public XmlImportState {
public:
    ProducedItemBomEachState(ProcessState& processState, const std::string& operationCode,
                             const std::string& itemCode);
    void OnStartElement() override;
    void OnEndElement() override;

private:
    ProcessState& mProcessState;
    ProcessBomEntry entry;
    ProducedBomGroup group;
    // The group stored under the bill's key; null until "branchCode" has been read.
    ProducedBomGroup* pStoredGroup = nullptr;
    double quantity = 0.0;
};

class ProducedItemBomEachPeriodState : public XmlImportState {
public:
    explicit ProducedItemBomEachPeriodState(ProcessBomEntry& entry);
    // Starts the next bucket: the period (an invalid date throws here) and the bill's quantity.
    void Begin(const std::string& startDate, double quantity);
    void OnEndElement() override;

private:
    BucketData bucket;
    ProcessBomEntry& mEntry;
};

// Every bucket of the list is read by one state the list keeps and pushes again (a new state per
// bucket cost more than its work).
class ProducedItemBomBucketListState : public XmlImportState {
public:
    ProducedItemBomBucketListState(ProcessBomEntry& entry, double quantity);
    void OnStartElement() override;

private:
    double quantity;
    ProducedItemBomEachPeriodState bucketState;
};

class ConsumedItemBomListState : public XmlImportState {
public:
    ConsumedItemBomListState(ProcessState& processState, std::string operationCode, std::string consumedItemSetCode);
    void OnStartElement() override;

private:
    ProcessState& mProcessState;
    std::string operationCode;
    std::string consumedItemSetCode;
};

class ConsumedItemBomEachState : public XmlImportState {
public:
    ConsumedItemBomEachState(ProcessState& processState, const std::string& operationCode,
                             const std::string& consumedItemSetCode);
    void OnStartElement() override;
    // At its own end the entry joins its set: at the back when its preference is not below the
    // set's first entry's, else in front.
    void OnEndElement() override;

private:
    ProcessState& mProcessState;
    ProcessBomEntry entry;
    ConsumedBomGroup group;
    ConsumedBomGroup* pStoredGroup = nullptr;
    ConsumedItemSetBoms itemSet;
};

class ConsumedItemBomEachPeriodState : public XmlImportState {
public:
    explicit ConsumedItemBomEachPeriodState(ProcessBomEntry& entry);
    // Starts the next bucket at the period (an invalid date throws here).
    void Begin(const std::string& startDate);
    // The entry's first "preference" wins; later ones are not even parsed.
    void OnEndElement() override;

private:
    BucketData bucket;
    ProcessBomEntry& mEntry;
};

// One kept state reads every bucket of the list, as for the produced items.
class ConsumedItemBomBucketListState : public XmlImportState {
public:
    explicit ConsumedItemBomBucketListState(ProcessBomEntry& entry);
    void OnStartElement() override;

private:
    ConsumedItemBomEachPeriodState bucketState;
};

}  // namespace tav
