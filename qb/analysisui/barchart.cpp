// The query bar chart: reading the charted field and its bounds from the query's rows (or the period
// groups' texts), the chart's data rows and axes, its buffered paint and tool tip, the zoom view, and the
// refreshes of the open-query walks.
#include "analysisui/barchart.h"

#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/messages.h"
#include "dataeditor/matrices.h"
#include "dataeditor/matrixtable.h"
#include "dataeditor/querytabs.h"
#include "display/gdisplay.h"
#include "groups/periodvalues.h"
#include "kernel/bucketcursor.h"
#include "kernel/classids.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/walkers.h"
#include "shell/gui/fitzoom.h"
#include "shell/gui/slotbodies.h"
#include "kernel/create.h"
#include "kernel/fields.h"
#include "kernel/periods.h"
#include "kernel/queries.h"
#include "kernel/tagtable.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/messagebox.h"

#include <QtCore/QPointer>
#include <QtGui/QFontMetrics>
#include <QtGui/QHelpEvent>
#include <QtGui/QPainter>
#include <QtGui/QAction>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <map>

namespace {

// Associates a query with its chart widget without owning it: the QPointer turns null once the
// widget is destroyed. An entry can therefore exist and still yield no chart, so a lookup has to
// test the pointer as well as the entry.
std::map<Query*, QPointer<KDChartBridge>>& Charts()
{
    static std::map<Query*, QPointer<KDChartBridge>> charts;
    return charts;
}

// Bound fields by the charted field's tag.
struct BoundTags {
    const char* field;
    const char* lower;
    const char* upper;
};
// A charted <storage> is held between <safety> and <storagemax>, while <safety>, when it is
// charted itself, is held between <storagemin> and <storagemax>. A tag without a line here is
// charted without bounds.
const BoundTags kBoundTags[] = {
    {"<flow>", "<min>", "<max>"},
    {"<amount>", "<min>", "<max>"},
    {"<storage>", "<safety>", "<storagemax>"},
    {"<demandamount>", "<demandmin>", "<demandmax>"},
    {"<supplyamount>", "<supplymin>", "<supplymax>"},
    {"<safety>", "<storagemin>", "<storagemax>"},
};

// Gives null for a missing field and for a tag of 0 or outside the name table, so callers test the
// result before comparing strings.
const char* TagOf(const FieldDesc* field)
{
    return field && field->tag > 0 && field->tag < SS_TAG_COUNT ? SSTagNames[field->tag] : nullptr;
}

// The callers rely on the order of these tests: once this returns true, cell->field is known to be
// set, and they read its type and tag without testing again.
bool IsShownCell(const QueryCell* cell)
{
    return cell->field && static_cast<uint32_t>(cell->field->type) != 0 && !cell->field->hidden && !cell->suppressed;
}

// Works because a row record starts with its list link; the cast reads that link in place.
LoadSave* NextRow(LoadSave* row) { return reinterpret_cast<Link*>(row)->next; }

// The rows of a multi-period query in row order, each with its cells.
struct QueryRow {
    // Borrows its pointers from the query and owns nothing. The functions below gather the rows
    // afresh on each call instead of keeping them, since a change to the query may invalidate
    // them.
    LoadSave* row;
    QueryCell* cells;
    int32_t count;
};
// A null query gives an empty list. Rows without cells are left out, so an index into the result
// need not be the row's place in the query's own list.
std::vector<QueryRow> RowsOf(Query* query)
{
    std::vector<QueryRow> rows;
    if (!query)
        return rows;
    for (LoadSave* r = reinterpret_cast<QueryTable*>(query)->rowHead; r; r = NextRow(r)) {
        int32_t count = 0;
        QueryCell* cells = QueryCells(r, &count);
        if (cells)
            rows.push_back(QueryRow{r, cells, count});
    }
    return rows;
}

// Positions (cell indexes) of a row's shown cells, and of its numeric shown cells.
std::vector<int> ShownCells(const QueryRow& row)
{
    std::vector<int> shown;
    for (int i = 0; i < row.count; ++i)
        if (IsShownCell(&row.cells[i]))
            shown.push_back(i);
    return shown;
}

// Turns the k-th entry of the field combo into a cell index. The count k runs over numeric shown
// cells: with cell 0 hidden, cell 1 shown but not numeric, and cells 2 and 3 numeric, k = 0 gives
// 2 and k = 1 gives 3. The type test stands before seen++ so that other cells do not advance the
// count. The result is -1 when there are too few numeric cells.
int ChartedCell(const QueryRow& row, int k)
{
    int seen = 0;
    for (int i : ShownCells(row))
        if (IsNumericFieldType(static_cast<uint32_t>(row.cells[i].field->type)) && seen++ == k)
            return i;
    return -1;
}

// Searches the shown cells alone, so hiding a bound's field in the query also takes that bound off
// the chart. The first match wins.
int CellByTag(const QueryRow& row, const char* tag)
{
    for (int i : ShownCells(row)) {
        const char* t = TagOf(row.cells[i].field);
        if (t && std::strcmp(t, tag) == 0)
            return i;
    }
    return -1;
}

// The charted cell's bound cells in the first row; both -1 without bounds.
void BoundCells(const QueryRow& first, int charted, int* lower, int* upper)
{
    *lower = *upper = -1;
    const char* tag = charted >= 0 ? TagOf(first.cells[charted].field) : nullptr;
    if (!tag)
        return;
    for (const BoundTags& b : kBoundTags)
        if (std::strcmp(b.field, tag) == 0) {
            const int lo = CellByTag(first, b.lower), hi = CellByTag(first, b.upper);
            // Bounds count as a pair: if one of the two fields is not shown, both indexes stay -1.
            // groupSamples depends on this when it tests the lower index and then reads both.
            if (lo >= 0 && hi >= 0) {
                *lower = lo;
                *upper = hi;
            }
            return;
        }
}

// GetBucketPeriodName over the bars' buckets, which follow one another along one bucket list: a
// bucket right after the one before it is one position further on, and the periods are stepped
// along with it, instead of counting back to the first bucket and forward through the periods for
// every bar.
class BarPeriodNames {
public:
    BarPeriodNames() : root_(CurrentModelRoot()), periods_(root_) {}

    // Returns the address of the name pointer inside the period, not a copy of the text; null when
    // there is no model or it has no periods. The bucket itself must not be null, because its link
    // is read.
    char** of(const void* bucket)
    {
        if (!root_ || !root_->firstPeriod)
            return nullptr;
        const auto* link = static_cast<const Link*>(bucket);
        // If the last bucket had index 4, the same bucket gives 4 again and its direct successor
        // gives 5 without any counting. A bucket elsewhere in the list, or the first one asked
        // for, goes through GetBucketIndex.
        uint32_t index;
        if (last_ && bucket == last_)
            index = lastIndex_;
        else if (last_ && static_cast<const void*>(link->prev) == last_)
            index = lastIndex_ + 1;
        else
            index = GetBucketIndex(bucket);
        last_ = bucket;
        lastIndex_ = index;
        // An index at or beyond the period count has no period of its own and takes the last
        // period's name.
        Period* p = index < root_->periodCount ? periods_.at(static_cast<int32_t>(index)) : nullptr;
        if (!p)
            p = root_->lastPeriod;
        return &p->name;
    }

private:
    // Must stay declared ahead of periods_: members are initialised in declaration order, and the
    // cursor is constructed from this pointer.
    Root* root_;
    PeriodCursor periods_;
    const void* last_ = nullptr;
    uint32_t lastIndex_ = 0;
};

double GroupTextNumber(const QString& text)
{
    if (text == QStringLiteral("*"))
        return 1e20;
    if (text == QStringLiteral("-*"))
        return -1e20;
    return text.toDouble();
}

} // namespace

// Keep this list equal to the cases of ReadCellNumber. A type accepted here but not read there
// would be offered in the field combo and then drawn as 0.
bool IsNumericFieldType(uint32_t type)
{
    switch (type) {
    case 1: case 3: case 5: case 7: case 8: case 9: case 10: case 13: return true;
    default: return false;
    }
}

// Each path that returns false leaves *value untouched, so the callers set their own default
// first, usually 0.
bool ReadCellNumber(const QueryCell* cell, double* value)
{
    if (!cell || !cell->field || !cell->cellObject)
        return false;
    const FieldDesc* f = cell->field;
    const char* base = static_cast<const char*>(cell->cellObject);
    switch (static_cast<uint32_t>(f->type)) {
    // One signed byte, so a stored 0xFF reads as -1. The copies through memcpy avoid any demand on
    // the alignment of the field's position inside the object.
    case 1: case 3: case 5: {
        int8_t b;
        std::memcpy(&b, base + f->position, 1);
        *value = b;
        return true;
    }
    case 7: case 8: {
        int32_t i;
        std::memcpy(&i, base + f->position, sizeof i);
        *value = i;
        return true;
    }
    case 9: case 10:
        std::memcpy(value, base + f->position, sizeof(double));
        return true;
    // This type is not read at the field's position: the getter hands back a pointer to a double,
    // and a missing getter or a null result means that there is no value.
    case 13: {
        if (!f->getter)
            return false;
        const void* p = f->getter(cell->cellObject, const_cast<QueryCell*>(cell));
        if (!p)
            return false;
        *value = *static_cast<const double*>(p);
        return true;
    }
    default:
        return false;
    }
}

// ---------------------------------------------------------------- bridge

KDChartBridge::KDChartBridge(Query* query, QWidget* parent)
    : KDChartWidget(&chartParams_, &chartData_, parent), query_(query),
      infinityText_(tr("Infinity")), negInfinityText_(tr("-Infinity"))
{
    // The widget keeps its own pixmap, which paintEvent copies to the screen.
    setDoubleBuffered(false);
    KDChartAxisParams& x = chartParams_.axis(0);
    x.labelsFont = font();
    x.labelsFontUseRelSize = false;
    x.labelsRotateAutomatically = false;
    // The labels stand upright, which is why the widest label's text width later enters the height
    // reserved for the x axis.
    x.labelsRotation = 270;
    KDChartAxisParams& y = chartParams_.axis(1);
    y.calcMode = KDChartAxisParams::CalcAutomatic;
    y.labelsFont = font();
    y.labelsFontUseRelSize = false;
    chartParams_.setChartType(KDChartParams::Bar);
    mmWidth_ = QFontMetrics(font()).boundingRect(QStringLiteral("MM")).width();
    // Both metrics must exist before the rebuild at the end of the constructor, because
    // fillSamples measures labels and values through them without a test.
    xLabelMetrics_ = std::make_unique<QFontMetrics>(x.labelsFont);
    yLabelMetrics_ = std::make_unique<QFontMetrics>(y.labelsFont);
    setupDataValues();
    chartParams_.frameBackground = palette().base();

    // Three bar styles are registered once and kept by id; fillSamples then picks one per cell:
    // green within the bounds, red above the upper one, yellow below the lower one.
    KDChartPropertySet set;
    set.barColorDefined = true;
    set.barColor = Qt::green;
    normalBar_ = chartParams_.registerProperties(set);
    set.barColor = Qt::red;
    aboveMaxBar_ = chartParams_.registerProperties(set);
    set.barColor = Qt::yellow;
    belowMinBar_ = chartParams_.registerProperties(set);
    // Style of the two bound rows: no bar, just a thick line. Its length depends on the number of
    // columns and is set by fillSamples at each build.
    KDChartPropertySet mark;
    mark.showBarDefined = true;
    mark.showBar = false;
    mark.extraLines = true;
    mark.extraLinesWidth = 3;
    mark.extraLinesColor = QColor(154, 205, 255);
    if (QPixmap::defaultDepth() <= 8)
        mark.extraLinesColor = QColor(128, 128, 255);
    boundMark_ = chartParams_.registerProperties(mark);
    // In period-group mode the build collects the group texts.
    rebuild();
}

KDChartBridge::~KDChartBridge()
{
    // The dialog can register a new chart for the same query while the old widget still exists.
    // Erasing the entry unconditionally would then drop the new chart from the refreshes, so it
    // goes only if it is empty or points to this chart.
    auto& charts = Charts();
    auto it = charts.find(query_);
    if (it != charts.end() && (it->second.isNull() || it->second.data() == this))
        charts.erase(it);
}

void KDChartBridge::setupDataValues()
{
    // The number of digits follows the field name, so setFieldName has to come before rebuild,
    // which calls this first; RefreshBarChart keeps that order.
    const bool currency = fieldName_ == QStringLiteral("Cost in Currency");
    chartParams_.dataValuesDigits = static_cast<int>(currency ? GetCurrencyPrecision() : GetPrecision());
    chartParams_.legendShown = false;
    chartParams_.printDataValues = true;
    // Many periods leave narrow bars: their texts get smaller rather than run into each other.
    chartParams_.dataValuesShrinkToFit = true;
    QFont valueFont = font();
    chartParams_.dataValuesFont = valueFont;
}

void KDChartBridge::collectPeriodGroupTexts()
{
    // Fills groupTexts_ as [group][position among the shown fields]. It is emptied up front, so
    // any early return below leaves no texts, and groupSamples then draws each group as 0 without
    // bounds.
    groupTexts_.clear();
    const std::vector<QueryRow> rows = RowsOf(query_);
    if (rows.empty())
        return;
    const std::vector<int> shown = ShownCells(rows.front());
    if (shown.empty())
        return;
    // One matrix row per shown field, one cell per period row; a header row in front.
    GroupCellMatrix matrix;
    // The query holds one row per period, and the matrix turned on its side holds one row per
    // field. A period row that is too short contributes a null cell, which keeps the columns
    // aligned with the periods.
    for (int i : shown) {
        std::vector<QueryCell*> cells;
        for (const QueryRow& r : rows)
            cells.push_back(i < r.count ? &r.cells[i] : nullptr);
        matrix.push_back(cells);
    }
    // Doubles the first field's row as the header. Fields A and B give the rows A, A, B; the loop
    // at the end starts at entry 1 of a grouped column and so keeps A and B.
    matrix.insert(matrix.begin(), matrix.front());
    const LoadSave* object = static_cast<const LoadSave*>(rows.front().cells[shown.front()].cellObject);
    if (!object)
        return;
    // The class of the first shown cell's object decides how the values are grouped. Where the
    // factory has no holder for that class, no texts are collected.
    std::unique_ptr<PeriodGroupPropertiesHolderBase> holder =
        PeriodGroupPropertiesHolderFactory::instance()->create(object->classId);
    if (!holder)
        return;
    holder->collectRows(matrix);
    std::vector<QStringList> grouped;
    buildGroupedTexts(holder.get(), matrix, grouped);
    for (const QStringList& column : grouped) {
        std::vector<QString> texts;
        for (int k = 1; k < column.size(); ++k)
            texts.push_back(column[k]);
        groupTexts_.push_back(texts);
    }
}

std::vector<BarChartSample> KDChartBridge::periodSamples(bool storeChartValues, bool withLabels)
{
    // Makes one sample per query row. The charted and bound cell indexes are worked out on the
    // first row and used for all rows, so the rows must share one cell layout; the tests against
    // r.count cover shorter rows.
    std::vector<BarChartSample> samples;
    const std::vector<QueryRow> rows = RowsOf(query_);
    if (rows.empty())
        return samples;
    const int charted = ChartedCell(rows.front(), chartFieldIndex_);
    int lower, upper;
    BoundCells(rows.front(), charted, &lower, &upper);
    BarPeriodNames periodNames;
    for (const QueryRow& r : rows) {
        BarChartSample s;
        double v = 0;
        if (charted < 0 || charted >= r.count || !ReadCellNumber(&r.cells[charted], &v))
            v = 0;
        s.value = v;
        if (lower >= 0 && lower < r.count)
            s.hasLower = ReadCellNumber(&r.cells[lower], &s.lower);
        if (upper >= 0 && upper < r.count)
            s.hasUpper = ReadCellNumber(&r.cells[upper], &s.upper);
        // This stored value is what RefreshBarChartIfChanged later compares with. A caller that
        // merely looks, such as boundsDifferFromDrawn, passes false; otherwise it would move the
        // point of comparison without redrawing. The raw value is stored, before fillSamples
        // replaces infinite ones.
        if (storeChartValues)
            if (auto* natural = reinterpret_cast<QueryNatural*>(r.row))
                natural->chartValue = v;
        if (withLabels) {
            // The period is found through the bucket behind the charted cell. Without a charted
            // cell or an object the label is just the two spaces, which count in the measured
            // label width.
            const void* bucket = charted >= 0 && charted < r.count ? r.cells[charted].cellObject : nullptr;
            char** name = bucket ? periodNames.of(bucket) : nullptr;
            s.label = QString::fromUtf8(name && *name ? *name : "") + QStringLiteral("  ");
        }
        samples.push_back(s);
    }
    return samples;
}

std::vector<BarChartSample> KDChartBridge::groupSamples()
{
    // Makes one sample per period tab, even where no texts were collected for it, so bars and tabs
    // stay in step.
    std::vector<BarChartSample> samples;
    QORBQtMainWindow* window = MainWindow();
    const QStringList groups = window ? window->periodTabNames() : QStringList();
    const std::vector<QueryRow> rows = RowsOf(query_);
    const QueryRow* first = rows.empty() ? nullptr : &rows.front();
    const int charted = first ? ChartedCell(*first, chartFieldIndex_) : -1;
    int lower = -1, upper = -1;
    if (first)
        BoundCells(*first, charted, &lower, &upper);
    const std::vector<int> shown = first ? ShownCells(*first) : std::vector<int>();
    // The group texts cover shown fields alone, so a cell index must be converted first. With
    // shown cells 2, 5 and 7, cell 5 becomes position 1; a cell not in the list, including -1,
    // becomes -1 and is refused by textAt.
    auto positionOf = [&](int cell) {
        auto it = std::find(shown.begin(), shown.end(), cell);
        return it == shown.end() ? -1 : static_cast<int>(it - shown.begin());
    };
    for (int g = 0; g < groups.size(); ++g) {
        BarChartSample s;
        const std::vector<QString>* texts = g < static_cast<int>(groupTexts_.size()) ? &groupTexts_[static_cast<size_t>(g)] : nullptr;
        auto textAt = [&](int cell, double* v) {
            const int p = positionOf(cell);
            if (!texts || p < 0 || p >= static_cast<int>(texts->size()))
                return false;
            *v = GroupTextNumber((*texts)[static_cast<size_t>(p)]);
            return true;
        };
        if (!textAt(charted, &s.value))
            s.value = 0;
        // Testing the lower index is enough, since BoundCells sets both indexes or neither.
        if (lower >= 0) {
            s.hasLower = textAt(lower, &s.lower);
            s.hasUpper = textAt(upper, &s.upper);
        }
        s.label = groups[g] + QStringLiteral("  ");
        samples.push_back(s);
    }
    return samples;
}

void KDChartBridge::rebuild()
{
    // The group texts must be collected before groupSamples reads them. The samples are moved into
    // drawnPeriodSamples_ after fillSamples has used them; at a group level that list stays empty,
    // which makes boundsDifferFromDrawn answer false.
    setupDataValues();
    QORBQtMainWindow* window = MainWindow();
    const bool grouped = window && !window->isAllPeriodsLevel();
    // The group texts follow the data and the level at every build, so a chart never shows stale sums.
    if (grouped)
        collectPeriodGroupTexts();
    std::vector<BarChartSample> samples = grouped ? groupSamples() : periodSamples(true);
    fillSamples(samples);
    drawnPeriodSamples_.clear();
    if (!grouped)
        drawnPeriodSamples_ = std::move(samples);
}

bool KDChartBridge::boundsDifferFromDrawn()
{
    if (drawnPeriodSamples_.empty())
        return false;
    // Reads the current bounds without storing chart values and without building labels, which the
    // comparison does not use.
    const std::vector<BarChartSample> now = periodSamples(false, false);
    if (now.size() != drawnPeriodSamples_.size())
        return true;
    // A bound that is absent both times counts as unchanged, whatever number its slot holds. A NaN
    // on either side counts as a change, because comparing it would tell nothing.
    auto differs = [](bool hadOne, double had, bool hasOne, double has) {
        return hadOne != hasOne || (hasOne && (std::isnan(had) || std::isnan(has) || had != has));
    };
    for (size_t i = 0; i < now.size(); ++i) {
        const BarChartSample& was = drawnPeriodSamples_[i];
        if (differs(was.hasLower, was.lower, now[i].hasLower, now[i].lower) ||
            differs(was.hasUpper, was.upper, now[i].hasUpper, now[i].upper))
            return true;
    }
    return false;
}

void KDChartBridge::fillSamples(const std::vector<BarChartSample>& samples)
{
    QORBQtMainWindow* window = MainWindow();
    // One column per period in use, or per group at a group level (whose tabs the window names).
    const int n = window ? static_cast<int>(ActivePeriodTabNames().size()) : static_cast<int>(samples.size());
    // Row 0 holds the bars, row 1 the lower marks and row 2 the upper marks. The cells are cleared
    // because the loop below writes marks just where a bound exists; a mark from the previous
    // build would otherwise remain.
    chartData_.expand(3, n);
    chartData_.clearAllCells();
    chartParams_.setRowSourceMode(0, KDChartParams::DataEntry);
    chartParams_.setRowSourceMode(1, KDChartParams::ExtraLinesAnchor);
    chartParams_.setRowSourceMode(2, KDChartParams::ExtraLinesAnchor);
    KDChartPropertySet mark;
    // The style is read back, changed and stored again because its line length follows the column
    // count. The division is in integers: 12 columns give -1100 / 12 = -91.
    if (chartParams_.properties(boundMark_, &mark)) {
        // Without columns there is nothing to mark; keep the length finite.
        mark.extraLinesLength = n > 0 ? -1100 / n : 0;
        chartParams_.setProperties(boundMark_, mark);
    }
    labels_.clear();
    xLabelWidth_ = 0;
    yLabelWidth_ = 0;
    mmWidth_ = yLabelMetrics_->boundingRect(QStringLiteral("MM")).width();
    chartParams_.globalLeadingTop = mmWidth_;
    chartParams_.printDataValuesForInfinite = false;
    chartParams_.solidExcessArrows = true;

    // These flags gather which kinds of value occurred, and setupAxes picks the value axis from
    // them.
    bool positiveInfinite = false, negativeInfinite = false, finite = false;
    int c = 0;
    for (const BarChartSample& s : samples) {
        // Samples beyond the column count are dropped; if there are fewer samples than columns,
        // the remaining columns stay empty.
        if (c >= n)
            break;
        double v = s.value;
        // Values from 1e20 upwards, or from -1e20 downwards, stand for infinity. They enter the
        // chart as plus or minus DBL_MAX, and the width reserved for the axis has to fit the word
        // shown in place of the number.
        const bool posInf = v >= 1e20, negInf = v <= -1e20;
        if (posInf) {
            positiveInfinite = true;
            v = DBL_MAX;
            yLabelWidth_ = std::max(yLabelWidth_, yLabelMetrics_->horizontalAdvance(infinityText_));
        } else if (negInf) {
            negativeInfinite = true;
            v = -DBL_MAX;
            yLabelWidth_ = std::max(yLabelWidth_, yLabelMetrics_->horizontalAdvance(negInfinityText_));
        } else if (!positiveInfinite && !negativeInfinite) {
            yLabelWidth_ = std::max(yLabelWidth_, yLabelMetrics_->horizontalAdvance(
                                                      QStringLiteral("  ") + QString::number(v, 'f', valueDigits_)));
        }
        if ((posInf || negInf) && !finite) {
            chartData_.setCellEmpty(0, c);
        } else {
            chartData_.setCell(0, c, v, normalBar_);
            if (!posInf && !negInf)
                finite = true;
        }
        // A lower bound at or below -1e20 is no limit and gets neither mark nor colour; the upper
        // bound mirrors this at 1e20. The comparisons use s.value, not the replaced v.
        if (s.hasLower && s.lower > -1e20) {
            if (s.value < s.lower)
                chartData_.setCellPropertySet(0, c, belowMinBar_);
            chartData_.setCell(1, c, s.lower, boundMark_);
        }
        // Comes after the lower test, so red wins if both are broken. Value 120 with bounds 20 and
        // 100 starts green, turns red here, and gets marks at 20 and 100.
        if (s.hasUpper && s.upper < 1e20) {
            if (s.upper < s.value)
                chartData_.setCellPropertySet(0, c, aboveMaxBar_);
            chartData_.setCell(2, c, s.upper, boundMark_);
        }
        labels_ << s.label;
        xLabelWidth_ = std::max(xLabelWidth_, xLabelMetrics_->horizontalAdvance(s.label));
        ++c;
    }
    // Has to follow the loop: the axes take the finished labels and the largest label widths from
    // it.
    setupAxes(positiveInfinite, negativeInfinite, finite);
    // The flag makes the next paintEvent draw the chart again; update() alone would just copy the
    // old pixmap.
    dirty_ = true;
    update();
}

void KDChartBridge::setupAxes(bool positiveInfinite, bool negativeInfinite, bool finite)
{
    KDChartAxisParams& x = chartParams_.axis(0);
    x.labelTexts = labels_;
    x.showGrid = false;
    x.maxEmptyInnerSpan = -1;
    // Room for the upright labels: a height of 400 and a widest label of 60 give 6 + 60 + 10 = 76
    // pixels.
    x.areaMinSize = static_cast<int>(height() * 0.03 * 0.5 + xLabelWidth_ + 10);
    KDChartAxisParams& y = chartParams_.axis(1);
    y.digits = valueDigits_;
    y.maxEmptyInnerSpan = 67;
    y.labelTexts.clear();
    // One finite value is enough to let the chart scale itself. With no samples at all the axis
    // runs from 0 to 1 in steps of 0.1; with nothing but infinite values it runs from 0 to 1250 in
    // steps of 250, so that there is a scale to put the infinity labels on.
    if (finite) {
        y.calcMode = KDChartAxisParams::CalcAutomatic;
    } else if (!positiveInfinite && !negativeInfinite) {
        y.calcMode = KDChartAxisParams::CalcFixed;
        y.start = 0.0;
        y.end = 1.0;
        y.step = 0.1;
    } else {
        y.calcMode = KDChartAxisParams::CalcFixed;
        y.start = 0.0;
        y.end = 1250.0;
        y.step = 250.0;
    }
    y.areaMinSize = static_cast<int>(yLabelWidth_ + mmWidth_ + std::min(width(), height()) * 0.03);
    y.showSubDelimiters = false;
    // Both replacements are assigned at each build, so the infinity texts disappear again once the
    // values are finite.
    y.firstLabelReplace = negativeInfinite ? negInfinityText_ : QString();
    y.lastLabelReplace = positiveInfinite ? infinityText_ : QString();
}

void KDChartBridge::renderNow()
{
    // The pixmap is allocated again only when its size no longer matches. The fill is needed in
    // either case, since a new pixmap has undefined content and a reused one still shows the last
    // chart.
    if (pixmap_.size() != size())
        pixmap_ = QPixmap(size());
    dirty_ = false;
    pixmap_.fill(palette().color(backgroundRole()));
    QPainter painter(&pixmap_);
    renderChart(&painter, QRect(QPoint(0, 0), size()));
}

void KDChartBridge::paintEvent(QPaintEvent* event)
{
    // Drawing happens here at the latest moment, so several rebuilds or resizes between two paints
    // cost one rendering. After that, exposed areas are copied from the pixmap.
    if (dirty_ || pixmap_.isNull())
        renderNow();
    QPainter painter(this);
    painter.drawPixmap(event->rect(), pixmap_, event->rect());
}

void KDChartBridge::resizeEvent(QResizeEvent* event)
{
    // A new size changes the layout but not the data: the axis areas are computed again from the
    // label widths of the last build, and the rendering waits for the next paint.
    pixmap_ = QPixmap(size());
    dirty_ = true;
    chartParams_.axis(0).areaMinSize = static_cast<int>((width() + height()) * 0.03 * 0.5 + xLabelWidth_ + 10);
    chartParams_.axis(1).areaMinSize = static_cast<int>(yLabelWidth_ + mmWidth_ + std::min(width(), height()) * 0.03);
    chartParams_.globalLeadingTop = mmWidth_;
    KDChartWidget::resizeEvent(event);
}

QString KDChartBridge::valueTipAt(const QPoint& position) const
{
    // The regions come from rendering into a pixmap that is painted at the widget's origin, so a
    // widget position can be tested against them directly. The number has six significant digits:
    // 1234567 shows as 1.23457e+06. Away from the bars the result is a null string.
    for (const KDChartDataRegion& region : regions_)
        if (region.contains(position)) {
            double v = 0;
            chartData_.cellCoord(region.row, region.col, &v);
            return QString::number(v, 'g', 6);
        }
    return QString();
}

bool KDChartBridge::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        // The position inside the widget finds the bar, and the global position places the tip.
        auto* help = static_cast<QHelpEvent*>(event);
        ShowChartValueTip(help->globalPos(), valueTipAt(help->pos()), this);
    }
    return KDChartWidget::event(event);
}

// ---------------------------------------------------------------- scroll view

KDChartScrollView::KDChartScrollView(QWidget* parent) : QScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void KDChartScrollView::fitChart()
{
    if (!chart_)
        return;
    // The zoom stretches the width alone: at 1.5 a visible area of 400 by 300 gives a chart of 600
    // by 300. While nothing is visible, before the first show for instance, the view's own
    // rectangle stands in.
    const QRect visible = visibleRegion().boundingRect();
    const QRect area = visible.isEmpty() ? rect() : visible;
    chart_->resize(static_cast<int>(area.width() * zoom), area.height());
}

void KDChartScrollView::resizeEvent(QResizeEvent* event)
{
    // The base class goes first so that the scroll area has settled into its new size before the
    // chart is fitted to it.
    QScrollArea::resizeEvent(event);
    fitChart();
}

// ---------------------------------------------------------------- refreshes

KDChartBridge* QueryBarChart(Query* query)
{
    // Uses find rather than the index operator so that asking about an unknown query does not add
    // an entry. Null can mean no entry or a destroyed widget.
    auto it = Charts().find(query);
    return it == Charts().end() ? nullptr : it->second.data();
}

// Replaces any earlier chart of the query. Passing null keeps the entry but makes QueryBarChart
// answer null, which stops the refreshes.
void SetQueryBarChart(Query* query, KDChartBridge* chart) { Charts()[query] = chart; }

void RefreshBarChart(Query* query, const QString& fieldName)
{
    KDChartBridge* chart = QueryBarChart(query);
    // A chart that is not visible is left alone, together with the stored values of its rows.
    // RefreshBarChartIfChanged therefore still finds the difference the next time it is called.
    if (!chart || !chart->isVisible())
        return;
    chart->setQuery(query);
    // A null name keeps the current one; an empty but non-null name would replace it.
    if (!fieldName.isNull())
        chart->setFieldName(fieldName);
    chart->rebuild();
    chart->update();
}

void RefreshBarChartIfChanged(Query* query)
{
    KDChartBridge* chart = QueryBarChart(query);
    const std::vector<QueryRow> rows = RowsOf(query);
    if (!chart || rows.empty())
        return;
    // The value must be derived exactly as in periodSamples, including the 0 for an unreadable
    // cell; otherwise an unchanged row would look changed and the chart would be rebuilt on every
    // walk.
    const int charted = ChartedCell(rows.front(), chart->chartFieldIndex());
    for (const QueryRow& r : rows) {
        double v = 0;
        if (charted < 0 || charted >= r.count || !ReadCellNumber(&r.cells[charted], &v))
            v = 0;
        const double drawn = reinterpret_cast<QueryNatural*>(r.row)->chartValue;
        // One changed row is enough, since a refresh rebuilds the whole chart and stores all
        // values again. NaN compares unequal even to itself, so it is named here as a reason to
        // refresh.
        if (std::isnan(v) || std::isnan(drawn) || v != drawn) {
            RefreshBarChart(query);
            return;
        }
    }
    // A bound moved alone still changes the bar's colour and its marks.
    if (chart->boundsDifferFromDrawn())
        RefreshBarChart(query);
}

void RegisterBarCharts()
{
    // The lambda fills in the default field name: a default argument is not part of a function's
    // type, so the two-parameter function cannot be assigned to this hook directly.
    QueryHooks().refreshBarChart = [](Query* query) { RefreshBarChart(query); };
    QueryHooks().refreshBarChartIfChanged = RefreshBarChartIfChanged;
}

// ---------------------------------------------------------------- window

namespace {

// Null until SetBarChartQueryBuilder provides one; OpenBarChartQuery opens nothing without it.
BarChartQueryBuilder g_builder = nullptr;

// The base part's cells as one record for the object's grid.
QueryCell* BaseCells(QueryMulti* query, int32_t* count)
{
    *count = 0;
    return query && query->baseQuery ? QueryCells(query->baseQuery, count) : nullptr;
}

QString FieldEntryText(const FieldDesc* field)
{
    // The label is flattened before it is translated, so the translation is looked up under the
    // one-line text: "Cost in\nCurrency" is searched as "Cost in Currency".
    QString text = QString::fromUtf8(field->label ? field->label : "");
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QueryMultiBarchartDialog::tr(text.simplified().toUtf8().constData());
}

} // namespace

QueryMultiBarchartDialog::QueryMultiBarchartDialog(QueryMulti* query, QWidget* parent, const char* name,
                                                   const QString& typeName)
    : QueryDialog(&query->base.base, parent, name, typeName)
{
    // The order of construction matters: the grid and the chart are added to rows that must
    // already exist, and the combo sets the query's chart field index to 0, the index with which
    // buildChart starts. The query must not be null, as its base is taken in the initialiser.
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(11, 11, 11, 11);
    outer_->setSpacing(6);
    topRow_ = new QHBoxLayout();
    topRow_->setSpacing(6);
    topRow_->setAlignment(Qt::AlignLeft);
    topRow_->addWidget(new QLabel(tr("Display Field:"), this));
    fieldCombo_ = createFieldCombo();
    topRow_->addWidget(fieldCombo_);
    auto* zoomLabel = new QLabel(tr("&Zoom factor:"), this);
    topRow_->addWidget(zoomLabel);
    zoomSpin_ = new QSpinBox(this);
    zoomSpin_->setRange(10, 1000);
    zoomSpin_->setSingleStep(10);
    zoomSpin_->setValue(100);
    zoomSpin_->setSuffix(QStringLiteral("%"));
    zoomLabel->setBuddy(zoomSpin_);
    topRow_->addWidget(zoomSpin_);
    // Connected after the initial setValue: setZoom uses chartView_, which buildChart creates
    // further down.
    connect(zoomSpin_, qOverload<int>(&QSpinBox::valueChanged), this, &QueryMultiBarchartDialog::setZoom);
    outer_->addLayout(topRow_);
    gridRow_ = new QHBoxLayout();
    outer_->addLayout(gridRow_);
    buildBaseGrid();
    chartRow_ = new QHBoxLayout();
    outer_->addLayout(chartRow_, 2);
    buildChart();
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QWidget::close);
    buttons->addWidget(ok);
    outer_->addLayout(buttons);
}

// Adds entries with the same filter and order as ChartedCell, so an entry's index is directly the
// chart field index. Changing one side without the other would chart a different field from the
// one named.
QComboBox* QueryMultiBarchartDialog::createFieldCombo()
{
    auto* combo = new QComboBox(this);
    const std::vector<QueryRow> rows = RowsOf(query_);
    if (!rows.empty())
        for (int i : ShownCells(rows.front()))
            if (IsNumericFieldType(static_cast<uint32_t>(rows.front().cells[i].field->type)))
                combo->addItem(FieldEntryText(rows.front().cells[i].field));
    // The activated signal comes from a choice by the user, not from setCurrentIndex, so rebuild
    // has to call the slot itself.
    connect(combo, qOverload<int>(&QComboBox::activated), this, &QueryMultiBarchartDialog::slotChangeQueryField);
    if (query_)
        reinterpret_cast<QueryTable*>(query_)->chartFieldIndex = 0;
    return combo;
}

void QueryMultiBarchartDialog::buildBaseGrid()
{
    int32_t count = 0;
    QueryCell* cells = BaseCells(reinterpret_cast<QueryMulti*>(query_), &count);
    // The query's base part appears as a single record. Without base cells there is no grid, and
    // the row above the chart stays empty.
    baseGrid_ = cells ? BuildObjectRowsMatrix(this, &cells, 1, count, true) : nullptr;
    if (baseGrid_) {
        if (auto* multi = reinterpret_cast<QueryMulti*>(query_))
            multi->rowsGrid = baseGrid_;
        fitToGrid(baseGrid_);
        gridRows_ = 1;
        gridRow_->addWidget(baseGrid_);
        baseGrid_->show();
    }
}

void QueryMultiBarchartDialog::buildChart()
{
    chartView_ = new KDChartScrollView(this);
    chartRow_->addWidget(chartView_);
    chart_ = new KDChartBridge(query_, chartView_->viewport());
    // The index is set before rebuild because the samples are read through it.
    chart_->setChartFieldIndex(0);
    chart_->rebuild();
    chartView_->setWidget(chart_);
    chartView_->setChart(chart_);
    // Registered under the query so that the refresh hooks reach this widget. After a rebuild of
    // the dialog this replaces the previous chart's entry.
    SetQueryBarChart(query_, chart_);
    // The minimum is a quarter of the screen's width and a third of its height: 1920 by 1080
    // available pixels give 480 by 360. Without a screen, 1280 by 800 is assumed.
    const QSize screen = this->screen() ? this->screen()->availableGeometry().size() : QSize(1280, 800);
    const QSize minimum(screen.width() / 4, screen.height() / 3);
    chart_->setMinimumSize(minimum);
    chartView_->setMinimumSize(minimum);
    chart_->resize(minimum);
    chartView_->viewport()->resize(minimum);
    chartView_->show();
}

void QueryMultiBarchartDialog::slotChangeQueryField(int index)
{
    // Choosing the charted field again does nothing. Otherwise the index goes to both the query
    // and the chart, and the entry's text goes along as the field name, which decides the number
    // of digits.
    if (!query_ || !chart_ || chart_->chartFieldIndex() == index)
        return;
    reinterpret_cast<QueryTable*>(query_)->chartFieldIndex = index;
    chart_->setChartFieldIndex(index);
    RefreshBarChart(query_, fieldCombo_->currentText());
}

void QueryMultiBarchartDialog::setZoom(int percent)
{
    // The spin box counts in percent, so 150 becomes a factor of 1.5; dividing by 100.0 keeps the
    // fraction.
    chartView_->zoom = percent / 100.0;
    chartView_->fitChart();
}

void QueryMultiBarchartDialog::rebuild()
{
    // Rebuilds the field list, grid and chart after the set of shown fields has changed. The new
    // combo goes in at position 1, directly behind the "Display Field:" label.
    fieldCombo_->close();
    fieldCombo_ = createFieldCombo();
    fieldCombo_->show();
    topRow_->insertWidget(1, fieldCombo_);
    // The show/hide choice may have shown Currency and Risk Strategy again for a class without them.
    auto* multi = reinterpret_cast<QueryMulti*>(query_);
    int32_t count = 0;
    QueryCell* cells = BaseCells(multi, &count);
    const LoadSave* object = cells ? reinterpret_cast<QueryNatural*>(multi->baseQuery)->queryObject : nullptr;
    hideMissingFields(cells, count, object ? object->classId : 0);
    if (baseGrid_) {
        baseGrid_->close();
        baseGrid_ = nullptr;
    }
    buildBaseGrid();
    query_->grid = nullptr;
    // The old chart still counts in the old field list: chart the new list's first entry.
    fieldCombo_->setCurrentIndex(0);
    slotChangeQueryField(0);
    chartView_->close();
    buildChart();
}

void QueryMultiBarchartDialog::releaseQuery()
{
    if (query_ == nullptr)
        return;
    // The member is cleared before anything else, so a second call, even one made during the steps
    // below, returns at once.
    Query* q = query_;
    query_ = nullptr;
    if (baseGrid_) {
        // The running edit ends while the grid still has its cells. Painting is suspended before
        // the cells are released, so that no paint runs on a grid without them.
        baseGrid_->endCurrentEdit();
        baseGrid_->setPaintingSuspended(true);
        baseGrid_->releaseCells();
    }
    // Registry, chart and the query's pointers back to this window are all detached before
    // CloseQuery, so that closing does not reach these widgets through the query.
    SetQueryBarChart(q, nullptr);
    if (chart_)
        chart_->setQuery(nullptr);
    q->window = nullptr;
    q->grid = nullptr;
    reinterpret_cast<QueryMulti*>(q)->rowsGrid = nullptr;
    CloseQuery(q);
}

// ---------------------------------------------------------------- openers and commands

void SetBarChartQueryBuilder(BarChartQueryBuilder builder)
{
    g_builder = builder;
    using W = QORBQtMainWindow;
    // A null builder empties the four menu entries again, so they do nothing instead of starting
    // an opener that cannot build a query.
    if (!builder) {
        for (WindowSlot slot : {&W::slotQueryMultiBarMenu, &W::slotQueryMultiBarchartSelectedArcs,
                                &W::slotQueryMultiBarchartSelectedNodes, &W::slotQueryMultiBarchartSelectedArcsNodes})
            SetWindowSlotBody(slot, {});
        return;
    }
    SetWindowSlotBody(&W::slotQueryMultiBarchartSelectedNodes, [](W*, QAction*) { OpenBarChartQueryOnSelectedNodes(0); });
    SetWindowSlotBody(&W::slotQueryMultiBarMenu, [](W*, QAction* entry) {
        // The menu entry carries a class id as its data, which limits the selection to nodes of
        // that class; 0 takes all selected nodes.
        if (entry)
            OpenBarChartQueryOnSelectedNodes(entry->data().toInt());
    });
    SetWindowSlotBody(&W::slotQueryMultiBarchartSelectedArcs, [](W*, QAction*) { OpenBarChartQueryOnSelectedArcs(); });
    SetWindowSlotBody(&W::slotQueryMultiBarchartSelectedArcsNodes, [](W*, QAction*) { OpenBarChartQueriesOnSelection(); });
}

QueryMulti* OpenBarChartQuery(LoadSave* object, int x, int y)
{
    Root* root = CurrentModelRoot();
    if (!root || !object || !g_builder)
        return nullptr;
    // A Process node has no data of its own to chart; the list opener tells the user once.
    if (object->classId == ClassProcess)
        return nullptr;
    // An object whose bar chart is already open gets that query back. Its window is not moved, and
    // x and y go unused; the list opener raises it.
    for (LoadSave* q = reinterpret_cast<LoadSave*>(root->queryFirst); q; q = NextRow(q))
        if (q->classId == ClassQueryMulti && reinterpret_cast<QueryMulti*>(q)->barChart && GetQuery(q, object))
            return reinterpret_cast<QueryMulti*>(q);
    if (ObjDerivesFrom(object, ClassElement))
        reinterpret_cast<Element*>(object)->flags &= ~ObjFlagShownInQuery;
    QueryMulti* query = g_builder(object);
    if (!query)
        return nullptr;
    query->barChart = 1;
    // Gives the rows a starting value before the window is made. The dialog's constructor builds
    // the chart, and at the all-periods level that build overwrites it with the values drawn.
    for (LoadSave* r = query->base.rowHead; r; r = NextRow(r))
        if (r->classId == ClassQueryNatural || r->classId == ClassQuerySingle)
            reinterpret_cast<QueryNatural*>(r)->chartValue = 1e20;
    RegisterBarChartRows(query);
    query->base.base.x = x;
    query->base.base.y = y;
    const char* className = LSTable()[object->classId].name;
    auto* window = new QueryMultiBarchartDialog(query, MainWindow(), "queryShellUI",
                                                QueryDialog::tr(className ? className : ""));
    query->base.base.window = window;
    window->setWindowTitle(QueryMultiBarchartDialog::tr("%1 Multi - Period Bar Chart").arg(QueryMultiBarchartDialog::tr(className ? className : "")));
    window->move(x, y);
    window->show();
    // The query joins the model's open queries after its window has been set and shown.
    LinkOpenQuery(root, &query->base.base);
    SetDocumentModified(true);
    return query;
}

void OpenBarChartQueries(const QueryObjectList& list)
{
    // The nodes keep the order they were given in; the last one opens first and lies lowest.
    bool processTold = false;
    auto openAll = [&processTold](const std::vector<LoadSave*>& objects) {
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
            // Reaching the limit ends the whole run: the false returned here also keeps the arcs
            // from being opened.
            if (CheckQueryLimit())
                return false;
            const QPoint at = NextQueryCascadePosition();
            if ((*it)->classId == ClassProcess) {
                if (!processTold) {
                    processTold = true;
                    ShowInformationBox(MainWindow(), QueryMultiBarchartDialog::tr("Display Bar Chart"),
                                       QueryMultiBarchartDialog::tr(
                                           "Bar chart is not applicable for process nodes because there is no data."),
                                       QueryMultiBarchartDialog::tr("OK"), QString(), QString(), 1);
                }
            } else if (QueryMulti* q = OpenBarChartQuery(*it, at.x(), at.y())) {
                // The result may be a query that was open before, so its window is brought to the
                // front here.
                if (auto* window = static_cast<QWidget*>(q->base.base.window)) {
                    window->raise();
                    window->activateWindow();
                }
            }
            if (GDisplayWidget* display = DisplayWidget())
                display->repaintUnlessSuspended();
        }
        return true;
    };
    if (openAll(list.nodes))
        openAll(list.arcs);
}

namespace {

Graph* ShownGraph()
{
    // The graph on display comes first, then the model's top graph. Null means that there is no
    // model either, and the callers then collect nothing.
    if (GDisplayWidget* display = DisplayWidget())
        if (Graph* graph = display->graph())
            return graph;
    Root* root = CurrentModelRoot();
    return root ? root->topGraph : nullptr;
}

std::vector<LoadSave*> SelectedNodesOfClass(int classId)
{
    // The collected list is shared, so leftovers from an earlier collection must go first. It is
    // chained through the elements' scratch fields and is copied into a vector right away.
    ClearCollectedNodeList();
    if (Graph* graph = ShownGraph())
        for (Node* n = graph->firstNode; n; n = reinterpret_cast<Node*>(n->base.base.next))
            if (n->base.flags & ObjFlagSelected)
                CollectNodeWithMembers(nullptr, n);
    // The collected list runs newest first.
    std::vector<LoadSave*> nodes;
    // Inserting at the front undoes the newest-first order: nodes collected as A, B, C are chained
    // C, B, A and end up as A, B, C.
    for (Node* n = CollectedNodeList(); n; n = reinterpret_cast<Node*>(n->base.scratch))
        nodes.insert(nodes.begin(), reinterpret_cast<LoadSave*>(n));
    // Both 0 and -1 mean no class filter. With a filter the copy runs backwards, so A, B, C of the
    // wanted class are returned as C, B, A.
    if (classId == 0 || classId == -1)
        return nodes;
    std::vector<LoadSave*> kept;
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
        if ((*it)->classId == classId)
            kept.push_back(*it);
    return kept;
}

int CollectArcWithSelectedBucket(void* context, void* object)
{
    auto* arc = static_cast<Arc*>(object);
    // One selected bucket is enough, and the break keeps an arc with several of them from being
    // listed more than once.
    for (Bucket* b = arc->firstBucket; b; b = reinterpret_cast<Bucket*>(b->base.base.next))
        if (b->base.flags & ObjFlagSelected) {
            static_cast<std::vector<LoadSave*>*>(context)->push_back(reinterpret_cast<LoadSave*>(arc));
            break;
        }
    return 0;
}

std::vector<LoadSave*> ArcsWithSelectedBucket()
{
    std::vector<LoadSave*> arcs;
    if (Graph* graph = ShownGraph())
        ForEachArc(graph, CollectArcWithSelectedBucket, &arcs);
    return arcs;
}

} // namespace

void OpenBarChartQueryOnSelectedNodes(int classId)
{
    QueryObjectList request;
    request.nodes = SelectedNodesOfClass(classId);
    OpenBarChartQueries(request);
}

void OpenBarChartQueryOnSelectedArcs()
{
    QueryObjectList request;
    request.arcs = ArcsWithSelectedBucket();
    OpenBarChartQueries(request);
}

void OpenBarChartQueriesOnSelection()
{
    // Nodes come before arcs. OpenBarChartQueries does not report whether it stopped at the query
    // limit, so the limit is asked for again before the arcs are tried.
    OpenBarChartQueryOnSelectedNodes(0);
    if (!IsQueryLimitReached())
        OpenBarChartQueryOnSelectedArcs();
}
