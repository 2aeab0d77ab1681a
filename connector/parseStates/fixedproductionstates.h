// The fixed production package states: per item and branch, the fixed production quantity of each
// bucket, appended to the translator's fixed production table under branch code + concatenator +
// item code. No lines are written.
#pragma once

#include "connector/parseStates/bucketdata.h"
#include "foundation/xml/xmlimportstate.h"

#include <list>
#include <map>
#include <string>

namespace tav {

using FixedProductionMap = std::map<std::string, std::list<BucketData>>;

class FixedProductionState : public XmlImportState {
public:
    explicit FixedProductionState(FixedProductionMap* pFixedProductionMap);
    void OnStartElement() override;

private:
    FixedProductionMap* mpFixedProductionMap;
};

class FixedProductionListState : public XmlImportState {
public:
    explicit FixedProductionListState(FixedProductionMap* pFixedProductionMap);
    void OnStartElement() override;

private:
    FixedProductionMap* mpFixedProductionMap;
};

class FixedProductionEachState : public XmlImportState {
public:
    explicit FixedProductionEachState(FixedProductionMap* pFixedProductionMap);
    void OnStartElement() override;
    void OnEndElement() override;

private:
    std::string itemCode;
    std::string branchCode;
    FixedProductionMap* mpFixedProductionMap;
};

class FixedProductionBucketListState : public XmlImportState {
public:
    explicit FixedProductionBucketListState(std::list<BucketData>* pBuckets);
    void OnStartElement() override;

private:
    std::list<BucketData>* mpBuckets;
};

class FixedProductionEachPeriodState : public XmlImportState {
public:
    FixedProductionEachPeriodState(std::list<BucketData>* pBuckets, const std::string& startDate);
    void OnEndElement() override;

private:
    BucketData bucket;
    std::list<BucketData>* mpBuckets;
};

}  // namespace tav
