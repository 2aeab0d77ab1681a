// tav::Node and its kinds: the connector's node records, which form every node name and integration
// id on a model command line as type prefix + concatenator + text; plus the small line and symbol
// builders the item, unit, item-group and block writers share.
#pragma once

#include "connector/parseStates/bucketdata.h"
#include "connector/parseStates/records.h"

#include <cstdint>
#include <list>
#include <map>
#include <string>

namespace tav {

class Node {
public:
    // Empty texts and buckets; the concatenator in force now is kept for the node's life.
    Node();
    Node(const Node&) = default;
    Node& operator=(const Node&) = default;
    // Declared so that a node entering a table can move there instead of being copied.
    Node(Node&&) = default;
    Node& operator=(Node&&) = default;
    virtual ~Node() = default;

    // The id (name) as written on a line: unchanged when it already holds type prefix +
    // concatenator anywhere, else with that put in front.
    virtual std::string GetIntegrationId() const;
    virtual std::string GetName() const;

    std::string Concatenate(const std::string& a, const std::string& b) const;
    std::string Concatenate(const std::string& a, const std::string& b, const std::string& c) const;
    std::string Concatenate(const std::string& a, const std::string& b, const std::string& c,
                            const std::string& d) const;

    std::string integrationId;
    std::string name;
    std::string typePrefix;
    std::string branchCode;
    std::string itemCode;
    std::list<BucketData> buckets;
    std::string concatenator;

protected:
    std::string Prefixed(const std::string& text) const;
};

// A storage of one item at one branch ("ST" c "DC").
class StorageNode : public Node {
public:
    StorageNode();
    // Empties ids, codes, storage class and buckets; prefix and concatenator stay.
    void Reset();
    void Clear() { Reset(); }

    std::string storageClass;  // the last part of id and name, such as "Standard"
    double value = 0;          // carried along in copies
};

// Watches the storage level of one branch and storage type ("MO" c "DC_SC").
class MonitorNode : public Node {
public:
    MonitorNode();
    std::string storageClass;
};

// The node of a branch through which stored items flow ("CO").
class ControllerNode : public Node {
public:
    ControllerNode();
    std::list<std::string> itemList;
};

class SupplyControllerNode : public ControllerNode {
public:
    std::string supplierCode;
    bool flag = true;
};

class ControllerSingleNode : public Node {
public:
    ControllerSingleNode();
};

// One step of a process node, filled and read by the process states.
struct ProcessStep {
    std::string text1;
    std::string text2;
    bool flag = false;
    std::list<std::string> list;
    std::string text3;
    std::int32_t number = 0;
};

class ProcessNode : public Node {
public:
    ProcessNode();
    std::map<std::string, ProcessStep> processSteps;
    std::string routingCode;
    std::string routingName;
};

class DemandNode : public Node {
public:
    DemandNode();
    // Empties ids, codes, both texts and buckets; prefix and concatenator stay.
    void Clear();
    std::string customerCode;
    std::string customerName;  // a customer node keeps the customer name here
};

class CustomerNode : public DemandNode {
public:
    std::string latitude;
    std::string longitude;
};

class DelayNode : public Node {
public:
    DelayNode();
    std::string text1;
    std::string text2;
    std::string text3;
};

// A machine, crew or tool; constructed without a prefix until Reset gives it a kind.
class MachineNode : public Node {
public:
    enum Kind : std::uint32_t { Machine = 0, Crew = 1, Tool = 2 };

    // Empties id, codes, calendar, status and buckets, sets isPremium, stores the kind and sets
    // the prefix "MA", "CR" or "TL"; another kind leaves the prefix unchanged. The name stays.
    void Reset(std::uint32_t kind);
    void SetKind(std::uint32_t kind) { Reset(kind); }

    std::string calendar;
    std::string capacityConstraintStatus;
    std::uint32_t resourceKind = 0;
    bool isPremium = true;
};

class SupplyNode : public Node {
public:
    SupplyNode();
    // Empties ids, codes, supplier code and name and buckets; latitude and longitude become "0.0".
    void Reset();
    std::string supplierCode;
    std::string supplierName;
    std::string latitude = "0";
    std::string longitude = "0";
};

class BatchNode : public Node {
public:
    BatchNode();
};

}  // namespace tav

// 0 for a value not above 0, else the value plus one half, rounded down.
double RoundNonNegative(double value);
// Map symbol of a branch: "0" Plant/PlantDC, "1" DC, "5" otherwise (case-sensitive).
std::string BranchSymbolCode(const BranchRecord& branch);
// "BLUE()" Plant, "ORANGE()" PlantDC, "GREEN()" DC, "GRAY()" otherwise.
std::string BranchColor(const BranchRecord& branch);

// Line texts without their final line break.
std::string BuildAddUomLine(const std::string& unitName);
std::string BuildAddCommodityLine(const CommodityData& commodity);
// One unit conversion of a commodity: "addUomToCommodity" with the commodity's name and id, the
// conversion's unit and planning factor, and the unit factor 60 for "Minutes", 3600 for
// "Seconds" and 1 for any other unit.
std::string BuildAddUomToCommodityLine(const CommodityData& commodity, const tav::ItemUOM& conversion);
std::string BuildCommodityGroupLines(const CommodityGroupData& group);
