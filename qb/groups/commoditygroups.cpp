// The commodity group composite and its manager.
#include "groups/commoditygroups.h"

#include <QtCore/QCoreApplication>

#include <cstdio>

#include "console/graphmode.h"
#include "groups/commoditylist.h"
#include "groups/groupsfile.h"
#include "symfile/symlookup.h"
#include "symfile/symwrite.h"

namespace {

QString GroupsTr(const char* text) { return QCoreApplication::translate("QObject", text); }

std::vector<CommodityComponent*> Flatten(CommodityComponent* start) {
    std::vector<CommodityComponent*> list;
    if (start != nullptr) start->collect(list);
    return list;
}

bool PanelExists() { return CommodityGroupHooks().panelExists && CommodityGroupHooks().panelExists(); }

// A group by its name, and never under an id; a commodity entry by its key.
bool Matches(const CommodityComponent* c, const QString& name, const QString& id) {
    if (c->isGroup()) return id.isEmpty() && c->name == name;
    return CommodityEntryMatches(c->name, c->id, name, id);
}

// Any direct child of that name, group or commodity entry whatever its id: the clash test of a
// pasted group and of the move's source taken by name.
CommodityComponent* ChildNamed(const CompositeCommodityGroup* group, const QString& name) {
    for (CommodityComponent* c : group->children)
        if (c->name == name) return c;
    return nullptr;
}

// Whether the component stands in the subtree of the start (the start itself included).
bool InSubtree(CommodityComponent* start, const CommodityComponent* component) {
    for (const CommodityComponent* c : Flatten(start))
        if (c == component) return true;
    return false;
}

}  // namespace

bool CommodityEntryMatches(const QString& entryName, const QString& entryId, const QString& name, const QString& id) {
    const QByteArray ownName = entryName.toUtf8(), ownId = entryId.toUtf8(), key = name.toUtf8(), keyId = id.toUtf8();
    return CommodityKeysMatch(ownName.constData(), ownId.constData(), key.constData(), keyId.constData());
}

// ---- Components.

LeafCommodity::LeafCommodity(const LeafCommodity& other) : CommodityComponent(other.name, other.id) {
    undefinedParent = other.undefinedParent;
}

void LeafCommodity::print() const {
    std::printf("\t%s\t%s ", name.toUtf8().constData(), id.toUtf8().constData());
}

void LeafCommodity::save(SaveFileManager* manager) {
    SymSaveCommodityToGroup(manager, name, parent != nullptr ? parent->name : QString(), id);
}

void LeafCommodity::setParent(CompositeCommodityGroup* group) {
    parent = group;
    parents.push_back(group);
}

CompositeCommodityGroup::CompositeCommodityGroup(const CompositeCommodityGroup& other)
    : CommodityComponent(other.name, other.id), description(other.description) {
    parent = other.parent;
    undefinedParent = other.undefinedParent;
    const std::vector<CommodityComponent*> snapshot = other.children;
    for (CommodityComponent* child : snapshot) {
        CommodityComponent* copy = child->isGroup()
                                       ? static_cast<CommodityComponent*>(
                                             new CompositeCommodityGroup(*static_cast<CompositeCommodityGroup*>(child)))
                                       : new LeafCommodity(*static_cast<LeafCommodity*>(child));
        copy->setParent(this);
        children.push_back(copy);
    }
}

void CommodityComponentIterator::first() {
    items_ = Flatten(start_);
    index_ = 0;
}

void CompositeCommodityGroup::print() const {
    for (CommodityComponent* child : children) child->print();
}

void CompositeCommodityGroup::save(SaveFileManager* manager) {
    if (parent != nullptr) SymSaveCommodityGroup(manager, name, parent->name, description);
    for (CommodityComponent* child : children) child->save(manager);
}

void CompositeCommodityGroup::collect(std::vector<CommodityComponent*>& list) {
    list.push_back(this);
    for (CommodityComponent* child : children) child->collect(list);
}

bool CompositeCommodityGroup::rename(const QString& oldName, const QString& newName, const QString& id) {
    // Only the renamed commodity's own entries count: another commodity of the new name, told apart
    // by its id, may stand beside them.
    for (CommodityComponent* child : children)
        if (!child->isGroup() && Matches(child, newName, id) && child->name == newName) return false;
    for (CommodityComponent* child : children)
        if (!child->isGroup() && Matches(child, oldName, id) && child->rename(oldName, newName, id))
            child->name = newName;
    return false;
}

void CompositeCommodityGroup::deleteAllChildren() {
    std::vector<CommodityComponent*> list;
    list.swap(children);
    for (CommodityComponent* child : list) {
        child->deleteAllChildren();
        delete child;
    }
}

bool CompositeCommodityGroup::add(CommodityComponent* child) {
    if (child == nullptr) return false;
    for (CommodityComponent* c : children)
        if (c == child) return false;
    child->setParent(this);
    children.push_back(child);
    return true;
}

bool CompositeCommodityGroup::hasChild(const QString& name, const QString& id) const {
    for (const CommodityComponent* c : children)
        if (Matches(c, name, id)) return true;
    return false;
}

bool CompositeCommodityGroup::removeChild(const QString& name, const QString& id, bool deleteIt) {
    if (name.isNull()) return false;
    for (auto it = children.begin(); it != children.end(); ++it) {
        if (!Matches(*it, name, id)) continue;
        CommodityComponent* child = *it;
        children.erase(it);
        if (deleteIt) {
            child->deleteAllChildren();
            delete child;
        }
        return true;
    }
    return false;
}

bool CompositeCommodityGroup::removeChildObject(CommodityComponent* child, bool deleteIt) {
    if (child == nullptr) return false;
    for (auto it = children.begin(); it != children.end(); ++it) {
        if (*it != child) continue;
        children.erase(it);
        if (deleteIt) {
            child->deleteAllChildren();
            delete child;
        }
        return true;
    }
    return false;
}

CommodityGroupServiceHooks& CommodityGroupHooks() {
    static CommodityGroupServiceHooks hooks;
    return hooks;
}

// ---- The manager.

CommodityGroupManager::CommodityGroupManager()
    : root_(new CompositeCommodityGroup(GroupsTr("Commodity Groups"), GroupsTr("Root"))) {}

CommodityGroupManager* CommodityGroupManager::instance() {
    static CommodityGroupManager* manager = new CommodityGroupManager();
    return manager;
}

CompositeCommodityGroup* CommodityGroupManager::findGroup(const QString& name) const {
    if (name.isNull()) return nullptr;
    for (CommodityComponent* c : Flatten(root_))
        if (c->isGroup() && c->name == name) return static_cast<CompositeCommodityGroup*>(c);
    return nullptr;
}

CommodityComponent* CommodityGroupManager::findCommodity(const QString& name, const QString& id,
                                                         CompositeCommodityGroup* start) const {
    for (CommodityComponent* c : Flatten(start != nullptr ? start : root_))
        if (!c->isGroup() && Matches(c, name, id)) return c;
    return nullptr;
}

void CommodityGroupManager::reset() {
    root_->deleteAllChildren();
    if (PanelExists() && CommodityGroupHooks().clearCommodityGroupItems) CommodityGroupHooks().clearCommodityGroupItems();
}

void CommodityGroupManager::clearCurrent() {
    if (CommodityGroupHooks().clearCommodityGroupItems) CommodityGroupHooks().clearCommodityGroupItems();
}

void CommodityGroupManager::fillModelTree() { fillModelTreeFrom(root_); }

void CommodityGroupManager::fillModelTreeFrom(CompositeCommodityGroup* group) {
    if (group == nullptr || !PanelExists()) return;
    for (CommodityComponent* c : Flatten(group)) {
        if (c == group || c->parent == nullptr) continue;
        if (c->isGroup()) {
            if (CommodityGroupHooks().addCommodityGroupItem)
                CommodityGroupHooks().addCommodityGroupItem(c->parent->name, c->name, false, true);
        } else if (CommodityGroupHooks().addCommodityItem) {
            const CompositeCommodityGroup* grand = c->parent->parent;
            CommodityGroupHooks().addCommodityItem(c->parent->name,
                                                   grand != nullptr ? grand->name : QStringLiteral("Commodity Groups"),
                                                   c->name, c->id, false);
        }
    }
}

void CommodityGroupManager::saveGroups(SaveFileManager* manager) {
    if (manager != nullptr) root_->save(manager);
}

CompositeCommodityGroup* CommodityGroupManager::addGroupFromFile(const QString& parentName, const QString& name,
                                                                 const QString& description) {
    const QString key = parentName == QLatin1String("Commodity Groups") ? root_->name : parentName;
    CompositeCommodityGroup* parentGroup = findGroup(key);
    if (parentGroup == nullptr) {
        parentGroup = new CompositeCommodityGroup(key, QStringLiteral("UndefinedParent"));
        parentGroup->undefinedParent = true;
        root_->add(parentGroup);
        SetDocumentModified(true);
    }
    // A group defined again under the same parent starts empty; groups of that name elsewhere and
    // commodities of that name are left alone. A group that members or subgroups named before its
    // definition made here is defined now, not again: it keeps them.
    for (CommodityComponent* child : parentGroup->children) {
        if (!child->isGroup() || child->name != name) continue;
        auto* group = static_cast<CompositeCommodityGroup*>(child);
        if (group->undefinedParent) group->undefinedParent = false;
        else group->deleteAllChildren();
        group->description = description;
        SetDocumentModified(true);
        return group;
    }
    if (CompositeCommodityGroup* group = findGroup(name)) {
        // Never under its own subgroup: the two would hold each other, cut off from the root with
        // everything in them.
        if (group->undefinedParent && group->parent != nullptr && !InSubtree(group, parentGroup)) {
            CompositeCommodityGroup* former = group->parent;
            SetDocumentModified(true);
            if (parentGroup->add(group)) {
                former->removeChildObject(group, false);
                // Moved to where it is defined: a later definition there is one again.
                group->undefinedParent = false;
            }
        }
        if (group->parent != nullptr) group->description = description;
        return nullptr;
    }
    auto* group = new CompositeCommodityGroup(name, description);
    if (!parentGroup->add(group)) {
        delete group;
        return nullptr;
    }
    SetDocumentModified(true);
    return group;
}

bool CommodityGroupManager::addCommodityToGroup(const QString& groupName, const QString& name, const QString& id) {
    CompositeCommodityGroup* group = findGroup(groupName);
    if (group == nullptr) {
        group = new CompositeCommodityGroup(groupName, QStringLiteral("UndefinedParent"));
        group->undefinedParent = true;
        root_->add(group);
    }
    if (group->hasChild(name, id)) return false;
    auto* leaf = new LeafCommodity(name, id);
    if (!group->add(leaf)) {
        delete leaf;
        return false;
    }
    SetDocumentModified(true);
    if (CommodityGroupHooks().addCommodityItem)
        CommodityGroupHooks().addCommodityItem(groupName, group->parent != nullptr ? group->parent->name
                                                                                   : QStringLiteral("Commodity Groups"),
                                               name, id, true);
    return true;
}

bool CommodityGroupManager::addCommodityToSelectedGroup(const QString& name, const QString& id) {
    if (!PanelExists() || CommodityGroupHooks().currentCommodityGroupName == nullptr) return false;
    const QString groupName = CommodityGroupHooks().currentCommodityGroupName();
    if (groupName.isNull() || findGroup(groupName) == nullptr) return false;
    return addCommodityToGroup(groupName, name, id);
}

bool CommodityGroupManager::addDuplicateCommodity(const QString& groupName, const QString& sourceName,
                                                  const QString& newName, const QString& sourceId,
                                                  const QString& newId) {
    CompositeCommodityGroup* group = findGroup(groupName);
    if (group == nullptr || group->hasChild(newName, newId)) return false;
    auto* leaf = new LeafCommodity(newName, newId);
    if (!group->add(leaf)) {
        delete leaf;
        return false;
    }
    SetDocumentModified(true);
    CommodityRecord source;
    source.name = sourceName;
    source.id = sourceId;
    CommodityRecord copy;
    copy.name = newName;
    copy.id = newId;
    CommodityListData::instance()->duplicateCommodity(source, copy);
    return true;
}

bool CommodityGroupManager::renameCommodity(const QString& oldName, const QString& newName, const QString& id) {
    return CommodityListData::instance()->renameCommodity(oldName, newName, id);
}

// ---- The clipboard.

CommodityClipboard* CommodityClipboard::instance() {
    static CommodityClipboard* clipboard = new CommodityClipboard();
    return clipboard;
}

void CommodityClipboard::release() {
    if (held != nullptr) {
        held->deleteAllChildren();
        delete held;
    }
    held = nullptr;
}

void CommodityClipboard::clear() {
    release();
    mode = -1;
}

CommodityComponent* CommodityClipboard::copy(CommodityComponent* component) {
    release();
    if (component == nullptr) return nullptr;
    if (component->isGroup()) {
        auto* group = new CompositeCommodityGroup(*static_cast<CompositeCommodityGroup*>(component));
        group->parent = nullptr;
        held = group;
    } else if (auto* leaf = dynamic_cast<LeafCommodity*>(component)) {
        held = new LeafCommodity(*leaf);
    }
    return held;
}

CommodityComponent* CommodityGroupManager::copyGroupToClipboard(const QString& name) {
    CompositeCommodityGroup* group = findGroup(name);
    if (group == nullptr) return nullptr;
    CommodityClipboard* clipboard = CommodityClipboard::instance();
    CommodityComponent* copy = clipboard->copy(group);
    clipboard->mode = 0;
    return copy;
}

namespace {

CommodityComponent* HoldCommodity(CommodityGroupManager* manager, const QString& name, const QString& id,
                                  const QString& groupName, int mode) {
    CompositeCommodityGroup* group = manager->findGroup(groupName);
    CommodityComponent* entry = manager->findCommodity(name, id, group != nullptr ? group : manager->root());
    CommodityClipboard* clipboard = CommodityClipboard::instance();
    clipboard->release();
    if (entry != nullptr) clipboard->copy(entry);
    clipboard->mode = mode;
    return clipboard->held;
}

}  // namespace

CommodityComponent* CommodityGroupManager::cutCommodityToClipboard(const QString& name, const QString& id,
                                                                   const QString& groupName) {
    return HoldCommodity(this, name, id, groupName, 0);
}

CommodityComponent* CommodityGroupManager::copyCommodityToClipboard(const QString& name, const QString& id,
                                                                    const QString& groupName) {
    return HoldCommodity(this, name, id, groupName, 1);
}

bool CommodityGroupManager::paste(const QString& targetGroup) {
    CommodityClipboard* clipboard = CommodityClipboard::instance();
    CommodityComponent* held = clipboard->held;
    if (clipboard->mode == 0) {
        if (held == nullptr) return false;
        const bool pasted = held->isGroup() ? pasteGroup(targetGroup) != nullptr : pasteCommodity(targetGroup) != nullptr;
        clipboard->mode = 1;
        return pasted;
    }
    if (clipboard->mode == 1) {
        if (held == nullptr) return false;
        if (held->isGroup()) return pasteGroup(targetGroup) != nullptr;
        return addCommodityToGroup(targetGroup, held->name, held->id);
    }
    return false;
}

namespace {

// Group names are unique over the whole tree (the records and the finds go by name alone), so a
// pasted group may bring none that is there already, except that a cut's first paste finds its own
// source still in place: the panel takes it out after the paste.
bool PasteKeepsGroupNamesUnique(CompositeCommodityGroup* root, CommodityComponent* held, bool move) {
    const std::vector<CommodityComponent*> tree = Flatten(root);
    for (CommodityComponent* group : Flatten(held)) {
        if (!group->isGroup()) continue;
        int present = 0;
        for (CommodityComponent* c : tree)
            if (c->isGroup() && c->name == group->name) ++present;
        if (present > (move ? 1 : 0)) return false;
    }
    return true;
}

}  // namespace

CompositeCommodityGroup* CommodityGroupManager::pasteGroup(const QString& targetGroup) {
    CompositeCommodityGroup* target = findGroup(targetGroup);
    CommodityClipboard* clipboard = CommodityClipboard::instance();
    CommodityComponent* held = clipboard->held;
    if (target == nullptr || held == nullptr || !held->isGroup() || ChildNamed(target, held->name) != nullptr)
        return nullptr;
    if (!PasteKeepsGroupNamesUnique(root_, held, clipboard->mode == 0)) return nullptr;
    auto* copy = new CompositeCommodityGroup(*static_cast<CompositeCommodityGroup*>(held));
    if (!target->add(copy)) {
        copy->deleteAllChildren();
        delete copy;
        return nullptr;
    }
    SetDocumentModified(true);
    if (PanelExists()) {
        if (CommodityGroupHooks().addCommodityGroupItem)
            CommodityGroupHooks().addCommodityGroupItem(target->name, copy->name, true, true);
        fillModelTreeFrom(copy);
    }
    return copy;
}

CommodityComponent* CommodityGroupManager::pasteCommodity(const QString& targetGroup) {
    CompositeCommodityGroup* target = findGroup(targetGroup);
    auto* held = dynamic_cast<LeafCommodity*>(CommodityClipboard::instance()->held);
    // A subgroup of that name clashes, as does the same commodity; another commodity of that name
    // does not.
    if (target == nullptr || held == nullptr || target->hasChild(held->name, held->id)) return nullptr;
    for (const CommodityComponent* c : target->children)
        if (c->isGroup() && c->name == held->name) return nullptr;
    auto* copy = new LeafCommodity(*held);
    if (!target->add(copy)) {
        delete copy;
        return nullptr;
    }
    SetDocumentModified(true);
    return copy;
}

bool CommodityGroupManager::takeCommodityFromGroup(const QString& childName, const QString& groupName) {
    for (CommodityComponent* c : Flatten(root_)) {
        if (!c->isGroup() || c->name != groupName) continue;
        auto* group = static_cast<CompositeCommodityGroup*>(c);
        if (CommodityComponent* child = ChildNamed(group, childName)) return group->removeChildObject(child, true);
    }
    return false;
}

bool CommodityGroupManager::takeCommodityFromGroup(const QString& childName, const QString& groupName, bool isGroup,
                                                   const QString& id) {
    for (CommodityComponent* c : Flatten(root_)) {
        if (!c->isGroup() || c->name != groupName) continue;
        auto* group = static_cast<CompositeCommodityGroup*>(c);
        // A group and a commodity of one name may stand side by side: only the moved one goes.
        for (CommodityComponent* child : group->children)
            if (child->isGroup() == isGroup && child->name == childName && (isGroup || child->id == id))
                return group->removeChildObject(child, true);
    }
    return false;
}

bool CommodityGroupManager::removeCommodityFromGroupQuiet(const QString& groupName, const QString& name, const QString& id) {
    CompositeCommodityGroup* group = findGroup(groupName);
    if (group == nullptr) return false;
    SetDocumentModified(true);
    return group->removeChild(name, id, true);
}

bool CommodityGroupManager::deleteGroupQuiet(const QString& name) {
    CompositeCommodityGroup* group = findGroup(name);
    if (group == nullptr || group == root_ || group->parent == nullptr) return false;
    SetDocumentModified(true);
    return group->parent->removeChildObject(group, true);
}

bool CommodityGroupManager::renameGroup(const QString& oldName, const QString& newName) {
    // A blank name is not written back by the save: the group and its members would be lost.
    if (newName.trimmed().isEmpty()) return false;
    CompositeCommodityGroup* group = findGroup(oldName);
    if (group == nullptr || group->parent == nullptr || findGroup(newName) != nullptr) return false;
    // Nor may it be another group's as the file keeps it (trimmed, a double quote as a single one):
    // the next load would take the two for one group and keep the members of only one of them.
    const QString key = SymKeptName(newName);
    for (const CommodityComponent* c : Flatten(root_))
        if (c->isGroup() && c != group && SymKeptName(c->name) == key) return false;
    SetDocumentModified(true);
    group->name = newName;
    return true;
}

bool CommodityGroupManager::removeCommodityFromGroup(const QString& groupName, const QString& name, const QString& id) {
    const bool removed = removeCommodityFromGroupQuiet(groupName, name, id);
    if (removed && CommodityGroupHooks().removeCommodityItem) CommodityGroupHooks().removeCommodityItem(groupName, name, id);
    return removed;
}

bool CommodityGroupManager::deleteGroup(const QString& name) {
    const bool removed = deleteGroupQuiet(name);
    if (removed && CommodityGroupHooks().removeCommodityGroupItem) CommodityGroupHooks().removeCommodityGroupItem(name);
    return removed;
}

bool CommodityGroupManager::renameGroupAndItem(const QString& oldName, const QString& newName) {
    const bool renamed = renameGroup(oldName, newName);
    if (renamed && CommodityGroupHooks().renameCommodityGroupItem)
        CommodityGroupHooks().renameCommodityGroupItem(oldName, newName);
    return renamed;
}

bool CommodityGroupManager::removeCommodityFromAllGroups(const QString& name, const QString& id) {
    bool removed = false;
    for (CommodityComponent* c : Flatten(root_)) {
        if (c->isGroup() || !Matches(c, name, id) || c->parent == nullptr) continue;
        c->parent->removeChildObject(c, true);
        removed = true;
        if (CommodityGroupHooks().removeCommodityItemsNamed) CommodityGroupHooks().removeCommodityItemsNamed(name, id);
    }
    // Nor does the clipboard keep it: a later paste would file a commodity the model no longer has.
    CommodityClipboard* clipboard = CommodityClipboard::instance();
    if (CommodityComponent* held = clipboard->held) {
        if (!held->isGroup()) {
            if (Matches(held, name, id)) clipboard->clear();
        } else {
            for (CommodityComponent* c : Flatten(held))
                if (!c->isGroup() && Matches(c, name, id) && c->parent != nullptr) c->parent->removeChildObject(c, true);
        }
    }
    return removed;
}

bool CommodityGroupManager::renameCommodityInGroups(const QString& oldName, const QString& newName, const QString& id) {
    SetDocumentModified(true);
    // Every group renames its own entries, and so does the clipboard's copy, which a later paste
    // files under the name it holds.
    for (CommodityComponent* start : {static_cast<CommodityComponent*>(root_), CommodityClipboard::instance()->held}) {
        if (start == nullptr) continue;
        if (!start->isGroup()) {
            if (Matches(start, oldName, id) && start->rename(oldName, newName, id)) start->name = newName;
            continue;
        }
        for (CommodityComponent* c : Flatten(start))
            if (c->isGroup()) c->rename(oldName, newName, id);
    }
    if (CommodityGroupHooks().renameCommodityItems) CommodityGroupHooks().renameCommodityItems(oldName, newName, id);
    return true;
}

CompositeCommodityGroup* CommodityGroupManager::addGroup(const QString& parentName, const QString& name,
                                                         const QString& description) {
    CompositeCommodityGroup* parentGroup = findGroup(parentName);
    if (parentGroup == nullptr) return nullptr;
    auto* group = new CompositeCommodityGroup(name, description);
    parentGroup->add(group);
    SetDocumentModified(true);
    return group;
}

bool CommodityGroupManager::setGroupDescription(const QString& name, const QString& description) {
    CompositeCommodityGroup* group = findGroup(name);
    if (group == nullptr || group == root_) return false;
    group->description = description;
    return true;
}

QString CommodityGroupManager::groupDescription(const QString& name) const {
    const CompositeCommodityGroup* group = findGroup(name);
    return group != nullptr ? group->description : QString();
}

QString CommodityGroupManager::makeUniqueName(const QString& base, bool group) const {
    for (int n = 1; n <= 999; ++n) {
        const QString candidate = group ? base + "_" + QString::number(n) : base + " #" + QString::number(n);
        bool taken = false;
        for (CommodityComponent* c : Flatten(root_)) {
            if (group ? (c->isGroup() && c->name == candidate) : (!c->isGroup() && (c->id == candidate || c->name == candidate))) {
                taken = true;
                break;
            }
        }
        if (!taken && !group && !CommodityListData::instance()->isCommodityFree(candidate, candidate)) taken = true;
        if (!taken) return candidate;
    }
    return base;
}

CommodityComponent* CommodityGroupManager::firstComponent() {
    if (cursor_ == nullptr) cursor_ = new CommodityComponentIterator(root_);
    cursor_->first();
    return cursor_->currentItem();
}

CommodityComponent* CommodityGroupManager::nextComponent() {
    if (cursor_ == nullptr) return nullptr;
    if (cursor_->isDone()) {
        delete cursor_;
        cursor_ = nullptr;
        return nullptr;
    }
    cursor_->next();
    return cursor_->currentItem();
}
