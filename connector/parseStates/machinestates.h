// The Machine package states: machines, crews and tools become resource nodes of the translator's
// machine node map while the document is read; at its end every resource is written as a standard
// capacity node and, unless a bucket gave an empty premium capacity, a premium node, with their
// attaches to the time commodity and their manufacturing block sets, then the block nodes and the
// utilization reports.
#pragma once

#include "connector/parseStates/bucketdata.h"
#include "connector/parseStates/cmdline.h"
#include "connector/parseStates/forecaststates.h"
#include "connector/parseStates/nodes.h"
#include "connector/parseStates/periodhorizon.h"
#include "connector/parseStates/records.h"
#include "foundation/xml/xmlimportstate.h"

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace tav {

using MachineNodeMap = std::map<std::string, MachineNode>;

class NodeMachineState : public XmlImportState {
public:
    // The horizon is copied: a Machine package converted before the Period package of the same
    // command sees no periods and gives its bucketless resources no default buckets.
    NodeMachineState(std::ostream& out, MachineNodeMap& machineNodeMap,
                     const std::map<std::string, BranchRecord>& branchMap,
                     const std::map<std::string, ItemUOM>& itemUomMap, const NameHandler& nameHandler,
                     const ReportNameMap& reportNameMap, const PeriodHorizon& horizon);
    void OnStartElement() override;
    // At the end of "vopr-extract": the resource nodes in key order, the block nodes, the reports.
    void OnEndElement() override;

    // "Machine", "Crew" or "Tool" by the id's type prefix; empty for another id.
    static std::string ResourceTypeName(const std::string& integrationId);

private:
    void WriteResource(MachineNode& resource, std::int32_t& positioned, std::map<std::string, std::string>& blockSets);
    void WriteBlock(const std::string& blockSet, const std::string& branchCode);
    void WriteReport(const std::string& report);
    void WriteLine(const CmdLine& line) { mOut << line.Text() << '\n'; }
    // The period starts of the horizon copy: its end is no model period.
    std::vector<std::string> DefaultPeriods() const;

    std::ostream& mOut;
    MachineNodeMap& mMachineNodeMap;
    const std::map<std::string, BranchRecord>& mBranchMap;
    const std::map<std::string, ItemUOM>& mItemUomMap;
    const NameHandler& mNameHandler;
    bool sawMachine = false;
    bool sawCrew = false;
    const ReportNameMap& mReportNameMap;
    PeriodHorizon horizon;
    std::string concatenator;
};

// "machineList", "crewList" or "toolList": pushes one resource state per "machine", "crew" or
// "tool" (only the list's own child name).
class MachineListState : public XmlImportState {
public:
    MachineListState(const std::string& listElement, MachineNodeMap& machineNodeMap);
    void OnStartElement() override;

private:
    std::string eachElement;
    MachineNodeMap& mMachineNodeMap;
};

// One machine, crew or tool; its end tag enters the node under its integration id, unless a
// resource of that key came first.
class MachineEachState : public XmlImportState {
public:
    MachineEachState(const std::string& element, MachineNodeMap& machineNodeMap);
    void OnStartElement() override;
    void OnEndElement() override;

private:
    MachineNodeMap& mMachineNodeMap;
    std::string resourceCode;
    std::string branchCode;
    MachineNode node;
};

class MachineBucketListState : public XmlImportState {
public:
    explicit MachineBucketListState(MachineNode* pNode);
    void OnStartElement() override;

private:
    std::string startDate;
    MachineNode* mpNode;
};

// One "bucket": capacities and costs of the standard and premium nodes in the period.
class MachineEachPeriodState : public XmlImportState {
public:
    MachineEachPeriodState(MachineNode* pNode, const std::string& startDate);
    void OnEndElement() override;

private:
    BucketData bucket;
    MachineNode* mpNode;
};

}  // namespace tav
