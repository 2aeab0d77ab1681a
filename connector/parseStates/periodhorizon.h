// PeriodHorizon: the boundaries of the model's planning periods for one connector command (every
// period start in order, then the end of the last period), and the mapping of dates onto periods.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class PeriodHorizon {
public:
    // Adds one period start (YYYY-MM-DD). The call that reaches expectedPeriods also appends the
    // horizon's end, computed from periodSize (Day, Week, Bi-Week, Month or a Fiscal pattern).
    void Build(const std::string& periodStart);

    // The start of period 1; the empty text when no period has been read.
    std::string FirstBoundary() const;
    // The start of the period holding the date; "-" before the horizon, "+" at or after its end
    // and on an empty horizon.
    std::string PeriodStartFor(const std::string& date) const;
    // The boundary after the first entry equal to the text; empty when there is none.
    std::string EndOfPeriodStarting(const std::string& boundary) const;
    // The boundary after the entry at the 0-based index; empty when there is none.
    std::string EndOfPeriod(std::uint32_t index) const;
    // After a complete build, the last boundary; empty when no period has been read.
    std::string HorizonEnd() const;
    std::vector<std::string> Boundaries() const { return boundaries; }

    // The start of every command: boundaries and counts go, periodSize keeps its text.
    void Reset();

    std::uint32_t periodsRead = 0;
    std::uint32_t expectedPeriods = 0;
    std::string periodSize;

private:
    std::int32_t LastPeriodLength(const std::string& lastStart) const;
    std::int32_t FiscalLength(std::int32_t a, std::int32_t b, std::int32_t c, std::size_t periods) const;
    void Append(const std::string& boundary);

    std::vector<std::string> boundaries;
    // Publishing looks up every bucket written, so the lookups must not scan the horizon: the
    // position of each text's first entry, and for each position the position of the greatest
    // entry up to it (in order for any list, so a date is placed by binary search).
    std::unordered_map<std::string, std::size_t> firstPosition;
    std::vector<std::size_t> greatestSoFar;
};
