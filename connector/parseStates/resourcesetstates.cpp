// Resource sets, bills of resources, time-varying events and implementing resources of the process pass.
#include "connector/parseStates/resourcesetstates.h"

#include "connector/parseStates/connectorparameters.h"
#include "connector/parseStates/processstates.h"
#include "foundation/util/connectorlog.h"
#include "foundation/util/kefexception.h"

#include <algorithm>
#include <utility>

namespace tav {

namespace {
// Logs the message before throwing, so it is in the log whatever the catcher does. The exception
// leaves the running end-element handler, so no further step of that handler takes place.
[[noreturn]] void Fail(const std::string& message)
{
    ConnectorLog::Error(1, message);
    throw KefException(message);
}
}  // namespace

ResourceSetListState::ResourceSetListState(ProcessState& processState, std::string operationCode,
                                           std::string operationName, ResourceSetMap& resourceSets)
    : XmlImportState("resourceSetList"), mProcessState(processState), operationCode(std::move(operationCode)),
      operationName(std::move(operationName)), mResourceSets(resourceSets)
{
}

// Each resource set gets a state of its own, so code, name and bills of one set cannot leak into
// the next.
void ResourceSetListState::OnStartElement()
{
    if (IsElement("resourceSet"))
        (new ResourceSetEachState(mProcessState, operationCode, operationName, mResourceSets))->Push(mpStatePath);
}

ResourceSetEachState::ResourceSetEachState(ProcessState& processState, std::string operationCode,
                                           std::string operationName, ResourceSetMap& resourceSets)
    : XmlImportState("resourceSet"), mProcessState(processState), operationCode(std::move(operationCode)),
      operationName(std::move(operationName)), mResourceSets(resourceSets)
{
}

// The set's code is handed down by value at this moment, so resourceSetCode has to come before
// operationBorList in the input; otherwise the bills carry an empty code. The bills themselves are
// collected by reference in bors.
void ResourceSetEachState::OnStartElement()
{
    if (IsElement("operationBorList"))
        (new OperationBorListState(mProcessState, operationCode, resourceSetCode, bors))->Push(mpStatePath);
}

// Gathers code and name and files the finished record when the resourceSet element closes. An
// empty code only gives a warning; the record is still filed.
void ResourceSetEachState::OnEndElement()
{
    if (IsElement("resourceSetCode")) {
        if (!Text().empty())
            resourceSetCode = Text();
        else
            ConnectorLog::Warning(1, "OperationBorList resourceSetCode element for operationCode \"" + operationCode +
                                         "\" is empty.");
    } else if (IsElement("resourceSetName")) {
        if (!Text().empty()) {
            resourceSetName = Text();
        } else {
            ConnectorLog::Warning(1, "OperationBorList resourceSetName element for operationCode \"" + operationCode +
                                         "\" is empty.");
            // An empty name falls back to the code read so far, which needs the code element to
            // come first. When the name element is absent altogether, this branch does not run.
            resourceSetName = resourceSetCode;
        }
    } else if (IsElement("resourceSet")) {
        // The state ends with this element: its bills of resources move into the record.
        ResourceSetData data{operationCode, operationName, resourceSetCode, resourceSetName, std::move(bors)};
        // The key is built before the record is moved into the map, because the moved-from record
        // can no longer be relied on for its texts.
        const std::string key = ResourceSetKey(data);
        mResourceSets.emplace(key, std::move(data));
    }
}

OperationBorListState::OperationBorListState(ProcessState& processState, std::string operationCode,
                                             std::string resourceSetCode, OperationBorMap& bors)
    : XmlImportState("operationBorList"), mProcessState(processState), operationCode(std::move(operationCode)),
      resourceSetCode(std::move(resourceSetCode)), mBors(bors)
{
}

void OperationBorListState::OnStartElement()
{
    if (IsElement("operationBor"))
        (new OperationBorEachState(mProcessState, operationCode, resourceSetCode, mBors))->Push(mpStatePath);
}

OperationBorEachState::OperationBorEachState(ProcessState& processState, std::string operationCode,
                                             std::string resourceSetCode, OperationBorMap& bors)
    : XmlImportState("operationBor"), mProcessState(processState), operationCode(std::move(operationCode)),
      resourceSetCode(std::move(resourceSetCode)), mBors(bors)
{
}

// Both lists fill members of this state by reference. The resources are computed from the periods,
// so bucketList must come before implementingResourceList; in the other order the periods are
// still empty and the resources get no buckets.
void OperationBorEachState::OnStartElement()
{
    if (IsElement("bucketList"))
        (new TimeVaryngEventListState(mProcessState, periods))->Push(mpStatePath);
    else if (IsElement("implementingResourceList"))
        (new ImplementingResourceListState(periods, resources))->Push(mpStatePath);
}

void OperationBorEachState::OnEndElement()
{
    if (IsElement("resourceGroupName")) {
        resourceGroupName = Text();
    } else if (IsElement("durationUnit")) {
        durationUnit = Text();
    } else if (IsElement("branchCode")) {
        branchCode = Text();
    } else if (IsElement("operationBor")) {
        // All three texts are needed. If one is empty the whole bill is left out with a warning,
        // together with the periods and resources already read.
        if (durationUnit.empty() || resourceGroupName.empty() || branchCode.empty()) {
            ConnectorLog::Warning(1, "One or more elements( resourceGroupName, durationUnit, branchCode ) in the "
                                     "operationBor are empty for operationCode \"" +
                                         operationCode + "\" and resourceSetCode \"" + resourceSetCode + "\".");
            return;
        }
        // Periods and resources are moved, not copied, which is fine because this state ends with
        // the element.
        OperationBorData data{operationCode, resourceSetCode,  resourceGroupName,   durationUnit,
                              branchCode,    std::move(periods), std::move(resources)};
        const std::string key = OperationBorKey(data);
        mBors.emplace(key, std::move(data));
    }
}

// One bucket state is kept as a member and used again for each bucket, instead of creating a new
// one per period.
TimeVaryngEventListState::TimeVaryngEventListState(ProcessState& processState,
                                                   std::vector<TimeVaryingEventData>& periods)
    : XmlImportState("bucketList"), bucketState(processState, periods)
{
}

void TimeVaryngEventListState::OnStartElement()
{
    if (!IsElement("bucket"))
        return;
    // Begin has to run before the push: the kept state still holds the values of the previous
    // bucket.
    bucketState.Begin(XmlGetRequiredAttribute(Attributes(), "startDate"));
    bucketState.PushKept(mpStatePath);
}

TimeVaryingEventEachPeriodState::TimeVaryingEventEachPeriodState(ProcessState& processState,
                                                                 std::vector<TimeVaryingEventData>& periods)
    : XmlImportState("bucket"), mProcessState(processState), mPeriods(periods)
{
}

// Sets the event back to its defaults. Without this, a bucket that lacks an element would take
// over the value of the bucket before it, and a missing lotMultiple would go unnoticed.
void TimeVaryingEventEachPeriodState::Begin(const std::string& startDate)
{
    this->startDate = startDate;
    event = TimeVaryingEventData();
}

// Collects one period's values. Empty duration and available elements warn and leave the default,
// but the lot multiple is mandatory, because the capacity calculation divides by it.
void TimeVaryingEventEachPeriodState::OnEndElement()
{
    if (IsElement("duration")) {
        if (!Text().empty())
            event.duration = TextAsDouble();
        else
            ConnectorLog::Warning(1, "OperationBOR duration element is empty.");
    } else if (IsElement("available")) {
        if (!Text().empty())
            event.available = TextAsBool();
        else
            ConnectorLog::Warning(1, "OperationBOR available element is empty.");
    } else if (IsElement("lotMultiple")) {
        if (Text().empty()) {
            ConnectorLog::Warning(1, "OperationBOR lotMultiple element is empty.");
            return;
        }
        event.lotMultiple = TextAsDouble();
        // Stops before the zero is recorded with the process state.
        if (event.lotMultiple == 0.0)
            Fail("OperationBOR lotMultiple element is 0.0.");
        mProcessState.RecordLotMultiple(startDate, event.lotMultiple);
    } else if (IsElement("bucket")) {
        // Catches a bucket whose lotMultiple element was empty, which only warned above, or did
        // not come at all. Each period that passes this point has a divisor other than zero.
        if (event.lotMultiple == 0.0)
            Fail("OperationBOR lotMultiple element is 0.0 or is not provided.");
        mPeriods.push_back(event);
    }
}

ImplementingResourceListState::ImplementingResourceListState(const std::vector<TimeVaryingEventData>& periods,
                                                             std::list<ProcessBomEntry>& resources)
    : XmlImportState("implementingResourceList"), mPeriods(periods), mResources(resources)
{
}

void ImplementingResourceListState::OnStartElement()
{
    if (IsElement("implementingResource"))
        (new ImplementingResourceEachPeriodState(mPeriods, mResources))->Push(mpStatePath);
}

ImplementingResourceEachPeriodState::ImplementingResourceEachPeriodState(
    const std::vector<TimeVaryingEventData>& periods, std::list<ProcessBomEntry>& resources)
    : XmlImportState("implementingResource"), mPeriods(periods), mResources(resources)
{
}

// Collects the capacities of one resource and, when the element closes, pairs them by position
// with the periods read earlier: the first capacity belongs to the first period, and so on.
void ImplementingResourceEachPeriodState::OnEndElement()
{
    if (IsElement("resourceCode")) {
        if (!Text().empty())
            resourceCode = Text();
        else
            ConnectorLog::Warning(1, "OperationBOR resourceCode element is empty.");
    } else if (IsElement("capacityRequired")) {
        if (!Text().empty())
            capacities.push_back(TextAsDouble());
        else
            ConnectorLog::Warning(1, "OperationBOR capacityRequired element is empty.");
    } else if (IsElement("implementingResource")) {
        ProcessBomEntry entry;
        entry.code = resourceCode;
        entry.consumed = true;
        entry.concatenator = ConnectorParameters::Instance().concatenator;
        // There can be no more buckets than the shorter of the two lists has entries.
        entry.buckets.reserve(std::min(mPeriods.size(), capacities.size()));
        auto capacity = capacities.begin();
        for (const TimeVaryingEventData& period : mPeriods) {
            // With 3 periods and 2 capacities the entry gets 2 buckets and one warning. Surplus
            // capacities, in contrast, are left unused without a message.
            if (capacity == capacities.end()) {
                ConnectorLog::Warning(1, "OperationBOR sizes for TimeVaryngEventList and ImplementingResourceList "
                                         "are not the same.");
                break;
            }
            BucketData bucket;
            // Gives the capacity used per unit of the lot: 2 required over a duration of 30 with a
            // lot multiple of 10 gives 2 * 30 / 10 = 6. A period that is not available gets 0 but
            // keeps its bucket, so the positions still match the periods.
            bucket.SetQuantity(period.available ? *capacity * period.duration / period.lotMultiple : 0.0);
            entry.buckets.emplace_back(bucket);
            ++capacity;
        }
        // The entry is added even when it has fewer buckets than there are periods, or none.
        mResources.push_back(std::move(entry));
    }
}

}  // namespace tav
