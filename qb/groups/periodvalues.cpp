// Period-group values: the holder table, the visitor over a group's periods, the query window and
// grid computations and the text of a single cell.
#include "groups/periodvalues.h"

#include <cmath>
#include <cstring>

#include "kernel/classids.h"
#include "kernel/fields.h"
#include "kernel/periods.h"
#include "kernel/queries.h"
#include "kernel/records.h"

namespace {

// The bucket classes whose values are combined over a group, and how.
const std::vector<PeriodGroupHolderSpec> kSpecs = {
    {ClassSupplyBkt, "SupplyPeriodGroupPropertiesHolder", {"Used:", "Baseline", "Delta", "Min", "Max"}, {}},
    {ClassMachineBkt, "MachinePeriodGroupPropertiesHolder", {"Used:", "Avail.", "Setup", "Min", "Max"}, {"% Util"}},
    {ClassDemandBkt, "DemandPeriodGroupPropertiesHolder", {"Satisfied", "Baseline", "Delta", "Min", "Max"}, {}},
    {ClassWorkingBkt, "WorkingPeriodGroupPropertiesHolder", {"Flow"}, {}},
    {ClassReplicatorBkt, "ReplicatorPeriodGroupPropertiesHolder", {"Flow"}, {}},
    {ClassStockBkt, "StockPeriodGroupPropertiesHolder",
     {"Dem. Satisfied:", "Dem. Min", "Dem. Max", "Sup. Used:", "Sup. Min", "Sup. Max"}, {}},
    {ClassControllerBkt, "ControllerPeriodGroupPropertiesHolder",
     {"Aggregated Flow", "Avail.", "Baseline", "Delta", "Min", "Max"}, {"% Util"}},
    {ClassProcessBkt, "ProcessPeriodGroupPropertiesHolder", {}, {}},
    {ClassBlenderBkt, "BlenderPeriodGroupPropertiesHolder", {"Out Flow:", "Baseline", "Delta", "Commodity Flow"}, {}},
    {ClassBlockBkt, "BlockPeriodGroupPropertiesHolder", {}, {}},
    {ClassArcBkt, "ArcPeriodGroupPropertiesHolder", {"Flow", "Baseline", "Delta", "Min", "Max"}, {}},
    {ClassStorageBkt, "StoragePeriodGroupPropertiesHolder", {}, {}},
    {ClassStorageDemandBkt, "StorageDemandPeriodGroupPropertiesHolder", {"Backorder", "Demand"}, {}},
    {ClassStorageCoverBkt, "StorageCoverPeriodGroupPropertiesHolder", {"Backorder", "Demand"}, {}},
    {ClassStorageCoverLocalBkt, "StorageCoverLocalPeriodGroupPropertiesHolder", {"Backorder", "Demand"}, {}},
    {ClassDelayBkt, "DelayPeriodGroupPropertiesHolder", {"Amount:", "Inject", "Min"}, {}},
    {ClassMachineDeltaBkt, "MachineDeltaPeriodGroupPropertiesHolder",
     {"Used:", "Avail.", "Setup", "Baseline", "Delta", "Min", "Max"}, {"% Util"}},
    {ClassLimiterBkt, "LimiterPeriodGroupPropertiesHolder", {}, {}},
    {ClassBatchBkt, "BatchPeriodGroupPropertiesHolder", {"Flow", "Baseline", "Delta", "Last Batches"}, {}},
    {ClassMonitorBkt, "MonitorPeriodGroupPropertiesHolder", {"Amount:", "Baseline", "Delta", "Min", "Max"}, {}},
    {ClassPromotionBkt, "PromotionPeriodGroupPropertiesHolder",
     {"Sales Planned:", "Min Sales", "Base Demand", "Revenue", "Revenue in Currency", "Promotion Spending",
      "Promotion Spending in Currency", "Baseline", "Delta"},
     {}},
    {ClassSeparatorBkt, "SeparatorPeriodGroupPropertiesHolder", {"In Flow:", "Baseline", "Delta", "Commodity Flow"}, {}},
};

// FuncDouble counts as a double although its value comes from a getter and not from the object's
// memory. fillQueryGroupValues and cellText choose between decimal and integer output by this
// test.
bool IsDoubleType(FieldType t) {
    return t == FieldType::Double || t == FieldType::PosDouble || t == FieldType::FuncDouble;
}
bool IsIntegerType(FieldType t) { return t == FieldType::Integer || t == FieldType::PosInteger; }

// The numeric value of a field of a bucket; false for other field types or a missing value.
bool NumericValue(void* object, const FieldDesc* f, QueryCell* context, double* out) {
    if (object == nullptr || f == nullptr) return false;
    // A double holds each 32-bit integer exactly, so cellText can cast the result back to an
    // integer without loss.
    if (IsIntegerType(f->type)) {
        *out = *reinterpret_cast<const int32_t*>(static_cast<const char*>(object) + f->position);
        return true;
    }
    if (f->type == FieldType::Double || f->type == FieldType::PosDouble) {
        *out = *reinterpret_cast<const double*>(static_cast<const char*>(object) + f->position);
        return true;
    }
    if (f->type == FieldType::FuncDouble) {
        // With no getter, or with FieldGetterPending in its place, nothing is called and the field
        // counts as having no value, which callers keep apart from a value of 0.
        if (f->getter == nullptr || f->getter == FieldGetterPending) return false;
        const auto* v = static_cast<const double*>(f->getter(object, context));
        if (v == nullptr) return false;
        *out = *v;
        return true;
    }
    return false;
}

// groupValueText takes the class of this bucket to choose the holder for the whole group. Null
// means that the object has no bucket list or an empty one.
LoadSave* FirstBucketOf(LoadSave* object) {
    BucketList list{};
    if (object == nullptr || !GetBucketList(object, &list) || list.first == nullptr) return nullptr;
    return reinterpret_cast<LoadSave*>(*list.first);
}

// The label is the key that joins fields, holder rows and query columns. Fields without a label
// share the empty key.
QString Label(const FieldDesc* f) { return f != nullptr && f->label != nullptr ? QString::fromUtf8(f->label) : QString(); }

// Integers show as integers; other values with as many digits as a double holds, so that a total
// shows every unit it gained.
QString NumberText(double v, bool integer) {
    // The fraction is cut towards zero, not rounded: 2.9 gives 2 and -2.9 gives -2.
    if (integer) return QString::number(static_cast<long long>(std::trunc(v)));
    // With Qt's default of 6 digits 1234567 would read 1.23457e+06; with 15 it reads 1234567.
    return QString::number(v, 'g', 15);
}

}  // namespace

// ---- Holders.

const PeriodGroupRow* PeriodGroupPropertiesHolderBase::row(const QString& label) const {
    auto it = rows_.find(label);
    return it == rows_.end() ? nullptr : &it->second;
}

// The grid's way to set up the rows: the front cell of each matrix row supplies the label. The
// kinds must be set after the rows exist, because addTypeRows changes existing rows and adds none.
void PeriodGroupPropertiesHolderBase::collectRows(const GroupCellMatrix& matrix) {
    for (const auto& cells : matrix)
        if (!cells.empty() && cells.front() != nullptr) rows_[Label(cells.front()->field)] = PeriodGroupRow{};
    addTypeRows();
}

// One fresh row for each field label of the bucket class, which also drops totals gathered before.
// Fields that the spec doesn't name get a row too, with the kind a new PeriodGroupRow starts with.
void PeriodGroupPropertiesHolderBase::resetRows() {
    const FieldTable& table = ClassFieldTable(bucketClassId_);
    for (uint32_t i = 0; i < table.count; ++i) rows_[Label(&table.rows[i])] = PeriodGroupRow{};
    addTypeRows();
}

void PeriodGroupPropertiesHolderBase::addTypeRows() {
    if (spec_ == nullptr) return;
    auto set = [this](const char* label, PeriodGroupRowKind kind) {
        // A lookup with find, not with the index operator, so that a spec label the class or grid
        // doesn't have creates no row.
        auto it = rows_.find(QString::fromUtf8(label));
        if (it != rows_.end()) it->second.kind = kind;
    };
    for (const char* label : spec_->sums) set(label, PeriodGroupRowKind::Sum);
    for (const char* label : spec_->means) set(label, PeriodGroupRowKind::Mean);
}

PeriodGroupPropertiesHolderFactory* PeriodGroupPropertiesHolderFactory::instance() {
    static PeriodGroupPropertiesHolderFactory factory;
    return &factory;
}

const std::vector<PeriodGroupHolderSpec>& PeriodGroupPropertiesHolderFactory::specs() { return kSpecs; }

std::unique_ptr<PeriodGroupPropertiesHolderBase> PeriodGroupPropertiesHolderFactory::create(int32_t bucketClassId) const {
    if (bucketClassId < ClassSupplyBkt || bucketClassId > ClassSeparatorBkt) return nullptr;
    // The holder gets the address of the entry in kSpecs. That table is constant and lives as long
    // as the program, so the pointer stays good for as long as any holder needs it.
    for (const PeriodGroupHolderSpec& spec : kSpecs)
        if (spec.bucketClassId == bucketClassId)
            return std::make_unique<PeriodGroupPropertiesHolderBase>(bucketClassId, &spec);
    return nullptr;
}

// ---- The visitor.

PeriodPropertyVisitor::PeriodPropertyVisitor(LoadSave* object, int32_t bucketClassId)
    : object_(object), holder_(PeriodGroupPropertiesHolderFactory::instance()->create(bucketClassId)) {
    // The rows must stand before the walk starts: visitLeaf looks labels up and skips those it
    // doesn't find.
    if (holder_) holder_->resetRows();
}

void PeriodPropertyVisitor::visitLeaf(LeafPeriod* leaf) {
    // A period in the group and in one of its subgroups too is one period of the group: added twice,
    // its values would count twice in the group's sums and means.
    if (leaf != nullptr && !visitedPeriods_.insert(leaf->period()).second) return;
    // Counted before the bucket is looked up, so a period without a bucket or value still weighs
    // in a mean. With 60 and 90 in two periods and nothing in a third, valueOf gives 150 / 3 = 50.
    ++visitedLeaves_;
    if (!holder_ || object_ == nullptr || leaf == nullptr) return;
    LoadSave* bucket = GetObjBucketForPeriod(object_, leaf->period());
    if (bucket == nullptr) return;
    // The fields come from the bucket's own class, while the rows come from the class given to the
    // constructor. The two meet by label, so offsets are read from the table that fits the bucket.
    const FieldTable& table = ClassFieldTable(bucket->classId);
    for (uint32_t i = 0; i < table.count; ++i) {
        const FieldDesc* f = &table.rows[i];
        auto it = holder_->rows().find(Label(f));
        if (it == holder_->rows().end() || it->second.kind == PeriodGroupRowKind::NotCombined) continue;
        // A getter is handed the cell it computes for, so a temporary one is made up for this
        // bucket and field.
        QueryCell context{bucket, f, 0, 0, nullptr, nullptr};
        double v = 0.0;
        if (!NumericValue(bucket, f, &context, &v)) continue;
        it->second.value += v;
        it->second.hasValue = true;
    }
}

// False means that there is nothing to show: an unknown label, a row that isn't combined or one to
// which no period contributed. The output is then left as it was. A row's stored value is the
// running sum for means too; the division happens here, so asking twice does no harm.
bool PeriodPropertyVisitor::valueOf(const QString& label, double* value) const {
    const PeriodGroupRow* r = holder_ ? holder_->row(label) : nullptr;
    if (r == nullptr || !r->hasValue || r->kind == PeriodGroupRowKind::NotCombined) return false;
    if (r->kind == PeriodGroupRowKind::Mean) {
        if (visitedLeaves_ == 0) return false;
        *value = r->value / visitedLeaves_;
    } else {
        *value = r->value;
    }
    return true;
}

// A missing value and a true total of 0 both come back as 0; a caller that must tell them apart
// needs valueOf.
double PeriodPropertyVisitor::value(const QString& label) const {
    double v = 0.0;
    return valueOf(label, &v) ? v : 0.0;
}

QString PeriodGroupManager::groupValueText(const QString& groupName, const QString& label, LoadSave* object) {
    CompositePeriodGroup* group = findGroup(groupName);
    if (group == nullptr) return QString();
    LoadSave* first = FirstBucketOf(object);
    // An object without buckets passes -1, for which the factory has no holder; valueOf then fails
    // and the text stays empty.
    PeriodPropertyVisitor visitor(object, first != nullptr ? first->classId : -1);
    group->traverse(visitor);
    double v = 0.0;
    return visitor.valueOf(label, &v) ? NumberText(v, false) : QString();
}

// ---- Query windows and grids.

void fillQueryGroupValues(LoadSave* object, const std::vector<QueryGroupColumn>& columns, const QString& groupName,
                          int32_t bucketClassId) {
    if (object == nullptr || bucketClassId <= 0) return;
    CompositePeriodGroup* group = PeriodGroupManager::instance()->findGroup(groupName);
    if (group == nullptr) return;
    PeriodPropertyVisitor visitor(object, bucketClassId);
    // Without a holder nothing can be combined, so the walk is spared and the table texts stay as
    // they are.
    if (visitor.holder() == nullptr) return;
    group->traverse(visitor);
    // The object's own columns come first and are passed over.
    const size_t own = ClassFieldTable(object->classId).count;
    for (const auto& [label, row] : visitor.holder()->rows()) {
        if (row.kind == PeriodGroupRowKind::NotCombined) continue;
        // If the object's class has 10 fields, columns 0 to 9 are its own and the search starts at
        // column 10. The search doesn't stop at the first match, so each later column with this
        // label is filled.
        for (size_t c = own; c < columns.size(); ++c) {
            const QueryGroupColumn& column = columns[c];
            if (column.cell == nullptr || column.table == nullptr || Label(column.cell->field) != label) continue;
            int r = -1, k = -1;
            if (!column.table->findCellPosition(&r, &k, column.cell)) continue;
            double v = 0.0;
            // Stays empty when no period contributed, and is still written below, so that the cell
            // doesn't keep the text of a group shown before.
            QString text;
            if (visitor.valueOf(label, &v))
                text = IsDoubleType(column.cell->field->type)
                           ? QString::fromStdString(FormatFieldDouble(v, column.cell))
                           : NumberText(v, true);
            column.table->setText(r, k, text);
        }
    }
}

// The text of one grid row for one group. Each period index is a position in the row's cells, and
// the front cell's label finds the holder row that says how to combine them.
QString cellText(const PeriodGroupPropertiesHolderBase* holder, const GroupCellMatrix& matrix, int row,
                 const QList<int>& periodIndexes) {
    if (holder == nullptr || periodIndexes.isEmpty() || row < 0 || row >= static_cast<int>(matrix.size())) return QString();
    const std::vector<QueryCell*>& cells = matrix[static_cast<size_t>(row)];
    if (cells.empty() || cells.front() == nullptr) return QString();
    const PeriodGroupRow* r = holder->row(Label(cells.front()->field));
    if (r == nullptr) return QString();
    // An index outside the row gives null instead of reading past the vector; the callers below
    // treat it as a missing cell.
    auto at = [&cells](int index) -> QueryCell* {
        return index >= 0 && index < static_cast<int>(cells.size()) ? cells[static_cast<size_t>(index)] : nullptr;
    };
    QueryCell* last = at(periodIndexes.last());
    // Values that can't be added up are represented by the group's last period: for indexes 3, 4,
    // 5 the text is that of cell 5.
    if (r->kind == PeriodGroupRowKind::NotCombined) return last != nullptr ? cellValueText(last) : QString();
    QueryCell* first = at(periodIndexes.first());
    // The cell of the first period decides for the whole row whether doubles or integers are
    // summed; cells of the other sort are passed over in the loop.
    const bool doubles = first != nullptr && first->field != nullptr && IsDoubleType(first->field->type);
    double sum = 0.0;
    long long integerSum = 0;
    for (int index : periodIndexes) {
        QueryCell* c = at(index);
        if (c == nullptr || c->field == nullptr) continue;
        double v = 0.0;
        if (doubles ? IsDoubleType(c->field->type) : IsIntegerType(c->field->type))
            if (NumericValue(c->cellObject, c->field, c, &v)) {
                // Only integer cells are summed as integers: a double may lie beyond every integer.
                if (doubles) sum += v;
                else integerSum += static_cast<long long>(v);
            }
    }
    // The mean divides by all indexes, including those without a usable cell, as the visitor does
    // with its periods. The count can't be 0, because an empty list has returned above. Integer
    // means drop the fraction: 10, 10 and 12 give 32 / 3 = 10.
    const long long count = periodIndexes.size();
    if (!doubles)
        return QString::number(r->kind == PeriodGroupRowKind::Mean ? integerSum / count : integerSum);
    const double value = r->kind == PeriodGroupRowKind::Mean ? sum / static_cast<double>(count) : sum;
    return QString::fromStdString(FormatFieldDouble(value, last));
}

// The result is stored by column: one list for each tab, holding the tab's name as its header and
// then one text for each further matrix row. Without the window hook the caller's lists are left
// unchanged.
void buildGroupedTexts(const PeriodGroupPropertiesHolderBase* holder, const GroupCellMatrix& matrix,
                       std::vector<QStringList>& groupedTexts) {
    if (PeriodGroupHooks().periodTabNames == nullptr) return;
    const QStringList tabs = PeriodGroupHooks().periodTabNames();
    PeriodGroupManager* manager = PeriodGroupManager::instance();
    groupedTexts.resize(static_cast<size_t>(tabs.size()));
    for (int k = 0; k < tabs.size(); ++k) {
        // Declared inside the loop because periodIndexes appends; a list shared by the tabs would
        // carry one group's periods into the next.
        QList<int> indexes;
        manager->periodIndexes(tabs[k], indexes);
        QStringList& column = groupedTexts[static_cast<size_t>(k)];
        // The resize keeps the lists from an earlier call, so they must be emptied before
        // appending.
        column.clear();
        for (int r = 0; r < static_cast<int>(matrix.size()); ++r)
            column << (r == 0 ? tabs[k] : cellText(holder, matrix, r, indexes));
    }
}

namespace {
// A stored index reduced into [0, count).
int64_t Reduce(int64_t index, int64_t count) { return ((index % count) + count) % count; }
}  // namespace

// A count set in the field itself wins over the one its type implies. The Ignore types have a
// third state besides their two; 0 means that the field offers no choice.
int ChoiceCount(const FieldDesc* f) {
    if (f == nullptr) return 0;
    if (f->choices > 0) return static_cast<int>(f->choices);
    switch (f->type) {
    case FieldType::Boolean:
    case FieldType::YesNo:
    case FieldType::OnOff: return 2;
    case FieldType::BooleanIgnore:
    case FieldType::YesNoIgnore:
    case FieldType::OnOffIgnore: return 3;
    default: return 0;
    }
}

// A type with an ignore state shares its array with the plain type, so that array has to cover
// index 2 as well.
const char* const* ChoiceLabels(const FieldDesc* f) {
    if (f == nullptr) return nullptr;
    if (f->values != nullptr) return f->values;
    switch (f->type) {
    case FieldType::Boolean:
    case FieldType::BooleanIgnore: return BooleanChoiceLabels;
    case FieldType::YesNo:
    case FieldType::YesNoIgnore: return YesNoChoiceLabels;
    case FieldType::OnOff:
    case FieldType::OnOffIgnore: return OnOffChoiceLabels;
    default: return nullptr;
    }
}

// Besides returning the index, this writes the reduced one back into the object, so showing a cell
// can change stored data. The remainder in C++ keeps the sign, hence the added count in Reduce:
// with 3 choices, -1 becomes 2 and 5 becomes 2.
int ReduceChoiceIndex(QueryCell* cell) {
    const FieldDesc* f = cell->field;
    const int count = ChoiceCount(f);
    if (count <= 0 || cell->cellObject == nullptr || f->position < 0) return 0;
    char* at = static_cast<char*>(cell->cellObject) + f->position;
    // Multi fields store 32 bits and the other choice types a single byte. Using the wrong width
    // would read and overwrite the bytes next to the field.
    if (f->type == FieldType::Multi) {
        auto* slot = reinterpret_cast<int32_t*>(at);
        *slot = static_cast<int32_t>(Reduce(*slot, count));
        return *slot;
    }
    auto* slot = reinterpret_cast<int8_t*>(at);
    *slot = static_cast<int8_t>(Reduce(*slot, count));
    return *slot;
}

// An empty text means that there is no cell, object or value to show, while a single space stands
// for a string or Multi choice that is present but blank.
QString cellValueText(QueryCell* cell) {
    if (cell == nullptr || cell->field == nullptr) return QString();
    const FieldDesc* f = cell->field;
    const auto type = static_cast<uint32_t>(f->type);
    if (type == 0 || type >= FieldTypeCount) return QString();
    const QString blank = QStringLiteral(" ");
    if (cell->cellObject == nullptr) return QString();
    // A negative position is no offset into the object; the start of the object is taken instead,
    // so that no address before it is formed.
    char* at = static_cast<char*>(cell->cellObject) + (f->position >= 0 ? f->position : 0);
    switch (f->type) {
    case FieldType::Integer:
    case FieldType::PosInteger: return QString::number(*reinterpret_cast<int32_t*>(at));
    case FieldType::Double:
    case FieldType::PosDouble:
    case FieldType::FuncDouble: {
        double v = 0.0;
        return NumericValue(cell->cellObject, f, cell, &v) ? QString::fromStdString(FormatFieldDouble(v, cell)) : QString();
    }
    case FieldType::String:
    case FieldType::NestedString: {
        const char* s = *reinterpret_cast<char**>(at);
        return s != nullptr && *s ? QString::fromUtf8(s) : blank;
    }
    case FieldType::FuncString: {
        if (f->getter == nullptr || f->getter == FieldGetterPending) return blank;
        // The getter returns the address of a string pointer, not the string, so both levels are
        // checked before the first character is read.
        auto* p = static_cast<char* const*>(f->getter(cell->cellObject, cell));
        return p != nullptr && *p != nullptr && **p ? QString::fromUtf8(*p) : blank;
    }
    default: break;
    }
    // The choice types.
    const int index = ReduceChoiceIndex(cell);
    // The index was reduced into the range of ChoiceCount, or is 0 for a field without choices, so
    // the label array must have at least that many entries.
    const char* const* labels = ChoiceLabels(f);
    const char* name = labels != nullptr ? labels[index] : nullptr;
    if (f->type == FieldType::Multi && (name == nullptr || *name == 0)) return blank;
    return QString::fromUtf8(name ? name : "");
}
