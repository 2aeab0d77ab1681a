// Tests of the LP builder: records created through index fields, coefficients, deletion with
// renumbering, and the loading of the records as the solver's problem.
#include "solver/lpmatrix.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "solver/lpsolver.h"
#include "solver_test_util.h"

namespace {

// Loads the records and returns the arrays as the solver got them.
const LPProblemData& Load(int expected = 1) {
    LPSolver* solver = GetLPSolver();
    // Load returns a value, so a fatal ASSERT, which needs a void function, cannot be used here. A
    // wrong result is recorded and the calling test goes on with whatever the arrays hold.
    EXPECT_EQ(LoadLPMatrix(solver), expected);
    return GetLPProblemData();
}

// The coefficients of column j as (row, value) in the order the solver got them.
std::vector<std::pair<int, double>> Column(const LPProblemData& d, int j) {
    std::vector<std::pair<int, double>> v;
    // The entries of column j are the matcnt[j] places from matbeg[j] on: a start of 4 and a count
    // of 2 read places 4 and 5. A count of 0 gives an empty vector.
    for (int k = d.matbeg[j]; k < d.matbeg[j] + d.matcnt[j]; ++k) v.push_back({d.matind[k], d.matval[k]});
    return v;
}

using Entries = std::vector<std::pair<int, double>>;

// A field of -1 has no record yet. The first call that gets it, even a getter, creates the record
// and writes its index back, so col becomes 0 and other becomes 1.
TEST(LPBuilder, RecordsAreCreatedOnFirstUseWithTheirDefaults) {
    LogCapture log;
    SetActiveAlgorithm(AlgPrimal);
    int32_t col = -1, row = -1, other = -1;
    EXPECT_EQ(GetLPColumnUpper(&col), 1e20);
    EXPECT_EQ(col, 0);
    EXPECT_EQ(GetLPColumnLower(&other), 0);
    EXPECT_EQ(other, 1);
    EXPECT_EQ(SetLPRowRhs(&row, 4), 1);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(SetLPCoefficient(&row, &col, 2.5), 1);
    // The counts must be read before Load, because loading empties the records.
    EXPECT_EQ(LPBuildColumnCount(), 2);
    EXPECT_EQ(LPBuildRowCount(), 1);

    const LPProblemData& d = Load();
    EXPECT_EQ(d.columnCount, 2);
    EXPECT_EQ(d.rowCount, 1);
    EXPECT_EQ(d.obj[0], 0);
    EXPECT_EQ(d.lb[1], 0);
    EXPECT_EQ(d.ub[1], 1e20);
    EXPECT_EQ(d.ctype[0], 'C');
    EXPECT_EQ(d.sense[0], 'E');
    EXPECT_EQ(d.rhs[0], 4);
    EXPECT_EQ(Column(d, 0), (Entries{{0, 2.5}}));
    // A column that never got a coefficient is still loaded, with no entries.
    EXPECT_EQ(Column(d, 1), Entries{});
    EXPECT_TRUE(GetLPSolver()->matrixLoaded);
    EXPECT_EQ(LPBuildColumnCount(), 0);  // the records are gone after the load
    EXPECT_TRUE(log.contains("Matrix has            1 Constraints (rows)"));
    EXPECT_TRUE(log.contains("Matrix has            2 Variables (columns)"));
    EXPECT_TRUE(log.contains("Matrix has            1 Non-Zero elements"));
}

TEST(LPBuilder, CoefficientsSetReplaceAndRemove) {
    LogCapture log;
    SetActiveAlgorithm(AlgPrimal);
    int32_t c = -1, r0 = -1, r1 = -1, r2 = -1;
    SetLPCoefficient(&r0, &c, 0.0);  // creates column and row, no coefficient
    EXPECT_EQ(c, 0);
    EXPECT_EQ(r0, 0);
    EXPECT_EQ(LPBuildNonzeroCount(), 0);
    SetLPCoefficient(&r1, &c, 1.0);
    SetLPCoefficient(&r1, &c, 3.0);  // the same row again: one coefficient, second value
    SetLPCoefficient(&r2, &c, 5.0);
    SetLPCoefficient(&r0, &c, 7.0);
    SetLPCoefficient(&r2, &c, 0.0);  // removed
    EXPECT_EQ(LPBuildNonzeroCount(), 2);
    // Coefficients were created for rows 1, 2 and 0 in that order. With row 2 removed, row 0 comes
    // before row 1 because it is newer, not because its index is lower.
    const LPProblemData& d = Load();
    // Newest first.
    EXPECT_EQ(Column(d, 0), (Entries{{0, 7.0}, {1, 3.0}}));
}

TEST(LPBuilder, DeletingColumnThreeOfTenRenumbersTheLaterFields) {
    LogCapture log;
    SetActiveAlgorithm(AlgPrimal);
    std::array<int32_t, 10> cols;
    cols.fill(-1);
    int32_t row = -1;
    for (int j = 0; j < 10; ++j) {
        SetLPColumnCost(&cols[j], 100 + j);
        // Cost 100 + j and coefficient j + 1 mark each column with its first index, so the checks
        // after the deletion can tell which column moved where.
        SetLPCoefficient(&row, &cols[j], j + 1);
    }
    // Only the field of column 3 is passed, yet the later fields change too. The builder writes
    // through the addresses it was given earlier, so fields must stay in place while their records
    // exist.
    DeleteLPColumn(&cols[3]);
    EXPECT_EQ(cols[3], -1);
    EXPECT_EQ(LPBuildColumnCount(), 9);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(cols[j], j);
    // The column created as 4 is now 3, and the one created as 9 is now 8.
    for (int j = 4; j < 10; ++j) EXPECT_EQ(cols[j], j - 1);
    DeleteLPColumn(&cols[3]);  // a field of -1: nothing happens
    EXPECT_EQ(LPBuildColumnCount(), 9);

    const LPProblemData& d = Load();
    ASSERT_EQ(d.columnCount, 9);
    EXPECT_EQ(d.obj[2], 102);
    EXPECT_EQ(d.obj[3], 104);
    EXPECT_EQ(d.obj[8], 109);
    // Place 3 now holds the column created as 4, hence its coefficient 4 + 1 = 5.
    EXPECT_EQ(Column(d, 3), (Entries{{0, 5.0}}));
}

TEST(LPBuilder, DeletingARowDropsItsCoefficientsAndRenumbersLaterRows) {
    LogCapture log;
    SetActiveAlgorithm(AlgPrimal);
    int32_t a = -1, b = -1;
    std::array<int32_t, 4> rows;
    rows.fill(-1);
    for (int i = 0; i < 4; ++i) {
        // Right side 10 * i and coefficient i + 1 identify the row after renumbering: 20 at index
        // 1 is the row created as 2.
        SetLPRowRhs(&rows[i], 10 * i);
        SetLPCoefficient(&rows[i], &a, i + 1);
    }
    SetLPCoefficient(&rows[3], &b, 9);
    SetLPCoefficient(&rows[1], &b, 8);
    DeleteLPRow(&rows[1]);
    EXPECT_EQ(rows[1], -1);
    EXPECT_EQ(rows[0], 0);
    EXPECT_EQ(rows[2], 1);
    EXPECT_EQ(rows[3], 2);
    EXPECT_EQ(LPBuildRowCount(), 3);
    const LPProblemData& d = Load();
    ASSERT_EQ(d.rowCount, 3);
    EXPECT_EQ(d.rhs[1], 20);
    EXPECT_EQ(d.rhs[2], 30);
    // Column a had 4, 3, 2, 1 from newest to oldest. The 2 went with its row, the other values
    // keep their order, and old rows 3 and 2 now appear as 2 and 1.
    EXPECT_EQ(Column(d, 0), (Entries{{2, 4.0}, {1, 3.0}, {0, 1.0}}));
    EXPECT_EQ(Column(d, 1), (Entries{{2, 9.0}}));
}

TEST(LPBuilder, SolverBoundSettersLowerTheLowerBound) {
    LogCapture log;
    SetActiveAlgorithm(AlgPrimal);
    int32_t c1 = -1, c2 = -1, row = -1;
    // The lower bound 8 lies above the upper bound 3, so it is brought down to 3 and the column is
    // fixed there. The next call has 2 below 6, and its lower bound stays 2.
    EXPECT_EQ(LPSolverSetColumnBounds(&c1, 8, 3), 1);
    EXPECT_EQ(LPSolverSetColumnCostAndBounds(&c2, 4, 2, 6), 1);
    EXPECT_EQ(LPSolverSetRowSense(&row, 'G'), 1);
    EXPECT_EQ(LPSolverSetRowRhs(&row, 1), 1);
    EXPECT_EQ(LPSolverSetCoefficient(&row, &c1, 1), 1);
    EXPECT_EQ(LPSolverSetColumnType(&c2, 'I'), 1);
    const LPProblemData& d = Load();
    EXPECT_EQ(d.lb[0], 3);
    EXPECT_EQ(d.ub[0], 3);
    EXPECT_EQ(d.obj[1], 4);
    EXPECT_EQ(d.lb[1], 2);
    EXPECT_EQ(d.ctype[1], 'I');
    EXPECT_EQ(d.sense[0], 'G');
}

TEST(LoadLPMatrix, ManyColumnsCrossChunkAndArenaBlocks) {
    LogCapture log;
    SetActiveAlgorithm(AlgDual);
    // 20000 columns (three directory chunks, several arena blocks): min sum x_j where row i asks
    // the columns j with j mod 10 = i to add up to at least i; optimum 0 + 1 + ... + 9.
    constexpr int n = 20000;
    // Both vectors get their full size at once, since growing them later would move fields whose
    // addresses the builder has been given.
    std::vector<int32_t> cols(n, -1), rows(10, -1);
    for (int i = 0; i < 10; ++i) {
        SetLPRowSense(&rows[i], 'G');
        SetLPRowRhs(&rows[i], i);
    }
    for (int j = 0; j < n; ++j) {
        SetLPColumnCost(&cols[j], 1);
        SetLPCoefficient(&rows[j % 10], &cols[j], 1);
    }
    EXPECT_EQ(cols[n - 1], n - 1);
    LPSolver* solver = GetLPSolver();
    ASSERT_EQ(LoadLPMatrix(solver), 1);
    ASSERT_EQ(RunLPAlgorithm(solver), 0);
    int status = 0;
    double obj = 0;
    GetSolution(solver, &status, &obj, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(status, tav::lp::status::Optimal);
    // Each column costs 1 and counts in just one row, so row i adds exactly i to the cost.
    EXPECT_NEAR(obj, 45, 1e-7);
}

TEST(LoadLPMatrix, EmptyMatrixResetsToThePlaceholder) {
    LogCapture log;
    SetActiveAlgorithm(AlgPrimal);
    int32_t col = -1;
    SetLPColumnCost(&col, 1);  // a column but no row
    LPSolver* solver = GetLPSolver();
    // The result 0 tells an empty matrix from a load (1) and from a refused problem (-1).
    EXPECT_EQ(LoadLPMatrix(solver), 0);
    EXPECT_FALSE(solver->matrixLoaded);
    ASSERT_NE(GetLPProblem(), nullptr);
    EXPECT_EQ(GetLPProblem()->numCols(), 1);
    EXPECT_TRUE(log.contains("ResetLPSolver: finished with status 1"));
    // The lone column record is dropped although nothing was loaded from it.
    EXPECT_EQ(LPBuildColumnCount(), 0);
}

TEST(LoadLPMatrix, RefusedProblemEndsWithAMessageAndNoProblem) {
    LogCapture log;
    SetActiveAlgorithm(AlgPrimal);
    LPSolver* solver = GetLPSolver();
    // The reset puts a placeholder problem in place first, so the null problem checked below shows
    // that a refused load removes it as well.
    ASSERT_EQ(ResetLPSolver(solver, 16, 16, 16), 1);
    int32_t col = -1, row = -1;
    SetLPCoefficient(&row, &col, 1);
    SetLPRowSense(&row, 'Q');  // no such sense
    EXPECT_EQ(LoadLPMatrix(solver), -1);
    EXPECT_FALSE(solver->matrixLoaded);
    EXPECT_EQ(GetLPProblem(), nullptr);  // neither the refused one nor the placeholder
    EXPECT_TRUE(log.contains("LoadLPMatrix: the generated problem could not be loaded"));
    EXPECT_EQ(RunLPAlgorithm(solver), tav::lp::err::NoProblem);
}

TEST(LoadLPMatrix, MipGetsItsColumnTypes) {
    LogCapture log;
    SetActiveAlgorithm(AlgMip);
    BuiltLp lp;
    int32_t* x = lp.col(-1, 0, 10, 'I');
    lp.row('L', 2.5, {{x, 1}});
    LPSolver* solver = GetLPSolver();
    ASSERT_EQ(LoadLPMatrix(solver), 1);
    EXPECT_TRUE(GetLPProblem()->isMip());
    ASSERT_EQ(RunLPAlgorithm(solver), 0);
    int status = 0;
    double obj = 0;
    GetSolution(solver, &status, &obj, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(status, tav::lp::status::MipOptimal);
    // Minimizing -x with x at most 2.5 gives x = 2 for an integer column. If the type were lost,
    // the result would be -2.5.
    EXPECT_NEAR(obj, -2, 1e-9);

    // The same records loaded for an LP algorithm are an LP.
    SetActiveAlgorithm(AlgPrimal);
    // The first load used up its records, so they are built again before the second one.
    BuiltLp lp2;
    int32_t* y = lp2.col(-1, 0, 10, 'I');
    lp2.row('L', 2.5, {{y, 1}});
    ASSERT_EQ(LoadLPMatrix(solver), 1);
    EXPECT_FALSE(GetLPProblem()->isMip());
}

TEST(LoadLPMatrix, RefusedColumnTypesLeaveNoProblem) {
    LogCapture log;
    SetActiveAlgorithm(AlgMip);
    BuiltLp lp;
    int32_t* x = lp.col(-1, 0, 10, 'X');  // no such column type
    // The row itself is valid, so the refusal comes from the column type alone and has its own
    // message, unlike that for a bad row sense.
    lp.row('L', 2.5, {{x, 1}});
    LPSolver* solver = GetLPSolver();
    EXPECT_EQ(LoadLPMatrix(solver), -1);
    EXPECT_EQ(GetLPProblem(), nullptr);
    EXPECT_FALSE(solver->matrixLoaded);
    EXPECT_TRUE(log.contains("LoadLPMatrix: the column types were refused"));
}

}  // namespace
