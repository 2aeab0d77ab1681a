// Values derived after every load and before a solve of a modified model: revenues as negated costs,
// risk adjusted costs under each object's risk strategy, and currency rates rebased on the base
// currency.
#pragma once

#include <cstdint>

// Over every node and arc of the current model (blocks included): Revenue := -Cost and Revenue in
// Currency := -Cost in Currency where the class has them, and the Risk Adjusted Cost from the cost
// under the object's risk strategy. Objects whose strategy the model does not have are left alone.
void UpdateProfitFields();
// The same for one node or arc, a walker callback (context: the root).
int FixUpObject(void* context, void* object);
// What a load derives over every node and arc, in one walk of the model: per object the profit fields
// as UpdateProfitFields sets them, then its amounts converted as ConvertModelCurrency(direction)
// converts them (nothing for direction 0), then the profit fields again. The objects' values do not
// depend on each other, so this gives what the three walks one after the other give; a large model's
// buckets are fetched from memory once instead of three times.
// With addCosts (a visitor of ComputeCostsByNodeType, in the order that walk visits them) it adds each
// node's and arc's costs to the root's per-type totals once its buckets are done, so that the cost
// breakdown needs no walk of its own. With bucketFlagsToClear it clears those bits on every bucket of
// each node and arc it visits (its own walk order: every node, its incoming arcs, a block's inner
// graph) before its amounts are touched. givenAmounts: whether the objects carry the marks of the
// kinds of amount a whole model's file gave them (SymTakeAmountsGiven), which the walk takes off, and
// whether they decide: a file that gave both kinds has a node or arc whose lines gave one kind only
// converted from that kind, the others by the direction.
enum class GivenAmounts { Unmarked, Marked, Decide };
void UpdateProfitFieldsAndCurrency(int direction, int (*addCosts)(void* context, void* object) = nullptr,
                                   uint32_t bucketFlagsToClear = 0, GivenAmounts givenAmounts = GivenAmounts::Unmarked);
// The other direction, a walker callback (context: the root): over the model's periods, Cost (and Cost
// in Currency) := the negated Revenue of arcs and the revenue node classes, then each bucket's risk
// adjusted cost by the object's strategy keeping its user-set flag (both sides of a Stock, from their
// costs; the storage classes from Cost). An object whose strategy cannot be resolved is left alone.
int DeriveCostFromRevenue(void* context, void* object);

// Makes the base currency's rate 1.0 in every period (a zero rate counts as 1.0) and divides the other
// currencies' rates by it.
void FixZeroCurrencyRates();

// Adds the currency "Base Default Currency" with the code and rate 1.0 in every period.
void CreateBaseDefaultCurrency(const char* code);
