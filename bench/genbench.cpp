// Benchmark of matrix generation over every node family: builds, through the kernel API, a model
// of many copies of one small supply chain that holds each node type (supplies, demands, stock,
// machines, crews, tools, machine deltas, monitors, working, replicator, process, delay,
// controller, limiter, blender, separator, batch, promotion, storage, storage demand, storage
// cover, local storage cover) over several periods, and times the build, GenerateMatrix and the
// LP solve separately. Run by hand: genbench [chains periods [heuristics [prefix]]]. With "heuristics" the
// batches get Min Run 7 and Batch Size 3, the limiters Max Outputs 1 and the machine deltas a Change
// Threshold, and each rounding heuristic (those whose name begins with the prefix) is timed beside a
// fresh LP solve of the same problem. With "report" a 3-node path report query (Supply, Blender,
// Process over their two arcs) is matched against the model into a solution file and timed beside
// a plain scan that walks the same objects and writes the same lines. With "alerts" the solution is
// copied into the model and AlertManager::UpdateAllAlerts is timed (three runs); with "kpis" the same
// for RiskManager::updateKpis.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "console/log.h"
#include "kernel/arcs.h"
#include "kernel/walkers.h"
#include "kernel/attach.h"
#include "kernel/commodities.h"
#include "kernel/create.h"
#include "kernel/delete.h"
#include "kernel/ls_int.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/periods.h"
#include "engine/startup.h"
#include "kernel/fieldvariants.h"
#include "kernel/matchrecords.h"
#include "match/matchmgt.h"
#include "match/querymanager.h"
#include "scenario/alertmanager.h"
#include "scenario/riskmanager.h"
#include "symfile/modelroots.h"
#include "symfile/symmatchrecords.h"
#include "solver/bench/benchrun.h"
#include "solver/heuristics.h"
#include "solver/lpmatrix.h"
#include "solver/lpsolver.h"
#include "solver/matgen.h"
#include "solver/solution.h"
#include "solver/solve.h"

namespace {

using benchrun::Clock;
using benchrun::Seconds;
// Serves both as an open upper bound and as the value of over and under costs that are not given a
// finite price.
constexpr double Inf = 1e20;

// Builder for the test network, and for the small report pattern too. The root and the period
// count must be set before a method is called, and the commodities before Chain. It holds plain
// pointers to objects of the kernel model and frees none of them.
struct Model {
    Root* root;
    int periods;
    Commodity *a, *b, *mix, *goods, *g1, *g2, *hours, *time, *promos, *level;
    int nodes = 0, arcs = 0;
    std::vector<Node*> chainBatches, chainLimiters;

    Commodity* Add(const char* name) {
        auto* c = CreateObjectAs<Commodity>(ClassCommodity);
        c->name = LSCopyString(name);
        AddCommodity(root, c);
        return c;
    }
    // The flags come in the order output, input, while Attach and LinkOn take a single input flag:
    // "true, false" here makes a node that only sends. The node joins the graph before its attach
    // points are added. Further commodities are added with Attach afterwards.
    Node* MakeNode(int32_t classId, const std::string& name, Commodity* c, bool output, bool input) {
        auto* node = CreateObjectAs<Node>(classId);
        node->name = LSCopyString(name.c_str());
        AddNodeToGraph(root->topGraph, node);
        if (input) AddAllocationAttachPoint(node, FindAttach(root, c, AttachInput));
        if (output) AddAllocationAttachPoint(node, FindAttach(root, c, AttachOutput));
        ++nodes;
        return node;
    }
    void Attach(Node* node, Commodity* c, bool input) {
        AddAllocationAttachPoint(node, FindAttach(root, c, input ? AttachInput : AttachOutput));
    }
    // Finds the first attach link of the node with this direction and commodity; a direction of 1
    // counts as input and any other value as output. Returns null when the node has none.
    static AttachLink* LinkOn(Node* node, bool input, Commodity* c) {
        for (AttachLink* l = node->attachFirst; l; l = NextAttachLink(l))
            if (l->attach && (l->attach->direction == 1) == input && l->attach->commodity == c) return l;
        return nullptr;
    }
    // Joins two nodes that already carry a link for the commodity, an output on the sender and an
    // input on the receiver. A missing link ends the program with code 2, because a network with a
    // gap would still give timings, but of another problem.
    void Connect(Node* from, Node* to, Commodity* c) {
        AttachLink* out = LinkOn(from, false, c);
        AttachLink* in = LinkOn(to, true, c);
        if (!out || !in) {
            std::fprintf(stderr, "no link for %s -> %s on %s\n", from->name, to->name, c->name);
            std::exit(2);
        }
        // Both ends and the commodity are filled in before LinkArc puts the arc into the graph.
        auto* arc = CreateObjectAs<Arc>(ClassArc);
        arc->fromLink = out;
        arc->toLink = in;
        arc->commodity = c;
        LinkArc(root->topGraph, arc);
        for (int t = 0; t < periods; ++t) {
            auto* ab = Bucket<ArcBkt>(arc, t);
            ab->cost = ab->riskCost = 0.1;
            ab->min = 0;
            ab->max = Inf;
        }
        ++arcs;
    }
    // Walks k steps along the owner's bucket list and returns null when the list is shorter.
    // Callers write through the result unchecked, so their period numbers must stay below the
    // number of periods in the model. The cast is unchecked as well: T has to fit the owner's
    // class. A loop over 6 periods takes 0 + 1 + ... + 5 = 15 steps, as each call starts from the
    // first bucket.
    template <typename T>
    static T* Bucket(void* owner, int k) {
        LoadSave* b = GetFirstBucket(static_cast<LoadSave*>(owner));
        for (int i = 0; i < k && b; ++i) b = reinterpret_cast<Link*>(b)->next;
        return reinterpret_cast<T*>(b);
    }
    // The same walk over the buckets of an attach link, which hold the data of one commodity at
    // one node. The global type is written ::Bucket because inside this struct the plain name
    // means the function template above.
    template <typename T>
    static T* LinkBucket(AttachLink* link, int k) {
        ::Bucket* b = reinterpret_cast<LinkBuckets*>(link)->firstBucket;
        for (int i = 0; i < k && b; ++i) b = reinterpret_cast<::Bucket*>(b->base.base.next);
        return reinterpret_cast<T*>(b);
    }

    Node* Supply(const std::string& name, Commodity* c, double max, double cost) {
        Node* s = MakeNode(ClassSupply, name, c, true, false);
        for (int t = 0; t < periods; ++t) {
            auto* b = Bucket<SupplyBkt>(s, t);
            b->min = 0, b->max = max, b->cost = b->riskCost = cost;
            b->overCost = b->underCost = Inf, b->storageCost = Inf;
        }
        return s;
    }
    // Callers pass a negative cost, which makes each unit sold an income: -12 for D1 against
    // supply costs of 1 and 2. Without it the cheapest plan would be to move nothing.
    Node* Demand(const std::string& name, Commodity* c, double max, double cost) {
        Node* d = MakeNode(ClassDemand, name, c, false, true);
        for (int t = 0; t < periods; ++t) {
            auto* b = Bucket<DemandBkt>(d, t);
            b->min = 0, b->max = max, b->cost = b->riskCost = cost;
            b->overCost = b->underCost = Inf, b->storageCost = Inf;
        }
        return d;
    }
    // Makes a node that sells hours, for machines, crews, tools and machine deltas alike. All four
    // are written through MachineBkt, so their buckets must share its fields.
    Node* Resource(int32_t classId, const std::string& name, double max) {
        Node* m = MakeNode(classId, name, hours, true, false);
        for (int t = 0; t < periods; ++t) {
            auto* b = Bucket<MachineBkt>(m, t);
            b->min = 0, b->max = max, b->cost = b->riskCost = 0.5;
            b->overCost = b->underCost = Inf;
        }
        // The same buckets are visited a second time through the wider type, for the change limits
        // that only this class has.
        if (classId == ClassMachineDelta)
            for (int t = 0; t < periods; ++t) {
                auto* b = Bucket<MachineDeltaBkt>(m, t);
                b->maxUpChange = b->maxDownChange = 10, b->changeCost = 1;
            }
        return m;
    }
    // B names the bucket type of the node's class, but the fields are written through StorageBkt.
    // This works only for types that begin with the same fields; the storage cover nodes have
    // other fields and are filled by hand in Chain.
    template <typename B>
    void StorageLevels(Node* st) {
        for (int t = 0; t < periods; ++t) {
            auto* b = reinterpret_cast<StorageBkt*>(Bucket<B>(st, t));
            b->cost = b->riskCost = 0.2, b->min = 0, b->safety = 5, b->max = 200;
            b->overCost = 50, b->underCost = 20, b->safetyCost = 10, b->inject = 0;
        }
    }

    // One chain: blend A and B, process into Goods, delay, control, limit, route, batch, copy onto
    // storages, separate and sell; resources and storage levels are watched by monitors.
    void Chain(int i) {
        // The chain number ends every node name, which keeps names distinct between chains: SA0,
        // SA1 and so on.
        const std::string k = std::to_string(i);
        Node* sa = Supply("SA" + k, a, 100, 1);
        Node* sb = Supply("SB" + k, b, 100, 2);
        Node* blender = MakeNode(ClassBlender, "Bl" + k, a, false, true);
        reinterpret_cast<Blender*>(blender)->makeUpSlack = 0;
        Attach(blender, b, true);
        Attach(blender, mix, false);
        // The two ranges can meet the total of 10 parts: 5 to 8 of A with 2 to 5 of B allows
        // anything from 5 + 5 to 8 + 2. If these numbers are changed, the ranges must still be
        // able to add up to the total, or the recipe can be kept only by paying the under and over
        // costs.
        for (int t = 0; t < periods; ++t) {
            Bucket<BlenderBkt>(blender, t)->totalParts = 10;
            auto* la = LinkBucket<BlenderLinkBkt>(LinkOn(blender, true, a), t);
            la->minParts = 5, la->maxParts = 8, la->underCost = la->overCost = 30;
            auto* lb = LinkBucket<BlenderLinkBkt>(LinkOn(blender, true, b), t);
            lb->minParts = 2, lb->maxParts = 5, lb->underCost = lb->overCost = 30;
        }
        Connect(sa, blender, a);
        Connect(sb, blender, b);
        Node* process = MakeNode(ClassProcess, "Pr" + k, mix, false, true);
        Attach(process, goods, false);
        for (int t = 0; t < periods; ++t) LinkBucket<PALinkBkt>(LinkOn(process, false, goods), t)->quantityRate = 2;
        Connect(blender, process, mix);
        Node* delay = MakeNode(ClassDelay, "Dl" + k, goods, true, true);
        for (int t = 0; t < periods; ++t) Bucket<DelayBkt>(delay, t)->periodsToDelay = 1.5;
        Connect(process, delay, goods);
        Node* controller = MakeNode(ClassController, "Ct" + k, goods, true, true);
        for (int t = 0; t < periods; ++t) {
            auto* c = Bucket<ControllerBkt>(controller, t);
            c->min = 0, c->max = 150, c->cost = c->riskCost = 0.1, c->overCost = c->underCost = Inf;
            c->periodsToDelay = 0;
        }
        Connect(delay, controller, goods);
        Node* limiter = MakeNode(ClassLimiter, "Lm" + k, goods, true, true);
        Connect(controller, limiter, goods);
        Node* working = MakeNode(ClassWorking, "Wk" + k, goods, true, true);
        Connect(limiter, working, goods);
        Node* batch = MakeNode(ClassBatch, "Bt" + k, goods, true, true);
        for (int t = 0; t < periods; ++t) Bucket<BatchBkt>(batch, t)->setup = 1;
        Connect(working, batch, goods);
        // Kept in a variable because the machine is connected twice: its time goes to the batch
        // here, its hours to the monitor further down. Neither node gets an Attach call for the
        // time commodity, so Connect relies on the links that these classes bring themselves.
        Node* machine = Resource(ClassMachine, "Mc" + k, 80);
        Connect(machine, batch, time);
        Node* replicator = MakeNode(ClassReplicator, "Rp" + k, goods, true, true);
        Connect(batch, replicator, goods);

        Node* storage = MakeNode(ClassStorage, "St" + k, goods, true, true);
        StorageLevels<StorageBkt>(storage);
        Connect(replicator, storage, goods);
        Node* separator = MakeNode(ClassSeparator, "Sp" + k, goods, false, true);
        reinterpret_cast<Separator*>(separator)->allowWaste = 0;
        Attach(separator, g1, false);
        Attach(separator, g2, false);
        // Each product may take 1 to 3 of the 4 parts, so splits from 1 + 3 to 3 + 1 are allowed
        // and the prices of 12 and 11 decide between them.
        for (int t = 0; t < periods; ++t) {
            Bucket<SeparatorBkt>(separator, t)->totalParts = 4;
            for (Commodity* g : {g1, g2}) {
                auto* lb = LinkBucket<BlenderLinkBkt>(LinkOn(separator, false, g), t);
                lb->minParts = 1, lb->maxParts = 3, lb->underCost = lb->overCost = 30;
            }
        }
        Connect(storage, separator, goods);
        Connect(separator, Demand("D1_" + k, g1, 1000, -12), g1);
        Connect(separator, Demand("D2_" + k, g2, 1000, -11), g2);

        // The common level fields are set first; the loop then adds the demand and revenue that
        // only this type has.
        Node* sd = MakeNode(ClassStorageDemand, "SD" + k, goods, true, true);
        StorageLevels<StorageDemandBkt>(sd);
        for (int t = 0; t < periods; ++t) {
            auto* b = Bucket<StorageDemandBkt>(sd, t);
            b->demand = 10, b->revenue = 9;
        }
        Connect(replicator, sd, goods);

        Node* cover = MakeNode(ClassStorageCover, "SC" + k, goods, true, true);
        // The limits are given as cover here rather than as the fixed levels of the storage above,
        // so the bounds run 1, 1.5 and 3 instead of 0, 5 and 200.
        for (int t = 0; t < periods; ++t) {
            auto* b = Bucket<StorageCoverBkt>(cover, t);
            b->cost = b->riskCost = 0.2, b->minCover = 1, b->safetyCover = 1.5, b->maxCover = 3;
            b->underCost = 20, b->safetyCost = 10, b->overCost = 50, b->demand = 5, b->inject = 0;
        }
        Connect(replicator, cover, goods);
        Connect(cover, Demand("DC" + k, goods, 40, -10), goods);

        Node* local = MakeNode(ClassStorageCoverLocal, "SL" + k, goods, true, true);
        for (int t = 0; t < periods; ++t) {
            auto* b = Bucket<StorageCoverLocalBkt>(local, t);
            b->cost = b->riskCost = 0.2, b->minCover = 1, b->safetyCover = 1, b->max = 100, b->maxInCover = 0;
            b->underCost = 20, b->safetyCost = 10, b->overCost = 50, b->demand = 8, b->inject = 0;
        }
        Connect(replicator, local, goods);

        Node* promotion = MakeNode(ClassPromotion, "Pm" + k, goods, false, true);
        for (int t = 0; t < periods; ++t) {
            auto* b = Bucket<PromotionBkt>(promotion, t);
            b->price = 14, b->baseDemand = 20, b->maxDemand = 60, b->minSales = 0, b->salesPerPromotion = 1.5;
        }
        // The promotion has two inputs, the goods and the promotions themselves. Only the goods
        // link is made above; the one for promos comes with the class, as Connect would otherwise
        // stop the program.
        Connect(replicator, promotion, goods);
        Connect(Supply("Ad" + k, promos, 30, 2), promotion, promos);

        // A branch with no arc to the rest of the chain. A unit bought at 3 and sold at 6 pays two
        // arcs at 0.1, which leaves 2.8 before any cost of the stock node itself.
        Node* stock = MakeNode(ClassStock, "Sk" + k, goods, true, true);
        Connect(Supply("SS" + k, goods, 50, 3), stock, goods);
        Connect(stock, Demand("DS" + k, goods, 50, -6), goods);

        // Resources selling hours, and two monitors.
        Node* hoursMonitor = MakeNode(ClassMonitor, "MH" + k, hours, false, true);
        // The limit of 200 equals what the four resources can offer, 80 from the machine and 3
        // times 40 from the others. An hour earns 1 and costs 0.5 plus 0.1 for the arc, so selling
        // it gains 0.4.
        for (int t = 0; t < periods; ++t) {
            auto* m = Bucket<MonitorBkt>(hoursMonitor, t);
            m->min = 0, m->max = 200, m->cost = m->riskCost = -1, m->overCost = m->underCost = Inf;
        }
        Connect(machine, hoursMonitor, hours);
        // The class number is part of the name because these three nodes share one chain number.
        for (int32_t classId : {ClassCrew, ClassTool, ClassMachineDelta}) {
            std::string name = "R";
            name.append(std::to_string(classId)).append("_").append(k);
            Connect(Resource(classId, name, 40), hoursMonitor, hours);
        }
        // Remembered for SetHeuristicRules, which would otherwise have to search the graph for
        // them.
        chainBatches.push_back(batch);
        chainLimiters.push_back(limiter);
        Node* levelMonitor = MakeNode(ClassMonitor, "ML" + k, level, false, true);
        for (int t = 0; t < periods; ++t) {
            auto* m = Bucket<MonitorBkt>(levelMonitor, t);
            m->min = 0, m->max = Inf, m->cost = m->riskCost = 0.01, m->overCost = m->underCost = Inf;
        }
        // Links the storage's level output, which is not attached in this method but comes with
        // the class.
        Connect(storage, levelMonitor, level);
    }
};

// The rule data the heuristics round to: run lengths and batches, one output per limiter, change
// thresholds (with their costs) on every machine delta.
void SetHeuristicRules(Model& m) {
    // Gives each batch in each period the same rule. Called after the plain LP has been timed, so
    // the first solve in main is measured without these rules.
    for (Node* b : m.chainBatches)
        for (int t = 0; t < m.periods; ++t) {
            auto* bb = Model::Bucket<BatchBkt>(b, t);
            bb->minRunLength = 7, bb->batchSize = 3;
        }
    for (Node* l : m.chainLimiters)
        for (int t = 0; t < m.periods; ++t) Model::Bucket<LimiterBkt>(l, t)->maxOutputs = 1;
    // Chain keeps no list of the machine deltas, so they are picked out of the graph by class. The
    // threshold of 5 lies below the allowed change of 10, and the change cost of 1 set at creation
    // is replaced by 20.
    for (Node* n = m.root->topGraph->firstNode; n; n = reinterpret_cast<Node*>(n->base.base.next))
        if (n->base.base.base.classId == ClassMachineDelta)
            for (int t = 0; t < m.periods; ++t) {
                auto* b = Model::Bucket<MachineDeltaBkt>(n, t);
                b->changeThreshold = 5, b->changeCost = 20;
            }
    // The rules apply over the whole horizon: each of the three phases covers all periods.
    SolveSettings& s = m.root->solve;
    s.minRunLenPeriods = s.batchPeriods = s.limiterPeriods = m.periods;
}

// Each heuristic on a freshly generated problem: the LP solve, then the phase, timed apart.
void TimeHeuristics(Model& m, const char* only) {
    // One row of the output: the settings that switch a heuristic on and the function that runs
    // it. The lambdas in the table capture nothing, which is what lets them convert to plain
    // function pointers.
    struct Case {
        const char* name;
        void (*settings)(SolveSettings&);
        void (*phase)(SolvePhase*, Root*);
    };
    const Case cases[] = {
        {"min run, round down", [](SolveSettings& s) { s.minRunLenMode = 1; }, RoundDownMoveBkwd},
        {"min run, round up", [](SolveSettings& s) { s.minRunLenMode = 1; }, RoundUpMoveFwrd},
        {"batch, round down", [](SolveSettings& s) { s.batchMode = 1; }, BatchRoundDownMoveBkwd},
        {"batch, round up", [](SolveSettings& s) { s.batchMode = 1; }, BatchRoundUpMoveFwrd},
        {"batch down, freq. 0", [](SolveSettings& s) { s.batchMode = 1, s.batchResolveFrequency = 0; },
         BatchRoundDownMoveBkwd},
        {"batch up, freq. 0", [](SolveSettings& s) { s.batchMode = 1, s.batchResolveFrequency = 0; },
         BatchRoundUpMoveFwrd},
        {"limiter, round down", [](SolveSettings& s) { s.limiterMode = 1; }, LimiterRoundDownMoveBkwd},
        {"load smoothing", [](SolveSettings& s) { s.loadSmoothMode = 1; }, LoadSmoothing},
        {"min run, dual descent", [](SolveSettings& s) { s.minRunLenMode = 1; }, MinRunLenDualDescent},
        {"limiter, dual descent", [](SolveSettings& s) { s.limiterMode = 1; }, LimiterDualDescent},
    };
    // Two of the cases set this frequency to 0. The value found here is put back before each case,
    // so the rows after them do not inherit it.
    const int32_t frequency = m.root->solve.batchResolveFrequency;
    for (const Case& c : cases) {
        // The filter compares beginnings only: "batch" selects four cases, and "min run" three,
        // the dual descent among them.
        if (only && !std::string(c.name).starts_with(only)) continue;
        SolveSettings& s = m.root->solve;
        // All modes are cleared before the case sets its own, so a row measures one heuristic and
        // not those of the rows before it.
        s.minRunLenMode = s.batchMode = s.limiterMode = s.loadSmoothMode = 0;
        s.batchResolveFrequency = frequency;
        c.settings(s);
        // The cap has to be in place before TimePhase generates the problem, and is taken off
        // again after the run so that the next case starts from the normal limits.
        if (s.loadSmoothMode) CapMachineDeltaChanges(m.root);
        const benchrun::PhaseRun run = benchrun::TimePhase(m.root, c.phase);
        const SolveState& st = GetSolveState();
        if (s.loadSmoothMode) UncapMachineDeltaChanges(m.root);
        // A fingerprint of the plan the phase left, to compare flows between builds.
        double flows = 0.0;
        int nonzero = 0;
        for (size_t j = 0; j < st.solutionValues.size(); ++j) {
            // The weights run from 1 to 97 and repeat, so the sum also notices flow that moved
            // between columns: 10 units shifted from column 0 to column 1 raise it from 10 to 20,
            // while a plain sum would stay the same.
            flows += st.solutionValues[j] * static_cast<double>(j % 97 + 1);
            // Values up to 1e-6 in size count as zero, since a numerical solver may leave tiny
            // remainders.
            if (std::fabs(st.solutionValues[j]) > 1e-6) ++nonzero;
        }
        // The ratios set the phase against the LP solve: 5 s after an LP of 2 s prints 2.50x. The
        // processor time of the LP can read as 0 on a tiny problem, so that divisor has a floor.
        std::printf("%-22s LP %8.3f s (%.2f), phase %8.3f s (%.2f, %d solves, failure %d, status %d): %.2fx; "
                    "flows %.4f, %d nonzero; processor time LP %.3f s, phase %.3f s (%.2fx)\n",
                    c.name, run.lpWall, run.lpObjective, run.phaseWall, run.objective, run.solves, run.failure,
                    run.status, run.phaseWall / run.lpWall, flows, nonzero, run.lpCpu, run.phaseCpu,
                    run.phaseCpu / (run.lpCpu > 0 ? run.lpCpu : 1e-9));
        std::fflush(stdout);
    }
}

}  // namespace

// The pattern Supply -A-> Blender -Mix-> Process with the Supply's name as its one column.
Root* BuildPathPattern(Model& model) {
    // The current root is swapped for the pattern while it is built and put back before returning,
    // so the caller goes on with its own model. The caller receives the pattern and has to hand it
    // on or destroy it.
    Root* saved = CurrentModelRoot();
    Root* pattern = nullptr;
    CreateModelRoot(pattern);
    SetCurrentModelRoot(pattern);
    Model p{};
    p.root = pattern;
    // With one period, Connect fills only the first bucket of each arc.
    p.periods = 1;
    p.a = p.Add("A"), p.mix = p.Add("Mix"), p.goods = p.Add("Goods");
    Node* s = p.MakeNode(ClassSupply, "S", p.a, true, false);
    Node* b = p.MakeNode(ClassBlender, "B", p.a, false, true);
    p.Attach(b, p.mix, false);
    Node* pr = p.MakeNode(ClassProcess, "P", p.mix, false, true);
    p.Connect(s, b, p.a);
    p.Connect(b, pr, p.mix);
    // Runs once the nodes and arcs are complete, because the label record of the Supply is looked
    // up right after it.
    CreateReportRecords(pattern);
    PushFieldList();
    UseTextFieldList();
    // The text goes into the label record that belongs to the Supply, not into the Supply itself,
    // whose name stays "S". The row position is a byte offset into that record, hence the char
    // casts.
    LoadSave* label = GetObjLabelRecord(pattern, s);
    const FieldTable& t = ClassFieldTable(ClassSupply);
    for (uint32_t i = 0; i < t.count; ++i)
        if (t.rows[i].label && std::string(t.rows[i].label) == "Name ?")
            LSSetString(reinterpret_cast<char**>(reinterpret_cast<char*>(label) + t.rows[i].position), "Supplier");
    PopFieldList();
    (void)model;
    SetCurrentModelRoot(saved);
    return pattern;
}

// The same walk written by hand: every Supply feeding a Blender that feeds a Process, per period.
size_t PlainScan(Root* root, FILE* out) {
    // The callback captures nothing, so everything it needs travels through the void pointer that
    // ForEachNode passes along.
    struct State {
        FILE* out;
        Root* root;
        size_t lines = 0;
    } state{out, root};
    ForEachNode(root->topGraph, [](void* c, void* n) {
        auto* st = static_cast<State*>(c);
        auto* s = static_cast<Node*>(n);
        // Returning 0 lets the walk go on to the next node.
        if (s->base.base.base.classId != ClassSupply) return 0;
        for (Arc* a1 : CollectNodeArcs(s, false)) {
            Node* b = GetArcToNode(a1);
            if (!b || b->base.base.base.classId != ClassBlender) continue;
            for (Arc* a2 : CollectNodeArcs(b, false)) {
                Node* pr = GetArcToNode(a2);
                if (!pr || pr->base.base.base.classId != ClassProcess) continue;
                // One line per path and period. Each chain has two supplies that feed its blender,
                // so 200 chains over 6 periods give 200 * 2 * 6 = 2400 lines.
                for (Period* per = st->root->firstPeriod; per; per = reinterpret_cast<Period*>(per->base.base.base.next)) {
                    std::fprintf(st->out, "%s\t### ,\n", s->name);
                    ++st->lines;
                }
            }
        }
        return 0;
    }, &state);
    return state.lines;
}

// Times the query engine and then the hand-written scan over the same model. The output folder
// must exist already; main creates it.
void TimeReport(Model& m) {
    Root* pattern = BuildPathPattern(m);
    const auto dir = std::filesystem::temp_directory_path() / "tav_genbench";
    ModelQueryManager* manager = ModelQueryManager::instance();
    manager->setMainRoot(m.root);
    manager->setQueryOutputFileName(QString::fromStdString((dir / "bench.smart").string()));
    ModelQuery* q = manager->addQueryToGroup("Reports", "/bench/path.smt", "path", true, false);
    // The new query comes with a root of its own. It is destroyed before the pattern takes its
    // place, and the loaded flag marks the query as filled, since the pattern was built in memory
    // and not read from the path given above.
    DestroyModelRoot(q->root);
    q->root = pattern;
    q->loaded = true;
    const auto t0 = Clock::now();
    MatchMGT::instance()->applyMgtList({q}, false, false);
    const auto t1 = Clock::now();
    const int32_t tuples = MatchMGT::instance()->matchCount();
    // Opening and closing the file lie outside the timed span, so the last buffered output,
    // written by fclose, is not counted.
    FILE* out = std::fopen((dir / "plain.txt").c_str(), "w");
    const auto t2 = Clock::now();
    const size_t lines = PlainScan(m.root, out);
    const auto t3 = Clock::now();
    std::fclose(out);
    std::printf("report query %8.3f s (%d tuples)\n", Seconds(t0, t1), tuples);
    std::printf("plain scan   %8.3f s (%zu lines)\n", Seconds(t2, t3), lines);
}

// The copy-back of the solution, then three alert regenerations over the solved model.
void TimeAlerts(Model& m) {
    // Needs the solved LP that main leaves behind. A failed copy is only printed; the runs below
    // still take place.
    const auto t0 = Clock::now();
    const bool copied = CollectSolution(m.root);
    const auto t1 = Clock::now();
    std::printf("copy-back  %8.3f s (%s)\n", Seconds(t0, t1), copied ? "copied" : "failed");
    AlertManager* alerts = AlertManager::instance();
    for (int run = 0; run < 3; ++run) {
        const auto a = Clock::now();
        alerts->UpdateAllAlerts();
        const auto b = Clock::now();
        // The alerts are counted after the second clock reading, so the walk over them does not
        // add to the time.
        int count = 0;
        alerts->forEachAlert([&count](const Alert&) { ++count; });
        std::printf("alerts     %8.3f s (%d alerts)\n", Seconds(a, b), count);
    }
}

// The copy-back of the solution, then three KPI collections over the solved model (the working
// copy, travel distances and facility costs).
void TimeKpis(Model& m) {
    const auto t0 = Clock::now();
    const bool copied = CollectSolution(m.root);
    const auto t1 = Clock::now();
    std::printf("copy-back  %8.3f s (%s)\n", Seconds(t0, t1), copied ? "copied" : "failed");
    RiskManager* risk = RiskManager::instance();
    // Each run is printed on its own instead of as a mean, so a first run that costs more than the
    // later ones remains visible.
    for (int run = 0; run < 3; ++run) {
        const auto a = Clock::now();
        risk->updateKpis();
        const auto b = Clock::now();
        const scen::Scenario* copy = risk->workingCopy();
        std::printf("updateKpis %8.3f s (working copy %s)\n", Seconds(a, b), copy != nullptr ? "filled" : "missing");
    }
}

int main(int argc, char** argv) {
    const int chains = argc > 1 ? std::atoi(argv[1]) : 200;
    const int periods = argc > 2 ? std::atoi(argv[2]) : 6;
    const auto home = std::filesystem::temp_directory_path() / "tav_genbench";
    std::filesystem::create_directories(home);
    // Set before the log and the engine start, so that whatever they look up under HOME lands in
    // the temporary folder.
    setenv("HOME", home.c_str(), 1);
    setenv("TAV_NO_PANIC_SAVE", "1", 1);
    InitLog((home / "genbench.log").c_str());
    StartLogKeeper();   // as tav_ui does
    InitModelEngine();

    const auto t0 = Clock::now();
    Model m{};
    m.root = CreateRootObject();
    m.periods = periods;
    SetCurrentModelRoot(m.root);
    m.root->solve.riskCostModel = 0;
    // The periods have to exist before the first node is made: Chain writes one bucket for each
    // period and does not check that it is there.
    for (int k = 1; k < periods; ++k) {
        auto* p = CreateObjectAs<Period>(ClassPeriod);
        const std::string name = std::string("P").append(std::to_string(k + 1));
        p->name = LSCopyString(name.c_str());
        InsertPeriod(p, nullptr, false);
    }
    MakePeriodCurrent(m.root->firstPeriod);
    m.a = m.Add("A"), m.b = m.Add("B"), m.mix = m.Add("Mix"), m.goods = m.Add("Goods");
    m.g1 = m.Add("G1"), m.g2 = m.Add("G2"), m.hours = m.Add("Hours");
    // These three are looked up and not added, because a new root already holds them. Chain
    // connects nodes on them, so they must be found here.
    m.time = FindCommodityIn(m.root, "-Reserved Time", nullptr);
    m.promos = FindCommodityIn(m.root, "-Promotions", nullptr);
    m.level = FindCommodityIn(m.root, "-Storage Level", nullptr);
    // Each chain adds 29 nodes and 27 arcs; the default 200 chains make 5800 nodes and 5400 arcs.
    for (int i = 0; i < chains; ++i) m.Chain(i);
    const auto t1 = Clock::now();
    const bool corrected = GenerateMatrix(m.root);
    const auto t2 = Clock::now();
    const LPProblemData& d = GetLPProblemData();
    // Copied now because d refers to the shared problem data and the sizes are printed only after
    // the solve.
    const int rows = d.rowCount, columns = d.columnCount;
    const benchrun::SolveRun run = benchrun::SolveDual();
    const int rc = run.rc, status = run.status;
    const double objective = run.objective;
    const auto t3 = Clock::now();
    std::printf("nodes %d, arcs %d, periods %d, chains %d\n", m.nodes, m.arcs, periods, chains);
    std::printf("LP: %d rows, %d columns; corrections %s; optimizer result %d, status %d, objective %.2f\n", rows,
                columns, corrected ? "yes" : "no", rc, status, objective);
    std::printf("build      %8.3f s\n", Seconds(t0, t1));
    std::printf("generation %8.3f s\n", Seconds(t1, t2));
    std::printf("solver     %8.3f s\n", Seconds(t2, t3));
    // The base figures are written out before an optional part starts, which may run for much
    // longer.
    std::fflush(stdout);
    // This mode and the next two return 0 whatever the LP result was, while "heuristics" goes on
    // to the check at the end.
    if (argc > 3 && std::string(argv[3]) == "report") {
        TimeReport(m);
        return 0;
    }
    if (argc > 3 && std::string(argv[3]) == "alerts") {
        TimeAlerts(m);
        return 0;
    }
    if (argc > 3 && std::string(argv[3]) == "kpis") {
        TimeKpis(m);
        return 0;
    }
    if (argc > 3 && std::string(argv[3]) == "heuristics") {
        SetHeuristicRules(m);
        TimeHeuristics(m, argc > 4 ? argv[4] : nullptr);
    }
    // The exit code reflects the first LP solve only: 0 needs both an optimizer result of 0 and a
    // status of 1.
    return rc == 0 && status == 1 ? 0 : 1;
}
