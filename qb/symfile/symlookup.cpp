// Lookups shared by the record handlers: periods, the node index of the current load, matching.
#include "symfile/symlookup.h"

#include <cstdint>
#include <cstring>

#include "console/skiplist.h"
#include "kernel/classids.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "kernel/walkers.h"

namespace {

SkipList* g_nodeIndex = nullptr;

bool Given(const char* text) { return text != nullptr && *text != 0; }

const char* NodeKey(const Node* node) { return Given(node->integrationId) ? node->integrationId : node->name; }

}  // namespace

Period* FindPeriodByExactName(Root* model, const char* name) {
    if (model == nullptr || name == nullptr) return nullptr;
    for (Period* p = model->firstPeriod; p != nullptr; p = reinterpret_cast<Period*>(p->base.base.base.next))
        if (p->name != nullptr && std::strcmp(p->name, name) == 0) return p;
    return nullptr;
}

Period* GetPeriodByNumber(Root* model, int number) {
    if (model == nullptr || number < 1) return nullptr;
    Period* p = model->firstPeriod;
    for (int i = 1; p != nullptr && i < number; ++i) p = reinterpret_cast<Period*>(p->base.base.base.next);
    return p;
}

void InsertNodeIndex(Node* node) {
    if (node == nullptr) return;
    const char* key = NodeKey(node);
    if (key == nullptr) return;
    if (g_nodeIndex == nullptr) g_nodeIndex = SkipListCreate();
    SkipListRemove(g_nodeIndex, key);
    SkipListInsert(g_nodeIndex, key, reinterpret_cast<intptr_t>(node));
}

void RemoveNodeIndex(Node* node) {
    if (node == nullptr || g_nodeIndex == nullptr) return;
    const char* key = NodeKey(node);
    if (key == nullptr) return;
    if (SkipListFind(g_nodeIndex, key) == reinterpret_cast<intptr_t>(node)) SkipListRemove(g_nodeIndex, key);
}

int InsertNodeIndexCallback(void* /*context*/, void* node) {
    InsertNodeIndex(static_cast<Node*>(node));
    return 0;
}

void ClearNodeIndex() {
    if (g_nodeIndex != nullptr) SkipListDestroy(g_nodeIndex);
    g_nodeIndex = SkipListCreate();
}

void RebuildNodeIndex(Root* model) {
    ClearNodeIndex();
    if (model != nullptr && model->topGraph != nullptr) ForEachNode(model->topGraph, InsertNodeIndexCallback, nullptr);
}

Node* FindNodeByKey(const char* name, const char* identifier) {
    if (g_nodeIndex == nullptr) return nullptr;
    const char* key = Given(identifier) ? identifier : name;
    if (key == nullptr) return nullptr;
    return reinterpret_cast<Node*>(SkipListFind(g_nodeIndex, key));
}

bool NodeMatches(const Node* node, const char* name, const char* identifier) {
    if (node == nullptr) return false;
    if (Given(identifier) && Given(node->integrationId)) return std::strcmp(identifier, node->integrationId) == 0;
    return name != nullptr && node->name != nullptr && std::strcmp(name, node->name) == 0;
}

bool CommodityMatches(const Commodity* commodity, const char* name, const char* identifier) {
    if (commodity == nullptr) return false;
    if (Given(identifier) && Given(commodity->commodityId))
        return std::strcmp(identifier, commodity->commodityId) == 0;
    return name != nullptr && commodity->name != nullptr && std::strcmp(name, commodity->name) == 0;
}

Node* FindNodeInGraph(Graph* graph, const char* name, const char* identifier) {
    if (graph == nullptr) return nullptr;
    for (Node* node = graph->firstNode; node != nullptr; node = reinterpret_cast<Node*>(node->base.base.next)) {
        if (NodeMatches(node, name, identifier)) return node;
        if (node->base.base.base.classId == ClassBlock)
            if (Node* inner = FindNodeInGraph(reinterpret_cast<Block*>(node)->graph, name, identifier)) return inner;
    }
    return nullptr;
}
