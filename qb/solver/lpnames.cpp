// LP entry names: the base name of an LP index field, the owner prefix and the entry number.
#include "solver/lpnames.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/arcs.h"
#include "kernel/classids.h"
#include "kernel/computed.h"
#include "kernel/modelroot.h"
#include "kernel/nodeclasses.h"
#include "kernel/records.h"
#include "kernel/noderecords.h"

namespace {

int32_t g_columnCount = 0;
int32_t g_rowCount = 0;
// Holds the text MakeLpEntryName returns a pointer into, so the next call that gets past its
// argument checks overwrites it; a caller that keeps a name must copy it.
std::string g_name;

const char* Text(const char* s) { return s ? s : ""; }

// "iFlowV" -> "Flow", "iConserveC" -> "Conserve"; other names stay as they are at the ends that
// do not match.
std::string BaseName(const char* field) {
    std::string name = Text(field);
    if (!name.empty() && name.front() == 'i') name.erase(0, 1);
    // The emptiness test is repeated because a field named just "i" is empty by now, and back() on
    // an empty string is undefined.
    if (!name.empty() && (name.back() == 'C' || name.back() == 'V')) name.pop_back();
    return name;
}

const char* PeriodName(const Bucket* bucket) {
    Root* root = CurrentModelRoot();
    if (!root) return "";
    int32_t position = BucketPosition(bucket);
    Period* p = root->firstPeriod;
    // Periods are a linked list, so the bucket's position is reached by stepping from the first
    // one; a list that ends sooner gives an empty name.
    for (int32_t k = 0; p && k < position; ++k) p = reinterpret_cast<Period*>(p->base.base.base.next);
    return p ? Text(p->name) : "";
}

const char* NodeName(const Node* node) { return node ? Text(node->name) : ""; }

}  // namespace

// Without a model root both counts become 0, and MakeLpEntryName then refuses every non-negative
// row or column number.
void SetLpSizeFromModel() {
    Root* root = CurrentModelRoot();
    g_columnCount = root ? root->variables : 0;
    g_rowCount = root ? root->constraints : 0;
}

void SetLpNameCounts(int32_t columns, int32_t rows) {
    g_columnCount = columns;
    g_rowCount = rows;
}

const char* MakeLpEntryName(Bucket* bucket, const LPIndexDesc* entry) {
    if (!bucket || !entry || entry->member == UINT32_MAX) return nullptr;
    const std::string base = BaseName(entry->name);
    const char* period = PeriodName(bucket);
    LoadSave* owner = bucket->owner;
    char buffer[64];
    g_name.clear();
    if (owner && ObjIsA(owner, ClassArc)) {
        auto* arc = reinterpret_cast<Arc*>(owner);
        g_name = "Arc:";
        g_name += NodeName(GetArcFromNode(arc));
        g_name += ':';
        g_name += NodeName(GetArcToNode(arc));
        g_name += ':';
        g_name += arc->commodity ? Text(arc->commodity->name) : "";
        g_name += ':';
        g_name += period;
        g_name += ':';
        g_name += base;
    } else if (owner && ObjIsA(owner, ClassAttachLink)) {
        auto* link = reinterpret_cast<AttachLink*>(owner);
        g_name = "Attach:";
        g_name += NodeName(link->node);
        g_name += ':';
        g_name += period;
        g_name += ':';
        g_name += link->attach ? Text(link->attach->name) : "";
        g_name += ':';
        g_name += base;
    } else {
        // A missing owner, or one that is no node, leaves the name part empty but keeps the
        // colons: "iFlowV" in period "P1" gives "Node::P1:Flow".
        g_name = "Node:";
        g_name += owner && IsNodeClass(owner->classId) ? NodeName(reinterpret_cast<Node*>(owner)) : "";
        g_name += ':';
        g_name += period;
        g_name += ':';
        g_name += base;
    }
    auto* field = reinterpret_cast<int32_t*>(reinterpret_cast<char*>(bucket) + entry->member);
    const int32_t n = *field;
    // No entry number assigned yet: the name is returned without a suffix.
    if (n < 0) return g_name.c_str();
    if (entry->kind == LPIndexRow && n < g_rowCount) {
        // Fields count from 0 and names from 1, so row field 0 ends in ":c1".
        std::snprintf(buffer, sizeof buffer, ":c%d", n + 1);
    } else if (entry->kind == LPIndexColumn && n < g_columnCount) {
        std::snprintf(buffer, sizeof buffer, ":v%d", n + 1);
    } else {
        // The number lies outside the current counts, for example field 10 with 10 rows. Naming
        // then changes the model: the field is reset to -1, so a repeated call returns the name
        // without a suffix instead of null.
        if (entry->kind == LPIndexRow || entry->kind == LPIndexColumn) *field = -1;
        return nullptr;
    }
    g_name += buffer;
    return g_name.c_str();
}
