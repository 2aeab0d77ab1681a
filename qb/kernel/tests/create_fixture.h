// Shared fixture of the creation and attach point tests: a model root made by CreateObject as the
// current root, periods appended to it, nodes placed in a graph, the log captured in a file, and a
// check that every object and string the test made is released again.
#pragma once

#include <unistd.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "console/log.h"
#include "kernel/create.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/sets.h"
#include "kernel/ls_int.h"
#include "kernel_test_util.h"

class ModelFixture : public ::testing::Test {
protected:
    void SetUp() override {
        KernelTable();
        // Process-wide tables built on first use (field tables, LP index tables, class registry,
        // the delete walk's hash, translated texts) are built before counting starts.
        static const bool warmed = [] {
            Root* r = CreateRootObject();
            DestroyRoot(r);
            return true;
        }();
        (void)warmed;
        start = KernelStats();
        root = CreateRootObject();
        SetCurrentModelRoot(root);
        logPath = ::testing::TempDir() + "kernel_create_test_" + std::to_string(getpid()) + ".log";
        std::remove(logPath.c_str());
        CloseLogForTests();
        InitLog(logPath.c_str());
    }
    void TearDown() override {
        CloseLogForTests();
        SetCurrentModelRoot(nullptr);
        DestroyRoot(root);
        AllocStats end = KernelStats();
        EXPECT_EQ(start.objAllocs - start.objFrees, end.objAllocs - end.objFrees);
        EXPECT_EQ(start.blockAllocs - start.blockFrees, end.blockAllocs - end.blockFrees);
        EXPECT_EQ(0, end.wrongFrees);
    }

    static void DestroyRoot(Root* r) {
        DropSetIndex(r);
        DropRootIndexes(r);
        LSDeleteObjAll(KernelTable(), r);
    }

    // Periods beyond the first, appended at the end of the list (nodes made afterwards get a
    // bucket for each).
    void AppendPeriods(uint32_t count) {
        for (uint32_t k = 0; k < count; ++k) {
            auto* p = CreateObjectAs<Period>(ClassPeriod);
            p->base.owner = Hdr(root);
            p->name = OwnedString(("Period_" + std::to_string(root->periodCount + 1)).c_str());
            p->base.base.base.prev = Hdr(root->lastPeriod);
            root->lastPeriod->base.base.base.next = Hdr(p);
            root->lastPeriod = p;
            root->periodCount += 1;
        }
    }

    template <typename T = Node>
    T* AddNode(int32_t classId, const char* name, Graph* g = nullptr) {
        if (!g) g = root->topGraph;
        auto* node = CreateObjectAs<Node>(classId);
        node->name = OwnedString(name);
        node->base.base.prev = Hdr(g->lastNode);
        if (g->lastNode) g->lastNode->base.base.next = Hdr(node);
        else g->firstNode = node;
        g->lastNode = node;
        return reinterpret_cast<T*>(node);
    }

    std::string LogText() const {
        std::ifstream in(logPath);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    Root* root = nullptr;
    AllocStats start;
    std::string logPath;
};
