// The display's engine side on kernel-built models without a widget: node boxes and attach
// markers, arc end points and clipping, damage clamping, node, attach and arc hit tests, band
// picks, and the display filters with their visible and compressed bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "blocks_fixture.h"
#include "display/clip.h"
#include "display/gdcore.h"
#include "kernel/noderecords.h"

namespace {

// Gives each test a fresh model and an 800 x 600 view with no display options. Node boxes and the
// flow source are kept outside the view, so they outlive a single test unless they are reset here.
class DisplayCoreTest : public BlockModelFixture {
protected:
    void SetUp() override {
        BlockModelFixture::SetUp();
        // Boxes are looked up by node alone, without a view, so entries left by an earlier test
        // must go before new nodes are measured.
        GdForgetAllGeometry();
        view.graph = root->topGraph;
        view.width = 800;
        view.height = 600;
        root->displayOptions = 0;
    }
    void TearDown() override {
        // Takes out the source a test may have installed; otherwise the next test would read real
        // flows where it expects every flow to count as 0. The geometry is dropped while the model
        // still exists, before the base class takes it down.
        SetGdFlowLevelSource(nullptr);
        GdForgetAllGeometry();
        BlockModelFixture::TearDown();
    }
    // Every node measured, visible and drawn, as after a paint in draw mode 0.
    void Layout() {
        // Call this after all links are made, because the number of inputs and outputs decides the
        // box and the marker places. Moving a node later needs no second call, since its position
        // is read afresh and only the box and offsets are stored.
        for (Node* n = root->topGraph->firstNode; n; n = Next(n)) {
            GdComputeNodeGeometry(&view, n);
            // The second argument holds the bits to set, the third those to clear. The tests tell
            // the three bits apart: pointer hits need Drawn, while band picks need Shown.
            GdSetFlags(&n->base, ObjFlagVisible | ObjFlagDrawn | ObjFlagShown, 0);
        }
        for (Arc* a : Arcs(root->topGraph)) GdSetFlags(&a->base, ObjFlagVisible, 0);
    }
    // Writes the same flow into every bucket of the arc, so the result doesn't depend on which
    // bucket is the current one.
    static void SetFlow(Arc* a, double flow) {
        for (Bucket* b = a->firstBucket; b; b = reinterpret_cast<Bucket*>(b->base.base.next))
            reinterpret_cast<ArcBkt*>(b)->flow = flow;
    }
    // Takes nodes, arcs and buckets alike by reading the Element each of them begins with. The
    // void pointer switches off type checking, so pass only records laid out that way.
    static bool Visible(void* o) { return (static_cast<Element*>(o)->flags & ObjFlagVisible) != 0; }

    GdView view;
};

// A measure giving a 24-pixel label row (ascent 10 + descent 6 + 8).
void TallFont(void*, Node* node, NodeBoxInput* in) {
    in->ascent = 10;
    in->descent = 6;
    // Seven pixels per character, so the one-letter label "P" is 7 wide.
    in->labelWidth = 7 * static_cast<int32_t>(std::strlen(NodeBoxLabel(node)));
}

TEST_F(DisplayCoreTest, MarkersOfOneInputAndOneOutputSitInTheMiddleOfTheirColumns) {
    Node* p = Place(ClassProcess, "P", 0, 0);
    AttachLink* in = In(p);
    AttachLink* out = Out(p);
    view.measureNode = TallFont;
    GdComputeNodeGeometry(&view, p);
    int32_t w, h, x, y;
    GdNodeBox(p, &w, &h);
    // Ascent 10 plus descent 6 plus 8 makes 24; one marker per side fits inside that and doesn't
    // stretch the box.
    EXPECT_EQ(24, h);
    // The sum is 52, which puts the output marker at x = 43, flush with the right edge.
    EXPECT_EQ(7 + 10 + 6 + 11 + 9 + 9, w);  // label, metrics, both marker columns
    GdAttachOffset(in, &x, &y);
    EXPECT_EQ(0, x);
    EXPECT_EQ(7, y);  // (24 - 9) / 2, integer halving
    GdAttachOffset(out, &x, &y);
    EXPECT_EQ(w - 9, x);
    // Inputs and outputs round differently: (24 - 9) / 2 is 7.5, cut to 7 for the input but
    // rounded up to 8 for the output. Arcs between nodes of equal height and y therefore drop or
    // rise by a pixel, which the arc tests allow for.
    EXPECT_EQ(8, y);  // trunc(7.5 + 0.5)
}

TEST_F(DisplayCoreTest, ThreeInputsSpreadOverAtLeastThirtyThreePixels) {
    Node* p = Place(ClassProcess, "P", 0, 0);
    Commodity* c2 = NewCommodity("Iron");
    Commodity* c3 = NewCommodity("Coal");
    AttachLink* links[] = {In(p), In(p, c2), In(p, c3)};
    GdComputeNodeGeometry(&view, p);
    int32_t w, h;
    GdNodeBox(p, &w, &h);
    // Three markers of 9 pixels with two gaps of 3 make 33. The places start 12 apart at 0, 12 and
    // 24, and the last one ends at the bottom edge.
    EXPECT_EQ(33, h);
    EXPECT_EQ(10 + 2 + 2 + 11 + 9, w);  // fixed metrics, one marker column
    // The attach list keeps its own order; the three markers take the three places.
    std::vector<int32_t> ys;
    for (AttachLink* l : links) {
        int32_t x, y;
        GdAttachOffset(l, &x, &y);
        EXPECT_EQ(0, x);
        ys.push_back(y);
    }
    // Which link gets which place is left open, so the places are compared as a sorted set.
    std::sort(ys.begin(), ys.end());
    EXPECT_EQ((std::vector<int32_t>{0, 12, 24}), ys);
}

TEST_F(DisplayCoreTest, ACompressedNodeHasNoColumnsAndCentredMarkers) {
    Node* p = Place(ClassProcess, "P", 0, 0);
    AttachLink* in = In(p);
    AttachLink* out = Out(p);
    // Must be set before measuring, because the box is worked out from the flag at that moment.
    p->base.flags |= ObjFlagCompressed;
    GdComputeNodeGeometry(&view, p);
    int32_t w, h, x, y;
    GdNodeBox(p, &w, &h);
    EXPECT_EQ(10 + 2 + 2 + 11, w);
    EXPECT_EQ(12, h);
    for (AttachLink* l : {in, out}) {
        GdAttachOffset(l, &x, &y);
        // The box is 25 x 12, so both markers land on the same spot at (8, 1), input on top of
        // output.
        EXPECT_EQ((w - 9) / 2, x);
        EXPECT_EQ((h - 9) / 2, y);
    }
}

TEST_F(DisplayCoreTest, ViewTransformRoundsAndClamps) {
    view.originX = 100;
    view.scale = 0.5;
    EXPECT_EQ(1, GdWorldToPixelX(view, 102));   // 1.0 + 0.5
    EXPECT_EQ(2, GdWorldToPixelX(view, 103));   // 1.5 + 0.5
    // The way back is 2 / 0.5 + 100 = 104, although pixel 2 came from 103 above: at half scale two
    // world units share a pixel, so a round trip may be off by one.
    EXPECT_EQ(104, GdPixelToWorldX(view, 2));   // 4 + 100 + 0.5
    // So small a scale turns 2000 pixels into 2e15 world units, far beyond 32 bits. The result has
    // to be limited before it becomes an integer, as converting an out-of-range double is
    // undefined in C++.
    view.scale = 1e-12;
    EXPECT_EQ(2147482446, GdPixelToWorldX(view, 2000));
    // The limits stop 1000 short of both ends of the 32-bit range, so a small offset added
    // afterwards still fits.
    EXPECT_EQ(2147482647, GdClampToInt(1e300));
    EXPECT_EQ(-2147482648, GdClampToInt(-1e300));
}

TEST_F(DisplayCoreTest, ArcRunsFromTheRightEdgeOfTheOutputToTheLeftEdgeOfTheInput) {
    Node* s = Place(ClassSupply, "S1", 100, 100);
    Node* d = Place(ClassDemand, "D1", 300, 100);
    Arc* arc = Connect(s, d);
    Layout();
    double x1, y1, x2, y2;
    GdArcEndPoints(view, arc, &x1, &y1, &x2, &y2);
    int32_t sw, sh, ox, oy;
    GdNodeBox(s, &sw, &sh);
    GdAttachOffset(arc->fromLink, &ox, &oy);
    // A marker is 9 pixels square: the arc leaves at the right edge of the output marker (+9) and
    // at its middle row (+4).
    EXPECT_DOUBLE_EQ(100 + ox + 9, x1);
    EXPECT_DOUBLE_EQ(100 + oy + 4, y1);
    GdAttachOffset(arc->toLink, &ox, &oy);
    // No +9 at this end, since the arc arrives at the left edge of the input marker.
    EXPECT_DOUBLE_EQ(300 + ox, x2);
    EXPECT_DOUBLE_EQ(100 + oy + 4, y2);
    // Scrolled far away, nothing is left of the line.
    view.originX = 100000;
    int32_t a, b, c, e;
    // False means there is nothing to draw, so the four integers must not be used after it.
    EXPECT_FALSE(GdArcScreenLine(view, arc, &a, &b, &c, &e));
    // A line far beyond the widget is clipped to the 100-pixel margin.
    view.originX = -100000;
    view.scale = 0.001;
    view.originX = 0;
    // Still a valid 32-bit position, and 2,000,000 pixels from the origin at scale 0.001. Clipping
    // brings the end back to 800 + 100 = 900, just outside the widget, so the visible part of the
    // line isn't shortened.
    d->x = 2000000000;
    ASSERT_TRUE(GdArcScreenLine(view, arc, &a, &b, &c, &e));
    EXPECT_EQ(view.width + 100, c);
}

TEST_F(DisplayCoreTest, ClippingKeepsTheOrderOfTheEndPoints) {
    double a, b, c, d;
    // The line runs from right to left and comes back the same way, from x = 10 to x = 0. Swapping
    // the ends would turn an arc around, as its first point belongs to the output.
    ASSERT_TRUE(ClipLineToRect(&a, &b, &c, &d, 50, 5, -50, 5, 0, 0, 10, 10));
    EXPECT_DOUBLE_EQ(10, a);
    EXPECT_DOUBLE_EQ(0, c);
    // Its y range crosses the rectangle, but every x is below 0, so it is rejected.
    EXPECT_FALSE(ClipLineToRect(&a, &b, &c, &d, -5, -5, -1, 20, 0, 0, 10, 10));
    // Both ends lie outside and the line still passes through, so testing the ends alone would
    // miss it.
    EXPECT_TRUE(ClipLineToRectInt(-5, 5, 15, 5, 0, 0, 10, 10));
}

TEST_F(DisplayCoreTest, DamageCoversTheBoxWithAMarginClampedToTheWidget) {
    Node* s = Place(ClassSupply, "S1", 2, 3);
    Node* far = Place(ClassSupply, "Far", 790, 590);
    Layout();
    // Damage grows by joining boxes, so it has to be emptied before a new collection starts.
    GdEmptyDamage(&view);
    EXPECT_TRUE(GdDamageIsEmpty(view));
    GdDamageNode(&view, s);
    int32_t w, h;
    GdNodeBox(s, &w, &h);
    // S1 stands at (2, 3), and the margin reaches past the top left corner; the rectangle stops at
    // 0 and doesn't go negative.
    EXPECT_EQ(0, view.damage[0]);
    EXPECT_EQ(0, view.damage[1]);
    EXPECT_EQ(2 + w + 8, view.damage[2]);
    EXPECT_EQ(3 + h + 8, view.damage[3]);
    // Extends the rectangle S1 left behind. A box starting at (790, 590) runs over the right and
    // bottom edges, so these stop at the widget size of 800 x 600.
    GdDamageNode(&view, far);
    EXPECT_EQ(800, view.damage[2]);
    EXPECT_EQ(600, view.damage[3]);
    // Off screen: no damage.
    GdEmptyDamage(&view);
    // Only the position changes; the measured box stays valid for the next call.
    far->x = 5000;
    GdDamageNode(&view, far);
    EXPECT_TRUE(GdDamageIsEmpty(view));
}

TEST_F(DisplayCoreTest, NodeHitsIncludeTheEdgesAndPreferTheLaterNode) {
    Node* a = Place(ClassSupply, "A", 100, 100);
    Node* b = Place(ClassSupply, "B", 110, 100);
    Layout();
    int32_t w, h;
    GdNodeBox(b, &w, &h);
    // B begins at x = 110, so 112 lies in both boxes and the node placed later wins.
    EXPECT_EQ(b, GdTrackNodeUnderPoint(&view, 112, 105));  // overlap: the later node
    EXPECT_EQ(a, GdTrackNodeUnderPoint(&view, 105, 105));
    // The edges count as inside: x = 110 + w is a hit and one pixel more is a miss.
    EXPECT_EQ(b, GdTrackNodeUnderPoint(&view, 110 + w, 100 + h));  // right and bottom edges hit
    EXPECT_EQ(nullptr, GdTrackNodeUnderPoint(&view, 110 + w + 1, 100));
    // A node not drawn by the last paint is never found.
    b->base.flags &= ~ObjFlagDrawn;
    EXPECT_EQ(a, GdTrackNodeUnderPoint(&view, 112, 105));
}

TEST_F(DisplayCoreTest, TrackingReportsExitThenEnter) {
    Node* a = Place(ClassSupply, "A", 100, 100);
    Node* b = Place(ClassSupply, "B", 300, 100);
    Layout();
    // Static, so that the lambda can reach it without a capture. It then outlives the test body,
    // which is why it is cleared before use.
    static std::vector<std::pair<Node*, Node*>> calls;
    calls.clear();
    view.nodeUnderPointerChanged = [](void*, Node* exited, Node* entered) { calls.push_back({exited, entered}); };
    GdTrackNodeUnderPoint(&view, 105, 105);
    GdTrackNodeUnderPoint(&view, 106, 105);  // staying on A: nothing
    GdTrackNodeUnderPoint(&view, 305, 105);
    GdTrackNodeUnderPoint(&view, 5, 5);
    // Four moves give three reports, because the second stays on A. Going straight from A to B is
    // one call that carries both nodes, not an exit followed by an enter.
    ASSERT_EQ(3u, calls.size());
    using Call = std::pair<Node*, Node*>;
    EXPECT_EQ(Call(nullptr, a), calls[0]);
    EXPECT_EQ(Call(a, b), calls[1]);
    EXPECT_EQ(Call(b, nullptr), calls[2]);
}

TEST_F(DisplayCoreTest, AttachHitsUseTheNineByNineSquare) {
    Node* s = Place(ClassSupply, "S1", 100, 100);
    AttachLink* out = Out(s);
    Layout();
    int32_t ox, oy;
    GdAttachOffset(out, &ox, &oy);
    // The far corner at +9 still hits, so the square reaches from offset 0 to 9 with both edges
    // included, while -1 is already outside.
    EXPECT_EQ(out, GdAttachUnderPoint(&view, s, 100 + ox + 9, 100 + oy + 9));
    EXPECT_EQ(nullptr, GdAttachUnderPoint(&view, s, 100 + ox - 1, 100 + oy));
    // The node isn't measured again, so the old marker offset is still stored; the flag alone is
    // enough to stop its markers from being hit.
    s->base.flags |= ObjFlagCompressed;
    EXPECT_EQ(nullptr, GdAttachUnderPoint(&view, s, 100 + ox + 4, 100 + oy + 4));
}

TEST_F(DisplayCoreTest, AnArcIsHitWithinSixPixelsOfItsLineAndNotBeyondItsEnds) {
    Node* s = Place(ClassSupply, "S1", 100, 100);
    // One pixel lower: the input marker sits half a pixel higher than the output marker.
    Node* d = Place(ClassDemand, "D1", 300, 101);
    Arc* arc = Connect(s, d);
    Layout();
    int32_t x1, y1, x2, y2;
    ASSERT_TRUE(GdArcScreenLine(view, arc, &x1, &y1, &x2, &y2));
    // The next checks add whole pixels to y and read them as the distance to the line, which holds
    // only when the line is level.
    ASSERT_EQ(y1, y2);
    const int32_t mx = (x1 + x2) / 2;
    EXPECT_EQ(arc, GdFindArcAt(&view, mx, y1 + 6));
    EXPECT_EQ(nullptr, GdFindArcAt(&view, mx, y1 + 7));
    // Only 2 pixels from the end point, well within the limit of 6, yet no hit: the perpendicular
    // from the pointer must meet the line between its two ends.
    EXPECT_EQ(nullptr, GdFindArcAt(&view, x2 + 2, y2));  // foot beyond the end
    // A slanted arc: the perpendicular distance counts.
    d->y = 300;
    ASSERT_TRUE(GdArcScreenLine(view, arc, &x1, &y1, &x2, &y2));
    const int32_t cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    // For a line running down to the right, the offset (3, -3) is at most 4.25 pixels away
    // whatever the slope, and (8, -8) is at least 8. The checks on both sides of 6 therefore don't
    // depend on the exact box sizes.
    EXPECT_EQ(arc, GdFindArcAt(&view, cx + 3, cy - 3));
    EXPECT_EQ(nullptr, GdFindArcAt(&view, cx + 8, cy - 8));
    // Hidden arcs are not hit.
    arc->base.flags &= ~ObjFlagVisible;
    EXPECT_EQ(nullptr, GdFindArcAt(&view, cx, cy));
}

TEST_F(DisplayCoreTest, BandPicksOverlappingNodesAndCrossingArcsOnce) {
    Node* s = Place(ClassSupply, "S1", 100, 100);
    Node* d = Place(ClassDemand, "D1", 300, 100);
    Node* away = Place(ClassDemand, "Away", 100, 400);
    Arc* arc = Connect(s, d);
    Layout();
    int32_t w, h;
    GdNodeBox(s, &w, &h);
    // A band touching S1's right edge and reaching into D1.
    view.band[0] = 100 + w, view.band[1] = 90, view.band[2] = 305, view.band[3] = 110;
    // The band starts exactly on S1's right edge at 100 + w, so S1 counts as picked only because
    // edges are included.
    GdPickNodesInBand(&view);
    GdPickNodesInBand(&view);  // no duplicates
    EXPECT_EQ(2, GdPickCount(view.pickedNodes));
    EXPECT_TRUE(GdIsPicked(view.pickedNodes, &s->base));
    EXPECT_TRUE(GdIsPicked(view.pickedNodes, &d->base));
    EXPECT_FALSE(GdIsPicked(view.pickedNodes, &away->base));
    GdPickArcsInBand(&view);
    EXPECT_EQ(1, GdPickCount(view.pickedArcs));
    // The picks form a list whose head is the field itself, so with a single pick the head is the
    // arc.
    EXPECT_EQ(&arc->base, view.pickedArcs);
    // A node without the shown bit is left out.
    GdClearPicks(&view);
    // The drawn bit stays set, which shows that the band looks at Shown and not at what the
    // pointer hits look at.
    d->base.flags &= ~ObjFlagShown;
    GdPickNodesInBand(&view);
    EXPECT_EQ(1, GdPickCount(view.pickedNodes));
}

TEST_F(DisplayCoreTest, HideAllArcsWithHideLonelyNodesHidesEverything) {
    Node* s = Place(ClassSupply, "S1", 100, 100);
    Node* d = Place(ClassDemand, "D1", 300, 100);
    Node* lone = Place(ClassDemand, "Lone", 300, 300);
    Arc* arc = Connect(s, d);
    // Hiding arcs alone leaves the nodes visible, S1 and D1 included, though no line is left on
    // them.
    root->displayOptions = GdHideAllArcs;
    GdApplyDisplayFilters(&view);
    EXPECT_FALSE(Visible(arc));
    EXPECT_TRUE(Visible(s));
    EXPECT_TRUE(Visible(lone));
    // Loneliness is judged by the arcs still visible after the arc filters, not by the links in
    // the model. With every arc hidden, S1 and D1 are as lonely as the node that never had an arc.
    root->displayOptions = GdHideAllArcs | GdHideLonelyNodes;
    GdApplyDisplayFilters(&view);
    EXPECT_FALSE(Visible(s));
    EXPECT_FALSE(Visible(d));
    EXPECT_FALSE(Visible(lone));
    EXPECT_FALSE(Visible(s->currentBucket));  // the bucket follows the node
    // Filters re-derive the bits from scratch: cleared, all shows again.
    root->displayOptions = 0;
    GdApplyDisplayFilters(&view);
    EXPECT_TRUE(Visible(s) && Visible(d) && Visible(lone) && Visible(arc));
}

TEST_F(DisplayCoreTest, UnusedFiltersReadTheDisplayedFlow) {
    Node* s = Place(ClassSupply, "S1", 100, 100);
    Node* d = Place(ClassDemand, "D1", 300, 100);
    Node* t = Place(ClassDemand, "D2", 300, 300);
    Arc* used = Connect(s, d);
    Arc* unused = Connect(s, t);
    SetFlow(used, 5);
    SetFlow(unused, 0);
    // Without a window that shows period levels every flow counts as 0.
    root->displayOptions = GdHideUnusedArcs;
    GdApplyDisplayFilters(&view);
    // Hidden in spite of its flow of 5, because no source is installed yet.
    EXPECT_FALSE(Visible(used));
    // Shows the flow of the arc's current bucket, standing in for a window that displays levels.
    SetGdFlowLevelSource([](Arc* a, double* flow) {
        *flow = reinterpret_cast<ArcBkt*>(a->currentBucket)->flow;
        return true;
    });
    GdApplyDisplayFilters(&view);
    EXPECT_TRUE(Visible(used));
    EXPECT_FALSE(Visible(unused));
    // A flow that is not a number is used for the node filter but not zero for the arc filter.
    SetFlow(unused, std::numeric_limits<double>::quiet_NaN());
    root->displayOptions = GdHideUnusedNodes | GdHideUnusedArcs;
    GdApplyDisplayFilters(&view);
    EXPECT_TRUE(Visible(t));
    EXPECT_TRUE(Visible(unused));
    // With 0 on its only arc D2 loses its last flow and goes; S1 stays, because the other arc
    // still carries 5.
    SetFlow(unused, 0);
    GdApplyDisplayFilters(&view);
    EXPECT_FALSE(Visible(t));
    EXPECT_FALSE(Visible(unused));  // its end node is hidden
    EXPECT_TRUE(Visible(s));
}

TEST_F(DisplayCoreTest, CompressionFollowsTheFlagsAndRecomputesTheBox) {
    Node* s = Place(ClassSupply, "S1", 100, 100);
    Node* d = Place(ClassDemand, "D1", 300, 100);
    Connect(s, d);
    Select({s, d});
    Block* block = BlockSelected({d}, "Blk");
    ASSERT_NE(nullptr, block);
    // Also measures the nodes, so the full width can be read without calling Layout.
    GdApplyDisplayFilters(&view);
    int32_t full, h;
    GdNodeBox(s, &full, &h);
    root->displayOptions = GdCompressBlockNodes;
    GdApplyDisplayFilters(&view);
    // This option goes by class: the block shrinks, while S1, a plain supply node, keeps its full
    // box.
    EXPECT_TRUE(block->base.base.flags & ObjFlagCompressed);
    EXPECT_FALSE(s->base.flags & ObjFlagCompressed);
    root->displayOptions = GdCompressNodes;
    GdApplyDisplayFilters(&view);
    int32_t small;
    GdNodeBox(s, &small, &h);
    EXPECT_TRUE(s->base.flags & ObjFlagCompressed);
    // S1 has one output and no input, so exactly one 9-pixel marker column is lost.
    EXPECT_EQ(full - 9, small);  // the output column is gone
    root->displayOptions = 0;
    GdApplyDisplayFilters(&view);
    GdNodeBox(s, &small, &h);
    EXPECT_EQ(full, small);
    // The current bucket carries the compressed bit too, and it has to be cleared along with the
    // node's.
    EXPECT_FALSE(s->currentBucket->base.flags & ObjFlagCompressed);
}

TEST_F(DisplayCoreTest, DeletedNodesLeaveTheGeometryTable) {
    Node* s = Place(ClassSupply, "S1", 100, 100);
    Layout();
    int32_t w, h;
    GdNodeBox(s, &w, &h);
    // Shows that there was an entry to forget; otherwise the 0 below would prove nothing.
    ASSERT_GT(w, 0);
    GdForgetNodeGeometry(s);
    GdNodeBox(s, &w, &h);
    // A node missing from the table gives a box of 0, so asking for it after removal is allowed.
    EXPECT_EQ(0, w);
}

// An arc end without a link gives null, which matches no node in the comparisons below.
Node* EndNode(AttachLink* link) { return link != nullptr ? link->node : nullptr; }

// Random networks (isolated nodes, parallel arcs of other commodities, flows of 0, 5 and not a number,
// selected and unselected arcs and commodities) under every combination of the eight filter flags:
// each node's and arc's visible and compressed bits, and their buckets', match a computation of their
// own from the flags alone.
TEST_F(DisplayCoreTest, FiltersShowExactlyWhatTheFlagsLeaveOnRandomNetworks) {
    // Without a source every flow would count as 0, and the flows of 5 and NaN would never be put
    // to the test.
    SetGdFlowLevelSource([](Arc* a, double* flow) {
        *flow = reinterpret_cast<ArcBkt*>(a->currentBucket)->flow;
        return true;
    });
    Commodity* commodities[] = {steel, NewCommodity("Ore"), NewCommodity("Coke")};
    const int32_t kinds[] = {ClassSupply, ClassProcess, ClassDemand, ClassBlock};
    // A fixed seed gives the same sequence on every platform, and the plain remainder keeps it so,
    // which the standard distributions don't promise. A failing round and flag value can therefore
    // be run again exactly. The argument of next must not be 0.
    std::mt19937 random(11);
    auto next = [&random](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    const double flows[] = {0.0, 5.0, std::numeric_limits<double>::quiet_NaN()};
    for (int round = 0; round < 6; ++round) {
        // Starts from the first node again each time, because the one just deleted can't be used
        // to reach the next.
        for (Node* n = root->topGraph->firstNode; n != nullptr; n = root->topGraph->firstNode)
            DeleteNode(root->topGraph, n);
        std::vector<Node*> nodes;
        // Between 2 and 13 nodes, so that there is always a pair to connect.
        const int count = 2 + static_cast<int>(next(12));
        for (int i = 0; i < count; ++i)
            nodes.push_back(Place(kinds[next(4)], ("n" + std::to_string(i)).c_str(), 50 * i, 40 * i));
        // At most 2 * count - 1 attempts, possibly none, and pairs of a node with itself are
        // skipped. Some nodes or whole networks therefore stay without arcs, which the lonely-node
        // filter needs.
        for (int e = static_cast<int>(next(2 * count)); e > 0; --e) {
            Node* a = nodes[next(count)];
            Node* b = nodes[next(count)];
            if (a == b) continue;
            Arc* arc = Connect(a, b, commodities[next(3)]);
            SetFlow(arc, flows[next(3)]);
            // A new arc comes selected; about half lose it.
            if (next(2) != 0) GdSetFlags(&arc->base, 0, ObjFlagSelected);
        }
        // The commodities live on through all rounds, so the bit is set or cleared each time and
        // never left as the last round had it.
        for (Commodity* c : commodities)
            c->base.flags = next(2) != 0 ? (c->base.flags | ObjFlagSelected) : (c->base.flags & ~ObjFlagSelected);
        // Eight flags give 256 combinations. The model isn't reset between them, so a visibility
        // bit that the filter failed to work out afresh would show up as a mismatch in a later
        // combination.
        for (uint32_t flags = 0; flags < 256; ++flags) {
            root->displayOptions = flags;
            GdApplyDisplayFilters(&view);
            auto zero = [](Arc* a) { return reinterpret_cast<ArcBkt*>(a->currentBucket)->flow == 0.0; };
            std::map<Node*, bool> shown;
            // First step: the unused-node filter looks at every arc in the graph, whether or not
            // that arc will be shown. A NaN flow makes the node used, as it doesn't equal 0.
            for (Node* n : nodes) {
                bool used = false;
                for (Arc* a : Arcs(root->topGraph))
                    if ((EndNode(a->fromLink) == n || EndNode(a->toLink) == n) && !zero(a)) used = true;
                shown[n] = !(flags & GdHideUnusedNodes) || used;
            }
            std::map<Arc*, bool> arcShown;
            for (Arc* a : Arcs(root->topGraph)) {
                // Second step: an arc disappears for any one of these reasons. The last two read
                // the node results of the first step, so the order of the steps matters.
                const bool hide = (flags & GdHideAllArcs) ||
                                  ((flags & GdHideUnselectedCommodities) && !(a->commodity->base.flags & ObjFlagSelected)) ||
                                  ((flags & GdHideUnusedArcs) && zero(a)) ||
                                  ((flags & GdHideUnselectedArcs) && !(a->base.flags & ObjFlagSelected)) ||
                                  !shown[EndNode(a->fromLink)] || !shown[EndNode(a->toLink)];
                arcShown[a] = !hide;
            }
            if (flags & GdHideLonelyNodes)
                for (Node* n : nodes) {
                    // Third step: this replaces the first result and can't bring a hidden node
                    // back, because all arcs of such a node were hidden in the second step. The
                    // arcs need no second pass either, since a node hidden here has no visible arc
                    // left.
                    bool any = false;
                    for (auto& [a, on] : arcShown)
                        if (on && (EndNode(a->fromLink) == n || EndNode(a->toLink) == n)) any = true;
                    shown[n] = any;
                }
            for (Node* n : nodes) {
                // Compression is expected only on shown nodes: all of them under one flag, just
                // the block nodes under the other.
                const bool compressed = shown[n] && ((flags & GdCompressNodes) ||
                                                     ((flags & GdCompressBlockNodes) && n->base.base.base.classId == ClassBlock));
                ASSERT_EQ(shown[n], Visible(n)) << "round " << round << " flags " << flags << " node " << n->name;
                ASSERT_EQ(shown[n], Visible(n->currentBucket)) << "flags " << flags << " node " << n->name;
                // A node the unused filter hid keeps the compression it had; the others follow the flags.
                if (!(flags & GdHideUnusedNodes) || Visible(n)) {
                    // A shown node must carry the compressed bit exactly as the flags say. For a
                    // hidden one both sides come down to the bit it has now, so either value
                    // passes.
                    ASSERT_EQ(compressed || (!shown[n] && (n->base.flags & ObjFlagCompressed)),
                              (n->base.flags & ObjFlagCompressed) != 0)
                        << "flags " << flags << " node " << n->name;
                }
            }
            // The current bucket must match its arc in every combination, as it must for the nodes
            // above.
            for (auto& [a, on] : arcShown) {
                ASSERT_EQ(on, Visible(a)) << "round " << round << " flags " << flags;
                ASSERT_EQ(on, Visible(a->currentBucket)) << "flags " << flags;
            }
        }
    }
}

}  // namespace
