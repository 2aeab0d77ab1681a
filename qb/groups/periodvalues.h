// Period-group values: how each field of a bucket class is combined over the periods of a period
// group (the property holders), the visitor that accumulates an object's buckets over a group, and
// the grid side that combines the cells of an already built matrix, one column per period tab.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "groups/periodgroups.h"

struct FieldDesc;
struct LoadSave;
struct QueryCell;

enum class PeriodGroupRowKind : int32_t { Sum = 0, Mean = 1, NotCombined = 2 };

// One row of a holder. The running value is a number with an explicit "no value yet" state, so a
// total is never confused with a marker and sums do not drift through text rounding.
struct PeriodGroupRow {
    PeriodGroupRowKind kind = PeriodGroupRowKind::NotCombined;
    double value = 0.0;
    bool hasValue = false;
};

// Rows of cells: each cell shows one field (its descriptor) of one bucket; the cell at position p of a
// row belongs to the period with index p. Row 0 is the header row.
using GroupCellMatrix = std::vector<std::vector<QueryCell*>>;

// What a bucket class combines: its summed and averaged labels (matched exactly).
struct PeriodGroupHolderSpec {
    int32_t bucketClassId;
    const char* holderName;
    std::vector<const char*> sums;
    std::vector<const char*> means;
};

// The holder of one bucket class: a row per field label, ordered by label.
class PeriodGroupPropertiesHolderBase {
public:
    PeriodGroupPropertiesHolderBase(int32_t bucketClassId, const PeriodGroupHolderSpec* spec)
        : bucketClassId_(bucketClassId), spec_(spec) {}
    virtual ~PeriodGroupPropertiesHolderBase() = default;

    // A fresh row for the label of the first cell of every non-empty matrix row, then addTypeRows.
    virtual void collectRows(const GroupCellMatrix& matrix);
    // A fresh row for every field of the bucket class, then addTypeRows.
    virtual void resetRows();
    // Sets the kinds of the holder table's labels that have a row; creates no row.
    virtual void addTypeRows();

    int32_t bucketClassId() const { return bucketClassId_; }
    const char* holderName() const { return spec_ ? spec_->holderName : ""; }
    std::map<QString, PeriodGroupRow>& rows() { return rows_; }
    const std::map<QString, PeriodGroupRow>& rows() const { return rows_; }
    // Null when the label has no row.
    const PeriodGroupRow* row(const QString& label) const;

private:
    int32_t bucketClassId_;
    const PeriodGroupHolderSpec* spec_;
    std::map<QString, PeriodGroupRow> rows_;
};

class PeriodGroupPropertiesHolderFactory {
public:
    static PeriodGroupPropertiesHolderFactory* instance();
    // A new holder without rows for the bucket classes that combine values, else null.
    std::unique_ptr<PeriodGroupPropertiesHolderBase> create(int32_t bucketClassId) const;
    // The table behind create, one entry per bucket class.
    static const std::vector<PeriodGroupHolderSpec>& specs();
};

// Accumulates the object's bucket of every visited period into the holder's Sum and Mean rows.
class PeriodPropertyVisitor final : public Visitor {
public:
    PeriodPropertyVisitor(LoadSave* object, int32_t bucketClassId);
    void visitLeaf(LeafPeriod* leaf) override;
    void visitComposite(CompositePeriodGroup*) override {}

    // The combined value; false when there is none (no holder or row, a NotCombined row, no period).
    bool valueOf(const QString& label, double* value) const;
    // The combined value, 0 when there is none.
    double value(const QString& label) const;
    PeriodGroupPropertiesHolderBase* holder() const { return holder_.get(); }
    // The periods combined: a period standing in a group and again in a subgroup counts once.
    int visitedLeaves() const { return visitedLeaves_; }

private:
    LoadSave* object_;
    std::unique_ptr<PeriodGroupPropertiesHolderBase> holder_;
    int visitedLeaves_ = 0;
    std::set<const Period*> visitedPeriods_;
};

// Where a combined value goes: the table of a query window column finds its cell and takes a text.
class GroupValueTable {
public:
    virtual bool findCellPosition(int* row, int* column, const QueryCell* cell) const = 0;
    virtual void setText(int row, int column, const QString& text) = 0;

protected:
    ~GroupValueTable() = default;
};

// One column of a query window: the cell it shows (its field names the column) and its table.
struct QueryGroupColumn {
    QueryCell* cell;
    GroupValueTable* table;
};

// Writes the values of the object combined over the group into the query window's columns beyond
// the object's own fields; nothing without an object, class id, group or holder.
void fillQueryGroupValues(LoadSave* object, const std::vector<QueryGroupColumn>& columns, const QString& groupName,
                          int32_t bucketClassId);

// One column per period tab with one text per matrix row: the group's name in row 0, else cellText.
// Nothing without the main window's tab names.
void buildGroupedTexts(const PeriodGroupPropertiesHolderBase* holder, const GroupCellMatrix& matrix,
                       std::vector<QStringList>& groupedTexts);
// The row combined over the periods at the indexes; empty without indexes or a row for its label.
QString cellText(const PeriodGroupPropertiesHolderBase* holder, const GroupCellMatrix& matrix, int row,
                 const QList<int>& periodIndexes);
// The text of one cell by its field type; a choice index is reduced into its list and written back.
QString cellValueText(QueryCell* cell);

// Choice fields: the number of entries (2 for the two-valued types, 3 with Ignore, else the list's),
// the entry texts, and the stored index reduced into the list (non-negative) and written back.
int ChoiceCount(const FieldDesc* field);
const char* const* ChoiceLabels(const FieldDesc* field);
int ReduceChoiceIndex(QueryCell* cell);
