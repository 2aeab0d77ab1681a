// The display's answers to the engine's hooks (blocking, periods, deletion, views, drawn boxes, the
// layout's font metrics) and the view stored in the model root.
#include <QtGui/QFontMetrics>
#include <QtWidgets/QApplication>

#include <cstring>

#include "console/graphmode.h"
#include "display/gdisplay.h"
#include "match/querymanager.h"
#include "kernel/classids.h"
#include "kernel/modelroot.h"
#include "kernel/nodebox.h"
#include "kernel/noderecords.h"
#include "kernel/periods.h"
#include "kernel/queries.h"
#include "kernel/selection.h"
#include "kernel/subgraph.h"
#include "kernel/views.h"
#include "layout/layout.h"
#include "symfile/modelroots.h"

namespace {

// Looked up afresh on each call and null while no widget exists, so the hooks below test the
// result before using it.
GDisplayWidget* Current() { return DisplayWidget(); }

// The display shows the root's top graph or the contents of one of its blocks.
bool ShowsGraphOf(GDisplayWidget* w, Root* root) {
    // A null graph or root matches nothing, so a widget with no graph never counts as showing a
    // root.
    Graph* g = w->graph();
    if (g == nullptr || root == nullptr) return false;
    if (g == root->topGraph) return true;
    // Blocks sit in the root's set list among sets of other kinds, so both the kind and the block
    // pointer are checked before its graph is compared.
    for (Set* s = root->setFirst; s != nullptr; s = reinterpret_cast<Set*>(s->base.base.next))
        if (s->kind == BlockSet && s->block != nullptr && s->block->graph == g) return true;
    return false;
}
// The box width before a name repair (a width change damages the node's arcs).
int32_t g_labelWidth = 0;
// A null display argument stands for the current widget. The result can still be null, so callers
// test it again.
GDisplayWidget* Of(GDisplayWidget* display) { return display != nullptr ? display : DisplayWidget(); }

void DrawnBox(Node* node, int32_t* width, int32_t* height) { GdNodeBox(node, width, height); }

// The context is the QFontMetrics that LayoutMetrics stores in m->context; the label is read as
// UTF-8.
int32_t TextWidth(void* context, const char* label) {
    return static_cast<QFontMetrics*>(context)->horizontalAdvance(QString::fromUtf8(label));
}

// Loads the block's image only to measure it. On failure it returns false and leaves width and
// height unset, so the caller must check the result first.
bool BlockImageSize(void*, Node* block, int32_t* width, int32_t* height) {
    QPixmap image;
    if (!GdLoadBlockImage(block, &image)) return false;
    *width = image.width();
    *height = image.height();
    return true;
}

// The display font's metrics for the layout: the widget's font, or before the widget exists the
// application font at the root's "Font Index".
bool LayoutMetrics(Root* root, LayoutFontMetrics* m) {
    // Font metrics need a GUI application. Under a plain QCoreApplication, or with no application
    // at all, this returns false and leaves m untouched.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return false;
    static QFontMetrics* metrics = nullptr;
    QFont font = QApplication::font();
    if (GDisplayWidget* d = DisplayWidget()) font = d->font();
    else if (root != nullptr) font.setPointSize(FontPointSizeForIndex(root->fontIndex));
    // One metrics object is kept and replaced on each call, because m->context points to it after
    // this function returns. A context obtained earlier is therefore invalid once LayoutMetrics
    // runs again.
    delete metrics;
    metrics = new QFontMetrics(font);
    m->ascent = metrics->ascent();
    m->descent = metrics->descent();
    m->textWidth = TextWidth;
    m->blockImageSize = BlockImageSize;
    m->context = metrics;
    return true;
}

void ApplyFilters() {
    if (GDisplayWidget* d = Current()) {
        GdApplyDisplayFilters(&d->view());
        d->updateDamageRect();
    }
}

void Repaint() {
    if (GDisplayWidget* d = Current()) d->repaintUnlessSuspended();
}

}  // namespace

// Fills the engine's hook tables so that engine code can reach the display. The lambdas capture
// nothing and find the widget when they are called, so registering does not require a widget to
// exist yet.
void RegisterDisplayEngineHooks() {
    BlockDisplayHooks& b = BlockHooks();
    b.currentDisplay = Current;
    b.displayedGraph = [](GDisplayWidget* d) { return Of(d) != nullptr ? Of(d)->graph() : nullptr; };
    // Without a display the scale reads as 1.0, a neutral factor, and the displayed graph above
    // reads as null.
    b.scale = [](GDisplayWidget* d) { return Of(d) != nullptr ? Of(d)->scale() : 1.0; };
    b.damageAll = [](GDisplayWidget* d) {
        if (GDisplayWidget* w = Of(d)) w->setDamageRect(0, 0, w->width(), w->height());
    };
    b.damageVisibleNode = [](GDisplayWidget* d, Node* n) {
        if (GDisplayWidget* w = Of(d)) GdDamageVisibleNode(&w->view(), n);
    };
    b.refreshNodeGeometry = [](GDisplayWidget* d, Node* n) {
        if (GDisplayWidget* w = Of(d)) GdRefreshNodeGeometry(&w->view(), n);
    };
    // A null head clears the picked list; otherwise the view points at the base member inside the
    // first node, so the list is shared and not copied.
    b.setPickedNodes = [](GDisplayWidget* d, Node* head) {
        if (GDisplayWidget* w = Of(d)) w->view().pickedNodes = head != nullptr ? &head->base : nullptr;
    };
    b.afterReblock = [](GDisplayWidget* d) {
        if (GDisplayWidget* w = Of(d)) {
            w->refreshAll();
            w->update();
        }
    };
    // The widget handles the deletion when there is one. Without it, the node's stored geometry
    // must still be dropped, or it would outlive the node.
    b.nodeDeleted = [](Node* node, Node* before) {
        if (GDisplayWidget* w = Current()) w->nodeDeleted(node, before);
        else GdForgetNodeGeometry(node);
    };
    b.arcDeleted = [](Arc* arc, Arc* before) {
        if (GDisplayWidget* w = Current()) w->arcDeleted(arc, before);
        else GdForgetArcGeometry(arc);
    };
    // Runs before the label changes. It records the old box width for nodeLabelChanged and damages
    // the node while its old extent can still be found. The two hooks work as a pair, with
    // g_labelWidth as the only link, so calls for different nodes must not interleave.
    b.nodeLabelChanging = [](Node* node) {
        GDisplayWidget* w = Current();
        if (w == nullptr) return;
        w->showRootGraph();
        g_labelWidth = 0;
        int32_t h;
        GdNodeBox(node, &g_labelWidth, &h);
        GdDamageNode(&w->view(), node);
    };
    b.nodeLabelChanged = [](Node* node) {
        GDisplayWidget* w = Current();
        if (w == nullptr) return;
        GdComputeNodeGeometry(&w->view(), node);
        int32_t width, h;
        GdNodeBox(node, &width, &h);
        // Arcs are damaged only if the width changed: going from 60 to 84 damages the incoming and
        // outgoing arcs too, while 60 to 60 damages the node alone. A change in height alone does
        // not count.
        if (width != g_labelWidth) {
            for (Arc* a = node->inFirst; a != nullptr; a = a->inNext) GdDamageArc(&w->view(), a);
            for (Arc* a = node->outFirst; a != nullptr; a = a->outNext) GdDamageArc(&w->view(), a);
        }
        GdDamageNode(&w->view(), node);
        w->updateDamageRect();
    };
    b.clearCurrentPick = [] {
        if (GDisplayWidget* w = Current()) w->forgetCurrentPick();
    };
    b.beginRedraw = [] {
        if (GDisplayWidget* w = Current()) w->showRootGraph();
    };
    b.updateDamage = [] {
        if (GDisplayWidget* w = Current()) w->updateDamageRect();
    };
    b.modelDropped = [] {
        if (GDisplayWidget* w = Current()) w->dropModel();
        else GdForgetAllGeometry();
    };
    // Checks all the widgets, not just the current one, and drops the model only in those showing
    // the root's top graph or one of its block graphs.
    b.rootGoing = [](Root* root) {
        for (GDisplayWidget* w : GDisplayWidget::all())
            if (ShowsGraphOf(w, root)) w->dropModel();
    };
    b.modelShown = [] {
        GDisplayWidget* w = Current();
        Root* root = CurrentModelRoot();
        if (w == nullptr || root == nullptr) return;
        // The graph is set first because the geometry and filter steps work on what the widget
        // shows; the repaint is requested last, once both are done.
        w->setGraph(root->topGraph);
        w->computeAllNodeGeometry();
        GdApplyDisplayFilters(&w->view());
        w->update();
    };
    PeriodHooks().applyDisplayFilters = ApplyFilters;
    PeriodHooks().repaintNetworkDisplay = Repaint;
    // Returns false with the outputs untouched when there is no widget.
    ViewHooks().displayState = [](int32_t* x, int32_t* y, double* scale) {
        GDisplayWidget* w = Current();
        if (w == nullptr) return false;
        *x = w->originX(), *y = w->originY(), *scale = w->scale();
        return true;
    };
    // Ignores its arguments and takes the view from the current model root, then reapplies the
    // filters to the restored view.
    ViewHooks().viewAssigned = [](Root*, View*) {
        RestoreViewFromModel();
        ApplyFilters();
    };
    // A root torn down under a display keeps the currency code table the display still shows.
    ModelRootHooks().displayExists = [] { return Current() != nullptr; };
    QueryHooks().displayExists = [] { return Current() != nullptr; };
    SetDrawnNodeBoxLookup(DrawnBox);
    SetLayoutFontMetricsProvider(LayoutMetrics);
    SelectionDisplayHooks& s = SelectionHooks();
    s.damageNode = [](Node* n) {
        if (GDisplayWidget* w = Current()) GdDamageNode(&w->view(), n);
    };
    s.damageArc = [](Arc* a) {
        if (GDisplayWidget* w = Current()) GdDamageArc(&w->view(), a);
    };
    s.damageVisibleNode = [](Node* n) {
        if (GDisplayWidget* w = Current()) GdDamageVisibleNode(&w->view(), n);
    };
    s.damageVisibleArc = [](Arc* a) {
        if (GDisplayWidget* w = Current()) GdDamageVisibleArc(&w->view(), a);
    };
    s.computeNodeGeometry = [](Node* n) {
        if (GDisplayWidget* w = Current()) GdComputeNodeGeometry(&w->view(), n);
    };
}

void UnregisterDisplayEngineHooks() {
    BlockDisplayHooks& b = BlockHooks();
    // Assigning an empty table clears all the block hooks at once, as is done for the selection
    // hooks below. In the period, view, model root and query tables only the entries set at
    // registration are reset.
    b = BlockDisplayHooks{};
    PeriodHooks().applyDisplayFilters = nullptr;
    PeriodHooks().repaintNetworkDisplay = nullptr;
    ViewHooks().displayState = nullptr;
    ViewHooks().viewAssigned = nullptr;
    ModelRootHooks().displayExists = nullptr;
    QueryHooks().displayExists = nullptr;
    SetDrawnNodeBoxLookup(nullptr);
    SetLayoutFontMetricsProvider(nullptr);
    SelectionHooks() = SelectionDisplayHooks{};
}

void GDResize(GDisplayWidget* display, double scale, int32_t x, int32_t y) {
    if (display == nullptr) return;
    display->setOriginX(x);
    display->setOriginY(y);
    display->setScale(scale);
}

// Copies the display's scale and origin into the current root; RestoreViewFromModel is the
// reverse. The early return for Report mode skips the filters as well as the copy. For example,
// with the display at 2.0 and the main root at 0.5, the main root stays at 0.5, while a report's
// root becomes 2.0.
void StoreViewInModel() {
    GDisplayWidget* d = DisplayWidget();
    Root* root = CurrentModelRoot();
    if (d == nullptr || root == nullptr) return;
    // In Report mode the model's own root keeps the view it had; a report's root takes the display's.
    if (GraphModeManager::instance()->mode == kGraphModeReport && root == ModelQueryManager::instance()->mainRoot())
        return;
    root->scale = d->scale();
    root->xCorner = d->originX();
    root->yCorner = d->originY();
    GdApplyDisplayFilters(&d->view());
}

// Has no Report mode test, so the view kept in the main root can be brought back whenever that
// root is current.
void RestoreViewFromModel() {
    GDisplayWidget* d = DisplayWidget();
    Root* root = CurrentModelRoot();
    if (d == nullptr || root == nullptr) return;
    GDResize(d, root->scale, root->xCorner, root->yCorner);
}
