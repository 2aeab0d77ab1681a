// Set records of the command file: nodes and arcs into structural sets ("addnodetoset",
// "addarctoset"), their per-period buckets into user sets ("addnodetouserset", "addarctouserset"),
// the writer of one member line, and the stored and shown names of the system's own sets.
#pragma once

#include <string>

class BucketPeriodMemo;
class SaveFileManager;
struct Root;
struct Set;

// Table b handlers; absent optional ids are null. True goes on with the next line.
bool SymAddNodeToSet(Root* root, char** args);      // set, node [, node id]
bool SymAddArcToSet(Root* root, char** args);       // set, from, to, commodity [, from id, to id, commodity id]
bool SymAddNodeToUserSet(Root* root, char** args);  // set, node, period [, node id]
bool SymAddArcToUserSet(Root* root, char** args);   // set, period, from, to, commodity [, ids]

// The line of one member of a set (node, arc or bucket), newline included; empty for members no
// record carries. A writer of many members passes `periods` to name the buckets' periods.
std::string SetMemberLine(Set* set, void* member, BucketPeriodMemo* periods = nullptr);
// One line for one member of a set (node, arc or bucket); nothing for members no record carries.
void SymSaveSetMember(SaveFileManager* manager, Set* set, void* member);
// Every member of the set, one line each.
void SymSaveSetMembers(SaveFileManager* manager, Root* root, Set* set);

// The seven sets the system fills itself ("-Found" ... "-Over or Under") are stored untranslated and
// shown translated; any other name passes unchanged.
std::string StandardSetDisplayName(const char* name);
std::string StandardSetStoredName(const char* name);

// The structural set of the commodity filter, which is never written.
constexpr const char* CommodityFilterSetName = "All blocks that contain the filterd commodity";
