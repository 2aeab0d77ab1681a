// "addcamdata" and its writer, and "connectnodes".
#include "symfile/symcam.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/log.h"
#include "console/textutil.h"
#include "kernel/arcs.h"
#include "kernel/attach.h"
#include "kernel/walkers.h"
#include "kernel/classids.h"
#include "kernel/fields.h"
#include "kernel/ls.h"
#include "kernel/nodeuom.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "kernel/sets.h"
#include "symfile/filemanager.h"
#include "symfile/symarcs.h"
#include "symfile/symline.h"
#include "symfile/symlookup.h"
#include "symfile/symreader.h"
#include "symfile/symrecords_int.h"
#include "symfile/symsave.h"
#include "symfile/symwrite.h"

namespace {

// SymConnectNodes casts a node to Storage on the strength of this test, so a class id may be added
// here only if its objects really have that layout.
bool IsStorageKind(int32_t classId) {
    return classId == ClassStorage || classId == ClassStorageDemand || classId == ClassStorageCover ||
           classId == ClassStorageCoverLocal;
}

// The node of "connectnodes": by the id in the node index when one is given, else by the word.
Node* ConnectEnd(const char* word, const char* id) {
    // A non-empty id decides alone: when the index does not hold it the result is null, with no
    // second try by the word.
    if (id != nullptr && id[0] != 0) return FindNodeByKey(nullptr, id);
    return FindNodeByKey(word, nullptr);
}


}  // namespace

// Nothing in the set changes until the set, its kind and the period have all passed their checks.
// A rejected line costs only a message, since the return value is true on every path.
bool SymAddCamData(Root* root, char** args) {
    const std::string setWord = symrec::Trimmed(args[0]);
    const std::string targetWord = symrec::Trimmed(args[1]);
    const std::string minWord = symrec::Trimmed(args[2]);
    const std::string periodWord = symrec::Trimmed(args[3]);
    if (setWord.empty()) {
        SymLineMessage("Cannot add data to set because the set is missing.", false);
        return true;
    }
    if (periodWord.empty()) {
        SymLineMessage("Cannot add data to set because period is missing.", false);
        return true;
    }
    Set* set = FindSetByName(root, setWord.c_str(), AnySetKind);
    if (set == nullptr) {
        SymLineMessageF(false, "Cannot add data to set %s because the set does not exist", setWord.c_str());
        return true;
    }
    if (set->kind != StructuralSet && set->kind != BlockSet) {
        SymLineMessageF(false, "Cannot add data to set %s because the set is not a Structural or Block set.",
                        setWord.c_str());
        return true;
    }
    if (FindPeriodByExactName(root, periodWord.c_str()) == nullptr) {
        SymLineMessage("Cannot add data to set becuase the period is invalid.", false);
        return true;
    }
    // Both targets belong to the set, not to the period, so each further record for the same set
    // overwrites them and the last one read wins.
    set->target = ToInt32(targetWord.c_str());
    set->minTarget = ToInt32(minWord.c_str());
    // The maximum is settled first because the minimum is then measured against it: -5 and 3
    // become 0 and 0. A negative minimum goes up to the maximum, not to zero, so 4 and -1 become 4
    // and 4.
    if (set->target < 0) {
        LogPrintf("maximum target allowed to open in last period cannot be negative. Reset to 0.");
        set->target = 0;
    }
    if (set->minTarget < 0 || set->minTarget > set->target) {
        LogPrintf("minimum target allowed to open in last period is reset to maximum target allowed to open");
        set->minTarget = set->target;
    }
    CAMdata* cam = nullptr;
    // An exact, case-sensitive match on the period name reuses the record, so a repeated line
    // updates its counts instead of adding a second record for that period.
    for (CAMdata* c = set->camFirst; c != nullptr && cam == nullptr; c = reinterpret_cast<CAMdata*>(c->base.next))
        if (c->name != nullptr && std::strcmp(c->name, periodWord.c_str()) == 0) cam = c;
    if (cam == nullptr) {
        cam = reinterpret_cast<CAMdata*>(LSCreateObj(LSTable(), ClassCAMdata));
        if (cam == nullptr) return true;
        cam->name = LSCopyString(periodWord.c_str());
        PushBackLink(reinterpret_cast<LoadSave**>(&set->camFirst), reinterpret_cast<LoadSave**>(&set->camLast),
                     reinterpret_cast<LoadSave*>(cam));
    }
    // New and existing records both take their counts here, as converted, without the range checks
    // the targets get.
    cam->maxOpenings = ToInt32(args[4]);
    cam->maxClosings = ToInt32(args[5]);
    return true;
}

// The words go out in the order SymAddCamData reads them, with the set's two targets repeated on
// every line. A set without records writes no line, so its targets are not written here either.
void SymSaveCamData(SaveFileManager* manager, Set* set) {
    if (set == nullptr) return;
    // The set that NotInASetText names is written under this fixed English text, whatever that
    // function returns.
    const char* shown = set->name != nullptr && std::strcmp(set->name, NotInASetText()) == 0 ? "Not in a Set" : set->name;
    const std::string name = symrec::Quotable(shown);
    for (CAMdata* c = set->camFirst; c != nullptr; c = reinterpret_cast<CAMdata*>(c->base.next)) {
        const std::string period = symrec::Quotable(c->name);
        SymPrintf(manager, "addCAMdata \"%s\" \"%d\" \"%d\" \"%s\" \"%d\" \"%d\"\n", name.c_str(), set->target,
                  set->minTarget, period.c_str(), c->maxOpenings, c->maxClosings);
        SymSaveProgressStep();
    }
}

// Pairs every output of the first node with every input of the second that has the same commodity
// object. With outputs A and B against inputs B and C, one arc is made, on B.
bool SymConnectNodes(Root* root, char** args) {
    Node* from = ConnectEnd(args[0], args[2]);
    if (from == nullptr) {
        SymCannotFind("<from> Node", args[0]);
        return false;
    }
    Node* to = ConnectEnd(args[1], args[3]);
    if (to == nullptr) {
        SymCannotFind("<to> Node", args[1]);
        return false;
    }
    bool created = false;
    for (AttachLink* out = from->attachFirst; out != nullptr; out = NextLink(out)) {
        // Outputs without a commodity must be skipped here, or a null one would match an input
        // whose commodity is also null.
        if (out->attach == nullptr || out->attach->direction != AttachOutput || out->attach->commodity == nullptr) continue;
        Commodity* commodity = out->attach->commodity;
        for (AttachLink* in = to->attachFirst; in != nullptr; in = NextLink(in)) {
            if (in->attach == nullptr || in->attach->direction != AttachInput || in->attach->commodity != commodity) continue;
            // Nodes already joined on this commodity get no second arc, so repeating a record
            // creates nothing and ends in the message below, still returning true.
            if (FindArc(from, to, commodity) != nullptr) continue;
            Arc* arc = CreateArcForCommodity(commodity);
            // Arcs linked in earlier passes stay in the model when this one cannot be created.
            if (arc == nullptr) return true;
            const uint32_t shown = ObjFlagVisible | ObjFlagSelected;
            arc->base.flags |= shown;
            if (arc->currentBucket != nullptr) arc->currentBucket->base.flags |= shown;
            // Both ends are set before LinkArc, which is handed only the graph and the arc.
            arc->fromLink = out;
            arc->toLink = in;
            LinkArc(root->topGraph, arc);
            SetSymArcsCreated(true);
            created = true;
            if (commodity->name != nullptr && std::strcmp(commodity->name, "-Storage Level") == 0 &&
                IsStorageKind(from->base.base.base.classId)) {
                // The arc gets its unit before GetAttachArcsUOM is asked about the input, so the
                // new arc can count in the answer that becomes the receiving node's unit.
                LSSetString(&arc->uom, reinterpret_cast<Storage*>(from)->storageLevelUom);
                if (FindFieldByLabel(to->base.base.base.classId, "Unit of Measure") >= 0)
                    LSSetString(&to->uom, GetAttachArcsUOM(in).c_str());
            }
        }
    }
    if (!created) SymLineMessage("Could not connect nodes.", false);
    return true;
}
