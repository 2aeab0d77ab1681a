// Map styling: colour expressions ("Map Node Color", "Map Arc Color") evaluated into colour
// indexes, the fill and line rules, the block sizes from flows, line widths and arrows, visibility
// and labels.
#include "display/map/mapwidget.h"

#include "console/expr.h"
#include "console/exprerror.h"
#include "display/gdcore.h"
#include "display/gdisplay.h"
#include "kernel/arcs.h"
#include "kernel/checks.h"
#include "kernel/classids.h"
#include "kernel/ls.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "match/criteria.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

// Block fill colours by colour index (index 2 is the selection colour).
constexpr double kFill[12][3] = {
    {0.75294, 0.75294, 0.75294}, {0.75294, 0.75294, 0.75294}, {1.0, 1.0, 0.0},       {1.0, 0.92549, 0.5451},
    {0.894423, 0.0, 0.0},        {0.0, 0.0, 0.894423},        {0.0, 0.894423, 0.0}, {0.0, 0.0, 0.0},
    {1.0, 0.529412, 0.0},        {1.0, 0.411765, 0.705882},   {0.611765, 0.243137, 0.807843},
    {1.0, 1.0, 1.0}};

constexpr int kSelectionColour = 2;

// The drawing's colour number of an arc line for a colour index.
int ArcColourNumber(int index) {
    switch (index) {
    case 2:
    case 3: return 1;
    case 4: return 3;
    case 5: return 4;
    case 6: return 5;
    case 7: return 2;
    case 8: return 6;
    case 9: return 7;
    case 10: return 8;
    case 11: return 11;
    default: return 0;
    }
}

uint32_t StyleFlags() { return GdDisplayFlags(); }
// mapwidget.cpp tests two of these bits by their literal values, 0x40000 for tall nodes and
// 0x10000 for node names, so a changed bit has to be changed there too.
constexpr uint32_t kFatNodes = 0x8000, kStyleShowNodeNames = 0x10000, kTallNodes = 0x40000, kArcArrows = 0x80000;

// Gives null for an object that is neither a node nor an arc, or that has no current bucket;
// ColorIndex then resolves fields on the object itself.
Bucket* CurrentBucketOf(LoadSave* object) {
    if (ObjIsA(object, ClassNode)) return reinterpret_cast<Node*>(object)->currentBucket;
    if (ObjIsA(object, ClassArc)) return reinterpret_cast<Arc*>(object)->currentBucket;
    return nullptr;
}

// An arc without a current bucket counts as zero flow, so the sums in UpdateSizes need no check of
// their own.
double ArcFlowOf(Arc* arc) {
    return arc->currentBucket ? reinterpret_cast<ArcBkt*>(arc->currentBucket)->flow : 0.0;
}

}  // namespace

// Compiles the expression, evaluates it for the object and cuts the result to a whole number, so
// 3.9 gives 3. Null text is compiled as an empty expression, and each failure gives 0. The result
// may lie outside the palette: setBlockFill and ArcColourNumber deal with that.
int MapWidget::ColorIndex(const char* text, LoadSave* object) {
    const char* errorPos = nullptr;
    CompiledExpr* expr = ExprCompile(text ? text : "", &errorPos);
    if (!expr) {
        const QByteArray heading = QCoreApplication::translate("QObject", "Invalid Color Expression.").toUtf8();
        // Logged, and shown in the "Expression Error" window while the GUI has registered it.
        ReportExprError(nullptr, heading.constData(), text ? text : "", errorPos, true);
        return 0;
    }
    Bucket* bucket = CurrentBucketOf(object);
    FieldRef context{bucket ? static_cast<void*>(bucket) : static_cast<void*>(object), nullptr};
    double value = 0.0;
    const int ok = ExprEvaluate(&value, expr, 0.0, ResolveObjFieldValue, &context);
    // Freed before the result is judged, so both returns below leave nothing behind.
    ExprFree(expr);
    // The test must precede the cast: converting a NaN, an infinity or a value beyond the int
    // range is undefined. The bound of 2e9 lies just inside a 32-bit int.
    if (!ok || !std::isfinite(value) || std::abs(value) > 2e9) return 0;
    return static_cast<int>(value);
}

void MapWidget::setBlockFill(MapSymbol* symbol, int index) {
    // Keeps the index inside the 12 rows of kFill; -1 and 12 both fall back to row 0.
    if (index < 0 || index > 11) index = 0;
    const char* path = (StyleFlags() & kTallNodes) ? "Element/FillColor" : "FillColor";
    drawing::SetG(symbol->object, path, kFill[index][0], kFill[index][1], kFill[index][2]);
}

// Selection only overrides the colour that is drawn. The symbol's colorIndex stays as it was, so
// running the rule again after a deselection brings the block's own colour back without evaluating
// the expression.
void MapWidget::applyFillRule(MapSymbol* symbol) {
    const bool selected = reinterpret_cast<Element*>(symbol->modelObject)->flags & ObjFlagSelected;
    setBlockFill(symbol, selected ? kSelectionColour : symbol->colorIndex);
    symbol->highlighted = selected;
}

void MapWidget::applyLineRule(MapSymbol* symbol) {
    const bool selected = reinterpret_cast<Element*>(symbol->modelObject)->flags & ObjFlagSelected;
    // A selected arc gets number 1, which ArcColourNumber also returns for indexes 2 and 3, so an
    // unselected arc with one of those indexes has the same colour.
    drawing::SetD(symbol->object, "Line1/ColorIndex", selected ? 1 : ArcColourNumber(symbol->colorIndex));
    symbol->highlighted = selected;
}

void MapWidget::UpdateColors() {
    for (MapSymbol* s : blockSymbols_) {
        s->colorIndex = ColorIndex(reinterpret_cast<Block*>(s->modelObject)->mapNodeColor, s->modelObject);
        applyFillRule(s);
    }
    for (MapSymbol* s : arcSymbols_) {
        s->colorIndex = ColorIndex(reinterpret_cast<Arc*>(s->modelObject)->mapArcColor, s->modelObject);
        applyLineRule(s);
    }
}

void MapWidget::UpdateSizes() {
    const uint32_t flags = StyleFlags();
    const bool bySize = flags & (kFatNodes | kTallNodes);
    if (!blockSymbols_.empty()) {
        // Both ends start at 0, so the range always includes zero: with only positive flows the
        // minimum stays 0, and the smallest flow is not the bottom of the scale.
        double minimum = 0.0, maximum = 0.0;
        if (bySize) {
            if (Graph* graph = DisplayWidget() ? DisplayWidget()->graph() : nullptr)
                for (Node* n = graph->firstNode; n; n = reinterpret_cast<Node*>(n->base.base.next)) {
                    // The range is taken over single arcs of all nodes in the graph, drawn or not.
                    // An arc met from both of its ends does no harm, since only the minimum and
                    // maximum are kept.
                    for (Arc* a = n->inFirst; a; a = a->inNext) {
                        const double v = GdArcFlowValue(a);
                        minimum = std::min(minimum, v);
                        maximum = std::max(maximum, v);
                    }
                    for (Arc* a = n->outFirst; a; a = a->outNext) {
                        const double v = GdArcFlowValue(a);
                        minimum = std::min(minimum, v);
                        maximum = std::max(maximum, v);
                    }
                }
        }
        for (MapSymbol* s : blockSymbols_) {
            double size = 1.0;
            // A block's size follows the sum of its outflows, or of its inflows when the outflows
            // add up to zero. With a range of 0 to 200, a total of 100 gives 100 / 200 * 2 + 0.5 =
            // 1.5. A total of 300 would give 3.5 and is held at 2.5, because a sum can exceed the
            // largest single arc.
            if (bySize) {
                auto* node = reinterpret_cast<Node*>(s->modelObject);
                double total = 0.0;
                for (Arc* a = node->outFirst; a; a = a->outNext) total += ArcFlowOf(a);
                if (total == 0.0)
                    for (Arc* a = node->inFirst; a; a = a->inNext) total += ArcFlowOf(a);
                // Equal flows everywhere leave nothing to compare: every block keeps the plain size.
                size = maximum > minimum ? std::min(2.5, (total - minimum) / (maximum - minimum) * 2.0 + 0.5) : 1.0;
            }
            double written = size;
            // A bar is sized by its height: size 0.5 becomes 281.24, size 1.0 becomes 296.24 and
            // the upper limit of 2.5 becomes 341.24.
            if (tallNodes_) written = (size - 0.5) * 30.0 + 281.24;
            if (s->size && s->size->d != written) s->size->d = written;
            // Kept on the symbol because CreateBlockSymbol reads it back when it replaces the
            // drawing object of a block that is not a bar.
            s->sizeValue = written;
        }
    }
    for (MapSymbol* s : arcSymbols_) {
        auto* arc = reinterpret_cast<Arc*>(s->modelObject);
        int width = 3;
        if (flags & GdFatArcs) {
            width = GdArcWidth(arc);
            // Odd widths go up to the next even one before the limits apply: 5 becomes 6, 1
            // becomes 2 and is then raised to 3, and 40 is cut to 27.
            if (width % 2) ++width;
            width = std::clamp(width, 3, 27);
        }
        if (s->line1Width && s->line1Width->d != width) s->line1Width->d = width;
        if (s->line2Width && s->line2Width->d != width) s->line2Width->d = width;
        GdSetFlags(&arc->base, 0, ObjFlagSetTemp1);
        const int arrow = (flags & kArcArrows) ? 36 : 0;
        if (s->line1Arrow) s->line1Arrow->d = arrow;
        // The second line has an arrow only when arrows are on and a shown arc runs back from this
        // arc's end to its start, the same question AddArc asks when it picks the edge template.
        if (s->line2Arrow)
            s->line2Arrow->d = arrow == 36 && GdHasShownArcBetween(MapArcTo(arc), MapArcFrom(arc)) ? 37 : 0;
    }
}

void MapWidget::UpdateVisibility() {
    for (MapSymbol* s : blockSymbols_)
        if (s->visibility) s->visibility->d = (reinterpret_cast<Element*>(s->modelObject)->flags & ObjFlagVisible) ? 1.0 : 0.0;
    for (MapSymbol* s : arcSymbols_) {
        auto* arc = reinterpret_cast<Arc*>(s->modelObject);
        Node* from = MapArcFrom(arc);
        Node* to = MapArcTo(arc);
        // BuildSymbols draws one line for all arcs from one block to another, so the line is
        // visible as soon as one of those parallel arcs is, even if its own arc is not.
        bool visible = false;
        for (Arc* a = from ? from->outFirst : nullptr; a && !visible; a = a->outNext)
            visible = MapArcTo(a) == to && (a->base.flags & ObjFlagVisible);
        if (s->visibility) s->visibility->d = visible ? 1.0 : 0.0;
    }
}

void MapWidget::UpdateLabels() {
    if (blockSymbols_.empty()) return;
    const double v = (StyleFlags() & kStyleShowNodeNames) ? 1.0 : 0.0;
    MapSymbol* first = blockSymbols_.front();
    // The first block speaks for all of them: if its label already has the wanted value, the
    // others are not visited. This holds because CreateBlockSymbol sets new labels from the same
    // flag.
    if (first->labelVisibility && first->labelVisibility->d == v) return;
    for (MapSymbol* s : blockSymbols_)
        if (s->labelVisibility) s->labelVisibility->d = v;
}
