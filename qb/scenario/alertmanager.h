// The alert manager: the process-wide tree of alerts (all alerts, one group per category, one group
// per alert type), the six category configurations that decide which alerts are visible, the
// visible lists and counts the views read, and the regeneration of every alert after a solve or a
// load. The per-class checks that find the violations are in alertchecks.h.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <functional>
#include <map>

#include "groups/modeltree.h"

class SaveFileManager;

// Alert categories by index; a category name none of the first six selects "Other".
enum AlertCategory : int32_t {
    AlertCategoryDemand = 0,
    AlertCategoryInventory = 1,
    AlertCategoryManufacturing = 2,
    AlertCategoryTransportation = 3,
    AlertCategorySupply = 4,
    AlertCategoryOther = 5,
};
inline constexpr int kAlertCategoryCount = 6;
// Alert types 0..15; 16 stands for no valid type.
inline constexpr uint32_t kAlertTypeCount = 16;

// The data of one alert (a value type).
struct AlertRecord {
    uint32_t type = kAlertTypeCount;
    QString nodeName;
    QString nodeType;      // the name of the node's class ("Supply", "Crew", "StorageCover")
    QString commodity;     // "<Multiple>" for a controller
    QString location;
    QString periodName;
    QString planningUOM;   // "<Period>" when the quantity counts periods of cover
    double quantity = 0;
    double percentage = 0;
    uint32_t periodIndex = 0;
    QString nodeID;
    QString commodityID;
    QString customerKey;
};

// One alert; its name is its key ("category|violation|node|[node id|]commodity|[commodity id|]period").
class Alert final : public ModelTreeComponent {
public:
    Alert(const QString& key, int32_t category, const AlertRecord& record);
    Alert(const Alert& other);
    // The record and category; the name stays.
    Alert& operator=(const Alert& other);

    // Alerts never reach the model file.
    void save(SaveFileManager*) override {}

    AlertRecord record() const { return record_; }
    int32_t category() const { return category_; }
    // The violation name of the type; null for a type of 16 or more.
    const char* violationTypeName() const;
    // The ERP violation code of the type; -1 for a type of 16 or more.
    int32_t violationCode() const;

    uint32_t type() const { return record_.type; }
    const QString& nodeName() const { return record_.nodeName; }
    const QString& nodeType() const { return record_.nodeType; }
    const QString& commodity() const { return record_.commodity; }
    const QString& location() const { return record_.location; }
    const QString& periodName() const { return record_.periodName; }
    const QString& planningUOM() const { return record_.planningUOM; }
    double quantity() const { return record_.quantity; }
    double percentage() const { return record_.percentage; }
    uint32_t periodIndex() const { return record_.periodIndex; }
    const QString& nodeID() const { return record_.nodeID; }
    const QString& commodityID() const { return record_.commodityID; }
    const QString& customerKey() const { return record_.customerKey; }

private:
    friend class AlertTreeGroup;
    AlertRecord record_;
    int32_t category_;
};

// A group of the alert tree (the root, a category or an alert type). It owns what it holds.
class AlertTreeGroup final : public ModelTreeGroup {
public:
    explicit AlertTreeGroup(const QString& name) : ModelTreeGroup(name, QString()) {}
    // Deletes the children it holds.
    ~AlertTreeGroup() override;
    void save(SaveFileManager*) override {}
    bool renameFile(const QString&, const QString&) override { return false; }
    // Appends a new alert (never held elsewhere) without the duplicate search of add.
    void appendAlert(Alert* alert);
    // A type group deletes its alerts; a group of groups recurses.
    void clearAlerts();
};

// The visibility settings of one category.
class AlertConfiguration {
public:
    AlertConfiguration() = default;
    AlertConfiguration(uint32_t numberOfPeriods, bool useAbsolute, double toleranceAbsolute, double tolerancePercent)
        : toleranceAbsolute(toleranceAbsolute), tolerancePercent(tolerancePercent), useAbsolute(useAbsolute),
          numberOfPeriods(numberOfPeriods) {}
    virtual ~AlertConfiguration() = default;
    AlertConfiguration(const AlertConfiguration&) = default;
    AlertConfiguration& operator=(const AlertConfiguration&) = default;

    // useAbsolute true, both tolerances 0, all periods.
    void reset() { *this = AlertConfiguration(); }
    // The category's "addalertconfiguration" line.
    void save(SaveFileManager* manager, const QString& categoryName) const;

    double toleranceAbsolute = 0;
    double tolerancePercent = 0;
    bool useAbsolute = true;
    uint32_t numberOfPeriods = 0;  // 0: all periods
};

class AlertManager {
public:
    static AlertManager* instance();

    // Clears and regenerates every alert (nothing while updating is disabled); announces the new
    // alerts to the views while the main window exists. The visible lists stay empty until a filter.
    void UpdateAllAlerts();
    // Deletes every alert; the 23 groups stay, the counts become 0, the visible list empties.
    void clearAlerts();
    // Files one alert under the record's type (0..15, the caller's guarantee). True.
    bool addAlert(const char* categoryName, const AlertRecord& record);

    uint32_t alertType(const char* nodeType, const char* categoryName, uint32_t violation) const;
    // 0..5; a name none of the six (case-sensitive, whole text, null included) gives 5 ("Other").
    static int32_t categoryIndex(const char* categoryName);
    static int32_t categoryIndex(const QString& categoryName);
    QString categoryName(int32_t index) const;
    const QStringList& categoryNames() const { return categoryNames_; }
    QStringList violationNamesOfCategory(const QString& categoryName) const;
    const QStringList& violationNames() const { return violationNames_; }

    AlertConfiguration& configuration(int32_t index) { return configurations_[Clamp(index)]; }
    void setConfiguration(int32_t index, const AlertConfiguration& configuration);
    void resetConfigurations();
    // One "addalertconfiguration" line per category, Demand to Other, when the file is open.
    void saveConfigurations(SaveFileManager* manager) const;

    // The visibility test of one alert against its own category's configuration.
    bool isVisible(const Alert& alert) const;
    void filterCategory(int32_t index);
    void filterAlertType(int32_t categoryIndex, uint32_t type);
    const QList<Alert*>& visibleAlerts(int32_t index);
    const QList<Alert*>& visibleAlertsOfType(int32_t categoryIndex, uint32_t type);
    uint32_t countVisibleAlerts(int32_t categoryIndex, uint32_t type) const;
    uint32_t categoryAlertCount(int32_t index) const { return counts_[Clamp(index)]; }
    uint32_t totalAlertCount() const;

    // Every alert in tree order (categories, then types, then filing order), visible or not.
    void forEachAlert(const std::function<void(const Alert&)>& visit) const;
    // The alert file: one tagged line per alert, put in place whole. False when the file could not be
    // written, with the system's reason in *reason.
    bool writeAlertFile(const QString& fileName, std::string* reason = nullptr) const;
    // The ERP alert rows: when the manager's file is open, rowWriter(alert, manager) and the manager's
    // endGroup for each alert in tree order; nothing otherwise.
    using AlertRowWriter = std::function<void(const Alert& alert, SaveFileManager* manager)>;
    void writeAlertsCsv(SaveFileManager* manager, const AlertRowWriter& rowWriter) const;

    // The switch of "disableupdatingalerts".
    bool updatingDisabled() const { return updatingDisabled_; }
    void setUpdatingDisabled(bool disabled) { updatingDisabled_ = disabled; }

    AlertTreeGroup* root() const { return root_; }
    AlertTreeGroup* categoryGroup(int32_t index) const { return categoryGroups_[Clamp(index)]; }
    AlertTreeGroup* typeGroup(uint32_t type) const { return type < kAlertTypeCount ? typeGroups_[type] : nullptr; }

    // The alert type range of a category: types first .. last - 1.
    static uint32_t firstTypeOf(int32_t category);
    static uint32_t endTypeOf(int32_t category);
    // The ERP violation code of a type; -1 for 16 or more.
    static int32_t violationCodeOf(uint32_t type);

    AlertManager(const AlertManager&) = delete;
    AlertManager& operator=(const AlertManager&) = delete;

private:
    AlertManager();
    static int32_t Clamp(int32_t index) { return index < 0 || index >= kAlertCategoryCount ? AlertCategoryOther : index; }
    void filterGroup(int32_t categoryIndex, AlertTreeGroup* group);

    std::map<int32_t, QStringList> categoryViolations_;
    QList<Alert*> visible_;
    AlertConfiguration configurations_[kAlertCategoryCount];
    AlertTreeGroup* root_ = nullptr;
    AlertTreeGroup* categoryGroups_[kAlertCategoryCount] = {};
    AlertTreeGroup* typeGroups_[kAlertTypeCount] = {};
    QStringList categoryNames_;
    QStringList violationNames_;
    uint32_t counts_[kAlertCategoryCount] = {};
    bool updatingDisabled_ = false;
};

// The alert services' start-up: the check bodies of class method 24, the script commands
// "exportalerts" and "disableupdatingalerts", the "addalertconfiguration" row and writer, and the
// load, save and solve steps. Called by InstallScenarioEngine.
void InstallAlerts();

// "addalertconfiguration": the handler of the command-file row and the line writer.
bool SymAddAlertConfiguration(struct Root* root, int wordCount, char** words);
void SymSaveAlertConfiguration(SaveFileManager* manager, const QString& categoryName, double toleranceAbsolute,
                               double tolerancePercent, uint32_t numberOfPeriods, bool useAbsolute);
