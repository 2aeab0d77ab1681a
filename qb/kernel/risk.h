// Risk strategies and risk adjusted costs: the strategy look-up by name, the risk rule that turns
// a bucket's cost into its risk adjusted cost, the recompute over a node's buckets, and the
// negation that shows revenues as negated costs.
#pragma once

#include <cstddef>
#include <cstdint>

struct Arc;
struct Bucket;
struct LoadSave;
struct Node;
struct RiskStrategy;

// The strategy under which a risk adjusted cost may be typed by hand.
extern const char* const NoRiskStrategyName;  // "No Risk"

// -v for a finite v; 0 (of either sign) unchanged; -1e20 for 1e20 and beyond, 1e20 for -1e20 and
// beyond (the model's infinity keeps its meaning with the other sign). Inline: the load's end negates
// every bucket's costs.
inline double NegateValue(double value) {
    if (value == 0.0) return value;
    if (value >= 1e20) return -1e20;
    if (value <= -1e20) return 1e20;
    return -value;
}

// The first strategy of the current model's list whose Name equals the name on the first
// MaxStringLength characters; null for a null name, no model or no such strategy.
RiskStrategy* FindRiskStrategy(const char* name);
RiskStrategy* ResolveNodeRiskStrategy(const Node* node);
RiskStrategy* ResolveArcRiskStrategy(const Arc* arc);

// True when the name is exactly "No Risk" (compared as a whole string).
bool IsNoRiskStrategy(const char* name);

// The risk rule: value x Risk Multiple + Risk Addition of the named strategy; the fallback when
// the name is "No Risk" and flag is 1 (a hand-typed value survives); -1.0 and the log line
// "Invalid risk Strategy encountered <name>" when the model has no such strategy.
double ApplyRiskStrategy(const char* name, double value, double fallback, int32_t flag);

// The same rule with the strategy found once, for the walks over an owner's buckets (a large model
// applies it to millions of buckets). Apply gives what ApplyRiskStrategy(name, ...) gives while the
// model's strategies stay as they were when the rule was made.
class ResolvedRisk {
public:
    explicit ResolvedRisk(const char* name);
    double Apply(double value, double fallback, int32_t flag) const {
        if (strategy_ == nullptr) return ApplyRiskStrategy(name_, value, fallback, flag);
        if (noRisk_ && flag == 1) return fallback;
        return value * multiple_ + addition_;
    }
    // A strategy of the name was found: Apply reads neither the name nor the model's list.
    bool Found() const { return strategy_ != nullptr; }
    // The name is "No Risk".
    bool NoRisk() const { return noRisk_; }

private:
    const char* name_;
    const RiskStrategy* strategy_;
    bool noRisk_;
    double multiple_ = 1.0;
    double addition_ = 0.0;
};

// Byte positions of a bucket class's cost, risk adjusted cost and flag; null for a class that has
// no risk adjusted cost with a flag (the StockBkt sides are listed by their own entries).
struct RiskFieldOffsets {
    uint32_t cost;
    uint32_t riskCost;
    uint32_t flag;
};
const RiskFieldOffsets* RiskFieldsOfBucketClass(int32_t bucketClassId);
// Whether nodes of the class carry risk adjusted costs (the fourteen classes, Stock with its two
// sides), by exact class id; Promotion and the classes without costs do not.
bool NodeClassCarriesRiskCosts(int32_t classId);

// Recomputes the Risk Adjusted Cost of every bucket (one per period) of a node of the classes
// with a cost and a risk adjusted cost, chosen by exact class id; a real strategy clears the
// hand-typed flag first. Other nodes are left alone.
void UpdateRiskAdjustedCosts(Node* node);
// The same for the node's bucket of period k alone (the others are left as they are).
void UpdateRiskAdjustedCostOfBucket(Node* node, Bucket* bucket, uint32_t periodIndex);
// The same under a rule the caller made from the node's strategy text and keeps while that text and
// the model's strategies stay as they were (a load's bucket lines of one node).
void UpdateRiskAdjustedCostOfBucket(Node* node, Bucket* bucket, uint32_t periodIndex, const ResolvedRisk& rule);
// The same over an arc's buckets (used when its Risk Strategy changes; after a load, which keeps
// hand-typed values, with clearHandTyped false).
void UpdateArcRiskAdjustedCosts(Arc* arc, bool clearHandTyped = true);

// The model-wide recompute -------------------------------------------------------------------------

// For an arc or a node of the fourteen classes with risk adjusted costs (others are left alone):
// resolves the strategy (the last one named by the object's Risk Strategy field, which then takes
// that strategy's spelling; else the last "No Risk", and a node's field becomes "No Risk") and sets
// every bucket's risk adjusted cost by the risk rule (both sides of a Stock). Nothing when the
// model has neither.
void RecomputeRiskAdjustedCosts(LoadSave* object);
// RecomputeRiskAdjustedCosts over every node and arc of the current model, blocks included.
void UpdateAllRiskAdjustedCosts();
// Unlinks and deletes the strategy whose name matches (first MaxStringLength characters); true and
// nothing deleted for a name beginning with "No Risk"; false when no strategy has the name.
bool DeleteRiskStrategy(const char* name);
// Deletes every strategy of the current model's list; nothing when keep is set or without a model.
void DeleteAllRiskStrategies(bool keep);
