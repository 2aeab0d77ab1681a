// RiskListData: the rows behind the risk strategy editor, the Risk Strategy choice list of nodes
// and arcs, the "No Risk" strategy every model has, and writing the rows back into the model.
#include "kernel/queries.h"
#include "kernel/risklist.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "console/log.h"
#include "kernel/checks.h"
#include "kernel/costtotals.h"
#include "kernel/create.h"
#include "kernel/fields.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/records.h"
#include "kernel/risk.h"
#include "kernel/walkers.h"

namespace {

// The blank last choice is a constant text, never released.
const char* const kBlankChoice = "  ";


// A null text becomes an empty string, since building a std::string from a null pointer is
// undefined.
std::string RiskText(const char* text) { return text != nullptr ? text : ""; }

RiskStrategy* ListNextStrategy(const RiskStrategy* s) { return reinterpret_cast<RiskStrategy*>(s->base.next); }
LoadSave** Head(Root* root) { return reinterpret_cast<LoadSave**>(&root->riskFirst); }
LoadSave** Tail(Root* root) { return reinterpret_cast<LoadSave**>(&root->riskLast); }

// text3 carries the row's previous name until apply overwrites it with the current one. The new
// object belongs to no list yet; the callers link it through its base.
RiskStrategy* NewStrategy(const RiskRow& row) {
    auto* s = CreateObjectAs<RiskStrategy>(ClassRiskStrategy);
    LSSetString(&s->name, row.name.c_str());
    LSSetString(&s->text3, row.previousName.c_str());
    LSSetString(&s->description, row.description.c_str());
    s->riskMultiple = row.riskMultiple;
    s->riskAddition = row.riskAddition;
    return s;
}

// The current model's strategies the list cannot hold: those past its first kMaxRows.
std::vector<RiskRow> StrategiesPastTheLimit() {
    std::vector<RiskRow> past;
    const Root* root = CurrentModelRoot();
    if (root == nullptr) return past;
    int32_t position = 0;
    // Positions count from 0, so with 513 strategies those at 511 and 512 are returned. Their
    // texts are copied into the rows and so outlive the strategies, which apply deletes before it
    // uses the result.
    for (RiskStrategy* s = root->riskFirst; s != nullptr; s = ListNextStrategy(s), ++position)
        if (position >= RiskListData::kMaxRows)
            past.push_back({RiskText(s->name), RiskText(s->name), RiskText(s->description), s->riskMultiple, s->riskAddition});
    return past;
}

}  // namespace

RiskListData::RiskListData() { initialize(); }

RiskListData* RiskListData::instance() {
    // The object is made on the first call and never deleted, so the labels it owns stay valid
    // until the program ends.
    static RiskListData* list = new RiskListData();
    return list;
}

// Overwrites the label pointers without releasing them, so freeRows has to run first once rows
// were added, as clear does.
void RiskListData::initialize() {
    rows.clear();
    choiceCount = 0;
    for (int32_t i = 0; i < kMaxRows; ++i) RiskStrategyChoiceLabels[i] = nullptr;
    RiskStrategyChoiceLabels[ListChoiceCapacity - 1] = kBlankChoice;
}

void RiskListData::freeRows() {
    rows.clear();
    // Only the first choiceCount labels are copies owned by the list. The last slot points to the
    // constant kBlankChoice and is just set to null below.
    for (int32_t i = 0; i < choiceCount; ++i) {
        LSFreeString(const_cast<char*>(RiskStrategyChoiceLabels[i]));
        RiskStrategyChoiceLabels[i] = nullptr;
    }
    RiskStrategyChoiceLabels[ListChoiceCapacity - 1] = nullptr;
    choiceCount = 0;
}

void RiskListData::clear() {
    freeRows();
    initialize();
}

void RiskListData::reset() {
    clear();
    const Root* root = CurrentModelRoot();
    if (root == nullptr) return;
    // A strategy without text3 counts as not renamed: its name serves as the previous name too.
    // From the 512th strategy on, addRow refuses the row and logs, and apply fetches those again
    // with StrategiesPastTheLimit.
    for (RiskStrategy* s = root->riskFirst; s != nullptr; s = ListNextStrategy(s))
        addRow({RiskText(s->name), RiskText(s->text3 != nullptr ? s->text3 : s->name), RiskText(s->description), s->riskMultiple,
                s->riskAddition});
}

int32_t RiskListData::addRow(const RiskRow& row) {
    if (choiceCount >= kMaxRows) {
        LogPrintf("Number of RIsk Strategies has exceeded the limit! Ignored.");
        std::fputs("Number of RIsk Strategies has exceeded the limit!\n", stderr);
        return -1;
    }
    // The row and its label are added together, so rows[i] and RiskStrategyChoiceLabels[i]
    // describe the same strategy.
    rows.push_back(row);
    RiskStrategyChoiceLabels[choiceCount] = LSCopyString(row.name.c_str());
    return choiceCount++;
}

void RiskListData::addNoRiskStrategy() {
    Root* root = CurrentModelRoot();
    if (root == nullptr) return;
    // Only the head of the list is tested, so a repeated call adds nothing while "No Risk" stays
    // first.
    if (root->riskFirst != nullptr && IsNoRiskStrategy(root->riskFirst->name)) return;
    const RiskRow row{NoRiskStrategyName, NoRiskStrategyName, NoRiskStrategyName, 1.0, 0.0};
    PushFrontLink(Head(root), Tail(root), &NewStrategy(row)->base.base);
    addRow(row);
}

bool RiskListData::isNameFree(const std::string& name) const {
    for (const RiskRow& r : rows)
        if (r.name == name) return false;
    // Strategies beyond the row limit are not in rows but still exist in the model, so their names
    // count as taken too.
    for (const RiskRow& r : StrategiesPastTheLimit())
        if (r.name == name) return false;
    return true;
}

bool RiskListData::addOrUpdateRow(const RiskRow& row) {
    if (!isNameFree(row.name)) return false;
    // Equal names mean a new strategy rather than a rename, and the check above has shown that the
    // name is unused.
    if (row.name == row.previousName) {
        addRow(row);
        return true;
    }
    bool updated = false;
    for (size_t i = 0; i < rows.size(); ++i) {
        RiskRow& r = rows[i];
        // Rows are found by previous name, which the update leaves alone. After A is renamed to B
        // the row is {B, previous A}, so a later change to C that again gives A as the previous
        // name still finds it.
        if (r.previousName != row.previousName) continue;
        r.name = row.name;
        r.description = row.description;
        r.riskMultiple = row.riskMultiple;
        r.riskAddition = row.riskAddition;
        // The choice list shows the row's new name.
        if (static_cast<int32_t>(i) < choiceCount) {
            LSFreeString(const_cast<char*>(RiskStrategyChoiceLabels[i]));
            RiskStrategyChoiceLabels[i] = LSCopyString(row.name.c_str());
        }
        updated = true;
    }
    if (!updated) addRow(row);
    return true;
}

std::string RiskListData::name(size_t row) const { return row < rows.size() ? rows[row].name : std::string(); }
std::string RiskListData::previousName(size_t row) const {
    return row < rows.size() ? rows[row].previousName : std::string();
}
std::string RiskListData::description(size_t row) const {
    return row < rows.size() ? rows[row].description : std::string();
}
double RiskListData::riskMultiple(size_t row) const { return row < rows.size() ? rows[row].riskMultiple : -1.0; }
double RiskListData::riskAddition(size_t row) const { return row < rows.size() ? rows[row].riskAddition : 0.0; }

int32_t RiskListData::displayPrecision() const {
    const Root* root = CurrentModelRoot();
    return root != nullptr ? root->precision : 0;
}

void RiskListData::apply() {
    Root* root = CurrentModelRoot();
    if (root == nullptr) return;
    // The list shows only the model's first strategies; those past its limit are written back as
    // they were, not deleted with the others.
    const std::vector<RiskRow> pastLimit = StrategiesPastTheLimit();
    // This must follow the copy above, because it also deletes the strategies beyond the row
    // limit.
    DeleteAllRiskStrategies(false);
    for (const RiskRow& row : rows) PushBackLink(Head(root), Tail(root), &NewStrategy(row)->base.base);
    for (const RiskRow& row : pastLimit)
        if (std::none_of(rows.begin(), rows.end(), [&](const RiskRow& r) { return r.name == row.name; }))
            PushBackLink(Head(root), Tail(root), &NewStrategy(row)->base.base);
    // Runs while text3 still holds the names from before a rename; the two loops at the end then
    // make previous and current names equal.
    UpdateAllRiskAdjustedCosts();
    // Totals reported by risk adjusted costs are made of the costs just recomputed.
    if (root->solve.reportBy == 1) RecomputeModelCosts();
    for (RiskRow& row : rows) row.previousName = row.name;
    for (RiskStrategy* s = root->riskFirst; s != nullptr; s = ListNextStrategy(s)) LSSetString(&s->text3, s->name);
    UpdateAllOpenQueries();
}
