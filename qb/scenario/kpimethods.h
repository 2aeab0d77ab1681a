// The bucket KPI methods: the walk callback of the KPI collection, the bodies of class methods 25
// (costs, records and demand fill), 26 (an arc's travel distance) and 28 (machine, crew and tool
// costs and usage), the entry helpers that turn a quantity and its prices into a cost pair for the
// risk manager, and the cover penalty formulas. Everything goes to the risk manager's KPI target: the
// running scenario, else the "Baseline" working copy.
#pragma once

#include <cstdint>
#include <string>

struct LoadSave;
struct Node;

namespace scen {
class ScenarioKpis;
}

// The walk callback of the KPI collection (ForEachNodeAndArc; context unused): reads the tolerance,
// then runs methods 25 and 26 on every bucket of an arc and method 25 on every bucket of a node.
int AddScenarioKpisCB(void* context, void* object);

// The tolerance every method compares with: the solver's feasibility tolerance (parameter 1016),
// read by AddScenarioKpisCB per object; 0 before the first read.
double KpiTolerance();
void ReadKpiTolerance();

// Entry helpers. For a quantity q, unit cost c and penalty p the cost pair is (|q| c, p + |q| c).
// AddKpiEntry adds nothing (null) unless always is set or |p| >= tolerance and neither |q| nor |c| is
// below it; otherwise a cost record (null without both keys) and the category costs.
scen::ScenarioKpis* AddKpiEntry(const std::string& organizationKey, const std::string& itemKey, uint32_t period,
                                const char* category, double quantity, double unitCost, double penalty, bool always);
scen::ScenarioKpis* AddKpiRecordOnly(const std::string& organizationKey, const std::string& itemKey, uint32_t period,
                                     const char* category, double quantity, double unitCost, double penalty);
scen::ScenarioKpis* AddKpiRecordWithMode(const std::string& organizationKey, const std::string& itemKey,
                                         const std::string& thirdKey, uint32_t period, const char* category,
                                         double quantity, double unitCost, double penalty);
void AddCategoryCostsOnly(const char* category, double quantity, double unitCost, double penalty);
// The pair (|q| price + |extra|) twice as a demand record; null when it is below the tolerance.
scen::ScenarioKpis* AddDemandKpiEntry(const std::string& sourceOrganizationKey, const std::string& organizationKey,
                                      const std::string& itemKey, const std::string& customerKey, uint32_t period,
                                      const char* category, double quantity, double unitPrice, double extraCost);

// The penalties of a cover bucket at period index p of its node (StorageCoverBkt, StorageCoverLocalBkt).
double CoverPenaltyCost(Node* node, LoadSave* bucket, uint32_t p);
double LocalCoverPenaltyCost(Node* node, LoadSave* bucket, uint32_t p);

// Installs the bodies of methods 25, 26 and 28 into the runtime class table (after LSInit). Idempotent.
void InstallKpiMethods();
