// Period and commodity records: the handlers of "addperiod", "addcommodity", "deleteperiod",
// "renameperiod", "deletecommodity", "renamecommodity", and the writers of the period settings and commodity lines.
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

// One "addcommodity" line: the commodity's fields and "<planningUom>" with its base unit; then an
// "addUomToCommodity" line for each other unit of its table except "Default_UOM".
void SymWriteCommodity(SaveFileManager* manager, Commodity* commodity);

// Record handlers (true: reading goes on; false: the load stops at this line).
bool SymAddPeriod(Root* root, int wordCount, char** words);
bool SymAddCommodity(Root* root, int wordCount, char** words);
bool SymDeletePeriod(Root* root, char** args);       // name
bool SymRenamePeriod(Root* root, char** args);       // old name, new name
bool SymDeleteCommodity(Root* root, char** args);    // name, id (null when absent)
bool SymRenameCommodity(Root* root, char** args);    // old name, new name, id (null when absent)

// Script command "addcommodity": the words (keyword first) go to SymAddCommodity of the current model
// as a command-file line would; the handler's result (1 or 0). context is not read.
int ExecAddCommodity(void* context, int wordCount, char** words);
// Gives the script command rows of this file their bodies; called once at start-up.
void RegisterCommodityScriptCommands();
