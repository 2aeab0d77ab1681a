// Costs, bounds and data corrections of controller, limiter, blender and separator nodes (class
// method 6 called as the generation walk calls it), and the corrections report after a solve.
#include <cstdlib>
#include <string>
#include <vector>

#include "console/hooks.h"
#include "console/messages.h"
#include "gen_fixture.h"

namespace {

class NodeGen : public GenFixture {
protected:
    void SetUp() override {
        GenFixture::SetUp();
        oil = AddCommodityNamed("Oil");
        root->solve.riskCostModel = 0;
    }
    // Runs method 6 of the node for its first period, as the costs-and-bounds pass does, and
    // loads what it made (with one spare row and column so that the problem is loaded even when
    // the node made nothing).
    void GenerateCosts(Node* node) {
        FreeLPBuildRecords();
        ResetObjLPEntries(nullptr, node);
        RewindObjBuckets(nullptr, node);
        GenContext context{root};
        GenObjCostsAndBounds(&context, node);
        dummyRow = dummyColumn = -1;
        SetLPCoefficient(&dummyRow, &dummyColumn, 1.0);
        ASSERT_EQ(LoadLPMatrix(GetLPSolver()), 1);
    }
    // Supply -> controller -> demand.
    Controller* ControllerWithArcs() {
        auto* c = AddNode<Controller>(ClassController, "C", oil, true, true);
        Node* s = AddNode(ClassSupply, "S", oil);
        Node* d = AddNode(ClassDemand, "D", oil, false, true);
        Connect(s, &c->base);
        Connect(&c->base, d);
        return c;
    }
    Commodity* oil = nullptr;
    int32_t dummyRow = -1;
    int32_t dummyColumn = -1;
};

TEST_F(NodeGen, ControllerMaxBelowMinIsCorrectedLoggedAndSetEvenWithoutArcs) {
    auto* c = AddNode<Controller>(ClassController, "C", oil, true, true);
    auto* b = BucketOf<ControllerBkt>(c);
    b->min = 5;
    b->max = 3;
    GenerateCosts(&c->base);
    EXPECT_EQ(b->max, 5);
    ASSERT_EQ(ObjectCorrections().size(), 1u);
    EXPECT_EQ(ObjectCorrections()[0].field, "Max");
    EXPECT_EQ(ObjectCorrections()[0].oldValue, 3);
    EXPECT_EQ(ObjectCorrections()[0].newValue, 5);
    EXPECT_TRUE(InCorrectedSet(b));
    EXPECT_TRUE(CorrectionsMade);
    // Its links carry no arc: the node takes no part in the period's LP.
    EXPECT_EQ(b->iFlowV, -1);
    EXPECT_EQ(b->iAmountV, -1);
}

struct ControllerCase {
    const char* what;
    double cost, riskCost, overCost, underCost, min, max;
    bool riskModel;
    // Expected after the method.
    double overAfter, underAfter, costAfter;
    double flowCost;          // NaN: no flow column
    double overColumnCost;    // NaN: no over column
    double underColumnCost;   // NaN: no under column
    int corrections;
};

class ControllerCosts : public NodeGen, public ::testing::WithParamInterface<ControllerCase> {};

TEST_P(ControllerCosts, PenaltiesAndCosts) {
    const ControllerCase& k = GetParam();
    Controller* c = ControllerWithArcs();
    auto* b = BucketOf<ControllerBkt>(c);
    b->cost = k.cost;
    b->riskCost = k.riskCost;
    b->overCost = k.overCost;
    b->underCost = k.underCost;
    b->min = k.min;
    b->max = k.max;
    root->solve.riskCostModel = k.riskModel;
    GenerateCosts(&c->base);
    EXPECT_DOUBLE_EQ(b->overCost, k.overAfter);
    EXPECT_DOUBLE_EQ(b->underCost, k.underAfter);
    EXPECT_DOUBLE_EQ(b->cost, k.costAfter);
    EXPECT_EQ(static_cast<int>(ObjectCorrections().size()), k.corrections);
    auto check = [&](int32_t column, double expected, const char* name) {
        if (std::isnan(expected)) {
            EXPECT_EQ(column, -1) << name;
        } else {
            ASSERT_GE(column, 0) << name;
            EXPECT_DOUBLE_EQ(ColumnAt(column).cost, expected) << name;
        }
    };
    check(b->iFlowV, k.flowCost, "flow");
    check(b->iOverV, k.overColumnCost, "over");
    check(b->iUnderV, k.underColumnCost, "under");
    const Column amount = ColumnAt(b->iAmountV);
    EXPECT_EQ(amount.lower, std::min(b->min, b->max));
    EXPECT_EQ(amount.upper, b->max);
    // The input link that carries the arc gets its carry-over column.
    auto* in = reinterpret_cast<CALinkBkt*>(reinterpret_cast<LinkBuckets*>(LinkOf(&c->base, true))->firstBucket);
    EXPECT_GE(in->iForNextV, 0);
}

const double NaN = std::nan("");

INSTANTIATE_TEST_SUITE_P(
    Controller, ControllerCosts,
    ::testing::Values(
        ControllerCase{"plain", 2, 2, 50, 60, 0, 10, false, 50, 60, 2, 2, 48, 58, 0},
        // The greater cost is Cost: Over Cost 4 is not above it and becomes 5.
        ControllerCase{"penalty_below_cost", 4, 2, 4, 10, 0, 10, false, 5, 10, 4, 4, 1, 6, 1},
        // Cost 1e20: the penalties are raised to 1e20 + 1 (that is 1e20), Cost is corrected to
        // 10000, and the penalty columns, whose costs are not below 1e20, are dropped.
        ControllerCase{"infinite_cost", 1e20, 0, 50, 50, 0, 10, false, 1e20, 1e20, 10000, 10000, NaN, NaN, 3},
        // With the risk cost model the flow is priced with the risk adjusted cost, and Cost keeps
        // its value.
        ControllerCase{"risk_cost", 3, 7, 50, 60, 0, 10, true, 50, 60, 3, 7, 43, 53, 0}),
    [](const ::testing::TestParamInfo<ControllerCase>& info) { return std::string(info.param.what); });

TEST_F(NodeGen, HeldFixedAndRelaxedController) {
    Controller* c = ControllerWithArcs();
    auto* b = BucketOf<ControllerBkt>(c);
    b->fix = 1;
    b->aggregatedFlow = 12;
    b->min = 4;
    b->max = 8;
    b->relaxedConstraint = 1;
    GenerateCosts(&c->base);
    EXPECT_EQ(ColumnAt(b->iFlowV).lower, 12);
    EXPECT_EQ(ColumnAt(b->iFlowV).upper, 12);
    EXPECT_EQ(ColumnAt(b->iAmountV).lower, 0);
    EXPECT_EQ(ColumnAt(b->iAmountV).upper, LPInfinity);
}

TEST_F(NodeGen, LimiterWithoutArcsDropsItsEntriesAndMakesNoColumn) {
    Node* lim = AddNode(ClassLimiter, "L", oil, true, true);
    GenerateCosts(lim);
    EXPECT_EQ(GetLPProblemData().columnCount, 1);  // the spare column only
}

// ---- Blender and separator.

class BlenderGen : public NodeGen {
protected:
    // A blender with `inputs` input commodities and one output.
    Blender* MakeBlender(int inputs) {
        auto* b = AddNode<Blender>(ClassBlender, "B", oil, true, true);
        for (int k = 1; k < inputs; ++k) {
            Commodity* c = AddCommodityNamed(("In" + std::to_string(k)).c_str());
            AddAllocationAttachPoint(&b->base, FindAttach(root, c, AttachInput));
        }
        return b;
    }
    std::vector<BlenderLinkBkt*> PartBuckets(Node* node, bool inputs) {
        std::vector<BlenderLinkBkt*> out;
        for (AttachLink* l = node->attachFirst; l; l = NextAttachLink(l))
            if (IsInputLink(l) == inputs)
                out.push_back(reinterpret_cast<BlenderLinkBkt*>(reinterpret_cast<LinkBuckets*>(l)->firstBucket));
        return out;
    }
};

TEST_F(BlenderGen, TotalPartsAndLinkPartsAreCorrected) {
    Blender* b = MakeBlender(1);
    auto* nb = BucketOf<BlenderBkt>(b);
    nb->totalParts = 0.2;
    GenerateCosts(&b->base);
    EXPECT_EQ(nb->totalParts, 0.5);
    EXPECT_TRUE(InCorrectedSet(nb));

    auto* lb = PartBuckets(&b->base, true)[0];
    nb->totalParts = 2;
    lb->maxParts = 3;
    ResetCorrectionsLog();
    DeleteSet(root, FindSetByName(root, CorrectedSetName(), LinkSet));
    GenerateCosts(&b->base);
    EXPECT_EQ(lb->maxParts, 2);
    EXPECT_TRUE(CorrectionsMade);
    // The link's bucket stands as its node, which the set's file records can name.
    EXPECT_TRUE(InCorrectedSet(nb));
    EXPECT_FALSE(InCorrectedSet(lb));
    EXPECT_GE(lb->iFlowV, 0);
    EXPECT_GE(nb->iFlowV, 0);
    EXPECT_EQ(nb->iSlackV, -1);  // Make Up Slack is No
}

TEST_F(BlenderGen, RelaxedBlenderGetsOverColumnsOnlyAboveOneHundredParts) {
    for (double total : {100.0, 150.0}) {
        SCOPED_TRACE(total);
        Blender* b = MakeBlender(2);
        b->makeUpSlack = 1;
        auto* nb = BucketOf<BlenderBkt>(b);
        nb->totalParts = total;
        nb->relaxedConstraint = 1;
        for (BlenderLinkBkt* lb : PartBuckets(&b->base, true)) {
            lb->overCost = 7;
            lb->underCost = 9;
            lb->minParts = 10;
        }
        GenerateCosts(&b->base);
        for (BlenderLinkBkt* lb : PartBuckets(&b->base, true)) {
            EXPECT_EQ(lb->iOverV >= 0, total > 100);
            if (lb->iOverV >= 0) {
                EXPECT_EQ(ColumnAt(lb->iOverV).cost, 7);
            }
            EXPECT_EQ(lb->iUnderV, -1);  // relaxed: no under columns
        }
        EXPECT_GE(nb->iSlackV, 0);
        TearDown();
        SetUp();
    }
}

TEST_F(BlenderGen, WithoutPartLinks) {
    // A blender without input links drops its entries; a separator without output links
    // generates nothing.
    auto* blender = AddNode<Blender>(ClassBlender, "B", oil, true, false);
    auto* sep = AddNode<Separator>(ClassSeparator, "S", oil, false, true);
    GenerateCosts(&blender->base);
    EXPECT_EQ(BucketOf<BlenderBkt>(blender)->iFlowV, -1);
    GenerateCosts(&sep->base);
    EXPECT_EQ(BucketOf<SeparatorBkt>(sep)->iFlowV, -1);
    EXPECT_EQ(GetLPProblemData().columnCount, 1);
}

TEST_F(BlenderGen, SeparatorPartsOnItsOutputs) {
    auto* sep = AddNode<Separator>(ClassSeparator, "S", oil, true, true);
    sep->allowWaste = 1;
    GenerateCosts(&sep->base);
    auto* sb = BucketOf<SeparatorBkt>(sep);
    EXPECT_GE(sb->iFlowV, 0);
    EXPECT_GE(sb->iWasteV, 0);
    ASSERT_EQ(PartBuckets(&sep->base, false).size(), 1u);
    EXPECT_GE(PartBuckets(&sep->base, false)[0]->iFlowV, 0);
}

// ---- The corrections report.

struct ReportCase {
    const char* env;  // null: unset
    bool shown;
};

struct ShownBox {
    int kind;
    std::string text;
    int defaultButton;
};

class CorrectionsReport : public NodeGen, public ::testing::WithParamInterface<ReportCase> {
protected:
    void TearDown() override {
        SetMainWindow(nullptr);
        SetMessageBoxHook(nullptr);
        unsetenv("TAV_SOLVE_IGNORE_CORRECTION");
        NodeGen::TearDown();
    }
    static std::vector<ShownBox>& Shown() {
        static std::vector<ShownBox> shown;
        return shown;
    }
    size_t Logged(const std::string& text) const {
        const std::string log = ReadLog();
        size_t n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    }
};

// The warning is a message box: in the GUI a warning with OK as its default, in console mode only
// its log line; the environment variable silences both.
TEST_P(CorrectionsReport, WarningUnlessSilenced) {
    const ReportCase& c = GetParam();
    const std::string text = "Some invalid data values were corrected. See the Corrections Report for details. "
                             "The objects involved have been placed in the User Set \"-Corrected\".";
    static int s_window = 0;
    SetMessageBoxHook([](QWidget*, int kind, const char* shown, MessageCallback, void*, MessageCallback, void*,
                         int defaultButton, bool) { Shown().push_back({kind, shown, defaultButton}); });
    if (c.env) setenv("TAV_SOLVE_IGNORE_CORRECTION", c.env, 1);
    else unsetenv("TAV_SOLVE_IGNORE_CORRECTION");
    auto* ctl = AddNode<Controller>(ClassController, "C", oil, true, true);
    BucketOf<ControllerBkt>(ctl)->max = -1;
    GenerateCosts(&ctl->base);
    for (const bool window : {true, false}) {
        SCOPED_TRACE(window ? "window" : "console");
        Shown().clear();
        SetMainWindow(window ? reinterpret_cast<QORBQtMainWindow*>(&s_window) : nullptr);
        const size_t before = Logged(text);
        ReportDataCorrections(CorrectionsMade);
        SetMainWindow(nullptr);
        EXPECT_EQ(Logged(text), before + (c.shown ? 1 : 0));
        ASSERT_EQ(Shown().size(), c.shown && window ? 1u : 0u);
        if (!Shown().empty()) {
            EXPECT_EQ(Shown()[0].kind, kMessageWarning);
            EXPECT_EQ(Shown()[0].text, text);
            EXPECT_EQ(Shown()[0].defaultButton, kMessageDefaultOk);
        }
        // The set stays either way.
        EXPECT_NE(FindSetByName(root, CorrectedSetName(), LinkSet), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Env, CorrectionsReport,
                         ::testing::Values(ReportCase{nullptr, true}, ReportCase{"No", true}, ReportCase{"NO", true},
                                           ReportCase{"no", false}, ReportCase{"1", false}));

TEST_F(NodeGen, ReportWithoutCorrectionsDeletesTheSet) {
    auto* ctl = AddNode<Controller>(ClassController, "C", oil, true, true);
    EXPECT_TRUE(AddToCorrectedSet(&BucketOf<ControllerBkt>(ctl)->base.base.base.base));
    ReportDataCorrections(false);
    EXPECT_EQ(FindSetByName(root, CorrectedSetName(), AnySetKind), nullptr);
}

}  // namespace
