// Lane states: reading lanes, transport modes and their items, and writing the transport chains.
#include "connector/parseStates/lanestates.h"

#include "connector/parseStates/blockregistry.h"
#include "connector/parseStates/cmdline.h"
#include "connector/parseStates/connectorparameters.h"
#include "connector/parseStates/nodes.h"
#include "foundation/util/connectorlog.h"
#include "foundation/util/kefdate.h"

#include <cstdint>

namespace tav {

namespace {
// Single outlet for the warnings of the lane states, so they are all logged with the same first
// argument, 1.
void LaneWarn(const std::string& message)
{
    ConnectorLog::Warning(1, message);
}

void AddTagged(CmdLine& line, const char* tag, const std::string& value)
{
    CmdLineAddTaggedValue(line, tag, value);
}
}  // namespace

// Identifies one item on one mode between two branches: with "_" as concatenator, origin "A",
// destination "B", item "I1" and mode "T" give "A_B_I1_T". The lane code is not part of it, so two
// lanes between the same branches share keys. Since the records lie in a std::map, this text also
// sets the order in which the chains are written.
std::string ItemTransportModeData::Key() const
{
    const std::string& c = concatenator;
    return originBranchCode + c + destinationBranchCode + c + itemCode + c + transportModeCode;
}

// The tables are kept by reference, not copied: they must outlive this state, because the storage
// nodes and names are first read at the closing "vopr-extract" tag. Only the lane map is written
// to.
LaneState::LaneState(std::ostream& out, const StorageNodeRegistry& storageNodes, const BranchMap& branchMap,
                     const CalendarMap& calendarMap, LaneMap& laneMap, const NameHandler& nameHandler)
    : XmlImportState("vopr-extract"),
      mOut(out),
      mStorageNodes(storageNodes),
      mBranchMap(branchMap),
      mCalendarMap(calendarMap),
      mLaneMap(laneMap),
      mNameHandler(nameHandler)
{
}

void LaneState::OnStartElement()
{
    if (IsElement("laneList"))
        (new LaneListState(this))->Push(mpStatePath);
}

void LaneState::AddLane(const std::string& laneCode, const std::string& origin, const std::string& destination)
{
    // emplace leaves an existing entry alone and returns it, so the warning can show the refused
    // code first and the kept one second. Only the map entry is refused: items already read under
    // the later lane stay in itemTransportModes.
    const auto [entry, added] = mLaneMap.emplace(std::make_pair(origin, destination), laneCode);
    if (!added)
        LaneWarn("There are multiple lanes (\"" + laneCode + "\" and \"" + entry->second + "\") between the branches \"" +
             origin + "\" and \"" + destination + "\".");
}

double LaneState::AvailableCapacity(double capacity, const std::string& periodStart, const std::string& calendar)
{
    // Worked example: a capacity of 60 in a period whose calendar bucket has a standard uptime of
    // 0.5 gives 60 * 0.5 = 30. Both ways of returning 0 end up as the period's maximum; only the
    // unknown calendar is logged.
    const auto found = mCalendarMap.find(calendar);
    if (found == mCalendarMap.end()) {
        // The lane then carries nothing in the periods that have vehicles: not to pass unseen.
        if (mUnknownCalendars.insert(calendar).second)
            LaneWarn("Distribution availabilityCalendar \"" + calendar +
                     "\" is not defined. Max constraint is 0.");
        return 0;
    }
    const KefDate start(periodStart);
    // The bucket is looked up only after this check. A calendar that is known but has no bucket
    // for the period yields 0 without a warning.
    if (!found->second.ContainsBucket(start))
        return 0;
    return capacity * found->second.GetBucket(start).standardUptime;
}

void LaneState::OnEndElement()
{
    // Nothing is written before the root element closes, since a chain needs the complete set of
    // item records. The name check keeps any other end tag from triggering the output.
    if (IsElement("vopr-extract"))
        WriteLines();
}

// Walks the item records in key order and writes each one's chain as command lines: shared
// controller if new, arcs to the receipt controller, delay and single controller, set entries and
// attach points, then the arcs from storage. Nodes are written before the lines of the same chain
// that refer to them, an order to keep when moving blocks.
void LaneState::WriteLines()
{
    const ConnectorParameters& parameters = ConnectorParameters::Instance();
    const std::string c = parameters.concatenator;
    const bool byVolume = parameters.capacityByVolume;
    // Controllers already written in this run, by origin, destination and mode. Two items on the
    // same lane and mode find one entry here, so they get two delays but share one controller.
    std::map<std::string, SupplyControllerNode> controllers;
    // Counts the chains written and serves as the row number of the layout. For k = 0 the delay is
    // at y 10 and a new controller at y 100; for k = 1 they are at 110 and 200.
    std::int32_t k = 0;
    BlockRegistry& registry = BlockRegistry::Instance();

    for (const auto& [key, record] : itemTransportModes) {
        const std::string& o = record.originBranchCode;
        const std::string& d = record.destinationBranchCode;
        const std::string& i = record.itemCode;
        const std::string& m = record.transportModeCode;
        // Without periods no node of the chain is made, and a set entry or attach point naming one
        // would stop the model's load; a later item of the transport mode still makes its controller.
        if (record.buckets.empty()) {
            LaneWarn("Distribution periods are missing for item \"" + i + "\" with transportmode \"" + m +
                     "\" from branch \"" + o + "\" to branch \"" + d + "\". No transport structure is generated.");
            // Leaving before k is raised means a skipped item takes up no row in the layout.
            continue;
        }
        const std::string originName = mNameHandler.BranchName(o);
        const std::string destinationName = mNameHandler.BranchName(d);
        const std::string itemName = mNameHandler.CommodityName(i);
        // Names carry the mode's description where there is one, while the integration ids below
        // are built from the codes alone. A changed description therefore alters names but not
        // ids.
        const std::string mode = record.description.empty() ? m : record.description;
        const std::string unit = byVolume ? record.volumeCapacityUom : record.weightCapacityUom;
        // The receipt controller is only referred to here, as the end of the arcs; no addnode line
        // for it is written in this method. Name and id differ just in their last part,
        // destination name against destination code.
        const std::string receiptName = "CO" + c + "DC_GR" + c + destinationName;
        const std::string receiptId = "CO" + c + "DC_GR" + c + d;
        const std::string constraintSet = "BL" + c + "DC" + c + destinationName + c + "TransportConstraint";
        const std::string delaySet = "BL" + c + "DC" + c + destinationName + c + "Delay";
        // With constant buckets only the first bucket is written, without its period.
        const bool constantBuckets = parameters.useConstantBuckets;
        // A copy, so that the cut below leaves the record untouched. The list is in document
        // order, so the bucket kept is the first one read, which need not be the earliest date.
        std::list<BucketData> buckets = record.buckets;
        if (constantBuckets && buckets.size() > 1)
            buckets.resize(1);

        // The delay and the single controller belong to one item, so their id holds all four
        // codes, such as "A_B_I1_T". They share id and name parts and are told apart by their type
        // prefixes.
        DelayNode delay;
        delay.typePrefix = delay.Concatenate(delay.typePrefix, "DC");
        delay.integrationId = o + c + d + c + i + c + m;
        delay.name = originName + c + destinationName + c + itemName + c + mode;
        ControllerSingleNode single;
        single.typePrefix = single.Concatenate(single.typePrefix, "DC_TR_C");
        single.integrationId = delay.integrationId;
        single.name = delay.name;
        const std::string delayName = delay.GetName();
        const std::string delayId = delay.GetIntegrationId();
        const std::string singleName = single.GetName();
        const std::string singleId = single.GetIntegrationId();

        // The item code is left out on purpose of sharing: "A_B_T" is the same for every item the
        // mode carries between the two branches.
        const std::string controllerKey = o + c + d + c + m;
        auto found = controllers.find(controllerKey);
        if (found == controllers.end()) {
            SupplyControllerNode controller;
            controller.typePrefix = controller.Concatenate("CO", "DC_TR_C");
            controller.integrationId = controllerKey;
            controller.name = originName + c + destinationName + c + mode;
            // Pointing found at the new entry lets the code after this block read name and id the
            // same way for a new and for a reused controller.
            found = controllers.emplace(controllerKey, controller).first;
            bool first = true;
            for (const BucketData& bucket : buckets) {
                CmdLine line = CmdLineBegin("addnode");
                AddTagged(line, "type", "Controller");
                AddTagged(line, "name", controller.GetName());
                AddTagged(line, "integrationId", controller.GetIntegrationId());
                AddTagged(line, "Category", "Transportation");
                // Position and unit go on the first bucket's line only; the following lines repeat
                // the node's identity and add the values of their own period.
                if (first) {
                    CmdLineAddTaggedValue(line, "x", std::int32_t{3400});
                    CmdLineAddTaggedValue(line, "y", static_cast<std::int32_t>(100 * (k + 1)));
                    AddTagged(line, "uom", unit);
                    first = false;
                }
                if (!constantBuckets)
                    AddTagged(line, "period", bucket.Period());
                CmdLineAddTaggedValue(line, "cost", bucket.Cost());
                CmdLineAddTaggedValue(line, "max", bucket.Maximum());
                CmdLineWrite(line, mOut);
            }
            // Written once per controller, outside the bucket loop, because set membership carries
            // no period.
            CmdLine set = CmdLineBegin("addnodetoset");
            CmdLineAddQuotedValue(set, constraintSet);
            CmdLineAddQuotedValue(set, controller.GetName());
            CmdLineAddQuotedValue(set, controller.GetIntegrationId());
            CmdLineWrite(set, mOut);
            registry.AddToGroup4(constraintSet, d);
        }
        const std::string controllerName = found->second.GetName();
        const std::string controllerId = found->second.GetIntegrationId();

        // The three helpers capture the current record's item name, code and buckets setting by
        // reference, so they have to be defined inside the record loop.
        auto attach = [&](const std::string& node, const std::string& id, const char* in) {
            CmdLine line = CmdLineBegin("addattach");
            AddTagged(line, "node", node);
            AddTagged(line, "integrationId", id);
            AddTagged(line, "commodity", itemName);
            AddTagged(line, "commodityId", i);
            AddTagged(line, "in", in);
            CmdLineWrite(line, mOut);
        };
        // Writes one arc for one bucket. An empty arcName leaves out the "name" tag altogether,
        // and with constant buckets the "period" tag is dropped as on the node lines.
        auto arc = [&](const std::string& arcName, const std::string& from, const std::string& fromId,
                       const std::string& to, const std::string& toId, const BucketData& bucket) {
            CmdLine line = CmdLineBegin("addarc");
            AddTagged(line, "commodity", itemName);
            AddTagged(line, "commodityId", i);
            if (!arcName.empty())
                AddTagged(line, "name", arcName);
            AddTagged(line, "from", from);
            AddTagged(line, "fromId", fromId);
            AddTagged(line, "to", to);
            AddTagged(line, "toId", toId);
            if (!constantBuckets)
                AddTagged(line, "period", bucket.Period());
            CmdLineWrite(line, mOut);
        };
        auto toSet = [&](const std::string& set, const std::string& name, const std::string& id) {
            CmdLine line = CmdLineBegin("addnodetoset");
            CmdLineAddQuotedValue(line, set);
            CmdLineAddQuotedValue(line, name);
            CmdLineAddQuotedValue(line, id);
            CmdLineWrite(line, mOut);
        };

        // This stands outside the new-controller block because attach points and arcs are per
        // commodity: each further item on a shared controller needs its own.
        attach(controllerName, controllerId, "True");
        for (const BucketData& bucket : buckets)
            arc("", controllerName, controllerId, receiptName, receiptId, bucket);

        bool first = true;
        for (const BucketData& bucket : buckets) {
            CmdLine line = CmdLineBegin("addnode");
            AddTagged(line, "type", "Delay");
            AddTagged(line, "name", delayName);
            AddTagged(line, "integrationId", delayId);
            AddTagged(line, "Category", "Transportation");
            if (first) {
                CmdLineAddTaggedValue(line, "x", std::int32_t{2600});
                CmdLineAddTaggedValue(line, "y", static_cast<std::int32_t>(100 * k + 10));
            }
            if (!constantBuckets)
                AddTagged(line, "period", bucket.Period());
            CmdLineAddTaggedValue(line, "periodstodelay", bucket.leadTime);
            CmdLineWrite(line, mOut);

            CmdLine control = CmdLineBegin("addnode");
            AddTagged(control, "type", "ControllerSingle");
            AddTagged(control, "name", singleName);
            AddTagged(control, "integrationId", singleId);
            AddTagged(control, "Category", "Transportation");
            AddTagged(control, "userDefinedField1", "Inter-Organization");
            if (first) {
                CmdLineAddTaggedValue(control, "x", std::int32_t{3000});
                CmdLineAddTaggedValue(control, "y", static_cast<std::int32_t>(100 * k + 10));
            }
            if (!constantBuckets)
                AddTagged(control, "period", bucket.Period());
            CmdLineWrite(control, mOut);
            // Raised in the first pass only, after both nodes have used k, so that they share a
            // row and a chain with many periods still counts as one.
            if (first)
                ++k;
            first = false;
        }

        toSet(delaySet, delayName, delayId);
        registry.AddToGroup1(delaySet, d);
        toSet(constraintSet, singleName, singleId);
        registry.AddToGroup4(constraintSet, d);
        attach(delayName, delayId, "True");
        attach(delayName, delayId, "False");
        attach(singleName, singleId, "True");
        attach(singleName, singleId, "False");

        // Several storage nodes can be filed under one origin and item. Only those whose id is
        // exactly origin, item and storage class, such as "A_I1_S", are linked; the others are
        // passed over.
        const auto [storageBegin, storageEnd] = mStorageNodes.equal_range(o + c + i);
        for (auto it = storageBegin; it != storageEnd; ++it) {
            const StorageNode& storage = it->second;
            if (storage.integrationId != o + c + i + c + storage.storageClass)
                continue;
            const std::string storageName = storage.GetName();
            const std::string storageId = storage.GetIntegrationId();
            // For each bucket, three arcs run from storage to delay, delay to single controller
            // and single to shared controller, the middle one named after the mode code. They
            // depend on a matching storage node: without one, none of the three is written.
            for (const BucketData& bucket : buckets) {
                arc("", storageName, storageId, delayName, delayId, bucket);
                arc(m, delayName, delayId, singleName, singleId, bucket);
                arc("", singleName, singleId, controllerName, controllerId, bucket);
            }
        }
    }
    mOut.flush();
}

LaneListState::LaneListState(LaneState* pTop) : XmlImportState("laneList"), mpTop(pTop) {}

void LaneListState::OnStartElement()
{
    if (IsElement("lane"))
        (new LaneEachState(mpTop))->Push(mpStatePath);
}

LaneEachState::LaneEachState(LaneState* pTop) : XmlImportState("lane"), mpTop(pTop) {}

void LaneEachState::OnStartElement()
{
    if (IsElement("transportModeList"))
        (new TransportModeListState(this))->Push(mpStatePath);
}

// The lane is registered at its own end tag, when all three codes are known. The item records,
// however, copy the branch codes while "transportModeList" is being read, so those codes must come
// before that list.
void LaneEachState::OnEndElement()
{
    if (IsElement("laneCode"))
        laneCode = Text();
    else if (IsElement("originBranchCode"))
        originBranchCode = Text();
    else if (IsElement("destinationBranchCode"))
        destinationBranchCode = Text();
    else if (IsElement("lane"))
        mpTop->AddLane(laneCode, originBranchCode, destinationBranchCode);
}

TransportModeListState::TransportModeListState(LaneEachState* pLane)
    : XmlImportState("transportModeList"), mpLane(pLane)
{
}

void TransportModeListState::OnStartElement()
{
    if (IsElement("transportMode"))
        (new TransportModeEachState(mpLane))->Push(mpStatePath);
}

// The basis, volume or weight, is fixed here from the connector parameters for the whole mode.
TransportModeEachState::TransportModeEachState(LaneEachState* pLane)
    : XmlImportState("transportMode"), byVolume(ConnectorParameters::Instance().capacityByVolume), mpLane(pLane)
{
}

void TransportModeEachState::OnStartElement()
{
    if (IsElement("itemTransportModeList"))
        (new ItemTransportModeListState(this))->Push(mpStatePath);
    else if (IsElement("bucketList"))
        (new TransportModeBucketListState(this))->Push(mpStatePath);
}

// Only elements of the chosen basis are taken. By volume, "weightCapacityUom" is ignored and its
// field stays empty, which fits WriteLines, where the unit is picked by the same parameter.
void TransportModeEachState::OnEndElement()
{
    const char* basis = byVolume ? "volume" : "weight";
    if (IsElement("transportModeCode")) {
        transportModeCode = Text();
    } else if (IsElement("description")) {
        description = Text();
    } else if (IsElement("availabilityCalendar")) {
        availabilityCalendar = Text();
    } else if (IsElement(byVolume ? "volumeCapacityUom" : "weightCapacityUom")) {
        (byVolume ? volumeCapacityUom : weightCapacityUom) = Text();
    } else if (IsElement(byVolume ? "volumeCapacityPerVehicle" : "weightCapacityPerVehicle")) {
        // After an empty element capacityPerVehicle keeps its initial 0, so every maximum
        // calculated from it is 0 too.
        if (Text().empty())
            LaneWarn(std::string("Distribution ") + basis + "CapacityPerVehicle in lane \"" + mpLane->laneCode +
                 "\" with transportmode \"" + transportModeCode + "\" is empty.");
        else
            capacityPerVehicle = TextAsDouble();
    }
}

TransportModeBucketListState::TransportModeBucketListState(TransportModeEachState* pMode)
    : XmlImportState("bucketList"), mpMode(pMode)
{
}

void TransportModeBucketListState::OnStartElement()
{
    if (!IsElement("bucket"))
        return;
    currentStart = XmlGetRequiredAttribute(Attributes(), "startDate");
    (new TransportModeEachPeriodState(currentStart, mpMode))->Push(mpStatePath);
}

// The period is set after Reset, so nothing Reset does can undo it; the warnings and the calendar
// lookup read it back from the bucket.
TransportModeEachPeriodState::TransportModeEachPeriodState(const std::string& startDate,
                                                           TransportModeEachState* pMode)
    : XmlImportState("bucket"), mpMode(pMode)
{
    bucket.Reset();
    bucket.SetPeriod(startDate);
}

void TransportModeEachPeriodState::OnEndElement()
{
    const bool byVolume = ConnectorParameters::Instance().capacityByVolume;
    const std::string period = bucket.Period();
    if (IsElement("numberOfVehicles")) {
        if (Text().empty()) {
            LaneWarn("Distribution numberOfVehicles in period \"" + period +
                 "\" is empty. Max constraint is not calculated.");
            return;
        }
        // For 3 vehicles of 20 each this is 60, before the calendar's uptime is applied. Capacity
        // per vehicle and availability calendar are read from the mode at this moment, so both
        // elements must precede "bucketList".
        const double capacity = TextAsDouble() * mpMode->capacityPerVehicle;
        bucket.SetMaximum(
            mpMode->Lane()->Top()->AvailableCapacity(capacity, period, mpMode->availabilityCalendar));
    } else if (IsElement(byVolume ? "costPerVolumeUnit" : "costPerWeightUnit")) {
        if (Text().empty())
            LaneWarn(std::string("Distribution ") + (byVolume ? "costPerVolumeUnit" : "costPerWeightUnit") +
                 " in period \"" + period + "\" is empty.");
        else
            bucket.SetCost(TextAsDouble());
    } else if (IsElement("leadTime")) {
        if (Text().empty())
            LaneWarn("Distribution leadTime in period \"" + period + "\" is empty.");
        else
            bucket.leadTime = RoundNonNegative(TextAsDouble());
    } else if (IsElement("bucket")) {
        // The bucket joins the mode only when complete, at its end tag. An empty value above
        // leaves that field as it was after Reset, but the bucket is still added.
        mpMode->buckets.push_back(bucket);
    }
}

ItemTransportModeListState::ItemTransportModeListState(TransportModeEachState* pMode)
    : XmlImportState("itemTransportModeList"), mpMode(pMode)
{
}

void ItemTransportModeListState::OnStartElement()
{
    if (IsElement("itemTransportMode"))
        (new ItemTransportModeEachState(mpMode))->Push(mpStatePath);
}

// Takes a snapshot of lane and mode at the item's start tag. Whatever the document gives later,
// such as a "bucketList" after the item list, does not reach this record, and a record copied
// without buckets gets no chain.
ItemTransportModeEachState::ItemTransportModeEachState(TransportModeEachState* pMode)
    : XmlImportState("itemTransportMode"), mpMode(pMode)
{
    const LaneEachState* pLane = pMode->Lane();
    record.originBranchCode = pLane->originBranchCode;
    record.destinationBranchCode = pLane->destinationBranchCode;
    record.transportModeCode = pMode->transportModeCode;
    record.description = pMode->description;
    record.volumeCapacityUom = pMode->volumeCapacityUom;
    record.weightCapacityUom = pMode->weightCapacityUom;
    record.buckets = pMode->buckets;
    record.concatenator = ConnectorParameters::Instance().concatenator;
}

// The record is filed at the item's end tag because Key needs the item code. emplace keeps the
// first record of a key; a repeated item on the same branches and mode is dropped without a
// warning.
void ItemTransportModeEachState::OnEndElement()
{
    if (IsElement("itemCode"))
        record.itemCode = Text();
    else if (IsElement("itemTransportMode"))
        mpMode->Lane()->Top()->itemTransportModes.emplace(record.Key(), record);
}

}  // namespace tav
