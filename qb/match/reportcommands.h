// The report query library's start-up: the "Report Query Commands" script rows, the report tree's
// command-file records and writer step, and the hooks the command files and the console read.
#pragma once

struct Root;

// Called once by InitModelEngine after the manager's initialize.
void RegisterReportQueryCommands();

// Empties the report queries; the model profile manager exists afterwards. A step of every model load.
void ResetReportQueries();

// Command-file records of the report tree (tag/value rows).
bool SymAddReportGroup(Root* root, int wordCount, char** words);
bool SymAddReportToGroup(Root* root, int wordCount, char** words);
