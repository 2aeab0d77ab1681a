// The records of the process package: the routing tables the preprocessing pass leaves in the
// translator, and the bills of material and of resources that the process pass collects in
// tav::ProcessState for the process node builder. Plain value types; lists keep document order.
#pragma once

#include "connector/parseStates/bucketdata.h"
#include "connector/parseStates/nodes.h"
#include "foundation/util/kefexception.h"

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tav {

// One operation set of a routing as a branch (or branch group) runs it, with the operation it
// prefers.
struct BranchOperationSetData {
    std::string branchOrGroup;
    std::string routingCode;
    std::string operationSetCode;
    std::string preferredOperation;
};

// Translator tables of the preprocessing pass.
// "PR" c branch code c routing code -> the branch routing's Process node.
using ProcessNodeMap = std::map<std::string, ProcessNode>;
// routing code -> (routing code, operation set code); several per routing, in reading order.
using RoutingOperationSetMap = std::multimap<std::string, std::pair<std::string, std::string>>;
// branch or group c routing code c operation set code -> the record.
using BranchOperationSetMap = std::map<std::string, BranchOperationSetData>;
// routing code -> routing name.
using RoutingNameMap = std::map<std::string, std::string>;
// operation code -> the routings whose operation sets hold it, each once, first seen first.
using OperationRoutingMap = std::map<std::string, std::list<std::string>>;
// routing code -> the summed move, queue and setup times of its temporal relations.
using RoutingTimeMap = std::map<std::string, double>;

// One period of a bill: what a bill's bucket carries (period, quantity, overhead cost). A process
// package holds some of these per operation and period, so they are kept at a quarter of a
// BucketData: the period as its ten characters (every valid date reads YYYY-MM-DD) in place.
struct BomBucket {
    double quantity = 0;
    double cost = 0;
    std::array<char, 10> periodText{};
    std::uint8_t periodLength = 0;  // 0: no period (a resource's bucket)

    BomBucket() = default;
    explicit BomBucket(const BucketData& bucket) : quantity(bucket.Quantity()), cost(bucket.Cost())
    {
        SetPeriod(bucket.Period());
    }
    // A period as a bucket stores it (YYYY-MM-DD), or none.
    void SetPeriod(std::string_view period)
    {
        REQUIRE(period.size() <= periodText.size());
        period.copy(periodText.data(), period.size());
        periodLength = static_cast<std::uint8_t>(period.size());
    }
    std::string Period() const { return std::string(periodText.data(), periodLength); }
    double Quantity() const { return quantity; }
    double Cost() const { return cost; }
};

// An item an operation produces or consumes, or a resource implementing a bill of resources.
struct ProcessBomEntry {
    std::string code;
    bool consumed = false;
    std::vector<BomBucket> buckets;  // in document order
    std::string concatenator;
    // -1 (all bits set) until a consumed item's "preference" sets it.
    std::int32_t preference = -1;

    // code + concatenator + "True"/"False": the key the builder sums attach quantities under.
    std::string Key() const { return code + concatenator + (consumed ? "True" : "False"); }
};

struct ProducedBomGroup {
    std::string branchCode;
    std::string operationCode;
    std::list<ProcessBomEntry> entries;
};

// The alternatives of one consumed item set; the first entry is the primary item.
struct ConsumedItemSetBoms {
    std::string setCode;
    std::list<ProcessBomEntry> entries;
};

struct ConsumedBomGroup {
    std::string branchCode;
    std::string operationCode;
    std::map<std::string, ConsumedItemSetBoms> itemSets;
};

// One period of a bill of resources.
struct TimeVaryingEventData {
    bool available = true;
    double duration = 1.0;
    double lotMultiple = 0.0;  // never 0.0 once stored
};

struct OperationBorData {
    std::string operationCode;
    std::string resourceSetCode;
    std::string resourceGroupName;
    std::string durationUnit;
    std::string branchCode;
    std::vector<TimeVaryingEventData> periods;
    std::list<ProcessBomEntry> resources;
};

struct ResourceSetData {
    std::string operationCode;
    std::string operationName;
    std::string resourceSetCode;
    std::string resourceSetName;
    // OperationBorKey -> bill of resources.
    std::map<std::string, OperationBorData> bors;
};

// Keys, built with the concatenator in force when called.
// branch code c operation code: keys producedBoms and consumedBoms.
std::string BranchOperationKey(const std::string& branchCode, const std::string& operationCode);
// operation code c resource set code.
std::string ResourceSetKey(const ResourceSetData& resourceSet);
// branch code c operation code c resource group name.
std::string OperationBorKey(const OperationBorData& bor);

}  // namespace tav
