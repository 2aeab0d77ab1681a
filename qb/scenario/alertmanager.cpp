// The alert manager: the fixed tree of 1 + 6 + 16 groups, alert types and keys, the visibility
// filters and counts, the configurations and the regeneration walk.
#include "scenario/alertmanager.h"

#include <cmath>
#include <cstring>

#include "console/hooks.h"
#include "console/log.h"
#include "kernel/modelroot.h"
#include "kernel/records.h"
#include "kernel/walkers.h"
#include "scenario/alertchecks.h"
#include "scenario/notificationmanager.h"

namespace {

// Holds the alerts in a tree whose groups are built once by the constructor and then keep their
// addresses, so the manager reaches categories and types through pointer arrays instead of
// searching. UpdateAllAlerts empties the tree and starts the walk over the model, and addAlert
// files each reported record under its type. The views then ask for a filter, which tests alerts
// against their category's configuration and refills one visible list shared by all categories,
// along with one count per category. That list holds plain pointers into the tree, so clearing the
// tree has to empty it as well.
const char* const kCategoryNames[kAlertCategoryCount] = {"Demand", "Inventory", "Manufacturing",
                                                         "Transportation", "Supply", "Other"};
// Indexed by alert type. Names repeat: "Minimum" stands at 3, 10, 12 and 14, so a name identifies
// a type only together with its category.
const char* const kViolationNames[kAlertTypeCount] = {
    "Short",         "Over",          "BackOrder",       "Minimum",         "Maximum", "Safety",
    "Labor Minimum", "Labor Maximum", "Machine Minimum", "Machine Maximum", "Minimum", "Maximum",
    "Minimum",       "Maximum",       "Minimum",         "Maximum"};
// Runs parallel to kViolationNames: type 6, "Labor Minimum", has code 170. A new type needs an
// entry in both arrays and a shift of the bounds below.
const int32_t kViolationCodes[kAlertTypeCount] = {150, 151, 152, 160, 161, 162, 170, 171,
                                                  172, 173, 180, 181, 190, 191, 200, 201};
// Category i owns the types from kTypeBounds[i] up to kTypeBounds[i + 1].
const uint32_t kTypeBounds[kAlertCategoryCount + 1] = {0, 3, 6, 10, 12, 14, 16};


}  // namespace

// ---- Alert.

Alert::Alert(const QString& key, int32_t category, const AlertRecord& record)
    : ModelTreeComponent(key), record_(record), category_(category) {}

// The base is built from the name alone, so the copy does not take over the parent groups of the
// original.
Alert::Alert(const Alert& other) : ModelTreeComponent(other.name()), record_(other.record_), category_(other.category_) {}

// The key is not rebuilt, so after an assignment the name can describe a different record from the
// one held.
Alert& Alert::operator=(const Alert& other) {
    record_ = other.record_;
    category_ = other.category_;
    return *this;
}

const char* Alert::violationTypeName() const {
    return record_.type < kAlertTypeCount ? kViolationNames[record_.type] : nullptr;
}

int32_t Alert::violationCode() const { return AlertManager::violationCodeOf(record_.type); }

// ---- AlertTreeGroup.

AlertTreeGroup::~AlertTreeGroup() { deleteChildren(); }

// Sets both directions of the link, child to parent and parent to child. From here on the group
// deletes the alert.
void AlertTreeGroup::appendAlert(Alert* alert) {
    alert->parents_.append(this);
    children_.append(alert);
}

// A group with at least one subgroup counts as an inner node and keeps its children. An empty type
// group falls through harmlessly to the deletion of nothing.
void AlertTreeGroup::clearAlerts() {
    bool hasGroups = false;
    for (ModelTreeComponent* child : children_)
        if (auto* group = dynamic_cast<AlertTreeGroup*>(child)) {
            hasGroups = true;
            group->clearAlerts();
        }
    if (hasGroups) return;
    // A type group: its alerts are held by no other group.
    const QList<ModelTreeComponent*> alerts = children_;
    // The list is emptied before the deletes, which run over the copy, so children_ holds no
    // pointer to an alert that is already gone.
    children_.clear();
    for (ModelTreeComponent* alert : alerts) delete alert;
}

// ---- AlertManager.

AlertManager* AlertManager::instance() {
    // Built on the first call and not deleted, so the pointer stays valid until the process ends.
    static AlertManager* manager = new AlertManager();
    return manager;
}

AlertManager::AlertManager() {
    for (const char* name : kCategoryNames) categoryNames_ << QString::fromLatin1(name);
    // A seventh entry that categoryName(6) returns. The look-ups by name search kCategoryNames and
    // therefore do not find it.
    categoryNames_ << QStringLiteral("  ");
    for (const char* name : kViolationNames) violationNames_ << QString::fromLatin1(name);
    for (int32_t c = 0; c < kAlertCategoryCount; ++c)
        for (uint32_t t = kTypeBounds[c]; t < kTypeBounds[c + 1]; ++t) categoryViolations_[c] << violationNames_[t];
    root_ = new AlertTreeGroup(QStringLiteral("Alerts"));
    root_->setDescription(QStringLiteral("Root"));
    for (int32_t c = 0; c < kAlertCategoryCount; ++c) {
        auto* category = new AlertTreeGroup(categoryNames_[c]);
        category->setDescription(categoryNames_[c]);
        categoryGroups_[c] = category;
        // The type pointers alias groups owned through the tree: Manufacturing (2) gets types 6 to
        // 9, since its bounds are 6 and 10.
        for (uint32_t t = kTypeBounds[c]; t < kTypeBounds[c + 1]; ++t) {
            auto* type = new AlertTreeGroup(violationNames_[t]);
            type->setDescription(violationNames_[t]);
            typeGroups_[t] = type;
            category->add(type);
        }
        root_->add(category);
    }
}

// An index outside 0..5 is taken as Other, so firstTypeOf(9) gives 14.
uint32_t AlertManager::firstTypeOf(int32_t category) { return kTypeBounds[Clamp(category)]; }
uint32_t AlertManager::endTypeOf(int32_t category) { return kTypeBounds[Clamp(category) + 1]; }
int32_t AlertManager::violationCodeOf(uint32_t type) { return type < kAlertTypeCount ? kViolationCodes[type] : -1; }

int32_t AlertManager::categoryIndex(const char* categoryName) {
    if (categoryName != nullptr)
        for (int32_t c = 0; c < kAlertCategoryCount; ++c)
            if (std::strcmp(categoryName, kCategoryNames[c]) == 0) return c;
    return AlertCategoryOther;
}

int32_t AlertManager::categoryIndex(const QString& categoryName) {
    for (int32_t c = 0; c < kAlertCategoryCount; ++c)
        if (categoryName == QLatin1String(kCategoryNames[c])) return c;
    return AlertCategoryOther;
}

QString AlertManager::categoryName(int32_t index) const {
    return index >= 0 && index < categoryNames_.size() ? categoryNames_[index] : QString();
}

QStringList AlertManager::violationNamesOfCategory(const QString& categoryName) const {
    // at() would throw for a missing key, but the constructor fills 0..5 and categoryIndex returns
    // nothing else.
    return categoryViolations_.at(categoryIndex(categoryName));
}

uint32_t AlertManager::alertType(const char* nodeType, const char* categoryName, uint32_t violation) const {
    const int32_t c = categoryIndex(categoryName);
    // Demand and Inventory have three violations, the others two. Manufacturing owns four types,
    // but as two pairs chosen by the node type.
    const uint32_t kinds = c <= AlertCategoryInventory ? 3 : 2;
    if (violation >= kinds) {
        LogPrintf("Error - For Node type <%s> and AlertCategory <%d>  - ViolationType is out of range : %d\n",
                  nodeType != nullptr ? nodeType : "", c, static_cast<int>(violation));
        return kAlertTypeCount;
    }
    // Violation 1 gives type 7 for a "Crew" node and type 9 for any other node. Elsewhere the
    // category's lower bound is the base: Inventory with violation 2 gives 3 + 2 = 5.
    if (c == AlertCategoryManufacturing)
        return (nodeType != nullptr && std::strcmp(nodeType, "Crew") == 0 ? 6 : 8) + violation;
    return kTypeBounds[c] + violation;
}

bool AlertManager::addAlert(const char* categoryName, const AlertRecord& record) {
    // The category goes into the key and the alert, where it later selects the configuration. The
    // group is chosen by record.type alone, so callers must pass a category and type that belong
    // together.
    const int32_t c = categoryIndex(categoryName);
    if (record.type >= kAlertTypeCount) return true;  // never filed: the checks do not ask for it
    const QString& violation = violationNames_[record.type];
    // The longer key needs both ids; with one missing, neither is used. No search for an equal key
    // follows, so duplicates are filed side by side.
    QString key;
    if (!record.nodeID.isEmpty() && !record.commodityID.isEmpty())
        key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                  .arg(categoryNames_[c], violation, record.nodeName, record.nodeID, record.commodity,
                       record.commodityID, record.periodName);
    else
        key = QStringLiteral("%1|%2|%3|%4|%5").arg(categoryNames_[c], violation, record.nodeName, record.commodity,
                                                    record.periodName);
    typeGroups_[record.type]->appendAlert(new Alert(key, c, record));
    return true;
}

void AlertManager::clearAlerts() {
    root_->clearAlerts();
    for (uint32_t& count : counts_) count = 0;
    // The pointers in this list refer to the alerts just deleted.
    visible_.clear();
}

// Signs are ignored and the tolerance itself is not enough: with an absolute tolerance of 10, a
// quantity of -12 is visible and one of 10 is not. A tolerance of 0 or less lets every number
// through, zero included. A period limit of 3 admits indexes 0 to 2.
bool AlertManager::isVisible(const Alert& alert) const {
    const AlertConfiguration& config = configurations_[Clamp(alert.category())];
    const double q = std::fabs(alert.quantity());
    const double p = std::fabs(alert.percentage());
    const double compared = config.useAbsolute ? q : p;
    const double tolerance = config.useAbsolute ? config.toleranceAbsolute : config.tolerancePercent;
    // Tested separately because a tolerance of 0 skips the comparison that would otherwise reject
    // NaN.
    if (std::isnan(compared)) return false;
    if (tolerance > 0 && !(compared - tolerance > 0)) return false;
    return config.numberOfPeriods == 0 || alert.periodIndex() < config.numberOfPeriods;
}

// The count covers just the group given, so after a type filter the category's count is that of
// the one type.
void AlertManager::filterGroup(int32_t categoryIndex, AlertTreeGroup* group) {
    const int32_t c = Clamp(categoryIndex);
    visible_.clear();
    counts_[c] = 0;
    QList<ModelTreeComponent*> leaves;
    group->collectLeaves(leaves);
    for (ModelTreeComponent* leaf : leaves) {
        auto* alert = dynamic_cast<Alert*>(leaf);
        if (alert == nullptr || !isVisible(*alert)) continue;
        visible_.append(alert);
        ++counts_[c];
    }
}

void AlertManager::filterCategory(int32_t index) { filterGroup(index, categoryGroups_[Clamp(index)]); }

void AlertManager::filterAlertType(int32_t categoryIndex, uint32_t type) {
    if (type >= kAlertTypeCount) {
        visible_.clear();
        counts_[Clamp(categoryIndex)] = 0;
        return;
    }
    filterGroup(categoryIndex, typeGroups_[type]);
}

// The reference is to the shared list: the next filter, for whichever category, changes its
// contents, and clearAlerts makes its pointers invalid. Copy what must last.
const QList<Alert*>& AlertManager::visibleAlerts(int32_t index) {
    filterCategory(index);
    return visible_;
}

const QList<Alert*>& AlertManager::visibleAlertsOfType(int32_t categoryIndex, uint32_t type) {
    filterAlertType(categoryIndex, type);
    return visible_;
}

// Counts without touching the visible list or the stored counts, so it can be called while a view
// uses them. The category argument has no effect.
uint32_t AlertManager::countVisibleAlerts(int32_t, uint32_t type) const {
    if (type >= kAlertTypeCount) return 0;
    uint32_t count = 0;
    const AlertTreeGroup* group = typeGroups_[type];
    for (int i = 0; i < group->childCount(); ++i)
        if (auto* alert = dynamic_cast<const Alert*>(group->childAt(i)); alert != nullptr && isVisible(*alert)) ++count;
    return count;
}

// Adds up the results of the latest filters; a category not filtered since the last clear
// contributes 0.
uint32_t AlertManager::totalAlertCount() const {
    uint32_t total = 0;
    for (uint32_t count : counts_) total += count;
    return total;
}

void AlertManager::setConfiguration(int32_t index, const AlertConfiguration& configuration) {
    const int32_t c = Clamp(index);
    configurations_[c].reset();
    configurations_[c] = configuration;
    counts_[c] = 0;
    // Filtering at once brings the count up to date, and leaves the shared visible list showing
    // this category.
    filterCategory(c);
}

// The visible list and counts keep their old contents until the next filter.
void AlertManager::resetConfigurations() {
    for (AlertConfiguration& configuration : configurations_) configuration.reset();
}

// Types are numbered in category order, so running through the type array gives tree order. The
// visitor must not add or delete alerts, as the loop indexes the live lists.
void AlertManager::forEachAlert(const std::function<void(const Alert&)>& visit) const {
    for (AlertTreeGroup* group : typeGroups_)
        for (int i = 0; i < group->childCount(); ++i)
            if (auto* alert = dynamic_cast<const Alert*>(group->childAt(i))) visit(*alert);
}

void AlertManager::UpdateAllAlerts() {
    // Leaves before the clear, so the existing alerts stay and no signal is sent.
    if (updatingDisabled_) {
        LogPrintf("AlertManager::Skip UpdateAllAlerts by root specification");
        return;
    }
    LogPrintf("AlertManager::UpdateAllAlerts: clear alerts");
    clearAlerts();
    LogPrintf("AlertManager::UpdateAllAlerts: check alerts");
    Root* root = CurrentModelRoot();
    if (root != nullptr && root->topGraph != nullptr) {
        AlertWalk walk(root);
        ForEachNodeAndArc(root->topGraph, CheckAlertsCB, &walk);
    }
    LogPrintf("AlertManager::UpdateAllAlerts: finished");
    // Sent even when there was no model to walk, since the clear alone has changed what the views
    // show.
    if (MainWindow() != nullptr) emit NotificationManager::instance()->alertsGeneratedSignal();
}
