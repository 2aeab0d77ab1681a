// Match, label and extension records of report-query patterns in command files: the six keywords
// ("addmatchtonode", "addlabeltonode", "addmatchtoarc", "addlabeltoarc", "addnodeextension",
// "addarcextension"), EnsureObjRecords and the writers of those records and of the extension lines.
#pragma once

struct Root;
struct Node;
class SaveFileManager;

// The test of label values for match keywords; registered by the report query library (the find
// engine owns the keyword rule). Null: no value counts as holding a keyword.
struct SymMatchRecordServiceHooks {
    bool (*containsMatchKeyword)(const char* text) = nullptr;
};
SymMatchRecordServiceHooks& SymMatchRecordHooks();

// Table a handlers; every one returns true. Outside Report mode each warns once and changes nothing.
bool SymAddMatchToNode(Root* root, int wordCount, char** words);
bool SymAddLabelToNode(Root* root, int wordCount, char** words);
bool SymAddMatchToArc(Root* root, int wordCount, char** words);
bool SymAddLabelToArc(Root* root, int wordCount, char** words);
bool SymAddNodeExtension(Root* root, int wordCount, char** words);
bool SymAddArcExtension(Root* root, int wordCount, char** words);

// Gives the node or arc its output, match and label records, each with its extension array.
void EnsureObjRecords(Root* root, void* object);
// EnsureObjRecords for every node and every arc entering a node: the end of a Report-mode load. An
// arc without a name gets a unique "Unnamed_Arc_<n>", the name its record lines are written under.
void CreateReportRecords(Root* root);

// "addnodeextension"/"addarcextension" lines of one node or arc: one per slot 0-7 where a text of
// the output, match or label record is not empty. A node is named by its key (integration id, else
// name), an arc by its name, as the readers look them up.
void SymWriteExtensions(SaveFileManager* manager, Root* root, void* object);
// The match and label record lines of every node and arc (and, in a pattern save, their extension
// lines): the writer's step of both saves.
void SymWriteMatchRecords(SaveFileManager* manager, Root* root, bool patternSave);
