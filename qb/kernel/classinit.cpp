// Class initialisation bodies (class method 0): bucket lists of owners, the starting values of
// every bucket class and the complete set-up of a new model root.
#include "kernel/classinit_int.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QString>

#include <cstddef>
#include <cstring>
#include <string>

#include "console/skiplist.h"
#include "kernel/commodities.h"
#include "kernel/create.h"
#include "kernel/kernelutil_int.h"
#include "kernel/ls_int.h"
#include "kernel/methods.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/sets.h"
#include "kernel/uom.h"
#include "kernel/walkers.h"

namespace {

// The largest bound and cost used in the starting values, the same number as the 1e20 limit of the
// field change checks. It is an ordinary finite double, so it can be compared and computed with.
constexpr double Inf = 1e20;

// An unchecked cast from the common header to the full record. The caller must already know the
// object's class.
template <typename T>
T* As(LoadSave* o) {
    return reinterpret_cast<T*>(o);
}



int32_t BucketClassOf(LoadSave* o) { return VirtBucketClass(o); }

// Passes the addresses of the node's three list pointers, so the new list is attached to the node
// itself. The bucket class is asked of the object, which lets one body serve several node types.
void NodeBuckets(Node* n) {
    CreateBucketList(&n->base.base.base, &n->firstBucket, &n->lastBucket, &n->currentBucket,
                     BucketClassOf(&n->base.base.base));
}

// A class's initialisation through its parent's slot 0 (the parent's starting values first).
void ParentInit(LoadSave* o, int32_t parentClass) {
    // The method is looked up by the parent's class id and not by the object's own, otherwise the
    // calling body would call itself again.
    auto fn = reinterpret_cast<VirtInitFn>(LSMethodOf(LSTable(), parentClass, SlotInit));
    fn(o);
}

// Zeroes the run of double members from the one at first to the one at last.
void ZeroDoubles(Root* r, size_t first, size_t last) {
    // Both ends are included: offsets 16 to 32 clear the doubles at 16, 24 and 32. Everything
    // between the two members must be a double, since any other member placed there would be wiped
    // as well.
    for (size_t at = first; at <= last; at += sizeof(double)) {
        const double zero = 0;
        std::memcpy(reinterpret_cast<char*>(r) + at, &zero, sizeof zero);
    }
}

}  // namespace

// Serves node classes that need nothing beyond their bucket list.
int InitNodeBuckets(LoadSave* o) {
    NodeBuckets(As<Node>(o));
    return 0;
}

int InitController(LoadSave* o) {
    As<Controller>(o)->source = nullptr;
    NodeBuckets(As<Node>(o));
    return 0;
}

int InitBatch(LoadSave* o) {
    NodeBuckets(As<Node>(o));
    As<Batch>(o)->singlePeriodSetups = 1;
    As<Batch>(o)->sequence = 999;
    return 0;
}

int InitStorage(LoadSave* o) {
    NodeBuckets(As<Node>(o));
    LSSetString(&As<Storage>(o)->storageLevelUom, DefaultUomName);
    return 0;
}

// A new block starts in no set, open, not rationalized and without a start-up cost or shutdown
// benefit. InitSolveCfg later looks for blocks whose rationalize flag has been turned on.
int InitBlock(LoadSave* o) {
    auto* b = As<Block>(o);
    NodeBuckets(&b->base);
    LSSetString(&b->camSet, NotInASetText());
    b->rationalize = 0;
    b->openAtStart = 1;
    b->isLocation = 0;
    b->shutdownBenefit = 0;
    LSSetString(&b->image, nullptr);
    b->startupCost = 0;
    b->longitude = 0;
    b->latitude = 0;
    b->mapSymbol = 0;  // "Square"
    LSSetString(&b->mapNodeColor, "DEFAULT()");
    return 0;
}

int InitArc(LoadSave* o) {
    auto* a = As<Arc>(o);
    // Clears one bit and leaves the other flags as they were. InitPeriod does the opposite and
    // sets it.
    a->base.flags &= ~ObjFlagSelected;
    CreateBucketList(o, &a->firstBucket, &a->lastBucket, &a->currentBucket, BucketClassOf(o));
    LSSetLiteral(&a->mapArcColor, "DEFAULT()");
    // There may be no current model, so each use of root below tests it first.
    Root* root = CurrentModelRoot();
    // The translated default only when the model has no base currency (a translation per arc is slow).
    const std::string def = root && root->baseCurrency ? std::string() : Translated("Default");
    // The pointer may point into def, so def must stay a named local that lives until both copies
    // are made.
    const char* currency = root && root->baseCurrency ? root->baseCurrency : def.c_str();
    const size_t currencyLength = std::strlen(currency);
    LSSetText(&a->currency, currency, currencyLength);
    // Starts equal to the currency, so a new arc shows no difference between the two.
    LSSetText(&a->prevCurrency, currency, currencyLength);
    LSSetLiteral(&a->riskStrategy, "No Risk");
    LSSetString(&a->uom, DefaultUomName);
    LSSetLiteral(&a->category, "Other");
    // The four fields start as empty strings, not as null pointers.
    for (char** f : {&a->field1, &a->field2, &a->field3, &a->field4}) LSSetLiteral(f, "");
    return 0;
}

// The bucket list set-up for link classes, also called directly by InitPALink.
int InitLinkBuckets(LoadSave* o) {
    auto* l = As<LinkBuckets>(o);
    CreateBucketList(o, &l->firstBucket, &l->lastBucket, &l->currentBucket, BucketClassOf(o));
    return 0;
}

int InitPALink(LoadSave* o) {
    InitLinkBuckets(o);
    LSSetString(&As<PALink>(o)->uom, DefaultUomName);
    return 0;
}

int InitCurrency(LoadSave* o) {
    auto* c = As<Currency>(o);
    CreateBucketList(o, &c->firstBucket, &c->lastBucket, &c->currentBucket, BucketClassOf(o));
    c->name = nullptr;
    c->code = nullptr;
    return 0;
}

int InitCommodity(LoadSave* o) {
    auto* c = As<Commodity>(o);
    c->name = c->description = c->family = c->commodityId = nullptr;
    // Every commodity gets a conversion table of its own, allocated with new, so it has to be
    // released with delete.
    c->uomTable = new UOMConversionTable;
    return 0;
}

int InitPeriod(LoadSave* o) {
    auto* p = As<Period>(o);
    // Periods start selected, unlike arcs.
    p->base.base.flags |= ObjFlagSelected;
    p->targetOpen = 0;
    p->targetClose = 0;
    return 0;
}

// The penalties start at a finite 10000, while Demand starts them at the 1e20 limit.
int InitSupplyBkt(LoadSave* o) {
    auto* b = As<SupplyBkt>(o);
    b->overCost = 10000.0;
    b->underCost = 10000.0;
    b->max = Inf;
    b->storageCost = Inf;
    b->storageCostInCurrency = Inf;
    // A storage maximum of 0 together with a storage cost at the limit means that a new bucket
    // offers no storage until both are changed.
    b->storageMax = 0;
    b->relaxedConstraint = 0;
    return 0;
}

int InitDemandBkt(LoadSave* o) {
    auto* b = As<DemandBkt>(o);
    b->min = 0;
    b->max = Inf;
    // Both penalties start at the limit, far above the 10000 used for Supply.
    b->underCost = Inf;
    b->overCost = Inf;
    b->storageCost = Inf;
    b->storageCostInCurrency = Inf;
    b->storageMax = 0;
    b->demand1 = 0;
    b->demand2 = 0;
    return 0;
}

// MachineBkt, CrewBkt and ToolBkt share the record.
int InitMachineBkt(LoadSave* o) {
    auto* b = As<MachineBkt>(o);
    b->overCost = 10000.0;
    b->underCost = 10000.0;
    b->max = Inf;
    b->relaxedConstraint = 0;
    return 0;
}

int InitMachineDeltaBkt(LoadSave* o) {
    // Runs first so that the values set below stand even where the parent writes the same field.
    ParentInit(o, ClassMachineBkt);
    auto* b = As<MachineDeltaBkt>(o);
    b->lastThreshold = -1;
    b->maxUpChange = Inf;
    b->maxDownChange = Inf;
    b->base.relaxedConstraint = 0;
    return 0;
}

// The supply side starts with the penalties of a Supply bucket (10000) and the demand side with
// those of a Demand bucket (the limit).
int InitStockBkt(LoadSave* o) {
    auto* b = As<StockBkt>(o);
    b->supOverCost = 10000.0;
    b->supUnderCost = 10000.0;
    b->maximumSupply = Inf;
    b->maximumDemand = Inf;
    b->demUnderCost = Inf;
    b->demOverCost = Inf;
    b->maximumStorage = Inf;
    return 0;
}

int InitStorageBkt(LoadSave* o) {
    auto* b = As<StorageBkt>(o);
    // Under Cost 20000 over Safety Cost 10000 already meets the change check that keeps Safety
    // Cost from exceeding Under Cost.
    b->underCost = 20000.0;
    b->overCost = 10000.0;
    b->max = Inf;
    b->safetyCost = 10000.0;
    b->safetyStock1 = 0;
    b->safetyStock2 = 0;
    b->relaxedConstraint = 0;
    return 0;
}

int InitStorageDemandBkt(LoadSave* o) {
    auto* b = As<StorageDemandBkt>(o);
    b->demand = 0;
    b->satisfied = 0;
    b->revenue = 0;
    // The parent runs last here, unlike in InitMachineDeltaBkt, so its value would win for any
    // field both bodies set.
    ParentInit(o, ClassStorageBkt);
    return 0;
}

// The same penalties as Storage, with the open upper bound on maxCover.
int InitStorageCoverBkt(LoadSave* o) {
    auto* b = As<StorageCoverBkt>(o);
    b->underCost = 20000.0;
    b->overCost = 10000.0;
    b->maxCover = Inf;
    b->safetyCost = 10000.0;
    b->relaxedConstraint = 0;
    return 0;
}

// The open upper bound goes to max here, the field that counts as a cover only when maxInCover is
// 1.
int InitStorageCoverLocalBkt(LoadSave* o) {
    auto* b = As<StorageCoverLocalBkt>(o);
    b->underCost = 20000.0;
    b->overCost = 10000.0;
    b->max = Inf;
    b->safetyCost = 10000.0;
    b->relaxedConstraint = 0;
    return 0;
}

int InitControllerBkt(LoadSave* o) {
    auto* b = As<ControllerBkt>(o);
    b->max = Inf;
    b->overCost = 10000.0;
    b->underCost = 10000.0;
    b->relaxedConstraint = 0;
    return 0;
}

// Monitor penalties start at the limit, where the Controller's start at 10000.
int InitMonitorBkt(LoadSave* o) {
    auto* b = As<MonitorBkt>(o);
    b->max = Inf;
    b->underCost = Inf;
    b->overCost = Inf;
    b->relaxedConstraint = 0;
    return 0;
}

int InitPromotionBkt(LoadSave* o) {
    auto* b = As<PromotionBkt>(o);
    b->minSales = 0;
    b->baseDemand = 0;
    b->maxDemand = Inf;
    // Both prices start at 100, which agrees with the starting currency rate of 1.
    b->price = 100.0;
    b->priceInCurrency = 100.0;
    b->salesPerPromotion = 1.0;
    return 0;
}

int InitDelayBkt(LoadSave* o) {
    As<DelayBkt>(o)->relaxedConstraint = 0;
    return 0;
}

int InitBatchBkt(LoadSave* o) {
    auto* b = As<BatchBkt>(o);
    b->lastRun = -1;
    b->lastBatches = -1;
    b->relaxedConstraint = 0;
    return 0;
}

int InitLimiterBkt(LoadSave* o) {
    auto* b = As<LimiterBkt>(o);
    LSSetString(&b->lastCommodities, "Invalid");
    b->maxOutputs = Inf;
    return 0;
}

int InitBlockBkt(LoadSave* o) {
    auto* b = As<BlockBkt>(o);
    b->srcCanChange = 1;
    b->singleSrc = 0;
    LSSetString(&b->lastSource, Translated("None").c_str());
    b->open = 2;  // Ignore
    b->openStatusFrozen = 0;
    b->fixedCost = 0;
    return 0;
}

// BlenderBkt (24) and SeparatorBkt (93), the buckets of the two node types.
int InitNodeBlendBkt(LoadSave* o) {
    // The two node types have separate bucket records, so the class id must choose the cast before
    // a member is written.
    if (o->classId == ClassSeparatorBkt) {
        As<SeparatorBkt>(o)->relaxedConstraint = 0;
        As<SeparatorBkt>(o)->totalParts = 100.0;
    } else {
        As<BlenderBkt>(o)->relaxedConstraint = 0;
        As<BlenderBkt>(o)->totalParts = 100.0;
    }
    return 0;
}

// The buckets of the Blender and Separator attach links (34, 38).
int InitLinkBlendBkt(LoadSave* o) {
    auto* b = As<BlenderLinkBkt>(o);
    // Equal to the 100 total parts of the node bucket, so a single link may start out supplying
    // the whole mix.
    b->maxParts = 100.0;
    b->minParts = 0;
    b->underCost = Inf;
    b->overCost = Inf;
    b->commodityFlow = 0;
    return 0;
}

// Sets only the bounds and the relaxed flag; no cost or penalty is given a starting value here.
int InitArcBkt(LoadSave* o) {
    auto* b = As<ArcBkt>(o);
    b->max = Inf;
    b->min = 0;
    b->relaxedConstraint = 0;
    return 0;
}

int InitPALinkBkt(LoadSave* o) {
    As<PALinkBkt>(o)->quantityRate = 1.0;
    return 0;
}

int InitCurrencyBkt(LoadSave* o) {
    // A rate of 1 makes both sides of a currency pair equal. The storage cost coupling divides by
    // the rate, so 0 would not be a usable start.
    As<CurrencyBkt>(o)->rate = 1.0;
    return 0;
}

int InitRiskStrategy(LoadSave* o) {
    auto* r = As<RiskStrategy>(o);
    r->name = r->description = r->text3 = nullptr;
    // Multiple 1 and addition 0 are the neutral values of a multiplication and an addition.
    r->riskMultiple = 1.0;
    r->riskAddition = 0;
    return 0;
}

int InitMapLegendKey(LoadSave* o) {
    auto* k = As<MapLegendKey>(o);
    k->mapSymbol = 5;
    k->description = nullptr;
    k->mapNodeColor = nullptr;
    return 0;
}

int InitMatchChange(LoadSave* o) {
    auto* m = As<MatchChange>(o);
    m->name = nullptr;
    m->matchRecord = m->changeRecord = nullptr;
    return 0;
}

int InitScript(LoadSave* o) {
    As<Script>(o)->text = nullptr;
    As<Script>(o)->sequence = 0;
    return 0;
}

int InitNodeRowDef(LoadSave* o) {
    As<NodeRowDef>(o)->defCount = 0;
    return 0;
}

int InitNodeFieldDef(LoadSave* o) {
    auto* d = As<NodeFieldDef>(o);
    d->name = nullptr;
    d->type = 0;
    d->isNew = 1;
    return 0;
}

int InitCAMdata(LoadSave* o) {
    auto* c = As<CAMdata>(o);
    c->name = nullptr;
    c->maxOpenings = c->maxClosings = 0;
    return 0;
}

// The map position and zoom start with the same numbers as in InitRoot. The view then gets one
// skeleton for each period the model has at this moment.
int InitView(LoadSave* o) {
    auto* v = As<View>(o);
    v->displayOptions = 0x100000;
    v->scale = 1.0;
    v->mapZoom = 1.0;
    v->mapScrollX = 0;
    v->mapScrollY = 1.0;
    v->xCorner = v->yCorner = 0;
    v->mapPanX = -500.0;
    v->mapPanY = 500.0;
    LSSetString(&v->mapFile, nullptr);
    v->isViewInMapMode = 0;
    Root* root = CurrentModelRoot();
    // Each skeleton goes to the tail, so they follow the period list.
    for (Period* p = root ? root->firstPeriod : nullptr; p; p = As<Period>(p->base.base.base.next)) {
        auto* s = reinterpret_cast<PSkeleton*>(LSCreateObj(LSTable(), ClassPSkeleton));
        s->period = p;
        // The ignore flag is copied once, at creation; this body sets up nothing that carries
        // later changes of the period over.
        s->ignore = p->ignore;
        // The link back to the old tail must be taken before skeletonLast moves on. With an empty
        // list the tail is null and the skeleton becomes the first one.
        s->base.prev = reinterpret_cast<LoadSave*>(v->skeletonLast);
        if (v->skeletonLast) v->skeletonLast->base.next = &s->base.base;
        else v->skeletonFirst = s;
        v->skeletonLast = s;
    }
    // The old text is cleared through the setter first, because the next line overwrites the
    // pointer directly.
    LSSetString(&v->fieldVisibility, nullptr);
    v->fieldVisibility = NewFieldFlagString();
    return 0;
}

// Takes over the model's solve settings and builds its own list of sets, so the configuration
// holds its own copy of each set's name and opening limits.
int InitSolveCfg(LoadSave* o) {
    auto* cfg = As<SolveCfg>(o);
    Root* root = CurrentModelRoot();
    // Without a current model there is nothing to copy, and the settings and set list are left
    // untouched.
    if (!root) return 0;
    // The structure assignment overwrites every member, so the configuration's own first word is
    // saved here and put back afterwards.
    const uint32_t first = cfg->settings.firstWord;
    cfg->settings = root->solve;
    cfg->settings.firstWord = first;
    // A copy of each structural set that is the CAM Set of a rationalized block, with its targets.
    for (Set* s = root->setFirst; s; s = As<Set>(s->base.base.next)) {
        if (s->kind != StructuralSet) continue;
        bool camOfRationalized = false;
        // The lambda captures nothing, so the result travels through the context pointer. One
        // rationalized block among the members is enough to set it.
        ForEachSetMember(root->topGraph, s, [](void* ctx, void* member) {
            auto* obj = static_cast<LoadSave*>(member);
            // A set can hold members of other classes, so the class id is tested before the cast
            // to Block.
            if (obj->classId == ClassBlock && reinterpret_cast<Block*>(obj)->rationalize) *static_cast<bool*>(ctx) = true;
            return 0;
        }, &camOfRationalized);
        if (!camOfRationalized) continue;
        auto* copy = reinterpret_cast<Set*>(LSCreateObj(LSTable(), ClassSet));
        copy->kind = s->kind;
        copy->name = LSCopyString(s->name);
        copy->target = s->target;
        // The copy does not take over the source set's classId.
        copy->classId = -1;
        // The opening and closing limits are duplicated record by record, in the same order, since
        // each new record goes to the tail.
        for (CAMdata* c = s->camFirst; c; c = As<CAMdata>(c->base.next)) {
            auto* d = reinterpret_cast<CAMdata*>(LSCreateObj(LSTable(), ClassCAMdata));
            d->name = c->name ? LSCopyString(c->name) : nullptr;
            d->maxOpenings = c->maxOpenings;
            d->maxClosings = c->maxClosings;
            // The same tail insertion as for the view's skeletons: link back first, then forward
            // from the old tail or as first, and move the tail last.
            d->base.prev = reinterpret_cast<LoadSave*>(copy->camLast);
            if (copy->camLast) copy->camLast->base.next = &d->base.base;
            else copy->camFirst = d;
            copy->camLast = d;
        }
        // The set joins the configuration's list only after its limits are complete.
        copy->base.base.prev = reinterpret_cast<LoadSave*>(cfg->setLast);
        if (cfg->setLast) cfg->setLast->base.base.next = &copy->base.base.base;
        else cfg->setFirst = copy;
        cfg->setLast = copy;
    }
    return 0;
}

// Builds a complete, usable model: the root's own values, then the graph with its standard sets,
// one period, the solve settings, the reserved commodities and the block tree. Lists for
// currencies, risk strategies, legend keys and views start empty.
int InitRoot(LoadSave* o) {
    auto* r = As<Root>(o);
    r->scale = 1.0;
    r->mapZoom = 1.0;
    r->mapScrollX = 0;
    r->mapScrollY = 1.0;
    r->mapPanX = -500.0;
    r->mapPanY = 500.0;
    LSSetString(&r->mapFile, nullptr);
    // Costs start at the limit, so the first real result compares lower.
    r->totalCost = Inf;
    r->penaltyCost = 0;
    r->realCost = Inf;
    LSSetString(&r->demandPlanName, nullptr);
    LSSetString(&r->supplyPlanName, nullptr);
    LSSetString(&r->planId, nullptr);
    r->localPublish = 1;
    r->publishDefinedUOM = 1;
    r->showProfit = 0;
    r->updatePerImport = 0;
    r->useRACForRevenue = 0;
    r->skipVerification = 0;

    LSSetString(&r->storageNodeType, "storage");
    LSSetString(&r->demandSeries, "Baseline");
    LSSetString(&r->safetyStockSeries, "Baseline");

    r->lastTotalCost = r->lastPenaltyCost = r->lastRealCost = 0;
    // Clears a whole run of result members by position. Moving a member into or out of this range
    // in Root changes what is reset.
    ZeroDoubles(r, offsetof(Root, maxBoundInfeasibility), offsetof(Root, kappa));
    r->solveResUpdFreq = 1;
    ZeroDoubles(r, offsetof(Root, arcCost), offsetof(Root, sepalinkPenalty));
    r->bestTotalCost = Inf;
    r->bestPenaltyCost = 0;
    r->bestRealCost = Inf;
    LSSetString(&r->lastSolved, nullptr);
    r->setIndex = nullptr;
    r->commodityIndex = nullptr;

    // The graph is created before the standard sets, which are set up for a root that already has
    // one.
    r->topGraph = reinterpret_cast<Graph*>(CreateObject(ClassGraph));
    CreateStandardSets(r);

    r->periodSize = 3;
    LSSetString(&r->horizonEndDate, "Period_End");
    LSSetString(&r->appServerURL, "undefined");

    auto* period = reinterpret_cast<Period*>(CreateObject(ClassPeriod));
    period->base.owner = o;
    // The hook is optional, so its presence is tested before the call. For kind 2 the period name
    // stays untranslated.
    const bool reportQuery = CreateHooks().fileKind && CreateHooks().fileKind() == 2;
    period->name = LSCopyString(reportQuery ? "Period_1" : Translated("Period_1").c_str());
    // The only period is first, last and current at once, which agrees with the count of 1 and
    // index 0.
    r->firstPeriod = r->lastPeriod = r->currentPeriod = period;
    r->periodCount = 1;
    r->currentPeriodIndex = 0;

    // Runs before the solve and mip values below are assigned, so anything the hook writes to
    // those fields is replaced.
    if (CreateHooks().initRootSolverParams) CreateHooks().initRootSolverParams(r);

    r->precision = static_cast<int32_t>(GetPrecision());
    r->currencyPrecision = static_cast<int32_t>(GetCurrencyPrecision());
    r->fontIndex = 0;
    r->solveHeader.classId = 0;
    r->solveHeader.walk = 0;
    r->solveHeader.walkLink = nullptr;

    SolveSettings& s = r->solve;
    // Resets the whole structure, so members not named below have a defined value. It must stay
    // ahead of the assignments, or it would erase them.
    s = SolveSettings{};
    s.singleSource = 2;
    s.minRunLenResolveFrequency = 5;
    s.batchResolveFrequency = 5;
    s.limiterPeriods = 1;
    s.minRunLenPeriods = 1;
    s.batchPeriods = 1;
    s.minRunTuneStopThreshold = 100.0;
    s.batchTuneStopThreshold = 100.0;
    s.minRunLenTuneTries = 99999;
    s.batchSizeTuneTries = 99999;
    s.initialSolverAlgorithm = 1;
    s.capManLP = 5;
    s.singleSourcePeriods = 1;
    s.singleSourceRVResolveFrequency = 100;
    s.singleSourceBBUpperBound = 1e8;
    s.singleSourceBBPerc = 5.0;
    s.singleSourceBBAbsl = 1000.0;
    s.ssLP = 1;
    s.limLP = 1;
    s.mrlLP = 1;
    s.batLP = 1;
    s.lsLP = 1;
    s.useIISFinder = 1;
    s.lastSolverAlgorithm = 1;
    s.riskCostModel = 1;

    r->mipTolerance = 0.1;
    r->mipConserveMemory = 0;
    r->mipEmphasis = 0;
    r->mipVarSelection = 0;
    r->mipKappaStats = 0;
    r->mipInHeur = 1;
    r->mipNodeFileInd = 1;
    r->mipTreLim = 50000.0;
    // The solver's infinity is the same number as the open bounds of the buckets, so the two
    // agree.
    r->mipInfinity = Inf;
    ZeroDoubles(r, offsetof(Root, kappaStable), offsetof(Root, kappaAttention));

    CreateReservedCommodities(r);
    CreateAllocatedCommodity(r);

    r->blockTree = reinterpret_cast<BlockTree*>(CreateObject(ClassBlockTree));
    r->associationIndex = SkipListCreate();

    // Once this is set, InitArc takes the currency from the root and skips its translation.
    LSSetString(&r->baseCurrency, Translated("Default").c_str());
    r->currencyFirst = r->currencyLast = nullptr;
    r->riskFirst = r->riskLast = nullptr;
    LSSetString(&r->dateFormat, "%Y%m%d");
    r->currencyModel = 0;
    r->legendFirst = r->legendLast = nullptr;
    r->mapLegendXPosition = r->mapLegendYPosition = 0;
    // Full red, green and blue give a white legend.
    r->mapLegendRed = r->mapLegendGreen = r->mapLegendBlue = 255.0;
    r->viewFirst = r->viewLast = nullptr;

    r->displayOptions = 0x100000;
    r->displayOptions2 = 0;
    r->zeroCutoff = 1e-5;
    return 0;
}
