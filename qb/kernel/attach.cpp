// Attach records with their name index, node attach links in attach order, the node kind rules
// that add companions (partner, reserved and allocation attach points) and remove them again.
#include "kernel/attach.h"

#include "kernel/delete.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QString>

#include <cstring>

#include "console/log.h"
#include "console/skiplist.h"
#include "kernel/arcs.h"
#include "kernel/commodities.h"
#include "kernel/create.h"
#include "kernel/ls_int.h"
#include "kernel/methods.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/nodetypes.h"
#include "kernel/nodeuom.h"
#include "kernel/subgraph.h"
#include "kernel/kernelutil_int.h"
#include "kernel/uom.h"
#include "kernel/walkers.h"

namespace {


// The flag also goes on the node's current bucket when it has one, so a changed node and its
// bucket are marked together.
void MarkNodeChanged(Node* node) {
    node->base.flags |= ObjFlagChanged;
    if (node->currentBucket) node->currentBucket->base.flags |= ObjFlagChanged;
}

// Any direction other than AttachInput gives "Out". The word for a reserved commodity stays
// untranslated, so its attach name is the same in every interface language. Other names carry the
// translated word, and since FindAttach composes the name again as its search key, creation and
// lookup must run under the same translation.
std::string DirectionWord(uint8_t direction, bool reserved) {
    const char* word = direction == AttachInput ? "In" : "Out";
    if (reserved) return word;
    return QCoreApplication::translate("QObject", word).toUtf8().toStdString();
}


int32_t KindOf(Node* node) { return VirtNodeKind(Hdr(node), nullptr); }

// The attach of the same commodity in the opposite direction, or null when the model has none. The
// relation is mutual: the partner's partner is the attach itself, which is why NodeAttachLinkDel
// has to unlink before it follows it.
Attach* Partner(Root* root, Attach* attach) {
    return FindAttach(root, attach->commodity, attach->direction == AttachInput ? AttachOutput : AttachInput);
}

// The attach of a reserved commodity of the current model, null when the model lacks it.
Attach* ReservedAttach(Root* root, const char* name, uint8_t direction) {
    Commodity* c = FindCommodityIn(root, name, nullptr);
    return c ? FindAttach(root, c, direction) : nullptr;
}

// Compares the commodity and direction rather than the attach pointer, and counts links of every
// class, SALinks included. The Blender and Separator rules use it to keep one link per commodity
// on their restricted side.
bool HasLinkOnCommodity(Node* node, Commodity* commodity, uint8_t direction) {
    for (LoadSave* l = Hdr(node->attachFirst); l; l = NextOf(l)) {
        auto* link = reinterpret_cast<AttachLink*>(l);
        if (link->attach && link->attach->commodity == commodity && link->attach->direction == direction) return true;
    }
    return false;
}

// With npos, meaning the separator was not found, the whole string comes back.
std::string Before(const std::string& s, size_t pos) { return pos == std::string::npos ? s : s.substr(0, pos); }

// The allocation commodity of a Controller's Source for the commodity of an attach: found, or
// created and added to the model; its output attach becomes an SALink of the node.
void AddAllocationPoint(Root* root, Node* node, Attach* attach) {
    // The node must have the Controller layout and a non-null source, because building a
    // std::string from null is undefined. The callers test HasSource first.
    const std::string source = reinterpret_cast<Controller*>(node)->source;
    const Commodity* c = attach->commodity;
    const std::string n = c->name ? c->name : "";
    const std::string i = c->commodityId ? c->commodityId : "";
    // The source is cut into a name before "(", an id inside the parentheses and an optional
    // suffix after "^". For commodity Ore with id O1, "Mill(M1)^T2" gives the name "-Mill-T2-Ore"
    // and the id "-M1-T2-O1", while "Mill(M1)" gives "-Mill-Ore" and "-M1-O1". Without "(", from
    // is the end of the string, so the id part stays empty.
    const size_t open = source.find('(');
    const std::string p = Before(source, open);
    const size_t from = open == std::string::npos ? source.size() : open + 1;
    std::string name, id;
    const size_t caret = source.find('^');
    if (caret != std::string::npos) {
        // M ends one character before the caret (where the ")" is expected).
        const size_t end = caret > from ? caret - 1 : from;
        // In "Mill(M1)^T2" from is 5, the caret is at 8 and end is 7, so two characters, "M1", are
        // taken. The test on end keeps the unsigned subtraction from wrapping when the caret comes
        // at or before from.
        const std::string m = source.substr(from, end > from ? end - from : 0);
        const std::string t = source.substr(caret + 1);
        name = "-" + p + "-" + t + "-" + n;
        id = "-" + m + "-" + t + "-" + i;
    } else {
        const size_t close = source.find(')', from);
        const std::string m = source.substr(from, close == std::string::npos ? std::string::npos : close - from);
        name = "-" + p + "-" + n;
        id = "-" + m + "-" + i;
    }
    // Looking up first lets nodes with the same source and commodity share one allocation
    // commodity instead of each making its own.
    Commodity* alloc = FindCommodityIn(root, name.c_str(), id.c_str());
    if (!alloc) {
        alloc = CreateObjectAs<Commodity>(ClassCommodity);
        // The record needs its own copies, since name and id are local strings that end with this
        // call. Description and family become empty strings rather than null.
        alloc->name = LSCopyString(name.c_str());
        alloc->commodityId = LSCopyString(id.c_str());
        alloc->description = LSCopyString("");
        alloc->family = LSCopyString("");
        AddCommodity(root, alloc);
        if (AttachHooks().commodityCreated) AttachHooks().commodityCreated(alloc);
    }
    // Looked up only after AddCommodity, when a new commodity already belongs to the model. The
    // link is made only if an output attach exists for it.
    Attach* out = FindAttach(root, alloc, AttachOutput);
    if (out) AddNodeAttachLink(node, out, ClassSALink);
    LogPrintf("Adding allocation attach point on commodity %s for node %s", alloc->name, node->name ? node->name : "");
}

// Reads the node through the Controller layout, so it may be asked only for nodes that have it. A
// null and an empty source both count as none.
bool HasSource(Node* node) {
    const char* s = reinterpret_cast<Controller*>(node)->source;
    return s && *s;
}

// Calls fn(graph, node) for every node of the graph and of its blocks' inner graphs.
template <typename Fn>
void ForEachNodeWithGraph(Graph* graph, Fn&& fn) {
    if (!graph) return;
    for (LoadSave* n = Hdr(graph->firstNode); n;) {
        // The successor is read before fn runs, so fn may change the node's neighbours behind it.
        // The node itself must survive fn, because its classId is read afterwards to decide
        // whether to descend into a block.
        LoadSave* next = NextOf(n);
        auto* node = reinterpret_cast<Node*>(n);
        fn(graph, node);
        if (n->classId == ClassBlock) ForEachNodeWithGraph(reinterpret_cast<Block*>(n)->graph, fn);
        n = next;
    }
}

}  // namespace

// The attach order: inputs before outputs, then composed names compared as unsigned bytes.
int CompareAttachOrder(const void* a, const void* b) {
    // The arguments point to list references, as in a qsort comparison, not to the links
    // themselves. Both links need an attach with a name. "Zinc.In" sorts before "Ore.Out" because
    // direction is compared first.
    const AttachLink* x = *static_cast<AttachLink* const*>(a);
    const AttachLink* y = *static_cast<AttachLink* const*>(b);
    if (x->attach->direction != y->attach->direction) return x->attach->direction == AttachInput ? -1 : 1;
    const auto* p = reinterpret_cast<const unsigned char*>(x->attach->name);
    const auto* q = reinterpret_cast<const unsigned char*>(y->attach->name);
    while (*p && *p == *q) ++p, ++q;
    // When one name is a prefix of the other, its terminating zero is compared with the other's
    // next character, so the shorter name comes first. Equal names give 0.
    return static_cast<int>(*p) - static_cast<int>(*q);
}

// One set of hooks for the whole process, built on the first call with the kernel's own deletions
// filled in. The reference is writable, so other code can register or replace hooks, and callers
// here test a hook for null before using it.
AttachServiceHooks& AttachHooks() {
    // Node deletion is the kernel's own; closing an arc's queries joins with the report queries.
    static AttachServiceHooks hooks = [] {
        AttachServiceHooks h;
        h.deleteNode = DeleteNode;
        // An arc must not outlive the link it ends on; its deletion closes the queries showing it.
        h.deleteArc = DeleteArc;
        return h;
    }();
    return hooks;
}

// This text is both the attach's name and its index key. Commodity Ore with id O1 gives
// "Ore(O1).In" for an input when "In" is not translated, and "Ore.In" when the id is null or
// empty. A change to the commodity's name or id therefore changes the key that FindAttach looks
// for.
std::string ComposeAttachName(const Commodity* commodity, uint8_t direction) {
    const std::string word = DirectionWord(direction, IsReservedCommodity(commodity));
    const std::string name = commodity->name ? commodity->name : "";
    if (commodity->commodityId && *commodity->commodityId)
        return name + "(" + commodity->commodityId + ")." + word;
    return name + "." + word;
}

// Builds the index from the model's attach list on first need and does nothing later. From then on
// CreateAttach and DeleteAttach must keep the list and the index in step.
void EnsureAttachIndex(Root* root) {
    if (root->attachIndex) return;
    root->attachIndex = SkipListCreate();
    for (LoadSave* a = Hdr(root->attachFirst); a; a = NextOf(a)) {
        auto* attach = reinterpret_cast<Attach*>(a);
        SkipListInsert(root->attachIndex, attach->name, reinterpret_cast<intptr_t>(attach));
    }
}

Attach* CreateAttach(Root* root, Commodity* commodity, uint8_t direction) {
    auto* attach = CreateObjectAs<Attach>(ClassAttach);
    attach->direction = direction;
    attach->commodity = commodity;
    attach->name = LSCopyString(ComposeAttachName(commodity, direction).c_str());
    // Must come before the new attach enters the list. Otherwise a first build would pick it up
    // from there and the insertion below would enter it a second time.
    EnsureAttachIndex(root);
    attach->base.base.walk |= LSWalkIndexed;
    PushFrontLink(Slot(&root->attachFirst), Slot(&root->attachLast), Hdr(attach));
    SkipListInsert(root->attachIndex, attach->name, reinterpret_cast<intptr_t>(attach));
    return attach;
}

// The search goes by composed name, not by commodity pointer, so the commodity's current name and
// id decide what is found. A null root or commodity gives null.
Attach* FindAttach(Root* root, Commodity* commodity, uint8_t direction) {
    if (!root || !commodity) return nullptr;
    EnsureAttachIndex(root);
    return reinterpret_cast<Attach*>(SkipListFind(root->attachIndex, ComposeAttachName(commodity, direction).c_str()));
}

void DeleteAttach(Root* root, Attach* attach) {
    if (!root || !attach) return;
    // The node links go first, inside blocks as well, because removing a link still reads the
    // attach's direction and commodity to find its arcs and companions. Only then may the attach
    // leave the index and the list and be freed.
    ForEachNodeWithGraph(root->topGraph, [&](Graph* g, Node* n) { RemoveNodeAttachPoints(g, n, attach); });
    EnsureAttachIndex(root);
    // Uses the stored name, the key it was entered under, instead of composing it again. It has to
    // happen while the attach still owns that name.
    SkipListRemove(root->attachIndex, attach->name);
    UnlinkLink(Slot(&root->attachFirst), Slot(&root->attachLast), Hdr(attach));
    attach->base.base.walk &= static_cast<uint8_t>(~LSWalkIndexed);
    attach->commodity = nullptr;
    LSDeleteObj(LSTable(), attach, nullptr);
}

AttachLink* FindNodeAttachLink(Node* node, Attach* attach) {
    for (LoadSave* l = Hdr(node->attachFirst); l; l = NextOf(l))
        if (reinterpret_cast<AttachLink*>(l)->attach == attach) return reinterpret_cast<AttachLink*>(l);
    return nullptr;
}

// Creates a link of the given class and puts it at its sorted place in the node's list. It applies
// no kind rules and no duplicate check; those are in AddAllocationAttachPoint. Null when no object
// of the class could be created.
AttachLink* AddNodeAttachLink(Node* node, Attach* attach, int32_t linkClass) {
    MarkNodeChanged(node);
    auto* link = CreateObjectAs<AttachLink>(linkClass);
    if (!link) return nullptr;
    // The attach has to be set before the sorted insertion, since CompareAttachOrder reads its
    // direction and name.
    link->attach = attach;
    link->node = node;
    if (linkClass == ClassPALink) {
        auto* pa = reinterpret_cast<PALink*>(link);
        // Inputs consume and outputs produce: every bucket the new PALink already has starts at -1
        // or +1 accordingly.
        const double rate = attach->direction == AttachInput ? -1.0 : 1.0;
        for (Bucket* b = pa->base.firstBucket; b; b = reinterpret_cast<Bucket*>(b->base.base.next))
            reinterpret_cast<PALinkBkt*>(b)->quantityRate = rate;
        // The link starts in the base unit of the commodity's unit table, or in the default unit
        // when the commodity has no table.
        const std::string base = attach->commodity && attach->commodity->uomTable
                                     ? attach->commodity->uomTable->baseUom()
                                     : std::string(DefaultUomName);
        LSSetString(&pa->uom, base.c_str());
    }
    InsertLinkSorted(Slot(&node->attachFirst), Slot(&node->attachLast), Hdr(link), CompareAttachOrder);
    return link;
}

// Applies the rule of the node's kind, adds the companions it asks for and then the attach itself,
// whose link is returned. Null means the rule refused, and each refusal comes before the first
// link is added, so the node is left as it was. Adding an input of Ore to an empty Storage gives
// three links: the "-Storage Level" output as SALink, the Ore output if the model has it, and the
// Ore input.
AttachLink* AddAllocationAttachPoint(Node* node, Attach* attach) {
    if (!node || !attach) return nullptr;
    Root* root = CurrentModelRoot();
    // Taken before any companion is added, so it tells whether the node had links when the call
    // began.
    const bool hasAny = node->attachFirst != nullptr;
    const bool input = attach->direction == AttachInput;
    const bool reserved = IsReservedCommodity(attach->commodity);
    const int32_t linkClass = VirtAttachLinkClass(Hdr(node));
    const int32_t classId = node->base.base.base.classId;
    auto addPartner = [&] {
        if (Attach* p = Partner(root, attach)) AddNodeAttachLink(node, p, linkClass);
    };
    // The reserved companion first; the rule refuses the attach when the model lacks it.
    auto addReserved = [&](const char* name, uint8_t direction) {
        Attach* r = ReservedAttach(root, name, direction);
        if (r) AddNodeAttachLink(node, r, ClassSALink);
        return r != nullptr;
    };
    switch (KindOf(node)) {
    case NodeKindProcess:
        // A Block may carry several links on one attach, while other process nodes refuse a second
        // one.
        if (classId != ClassBlock && FindNodeAttachLink(node, attach)) return nullptr;
        break;
    case NodeKindDemand:
        if (!input || hasAny) return nullptr;
        break;
    case NodeKindSupply:
        if (input || hasAny) return nullptr;
        break;
    case NodeKindTransit:
        if (hasAny) return nullptr;
        addPartner();
        break;
    case NodeKindController:
        if (FindNodeAttachLink(node, attach)) return nullptr;
        addPartner();
        // Only the exact class Controller gets an allocation point here; other classes of this
        // kind get the link and its partner, and a log line.
        if (classId == ClassController) {
            if (HasSource(node)) AddAllocationPoint(root, node, attach);
        } else {
            LogPrintf("Not a qualifying ControllerSingle node %s for allocation.", node->name ? node->name : "");
        }
        break;
    case NodeKindControllerSingle:
        if (hasAny) return nullptr;
        addPartner();
        if (HasSource(node)) AddAllocationPoint(root, node, attach);
        break;
    case NodeKindStorage:
        // The reserved attach is looked up as part of the refusal test, ahead of any change, so a
        // model without it cannot leave the node with half of its links.
        if (hasAny || reserved || !ReservedAttach(root, "-Storage Level", AttachOutput)) return nullptr;
        addReserved("-Storage Level", AttachOutput);
        addPartner();
        break;
    case NodeKindBatch:
        if (hasAny || reserved || !ReservedAttach(root, "-Reserved Time", AttachInput)) return nullptr;
        addReserved("-Reserved Time", AttachInput);
        addPartner();
        break;
    case NodeKindResource:
        if (input || hasAny || reserved || !ReservedAttach(root, "-Reserved Time", AttachOutput)) return nullptr;
        addReserved("-Reserved Time", AttachOutput);
        break;
    case NodeKindPromotion:
        if (!input || hasAny || reserved || !ReservedAttach(root, "-Promotions", AttachInput)) return nullptr;
        addReserved("-Promotions", AttachInput);
        break;
    case NodeKindBlender:
        if (FindNodeAttachLink(node, attach)) return nullptr;
        // An output is limited to one link per commodity and is a plain AttachLink. Inputs go on
        // to the common return and get the node's own link class. The Separator below mirrors
        // this, with the limit on its inputs.
        if (!input) {
            if (HasLinkOnCommodity(node, attach->commodity, AttachOutput)) return nullptr;
            return AddNodeAttachLink(node, attach, ClassAttachLink);
        }
        break;
    case NodeKindSeparator:
        if (FindNodeAttachLink(node, attach)) return nullptr;
        if (input) {
            if (HasLinkOnCommodity(node, attach->commodity, AttachInput)) return nullptr;
            return AddNodeAttachLink(node, attach, ClassAttachLink);
        }
        break;
    default:
        break;
    }
    return AddNodeAttachLink(node, attach, linkClass);
}

// Removes one link together with what depends on it: border links on enclosing blocks, arcs, and
// the companions the node's kind added. It calls itself for border links and companions, so one
// call can empty the node's list, and a caller must not keep pointers to other links of the node
// across it. The graph must be the one holding the node, as it is passed on to the arc deletion.
void NodeAttachLinkDel(Graph* graph, Node* node, AttachLink* link) {
    // The border links standing for this link go first, with the arcs on them outside the block:
    // left behind they would hold the freed link as their inner one.
    if (Block* block = GetEnclosingBlock(node)) {
        // The border link belongs to the block, so its arcs lie in the graph around the block: the
        // next block's inner graph, or the block's own graph when nothing encloses it. The nested
        // call repeats this step for the next block outwards.
        Block* around = GetEnclosingBlock(&block->base);
        Graph* outer = around ? around->graph : GraphOfNode(&block->base);
        for (AttachLink* l = block->base.attachFirst; l;) {
            // Reading the successor first is enough here, because a Block has no companion rule
            // and the nested call removes just this one link from the block's list.
            auto* next = reinterpret_cast<AttachLink*>(NextOf(Hdr(l)));
            if (Hdr(l)->classId == ClassBALink && reinterpret_cast<BALink*>(l)->inner == link)
                NodeAttachLinkDel(outer, &block->base, l);
            l = next;
        }
    }
    MarkNodeChanged(node);
    const bool output = link->attach && link->attach->direction == AttachOutput;
    // The arcs on the link go with it; the successor is read first because the hook frees the arc.
    if (AttachHooks().deleteArc) {
        if (output) {
            for (Arc* a = node->outFirst; a;) {
                Arc* next = a->outNext;
                if (a->fromLink == link) AttachHooks().deleteArc(graph, a);
                a = next;
            }
        } else {
            for (Arc* a = node->inFirst; a;) {
                Arc* next = a->inNext;
                if (a->toLink == link) AttachHooks().deleteArc(graph, a);
                a = next;
            }
        }
    }
    // Unlinking before the companions are handled is what ends the recursion. When a Controller's
    // partner is deleted in turn, its search for this link finds nothing, and deleteFirst cannot
    // pick this link again.
    UnlinkLink(Slot(&node->attachFirst), Slot(&node->attachLast), Hdr(link));
    if (node->base.base.base.classId != ClassBlock) {
        auto deleteFirst = [&] {
            if (node->attachFirst) NodeAttachLinkDel(graph, node, node->attachFirst);
        };
        switch (KindOf(node)) {
        case NodeKindTransit:
        case NodeKindControllerSingle:
        case NodeKindResource:
            // Each nested call deletes the first remaining link under the same rule, so the whole
            // list goes. A ControllerSingle with an input, an output and an SALink loses all three
            // whichever is deleted first.
            deleteFirst();
            break;
        case NodeKindController:
            // Only the link on the partner attach goes along, since a Controller may hold links on
            // several commodities and the others must stay.
            if (link->attach) {
                Attach* partner = Partner(CurrentModelRoot(), link->attach);
                if (AttachLink* p = partner ? FindNodeAttachLink(node, partner) : nullptr)
                    NodeAttachLinkDel(graph, node, p);
            }
            break;
        case NodeKindStorage:
        case NodeKindBatch:
        case NodeKindPromotion:
            deleteFirst();
            deleteFirst();
            break;
        default:
            LogPrintf("Unhandled enum value in NodeAttachLinkDel() in Node");
            break;
        }
    } else if (Hdr(link)->classId == ClassBALink) {
        reinterpret_cast<BALink*>(link)->inner = nullptr;
    }
    // Cleared only now because the companion step above still needs the attach. The link no longer
    // refers to attach or node when it is freed.
    link->attach = nullptr;
    link->node = nullptr;
    LSDeleteObj(LSTable(), link, nullptr);
    // The unit the node had may belong to the commodity that just left it.
    UpdateNodeUom(*UOMManager::instance(), node);
}

bool RemoveNodeAttachPoints(Graph* graph, Node* node, Attach* attach) {
    bool removed = false;
    // The search starts again from the front after each deletion, because NodeAttachLinkDel may
    // also have freed companion links, including the next one. The loop is needed since a Block
    // can hold several links on one attach.
    while (AttachLink* link = FindNodeAttachLink(node, attach)) {
        NodeAttachLinkDel(graph, node, link);
        removed = true;
    }
    if (removed) MarkNodeChanged(node);
    return removed;
}

// Looks only at arcs in the node's own lists: outgoing ones for an output attach, incoming ones
// otherwise. Arcs that reach the node through a block's border are not counted, unlike in
// HasValidAttachPoints.
bool IsAttachUsedByArcs(Node* node, Attach* attach) {
    if (attach->direction == AttachOutput) {
        for (Arc* a = node->outFirst; a; a = a->outNext)
            if (a->fromLink && a->fromLink->attach == attach) return true;
    } else {
        for (Arc* a = node->inFirst; a; a = a->inNext)
            if (a->toLink && a->toLink->attach == attach) return true;
    }
    return false;
}

// Tells whether the node's links are connected as its class requires. A node without links is
// invalid, and a Block is valid as soon as it has one. Classes not named in the switch need arcs
// on every link, SALinks included.
bool HasValidAttachPoints(Node* node) {
    if (!node->attachFirst) return false;
    const int32_t classId = node->base.base.base.classId;
    if (classId == ClassBlock) return true;
    AttachLink* lastIn = nullptr;           // the last input that is not an SALink
    AttachLink* lastOut = nullptr;          // the last output that is not an SALink
    AttachLink* lastNotReserved = nullptr;  // the last link that is not an SALink
    bool all = true;
    // SALinks count only towards all, so the classes tested through lastIn, lastOut or
    // lastNotReserved stay valid when a reserved companion has no arc.
    for (LoadSave* l = Hdr(node->attachFirst); l; l = NextOf(l)) {
        auto* link = reinterpret_cast<AttachLink*>(l);
        const bool sa = l->classId == ClassSALink;
        if (!sa && link->attach->direction == AttachInput) lastIn = link;
        else if (!sa) lastOut = link;
        if (!sa) lastNotReserved = link;
        if (!AttachPointHasArcs(link)) all = false;
    }
    // An arc may reach the link through the borders of the blocks around the node.
    auto connected = [&](AttachLink* link) { return link && AttachPointHasArcs(link); };
    switch (classId) {
    case ClassStorage:
        return connected(lastIn) && connected(lastOut);
    case ClassStorageDemand: case ClassStorageCover: case ClassStorageCoverLocal:
        // These storage classes need only a connected input; an output link may be without arcs.
        return connected(lastIn);
    case ClassBatch: case ClassBlender:
        return connected(lastIn) && connected(lastOut);
    case ClassMachine: case ClassMachineDelta: case ClassCrew: case ClassTool:
        // One connected link of either direction is enough here, as long as it is not the reserved
        // companion.
        return connected(lastNotReserved);
    default:
        return all;
    }
}

// Asks only whether the commodity is reserved and does not look at the links the node already has.
// AddAllocationAttachPoint makes its own reserved test for Storage, Batch, Resource and Promotion
// but not for ControllerSingle, so for that kind this answer is the only one refusing a reserved
// commodity.
bool IsCommodityAllowedForNode(Node* node, Attach* attach) {
    switch (KindOf(node)) {
    case NodeKindControllerSingle: case NodeKindStorage: case NodeKindBatch: case NodeKindResource:
    case NodeKindPromotion:
        return !IsReservedCommodity(attach->commodity);
    default:
        return true;
    }
}

// Batch and Promotion also get a reserved companion but are answered by IsBatchOrPromotionKind, so
// the two functions never both return true.
bool IsReservedResourceKind(Node* node) {
    const int32_t k = KindOf(node);
    return k == NodeKindControllerSingle || k == NodeKindStorage || k == NodeKindResource;
}

bool IsBatchOrPromotionKind(Node* node) {
    const int32_t k = KindOf(node);
    return k == NodeKindBatch || k == NodeKindPromotion;
}

// Decides by class, not by kind as the functions above do. Any other class gives false and also
// writes a log line.
bool IsMultiAnyType(Node* node) {
    switch (node->base.base.base.classId) {
    case ClassProcess: case ClassBlender: case ClassSeparator:
        return true;
    default:
        LogPrintf("Unhandled enum value in IsMultiAnyType() in Node");
        return false;
    }
}
