// Field change checks (class method 11) of Block, Arc and the buckets without a cost coupling of
// their own node type: ArcBkt, BlockBkt, the Blender and Separator node buckets, DelayBkt and
// PromotionBkt; plus the frame shared by every body.
#include <cstdio>
#include <cstring>

#include <QtCore/QCoreApplication>

#include "console/expr.h"
#include "console/exprerror.h"
#include "console/graphmode.h"
#include "kernel/checkbodies_int.h"
#include "kernel/checkrules_int.h"
#include "kernel/fields.h"
#include "kernel/kernelutil_int.h"
#include "kernel/ls_int.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/notify.h"
#include "kernel/records.h"
#include "kernel/sets.h"

using namespace checks;

void* ChangedFieldAddress(const FieldRef* ref) {
    if (!ref || !ref->object || !ref->field || ref->field->position < 0) return nullptr;
    return static_cast<char*>(ref->object) + ref->field->position;
}


bool CheckColorExpression(const char* text) {
    if (!text) return true;
    const char* errorPos = nullptr;
    CompiledExpr* expr = ExprCompile(text, &errorPos);
    if (expr) {
        ExprFree(expr);
        return true;
    }
    ReportExprError(nullptr, QCoreApplication::translate("QObject", "Invalid Color Expression.").toUtf8().constData(),
                    text, errorPos, true);
    return false;
}

checks::Check::Check(LoadSave* object, FieldRef* ref)
    : changed(ref && ref->object == object ? static_cast<const char*>(ChangedFieldAddress(ref)) : nullptr) {}

namespace {



// Block step 2: a pair of the block's own converted with the rate of the model's last period, the
// rate every conversion of the whole block (a load, a currency or rate change) leaves these amounts
// at; with the first period's a typed amount's twin moved at the next of them, and a save and load
// gave back another amount than the one typed. A zero rate is made 1.0 first, except when the amount
// of Shutdown Benefit changed: its amount in currency then keeps its value and the run's output says
// why.
void LastPeriodPair(Check& c, Currency* currency, double& amount, double& inCurrency, bool keepOnZeroRate) {
    if (!c.is(&amount) && !c.is(&inCurrency)) return;
    const Root* root = CurrentModelRoot();
    const uint32_t periods = root != nullptr ? root->periodCount : 0;
    double* rate = periods > 0 ? CurrencyRateAt(currency, periods - 1) : nullptr;
    if (!rate) {  // no currency (or one without buckets): the two become equal
        if (c.is(&inCurrency)) amount = inCurrency;
        else inCurrency = amount;
        return;
    }
    if (c.is(&inCurrency)) {
        if (*rate == 0.0) *rate = 1.0;
        amount = inCurrency / *rate;
        return;
    }
    if (*rate == 0.0) {
        if (keepOnZeroRate) {
            std::fputs("Error - currency rates equal to 0 should not be allowed \n", stdout);
            return;
        }
        *rate = 1.0;
    }
    inCurrency = *rate * amount;
}

// Block step 3: the CAM Set text after Rationalize changed.
void ApplyRationalize(Block* block) {
    if (!block->rationalize) {
        LSSetString(&block->camSet, NotInASetText());
        return;
    }
    const Root* root = CurrentModelRoot();
    for (Set* s = root ? root->setFirst : nullptr; s; s = reinterpret_cast<Set*>(s->base.base.next)) {
        if (s->kind != StructuralSet) continue;
        if (block->camSet && std::strcmp(block->camSet, NotInASetText()) == 0) LSSetString(&block->camSet, s->name);
        else if (!SameText(block->camSet, s->name)) LSSetString(&block->camSet, "<...>");
    }
}

// Blender and Separator: the link buckets of the same period follow Total Parts.
void ResetLinkParts(Node* node, const Bucket* bucket, double totalParts, bool inputs) {
    int32_t k = BucketIndex(bucket);
    if (k < 0) return;
    for (AttachLink* l = node->attachFirst; l; l = reinterpret_cast<AttachLink*>(l->base.next)) {
        if (!l->attach || (l->attach->direction == 1) != inputs) continue;
        if (l->base.base.classId != ClassBlenderLink && l->base.base.classId != ClassSeparatorLink) continue;
        auto* lb = reinterpret_cast<BlenderLinkBkt*>(BucketAt(&l->base.base, static_cast<uint32_t>(k)));
        if (!lb) continue;
        lb->minParts = 0;
        lb->maxParts = totalParts;
        NotifyObjChanged(lb, ChangeFieldChanged, &lb->minParts);
        NotifyObjChanged(lb, ChangeFieldChanged, &lb->maxParts);
    }
}

}  // namespace

uint8_t ValidateChange_Block(LoadSave* object, FieldRef* ref) {
    auto* block = reinterpret_cast<Block*>(object);
    Check c(object, ref);
    if (!c.changed) return 1;
    if (c.is(&block->mapNodeColor) && !CheckColorExpression(block->mapNodeColor)) c.corrected();
    Currency* currency = FindCurrencyByCode(block->base.currency);
    LastPeriodPair(c, currency, block->shutdownBenefit, block->shutdownBenefitInCurrency, true);
    LastPeriodPair(c, currency, block->startupCost, block->startupCostInCurrency, false);
    if (c.is(&block->rationalize)) ApplyRationalize(block);
    return c.result;
}

uint8_t ValidateChange_Arc(LoadSave* object, FieldRef* ref) {
    auto* arc = reinterpret_cast<Arc*>(object);
    Check c(object, ref);
    if (!c.changed) return 1;
    if (c.is(&arc->mapArcColor) && !CheckColorExpression(arc->mapArcColor)) c.corrected();
    return c.result;
}

uint8_t ValidateChange_ArcBkt(LoadSave* object, FieldRef* ref) {
    auto* b = reinterpret_cast<ArcBkt*>(object);
    auto* arc = reinterpret_cast<Arc*>(b->base.owner);
    Check c(object, ref);
    if (!c.changed || !reinterpret_cast<Bucket*>(object)->owner) return 1;
    if (c.is(&b->flow)) {
        if (b->flow > b->max) { b->flow = b->max; c.corrected(); }
        if (b->flow < b->min) { b->flow = b->min; c.corrected(); }
    }
    BoundPair(c, b->min, b->max, false);
    TypedRiskCost(c, b->riskCost, b->cost, b->riskCostChanged, arc->riskStrategy);
    LazyRate rate(&b->base, arc->currency);
    CostCoupling(c, {&b->cost, &b->costInCurrency, &b->revenue, &b->revenueInCurrency}, b->riskCost,
                 b->riskCostChanged, arc->riskStrategy, rate, nullptr, nullptr);
    return c.result;
}

uint8_t ValidateChange_BlockBkt(LoadSave* object, FieldRef* ref) {
    auto* b = reinterpret_cast<BlockBkt*>(object);
    Check c(object, ref);
    if (!c.changed || !reinterpret_cast<Bucket*>(object)->owner) return 1;
    if (c.is(&b->openStatusFrozen) && b->openStatusFrozen == 1 && b->open == 2) {
        b->openStatusFrozen = 0;
        c.corrected();
    }
    if (c.is(&b->open) && b->open == 2 && b->openStatusFrozen == 1) {
        b->open = 0;
        c.corrected();
    }
    if (CurrencyPairChanged(c, b->fixedCost, b->fixedCostInCurrency)) {
        LazyRate rate(&b->base, OwnerNode(object)->currency);
        CurrencyPair(c, b->fixedCost, b->fixedCostInCurrency, rate.value());
    }
    return c.result;
}

uint8_t ValidateChange_BlenderBkt(LoadSave* object, FieldRef* ref) {
    // BlenderBkt (24) and SeparatorBkt (93) share their layout up to Total Parts.
    static_assert(offsetof(BlenderBkt, totalParts) == offsetof(SeparatorBkt, totalParts));
    auto* b = reinterpret_cast<BlenderBkt*>(object);
    Check c(object, ref);
    if (!c.changed || !reinterpret_cast<Bucket*>(object)->owner) return 1;
    if (c.is(&b->totalParts)) {
        if (b->totalParts < 0.5) { b->totalParts = 0.5; c.corrected(); }
        if (b->totalParts > 100000) { b->totalParts = 100000; c.corrected(); }
    }
    Node* node = OwnerNode(object);
    if (node) ResetLinkParts(node, &b->base, b->totalParts, object->classId == ClassBlenderBkt);
    return c.result;
}

uint8_t ValidateChange_DelayBkt(LoadSave* object, FieldRef* ref) {
    auto* b = reinterpret_cast<DelayBkt*>(object);
    Check c(object, ref);
    if (!c.changed || !reinterpret_cast<Bucket*>(object)->owner) return 1;
    UpperCut(c, b->min);
    return c.result;
}

uint8_t ValidateChange_PromotionBkt(LoadSave* object, FieldRef* ref) {
    auto* b = reinterpret_cast<PromotionBkt*>(object);
    Check c(object, ref);
    if (!c.changed || !reinterpret_cast<Bucket*>(object)->owner) return 1;
    LazyRate rate(&b->base, OwnerNode(object)->currency);
    if (c.is(&b->price)) {
        if (b->price >= Infinite) { b->price = CutValue; c.corrected(); }
        if (b->price < 0) { b->price = 0; c.corrected(); }
    }
    if (c.is(&b->minSales) && b->baseDemand < b->minSales) { b->minSales = b->baseDemand; c.corrected(); }
    if (c.is(&b->maxDemand) && b->maxDemand < b->baseDemand) { b->maxDemand = b->baseDemand; c.corrected(); }
    if (c.is(&b->priceInCurrency)) {
        b->price = b->priceInCurrency / rate.value();
        if (b->price >= Infinite) {
            b->price = CutValue;
            b->priceInCurrency = rate.value() * CutValue;
        } else if (b->price < 0) {
            b->price = 0;
            b->priceInCurrency = 0;
        }
    }
    if (c.is(&b->price)) b->priceInCurrency = rate.value() * b->price;
    if (CurrencyPairChanged(c, b->promotionSpending, b->promotionSpendingInCurrency))
        CurrencyPair(c, b->promotionSpending, b->promotionSpendingInCurrency, rate.value());
    return c.result;
}
