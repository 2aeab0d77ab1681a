// The map view's life and its model side: the singleton on the host stack, construction (drawing,
// templates, change handlers), refresh with its seven flags, the full rebuild of symbols and
// lines, the change handlers and the polygon layer of the root's "MapFile".
#include "display/map/mapwidget.h"

#include "console/graphmode.h"
#include "display/gdcore.h"
#include "display/gdisplay.h"
#include "display/map/mappolygons.h"
#include "kernel/blocks.h"
#include "kernel/arcs.h"
#include "kernel/classids.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/notify.h"
#include "kernel/records.h"
#include "kernel/subgraph.h"
#include "match/querymanager.h"
#include "console/skiplist.h"
#include "solver/matgen.h"
#include "symfile/symprolog.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolTip>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Stands outside the unnamed namespace because Q_INIT_RESOURCE cannot be used inside a namespace.
static void InitDrawingResource() { Q_INIT_RESOURCE(drawing); }

// Set by the constructor and cleared by the destructor. The static change handlers find the view
// through it and do nothing while it is null.
MapWidget* MapWidget::instance_ = nullptr;

namespace {

QStackedWidget* g_host = nullptr;

// The first five stand in the order of a block's mapSymbol numbers, 0 to 4. Slot 5 is the one
// blockTemplate takes for tall nodes.
const char* const kTemplateNames[6] = {"NodesTemplate/Rectangle", "NodesTemplate/Circle", "NodesTemplate/Triangle",
                                       "NodesTemplate/Star",      "NodesTemplate/Cloud",  "NodesTemplate/Bar"};

// A coordinate of this magnitude, with either sign, means that none was given; AddBlock turns it
// into 0.
constexpr double kUnset = 1e20;

// While this holds, refresh does nothing and the change handlers add no symbols; they only take
// out those of deleted objects and ask for a rebuild.
bool Busy() { return IsSavingModel() || IsGeneratingMatrix(); }

Graph* DisplayedGraph() {
    GDisplayWidget* display = DisplayWidget();
    return display ? display->graph() : nullptr;
}

uint32_t Flags() { return GdDisplayFlags(); }

// The copy comes from malloc and must be released with std::free. Null is copied as an empty
// string. Having its own copy lets a symbol still be found under its old name after the block has
// been renamed.
char* CopyName(const char* name) {
    const char* n = name ? name : "";
    const size_t len = std::strlen(n) + 1;
    char* copy = static_cast<char*>(std::malloc(len));
    std::memcpy(copy, n, len);
    return copy;
}

}  // namespace

void SetMapViewHost(QStackedWidget* stack) { g_host = stack; }

// Null for a null arc or a missing link, so callers can pass an arc unchecked and test only the
// node.
Node* MapArcFrom(const Arc* arc) { return arc && arc->fromLink ? arc->fromLink->node : nullptr; }
Node* MapArcTo(const Arc* arc) { return arc && arc->toLink ? arc->toLink->node : nullptr; }

// Creates the view on first use, once a host has been set; before that it returns null. The host
// stack becomes the parent of the view and so owns it.
MapWidget* MapWidget::instance() {
    if (instance_ || !g_host) return instance_;
    auto* view = new MapWidget(g_host, "MapView");
    g_host->addWidget(view);
    return view;
}

QTipLabel_tav::QTipLabel_tav(QWidget* parent, const QString& text) : QLabel(parent, Qt::ToolTip) {
    setObjectName(QStringLiteral("toolTipTip"));
    setPalette(QToolTip::palette());
    setMargin(1);
    setIndent(0);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The style has to be applied before adjustSize measures the text, or the label could be sized
    // for another font.
    ensurePolished();
    setText(text);
    adjustSize();
}

QTipLabel_tav::~QTipLabel_tav() = default;

// The order of the steps matters: the drawing is loaded and its parts found or made, the templates
// are copied out before their group is deleted, and the change handlers come last, so that no
// model change reaches a half-built view.
MapWidget::MapWidget(QWidget* parent, const char* name) : QWidget(parent) {
    setObjectName(QString::fromLatin1(name ? name : "MapView"));
    instance_ = this;
    MapUtils::unitScale = 1.0;
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    glg_ = new QGlgWidget(this);
    vBar_ = new QScrollBar(Qt::Vertical, this);
    hBar_ = new QScrollBar(Qt::Horizontal, this);
    grid->addWidget(glg_, 0, 0);
    grid->addWidget(vBar_, 0, 1);
    grid->addWidget(hBar_, 1, 0);
    // The bars span the same 800 by 400 units to which CreateBlockSymbol limits block positions.
    vBar_->setMaximum(400);
    hBar_->setMaximum(800);
    // Without tracking, dragging a slider reports its value only on release, so the map does not
    // scroll at every step of the drag.
    vBar_->setTracking(false);
    hBar_->setTracking(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    // The drawing: the file named by USE_MY_GLG_FILE, else (and when that cannot be read) the
    // built-in one.
    InitDrawingResource();
    const QByteArray own = qgetenv("USE_MY_GLG_FILE");
    QString error;
    if (!own.isEmpty()) {
        viewport_ = drawing::LoadFromFile(QString::fromLocal8Bit(own), &error);
        if (!viewport_) qDebug("MapWidget: cannot use USE_MY_GLG_FILE \"%s\" (%s); using the built-in drawing",
                               own.constData(), error.toUtf8().constData());
    }
    if (!viewport_) viewport_ = drawing::LoadFromFile(QStringLiteral(":/tav/mapdrawing.txt"), &error);
    if (!viewport_) {
        qDebug("MapWidget: the built-in drawing does not load (%s)", error.toUtf8().constData());
        // The last resort is an empty viewport, to which the steps below add the parts they need.
        viewport_ = drawing::Create(drawing::ObjType::Viewport, "Top");
    }
    glg_->setViewport(viewport_);

    hScrollValue_ = drawing::GetResource(viewport_, "HorizScroll/Value");
    vScrollValue_ = drawing::GetResource(viewport_, "VertScroll/Value");
    mapArea_ = drawing::FindObject(viewport_, "MapArea");
    scaleValue_ = drawing::GetResource(mapArea_, "ScaleValue");
    xPanDist_ = drawing::GetResource(mapArea_, "XPanDist");
    yPanDist_ = drawing::GetResource(mapArea_, "YPanDist");
    mapGroup_ = drawing::FindObject(viewport_, "MapArea/DrawArea/MapGroup");
    nodeGroup_ = drawing::FindObject(viewport_, "MapArea/DrawArea/NodeGroup");
    array_ = drawing::FindObject(viewport_, "MapArea/Array");
    // A drawing file without them still gives a view that works.
    if (!hScrollValue_) hScrollValue_ = std::make_shared<drawing::Attr>();
    if (!vScrollValue_) vScrollValue_ = std::make_shared<drawing::Attr>();
    if (!mapArea_) {
        mapArea_ = drawing::Create(drawing::ObjType::Viewport, "MapArea");
        drawing::AddObject(viewport_, mapArea_, drawing::kAddAtEnd);
        // The new object comes with a reference for its creator. Once the parent holds the object,
        // that reference is given up; the same pattern follows each Create and AddObject pair
        // here.
        drawing::Drop(mapArea_);
    }
    // A newly made scale has to start at 1, while the two pan distances keep their initial value.
    if (!scaleValue_) scaleValue_ = drawing::EnsureResource(mapArea_, "ScaleValue", drawing::Attr::Number), scaleValue_->d = 1.0;
    if (!xPanDist_) xPanDist_ = drawing::EnsureResource(mapArea_, "XPanDist", drawing::Attr::Number);
    if (!yPanDist_) yPanDist_ = drawing::EnsureResource(mapArea_, "YPanDist", drawing::Attr::Number);
    for (drawing::Object** g : {&mapGroup_, &nodeGroup_, &array_})
        if (!*g) {
            *g = drawing::Create(drawing::ObjType::Group);
            drawing::AddObject(mapArea_, *g, drawing::kAddAtEnd);
            drawing::Drop(*g);
        }
    // The drawing's own scroll bars are hidden because the Qt bars beside it do that work; the
    // legend starts hidden too.
    drawing::SetD(viewport_, "HorizScroll/Visibility", 0.0);
    drawing::SetD(viewport_, "VertScroll/Visibility", 0.0);
    drawing::SetD(viewport_, "LegendViewport/Visibility", 0.0);

    for (int i = 0; i < 6; ++i) {
        // Private copies are taken because the template group is deleted from the drawing below. A
        // missing template becomes an empty symbol, so blockTemplate has an object for each slot.
        templates_[i] = drawing::Copy(drawing::FindObject(viewport_, kTemplateNames[i]));
        if (!templates_[i]) templates_[i] = drawing::Create(drawing::ObjType::Symbol);
    }
    drawing::Object* edge = drawing::FindObject(viewport_, "NodesTemplate/Edge");
    oneWayEdge_ = edge ? drawing::Copy(edge) : drawing::Create(drawing::ObjType::Edge);
    twoWayEdge_ = edge ? drawing::Copy(edge) : drawing::Create(drawing::ObjType::Edge);
    // Both edges are copied from the same template. In the two-way one, the second line takes over
    // the colours of the first, so both lines show the same colour for the same index; a colour
    // the template lacks is passed over.
    for (int i = 1; i <= 9; ++i) {
        const QByteArray from = "Line1/Color" + QByteArray::number(i), to = "Line2/Color" + QByteArray::number(i);
        double r, g, b;
        if (drawing::GetG(twoWayEdge_, from.constData(), &r, &g, &b)) drawing::SetG(twoWayEdge_, to.constData(), r, g, b);
    }
    // Must come after the copies above, which read from this group.
    if (drawing::Object* t = drawing::FindObject(viewport_, "NodesTemplate")) drawing::DeleteObject(viewport_, t);
    drawing::SetD(templates_[5], "IconScale", 2.5);

    glg_->setTraceCallback([this](const DrawTraceEvent& e) { handleTrace(e); });
    connect(hBar_, &QScrollBar::valueChanged, this, &MapWidget::ScrollChangedSlot);
    connect(vBar_, &QScrollBar::valueChanged, this, &MapWidget::ScrollChangedSlot);

    // Permanent handlers: the view follows every model change while it exists.
    static const uint32_t kAddClasses[] = {ClassArc, ClassBlock, ClassRoot, ClassSet};
    static const uint32_t kChangeClasses[] = {ClassBlock, ClassMapLegendKey, ClassPeriod, ClassRoot, ClassSet};
    // The returned ids are kept because the destructor needs them to unregister the handlers.
    for (uint32_t c : kAddClasses) handlers_.push_back(RegisterChangeHandlerEx(c, CManAdd, nullptr, ChangeObjAdded, 0, 0, 1));
    for (uint32_t c : kAddClasses)
        handlers_.push_back(RegisterChangeHandlerEx(c, CManDelete, nullptr, ChangeObjAboutToBeDeleted, 0, 0, 1));
    // Blocks alone get a handler for the moment after deletion as well; CManDeleted tells why.
    handlers_.push_back(RegisterChangeHandlerEx(ClassBlock, CManDeleted, nullptr, ChangeObjDeleted, 0, 0, 1));
    for (uint32_t c : kChangeClasses)
        handlers_.push_back(RegisterChangeHandlerEx(c, CManChange, nullptr, ChangeFieldChanged, 0, 0, 1));
}

// The teardown runs from the outside in: first the handlers, then the symbols and polygon layers
// that live in the drawing's groups, then the templates, and the drawing itself last.
MapWidget::~MapWidget() {
    // The permanent handlers must not reach a destroyed view.
    for (uint32_t id : handlers_) UnregisterPermanentChangeHandler(id);
    if (instance_ == this) instance_ = nullptr;
    delete tip_;
    tip_ = nullptr;
    // Removes objects from nodeGroup_, so it has to run while the view still holds the drawing.
    ClearSymbols();
    for (MapPolygons* layer : layers_) delete layer;
    layers_.clear();
    for (drawing::Object* t : templates_) drawing::Drop(t);
    drawing::Drop(oneWayEdge_);
    drawing::Drop(twoWayEdge_);
    delete glg_;  // drops its reference of the drawing before the view's own
    glg_ = nullptr;
    drawing::Drop(viewport_);
}

// Inside a stack the current page counts, whether or not the window is on screen; with any other
// parent, plain visibility decides.
bool MapWidget::isCurrentPage() const {
    auto* stack = qobject_cast<QStackedWidget*>(parentWidget());
    return stack ? stack->currentWidget() == this : isVisible();
}

void MapWidget::setMapCursor(const QCursor& cursor) {
    setCursor(cursor);
    glg_->setCursor(cursor);
    qDebug("setCursor(%d)", static_cast<int>(cursor.shape()));
    glg_->setDrawingCursor(cursor);
}

void MapWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The pan ranges and scroll bar pages follow the new size (the zoom itself stays).
    needZoom = true;
    refresh();
}

void MapWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A hidden page skips its refreshes but keeps the flags that were raised, so the pending work
    // is done now. The colours are evaluated again on every showing, even if nothing asked for it.
    needColors = true;
    refresh();
}

// Does the work requested by the need flags, in a fixed order, and then redraws. When it returns
// early the flags stay raised, so nothing is lost: the next call that gets through does all of it.
void MapWidget::refresh() {
    if (Busy() || !isCurrentPage() || viewUpdate_ || refreshSuspended_) return;
    Root* root = CurrentModelRoot();
    // Taken once, before anything is built, so that the template, the size attribute and the size
    // formula of this pass agree on whether blocks are bars.
    tallNodes_ = (Flags() & 0x40000) ? 1 : 0;
    if (needRebuild) {
        // The layer first: a map file read for the first time sets the projection the symbols are
        // placed by.
        UpdatePolygonFile();
        BuildSymbols();
        // New symbols need all four style passes, whatever was asked for before.
        needColors = needSizes = needVisibility = needLabels = true;
        needRebuild = false;
    }
    if (needColors) {
        // Each flag is cleared before its pass runs, so a request raised during the pass survives
        // until the next refresh.
        needColors = false;
        UpdateColors();
    }
    if (needSizes) {
        needSizes = false;
        UpdateSizes();
    }
    if (needVisibility) {
        needVisibility = false;
        UpdateVisibility();
    }
    if (needLabels) {
        needLabels = false;
        UpdateLabels();
    }
    // Restoring the view and zooming wait for a model root; until there is one, their flags stay
    // raised.
    if (needViewRestore && root) {
        needViewRestore = false;
        RestoreView();
    }
    if (needZoom && root) {
        needZoom = false;
        ApplyZoom();
    }
    glg_->updateDrawing();
    // The first complete refresh asks for one more rebuild. It is not done here but by whatever
    // calls refresh next.
    if (!refreshedOnce_) {
        refreshedOnce_ = true;
        needRebuild = true;
    }
}

drawing::Object* MapWidget::blockTemplate(const Block* block) const {
    // Tall nodes are drawn as bars whatever symbol number the block has.
    if (tallNodes_) return templates_[5];
    const uint32_t symbol = block->mapSymbol;
    // A symbol number the drawing has no template for draws the Rectangle.
    return templates_[symbol <= 5 ? symbol : 0];
}

// Files the symbol under a fresh copy of the block's name, which the symbol owns. A symbol that is
// already filed must go through unindexBlockName first, because the old key is freed here without
// its entry being removed.
void MapWidget::indexBlockName(MapSymbol* symbol) {
    if (!nameIndex_) nameIndex_ = SkipListCreate();
    auto* block = reinterpret_cast<Block*>(symbol->modelObject);
    std::free(symbol->nameKey);
    symbol->nameKey = CopyName(block->base.name);
    SkipListInsert(nameIndex_, symbol->nameKey, reinterpret_cast<intptr_t>(symbol));
}

void MapWidget::unindexBlockName(MapSymbol* symbol) {
    // The entry is removed only if it still leads to this symbol. When two blocks share a name,
    // taking out one must not remove the entry of the other.
    if (nameIndex_ && symbol->nameKey && SkipListFind(nameIndex_, symbol->nameKey) == reinterpret_cast<intptr_t>(symbol))
        SkipListRemove(nameIndex_, symbol->nameKey);
    std::free(symbol->nameKey);
    symbol->nameKey = nullptr;
}

MapSymbol* MapWidget::blockSymbolOf(drawing::Object* object) const {
    auto it = blockByObject_.find(object);
    return it == blockByObject_.end() ? nullptr : it->second;
}

MapSymbol* MapWidget::arcSymbolOf(drawing::Object* object) const {
    auto it = arcByObject_.find(object);
    return it == arcByObject_.end() ? nullptr : it->second;
}

MapSymbol* MapWidget::symbolOfBlock(const Block* block) const {
    auto it = blockByBlock_.find(block);
    return it == blockByBlock_.end() ? nullptr : it->second;
}

MapSymbol* MapWidget::symbolOfArc(const Arc* arc) const {
    auto it = arcByArc_.find(arc);
    return it == arcByArc_.end() ? nullptr : it->second;
}

MapSymbol* MapWidget::symbolByName(const char* name) const {
    if (!nameIndex_ || !name) return nullptr;
    return reinterpret_cast<MapSymbol*>(SkipListFind(nameIndex_, name));
}

// Empties the lists, the lookup maps and the name index together, so that none of them keeps a
// pointer to a deleted symbol. The model objects are left alone.
void MapWidget::ClearSymbols() {
    for (MapSymbol* s : blockSymbols_) {
        drawing::DeleteObject(nodeGroup_, s->object);
        // Freed directly, without unindexBlockName, because the whole index is destroyed below.
        std::free(s->nameKey);
        delete s;
    }
    for (MapSymbol* s : arcSymbols_) {
        drawing::DeleteObject(nodeGroup_, s->object);
        delete s;
    }
    blockSymbols_.clear();
    arcSymbols_.clear();
    if (nameIndex_) SkipListDestroy(nameIndex_);
    nameIndex_ = nullptr;
    blockByObject_.clear();
    arcByObject_.clear();
    blockByBlock_.clear();
    arcByArc_.clear();
}

// Rebuilds everything from the displayed graph. Blocks come first, since AddArc looks up the
// symbols of both ends; then one arc is chosen for each pair of start and end block. Without a
// graph the map stays empty.
void MapWidget::BuildSymbols() {
    ClearSymbols();
    Graph* graph = DisplayedGraph();
    if (!graph) return;
    for (Node* n = graph->firstNode; n; n = reinterpret_cast<Node*>(n->base.base.next)) AddBlock(&n->base.base.base);
    const uint32_t flags = Flags();
    std::vector<Arc*> remembered;
    for (Node* n = graph->firstNode; n; n = reinterpret_cast<Node*>(n->base.base.next)) {
        if (!ObjIsA(n, ClassBlock)) continue;
        for (Arc* a = n->outFirst; a; a = a->outNext) {
            Node* to = MapArcTo(a);
            if (!to || !ObjIsA(to, ClassBlock)) continue;
            if ((flags & GdHideUnusedArcs) && GdArcFlowValue(a) == 0.0) continue;
            // Each arc that passes the tests is marked, including parallel ones that get no line
            // of their own. The lines are made only after the whole graph has been walked, because
            // AddArc asks about shown arcs in the opposite direction.
            GdSetFlags(&a->base, ObjFlagShown, 0);
            // The temporary mark on the target block means that this node already has a line to
            // it. Of three arcs from A to B, the first is remembered and marks B, and the other
            // two are skipped.
            if (!(to->base.flags & ObjFlagSetTemp1)) {
                remembered.push_back(a);
                GdSetFlags(&to->base, ObjFlagSetTemp1, 0);
            }
        }
        // The marks must be gone before the next node is handled; otherwise its arc to the same
        // target would be taken for a duplicate and get no line.
        for (Arc* a = n->outFirst; a; a = a->outNext)
            if (Node* to = MapArcTo(a)) GdSetFlags(&to->base, 0, ObjFlagSetTemp1);
    }
    // AddArc puts each line at the front of the group, so adding in reverse restores the order of
    // the walk: A, B, C are added as C, B, A and end up as A, B, C.
    for (auto it = remembered.rbegin(); it != remembered.rend(); ++it) AddArc(*it);
}

// Makes the symbol of a block and files it in all the lookups. While the page is hidden it only
// asks for a rebuild, and objects other than blocks are ignored.
void MapWidget::AddBlock(LoadSave* object) {
    if (!isCurrentPage()) {
        needRebuild = true;
        return;
    }
    if (!object || !ObjIsA(object, ClassBlock)) return;
    auto* block = reinterpret_cast<Block*>(object);
    // The same block can be announced twice, by itself and through its set in CManAdd; the second
    // call must not make another symbol.
    if (symbolOfBlock(block)) return;
    // While the model tree's commodity filter is on, only the blocks of its set.
    if (TreeHooks().commodityFilterApplied && TreeHooks().commodityFilterApplied() && !IsKeptByCommodityFilter(block))
        return;
    // These corrections are written into the model's block itself, not just into its symbol.
    if (std::fabs(block->longitude) == kUnset) block->longitude = 0.0;
    if (std::fabs(block->latitude) == kUnset) block->latitude = 0.0;
    // Number 5 is the bar's slot, used for tall nodes only, so a block that carries it is set back
    // to the Rectangle.
    if (block->mapSymbol == 5) block->mapSymbol = 0;
    auto* symbol = new MapSymbol;
    symbol->modelObject = object;
    CreateBlockSymbol(symbol);
    blockSymbols_.push_back(symbol);
    indexBlockName(symbol);
    blockByBlock_[block] = symbol;
}

// Serves both for a new symbol and for one whose block has changed. In the second case only the
// drawing object is replaced: the MapSymbol itself, and with it the lookups by block and by name,
// stays valid.
void MapWidget::CreateBlockSymbol(MapSymbol* symbol) {
    auto* block = reinterpret_cast<Block*>(symbol->modelObject);
    drawing::Object* object = drawing::Copy(blockTemplate(block));
    if (symbol->object) {
        blockByObject_.erase(symbol->object);
        qDebug("REMOVE %p %p", static_cast<void*>(symbol->object), static_cast<void*>(symbol));
        // The lines of the block's arcs are tied to this position by AddArc. Tying the new object
        // to the same point keeps them attached when the old object goes.
        drawing::AttrPtr old = symbol->position;  // the extra reference keeps the tied point alive
        if (!old || !drawing::Constrain(object, "Point", old))
            qDebug("WHOOOOOOOOOOOOOOOPS GlgConstrainObject failed on %p", static_cast<void*>(object));
        // The new object takes the old one's place in the group.
        auto& list = nodeGroup_->children;
        auto at = std::find(list.begin(), list.end(), symbol->object);
        // Taken before the old object is deleted, since its place cannot be found afterwards.
        const auto index = at - list.begin();
        drawing::DeleteObject(nodeGroup_, symbol->object);
        drawing::AddObject(nodeGroup_, object, drawing::kAddAtEnd);
        // The new object was added at the end and is moved back only if the old one stood
        // elsewhere. With five children and the old one at index 1, 1 < 4 holds and the object is
        // moved to index 1; at index 4 it already stands right.
        if (index < static_cast<long>(list.size()) - 1) {
            list.pop_back();
            list.insert(list.begin() + index, object);
        }
    } else {
        drawing::AddObject(nodeGroup_, object, drawing::kAddAtEnd);
    }
    drawing::Drop(object);
    symbol->object = object;
    qDebug("ADD %p %p", static_cast<void*>(object), static_cast<void*>(symbol));
    blockByObject_[object] = symbol;

    const double in[2] = {block->longitude, block->latitude};
    double out[2];
    MapUtils::TransformPointToGLG(in, out);
    // A point projected outside the map is held at its edge, so an x of 812 becomes 800. The
    // vertical range runs from -400 to 0.
    out[0] = std::clamp(out[0], 0.0, 800.0);
    out[1] = std::clamp(out[1], -400.0, 0.0);
    // After a replacement this is expected to be the point shared with the lines, so writing the
    // coordinates below moves the line ends along with the block. A symbol left without a position
    // gets no lines, since AddArc refuses it.
    symbol->position = drawing::GetResource(object, "Position");
    if (!symbol->position) qDebug("GlgGetResourceObject failed to get pointId on Block %s", block->base.name);
    else symbol->position->g[0] = out[0], symbol->position->g[1] = out[1], symbol->position->g[2] = 0.0;
    const QString name = QString::fromUtf8(block->base.name ? block->base.name : "");
    drawing::SetS(object, "Label/String", name);
    drawing::SetS(object, "TooltipString", name);
    symbol->visibility = drawing::EnsureResource(object, "Visibility", drawing::Attr::Number);
    symbol->labelVisibility = drawing::GetResource(object, "Label/Visibility");
    // Bars grow by their height and other symbols by their scale. UpdateSizes writes through this
    // one pointer without having to know which attribute it is.
    symbol->size = drawing::EnsureResource(object, tallNodes_ ? "Height" : "IconScale", drawing::Attr::Number);
    symbol->visibility->d = (block->base.base.flags & ObjFlagVisible) ? 1.0 : 0.0;
    if (symbol->labelVisibility) symbol->labelVisibility->d = (Flags() & 0x10000) ? 1.0 : 0.0;
    if (tallNodes_) {
        // The rest height equals what UpdateSizes computes for its lowest regular size: (0.5 -
        // 0.5) * 30 + 281.24.
        symbol->size->d = 281.24;
        drawing::SetD(object, "IconScale", 2.5);
    } else {
        symbol->size->d = symbol->sizeValue;
    }
    symbol->colorIndex = ColorIndex(block->mapNodeColor, symbol->modelObject);
    applyFillRule(symbol);
    // What the object was built from is remembered, so that ChangeBlock can tell a change that
    // shows on the map from one that does not.
    symbol->builtLongitude = block->longitude;
    symbol->builtLatitude = block->latitude;
    symbol->builtSymbol = block->mapSymbol;
    symbol->builtColor = block->mapNodeColor ? block->mapNodeColor : "";
}

// Draws the line of one arc between the symbols of its end blocks. It does not look for parallel
// arcs; BuildSymbols has already chosen one, while an arc announced by CManAdd comes here
// directly.
void MapWidget::AddArc(Arc* arc) {
    if (!isCurrentPage()) {
        needRebuild = true;
        return;
    }
    if (!arc || symbolOfArc(arc)) return;
    Node* fromNode = MapArcFrom(arc);
    Node* toNode = MapArcTo(arc);
    MapSymbol* from = fromNode ? symbolByName(fromNode->name) : nullptr;
    MapSymbol* to = toNode ? symbolByName(toNode->name) : nullptr;
    // Both ends need a symbol with a position. An arc to a block left out by the commodity filter,
    // for example, gets no line.
    if (!from || !to || !from->position || !to->position) return;
    auto* symbol = new MapSymbol;
    symbol->modelObject = &arc->base.base.base;
    drawing::Object* object = drawing::Copy(GdHasShownArcBetween(toNode, fromNode) ? twoWayEdge_ : oneWayEdge_);
    symbol->object = object;
    symbol->line1Width = drawing::GetResource(object, "Line1/LineWidth");
    symbol->line2Width = drawing::GetResource(object, "Line2/LineWidth");
    symbol->line1Arrow = drawing::GetResource(object, "Line1/RenderingAttr/ArrowType");
    symbol->line2Arrow = drawing::GetResource(object, "Line2/RenderingAttr/ArrowType");
    symbol->visibility = drawing::EnsureResource(object, "Visibility", drawing::Attr::Number);
    drawing::Object* cp = drawing::FindObject(object, "ArcFrame/CPArray");
    if (cp) {
        // The first two control points are tied to the positions of the blocks rather than copied
        // from them, so the line follows when a block moves.
        if (cp->points.size() < 2) drawing::SetPointCount(cp, 2);
        drawing::ConstrainPoint(cp, 0, from->position);
        drawing::ConstrainPoint(cp, 1, to->position);
    }
    char tip[256];
    // Names shorter than 18 characters are padded on the left. The text is cut at 255 bytes, so
    // long names cannot overrun the buffer.
    std::snprintf(tip, sizeof tip, "Arc  %18s from: %18s  to: %18s\n",
                  arc->name && arc->name[0] ? arc->name : "<NONE>", fromNode->name ? fromNode->name : "",
                  toNode->name ? toNode->name : "");
    drawing::SetS(object, "TooltipString", QString::fromUtf8(tip));
    symbol->colorIndex = ColorIndex(arc->mapArcColor, symbol->modelObject);
    applyLineRule(symbol);
    // Lines go to the front of the group and blocks to its end, so lines stay ahead of the blocks
    // in the group's order even when they are added later.
    drawing::AddObject(nodeGroup_, object, drawing::kAddAtFront);
    drawing::Drop(object);
    arcSymbols_.push_back(symbol);
    arcByObject_[object] = symbol;
    arcByArc_[arc] = symbol;
}

// Brings the symbol up to date after any change of the block. A block without a symbol only raises
// the rebuild flag, which the refresh in CManChange then acts on.
void MapWidget::ChangeBlock(Block* block) {
    qDebug("MapWidget::ChangeBlock");
    MapSymbol* symbol = symbolOfBlock(block);
    if (!symbol) {
        needRebuild = true;
        return;
    }
    bool changed = symbol->builtLongitude != block->longitude || symbol->builtLatitude != block->latitude ||
                   symbol->builtSymbol != block->mapSymbol ||
                   symbol->builtColor != (block->mapNodeColor ? block->mapNodeColor : "");
    // A renamed block is filed under its new name, so its new arcs find it.
    if (!symbol->nameKey || std::strcmp(symbol->nameKey, block->base.name ? block->base.name : "") != 0) {
        // Has to come before the new entry is made, because it finds the old one by the old key.
        unindexBlockName(symbol);
        indexBlockName(symbol);
        changed = true;
    }
    // The object is replaced even if none of the compared values differ; those only decide whether
    // the document counts as modified.
    CreateBlockSymbol(symbol);
    // The rebuilt symbol has the rest size of its template (a bar its rest height): the size pass
    // gives it the size of its flows again.
    needSizes = true;
    // A change that does not show on the map, or one made in report mode, does not mark the
    // document from here.
    if (changed && GraphModeManager::instance()->mode != kGraphModeReport) SetDocumentModified(true);
}

void MapWidget::DeleteArc(Arc* arc) {
    qDebug("MapWidget::DeleteArc");
    MapSymbol* symbol = symbolOfArc(arc);
    if (!symbol) return;
    drawing::DeleteObject(nodeGroup_, symbol->object);
    // The find is expected to succeed, because AddArc enters a symbol in the list and in both
    // maps, and they are emptied together.
    arcSymbols_.erase(std::find(arcSymbols_.begin(), arcSymbols_.end(), symbol));
    arcByObject_.erase(symbol->object);
    arcByArc_.erase(arc);
    // A tip that belongs to the deleted object is hidden with it. The old pointer is only compared
    // here, not followed.
    if (tipObject_ == symbol->object) HideTipUnlessFor(nullptr);
    delete symbol;
}

// Takes out the block's own symbol only. Lines that end at the block are removed by DeleteArc or
// by the next rebuild.
void MapWidget::DeleteBlock(Block* block) {
    qDebug("MapWidget::DeleteBlock");
    MapSymbol* symbol = symbolOfBlock(block);
    if (!symbol) return;
    drawing::DeleteObject(nodeGroup_, symbol->object);
    blockSymbols_.erase(std::find(blockSymbols_.begin(), blockSymbols_.end(), symbol));
    // Must run before the symbol is deleted, as it compares the index entry with the symbol and
    // frees its key.
    unindexBlockName(symbol);
    blockByObject_.erase(symbol->object);
    blockByBlock_.erase(block);
    if (tipObject_ == symbol->object) HideTipUnlessFor(nullptr);
    delete symbol;
}

void MapWidget::DeleteRoot(Root* root) {
    if (root != CurrentModelRoot()) {
        qDebug("MapWidget::DeleteRoot not the root we want");
        return;
    }
    if (IsModelBusy()) return;
    HideTipUnlessFor(nullptr);
    // The symbols point at objects of the root that is going away, so they are dropped now instead
    // of at the next refresh; the flags then ask for a full new start.
    ClearSymbols();
    needRebuild = needViewRestore = needZoom = true;
}

void MapWidget::CManAdd(void* object, void*, const ChangeEvent*) {
    MapWidget* view = instance_;
    if (!view) return;
    auto* o = static_cast<LoadSave*>(object);
    if (Busy()) {
        // The matrix generation opens the blocks and closes them again as new ones: the map is
        // rebuilt from the model at its next refresh.
        if (ObjIsA(o, ClassBlock) || ObjIsA(o, ClassArc)) view->needRebuild = true;
        return;
    }
    if (ObjIsA(o, ClassBlock)) view->AddBlock(o);
    else if (ObjIsA(o, ClassArc)) view->AddArc(reinterpret_cast<Arc*>(o));
    else if (ObjIsA(o, ClassRoot)) {
        if (reinterpret_cast<Root*>(o) != CurrentModelRoot()) qDebug("MapWidget::AddRoot not the root we want");
    } else if (ObjIsA(o, ClassSet)) {
        auto* set = reinterpret_cast<Set*>(o);
        // A block set leads to its block. If that block has been announced already, AddBlock finds
        // its symbol and returns.
        if (set->kind == BlockSet && set->block) view->AddBlock(&set->block->base.base.base.base);
    } else {
        qDebug("MapWidget::CManAdd - can't handle type %d", o->classId);
    }
}

void MapWidget::CManDelete(void* object, void*, const ChangeEvent*) {
    MapWidget* view = instance_;
    if (!view) return;
    auto* o = static_cast<LoadSave*>(object);
    if (Busy()) {
        // A deleted block's or arc's symbol goes at once, whatever the map waits for: it points at
        // the object.
        if (ObjIsA(o, ClassBlock)) {
            view->DeleteBlock(reinterpret_cast<Block*>(o));
            view->needRebuild = true;
        } else if (ObjIsA(o, ClassArc)) {
            view->DeleteArc(reinterpret_cast<Arc*>(o));
            view->needRebuild = true;
        }
        return;
    }
    if (ObjIsA(o, ClassBlock)) view->DeleteBlock(reinterpret_cast<Block*>(o));
    else if (ObjIsA(o, ClassArc)) view->DeleteArc(reinterpret_cast<Arc*>(o));
    else if (ObjIsA(o, ClassRoot)) view->DeleteRoot(reinterpret_cast<Root*>(o));
    else if (ObjIsA(o, ClassSet)) qDebug("TODO - MapWidget::DeleteSet");
    else qDebug("MapWidget::CManDelete - can't handle type %d", o->classId);
}

// A block stays in its graph from its announcement until it is gone: a rebuild in between (a query
// table window on its contents closes as they are deleted, and rebuilds the map) gave it a symbol
// anew, which must not outlive the block.
void MapWidget::CManDeleted(void* object, void*, const ChangeEvent*) {
    MapWidget* view = instance_;
    auto* o = static_cast<LoadSave*>(object);
    if (!view || !ObjIsA(o, ClassBlock)) return;
    auto* block = reinterpret_cast<Block*>(o);
    // When CManDelete has already taken the symbol out and no rebuild has made a new one, there is
    // nothing left to do.
    if (view->symbolOfBlock(block)) view->DeleteBlock(block);
}

void MapWidget::CManChange(void* object, void*, const ChangeEvent*) {
    MapWidget* view = instance_;
    // Changes that arrive while the model is saved or a matrix is generated are dropped here, not
    // flagged for later.
    if (!view || !DisplayWidget() || Busy()) return;
    auto* o = static_cast<LoadSave*>(object);
    if (ObjIsA(o, ClassBlock)) {
        // With no block on the map, the change is ignored; otherwise ChangeBlock would find no
        // symbol and ask for a rebuild.
        if (!view->blockSymbols_.empty()) {
            view->ChangeBlock(reinterpret_cast<Block*>(o));
            view->refresh();
        }
    } else if (ObjIsA(o, ClassPeriod)) {
        // Colours and sizes are read from the current buckets, which depend on the period, and the
        // visibility is checked again as well. The symbols, positions and labels stay, so no
        // rebuild is needed.
        view->needColors = view->needSizes = view->needVisibility = true;
        view->refresh();
    } else if (ObjIsA(o, ClassRoot)) {
        // The root also holds the map file's name, so a change of it goes through the full
        // rebuild, which selects the polygon layer again.
        view->needRebuild = view->needViewRestore = view->needZoom = true;
        view->refresh();
    } else if (ObjIsA(o, ClassSet)) {
        qDebug("TODO - MapWidget::ChangeSet");
    } else if (ObjIsA(o, ClassMapLegendKey)) {
        view->refresh();
        if (DisplayHooks().mapLegendKeyChanged)
            DisplayHooks().mapLegendKeyChanged();
        SetModelModified(true);
    } else {
        qDebug("MapWidget::CManChange - can't handle type %d", o->classId);
    }
}

// Keeps one polygon layer for each file name asked for and shows one at a time. Layers are hidden,
// not deleted, when the name changes, so going back to an earlier map does not read its file
// again; they live until the view is destroyed.
void MapWidget::UpdatePolygonFile() {
    Root* root = CurrentModelRoot();
    const QString name = root && root->mapFile ? QString::fromUtf8(root->mapFile) : QString();
    qDebug("MapWidget::UpdatePolygonFile - %s", name.toUtf8().constData());
    MapPolygons* found = nullptr;
    // By the name asked for: a file that could not be read is not read again at every rebuild (each
    // try made a layer of its own with a whole world outline), and its layer, which may hold some
    // of its polygons, is never the one of an empty "MapFile".
    for (MapPolygons* layer : layers_)
        if (layer->sourceName() == name) {
            found = layer;
            break;
        }
    if (!found) {
        found = new MapPolygons(mapGroup_, name, 1.0);
        layers_.push_back(found);
    }
    // A layer that stays current is not hidden in between; only a different one has to make room.
    if (currentLayer_ && currentLayer_ != found) currentLayer_->Hide();
    currentLayer_ = found;
    currentLayer_->Show();
}

// Evaluates the colours again and redraws, without creating a view when there is none.
void RedrawMapView() {
    if (MapWidget* view = MapWidget::existing()) {
        view->needColors = true;
        view->refresh();
    }
}

void RegisterMapViewHooks() {
    // The lambda looks the view up at each call instead of capturing it, so the hook may be set
    // before the view exists and remain set after it is gone.
    BlockHooks().refreshMapView = [](GDisplayWidget*) {
        if (MapWidget* view = MapWidget::existing()) {
            view->needRebuild = true;
            view->refresh();
        }
    };
}

void UnregisterMapViewHooks() { BlockHooks().refreshMapView = nullptr; }
