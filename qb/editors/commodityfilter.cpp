/*
 * Turns a choice of commodities into selection flags on the model, then opens the blocks that the
 * arcs of those commodities touch. SelectCommoditiesByNameAndId sets the flags and
 * ApplyCommodityFilter reads them back through the arcs, so the selection has to come first. The
 * opened blocks are recorded in a model set that g_filterSet points to, and the remaining
 * functions hand out, extend or drop that set.
 */
#include "editors/commodityfilter.h"

#include "display/gdcore.h"
#include "display/gdisplay.h"
#include "kernel/arcs.h"
#include "kernel/classids.h"
#include "kernel/commodities.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/records.h"
#include "kernel/sets.h"
#include "kernel/walkers.h"

#include <algorithm>

namespace {

const char kFilteredBlocks[] = "All blocks that contain the filterd commodity";

// Points into the model's own list of sets, so it can outlive its target. SetStillHolds tells
// whether the model still has the set.
Set* g_filterSet = nullptr;

Commodity* NextCommodityOf(Commodity* c)
{
    return reinterpret_cast<Commodity*>(reinterpret_cast<Link*>(c)->next);
}

bool IsBlock(const Node* node)
{
    return node && reinterpret_cast<const LoadSave*>(node)->classId == ClassBlock;
}

// Arc visitor for ForEachArc: context is the vector to fill. Arcs without a commodity are skipped,
// and the return value is 0 whether or not the arc was taken.
int CollectSelectedArc(void* context, void* object)
{
    auto* arc = static_cast<Arc*>(object);
    if (arc->commodity != nullptr && (arc->commodity->base.flags & ObjFlagSelected))
        static_cast<std::vector<Arc*>*>(context)->push_back(arc);
    return 0;
}

// The block an arc end stands for: the node itself when it is a block, else the block it lies in.
Block* EndBlock(Node* node)
{
    if (node == nullptr)
        return nullptr;
    if (IsBlock(node))
        return reinterpret_cast<Block*>(node);
    // A node that lies in no block gives null, so such an arc end adds nothing to the filter.
    Block* parent = GetEnclosingBlock(node);
    return IsBlock(reinterpret_cast<Node*>(parent)) ? parent : nullptr;
}

// Compares addresses along the model's list and never reads through set, so a pointer to a deleted
// set can be passed.
bool SetStillHolds(Root* root, Set* set)
{
    for (Set* s = root->setFirst; s; s = reinterpret_cast<Set*>(reinterpret_cast<Link*>(s)->next))
        if (s == set)
            return true;
    return false;
}

} // namespace

bool FindCommoditiesByNameAndId(const QStringList& names, const QStringList& ids, std::vector<Commodity*>* found)
{
    found->clear();
    // The ids list sets the count. With names {"A"} and ids {"", "7"}, the first round looks up
    // "A" with a null id and the second an empty name with id "7", because value() gives an empty
    // string past the end.
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const QByteArray name = names.value(i).toUtf8(), id = ids.at(i).toUtf8();
        if (Commodity* c = FindCommodity(name.constData(), id.isEmpty() ? nullptr : id.constData()))
            found->push_back(c);
    }
    return !found->empty();
}

void SelectCommoditiesByNameAndId(const QStringList& names, const QStringList& ids)
{
    Root* root = CurrentModelRoot();
    if (root == nullptr)
        return;
    std::vector<Commodity*> found;
    FindCommoditiesByNameAndId(names, ids, &found);
    // Walks all commodities, not just those found, so that an earlier selection is cleared too.
    for (Commodity* c = root->commodityFirst; c; c = NextCommodityOf(c)) {
        if (std::find(found.begin(), found.end(), c) != found.end()) {
            c->base.flags &= ~static_cast<uint32_t>(ObjFlagMarked);
            c->base.flags |= ObjFlagSelected;
        } else {
            c->base.flags &= ~static_cast<uint32_t>(ObjFlagSelected);
        }
    }
    if (!(root->displayOptions & 0x80u))
        return;
    if (GDisplayWidget* display = DisplayWidget()) {
        GdView& view = display->view();
        // The view goes back to the top graph before the filters are applied to it.
        view.graph = root->topGraph;
        GdEmptyDamage(&view);
        GdApplyDisplayFilters(&view);
        display->update();
    }
}

void ApplyCommodityFilter()
{
    Root* root = CurrentModelRoot();
    if (root == nullptr)
        return;
    // The previous set goes first, which frees its name for CreateSet. If the name is still taken,
    // the set that holds it is emptied and reused.
    ForgetCommodityFilterSet(true);
    Set* set = CreateSet(root, kFilteredBlocks, StructuralSet, 0);
    if (set == nullptr) {
        set = FindSetByName(root, kFilteredBlocks, StructuralSet);
        if (set == nullptr)
            return;
        ClearSet(root, set);
    }
    // Stored before any block is opened, so AddToCommodityFilterBlockSet already has a set to add
    // to during the loop below.
    g_filterSet = set;
    // The arcs and the blocks of one pass live only during this call: plain lists, so a model set
    // that happens to carry their names is never touched.
    std::vector<Arc*> arcs;
    ForEachArc(root->topGraph, CollectSelectedArc, &arcs);
    bool expanded = true;
    // Arcs are collected once, but their ends are read again in each pass, since opening a block
    // can expose another block at an arc's end. The loop stops after a pass in which no block
    // could be opened.
    while (expanded) {
        expanded = false;
        std::vector<Block*> pass;
        for (Arc* arc : arcs)
            for (Node* end : {GetArcFromNode(arc), GetArcToNode(arc)})
                if (Block* block = EndBlock(end)) {
                    if (std::find(pass.begin(), pass.end(), block) == pass.end())
                        pass.push_back(block);
                    AddToSet(set, reinterpret_cast<LoadSave*>(block));
                }
        std::vector<Block*> opened;
        for (Block* block : pass) {
            // With inner block B in outer block A and a pass of B, A: opening B lists both B and
            // A, so A is skipped. The chain is gathered before the opening call, while the
            // enclosing blocks can still be read.
            if (std::find(opened.begin(), opened.end(), block) != opened.end())
                continue;
            // A block opened with an inner one of this pass is gone from the model.
            for (Block* outer = block; outer; outer = GetEnclosingBlock(reinterpret_cast<Node*>(outer)))
                opened.push_back(outer);
            if (SelectBlockContentsInDisplay(reinterpret_cast<Node*>(block)))
                expanded = true;
        }
    }
    if (GDisplayWidget* display = DisplayWidget()) {
        GdView& view = display->view();
        GdApplyDisplayFilters(&view);
        display->update();
    }
    // Opening blocks may have removed the set from the model, in which case the pointer must not
    // be kept.
    if (!SetStillHolds(root, set))
        g_filterSet = nullptr;
}

Set* CommodityFilterBlockSet()
{
    return g_filterSet;
}

// With deleteSet false only the pointer is dropped. The set is deleted only if the current model
// still lists it.
void ForgetCommodityFilterSet(bool deleteSet)
{
    Root* root = CurrentModelRoot();
    if (deleteSet && g_filterSet && root && SetStillHolds(root, g_filterSet))
        DeleteSet(root, g_filterSet);
    g_filterSet = nullptr;
}

void AddToCommodityFilterBlockSet(Block* block)
{
    if (g_filterSet && block)
        AddToSet(g_filterSet, reinterpret_cast<LoadSave*>(block));
}
