// Units of measure of nodes, arcs and process links: which unit an object has, the user's unit
// change with the conversion of its quantities, the storage-level unit and its propagation along
// the storage-level arcs, and the model walks that follow a unit's deletion, renaming, a new
// conversion table or a commodity's first real base unit.
#pragma once

#include <string>
#include <vector>

class UOMManager;
struct AttachLink;
struct LoadSave;
struct Node;

// The unit all arcs at the link's attach point share, across block borders; "Default_UOM" when
// they differ or none.
std::string GetAttachArcsUOM(const AttachLink* link);
// The unit names the commodities of the node's attach links have in common, starting from the
// first link on a commodity that is not reserved; {"Default_UOM"} when none is left.
std::vector<std::string> GetCommonCommodityUOMs(const Node* node);

// Sets a node's unit (a node whose first attach point is on "-Storage Level" takes the unit its
// arcs there share instead) and marks the document modified.
void SetNodeUom(UOMManager& manager, Node* node, const char* unit);
// The user's change of a node's or arc's unit (or, with storageLevel, of a storage node's
// storage-level unit), converting its quantities; false (nothing changed) for a unit that does
// not suit the object.
bool ChangeObjUom(UOMManager& manager, LoadSave* object, const char* unit, bool storageLevel);
// The objects (the object itself first, then attach links, arcs and nodes) whose records or
// buckets a ChangeObjUom of the object may convert, its own unit or its storage level's; each once.
std::vector<LoadSave*> UomChangeReach(LoadSave* object);
// Sets a storage node's Storage Level UOM and converts its storage-level arcs and their end nodes.
void SetStorageLevelUom(UOMManager& manager, Node* node, const char* unit);
// Makes a node's unit valid again after its attach points or commodities changed.
void UpdateNodeUom(UOMManager& manager, Node* node);
// The factor an imported or edited unit change multiplies the object's quantities by, as
// ChangeObjUom scales them: the base units in one of the object's unit over those in one of the
// named unit, in the governing commodity's table (the name matched ignoring case against the unit
// list); 1.0 when the object has no unit or commodity, or the table lacks either unit. For arcs, process links and nodes (a Separator by its last input,
// a Blender by its last output).
double GetObjUomFactor(LoadSave* object, const char* unit);

// The conversion walks over the current model; their parameters are the manager's fields.
void ConvertObjUomForDeletion(UOMManager& manager);   // deletingUom
void RenameObjUom(UOMManager& manager);               // renamedUom -> newUomName
void ConvertObjUomForNewTable(UOMManager& manager, const std::string& newBaseUom);  // pendingRatios
void AdoptNewBaseUom(UOMManager& manager);            // commodityLeavingDefault
