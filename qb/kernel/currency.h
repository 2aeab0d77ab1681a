// Currency look-ups of the field checks and conversions: a currency by its code (falling back to
// the base currency), the base/object pair, whether a code is defined, and the rate in force for
// one bucket (zero rates met on the way become 1.0). Also the position helpers that tie a bucket
// to its period.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Bucket;
struct Currency;
struct LoadSave;
struct Period;
struct Root;

// The current model's currency with the code (the last match); the base currency (the model's
// BaseCurrency code, last match) when no currency has it or the code is null; null for a model
// without currencies.
Currency* FindCurrencyByCode(const char* code);
// One walk of the list: *base the last currency with the base code, *object the last with the
// code (each null when none).
void FindCurrencyPair(const char* baseCode, const char* code, Currency** base, Currency** object);
// True when some currency's Code equals the code on the first MaxStringLength characters.
bool IsCurrencyDefined(const char* code);

// The rate of the owner's currency for the bucket's period, matched by period name; every Rate of
// exactly 0 in that currency becomes 1.0 on the way. *found is false (rate 1) when no currency is
// found for the code.
double BucketCurrencyRate(const Bucket* bucket, const char* currencyCode, bool* found);
// The Rate of a currency's first bucket, or of bucket k.
double* CurrencyRateAt(Currency* currency, uint32_t k);

// Position of a bucket in its owner's list (0 for the first); -1 when the owner does not hold it.
int32_t BucketIndex(const Bucket* bucket);
// The k-th bucket of an object with buckets (node, arc, bucketed attach link, currency); null when
// it has fewer.
Bucket* BucketAt(LoadSave* owner, uint32_t k);
Period* PeriodAt(const Root* root, uint32_t k);

// The currency table of the model ------------------------------------------------------------------

// Replaces every currency of the current model by one "Default Currency" (code "Default", rate 1.0
// in every period); BaseCurrency becomes "Default" only when it is unset.
void ResetCurrencies();
// The codes of the current model's currencies, in list order, as the choice list of the Currency
// field of nodes and arcs (CurrencyChoiceLabels): at most 511 codes, the last slot "  ". Rebuilds
// from scratch; more than 511 currencies are logged and reported on standard error once.
void BuildCurrencyCodeTable();
// Releases the codes of the table and empties all its slots.
void FreeCurrencyCodeTable();
// The number of codes of the last build.
int32_t CurrencyCodeCount();
// Unlinks and deletes the currency with the code; false (nothing changed) for no model, no such
// currency or the base currency's code. Nodes and arcs are not touched: callers convert afterwards.
bool DeleteCurrency(const char* code);
// direction 1: the base amounts of every node and arc from their amounts in currency; 2: the amounts
// in currency from the base amounts. Codes that no currency has are repaired to the base currency
// first. Nothing without a BaseCurrency or for another direction; a zero rate leaves its period.
void ConvertModelCurrency(int direction);
// ConvertModelCurrency after the rates of one currency changed or it was deleted: only the nodes and
// arcs of that currency and those whose code no currency has (repaired to the base currency) are
// converted; the others hold amounts converted with their own currency's rates already.
void ConvertModelCurrencyOf(const char* code, int direction);
// The same for one node or arc, for walks that do more per object; the caller checks that the model
// has a BaseCurrency and that the direction is 1 or 2.
void ConvertObjectCurrency(LoadSave* object, int direction);
// Deletes every currency of the current model, clears its BaseCurrency and frees the code table;
// nothing when keep is set (an import keeps them). Without a model only the table is freed.
void DeleteAllCurrencies(bool keep);

// One currency as the currency editor writes it: name, code and one rate per period.
struct CurrencyValues {
    std::string name;
    std::string code;
    std::vector<double> rates;
};
// Deletes every currency of the root and creates one per entry, in order, with a bucket per period
// (rate k from entry k; 1.0 where the entry has fewer). Node and arc references are not touched.
void ReplaceModelCurrencies(Root* root, const std::vector<CurrencyValues>& currencies);
