// FitBox, ScaleToFit and the fit and zoom commands over it, and the collected-node and -arc lists.
#include "shell/gui/fitzoom.h"

#include "display/gdisplay.h"
#include "display/map/mapwidget.h"

#include "console/graphmode.h"
#include "kernel/classids.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "kernel/walkers.h"
#include "console/messages.h"
#include "console/starttables.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <climits>

namespace {

// Heads of the two collected lists. The links run through each object's scratch field, so a list
// holds only until something else writes that field.
Node* g_collectedNodes = nullptr;
Arc* g_collectedArcs = nullptr;

Node* FitNextNode(Node* node)
{
    return reinterpret_cast<Node*>(node->base.base.next);
}

void ShowCannotMagnify()
{
    ShowMessageDialogQString(nullptr, kMessageCritical, MagnifyLimitMessage(),
                             nullptr, nullptr, nullptr, nullptr, kMessageDefaultOk, false);
}

bool Selected(const Element* e)
{
    return (e->flags & ObjFlagSelected) != 0;
}

} // namespace

// The starting values also mean "empty": each minimum lies above its maximum until a node is
// added, and ScaleToFit tests for that.
FitBoxState& FitBox()
{
    static FitBoxState box{INT_MAX, INT_MAX, 0, 0, 0, 0};
    return box;
}

void ResetFitBox()
{
    FitBox() = FitBoxState{INT_MAX, INT_MAX, 0, 0, 0, 0};
}

// The maxima need no clamp, since they start at 0 after a reset: a lone node at x = -50 gives minX
// 0 and maxX 0. The largest width and height may come from different nodes, and neither is tied to
// the node at the edge.
int GrowBoxByNode(void*, void* object)
{
    auto* node = static_cast<Node*>(object);
    FitBoxState& b = FitBox();
    b.minX = std::min(b.minX, std::max(node->x, 0));
    b.minY = std::min(b.minY, std::max(node->y, 0));
    b.maxX = std::max(b.maxX, node->x);
    b.maxY = std::max(b.maxY, node->y);
    int32_t width = 0, height = 0;
    GdNodeBox(node, &width, &height);
    b.maxWidth = std::max(b.maxWidth, width);
    b.maxHeight = std::max(b.maxHeight, height);
    return 0;
}

int GrowBoxByArc(void* context, void* object)
{
    auto* arc = static_cast<Arc*>(object);
    // An arc counts through its end nodes, selected or not; an end without a link or node is left
    // out.
    if (arc->fromLink && arc->fromLink->node)
        GrowBoxByNode(context, arc->fromLink->node);
    if (arc->toLink && arc->toLink->node)
        GrowBoxByNode(context, arc->toLink->node);
    return 0;
}

bool ScaleToFit()
{
    Root* root = CurrentModelRoot();
    GDisplayWidget* display = DisplayWidget();
    if (!root || !display)
        return true;
    const double oldScale = root->scale;
    const int32_t oldX = display->originX(), oldY = display->originY();
    bool result = true;
    // In map mode the map does its own fitting, so FitBox is not read and the result never
    // triggers the magnify message.
    if (GraphModeManager::instance()->mode == kGraphModeMap) {
        if (MapWidget* map = MapWidget::instance())
            map->zoomToNodes(false);
        return true;
    }
    const FitBoxState& b = FitBox();
    // Nothing was added since the reset: the view stays as it is, and true keeps the callers from
    // reporting a magnify limit.
    if (b.minX > b.maxX || b.minY > b.maxY)
        return true;
    display->setExtentX(0);
    display->setExtentY(0);
    if (Graph* graph = display->graph())
        for (Node* n = graph->firstNode; n; n = FitNextNode(n))
            GdComputeNodeGeometry(&display->view(), n);
    // A display narrower or lower than 200 is treated as 200. The 80 taken off leaves about 40
    // free on each side once centred: 1000 gives 920 to fit into.
    const int availableWidth = std::max(display->width(), 200);
    const int availableHeight = std::max(display->height(), 200);
    const int fitWidth = availableWidth > 80 ? availableWidth - 80 : availableWidth;
    const int fitHeight = availableHeight > 80 ? availableHeight - 80 : availableHeight;
    root->scale = 1.0;
    int64_t spanX = 64, spanY = 64;
    // The span depends on the scale through the node sizes: a fixed ten rounds, no convergence test.
    for (int i = 0; i < 10; ++i) {
        const double s = root->scale;
        // Node sizes are divided by the scale to bring them into model units. With fitWidth 920,
        // maxWidth 40 and positions 0 to 1880, round one gives span 1920 and scale 0.479, round
        // two 1963 and 0.469, settling near 0.468.
        spanX = static_cast<int64_t>(b.maxWidth / s + b.maxX - b.minX);
        spanY = static_cast<int64_t>(b.maxHeight / s + b.maxY - b.minY);
        // Truncation can bring the span of a single position down to 0, which would make the ratio
        // below infinite.
        if (spanX == 0)
            spanX = 64;
        if (spanY == 0)
            spanY = 64;
        double scale = std::min(static_cast<double>(fitWidth) / spanX, static_cast<double>(fitHeight) / spanY);
        const double extent = std::max<double>(std::max(display->view().extentX, display->view().extentY), 1);
        // Keeps extent times scale within a 32-bit integer; the extent is at least 1, so the
        // division is defined.
        if (scale > 2147483647.0 / extent)
            scale = 2147483647.0 / extent;
        root->scale = scale;
    }
    double scale = root->scale;
    // Fitting never magnifies beyond 1.0. False is only provisional here: a changed origin turns
    // it back to true below.
    if (scale > 1.0) {
        scale = 1.0;
        if (oldScale == 1.0)
            result = false;
    }
    if (scale <= 0) {
        qDebug("!!!scale=%f", scale);
        scale = 1.0;
    }
    root->scale = scale;
    // Converting a double outside the int32_t range is undefined, so the origin is held between 0
    // and 2048 below the largest value.
    auto clampOrigin = [](double v) {
        if (v <= 0)
            return 0;
        if (v >= 2147481599.0)
            return 2147481599;
        return static_cast<int32_t>(v);
    };
    // Half the unused space, turned into model units, goes before the box to centre it. Width
    // 1000, span 1800 and scale 0.5 leave 100, half is 50, or 100 units: minX 300 gives origin
    // 200.
    const int32_t x = clampOrigin(b.minX - static_cast<int64_t>((availableWidth - spanX * scale) * 0.5) / scale);
    const int32_t y = clampOrigin(b.minY - static_cast<int64_t>((availableHeight - spanY * scale) * 0.5) / scale);
    qDebug("ScaleToFit: xRealNew=%d yRealNew=%d scale=%f", x, y, scale);
    root->xCorner = x;
    root->yCorner = y;
    if (!result && (x != oldX || y != oldY))
        result = true;
    qDebug("Set xReal = %f, yReal = %f, scale = %f, status = %d", double(x), double(y), scale, int(result));
    display->setOriginX(x);
    display->setOriginY(y);
    display->setScale(scale);
    return result;
}

bool ScaleToFitRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // The corners may come in any order: x1 = 500 and x2 = 100 still give 100 to 500.
    FitBoxState& b = FitBox();
    b.minX = std::min(x1, x2);
    b.maxX = std::max(x1, x2);
    b.minY = std::min(y1, y2);
    b.maxY = std::max(y1, y2);
    return ScaleToFit();
}

Root* FitViewToNodes(int which, bool quiet)
{
    Root* root = CurrentModelRoot();
    GDisplayWidget* display = DisplayWidget();
    if (!root || !display)
        return root;
    // Any other value skips the fit and only stores the display's current view in the root.
    if (which == -1 || which == 0) {
        ResetFitBox();
        if (Graph* graph = display->graph()) {
            for (Node* n = graph->firstNode; n; n = FitNextNode(n))
                if (which == 0 || Selected(&n->base))
                    GrowBoxByNode(nullptr, n);
            if (which == -1)
                for (Arc* a = graph->firstArc; a; a = reinterpret_cast<Arc*>(a->base.base.next))
                    if (Selected(&a->base))
                        GrowBoxByArc(nullptr, a);
        }
        if (!ScaleToFit() && !quiet)
            ShowCannotMagnify();
    }
    // Needed when no fit ran or ScaleToFit returned early, as the root may then differ from the
    // display.
    root->xCorner = display->originX();
    root->yCorner = display->originY();
    root->scale = display->scale();
    return root;
}

void ZoomToSelectedNodes(bool quiet)
{
    GDisplayWidget* display = DisplayWidget();
    if (GraphModeManager::instance()->mode == kGraphModeMap) {
        if (MapWidget* map = MapWidget::instance())
            map->zoomToNodes(true);
        return;
    }
    if (!display)
        return;
    // The selected nodes stay in the collected list after the zoom, replacing what it held before.
    ClearCollectedNodeList();
    if (Graph* graph = display->graph())
        for (Node* n = graph->firstNode; n; n = FitNextNode(n))
            if (Selected(&n->base))
                CollectNode(nullptr, n);
    ResetFitBox();
    for (Node* n = g_collectedNodes; n; n = reinterpret_cast<Node*>(n->base.scratch))
        GrowBoxByNode(nullptr, n);
    if (!ScaleToFit() && !quiet)
        ShowCannotMagnify();
}

Node* CollectedNodeList()
{
    return g_collectedNodes;
}

Arc* CollectedArcList()
{
    return g_collectedArcs;
}

void ClearCollectedNodeList()
{
    g_collectedNodes = nullptr;
}

int CollectNode(void*, void* object)
{
    auto* node = static_cast<Node*>(object);
    // New nodes go in front, so collecting A, B, C reads back C, B, A. A node must go in only once
    // per list: a second time would overwrite its link and cut or loop the chain.
    node->base.scratch = g_collectedNodes ? &g_collectedNodes->base.base.base : nullptr;
    g_collectedNodes = node;
    return 0;
}

int CollectArc(void*, void* object)
{
    auto* arc = static_cast<Arc*>(object);
    arc->base.scratch = g_collectedArcs ? &g_collectedArcs->base.base.base : nullptr;
    g_collectedArcs = arc;
    return 0;
}

int CollectSingleNode(void* context, void* node)
{
    g_collectedNodes = nullptr;
    return CollectNode(context, node);
}

int CollectSingleArc(void* context, void* arc)
{
    g_collectedArcs = nullptr;
    return CollectArc(context, arc);
}

// Adds to the current list without clearing it. A block goes in before its members, at every
// depth, so block B with M1 and M2 reads back M2, M1, B.
int CollectNodeWithMembers(void* context, void* object)
{
    auto* node = static_cast<Node*>(object);
    CollectNode(context, node);
    if (node->base.base.base.classId == ClassBlock)
        if (Graph* inner = reinterpret_cast<Block*>(node)->graph)
            for (Node* member = inner->firstNode; member; member = FitNextNode(member))
                CollectNodeWithMembers(context, member);
    return 0;
}
