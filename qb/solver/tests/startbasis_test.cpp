// The starting basis GenerateMatrix installs: the buckets' basis strings where they fit, class
// method 8 from the bucket values where they do not, and the discard flag.
#include <cstring>
#include <string>
#include <vector>

#include "gen_fixture.h"
#include "kernel/lpindex.h"
#include "solver/startbasis.h"

namespace {

class StartBasis : public GenFixture {
protected:
    void SetUp() override {
        GenFixture::SetUp();
        const SteelChain m = BuildSteelChain(40);
        steel = m.steel;
        s1 = &m.s1->base;
        d1 = &m.d1->base;
        arc = m.arc;
        sb = BucketOf<SupplyBkt>(s1);
        db = BucketOf<DemandBkt>(d1);
        ab = BucketOf<ArcBkt>(arc);
        // The optimum, as a solve would have copied it back.
        sb->used = db->satisfied = ab->flow = 40;
    }
    // The basis the loaded problem will start from.
    std::vector<int> ColumnBasis() {
        std::vector<int> c(static_cast<size_t>(LPGetColumnCount())), r(static_cast<size_t>(LPGetRowCount()));
        EXPECT_EQ(GetLPProblem()->getBase(c.data(), r.data()), 0);
        return c;
    }
    static void SetString(Bucket* b, const char* text) {
        if (b->name) LSGetAllocators().blockFree(b->name);
        b->name = text ? LSCopyString(text) : nullptr;
    }
    static std::string Repeat(char c, int32_t classId) {
        return std::string(GetLPIndexTable(classId).count, c);
    }
    Commodity* steel = nullptr;
    Node* s1 = nullptr;
    Node* d1 = nullptr;
    Arc* arc = nullptr;
    SupplyBkt* sb = nullptr;
    DemandBkt* db = nullptr;
    ArcBkt* ab = nullptr;
};

TEST_F(StartBasis, WithoutStringsTheBucketValuesGiveTheStatuses) {
    GenerateMatrix(root);
    std::vector<int> c = ColumnBasis();
    EXPECT_EQ(c[sb->iFlowV], 1);     // 40 strictly inside [0, 100]
    EXPECT_EQ(c[sb->iAmountV], 1);
    EXPECT_EQ(c[sb->iOverV], 0);     // no excess or shortfall
    EXPECT_EQ(c[sb->iUnderV], 0);
    EXPECT_EQ(c[ab->iFlowV], 1);     // 40 inside [0, 1e20]
    EXPECT_EQ(c[db->iFlowV], 0);     // at its bound 40
}

TEST_F(StartBasis, UsableStringsAreTakenAndOthersFallBackToTheClassMethod) {
    // The supply's string says "at upper bound" for every entry; the arc's starts with 'r' (not
    // usable, so the arc falls back to its values); the demand's has the wrong length and is
    // freed.
    SetString(&sb->base, Repeat('2', ClassSupplyBkt).c_str());
    SetString(&ab->base, ("r" + Repeat('2', ClassArcBkt).substr(1)).c_str());
    SetString(&db->base, "22");
    GenerateMatrix(root);
    std::vector<int> c = ColumnBasis();
    EXPECT_EQ(c[sb->iAmountV], 2);  // its upper bound 100 is finite
    EXPECT_EQ(c[sb->iFlowV], 0);    // at an infinite upper bound the solver keeps it at its lower
    EXPECT_EQ(c[ab->iFlowV], 1);
    EXPECT_EQ(db->base.name, nullptr);
    EXPECT_EQ(c[db->iFlowV], 0);
    // A status beyond the column range is clamped.
    SetString(&sb->base, Repeat('9', ClassSupplyBkt).c_str());
    GenerateMatrix(root);
    EXPECT_EQ(ColumnBasis()[sb->iFlowV], 3);
}

TEST_F(StartBasis, DiscardSkipsTheNextInstallationOnly) {
    SetString(&sb->base, Repeat('2', ClassSupplyBkt).c_str());
    DiscardBasis(root);
    EXPECT_EQ(sb->base.name, nullptr);
    EXPECT_TRUE(DiscardBasisFlag());
    GenerateMatrix(root);
    EXPECT_FALSE(DiscardBasisFlag());
    // Nothing installed: the problem starts from the slack basis (no column basic).
    for (int status : ColumnBasis()) EXPECT_NE(status, 1);
    GenerateMatrix(root);
    EXPECT_EQ(ColumnBasis()[sb->iFlowV], 1);
}

TEST_F(StartBasis, NetworkAlgorithmDiscardsOnEveryGeneration) {
    SetString(&sb->base, Repeat('2', ClassSupplyBkt).c_str());
    root->solve.initialSolverAlgorithm = AlgNetworkPrimal;
    GenerateMatrix(root);
    EXPECT_EQ(sb->base.name, nullptr);
    for (int status : ColumnBasis()) EXPECT_NE(status, 1);
}

TEST_F(StartBasis, ColumnRule) {
    struct Case {
        double v, lo, hi;
        int status;
    } cases[] = {{0, 0, 10, 0}, {-1, 0, 10, 0}, {10, 0, 10, 2}, {11, 0, 10, 2}, {5, 0, 10, 1}, {5, 5, 5, 0}};
    BasisArrays basis;
    basis.columns.assign(1, -1);
    for (const Case& c : cases) {
        SetColumnStatusByValue(&basis, 0, c.v, c.lo, c.hi);
        EXPECT_EQ(basis.columns[0], c.status) << c.v << " on [" << c.lo << ", " << c.hi << "]";
    }
    // An index of -1 or beyond the arrays is skipped.
    SetColumnStatusByValue(&basis, -1, 5, 0, 10);
    SetColumnStatusByValue(&basis, 1, 5, 0, 10);
    EXPECT_EQ(basis.columns.size(), 1u);
    // Over and under: an excess makes the over column basic, a shortfall the under column.
    basis.columns.assign(2, -1);
    SetOverUnderStatus(&basis, 0, 1, 3);
    EXPECT_EQ(basis.columns, (std::vector<int>{1, 0}));
    SetOverUnderStatus(&basis, 0, 1, -3);
    EXPECT_EQ(basis.columns, (std::vector<int>{0, 1}));
}

}  // namespace
