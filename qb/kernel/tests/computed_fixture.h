// A small hand-built model for the computed-field, bound and dump tests: a current root with a top
// graph, nodes with one bucket per period, attach links and arcs between nodes; the delete walk of
// the root frees everything.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fields_env.h"
#include "kernel/fields.h"
#include "kernel/methods.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/sets.h"
#include "kernel_test_util.h"

class HandModelFixture : public ::testing::Test {
protected:
    static constexpr int kPeriods = 3;

    void SetUp() override {
        FieldsReady();
        root = Create<Root>(ClassRoot);
        root->topGraph = Create<Graph>(ClassGraph);
        root->zeroCutoff = 1e-5;
        SetCurrentModelRoot(root);
    }
    void TearDown() override {
        DropSetIndex(root);
        SetCurrentModelRoot(nullptr);
        LSDeleteObj(KernelTable(), root, nullptr);
    }

    template <typename Owner>
    void AddBuckets(Owner* owner, int32_t bucketClass, int periods = kPeriods) {
        LoadSave* prev = nullptr;
        for (int k = 0; k < periods; ++k) {
            auto* b = reinterpret_cast<Bucket*>(LSCreateObj(KernelTable(), bucketClass));
            b->owner = Hdr(owner);
            b->base.base.prev = prev;
            if (prev)
                reinterpret_cast<Link*>(prev)->next = Hdr(b);
            else
                owner->firstBucket = b;
            owner->lastBucket = b;
            if (k == 0) owner->currentBucket = b;
            prev = Hdr(b);
        }
    }
    template <typename T>
    T* AddNode(int32_t classId, const char* name = "n", int periods = kPeriods) {
        Graph* g = root->topGraph;
        auto* n = Create<T>(classId);
        Node* node = reinterpret_cast<Node*>(n);
        node->name = OwnedString(name);
        AddBuckets(node, GetObjBucketClass(Hdr(n)), periods);
        node->base.base.prev = Hdr(g->lastNode);
        if (g->lastNode)
            g->lastNode->base.base.next = Hdr(n);
        else
            g->firstNode = node;
        g->lastNode = node;
        return n;
    }
    template <typename T = Bucket>
    T* Bkt(void* owner, int k) {
        LoadSave* b = VirtFirstBucket(Hdr(owner));
        while (k-- > 0) b = reinterpret_cast<Link*>(b)->next;
        return reinterpret_cast<T*>(b);
    }
    // A link of the node to a new attach point (1 input, 0 output), appended to its list.
    AttachLink* AddLink(void* node, uint8_t direction, int32_t linkClass = ClassAttachLink) {
        auto* n = static_cast<Node*>(node);
        auto* a = Create<Attach>(ClassAttach);
        a->direction = direction;
        auto* l = Create<AttachLink>(linkClass);
        l->attach = a;
        l->node = n;
        l->base.prev = Hdr(n->attachLast);
        if (n->attachLast)
            n->attachLast->base.next = Hdr(l);
        else
            n->attachFirst = l;
        n->attachLast = l;
        return l;
    }
    // An arc from one node's link to another's with the given Flow in every period.
    Arc* AddArc(void* from, AttachLink* fromLink, void* to, AttachLink* toLink, std::vector<double> flows) {
        Graph* g = root->topGraph;
        auto* a = Create<Arc>(ClassArc);
        AddBuckets(a, ClassArcBkt);
        for (int k = 0; k < kPeriods; ++k) Bkt<ArcBkt>(a, k)->flow = flows[k < (int)flows.size() ? k : 0];
        a->fromLink = fromLink;
        a->toLink = toLink;
        a->base.base.next = Hdr(g->firstArc);
        if (g->firstArc) g->firstArc->base.base.prev = Hdr(a);
        else g->lastArc = a;
        g->firstArc = a;
        if (from) {
            auto* f = static_cast<Node*>(from);
            a->outNext = f->outFirst;
            f->outFirst = a;
        }
        if (to) {
            auto* t = static_cast<Node*>(to);
            a->inNext = t->inFirst;
            t->inFirst = a;
        }
        return a;
    }
    // The value of a computed double row of the bucket's class, through the field table.
    double Computed(void* bucket, const char* label) {
        int32_t classId = Hdr(bucket)->classId;
        int32_t row = FindFieldByLabel(classId, label);
        EXPECT_GE(row, 0) << label;
        if (row < 0) return -1;
        const FieldDesc& d = ClassFieldTable(classId).rows[row];
        EXPECT_EQ(FieldType::FuncDouble, d.type) << label;
        EXPECT_NE(FieldGetterPending, d.getter) << label;
        return *static_cast<const double*>(d.getter(bucket, nullptr));
    }

    Root* root = nullptr;
};
