// The LP builder's records and their loading. Records are carved from an arena of 128 KB blocks
// and found through two chunked directories (columns, rows) whose positions are the entry numbers;
// each record points back to the bucket field that holds its number, so deleting an entry can
// renumber the fields of the entries after it.
#include "solver/lpmatrix.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "console/log.h"
#include "kernel/heap.h"
#include "solver/lpsolver.h"
#include "solver/lpsolver_int.h"
#include "solver/matgen.h"

namespace {

struct LPCoefficient {
    double value;
    int32_t row;
    LPCoefficient* next;
};

struct LPColumn {
    int32_t* field;
    double cost;
    double lower;
    double upper;
    LPCoefficient* first;
    char type;
};

struct LPRow {
    int32_t* field;
    double rhs;
    char sense;
};

static_assert(sizeof(LPCoefficient) == 3 * 8 && sizeof(LPColumn) == 6 * 8 && sizeof(LPRow) == 3 * 8,
              "records are whole arena words");

// --- Arena --------------------------------------------------------------------------------------

constexpr int32_t kArenaWords = 16384;

struct ArenaBlock {
    ArenaBlock* previous;
    int32_t used;
    alignas(8) uint64_t words[kArenaWords];
};

ArenaBlock* gArena = nullptr;
bool gFailed = false;
int64_t gNonzeros = 0;  // coefficients reachable from the column directory

void* ArenaAlloc(int32_t words) {
    if (!gArena || gArena->used + words >= kArenaWords) {
        // Every record is written whole when it is carved, so the block is not cleared first; its
        // memory is fresh heap, marked for large pages like the model's.
        auto* block = static_cast<ArenaBlock*>(std::malloc(sizeof(ArenaBlock)));
        MarkHeapGrowth();
        if (!block) return nullptr;
        block->used = 0;
        block->previous = gArena;
        gArena = block;
    }
    void* p = &gArena->words[gArena->used];
    gArena->used += words;
    return p;
}

// --- Directories --------------------------------------------------------------------------------

constexpr int32_t kChunkEntries = 8192;
constexpr int32_t kChunkArrayStep = 256;

template <typename Rec>
struct Directory {
    Rec*** chunks = nullptr;
    int32_t chunkCount = 0;
    int32_t count = 0;

    Rec*& at(int32_t i) { return chunks[i / kChunkEntries][i % kChunkEntries]; }

    // Room for one more entry; false when memory ran out (nothing changed then).
    bool reserveOne() {
        if (count < chunkCount * kChunkEntries) return true;
        if (count == INT32_MAX) return false;
        if (chunkCount % kChunkArrayStep == 0) {
            const size_t n = static_cast<size_t>(chunkCount) + kChunkArrayStep;
            auto* grown = static_cast<Rec***>(std::realloc(chunks, n * sizeof(Rec**)));
            if (!grown) return false;
            chunks = grown;
        }
        // An entry is written when its record is made; entries from count on are never read.
        auto* chunk = static_cast<Rec**>(std::malloc(kChunkEntries * sizeof(Rec*)));
        MarkHeapGrowth();
        if (!chunk) return false;
        chunks[chunkCount++] = chunk;
        return true;
    }

    void free() {
        for (int32_t c = 0; c < chunkCount; ++c) std::free(chunks[c]);
        std::free(chunks);
        chunks = nullptr;
        chunkCount = 0;
        count = 0;
    }

    // Moves the entries after d down one number, renumbering their fields.
    void removeAt(int32_t d) {
        for (int32_t i = d + 1; i < count; ++i) {
            Rec* r = at(i);
            at(i - 1) = r;
            *r->field = i - 1;
        }
        at(count - 1) = nullptr;
        --count;
    }
};

Directory<LPColumn> gColumns;
Directory<LPRow> gRows;

void MarkFailed() {
    if (!gFailed) LogPrintf("LP builder: not enough memory for the matrix records.");
    gFailed = true;
}

LPColumn* GetOrCreateLPColumn(int32_t* field) {
    if (*field >= 0 && *field < gColumns.count) return gColumns.at(*field);
    if (!gColumns.reserveOne()) {
        MarkFailed();
        return nullptr;
    }
    auto* c = static_cast<LPColumn*>(ArenaAlloc(sizeof(LPColumn) / 8));
    if (!c) {
        MarkFailed();
        return nullptr;
    }
    c->field = field;
    c->cost = 0;
    c->lower = 0;
    c->upper = 1e20;
    c->first = nullptr;
    c->type = 'C';
    *field = gColumns.count;
    gColumns.at(gColumns.count++) = c;
    return c;
}

LPRow* GetOrCreateLPRow(int32_t* field) {
    if (*field >= 0 && *field < gRows.count) return gRows.at(*field);
    if (!gRows.reserveOne()) {
        MarkFailed();
        return nullptr;
    }
    auto* r = static_cast<LPRow*>(ArenaAlloc(sizeof(LPRow) / 8));
    if (!r) {
        MarkFailed();
        return nullptr;
    }
    r->field = field;
    r->rhs = 0;
    r->sense = 'E';
    *field = gRows.count;
    gRows.at(gRows.count++) = r;
    return r;
}

}  // namespace

// --- Setters ------------------------------------------------------------------------------------

int SetLPColumnCost(int32_t* column, double cost) {
    LPColumn* c = GetOrCreateLPColumn(column);
    if (!c) return 0;
    c->cost = cost;
    return 1;
}

int SetLPColumnBounds(int32_t* column, double lower, double upper) {
    LPColumn* c = GetOrCreateLPColumn(column);
    if (!c) return 0;
    c->lower = lower;
    c->upper = upper;
    return 1;
}

int SetLPColumnCostAndBounds(int32_t* column, double cost, double lower, double upper) {
    LPColumn* c = GetOrCreateLPColumn(column);
    if (!c) return 0;
    c->cost = cost;
    c->lower = lower;
    c->upper = upper;
    return 1;
}

int SetLPColumnType(int32_t* column, char type) {
    LPColumn* c = GetOrCreateLPColumn(column);
    if (!c) return 0;
    c->type = type;
    return 1;
}

double GetLPColumnLower(int32_t* column) {
    LPColumn* c = GetOrCreateLPColumn(column);
    return c ? c->lower : 0;
}

double GetLPColumnUpper(int32_t* column) {
    LPColumn* c = GetOrCreateLPColumn(column);
    return c ? c->upper : 1e20;
}

int SetLPRowRhs(int32_t* row, double rhs) {
    LPRow* r = GetOrCreateLPRow(row);
    if (!r) return 0;
    r->rhs = rhs;
    return 1;
}

int SetLPRowSense(int32_t* row, char sense) {
    LPRow* r = GetOrCreateLPRow(row);
    if (!r) return 0;
    r->sense = sense;
    return 1;
}

int SetLPCoefficient(int32_t* row, int32_t* column, double value) {
    LPColumn* c = GetOrCreateLPColumn(column);
    if (!c) return 0;
    LPRow* r = GetOrCreateLPRow(row);
    if (!r) return 0;
    const int32_t rowNumber = *row;
    LPCoefficient** link = &c->first;
    while (*link && (*link)->row != rowNumber) link = &(*link)->next;
    if (value == 0.0) {
        if (*link) {
            *link = (*link)->next;
            --gNonzeros;
        }
        return 1;
    }
    if (*link) {
        (*link)->value = value;
        return 1;
    }
    auto* k = static_cast<LPCoefficient*>(ArenaAlloc(sizeof(LPCoefficient) / 8));
    if (!k) {
        MarkFailed();
        return 0;
    }
    k->value = value;
    k->row = rowNumber;
    k->next = c->first;
    c->first = k;
    ++gNonzeros;
    return 1;
}

// --- Deletion -----------------------------------------------------------------------------------

void DeleteLPColumn(int32_t* column) {
    const int32_t d = *column;
    if (d < 0 || d >= gColumns.count) return;
    for (const LPCoefficient* k = gColumns.at(d)->first; k; k = k->next) --gNonzeros;
    gColumns.removeAt(d);
    *column = -1;
}

void DeleteLPRow(int32_t* row) {
    const int32_t d = *row;
    if (d < 0 || d >= gRows.count) return;
    for (int32_t j = 0; j < gColumns.count; ++j) {
        LPCoefficient** link = &gColumns.at(j)->first;
        while (*link) {
            if ((*link)->row == d) {
                *link = (*link)->next;
                --gNonzeros;
                continue;
            }
            if ((*link)->row > d) (*link)->row -= 1;
            link = &(*link)->next;
        }
    }
    gRows.removeAt(d);
    *row = -1;
}

// --- Counts and release -------------------------------------------------------------------------

int LPBuildColumnCount() { return gColumns.count; }
int LPBuildRowCount() { return gRows.count; }

int64_t LPBuildNonzeroCount() { return gNonzeros; }

bool LPBuildFailed() { return gFailed; }

void FreeLPBuildRecords() {
    while (gArena) {
        ArenaBlock* previous = gArena->previous;
        std::free(gArena);
        gArena = previous;
    }
    gColumns.free();
    gRows.free();
    gFailed = false;
    gNonzeros = 0;
}

// --- Loading ------------------------------------------------------------------------------------

namespace {

// A value the solver cannot take is replaced by `limit` with the sign of the value (0 for not a
// number) and recorded as a data correction. Costs and coefficients beyond 1e20 are taken as 1e20,
// the model's infinity. A bound or right-hand side at or beyond 1e20 where that means "no limit"
// (an upper bound, a lower bound below, a '<=' right-hand side above, a '>=' one below) stays, the
// solver reads it as infinite; in any other place it is cut to LPClampMagnitude.
void Clamp(double& value, const int32_t* field, const char* label, double limit) {
    const double fixed = std::isnan(value) ? 0.0 : (value > 0 ? limit : -limit);
    value = CorrectLPEntryValue(field, label, value, fixed);
}

bool BeyondInfinity(double v) { return std::isnan(v) || std::fabs(v) > 1e20; }

// The column's values the solver cannot take (its coefficients are clamped as they are copied).
void ClampColumnBounds(LPColumn* col) {
    if (BeyondInfinity(col->cost)) Clamp(col->cost, col->field, "LP cost", 1e20);
    if (std::isnan(col->lower) || col->lower >= 1e20) Clamp(col->lower, col->field, "LP lower bound", LPClampMagnitude);
    if (std::isnan(col->upper) || col->upper <= -1e20) Clamp(col->upper, col->field, "LP upper bound", LPClampMagnitude);
    if (col->lower > col->upper) col->lower = col->upper;
}

void ClampRowValues() {
    for (int32_t i = 0; i < gRows.count; ++i) {
        LPRow* row = gRows.at(i);
        const double r = row->rhs;
        const bool noLimit = (row->sense == 'L' && r >= 1e20) || (row->sense == 'G' && r <= -1e20);
        if ((std::isnan(r) || std::fabs(r) >= 1e20) && !noLimit) Clamp(row->rhs, row->field, "LP right-hand side", LPClampMagnitude);
    }
}

}  // namespace

int LoadLPMatrix(LPSolver* solver) {
    const int32_t c = gColumns.count, r = gRows.count;
    const int64_t nz64 = LPBuildNonzeroCount();
    const int nzShown = static_cast<int>(std::min<int64_t>(nz64, INT32_MAX));
    LogPrintf("Matrix has %12d Constraints (rows)\n", r);
    LogPrintf("Matrix has %12d Variables (columns)\n", c);
    LogPrintf("Matrix has %12d Non-Zero elements\n", nzShown);

    FreeLPSolverBuffers(solver);
    LPSolverSetProblem(nullptr);  // the previous problem never outlives a new generation

    int result;
    if (gFailed) {
        LogPrintf("LoadLPMatrix: the matrix could not be built completely (not enough memory); "
                  "no problem is loaded.");
        result = -1;
    } else if (nz64 > INT32_MAX) {
        LogPrintf("LoadLPMatrix: the matrix has more nonzeros than the solver takes; no problem is "
                  "loaded.");
        result = -1;
    } else if (c == 0 || r == 0) {
        ResetLPSolver(solver, 16, 16, 16);
        result = 0;
    } else if (!ReallocLPSolverBuffers(solver, static_cast<size_t>(r), static_cast<size_t>(c),
                                       static_cast<size_t>(std::max<int64_t>(nz64, 1)))) {
        LogPrintf("LoadLPMatrix: not enough memory for the problem arrays; no problem is loaded.");
        FreeLPSolverBuffers(solver);
        result = -1;
    } else {
        // One pass over the columns: values the solver cannot take are clamped (corrections are
        // reported column by column, then the rows), and the column-wise arrays are filled.
        LPProblemData& d = GetLPProblemData();
        d.columnCount = c;
        d.rowCount = r;
        int32_t k = 0;
        for (int32_t i = 0; i < c; ++i) {
            LPColumn* col = gColumns.at(i);
            ClampColumnBounds(col);
            const int32_t j = *col->field;
            d.obj[j] = col->cost;
            d.lb[j] = col->lower;
            d.ub[j] = col->upper;
            d.ctype[j] = col->type;
            d.matbeg[j] = k;
            for (LPCoefficient* e = col->first; e; e = e->next) {
                if (BeyondInfinity(e->value)) Clamp(e->value, col->field, "LP coefficient", 1e20);
                d.matind[k] = e->row;
                d.matval[k] = e->value;
                ++k;
            }
            d.matcnt[j] = k - d.matbeg[j];
        }
        ClampRowValues();
        for (int32_t i = 0; i < r; ++i) {
            const LPRow* row = gRows.at(i);
            d.sense[*row->field] = row->sense;
            d.rhs[*row->field] = row->rhs;
        }
        tav::lp::LpProblem* lp = LPSolverLoadProb(solver, d);
        if (!lp) {
            LogPrintf("LoadLPMatrix: the generated problem could not be loaded; the solve stops.");
            result = -1;
        } else {
            LPSolverSetProblem(lp);
            solver->matrixLoaded = true;
            result = 1;
            if (GetActiveAlgorithm() == AlgMip) {
                const int rc = lp->copyColumnTypes(d.ctype);
                if (rc != 0) {
                    LogPrintf("LoadLPMatrix: the column types were refused (error %d); no "
                              "problem is loaded.",
                              rc);
                    LPSolverSetProblem(nullptr);
                    solver->matrixLoaded = false;
                    result = -1;
                }
            }
        }
    }
    FreeLPBuildRecords();
    return result;
}

// --- Edit operations of the K-of-N builders -----------------------------------------------------

int LPSolverSetColumnBounds(int32_t* column, double lower, double upper) {
    return SetLPColumnBounds(column, std::min(lower, upper), upper);
}

int LPSolverSetColumnCostAndBounds(int32_t* column, double cost, double lower, double upper) {
    return SetLPColumnCostAndBounds(column, cost, std::min(lower, upper), upper);
}

int LPSolverSetRowRhs(int32_t* row, double value) { return SetLPRowRhs(row, value); }
int LPSolverSetRowSense(int32_t* row, char sense) { return SetLPRowSense(row, sense); }
int LPSolverSetCoefficient(int32_t* row, int32_t* column, double value) {
    return SetLPCoefficient(row, column, value);
}
int LPSolverSetColumnType(int32_t* column, char type) { return SetLPColumnType(column, type); }
