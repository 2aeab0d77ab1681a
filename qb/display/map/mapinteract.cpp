// Map interaction: the mouse messages of the drawing, picking with a 6-pixel square, hover
// tooltips and status texts, selection by click and rectangle, dragging blocks (which writes their
// "Longitude" and "Latitude"), zoom boxes, zoom clicks and tools, double clicks into and out of
// blocks. Modes: 0 idle, 1 zoom-in box, 2 zoom-out box, 3 double click, 4 left press, 5 selection
// box, 6 dragging one block, 7 dragging the selected blocks, 9 zoom-to-selection armed, 10 its box,
// 11 zoom-in tool, 12 zoom-out tool.
#include "display/map/mapwidget.h"

#include "console/graphmode.h"
#include "display/gdcore.h"
#include "display/gdisplay.h"
#include "display/map/mappolygons.h"
#include "kernel/arcs.h"
#include "kernel/blocks.h"
#include "kernel/classids.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/notify.h"
#include "kernel/periods.h"
#include "kernel/records.h"
#include "kernel/selection.h"
#include "kernel/subgraph.h"
#include "kernel/walkers.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QCursor>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Holds the block or arc object of the last hit test between messages. Modes other than 0 and 10
// do not test again, so a dragged block stays the pick even when the pointer runs ahead of it.
// Each button release resets it.
drawing::Object* g_lastPicked = nullptr;
// Time of a left press that may still become the first half of a double click; 0 means none is
// pending.
qint64 g_lastLeftPress = 0;
// The time of the last left-button press message. Qt tells the second press of a double click
// twice, as a press and then as a double click of the same time.
qint64 g_lastLeftDown = -1;

constexpr uint32_t kCompressNodes = 0x4, kCompressBlockNodes = 0x8, kMapShowNodeNames = 0x10000;
// One zoom step multiplies or divides by this, so a step in and a step out cancel: 2.0 to 2.3 and
// back to 2.0.
constexpr double kZoomStep = 1.15;

// Free functions have no tr() of their own, so the texts are looked up in the "QObject" context.
QString MapTr(const char* text) { return QCoreApplication::translate("QObject", text); }
QString MapUtf8(const char* text) { return QString::fromUtf8(text ? text : ""); }

void Status(const QString& text) {
    if (DisplayHooks().setStatusText) DisplayHooks().setStatusText(text);
}

// Null while there is no display widget; callers test the result before they damage nodes or arcs
// in it.
GdView* DisplayView() { return DisplayWidget() ? &DisplayWidget()->view() : nullptr; }

// While the model tree's commodity filter is on, only arcs of the selected commodities pass.
bool PassesCommodityFilter(Arc* arc) {
    // Without the hook the filter counts as off. While it is on, an arc that has no commodity
    // fails.
    const bool active = TreeHooks().commodityFilterApplied && TreeHooks().commodityFilterApplied();
    return !active || (arc->commodity != nullptr && (arc->commodity->base.flags & ObjFlagSelected));
}

// False without a model root, and for an arc that has no bucket in the root's current period; such
// arcs stay out of the flow totals.
bool HasCurrentBucket(Arc* arc) {
    Root* root = CurrentModelRoot();
    return root && GetObjBucketForPeriod(&arc->base.base.base, root->currentPeriod) != nullptr;
}

}  // namespace

// Applies the inverse of the current drawing matrix, so the same pixel gives another map point
// after a zoom or scroll. With a matrix that cannot be inverted the pixel coordinates come back
// unchanged.
QPointF MapWidget::ScreenToMap(double x, double y) {
    bool invertible = false;
    const QTransform inverse = drawing::DrawingMatrix(array_).inverted(&invertible);
    return invertible ? inverse.map(QPointF(x, y)) : QPointF(x, y);
}

// Both fields are reset together because HoverBlock and HoverArc create a new tip only while tip_
// is null and tipObject_ is another object.
void MapWidget::HideTipUnlessFor(drawing::Object* object) {
    if (tip_ && tipObject_ != object) {
        tip_->hide();
        delete tip_;
        tip_ = nullptr;
        tipObject_ = nullptr;
    }
}

// Entry point for the drawing's mouse messages: stores the pointer, settles which block or arc is
// meant, then passes both on to the motion, press or release handler. Other messages are dropped
// before they can change any state.
void MapWidget::handleTrace(const DrawTraceEvent& e) {
    switch (e.message) {
    case kMsgMouseMove:
    case kMsgLeftDown:
    case kMsgLeftUp:
    case kMsgLeftDouble:
    case kMsgRightDown:
    case kMsgRightUp:
    case kMsgMiddleDown:
    case kMsgMiddleUp: break;
    default: return;
    }
    // Stored before the dispatch because drawRubberBand, EndDrag and SelectInRectangle read the
    // pointer from these fields and not from the event.
    pointerX_ = e.x;
    pointerY_ = e.y;
    drawing::Object* picked = g_lastPicked;
    // A hit test runs only when idle or while the zoom-to-selection box is open. In the other
    // modes the pick stays the one made before the press changed the mode.
    if (mode_ == 0 || mode_ == 10) {
        // The square reaches 3 pixels to each side: for x = 100 it covers 97 to 103, so thin lines
        // can be hit without exact aim.
        const std::vector<drawing::Object*> list = glg_->objectsInRect(QRect(e.x - 3, e.y - 3, 7, 7));
        if (!list.empty()) {
            picked = nullptr;
            for (drawing::Object* o : list) {
                // The hit may be a part deep inside a symbol, so the parents are climbed until one
                // is known as a block or an arc. The first match in list order wins.
                for (drawing::Object* a = o; a && !picked; a = a->parent)
                    if (blockSymbolOf(a) || arcSymbolOf(a)) picked = a;
                if (picked) break;
            }
            g_lastPicked = picked;
        }
    }
    switch (e.message) {
    case kMsgMouseMove:
        HideTipUnlessFor(picked);
        HandleMouseMotion(e, picked);
        break;
    case kMsgLeftDown:
    case kMsgLeftDouble:
    case kMsgRightDown:
    case kMsgMiddleDown:
        if (tip_ && tipObject_ != picked) HideTipUnlessFor(picked);
        handlePress(e, picked);
        break;
    default:
        handleRelease(e, picked);
        // Cleared after the handler has used the pick, so that the next press does not inherit the
        // object of a finished click or drag.
        g_lastPicked = nullptr;
        break;
    }
}

// Turns a press into the mode that motion and release then act on. Selection on a block happens
// here already, so that a drag can start with the block selected.
void MapWidget::handlePress(const DrawTraceEvent& e, drawing::Object* picked) {
    if (e.message == kMsgLeftDown) g_lastLeftDown = e.time;
    // The double click that repeats the press just handled is no press of its own: taken as one it
    // would follow the double click as a third, single press.
    else if (e.message == kMsgLeftDouble && e.time == g_lastLeftDown) return;
    // With a zoom tool active the press does nothing; the step is taken in handleRelease.
    if (mode_ == 11 || mode_ == 12) return;
    const bool ctrl = e.modifiers & Qt::ControlModifier;
    // With Ctrl a right press starts a zoom-out box. Without it the mode becomes 0, the one in
    // which the release opens the context menu. An armed zoom-to-selection is left armed.
    if (e.message == kMsgRightDown) {
        if (mode_ == 9) return;
        mode_ = ctrl ? 2 : 0;
    } else if (e.message == kMsgMiddleDown) {
        if (mode_ == 9) return;
        if (ctrl) mode_ = 1;
    } else {
        // A second left press at most 300 after the first makes a double click: times 1000 and
        // 1250 pair up. Resetting the stored time keeps a third press at 1400 from pairing with
        // the second.
        if (g_lastLeftPress != 0 && e.time - g_lastLeftPress <= 300) {
            if (mode_ == 9) return;
            g_lastLeftPress = 0;
            mode_ = picked ? 3 : 0;
        } else {
            // At least 1, because 0 stands for "no press pending".
            g_lastLeftPress = std::max<qint64>(1, e.time);
            // The armed mode becomes a box whose first corner is this press. Otherwise mode 4 is
            // provisional: motion turns it into a selection box, a release without motion makes it
            // a click.
            if (mode_ == 9) {
                mode_ = 10;
                pressX_ = e.x;
                pressY_ = e.y;
                pressMap_ = ScreenToMap(e.x, e.y);
            } else {
                mode_ = 4;
            }
            if (MapSymbol* symbol = blockSymbolOf(picked)) {
                // Ctrl on this press adds the block (the flag of the last release would make a
                // Ctrl-click clear what was selected, and the plain click after it keep it).
                if (!ctrl) ClearSelection();
                SelectByObject(picked);
                refresh();
                // A box may start on top of a block: the block is selected, but the mode stays 10
                // and does not become a drag.
                if (mode_ == 10) {
                    pressX_ = e.x;
                    pressY_ = e.y;
                    return;
                }
                (void)symbol;
                // Shift drags all highlighted blocks together, otherwise just the pressed one
                // moves.
                mode_ = (e.modifiers & Qt::ShiftModifier) ? 7 : 6;
            }
            if (mode_ == 10) {
                pressX_ = e.x;
                pressY_ = e.y;
                return;
            }
        }
    }
    GDisplayWidget* display = DisplayWidget();
    QCursor cursor(Qt::ArrowCursor);
    // These modes need the starting point: the boxes as their fixed corner, mode 7 as the position
    // its first step is measured from. Mode 6 needs none, since it puts the block right at the
    // pointer.
    if (mode_ == 1 || mode_ == 2 || mode_ == 4 || mode_ == 5 || mode_ == 7) {
        if ((mode_ == 1 || mode_ == 2) && display) cursor = display->zoomCursor();
        else if (picked && display) cursor = display->panCursor();
        pressX_ = e.x;
        pressY_ = e.y;
        pressMap_ = ScreenToMap(e.x, e.y);
    }
    setMapCursor(cursor);
}

// The polygon is created on the first motion and afterwards only its corners are rewritten.
// EndDrag deletes it and resets the pointer, so the next drag creates a new one.
void MapWidget::drawRubberBand() {
    if (!rubberBand_) {
        rubberBand_ = drawing::Create(drawing::ObjType::Polygon);
        drawing::SetPointCount(rubberBand_, 4);
        drawing::EnsureResource(rubberBand_, "OpenType", drawing::Attr::Number)->d = 0.0;
        drawing::EnsureResource(rubberBand_, "LineType", drawing::Attr::Number)->d = 2.0;
        drawing::EnsureResource(rubberBand_, "FillType", drawing::Attr::Number)->d = 1.0;
        drawing::AddObject(mapArea_, rubberBand_, drawing::kAddAtEnd);
        // The map area holds the polygon from here on; rubberBand_ stays usable until EndDrag
        // deletes the object from that area.
        drawing::Drop(rubberBand_);
    }
    // Corners run around the box in map units: a press at (100, 50) and a pointer at (140, 80)
    // give (100, 50), (140, 50), (140, 80), (100, 80).
    const QPointF p = ScreenToMap(pointerX_, pointerY_);
    const double x0 = pressMap_.x(), y0 = pressMap_.y(), x1 = p.x(), y1 = p.y();
    const double pts[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int i = 0; i < 4; ++i) {
        drawing::AttrPtr a = drawing::PointAt(rubberBand_, i);
        a->g[0] = pts[i][0];
        a->g[1] = pts[i][1];
        a->g[2] = 0.0;
    }
    refresh();
}

void MapWidget::HandleMouseMotion(const DrawTraceEvent& e, drawing::Object* picked) {
    switch (mode_) {
    case 0:
        if (MapSymbol* s = blockSymbolOf(picked)) HoverBlock(s);
        else if (MapSymbol* a = arcSymbolOf(picked)) HoverArc(a);
        break;
    case 4:
        // Any motion, even of one pixel, turns the click into a box. EndDrag's size test turns a
        // box that stayed tiny back into a click.
        mode_ = 5;
        [[fallthrough]];
    case 1:
    case 2:
    case 5:
    case 10: drawRubberBand(); break;
    case 6:
        // The pick is the block that was pressed. Its coordinates change with each motion, but the
        // change notification waits for the release.
        if (MapSymbol* s = blockSymbolOf(picked)) {
            const QPointF p = ScreenToMap(e.x, e.y);
            MoveBlockTo(s, p.x(), p.y());
            refresh();
        } else {
            qDebug("TODO - MapWidget::HandleMouseMotion - whoops!");
        }
        break;
    case 7: {
        const QPointF p = ScreenToMap(e.x, e.y);
        // Both points go through the same matrix, so their difference is a pure map distance. It
        // is press minus pointer and MoveBlockBy subtracts it: from 100 to 110 gives -10, and x -
        // (-10) moves the block by +10.
        const QPointF press = ScreenToMap(pressX_, pressY_);
        viewUpdate_ = true;
        for (MapSymbol* s : blockSymbols_)
            if (s->highlighted) MoveBlockBy(s, press.x() - p.x(), press.y() - p.y());
        viewUpdate_ = false;
        // The start follows the pointer so that each event adds just its own step. Moving from 100
        // to 110 to 115 adds 10 and 5; with a fixed start it would add 10 and 15.
        pressX_ = e.x;
        pressY_ = e.y;
        refresh();
        break;
    }
    default: break;
    }
}

// Ends a box of any kind. False means the box was too small to count and the caller handles the
// release as a click; the rubber band is removed in both cases.
bool MapWidget::EndDrag() {
    if (rubberBand_) {
        drawing::DeleteObject(mapArea_, rubberBand_);
        rubberBand_ = nullptr;
        refresh();
    }
    // One short side is enough: a box of 200 by 3 pixels is still a click. This minimum also keeps
    // the box sides, which are divisors below, from being 0.
    if (std::abs(pointerX_ - pressX_) < 4 || std::abs(pointerY_ - pressY_) < 4) return false;
    const QPointF p = ScreenToMap(pointerX_, pointerY_);
    const QPointF s0 = pressMap_;
    const double w = glg_->width(), h = glg_->height();
    double zx, zy;
    if (mode_ == 1) {
        // Window pixels over box units is the scale at which the box fills the window: 800 pixels
        // for 200 units gives 4. The sign depends on the direction of the drag and is dropped by
        // abs below.
        zx = w / (p.x() - s0.x());
        zy = h / (p.y() - s0.y());
    } else if (mode_ == 2) {
        zx = (p.x() - s0.x()) / w;
        zy = (p.y() - s0.y()) / h;
    } else {
        if (mode_ == 5 || mode_ == 10) SelectInRectangle();
        return true;
    }
    Root* root = CurrentModelRoot();
    // The smaller factor lets the whole box fit: factors 4 and 8 give 4. The result is then raised
    // to the zoom that fills the page and kept within 0.5 to 55.
    const double zoom = std::clamp(std::max(std::min(std::abs(zx), std::abs(zy)), FillZoom()), 0.5, 55.0);
    viewUpdate_ = true;
    if (root) root->mapZoom = zoom;
    needZoom = true;
    // The scale must be set before UpdatePanRange, which computes the pan distances from it, and
    // both before ScrollToCenter, which reads them.
    scaleValue_->d = zoom;
    UpdatePanRange();
    // Map y runs from about -400 in the south to 0 in the north, while ScrollToCenter counts from
    // 0 to 400. The equator at -200 becomes 200, the middle.
    ScrollToCenter((p.x() + s0.x()) / 2.0, (p.y() + s0.y()) / 2.0 + 400.0);
    viewUpdate_ = false;
    refresh();
    return true;
}

// Completes what the press and the motions began, then returns to idle unless a lasting mode is
// active.
void MapWidget::handleRelease(const DrawTraceEvent& e, drawing::Object* picked) {
    // Set before the switch because SelectInRectangle, reached through EndDrag, reads it.
    addToSelection_ = e.modifiers & Qt::ControlModifier;
    Root* root = CurrentModelRoot();
    auto zoomBy = [&](bool in) {
        if (!root) return;
        // The tools zoom within 0.5 to 55; a zoom beyond that range (a model's or the options') is
        // never taken back to it by a step the other way: zoom in then leaves the zoom as it is.
        const double z = root->mapZoom;
        // At 50 a step in gives 57.5, cut to 55. At 60 it stays 60, and a step out gives about
        // 52.2.
        root->mapZoom = in ? std::min(z * kZoomStep, std::max(z, 55.0)) : std::max(z / kZoomStep, std::min(z, 0.5));
        needZoom = true;
        refresh();
    };
    switch (mode_) {
    case 0:
        if (e.message == kMsgRightUp) {
            // The display's menu for the map, for the block under the pointer (none on the empty
            // map); the block symbols stand in for the selected nodes. The display's own graph is not
            // searched at the map's pixel: its coordinates are another frame, and the menu's node
            // actions would act on whatever flow node lay there.
            if (GDisplayWidget* display = DisplayWidget()) {
                MapSymbol* s = blockSymbolOf(picked);
                Node* node = s != nullptr ? reinterpret_cast<Node*>(s->modelObject) : nullptr;
                display->setMenuPress(node, glg_->mapToGlobal(QPoint(e.x, e.y)));
                display->prepareContextMenu(node, nullptr, static_cast<int32_t>(blockSymbols_.size()), 0);
                display->execContextMenuAtPress();
            }
        }
        break;
    case 1:
    case 2:
        addToSelection_ = false;
        // A box too small to count becomes one zoom step in the same direction, so a Ctrl-click
        // with the middle button zooms in once.
        if (!EndDrag()) zoomBy(mode_ == 1);
        break;
    case 3:
        if (MapSymbol* s = blockSymbolOf(picked)) {
            auto* block = reinterpret_cast<Block*>(s->modelObject);
            // A block that has another block inside is opened. One without inner blocks, or
            // without a graph, is folded back into the set that contains it.
            bool holdsBlock = false;
            for (Node* n = block->graph ? block->graph->firstNode : nullptr; n && !holdsBlock;
                 n = reinterpret_cast<Node*>(n->base.base.next))
                holdsBlock = ObjIsA(n, ClassBlock);
            if (holdsBlock) GdUnblock(DisplayWidget(), block);
            else ReblockContainingSet(s->modelObject);
            needRebuild = true;
            refresh();
        }
        break;
    case 4:
        // A press on a block has already moved on to mode 6 or 7, so this click is on an arc or on
        // no symbol. Without Ctrl the latter just clears the selection.
        if (!addToSelection_) ClearSelection();
        if (picked) SelectByObject(picked);
        needSizes = true;
        refresh();
        break;
    case 5:
        if (!EndDrag()) {
            if (!addToSelection_) ClearSelection();
            if (picked) SelectByObject(picked);
            needSizes = true;
            refresh();
        }
        break;
    case 6:
        if (MapSymbol* s = blockSymbolOf(picked)) NotifyObjChanged(s->modelObject, ChangeFieldChanged, nullptr);
        needSizes = true;
        refresh();
        break;
    case 7: {
        // The objects are collected first, so the loop does not walk blockSymbols_ while the
        // notifications run.
        std::vector<LoadSave*> moved;
        for (MapSymbol* s : blockSymbols_)
            if (s->highlighted) moved.push_back(s->modelObject);
        for (LoadSave* o : moved) NotifyObjChanged(o, ChangeFieldChanged, nullptr);
        refresh();
        break;
    }
    case 10:
        // EndDrag has already selected what the box touches. Without a highlighted block the zoom
        // is skipped, because SymbolBounds would have no position to replace its 1e20 start
        // values.
        if (EndDrag()) {
            if (std::any_of(blockSymbols_.begin(), blockSymbols_.end(), [](MapSymbol* s) { return s->highlighted; }))
                zoomToNodes(true);
        } else {
            if (!addToSelection_) ClearSelection();
            bool selected = false;
            if (MapSymbol* s = blockSymbolOf(picked)) {
                SelectBlockSymbol(s);
                selected = true;
            }
            needSizes = true;
            if (selected) zoomToNodes(true);
        }
        if (DisplayHooks().syncZoomModeActions) DisplayHooks().syncZoomModeActions(0);
        break;
    case 11:
    case 12:
        addToSelection_ = false;
        zoomBy(mode_ == 11);
        break;
    default: break;
    }
    // The zoom tools stay active for further clicks and mode 9 still waits for its left press;
    // every other mode ends with the release.
    if (mode_ != 9 && mode_ != 11 && mode_ != 12) {
        mode_ = 0;
        setMapCursor(QCursor(Qt::ArrowCursor));
    }
}

void MapWidget::SelectInRectangle() {
    if (!addToSelection_) ClearSelection();
    // The drag may run in any direction, so the corners are sorted first.
    const QRect band = QRect(QPoint(std::min(pressX_, pointerX_), std::min(pressY_, pointerY_)),
                             QPoint(std::max(pressX_, pointerX_), std::max(pressY_, pointerY_)));
    for (drawing::Object* o : glg_->objectsInRect(band)) {
        for (drawing::Object* a = o; a; a = a->parent) {
            MapSymbol* b = blockSymbolOf(a);
            MapSymbol* l = b ? nullptr : arcSymbolOf(a);
            // Several hit parts can share one symbol, and each climbs to the same parent. Skipping
            // highlighted symbols avoids selecting them again, also those kept by Ctrl.
            if ((b && b->highlighted) || (l && l->highlighted)) continue;
            if (b) SelectBlockSymbol(b);
            else if (l) SelectArcLine(l);
        }
    }
    refresh();
}

// The highlighted flag is what dragging, box selection and zoomToNodes go by, so it has to change
// together with the node's selection and the fill.
void MapWidget::SelectBlockSymbol(MapSymbol* symbol) {
    MarkNodeSelectedCB(nullptr, symbol->modelObject);
    setBlockFill(symbol, 2);
    symbol->highlighted = true;
}

// One line stands for all arcs that lead from one node to the other, so selecting it means
// selecting those arcs. It may refuse and leave the line as it was.
void MapWidget::SelectArcLine(MapSymbol* symbol) {
    auto* arc = reinterpret_cast<Arc*>(symbol->modelObject);
    Node* from = MapArcFrom(arc);
    Node* to = MapArcTo(arc);
    if (!from) return;
    const bool hideUnused = GdDisplayFlags() & GdHideUnusedArcs;
    double total = 0.0;
    for (Arc* a = from->outFirst; a; a = a->outNext)
        if (MapArcTo(a) == to && PassesCommodityFilter(a) && HasCurrentBucket(a)) total += GdArcFlowValue(a);
    // With unused arcs hidden, a line without flow cannot be selected.
    if (hideUnused && total == 0.0) return;
    // Under the commodity filter a line of an unfiltered commodity with no filtered flow stays out.
    if (total == 0.0 && !PassesCommodityFilter(arc)) return;
    drawing::SetD(symbol->object, "Line1/ColorIndex", 1);
    symbol->highlighted = true;
    // Arcs are judged one by one here: with flows 3, 0 and 4 and unused arcs hidden, the line is
    // selected but the second arc is not.
    for (Arc* a = from->outFirst; a; a = a->outNext) {
        if (MapArcTo(a) != to || !PassesCommodityFilter(a)) continue;
        if (hideUnused && GdArcFlowValue(a) == 0.0) continue;
        GdSetFlags(&a->base, ObjFlagSelected, ObjFlagMarked);
    }
}

void MapWidget::SelectByObject(drawing::Object* object) {
    if (MapSymbol* s = blockSymbolOf(object)) SelectBlockSymbol(s);
    else if (MapSymbol* a = arcSymbolOf(object)) SelectArcLine(a);
}

namespace {

// Carries the widget through the walkers' untyped context pointer.
struct ClearContext {
    MapWidget* view;
};

// Undoes the selection of one node: the flags of bucket and node, the symbol's fill and highlight,
// and the node's picture in the flow display. A bucket without an owner loses just its own flag.
int ClearNodeBucket(void* context, void* object) {
    auto* view = static_cast<ClearContext*>(context)->view;
    auto* bucket = static_cast<Bucket*>(object);
    bucket->base.flags &= ~ObjFlagSelected;
    auto* node = reinterpret_cast<Node*>(bucket->owner);
    if (!node) return 0;
    node->base.flags &= ~ObjFlagSelected;
    // A node without a map symbol skips this part but is still deselected and redrawn in the flow
    // display.
    if (MapSymbol* s = view->symbolOfBlock(reinterpret_cast<Block*>(node))) {
        view->setBlockFill(s, s->colorIndex);
        s->highlighted = false;
    }
    if (GdView* v = DisplayView()) GdDamageNode(v, node);
    SetDocumentModified(true);
    return 0;
}

int ClearArcBucket(void* context, void* object) {
    auto* view = static_cast<ClearContext*>(context)->view;
    auto* bucket = static_cast<Bucket*>(object);
    bucket->base.flags &= ~ObjFlagSelected;
    auto* arc = reinterpret_cast<Arc*>(bucket->owner);
    if (!arc) return 0;
    arc->base.flags &= ~ObjFlagSelected;
    if (MapSymbol* s = view->symbolOfArc(arc)) {
        s->highlighted = false;
        view->applyLineRule(s);
    }
    if (GdView* v = DisplayView()) GdDamageArc(v, arc);
    SetDocumentModified(true);
    return 0;
}

}  // namespace

// Works from the selected flags in the display's graph, not from the highlighted symbols; without
// a display or graph nothing is cleared. The callbacks damage single items, and the display is
// updated once at the end.
void MapWidget::ClearSelection() {
    GDisplayWidget* display = DisplayWidget();
    Graph* graph = display ? display->graph() : nullptr;
    if (!graph) return;
    ClearContext context{this};
    ForEachNodeBucketWithFlags(graph, ObjFlagSelected, ClearNodeBucket, &context);
    ForEachArcBucketWithFlags(graph, ObjFlagSelected, ClearArcBucket, &context);
    if (display) display->updateDamageRect();
}

// Moves the symbol and writes the matching coordinates into the block. Under projection 4 the map
// point (622.222, -200) becomes longitude 100 and latitude 0. Redrawing and notifying are left to
// the caller.
void MapWidget::MoveBlockTo(MapSymbol* symbol, double x, double y) {
    // Without a projection every point maps back to (0, 0): a drag would overwrite the block's own
    // coordinates with nothing, so the block stays where it is.
    if (!symbol->position || !MapUtils::ProjectionSupported()) return;
    symbol->position->g[0] = x;
    symbol->position->g[1] = y;
    symbol->position->g[2] = 0.0;
    const double in[2] = {x, y};
    double out[2];
    MapUtils::TransformGLGToPoint(in, out);
    auto* block = reinterpret_cast<Block*>(symbol->modelObject);
    block->longitude = out[0];
    block->latitude = out[1];
}

// The distances are subtracted, so callers pass old position minus new.
void MapWidget::MoveBlockBy(MapSymbol* symbol, double dx, double dy) {
    if (!symbol->position) return;
    MoveBlockTo(symbol, symbol->position->g[0] - dx, symbol->position->g[1] - dy);
}

// The status text is set on every motion, the tip once per block.
void MapWidget::HoverBlock(MapSymbol* symbol) {
    auto* node = reinterpret_cast<Node*>(symbol->modelObject);
    Status(QStringLiteral("%1: %2").arg(MapTr(LSTable()[node->base.base.base.classId].name), MapUtf8(node->name)));
    if (GdDisplayFlags() & kMapShowNodeNames) return;
    // handleTrace has already removed a tip that belonged to another object, so one still present
    // is this block's and stays.
    if (tip_ || tipObject_ == symbol->object) return;
    // The tip is placed at the real cursor position, which may have left the widget by the time
    // the message is handled; then none is shown.
    const QPoint at = glg_->mapFromGlobal(QCursor::pos());
    if (at.x() < 0 || at.y() < 0 || at.x() > glg_->width() || at.y() > glg_->height()) return;
    tip_ = new QTipLabel_tav(glg_, MapUtf8(node->name));
    tip_->move(QCursor::pos());
    tip_->show();
    tipObject_ = symbol->object;
}

// Sums the flow of the arcs the line stands for by the same rules as SelectArcLine, and counts
// them to decide how much the status text can say.
void MapWidget::HoverArc(MapSymbol* symbol) {
    auto* arc = reinterpret_cast<Arc*>(symbol->modelObject);
    Node* from = MapArcFrom(arc);
    Node* to = MapArcTo(arc);
    double total = 0.0;
    int count = 0;
    // The one arc the flow is of, when it is one: the line's own arc (the first of the pair) may be
    // of a commodity the filter leaves out.
    Arc* counted = arc;
    for (Arc* a = from ? from->outFirst : nullptr; a; a = a->outNext)
        if (MapArcTo(a) == to && PassesCommodityFilter(a) && HasCurrentBucket(a)) {
            total += GdArcFlowValue(a);
            ++count;
            counted = a;
        }
    const uint32_t flags = GdDisplayFlags();
    // A line without flow gets no tip while unused arcs are hidden; the status text below does not
    // depend on this.
    if (!(flags & GdHideUnusedArcs) || total != 0.0) {
        const QPoint at = glg_->mapFromGlobal(QCursor::pos());
        if (!tip_ && tipObject_ != symbol->object && at.x() >= 0 && at.y() >= 0 && at.x() <= glg_->width() &&
            at.y() <= glg_->height()) {
            // Six significant digits: a flow of 1234567 reads 1.23457e+06.
            tip_ = new QTipLabel_tav(glg_, MapTr("Flow: %1").arg(total, 0, 'g', 6));
            tip_->move(QCursor::pos());
            tip_->show();
            tipObject_ = symbol->object;
        }
    }
    if (!(flags & GdArcInStatusBar)) return;
    QString text;
    // A commodity and an arc name fit just one arc. With two arcs on the line, with none counted,
    // or with nodes compressed, the text names the two ends alone.
    if ((flags & (kCompressNodes | kCompressBlockNodes)) || count != 1) {
        text = MapTr("From: %1  To: %2").arg(MapUtf8(from ? from->name : nullptr), MapUtf8(to ? to->name : nullptr));
    } else {
        text = MapTr("From: %1  To: %2  Commodity: %3")
                   .arg(MapUtf8(from ? from->name : nullptr), MapUtf8(to ? to->name : nullptr),
                        MapUtf8(counted->commodity ? counted->commodity->name : nullptr));
        if (counted->name && counted->name[0])
            text = MapTr("Arc: %1").arg(MapUtf8(counted->name)) + QStringLiteral("  ") + text;
    }
    Status(text);
}
