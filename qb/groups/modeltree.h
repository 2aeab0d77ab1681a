// The model tree composite: components held by one or more groups (reports in several report
// groups, events in several scenarios), the three flattening walks and their iterators, group
// editing with optional deletion of orphans, recursive deletion and the renaming of report files.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

class SaveFileManager;
class ModelTreeGroup;
class ModelTreeIterator;
class ModelTreeLeafIterator;
class ModelTreeUniqueLeafIterator;

class ModelTreeComponent {
public:
    explicit ModelTreeComponent(const QString& name);
    // Frees the name and the parent list only; the groups holding this component are not touched.
    virtual ~ModelTreeComponent();
    ModelTreeComponent(const ModelTreeComponent&) = delete;
    ModelTreeComponent& operator=(const ModelTreeComponent&) = delete;

    // Writes the component's command-file lines.
    virtual void save(SaveFileManager* manager) = 0;
    virtual void collectAll(QList<ModelTreeComponent*>& list);
    virtual void collectUniqueLeaves(QList<ModelTreeComponent*>& list);
    virtual void collectLeaves(QList<ModelTreeComponent*>& list);
    virtual bool renameFile(const QString& oldPath, const QString& newName);
    virtual void deleteDescendants();

    const QString& name() const { return name_; }
    void setName(const QString& name) { name_ = name; }
    bool isGroup() const;
    int parentCount() const { return static_cast<int>(parents_.size()); }
    ModelTreeGroup* parentAt(int i) const;
    // Leaves the group (by identity): false when the group does not hold this component.
    bool detachFrom(ModelTreeGroup* group);

    // New iterators bound to this component; the caller deletes them.
    ModelTreeIterator* createIterator();
    ModelTreeLeafIterator* createLeafIterator();
    ModelTreeUniqueLeafIterator* createUniqueLeafIterator();

protected:
    friend class ModelTreeGroup;
    QString name_;
    QList<ModelTreeGroup*> parents_;
};

class ModelTreeGroup : public ModelTreeComponent {
public:
    ModelTreeGroup(const QString& name, const QString& description);
    // Empties the child list without deleting the children or leaving their parent lists.
    ~ModelTreeGroup() override;

    void save(SaveFileManager* manager) override = 0;
    void collectAll(QList<ModelTreeComponent*>& list) override;
    void collectUniqueLeaves(QList<ModelTreeComponent*>& list) override;
    void collectLeaves(QList<ModelTreeComponent*>& list) override;
    bool renameFile(const QString& oldPath, const QString& newName) override;
    void deleteDescendants() override;

    int childCount() const { return static_cast<int>(children_.size()); }
    ModelTreeComponent* childAt(int i) const;
    const QString& description() const { return description_; }
    void setDescription(const QString& text) { description_ = text; }
    // False, changing nothing, when the child is already held here.
    bool add(ModelTreeComponent* child);
    // Removes the first child of that name; with deleteOrphan, deletes it when no group holds it any
    // more. False for a null name; true also when no child has the name.
    bool remove(const QString& name, bool deleteOrphan);
    bool remove(const char* name, bool deleteOrphan);
    // remove with the component's name (the child is found by name).
    bool removeComponent(ModelTreeComponent* component, bool deleteOrphan);
    bool hasChildNamed(const QString& name) const;
    // This group or the first group below it with the name; leaves never answer.
    ModelTreeGroup* findGroup(const QString& name);
    // Takes the component out of every other group that holds it (it is about to be deleted).
    void unlinkFromOtherGroups(ModelTreeComponent* component);
    // Deletes every child: each one leaves its other groups first, so no group keeps a dangling
    // entry; a child group's own children stay with it.
    void deleteChildren();
    bool isFilePathFree(const QString& path) const;
    bool renameChildFile(const QString& oldPath, const QString& newPath);

protected:
    friend class ModelTreeComponent;
    QList<ModelTreeComponent*> children_;
    QString description_;
};

// The shared shape of the tree iterators: a snapshot taken by first().
class ComponentIterator {
public:
    explicit ComponentIterator(ModelTreeComponent* root) : root_(root) {}
    virtual ~ComponentIterator() = default;
    virtual void first() = 0;
    bool isDone() const { return index_ == static_cast<int>(items_.size()); }
    void next() { ++index_; }
    ModelTreeComponent* currentItem() const {
        return index_ >= 0 && index_ < static_cast<int>(items_.size()) ? items_[index_] : nullptr;
    }

protected:
    ModelTreeComponent* root_;
    QList<ModelTreeComponent*> items_;
    int index_ = 0;
};

class ModelTreeIterator final : public ComponentIterator {
public:
    using ComponentIterator::ComponentIterator;
    void first() override;
};
class ModelTreeLeafIterator final : public ComponentIterator {
public:
    using ComponentIterator::ComponentIterator;
    void first() override;
};
class ModelTreeUniqueLeafIterator final : public ComponentIterator {
public:
    using ComponentIterator::ComponentIterator;
    void first() override;
};
