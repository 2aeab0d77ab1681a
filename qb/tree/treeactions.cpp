// The scenario, event and alert actions of the model tree's context menus.
#include "tree/modelobjecttree.h"

void ModelObjectTree::slotNewScenario() {}
void ModelObjectTree::slotRunScenario() {}
void ModelObjectTree::slotDuplicateScenario() {}
void ModelObjectTree::slotDeleteScenario() {}
void ModelObjectTree::slotScenarioProperties() {}
void ModelObjectTree::slotShowKpi() {}
void ModelObjectTree::slotPenaltyCostsScenariosRoot() {}
void ModelObjectTree::slotEditEvent() {}
void ModelObjectTree::slotDuplicateEvent() {}
void ModelObjectTree::slotDeleteEvent() {}
void ModelObjectTree::slotDeleteEventFromScenario() {}
void ModelObjectTree::slotPropertiesAlertGroup() {}
