// The model tree composite: flattening walks, group editing and report file renames.
#include "groups/modeltree.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>

ModelTreeComponent::ModelTreeComponent(const QString& name) : name_(name) {}
ModelTreeComponent::~ModelTreeComponent() = default;

// Decided by the dynamic type, so no flag needs upkeep; while the base constructor or destructor
// runs, the answer is false even for a group.
bool ModelTreeComponent::isGroup() const { return dynamic_cast<const ModelTreeGroup*>(this) != nullptr; }

ModelTreeGroup* ModelTreeComponent::parentAt(int i) const {
    return i >= 0 && i < parents_.size() ? parents_[i] : nullptr;
}

// A link is stored twice, in parents_ here and in the group's children_, and both entries go
// together. One removal per list is enough because add refuses a child already held.
bool ModelTreeComponent::detachFrom(ModelTreeGroup* group) {
    const qsizetype at = parents_.indexOf(group);
    if (group == nullptr || at < 0) return false;
    parents_.removeAt(at);
    group->children_.removeOne(this);
    return true;
}

void ModelTreeComponent::collectAll(QList<ModelTreeComponent*>& list) { list.append(this); }
void ModelTreeComponent::collectLeaves(QList<ModelTreeComponent*>& list) {
    if (!isGroup()) list.append(this);
}
void ModelTreeComponent::collectUniqueLeaves(QList<ModelTreeComponent*>& list) {
    if (isGroup()) return;
    // Matching is by name, not by pointer, so the first leaf of a name stays and later ones are
    // dropped.
    for (ModelTreeComponent* c : list)
        if (c->name_ == name_) return;
    list.append(this);
}
// Does no file work and reports success, which lets ModelTreeGroup::renameFile go on to store the
// new name.
bool ModelTreeComponent::renameFile(const QString&, const QString&) { return true; }
void ModelTreeComponent::deleteDescendants() {}

ModelTreeIterator* ModelTreeComponent::createIterator() { return new ModelTreeIterator(this); }
ModelTreeLeafIterator* ModelTreeComponent::createLeafIterator() { return new ModelTreeLeafIterator(this); }
ModelTreeUniqueLeafIterator* ModelTreeComponent::createUniqueLeafIterator() {
    return new ModelTreeUniqueLeafIterator(this);
}

ModelTreeGroup::ModelTreeGroup(const QString& name, const QString& description)
    : ModelTreeComponent(name), description_(description) {}
ModelTreeGroup::~ModelTreeGroup() { children_.clear(); }

// Parents come before their children, and a component is listed once per path to it: a root
// holding A{x} and B{x} gives root, A, x, B, x.
void ModelTreeGroup::collectAll(QList<ModelTreeComponent*>& list) {
    list.append(this);
    for (ModelTreeComponent* c : children_) c->collectAll(list);
}
void ModelTreeGroup::collectLeaves(QList<ModelTreeComponent*>& list) {
    for (ModelTreeComponent* c : children_) c->collectLeaves(list);
}
void ModelTreeGroup::collectUniqueLeaves(QList<ModelTreeComponent*>& list) {
    // The leaves in the order a leaf-by-leaf walk meets them, each name once: a set of the names
    // taken instead of a look along the list for every leaf (a tree of many events is walked at
    // every look-up of one).
    QList<ModelTreeComponent*> leaves;
    collectLeaves(leaves);
    QSet<QString> taken;
    taken.reserve(list.size() + leaves.size());
    // Names the caller's list already holds count as taken. With an empty list, A{x, y} and B{x}
    // flatten to x, y, x and yield x, y.
    for (const ModelTreeComponent* c : list) taken.insert(c->name());
    for (ModelTreeComponent* c : leaves)
        if (!taken.contains(c->name())) {
            taken.insert(c->name());
            list.append(c);
        }
}

ModelTreeComponent* ModelTreeGroup::childAt(int i) const {
    return i >= 0 && i < children_.size() ? children_[i] : nullptr;
}

bool ModelTreeGroup::add(ModelTreeComponent* child) {
    // Compares pointers, so two different components with the same name can both be children.
    if (child == nullptr || children_.contains(child)) return false;
    child->parents_.append(this);
    children_.append(child);
    return true;
}

bool ModelTreeGroup::remove(const QString& name, bool deleteOrphan) {
    for (ModelTreeComponent* c : children_) {
        if (c->name_ != name) continue;
        // This shortens children_ while the loop walks it, so the loop must be left right after
        // the match.
        c->detachFrom(this);
        // Counted after the detach, so zero means this group was the last holder. Descendants have
        // to go before the delete, since a group's destructor doesn't delete its children.
        if (deleteOrphan && c->parentCount() == 0) {
            // A group taken away deletes what only it held.
            c->deleteDescendants();
            delete c;
        }
        break;
    }
    return true;
}

bool ModelTreeGroup::remove(const char* name, bool deleteOrphan) {
    if (name == nullptr) return false;
    return remove(QString::fromUtf8(name), deleteOrphan);
}

bool ModelTreeGroup::removeComponent(ModelTreeComponent* component, bool deleteOrphan) {
    if (component == nullptr) return false;
    // The copy keeps the name valid while the removal may delete the component that owns it.
    return remove(QString(component->name()), deleteOrphan);
}

bool ModelTreeGroup::hasChildNamed(const QString& name) const {
    for (ModelTreeComponent* c : children_)
        if (c->name_ == name) return true;
    return false;
}

ModelTreeGroup* ModelTreeGroup::findGroup(const QString& name) {
    if (name_ == name) return this;
    for (ModelTreeComponent* c : children_)
        if (auto* g = dynamic_cast<ModelTreeGroup*>(c))
            if (ModelTreeGroup* found = g->findGroup(name)) return found;
    return nullptr;
}

void ModelTreeGroup::unlinkFromOtherGroups(ModelTreeComponent* component) {
    if (component == nullptr) return;
    // Only the other groups' child lists change; the component's own parents_ keeps its entries.
    for (ModelTreeGroup* g : component->parents_)
        if (g != this) g->children_.removeAll(component);
}

void ModelTreeGroup::deleteChildren() {
    const QList<ModelTreeComponent*> children = children_;
    children_.clear();
    for (ModelTreeComponent* c : children) {
        unlinkFromOtherGroups(c);
        delete c;
    }
}

void ModelTreeGroup::deleteDescendants() {
    // A component held by several groups of the subtree (a report in two report groups) appears
    // more than once below this group: each is deleted once, after every list has let go of it.
    QList<ModelTreeComponent*> all;
    for (ModelTreeComponent* c : children_) c->collectAll(all);
    // Serves twice: it drops repeats here, and below it tells groups inside the subtree from those
    // outside.
    QSet<ModelTreeComponent*> seen;
    QList<ModelTreeComponent*> unique;
    for (ModelTreeComponent* c : all)
        if (c != this && !seen.contains(c)) {
            seen.insert(c);
            unique.append(c);
        }
    children_.clear();
    // Unlinking finishes before the first delete because it follows parent pointers, which may
    // lead to groups in this same list. With A{r} and B{r} below this group and r also in an
    // outside group C, unique is A, r, B; C loses r, then the three are deleted once each. Being
    // held by C doesn't spare r.
    for (ModelTreeComponent* c : unique) {
        // Groups outside this subtree keep no dangling entry.
        for (ModelTreeGroup* g : c->parents_)
            if (g != this && !seen.contains(g)) g->children_.removeAll(c);
        if (auto* g = dynamic_cast<ModelTreeGroup*>(c)) g->children_.clear();
    }
    for (ModelTreeComponent* c : unique) delete c;
}

bool ModelTreeGroup::isFilePathFree(const QString& path) const {
    // Looks at direct children only. The stored name is converted to native separators but path is
    // not, so callers pass it in native form.
    for (ModelTreeComponent* c : children_)
        if (QDir::toNativeSeparators(c->name_) == path) return false;
    return true;
}

bool ModelTreeGroup::renameChildFile(const QString& oldPath, const QString& newPath) {
    if (!isFilePathFree(newPath)) return false;
    return renameFile(oldPath, newPath);
}

bool ModelTreeGroup::renameFile(const QString& oldPath, const QString& newName) {
    bool result = true;
    // Visits the whole subtree without stopping at a match. A leaf shared by two groups is
    // normally renamed once, as its new name no longer equals oldPath at the second visit.
    for (ModelTreeComponent* c : children_) {
        if (auto* g = dynamic_cast<ModelTreeGroup*>(c)) {
            result = g->renameFile(oldPath, newName);
        } else if (QDir::toNativeSeparators(c->name_) == oldPath && c->renameFile(oldPath, newName)) {
            const QString dir = QFileInfo(oldPath).path();
            // A relative new name lands in the old file's folder: /m/r/a.txt renamed to b.txt
            // becomes /m/r/b.txt.
            const QString path = QDir::isAbsolutePath(newName) ? newName : QDir(dir).filePath(newName);
            c->setName(QDir::toNativeSeparators(path));
        }
    }
    return result;
}

// Must run before the iteration, since items_ starts empty and isDone() is then already true. The
// snapshot holds plain pointers, so call it again after components were added or deleted.
void ModelTreeIterator::first() {
    items_.clear();
    if (root_ != nullptr) root_->collectAll(items_);
    index_ = 0;
}
void ModelTreeLeafIterator::first() {
    items_.clear();
    if (root_ != nullptr) root_->collectLeaves(items_);
    index_ = 0;
}
void ModelTreeUniqueLeafIterator::first() {
    // Clearing matters beyond tidiness here: names left from an earlier pass would count as taken
    // and their leaves would be skipped.
    items_.clear();
    if (root_ != nullptr) root_->collectUniqueLeaves(items_);
    index_ = 0;
}
