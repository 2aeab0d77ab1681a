// The block, saved view, find query and period group actions of the model tree's context menus.
#include "tree/modelobjecttree.h"

void ModelObjectTree::BlockSlot() {}
void ModelObjectTree::UnblockSlot() {}
void ModelObjectTree::BlockAddSelectedSlot() {}
void ModelObjectTree::BlockPropertiesSlot() {}
void ModelObjectTree::BlockSinglePeriodPropertiesSlot() {}
void ModelObjectTree::BlockMultiPeriodPropertiesSlot() {}
void ModelObjectTree::BlockBarChartPropertiesSlot() {}
void ModelObjectTree::ViewRestoreSlot() {}
void ModelObjectTree::ViewSaveCurrentSlot() {}
void ModelObjectTree::ViewDeleteSlot() {}
void ModelObjectTree::FindRunAllSlot() {}
void ModelObjectTree::EditFindQuerySlot() {}
void ModelObjectTree::FindNewSlot() {}
void ModelObjectTree::FindDeleteSlot() {}
void ModelObjectTree::PeriodDeleteSlot() {}
