// The KPI block: category sums, finalising, percentages, value texts, the text form of
// "addscenariosolveres" and the ERP row of a KPI record.
#include "scenario/scenariokpis.h"

#include <cmath>
#include <cstdlib>

#include "console/textutil.h"
#include "kernel/create.h"
#include "kernel/modelroot.h"
#include "kernel/records.h"
#include "scenario/kpikeys.h"
#include "solver/perioddates.h"

namespace scen {

// Column titles of the KPI block, with the scenario name in column 0. The other fourteen titles
// follow the same order as the values array in valueTexts, shifted by one: value 0 (revenue)
// belongs under column 1 and value 13 under column 14. A column added or moved here has to be
// added or moved there too.
const char* const KpiColumnNames[kKpiColumnCount] = {
    "Scenario",        "Revenue",        "Margin",      "Total Cost",      "Transportation Cost",
    "Manufacturing Cost", "Supply Cost", "Inventory Cost", "Other Costs",  "Fixed Costs",
    "Startup/Shutdown Costs", "Margin %", "Demand Fill %", "Labor Utilization %", "Machine Utilization %",
};

// Turns negative zero and NaN into plain 0, so neither reaches a saved record or an export. With 4
// decimals, -0.00004 first becomes "-0.0000" and leaves as "0.0000", while -0.5 keeps its sign.
QString FormatKpiNumber(double value, int decimals) {
    if (value == 0.0 || std::isnan(value)) value = 0.0;
    QString text = QString::number(value, 'f', decimals);
    // A value that rounds to zero keeps no sign.
    if (text.startsWith('-')) {
        bool allZero = true;
        for (int i = 1; i < text.size() && allZero; ++i) allZero = text[i] == '0' || text[i] == '.';
        if (allZero) text.remove(0, 1);
    }
    return text;
}

namespace {

int Decimals() { return static_cast<int>(GetPrecision()); }

// Matches the exact, case-sensitive category name and returns a pointer into k, so the caller
// changes the record itself. Null means the name is not a cost category.
CostPair* CategoryPair(ScenarioKpis& k, const QString& category) {
    if (category == QLatin1String("Transportation")) return &k.transportationCost;
    if (category == QLatin1String("Manufacturing")) return &k.manufacturingCost;
    if (category == QLatin1String("Supply")) return &k.supplyCost;
    if (category == QLatin1String("Inventory")) return &k.inventoryCost;
    if (category == QLatin1String("Demand")) return &k.demandCost;
    if (category == QLatin1String("Other")) return &k.otherCost;
    return nullptr;
}

// whenZero is the answer when there is nothing to divide by: computeUtilizations passes 0 for
// unused capacity figures but 100 for demand fill, so no demand counts as fully met.
double Percent(double part, double whole, double whenZero) { return whole == 0.0 ? whenZero : part / whole * 100.0; }

// The comma comes before the field, so a row joined from these pieces begins with a comma.
QString Quoted(const QString& text) {
    return QStringLiteral(",\"") + QString::fromStdString(CsvQuotedText(text.toStdString())) + QLatin1Char('"');
}

// Accepts one optional sign followed by digits only: "+12" passes, while "", "-" and "1.5" do not.
// The size of the number is not checked.
bool IsDecimalInteger(const std::string& text) {
    if (text.empty()) return false;
    size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

QString OrMissing(const std::string& text) {
    return text.empty() ? QString::fromLatin1(kKpiMissingValue) : QString::fromStdString(text);
}

}  // namespace

// Adds to both entries of the pair, so repeated calls accumulate. Entry 1 is the one valueTexts
// shows when penalty costs are included. An unknown category is ignored without notice.
void ScenarioKpis::addCategoryCosts(const QString& category, const CostPair& costs) {
    CostPair* pair = CategoryPair(*this, category);
    if (pair == nullptr) return;
    (*pair)[0] += costs[0];
    (*pair)[1] += costs[1];
}

// The result tells only whether the series name is known. For a known series, a demand that is not
// finite still returns true but adds neither demand nor met quantity, which keeps the two sums
// comparable for the fill percentage.
bool ScenarioKpis::addDemandFill(const QString& series, double met, double baseDemand, double demand1,
                                 double demand2) {
    double demand;
    if (series == QLatin1String("Baseline"))
        demand = baseDemand;
    else if (series == QLatin1String("Demand 1"))
        demand = demand1;
    else if (series == QLatin1String("Demand 2"))
        demand = demand2;
    else
        return false;
    if (IsFiniteQuantity(demand)) {
        demandTotal += demand;
        demandMet += met;
    }
    return true;
}

double ScenarioKpis::categoryTotal(int i) const {
    double total = 0;
    total += transportationCost[i];
    total += manufacturingCost[i];
    total += supplyCost[i];
    total += inventoryCost[i];
    // Demand cost is negative when it stands for revenue, so only a positive value counts as a
    // cost. With transportation 10, manufacturing 20 and demand -100 the total is 30, not -70.
    if (demandCost[i] > 0) total += demandCost[i];
    total += otherCost[i];
    return total;
}

void ScenarioKpis::computeMarginPercent() {
    // Margin over revenue; a loss stays negative.
    marginPercent = demandCost[0] != 0.0 ? margin / -demandCost[0] * 100.0 : 0.0;
}

// Call this once the category costs are summed, since the totals are built from them. Totals are
// assigned rather than added to, so a later call recomputes them. For example, demand -200, other
// categories 120, fixed 25 and startup/shutdown 5 give a total of 150, a margin of 50 and a margin
// percentage of 25.
void ScenarioKpis::finalize(double facilityFixed, double facilityStartupShutdown) {
    fixedCosts = facilityFixed;
    startupShutdownCosts = facilityStartupShutdown;
    for (int i = 0; i < 2; ++i) {
        totalCost[i] = categoryTotal(i);
        totalCost[i] += fixedCosts;
        totalCost[i] += startupShutdownCosts;
    }
    // The open model, if there is one, receives the same two facility figures.
    if (Root* root = CurrentModelRoot()) {
        root->facilityCostFixed = fixedCosts;
        root->facilityCostStartupShutdown = startupShutdownCosts;
    }
    // Margin uses entry 0 of both pairs, so it does not change with the penalty choice in
    // valueTexts.
    margin = -demandCost[0] - totalCost[0];
    computeMarginPercent();
}

// Works from the accumulated used, available, met and total quantities. After fromText those are
// zero, so calling this would replace the percentages just read with 0, 0 and 100.
void ScenarioKpis::computeUtilizations() {
    laborUtilization = Percent(laborUsed, laborAvailable, 0);
    machineUtilization = Percent(machineUsed, machineAvailable, 0);
    demandFill = Percent(demandMet, demandTotal, 100);
}

QStringList ScenarioKpis::valueTexts(bool fullPrecision, bool includePenaltyCosts) const {
    const int decimals = fullPrecision ? Decimals() : 4;
    // Selects the cost entry for total and category costs; revenue and margin stay on entry 0
    // either way.
    const int p = includePenaltyCosts ? 1 : 0;
    const double values[14] = {-demandCost[0],      margin,          totalCost[p],       transportationCost[p],
                               manufacturingCost[p], supplyCost[p],  inventoryCost[p],   otherCost[p],
                               fixedCosts,          startupShutdownCosts, marginPercent, demandFill,
                               laborUtilization,    machineUtilization};
    QStringList texts;
    for (int i = 0; i < 14; ++i) {
        QString text = FormatKpiNumber(values[i], decimals);
        // i + 1 turns the value index into a column index, which is what kFirstPercentKpi is
        // compared with.
        if (i + 1 >= kFirstPercentKpi) text += QStringLiteral(" %");
        texts << text;
    }
    return texts;
}

// Writes 23 words, each preceded by a space, in the order fromText reads them by position. Demand
// cost comes before other costs here, unlike in the column order. Margin is left out because
// fromText derives it again.
QString ScenarioKpis::toText() const {
    const int decimals = Decimals();
    QString text;
    auto put = [&](double value) { text += QLatin1Char(' ') + FormatKpiNumber(value, decimals); };
    for (const CostPair* pair : {&totalCost, &transportationCost, &manufacturingCost, &supplyCost, &inventoryCost,
                                 &demandCost, &otherCost}) {
        put((*pair)[0]);
        put((*pair)[1]);
    }
    put(laborUtilization);
    put(machineUtilization);
    put(demandFill);
    put(marginPercent);
    put(solutionTime);
    // The words are read back between double quotes, so the text cannot carry one.
    QString solved = lastSolved;
    solved.replace(QLatin1Char('"'), QLatin1Char('\''));
    text += QStringLiteral(" \"") + solved + QLatin1Char('"');
    text += valid ? QStringLiteral(" true") : QStringLiteral(" false");
    put(fixedCosts);
    put(startupShutdownCosts);
    return text;
}

void ScenarioKpis::fromText(char** words, int first, int count) {
    const int n = count - first;
    int at = first;
    // A missing or null word still uses up its position and reads as empty text, which becomes 0
    // for numbers, so a short record leaves its tail at defaults.
    auto next = [&]() -> const char* { return at < count && words[at] != nullptr ? words[at++] : (at++, ""); };
    auto number = [&]() { return std::atof(next()); };
    // The quantities behind the percentages are not part of the record, so leftovers from earlier
    // use are cleared.
    laborUsed = laborAvailable = machineUsed = machineAvailable = demandMet = demandTotal = 0;
    for (CostPair* pair : {&totalCost, &transportationCost, &manufacturingCost, &supplyCost, &inventoryCost,
                           &demandCost, &otherCost}) {
        (*pair)[0] = number();
        (*pair)[1] = number();
    }
    laborUtilization = number();
    machineUtilization = number();
    demandFill = number();
    // A record of 20 words has no margin percentage; skipping a word there would shift the
    // solution time and everything after it.
    if (n > 20) next();  // the stored margin percent: recomputed below
    solutionTime = number();
    lastSolved = QString::fromUtf8(next());
    valid = QString::fromUtf8(next()).toLower() == QLatin1String("true");
    margin = -demandCost[0] - totalCost[0];
    fixedCosts = startupShutdownCosts = 0;
    // Only a record with all 23 words carries the last two costs; with 21 words they stay 0. The
    // stored total cost is taken as it is, so margin does not depend on them.
    if (n > 22) {
        fixedCosts = number();
        startupShutdownCosts = number();
    }
    computeMarginPercent();
    organizationKey = sourceOrganizationKey = itemKey = thirdKey = customerKey = QStringLiteral("");
    periodIndex = 0;
}

// Returns an empty string when the record gets no row: when it has any transportation or supply
// cost, or when demand, inventory, manufacturing and other costs are all zero. Only entry 0 of
// each pair is looked at.
QString ScenarioKpis::csvRow() const {
    if (transportationCost[0] != 0.0 || supplyCost[0] != 0.0) return QString();
    if (demandCost[0] == 0.0 && inventoryCost[0] == 0.0 && manufacturingCost[0] == 0.0 && otherCost[0] == 0.0)
        return QString();
    const QString missing = QString::fromLatin1(kKpiMissingValue);
    QString sourceOrganization = missing, sourceInstance = missing, organization = missing, instance = missing;
    QString item = missing, department = missing, customer = missing, site = missing, zone = missing;

    const std::string organizationText = organizationKey.toStdString();
    instance = OrMissing(KeyPart0(organizationText));
    organization = QString::fromStdString(KeyPart1(organizationText));
    // An instance is not reported without its organization, so both fall back to the missing mark
    // together.
    if (organization.isEmpty()) organization = instance = missing;

    const std::string itemText = itemKey.toStdString();
    const std::string itemPart = KeyPart1(itemText);
    // Only a whole number is accepted as the item; any other text gives the missing mark, while
    // the department is still filled from the same key.
    item = IsDecimalInteger(itemPart) ? QString::fromStdString(itemPart) : missing;
    department = OrMissing(KeyPart0(itemText));

    // Source and customer fields are filled only for records with a demand cost; otherwise they
    // keep the missing mark.
    if (demandCost[0] != 0.0) {
        const std::string sourceText = sourceOrganizationKey.toStdString();
        sourceInstance = OrMissing(KeyPart0(sourceText));
        sourceOrganization = QString::fromStdString(KeyPart1(sourceText));
        if (sourceOrganization.isEmpty()) sourceOrganization = sourceInstance = missing;
        if (!customerKey.isEmpty()) {
            // A key with a colon supplies customer and site; without one the whole key is the
            // zone. A row therefore never has both a customer and a zone.
            if (customerKey.contains(QLatin1Char(':'))) {
                const std::string customerText = customerKey.toStdString();
                customer = QString::fromStdString(KeyPart0(customerText));
                site = QString::fromStdString(KeyPart1(customerText));
            } else {
                zone = customerKey;
            }
        }
    }
    const int decimals = Decimals();
    QString row;
    // The order of this list, followed by the numbers below, is the column order of the row.
    for (const QString& field : {sourceOrganization, sourceInstance, organization, instance, item, department,
                                 customer, site, zone, GetPeriodEndAt(static_cast<uint32_t>(periodIndex))})
        row += Quoted(field);
    // Demand cost is written with its stored sign, so revenue appears negative here, whereas
    // valueTexts negates it.
    for (double value : {manufacturingCost[0], inventoryCost[0], demandCost[0], otherCost[0], demandFill})
        row += Quoted(FormatKpiNumber(value, decimals));
    return row;
}

}  // namespace scen
