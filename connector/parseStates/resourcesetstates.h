// The resource sets of an operation: each set's bills of resources (resource group, duration unit
// and branch), their time-varying events per period and their implementing resources, whose
// required capacities become per-period quantities (capacity × duration ÷ lot multiple, 0 where the
// period is not available). Every lot multiple is also reported to the process state.
//
//   resourceSetList            ResourceSetListState
//     resourceSet              ResourceSetEachState: resourceSetCode, resourceSetName
//       operationBorList       OperationBorListState
//         operationBor         OperationBorEachState: resourceGroupName, durationUnit, branchCode
//           bucketList         TimeVaryngEventListState
//             bucket startDate   TimeVaryingEventEachPeriodState: duration, available, lotMultiple
//           implementingResourceList  ImplementingResourceListState
//             implementingResource    ImplementingResourceEachPeriodState: resourceCode, capacityRequired…
//
// Buckets and capacities pair by position; a bill of resources missing its group name, unit or
// branch is dropped with a warning; a lot multiple of 0, or none, ends the pass.
#pragma once

#include "connector/parseStates/processrecords.h"
#include "foundation/xml/xmlimportstate.h"

#include <list>
#include <map>
#include <string>
#include <vector>

namespace tav {

class ProcessState;

using ResourceSetMap = std::map<std::string, ResourceSetData>;
using OperationBorMap = std::map<std::string, OperationBorData>;

class ResourceSetListState : public XmlImportState {
public:
    ResourceSetListState(ProcessState& processState, std::string operationCode, std::string operationName,
                         ResourceSetMap& resourceSets);
    void OnStartElement() override;

private:
    ProcessState& mProcessState;
    std::string operationCode;
    std::string operationName;
    ResourceSetMap& mResourceSets;
};

class ResourceSetEachState : public XmlImportState {
public:
    ResourceSetEachState(ProcessState& processState, std::string operationCode, std::string operationName,
                         ResourceSetMap& resourceSets);
    void OnStartElement() override;
    void OnEndElement() override;

private:
    ProcessState& mProcessState;
    std::string operationCode;
    std::string operationName;
    ResourceSetMap& mResourceSets;
    std::string resourceSetCode;
    std::string resourceSetName;
    OperationBorMap bors;
};

class OperationBorListState : public XmlImportState {
public:
    // The codes as far as they were read when "operationBorList" started.
    OperationBorListState(ProcessState& processState, std::string operationCode, std::string resourceSetCode,
                          OperationBorMap& bors);
    void OnStartElement() override;

private:
    ProcessState& mProcessState;
    std::string operationCode;
    std::string resourceSetCode;
    OperationBorMap& mBors;
};

class OperationBorEachState : public XmlImportState {
public:
    OperationBorEachState(ProcessState& processState, std::string operationCode, std::string resourceSetCode,
                          OperationBorMap& bors);
    void OnStartElement() override;
    void OnEndElement() override;

private:
    ProcessState& mProcessState;
    std::string operationCode;
    std::string resourceSetCode;
    OperationBorMap& mBors;
    std::string resourceGroupName;
    std::string durationUnit;
    std::string branchCode;
    std::vector<TimeVaryingEventData> periods;
    std::list<ProcessBomEntry> resources;
};

class TimeVaryingEventEachPeriodState : public XmlImportState {
public:
    TimeVaryingEventEachPeriodState(ProcessState& processState, std::vector<TimeVaryingEventData>& periods);
    // Starts the next bucket at that date, with the defaults.
    void Begin(const std::string& startDate);
    void OnEndElement() override;

private:
    ProcessState& mProcessState;
    std::vector<TimeVaryingEventData>& mPeriods;
    TimeVaryingEventData event;  // available true, duration 1.0, lot multiple 0.0 (not given)
    std::string startDate;
};

// One kept state reads every bucket of the list.
class TimeVaryngEventListState : public XmlImportState {
public:
    TimeVaryngEventListState(ProcessState& processState, std::vector<TimeVaryingEventData>& periods);
    void OnStartElement() override;

private:
    TimeVaryingEventEachPeriodState bucketState;
};

class ImplementingResourceListState : public XmlImportState {
public:
    ImplementingResourceListState(const std::vector<TimeVaryingEventData>& periods,
                                  std::list<ProcessBomEntry>& resources);
    void OnStartElement() override;

private:
    const std::vector<TimeVaryingEventData>& mPeriods;
    std::list<ProcessBomEntry>& mResources;
};

class ImplementingResourceEachPeriodState : public XmlImportState {
public:
    ImplementingResourceEachPeriodState(const std::vector<TimeVaryingEventData>& periods,
                                        std::list<ProcessBomEntry>& resources);
    // At its own end the entry takes one bucket per period read so far.
    void OnEndElement() override;

private:
    const std::vector<TimeVaryingEventData>& mPeriods;
    std::list<ProcessBomEntry>& mResources;
    std::string resourceCode;
    std::list<double> capacities;
};

}  // namespace tav
