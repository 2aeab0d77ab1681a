// The ERP CSV files: headers, the id rules of the alert rows, the row formats.
#include "publish/erpcsv.h"
#include "scenario/kpikeys.h"

#include "console/log.h"
#include "console/outputfile.h"
#include "console/textutil.h"
#include "kernel/modelroot.h"
#include "kernel/records.h"
#include "solver/perioddates.h"
#include "symfile/filemanager.h"
#include "symfile/symwrite.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Each column table ends with nullptr, which is where WriteHeader stops, and its order must match
// the fields its row writer prints. For the KPI file, WriteKpisCsvRow prints only the first three
// columns; the rest must come, in this order, from the ready-made row text.
const char* const kKpiColumns[] = {"PLAN_ID", "ScenarioName", "PeriodType", "Source OrganizationID",
                                   "Source Org InstanceID", "OrganizationID", "InstanceID", "ItemID", "DepartmentID",
                                   "CustomerID", "CustomerSite", "ZoneName", "PeriodEnd", "ProductionCost",
                                   "InventoryCost", "DemandCost", "OtherCost", "DemandFillRate", nullptr};
const char* const kTravelColumns[] = {"PLAN_ID", "InstanceID", "ItemID", "PeriodType", "PeriodEnd",
                                      "TransportationMode", "TravelDistance", nullptr};
const char* const kBucketColumns[] = {"PLAN_ID", "BucketIndex", "PeriodStart", "PeriodEnd", "DaysInPeriod",
                                      "PeriodType", nullptr};
const char* const kAlertColumns[] = {"PLAN_ID", "OrganizationID", "ZoneID", "InstanceID", "AlertCategory",
                                     "ViolationCode", "ItemID", "DepartmentID", "Quantity", "PeriodStart",
                                     "PeriodEnd", "Percentage", nullptr};
// Indexed by the alert category 0 to 5, so the order matters; WriteAlertsCsvRows sends any other
// number to the last entry.
const char* const kCategories[] = {"Demand", "Inventory", "Manufacturing", "Transportation", "Supply", "Other"};

// The lookahead at c[1] gives the last column a bare comma, so the header ends in a comma as the
// data rows do: "PLAN_ID, BucketIndex, ..., PeriodType,".
void WriteHeader(SaveFileManager* manager, const char* const* columns)
{
    std::string line;
    for (const char* const* c = columns; *c; ++c) {
        line += *c;
        line += c[1] ? ", " : ",";
    }
    SymPrintf(manager, "%s", line.c_str());
    SymPutc('\n', manager);
}

// True only when strtol consumes the whole text and the value fits a long: "207" passes, while "",
// "12a" and an overflowing number fail. errno must be cleared first because strtol sets it on
// overflow but does not reset it on success.
bool IsInteger(const std::string& text)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    std::strtol(text.c_str(), &end, 10);
    return errno == 0 && end && *end == 0;
}

std::string IdOrMinusOne(const std::string& text)
{
    return IsInteger(text) ? text : std::string("-1");
}

// Six significant digits at most, without trailing zeros: 0.5 gives "0.5" and 1234567 gives
// "1.23457e+06".
std::string FormatG(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Reduces the period size to 1 for the value 2 and 0 for everything else. The bucket rows print
// the unreduced number instead.
int PeriodTypeFlag(const ErpModelValues& model)
{
    return model.periodType == 2 ? 1 : 0;
}

// Header, the rows, close; a failed write logged and the file dropped.
bool WriteFile(SaveFileManager* manager, const char* const* columns, const std::function<void()>& rows)
{
    bool written = true;
    try {
        WriteHeader(manager, columns);
        rows();
    } catch (const SymWriteError&) {
        // A SymWriteError thrown in the header or in any row lands here, so the row writers need
        // no error checks of their own. Other exceptions pass through.
        LogPrintf("Could not write the file %s; it is not complete and is not kept.\n", manager->fileName().c_str());
        written = false;
    }
    // commit() stands first in the condition so that it runs even after a failed write; testing
    // written second keeps the same message from being logged twice.
    if (!manager->commit() && written) {
        LogPrintf("Could not write the file %s; it is not complete and is not kept.\n", manager->fileName().c_str());
        written = false;
    }
    // The system's reason goes with it.
    if (!written)
        LogPrintf("could not write \"%s\": %s", manager->fileName().c_str(),
                  SystemReason(manager->errorNumber() != 0 ? manager->errorNumber() : EIO).c_str());
    return written;
}

} // namespace

// An index past the end gives an empty string, so row writers can pass on a period index without
// checking it.
std::string ErpModelValues::periodNameAt(uint32_t index) const
{
    return index < periodNames.size() ? periodNames[index] : std::string();
}

std::string ErpModelValues::periodEndAt(uint32_t index) const
{
    return index < periodEnds.size() ? periodEnds[index] : std::string();
}

// Copies what the rows need out of the current model, so the writers do not touch the model
// records themselves. Without a model the result keeps its defaults and has no periods.
ErpModelValues CurrentErpModelValues()
{
    ErpModelValues values;
    Root* root = CurrentModelRoot();
    if (!root)
        return values;
    // The null checks are required: building a std::string from a null pointer is undefined.
    values.planId = root->planId ? root->planId : "";
    values.periodType = root->periodSize;
    values.solvedScenario = root->solvedScenario ? root->solvedScenario : "";
    values.solved = root->lastSolved && root->lastSolved[0];
    uint32_t index = 0;
    // index advances together with p, so the three period vectors stay parallel and entry i of
    // each describes the same period.
    for (Period* p = root->firstPeriod; p; p = reinterpret_cast<Period*>(p->base.base.base.next), ++index) {
        values.periodNames.push_back(GetPeriodNameAt(index).toStdString());
        values.periodEnds.push_back(GetPeriodEndAt(index).toStdString());
        values.periodDays.push_back(GetPeriodLengthInDays(p, root->periodSize));
    }
    return values;
}

// One shared object, created at the first call and returned by reference, so callers install hooks
// by assigning to it. A file whose hook is unset gets its header and no rows.
PublishDataServiceHooks& PublishDataHooks()
{
    static PublishDataServiceHooks hooks;
    return hooks;
}

void WriteKpisCsvRow(const ErpModelValues& model, const std::string& scenarioName, const std::string& kpiRow,
                     SaveFileManager* manager)
{
    if (kpiRow.empty())
        return;
    // The solved scenario's name wins over the one passed in, unless it is empty or a single
    // space.
    const std::string& scenario =
        !model.solvedScenario.empty() && model.solvedScenario != " " ? model.solvedScenario : scenarioName;
    // No comma is printed between the period flag and kpiRow, so kpiRow must start with its own.
    // It also goes in as it is, so its quoting must already be done.
    SymPrintf(manager, "\"%s\",\"%s\",\"%d\"%s,", CsvQuotedText(model.planId).c_str(),
              CsvQuotedText(scenario).c_str(), PeriodTypeFlag(model), kpiRow.c_str());
    SymPutc('\n', manager);
}

void WriteItemTravelDistanceCsvRow(const ErpModelValues& model, const std::string& itemKey, const std::string& mode,
                                   uint32_t periodIndex, double distance, SaveFileManager* manager)
{
    // An unsolved model writes no distances, which leaves a file with only the header.
    if (!model.solved)
        return;
    SymPrintf(manager, "\"%s\",\"%s\",\"%s\",\"%d\",\"%s\",\"%s\",\"%f\",",
              CsvQuotedText(model.planId).c_str(), IdOrMinusOne(scen::KeyPart0(itemKey)).c_str(),
              IdOrMinusOne(scen::KeyPart1(itemKey)).c_str(), PeriodTypeFlag(model),
              CsvQuotedText(model.periodEndAt(periodIndex)).c_str(), CsvQuotedText(mode).c_str(), distance);
    SymPutc('\n', manager);
}

void WriteBucketsCsvRows(const ErpModelValues& model, SaveFileManager* manager)
{
    for (size_t i = 0; i < model.periodNames.size(); ++i) {
        const uint32_t days = i < model.periodDays.size() ? model.periodDays[i] : 0;
        // BucketIndex counts from 1 while the vectors count from 0. The period's name fills the
        // PeriodStart column, here and in the alert rows.
        SymPrintf(manager, "\"%s\",\"%d\",\"%s\",\"%s\",\"%d\",\"%d\",\n", CsvQuotedText(model.planId).c_str(),
                  static_cast<int>(i + 1), CsvQuotedText(model.periodNames[i]).c_str(),
                  CsvQuotedText(model.periodEndAt(static_cast<uint32_t>(i))).c_str(),
                  static_cast<int>(days), static_cast<int>(model.periodType));
    }
}

void WriteAlertsCsvRows(const ErpModelValues& model, const AlertCsvValues& alert, SaveFileManager* manager)
{
    const std::string& n = alert.nodeId;
    // The node id is split on "^" and a field then on ":". A field "1:207" gives instance 1 and
    // organization 207; field 2 is the default source, and the switch below replaces it for some
    // categories.
    auto field = [&](size_t k) { return scen::GetKeyField(n, static_cast<int>(k), "^"); };
    auto part = [](const std::string& text, size_t k) { return scen::GetKeyField(text, static_cast<int>(k), ":"); };
    std::string organization = part(field(2), 1);
    std::string instance = part(field(2), 0);
    std::string zone;
    // Clamping to 5 also keeps the kCategories lookup within its bounds.
    const int category = alert.category >= 0 && alert.category <= 5 ? alert.category : 5;
    const bool manufacturing = category == 2;
    switch (category) {
    case 0:
        organization = part(field(1), 1);
        instance = part(field(1), 0);
        // A demand field without a second part, such as "WEST", is taken as a zone and both ids
        // become "-1". Otherwise a zone given with the alert replaces the ids.
        if (organization.empty()) {
            zone = field(1);
            organization = instance = "-1";
        } else if (!alert.zoneId.empty()) {
            zone = alert.zoneId;
            organization = instance = "-1";
        }
        break;
    case 2:
        // These node types carry instance and organization in field 1; other manufacturing nodes
        // keep the values from field 2.
        if (alert.nodeType == "Machine" || alert.nodeType == "Crew" || alert.nodeType == "MachineDelta" ||
            alert.nodeType == "Tool") {
            organization = part(field(1), 1);
            instance = part(field(1), 0);
        }
        break;
    case 4:
        // Only the instance moves to field 3; the organization still comes from field 2.
        instance = part(field(3), 0);
        break;
    default:
        break;
    }
    // Fallback for an instance that is not a number: both ids become "-1" and field 1 is reported
    // as the zone. The "-1" set in the demand case counts as an integer, so a zone chosen there is
    // not overwritten.
    if (!IsInteger(instance)) {
        instance = organization = "-1";
        zone = field(1);
    }
    const std::string item = part(alert.commodityId, manufacturing ? 0 : 1);
    std::string department = "-1";
    if (manufacturing) {
        department = part(alert.commodityId, 1);
        // The suffix must go before the integer check: "120-Time3" becomes "120", whereas uncut it
        // would be turned into "-1".
        const size_t time = department.rfind("-Time");
        if (time != std::string::npos)
            department.resize(time);
    } else if (category == 4) {
        department = part(field(2), 0);
    }
    department = IdOrMinusOne(department);
    SymPrintf(manager, "\"%s\",\"%s\",\"%s\",\"%s\",\"%s\",\"%d\",\"%s\",\"%s\",\"%s\",\"%s\",\"%s\",\"%s\",",
              CsvQuotedText(model.planId).c_str(), CsvQuotedText(organization).c_str(), CsvQuotedText(zone).c_str(),
              CsvQuotedText(instance).c_str(), kCategories[category], alert.violationCode, CsvQuotedText(item).c_str(),
              CsvQuotedText(department).c_str(), FormatG(alert.quantity).c_str(),
              CsvQuotedText(model.periodNameAt(alert.periodIndex)).c_str(),
              CsvQuotedText(model.periodEndAt(alert.periodIndex)).c_str(),
              FormatG(alert.percentage).c_str());
    SymPutc('\n', manager);
}

// The hook calls back once for each row, and a write error thrown in the callback has to travel
// through the hook to reach WriteFile. The callback refers to locals of this function, so a hook
// must not keep it after returning.
bool WriteKpisCsvFile(SaveFileManager* manager)
{
    const ErpModelValues model = CurrentErpModelValues();
    return WriteFile(manager, kKpiColumns, [&] {
        if (PublishDataHooks().scenarioKpiRows)
            PublishDataHooks().scenarioKpiRows(
                [&](const std::string& scenario, const std::string& row) { WriteKpisCsvRow(model, scenario, row, manager); });
    });
}

// Needs no hook, since the rows come from the model's periods alone.
bool WriteBucketsCsvFile(SaveFileManager* manager)
{
    const ErpModelValues model = CurrentErpModelValues();
    return WriteFile(manager, kBucketColumns, [&] { WriteBucketsCsvRows(model, manager); });
}

bool WriteAlertsCsvFile(SaveFileManager* manager)
{
    const ErpModelValues model = CurrentErpModelValues();
    return WriteFile(manager, kAlertColumns, [&] {
        if (PublishDataHooks().alertRows)
            PublishDataHooks().alertRows([&](const AlertCsvValues& alert) { WriteAlertsCsvRows(model, alert, manager); });
    });
}

// The hook is run even for an unsolved model; the row writer then drops each row.
bool WriteItemTravelDistanceCsvFile(SaveFileManager* manager)
{
    const ErpModelValues model = CurrentErpModelValues();
    return WriteFile(manager, kTravelColumns, [&] {
        if (PublishDataHooks().travelDistanceRows)
            PublishDataHooks().travelDistanceRows(
                [&](const std::string& item, const std::string& mode, uint32_t period, double distance) {
                    WriteItemTravelDistanceCsvRow(model, item, mode, period, distance, manager);
                });
    });
}
