// The display's engine side: view transform, geometry table, damage, hit and band tests, pick
// lists and display filters over the model records.
#include "display/gdcore.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "console/graphmode.h"
#include "console/hooks.h"
#include "display/clip.h"
#include "kernel/blocks.h"
#include "kernel/classids.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/notify.h"
#include "kernel/walkers.h"

namespace {

// An open-addressing table keyed by object pointers (linear probing, deletion by shifting back): the
// paint asks it for every node and arc, and a node-based map's scattered cells cost more than the
// drawing itself on large models.
template <typename K, typename V>
class PtrMap {
public:
    // Probing ends at the first empty slot, which exists because operator[] keeps at least a
    // quarter of the table free. The used_ test also covers a table with no storage. The returned
    // pointer goes stale at the next insert, erase or clear.
    V* find(const K* key) {
        if (used_ == 0) return nullptr;
        for (size_t i = slot(key);; i = (i + 1) & mask_) {
            if (keys_[i] == key) return &values_[i];
            if (keys_[i] == nullptr) return nullptr;
        }
    }
    // Returns the value for the key, adding a fresh V{} when it is absent. The growth test runs
    // before the lookup, so even a call for a known key can move the whole table and invalidate
    // earlier references.
    V& operator[](const K* key) {
        // Keeps the table at most three quarters full: with 1024 slots it holds 768 entries, and
        // the next call grows it, since 769 * 4 = 3076 exceeds 3072. An empty table grows here
        // too, because 4 > 0.
        if ((used_ + 1) * 4 > keys_.size() * 3) grow();
        size_t i = slot(key);
        for (; keys_[i] != nullptr; i = (i + 1) & mask_)
            if (keys_[i] == key) return values_[i];
        keys_[i] = key;
        values_[i] = V{};
        ++used_;
        return values_[i];
    }
    // Deletes without leaving a tombstone. Emptying the slot alone would cut the probe run, and
    // find() would stop before later keys that had been pushed past it.
    void erase(const K* key) {
        if (used_ == 0) return;
        size_t i = slot(key);
        while (keys_[i] != key) {
            if (keys_[i] == nullptr) return;
            i = (i + 1) & mask_;
        }
        // Move later entries of the probe run back into the hole.
        for (size_t j = (i + 1) & mask_; keys_[j] != nullptr; j = (j + 1) & mask_) {
            const size_t home = slot(keys_[j]);
            // True when the entry's home slot lies cyclically after the hole i and up to j, so it
            // is still reachable and stays. With 1024 slots, i = 1022 and j = 1, home 1023 stays,
            // while home 1020 has to move into the hole.
            const bool between = i <= j ? (home > i && home <= j) : (home > i || home <= j);
            if (between) continue;
            keys_[i] = keys_[j];
            values_[i] = std::move(values_[j]);
            i = j;
        }
        keys_[i] = nullptr;
        values_[i] = V{};
        --used_;
    }
    void clear() {
        keys_.clear();
        values_.clear();
        mask_ = 0;
        used_ = 0;
    }

private:
    // The multiplication spreads the address bits and the shift drops the low ones, so aligned
    // pointers do not cluster. Masking works as a modulo only because the slot count is a power of
    // two.
    size_t slot(const K* key) const {
        auto h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key)) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(h >> 20) & mask_;
    }
    // Starts at 1024 slots and doubles, which keeps the count a power of two for slot(). Entries
    // are inserted again because their home slots depend on the mask; used_ is reset since
    // operator[] counts them anew.
    void grow() {
        std::vector<const K*> keys = std::move(keys_);
        std::vector<V> values = std::move(values_);
        const size_t size = keys.empty() ? 1024 : keys.size() * 2;
        keys_.assign(size, nullptr);
        values_.assign(size, V{});
        mask_ = size - 1;
        used_ = 0;
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i] != nullptr) (*this)[keys[i]] = std::move(values[i]);
    }
    std::vector<const K*> keys_;
    std::vector<V> values_;
    size_t mask_ = 0;
    size_t used_ = 0;
};

// Size of a node's box before any view scaling; each side is cut to 32767 when stored.
struct Box {
    int32_t w = 0;
    int32_t h = 0;
};
struct Offset {
    const Node* node = nullptr;  // the owner when computed: links may be freed before their node
    int32_t x = 0;
    int32_t y = 0;
};

// These tables are shared by all views and keyed by address. Forget an object's entry before
// freeing it, or a new object at the same address would inherit the old geometry.
PtrMap<Node, Box> g_boxes;
PtrMap<AttachLink, Offset> g_offsets;
// The links whose offsets a node's last computation stored, so forgetting the node is cheap.
PtrMap<Node, std::vector<const AttachLink*>> g_nodeLinks;

// Removes only offsets this node still owns. A freed link's address may since have been reused for
// another node's link, and the owner check leaves that newer entry alone.
void DropNodeOffsets(const Node* node) {
    std::vector<const AttachLink*>* links = g_nodeLinks.find(node);
    if (links == nullptr) return;
    for (const AttachLink* l : *links) {
        Offset* o = g_offsets.find(l);
        if (o != nullptr && o->node == node) g_offsets.erase(l);
    }
    g_nodeLinks.erase(node);
}
PtrMap<Arc, int32_t> g_arcWidths;
// Upper bound for either side of the stored boxes. It only rises until GdForgetAllGeometry resets
// it; forgetting or shrinking a single node does not lower it.
int32_t g_largestBox = 0;

// The node last reported under the pointer and its attach-link count.
const Node* g_trackedNode = nullptr;
int32_t g_trackedLinks = 0;

GdFlowLevelSource g_flowSource = nullptr;

// The list helpers below cast records to Link and LoadSave, so those headers must stay at the
// start of the node, arc and attach-link layouts.
Link* Lk(void* o) { return static_cast<Link*>(o); }
Node* NextNode(Node* n) { return reinterpret_cast<Node*>(Lk(n)->next); }
Node* PrevNode(Node* n) { return reinterpret_cast<Node*>(Lk(n)->prev); }
Arc* NextArc(Arc* a) { return reinterpret_cast<Arc*>(Lk(a)->next); }
AttachLink* NextLink(AttachLink* l) { return reinterpret_cast<AttachLink*>(l->base.next); }
int32_t ClassOf(const void* o) { return static_cast<const LoadSave*>(o)->classId; }

// Both bounds stay 1000 inside the 32-bit range, so small later additions, such as the 8-pixel
// damage margin, cannot overflow.
constexpr double kIntLow = -2147482648.0;
constexpr double kIntHigh = 2147482647.0;

double ScreenX(const GdView& v, const Node* n) { return (static_cast<double>(n->x) - v.originX) * v.scale; }
double ScreenY(const GdView& v, const Node* n) { return (static_cast<double>(n->y) - v.originY) * v.scale; }
// Adds a half and truncates toward zero: 2.6 gives 3, and -1.2 gives 0.
int32_t Rounded(double value) { return GdClampToInt(value + 0.5); }

// Replaces the damage rectangle, so callers pass the union of the old damage and the new area. The
// inner max keeps the clamp bounds ordered when the view has a negative size.
void ClampDamage(GdView* v, int32_t xMin, int32_t yMin, int32_t xMax, int32_t yMax) {
    auto cx = [v](int32_t x) { return std::clamp(x, 0, std::max(v->width, 0)); };
    auto cy = [v](int32_t y) { return std::clamp(y, 0, std::max(v->height, 0)); };
    v->damage[0] = cx(xMin);
    v->damage[1] = cy(yMin);
    v->damage[2] = cx(xMax);
    v->damage[3] = cy(yMax);
}

int32_t AttachCount(const Node* n) {
    int32_t count = 0;
    for (auto* l = n->attachFirst; l != nullptr; l = NextLink(l)) ++count;
    return count;
}

Node* LinkNode(const AttachLink* l) { return l != nullptr ? l->node : nullptr; }

// The band holds two opposite corners, and a drag may run in either direction: (80, 10) to (20,
// 50) becomes (20, 10) to (80, 50).
void NormalisedBand(const GdView& v, int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1) {
    *x0 = std::min(v.band[0], v.band[2]);
    *x1 = std::max(v.band[0], v.band[2]);
    *y0 = std::min(v.band[1], v.band[3]);
    *y1 = std::max(v.band[1], v.band[3]);
}

}  // namespace

// NaN needs its own test, because the clamp would let it through and converting it to an integer
// is undefined. Infinities end at the bounds.
int32_t GdClampToInt(double value) {
    if (std::isnan(value)) return 0;
    return static_cast<int32_t>(std::clamp(value, kIntLow, kIntHigh));
}

// With originX 100 and scale 2, world 110 gives 20.5 and so pixel 20.
int32_t GdWorldToPixelX(const GdView& v, double wx) { return GdClampToInt((wx - v.originX) * v.scale + 0.5); }
int32_t GdWorldToPixelY(const GdView& v, double wy) { return GdClampToInt((wy - v.originY) * v.scale + 0.5); }

// Inverse of GdWorldToPixelX, and it needs a non-zero scale: with originX 100 and scale 2, pixel
// 20 gives 110.5 and so world 110.
int32_t GdPixelToWorldX(const GdView& v, int32_t px) {
    return static_cast<int32_t>(std::clamp(px / v.scale + v.originX + 0.5, -2147482446.0, 2147482446.0));
}
int32_t GdPixelToWorldY(const GdView& v, int32_t py) {
    return static_cast<int32_t>(std::clamp(py / v.scale + v.originY + 0.5, -2147482446.0, 2147482446.0));
}

// ---- geometry table ----

bool GdViewIsCoarse(const GdView& v) { return v.scale < v.coarseScale; }

int32_t GdLargestNodeBox() { return g_largestBox; }

// Boxes keep their unscaled size until the view is coarse; only then do they shrink with the
// scale, and never below 2 pixels. At a coarse scale of 0.25 a side of 100 becomes 25, and a side
// of 4 becomes 2.
void GdNodeScreenBox(const GdView& v, const Node* node, int32_t* width, int32_t* height) {
    GdNodeBox(node, width, height);
    if (!GdViewIsCoarse(v)) return;
    *width = std::max(2, GdClampToInt(*width * v.scale + 0.5));
    *height = std::max(2, GdClampToInt(*height * v.scale + 0.5));
}

// A node whose geometry has not been computed reports a 0 by 0 box.
void GdNodeBox(const Node* node, int32_t* width, int32_t* height) {
    const Box* box = g_boxes.find(node);
    *width = box != nullptr ? box->w : 0;
    *height = box != nullptr ? box->h : 0;
}

// A null link or one without a stored offset gives (0, 0), so callers need no test of their own.
void GdAttachOffset(const AttachLink* link, int32_t* x, int32_t* y) {
    const Offset* o = link != nullptr ? g_offsets.find(link) : nullptr;
    *x = o != nullptr ? o->x : 0;
    *y = o != nullptr ? o->y : 0;
}

int32_t GdArcWidth(const Arc* arc) {
    const int32_t* width = g_arcWidths.find(arc);
    return width != nullptr ? *width : 0;
}

void GdSetArcWidth(const Arc* arc, int32_t width) { g_arcWidths[arc] = width; }

// Call this before the node is freed, since the box, the offsets and the tracked pointer all refer
// to its address.
void GdForgetNodeGeometry(const Node* node) {
    g_boxes.erase(node);
    DropNodeOffsets(node);
    GdForgetTrackedNode(node);
}

void GdForgetArcGeometry(const Arc* arc) { g_arcWidths.erase(arc); }

// Also drops the tracked node, without calling nodeUnderPointerChanged.
void GdForgetAllGeometry() {
    g_boxes.clear();
    g_offsets.clear();
    g_nodeLinks.clear();
    g_arcWidths.clear();
    g_largestBox = 0;
    g_trackedNode = nullptr;
    g_trackedLinks = 0;
}

// Measures the label, lays out the box and its attach links, stores both and widens the view's
// extent. A null view is allowed: the geometry is still stored, from the estimate below.
void GdComputeNodeGeometry(GdView* view, Node* node) {
    NodeBoxInput input;
    if (view != nullptr && view->measureNode != nullptr) {
        view->measureNode(view->owner, node, &input);
    } else {
        // Without a measuring callback the label is estimated at 10 units per byte: a six-letter
        // ASCII label gets width 60.
        input.ascent = input.descent = 2;
        input.labelWidth = 10 * static_cast<int32_t>(std::strlen(NodeBoxLabel(node)));
    }
    int32_t w = 0, h = 0;
    // Being static, the buffer is shared between calls, so this function must not be entered again
    // while the offsets are in use.
    static std::vector<NodeAttachOffset> offsets;  // reused: the display recomputes every node often
    offsets.clear();
    ComputeNodeBoxLayout(node, input, &w, &h, &offsets);
    // Box sizes are 16-bit in the drawing: a label wider than that is cut.
    g_boxes[node] = {std::min(w, 32767), std::min(h, 32767)};
    g_largestBox = std::max({g_largestBox, std::min(w, 32767), std::min(h, 32767)});
    // The same links as last time (the common case) are updated in place.
    std::vector<const AttachLink*>* known = g_nodeLinks.find(node);
    // Compares the links in order as well as in number; a reordered list takes the rebuilding
    // branch.
    bool same = known != nullptr && known->size() == offsets.size();
    for (size_t i = 0; same && i < offsets.size(); ++i) same = (*known)[i] == offsets[i].link;
    if (same) {
        for (const NodeAttachOffset& o : offsets) g_offsets[o.link] = {node, o.x, o.y};
    } else {
        // Old entries go first, so links the node no longer has do not keep an offset. The
        // reference taken next stays valid through the loop, because the loop inserts only into
        // g_offsets and not into g_nodeLinks.
        DropNodeOffsets(node);
        std::vector<const AttachLink*>& links = g_nodeLinks[node];
        for (const NodeAttachOffset& o : offsets) {
            g_offsets[o.link] = {node, o.x, o.y};
            links.push_back(o.link);
        }
    }
    if (view != nullptr) {
        // The sum is taken in 64 bits because a node near the coordinate limit would overflow 32:
        // x = 2147483000 with w = 1000 is cut to 2147483647. The extent only grows here, and it
        // uses the uncut layout size.
        const int64_t right = static_cast<int64_t>(node->x) + w, bottom = static_cast<int64_t>(node->y) + h;
        view->extentX = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(view->extentX, right), INT32_MAX));
        view->extentY = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(view->extentY, bottom), INT32_MAX));
    }
}

// ---- damage ----

void GdEmptyDamage(GdView* v) {
    // An inverted rectangle that the next union replaces. Zero is neutral for the maxima, because
    // ClampDamage stores nothing below it.
    v->damage[0] = v->damage[1] = kGdDamageEmptyMin;
    v->damage[2] = v->damage[3] = 0;
}

// A rectangle without width or without height counts as empty, which is also what damage clamped
// entirely onto one window edge becomes.
bool GdDamageIsEmpty(const GdView& v) { return !(v.damage[0] < v.damage[2] && v.damage[1] < v.damage[3]); }

// Adds the node's screen box with 8 pixels around it; a node off the screen adds nothing. A 100 by
// 40 box at (50, 60) damages (42, 52) to (158, 108) in a window large enough to hold it.
void GdDamageNode(GdView* v, Node* node) {
    if (!GdNodeOnScreen(*v, node)) return;
    int32_t w, h;
    GdNodeScreenBox(*v, node, &w, &h);
    const int32_t sx = Rounded(ScreenX(*v, node));
    const int32_t sy = Rounded(ScreenY(*v, node));
    ClampDamage(v, std::min(v->damage[0], sx - 8), std::min(v->damage[1], sy - 8), std::max(v->damage[2], sx + w + 8),
                std::max(v->damage[3], sy + h + 8));
}

void GdDamageArc(GdView* v, Arc* arc) {
    int32_t x1, y1, x2, y2;
    // When the line misses the widened window, its unclipped ends are used instead, and
    // ClampDamage cuts the result to the window.
    if (!GdArcScreenLine(*v, arc, &x1, &y1, &x2, &y2)) {
        double a, b, c, d;
        GdArcEndPoints(*v, arc, &a, &b, &c, &d);
        x1 = GdClampToInt(a), y1 = GdClampToInt(b), x2 = GdClampToInt(c), y2 = GdClampToInt(d);
    }
    // The margin grows with the stored line width: width 3 gives 14 pixels, and an arc without a
    // stored width gets 8.
    const int32_t m = 2 * GdArcWidth(arc) + 8;
    ClampDamage(v, std::min(v->damage[0], std::min(x1, x2) - m), std::min(v->damage[1], std::min(y1, y2) - m),
                std::max(v->damage[2], std::max(x1, x2) + m), std::max(v->damage[3], std::max(y1, y2) + m));
}

void GdDamageVisibleNode(GdView* v, Node* node) {
    if (node->base.flags & ObjFlagVisible) GdDamageNode(v, node);
}

void GdDamageVisibleArc(GdView* v, Arc* arc) {
    if (arc->base.flags & ObjFlagVisible) GdDamageArc(v, arc);
}

// The visible node is damaged before and after the computation, so both the old and the new box
// are repainted. The arcs come last because their ends depend on the attach offsets just computed.
void GdRefreshNodeGeometry(GdView* v, Node* node) {
    GdDamageVisibleNode(v, node);
    GdComputeNodeGeometry(v, node);
    GdDamageVisibleNode(v, node);
    for (Arc* a = node->inFirst; a != nullptr; a = a->inNext) GdDamageVisibleArc(v, a);
    for (Arc* a = node->outFirst; a != nullptr; a = a->outNext) GdDamageVisibleArc(v, a);
}

// ---- arc geometry ----

void GdArcEndPoints(const GdView& v, Arc* arc, double* x1, double* y1, double* x2, double* y2) {
    // Each end is the node's screen position plus the link's attach offset plus a point on the
    // marker, neither clipped nor rounded. A missing node counts as position (0, 0).
    Node* from = LinkNode(arc->fromLink);
    Node* to = LinkNode(arc->toLink);
    const bool compressed = from != nullptr && (from->base.flags & ObjFlagCompressed);
    int32_t ox = 0, oy = 0;
    // In a coarse view the marker places shrink with the box.
    const double k = GdViewIsCoarse(v) ? v.scale : 1.0;
    double sx = 0.0, sy = 0.0, dx, dy;
    if (from != nullptr) sx = ScreenX(v, from), sy = ScreenY(v, from);
    GdAttachOffset(arc->fromLink, &ox, &oy);
    // Places on the 9-pixel marker: an arc leaves at the middle of the right edge (9, 4), or of
    // the bottom edge (4, 9) for a ClassSALink link. With the node at (100, 50) and offset (30,
    // 10) in a view that is not coarse, an ordinary arc starts at (139, 64).
    if (compressed) dx = 4, dy = 4;
    else if (arc->fromLink != nullptr && ClassOf(arc->fromLink) == ClassSALink) dx = 4, dy = 9;
    else dx = 9, dy = 4;
    sx += (ox + dx) * k, sy += (oy + dy) * k;
    double ex = 0.0, ey = 0.0;
    if (to != nullptr) ex = ScreenX(v, to), ey = ScreenY(v, to);
    GdAttachOffset(arc->toLink, &ox, &oy);
    // The arriving end uses the opposite edges: the left one (0, 4), or the top one (4, 0) for a
    // ClassSALink link.
    if (compressed) dx = 4, dy = 4;
    else if (arc->toLink != nullptr && ClassOf(arc->toLink) == ClassSALink) dx = 4, dy = 0;
    else dx = 0, dy = 4;
    ex += (ox + dx) * k, ey += (oy + dy) * k;
    *x1 = sx, *y1 = sy, *x2 = ex, *y2 = ey;
}

// Clips to the window widened by 100 pixels, so an 800 by 600 view keeps -100 to 900 across and
// -100 to 700 down. Clipping in doubles comes before the integer conversion, so a far end does not
// bend the line's direction. On false the outputs are left unset.
bool GdArcScreenLine(const GdView& v, Arc* arc, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
    double a, b, c, d;
    GdArcEndPoints(v, arc, &a, &b, &c, &d);
    double ca, cb, cc, cd;
    if (!ClipLineToRect(&ca, &cb, &cc, &cd, a, b, c, d, -100.0, -100.0, v.width + 100.0, v.height + 100.0))
        return false;
    *x1 = GdClampToInt(ca), *y1 = GdClampToInt(cb), *x2 = GdClampToInt(cc), *y2 = GdClampToInt(cd);
    return true;
}

// ---- hit tests ----

bool GdNodeOnScreen(const GdView& v, Node* node) {
    int32_t w, h;
    GdNodeScreenBox(v, node, &w, &h);
    const double sx = ScreenX(v, node), sy = ScreenY(v, node);
    // Only a box strictly outside is rejected; one that just touches an edge counts as on screen.
    return !(sx + w < 0 || sy + h < 0 || sx > v.width || sy > v.height);
}

bool GdAnyNodeOnScreen(const GdView& v) {
    if (v.graph == nullptr) return false;
    for (Node* n = v.graph->firstNode; n != nullptr; n = NextNode(n))
        if ((n->base.flags & ObjFlagVisible) && GdNodeOnScreen(v, n)) return true;
    return false;
}

bool GdNodeContainsPoint(const GdView& v, Node* node, int32_t x, int32_t y) {
    if (!GdNodeOnScreen(v, node)) return false;
    int32_t w, h;
    GdNodeScreenBox(v, node, &w, &h);
    const int32_t sx = Rounded(ScreenX(v, node)), sy = Rounded(ScreenY(v, node));
    return ClipOutCode(x, y, sx, sy, sx + w, sy + h) == 0;
}

// Searches from the end of the node list, so among overlapping drawn nodes the later one wins. It
// also updates the shared tracking state, so even a plain query may fire the callback.
Node* GdTrackNodeUnderPoint(GdView* v, int32_t x, int32_t y) {
    Node* found = nullptr;
    if (v->graph != nullptr)
        for (Node* n = v->graph->lastNode; n != nullptr; n = PrevNode(n))
            if ((n->base.flags & ObjFlagDrawn) && GdNodeContainsPoint(*v, n, x, y)) {
                found = n;
                break;
            }
    // The link count is compared too, so a node that gains or loses a link under a resting pointer
    // is reported again, with the same node as previous and found.
    const int32_t links = found != nullptr ? AttachCount(found) : 0;
    if (found != g_trackedNode || links != g_trackedLinks) {
        Node* previous = const_cast<Node*>(g_trackedNode);
        // The new state is stored before the callback runs, so a nested call from it compares
        // against the current node.
        g_trackedNode = found;
        g_trackedLinks = links;
        if (v->nodeUnderPointerChanged != nullptr && (previous != nullptr || found != nullptr))
            v->nodeUnderPointerChanged(v->owner, previous, found);
    }
    return found;
}

// Null forgets whichever node is tracked. A tracked node must be forgotten before it is freed, or
// the next change would pass a dangling pointer as the previous node.
void GdForgetTrackedNode(const Node* node) {
    if (node == nullptr || g_trackedNode == node) {
        g_trackedNode = nullptr;
        g_trackedLinks = 0;
    }
}

Node* GdPickNodeAt(GdView* v, int32_t x, int32_t y) {
    Node* n = GdTrackNodeUnderPoint(v, x, y);
    // The duplicate test matters: pushing a listed object again would overwrite its link and close
    // the list into a loop.
    if (n != nullptr && !GdIsPicked(v->pickedNodes, &n->base)) GdPushPicked(&v->pickedNodes, &n->base);
    return n;
}

AttachLink* GdAttachUnderPoint(GdView* v, Node* node, int32_t x, int32_t y) {
    // Tracking runs ahead of the early return, so the hover state follows the pointer even when no
    // link can be hit.
    GdTrackNodeUnderPoint(v, x, y);
    // A coarse view draws no markers: no arc starts there.
    if (node == nullptr || (node->base.flags & ObjFlagCompressed) || GdViewIsCoarse(*v) || !GdNodeOnScreen(*v, node))
        return nullptr;
    const int32_t sx = Rounded(ScreenX(*v, node)), sy = Rounded(ScreenY(*v, node));
    for (auto* l = node->attachFirst; l != nullptr; l = NextLink(l)) {
        int32_t ox, oy;
        GdAttachOffset(l, &ox, &oy);
        if (ClipOutCode(x, y, sx + ox, sy + oy, sx + ox + 9, sy + oy + 9) == 0) return l;
    }
    return nullptr;
}

// Drops a perpendicular from the pointer onto each visible arc's clipped line and accepts a foot
// less than 7 pixels away.
Arc* GdFindArcAt(GdView* v, int32_t px, int32_t py) {
    Arc* best = nullptr;
    if (v->graph == nullptr) return nullptr;
    for (Arc* a = v->graph->firstArc; a != nullptr; a = NextArc(a)) {
        if (!(a->base.flags & ObjFlagVisible)) continue;
        int32_t x1, y1, x2, y2;
        if (!GdArcScreenLine(*v, a, &x1, &y1, &x2, &y2)) continue;
        double fx, fy;
        // Vertical and horizontal lines are handled apart, because the general case divides by the
        // x difference and by the slope.
        if (x1 == x2) {
            fx = x1, fy = py;
        } else if (y1 == y2) {
            fx = px, fy = y1;
        } else {
            // m and b describe the arc's line, c is the intercept of the perpendicular through the
            // pointer, and fx is where they cross. For a line from (0, 0) to (100, 100) and
            // pointer (50, 54), c = 104, the foot is (52, 52) and the squared distance 8 is a hit.
            const double m = static_cast<double>(y2 - y1) / (x2 - x1);
            const double b = y1 - x1 * m;
            const double c = py + px / m;
            fx = std::trunc((b - c) / (-1.0 / m - m));
            fy = std::trunc(fx * m + b);
        }
        // A foot beyond the ends is no hit, even if the pointer is close to an end point.
        if (fx < std::min(x1, x2) || fx > std::max(x1, x2) || fy < std::min(y1, y2) || fy > std::max(y1, y2)) continue;
        // The loop goes on after a hit, so the last arc in the list within reach is returned, not
        // the nearest.
        if ((fx - px) * (fx - px) + (fy - py) * (fy - py) < 49.0) best = a;
    }
    return best;
}

Arc* GdPickArcAt(GdView* v, int32_t x, int32_t y) {
    Arc* a = GdFindArcAt(v, x, y);
    if (a != nullptr && !GdIsPicked(v->pickedArcs, &a->base)) GdPushPicked(&v->pickedArcs, &a->base);
    return a;
}

// Adds to the picks already listed and returns the combined list; without a graph the list comes
// back unchanged.
Element* GdPickNodesInBand(GdView* v) {
    if (v->graph == nullptr) return v->pickedNodes;
    int32_t bx0, by0, bx1, by1;
    NormalisedBand(*v, &bx0, &by0, &bx1, &by1);
    // The list may hold picks already; a set keeps the duplicate test cheap for large bands.
    std::unordered_set<const Element*> picked;
    // This walk stops only at null, so the existing list must not loop back on itself.
    for (Element* e = v->pickedNodes; e != nullptr; e = GdNextPicked(e)) picked.insert(e);
    for (Node* n = v->graph->firstNode; n != nullptr; n = NextNode(n)) {
        if (!(n->base.flags & ObjFlagShown)) continue;
        int32_t w, h;
        GdNodeScreenBox(*v, n, &w, &h);
        const double sx = ScreenX(*v, n), sy = ScreenY(*v, n);
        // Touching the band is enough; the box need not lie inside it.
        if (sx + w < bx0 || sx > bx1 || sy + h < by0 || sy > by1) continue;
        if (picked.insert(&n->base).second) GdPushPicked(&v->pickedNodes, &n->base);
    }
    return v->pickedNodes;
}

Element* GdPickArcsInBand(GdView* v) {
    // Unlike the node version this starts a new list, and as the loop meets each arc once, no
    // duplicate test is needed.
    v->pickedArcs = nullptr;
    if (v->graph == nullptr) return nullptr;
    int32_t bx0, by0, bx1, by1;
    NormalisedBand(*v, &bx0, &by0, &bx1, &by1);
    for (Arc* a = v->graph->firstArc; a != nullptr; a = NextArc(a)) {
        if (!(a->base.flags & ObjFlagVisible)) continue;
        int32_t x1, y1, x2, y2;
        if (!GdArcScreenLine(*v, a, &x1, &y1, &x2, &y2)) continue;
        if (ClipLineToRectInt(x1, y1, x2, y2, bx0, by0, bx1, by1)) GdPushPicked(&v->pickedArcs, &a->base);
    }
    return v->pickedArcs;
}

// Pushes without a duplicate test, so call GdClearPicks first, as the context menu does.
int32_t GdCollectSelectedNodes(GdView* v) {
    int32_t count = 0;
    if (v->graph == nullptr) return 0;
    const bool map = GraphModeManager::instance()->mode == kGraphModeMap;
    for (Node* n = v->graph->firstNode; n != nullptr; n = NextNode(n)) {
        if (map) {
            // In map mode the count is the number of blocks, selected or not, and nothing is
            // pushed: a positive count can go with an empty pick list.
            if (ClassOf(n) == ClassBlock) ++count;
        } else if (n->base.flags & ObjFlagSelected) {
            GdPushPicked(&v->pickedNodes, &n->base);
            ++count;
        }
    }
    return count;
}

int32_t GdCollectSelectedArcs(GdView* v) {
    if (v->graph == nullptr || GraphModeManager::instance()->mode == kGraphModeMap) return 0;
    int32_t count = 0;
    for (Arc* a = v->graph->firstArc; a != nullptr; a = NextArc(a))
        if (a->base.flags & ObjFlagSelected) {
            GdPushPicked(&v->pickedArcs, &a->base);
            ++count;
        }
    return count;
}

// ---- pick lists ----

void GdPushPicked(Element** head, Element* object) {
    // The list runs through the object's own scratch field, so an object can be in only one list
    // at a time. Pushing A onto a list B, A would give A, B, A and so on without end.
    object->scratch = reinterpret_cast<LoadSave*>(*head);
    *head = object;
}

bool GdIsPicked(Element* head, const Element* object) {
    for (Element* e = head; e != nullptr; e = GdNextPicked(e)) {
        if (e == object) return true;
        // A list that comes back to its head (an object pushed twice) ends the walk.
        if (GdNextPicked(e) == head) break;
    }
    return false;
}

// Only the heads are reset. The objects keep their old scratch links until they are pushed again,
// so a non-null scratch does not prove membership.
void GdClearPicks(GdView* v) {
    v->pickedNodes = v->pickedArcs = v->pickedNodeBuckets = v->pickedArcBuckets = nullptr;
}

int32_t GdPickCount(Element* head) {
    int32_t count = 0;
    for (Element* e = head; e != nullptr; e = GdNextPicked(e)) {
        ++count;
        if (GdNextPicked(e) == head) break;
    }
    return count;
}

// ---- flow ----

void SetGdFlowLevelSource(GdFlowLevelSource source) { g_flowSource = source; }

double GdArcFlowValue(Arc* arc) {
    double flow = 0.0;
    // Without a source, or when the source returns false, the flow is 0, so the filters treat such
    // an arc as unused.
    if (g_flowSource == nullptr || !g_flowSource(arc, &flow)) return 0.0;
    return flow;
}

// ---- filters ----

uint32_t GdDisplayFlags() {
    Root* root = CurrentModelRoot();
    return root != nullptr ? root->displayOptions : 0;
}

// Arcs are matched by exact class and nodes by derivation, so blocks and other node classes are
// covered; anything else has no bucket here.
Bucket* GdCurrentBucket(Element* o) {
    if (ClassOf(o) == ClassArc) return reinterpret_cast<Arc*>(o)->currentBucket;
    if (ObjDerivesFrom(o, ClassNode)) return reinterpret_cast<Node*>(o)->currentBucket;
    return nullptr;
}

// Keeps the object and its current bucket in step. Clearing comes first, so a bit named in both
// masks ends up set.
void GdSetFlags(Element* o, uint32_t set, uint32_t clear) {
    o->flags = (o->flags & ~clear) | set;
    if (Bucket* b = GdCurrentBucket(o)) b->base.flags = (b->base.flags & ~clear) | set;
}

namespace {

// Copies only the per-period bits and leaves the object's other flags as they are; without a
// current bucket nothing changes.
void MirrorFromBucket(Element* o) {
    if (Bucket* b = GdCurrentBucket(o)) o->flags = (o->flags & ~ObjFlagPerPeriodMask) | (b->base.flags & ObjFlagPerPeriodMask);
}

void MirrorToBucket(Element* o) {
    if (Bucket* b = GdCurrentBucket(o))
        b->base.flags = (b->base.flags & ~ObjFlagPerPeriodMask) | (o->flags & ObjFlagPerPeriodMask);
}

// A NaN flow counts as used, which agrees with the arc filters: they hide on flow == 0.0, and that
// is false for NaN.
bool ArcUsed(Arc* a) {
    const double flow = GdArcFlowValue(a);
    return flow != 0.0 || std::isnan(flow);
}

}  // namespace

// Loads the current period's bits, assumes the node visible, then lets the filters hide or
// compress it and writes the bits back to the bucket.
void GdApplyNodeFilter(GdView* v, Node* node) {
    Element* e = &node->base;
    MirrorFromBucket(e);
    const uint32_t was = e->flags & ObjFlagVisible;
    GdSetFlags(e, ObjFlagVisible, 0);
    const uint32_t flags = GdDisplayFlags();
    bool hidden = false;
    if (flags & GdHideUnusedNodes) {
        bool used = false;
        for (Arc* a = node->inFirst; a != nullptr && !used; a = a->inNext) used = ArcUsed(a);
        for (Arc* a = node->outFirst; a != nullptr && !used; a = a->outNext) used = ArcUsed(a);
        if (!used) {
            GdSetFlags(e, 0, ObjFlagVisible);
            hidden = true;
        }
    }
    // A hidden node keeps its compression state and is brought up to date when a later run shows
    // it.
    if (!hidden) {
        const bool compress = (flags & GdCompressNodes) || ((flags & GdCompressBlockNodes) && ClassOf(node) == ClassBlock);
        const bool compressed = e->flags & ObjFlagCompressed;
        if (compress && !compressed) {
            // Compressing damages before the new geometry and expanding damages after it, so both
            // times the uncompressed box is repainted.
            GdDamageNode(v, node);
            GdSetFlags(e, ObjFlagCompressed, 0);
            GdComputeNodeGeometry(v, node);
        } else if (!compress && compressed) {
            GdSetFlags(e, 0, ObjFlagCompressed);
            GdComputeNodeGeometry(v, node);
            GdDamageNode(v, node);
        }
    }
    // Uses GdDamageNode and not the visible-only variant, because a node that has just been hidden
    // must be painted over.
    if ((e->flags & ObjFlagVisible) != was) GdDamageNode(v, node);
    MirrorToBucket(e);
    NotifyObjChanged(node, 1, &node->name);
}

void GdApplyArcFilter(GdView* v, Arc* arc) {
    Element* e = &arc->base;
    MirrorFromBucket(e);
    const uint32_t was = e->flags & ObjFlagVisible;
    GdSetFlags(e, ObjFlagVisible, 0);
    const uint32_t flags = GdDisplayFlags();
    Node* from = LinkNode(arc->fromLink);
    Node* to = LinkNode(arc->toLink);
    // One matching rule hides the arc. An arc without a commodity passes the commodity rule, and
    // the last two rules read the end nodes' visible bits, so GdApplyNodeFilter must already have
    // run on both ends.
    const bool hide = (flags & GdHideAllArcs) ||
                      ((flags & GdHideUnselectedCommodities) && arc->commodity != nullptr &&
                       !(arc->commodity->base.flags & ObjFlagSelected)) ||
                      ((flags & GdHideUnusedArcs) && GdArcFlowValue(arc) == 0.0) ||
                      ((flags & GdHideUnselectedArcs) && !(e->flags & ObjFlagSelected)) ||
                      (from != nullptr && !(from->base.flags & ObjFlagVisible)) ||
                      (to != nullptr && !(to->base.flags & ObjFlagVisible));
    if (hide) GdSetFlags(e, 0, ObjFlagVisible);
    if ((e->flags & ObjFlagVisible) != was) GdDamageArc(v, arc);
    MirrorToBucket(e);
}

void GdApplyLonelyFilter(GdView* v, Node* node) {
    Element* e = &node->base;
    const uint32_t was = e->flags & ObjFlagVisible;
    // Shows the node before testing it. One hidden earlier as unused is hidden again, since the
    // arc filter hid its arcs along with it, unless the commodity filter keeps it.
    GdSetFlags(e, ObjFlagVisible, 0);
    // A block the model tree's commodity filter opened the way through stays visible.
    if (GdNodeHasNoShownArc(node) && !IsKeptByCommodityFilter(node)) GdSetFlags(e, 0, ObjFlagVisible);
    if ((e->flags & ObjFlagVisible) != was) GdDamageNode(v, node);
}

void GdApplyDisplayFilters(GdView* v) {
    // A publish run keeps the display quiet: the bits keep their values until the next refresh.
    if (ConsoleHooks().publishRunning && ConsoleHooks().publishRunning()) return;
    Graph* g = v->graph;
    if (g == nullptr) return;
    // The order of the passes matters: the arc filter needs final node visibility and attach
    // offsets, and the lonely filter needs final arc visibility.
    for (Node* n = g->firstNode; n != nullptr; n = NextNode(n)) GdApplyNodeFilter(v, n);
    for (Node* n = g->firstNode; n != nullptr; n = NextNode(n)) GdComputeNodeGeometry(v, n);
    for (Arc* a = g->firstArc; a != nullptr; a = NextArc(a)) GdApplyArcFilter(v, a);
    if (GdDisplayFlags() & GdHideLonelyNodes)
        for (Node* n = g->firstNode; n != nullptr; n = NextNode(n)) GdApplyLonelyFilter(v, n);
}

// Also true for a node with no arcs, so the lonely filter hides isolated nodes as well.
bool GdNodeHasNoShownArc(Node* node) {
    for (Arc* a = node->inFirst; a != nullptr; a = a->inNext)
        if (a->base.flags & ObjFlagVisible) return false;
    for (Arc* a = node->outFirst; a != nullptr; a = a->outNext)
        if (a->base.flags & ObjFlagVisible) return false;
    return true;
}

// Applies only the commodity and flow rules and does not look at the arc's visible bit. The flags
// come from the caller, so a loop over many arcs reads them once.
bool GdArcHiddenByDrawFilter(Arc* arc, uint32_t flags) {
    if ((flags & GdHideUnselectedCommodities) && arc->commodity != nullptr &&
        !(arc->commodity->base.flags & ObjFlagSelected))
        return true;
    return (flags & GdHideUnusedArcs) && GdArcFlowValue(arc) == 0.0;
}

// Direction counts: only arcs leaving the first node are checked, so an arc from the second back
// to the first does not match.
bool GdHasShownArcBetween(Node* from, Node* to) {
    const uint32_t flags = GdDisplayFlags();
    for (Arc* a = from->outFirst; a != nullptr; a = a->outNext)
        if (LinkNode(a->toLink) == to && !GdArcHiddenByDrawFilter(a, flags)) return true;
    return false;
}
