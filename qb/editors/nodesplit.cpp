// Node split and splice. A new node is named after the node it is placed beside ("<name>-<class>",
// made unique), joins that node's block structural sets and gets the attach points of the moved
// commodity; an attach point the new node refuses stays with its arcs where it is.
#include "editors/nodesplit.h"

#include <cstdio>
#include <string>

#include "console/graphmode.h"
#include "display/gdcore.h"
#include "display/gdisplay.h"
#include "kernel/arcs.h"
#include "kernel/attach.h"
#include "kernel/commodities.h"
#include "kernel/create.h"
#include "kernel/delete.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/nodetypes.h"
#include "kernel/nodeuom.h"
#include "kernel/noderecords.h"
#include "kernel/sets.h"
#include "kernel/setwindows.h"
#include "kernel/uom.h"

namespace {

// Relies on each object passed in starting with a LoadSave header.
int32_t ClassOf(const void* object) { return reinterpret_cast<const LoadSave*>(object)->classId; }

GdView* View()
{
    GDisplayWidget* display = DisplayWidget();
    return display ? &display->view() : nullptr;
}

// Flags the element and, if there is one, its bucket for the current period, so that both agree on
// the new object being selected and visible.
void SetSelectedVisible(Element* object)
{
    object->flags |= ObjFlagSelected | ObjFlagVisible;
    if (Bucket* b = GdCurrentBucket(object))
        b->base.flags |= ObjFlagSelected | ObjFlagVisible;
}

// Creates the new node beside base at (x, y) on the top graph.
Node* CreateNodeBeside(Node* base, int32_t classId, int32_t x, int32_t y)
{
    Root* root = CurrentModelRoot();
    auto* node = reinterpret_cast<Node*>(CreateObject(classId));
    if (!node || !root)
        return node;
    // A base node "Plant" gives "Plant-" followed by the class name; a base without a name gives
    // just "-" and the class name. MakeUniqueNodeName then settles clashes, and its string is
    // released here once the node's name is set.
    const std::string text = std::string(base->name ? base->name : "") + "-" + LSTable()[classId].name;
    char* name = MakeUniqueNodeName(text.c_str());
    LSSetString(&node->name, name);
    LSFreeString(name);
    LSSetString(&node->integrationId, "");
    if (GdView* view = View())
        GdApplyNodeFilter(view, node);
    SetSelectedVisible(&node->base);
    node->x = x;
    node->y = y;
    AddNodeToGraph(root->topGraph, node);
    // Only structural sets that belong to a block and already contain the base node take the new
    // one, so it lands in the same blocks as its neighbour.
    for (auto* s = root->setFirst; s; s = reinterpret_cast<Set*>(s->base.base.next))
        if (s->kind == StructuralSet && s->block && SetContains(s, reinterpret_cast<LoadSave*>(base)))
            AddToSet(s, reinterpret_cast<LoadSave*>(node));
    return node;
}

Attach* AttachOf(Commodity* commodity, uint8_t direction)
{
    Root* root = CurrentModelRoot();
    Attach* a = FindAttach(root, commodity, direction);
    return a ? a : CreateAttach(root, commodity, direction);
}

// An existing link is reused, so asking twice for the same attach yields one point. The result is
// null when there is no attach or when the node does not accept it.
AttachLink* PointFor(Node* node, Attach* attach)
{
    if (!attach)
        return nullptr;
    AttachLink* link = FindNodeAttachLink(node, attach);
    return link ? link : AddAllocationAttachPoint(node, attach);
}

// The new node's output and input points of the commodity; false when it refuses either.
bool GivePoints(Node* node, Commodity* commodity, AttachLink** out, AttachLink** in)
{
    *out = PointFor(node, AttachOf(commodity, AttachOutput));
    *in = PointFor(node, AttachOf(commodity, AttachInput));
    // Both points have been requested by now, so the geometry is computed once for the pair.
    if (GdView* view = View())
        GdComputeNodeGeometry(view, node);
    return *out && *in;
}

Arc* NewArc(Commodity* commodity, AttachLink* from, AttachLink* to)
{
    Arc* arc = CreateArcForCommodity(commodity);
    if (!arc)
        return nullptr;
    arc->fromLink = from;
    arc->toLink = to;
    SetSelectedVisible(&arc->base);
    LinkArc(CurrentModelRoot()->topGraph, arc);
    return arc;
}

// Moves an arc to new ends (UnlinkArc forgets both).
void Relink(Graph* graph, Arc* arc, AttachLink* from, AttachLink* to)
{
    // The parameters may be the arc's own present links, as when only one end moves. They were
    // read before the call, so they survive UnlinkArc and can be stored again before LinkArc.
    UnlinkArc(graph, arc);
    arc->fromLink = from;
    arc->toLink = to;
    LinkArc(graph, arc);
}

void CollectArc(void* context, Arc* arc) { static_cast<std::vector<Arc*>*>(context)->push_back(arc); }

void Finish(int32_t classId)
{
    SetDocumentModified(true);
    Root* root = CurrentModelRoot();
    RefreshSetBrowserIfShown(FindTypeSet(root, classId));
    RefreshSetBrowserIfShown(FindTypeSet(root, ClassArc));
}

// Guards the cast to Storage in SpliceNodeIntoArcs: only these classes are read for a
// storageLevelUom.
bool IsStorageClass(int32_t c)
{
    return c == ClassStorage || c == ClassStorageDemand || c == ClassStorageCover || c == ClassStorageCoverLocal;
}

// A node left without any attach point (the new type refused them all) goes again.
void DropIfEmpty(Node* node)
{
    if (node && !node->attachFirst)
        DeleteNode(CurrentModelRoot()->topGraph, node);
}

}  // namespace

int32_t NodeKindOfClass(int32_t classId)
{
    const NodeTypeInfo* info = FindNodeType(classId);
    return info ? info->nodeKind : -1;
}

bool IsSplitNodeKind(int32_t kind)
{
    return kind == 0 || kind == 3 || kind == 4 || kind == 5 || kind == 9 || kind == 10;
}

QStringList SplitNodes(int side, const std::vector<Node*>& nodes, int32_t classId)
{
    QStringList refused;
    Root* root = CurrentModelRoot();
    if (!root)
        return refused;
    const int32_t k = NodeKindOfClass(classId);
    // Kinds 3, 5, 9 and 10 get a new node for each moved point; kinds 0 and 4 collect all moved
    // points of a node on one new node.
    const bool onePerPoint = k == 3 || k == 5 || k == 9 || k == 10;
    // Example: splitting a node at (100, 50) on side 1 with three points and one node per point
    // puts the new nodes at (120, 50), (120, 70) and (120, 90).
    const int32_t dx = side == 1 ? 20 : -20;
    Graph* graph = root->topGraph;
    for (Node* n : nodes) {
        const int32_t x = n->x + dx;
        int32_t y = n->y;
        Node* m = nullptr;
        const int32_t ownKind = NodeKindOfClass(ClassOf(n));
        // The list changes under the walk only by links of the new node; n's own list stays.
        std::vector<AttachLink*> points;
        for (AttachLink* p = n->attachFirst; p; p = reinterpret_cast<AttachLink*>(p->base.next))
            points.push_back(p);
        bool told = false;
        for (AttachLink* p : points) {
            // Direction and side are numbered the opposite way round: side 1 skips points of
            // direction 1 and so handles the output points, from which the new arc starts below.
            if (!p->attach || p->attach->direction == side)
                continue;
            Commodity* commodity = p->attach->commodity;
            // Points of reserved commodities stay on the node when it is itself of kind 9, 10 or
            // 11.
            if ((ownKind == 9 || ownKind == 10 || ownKind == 11) && IsReservedCommodity(commodity))
                continue;
            if (!m || onePerPoint) {
                // The previous new node is finished at this point. If it took no point it is
                // deleted before the next one is made; the last one is checked after the loop.
                if (onePerPoint)
                    DropIfEmpty(m);
                m = CreateNodeBeside(n, classId, x, y);
                if (!m)
                    return refused;
                y += 20;
            }
            AttachLink *mo = nullptr, *mi = nullptr;
            if (!GivePoints(m, commodity, &mo, &mi)) {
                // told keeps the node's name to one entry in the result even when several of its
                // points are refused.
                if (!told)
                    refused << QString::fromUtf8(n->name ? n->name : "");
                told = true;
                continue;
            }
            // The arcs are collected first because Relink changes which arcs hang on the point,
            // which must not happen during the walk.
            std::vector<Arc*> arcs;
            ForEachArcOnAttachPoint(p, CollectArc, &arcs);
            // On side 1 an arc N to X becomes M to X, and the new arc N to M closes the gap. On
            // side 0 an arc X to N becomes X to M, followed by a new arc M to N.
            for (Arc* a : arcs)
                Relink(graph, a, side == 1 ? mo : a->fromLink, side == 1 ? a->toLink : mi);
            if (side == 1)
                NewArc(commodity, p, mi);
            else
                NewArc(commodity, mo, p);
            // Done after the arcs are in place, so the unit is worked out with the node's final
            // connections.
            UpdateNodeUom(*UOMManager::instance(), m);
        }
        DropIfEmpty(m);
    }
    Finish(classId);
    return refused;
}

QStringList SpliceNodeIntoArcs(int end, const std::vector<Arc*>& arcs, int32_t classId)
{
    QStringList refused;
    Root* root = CurrentModelRoot();
    if (!root)
        return refused;
    Graph* graph = root->topGraph;
    for (Arc* c : arcs) {
        Node* f = c->fromLink ? c->fromLink->node : nullptr;
        Node* t = c->toLink ? c->toLink->node : nullptr;
        if (!f || !t)
            continue;
        // Each coordinate is halved before adding, so the sum of two large values cannot overflow.
        // Odd values lose their fraction separately: 5 and 7 give 2 + 3 = 5.
        const int32_t x = f->x / 2 + t->x / 2;
        const int32_t y = f->y / 2 + t->y / 2;
        Node* m = CreateNodeBeside(end == 1 ? f : t, classId, x, y);
        if (!m)
            return refused;
        AttachLink *mo = nullptr, *mi = nullptr;
        // The arc has not been touched yet, so deleting the new node is enough to leave it as it
        // was.
        if (!GivePoints(m, c->commodity, &mo, &mi)) {
            refused << QString::fromUtf8(c->name ? c->name : "");
            DeleteNode(graph, m);
            continue;
        }
        // With end 1 an arc F to T becomes M to T and the new arc d runs F to M; with end 0 it
        // becomes F to M and d runs M to T. The end that d takes over is saved first, because
        // Relink overwrites it.
        Arc* d = nullptr;
        if (end == 1) {
            AttachLink* fo = c->fromLink;
            Relink(graph, c, mo, c->toLink);
            d = NewArc(c->commodity, fo, mi);
        } else {
            AttachLink* ti = c->toLink;
            Relink(graph, c, c->fromLink, mi);
            d = NewArc(c->commodity, mo, ti);
        }
        // A storage level arc takes its unit from the storage node that d starts at, and the node
        // at d's other end takes the unit of its attach point. With end 0, d starts at the new
        // node, so this applies only if the new type is a storage class.
        if (d && c->commodity && c->commodity->name && std::string(c->commodity->name) == "-Storage Level") {
            Node* from = d->fromLink ? d->fromLink->node : nullptr;
            if (from && IsStorageClass(ClassOf(from))) {
                const char* unit = reinterpret_cast<Storage*>(from)->storageLevelUom;
                LSSetString(&c->uom, unit);
                if (Node* to = d->toLink ? d->toLink->node : nullptr)
                    LSSetString(&to->uom, GetAttachArcsUOM(d->toLink).c_str());
            }
        }
    }
    Finish(classId);
    return refused;
}
