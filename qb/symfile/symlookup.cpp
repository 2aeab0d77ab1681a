// Lookups shared by the record handlers: periods, the node index of the current load, matching.
#include "symfile/symlookup.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kernel/classids.h"
#include "kernel/ls.h"
#include "kernel/naming.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "kernel/walkers.h"
#include "symfile/symreader.h"
#include "symfile/symrecords_int.h"

namespace {

// The node index of a load: key text (the integration id, else the name) to node. Only exact
// look-ups are made, so a hash table serves; the keys are copies, so an entry never depends on the
// life of the node's own text. Open addressing with the key and its hash in the slot: a look-up of
// a large model's index touches one slot, where a chained table follows two more pointers.
class NodeKeyTable {
public:
    Node* find(std::string_view key) const {
        const size_t at = slotOf(key, Hash(key));
        return at != kNone ? slots_[at].node : nullptr;
    }

    // Asks for the slot a look-up of the key starts at.
    void prefetch(std::string_view key) const {
        if (!slots_.empty()) __builtin_prefetch(&slots_[Hash(key) & mask_]);
    }

    // Enters or replaces the key's node; byId: the key is the node's integration id.
    void set(std::string_view key, Node* node, bool byId) {
        // Each line of a node sets its key again: when the slot set last already holds the key for the
        // node, the table says so as it is (a key has one slot).
        if (last_ < slots_.size() && slots_[last_].node == node && slots_[last_].byId == byId && slots_[last_].key == key)
            return;
        if ((count_ + 1) * 2 > slots_.size()) grow();
        const uint64_t hash = Hash(key);
        size_t i = hash & mask_;
        for (; slots_[i].node != nullptr; i = (i + 1) & mask_)
            if (slots_[i].hash == hash && slots_[i].key == key) {
                if (slots_[i].node != node) shared_ = true;
                idKeys_ -= slots_[i].byId;
                idKeys_ += byId;
                slots_[i].node = node;
                slots_[i].byId = byId;
                last_ = i;
                return;
            }
        slots_[i].hash = hash;
        slots_[i].key.assign(key);
        slots_[i].node = node;
        slots_[i].byId = byId;
        idKeys_ += byId;
        last_ = i;
        ++count_;
    }

    // Removes the key when it names the node.
    void erase(std::string_view key, const Node* node) {
        size_t hole = slotOf(key, Hash(key));
        if (hole == kNone || slots_[hole].node != node) return;
        const bool removedById = slots_[hole].byId;
        // Later slots of the run move back into the hole when their home slot allows it, so that
        // no look-up meets an empty slot before its key.
        for (size_t j = (hole + 1) & mask_; slots_[j].node != nullptr; j = (j + 1) & mask_) {
            const size_t home = slots_[j].hash & mask_;
            if (((j - home) & mask_) < ((j - hole) & mask_)) continue;
            slots_[hole].hash = slots_[j].hash;
            slots_[hole].key.swap(slots_[j].key);
            slots_[hole].node = slots_[j].node;
            slots_[hole].byId = slots_[j].byId;
            hole = j;
        }
        idKeys_ -= removedById;
        slots_[hole].node = nullptr;
        slots_[hole].key.clear();
        --count_;
    }

    // Drops every entry and the slot array (a large load's table is not kept for the next one).
    void clear() {
        std::vector<Slot>().swap(slots_);
        mask_ = 0;
        count_ = 0;
        idKeys_ = 0;
        shared_ = false;
    }

    // True when a key has been entered for two nodes since the table was emptied: which of them
    // the key leads to then depends on the order of entry, and a deletion may leave either.
    bool shared() const { return shared_; }
    // True when some entry is keyed by an integration id, so a node's name may not lead to it.
    bool hasIdKeys() const { return idKeys_ != 0; }

private:
    struct Slot {
        uint64_t hash = 0;
        std::string key;
        Node* node = nullptr;  // null: the slot is empty
        bool byId = false;
    };
    static constexpr size_t kNone = ~size_t{0};

    static uint64_t Hash(std::string_view key) { return std::hash<std::string_view>{}(key); }

    size_t slotOf(std::string_view key, uint64_t hash) const {
        if (slots_.empty()) return kNone;
        for (size_t i = hash & mask_; slots_[i].node != nullptr; i = (i + 1) & mask_)
            if (slots_[i].hash == hash && slots_[i].key == key) return i;
        return kNone;
    }

    void grow() {
        std::vector<Slot> old(slots_.empty() ? 64 : slots_.size() * 2);
        old.swap(slots_);
        mask_ = slots_.size() - 1;
        for (Slot& slot : old) {
            if (slot.node == nullptr) continue;
            size_t i = slot.hash & mask_;
            while (slots_[i].node != nullptr) i = (i + 1) & mask_;
            slots_[i].hash = slot.hash;
            slots_[i].key.swap(slot.key);
            slots_[i].node = slot.node;
            slots_[i].byId = slot.byId;
        }
    }

    std::vector<Slot> slots_;
    size_t mask_ = 0;
    size_t count_ = 0;
    size_t idKeys_ = 0;
    bool shared_ = false;
    size_t last_ = kNone;  // the slot set last; checked before use, as erase and grow move entries
};

NodeKeyTable& NodeIndex() {
    static NodeKeyTable index;
    return index;
}

bool Given(const char* text) { return text != nullptr && *text != 0; }

const char* NodeKey(const Node* node) { return Given(node->integrationId) ? node->integrationId : node->name; }

// The index holds every node of the model under its key: it was rebuilt from the model and not
// emptied since (an import read inside the load empties it at its end).
bool g_nodeIndexLive = false;
// The deletion count at which a handler last kept the index itself (see SymNoteNodeIndexKept).
uint64_t g_nodeIndexKeptAt = ~uint64_t{0};

}  // namespace

namespace {

Period* NextPeriod(Period* p) { return reinterpret_cast<Period*>(p->base.base.base.next); }

// The periods of the model being loaded by name, with their positions: every bucket line names its
// period, and a daily model has thousands. Built on first use during a load and checked against the
// list's ends and length on every use; the handlers that rename or replace a period drop it, and
// "addperiod" extends it.
struct PeriodNameIndex {
    const Root* root = nullptr;
    uint32_t count = 0;
    const Period* first = nullptr;
    const Period* last = nullptr;
    bool valid = false;
    std::unordered_map<std::string, uint32_t> positions;  // the first period of each name
    std::vector<Period*> periods;
    std::vector<bool> firstOfName;  // per position: no earlier period has its name
    uint32_t next = 0;              // the position after the last one found

    bool matches(const Root* model) const {
        return valid && root == model && count == model->periodCount && first == model->firstPeriod &&
               last == model->lastPeriod && periods.size() == count && firstOfName.size() == count;
    }
    void rebuild(Root* model) {
        positions.clear();
        periods.clear();
        firstOfName.clear();
        next = 0;
        for (Period* p = model->firstPeriod; p != nullptr; p = NextPeriod(p)) {
            firstOfName.push_back(p->name != nullptr &&
                                  positions.emplace(p->name, static_cast<uint32_t>(periods.size())).second);
            periods.push_back(p);
        }
        root = model;
        count = model->periodCount;
        first = model->firstPeriod;
        last = model->lastPeriod;
        // A list whose length disagrees with the count is walked instead.
        valid = periods.size() == count;
    }
};

PeriodNameIndex& LoadPeriodIndex() {
    static PeriodNameIndex index;
    return index;
}

}  // namespace

void SymDropPeriodIndex() {
    PeriodNameIndex& index = LoadPeriodIndex();
    index.valid = false;
    index.positions.clear();
    index.periods.clear();
    index.firstOfName.clear();
    index.next = 0;
}

void SymNotePeriodAdded(Root* model, Period* period) {
    PeriodNameIndex& index = LoadPeriodIndex();
    if (!index.valid || model == nullptr || index.root != model) return;
    // Only an append extends the index; any other insertion rebuilds it on the next use.
    if (period != model->lastPeriod || index.count + 1 != model->periodCount || index.first != model->firstPeriod ||
        index.last == nullptr || NextPeriod(const_cast<Period*>(index.last)) != period) {
        SymDropPeriodIndex();
        return;
    }
    index.firstOfName.push_back(period->name != nullptr && index.positions.emplace(period->name, index.count).second);
    index.periods.push_back(period);
    ++index.count;
    index.last = period;
}

namespace {
Period* SymFindPeriodNamed(Root* model, const char* name, uint32_t* position);
}  // namespace

Period* SymFindPeriod(Root* model, const char* name, uint32_t* position) {
    if (model == nullptr || name == nullptr) return nullptr;
    // "addperiod" keeps a double quote of the name as a single quote: a line that names the period
    // as the file defined it finds it so.
    if (std::strchr(name, '"') != nullptr) {
        if (Period* exact = SymFindPeriodNamed(model, name, position)) return exact;
        return SymFindPeriodNamed(model, symrec::SingleQuotesOnly(name).c_str(), position);
    }
    return SymFindPeriodNamed(model, name, position);
}

namespace {
Period* SymFindPeriodNamed(Root* model, const char* name, uint32_t* position) {
    // Period names are kept trimmed (as "addperiod" and the period dialog keep them, and as a save
    // writes them): a name with blanks around it stands for its trimmed self.
    std::string trimmed;
    if (const size_t n = std::strlen(name); n > 0 && (symrec::IsSpace(name[0]) || symrec::IsSpace(name[n - 1]))) {
        trimmed = symrec::Trimmed(name);
        name = trimmed.c_str();
    }
    if (SymIsLoading()) {
        PeriodNameIndex& index = LoadPeriodIndex();
        if (!index.matches(model)) index.rebuild(model);
        if (index.matches(model)) {
            // Bucket lines usually name the periods in turn: the one after the last found is tried first.
            const uint32_t guess = index.next < index.count ? index.next : 0;
            if (guess < index.count && index.firstOfName[guess] && std::strcmp(index.periods[guess]->name, name) == 0) {
                if (position != nullptr) *position = guess;
                index.next = guess + 1;
                return index.periods[guess];
            }
            const auto found = index.positions.find(name);
            if (found == index.positions.end()) return nullptr;
            Period* p = index.periods[found->second];
            // A name changed behind the index: walk the list as without it.
            if (p->name != nullptr && std::strcmp(p->name, name) == 0) {
                if (position != nullptr) *position = found->second;
                index.next = found->second + 1;
                return p;
            }
            SymDropPeriodIndex();
        }
    }
    uint32_t k = 0;
    for (Period* p = model->firstPeriod; p != nullptr; p = NextPeriod(p), ++k)
        if (p->name != nullptr && std::strcmp(p->name, name) == 0) {
            if (position != nullptr) *position = k;
            return p;
        }
    return nullptr;
}
}  // namespace

Period* FindPeriodByExactName(Root* model, const char* name) { return SymFindPeriod(model, name, nullptr); }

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
    NodeIndex().set(key, node, Given(node->integrationId));
}

void RemoveNodeIndex(Node* node) {
    if (node == nullptr) return;
    const char* key = NodeKey(node);
    if (key == nullptr) return;
    NodeIndex().erase(key, node);
}

void UpdateNodeIndex(Node* node, const char* oldKey) {
    if (node == nullptr) return;
    const char* key = NodeKey(node);
    if (oldKey != nullptr && (key == nullptr || std::strcmp(oldKey, key) != 0)) NodeIndex().erase(oldKey, node);
    if (key != nullptr) NodeIndex().set(key, node, Given(node->integrationId));
}

const char* NodeIndexKey(const Node* node) { return node != nullptr ? NodeKey(node) : nullptr; }

int InsertNodeIndexCallback(void* /*context*/, void* node) {
    InsertNodeIndex(static_cast<Node*>(node));
    return 0;
}

void ClearNodeIndex() {
    NodeIndex().clear();
    g_nodeIndexLive = false;
}

void RebuildNodeIndex(Root* model) {
    ClearNodeIndex();
    if (model != nullptr && model->topGraph != nullptr) ForEachNode(model->topGraph, InsertNodeIndexCallback, nullptr);
    g_nodeIndexLive = true;
}

bool SymNodeIndexExact() { return g_nodeIndexLive && SymIsLoading() && !NodeIndex().shared(); }

void SymNoteNodeIndexKept() { g_nodeIndexKeptAt = LSDeletionCount(); }

bool SymNodeIndexKept() { return g_nodeIndexKeptAt == LSDeletionCount(); }

Node* SymFindNodeInModel(Root* model, const char* givenName, const char* identifier) {
    if (model == nullptr) return nullptr;
    // A node is named as the file keeps it: a line's 'a"b' looks up the node a'b its addnode made.
    std::string scratch;
    const char* name = KeptLookupName(givenName, scratch);
    if (SymNodeIndexExact()) {
        const NodeKeyTable& index = NodeIndex();
        if (!Given(identifier)) {
            // Every node is then entered under its name, one node a name.
            if (!index.hasIdKeys()) {
                Node* node = name != nullptr ? index.find(name) : nullptr;
                return NodeMatches(node, name, identifier) ? node : nullptr;
            }
        } else {
            // Only the node with that id and the node without an id of that name can match; each
            // has a key of its own. When both exist the first in the graph wins: the walk decides.
            Node* byId = index.find(identifier);
            if (byId != nullptr && !Given(byId->integrationId)) byId = nullptr;
            Node* byName = name != nullptr ? index.find(name) : nullptr;
            if (byName != nullptr && Given(byName->integrationId)) byName = nullptr;
            if (!NodeMatches(byId, name, identifier)) byId = nullptr;
            if (!NodeMatches(byName, name, identifier)) byName = nullptr;
            if (byId == nullptr || byName == nullptr) return byId != nullptr ? byId : byName;
        }
    }
    return FindNodeInGraph(model->topGraph, name, identifier);
}

Node* FindNodeByKey(const char* givenName, const char* identifier) {
    std::string scratch;
    const char* key = Given(identifier) ? identifier : KeptLookupName(givenName, scratch);
    if (key == nullptr) return nullptr;
    return NodeIndex().find(key);
}

void PrefetchNodeKey(const char* name, const char* identifier) {
    const char* key = Given(identifier) ? identifier : name;
    if (key != nullptr) NodeIndex().prefetch(key);
}

bool NodeMatches(const Node* node, const char* name, const char* identifier) {
    if (node == nullptr) return false;
    if (Given(identifier) && Given(node->integrationId)) return std::strcmp(identifier, node->integrationId) == 0;
    return name != nullptr && node->name != nullptr && std::strcmp(name, node->name) == 0;
}

// Two commodities may share a name when one of them has an id: a name alone, or a name beside an
// id, must not pick the other one of such a pair. The test is the commodity index's own, whose key
// is the id, or the name when there is none.
bool CommodityMatches(const Commodity* commodity, const char* name, const char* identifier) {
    return commodity != nullptr && CommodityKeysMatch(commodity->name, commodity->commodityId, name, identifier);
}

bool CommodityKeysMatch(const char* ownName, const char* ownIdentifier, const char* name, const char* identifier) {
    const char* key = Given(identifier) ? identifier : name;
    const char* own = Given(ownIdentifier) ? ownIdentifier : ownName;
    return key != nullptr && own != nullptr && std::strcmp(key, own) == 0;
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
