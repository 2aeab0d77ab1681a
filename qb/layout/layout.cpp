// The automatic layout driver and the flow arrangement: what of the model reaches the engines (node
// keys, sizes, arcs), how their drawings are scaled back into world coordinates, and the column
// placement by distance from the sinks.
#include "layout/layout.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "kernel/blocks.h"
#include "kernel/classids.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/nodebox.h"
#include "kernel/walkers.h"
#include "layout/forcedirected.h"
#include "layout/layered.h"

namespace {

constexpr uint32_t kLayoutBlockFlag = 0x100000;  // root display flag "<LayoutBlock>"
constexpr uint32_t kTempMark = ObjFlagSetTemp1;  // the flow arrangement's placed mark (0x40)

LayoutFontMetricsProvider g_metricsProvider = nullptr;

Node* NextNode(Node* n) { return reinterpret_cast<Node*>(n->base.base.next); }
Arc* NextOut(Arc* a) { return a->outNext; }

int32_t Utf8Characters(const char* text) {
    int32_t count = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p)
        if ((*p & 0xC0) != 0x80) ++count;
    return count;
}

}  // namespace

void SetLayoutFontMetricsProvider(LayoutFontMetricsProvider provider) { g_metricsProvider = provider; }

void GdComputeNodeSizeForLayout(const LayoutFontMetrics& metrics, Node* node, int32_t* width, int32_t* height) {
    const char* label = NodeBoxLabel(node);
    NodeBoxInput in;
    in.ascent = metrics.ascent;
    in.descent = metrics.descent;
    in.labelWidth = metrics.textWidth != nullptr ? metrics.textWidth(metrics.context, label) : 10 * Utf8Characters(label);
    if (node->base.base.base.classId == ClassBlock) {
        const char* image = reinterpret_cast<Block*>(node)->image;
        if (image != nullptr && *image != 0) {
            if (metrics.blockImageSize != nullptr) {
                int32_t w = 0, h = 0;
                if (metrics.blockImageSize(metrics.context, node, &w, &h) && h > 0) {
                    in.imageWidth = w;
                    in.imageHeight = h;
                }
            } else {
                // No picture is loaded without a display: the label row grows to ascent + descent + 55,
                // which is the row's 8 plus a picture 48 high (less the shared pixel).
                in.imageHeight = 48;
            }
        }
    }
    ComputeNodeBoxSize(node, in, width, height);
}

void LayoutNetwork(Graph* graph, const LayoutFontMetrics& metrics, int depth) {
    if (graph == nullptr || graph->firstNode == nullptr) return;
    Root* root = CurrentModelRoot();
    const uint32_t type = root != nullptr ? root->displayOptions2 : 0;
    const bool forceDirected = type == 2 || (type == 1 && depth == 0);

    // Keys: each node's 1-based place in the graph's list.
    std::vector<Node*> nodes;
    std::vector<int32_t> heights;
    std::unordered_map<const Node*, uint32_t> keys;
    for (Node* n = graph->firstNode; n != nullptr; n = NextNode(n)) {
        nodes.push_back(n);
        keys.emplace(n, static_cast<uint32_t>(nodes.size()));
    }
    ForceDirectedLayout spring;
    LayeredLayout layered(1);
    for (Node* n : nodes) {
        int32_t w = 0, h = 0;
        if (depth == 0) DrawnNodeBox(n, &w, &h);
        if (depth != 0 || (w <= 0 && h <= 0)) GdComputeNodeSizeForLayout(metrics, n, &w, &h);
        heights.push_back(std::max(h, 0));
        if (forceDirected) spring.addNode(keys[n]);
        else layered.addNode(keys[n], w, h);
    }
    if (nodes.size() == 1) return;
    for (Arc* a = graph->firstArc; a != nullptr; a = reinterpret_cast<Arc*>(a->base.base.next)) {
        if (a->fromLink == nullptr || a->toLink == nullptr) continue;
        auto from = keys.find(a->fromLink->node);
        auto to = keys.find(a->toLink->node);
        if (from == keys.end() || to == keys.end()) continue;  // an end outside this graph
        if (forceDirected) spring.addEdge(from->second, to->second);
        else if (!layered.findEdge(from->second, to->second)) layered.addEdge(from->second, to->second);
    }
    int xmin, ymin, xmax, ymax;
    if (forceDirected) {
        spring.run();
        spring.boundingBox(&xmin, &ymin, &xmax, &ymax);
    } else {
        layered.run();
        layered.boundingBox(&xmin, &ymin, &xmax, &ymax);
    }
    const double w = static_cast<double>(static_cast<int64_t>(xmax) - xmin);
    const double h = static_cast<double>(static_cast<int64_t>(ymax) - ymin);
    double tenth = 1.0;
    for (int i = 0; i < depth; ++i) tenth /= 10.0;
    const double S = std::trunc(tenth * 134217727.0);
    const double o = depth == 0 ? std::trunc((2147483647.0 - S) / 2) : -std::trunc(S / 2);
    const double sw = S / w, sh = S / h;
    double s = sw > sh ? sh : sw;
    // The layered engine packs the node boxes in pixels at scale 1: blown up to fill the square, a
    // layer of thousands of nodes would put its neighbours thousands of box sizes apart and a fitted
    // view shows one overlapping column. Its drawing keeps its own size (centred in the square) and
    // shrinks only when it is larger than the square.
    if (!forceDirected) s = std::min(s, 1.0);
    // A drawing without extent on either axis would scale by infinity: it goes to the centre.
    if (w == 0.0 && h == 0.0) s = 0.0;
    const double x0 = (S - s * w) * 0.5 + o;
    const double y0 = (S - s * h) * 0.5 + o + s * h;
    for (size_t i = 0; i < nodes.size(); ++i) {
        Node* n = nodes[i];
        int px = 0, py = 0;
        if (forceDirected) spring.nodePosition(keys[n], &px, &py);
        else layered.nodePosition(keys[n], &px, &py);
        double x = std::trunc((static_cast<double>(px) - xmin) * s + x0);
        double y = std::trunc((static_cast<double>(py) - ymin) * (-s) + y0);
        // The layered engine reports a node's place along its column at the centre of its box, while
        // a node's y is the top edge of its box: written as it comes, a box would hang half its
        // height below its place and a tall box (a Block's picture) would reach over the next node
        // of its column. The model's y runs against the engine's, so the top edge lies the larger
        // half above. Columns keep their one x, the left edge of their boxes. The force-directed
        // engine places points, which are kept as they come.
        if (!forceDirected) y -= heights[i] - heights[i] / 2;
        n->x = static_cast<int32_t>(x);
        n->y = static_cast<int32_t>(y);
    }
    for (Node* n : nodes)
        if (n->base.base.base.classId == ClassBlock) LayoutNetwork(reinterpret_cast<Block*>(n)->graph, metrics, depth + 1);
}

void LayoutGraph(Graph* graph) {
    Root* root = CurrentModelRoot();
    // No font is touched without a display: console runs use the fixed metrics.
    if (root != nullptr && (root->displayOptions & kLayoutBlockFlag) != 0) ReblockAll();
    LayoutFontMetrics metrics;
    if (g_metricsProvider == nullptr || !g_metricsProvider(root, &metrics)) metrics = LayoutFontMetrics{};
    LayoutNetwork(graph, metrics, 0);
}

// Flow arrangement ---------------------------------------------------------------------------------

namespace {

bool IsMarked(const Node* n) { return (n->base.flags & kTempMark) != 0; }

// The waves of the flow arrangement, each in list order: a node is ready when it is not placed yet
// and every arc leaving it ends at a placed node (one outside the graph never is placed); each wave
// is collected whole, then placed. Each node keeps the count of its leaving arcs that do not end at
// a placed node yet, and placing a wave counts down its predecessors in the graph, so the waves take
// time in proportion to the nodes and arcs rather than one walk of the graph per wave.
std::vector<std::vector<Node*>> FlowWaves(Graph* graph) {
    std::vector<Node*> nodes;
    std::unordered_map<const Node*, size_t> place;
    for (Node* n = graph->firstNode; n != nullptr; n = NextNode(n)) {
        place.emplace(n, nodes.size());
        nodes.push_back(n);
    }
    std::vector<size_t> pending(nodes.size(), 0);
    std::vector<size_t> ready;
    for (size_t i = 0; i < nodes.size(); ++i) {
        for (Arc* a = nodes[i]->outFirst; a != nullptr; a = NextOut(a)) {
            Node* to = a->toLink != nullptr ? a->toLink->node : nullptr;
            if (to == nullptr || !IsMarked(to)) ++pending[i];
        }
        if (pending[i] == 0 && !IsMarked(nodes[i])) ready.push_back(i);
    }
    std::vector<std::vector<Node*>> waves;
    while (!ready.empty()) {
        std::sort(ready.begin(), ready.end());
        std::vector<Node*>& wave = waves.emplace_back();
        for (size_t i : ready) {
            wave.push_back(nodes[i]);
            nodes[i]->base.flags |= kTempMark;
        }
        std::vector<size_t> next;
        for (Node* v : wave)
            for (Arc* a = v->inFirst; a != nullptr; a = a->inNext) {
                Node* from = a->fromLink != nullptr ? a->fromLink->node : nullptr;
                auto it = from != nullptr ? place.find(from) : place.end();
                if (it == place.end() || IsMarked(from)) continue;
                if (--pending[it->second] == 0) next.push_back(it->second);
            }
        ready.swap(next);
    }
    return waves;
}

int32_t EnteredCount(const std::vector<Node*>& wave) {
    int32_t k = 0;
    for (Node* n : wave)
        if (n->inFirst != nullptr) ++k;
    return k;
}

Node* Scratch(Node* n) { return reinterpret_cast<Node*>(n->base.scratch); }

void ClearMarks(Graph* graph) {
    for (Node* n = graph->firstNode; n != nullptr; n = NextNode(n)) {
        n->base.flags &= ~kTempMark;
        n->base.scratch = nullptr;
    }
}

// Nodes with an entering arc first, then the higher class id, then the name in byte order.
int CompareNodesForColumn(const void* a, const void* b) {
    const Node* x = *static_cast<Node* const*>(a);
    const Node* y = *static_cast<Node* const*>(b);
    const bool xIn = x->inFirst != nullptr, yIn = y->inFirst != nullptr;
    if (xIn != yIn) return xIn ? -1 : 1;
    const int32_t cx = x->base.base.base.classId, cy = y->base.base.base.classId;
    if (cx != cy) return cx > cy ? -1 : 1;
    return std::strcmp(x->name != nullptr ? x->name : "", y->name != nullptr ? y->name : "");
}

}  // namespace

void ArrangeByFlow(Graph* graph, bool centre) {
    if (graph == nullptr || graph->firstNode == nullptr) return;
    const std::vector<std::vector<Node*>> waves = FlowWaves(graph);
    ClearMarks(graph);
    int32_t widest = 0;
    for (const std::vector<Node*>& wave : waves) widest = std::max(widest, EnteredCount(wave));

    const int32_t count = static_cast<int32_t>(waves.size());
    const int32_t D = count > 1 ? count - 1 : count;
    const int32_t H = D >= 1 ? static_cast<int32_t>(std::trunc(widest * 1500.0)) / D : 0;
    int32_t x = H * D;
    int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
    bool placed = false;
    for (const std::vector<Node*>& wave : waves) {
        // The wave chained in list order through the scratch link, as the sort takes it.
        for (size_t i = 0; i < wave.size(); ++i)
            wave[i]->base.scratch = i + 1 < wave.size() ? &wave[i + 1]->base.base.base : nullptr;
        LoadSave* head = &wave.front()->base.base.base;
        SortChain(&head, offsetof(Element, scratch), CompareNodesForColumn);
        int32_t y = ((widest - EnteredCount(wave)) / 2) * 1000;
        for (Node* n = reinterpret_cast<Node*>(head); n != nullptr; n = Scratch(n), y += 1000) {
            n->x = x;
            n->y = y;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
            placed = true;
        }
        x -= H;
    }
    ClearMarks(graph);
    if (!centre || !placed) return;
    const int32_t dx = (maxX - minX) / 2, dy = (maxY - minY) / 2;
    for (Node* n = graph->firstNode; n != nullptr; n = NextNode(n)) {
        n->x -= dx;
        n->y -= dy;
    }
}

void FormatBlockContents(Graph* graph) {
    Root* root = CurrentModelRoot();
    ArrangeByFlow(graph, root == nullptr || graph != root->topGraph);
}
