// The preprocessing pass of the process package: branch routings become Process nodes, routings
// give their names, operation sets and temporal relation times, operations the routings that use
// them, and branch operation sets their preferred operations. At the end of the document one
// "addnode" line is written per branch routing. The process pass (processstates.h) reads the
// tables this pass fills.
#pragma once

#include "connector/parseStates/processrecords.h"
#include "connector/parseStates/records.h"
#include "foundation/xml/xmlimportstate.h"

#include <ostream>
#include <string>

namespace tav {

class PreProcessState : public XmlImportState {
public:
    PreProcessState(std::ostream& out, ProcessNodeMap& processNodes, RoutingOperationSetMap& routingOperationSets,
                    BranchOperationSetMap& branchOperationSets, RoutingNameMap& routingNames,
                    OperationRoutingMap& operationRoutings, RoutingTimeMap& routingTimes,
                    const NameHandler& nameHandler);
    void OnStartElement() override;
    // At the end of "vopr-extract": names every Process node and writes it, x 750, y 10, 40, 70 …
    void OnEndElement() override;

private:
    std::ostream& mOut;
    ProcessNodeMap& mProcessNodes;
    RoutingOperationSetMap& mRoutingOperationSets;
    BranchOperationSetMap& mBranchOperationSets;
    RoutingNameMap& mRoutingNames;
    OperationRoutingMap& mOperationRoutings;
    RoutingTimeMap& mRoutingTimes;
    const NameHandler& mNameHandler;
};

class BranchRoutingListState : public XmlImportState {
public:
    explicit BranchRoutingListState(ProcessNodeMap& processNodes);
    void OnStartElement() override;

private:
    ProcessNodeMap& mProcessNodes;
};

class BranchRoutingEachState : public XmlImportState {
public:
    explicit BranchRoutingEachState(ProcessNodeMap& processNodes);
    // At its own end the node enters the map under its prefixed integration id unless it is there.
    void OnEndElement() override;

private:
    ProcessNodeMap& mProcessNodes;
    ProcessNode node;
};

class RoutingListState : public XmlImportState {
public:
    RoutingListState(RoutingOperationSetMap& routingOperationSets, RoutingNameMap& routingNames,
                     OperationRoutingMap& operationRoutings, RoutingTimeMap& routingTimes);
    void OnStartElement() override;

private:
    RoutingOperationSetMap& mRoutingOperationSets;
    RoutingNameMap& mRoutingNames;
    OperationRoutingMap& mOperationRoutings;
    RoutingTimeMap& mRoutingTimes;
};

class RoutingEachState : public XmlImportState {
public:
    RoutingEachState(RoutingOperationSetMap& routingOperationSets, RoutingNameMap& routingNames,
                     OperationRoutingMap& operationRoutings, RoutingTimeMap& routingTimes);
    void OnStartElement() override;
    void OnEndElement() override;

    // True when the routing's operation sets read so far hold both codes.
    bool HasOperationSets(const std::string& routing, const std::string& first, const std::string& second) const;

private:
    RoutingOperationSetMap& mRoutingOperationSets;
    RoutingNameMap& mRoutingNames;
    OperationRoutingMap& mOperationRoutings;
    RoutingTimeMap& mRoutingTimes;
    std::string routingCode;
    std::string routingName;
    std::string firstOperationSetCode;
    std::string secondOperationSetCode;
    // Kept from one temporal relation to the next: a missing time repeats the previous one.
    double moveTime = 0;
    double queueTime = 0;
    double setupTime = 0;
    double totalTime = 0;
};

class OperationSetListState : public XmlImportState {
public:
    OperationSetListState(RoutingOperationSetMap& routingOperationSets, OperationRoutingMap& operationRoutings,
                          std::string routingCode);
    void OnStartElement() override;

private:
    RoutingOperationSetMap& mRoutingOperationSets;
    OperationRoutingMap& mOperationRoutings;
    std::string routingCode;
};

class OperationSetEachState : public XmlImportState {
public:
    OperationSetEachState(RoutingOperationSetMap& routingOperationSets, std::string routingCode,
                          OperationRoutingMap& operationRoutings);
    void OnEndElement() override;

private:
    RoutingOperationSetMap& mRoutingOperationSets;
    std::string routingCode;
    std::string operationSetCode;
    OperationRoutingMap& mOperationRoutings;
};

class BranchOperationSetListState : public XmlImportState {
public:
    explicit BranchOperationSetListState(BranchOperationSetMap& branchOperationSets);
    void OnStartElement() override;

private:
    BranchOperationSetMap& mBranchOperationSets;
};

class BranchOperationSetEachState : public XmlImportState {
public:
    explicit BranchOperationSetEachState(BranchOperationSetMap& branchOperationSets);
    void OnEndElement() override;

private:
    BranchOperationSetMap& mBranchOperationSets;
    BranchOperationSetData record;
};

}  // namespace tav
