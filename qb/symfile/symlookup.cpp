// Lookups shared by the record handlers: periods, the node index of the current load, matching.
#include "symfile/symlookup.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "kernel/classids.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "kernel/walkers.h"

namespace {

// The node index of a load: key text (the integration id, else the name) to node. Only exact
// look-ups are made, so a hash table serves; the keys are copies, so an entry never depends on the
// life of the node's own text.
struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};
using NodeIndexTable = std::unordered_map<std::string, Node*, KeyHash, std::equal_to<>>;

NodeIndexTable& NodeIndex() {
    static NodeIndexTable index;
    return index;
}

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
    NodeIndex()[key] = node;
}

void RemoveNodeIndex(Node* node) {
    if (node == nullptr) return;
    const char* key = NodeKey(node);
    if (key == nullptr) return;
    auto& index = NodeIndex();
    if (auto at = index.find(std::string_view(key)); at != index.end() && at->second == node) index.erase(at);
}

void UpdateNodeIndex(Node* node, const char* oldKey) {
    if (node == nullptr) return;
    const char* key = NodeKey(node);
    auto& index = NodeIndex();
    if (oldKey != nullptr && (key == nullptr || std::strcmp(oldKey, key) != 0))
        if (auto at = index.find(std::string_view(oldKey)); at != index.end() && at->second == node) index.erase(at);
    if (key == nullptr) return;
    if (auto at = index.find(std::string_view(key)); at != index.end()) at->second = node;
    else index.emplace(key, node);
}

const char* NodeIndexKey(const Node* node) { return node != nullptr ? NodeKey(node) : nullptr; }

int InsertNodeIndexCallback(void* /*context*/, void* node) {
    InsertNodeIndex(static_cast<Node*>(node));
    return 0;
}

void ClearNodeIndex() {
    // Swapped with an empty table: clear would keep the large bucket array of the last load.
    NodeIndexTable().swap(NodeIndex());
}

void RebuildNodeIndex(Root* model) {
    ClearNodeIndex();
    if (model != nullptr && model->topGraph != nullptr) ForEachNode(model->topGraph, InsertNodeIndexCallback, nullptr);
}

Node* FindNodeByKey(const char* name, const char* identifier) {
    const char* key = Given(identifier) ? identifier : name;
    if (key == nullptr) return nullptr;
    const auto& index = NodeIndex();
    const auto at = index.find(std::string_view(key));
    return at != index.end() ? at->second : nullptr;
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
