// Units of measure and batch sequence scripts in command files: the "adduom", "deleteuom",
// "renameuom", "adduomtocommodity", "deleteuomfromcommodity" and "addbatchsequencescript" records,
// their writers, and the script commands that run them.
#pragma once

struct Root;
class SaveFileManager;

// Plain-argument records (args[0], args[1]: the units). True goes on with the next line.
bool SymAddUom(Root* root, char** args);
// False (the load ends, with an error line) when a commodity has the unit as its base unit.
bool SymDeleteUom(Root* root, char** args);
bool SymRenameUom(Root* root, char** args);

// Tag/value records (words[0] is the keyword).
bool SymAddUomToCommodity(Root* root, int wordCount, char** words);
bool SymDeleteUomFromCommodity(Root* root, int wordCount, char** words);
bool SymAddBatchSequenceScript(Root* root, int wordCount, char** words);

// Writers: one "addUom" line per unit of the manager; one line for one unit; one
// "addbatchsequencescript" line per script of the current model.
void SymSaveUoms(SaveFileManager* manager);
void SymSaveUom(SaveFileManager* manager, const char* unitName);
void SymSaveBatchScripts(SaveFileManager* manager);

// Script commands "addUomToCommodity" and "deleteUomFromCommodity": the words (keyword first) sorted
// as the reader sorts a line, then the record of the current model. 1 when the record went on, else 0.
int ExecAddUomToCommodity(void* context, int wordCount, char** words);
int ExecDeleteUomFromCommodity(void* context, int wordCount, char** words);
