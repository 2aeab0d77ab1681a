// A small model for the field check, conversion and validation tests: a root with three periods,
// two currencies (base "USD" at rate 1, "EUR" at rate 2), three risk strategies and helpers that
// add nodes and arcs with one bucket per period, set fields by label and read the log.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "console/log.h"
#include "fields_env.h"
#include "kernel/checks.h"
#include "kernel/fields.h"
#include "kernel/methods.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "kernel_test_util.h"

// The rate lists passed to AddCurrency must not be longer than this, because each rate goes into
// the bucket of its period.
constexpr int kCheckPeriods = 3;

// Builds its model by hand from plain objects and list appends. Nodes, arcs and currencies each
// get one bucket per period. Tests then reach fields through the kernel's label table, run the
// change check on them and read the messages back from a log file of their own.
class ChecksModel : public ::testing::Test {
protected:
    void SetUp() override {
        FieldsReady();
        root = Create<Root>(ClassRoot);
        root->topGraph = Create<Graph>(ClassGraph);
        SetCurrentModelRoot(root);
        for (int k = 0; k < kCheckPeriods; ++k) {
            auto* p = Create<Period>(ClassPeriod);
            p->name = OwnedString(("P" + std::to_string(k)).c_str());
            Append(reinterpret_cast<LoadSave**>(&root->firstPeriod), reinterpret_cast<LoadSave**>(&root->lastPeriod),
                   Hdr(p));
        }
        // Set by hand, as Append does not count; it must agree with the periods added above and
        // the buckets per owner.
        root->periodCount = kCheckPeriods;
        root->baseCurrency = OwnedString("USD");
        AddCurrency("USD", {1, 1, 1});
        AddCurrency("EUR", {2, 2, 2});
        AddStrategy("No Risk", 1, 0);
        AddStrategy("Risky", 1.5, 2);
        AddStrategy("Double", 2, 0);
        // The process id keeps test processes that run at the same time from sharing a file.
        logPath = ::testing::TempDir() + "checks_" + std::to_string(getpid()) + ".log";
        std::remove(logPath.c_str());
        // A log that is still open is closed first, so that logging starts afresh in this test's
        // file.
        CloseLogForTests();
        InitLog(logPath.c_str());
    }
    void TearDown() override {
        // The log is closed before its file is removed.
        CloseLogForTests();
        std::remove(logPath.c_str());
        // The global pointer is cleared before the root is deleted, so it does not lead to a
        // deleted model.
        SetCurrentModelRoot(nullptr);
        LSDeleteObj(KernelTable(), root, nullptr);
    }

    // Appends to any list whose items start with the common header, which is why callers cast
    // their typed first and last pointers. The item's own next is not touched, so it must be a new
    // object that is in no list yet.
    static void Append(LoadSave** first, LoadSave** last, LoadSave* item) {
        reinterpret_cast<Link*>(item)->prev = *last;
        if (*last) reinterpret_cast<Link*>(*last)->next = item;
        else *first = item;
        *last = item;
    }
    // One bucket per period; the second is current.
    template <typename Owner>
    void AddBuckets(Owner* owner, int32_t bucketClass) {
        // Works for any owner with first, last and current bucket pointers. With three periods,
        // bucket 1 is current, leaving one bucket before it and one after it.
        for (int k = 0; k < kCheckPeriods; ++k) {
            auto* b = reinterpret_cast<::Bucket*>(LSCreateObj(KernelTable(), bucketClass));
            b->owner = Hdr(owner);
            Append(reinterpret_cast<LoadSave**>(&owner->firstBucket), reinterpret_cast<LoadSave**>(&owner->lastBucket),
                   Hdr(b));
            if (k == 1) owner->currentBucket = b;
        }
    }
    Currency* AddCurrency(const char* code, std::initializer_list<double> rates) {
        auto* c = Create<Currency>(ClassCurrency);
        c->code = OwnedString(code);
        c->name = OwnedString(code);
        AddBuckets(c, ClassCurrencyBkt);
        int k = 0;
        // Rate k goes to bucket k. Fewer rates than periods leave the later buckets as created;
        // more would run past the last bucket, where Bkt returns null.
        for (double r : rates) reinterpret_cast<CurrencyBkt*>(Bkt(c, k++))->rate = r;
        Append(reinterpret_cast<LoadSave**>(&root->currencyFirst), reinterpret_cast<LoadSave**>(&root->currencyLast),
               Hdr(c));
        return c;
    }
    void AddStrategy(const char* name, double multiple, double addition) {
        auto* s = Create<RiskStrategy>(ClassRiskStrategy);
        s->name = OwnedString(name);
        s->riskMultiple = multiple;
        s->riskAddition = addition;
        Append(reinterpret_cast<LoadSave**>(&root->riskFirst), reinterpret_cast<LoadSave**>(&root->riskLast), Hdr(s));
    }
    template <typename T = Node>
    T* AddNode(int32_t classId, const char* name = "n", const char* currency = "USD", const char* strategy = "No Risk") {
        auto* node = reinterpret_cast<Node*>(LSCreateObj(KernelTable(), classId));
        node->name = OwnedString(name);
        if (currency) node->currency = OwnedString(currency);
        // The previous currency starts equal to the current one, so a new node has no currency
        // change pending. A null currency leaves both unset.
        if (currency) node->prevCurrency = OwnedString(currency);
        if (strategy) node->riskStrategy = OwnedString(strategy);
        // The bucket class follows from the node's class, so the fields of that kind of node are
        // there.
        AddBuckets(node, GetObjBucketClass(Hdr(node)));
        Graph* g = root->topGraph;
        Append(reinterpret_cast<LoadSave**>(&g->firstNode), reinterpret_cast<LoadSave**>(&g->lastNode), Hdr(node));
        return reinterpret_cast<T*>(node);
    }
    // An arc from `from` to `to` (either may be null) through the given links.
    Arc* AddArc(Node* from, AttachLink* fromLink, Node* to, AttachLink* toLink, const char* currency = "USD",
                const char* strategy = "No Risk") {
        auto* a = Create<Arc>(ClassArc);
        a->name = OwnedString("arc");
        if (currency) a->currency = OwnedString(currency);
        if (currency) a->prevCurrency = OwnedString(currency);
        if (strategy) a->riskStrategy = OwnedString(strategy);
        AddBuckets(a, ClassArcBkt);
        // Links and nodes are passed separately and not compared; the caller must pass links that
        // belong to the nodes given.
        a->fromLink = fromLink;
        a->toLink = toLink;
        Graph* g = root->topGraph;
        Append(reinterpret_cast<LoadSave**>(&g->firstArc), reinterpret_cast<LoadSave**>(&g->lastArc), Hdr(a));
        if (to) {
            // New arcs go to the head, so the list runs from newest to oldest: after arcs A and B,
            // inFirst is B and inLast is A. The outgoing list below works the same way.
            a->inNext = to->inFirst;
            to->inFirst = a;
            if (!to->inLast) to->inLast = a;
        }
        if (from) {
            a->outNext = from->outFirst;
            from->outFirst = a;
            if (!from->outLast) from->outLast = a;
        }
        return a;
    }
    // Counts from 0, so 1 is the current bucket. Past the end the result is null.
    static ::Bucket* Bkt(void* owner, int k) {
        LoadSave* b = VirtFirstBucket(Hdr(owner));
        for (; b && k > 0; --k) b = reinterpret_cast<Link*>(b)->next;
        return reinterpret_cast<::Bucket*>(b);
    }
    // The field row of the object's class with the label (fails the test when there is none).
    static const FieldDesc* Row(void* object, const char* label) {
        // The row is looked up by the object's own class, so a bucket field needs the bucket
        // passed in, not its owner.
        int32_t id = Hdr(object)->classId;
        int32_t row = FindFieldByLabel(id, label);
        // EXPECT is used because ASSERT cannot be used in a function that returns a value. D and
        // U8 use the row at once, so they need a label that exists.
        EXPECT_GE(row, 0) << label;
        return row >= 0 ? &ClassFieldTable(id).rows[row] : nullptr;
    }
    static double& D(void* object, const char* label) {
        // The row's position is a byte offset from the start of the object. The type is not
        // checked here, so the field must really be a double.
        return *reinterpret_cast<double*>(static_cast<char*>(object) + Row(object, label)->position);
    }
    static uint8_t& U8(void* object, const char* label) {
        return *reinterpret_cast<uint8_t*>(static_cast<char*>(object) + Row(object, label)->position);
    }
    static FieldRef Ref(void* object, const char* label) { return FieldRef{object, Row(object, label)}; }
    // Types the value into a double field and runs class method 11.
    static uint8_t Type(void* object, const char* label, double value) {
        // The value is written straight into the object first; the check then finds it already in
        // place, and its result is returned.
        D(object, label) = value;
        FieldRef ref = Ref(object, label);
        return VirtValidateChange(Hdr(object), &ref);
    }
    // The log so far (closed and reopened, so lines written unflushed are read too).
    std::string LogText() const {
        // The method can be const because the log is global state and not part of the fixture.
        CloseLogForTests();
        std::ifstream in(logPath);
        std::stringstream s;
        s << in.rdbuf();
        // Opened again so that lines logged after this call still reach the file, and the method
        // can be called repeatedly within a test.
        InitLog(logPath.c_str());
        return s.str();
    }

    Root* root = nullptr;
    std::string logPath;
};
