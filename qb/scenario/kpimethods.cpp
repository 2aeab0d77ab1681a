// The bucket KPI methods: what each bucket of a solved model reports to the scenario KPI store per
// period. Values are read straight from the bucket records and the kernel's "+O -U" and cover
// getters; keys are fields of the owner's Integration ID. See kpimethods.h.
#include "scenario/kpimethods.h"

#include <cmath>
#include <cstring>

#include "kernel/arcs.h"
#include "kernel/bounds.h"
#include "kernel/classids.h"
#include "kernel/commodities.h"
#include "kernel/ls.h"
#include "kernel/methods.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/nodeclasses.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "kernel/uom.h"
#include "scenario/alertchecks.h"
#include "scenario/bucketwalk.h"
#include "scenario/kpikeys.h"
#include "scenario/riskmanager.h"
#include "solver/lp/lplayer.h"
#include "solver/lpsolver.h"
#include "solver/matgen.h"
#include "solver/solve.h"

using scen::IntegrationIdField;
using scen::ScenarioKpis;

namespace {

constexpr int kKpiTolParam = 1016;
// The tolerance shared by the threshold tests of this code. It is 0 until ReadKpiTolerance gets a
// value from the solver, and a plain comparison with 0 then decides what counts as nothing.
double g_kpiEpsilon = 0;

// Follows the chain by viewing the item as a Link, so it holds only for types whose memory starts
// with one. The end of the chain comes back as null and stops the loops.
template <class T>
T* KpiNextOf(T* item) {
    return reinterpret_cast<T*>(reinterpret_cast<Link*>(item)->next);
}

RiskManager* Manager() { return RiskManager::instance(); }
QString Category(const char* text) { return QString::fromUtf8(text != nullptr ? text : ""); }
// Null and empty text are equal here, while Is below never matches a null text, not even against
// "". Unit and name comparisons need the first rule, category tests the second.
bool Same(const char* a, const char* b) { return std::strcmp(a != nullptr ? a : "", b != nullptr ? b : "") == 0; }
bool Is(const char* text, const char* value) { return text != nullptr && std::strcmp(text, value) == 0; }

// A plain cast with no class check: it is valid for buckets that belong to a node. Buckets of an
// arc must go through OwnerArc instead.
Node* KpiOwnerNode(LoadSave* bucket) { return reinterpret_cast<Node*>(reinterpret_cast<Bucket*>(bucket)->owner); }
Arc* OwnerArc(LoadSave* bucket) { return reinterpret_cast<Arc*>(reinterpret_cast<Bucket*>(bucket)->owner); }

// Without a current model root both mode tests answer false, which selects the "Oppor." prices and
// the plain cost.
bool KOfN() {
    const Root* root = CurrentModelRoot();
    return root != nullptr && root->solve.kOfNMode == 1;
}
bool RiskCostModel() {
    const Root* root = CurrentModelRoot();
    return root != nullptr && root->solve.riskCostModel != 0;
}
double UnitCost(double cost, double riskCost) { return RiskCostModel() ? riskCost : cost; }

// The getter hands back the address of a double, which is read at once; a getter of another value
// type, or one that returns null, must not be passed.
double Getter(const void* (*getter)(void*, void*), void* bucket) {
    return *static_cast<const double*>(getter(bucket, nullptr));
}

// The standard penalty of an over/under value with its under and over price.
double StandardPenalty(double u, double underPrice, double overPrice) {
    // The sign of u picks the price and the result is not negative whatever the sign of the price:
    // u = -5 with an under price of 3 gives 15, u = 5 with an over price of 2 gives 10. A value
    // exactly at the tolerance still costs nothing.
    if (std::fabs(u) <= g_kpiEpsilon) return 0;
    return u < 0 ? std::fabs(underPrice * u) : std::fabs(overPrice * u);
}
// The bucket's prices: "Under Cost"/"Over Cost" in K-of-N mode, else "Oppor." on both sides.
template <class B>
double BucketPenalty(const B* b, double u) {
    return KOfN() ? StandardPenalty(u, b->underCost, b->overCost) : StandardPenalty(u, b->opportunity, b->opportunity);
}

// The factor from the attach point's commodity's base unit to the node's unit (1 when unknown).
double AttachFactor(const Attach* attach, const Node* node) {
    if (attach == nullptr || attach->commodity == nullptr) return 1;
    return UOMManager::instance()->conversionFactor(attach->commodity, node->uom != nullptr ? node->uom : "");
}

// The node's input attach points in attach order (an attach point listed twice counts once).
template <class Fn>
void ForEachInputAttach(Node* node, Fn fn) {
    // A direction other than 0 marks an input; ResourceCosts looks for direction 0 to find an
    // output. Links without an attach point are passed over.
    for (AttachLink* link = node->attachFirst; link != nullptr; link = KpiNextOf(link))
        if (link->attach != nullptr && link->attach->direction != 0) fn(link->attach);
}
Attach* FirstInputAttach(Node* node) {
    for (AttachLink* link = node->attachFirst; link != nullptr; link = KpiNextOf(link))
        if (link->attach != nullptr && link->attach->direction != 0) return link->attach;
    return nullptr;
}

// The owner's bucket at a position from 0; null when it has fewer.
template <class B>
B* BucketAt(void* owner, uint32_t p) {
    // The template argument is not checked against the owner, so the caller must name the bucket
    // class which that owner really holds. The lookup goes through the BucketWalkScope that
    // AddScenarioKpisCB opens around its walk.
    return reinterpret_cast<B*>(BucketWalkScope::at(owner, static_cast<int32_t>(p)));
}
// The found flag tells an arc without a bucket at p from one whose flow is 0; both return 0, but
// the KPI methods skip the first and carry on with the second.
double ArcFlowAt(Arc* arc, uint32_t p, bool* found) {
    const ArcBkt* b = BucketAt<ArcBkt>(arc, p);
    *found = b != nullptr;
    return b != nullptr ? b->flow : 0;
}

struct Keys {
    std::string organization, item;
};
// Field orgField and itemField of the node's Integration ID.
Keys NodeKeys(const Node* node, int orgField, int itemField) {
    // A node without an Integration ID (null) gives two empty keys, so its values are still
    // recorded, under empty keys.
    return {IntegrationIdField(node->integrationId, orgField), IntegrationIdField(node->integrationId, itemField)};
}

// Any series name other than the two numbered ones, the empty text included, falls back to the
// general safety level. CoverLevel follows the same rule for covers.
double SafetyLevel(const StorageBkt* b, const std::string& series) {
    if (series == "Safety Stock 1") return b->safetyStock1;
    if (series == "Safety Stock 2") return b->safetyStock2;
    return b->safety;
}
template <class B>
double CoverLevel(const B* b, const std::string& series) {
    if (series == "Safety Cover 1") return b->safetyCover1;
    if (series == "Safety Cover 2") return b->safetyCover2;
    return b->safetyCover;
}
std::string SafetySeries() { return Manager()->getSafetyStockSeries().toStdString(); }

// ---- Method 25 of the simple classes.

int SupplyBktKpis(LoadSave* bucket, uint32_t p) {
    auto* b = reinterpret_cast<SupplyBkt*>(bucket);
    Node* n = KpiOwnerNode(bucket);
    const Keys k = NodeKeys(n, 2, 3);
    // The entry is made with always = false, so a bucket with no notable penalty and either no
    // quantity or no unit cost leaves no trace in the store.
    AddKpiEntry(k.organization, k.item, p, n->category, b->used, UnitCost(b->cost, b->riskCost),
                BucketPenalty(b, Getter(GetSupplyBktOverUnder, b)), false);
    return 0;
}

int MonitorBktKpis(LoadSave* bucket, uint32_t p) {
    auto* b = reinterpret_cast<MonitorBkt*>(bucket);
    Node* n = KpiOwnerNode(bucket);
    const Attach* input = FirstInputAttach(n);
    if (input == nullptr) return 0;
    Keys k = NodeKeys(n, 2, 3);
    // A reserved commodity gives no usable item, so the entry is kept under the organization with
    // an empty item key.
    if (input->commodity != nullptr && IsReservedCommodity(input->commodity)) k.item.clear();
    AddKpiEntry(k.organization, k.item, p, n->category, b->amount, UnitCost(b->cost, b->riskCost),
                BucketPenalty(b, Getter(GetMonitorBktOverUnder, b)), false);
    return 0;
}

// An arc has no keys of its own: the organization comes from the node it leaves and the item from
// the id of its commodity. With a penalty of 0, the entry is dropped as soon as flow or unit cost
// is below the tolerance.
int ArcBktKpis(LoadSave* bucket, uint32_t p) {
    auto* b = reinterpret_cast<ArcBkt*>(bucket);
    Arc* arc = OwnerArc(bucket);
    const Node* from = arc->fromLink != nullptr ? arc->fromLink->node : nullptr;
    const std::string organization = from != nullptr ? IntegrationIdField(from->integrationId, 2) : std::string();
    const std::string item =
        arc->commodity != nullptr && arc->commodity->commodityId != nullptr ? arc->commodity->commodityId : "";
    AddKpiEntry(organization, item, p, arc->category, b->flow, UnitCost(b->cost, b->riskCost), 0, false);
    return 0;
}

// The storage penalty of a StorageBkt (and the layout it shares with StorageDemandBkt).
double StoragePenalty(const StorageBkt* b) {
    const double S = b->storage;
    const double level = SafetyLevel(b, SafetySeries());
    // Below the minimum both shortages count. With min 10, safety level 20, storage 5, safety cost
    // 2 and under cost 6 this is 4 * 5 + 15 * 2 = 50: the 5 units under the minimum cost 6 each,
    // the 10 from there to the safety level cost 2 each. This test must come before the safety
    // test, which would hold here as well whenever the level is not below the minimum.
    if (S < b->min) return std::fabs(b->safetyCost - b->underCost) * std::fabs(b->min - S) + std::fabs(level - S) * b->safetyCost;
    if (S < level) return std::fabs(level - S) * b->safetyCost;
    // Storage from the safety level up to the maximum costs nothing; above it the over/under value
    // of the bucket is priced, by the over cost in K-of-N mode.
    if (S > b->max) {
        const double u = Getter(GetStorageBktOverUnder, const_cast<StorageBkt*>(b));
        return std::fabs(u * (KOfN() ? b->overCost : b->opportunity));
    }
    return 0;
}

int StorageBktKpis(LoadSave* bucket, uint32_t p) {
    auto* b = reinterpret_cast<StorageBkt*>(bucket);
    Node* n = KpiOwnerNode(bucket);
    const Keys k = NodeKeys(n, 2, 3);
    // Storage is entered with always = true, so a period with zero storage and zero cost still
    // gets its record.
    AddKpiEntry(k.organization, k.item, p, n->category, b->storage, UnitCost(b->cost, b->riskCost), StoragePenalty(b),
                true);
    return 0;
}

// The demand fill of a cover bucket of the "Demand" category: the last bucket of the chain counts its
// backorder as unmet.
template <class B>
void CoverDemandFill(ScenarioKpis* record, Node* n, const B* b) {
    if (!Is(n->category, "Demand")) return;
    const double f = AttachFactor(FirstInputAttach(n), n);
    // The end of the chain is found by the missing next bucket. Earlier buckets report their
    // demand as fully met; with demand 100, backorder 30 and f = 2 the last one reports 140 met
    // out of 200.
    const bool last = b->base.base.base.next == nullptr;
    const double demand = b->demand * f;
    Manager()->addDemandFill(record, last ? (b->demand - b->backorder) * f : demand, demand);
}

// The two cover storages differ only in their record and in which cover sets the penalty.
template <typename B>
int CoverStorageKpis(LoadSave* bucket, uint32_t p, double (*penalty)(Node*, LoadSave*, uint32_t)) {
    // The penalty function casts the same bucket again by itself, so B and penalty must belong to
    // the same bucket class.
    auto* b = reinterpret_cast<B*>(bucket);
    Node* n = KpiOwnerNode(bucket);
    if (FirstInputAttach(n) == nullptr) return 0;
    const Keys k = NodeKeys(n, 2, 3);
    ScenarioKpis* r = AddKpiEntry(k.organization, k.item, p, n->category, b->storage, UnitCost(b->cost, b->riskCost),
                                  penalty(n, bucket, p), true);
    // The record comes from an entry made with always = true, so the tolerance test cannot have
    // dropped it before the fill is added.
    CoverDemandFill(r, n, b);
    return 0;
}

int StorageCoverBktKpis(LoadSave* bucket, uint32_t p) {
    return CoverStorageKpis<StorageCoverBkt>(bucket, p, CoverPenaltyCost);
}

int StorageCoverLocalBktKpis(LoadSave* bucket, uint32_t p) {
    return CoverStorageKpis<StorageCoverLocalBkt>(bucket, p, LocalCoverPenaltyCost);
}

int StockBktKpis(LoadSave* bucket, uint32_t p) {
    auto* b = reinterpret_cast<StockBkt*>(bucket);
    Node* n = KpiOwnerNode(bucket);
    const Keys k = NodeKeys(n, 2, 3);
    // The mode is read once and shared by the two lambdas, which differ in their prices: one uses
    // the demand side of the bucket, the other the supply side.
    const bool kOfN = KOfN();
    auto demandSide = [&](double u) {
        return kOfN ? StandardPenalty(u, b->demUnderCost, b->demOverCost)
                    : StandardPenalty(u, b->demandOpportunity, b->demandOpportunity);
    };
    auto supplySide = [&](double u) {
        return kOfN ? StandardPenalty(u, b->supUnderCost, b->supOverCost)
                    : StandardPenalty(u, b->supplyOpportunity, b->supplyOpportunity);
    };
    const double demandCost = UnitCost(b->demCost, b->demRiskCost);
    const double supplyCost = UnitCost(b->supCost, b->supRiskCost);
    // The category decides which side of the stock bucket is reported, and one branch runs per
    // bucket. A missing category matches none of the names and ends in the last branch, on the
    // supply side.
    if (Is(n->category, "Demand")) {
        const Attach* input = FirstInputAttach(n);
        if (input == nullptr) return 0;
        // r is null when the entry falls under the tolerance, and it is handed to addDemandFill in
        // that state too.
        ScenarioKpis* r = AddKpiEntry(k.organization, k.item, p, n->category, b->demSatisfied, demandCost,
                                      demandSide(Getter(GetStockBktDemandOverUnder, b)), false);
        const double f = AttachFactor(input, n);
        Manager()->addDemandFill(r, b->demSatisfied * f, b->maximumDemand * f);
    } else if (Is(n->category, "Inventory")) {
        const double S = b->storage;
        // The distance outside the storage range, with its sign: storage 3 with a minimum of 5
        // gives -2 and is priced as an under value, inside the range u is 0. The quantity entered
        // is the satisfied demand, not the storage.
        const double u = S < b->storMin ? S - b->storMin : S > b->maximumStorage ? S - b->maximumStorage : 0;
        AddKpiEntry(k.organization, k.item, p, n->category, b->demSatisfied, demandCost, demandSide(u), false);
    } else if (Is(n->category, "Manufacturing")) {
        AddKpiEntry(k.organization, k.item, p, n->category, b->supUsed, supplyCost,
                    supplySide(Getter(GetStockBktSupplyOverUnder, b)), false);
    } else {
        const double S = b->supUsed;
        // The same signed distance as for inventory, here for the supply used against its minimum
        // and maximum and priced on the supply side.
        const double u = S < b->minimumSupply ? S - b->minimumSupply : S > b->maximumSupply ? S - b->maximumSupply : 0;
        AddKpiEntry(k.organization, k.item, p, n->category, S, supplyCost, supplySide(u), false);
    }
    return 0;
}

// ---- Method 25 of the demand and flow classes.

// The demand source walk over the arcs entering the from node of arc A (which enters n): true when a
// demand record is made, with the source key as last set. The two texts live for one attach point.
struct SourceWalk {
    // Both texts carry over from one arc A to the next, so a call can return true with the source
    // key that an earlier arc left behind.
    std::string sourceKey, compareKey;
};
// A node made or read without an Integration ID holds an empty one.
bool HasIntegrationId(const Node* node) { return node->integrationId != nullptr && node->integrationId[0] != 0; }
bool DemandSourceMakesRecord(const Attach* P, Arc* A, const std::string& itemKey, SourceWalk& walk) {
    Node* U = A->fromLink != nullptr ? A->fromLink->node : nullptr;
    // A from node that nothing enters has no source to name and makes no record; in DemandBktKpis
    // the flow of its arc still counts towards the total.
    if (U == nullptr || U->inFirst == nullptr) return false;
    const Commodity* commodity = A->commodity;
    const char* commodityId = commodity != nullptr ? commodity->commodityId : nullptr;
    const Attach* entry = A->toLink != nullptr ? A->toLink->attach : nullptr;
    int position = 0;
    for (Arc* B = U->inFirst; B != nullptr; B = B->inNext) {
        ++position;
        // None of these tests depends on B, so they decide at the first entering arc. A match
        // returns before sourceKey is touched: the record then carries the key of an earlier arc
        // A, or an empty one.
        if (commodityId == nullptr || entry == nullptr || !Same(entry->name, P->name) || !HasIntegrationId(U) ||
            itemKey != commodityId)
            return true;
        Node* W = B->fromLink != nullptr ? B->fromLink->node : nullptr;
        // The first entering arc is compared with what compareKey already holds, which is empty at
        // the start of an attach point. Its source key makes a record as soon as it differs from
        // that text.
        if (position >= 2) walk.compareKey = W != nullptr ? IntegrationIdField(W->integrationId, 2) : std::string();
        if (W == nullptr || !HasIntegrationId(W)) return true;
        walk.sourceKey = scen::KeyField2(W->integrationId);
        if (walk.sourceKey != walk.compareKey) return true;
    }
    return false;
}

int DemandBktKpis(LoadSave* bucket, uint32_t p) {
    auto* b = reinterpret_cast<DemandBkt*>(bucket);
    Node* n = KpiOwnerNode(bucket);
    const bool demand = Is(n->category, "Demand");
    Keys k;
    std::string customer;
    if (n->integrationId != nullptr) {
        // The keys sit one field earlier for the "Demand" category: "D^10^200" gives organization
        // "10" and item "200", while other nodes are read from fields 2 and 3.
        k = demand ? NodeKeys(n, 1, 2) : NodeKeys(n, 2, 3);
        // For a customer, field 1 names the customer and not an organization, so the key moves
        // over and the organization stays empty.
        if (demand && Is(n->field1, "Customer")) {
            customer = k.organization;
            k.organization.clear();
        }
    }
    const double c = UnitCost(b->cost, b->riskCost);
    const double u = Getter(GetDemandBktOverUnder, b);
    double total = 0;
    ScenarioKpis* last = nullptr;
    ForEachInputAttach(n, [&](const Attach* P) {
        const double f = AttachFactor(P, n);
        // Created anew for each input attach point, so that no source key leaks from one input to
        // the next.
        SourceWalk walk;
        for (Arc* A = n->inFirst; A != nullptr; A = A->inNext) {
            bool found = false;
            const double q = f * ArcFlowAt(A, p, &found);
            // An arc with no bucket in this period is skipped before the source walk, which would
            // otherwise change the keys kept in walk.
            if (!found) continue;
            // last is overwritten by each record attempt, and a value below the tolerance sets it
            // back to null. The fill after the walk goes to whatever the latest attempt returned.
            if (demand && DemandSourceMakesRecord(P, A, k.item, walk))
                last = AddDemandKpiEntry(walk.sourceKey, k.organization, k.item, customer, p, n->category, q, c,
                                         b->storage * b->storageCost);
            total += q;
        }
        const double pd = BucketPenalty(b, u);
        if (demand) {
            // AddDemandKpiEntry stores records without touching the category sums, so the sums are
            // added here. Storage 10 at 0.5 and 100 satisfied at 2 give a base of 205; with a
            // penalty of 15 the pair is 205 and 220.
            const double base = std::fabs(b->storage * b->storageCost) + std::fabs(b->satisfied) * c;
            Manager()->addCategoryCosts(Category(n->category), {base, pd + base});
        } else {
            AddKpiEntry(k.organization, k.item, p, n->category, b->satisfied, c, pd, false);
        }
    });
    // Runs after the whole walk because it needs the converted flow summed over the arcs, and once
    // per bucket however many inputs there are.
    if (demand) Manager()->addSeriesDemandFill(last, total, b->max, b->demand1, b->demand2);
    return 0;
}

int StorageDemandBktKpis(LoadSave* bucket, uint32_t p) {
    auto* b = reinterpret_cast<StorageDemandBkt*>(bucket);
    // The storage part of the bucket is its first layout, so the costs, limits and safety levels
    // are read through this view and just backorder, demand and satisfied come from b.
    const StorageBkt* s = &b->base;
    Node* n = KpiOwnerNode(bucket);
    const bool demand = Is(n->category, "Demand");
    Keys k;
    std::string customer;
    if (n->integrationId != nullptr) {
        k = NodeKeys(n, 2, 3);
        if (demand && Is(n->field1, "Customer")) customer = IntegrationIdField(n->integrationId, 1);
    }
    const double S = s->storage;
    const double B = b->backorder;
    const double level = SafetyLevel(s, SafetySeries());
    double ps = 0;
    // The first case that holds wins. Below the minimum, the storage penalty and the backorder add
    // up: min 10, level 20, storage 5, safety cost 2, under cost 6 and backorder 3 give 20 + 30 +
    // 18 = 68. At or above the minimum a backorder is charged alone, without the shortage against
    // the safety level.
    if (S < s->min)
        ps = std::fabs(s->safetyCost - s->underCost) * std::fabs(s->min - S) + std::fabs(level - S) * s->safetyCost +
             s->underCost * B;
    else if (B > 0)
        ps = B * s->underCost;
    else if (S < level)
        ps = std::fabs(level - S) * s->safetyCost + B * s->underCost;
    else if (S > s->max)
        ps = std::fabs(Getter(GetStorageBktOverUnder, b) * (KOfN() ? s->overCost : s->opportunity));
    const double c = UnitCost(s->cost, s->riskCost);
    // This storage record is the default target for the demand fill at the end; a demand record
    // made in the walk below takes its place.
    ScenarioKpis* last = AddKpiEntry(k.organization, k.item, p, n->category, S, c, ps, false);
    if (demand) {
        const double base = std::fabs(s->cost * S) + std::fabs(b->satisfied) * c;
        Manager()->addCategoryCosts(Category(n->category), {base, ps + base});
    }
    ForEachInputAttach(n, [&](const Attach* P) {
        const double f = AttachFactor(P, n);
        SourceWalk walk;
        for (Arc* A = n->inFirst; A != nullptr; A = A->inNext) {
            bool found = false;
            const double q = f * ArcFlowAt(A, p, &found);
            // Other categories need no source records, so for them the walk has no effect.
            if (!found || !demand) continue;
            if (DemandSourceMakesRecord(P, A, k.item, walk))
                last = AddDemandKpiEntry(walk.sourceKey, k.organization, k.item, customer, p, n->category, q, c,
                                         S * s->cost);
        }
    });
    // The fill uses the bucket's own satisfied and demand values, not the flows of the arcs.
    if (demand) Manager()->addDemandFill(last, b->satisfied, b->demand);
    return 0;
}

int ControllerBktKpis(LoadSave* bucket, uint32_t p) {
    auto* b = reinterpret_cast<ControllerBkt*>(bucket);
    Node* n = KpiOwnerNode(bucket);
    const double c = UnitCost(b->cost, b->riskCost);
    // One penalty for the whole bucket, repeated in full on each record made below; it is not
    // divided among the arcs.
    const double pc = BucketPenalty(b, Getter(GetControllerBktOverUnder, b));
    const std::string nodeUnit = n->uom != nullptr ? n->uom : "";
    ForEachInputAttach(n, [&](const Attach* P) {
        const std::string organization = IntegrationIdField(n->integrationId, 2);
        const std::string item =
            P->commodity != nullptr && P->commodity->commodityId != nullptr ? P->commodity->commodityId : "";
        std::string mode;
        bool transport = false;
        if (Is(n->category, "Transportation") && n->integrationId != nullptr) {
            // Field 1 decides whether the mode is used at all, field 0 where it stands: field 4
            // for "CO", field 5 for "CS". Any other kind leaves the mode empty, and the records
            // are then made without it.
            transport = IntegrationIdField(n->integrationId, 1) == "DC_TR_C";
            const std::string kind = IntegrationIdField(n->integrationId, 0);
            if (kind == "CO") mode = IntegrationIdField(n->integrationId, 4);
            else if (kind == "CS") mode = IntegrationIdField(n->integrationId, 5);
        }
        double f = 1;
        for (Arc* A = n->inFirst; A != nullptr; A = A->inNext) {
            // An arc counts at the attach point it enters, so that its flow is recorded under the
            // commodity of that input and not again under the others.
            if (A->toLink == nullptr || A->toLink->attach != P) continue;
            Node* from = A->fromLink != nullptr ? A->fromLink->node : nullptr;
            // The first attach link of the from node is dereferenced below for the unit factor, so
            // a node without one has to be skipped here.
            if (from == nullptr || from->attachFirst == nullptr) continue;
            if (Same(A->uom, n->uom)) {
                const Attach* first = from->attachFirst->attach;
                const double factor = first != nullptr && first->commodity != nullptr
                                          ? UOMManager::instance()->conversionFactor(first->commodity, nodeUnit)
                                          : 1;
                // The conversion runs the other way round, hence the inverse: a factor of 4 turns
                // a flow of 100 into 25. A factor of 0 leaves f unchanged, which keeps the
                // division defined.
                if (factor != 0) f = 1 / factor;
            }
            bool found = false;
            const double q = f * ArcFlowAt(A, p, &found);
            if (!found) continue;
            if (transport && !mode.empty())
                AddKpiRecordWithMode(organization, item, mode, p, n->category, q, c, pc);
            else
                AddKpiRecordOnly(organization, item, p, n->category, q, c, pc);
        }
    });
    // The records above bypass the category sums, so the bucket adds its cost once, from the
    // aggregated flow. Using AddKpiEntry in the loop would add the category costs a second time,
    // arc by arc.
    AddCategoryCostsOnly(n->category, b->aggregatedFlow, c, pc);
    return 0;
}

// Books the delayed amount of a "Supply" node at the price of the supply node that feeds it. Keys
// and cost come from that supplier, the category from the delay node; if a link in this chain is
// missing, nothing is entered.
int DelayBktKpis(LoadSave* bucket, uint32_t p) {
    auto* b = reinterpret_cast<DelayBkt*>(bucket);
    Node* n = KpiOwnerNode(bucket);
    if (!Is(n->category, "Supply") || b->amount == 0) return 0;
    const Attach* P = FirstInputAttach(n);
    if (P == nullptr) return 0;
    Node* supplier = nullptr;
    for (Arc* A = n->inFirst; A != nullptr && supplier == nullptr; A = A->inNext) {
        Node* from = A->fromLink != nullptr ? A->fromLink->node : nullptr;
        // The class test is what makes the later reading of the supplier's buckets as SupplyBkt
        // valid. The first matching arc in entering order wins.
        if (A->toLink != nullptr && A->toLink->attach == P && from != nullptr && from->base.base.base.classId == ClassSupply)
            supplier = from;
    }
    if (supplier == nullptr) return 0;
    const double f1 = P->commodity != nullptr ? UOMManager::instance()->conversionFactor(
                                                    P->commodity, supplier->uom != nullptr ? supplier->uom : "")
                                              : 1;
    // f2 converts the amount to the unit of the delay node and f1 goes with the price of the
    // supplier. An amount of 10 with f2 = 2 and a cost of 5 with f1 = 0.5 enter as 20 units at
    // 2.5, a cost of 50.
    const double f2 = AttachFactor(P, n);
    const Keys k = NodeKeys(supplier, 2, 3);
    // The supplier's bucket is taken at the same position p as the delay bucket, so both chains
    // must count their periods alike.
    const SupplyBkt* s = BucketAt<SupplyBkt>(supplier, p);
    if (s == nullptr || s->cost == 0) return 0;
    AddKpiEntry(k.organization, k.item, p, n->category, f2 * b->amount, s->cost * f1, 0, false);
    return 0;
}

// ---- Method 26.

int ArcBktTravelDistance(LoadSave* bucket, uint32_t p) {
    auto* b = reinterpret_cast<ArcBkt*>(bucket);
    Arc* arc = OwnerArc(bucket);
    Commodity* commodity = arc->commodity;
    // Distances without a commodity id are collected under the fixed key "-1:-1" instead of an
    // empty one.
    const std::string item =
        commodity != nullptr && commodity->commodityId != nullptr ? commodity->commodityId : "-1:-1";
    const double f =
        commodity != nullptr ? UOMManager::instance()->conversionFactor(commodity, arc->uom != nullptr ? arc->uom : "")
                             : 1;
    // Flows of reserved commodities and of those with "-Time" anywhere in their name are left out
    // of the distance.
    if (commodity != nullptr &&
        (IsReservedCommodity(commodity) || (commodity->name != nullptr && std::strstr(commodity->name, "-Time"))))
        return 0;
    if (std::fabs(b->flow) <= g_kpiEpsilon) return 0;
    // The distance is a field of the arc, so the getter receives the arc and not the bucket. A
    // distance of 120, a flow of 10 and f = 0.5 add 600; the product is tested again because a
    // tiny distance can bring it under the tolerance.
    const double d = Getter(GetArcDistanceField, arc) * b->flow * f;
    if (std::fabs(d) <= g_kpiEpsilon) return 0;
    std::string mode;
    const Node* from = arc->fromLink != nullptr ? arc->fromLink->node : nullptr;
    if (from != nullptr && Is(from->category, "Transportation") && from->integrationId != nullptr) {
        const std::string kind = IntegrationIdField(from->integrationId, 0);
        if (kind == "CO") mode = IntegrationIdField(from->integrationId, 4);
        else if (kind == "CS" || kind == "DL") mode = IntegrationIdField(from->integrationId, 5);
    }
    Manager()->addTravelDistance(item.c_str(), p, mode.c_str(), d);
    return 0;
}

// ---- Method 28.

// Machines, machine deltas and crews cut the item key to its first two parts; tools keep it whole.
int ResourceCosts(LoadSave* bucket, uint32_t p, bool labour, bool cutItemKey) {
    // Crew and tool buckets are read through this type too, so used, max, the costs and the prices
    // must lie at the same offsets in their classes. A change to one of these layouts breaks the
    // others silently.
    auto* b = reinterpret_cast<MachineBkt*>(bucket);
    Node* n = KpiOwnerNode(bucket);
    const Attach* output = nullptr;
    // The first output attach point supplies the commodity for the unit factor; links of class
    // ClassSALink are passed over. A resource without an output makes no entry at all.
    for (AttachLink* link = n->attachFirst; link != nullptr && output == nullptr; link = KpiNextOf(link))
        if (link->base.base.classId != ClassSALink && link->attach != nullptr && link->attach->direction == 0)
            output = link->attach;
    if (output == nullptr) return 0;
    const double f = AttachFactor(output, n);
    // Resources hold organization and item in fields 1 and 2, not in 2 and 3 as supply and storage
    // nodes do.
    Keys k = NodeKeys(n, 1, 2);
    if (cutItemKey) k.item = scen::FirstTwoKeyParts(k.item);
    ScenarioKpis* r = AddKpiEntry(k.organization, k.item, p, n->category, b->used, UnitCost(b->cost, b->riskCost),
                                  BucketPenalty(b, Getter(GetMachineBktOverUnder, b)), false);
    // An idle resource still reports its capacity: used 0 and max 8 count as 0 of 8. Usage is left
    // out when both values are below the tolerance, when the node is closed in the period, or
    // outside "Manufacturing". r can be null here, since an idle resource without a penalty gets
    // no cost record.
    if (Is(n->category, "Manufacturing") && IsNodeOpenInPeriod(n, p) &&
        (std::fabs(b->used) >= g_kpiEpsilon || std::fabs(b->max) >= g_kpiEpsilon)) {
        if (labour)
            Manager()->addLaborUsage(r, b->used * f, b->max * f);
        else
            Manager()->addMachineUsage(r, b->used * f, b->max * f);
    }
    return 0;
}
int MachineBktResourceCosts(LoadSave* bucket, uint32_t p) { return ResourceCosts(bucket, p, false, true); }
int CrewBktResourceCosts(LoadSave* bucket, uint32_t p) { return ResourceCosts(bucket, p, true, true); }
int ToolBktResourceCosts(LoadSave* bucket, uint32_t p) { return ResourceCosts(bucket, p, false, false); }

template <class Fn>
void Install(int32_t classId, uint32_t slot, Fn fn) {
    // The cast removes the signature from the compiler's view, so fn must take exactly the
    // arguments with which the slot is called; a mismatch compiles and fails at run time.
    LSSetMethod(LSTable(), classId, slot, reinterpret_cast<LSMethod>(fn));
}

// The stored values of the cover demand D of a cover bucket: the flows leaving the node in the next
// period plus the next bucket's demand; for the last bucket its own period and demand.
template <class B>
double CoverDemand(Node* node, const B* b, uint32_t p) {
    // The demand that the cover of period p has to serve lies in the following period. With a next
    // demand of 10 and leaving flows of 30 and 20 in p + 1, D is 60. An arc without a bucket there
    // adds 0.
    const B* next = reinterpret_cast<const B*>(b->base.base.base.next);
    const uint32_t position = next != nullptr ? p + 1 : p;
    double d = next != nullptr ? next->demand : b->demand;
    for (Arc* arc = node->outFirst; arc != nullptr; arc = arc->outNext) {
        bool found = false;
        d += ArcFlowAt(arc, position, &found);
    }
    return d;
}

}  // namespace

// ---- Tolerance, walk and entry helpers.

double KpiTolerance() { return g_kpiEpsilon; }

void ReadKpiTolerance() {
    tav::lp::LpEnv* env = GetLPEnvironment();
    double value = 0;
    // With no environment, or when the call returns an error, the last value read stays in force.
    if (env != nullptr && env->getDblParam(kKpiTolParam, &value) == 0) g_kpiEpsilon = value;
}

// The callback for one arc or node: it refreshes the tolerance, then calls the KPI methods for
// each bucket in chain order. The context is unused, and the return value is 0 in every case, an
// object without buckets included.
int AddScenarioKpisCB(void*, void* object) {
    auto* o = static_cast<LoadSave*>(object);
    LoadSave* first = GetFirstBucket(o);
    ReadKpiTolerance();
    if (first == nullptr) return 0;
    // The methods read the arcs' and suppliers' buckets of the same period: in step with this walk.
    BucketWalkScope scope;
    // p is the position in the chain and serves as the period number everywhere below, so it must
    // advance with every bucket, even one that reports nothing.
    uint32_t p = 0;
    // Travel distance belongs to arcs, so nodes run just the KPI method. An object that is neither
    // is left alone.
    if (o->classId == ClassArc) {
        for (auto* b = reinterpret_cast<Bucket*>(first); b != nullptr; b = KpiNextOf(b), ++p) {
            VirtAddScenarioKpis(&b->base.base.base, p);
            VirtAddTravelDistance(&b->base.base.base, p);
        }
    } else if (IsNodeClass(o->classId)) {
        for (auto* b = reinterpret_cast<Bucket*>(first); b != nullptr; b = KpiNextOf(b), ++p)
            VirtAddScenarioKpis(&b->base.base.base, p);
    }
    return 0;
}

ScenarioKpis* AddKpiEntry(const std::string& organizationKey, const std::string& itemKey, uint32_t period,
                          const char* category, double quantity, double unitCost, double penalty, bool always) {
    // Dropped when the penalty is negligible and so is the quantity or the unit cost. Quantity 50
    // at cost 0 without a penalty leaves nothing and returns null; quantity 0 with a penalty of 5
    // is kept as the pair 0 and 5.
    if (!always && std::fabs(penalty) < g_kpiEpsilon && (std::fabs(quantity) < g_kpiEpsilon || std::fabs(unitCost) < g_kpiEpsilon))
        return nullptr;
    const double cost = std::fabs(quantity) * unitCost;
    // The second value includes the first: quantity 10 at 2 with a penalty of 5 is stored as 20
    // and 25.
    const scen::CostPair v{cost, penalty + cost};
    ScenarioKpis* r = Manager()->addCostRecord(organizationKey.c_str(), itemKey.c_str(), static_cast<int32_t>(period), "",
                                               Category(category), v);
    // The record and the category sum get the same pair, so both must be skipped together, as the
    // early return above does.
    Manager()->addCategoryCosts(Category(category), v);
    return r;
}

// Leaves the category sums alone and applies no tolerance; the caller adds the category costs
// itself, as ControllerBktKpis does after its loop.
ScenarioKpis* AddKpiRecordOnly(const std::string& organizationKey, const std::string& itemKey, uint32_t period,
                               const char* category, double quantity, double unitCost, double penalty) {
    return AddKpiRecordWithMode(organizationKey, itemKey, std::string(), period, category, quantity, unitCost, penalty);
}

ScenarioKpis* AddKpiRecordWithMode(const std::string& organizationKey, const std::string& itemKey,
                                   const std::string& thirdKey, uint32_t period, const char* category, double quantity,
                                   double unitCost, double penalty) {
    const double cost = std::fabs(quantity) * unitCost;
    return Manager()->addCostRecord(organizationKey.c_str(), itemKey.c_str(), static_cast<int32_t>(period),
                                    thirdKey.c_str(), Category(category), {cost, penalty + cost});
}

// The counterpart of the record-only helpers: the same cost pair, added to the category without a
// record.
void AddCategoryCostsOnly(const char* category, double quantity, double unitCost, double penalty) {
    const double cost = std::fabs(quantity) * unitCost;
    Manager()->addCategoryCosts(Category(category), {cost, penalty + cost});
}

ScenarioKpis* AddDemandKpiEntry(const std::string& sourceOrganizationKey, const std::string& organizationKey,
                                const std::string& itemKey, const std::string& customerKey, uint32_t period,
                                const char* category, double quantity, double unitPrice, double extraCost) {
    // There is no separate penalty, so both values of the pair are the same: quantity 10 at 3 and
    // an extra cost of -5 give 35 and 35. The category sums are not touched; the demand methods
    // add them.
    const double value = std::fabs(quantity) * unitPrice + std::fabs(extraCost);
    if (std::fabs(value) < g_kpiEpsilon) return nullptr;
    return Manager()->addDemandRecord(sourceOrganizationKey.c_str(), organizationKey.c_str(), itemKey.c_str(),
                                      customerKey.c_str(), static_cast<int32_t>(period), Category(category),
                                      {value, value});
}

double CoverPenaltyCost(Node* node, LoadSave* bucket, uint32_t p) {
    auto* b = reinterpret_cast<StorageCoverBkt*>(bucket);
    const double C = Getter(GetStorageCoverBktCover, b);
    const double u = Getter(GetStorageCoverBktOverUnder, b);
    const double B = b->backorder;
    const double level = CoverLevel(b, SafetySeries());
    // D turns a cover shortage into a quantity, so that it can be priced per unit. It reads the
    // arcs' flows by position and therefore depends on the walk being in step.
    const double D = CoverDemand(node, b, p);
    // Same order of cases as for plain storage. With minimum cover 2, safety cover 3, cover 1,
    // under cost 6, safety cost 2, D = 100 and no backorder, this is 1 * 4 * 100 + 2 * 100 * 2 =
    // 800.
    if (C < b->minCover)
        return std::fabs(b->minCover - C) * std::fabs(b->underCost - b->safetyCost) * D +
               std::fabs(level - C) * D * b->safetyCost + b->underCost * B;
    // From the minimum cover up, a backorder is charged alone and hides a shortage against the
    // safety cover.
    if (B > 0) return B * b->underCost;
    if (C < level) return std::fabs(level - C) * D * b->safetyCost + B * b->underCost;
    if (C > b->maxCover) return std::fabs(u * (KOfN() ? b->overCost : b->opportunity) * D);
    return 0;
}

double LocalCoverPenaltyCost(Node* node, LoadSave* bucket, uint32_t p) {
    auto* b = reinterpret_cast<StorageCoverLocalBkt*>(bucket);
    const double C = Getter(GetStorageCoverLocalBktLocalCover, b);
    const double u = Getter(GetStorageCoverLocalBktOverUnder, b);
    const double B = b->backorder;
    const double level = CoverLevel(b, SafetySeries());
    const double D = CoverDemand(node, b, p);
    // The shortage cases match CoverPenaltyCost; the two functions part ways in the price of too
    // much cover.
    if (C < b->minCover)
        return std::fabs(b->minCover - C) * std::fabs(b->underCost - b->safetyCost) * D +
               std::fabs(level - C) * D * b->safetyCost + b->underCost * B;
    if (B > 0) return B * b->underCost;
    if (C < level) return std::fabs(level - C) * D * b->safetyCost + B * b->underCost;
    // The excess is priced at over cost less unit cost, whatever the K-of-N mode. With over cost
    // 7, cost 2 and u = 4 a limit held as a quantity gives 20; one held as cover is scaled by D as
    // well, so D = 100 gives 2000.
    if (b->maxInCover != 0) return C > b->max ? std::fabs((b->overCost - b->cost) * D * u) : 0;
    return u != 0 ? std::fabs((b->overCost - b->cost) * u) : 0;
}

void InstallKpiMethods() {
    // Without a method table nothing is installed, so the table must exist before this call.
    if (LSTable() == nullptr) return;
    // Base classes before the classes deriving from them (StorageDemandBkt from StorageBkt,
    // MachineDeltaBkt from MachineBkt).
    Install(ClassSupplyBkt, SlotAddScenarioKpis, SupplyBktKpis);
    Install(ClassDemandBkt, SlotAddScenarioKpis, DemandBktKpis);
    Install(ClassStockBkt, SlotAddScenarioKpis, StockBktKpis);
    Install(ClassStorageBkt, SlotAddScenarioKpis, StorageBktKpis);
    Install(ClassStorageDemandBkt, SlotAddScenarioKpis, StorageDemandBktKpis);
    Install(ClassStorageCoverBkt, SlotAddScenarioKpis, StorageCoverBktKpis);
    Install(ClassStorageCoverLocalBkt, SlotAddScenarioKpis, StorageCoverLocalBktKpis);
    Install(ClassControllerBkt, SlotAddScenarioKpis, ControllerBktKpis);
    Install(ClassDelayBkt, SlotAddScenarioKpis, DelayBktKpis);
    Install(ClassMonitorBkt, SlotAddScenarioKpis, MonitorBktKpis);
    Install(ClassArcBkt, SlotAddScenarioKpis, ArcBktKpis);
    Install(ClassArcBkt, SlotAddTravelDistance, ArcBktTravelDistance);
    Install(ClassMachineBkt, SlotAddResourceCosts, MachineBktResourceCosts);
    // Machine deltas share the machine method, which makes their buckets subject to the same
    // layout rule. The crew and tool methods differ from it in the usage they add and in whether
    // the item key is cut.
    Install(ClassMachineDeltaBkt, SlotAddResourceCosts, MachineBktResourceCosts);
    Install(ClassCrewBkt, SlotAddResourceCosts, CrewBktResourceCosts);
    Install(ClassToolBkt, SlotAddResourceCosts, ToolBktResourceCosts);
}
