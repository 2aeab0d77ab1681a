// Item branch price states: per-period item prices by branch into the translator's price table.
#include "connector/parseStates/itembranchstates.h"

#include "connector/parseStates/connectorparameters.h"
#include "foundation/util/connectorlog.h"

#include <utility>

namespace tav {

// Reads item prices per branch and period and puts them into the price map, but only when the
// optimization type is "profit". The states nest like the elements, passing the map pointer down;
// the item branch state joins its two codes into a key that the bucket states carry along. An
// empty code aborts the import with an exception, whereas an empty or absent price is merely
// logged.
ItemBranchState::ItemBranchState(ItemPriceMap* pPriceMap) : XmlImportState("vopr-extract"), mpPriceMap(pPriceMap) {}

void ItemBranchState::OnStartElement()
{
    if (IsElement("itemBranchList"))
        (new ItemBranchListState(mpPriceMap))->Push(mpStatePath);
}

ItemBranchListState::ItemBranchListState(ItemPriceMap* pPriceMap)
    : XmlImportState("itemBranchList"), mpPriceMap(pPriceMap)
{
}

void ItemBranchListState::OnStartElement()
{
    if (IsElement("itemBranch"))
        (new ItemBranchEachState(mpPriceMap))->Push(mpStatePath);
}

ItemBranchEachState::ItemBranchEachState(ItemPriceMap* pPriceMap)
    : XmlImportState("itemBranch"), mpPriceMap(pPriceMap)
{
}

void ItemBranchEachState::OnStartElement()
{
    // The key is fixed at this point, so both codes have to come before the bucket list.
    if (IsElement("bucketList"))
        (new ItemBranchBucketListState(mpPriceMap,
                                       branchCode + ConnectorParameters::Instance().concatenator + itemCode))
            ->Push(mpStatePath);
}

void ItemBranchEachState::OnEndElement()
{
    // Each code is half of the price key, so an empty one is logged and then thrown instead of
    // being stored.
    auto required = [this](std::string& field, const char* message) {
        if (Text().empty()) {
            ConnectorLog::Error(1, message);
            throw KefException(message);
        }
        field = Text();
    };
    if (IsElement("itemCode"))
        required(itemCode, "Missing itemCode in ItemBranch");
    else if (IsElement("branchCode"))
        required(branchCode, "Missing branchCode in ItemBranch");
}

ItemBranchBucketListState::ItemBranchBucketListState(ItemPriceMap* pPriceMap, std::string key)
    : XmlImportState("bucketList"), mpPriceMap(pPriceMap), key(std::move(key))
{
}

void ItemBranchBucketListState::OnStartElement()
{
    if (IsElement("bucket"))
        (new ItemBranchEachPeriodState(mpPriceMap, key, XmlGetRequiredAttribute(Attributes(), "startDate")))
            ->Push(mpStatePath);
}

ItemBranchEachPeriodState::ItemBranchEachPeriodState(ItemPriceMap* pPriceMap, std::string key,
                                                     const std::string& startDate)
    : XmlImportState("bucket"), mpPriceMap(pPriceMap), key(std::move(key))
{
    bucket.SetPeriod(startDate);
}

void ItemBranchEachPeriodState::OnEndElement()
{
    if (IsElement("itemPrice")) {
        // For other optimization types the price is ignored, and an empty one causes no warning.
        const bool profit = ConnectorParameters::Instance().optimizationType == "profit";
        if (profit && !Text().empty()) {
            bucket.SetPrice(TextAsDouble());
            // The bucket is stored here and not at its own end, so a period without a price does
            // not reach the map.
            mpPriceMap->emplace(key, bucket);
        } else if (profit) {
            ConnectorLog::Warning(1, "itemPrice in period \"" + bucket.Period() + "\" is empty for \"" + key + "\"");
        }
        // Set for an empty or ignored price too, so that the warning below is kept for buckets
        // that have no itemPrice element at all.
        priceSeen = true;
    } else if (IsElement("bucket") && !priceSeen) {
        ConnectorLog::Warning(1, "Missing itemPrice Tag in period \"" + bucket.Period() + "\" is empty for \"" +
                                     key + "\"");
    }
}

}  // namespace tav
