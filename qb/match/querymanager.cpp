// The report query manager: report groups and queries, the open report query, the main document
// record, the solution file name; and the headless report-file loader and IsModelBusy.
#include "match/querymanager.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>

#include <memory>

#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/log.h"
#include "kernel/modelprofile.h"
#include "console/scriptcommands.h"
#include "console/starttables.h"
#include "kernel/modelroot.h"
#include "kernel/queries.h"
#include "console/outputfile.h"
#include "console/paths.h"
#include "kernel/risklist.h"
#include "kernel/subgraph.h"
#include "scenario/riskmanager.h"
#include "console/messages.h"
#include "symfile/filekind.h"
#include "symfile/filemanager.h"
#include "symfile/modelroots.h"
#include "symfile/symimport.h"
#include "symfile/symreader.h"

namespace {

// Made by the first call of instance() and deleted only by resetForTests(), after which the next
// instance() call makes a new one.
ModelQueryManager* g_manager = nullptr;
// The fallback of mainRoot() while the main record has no root: openQuery keeps the current root
// here before a report's pattern takes its place.
Root* g_mainRoot = nullptr;  // the working model's root while a report query is current
// The pattern read from a report file that no report lists, and that file; the manager owns it.
Root* g_unlisted = nullptr;
// Set and cleared together with g_unlisted; adoptUnlistedRoot compares it with a report's path to
// tell whether the kept pattern belongs to that report.
QString g_unlistedPath;
// Set while the current root is being destroyed: no other root may go then, since the display would
// be shown the going one again.
bool g_rootGoing = false;

QString QueryTr(const char* text) { return QCoreApplication::translate("QObject", text); }
// The name that marks current_ as holding no open report. The record itself stays allocated, so
// hasCurrentQuery() tests this name rather than a null pointer.
const QString kEmpty = QStringLiteral("Empty");

bool InReportMode() { return GraphModeManager::instance()->mode == kGraphModeReport; }
// An unregistered hook counts as no main window, so the display steps below are skipped in such a
// run.
bool MainWindowExists() { return ModelQueryTreeHooks().mainWindowExists && ModelQueryTreeHooks().mainWindowExists(); }

void MarkModelModified() { SetModelModified(true); }

// The display names of the report queries at or below the group.
QStringList DisplayNamesBelow(ModelTreeGroup* group) {
    QStringList names;
    std::unique_ptr<ModelTreeLeafIterator> it(group->createLeafIterator());
    for (it->first(); !it->isDone(); it->next())
        if (auto* q = dynamic_cast<ModelQuery*>(it->currentItem())) names.append(q->displayName);
    return names;
}

// Scenarios list report queries by display name: one the manager no longer holds is dropped from
// them, or a save would write it and a run would fail on it (or run another report that takes the
// name later).
void ForgetGoneReports(ModelQueryManager* m, const QStringList& names) {
    // To be called after the removal, with names gathered before it: a name that still finds a
    // report, such as one that is also listed in another group, stays in the scenarios.
    for (const QString& name : names)
        if (m->findQueryByDisplayName(name) == nullptr) RiskManager::instance()->replaceReportInScenarios(name, QString());
}

// A root that goes: no report item and no record of the working model keeps it.
void ForgetRootRecords(ModelQueryManager* m, Root* root) {
    // Clears pointers and frees nothing; the callers destroy the root afterwards. current_ is no
    // item of the tree, so the walk below does not reach its root: a caller that keeps the report
    // open must move that pointer itself.
    if (m->mainRecord() != nullptr && m->mainRecord()->root == root) m->mainRecord()->root = nullptr;
    for (ModelQuery* q = m->firstQuery(); q != nullptr; q = m->nextQuery())
        if (q->root == root) q->root = nullptr;
    if (g_mainRoot == root) g_mainRoot = nullptr;
    // Forgotten before the root is destroyed, so that releaseUnlistedRoot cannot destroy it a
    // second time.
    if (g_unlisted == root) {
        g_unlisted = nullptr;
        g_unlistedPath.clear();
    }
}

bool SameFile(const QString& a, const QString& b) {
    // Compares the cleaned path texts without asking the file system: "reports/../a" equals "a",
    // but a relative path does not equal the absolute path of the same file.
    return QDir::cleanPath(QDir::fromNativeSeparators(a)) == QDir::cleanPath(QDir::fromNativeSeparators(b));
}

// Registered by initialize() as the hook for a current root that is destroyed. Closing the open
// report leads to releaseUnlistedRoot, which does nothing while g_rootGoing is set; the records
// are cleared afterwards whether or not a report was open.
void ForgetCurrentRoot(Root* root) {
    ModelQueryManager* m = ModelQueryManager::instance();
    g_rootGoing = true;
    if (InReportMode() && m->hasCurrentQuery()) m->closeCurrentQuery();
    g_rootGoing = false;
    ForgetRootRecords(m, root);
}

}  // namespace

ModelQueryTreeServiceHooks& ModelQueryTreeHooks() {
    static ModelQueryTreeServiceHooks hooks;
    return hooks;
}

ModelQueryManager* ModelQueryManager::instance() {
    if (g_manager == nullptr) g_manager = new ModelQueryManager();
    return g_manager;
}

// current_ is one record outside the tree, into which openQuery copies the fields of the report it
// opens. The main record is not made here but in initialize().
ModelQueryManager::ModelQueryManager() {
    root_ = new ModelQueryGroup(QStringLiteral("Reports"), QStringLiteral("Root"));
    current_ = new ModelQuery(kEmpty, false);
    outputFile_ = QString::fromStdString(GetSmartFilePath());
}

ModelQueryManager::~ModelQueryManager() { release(); }

// The iterators go before the tree they walk. A kept pattern that is the current root is forgotten
// here but not destroyed. The members are set to null, so a second call does nothing; other
// methods use root_ and current_ without a test and must not be called after this.
void ModelQueryManager::release() {
    if (g_unlisted != nullptr && g_unlisted != CurrentModelRoot()) DestroyModelRoot(g_unlisted);
    g_unlisted = nullptr;
    g_unlistedPath.clear();
    delete all_;
    delete queries_;
    all_ = nullptr;
    queries_ = nullptr;
    if (root_ != nullptr) {
        root_->deleteDescendants();
        delete root_;
        root_ = nullptr;
    }
    delete current_;
    current_ = nullptr;
    delete main_;
    main_ = nullptr;
}

void ModelQueryManager::resetForTests() {
    delete g_manager;
    g_manager = nullptr;
    // release() leaves this one alone, so it is cleared here, or the next manager would take the
    // old root for the working model's.
    g_mainRoot = nullptr;
}

// May be called again: the main record is made once and keeps its root, which is made current
// again, while the hooks are simply set anew.
void ModelQueryManager::initialize() {
    if (main_ == nullptr) {
        // Named without taking a number from the untitled counter: the first save names the model.
        main_ = new ModelQuery(QStringLiteral("untitled.") + GetFileKindExtension(kFileKindModel), false);
        // The root that is current at the first call becomes the working model's root.
        main_->root = CurrentModelRoot();
    }
    ModelProfileManager::instance()->createProfile();
    if (main_->root != nullptr) SetCurrentModelRoot(main_->root);
    SetFileKind(kFileKindModel);
    RiskListData::instance()->addNoRiskStrategy();

    // These hooks capture nothing and ask instance() at the time of the call, so they still work
    // after resetForTests() has replaced the manager.
    ConsoleHooks().guiUpdates = [] { return ModelQueryManager::instance()->guiUpdates(); };
    ConsoleHooks().modelModifiedFlag = [] {
        ModelQuery* m = ModelQueryManager::instance()->mainRecord();
        return m != nullptr ? &m->modified : static_cast<bool*>(nullptr);
    };
    ConsoleHooks().currentQueryModifiedFlag = [] { return ModelQueryManager::instance()->currentQueryModifiedFlag(); };
    ConsoleHooks().currentQueryFileName = [] {
        return ModelQueryManager::instance()->getCurrentQueryName().toStdString();
    };
    ModelRootHooks().currentRootDestroyed = ForgetCurrentRoot;
    ModelRootHooks().modelRootReplaced = [](Root* root) { ModelQueryManager::instance()->setMainRoot(root); };
}

// The main record's root comes first, then the one put aside by openQuery. The current root is the
// last choice, since it may be a report's pattern while a report is open.
Root* ModelQueryManager::mainRoot() const {
    if (main_ != nullptr && main_->root != nullptr) return main_->root;
    if (g_mainRoot != nullptr) return g_mainRoot;
    return CurrentModelRoot();
}

void ModelQueryManager::setMainRoot(Root* root) {
    // Kept in both places, so that mainRoot() finds the root even when the main record does not
    // exist yet.
    g_mainRoot = root;
    if (main_ != nullptr) main_->root = root;
}

void ModelQueryManager::fillModelTree() {
    if (!MainWindowExists()) return;
    ModelTreeIterator* it = root_->createIterator();
    // The walk meets a component once under each of its groups; its items are made at the first
    // meeting, one per group.
    QSet<ModelTreeComponent*> done;
    for (it->first(); !it->isDone(); it->next()) {
        ModelTreeComponent* c = it->currentItem();
        if (done.contains(c)) continue;
        done.insert(c);
        // A report in two groups gets two items at its first meeting and is skipped at the second.
        // A component without a parent, such as the top group, gets none.
        for (int i = 0; i < c->parentCount(); ++i) {
            if (auto* g = dynamic_cast<ModelQueryGroup*>(c)) {
                if (ModelQueryTreeHooks().addGroupItem) ModelQueryTreeHooks().addGroupItem(g, c->parentAt(i), false);
            } else if (auto* q = dynamic_cast<ModelQuery*>(c)) {
                if (ModelQueryTreeHooks().addQueryItem) ModelQueryTreeHooks().addQueryItem(q, c->parentAt(i));
            }
        }
    }
    delete it;
}

void ModelQueryManager::clearModelTreeEntries() {
    if (MainWindowExists() && ModelQueryTreeHooks().removeReportItems) ModelQueryTreeHooks().removeReportItems();
}

void ModelQueryManager::saveQueries(SaveFileManager* manager) {
    if (manager != nullptr) root_->save(manager);
}

// The name in outputFile_ is logged and tested for being empty; open() is not given it, so the
// caller's file must already stand for that name.
bool ModelQueryManager::getQueryOutputFileHandle(OutputFile& file) {
    const QByteArray name = outputFile_.toLocal8Bit();
    LogPrintf("ModelQueryManager::getQueryOutputFileHandle: filename=%s\n", name.constData());
    if (name.isEmpty()) return false;
    if (file.open()) return true;
    if (MainWindowExists()) LogPrintf("ModelQueryManager::getQueryOutputFileHandle: not writable\n");
    return false;
}

// Gives the copy in current_, not the item in the tree: a change made to it does not reach the
// report list. findCurrentQueryEntry() gives the listed item.
ModelQuery* ModelQueryManager::getCurrentQuery() { return hasCurrentQuery() ? current_ : nullptr; }
bool ModelQueryManager::hasCurrentQuery() const { return current_ != nullptr && current_->name() != kEmpty; }
QString ModelQueryManager::getCurrentQueryName() const { return hasCurrentQuery() ? current_->name() : QString(); }
QString ModelQueryManager::currentQueryDisplayName() const {
    return hasCurrentQuery() ? current_->displayName : QString();
}
ModelQuery* ModelQueryManager::findCurrentQueryEntry() {
    return hasCurrentQuery() ? findQueryByDisplayName(current_->displayName) : nullptr;
}

// Makes a listed report the open one. In Report mode its file is read if it is not loaded yet and
// its pattern becomes the current root; in other modes the fields are copied and the current root
// stays. Pass an item of the tree, not current_: closeCurrentQuery would wipe its name and root
// before they are copied.
void ModelQueryManager::openQuery(ModelQuery* query) {
    if (query == nullptr) return;
    const bool report = InReportMode();
    const bool exists = query->fileExists();
    if (report && exists && !query->loaded) {
        // Reading a report is a load: the data-editor windows open over the current pattern (or the
        // model) close first, as before every load.
        CloseAllQueries();
        Root* loaded = nullptr;
        // Taken before OpenReportFile makes the new pattern current: it tells whether the display
        // was on this report's old pattern, which replaceQueryRoot is about to destroy.
        Root* before = CurrentModelRoot();
        // After a failed read loaded stays false, so the next opening in Report mode tries the
        // file again.
        query->loaded = OpenReportFile(query->name(), &loaded);
        if (query->loaded) replaceQueryRoot(query, loaded, before == query->root);
    }
    // Clears the open flag of the listed reports, this one included, so it has to come before the
    // flag is set below.
    closeCurrentQuery();
    query->open = true;
    query->modified = false;
    current_->setName(query->name());
    current_->displayName = query->displayName;
    current_->active = query->active;
    current_->loaded = query->loaded;
    current_->modified = false;
    current_->hasOutput = query->hasOutput;
    current_->root = query->root;
    current_->open = true;
    // A new report without a file shows the pattern it already has. One whose file exists but
    // could not be read becomes the open report, yet the current root is left as it was.
    if (report && ((exists && query->loaded) || !exists) && query->root != nullptr) {
        // Put aside only when mainRoot() has no better answer, and not when the report's own
        // pattern is current already, or that pattern would be taken for the working model.
        if ((main_ == nullptr || main_->root == nullptr) && g_mainRoot == nullptr && CurrentModelRoot() != query->root)
            g_mainRoot = CurrentModelRoot();
        SetCurrentModelRoot(query->root);
        if (ConsoleHooks().refreshCommodityList) ConsoleHooks().refreshCommodityList();
        if (MainWindowExists() && guiUpdates_ && ModelQueryTreeHooks().showQueryOpen)
            ModelQueryTreeHooks().showQueryOpen(query);
    }
    // closeCurrentQuery tried this above, but the kept pattern may still have been the current
    // root then; now another root may have taken its place.
    releaseUnlistedRoot();
}

// Gives the report a newly read pattern and destroys the old one if the report owns it. shown says
// that the display was on the old pattern and has to let go of it first.
void ModelQueryManager::replaceQueryRoot(ModelQuery* query, Root* loaded, bool shown) {
    if (query == nullptr) return;
    Root* old = query->root;
    // Set before ForgetRootRecords, which clears the root of reports that still point to the old
    // pattern; this one already points to the new.
    query->root = loaded;
    query->loaded = true;
    // With no old pattern to destroy the work ends here, and the open record and the current root
    // are left to the caller.
    if (old == nullptr || old == loaded || !query->ownsRoot) return;
    // The open report stays open on its new pattern; nothing else keeps the old one.
    if (current_->root == old) current_->root = loaded;
    ForgetRootRecords(this, old);
    // Moved on before the old pattern is destroyed, so that the root destroyed below is not the
    // current one.
    if (CurrentModelRoot() == old) SetCurrentModelRoot(loaded);
    // The display lets go of the old pattern's objects before they are freed, and shows the new one.
    if (shown && BlockHooks().modelDropped) BlockHooks().modelDropped();
    DestroyModelRoot(old);
    if (shown && BlockHooks().modelShown) BlockHooks().modelShown();
}

// Takes over a pattern read from a file that no report lists, and destroys the one kept before.
// before is the root that was current ahead of the read; if it was the old pattern, the display is
// told to drop that one first.
void ModelQueryManager::keepUnlistedRoot(const QString& path, Root* loaded, Root* before) {
    Root* old = g_unlisted;
    // Replaced before ForgetRootRecords(old) runs, which would otherwise clear the slot because it
    // still held the old pattern.
    g_unlisted = loaded;
    g_unlistedPath = path;
    if (hasCurrentQuery()) {
        current_->root = loaded;
        current_->loaded = true;
    }
    if (old == nullptr || old == loaded) return;
    ForgetRootRecords(this, old);
    if (CurrentModelRoot() == old) SetCurrentModelRoot(loaded);
    const bool shown = old == before;
    if (shown && BlockHooks().modelDropped) BlockHooks().modelDropped();
    DestroyModelRoot(old);
    if (shown && BlockHooks().modelShown) BlockHooks().modelShown();
}

// Hands the kept pattern to a report that is now listed under the same file. The report then
// counts as loaded, so openQuery does not read the file again. False when the report is loaded
// already, nothing is kept or the paths differ.
bool ModelQueryManager::adoptUnlistedRoot(ModelQuery* query) {
    if (query == nullptr || query->loaded || g_unlisted == nullptr || !SameFile(query->name(), g_unlistedPath))
        return false;
    Root* kept = g_unlisted;
    // Emptied before the hand-over: from here on the report keeps the pattern, and
    // releaseUnlistedRoot must not destroy it.
    g_unlisted = nullptr;
    g_unlistedPath.clear();
    // Its empty pattern goes; the open record and the display may be on the kept one already.
    replaceQueryRoot(query, kept, false);
    return true;
}

void ModelQueryManager::releaseUnlistedRoot() {
    Root* kept = g_unlisted;
    // The pattern stays while it is the current root or the open record points to it. Callers
    // therefore change those first and call this last.
    if (kept == nullptr || g_rootGoing || kept == CurrentModelRoot() || current_->root == kept) return;
    ForgetRootRecords(this, kept);
    // In Report mode the display may still hold the pattern's objects; it goes on with the current root.
    const bool shown = InReportMode();
    if (shown && BlockHooks().modelDropped) BlockHooks().modelDropped();
    DestroyModelRoot(kept);
    if (shown && BlockHooks().modelShown) BlockHooks().modelShown();
}

// The current model root is not changed here: activateModelRoot() goes back to the working model.
// The listed reports keep their patterns and loaded flags, so a loaded one can be opened again
// without reading its file.
void ModelQueryManager::closeCurrentQuery() {
    for (ModelQuery* q = firstQuery(); q != nullptr; q = nextQuery()) q->open = false;
    current_->setName(kEmpty);
    current_->displayName.clear();
    current_->active = current_->loaded = current_->modified = current_->open = current_->hasOutput = false;
    // Cleared before the release below, which keeps a pattern that the open record still points
    // to.
    current_->root = nullptr;
    releaseUnlistedRoot();
}

// Marks both the open record and its listed item. After closeCurrentQuery the display name is
// empty and finds no item, so then the flag reaches the record alone.
void ModelQueryManager::setCurrentQueryModified(bool flag) {
    current_->modified = flag;
    if (ModelQuery* q = findQueryByDisplayName(current_->displayName)) q->modified = flag;
}

// current_ is the same object from the constructor to release(), so the address does not change
// when another report is opened.
bool* ModelQueryManager::currentQueryModifiedFlag() { return hasCurrentQuery() ? &current_->modified : nullptr; }

// Leaves the open record as it is. The kept pattern is released last because it may have been the
// current root until the first step.
void ModelQueryManager::activateModelRoot() {
    if (Root* root = mainRoot()) SetCurrentModelRoot(root);
    if (ConsoleHooks().refreshCommodityList) ConsoleHooks().refreshCommodityList();
    releaseUnlistedRoot();
}

bool ModelQueryManager::openQueryByDisplayName(const QString& name) {
    ModelQuery* q = findQueryByDisplayName(name);
    if (q == nullptr) return false;
    openQuery(q);
    return true;
}

// newName is not checked for use here: with two reports of one name, the look-up returns the first
// it meets. The renamed report also becomes the open one, which copies the new name into current_.
bool ModelQueryManager::renameQueryDisplayName(const QString& oldName, const QString& newName) {
    ModelQuery* q = findQueryByDisplayName(oldName);
    if (q == nullptr) return false;
    q->displayName = newName;
    openQuery(q);
    return true;
}

ModelQueryGroup* ModelQueryManager::findGroup(const QString& name) {
    if (name.isEmpty()) return nullptr;
    return dynamic_cast<ModelQueryGroup*>(root_->findGroup(name));
}

// Compares the path text exactly, without the cleaning that SameFile does, so paths must be passed
// in the form they were listed with. A null group means the whole tree.
ModelQuery* ModelQueryManager::findQuery(const QString& path, ModelQueryGroup* group) {
    if (path.isEmpty()) return nullptr;
    std::unique_ptr<ModelTreeLeafIterator> it((group != nullptr ? group : root_)->createLeafIterator());
    for (it->first(); !it->isDone(); it->next())
        if (auto* q = dynamic_cast<ModelQuery*>(it->currentItem()); q != nullptr && q->name() == path) return q;
    return nullptr;
}

// An unknown or empty group name gives a null group, and the search then covers the whole tree.
ModelQuery* ModelQueryManager::findQueryInGroup(const QString& path, const QString& groupName) {
    return findQuery(path, findGroup(groupName));
}

ModelQuery* ModelQueryManager::findQueryByDisplayName(const QString& name, ModelQueryGroup* group) {
    if (name.isEmpty()) return nullptr;
    std::unique_ptr<ModelTreeLeafIterator> it((group != nullptr ? group : root_)->createLeafIterator());
    for (it->first(); !it->isDone(); it->next())
        if (auto* q = dynamic_cast<ModelQuery*>(it->currentItem()); q != nullptr && q->displayName == name) return q;
    return nullptr;
}

bool ModelQueryManager::containsQuery(const QString& path) { return findQuery(path) != nullptr; }
bool ModelQueryManager::isDisplayNameUsed(const QString& name) { return findQueryByDisplayName(name) != nullptr; }
bool ModelQueryManager::isQueryActive(const QString& path, const QString& groupName) {
    ModelQuery* q = findQueryInGroup(path, groupName);
    return q != nullptr && q->active;
}

// An untitled report counts as unsaved even when it has not been modified.
bool ModelQueryManager::hasUnsavedQueries() {
    std::unique_ptr<ModelTreeLeafIterator> it(root_->createLeafIterator());
    for (it->first(); !it->isDone(); it->next())
        if (auto* q = dynamic_cast<ModelQuery*>(it->currentItem()); q != nullptr && (q->modified || q->isUntitled()))
            return true;
    return false;
}

// The cursor is shared by the callers, so one walk at a time: a second firstComponent() starts it
// over. nextComponent() deletes it on reaching the end.
ModelTreeComponent* ModelQueryManager::firstComponent() {
    if (all_ == nullptr) all_ = root_->createIterator();
    all_->first();
    return all_->currentItem();
}
ModelTreeComponent* ModelQueryManager::nextComponent() {
    if (all_ == nullptr) return nullptr;
    all_->next();
    ModelTreeComponent* c = all_->currentItem();
    if (c == nullptr) {
        delete all_;
        all_ = nullptr;
    }
    return c;
}
// Meets a report that is in several groups once. The cursor is shared: closeCurrentQuery and
// ForgetRootRecords run this walk to its end, which deletes the cursor, so an outer loop whose
// body calls them, or openQuery, gets null from nextQuery() and stops early.
ModelQuery* ModelQueryManager::firstQuery() {
    if (queries_ == nullptr) queries_ = root_->createUniqueLeafIterator();
    queries_->first();
    auto* q = dynamic_cast<ModelQuery*>(queries_->currentItem());
    if (q == nullptr) {
        delete queries_;
        queries_ = nullptr;
    }
    return q;
}
ModelQuery* ModelQueryManager::nextQuery() {
    if (queries_ == nullptr) return nullptr;
    queries_->next();
    auto* q = dynamic_cast<ModelQuery*>(queries_->currentItem());
    if (q == nullptr) {
        delete queries_;
        queries_ = nullptr;
    }
    return q;
}

ModelQueryGroup* ModelQueryManager::addGroup(const QString& parentName, const QString& name, const QString& description,
                                             bool select) {
    ModelQueryGroup* parent = findGroup(parentName);
    if (parent == nullptr || name.isEmpty()) return nullptr;
    // Group names are looked up in the whole tree: an existing group gets the new description and
    // is returned where it is, even if it lies under another parent.
    if (ModelQueryGroup* existing = findGroup(name)) {
        existing->setDescription(description);
        return existing;
    }
    auto* group = new ModelQueryGroup(name, description);
    if (!parent->add(group)) {
        delete group;
        return nullptr;
    }
    MarkModelModified();
    if (MainWindowExists() && ModelQueryTreeHooks().addGroupItem) ModelQueryTreeHooks().addGroupItem(group, parent, select);
    return group;
}

bool ModelQueryManager::renameGroup(const QString& oldName, const QString& newName) {
    ModelQueryGroup* g = findGroup(oldName);
    // A group without a parent is the top group, which keeps its name. The group's own present
    // name is refused too, since findGroup finds the group itself.
    if (g == nullptr || g->parentCount() == 0 || newName.isEmpty() || findGroup(newName) != nullptr) return false;
    g->setName(newName);
    MarkModelModified();
    return true;
}

bool ModelQueryManager::setGroupDescription(const QString& name, const QString& text) {
    ModelQueryGroup* g = findGroup(name);
    if (g == nullptr || g->parentCount() == 0) return false;
    g->setDescription(text);
    return true;
}

QString ModelQueryManager::getGroupDescription(const QString& name) {
    ModelQueryGroup* g = findGroup(name);
    return g != nullptr ? g->description() : EmptyGroupDescription();
}

int ModelQueryManager::getGroupQueryCount(const QString& name) {
    ModelQueryGroup* g = findGroup(name);
    // Counts direct children, subgroups included, not the reports further down; -1 tells an
    // unknown group from an empty one, which gives 0.
    return g != nullptr ? g->childCount() : -1;
}

bool ModelQueryManager::deleteGroup(const QString& name) {
    ModelQueryGroup* g = findGroup(name);
    if (g == nullptr || g->parentCount() == 0) return false;
    // This and the names are taken before the children go, since neither can be found through the
    // group afterwards.
    const bool holdsCurrent = hasCurrentQuery() && findQuery(current_->name(), g) != nullptr;
    const QStringList reports = DisplayNamesBelow(g);
    while (g->childCount() > 0) g->removeComponent(g->childAt(0), true);
    // The open report is closed only if no other group lists it any more.
    if (holdsCurrent && !containsQuery(current_->name())) closeCurrentQuery();
    while (g->parentCount() > 0) g->detachFrom(g->parentAt(0));
    delete g;
    // With r1 and r2 in the group and r2 in another group as well, both names are passed, but r2
    // is still found, so only r1 leaves the scenarios.
    ForgetGoneReports(this, reports);
    MarkModelModified();
    return true;
}

QString ModelQueryManager::makeUniqueGroupName(const QString& base) {
    // No upper bound: a taken name handed back would merge a new group into an old one.
    for (int n = 1;; ++n) {
        // With "G_1" and "G_2" taken, the base "G" gives "G_3".
        const QString candidate = base + "_" + QString::number(n);
        if (findGroup(candidate) == nullptr) return candidate;
    }
}

ModelQuery* ModelQueryManager::addQueryToGroup(const QString& groupName, const QString& path, const QString& displayName,
                                               bool active, bool warn) {
    ModelQueryGroup* group = findGroup(groupName);
    // A group that does not exist yet is made under the top group. An empty group name ends in
    // null, since addGroup refuses it.
    if (group == nullptr) group = addGroup(root_->name(), groupName, UndefinedGroupDescription(), false);
    if (group == nullptr) return nullptr;
    ModelQuery* q = createQuery(group, path, displayName, active, warn);
    if (q != nullptr) MarkModelModified();
    return q;
}

// Does not mark the model modified; addQueryToGroup does that. For a report that is already
// listed, displayName, active and warn have no effect.
ModelQuery* ModelQueryManager::createQuery(ModelQueryGroup* group, const QString& path, const QString& displayName,
                                           bool active, bool warn) {
    if (group == nullptr || path.isEmpty()) return nullptr;
    // A report already listed elsewhere joins this group as the same item.
    ModelQuery* q = findQuery(path);
    if (q == nullptr) {
        q = new ModelQuery(path);
        q->active = active;
        // Named before it joins the group, so the search for taken names does not meet the report
        // itself.
        setUniqueDisplayName(q, displayName, warn);
    }
    if (!group->add(q)) {
        // A new report that the group refused has no parent and is deleted; one listed in another
        // group stays.
        if (q->parentCount() == 0) delete q;
        return nullptr;
    }
    return q;
}

// If "Cost" is taken, the report becomes "Cost_1", or the next free number. A report that is
// already in the tree counts among the taken names, so renameQueryFile clears its name first.
void ModelQueryManager::setUniqueDisplayName(ModelQuery* query, const QString& name, bool warn) {
    if (query == nullptr) return;
    if (!isDisplayNameUsed(name)) {
        query->displayName = name;
        return;
    }
    const QString unique = makeUniqueDisplayName(name);
    query->displayName = unique;
    if (warn) {
        const QString text = QueryTr("Display name \"%1\" already exists.  Another display name was generated: \"%2\"")
                                 .arg(name, unique);
        ShowMessageDialogQString(nullptr, kMessageWarning, text, nullptr, nullptr, nullptr, nullptr, 0, false);
    }
}

QString ModelQueryManager::makeUniqueDisplayName(const QString& base) {
    for (int n = 1; n <= 999; ++n) {
        const QString candidate = base + "_" + QString::number(n);
        if (!isDisplayNameUsed(candidate)) return candidate;
    }
    // Reached when "_1" to "_999" are all taken: a result equal to base means that no free name
    // was found.
    return base;
}

QString ModelQueryManager::makeUntitledQueryPath() {
    if (GetModelDir()[0] == 0) InitModelDir();
    // The extension below comes from the file kind, which stays at report when this returns.
    SetFileKind(kFileKindReport);
    const QString dir = QString::fromUtf8(GetModelDir());
    QString candidate;
    for (int n = 1; n <= 999; ++n) {
        const QString file = QueryTr("untitled") + "_" + QString::number(n) + "." + GetFileKindExtension(GetFileKind());
        // The path's first character (a drive letter where there are drives) is upper-cased, not the name's.
        candidate = QDir::toNativeSeparators(QDir(dir).filePath(file));
        if (!candidate.isEmpty()) candidate[0] = candidate[0].toUpper();
        // Both tests are needed: a listed report may have no file yet, and a file on disk may not
        // be listed.
        if (!containsQuery(candidate) && !QFileInfo::exists(candidate)) return candidate;
    }
    return candidate;
}

bool ModelQueryManager::removeQueryFromGroup(const QString& path, const QString& groupName) {
    ModelQueryGroup* group = findGroup(groupName);
    if (group == nullptr) return false;
    ModelQuery* q = nullptr;
    // Looks at the group's direct children only; a report in a subgroup is not removed.
    for (int i = 0; i < group->childCount() && q == nullptr; ++i)
        if (auto* child = dynamic_cast<ModelQuery*>(group->childAt(i)); child != nullptr && child->name() == path) q = child;
    if (q == nullptr) return false;
    const bool wasCurrent = hasCurrentQuery() && current_->name() == path;
    // Decided before the removal, while the item can still be asked for its groups: a report that
    // stays in another group stays open.
    if (wasCurrent && q->parentCount() == 1) closeCurrentQuery();
    // Copied because the item may be gone after removeComponent.
    const QString displayName = q->displayName;
    group->removeComponent(q, true);
    ForgetGoneReports(this, {displayName});
    MarkModelModified();
    return true;
}

bool ModelQueryManager::renameQueryFile(const QString& oldPath, const QString& newPath) {
    // The report whose file this is: another report that goes by the old file's name is not it.
    ModelQuery* renamed = findQuery(oldPath);
    if (!root_->renameFile(oldPath, newPath)) return false;
    const QString oldBase = QFileInfo(oldPath).completeBaseName();
    const QString newBase = QFileInfo(newPath).completeBaseName();
    // The display name follows the file only while it equals the old file's base name; a different
    // display name is kept, and the report is then not opened here.
    if (renamed != nullptr && renamed->displayName == oldBase) {
        // Reports are found by their display names: one that another report has already is not
        // taken, its unique form is (with the warning).
        if (newBase != oldBase) {
            // Its own old name must not count as taken: renaming "a_1" to "a" while another report
            // is called "a" gives "a_1" again instead of "a_2".
            renamed->displayName.clear();
            setUniqueDisplayName(renamed, newBase, true);
            // The scenarios that list the report follow it to its new name.
            RiskManager::instance()->replaceReportInScenarios(oldBase, renamed->displayName);
        }
        openQuery(renamed);
    }
    MarkModelModified();
    return true;
}

// The open report is closed while the tree still exists, since that walks the items, and the
// iterators go before the items they point into. The scenarios keep their report names here;
// unloadAll() drops them.
void ModelQueryManager::clear() {
    closeCurrentQuery();
    delete all_;
    delete queries_;
    all_ = nullptr;
    queries_ = nullptr;
    root_->deleteDescendants();
    clearModelTreeEntries();
}

void ModelQueryManager::unloadAll() {
    // Gathered before clear() empties the tree; afterwards none of these names finds a report, so
    // each is dropped from the scenarios.
    const QStringList reports = DisplayNamesBelow(root_);
    clear();
    ForgetGoneReports(this, reports);
}

// Reads a report file into a new pattern root. On success that root is left current and handed
// over through loaded, for the caller to keep and destroy. On failure loaded gets null, and the
// former root and file kind are back in place. A manager passed in opened stays the caller's.
bool OpenReportFile(const QString& path, Root** loaded, LoadFileManager* opened) {
    const QByteArray name = path.toLocal8Bit();
    std::unique_ptr<LoadFileManager> own = opened ? nullptr : CreateLoadFileManager(name.constData());
    LoadFileManager* manager = opened ? opened : own.get();
    if (loaded != nullptr) *loaded = nullptr;
    if (!manager->isOpen()) return false;
    Root* previous = CurrentModelRoot();
    const int kind = GetFileKind();
    SetFileKind(kFileKindReport);
    Root* root = nullptr;
    CreateModelRoot(root);
    // The report's objects may refer to the model's currencies and risk strategies.
    Root* model = ModelQueryManager::instance()->mainRoot();
    // Shared before the read, so that the references in the file can be resolved while it is
    // loading.
    ShareModelLists(root, model);
    SetCurrentModelRoot(root);
    SetFirstPeriodReplaceable(true);
    // A file that was read but not to its end counts as a failure as well.
    bool ok = SymLoadFile(root, name.constData(), manager) && SymLastLoadComplete();
    // Taken back right after the read, ahead of the returns below, so that it does not carry over
    // into another load.
    SetFirstPeriodReplaceable(false);
    // A "new" record replaces the pattern root by a fresh pattern root, which is then current. A root
    // made current by anything else while the file was read (the model, shown again by a window
    // step) is no pattern of this file: the file's root stays.
    if (!ModelRootAlive(root)) {
        root = CurrentModelRoot();
        if (root == nullptr || !SharesModelLists(root)) {
            // The file's own root is gone already, so there is nothing to destroy on this way out.
            SetFileKind(kind);
            RestoreCurrentModelRoot(previous);
            return false;
        }
        ShareModelLists(root, model);
    }
    SetCurrentModelRoot(root);
    SetFileKind(kind);
    if (!ok) {
        // The former root is current again before the half-read pattern goes, so that the root
        // destroyed is not the current one.
        RestoreCurrentModelRoot(previous);
        DestroyModelRoot(root);
        return false;
    }
    if (loaded != nullptr) *loaded = root;
    return true;
}

// Busy while a scenario runs, while the program or a script command is in Report mode, or during a
// file import. A forced tree update lifts the import condition but not the others.
bool IsModelBusy() {
    if (RiskManager::instance()->scenarioRunning) return true;
    if (InReportMode()) return true;
    if (IsCommandInReportMode()) return true;
    return IsImportingFile() && !IsTreeUpdateForced();
}
