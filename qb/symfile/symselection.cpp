// The selection writer and the user-settings writer, both over the record writers of the model
// writer, each with its own error exit so that a failed write ends cleanly.
#include "symfile/symselection.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "console/graphmode.h"
#include "console/log.h"
#include "console/outputfile.h"
#include "kernel/classids.h"
#include "kernel/arcs.h"
#include "kernel/blocks.h"
#include "kernel/methods.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/periods.h"
#include "kernel/records.h"
#include "kernel/sets.h"
#include "kernel/views.h"
#include "kernel/walkers.h"
#include "console/messages.h"
#include "symfile/filekind.h"
#include "symfile/filemanager.h"
#include "symfile/symarcs.h"
#include "symfile/symcurrency.h"
#include "symfile/symnodes.h"
#include "symfile/symperiods.h"
#include "symfile/symprogress.h"
#include "symfile/symprolog.h"
#include "symfile/symrecords_int.h"
#include "symfile/symroot.h"
#include "symfile/symsave.h"
#include "symfile/symsets.h"
#include "symfile/symunits.h"
#include "symfile/symviews.h"
#include "symfile/symwrite.h"

namespace {



// Sizes the progress for a partial save as SymSaveModel does for a full one: one step per node or
// arc and period. The first done steps are counted at once, before a record is written. With 200
// nodes, 300 arcs and 12 periods the total is 6000 and a percentage shows every 120 steps; a done
// of 30 leaves 90 to go to the first. With a total of 1000 the step is 20, so the same 30 already
// show 2 percent and leave 10 counted.
void StartCounters(Root* root, int32_t done) {
    int32_t nodes = 0;
    int32_t arcs = 0;
    if (root->topGraph != nullptr) {
        ForEachNode(root->topGraph, CountObject, &nodes);
        ForEachArc(root->topGraph, CountObject, &arcs);
    }
    // The cast makes both the sum and the product 64-bit. 3,000,000 objects over 1000 periods give
    // 3,000,000,000, which is cut to 2147483647 instead of wrapping negative.
    const int64_t total = (static_cast<int64_t>(nodes) + arcs) * root->periodCount;
    SymStartSaveCounters(total > 2147483647 ? 2147483647 : static_cast<int32_t>(total));
    for (int32_t i = 0; i < done; ++i) SymSaveProgressStep();
}

// Declared ahead because SaveBlock and SaveElement call each other, once for each level of nested
// Blocks.
void SaveElement(SaveFileManager* manager, LoadSave* element);

// A Block's contents (nested Blocks complete first), its membership lines, "blockset" and its own
// lines.
void SaveBlock(SaveFileManager* manager, Block* block) {
    // Nodes go before arcs, so the arcs of this graph follow the lines of its nodes. A Block
    // without a graph skips its contents but still gets its "blockset" and own lines.
    if (block->graph != nullptr) {
        for (Node* node = block->graph->firstNode; node != nullptr; node = Next(node)) SaveElement(manager, &node->base.base.base);
        for (Arc* arc = block->graph->firstArc; arc != nullptr; arc = Next(arc)) SaveElement(manager, &arc->base.base.base);
    }
    // Must come after the recursion: each nested Block leaves the switch off when it returns. It
    // is on just for this Block's own records and goes off again for the siblings that follow.
    // When a write throws, the last line is not reached and SymSaveSelectedSet's catch sets the
    // switch.
    SetSymBlockWriting(true);
    if (block->graph != nullptr && block->blockSet != nullptr)
        for (Node* node = block->graph->firstNode; node != nullptr; node = Next(node))
            SymSaveSetMember(manager, block->blockSet, node);
    SymPrintf(manager, "blockset \"%s\"\n", symrec::Quotable(block->base.name).c_str());
    SymSaveNode(manager, &block->base);
    SetSymBlockWriting(false);
}

// The Block test has to stay ahead of the node test. A Block is a node too, and as a plain node it
// would lose its contents and membership lines. Objects of other classes write nothing.
void SaveElement(SaveFileManager* manager, LoadSave* element) {
    if (element->classId == ClassBlock) SaveBlock(manager, reinterpret_cast<Block*>(element));
    else if (element->classId == ClassArc) SymSaveArc(manager, reinterpret_cast<Arc*>(element));
    else if (ObjIsA(element, ClassNode)) SymSaveNode(manager, reinterpret_cast<Node*>(element));
}

// The context that ForEachSetMember hands back to SaveSelectedElement. The pointers in done are
// borrowed from the model and serve only for comparison.
struct SelectionWalk {
    SaveFileManager* manager;
    std::vector<LoadSave*> done;  // a node with several selected buckets is written once
};

int SaveSelectedElement(void* context, void* member) {
    auto* walk = static_cast<SelectionWalk*>(context);
    auto* object = static_cast<LoadSave*>(member);
    // A selected bucket stands for the object that owns it. For a node with three selected
    // buckets, the first writes the node and the other two end at the search below.
    if (ObjIsA(object, ClassBucket)) object = reinterpret_cast<Bucket*>(object)->owner;
    if (object == nullptr) return 0;
    for (LoadSave* seen : walk->done)
        if (seen == object) return 0;
    walk->done.push_back(object);
    SaveElement(walk->manager, object);
    return 0;
}

// The comparison is of the text as it stands, so case counts: "no risk" is taken for a real
// strategy and gets a line.
bool IsNoRisk(const char* strategy) {
    return strategy == nullptr || strategy[0] == 0 ||
           std::strncmp(strategy, "No Risk", static_cast<size_t>(MaxStringLength)) == 0;
}

// Leaves the whole pair out when the cleaned text is empty. The leading space lets calls follow
// the record word directly, without a separator of their own.
void PutPair(SaveFileManager* manager, const char* tag, const char* value) {
    const std::string text = symrec::Quotable(value);
    if (!text.empty()) SymPrintf(manager, " %s \"%s\"", tag, text.c_str());
}

// Unlike PutPair this writes the tag in every case: an id that is empty after cleaning goes out as
// "undefined".
void PutIdPair(SaveFileManager* manager, const char* tag, const char* value) {
    const std::string text = symrec::Quotable(value);
    SymPrintf(manager, " %s \"%s\"", tag, text.empty() ? "undefined" : text.c_str());
}

// Null when the object has no bucket or its bucket gives no name. Otherwise the pointer is the one
// held in the bucket's name slot, not a copy.
const char* FirstBucketPeriod(LoadSave* owner) {
    LoadSave* bucket = VirtFirstBucket(owner);
    char** name = bucket != nullptr ? GetBucketPeriodName(bucket) : nullptr;
    return name != nullptr ? *name : nullptr;
}

// Takes nodes and arcs alike, since SymSaveRiskAssignment tells them apart by class. The two steps
// below cast straight to Node and so belong only with a walk over nodes.
int RiskAssignmentStep(void* context, void* object) {
    SymSaveRiskAssignment(static_cast<SaveFileManager*>(context), object);
    return 0;
}

int NodePositionStep(void* context, void* object) {
    SymWriteNodePosition(static_cast<SaveFileManager*>(context), static_cast<Node*>(object));
    return 0;
}

int BlockAssetStep(void* context, void* object) {
    SymWriteBlockAssetSettings(static_cast<SaveFileManager*>(context), static_cast<Node*>(object));
    return 0;
}


void Critical(const std::string& text) {
    ShowMessageDialog(nullptr, kMessageCritical, text.c_str(), nullptr, nullptr, nullptr, nullptr, 0, false);
}

}  // namespace

// Writes into the manager and flushes it, but leaves commit or discard to the caller. Without a
// selected set no record is written and the result is still 1 when the flush succeeds.
int SymSaveSelectedSet(Root* root, SaveFileManager* manager, const char*) {
    if (root == nullptr || manager == nullptr) return 0;
    StartModelProgress(true);
    // Purging comes before the lookup, so that the set found is one that is still there during the
    // walk.
    PurgeAllSets(root);
    StartCounters(root, 30);
    Set* selected = FindSelectedSet(root, MaskSet);
    SelectionWalk walk{manager, {}};
    try {
        // Off for the walk; SaveBlock switches it on around a Block's own lines. Both ways out,
        // normal and by a write error, leave it on, which is also how SymSaveModel leaves it.
        SetSymBlockWriting(false);
        if (selected != nullptr) ForEachSetMember(root->topGraph, selected, SaveSelectedElement, &walk);
        SetSymBlockWriting(true);
    } catch (const SymWriteError&) {
        SetSymBlockWriting(true);
        LogPrintf("SymSaveSelectedSet: write failed");
        return 0;
    }
    // A full disk shows here, before the save says it is done.
    if (!manager->flush()) {
        LogPrintf("SymSaveSelectedSet: write failed");
        return 0;
    }
    FinishSaveProgress();
    return 1;
}

namespace {

// Goes by the object's own selected flag, not by the "Selected" set that SymSaveSelectedSet walks.
// Null is refused, so it never gets into the collected nodes.
bool IsPlainCopied(Node* node) {
    return node != nullptr && (node->base.flags & ObjFlagSelected) != 0 && node->base.base.base.classId != ClassBlock;
}

// The vector keeps the nodes in walk order for writing; the hash set holds the same nodes for the
// quick end tests of the arcs.
struct PlainWalk {
    std::vector<Node*> nodes;
    std::unordered_set<const Node*> collected;
    std::vector<Arc*> arcs;
};

int CollectPlainNode(void* context, void* object) {
    auto* node = static_cast<Node*>(object);
    auto* walk = static_cast<PlainWalk*>(context);
    if (IsPlainCopied(node) && walk->collected.insert(node).second) walk->nodes.push_back(node);
    return 0;
}

// An arc into a closed block ends, through the block's link, at a node inside it: only arcs both of
// whose ends were collected are copied.
int CollectPlainArc(void* context, void* object) {
    auto* arc = static_cast<Arc*>(object);
    auto* walk = static_cast<PlainWalk*>(context);
    // The arc's own selection does not matter, only its two ends. An arc with a missing end drops
    // out, as null is never collected. The node walk must be complete before this one starts.
    if (walk->collected.count(GetArcFromNode(arc)) != 0 && walk->collected.count(GetArcToNode(arc)) != 0)
        walk->arcs.push_back(arc);
    return 0;
}

}  // namespace

int SymSaveModelPlain(Root* root, SaveFileManager* manager, const char*) {
    if (root == nullptr || manager == nullptr) return 0;
    PlainWalk walk;
    // The nodes the network shows: those inside a closed block are not drawn, whatever their flags
    // kept from a selection made inside it or reaching into it.
    if (root->topGraph != nullptr) {
        ForEachGraphNode(root->topGraph, CollectPlainNode, &walk);
        ForEachArc(root->topGraph, CollectPlainArc, &walk);
    }
    int32_t minX = 0;
    int32_t minY = 0;
    // The first node sets both minima; starting from 0 would keep 0 for a selection with only
    // positive coordinates. Nodes at 300, 120 and 180, 400 give 180 and 120, a corner where no
    // node need be. An empty selection keeps 0, 0.
    for (size_t i = 0; i < walk.nodes.size(); ++i) {
        minX = i == 0 ? walk.nodes[i]->x : std::min(minX, walk.nodes[i]->x);
        minY = i == 0 ? walk.nodes[i]->y : std::min(minY, walk.nodes[i]->y);
    }
    // Has to precede the node lines: SymWriteNodePlain is given only the manager and the node, not
    // the shift.
    SetSymPlainShift(minX, minY, root->scale);
    // Each commodity once, in the order of first use, so that a commodity shared by several nodes
    // gets one record.
    std::vector<Commodity*> commodities;
    for (Node* node : walk.nodes)
        for (AttachLink* link = node->attachFirst; link != nullptr; link = Next(link)) {
            Commodity* commodity = link->attach != nullptr ? link->attach->commodity : nullptr;
            if (commodity != nullptr && std::find(commodities.begin(), commodities.end(), commodity) == commodities.end())
                commodities.push_back(commodity);
        }
    try {
        // Period and commodities come before the nodes whose attach points use them, and the nodes
        // before the arcs that join them.
        SymPuts("addroot <scale> 1.0\n", manager);
        SymPuts("addperiod <name> \"Period_1\"\n", manager);
        for (Commodity* commodity : commodities) SymWriteCommodity(manager, commodity);
        for (Node* node : walk.nodes) SymWriteNodePlain(manager, node);
        for (Arc* arc : walk.arcs) SymWriteArcPlain(manager, arc);
        SymWriteLastViewLine(manager);
    } catch (const SymWriteError&) {
        LogPrintf("SymSaveModelPlain: write failed");
        return 0;
    }
    return 1;
}

// The returns for other classes and for objects without a strategy come before the first output,
// so no partial line is left and no progress step is counted.
void SymSaveRiskAssignment(SaveFileManager* manager, void* object) {
    auto* header = static_cast<LoadSave*>(object);
    if (ObjIsA(header, ClassNode)) {
        auto* node = static_cast<Node*>(object);
        if (IsNoRisk(node->riskStrategy)) return;
        SymPuts("addnode", manager);
        // The type is the name of the object's actual class, so kinds of node derived from the
        // node class keep their own.
        PutPair(manager, "<type>", LSTable()[header->classId].name);
        PutPair(manager, "<name>", node->name);
        PutIdPair(manager, "<integrationId>", node->integrationId);
        PutPair(manager, "<riskStrategy>", node->riskStrategy);
        PutPair(manager, "<period>", FirstBucketPeriod(header));
    } else if (header->classId == ClassArc) {
        auto* arc = static_cast<Arc*>(object);
        if (IsNoRisk(arc->riskStrategy)) return;
        Node* from = GetArcFromNode(arc);
        Node* to = GetArcToNode(arc);
        // An arc is identified by its commodity and both ends, each with name and id.
        SymPuts("addarc", manager);
        PutPair(manager, "<commodity>", arc->commodity != nullptr ? arc->commodity->name : nullptr);
        PutIdPair(manager, "<commodityId>", arc->commodity != nullptr ? arc->commodity->commodityId : nullptr);
        PutPair(manager, "<from>", from != nullptr ? from->name : nullptr);
        PutIdPair(manager, "<fromId>", from != nullptr ? from->integrationId : nullptr);
        PutPair(manager, "<to>", to != nullptr ? to->name : nullptr);
        PutIdPair(manager, "<toId>", to != nullptr ? to->integrationId : nullptr);
        PutPair(manager, "<riskStrategy>", arc->riskStrategy);
        PutPair(manager, "<period>", FirstBucketPeriod(header));
    } else {
        return;
    }
    SymPutc('\n', manager);
    SymSaveProgressStep();
}

bool SymSaveUserSettings(const char* fileName, bool compressed, int* errorNumber) {
    if (errorNumber != nullptr) *errorNumber = 0;
    Root* root = CurrentModelRoot();
    if (root == nullptr || fileName == nullptr) return false;
    std::unique_ptr<SaveFileManager> manager;
    if (compressed) manager = std::make_unique<GzipSaveFileManager>();
    else manager = std::make_unique<StandardSaveFileManager>();
    if (!manager->openFile(fileName)) {
        if (errorNumber != nullptr) *errorNumber = manager->errorNumber();
        return false;
    }
    const BlockContextKeeper keeper(root);
    SaveBlockContext(root);
    StartCounters(root, 0);
    // A failed write only clears this flag instead of returning, because the block context must be
    // restored and the file discarded on that path as well.
    bool written = true;
    try {
        SymSaveRoot(manager.get(), root, true, true);
        if (root->topGraph != nullptr) ForEachNode(root->topGraph, NodePositionStep, manager.get());
        SymWriteViews(manager.get(), root);
        for (RiskStrategy* s = root->riskFirst; s != nullptr; s = Next(s)) SymSaveRiskStrategy(manager.get(), s);
        if (root->topGraph != nullptr) ForEachNodeAndArc(root->topGraph, RiskAssignmentStep, manager.get());
        // Follows the position and risk walks and precedes the capital-asset walk; SymSaveModel
        // likewise reblocks only after its nodes and arcs.
        ReblockAll();
        if (root->topGraph != nullptr) ForEachNode(root->topGraph, BlockAssetStep, manager.get());
        SymWriteMapLegendKeys(manager.get(), root);
        SymSaveBatchScripts(manager.get());
        // Of the steps registered by other libraries only those of the Reports place run here.
        RunSymSaveSteps(SymSavePlace::Reports, manager.get());
    } catch (const SymWriteError&) {
        written = false;
        LogPrintf("SymSaveUserSettings: write failed");
    }
    RestoreBlockContext(root);
    // The commit is tried only after complete writing, so a partial file does not replace the
    // target. A failed commit ends in discard too.
    const bool saved = written && manager->commit();
    if (!saved) manager->discard();
    if (!saved && errorNumber != nullptr) *errorNumber = manager->errorNumber();
    return saved;
}

bool SaveSelectionAsImportFile(Root* root, const char* fileName) {
    if (root == nullptr || fileName == nullptr) return false;
    const bool compressed = IsGzipFileName(fileName);
    std::unique_ptr<SaveFileManager> manager;
    if (compressed) manager = std::make_unique<GzipSaveFileManager>();
    else manager = std::make_unique<StandardSaveFileManager>();
    // The file kind is shared state: it is set before the file is opened, and both ways out from
    // here put it back to the model kind.
    SetFileKind(compressed ? kFileKindImportGz : kFileKindImport);
    if (!manager->openFile(fileName)) {
        SetFileKind(kFileKindModel);
        Critical(QCoreApplication::translate("QObject", "Could NOT save to \"%1\".")
                     .arg(QString::fromUtf8(fileName))
                     .toUtf8()
                     .toStdString());
        return false;
    }
    // Commit is reached only when the selection was written and flushed in full.
    const bool saved = SymSaveSelectedSet(root, manager.get(), fileName) == 1 && manager->commit();
    if (!saved) {
        manager->discard();
        // The system's text, then the reason the write was refused.
        std::string text = Translated("Insufficient space to save import file.");
        // The reason is added only when the system gave an error number. Both values go into one
        // arg call, so a "%2" inside the file name is not taken for a placeholder.
        if (manager->errorNumber() != 0) {
            text += '\n';
            text += QCoreApplication::translate("QObject", "Could not write \"%1\": %2")
                        .arg(QString::fromUtf8(fileName), QString::fromStdString(SystemReason(manager->errorNumber())))
                        .toStdString();
        }
        Critical(text);
    }
    SetFileKind(kFileKindModel);
    return saved;
}
