// Records of the layered layout and the entry points of its three stages. Every record comes from a
// fixed-size pool; all lists are intrusive links in the records.
//
// | record          | pool          | lists it is on                                          |
// |-----------------|---------------|---------------------------------------------------------|
// | LayeredNode     | node records  | engine node list (next/prev)                            |
// | LayeredEdge     | edges         | from node's leaving list, to node's entering list       |
// | LayeredSegment  | segments      | creation list (next/prev), segment order (orderNext)    |
#pragma once

#include <cstdint>

#include "layout/inthashset.h"
#include "layout/layered.h"
#include "layout/pool.h"

struct LayeredEdge {
    uint32_t id;                // 0 for every edge added through addEdge
    LayeredNode* from;
    LayeredNode* to;
    LayeredEdge* outNext;       // in the from node's leaving list
    LayeredEdge* outPrev;
    LayeredEdge* inNext;        // in the to node's entering list
    LayeredEdge* inPrev;
    bool reversed;              // the cycle breaking turned it round
};

struct LayeredNode {
    uint32_t key;               // a dummy carries the key of the real node at the lower end of its edge
    int width;
    int height;
    bool dummy;                 // width 2, height 0, never in the node table
    int x;                      // centre of the box in the internal frame (layers are rows)
    int y;
    int layer;                  // 0: the sinks
    int index;                  // place in its layer, 0 leftmost
    double medianKey;
    double secondaryKey;
    int matrixIndex;
    int visit;                  // depth-first walks: state, parent and edge cursor
    LayeredNode* parent;
    LayeredEdge* cursor;
    int inCount;                // edges counted by the cycle breaking
    int outCount;
    LayeredSegment* segment;
    LayeredEdge* firstOut;
    LayeredEdge* firstIn;
    LayeredNode* next;
    LayeredNode* prev;
};

struct LayeredSegment {
    uint32_t id;                // creation number: its key in the neighbour sets
    LayeredNode* first;         // top node (the node itself for a real node)
    LayeredNode* last;          // bottom node
    LayeredSegment* next;       // creation list
    LayeredSegment* prev;
    LayeredSegment* orderNext;  // segment order
    IntHashSet* rightNeighbours;
    IntHashSet* leftNeighbours;
    bool mark;                  // segment order walk
    IntHashEntry* walkCursor;
    LayeredSegment* walkParent;
    int leftBound;
    int rightBound;
};

// The pools of the layered layout's records, made on first use and kept for the process.
FixedSizePool* LayeredNodePool();
FixedSizePool* LayeredEdgePool();
FixedSizePool* LayeredSegmentPool();

// Edge list operations shared by the stages.
void PushLeaving(LayeredNode* node, LayeredEdge* e);   // head of node's leaving list
void PushEntering(LayeredNode* node, LayeredEdge* e);  // head of node's entering list
void UnlinkLeaving(LayeredEdge* e);
void UnlinkEntering(LayeredEdge* e);
LayeredEdge* NewLayeredEdge(LayeredNode* from, LayeredNode* to);  // id 0, not reversed, linked at both heads
LayeredNode* NewLayeredNode();                                    // zeroed record

// The stages' access to the engine.
struct LayeredStages {
    // layering.cpp. In: the node list and leaving lists in insertion order, real nodes only, sizes
    // swapped for the orientation. Out: an acyclic graph whose every edge runs from layer k + 1 to
    // layer k, dummies (at the head of the node list) for parallel and long edges, the per-layer
    // arrays in node list order with each node's index.
    static void AssignLayers(LayeredLayout& g);
    // crossings.cpp. In: the layer arrays of AssignLayers. Out: the same nodes, reordered inside each
    // layer to reduce crossings, with indices renumbered; nothing else changes.
    static void ReduceCrossings(LayeredLayout& g);
    // coordinates.cpp. In: the ordered layers. Out: the unit U and gap G, every node's centre (x, y)
    // in the internal frame (y by layer, x packed, compacted, balanced and chains straightened), and
    // the segments used on the way.
    static void AssignCoordinates(LayeredLayout& g);
    static void FreeSegments(LayeredLayout& g);
    // Two steps of ReduceCrossings on one layer, with the crossing counts of its upper or lower side:
    // the partition by crossings and the adjacent exchanges. True when the order changed (tests).
    static bool PartitionLayer(LayeredLayout& g, int layer, bool upperSide);
    static bool ExchangeLayer(LayeredLayout& g, int layer, bool upperSide);
    static void AddNode(LayeredLayout& g, LayeredNode* node);  // head of the node list

    static LayeredNode*& Nodes(LayeredLayout& g) { return g.nodes_; }
    static int& LayerCount(LayeredLayout& g) { return g.layerCount_; }
    static int*& LayerSizes(LayeredLayout& g) { return g.layerSizes_; }
    static LayeredNode***& Layers(LayeredLayout& g) { return g.layers_; }
    static IntHashSet& Table(LayeredLayout& g) { return g.table_; }
    static int& Unit(LayeredLayout& g) { return g.unit_; }
    static int& Gap(LayeredLayout& g) { return g.gap_; }
    static LayeredSegment*& Segments(LayeredLayout& g) { return g.segments_; }
    static LayeredSegment*& Order(LayeredLayout& g) { return g.order_; }
};
