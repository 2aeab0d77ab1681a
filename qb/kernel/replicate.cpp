// Commodity network replication. The node map is a growable hash (any model size); the view is saved and
// every block opened while the network is walked, and restored afterwards.
#include "kernel/replicate.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "kernel/arcs.h"
#include "kernel/attach.h"
#include "kernel/commodities.h"
#include "kernel/delete.h"
#include "kernel/duplicate.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/nodeuom.h"
#include "kernel/noderecords.h"
#include "kernel/objhash.h"
#include "kernel/periods.h"
#include "kernel/kernelutil_int.h"
#include "kernel/sets.h"
#include "kernel/subgraph.h"
#include "kernel/uom.h"
#include "kernel/validate.h"
#include "kernel/views.h"
#include "kernel/walkers.h"

namespace {

// The longest node name a model file reads back: a longer one stops the load of the saved model.
constexpr size_t kNameMax = 255;
// Room left for the "_" and counter a unique name gets.
constexpr size_t kCounterRoom = 11;

// Cut to at most max bytes, never inside a character.
void CutName(std::string& text, size_t max) {
    if (text.size() <= max) return;
    size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
}
constexpr uint32_t kCopyFlags = ObjFlagSelected | ObjFlagVisible;

struct Replication {
    Root* root;
    Commodity* newCommodity;
    Commodity* oldCommodity;
    std::unordered_map<Node*, Node*> map;
    std::vector<Arc*> arcs;
};


// A ControllerSingle holds one commodity only: it could take no attach point for the new one, and the
// new commodity's network would stop at it, so it is copied as the other single-commodity nodes are.
bool IsSharedNodeClass(int32_t cls) {
    return cls == ClassController || cls == ClassProcess || cls == ClassBlender || cls == ClassLimiter ||
           cls == ClassSeparator;
}

// The node at an arc end: up through block links to the node that owns the link.
Node* EndNode(AttachLink* link) {
    while (link != nullptr && Hdr(link)->classId == ClassBALink && reinterpret_cast<BALink*>(link)->inner != nullptr)
        link = reinterpret_cast<BALink*>(link)->inner;
    return link != nullptr ? link->node : nullptr;
}

Attach* AttachFor(Root* root, Commodity* commodity, uint8_t direction) {
    Attach* attach = FindAttach(root, commodity, direction);
    return attach != nullptr ? attach : CreateAttach(root, commodity, direction);
}

Node* Mapped(Replication& r, Node* node) {
    auto it = r.map.find(node);
    return it != r.map.end() ? it->second : node;
}

Graph* HoldingGraph(Node* node) {
    Graph* graph = GraphOfNode(node);
    return graph != nullptr ? graph : CurrentModelRoot()->topGraph;
}

void CopyRates(AttachLink* from, AttachLink* to, Commodity* commodity) {
    if (Hdr(from)->classId != ClassPALink || Hdr(to)->classId != ClassPALink) return;
    // The rates count in the old link's unit (2 t of steel a unit): the new link counts in it too.
    const char* unit = reinterpret_cast<PALink*>(from)->uom;
    if (unit != nullptr && UOMManager::instance()->commodityHasUom(unit, commodity))
        LSSetString(&reinterpret_cast<PALink*>(to)->uom, unit);
    Bucket* a = reinterpret_cast<LinkBuckets*>(from)->firstBucket;
    Bucket* b = reinterpret_cast<LinkBuckets*>(to)->firstBucket;
    for (; a != nullptr && b != nullptr;
         a = reinterpret_cast<Bucket*>(a->base.base.next), b = reinterpret_cast<Bucket*>(b->base.base.next))
        reinterpret_cast<PALinkBkt*>(b)->quantityRate = reinterpret_cast<PALinkBkt*>(a)->quantityRate;
}

// Copies land 20 screen pixels away: 20 divided by the display's scale, 20 without a display.
int32_t Shifted(int32_t value) {
    double offset = 20.0;
    BlockDisplayHooks& hooks = BlockHooks();
    GDisplayWidget* display = CurrentDisplay();
    if (display && hooks.scale) {
        const double scale = hooks.scale(display);
        if (scale > 0) offset = 20.0 / scale;
    }
    const double moved = static_cast<double>(value) + offset;
    return moved < 2147483647.0 ? static_cast<int32_t>(moved) : value;
}

Node* DuplicateNodeForCommodity(Replication& r, Node* node) {
    if (node == nullptr) return nullptr;
    auto it = r.map.find(node);
    if (it != r.map.end()) return it->second;
    if (IsSharedNodeClass(Hdr(node)->classId)) {
        std::vector<AttachLink*> old;
        for (AttachLink* l = node->attachFirst; l != nullptr; l = reinterpret_cast<AttachLink*>(l->base.next))
            if (l->attach != nullptr && l->attach->commodity == r.oldCommodity) old.push_back(l);
        for (AttachLink* l : old) {
            AttachLink* added =
                AddAllocationAttachPoint(node, AttachFor(r.root, r.newCommodity, l->attach->direction));
            if (added != nullptr && Hdr(node)->classId == ClassProcess) CopyRates(l, added, r.newCommodity);
        }
        r.map[node] = node;
        return node;
    }
    ObjHashReset(128);
    Node* copy = DuplicateNode(node);
    if (copy == nullptr) return node;
    char* name = RenameForCommodity(node->name, r.newCommodity, r.oldCommodity);
    LSFreeString(copy->name);
    copy->name = name;
    copy->x = Shifted(node->x);
    copy->y = Shifted(node->y);
    AddNodeToGraph(HoldingGraph(node), copy);
    El(copy)->flags |= kCopyFlags;
    // The copy carries the new commodity where the node carried the old one.
    for (AttachLink* l = copy->attachFirst; l != nullptr; l = reinterpret_cast<AttachLink*>(l->base.next))
        if (l->attach != nullptr && l->attach->commodity == r.oldCommodity)
            l->attach = AttachFor(r.root, r.newCommodity, l->attach->direction);
    SortLinkList(reinterpret_cast<LoadSave**>(&copy->attachFirst), reinterpret_cast<LoadSave**>(&copy->attachLast),
                 CompareAttachOrder);
    for (Set* s = r.root->setFirst; s != nullptr; s = reinterpret_cast<Set*>(s->base.base.next))
        if (s->kind == StructuralSet && SetContains(s, Hdr(node))) AddToSet(s, Hdr(copy));
    r.map[node] = copy;
    return copy;
}

void ReplicateArc(Replication& r, Node* node, Arc* arc) {
    Node* from = Mapped(r, EndNode(arc->fromLink));
    Node* to = Mapped(r, EndNode(arc->toLink));
    if (from == nullptr || to == nullptr) return;
    Commodity* commodity = arc->commodity == r.oldCommodity ? r.newCommodity : arc->commodity;
    if (FindArc(from, to, commodity) != nullptr) return;
    Attach* out = AttachFor(r.root, commodity, AttachOutput);
    Attach* in = AttachFor(r.root, commodity, AttachInput);
    AddAllocationAttachPoint(from, out);
    AddAllocationAttachPoint(to, in);
    AttachLink* fromLink = FindNodeAttachLink(from, out);
    AttachLink* toLink = FindNodeAttachLink(to, in);
    if (fromLink == nullptr || toLink == nullptr) return;
    Arc* copy = DuplicateArc(arc);
    if (copy == nullptr) return;
    copy->fromLink = fromLink;
    copy->toLink = toLink;
    copy->commodity = commodity;
    // The copy's quantities are those of the arc, in the arc's unit: on the base unit an arc kept in
    // an alternative unit (t beside a base of kg) would carry a thousandth of its flow. The new
    // commodity has the old one's units, so only a unit it does not know gives way to its base.
    UOMManager* units = UOMManager::instance();
    const bool keep = arc->uom != nullptr && units->commodityHasUom(arc->uom, commodity);
    LSSetString(&copy->uom, keep ? arc->uom : units->baseUom(commodity).c_str());
    El(copy)->flags |= kCopyFlags;
    LinkArc(HoldingGraph(node), copy);
    UpdateNodeUom(*UOMManager::instance(), from);
    UpdateNodeUom(*UOMManager::instance(), to);
}

void CopyArcsOfCommodity(Replication& r, Arc* arc) {
    for (Node* node : {EndNode(arc->fromLink), EndNode(arc->toLink)}) {
        if (node == nullptr) continue;
        std::vector<Arc*> arcs;
        for (Arc* a = node->outFirst; a != nullptr; a = a->outNext) arcs.push_back(a);
        for (Arc* a = node->inFirst; a != nullptr; a = a->inNext) arcs.push_back(a);
        for (Arc* a : arcs) ReplicateArc(r, node, a);
    }
}

}  // namespace

char* RenameForCommodity(const char* name, const Commodity* newCommodity, const Commodity* oldCommodity) {
    std::string text = name != nullptr ? name : "";
    const std::string oldName = oldCommodity != nullptr && oldCommodity->name != nullptr ? oldCommodity->name : "";
    const std::string newName = newCommodity != nullptr && newCommodity->name != nullptr ? newCommodity->name : "";
    const size_t at = oldName.empty() ? std::string::npos : text.find(oldName);
    if (at != std::string::npos) {
        text.replace(at, oldName.size(), newName);
    } else {
        const size_t bar = text.rfind('_');
        // Without an "_" the new commodity's name follows one, so the copy never keeps the old name.
        if (bar != std::string::npos) text.insert(bar, newName);
        else text += "_" + newName;
    }
    // Two nodes of one name could not be told apart in command files.
    CutName(text, kNameMax);
    if (!IsNameUnique(text.c_str())) {
        CutName(text, kNameMax - kCounterRoom);
        return MakeUniqueNodeName(text.c_str());
    }
    return LSCopyString(text.c_str());
}

void ReplicateCommodityNetwork(Root* root, Commodity* newCommodity, Commodity* oldCommodity) {
    // Copying the network of a reserved commodity would turn storage-level and resource links into
    // links of an ordinary one.
    if (root == nullptr || newCommodity == nullptr || oldCommodity == nullptr || newCommodity == oldCommodity ||
        IsReservedCommodity(oldCommodity))
        return;
    UOMManager* units = UOMManager::instance();
    if (UOMConversionTable* old = units->conversionTable(oldCommodity); old != nullptr && !old->baseUom().empty()) {
        const std::string base = old->baseUom();
        const UOMConversionTable copy = *old;
        UOMConversionTable* table = units->conversionTable(newCommodity);
        if (table != nullptr) table->setBaseUom(base);
        if (base != "Default_UOM")
            units->addUsage(newCommodity->name != nullptr ? newCommodity->name : "",
                            newCommodity->commodityId != nullptr ? newCommodity->commodityId : "", base);
        // A plain copy: the usage of the base was recorded above, and "Default_UOM" records none.
        if (table != nullptr) *table = copy;
        else units->setCommodityConversions(newCommodity, copy);
    }
    if (root->topGraph == nullptr) return;
    SaveViewAndUnblockAll(root);
    Replication r{root, newCommodity, oldCommodity, {}, {}};
    ForEachArc(
        root->topGraph,
        [](void* context, void* object) {
            auto* rep = static_cast<Replication*>(context);
            auto* arc = static_cast<Arc*>(object);
            if (arc->commodity == rep->oldCommodity) rep->arcs.push_back(arc);
            return 0;
        },
        &r);
    for (auto it = r.arcs.rbegin(); it != r.arcs.rend(); ++it) {
        DuplicateNodeForCommodity(r, EndNode((*it)->fromLink));
        DuplicateNodeForCommodity(r, EndNode((*it)->toLink));
    }
    for (auto it = r.arcs.rbegin(); it != r.arcs.rend(); ++it) CopyArcsOfCommodity(r, *it);
    RestoreSavedView(root);
}
