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

// Limits that keep the stage linear in the size of the graph: every step below is a pass over the
// segments, repeated until nothing moves, and the number of repetitions needed otherwise grows with
// the width of the layers. Each pass keeps the separations whenever it stops, so a limit only
// leaves a cluster short of its target. At these limits the tiered benchmark graphs end as straight
// as with unbounded repetitions.
constexpr int kClusterPasses = 64;  // the four-direction passes (about 50 run before the stop rule ends them)
constexpr int kRepetitions = 8;     // repetitions of one cluster pass
constexpr int kMergeRounds = 4;     // merge rounds of one repetition
constexpr int kSweeps = 64;         // balancing, chain-end and straightening passes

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
        // A node's box is drawn from the x the turned frame reports (R - y, the left edge of a box in
        // the model) toward the sinks, so inside it reaches from its row's y back over its height
        // toward row 0. Each row therefore stands its own height beyond the row before it, plus the
        // gap: with the row before's height instead, a box taller than that row and the gap (a long
        // label, turned) would reach into it. Rows of one height are placed alike either way.
        std::vector<int> y(layers + 1, 0);
        for (int l = 0; l < layers; ++l) {
            const int next = l + 1 < layers ? h[l + 1] : 0;
            y[l + 1] = y[l] + next + (real[l] ? G : std::max(1, G / 3));
        }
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

    // The cluster passes work on flat copies of what they read: per segment (numbered by its place
    // in the segment order) its x, bounds and half extent, and its neighbour lists (upper neighbours
    // of its first node and lower neighbours of its last node as segment numbers, one per edge; the
    // right and left neighbour sets in their listing order). The neighbours' x is their segment's x,
    // since a pass moves only the first and the last node of a segment and an edge ends at one of
    // those. Clusters are numbered by the place of their first segment in the current order; merged
    // clusters are joined in a union-find forest whose root names the cluster holding the data, so a
    // merge costs no walk over members.
    struct Flat {
        std::vector<int> x, left, right, half;
        std::vector<int> upStart, up, downStart, down, rightStart, rightN, leftStart, leftN;
        // Per cluster: member list (head, tail, next member), sum of desired shifts, member count.
        std::vector<int> head, tail, nextMember, count, parent, rank, data, clusterOfSegment;
        std::vector<double> sum;

        double mean(int c) const { return count[c] == 0 ? 0.0 : sum[c] / count[c]; }
        int root(int c) {
            int r = c;
            while (parent[r] != r) r = parent[r];
            while (c != r) {
                const int up = parent[c];
                parent[c] = r;
                c = up;
            }
            return r;
        }
        int clusterOf(int segment) { return data[root(clusterOfSegment[segment])]; }
    };

    Flat flatten(const std::vector<LayeredSegment*>& order) {
        Flat f;
        const int n = static_cast<int>(order.size());
        std::vector<int> place(n + 1, 0);  // segment ids run from 1
        for (int i = 0; i < n; ++i) place[order[i]->id] = i;
        f.x.resize(n);
        f.half.resize(n);
        f.left.resize(n);
        f.right.resize(n);
        for (auto* v : {&f.upStart, &f.downStart, &f.rightStart, &f.leftStart}) v->reserve(n + 1);
        for (int i = 0; i < n; ++i) {
            LayeredSegment* s = order[i];
            const LayeredNode* first = s->first;
            f.x[i] = first->x;
            f.half[i] = first->width / 2 + sep(first);
            f.upStart.push_back(static_cast<int>(f.up.size()));
            for (LayeredEdge* e = s->first->firstIn; e != nullptr; e = e->inNext) f.up.push_back(place[e->from->segment->id]);
            f.downStart.push_back(static_cast<int>(f.down.size()));
            for (LayeredEdge* e = s->last->firstOut; e != nullptr; e = e->outNext) f.down.push_back(place[e->to->segment->id]);
            f.rightStart.push_back(static_cast<int>(f.rightN.size()));
            forSet(s->rightNeighbours, [&](LayeredSegment* t) { f.rightN.push_back(place[t->id]); });
            f.leftStart.push_back(static_cast<int>(f.leftN.size()));
            forSet(s->leftNeighbours, [&](LayeredSegment* t) { f.leftN.push_back(place[t->id]); });
        }
        f.upStart.push_back(static_cast<int>(f.up.size()));
        f.downStart.push_back(static_cast<int>(f.down.size()));
        f.rightStart.push_back(static_cast<int>(f.rightN.size()));
        f.leftStart.push_back(static_cast<int>(f.leftN.size()));
        for (auto* v : {&f.head, &f.tail, &f.nextMember, &f.count, &f.parent, &f.rank, &f.data, &f.clusterOfSegment})
            v->resize(n);
        f.sum.resize(n);
        return f;
    }

    // One repetition of a cluster pass; true when a cluster moved. Segment i of the current order is
    // segment i of the segment order, or segment n - 1 - i when the pass moves right.
    bool clusterStep(Flat& f, bool upper, bool right) {
        const int n = static_cast<int>(f.x.size());
        auto segment = [n, right](int i) { return right ? n - 1 - i : i; };
        for (int i = 0; i < n; ++i) {
            const int s = segment(i);
            f.left[s] = f.x[s] - f.half[s];
            f.right[s] = f.x[s] + f.half[s];
            long long total = 0;
            int count = 0;
            const std::vector<int>& start = upper ? f.upStart : f.downStart;
            const std::vector<int>& list = upper ? f.up : f.down;
            for (int k = start[s]; k < start[s + 1]; ++k, ++count) total += f.x[list[k]] - f.x[s];
            f.head[i] = f.tail[i] = s;
            f.nextMember[s] = -1;
            f.sum[i] = count == 0 ? 0.0 : static_cast<double>(total / count);
            f.count[i] = 1;
            f.parent[i] = i;
            f.rank[i] = 0;
            f.data[i] = i;
            f.clusterOfSegment[s] = i;
        }
        const std::vector<int>& sideStart = right ? f.rightStart : f.leftStart;
        const std::vector<int>& side = right ? f.rightN : f.leftN;
        bool merged = true;
        for (int round = 0; merged && round < kMergeRounds; ++round) {
            merged = false;
            for (int i = 0; i < n; ++i) {
                const int s = segment(i);
                for (int k = sideStart[s]; k < sideStart[s + 1]; ++k) {
                    const int t = side[k];
                    const int into = f.clusterOf(s);
                    const int from = f.clusterOf(t);
                    if (into == from) continue;
                    const int l = right ? s : t, r = right ? t : s;
                    const int lc = right ? into : from, rc = right ? from : into;
                    if (f.right[l] != f.left[r] || f.mean(lc) < f.mean(rc)) continue;
                    f.nextMember[f.tail[into]] = f.head[from];
                    f.tail[into] = f.tail[from];
                    f.sum[into] += f.sum[from];
                    f.count[into] += f.count[from];
                    f.head[from] = f.tail[from] = -1;
                    f.sum[from] = 0.0;
                    f.count[from] = 0;
                    int a = f.root(f.clusterOfSegment[s]);
                    int b = f.root(f.clusterOfSegment[t]);
                    if (f.rank[a] < f.rank[b]) std::swap(a, b);
                    f.parent[b] = a;
                    if (f.rank[a] == f.rank[b]) ++f.rank[a];
                    f.data[a] = into;
                    merged = true;
                }
            }
        }
        // The cluster at the front of the move goes first, so the room it leaves behind is open to
        // the clusters following it in the same repetition.
        bool moved = false;
        for (int c = 0; c < n; ++c) {
            if (f.count[c] == 0) continue;
            double m = f.mean(c);
            if (m == 0.0 || (right ? m <= 0.0 : m >= 0.0)) continue;
            bool stay = false;
            for (int s = f.head[c]; s >= 0 && !stay; s = f.nextMember[s])
                for (int k = sideStart[s]; k < sideStart[s + 1] && !stay; ++k) {
                    const int t = side[k];
                    if (f.clusterOf(t) == c) continue;
                    if (right) {
                        const double room = f.left[t] - f.right[s];
                        if (m > room) m = room;
                        if (m <= 1.0) stay = true;
                    } else {
                        const double room = f.right[t] - f.left[s];
                        if (room > m) m = room;
                        if (m >= -1.0) stay = true;
                    }
                }
            if (stay || (right ? m <= 1.0 : m >= -1.0)) continue;
            const int d = static_cast<int>(std::trunc(m));
            for (int s = f.head[c]; s >= 0; s = f.nextMember[s]) {
                f.x[s] += d;
                f.left[s] += d;
                f.right[s] += d;
            }
            moved = true;
        }
        return moved;
    }

    void clusterPasses() {
        DirectionGenerator random;
        const std::vector<LayeredSegment*> order = orderVector();
        Flat f = flatten(order);
        int lastMoving = 0;
        for (int k = 0; k < kClusterPasses; ++k) {
            const int r = k < 4 ? k : random.next();
            const bool upper = (r & 1) != 0;
            const bool right = (r & 2) != 0;
            for (int repetition = 0; repetition < kRepetitions && clusterStep(f, upper, right); ++repetition)
                lastMoving = k;
            if (k >= 3 && (k + 1) - lastMoving >= 4) break;
        }
        for (size_t i = 0; i < order.size(); ++i) {
            LayeredSegment* s = order[i];
            s->first->x = s->last->x = f.x[i];
            s->leftBound = f.left[i];
            s->rightBound = f.right[i];
        }
    }

    void balance(std::vector<LayeredSegment*>& order) {
        for (int pass = 0; pass < std::min(2 * layers, kSweeps); ++pass) {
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
        bool moved = true;
        for (int pass = 0; moved && pass < kSweeps; ++pass) {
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
        bool changed = true;
        for (int pass = 0; changed && pass < kSweeps; ++pass) {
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
