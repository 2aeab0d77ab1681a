// Capital-asset (CAM) data of structural and block sets ("addcamdata", written "addCAMdata") and
// "connectnodes", which joins two nodes by new arcs on every commodity they can share.
#pragma once

class SaveFileManager;
struct Root;
struct Set;

// set, target, minimum target, period, max openings, max closings. Always true.
bool SymAddCamData(Root* root, char** args);
// The set's CAM records, one "addCAMdata" line each.
void SymSaveCamData(SaveFileManager* manager, Set* set);
// from node, to node [, from id, to id]; false (stops the reading) when a node is not found.
bool SymConnectNodes(Root* root, char** args);
