// The post-load fix-ups: revenue fields as negated costs and risk adjusted costs (over every node and
// arc), currency rates rebased on the base currency, and the "Base Default Currency".
#include "symfile/symfixups.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "console/graphmode.h"
#include "kernel/classids.h"
#include "kernel/create.h"
#include "kernel/currency.h"
#include "kernel/fields.h"
#include "kernel/methods.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/nodeclasses.h"
#include "kernel/records.h"
#include "kernel/risk.h"
#include "kernel/walkers.h"
#include "symfile/modelroots.h"
#include "symfile/symfields.h"
#include "symfile/symrecords_int.h"

namespace {

struct RevenuePair {
    const char* revenue;
    const char* cost;
};

const RevenuePair kPlainPairs[] = {{"Revenue", "Cost"}, {"Revenue in Currency", "Cost in Currency"}};
const RevenuePair kStockPairs[] = {{"Sup. Revenue", "Sup. Cost"},
                                   {"Sup. Revenue in Currency", "Sup. Cost in Currency"},
                                   {"Dem. Revenue", "Dem. Cost"},
                                   {"Dem. Revenue in Currency", "Dem. Cost in Currency"}};

// The node classes whose buckets carry revenues kept as negated costs (Stock has its own pairs).
bool HasPlainRevenue(int32_t classId) {
    switch (classId) {
    case ClassSupply:
    case ClassDemand:
    case ClassMachine:
    case ClassMachineDelta:
    case ClassCrew:
    case ClassTool:
    case ClassController:
    case ClassControllerSingle:
    case ClassMonitor:
        return true;
    default:
        return false;
    }
}

// The stored double field of the bucket class with the label; -1 when it has none.
int32_t DoublePosition(int32_t bucketClass, const char* label) {
    FieldClassEntry* tables = StandardFieldTables();
    if (tables == nullptr || tables[bucketClass].table == nullptr) return -1;
    const FieldTable& table = *tables[bucketClass].table;
    for (uint32_t i = 0; i < table.count; ++i) {
        const FieldDesc& row = table.rows[i];
        if (row.label != nullptr && std::strcmp(row.label, label) == 0)
            return (row.type == FieldType::Double || row.type == FieldType::PosDouble) && row.position >= 0
                       ? row.position
                       : -1;
    }
    return -1;
}

double& DoubleAt(void* record, int32_t position) {
    return *reinterpret_cast<double*>(static_cast<char*>(record) + position);
}

template <size_t N>
void NegateCosts(LoadSave* owner, Bucket* first, const RevenuePair (&pairs)[N], uint32_t periods) {
    const int32_t bucketClass = GetObjBucketClass(owner);
    if (bucketClass < 0 || bucketClass >= ClassCount) return;
    // The positions per bucket class, looked up by label once (the standard tables do not change).
    static int32_t positions[ClassCount][N][2];
    static bool known[ClassCount];
    static const RevenuePair* builtFor = nullptr;
    if (builtFor != pairs) {
        std::fill(std::begin(known), std::end(known), false);
        builtFor = pairs;
    }
    if (!known[bucketClass]) {
        for (size_t i = 0; i < N; ++i) {
            positions[bucketClass][i][0] = DoublePosition(bucketClass, pairs[i].revenue);
            positions[bucketClass][i][1] = DoublePosition(bucketClass, pairs[i].cost);
        }
        known[bucketClass] = true;
    }
    // One walk of the buckets for all pairs: the pairs' fields are distinct, so the order of the
    // assignments does not matter, and each bucket is fetched once.
    uint32_t n = periods;
    for (Bucket* b = first; b != nullptr && n > 0; b = reinterpret_cast<Bucket*>(b->base.base.next), --n)
        for (size_t i = 0; i < N; ++i) {
            const int32_t revenue = positions[bucketClass][i][0];
            const int32_t cost = positions[bucketClass][i][1];
            if (revenue >= 0 && cost >= 0) DoubleAt(b, revenue) = NegateValue(DoubleAt(b, cost));
        }
}

// Each side's risk adjusted cost of a Stock's buckets from that side's cost, with its own flag.
void UpdateStockSideRiskCosts(Node* node, const char* strategy, uint32_t periods) {
    const ResolvedRisk rule(strategy);
    uint32_t n = periods;
    for (Bucket* b = node->firstBucket; b != nullptr && n > 0; b = reinterpret_cast<Bucket*>(b->base.base.next), --n) {
        auto* s = reinterpret_cast<StockBkt*>(b);
        s->supRiskCost = rule.Apply(s->supCost, s->supRiskCost, s->supRiskCostChanged);
        s->demRiskCost = rule.Apply(s->demCost, s->demRiskCost, s->demRiskCostChanged);
    }
}

// Each bucket's risk adjusted cost from its cost under the strategy, keeping its flag.
void ApplyRiskToBuckets(LoadSave* owner, Bucket* first, const char* strategy, uint32_t periods) {
    const int32_t bucketClass = GetObjBucketClass(owner);
    const RiskFieldOffsets* offsets = bucketClass >= 0 ? RiskFieldsOfBucketClass(bucketClass) : nullptr;
    if (offsets == nullptr) return;
    const ResolvedRisk rule(strategy);
    uint32_t n = periods;
    for (Bucket* b = first; b != nullptr && n > 0; b = reinterpret_cast<Bucket*>(b->base.base.next), --n) {
        char* base = reinterpret_cast<char*>(b);
        double& rac = *reinterpret_cast<double*>(base + offsets->riskCost);
        rac = rule.Apply(*reinterpret_cast<double*>(base + offsets->cost), rac,
                         *reinterpret_cast<int32_t*>(base + offsets->flag));
    }
}

// Whether an object naming a strategy the model does not hold is priced as under "No Risk": in a
// model, not in a report's pattern, whose strategy field is a mask to match and not a name.
bool FallsBackToNoRisk(const Root* root) {
    return !InReportMode() && !SharesModelLists(root) && FindRiskStrategy(NoRiskStrategyName) != nullptr;
}

}  // namespace

int FixUpObject(void* context, void* object) {
    auto* root = static_cast<Root*>(context);
    auto* header = static_cast<LoadSave*>(object);
    const uint32_t periods = root->periodCount;
    // An object naming a strategy the model does not hold is priced as under "No Risk", as the
    // model-wide recompute prices it (a node then names "No Risk"): left at the -1 of the failed
    // look-up, its costs would enter a risk adjusted solve as a gain.
    if (header->classId == ClassArc) {
        auto* arc = static_cast<Arc*>(object);
        if (ResolveArcRiskStrategy(arc) == nullptr) {
            if (!FallsBackToNoRisk(root)) return 0;
            NegateCosts(header, arc->firstBucket, kPlainPairs, periods);
            RecomputeRiskAdjustedCosts(header);
            return 0;
        }
        NegateCosts(header, arc->firstBucket, kPlainPairs, periods);
        // The arc's strategy did not change here: a hand-typed risk adjusted cost stays one.
        UpdateArcRiskAdjustedCosts(arc, false);
        return 0;
    }
    if (!IsNodeClass(header->classId)) return 0;
    auto* node = static_cast<Node*>(object);
    if (ResolveNodeRiskStrategy(node) == nullptr && FallsBackToNoRisk(root)) RecomputeRiskAdjustedCosts(header);
    if (ResolveNodeRiskStrategy(node) == nullptr) return 0;
    if (HasPlainRevenue(header->classId))
        NegateCosts(header, node->firstBucket, kPlainPairs, periods);
    else if (header->classId == ClassStock)
        NegateCosts(header, node->firstBucket, kStockPairs, periods);
    // Stock's two side risk adjusted costs live outside the field table; the kernel's recompute covers
    // the classes with one risk adjusted cost.
    UpdateRiskAdjustedCosts(node);
    if (header->classId == ClassStock) UpdateStockSideRiskCosts(node, ResolveNodeRiskStrategy(node)->name, periods);
    return 0;
}

namespace {

// The revenue-to-cost direction of the pairs: cost := -revenue.
template <size_t N>
void NegateRevenues(LoadSave* owner, Bucket* first, const RevenuePair (&pairs)[N], uint32_t periods) {
    const int32_t bucketClass = GetObjBucketClass(owner);
    if (bucketClass < 0) return;
    for (const RevenuePair& pair : pairs) {
        const int32_t revenue = DoublePosition(bucketClass, pair.revenue);
        const int32_t cost = DoublePosition(bucketClass, pair.cost);
        if (revenue < 0 || cost < 0) continue;
        uint32_t n = periods;
        for (Bucket* b = first; b != nullptr && n > 0; b = reinterpret_cast<Bucket*>(b->base.base.next), --n)
            DoubleAt(b, cost) = NegateValue(DoubleAt(b, revenue));
    }
}

bool SameCode(const char* a, const char* b) {
    return a != nullptr && b != nullptr && std::strncmp(a, b, static_cast<size_t>(MaxStringLength)) == 0;
}


}  // namespace

int DeriveCostFromRevenue(void* context, void* object) {
    auto* root = static_cast<Root*>(context);
    auto* header = static_cast<LoadSave*>(object);
    const uint32_t periods = root->periodCount;
    if (header->classId == ClassArc) {
        auto* arc = static_cast<Arc*>(object);
        const RiskStrategy* strategy = ResolveArcRiskStrategy(arc);
        if (strategy == nullptr) return 0;
        NegateRevenues(header, arc->firstBucket, kPlainPairs, periods);
        ApplyRiskToBuckets(header, arc->firstBucket, strategy->name, periods);
        return 0;
    }
    if (!IsNodeClass(header->classId)) return 0;
    auto* node = static_cast<Node*>(object);
    const RiskStrategy* strategy = ResolveNodeRiskStrategy(node);
    if (strategy == nullptr) return 0;
    switch (header->classId) {
    case ClassStock:
        UpdateStockSideRiskCosts(node, strategy->name, periods);
        break;
    case ClassStorage: case ClassStorageDemand: case ClassStorageCover: case ClassStorageCoverLocal:
        ApplyRiskToBuckets(header, node->firstBucket, strategy->name, periods);
        break;
    default:
        if (HasPlainRevenue(header->classId)) {
            NegateRevenues(header, node->firstBucket, kPlainPairs, periods);
            ApplyRiskToBuckets(header, node->firstBucket, strategy->name, periods);
        }
    }
    return 0;
}

namespace {

// Whether deriving an object's profit fields before its conversion can be left out: the derivation
// after it gives the same. Without a conversion the two derivations are the same (each sets the
// revenues from the costs and the risk adjusted costs from the costs, the flags and themselves, which
// a second time changes nothing). With one, an arc's conversion writes only its cost and revenue
// pairs (and in the one direction its risk adjusted cost again by the rule): the derivation after it
// sets both revenues from the costs and the risk adjusted cost from the cost whatever the first one
// left, as long as the arc's bucket class has both revenue rows.
bool FirstDerivationRedundant(const LoadSave* object, int direction) {
    if (direction == 0) return true;
    if (object->classId != ClassArc) return false;
    static const bool arcRowsWhole = [] {
        for (const RevenuePair& pair : kPlainPairs)
            if (DoublePosition(ClassArcBkt, pair.revenue) < 0 || DoublePosition(ClassArcBkt, pair.cost) < 0) return false;
        return true;
    }();
    return arcRowsWhole;
}

}  // namespace

void UpdateProfitFields() {
    Root* root = CurrentModelRoot();
    if (root == nullptr || root->topGraph == nullptr) return;
    ForEachNodeAndArc(root->topGraph, FixUpObject, root);
}

void UpdateProfitFieldsAndCurrency(int direction, int (*addCosts)(void* context, void* object),
                                   uint32_t bucketFlagsToClear, GivenAmounts givenAmounts) {
    Root* root = CurrentModelRoot();
    if (root == nullptr || root->topGraph == nullptr) return;
    struct Walk {
        Root* root;
        int direction;
        int (*addCosts)(void*, void*);
        uint32_t clearBits;
        GivenAmounts given;
    } walk{root, direction == 1 || direction == 2 ? direction : 0, addCosts, bucketFlagsToClear, givenAmounts};
    ForEachNodeAndArc(
        root->topGraph,
        [](void* context, void* object) {
            const auto* w = static_cast<Walk*>(context);
            ClearObjectBucketFlags(static_cast<LoadSave*>(object), w->clearBits);
            int direction = w->direction;
            if (w->given != GivenAmounts::Unmarked) {
                const uint32_t given = SymCurrencyModeOfAmounts(SymTakeAmountsGiven(static_cast<LoadSave*>(object)));
                if (w->given == GivenAmounts::Decide && direction != 0 && given != 0) direction = static_cast<int>(given);
            }
            if (!FirstDerivationRedundant(static_cast<const LoadSave*>(object), direction))
                FixUpObject(w->root, object);
            if (direction != 0) ConvertObjectCurrency(static_cast<LoadSave*>(object), direction);
            FixUpObject(w->root, object);
            if (w->addCosts != nullptr) w->addCosts(nullptr, object);
            return 0;
        },
        &walk);
}

void FixZeroCurrencyRates() {
    Root* root = CurrentModelRoot();
    if (root == nullptr) return;
    const char* baseCode = root->baseCurrency;
    if (baseCode != nullptr && baseCode[0] != 0 && root->currencyFirst != nullptr) {
        for (Currency* base = root->currencyFirst; base != nullptr; base = Next(base)) {
            if (base->code == nullptr || !SameCode(base->code, baseCode)) continue;
            // Each currency's bucket of period k, stepped along with k (a walk from the first bucket
            // per period would grow with the square of the periods).
            std::vector<Bucket*> at;
            for (Currency* c = root->currencyFirst; c != nullptr; c = Next(c)) at.push_back(c->firstBucket);
            auto rateOf = [](Bucket* b) { return &reinterpret_cast<CurrencyBkt*>(b)->rate; };
            for (Bucket* b = base->firstBucket; b != nullptr; b = Next(b)) {
                double* rate = rateOf(b);
                if (*rate == 0.0) *rate = 1.0;
                if (*rate != 1.0) {
                    const double baseRate = *rate;
                    size_t i = 0;
                    for (Currency* c = root->currencyFirst; c != nullptr; c = Next(c), ++i)
                        if (!SameCode(c->code, baseCode) && at[i] != nullptr) *rateOf(at[i]) /= baseRate;
                    // The base currency's own rate becomes 1.0 here, so later ones with the code keep theirs.
                    i = 0;
                    for (Currency* c = root->currencyFirst; c != nullptr; c = Next(c), ++i)
                        if (SameCode(c->code, baseCode) && at[i] != nullptr) *rateOf(at[i]) /= *rate;
                }
                for (Bucket*& c : at)
                    if (c != nullptr) c = Next(c);
            }
        }
    }
    BuildCurrencyCodeTable();
}

void CreateBaseDefaultCurrency(const char* code) {
    Root* root = CurrentModelRoot();
    if (root == nullptr) return;
    if (root->currencyFirst == nullptr) root->currencyLast = nullptr;
    auto* currency = CreateObjectAs<Currency>(ClassCurrency);
    if (currency == nullptr) return;
    LSFreeString(currency->name);
    LSFreeString(currency->code);
    currency->name = LSCopyString("Base Default Currency");
    currency->code = code != nullptr ? LSCopyString(code) : nullptr;
    for (Bucket* b = currency->firstBucket; b != nullptr; b = Next(b)) reinterpret_cast<CurrencyBkt*>(b)->rate = 1.0;
    LoadSave* item = &currency->base.base;
    currency->base.prev = root->currencyLast != nullptr ? &root->currencyLast->base.base : nullptr;
    currency->base.next = nullptr;
    if (root->currencyLast != nullptr)
        root->currencyLast->base.next = item;
    else
        root->currencyFirst = currency;
    root->currencyLast = currency;
}
