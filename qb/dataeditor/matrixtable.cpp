// The grid widget: cell items and editors, the delegate that opens and commits them, the Tab walks,
// the cell grid with its period-group view, and the painting of read-only and numeric cells.
#include "dataeditor/matrixtable.h"

#include <QtCore/QSet>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionButton>

#include "dataeditor/cellvalues.h"
#include "groups/periodvalues.h"
#include "kernel/classids.h"
#include "kernel/fields.h"
#include "kernel/records.h"

namespace {
bool IsChoiceType(FieldType t) {
    const auto code = static_cast<uint32_t>(t);
    return (code >= 1 && code <= 6) || t == FieldType::NestedString || t == FieldType::Multi;
}
bool IsNumberType(FieldType t) {
    return t == FieldType::Integer || t == FieldType::PosInteger || t == FieldType::Double ||
           t == FieldType::PosDouble || t == FieldType::FuncDouble;
}
}  // namespace

uint32_t EffectiveAccess(const QueryCell* cell) {
    if (cell == nullptr) return FieldReadOnly;
    if (cell->markWord != 0) return cell->markWord;
    return cell->field != nullptr ? (cell->field->access & 0xFF) : FieldReadOnly;
}

bool IsCellEditable(const QueryCell* cell) { return EffectiveAccess(cell) != FieldReadOnly; }

// ---- Items and editors.

ComboTableItem::ComboTableItem(const QStringList& entries) : QTableWidgetItem(kComboItemType), entries_(entries) {
    setText(entries_.value(0));
}

void ComboTableItem::setCurrentItem(int i) {
    if (i < 0 || i >= entries_.size()) return;
    current_ = i;
    setText(entries_[i]);
}

bool ComboTableItem::setCurrentText(const QString& text) {
    const int at = entries_.indexOf(text);
    if (at < 0) return false;
    setCurrentItem(at);
    return true;
}

ZelQCheckTableItemEditor::ZelQCheckTableItemEditor(QWidget* parent, int row, int column, bool checked)
    : QWidget(parent), checked_(checked), row_(row), column_(column) {
    setObjectName(QStringLiteral("checkbox"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
}

void ZelQCheckTableItemEditor::setChecked(bool checked) {
    checked_ = checked;
    update();
}

void ZelQCheckTableItemEditor::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().brush(QPalette::Active, QPalette::Base));
    QStyleOptionButton option;
    option.initFrom(this);
    const int w = style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this);
    const int h = style()->pixelMetric(QStyle::PM_IndicatorHeight, &option, this);
    option.rect = QRect((width() - w) / 2, (height() - h) / 2, w, h);
    option.state = QStyle::State_Enabled | (checked_ ? QStyle::State_On : QStyle::State_Off);
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, this);
}

void ZelQCheckTableItemEditor::flip() {
    checked_ = !checked_;
    repaint();
    emit toggled(row_, column_);
}

void ZelQCheckTableItemEditor::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) flip();
    else QWidget::mousePressEvent(event);
}

void ZelQCheckTableItemEditor::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space) flip();
    else QWidget::keyPressEvent(event);
}

CopyPasteLineEdit::CopyPasteLineEdit(QWidget* parent, MatrixTableWidget* table) : QLineEdit(parent), table_(table) {
    // The in-cell editor: frameless, so it covers the cell exactly.
    setObjectName(QStringLiteral("qt_tableeditor"));
    setFrame(false);
    setMaxLength(512);
}

// ---- Delegate.

TabTableDelegate::TabTableDelegate(TabTable* table) : CommitSafeStyledDelegate(table), table_(table) {}

QWidget* TabTableDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
    QTableWidgetItem* item = table_->item(index.row(), index.column());
    QWidget* editor = nullptr;
    if (item != nullptr && item->type() == kComboItemType) {
        auto* combo = new QComboBox(parent);
        combo->setEditable(false);
        {
            const QSignalBlocker block(combo);
            combo->addItems(static_cast<ComboTableItem*>(item)->entries());
        }
        // A choice is a commit: the value is reported as soon as the user picks an entry.
        connect(combo, QOverload<int>::of(&QComboBox::activated), this, [this, combo](int) {
            auto* self = const_cast<TabTableDelegate*>(this);
            combo->setProperty("tavPicked", true);
            emit self->commitData(combo);
        });
        editor = combo;
    } else {
        auto* line = new CopyPasteLineEdit(parent, qobject_cast<MatrixTableWidget*>(table_));
        editor = line;
    }
    table_->editorOpened(editor, index.row(), index.column());
    return editor;
}

void TabTableDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    QTableWidgetItem* item = table_->item(index.row(), index.column());
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        const QSignalBlocker block(combo);
        if (item != nullptr && item->type() == kComboItemType)
            combo->setCurrentIndex(static_cast<ComboTableItem*>(item)->currentItem());
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        if (line->property("tavFilled").toBool()) return;
        line->setProperty("tavFilled", true);
        line->setText(item != nullptr ? item->text() : QString());
        line->selectAll();
    }
}

void TabTableDelegate::writeData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const {
    const int row = index.row(), column = index.column();
    QTableWidgetItem* item = table_->item(row, column);
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        if (item == nullptr || item->type() != kComboItemType) return;
        auto* choice = static_cast<ComboTableItem*>(item);
        if (combo->currentIndex() < 0) return;
        // The editor also commits when it closes (the current cell moves, the window finishes its
        // edits): a list the user left without picking an entry reports nothing, or a value that is
        // not among the entries (shown as the first one) would be replaced by that entry.
        const bool picked = combo->property("tavPicked").toBool();
        combo->setProperty("tavPicked", false);
        if (!picked && combo->currentIndex() == choice->currentItem()) return;
        choice->setCurrentItem(combo->currentIndex());
        table_->reportValueChanged(row, column);
        return;
    }
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (line == nullptr) return;
    const QString text = line->text();
    if (item != nullptr && item->text() == text) return;
    if (item == nullptr) table_->setItem(row, column, new MatrixTableWidgetItem(text));
    else item->setText(text);
    table_->reportValueChanged(row, column);
}

void TabTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (table_->isPaintingSuspended()) return;
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const int row = index.row(), column = index.column();
    opt.displayAlignment = (table_->isNumericCell(row, column) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    if (table_->isCellReadOnly(row, column)) {
        const QBrush shade(QApplication::palette().color(QPalette::Disabled, QPalette::Window));
        painter->fillRect(opt.rect, shade);
        opt.backgroundBrush = shade;
    }
    QStyledItemDelegate::paint(painter, opt, index);
}

// ---- TabTable.

TabTable::TabTable(QWidget* parent, const QString& name) : QTableWidget(parent) {
    if (!name.isEmpty()) setObjectName(name);
    setItemDelegate(new TabTableDelegate(this));
    setTabKeyNavigation(false);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
}

void TabTable::setRowReadOnly(int row, bool readOnly) {
    if (readOnly) readOnlyRows_.insert(row);
    else readOnlyRows_.erase(row);
}

void TabTable::setColumnReadOnly(int column, bool readOnly) {
    if (readOnly) readOnlyColumns_.insert(column);
    else readOnlyColumns_.erase(column);
}

void TabTable::setReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
}

bool TabTable::isCellReadOnly(int row, int column) const {
    if (readOnly_ || isRowReadOnly(row) || isColumnReadOnly(column)) return true;
    QTableWidgetItem* it = item(row, column);
    return it != nullptr && (!(it->flags() & Qt::ItemIsEnabled) || !(it->flags() & Qt::ItemIsEditable));
}

void TabTable::editorOpened(QWidget* editor, int row, int column) {
    openEditor_ = editor;
    editRow_ = row;
    editColumn_ = column;
}

void TabTable::endEdit(bool accept) {
    QWidget* editor = openEditor_;
    if (editor == nullptr) return;
    if (accept) itemDelegate()->setModelData(editor, model(), model()->index(editRow_, editColumn_));
    QTableWidget::closeEditor(editor, QAbstractItemDelegate::NoHint);
    openEditor_ = nullptr;
}

void TabTable::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (editor == openEditor_) openEditor_ = nullptr;
    if (hint != QAbstractItemDelegate::EditNextItem && hint != QAbstractItemDelegate::EditPreviousItem) {
        QTableWidget::closeEditor(editor, hint);
        return;
    }
    QTableWidget::closeEditor(editor, QAbstractItemDelegate::NoHint);
    if (!walkFromEditor(hint == QAbstractItemDelegate::EditNextItem))
        QWidget::focusNextPrevChild(hint == QAbstractItemDelegate::EditNextItem);
}

bool TabTable::walkFromEditor(bool forward) {
    const int rows = rowCount(), columns = columnCount();
    int r = currentRow(), c = currentColumn();
    if (rows == 0 || columns == 0) return false;
    if (forward) {
        if (c >= columns - 1 && r >= rows - 1) return false;
        r = std::min(r, rows - 1);
        for (++c;; ++c) {
            if (c >= columns) c = 0, ++r;
            if (r >= rows) return true;
            if (!isCellReadOnly(r, c)) break;
        }
    } else {
        if (r == 0 && c == 0) return false;
        for (--c;; --c) {
            if (c < 0) c = columns - 1, --r;
            if (r < 0) return true;
            if (!isCellReadOnly(r, c)) break;
        }
    }
    setCurrentCell(r, c);
    edit(model()->index(r, c));
    return true;
}

// ---- MatrixTableWidget.

namespace {
// The grids alive: a query's cells may outlive their grid and a grid its cells (a query frees its
// cells on paths that do not pass by the window), so a cell's grid is followed only while it lives
// and a grid never follows its pointers to cells it is letting go of.
QSet<const MatrixTableWidget*>& LiveGrids() {
    static QSet<const MatrixTableWidget*> grids;
    return grids;
}
}  // namespace

MatrixTableWidget* MatrixTableWidget::live(void* grid) {
    auto* g = static_cast<MatrixTableWidget*>(grid);
    return g != nullptr && LiveGrids().contains(g) ? g : nullptr;
}

MatrixTableWidget::MatrixTableWidget(QWidget* parent, const QString& name) : TabTable(parent, name) {
    LiveGrids().insert(this);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QTableWidget::currentCellChanged, this,
            [this](int row, int column, int, int) { slot_CurrentChanged(row, column); });
    connect(this, &TabTable::valueChanged, this, &MatrixTableWidget::slot_ValueChanged);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        slot_CopyPasteMenuRequested(rowAt(pos.y()), columnAt(pos.x()), viewport()->mapToGlobal(pos));
    });
    clipboard_ = QGuiApplication::clipboard();
    connect(clipboard_, &QClipboard::dataChanged, this, &MatrixTableWidget::slot_clipboardChanged);
    contextMenu_ = new QMenu(QStringLiteral("qt_edit_menu"), this);
    QAction* copy = contextMenu_->addAction(tr("Copy"), this, &MatrixTableWidget::tableCellsCopy);
    copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    pasteAction_ = contextMenu_->addAction(tr("Paste"), this, &MatrixTableWidget::tableCellsPaste);
    pasteAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    pasteAction_->setEnabled(false);
}

// Cells that outlive the grid still name it; live() tells them it is gone.
MatrixTableWidget::~MatrixTableWidget() { LiveGrids().remove(this); }

void MatrixTableWidget::releaseCells() {
    cellGrid_.clear();
    cellMap_.clear();
}

void MatrixTableWidget::removeCellRow(int row) {
    if (row < 0 || row >= rowCount()) return;
    if (static_cast<size_t>(row) < cellGrid_.size()) cellGrid_.erase(cellGrid_.begin() + row);
    // The rows below move up one; the row's own cells are forgotten (compared, never followed).
    for (auto it = cellMap_.begin(); it != cellMap_.end();) {
        if (it->y() == row) {
            it = cellMap_.erase(it);
            continue;
        }
        if (it->y() > row) it->setY(it->y() - 1);
        ++it;
    }
    removeRow(row);
}

void MatrixTableWidget::setCells(int rows, int columns, const CellGrid& grid, bool editable, bool forceItems) {
    releaseCells();
    clearContents();
    setRowCount(0);
    setColumnCount(0);
    setReadOnly(false);
    editable_ = editable;
    cellGrid_ = grid;
    cellGrid_.resize(static_cast<size_t>(std::max(rows, 0)));
    for (auto& row : cellGrid_) row.resize(static_cast<size_t>(std::max(columns, 0)), nullptr);
    setRowCount(std::max(rows, 0));
    setColumnCount(std::max(columns, 0));
    cellMap_.clear();
    periodGroupTexts_.clear();
    const QueryCell* first = rows > 0 && columns > 0 ? cellGrid_[0][0] : nullptr;
    const auto* firstObject = first != nullptr ? static_cast<const LoadSave*>(first->cellObject) : nullptr;
    const bool attachLinks = firstObject != nullptr &&
                             (firstObject->classId == ClassPALink || firstObject->classId == ClassBlenderLink ||
                              firstObject->classId == ClassSeparatorLink);
    if (!editable && !forceItems && !attachLinks) {
        fillPeriodGroupView();
    } else {
        for (int r = 0; r < rows; ++r) {
            const std::vector<QueryCell*>& cells = cellGrid_[static_cast<size_t>(r)];
            // Fitting a row measures all its cells: the row is fitted once, after the last of its
            // cells that asks for it, which leaves it as high as fitting after each of them would.
            int fitAt = -1;
            for (int c = 0; c < columns; ++c)
                if (CellFitsRow(cells[static_cast<size_t>(c)])) fitAt = c;
            for (int c = 0; c < columns; ++c) {
                QueryCell* cell = cells[static_cast<size_t>(c)];
                if (cell == nullptr) continue;
                cellMap_[cell] = QPoint(c, r);
                cell->cellGrid = this;
                SetMatrixItemFromCell(this, r, c, cell, c == fitAt);
            }
        }
    }
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setDragEnabled(false);
    mColumnNum = mRowNum = -1;
    mRowSpan = mColSpan = 0;
    mCopiedCells.clear();
    mCopiedClipText.clear();
    pasteAction_->setEnabled(false);
    if (!editable_) setReadOnly(true);
    paintingSuspended_ = false;
}

void MatrixTableWidget::fillPeriodGroupView() {
    const QueryCell* first = cellGrid_.empty() || cellGrid_[0].empty() ? nullptr : cellGrid_[0][0];
    const auto* object = first != nullptr ? static_cast<const LoadSave*>(first->cellObject) : nullptr;
    auto holder = object != nullptr ? PeriodGroupPropertiesHolderFactory::instance()->create(object->classId) : nullptr;
    if (!holder) return;
    holder->collectRows(cellGrid_);
    buildGroupedTexts(holder.get(), cellGrid_, periodGroupTexts_);
    const int groups = static_cast<int>(periodGroupTexts_.size());
    for (int g = 0; g < groups && g < columnCount(); ++g)
        for (int r = 0; r < rowCount(); ++r) {
            setText(r, g, periodGroupTexts_[static_cast<size_t>(g)].value(r));
            if (QTableWidgetItem* it = item(r, g)) it->setFlags(it->flags() & ~Qt::ItemIsEnabled);
        }
    for (int c = columnCount() - 1; c >= groups; --c) removeColumn(c);
    resizeColumnsToContents();
    setReadOnly(true);
}

bool MatrixTableWidget::findCellPosition(int* row, int* column, const QueryCell* cell) const {
    auto it = cellMap_.find(cell);
    if (it == cellMap_.end()) return false;
    *row = it->y();
    *column = it->x();
    return true;
}

QueryCell* MatrixTableWidget::cellAt(int row, int column) const {
    if (row < 0 || column < 0 || row >= static_cast<int>(cellGrid_.size())) return nullptr;
    const auto& cells = cellGrid_[static_cast<size_t>(row)];
    return column < static_cast<int>(cells.size()) ? cells[static_cast<size_t>(column)] : nullptr;
}

void MatrixTableWidget::setText(int row, int column, const QString& text) {
    const QString simple = text.simplified();
    QTableWidgetItem* it = item(row, column);
    if (!editable_) {
        if (it != nullptr) it->setText(simple);
        else setItem(row, column, new MatrixTableWidgetItem(simple));
        return;
    }
    QWidget* widget = cellWidget(row, column);
    if (auto* button = qobject_cast<QPushButton*>(widget)) button->setText(simple);
    if (it == nullptr) {
        setItem(row, column, new MatrixTableWidgetItem(simple));
        return;
    }
    const QueryCell* cell = cellAt(row, column);
    if (cell == nullptr || cell->field == nullptr || !IsCellEditable(cell) || !IsChoiceType(cell->field->type)) {
        it->setText(simple);
        return;
    }
    if (widget != nullptr && qstrcmp(widget->metaObject()->className(), "ZelQCheckTableItemEditor") == 0) {
        const bool checked = text == tr("Yes");
        if (it->type() == kCheckItemType) static_cast<ZelQCheckTableItem*>(it)->setChecked(checked);
        static_cast<ZelQCheckTableItemEditor*>(widget)->setChecked(checked);
        return;
    }
    if (it->type() == kComboItemType) {
        auto* combo = static_cast<ComboTableItem*>(it);
        // An unmatched text leaves the last entry current.
        if (!combo->setCurrentText(text)) combo->setCurrentItem(static_cast<int>(combo->entries().size()) - 1);
        return;
    }
    it->setText(simple);
}

QString MatrixTableWidget::cellText(int row, int column) const {
    QTableWidgetItem* it = item(row, column);
    if (it == nullptr) return QString();
    if (it->type() == kComboItemType) return static_cast<ComboTableItem*>(it)->currentText();
    if (it->type() == kCheckItemType) return static_cast<ZelQCheckTableItem*>(it)->isChecked() ? tr("Yes") : tr("No");
    return it->text();
}

void MatrixTableWidget::endCurrentEdit() {
    if (currentRow() < 0 || currentColumn() < 0 || openEditor() == nullptr) return;
    if (editRow() != currentRow() || editColumn() != currentColumn()) return;
    if (qobject_cast<QComboBox*>(openEditor()) != nullptr) return;
    endEdit(true);
}

void MatrixTableWidget::finishEdit() {
    if (editRow() >= 0 && editColumn() >= 0) endEdit(true);
}

bool MatrixTableWidget::isCellReadOnly(int row, int column) const {
    if (!editable_) return false;
    if (TabTable::isCellReadOnly(row, column)) return true;
    const QueryCell* cell = cellAt(row, column);
    if (row >= static_cast<int>(cellGrid_.size())) return true;
    return cell != nullptr && EffectiveAccess(cell) == FieldReadOnly;
}

bool MatrixTableWidget::isNumericCell(int row, int column) const {
    const QueryCell* cell = cellAt(row, column);
    return cell != nullptr && cell->field != nullptr && IsNumberType(cell->field->type);
}

bool MatrixTableWidget::canTakePastedText(int row, int column) const {
    const QueryCell* cell = cellAt(row, column);
    if (cell == nullptr || cell->field == nullptr || !IsCellEditable(cell)) return false;
    const auto code = static_cast<uint32_t>(cell->field->type);
    return code >= 7 && code <= 13;
}

void MatrixTableWidget::slot_CurrentChanged(int, int) {}

void MatrixTableWidget::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        if (event->key() == Qt::Key_C) {
            tableCellsCopy();
            return;
        }
        if (event->key() == Qt::Key_V) {
            tableCellsPaste();
            return;
        }
    }
    TabTable::keyPressEvent(event);
}

void MatrixTableWidget::focusInEvent(QFocusEvent* event) {
    if (rowCount() > 0 && columnCount() > 0) {
        if (event->reason() == Qt::TabFocusReason) setCurrentCell(0, 0);
        else if (event->reason() == Qt::BacktabFocusReason) setCurrentCell(rowCount() - 1, columnCount() - 1);
    }
    TabTable::focusInEvent(event);
}

bool MatrixTableWidget::focusNextPrevChild(bool next) {
    int r = currentRow(), c = currentColumn();
    if (r < 0 || c < 0) return QWidget::focusNextPrevChild(next);
    const int columns = columnCount();
    for (;;) {
        c += next ? 1 : -1;
        if (c >= columns) c = 0, ++r;
        if (c < 0) c = columns - 1, --r;
        if (r < 0 || r >= rowCount()) return QWidget::focusNextPrevChild(next);
        const QueryCell* cell = cellAt(r, c);
        if (cell != nullptr && cell->field != nullptr && IsCellEditable(cell)) {
            setCurrentCell(r, c);
            return true;
        }
    }
}

void MatrixTableWidget::paintEvent(QPaintEvent* event) {
    if (!isVisible() || paintingSuspended_) return;
    TabTable::paintEvent(event);
}
