// Shared helpers of the node-family generators (resources, routing, blending, batches, storage,
// cover): attach-link lookups, bucket neighbours, unit factors, arc terms and the correction step.
// The generation state and entry services themselves belong to the generation framework.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "kernel/noderecords.h"
#include "solver/matgen.h"

namespace genfam {

// Bucket chain of one owner, in period order.
template <typename B>
B* Prev(B* bucket) {
    return reinterpret_cast<B*>(reinterpret_cast<Link*>(bucket)->prev);
}
template <typename B>
B* Next(B* bucket) {
    return reinterpret_cast<B*>(reinterpret_cast<Link*>(bucket)->next);
}
template <typename B>
B* CurrentOf(void* owner) {
    return reinterpret_cast<B*>(static_cast<Node*>(owner)->currentBucket);
}
template <typename B>
B* LinkBucket(AttachLink* link) {
    return reinterpret_cast<B*>(reinterpret_cast<LinkBuckets*>(link)->currentBucket);
}

inline AttachLink* NextLink(AttachLink* link) { return reinterpret_cast<AttachLink*>(link->base.next); }
inline bool IsInput(const AttachLink* link) { return link->attach && link->attach->direction == 1; }
inline bool IsSALink(const AttachLink* link) { return link->base.base.classId == ClassSALink; }
inline Commodity* LinkCommodity(const AttachLink* link) {
    return link && link->attach ? link->attach->commodity : nullptr;
}
inline bool HasAttachLinks(const Node* node) { return node->attachFirst != nullptr; }

// The node's SALink; null when it has none.
AttachLink* FindSALink(Node* node);
// The last input (input true) or output link of the node other than its SALink; null when none.
AttachLink* LastLinkOtherThanSA(Node* node, bool input);
// The first output link with the commodity; null when none.
AttachLink* FirstOutputWithCommodity(Node* node, Commodity* commodity);
// f of a link's commodity and the node's "Unit of Measure" (1 when the link is null).
double LinkFactor(Node* node, AttachLink* link);
// A cost field below 1e20: the feature it prices exists.
inline bool Priced(double cost) { return cost < 1e20; }
// A term whose presence hangs on a cost field: the coefficient while the cost is below 1e20,
// otherwise the column goes.
inline void CostTerm(int32_t* row, int32_t* column, double coefficient, double cost) {
    if (Priced(cost))
        LPSetCoefficient(row, column, coefficient);
    else
        LPDeleteColumn(column);
}
// The cost corrections of a storage or storage-cover bucket: "Cost" and "Risk Cost" at infinity
// become 10000, and the over and under penalties are held to the larger of the two.
template <typename B>
void CorrectStockingCosts(B* b) {
    auto* o = reinterpret_cast<LoadSave*>(b);
    if (b->cost >= LPInfinity) CorrectValue(o, &b->cost, 10000.0);
    if (b->riskCost >= LPInfinity) CorrectValue(o, &b->riskCost, 10000.0);
    const double m = std::max(b->cost, b->riskCost);
    CorrectPenaltyNotAbove(o, &b->overCost, m);
    CorrectPenaltyNotAbove(o, &b->underCost, m);
}
// The storage shortfall column of a storage or storage-cover bucket: priced "Under Cost" less
// "Safety Cost" where both price (below the minimum the level pays the safety cost in the safety
// row already), gone when "Under Cost" is infinite.
template <typename B>
void StorageUnderColumn(B* b) {
    if (!Priced(b->underCost))
        LPDeleteColumn(&b->iStorageUnderV);
    else if (Priced(b->safetyCost) && b->underCost >= b->safetyCost)
        SetColumnIfPriced(&b->iStorageUnderV, b->underCost - b->safetyCost, 0.0, LPInfinity);
    else
        SetColumn(&b->iStorageUnderV, b->underCost, 0.0, LPInfinity);
}
// The storage row of a stocking node: the arcs on its reserved link s carry the level column,
// in the units of link unitLink. Without arcs on s the row goes.
void StorageLinkRow(Node* node, AttachLink* s, AttachLink* unitLink, int32_t* row, int32_t* level);
// The root's "Safety Stock Series" text (empty without a root or a text).
const char* SafetySeries(const GenContext* context);

// The weights of the cover sum from bucket b (Buckets after b up to the last one; b itself only
// when it is the last). `next` walks the owner's chain.
struct CoverTerm {
    void* bucket;
    double weight;
};
std::vector<CoverTerm> CoverSumTerms(void* bucket, double cover);

// The delay rule: the delayed column enters the conserve row of the bucket d periods later
// (split over two buckets for a fraction). conserveOffset is the byte position of the row field
// in the buckets of the chain; relaxedOffset, when not negative, that of "Relaxed Constraint"
// (stepping stops at a relaxed bucket).
void ApplyDelayRule(void* bucket, double d, int32_t* column, uint32_t conserveOffset, int32_t relaxedOffset);

}  // namespace genfam

// Installers of each family (slots 6, 7 and, where the family has its own, 9).
void InstallResourceGenerators();
void InstallRoutingGenerators();
void InstallBlendGenerators();
void InstallBatchGenerators();
void InstallStorageGenerators();
void InstallCoverGenerators();
