// Currencies and risk strategies in command files: the "addcurrency", "deletecurrency",
// "addriskstrategy" and "deleteriskstrategy" records, their writers, and the script commands that
// run them.
#pragma once

struct Currency;
struct RiskStrategy;
struct Root;
class SaveFileManager;

// Read from a file into a root that shares a model root's lists (a report's pattern,
// SharesModelLists) the four records change nothing and return true; "addcurrency" changes nothing
// in Report mode either.

// One line sets one currency's rate for one period (tag/value record). False ends the load (a name
// of 256 characters or more).
bool SymAddCurrency(Root* root, int wordCount, char** words);
// args[0]: the code. False (the load ends, with an error line) when no currency has the code or it
// is the base currency's.
bool SymDeleteCurrency(Root* root, char** args);
bool SymAddRiskStrategy(Root* root, int wordCount, char** words);
// args[0]: the name. Always true; an unknown name is warned about.
bool SymDeleteRiskStrategy(Root* root, char** args);

// Writers: the "addcurrency" lines of one currency (one per period, nothing without buckets) and
// the "addriskstrategy" line of one strategy.
void SymSaveCurrency(SaveFileManager* manager, Currency* currency);
void SymSaveRiskStrategy(SaveFileManager* manager, RiskStrategy* strategy);

// Script commands "addcurrency" and "addriskstrategy": the words (keyword first) sorted as the
// reader sorts a line, then the record of the current model; "addriskstrategy" then rebuilds the
// risk strategy list. 1 when the record went on, else 0.
int ExecAddCurrency(void* context, int wordCount, char** words);
int ExecAddRiskStrategy(void* context, int wordCount, char** words);

// Installs the bodies of the script commands of units, currencies and risk strategies ("addcurrency",
// "addriskstrategy", "deletecurrency", "deleteriskstrategy", "addUom", "deleteUom", "renameUom",
// "addUomToCommodity", "deleteUomFromCommodity"); the engine start-up calls it.
void RegisterUnitAndCurrencyScriptCommands();
