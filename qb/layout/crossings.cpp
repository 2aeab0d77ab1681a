// ReduceCrossings(g): reorder the nodes inside each layer to reduce edge crossings: median sweeps,
// barycentre sweeps over both sides, a partition by pairwise crossing counts, adjacent exchanges for
// small layers, final median sweeps, then clean-up of nodes at the ends of edges, of trailing sinks
// and of crossed dummy chains.
// In: the layers of AssignLayers (every edge from layer k + 1 to layer k). Out: the same layers in a
// new order, each node's index its place; nothing else changes.
#include <algorithm>
#include <vector>

#include "layout/layered_int.h"

namespace {

using Stages = LayeredStages;

enum class Side { Upper, Lower, Both };

struct Crossings {
    LayeredLayout& g;
    int layers;
    int widest = 0;
    int passes;
    std::vector<int> matrix;  // widest x widest, only when widest < 1000
    bool hasMatrix = false;

    explicit Crossings(LayeredLayout& layout) : g(layout), layers(layout.layerCount()), passes(4 * layers) {
        for (int l = 0; l < layers; ++l) widest = std::max(widest, g.layerSize(l));
        if (widest < 1000) {
            matrix.assign(static_cast<size_t>(widest) * widest, 0);
            hasMatrix = true;
        }
    }

    LayeredNode** row(int l) { return Stages::Layers(g)[l]; }
    int size(int l) { return g.layerSize(l); }
    int& C(const LayeredNode* a, const LayeredNode* b) {
        return matrix[static_cast<size_t>(a->matrixIndex) * widest + b->matrixIndex];
    }

    static void Neighbours(const LayeredNode* n, Side side, std::vector<int>& out) {
        out.clear();
        if (side != Side::Lower)
            for (LayeredEdge* e = n->firstIn; e != nullptr; e = e->inNext) out.push_back(e->from->index);
        if (side != Side::Upper)
            for (LayeredEdge* e = n->firstOut; e != nullptr; e = e->outNext) out.push_back(e->to->index);
    }

    // Keys of one layer, then a stable sort on them; true when an index changed.
    bool SortLayer(int l, Side side, bool barycentre, double e) {
        const int n = size(l);
        LayeredNode** nodes = row(l);
        std::vector<int> nb;
        for (int i = 0; i < n; ++i) {
            LayeredNode* v = nodes[i];
            Neighbours(v, side, nb);
            double mean = 0.0;
            for (int k : nb) mean += k;
            if (!nb.empty()) mean /= static_cast<double>(nb.size());
            v->secondaryKey = i * (e / n) + mean;
            if (barycentre || nb.empty()) {
                v->medianKey = 0.0;
            } else {
                std::sort(nb.begin(), nb.end());
                v->medianKey = nb[nb.size() / 2] + (nb.size() % 2 == 0 ? 0.00001 : 0.0);
            }
        }
        std::stable_sort(nodes, nodes + n, [](const LayeredNode* a, const LayeredNode* b) {
            if (a->medianKey != b->medianKey) return a->medianKey < b->medianKey;
            return a->secondaryKey < b->secondaryKey;
        });
        return Renumber(l);
    }

    bool Renumber(int l) {
        bool changed = false;
        LayeredNode** nodes = row(l);
        for (int i = 0; i < size(l); ++i)
            if (nodes[i]->index != i) {
                nodes[i]->index = i;
                changed = true;
            }
        return changed;
    }

    // The crossing counts of every pair of the layer's nodes on one side.
    void FillMatrix(int l, Side side) {
        const int n = size(l);
        LayeredNode** nodes = row(l);
        for (int i = 0; i < n; ++i) nodes[i]->matrixIndex = i;
        std::vector<std::vector<int>> nb(n);
        for (int i = 0; i < n; ++i) Neighbours(nodes[i], side, nb[i]);
        for (int a = 0; a < n; ++a)
            for (int b = 0; b < n; ++b) {
                int c = 0;
                if (a != b)
                    for (int x : nb[a])
                        for (int y : nb[b])
                            if (y < x) ++c;
                matrix[static_cast<size_t>(a) * widest + b] = c;
            }
    }

    bool Partition(int l, int lo, int hi) {
        if (hi - lo < 2) return false;
        LayeredNode** nodes = row(l);
        LayeredNode* p = nodes[(lo + hi) / 2];
        std::vector<LayeredNode*> left, right;
        for (int i = lo; i <= hi; ++i) {
            LayeredNode* x = nodes[i];
            if (x == p) continue;
            (C(x, p) <= C(p, x) ? left : right).push_back(x);
        }
        int k = lo;
        for (LayeredNode* x : left) nodes[k++] = x;
        nodes[k++] = p;
        for (LayeredNode* x : right) nodes[k++] = x;
        bool changed = false;
        for (int i = lo; i <= hi; ++i)
            if (nodes[i]->index != i) {
                nodes[i]->index = i;
                changed = true;
            }
        const int mid = lo + static_cast<int>(left.size());
        changed |= Partition(l, lo, mid - 1);
        changed |= Partition(l, mid + 1, hi);
        return changed;
    }

    void Swap(int l, int i, int j) {
        LayeredNode** nodes = row(l);
        std::swap(nodes[i], nodes[j]);
        nodes[i]->index = i;
        nodes[j]->index = j;
    }

    // Adjacent exchanges from the right end, repeated until a scan swaps nothing; only nodes that
    // pass the filter are moved forward.
    template <class Filter>
    bool Exchange(int l, Filter allowed) {
        bool changed = false;
        LayeredNode** nodes = row(l);
        for (bool swapped = true; swapped;) {
            swapped = false;
            for (int i = size(l) - 2; i >= 0; --i)
                if (allowed(nodes[i]) && C(nodes[i], nodes[i + 1]) > C(nodes[i + 1], nodes[i])) {
                    Swap(l, i, i + 1);
                    swapped = changed = true;
                }
        }
        return changed;
    }

    // A sweep down (upper sides, layers L - 2 .. 0) or up (lower sides, from layer `from`).
    template <class Step>
    bool Down(Step step) {
        bool changed = false;
        for (int l = layers - 2; l >= 0; --l) changed |= step(l, Side::Upper);
        return changed;
    }
    template <class Step>
    bool Up(int from, Step step) {
        bool changed = false;
        for (int l = from; l < layers; ++l) changed |= step(l, Side::Lower);
        return changed;
    }

    void MedianSweeps(bool upFirst) {
        auto sort = [this](int l, Side s) { return SortLayer(l, s, false, 0.00001); };
        for (int k = 0; k < passes; ++k) {
            bool changed;
            if (upFirst) {
                changed = Up(0, sort);
                changed |= Down(sort);
            } else {
                changed = Down(sort);
                changed |= Up(0, sort);
            }
            if (!changed) break;
        }
    }

    void BarycentreSweeps() {
        auto sort = [this](int l, Side) { return SortLayer(l, Side::Both, true, 0.0001); };
        for (int k = 0; k < passes; ++k) {
            bool changed = Down(sort);
            changed |= Up(0, sort);
            if (!changed) break;
        }
    }

    void PartitionSweeps() {
        auto part = [this](int l, Side s) {
            FillMatrix(l, s);
            return Partition(l, 0, size(l) - 1);
        };
        for (int k = 0; k < passes; ++k) {
            bool changed = Down(part);
            changed |= Up(1, part);
            if (!changed) break;
        }
    }

    void ExchangeSweeps() {
        auto exchange = [this](int l, Side s) {
            FillMatrix(l, s);
            return Exchange(l, [](const LayeredNode*) { return true; });
        };
        for (int k = 0; k < passes; ++k) {
            bool changed = Down(exchange);
            changed |= Up(1, exchange);
            if (!changed) break;
        }
    }

    void EndNodes() {
        for (int l = 0; l < layers; ++l) {
            if (size(l) < 2) continue;
            LayeredNode** nodes = row(l);
            auto any = [&](auto test) {
                for (int i = 0; i < size(l); ++i)
                    if (test(nodes[i])) return true;
                return false;
            };
            auto noLeaving = [](const LayeredNode* n) { return n->firstOut == nullptr; };
            auto noEntering = [](const LayeredNode* n) { return n->firstIn == nullptr; };
            if (l != layers - 1 && any(noLeaving)) {
                FillMatrix(l, Side::Upper);
                Exchange(l, noLeaving);
            }
            if (l != 0 && any(noEntering)) {
                FillMatrix(l, Side::Lower);
                Exchange(l, noEntering);
            }
        }
    }

    // Each layer is a linked list over the places the nodes had when the stage began, so a move to
    // the end costs nothing and the pass stays linear. Two sinks hanging off one last node trade
    // places on every pass and come back to the same order; a pass that ends in the order it began
    // with would repeat forever, so the passes stop there as they do after a pass without moves.
    void TrailingSinks() {
        std::vector<std::vector<LayeredNode*>> start(layers);
        std::vector<std::vector<int>> next(layers), prev(layers);
        std::vector<int> head(layers), tail(layers);
        for (int l = 0; l < layers; ++l) {
            const int n = size(l);
            start[l].assign(row(l), row(l) + n);
            next[l].resize(n);
            prev[l].resize(n);
            for (int i = 0; i < n; ++i) {
                next[l][i] = i + 1 < n ? i + 1 : -1;
                prev[l][i] = i - 1;
            }
            head[l] = n > 0 ? 0 : -1;
            tail[l] = n - 1;
        }
        auto arrangement = [&](std::vector<int>& out) {
            out.clear();
            for (int l = 0; l < layers; ++l)
                for (int i = head[l]; i >= 0; i = next[l][i]) out.push_back(i);
        };
        std::vector<int> before, after;
        arrangement(before);
        for (int pass = 0; pass < widest; ++pass) {
            bool changed = false;
            for (LayeredNode* v = Stages::Nodes(g); v != nullptr; v = v->next) {
                if (v->firstIn == nullptr || v->firstIn->inNext != nullptr || v->firstOut != nullptr) continue;
                const LayeredNode* u = v->firstIn->from;
                const int l = v->layer, i = v->index;
                if (u->index != tail[u->layer] || i == tail[l]) continue;
                // Unlink (v is not the last) and append.
                if (prev[l][i] >= 0) next[l][prev[l][i]] = next[l][i];
                else head[l] = next[l][i];
                prev[l][next[l][i]] = prev[l][i];
                prev[l][i] = tail[l];
                next[l][i] = -1;
                next[l][tail[l]] = i;
                tail[l] = i;
                changed = true;
            }
            if (!changed) break;
            arrangement(after);
            if (after == before) break;
            std::swap(before, after);
        }
        for (int l = 0; l < layers; ++l) {
            int k = 0;
            for (int i = head[l]; i >= 0; i = next[l][i]) row(l)[k++] = start[l][i];
        }
        for (int l = 0; l < layers; ++l) Renumber(l);
    }

    static bool IsChain(const LayeredNode* n) {
        return n->firstIn != nullptr && n->firstIn->inNext == nullptr && n->firstOut != nullptr &&
               n->firstOut->outNext == nullptr;
    }

    void CrossedChains() {
        // Every exchange removes a crossing of the two chains at one end without adding one at the
        // other, so the repetitions end; the bound only guards against a layer order that loops.
        const long limit = static_cast<long>(passes) * (widest + 1) + 1;
        std::vector<std::pair<LayeredNode*, LayeredNode*>> walked;
        for (long rep = 0; rep < limit; ++rep) {
            bool changed = false;
            for (int l = layers - 1; l >= 1; --l)
                for (int i = size(l) - 2; i >= 0; --i) {
                    LayeredNode* a = row(l)[i];
                    LayeredNode* b = row(l)[i + 1];
                    if (!IsChain(a) || !IsChain(b) || a->firstOut->to->index <= b->firstOut->to->index) continue;
                    walked.assign(1, {a, b});
                    bool swap = false;
                    for (;;) {
                        LayeredNode* ua = walked.back().first->firstIn->from;
                        LayeredNode* ub = walked.back().second->firstIn->from;
                        if (ua == ub) {
                            swap = true;
                            break;
                        }
                        if (ua->index > ub->index) {
                            swap = true;
                            break;
                        }
                        if (!IsChain(ua) || !IsChain(ub)) break;
                        walked.push_back({ua, ub});
                    }
                    if (!swap) continue;
                    for (auto& [x, y] : walked) {
                        const int lx = x->layer, ix = x->index, iy = y->index;
                        row(lx)[ix] = y;
                        row(lx)[iy] = x;
                        x->index = iy;
                        y->index = ix;
                    }
                    changed = true;
                }
            if (!changed) break;
        }
    }
};

}  // namespace

void LayeredStages::ReduceCrossings(LayeredLayout& g) {
    if (g.layerCount() == 0) return;
    Crossings c(g);
    c.MedianSweeps(false);
    c.BarycentreSweeps();
    if (c.hasMatrix) c.PartitionSweeps();
    if (c.hasMatrix && c.widest < 20) c.ExchangeSweeps();
    c.MedianSweeps(true);
    if (c.hasMatrix) c.EndNodes();
    c.TrailingSinks();
    c.CrossedChains();
}

bool LayeredStages::PartitionLayer(LayeredLayout& g, int layer, bool upperSide) {
    Crossings c(g);
    if (!c.hasMatrix) return false;
    c.FillMatrix(layer, upperSide ? Side::Upper : Side::Lower);
    return c.Partition(layer, 0, g.layerSize(layer) - 1);
}

bool LayeredStages::ExchangeLayer(LayeredLayout& g, int layer, bool upperSide) {
    Crossings c(g);
    if (!c.hasMatrix) return false;
    c.FillMatrix(layer, upperSide ? Side::Upper : Side::Lower);
    return c.Exchange(layer, [](const LayeredNode*) { return true; });
}
