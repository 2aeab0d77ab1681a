// The calendar package states: every "calendar" of the "calendarList" becomes a CalendarData (its
// dated buckets with standard uptime and premium) in the translator's calendar table. No lines
// are written; later packages read the calendars by name and bucket start date.
#pragma once

#include "connector/parseStates/bucketdata.h"
#include "foundation/xml/xmlimportstate.h"

#include <map>
#include <string>

namespace tav {

using CalendarMap = std::map<std::string, CalendarData>;

class CalendarState : public XmlImportState {
public:
    explicit CalendarState(CalendarMap* pCalendarMap);
    void OnStartElement() override;

private:
    CalendarMap* mpCalendarMap;
};

class CalendarListState : public XmlImportState {
public:
    explicit CalendarListState(CalendarMap* pCalendarMap);
    void OnStartElement() override;

private:
    CalendarMap* mpCalendarMap;
};

class CalendarEachState : public XmlImportState {
public:
    explicit CalendarEachState(CalendarMap* pCalendarMap);
    void OnStartElement() override;
    // "name"; at its own end the calendar enters the table unless its name is there already.
    void OnEndElement() override;

private:
    CalendarData calendar;
    CalendarMap* mpCalendarMap;
};

class CalendarBucketListState : public XmlImportState {
public:
    explicit CalendarBucketListState(CalendarData* pCalendar);
    void OnStartElement() override;

private:
    CalendarData* mpCalendar;
};

class CalendarBucketEachState : public XmlImportState {
public:
    CalendarBucketEachState(CalendarData* pCalendar, const KefDate& startDate);
    void OnEndElement() override;

private:
    // A bucket without uptime or premium holds 0 for it.
    CalendarBucket bucket;
    CalendarData* mpCalendar;
};

}  // namespace tav
