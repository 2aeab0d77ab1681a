// Period groups: a tree under the root "All" whose children are the levels (the predefined
// "Weekly", "Monthly", "Quarterly", "Annually" and the user's), groups nested below them and leaves
// naming model periods; the visitors over it and the manager singleton that owns it.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

class SaveFileManager;
struct LoadSave;
struct Period;
struct QueryCell;
class LeafPeriod;
class CompositePeriodGroup;

class Visitor {
public:
    virtual ~Visitor() = default;
    virtual void visitLeaf(LeafPeriod* leaf) = 0;
    virtual void visitComposite(CompositePeriodGroup* group) = 0;
};

class IBasePeriodComponent {
public:
    explicit IBasePeriodComponent(const QString& name) : name_(name) {}
    virtual ~IBasePeriodComponent() = default;
    IBasePeriodComponent(const IBasePeriodComponent&) = delete;
    IBasePeriodComponent& operator=(const IBasePeriodComponent&) = delete;

    virtual void print() const = 0;
    virtual void accept(Visitor& visitor) = 0;
    virtual void traverse(Visitor& visitor) = 0;
    // Writes this component's line (groups other than predefined ones, leaves) and its subtree's.
    virtual void save(SaveFileManager* manager) = 0;
    virtual void collectAll(std::vector<IBasePeriodComponent*>& list) = 0;

    const QString& name() const { return name_; }
    void setName(const QString& name) { name_ = name; }
    CompositePeriodGroup* parent() const { return parent_; }
    void setParent(CompositePeriodGroup* parent) { parent_ = parent; }

private:
    QString name_;
    CompositePeriodGroup* parent_ = nullptr;
};

// One model period in a group; the period is not owned and the name is the period's when added
// (the save writes the period's name as it is then).
class LeafPeriod final : public IBasePeriodComponent {
public:
    explicit LeafPeriod(Period* period);
    void print() const override;
    void accept(Visitor& visitor) override { visitor.visitLeaf(this); }
    void traverse(Visitor& visitor) override { accept(visitor); }
    void save(SaveFileManager* manager) override;
    void collectAll(std::vector<IBasePeriodComponent*>& list) override { list.push_back(this); }
    Period* period() const { return period_; }

private:
    Period* period_;
};

// A group; it owns its children.
class CompositePeriodGroup : public IBasePeriodComponent {
public:
    explicit CompositePeriodGroup(const QString& name) : IBasePeriodComponent(name) {}
    ~CompositePeriodGroup() override;
    void print() const override;
    void accept(Visitor& visitor) override { visitor.visitComposite(this); }
    void traverse(Visitor& visitor) override;
    void save(SaveFileManager* manager) override;
    void collectAll(std::vector<IBasePeriodComponent*>& list) override;

    void add(IBasePeriodComponent* child);
    // Takes the child out and destroys it with everything below it.
    void removeChild(IBasePeriodComponent* child);
    void clearChildren();
    std::vector<IBasePeriodComponent*> children() const { return children_; }

    bool isRoot() const { return isRoot_; }
    bool predefined() const { return predefined_; }
    // A root stays predefined whatever the flag.
    void setPredefined(bool flag) { predefined_ = flag || isRoot_; }

protected:
    bool isRoot_ = false;
    bool predefined_ = false;

private:
    std::vector<IBasePeriodComponent*> children_;
};

// The start component, then its subtree in pre-order (a snapshot taken by first).
class PeriodComponentIterator {
public:
    explicit PeriodComponentIterator(IBasePeriodComponent* start) : start_(start) {}
    void first();
    bool isDone() const { return index_ >= items_.size(); }
    IBasePeriodComponent* currentItem() const { return isDone() ? nullptr : items_[index_]; }
    void next() { ++index_; }

private:
    IBasePeriodComponent* start_;
    std::vector<IBasePeriodComponent*> items_;
    size_t index_ = 0;
};

class CountVisitor final : public Visitor {
public:
    void visitLeaf(LeafPeriod*) override { ++leaves; }
    void visitComposite(CompositePeriodGroup*) override { ++groups; }
    int groups = 0;
    int leaves = 0;
};

// Takes every leaf of the period out of the tree.
class DeletePeriodVisitor final : public Visitor {
public:
    explicit DeletePeriodVisitor(Period* period) : period_(period) {}
    void visitLeaf(LeafPeriod* leaf) override;
    void visitComposite(CompositePeriodGroup*) override {}

private:
    Period* period_;
};

// The window side of the period groups (the main window's level selector); null in console mode.
struct PeriodGroupServiceHooks {
    void (*fillPeriodGroupLevelCombo)() = nullptr;
    // The period-group made current (MakePeriodGroupCurrent) is followed by the query windows' tabs.
    void (*updateQueryPeriodTabs)() = nullptr;
    // The names on the main window's period tabs: the periods at level "All", else the groups of
    // the chosen level.
    QStringList (*periodTabNames)() = nullptr;
};
PeriodGroupServiceHooks& PeriodGroupHooks();

// The singleton that owns the tree; it is itself the root group "All".
class PeriodGroupManager final : public CompositePeriodGroup {
public:
    static PeriodGroupManager* instance();

    // The English name of a translated "All", "Weekly", "Monthly", "Quarterly" or "Annually".
    static QString untranslatedName(const QString& name);
    CompositePeriodGroup* findGroup(const QString& name);
    bool hasGroup(const QString& name) { return findGroup(name) != nullptr; }
    // Null with the uniqueness message when the name is taken anywhere, null when the parent is missing.
    CompositePeriodGroup* addGroup(const QString& parentName, const QString& name);
    // Null, silently, when any group has the name.
    CompositePeriodGroup* addLevel(const QString& name);
    // False, with its message, when the new name is blank or taken, or the group is missing, the root or
    // predefined.
    bool renameGroup(const QString& oldName, const QString& newName);
    // A group goes with everything below it; a predefined level is emptied, and the root too, down to
    // the predefined levels, which stay.
    void removeGroup(const QString& name);
    void addPeriodToGroup(const QString& groupName, Period* period);
    // A file's line: the file holds the tree as saved, so only a leaf of the period among the group's
    // own children refuses it (a group's leaves are saved after its subgroups' leaves).
    void addSavedPeriodToGroup(const QString& groupName, Period* period);
    void removePeriodFromGroup(const QString& periodName, const QString& groupName);
    bool groupHasPeriod(const QString& groupName, const QString& periodName);
    int leafCount(const QString& groupName);
    QStringList periodNamesOfGroup(const QString& groupName);
    QStringList subGroupNames(const QString& groupName);
    QStringList levelNames();
    QStringList userLevelNames();
    // The indexes of the group's periods in walk order (a period standing twice counts twice).
    void periodIndexes(const QString& groupName, QList<int>& indexes);
    QStringList allPeriodNames();
    // Without the periods whose ignore flag is on.
    QStringList activePeriodNames();
    // The main window's tab name at the index; empty without a main window or beyond its tabs.
    QString periodTabName(int index);
    // The last period of the group on that tab; empty when it has none.
    QString lastPeriodNameOfTab(int index);
    Period* firstPeriodOfGroup(const QString& groupName);
    // firstPeriodOfGroup of each name, in one walk of the tree.
    std::vector<Period*> firstPeriodsOfGroups(const QStringList& groupNames);
    void makeGroupCurrent(const QString& groupName);
    void reset();
    void createDefaultGroups();
    void savePeriodGroups(SaveFileManager* manager);
    void removePeriodFromAllGroups(IBasePeriodComponent* start, Period* period);
    // The field's value combined over the group's periods for the node or arc: empty when the group
    // is missing, the field is not combined or no period contributed.
    QString groupValueText(const QString& groupName, const QString& label, LoadSave* object);

private:
    PeriodGroupManager();
    // A leaf of period at the group's end unless the group already holds the period: among its own
    // children only, or anywhere below it.
    void addLeaf(const QString& groupName, Period* period, bool ownChildrenOnly);
};

// The period dialog's rename of a period group or level: "Empty name is not allowed.", the
// uniqueness message, else the manager renames it; true when renamed.
bool RenamePeriodGroup(const QString& newName, const QString& oldName);
