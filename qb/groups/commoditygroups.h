// Commodity groups: a composite of groups (name, description) and commodity entries (name, id) under
// the root "Commodity Groups", and the manager singleton that owns it and carries the operations of
// the command-file records, the commodity dialogs and the model tree panel.
#pragma once

#include <QtCore/QString>

#include <vector>

class SaveFileManager;
class CompositeCommodityGroup;

// Whether the entry, a commodity's name and id as a group or the model tree holds them, is the
// commodity given by name and id: both keys, the id or the name when there is none, are equal, as
// in the commodity index (two commodities may share a name when one has an id).
bool CommodityEntryMatches(const QString& entryName, const QString& entryId, const QString& name, const QString& id);

class CommodityComponent {
public:
    CommodityComponent(const QString& name, const QString& id) : name(name), id(id) {}
    virtual ~CommodityComponent() = default;
    CommodityComponent(const CommodityComponent&) = delete;
    CommodityComponent& operator=(const CommodityComponent&) = delete;

    virtual void print() const = 0;
    virtual void save(SaveFileManager* manager) = 0;
    virtual void collect(std::vector<CommodityComponent*>& list) { list.push_back(this); }
    virtual void setParent(CompositeCommodityGroup* group) { parent = group; }
    virtual bool rename(const QString&, const QString&, const QString&) { return true; }
    virtual void deleteAllChildren() {}
    virtual bool isGroup() const { return false; }

    QString name;
    QString id;                                // null for a group
    CompositeCommodityGroup* parent = nullptr; // the group that adopted it last
    std::vector<CommodityComponent*> children; // groups only
    bool undefinedParent = false;              // made under the root before its definition arrived
};

class CommodityComponentIterator;

class LeafCommodity final : public CommodityComponent {
public:
    LeafCommodity(const QString& name, const QString& id) : CommodityComponent(name, id) {}
    // A copy: name, id and the undefined-parent mark; no parent.
    explicit LeafCommodity(const LeafCommodity& other);
    void print() const override;
    void save(SaveFileManager* manager) override;
    void setParent(CompositeCommodityGroup* group) override;
    bool rename(const QString& oldName, const QString&, const QString&) override { return name == oldName; }
    std::vector<CompositeCommodityGroup*> parents;
};

class CompositeCommodityGroup final : public CommodityComponent {
public:
    CompositeCommodityGroup(const QString& name, const QString& description)
        : CommodityComponent(name, QString()), description(description) {}
    // A deep copy: new objects at every level, adopted by the copies.
    explicit CompositeCommodityGroup(const CompositeCommodityGroup& other);
    void print() const override;
    void save(SaveFileManager* manager) override;
    void collect(std::vector<CommodityComponent*>& list) override;
    bool rename(const QString& oldName, const QString& newName, const QString& id) override;
    void deleteAllChildren() override;
    bool isGroup() const override { return true; }

    bool add(CommodityComponent* child);
    // Direct children: a commodity entry by its key (CommodityEntryMatches); a group by its name,
    // under an empty id only.
    bool hasChild(const QString& name, const QString& id) const;
    bool removeChild(const QString& name, const QString& id, bool deleteIt);
    bool removeChildObject(CommodityComponent* child, bool deleteIt);

    QString description;
};

// The start component, then its subtree in pre-order (a snapshot taken by first).
class CommodityComponentIterator {
public:
    explicit CommodityComponentIterator(CommodityComponent* start) : start_(start) {}
    void first();
    bool isDone() const { return index_ >= items_.size(); }
    CommodityComponent* currentItem() const { return isDone() ? nullptr : items_[index_]; }
    void next() { ++index_; }

private:
    CommodityComponent* start_;
    std::vector<CommodityComponent*> items_;
    size_t index_ = 0;
};

// The model tree panel's side; null entries are left out (console mode).
struct CommodityGroupServiceHooks {
    void (*clearCommodityGroupItems)() = nullptr;
    void (*addCommodityItem)(const QString& group, const QString& groupParent, const QString& name,
                             const QString& id, bool expand) = nullptr;
    void (*removeCommodityGroupItem)(const QString& name) = nullptr;
    void (*removeCommodityItem)(const QString& group, const QString& name, const QString& id) = nullptr;
    void (*removeCommodityItemsNamed)(const QString& name, const QString& id) = nullptr;
    void (*renameCommodityGroupItem)(const QString& oldName, const QString& newName) = nullptr;
    void (*renameCommodityItems)(const QString& oldName, const QString& newName, const QString& id) = nullptr;
    void (*addCommodityGroupItem)(const QString& parent, const QString& name, bool expandAndEdit, bool reveal) = nullptr;
    // The group picked last for "Add Commodities to Group..." (a null text when none).
    QString (*currentCommodityGroupName)() = nullptr;
    // The panel exists (the main window was built).
    bool (*panelExists)() = nullptr;
};
CommodityGroupServiceHooks& CommodityGroupHooks();

// The one copied component of the panel's cut, copy and paste: mode -1 empty, 0 after a cut, 1
// after a copy or the first paste of a cut.
class CommodityClipboard {
public:
    static CommodityClipboard* instance();
    virtual ~CommodityClipboard() = default;
    // Empty again; the held copy is freed.
    void clear();
    bool holdsCommodity() const { return held != nullptr && !held->isGroup(); }
    // The former copy freed, then a deep copy of a group or a copy of a commodity entry held.
    CommodityComponent* copy(CommodityComponent* component);
    void release();

    CommodityComponent* held = nullptr;
    int mode = -1;

private:
    CommodityClipboard() = default;
};

class CommodityGroupManager {
public:
    static CommodityGroupManager* instance();

    CompositeCommodityGroup* root() const { return root_; }
    // The first group in pre-order from the root (itself first) with that exact name.
    CompositeCommodityGroup* findGroup(const QString& name) const;
    // The first commodity entry below the start group (the root when null) with that key.
    CommodityComponent* findCommodity(const QString& name, const QString& id, CompositeCommodityGroup* start) const;
    void reset();
    // The panel's commodity-group branch emptied (the tree stays); before a load and on mode changes.
    void clearCurrent();
    // The panel's items of every component below the root, or below a group (itself left out).
    void fillModelTree();
    void fillModelTreeFrom(CompositeCommodityGroup* group);
    void saveGroups(SaveFileManager* manager);
    // "addcommoditygroup": the group under the parent (see the record); null when nothing was created.
    CompositeCommodityGroup* addGroupFromFile(const QString& parentName, const QString& name, const QString& description);
    // "addcommoditytogroup": a missing group is made under the root as an undefined-parent group.
    bool addCommodityToGroup(const QString& groupName, const QString& name, const QString& id);
    bool removeCommodityFromGroupQuiet(const QString& groupName, const QString& name, const QString& id);
    bool deleteGroupQuiet(const QString& name);
    // False for a blank new name, a name some group has, the root or a missing group.
    bool renameGroup(const QString& oldName, const QString& newName);
    // The panel's variants: the same, and the panel's items follow.
    bool removeCommodityFromGroup(const QString& groupName, const QString& name, const QString& id);
    bool deleteGroup(const QString& name);
    bool renameGroupAndItem(const QString& oldName, const QString& newName);
    // Every entry of the commodity (by its key) leaves its group; true when one did.
    bool removeCommodityFromAllGroups(const QString& name, const QString& id);
    bool renameCommodityInGroups(const QString& oldName, const QString& newName, const QString& id);
    // A group under the parent, with no uniqueness test; null when the parent is missing.
    CompositeCommodityGroup* addGroup(const QString& parentName, const QString& name, const QString& description);
    bool setGroupDescription(const QString& name, const QString& description);
    QString groupDescription(const QString& name) const;
    // Into the group the panel picked last; false without one (the group is never created).
    bool addCommodityToSelectedGroup(const QString& name, const QString& id);
    bool addDuplicateCommodity(const QString& groupName, const QString& sourceName, const QString& newName,
                               const QString& sourceId, const QString& newId);
    // CommodityListData::renameCommodity.
    bool renameCommodity(const QString& oldName, const QString& newName, const QString& id);

    // The clipboard operations: a group cut (held as a deep copy, mode 0), a commodity cut (mode 0)
    // or copied (mode 1), and the pastes.
    CommodityComponent* copyGroupToClipboard(const QString& name);
    CommodityComponent* cutCommodityToClipboard(const QString& name, const QString& id, const QString& groupName);
    CommodityComponent* copyCommodityToClipboard(const QString& name, const QString& id, const QString& groupName);
    bool paste(const QString& targetGroup);
    CompositeCommodityGroup* pasteGroup(const QString& targetGroup);
    CommodityComponent* pasteCommodity(const QString& targetGroup);
    // The first group of that name holding a direct child of that name loses it (deleted).
    bool takeCommodityFromGroup(const QString& childName, const QString& groupName);
    // The same for a move's source: only a group of that name, or only the commodity entry of that
    // name and id (a null id matches an entry without one).
    bool takeCommodityFromGroup(const QString& childName, const QString& groupName, bool isGroup, const QString& id);

    // base_n (groups) or base #n (commodities), n from 1 to 999, the first one free; else base.
    QString makeUniqueName(const QString& base, bool group) const;
    // The root, then on each call the next component in pre-order; null after the last one.
    CommodityComponent* firstComponent();
    CommodityComponent* nextComponent();

private:
    CommodityGroupManager();
    CompositeCommodityGroup* root_;
    CommodityComponentIterator* cursor_ = nullptr;
};
