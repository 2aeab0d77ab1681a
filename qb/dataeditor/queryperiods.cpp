// Periods, links and visibility of the open queries.
#include "dataeditor/queryperiods.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>

#include <vector>

#include "console/hooks.h"
#include "console/log.h"
#include "dataeditor/cellvalues.h"
#include "dataeditor/matrixtable.h"
#include "kernel/periodnames.h"
#include "dataeditor/querytabs.h"
#include "dataeditor/querywindows.h"
#include "groups/periodgroups.h"
#include "groups/periodvalues.h"
#include "kernel/classids.h"
#include "kernel/computed.h"
#include "kernel/fields.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/periods.h"
#include "kernel/queries.h"
#include "kernel/uom.h"
#include "shell/gui/mainwindow.h"

namespace {

// Switches the open query windows between periods, period groups and links by pointing the cells
// of existing rows at other bucket records. A tab click arrives through a callback, which stores
// the chosen index in the query record, refreshes tabs, combo and title, and redraws the moved
// cells in their grid. At a period-group level the group's values are then filled in over the
// bucket's. The multi-period rebuilds take another path: they release the grid's cells, remove the
// rows and build new ones. Both paths find the open queries through the list that starts at the
// model root's queryFirst.
Root* PeriodsRootNow() { return CurrentModelRoot(); }
LoadSave* PeriodsHdr(void* p) { return static_cast<LoadSave*>(p); }
// The cast relies on every query record beginning with a Link, so one helper walks rows and open
// queries alike.
LoadSave* PeriodsNextOf(LoadSave* q) { return reinterpret_cast<Link*>(q)->next; }
QueryNatural* PeriodsNatural(LoadSave* q) { return reinterpret_cast<QueryNatural*>(q); }
Bucket* NextBucket(Bucket* b) { return b ? reinterpret_cast<Bucket*>(b->base.base.next) : nullptr; }
Period* NextPeriod(Period* p) { return p ? reinterpret_cast<Period*>(p->base.base.base.next) : nullptr; }

// The bucket list holds the address of the owner's head pointer, hence the extra dereference. Null
// means no owner, no bucket list or an empty one.
Bucket* FirstBucketOf(LoadSave* owner) {
    BucketList list{};
    return owner && GetBucketList(owner, &list) ? *list.first : nullptr;
}
Bucket* CurrentBucketOf(LoadSave* owner) {
    BucketList list{};
    return owner && GetBucketList(owner, &list) ? *list.current : nullptr;
}

// A row's cells start with one for each field of its object's class, and the bucket cells follow.
// With 12 class fields and 20 cells, the bucket part is cells 12 to 19. Without an object the
// result is cellCount, so loops over the bucket part do nothing.
int32_t FirstBucketCell(const QueryNatural* q) {
    return q->queryObject ? static_cast<int32_t>(ClassFieldTable(q->queryObject->classId).count) : q->cellCount;
}

// Redraws a cell's grid item from the model (whatever the display does).
void RefreshGridCell(QueryCell* cell) {
    MatrixTableWidget* grid = MatrixTableWidget::live(cell->cellGrid);
    int row = -1, column = -1;
    // The grid is searched for the cell's position on each call; a cell it does not hold is
    // skipped.
    if (grid != nullptr && grid->findCellPosition(&row, &column, cell)) RefreshCellItem(grid, cell, row, column);
}

// Points the bucket part of a row (or base part) at the owner's bucket at the position.
void PointRowAtPeriod(QueryNatural* row, int position) {
    LoadSave* owner = row->queryObject;
    // A negative position stands for the owner's current bucket. If no bucket is found, the row
    // keeps the cells it had.
    Bucket* bucket = position < 0 ? CurrentBucketOf(owner) : OwnerBucketAt(owner, position);
    if (bucket == nullptr) return;
    for (int32_t i = FirstBucketCell(row); i < row->cellCount; ++i) {
        // A field made for this one cell is not a plain bucket field, so its cell keeps its
        // object.
        if (row->cells[i].field != nullptr && IsCellFieldMadeForCell(&row->cells[i])) continue;
        row->cells[i].cellObject = bucket;
        RefreshGridCell(&row->cells[i]);
    }
}

// The group's values into the row's grid cells; with only set, into that one cell.
void FillGroupValues(QueryNatural* row, const QString& group, const QueryCell* only = nullptr) {
    if (group.isEmpty() || row->queryObject == nullptr) return;
    std::vector<QueryGroupColumn> columns;
    const int32_t first = FirstBucketCell(row);
    // Guards the index in the next line: a row without bucket cells, or without an object, has no
    // cell at this position.
    if (first >= row->cellCount) return;
    auto* bucket = static_cast<LoadSave*>(row->cells[first].cellObject);
    // Every cell of the row, in row order: the group values go to the columns after the object's own
    // fields, which are counted off the front (a cell in no grid gets nothing).
    for (int32_t i = 0; i < row->cellCount; ++i) {
        QueryCell* cell = &row->cells[i];
        // With only set, the other cells still take their place in the list but carry a null grid.
        // For cell 14 of 20, the list has 20 entries and at most entry 14 has a grid, so the
        // column count stays right while one cell is written.
        columns.push_back({cell, only == nullptr || only == cell ? MatrixTableWidget::live(cell->cellGrid) : nullptr});
    }
    if (bucket != nullptr) fillQueryGroupValues(row->queryObject, columns, group, bucket->classId);
}

QString PeriodNameAt(int index) {
    // The sign is tested before the cast, because -1 as uint32_t would become 4294967295.
    Period* p = index >= 0 ? GetPeriodAt(static_cast<uint32_t>(index)) : nullptr;
    return p && p->name ? QString::fromUtf8(p->name) : QString();
}

QString CurrentPeriodName() {
    Root* root = PeriodsRootNow();
    return root && root->currentPeriod && root->currentPeriod->name ? QString::fromUtf8(root->currentPeriod->name)
                                                                     : QString();
}

QWidget* WindowWidget(Query* query) { return QueryDialog::ofQuery(query); }

// The pointers are copied into a vector so that a caller can close a query inside its loop without
// losing its place in the linked list.
std::vector<Query*> OpenQueries() {
    std::vector<Query*> list;
    Root* root = PeriodsRootNow();
    for (LoadSave* q = root ? PeriodsHdr(root->queryFirst) : nullptr; q; q = PeriodsNextOf(q)) list.push_back(reinterpret_cast<Query*>(q));
    return list;
}

// Compares addresses against a fresh walk of the list and does not read through the pointer it is
// given, so it can be asked about a query that has been closed.
bool StillOpen(Query* query) {
    for (Query* q : OpenQueries())
        if (q == query) return true;
    return false;
}

void RepaintMainWindow() {
    // update() only schedules the repaint, so several calls in one loop are merged by Qt into few
    // paint events.
    if (QWidget* main = MainWindow()) main->update();
}

}  // namespace

// The match is by name. Without a current period the name looked for is empty.
bool IsCurrentPeriodActive() {
    return PeriodGroupManager::instance()->activePeriodNames().contains(CurrentPeriodName());
}

QString GetPeriodGroupNameAt(int index) {
    PeriodGroupManager* groups = PeriodGroupManager::instance();
    if (groups == nullptr) return QString();
    // A query that follows the current period has index -1, which has no group of its own and
    // falls back to group 0.
    return groups->periodTabName(index < 0 ? 0 : index);
}

// The index has two meanings: at level "All" it is a period position, with -1 for the current
// period, and at a group level it is the number of a group tab. The record is updated first, then
// tabs and combo, then the cells, then the title.
void SetTableQueryPeriod(Query* query, int index) {
    if (query == nullptr) return;
    const int32_t kind = query->base.base.classId;
    // Only these two classes may be viewed as a QueryTable below; other queries leave here
    // untouched.
    if (kind != ClassQueryTable && kind != ClassQueryProcess) return;
    Root* root = PeriodsRootNow();
    const bool allLevel = IsAllPeriodLevel();
    // A combo entry with no period in use behind it names no bucket: nothing changes.
    if (root == nullptr || (allLevel && index >= static_cast<int>(root->periodCount))) return;
    const bool currentActive = allLevel && IsCurrentPeriodActive();
    // A switch from outside the window (the main window's period tab) leaves its editor open.
    if (QueryDialog* window = QueryDialog::ofQuery(query)) window->endGridEdits();
    auto* table = reinterpret_cast<QueryTable*>(query);
    // Must be stored before the tabs refresh, because they ask periodTabCurrent, which reads this
    // field.
    table->periodIndex = index;
    if (auto* tabs = static_cast<QtTAVTabBar*>(table->periodTabs)) tabs->refresh();
    int position = index;
    QString group;
    if (allLevel) {
        if (auto* combo = static_cast<QComboBox*>(table->periodCombo)) {
            int entry;
            if (index < 1) {
                // When the current period is active, the combo has an extra first entry for it, so
                // -1 selects entry 0 and position 0 selects entry 1. Otherwise position 0 is entry
                // 0, and -1 clears the selection.
                entry = currentActive ? index + 1 : index;
            } else {
                const QStringList active = PeriodGroupManager::instance()->activePeriodNames();
                int p = static_cast<int>(active.indexOf(PeriodNameAt(index)));
                if (p < 0) p = static_cast<int>(active.size());
                // Translates a position among all periods into one among the active ones. With
                // Jan, Mar and Apr active, Mar has p = 1 and selects entry 2 when the current
                // period is active, else entry 1. A period that is not active gets the number just
                // past the last active name.
                entry = p + 1 - (currentActive ? 0 : 1);
            }
            combo->setCurrentIndex(entry);
        }
    } else {
        group = GetPeriodGroupNameAt(index);
        QList<int> indexes;
        PeriodGroupManager::instance()->periodIndexes(group, indexes);
        // The rows are pointed at the bucket of the group's last period. For a group of positions
        // 3, 4 and 5 that is 5; an empty group uses position 0.
        position = indexes.isEmpty() ? 0 : indexes.last();
    }
    // A process query also shows its node's own cells through the base query, which is not in the
    // row list and has to be moved separately.
    if (kind == ClassQueryProcess)
        if (LoadSave* base = reinterpret_cast<QueryMulti*>(query)->baseQuery) PointRowAtPeriod(PeriodsNatural(base), position);
    for (LoadSave* row = table->rowHead; row; row = PeriodsNextOf(row)) {
        // This comes before the group values: it redraws each moved cell from its bucket, which
        // would overwrite them, and FillGroupValues takes the bucket class from the first bucket
        // cell.
        PointRowAtPeriod(PeriodsNatural(row), position);
        if (!allLevel) FillGroupValues(PeriodsNatural(row), group);
    }
    if (QWidget* window = WindowWidget(query)) {
        QString title = window->windowTitle();
        // Replaces what follows the last bar: "Coal | Jan" is cut to "Coal " and becomes "Coal |
        // Feb". A title without a bar gets one appended.
        const int bar = static_cast<int>(title.lastIndexOf(QLatin1Char('|')));
        title = bar >= 0 ? title.left(bar) + QStringLiteral("| ") : title + QStringLiteral(" | ");
        title += !allLevel ? group : position < 0 ? CurrentPeriodName() : PeriodNameAt(position);
        window->setWindowTitle(title);
    }
}

// Finds the row that owns the cell by way of the grid's window and its query, then fills the group
// value into that cell alone. At level "All" the bucket's own value is the right one, so nothing
// is done.
void RefreshCellGroupValue(MatrixTableWidget* grid, const QueryCell* cell) {
    if (grid == nullptr || cell == nullptr || IsAllPeriodLevel()) return;
    auto* window = dynamic_cast<QueryPeriodDialog*>(grid->window());
    Query* query = window != nullptr ? window->query() : nullptr;
    // The query must still lead back to this same window before its record is read.
    if (query == nullptr || QueryDialog::ofQuery(query) != window) return;
    auto* table = reinterpret_cast<QueryTable*>(query);
    // Only the rows take the group's values; a process node's own bucket shows the group's last period.
    for (LoadSave* r = table->rowHead; r; r = PeriodsNextOf(r)) {
        QueryNatural* row = PeriodsNatural(r);
        // The cells of a row lie in one array, so an address inside its bounds identifies the row.
        if (cell < row->cells || cell >= row->cells + row->cellCount) continue;
        FillGroupValues(row, GetPeriodGroupNameAt(table->periodIndex), cell);
        return;
    }
}

int32_t periodTabCount(void*) {
    Root* root = PeriodsRootNow();
    return root ? static_cast<int32_t>(root->periodCount) : 0;
}

// Turns the stored -1 into a real position by asking the first row's object for its current
// bucket. A query without rows, or an object without a current bucket, reports 0.
int32_t periodTabCurrent(void* context) {
    auto* table = static_cast<QueryTable*>(context);
    if (table->periodIndex != -1) return table->periodIndex;
    if (table->rowHead == nullptr) return 0;
    Bucket* current = CurrentBucketOf(PeriodsNatural(table->rowHead)->queryObject);
    return current ? static_cast<int32_t>(GetBucketIndex(current)) : 0;
}

std::string periodTabName(void*, int32_t index) { return PeriodNameAt(index).toStdString(); }

std::vector<std::string> periodTabNames(void*) {
    std::vector<std::string> names;
    Root* root = PeriodsRootNow();
    if (root == nullptr) return names;
    // As PeriodNameAt: the positions before the period count.
    uint32_t k = 0;
    for (Period* p = root->firstPeriod; p != nullptr && k < root->periodCount; p = NextPeriod(p), ++k)
        names.push_back(p->name ? QString::fromUtf8(p->name).toStdString() : std::string());
    return names;
}

void periodTabSelect(void* context, int32_t index) {
    auto* query = static_cast<Query*>(context);
    // The edit ends while the cells still point at the old period's bucket; SetTableQueryPeriod
    // moves them afterwards.
    if (auto* grid = static_cast<MatrixTableWidget*>(query->grid)) grid->endCurrentEdit();
    SetTableQueryPeriod(query, index);
}

int32_t linkTabCount(void* context) { return static_cast<QueryMultiPeriodMultiCommodity*>(context)->linkCount; }
int32_t linkTabCurrent(void* context) { return static_cast<QueryMultiPeriodMultiCommodity*>(context)->currentLink; }

std::string linkTabName(void* context, int32_t index) {
    auto* q = static_cast<QueryMultiPeriodMultiCommodity*>(context);
    // The range is tested before links is indexed, and a link with nothing attached is named "".
    if (index < 0 || index >= q->linkCount || q->links[index]->attach == nullptr) return {};
    const char* name = q->links[index]->attach->name;
    return name ? name : "";
}

void linkTabSelect(void* context, int32_t index) {
    SelectQueryLink(static_cast<QueryMultiPeriodMultiCommodity*>(context), index);
}

// Selects the unit stored on the link for a PA link and the node's unit for other links. An index
// outside the links leaves the single entry "Default_UOM".
void FillUnitCombo(QueryMultiPeriodMultiCommodity* query, int index) {
    auto* combo = static_cast<QComboBox*>(query ? query->unitCombo : nullptr);
    if (combo == nullptr) return;
    AttachLink* link = index >= 0 && index < query->linkCount ? query->links[index] : nullptr;
    Commodity* commodity = link && link->attach ? link->attach->commodity : nullptr;
    QStringList names;
    if (link == nullptr) {
        names << QStringLiteral("Default_UOM");
    } else {
        for (const std::string& n : UOMManager::instance()->commodityUomNames(commodity, true))
            names << QString::fromStdString(n);
    }
    combo->clear();
    combo->addItems(names);
    const bool paLink = link != nullptr && link->base.base.classId == ClassPALink;
    LoadSave* nodeObject = PeriodsNatural(query->baseQuery)->queryObject;
    const char* unit = paLink ? reinterpret_cast<PALink*>(link)->uom
                               : (nodeObject ? reinterpret_cast<Node*>(nodeObject)->uom : nullptr);
    // A missing unit and one that is not in the list both give -1 and so fall through to the first
    // entry.
    const int at = unit ? static_cast<int>(names.indexOf(QString::fromUtf8(unit))) : -1;
    if (at >= 0) {
        combo->setCurrentIndex(at);
        return;
    }
    combo->setCurrentIndex(0);
    // Filling the combo can change the model here: a PA link whose unit is missing or not offered
    // is given its commodity's base unit.
    if (paLink && commodity != nullptr)
        LSSetString(&reinterpret_cast<PALink*>(link)->uom, UOMManager::instance()->baseUom(commodity).c_str());
}

// Keeps the rows and exchanges the buckets behind them for those of the chosen link. An index out
// of range returns before anything has changed.
void SelectQueryLink(QueryMultiPeriodMultiCommodity* query, int index) {
    if (query == nullptr || index < 0 || index >= query->linkCount) return;
    // A click on a link tab leaves the grid's editor open: its text is the shown link's.
    if (QueryDialog* window = QueryDialog::ofQuery(&query->base)) window->endGridEdits();
    // Stored before the refresh below, since the tabs read it through linkTabCurrent.
    query->currentLink = index;
    if (auto* tabs = static_cast<QtTAVTabBar*>(query->linkTabs)) tabs->refresh();
    if (auto* combo = static_cast<QComboBox*>(query->linkCombo)) combo->setCurrentIndex(index);
    LoadSave* node = PeriodsNatural(query->baseQuery)->queryObject;
    if (node != nullptr && node->classId == ClassProcess) FillUnitCombo(query, index);
    AttachLink* link = query->links[index];
    Root* root = PeriodsRootNow();
    Bucket* bucket = FirstBucketOf(&link->base.base);
    Period* period = root ? root->firstPeriod : nullptr;
    for (LoadSave* r = query->rowHead; r; r = PeriodsNextOf(r)) {
        // Buckets and periods advance together, so the bucket reached belongs to the period
        // reached, and each row takes the next selected period. With Jan and Mar selected out of
        // Jan, Feb and Mar, the first row gets bucket 0 and the second bucket 2.
        while (bucket != nullptr && !(period != nullptr && (period->base.base.flags & ObjFlagSelected))) {
            bucket = NextBucket(bucket);
            period = NextPeriod(period);
        }
        // Once the buckets run out, the remaining rows keep the cells they had.
        if (bucket == nullptr) break;
        QueryNatural* row = PeriodsNatural(r);
        for (int32_t i = FirstBucketCell(row); i < row->cellCount; ++i) {
            row->cells[i].cellObject = bucket;
            // The name field is updated after the cell has its new bucket and before the grid
            // redraws it.
            UpdateQueryCellNameField(&row->cells[i]);
            RefreshGridCell(&row->cells[i]);
        }
        bucket = NextBucket(bucket);
        period = NextPeriod(period);
    }
    if (QWidget* window = WindowWidget(&query->base)) {
        const char* className = node ? LSTable()[node->classId].name : "";
        const char* attach = link->attach && link->attach->name ? link->attach->name : "";
        // The two-argument arg() fills both places in one pass, so a "%1" inside a link's name is
        // left as it is.
        window->setWindowTitle(QDialog::tr("%1 Multi - Period: %2")
                                   .arg(QDialog::tr(className ? className : ""), QString::fromUtf8(attach)));
    }
}

void UpdateQueryPeriodTabs() {
    if (!IsAllPeriodLevel()) return;
    PeriodGroupManager* groups = PeriodGroupManager::instance();
    const QStringList active = groups->activePeriodNames();
    const QStringList all = groups->allPeriodNames();
    const bool currentActive = active.contains(CurrentPeriodName());
    // The position counts among all periods: with Jan, Feb and Mar in the model and Feb and Mar
    // active, it is 1. No active period, or a name not found, gives 0.
    const int firstActive = active.isEmpty() ? 0 : std::max<int>(0, static_cast<int>(all.indexOf(active.first())));
    for (Query* q : OpenQueries()) {
        const int32_t kind = q->base.base.classId;
        if (kind != ClassQueryTable && kind != ClassQueryProcess) continue;
        auto* window = dynamic_cast<QueryPeriodDialog*>(QueryDialog::ofQuery(q));
        // The combo gets its new entries first, because SetTableQueryPeriod then selects one by
        // its number.
        if (window != nullptr) window->refreshPeriodCombo();
        auto* table = reinterpret_cast<QueryTable*>(q);
        if (table->periodTabs != nullptr && table->periodCombo != nullptr) {
            if (currentActive) {
                SetTableQueryPeriod(q, -1);
            } else {
                // SetTableQueryPeriod returns early for a position past the period count, such as
                // 0 in a model without periods. Setting the index here refreshes the tabs in that
                // case too.
                table->periodIndex = firstActive;
                static_cast<QtTAVTabBar*>(table->periodTabs)->refresh();
                SetTableQueryPeriod(q, firstActive);
            }
        }
        RepaintMainWindow();
    }
}

// The rows grid lets go of the rows' cells before the query frees them: the grid lives on until the
// new one takes its place, and hiding it then moves the focus, which looks at its cells.
static void ReleaseRowsGrid(Query* query) {
    if (MatrixTableWidget* grid = MatrixTableWidget::live(query->grid)) grid->releaseCells();
}

void RebuildMultiQuery(QueryMulti* query) {
    if (query == nullptr) return;
    LoadSave* object = query->baseQuery ? PeriodsNatural(query->baseQuery)->queryObject : nullptr;
    // The order matters: the grid releases the cells, then the rows that own them are removed.
    ReleaseRowsGrid(&query->base.base);
    RemoveQueryRows(&query->base.base.base.base);
    // With no period shown the rows cannot come back: the window closes through its normal path,
    // which takes the query off the open list.
    if (object == nullptr || !HasShownBucket(object)) {
        CloseQuery(&query->base.base);
        return;
    }
    BuildMultiPeriodRows(object, query);
    // A bar chart has no rows grid to fill, so it ends here with its redraw and does not reach
    // setQuery.
    if (query->barChart) {
        // The new rows follow their records as the opener set them up: a change redraws the chart.
        RegisterBarChartRows(query);
        if (QueryHooks().refreshBarChart) QueryHooks().refreshBarChart(&query->base.base);
        return;
    }
    if (auto* window = dynamic_cast<QueryMultiDialog*>(QueryDialog::ofQuery(&query->base.base)))
        window->setQuery(query);
}

void RebuildMultiQueries() {
    // Without the hook, or without a display, there are no windows to bring up to date.
    if (QueryHooks().displayExists == nullptr || !QueryHooks().displayExists()) return;
    for (Query* q : OpenQueries())
        if (q->base.base.classId == ClassQueryMulti && StillOpen(q)) RebuildMultiQuery(reinterpret_cast<QueryMulti*>(q));
    // The list is taken afresh, as the first pass may have closed queries.
    for (Query* q : OpenQueries()) {
        if (q->base.base.classId != ClassQueryMultiPeriodMultiCommodity) continue;
        auto* mpmc = reinterpret_cast<QueryMultiPeriodMultiCommodity*>(q);
        auto* node = reinterpret_cast<Node*>(PeriodsNatural(mpmc->baseQuery)->queryObject);
        // Remembered before the rebuild, whose new rows start over at link 0.
        const int shownLink = mpmc->currentLink;
        ReleaseRowsGrid(q);
        RemoveQueryRows(PeriodsHdr(mpmc));
        BuildMultiCommodityRows(node, mpmc);
        if (auto* window = dynamic_cast<QueryMPMCDialog*>(QueryDialog::ofQuery(q))) {
            window->setQuery(mpmc);
            // The rows come back over the first link; the tabs, the combo and the title still name
            // the link the user chose, so its buckets take their place again.
            if (shownLink > 0) SelectQueryLink(mpmc, shownLink);
        }
    }
}

void RebuildAllQueryWindows() {
    // Gives up only if there is neither a display nor a main window; one of them is enough.
    if ((QueryHooks().displayExists == nullptr || !QueryHooks().displayExists()) && MainWindow() == nullptr) return;
    for (Query* q : OpenQueries()) {
        QueryDialog* window = QueryDialog::ofQuery(q);
        // No grid means the query is shown as a chart or has no table yet, so it is refreshed
        // through its window or the hook.
        if (q->grid == nullptr) {
            // A bar chart counts its field among the shown ones: its window rebuilds the field list
            // and the chart with them.
            const bool barChart = q->base.base.classId == ClassQueryMulti && reinterpret_cast<QueryMulti*>(q)->barChart;
            if (barChart && window) window->rebuild();
            else if (QueryHooks().refreshBarChart) QueryHooks().refreshBarChart(q);
            if (window) window->show();
            RepaintMainWindow();
            continue;
        }
        if (window == nullptr) continue;
        static_cast<QWidget*>(q->grid)->hide();
        window->rebuild();
        // The grid pointer is read again, since the rebuild may have put another widget in its
        // place.
        if (q->grid) static_cast<QWidget*>(q->grid)->show();
        RepaintMainWindow();
    }
}

// One list for the whole process, handed out by reference, so callers change the shared list
// itself.
QStringList& HiddenPeriodList() {
    static QStringList names;
    return names;
}

void RenameHiddenPeriod(const char* oldName, const char* newName) {
    const QString old = QString::fromUtf8(oldName != nullptr ? oldName : "");
    // Every matching entry is renamed. A null name counts as empty text on either side.
    for (QString& name : HiddenPeriodList())
        if (name == old) name = QString::fromUtf8(newName != nullptr ? newName : "");
}

void PruneHiddenPeriodList() {
    QStringList& names = HiddenPeriodList();
    QStringList kept;
    // The index is built once for the whole pass, before the names are looked up.
    const PeriodNameIndex periods;
    for (const QString& name : names) {
        const QByteArray utf8 = name.toUtf8();
        if (Period* p = periods.find(utf8.constData())) {
            // Only sets the flag; periods that are not in the list keep the value they have.
            p->ignore = 1;
            kept << name;
        }
    }
    names = kept;
}
