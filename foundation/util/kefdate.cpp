// KefDate conversions between Julian day numbers and Gregorian year/month/day, parsing and moves.
#include "foundation/util/kefdate.h"

#include "foundation/util/kefexception.h"

#include <cstdio>

namespace {
// Julian day number of 1970-01-01; the civil-day algorithms below count from there.
constexpr std::int64_t kUnixEpochJdn = 2440588;

std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

constexpr std::int32_t kFirstDay = 2361331;  // 1753-01-01
constexpr std::int32_t kLastDay = 2816787;   // 2999-12-31
}  // namespace

KefDate::KefDate() : julianDay(2440953) {}

KefDate::KefDate(unsigned year, unsigned month, unsigned day)
{
    REQUIRE(IsValid(year, month, day));
    julianDay = ToJulianDay(year, month, day);
}

KefDate::KefDate(const std::string& text)
{
    unsigned year = 0, month = 0, day = 0;
    // The common form, four, two and two digits, is read directly (the packages carry a date per
    // bucket); any other text goes through the scan, which reads that form the same way.
    auto digit = [&text](std::size_t at) { return text[at] >= '0' && text[at] <= '9'; };
    // Text after the day is ignored (a time of day), but a digit there makes the day a longer
    // number than the two digits read: "2024-01-051" and "2024-1-123" are damaged, not the 5th
    // and the 12th.
    int end = 0;
    if (text.size() >= 10 && digit(0) && digit(1) && digit(2) && digit(3) && text[4] == '-' && digit(5) &&
        digit(6) && text[7] == '-' && digit(8) && digit(9)) {
        if (text.size() > 10 && digit(10))
            throw KefException("Invalid date string: \"" + text + "\"");
        auto number = [&text](std::size_t at, std::size_t length) {
            unsigned value = 0;
            for (std::size_t i = at; i < at + length; ++i)
                value = value * 10 + static_cast<unsigned>(text[i] - '0');
            return value;
        };
        year = number(0, 4);
        month = number(5, 2);
        day = number(8, 2);
    } else if (std::sscanf(text.c_str(), "%4u-%2u-%2u%n", &year, &month, &day, &end) < 3 ||
               (static_cast<std::size_t>(end) < text.size() && digit(static_cast<std::size_t>(end)))) {
        throw KefException("Invalid date string: \"" + text + "\"");
    }
    if (!IsValid(year, month, day))
        throw KefException("Invalid date: \"" + text + "\"");
    julianDay = ToJulianDay(year, month, day);
}

bool KefDate::IsLeapYear(unsigned year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

unsigned KefDate::DaysInMonth(unsigned year, unsigned month)
{
    static const unsigned lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : lengths[month - 1];
}

bool KefDate::IsValid(unsigned year, unsigned month, unsigned day)
{
    return year >= kFirstYear && year <= kLastYear && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month);
}

std::int32_t KefDate::ToJulianDay(unsigned year, unsigned month, unsigned day)
{
    return static_cast<std::int32_t>(DaysFromCivil(year, month, day) + kUnixEpochJdn);
}

void KefDate::FromJulianDay(std::int32_t jdn, unsigned& year, unsigned& month, unsigned& day)
{
    std::int64_t y = 0;
    CivilFromDays(static_cast<std::int64_t>(jdn) - kUnixEpochJdn, y, month, day);
    year = static_cast<unsigned>(y);
}

std::string KefDate::ToString() const
{
    unsigned year, month, day;
    FromJulianDay(julianDay, year, month, day);
    // Every valid year has four digits, so the text is always YYYY-MM-DD; written directly, as
    // every bucket's period passes through here.
    char buffer[10];
    auto put = [&buffer](std::size_t at, unsigned value, std::size_t length) {
        for (std::size_t i = at + length; i > at; --i, value /= 10)
            buffer[i - 1] = static_cast<char>('0' + value % 10);
    };
    put(0, year, 4);
    buffer[4] = '-';
    put(5, month, 2);
    buffer[7] = '-';
    put(8, day, 2);
    return std::string(buffer, sizeof buffer);
}

KefDate KefDate::Add(Unit unit, std::int32_t count) const
{
    if (count == 0)
        return *this;
    KefDate result(*this);
    switch (unit) {
    case Days:
    case Weeks: {
        const std::int64_t moved = julianDay + static_cast<std::int64_t>(count) * (unit == Weeks ? 7 : 1);
        if (moved < kFirstDay || moved > kLastDay)
            throw KefException("Date out of valid range");
        result.julianDay = static_cast<std::int32_t>(moved);
        return result;
    }
    case Months:
    case Years: {
        unsigned year, month, day;
        FromJulianDay(julianDay, year, month, day);
        const std::int64_t months = static_cast<std::int64_t>(count) * (unit == Years ? 12 : 1);
        const std::int64_t total = static_cast<std::int64_t>(year) * 12 + (month - 1) + months;
        const std::int64_t newYear = total / 12;  // total stays positive for any 32-bit count
        const unsigned newMonth = static_cast<unsigned>(total % 12) + 1;
        if (total < 0 || newYear < kFirstYear || newYear > kLastYear)
            throw KefException("Date out of valid range");
        const unsigned last = DaysInMonth(static_cast<unsigned>(newYear), newMonth);
        result.julianDay = ToJulianDay(static_cast<unsigned>(newYear), newMonth, day > last ? last : day);
        return result;
    }
    }
    ENSURE(false);
    return result;
}
