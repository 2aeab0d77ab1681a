// Saved views and what they keep: the view list of a root, storing and applying a view (blocks,
// options, position, visibility), the block context pair and the unblock-all swap. The display is
// reached only through ViewHooks() and BlockHooks(); without one the model work still runs.
#include "kernel/views.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QString>

#include <cstring>
#include <string>
#include <vector>

#include "console/graphmode.h"
#include "console/textutil.h"
#include "kernel/arcs.h"
#include "kernel/blocks.h"
#include "kernel/classfields.h"
#include "kernel/classids.h"
#include "kernel/create.h"
#include "kernel/fields.h"
#include "kernel/fieldvariants.h"
#include "kernel/modelroot.h"
#include "kernel/nodeclasses.h"
#include "kernel/noderecords.h"
#include "kernel/notify.h"
#include "kernel/kernelutil_int.h"
#include "kernel/sets.h"
#include "kernel/subgraph.h"
#include "kernel/walkers.h"
#include "console/messages.h"

namespace {

// Count of living ViewDisplayDetached objects. Being a count and not a flag, it lets scopes nest:
// the display comes back only when the outermost one ends.
int g_displayDetached = 0;
View* g_savedView = nullptr;  // SaveViewAndUnblockAll's view

// The bucket bits a restore left to the load's end (see BeginDeferredBucketFlagClear).
struct DeferredBucketClear {
    // While true, ClearFlagsEverywhere records the bucket part of its work here and leaves the
    // buckets as they are.
    bool deferring = false;
    // The one root the pending bits belong to, set by the first deferred clear and null when
    // nothing is pending.
    Root* root = nullptr;
    // Union of the masks deferred so far, so several clears cost a single bucket walk later.
    uint32_t bits = 0;
} g_deferredBucketClear;

// Link sets that hold the members of the "Selected" and "Marked" mask sets between
// SaveViewAndSelection and RestoreViewAndSelection.
constexpr const char* kSelectedLastName = "_selectedLast_";
constexpr const char* kMarkedLastName = "_markedLast_";
// The blanks around these two names matter: CreateView and SetViewName trim what they are given,
// so neither can produce a view with such a name. SaveViewAndUnblockAll sets them directly for
// that reason.
constexpr const char* kAnalogySetName = "   Analogy Set  ";
constexpr const char* kUnblockViewName = "   Unblock View  ";


View* NextView(View* view) { return reinterpret_cast<View*>(view->base.base.base.next); }
Set* NextSet(Set* set) { return reinterpret_cast<Set*>(set->base.base.next); }
Period* ViewNextPeriod(Period* period) { return reinterpret_cast<Period*>(period->base.base.base.next); }
PSkeleton* NextSkeleton(PSkeleton* s) { return reinterpret_cast<PSkeleton*>(s->base.next); }

// Null while detached even if a display exists, so callers must test the result before each
// display step.
GDisplayWidget* Display() {
    if (g_displayDetached > 0) return nullptr;
    return CurrentDisplay();
}

bool SavingModel() { return ViewHooks().isSavingModel != nullptr && ViewHooks().isSavingModel(); }

bool InMapMode() { return GraphModeManager::instance()->mode == kGraphModeMap; }

// Case-sensitive prefix test, so "Cost" also takes any longer label that starts with it; a null
// label never matches.
bool LabelBegins(const char* label, const char* word) {
    return label != nullptr && std::strncmp(label, word, std::strlen(word)) == 0;
}

// The one block of a closed set, opened with every block around it, outermost first.
void OpenBlockWithEnclosing(Set* set) {
    // Each pass opens the outermost block still closed around the set's own one. For A inside B
    // inside C the passes open C, B and then A. A set that is no longer a BlockSet, because an
    // earlier call opened it, ends the loop at once.
    while (set->kind == BlockSet && set->block != nullptr) {
        Block* outer = GetOutermostBlock(&set->block->base);
        Block* target = outer != nullptr ? outer : set->block;
        // Stopping here is needed for the loop to end: a block that stays closed would be found as
        // the outermost again on the next pass.
        if (GdUnblock(Display(), target) == nullptr) return;  // a block without contents stays
        if (target == set->block) return;
    }
}

int ClearContextFlags(void* context, void* object) {
    static_cast<Element*>(object)->flags &= ~*static_cast<uint32_t*>(context);
    return 0;
}

// The flag walks take the objects that carry every bit of their mask; the empty mask takes them
// all, and clearing a bit an object lacks changes nothing: one walk clears every bit of the mask.
void ClearFlagsEverywhere(Root* root, uint32_t mask) {
    if (root->topGraph == nullptr || mask == 0) return;
    ForEachObjWithFlags(root->topGraph, 0, ClearContextFlags, &mask);
    DeferredBucketClear& deferred = g_deferredBucketClear;
    // The objects reached by the walk above are already cleared; only the buckets wait. Pending
    // bits belong to one root, so a clear on a second root meanwhile goes straight to its buckets
    // below.
    if (deferred.deferring && (deferred.root == nullptr || deferred.root == root)) {
        deferred.root = root;
        deferred.bits |= mask;
        return;
    }
    ClearBucketFlagsEverywhere(root->topGraph, mask);
}

// The variant rows follow the standard rows at the same positions.
void CopyHiddenMarks(FieldClassEntry* from, FieldClassEntry* to, bool demandByProfit, bool showProfit) {
    for (int32_t id = 0; id < ClassCount; ++id) {
        const FieldTable* source = from[id].table;
        FieldTable* target = to[id].table;
        if (source == nullptr || target == nullptr) continue;
        // The two tables may differ in length; only the positions both have are copied, and
        // further target rows keep their marks.
        const uint32_t n = source->count < target->count ? source->count : target->count;
        for (uint32_t i = 0; i < n; ++i) {
            uint8_t hidden = source->rows[i].hidden;
            // For demand buckets the standard marks of the cost and revenue rows are overridden:
            // with showProfit set, "Cost..." is hidden and "Revenue..." shown, without it the
            // reverse.
            if (demandByProfit && id == ClassDemandBkt) {
                if (LabelBegins(source->rows[i].label, "Cost")) hidden = showProfit ? 1 : 0;
                else if (LabelBegins(source->rows[i].label, "Revenue")) hidden = showProfit ? 0 : 1;
            }
            target->rows[i].hidden = hidden;
        }
    }
}

// Changes the first row whose label matches exactly; a class without a table or a label not found
// is left alone.
void SetFieldHidden(int32_t classId, const char* label, uint8_t hidden) {
    FieldTable* table = StandardFieldTables()[classId].table;
    if (table == nullptr) return;
    for (uint32_t i = 0; i < table->count; ++i)
        if (table->rows[i].label != nullptr && std::strcmp(table->rows[i].label, label) == 0) {
            table->rows[i].hidden = hidden;
            return;
        }
}

// A label that is not in the table counts as visible, which RestoreViewVisibility relies on when
// it asks whether all of its listed arc fields are hidden.
bool ArcFieldHidden(const char* label) {
    const FieldTable* table = StandardFieldTables()[ClassArc].table;
    if (table == nullptr) return false;
    for (uint32_t i = 0; i < table->count; ++i)
        if (table->rows[i].label != nullptr && std::strcmp(table->rows[i].label, label) == 0)
            return table->rows[i].hidden != 0;
    return false;
}

}  // namespace

// The view that keeps the block context is recognised by name alone. Storing, applying, renaming
// or deleting it does not mark the model modified through the functions here.
bool IsLastView(const View* view) {
    return view->base.name != nullptr && std::strcmp(view->base.name, LastViewName) == 0;
}

bool IsTransientView(const View* view) { return IsTransientViewName(view->base.name); }

bool IsTransientViewName(const char* name) {
    return name != nullptr && (std::strcmp(name, LastViewName) == 0 || std::strcmp(name, UnblockAllViewName) == 0);
}

ViewServiceHooks& ViewHooks() {
    static ViewServiceHooks hooks;
    return hooks;
}

// Model work inside this object's scope runs as if there were no display: positions are taken from
// the root and the display hooks of AssignViewToCurrent are not called.
ViewDisplayDetached::ViewDisplayDetached() { ++g_displayDetached; }
ViewDisplayDetached::~ViewDisplayDetached() { --g_displayDetached; }

// ---- Views of a root.

char* MakeNewViewName() {
    Root* root = CurrentModelRoot();
    const std::string base = Translated("New View");
    // The first try is the bare name, later ones carry a number: with "New View" and "New View
    // (2)" taken, the third pass returns "New View (3)". Without a root the first candidate is
    // returned. The result is a fresh copy that the caller owns.
    for (int n = 1;; ++n) {
        std::string candidate = base;
        if (n >= 2) candidate += QCoreApplication::translate("QObject", " (%1)").arg(n).toUtf8().toStdString();
        if (root == nullptr || FindViewByName(root, candidate.c_str()) == nullptr) return LSCopyString(candidate.c_str());
    }
}

// Exact, case-sensitive comparison. Names are not forced to be unique when a view is created, so
// with duplicates the one nearest the front wins.
View* FindViewByName(Root* root, const char* name) {
    if (root == nullptr || name == nullptr) return nullptr;
    for (View* v = root->viewFirst; v != nullptr; v = NextView(v))
        if (v->base.name != nullptr && std::strcmp(v->base.name, name) == 0) return v;
    return nullptr;
}

View* CreateView(Root* root, const char* name) {
    if (root == nullptr) return nullptr;
    auto* view = CreateObjectAs<View>(ClassView);
    if (view == nullptr) return nullptr;
    view->base.classId = -1;
    // A given name is trimmed but not checked against the other views; only a generated name is
    // sure to be new in the current model.
    if (name != nullptr) {
        std::string trimmed = TrimStdString(name);
        view->base.name = LSCopyString(trimmed.c_str());
    } else {
        view->base.name = MakeNewViewName();
    }
    view->isViewInMapMode = InMapMode() ? 1 : 0;
    // Linked before the notification, so a listener that walks the root's list already finds the
    // view.
    PushFrontLink(reinterpret_cast<LoadSave**>(&root->viewFirst), reinterpret_cast<LoadSave**>(&root->viewLast), Hdr(view));
    NotifyObjChanged(view, ChangeObjAdded, nullptr);
    return view;
}

View* SetViewName(Root* root, View* view, const char* name) {
    if (root == nullptr || view == nullptr || name == nullptr) return view;
    // Copied before the name is replaced, because the notification hands the old name to the
    // listeners. The pointer is valid only during that call.
    std::string old = view->base.name != nullptr ? view->base.name : "";
    LSSetString(&view->base.name, TrimStdString(name).c_str());
    NotifyObjChanged(view, ChangeFieldChanged, const_cast<char*>(old.c_str()));
    // The new name is saved with the model: without the mark a close would not offer the save.
    if (!IsLastView(view)) SetModelModified(true);
    return view;
}

namespace {

void CriticalMessage(const char* text) {
    const std::string translated = Translated(text);
    ShowMessageDialog(nullptr, kMessageCritical, translated.c_str(), nullptr, nullptr, nullptr, nullptr, 0, false);
}

}  // namespace

// Checks the new name and reports problems, but changes nothing: after true the caller still has
// to set the name, as SetViewName does.
bool RenameView(View* view, const char* newName) {
    if (view == nullptr) {
        CriticalMessage("No view to rename. Please select a view.");
        return false;
    }
    if (newName == nullptr || newName[0] == 0) {
        CriticalMessage("Invalid view name.");
        return false;
    }
    // The view's own present name counts as taken too. The transient names are refused even while
    // no such view exists, since a user's view with one of them would be treated as the block
    // context or the unblock-all view.
    if (FindViewByName(CurrentModelRoot(), newName) != nullptr || IsTransientViewName(newName)) {
        CriticalMessage("Duplicate view name. Please choose a unique name.");
        return false;
    }
    return true;
}

// Only asks; the deletion is left to the caller.
bool ConfirmDeleteView(View* view) {
    if (view == nullptr) {
        CriticalMessage("Please select a view for deletion first.");
        return false;
    }
    // With nobody to ask the answer is no, so nothing is deleted without a confirmation.
    if (ViewHooks().askYesNo == nullptr) return false;
    const std::string text = QCoreApplication::translate("QObject", "Are you sure you want to delete \"%1\"?")
                                 .arg(QString::fromUtf8(view->base.name != nullptr ? view->base.name : ""))
                                 .toUtf8()
                                 .toStdString();
    return ViewHooks().askYesNo(Translated("Delete View").c_str(), text.c_str());
}

void SaveCurrentToView(View* view) {
    if (view == nullptr) {
        CriticalMessage("No view to save to. Please select a view.");
        return;
    }
    if (!AskYesNoQuestion(nullptr,
                          QString::fromUtf8(Translated("Your current view will be overwritten. Do you wish to continue ?").c_str()),
                          true))
        return;
    AssignCurrentToView(CurrentModelRoot(), view);
    SetDocumentModified(true);
}

// The order matters for listeners: the first notification comes while the view is still linked and
// has its members, the second when it has left the list but its memory is still valid. The
// viewDeleted hook runs after the object is gone and therefore gets no pointer.
void DeleteView(Root* root, View* view) {
    if (root == nullptr || view == nullptr) return;
    const bool last = IsLastView(view);
    NotifyObjChanged(view, ChangeObjAboutToBeDeleted, nullptr);
    ClearSet(root, &view->base);
    UnlinkLink(reinterpret_cast<LoadSave**>(&root->viewFirst), reinterpret_cast<LoadSave**>(&root->viewLast), Hdr(view));
    view->base.base.base.prev = view->base.base.base.next = nullptr;
    NotifyObjChanged(view, ChangeObjDeleted, nullptr);
    if (!last) SetModelModified(true);
    // Otherwise RestoreSavedView would later apply a view that no longer exists.
    if (g_savedView == view) g_savedView = nullptr;
    LSDeleteObj(LSTable(), view, nullptr);
    if (ViewHooks().viewDeleted) ViewHooks().viewDeleted();
}

void AssignCurrentToView(Root* root, View* view) {
    if (root == nullptr || view == nullptr) return;
    view->displayOptions = root->displayOptions;
    view->displayOptions2 = root->displayOptions2;
    // Emptied first, so that after the loop the members are exactly the sets of the blocks closed
    // now. AssignViewToCurrent reads a block missing from the view as one to open.
    ClearSet(root, &view->base);
    for (Set* s = root->setFirst; s != nullptr; s = NextSet(s))
        if (s->kind == BlockSet) AddToSet(&view->base, Hdr(s));
    int32_t x = 0;
    int32_t y = 0;
    double scale = 0;
    // x, y and scale mean something only when this is true; otherwise they are still 0 and the
    // root's stored position is used.
    const bool display = Display() != nullptr && ViewHooks().displayState != nullptr && ViewHooks().displayState(&x, &y, &scale);
    // A report shown over its plain model file keeps the root's own position.
    const bool reportOverModel = GraphModeManager::instance()->mode == kGraphModeReport &&
                                 CreateHooks().fileKind != nullptr && CreateHooks().fileKind() == 1;
    // Comes before the root's scale is copied to the view, so a scale written here reaches the
    // view as well.
    if (!reportOverModel && display && root != CurrentModelRoot()) {
        root->xCorner = x;
        root->yCorner = y;
        root->scale = scale;
    }
    view->mapZoom = root->mapZoom;
    view->mapScrollX = root->mapScrollX;
    view->mapScrollY = root->mapScrollY;
    view->mapPanX = root->mapPanX;
    view->mapPanY = root->mapPanY;
    view->scale = root->scale;
    // The display's own origin, its left or top edge (0) included: the root's corner is only as
    // recent as the last save, fit or mode change, so a display scrolled back to the edge since
    // would be stored where it was then.
    view->xCorner = display ? x : root->xCorner;
    view->yCorner = display ? y : root->yCorner;
    view->isViewInMapMode = InMapMode() ? 1 : 0;
    LSSetString(&view->mapFile, nullptr);
    SaveViewVisibility(root, view);
    if (!IsLastView(view)) SetModelModified(true);
    // The match and change field lists are brought in line with the standard one, except during a
    // model save.
    if (!SavingModel()) PropagateFieldVisibility();
}

void AssignViewToCurrent(Root* root, View* view) {
    if (root == nullptr || view == nullptr) return;
    // Collected first: opening a block changes its set's kind, never the list.
    std::vector<Set*> toOpen;
    // Finds the blocks closed now that the view wants open. With A and B closed and a view holding
    // B and C, A is opened here, B stays as it is and C is left to ReblockMemberSets.
    for (Set* s = root->setFirst; s != nullptr; s = NextSet(s))
        if (s->kind == BlockSet && !SetContains(&view->base, Hdr(s))) toOpen.push_back(s);
    for (Set* s : toOpen) OpenBlockWithEnclosing(s);
    // Must follow the opening: getting at an inner block may have opened an enclosing one that
    // belongs to the view, and this closes it again.
    ReblockMemberSets(&view->base);
    root->displayOptions = view->displayOptions;
    root->mapZoom = view->mapZoom;
    root->mapScrollX = view->mapScrollX;
    root->mapScrollY = view->mapScrollY;
    root->mapPanX = view->mapPanX;
    root->mapPanY = view->mapPanY;
    root->scale = view->scale;
    root->xCorner = view->xCorner;
    root->yCorner = view->yCorner;
    root->displayOptions2 = view->displayOptions2;
    // Sent once all options and positions are copied, so listeners read the new values from the
    // root; the view travels as the detail of the change.
    NotifyObjChanged(root, ChangeFieldChanged, view);
    RestoreViewVisibility(root, view);
    // Runs after the visibility is restored, so the display refreshes with the view's periods and
    // fields.
    if (Display() != nullptr && ViewHooks().viewAssigned) ViewHooks().viewAssigned(root, view);
    if (Display() != nullptr && ViewHooks().viewAssignedWindows) ViewHooks().viewAssignedWindows(root, view);
    if (!IsLastView(view)) SetModelModified(true);
    if (!SavingModel()) PropagateFieldVisibility();
}

void ApplyView(View* view) {
    Root* root = CurrentModelRoot();
    if (root == nullptr || view == nullptr) return;
    const ViewServiceHooks& hooks = ViewHooks();
    if (hooks.closeQueryWindows) hooks.closeQueryWindows();
    if (hooks.dismissShowHideFieldsDialog) hooks.dismissShowHideFieldsDialog();
    // Switched before the view is assigned, so the position and scale that end up in the root are
    // the view's and not what the mode switch left there.
    if (hooks.switchGraphMode) hooks.switchGraphMode(view->isViewInMapMode != 0);
    AssignViewToCurrent(root, view);
    SetDocumentModified(true);
    if (hooks.viewApplied) hooks.viewApplied(view);
}

void PropagateFieldVisibility() {
    FieldClassEntry* standard = StandardFieldTables();
    if (standard == nullptr) return;
    Root* root = CurrentModelRoot();
    // The Use... calls change which tables CurrentFieldTables returns; push and pop give the
    // caller its own list back. The only early return is before the push, so the two stay paired.
    PushFieldList();
    UseMatchFieldList();
    CopyHiddenMarks(standard, CurrentFieldTables(), false, false);
    UseChangeFieldList();
    // Only the change list takes the profit rule for demand buckets; the match list above gets the
    // standard marks unaltered. Without a current root, showProfit counts as off.
    CopyHiddenMarks(standard, CurrentFieldTables(), true, root != nullptr && root->showProfit != 0);
    PopFieldList();
}

// ---- Visibility kept by a view.

void SaveViewVisibility(Root*, View* view) {
    if (view == nullptr) return;
    // A skeleton entry without a period has nothing to copy and keeps its earlier mark.
    for (PSkeleton* s = view->skeletonFirst; s != nullptr; s = NextSkeleton(s))
        if (s->period != nullptr) s->ignore = s->period->ignore;
    FieldClassEntry* tables = StandardFieldTables();
    if (tables == nullptr || view->fieldVisibility == nullptr) return;
    for (int32_t id = 0; id < ClassCount; ++id) {
        const FieldTable* table = tables[id].table;
        if (table == nullptr) continue;
        // fieldVisibility is one string for all classes, one character per field row. If a class
        // starts at offset 40, its row 3 is character 43: '1' hidden, '0' shown. The string must
        // reach to the last row of each class, and RestoreViewVisibility must use the same
        // offsets.
        const uint32_t offset = FieldFlagOffset(id);
        for (uint32_t i = 0; i < table->count; ++i) view->fieldVisibility[offset + i] = table->rows[i].hidden ? '1' : '0';
    }
}

void RestoreViewVisibility(Root* root, View* view) {
    if (view == nullptr) return;
    for (PSkeleton* s = view->skeletonFirst; s != nullptr; s = NextSkeleton(s))
        if (s->period != nullptr) s->period->ignore = s->ignore;
    // Has to follow the loop above, because the selected flags are derived from the ignore marks
    // just restored.
    SyncPeriodHiddenFlags();
    FieldClassEntry* tables = StandardFieldTables();
    if (tables == nullptr || view->fieldVisibility == nullptr) return;
    Root* current = CurrentModelRoot();
    const bool planned = current != nullptr && current->planId != nullptr && current->planId[0] != 0;
    const bool showProfit = root != nullptr && root->showProfit != 0;
    for (int32_t id = 0; id < ClassCount; ++id) {
        FieldTable* table = tables[id].table;
        if (table == nullptr) continue;
        const uint32_t offset = FieldFlagOffset(id);
        for (uint32_t i = 0; i < table->count; ++i) {
            FieldDesc& row = table->rows[i];
            // In a model with a plan id the cost and revenue rows of demand buckets follow the
            // root's showProfit and ignore what the view stored.
            if (id == ClassDemandBkt && planned) {
                if (LabelBegins(row.label, "Cost")) {
                    row.hidden = showProfit ? 1 : 0;
                    continue;
                }
                if (LabelBegins(row.label, "Revenue")) {
                    row.hidden = showProfit ? 0 : 1;
                    continue;
                }
            }
            // Any character other than '1' means shown.
            row.hidden = view->fieldVisibility[offset + i] == '1' ? 1 : 0;
            if (id == ClassDemandBkt) continue;
            // Fields that identify a row cannot be hidden by a view: "Period" is shown again for
            // arcs and nodes alike, "Name" for classes other than arcs. Demand buckets have left
            // the loop body before this test.
            if (row.label != nullptr && ((id != ClassArc && std::strcmp(row.label, "Name") == 0) ||
                                         std::strcmp(row.label, "Period") == 0))
                row.hidden = 0;
        }
        // An arc's name may be hidden, but not together with all the other fields listed here:
        // then "Name" is shown again so that an arc can still be told apart.
        if (id == ClassArc) {
            bool allHidden = true;
            for (const char* label : {"Name", "Commodity", "From", "To", "Currency", "Map Arc Color", "Distance"})
                allHidden = allHidden && ArcFieldHidden(label);
            if (allHidden) SetFieldHidden(ClassArc, "Name", 0);
        }
    }
}

void SyncPeriodHiddenFlags() {
    Root* root = CurrentModelRoot();
    if (root == nullptr) return;
    // A period's selected flag is the opposite of its ignore mark: ignore 1 clears the flag,
    // ignore 0 sets it. The flag's former value is lost.
    for (Period* p = root->firstPeriod; p != nullptr; p = ViewNextPeriod(p)) {
        if (p->ignore != 0) p->base.base.flags &= ~static_cast<uint32_t>(ObjFlagSelected);
        else p->base.base.flags |= ObjFlagSelected;
    }
}

void HideIntegrationFields() {
    FieldClassEntry* tables = StandardFieldTables();
    if (tables == nullptr) return;
    for (int32_t id = 0; id < ClassCount; ++id) {
        // Limited to arcs and node classes. Only the standard tables change here; the match and
        // change lists follow at the next PropagateFieldVisibility.
        if (id != ClassArc && !IsNodeClass(id)) continue;
        FieldTable* table = tables[id].table;
        if (table == nullptr) continue;
        for (uint32_t i = 0; i < table->count; ++i)
            if (IsIntegrationFieldLabel(table->rows[i].label)) table->rows[i].hidden = 1;
    }
}

// ---- The block context.

void SaveViewAndSelection(Root* root) {
    if (root == nullptr) return;
    // An existing context view is overwritten, so there is one level of saving: a second save
    // before a restore replaces the first.
    View* view = FindViewByName(root, LastViewName);
    if (view == nullptr) view = CreateView(root, LastViewName);
    AssignCurrentToView(root, view);
    const struct {
        const char* snapshot;
        std::string mask;
    } pairs[] = {{kSelectedLastName, Translated("Selected")}, {kMarkedLastName, Translated("Marked")}};
    // The snapshot names are fixed, while the mask sets are looked up by their translated names.
    for (const auto& pair : pairs) {
        Set* snapshot = FindSetByName(root, pair.snapshot, AnySetKind);
        // Emptied before the copy so members of an earlier save do not mix in. When the mask set
        // is missing, the snapshot still exists but is empty, and the restore then does not clear
        // that flag.
        if (snapshot != nullptr) ClearSet(root, snapshot);
        else snapshot = CreateSet(root, pair.snapshot, LinkSet, 0);
        Set* mask = FindSetByName(root, pair.mask.c_str(), MaskSet);
        if (snapshot != nullptr && mask != nullptr) CopySetMembers(root, snapshot, mask);
    }
}

void RestoreViewAndSelection(Root* root) {
    if (root == nullptr) return;
    if (View* view = FindViewByName(root, LastViewName)) {
        AssignViewToCurrent(root, view);
        // Deleted once applied, so HasBlockContext is false from here on.
        DeleteView(root, view);
    }
    uint32_t clear = 0;
    const struct {
        const char* snapshot;
        std::string mask;
        uint32_t flag;
    } pairs[] = {{kSelectedLastName, Translated("Selected"), ObjFlagSelected}, {kMarkedLastName, Translated("Marked"), ObjFlagMarked}};
    for (const auto& pair : pairs) {
        Set* snapshot = FindSetByName(root, pair.snapshot, AnySetKind);
        Set* mask = FindSetByName(root, pair.mask.c_str(), MaskSet);
        // No snapshot means nothing was saved for this flag, so the flag is taken off the whole
        // model. A second restore without a new save ends here for both flags, as the first one
        // deleted the snapshots.
        if (snapshot == nullptr) {
            clear |= pair.flag;
            continue;
        }
        // The saved members join the selection (or the marks): what the operation in between selected
        // (a solve's changed buckets) stays selected.
        if (mask != nullptr) {
            // The members are gathered first, so the walk over the snapshot is over before the
            // mask set starts to change.
            std::vector<LoadSave*> members;
            ForEachSetMember(root->topGraph, snapshot, [](void* list, void* member) {
                static_cast<std::vector<LoadSave*>*>(list)->push_back(static_cast<LoadSave*>(member));
                return 0;
            }, &members);
            for (LoadSave* member : members) AddToSet(mask, member);
        }
        DeleteSet(root, snapshot);
    }
    // Both flags go in one walk, whose bucket part may be deferred.
    if (clear != 0) ClearFlagsEverywhere(root, clear);
}

// Takes the context out of the root without deleting anything. The returned record then holds the
// only links to these objects, so it has to reach PutBackBlockContext. Until then HasBlockContext
// is false for the root.
KeptBlockContext SetAsideBlockContext(Root* root) {
    KeptBlockContext kept;
    if (root == nullptr) return kept;
    kept.root = root;
    if ((kept.view = FindViewByName(root, LastViewName)) != nullptr) {
        UnlinkLink(reinterpret_cast<LoadSave**>(&root->viewFirst), reinterpret_cast<LoadSave**>(&root->viewLast), Hdr(kept.view));
        kept.view->base.base.base.prev = kept.view->base.base.base.next = nullptr;
    }
    if ((kept.selected = FindSetByName(root, kSelectedLastName, AnySetKind)) != nullptr) DetachSet(root, kept.selected);
    if ((kept.marked = FindSetByName(root, kMarkedLastName, AnySetKind)) != nullptr) DetachSet(root, kept.marked);
    return kept;
}

void PutBackBlockContext(KeptBlockContext& kept) {
    Root* root = kept.root;
    if (root != nullptr) {
        if (kept.view != nullptr) {
            // A context made in the meantime gives way to the kept one, and goes first so that the
            // name is never in the list twice. Where nothing was kept, the newer object stays.
            if (View* left = FindViewByName(root, LastViewName)) DeleteView(root, left);
            PushFrontLink(reinterpret_cast<LoadSave**>(&root->viewFirst), reinterpret_cast<LoadSave**>(&root->viewLast), Hdr(kept.view));
        }
        for (Set* set : {kept.selected, kept.marked}) {
            if (set == nullptr) continue;
            if (Set* left = FindSetByName(root, set->name, AnySetKind)) DeleteSet(root, left);
            AttachSet(root, set);
        }
    }
    // The objects belong to the root again; an emptied record makes a second call do nothing.
    kept = KeptBlockContext{};
}

bool HasBlockContext(Root* root) { return root != nullptr && FindViewByName(root, LastViewName) != nullptr; }

void BeginDeferredBucketFlagClear() { g_deferredBucketClear.deferring = true; }

// Stops further deferring only. Bits already collected stay pending until TakeDeferredBucketFlags
// or ClearDeferredBucketFlags deals with them.
void EndDeferredBucketFlagClear() { g_deferredBucketClear.deferring = false; }

// Hands the pending bits over and forgets them, so the caller must clear them from the buckets
// itself. Asking for a different root returns 0 and leaves the bits waiting for their own root.
uint32_t TakeDeferredBucketFlags(Root* root) {
    DeferredBucketClear& deferred = g_deferredBucketClear;
    if (deferred.bits == 0 || deferred.root != root || root == nullptr) return 0;
    const uint32_t bits = deferred.bits;
    deferred.bits = 0;
    deferred.root = nullptr;
    return bits;
}

void ClearDeferredBucketFlags() {
    DeferredBucketClear& deferred = g_deferredBucketClear;
    Root* root = deferred.root;
    const uint32_t bits = TakeDeferredBucketFlags(root);
    // With nothing pending bits is 0, and the root, which may be null then, is not touched.
    if (bits != 0 && root->topGraph != nullptr) ClearBucketFlagsEverywhere(root->topGraph, bits);
}

// Tells beforehand that RestoreViewAndSelection would find no context view to apply and no
// selection snapshot, and so would clear the selected flag throughout the model. The marks are not
// considered.
bool RestoreClearsSelection(Root* root) {
    return root != nullptr && FindViewByName(root, LastViewName) == nullptr &&
           FindSetByName(root, kSelectedLastName, AnySetKind) == nullptr;
}

// ---- The unblock-all swap.

void SaveViewAndUnblockAll(Root* root) {
    if (root == nullptr) return;
    // Unlike CreateView this links at the back, keeps the blanks of the name and sends no
    // notification.
    auto append = [root](const char* name) {
        auto* view = CreateObjectAs<View>(ClassView);
        view->base.classId = -1;
        view->base.name = LSCopyString(name);
        PushBackLink(reinterpret_cast<LoadSave**>(&root->viewFirst), reinterpret_cast<LoadSave**>(&root->viewLast), Hdr(view));
        return view;
    };
    g_savedView = append(kAnalogySetName);
    AssignCurrentToView(root, g_savedView);
    View* fresh = append(kUnblockViewName);
    // The fresh view has no member sets, so applying it opens the closed blocks, apart from those
    // without contents. It is needed only for this call and is deleted right after.
    AssignViewToCurrent(root, fresh);
    DeleteView(root, fresh);
}

void RestoreSavedView(Root* root) {
    if (root == nullptr || g_savedView == nullptr) return;
    // A local copy is used because DeleteView itself resets g_savedView when it is given that
    // view. Without an earlier SaveViewAndUnblockAll the function returns above.
    View* saved = g_savedView;
    AssignViewToCurrent(root, saved);
    DeleteView(root, saved);
    g_savedView = nullptr;
}
