// The query windows and their openers.
#include "dataeditor/querywindows.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSizeGrip>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cstring>

#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/log.h"
#include "console/messages.h"
#include "dataeditor/matrices.h"
#include "dataeditor/queryperiods.h"
#include "dataeditor/querytabs.h"
#include "display/gdisplay.h"
#include "display/map/mapwidget.h"
#include "groups/periodgroups.h"
#include "kernel/classids.h"
#include "kernel/fields.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/periods.h"
#include "kernel/queries.h"
#include "kernel/uom.h"
#include "kernel/views.h"
#include "match/editmgt.h"
#include "shell/gui/mainwindow.h"

namespace {

// Shared by the openers that place new windows, so consecutive windows step down and right instead
// of covering each other. NextQueryCascadePosition() advances it and ResetQueryCascade() sets it.
int g_cascadeOffset = 0;

Root* RootNow() { return CurrentModelRoot(); }

// The class id is used directly as an index into LSTable(), so it must be a valid one. The name is
// looked up for translation in the QDialog context; a table entry without a name gives an empty
// string.
QString ClassNameOf(const LoadSave* object) {
    const char* name = LSTable()[object->classId].name;
    return QDialog::tr(name ? name : "");
}

QWidget* MainWindowWidget() { return MainWindow(); }

// Every QueryDialog enters itself here on construction and leaves on destruction. ofQuery() relies
// on this to tell whether a stored window pointer still means a living window of this family
// before anything dereferences it.
QSet<const QueryDialog*>& LiveDialogs() {
    static QSet<const QueryDialog*> dialogs;
    return dialogs;
}

// These three classes get the link-based windows (process, multi-commodity). The openers for those
// windows refuse any other class, while the list openers use this test to choose between them and
// the plain ones.
bool IsProcessClass(int32_t classId) {
    return classId == ClassProcess || classId == ClassBlender || classId == ClassSeparator;
}

// Takes void*, so the compiler checks nothing: the argument must be a record that begins with its
// LoadSave header. Null passes through unchanged, which lets list walks start from an empty list.
LoadSave* Hdr(void* p) { return static_cast<LoadSave*>(p); }
LoadSave* NextOf(LoadSave* q) { return reinterpret_cast<Link*>(q)->next; }

QueryNatural* Natural(LoadSave* q) { return reinterpret_cast<QueryNatural*>(q); }

// Replaces a grid in its layout: the new one takes the old one's place (or goes at the position).
void PlaceGrid(QVBoxLayout* layout, QWidget* old, QWidget* grid, int at) {
    // Without a new grid the layout is left as it is. The caller still has to drop the old grid
    // itself.
    if (grid == nullptr) return;
    // The old grid must still be in the layout at this point, because its index decides where the
    // new one goes. Dropping it first would send the new grid to the fallback position.
    const int index = old != nullptr ? layout->indexOf(old) : -1;
    layout->insertWidget(index >= 0 ? index : at, grid);
    grid->show();
}

// Deletion is deferred to the event loop, so a widget that is still handling an event can be
// dropped. Until then it is hidden but remains in its layout and keeps an index there, which
// matters to code that computes insert positions.
void DropWidget(QWidget* widget) {
    if (widget == nullptr) return;
    widget->hide();
    widget->deleteLater();
}

void RepaintDisplayIfAny() {
    if (GDisplayWidget* display = DisplayWidget()) display->repaintUnlessSuspended();
}

// The new record goes on the open list after its window was shown; the objects it shows are marked.
void LinkNewQuery(Query* query) {
    // Uses the model root without a null test: the openers have already returned if there is none.
    LinkOpenQuery(RootNow(), query);
    VisitObjsOfQuery(&query->base.base);
    SetDocumentModified(true);
}

void SwitchToCurrentPeriodIfActive(Query* query) {
    // An index of -1 stands for the current period. At a period-group level, or when the current
    // period is not active, the query keeps what it shows.
    if (IsAllPeriodLevel() && IsCurrentPeriodActive()) SetTableQueryPeriod(query, -1);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// QueryDialog

QueryDialog::QueryDialog(Query* query, QWidget* parent, const char* name, const QString& typeName)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      query_(query), typeName_(typeName) {
    setObjectName(QString::fromLatin1(name));
    // Closing a window also destroys it, so the openers keep no ownership and nobody has to delete
    // a closed window. Qt defers this deletion, so the object can still be examined right after
    // close() returns.
    setAttribute(Qt::WA_DeleteOnClose);
    setSizeGripEnabled(true);
    LiveDialogs().insert(this);
}

QueryDialog::~QueryDialog() { LiveDialogs().remove(this); }

// The route from a record back to its window. The pointer is looked up among the live dialogs
// before use, so a record without a window, or one whose pointer is not a living QueryDialog,
// gives null. Callers must expect that, also while a window is being constructed, since the
// openers store the pointer only afterwards.
QueryDialog* QueryDialog::ofQuery(const Query* query) {
    if (query == nullptr || query->window == nullptr) return nullptr;
    auto* window = static_cast<const QueryDialog*>(query->window);
    return LiveDialogs().contains(window) ? const_cast<QueryDialog*>(window) : nullptr;
}

void QueryDialog::endGridEdits() {
    for (MatrixTableWidget* grid : findChildren<MatrixTableWidget*>()) grid->endCurrentEdit();
}

void QueryDialog::closeEvent(QCloseEvent* event) {
    // The record is released before the window goes. The event is then passed to QWidget rather
    // than QDialog, whose own handler would call reject() on a visible dialog.
    releaseQuery();
    QWidget::closeEvent(event);
}

void QueryDialog::reject() {
    // Escape arrives here and not through the close event, so the record has to be released on
    // this path too. Going through both paths does no harm, because releaseGrids() acts on the
    // first call and returns false afterwards.
    releaseQuery();
    QDialog::reject();
}

void QueryDialog::showEvent(QShowEvent* event) {
    // With no rows counted there is nothing to fit the window to, and the sizing below is skipped.
    // Subclasses set gridRows_ while building their grids, which therefore has to happen before
    // the window is shown.
    if (gridRows_ == 0) {
        event->ignore();
        return;
    }
    const QSize hint = sizeHint();
    // More than four rows earn 23 extra pixels of height. Up to 15 rows the height is also capped,
    // so the window cannot be pulled taller than its content: 10 rows give the extra and the cap,
    // 20 rows give the extra but leave the height free.
    const int extra = gridRows_ > 4 ? 23 : 0;
    if (gridRows_ <= 15) setMaximumHeight(hint.height() + extra);
    // A layout that asks for 600 pixels or more is opened at preferredWidth_ and its grid scrolls;
    // a narrower one gets the larger of the two widths. With a preferred width of 340, a hint of
    // 420 opens at 420, while a hint of 700 opens at 340.
    resize(hint.width() >= 600 ? preferredWidth_ : std::max(preferredWidth_, hint.width()), hint.height() + extra);
    QDialog::showEvent(event);
}

void QueryDialog::fitToGrid(MatrixTableWidget* grid) {
    if (grid == nullptr) return;
    // Callers whose window should not be sized by this grid's row count overwrite gridRows_ after
    // this call, so the order of the two matters.
    gridRows_ = grid->rowCount();
    // Estimates 60 pixels a column plus the row header, up to 600. With a 40-pixel row header, 5
    // columns give 340, and 12 columns would give 760 but are held at 600.
    const int width = std::min(600, grid->verticalHeader()->sizeHint().width() + 60 * grid->columnCount());
    grid->setMinimumWidth(width);
    // The width is only raised here, so in a window with two grids the wider one decides,
    // whichever is fitted last.
    preferredWidth_ = std::max(preferredWidth_, width);
    scrollBarHeight_ = grid->horizontalScrollBar()->sizeHint().height();
    // Before the window is shown nothing is visible yet: the header counts unless it was hidden.
    const int header = grid->horizontalHeader()->isHidden() ? 0 : grid->horizontalHeader()->sizeHint().height();
    // Leaves room for at least the first row between the header and the horizontal scroll bar,
    // however small the user makes the window. An empty grid counts no row height.
    grid->setMinimumHeight((grid->rowCount() > 0 ? grid->rowHeight(0) : 0) + scrollBarHeight_ + header + 4);
    // With fewer than 16 rows the grid cannot grow past its last row, so no blank area appears
    // below it. Longer grids get no upper limit and take whatever height the window offers.
    if (gridRows_ < 16)
        grid->setMaximumHeight(scrollBarHeight_ + header + grid->verticalHeader()->length() + 10);
    for (int c = 0; c < grid->columnCount(); ++c) {
        const QTableWidgetItem* label = grid->horizontalHeaderItem(c);
        const QString text = label ? label->text() : QString();
        // These two columns keep the width they already have; the others shrink or grow to their
        // contents. The comparison is with the untranslated labels.
        if (text != QLatin1String("Risk Strategy") && text != QLatin1String("Currency")) grid->resizeColumnToContents(c);
    }
}

QHBoxLayout* QueryDialog::addButtonRow(QVBoxLayout* outer, int spacing) {
    auto* row = new QHBoxLayout;
    row->setSpacing(spacing);
    auto* showHide = new QPushButton(tr("Show/Hide Fields..."), this);
    showHide->setObjectName(QStringLiteral("showHideButton"));
    // Whether the button works is settled when the row is built, so openShowHideFields has to be
    // set before a window is created. Setting it later does not enable the button in windows
    // already open.
    showHide->setEnabled(openShowHideFields != nullptr);
    showHide->setToolTip(openShowHideFields ? tr("Choose the fields the property windows show")
                                            : tr("Choose the fields the property windows show (not available yet)"));
    showHide->setStatusTip(showHide->toolTip());
    // The slot is looked up by name at run time on the window's own class, so renaming it still
    // compiles and leaves a button that does nothing.
    connect(showHide, SIGNAL(clicked()), this, SLOT(slotshowhidefilter()));
    row->addWidget(showHide);
    row->addStretch(3);
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    // Closing runs closeEvent(), which ends the pending cell edits and releases the record. OK
    // therefore needs no handling of its own.
    connect(ok, &QPushButton::clicked, this, &QWidget::close);
    row->addWidget(ok);
    outer->addLayout(row);
    return row;
}

// Cuts the tie between window and record, once. It returns true only on the call that did the
// work, so a subclass can attach further actions to the real release. Null grids in the list are
// skipped.
bool QueryDialog::releaseGrids(std::initializer_list<MatrixTableWidget*> grids) {
    if (query_ == nullptr) return false;
    Query* q = query_;
    // Cleared before anything else, so a second release, or a slot that runs during the teardown,
    // finds no query and returns.
    query_ = nullptr;
    for (MatrixTableWidget* grid : grids) {
        if (grid == nullptr) continue;
        // The order counts: a pending edit is finished while its cells still exist, then painting
        // stops, and only then are the cells let go. The record must outlive all three steps,
        // which is why CloseQuery() comes last.
        grid->endCurrentEdit();
        grid->setPaintingSuspended(true);
        grid->releaseCells();
    }
    // The record forgets its window and grid before it is closed, so that nothing working on it
    // from here on can find its way back to widgets that are going away.
    q->window = nullptr;
    q->grid = nullptr;
    CloseQuery(q);
    return true;
}

MatrixTableWidget* QueryDialog::replaceGrid(QVBoxLayout* layout, MatrixTableWidget* old, MatrixTableWidget* grid,
                                            int at, const char* name) {
    // The new grid is sized before it is placed and shown, and the old one is dropped last because
    // PlaceGrid() needs its position. If no new grid could be built, the old one goes all the same
    // and null is returned; the next build then falls back on the fixed position.
    if (grid != nullptr) {
        grid->setObjectName(QString::fromLatin1(name));
        fitToGrid(grid);
        PlaceGrid(layout, old, grid, at);
    }
    DropWidget(old);
    return grid;
}

MatrixTableWidget* QueryDialog::buildBaseGrid(LoadSave* baseQuery, QVBoxLayout* layout, MatrixTableWidget* old, int at) {
    QueryNatural* base = Natural(baseQuery);
    // The base record holds a single flat array of cells. The builder wants an array of rows, so
    // the address of this pointer is passed as a table of one row.
    QueryCell* cells = base->cells;
    return replaceGrid(layout, old, BuildObjectRowsMatrix(this, &cells, 1, base->cellCount, true), at, "baseGrid");
}

// Works on the field descriptions, not on the cells or the grid, so the rebuild methods call it
// before they build the new grid. The cells serve only to find the description.
void QueryDialog::hideMissingFields(QueryCell* cells, int count, int32_t classId) {
    auto hideFirst = [&](const char* prefix) {
        for (int i = 0; i < count; ++i) {
            const FieldDesc* f = cells[i].field;
            // The label only has to begin with the prefix, and the search ends at the first match.
            // A further field whose label starts the same way stays as it is.
            if (f != nullptr && f->label != nullptr && std::strncmp(f->label, prefix, std::strlen(prefix)) == 0) {
                const_cast<FieldDesc*>(f)->hidden = 1;
                return;
            }
        }
    };
    if (cells == nullptr) return;
    if (ClassLacksCurrency(classId)) hideFirst("Currency");
    if (ClassLacksRiskStrategy(classId)) hideFirst("Risk Strategy");
}

void QueryDialog::showHideFields() {
    if (openShowHideFields) openShowHideFields(typeName_);
}

// ---------------------------------------------------------------------------------------------
// QuerySingleDialog

QuerySingleDialog::QuerySingleDialog(QuerySingle* query, QWidget* parent, const char* name, const QString& typeName)
    : QueryDialog(&query->base.base, parent, name, typeName) {
    LogPrintf("QuerySingleDialog::QuerySingleDialog()\n");
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(11, 11, 11, 11);
    outer_->setSpacing(6);
    // Runs this class's own rebuild(), as virtual calls in a constructor do. The grid goes in
    // before the button row, which therefore ends up below it.
    rebuild();
    addButtonRow(outer_, 10);
}

void QuerySingleDialog::rebuild() {
    auto* q = reinterpret_cast<QuerySingle*>(query_);
    // Skipped on the first build, when there is no grid yet. On a later rebuild the fields the
    // object's class lacks are hidden before the cells are laid out again.
    if (grid_ != nullptr && q->base.queryObject != nullptr)
        hideMissingFields(q->base.cells, q->base.cellCount, q->base.queryObject->classId);
    MatrixTableWidget* old = grid_;
    grid_ = BuildFieldListMatrix(this, q->base.cells, q->base.cellCount, true, false, false, false, false, nullptr, -1);
    query_->grid = grid_;
    if (grid_ != nullptr) {
        fitToGrid(grid_);
        // Overrides the row count from fitToGrid(): the number of fields listed does not count as
        // table rows, so the window gets the height cap and no extra height.
        gridRows_ = 1;
        outer_->insertWidget(0, grid_);
        grid_->show();
    }
    // Deleted at once, not deferred as in the other windows. The new grid is already stored in the
    // record and placed, so nothing here refers to the old one any more; rebuild() must not be
    // called from within that grid's own event handling.
    delete old;
}

void QuerySingleDialog::releaseQuery() { releaseGrids({grid_}); }

void QuerySingleDialog::slotshowhidefilter() { showHideFields(); }

// ---------------------------------------------------------------------------------------------
// Period windows

QueryPeriodDialog::QueryPeriodDialog(Query* query, QWidget* parent, const char* name, const QString& typeName)
    : QueryDialog(query, parent, name, typeName) {
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(11, 11, 11, 11);
    outer_->setSpacing(6);
    periodRow_ = new QHBoxLayout;
    periodRow_->setSpacing(6);
    auto* label = new QLabel(tr("Show period:"), this);
    periodRow_->addWidget(label);
    createPeriodCombo();
    periodRow_->addStretch(1);
    outer_->addLayout(periodRow_);
}

void QueryPeriodDialog::createPeriodCombo() {
    if (periodCombo_ != nullptr) DropWidget(periodCombo_);
    periodCombo_ = new QComboBox(this);
    periodCombo_->setObjectName(QStringLiteral("periodCombo"));
    // The record keeps a pointer to the combo box as well as the dialog, so it must be renewed
    // whenever a new box is made.
    table()->periodCombo = periodCombo_;
    // Position 1 is directly behind the label. The old box may still sit in the row, hidden and
    // awaiting deletion, and is pushed to the right.
    periodRow_->insertWidget(1, periodCombo_);
    // Qt sends activated() for a choice made by the user and not when code changes the current
    // entry, so setting the box to match the shown period does not come back through the slot.
    connect(periodCombo_, SIGNAL(activated(int)), this, SLOT(slotChangeQueryPeriod(int)));
    QORBQtMainWindow* window = MainWindow();
    // Without a main window the box stays empty. slotChangeQueryPeriod() allows for that by
    // testing the count before it reads the first entry.
    if (window == nullptr) return;
    QStringList names = ActivePeriodTabNames();
    Root* root = RootNow();
    const QString current = root && root->currentPeriod && root->currentPeriod->name
                                ? QString::fromUtf8(root->currentPeriod->name)
                                : QString();
    // "Current" is offered only while the current period is one of the active ones. The list
    // therefore starts in one of two ways, and the slot has to check which before it interprets an
    // index.
    if (PeriodGroupManager::instance()->activePeriodNames().contains(current)) names.prepend(tr("Current"));
    periodCombo_->addItems(names);
}

void QueryPeriodDialog::refreshPeriodCombo() {
    createPeriodCombo();
    periodCombo_->show();
}

void QueryPeriodDialog::createPeriodTabs(int at) {
    // The tab helper and its bar are both replaced, since the set of periods may have changed. The
    // old bar leaves the layout only when it is actually deleted.
    if (tab_ != nullptr) {
        DropWidget(periodTabs_);
        tab_->deleteLater();
    }
    // The callbacks all receive the query record as their argument, so this helper must not be
    // used once the record has been released.
    tab_ = TabUI::create(this, "periodTab", periodTabCount, query_, periodTabCurrent, query_, periodTabName, query_,
                         periodTabSelect, query_, periodTabNames);
    tab_->refresh();
    periodTabs_ = tab_->tabBar();
    table()->periodTabs = periodTabs_;
    if (periodTabs_ != nullptr) {
        periodTabs_->setObjectName(QStringLiteral("periodTabs"));
        periodTabs_->setShape(QTabBar::TriangularSouth);
        outer_->insertWidget(at, periodTabs_);
        periodTabs_->show();
    }
}

void QueryPeriodDialog::slotChangeQueryPeriod(int index) {
    if (query_ == nullptr) return;
    // Brings both forms of the list to one numbering, where 0 is "Current" and real entries start
    // at 1. Without "Current" at the top, the first entry arrives as 0 and becomes 1.
    if (periodCombo_->count() == 0 || periodCombo_->itemText(0) != tr("Current")) ++index;
    if (index == 0) {
        SetTableQueryPeriod(query_, -1);
        return;
    }
    // At a group level the entries are that level's groups, in the order of the period tabs: an entry
    // stands for its group's position, not for a period in use (with a period out of use the two
    // differ, and the entry would show another group or none).
    if (!IsAllPeriodLevel()) {
        SetTableQueryPeriod(query_, index - 1);
        return;
    }
    // The box lists active periods but the query wants a position among all periods, so the name
    // is the link between them. With all periods P1, P2, P3 and P2 inactive, the list reads
    // Current, P1, P3: choosing P3 gives index 2, active[1] is P3, and its position among all is
    // 2.
    PeriodGroupManager* groups = PeriodGroupManager::instance();
    const QStringList active = groups->activePeriodNames();
    const QStringList all = groups->allPeriodNames();
    const QString name = index - 1 < active.size() ? active[index - 1] : QString();
    const int position = all.indexOf(name);
    // A name that is not found gives the position just past the last period, so no real period is
    // selected by mistake.
    SetTableQueryPeriod(query_, position >= 0 ? position : static_cast<int>(all.size()));
}

void QueryPeriodDialog::showShownPeriodInCombo() {
    // A new combo box starts at its first entry ("Current"): the period shown is chosen again.
    if (query_ != nullptr) SetTableQueryPeriod(query_, table()->periodIndex);
}

void QueryPeriodDialog::showPeriod(int index) {
    if (query_ != nullptr) SetTableQueryPeriod(query_, index);
}

QueryTableDialog::QueryTableDialog(QueryTable* query, QWidget* parent, const char* name, const QString& typeName,
                                   int32_t classId)
    : QueryPeriodDialog(&query->base, parent, name, typeName), classId_(classId) {
    buildGrid();
    // The period row is at 0 and the grid at 1, so the tabs go to 2. The fixed number holds only
    // for the first build, when no dropped widgets are waiting in the layout.
    createPeriodTabs(2);
    addButtonRow(outer_, 10);
}

void QueryTableDialog::buildGrid() {
    QueryTable* t = table();
    grid_ = replaceGrid(outer_, grid_, BuildObjectRowsMatrix(this, t->rowCells, t->rowCount, t->columnCount, true), 1,
                        "tableGrid");
    t->base.grid = grid_;
    // Here the window is sized by the real number of objects, unlike the windows with a base grid,
    // which set 1.
    gridRows_ = t->rowCount;
}

void QueryTableDialog::rebuild() {
    QueryTable* t = table();
    if (t->rowCount > 0) hideMissingFields(t->rowCells[0], t->columnCount, classId_);
    // Box, grid and tabs are all new after this sequence, and none of them reflects the period
    // shown before. That is why the period is selected again at the very end, when the record
    // points to all three.
    refreshPeriodCombo();
    buildGrid();
    // The position is taken from the new grid, because the old grid is still in the layout until
    // its deferred deletion and would make a fixed number wrong.
    createPeriodTabs(outer_->indexOf(grid_) + 1);
    showShownPeriodInCombo();
}

void QueryTableDialog::releaseQuery() {
    // Stops here if the record was released earlier, so the map is rebuilt once for each closed
    // table and not again when a second close path runs.
    if (!releaseGrids({grid_})) return;
    if (GraphModeManager::instance()->mode == kGraphModeMap)
        if (MapWidget* map = MapWidget::existing()) {
            map->needRebuild = true;
            map->refresh();
        }
}

void QueryTableDialog::slotshowhidefilter() { showHideFields(); }

QueryProcessDialog::QueryProcessDialog(QueryProcess* query, QWidget* parent, const char* name, const QString& typeName)
    : QueryPeriodDialog(&query->base.base, parent, name, typeName) {
    buildGrids();
    createPeriodTabs(3);
    addButtonRow(outer_, 6);
}

void QueryProcessDialog::buildGrids() {
    auto* q = reinterpret_cast<QueryProcess*>(query_);
    // The two grids take positions 1 and 2 below the period row, which leaves 3 for the tabs in
    // the constructor. Only the links grid is recorded as the query's grid; the base grid is known
    // to the dialog alone.
    baseGrid_ = buildBaseGrid(q->baseQuery, outer_, baseGrid_, 1);
    linksGrid_ = replaceGrid(outer_, linksGrid_,
                             BuildFieldRowsMatrixUnlabelled(this, q->base.rowCells, q->base.rowCount, q->base.columnCount),
                             2, "linksGrid");
    q->base.base.grid = linksGrid_;
    gridRows_ = 1;
}

void QueryProcessDialog::rebuild() {
    auto* q = reinterpret_cast<QueryProcess*>(query_);
    QueryNatural* base = Natural(q->baseQuery);
    // The class comes from the object shown in the base part; if there is none, 0 is passed as the
    // class id. The links grid's cells are not touched by this.
    hideMissingFields(base->cells, base->cellCount, base->queryObject ? base->queryObject->classId : 0);
    refreshPeriodCombo();
    buildGrids();
    createPeriodTabs(outer_->indexOf(linksGrid_) + 1);
    showShownPeriodInCombo();
}

void QueryProcessDialog::releaseQuery() { releaseGrids({baseGrid_, linksGrid_}); }
void QueryProcessDialog::slotshowhidefilter() { showHideFields(); }

// ---------------------------------------------------------------------------------------------
// QueryMultiDialog

QueryMultiDialog::QueryMultiDialog(QueryMulti* query, QWidget* parent, const char* name, const QString& typeName)
    : QueryDialog(&query->base.base, parent, name, typeName) {
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(11, 11, 11, 11);
    outer_->setSpacing(6);
    buildBaseGrid();
    setQuery(query);
    addButtonRow(outer_, 10);
}

void QueryMultiDialog::buildBaseGrid() {
    baseGrid_ = QueryDialog::buildBaseGrid(reinterpret_cast<QueryMulti*>(query_)->baseQuery, outer_, baseGrid_, 0);
    gridRows_ = 1;
}

void QueryMultiDialog::setQuery(QueryMulti* query) {
    // Set again here because the caller hands over the record to be shown. All later slots and the
    // release then work on that record.
    query_ = &query->base.base;
    MatrixTableWidget* old = rowsGrid_;
    rowsGrid_ = BuildFieldRowsMatrixUnlabelled(this, query->base.rowCells, query->base.rowCount, query->base.columnCount);
    query->base.base.grid = rowsGrid_;
    query->rowsGrid = rowsGrid_;
    if (rowsGrid_ != nullptr) {
        rowsGrid_->setObjectName(QStringLiteral("rowsGrid"));
        fitToGrid(rowsGrid_);
        gridRows_ = 1;
        // With several columns, row 0 holds the period names. If its cells read P1 and P2, these
        // become the column headings and the row itself is hidden. It still exists, so rowCount()
        // and row indexes keep counting it.
        if (query->base.columnCount > 1 && rowsGrid_->rowCount() > 0) {
            // The period names of the first row head the columns.
            QStringList labels;
            for (int c = 0; c < rowsGrid_->columnCount(); ++c) labels << rowsGrid_->cellText(0, c);
            rowsGrid_->setHorizontalHeaderLabels(labels);
            rowsGrid_->setRowHidden(0, true);
            rowsGrid_->horizontalHeader()->show();
        }
        PlaceGrid(outer_, old, rowsGrid_, 1);
    }
    // Reached also when no new grid was built, so the old one does not stay behind showing cells
    // the record may no longer have.
    DropWidget(old);
}

void QueryMultiDialog::rebuild() {
    auto* q = reinterpret_cast<QueryMulti*>(query_);
    QueryNatural* base = Natural(q->baseQuery);
    hideMissingFields(base->cells, base->cellCount, base->queryObject ? base->queryObject->classId : 0);
    // The base grid first, then the rows grid, so the fallback positions 0 and 1 fit on the first
    // build as well as here. The button row stays and is not built again.
    buildBaseGrid();
    setQuery(q);
}

void QueryMultiDialog::releaseQuery() { releaseGrids({baseGrid_, rowsGrid_}); }
void QueryMultiDialog::slotshowhidefilter() { showHideFields(); }

// ---------------------------------------------------------------------------------------------
// QueryMPMCDialog

QueryMPMCDialog::QueryMPMCDialog(QueryMultiPeriodMultiCommodity* query, QWidget* parent, const char* name,
                                 const QString& typeName)
    : QueryDialog(&query->base, parent, name, typeName) {
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(11, 11, 11, 11);
    outer_->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    const LoadSave* node = Natural(query->baseQuery)->queryObject;
    const int32_t cls = node ? node->classId : 0;
    linkLabel_ = new QLabel(cls == ClassBlender     ? tr("Show Input Commodity:")
                            : cls == ClassSeparator ? tr("Show Output Commodity:")
                                                    : tr("Show Commodity:"),
                            this);
    row->addWidget(linkLabel_);
    linkCombo_ = new QComboBox;
    linkCombo_->setObjectName(QStringLiteral("linkCombo"));
    query->linkCombo = linkCombo_;
    // One entry for each link, in the order of query->links. The slots use the combo index
    // directly as a link index, so a link must not be skipped or sorted here; a link without a
    // name still gets an empty entry.
    for (int i = 0; i < query->linkCount; ++i) {
        const Attach* attach = query->links[i]->attach;
        linkCombo_->addItem(StripFirstParenthesis(QString::fromUtf8(attach && attach->name ? attach->name : "")));
    }
    connect(linkCombo_, SIGNAL(activated(int)), this, SLOT(slotChangeQueryCommodity(int)));
    row->addWidget(linkCombo_);
    if (IsProcessClass(cls)) {
        row->addWidget(new QLabel(tr("Unit of Measure:"), this));
        unitCombo_ = new QComboBox;
        unitCombo_->setObjectName(QStringLiteral("unitCombo"));
        // FillUnitCombo() is given only the record, so the box must be stored there before it is
        // filled. For classes other than the three process ones unitCombo_ is not created, and
        // slotChangeQueryUOM() tests for that.
        query->unitCombo = unitCombo_;
        FillUnitCombo(query, 0);
        connect(unitCombo_, SIGNAL(activated(int)), this, SLOT(slotChangeQueryUOM(int)));
        row->addWidget(unitCombo_);
    }
    row->addStretch(1);
    outer_->addLayout(row);
    buildBaseGrid();
    setQuery(query);
    // Comes after setQuery(), because the tabs are inserted directly below the rows grid and need
    // its position.
    createLinkTabs();
    addButtonRow(outer_, 6);
}

void QueryMPMCDialog::buildBaseGrid() {
    baseGrid_ = QueryDialog::buildBaseGrid(mpmc()->baseQuery, outer_, baseGrid_, 1);
    mpmc()->baseGrid = baseGrid_;
    gridRows_ = 1;
}

void QueryMPMCDialog::setQuery(QueryMultiPeriodMultiCommodity* query) {
    query_ = &query->base;
    rowsGrid_ = replaceGrid(outer_, rowsGrid_,
                            BuildFieldRowsMatrixUnlabelled(this, query->rowCells, query->rowCount, query->columnCount), 2,
                            "rowsGrid");
    query->base.grid = rowsGrid_;
    gridRows_ = 1;
}

void QueryMPMCDialog::createLinkTabs() {
    tab_ = TabUI::create(this, "queryMPMCTab", linkTabCount, query_, linkTabCurrent, query_, linkTabName, query_,
                         linkTabSelect, query_);
    linkTabs_ = tab_->tabBar();
    mpmc()->linkTabs = linkTabs_;
    if (linkTabs_ != nullptr) {
        linkTabs_->setObjectName(QStringLiteral("linkTabs"));
        // Unlike the combo box's activated(), this signal is also sent when code changes the
        // current tab. A tab index is a link index, so both controls end in the same slot.
        connect(linkTabs_, SIGNAL(currentChanged(int)), this, SLOT(slotTabSelected1(int)));
        outer_->insertWidget(outer_->indexOf(rowsGrid_) + 1, linkTabs_);
    }
}

void QueryMPMCDialog::rebuild() {
    QueryNatural* base = Natural(mpmc()->baseQuery);
    hideMissingFields(base->cells, base->cellCount, base->queryObject ? base->queryObject->classId : 0);
    buildBaseGrid();
    // The link box, unit box and tabs are left alone: a rebuild here replaces just the two grids.
    setQuery(mpmc());
}

void QueryMPMCDialog::releaseQuery() { releaseGrids({baseGrid_, rowsGrid_}); }

void QueryMPMCDialog::slotChangeQueryCommodity(int index) {
    if (query_ == nullptr) return;
    FillUnitCombo(mpmc(), 0);
    SelectQueryLink(mpmc(), index);
}

void QueryMPMCDialog::slotTabSelected1(int index) { slotChangeQueryCommodity(index); }

// Uses the box's current text as the new unit, which is why the index argument goes unused. The
// link it applies to is the one selected in the link box; with nothing selected the slot does
// nothing.
void QueryMPMCDialog::slotChangeQueryUOM(int) {
    if (query_ == nullptr || unitCombo_ == nullptr) return;
    QueryMultiPeriodMultiCommodity* q = mpmc();
    const int at = linkCombo_->currentIndex();
    if (at < 0 || at >= q->linkCount) return;
    AttachLink* link = q->links[at];
    const bool paLink = link->base.base.classId == ClassPALink;
    // A PALink carries its own unit, while other links take the unit of their node. The pointer
    // refers to the stored string itself, so it has to be used before that string is replaced
    // further down.
    const char* oldUnit = paLink ? reinterpret_cast<PALink*>(link)->uom : (link->node ? link->node->uom : nullptr);
    const std::string newUnit = unitCombo_->currentText().toStdString();
    Commodity* commodity = link->attach ? link->attach->commodity : nullptr;
    const UOMConversionTable* table = commodity ? UOMManager::instance()->conversionTable(commodity) : nullptr;
    double factor = 1.0;
    double oldUom = 0, oldPlanning = 0, newUom = 0, newPlanning = 0;
    // Without both units in the table, or with a zero factor, no conversion is defined: nothing is rescaled.
    const bool known = table != nullptr && oldUnit != nullptr && table->factors(oldUnit, oldUom, oldPlanning) &&
                       table->factors(newUnit, newUom, newPlanning) && oldUom != 0 && newUom != 0 && oldPlanning != 0 &&
                       newPlanning != 0;
    // The ratio of planning amount per unit, old over new. If the old unit has uom 1 and planning
    // 1 and the new one has uom 1 and planning 4, the factor is 1 / 4 = 0.25.
    if (known) factor = (oldPlanning / oldUom) / (newPlanning / newUom);
    if (paLink) {
        auto* pa = reinterpret_cast<PALink*>(link);
        // The chosen unit is stored even when no conversion is known. Only the rescaling below
        // depends on the factor.
        LSSetString(&pa->uom, newUnit.c_str());
    }
    const LoadSave* node = Natural(q->baseQuery)->queryObject;
    // Rescaling is limited to process nodes; a blender or separator gets past this point with its
    // values unchanged.
    if (known && node != nullptr && node->classId == ClassProcess) verifyPALink(Hdr(link), nullptr, &factor);
}

void QueryMPMCDialog::slotshowhidefilter() { showHideFields(); }

// ---------------------------------------------------------------------------------------------
// Openers

QPoint NextQueryCascadePosition() {
    // Offsets run 0, 20, 40 up to 200, which makes eleven positions. After 200 the value becomes
    // 220, and the next call starts again at 0.
    if (g_cascadeOffset > 200) g_cascadeOffset = 0;
    const QPoint local(g_cascadeOffset, g_cascadeOffset);
    g_cascadeOffset += 20;
    GDisplayWidget* display = DisplayWidget();
    // The offset is measured from the corner of the display widget and turned into screen
    // coordinates, as needed to move a top-level window. Without a display it is used as a screen
    // position directly.
    return display ? display->mapToGlobal(local) : local;
}

void ResetQueryCascade(int offset) { g_cascadeOffset = offset; }

// Only shrinks a window and does not move it. It must be called after show(), because showEvent()
// sets the size and would undo an earlier correction.
void FitWindowToDesktop(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect desk = screen->availableGeometry();
    if (window->width() > desk.width()) window->resize(desk.width(), window->height());
    if (window->height() > desk.height()) window->resize(window->width(), desk.height());
}

QuerySingle* OpenSingleQuery(LoadSave* object, int x, int y) {
    Root* root = RootNow();
    if (root == nullptr || object == nullptr) return nullptr;
    // One single-period window per object: an open one is returned as it is, neither moved nor
    // raised. The caller cannot tell from the result whether the record is new.
    for (LoadSave* q = Hdr(root->queryFirst); q; q = NextOf(q))
        if (q->classId == ClassQuerySingle && GetQuery(q, object)) return reinterpret_cast<QuerySingle*>(q);
    // The cast to Element is valid only behind the class test. The flag is cleared before the
    // record is built, and the new record's objects are marked again when it is linked.
    if (ObjDerivesFrom(object, ClassElement)) reinterpret_cast<Element*>(object)->flags &= ~ObjFlagShownInQuery;
    QuerySingle* query = CreateQuerySingle(object, true, false, false);
    if (query == nullptr) return nullptr;
    query->base.base.x = x;
    query->base.base.y = y;
    auto* window = new QuerySingleDialog(query, MainWindowWidget(), "queryShellUI", ClassNameOf(object));
    // Stored before show(), so that code reaching the record from now on can find its window
    // through ofQuery().
    query->base.base.window = window;
    window->setWindowTitle(QDialog::tr("%1 Single - Period").arg(window->typeName()));
    window->move(x, y);
    window->show();
    LinkNewQuery(&query->base.base);
    return query;
}

QueryTable* OpenTableQuery(std::vector<LoadSave*> chain, int x, int y) {
    Root* root = RootNow();
    if (root == nullptr || chain.empty() || chain.front() == nullptr) return nullptr;
    LoadSave* first = chain.front();
    // One table shows one class; its columns are that class's fields.
    for (LoadSave* object : chain)
        if (object == nullptr || object->classId != first->classId) return nullptr;
    // Only the first object is looked up. If an open table already shows it, that table is
    // returned whatever the rest of the chain holds.
    for (LoadSave* q = Hdr(root->queryFirst); q; q = NextOf(q))
        if (q->classId == ClassQueryTable && GetQuery(q, first)) return reinterpret_cast<QueryTable*>(q);
    if (ObjDerivesFrom(first, ClassElement)) reinterpret_cast<Element*>(first)->flags &= ~ObjFlagShownInQuery;
    QueryTable* query = CreateQueryTable(chain);
    if (query == nullptr) return nullptr;
    query->base.x = x;
    query->base.y = y;
    // Set before the window is built, because the dialog and its tabs read the period from the
    // record.
    query->periodIndex = -1;
    LoadSave* shown = Natural(query->rowHead)->queryObject;
    auto* window = new QueryTableDialog(query, MainWindowWidget(), "queryShellUI", ClassNameOf(shown), shown->classId);
    query->base.window = window;
    window->setWindowTitle(QDialog::tr("%1 Single - Period").arg(window->typeName()));
    window->move(x, y);
    window->show();
    // Needs the window pointer, the combo box and the tabs to be in the record already, so it
    // cannot move up before the construction.
    SwitchToCurrentPeriodIfActive(&query->base);
    FitWindowToDesktop(window);
    LinkNewQuery(&query->base);
    return query;
}

namespace {
bool HasLinkOfDirection(Node* node, bool input) {
    // Direction 1 counts as input and every other value as output. Links without an attach record
    // are passed over.
    for (AttachLink* l = node->attachFirst; l; l = reinterpret_cast<AttachLink*>(l->base.next))
        if (l->attach != nullptr && (l->attach->direction == 1) == input) return true;
    return false;
}

// A node whose window would show no link gets the single-period window instead.
bool LacksShownLinks(Node* node) {
    const int32_t cls = node->base.base.base.classId;
    // No links at all settles it for any class. A blender additionally needs an input and a
    // separator an output, so a blender with nothing but outputs gets the single window.
    if (node->attachFirst == nullptr) return true;
    if (cls == ClassBlender) return !HasLinkOfDirection(node, true);
    if (cls == ClassSeparator) return !HasLinkOfDirection(node, false);
    return false;
}

// An open query of the kind over the node: its base part or one of its rows shows it.
LoadSave* FindNodeQuery(Node* node, int32_t kind) {
    // A node without the mark is in no open query, which spares the walk through the list. The
    // root is used unchecked, so the callers have to test it first.
    if (!(node->base.flags & ObjFlagShownInQuery)) return nullptr;
    for (LoadSave* q = Hdr(RootNow()->queryFirst); q; q = NextOf(q)) {
        if (q->classId != kind) continue;
        LoadSave* base = kind == ClassQueryProcess ? reinterpret_cast<QueryMulti*>(q)->baseQuery
                                                   : reinterpret_cast<QueryMultiPeriodMultiCommodity*>(q)->baseQuery;
        if (base && Natural(base)->queryObject == Hdr(node)) return q;
        if (GetQuery(q, Hdr(node))) return q;
    }
    return nullptr;
}

QString ProcessClassTitle(int32_t cls) {
    // Anything that is neither process nor blender comes out as "Separator"; the caller has to
    // check the class with IsProcessClass() beforehand.
    return cls == ClassProcess ? QDialog::tr("Process") : cls == ClassBlender ? QDialog::tr("Blender")
                                                                               : QDialog::tr("Separator");
}
}  // namespace

QueryProcess* OpenProcessQuery(Node* node, int x, int y) {
    Root* root = RootNow();
    if (root == nullptr || node == nullptr || !IsProcessClass(node->base.base.base.classId)) return nullptr;
    if (LoadSave* found = FindNodeQuery(node, ClassQueryProcess)) return reinterpret_cast<QueryProcess*>(found);
    node->base.flags &= ~ObjFlagShownInQuery;
    if (LacksShownLinks(node)) {
        // A window does open here, but null is returned because it has no QueryProcess record.
        // Callers must not read null as a sign that nothing was opened.
        OpenSingleQuery(Hdr(node), x, y);
        return nullptr;
    }
    QueryProcess* query = CreateQueryProcess(node);
    if (query == nullptr) return nullptr;
    query->base.base.x = x;
    query->base.base.y = y;
    const int32_t cls = node->base.base.base.classId;
    auto* window = new QueryProcessDialog(query, MainWindowWidget(), "queryShellUI", ClassNameOf(Hdr(node)));
    query->base.base.window = window;
    window->setWindowTitle(QDialog::tr("%1 Single - Period").arg(ProcessClassTitle(cls)));
    window->move(x, y);
    window->show();
    SwitchToCurrentPeriodIfActive(&query->base.base);
    LinkNewQuery(&query->base.base);
    return query;
}

QueryMulti* OpenMultiPeriodQuery(LoadSave* object, int x, int y) {
    Root* root = RootNow();
    // Processes are refused here; the list opener sends them to OpenMultiCommodityQuery() instead.
    if (root == nullptr || object == nullptr || object->classId == ClassProcess) return nullptr;
    for (LoadSave* q = Hdr(root->queryFirst); q; q = NextOf(q))
        if (q->classId == ClassQueryMulti && !reinterpret_cast<QueryMulti*>(q)->barChart && GetQuery(q, object))
            return reinterpret_cast<QueryMulti*>(q);
    if (ObjDerivesFrom(object, ClassElement)) reinterpret_cast<Element*>(object)->flags &= ~ObjFlagShownInQuery;
    QueryMulti* query = CreateQueryMulti(object);
    if (query == nullptr) {
        ShowMessageDialogQString(MainWindowWidget(), kMessageCritical,
                                 QDialog::tr("There should be at least one period in a multi-period query."), nullptr,
                                 nullptr, nullptr, nullptr, 0, false);
        return nullptr;
    }
    query->base.base.x = x;
    query->base.base.y = y;
    auto* window = new QueryMultiDialog(query, MainWindowWidget(), "queryShellUI", ClassNameOf(object));
    query->base.base.window = window;
    window->setWindowTitle(QDialog::tr("%1 Multi - Period").arg(window->typeName()));
    window->move(x, y);
    window->show();
    FitWindowToDesktop(window);
    LinkNewQuery(&query->base.base);
    return query;
}

QueryMultiPeriodMultiCommodity* OpenMultiCommodityQuery(Node* node, int x, int y) {
    Root* root = RootNow();
    if (root == nullptr || node == nullptr || !IsProcessClass(node->base.base.base.classId)) return nullptr;
    if (LoadSave* found = FindNodeQuery(node, ClassQueryMultiPeriodMultiCommodity))
        return reinterpret_cast<QueryMultiPeriodMultiCommodity*>(found);
    node->base.flags &= ~ObjFlagShownInQuery;
    if (LacksShownLinks(node)) {
        OpenSingleQuery(Hdr(node), x, y);
        return nullptr;
    }
    QueryMultiPeriodMultiCommodity* query = CreateQueryMultiCommodity(node);
    if (query == nullptr) return nullptr;
    query->base.x = x;
    query->base.y = y;
    auto* window = new QueryMPMCDialog(query, MainWindowWidget(), "queryShellUI", ClassNameOf(Hdr(node)));
    query->base.window = window;
    window->setWindowTitle(QString());
    window->move(x, y);
    window->show();
    // The combo box starts at its first link without sending a signal, so that link has to be
    // selected from code. This happens after the window is stored and shown, and before it is
    // fitted to the screen.
    SelectQueryLink(query, 0);
    FitWindowToDesktop(window);
    LinkNewQuery(&query->base);
    return query;
}

namespace {
std::vector<LoadSave*> SortedByName(const std::vector<LoadSave*>& nodes) {
    std::vector<LoadSave*> sorted = nodes;
    // Nodes without a name compare as empty strings and come first. The sort is stable, so nodes
    // with equal names keep the order in which they were given.
    std::stable_sort(sorted.begin(), sorted.end(), [](LoadSave* a, LoadSave* b) {
        const char* na = reinterpret_cast<Node*>(a)->name;
        const char* nb = reinterpret_cast<Node*>(b)->name;
        return std::strcmp(na ? na : "", nb ? nb : "") < 0;
    });
    return sorted;
}

void RaiseWindowOf(LoadSave* query) {
    if (QueryDialog* window = QueryDialog::ofQuery(reinterpret_cast<Query*>(query))) {
        window->raise();
        window->activateWindow();
    }
}

// Opens each object from the last to the first; false when the limit stopped it.
template <typename Open>
bool OpenEach(const std::vector<LoadSave*>& objects, Open open) {
    // Going backwards leaves the first object's window on top: for A, B, C the windows open as C,
    // B, A. The limit is tested before each one, and a cascade position is used up only for an
    // object that is actually tried.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        if (CheckQueryLimit()) return false;
        const QPoint at = NextQueryCascadePosition();
        open(*it, at);
    }
    return true;
}
}  // namespace

void OpenSinglePeriodQueries(const QueryObjectList& list) {
    auto open = [](LoadSave* object, QPoint at) {
        LoadSave* record = IsProcessClass(object->classId)
                               ? Hdr(OpenProcessQuery(reinterpret_cast<Node*>(object), at.x(), at.y()))
                               : Hdr(OpenSingleQuery(object, at.x(), at.y()));
        if (record != nullptr) RepaintDisplayIfAny();
    };
    // Arcs follow only if the nodes did not hit the limit, which also keeps the limit check from
    // running again after it has stopped the nodes. Nodes are sorted by name, arcs keep their
    // given order.
    if (OpenEach(SortedByName(list.nodes), open)) OpenEach(list.arcs, open);
}

void OpenMultiPeriodQueries(const QueryObjectList& list) {
    auto open = [](LoadSave* object, QPoint at) {
        LoadSave* record = IsProcessClass(object->classId)
                               ? Hdr(OpenMultiCommodityQuery(reinterpret_cast<Node*>(object), at.x(), at.y()))
                               : Hdr(OpenMultiPeriodQuery(object, at.x(), at.y()));
        // Repaints whether or not a record came back, since null can also mean that a
        // single-period window was opened in place of the multi-commodity one.
        RepaintDisplayIfAny();
        if (record != nullptr) RaiseWindowOf(record);
    };
    if (OpenEach(SortedByName(list.nodes), open)) OpenEach(list.arcs, open);
}

void OpenTableQueries(const QueryObjectList& list) {
    auto open = [](const std::vector<LoadSave*>& chain) {
        const QPoint at = NextQueryCascadePosition();
        if (QueryTable* record = OpenTableQuery(chain, at.x(), at.y())) {
            RepaintDisplayIfAny();
            RaiseWindowOf(Hdr(record));
        }
    };
    // Nodes and arcs go into separate tables, as one table takes a single class. The limit is
    // checked for each table, and reaching it at the nodes drops the arcs too.
    if (!list.nodes.empty()) {
        if (CheckQueryLimit()) return;
        open(list.nodes);
    }
    if (!list.arcs.empty() && !CheckQueryLimit()) open(list.arcs);
}

void OpenTableQueryAtPeriod(std::vector<LoadSave*> chain, int periodIndex) {
    if (CheckQueryLimit()) return;
    const QPoint at = NextQueryCascadePosition();
    QueryTable* record = OpenTableQuery(std::move(chain), at.x(), at.y());
    // Also covers the case where the opener returned a table that was already open: it is switched
    // to the requested period and raised. The cast filters out a record whose window is missing or
    // of another kind.
    if (auto* window = record ? dynamic_cast<QueryTableDialog*>(QueryDialog::ofQuery(&record->base)) : nullptr) {
        window->showPeriod(periodIndex);
        window->raise();
    }
    if (QWidget* main = MainWindowWidget()) main->update();
}

// ---------------------------------------------------------------------------------------------
// Hooks

namespace {

void CloseQueryWindow(Query* query) {
    QueryDialog* window = QueryDialog::ofQuery(query);
    if (window == nullptr) {
        // An edit-management view's record: its window and its other records go with it, as when
        // the user closes the window; freeing the record alone would leave the window over it.
        for (EditMgtView* view : OpenEditMgtViews())
            if (view->matchQuery != nullptr && &view->matchQuery->base.base == query) {
                CloseEditMgtView(view);
                return;
            }
        // Not one of these windows: the record goes all the same.
        query->window = nullptr;
        // The pointer is cleared first, so the record is freed without a link to a window that is
        // not one of these.
        FreeQuery(&query->base.base);
        return;
    }
    // The record goes whatever the window does with its close event. A close event that released
    // the query freed its record: only the window says whether it still holds it.
    window->close();
    // The window survives close() because its deletion is deferred, so it can still be asked. The
    // record may be gone by now, hence the pointer is only compared and not followed.
    if (window->query() == query) {
        // Does by hand what the close event would have done, then removes the window the same
        // deferred way.
        window->releaseQuery();
        window->hide();
        window->deleteLater();
    }
}

void RemoveGridRow(QueryCell* firstCell, int32_t row) {
    MatrixTableWidget* grid = firstCell ? MatrixTableWidget::live(firstCell->cellGrid) : nullptr;
    if (grid != nullptr) grid->removeCellRow(row);
}

// Refreshed from their buckets, the rows of a window at a period-group tab show one period's
// values: the group's are put back.
void RefreshGroupValues(Query* query) {
    if (IsAllPeriodLevel() || QueryDialog::ofQuery(query) == nullptr) return;
    SetTableQueryPeriod(query, reinterpret_cast<QueryTable*>(query)->periodIndex);
}

bool QueryDisplayExists() { return DisplayWidget() != nullptr; }

void* QueryMessageParent() { return MainWindowWidget(); }

bool QueryWindowPosition(Query* query, int32_t* x, int32_t* y) {
    QueryDialog* window = QueryDialog::ofQuery(query);
    // On false the two outputs are left untouched, so the caller must check the result before
    // using them.
    if (window == nullptr) return false;
    *x = window->x();
    *y = window->y();
    return true;
}

}  // namespace

// Lets the lower layers reach the windows through function pointers instead of depending on this
// code. Each hook set here is reset in UnregisterQueryWindows(); one added to this list has to be
// added there as well.
void RegisterQueryWindows() {
    QueryHooks().closeWindow = CloseQueryWindow;
    QueryHooks().removeGridRow = RemoveGridRow;
    QueryHooks().displayExists = QueryDisplayExists;
    QueryHooks().repaintDisplay = RepaintDisplayIfAny;
    QueryHooks().messageParent = QueryMessageParent;
    QueryHooks().windowPosition = QueryWindowPosition;
    QueryHooks().refreshGroupValues = RefreshGroupValues;
    ViewHooks().closeQueryWindows = CloseAllQueries;
}

void UnregisterQueryWindows() {
    // After this the hooks are null, so a caller that can run this late has to test a hook before
    // calling it.
    QueryHooks().closeWindow = nullptr;
    QueryHooks().removeGridRow = nullptr;
    QueryHooks().displayExists = nullptr;
    QueryHooks().repaintDisplay = nullptr;
    QueryHooks().messageParent = nullptr;
    QueryHooks().windowPosition = nullptr;
    QueryHooks().refreshGroupValues = nullptr;
    ViewHooks().closeQueryWindows = nullptr;
}
