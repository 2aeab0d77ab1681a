// Object naming: fresh unique names from the root's running counter, node and arc names, lookups by
// name, and the computed fields that show names of related objects (commodity, arc ends, distance,
// location).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kernel/checks.h"
#include "kernel/records.h"

// A fresh owned name made from base (null counts as empty) and the current root's counter, that no
// set has.
char* MakeUniqueName(const char* base);
// As MakeUniqueName, and no node of the model either: the counter starts again with each loaded
// model, so a name it gives may be a node's from an earlier session.
char* MakeUniqueNodeName(const char* base);
void AdvanceNameCounter();
// A given name as the model file keeps it: trimmed of white space, each double quote
// as the single quote a save writes in its place. A name given to an object in this form is the one a
// reload gives back, so a clash with another object's name shows at once instead of merging the two
// on the next load.
std::string KeptName(std::string_view given);
// The name to look an object up by: a name holding a double quote in its kept form (in scratch),
// any other as given (most names; they are looked up without a copy).
const char* KeptLookupName(const char* name, std::string& scratch);
// Report mode (graph mode 0) gives a taken or missing name a fresh one; other modes copy it.
void SetArcName(Arc* arc, const char* name);
// False (nothing changed) when another node, arc or non-block set has the name (in its kept form,
// the one the node takes); a block's BlockSet is renamed with it.
bool RenameNode(Node* node, const char* newName);
Node* FindNodeByName(Graph* graph, const char* name, const char* integrationId);
Arc* FindArcByName(Graph* graph, const char* name);
bool IsArcNameUnique(Root* root, Arc* arc);
void SetArcMapColor(Arc* arc, const char* colour);

// The commodity text of the model's commodity display mode (0..5).
const char* CommodityDisplayText(const Commodity* commodity, int32_t mode);
// The display override of the network display; -1 uses the model's setting.
extern int32_t CommodityDisplayOverride;
// The report writers show commodity names only while they write: set the override (0 name only)
// around their output and clear it (-1) afterwards.
void SetCommodityFormatOverride(int32_t format);
void ClearCommodityFormatOverride();
// Names only for the life of the guard (a report writer's output).
struct CommodityNamesOnly {
    CommodityNamesOnly() { SetCommodityFormatOverride(0); }
    ~CommodityNamesOnly() { ClearCommodityFormatOverride(); }
    CommodityNamesOnly(const CommodityNamesOnly&) = delete;
    CommodityNamesOnly& operator=(const CommodityNamesOnly&) = delete;
};
Commodity* GetNodeMainCommodity(Node* node);

// Location names (null when the node is in no block); the arc's text lives until the next call.
const char* GetNodeLocationName(Node* node);
const char* GetObjLocationName(LoadSave* object);

// True while the optimization runs: "Distance" then shows the stored value.
extern bool OptimizationRunning;
// Great-circle distance in kilometres (miles when inMiles) between two positions in degrees.
double GreatCircleDistance(double lat1, double lon1, double lat2, double lon2, bool inMiles);

// Computed field getters.
const void* GetArcCommodityField(void* object, void* context);
const void* GetArcCommodityIdField(void* object, void* context);
const void* GetArcFromField(void* object, void* context);
const void* GetArcFromIdField(void* object, void* context);
const void* GetArcToField(void* object, void* context);
const void* GetArcToIdField(void* object, void* context);
const void* GetArcDistanceField(void* object, void* context);
const void* GetNodeCommodityField(void* object, void* context);
const void* GetNodeCommodityIdField(void* object, void* context);
