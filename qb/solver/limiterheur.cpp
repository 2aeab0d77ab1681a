// Limiter heuristics: a Limiter may use at most "Max Outputs" of its commodities in a period. The
// round-down keeps, period by period from the last, the outputs with the most flow and closes the
// rest; the dual descent closes every free output and reopens them one at a time by reduced cost.
// The outputs used are recorded in "lastCommodities" (":A:C"), which the "Use Old" pass replays.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include "kernel/arcs.h"
#include "kernel/classids.h"
#include "kernel/ls.h"
#include "solver/gen_families_int.h"
#include "solver/heuristics.h"
#include "solver/heuristics_int.h"
#include "solver/lpsolver.h"
#include "solver/matgen.h"

using namespace heur;

namespace {

// Stored in lastCommodities when a record no longer fits its limiter, so an unusable record can be
// told from an empty one, which means no output was used.
constexpr const char* kInvalid = "Invalid";

// The heuristics look up the limiters' and their arcs' buckets period after period: the cursors
// step from the bucket found last instead of walking from the first one each time.
LimiterBkt* LimiterBucket(BucketCursors& buckets, Node* node, int32_t k) {
    return BucketAt<LimiterBkt>(buckets, node, k);
}
// A null record counts as invalid, but an empty string does not. With limiterMode 2 both
// heuristics skip a limiter whose record is valid, so this test decides which limiters they work
// on.
bool IsInvalid(const LimiterBkt* b) { return !b->lastCommodities || std::strcmp(b->lastCommodities, kInvalid) == 0; }

// The lambda captures nothing because the walker takes a plain function and a context pointer; the
// vector travels through that pointer.
std::vector<Arc*> ArcsOf(AttachLink* link) {
    std::vector<Arc*> arcs;
    ForEachArcThroughAttachPoint(
        link, [](void* context, Arc* arc) { static_cast<std::vector<Arc*>*>(context)->push_back(arc); }, &arcs);
    return arcs;
}

// A minimum forces an arc open only while its constraint is not relaxed. Both tests read the
// bucket's own data and not the LP bounds, so closing or reopening an output in the LP does not
// change their answers.
bool ForcedOpen(const ArcBkt* a) { return (a->relaxedConstraint != 1 && a->min > 0.0) || (a->fix && a->flow > 0.0); }
bool Closed(const ArcBkt* a) { return (a->fix && a->flow == 0.0) || (a->min == 0.0 && a->max == 0.0); }

// The attach point whose arcs stand for an input's output: the output of the same commodity, or
// the input itself when that output has no arc.
AttachLink* OutputFor(Node* node, AttachLink* input) {
    // The fallback matters to every caller: flows, classes and bounds then come from the input's
    // arcs, so a limiter without arcs on that output is still counted and limited.
    AttachLink* out = genfam::FirstOutputWithCommodity(node, genfam::LinkCommodity(input));
    return out && AttachPointHasArcs(out) ? out : input;
}

std::vector<AttachLink*> Inputs(Node* node) {
    std::vector<AttachLink*> inputs;
    for (AttachLink* l = node->attachFirst; l; l = genfam::NextLink(l))
        if (genfam::IsInput(l)) inputs.push_back(l);
    return inputs;
}

// Summed solution flow of the attach point's arcs in the period; 1e20 once an arc is forced.
double OutputFlow(BucketCursors& buckets, AttachLink* link, int32_t k) {
    // The value 1e20 ranks a forced output ahead of those with ordinary flow, so the round-down
    // closes it last, and RecordUsedOutputs counts it as used whatever its solution flow.
    double sum = 0.0;
    for (Arc* arc : ArcsOf(link)) {
        auto* a = BucketAt<ArcBkt>(buckets, arc, k);
        if (!a) continue;
        if ((a->fix && a->flow != 0.0) || (a->relaxedConstraint != 1 && a->min > 0.0)) return 1e20;
        sum += ValueOf(a->iFlowV);
    }
    return sum;
}

// Free outputs may be closed and reopened by the dual descent; MustStayOpen ones use up part of
// the maximum from the start; Other ones have no arc bucket in the period or only closed arcs, and
// are left alone.
enum class OutputClass { Free, MustStayOpen, Other };
OutputClass Classify(BucketCursors& buckets, AttachLink* link, int32_t k) {
    int arcs = 0, closed = 0;
    bool forced = false;
    for (Arc* arc : ArcsOf(link)) {
        auto* a = BucketAt<ArcBkt>(buckets, arc, k);
        if (!a) continue;
        ++arcs;
        if (Closed(a)) ++closed;
        if (ForcedOpen(a)) forced = true;
    }
    // Being closed throughout is tested before being forced. With three arcs, one fixed at 0, one
    // with an unrelaxed minimum of 5 and one unrestricted, closed is 1 of 3, so the output is not
    // Other, and the minimum makes it MustStayOpen.
    if (arcs == 0 || closed == arcs) return OutputClass::Other;
    return forced ? OutputClass::MustStayOpen : OutputClass::Free;
}

// Only the LP column bounds are changed here; ReopenOutput relies on the bucket's max to restore
// the upper one.
void CloseOutput(BucketCursors& buckets, AttachLink* link, int32_t k) {
    for (Arc* arc : ArcsOf(link))
        if (auto* a = BucketAt<ArcBkt>(buckets, arc, k)) SetBounds(a->iFlowV, 0.0, 0.0);
}

// The lower bound can be 0 because the descent passes only outputs classified Free, where no
// unrelaxed arc has a positive minimum. A relaxed arc ignores its max and gets 1e20.
void ReopenOutput(BucketCursors& buckets, AttachLink* link, int32_t k) {
    for (Arc* arc : ArcsOf(link))
        if (auto* a = BucketAt<ArcBkt>(buckets, arc, k))
            SetBounds(a->iFlowV, 0.0, a->relaxedConstraint == 1 ? 1e20 : a->max);
}

const char* CommodityName(AttachLink* link) {
    Commodity* c = genfam::LinkCommodity(link);
    return c && c->name ? c->name : "";
}

// Reads the current solution, so it must follow the solve whose decisions are to be kept. The
// input's commodity name is written, as ApplyOldLimiterDecisions compares input names. Flows of
// 12, 0 and 3 on A, B and C give ":A:C"; flows up to 0.0001 count as unused.
void RecordUsedOutputs(BucketCursors& buckets, Node* node, int32_t k) {
    LimiterBkt* b = LimiterBucket(buckets, node, k);
    if (!b) return;
    std::string text;
    for (AttachLink* in : Inputs(node))
        if (OutputFlow(buckets, OutputFor(node, in), k) > 0.0001) text += std::string(":") + CommodityName(in);
    LSSetString(&b->lastCommodities, text.c_str());
}

// Limiter nodes with a bucket (while a restricted solve runs, with a marked bucket).
std::vector<Node*> CollectLimiters(Root* root) {
    std::vector<Node*> list;
    for (Node* n : NodesOfClass(root, ClassLimiter)) {
        if (!n->firstBucket) continue;
        if (RestrictedSolveActive && !AnyBucketRestricted(n)) continue;
        list.push_back(n);
    }
    return list;
}

double TotalInflow(BucketCursors& buckets, Node* node, int32_t k) {
    struct Sum {
        BucketCursors& buckets;
        int32_t k;
        double total;
    } sum{buckets, k, 0.0};
    ForEachInArcThroughBlocks(
        node,
        [](void* context, Arc* arc) {
            auto* s = static_cast<Sum*>(context);
            auto* a = BucketAt<ArcBkt>(s->buckets, arc, s->k);
            // Once the total has reached 1e20 it stays there, so a limiter with a forced arc sorts
            // ahead of those with ordinary inflow.
            if (!a || s->total >= 1e20) return;
            if ((a->fix && a->flow != 0.0) || (a->relaxedConstraint != 1 && a->min > 0.0))
                s->total = 1e20;
            else
                s->total += ValueOf(a->iFlowV);
        },
        &sum);
    return sum.total;
}

const char* AttachName(AttachLink* l) { return l->attach && l->attach->name ? l->attach->name : ""; }

// The failure handling the two limiter heuristics share at their end.
void EndLimiter(SolvePhase* phase, Root* root) {
    EndPhase(UserEnd::Skip, root);
    GetSolveState().bestObjective = phase->lowerBound;
}

}  // namespace

void RecordLimiterDecisions(Root* root) {
    const std::vector<Node*> nodes = CollectLimiters(root);
    BucketCursors buckets;
    for (int32_t k = Periods(root) - 1; k >= 0; --k) {
        if (k >= root->solve.limiterPeriods) continue;
        for (Node* n : nodes) RecordUsedOutputs(buckets, n, k);
    }
}

// Each period works on the flows of the latest solve, so what was closed in later periods already
// shapes the choice in earlier ones. Limiters with the largest inflow go first. Closed outputs are
// not reopened within this pass.
void LimiterRoundDownMoveBkwd(SolvePhase* phase, Root* root) {
    SolveState& st = GetSolveState();
    EnterPhase(phase, root, "Limiter, RoundDownMoveBkwd", root->solve.limLP, StartBound::BestObjective);
    std::vector<Node*> nodes = CollectLimiters(root);
    const SolveSettings& s = root->solve;
    BucketCursors buckets;
    bool gaveUp = false;
    for (int32_t k = Periods(root) - 1; k >= 0 && !gaveUp; --k) {
        if (k >= s.limiterPeriods) continue;
        struct Entry {
            Node* node;
            double inflow;
        };
        std::vector<Entry> entries;
        // Inflows are taken once per period, before anything in it is closed, so the order of
        // limiters stays put even when a solve runs midway. The output flows below are read afresh
        // for each limiter.
        for (Node* n : nodes) entries.push_back({n, TotalInflow(buckets, n, k)});
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            if (std::fabs(a.inflow - b.inflow) >= 0.0001) return a.inflow > b.inflow;
            return CompareNames(a.node, b.node) > 0;
        });
        int32_t counter = 0;
        for (const Entry& e : entries) {
            LimiterBkt* b = LimiterBucket(buckets, e.node, k);
            if (!b || (!IsInvalid(b) && s.limiterMode == 2) || OutsideRestriction(b)) continue;
            struct Output {
                AttachLink* link;
                double flow;
            };
            std::vector<Output> outputs;
            for (AttachLink* in : Inputs(e.node)) {
                AttachLink* out = OutputFor(e.node, in);
                outputs.push_back({out, OutputFlow(buckets, out, k)});
            }
            // Also keeps an unset maximum of 1e20 from reaching the integer conversion below,
            // since no output count exceeds it.
            if (!(static_cast<double>(outputs.size()) > b->maxOutputs)) continue;
            std::stable_sort(outputs.begin(), outputs.end(), [](const Output& a, const Output& b) {
                if (std::fabs(a.flow - b.flow) >= 0.0001) return a.flow > b.flow;
                return std::strcmp(AttachName(a.link), AttachName(b.link)) > 0;
            });
            // A fractional maximum allows its whole part: with 2.5 and three outputs, 3 > 2.5
            // holds, keep is 2 and the output with the least flow is closed. A negative maximum
            // keeps none.
            const auto keep = static_cast<size_t>(std::max(0.0, std::trunc(b->maxOutputs)));
            for (size_t i = keep; i < outputs.size(); ++i) CloseOutput(buckets, outputs[i].link, k);
            // Only limiters that reached the closing step count, and the counter starts again in
            // each period. A frequency of 0 or less never matches, which leaves just the solve at
            // the period's end.
            if (++counter == s.limiterResolveFrequency) {
                counter = 0;
                SolveLP(root);
                if (st.failureStatus != SolveFailNone) {
                    st.lastObjective = 1e20;
                    gaveUp = true;
                    break;
                }
            }
        }
        if (gaveUp) break;
        SolveLP(root);
        if (st.failureStatus != SolveFailNone) {
            st.lastObjective = 1e20;
            gaveUp = true;
        }
    }
    if (MayRecordDecisions()) RecordLimiterDecisions(root);
    EndLimiter(phase, root);
}

// Every free output of all listed limiters and periods is closed first and the LP solved. Then
// each pass prices the closed outputs, reopens the single most promising one over the whole list
// and solves again, because one reopening changes the reduced costs of the others.
void LimiterDualDescent(SolvePhase* phase, Root* root) {
    SolveState& st = GetSolveState();
    EnterPhase(phase, root, "Limiter, Dual Descent", root->solve.limLP, StartBound::BestObjective);
    const SolveSettings& s = root->solve;
    BucketCursors buckets;
    struct Entry {
        Node* node;
        int32_t period;
        double value;
        AttachLink* chosen;
        int32_t open;
        std::vector<AttachLink*> reopened;   // still classify as free, but are open already
    };
    // A fractional maximum allows only its whole part: the entry is done once one more output
    // would exceed it.
    const auto full = [&buckets](const Entry& e) {
        return static_cast<double>(e.open) + 1.0 > LimiterBucket(buckets, e.node, e.period)->maxOutputs;
    };
    std::vector<Entry> list;
    for (Node* n : NodesOfClass(root, ClassLimiter)) {
        if (!n->firstBucket) continue;
        for (int32_t k = 0; k < s.limiterPeriods; ++k) {
            LimiterBkt* b = LimiterBucket(buckets, n, k);
            if (!b) break;
            int32_t mustStay = 0;
            for (AttachLink* in : Inputs(n))
                if (Classify(buckets, OutputFor(n, in), k) == OutputClass::MustStayOpen) ++mustStay;
            if (OutsideRestriction(b)) continue;
            // An unset maximum (1e20) limits nothing: such a limiter is never in the descent. A
            // maximum no greater than the outputs that must stay open leaves none to reopen, but
            // its free outputs are closed all the same (the entry is finished from the start).
            if (!(b->maxOutputs < 1e20)) continue;
            if (!IsInvalid(b) && s.limiterMode == 2) continue;
            list.push_back({n, k, 0.0, nullptr, mustStay, {}});
            // DBL_MAX marks an entry as finished: pricing skips it and it cannot be chosen again.
            if (full(list.back())) list.back().value = DBL_MAX;
        }
    }
    ReadReducedCosts();
    if (!list.empty()) {
        for (const Entry& e : list)
            for (AttachLink* in : Inputs(e.node)) {
                AttachLink* out = OutputFor(e.node, in);
                // Classify gives the same answer after the closing, as it reads bucket data; that
                // is why reopened outputs need a list of their own.
                if (Classify(buckets, out, e.period) == OutputClass::Free) CloseOutput(buckets, out, e.period);
            }
        SolveLP(root);
        ReadReducedCosts();
    }
    bool started = false;
    if (st.failureStatus == SolveFailNone && st.solveStatus != SolveInfeasible) {
        ShowSolveUpperBound(st.lastObjective);
        SetSolveButtonEndPhase();
        started = true;
        while (st.solveStatus != SolveInfeasible) {
            for (Entry& e : list) {
                if (e.value == DBL_MAX) continue;
                e.chosen = nullptr;
                e.value = 0.0;
                bool anyFree = false;
                double bestValue = DBL_MAX;
                for (AttachLink* in : Inputs(e.node)) {
                    AttachLink* out = OutputFor(e.node, in);
                    if (Classify(buckets, out, e.period) != OutputClass::Free) continue;
                    if (std::find(e.reopened.begin(), e.reopened.end(), out) != e.reopened.end()) continue;
                    anyFree = true;
                    // Starting from 0 and taking the minimum means only negative reduced costs
                    // count: arcs at 3, -2 and -0.5 give -2, and an output with none below 0 gives
                    // 0.
                    double v = 0.0;
                    for (Arc* arc : ArcsOf(out))
                        if (auto* a = BucketAt<ArcBkt>(buckets, arc, e.period))
                            v = std::min(v, ReducedCostOf(a->iFlowV));
                    // The comparison includes equality, so among equal outputs the last one wins,
                    // and the first one priced always sets chosen.
                    if (v <= bestValue) {
                        bestValue = v;
                        e.chosen = out;
                    }
                }
                if (!anyFree)
                    e.value = DBL_MAX;
                else
                    e.value = bestValue;
            }
            Entry* chosen = nullptr;
            for (Entry& e : list)
                if (e.value != DBL_MAX && e.value < -0.001 && (!chosen || e.value < chosen->value)) chosen = &e;
            if (!chosen) break;
            ReopenOutput(buckets, chosen->chosen, chosen->period);
            chosen->reopened.push_back(chosen->chosen);
            // The count began with the outputs that must stay open, so these and the reopened ones
            // share one maximum.
            ++chosen->open;
            if (full(*chosen)) chosen->value = DBL_MAX;
            SolveLP(root);
            // The next pass prices from these values, so they have to be read after each solve.
            ReadReducedCosts();
            if (st.failureStatus != SolveFailNone) break;
            if (st.solveStatus != SolveInfeasible) ShowSolveUpperBound(st.lastObjective);
        }
    }
    // A user stop during the descent finishes the phase with a final solve. A stop before it
    // began, with all free outputs still closed, is turned into a cancelled, infeasible result.
    if (st.failureStatus == SolveFailUserEnded) {
        if (started) {
            EndPhase(UserEnd::Finish, root, "DualLimiter, Final Solve");
            ReadReducedCosts();
        } else {
            st.failureStatus = SolveFailCancelled;
            st.solveStatus = SolveInfeasible;
        }
    }
    if (MayRecordDecisions())
        for (const Entry& e : list) RecordUsedOutputs(buckets, e.node, e.period);
    EndLimiter(phase, root);
}

// Only bounds are set here; no solve is run. A record is checked in full before any output is
// closed, so a stale one leaves its limiter untouched in that period and is marked invalid, which
// lets a limiterMode 2 run decide it anew.
void ApplyOldLimiterDecisions(Root* root) {
    const std::vector<Node*> nodes = CollectLimiters(root);
    BucketCursors buckets;
    for (int32_t k = Periods(root) - 1; k >= 0; --k) {
        if (k >= root->solve.limiterPeriods) continue;
        for (Node* n : nodes) {
            LimiterBkt* b = LimiterBucket(buckets, n, k);
            if (!b || IsInvalid(b)) continue;
            const std::string s = b->lastCommodities;
            const auto used = [&s](const char* name) {
                const std::string key = std::string(":") + name;
                // A hit counts only if the name ends there. Looking for A in ":AB:A", the hit at 0
                // is followed by B and rejected; the one at 3 ends the string and is accepted.
                for (size_t at = s.find(key); at != std::string::npos; at = s.find(key, at + 1)) {
                    const size_t end = at + key.size();
                    if (end == s.size() || s[end] == ':') return true;
                }
                return false;
            };
            // Each recorded name starts with one colon, so the colons give the number of outputs
            // used.
            const auto n_ = static_cast<double>(std::count(s.begin(), s.end(), ':'));
            if (n_ > b->maxOutputs) {
                LSSetString(&b->lastCommodities, kInvalid);
                continue;
            }
            const std::vector<AttachLink*> inputs = Inputs(n);
            const auto m = static_cast<double>(
                std::count_if(inputs.begin(), inputs.end(), [&](AttachLink* in) { return used(CommodityName(in)); }));
            // Catches a recorded commodity that is no longer an input: ":A:C" on a limiter with
            // inputs A and B gives 2 names but 1 match.
            if (m != n_) {
                LSSetString(&b->lastCommodities, kInvalid);
                continue;
            }
            // An empty but valid record passes both checks with 0 names, and then every output is
            // closed.
            for (AttachLink* in : inputs)
                if (!used(CommodityName(in))) CloseOutput(buckets, OutputFor(n, in), k);
        }
    }
}
