// The graphics items of the drawing objects and the widget that hosts a drawing. Items read their
// object's resources when they paint; an update only fixes their place, size and stacking order.
//
// What each kind draws (resources read):
//   viewport  a background ("FillColor" when present); a viewport other than the top one clips its
//             contents to the widget and maps its units through DrawingMatrix
//   polygon   its points: "FillType" 1 edge, 2 fill, 3 both; "OpenType" 1 leaves the outline open;
//             "FillColor", "EdgeColor", "LineType" 2 dashed; lines one pixel wide
//   symbol    at "Position", in pixels: "Shape" 0 rectangle, 1 circle, 2 triangle, 3 star, 4 cloud,
//             5 bar; "IconScale" sizes it, "FillColor" fills it; a bar reads "Height" and
//             "Element/FillColor"
//   text      "String" centred below its parent's origin
//   edge      "ArcFrame/CPArray" points 0 and 1; "Line1": "ColorIndex" n picks "Color<n+1>",
//             "LineWidth", "RenderingAttr/ArrowType" 36 arrow at the end; "Line2"'s
//             "RenderingAttr/ArrowType" 37 an arrow at the start
// Every object with "Visibility" 0 is hidden with its contents.
#include "display/drawing/drawview.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPathStroker>
#include <QtWidgets/QGraphicsItem>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QStyleOptionGraphicsItem>

#include <cmath>

using drawing::Object;
using drawing::ObjType;

namespace {

constexpr double kSymbolBase = 6.0;  // half size of a symbol at "IconScale" 1, pixels

// GetD leaves v alone when the resource is missing, so the fallback comes back.
double NumberOf(Object* o, const char* path, double fallback) {
    double v = fallback;
    drawing::GetD(o, path, &v);
    return v;
}

QColor ColourOf(Object* o, const char* path, const QColor& fallback) {
    double r, g, b;
    if (!drawing::GetG(o, path, &r, &g, &b)) return fallback;
    // QColor::fromRgbF expects components from 0 to 1, so values beyond are cut off.
    auto c = [](double v) { return std::clamp(v, 0.0, 1.0); };
    return QColor::fromRgbF(static_cast<float>(c(r)), static_cast<float>(c(g)), static_cast<float>(c(b)));
}

// The third coordinate plays no part in drawing, and a missing point counts as the origin.
QPointF PointOf(const drawing::AttrPtr& a) { return a ? QPointF(a->g[0], a->g[1]) : QPointF(); }

// The item of one drawing object. It keeps an uncounted pointer to the object, which is why an
// object's destructor deletes its item. Values are read from the resources on each use; only the
// bounds are cached, and sync renews them.
class DrawItem : public QGraphicsItem {
public:
    explicit DrawItem(Object* object) : object_(object) {
        // objectsInRect gets back from an item to its object through data key 0.
        setData(0, QVariant::fromValue(static_cast<void*>(object)));
        // A symbol keeps its size in pixels at any zoom, while its position still follows the
        // viewport's transform.
        if (object->type == ObjType::Symbol) setFlag(ItemIgnoresTransformations);
        // These only carry children; objectsInRect skips items with this flag.
        if (object->type == ObjType::Group || object->type == ObjType::Points) setFlag(ItemHasNoContents);
    }

    Object* object() const { return object_; }

    // Empty until the first sync.
    QRectF boundingRect() const override { return bounds_; }

    // The scene uses this outline for hit tests, and for a nested viewport also to clip the
    // children.
    QPainterPath shape() const override {
        QPainterPath path;
        if (object_->type == ObjType::Edge) {
            QPointF a, b;
            if (!ends(&a, &b)) return path;
            path.moveTo(a);
            path.lineTo(b);
            // The horizontal scale gives pixels per drawing unit; the lower bound avoids a
            // division by zero.
            const double s = std::max(1e-9, std::abs(sceneTransform().m11()));
            QPainterPathStroker stroker;
            // The width is chosen in pixels and converted to units, with 4 pixels added to make a
            // thin line easier to hit. A line width of 2 at scale 3 gives (2 + 4) / 3 = 2 units,
            // which is 6 pixels.
            stroker.setWidth((NumberOf(object_, "Line1/LineWidth", 1.0) + 4.0) / s);
            return stroker.createStroke(path);
        }
        // The whole area counts as a hit, even if only the outline is drawn. With fewer than three
        // points there is no area and the bounds serve instead.
        if (object_->type == ObjType::Polygon && object_->points.size() >= 3) {
            QPolygonF poly;
            for (const auto& p : object_->points) poly << PointOf(p);
            path.addPolygon(poly);
            return path;
        }
        path.addRect(bounds_);
        return path;
    }

    // Place, size and stacking from the object's resources.
    void sync(double z) {
        setZValue(z);
        // Qt hides the child items along with the item.
        setVisible(NumberOf(object_, "Visibility", 1.0) != 0.0);
        QRectF b;
        switch (object_->type) {
        case ObjType::Viewport: {
            double w, h;
            drawing::ViewportSize(object_, &w, &h);
            if (object_->parent) {
                const QTransform t = drawing::DrawingMatrix(object_);
                setTransform(t);
                setFlag(ItemClipsChildrenToShape);
                // The clip area is the widget's rectangle mapped back to drawing units. At scale 2
                // with no offset, a widget of 100 by 100 pixels covers 0 to 50 on each axis.
                b = t.inverted().mapRect(QRectF(0, 0, w, h));
            } else {
                b = QRectF(0, 0, w, h);
            }
            break;
        }
        case ObjType::Polygon: {
            QPolygonF poly;
            for (const auto& p : object_->points) poly << PointOf(p);
            b = poly.boundingRect();
            // Room for the one-pixel outline at any scale.
            const double s = std::max(1e-9, std::abs(sceneTransform().m11()));
            // At scale 4 the margin is half a unit, or two pixels, on each side.
            b.adjust(-2 / s, -2 / s, 2 / s, 2 / s);
            break;
        }
        case ObjType::Symbol: {
            setPos(PointOf(drawing::GetResource(object_, "Position")));
            const double r = kSymbolBase * std::max(0.1, NumberOf(object_, "IconScale", 1.0));
            const double h = barHeight();
            // In pixels with y downwards, so a bar reaches up to -h. With r = 6 and no bar the box
            // runs from -8 to 8 both ways; a bar of 20 moves its top to -22.
            b = QRectF(-r - 2, -std::max(r, h) - 2, 2 * r + 4, std::max(r, h) + r + 4);
            break;
        }
        case ObjType::Text:
            // A fixed box that contains the rectangle paintText draws in, so a new string needs no
            // change of geometry.
            b = QRectF(-150, 0, 300, 30);
            break;
        case ObjType::Edge: {
            QPointF a, e;
            if (ends(&a, &e)) {
                const double s = std::max(1e-9, std::abs(sceneTransform().m11()));
                // The extra 14 pixels leave room around the line for the arrow heads. If the end
                // points are missing, the bounds stay empty.
                const double pad = (NumberOf(object_, "Line1/LineWidth", 1.0) + 14.0) / s;
                b = QRectF(a, e).normalized().adjusted(-pad, -pad, pad, pad);
            }
            break;
        }
        default:
            break;
        }
        if (b != bounds_) {
            // Qt requires this call before the bounds change, or the scene's index would go on
            // using the old rectangle.
            prepareGeometryChange();
            bounds_ = b;
        }
        // Needed even when the bounds stay the same, since a colour, a text or a line style may
        // have changed.
        update();
    }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
        switch (object_->type) {
        case ObjType::Viewport: {
            if (drawing::GetResource(object_, "FillColor")) painter->fillRect(bounds_, ColourOf(object_, "FillColor", Qt::white));
            break;
        }
        case ObjType::Polygon: paintPolygon(painter); break;
        case ObjType::Symbol: paintSymbol(painter); break;
        case ObjType::Text: paintText(painter); break;
        case ObjType::Edge: paintEdge(painter); break;
        default: break;
        }
    }

private:
    double barHeight() const {
        // Other shapes report 0, so the bounds in sync depend on the radius alone.
        if (NumberOf(object_, "Shape", 0.0) != 5.0) return 0.0;
        // "Height" 281.24 is the bar's rest height; every 30 units above it add 8 pixels.
        return std::max(4.0, 12.0 + (NumberOf(object_, "Height", 281.24) - 281.24) * 8.0 / 30.0);
    }

    bool ends(QPointF* a, QPointF* b) const {
        // The points are looked up anew on each call, so an end tied to another object's point
        // through ConstrainPoint follows it.
        Object* cp = drawing::FindObject(object_, "ArcFrame/CPArray");
        if (!cp || cp->points.size() < 2) return false;
        *a = PointOf(cp->points[0]);
        *b = PointOf(cp->points[1]);
        return true;
    }

    void paintPolygon(QPainter* painter) {
        if (object_->points.empty()) return;
        QPolygonF poly;
        for (const auto& p : object_->points) poly << PointOf(p);
        // Read as bits: 1 draws the outline, 2 fills, 3 does both.
        const int fill = static_cast<int>(NumberOf(object_, "FillType", 1.0));
        const bool open = NumberOf(object_, "OpenType", 0.0) == 1.0;
        // A cosmetic pen of width 0 draws one pixel wide whatever the viewport's scale.
        QPen pen(ColourOf(object_, "EdgeColor", QColor(90, 90, 90)), 0);
        pen.setCosmetic(true);
        if (NumberOf(object_, "LineType", 0.0) == 2.0) pen.setStyle(Qt::DashLine);
        if ((fill & 2) && !open) {
            painter->setPen((fill & 1) ? pen : Qt::NoPen);
            painter->setBrush(ColourOf(object_, "FillColor", Qt::lightGray));
            painter->drawPolygon(poly);
            return;
        }
        // Open polygons end up here whatever their fill type, so they show their outline even when
        // only a fill is asked for.
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        if (open) painter->drawPolyline(poly);
        else painter->drawPolygon(poly);
    }

    void paintSymbol(QPainter* painter) {
        const int shape = static_cast<int>(NumberOf(object_, "Shape", 0.0));
        // The same formula as in sync, which computes the bounds; the two have to change together.
        const double r = kSymbolBase * std::max(0.1, NumberOf(object_, "IconScale", 1.0));
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(Qt::black, 1));
        painter->setBrush(ColourOf(object_, "FillColor", Qt::lightGray));
        QPainterPath path;
        switch (shape) {
        case 1: path.addEllipse(QPointF(0, 0), r, r); break;
        case 2: path.addPolygon(QPolygonF({QPointF(0, -r), QPointF(r, r * 0.8), QPointF(-r, r * 0.8), QPointF(0, -r)})); break;
        case 3: {
            QPolygonF star;
            // Ten corners 36 degrees apart, beginning straight up, alternate between an outer
            // radius of 1.15 r and an inner one of 0.45 r.
            for (int i = 0; i < 10; ++i) {
                const double a = -M_PI / 2 + i * M_PI / 5;
                const double rr = (i % 2) ? r * 0.45 : r * 1.15;
                star << QPointF(rr * std::cos(a), rr * std::sin(a));
            }
            star << star.first();
            path.addPolygon(star);
            break;
        }
        case 4:
            path.addEllipse(QPointF(-r * 0.45, r * 0.1), r * 0.6, r * 0.5);
            path.addEllipse(QPointF(r * 0.45, r * 0.1), r * 0.6, r * 0.5);
            path.addEllipse(QPointF(0, -r * 0.25), r * 0.6, r * 0.55);
            // With the winding rule the overlaps count as inside, and simplified() merges the
            // three ellipses into one outline, so the pen draws no arcs inside the cloud.
            path.setFillRule(Qt::WindingFill);
            path = path.simplified();
            break;
        case 5: {
            const double h = barHeight();
            // Replaces the brush set above, because a bar takes its colour from its child
            // "Element".
            painter->setBrush(ColourOf(object_, "Element/FillColor", Qt::lightGray));
            // The bar stands on the symbol's position and grows upwards from it.
            path.addRect(QRectF(-r * 0.5, -h, r, h));
            break;
        }
        // An unknown shape number is drawn as a rectangle.
        default: path.addRect(QRectF(-r, -r, 2 * r, 2 * r)); break;
        }
        painter->drawPath(path);
    }

    void paintText(QPainter* painter) {
        QString text;
        drawing::GetS(object_, "String", &text);
        if (text.isEmpty()) return;
        painter->setPen(ColourOf(object_, "TextColor", Qt::black));
        QFont f = painter->font();
        f.setPointSize(8);
        painter->setFont(f);
        painter->drawText(QRectF(-150, 9, 300, 20), Qt::AlignHCenter | Qt::AlignTop, text);
    }

    void paintEdge(QPainter* painter) {
        QPointF a, b;
        if (!ends(&a, &b)) return;
        // Lines and arrows are drawn in pixels whatever the zoom.
        const QTransform t = painter->worldTransform();
        // The ends are mapped to pixels before the transform is reset; afterwards the zoom would
        // be lost.
        const QPointF pa = t.map(a), pb = t.map(b);
        // The reset transform and the pens must not leak into the items painted next, so restore()
        // at the end has to match this.
        painter->save();
        painter->resetTransform();
        painter->setRenderHint(QPainter::Antialiasing);
        const int index = static_cast<int>(NumberOf(object_, "Line1/ColorIndex", 0.0));
        const QByteArray colourPath = "Line1/Color" + QByteArray::number(index + 1);
        const QColor colour = ColourOf(object_, colourPath.constData(), QColor(60, 60, 60));
        const double width = std::max(1.0, NumberOf(object_, "Line1/LineWidth", 1.0));
        painter->setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
        painter->drawLine(pa, pb);
        const QLineF line(pa, pb);
        // Avoids dividing by a length of zero for the direction below.
        if (line.length() > 1.0) {
            auto arrow = [&](QPointF tip, QPointF from) {
                const QLineF back(tip, from);
                const double len = 8.0 + width, ang = back.angle() * M_PI / 180.0;
                QPolygonF head;
                head << tip;
                for (double d : {-0.4, 0.4})
                    head << QPointF(tip.x() + len * std::cos(ang + d), tip.y() - len * std::sin(ang + d));
                painter->setBrush(colour);
                painter->setPen(QPen(colour, 1));
                painter->drawPolygon(head);
            };
            // Arrow heads stop short of the symbols at the ends.
            const QPointF dir = (pb - pa) / line.length();
            // On a line from (0, 0) to (100, 0) the tip lies at (91, 0).
            if (NumberOf(object_, "Line1/RenderingAttr/ArrowType", 0.0) == 36.0) arrow(pb - dir * 9.0, pa);
            if (NumberOf(object_, "Line2/RenderingAttr/ArrowType", 0.0) == 37.0) arrow(pa + dir * 9.0, pb);
        }
        painter->restore();
    }

    Object* object_;
    QRectF bounds_;
};

// Brings the items in line with the object tree: makes the missing ones, moves those whose parent
// changed and syncs each. The items it makes are DrawItems, which the cast below relies on.
void SyncTree(Object* o, QGraphicsItem* parentItem, QGraphicsScene* scene, double z) {
    if (!o->item) {
        auto* item = new DrawItem(o);
        o->item = item;
        // A child item joins its parent's scene by itself; only the top item is added explicitly.
        if (parentItem) item->setParentItem(parentItem);
        else scene->addItem(item);
    } else if (o->item->parentItem() != parentItem) {
        o->item->setParentItem(parentItem);
    }
    // The parent is synced before its children, because their bounds use the scene transform it
    // sets here.
    static_cast<DrawItem*>(o->item)->sync(z);
    // The index in the list becomes the stacking value, so later children lie above earlier ones.
    for (size_t i = 0; i < o->children.size(); ++i) SyncTree(o->children[i], o->item, scene, static_cast<double>(i));
}

}  // namespace

QGlgWidget::QGlgWidget(QWidget* parent) : QGraphicsView(parent), scene_(new QGraphicsScene(this)) {
    setObjectName(QStringLiteral("QGlgWidget"));
    setScene(scene_);
    setMinimumSize(10, 10);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // With no scroll bars, frame or view transform, and the scene anchored at the upper left, one
    // scene unit is one widget pixel. Painting and hit tests both depend on that.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setMouseTracking(true);
    // Keeps the view from passing mouse input to the items; the handlers below report it through
    // the trace callback instead.
    setInteractive(false);
}

QGlgWidget::~QGlgWidget() {
    // The items belong to the scene; the drawing must not delete them again.
    if (viewport_) {
        std::function<void(Object*)> forget = [&](Object* o) {
            o->item = nullptr;
            for (Object* c : o->children) forget(c);
        };
        // Has to come before the Drop, which may free the objects and with them any item they
        // still point to. The scene is a child of this widget and deletes the items later.
        forget(viewport_);
        drawing::Drop(viewport_);
    }
}

void QGlgWidget::setViewport(Object* viewport) {
    // Setting the same drawing again only refreshes its size and takes no second reference.
    if (viewport == viewport_) {
        applyGeometry();
        return;
    }
    if (viewport_) {
        std::function<void(Object*)> release = [&](Object* o) {
            // Children first, since deleting an item also deletes the items below it.
            for (Object* c : o->children) release(c);
            delete o->item;
            o->item = nullptr;
        };
        release(viewport_);
        drawing::Drop(viewport_);
    }
    // The widget holds its own reference, so the caller may drop its one. Null is allowed and
    // leaves the widget empty; items appear with the next updateDrawing.
    viewport_ = drawing::Reference(viewport);
    applyGeometry();
}

void QGlgWidget::applyGeometry() {
    if (!viewport_) return;
    // ViewportSize reads these two from the top object of the tree, so the drawing set here should
    // be the top one itself.
    drawing::EnsureResource(viewport_, "Width", drawing::Attr::Number)->d = width();
    drawing::EnsureResource(viewport_, "Height", drawing::Attr::Number)->d = height();
    scene_->setSceneRect(0, 0, width(), height());
}

void QGlgWidget::updateDrawing() {
    if (!viewport_) return;
    ++updates_;
    // The size has to be stored before the sync, which computes the viewports' bounds and
    // transforms from it.
    applyGeometry();
    SyncTree(viewport_, nullptr, scene_, 0.0);
    // This is Qt's viewport widget, not the drawing's viewport_.
    viewport()->update();
}

std::vector<Object*> QGlgWidget::objectsInRect(const QRect& pixels) {
    std::vector<Object*> out;
    if (!viewport_) return out;
    // Widget pixels serve directly as scene coordinates. The topmost object comes first in the
    // result.
    const QList<QGraphicsItem*> items =
        scene_->items(QRectF(pixels), Qt::IntersectsItemShape, Qt::DescendingOrder, QTransform());
    for (QGraphicsItem* item : items) {
        if (!item->isVisible() || item->flags() & QGraphicsItem::ItemHasNoContents) continue;
        auto* o = static_cast<Object*>(item->data(0).value<void*>());
        // The top viewport covers the whole widget and would otherwise turn up in every result.
        if (o && o != viewport_) out.push_back(o);
    }
    return out;
}

void QGlgWidget::setDrawingCursor(const QCursor& cursor) {
    viewport()->setCursor(cursor);
}

void QGlgWidget::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    applyGeometry();
    // A nested viewport's transform depends on the widget's height, so a new size needs a sync of
    // the whole tree and not just a repaint.
    updateDrawing();
}

void QGlgWidget::deliver(QMouseEvent* event, int message) {
    // Without a callback, mouse input is dropped.
    if (!trace_) return;
    DrawTraceEvent e;
    e.message = message;
    // Cut to whole pixels, in the coordinates objectsInRect expects.
    e.x = static_cast<int>(event->position().x());
    e.y = static_cast<int>(event->position().y());
    e.modifiers = event->modifiers();
    e.time = static_cast<qint64>(event->timestamp());
    trace_(e);
}

void QGlgWidget::mousePressEvent(QMouseEvent* event) {
    switch (event->button()) {
    case Qt::LeftButton: deliver(event, kMsgLeftDown); break;
    case Qt::RightButton: deliver(event, kMsgRightDown); break;
    case Qt::MiddleButton: deliver(event, kMsgMiddleDown); break;
    default: break;
    }
}

void QGlgWidget::mouseReleaseEvent(QMouseEvent* event) {
    switch (event->button()) {
    case Qt::LeftButton: deliver(event, kMsgLeftUp); break;
    case Qt::RightButton: deliver(event, kMsgRightUp); break;
    case Qt::MiddleButton: deliver(event, kMsgMiddleUp); break;
    default: break;
    }
}

// Qt sends this event in place of the second press, so a double click arrives as down, up, double
// and up.
void QGlgWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    // Right and middle double clicks are not handled; a left one counts as a press.
    if (event->button() == Qt::LeftButton) deliver(event, kMsgLeftDouble);
}

// Mouse tracking is on, so moves are reported with no button held as well.
void QGlgWidget::mouseMoveEvent(QMouseEvent* event) { deliver(event, kMsgMouseMove); }
