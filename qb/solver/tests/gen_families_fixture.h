// Fixture of the node-family generator tests: the engine started once (every generator body
// installed), a fresh model root per test with its periods, helpers that build small models
// through the kernel API (commodities, nodes with attach points, arcs, bucket fields), and the
// generated problem read back and solved through the solver layer.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "console/log.h"
#include "kernel/arcs.h"
#include "kernel/attach.h"
#include "kernel/commodities.h"
#include "kernel/create.h"
#include "kernel/delete.h"
#include "kernel/ls_int.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/periods.h"
#include "kernel/sets.h"
#include "kernel/startup.h"
#include "solver/corrections.h"
#include "solver/gen_families.h"
#include "solver/lpsolver.h"
#include "solver/matgen.h"

class FamilyFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static const bool started = [] {
            const auto home = std::filesystem::temp_directory_path() / "tav_genfam_home";
            std::filesystem::create_directories(home);
            setenv("HOME", home.c_str(), 1);
            setenv("TAV_NO_PANIC_SAVE", "1", 1);
            InitModelEngine();
            return true;
        }();
        (void)started;
    }

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        logPath = (std::filesystem::temp_directory_path() / ("tav_genfam_" + name + ".log")).string();
        CloseLogForTests();
        InitLog(logPath.c_str());
        root = CreateRootObject();
        SetCurrentModelRoot(root);
        // The tests price with the plain costs unless they switch the risk cost model on.
        root->solve.riskCostModel = 0;
        ResetCorrectionsLog();
        RestrictedSolveActive = false;
        SetActiveAlgorithm(AlgDual);
        goods = AddCommodityNamed("Goods");
    }

    void TearDown() override {
        FreeLPBuildRecords();
        ResetLPSolver(GetLPSolver(), 16, 16, 16);
        ResetCorrectionsLog();
        SetCurrentModelRoot(nullptr);
        DropSetIndex(root);
        DropRootIndexes(root);
        LSDeleteObjAll(LSTable(), root);
        CloseLogForTests();
        std::remove(logPath.c_str());
    }

    // Periods after the first, at the end of the list. Call before making nodes.
    void AddPeriods(int count) {
        for (int k = 0; k < count; ++k) {
            auto* p = CreateObjectAs<Period>(ClassPeriod);
            p->name = LSCopyString(("P" + std::to_string(root->periodCount + 1)).c_str());
            InsertPeriod(p, nullptr, false);
        }
        MakePeriodCurrent(root->firstPeriod);
    }
    int Periods() const { return static_cast<int>(root->periodCount); }

    Commodity* AddCommodityNamed(const char* name) {
        auto* c = CreateObjectAs<Commodity>(ClassCommodity);
        c->name = LSCopyString(name);
        AddCommodity(root, c);
        return c;
    }
    Commodity* Reserved(const char* name) { return FindCommodityIn(root, name, nullptr); }

    // A node in the top graph with attach points for the commodity by the node kind's rules.
    template <typename T = Node>
    T* AddNode(int32_t classId, const char* name, Commodity* commodity, bool output, bool input) {
        auto* node = CreateObjectAs<Node>(classId);
        node->name = LSCopyString(name);
        AddNodeToGraph(root->topGraph, node);
        if (commodity && input) AddAllocationAttachPoint(node, FindAttach(root, commodity, AttachInput));
        if (commodity && output) AddAllocationAttachPoint(node, FindAttach(root, commodity, AttachOutput));
        return reinterpret_cast<T*>(node);
    }
    Node* Plain(int32_t classId, const char* name, Commodity* c, bool output, bool input) {
        return AddNode(classId, name, c, output, input);
    }

    // The node's link on the commodity in the direction (when null: on any commodity, reserved
    // links passed over).
    static AttachLink* LinkOn(Node* node, bool input, Commodity* commodity = nullptr) {
        for (AttachLink* l = node->attachFirst; l; l = NextAttachLink(l))
            if (l->attach && (l->attach->direction == 1) == input &&
                (commodity ? l->attach->commodity == commodity : l->base.base.classId != ClassSALink))
                return l;
        return nullptr;
    }

    Arc* Connect(Node* from, Node* to, Commodity* commodity = nullptr) {
        AttachLink* out = LinkOn(from, false, commodity);
        EXPECT_TRUE(out) << from->name;
        if (!out) return nullptr;
        // The destination's link on the same commodity (not a reserved input it may also have).
        AttachLink* in = LinkOn(to, true, out->attach->commodity);
        EXPECT_TRUE(in) << from->name << " -> " << to->name;
        if (!in) return nullptr;
        auto* arc = CreateObjectAs<Arc>(ClassArc);
        arc->fromLink = out;
        arc->toLink = in;
        arc->commodity = out->attach->commodity;
        LinkArc(root->topGraph, arc);
        for (int k = 0; k < Periods(); ++k) {
            auto* b = Bkt<ArcBkt>(arc, k);
            b->cost = b->riskCost = 0.0;
            b->min = 0.0;
            b->max = LPInfinity;
        }
        return arc;
    }

    // The k-th bucket (period k, from 0) of a node, arc or attach link.
    template <typename T>
    static T* Bkt(void* owner, int k) {
        LoadSave* b = GetFirstBucket(static_cast<LoadSave*>(owner));
        for (int i = 0; i < k && b; ++i) b = reinterpret_cast<Link*>(b)->next;
        return reinterpret_cast<T*>(b);
    }
    template <typename T>
    static T* LinkBkt(AttachLink* link, int k) {
        Bucket* b = reinterpret_cast<LinkBuckets*>(link)->firstBucket;
        for (int i = 0; i < k && b; ++i) b = reinterpret_cast<Bucket*>(b->base.base.next);
        return reinterpret_cast<T*>(b);
    }

    // A supply of Goods whose used amount lies in [min, max] each period at the cost, without
    // penalties or stock.
    Node* Source(const char* name, double min, double max, double cost, Commodity* c = nullptr) {
        Node* s = AddNode(ClassSupply, name, c ? c : goods, true, false);
        for (int k = 0; k < Periods(); ++k) SetSupply(s, k, min, max, cost);
        return s;
    }
    void SetSupply(Node* s, int k, double min, double max, double cost) {
        auto* b = Bkt<SupplyBkt>(s, k);
        b->min = min;
        b->max = max;
        b->cost = b->riskCost = cost;
        b->overCost = b->underCost = LPInfinity;
        b->storageCost = LPInfinity;
        b->relaxedConstraint = 0;
        b->fix = 0;
    }
    // A demand of Goods taking [min, max] each period at the cost (negative: a revenue).
    Node* Sink(const char* name, double min, double max, double cost, Commodity* c = nullptr) {
        Node* d = AddNode(ClassDemand, name, c ? c : goods, false, true);
        for (int k = 0; k < Periods(); ++k) SetDemand(d, k, min, max, cost);
        return d;
    }
    void SetDemand(Node* d, int k, double min, double max, double cost) {
        auto* b = Bkt<DemandBkt>(d, k);
        b->min = min;
        b->max = max;
        b->cost = b->riskCost = cost;
        b->overCost = b->underCost = LPInfinity;
        b->storageCost = LPInfinity;
        b->fix = 0;
    }

    // Generates and loads the matrix; false when it did not load.
    bool Generate() {
        GenerateMatrix(root);
        return LastMatrixLoadResult() == 1;
    }
    // Generates, loads and solves; the objective, NaN when the solve failed.
    double GenerateAndSolve() {
        if (!Generate()) return std::nan("");
        return Solve();
    }
    double Solve() {
        LPSolver* solver = GetLPSolver();
        if (RunLPAlgorithm(solver) != 0) return std::nan("");
        int status = 0;
        double objective = 0;
        x.assign(static_cast<size_t>(GetLPProblemData().columnCount), 0.0);
        if (GetSolution(solver, &status, &objective, x.data(), nullptr, nullptr, nullptr) != 0) return std::nan("");
        if (status != 1 && status != 101 && status != 102) return std::nan("");
        return objective;
    }
    // The solved value of a column (NaN for a column that does not exist).
    double X(int32_t column) const {
        if (column < 0 || static_cast<size_t>(column) >= x.size()) return std::nan("");
        return x[static_cast<size_t>(column)];
    }
    double Flow(Arc* arc, int k) const { return X(Bkt<ArcBkt>(arc, k)->iFlowV); }

    struct Column {
        double cost, lower, upper;
        char type;
    };
    static Column ColumnAt(int32_t index) {
        const LPProblemData& d = GetLPProblemData();
        EXPECT_GE(index, 0);
        EXPECT_LT(index, d.columnCount);
        if (index < 0 || index >= d.columnCount) return {0, 0, 0, '?'};
        return {d.obj[index], d.lb[index], d.ub[index], d.ctype ? d.ctype[index] : 'C'};
    }
    static char SenseOf(int32_t row) {
        const LPProblemData& d = GetLPProblemData();
        return row >= 0 && row < d.rowCount ? d.sense[row] : '?';
    }
    static double RhsOf(int32_t row) {
        const LPProblemData& d = GetLPProblemData();
        return row >= 0 && row < d.rowCount ? d.rhs[row] : std::nan("");
    }
    // The coefficient of a column in a row of the loaded problem (0 when absent).
    static double Coefficient(int32_t row, int32_t column) {
        const LPProblemData& d = GetLPProblemData();
        if (row < 0 || column < 0 || column >= d.columnCount) return 0;
        for (int k = d.matbeg[column]; k < d.matbeg[column] + d.matcnt[column]; ++k)
            if (d.matind[k] == row) return d.matval[k];
        return 0;
    }

    bool InCorrectedSet(void* object) {
        Set* set = FindSetByName(root, CorrectedSetName(), LinkSet);
        return set && SetContains(set, static_cast<LoadSave*>(object));
    }
    // The corrections of the log recorded for the field label.
    static int CorrectionsOf(const char* field) {
        int n = 0;
        for (const ObjectCorrection& c : ObjectCorrections()) n += c.field == field;
        return n;
    }

    Root* root = nullptr;
    Commodity* goods = nullptr;
    std::string logPath;
    std::vector<double> x;
};
