// The model's periods by name, for windows that look up many names at once (a list of changes, a
// sort of alerts, the hidden periods): one walk of the period list, then each look-up gives the answer
// of FindPeriodByName or GetPeriodIndexByName without walking the list again. It holds plain
// pointers: keep one only while no period is added, deleted or renamed.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "kernel/records.h"

class PeriodNameIndex {
public:
    // Over the current model's periods.
    PeriodNameIndex();

    // FindPeriodByName's answer: the first period of that name, null for none or a null name.
    Period* find(const char* name) const;
    // GetPeriodIndexByName's answer: the position of the first period of that name, else the number
    // of periods; 0 without a model or periods, 0xFFFFFFFF for a null name.
    uint32_t position(const char* name) const;

private:
    struct Entry {
        uint32_t position;
        Period* period;
    };
    // Names are equal on their first MaxStringLength bytes (NamesEqual).
    static std::string Key(const char* name);

    std::unordered_map<std::string, Entry> byName_;
    bool hasRoot_ = false;
    uint32_t count_ = 0;
};
