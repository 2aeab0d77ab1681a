// Per-class solution copy-back (class method 10): each node and arc class takes the values of its
// LP columns and rows and writes them into its buckets' result fields, storing a value only when
// it moved by at least 1e-8, and marks the buckets whose results changed.
#include <cmath>
#include <string>

#include "console/log.h"
#include "kernel/arcs.h"
#include "kernel/classids.h"
#include "kernel/computed.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "kernel/modelroot.h"
#include "kernel/uom.h"
#include "solver/baseline.h"
#include "solver/lpsolver.h"
#include "solver/matgen.h"
#include "solver/solution.h"
#include "solver/solveobjects.h"

namespace {

// Moves LP results into the model: each class function reads columns, reduced costs or row duals
// from SolutionArrays and writes them to the matching bucket fields. InstallCopySolutionMethods
// puts these functions into the class table, so control arrives per object through that slot.
// Apart from the limiter, they hand a per-bucket lambda to CopyFrame, which walks the bucket list
// and turns the lambda's result into flags. Inside a lambda the main value is stored before the
// opportunity is worked out, because the opportunity rule reads the stored field. Functions that
// also need arc or link buckets count the lambda calls to know the period position.
constexpr double kChange = 1e-8;

// The change test: stores v when it differs from the field by at least 1e-8 (NaN on either side
// counts as a difference); true when stored.
bool Store(double& field, double v) {
    // A smaller move leaves the old value in place: with the field at 5.0 and v at 5.000000001 the
    // difference is 1e-9, so the field stays 5.0 and the result is false. Two equal infinities
    // subtract to NaN and are therefore reported as a change.
    const double d = std::fabs(field - v);
    if (!(d < kChange)) {
        field = v;
        return true;
    }
    return false;
}

// Turns slightly negative solver values such as -1e-12 into 0. NaN fails the comparison and
// becomes 0 too.
double Clamp(double v) { return v >= 0.0 ? v : 0.0; }

// While a restricted solve runs, buckets without the restricted flag are excluded. Callers then
// leave the main result field alone, just as they do for a fixed bucket, so its earlier value
// survives the copy.
bool Excluded(const Bucket* b) { return IsRestrictedSolveRunning() && !(b->base.flags & ObjFlagRestricted); }
bool Free(const Bucket* b, uint8_t fix) { return !fix && !Excluded(b); }

// The opportunity rule: 0 for a free bucket at a lower limit of 0, else the reduced cost.
double Opportunity(bool free, double value, double lower, double dj) {
    // The tests are exact. Free with value 0, lower limit 0 and reduced cost 3.5 gives 0; free
    // with value 2 at lower limit 2 gives 3.5. A bucket that is not free gets the reduced cost
    // even at 0.
    return free && value == lower && lower == 0.0 ? 0.0 : dj;
}

const char* DemandSeries() { return CurrentDemandSeries(nullptr); }

// The common frame: clears the object's bits, runs copy on every bucket and marks the bucket by
// whether copy reported a counted change.
template <typename B, typename Fn>
int CopyFrame(LoadSave* object, Fn copy) {
    // B must be the bucket type of the object's class and must begin with the Bucket part, since
    // the list nodes are simply reinterpreted. The object's own bits are only cleared here; a
    // changed bucket does not set them again.
    auto* e = reinterpret_cast<Element*>(object);
    e->flags &= ~(ObjFlagChanged | ObjFlagChangedBySolve);
    for (Bucket* b = FirstBucketOf(object); b; b = NextBucket(b)) {
        b->base.flags &= ~(ObjFlagChanged | ObjFlagChangedBySolve);
        // A counted change drops the marked bit and sets selected and changed-by-solve. Without
        // one, selected is cleared but the marked bit keeps whatever state it had.
        if (copy(*reinterpret_cast<B*>(b))) {
            b->base.flags &= ~ObjFlagMarked;
            b->base.flags |= ObjFlagSelected | ObjFlagChangedBySolve;
        } else {
            b->base.flags &= ~(ObjFlagSelected | ObjFlagChangedBySolve);
        }
    }
    return 0;
}

int CopySupply(LoadSave* o, SolutionArrays* s) {
    return CopyFrame<SupplyBkt>(o, [s](SupplyBkt& b) {
        // Only the used amount depends on the bucket being free; storage is copied for fixed and
        // excluded buckets as well. The calls are joined with |= rather than ||, which would skip
        // the second Store once the first had reported a change.
        const bool free = Free(&b.base, b.fix);
        bool changed = false;
        if (free) changed |= Store(b.used, Clamp(s->X(b.iFlowV)));
        changed |= Store(b.storage, Clamp(s->X(b.iStorageV)));
        // Plain assignment: a new opportunity value alone does not make the bucket count as
        // changed. A relaxed constraint is treated as having a lower limit of 0.
        b.opportunity = Opportunity(free, b.used, b.relaxedConstraint ? 0.0 : b.min, s->Dj(b.iAmountV));
        return changed;
    });
}

int CopyDemand(LoadSave* o, SolutionArrays* s) {
    // Read once per object and captured by reference, which is sound because CopyFrame finishes
    // before this function returns.
    const std::string series = DemandSeries();
    return CopyFrame<DemandBkt>(o, [s, &series](DemandBkt& b) {
        const bool free = Free(&b.base, b.fix);
        bool changed = false;
        if (free) changed |= Store(b.satisfied, Clamp(s->X(b.iFlowV)));
        changed |= Store(b.storage, Clamp(s->X(b.iStorageV)));
        // The lower limit for the opportunity follows the demand series in use; any other series
        // name falls back to the bucket's minimum.
        const double d = series == "Demand 1" ? b.demand1 : series == "Demand 2" ? b.demand2 : b.min;
        b.opportunity = Opportunity(free, b.satisfied, d, s->Dj(b.iAmountV));
        return changed;
    });
}

int CopyMachine(LoadSave* o, SolutionArrays* s) {
    return CopyFrame<MachineBkt>(o, [s](MachineBkt& b) {
        const bool free = Free(&b.base, b.fix);
        // The short-circuit matters here: for a bucket that is not free, Store is not called and
        // the field stays untouched.
        const bool changed = free && Store(b.used, Clamp(s->X(b.iFlowV)));
        b.opportunity = Opportunity(free, b.used, b.relaxedConstraint ? 0.0 : b.min, s->Dj(b.iAmountV));
        return changed;
    });
}

int CopyMonitor(LoadSave* o, SolutionArrays* s) {
    return CopyFrame<MonitorBkt>(o, [s](MonitorBkt& b) {
        const bool free = Free(&b.base, b.fix);
        const bool changed = free && Store(b.amount, Clamp(s->X(b.iFlowV)));
        // The reduced cost is read from the flow column, the same one that supplied the amount,
        // whereas supply and machine buckets use their amount column.
        b.opportunity = Opportunity(free, b.amount, b.relaxedConstraint ? 0.0 : b.min, s->Dj(b.iFlowV));
        return changed;
    });
}

// The flows of the arcs entering the controller at its input links, before its own bucket.
void CopyControllerArcFlows(Node* node, int32_t position, SolutionArrays* s) {
    // Visits input links only and, for each, the arcs that end on that very link, so an arc is
    // matched through its toLink rather than by node alone.
    ForEachAttachLinkOf(node, [&](AttachLink* l) {
        if (!l->attach || l->attach->direction != 1) return;
        for (Arc* a = node->inFirst; a; a = a->inNext) {
            if (a->toLink != l) continue;
            auto* ab = reinterpret_cast<ArcBkt*>(OwnerBucketAt(&a->base.base.base, position));
            if (!ab) continue;
            double g = 1.0;
            if (a->uom && node->uom && std::string(a->uom) == node->uom)
                g = UOMManager::instance()->conversionFactor(a->commodity, a->uom);
            // A zero factor would make the division below fail, so it counts as 1. With a column
            // value of 50 and a factor of 10 the arc's flow becomes 5.
            if (g == 0.0) g = 1.0;
            const double v = Clamp(s->X(ab->iFlowV)) / g;
            // Same threshold as Store, but the outcome is not reported: a moved arc flow does not
            // mark the controller's bucket, and the arc bucket's flags are not touched.
            if (!(std::fabs(ab->flow - v) < kChange)) ab->flow = v;
        }
    });
}

int CopyController(LoadSave* o, SolutionArrays* s) {
    auto* node = reinterpret_cast<Node*>(o);
    int32_t position = 0;
    return CopyFrame<ControllerBkt>(o, [s, node, &position](ControllerBkt& b) {
        // CopyFrame calls the lambda once per bucket in list order, so the counter equals the
        // bucket's index. It has to advance on every call, free or not, or later buckets would be
        // paired with arc buckets of the wrong position.
        CopyControllerArcFlows(node, position++, s);
        const bool free = Free(&b.base, b.fix);
        const bool changed = free && Store(b.aggregatedFlow, Clamp(s->X(b.iFlowV)));
        b.opportunity = Opportunity(free, b.aggregatedFlow, b.relaxedConstraint ? 0.0 : b.min, s->Dj(b.iAmountV));
        return changed;
    });
}

int CopyPromotion(LoadSave* o, SolutionArrays* s) {
    return CopyFrame<PromotionBkt>(o, [s](PromotionBkt& b) {
        bool changed = false;
        if (Free(&b.base, b.fix)) changed |= Store(b.salesPlanned, Clamp(s->X(b.iDemandV)));
        // Spending is copied even when the sales figure is held by a fix or a restricted solve.
        changed |= Store(b.promotionSpending, Clamp(s->X(b.iPromoV)));
        return changed;
    });
}

int CopyStock(LoadSave* o, SolutionArrays* s) {
    return CopyFrame<StockBkt>(o, [s](StockBkt& b) {
        // Supply and demand sides carry separate fixes, so one side can be copied while the other
        // keeps its value. A restricted solve that excludes the bucket blocks both.
        const bool supFree = Free(&b.base, b.supFix);
        const bool demFree = Free(&b.base, b.demFix);
        bool changed = false;
        if (supFree) changed |= Store(b.supUsed, Clamp(s->X(b.iFlowVs)));
        if (demFree) changed |= Store(b.demSatisfied, Clamp(s->X(b.iFlowVd)));
        changed |= Store(b.storage, Clamp(s->X(b.iStorageVd)));
        b.supplyOpportunity = Opportunity(supFree, b.supUsed, b.minimumSupply, s->Dj(b.iAmountVs));
        b.demandOpportunity = Opportunity(demFree, b.demSatisfied, b.minimumDemand, s->Dj(b.iAmountVd));
        return changed;
    });
}

int CopyDelay(LoadSave* o, SolutionArrays* s) {
    // No fix or restricted test applies here; the amount is copied on every run.
    return CopyFrame<DelayBkt>(o, [s](DelayBkt& b) { return Store(b.amount, Clamp(s->X(b.iForNextV))); });
}

// The storage opportunity rule over one bucket's own rows and columns.
template <typename B>
double StorageOpportunity(const B& b, const SolutionArrays* s) {
    // The first matching case wins. Any overstock takes the dual of the maximum row, and shortages
    // are not looked at.
    if (s->X(b.iStorageOverV) > 0.0) return s->Pi(b.iMaxC);
    if (s->X(b.iStorageUnderV) > 0.0 || s->X(b.iSafetyUnderV) > 0.0) {
        const double mn = s->Pi(b.iMinC), sf = s->Pi(b.iSafetyUnderC);
        // The dual with the larger magnitude is taken with its sign: -3 on the minimum row and 2
        // on the safety row give -3. On a tie the safety row's dual is used.
        return std::fabs(mn) > std::fabs(sf) ? mn : sf;
    }
    return 0.0;
}

int CopyStorage(LoadSave* o, SolutionArrays* s) {
    return CopyFrame<StorageBkt>(o, [s](StorageBkt& b) {
        // Unlike the flow classes, storage classes do not clamp, so a negative column value
        // reaches the field. Their opportunity goes through Store and does count as a change.
        bool changed = Store(b.storage, s->X(b.iStorageV));
        changed |= Store(b.opportunity, StorageOpportunity(b, s));
        return changed;
    });
}

int CopyStorageDemand(LoadSave* o, SolutionArrays* s) {
    return CopyFrame<StorageDemandBkt>(o, [s](StorageDemandBkt& b) {
        bool changed = Store(b.base.storage, s->X(b.base.iStorageV));
        changed |= Store(b.base.opportunity, StorageOpportunity(b.base, s));
        changed |= Store(b.backorder, s->X(b.iBackorderV));
        changed |= Store(b.satisfied, s->X(b.iDemandFlowV));
        return changed;
    });
}

int CopyStorageCover(LoadSave* o, SolutionArrays* s) {
    return CopyFrame<StorageCoverBkt>(o, [s](StorageCoverBkt& b) {
        bool changed = Store(b.storage, s->X(b.iStorageV));
        changed |= Store(b.backorder, s->X(b.iBackorderV));
        changed |= Store(b.opportunity, StorageOpportunity(b, s));
        return changed;
    });
}

int CopyStorageCoverLocal(LoadSave* o, SolutionArrays* s) {
    return CopyFrame<StorageCoverLocalBkt>(o, [s](StorageCoverLocalBkt& b) {
        // This class has no opportunity copied; only storage and backorder can mark its buckets.
        bool changed = Store(b.storage, s->X(b.iStorageV));
        changed |= Store(b.backorder, s->X(b.iBackorderV));
        return changed;
    });
}

bool IsStorageNode(const LoadSave* n) {
    return n && (n->classId == ClassStorage || n->classId == ClassStorageDemand || n->classId == ClassStorageCover ||
                 n->classId == ClassStorageCoverLocal);
}

Commodity* CopybackLinkCommodity(Node* n) {
    // Only the first attach link is consulted. A null node, a node without links or a link without
    // an attachment gives null.
    return n && n->attachFirst && n->attachFirst->attach ? n->attachFirst->attach->commodity : nullptr;
}

// The arc's conversion factor F, with the replacement of the reserved "-Storage Level" commodity.
double ArcFactor(Arc* arc) {
    Commodity* commodity = arc->commodity;
    std::string unit = arc->uom ? arc->uom : "";
    if (commodity && commodity->name && std::string(commodity->name) == "-Storage Level") {
        Node* from = GetArcFromNode(arc);
        Node* to = GetArcToNode(arc);
        // Leaving a storage node, the arc takes the commodity of that node's first link but keeps
        // its own unit.
        if (IsStorageNode(&from->base.base.base) && to && from->attachFirst) {
            commodity = CopybackLinkCommodity(from);
        } else if (to && to->base.base.base.classId == ClassMonitor && from) {
            // Towards a monitor the commodity comes from the arcs entering the from-node: the
            // first one found is used together with that arc's unit. If a later arc yields a
            // different commodity, the conflict is logged and the search stops, with the first one
            // still in force.
            Commodity* found = nullptr;
            for (Arc* in = from->inFirst; in; in = in->inNext) {
                Commodity* c = CopybackLinkCommodity(GetArcFromNode(in));
                if (!found) {
                    found = c;
                    unit = in->uom ? in->uom : "";
                } else if (c != found) {
                    LogPrintf("*** Reserved commodity -StorageLevel can not be monitored indirectly from different "
                              "items!");
                    LogPrintf("*** Check network construction at node %s.", from->name ? from->name : "");
                    break;
                }
            }
            if (found) commodity = found;
        }
    }
    const double f = UOMManager::instance()->conversionFactor(commodity, unit);
    // CopyArc divides by this result, so a zero factor is replaced by 1.
    return f != 0.0 ? f : 1.0;
}

int CopyArc(LoadSave* o, SolutionArrays* s) {
    // Worked out once per arc, since it does not vary by bucket; this also keeps the conflict
    // message above from being logged for each period. A column value of 120 with a factor of 12
    // is stored as a flow of 10.
    const double f = ArcFactor(reinterpret_cast<Arc*>(o));
    return CopyFrame<ArcBkt>(o, [s, f](ArcBkt& b) {
        const bool free = Free(&b.base, b.fix);
        const bool changed = free && Store(b.flow, Clamp(s->X(b.iFlowV)) / f);
        b.opportunity = Opportunity(free, b.flow, b.relaxedConstraint ? 0.0 : b.min, s->Dj(b.iFlowV));
        return changed;
    });
}

// Half-up rounding of a batch count (0 at or below 0).
double RoundBatches(double x) {
    // Written as a negated test so that NaN also gives 0. Above 0, 2.5 becomes 3 and 2.49 becomes
    // 2.
    if (!(x > 0.0)) return 0.0;
    const double whole = std::floor(x);
    return x - whole >= 0.5 ? whole + 1.0 : whole;
}

int CopyBatch(LoadSave* o, SolutionArrays* s) {
    Root* root = CurrentModelRoot();
    const SolveSettings* cfg = root ? &root->solve : nullptr;
    // Stays 0 unless the solve used the MIP algorithm and an LP environment exists. With 0, a
    // positive flow over a positive batch size is never cut to zero below.
    double tolerance = 0.0;
    if (s->algorithm == AlgMip && GetLPEnvironment())
        GetLPEnvironment()->getDblParam(2010, &tolerance);
    return CopyFrame<BatchBkt>(o, [s, cfg, tolerance](BatchBkt& b) {
        bool changed = false;
        if (Free(&b.base, b.fix)) changed |= Store(b.flow, s->X(b.iFlowV));
        if (cfg && cfg->batchMode != 0) changed |= Store(b.setup, s->X(b.iSetupV));
        // Batch and run counts are integer results, so they are handled only after a MIP solve and
        // with settings at hand.
        if (s->algorithm != AlgMip || !cfg) return changed;
        auto batches = [&]() {
            // The cast truncates; the small addition keeps a whole number from slipping to the one
            // below.
            const int32_t n = static_cast<int32_t>(RoundBatches(s->X(b.iBatchV)) + 1e-7);
            if (n != b.lastBatches) {
                b.lastBatches = n;
                changed = true;
            }
            // Drops a flow that is a negligible share of a batch: flow 0.0004 with batch size 100
            // is 0.000004 of a batch, so a tolerance of 0.00001 sets it to 0. The positive-flow
            // and non-zero-size tests come first to keep the division valid.
            if (b.flow > 0.0 && b.batchSize != 0.0 && tolerance >= b.flow / b.batchSize) changed |= Store(b.flow, 0.0);
        };
        if (cfg->batchMode != 0 && cfg->batLP == 5 && b.iBatchV >= 0) batches();
        if (cfg->minRunLenMode != 0 && cfg->mrlLP == 5 && b.iMinRunLengthV >= 0) {
            // May be the second call for the same bucket. That is harmless: the count already
            // matches lastBatches and a flow already set to 0 fails the positive test.
            batches();
            const int32_t run = s->X(b.iMinRunLengthV) > 0.0 ? 1 : 0;
            if (run != b.lastRun) {
                b.lastRun = run;
                changed = true;
            }
        }
        return changed;
    });
}

// Sum of the clamped flows of the arcs on the given list at a period position, each times ratio.
template <typename Ratio>
double SumArcFlows(Arc* first, bool incoming, int32_t position, const SolutionArrays* s, AttachLink* onLink,
                   Ratio ratio) {
    double sum = 0.0;
    for (Arc* a = first; a; a = incoming ? a->inNext : a->outNext) {
        // A null onLink sums the whole list; otherwise only arcs joined to that link count, by
        // their end for incoming and by their start for outgoing arcs.
        if (onLink && (incoming ? a->toLink : a->fromLink) != onLink) continue;
        auto* ab = reinterpret_cast<ArcBkt*>(OwnerBucketAt(&a->base.base.base, position));
        if (ab) sum += Clamp(s->X(ab->iFlowV)) * ratio(a);
    }
    return sum;
}

// Blender (incoming arcs, input links, "Out Flow:") and Separator (outgoing arcs, output links,
// "In Flow:") are mirror images.
template <typename B>
int CopyBlend(LoadSave* o, SolutionArrays* s, bool blender) {
    auto* node = reinterpret_cast<Node*>(o);
    Commodity* outCommodity = nullptr;
    bool hasOutLink = false;
    ForEachAttachLinkOf(node, [&](AttachLink* l) {
        const bool input = l->attach && l->attach->direction == 1;
        // The blender measures in its output commodity, the separator in its input commodity.
        if (blender ? !input : input) {
            hasOutLink = true;
            outCommodity = l->attach ? l->attach->commodity : nullptr;
        }
    });
    double k = 1.0;
    if (hasOutLink) k = UOMManager::instance()->conversionFactor(outCommodity, node->uom ? node->uom : "");
    int32_t position = 0;
    return CopyFrame<B>(o, [&](B& b) {
        // Fixes the bucket's index for this call, so the total and the link shares below are read
        // at the same period position.
        const int32_t pos = position++;
        const double total = SumArcFlows(blender ? node->inFirst : node->outFirst, blender, pos, s, nullptr,
                                         [](Arc*) { return 1.0; });
        // The blender flag and B must agree, as they do in the two wrappers below; otherwise the
        // bucket would be read with the wrong layout.
        double& value = blender ? reinterpret_cast<BlenderBkt&>(b).outFlow : reinterpret_cast<SeparatorBkt&>(b).inFlow;
        // Incoming columns of 30 and 50 with k at 4 give 20. With k at 0 the undivided total is
        // stored and the link shares are left as they were.
        const bool changed = Store(value, k != 0.0 ? total / k : total);
        if (k != 0.0) {
            ForEachAttachLinkOf(node, [&](AttachLink* l) {
                const bool input = l->attach && l->attach->direction == 1;
                if (blender ? !input : input) return;
                // The arc columns are in the commodity's base unit already (an arc's own Flow is the
                // column divided by its unit's factor), so the link's share is summed as the total is.
                const double t = SumArcFlows(blender ? node->inFirst : node->outFirst, blender, pos, s, l,
                                             [](Arc*) { return 1.0; });
                // Link shares are written directly and do not affect whether the bucket is
                // reported as changed.
                if (auto* lb = reinterpret_cast<BlenderLinkBkt*>(OwnerBucketAt(&l->base.base, pos)))
                    lb->commodityFlow = t / k;
            });
        }
        return changed;
    });
}

int CopyBlender(LoadSave* o, SolutionArrays* s) { return CopyBlend<BlenderBkt>(o, s, true); }
int CopySeparator(LoadSave* o, SolutionArrays* s) { return CopyBlend<SeparatorBkt>(o, s, false); }

int CopyLimiter(LoadSave* o, SolutionArrays*) {
    // No LP values belong to this class, so stale result flags are cleared on the object and its
    // buckets and none are set.
    reinterpret_cast<Element*>(o)->flags &= ~(ObjFlagChanged | ObjFlagChangedBySolve);
    ForEachBucketOf(o, [](Bucket* b) { b->base.flags &= ~(ObjFlagSelected | ObjFlagChanged | ObjFlagChangedBySolve); });
    return 0;
}

}  // namespace

// Class method 10 of every class that has one.
void InstallCopySolutionMethods() {
    struct Row {
        int32_t classId;
        VirtCopySolutionFn fn;
    };
    // Classes that share a function must share its bucket layout, because the function
    // reinterprets their buckets: the delta, crew and tool classes are read as MachineBkt.
    static const Row kRows[] = {
        {ClassSupply, CopySupply},
        {ClassDemand, CopyDemand},
        {ClassMachine, CopyMachine},
        {ClassMachineDelta, CopyMachine},
        {ClassCrew, CopyMachine},
        {ClassTool, CopyMachine},
        {ClassMonitor, CopyMonitor},
        {ClassController, CopyController},
        {ClassControllerSingle, CopyController},
        {ClassPromotion, CopyPromotion},
        {ClassStock, CopyStock},
        {ClassDelay, CopyDelay},
        {ClassStorage, CopyStorage},
        {ClassStorageDemand, CopyStorageDemand},
        {ClassStorageCover, CopyStorageCover},
        {ClassStorageCoverLocal, CopyStorageCoverLocal},
        {ClassArc, CopyArc},
        {ClassBatch, CopyBatch},
        {ClassBlender, CopyBlender},
        {ClassSeparator, CopySeparator},
        {ClassLimiter, CopyLimiter},
    };
    // The table holds a generic method pointer, so a caller has to cast the slot back to
    // VirtCopySolutionFn before calling it.
    for (const Row& r : kRows) LSSetMethod(LSTable(), r.classId, SlotCopySolution, reinterpret_cast<LSMethod>(r.fn));
}
