// Copy and paste of cell blocks: the grid keeps the copied texts and their shape; the clipboard gets
// them as tab- and newline-separated text; a paste stores every text through the storing path.
#include <QtGui/QClipboard>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMenu>

#include <vector>

#include "console/log.h"
#include "dataeditor/cellvalues.h"
#include "dataeditor/clipcells.h"
#include "dataeditor/matrixtable.h"
#include "kernel/queries.h"
#include "shell/gui/messagebox.h"

namespace {
// The rows (or columns) from first to last that the grid shows. Copy and paste count and address
// only these: a hidden row (the period names of the multi-period grid, which head its columns) is
// neither copied nor pasted into, so a column copied by its header pastes into another one.
std::vector<int> ShownSections(const QHeaderView* header, int first, int last) {
    std::vector<int> shown;
    for (int i = first; i <= last; ++i)
        if (!header->isSectionHidden(i)) shown.push_back(i);
    return shown;
}
// The position among the shown sections of the first one at or after the section (their count when
// none is).
int ShownPosition(const std::vector<int>& shown, int section) {
    int k = 0;
    while (k < static_cast<int>(shown.size()) && shown[static_cast<size_t>(k)] < section) ++k;
    return k;
}
// The last copy of any grid: its cells as the grid keeps them (numbers as the model holds them) and
// the clipboard text they stand for, so a paste in another grid of that text takes the same values.
struct LastGridCopy {
    QString clipText;
    QStringList cells;
    int rows = 0, columns = 0;
};
LastGridCopy& LastCopy() {
    static LastGridCopy copy;
    return copy;
}
}  // namespace

void MatrixTableWidget::warn(const QString& text) {
    ShowWarningBox(this, tr("TAV Error"), text, tr("OK"), QString(), QString(), 1);
}

bool MatrixTableWidget::checkColRange(int bound) {
    if (bound <= static_cast<int>(ShownSections(horizontalHeader(), 0, columnCount() - 1).size())) return true;
    warn(QStringLiteral("Column range is outside of table size."));
    return false;
}

bool MatrixTableWidget::checkRowRange(int bound) {
    if (bound <= static_cast<int>(ShownSections(verticalHeader(), 0, rowCount() - 1).size())) return true;
    warn(QStringLiteral("Row range is outside of table size."));
    return false;
}

void MatrixTableWidget::slot_clipboardChanged() {
    pasteAction_->setEnabled(!clipboard_->text().isNull() && !mCopiedCells.isEmpty());
}

void MatrixTableWidget::slot_CopyPasteMenuRequested(int row, int column, const QPoint& globalPos) {
    if (!rect().contains(mapFromGlobal(globalPos))) return;
    if (const QueryCell* cell = cellAt(row, column)) pasteAction_->setEnabled(IsCellEditable(cell));
    contextMenu_->popup(globalPos);
}

void MatrixTableWidget::tableCellsCopy() {
    QList<QTableWidgetSelectionRange> ranges = selectedRanges();
    if (ranges.isEmpty() && currentRow() >= 0 && currentColumn() >= 0)
        ranges << QTableWidgetSelectionRange(currentRow(), currentColumn(), currentRow(), currentColumn());
    if (ranges.isEmpty()) return;
    const QTableWidgetSelectionRange s = ranges.first();
    const std::vector<int> rows = ShownSections(verticalHeader(), s.topRow(), s.bottomRow());
    const std::vector<int> columns = ShownSections(horizontalHeader(), s.leftColumn(), s.rightColumn());
    mColumnNum = mRowNum = -1;
    if (rows.size() == 1) mRowNum = rows.front();
    if (columns.size() == 1) mColumnNum = columns.front();
    mCopiedCells.clear();
    mRowSpan = static_cast<int>(rows.size());
    mColSpan = static_cast<int>(columns.size());
    QString clip;
    for (int r : rows) {
        QStringList line;
        for (int c : columns) {
            const QString shown = cellText(r, c);
            line << shown;
            // The grid keeps a number as the model holds it where the cell shows the model's value:
            // pasted in the grid, it stores that value, not its rounding to the shown decimals. The
            // clipboard has the texts as shown.
            QueryCell* cell = editable_ ? cellAt(r, c) : nullptr;
            const std::string held = cell != nullptr && shown == QString::fromStdString(FormatCellValue(cell))
                                         ? HeldNumberText(cell)
                                         : std::string();
            mCopiedCells << (held.empty() ? shown : QString::fromStdString(held));
        }
        clip += line.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    if (mCopiedCells.isEmpty()) clipboard_->clear();
    else clipboard_->setText(mCopiedCells.size() == 1 && mRowNum >= 0 && mColumnNum >= 0 ? clip.chopped(1) : clip);
    mCopiedClipText = clipboard_->text();
    LastCopy() = LastGridCopy{mCopiedClipText, mCopiedCells, mRowSpan, mColSpan};
}

void MatrixTableWidget::pasteText(int row, int column, const QString& text) {
    if (QTableWidgetItem* it = item(row, column)) it->setText(text);
    else setItem(row, column, new MatrixTableWidgetItem(text));
    StoreCellText(this, cellAt(row, column), row, column, text);
}

void MatrixTableWidget::tableCellsPaste() {
    QString warning;
    {
        // The open windows' computed texts follow once, when every cell is stored.
        const QueryStoreBatch batch;
        warning = pasteCopiedCells();
    }
    if (!warning.isEmpty()) warn(warning);
}

QString MatrixTableWidget::pasteCopiedCells() {
    // Cells copied or pasted before stand for the clipboard only while it still holds their text: text
    // copied since, in another grid or program, is what the user pastes.
    const QString clipText = clipboard_->text();
    if (!mCopiedCells.isEmpty() && clipText != mCopiedClipText) mCopiedCells.clear();
    if (mCopiedCells.isEmpty()) {
        const QString text = clipText;
        if (text.isNull()) return QString();
        mColumnNum = mRowNum = -1;
        int rows = 0, columns = 0;
        QStringList cells = ParseClipboardCells(text, &rows, &columns);
        if (cells.isEmpty()) return QString();
        // Another grid's copy, read back in its shape: its cells as that grid keeps them.
        const LastGridCopy& last = LastCopy();
        if (!last.clipText.isEmpty() && text == last.clipText && rows == last.rows && columns == last.columns &&
            cells.size() == last.cells.size())
            cells = last.cells;
        mRowSpan = rows;
        mColSpan = columns;
        mCopiedCells = cells;
        mCopiedClipText = text;
    }
    if (mColSpan <= 0 || mRowSpan <= 0) return QString();
    const int n = static_cast<int>(mCopiedCells.size());
    const bool singleColumn = mColumnNum >= 0 && mRowNum < 0;
    const bool singleRow = mRowNum >= 0 && mColumnNum < 0;
    const bool singleCell = mRowNum >= 0 && mColumnNum >= 0;
    bool skipped = false;
    // Targets are counted among the shown rows and columns; put takes those positions.
    const std::vector<int> shownRows = ShownSections(verticalHeader(), 0, rowCount() - 1);
    const std::vector<int> shownColumns = ShownSections(horizontalHeader(), 0, columnCount() - 1);
    auto put = [this, &skipped, &shownRows, &shownColumns](int r, int c, const QString& text) {
        if (r < 0 || c < 0 || r >= static_cast<int>(shownRows.size()) || c >= static_cast<int>(shownColumns.size())) {
            skipped = true;
            return;
        }
        r = shownRows[static_cast<size_t>(r)];
        c = shownColumns[static_cast<size_t>(c)];
        if (canTakePastedText(r, c)) pasteText(r, c, text);
        else skipped = true;
    };
    const QList<QTableWidgetSelectionRange> ranges = selectedRanges();
    if (ranges.isEmpty()) {
        if (currentRow() < 0 || currentColumn() < 0) return QString();
        const int row = ShownPosition(shownRows, currentRow()), col = ShownPosition(shownColumns, currentColumn());
        endCurrentEdit();
        if (singleRow && !checkColRange(col + n)) {
            LogPrintf("checkColRange failed: mColumnNum = %d, mRowNum = %d, mCopiedCells size = %d, col = %d\n",
                      mColumnNum, mRowNum, n, currentColumn());
            return QString();
        }
        if (singleColumn && !checkRowRange(row + n)) {
            LogPrintf("checkRowRange failed: mColumnNum = %d, mRowNum = %d mCopiedCells size = %d, row = %d\n",
                      mColumnNum, mRowNum, n, currentRow());
            return QString();
        }
        if (!singleRow && !singleColumn && !singleCell) {
            if (!checkColRange(col + mColSpan)) {
                LogPrintf("checkColRange failed: mColumnNum = %d, mRowNum = %d, mCopiedCells size = %d, mColSpan = %d, "
                          "col = %d\n",
                          mColumnNum, mRowNum, n, mColSpan, currentColumn());
                return QString();
            }
            if (!checkRowRange(row + mRowSpan)) {
                LogPrintf("checkRowRange failed: mColumnNum = %d, mRowNum = %d, RowSpan = %d, row = %d\n", mColumnNum,
                          mRowNum, mRowSpan, currentRow());
                return QString();
            }
        }
        for (int i = 0; i < n; ++i) {
            if (singleColumn || singleCell) put(row + i, col, mCopiedCells[i]);
            else if (singleRow) put(row, col + i, mCopiedCells[i]);
            else put(row + i / mColSpan, col + i % mColSpan, mCopiedCells[i]);
        }
        return skipped ? QStringLiteral("One or more cells in paste area are read only and have not been changed.")
                       : QString();
    }
    const QTableWidgetSelectionRange s = ranges.first();
    const int top = ShownPosition(shownRows, s.topRow()), left = ShownPosition(shownColumns, s.leftColumn());
    const int rows = static_cast<int>(ShownSections(verticalHeader(), s.topRow(), s.bottomRow()).size());
    const int columns = static_cast<int>(ShownSections(horizontalHeader(), s.leftColumn(), s.rightColumn()).size());
    if (rows == 0 || columns == 0) return QString();
    const int bottom = top + rows - 1, right = left + columns - 1;
    if (rows == 1 && columns == 1) {
        if (singleCell) {
            const int r = shownRows[static_cast<size_t>(top)], c = shownColumns[static_cast<size_t>(left)];
            if (!canTakePastedText(r, c))
                return QStringLiteral("Selected cell in paste area is read only and has not been changed.");
            pasteText(r, c, mCopiedCells.first());
            return QString();
        }
        if (singleRow) {
            if (!checkColRange(left + n)) {
                LogPrintf("checkColRange failed: mColumnNum = %d, mRowNum = %d, mCopiedCells size = %d, leftCol = %d\n",
                          mColumnNum, mRowNum, n, s.leftColumn());
                return QString();
            }
            for (int i = 0; i < n; ++i) put(top, left + i, mCopiedCells[i]);
        } else if (singleColumn) {
            if (!checkRowRange(top + n)) {
                LogPrintf("checkRowRange failed: mColumnNum = %d, mRowNum = %d, mCopiedCells size = %d, topRow = %d\n",
                          mColumnNum, mRowNum, n, s.topRow());
                return QString();
            }
            for (int i = 0; i < n; ++i) put(top + i, left, mCopiedCells[i]);
        } else {
            if (!checkRowRange(top + mRowSpan)) {
                LogPrintf("checkRowRange failed: mColumnNum = %d, mRowSpan = %d, s.topRow = %d\n", mColumnNum, mRowSpan,
                          s.topRow());
                return QString();
            }
            if (!checkColRange(left + mColSpan)) {
                LogPrintf("checkColRange failed: mColumnNum = %d, mRowNum = %d, mColSpan = %d, leftCol = %d\n",
                          mColumnNum, mRowNum, mColSpan, s.leftColumn());
                return QString();
            }
            for (int i = 0; i < n; ++i) put(top + i / mColSpan, left + i % mColSpan, mCopiedCells[i]);
        }
        return skipped ? QStringLiteral("At least one cell in paste area is read only and has not been changed.")
                       : QString();
    }
    const bool sameShape = mRowSpan == rows && mColSpan == columns;
    const bool columnFits = (singleColumn || singleCell) && mRowSpan == rows;
    const bool rowFits = (singleRow || singleCell) && mColSpan == columns;
    const bool tiles = rows % mRowSpan == 0 && columns % mColSpan == 0;
    if (!sameShape && !columnFits && !rowFits && !tiles) {
        warn(QStringLiteral("Region for pasting does match copied data region."));
        return QString();
    }
    if (singleCell) {
        for (int r = top; r <= bottom; ++r)
            for (int c = left; c <= right; ++c) put(r, c, mCopiedCells.first());
    } else if (singleColumn && mRowSpan == rows) {
        for (int c = left; c <= right; ++c)
            for (int i = 0; i < n; ++i) put(top + i, c, mCopiedCells[i]);
    } else if (singleRow && mColSpan == columns) {
        for (int r = top; r <= bottom; ++r)
            for (int i = 0; i < n; ++i) put(r, left + i, mCopiedCells[i]);
    } else {
        for (int t = 0; t < rows / mRowSpan; ++t)
            for (int u = 0; u < columns / mColSpan; ++u)
                for (int i = 0; i < n; ++i)
                    put(top + t * mRowSpan + i / mColSpan, left + u * mColSpan + i % mColSpan, mCopiedCells[i]);
    }
    return skipped ? QStringLiteral("At least one cell in paste area is read only and has not been changed.")
                   : QString();
}
