// Commodities: the root's commodity list and index (keyed by Commodity Id, else Name), the
// reserved commodities, deletion with the nodes left without a commodity, and renaming.
#include "kernel/commodities.h"
#include "kernel/kernelutil_int.h"
#include "kernel/sets.h"
#include "kernel/views.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "console/graphmode.h"
#include "console/skiplist.h"
#include "kernel/attach.h"
#include "kernel/create.h"
#include "kernel/ls_int.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/uom.h"
#include "kernel/walkers.h"

namespace {


const char* const ReservedNames[] = {"-Storage Level", "-Reserved Time", "-Promotions"};

bool NonEmpty(const char* s) { return s && *s; }

const char* KeyOf(const Commodity* c) { return NonEmpty(c->commodityId) ? c->commodityId : c->name; }

void CreateNamed(Root* root, const char* name) {
    auto* c = CreateObjectAs<Commodity>(ClassCommodity);
    c->name = LSCopyString(name);
    c->description = LSCopyString(name);
    c->family = LSCopyString(name);
    AddCommodity(root, c);
}

// A node whose links are gone, or that holds only reserved commodities, carries no commodity.
bool LeftWithoutCommodity(Node* node) {
    for (LoadSave* l = Hdr(node->attachFirst); l; l = NextOf(l)) {
        auto* link = reinterpret_cast<AttachLink*>(l);
        if (link->attach && !IsReservedCommodity(link->attach->commodity)) return false;
    }
    return true;
}

void RemoveFromNode(Graph* graph, Node* node, Attach* attach, bool deleteEmptied) {
    if (node->base.base.base.classId == ClassBlock)
        RemoveAttachFromNodes(reinterpret_cast<Block*>(node)->graph, attach, true);
    if (RemoveNodeAttachPoints(graph, node, attach) && deleteEmptied && LeftWithoutCommodity(node) &&
        AttachHooks().deleteNode)
        AttachHooks().deleteNode(graph, node);
}

}  // namespace

void EnsureCommodityIndexes(Root* root) {
    if (!root->commodityIndex) {
        root->commodityIndex = SkipListCreate();
        for (LoadSave* c = Hdr(root->commodityFirst); c; c = NextOf(c)) {
            auto* commodity = reinterpret_cast<Commodity*>(c);
            SkipListInsert(root->commodityIndex, KeyOf(commodity), reinterpret_cast<intptr_t>(commodity));
        }
    }
    EnsureAttachIndex(root);
}

bool AddCommodity(Root* root, Commodity* commodity) {
    EnsureCommodityIndexes(root);
    commodity->base.base.base.walk |= LSWalkIndexed;
    PushFrontLink(Slot(&root->commodityFirst), Slot(&root->commodityLast), Hdr(commodity));
    if (!commodity->description) commodity->description = LSCopyString("");
    if (!commodity->family) commodity->family = LSCopyString("");
    if (!commodity->uomTable) commodity->uomTable = new UOMConversionTable;
    CreateAttach(root, commodity, AttachInput);
    CreateAttach(root, commodity, AttachOutput);
    return SkipListInsert(root->commodityIndex, KeyOf(commodity), reinterpret_cast<intptr_t>(commodity));
}

Commodity* FindCommodityIn(Root* root, const char* name, const char* commodityId) {
    if (!root) return nullptr;
    const char* key = NonEmpty(commodityId) ? commodityId : name;
    if (!key) return nullptr;
    EnsureCommodityIndexes(root);
    return reinterpret_cast<Commodity*>(SkipListFind(root->commodityIndex, key));
}

Commodity* FindCommodity(const char* name, const char* commodityId) {
    return FindCommodityIn(CurrentModelRoot(), name, commodityId);
}

bool IsCommodityAttached(Commodity* commodity) {
    Root* root = CurrentModelRoot();
    if (!root || !commodity) return false;
    struct Ctx { Commodity* c; bool found; } ctx{commodity, false};
    ForEachNode(root->topGraph, [](void* p, void* o) {
        auto* x = static_cast<Ctx*>(p);
        for (LoadSave* l = Hdr(static_cast<Node*>(o)->attachFirst); l && !x->found; l = NextOf(l)) {
            auto* link = reinterpret_cast<AttachLink*>(l);
            if (link->attach && link->attach->commodity == x->c) x->found = true;
        }
        return 0;
    }, &ctx);
    return ctx.found;
}

bool IsReservedCommodityName(const char* name) {
    if (!name) return false;
    for (const char* r : ReservedNames)
        if (std::strcmp(name, r) == 0) return true;
    return false;
}

bool IsReservedCommodity(const Commodity* commodity) { return commodity && IsReservedCommodityName(commodity->name); }

void CreateReservedCommodities(Root* root) {
    for (const char* name : ReservedNames) CreateNamed(root, name);
}

void CreateAllocatedCommodity(Root* root) { CreateNamed(root, "-Allocated"); }

void RemoveAttachFromNodes(Graph* graph, Attach* attach, bool deleteEmptied) {
    if (!graph) return;
    for (LoadSave* n = Hdr(graph->firstNode); n;) {
        LoadSave* next = NextOf(n);
        RemoveFromNode(graph, reinterpret_cast<Node*>(n), attach, deleteEmptied);
        n = next;
    }
}

namespace {

// The units whose usage records hold the commodity under the name (and its id, when it has one).
std::vector<std::string> UnitsRecordedFor(const std::string& name, const std::string& id) {
    UOMManager* units = UOMManager::instance();
    std::vector<std::string> used;
    for (const std::string& unit : units->uomNames(true)) {
        const std::vector<UomUsage>* records = units->usages(unit);
        if (!records) continue;
        // Only the units this commodity is recorded for: removeUsage drops every record of the name.
        if (std::any_of(records->begin(), records->end(), [&](const UomUsage& r) {
                return id.empty() ? r.first == name && r.second.empty() : r.second == id;
            }))
            used.push_back(unit);
    }
    return used;
}

void DropUnitUsages(const Commodity* commodity) {
    const std::string name = commodity->name ? commodity->name : "";
    const std::string id = commodity->commodityId ? commodity->commodityId : "";
    for (const std::string& unit : UnitsRecordedFor(name, id)) UOMManager::instance()->removeUsage(name, id, unit);
}

}  // namespace

void DeleteCommodity(Root* root, Commodity* commodity) {
    if (!root || !commodity || IsReservedCommodity(commodity)) return;
    EnsureCommodityIndexes(root);
    // Every block is open while the attach links go, so border links follow; the view comes back.
    SaveViewAndUnblockAll(root);
    for (uint8_t direction : {uint8_t(AttachInput), uint8_t(AttachOutput)}) {
        Attach* attach = FindAttach(root, commodity, direction);
        if (!attach) continue;
        RemoveAttachFromNodes(root->topGraph, attach, true);
        DeleteAttach(root, attach);
    }
    RestoreSavedView(root);
    // A block whose nodes all went could not close again: it goes with its set and tree entry.
    for (Set* set = root->setFirst; set;) {
        Set* next = reinterpret_cast<Set*>(set->base.base.next);
        if (set->kind == StructuralSet && set->block && IsSetEmpty(root, set)) DeleteSet(root, set);
        set = next;
    }
    SkipListRemove(root->commodityIndex, KeyOf(commodity));
    // The unit manager's records of the commodity go with it: the unit usage dialog would list a
    // commodity that is gone, and a later commodity of its name would count as a user. Every unit is
    // looked at, since a table replaced by one on "Default_UOM" keeps its units' records. The
    // records are the current model's.
    if (root == CurrentModelRoot()) DropUnitUsages(commodity);
    delete commodity->uomTable;
    commodity->uomTable = nullptr;
    UnlinkLink(Slot(&root->commodityFirst), Slot(&root->commodityLast), Hdr(commodity));
    commodity->base.base.base.walk &= static_cast<uint8_t>(~LSWalkIndexed);
    LSDeleteObj(LSTable(), commodity, nullptr);
}

bool RenameCommodity(Commodity* commodity, const char* newName, const char* commodityId) {
    Root* root = CurrentModelRoot();
    if (!root || !commodity || !newName) return false;
    EnsureCommodityIndexes(root);
    // A commodity given a reserved name would count as the model's own from then on: it could
    // never be deleted or renamed again, and the storage and resource nodes find only the original.
    if (IsReservedCommodity(commodity) || IsReservedCommodityName(newName)) return false;
    const char* key = NonEmpty(commodityId) ? commodityId : newName;
    auto* holder = reinterpret_cast<Commodity*>(SkipListFind(root->commodityIndex, key));
    if (holder && holder != commodity) return false;
    SkipListRemove(root->commodityIndex, KeyOf(commodity));
    char* oldName = commodity->name;
    commodity->name = LSCopyString(newName);
    for (uint8_t direction : {uint8_t(AttachInput), uint8_t(AttachOutput)}) {
        // Found by the old name: the index is keyed by the attach's own name string.
        char* current = commodity->name;
        commodity->name = oldName;
        Attach* attach = FindAttach(root, commodity, direction);
        commodity->name = current;
        if (!attach) continue;
        SkipListRemove(root->attachIndex, attach->name);
        LSSetString(&attach->name, ComposeAttachName(commodity, direction).c_str());
        SkipListInsert(root->attachIndex, attach->name, reinterpret_cast<intptr_t>(attach));
    }
    // The unit manager's records name the commodity: under the old name the unit usage dialog would
    // list an empty row for it, and a later commodity of that name would count as a user.
    const std::string before = oldName ? oldName : "", id = commodity->commodityId ? commodity->commodityId : "";
    UOMManager* units = UOMManager::instance();
    for (const std::string& unit : UnitsRecordedFor(before, id)) {
        units->removeUsage(before, id, unit);
        units->addUsage(commodity->name, id, unit);
    }
    LSFreeString(oldName);
    SetDocumentModified(true);
    SkipListInsert(root->commodityIndex, KeyOf(commodity), reinterpret_cast<intptr_t>(commodity));
    return true;
}

std::string BuildSearchMask(Commodity* commodity) {
    if (!commodity) return std::string();
    if (!commodity->description) commodity->description = LSCopyString("");
    if (!commodity->family) commodity->family = LSCopyString("");
    std::string mask = commodity->name ? commodity->name : "";
    mask += " : ";
    mask += commodity->description;
    mask += " : ";
    mask += commodity->family;
    return mask;
}
