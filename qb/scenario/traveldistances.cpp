// The travel distance store of the risk manager.
#include "scenario/traveldistances.h"

namespace scen {

void TravelDistanceStore::add(const char* itemKey, uint32_t periodIndex, const char* mode, double value) {
    entries_[QString::fromUtf8(itemKey ? itemKey : "")][QString::fromUtf8(mode ? mode : "")][periodIndex] += value;
}

void TravelDistanceStore::forEach(const TravelDistanceRowWriter& row) const {
    for (const auto& [item, modes] : entries_)
        for (const auto& [mode, periods] : modes)
            for (const auto& [period, value] : periods) row(item, mode, period, value);
}

}  // namespace scen
