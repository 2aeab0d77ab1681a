// Currency look-ups and the per-bucket rate of the field checks and conversions.
#include "kernel/currency.h"

#include <cstring>

#include "console/graphmode.h"
#include "kernel/methods.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"

namespace {

bool SameText(const char* a, const char* b) {
    return a && b && std::strncmp(a, b, static_cast<size_t>(MaxStringLength)) == 0;
}
Currency* NextCurrency(const Currency* c) { return reinterpret_cast<Currency*>(c->base.next); }
Bucket* NextBucket(const Bucket* b) { return reinterpret_cast<Bucket*>(b->base.base.next); }

}  // namespace

Currency* FindCurrencyByCode(const char* code) {
    const Root* root = CurrentModelRoot();
    if (!root || !root->currencyFirst) return nullptr;
    if (!code) code = root->baseCurrency;
    Currency* found = nullptr;
    Currency* base = nullptr;
    for (Currency* c = root->currencyFirst; c; c = NextCurrency(c)) {
        if (SameText(c->code, code)) found = c;
        if (SameText(c->code, root->baseCurrency)) base = c;
    }
    return found ? found : base;
}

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

int32_t BucketIndex(const Bucket* bucket) {
    if (!bucket || !bucket->owner) return -1;
    int32_t k = 0;
    for (Bucket* b = BucketAt(bucket->owner, 0); b; b = NextBucket(b), ++k)
        if (b == bucket) return k;
    return -1;
}

Bucket* BucketAt(LoadSave* owner, uint32_t k) {
    if (!owner) return nullptr;
    Bucket* b = reinterpret_cast<Bucket*>(VirtFirstBucket(owner));
    for (; b && k > 0; --k) b = NextBucket(b);
    return b;
}

Period* PeriodAt(const Root* root, uint32_t k) {
    Period* p = root ? root->firstPeriod : nullptr;
    for (; p && k > 0; --k) p = reinterpret_cast<Period*>(p->base.base.base.next);
    return p;
}

double* CurrencyRateAt(Currency* currency, uint32_t k) {
    Bucket* b = currency ? BucketAt(&currency->base.base, k) : nullptr;
    return b ? &reinterpret_cast<CurrencyBkt*>(b)->rate : nullptr;
}

double BucketCurrencyRate(const Bucket* bucket, const char* currencyCode, bool* found) {
    Currency* currency = FindCurrencyByCode(currencyCode);
    if (found) *found = currency != nullptr;
    if (!currency) return 1.0;
    const Root* root = CurrentModelRoot();
    int32_t k = BucketIndex(bucket);
    const Period* own = k >= 0 ? PeriodAt(root, static_cast<uint32_t>(k)) : nullptr;
    double rate = 1.0;
    const Period* p = root ? root->firstPeriod : nullptr;
    for (Bucket* b = BucketAt(&currency->base.base, 0); b; b = NextBucket(b)) {
        auto* cb = reinterpret_cast<CurrencyBkt*>(b);
        if (cb->rate == 0.0) cb->rate = 1.0;
        if (p && own && SameText(p->name, own->name)) rate = cb->rate;
        if (p) p = reinterpret_cast<Period*>(p->base.base.base.next);
    }
    return rate;
}
