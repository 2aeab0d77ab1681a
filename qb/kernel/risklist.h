// The editable list of the model's risk strategies (RiskListData), the choice list of the Risk
// Strategy field of nodes and arcs that it keeps, and the built-in "No Risk" strategy.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One row: a strategy's five values. previousName differs from name when the row renames it.
struct RiskRow {
    std::string name;
    std::string previousName;
    std::string description;
    double riskMultiple = 1.0;
    double riskAddition = 0.0;
};

class RiskListData {
public:
    // The one list, created empty on first use.
    static RiskListData* instance();
    virtual ~RiskListData() = default;

    // Empties the rows and the choice list (its last slot holds two blanks).
    void initialize();
    void freeRows();
    void clear();
    // clear, then one row per strategy of the current model's list, in list order.
    void reset();
    // Appends a row and its name to the choice list; the new choice's index, or -1 (both limit
    // messages written) when 511 rows are there already.
    int32_t addRow(const RiskRow& row);
    // Links a "No Risk" strategy (multiple 1.0, addition 0.0) at the head of the current model's
    // list, with its row, unless the first strategy already is "No Risk".
    void addNoRiskStrategy();
    // False when the name is taken; a row renamed (name differs from previousName) updates the rows
    // with that previousName, or is appended when none has it.
    bool addOrUpdateRow(const RiskRow& row);
    virtual bool isNameFree(const std::string& name) const;

    size_t rowCount() const { return rows.size(); }
    int32_t choiceCountValue() const { return choiceCount; }
    // Row values; texts are empty, riskMultiple -1.0 and riskAddition 0.0 past the end.
    std::string name(size_t row) const;
    std::string previousName(size_t row) const;
    std::string description(size_t row) const;
    double riskMultiple(size_t row) const;
    double riskAddition(size_t row) const;
    // The current model's Precision (decimals shown); 0 without a model.
    int32_t displayPrecision() const;

    // Writes the rows back as the model's strategies (the old ones deleted), recomputes every risk
    // adjusted cost and marks the rows and strategies as no longer renamed.
    void apply();

    // The most rows (and choices) the list holds.
    static constexpr int32_t kMaxRows = 511;

private:
    RiskListData();
    std::vector<RiskRow> rows;
    int32_t choiceCount = 0;
};
