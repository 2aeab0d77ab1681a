// Writers of the period and commodity records: the root's period settings lines and the commodity line.
#pragma once

#include <cstdint>
#include <string>

class SaveFileManager;
struct Root;
struct Commodity;

// "Day" for 1, "Week" for 2, "Month" for any other code.
std::string GetPeriodTypeName(uint32_t code);

// Two "addroot" lines: "<periodSize>" and "<horizonEndDate>", then "<appServerURL>" (absent texts are
// written as ""). Failures throw SymWriteError.
void SymWritePeriodSettings(SaveFileManager* manager, Root* root);

// One "addcommodity" line: the commodity's fields and "<planningUom>" with its base unit.
void SymWriteCommodity(SaveFileManager* manager, Commodity* commodity);
