// Fixture of the node-family generator tests: the matrix generation fixture with a commodity
// "Goods" ready, supplies and demands whose buckets are set every period, arcs free by default,
// and the generated problem solved with its column values kept.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "gen_fixture.h"
#include "solver/gen_families.h"

class FamilyFixture : public GenFixture {
protected:
    FamilyFixture() : GenFixture("tav_genfam_") {}

    static void SetUpTestSuite() { StartEngine("tav_genfam_home"); }

    void SetUp() override {
        GenFixture::SetUp();
        // The tests price with the plain costs unless they switch the risk cost model on.
        root->solve.riskCostModel = 0;
        goods = AddCommodityNamed("Goods");
    }

    Commodity* Reserved(const char* name) { return FindCommodityIn(root, name, nullptr); }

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

    // An arc between the nodes' links on one commodity, with no cost and no bounds each period.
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
        return BucketAt<T>(owner, k);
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
        SetBounds(b, min, max, cost);
        b->relaxedConstraint = 0;
    }
    // A demand of Goods taking [min, max] each period at the cost (negative: a revenue).
    Node* Sink(const char* name, double min, double max, double cost, Commodity* c = nullptr) {
        Node* d = AddNode(ClassDemand, name, c ? c : goods, false, true);
        for (int k = 0; k < Periods(); ++k) SetDemand(d, k, min, max, cost);
        return d;
    }
    void SetDemand(Node* d, int k, double min, double max, double cost) {
        SetBounds(Bkt<DemandBkt>(d, k), min, max, cost);
    }
    // A supply or demand bucket in [min, max] at the cost, unfixed, without penalties or stock.
    template <typename B>
    static void SetBounds(B* b, double min, double max, double cost) {
        b->min = min;
        b->max = max;
        b->cost = b->riskCost = cost;
        b->overCost = b->underCost = LPInfinity;
        b->storageCost = LPInfinity;
        b->fix = 0;
    }

    // Generates, loads and solves; the objective, NaN when the solve failed.
    double GenerateAndSolve() { return Generate() ? Solve() : std::nan(""); }
    // Solves the loaded problem and keeps the column values (a MIP optimum within tolerance counts).
    double Solve() { return SolveLoaded(&x, true); }
    // The solved value of a column (NaN for a column that does not exist).
    double X(int32_t column) const {
        if (column < 0 || static_cast<size_t>(column) >= x.size()) return std::nan("");
        return x[static_cast<size_t>(column)];
    }
    double Flow(Arc* arc, int k) const { return X(Bkt<ArcBkt>(arc, k)->iFlowV); }

    Commodity* goods = nullptr;
    std::vector<double> x;
};
