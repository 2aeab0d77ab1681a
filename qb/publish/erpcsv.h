// The ERP export CSV files written beside a CSV output with the export flag: "KPIs.csv",
// "BucketsInfo.csv", "Alerts.csv" and "ItemTravelDistance.csv" (header, rows, close), and their row
// writers over plain values. The rows of three files come from the scenario and alert engine
// through PublishDataHooks(); "FacilityCosts.csv" is written whole by the facility cost collector.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class SaveFileManager;

// What the rows read of the model: plan id, period type code (1 days, 2 weeks, 3 months), the
// root's "Solved Scenario", whether it has been solved ("Last Solved" set), and per period its name,
// end text and length in days.
struct ErpModelValues {
    std::string planId;
    uint32_t periodType = 3;
    std::string solvedScenario;
    bool solved = false;
    std::vector<std::string> periodNames;
    std::vector<std::string> periodEnds;
    std::vector<uint32_t> periodDays;

    std::string periodNameAt(uint32_t index) const;
    std::string periodEndAt(uint32_t index) const;
};
// The values of the current model root (empty values without one).
ErpModelValues CurrentErpModelValues();

// One alert as the alert engine hands it over.
struct AlertCsvValues {
    int category = 5;         // 0 Demand, 1 Inventory, 2 Manufacturing, 3 Transportation, 4 Supply, 5 Other
    std::string nodeType;     // the node's class name
    std::string nodeId;       // the node's Integration ID: fields split at "^", parts at ":"
    std::string commodityId;  // the commodity's Commodity Id
    std::string zoneId;
    int violationCode = -1;
    double quantity = 0.0;
    double percentage = 0.0;
    uint32_t periodIndex = 0;
};

// The engine's row walks and the facility cost file (registered by the scenario and KPI
// libraries; a null walk gives no rows, a null facility cost writer no file).
struct PublishDataServiceHooks {
    // Once per KPI record flagged for export of the scenario being run (the working copy when none
    // is): the scenario's name and its KPI row text (columns 4-18, each ",\"value\"").
    void (*scenarioKpiRows)(const std::function<void(const std::string& scenarioName, const std::string& kpiRow)>& row) =
        nullptr;
    // Once per travel distance total, ascending by item key, mode and period index.
    void (*travelDistanceRows)(const std::function<void(const std::string& itemKey, const std::string& mode,
                                                        uint32_t periodIndex, double distance)>& row) = nullptr;
    // Once per alert, in the order of the alert tree.
    void (*alertRows)(const std::function<void(const AlertCsvValues& alert)>& row) = nullptr;
    // Writes "FacilityCosts.csv" whole into the open manager and closes it.
    void (*writeFacilityCostsCsv)(SaveFileManager* manager) = nullptr;
};
PublishDataServiceHooks& PublishDataHooks();

// Row writers. A failed write throws SymWriteError.
void WriteKpisCsvRow(const ErpModelValues& model, const std::string& scenarioName, const std::string& kpiRow,
                     SaveFileManager* manager);
void WriteItemTravelDistanceCsvRow(const ErpModelValues& model, const std::string& itemKey, const std::string& mode,
                                   uint32_t periodIndex, double distance, SaveFileManager* manager);
void WriteBucketsCsvRows(const ErpModelValues& model, SaveFileManager* manager);
void WriteAlertsCsvRows(const ErpModelValues& model, const AlertCsvValues& alert, SaveFileManager* manager);

// File writers over an open manager: header, rows, close. A failed write ends the file (it is not
// put in place) with a logged error; false then.
bool WriteKpisCsvFile(SaveFileManager* manager);
bool WriteBucketsCsvFile(SaveFileManager* manager);
bool WriteAlertsCsvFile(SaveFileManager* manager);
bool WriteItemTravelDistanceCsvFile(SaveFileManager* manager);
