// Fixed production states: per-period fixed quantities by branch and item into the translator's table.
#include "connector/parseStates/fixedproductionstates.h"

#include "connector/parseStates/connectorparameters.h"

namespace tav {

// Walks down from the document root to the single bucket through a chain of states, each pushing
// the next when its child element opens. The map pointer travels down until the item and branch
// codes are known; from there on the states carry a pointer to the one list chosen by that key.
// The innermost state fills a bucket and appends it when the element closes.
FixedProductionState::FixedProductionState(FixedProductionMap* pFixedProductionMap)
    : XmlImportState("vopr-extract"), mpFixedProductionMap(pFixedProductionMap)
{
}

void FixedProductionState::OnStartElement()
{
    if (IsElement("fixedProductionList"))
        (new FixedProductionListState(mpFixedProductionMap))->Push(mpStatePath);
}

FixedProductionListState::FixedProductionListState(FixedProductionMap* pFixedProductionMap)
    : XmlImportState("fixedProductionList"), mpFixedProductionMap(pFixedProductionMap)
{
}

void FixedProductionListState::OnStartElement()
{
    if (IsElement("fixedProduction"))
        (new FixedProductionEachState(mpFixedProductionMap))->Push(mpStatePath);
}

FixedProductionEachState::FixedProductionEachState(FixedProductionMap* pFixedProductionMap)
    : XmlImportState("fixedProduction"), mpFixedProductionMap(pFixedProductionMap)
{
}

void FixedProductionEachState::OnStartElement()
{
    if (!IsElement("bucketList"))
        return;
    // Both codes must have been read before bucketList opens, since the key is built here. With
    // ":" as concatenator, branch "B1" and item "I7" give "B1:I7". The subscript creates an empty
    // list for a new key, and a repeated key appends to the existing one. Map elements do not
    // move, so the pointer survives later insertions.
    const std::string key = branchCode + ConnectorParameters::Instance().concatenator + itemCode;
    (new FixedProductionBucketListState(&(*mpFixedProductionMap)[key]))->Push(mpStatePath);
}

void FixedProductionEachState::OnEndElement()
{
    if (IsElement("itemCode"))
        itemCode = Text();
    else if (IsElement("branchCode"))
        branchCode = Text();
}

FixedProductionBucketListState::FixedProductionBucketListState(std::list<BucketData>* pBuckets)
    : XmlImportState("bucketList"), mpBuckets(pBuckets)
{
}

void FixedProductionBucketListState::OnStartElement()
{
    if (IsElement("bucket"))
        (new FixedProductionEachPeriodState(mpBuckets, XmlGetRequiredAttribute(Attributes(), "startDate")))
            ->Push(mpStatePath);
}

FixedProductionEachPeriodState::FixedProductionEachPeriodState(std::list<BucketData>* pBuckets,
                                                               const std::string& startDate)
    : XmlImportState("bucket"), mpBuckets(pBuckets)
{
    bucket.SetPeriod(startDate);
}

void FixedProductionEachPeriodState::OnEndElement()
{
    if (IsElement("quantity")) {
        // An empty quantity leaves the bucket's initial value, and the bucket is still appended
        // below.
        if (!Text().empty())
            bucket.SetQuantity(TextAsDouble());
    } else if (IsElement("bucket")) {
        mpBuckets->push_back(bucket);
    }
}

}  // namespace tav
