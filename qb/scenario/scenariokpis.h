// The KPI block of a scenario (ScenarioKpis): six cost categories with and without penalty costs,
// facility costs, utilisations, demand fill and margin; its 15 display columns, its text form in the
// model command file and, as a per-item KPI record, its row of the ERP KPI file.
#pragma once

#include <array>
#include <cstdint>

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace scen {

inline constexpr int kKpiColumnCount = 15;
// Column 0 is the scenario's name; 1..10 the cost group; 11..14 the percentage group.
extern const char* const KpiColumnNames[kKpiColumnCount];
inline constexpr int kFirstCostKpi = 1, kLastCostKpi = 10, kFirstPercentKpi = 11, kLastPercentKpi = 14;

// The missing-value marker of the ERP rows.
inline constexpr const char* kKpiMissingValue = "-23453";

// Element 0 of a cost pair holds the costs without penalty costs, element 1 with them.
using CostPair = std::array<double, 2>;

class ScenarioKpis {
public:
    ScenarioKpis() = default;

    // Every field back to its value after construction.
    void reset() { *this = ScenarioKpis(); }

    // Adds both elements to the category's pair: "Transportation", "Manufacturing", "Supply",
    // "Inventory", "Demand" or "Other" (exact texts); another text adds nothing.
    void addCategoryCosts(const QString& category, const CostPair& costs);
    // The demand of the series ("Baseline" the base demand, "Demand 1", "Demand 2") joins demandTotal
    // and met joins demandMet when that demand lies strictly within +-1e20. False for another series.
    bool addDemandFill(const QString& series, double met, double baseDemand, double demand1, double demand2);
    // The six categories of element i; the demand category only when positive (penalties, not revenue).
    double categoryTotal(int i) const;
    // Total costs with the facility costs, the margin and its percentage; the facility costs are also
    // stored in the current model root.
    void finalize(double facilityFixed, double facilityStartupShutdown);
    // labour, machine utilisation and demand fill in percent (a zero demand fills 100 %).
    void computeUtilizations();
    // Margin over revenue in percent, keeping the sign of the margin; 0 without revenue.
    void computeMarginPercent();

    // The values of columns 1..14, fixed notation with the model's precision (fullPrecision) or four
    // decimals; the percentages end in " %". includePenaltyCosts chooses element 1 of the cost pairs.
    QStringList valueTexts(bool fullPrecision, bool includePenaltyCosts) const;

    // The 23 value words of an "addscenariosolveres" line, each after one blank.
    QString toText() const;
    // Reads the value words words[first..count-1] (20 to 23 of them) as toText writes them.
    void fromText(char** words, int first, int count);

    // The 15 fields of the record's ERP KPI row (each as ,"value"), or empty when the record has
    // nothing to report (a transportation or supply record, or no cost at all).
    QString csvRow() const;

    QString organizationKey{""};
    QString sourceOrganizationKey{""};
    QString itemKey{""};
    QString thirdKey{""};
    QString customerKey{""};
    int32_t periodIndex = 0;
    CostPair totalCost{};
    CostPair transportationCost{};
    CostPair manufacturingCost{};
    CostPair supplyCost{};
    CostPair inventoryCost{};
    CostPair demandCost{};
    CostPair otherCost{};
    double fixedCosts = 0;
    double startupShutdownCosts = 0;
    double laborUtilization = 0;
    double machineUtilization = 0;
    double demandFill = 0;
    double margin = 0;
    double marginPercent = 0;
    double laborUsed = 0, laborAvailable = 0;
    double machineUsed = 0, machineAvailable = 0;
    double demandMet = 0, demandTotal = 0;
    double solutionTime = 0;
    QString lastSolved;
    bool valid = false;
};

// Fixed notation with the given decimals in the C locale, never "-0".
QString FormatKpiNumber(double value, int decimals);
// True when a quantity is a finite solver value (strictly within +-1e20).
inline bool IsFiniteQuantity(double value) { return value > -1e20 && value < 1e20; }

}  // namespace scen
