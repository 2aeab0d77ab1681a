// The node association table in command files: the records that define it and fill it
// ("addnodefielddef", "createnodeassociation", "deletenodeassociation"), their writers, the lookup of a
// record from a line's field pairs, and the keywords that address nodes through it ("addnodewithassoc",
// "connectnodeswithassoc", "deletenodewithassoc", "deletearcwithassoc" and the four set keywords;
// "addarcwithassoc" and "addattachwithassoc" are with the arc and attach records).
//
// Field pairs: one per field definition, the tag made from the field's name, "<field.NAME>" for a node
// and "<fromField.NAME>"/"<toField.NAME>" for the two ends of an arc or a connection. Table c rows
// carry lead plain words before the pairs and trail plain words after them:
//
//   keyword                       lead trail  fewest words
//   addnodetousersetwithassoc       1    1       4        set, pairs, period
//   addarctousersetwithassoc        2    1       6        set, period, pairs, last word
//   addnodetosetwithassoc           1    0       3        set, pairs
//   addarctosetwithassoc            1    1       5        set, pairs, last word
//   connectnodeswithassoc           0    0       3        pairs
//   deletenodewithassoc             0    0       -        pairs
//   deletearcwithassoc              0    1       4        pairs, last word (not read)
#pragma once

#include <cstdint>

class SaveFileManager;
struct NodeMapping;
struct Root;

// Table a handlers; always true.
bool SymAddNodeFieldDef(Root* root, int wordCount, char** words);
bool SymCreateNodeAssociation(Root* root, int wordCount, char** words);
bool SymDeleteNodeAssociation(Root* root, int wordCount, char** words);
// Adds a node, or updates the node that has the line's key values. False only when a node could not
// be created or a bucket value was refused.
bool SymAddNodeWithAssoc(Root* root, int wordCount, char** words);

// Table c handlers: the result of the plain keyword's handler they call, true after their own warning.
bool SymConnectNodesWithAssoc(Root* root, int wordCount, char** words, uint32_t lead, uint32_t trail);
bool SymDeleteNodeWithAssoc(Root* root, int wordCount, char** words, uint32_t lead, uint32_t trail);
bool SymDeleteArcWithAssoc(Root* root, int wordCount, char** words, uint32_t lead, uint32_t trail);
bool SymAddNodeToSetWithAssoc(Root* root, int wordCount, char** words, uint32_t lead, uint32_t trail);
bool SymAddArcToSetWithAssoc(Root* root, int wordCount, char** words, uint32_t lead, uint32_t trail);
bool SymAddNodeToUserSetWithAssoc(Root* root, int wordCount, char** words, uint32_t lead, uint32_t trail);
bool SymAddArcToUserSetWithAssoc(Root* root, int wordCount, char** words, uint32_t lead, uint32_t trail);

// "addnodefielddef" lines, one per definition in order; nothing without a table. Then
// "createnodeassociation" lines, one per record with a node, in table order (none without a field).
// Write failures throw SymWriteError.
void WriteNodeFieldDefs(SaveFileManager* manager, Root* root);
void WriteNodeAssociations(SaveFileManager* manager, Root* root);

// A record built from the line's pairs of every field definition (prefix "" for "<field.%s>", "from"
// or "to" for "<%sField.%s>"), searched at positions lead+1, lead+3 ... before the trail words and
// marked read; not linked into the model, owned by the caller. Null after a warning for a missing or
// empty value or one not of its field's type.
NodeMapping* BuildMappingFromPairs(Root* root, int wordCount, char** words, const char* prefix, uint32_t lead,
                                   uint32_t trail);
// The model's record with the key of the line's pairs; null after a warning ("Association not found
// for node." when no record has the key). The record's node is the node the line names.
NodeMapping* FindMappingByPairs(Root* root, int wordCount, char** words, const char* prefix, uint32_t lead,
                                uint32_t trail);

// The position of the tag (compared from its second character) among the pair positions lead+1,
// lead+3 ... whose value comes before the trail words; -1 when the line does not carry it there.
int FindAssocPairTag(int wordCount, char** words, const char* tag, uint32_t lead, uint32_t trail);
