// AssignLayers(g): make the graph acyclic, split parallel edges, put every node on the layer of its
// longest path to a sink (layer 0), even the layers out when there are at least five, split every
// edge that spans more than one layer into a chain of dummies and build the per-layer arrays.
// In: real nodes and their leaving lists in the order they were added. Out: every edge runs from
// layer k + 1 to layer k; layer arrays in node list order; dummies at the head of the node list.
#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "layout/layered_int.h"

namespace {

using Stages = LayeredStages;

// A dummy for an edge whose lower end is lower: width 2, height 0, at the head of the node list.
LayeredNode* NewDummy(LayeredLayout& g, LayeredNode* lower) {
    LayeredNode* d = NewLayeredNode();
    d->dummy = true;
    d->width = 2;
    d->height = 0;
    d->key = lower->key;
    Stages::AddNode(g, d);
    return d;
}

// The edge now ends at a new dummy, and a new edge runs from the dummy to the old end.
LayeredNode* SplitEdge(LayeredLayout& g, LayeredEdge* e) {
    LayeredNode* target = e->to;
    LayeredNode* d = NewDummy(g, target);
    UnlinkEntering(e);
    e->to = d;
    PushEntering(d, e);
    NewLayeredEdge(d, target);
    return d;
}

void BreakCycles(LayeredLayout& g) {
    std::vector<LayeredNode*> order;
    for (LayeredNode* n = Stages::Nodes(g); n != nullptr; n = n->next) {
        n->visit = 0;
        n->inCount = n->outCount = 0;
        for (LayeredEdge* e = n->firstOut; e != nullptr; e = e->outNext) ++n->outCount;
        for (LayeredEdge* e = n->firstIn; e != nullptr; e = e->inNext) ++n->inCount;
        order.push_back(n);
    }
    // Walks start at nodes with few entering edges and, among those, many leaving edges.
    std::stable_sort(order.begin(), order.end(), [](const LayeredNode* a, const LayeredNode* b) {
        if (a->inCount != b->inCount) return a->inCount < b->inCount;
        return a->outCount > b->outCount;
    });
    for (LayeredNode* start : order) {
        if (start->visit != 0) continue;
        start->visit = 1;
        start->parent = nullptr;
        start->cursor = start->firstOut;
        LayeredNode* cur = start;
        while (cur != nullptr) {
            LayeredEdge* e = cur->cursor;
            if (e == nullptr) {
                cur->visit = 2;
                cur = cur->parent;
                continue;
            }
            cur->cursor = e->outNext;
            LayeredNode* t = e->to;
            if (t->visit == 0) {
                t->visit = 1;
                t->parent = cur;
                t->cursor = t->firstOut;
                cur = t;
            } else if (t->visit == 1) {  // closes a cycle: turn it round
                UnlinkLeaving(e);
                UnlinkEntering(e);
                e->from = t;
                e->to = cur;
                PushLeaving(t, e);
                PushEntering(cur, e);
                e->reversed = !e->reversed;
            }
        }
    }
}

void SplitParallelEdges(LayeredLayout& g) {
    for (IntHashEntry* entry = Stages::Table(g).first(); entry != nullptr; entry = IntHashSet::next(entry)) {
        auto* v = static_cast<LayeredNode*>(entry->value);
        for (LayeredEdge* e = v->firstOut; e != nullptr; e = e->outNext) e->to->matrixIndex = 0;
        for (LayeredEdge* e = v->firstOut; e != nullptr; e = e->outNext) ++e->to->matrixIndex;
        for (LayeredEdge* e = v->firstOut; e != nullptr; e = e->outNext)
            if (!e->to->dummy && e->to->matrixIndex >= 2) SplitEdge(g, e);
    }
}

void LayerByLongestPath(LayeredLayout& g) {
    int& count = Stages::LayerCount(g);
    count = 0;
    for (LayeredNode* n = Stages::Nodes(g); n != nullptr; n = n->next) n->layer = -1;
    for (LayeredNode* start = Stages::Nodes(g); start != nullptr; start = start->next) {
        if (start->layer != -1) continue;
        start->layer = 0;
        start->parent = nullptr;
        start->cursor = start->firstOut;
        LayeredNode* cur = start;
        while (cur != nullptr) {
            LayeredEdge* e = cur->cursor;
            if (e == nullptr) {
                for (LayeredEdge* f = cur->firstOut; f != nullptr; f = f->outNext)
                    cur->layer = std::max(cur->layer, f->to->layer + 1);
                count = std::max(count, cur->layer + 1);
                cur = cur->parent;
                continue;
            }
            cur->cursor = e->outNext;
            LayeredNode* t = e->to;
            if (t->layer == -1) {
                t->layer = 0;
                t->parent = cur;
                t->cursor = t->firstOut;
                cur = t;
            }
        }
    }
}

void BalanceLayers(LayeredLayout& g, std::vector<int>& sizes) {
    const int layers = Stages::LayerCount(g);
    std::vector<LayeredNode*> list;
    for (LayeredNode* n = Stages::Nodes(g); n != nullptr; n = n->next) list.push_back(n);
    std::stable_sort(list.begin(), list.end(), [&sizes](const LayeredNode* a, const LayeredNode* b) {
        if (a->layer != b->layer) return a->layer > b->layer;
        return std::abs(a->index - sizes[a->layer] / 2) < std::abs(b->index - sizes[b->layer] / 2);
    });
    // The node list keeps this order for the dummies of long edges and the layer arrays.
    LayeredNode* head = nullptr;
    for (size_t i = list.size(); i-- > 0;) {
        list[i]->prev = nullptr;
        list[i]->next = head;
        if (head != nullptr) head->prev = list[i];
        head = list[i];
    }
    Stages::Nodes(g) = head;
    for (bool changed = true; changed;) {
        changed = false;
        for (LayeredNode* n : list) {
            int target = n->layer;
            if (n->firstIn != nullptr) {
                int m = INT32_MAX;
                for (LayeredEdge* e = n->firstIn; e != nullptr; e = e->inNext) m = std::min(m, e->from->layer);
                if (m - n->layer > 1) {
                    if (n->firstOut != nullptr) {
                        for (int l = n->layer + 1; l <= m - 1; ++l)
                            if (sizes[target] >= sizes[l]) target = l;
                    } else {
                        target = m - 1;
                    }
                }
            } else if (n->firstOut == nullptr) {
                target = layers - 1;
            }
            if (target != n->layer) {
                --sizes[n->layer];
                ++sizes[target];
                n->layer = target;
                changed = true;
            }
        }
    }
}

void SplitLongEdges(LayeredLayout& g) {
    std::vector<LayeredNode*> snapshot;
    for (LayeredNode* n = Stages::Nodes(g); n != nullptr; n = n->next) snapshot.push_back(n);
    for (LayeredNode* v : snapshot)
        for (LayeredEdge* e = v->firstOut; e != nullptr; e = e->outNext) {
            if (v->layer - e->to->layer <= 1) continue;
            LayeredEdge* part = e;
            int layer = v->layer - 1;
            while (true) {
                LayeredNode* d = SplitEdge(g, part);
                d->layer = layer;
                part = d->firstOut;  // the new edge from the dummy to the lower end
                if (layer - part->to->layer <= 1) break;
                --layer;
            }
        }
}

void BuildLayerArrays(LayeredLayout& g) {
    const int layers = Stages::LayerCount(g);
    int*& sizes = Stages::LayerSizes(g);
    LayeredNode***& arrays = Stages::Layers(g);
    sizes = static_cast<int*>(std::calloc(layers, sizeof(int)));
    arrays = static_cast<LayeredNode***>(std::calloc(layers, sizeof(LayeredNode**)));
    if (sizes == nullptr || arrays == nullptr) throw std::bad_alloc();
    for (LayeredNode* n = Stages::Nodes(g); n != nullptr; n = n->next) ++sizes[n->layer];
    for (int l = 0; l < layers; ++l) {
        arrays[l] = static_cast<LayeredNode**>(std::malloc(std::max(sizes[l], 1) * sizeof(LayeredNode*)));
        if (arrays[l] == nullptr) throw std::bad_alloc();
        sizes[l] = 0;
    }
    for (LayeredNode* n = Stages::Nodes(g); n != nullptr; n = n->next) {
        n->index = sizes[n->layer]++;
        arrays[n->layer][n->index] = n;
    }
}

}  // namespace

void LayeredStages::AssignLayers(LayeredLayout& g) {
    BreakCycles(g);
    SplitParallelEdges(g);
    LayerByLongestPath(g);
    std::vector<int> sizes(LayerCount(g), 0);
    for (LayeredNode* n = Nodes(g); n != nullptr; n = n->next) n->index = sizes[n->layer]++;
    if (LayerCount(g) >= 5) BalanceLayers(g, sizes);
    SplitLongEdges(g);
    BuildLayerArrays(g);
}
