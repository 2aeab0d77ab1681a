// Period start, end and length as text for the writers that report periods by date: a period's
// end is the start of the next one, the last period ends at the model's period end text.
#pragma once

#include <QString>

#include <cstdint>

struct Period;

// "Name" of the period at that position (0 = first); empty past the list.
QString GetPeriodNameAt(uint32_t index);
// The period's "Name" when a period of that name is in the current root's list, else empty.
QString GetPeriodStart(const Period* period);
// End of the period at that position; empty past the list.
QString GetPeriodEndAt(uint32_t index);
// End of the period (by name: two periods of one name share the first one's end).
QString GetPeriodEnd(const Period* period);
// Length in days: 1 for type 1 (day), 7 for type 2 (week), the days between start and end parsed
// as ISO dates for type 3 (month; 0 when either does not parse), 0 for any other type.
uint32_t GetPeriodLengthInDays(const Period* period, uint32_t periodType);
// "JulianStartDate" (start) or "JulianEndDate" as decimal text; empty for a null period.
QString FormatPeriodDayNumber(const Period* period, bool start);
