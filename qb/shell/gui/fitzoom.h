// Fitting the network display to nodes: the shared bounding box (FitBox), the fitting routine
// ScaleToFit and the commands over it (fit to all or to the selected nodes, zoom to the selected
// nodes, fit to a drawn rectangle), and the collected-node and collected-arc lists that walker
// callbacks fill for the display commands.
#pragma once

#include <cstdint>

struct Arc;
struct Node;
struct Root;

// Minima start at 2147483647, the rest at 0; positions in model units, sizes from the icons.
struct FitBoxState {
    int32_t minX, minY, maxX, maxY, maxWidth, maxHeight;
};
FitBoxState& FitBox();
void ResetFitBox();

// Walker callbacks that grow FitBox (negative coordinates count as 0 for the minima).
int GrowBoxByNode(void* context, void* node);
int GrowBoxByArc(void* context, void* arc);

// Fits the display to FitBox; false only when the view stayed as it was at the largest scale.
bool ScaleToFit();
bool ScaleToFitRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// which -1: the selected top-level nodes and arcs; 0: every top-level node. Unless quiet, a fit that
// cannot magnify further says so. The display's view is then stored in the root, which is returned.
Root* FitViewToNodes(int which, bool quiet);
void ZoomToSelectedNodes(bool quiet);

// The collected lists, chained through each object's next-in-list field; valid until the next
// command that builds one.
Node* CollectedNodeList();
Arc* CollectedArcList();
void ClearCollectedNodeList();
int CollectNode(void* context, void* node);
int CollectArc(void* context, void* arc);
int CollectSingleNode(void* context, void* node);
int CollectSingleArc(void* context, void* arc);
int CollectNodeWithMembers(void* context, void* node);
