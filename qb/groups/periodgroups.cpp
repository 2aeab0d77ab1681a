// The period group tree, its visitors and iterator, and the manager's operations.
#include "groups/periodgroups.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QSet>

#include <cstdio>

#include "groups/groupsfile.h"
#include "kernel/modelroot.h"
#include "kernel/periods.h"
#include "kernel/records.h"
#include "console/messages.h"
#include "symfile/symwrite.h"

namespace {

const char* const kPredefinedNames[] = {"All", "Weekly", "Monthly", "Quarterly", "Annually"};

QString Tr(const char* text) { return QCoreApplication::translate("QObject", text); }

void Critical(const QString& text) {
    ShowMessageDialogQString(nullptr, kMessageCritical, text, nullptr, nullptr, nullptr, nullptr, 0, false);
}

QString UniquenessMessage() {
    return Tr("Period Group and Period Group Level Name must be unique. Please choose a unique Period Group Level name.");
}

std::vector<IBasePeriodComponent*> Flatten(IBasePeriodComponent* start) {
    std::vector<IBasePeriodComponent*> list;
    if (start != nullptr) start->collectAll(list);
    return list;
}

QString PeriodName(const Period* period) {
    return period != nullptr && period->name != nullptr ? QString::fromUtf8(period->name) : QString();
}

// The file keeps group names trimmed and with a double quote as a single one: a name that another
// group's matches in that form would make the next load take the two for one and keep the periods
// and groups of only one of them.
bool TakenAsTheFileKeepsIt(IBasePeriodComponent* start, const QString& key, const IBasePeriodComponent* except) {
    const QString kept = SymKeptName(key);
    for (IBasePeriodComponent* c : Flatten(start))
        if (dynamic_cast<CompositePeriodGroup*>(c) != nullptr && c != except && SymKeptName(c->name()) == kept)
            return true;
    return false;
}

// The name a leaf answers to: its period's present one. The leaf keeps the name its period had when
// it was added, and a rename from the console or a command file does not reach it; by that name a
// group would list the period under its former name and refuse to give it up under its new one.
QString LeafName(const LeafPeriod* leaf) {
    const QString current = PeriodName(leaf->period());
    return current.isEmpty() ? leaf->name() : current;
}

}  // namespace

// ---- Components.

LeafPeriod::LeafPeriod(Period* period) : IBasePeriodComponent(PeriodName(period)), period_(period) {}

void LeafPeriod::print() const { std::printf("%s ", PeriodName(period_).toUtf8().constData()); }

void LeafPeriod::save(SaveFileManager* manager) {
    // The period may have been renamed since it was added: the load finds it by its name now.
    const QString current = PeriodName(period_);
    SymSavePeriodToGroup(manager, current.isEmpty() ? name() : current,
                         parent() != nullptr ? parent()->name() : QString());
}

CompositePeriodGroup::~CompositePeriodGroup() { clearChildren(); }

void CompositePeriodGroup::print() const {
    for (IBasePeriodComponent* child : children_) child->print();
}

void CompositePeriodGroup::traverse(Visitor& visitor) {
    accept(visitor);
    // A snapshot: a visitor may take a child out while the walk goes on.
    const std::vector<IBasePeriodComponent*> snapshot = children_;
    for (IBasePeriodComponent* child : snapshot) {
        bool present = false;
        for (IBasePeriodComponent* c : children_) present = present || c == child;
        if (present) child->traverse(visitor);
    }
}

void CompositePeriodGroup::save(SaveFileManager* manager) {
    if (!predefined_) SymSavePeriodGroup(manager, name(), parent() != nullptr ? parent()->name() : QString());
    for (IBasePeriodComponent* child : children_) child->save(manager);
}

void CompositePeriodGroup::collectAll(std::vector<IBasePeriodComponent*>& list) {
    list.push_back(this);
    for (IBasePeriodComponent* child : children_) child->collectAll(list);
}

void CompositePeriodGroup::add(IBasePeriodComponent* child) {
    if (child == nullptr) return;
    child->setParent(this);
    children_.push_back(child);
}

void CompositePeriodGroup::removeChild(IBasePeriodComponent* child) {
    for (auto it = children_.begin(); it != children_.end(); ++it)
        if (*it == child) {
            children_.erase(it);
            delete child;
            return;
        }
}

void CompositePeriodGroup::clearChildren() {
    std::vector<IBasePeriodComponent*> children;
    children.swap(children_);
    for (IBasePeriodComponent* child : children) delete child;
}

void PeriodComponentIterator::first() {
    items_ = Flatten(start_);
    index_ = 0;
}

void DeletePeriodVisitor::visitLeaf(LeafPeriod* leaf) {
    if (leaf->period() == period_ && leaf->parent() != nullptr) leaf->parent()->removeChild(leaf);
}

PeriodGroupServiceHooks& PeriodGroupHooks() {
    static PeriodGroupServiceHooks hooks;
    return hooks;
}

// ---- The manager.

PeriodGroupManager::PeriodGroupManager() : CompositePeriodGroup(QString()) {
    isRoot_ = true;
    setName(QStringLiteral("All"));
    setPredefined(true);
    createDefaultGroups();
}

PeriodGroupManager* PeriodGroupManager::instance() {
    static PeriodGroupManager* manager = new PeriodGroupManager();
    return manager;
}

QString PeriodGroupManager::untranslatedName(const QString& name) {
    for (const char* word : kPredefinedNames)
        if (name == Tr(word)) return QString::fromLatin1(word);
    return name;
}

CompositePeriodGroup* PeriodGroupManager::findGroup(const QString& name) {
    const QString key = untranslatedName(name);
    for (IBasePeriodComponent* c : Flatten(this))
        if (auto* group = dynamic_cast<CompositePeriodGroup*>(c); group != nullptr && group->name() == key) return group;
    return nullptr;
}

CompositePeriodGroup* PeriodGroupManager::addGroup(const QString& parentName, const QString& name) {
    if (findGroup(name) != nullptr || TakenAsTheFileKeepsIt(this, untranslatedName(name.trimmed()), nullptr)) {
        Critical(UniquenessMessage());
        return nullptr;
    }
    CompositePeriodGroup* parentGroup = findGroup(parentName);
    if (parentGroup == nullptr) return nullptr;
    auto* group = new CompositePeriodGroup(name);
    parentGroup->add(group);
    return group;
}

CompositePeriodGroup* PeriodGroupManager::addLevel(const QString& name) {
    const QString key = untranslatedName(name);
    for (IBasePeriodComponent* c : Flatten(this))
        if (dynamic_cast<CompositePeriodGroup*>(c) != nullptr && c->name() == key) return nullptr;
    return addGroup(this->name(), key);
}

bool PeriodGroupManager::renameGroup(const QString& oldName, const QString& newName) {
    // The load trims the names it reads: a group of blanks only would be dropped with its groups and
    // periods by the next load.
    if (newName.trimmed().isEmpty()) {
        Critical(Tr("Empty name is not allowed."));
        return false;
    }
    CompositePeriodGroup* group = findGroup(oldName);
    if (findGroup(newName) != nullptr || TakenAsTheFileKeepsIt(this, untranslatedName(newName.trimmed()), group)) {
        Critical(UniquenessMessage());
        return false;
    }
    if (group != nullptr && !group->isRoot() && !group->predefined()) {
        group->setName(newName);
        return true;
    }
    Critical(Tr("Period Group Name does not exist in the model."));
    return false;
}

void PeriodGroupManager::removeGroup(const QString& name) {
    CompositePeriodGroup* group = findGroup(name);
    if (group == nullptr) return;
    if (group->isRoot()) {
        // The predefined levels always stand under the root, as every load gives them back: without
        // them a group took a predefined level's name, and the next load dropped it with its periods.
        clearChildren();
        createDefaultGroups();
    } else if (group->predefined()) {
        group->clearChildren();
    }
    else if (group->parent() != nullptr) group->parent()->removeChild(group);
}

void PeriodGroupManager::addLeaf(const QString& groupName, Period* period, bool ownChildrenOnly) {
    CompositePeriodGroup* group = period != nullptr ? findGroup(groupName) : nullptr;
    if (group == nullptr) return;
    const QString name = PeriodName(period);
    // A leaf of the period itself counts whatever name it was added under, or a renamed period would
    // stand twice in the group and be saved as one line twice.
    for (IBasePeriodComponent* c : ownChildrenOnly ? group->children() : Flatten(group))
        if (auto* leaf = dynamic_cast<LeafPeriod*>(c); leaf != nullptr && (leaf->period() == period || LeafName(leaf) == name))
            return;
    group->add(new LeafPeriod(period));
}

void PeriodGroupManager::addPeriodToGroup(const QString& groupName, Period* period) {
    addLeaf(groupName, period, false);
}

void PeriodGroupManager::addSavedPeriodToGroup(const QString& groupName, Period* period) {
    addLeaf(groupName, period, true);
}

void PeriodGroupManager::removePeriodFromGroup(const QString& periodName, const QString& groupName) {
    CompositePeriodGroup* group = findGroup(groupName);
    if (group == nullptr) return;
    // Only the group's own leaf is unlinked, also when a subgroup listed before it holds the period
    // too; a leaf in a subgroup stays.
    for (IBasePeriodComponent* c : group->children())
        if (auto* leaf = dynamic_cast<LeafPeriod*>(c); leaf != nullptr && LeafName(leaf) == periodName) {
            group->removeChild(c);
            return;
        }
}

bool PeriodGroupManager::groupHasPeriod(const QString& groupName, const QString& periodName) {
    return periodNamesOfGroup(groupName).contains(periodName);
}

int PeriodGroupManager::leafCount(const QString& groupName) {
    CompositePeriodGroup* group = findGroup(groupName);
    if (group == nullptr) return 0;
    CountVisitor counter;
    group->traverse(counter);
    return counter.leaves;
}

QStringList PeriodGroupManager::periodNamesOfGroup(const QString& groupName) {
    QStringList names;
    if (CompositePeriodGroup* group = findGroup(groupName))
        for (IBasePeriodComponent* c : Flatten(group))
            if (auto* leaf = dynamic_cast<LeafPeriod*>(c)) names << LeafName(leaf);
    return names;
}

QStringList PeriodGroupManager::subGroupNames(const QString& groupName) {
    QStringList names;
    const QString own = untranslatedName(groupName);
    if (CompositePeriodGroup* group = findGroup(groupName))
        for (IBasePeriodComponent* c : Flatten(group))
            if (dynamic_cast<CompositePeriodGroup*>(c) != nullptr && c->name() != own) names << c->name();
    return names;
}

QStringList PeriodGroupManager::levelNames() {
    QStringList names;
    for (IBasePeriodComponent* c : children()) {
        if (dynamic_cast<CompositePeriodGroup*>(c) == nullptr) continue;
        bool predefinedName = false;
        for (int i = 1; i < 5; ++i) predefinedName = predefinedName || c->name() == QLatin1String(kPredefinedNames[i]);
        names << (predefinedName ? Tr(c->name().toUtf8().constData()) : c->name());
    }
    return names;
}

QStringList PeriodGroupManager::userLevelNames() {
    QStringList names;
    for (IBasePeriodComponent* c : children())
        if (auto* group = dynamic_cast<CompositePeriodGroup*>(c); group != nullptr && !group->predefined())
            names << group->name();
    return names;
}

void PeriodGroupManager::periodIndexes(const QString& groupName, QList<int>& indexes) {
    // Each period once, where it first stands: the grids combine a group's values over these.
    QSet<const Period*> seen;
    if (CompositePeriodGroup* group = findGroup(groupName))
        for (IBasePeriodComponent* c : Flatten(group))
            if (auto* leaf = dynamic_cast<LeafPeriod*>(c); leaf != nullptr && leaf->period() != nullptr)
                if (!seen.contains(leaf->period())) {
                    seen.insert(leaf->period());
                    indexes << static_cast<int>(GetPeriodIndexByName(leaf->period()->name));
                }
}

namespace {
QStringList ModelPeriodNames(bool activeOnly) {
    QStringList names;
    Root* root = CurrentModelRoot();
    if (root == nullptr) return names;
    for (uint32_t i = 0; i < root->periodCount; ++i)
        if (Period* p = GetPeriodAt(i); p != nullptr && !(activeOnly && p->ignore)) names << PeriodName(p);
    return names;
}
}  // namespace

QStringList PeriodGroupManager::allPeriodNames() { return ModelPeriodNames(false); }
QStringList PeriodGroupManager::activePeriodNames() { return ModelPeriodNames(true); }

QString PeriodGroupManager::periodTabName(int index) {
    if (PeriodGroupHooks().periodTabNames == nullptr) return QString();
    return PeriodGroupHooks().periodTabNames().value(index);
}

QString PeriodGroupManager::lastPeriodNameOfTab(int index) {
    const QStringList names = periodNamesOfGroup(periodTabName(index));
    return names.isEmpty() ? QString() : names.last();
}

Period* PeriodGroupManager::firstPeriodOfGroup(const QString& groupName) {
    // The group's first leaf's own period: a leaf keeps its period's former name after a rename, so
    // the first leaf of that name elsewhere in the tree may hold another period (one renamed away
    // from the name, while a new period took it).
    if (CompositePeriodGroup* group = findGroup(groupName))
        for (IBasePeriodComponent* c : Flatten(group))
            if (auto* leaf = dynamic_cast<LeafPeriod*>(c)) return leaf->period();
    return nullptr;
}

std::vector<Period*> PeriodGroupManager::firstPeriodsOfGroups(const QStringList& groupNames) {
    // The tree in the order of Flatten, each component with the end of its subtree.
    std::vector<IBasePeriodComponent*> order;
    std::vector<size_t> end;
    auto walk = [&](auto& self, IBasePeriodComponent* c) -> void {
        const size_t at = order.size();
        order.push_back(c);
        end.push_back(0);
        if (auto* group = dynamic_cast<CompositePeriodGroup*>(c))
            for (IBasePeriodComponent* child : group->children()) self(self, child);
        end[at] = order.size();
    };
    walk(walk, this);
    // The first group of each name, and the first leaf from each place on.
    QHash<QString, size_t> groupAt;
    std::vector<size_t> nextLeaf(order.size() + 1, order.size());
    for (size_t i = order.size(); i-- > 0;) {
        auto* leaf = dynamic_cast<LeafPeriod*>(order[i]);
        nextLeaf[i] = leaf != nullptr ? i : nextLeaf[i + 1];
    }
    for (size_t i = 0; i < order.size(); ++i)
        if (dynamic_cast<LeafPeriod*>(order[i]) == nullptr && !groupAt.contains(order[i]->name()))
            groupAt.insert(order[i]->name(), i);
    std::vector<Period*> periods;
    periods.reserve(static_cast<size_t>(groupNames.size()));
    for (const QString& name : groupNames) {
        const auto group = groupAt.constFind(untranslatedName(name));
        if (group == groupAt.constEnd()) {
            periods.push_back(nullptr);
            continue;
        }
        const size_t first = nextLeaf[*group + 1];
        periods.push_back(first < end[*group] ? static_cast<LeafPeriod*>(order[first])->period() : nullptr);
    }
    return periods;
}

void PeriodGroupManager::makeGroupCurrent(const QString& groupName) {
    Period* period = firstPeriodOfGroup(groupName);
    if (period == nullptr) return;
    MakePeriodGroupCurrent(period);
    if (PeriodGroupHooks().updateQueryPeriodTabs) PeriodGroupHooks().updateQueryPeriodTabs();
}

void PeriodGroupManager::reset() {
    clearChildren();
    createDefaultGroups();
    if (PeriodGroupHooks().fillPeriodGroupLevelCombo) PeriodGroupHooks().fillPeriodGroupLevelCombo();
}

void PeriodGroupManager::createDefaultGroups() {
    for (int i = 1; i < 5; ++i)
        if (CompositePeriodGroup* level = addGroup(name(), QString::fromLatin1(kPredefinedNames[i])))
            level->setPredefined(true);
}

void PeriodGroupManager::savePeriodGroups(SaveFileManager* manager) {
    if (manager != nullptr) save(manager);
}

void PeriodGroupManager::removePeriodFromAllGroups(IBasePeriodComponent* start, Period* period) {
    if (start == nullptr) return;
    DeletePeriodVisitor visitor(period);
    start->traverse(visitor);
}

bool RenamePeriodGroup(const QString& newName, const QString& oldName) {
    if (newName.trimmed().isEmpty()) {
        Critical(Tr("Empty name is not allowed."));
        return false;
    }
    PeriodGroupManager* manager = PeriodGroupManager::instance();
    if (manager->findGroup(newName) != nullptr) {
        Critical(Tr("Period Group and Period Group Level Name must be unique. Please choose a unique Period Group name."));
        return false;
    }
    return manager->renameGroup(oldName, newName);
}
