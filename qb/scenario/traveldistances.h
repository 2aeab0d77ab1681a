// The travel distance store: per item key, transportation mode and period index, the travel distance
// the last KPI collection reported; the ERP publish writes it as its travel distance rows.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include <QtCore/QString>

namespace scen {

// One row of the ERP travel distance file: what the publishing side's WriteItemTravelDistanceCsvRow
// takes besides its own columns (plan id, period type and end).
using TravelDistanceRowWriter =
    std::function<void(const QString& itemKey, const QString& mode, uint32_t periodIndex, double value)>;

class TravelDistanceStore {
public:
    // Adds value to the entry (item key, mode, period), creating it when missing; a null mode is the
    // empty mode.
    void add(const char* itemKey, uint32_t periodIndex, const char* mode, double value);
    void clear() { entries_.clear(); }
    bool isEmpty() const { return entries_.empty(); }
    // Every entry in key order (item key, then mode, then period).
    void forEach(const TravelDistanceRowWriter& row) const;

private:
    std::map<QString, std::map<QString, std::map<uint32_t, double>>> entries_;
};

}  // namespace scen
