// LayeredLayout: the layered ("multiTier") layout engine. It takes a directed graph of integer node
// keys with a box size per node, breaks its cycles, puts every node on a layer (sinks on layer 0),
// splits long and parallel edges with dummy nodes, orders each layer to reduce crossings and computes
// integer coordinates; the result is turned a quarter turn so that the layers become columns with the
// sinks on the right. The stages live in layering.cpp, crossings.cpp and coordinates.cpp.
#pragma once

#include <cstdint>

#include "layout/inthashset.h"

struct LayeredNode;
struct LayeredEdge;
struct LayeredSegment;

// The stages of a run, in order; a run can stop after any of them (tests read the layers and orders).
enum class LayeredPhase { Layering = 1, Ordering = 2, Coordinates = 3, All = 4 };

class LayeredLayout {
public:
    explicit LayeredLayout(int orientation = 1);
    ~LayeredLayout();
    LayeredLayout(const LayeredLayout&) = delete;
    LayeredLayout& operator=(const LayeredLayout&) = delete;

    // A negative size becomes 0; a known key gets the new size and nothing else changes.
    void addNode(uint32_t key, int width, int height);
    // Whether an edge from -> to is present; both keys must have been added.
    bool findEdge(uint32_t from, uint32_t to);
    // Nothing for from == to; parallel edges are kept. Both keys must have been added.
    void addEdge(uint32_t from, uint32_t to);
    // The stages up to stopAfter; an engine without nodes does nothing.
    void run(LayeredPhase stopAfter = LayeredPhase::All);
    // (R - y, x) of the key's node in the turned frame; (0, 0) for a key never added.
    void nodePosition(uint32_t key, int* x, int* y);
    // (R - D, 0, R, R): R and D are the right and bottom edges of the node boxes before the turn.
    void boundingBox(int* xMin, int* yMin, int* xMax, int* yMax);

    // The engine's state for its stages and for tests of a partial run.
    LayeredNode* nodeOfKey(uint32_t key);
    int layerCount() const { return layerCount_; }
    int layerSize(int layer) const { return layerSizes_[layer]; }
    LayeredNode* nodeAt(int layer, int index) const { return layers_[layer][index]; }
    LayeredNode* firstNode() const { return nodes_; }
    int unit() const { return unit_; }
    int gap() const { return gap_; }

private:
    friend struct LayeredStages;
    void computeBox();

    int orientation_;
    IntHashSet table_;              // key -> real node
    LayeredNode* nodes_ = nullptr;  // every node record, real and dummy
    int layerCount_ = 0;
    int* layerSizes_ = nullptr;
    LayeredNode*** layers_ = nullptr;
    int unit_ = 0;
    int gap_ = 0;
    LayeredSegment* segments_ = nullptr;  // creation list
    LayeredSegment* order_ = nullptr;     // segment order
    bool boxDone_ = false;
    int right_ = 0;
    int bottom_ = 0;
};
