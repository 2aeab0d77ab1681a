// Commodity network replication: a new commodity made similar to an existing one takes over its units
// of measure and a copy of the part of the network that carries it (nodes at the ends of its arcs
// duplicated, or given attach points when they handle several commodities, and their arcs copied).
#pragma once

#include "kernel/records.h"

void ReplicateCommodityNetwork(Root* root, Commodity* newCommodity, Commodity* oldCommodity);
// The name the command-file reader and the commodity dialog call it by.
inline void UpdateCommodityUom(Root* root, Commodity* newCommodity, Commodity* oldCommodity) {
    ReplicateCommodityNetwork(root, newCommodity, oldCommodity);
}
// The name of a node's copy for the new commodity: the old commodity's name replaced by the new one's,
// else the new name put before the last "_", else "_" and the new name appended; a name that is too
// long or taken is made unique.
char* RenameForCommodity(const char* name, const Commodity* newCommodity, const Commodity* oldCommodity);
