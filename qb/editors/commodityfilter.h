// The display's commodity filter: the commodities chosen by name and id become the selected ones,
// and the blocks their arcs pass through are opened and remembered in the filtered-blocks set that
// the display's block filter reads.
#pragma once

#include <QtCore/QStringList>

#include <vector>

struct Commodity;
struct Set;
struct Block;

// Element i of both lists names one commodity (by the id when not empty, else by the name); true and
// the commodities found when any was.
bool FindCommoditiesByNameAndId(const QStringList& names, const QStringList& ids, std::vector<Commodity*>* found);
// Exactly the commodities found become selected (none found: none selected); with the arc filter on
// the display shows the new choice.
void SelectCommoditiesByNameAndId(const QStringList& names, const QStringList& ids);
// Opens every block the arcs of the selected commodities pass through, outermost first, keeps them
// in the set "All blocks that contain the filterd commodity" (an existing set of that name reused and
// emptied) and applies the display filters again.
void ApplyCommodityFilter();
// The filtered-blocks set of the last ApplyCommodityFilter; null before and after ForgetCommodityFilterSet.
Set* CommodityFilterBlockSet();
// Deletes the set (when the model still holds it) and forgets it: a load or a new model.
void ForgetCommodityFilterSet(bool deleteSet);
// A block re-created by re-blocking joins the set.
void AddToCommodityFilterBlockSet(Block* block);
