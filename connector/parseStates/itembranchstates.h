// The item branch price states: the storage package's "itemBranchList" read a second time under
// the "profit" optimization type, one BucketData with the period's price per priced bucket, filed
// in the translator's price table under branch code + concatenator + item code. No lines written.
#pragma once

#include "connector/parseStates/bucketdata.h"
#include "foundation/xml/xmlimportstate.h"

#include <map>
#include <string>

namespace tav {

using ItemPriceMap = std::multimap<std::string, BucketData>;

class ItemBranchState : public XmlImportState {
public:
    explicit ItemBranchState(ItemPriceMap* pPriceMap);
    void OnStartElement() override;

private:
    ItemPriceMap* mpPriceMap;
};

class ItemBranchListState : public XmlImportState {
public:
    explicit ItemBranchListState(ItemPriceMap* pPriceMap);
    void OnStartElement() override;

private:
    ItemPriceMap* mpPriceMap;
};

class ItemBranchEachState : public XmlImportState {
public:
    explicit ItemBranchEachState(ItemPriceMap* pPriceMap);
    void OnStartElement() override;
    // An empty "itemCode" or "branchCode" is an error that ends the parse.
    void OnEndElement() override;

private:
    ItemPriceMap* mpPriceMap;
    std::string itemCode;
    std::string branchCode;
};

class ItemBranchBucketListState : public XmlImportState {
public:
    ItemBranchBucketListState(ItemPriceMap* pPriceMap, std::string key);
    void OnStartElement() override;

private:
    ItemPriceMap* mpPriceMap;
    std::string key;
};

class ItemBranchEachPeriodState : public XmlImportState {
public:
    ItemBranchEachPeriodState(ItemPriceMap* pPriceMap, std::string key, const std::string& startDate);
    void OnEndElement() override;

private:
    BucketData bucket;
    ItemPriceMap* mpPriceMap;
    std::string key;
    bool priceSeen = false;
};

}  // namespace tav
