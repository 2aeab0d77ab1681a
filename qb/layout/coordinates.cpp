// AssignCoordinates(g): the integer centre (x, y) of every node in the internal frame (layers are
// rows). y: one row per layer from the layer heights and a gap. x: each layer packed, vertical
// segments (a real node, or a chain of dummies) compacted to the left, clusters of touching segments
// moved toward their neighbours in passes of four directions (systematic, then drawn from a generator
// seeded the same at every run), segments balanced and chain ends aligned, then dummy chains
// straightened between their real ends.
// In: the ordered layers of ReduceCrossings. Out: unit U, gap G, x and y of every node; the segments
// stay in the engine until it is destroyed.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "layout/layered_int.h"

struct SegmentCluster {
    LayeredSegment* members;
    LayeredSegment* membersTail;
    double sum;
    int count;
    double mean() const { return count == 0 ? 0.0 : sum / count; }
};

namespace {

using Stages = LayeredStages;

// The directions of the cluster passes after the first four: a linear congruential generator of our
// own, seeded with 237 at every run, so every machine draws the same directions.
class DirectionGenerator {
public:
    int next() {
        state_ = state_ * 1103515245u + 12345u;
        return static_cast<int>((state_ >> 16) & 0x7fff);
    }
private:
    uint32_t state_ = 237;
};

struct Coordinates {
    LayeredLayout& g;
    int layers;
    int U = 0;

    explicit Coordinates(LayeredLayout& layout) : g(layout), layers(layout.layerCount()) {}

    LayeredNode** row(int l) { return Stages::Layers(g)[l]; }
    int size(int l) { return g.layerSize(l); }
    int sep(const LayeredNode* n) const { return n->dummy ? U / 4 : U / 2; }
    int minDistance(const LayeredNode* a, const LayeredNode* b) const {
        return a->width / 2 + sep(a) + b->width / 2 + sep(b);
    }
    LayeredNode* leftOf(const LayeredNode* n) { return n->index > 0 ? row(n->layer)[n->index - 1] : nullptr; }
    LayeredNode* rightOf(const LayeredNode* n) {
        return n->index + 1 < size(n->layer) ? row(n->layer)[n->index + 1] : nullptr;
    }
    // The nodes of a segment, top to bottom.
    template <class F>
    void forNodes(LayeredSegment* s, F f) {
        for (LayeredNode* n = s->first;; n = n->firstOut->to) {
            f(n);
            if (n == s->last) break;
        }
    }

    void layerRows() {
        std::vector<int> h(layers, 0);
        std::vector<bool> real(layers, false);
        long long sum = 0;
        for (int l = 0; l < layers; ++l) {
            for (int i = 0; i < size(l); ++i) {
                h[l] = std::max(h[l], row(l)[i]->height);
                real[l] = real[l] || !row(l)[i]->dummy;
            }
            sum += h[l];
        }
        int G = static_cast<int>(sum / layers);
        if (G < 2) G = 2;
        G += G / 2;
        if (G % 2 != 0) ++G;
        Stages::Gap(g) = G;
        std::vector<int> y(layers + 1, 0);
        for (int l = 0; l < layers; ++l) y[l + 1] = y[l] + h[l] + (real[l] ? G : std::max(1, G / 3));
        for (int l = 0; l < layers; ++l)
            for (int i = 0; i < size(l); ++i)
                row(l)[i]->y = real[l] || l == 0 ? y[l] : (y[l - 1] + y[l + 1]) / 2;
    }

    void unit() {
        long long sum = 0, count = 0;
        for (LayeredNode* n = Stages::Nodes(g); n != nullptr; n = n->next)
            if (!n->dummy) {
                sum += n->width;
                ++count;
            }
        U = count == 0 ? 0 : static_cast<int>(sum / count);
        if (U % 2 != 0) ++U;
        Stages::Unit(g) = U;
    }

    void makeSegments() {
        LayeredSegment* tail = nullptr;
        uint32_t id = 0;
        for (LayeredNode* n = Stages::Nodes(g); n != nullptr; n = n->next) n->segment = nullptr;
        for (int l = layers - 1; l >= 0; --l)
            for (int i = 0; i < size(l); ++i) {
                LayeredNode* n = row(l)[i];
                if (n->segment != nullptr) continue;
                auto* s = static_cast<LayeredSegment*>(LayeredSegmentPool()->allocate());
                std::memset(s, 0, sizeof *s);
                s->id = ++id;
                s->rightNeighbours = new IntHashSet();
                s->leftNeighbours = new IntHashSet();
                s->first = s->last = n;
                n->segment = s;
                if (n->dummy)
                    while (s->last->firstOut != nullptr && s->last->firstOut->to->dummy) {
                        s->last = s->last->firstOut->to;
                        s->last->segment = s;
                    }
                s->prev = tail;
                if (tail != nullptr) tail->next = s;
                else Stages::Segments(g) = s;
                tail = s;
            }
        for (int l = layers - 1; l >= 0; --l) {
            for (int i = 0; i + 1 < size(l); ++i) {
                LayeredSegment* v = row(l)[i + 1]->segment;
                row(l)[i]->segment->rightNeighbours->insert(v->id, v);
            }
            for (int i = size(l) - 1; i >= 1; --i) {
                LayeredSegment* u = row(l)[i - 1]->segment;
                row(l)[i]->segment->leftNeighbours->insert(u->id, u);
            }
        }
        // Segment order: depth first over right neighbours, each segment put at the head when its
        // walk ends, so a segment comes before the segments to its right.
        LayeredSegment*& order = Stages::Order(g);
        order = nullptr;
        for (LayeredSegment* start = Stages::Segments(g); start != nullptr; start = start->next) {
            if (start->mark) continue;
            start->mark = true;
            start->walkParent = nullptr;
            start->walkCursor = start->rightNeighbours->first();
            LayeredSegment* cur = start;
            while (cur != nullptr) {
                IntHashEntry* e = cur->walkCursor;
                if (e == nullptr) {
                    cur->orderNext = order;
                    order = cur;
                    cur = cur->walkParent;
                    continue;
                }
                cur->walkCursor = IntHashSet::next(e);
                auto* t = static_cast<LayeredSegment*>(e->value);
                if (t->mark) continue;
                t->mark = true;
                t->walkParent = cur;
                t->walkCursor = t->rightNeighbours->first();
                cur = t;
            }
        }
    }

    void pushRight(LayeredNode* n) {
        for (LayeredNode* r = rightOf(n); r != nullptr; n = r, r = rightOf(r)) {
            const int need = n->x + minDistance(n, r);
            if (r->x >= need) break;
            r->x = need;
        }
    }

    void packAndCompact() {
        for (int l = 0; l < layers; ++l)
            for (int i = 0; i < size(l); ++i) {
                LayeredNode* n = row(l)[i];
                n->x = i == 0 ? 0 : row(l)[i - 1]->x + minDistance(row(l)[i - 1], n);
            }
        for (LayeredSegment* s = Stages::Order(g); s != nullptr; s = s->orderNext) {
            int x = 0;
            forNodes(s, [&](LayeredNode* n) {
                LayeredNode* left = leftOf(n);
                x = std::max(x, left == nullptr ? 0 : left->x + minDistance(left, n));
            });
            forNodes(s, [&](LayeredNode* n) { n->x = x; });
            forNodes(s, [&](LayeredNode* n) { pushRight(n); });
        }
    }

    void bounds(LayeredSegment* s) {
        const LayeredNode* f = s->first;
        s->leftBound = f->x - f->width / 2 - sep(f);
        s->rightBound = f->x + f->width / 2 + sep(f);
    }

    void move(LayeredSegment* s, int d) {
        s->leftBound += d;
        s->rightBound += d;
        s->first->x += d;
        if (s->last != s->first) s->last->x += d;
    }

    std::vector<LayeredSegment*> orderVector() {
        std::vector<LayeredSegment*> v;
        for (LayeredSegment* s = Stages::Order(g); s != nullptr; s = s->orderNext) v.push_back(s);
        return v;
    }

    template <class F>
    static void forSet(IntHashSet* set, F f) {
        for (IntHashEntry* e = set->first(); e != nullptr; e = IntHashSet::next(e)) f(static_cast<LayeredSegment*>(e->value));
    }

    // One repetition of a cluster pass; true when a cluster moved.
    bool clusterStep(std::vector<LayeredSegment*>& order, bool upper, bool right, std::vector<SegmentCluster>& clusters) {
        clusters.assign(order.size(), SegmentCluster{});
        for (size_t i = 0; i < order.size(); ++i) {
            LayeredSegment* s = order[i];
            bounds(s);
            long long sum = 0;
            int count = 0;
            if (upper) {
                for (LayeredEdge* e = s->first->firstIn; e != nullptr; e = e->inNext, ++count) sum += e->from->x - s->first->x;
            } else {
                for (LayeredEdge* e = s->last->firstOut; e != nullptr; e = e->outNext, ++count) sum += e->to->x - s->last->x;
            }
            s->shift = count == 0 ? 0.0 : static_cast<double>(sum / count);
            SegmentCluster& c = clusters[i];
            c = SegmentCluster{s, s, s->shift, 1};
            s->cluster = &c;
            s->clusterNext = nullptr;
        }
        for (bool merged = true; merged;) {
            merged = false;
            for (LayeredSegment* s : order)
                forSet(right ? s->rightNeighbours : s->leftNeighbours, [&](LayeredSegment* t) {
                    if (t->cluster == s->cluster) return;
                    LayeredSegment* l = right ? s : t;
                    LayeredSegment* r = right ? t : s;
                    if (l->rightBound != r->leftBound || l->cluster->mean() < r->cluster->mean()) return;
                    SegmentCluster* into = s->cluster;
                    SegmentCluster* from = t->cluster;
                    for (LayeredSegment* m = from->members; m != nullptr; m = m->clusterNext) m->cluster = into;
                    into->membersTail->clusterNext = from->members;
                    into->membersTail = from->membersTail;
                    into->sum += from->sum;
                    into->count += from->count;
                    *from = SegmentCluster{};
                    merged = true;
                });
        }
        bool moved = false;
        for (size_t i = clusters.size(); i-- > 0;) {
            SegmentCluster& c = clusters[i];
            if (c.count == 0) continue;
            double m = c.mean();
            if (m == 0.0 || (right ? m <= 0.0 : m >= 0.0)) continue;
            bool stay = false;
            for (LayeredSegment* s = c.members; s != nullptr && !stay; s = s->clusterNext)
                forSet(right ? s->rightNeighbours : s->leftNeighbours, [&](LayeredSegment* t) {
                    if (stay || t->cluster == &c) return;
                    if (right) {
                        const double room = t->leftBound - s->rightBound;
                        if (m > room) m = room;
                        if (m <= 1.0) stay = true;
                    } else {
                        const double room = t->rightBound - s->leftBound;
                        if (room > m) m = room;
                        if (m >= -1.0) stay = true;
                    }
                });
            if (stay || (right ? m <= 1.0 : m >= -1.0)) continue;
            const int d = static_cast<int>(std::trunc(m));
            for (LayeredSegment* s = c.members; s != nullptr; s = s->clusterNext) move(s, d);
            moved = true;
        }
        return moved;
    }

    void clusterPasses() {
        DirectionGenerator random;
        std::vector<SegmentCluster> clusters;
        std::vector<LayeredSegment*> order = orderVector();
        int lastMoving = 0;
        for (int k = 0;; ++k) {
            const int r = k < 4 ? k : random.next();
            const bool upper = (r & 1) != 0;
            const bool right = (r & 2) != 0;
            std::vector<LayeredSegment*> current = order;
            if (right) std::reverse(current.begin(), current.end());
            while (clusterStep(current, upper, right, clusters)) lastMoving = k;
            if (k >= 3 && (k + 1) - lastMoving >= 4) break;
        }
        for (LayeredSegment* s : order) s->cluster = nullptr;
    }

    void balance(std::vector<LayeredSegment*>& order) {
        for (int pass = 0; pass < 2 * layers; ++pass) {
            bool moved = false;
            for (LayeredSegment* s : order) {
                long long sum = 0;
                int count = 0;
                for (LayeredEdge* e = s->first->firstIn; e != nullptr; e = e->inNext, ++count) sum += e->from->x;
                for (LayeredEdge* e = s->last->firstOut; e != nullptr; e = e->outNext, ++count) sum += e->to->x;
                int t = count == 0 ? 0 : static_cast<int>(sum / count);
                const int x = s->first->x;
                bool stay = false;
                if (t < x) {
                    forSet(s->leftNeighbours, [&](LayeredSegment* n) {
                        const int b = n->rightBound - s->leftBound + x;
                        if (b == x) stay = true;
                        else t = std::max(t, b);
                    });
                } else if (t > x) {
                    forSet(s->rightNeighbours, [&](LayeredSegment* n) {
                        const int b = n->leftBound - s->rightBound + x;
                        if (b == x) stay = true;
                        else t = std::min(t, b);
                    });
                }
                if (!stay && t != x) {
                    move(s, t - x);
                    moved = true;
                }
            }
            std::reverse(order.begin(), order.end());
            if (!moved) break;
        }
    }

    // Chain ends: a dummy chain moves to the x of the real node above its top (tops) or below its
    // bottom, when its neighbours leave room.
    void alignChainEnds(std::vector<LayeredSegment*>& order, bool tops) {
        for (bool moved = true; moved;) {
            moved = false;
            for (LayeredSegment* s : order) {
                if (!s->first->dummy) continue;
                const int t = tops ? s->first->firstIn->from->x : s->last->firstOut->to->x;
                const int x = s->first->x;
                if (t == x) continue;
                bool refused = false;
                if (x > t) {
                    forSet(s->leftNeighbours, [&](LayeredSegment* n) {
                        if (n->rightBound - s->leftBound + x >= t) refused = true;
                    });
                } else {
                    forSet(s->rightNeighbours, [&](LayeredSegment* n) {
                        if (n->leftBound - s->rightBound + x <= t) refused = true;
                    });
                }
                if (refused) continue;
                move(s, t - x);
                moved = true;
            }
            std::reverse(order.begin(), order.end());
        }
    }

    void straightenChains() {
        for (bool changed = true; changed;) {
            changed = false;
            for (LayeredSegment* s = Stages::Segments(g); s != nullptr; s = s->next) {
                if (!s->first->dummy) continue;
                const LayeredNode* a = s->first->firstIn->from;
                const LayeredNode* b = s->last->firstOut->to;
                const double slope = static_cast<double>(b->x - a->x) / (a->layer - b->layer);
                bool blocked = false, off = false;
                int k = 1;
                forNodes(s, [&](LayeredNode* n) {
                    const int ideal = static_cast<int>(std::trunc(k * slope + a->x));
                    ++k;
                    if (ideal == n->x) return;
                    off = true;
                    if (ideal < n->x) {
                        if (LayeredNode* u = leftOf(n); u != nullptr && u->x + u->width / 2 + sep(u) > ideal - n->width / 2 - sep(n))
                            blocked = true;
                    } else {
                        if (LayeredNode* u = rightOf(n); u != nullptr && u->x - u->width / 2 - sep(u) < ideal + n->width / 2 + sep(n))
                            blocked = true;
                    }
                });
                if (blocked || !off) continue;
                k = 1;
                forNodes(s, [&](LayeredNode* n) { n->x = static_cast<int>(std::trunc(k++ * slope + a->x)); });
                changed = true;
            }
        }
    }
};

}  // namespace

void LayeredStages::FreeSegments(LayeredLayout& g) {
    for (LayeredSegment* s = Segments(g); s != nullptr;) {
        LayeredSegment* following = s->next;
        delete s->rightNeighbours;
        delete s->leftNeighbours;
        LayeredSegmentPool()->free(s);
        s = following;
    }
    Segments(g) = nullptr;
    Order(g) = nullptr;
}

void LayeredStages::AssignCoordinates(LayeredLayout& g) {
    if (g.layerCount() == 0) return;
    FreeSegments(g);
    Coordinates c(g);
    c.layerRows();
    c.unit();
    c.makeSegments();
    c.packAndCompact();
    c.clusterPasses();
    std::vector<LayeredSegment*> order = c.orderVector();
    c.balance(order);
    c.alignChainEnds(order, true);
    c.alignChainEnds(order, false);
    for (LayeredSegment* s = Segments(g); s != nullptr; s = s->next) c.forNodes(s, [s](LayeredNode* n) { n->x = s->first->x; });
    c.straightenChains();
}
