// Shared fixture of the matrix generation tests: the engine started once (class table with the
// generator bodies installed), a fresh model root per test with its periods, and small helpers that
// build models through the kernel API (commodities, nodes with attach points, arcs) and read the
// loaded problem back by the buckets' LP index fields. The node-family fixture builds on it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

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
#include "engine/startup.h"
#include "solver/corrections.h"
#include "solver/lpsolver.h"
#include "solver/matgen.h"

class GenFixture : public ::testing::Test {
protected:
    // The prefix names the log files, so that test programs running at once do not share them.
    explicit GenFixture(const char* prefix = "tav_matgen_") : prefix_(prefix) {}

    static void SetUpTestSuite() { StartEngine("tav_matgen_home"); }
    // Starts the engine once per program, with HOME in a folder of the temporary directory.
    static void StartEngine(const char* homeName) {
        static const bool started = [homeName] {
            const auto home = std::filesystem::temp_directory_path() / homeName;
            std::filesystem::create_directories(home);
            setenv("HOME", home.c_str(), 1);
            setenv("TAV_NO_PANIC_SAVE", "1", 1);
            InitModelEngine();
            return true;
        }();
        (void)started;
    }

    void SetUp() override {
        // Parameterised test names hold '/': log to a file name without it.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        // The process number keeps two test runs at once (two build trees) off each other's log.
        logPath = (std::filesystem::temp_directory_path() /
                   (prefix_ + std::to_string(::getpid()) + "_" + name + ".log")).string();
        CloseLogForTests();
        InitLog(logPath.c_str());
        root = CreateRootObject();
        SetCurrentModelRoot(root);
        ResetCorrectionsLog();
        RestrictedSolveActive = false;
        SetActiveAlgorithm(AlgDual);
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

    // A node of the class in the top graph with attach points for the commodity (output, input or
    // both); null commodity: no attach point.
    template <typename T = Node>
    T* AddNode(int32_t classId, const char* name, Commodity* commodity = nullptr, bool output = true,
               bool input = false) {
        auto* node = CreateObjectAs<Node>(classId);
        node->name = LSCopyString(name);
        AddNodeToGraph(root->topGraph, node);
        if (commodity && input) AddAllocationAttachPoint(node, FindAttach(root, commodity, AttachInput));
        if (commodity && output) AddAllocationAttachPoint(node, FindAttach(root, commodity, AttachOutput));
        return reinterpret_cast<T*>(node);
    }

    AttachLink* LinkOf(Node* node, bool input) {
        for (AttachLink* l = node->attachFirst; l; l = NextAttachLink(l))
            if (l->attach && (l->attach->direction == 1) == input) return l;
        return nullptr;
    }

    Arc* Connect(Node* from, Node* to) {
        AttachLink* out = LinkOf(from, false);
        AttachLink* in = LinkOf(to, true);
        auto* arc = CreateObjectAs<Arc>(ClassArc);
        arc->fromLink = out;
        arc->toLink = in;
        arc->commodity = out->attach->commodity;
        LinkArc(root->topGraph, arc);
        return arc;
    }

    // The k-th bucket (period k, from 0) of a node, arc or attach link's owner.
    template <typename T>
    static T* BucketAt(void* owner, int k) {
        LoadSave* b = GetFirstBucket(static_cast<LoadSave*>(owner));
        for (int i = 0; i < k && b; ++i) b = reinterpret_cast<Link*>(b)->next;
        return reinterpret_cast<T*>(b);
    }
    template <typename T>
    T* BucketOf(void* owner, int k = 0) {
        return BucketAt<T>(owner, k);
    }

    // Reads a column of the loaded problem.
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

    // Generates and loads the matrix; false when it did not load.
    bool Generate() {
        GenerateMatrix(root);
        return LastMatrixLoadResult() == 1;
    }
    // Generates, loads and solves; returns the objective (NaN when the solve failed).
    double GenerateAndSolve() { return Generate() ? SolveLoaded(nullptr, false) : std::nan(""); }
    // Solves the loaded problem; the objective, NaN when the solve failed or its status is not
    // optimal (with mipStatuses, the MIP optimum within tolerance also counts). values, when
    // given, receives the column values.
    static double SolveLoaded(std::vector<double>* values, bool mipStatuses) {
        LPSolver* solver = GetLPSolver();
        if (RunLPAlgorithm(solver) != 0) return std::nan("");
        int status = 0;
        double objective = 0;
        if (values) values->assign(static_cast<size_t>(GetLPProblemData().columnCount), 0.0);
        if (GetSolution(solver, &status, &objective, values ? values->data() : nullptr, nullptr, nullptr, nullptr) != 0)
            return std::nan("");
        if (status != 1 && !(mipStatuses && (status == 101 || status == 102))) return std::nan("");
        return objective;
    }

    // The whole log file of the test.
    std::string ReadLog() const {
        std::ifstream in(logPath);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool LogHas(const std::string& text) const { return ReadLog().find(text) != std::string::npos; }
    // Everything written so far to a capture file (console output sent to a temporary file).
    static std::string ReadCapture(FILE* file) {
        std::fflush(file);
        std::rewind(file);
        std::string text;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, file)) text += buffer;
        return text;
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

    // S1 (Max 100, Cost 2) -> arc (Cost 1) -> D1 (Min = Max = demand) on a commodity "Steel", one
    // bucket each set; the model most tests start from.
    struct SteelChain {
        Commodity* steel;
        Supply* s1;
        Demand* d1;
        Arc* arc;
    };
    SteelChain BuildSteelChain(double demand = 40) {
        SteelChain m{};
        m.steel = AddCommodityNamed("Steel");
        m.s1 = AddNode<Supply>(ClassSupply, "S1", m.steel);
        m.d1 = AddNode<Demand>(ClassDemand, "D1", m.steel, false, true);
        m.arc = Connect(&m.s1->base, &m.d1->base);
        auto* sb = BucketOf<SupplyBkt>(m.s1);
        sb->max = 100;
        sb->cost = sb->riskCost = 2;
        auto* db = BucketOf<DemandBkt>(m.d1);
        db->min = db->max = demand;
        auto* ab = BucketOf<ArcBkt>(m.arc);
        ab->cost = ab->riskCost = 1;
        return m;
    }

    Root* root = nullptr;
    std::string logPath;

private:
    std::string prefix_;
};
