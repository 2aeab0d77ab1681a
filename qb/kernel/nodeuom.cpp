// Units of measure of nodes and arcs: unit look-ups over attach points, the user's unit change
// with conversion, the storage-level unit propagation and the model-wide unit conversion walks.
#include "kernel/nodeuom.h"

#include <algorithm>
#include <cstring>

#include "console/graphmode.h"
#include "kernel/arcs.h"
#include "kernel/checks.h"
#include "kernel/commodities.h"
#include "kernel/conversion.h"
#include "kernel/methods.h"
#include "kernel/modelroot.h"
#include "kernel/nodeclasses.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "kernel/uom.h"
#include "kernel/walkers.h"

namespace {

// Compared byte for byte with the commodity's name, so a translated or respelled name would no
// longer be recognised as the storage level.
const char* const StorageLevelCommodity = "-Storage Level";

AttachLink* UomNextLink(const AttachLink* l) { return reinterpret_cast<AttachLink*>(l->base.next); }
// Gives null for a missing link, a missing attach point or an attach point without a commodity, so
// callers can pass the result of a search without testing it first.
Commodity* CommodityOf(const AttachLink* l) { return l && l->attach ? l->attach->commodity : nullptr; }
// A missing commodity counts as not reserved, which is why code looking for a real commodity also
// tests for null.
bool IsReserved(const Commodity* c) { return c && IsReservedCommodity(c); }
bool IsStorageLevel(const Commodity* c) { return c && c->name && std::strcmp(c->name, StorageLevelCommodity) == 0; }
// A link without an attach point is not an input and so falls on the output side wherever the two
// are told apart.
bool IsInput(const AttachLink* l) { return l->attach && l->attach->direction == 1; }
int32_t ClassOf(const void* o) { return static_cast<const LoadSave*>(o)->classId; }

// For these classes a unit change succeeds without doing anything. A Process still has units, but
// on its PALink links, so the walks below handle it separately.
bool HasNoUnit(int32_t id) { return id == ClassBlock || id == ClassProcess || id == ClassLimiter; }
// These nodes may only use a unit that the commodities on their links share, see
// GetCommonCommodityUOMs.
bool UsesCommonUnits(int32_t id) {
    return id == ClassController || id == ClassControllerSingle || id == ClassSeparator || id == ClassBlender;
}
// Guards the casts to Storage: the ids listed are those whose record begins with one.
bool IsStorageNode(int32_t id) {
    return id == ClassStorage || id == ClassStorageDemand || id == ClassStorageCover || id == ClassStorageCoverLocal;
}

// The link whose commodity governs a main-commodity node's unit: the first on a commodity that is
// not reserved, else the last link.
AttachLink* MainLink(const Node* node) {
    // Remembers the latest link as a fallback. With links on the storage level and then on Oil,
    // the Oil link is returned; with the storage level alone, that link is; null comes back only
    // for a node without links.
    AttachLink* last = nullptr;
    for (AttachLink* l = node->attachFirst; l; l = UomNextLink(l)) {
        if (CommodityOf(l) && !IsReserved(CommodityOf(l))) return l;
        last = l;
    }
    return last;
}

// The links through which a node is "on" a commodity in the conversion walks.
bool LinkCounts(const Node* node, const AttachLink* l) {
    // A blender is measured on its output and the separator and controllers on their input, so a
    // commodity found only on the other side must not convert the node.
    switch (ClassOf(node)) {
    case ClassBlender: return !IsInput(l);
    case ClassSeparator:
    case ClassController:
    case ClassControllerSingle: return IsInput(l);
    default: return true;
    }
}
bool NodeIsOn(const Node* node, const Commodity* c) {
    for (AttachLink* l = node->attachFirst; l; l = UomNextLink(l))
        if (CommodityOf(l) == c && LinkCounts(node, l)) return true;
    return false;
}

double Factor(UOMManager& m, Commodity* c, const char* unit) { return m.conversionFactor(c, unit ? unit : ""); }
// False also when the commodity has no table or the unit is null. Callers test this before they
// divide factors, so a ratio is formed only from units the table knows.
bool Lists(UOMManager& m, Commodity* c, const char* unit) {
    UOMConversionTable* t = m.conversionTable(c);
    return t && unit && t->lists(unit);
}

void ScaleNode(Node* node, double r) {
    // A ratio of 1 changes nothing, and a class without the scaling method is skipped instead of
    // being called through an empty slot.
    if (r != 1.0 && LSHasMethod(LSTable(), ClassOf(node), SlotScaleUom)) VirtScaleUom(&node->base.base.base, -1, r);
}

// The arcs at the link's attach point, followed across block borders: an arc that crosses a
// border sits on the block's link that stands for this one, and it belongs to the point all the same.
void CollectArc(void* list, Arc* arc) { static_cast<std::vector<Arc*>*>(list)->push_back(arc); }
std::vector<Arc*> ArcsThroughLink(const AttachLink* link) {
    // The arcs are gathered before any is changed, so callers can set units and scale while
    // looping over their own list. A null link gives an empty list.
    std::vector<Arc*> arcs;
    if (link) ForEachArcThroughAttachPoint(const_cast<AttachLink*>(link), CollectArc, &arcs);
    return arcs;
}

bool Contains(const std::vector<std::string>& list, const char* unit) {
    // An exact comparison that respects case; a null unit is never in the list.
    return unit && std::find(list.begin(), list.end(), unit) != list.end();
}

}  // namespace

std::string GetAttachArcsUOM(const AttachLink* link) {
    std::string unit;
    // Two arcs in Box give Box; one in Box and one in Each give DefaultUomName, and so does a link
    // without arcs. An arc with no unit counts as empty text and thus differs from any named unit.
    bool any = false, differ = false;
    for (Arc* a : ArcsThroughLink(link)) {
        std::string u = a->uom ? a->uom : "";
        if (!any) unit = u;
        else if (u != unit) differ = true;
        any = true;
    }
    return any && !differ ? unit : DefaultUomName;
}

std::vector<std::string> GetCommonCommodityUOMs(const Node* node) {
    UOMManager* m = UOMManager::instance();
    std::vector<std::string> common;
    const AttachLink* first = node->attachFirst;
    while (first && (!CommodityOf(first) || IsReserved(CommodityOf(first)))) first = UomNextLink(first);
    // Starts from the names of the first link with a real commodity and strikes out those the
    // later links lack, keeping the order. {Each, Box, Pallet} against {Box, Each} leaves {Each,
    // Box}.
    if (first) {
        common = m->commodityUomNames(CommodityOf(first), false);
        for (const AttachLink* l = first; l; l = UomNextLink(l)) {
            std::vector<std::string> names = m->commodityUomNames(CommodityOf(l), false);
            std::erase_if(common, [&](const std::string& u) { return !Contains(names, u.c_str()); });
        }
    }
    // The list is never empty, so UpdateNodeUom can take front() without a test.
    if (common.empty()) common.push_back(DefaultUomName);
    return common;
}

void SetNodeUom(UOMManager&, Node* node, const char* unit) {
    // A node whose first link is on the storage level takes its unit from the arcs there, and the
    // unit passed in is ignored. Change the arcs first, then call this.
    if (node->attachFirst && IsStorageLevel(CommodityOf(node->attachFirst)))
        LSSetString(&node->uom, GetAttachArcsUOM(node->attachFirst).c_str());
    else
        LSSetString(&node->uom, unit);
    SetDocumentModified(true);
}

void SetStorageLevelUom(UOMManager& manager, Node* node, const char* unit) {
    auto* storage = reinterpret_cast<Storage*>(node);
    // Takes the spelling the manager knows; a name it does not find is used as given.
    std::string found = manager.findUomName(unit ? unit : "");
    const char* newUnit = found.empty() ? unit : found.c_str();
    // An unchanged unit ends here, before any arc or neighbour is touched.
    if (newUnit && storage->storageLevelUom && std::strcmp(newUnit, storage->storageLevelUom) == 0) return;
    double r = 1.0;
    AttachLink* main = MainLink(node);
    // The level commodity is measured by the main commodity's table. If that table lacks the old
    // or the new unit, r stays 1 and the units are relabelled without scaling.
    if (main && Lists(manager, CommodityOf(main), storage->storageLevelUom) && Lists(manager, CommodityOf(main), newUnit))
        r = Factor(manager, CommodityOf(main), storage->storageLevelUom) / Factor(manager, CommodityOf(main), newUnit);
    AttachLink* levelLink = nullptr;
    // Stops at the first output on the storage level. UomChangeReach looks at every such link, so
    // it covers at least what is changed here.
    for (AttachLink* l = node->attachFirst; l && !levelLink; l = UomNextLink(l))
        if (!IsInput(l) && IsStorageLevel(CommodityOf(l))) levelLink = l;
    // Without such an output nothing is written, storageLevelUom included.
    if (!levelLink) return;
    // Blocks only regroup the drawing: the ends are the real nodes inside them, never a Block.
    // The arcs and their ends take the unit as the model spells it, as the level itself does: a
    // unit named in another case would leave them on a spelling no unit has.
    for (Arc* arc : ArcsThroughLink(levelLink)) {
        if (r != 1.0) ScaleArcUom(arc, r);
        LSSetString(&arc->uom, newUnit);
        AttachLink* to = arc->toLink ? InnermostLink(arc->toLink) : nullptr;
        Node* t = to ? to->node : nullptr;
        // An arc with a loose end has received its new unit by now; only the steps on the node
        // behind it are skipped.
        if (!t) continue;
        // Has to follow the change of the arc's unit, because it reads the units of all arcs at
        // that point. If another arc there has a different unit, the node gets DefaultUomName.
        LSSetString(&t->uom, GetAttachArcsUOM(to).c_str());
        ScaleNode(t, r);
        // A Monitor ends the chain, so arcs leaving it keep their unit.
        if (ClassOf(t) == ClassMonitor) continue;
        std::vector<Arc*> onward;
        ForEachOutArcThroughBlocks(t, CollectArc, &onward);
        for (Arc* next : onward) {
            // Only arcs that carry the level further are converted; what the node sends on in
            // other commodities is not measured in this unit.
            if (!IsStorageLevel(next->commodity)) continue;
            if (r != 1.0) ScaleArcUom(next, r);
            LSSetString(&next->uom, newUnit);
            Node* end = GetArcToNode(next);
            if (!end) continue;
            LSSetString(&end->uom, newUnit);
            ScaleNode(end, r);
        }
    }
    // Written after the ratio was taken, since that needs the old unit. The storage node itself is
    // not scaled here; ChangeObjUom does that before it calls.
    LSSetString(&storage->storageLevelUom, newUnit);
}

bool ChangeObjUom(UOMManager& manager, LoadSave* object, const char* unit, bool storageLevel) {
    if (!unit) return false;
    if (object->classId == ClassArc) {
        auto* arc = reinterpret_cast<Arc*>(object);
        if (!Lists(manager, arc->commodity, unit)) return false;
        // Current unit over new unit, so it must be taken before the new one is stored. Both come
        // from the table of the arc's own commodity.
        double r = Factor(manager, arc->commodity, arc->uom) / Factor(manager, arc->commodity, unit);
        if (r != 1.0) ScaleArcUom(arc, r);
        LSSetString(&arc->uom, unit);
        SetDocumentModified(true);
        return true;
    }
    auto* node = reinterpret_cast<Node*>(object);
    const int32_t id = object->classId;
    // True here means nothing to refuse, not that something changed.
    if (HasNoUnit(id)) return true;
    if (storageLevel && !IsStorageNode(id)) return false;
    if (UsesCommonUnits(id)) {
        // The unit has to suit all the linked commodities, not just one. The node is then
        // relabelled without scaling, as no single commodity's table governs it.
        if (!Contains(GetCommonCommodityUOMs(node), unit)) return false;
        if (storageLevel) SetStorageLevelUom(manager, node, unit);
        else LSSetString(&node->uom, unit);
        SetDocumentModified(true);
        return true;
    }
    AttachLink* governing = nullptr;
    if (storageLevel) {
        // For the storage level the governing link is the first on a reserved commodity; for the
        // node's own unit it is the main link.
        for (AttachLink* l = node->attachFirst; l && !governing; l = UomNextLink(l))
            if (IsReserved(CommodityOf(l))) governing = l;
    } else {
        governing = MainLink(node);
    }
    if (!governing) return false;
    Commodity* c = CommodityOf(governing);
    if (!storageLevel && !Lists(manager, c, unit)) return false;
    const char* current = storageLevel ? reinterpret_cast<Storage*>(node)->storageLevelUom : node->uom;
    // Scale first, store second: the ratio reads the current unit, which the calls below
    // overwrite.
    ScaleNode(node, Factor(manager, c, current) / Factor(manager, c, unit));
    if (storageLevel) SetStorageLevelUom(manager, node, unit);
    else SetNodeUom(manager, node, unit);
    SetDocumentModified(true);
    return true;
}

// Lists what ChangeObjUom may touch, the object itself first, then its links and, for a storage,
// the chain along its level arcs. The walk repeats that of SetStorageLevelUom, so a change to
// which objects that method reaches has to be made here as well.
std::vector<LoadSave*> UomChangeReach(LoadSave* object) {
    std::vector<LoadSave*> reach;
    const auto add = [&reach](void* o) {
        auto* header = static_cast<LoadSave*>(o);
        // Keeps the first occurrence of each object and drops nulls, so the loops below can add
        // freely even when two arcs end at the same node.
        if (header != nullptr && std::find(reach.begin(), reach.end(), header) == reach.end()) reach.push_back(header);
    };
    add(object);
    // A null object gives an empty list; an arc reaches no further than itself.
    if (object == nullptr || object->classId == ClassArc) return reach;
    auto* node = reinterpret_cast<Node*>(object);
    for (AttachLink* l = node->attachFirst; l; l = UomNextLink(l)) add(l);
    if (!IsStorageNode(object->classId)) return reach;
    // As SetStorageLevelUom walks a storage level's arcs, over every level link.
    for (AttachLink* l = node->attachFirst; l; l = UomNextLink(l)) {
        if (IsInput(l) || !IsStorageLevel(CommodityOf(l))) continue;
        for (Arc* arc : ArcsThroughLink(l)) {
            add(arc);
            AttachLink* to = arc->toLink ? InnermostLink(arc->toLink) : nullptr;
            Node* t = to ? to->node : nullptr;
            if (!t) continue;
            add(t);
            if (ClassOf(t) == ClassMonitor) continue;
            std::vector<Arc*> onward;
            ForEachOutArcThroughBlocks(t, CollectArc, &onward);
            for (Arc* next : onward) {
                if (!IsStorageLevel(next->commodity)) continue;
                add(next);
                add(GetArcToNode(next));
            }
        }
    }
    return reach;
}

void UpdateNodeUom(UOMManager& manager, Node* node) {
    if (!node || HasNoUnit(ClassOf(node))) return;
    if (UsesCommonUnits(ClassOf(node))) {
        std::vector<std::string> common = GetCommonCommodityUOMs(node);
        // Keeps a unit that is still valid, otherwise takes the first shared one. Only the label
        // changes; no quantity is scaled.
        if (!Contains(common, node->uom)) LSSetString(&node->uom, common.front().c_str());
        return;
    }
    if (!node->attachFirst) {
        LSSetString(&node->uom, DefaultUomName);
        return;
    }
    // Tested before the main commodity, because a node whose first link is on the storage level
    // follows its arcs instead of a commodity's table.
    if (IsStorageLevel(CommodityOf(node->attachFirst))) {
        std::string shared = GetAttachArcsUOM(node->attachFirst);
        if (!node->uom || shared != node->uom) LSSetString(&node->uom, shared.c_str());
        return;
    }
    Commodity* c = CommodityOf(MainLink(node));
    std::vector<std::string> units = manager.commodityUomNames(c, false);
    std::string base = manager.baseUom(c);
    // A unit the commodity does not list gives way to its base unit, without scaling, since there
    // is no factor to convert from.
    if (!Contains(units, node->uom)) LSSetString(&node->uom, base.c_str());
    if (IsStorageNode(ClassOf(node)) && !Contains(units, reinterpret_cast<Storage*>(node)->storageLevelUom))
        SetStorageLevelUom(manager, node, base.c_str());
}

double GetObjUomFactor(LoadSave* object, const char* unit) {
    // 1.0 is the answer wherever no conversion applies: null input, no unit, no commodity, or a
    // unit the commodity's table lacks. Callers cannot tell this from two equal units.
    if (!object || !unit) return 1.0;
    UOMManager& manager = *UOMManager::instance();
    const char* own = nullptr;
    Commodity* commodity = nullptr;
    const int32_t id = object->classId;
    if (id == ClassArc) {
        auto* arc = reinterpret_cast<Arc*>(object);
        own = arc->uom;
        commodity = arc->commodity;
    } else if (id == ClassPALink) {
        auto* link = reinterpret_cast<PALink*>(object);
        own = link->uom;
        commodity = CommodityOf(reinterpret_cast<AttachLink*>(link));
    } else if (IsNodeClass(id)) {
        auto* node = reinterpret_cast<Node*>(object);
        own = node->uom;
        AttachLink* governing = nullptr;
        if (id == ClassSeparator || id == ClassBlender) {
            // The loop runs to the end, so the last matching link governs: the last input for a
            // separator, the last output for a blender.
            for (AttachLink* l = node->attachFirst; l; l = UomNextLink(l))
                if (IsInput(l) == (id == ClassSeparator)) governing = l;
        } else {
            governing = MainLink(node);
        }
        commodity = CommodityOf(governing);
    }
    if (!own || !commodity || !Lists(manager, commodity, own)) return 1.0;
    // Looks up the model's spelling first, since the table test that follows has to find the name;
    // an unknown name goes on as typed and fails that test.
    std::string stored = manager.findUomName(unit);
    if (stored.empty()) stored = unit;
    if (!Lists(manager, commodity, stored.c_str())) return 1.0;
    // The base units in one of the object's unit over those in one of the named unit, as a unit
    // change by its commodity's table scales (ChangeObjUom): with Each (1, 1) and Box (12, 1), that
    // is 12 Box to 1 Each, an object in Box gets 1/12 towards Each.
    return Factor(manager, commodity, own) / Factor(manager, commodity, stored.c_str());
}

// ---- The conversion walks.

namespace {

// Calls fn(object) for every node and arc of the current model.
template <typename Fn>
void WalkModel(Fn fn) {
    Root* root = CurrentModelRoot();
    if (!root) return;
    // Bridges a lambda with captures to the walker's plain function pointer: the object passed
    // along holds the address of fn. Both live on this stack frame, which is enough because they
    // are used only during the call below.
    struct Thunk {
        Fn* fn;
        static int call(void* self, void* object) {
            (*static_cast<Thunk*>(self)->fn)(static_cast<LoadSave*>(object));
            return 0;
        }
    } thunk{&fn};
    ForEachNodeAndArc(root->topGraph, Thunk::call, &thunk);
}

// The deletion ratio of one object's unit on a commodity whose table lists the deleted unit D:
// to the base B (unit D, B not D) or to "Default_UOM" (D the base). False when nothing changes.
bool DeletionRatio(UOMManager& m, Commodity* c, const char* unit, double& r, std::string& newUnit) {
    const std::string& d = m.deletingUom;
    // A null deletingFromCommodity means the unit goes away for every commodity, so the filter
    // applies only when one is named.
    if (m.deletingFromCommodity != nullptr && c != m.deletingFromCommodity) return false;
    if (!Lists(m, c, d.c_str())) return false;
    std::string b = m.baseUom(c);
    // A unit other than the base is deleted: only objects that use it change. With a factor of
    // 1/12 for it and 1 for the base, r is 1/12 and the object moves to the base unit.
    if (b != d && unit && d == unit) {
        r = Factor(m, c, d.c_str()) / Factor(m, c, b.c_str());
        newUnit = b;
        return true;
    }
    // The base itself is deleted: every object on the commodity changes, whatever its unit. One
    // whose unit has the factor 1/12 is scaled by 1/12 and then carries the default unit.
    if (b == d) {
        r = Factor(m, c, unit);
        newUnit = DefaultUomName;
        return true;
    }
    return false;
}


}  // namespace

// Has to run while the deleted unit is still in the conversion tables, because both the test and
// the ratio look it up there.
void ConvertObjUomForDeletion(UOMManager& manager) {
    WalkModel([&](LoadSave* o) {
        double r = 1.0;
        std::string to;
        if (o->classId == ClassArc) {
            auto* arc = reinterpret_cast<Arc*>(o);
            if (!DeletionRatio(manager, arc->commodity, arc->uom, r, to)) return;
            if (r != 1.0) ScaleArcUom(arc, r);
            LSSetString(&arc->uom, to.c_str());
            return;
        }
        auto* node = reinterpret_cast<Node*>(o);
        const int32_t id = o->classId;
        if (id == ClassBlock || id == ClassLimiter) return;
        if (id == ClassProcess) {
            for (AttachLink* l = node->attachFirst; l; l = UomNextLink(l)) {
                if (l->base.base.classId != ClassPALink) continue;
                auto* link = reinterpret_cast<PALink*>(l);
                // Each link is judged by its own commodity and unit, so one that needs no change
                // must not end the loop for the rest.
                if (!DeletionRatio(manager, CommodityOf(l), link->uom, r, to)) continue;
                if (r != 1.0) VirtScaleUom(&l->base.base, -1, r);
                LSSetString(&link->uom, to.c_str());
            }
            return;
        }
        if (id == ClassController || id == ClassControllerSingle) {
            if (manager.deletingFromCommodity != nullptr && !NodeIsOn(node, manager.deletingFromCommodity)) return;
            // Controllers are reset to the default unit without scaling, as they have no single
            // governing commodity.
            if (node->uom && manager.deletingUom == node->uom) LSSetString(&node->uom, DefaultUomName);
            return;
        }
        for (AttachLink* l = node->attachFirst; l; l = UomNextLink(l)) {
            // The first counting link that yields a ratio decides, and the return below ends the
            // search. Going on would scale the node a second time for another link.
            if (!LinkCounts(node, l) || !DeletionRatio(manager, CommodityOf(l), node->uom, r, to)) continue;
            ScaleNode(node, r);
            if (id == ClassBlender || id == ClassSeparator) LSSetString(&node->uom, to.c_str());
            else SetNodeUom(manager, node, to.c_str());
            return;
        }
    });
}

void RenameObjUom(UOMManager& manager) {
    // Copies, so the names stay the same for the whole walk. Only labels change here: a renamed
    // unit keeps its factor, so nothing is scaled.
    const std::string from = manager.renamedUom;
    const std::string to = manager.newUomName;
    auto rename = [&](char** slot) {
        if (*slot && from == *slot) LSSetString(slot, to.c_str());
    };
    WalkModel([&](LoadSave* o) {
        if (o->classId == ClassArc) {
            rename(&reinterpret_cast<Arc*>(o)->uom);
            return;
        }
        auto* node = reinterpret_cast<Node*>(o);
        if (o->classId == ClassProcess) {
            // The links are renamed in place of the node, and this has to come before the
            // HasNoUnit test, which would turn a Process away.
            for (AttachLink* l = node->attachFirst; l; l = UomNextLink(l))
                if (l->base.base.classId == ClassPALink) rename(&reinterpret_cast<PALink*>(l)->uom);
            return;
        }
        if (HasNoUnit(o->classId)) return;
        rename(&node->uom);
        if (IsStorageNode(o->classId)) rename(&reinterpret_cast<Storage*>(node)->storageLevelUom);
    });
}

void ConvertObjUomForNewTable(UOMManager& manager, const std::string& newBaseUom) {
    const UomRatioMap* map = manager.pendingRatios;
    if (!map) return;
    auto ratio = [&](const char* unit, bool& removed) {
        // Cleared on each call, so a unit missing from the map returns 1.0 and does not inherit
        // the flag from the previous link.
        removed = false;
        auto it = unit ? map->ratios.find(unit) : map->ratios.end();
        if (it == map->ratios.end()) return 1.0;
        removed = it->second.second;
        return it->second.first;
    };
    WalkModel([&](LoadSave* o) {
        bool removed = false;
        if (o->classId == ClassArc) {
            auto* arc = reinterpret_cast<Arc*>(o);
            if (arc->commodity != map->commodity) return;
            // Looks up the old unit and sets removed, so it has to come before the label changes.
            // A unit that survives in the new table may be scaled but keeps its name.
            double r = ratio(arc->uom, removed);
            if (r != 1.0) ScaleArcUom(arc, r);
            if (removed) LSSetString(&arc->uom, newBaseUom.c_str());
            return;
        }
        auto* node = reinterpret_cast<Node*>(o);
        if (o->classId == ClassBlock || o->classId == ClassLimiter) return;
        if (o->classId == ClassProcess) {
            for (AttachLink* l = node->attachFirst; l; l = UomNextLink(l)) {
                if (l->base.base.classId != ClassPALink || CommodityOf(l) != map->commodity) continue;
                auto* link = reinterpret_cast<PALink*>(l);
                double r = ratio(link->uom, removed);
                if (r != 1.0) VirtScaleUom(&l->base.base, -1, r);
                if (removed) LSSetString(&link->uom, newBaseUom.c_str());
            }
            return;
        }
        if (!NodeIsOn(node, map->commodity)) return;
        // The call inside also sets removed, which the next line reads, so these two cannot change
        // places.
        ScaleNode(node, ratio(node->uom, removed));
        if (removed) SetNodeUom(manager, node, newBaseUom.c_str());
    });
}

void AdoptNewBaseUom(UOMManager& manager) {
    Commodity* c = manager.commodityLeavingDefault;
    if (!c) return;
    const std::string base = manager.baseUom(c);
    // Matches the default unit alone. Objects that already have a unit of their own are left as
    // they are, and nothing in this walk is scaled.
    auto isDefault = [](const char* u) { return u && std::strcmp(u, DefaultUomName) == 0; };
    WalkModel([&](LoadSave* o) {
        if (o->classId == ClassArc) {
            auto* arc = reinterpret_cast<Arc*>(o);
            if (arc->commodity == c && isDefault(arc->uom)) LSSetString(&arc->uom, base.c_str());
            return;
        }
        auto* node = reinterpret_cast<Node*>(o);
        const int32_t id = o->classId;
        if (id == ClassBlock || id == ClassLimiter) return;
        if (id == ClassProcess) {
            for (AttachLink* l = node->attachFirst; l; l = UomNextLink(l)) {
                if (l->base.base.classId != ClassPALink || CommodityOf(l) != c) continue;
                auto* link = reinterpret_cast<PALink*>(l);
                if (isDefault(link->uom)) LSSetString(&link->uom, base.c_str());
            }
            return;
        }
        if (!isDefault(node->uom)) return;
        bool onC = false;
        // Looks at links in either direction, unlike NodeIsOn, so a blender with the commodity
        // only on an input is considered too.
        for (AttachLink* l = node->attachFirst; l; l = UomNextLink(l)) onC = onC || CommodityOf(l) == c;
        if (!onC) return;
        if (UsesCommonUnits(id)) {
            // The default stays while it is still among the shared units. That includes linked
            // commodities with nothing in common, where the list holds just the default.
            if (!Contains(GetCommonCommodityUOMs(node), DefaultUomName)) LSSetString(&node->uom, base.c_str());
            return;
        }
        SetNodeUom(manager, node, base.c_str());
        // A storage needs its level unit and the level arcs leaving it changed along with its own
        // unit, so that all three agree.
        if (IsStorageNode(id)) {
            auto* storage = reinterpret_cast<Storage*>(node);
            LSSetString(&storage->storageLevelUom, base.c_str());
            for (Arc* a = node->outFirst; a; a = a->outNext)
                if (IsStorageLevel(a->commodity)) LSSetString(&a->uom, storage->storageLevelUom);
        }
    });
}
