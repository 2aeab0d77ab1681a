// The process pass's root state with its lot multiple bookkeeping, and the operation and
// consumed item set states.
#include "connector/parseStates/processstates.h"

#include "connector/parseStates/bomstates.h"
#include "connector/parseStates/resourcesetstates.h"
#include "foundation/util/connectorlog.h"

#include <algorithm>
#include <utility>

namespace tav {

namespace {
// The period text as a bucket stores it (year-month-day); an invalid date throws.
std::string NormalisedPeriod(const std::string& periodText)
{
    // Passing the text through a bucket gives it the same form as the stored periods, so the two
    // can be compared as plain strings.
    BucketData bucket;
    bucket.SetPeriod(periodText);
    return bucket.Period();
}
}  // namespace

// The state keeps references to the stream and to every table passed in, not copies, so all of
// them must outlive it.
ProcessState::ProcessState(std::ostream& out, ProcessNodeMap& branchRoutings,
                           RoutingOperationSetMap& routingOperationSets, BranchOperationSetMap& branchOperationSets,
                           const CommodityMap& manufacturingItems, const CommodityMap& items,
                           StorageNodeRegistry& storages, MachineNodeMap& machines, const BranchMap& branches,
                           const RoutingNameMap& routingNames, FixedProductionMap& fixedProduction,
                           const OperationRoutingMap& operationRoutings, const RoutingTimeMap& routingTimes,
                           const NameHandler& translator)
    : XmlImportState("vopr-extract"), output(out), branchRoutings(branchRoutings),
      routingOperationSets(routingOperationSets), branchOperationSets(branchOperationSets),
      manufacturingItems(manufacturingItems), items(items), storages(storages), machines(machines),
      branches(branches), routingNames(routingNames), fixedProduction(fixedProduction),
      operationRoutings(operationRoutings), routingTimes(routingTimes), translator(translator)
{
}

void ProcessState::OnStartElement()
{
    if (IsElement("operationList"))
        (new OperationListState(*this))->Push(mpStatePath);
}

void ProcessState::RecordLotMultiple(const std::string& periodText, double value)
{
    BucketData lot;
    lot.SetPeriod(periodText);
    // emplace leaves a known period alone and returns its old index. Two new periods get 0 and 1;
    // the first one seen again gets 0 and adds nothing to lotPeriods.
    const auto period = lotPeriodIndex.emplace(lot.Period(), static_cast<std::uint32_t>(lotPeriods.size()));
    if (period.second)
        lotPeriods.push_back(lot.Period());
    // A new entry starts when the code differs from the last one, so operations A, A, B, A give
    // the entries A, B, A and the indexes 0, 0, 1, 2. The second A is looked up again later, which
    // costs a search but changes no result.
    if (lotOperations.empty() || lotOperations.back() != currentOperationCode)
        lotOperations.push_back(currentOperationCode);
    keptLotMultiples.push_back(
        {static_cast<std::uint32_t>(lotOperations.size() - 1), period.first->second, value});
}

// Looks the routings up once per run of an operation, then finds each bucket through its slot
// instead of searching by period text. Values 5, 8 and 6 for one period of a routing leave one
// bucket holding 8. The slots last for this call, so values merge by period only within one call.
void ProcessState::ApplyLotMultiples()
{
    // Per routing, the position + 1 of its bucket of each period (0: none yet), by period index.
    std::unordered_map<std::string, std::vector<std::uint32_t>> positions;
    // The routings of the operation of the current run of lot multiples: their buckets and positions.
    std::vector<std::pair<std::vector<BomBucket>*, std::vector<std::uint32_t>*>> targets;
    std::uint32_t runOperation = 0;
    for (std::size_t i = 0; i < keptLotMultiples.size(); ++i) {
        const KeptLotMultiple& kept = keptLotMultiples[i];
        // runOperation starts at 0, which is also the index of the first run, so without the test
        // on i the first run would get no targets.
        if (i == 0 || kept.operation != runOperation) {
            runOperation = kept.operation;
            targets.clear();
            const auto routings = operationRoutings.find(lotOperations[kept.operation]);
            // An operation that no routing uses leaves targets empty, and its lot multiples then
            // have no effect.
            if (routings != operationRoutings.end()) {
                for (const std::string& routing : routings->second) {
                    std::vector<std::uint32_t>& slots = positions[routing];
                    // lotPeriods no longer grows here, so each period index gets a slot. When a
                    // routing comes up again in a later run, the resize changes nothing and the
                    // slots already filled stay.
                    slots.resize(lotPeriods.size());
                    // The pointers stay valid while more routings are inserted, because neither
                    // kind of map moves its elements on insertion or rehash.
                    targets.emplace_back(&routingLotMultiples[routing], &slots);
                }
            }
        }
        for (const auto& [pBuckets, pSlots] : targets) {
            std::uint32_t& slot = (*pSlots)[kept.period];
            if (slot == 0) {
                BomBucket bucket;
                bucket.SetPeriod(lotPeriods[kept.period]);
                bucket.quantity = kept.value;
                pBuckets->push_back(std::move(bucket));
                // The size after the push is the position plus one: the first bucket gets slot 1,
                // which leaves 0 free to mean that there is none.
                slot = static_cast<std::uint32_t>(pBuckets->size());
            } else if (kept.value > (*pBuckets)[slot - 1].quantity) {
                (*pBuckets)[slot - 1].quantity = kept.value;
            }
        }
    }
    // The kept records hold indexes into the other lists, so all four have to be emptied together.
    keptLotMultiples.clear();
    lotOperations.clear();
    lotPeriods.clear();
    lotPeriodIndex.clear();
}

double ProcessState::RoutingLotMultiple(const std::string& periodText, const std::string& routingCode) const
{
    // A routing without lot multiples returns before the period is parsed, so here an invalid date
    // throws only when the routing has some.
    if (!routingLotMultiples.count(routingCode))
        return 0.0;
    return LotMultipleOfPeriod(NormalisedPeriod(periodText), routingCode);
}

double ProcessState::LotMultipleOfPeriod(const std::string& period, const std::string& routingCode) const
{
    const auto buckets = routingLotMultiples.find(routingCode);
    if (buckets == routingLotMultiples.end())
        return 0.0;
    // The comparison is by text, so a period that is not normalised would find nothing.
    for (const BomBucket& bucket : buckets->second)
        if (bucket.Period() == period)
            return bucket.Quantity();
    return 0.0;
}

bool ProcessState::OperationInRouting(const std::string& routingCode, const std::string& operationCode) const
{
    // An operation missing from the table counts as being in no routing.
    const auto routings = operationRoutings.find(operationCode);
    return routings != operationRoutings.end() &&
           std::find(routings->second.begin(), routings->second.end(), routingCode) != routings->second.end();
}

OperationListState::OperationListState(ProcessState& processState)
    : XmlImportState("operationList"), mProcessState(processState)
{
}

void OperationListState::OnStartElement()
{
    if (IsElement("operation"))
        (new OperationEachState(mProcessState))->Push(mpStatePath);
}

OperationEachState::OperationEachState(ProcessState& processState)
    : XmlImportState("operation"), mProcessState(processState)
{
}

void OperationEachState::OnStartElement()
{
    if (IsElement("producedItemList"))
        (new ProducedItemListState(mProcessState, operationCode))->Push(mpStatePath);
    else if (IsElement("consumedItemSetList"))
        (new ConsumedItemSetListState(mProcessState, operationCode))->Push(mpStatePath);
    else if (IsElement("resourceSetList"))
        (new ResourceSetListState(mProcessState, operationCode, operationName, mProcessState.resourceSets))
            ->Push(mpStatePath);
}

void OperationEachState::OnEndElement()
{
    if (IsElement("operationCode")) {
        if (Text().empty()) {
            ConnectorLog::Warning(1, "Operation operationCode element is empty.");
            return;
        }
        operationCode = Text();
        // The root needs the code too, since RecordLotMultiple takes the operation from there and
        // not from a parameter.
        mProcessState.currentOperationCode = operationCode;
    } else if (IsElement("operationName")) {
        operationName = Text();
    }
}

ConsumedItemSetListState::ConsumedItemSetListState(ProcessState& processState, std::string operationCode)
    : XmlImportState("consumedItemSetList"), mProcessState(processState), operationCode(std::move(operationCode))
{
}

void ConsumedItemSetListState::OnStartElement()
{
    if (IsElement("consumedItemSet"))
        (new ConsumedItemSetEachState(mProcessState, operationCode))->Push(mpStatePath);
}

ConsumedItemSetEachState::ConsumedItemSetEachState(ProcessState& processState, std::string operationCode)
    : XmlImportState("consumedItemSet"), mProcessState(processState), operationCode(std::move(operationCode))
{
}

void ConsumedItemSetEachState::OnStartElement()
{
    if (IsElement("consumedItemBomList"))
        (new ConsumedItemBomListState(mProcessState, operationCode, consumedItemSetCode))->Push(mpStatePath);
}

void ConsumedItemSetEachState::OnEndElement()
{
    // Each consumedItemSet element gets a state object of its own, so the code starts out empty
    // for each set and cannot carry over from the one before.
    if (IsElement("consumedItemSetCode"))
        consumedItemSetCode = Text();
}

}  // namespace tav
