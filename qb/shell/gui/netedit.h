// The main window's commands that change the network from the display: deleting the selected arcs
// and nodes, connecting marked to selected nodes, copying the selection, collapsing it into a Block,
// expanding and re-forming Blocks, a Block's image and discarding the starting basis. Each starts by
// showing the model's top graph with an empty damage rectangle and repaints what it damaged.
#pragma once

#include <QtCore/QString>

struct Graph;
struct Node;

// The deletions ask first (Yes or No); anything but Yes changes nothing. True when they deleted.
bool DeleteArcCB();
bool DeleteSelectedNodesCB();
bool DeleteSelectedNodesAndArcsCB();
// For every marked source and selected target node of the displayed graph: an arc from each output
// attach point of the source to each input attach point of the target on the same commodity, unless
// one runs there already. The number of arcs made.
int ConnectMarkedToSelected();
// Copies of the selected nodes next to them (with the arcs among them when withPaths).
void CopySelectedSubgraph(bool withPaths);
// The selected nodes of the displayed graph collapsed into a new Block named "Block_<n>"; null (and
// "Cannot block !" shown) when nothing could be blocked.
Node* NewBlockCB();
// Re-forms the Blocks of every block set, or only those holding selected top-level nodes.
void ReblockCB(bool selectedOnly);
// Expands the selected Blocks of the displayed graph; with zoom the display then shows the nodes
// they released (no message when it cannot magnify further).
void UnblockCB(bool zoom);
// A Block's picture (path stored as given; empty removes it); other nodes are left alone.
void SetBlockImage(Node* node, const QString& path);
void RemoveBlockImage();
void SelectBlockImage();
// Asks first while the display exists; then drops the solver's starting basis.
void DiscardAdvanceBasisCB();

// The display's side of these commands (Ctrl+D); registered with the other GUI hooks.
void RegisterNetworkEditHooks();
