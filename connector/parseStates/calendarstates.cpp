// Calendar states: reading calendars and their buckets into the translator's calendar table.
#include "connector/parseStates/calendarstates.h"

#include "foundation/util/connectorlog.h"

namespace tav {

// Reads calendars through a chain of states, each pushing the next when the matching child element
// starts. The calendar state owns the CalendarData being filled, and the bucket list and bucket
// states write to it through a pointer, so it must outlive both. A bucket is appended at its own
// end tag, and the finished calendar is copied into the map at the calendar's end tag.
CalendarState::CalendarState(CalendarMap* pCalendarMap)
    : XmlImportState("vopr-extract"), mpCalendarMap(pCalendarMap)
{
}

void CalendarState::OnStartElement()
{
    if (IsElement("calendarList"))
        (new CalendarListState(mpCalendarMap))->Push(mpStatePath);
}

CalendarListState::CalendarListState(CalendarMap* pCalendarMap)
    : XmlImportState("calendarList"), mpCalendarMap(pCalendarMap)
{
}

void CalendarListState::OnStartElement()
{
    if (IsElement("calendar"))
        (new CalendarEachState(mpCalendarMap))->Push(mpStatePath);
}

CalendarEachState::CalendarEachState(CalendarMap* pCalendarMap)
    : XmlImportState("calendar"), mpCalendarMap(pCalendarMap)
{
}

void CalendarEachState::OnStartElement()
{
    if (IsElement("bucketList"))
        (new CalendarBucketListState(&calendar))->Push(mpStatePath);
}

void CalendarEachState::OnEndElement()
{
    // The name may come before or after the bucket list, because the map key is taken only at the
    // calendar's end. Calendars without a name share the empty key, so only the first of them is
    // kept.
    if (IsElement("name"))
        calendar.SetName(Text());
    else if (IsElement("calendar"))
        mpCalendarMap->emplace(calendar.Name(), calendar);
}

CalendarBucketListState::CalendarBucketListState(CalendarData* pCalendar)
    : XmlImportState("bucketList"), mpCalendar(pCalendar)
{
}

void CalendarBucketListState::OnStartElement()
{
    if (!IsElement("bucket"))
        return;
    // The date is parsed before the bucket state exists, so an invalid one throws here and no
    // bucket is added for it.
    const KefDate startDate(XmlGetRequiredAttribute(Attributes(), "startDate"));
    (new CalendarBucketEachState(mpCalendar, startDate))->Push(mpStatePath);
}

CalendarBucketEachState::CalendarBucketEachState(CalendarData* pCalendar, const KefDate& startDate)
    : XmlImportState("bucket"), mpCalendar(pCalendar)
{
    bucket.startDate = startDate;
}

void CalendarBucketEachState::OnEndElement()
{
    // Either spelling is accepted. An empty premium silently stays 0, while an empty uptime also
    // stays 0 but is reported.
    if (IsElement("premium") || IsElement("Premium")) {
        if (!Text().empty())
            bucket.premium = TextAsDouble();
    } else if (IsElement("uptime") || IsElement("Uptime")) {
        if (!Text().empty())
            bucket.standardUptime = TextAsDouble();
        else
            ConnectorLog::Warning(1, "Calendar Standard uptime in period \"" + bucket.startDate.ToString() +
                                         "\" is empty.");
    } else if (IsElement("bucket")) {
        mpCalendar->AddBucket(bucket.startDate, bucket.standardUptime, bucket.premium);
    }
}

}  // namespace tav
