// Report query runs: scope, the run frame (output file, root switch, view and selection, display
// flags), the path decomposition of a pattern, the search for its occurrences with the period loop,
// the object test on the find engine's comparison, and the quoted CSV export.
#include "match/matchmgt.h"

#include "console/outputfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <unordered_map>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include "console/graphmode.h"
#include "console/log.h"
#include "console/starttables.h"
#include "kernel/backups.h"
#include "kernel/arcs.h"
#include "kernel/blocks.h"
#include "kernel/commodities.h"
#include "kernel/ls.h"
#include "kernel/noderecords.h"
#include "kernel/matchrecords.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/nodeclasses.h"
#include "console/paths.h"
#include "kernel/periods.h"
#include "kernel/sets.h"
#include "kernel/views.h"
#include "kernel/walkers.h"
#include "match/matchcontext.h"
#include "match/periodlookup.h"
#include "match/querymanager.h"
#include "match/smartoutput.h"
#include "scenario/scenario.h"
#include "console/messages.h"
#include "symfile/modelroots.h"

namespace {

// Filled by instance() on its first call and emptied by the destructor of that same object, so a
// later instance() builds a new one instead of handing out a dead pointer.
MatchMGT* g_instance = nullptr;
// The set of this name in the main root holds a copy of the members a run is limited to.
// InitSmartMatchSet() fills it and applyMgtList() deletes it after the run.
constexpr const char* kRestrictSetName = "__SelectedSetSave";
// Bits of the main root's display flag word saved and cleared for a Report-mode run, in this order.
constexpr uint32_t kDisplayBits[7] = {0x20, 0x10, 0x40, 0x80, 0x01, 0x02, 0x04};

QString MgtTr(const char* text) { return QCoreApplication::translate("QObject", text); }

QString SolutionFileError(const QString& name, const OutputFile& file) {
    return MgtTr("Could not write the solution file \"%1\": %2").arg(name, QString::fromStdString(file.reason()));
}
bool MgtInReportMode() { return GraphModeManager::instance()->mode == kGraphModeReport; }
// An unset hook counts as no display, so a run without windows skips the feedback and the data
// editors.
bool MgtDisplayExists() { return ReportScenarioHooks().displayExists && ReportScenarioHooks().displayExists(); }
bool IsNodeObject(const LoadSave* o) { return o->classId != ClassArc && IsNodeClass(o->classId); }

void ShowInfo(int kind, const QString& text) {
    ShowMessageDialogQString(nullptr, kind, text, nullptr, nullptr, nullptr, nullptr, 0, false);
}

// The context must be a std::vector<Node*>. Nodes are appended in the order of the walk, which
// later decides ties between equally good path starts.
int CollectNode(void* context, void* node) {
    static_cast<std::vector<Node*>*>(context)->push_back(static_cast<Node*>(node));
    return 0;
}

// A process node whose match record is named "IgnoreNodeType" is a wildcard in the pattern:
// objectTest() accepts a node of whatever class for it and does not look at its criteria. Without
// a match record or a name the node is an ordinary one.
bool IgnoresNodeType(Root* pattern, LoadSave* p) {
    if (p->classId != ClassProcess) return false;
    LoadSave* match = GetObjMatchRecord(pattern, p);
    const char* name = match != nullptr ? reinterpret_cast<Node*>(match)->name : nullptr;
    return name != nullptr && std::strcmp(name, "IgnoreNodeType") == 0;
}

// Switches the current root to another (the pattern being edited and the working model).
void SwitchRoot(Root* to) {
    // When nothing changes the backups are kept, so a replace can still be undone after a run that
    // started and ended in the same root.
    if (to == nullptr || CurrentModelRoot() == to) return;
    // A replace's backups point into the root being left: undo must not reach it from another.
    ClearObjBackups();
    SetCurrentModelRoot(to);
}

}  // namespace

ReportScenarioServiceHooks& ReportScenarioHooks() {
    // A function-local static exists from the first call on, so hooks can be registered from
    // another file's static initialisation without depending on its order. The callers here test a
    // hook before they call it.
    static ReportScenarioServiceHooks hooks;
    return hooks;
}

ReportRunWindowServiceHooks& ReportRunWindowHooks() {
    static ReportRunWindowServiceHooks hooks;
    return hooks;
}

// One report query's search over the working model.
struct MatchSearch {
    MatchMGT* mgt;
    Root* model;
    Root* pattern;
    FILE* file;
    // Pattern object to the model object that stands for it in the occurrence being built. An
    // entry is added before the recursion goes deeper and erased when it comes back, so the map
    // describes the current branch of the search.
    std::unordered_map<LoadSave*, LoadSave*> binding;
    // A count and not a flag, because advance() can mark a node that an outer step has already
    // marked: the inner unmark() must leave the outer mark standing.
    std::unordered_map<LoadSave*, int> used;
    // One find query for each pattern object that has been tested against criteria, made on first
    // need and reused for later candidates. The search owns them and its destructor frees them.
    std::unordered_map<LoadSave*, FindQuery*> queries;
    int32_t period = -1;  // -1: the structural search
    // Whether the last failed comparison could turn out differently in another period. complete()
    // reads it to decide if trying further periods is worthwhile.
    bool periodDependence = false;
    // The candidates for the start of a path, gathered once before the search begins.
    std::vector<Node*> modelNodes;
    // The look-ups of the period loop of an occurrence (null in the structural search).
    PeriodLookup* periods = nullptr;

    // The match context outlives the search, so its query pointer is cleared along with the
    // queries: otherwise it would still point at one freed here.
    ~MatchSearch() {
        for (auto& entry : queries) FreeFindQuery(entry.second);
        GetMatchContext()->query = nullptr;
    }

    // bound() in the form of a plain function, for WriteMatchOutput(), which gets the search
    // itself as the context.
    static LoadSave* BoundFn(void* context, LoadSave* p) { return static_cast<MatchSearch*>(context)->bound(p); }
    LoadSave* bound(LoadSave* p) const {
        auto it = binding.find(p);
        return it != binding.end() ? it->second : nullptr;
    }
    bool isUsed(LoadSave* o) const {
        auto it = used.find(o);
        return it != used.end() && it->second > 0;
    }
    void mark(LoadSave* o) { ++used[o]; }
    // The entry goes when its count reaches zero, so the map keeps just the objects in use on the
    // current branch.
    void unmark(LoadSave* o) {
        if (--used[o] <= 0) used.erase(o);
    }

    // Decides whether model object m may stand for pattern object p. The cheap tests come first
    // (restricting set, wildcard, class, reserved commodity), the criteria last. In the structural
    // search (period -1) the answer is generous: a failure that depends on the period is let
    // through, and complete() tests the object again period by period. Inside that loop the answer
    // is exact.
    bool objectTest(LoadSave* p, LoadSave* m) {
        // The structural search compares at index 0, merely as a sample period: a mismatch there
        // that depends on the period does not reject the object.
        const uint32_t k = period >= 0 ? static_cast<uint32_t>(period) : 0;
        if (mgt->restrictingSet_ != nullptr && !SetContains(mgt->restrictingSet_, m)) return false;
        if (IgnoresNodeType(pattern, p) && IsNodeObject(m)) return true;
        // Classes must be equal, except that two negative class ids count as the same kind: -3
        // matches -7, but -3 does not match 4.
        if (!(p->classId == m->classId || (p->classId < 0 && m->classId < 0))) return false;
        if (p->classId == ClassArc) {
            const Commodity* pc = reinterpret_cast<Arc*>(p)->commodity;
            const Commodity* mc = reinterpret_cast<Arc*>(m)->commodity;
            // A reserved commodity on the pattern arc asks for a model arc whose commodity has the
            // same name. If the pattern arc has an ordinary commodity or none, a model arc with a
            // reserved commodity is refused, while other commodities are left to the criteria.
            if (pc != nullptr && IsReservedCommodity(pc)) {
                if (mc == nullptr || mc->name == nullptr || pc->name == nullptr || std::strcmp(mc->name, pc->name) != 0)
                    return false;
            } else if (mc != nullptr && IsReservedCommodity(mc)) {
                return false;
            }
        }
        LoadSave* matchRecord = GetObjMatchRecord(pattern, p);
        LoadSave* outputRecord = GetObjOutputRecord(pattern, p);
        // Without both records there are no criteria to compare, so the class and commodity tests
        // above have decided.
        if (matchRecord == nullptr || outputRecord == nullptr) return true;
        // A reference to the map's slot, so the query created below is stored for the next
        // candidate. If none can be created the object passes, and creation is tried again next
        // time.
        FindQuery*& fq = queries[p];
        if (fq == nullptr) fq = CreateFindQuery(matchRecord);
        if (fq == nullptr) return true;
        fq->outputRecord = outputRecord;
        MatchContext* context = GetMatchContext();
        context->currentPeriodOnly = 0;
        MatchPrologBatch(context, fq);
        uint8_t dependence = 0;
        // Inside the period loop the look-up already gives the object's record for index k. In the
        // structural search there is no look-up, and the comparison is given the index instead.
        const bool result = periods != nullptr
                                ? CompareObjToMatchRecordSafe(context, m, periods->record(m, k), &dependence)
                                : CompareObjToMatchCurSafe(context, m, k, &dependence);
        // Written on a failed comparison alone. The earlier rejections (set, class, commodity)
        // leave the flag as it was, which in complete() means false: they would fail in the other
        // periods too.
        if (!result) periodDependence = dependence != 0;
        if (period >= 0) return result;
        // Structural answer: a mismatch in the sample period is accepted if another period could
        // satisfy the criterion.
        return result || dependence != 0;
    }

    // Tries the model's nodes one after another as the start of path p, for a path that has no
    // node in common with those already matched. Each accepted start is marked and bound, and
    // advance() extends the occurrence from there.
    void unconstrained(size_t p, size_t i) {
        LogPrintf("matchPathListUnconstrained: InitObjList (path=%d, pos=%d)", static_cast<int>(p), static_cast<int>(i));
        LogPrintf("matchPathListUnconstrained: AddObjToObjList");
        LogPrintf("matchPathListUnconstrained: has node %d", static_cast<int>(modelNodes.size()));
        LoadSave* patternNode = mgt->paths_[p].elements[i];
        for (Node* n : modelNodes) {
            if (mgt->cancel_) break;
            // After an abort the remaining nodes are passed over untested, so the function still
            // reaches its closing log line.
            if (ReportState().abort) continue;
            LoadSave* m = &n->base.base.base;
            if (!(m->classId == patternNode->classId || (m->classId < 0 && patternNode->classId < 0))) continue;
            if (isUsed(m)) continue;
            if (!objectTest(patternNode, m)) continue;
            mark(m);
            binding[patternNode] = m;
            advance(p, i);
            // The start is tried again by later components: its mark and binding go on return.
            binding.erase(patternNode);
            unmark(m);
        }
        LogPrintf("matchPathListUnconstrained: now FreeObjsFromObjList");
    }

    // Extends the occurrence by one arc and the node at its far end. Path elements alternate node,
    // arc, node, so i moves in steps of two: a path of five elements is entered with i = 0, 2 and
    // 4, and at 4 the test 4 + 2 >= 5 hands over to complete(). A path of a single node is
    // complete at once. On return the marks and bindings are as they were on entry.
    void advance(size_t p, size_t i) {
        if (ReportState().abort) return;
        mgt->refreshFeedback();
        const std::vector<LoadSave*>& path = mgt->paths_[p].elements;
        if (i + 2 >= path.size()) {
            complete(p);
            return;
        }
        LoadSave* patternFrom = path[i];
        LoadSave* arcP = path[i + 1];
        LoadSave* nodeP = path[i + 2];
        auto* a = reinterpret_cast<Node*>(bound(patternFrom));
        if (a == nullptr) return;
        // Decomposition may follow an arc against its direction, so the real direction is read
        // from the pattern arc here. If it leaves the pattern node, the model node's outgoing arcs
        // are searched, otherwise its incoming ones.
        const bool patternLeaves = GetArcFromNode(reinterpret_cast<Arc*>(arcP)) == reinterpret_cast<Node*>(patternFrom);
        LoadSave* b = bound(nodeP);
        for (bool incoming : {true, false}) {
            // The pattern arc's direction decides which list can hold a match.
            if (incoming == patternLeaves) continue;
            for (Arc* arc : CollectNodeArcs(a, incoming)) {
                if (ReportState().abort) return;
                LoadSave* am = &arc->base.base.base;
                if (isUsed(am)) continue;
                Node* other = incoming ? GetArcFromNode(arc) : GetArcToNode(arc);
                if (other == nullptr) continue;
                LoadSave* om = &other->base.base.base;
                // The far pattern node is already bound, as when a path closes a ring or runs into
                // an earlier path. The model arc must then end at exactly that node. The node was
                // tested and marked when it was bound, so just the arc is tested and marked here.
                if (b != nullptr) {
                    if (om != b || !objectTest(arcP, am)) continue;
                    mark(am);
                    binding[arcP] = am;
                    advance(p, i + 2);
                    binding.erase(arcP);
                    unmark(am);
                    return;  // parallel arcs give no further occurrence
                }
                if (!objectTest(arcP, am) || !objectTest(nodeP, om)) continue;
                mark(am);
                mark(om);
                binding[arcP] = am;
                binding[nodeP] = om;
                advance(p, i + 2);
                // Undoes all this step has added, so that the next arc is tried from the same
                // partial occurrence.
                binding.erase(nodeP);
                binding.erase(arcP);
                unmark(om);
                unmark(am);
            }
        }
    }

    // Reached at the end of path p. If paths remain, the next one goes on from its first node when
    // an earlier path has bound it, and otherwise starts afresh from the model's nodes. After the
    // last path the occurrence is whole, and it is tested and written period by period.
    void complete(size_t p) {
        if (p + 1 < mgt->paths_.size()) {
            LoadSave* first = mgt->paths_[p + 1].elements[0];
            if (bound(first) != nullptr) advance(p + 1, 0);
            else unconstrained(p + 1, 0);
            return;
        }
        // The loop changes no period or per-period record: its look-ups step on from period to period.
        PeriodLookup lookup;
        // Both pointers are set to the one look-up: objectTest() reads the search's own, the
        // criteria's period references read the match context's.
        const PeriodLookupScope own(periods, &lookup);
        const PeriodLookupScope matching(GetMatchContext()->periods, &lookup);
        uint32_t k = 0;
        // k counts along with the period list, so it is the position, from 0, that the per-period
        // records are looked up by.
        for (Period* per = model->firstPeriod; per != nullptr; per = reinterpret_cast<Period*>(per->base.base.base.next), ++k) {
            period = static_cast<int32_t>(k);
            periodDependence = false;
            bool pass = true;
            // The objects are tested again although the search has accepted them, because it let
            // through mismatches that depend on the period.
            for (const PatternPath& path : mgt->paths_) {
                for (LoadSave* e : path.elements) {
                    LoadSave* m = bound(e);
                    if (m == nullptr || !objectTest(e, m)) {
                        pass = false;
                        break;
                    }
                }
                if (!pass) break;
            }
            if (pass) {
                // Counts an occurrence once per period it holds in: one that holds in three
                // periods adds 3 and is written three times.
                ++mgt->matchCount_;
                WriteMatchOutput(model, pattern, k, file, BoundFn, this, &lookup);
                std::fflush(file);
                if (ReportState().abort) break;
            } else if (!periodDependence) {
                // The failure does not depend on the period, so later periods would fail as well.
                // A mismatch that does depend on it lets the loop go on to the next period.
                break;
            }
        }
        // Later tests are structural again, also after a loop that stopped early.
        period = -1;
    }
};

MatchMGT* MatchMGT::instance() {
    if (g_instance == nullptr) g_instance = new MatchMGT();
    return g_instance;
}

MatchMGT::~MatchMGT() {
    // Another MatchMGT object being destroyed must not take the shared instance away.
    if (g_instance == this) g_instance = nullptr;
}

// Leaves the file positioned at its end and the size in outputSize_. A null file gives 0 and
// leaves outputSize_ untouched.
int MatchMGT::getFilesize(FILE* file) {
    if (file == nullptr) return 0;
    std::fseek(file, 0, SEEK_END);
    outputSize_ = static_cast<int32_t>(std::ftell(file));
    return outputSize_;
}

// Cuts the pattern graph into paths for MatchSearch to follow, with each arc on one path. Later
// paths preferably start at a node already visited, so the search goes on from a bound node
// instead of trying the whole model. For arcs A-B, B-C and B-D between ordinary nodes, B has the
// highest score (3) and the paths are B-A, B-C and B-D. The result refers to paths_, which the
// next call clears.
const std::vector<PatternPath>& MatchMGT::decomposePattern(Root* pattern) {
    paths_.clear();
    if (pattern == nullptr || pattern->topGraph == nullptr) return paths_;
    std::vector<Node*> nodes;
    ForEachNode(pattern->topGraph, CollectNode, &nodes);
    struct Trav {
        // On the path being built. It is cleared for nodes and arcs when that path is finished.
        bool inPath = false;
        // Used up: an arc once its path is finished, a node once it has been on a path and has no
        // free arc left.
        bool done = false;
        // How often paths have passed through the node. A higher count makes it a better start,
        // since the search will have bound it already.
        int visits = 0;
    };
    std::unordered_map<LoadSave*, Trav> t;
    // Creates an empty entry when an object is first met, so the map holds the objects touched so
    // far.
    auto rec = [&](void* o) -> Trav& { return t[static_cast<LoadSave*>(o)]; };
    // The first arc of the node that is on no path yet, entering arcs before leaving ones, or
    // null.
    auto freeArc = [&](Node* n) -> Arc* {
        for (Arc* a = n->inFirst; a != nullptr; a = a->inNext)
            if (!rec(a).inPath && !rec(a).done) return a;
        for (Arc* a = n->outFirst; a != nullptr; a = a->outNext)
            if (!rec(a).inPath && !rec(a).done) return a;
        return nullptr;
    };
    // The number of arcs at the node, plus 1000 for the classes listed. A demand with one arc
    // scores 1001 and so starts a path before an ordinary node with twelve.
    auto score = [](Node* n) {
        int s = 0;
        for (Arc* a = n->inFirst; a != nullptr; a = a->inNext) ++s;
        for (Arc* a = n->outFirst; a != nullptr; a = a->outNext) ++s;
        switch (n->base.base.base.classId) {
        case ClassMachine: case ClassMachineDelta: case ClassCrew: case ClassTool: case ClassSupply: case ClassDemand:
        case ClassStorageDemand: case ClassMonitor:
            s += 1000;
            break;
        default:
            break;
        }
        return s;
    };
    // One path per round, until no node is left. A round ends either by using up at least one arc
    // or, for a node without a free arc, by marking that node done, so the loop comes to an end.
    for (;;) {
        Node* start = nullptr;
        int bestVisits = -1, bestScore = -1;
        for (Node* n : nodes) {
            const Trav& r = rec(n);
            if (r.inPath || r.done) continue;
            const int sc = score(n);
            // Visits count before the score, and the strict comparisons leave a tie with the node
            // met first. A node with no visits is chosen when no visited one still has a free arc,
            // that is, for the first path or a separate part of the pattern.
            if (r.visits > bestVisits || (r.visits == bestVisits && sc > bestScore)) {
                start = n;
                bestVisits = r.visits;
                bestScore = sc;
            }
        }
        if (start == nullptr) break;
        PatternPath path;
        std::vector<Node*> inThisPath;
        Node* n = start;
        for (;;) {
            rec(n).inPath = true;
            ++rec(n).visits;
            path.elements.push_back(&n->base.base.base);
            inThisPath.push_back(n);
            Arc* a = freeArc(n);
            if (a == nullptr) break;
            rec(a).inPath = true;
            path.elements.push_back(&a->base.base.base);
            // The arc is followed to its other end whichever way it points. advance() works out
            // the direction again.
            Node* other = GetArcFromNode(a) == n ? GetArcToNode(a) : GetArcFromNode(a);
            if (other == nullptr) break;
            // The path has come back to one of its own nodes. That node is added a second time and
            // ends the path, so a triangle gives seven elements: A, arc, B, arc, C, arc, A. When
            // the search reaches the last one it is already bound, which forces the ring to close.
            if (rec(other).inPath) {
                ++rec(other).visits;
                path.elements.push_back(&other->base.base.base);
                break;
            }
            n = other;
        }
        for (auto& [object, r] : t)
            if (object->classId == ClassArc && r.inPath) {
                r.inPath = false;
                r.done = true;
            }
        for (Node* m : nodes) {
            // The reference stays valid although freeArc() may add entries below: an unordered_map
            // does not move its elements when it grows.
            Trav& r = rec(m);
            if (r.done) continue;
            r.inPath = false;
            const bool inPath = std::find(inThisPath.begin(), inThisPath.end(), m) != inThisPath.end();
            // A node that still has a free arc stays available, and with its visits now counted it
            // is preferred as the next start.
            if (inPath && freeArc(m) == nullptr) r.done = true;
        }
        paths_.push_back(std::move(path));
    }
    return paths_;
}

// data is either one of the scope constants or a Set pointer passed as an integer. On success
// restrictingSet_ is null for a run over the whole model, or a private copy of the chosen members.
// False means the run must not start.
bool MatchMGT::InitSmartMatchSet(intptr_t data) {
    Root* root = ModelQueryManager::instance()->mainRoot();
    restrictingSet_ = nullptr;
    Set* source = nullptr;
    if (data == kScopeAll) {
        LogPrintf("InitSmartMatchSet: apply to all objects.\n");
        return true;
    }
    if (root == nullptr) return false;
    if (data == kScopeSelected) {
        LogPrintf("InitSmartMatchSet: apply to selected objects only.\n");
        // Done before the selected set is looked up, so that the copy below has the result of it.
        if (root->topGraph != nullptr) PropagateBlockSelection(root->topGraph);
        source = FindSelectedSet(root, AnySetKind);
    } else if (data == kScopeChosenSet) {
        LogPrintf("InitSmartMatchSet: apply to objects in set only.\n");
        source = ReportScenarioHooks().chosenSet ? ReportScenarioHooks().chosenSet() : nullptr;
        if (source == nullptr) {
            ShowInfo(kMessageCritical, MgtTr("No Restricted Set is selected. Please select a Set in the Set Dialog."));
            return false;
        }
    } else {
        LogPrintf("InitSmartMatchSet: apply to objects in set that is passed in.\n");
        source = reinterpret_cast<Set*>(data);
    }
    // The run works on its own set, because applyMgtList() deletes restrictingSet_ at the end:
    // handing it the source would delete the user's set. One left under this name is reused.
    Set* target = FindSetByName(root, kRestrictSetName, StructuralSet);
    if (target == nullptr) target = CreateSet(root, kRestrictSetName, StructuralSet, 0);
    if (target == nullptr) return false;
    // Without a source the set is emptied, and objectTest() then refuses every object: a run over
    // the selection with nothing selected finds no match, rather than searching the whole model.
    if (source != nullptr) CopySetMembers(root, target, source);
    else ClearSet(root, target);
    restrictingSet_ = target;
    return true;
}

void MatchMGT::setMgtActive(const QString& path, bool flag) {
    if (ModelQuery* q = ModelQueryManager::instance()->findQuery(path)) q->active = flag;
}

namespace {

// A listed report whose file was never read is read now, so that a model's reports run.
bool PatternHasNodes(ModelQuery* q) {
    if (q == nullptr) return false;
    if (!q->loaded && q->fileExists()) {
        // Reading the report changes the current root and needs Report mode, so both are noted and
        // put back below. The mode is written straight into the field here, without the switch
        // that setGraphMode() performs.
        Root* previous = CurrentModelRoot();
        const int mode = GraphModeManager::instance()->mode;
        GraphModeManager::instance()->mode = kGraphModeReport;
        Root* loaded = nullptr;
        if (OpenReportFile(q->name(), &loaded)) {
            // The pattern it replaces may be the one that was current (the open report in Report mode).
            const bool shown = previous == q->root;
            if (shown) previous = loaded;
            ModelQueryManager::instance()->replaceQueryRoot(q, loaded, shown);
        }
        GraphModeManager::instance()->mode = mode;
        RestoreCurrentModelRoot(previous);
    }
    // False for a report that is not loaded or has an empty pattern. Some callers ignore the
    // answer and call this just to have the file read.
    return q->root != nullptr && q->root->topGraph != nullptr && q->root->topGraph->firstNode != nullptr;
}

}  // namespace

// For the selection or the chosen set the current report runs. For the whole model or a set passed
// in, the listed reports that have a pattern run, and under a scenario such a report must also be
// active or be named by the scenario.
bool MatchMGT::applyMgts(intptr_t data, scen::Scenario* scenario) {
    LogPrintf("MatchMGT::applyMgts: begin matching...\n");
    if (!InitSmartMatchSet(data)) return false;
    ModelQueryManager* m = ModelQueryManager::instance();
    QList<ModelQuery*> list;
    if (data == kScopeSelected || data == kScopeChosenSet) {
        if (ModelQuery* q = m->findCurrentQueryEntry()) list.append(q);
    } else {
        // The list is gathered before PatternHasNodes() is called, because that can load a report
        // and change the manager's entries while its firstQuery()/nextQuery() walk is still going
        // on.
        for (ModelQuery* q = m->firstQuery(); q != nullptr; q = m->nextQuery()) list.append(q);
        QList<ModelQuery*> kept;
        for (ModelQuery* q : list) {
            if (!PatternHasNodes(q)) continue;
            if (scenario != nullptr && !q->active && !scenario->hasReport(q->displayName)) continue;
            kept.append(q);
        }
        list = kept;
        // A run over the model or a set that finds no report with a pattern still writes its
        // solution file anew, empty, as a publish does: a former file would pass for this run's.
        if (list.isEmpty() && scenario == nullptr) return writeEmptySolutionFile();
    }
    return applyMgtList(list, false, true);
}

// Fails just when the solution file could not be written. Other reasons for not running, such as
// no output file name, count as success. The error is cleared first because applyMgts() can return
// before it reaches the code that clears it.
bool MatchMGT::applyScenarioMgts(scen::Scenario* scenario) {
    outputError_.clear();
    return applyMgts(kScopeAll, scenario) || outputError_.isEmpty();
}

bool MatchMGT::applyFilePublishMgts() { return applyFilePublishMgt(QString()); }

// An empty name takes the active reports that have a pattern, a given one narrows them to the
// report of that name. The data editors are not started after the run.
bool MatchMGT::applyFilePublishMgt(const QString& smartFileName) {
    ModelQueryManager* m = ModelQueryManager::instance();
    QList<ModelQuery*> all;
    for (ModelQuery* q = m->firstQuery(); q != nullptr; q = m->nextQuery()) all.append(q);
    QList<ModelQuery*> list;
    for (ModelQuery* q : all)
        if (q->active && (smartFileName.isEmpty() || q->name() == smartFileName) && PatternHasNodes(q)) list.append(q);
    if (!list.isEmpty()) return applyMgtList(list, false, false);
    // Nothing gathered: the solution file is still written anew, empty, so that a publish never
    // takes up what an earlier report left in it.
    return writeEmptySolutionFile();
}

bool MatchMGT::writeEmptySolutionFile() {
    ModelQueryManager* m = ModelQueryManager::instance();
    const QString outputName = m->getQueryOutputFileName();
    OutputFile file(outputName.toLocal8Bit().toStdString());
    outputError_.clear();
    stoppedReport_.clear();
    if (m->getQueryOutputFileHandle(file) && file.commit()) return true;
    // With no output file name there is nothing to report: the failure is returned without a
    // message box, and outputError_ stays empty.
    if (outputName.isEmpty()) return false;
    outputError_ = SolutionFileError(outputName, file);
    ShowInfo(kMessageCritical, outputError_);
    return false;
}

bool MatchMGT::getSmtOutPut(QString& smtOutput, const char* smartFileName) {
    ModelQueryManager* m = ModelQueryManager::instance();
    smtOutput = QDir::toNativeSeparators(m->getQueryOutputFileName());
    const bool named = smartFileName != nullptr && smartFileName[0] != 0;
    const bool found = named ? m->findQuery(QString::fromUtf8(smartFileName)) != nullptr : m->hasCurrentQuery();
    if (!found) {
        ShowInfo(kMessageCritical, MgtTr("Report \"%1\" not loaded").arg(QString::fromUtf8(named ? smartFileName : "")));
        return false;
    }
    // The run changes things in the model for its own use. Putting the flag back keeps that from
    // counting as an edit by the user.
    const bool modified = IsDocumentModified();
    // Cleared here too, since the run below can return before it resets the error, and an old one
    // would then be taken for this run's.
    outputError_.clear();
    slotApplySelectedMgt(true);
    SetDocumentModified(modified);
    // A run that could not write the solution file left the former one, with other results, in
    // place: nothing may convert it as this run's.
    return outputError_.isEmpty();
}

bool MatchMGT::slotApplySelectedMgt(bool) {
    ModelQuery* q = ModelQueryManager::instance()->findCurrentQueryEntry();
    if (q == nullptr) return false;
    // Called to have the report's file read. A pattern without nodes still goes to the run, where
    // matchMGT() returns without writing anything for it.
    PatternHasNodes(q);
    QList<ModelQuery*> list{q};
    return applyMgtList(list, false, true);
}

// Runs the listed reports that have a pattern over the whole model, whatever their active flag
// says.
void MatchMGT::slotApplyActiveMgts() {
    if (!InitSmartMatchSet(kScopeAll)) return;
    ModelQueryManager* m = ModelQueryManager::instance();
    QList<ModelQuery*> all, list;
    for (ModelQuery* q = m->firstQuery(); q != nullptr; q = m->nextQuery()) all.append(q);
    for (ModelQuery* q : all)
        if (PatternHasNodes(q)) list.append(q);
    applyMgtList(list, false, true);
}

// Runs the reports into one solution file. The file is opened first, so that a failure there
// leaves the model untouched. Then the display bits, root, view and selection are saved and the
// main root is made current, because matchMGT() searches the current root. After the last report
// the file is committed and the saved state is put back. Returns whether the file was written.
bool MatchMGT::applyMgtList(const QList<ModelQuery*>& list, bool flag, bool startDataEditors) {
    (void)flag;
    stoppedReport_.clear();
    if (list.isEmpty()) return true;
    ModelQueryManager* manager = ModelQueryManager::instance();
    // The solution file appears whole or not at all.
    const QString outputName = manager->getQueryOutputFileName();
    OutputFile file(outputName.toLocal8Bit().toStdString());
    outputError_.clear();
    if (!manager->getQueryOutputFileHandle(file)) {
        if (outputName.isEmpty()) return false;
        outputError_ = SolutionFileError(outputName, file);
        ShowInfo(kMessageCritical, outputError_);
        return false;
    }
    output_ = file.stream();
    ReportState().csvMode = false;
    ResetOutputWriteStatus();
    Root* before = CurrentModelRoot();
    Root* main = manager->mainRoot();
    const bool report = MgtInReportMode();
    bool saved[7] = {};
    if (report && main != nullptr) {
        // Each bit is noted and cleared, and after the run the ones that were set are switched on
        // again.
        for (int i = 0; i < 7; ++i) {
            saved[i] = (main->displayOptions & kDisplayBits[i]) != 0;
            main->displayOptions &= ~kDisplayBits[i];
        }
    }
    SwitchRoot(main);
    const BlockContextKeeper keeper(main);
    if (main != nullptr) SaveViewAndSelection(main);
    ReblockAll();
    const QString modelPath = GetModelPath();
    modelSize_ = QFileInfo(modelPath).size();
    const ReportRunWindowServiceHooks& windows = ReportRunWindowHooks();
    // The feedback window is opened for model files above 400000 bytes. Smaller runs show a busy
    // cursor.
    feedback_ = MgtDisplayExists() && modelSize_ > 400000 && windows.openFeedback != nullptr;
    if (feedback_) windows.openFeedback();
    QString message;
    {
        // The inner block ends this object's life after the last report, before the file is
        // committed and the view restored.
        const CommodityNamesOnly names;
        for (ModelQuery* q : list) matchMGT(q, message);
    }
    if (MgtDisplayExists() && !(windows.closeFeedback && windows.closeFeedback())) RestoreBusyCursor();
    feedback_ = false;
    LogPrintf("MatchMGT::applyMgts: end matching...\n");
    // Cleared before the stream is closed by the commit or abandon below: refreshFeedback() reads
    // its position through this pointer and does nothing when it is null.
    output_ = nullptr;
    bool written = false;
    // A failed write in some report gives up the whole file, so a solution file with missing rows
    // does not replace the former one.
    if (OutputWriteFailed()) file.abandon(ENOSPC);
    else written = file.commit();
    // Restored while the main root is still the current one, as it was when the state was saved.
    if (main != nullptr) RestoreViewAndSelection(main);
    SwitchRoot(before);
    if (report && main != nullptr)
        for (int i = 0; i < 7; ++i)
            if (saved[i]) main->displayOptions |= kDisplayBits[i];
    LogPrintf("MatchMGT::applyMgts: end matching...\n");
    if (!message.isEmpty()) {
        LogPrintf("%s\n", message.toUtf8().constData());
        if (!IsPublishRunning()) ShowInfo(kMessageInformation, message);
    }
    if (!written) {
        outputError_ = SolutionFileError(outputName, file);
        ShowInfo(kMessageCritical, MgtTr("Not enough space in Smart output file.") + QLatin1Char('\n') + outputError_);
    } else if (startDataEditors && MgtDisplayExists() && !cancel_) {
        RunDataEditors(true);
    }
    // The copy made for this run goes, and with a null pointer the next search is not limited by
    // it.
    if (restrictingSet_ != nullptr && main != nullptr) {
        DeleteSet(main, restrictingSet_);
        restrictingSet_ = nullptr;
    }
    return written;
}

// Runs one report over the current root. Start and end lines enclose its rows and are also written
// when nothing matches. A pattern without paths returns before the start line, so it leaves no
// trace in the file. message keeps the text of the last report without a match, and the caller
// shows it once.
void MatchMGT::matchMGT(ModelQuery* query, QString& message) {
    cancel_ = false;
    Root* pattern = query != nullptr ? query->root : nullptr;
    decomposePattern(pattern);
    if (paths_.empty()) return;
    Root* model = CurrentModelRoot();
    const QByteArray path = query->name().toUtf8();
    CurrentReportQueryName() = query->name();
    if (MgtDisplayExists()) {
        if (feedback_ && ReportRunWindowHooks().showFeedback) {
            feedbackShown_ = 0;
            ReportRunWindowHooks().showFeedback(query->name(), QString::fromStdString(GetSmartFilePath()));
        } else {
            RestoreBusyCursor();
        }
    }
    WriteReportStartLines(output_, path.constData(), model);
    LogPrintf("matchMGT: initForTrav");
    {
        // The values follow the order of the members, so a field added in the middle of
        // MatchSearch shifts them here and in ExportMgt(). The block ends the search, and frees
        // its queries, before the results are looked at.
        MatchSearch search{this, model, pattern, output_, {}, {}, {}, -1, false, {}};
        if (model != nullptr && model->topGraph != nullptr) ForEachNode(model->topGraph, CollectNode, &search.modelNodes);
        query->hasOutput = true;
        matchCount_ = 0;
        ReportRunState& s = ReportState();
        s.headerPending = true;
        // Left set by an earlier report, the flag would make unconstrained() and advance() skip
        // this one's search.
        s.abort = false;
        s.abortReason.clear();
        // The units an export (which shows no warning) found missing are not this report's.
        s.unitWarning = false;
        s.missingUnits.clear();
        LogPrintf("matchMGT: matchPathListUnconstrained");
        // Path 0 exists, because an empty decomposition has returned above.
        search.unconstrained(0, 0);
        LogPrintf("matchMGT: done matchPathListUnconstrained");
    }
    ReportRunState& s = ReportState();
    // The first reason found stands for the whole run, and later reports do not replace it.
    if (s.abort && stoppedReport_.isEmpty()) stoppedReport_ = QString::fromStdString(s.abortReason);
    if (s.abort || matchCount_ == 0) {
        message = MgtTr("No matches found for report \"%1\".").arg(query->displayName);
        query->hasOutput = false;
    }
    if (s.unitWarning) {
        ShowInfo(kMessageWarning, MgtTr("Warning: Unit of measure %1 is not defined for all commodities,\nnodes and arcs in this report.")
                                      .arg(QString::fromStdString(s.missingUnits)));
        s.unitWarning = false;
        s.missingUnits.clear();
    }
    WriteReportEndLine(output_, path.constData());
    // The paths point into the pattern's records, which a reload of the report can replace, so
    // they are not kept beyond the run.
    paths_.clear();
}

// Called from each step of the search, so it returns quickly unless the output has grown by more
// than 32768 bytes since the last display. After a refresh at 40000 bytes the next one comes
// beyond 72768.
void MatchMGT::refreshFeedback() {
    if (!feedback_ || output_ == nullptr || ReportRunWindowHooks().refreshFeedback == nullptr) return;
    const long size = std::ftell(output_);
    if (size < 0) return;
    // A smaller file is a new one.
    if (feedbackShown_ > size) feedbackShown_ = 0;
    if (size - feedbackShown_ <= 32768) return;
    feedbackShown_ = size;
    // Below 1048576 bytes the size is shown in KB, from there on in MB: 40960 gives "40.00 KB" and
    // 1048576 gives "1.00 MB".
    const QString text = size < 1048576 ? QString::asprintf("%.2f KB", size / 1024.0)
                                        : QString::asprintf("%.2f MB", size / 1048576.0);
    ReportRunWindowHooks().refreshFeedback(text);
}

void MatchMGT::slotExportMgtSelect() {
    ModelQueryManager* manager = ModelQueryManager::instance();
    ModelQuery* query = manager->findCurrentQueryEntry();
    if (query == nullptr) return;
    // Window updates stay off while mode and root change, and are switched on again at the end.
    manager->setGuiUpdates(false);
    GraphModeManager* modes = GraphModeManager::instance();
    const int mode = modes->mode;
    // The report is opened in Report mode. If the user was in another mode, the model root and
    // that mode are brought back below before the export starts.
    if (mode != kGraphModeReport) modes->setGraphMode(kGraphModeReport);
    manager->openQuery(query);
    if (mode != kGraphModeReport) {
        // A replace's backups point into the root being left.
        ClearObjBackups();
        manager->activateModelRoot();
        modes->setGraphMode(mode);
    }
    if (ReportRunWindowHooks().showCurrentModel) ReportRunWindowHooks().showCurrentModel();
    if (PatternHasNodes(query) && ReportRunWindowHooks().exportReport) ReportRunWindowHooks().exportReport(query);
    manager->setGuiUpdates(true);
}

int MatchMGT::exportMgtByName(const char* mgtName, const char* fileName) {
    ModelQuery* q = ModelQueryManager::instance()->findQuery(QString::fromUtf8(mgtName != nullptr ? mgtName : ""));
    if (q == nullptr) {
        const QString expanded = QString::fromStdString(ExpandPathCString(mgtName != nullptr ? mgtName : ""));
        ShowInfo(kMessageCritical, MgtTr("Report query \"%1\" not loaded.").arg(expanded));
        return 0;
    }
    return ExportMgt(q, fileName);
}

// Writes the matches of one report to its own CSV file, with the same saving and restoring around
// the search as applyMgtList(). Returns 0 when there were matches, 1 when there were none (the
// file is still made), and kExportWriteFailed when the file could not be made or the search
// stopped with an error; exportFailure_ then has the reason.
int MatchMGT::ExportMgt(ModelQuery* query, const char* fileName) {
    LogPrintf("ExportMgt: begin matching...\n");
    exportFailure_.clear();
    // A Cancel of an earlier run must not stop the export's search.
    cancel_ = false;
    // Stays set after the export. applyMgtList() clears it at the start of its own run.
    ReportState().csvMode = true;
    // Has to come before the current root is noted: loading can replace the pattern that is
    // current, and the SwitchRoot() at the end would otherwise go back to the replaced one.
    PatternHasNodes(query);
    Root* before = CurrentModelRoot();
    Root* main = ModelQueryManager::instance()->mainRoot();
    LogPrintf("ExportMgt: installNewRootCur");
    SwitchRoot(main);
    LogPrintf("ExportMgt: save blockcontext");
    const BlockContextKeeper keeper(main);
    if (main != nullptr) SaveViewAndSelection(main);
    LogPrintf("ExportMgt: InitOutputTuple");
    ResetOutputWriteStatus();
    LogPrintf("ExportMgt: ReblockAll");
    ReblockAll();
    // An optional, so that it can be ended by reset() before the view is restored, without another
    // block around the branches below.
    std::optional<CommodityNamesOnly> names;
    names.emplace();
    decomposePattern(query != nullptr ? query->root : nullptr);
    int result = 1;
    const char* name = fileName != nullptr ? fileName : "";
    // Needs a query: the branch below that can have a null one tests it before calling.
    auto noMatch = [&] {
        LogPrintf("ExportMGT: No matches found for report %s.", query->name().toUtf8().constData());
        if (!IsPublishRunning()) ShowInfo(kMessageInformation, MgtTr("No matches found for report \"%1\".").arg(query->displayName));
        query->hasOutput = false;
    };
    if (query == nullptr || paths_.empty()) {
        if (query != nullptr) noMatch();
        // The export is made empty; one that cannot be made fails and says why.
        OutputFile empty(name);
        if (!empty.open() || !empty.commit()) {
            LogPrintf("Unable to open file %s. Action canceled.", name);
            exportFailure_ = QString::fromStdString(empty.reason());
            result = kExportWriteFailed;
        }
    } else if (OutputFile file(name); !file.open()) {
        LogPrintf("Unable to open file %s. Action canceled.", name);
        ShowInfo(kMessageCritical, MgtTr("Unable to open file \"%1\". Action cancelled.").arg(QString::fromUtf8(name)));
        // A file that cannot be made is not written either: the callers say why and fail.
        exportFailure_ = QString::fromStdString(file.reason());
        result = kExportWriteFailed;
    } else {
        // The export appears whole or not at all: a failed write leaves a former file as it was.
        LogPrintf("ExportMgt: matchMGT");
        LogPrintf("matchMGT: initForTrav");
        CurrentReportQueryName() = query->name();
        Root* model = CurrentModelRoot();
        {
            MatchSearch search{this, model, query->root, file.stream(), {}, {}, {}, -1, false, {}};
            if (model != nullptr && model->topGraph != nullptr) ForEachNode(model->topGraph, CollectNode, &search.modelNodes);
            query->hasOutput = true;
            matchCount_ = 0;
            ReportState().headerPending = true;
            ReportState().abort = false;
            ReportState().abortReason.clear();
            LogPrintf("matchMGT: matchPathListUnconstrained");
            search.unconstrained(0, 0);
            LogPrintf("matchMGT: done matchPathListUnconstrained");
        }
        // A stopped search is also announced as having no match, even if it had written rows. Its
        // result is then set to the failure code below.
        if (ReportState().abort || matchCount_ == 0) noMatch();
        else result = 0;
        LogPrintf("ExportMgt: done matchMGT");
        // A search stopped by an error leaves the rows before it: the export is not made, a former
        // file stays as it was, and the callers fail with the error.
        if (ReportState().abort) {
            file.discard();
            exportFailure_ = QString::fromStdString(ReportState().abortReason);
            result = kExportWriteFailed;
        // The first failed write is the reason, whichever write it was.
        } else if (!file.commit()) {
            ReportState().writeFailed = true;
            exportFailure_ = QString::fromStdString(file.reason());
            result = kExportWriteFailed;
        }
    }
    paths_.clear();
    names.reset();
    LogPrintf("ExportMgt: installNewRootCur");
    LogPrintf("ExportMgt: RestoreBlockContext");
    // The reverse of the order at the start: first the main root's view and selection, then the
    // root that was current before.
    if (main != nullptr) RestoreViewAndSelection(main);
    SwitchRoot(before);
    LogPrintf("ExportMgt: end matching...\n");
    if (OutputWriteFailed())
        ShowInfo(kMessageCritical, MgtTr("Not enough space in .csv output file.") + QLatin1Char('\n') +
                                       MgtTr("Could not write \"%1\": %2").arg(QString::fromUtf8(name), exportFailure_));
    return result;
}
