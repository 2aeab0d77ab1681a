// The display widget: state, redraw protocol, scroll bars, paint handler, the mouse gestures by
// interaction mode (selection, zoom, pan, node drag, rubber arc) and the keyboard.
#include "display/gdisplay.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QBitmap>
#include <QtGui/QCursor>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/log.h"
#include "kernel/arcs.h"
#include "kernel/attach.h"
#include "kernel/blocks.h"
#include "kernel/delete.h"
#include "kernel/classids.h"
#include "kernel/create.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/noderecords.h"
#include "kernel/notify.h"
#include "kernel/periods.h"
#include "console/messages.h"
#include "kernel/queries.h"
#include "kernel/selection.h"
#include "kernel/setwindows.h"
#include "kernel/subgraph.h"
#include "kernel/nodeuom.h"
#include "kernel/uom.h"
#include "kernel/walkers.h"

// Shows a model graph through a cached picture and turns mouse and key input into selection, view
// changes and edits. A press sets interactionMode, the move and release tables pick the handler
// for that mode, and the release returns it to 0 unless a tool mode (7, 8 or 9) is on. Requests to
// paint are sorted into model changes, which redraw parts of the picture, and view changes, which
// copy or shift it; preparePicture relies on that split. Bands, drag outlines, the rubber arc and
// the mark are painted over the copied picture and are not stored in it. Gestures keep their start
// as a world point in the mark, so it survives scrolling.
int interactionMode = 0;

namespace {

// The smallest scale a zoom by click goes to.
constexpr double kSmallestScale = 1e-8;

// The display that DisplayWidget returns. Its destructor clears the pointer, so it does not
// outlive the widget.
GDisplayWidget* g_display = nullptr;
// Set only while renderPicture draws nodes and null otherwise. The node drawing callback is handed
// the widget but no painter, so currentPainter gives access to this one.
QPainter* g_painter = nullptr;

// A function-local static is built on first use, so a display made during start-up finds the list
// ready. The constructor adds the widget and the destructor removes it.
std::vector<GDisplayWidget*>& AllDisplays() {
    static std::vector<GDisplayWidget*> displays;
    return displays;
}
// Callbacks supplied by the host program. An entry may be empty, so the code here tests it before
// the call and simply skips the action, or falls back as warn does.
DisplayHostHooks g_hostHooks;

QString Tr(const char* text) { return QCoreApplication::translate("QObject", text); }
QString Utf8(const char* text) { return QString::fromUtf8(text != nullptr ? text : ""); }
// Reads a kernel object as its list link without adjusting the pointer, so the object must begin
// with its Link part. NextNode and the backward walks depend on that layout.
Link* Lk(void* o) { return static_cast<Link*>(o); }
Node* NextNode(Node* n) { return reinterpret_cast<Node*>(Lk(n)->next); }
int32_t ClassOf(const void* o) { return static_cast<const LoadSave*>(o)->classId; }
const char* ClassName(const void* o) { return LSTable()[ClassOf(o)].name; }

// The display's measures of a node: its font, its label and its Block picture.
void MeasureNode(void* owner, Node* node, NodeBoxInput* in) {
    // The owner is the pointer the constructor stored in view_.owner. The image sizes are written
    // only for a Block whose picture loads; otherwise they keep what the caller put there.
    static_cast<GDisplayWidget*>(owner)->measureLabel(node, &in->ascent, &in->descent, &in->labelWidth);
    QPixmap image;
    if (ClassOf(node) == ClassBlock && GdLoadBlockImage(node, &image)) {
        in->imageWidth = image.width();
        in->imageHeight = image.height();
    }
}

// Either node may be null, as when the pointer moves between a node and empty ground. The exit is
// announced before the entry, so a receiver can close the old state first.
void NodeUnderPointer(void* owner, Node* exited, Node* entered) {
    auto* w = static_cast<GDisplayWidget*>(owner);
    if (exited != nullptr) emit w->nodeExited(exited);
    if (entered != nullptr) emit w->nodeEntered(entered);
}

// One-bit cursor pictures of our own: rows of 16 (or 32) bits, most significant bit leftmost.
QCursor BitmapCursor(const std::vector<uint32_t>& rows, int size, int hotX, int hotY) {
    // Each row is read from its top bit: with size 16, x 0 tests bit 15, so a row of 0x8181 sets
    // the pixels 0, 7, 8 and 15. Missing rows stay clear.
    QImage image(size, size, QImage::Format_MonoLSB);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    image.fill(0);
    for (int y = 0; y < size && y < static_cast<int>(rows.size()); ++y)
        for (int x = 0; x < size; ++x)
            if (rows[y] & (1u << (size - 1 - x))) image.setPixel(x, y, 1);
    const QBitmap bitmap = QBitmap::fromImage(image);
    // The same bitmap serves as shape and mask. Set bits therefore show black and clear bits are
    // transparent, so no white pixels appear.
    return QCursor(bitmap, bitmap, hotX, hotY);
}

}  // namespace

GDisplayWidget* DisplayWidget() { return g_display; }
void SetDisplayWidget(GDisplayWidget* display) { g_display = display; }
DisplayHostHooks& DisplayHooks() { return g_hostHooks; }
// Null outside the node drawing of renderPicture; a drawing callback may use it, code running at
// other times may not.
QPainter* GDisplayWidget::currentPainter() { return g_painter; }

// An index outside the table is pulled to its nearest end: -1 gives 8 points and 9 gives 24.
int FontPointSizeForIndex(int index) {
    static const int kSizes[] = {8, 10, 12, 14, 18, 24};
    return kSizes[std::clamp(index, 0, 5)];
}

GDisplayWidget::GDisplayWidget(QWidget* parent, const char* name) : QWidget(parent) {
    AllDisplays().push_back(this);
    if (name != nullptr) setObjectName(QString::fromLatin1(name));
    setAttribute(Qt::WA_StaticContents);
    // Qt no longer erases the background before a paint, so paintEvent has to cover the exposed
    // area itself, either in white or with the picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    qRegisterMetaType<NASelection>("NASelection");
    qRegisterMetaType<NodeObj>("NodeObj");
    // On a screen of 8 bits or fewer per pixel the node colours come from a set of strong plain
    // colours, otherwise from softer ones. The remaining slots are the same in both cases.
    const bool lowDepth = QApplication::primaryScreen() != nullptr && QApplication::primaryScreen()->depth() <= 8;
    const QColor button = QApplication::palette().color(QPalette::Button);
    if (lowDepth) {
        colours_[0] = QColor("#00FFFF"), colours_[1] = QColor("#008080");
        colours_[2] = QColor("#C0C000"), colours_[3] = QColor("#C00000");
        colours_[7] = QColor("#FFFF00"), colours_[10] = QColor("#FF0000");
    } else {
        colours_[0] = QColor(102, 153, 255), colours_[1] = QColor(153, 204, 255);
        colours_[2] = QColor(204, 153, 51), colours_[3] = QColor(255, 204, 102);
        colours_[7] = QColor("#FFEC8B"), colours_[10] = QColor("#8B3A3A");
    }
    colours_[4] = button;
    colours_[5] = colours_[6] = colours_[8] = colours_[9] = colours_[11] = Qt::black;
    colours_[12] = Qt::white;
    colours_[13] = Qt::yellow;
    QPalette pal = palette();
    // This palette entry is the background that renderPicture fills with; the paint without a
    // model uses white directly.
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // The view hands this pointer back to MeasureNode and NodeUnderPointer, which cast it to the
    // widget. It must be set before geometry is computed or a node is tracked.
    view_.owner = this;
    view_.measureNode = MeasureNode;
    view_.nodeUnderPointerChanged = NodeUnderPointer;
    // Moves must arrive with no button held too, or hoverMove would not run and the status text
    // and attach cursor would stay still.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    buildCursors();
    updateCoarseScale();
    // A child of the widget, so it is destroyed with it. Every start during a scroll restarts the
    // 200 ms wait, so the exact redraw comes once the scrolling pauses.
    settle_ = new QTimer(this);
    settle_->setSingleShot(true);
    settle_->setInterval(200);
    // The exact drawing once the view rests shows the same model: it draws from the coarse scene
    // when there is one, not from the model.
    connect(settle_, &QTimer::timeout, this, [this] {
        redrawExact_ = true;
        updateView();
    });
}

// Both places that hold a plain pointer to this widget are cleared, so neither DisplayWidget nor
// all() can return a destroyed display.
GDisplayWidget::~GDisplayWidget() {
    if (g_display == this) g_display = nullptr;
    std::vector<GDisplayWidget*>& all = AllDisplays();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

const std::vector<GDisplayWidget*>& GDisplayWidget::all() { return AllDisplays(); }

void GDisplayWidget::buildCursors() {
    // Binoculars, a hand and a cross with a box at its centre.
    zoomCursor_ = BitmapCursor({0x3C3C, 0x4242, 0x8181, 0x8181, 0x8181, 0xFFFF, 0xFFFF, 0xFE7F, 0xFE7F, 0xFE7F,
                                0xFE7F, 0x7E7E, 0x3C3C, 0, 0, 0},
                               16, 2, 0);
    panCursor_ = BitmapCursor({0x0180, 0x1A70, 0x2648, 0x264A, 0x1249, 0x1249, 0x6809, 0x9801, 0x8802, 0x4002,
                               0x2002, 0x2004, 0x1004, 0x0808, 0x0408, 0x0408},
                              16, 13, 3);
    // The cross is 32 pixels square with its hot spot at 15, 15, the middle of both diagonals. Bit
    // 31 - x stands for column x.
    std::vector<uint32_t> cross(32, 0);
    // Both diagonals two pixels wide; the last row keeps the one pixel of the falling diagonal that
    // lies inside the picture (shifting by -1 is undefined).
    for (int i = 0; i < 32; ++i) cross[i] |= (i < 31 ? 3u << (30 - i) : 1u) | (3u << i);
    // Adds the centre box: rows 12 and 19 are solid from column 12 to 19, and the rows between set
    // only its two side columns.
    for (int i = 12; i <= 19; ++i) cross[i] |= 0x000FF000u & (i == 12 || i == 19 ? 0x000FF000u : 0x00081000u);
    connectCursor_ = BitmapCursor(cross, 32, 15, 15);
    selectCursor_ = QCursor(Qt::PointingHandCursor);
    moveCursor_ = QCursor(Qt::SizeAllCursor);
}

// The view carries its own copy of the widget's size, which the Gd functions work from. Paints,
// presses and scroll bar updates refresh it before they use the view.
void GDisplayWidget::syncSize() {
    view_.width = width();
    view_.height = height();
}

// ---- view and redraw ----

void GDisplayWidget::setGraph(Graph* g) {
    if (g == view_.graph) return;
    view_.graph = g;
    // The note that a selection was just cleared belongs to the old graph. Left in place, it could
    // let selectInBand skip its full walk on the new one.
    clearedGraph_ = nullptr;
    ++modelChanges_;
    GdClearPicks(&view_);
    syncSize();
    // The mark starts at the world point in the middle of the widget, so syncSize has to come
    // first and the new graph be in place.
    markX_ = GdPixelToWorldX(view_, width() / 2);
    markY_ = GdPixelToWorldY(view_, height() / 2);
    repaint();
}

// Makes sure the display shows the top graph of the current model, or nothing without a model. It
// also empties the damage rectangle, so an edit must call it before it adds damage; damage
// gathered earlier is lost.
void GDisplayWidget::showRootGraph() {
    Root* root = CurrentModelRoot();
    setGraph(root != nullptr ? root->topGraph : nullptr);
    GdEmptyDamage(&view_);
}

void GDisplayWidget::setOriginX(int32_t x) {
    if (x == view_.originX) return;
    view_.originX = x;
    // The whole widget is noted as a view change and QWidget's own repaint is called. The repaint
    // of this class would count a model change, and the picture would be redrawn instead of
    // shifted.
    viewOnly_ += rect();
    QWidget::repaint();
}

void GDisplayWidget::setOriginY(int32_t y) {
    if (y == view_.originY) return;
    view_.originY = y;
    viewOnly_ += rect();
    QWidget::repaint();
}

// The scale comes in by reference, and a request for 0 is written back to the caller as 1.0. The
// scroll bars are brought up to date before the repaint because updateScrollBars may pull the
// origin back. It runs here directly, so a pending scroll update is cancelled.
void GDisplayWidget::setScale(double& s) {
    scrollStatePending_ = false;
    const double old = view_.scale;
    // Compared as requested: asking for 0 at a scale of 1.0 repaints too.
    const double requested = s;
    if (s == 0.0) s = 1.0;
    view_.scale = s;
    updateScrollBars();
    if (std::fabs(requested - old) > 1e-12) {
        viewOnly_ += rect();
        QWidget::repaint();
    }
}

// The damage rectangle is half open: xMax and yMax lie one past the last pixel. Callers that start
// from a QRect pass right() + 1 and bottom() + 1.
void GDisplayWidget::setDamageRect(int32_t xMin, int32_t yMin, int32_t xMax, int32_t yMax) {
    view_.damage[0] = xMin, view_.damage[1] = yMin, view_.damage[2] = xMax, view_.damage[3] = yMax;
}

void GDisplayWidget::getDamageRect(int32_t* xMin, int32_t* yMin, int32_t* xMax, int32_t* yMax) const {
    *xMin = view_.damage[0], *yMin = view_.damage[1], *xMax = view_.damage[2], *yMax = view_.damage[3];
}

void GDisplayWidget::updateDamageRect() {
    if (GdDamageIsEmpty(view_)) return;
    // QRect's corner constructor includes both corners, hence the - 1. Damage of 10, 20, 30, 40
    // becomes the pixels 10 to 29 by 20 to 39, which is 20 by 20.
    updateModel(QRect(QPoint(view_.damage[0], view_.damage[1]), QPoint(view_.damage[2] - 1, view_.damage[3] - 1)));
}

void GDisplayWidget::updateModel(const QRect& r) { update(r); }

// Shows the damage and books the same growth of modelChanges_ as selection changes. When both
// counters have grown equally since the last paint, preparePicture knows that only selections
// changed and keeps the node boxes.
void GDisplayWidget::updateSelectionDamage() {
    const uint64_t before = modelChanges_;
    updateDamageRect();
    selectionChanges_ += modelChanges_ - before;
}

// Hides QWidget::update so that an ordinary request counts as a model change. The area joins
// modelDirty_, which makes preparePicture draw it again even where a view change covers it too.
void GDisplayWidget::update(const QRect& r) {
    ++modelChanges_;
    modelDirty_ += r;
    QWidget::update(r);
}

void GDisplayWidget::update(const QRegion& r) {
    ++modelChanges_;
    modelDirty_ += r;
    QWidget::update(r);
}

void GDisplayWidget::repaint(const QRect& r) {
    ++modelChanges_;
    modelDirty_ += r;
    QWidget::repaint(r);
}

// For changes that leave the model's picture right, such as a moved band or the mark. The area is
// copied from the picture, and the model change counter stays put, so a remembered selection
// remains usable.
void GDisplayWidget::updateView(const QRect& r) {
    viewOnly_ += r;
    QWidget::update(r);
}

void GDisplayWidget::updateView() { updateView(rect()); }

// Gives up the picture and the coarse scene as a whole. With pictureValid_ false the next paint
// draws the full widget from the model, whatever area it was asked for.
void GDisplayWidget::invalidatePicture() {
    ++modelChanges_;
    GdForgetCoarseScene();
    pictureValid_ = false;
    update();
}

void GDisplayWidget::getRubberBandRect(int32_t* sx, int32_t* sy, int32_t* cx, int32_t* cy) const {
    *sx = view_.band[0], *sy = view_.band[1], *cx = view_.band[2], *cy = view_.band[3];
}

void GDisplayWidget::repaintUnlessSuspended() {
    if (!paintSuspended_) repaint();
}

// The filters run first, so that damage they add to the view is shown by the updateDamageRect that
// follows.
void GDisplayWidget::refreshAll() {
    GdApplyDisplayFilters(&view_);
    updateDamageRect();
    RefreshSetBrowserForClassSet(ClassBlock);
    RefreshSetBrowserIfShown(nullptr);
    UpdateAllQueryFuncStrings();
}

void GDisplayWidget::recomputeScrollState(bool now) {
    if (now) updateScrollBars();
}

// Either bar may be null; the display then works on the view's origin alone for that axis. A bar's
// changes come back through the two slots.
void GDisplayWidget::setScrollBars(QScrollBar* horizontal, QScrollBar* vertical) {
    hScrollBar_ = horizontal;
    vScrollBar_ = vertical;
    if (hScrollBar_) connect(hScrollBar_, &QScrollBar::valueChanged, this, &GDisplayWidget::slotHorizontalScrollbarChanged);
    if (vScrollBar_) connect(vScrollBar_, &QScrollBar::valueChanged, this, &GDisplayWidget::slotVerticalScrollbarChanged);
}

// Measures the box of every node in the graph and notes the picture generation it was done for.
// updateScrollBars compares that number to decide whether the boxes can be reused.
void GDisplayWidget::computeAllNodeGeometry() {
    if (view_.graph == nullptr) return;
    for (Node* n = view_.graph->firstNode; n != nullptr; n = NextNode(n)) GdComputeNodeGeometry(&view_, n);
    geometryGeneration_ = GdModelPictureGeneration();
    ++allBoxMeasures_;
}

void GDisplayWidget::updateScrollBars() {
    if (view_.graph == nullptr) return;
    syncSize();
    // Boxes computed since the last paint that followed a model change are still right: a zoom or a
    // pan over a large model measures no label again.
    if (geometryGeneration_ != GdModelPictureGeneration()) computeAllNodeGeometry();
    // The extent from the boxes: the largest right and bottom node edge.
    view_.extentX = view_.extentY = 0;
    // Position plus size is added in 64 bits and capped at INT32_MAX. A node at x 2147483000 with
    // a width of 1000 would otherwise overflow to a negative extent.
    for (Node* n = view_.graph->firstNode; n != nullptr; n = NextNode(n)) {
        int32_t w, h;
        GdNodeBox(n, &w, &h);
        view_.extentX = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(view_.extentX, int64_t{n->x} + w), INT32_MAX));
        view_.extentY = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(view_.extentY, int64_t{n->y} + h), INT32_MAX));
    }
    // A graph without any extent, such as an empty one, is treated as 15000 units wide and high,
    // so the bars still have a range.
    const double ex = view_.extentX > 0 ? view_.extentX : 15000;
    const double ey = view_.extentY > 0 ? view_.extentY : 15000;
    const double s = view_.scale;
    // Turns a length in pixels into whole world units, rounded to nearest and capped at the
    // largest int32_t. A widget less than 2 pixels wide counts as one unit, so no page becomes
    // zero.
    auto visible = [s](int pixels) {
        return pixels < 2 ? 1.0 : std::trunc(std::min(pixels / s + 0.5, 2147483647.0));
    };
    const double vw = visible(width()), vh = visible(height());
    // The scrollable length is the extent plus two thirds of the visible length, which leaves room
    // beyond the last node. With 900 units visible and an extent of 3000 it is 3600.
    const double tw = std::trunc(std::min(vw * 0.6666666666666666 + ex, 2147483647.0));
    const double th = std::trunc(std::min(vh * 0.6666666666666666 + ey, 2147483647.0));
    auto setBar = [this, s](QScrollBar* bar, double visibleSize, double total, int32_t& origin) {
        // The page cannot exceed the total, so the largest origin, total - page, is not negative.
        // With a total of 3600 and a page of 900 the origin may reach 2700.
        const double page = std::max(std::min(visibleSize, total), 1.0);
        const double step = page / 5;
        total = std::max(total, 1.0);
        // Pulled back from beyond the end; the boxes, which do not depend on the origin, are current.
        if (origin > total - page) origin = static_cast<int32_t>(total - page);
        if (bar == nullptr) return;
        // With signals on, setValue would reach the scroll slots. They would recompute the origin
        // from the value rounded to pixels, move the mark and ask for another paint.
        const bool blocked = bar->blockSignals(true);
        // The bars count pixels at the present scale, that is world units times s. The maximum is
        // the full length and not the length less one page, which is why panTo and autoScroll
        // subtract the page step themselves.
        bar->setMaximum(GdClampToInt(total * s));
        bar->setValue(GdClampToInt(origin * s));
        bar->setPageStep(GdClampToInt(std::max(std::trunc(page * 0.9), 1.0) * s));
        bar->setSingleStep(GdClampToInt(std::max(step, 1.0) * s));
        bar->blockSignals(blocked);
    };
    setBar(hScrollBar_, vw, tw, view_.originX);
    setBar(vScrollBar_, vh, th, view_.originY);
}

void GDisplayWidget::slotHorizontalScrollbarChanged(int v) {
    hScrollValue_ = v;
    const int32_t old = view_.originX;
    view_.originX = GdClampToInt(v / view_.scale);
    // After an ordinary scroll the mark moves with the origin and keeps its place on the screen:
    // an origin going from 100 to 160 adds 60. During automatic scrolling it stays at its world
    // point, since the running gesture takes its start from it.
    if (!autoScrolling_) markX_ = GdClampToInt(static_cast<double>(markX_) + view_.originX - old);
    // Node boxes do not depend on the origin: a scroll step measures no label again.
    updateView();
}

void GDisplayWidget::slotVerticalScrollbarChanged(int v) {
    vScrollValue_ = v;
    const int32_t old = view_.originY;
    view_.originY = GdClampToInt(v / view_.scale);
    // The vertical counterpart keeps to the same rule, so the mark shifts on both axes or on
    // neither during a gesture.
    if (!autoScrolling_) markY_ = GdClampToInt(static_cast<double>(markY_) + view_.originY - old);
    updateView();
}

void GDisplayWidget::setArcDrawMode(int mode) {
    if (mode == view_.arcDrawMode) return;
    view_.arcDrawMode = mode;
    repaint();
}

void GDisplayWidget::setNodeDrawMode(int mode) {
    if (mode == view_.nodeDrawMode) return;
    view_.nodeDrawMode = mode;
    repaint();
}

// Sets font, pen, brush and composition mode for one drawing slot. Slots 0 to 14 look up their pen
// and brush colours in two tables, 15 combines with what is already painted by XOR, and 16 draws
// blue outlines. Another number changes the font and the composition mode but leaves pen and brush
// as they were.
void GDisplayWidget::setDrawColor(QPainter& p, int slot) const {
    p.setFont(font());
    auto both = [&p](const QColor& pen, const QColor& brush) {
        p.setPen(QPen(pen));
        p.setBrush(QBrush(brush));
    };
    // Reset on every call because slot 15 leaves the painter in XOR mode, which would spoil
    // whatever is drawn next.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    static const int kPen[] = {0, 1, 6, 2, 3, 6, 5, 4, 5, 9, 8, 7, 12, 11, 10};
    static const int kBrush[] = {0, 1, 4, 2, 3, 4, 5, 6, 4, 7, 8, 9, 10, 11, 12};
    if (slot >= 0 && slot <= 14) {
        // For example slot 5 reads pen entry 6, which is black, and brush entry 4, the button
        // colour.
        both(colours_[kPen[slot]], colours_[kBrush[slot]]);
        // Slot 8 is the one slot that follows lineWidth_; the others keep a pen of default width.
        if (slot == 8 && lineWidth_ != 1)
            p.setPen(QPen(QBrush(colours_[5]), lineWidth_, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    } else if (slot == 15) {
        p.setPen(QPen(colours_[13]));
        p.setBrush(QBrush(Qt::color0));
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    } else if (slot == 16) {
        p.setPen(QPen(Qt::blue));
        p.setBrush(Qt::NoBrush);
    }
}

void GDisplayWidget::updateCoarseScale() {
    // Coarse once a node one text row high would be less than 5 pixels high.
    const QFontMetrics fm(font());
    // With an ascent of 12 and a descent of 4 the limit is 5 / 24, about 0.21. The kept label
    // widths belong to the old font and are dropped with it.
    view_.coarseScale = 5.0 / (fm.ascent() + fm.descent() + 8);
    labelWidths_.clear();
}

void GDisplayWidget::measureLabel(Node* node, int32_t* ascent, int32_t* descent, int32_t* width) {
    // Text measures are the costly part of a node's box: a label measured in this font is kept.
    if (labelFont_ != font()) {
        // A new font makes every kept width wrong, so the cache is emptied and ascent and descent
        // are read once for all labels.
        labelFont_ = font();
        labelWidths_.clear();
        const QFontMetrics fm(font());
        labelAscent_ = fm.ascent();
        labelDescent_ = fm.descent();
    }
    *ascent = labelAscent_;
    *descent = labelDescent_;
    // The cache is keyed by node but also compares the text. A renamed node therefore misses its
    // entry and is measured again, without anyone having to report the change.
    const char* label = NodeBoxLabel(node);
    auto it = labelWidths_.find(node);
    if (it != labelWidths_.end() && it->second.first == label) {
        *width = it->second.second;
        return;
    }
    *width = QFontMetrics(font()).horizontalAdvance(Utf8(label));
    labelWidths_[node] = {label, *width};
}

// The font is set first because measureLabel reads it from the widget. The coarse limit, the
// coarse scene and the boxes all depend on it, so they are renewed before the update asks for a
// paint.
void GDisplayWidget::setDisplayFont(const QFont& f) {
    QWidget::setFont(f);
    updateCoarseScale();
    GdForgetCoarseScene();
    computeAllNodeGeometry();
    update();
}

// Moves the cross and asks for a copy of both its old and its new place; without the first, the
// old cross would stay on the screen. Its arms reach 10 pixels each way, hence squares of 21
// pixels, and a square entirely off the widget is skipped.
void GDisplayWidget::moveMark(int32_t wx, int32_t wy) {
    if (wx == markX_ && wy == markY_) return;
    auto touch = [this](int32_t mx, int32_t my) {
        const int px = GdWorldToPixelX(view_, mx), py = GdWorldToPixelY(view_, my);
        if (px + 10 >= 0 && py + 10 >= 0 && px - 10 < width() && py - 10 < height())
            updateView(QRect(px - 10, py - 10, 21, 21));
    };
    touch(markX_, markY_);
    markX_ = wx, markY_ = wy;
    touch(markX_, markY_);
}

// Forgets what the pointer was last over, so the next hover sets the status text afresh and
// compares with no stale pointer.
void GDisplayWidget::forgetCurrentPick() {
    hoverNode_ = nullptr;
    hoverArc_ = nullptr;
    hoverAttach_ = nullptr;
    GdForgetTrackedNode(nullptr);
}

// Lets go of the model as a whole: graph, remembered selection, picks, hover, menu and drag
// pointers, and kept geometry. With no graph set, later paints fill the widget in white. A pointer
// to model objects added to this class must be cleared here as well.
void GDisplayWidget::dropModel() {
    view_.graph = nullptr;
    clearedGraph_ = nullptr;
    ++modelChanges_;
    known_ = KnownSelection{};
    GdForgetCoarseScene();
    pictureValid_ = false;
    pictureGraph_ = nullptr;
    labelWidths_.clear();
    GdClearPicks(&view_);
    forgetCurrentPick();
    rubberArcFrom_ = nullptr;
    menuNode_ = nullptr;
    menuArc_ = nullptr;
    dragging_ = false;
    draggedNodes_.clear();
    draggedArcs_.clear();
    GdForgetAllGeometry();
}

// Removes the node from the places where the widget remembers it. It reads the node field of the
// hovered and of the starting attach link, so it must be called while those links still exist. The
// hover falls back to the predecessor, which may be null.
void GDisplayWidget::nodeDeleted(Node* node, Node* predecessor) {
    ++modelChanges_;
    if (hoverNode_ == node) hoverNode_ = predecessor;
    labelWidths_.erase(node);
    GdForgetCoarseScene();
    if (menuNode_ == node) menuNode_ = nullptr;
    if (hoverAttach_ != nullptr && hoverAttach_->node == node) hoverAttach_ = nullptr;
    if (rubberArcFrom_ != nullptr && rubberArcFrom_->node == node) rubberArcFrom_ = nullptr;
    draggedNodes_.erase(std::remove(draggedNodes_.begin(), draggedNodes_.end(), node), draggedNodes_.end());
    // The pick lists may chain the node: they are rebuilt by the next gesture.
    GdClearPicks(&view_);
    GdForgetNodeGeometry(node);
    // Emitted last, when this widget no longer holds the node, so a receiver that calls back finds
    // a consistent display.
    emit nodeDeletedSignal(node);
}

// The arc counterpart of nodeDeleted. The change count also makes a remembered selection unusable,
// whose bucket list could include one of this arc.
void GDisplayWidget::arcDeleted(Arc* arc, Arc* predecessor) {
    ++modelChanges_;
    if (hoverArc_ == arc) hoverArc_ = predecessor;
    GdForgetCoarseScene();
    if (menuArc_ == arc) menuArc_ = nullptr;
    draggedArcs_.erase(std::remove(draggedArcs_.begin(), draggedArcs_.end(), arc), draggedArcs_.end());
    GdClearPicks(&view_);
    GdForgetArcGeometry(arc);
}

// ---- paint ----

void GDisplayWidget::resizeEvent(QResizeEvent*) { syncSize(); }

// Brings the picture up to date, copies it to the screen and paints the overlays on top. When
// painting is suspended or a publish runs, it returns before touching modelDirty_ and viewOnly_,
// so the requests gathered so far still count at the next real paint.
void GDisplayWidget::paintEvent(QPaintEvent* e) {
    syncSize();
    if (CurrentModelRoot() == nullptr || view_.graph == nullptr) {
        QPainter p(this);
        p.fillRect(e->rect(), Qt::white);
        // Without a model there is nothing to reuse later: the picture is marked invalid and the
        // gathered regions are emptied, so the first paint of a new model draws everything.
        pictureValid_ = false;
        viewOnly_ = modelDirty_ = QRegion();
        return;
    }
    if (scrollStatePending_) {
        updateScrollBars();
        scrollStatePending_ = false;
    }
    // A publish run paints nothing, as suspended painting: the previous content stays.
    if (paintSuspended_ || (ConsoleHooks().publishRunning && ConsoleHooks().publishRunning())) return;
    // Must come before the widget's own painter is opened and before the damage rectangle is set,
    // since renderPicture sets that rectangle for the parts it draws.
    preparePicture(e->region());
    const QRect r = e->rect();
    setDamageRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    QPainter p(this);
    p.drawPixmap(0, 0, picture_);
    emit postRedraw(QRegion(r));
    // The overlays go on the screen only. Erasing a band or an outline therefore takes no more
    // than copying the picture again.
    drawOverlays(p);
}

namespace {

// A few separate rectangles (the strips of a shift, a click's old and new selection) are drawn one
// by one; many small ones as their bounding rectangle.
std::vector<QRect> PictureParts(const QRegion& region) {
    // With up to four rectangles the area between them is left alone. From the fifth on, one
    // drawing of the bounding box replaces many passes over the nodes.
    std::vector<QRect> rects(region.begin(), region.end());
    if (rects.size() > 4) rects = {region.boundingRect()};
    return rects;
}

}  // namespace

// Decides how much of the kept picture can be used again and has the rest drawn. In order it works
// out what must be drawn, keeps or drops the coarse scene, shifts the picture when only the origin
// moved, records the new state and then renders.
void GDisplayWidget::preparePicture(const QRegion& asked) {
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = size() * ratio;
    // An area asked for as a view change is copied, unless the model changed there too. If a band
    // covers x 0 to 100 and a node at 40 to 60 is dirty, only 40 to 60 is drawn. An area asked for
    // by neither route is drawn as well.
    QRegion render = asked.subtracted(viewOnly_) + asked.intersected(modelDirty_);
    const bool whole = QRegion(rect()).subtracted(asked).isEmpty();
    // Only selections of this widget changed the model since the last paint (every model change
    // asked since was one, and nothing else is drawn for an unknown reason): the node boxes, which
    // do not depend on the selection, stay current.
    const uint64_t changes = modelChanges_ - paintedChanges_, selections = selectionChanges_ - paintedSelections_;
    // Holds when every counted change was a selection and no part of the area was asked for
    // outside the two gathered regions.
    const bool selectionOnly = selections > 0 && selections == changes && asked.subtracted(viewOnly_).subtracted(modelDirty_).isEmpty();
    paintedChanges_ = modelChanges_;
    paintedSelections_ = selectionChanges_;
    // Read before the coarse scene is dropped or refreshed below, because either step may change
    // the generation this is compared with.
    const bool boxesCurrent = geometryGeneration_ == GdModelPictureGeneration();
    // The old pixels are usable when size, scale and graph are unchanged and no exact drawing was
    // requested. The origin is left out on purpose, as a moved origin is handled by shifting.
    const bool sameFrame = !redrawExact_ && pictureValid_ && picture_.size() == pixels && pictureScale_ == view_.scale &&
                           pictureGraph_ == view_.graph;
    // Anything drawn for a reason other than a view change may show a changed model. A change in a
    // small part of an unmoved view reads only that part of the coarse scene again.
    if (!pictureValid_ || pictureGraph_ != view_.graph) {
        GdForgetCoarseScene();
    } else if (!render.isEmpty()) {
        // A few separate parts (a click's old and new selection far apart) are read one by one, as
        // renderPicture draws them.
        const std::vector<QRect> changed = PictureParts(render);
        long long area = 0;
        for (const QRect& r : changed) area += 1LL * r.width() * r.height();
        const bool still = sameFrame && pictureOriginX_ == view_.originX && pictureOriginY_ == view_.originY;
        // Small means at most a quarter of the widget: at 800 by 600 that is 120000 square pixels.
        // The products are formed in 64 bits.
        const bool small = 4 * area <= 1LL * width() * height();
        // The refresh is tried only for a still view and a small change. If it is not tried or
        // reports failure, the scene is forgotten, so no stale part of it is drawn.
        if (!still || !small || !GdRefreshCoarseScene(this, changed)) GdForgetCoarseScene();
    }
    // The boxes were right before this paint and a selection does not alter them. They are stamped
    // with the present generation, so updateScrollBars does not measure the whole model after a
    // click.
    if (selectionOnly && boxesCurrent) geometryGeneration_ = GdModelPictureGeneration();
    if (!sameFrame) {
        // The pixmap is created again only when its size in device pixels differs. Its pixel ratio
        // is set so that drawing into it uses the widget's coordinates.
        if (picture_.size() != pixels) {
            picture_ = QPixmap(pixels);
            picture_.setDevicePixelRatio(ratio);
        }
        render = QRegion(rect());
    }
    const bool moved = sameFrame && (pictureOriginX_ != view_.originX || pictureOriginY_ != view_.originY);
    if (moved) {
        // Only the origin moved: the picture moves by the nearest whole pixels and the strips it
        // uncovers are drawn. The shift may be off by a pixel until the view rests.
        const double dx = std::round((view_.originX - static_cast<double>(pictureOriginX_)) * view_.scale);
        const double dy = std::round((view_.originY - static_cast<double>(pictureOriginY_)) * view_.scale);
        // A shift by a full width or height leaves nothing to keep. QPixmap::scroll counts device
        // pixels, so at a pixel ratio other than 1 the whole widget is drawn instead.
        if (std::fabs(dx) < width() && std::fabs(dy) < height() && ratio == 1.0) {
            const int ix = static_cast<int>(dx), iy = static_cast<int>(dy);
            picture_.scroll(-ix, -iy, picture_.rect());
            // The part of the old picture still inside the widget. Whatever lies outside it was
            // uncovered and joins the area to draw, next to the parts that were dirty anyway.
            const QRect kept = rect().translated(-ix, -iy).intersected(rect());
            render += QRegion(rect()).subtracted(QRegion(kept));
            settle_->start();
        } else {
            render = QRegion(rect());
        }
    }
    // From here on the members describe the picture as it will be after the rendering below; the
    // next paint compares the view with them.
    pictureOriginX_ = view_.originX;
    pictureOriginY_ = view_.originY;
    pictureScale_ = view_.scale;
    pictureGraph_ = view_.graph;
    pictureValid_ = true;
    redrawExact_ = false;
    // Emptied before the updateView below, whose request belongs to the next paint and would
    // otherwise be lost.
    viewOnly_ = modelDirty_ = QRegion();
    // A new frame asked for part of the widget only: the rest of the picture, drawn now, reaches the
    // screen with the next paint.
    if (!whole && (!sameFrame || moved)) updateView();
    if (!render.isEmpty()) renderPicture(render);
}

// Draws parts of the model into the picture, one clipped rectangle at a time. The layers go from
// back to front: background, world limit, arcs, then nodes, so a node covers the arcs that end at
// it.
void GDisplayWidget::renderPicture(const QRegion& region) {
    const std::vector<QRect> rects = PictureParts(region);
    const QColor background = palette().color(QPalette::Window);
    QPainter p(&picture_);
    for (const QRect& r : rects) {
        ++pictureRenders_;
        p.save();
        p.setClipRect(r);
        p.fillRect(r, background);
        // The view's damage rectangle follows the part being drawn, half open like elsewhere.
        // paintEvent sets it back to the area of the event afterwards.
        setDamageRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
        drawWorldLimit(p);
        GdDrawFatArcs(this, &p);
        g_painter = &p;
        // The coarse drawing handles all nodes in one call when it returns true. Otherwise the
        // graph is walked twice, unselected nodes first, so a selected node lies on top of those
        // that overlap it.
        if (!GdDrawCoarseNodes(this, &p)) {
            for (Node* n = view_.graph->firstNode; n != nullptr; n = NextNode(n))
                if (!(n->base.flags & ObjFlagSelected)) GdDrawNodeCB(this, n);
            for (Node* n = view_.graph->firstNode; n != nullptr; n = NextNode(n))
                if (n->base.flags & ObjFlagSelected) GdDrawNodeCB(this, n);
        }
        // Cleared as soon as the nodes are done, so currentPainter does not hand out a painter
        // that is about to end.
        g_painter = nullptr;
        p.restore();
    }
}

// Paints what belongs to the running gesture, then the mark. The mode and the band decide what is
// shown, so ending a gesture and asking for a view update is enough to make its shapes disappear.
void GDisplayWidget::drawOverlays(QPainter& p) {
    p.setFont(font());
    p.setPen(QPen(Qt::blue));
    p.setBrush(Qt::NoBrush);
    if (interactionMode == 5) {
        // The outlines are shifted by the difference between the band's ends, which panTo sets to
        // the distance the view can really move.
        const int dx = view_.band[2] - view_.band[0], dy = view_.band[3] - view_.band[1];
        // Static so that its memory is reused from one pointer move to the next; it is emptied
        // before each use.
        static std::vector<QRect> outlines;
        outlines.clear();
        for (const QRect& b : panBoxes_) {
            const QRect box = b.translated(dx, dy);
            if (box.right() + 1 >= 0 && box.bottom() + 1 >= 0 && box.left() <= width() && box.top() <= height())
                outlines.push_back(box);
        }
        if (!outlines.empty()) p.drawRects(outlines.data(), static_cast<int>(outlines.size()));
    } else if (dragging_ && interactionMode == 3) {
        // World distances: at a small scale a few pixels are more than an int holds.
        const double dx = std::trunc((view_.band[2] - view_.band[0]) / view_.scale);
        const double dy = std::trunc((view_.band[3] - view_.band[1]) / view_.scale);
        std::vector<QRect> outlines;
        outlines.reserve(draggedNodes_.size());
        for (Node* n : draggedNodes_) {
            int32_t w, h;
            GdNodeScreenBox(view_, n, &w, &h);
            // Where the release puts the node.
            const QRect box(GdWorldToPixelX(view_, GdClampToInt(n->x + dx)), GdWorldToPixelY(view_, GdClampToInt(n->y + dy)),
                            w, h);
            if (box.right() + 1 >= 0 && box.bottom() + 1 >= 0 && box.left() <= width() && box.top() <= height())
                outlines.push_back(box);
        }
        if (!outlines.empty()) p.drawRects(outlines.data(), static_cast<int>(outlines.size()));
    }
    if (interactionMode == 1 || interactionMode == 2) {
        // A band whose ends coincide has no size and is not drawn. Handlers finish by setting the
        // start to the end for this reason.
        const int bw = std::abs(view_.band[2] - view_.band[0]), bh = std::abs(view_.band[3] - view_.band[1]);
        if (bw > 0 || bh > 0)
            p.drawRect(std::min(view_.band[0], view_.band[2]), std::min(view_.band[1], view_.band[3]), bw, bh);
    }
    if (rubberArcFrom_ != nullptr)
        p.drawLine(rubberArcLine_[0], rubberArcLine_[1], rubberArcLine_[2], rubberArcLine_[3]);
    p.setPen(QPen(colours_[6]));
    p.setBrush(QBrush(colours_[4]));
    const int px = GdWorldToPixelX(view_, markX_), py = GdWorldToPixelY(view_, markY_);
    p.drawLine(px - 10, py, px + 10, py);
    p.drawLine(px, py - 10, px, py + 10);
}

// Draws a line where world coordinates reach the largest int32_t. At scale 0.000001 and origin 0
// it lies at pixel 2147, so only a wider widget shows it. The test is made in doubles, and only a
// value below the widget's size is cast to int.
void GDisplayWidget::drawWorldLimit(QPainter& p) {
    p.setPen(QPen(colours_[4]));
    p.setBrush(QBrush(colours_[6]));
    const double x = std::trunc((2147483647.0 - view_.originX) * view_.scale);
    if (x < width()) p.drawLine(static_cast<int>(x), 0, static_cast<int>(x), height());
    const double y = std::trunc((2147483647.0 - view_.originY) * view_.scale);
    if (y < height()) p.drawLine(0, static_cast<int>(y), width(), static_cast<int>(y));
}

// ---- status texts ----

QString GdNodeStatusText(Node* node) {
    const QString cls = Tr(ClassName(node));
    // An empty or missing id leaves out the parentheses. The texts go into one arg call, which
    // fills the places in a single pass, so a "%2" inside a name is left as it is.
    if (node->integrationId != nullptr && node->integrationId[0] != '\0')
        return cls + QStringLiteral(": %1(%2)").arg(Utf8(node->name), Utf8(node->integrationId));
    return cls + QStringLiteral(": %1").arg(Utf8(node->name));
}

QString GdArcStatusText(Arc* arc) {
    // Either end and the commodity may be missing; their names then come out empty. Whether ids
    // are shown is decided by the from node alone, so the longer form has to cope with a missing
    // to node and commodity.
    Node* from = arc->fromLink != nullptr ? arc->fromLink->node : nullptr;
    Node* to = arc->toLink != nullptr ? arc->toLink->node : nullptr;
    const char* fromName = from != nullptr ? from->name : nullptr;
    const char* toName = to != nullptr ? to->name : nullptr;
    const char* commodity = arc->commodity != nullptr ? arc->commodity->name : nullptr;
    if (from == nullptr || from->integrationId == nullptr || from->integrationId[0] == '\0')
        return QStringLiteral("Arc") + QStringLiteral(": %1  %2: %3  %4: %5  %6: %7")
                                           .arg(Utf8(arc->name), Tr("From"), Utf8(fromName), Tr("To"), Utf8(toName),
                                                Tr("Commodity"), Utf8(commodity));
    return QStringLiteral("Arc") +
           QStringLiteral(": %1  %2: %3(%4)  %5: %6(%7)  %8: %9(%10)")
               .arg(Utf8(arc->name), Tr("From"), Utf8(fromName), Utf8(from->integrationId), Tr("To"), Utf8(toName),
                    Utf8(to != nullptr ? to->integrationId : nullptr), Tr("Commodity"), Utf8(commodity),
                    Utf8(arc->commodity != nullptr ? arc->commodity->commodityId : nullptr));
}

// Describes an attach point by the node it belongs to. For a Block the text names the block and
// then the node inside it that owns the attach point.
QString GdAttachStatusText(AttachLink* link) {
    Node* node = link->node;
    const QString attach = Utf8(link->attach != nullptr ? link->attach->name : nullptr);
    auto tail = [&attach](Node* n) {
        if (n->integrationId != nullptr && n->integrationId[0] != '\0')
            return QStringLiteral(": %1(%2)  %3: %4").arg(Utf8(n->name), Utf8(n->integrationId), Tr("Attach Point"), attach);
        return QStringLiteral(": %1  %2: %3").arg(Utf8(n->name), Tr("Attach Point"), attach);
    };
    // The lambda above reads the node it is given, so a link without a node has to leave here,
    // with the attach point's name alone.
    if (node == nullptr) return attach;
    if (ClassOf(node) != ClassBlock) return Tr(ClassName(node)) + tail(node);
    // Blocks can be nested, and each BALink leads one level further in. The walk stops at the
    // first link that is no BALink or has no inner link; if that one has no node, the block itself
    // is named.
    AttachLink* inner = link;
    while (inner != nullptr && ClassOf(inner) == ClassBALink && reinterpret_cast<BALink*>(inner)->inner != nullptr)
        inner = reinterpret_cast<BALink*>(inner)->inner;
    Node* innerNode = inner != nullptr && inner->node != nullptr ? inner->node : node;
    return Tr(ClassName(node)) + QStringLiteral(": ") + Utf8(node->name) + Tr(ClassName(innerNode)) + tail(innerNode);
}

void GDisplayWidget::setStatus(const QString& text) {
    if (g_hostHooks.setStatusText) g_hostHooks.setStatusText(text);
}

// Without a host to show it, the warning goes to the log, so the reason for a refused edit is not
// lost.
void GDisplayWidget::warn(const QString& text) {
    if (g_hostHooks.warning) g_hostHooks.warning(this, text);
    else LogPrintf("%s\n", text.toUtf8().constData());
}

// ---- mouse dispatch ----

namespace {

using Handler = void (GDisplayWidget::*)(QMouseEvent*);

}  // namespace

void GDisplayWidget::mouseMoveEvent(QMouseEvent* e) {
    struct Row {
        int mode;
        Handler move;
    };
    static const Row kRows[] = {{0, &GDisplayWidget::hoverMove},  {1, &GDisplayWidget::moveBand},
                                {2, &GDisplayWidget::moveZoomBand}, {3, &GDisplayWidget::dragMove},
                                {4, &GDisplayWidget::dragMove},    {4, &GDisplayWidget::hoverMove},
                                {5, &GDisplayWidget::panMove},     {6, &GDisplayWidget::moveBand}};
    // There is no break, because mode 4 has two rows: dragMove stretches the rubber arc, then
    // hoverMove shows the attach point under the pointer. Modes without a row ignore moves.
    for (const Row& row : kRows)
        if (row.mode == interactionMode) (this->*row.move)(e);
}

void GDisplayWidget::mouseReleaseEvent(QMouseEvent* e) {
    struct Row {
        int mode;
        Handler release;
    };
    static const Row kRows[] = {{0, nullptr},
                                {1, &GDisplayWidget::selectInBand},
                                {2, &GDisplayWidget::zoomToBand},
                                {3, &GDisplayWidget::finishDragOrConnect},
                                {4, &GDisplayWidget::finishDragOrConnect},
                                {5, &GDisplayWidget::panRelease},
                                {6, &GDisplayWidget::magnifyBand},
                                {7, nullptr},
                                {8, &GDisplayWidget::zoomAtClick},
                                {9, &GDisplayWidget::zoomAtClick}};
    for (const Row& row : kRows)
        if (row.mode == interactionMode) {
            if (row.release) (this->*row.release)(e);
            // A handler may change interactionMode, against which later rows would be compared, so
            // the search ends with the first match.
            break;
        }
    // Modes 7, 8 and 9 are tools that stay on after a release; the other modes last for one
    // gesture.
    if (interactionMode != 7 && interactionMode != 8 && interactionMode != 9) interactionMode = 0;
}

// Chooses the gesture from button, modifiers and current mode. A left press on a node or arc
// selects it at once and goes on to a drag or a rubber arc, while a press on empty ground only
// opens a band.
void GDisplayWidget::mousePressEvent(QMouseEvent* e) {
    syncSize();
    const int x = static_cast<int>(e->position().x()), y = static_cast<int>(e->position().y());
    switch (e->button()) {
    case Qt::LeftButton: {
        // The two click zoom tools act on release, so the press must not start a band.
        if (interactionMode == 8 || interactionMode == 9) return;
        if ((e->modifiers() & Qt::ControlModifier) && interactionMode != 7) {
            startPan(e);
            return;
        }
        if ((e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) && interactionMode == 7) return;
        // Looked up before startBand, which clears the picks and may deselect. A node takes
        // precedence over an arc at the same point.
        bool hit = GdPickNodeAt(&view_, x, y) != nullptr;
        if (!hit) hit = GdPickArcAt(&view_, x, y) != nullptr;
        startBand(e);
        if (hit) {
            // The band has no size yet, so selectInBand takes it for a click and selects what lies
            // under the pointer.
            moveBand(e);
            selectInBand(e);
            // startDragOrConnect accepts only modes 0 and 7, so the band's mode 1 has to end
            // first. Mode 6 is kept: no drag begins, and the release magnifies the selection.
            if (interactionMode != 6) interactionMode = 0;
            startDragOrConnect(e);
        }
        return;
    }
    case Qt::RightButton:
        // No menu opens in the middle of a node drag, whose nodes a menu command could change.
        if (!(interactionMode == 3 && dragging_)) openContextMenu(e);
        return;
    case Qt::MiddleButton:
        // Control must be held without Alt or Shift. In mode 7 the middle button does nothing.
        if ((e->modifiers() & Qt::ControlModifier) && !(e->modifiers() & (Qt::AltModifier | Qt::ShiftModifier)) &&
            interactionMode != 7)
            startZoomBand(e);
        return;
    default:
        qDebug("Internal error in GDisplayWidget::mousePressEvent()");
    }
}

// On a Block it opens the block in place; on another node it closes the set containing that node
// back into its block. The modes above 5 belong to tools, which keep the double click from
// changing the model.
void GDisplayWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || interactionMode > 5) return;
    showRootGraph();
    Node* node = GdTrackNodeUnderPoint(&view_, static_cast<int>(e->position().x()), static_cast<int>(e->position().y()));
    if (node == nullptr) return;
    if (ClassOf(node) == ClassBlock) {
        SetBusyCursor();
        deselectAll();
        GdUnblock(reinterpret_cast<GDisplayWidget*>(this), reinterpret_cast<Block*>(node));
        RestoreBusyCursor();
        // After the block is opened its contents pass the display filters before the damage is
        // shown; the set browser and query texts follow last.
        GdApplyDisplayFilters(&view_);
        updateDamageRect();
        RefreshSetBrowser();
        UpdateAllQueryFuncStrings();
        if (g_hostHooks.zoomToSelectedQuietly) g_hostHooks.zoomToSelectedQuietly();
    } else {
        SetBusyCursor();
        ReblockContainingSet(&node->base.base.base);
        RestoreBusyCursor();
        if (g_hostHooks.fitAllNodesQuietly) g_hostHooks.fitAllNodesQuietly();
    }
}

// Keyboard counterpart of the double click on a Block. Nothing happens over empty ground or over a
// node of another class.
void GDisplayWidget::unblockAtCursor(bool zoom) {
    showRootGraph();
    // Where the pointer is now: a drag, a pan or a zoom tool moves it without a hover.
    const QPoint at = mapFromGlobal(QCursor::pos());
    Node* node = GdTrackNodeUnderPoint(&view_, at.x(), at.y());
    if (node == nullptr || ClassOf(node) != ClassBlock) return;
    SetBusyCursor();
    deselectAll();
    GdUnblock(this, reinterpret_cast<Block*>(node));
    RestoreBusyCursor();
    GdApplyDisplayFilters(&view_);
    updateDamageRect();
    RefreshSetBrowser();
    UpdateAllQueryFuncStrings();
    if (zoom && g_hostHooks.magnify) g_hostHooks.magnify();
}

// Works on a node of any class under the pointer. The view is fitted afterwards only if the caller
// asks for it and the host offers the function.
void GDisplayWidget::reblockAtCursor(bool fit) {
    showRootGraph();
    const QPoint at = mapFromGlobal(QCursor::pos());
    Node* node = GdTrackNodeUnderPoint(&view_, at.x(), at.y());
    if (node == nullptr) return;
    SetBusyCursor();
    ReblockContainingSet(&node->base.base.base);
    RestoreBusyCursor();
    if (fit && g_hostHooks.fitAllNodesQuietly) g_hostHooks.fitAllNodesQuietly();
}

void GDisplayWidget::wheelEvent(QWheelEvent* e) {
    // The wheel works through the vertical bar: the bar changes its value, and the slot connected
    // to it moves the origin and asks for the paint.
    if (vScrollBar_) QCoreApplication::sendEvent(vScrollBar_, e);
}

void GDisplayWidget::keyPressEvent(QKeyEvent* e) {
    Root* root = CurrentModelRoot();
    // Making a period current is skipped when it already is, or when there is no model or no such
    // period. Pressing Home in the first period therefore only refreshes the tabs.
    auto period = [root](Period* p) {
        if (p != nullptr && root != nullptr && p != root->currentPeriod) MakePeriodCurrent(p);
    };
    auto tabs = [] {
        if (g_hostHooks.updateQueryPeriodTabs) g_hostHooks.updateQueryPeriodTabs();
    };
    switch (e->key()) {
    case Qt::Key_Home:
        period(root != nullptr ? root->firstPeriod : nullptr);
        tabs();
        break;
    case Qt::Key_End:
        period(root != nullptr ? root->lastPeriod : nullptr);
        tabs();
        break;
    case Qt::Key_Left:
    case Qt::Key_Comma:
        slotPeriodDown();
        break;
    case Qt::Key_Right:
    case Qt::Key_Period:
        slotPeriodUp();
        break;
    case Qt::Key_Z:
        unblockAtCursor(true);
        break;
    case Qt::Key_U:
        unblockAtCursor((e->modifiers() & Qt::ShiftModifier) != 0);
        break;
    case Qt::Key_B:
        reblockAtCursor((e->modifiers() & Qt::ShiftModifier) != 0);
        break;
    case Qt::Key_D:
        // The modifiers must be exactly Control. D with another combination is taken here without
        // effect and is not passed on.
        if (e->modifiers() == Qt::ControlModifier && g_hostHooks.deleteAll) g_hostHooks.deleteAll();
        break;
    default:
        // Keys not used here go to QWidget, which lets the parent widget see them.
        QWidget::keyPressEvent(e);
    }
}

// Steps to the next period in the list and stays put at the last one. The host's period tabs are
// refreshed in both cases.
void GDisplayWidget::slotPeriodUp() {
    Root* root = CurrentModelRoot();
    if (root != nullptr && root->currentPeriod != nullptr && Lk(root->currentPeriod)->next != nullptr)
        MakePeriodCurrent(reinterpret_cast<Period*>(Lk(root->currentPeriod)->next));
    if (g_hostHooks.updateQueryPeriodTabs) g_hostHooks.updateQueryPeriodTabs();
}

void GDisplayWidget::slotPeriodDown() {
    Root* root = CurrentModelRoot();
    if (root != nullptr && root->currentPeriod != nullptr && Lk(root->currentPeriod)->prev != nullptr)
        MakePeriodCurrent(reinterpret_cast<Period*>(Lk(root->currentPeriod)->prev));
    if (g_hostHooks.updateQueryPeriodTabs) g_hostHooks.updateQueryPeriodTabs();
}

// ---- selection ----

namespace {

// Callback for the flag walks; context is the view. It takes either a node or one of its buckets
// and clears the selected flag on both, so the two do not disagree.
int DeselectNode(void* context, void* object) {
    auto* v = static_cast<GdView*>(context);
    Node* node;
    Bucket* bucket;
    if (ObjDerivesFrom(object, ClassBucket)) {
        bucket = static_cast<Bucket*>(object);
        node = reinterpret_cast<Node*>(bucket->owner);
    } else {
        node = static_cast<Node*>(object);
        bucket = node->currentBucket;
    }
    node->base.flags &= ~ObjFlagSelected;
    if (bucket != nullptr) bucket->base.flags &= ~ObjFlagSelected;
    // The node is damaged when the bucket is its current one. A node without buckets passes as
    // well, since both pointers are then null.
    if (bucket == node->currentBucket) GdDamageNode(v, node);
    SetDocumentModified(true);
    return 0;
}

// Works like DeselectNode, with the arc as the bucket's owner and the arc's own area as damage.
int DeselectArc(void* context, void* object) {
    auto* v = static_cast<GdView*>(context);
    Arc* arc;
    Bucket* bucket;
    if (ObjDerivesFrom(object, ClassBucket)) {
        bucket = static_cast<Bucket*>(object);
        arc = reinterpret_cast<Arc*>(bucket->owner);
    } else {
        arc = static_cast<Arc*>(object);
        bucket = arc->currentBucket;
    }
    arc->base.flags &= ~ObjFlagSelected;
    if (bucket != nullptr) bucket->base.flags &= ~ObjFlagSelected;
    if (bucket == arc->currentBucket) GdDamageArc(v, arc);
    SetDocumentModified(true);
    return 0;
}

// Callback that collects walked objects; context is the address of the list head to push onto.
// Returns 0 as the deselecting callbacks do.
int PushElement(void* context, void* object) {
    GdPushPicked(static_cast<Element**>(context), static_cast<Element*>(object));
    return 0;
}

// Selects the picked objects not selected yet; what changed joins the view's damage and the list.
void SelectPicked(GdView* v, Element* head, std::vector<Element*>* changed) {
    for (Element* e = head; e != nullptr; e = GdNextPicked(e)) {
        // An object that is already selected is left out, so the damage and the list hold just
        // what this step changed.
        if (e->flags & ObjFlagSelected) continue;
        e->flags = (e->flags | ObjFlagSelected) & ~ObjFlagMarked;
        // Only the current bucket is selected along with its object, and a left over mark is
        // removed from both.
        if (Bucket* b = GdCurrentBucket(e)) b->base.flags = (b->base.flags & ~(ObjFlagMarked | ObjFlagSelected)) | ObjFlagSelected;
        if (ObjIsA(e, ClassArc)) GdDamageArc(v, reinterpret_cast<Arc*>(e));
        else GdDamageNode(v, reinterpret_cast<Node*>(e));
        changed->push_back(e);
    }
}

// Looks at all buckets of the owner, not just the current one, so an object also counts when the
// selected bucket is another one.
template <typename Owner>
bool HasSelectedBucket(Owner* owner) {
    for (Bucket* b = owner->firstBucket; b != nullptr; b = reinterpret_cast<Bucket*>(b->base.base.next))
        if (b->base.flags & ObjFlagSelected) return true;
    return false;
}

// The four lists of the whole selection as the flag walks build them (node buckets, arc buckets,
// nodes and arcs with a selected bucket, each pushed in walk order), when every selected bucket of
// the graph belongs to one of the objects given (picked from the graph's top lists): they are put
// in the graph's order (a walk over the node or arc list, without their buckets, when there are
// several). False when one of several is not in the graph's top list.
template <typename Owner>
bool InGraphOrder(Owner* first, std::vector<Owner*>* objects) {
    // One object or none needs no sorting, which saves the walk for a plain click.
    if (objects->size() < 2) return true;
    // Numbers the objects by their place in the graph's list. With the list A, B, C the picks C
    // and A have the places 2 and 0 and come out as A, C.
    std::unordered_map<const Owner*, size_t> place;
    size_t k = 0;
    for (Owner* x = first; x != nullptr; x = reinterpret_cast<Owner*>(reinterpret_cast<Link*>(x)->next)) place.emplace(x, k++);
    for (Owner* o : *objects)
        if (place.count(o) == 0) return false;
    std::sort(objects->begin(), objects->end(), [&place](Owner* a, Owner* b) { return place[a] < place[b]; });
    // Sorting puts duplicates side by side, where unique can remove them. A duplicate would
    // otherwise push the same object onto a pick list twice.
    objects->erase(std::unique(objects->begin(), objects->end()), objects->end());
    return true;
}

// Builds the four pick lists from the objects just selected instead of walking the buckets of the
// whole graph. The checks that return false come before the first push, and the caller then falls
// back to the walks. The result is complete only if nothing else was selected.
bool PickListsOfObjects(GdView* v, const std::vector<Element*>& objects) {
    std::vector<Node*> nodes;
    std::vector<Arc*> arcs;
    for (Element* e : objects) {
        if (ObjIsA(e, ClassArc)) arcs.push_back(reinterpret_cast<Arc*>(e));
        else if (ObjIsA(e, ClassNode)) nodes.push_back(reinterpret_cast<Node*>(e));
        else return false;
    }
    if (!InGraphOrder(v->graph->firstNode, &nodes) || !InGraphOrder(v->graph->firstArc, &arcs)) return false;
    auto buckets = [](auto* owner, Element** list) {
        for (Bucket* b = owner->firstBucket; b != nullptr; b = reinterpret_cast<Bucket*>(b->base.base.next))
            if (b->base.flags & ObjFlagSelected) GdPushPicked(list, &b->base);
    };
    // Buckets first, then their owners, each group in graph order, as the flag walks in
    // selectInBand deliver them.
    for (Node* n : nodes) buckets(n, &v->pickedNodeBuckets);
    for (Arc* a : arcs) buckets(a, &v->pickedArcBuckets);
    for (Node* n : nodes)
        if (HasSelectedBucket(n)) GdPushPicked(&v->pickedNodes, &n->base);
    for (Arc* a : arcs)
        if (HasSelectedBucket(a)) GdPushPicked(&v->pickedArcs, &a->base);
    return true;
}

}  // namespace

// Undoes the last remembered selection from its own bucket list, without a walk over the graph.
// Returns false, with nothing changed, if anything suggests that the list is out of date.
bool GDisplayWidget::deselectKnown() {
    KnownSelection& k = known_;
    // The selection step and the model change count must be those noted by rememberSelection. View
    // changes do not count, so scrolling and zooming leave the list usable.
    const bool trusted = k.valid && k.graph == view_.graph && k.step == SelectionStepCount() && k.changes == modelChanges_;
    // The list serves once: either it is used up now or it was not valid.
    k.valid = false;
    Root* root = CurrentModelRoot();
    // The stored buckets are read only after these tests pass, because a changed model may no
    // longer contain them.
    if (!trusted || root != k.root || root == nullptr || root->currentPeriod != k.period || root->periodCount != k.periods)
        return false;
    // Checked for all buckets before the first is changed, so a refusal does not leave half a
    // selection behind.
    for (Bucket* b : k.buckets)
        if (!(b->base.flags & ObjFlagSelected)) return false;
    for (Bucket* b : k.buckets) {
        if (ObjIsA(b->owner, ClassArc)) DeselectArc(&view_, b);
        else DeselectNode(&view_, b);
    }
    ++knownDeselects_;
    return true;
}

// Copies the selected buckets from the two bucket pick lists, so those must be filled with the
// whole selection. Model, period, selection step and change count are stored too, as the proof
// deselectKnown asks for. Without a model the note stays invalid.
void GDisplayWidget::rememberSelection() {
    KnownSelection& k = known_;
    k.buckets.clear();
    for (Element* list : {view_.pickedNodeBuckets, view_.pickedArcBuckets})
        for (Element* e = list; e != nullptr; e = GdNextPicked(e)) k.buckets.push_back(reinterpret_cast<Bucket*>(e));
    Root* root = CurrentModelRoot();
    k.graph = view_.graph;
    k.root = root;
    k.period = root != nullptr ? root->currentPeriod : nullptr;
    k.periods = root != nullptr ? root->periodCount : 0;
    k.step = SelectionStepCount();
    k.changes = modelChanges_;
    k.valid = root != nullptr;
}

// Clears the selection by the short way if possible and otherwise by walking node and arc buckets.
// The callbacks add damage to the view, which the caller has to show. The graph and step are
// noted, so selectInBand can tell that what it selects is the whole selection.
void GDisplayWidget::deselectAll() {
    if (!deselectKnown()) {
        ForEachNodeBucketWithFlags(view_.graph, ObjFlagSelected, DeselectNode, &view_);
        ForEachArcBucketWithFlags(view_.graph, ObjFlagSelected, DeselectArc, &view_);
    }
    clearedGraph_ = view_.graph;
    clearedAtStep_ = SelectionStepCount();
}

// Opens a selection band at the pointer. Without Shift or Control the old selection is cleared;
// with one of them, what the band picks is added to it.
void GDisplayWidget::startBand(QMouseEvent* e) {
    if (interactionMode != 0 && interactionMode != 7) return;
    showRootGraph();
    if (interactionMode != 7) setCursor(selectCursor_);
    const int x = static_cast<int>(e->position().x()), y = static_cast<int>(e->position().y());
    view_.band[0] = view_.band[2] = x;
    view_.band[1] = view_.band[3] = y;
    // The mark keeps the band's start as a world point. moveBand turns it back into pixels on each
    // move, so the start stays with the model when the view scrolls.
    moveMark(GdPixelToWorldX(view_, x), GdPixelToWorldY(view_, y));
    GdClearPicks(&view_);
    if (!(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
        deselectAll();
        // The damage of the deselected objects has to be shown before showRootGraph empties it
        // again.
        updateSelectionDamage();
        showRootGraph();
    }
    dragging_ = false;
    // Mode 7 was a tool waiting for its band; 6 is that band being drawn, which magnifies on
    // release. An ordinary band is 1.
    interactionMode = interactionMode == 7 ? 6 : 1;
}

void GDisplayWidget::moveBand(QMouseEvent* e) {
    // While the pointer is outside the widget the view scrolls a step per move. On every fifth
    // step that moved a bar the whole view is shown again.
    if (autoScroll(e) && ++autoScrollSteps_ >= 5) {
        if (!paintSuspended_) updateView();
        autoScrollSteps_ = 0;
    }
    view_.band[0] = GdWorldToPixelX(view_, markX_);
    view_.band[1] = GdWorldToPixelY(view_, markY_);
    const int x = static_cast<int>(e->position().x()), y = static_cast<int>(e->position().y());
    // The area covers the old frame and the new one. With a start at 10, an old end at 80 and a
    // new end at 50 it spans 9 to 80, so the old edge is erased. band[2] and band[3] still hold
    // the old end here and are replaced last.
    const int x0 = std::min({view_.band[0], view_.band[2], x}) - 1, y0 = std::min({view_.band[1], view_.band[3], y}) - 1;
    const int x1 = std::max({view_.band[0], view_.band[2], x}), y1 = std::max({view_.band[1], view_.band[3], y});
    updateView(QRect(QPoint(x0, y0), QPoint(x1, y1)));
    view_.band[2] = x, view_.band[3] = y;
}

void GDisplayWidget::selectInBand(QMouseEvent* e) {
    if (interactionMode != 6) setCursor(Qt::ArrowCursor);
    int32_t x0, y0, x1, y1;
    // The band may have been drawn in any direction; from here on its first corner is the upper
    // left one.
    x0 = std::min(view_.band[0], view_.band[2]), x1 = std::max(view_.band[0], view_.band[2]);
    y0 = std::min(view_.band[1], view_.band[3]), y1 = std::max(view_.band[1], view_.band[3]);
    view_.band[0] = x0, view_.band[1] = y0, view_.band[2] = x1, view_.band[3] = y1;
    NASelection sel;
    sel.xMin = x0, sel.yMin = y0, sel.xMax = x1, sel.yMax = y1;
    sel.centerX = x0 + (x1 - x0) / 2, sel.centerY = y0 + (y1 - y0) / 2;
    sel.eventX = static_cast<int>(e->position().x()), sel.eventY = static_cast<int>(e->position().y());
    sel.eventButton = e->button();
    bool hit;
    // Less than 7 pixels in both directions counts as a click at the centre: a band from 100 to
    // 105 looks at 102. An arc is sought only if no node is there. Larger bands pick both kinds.
    if (x1 - x0 < 7 && y1 - y0 < 7) {
        hit = GdPickNodeAt(&view_, sel.centerX, sel.centerY) != nullptr;
        if (!hit) hit = GdPickArcAt(&view_, sel.centerX, sel.centerY) != nullptr;
    } else {
        GdPickNodesInBand(&view_);
        GdPickArcsInBand(&view_);
        hit = view_.pickedNodes != nullptr || view_.pickedArcs != nullptr;
    }
    // Cleared by this gesture's deselectAll with no selection step since: the whole selection is
    // what is selected now.
    const bool cleared = clearedGraph_ != nullptr && clearedGraph_ == view_.graph && clearedAtStep_ == SelectionStepCount();
    // The note holds for one selection. Whatever is selected from now on makes it untrue.
    clearedGraph_ = nullptr;
    emit NodeArcSelected(hit);
    // The whole widget is shown again; the model's picture is drawn again where the selection
    // changed (the deselected objects were damaged by deselectAll).
    int32_t damage[4];
    // The view's damage is set aside and emptied, so that the update below covers the newly
    // selected objects only. It is put back afterwards.
    std::copy(view_.damage, view_.damage + 4, damage);
    GdEmptyDamage(&view_);
    std::vector<Element*> changed;
    // Changes the flags and gathers what was newly selected; the picks made above are no longer
    // needed after that.
    SelectPicked(&view_, view_.pickedArcs, &changed);
    SelectPicked(&view_, view_.pickedNodes, &changed);
    updateSelectionDamage();
    std::copy(damage, damage + 4, view_.damage);
    updateView();
    GdClearPicks(&view_);
    if (view_.graph == nullptr) return;
    // If the selection was empty before, the changed objects are all of it and the lists come from
    // them. After an addition with Shift, or when that fails, the whole graph is searched by flag.
    if (!cleared || !PickListsOfObjects(&view_, changed)) {
        GdClearPicks(&view_);
        ForEachNodeBucketWithFlags(view_.graph, ObjFlagSelected, PushElement, &view_.pickedNodeBuckets);
        ForEachArcBucketWithFlags(view_.graph, ObjFlagSelected, PushElement, &view_.pickedArcBuckets);
        ForEachNodeWithFlaggedBucket(view_.graph, ObjFlagSelected, PushElement, &view_.pickedNodes);
        ForEachArcWithFlaggedBucket(view_.graph, ObjFlagSelected, PushElement, &view_.pickedArcs);
    }
    // Has to wait until the bucket lists are complete and the selection's damage has been counted,
    // since it stores the present change count.
    rememberSelection();
    sel.valid = 1;
    // Sent with the four pick lists filled, so a receiver can read the selection from the view.
    emit selected(sel);
    moveMark(GdPixelToWorldX(view_, view_.band[2]), GdPixelToWorldY(view_, view_.band[3]));
    // The band shrinks to a point and is no longer drawn, and a later drag starts with no
    // distance.
    view_.band[0] = view_.band[2], view_.band[1] = view_.band[3];
    rubberArcFrom_ = nullptr;
    RefreshSetBrowserIfShown(nullptr);
}

// Opens the zoom band. Unlike a selection band it leaves the selection and the mark alone.
void GDisplayWidget::startZoomBand(QMouseEvent* e) {
    if (interactionMode != 0 && interactionMode != 7) return;
    setCursor(zoomCursor_);
    const int x = static_cast<int>(e->position().x()), y = static_cast<int>(e->position().y());
    view_.band[0] = view_.band[2] = x;
    view_.band[1] = view_.band[3] = y;
    updateView(QRect(x - 1, y - 1, 3, 3));
    interactionMode = 2;
}

void GDisplayWidget::moveZoomBand(QMouseEvent* e) {
    const int x = static_cast<int>(e->position().x()), y = static_cast<int>(e->position().y());
    // Positions outside the widget are ignored, so the band keeps its last end inside; there is no
    // automatic scrolling here.
    if (x < 0 || y < 0 || x >= width() || y >= height()) return;
    auto touch = [this] {
        const int x0 = std::min(view_.band[0], view_.band[2]), y0 = std::min(view_.band[1], view_.band[3]);
        const int x1 = std::max(view_.band[0], view_.band[2]), y1 = std::max(view_.band[1], view_.band[3]);
        updateView(QRect(QPoint(x0 - 1, y0 - 1), QPoint(x1, y1)));
    };
    // Asked for before and after the end moves, so the old frame is erased and the new one drawn.
    touch();
    view_.band[2] = x, view_.band[3] = y;
    touch();
}

// Passes both corners in world units, in the order they were drawn and not sorted. The host sets
// the scale and origin; afterwards the band is closed.
void GDisplayWidget::zoomToBand(QMouseEvent*) {
    if (g_hostHooks.scaleToFitRect)
        g_hostHooks.scaleToFitRect(GdPixelToWorldX(view_, view_.band[0]), GdPixelToWorldY(view_, view_.band[1]),
                                   GdPixelToWorldX(view_, view_.band[2]), GdPixelToWorldY(view_, view_.band[3]));
    view_.band[0] = view_.band[2], view_.band[1] = view_.band[3];
    setCursor(Qt::ArrowCursor);
    updateView();
}

// Selects as an ordinary band does, then lets the host enlarge the selection. The host also turns
// the tool off so that its buttons match; without that hook the mode is reset here.
void GDisplayWidget::magnifyBand(QMouseEvent* e) {
    selectInBand(e);
    if (g_hostHooks.magnify) g_hostHooks.magnify();
    if (g_hostHooks.syncZoomModeActions) g_hostHooks.syncZoomModeActions(0);
    else interactionMode = 0;
}

// Changes the scale by a fixed factor and puts the clicked point in the middle of the widget.
void GDisplayWidget::zoomAtClick(QMouseEvent* e) {
    syncSize();
    const double wx = GdPixelToWorldX(view_, static_cast<int>(e->position().x()));
    const double wy = GdPixelToWorldY(view_, static_cast<int>(e->position().y()));
    double s = view_.scale * (interactionMode == 8 ? 1.2 : 0.8);
    // The model file keeps no smaller scale (its reader reads numbers below 1e-8 as 0 and then
    // refuses the scale), and the whole world is a few pixels wide long before.
    if (s < kSmallestScale) return;
    // Half the visible width is taken off the clicked point. For a click at world x 1000 in a
    // widget of 800 pixels, scale 1 grows to 1.2 and the origin becomes 1000 - 800 / 2.4, about
    // 666.
    double ox = wx - width() / (2 * s), oy = wy - height() / (2 * s);
    if (ox >= 0 && oy >= 0) {
        // The far edge must stay 2048 units inside the int32_t range, otherwise the click is
        // ignored. If either origin would be negative, both go to 0.
        if (width() / s + ox > 2147481599.0 || height() / s + oy > 2147481599.0) return;
    } else {
        ox = oy = 0;
    }
    // One repaint for the new origin and scale together.
    view_.originX = static_cast<int32_t>(ox);
    view_.originY = static_cast<int32_t>(oy);
    const double before = view_.scale;
    setScale(s);
    // The model's root keeps the scale too, so it is set along with the view.
    if (Root* root = CurrentModelRoot()) root->scale = s;
    // setScale does not repaint for a difference this small, yet the origin may have moved, so the
    // repaint is made here by the same test.
    if (std::fabs(s - before) <= 1e-12) {
        viewOnly_ += rect();
        QWidget::repaint();
    }
}

// Starts a pan in which outlines of the nodes follow the pointer. The view itself stays where it
// is until the release.
void GDisplayWidget::startPan(QMouseEvent* e) {
    if (interactionMode != 0 && interactionMode != 7) return;
    setCursor(panCursor_);
    view_.pickedNodes = nullptr;
    syncSize();
    if (view_.graph != nullptr) {
        // A copy of the view with 1256 pixels more on every side, so that nodes just outside get
        // outlines too and can slide into sight. At scale 0.5 that margin is 2512 world units. The
        // origins stop at 0.
        GdView wide = view_;
        wide.originX = std::max(0, GdClampToInt(view_.originX - 1256 / view_.scale));
        wide.originY = std::max(0, GdClampToInt(view_.originY - 1256 / view_.scale));
        wide.width += 2512, wide.height += 2512;
        for (Node* n = view_.graph->firstNode; n != nullptr; n = NextNode(n))
            if (GdNodeOnScreen(wide, n)) GdPushPicked(&view_.pickedNodes, &n->base);
    }
    draggedNodes_.clear();
    panBoxes_.clear();
    for (Element* el = view_.pickedNodes; el != nullptr; el = GdNextPicked(el)) {
        Node* n = reinterpret_cast<Node*>(el);
        draggedNodes_.push_back(n);
        // The outlines follow the pointer by whole pixels: their boxes are worked out once.
        int32_t w, h;
        GdNodeScreenBox(view_, n, &w, &h);
        panBoxes_.emplace_back(GdWorldToPixelX(view_, n->x), GdWorldToPixelY(view_, n->y), w, h);
    }
    const int x = static_cast<int>(e->position().x()), y = static_cast<int>(e->position().y());
    view_.band[0] = view_.band[2] = x;
    view_.band[1] = view_.band[3] = y;
    interactionMode = 5;
}

// Works out where the pan leads, within the range of the bars. With apply false only the bars and
// the outlines follow; with true the origin is moved too.
void GDisplayWidget::panTo(QMouseEvent* e, bool apply) {
    const double dx = (view_.band[0] - e->position().x()) / view_.scale;
    const double dy = (view_.band[1] - e->position().y()) / view_.scale;
    int hv = 0, vv = 0;
    auto axis = [this, apply](QScrollBar* bar, int32_t origin, double d, bool horizontal) {
        // With origin 100, scale 0.5 and the pointer 40 pixels left of its start, d is 80 and the
        // value (100 + 80) * 0.5 = 90, which is 40 pixels on from 50.
        int value = GdClampToInt((origin + d) * view_.scale);
        if (bar != nullptr) {
            value = std::clamp(value, 0, std::max(0, bar->maximum() - bar->pageStep()));
            // The scroll slot would move the origin at once, but during the pan the view must stay
            // and only the outlines move.
            const bool blocked = bar->blockSignals(true);
            bar->setValue(value);
            bar->blockSignals(blocked);
        } else {
            value = std::max(value, 0);
        }
        // Both origins change before the one repaint of the pan.
        if (apply) (horizontal ? view_.originX : view_.originY) = GdClampToInt(value / view_.scale);
        return value;
    };
    hv = axis(hScrollBar_, view_.originX, dx, true);
    vv = axis(vScrollBar_, view_.originY, dy, false);
    // The outlines take the distance the bar really went, not the pointer's, so they stop where
    // the view would stop. Once the origin has been moved, the difference is about zero and they
    // fall back on their nodes.
    view_.band[2] = static_cast<int32_t>(view_.band[0] - (hv - view_.originX * view_.scale));
    view_.band[3] = static_cast<int32_t>(view_.band[1] - (vv - view_.originY * view_.scale));
    updateView();
}

void GDisplayWidget::panMove(QMouseEvent* e) { panTo(e, false); }

void GDisplayWidget::panRelease(QMouseEvent* e) {
    panTo(e, true);
    setCursor(Qt::ArrowCursor);
    // Follows the new origin, which it may pull back, so the paint requested next shows the final
    // place.
    updateScrollBars();
    updateView();
    draggedNodes_.clear();
    panBoxes_.clear();
}

// Scrolls while a gesture's pointer is outside the widget, one step per mouse move, and tells
// whether a bar moved. autoScrolling_ makes the slots leave the mark alone, since it holds the
// start of the gesture.
bool GDisplayWidget::autoScroll(QMouseEvent* e) {
    autoScrolling_ = true;
    bool moved = false;
    auto scroll = [&moved](QScrollBar* bar, int pos, int size) {
        if (bar == nullptr) return;
        const int before = bar->value();
        // A sixteenth of the single step keeps the motion smooth: a single step of 160 gives 10
        // pixels.
        const int step = bar->singleStep() / 16;
        if (pos > size) bar->setValue(std::min(bar->maximum() - bar->pageStep(), before + step));
        else if (pos < 0) bar->setValue(std::max(before - step, 0));
        moved = moved || bar->value() != before;
    };
    scroll(hScrollBar_, static_cast<int>(e->position().x()), width());
    scroll(vScrollBar_, static_cast<int>(e->position().y()), height());
    autoScrolling_ = false;
    return moved;
}

// Finds what lies under the pointer and shows it in the status line and the cursor. The last
// object shown is remembered, so the text is set again only when the object changes.
void GDisplayWidget::hoverMove(QMouseEvent* e) {
    if (view_.graph == nullptr) return;
    const int x = static_cast<int>(e->position().x()), y = static_cast<int>(e->position().y());
    // The squared distance from the last position. Above 9, that is more than 3 pixels in one
    // move, the pointer is travelling and the search over the nodes is skipped; the status text
    // then stays as it is.
    const int d2 = (x - lastX_) * (x - lastX_) + (y - lastY_) * (y - lastY_);
    lastX_ = x, lastY_ = y;
    Node* node = nullptr;
    AttachLink* attach = nullptr;
    if (d2 <= 9) {
        // The list is walked from its end, because later nodes are drawn over earlier ones. Nodes
        // that are not marked as drawn are passed over, and an attach point ends the search.
        for (Node* n = view_.graph->lastNode; n != nullptr; n = reinterpret_cast<Node*>(Lk(n)->prev)) {
            if (!(n->base.flags & ObjFlagDrawn) || !GdNodeContainsPoint(view_, n, x, y)) continue;
            node = n;
            attach = GdAttachUnderPoint(&view_, n, x, y);
            if (attach != nullptr) break;
        }
    }
    if (attach != nullptr) {
        // The flag avoids setting the same cursor on each move, and makes sure that only a cursor
        // set here is taken back.
        if (!attachCursorShown_) {
            setCursor(connectCursor_);
            attachCursorShown_ = true;
        }
    } else if (attachCursorShown_) {
        setCursor(Qt::ArrowCursor);
        attachCursorShown_ = false;
    }
    if (d2 > 9) return;
    if (attach == nullptr) {
        if (node == nullptr) {
            // Arcs are looked for only if the display flags ask for them in the status line, and
            // only when no node was found.
            Arc* arc = (GdDisplayFlags() & GdArcInStatusBar) ? GdFindArcAt(&view_, x, y) : nullptr;
            if (arc == nullptr) {
                setStatus(QString());
                hoverNode_ = nullptr;
                hoverArc_ = nullptr;
            } else if (arc != hoverArc_) {
                setStatus(GdArcStatusText(arc));
                hoverArc_ = arc;
            }
        } else if (node != hoverNode_) {
            setStatus(GdNodeStatusText(node));
            hoverNode_ = node;
        }
        hoverAttach_ = nullptr;
    } else if (attach != hoverAttach_) {
        setStatus(GdAttachStatusText(attach));
        hoverNode_ = node;
        hoverAttach_ = attach;
    }
}

// ---- editing ----

void GDisplayWidget::startDragOrConnect(QMouseEvent* e) {
    // In mode 6, the band that magnifies, the press must not begin a drag, and this guard stops
    // it.
    if (interactionMode != 0 && interactionMode != 7) return;
    const int x = static_cast<int>(e->position().x()), y = static_cast<int>(e->position().y());
    rubberArcFrom_ = nullptr;
    view_.band[0] = view_.band[2] = x;
    view_.band[1] = view_.band[3] = y;
    // As with a band, the mark keeps the gesture's start in world units; dragMove derives the
    // pixel start from it.
    moveMark(GdPixelToWorldX(view_, x), GdPixelToWorldY(view_, y));
    view_.pickedNodes = view_.pickedArcs = nullptr;
    Node* node = GdPickNodeAt(&view_, x, y);
    if (node == nullptr) return;
    // A press on an attach point pulls a rubber arc from it (mode 4); elsewhere on the node it
    // starts a drag (mode 3).
    if (AttachLink* link = GdAttachUnderPoint(&view_, node, x, y)) {
        LogPrintf("Interactive rubber arc from \"%s\"\n", link->node != nullptr && link->node->name ? link->node->name : "");
        setCursor(connectCursor_);
        rubberArcFrom_ = link;
        rubberArcLine_[0] = rubberArcLine_[2] = x;
        rubberArcLine_[1] = rubberArcLine_[3] = y;
        interactionMode = 4;
    } else {
        view_.extentX = view_.extentY = 0;
        for (Node* n = view_.graph->firstNode; n != nullptr; n = NextNode(n)) {
            view_.extentX = std::max(view_.extentX, n->x);
            view_.extentY = std::max(view_.extentY, n->y);
        }
        setCursor(moveCursor_);
        showRootGraph();
        dragging_ = true;
        // With Shift the other selected nodes are dragged along. The pressed node may be in the
        // list already, so each one is checked before it is added.
        if (e->modifiers() & Qt::ShiftModifier) {
            std::vector<Element*> add;
            ForEachNodeWithFlaggedBucket(view_.graph, ObjFlagSelected,
                                         [](void* c, void* o) {
                                             auto* v = static_cast<GdView*>(c);
                                             if (!GdIsPicked(v->pickedNodes, static_cast<Element*>(o)))
                                                 GdPushPicked(&v->pickedNodes, static_cast<Element*>(o));
                                             return 0;
                                         },
                                         &view_);
            // Reversed, so the list reads in walk order.
            Element* reversed = nullptr;
            for (Element* el = view_.pickedNodes; el != nullptr;) {
                // Read first, because pushing the element onto the other list changes its link.
                Element* next = GdNextPicked(el);
                GdPushPicked(&reversed, el);
                el = next;
            }
            view_.pickedNodes = reversed;
        }
        view_.band[0] = view_.band[2] = x;
        view_.band[1] = view_.band[3] = y;
        interactionMode = 3;
    }
    // The picks are copied into vectors. The lists are rebuilt or cleared during the gesture, and
    // nodeDeleted and arcDeleted can take single entries out of the vectors.
    draggedArcs_.clear();
    for (Element* el = view_.pickedArcs; el != nullptr; el = GdNextPicked(el)) draggedArcs_.push_back(reinterpret_cast<Arc*>(el));
    draggedNodes_.clear();
    for (Element* el = view_.pickedNodes; el != nullptr; el = GdNextPicked(el))
        draggedNodes_.push_back(reinterpret_cast<Node*>(el));
}

// Follows the pointer for both gestures that start on a node: it stretches the rubber arc or
// shifts the outlines of the dragged nodes. The model is not changed before the release.
void GDisplayWidget::dragMove(QMouseEvent* e) {
    const int x = static_cast<int>(e->position().x()), y = static_cast<int>(e->position().y());
    if (rubberArcFrom_ != nullptr) {
        if (autoScroll(e) && ++autoScrollSteps_ >= 5) {
            if (!paintSuspended_) updateView();
            autoScrollSteps_ = 0;
        }
        auto lineBox = [this] {
            return QRect(QPoint(std::min(rubberArcLine_[0], rubberArcLine_[2]) - 1,
                                std::min(rubberArcLine_[1], rubberArcLine_[3]) - 1),
                         QPoint(std::max(rubberArcLine_[0], rubberArcLine_[2]) + 1,
                                std::max(rubberArcLine_[1], rubberArcLine_[3]) + 1));
        };
        // The line's area is asked for at its old place, then again at the new one.
        updateView(lineBox());
        rubberArcLine_[0] = GdWorldToPixelX(view_, markX_);
        rubberArcLine_[1] = GdWorldToPixelY(view_, markY_);
        rubberArcLine_[2] = x, rubberArcLine_[3] = y;
        updateView(lineBox());
    } else if (dragging_) {
        int32_t saved[4];
        // If the new position would take a node out of the world, the band goes back to these
        // values. The outlines then wait at the last allowed place, and a release there uses that
        // distance.
        std::copy(view_.band, view_.band + 4, saved);
        if (autoScroll(e) && ++autoScrollSteps_ >= 5) {
            if (!paintSuspended_) updateView();
            autoScrollSteps_ = 0;
        }
        view_.band[0] = GdWorldToPixelX(view_, markX_);
        view_.band[1] = GdWorldToPixelY(view_, markY_);
        view_.band[2] = x, view_.band[3] = y;
        if (!dragStaysInWorld()) {
            std::copy(saved, saved + 4, view_.band);
            updateView();
            return;
        }
        updateView();
    }
    view_.band[2] = x, view_.band[3] = y;
}

// Checks every dragged node at its new position. Blocks are passed over; their move is clamped at
// the release. A node at x 30 dragged 20 pixels to the left at scale 0.5 would land at -10, so the
// answer is false. The upper limit leaves 1200 units before the largest int32_t.
bool GDisplayWidget::dragStaysInWorld() {
    view_.pickedNodes = nullptr;
    for (Node* n : draggedNodes_) GdPushPicked(&view_.pickedNodes, &n->base);
    for (Element* el = view_.pickedNodes; el != nullptr; el = GdNextPicked(el)) {
        Node* n = reinterpret_cast<Node*>(el);
        if (ClassOf(n) == ClassBlock) continue;
        const double nx = n->x + (view_.band[2] - view_.band[0]) / view_.scale;
        const double ny = n->y + (view_.band[3] - view_.band[1]) / view_.scale;
        if (nx < 0 || nx > 2147482447.0 || ny < 0 || ny > 2147482447.0) return false;
    }
    return true;
}

// Closes a drag or rubber arc: plain cursor, no starting link, and a band without size. It reads
// the band's end for the mark, so the handlers must leave the last pointer position there.
void GDisplayWidget::endDrag() {
    setCursor(Qt::ArrowCursor);
    dragging_ = false;
    // The next node made from the node dialog goes where the gesture ended.
    moveMark(GdPixelToWorldX(view_, view_.band[2]), GdPixelToWorldY(view_, view_.band[3]));
    rubberArcFrom_ = nullptr;
    view_.band[0] = view_.band[2], view_.band[1] = view_.band[3];
    updateView();
}

// Ends both gestures that start on a node. Without a rubber arc it moves the dragged nodes. With
// one it connects to the node under the pointer, removes the attach point when released outside
// the widget, or explains why no arc can be made.
void GDisplayWidget::finishDragOrConnect(QMouseEvent* e) {
    setCursor(Qt::ArrowCursor);
    view_.pickedArcs = nullptr;
    const int x = static_cast<int>(e->position().x()), y = static_cast<int>(e->position().y());
    if (rubberArcFrom_ == nullptr) {
        if (dragging_) {
            // In doubles: at a small scale the pointer's few pixels are more world units than an int
            // holds, and a node moved by them stays at the world's edge.
            const double dx = std::trunc((view_.band[2] - view_.band[0]) / view_.scale);
            const double dy = std::trunc((view_.band[3] - view_.band[1]) / view_.scale);
            const bool moved = dx != 0 || dy != 0;
            for (Node* n : draggedNodes_) {
                bool inGraph = false;
                // Makes sure the node is still in the displayed graph before it is moved.
                for (Node* m = view_.graph->firstNode; m != nullptr && !inGraph; m = NextNode(m)) inGraph = m == n;
                if (!inGraph) continue;
                // Called before and after the move, so that the old and the new place are both
                // drawn again. The arcs at the node count too, as their ends move with it.
                auto damage = [this, n] {
                    GdDamageVisibleNode(&view_, n);
                    for (Arc* a = n->inFirst; a != nullptr; a = a->inNext) GdDamageVisibleArc(&view_, a);
                    for (Arc* a = n->outFirst; a != nullptr; a = a->outNext) GdDamageVisibleArc(&view_, a);
                };
                if (moved) damage();
                // The result is clamped to the int range, which is what bounds blocks, since
                // dragStaysInWorld does not check them.
                n->x = GdClampToInt(n->x + dx);
                n->y = GdClampToInt(n->y + dy);
                GdComputeNodeGeometry(&view_, n);
                if (moved) damage();
            }
            dragging_ = false;
            if (moved) {
                // The extents kept in the view are found again from the node positions, because
                // the move may have changed the outermost node.
                view_.extentX = view_.extentY = 0;
                for (Node* m = view_.graph->firstNode; m != nullptr; m = NextNode(m)) {
                    view_.extentX = std::max(view_.extentX, m->x);
                    view_.extentY = std::max(view_.extentY, m->y);
                }
                SetDocumentModified(true);
                updateDamageRect();
                if (e->button() == Qt::LeftButton) {
                    endDrag();
                    return;
                }
            }
        }
        draggedNodes_.clear();
        draggedArcs_.clear();
        endDrag();
        return;
    }
    AttachLink* s = rubberArcFrom_;
    Node* n1 = s->node;
    Attach* a = s->attach;
    Commodity* c = a != nullptr ? a->commodity : nullptr;
    Root* root = CurrentModelRoot();
    // The attach point that would fit at the other end: same commodity, opposite direction. It
    // stays null without a model or an attach point, and then no new attach point can be added to
    // the target.
    Attach* opposite = root != nullptr && a != nullptr
                           ? FindAttach(root, c, a->direction == AttachInput ? AttachOutput : AttachInput)
                           : nullptr;
    updateView(QRect(QPoint(std::min(rubberArcLine_[0], rubberArcLine_[2]) - 1, std::min(rubberArcLine_[1], rubberArcLine_[3]) - 1),
                 QPoint(std::max(rubberArcLine_[0], rubberArcLine_[2]) + 1, std::max(rubberArcLine_[1], rubberArcLine_[3]) + 1)));
    showRootGraph();
    Node* n2 = GdTrackNodeUnderPoint(&view_, x, y);
    QString message;
    if (n2 == nullptr) {
        // A release on empty ground inside the widget just cancels the arc. Outside it, the attach
        // point the arc came from is removed, unless it sits on a Block.
        if (x < 0 || y < 0 || x >= width() || y >= height()) {
            LogPrintf("Delete Attach Point.\n");
            if (n1 != nullptr && ClassOf(n1) != ClassBlock) {
                showRootGraph();
                // Damaged while the arcs are still linked to the node; after the removal some
                // might no longer be found through it.
                GdDamageVisibleNode(&view_, n1);
                for (Arc* arc = n1->inFirst; arc != nullptr; arc = arc->inNext) GdDamageVisibleArc(&view_, arc);
                for (Arc* arc = n1->outFirst; arc != nullptr; arc = arc->outNext) GdDamageVisibleArc(&view_, arc);
                if (IsMultiAnyType(n1)) DeleteQueryOfObj(&n1->base.base.base);
                if (IsCommodityAllowedForNode(n1, a)) NodeAttachLinkDel(view_.graph, n1, s);
                GdComputeNodeGeometry(&view_, n1);
                updateDamageRect();
                UpdateQueryFuncStringsOfObj(&n1->base.base.base);
                // Every edit marks the model modified, the attach point's removal too.
                SetDocumentModified(true);
            }
        }
    } else if (n2 == n1) {
        message = Tr("Cannot directly connect a node to itself.");
    } else {
        // The attach point under the pointer is used if its commodity matches. Otherwise the
        // node's existing point of the opposite direction is sought, so a release anywhere on the
        // node is enough.
        AttachLink* t = GdAttachUnderPoint(&view_, n2, x, y);
        if (t == nullptr || t->attach == nullptr || t->attach->commodity != c)
            t = opposite != nullptr ? FindNodeAttachLink(n2, opposite) : nullptr;
        if (t == nullptr) {
            if (ClassOf(n2) == ClassBlock) {
                message = Tr("Cannot interactively add an additional attach point to a block node.");
            } else {
                // The target has no fitting point yet, so one is added. Its box is computed again
                // before the damage is taken, as the new point may change the node's size.
                t = opposite != nullptr ? AddAllocationAttachPoint(n2, opposite) : nullptr;
                if (t != nullptr) {
                    GdComputeNodeGeometry(&view_, n2);
                    GdDamageVisibleNode(&view_, n2);
                    for (Arc* arc = n2->inFirst; arc != nullptr; arc = arc->inNext) GdDamageVisibleArc(&view_, arc);
                    for (Arc* arc = n2->outFirst; arc != nullptr; arc = arc->outNext) GdDamageVisibleArc(&view_, arc);
                } else {
                    message = Tr("Cannot add additional attach point to node for this commodity.");
                }
            }
        }
        if (t != nullptr) {
            AttachLink* from = s;
            AttachLink* to = t;
            // An arc is stored from output to input, so a gesture that began at an input has its
            // ends exchanged.
            if (a != nullptr && a->direction == AttachInput) std::swap(from, to);
            // Both refusals are tested on the ordered ends: a second arc between the same points,
            // and two points of the same direction.
            if (FindArcBetweenAttachPoints(from, to) != nullptr) {
                message = Tr("Nodes are already connected for this commodity.");
            } else if (from->attach != nullptr && to->attach != nullptr &&
                       from->attach->direction == to->attach->direction) {
                message = Tr("Cannot to connect to both input or output Attach points.");
            } else {
                connectArc(from, to, c);
                rubberArcFrom_ = nullptr;
                LogPrintf("Interactive Arc Add to \"%s\"\n", to->node != nullptr && to->node->name ? to->node->name : "");
                draggedNodes_.clear();
                draggedArcs_.clear();
                return;
            }
        }
    }
    rubberArcFrom_ = nullptr;
    endDrag();
    // Shown last, when the gesture has been wound up, because a host may open a dialog here and
    // take further events meanwhile.
    if (!message.isEmpty()) warn(message);
}

// Creates the arc, gives it its ends and name, links it into the graph, shows it, settles the
// units and announces it. Nothing is changed if the arc cannot be created.
void GDisplayWidget::connectArc(AttachLink* from, AttachLink* to, Commodity* c) {
    Arc* arc = CreateArcForCommodity(c);
    if (arc == nullptr) return;
    arc->fromLink = from;
    arc->toLink = to;
    if (GraphModeManager::instance()->mode == kGraphModeReport) {
        const QString base = QStringLiteral("%1_%2").arg(Tr("Unnamed"), Tr(ClassName(arc)));
        char* name = MakeUniqueName(base.toUtf8().constData());
        LSSetString(&arc->name, name);
        LSFreeString(name);
    }
    // The new arc starts visible and selected, and its current bucket gets the same flags so that
    // both agree.
    arc->base.flags = (arc->base.flags & ~ObjFlagMarked) | ObjFlagVisible | ObjFlagSelected;
    if (arc->currentBucket != nullptr)
        arc->currentBucket->base.flags =
            (arc->currentBucket->base.flags & ~(ObjFlagMarked | ObjFlagSelected)) | ObjFlagVisible | ObjFlagSelected;
    // Linked before the units are worked out, since GetAttachArcsUOM looks at the arcs of the
    // attach point.
    LinkArc(view_.graph, arc);
    GdDamageVisibleArc(&view_, arc);
    GdDamageVisibleNode(&view_, from->node);
    GdDamageVisibleNode(&view_, to->node);
    updateDamageRect();
    if (c != nullptr && c->name != nullptr && std::strcmp(c->name, "-Storage Level") == 0 && from->node && to->node) {
        const int32_t cls = ClassOf(from->node);
        const bool storage = cls == ClassStorage || cls == ClassStorageDemand || cls == ClassStorageCover ||
                             cls == ClassStorageCoverLocal;
        // A storage node's levels are counted in its "Storage Level UOM"; the to node takes the unit
        // that the arcs at its attach point share.
        const char* unit = storage ? reinterpret_cast<Storage*>(from->node)->storageLevelUom : from->node->uom;
        // The arc's own unit is set first, so it already counts when the shared unit of the
        // target's arcs is read in the next step.
        LSSetString(&arc->uom, unit);
        LSSetString(&to->node->uom, GetAttachArcsUOM(to).c_str());
    }
    UpdateNodeUom(*UOMManager::instance(), from->node);
    UpdateNodeUom(*UOMManager::instance(), to->node);
    SetDocumentModified(true);
    // Announced as added, so the views that follow additions see the new arc.
    NotifyObjChanged(arc, 2, nullptr);
}

// Creates a node of the given class at a world point, named from "Unnamed" and the class name.
// Without a graph it only warns.
void GDisplayWidget::createNode(int32_t wx, int32_t wy, int32_t classId) {
    if (view_.graph == nullptr) {
        qWarning("GDisplay: cannot add nodes to NULL graph");
        return;
    }
    auto* node = reinterpret_cast<Node*>(CreateObject(classId));
    if (node == nullptr) return;
    const QString base = QStringLiteral("%1_%2").arg(Tr("Unnamed"), Tr(LSTable()[classId].name));
    char* name = MakeUniqueNodeName(base.toUtf8().constData());
    LSSetString(&node->name, name);
    LSFreeString(name);
    LSSetString(&node->integrationId, "");
    LogPrintf("Interactive Node Create: \"%s\"\n", node->name);
    GdSetFlags(&node->base, ObjFlagVisible | ObjFlagSelected, ObjFlagMarked);
    AddNodeToGraph(view_.graph, node);
    // The box has to be computed before GdNodeBox can give the size used to place the node.
    GdComputeNodeGeometry(&view_, node);
    int32_t w, h;
    GdNodeBox(node, &w, &h);
    // Near the left or top edge the position stops at 0, as world coordinates are not negative.
    node->x = std::max(0, GdClampToInt(wx - w / view_.scale * 0.5));
    node->y = std::max(0, GdClampToInt(wy - h / view_.scale * 0.5));
    // Empties the damage rectangle, so the new node's damage is added after it and is all that the
    // update shows.
    showRootGraph();
    GdDamageVisibleNode(&view_, node);
    updateDamageRect();
    SetDocumentModified(true);
    // Announced when the node is named, linked and placed, so a receiver sees it complete.
    NotifyObjChanged(node, 2, nullptr);
}
