// Commodities: adding, finding, renaming and deleting the model's commodities through the root's
// commodity index, and the reserved commodities the model creates for its own use.
#pragma once

#include <string>

#include "kernel/records.h"

// Puts a new commodity into the model: indexed, at the head of the list, with its two attaches.
bool AddCommodity(Root* root, Commodity* commodity);
// The commodity of the current model keyed by commodityId when given and not empty, else by name.
Commodity* FindCommodity(const char* name, const char* commodityId);
// The same lookup in a given root.
Commodity* FindCommodityIn(Root* root, const char* name, const char* commodityId);
// Some node of the current model (blocks' contents included) has a link on one of its attaches.
bool IsCommodityAttached(Commodity* commodity);
// "-Storage Level", "-Reserved Time" and "-Promotions" (the whole name).
bool IsReservedCommodityName(const char* name);
bool IsReservedCommodity(const Commodity* commodity);
// The three reserved commodities, in that order, and "-Allocated".
void CreateReservedCommodities(Root* root);
void CreateAllocatedCommodity(Root* root);
// Removes the commodity with its attaches and the nodes left without a commodity; a reserved
// commodity is left alone.
void DeleteCommodity(Root* root, Commodity* commodity);
// New name (the Commodity Id is kept; commodityId names the key that must be free). False for a
// reserved commodity or a key another commodity holds.
// The commodity's search text: name, description and family joined by " : ". A missing
// description or family is stored in the commodity as an empty text first.
std::string BuildSearchMask(Commodity* commodity);

bool RenameCommodity(Commodity* commodity, const char* newName, const char* commodityId);
// Removes every node's links to the attach in the graph and its blocks' inner graphs; with
// deleteEmptied, a node left with no attach point, or only reserved ones, is deleted.
void RemoveAttachFromNodes(Graph* graph, Attach* attach, bool deleteEmptied);

// Builds the commodity and attach indexes of the root when they do not exist.
void EnsureCommodityIndexes(Root* root);
