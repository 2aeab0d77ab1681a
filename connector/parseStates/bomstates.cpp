// Produced and consumed item bills of material of the process pass.
#include "connector/parseStates/bomstates.h"

#include "connector/parseStates/connectorparameters.h"
#include "connector/parseStates/processstates.h"
#include "foundation/util/connectorlog.h"

#include <utility>

namespace tav {

namespace {
// The concatenator is copied from the global parameters when the entry is made. A produced entry
// gets its item code here, while a consumed one starts with an empty code that its itemCode
// element fills in later.
ProcessBomEntry NewEntry(const std::string& code, bool consumed)
{
    ProcessBomEntry entry;
    entry.code = code;
    entry.consumed = consumed;
    entry.concatenator = ConnectorParameters::Instance().concatenator;
    return entry;
}

// A bill without "branchCode" cannot be filed: it would belong to no branch.
void WarnNoBranch(const char* element, const std::string& itemCode, const std::string& operationCode)
{
    ConnectorLog::Warning(1, std::string(element) + " of item \"" + itemCode + "\" in operation \"" +
                                 operationCode + "\" has no branchCode; skipped.");
}
}  // namespace

// ---- produced items -----------------------------------------------------------------------------

ProducedItemListState::ProducedItemListState(ProcessState& processState, std::string operationCode)
    : XmlImportState("producedItemList"), mProcessState(processState), operationCode(std::move(operationCode))
{
}

// The codes travel down the chain of states by value, so each level works with what its parent had
// read when the child element opened.
void ProducedItemListState::OnStartElement()
{
    if (IsElement("producedItem"))
        (new ProducedItemEachState(mProcessState, operationCode))->Push(mpStatePath);
}

ProducedItemEachState::ProducedItemEachState(ProcessState& processState, std::string operationCode)
    : XmlImportState("producedItem"), mProcessState(processState), operationCode(std::move(operationCode))
{
}

void ProducedItemEachState::OnStartElement()
{
    // itemCode is copied at this moment, so the input has to give itemCode ahead of
    // producedItemBomList. A code read afterwards would not reach the bills already started.
    if (IsElement("producedItemBomList"))
        (new ProducedItemBomListState(mProcessState, operationCode, itemCode))->Push(mpStatePath);
}

void ProducedItemEachState::OnEndElement()
{
    if (IsElement("itemCode"))
        itemCode = Text();
}

ProducedItemBomListState::ProducedItemBomListState(ProcessState& processState, std::string operationCode,
                                                   std::string itemCode)
    : XmlImportState("producedItemBomList"), mProcessState(processState), operationCode(std::move(operationCode)),
      itemCode(std::move(itemCode))
{
}

void ProducedItemBomListState::OnStartElement()
{
    if (IsElement("producedItemBom"))
        (new ProducedItemBomEachState(mProcessState, operationCode, itemCode))->Push(mpStatePath);
}

ProducedItemBomEachState::ProducedItemBomEachState(ProcessState& processState, const std::string& operationCode,
                                                   const std::string& itemCode)
    : XmlImportState("producedItemBom"), mProcessState(processState), entry(NewEntry(itemCode, false))
{
    // The operation code has to be in the group before branchCode ends, because both together form
    // the key under which the group is stored.
    group.operationCode = operationCode;
}

void ProducedItemBomEachState::OnStartElement()
{
    // The entry goes down by reference and collects the buckets directly. The quantity goes down
    // by value, so only a quantity element that ended before bucketList opens reaches the buckets.
    if (IsElement("bucketList"))
        (new ProducedItemBomBucketListState(entry, quantity))->Push(mpStatePath);
}

void ProducedItemBomEachState::OnEndElement()
{
    if (IsElement("branchCode")) {
        // emplace leaves an existing group untouched. Two bills for branch "B1" and operation
        // "OP1" therefore share one group: the second finds the key taken, gets a pointer to the
        // stored group and appends its entry there.
        group.branchCode = Text();
        // The map keeps its elements in place, so the pointer survives later inserts.
        pStoredGroup = &mProcessState.producedBoms
                            .emplace(BranchOperationKey(group.branchCode, group.operationCode), group)
                            .first->second;
    } else if (IsElement("quantity")) {
        // An empty element only causes a warning and leaves the quantity as it was, so no
        // conversion is tried on empty text.
        if (!Text().empty())
            quantity = TextAsDouble();
        else
            ConnectorLog::Warning(1, "ProducedItemBOM quantity with item \"" + entry.code + "\" and operation \"" +
                                         group.operationCode + "\" is empty.");
    } else if (IsElement("producedItemBom")) {
        // The state ends with this element: its entry moves into the group.
        if (pStoredGroup)
            pStoredGroup->entries.push_back(std::move(entry));
        else
            WarnNoBranch("producedItemBom", entry.code, group.operationCode);
    }
}

ProducedItemBomBucketListState::ProducedItemBomBucketListState(ProcessBomEntry& entry, double quantity)
    : XmlImportState("bucketList"), quantity(quantity), bucketState(entry)
{
}

void ProducedItemBomBucketListState::OnStartElement()
{
    if (!IsElement("bucket"))
        return;
    // One bucketState serves the whole list, so Begin has to load the new period before the state
    // is pushed again. Each bucket receives the bill's single quantity: with a quantity of 5 and
    // three buckets, all three carry 5 and differ only in period and cost.
    bucketState.Begin(XmlGetRequiredAttribute(Attributes(), "startDate"), quantity);
    bucketState.PushKept(mpStatePath);
}

ProducedItemBomEachPeriodState::ProducedItemBomEachPeriodState(ProcessBomEntry& entry)
    : XmlImportState("bucket"), mEntry(entry)
{
}

void ProducedItemBomEachPeriodState::Begin(const std::string& startDate, double quantity)
{
    // Reset comes first because the bucket still holds the values of the one before it. Run after
    // the setters, it would undo them.
    bucket.Reset();
    bucket.SetPeriod(startDate);
    bucket.SetQuantity(quantity);
}

void ProducedItemBomEachPeriodState::OnEndElement()
{
    if (IsElement("productionOverheadCost")) {
        if (!Text().empty())
            bucket.SetCost(TextAsDouble());
        else
            ConnectorLog::Warning(1, "ProducedItemBOM productionOverheadCost in period \"" + bucket.Period() +
                                         "\" is empty.");
    } else if (IsElement("bucket")) {
        // A copy is stored, since the member bucket is used again for the next element.
        mEntry.buckets.emplace_back(bucket);
    }
}

// ---- consumed items -----------------------------------------------------------------------------

ConsumedItemBomListState::ConsumedItemBomListState(ProcessState& processState, std::string operationCode,
                                                   std::string consumedItemSetCode)
    : XmlImportState("consumedItemBomList"), mProcessState(processState), operationCode(std::move(operationCode)),
      consumedItemSetCode(std::move(consumedItemSetCode))
{
}

void ConsumedItemBomListState::OnStartElement()
{
    if (IsElement("consumedItemBom"))
        (new ConsumedItemBomEachState(mProcessState, operationCode, consumedItemSetCode))->Push(mpStatePath);
}

ConsumedItemBomEachState::ConsumedItemBomEachState(ProcessState& processState, const std::string& operationCode,
                                                   const std::string& consumedItemSetCode)
    : XmlImportState("consumedItemBom"), mProcessState(processState), entry(NewEntry(std::string(), true))
{
    // Both codes are known from the enclosing elements, whereas the branch and the item code
    // arrive as children of this element.
    group.operationCode = operationCode;
    itemSet.setCode = consumedItemSetCode;
}

void ConsumedItemBomEachState::OnStartElement()
{
    // No quantity is handed down here, unlike for produced items: each consumed bucket reads its
    // own.
    if (IsElement("bucketList"))
        (new ConsumedItemBomBucketListState(entry))->Push(mpStatePath);
}

void ConsumedItemBomEachState::OnEndElement()
{
    if (IsElement("branchCode")) {
        group.branchCode = Text();
        pStoredGroup = &mProcessState.consumedBoms
                            .emplace(BranchOperationKey(group.branchCode, group.operationCode), group)
                            .first->second;
    } else if (IsElement("itemCode")) {
        // The entry is filed only when consumedItemBom ends, so itemCode and branchCode may come
        // in either order.
        entry.code = Text();
    } else if (IsElement("consumedItemBom")) {
        // Without a branch there is no group to file under, so the entry is dropped together with
        // its buckets.
        if (!pStoredGroup) {
            WarnNoBranch("consumedItemBom", entry.code, group.operationCode);
            return;
        }
        // Entries with the same set code within one branch and operation gather in one item set.
        // The first creates it and later ones get the stored set back with isNew false.
        const auto [position, isNew] = pStoredGroup->itemSets.emplace(itemSet.setCode, itemSet);
        // Only the front is compared, so the list guarantees the lowest preference at the front
        // but no full order behind it. Preferences arriving as 2, 3, 1 give 1, 2, 3, while 1, 3, 2
        // stay as they came. On a tie the newcomer goes to the back, so the earlier entry keeps
        // its place.
        std::list<ProcessBomEntry>& entries = position->second.entries;
        // Signed comparison: an entry without preference (-1) goes in front of any set one.
        if (!isNew && !entries.empty() && entry.preference >= entries.front().preference)
            entries.push_back(std::move(entry));
        else
            entries.push_front(std::move(entry));
    }
}

ConsumedItemBomBucketListState::ConsumedItemBomBucketListState(ProcessBomEntry& entry)
    : XmlImportState("bucketList"), bucketState(entry)
{
}

void ConsumedItemBomBucketListState::OnStartElement()
{
    if (!IsElement("bucket"))
        return;
    bucketState.Begin(XmlGetRequiredAttribute(Attributes(), "startDate"));
    bucketState.PushKept(mpStatePath);
}

ConsumedItemBomEachPeriodState::ConsumedItemBomEachPeriodState(ProcessBomEntry& entry)
    : XmlImportState("bucket"), mEntry(entry)
{
}

void ConsumedItemBomEachPeriodState::Begin(const std::string& startDate)
{
    // The bucket object is reused across the list, so it is cleared before the new period is set.
    // Quantity and cost follow from the child elements.
    bucket.Reset();
    bucket.SetPeriod(startDate);
}

void ConsumedItemBomEachPeriodState::OnEndElement()
{
    if (IsElement("quantity")) {
        if (!Text().empty())
            bucket.SetQuantity(TextAsDouble());
        else
            ConnectorLog::Warning(1, "ConsumedItemBOM quantity in period \"" + bucket.Period() + "\" is empty.");
    } else if (IsElement("consumptionOverheadCost")) {
        if (!Text().empty())
            bucket.SetCost(TextAsDouble());
        else
            ConnectorLog::Warning(1, "ConsumedItemBOM consumptionOverheadCost in period \"" + bucket.Period() +
                                         "\" is empty.");
    } else if (IsElement("preference")) {
        // The preference belongs to the whole entry although it is read per bucket. -1 marks it as
        // not yet set, so the first bucket that gives one decides: with 2 in the first bucket and
        // 5 in the second, the entry keeps 2.
        if (mEntry.preference == -1)
            mEntry.preference = static_cast<std::int32_t>(TextAsUnsigned());
    } else if (IsElement("bucket")) {
        mEntry.buckets.emplace_back(bucket);
    }
}

}  // namespace tav
