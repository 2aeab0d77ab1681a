// Node association records around the model's association table: their index key and a node's display
// key, re-keying, the values that follow a field definition added or removed, making, entering, freeing
// and removing records, Date values, the name comparison of sorted object lists and the collection
// list of the association window. The command-file lines of the table are symfile/symassoc.h.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "kernel/records.h"

// The model's table when it has at least one field definition; null otherwise.
NodeRowDef* GetAssociationTable(Root* root);
// The field definitions in order; empty when the model has no table.
std::vector<NodeFieldDef*> GetAssociationFieldDefs(Root* root);
// The definition of that exact name; null when none.
NodeFieldDef* FindAssociationFieldDef(Root* root, const char* name);
// Appends a definition (the table made on first use); the record count stays as it is.
NodeFieldDef* AddAssociationFieldDef(Root* root, const char* name, int32_t type);
// "String", "Numeric" or "Date"; null for any other type code.
const char* AssociationFieldTypeName(int32_t type);

// A record without node, key or values, owned by the caller until it enters a table.
NodeMapping* NewNodeMapping();
// Appends a value of the definition: a copy of the text (String and Numeric; null: absent), or the
// calendar time (Date; null: absent).
void AppendTextValue(NodeMapping* record, NodeFieldDef* def, const char* text);
void AppendDateValue(NodeMapping* record, NodeFieldDef* def, const struct tm* time);
// Replaces a value in place: a copy of the text, or of the calendar time; null makes it absent.
void SetTextValue(NodeFieldData* value, const char* text);
void SetDateValue(NodeFieldData* value, const struct tm* time);
// Takes the record's key out of the index and frees it; the record stays in the table without key.
void DropAssociationKey(Root* root, NodeMapping* record);
// A Date value's calendar time; false when the value is absent.
bool GetDateValue(const NodeFieldData* value, struct tm* time);
// A Date value formatted by the format (at most 127 characters); empty when absent.
std::string FormatDateValue(const NodeFieldData* value, const char* format);

// The index key: each value followed by ':' in order; a Date value as the signed 64-bit seconds since
// 1970 of its calendar time read as local time, an absent value as nothing, a ':' or '\' inside a
// text after a '\'.
std::string BuildAssociationKey(const NodeMapping* record);
// The model's record under the key; null when none.
NodeMapping* FindNodeMappingByKey(Root* root, const char* key);
// Takes the record's key out of the index, rebuilds it and enters it again; false (the record stays
// without key) when another record holds the new key. A record without any value present stays
// without key and clashes with none.
bool RekeyAssociation(Root* root, NodeMapping* record);
// Every record re-keyed (after a load); when there are records, every definition loses its mark
// of a new (editable) definition.
void RekeyAllAssociations(Root* root);
// Every record gets an empty value for each definition it lacks, then a new key.
void AddAssociationFieldData(Root* root);
// Every record loses its value at the position (0: the first), then gets a new key.
void RemoveAssociationFieldData(Root* root, uint32_t index);

// Enters a built record as the node's: key into the index, record at the end of the table, node and
// record referring to each other. A record the node had before leaves the model (a node has one
// record). False, nothing changed, when another record has the key. A record without any value
// present enters without key.
bool AddNodeMapping(Root* root, NodeMapping* record, Node* node);
// Frees the record's values, key and itself, and clears its node's reference to it. The record must
// be in no table (a built record, or one RemoveNodeMapping unlinked).
void FreeNodeMapping(NodeMapping* record);
// Takes the record's key out of the index and the record out of the table, then frees it. A record
// the model's table does not hold is only parted from its node.
void RemoveNodeMapping(Root* root, NodeMapping* record);

// The display key of a node with a record: its values joined by '-' in order, a Date formatted by the
// model's date format ("_" when absent), another value's text (empty when absent).
std::string GetNodeAssociationKey(Node* node);
// Computed string fields showing display keys: a node's Name, an arc's From and To (the keys of the
// nodes it leaves and enters); a node without a record shows its name.
const void* GetNodeAssociationKeyField(void* object, void* context);
const void* GetArcFromAssociationKey(void* object, void* context);
const void* GetArcToAssociationKey(void* object, void* context);

// The association query window seen from the kernel (registered by the window's library; null:
// no window). removeRow drops a node's row (the window closes with its last row), close destroys
// the window, refresh re-reads it.
struct AssociationWindowServiceHooks {
    void (*removeRow)(Node* node) = nullptr;
    void (*close)() = nullptr;
    void (*refresh)() = nullptr;
};
AssociationWindowServiceHooks& AssociationWindowHooks();

// qsort comparison of two object references by name, byte by byte as unsigned characters.
int CompareObjNames(const void* a, const void* b);

// The collection list: walker callbacks push objects on its front through their scratch link.
// CollectNodeDeep also collects every node inside a Block, at any depth.
int CollectObject(void* context, void* object);
int CollectNodeDeep(void* context, void* node);
// The collected objects, latest first; the list is left as it is.
std::vector<LoadSave*> CollectedObjects();
// Empties the list and clears the scratch links it used.
void ClearCollection();
