// KefDate: the connector's calendar date, a Julian day number restricted to the years 1753 to 2999,
// read and written as YYYY-MM-DD.
#pragma once

#include <cstdint>
#include <string>

class KefDate {
public:
    enum Unit : int { Days = 0, Weeks = 1, Months = 2, Years = 3 };

    static constexpr unsigned kFirstYear = 1753;
    static constexpr unsigned kLastYear = 2999;

    KefDate();                                          // 1971-01-01, which the import states take as "no date"
    KefDate(unsigned year, unsigned month, unsigned day);  // must be valid (REQUIRE)
    explicit KefDate(const std::string& text);          // throws KefException
    KefDate(const KefDate&) = default;
    KefDate& operator=(const KefDate&) = default;

    bool operator==(const KefDate& other) const { return julianDay == other.julianDay; }
    bool operator!=(const KefDate& other) const { return julianDay != other.julianDay; }

    std::string ToString() const;
    KefDate Add(Unit unit, std::int32_t count) const;  // throws "Date out of valid range"
    std::int32_t DaysBetween(const KefDate& other) const { return other.julianDay - julianDay; }
    std::int32_t JulianDay() const { return julianDay; }

    static bool IsLeapYear(unsigned year);
    static unsigned DaysInMonth(unsigned year, unsigned month);
    static bool IsValid(unsigned year, unsigned month, unsigned day);

private:
    static std::int32_t ToJulianDay(unsigned year, unsigned month, unsigned day);
    static void FromJulianDay(std::int32_t jdn, unsigned& year, unsigned& month, unsigned& day);

    std::int32_t julianDay;
};
