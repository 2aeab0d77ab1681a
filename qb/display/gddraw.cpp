// Painting of the displayed graph: arcs as two-coloured halves, single lines or fat bands, then
// nodes as raised panels with attach markers, label, Block picture and the kind icon (class
// method 1 of each node type).
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPixmapCache>
#include <QtGui/QPolygon>
#include <QtWidgets/QStyle>
#include <QtWidgets/qdrawutil.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "display/clip.h"
#include "display/gdicons.h"
#include "display/gdisplay.h"
#include "kernel/attach.h"
#include "kernel/classids.h"
#include "kernel/ls.h"
#include "kernel/methods.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "symfile/symnodes.h"

namespace {

// The drawing's own bits (drawn, shown, the pass's temporary mark) written only where they change:
// a paint then touches the current buckets of the objects whose bits move and no others. The bucket
// holds the object's copy of these bits, which no period change mirrors back.
void SetDrawBits(Element* o, uint32_t set, uint32_t clear) {
    // The early return holds when each bit in set is already on and each bit in clear is already
    // off, judged from the object's own flags and not from the bucket. Callers pass disjoint
    // masks. With set = ObjFlagShown and clear = 0, an object already shown returns here without
    // its bucket being looked up.
    if ((o->flags & (set | clear)) == set) return;
    GdSetFlags(o, set, clear);
}

// The cast takes the address as it stands, so it fits only records that begin with their Link
// part. The void parameter keeps the compiler from checking that.
Link* DrawLk(void* o) { return static_cast<Link*>(o); }
Node* DrawNextNode(Node* n) { return reinterpret_cast<Node*>(DrawLk(n)->next); }
int32_t DrawClassOf(const void* o) { return static_cast<const LoadSave*>(o)->classId; }
// An arc may lack a link at either end. The null result passes on to the callers, which test for
// it before they read the node.
Node* FromNode(Arc* a) { return a->fromLink != nullptr ? a->fromLink->node : nullptr; }
Node* ToNode(Arc* a) { return a->toLink != nullptr ? a->toLink->node : nullptr; }
// A missing node counts as not compressed, so the pair tests below need no null check of their
// own.
bool Compressed(Node* n) { return n != nullptr && (n->base.flags & ObjFlagCompressed); }

// The mode is GdView's nodeDrawMode or arcDrawMode. Modes 1 and 2 read the flags they are given,
// so a caller must pass the current word.
bool PassesDrawMode(int mode, uint32_t flags) {
    switch (mode) {
    case 0: return true;
    case 1: return flags & ObjFlagVisible;
    case 2: return (flags & ObjFlagVisible) && (flags & ObjFlagSelected);
    default: return false;
    }
}

// Quick test on the two nodes' places alone: false when the arc cannot come near the damage
// rectangle whatever its attach points (the largest box and a fat band's width as the margin).
bool ArcMayTouchDamage(const GdView& v, Arc* arc, bool fat) {
    Node* from = FromNode(arc);
    Node* to = ToNode(arc);
    // With an end missing there is no place to test, so the answer is "maybe" and the full
    // geometry test decides.
    if (from == nullptr || to == nullptr) return true;
    // Outside the coarse view boxes keep their pixel size at any scale, so the margin is not
    // scaled; in it they shrink with the scale. With a largest box of 120 and a thin arc the
    // margin is (120 + 10) * 1 + 2 = 132 pixels, and at a coarse scale of 0.1 it is 13 + 2 = 15.
    const double k = GdViewIsCoarse(v) ? v.scale : 1.0;
    const double margin = (GdLargestNodeBox() + 10) * k + (fat ? 2.0 * GdArcWidth(arc) : 0.0) + 2;
    const double x1 = (static_cast<double>(from->x) - v.originX) * v.scale;
    const double y1 = (static_cast<double>(from->y) - v.originY) * v.scale;
    const double x2 = (static_cast<double>(to->x) - v.originX) * v.scale;
    const double y2 = (static_cast<double>(to->y) - v.originY) * v.scale;
    // Touching edges count as a meeting, although the damage maximum is exclusive. A false "no"
    // would leave a gap in the picture, while a false "yes" costs one further test.
    return !(std::max(x1, x2) + margin < v.damage[0] || std::min(x1, x2) - margin > v.damage[2] ||
             std::max(y1, y2) + margin < v.damage[1] || std::min(y1, y2) - margin > v.damage[3]);
}

// The arc's clipped line crosses the damage rectangle (or, as a band, comes near it).
bool ArcInDamage(const GdView& v, Arc* arc, bool fat) {
    if (!ArcMayTouchDamage(v, arc, fat)) return false;
    int32_t x1, y1, x2, y2;
    if (!GdArcScreenLine(v, arc, &x1, &y1, &x2, &y2)) return false;
    const int32_t w = GdArcWidth(arc);
    // A band is tested by the bounding box of its centre line, widened by twice its width on each
    // side. For a line from (10, 10) to (50, 30) with width 5 the box runs from (0, 0) to (60,
    // 40). A diagonal band can therefore pass without truly crossing the damage. A band of width 0
    // falls through to the exact line test.
    if (fat && w != 0) {
        const int32_t bx0 = std::min(x1, x2) - 2 * w, bx1 = std::max(x1, x2) + 2 * w;
        const int32_t by0 = std::min(y1, y2) - 2 * w, by1 = std::max(y1, y2) + 2 * w;
        return !(bx1 < v.damage[0] || bx0 > v.damage[2] || by1 < v.damage[1] || by0 > v.damage[3]);
    }
    return ClipLineToRectInt(x1, y1, x2, y2, v.damage[0], v.damage[1], v.damage[2], v.damage[3]);
}

// Single line between two compressed nodes: simple flow directions, or arcs both ways.
bool SingleLine(Arc* arc, uint32_t flags) {
    Node* from = FromNode(arc);
    Node* to = ToNode(arc);
    // Two compressed nodes show all their arcs as one stroke. When shown arcs run both ways,
    // two-coloured halves would name one direction wrongly, so the stroke gets a single scheme.
    // With arcs one way and no simple directions the halves stay.
    if (!Compressed(from) || !Compressed(to)) return false;
    return (flags & GdSimpleFlowDirections) || (GdHasShownArcBetween(from, to) && GdHasShownArcBetween(to, from));
}

// Draws the arc from its from end to its to end: the near half in slot 0, the far half in slot 1,
// or slots 3 and 4 when selected. A single line uses the near half's slot throughout. The caller
// has already tested damage and draw mode and set the drawn bit.
void DrawThinArc(GDisplayWidget* w, QPainter* p, Arc* arc, bool single) {
    const GdView& v = w->view();
    double x1, y1, x2, y2;
    GdArcEndPoints(v, arc, &x1, &y1, &x2, &y2);
    const bool sel = arc->base.flags & ObjFlagSelected;
    const double xMax = v.width + 200.0, yMax = v.height + 200.0;
    double a, b, c, d;
    if (single) {
        if (ClipLineToRect(&a, &b, &c, &d, x1, y1, x2, y2, -100, -100, xMax, yMax)) {
            w->setDrawColor(*p, sel ? 3 : 0);
            p->drawLine(QPointF(GdClampToInt(a), GdClampToInt(b)), QPointF(GdClampToInt(c), GdClampToInt(d)));
        }
        return;
    }
    // The midpoint is taken before clipping, so the colour change stays at the arc's true middle
    // while the view scrolls. In a widget 300 wide, an arc from x = 0 to x = 2000 changes at 1000:
    // its first half is cut at 500 and its second half is not drawn at all.
    const double mx = (x1 + x2) * 0.5, my = (y1 + y2) * 0.5;
    bool first = false;
    double endX = 0, endY = 0;
    if (ClipLineToRect(&a, &b, &c, &d, x1, y1, mx, my, -100, -100, xMax, yMax)) {
        w->setDrawColor(*p, sel ? 3 : 0);
        p->drawLine(QPoint(GdClampToInt(a), GdClampToInt(b)), QPoint(GdClampToInt(c), GdClampToInt(d)));
        first = true;
        endX = c, endY = d;
    }
    if (ClipLineToRect(&a, &b, &c, &d, mx, my, x2, y2, -100, -100, xMax, yMax)) {
        w->setDrawColor(*p, sel ? 4 : 1);
        // If both halves reach into the clip rectangle, the midpoint between them lies inside it
        // too, so the first half's end is that midpoint. Starting the second half from the same
        // value makes both round to the same pixel and leaves no gap.
        if (first) a = endX, b = endY;
        p->drawLine(QPoint(GdClampToInt(a), GdClampToInt(b)), QPoint(GdClampToInt(c), GdClampToInt(d)));
    }
}

// The arcs between each predecessor and each node, in the order the fat pass visits them: the
// graph's nodes in list order, a node's predecessors (the from nodes of its incoming arcs) in the
// order they first come, the arcs between two nodes in the predecessor's out-list order. Built from
// the in-lists in one walk: scanning a predecessor's out-list for every successor costs the square
// of its arc count.
struct ArcPairs {
    // One predecessor and one node, with their arcs as the half-open range begin to end of the
    // shared arcs vector. A pair holds indices and not pointers, because that vector still grows
    // while pairs are added.
    struct Pair {
        Node* from;
        Node* to;
        size_t begin, end;
    };
    std::vector<Pair> pairs;
    std::vector<Arc*> arcs;
};

// The result is a static object that the next call refills, so a caller must be done with the
// reference before calling again. The static containers keep their memory from paint to paint.
// Arcs without a from node are left out and so take no part in the fat pass.
const ArcPairs& CollectArcPairs(Graph* g) {
    static ArcPairs out;
    static std::vector<std::vector<Arc*>> groups;
    static std::unordered_map<Node*, size_t> slot;
    out.pairs.clear();
    out.arcs.clear();
    // These two are rebuilt on each call, unlike the static buffers: they record positions in
    // out-lists, and those may have changed since the last paint.
    std::unordered_map<const Arc*, size_t> outIndex;
    std::unordered_set<Node*> indexed;
    for (Node* n = g->firstNode; n != nullptr; n = DrawNextNode(n)) {
        slot.clear();
        size_t used = 0;
        std::vector<Node*> order;
        for (Arc* a = n->inFirst; a != nullptr; a = a->inNext) {
            Node* p = FromNode(a);
            if (p == nullptr) continue;
            // slot gives each predecessor of this node the next free group number at its first
            // arc. Incoming arcs a1 from A, b1 from B and a2 from A give A group 0 with {a1, a2}
            // and B group 1 with {b1}.
            auto [it, fresh] = slot.try_emplace(p, used);
            if (fresh) {
                if (groups.size() <= used) groups.emplace_back();
                // A reused group still holds the arcs of an earlier node until it is cleared here.
                groups[used].clear();
                order.push_back(p);
                ++used;
            }
            groups[it->second].push_back(a);
        }
        for (size_t k = 0; k < used; ++k) {
            std::vector<Arc*>& arcs = groups[k];
            Node* p = order[k];
            // A lone arc has no order to restore, so its predecessor's out-list is not read for
            // it. The insert into indexed makes sure that a predecessor of several nodes has its
            // out-list numbered once per call.
            if (arcs.size() > 1) {
                if (indexed.insert(p).second) {
                    size_t i = 0;
                    for (Arc* a = p->outFirst; a != nullptr; a = a->outNext) outIndex[a] = i++;
                }
                std::sort(arcs.begin(), arcs.end(),
                          [&outIndex](const Arc* x, const Arc* y) { return outIndex[x] < outIndex[y]; });
            }
            // The range must be taken before the arcs are appended. With 5 arcs stored and a group
            // of 2, the pair gets begin 5 and end 7, and the insert then fills places 5 and 6.
            out.pairs.push_back({p, n, out.arcs.size(), out.arcs.size() + arcs.size()});
            out.arcs.insert(out.arcs.end(), arcs.begin(), arcs.end());
        }
    }
    return out;
}

// Works in three passes over the pairs: find the largest flow, turn flows into widths while
// listing what to draw, then paint the list from narrow to wide. The passes cannot be merged,
// since a width depends on the largest flow of the whole graph and the paint order depends on all
// widths.
void FatArcPass(GDisplayWidget* w, QPainter* p, uint32_t flags) {
    GdView& v = w->view();
    Graph* g = v.graph;
    double largest = 0.0;
    // Besides answering whether the arc passes the filters, this brings its shown bit in line with
    // the answer.
    auto keep = [flags](Arc* a) {
        const bool hidden = GdArcHiddenByDrawFilter(a, flags);
        SetDrawBits(&a->base, hidden ? 0u : uint32_t{ObjFlagShown}, hidden ? uint32_t{ObjFlagShown} : 0u);
        return !hidden;
    };
    const ArcPairs& between = CollectArcPairs(g);
    for (const ArcPairs::Pair& pair : between.pairs) {
        Node* pred = pair.from;
        Node* n = pair.to;
        {
            // Arcs between two compressed nodes are drawn as one band, so their flows compete for
            // the largest as a sum. Flows of 30 and 20 count as 50 there, while between open nodes
            // each flow counts alone.
            const bool both = Compressed(pred) && Compressed(n);
            double sum = 0.0;
            for (size_t i = pair.begin; i < pair.end; ++i) {
                Arc* a = between.arcs[i];
                // Marks from an earlier pass are removed first. A leftover temporary mark would
                // make the second pass take the arc for one already listed and skip it.
                SetDrawBits(&a->base, 0, ObjFlagDrawn | ObjFlagSetTemp1);
                // Only one arc of a compressed pair gets a width in the second pass. The others
                // must fall back to 0, or they would keep the width of a paint made while the
                // nodes were open.
                if (both) GdSetArcWidth(a, 0);
                if (!keep(a)) continue;
                if (both) sum += GdArcFlowValue(a);
                else largest = std::max(largest, GdArcFlowValue(a));
            }
            if (both) largest = std::max(largest, sum);
        }
    }
    std::vector<Arc*> list;
    // The largest flow becomes 40 pixels and the rest follow in proportion, cut to whole pixels.
    // With a largest flow of 80, a flow of 50 gives 25, and a flow of 5 gives 2.5, cut to 2, which
    // is below the band limit of 3. A largest flow of 0 gives width 0 and avoids the division.
    auto width = [largest](double flow) { return largest == 0.0 ? 0 : GdClampToInt(std::trunc(flow * 40 / largest)); };
    for (const ArcPairs::Pair& pair : between.pairs) {
        Node* pred = pair.from;
        Node* n = pair.to;
        {
            if (Compressed(pred) && Compressed(n)) {
                double sum = 0.0;
                Arc* rep = nullptr;
                for (size_t i = pair.begin; i < pair.end; ++i) {
                    Arc* a = between.arcs[i];
                    if (GdArcHiddenByDrawFilter(a, flags) || !(a->base.flags & ObjFlagVisible)) continue;
                    sum += GdArcFlowValue(a);
                    // Each visible arc in the group counts as drawn, although only its
                    // representative is painted.
                    SetDrawBits(&a->base, ObjFlagDrawn, 0);
                    // The representative is the first usable arc, replaced by the first selected
                    // one. A selected arc anywhere in the group thus gives the whole band the
                    // selection colours.
                    if (rep == nullptr || ((a->base.flags & ObjFlagSelected) && !(rep->base.flags & ObjFlagSelected))) rep = a;
                }
                if (rep != nullptr && !(rep->base.flags & ObjFlagSetTemp1) && (!(flags & GdHideUnusedArcs) || sum > 0)) {
                    GdSetArcWidth(rep, width(sum));
                    list.push_back(rep);
                    SetDrawBits(&rep->base, ObjFlagSetTemp1, 0);
                }
            } else {
                for (size_t i = pair.begin; i < pair.end; ++i) {
                    Arc* a = between.arcs[i];
                    if (a->base.flags & ObjFlagSetTemp1) continue;
                    const double flow = GdArcFlowValue(a);
                    // Written as "not greater than 0", the test drops negative flows along with
                    // zero ones.
                    if ((flags & GdHideUnusedArcs) && !(flow > 0)) continue;
                    GdSetArcWidth(a, width(flow));
                    list.push_back(a);
                    SetDrawBits(&a->base, ObjFlagSetTemp1, 0);
                }
            }
        }
    }
    // Sorting puts wide bands last and so on top. The sort is stable, so arcs of equal width keep
    // the order in which the pairs were visited.
    std::stable_sort(list.begin(), list.end(), [](Arc* a, Arc* b) { return GdArcWidth(a) < GdArcWidth(b); });
    for (Arc* a : list) {
        // The temporary mark ends here for each listed arc, before any of the continue branches,
        // so none keeps it after the pass.
        SetDrawBits(&a->base, 0, ObjFlagSetTemp1);
        const int32_t aw = GdArcWidth(a);
        const bool single = SingleLine(a, flags);
        // From 3 pixels up an arc is painted as an outlined polygon with a gradient; narrower ones
        // become plain lines.
        if (aw >= 3) {
            if (!PassesDrawMode(v.arcDrawMode, a->base.flags)) {
                SetDrawBits(&a->base, 0, ObjFlagDrawn);
                continue;
            }
            if (!ArcInDamage(v, a, true)) continue;
            SetDrawBits(&a->base, ObjFlagDrawn, 0);
            double x1, y1, x2, y2;
            GdArcEndPoints(v, a, &x1, &y1, &x2, &y2);
            // Half the band's width, laid across the arc's direction. Passing x before y to atan2
            // makes the cosine the y share and the sine the x share. From (0, 0) to (30, 40) with
            // width 10, dx is 0.8 * 5 = 4 and dy is 0.6 * 5 = 3, and the offset (4, -3) is
            // perpendicular to (30, 40): 120 - 120 = 0.
            double dx, dy;
            if (x1 == x2) dx = aw / 2, dy = 0;
            else if (y1 == y2) dx = 0, dy = aw / 2;
            else {
                const double ang = std::atan2(x2 - x1, y2 - y1);
                dx = std::cos(ang) * aw * 0.5, dy = std::sin(ang) * aw * 0.5;
            }
            double a1, b1, c1, d1;
            // The centre line is clipped, not the polygon. Cutting it at least 100 pixels outside
            // the widget puts the squared-off ends of an ordinary band, at most about 20 pixels to
            // each side, out of view.
            if (!ClipLineToRect(&a1, &b1, &c1, &d1, x1, y1, x2, y2, -100, -100, v.width + 200.0, v.height + 200.0))
                continue;
            const int ix1 = GdClampToInt(a1), iy1 = GdClampToInt(b1), ix2 = GdClampToInt(c1), iy2 = GdClampToInt(d1);
            QPolygonF band;
            // The first corner is repeated at the end to close the outline. The order runs down
            // one side and back up the other, so the edges do not cross.
            band << QPointF(ix1 + dx, iy1 - dy) << QPointF(ix2 + dx, iy2 - dy) << QPointF(ix2 - dx, iy2 + dy)
                 << QPointF(ix1 - dx, iy1 + dy) << QPointF(ix1 + dx, iy1 - dy);
            QLinearGradient gradient(QPointF(ix1, iy1), QPointF(ix2, iy2));
            const bool sel = a->base.flags & ObjFlagSelected;
            const QColor from = w->drawColor(sel ? 2 : 0), to = w->drawColor(sel ? 3 : 1);
            // A band standing for both directions is coloured symmetrically from the middle
            // outward; otherwise the gradient runs from the from end to the to end.
            if (single) {
                gradient.setColorAt(0, to);
                gradient.setColorAt(0.5, from);
                gradient.setColorAt(1, to);
            } else {
                gradient.setColorAt(0, from);
                gradient.setColorAt(1, to);
            }
            p->setPen(QPen(Qt::black));
            p->setBrush(QBrush(gradient));
            p->drawPolygon(band);
        } else {
            // The arc is added to the widget's damage before it is tested, so arcs later in the
            // list are tested against the enlarged rectangle. This is why v is a reference that
            // can be written.
            GdDamageArc(&v, a);
            if (!(a->base.flags & ObjFlagVisible)) continue;
            if (!PassesDrawMode(v.arcDrawMode, a->base.flags)) {
                SetDrawBits(&a->base, 0, ObjFlagDrawn);
                continue;
            }
            if (!ArcInDamage(v, a, false)) continue;
            SetDrawBits(&a->base, ObjFlagDrawn, 0);
            DrawThinArc(w, p, a, single);
        }
    }
}

// A coarse view's arcs: one thin line each in the first arc colour (selected ones in theirs, on top),
// an arc shorter than a pixel skipped, all lines handed to the painter at once.
// The line buffers are kept between paints: a large model's lines are megabytes, and fresh pages
// for them each paint cost more than drawing the lines.
std::vector<QLineF> g_lineBuffers[2];

// Collects lines with add and paints them with one draw. Each object uses the same two global
// buffers and its constructor empties them, so two collectors must not be filled at the same time.
// The view is held by reference and must outlive the collector.
struct CoarseArcs {
    explicit CoarseArcs(const GdView& view) : v(view) {
        for (auto& l : lines) l.clear();
    }
    void add(Arc* a);
    void draw(GDisplayWidget* w, QPainter* p);
    const GdView& v;
    std::vector<QLineF> (&lines)[2] = g_lineBuffers;
};

// Sorts one arc into the plain or the selected buffer. The damage test comes before the draw mode,
// so an arc outside the damage keeps the drawn bit of its last paint.
void CoarseArcs::add(Arc* a) {
        // The damage test of ArcInDamage with the end points worked out once.
        if (!ArcMayTouchDamage(v, a, false)) return;
        double x1, y1, x2, y2, a1, b1, c1, d1;
        GdArcEndPoints(v, a, &x1, &y1, &x2, &y2);
        // This first clip serves the damage test, which works on whole pixels. The line that is
        // stored is clipped again further down and keeps its fractions.
        if (!ClipLineToRect(&a1, &b1, &c1, &d1, x1, y1, x2, y2, -100.0, -100.0, v.width + 100.0, v.height + 100.0))
            return;
        if (!ClipLineToRectInt(GdClampToInt(a1), GdClampToInt(b1), GdClampToInt(c1), GdClampToInt(d1), v.damage[0],
                               v.damage[1], v.damage[2], v.damage[3]))
            return;
        if (!PassesDrawMode(v.arcDrawMode, a->base.flags)) {
            SetDrawBits(&a->base, 0, ObjFlagDrawn);
            return;
        }
        // The drawn bit is set before the length test, so an arc too short to paint still counts
        // as drawn.
        SetDrawBits(&a->base, ObjFlagDrawn, 0);
        if (std::fabs(x2 - x1) < 1.0 && std::fabs(y2 - y1) < 1.0) return;
        if (!ClipLineToRect(&a1, &b1, &c1, &d1, x1, y1, x2, y2, -100, -100, v.width + 200.0, v.height + 200.0))
            return;
        lines[(a->base.flags & ObjFlagSelected) ? 1 : 0].emplace_back(a1, b1, c1, d1);
}

// The coarse scene: what a coarse view draws, in world units (a coarse view shrinks the marker places
// with the box, so an arc's ends are world points), kept while the model stays as it was. Zooms
// within the coarse range and the strips a scroll uncovers draw from it without walking the model;
// the widget forgets it whenever a paint follows a model change.
struct SceneArc {
    // The pointer is not owned, and the end points and the selection are copies. A moved or
    // reselected arc shows its old state until the scene is refreshed, and a deleted one must have
    // left the scene before anything follows the pointer.
    Arc* arc;
    double x1, y1, x2, y2;
    bool selected;
};
struct SceneNode {
    Node* node;
    // Place and box size in world units. The 2-pixel minimum is not applied here, since it depends
    // on the scale of each paint.
    int32_t x, y, w, h;
    int state;
};
struct CoarseScene {
    // Arcs and nodes are filled by two separate drawing steps, so each has its own flag. One can
    // be valid while the other is yet to be built.
    bool arcsValid = false;
    bool nodesValid = false;
    uint32_t flags = 0;
    int arcMode = -1, nodeMode = -1;
    Graph* graph = nullptr;
    std::vector<SceneArc> arcs;
    std::vector<SceneNode> nodes;
    // After a change read again in part only, the scene holds inside this world rectangle (what was
    // on screen then): off screen the model may have changed without a paint to tell.
    bool bounded = false;
    // Left, top, right and bottom, meaningful while bounded is true.
    double bounds[4] = {};
};
CoarseScene g_scene;
// Raised whenever the scene is refreshed or forgotten, so two equal readings mean that neither
// happened in between.
uint64_t g_sceneGeneration = 1;

// The world rectangle of a pixel rectangle of the view.
struct WorldRect {
    double x0, y0, x1, y1;
    bool overlaps(double a0, double b0, double a1, double b1) const { return !(a1 < x0 || a0 > x1 || b1 < y0 || b0 > y1); }
};
// The inverse of the view transform without rounding, so a rectangle's edges stay exact. With
// originX 100 and a scale of 0.1, pixel 50 lies at 100 + 500 = 600.
WorldRect ToWorld(const GdView& v, double px0, double py0, double px1, double py1) {
    return {v.originX + px0 / v.scale, v.originY + py0 / v.scale, v.originX + px1 / v.scale, v.originY + py1 / v.scale};
}

// The damage rectangle lies where the scene holds.
bool SceneCovers(const GdView& v) {
    if (!g_scene.bounded) return true;
    const WorldRect d = ToWorld(v, v.damage[0], v.damage[1], v.damage[2], v.damage[3]);
    return d.x0 >= g_scene.bounds[0] && d.y0 >= g_scene.bounds[1] && d.x1 <= g_scene.bounds[2] && d.y1 <= g_scene.bounds[3];
}

// Origin and scale are left out of the comparison on purpose: the scene is in world units, so a
// scroll or zoom alone does not make it stale.
bool SceneMatches(const GdView& v, uint32_t flags) {
    return g_scene.graph == v.graph && g_scene.flags == flags && g_scene.arcMode == v.arcDrawMode &&
           g_scene.nodeMode == v.nodeDrawMode;
}

// Called by the arc pass and the node pass alike. Whichever comes first clears a stale scene, and
// the second finds it matching and keeps what the first one built.
void StartScene(const GdView& v, uint32_t flags) {
    if (SceneMatches(v, flags) && SceneCovers(v)) return;
    // Forgetting must come before the stamping, because it sets the graph back to null and lifts
    // the bounds.
    GdForgetCoarseScene();
    g_scene.graph = v.graph;
    g_scene.flags = flags;
    g_scene.arcMode = v.arcDrawMode;
    g_scene.nodeMode = v.nodeDrawMode;
}

// An arc that passes the filters and the draw mode joins the scene with its world end points.
void AddSceneArc(Arc* a) {
    if (!PassesDrawMode(g_scene.arcMode, a->base.flags)) return;
    // A default view has origin 0, scale 1 and no coarse range, so the end points that come back
    // in pixels are world coordinates.
    GdView world;
    double x1, y1, x2, y2;
    GdArcEndPoints(world, a, &x1, &y1, &x2, &y2);
    g_scene.arcs.push_back({a, x1, y1, x2, y2, (a->base.flags & ObjFlagSelected) != 0});
}

// The node pass's bits for every node, and the scene's nodes in drawing order: unselected, then
// selected nodes. Nodes whose box meets one of `within` are added to `touched`.
void BuildSceneNodes(const GdView& v, const std::vector<WorldRect>* within, std::vector<Node*>* touched) {
    // Selected nodes wait in this buffer until the walk ends. The function appends to the scene's
    // node list, so the caller must hand it over empty.
    static std::vector<SceneNode> selected;
    selected.clear();
    // On screen a box is at least 2 pixels a side, so its world size for the overlap test has a
    // floor too. At scale 0.05 a box 30 units wide counts as 2 / 0.05 = 40 units.
    const double pixel = 1.0 / v.scale;
    for (Node* n = v.graph->firstNode; n != nullptr; n = DrawNextNode(n)) {
        const uint32_t f = n->base.flags;
        const bool visible = f & ObjFlagVisible;
        SetDrawBits(&n->base, visible ? uint32_t{ObjFlagShown} : 0u, visible ? 0u : uint32_t{ObjFlagShown});
        int32_t bw, bh;
        GdNodeBox(n, &bw, &bh);
        // This test stands before the visibility check so that a node which has just been hidden
        // still lands in touched and gets its arcs read again. within and touched are given
        // together or both null.
        if (within != nullptr)
            for (const WorldRect& d : *within)
                if (d.overlaps(n->x, n->y, n->x + std::max<double>(bw, 2 * pixel), n->y + std::max<double>(bh, 2 * pixel))) {
                    touched->push_back(n);
                    break;
                }
        if (!visible || !PassesDrawMode(v.nodeDrawMode, f)) {
            SetDrawBits(&n->base, 0, ObjFlagDrawn);
            continue;
        }
        // State 16 is a selected node, 8 a marked one and 2 a plain one, with selection winning
        // over the mark. The value is frozen here and handed to GdDrawNode at each paint.
        const SceneNode node{n, n->x, n->y, bw, bh, (f & ObjFlagSelected) ? 16 : (f & ObjFlagMarked) ? 8 : 2};
        if (f & ObjFlagSelected) selected.push_back(node);
        else g_scene.nodes.push_back(node);
    }
    g_scene.nodes.insert(g_scene.nodes.end(), selected.begin(), selected.end());
}

// Paints from the stored end points and writes no object's bits; the walk that built the scene, or
// a refresh, has already set them. It empties the same buffers as CoarseArcs, so it must not run
// between a collector's add and draw.
void DrawSceneArcs(GDisplayWidget* w, QPainter* p) {
    const GdView& v = w->view();
    std::vector<QLineF>(&lines)[2] = g_lineBuffers;
    for (auto& l : lines) l.clear();
    // The lines are cut one pixel outside the damage rectangle, so their cut ends do not show
    // inside the repainted area.
    const double d0 = v.damage[0] - 1.0, d1 = v.damage[1] - 1.0, d2 = v.damage[2] + 1.0, d3 = v.damage[3] + 1.0;
    for (const SceneArc& s : g_scene.arcs) {
        const double x1 = (s.x1 - v.originX) * v.scale, y1 = (s.y1 - v.originY) * v.scale;
        const double x2 = (s.x2 - v.originX) * v.scale, y2 = (s.y2 - v.originY) * v.scale;
        if (std::max(x1, x2) < d0 || std::min(x1, x2) > d2 || std::max(y1, y2) < d1 || std::min(y1, y2) > d3) continue;
        if (std::fabs(x2 - x1) < 1.0 && std::fabs(y2 - y1) < 1.0) continue;
        double a1, b1, c1, e1;
        if (!ClipLineToRect(&a1, &b1, &c1, &e1, x1, y1, x2, y2, d0, d1, d2, d3)) continue;
        lines[s.selected ? 1 : 0].emplace_back(a1, b1, c1, e1);
    }
    for (int k = 0; k < 2; ++k) {
        if (lines[k].empty()) continue;
        // The plain lines go first and the selected ones second, each as one batch in one colour.
        w->setDrawColor(*p, k == 1 ? 3 : 0);
        p->drawLines(lines[k].data(), static_cast<int>(lines[k].size()));
    }
}

void CoarseArcs::draw(GDisplayWidget* w, QPainter* p) {
    for (int k = 0; k < 2; ++k) {
        if (lines[k].empty()) continue;
        w->setDrawColor(*p, k == 1 ? 3 : 0);
        p->drawLines(lines[k].data(), static_cast<int>(lines[k].size()));
    }
}

}  // namespace

// Brings the shown and drawn bits up to date and paints the arcs in one of four ways: fat bands,
// the kept coarse scene, coarse lines without a scene when nodes are compressed, or ordinary thin
// arcs. The display flags and the scale decide which one runs.
void GdDrawFatArcs(GDisplayWidget* w, QPainter* p) {
    GdView& v = w->view();
    Graph* g = v.graph;
    if (g == nullptr) return;
    const uint32_t flags = GdDisplayFlags();
    if (flags & GdHideAllArcs) {
        // Nothing is painted, yet the walk is needed: without it the arcs would keep the shown bit
        // of an earlier paint.
        for (Node* n = g->firstNode; n != nullptr; n = DrawNextNode(n))
            for (Arc* a = n->outFirst; a != nullptr; a = a->outNext) SetDrawBits(&a->base, 0, ObjFlagShown);
        return;
    }
    // Fat bands are not told apart in a coarse view: its arcs are thin lines either way.
    const bool coarse = GdViewIsCoarse(v);
    if ((flags & GdFatArcs) && !coarse) {
        FatArcPass(w, p, flags);
        return;
    }
    const bool filtered = flags & (GdHideUnusedArcs | GdHideUnselectedArcs | GdHideUnselectedCommodities);
    const bool compact = flags & (GdCompressNodes | GdCompressBlockNodes);
    std::vector<Arc*> list;
    // A coarse view without compression draws each arc as it is collected: one walk over the arcs.
    CoarseArcs direct(v);
    const bool oneWalk = coarse && !compact;
    bool building = false;
    if (oneWalk) {
        StartScene(v, flags);
        // StartScene has dropped a stale scene by now. If the arcs are still valid they serve this
        // paint; if not, the scene's arc list is empty and the walk below fills it.
        if (g_scene.arcsValid) {
            DrawSceneArcs(w, p);
            return;
        }
        building = true;
    }
    for (Node* n = g->firstNode; n != nullptr; n = DrawNextNode(n)) {
        std::vector<Node*> marked;
        for (Arc* a = n->outFirst; a != nullptr; a = a->outNext) {
            if (filtered) {
                const bool hidden = GdArcHiddenByDrawFilter(a, flags);
                SetDrawBits(&a->base, hidden ? 0u : uint32_t{ObjFlagShown}, hidden ? uint32_t{ObjFlagShown} : 0u);
                if (hidden) continue;
            } else {
                SetDrawBits(&a->base, ObjFlagShown, 0);
            }
            if (oneWalk) {
                // The scene takes each arc that passes the draw mode, wherever it lies, while the
                // direct collector takes the ones near the damage. A later scroll can then find
                // arcs that this paint did not need.
                AddSceneArc(a);
                direct.add(a);
                continue;
            }
            Node* to = ToNode(a);
            // Only the first arc from one compressed node to another is listed. Three arcs from n
            // to the same node give one line: the first marks the node and the other two stop
            // here.
            if (compact && Compressed(n) && to != nullptr && (to->base.flags & ObjFlagSetTemp1)) continue;
            list.push_back(a);
            if (compact && Compressed(n) && Compressed(to)) {
                // The flag word is written directly and not through SetDrawBits, as the mark lasts
                // only for this node's out-list and the bucket need not know of it.
                to->base.flags |= ObjFlagSetTemp1;
                marked.push_back(to);
            }
        }
        // The marks must go before the next node is visited, or its arcs to the same targets would
        // be taken for repeats and dropped.
        for (Node* m : marked) m->base.flags &= ~ObjFlagSetTemp1;
    }
    // Pushed at the front: drawn in reverse order of collection.
    if (oneWalk) {
        // The arcs are declared valid only after the whole graph has been walked.
        if (building) g_scene.arcsValid = true;
        direct.draw(w, p);
        return;
    }
    if (coarse) {
        CoarseArcs arcs(v);
        for (auto it = list.rbegin(); it != list.rend(); ++it) arcs.add(*it);
        arcs.draw(w, p);
        return;
    }
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        Arc* a = *it;
        if (!ArcInDamage(v, a, false)) continue;
        if (!PassesDrawMode(v.arcDrawMode, a->base.flags)) {
            SetDrawBits(&a->base, 0, ObjFlagDrawn);
            continue;
        }
        SetDrawBits(&a->base, ObjFlagDrawn, 0);
        // The single-line rule applies only while a compress option is on; without one each arc
        // gets its two halves.
        DrawThinArc(w, p, a, compact && SingleLine(a, flags));
    }
}

uint64_t GdModelPictureGeneration() { return g_sceneGeneration; }

// Updates the kept scene around the changed pixel rectangles and returns true when it may be
// painted from again. False means that there is no fitting scene to update and nothing was
// touched. Stored node and arc pointers are followed here, so after a deletion the scene has to be
// forgotten instead.
bool GdRefreshCoarseScene(GDisplayWidget* w, const std::vector<QRect>& changed) {
    const GdView& v = w->view();
    const uint32_t flags = GdDisplayFlags();
    if (!GdViewIsCoarse(v) || v.graph == nullptr || !g_scene.nodesValid || !SceneMatches(v, flags)) return false;
    ++g_sceneGeneration;
    const WorldRect shown = ToWorld(v, 0, 0, v.width, v.height);
    // The first partial refresh limits the scene to what is on screen, and later ones shrink it to
    // the common part. If it held for x from 0 to 1000 and the view now shows 400 to 1400, it
    // holds for 400 to 1000. StartScene rebuilds it once the damage leaves that area.
    if (!g_scene.bounded) {
        g_scene.bounded = true;
        g_scene.bounds[0] = shown.x0, g_scene.bounds[1] = shown.y0, g_scene.bounds[2] = shown.x1, g_scene.bounds[3] = shown.y1;
    } else {
        g_scene.bounds[0] = std::max(g_scene.bounds[0], shown.x0), g_scene.bounds[1] = std::max(g_scene.bounds[1], shown.y0);
        g_scene.bounds[2] = std::min(g_scene.bounds[2], shown.x1), g_scene.bounds[3] = std::min(g_scene.bounds[3], shown.y1);
    }
    std::vector<WorldRect> parts;
    // Each rectangle is widened by 12 pixels. QRect::right() is the last pixel inside, hence the
    // 13 on that side: left 100 and width 50 give right() = 149, and the range becomes 88 to 162.
    for (const QRect& c : changed)
        parts.push_back(ToWorld(v, c.left() - 12.0, c.top() - 12.0, c.right() + 13.0, c.bottom() + 13.0));
    auto inParts = [&parts](double x0, double y0, double x1, double y1) {
        for (const WorldRect& d : parts)
            if (d.overlaps(x0, y0, x1, y1)) return true;
        return false;
    };
    // The nodes that were or are in the changed parts; the node list is read again whole (it is
    // small beside the arcs, and its order must stay the drawing order).
    const double pixel = 1.0 / v.scale;
    std::vector<Node*> touched;
    // The old places must be read before the node list is cleared; BuildSceneNodes then adds the
    // nodes now lying there. A moved node is thus found at both its old and its new place, and may
    // be listed twice.
    for (const SceneNode& s : g_scene.nodes)
        if (inParts(s.x, s.y, s.x + std::max<double>(s.w, 2 * pixel), s.y + std::max<double>(s.h, 2 * pixel)))
            touched.push_back(s.node);
    g_scene.nodes.clear();
    BuildSceneNodes(v, &parts, &touched);
    // With no arcs collected yet there is nothing to repair; the next arc pass gathers them all.
    if (!g_scene.arcsValid) return true;
    // The arcs of those nodes and the arcs that crossed the changed part are read again.
    // A sorted list: a few hundred arcs looked up from the whole scene's.
    std::vector<Arc*> again;
    // Both lists are needed: when a node moves, its incoming arcs move too, even if their other
    // end lies far outside the changed parts.
    for (Node* n : touched) {
        for (Arc* a = n->outFirst; a != nullptr; a = a->outNext) again.push_back(a);
        for (Arc* a = n->inFirst; a != nullptr; a = a->inNext) again.push_back(a);
    }
    for (const SceneArc& s : g_scene.arcs)
        if (inParts(std::min(s.x1, s.x2), std::min(s.y1, s.y2), std::max(s.x1, s.x2), std::max(s.y1, s.y2)))
            again.push_back(s.arc);
    if (again.empty()) return true;
    // An arc can be listed several times, from each of its ends and as a crossing line. Sorting
    // serves the binary search below, and removing repeats keeps the arc from entering the scene
    // twice.
    std::sort(again.begin(), again.end());
    again.erase(std::unique(again.begin(), again.end()), again.end());
    // All listed arcs leave the scene first, and those that still pass are added again at the end.
    // Their new position does not matter, because painting groups arcs by colour.
    std::erase_if(g_scene.arcs, [&again](const SceneArc& s) { return std::binary_search(again.begin(), again.end(), s.arc); });
    const bool filtered = flags & (GdHideUnusedArcs | GdHideUnselectedArcs | GdHideUnselectedCommodities);
    for (Arc* a : again) {
        const bool hidden = filtered && GdArcHiddenByDrawFilter(a, flags);
        SetDrawBits(&a->base, hidden ? 0u : uint32_t{ObjFlagShown}, hidden ? uint32_t{ObjFlagShown} : 0u);
        if (hidden) continue;
        // DrawSceneArcs does not touch the drawn bit, so it is settled here from the draw mode.
        SetDrawBits(&a->base, PassesDrawMode(v.arcDrawMode, a->base.flags) ? uint32_t{ObjFlagDrawn} : 0u,
                    PassesDrawMode(v.arcDrawMode, a->base.flags) ? 0u : uint32_t{ObjFlagDrawn});
        AddSceneArc(a);
    }
    return true;
}

// Empties the scene and makes it match no displayed graph, so the next coarse paint walks the
// model again. It has to be called before nodes or arcs in the scene are freed, as the lists hold
// plain pointers to them.
void GdForgetCoarseScene() {
    ++g_sceneGeneration;
    g_scene.bounded = false;
    g_scene.arcsValid = g_scene.nodesValid = false;
    g_scene.arcs.clear();
    g_scene.nodes.clear();
    g_scene.graph = nullptr;
}

// Returns false when the view is not coarse or has no graph, and the caller then has to draw the
// nodes another way. Visibility and draw mode were applied when the scene was built, so each
// stored node goes straight to GdDrawNode.
bool GdDrawCoarseNodes(GDisplayWidget* w, QPainter* p) {
    GdView& v = w->view();
    if (!GdViewIsCoarse(v) || v.graph == nullptr) return false;
    StartScene(v, GdDisplayFlags());
    if (!g_scene.nodesValid) {
        BuildSceneNodes(v, nullptr, nullptr);
        g_scene.nodesValid = true;
    }
    for (const SceneNode& s : g_scene.nodes) {
        // The box is scaled from the stored size with a floor of 2 pixels. At scale 0.05 a width
        // of 60 gives 3.5, cut to 3, and a width of 20 gives 1.5, cut to 1 and raised to 2.
        const int32_t bw = std::max(2, GdClampToInt(s.w * v.scale + 0.5));
        const int32_t bh = std::max(2, GdClampToInt(s.h * v.scale + 0.5));
        const int32_t x = GdWorldToPixelX(v, s.x), y = GdWorldToPixelY(v, s.y);
        // The 8 pixels of slack take in nodes that lie just outside the damage.
        if (x + bw + 8 < v.damage[0] || x - 8 > v.damage[2] || y + bh + 8 < v.damage[1] || y - 8 > v.damage[3]) continue;
        SetDrawBits(&s.node->base, ObjFlagDrawn, 0);
        GdDrawNode(w, s.node, p, s.state);
    }
    return true;
}

// A callback for one node, with the widget and the node passed as untyped pointers. The result is
// 0 on each path. The shown bit is updated even when the node lies outside the damage, while the
// drawn bit of a visible node changes only if the node gets as far as GdDrawNodeInMode.
int GdDrawNodeCB(void* widget, void* object) {
    auto* w = static_cast<GDisplayWidget*>(widget);
    auto* node = static_cast<Node*>(object);
    const GdView& v = w->view();
    const bool visible = node->base.flags & ObjFlagVisible;
    SetDrawBits(&node->base, visible ? uint32_t{ObjFlagShown} : 0u, visible ? 0u : uint32_t{ObjFlagShown});
    // A hidden node is not on screen: it loses the drawn bit too, so no click can find it.
    if (!(node->base.flags & ObjFlagShown)) {
        SetDrawBits(&node->base, 0, ObjFlagDrawn);
        return 0;
    }
    int32_t bw, bh;
    GdNodeScreenBox(v, node, &bw, &bh);
    const double sx = (static_cast<double>(node->x) - v.originX) * v.scale;
    const double sy = (static_cast<double>(node->y) - v.originY) * v.scale;
    if (sx + bw < v.damage[0] || sx > v.damage[2] || sy + bh < v.damage[1] || sy > v.damage[3]) return 0;
    const int32_t rx = GdClampToInt(sx + 0.5), ry = GdClampToInt(sy + 0.5);
    if (rx + bw + 8 < v.damage[0] || rx - 8 > v.damage[2] || ry + bh + 8 < v.damage[1] || ry - 8 > v.damage[3]) return 0;
    // Without a running paint there is no painter; the bits above are then still updated and
    // nothing is drawn.
    if (QPainter* p = GDisplayWidget::currentPainter()) GdDrawNodeInMode(w, p, node);
    return 0;
}

// A node that fails the draw mode loses its drawn bit. One that passes is drawn in the state taken
// from its flags, with selection ahead of the mark.
void GdDrawNodeInMode(GDisplayWidget* w, QPainter* p, Node* node) {
    const uint32_t f = node->base.flags;
    if (!PassesDrawMode(w->view().nodeDrawMode, f)) {
        SetDrawBits(&node->base, 0, ObjFlagDrawn);
        return;
    }
    SetDrawBits(&node->base, ObjFlagDrawn, 0);
    GdDrawNode(w, node, p, (f & ObjFlagSelected) ? 16 : (f & ObjFlagMarked) ? 8 : 2);
}

namespace {

// Half the style's frame width and at least 1, read at the first full drawing of a node and then
// kept. -1 means not read yet.
int g_shadeWidth = -1;


// An input marker is a five-sided shape and an output marker a triangle. Links of class
// ClassSALink point vertically, above or below the given point; all others lie sideways and fill
// the 9 pixels that GdDrawNode keeps free beside the panel. A link without an attach record is
// drawn as an output.
void DrawMarker(QPainter* p, const AttachLink* l, int x0, int y0) {
    const bool input = l->attach != nullptr && l->attach->direction == AttachInput;
    QPolygon poly;
    if (DrawClassOf(l) == ClassSALink) {
        if (input)
            poly << QPoint(x0 + 3, y0 - 9) << QPoint(x0 + 1, y0 - 7) << QPoint(x0 + 1, y0) << QPoint(x0 + 7, y0)
                 << QPoint(x0 + 7, y0 - 7);
        else
            poly << QPoint(x0, y0) << QPoint(x0 + 9, y0) << QPoint(x0 + 4, y0 + 9);
    } else if (input) {
        poly << QPoint(x0, y0 + 3) << QPoint(x0 + 2, y0 + 1) << QPoint(x0 + 9, y0 + 1) << QPoint(x0 + 9, y0 + 7)
             << QPoint(x0 + 2, y0 + 7);
    } else {
        poly << QPoint(x0 + 9, y0 + 3) << QPoint(x0, y0 - 1) << QPoint(x0, y0 + 8);
    }
    p->drawPolygon(poly);
}

}  // namespace

void GdDrawNode(GDisplayWidget* w, Node* node, QPainter* p, int state) {
    const GdView& v = w->view();
    if (GdViewIsCoarse(v)) {
        // A box without text, markers or icon: filled in the state's panel colour, its edge in the
        // outline colour (a selected node's edge in the selected marker colour); a box too small for
        // both is filled with the edge colour.
        int32_t bw, bh;
        GdNodeScreenBox(v, node, &bw, &bh);
        const QRect box(GdWorldToPixelX(v, node->x), GdWorldToPixelY(v, node->y), bw, bh);
        const QColor edge = w->drawColor(state == 16 ? 10 : state == 8 ? 13 : 5);
        const QColor fill = w->drawColor(state == 16 ? 7 : state == 8 ? 12 : 4);
        // Below 4 pixels a border of one pixel on each side would leave next to nothing inside, so
        // the edge colour, which carries the state, fills the box.
        if (bw < 4 || bh < 4) {
            p->fillRect(box, edge);
        } else {
            p->fillRect(box, edge);
            p->fillRect(box.adjusted(1, 1, -1, -1), fill);
        }
        return;
    }
    int32_t bwBox, bhBox;
    GdNodeBox(node, &bwBox, &bhBox);
    int sx = GdWorldToPixelX(v, node->x), sy = GdWorldToPixelY(v, node->y);
    const bool compressed = Compressed(node);
    bool hasIn = false, hasOut = false, top = false, bottom = false;
    // A compressed node has no markers, so all four strips stay off and the panel takes the whole
    // box.
    if (!compressed) {
        top = IsBatchOrPromotionKind(node);
        bottom = IsReservedResourceKind(node);
        // The attach offsets are measured from the top of the box, so the markers need the
        // unshifted y, while the panel starts 9 pixels lower when a top strip is kept.
        const int baseY = sy;
        if (top) sy += 9;
        w->setDrawColor(*p, state == 16 ? 10 : state == 8 ? 13 : 6);
        for (auto* l = node->attachFirst; l != nullptr; l = reinterpret_cast<AttachLink*>(l->base.next)) {
            const bool input = l->attach != nullptr && l->attach->direction == AttachInput;
            (input ? hasIn : hasOut) = true;
            int32_t ox, oy;
            GdAttachOffset(l, &ox, &oy);
            DrawMarker(p, l, sx + ox, baseY + oy);
        }
    }
    const int bx = sx + (hasIn ? 9 : 0);
    // The panel gives up 9 pixels for each side that has markers. A box 100 wide with inputs and
    // outputs gets a panel starting at sx + 9 and 82 wide, so the markers stay inside the node's
    // box.
    const int bw = bwBox - (hasIn ? 9 : 0) - (hasOut ? 9 : 0);
    const int by = sy;
    const int bh = bhBox - (top ? 9 : 0) - (bottom ? 9 : 0);
    if (g_shadeWidth < 0) g_shadeWidth = std::max(1, w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) / 2);
    const int s = g_shadeWidth;
    QPalette pal = w->palette();
    // The change is made on a copy of the palette, so the widget's own colours stay as they are.
    // The softer highlight applies to this panel's raised edge.
    pal.setBrush(QPalette::Light, QBrush(pal.color(QPalette::Midlight)));
    const int panelSlot = state == 16 ? 9 : state == 8 ? 12 : 5;
    w->setDrawColor(*p, panelSlot);
    // The brush is picked up from the painter right after the colour is set, before the plain
    // branch below switches to another slot.
    const QBrush fill = p->brush();
    if (state == 16 || state == 8) {
        // A selected or marked panel grows by s on each side and gets an edge of 4 * s in place of
        // 2 * s. With s = 1 it starts one pixel earlier, is 2 pixels wider and higher, and has an
        // edge 4 pixels thick.
        qDrawShadePanel(p, bx - s, by - s, bw + 2 * s, bh + 2 * s, pal, false, 4 * s, &fill);
    } else {
        w->setDrawColor(*p, 8);
        qDrawShadePanel(p, bx, by, bw, bh, pal, false, 2 * s, &fill);
    }
    // The plain branch left slot 8 set, so the panel's slot is restored before the label is drawn.
    w->setDrawColor(*p, panelSlot);
    const QFontMetrics fm(w->font());
    QPixmap image;
    // The picture is centred across the panel and starts just under the label line. In a panel 82
    // wide, a picture 32 wide begins at bx + 1 + 25.
    if (DrawClassOf(node) == ClassBlock && GdLoadBlockImage(node, &image))
        p->drawPixmap(bx + 1 + (bw - image.width()) / 2, by + fm.ascent() + fm.descent() + 5, image);
    p->drawText(bx + 4, by + fm.ascent() + 4, QString::fromUtf8(NodeBoxLabel(node)));
    // The icon sits at the panel's right end, and the room kept for it grows with the font. With
    // ascent 12, descent 3 and a panel 82 wide it starts at bx + 64.
    const double ix = bx + 4 + bw - fm.ascent() - fm.descent() - 7;
    // Goes through the class's method table, so InstallDrawIconMethods must have run first. The 4
    // added to y is taken off again in DrawKindIcon when it centres the icon.
    VirtDrawIcon(reinterpret_cast<LoadSave*>(node), ix, by + 4, state);
}

// Gives the Block's picture from Qt's pixmap cache, or loads it and stores it there under its
// path, so repeated paints need not read the file. On false the caller must not use the pixmap. A
// failed load is not remembered, so the next call tries the file again.
bool GdLoadBlockImage(Node* node, QPixmap* pixmap) {
    if (DrawClassOf(node) != ClassBlock) return false;
    const char* image = reinterpret_cast<Block*>(node)->image;
    if (image == nullptr || image[0] == '\0') return false;
    const QString path = QString::fromStdString(GetBlockImagePath(reinterpret_cast<Block*>(node)));
    if (QPixmapCache::find(path, pixmap)) return true;
    QPixmap loaded;
    if (!loaded.load(path) || loaded.isNull()) return false;
    QPixmapCache::insert(path, loaded);
    *pixmap = loaded;
    return true;
}

namespace {

// Class method 1 of one node type: its icon from the icon table, small up to "Font Index" 3.
template <int SmallIndex, int CentreSmall, int CentreLarge>
void DrawKindIcon(LoadSave* object, double x, double y, int32_t state) {
    // The method's signature has no room for a painter or a widget, so both come from the
    // display's current state. Outside a paint the function returns without drawing.
    QPainter* p = GDisplayWidget::currentPainter();
    GDisplayWidget* w = DisplayWidget();
    auto* node = reinterpret_cast<Node*>(object);
    if (p == nullptr || w == nullptr) return;
    Root* root = CurrentModelRoot();
    const bool large = root != nullptr && root->fontIndex > 3;
    if (state == 2 || state == 8 || state == 16) w->setDrawColor(*p, state == 16 ? 9 : state == 8 ? 12 : 5);
    // The icon table holds the 24 small icons first and the large ones 24 places further on, in
    // the same order. Index 5 becomes 29 for a large font.
    const QPixmap& pix = IconPixmap(SmallIndex + (large ? 24 : 0));
    int32_t bw, bh;
    GdNodeBox(node, &bw, &bh);
    int top;
    // Index 18, used for ClassBlock, is lined up with the label instead of centred, since the
    // Block picture may fill the middle of the panel. For large icons the top is kept from rising
    // above y - 3: with ascent 20, y - 9 is replaced by y - 3.
    if (SmallIndex == 18) {
        const int ascent = QFontMetrics(w->font()).ascent();
        top = large ? std::max(static_cast<int>(y) + ascent - 29, static_cast<int>(y) - 3)
                    : static_cast<int>(y) + ascent - 13;
    } else {
        const int c = large ? CentreLarge : CentreSmall;
        // Centres the icon in the full box height, using the template's centring height and not
        // the pixmap's own. With by = 100 the method gets y = 104, and a box 46 high with a height
        // of 16 gives 100 + 15 = 115.
        top = static_cast<int>(y) - 4 + (bh - c) / 2;
    }
    p->drawPixmap(static_cast<int>(x), top, pix);
}

}  // namespace

// Must run before the first node is drawn in full. The first template argument is the icon's place
// in the table, so the rows have to follow that table's order; the other two are the centring
// heights for small and large icons.
void InstallDrawIconMethods() {
    // The typed fn field lets the compiler check each function's signature before the cast to the
    // general method type in the loop below drops it.
    struct Row {
        int32_t classId;
        VirtDrawIconFn fn;
    };
    static const Row kRows[] = {
        {ClassStock, DrawKindIcon<0, 16, 32>},        {ClassBatch, DrawKindIcon<1, 25, 41>},
        {ClassDelay, DrawKindIcon<2, 16, 32>},        {ClassDemand, DrawKindIcon<3, 16, 32>},
        {ClassSupply, DrawKindIcon<4, 16, 32>},       {ClassMachine, DrawKindIcon<5, 25, 32>},
        {ClassMachineDelta, DrawKindIcon<6, 25, 32>}, {ClassTool, DrawKindIcon<7, 25, 32>},
        {ClassWorking, DrawKindIcon<8, 16, 32>},      {ClassController, DrawKindIcon<9, 16, 32>},
        {ClassControllerSingle, DrawKindIcon<10, 16, 32>}, {ClassStorage, DrawKindIcon<11, 25, 32>},
        {ClassStorageCover, DrawKindIcon<12, 25, 32>}, {ClassStorageCoverLocal, DrawKindIcon<13, 25, 32>},
        {ClassStorageDemand, DrawKindIcon<14, 25, 32>}, {ClassLimiter, DrawKindIcon<15, 16, 32>},
        {ClassCrew, DrawKindIcon<16, 25, 32>},        {ClassSeparator, DrawKindIcon<17, 16, 32>},
        {ClassBlock, DrawKindIcon<18, 16, 32>},       {ClassProcess, DrawKindIcon<19, 16, 32>},
        {ClassPromotion, DrawKindIcon<20, 25, 32>},   {ClassBlender, DrawKindIcon<21, 16, 32>},
        {ClassReplicator, DrawKindIcon<22, 16, 32>},  {ClassMonitor, DrawKindIcon<23, 16, 32>},
    };
    for (const Row& r : kRows) LSSetMethod(LSTable(), r.classId, SlotDrawIcon, reinterpret_cast<LSMethod>(r.fn));
}
