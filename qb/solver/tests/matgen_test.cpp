// Matrix generation end to end through the kernel API: the columns, rows, costs and bounds of
// supply, demand, stock and arcs, the optimum of small models, data corrections with the
// "-Corrected" set, held-fixed and risk-cost rules, and the bucket cursor.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "console/graphmode.h"
#include "gen_fixture.h"
#include "solver/generators.h"
#include "solver/startbasis.h"
#include "kernel/subgraph.h"
#include "kernel/uom.h"

namespace {

// The pointers lead into the model of the current SetUp. A test that calls TearDown and SetUp
// itself must call BuildSupplyDemand again and fetch its buckets anew before using any of them.
class MatGen : public GenFixture {
protected:
    // S1 (Max 100, Cost 2) -> arc (Cost 1) -> D1 (Min = Max = 40), one period.
    void BuildSupplyDemand() {
        const SteelChain m = BuildSteelChain(40);
        steel = m.steel;
        s1 = m.s1;
        d1 = m.d1;
        arc = m.arc;
    }
    Commodity* steel = nullptr;
    Supply* s1 = nullptr;
    Demand* d1 = nullptr;
    Arc* arc = nullptr;
};

TEST_F(MatGen, SupplyArcDemandSolvesToTheKnownOptimum) {
    BuildSupplyDemand();
    // The demand needs exactly 40 units, and each costs 2 at the supply and 1 on the arc: 40 * 3 =
    // 120.
    EXPECT_DOUBLE_EQ(GenerateAndSolve(), 120.0);
    EXPECT_EQ(LastMatrixLoadResult(), 1);

    auto* sb = BucketOf<SupplyBkt>(s1);
    auto* db = BucketOf<DemandBkt>(d1);
    auto* ab = BucketOf<ArcBkt>(arc);
    // Supply: flow, amount, over, under; no storage (Storage Cost 1e20). Demand: flow and amount
    // only (its penalties are 1e20 by default). The arc's flow.
    EXPECT_EQ(GetLPProblemData().columnCount, 7);
    EXPECT_EQ(GetLPProblemData().rowCount, 4);
    // An index of -1 means that the column was not created. Code that adds coefficients has to
    // test for it before using the index.
    EXPECT_EQ(sb->iStorageV, -1);
    EXPECT_EQ(db->iOverV, -1);
    EXPECT_EQ(db->iUnderV, -1);
    EXPECT_EQ(db->iStorageV, -1);

    const Column flow = ColumnAt(sb->iFlowV);
    EXPECT_EQ(flow.cost, 2);
    // The flow itself has no upper limit. Max sits on the amount column, so that flow above it can
    // come in through the over column at a penalty.
    EXPECT_EQ(flow.upper, LPInfinity);
    const Column amount = ColumnAt(sb->iAmountV);
    EXPECT_EQ(amount.lower, 0);
    EXPECT_EQ(amount.upper, 100);
    // The flow column already charges the cost of 2 for each unit, so the penalty column carries
    // the rest: a unit above Max costs 2 + 9998 = 10000 in total.
    EXPECT_EQ(ColumnAt(sb->iOverV).cost, 10000 - 2);
    EXPECT_EQ(ColumnAt(sb->iUnderV).cost, 10000 - 2);
    const Column damount = ColumnAt(db->iAmountV);
    EXPECT_EQ(damount.lower, 40);
    EXPECT_EQ(damount.upper, 40);
    EXPECT_EQ(ColumnAt(ab->iFlowV).cost, 1);

    // The rows: supply flow = amount + over - under; supply flow leaves on the arc; the arc meets
    // the demand's flow.
    EXPECT_EQ(Coefficient(sb->iFlowC, sb->iAmountV), 1);
    EXPECT_EQ(Coefficient(sb->iFlowC, sb->iOverV), 1);
    EXPECT_EQ(Coefficient(sb->iFlowC, sb->iUnderV), -1);
    EXPECT_EQ(Coefficient(sb->iFlowC, sb->iFlowV), -1);
    EXPECT_EQ(Coefficient(sb->iConserveC, sb->iFlowV), 1);
    EXPECT_EQ(Coefficient(sb->iConserveC, ab->iFlowV), -1);
    EXPECT_EQ(Coefficient(db->iConserveC, ab->iFlowV), 1);
    EXPECT_EQ(Coefficient(db->iConserveC, db->iFlowV), -1);
    // The demand's row has the opposite signs from the supply's, flow minus amount, since its flow
    // comes in from the arc and ends in the amount.
    EXPECT_EQ(Coefficient(db->iFlowC, db->iAmountV), -1);
    EXPECT_EQ(Coefficient(db->iFlowC, db->iFlowV), 1);
    EXPECT_FALSE(CorrectionsMade);
}

TEST_F(MatGen, GenerationLogsItsStepsInOrder) {
    BuildSupplyDemand();
    GenerateMatrix(root);
    const std::string log = ReadLog();
    size_t at = 0;
    for (const char* step : {"Start generating matrix", "Resetting objects...", "Generating costs and bounds...",
                             "Generating constraints...", "Creating sparse matrix...",
                             "Installing/Generating basis...", "Finished generating matrix"}) {
        // Each search starts where the previous text was found, so a step logged too early is not
        // found and the order is checked along with the presence.
        size_t found = log.find(step, at);
        ASSERT_NE(found, std::string::npos) << step;
        at = found;
    }
}

TEST_F(MatGen, ExcessAboveMaxGoesThroughTheOverColumnOnly) {
    BuildSupplyDemand();
    auto* sb = BucketOf<SupplyBkt>(s1);
    sb->max = 30;  // less than the demand's 40: 10 units come from the over column
    // All 40 units pay 2 at the supply and 1 on the arc, and 10 of them pay 9998 more: 80 + 99980
    // + 40 = 100100.
    EXPECT_DOUBLE_EQ(GenerateAndSolve(), 40 * 2 + 10 * (10000.0 - 2) + 40 * 1);
    // Calling these by hand gives the second half a fresh model within one test. The bucket
    // pointer from the first model is not valid after it.
    TearDown();
    SetUp();
    BuildSupplyDemand();
    sb = BucketOf<SupplyBkt>(s1);
    sb->max = 30;
    sb->overCost = LPInfinity;  // without it the flow can never exceed Max
    // NaN is the answer when there is no optimum. The demand is fixed at 40 and the supply is held
    // to 30, so the model is infeasible.
    EXPECT_TRUE(std::isnan(GenerateAndSolve()));
}

// The arc's column by its fields: corrections, unit factor, held-fixed and relaxed rules.
struct ArcCase {
    // The text names the case in failure messages and, through the generator at the end of the
    // table, in the test name. It must therefore stay unique even after its blanks are replaced.
    const char* what;
    double cost, riskCost, min, max, flow;
    uint8_t fix, relaxed;
    bool riskModel, restricted;
    // The factor is the number of base units in one unit of the arc. The expected values after it
    // are in base units, so bounds are multiplied by it and costs divided.
    double factor;
    double expCost, expLower, expUpper;
    int corrections;
};

class ArcColumns : public MatGen, public ::testing::WithParamInterface<ArcCase> {};

TEST_P(ArcColumns, ColumnFollowsTheRules) {
    const ArcCase& c = GetParam();
    BuildSupplyDemand();
    auto* ab = BucketOf<ArcBkt>(arc);
    ab->cost = c.cost;
    ab->riskCost = c.riskCost;
    ab->min = c.min;
    ab->max = c.max;
    ab->flow = c.flow;
    ab->fix = c.fix;
    ab->relaxedConstraint = c.relaxed;
    root->solve.riskCostModel = c.riskModel;
    RestrictedSolveActive = c.restricted;
    if (c.restricted) {
        // Everything but the arc is in the restriction.
        for (void* b : {static_cast<void*>(BucketOf<SupplyBkt>(s1)), static_cast<void*>(BucketOf<DemandBkt>(d1))})
            static_cast<Element*>(b)->flags |= ObjFlagRestricted;
    }
    // A factor of 1 needs no conversion table. Otherwise Kg becomes the base unit of the commodity
    // and the arc is switched to Box, so that its numbers have to be converted.
    if (c.factor != 1) {
        UOMManager::instance()->addUom("Kg");
        UOMManager::instance()->addUom("Box");
        UOMConversionTable* t = UOMManager::instance()->conversionTable(steel);
        t->setFactors("Kg", 1, 1);
        t->setBaseUom("Kg");
        t->setFactors("Box", 1, c.factor);
        // The unit name is a block from the model's allocator. The old one is released first, and
        // the new one must be a copy from the same source, not the literal.
        LSGetAllocators().blockFree(arc->uom);
        arc->uom = LSCopyString("Box");
    }
    // The values are noted after the case has been written into the bucket and just before the
    // generation, so they show what the generation itself changed.
    const double oldCost = ab->cost, oldRisk = ab->riskCost;
    GenerateMatrix(root);
    ASSERT_EQ(LastMatrixLoadResult(), 1);
    const Column col = ColumnAt(ab->iFlowV);
    EXPECT_DOUBLE_EQ(col.cost, c.expCost) << c.what;
    EXPECT_DOUBLE_EQ(col.lower, c.expLower) << c.what;
    EXPECT_DOUBLE_EQ(col.upper, c.expUpper) << c.what;
    // List, set and flag have to agree: a corrected value is listed once, puts the bucket in the
    // set and raises the flag, and an uncorrected arc does none of these.
    EXPECT_EQ(static_cast<int>(ArcCorrections().size()), c.corrections) << c.what;
    EXPECT_EQ(InCorrectedSet(ab), c.corrections > 0) << c.what;
    EXPECT_EQ(CorrectionsMade, c.corrections > 0) << c.what;
    // Corrected cases are left out because a correction rewrites the model's own data for good.
    if (c.corrections == 0) {
        // The risk-cost exchange leaves the model as it was.
        EXPECT_EQ(ab->cost, oldCost) << c.what;
        EXPECT_EQ(ab->riskCost, oldRisk) << c.what;
    }
}

// Bounds are multiplied by the factor and costs divided: with factor 2, cost 4 becomes 2 and
// bounds 1 to 5 become 2 to 10. A flow of 7 held fixed gives 14 for both bounds, and relaxing
// frees them to 0 and 1e20. An infinite maximum is not converted, so factor 0.5 leaves 1e20 and
// not 5e19. A maximum of 3 below a minimum of 6 is raised to 6. With the risk model, 6 / 2 = 3
// replaces the plain cost. An infinite cost is cut to 10000 with its sign kept.
INSTANTIATE_TEST_SUITE_P(
    Arc, ArcColumns,
    ::testing::Values(
        ArcCase{"infinite cost", 1e25, 0, 0, 1e20, 0, 0, 0, false, false, 1, 10000, 0, 1e20, 1},
        ArcCase{"minus infinite cost", -1e20, 0, 0, 1e20, 0, 0, 0, false, false, 1, -10000, 0, 1e20, 1},
        ArcCase{"max below min", 1, 0, 6, 3, 0, 0, 0, false, false, 1, 1, 6, 6, 1},
        ArcCase{"unit factor", 4, 0, 1, 5, 0, 0, 0, false, false, 2, 2, 2, 10, 0},
        ArcCase{"held fixed with factor", 4, 0, 0, 1e20, 7, 1, 0, false, false, 2, 2, 14, 14, 0},
        ArcCase{"no maximum with a factor below 1", 4, 0, 1, 1e20, 0, 0, 0, false, false, 0.5, 8, 0.5, 1e20, 0},
        ArcCase{"held fixed but relaxed", 4, 0, 3, 9, 7, 1, 1, false, false, 2, 2, 0, 1e20, 0},
        ArcCase{"risk adjusted cost", 4, 6, 0, 1e20, 0, 0, 0, true, false, 2, 3, 0, 1e20, 0},
        ArcCase{"outside a restricted solve", 1, 0, 0, 1e20, 12, 0, 0, false, true, 1, 1, 12, 12, 0}),
    [](const ::testing::TestParamInfo<ArcCase>& info) {
        std::string n = info.param.what;
        // Test names may hold only letters, digits and underscores, so "max below min" becomes
        // "max_below_min". The cast in the test matters, because isalnum is undefined for negative
        // character values.
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST_F(MatGen, SupplyPenaltyCorrectionAndRiskCost) {
    for (bool riskModel : {false, true}) {
        SCOPED_TRACE(riskModel);
        BuildSupplyDemand();
        auto* sb = BucketOf<SupplyBkt>(s1);
        sb->cost = 5;
        sb->riskCost = 8;
        sb->overCost = 8;
        root->solve.riskCostModel = riskModel;
        // The list of corrections is kept outside the model, so rebuilding the model does not
        // empty it and the second round would count the first one's entry.
        ResetCorrectionsLog();
        GenerateMatrix(root);
        // The penalty of 8 equals the risk cost and is raised by one to 9. This happens in both
        // rounds, although the plain cost of 5 is already below it.
        EXPECT_EQ(sb->overCost, 9);
        ASSERT_EQ(ObjectCorrections().size(), 1u);
        EXPECT_EQ(ObjectCorrections()[0].field, "Over Cost");
        // The penalty column holds what remains after the cost in use: 9 - 8 = 1 with the risk
        // model and 9 - 5 = 4 without it.
        EXPECT_EQ(ColumnAt(sb->iOverV).cost, riskModel ? 1 : 4);
        EXPECT_EQ(ColumnAt(sb->iFlowV).cost, riskModel ? 8 : 5);
        // With the risk model the column above has cost 8, yet the bucket must still hold its own
        // 5 and 8 afterwards: the exchange of the two lasts only for the generation.
        EXPECT_EQ(sb->cost, 5);
        EXPECT_EQ(sb->riskCost, 8);
        EXPECT_TRUE(InCorrectedSet(sb));
        // The next test round starts from a fresh model.
        TearDown();
        SetUp();
    }
}

TEST_F(MatGen, PenaltyAtInfinityRemovesTheColumnAndItsTerm) {
    BuildSupplyDemand();
    auto* sb = BucketOf<SupplyBkt>(s1);
    sb->overCost = LPInfinity;
    sb->underCost = LPInfinity;
    GenerateMatrix(root);
    EXPECT_EQ(sb->iOverV, -1);
    EXPECT_EQ(sb->iUnderV, -1);
    // The full model has seven columns, and the two penalties at infinity take away one each.
    EXPECT_EQ(GetLPProblemData().columnCount, 5);
}

TEST_F(MatGen, HeldFixedSupplyFixesOnlyTheFlow) {
    BuildSupplyDemand();
    auto* sb = BucketOf<SupplyBkt>(s1);
    // Holding a supply fixes its flow at the used 30. The amount keeps its range up to 100 and the
    // penalty columns stay open, so the flow row can still balance around the fixed value.
    sb->fix = 1;
    sb->used = 30;
    GenerateMatrix(root);
    const Column flow = ColumnAt(sb->iFlowV);
    EXPECT_EQ(flow.lower, 30);
    EXPECT_EQ(flow.upper, 30);
    EXPECT_EQ(ColumnAt(sb->iAmountV).upper, 100);
    EXPECT_EQ(ColumnAt(sb->iOverV).upper, LPInfinity);
}

TEST_F(MatGen, DemandSeriesFixesTheAmountAndSkipsTheMaxCorrection) {
    BuildSupplyDemand();
    auto* db = BucketOf<DemandBkt>(d1);
    // A minimum of 50 above a maximum of 20 would normally count as bad data. It is set here to
    // show that neither bound is looked at once another demand series is chosen.
    db->min = 50;
    db->max = 20;
    db->demand2 = 33;
    LSGetAllocators().blockFree(root->demandSeries);
    root->demandSeries = LSCopyString("Demand 2");
    // The chosen series fixes the amount at 33, and each unit costs 2 + 1: 33 * 3 = 99.
    EXPECT_DOUBLE_EQ(GenerateAndSolve(), 33 * 3.0);
    const Column amount = ColumnAt(db->iAmountV);
    EXPECT_EQ(amount.lower, 33);
    EXPECT_EQ(amount.upper, 33);
    EXPECT_EQ(db->max, 20);
    EXPECT_TRUE(ObjectCorrections().empty());
}

TEST_F(MatGen, NodesWithoutAttachLinks) {
    BuildSupplyDemand();
    // No commodity is given, so this supply gets no link. Without one it has no flow to balance,
    // and it must add nothing to the matrix.
    Supply* lone = AddNode<Supply>(ClassSupply, "Lone");
    Stock* stock = AddNode<Stock>(ClassStock, "Stock");
    BucketOf<StockBkt>(stock)->storCost = 1;
    GenerateMatrix(root);
    auto* lb = BucketOf<SupplyBkt>(lone);
    for (int32_t f : {lb->iFlowV, lb->iAmountV, lb->iOverV, lb->iUnderV, lb->iStorageV, lb->iFlowC, lb->iConserveC})
        EXPECT_EQ(f, -1);
    // The stock still gets its columns and rows: both sides' flow and amount, the supply side's
    // over and under (demand side penalties are 1e20), storage; its balance row links them.
    auto* sk = BucketOf<StockBkt>(stock);
    for (int32_t f : {sk->iFlowVs, sk->iAmountVs, sk->iOverVs, sk->iUnderVs, sk->iFlowVd, sk->iAmountVd,
                      sk->iStorageVd, sk->iFlowCs, sk->iFlowCd, sk->iConserveCd})
        EXPECT_GE(f, 0);
    EXPECT_EQ(sk->iOverVd, -1);
    EXPECT_EQ(sk->iStorageVs, -1);
    EXPECT_EQ(sk->iConserveCs, -1);
    // What the stock's supply side brings in counts positive, and what leaves on the demand side
    // or goes into storage counts negative. The row replaces arcs, which this stock does not have.
    EXPECT_EQ(Coefficient(sk->iConserveCd, sk->iFlowVs), 1);
    EXPECT_EQ(Coefficient(sk->iConserveCd, sk->iFlowVd), -1);
    EXPECT_EQ(Coefficient(sk->iConserveCd, sk->iStorageVd), -1);
}

TEST_F(MatGen, StorageCarriesStockIntoTheNextPeriodOnly) {
    // The fixture starts with one period, so two more make three. They are added before the nodes,
    // which then have a bucket for each of them.
    AddPeriods(2);
    BuildSupplyDemand();
    for (int k = 0; k < 3; ++k) {
        auto* sb = BucketOf<SupplyBkt>(s1, k);
        sb->max = 100;
        // Both costs get the same value, so the result does not depend on which of them the
        // generation uses.
        sb->cost = sb->riskCost = 2;
        auto* db = BucketOf<DemandBkt>(d1, k);
        db->min = db->max = 40;
        auto* ab = BucketOf<ArcBkt>(arc, k);
        ab->cost = ab->riskCost = 1;
    }
    // Period 0 stores at 0.5 per unit; period 1 has no storage.
    BucketOf<SupplyBkt>(s1, 0)->storageCost = 0.5;
    BucketOf<SupplyBkt>(s1, 0)->storageMax = 1e20;
    GenerateMatrix(root);
    auto* b0 = BucketOf<SupplyBkt>(s1, 0);
    auto* b1 = BucketOf<SupplyBkt>(s1, 1);
    auto* b2 = BucketOf<SupplyBkt>(s1, 2);
    ASSERT_GE(b0->iStorageV, 0);
    EXPECT_EQ(b1->iStorageV, -1);
    // Stored goods leave the balance of their own period with -1 and enter that of the next with
    // +1. The same column stands in both rows, and this alone links the periods.
    EXPECT_EQ(Coefficient(b0->iConserveC, b0->iStorageV), -1);
    EXPECT_EQ(Coefficient(b1->iConserveC, b0->iStorageV), 1);
    // Period 2's balance has no previous-storage term: period 1 had no storage column.
    const LPProblemData& d = GetLPProblemData();
    // Counting the nonzero terms of the whole row also catches a wrong extra term, which a check
    // of single coefficients would miss.
    int terms = 0;
    for (int j = 0; j < d.columnCount; ++j)
        if (Coefficient(b2->iConserveC, j) != 0) ++terms;
    EXPECT_EQ(terms, 2);  // the supply's flow and the arc
}

TEST_F(MatGen, SecondGenerationDropsTheCorrectedSetOfTheFirst) {
    BuildSupplyDemand();
    BucketOf<ArcBkt>(arc)->cost = 1e25;
    EXPECT_TRUE(GenerateMatrix(root));
    EXPECT_TRUE(InCorrectedSet(BucketOf<ArcBkt>(arc)));
    // The correction is permanent, so the second run corrects nothing.
    EXPECT_FALSE(GenerateMatrix(root));
    EXPECT_EQ(FindSetByName(root, CorrectedSetName(), AnySetKind), nullptr);
    // The list is emptied first, so the report has nothing to tell and merely has to return.
    ResetCorrectionsLog();
    ReportDataCorrections(false);
}

TEST_F(MatGen, MakesTheRememberedPeriodCurrentAgain) {
    AddPeriods(2);
    BuildSupplyDemand();
    // A generation walks through all periods and moves the cursors of nodes and arcs on the way.
    // It has to put back both the period and each object's current bucket, or the user would end
    // up at another time.
    MakePeriodCurrent(GetPeriodAt(1));
    GenerateMatrix(root);
    EXPECT_EQ(root->currentPeriod, GetPeriodAt(1));
    EXPECT_EQ(s1->base.currentBucket, BucketOf<Bucket>(s1, 1));
    EXPECT_EQ(arc->currentBucket, BucketOf<Bucket>(arc, 1));
}

TEST_F(MatGen, AttachPointArcTest) {
    BuildSupplyDemand();
    Supply* lone = AddNode<Supply>(ClassSupply, "Lone", steel);
    // The second argument of LinkOf picks the side, true for incoming and false for outgoing. The
    // lone supply has an attach link for its commodity but no arc on it, which is the case that
    // must give false.
    EXPECT_FALSE(AttachPointHasAnyArc(LinkOf(&lone->base, false)));
    EXPECT_TRUE(AttachPointHasAnyArc(LinkOf(&s1->base, false)));
    EXPECT_TRUE(AttachPointHasAnyArc(LinkOf(&d1->base, true)));
}

TEST_F(MatGen, EmptyModelLoadsThePlaceholder) {
    // False means that nothing was corrected. That no real matrix was loaded shows in the load
    // result of 0, where a generated model gives 1.
    EXPECT_FALSE(GenerateMatrix(root));
    EXPECT_EQ(LastMatrixLoadResult(), 0);
    EXPECT_FALSE(GetLPSolver()->matrixLoaded);
}

TEST_F(MatGen, DropRemovesTheBucketsEntriesAndRenumbersTheRest) {
    BuildSupplyDemand();
    GenContext context{root};
    // The steps of a generation are run by hand and stop before the load, while the build lists
    // can still be changed. The order is fixed: old indices are cleared, cursors go to the first
    // bucket, columns are created, and then come the rows, whose terms refer to those columns.
    ForEachNodeAndArc(root->topGraph, ResetObjLPEntries, &context);
    ForEachNodeAndArc(root->topGraph, RewindObjBuckets, &context);
    ForEachNodeAndArc(root->topGraph, GenObjCostsAndBounds, &context);
    ForEachNode(root->topGraph, CallGenConstraints, &context);
    const int columns = LPBuildColumnCount(), rows = LPBuildRowCount();
    auto* sb = BucketOf<SupplyBkt>(s1);
    VirtDropLPEntries(&context, &s1->base.base.base.base);
    for (int32_t f : {sb->iFlowV, sb->iAmountV, sb->iOverV, sb->iUnderV, sb->iFlowC, sb->iConserveC}) EXPECT_EQ(f, -1);
    // The supply owns four columns, flow, amount, over and under, and two rows, flow and balance.
    EXPECT_EQ(LPBuildColumnCount(), columns - 4);
    EXPECT_EQ(LPBuildRowCount(), rows - 2);
    // What is left is numbered densely from 0.
    auto* db = BucketOf<DemandBkt>(d1);
    auto* ab = BucketOf<ArcBkt>(arc);
    std::vector<int32_t> left{db->iFlowV, db->iAmountV, ab->iFlowV};
    // Three of the seven columns are left and must be numbered 0 to 2 without a gap. Which object
    // gets which number is not prescribed, so they are sorted before the comparison.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<int32_t>{0, 1, 2}));
    // The load shows that no remaining term still points to a dropped row or column.
    ASSERT_EQ(LoadLPMatrix(GetLPSolver()), 1);
}

// ---- The bucket cursor.

TEST_F(MatGen, CursorMovesNodesAndTheirAttachLinksTogether) {
    AddPeriods(2);
    Commodity* c = AddCommodityNamed("Oil");
    auto* blender = AddNode<Blender>(ClassBlender, "B", c, true, true);
    AttachLink* in = LinkOf(&blender->base, true);
    ASSERT_EQ(in->base.base.classId, ClassBlenderLink);
    // This kind of link has buckets of its own, so the record may be read as one with a bucket
    // list. The class check above has to come first.
    auto* links = reinterpret_cast<LinkBuckets*>(in);
    RewindObjBuckets(nullptr, blender);
    // Node and link must stand at the same period at every step. If one cursor ran ahead, the
    // constraints would mix data of two periods.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(blender->base.currentBucket, BucketOf<Bucket>(blender, k));
        EXPECT_EQ(links->currentBucket, BucketOf<Bucket>(in, k));
        AdvanceObjBuckets(nullptr, blender);
    }
    // Advancing past the last of the three buckets leaves both cursors null. That is the normal
    // end of a walk, and only a rewind starts it again.
    EXPECT_EQ(blender->base.currentBucket, nullptr);
    EXPECT_EQ(links->currentBucket, nullptr);
    AdvanceObjBuckets(nullptr, blender);  // a null cursor stays null
    EXPECT_EQ(links->currentBucket, nullptr);
    RewindObjBuckets(nullptr, blender);
    EXPECT_EQ(links->currentBucket, links->firstBucket);
}

TEST_F(MatGen, FirstBucketOfObjectsWithoutBuckets) {
    BuildSupplyDemand();
    // Null, a period and a set have no buckets and give null, so callers can pass any object and
    // test the result.
    EXPECT_EQ(GetFirstBucket(nullptr), nullptr);
    EXPECT_EQ(GetFirstBucket(&root->firstPeriod->base.base.base.base), nullptr);
    EXPECT_EQ(GetFirstBucket(&root->setFirst->base.base.base), nullptr);
    EXPECT_EQ(GetFirstBucket(&s1->base.base.base.base), &s1->base.firstBucket->base.base.base);
}

// ---- Corrections and the corrected set.

TEST_F(MatGen, ProcessLinkBucketIsRepresentedByItsNode) {
    Commodity* c = AddCommodityNamed("Oil");
    Node* process = AddNode(ClassProcess, "P", c, true, true);
    AttachLink* link = LinkOf(process, true);
    ASSERT_EQ(link->base.base.classId, ClassPALink);
    Bucket* lb = reinterpret_cast<LinkBuckets*>(link)->firstBucket;
    // The link's bucket is passed in, but the bucket of its process node is what enters the set. A
    // search for the link's bucket itself therefore finds nothing.
    EXPECT_TRUE(AddToCorrectedSet(&lb->base.base.base));
    // A node in a link set stands there by its buckets.
    EXPECT_TRUE(InCorrectedSet(process->firstBucket));
    EXPECT_FALSE(InCorrectedSet(lb));
}


// ---- Blocks.

class BlockGen : public MatGen {
protected:
    void TearDown() override {
        // The hooks are global and outlive the fixture. They are cleared before the model is taken
        // down so that no later test calls the functions of this one.
        GenerationHooks() = GenerationServiceHooks{};
        MatGen::TearDown();
    }
    // Blocks the given nodes of a graph (the top graph by default) into a new block.
    Block* BlockNodes(std::initializer_list<Node*> nodes, const char* name, Graph* g = nullptr) {
        g = g ? g : root->topGraph;
        // A node and its current bucket each carry their own selection flag, and both are set
        // together. The bucket may be missing, so the null entry is skipped.
        auto select = [](Node* n, bool on) {
            for (Element* e : {&n->base, n->currentBucket ? &n->currentBucket->base : nullptr})
                if (e) e->flags = on ? (e->flags | ObjFlagSelected) : (e->flags & ~ObjFlagSelected);
        };
        // The block is formed from whatever is selected in the graph, so older selections are
        // cleared first; otherwise nodes that were not asked for would go into it.
        for (Node* n = g->firstNode; n; n = reinterpret_cast<Node*>(n->base.base.next)) select(n, false);
        for (Node* n : nodes) select(n, true);
        return GdBlockNodes(nullptr, g, name, nullptr, 1);
    }
    // The counters are static functions because the hooks are lambdas without captures and cannot
    // reach local variables. Their values carry over from test to test, so a test that reads them
    // sets them to zero first.
    static int& Saved() {
        static int n = 0;
        return n;
    }
    static int& Restored() {
        static int n = 0;
        return n;
    }
};

TEST_F(BlockGen, ClosedBlockIsGeneratedThroughItsBorders) {
    GenerationHooks() = GenerationServiceHooks{};
    BuildSupplyDemand();
    // The demand goes into Market, and Market then goes into Region, so an arc has two borders to
    // cross on its way to the demand.
    Block* inner = BlockNodes({&d1->base}, "Market");
    ASSERT_NE(inner, nullptr);
    Block* outer = BlockNodes({&inner->base}, "Region");
    ASSERT_NE(outer, nullptr);
    // Without a view to restore the blocks stay closed; the arcs are followed through both borders.
    EXPECT_DOUBLE_EQ(GenerateAndSolve(), 120.0);
    EXPECT_EQ(d1->base.containingBlock, inner);
    EXPECT_EQ(inner->base.containingBlock, outer);
}

TEST_F(BlockGen, NestedBlocksAreExpandedWhenTheViewCanBeRestored) {
    Saved() = Restored() = 0;
    GenerationHooks().saveViewAndSelection = [] { ++Saved(); };
    GenerationHooks().restoreViewAndSelection = [] { ++Restored(); };
    BuildSupplyDemand();
    Block* inner = BlockNodes({&d1->base}, "Market");
    ASSERT_NE(inner, nullptr);
    ASSERT_NE(BlockNodes({&inner->base}, "Region"), nullptr);
    EXPECT_DOUBLE_EQ(GenerateAndSolve(), 120.0);
    // Both levels must be opened: the demand stands in the top graph again, and no block is left
    // there at all.
    EXPECT_EQ(d1->base.containingBlock, nullptr);
    for (Node* n = root->topGraph->firstNode; n; n = reinterpret_cast<Node*>(n->base.base.next))
        EXPECT_NE(n->base.base.base.classId, ClassBlock);
    // Two nested blocks still cause a single save and a single restore, since the view is kept
    // once for the whole generation and not once for each block.
    EXPECT_EQ(Saved(), 1);
    EXPECT_EQ(Restored(), 1);
}

// The views ignore the model changes of a generation (blocks opened and closed again): the flag is
// raised for the whole of it and down before and after.
TEST_F(BlockGen, GeneratingMatrixFlagCoversTheGeneration) {
    // The variables are static so that the lambdas can use them without a capture. They are set
    // again on the next line because a static initialiser runs only once.
    static bool duringSave, duringRestore;
    duringSave = duringRestore = false;
    GenerationHooks().saveViewAndSelection = [] { duringSave = IsGeneratingMatrix(); };
    GenerationHooks().restoreViewAndSelection = [] { duringRestore = IsGeneratingMatrix(); };
    BuildSupplyDemand();
    ASSERT_NE(BlockNodes({&d1->base}, "Market"), nullptr);
    EXPECT_FALSE(IsGeneratingMatrix());
    EXPECT_DOUBLE_EQ(GenerateAndSolve(), 120.0);
    EXPECT_TRUE(duringSave);
    EXPECT_TRUE(duringRestore);
    EXPECT_FALSE(IsGeneratingMatrix());
}

TEST_F(BlockGen, KOfNModeKeepsBlocks) {
    Saved() = 0;
    GenerationHooks().saveViewAndSelection = [] { ++Saved(); };
    GenerationHooks().restoreViewAndSelection = [] {};
    BuildSupplyDemand();
    Block* inner = BlockNodes({&d1->base}, "Market");
    root->solve.kOfNMode = 1;
    GenerateMatrix(root);
    // In this mode the block survives, and because nothing was opened the view did not have to be
    // saved either.
    EXPECT_EQ(d1->base.containingBlock, inner);
    EXPECT_EQ(Saved(), 0);
}

// Opening the blocks for the generation and closing them again is no change of the model: the mark
// stays as it was. What the file keeps differently marks it: corrected data and their set, the set
// of an earlier generation dropped, a basis dropped for a network algorithm.
TEST_F(BlockGen, AGenerationMarksTheModelOnlyForWhatItChanged) {
    // The flags before the last one say how the model is prepared, and the last says whether a
    // generation alone must mark an unmarked model. A model that was already marked stays marked
    // in every case.
    struct Case {
        const char* what;
        bool block;
        bool kOfN;
        bool corrected;
        bool earlierCorrections;
        bool heldBasis;
        bool network;
        bool marks;
    };
    const Case cases[] = {
        {"a block opened and closed", true, false, false, false, false, false, false},
        {"no block", false, false, false, false, false, false, false},
        {"a correction", true, false, true, false, false, false, true},
        {"the corrected set of an earlier generation", true, false, false, true, false, false, true},
        {"a held basis dropped for the network algorithm", false, false, false, false, true, true, true},
        {"no basis to drop for the network algorithm", true, false, false, false, false, true, false},
        {"K-of-N with the block opened", true, true, false, false, false, false, false},
        {"K-of-N with a correction", true, true, true, false, false, false, true},
    };
    for (const Case& c : cases) {
        for (const bool markedBefore : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (markedBefore ? ", marked before" : ""));
            GenerationHooks().saveViewAndSelection = [] {};
            GenerationHooks().restoreViewAndSelection = [] {};
            BuildSupplyDemand();
            if (c.block) {
                Block* market = BlockNodes({&d1->base}, "Market");
                ASSERT_NE(market, nullptr);
                // Opened to look inside: K-of-N closes it for its generation.
                if (c.kOfN) {
                    ASSERT_NE(GdUnblock(nullptr, market), nullptr);
                }
            }
            root->solve.kOfNMode = c.kOfN ? 1 : 0;
            if (c.network) root->solve.initialSolverAlgorithm = AlgNetworkPrimal;
            // An arc bucket holds its basis entry as text in its name field. A text there gives
            // the network algorithm something to drop.
            if (c.heldBasis) LSSetString(&BucketOf<ArcBkt>(arc)->base.name, "1");
            if (c.earlierCorrections) {
                BucketOf<ArcBkt>(arc)->cost = 1e25;
                // The first generation repairs the cost for good and creates the set, so the run
                // under test finds an old set but no bad data.
                GenerateMatrix(root);
                ASSERT_NE(FindSetByName(root, CorrectedSetName(), LinkSet), nullptr);
            }
            if (c.corrected) BucketOf<ArcBkt>(arc)->cost = 1e25;
            // The mark is set last, after all the preparation, since building the model, blocking
            // nodes and the first generation may change it themselves.
            SetDocumentModified(markedBefore);
            EXPECT_EQ(GenerateMatrix(root), c.corrected);
            EXPECT_EQ(IsDocumentModified(), markedBefore || c.marks);
            // The list of corrections would otherwise carry over into the next round, which builds
            // a new model but keeps the same list.
            ResetCorrectionsLog();
            TearDown();
            SetUp();
        }
    }
}

}  // namespace
