// CaptureSolverBasis and the per-object and per-bucket basis texts.
#include "solver/basis.h"

#include <string>
#include <vector>

#include "console/log.h"
#include "kernel/checks.h"
#include "kernel/classids.h"
#include "kernel/lpindex.h"
#include "kernel/nodeclasses.h"
#include "kernel/records.h"
#include "kernel/walkers.h"
#include "solver/lpsolver.h"
#include "solver/solveobjects.h"

namespace {

// Filled by CaptureSolverBasis and emptied again before it returns; StoreBucketBasis looks up its
// characters here by the LP positions kept in the buckets.
std::vector<int> g_columnStatus;
std::vector<int> g_rowStatus;
bool g_basisChanged = false;

int StoreObjectCB(void*, void* object) {
    StoreObjectBasis(static_cast<LoadSave*>(object));
    return 0;
}

}  // namespace

bool CaptureSolverBasis(Root* root) {
    g_basisChanged = false;
    const int columns = LPGetColumnCount();
    const int rows = LPGetRowCount();
    // Both arrays need their full size before the solver writes into them; a negative count
    // becomes an empty array, not a huge size.
    g_columnStatus.assign(static_cast<size_t>(columns > 0 ? columns : 0), 0);
    g_rowStatus.assign(static_cast<size_t>(rows > 0 ? rows : 0), 0);
    LogPrintf("Getting solver basis...");
    const int r = LPSolverGetBase(GetLPSolver(), g_columnStatus.data(), g_rowStatus.data());
    LogPrintf("Solver basis function returns %d (%s).\n", r, r == 0 ? "SUCCESS" : "FAILURE");
    if (r == 0 && root) ForEachNodeAndArc(root->topGraph, StoreObjectCB, nullptr);
    g_columnStatus.clear();
    g_rowStatus.clear();
    return g_basisChanged;
}

void StoreObjectBasis(LoadSave* object) {
    ForEachBucketOf(object, StoreBucketBasis);
    // An arc has buckets but no attach links, and the cast to Node below holds for node classes
    // alone.
    if (object->classId == ClassArc || !IsNodeClass(object->classId)) return;
    ForEachAttachLinkOf(reinterpret_cast<Node*>(object),
                        [](AttachLink* l) { ForEachBucketOf(&l->base.base, StoreBucketBasis); });
}

void StoreBucketBasis(Bucket* bucket) {
    const LPIndexTable& table = GetLPIndexTable(bucket->base.base.base.classId);
    const size_t n = table.count;
    if (n == 0) return;
    std::string text;
    // An old text is the starting point if it has one character per entry, so entries passed over
    // below keep their old character.
    if (bucket->name && std::char_traits<char>::length(bucket->name) == n) text = bucket->name;
    else text.assign(n, '0');
    for (size_t k = 0; k < n; ++k) {
        const LPIndexDesc& e = table.entries[k];
        if (e.kind != LPIndexRow && e.kind != LPIndexColumn) {
            text[k] = '0';
            continue;
        }
        if (e.member == UINT32_MAX) continue;
        int32_t* field = LPIndexField(bucket, e);
        const std::vector<int>& status = e.kind == LPIndexRow ? g_rowStatus : g_columnStatus;
        // With 5 rows, position 5 is outside the array: the field is reset to -1 and the character
        // stays. Position 4 with status 2 is stored as '2'.
        if (*field >= 0 && static_cast<size_t>(*field) < status.size()) {
            text[k] = static_cast<char>('0' + status[static_cast<size_t>(*field)]);
        } else {
            *field = -1;
        }
    }
    // An unchanged text is not written again, so g_basisChanged reports real differences.
    if (bucket->name && text == bucket->name) return;
    LSSetString(&bucket->name, text.c_str());
    g_basisChanged = true;
}
