// Helpers shared by the node-family generators (attach-link lookups, unit factors, the cover sum
// and the delay rule) and the installer of all family bodies.
#include "solver/gen_families.h"

#include <algorithm>
#include <cmath>

#include "kernel/modelroot.h"
#include "solver/gen_families_int.h"

namespace genfam {

// Supplies the node-family generators with link lookups, unit conversion and two ways of spreading
// a value over later buckets. The lookups walk a node's attach links and return null when nothing
// fits, which the factor helper accepts as a factor of 1. The cover sum returns weighted buckets
// for the caller to apply, while the delay rule writes its coefficients straight into the rows it
// reaches.
AttachLink* FindSALink(Node* node) {
    for (AttachLink* l = node->attachFirst; l; l = NextLink(l))
        if (IsSALink(l)) return l;
    return nullptr;
}

// If several links qualify, the last in list order wins.
AttachLink* LastLinkOtherThanSA(Node* node, bool input) {
    AttachLink* found = nullptr;
    for (AttachLink* l = node->attachFirst; l; l = NextLink(l))
        if (!IsSALink(l) && IsInput(l) == input) found = l;
    return found;
}

AttachLink* FirstOutputWithCommodity(Node* node, Commodity* commodity) {
    for (AttachLink* l = node->attachFirst; l; l = NextLink(l))
        if (!IsInput(l) && LinkCommodity(l) == commodity) return l;
    return nullptr;
}

double LinkFactor(Node* node, AttachLink* link) {
    return link ? UnitFactor(LinkCommodity(link), node->uom) : 1.0;
}

// Sets the arc flow equal to the level times the unit factor: a level of 10 at factor 2 needs a
// flow of 20. Without arcs the row is deleted, leaving the level unforced.
void StorageLinkRow(Node* node, AttachLink* s, AttachLink* unitLink, int32_t* row, int32_t* level) {
    if (s && AttachPointHasAnyArc(s)) {
        SetRow(row, 'E', 0.0);
        AddArcsOnLinkToRow(s, row, -1.0);
        LPSetCoefficient(row, level, LinkFactor(node, unitLink));
    } else {
        LPDeleteRow(row);
    }
}

const char* SafetySeries(const GenContext* context) {
    const char* series = RootSafetyStockSeries(context ? context->root : nullptr);
    return series ? series : "";
}

std::vector<CoverTerm> CoverSumTerms(void* bucket, double cover) {
    std::vector<CoverTerm> terms;
    if (!(cover > 0.0)) return terms;
    auto* b = static_cast<Link*>(bucket);
    // A last bucket has no successors, so it carries the whole cover itself.
    if (!b->next) {
        terms.push_back({bucket, cover});
        return terms;
    }
    double rest = cover;
    Link* x = reinterpret_cast<Link*>(b->next);
    for (; x->next; x = reinterpret_cast<Link*>(x->next)) {
        if (!(rest > 0.0)) return terms;
        // Each following bucket takes at most one period: cover 2.5 gives weights 1, 1 and 0.5. If
        // only two buckets follow, the weights are 1 and 1.5.
        terms.push_back({x, std::min(rest, 1.0)});
        rest -= 1.0;
    }
    // The last bucket stands for itself and every period beyond the horizon.
    if (rest > 0.0) terms.push_back({x, rest});
    return terms;
}

void ApplyDelayRule(void* bucket, double d, int32_t* column, uint32_t conserveOffset, int32_t relaxedOffset) {
    auto rowOf = [conserveOffset](void* b) {
        return reinterpret_cast<int32_t*>(static_cast<char*>(b) + conserveOffset);
    };
    const double whole = std::trunc(d);
    const int64_t n = whole > 0.0 ? static_cast<int64_t>(whole) : 0;
    void* reached = bucket;
    int64_t steps = 0;
    while (steps < n) {
        if (!reached) return;
        // A relaxed bucket stops the walk, so the flow arrives there early. A negative offset
        // turns this test off.
        if (relaxedOffset >= 0 && *(static_cast<uint8_t*>(reached) + relaxedOffset) == 1) break;
        ++steps;
        reached = static_cast<Link*>(reached)->next;
    }
    if (!reached) return;  // the arrival lies beyond the last period: the flow leaves the model
    // A delay of 1.25 puts 0.75 in the next bucket and 0.25 in the one after. After an early stop
    // the remainder can be 1 or more, and the full flow then lands in the bucket reached.
    const double frac = d - static_cast<double>(steps);
    if (frac > 0.0001 && frac < 0.9999) {
        void* next = static_cast<Link*>(reached)->next;
        if (!next) return;
        LPSetCoefficient(rowOf(reached), column, 1.0 - frac);
        LPSetCoefficient(rowOf(next), column, frac);
    } else {
        LPSetCoefficient(rowOf(reached), column, 1.0);
    }
}

}  // namespace genfam

void InstallNodeFamilyGenerators() {
    InstallResourceGenerators();
    InstallRoutingGenerators();
    InstallBlendGenerators();
    InstallBatchGenerators();
    InstallStorageGenerators();
    InstallCoverGenerators();
}
