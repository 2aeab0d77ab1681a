// Period and commodity records: the handlers of "addperiod", "addcommodity", "deleteperiod",
// "deletecommodity", "renamecommodity", and the writers of the period settings and commodity lines.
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

// Record handlers (true: reading goes on; false: the load stops at this line).
bool SymAddPeriod(Root* root, int wordCount, char** words);
bool SymAddCommodity(Root* root, int wordCount, char** words);
bool SymDeletePeriod(Root* root, char** args);       // name
bool SymDeleteCommodity(Root* root, char** args);    // name, id (null when absent)
bool SymRenameCommodity(Root* root, char** args);    // old name, new name, id (null when absent)
