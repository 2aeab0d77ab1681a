// Currency look-ups and the per-bucket rate of the field checks and conversions.
#include "kernel/queries.h"
#include "kernel/currency.h"

#include <QtCore/QCoreApplication>

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>

#include "console/graphmode.h"
#include "console/log.h"
#include "kernel/checks.h"
#include "kernel/create.h"
#include "kernel/conversion.h"
#include "kernel/fields.h"
#include "kernel/kernelutil_int.h"
#include "kernel/ls.h"
#include "kernel/methods.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "kernel/walkers.h"

namespace {

// Records are linked through the generic pointer in their embedded link, so the cast holds only
// while the list has records of that one class. The bucket version below relies on the same
// layout.
Currency* NextCurrency(const Currency* c) { return reinterpret_cast<Currency*>(c->base.next); }
Bucket* CurrencyNextBucket(const Bucket* b) { return reinterpret_cast<Bucket*>(b->base.base.next); }

}  // namespace

// One pass looks for the requested code and, as a fallback, for the root's base currency. A null
// code asks for the base currency. With EUR and USD in the list and USD as base, asking for GBP
// returns USD, so a result does not prove that the code exists; IsCurrencyDefined answers that.
// The result is null when the list is empty or holds neither code.
Currency* FindCurrencyByCode(const char* code) {
    const Root* root = CurrentModelRoot();
    if (!root || !root->currencyFirst) return nullptr;
    if (!code) code = root->baseCurrency;
    Currency* found = nullptr;
    Currency* base = nullptr;
    for (Currency* c = root->currencyFirst; c; c = NextCurrency(c)) {
        // The walk goes on after a match, so of two currencies with the same code the later one is
        // returned.
        if (SameText(c->code, code)) found = c;
        if (SameText(c->code, root->baseCurrency)) base = c;
    }
    return found ? found : base;
}

// Unlike FindCurrencyByCode there is no fallback: both results are cleared first, and a code
// without a match leaves its result null. Equal codes give the same record twice.
void FindCurrencyPair(const char* baseCode, const char* code, Currency** base, Currency** object) {
    *base = nullptr;
    *object = nullptr;
    const Root* root = CurrentModelRoot();
    if (!root) return;
    for (Currency* c = root->currencyFirst; c; c = NextCurrency(c)) {
        if (SameText(c->code, baseCode)) *base = c;
        if (SameText(c->code, code)) *object = c;
    }
}

bool IsCurrencyDefined(const char* code) {
    const Root* root = CurrentModelRoot();
    if (!root || !code) return false;
    for (Currency* c = root->currencyFirst; c; c = NextCurrency(c))
        if (SameText(c->code, code)) return true;
    return false;
}

// The index is found by walking the owner's list from its first bucket, so the cost grows with the
// period number. A bucket without an owner, or one not in its owner's list, gives -1.
int32_t BucketIndex(const Bucket* bucket) {
    if (!bucket || !bucket->owner) return -1;
    int32_t k = 0;
    for (Bucket* b = BucketAt(bucket->owner, 0); b; b = CurrencyNextBucket(b), ++k)
        if (b == bucket) return k;
    return -1;
}

// A k past the end of the list gives null, because the walk stops at the last bucket.
Bucket* BucketAt(LoadSave* owner, uint32_t k) {
    if (!owner) return nullptr;
    Bucket* b = reinterpret_cast<Bucket*>(VirtFirstBucket(owner));
    for (; b && k > 0; --k) b = CurrencyNextBucket(b);
    return b;
}

Period* PeriodAt(const Root* root, uint32_t k) {
    Period* p = root ? root->firstPeriod : nullptr;
    for (; p && k > 0; --k) p = reinterpret_cast<Period*>(p->base.base.base.next);
    return p;
}

// The pointer leads into the currency's own bucket, so writing through it changes the model's
// rate. It lasts only as long as that bucket.
double* CurrencyRateAt(Currency* currency, uint32_t k) {
    Bucket* b = currency ? BucketAt(&currency->base.base, k) : nullptr;
    return b ? &reinterpret_cast<CurrencyBkt*>(b)->rate : nullptr;
}

// The bucket's index selects a period, and the currency's buckets are then walked beside the
// periods until the names agree: index 2 takes the third period's name and so the third rate. The
// rate is 1.0 when no currency or period can be determined. The found flag is also true when the
// base currency stood in for an unknown code.
double BucketCurrencyRate(const Bucket* bucket, const char* currencyCode, bool* found) {
    Currency* currency = FindCurrencyByCode(currencyCode);
    if (found) *found = currency != nullptr;
    if (!currency) return 1.0;
    const Root* root = CurrentModelRoot();
    int32_t k = BucketIndex(bucket);
    const Period* own = k >= 0 ? PeriodAt(root, static_cast<uint32_t>(k)) : nullptr;
    double rate = 1.0;
    const Period* p = root ? root->firstPeriod : nullptr;
    for (Bucket* b = BucketAt(&currency->base.base, 0); b; b = CurrencyNextBucket(b)) {
        auto* cb = reinterpret_cast<CurrencyBkt*>(b);
        // A rate of 0 is stored back as 1.0 in every bucket of the currency, not just the wanted
        // one, so this look-up can change the model.
        if (cb->rate == 0.0) cb->rate = 1.0;
        if (p && own && SameText(p->name, own->name)) rate = cb->rate;
        if (p) p = reinterpret_cast<Period*>(p->base.base.base.next);
    }
    return rate;
}

// The currency table -------------------------------------------------------------------------------

namespace {

// The last label slot is reserved for the blank entry, so codes may use indexes 0 to
// ListChoiceCapacity - 2.
constexpr uint32_t kMaxCurrencyCodes = ListChoiceCapacity - 1;
int32_t g_codeCount = 0;



LoadSave** CurrencyHead(Root* root) { return reinterpret_cast<LoadSave**>(&root->currencyFirst); }
LoadSave** CurrencyTail(Root* root) { return reinterpret_cast<LoadSave**>(&root->currencyLast); }

// Unlinks each currency from the head of the list before deleting it, so the delete walk never
// follows the list into its neighbours.
void DeleteCurrencyList(Root* root) {
    while (root->currencyFirst != nullptr) {
        LoadSave* first = &root->currencyFirst->base.base;
        UnlinkLink(CurrencyHead(root), CurrencyTail(root), first);
        LSDeleteObj(LSTable(), first, nullptr);
    }
}

// Class method 22 over one node's or arc's buckets with its currency's rates.
int ConvertObject(void* context, void* object) {
    const int direction = *static_cast<int*>(context);
    Root* root = CurrentModelRoot();
    auto* o = static_cast<LoadSave*>(object);
    // The address of the field is kept, not just its text, because an undefined code is replaced
    // in the object below.
    char** field = o->classId == ClassArc ? &reinterpret_cast<Arc*>(o)->currency : &reinterpret_cast<Node*>(o)->currency;
    if (*field == nullptr) return 0;
    if (!IsCurrencyDefined(*field)) {
        // An object with an unknown code takes the base currency for good, and its amounts are
        // then converted with the base currency's rates.
        LSSetString(field, root->baseCurrency);
        UpdateAllOpenQueries();
    }
    Currency* currency = FindCurrencyByCode(*field);
    if (currency == nullptr) return 0;
    uint32_t k = 0;
    // The object's buckets walk beside the currency's.
    Bucket* own = LSHasMethod(LSTable(), o->classId, SlotFirstBucket) ? BucketAt(o, 0) : nullptr;
    const BucketCurrencyConversion convert(o);
    // The currency's list drives the loop. An object that has no buckets, or fewer of them, passes
    // a null bucket for the remaining periods.
    for (Bucket* b = currency->firstBucket; b != nullptr; b = CurrencyNextBucket(b), ++k, own = own ? CurrencyNextBucket(own) : nullptr) {
        const double rate = reinterpret_cast<CurrencyBkt*>(b)->rate;
        // Direction 1 divides by the rate, so a zero cannot be used. The period is skipped in both
        // directions, while continue still advances k and both lists, which keeps later periods
        // aligned.
        if (rate == 0.0) {
            std::fputs("Error - currency rates equal to 0 should not be allowed\n", stderr);
            continue;
        }
        // The two directions use reciprocal factors: a rate of 4 gives 0.25 for direction 1 and 4
        // for direction 2.
        if (direction == 1)
            convert.apply(k, own, 1.0 / rate, 1);
        else
            convert.apply(k, own, rate, 2);
    }
    return 0;
}

}  // namespace

void ResetCurrencies() {
    Root* root = CurrentModelRoot();
    if (root == nullptr) return;
    DeleteCurrencyList(root);
    auto* currency = CreateObjectAs<Currency>(ClassCurrency);
    LSSetString(&currency->name, Translated("Default Currency").c_str());
    LSSetString(&currency->code, Translated("Default").c_str());
    for (Bucket* b = currency->firstBucket; b != nullptr; b = CurrencyNextBucket(b)) reinterpret_cast<CurrencyBkt*>(b)->rate = 1.0;
    PushBackLink(CurrencyHead(root), CurrencyTail(root), &currency->base.base);
    // A base code that is already set is kept; only a root without one gets the default.
    if (root->baseCurrency == nullptr) LSSetString(&root->baseCurrency, Translated("Default").c_str());
}

// With keep set, the code table stays as well. Otherwise the table is freed even without a model,
// since it belongs to the process and not to the root.
void DeleteAllCurrencies(bool keep) {
    if (keep) return;
    Root* root = CurrentModelRoot();
    if (root != nullptr) {
        DeleteCurrencyList(root);
        LSSetString(&root->baseCurrency, nullptr);
    }
    FreeCurrencyCodeTable();
}

// The labels are owned copies. Clearing each pointer after its release, the blank last slot
// included, lets this run repeatedly, as each rebuild starts with it.
void FreeCurrencyCodeTable() {
    for (uint32_t i = 0; i < ListChoiceCapacity; ++i) {
        LSFreeString(const_cast<char*>(CurrencyChoiceLabels[i]));
        CurrencyChoiceLabels[i] = nullptr;
    }
    g_codeCount = 0;
}

// The table is a snapshot: later changes to the currency list show only after another build.
// Without a model it holds just the blank label, and the count is 0.
void BuildCurrencyCodeTable() {
    FreeCurrencyCodeTable();
    CurrencyChoiceLabels[ListChoiceCapacity - 1] = LSCopyString("  ");
    const Root* root = CurrentModelRoot();
    if (root == nullptr) return;
    for (Currency* c = root->currencyFirst; c != nullptr; c = NextCurrency(c)) {
        if (static_cast<uint32_t>(g_codeCount) >= kMaxCurrencyCodes) {
            LogPrintf("Number of Currencies has exceeded the limit! Ignored.");
            std::fputs("Number of Currencies has exceeded the limit!\n", stderr);
            break;
        }
        // A currency without a code still takes an entry, so label i belongs to the i-th currency
        // in the list.
        CurrencyChoiceLabels[g_codeCount++] = LSCopyString(c->code != nullptr ? c->code : "");
    }
}

int32_t CurrencyCodeCount() { return g_codeCount; }

bool DeleteCurrency(const char* code) {
    Root* root = CurrentModelRoot();
    if (root == nullptr || root->currencyFirst == nullptr || code == nullptr) return false;
    Currency* found = nullptr;
    for (Currency* c = root->currencyFirst; c != nullptr && found == nullptr; c = NextCurrency(c))
        if (SameText(c->code, code)) found = c;
    // The base currency is refused, since FindCurrencyByCode falls back on it.
    if (found == nullptr || SameText(code, root->baseCurrency)) return false;
    UnlinkLink(CurrencyHead(root), CurrencyTail(root), &found->base.base);
    LSDeleteObj(LSTable(), found, nullptr);
    return true;
}

void ConvertModelCurrency(int direction) {
    Root* root = CurrentModelRoot();
    // Other directions are refused here because ConvertObject treats anything but 1 as direction
    // 2.
    if (root == nullptr || root->baseCurrency == nullptr || (direction != 1 && direction != 2)) return;
    if (root->topGraph == nullptr) return;
    ForEachNode(root->topGraph, ConvertObject, &direction);
    ForEachArc(root->topGraph, ConvertObject, &direction);
}

// The direction is not checked on this path, so the caller must pass 1 or 2.
void ConvertObjectCurrency(LoadSave* object, int direction) { ConvertObject(&direction, object); }

// Converts the objects that use the given code and those whose code is undefined. With EUR and USD
// defined and EUR given, objects in EUR or in an unknown XXX are converted and those in USD are
// left alone.
void ConvertModelCurrencyOf(const char* code, int direction) {
    Root* root = CurrentModelRoot();
    if (root == nullptr || root->baseCurrency == nullptr || (direction != 1 && direction != 2)) return;
    if (root->topGraph == nullptr) return;
    // The codes a currency has, as SameText compares them, taken once for the walk.
    std::unordered_set<std::string> defined;
    for (Currency* c = root->currencyFirst; c != nullptr; c = NextCurrency(c))
        if (c->code != nullptr) defined.insert(std::string(c->code, strnlen(c->code, MaxStringLength)));
    struct Walk {
        const char* code;
        int direction;
        const std::unordered_set<std::string>* defined;
    } walk{code, direction, &defined};
    auto visit = [](void* context, void* object) {
        const auto* w = static_cast<const Walk*>(context);
        auto* o = static_cast<LoadSave*>(object);
        const char* own = o->classId == ClassArc ? reinterpret_cast<Arc*>(o)->currency : reinterpret_cast<Node*>(o)->currency;
        if (own == nullptr) return 0;
        // Objects of another currency hold amounts converted with its rates already.
        if (SameText(own, w->code) || !w->defined->count(std::string(own, strnlen(own, MaxStringLength)))) {
            // ConvertObject reads its context as a plain int pointer, so the direction is copied
            // out of the walk's context.
            int direction = w->direction;
            ConvertObject(&direction, object);
        }
        return 0;
    };
    ForEachNode(root->topGraph, visit, &walk);
    ForEachArc(root->topGraph, visit, &walk);
}

// Rates are assigned by position: three rates for twelve buckets leave buckets four to twelve at
// 1.0, and surplus rates are ignored. An empty vector leaves the root without currencies. The base
// code and the code table are not updated here.
void ReplaceModelCurrencies(Root* root, const std::vector<CurrencyValues>& currencies) {
    if (root == nullptr) return;
    DeleteCurrencyList(root);
    for (const CurrencyValues& values : currencies) {
        auto* currency = CreateObjectAs<Currency>(ClassCurrency);
        LSSetString(&currency->name, values.name.c_str());
        LSSetString(&currency->code, values.code.c_str());
        size_t k = 0;
        for (Bucket* b = currency->firstBucket; b != nullptr; b = CurrencyNextBucket(b), ++k)
            reinterpret_cast<CurrencyBkt*>(b)->rate = k < values.rates.size() ? values.rates[k] : 1.0;
        PushBackLink(CurrencyHead(root), CurrencyTail(root), &currency->base.base);
    }
}
