// The layered layout engine: its records, operations, the order of the stages and the turned output
// frame. The stages are in layering.cpp, crossings.cpp and coordinates.cpp.
#include "layout/layered.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "layout/layered_int.h"

// Owns the graph of the layered layout and drives one run over it. Adding nodes and edges builds
// intrusive lists of pooled records, with a hash table leading from key to node; run puts the
// lists back in the order of adding, swaps sizes if the orientation asks for it, hands the graph
// to each stage in turn and shifts the result to the origin. Position and box queries then turn
// that internal frame on the way out, leaving the records unturned. All adding comes before the
// run, and the queries after it.
FixedSizePool* LayeredNodePool() {
    static FixedSizePool* pool = GetFixedSizePool(sizeof(LayeredNode), 1024);
    return pool;
}
FixedSizePool* LayeredEdgePool() {
    static FixedSizePool* pool = GetFixedSizePool(sizeof(LayeredEdge), 1024);
    return pool;
}
FixedSizePool* LayeredSegmentPool() {
    static FixedSizePool* pool = GetFixedSizePool(sizeof(LayeredSegment), 1024);
    return pool;
}

// Leaves e->from alone: the caller sets it to node, because UnlinkLeaving finds the list head
// through it.
void PushLeaving(LayeredNode* node, LayeredEdge* e) {
    e->outPrev = nullptr;
    e->outNext = node->firstOut;
    if (node->firstOut != nullptr) node->firstOut->outPrev = e;
    node->firstOut = e;
}

void PushEntering(LayeredNode* node, LayeredEdge* e) {
    e->inPrev = nullptr;
    e->inNext = node->firstIn;
    if (node->firstIn != nullptr) node->firstIn->inPrev = e;
    node->firstIn = e;
}

// Call this before changing e->from, since a null outPrev means the edge is the head and the old
// node's firstOut must move on. The links are cleared, so a walk over the list has to fetch
// outNext first.
void UnlinkLeaving(LayeredEdge* e) {
    if (e->outPrev != nullptr) e->outPrev->outNext = e->outNext;
    else e->from->firstOut = e->outNext;
    if (e->outNext != nullptr) e->outNext->outPrev = e->outPrev;
    e->outNext = e->outPrev = nullptr;
}

void UnlinkEntering(LayeredEdge* e) {
    if (e->inPrev != nullptr) e->inPrev->inNext = e->inNext;
    else e->to->firstIn = e->inNext;
    if (e->inNext != nullptr) e->inNext->inPrev = e->inPrev;
    e->inNext = e->inPrev = nullptr;
}

LayeredEdge* NewLayeredEdge(LayeredNode* from, LayeredNode* to) {
    auto* e = static_cast<LayeredEdge*>(LayeredEdgePool()->allocate());
    // Pool records are raw storage; zeroing gives id 0 and reversed false.
    std::memset(e, 0, sizeof *e);
    e->from = from;
    e->to = to;
    PushLeaving(from, e);
    PushEntering(to, e);
    return e;
}

LayeredNode* NewLayeredNode() {
    auto* n = static_cast<LayeredNode*>(LayeredNodePool()->allocate());
    std::memset(n, 0, sizeof *n);
    return n;
}

void LayeredStages::AddNode(LayeredLayout& g, LayeredNode* node) {
    node->prev = nullptr;
    node->next = g.nodes_;
    if (g.nodes_ != nullptr) g.nodes_->prev = node;
    g.nodes_ = node;
}

LayeredLayout::LayeredLayout(int orientation) : orientation_(orientation) {}

LayeredLayout::~LayeredLayout() {
    LayeredStages::FreeSegments(*this);
    for (LayeredNode* n = nodes_; n != nullptr;) {
        // Each edge is on exactly one leaving list, so freeing along these lists alone releases
        // every edge once; dummies are on the node list too.
        for (LayeredEdge* e = n->firstOut; e != nullptr;) {
            LayeredEdge* following = e->outNext;
            LayeredEdgePool()->free(e);
            e = following;
        }
        LayeredNode* following = n->next;
        LayeredNodePool()->free(n);
        n = following;
    }
    if (layers_ != nullptr)
        for (int l = 0; l < layerCount_; ++l) std::free(layers_[l]);
    std::free(layers_);
    std::free(layerSizes_);
}

LayeredNode* LayeredLayout::nodeOfKey(uint32_t key) {
    IntHashEntry* e = table_.find(key);
    return e != nullptr ? static_cast<LayeredNode*>(e->value) : nullptr;
}

void LayeredLayout::addNode(uint32_t key, int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (LayeredNode* known = nodeOfKey(key)) {
        known->width = width;
        known->height = height;
        return;
    }
    LayeredNode* n = NewLayeredNode();
    n->key = key;
    n->width = width;
    n->height = height;
    LayeredStages::AddNode(*this, n);
    table_.insert(key, n);
}

bool LayeredLayout::findEdge(uint32_t from, uint32_t to) {
    LayeredNode* a = nodeOfKey(from);
    LayeredNode* b = nodeOfKey(to);
    if (a == nullptr || b == nullptr) return false;
    for (LayeredEdge* e = a->firstOut; e != nullptr; e = e->outNext)
        if (e->to == b) return true;
    return false;
}

void LayeredLayout::addEdge(uint32_t from, uint32_t to) {
    // A self-loop could never run from one layer down to the next, and turning it round would not
    // change that.
    if (from == to) return;
    LayeredNode* a = nodeOfKey(from);
    LayeredNode* b = nodeOfKey(to);
    if (a == nullptr || b == nullptr) return;  // keys never added are ignored
    NewLayeredEdge(a, b);
}

void LayeredLayout::run(LayeredPhase stopAfter) {
    if (nodes_ == nullptr) return;
    // Both lists were built at their heads: reverse them so the stages see the order of adding.
    LayeredNode* reversed = nullptr;
    for (LayeredNode* n = nodes_; n != nullptr;) {
        LayeredNode* following = n->next;
        n->prev = nullptr;
        n->next = reversed;
        if (reversed != nullptr) reversed->prev = n;
        reversed = n;
        n = following;
    }
    nodes_ = reversed;
    // Only the leaving lists are reversed; the entering lists stay newest first.
    for (LayeredNode* n = nodes_; n != nullptr; n = n->next) {
        LayeredEdge* out = nullptr;
        for (LayeredEdge* e = n->firstOut; e != nullptr;) {
            LayeredEdge* following = e->outNext;
            e->outPrev = nullptr;
            e->outNext = out;
            if (out != nullptr) out->outPrev = e;
            out = e;
            e = following;
        }
        n->firstOut = out;
        // Layers are rows inside; orientation 1 turns them into columns, so width and height swap.
        if (orientation_ == 1) std::swap(n->width, n->height);
    }
    LayeredStages::AssignLayers(*this);
    if (stopAfter == LayeredPhase::Layering) return;
    LayeredStages::ReduceCrossings(*this);
    if (stopAfter == LayeredPhase::Ordering) return;
    LayeredStages::AssignCoordinates(*this);
    if (stopAfter == LayeredPhase::Coordinates) return;
    // Normalise: the box of all node boxes starts at (0, 0).
    int mx = INT_MAX, my = INT_MAX;
    // Dummies count too. A node at x 10 with width 5 has its left edge at 10 - 2 = 8.
    for (LayeredNode* n = nodes_; n != nullptr; n = n->next) {
        mx = std::min(mx, n->x - n->width / 2);
        my = std::min(my, n->y - n->height / 2);
    }
    for (LayeredNode* n = nodes_; n != nullptr; n = n->next) {
        n->x -= mx;
        n->y -= my;
    }
}

// Computed once, at the first query, and kept from then on, so that query must come after the run.
void LayeredLayout::computeBox() {
    if (boxDone_) return;
    boxDone_ = true;
    right_ = bottom_ = 0;
    bool any = false;
    for (LayeredNode* n = nodes_; n != nullptr; n = n->next) {
        // Not x + width / 2, which loses a unit for odd widths: x 10 and width 5 give 10 - 2 + 5 =
        // 13, not 12.
        const int r = n->x - n->width / 2 + n->width;
        const int d = n->y - n->height / 2 + n->height;
        // The first node sets the edge outright, because in a run stopped before normalising all
        // edges may be negative and 0 would win wrongly.
        right_ = any ? std::max(right_, r) : r;
        bottom_ = any ? std::max(bottom_, d) : d;
        any = true;
    }
}

// With right_ 100, a node at (30, 20) comes out at (80, 30): small y, where the sinks lie, ends up
// on the right.
void LayeredLayout::nodePosition(uint32_t key, int* x, int* y) {
    computeBox();
    LayeredNode* n = nodeOfKey(key);
    *x = n != nullptr ? right_ - n->y : 0;
    *y = n != nullptr ? n->x : 0;
}

// Old y from 0 to bottom_ becomes x from right_ down to right_ - bottom_, and old x becomes y.
// With right_ 100 and bottom_ 60 the box is (40, 0, 100, 100).
void LayeredLayout::boundingBox(int* xMin, int* yMin, int* xMax, int* yMax) {
    computeBox();
    *xMin = right_ - bottom_;
    *yMin = 0;
    *xMax = right_;
    *yMax = right_;
}
