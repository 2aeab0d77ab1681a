/*
 * Carries out block, unblock and uncover on one set, and maps set kinds to the categories and
 * permitted operations that the set dialog works with. Blocking and unblocking first put the top
 * graph on display with an empty damage rectangle, then change the blocks, then apply the display
 * filters and update the damage rectangle. Unblocking passes through ConfirmAndUnblock, which
 * takes the actual work as a function pointer and keeps the question apart from it. Uncovering
 * stays on the displayed graph and walks the members with callbacks. The small display helpers
 * accept a null widget.
 */
#include "views/setcommands.h"

#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/log.h"
#include "console/messages.h"
#include "display/gdcore.h"
#include "display/gdisplay.h"
#include "kernel/arcs.h"
#include "kernel/blocks.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/nodeclasses.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "kernel/sets.h"
#include "kernel/setwindows.h"
#include "kernel/subgraph.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/messagebox.h"
#include "symfile/messagebuf.h"
#include "views/setbrowser.h"

#include <QtCore/QCoreApplication>

// The position in this table is the dialog's row and differs from the category number: row 0 is
// category 1, and row 1 is category 0. Code that holds a category must search by the category
// field, not index with it. The zero mask of Visual Sets rules out all three operations.
const SetCategoryRow SetCategoryTable[5] = {
    {1, "User Sets", kSetOpUncover},
    {0, "Visual Sets", 0},
    {2, "Structural Sets", kSetOpUncover | kSetOpBlock},
    {3, "Block Sets", kSetOpUncover | kSetOpUnblock},
    {4, "Class Sets", kSetOpUncover},
};

namespace {

QString SetCmdTr(const char* text) { return QCoreApplication::translate("QObject", text); }

void SetCmdCritical(const char* text)
{
    ShowMessageDialogQString(MainWindow(), kMessageCritical, SetCmdTr(text), nullptr, nullptr, nullptr, nullptr, 0, false);
}

int32_t SetCmdClassOf(const void* o) { return static_cast<const LoadSave*>(o)->classId; }

// The displayed graph becomes the top graph with nothing damaged yet.
GDisplayWidget* ShowTopGraph(Root* root)
{
    GDisplayWidget* display = DisplayWidget();
    if (display) {
        display->setGraph(root->topGraph);
        display->emptyDamageRect();
    }
    return display;
}

void ApplyFilters(GDisplayWidget* display)
{
    if (display)
        GdApplyDisplayFilters(&display->view());
}

void FinishDisplay(GDisplayWidget* display)
{
    if (!display)
        return;
    GdApplyDisplayFilters(&display->view());
    display->updateDamageRect();
}

Node* NodeOf(LoadSave* o) { return reinterpret_cast<Node*>(o); }

// True when either end had a block to open. The second call has to stand left of ||: with opened
// first, a success at the from node would short-circuit and leave the blocks around the to node
// closed.
bool OpenAroundArc(Arc* arc, bool both)
{
    bool opened = ExpandEnclosingBlocks(GetArcFromNode(arc));
    if (both)
        opened = ExpandEnclosingBlocks(GetArcToNode(arc)) || opened;
    return opened;
}

} // namespace

// A null set is switched on as -1, and a kind with no case of its own counts as category 4.
// SetKindOfCategory is therefore no full inverse: category 4 gives TypeSet even if the set had
// another kind.
SetCategory GetSetCategory(const Set* set)
{
    switch (set ? set->kind : -1) {
    case LinkSet: return 1;
    case StructuralSet: return 2;
    case BlockSet: return 3;
    case MaskSet: return 0;
    default: return 4;
    }
}

int32_t SetKindOfCategory(SetCategory category)
{
    switch (category) {
    case 0: return MaskSet;
    case 1: return LinkSet;
    case 2: return StructuralSet;
    case 3: return BlockSet;
    case 4: return TypeSet;
    default: return AnySetKind;
    }
}

// Category 2 has the mask 0x1 | 0x2 = 0x3, so kSetOpBlock gives 0x3 & 0x2 = 0x2 and is allowed;
// category 3 has 0x5, and 0x5 & 0x2 = 0 refuses it. An unknown category allows nothing.
bool SetCategoryAllows(SetCategory category, uint32_t operation)
{
    for (const SetCategoryRow& row : SetCategoryTable)
        if (row.category == category)
            return (row.operations & operation) != 0;
    return false;
}

void BlockSetCB(Set* set)
{
    Root* root = CurrentModelRoot();
    if (!set || !root)
        return;
    LogPrintf("BlockSetCB: blocking setSrc=\"%s\"\n", set->name ? set->name : "");
    // The block takes the set's name: beside a node of that name the model would hold two nodes of
    // one name, which its file cannot tell apart.
    if (set->kind != BlockSet && set->name && FindNodeByName(root->topGraph, set->name, nullptr)) {
        ShowMessageDialogQString(MainWindow(), kMessageCritical,
                                 SetCmdTr("Cannot block the set \"%1\": a node of that name exists.").arg(QString::fromUtf8(set->name)),
                                 nullptr, nullptr, nullptr, nullptr, 0, false);
        return;
    }
    // Changes start only after the name check, so a refused name leaves the display and the blocks
    // untouched.
    GDisplayWidget* display = ShowTopGraph(root);
    ReblockSet(set);
    // Nothing to block (an empty set, or every node already inside a closed block) is said, as the
    // window's own Block command says it, rather than passed over in silence.
    const bool refused = set->kind != BlockSet && !GdBlockNodes(display, root->topGraph, set->name, set, 1);
    // The display is finished and the dialog refilled before the warning opens, because ReblockSet
    // may have changed blocks even when no new one was made.
    FinishDisplay(display);
    RefreshSetUIDialogIfOpen();
    if (refused)
        ShowMessageDialogQString(MainWindow(), kMessageWarning, SetCmdTr("Cannot block !"), nullptr, nullptr, nullptr, nullptr, 0,
                                 false);
}

// Works from the outside in: the enclosing blocks are expanded and the filters applied before the
// block itself is opened. The pointer is examined through its common object header, and GdUnblock
// is reached only when the class is exactly ClassBlock.
void UnblockBlockCB(Set*, Block* block)
{
    Root* root = CurrentModelRoot();
    if (!root || !block)
        return;
    GDisplayWidget* display = ShowTopGraph(root);
    LoadSave* object = &block->base.base.base.base;
    bool opened = false;
    const int32_t cls = SetCmdClassOf(object);
    if (cls == ClassArc)
        opened = OpenAroundArc(reinterpret_cast<Arc*>(object), true);
    else if (ObjDerivesFrom(object, ClassNode))
        opened = ExpandEnclosingBlocks(NodeOf(object));
    if (opened)
        ApplyFilters(display);
    if (cls == ClassBlock)
        GdUnblock(display, block);
    FinishDisplay(display);
}

// The question names only what surrounds the block, innermost first: for C inside B inside A it
// lists B, then A. A null block, an arc or an object that is no node ends the call silently before
// the message buffer exists, so those returns have nothing to free.
void ConfirmAndUnblock(UnblockOperation operation, Set* set, Block* block)
{
    if (!block)
        return;
    const int32_t cls = SetCmdClassOf(block);
    if (cls == ClassArc || !ObjDerivesFrom(block, ClassNode))
        return;
    const int32_t buffer = NewMessageBuffer();
    AppendMessage(buffer, (SetCmdTr("OK to unblock:") + QStringLiteral("\n\n")).toUtf8().constData());
    Block* enclosing = GetEnclosingBlock(&block->base);
    if (!enclosing) {
        operation(set, block);
        RefreshSetUIDialogIfOpen();
        FreeMessageBuffer(buffer);
        return;
    }
    for (Block* b = enclosing; b; b = GetEnclosingBlock(&b->base))
        AppendMessage(buffer, (QString::fromUtf8(b->base.name ? b->base.name : "") + QLatin1Char('\n')).toUtf8().constData());
    // The QString holds its own copy of the text, so the buffer can be freed before the question
    // opens and neither answer has to release it.
    const QString text = QString::fromUtf8(GetMessageText(buffer));
    FreeMessageBuffer(buffer);
    if (AskTavQuestion(MainWindow(), text, true)) {
        operation(set, block);
        RefreshSetUIDialogIfOpen();
    }
}

bool AskTavQuestion(QWidget* parent, const QString& text, bool yesIsDefault)
{
    if (!MainWindow())
        return AskYesNoQuestion(parent, text, yesIsDefault);
    return AskYesNoBox(parent, SetCmdTr("TAV Question"), text, yesIsDefault);
}

void UnblockSetCB(Set* set)
{
    if (!set || set->kind != BlockSet) {
        SetCmdCritical("No Selected Set to Unblock. Please select a set.");
        return;
    }
    LogPrintf("UnblockSetCB: unblocking setSrc=\"%s\"\n", set->name ? set->name : "");
    ConfirmAndUnblock(UnblockBlockCB, set, set->block);
    // Refills once more because ConfirmAndUnblock skips its own refresh after a No or when the set
    // has no block.
    RefreshSetUIDialogIfOpen();
}

// A bucket is traced to its owner. For an owning arc only the blocks around the from node open,
// while an arc that is itself a member has both ends opened. The filters run only after a member
// that opened something.
int UncoverMemberCB(void*, void* member)
{
    LoadSave* object = static_cast<LoadSave*>(member);
    bool opened = false;
    if (ObjDerivesFrom(object, ClassBucket)) {
        LoadSave* owner = reinterpret_cast<Bucket*>(object)->owner;
        if (owner && SetCmdClassOf(owner) == ClassArc)
            opened = OpenAroundArc(reinterpret_cast<Arc*>(owner), false);
        else if (owner && ObjDerivesFrom(owner, ClassNode))
            opened = ExpandEnclosingBlocks(NodeOf(owner));
    } else if (SetCmdClassOf(object) == ClassArc) {
        opened = OpenAroundArc(reinterpret_cast<Arc*>(object), true);
    } else if (ObjDerivesFrom(object, ClassNode)) {
        opened = ExpandEnclosingBlocks(NodeOf(object));
    }
    if (opened)
        ApplyFilters(DisplayWidget());
    return 0;
}

int AddBucketOwnerToSetCB(void* target, void* member)
{
    LoadSave* object = static_cast<LoadSave*>(member);
    if (ObjDerivesFrom(object, ClassBucket)) {
        if (LoadSave* owner = reinterpret_cast<Bucket*>(object)->owner)
            AddToSet(static_cast<Set*>(target), owner);
    }
    return 0;
}

void UncoverSetCB(Set* set)
{
    Root* root = CurrentModelRoot();
    if (!set || !root) {
        SetCmdCritical("No Selected Set to Uncover. Please select a set.");
        return;
    }
    Set* selected = FindSelectedSet(root, MaskSet);
    LogPrintf("UncoverSetCB: uncovering setSrc=\"%s\"\n", set->name ? set->name : "");
    // Paired with RestoreSetBrowserAfterUncover below; a return added between the two would leave
    // the browser hidden.
    HideSetBrowserForUncover();
    GDisplayWidget* display = DisplayWidget();
    Graph* graph = display && display->graph() ? display->graph() : root->topGraph;
    Set* temp = nullptr;
    // Block and type sets are walked through a temporary structural copy. If that copy cannot be
    // created, the direct walk below serves them too. Without a selected mask set the blocks still
    // open, but no selection is filled.
    if (set->kind == BlockSet || set->kind == TypeSet)
        temp = CreateSet(root, "tmpStructSet", StructuralSet, 0);
    if (temp) {
        CopySetMembers(root, temp, set);
        ForEachSetMember(graph, temp, UncoverMemberCB, nullptr);
        if (selected)
            CopySetMembers(root, selected, temp);
        DeleteSet(root, temp);
    } else {
        ForEachSetMember(graph, set, UncoverMemberCB, nullptr);
        if (selected) {
            CopySetMembers(root, selected, set);
            // The owners of bucket members join the selection too, so the nodes and arcs show selected.
            ForEachSetMember(root->topGraph, set, AddBucketOwnerToSetCB, selected);
        }
    }
    RefreshSetUIDialogIfOpen();
    RestoreSetBrowserAfterUncover();
    SetDocumentModified(true);
    // Fetched again instead of relying on the pointer taken before the walk. The filters come
    // before the repaint so that it draws the newly opened members.
    display = DisplayWidget();
    if (display) {
        GdApplyDisplayFilters(&display->view());
        display->repaintUnlessSuspended();
    }
}
