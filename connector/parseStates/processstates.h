// The process pass of the process package: tav::ProcessState, the root state that owns what the
// pass collects (consumed and produced bills of material, resource sets, the routings' lot
// multiples), and the operation and consumed item set states that carry an operation's codes down
// to the states that build records (bomstates.h, resourcesetstates.h). The preprocessing pass
// (preprocessstates.h) has filled the routing tables this pass reads.
//
// Element tree of the pass ("-" a state; leaves are read by the state on top when they end):
//   vopr-extract                 ProcessState
//     operationList              OperationListState
//       operation                OperationEachState: operationCode, operationName
//         producedItemList       ProducedItemListState ... (bomstates.h)
//         consumedItemSetList    ConsumedItemSetListState
//           consumedItemSet      ConsumedItemSetEachState: consumedItemSetCode
//             consumedItemBomList  ConsumedItemBomListState ... (bomstates.h)
//         resourceSetList        ResourceSetListState ... (resourcesetstates.h)
// A child state copies the codes it is given when it starts, so a code that follows a list in its
// parent does not reach that list.
#pragma once

#include "connector/parseStates/bucketdata.h"
#include "connector/parseStates/fixedproductionstates.h"
#include "connector/parseStates/nodes.h"
#include "connector/parseStates/processrecords.h"
#include "connector/parseStates/records.h"
#include "connector/parseStates/storagestates.h"
#include "foundation/xml/xmlimportstate.h"

#include <cstdint>
#include <list>
#include <map>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

namespace tav {

using CommodityMap = std::map<std::string, CommodityData>;
using MachineNodeMap = std::map<std::string, MachineNode>;

class ProcessState : public XmlImportState {
public:
    ProcessState(std::ostream& out, ProcessNodeMap& branchRoutings, RoutingOperationSetMap& routingOperationSets,
                 BranchOperationSetMap& branchOperationSets, const CommodityMap& manufacturingItems,
                 const CommodityMap& items, StorageNodeRegistry& storages, MachineNodeMap& machines,
                 const BranchMap& branches, const RoutingNameMap& routingNames,
                 FixedProductionMap& fixedProduction, const OperationRoutingMap& operationRoutings,
                 const RoutingTimeMap& routingTimes, const NameHandler& translator);
    void OnStartElement() override;
    // At the end of "vopr-extract": the lot multiples kept until then (ApplyLotMultiples), then the
    // process node builder (processbuilder.cpp), which turns the records and the translator's tables
    // into lines: per branch routing the consumption and substitution nodes, the batch, delay and
    // controller chains of the produced items, the resource-set and all-of-set nodes, and the
    // routing block; then the branch process and production blocks.
    void OnEndElement() override;

    // Keeps the current operation's lot multiple of the period that starts at periodText. The
    // period is normalised first, so an invalid date throws even when no routing uses the operation.
    void RecordLotMultiple(const std::string& periodText, double value);
    // Raises, in document order, for every routing of each kept lot multiple's operation, its lot
    // multiple of the period to the value (the largest value of a period wins), and forgets them.
    void ApplyLotMultiples();
    // The routing's lot multiple in that period, 0.0 when none was recorded.
    double RoutingLotMultiple(const std::string& periodText, const std::string& routingCode) const;
    bool OperationInRouting(const std::string& routingCode, const std::string& operationCode) const;

    // The builder's sums and first values by text key; only looked up, never walked in order.
    using ValueMap = std::unordered_map<std::string, double>;
    // Adds value to the key's total (a new key starts from 0) and returns the total.
    static double AccumulateValue(ValueMap& values, const std::string& key, double value);
    // The key's value, inserting value first when the key is new.
    static double ValueOrInsert(ValueMap& values, const std::string& key, double value);

    // What the pass collects; unique inserts keep the first record under a key.
    std::map<std::string, ConsumedBomGroup> consumedBoms;    // BranchOperationKey
    std::map<std::string, ResourceSetData> resourceSets;     // ResourceSetKey
    std::map<std::string, ProducedBomGroup> producedBoms;    // BranchOperationKey
    // routing code -> one bucket (period and lot multiple) per period, in the order first seen.
    std::map<std::string, std::vector<BomBucket>> routingLotMultiples;
    // The code of the operation being read; an empty "operationCode" leaves the previous one.
    std::string currentOperationCode;

private:
    // A lot multiple kept until the pass's end, where each operation's routings are applied in one
    // run through a per-routing period index: the operation (index into lotOperations, one
    // entry per run of the same code), the period (index into lotPeriods) and the value.
    struct KeptLotMultiple {
        std::uint32_t operation;
        std::uint32_t period;
        double value;
    };
    std::vector<std::string> lotOperations;
    std::vector<std::string> lotPeriods;  // normalised, each once
    std::unordered_map<std::string, std::uint32_t> lotPeriodIndex;
    std::vector<KeptLotMultiple> keptLotMultiples;

protected:
    friend class ProcessNodeBuilder;
    // RoutingLotMultiple of a period text already normalised (a bucket's period).
    double LotMultipleOfPeriod(const std::string& period, const std::string& routingCode) const;

    std::ostream& output;
    // The translator's tables, read by the process node builder.
    ProcessNodeMap& branchRoutings;
    RoutingOperationSetMap& routingOperationSets;
    BranchOperationSetMap& branchOperationSets;
    const CommodityMap& manufacturingItems;
    const CommodityMap& items;
    StorageNodeRegistry& storages;
    MachineNodeMap& machines;
    const BranchMap& branches;
    const RoutingNameMap& routingNames;
    FixedProductionMap& fixedProduction;
    const OperationRoutingMap& operationRoutings;
    const RoutingTimeMap& routingTimes;
    const NameHandler& translator;
};

class OperationListState : public XmlImportState {
public:
    explicit OperationListState(ProcessState& processState);
    void OnStartElement() override;

private:
    ProcessState& mProcessState;
};

class OperationEachState : public XmlImportState {
public:
    explicit OperationEachState(ProcessState& processState);
    void OnStartElement() override;
    void OnEndElement() override;

private:
    ProcessState& mProcessState;
    std::string operationCode;
    std::string operationName;
};

class ConsumedItemSetListState : public XmlImportState {
public:
    ConsumedItemSetListState(ProcessState& processState, std::string operationCode);
    void OnStartElement() override;

private:
    ProcessState& mProcessState;
    std::string operationCode;
};

class ConsumedItemSetEachState : public XmlImportState {
public:
    ConsumedItemSetEachState(ProcessState& processState, std::string operationCode);
    void OnStartElement() override;
    void OnEndElement() override;

private:
    ProcessState& mProcessState;
    std::string operationCode;
    std::string consumedItemSetCode;
};

}  // namespace tav
