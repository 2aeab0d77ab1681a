// The network display's engine side, free of Qt: the view transform, the geometry table of drawn
// nodes and arcs, the damage rectangle, the hit and band tests with their pick lists, and the
// display filters. The widget (gdisplay.h) owns one GdView and paints from it; tests drive these
// functions on a model without any widget.
#pragma once

#include <cstdint>

#include "kernel/nodebox.h"
#include "kernel/records.h"

// Display flag word of the model root (Root::displayOptions), the bits the display reads.
enum GdDisplayFlag : uint32_t {
    GdHideUnusedNodes = 0x1,
    GdHideLonelyNodes = 0x2,
    GdCompressNodes = 0x4,
    GdCompressBlockNodes = 0x8,
    GdHideAllArcs = 0x10,
    GdHideUnusedArcs = 0x20,
    GdHideUnselectedArcs = 0x40,
    GdHideUnselectedCommodities = 0x80,
    GdFatArcs = 0x100,
    GdArcInStatusBar = 0x200,
    GdSimpleFlowDirections = 0x1000,
    GdShowAssociations = 0x2000,
};

// The empty damage rectangle (x-min, y-min, x-max, y-max).
constexpr int32_t kGdDamageEmptyMin = 15000;

// What one display shows and how: the displayed graph, the view transform (world point at the
// top-left pixel, pixels per world unit), the widget's size, the damage rectangle (x-max, y-max
// exclusive), the rubber band (start x, y, current x, y) and the four pick lists, chained newest
// first through Element::scratch.
struct GdView {
    Graph* graph = nullptr;
    int32_t originX = 0;
    int32_t originY = 0;
    double scale = 1.0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t damage[4] = {kGdDamageEmptyMin, kGdDamageEmptyMin, 0, 0};
    int32_t band[4] = {0, 0, 0, 0};
    int32_t extentX = 0;
    int32_t extentY = 0;
    // Below this scale the view is coarse: a node's box shrinks with the scale (it is smaller than a few
    // pixels) and is drawn without text, arcs as single thin lines; 0: never coarse.
    double coarseScale = 0.0;
    int32_t nodeDrawMode = 0;  // 0 all, 1 visible, 2 selected and visible, other none
    int32_t arcDrawMode = 0;
    Element* pickedNodes = nullptr;
    Element* pickedArcs = nullptr;
    Element* pickedNodeBuckets = nullptr;
    Element* pickedArcBuckets = nullptr;
    // The widget behind the view, handed to the two callbacks below.
    void* owner = nullptr;
    // The label, font and picture measures of a node's box; null: the fixed metrics (ascent and
    // descent 2, 10 pixels a character, no picture).
    void (*measureNode)(void* owner, Node* node, NodeBoxInput* input) = nullptr;
    // The node under the pointer changed: exited (may be null) then entered (may be null).
    void (*nodeUnderPointerChanged)(void* owner, Node* exited, Node* entered) = nullptr;
};

// View transform with the display's rounding (truncation toward zero after adding 0.5).
int32_t GdWorldToPixelX(const GdView& view, double worldX);
int32_t GdWorldToPixelY(const GdView& view, double worldY);
int32_t GdPixelToWorldX(const GdView& view, int32_t pixelX);
int32_t GdPixelToWorldY(const GdView& view, int32_t pixelY);
// Doubles clamped into int range before they become pixels.
int32_t GdClampToInt(double value);

// Geometry table: box sizes and attach offsets of nodes, widths of fat arcs, kept beside the model
// records (which have no room for them). Unknown objects give 0.
void GdNodeBox(const Node* node, int32_t* width, int32_t* height);
void GdAttachOffset(const AttachLink* link, int32_t* x, int32_t* y);
int32_t GdArcWidth(const Arc* arc);
void GdSetArcWidth(const Arc* arc, int32_t width);
void GdForgetNodeGeometry(const Node* node);
void GdForgetArcGeometry(const Arc* arc);
void GdForgetAllGeometry();
// The box of a node (sizes and attach offsets) from its label and picture; raises the extent.
void GdComputeNodeGeometry(GdView* view, Node* node);

// The coarse view (level of detail) and the box a node has on screen in it: the box at the scale, at
// least 2 pixels a side; the full box otherwise. Hit tests, damage and drawing all use this box.
bool GdViewIsCoarse(const GdView& view);
void GdNodeScreenBox(const GdView& view, const Node* node, int32_t* width, int32_t* height);
// The largest node box the geometry table holds (a margin for quick culling).
int32_t GdLargestNodeBox();

// Damage rectangle.
void GdEmptyDamage(GdView* view);
bool GdDamageIsEmpty(const GdView& view);
void GdDamageNode(GdView* view, Node* node);
void GdDamageArc(GdView* view, Arc* arc);
void GdDamageVisibleNode(GdView* view, Node* node);
void GdDamageVisibleArc(GdView* view, Arc* arc);
// Damage, new box, damage again, then every visible arc of the node.
void GdRefreshNodeGeometry(GdView* view, Node* node);

// Arc geometry in pixels: the attach-marker end points, and the line clipped to the widget with a
// margin of 100 pixels (false when nothing is left).
void GdArcEndPoints(const GdView& view, Arc* arc, double* x1, double* y1, double* x2, double* y2);
bool GdArcScreenLine(const GdView& view, Arc* arc, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);

// Hit tests, the point in pixels of the widget.
bool GdNodeOnScreen(const GdView& view, Node* node);
// Some visible node of the displayed graph has its box (partly) on screen.
bool GdAnyNodeOnScreen(const GdView& view);
bool GdNodeContainsPoint(const GdView& view, Node* node, int32_t x, int32_t y);
Node* GdTrackNodeUnderPoint(GdView* view, int32_t x, int32_t y);
Node* GdPickNodeAt(GdView* view, int32_t x, int32_t y);
AttachLink* GdAttachUnderPoint(GdView* view, Node* node, int32_t x, int32_t y);
Arc* GdFindArcAt(GdView* view, int32_t x, int32_t y);
Arc* GdPickArcAt(GdView* view, int32_t x, int32_t y);
Element* GdPickNodesInBand(GdView* view);
Element* GdPickArcsInBand(GdView* view);
int32_t GdCollectSelectedNodes(GdView* view);
int32_t GdCollectSelectedArcs(GdView* view);
// Forgets the node last reported under the pointer (a new model, or the node deleted).
void GdForgetTrackedNode(const Node* node);

// Pick lists: push at the front without a duplicate test, membership, emptying, walking.
void GdPushPicked(Element** head, Element* object);
bool GdIsPicked(Element* head, const Element* object);
void GdClearPicks(GdView* view);
inline Element* GdNextPicked(Element* object) { return reinterpret_cast<Element*>(object->scratch); }
int32_t GdPickCount(Element* head);

// The flow the display shows for an arc: 0 without a window that shows period levels; the current
// bucket's "Flow" at level "All". The GUI registers the level source.
using GdFlowLevelSource = bool (*)(Arc* arc, double* flow);
void SetGdFlowLevelSource(GdFlowLevelSource source);
double GdArcFlowValue(Arc* arc);

// Display filters (the visible and compressed bits of the displayed graph).
void GdApplyNodeFilter(GdView* view, Node* node);
void GdApplyArcFilter(GdView* view, Arc* arc);
void GdApplyLonelyFilter(GdView* view, Node* node);
void GdApplyDisplayFilters(GdView* view);
bool GdNodeHasNoShownArc(Node* node);
// An arc filtered out by the drawing: its commodity unselected under "<HideUnselectedCommodities>"
// or its flow exactly 0 under "<HideUnusedArcs>".
bool GdArcHiddenByDrawFilter(Arc* arc, uint32_t displayFlags);
// A shown arc runs from one node to the other (the compact drawing rule).
bool GdHasShownArcBetween(Node* from, Node* to);

// The display flags of the current model root (0 without one).
uint32_t GdDisplayFlags();
// Flag bits on an object and its current bucket together.
void GdSetFlags(Element* object, uint32_t set, uint32_t clear);
Bucket* GdCurrentBucket(Element* object);
