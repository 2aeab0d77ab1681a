// The publish states: each reads one solution document (root "tav-smart") that tav_ui published
// and writes one publication for the ERP side: inventory build targets, production forecast,
// constrained forecast (XML) and sourcing recommendations (XML or CSV).
#pragma once

#include "connector/parseStates/bucketdata.h"
#include "connector/parseStates/periodhorizon.h"
#include "foundation/xml/xmlimportstate.h"

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tav {

// The plan a solution document was published from, as its header elements give it.
struct PlanHeader {
    std::string supplyPlanName;  // "supplyPlanName"
    std::string demandPlanName;  // "demandPlanName"
    std::string planId;          // "planId"
    std::string creationDate;    // "creationDate"
    std::string userMessage;     // "usrmessage"
};

// The header (plan, field count, field names) and the gate shared by the states that read
// "fieldNames": until every announced name is read, tuples and "smartData" are ignored.
class FieldNamesReadingState : public XmlImportState {
protected:
    explicit FieldNamesReadingState(std::uint32_t expectedFields);

    // Start of "smartGraph": names, counters and the plan header go; numberOfFields too unless kept.
    void ResetHeader(bool keepNumberOfFields);
    // A two-character "f…" start tag while names are still awaited; true when it was one.
    bool ReadFieldName();
    // End of "numberOfFields", "fieldNames" or an element of the plan header; true when the element
    // was one of them.
    bool ReadHeaderElement();
    bool Gated() const { return fieldNamesRead < numberOfFields; }

    PlanHeader header;
    std::vector<std::string> fieldNames;
    std::uint32_t numberOfFields = 0;
    std::uint32_t fieldNamesRead = 0;
    // Field elements count only inside a tuple: the "f…" children of "fieldNames" are no data.
    bool inTuple = false;

private:
    std::uint32_t expectedFields;
};

// Tuples read in groups of one per planning period that share their key fields; the first two keys
// are a location ("f3") and an item ("f4").
class BucketGroupState : public FieldNamesReadingState {
public:
    // "smartGraph" starts the header again, "tuple" a tuple; another start tag may be a field name.
    void OnStartElement() override;

protected:
    // keepNumberOfFields: a later graph without its own count waits for as many names as the last.
    BucketGroupState(std::uint32_t expectedFields, std::uint32_t horizonSize, bool keepNumberOfFields);

    // End of an element every group state reads the same way: the header, the bucket fields, the
    // location and item keys, the end of a tuple; also any element the gate or the tuple rule
    // ignores. True when the element needs nothing more.
    bool ReadGroupElement(std::string& groupLocation, std::string& groupItem);

    // Start of "tuple".
    void StartTuple();
    // End of "f1" / "f2"; true when the element was one of them.
    bool ReadBucketField();
    // A key field's text: stored from the group's first tuple, compared in the others.
    void ReadKeyField(const char* field, std::string& groupValue, bool emptyDiffers);
    // End of "tuple": stores a complete group.
    void EndTuple();

    virtual void ClearGroup() = 0;
    virtual void StoreGroup() = 0;
    virtual void OnBucketAppended() {}

    std::uint32_t horizonSize;
    std::uint32_t bucketCount = 0;
    BucketData currentBucket;
    std::vector<BucketData> groupBuckets;

private:
    bool keepNumberOfFields;
};

struct BuildTargetBucket {
    std::string bucketName;
    double buildTarget = 0;
};

// Branch and item stay whole beside the joined key: a code holding the concatenator is published
// as it came.
struct BuildTargetRecord {
    std::string branchCode;
    std::string itemCode;
    std::list<BuildTargetBucket> buckets;
};
using BuildTargetMap = std::map<std::string, BuildTargetRecord>;

class InventoryTargetBuildState : public XmlImportState {
public:
    InventoryTargetBuildState(const std::string& outputPath, bool gzip, const PeriodHorizon& horizon,
                              const std::string& snapshotDate);
    void OnStartElement() override;
    void OnEndElement() override;

private:
    void Write() const;

    const std::string& outputPath;
    std::string snapshotDate;
    PeriodHorizon horizon;
    bool gzip;
    std::string supplyPlanName;
    std::string demandPlanName;
    std::string description;
    std::string creationDate;
    BuildTargetMap buildTargets;
};

class InventoryBuildTargetDataState : public XmlImportState {
public:
    explicit InventoryBuildTargetDataState(BuildTargetMap& buildTargets);
    void OnEndElement() override;

private:
    BuildTargetMap& buildTargets;
    std::string itemCode;
    std::string branchCode;
    std::string bucketName;
    // An empty or missing target publishes 0.
    double buildTarget = 0;
};

class TavProductionForecastState : public BucketGroupState {
public:
    TavProductionForecastState(const std::string& outputPath, const PeriodHorizon& horizon, bool gzip,
                               const std::string& snapshotDate);
    void OnEndElement() override;

private:
    void ClearGroup() override;
    void StoreGroup() override;
    void Write() const;

    const std::string& outputPath;
    const PeriodHorizon& horizon;
    bool gzip;
    std::string groupBranch;
    std::string groupItem;
    std::map<std::string, std::map<std::string, std::vector<BucketData>>> forecasts;
};

class ConstrainedPeriodInfo {
public:
    virtual ~ConstrainedPeriodInfo() = default;
    double quantity = 0;
    std::string startDate;
    std::string endDate;
};

using ConstrainedForecastMap = std::map<std::string, std::map<std::string, std::list<ConstrainedPeriodInfo>>>;

class TavConstrainedForecastState : public FieldNamesReadingState {
public:
    TavConstrainedForecastState(const std::string& outputPath, bool gzip, const std::string& snapshotDate);
    void OnStartElement() override;
    void OnEndElement() override;

private:
    void Write() const;

    const std::string& outputPath;
    bool gzip;
    std::string planStartDate;
    bool planStartSeen = false;
    ConstrainedPeriodInfo currentPeriod;
    std::string tupleKind;
    std::string tupleItem;
    std::string tuplePartner = "-1:-1";
    ConstrainedForecastMap customerForecasts;
    ConstrainedForecastMap branchForecasts;
};

// What a sourcing publication needs of a bucket. A big solution document keeps every group until its
// end, and whole BucketData records made that three times the memory (and its first touches).
class SourcingBucket {
public:
    explicit SourcingBucket(const BucketData& from) : period(from.Period()), quantity(from.Quantity()) {}
    const std::string& Period() const { return period; }
    double Quantity() const { return quantity; }
    void SetQuantity(double value) { quantity = value; }

private:
    std::string period;
    double quantity;
};

struct SourcingRecommendationEntry {
    std::string destinationCode;
    std::vector<SourcingBucket> buckets;
    std::vector<std::uint32_t> ranks;
    std::string sourcingType;
    // The parts of the joined keys, kept whole.
    std::string originCode;
    std::string modeCode;
};

struct SourcingDestination {
    std::string itemCode;
    std::map<std::string, SourcingRecommendationEntry> sources;
};

using LaneMap = std::map<std::pair<std::string, std::string>, std::string>;

class TavSourcingRecommendationState : public BucketGroupState {
public:
    TavSourcingRecommendationState(const std::string& outputPath, const PeriodHorizon& horizon, bool gzip, bool csv,
                                   const std::string& snapshotDate, const LaneMap& lanes);
    void OnEndElement() override;

    // A final ".xml" becomes ".csv"; any other path gets ".csv" appended.
    static std::string CsvPath(const std::string& outputPath);

private:
    void ClearGroup() override;
    void StoreGroup() override;
    void OnBucketAppended() override { groupRanks.push_back(1); }
    void ComputeRanks();
    void WriteXml() const;
    void WriteCsv() const;

    const std::string& outputPath;
    const PeriodHorizon& horizon;
    bool gzip;
    bool csv;
    const std::string& snapshotDate;
    const LaneMap& lanes;
    std::string groupOrigin;
    std::string groupItem;
    std::string groupKind;
    std::string groupDestination;
    std::string groupMode;
    std::vector<std::uint32_t> groupRanks;
    std::map<std::string, SourcingDestination> recommendations;
};

}  // namespace tav
