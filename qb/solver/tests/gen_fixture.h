// Shared fixture of the matrix generation tests: the engine started once (class table with the
// generator bodies installed), a fresh model root per test with its periods, and small helpers that
// build models through the kernel API (commodities, nodes with attach points, arcs) and read the
// loaded problem back by the buckets' LP index fields.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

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
#include "solver/lpsolver.h"
#include "solver/matgen.h"

class GenFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static const bool started = [] {
            const auto home = std::filesystem::temp_directory_path() / "tav_matgen_home";
            std::filesystem::create_directories(home);
            setenv("HOME", home.c_str(), 1);
            setenv("TAV_NO_PANIC_SAVE", "1", 1);
            InitModelEngine();
            return true;
        }();
        (void)started;
    }

    void SetUp() override {
        logPath = (std::filesystem::temp_directory_path() /
                   ("tav_matgen_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".log"))
                      .string();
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

    // The k-th bucket (period k, from 0) of a node or arc.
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
    };
    static Column ColumnAt(int32_t index) {
        const LPProblemData& d = GetLPProblemData();
        EXPECT_GE(index, 0);
        EXPECT_LT(index, d.columnCount);
        if (index < 0 || index >= d.columnCount) return {0, 0, 0};
        return {d.obj[index], d.lb[index], d.ub[index]};
    }
    // The coefficient of a column in a row of the loaded problem (0 when absent).
    static double Coefficient(int32_t row, int32_t column) {
        const LPProblemData& d = GetLPProblemData();
        if (row < 0 || column < 0 || column >= d.columnCount) return 0;
        for (int k = d.matbeg[column]; k < d.matbeg[column] + d.matcnt[column]; ++k)
            if (d.matind[k] == row) return d.matval[k];
        return 0;
    }

    // Generates, loads and solves; returns the objective (NaN when the solve failed).
    double GenerateAndSolve() {
        GenerateMatrix(root);
        if (LastMatrixLoadResult() != 1) return std::nan("");
        LPSolver* solver = GetLPSolver();
        if (RunLPAlgorithm(solver) != 0) return std::nan("");
        int status = 0;
        double objective = 0;
        if (GetSolution(solver, &status, &objective, nullptr, nullptr, nullptr, nullptr) != 0 || status != 1)
            return std::nan("");
        return objective;
    }

    bool InCorrectedSet(void* object) {
        Set* set = FindSetByName(root, CorrectedSetName(), LinkSet);
        return set && SetContains(set, static_cast<LoadSave*>(object));
    }

    Root* root = nullptr;
    std::string logPath;
};
