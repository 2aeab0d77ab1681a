// Name lookups of record handlers: periods by exact name or number, the reader's node index (a
// node's integration id, or its name when it has none), and name/id matching of nodes and commodities.
#pragma once

#include <cstdint>

struct Root;
struct Period;
struct Node;
struct Commodity;
struct Graph;

// The period of the model's list whose name equals name exactly; null for a null name or no match.
Period* FindPeriodByExactName(Root* model, const char* name);
// The same with the period's 0-based position (when found and position is not null). During a load
// the names are looked up in an index of the model's periods instead of walking the list.
Period* SymFindPeriod(Root* model, const char* name, uint32_t* position);
// The index of the load: a new period (extends it when appended), and a drop after a rename or a
// replaced first period.
void SymNotePeriodAdded(Root* model, Period* period);
void SymDropPeriodIndex();
// The period at 1-based position number; null below 1 or beyond the list.
Period* GetPeriodByNumber(Root* model, int number);

// Enters the node under its key (integration id when not empty, else name), replacing an entry with the
// same key. The key text is borrowed: a handler that renames an indexed node rebuilds the index.
void InsertNodeIndex(Node* node);
int InsertNodeIndexCallback(void* context, void* node);
// Takes the node's entry out of the index while its key text is still alive (before the key field
// is replaced); InsertNodeIndex enters it again under the new key.
void RemoveNodeIndex(Node* node);
// Enters the node under its key after a change that may have replaced it: the entry of oldKey (the
// key before the change, null when there was none) goes when the key changed; an unchanged key
// keeps its entry. The same index as RemoveNodeIndex before the change and InsertNodeIndex after.
void UpdateNodeIndex(Node* node, const char* oldKey);
// The node's key text (its integration id, else its name), or null.
const char* NodeIndexKey(const Node* node);
// Empties the index and enters every node of the model's graph, blocks included.
void RebuildNodeIndex(Root* model);
// Empties the index (the reader does it at the end of a load).
void ClearNodeIndex();
// True during a load while the index holds every node of the model and no key was entered for
// two nodes: a key then leads to the one node that has it.
bool SymNodeIndexExact();
// A handler that deleted records and took their entries out of the index itself says so, after
// the deletion: the reader then keeps the index instead of rebuilding it after the line.
void SymNoteNodeIndexKept();
// For a handler whose deletions never take a node: notes the index kept however the handler ends.
struct SymNodeIndexKeptScope {
    SymNodeIndexKeptScope() = default;
    SymNodeIndexKeptScope(const SymNodeIndexKeptScope&) = delete;
    SymNodeIndexKeptScope& operator=(const SymNodeIndexKeptScope&) = delete;
    ~SymNodeIndexKeptScope() { SymNoteNodeIndexKept(); }
};
// True when no record was deleted since the last SymNoteNodeIndexKept.
bool SymNodeIndexKept();
// The node FindNodeInGraph(model->topGraph, name, identifier) finds, through the index when it
// leads to that node alone (SymNodeIndexExact), else by the walk.
Node* SymFindNodeInModel(Root* model, const char* name, const char* identifier);
// The node under identifier when it is given and not empty, else under name; null when absent.
Node* FindNodeByKey(const char* name, const char* identifier);
// Asks for the index slot FindNodeByKey(name, identifier) starts at, for a look-up a little later.
void PrefetchNodeKey(const char* name, const char* identifier);

// False for a null object; with an identifier given and the object's own id not empty, the ids decide;
// otherwise the names. Comparisons are exact.
bool NodeMatches(const Node* node, const char* name, const char* identifier);
// Whether the commodity is the one the commodity index finds for the name and identifier: its key,
// the id or the name when it has none, equals the identifier or, without one, the name.
bool CommodityMatches(const Commodity* commodity, const char* name, const char* identifier);
// The same test for a commodity known only by its name and id (a group entry, a panel item, a
// commodity already deleted).
bool CommodityKeysMatch(const char* ownName, const char* ownIdentifier, const char* name, const char* identifier);

// The first node of the graph, in list order, that NodeMatches the name and identifier; a Block that
// does not match is searched inside (depth first) before the next node. Null when none matches.
Node* FindNodeInGraph(Graph* graph, const char* name, const char* identifier);
