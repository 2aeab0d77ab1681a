// The Lane package states: lanes between branches with their transport modes, per-period capacity,
// cost and transit time, and the items each mode carries. At the end of the document every item on
// a lane and mode becomes a transport chain (delay, single controller, shared supply controller)
// from the origin's storage to the destination's receipt controller; the lanes fill the lane map.
#pragma once

#include "connector/parseStates/bucketdata.h"
#include "connector/parseStates/records.h"
#include "connector/parseStates/storagestates.h"
#include "foundation/xml/xmlimportstate.h"

#include <list>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>

namespace tav {

using LaneMap = std::map<std::pair<std::string, std::string>, std::string>;
using CalendarMap = std::map<std::string, CalendarData>;

struct ItemTransportModeData {
    std::string originBranchCode;
    std::string destinationBranchCode;
    std::string itemCode;
    std::string transportModeCode;
    std::string description;
    std::string volumeCapacityUom;
    std::string weightCapacityUom;
    std::list<BucketData> buckets;
    std::string concatenator;

    std::string Key() const;
};

class LaneState : public XmlImportState {
public:
    LaneState(std::ostream& out, const StorageNodeRegistry& storageNodes, const BranchMap& branchMap,
              const CalendarMap& calendarMap, LaneMap& laneMap, const NameHandler& nameHandler);
    void OnStartElement() override;
    // At the end of the document: the transport chain lines.
    void OnEndElement() override;

    // The first lane read for a pair of branches keeps the pair; a later one is warned about.
    void AddLane(const std::string& laneCode, const std::string& origin, const std::string& destination);
    // The capacity times the standard uptime of the calendar's bucket starting at the period
    // start; 0 for an unknown calendar (warned once per name) or a date the calendar has no bucket
    // for.
    double AvailableCapacity(double capacity, const std::string& periodStart, const std::string& calendar);

    std::map<std::string, ItemTransportModeData> itemTransportModes;

private:
    void WriteLines();

    std::ostream& mOut;
    const StorageNodeRegistry& mStorageNodes;
    [[maybe_unused]] const BranchMap& mBranchMap;  // handed over with the other tables; names come through mNameHandler
    const CalendarMap& mCalendarMap;
    LaneMap& mLaneMap;
    const NameHandler& mNameHandler;
    std::set<std::string> mUnknownCalendars;  // the unknown calendar names warned about
};

class LaneListState : public XmlImportState {
public:
    explicit LaneListState(LaneState* pTop);
    void OnStartElement() override;

private:
    LaneState* mpTop;
};

class LaneEachState : public XmlImportState {
public:
    explicit LaneEachState(LaneState* pTop);
    void OnStartElement() override;
    void OnEndElement() override;

    LaneState* Top() const { return mpTop; }

    std::string laneCode;
    std::string originBranchCode;
    std::string destinationBranchCode;

private:
    LaneState* mpTop;
};

class TransportModeListState : public XmlImportState {
public:
    explicit TransportModeListState(LaneEachState* pLane);
    void OnStartElement() override;

private:
    LaneEachState* mpLane;
};

class TransportModeEachState : public XmlImportState {
public:
    explicit TransportModeEachState(LaneEachState* pLane);
    void OnStartElement() override;
    void OnEndElement() override;

    LaneEachState* Lane() const { return mpLane; }

    std::string transportModeCode;
    std::string description;
    double capacityPerVehicle = 0;
    std::string weightCapacityUom;
    std::string volumeCapacityUom;
    std::string availabilityCalendar;
    std::list<BucketData> buckets;
    bool byVolume = true;

private:
    LaneEachState* mpLane;
};

class TransportModeBucketListState : public XmlImportState {
public:
    explicit TransportModeBucketListState(TransportModeEachState* pMode);
    void OnStartElement() override;

private:
    TransportModeEachState* mpMode;
    std::string currentStart;
};

class TransportModeEachPeriodState : public XmlImportState {
public:
    TransportModeEachPeriodState(const std::string& startDate, TransportModeEachState* pMode);
    void OnEndElement() override;

private:
    TransportModeEachState* mpMode;
    BucketData bucket;
};

class ItemTransportModeListState : public XmlImportState {
public:
    explicit ItemTransportModeListState(TransportModeEachState* pMode);
    void OnStartElement() override;

private:
    TransportModeEachState* mpMode;
};

class ItemTransportModeEachState : public XmlImportState {
public:
    explicit ItemTransportModeEachState(TransportModeEachState* pMode);
    void OnEndElement() override;

private:
    TransportModeEachState* mpMode;
    ItemTransportModeData record;
};

}  // namespace tav
