// Column and row alignment of nodes and the node type conversion of the selection (see nodealign.h).
#include "kernel/nodealign.h"

#include <algorithm>
#include <limits>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "console/graphmode.h"
#include "console/messages.h"
#include "kernel/backups.h"
#include "kernel/nodebox.h"
#include "kernel/queries.h"
#include "kernel/selection.h"
#include "kernel/setwindows.h"
#include "kernel/subgraph.h"
#include "kernel/transform.h"
#include "kernel/walkers.h"

namespace {

// One node of the work list, chained for SortChain (which reads only the next pointer at its offset
// and hands item addresses to the comparison).
struct AlignItem {
    // The links point into the items vector of Align, so that vector must keep its size while the
    // chain is in use.
    AlignItem* next;
    Node* node;
};

// The argument is the address of a pointer to an item, not of the item itself, hence the extra
// dereference.
const Node* ItemNode(const void* itemAddress) {
    return (*static_cast<AlignItem* const*>(itemAddress))->node;
}

// Compares instead of subtracting, since the difference of two far apart coordinates can overflow
// int32_t, as 2000000000 minus -2000000000 would.
int CompareY(const void* a, const void* b) {
    const int32_t ya = ItemNode(a)->y, yb = ItemNode(b)->y;
    return ya < yb ? -1 : ya > yb ? 1 : 0;
}

int CompareX(const void* a, const void* b) {
    const int32_t xa = ItemNode(a)->x, xb = ItemNode(b)->x;
    return xa < xb ? -1 : xa > xb ? 1 : 0;
}

// Byte order as unsigned characters (strcmp), so "B2" comes before "a1".
int CompareName(const void* a, const void* b) {
    // A missing name counts as empty and so sorts ahead of every named node.
    const char* na = ItemNode(a)->name;
    const char* nb = ItemNode(b)->name;
    return std::strcmp(na != nullptr ? na : "", nb != nullptr ? nb : "");
}

// Align calls this twice for each node, before the move for the old place and after it for the new
// one. The arcs at both ends go along because they are drawn to the node. Each hook may be unset.
void DamageNodeAndArcs(Node* node) {
    const SelectionDisplayHooks& h = SelectionHooks();
    if (h.damageVisibleNode) h.damageVisibleNode(node);
    if (!h.damageVisibleArc) return;
    for (Arc* a = node->inFirst; a != nullptr; a = a->inNext) h.damageVisibleArc(a);
    for (Arc* a = node->outFirst; a != nullptr; a = a->outNext) h.damageVisibleArc(a);
}

std::vector<Node*> SelectedTopNodes(Root* root) {
    std::vector<Node*> nodes;
    ForEachNodeWithFlags(
        root->topGraph, ObjFlagSelected,
        [](void* list, void* node) {
            static_cast<std::vector<Node*>*>(list)->push_back(static_cast<Node*>(node));
            return 0;
        },
        &nodes);
    return nodes;
}

// The one routine behind both commands: column chooses the axis the nodes are spread along, and
// the other axis gets the common middle. With a given list root is not read and may be null.
void Align(Root* root, const std::vector<Node*>* given, bool sorted, bool column) {
    if (given == nullptr && (root == nullptr || root->topGraph == nullptr)) return;
    const std::vector<Node*> nodes = given != nullptr ? *given : SelectedTopNodes(root);
    NodeListBounds bounds;
    const int32_t n = ComputeNodeListBounds(nodes, &bounds);
    // Also guards the division by n - 1 and the address of items[0] below.
    if (n < 2) return;
    if (BlockHooks().beginRedraw) BlockHooks().beginRedraw();

    std::vector<AlignItem> items(nodes.size());
    // The vector already has its full size here, so the addresses stored as links stay valid; the
    // last item's null ends the chain.
    for (size_t k = 0; k < nodes.size(); ++k) items[k] = AlignItem{k + 1 < nodes.size() ? &items[k + 1] : nullptr, nodes[k]};
    auto* head = reinterpret_cast<LoadSave*>(&items[0]);
    // Sorting relinks the items and may put another one first, so the placing loop starts from
    // head and not from items[0]. Name order takes precedence over the axis.
    SortChain(&head, offsetof(AlignItem, next), sorted ? CompareName : column ? CompareY : CompareX);

    // Both ends are at least 0: nodes at y -50 and 100 are spread from 0 to 100.
    const int32_t lo = column ? bounds.minY : bounds.minX;
    const int32_t hi = column ? bounds.maxY : bounds.maxX;
    // The division truncates, so the last node can stop short of hi: y values 10, 20 and 111 give
    // step 101 / 2 = 50 and places 10, 60 and 110.
    int32_t step = (hi - lo) / (n - 1);
    // Reached not only with equal ends but whenever the range is smaller than n - 1, as five nodes
    // within 3 units (3 / 4 = 0).
    if (step == 0) {
        int32_t largest = 0;
        for (Node* node : nodes) {
            int32_t width = 0, height = 0;
            DrawnNodeBox(node, &width, &height);
            largest = std::max(largest, column ? height : width);
        }
        // Three nodes at y 100 whose tallest box is 30 get step 60 and the places 100, 160 and
        // 220.
        step = 2 * largest;
    }
    // Each half is truncated on its own, as the middle of the cross axis.
    const int32_t middle = column ? bounds.maxX / 2 + bounds.minX / 2 : bounds.maxY / 2 + bounds.minY / 2;
    // Wide: the step past the last node can leave the coordinate range on a model laid out over it.
    int64_t along = lo;
    for (auto* item = reinterpret_cast<AlignItem*>(head); item != nullptr; item = item->next) {
        Node* node = item->node;
        DamageNodeAndArcs(node);
        // Nodes whose place would pass the limit all land on 2147483647 instead of wrapping to
        // negative coordinates.
        const auto at = static_cast<int32_t>(std::min<int64_t>(along, std::numeric_limits<int32_t>::max()));
        if (column) node->x = middle, node->y = at;
        else node->x = at, node->y = middle;
        // Has to come after the new coordinates and before the second damage call, which would
        // otherwise work from the old geometry.
        if (SelectionHooks().computeNodeGeometry) SelectionHooks().computeNodeGeometry(node);
        DamageNodeAndArcs(node);
        along += step;
    }
    // Closes the frame opened by beginRedraw; the early returns all lie before that call, so the
    // two stay paired.
    if (BlockHooks().updateDamage) BlockHooks().updateDamage();
}

}  // namespace

// For an empty list the minima stay at 2147483647, above the maxima, so callers check the returned
// count before using the bounds.
int32_t ComputeNodeListBounds(const std::vector<Node*>& nodes, NodeListBounds* bounds) {
    *bounds = NodeListBounds{};
    for (Node* node : nodes) {
        bounds->maxX = std::max(bounds->maxX, node->x);
        bounds->maxY = std::max(bounds->maxY, node->y);
        bounds->minX = std::min(bounds->minX, std::max(node->x, 0));
        bounds->minY = std::min(bounds->minY, std::max(node->y, 0));
    }
    return static_cast<int32_t>(nodes.size());
}

void AlignNodesColumn(Root* root, const std::vector<Node*>* nodes, bool sorted) { Align(root, nodes, sorted, true); }

void AlignNodesRow(Root* root, const std::vector<Node*>* nodes, bool sorted) { Align(root, nodes, sorted, false); }

namespace {

// The line telling why a node kept its type.
std::string TransformRefusalText(Node* node, int32_t toClass) {
    // The class ids index the class table directly, so both must be valid ids. The node must still
    // exist, which holds after a refused conversion.
    const int32_t fromClass = node->base.base.base.classId;
    const std::string name = node->name ? node->name : "";
    const std::string from = LSTable()[fromClass].name ? LSTable()[fromClass].name : "";
    const std::string to = LSTable()[toClass].name ? LSTable()[toClass].name : "";
    int links = 0;
    for (AttachLink* l = node->attachFirst; l != nullptr; l = reinterpret_cast<AttachLink*>(l->base.next)) ++links;
    if (fromClass == ClassController && toClass == ClassControllerSingle && links > 2)
        return "\"" + from + "\" node \"" + name + "\" cannot become a " + to + ": it has " + std::to_string(links) +
               " attach points and a " + to + " takes at most 2.\n";
    return "\"" + from + "\" node \"" + name + "\" cannot become a " + to + ".\n";
}

}  // namespace

int32_t TransformSelectedNodes(Root* root, int32_t fromClass, int32_t toClass) {
    if (root == nullptr || root->topGraph == nullptr) return 0;
    ClearObjBackups();
    if (BlockHooks().beginRedraw) BlockHooks().beginRedraw();
    const SelectionDisplayHooks& h = SelectionHooks();
    int32_t converted = 0;
    // Refusals are gathered into one text, a line for each node, so that a single dialog appears
    // after the redraw frame is closed.
    std::string refused;
    // The successor is read first: the conversion puts the new node at the head of the list and
    // deletes the old one.
    for (Node* node = root->topGraph->firstNode; node != nullptr;) {
        Node* next = reinterpret_cast<Node*>(node->base.base.next);
        // The walk only moves forward, so a new node placed at the head is not met again, even
        // when toClass equals fromClass.
        if ((node->base.flags & ObjFlagSelected) && node->base.base.base.classId == fromClass) {
            // Done while the old node still exists and before the outcome is known, so it applies
            // to a node that is then refused as well.
            DeleteQueryOfObj(reinterpret_cast<LoadSave*>(node));
            if (BlockHooks().refreshNodeGeometry) BlockHooks().refreshNodeGeometry(nullptr, node);
            Node* created = ChangeNodeType(node, toClass);
            // A null result with equal classes is not reported, as the node already has the wanted
            // type.
            if (created == nullptr && fromClass != toClass) refused += TransformRefusalText(node, toClass);
            // From here on only created may be used, since node has been deleted.
            if (created != nullptr) {
                if (h.computeNodeGeometry) h.computeNodeGeometry(created);
                if (h.damageNode) h.damageNode(created);
                if (h.damageArc) {
                    for (Arc* a = created->inFirst; a != nullptr; a = a->inNext) h.damageArc(a);
                    for (Arc* a = created->outFirst; a != nullptr; a = a->outNext) h.damageArc(a);
                }
                // Set only for a real conversion, so a run that converts nothing leaves the
                // document's state alone.
                SetDocumentModified(true);
                ++converted;
            }
        }
        node = next;
    }
    RefreshSetBrowser();
    if (BlockHooks().updateDamage) BlockHooks().updateDamage();
    // A node left as it was is told, not passed over in silence.
    if (!refused.empty())
        ShowMessageDialog(nullptr, kMessageCritical, refused.c_str(), nullptr, nullptr, nullptr, nullptr,
                          kMessageDefaultOk, false);
    return converted;
}

namespace {

// The positions of every node of a graph, Blocks' contents included, in walk order.
std::vector<std::pair<int32_t, int32_t>> NodePositions(Graph* graph) {
    std::vector<std::pair<int32_t, int32_t>> positions;
    if (graph)
        ForEachNode(
            graph,
            [](void* list, void* object) {
                auto* node = static_cast<Node*>(object);
                static_cast<std::vector<std::pair<int32_t, int32_t>>*>(list)->emplace_back(node->x, node->y);
                return 0;
            },
            &positions);
    return positions;
}

}  // namespace

// Compares two full position lists, so nodes added or removed by the command count as a change
// too, while a node moved and put back does not. The modified mark is only ever set here, never
// cleared. A null graph gives two empty lists and no mark, but the command still runs. The command
// must hold a callable, as calling an empty std::function throws.
void MarkModifiedWhenNodesMove(Graph* graph, const std::function<void()>& command) {
    const std::vector<std::pair<int32_t, int32_t>> before = NodePositions(graph);
    command();
    if (NodePositions(graph) != before) SetDocumentModified(true);
}
