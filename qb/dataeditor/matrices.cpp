// The matrix builders over query records.
#include "dataeditor/matrices.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QHeaderView>

#include <algorithm>
#include <cstring>

#include "console/hooks.h"
#include "console/log.h"
#include "console/messages.h"
#include "kernel/fields.h"
#include "kernel/queries.h"
#include "kernel/records.h"
#include "shell/gui/mainwindow.h"

namespace {

QString MatrixTr(const char* text) { return QCoreApplication::translate("MatrixTableWidget", text); }

bool MatrixStarts(const char* label, const char* prefix) {
    return label != nullptr && std::strncmp(label, prefix, std::strlen(prefix)) == 0;
}

QString LabelOf(const QueryCell* cell) {
    return cell->field != nullptr && cell->field->label != nullptr ? QString::fromUtf8(cell->field->label) : QString();
}

// The records' own hidden test: the field's flag, the cell's suppression, no type.
bool Hidden(const QueryCell* cell) {
    const FieldDesc* f = cell->field;
    return f == nullptr || f->hidden || cell->suppressed || f->type == FieldType::None;
}

bool MultiRecordEditable() {
    QORBQtMainWindow* window = MainWindow();
    return window == nullptr || window->isAllPeriodsLevel();
}

void Critical(const char* text) {
    ShowMessageDialogQString(nullptr, kMessageCritical, MatrixTr(text), nullptr, nullptr, nullptr, nullptr, 0, false);
}

std::vector<int> ShownPositions(QueryCell* first, int cellsPerRecord) {
    std::vector<int> shown;
    for (int i = 0; i < cellsPerRecord; ++i)
        if (!Hidden(&first[i])) shown.push_back(i);
    return shown;
}

// Rows are the shown fields of the first record, columns the records.
MatrixTableWidget::CellGrid FieldRowsGrid(QueryCell** records, int recordCount, const std::vector<int>& shown) {
    MatrixTableWidget::CellGrid grid(shown.size(), std::vector<QueryCell*>(static_cast<size_t>(recordCount), nullptr));
    for (size_t k = 0; k < shown.size(); ++k)
        for (int j = 0; j < recordCount; ++j)
            if (records[j] != nullptr) grid[k][static_cast<size_t>(j)] = &records[j][shown[k]];
    return grid;
}

}  // namespace

MatrixTableWidget* CreateMatrixTableWidget(QWidget* parent, int rows, int columns, const MatrixTableWidget::CellGrid& grid,
                                           const QStringList& rowLabels, const QStringList& columnLabels, bool editable,
                                           bool forceItems, MatrixTableWidget* reuse, int rowLabelWidth) {
    QStringList cleaned, shownLabels;
    for (QString label : rowLabels) {
        label.remove(QStringLiteral(" ?"));
        label.remove(QStringLiteral(" ="));
        label.remove(QLatin1Char('?'));
        label.remove(QLatin1Char('='));
        cleaned << label;
        shownLabels << MatrixTr(label.toUtf8().constData());
    }
    MatrixTableWidget* table = reuse != nullptr ? reuse : new MatrixTableWidget(parent);
    table->setCells(rows, columns, grid, editable, forceItems);
    if (rowLabels.isEmpty()) {
        table->verticalHeader()->hide();
        table->setLeftMargin(0);
    } else {
        table->verticalHeader()->show();
        // A shorter label list leaves the last rows with their numbers.
        table->setVerticalHeaderLabels(shownLabels);
        int width = rowLabelWidth;
        if (width == -1) {
            const QFontMetrics metrics(table->verticalHeader()->font());
            width = 0;
            for (const QString& label : shownLabels) width = std::max(width, metrics.horizontalAdvance(label));
        }
        table->setLeftMargin(width + 10);
        table->verticalHeader()->setFixedWidth(width + 10);
    }
    table->setRowLabels(cleaned);
    if (!columnLabels.isEmpty()) {
        table->horizontalHeader()->show();
        table->setHorizontalHeaderLabels(columnLabels);
    } else {
        table->horizontalHeader()->hide();
    }
    return table;
}

MatrixTableWidget* BuildFieldListMatrix(QWidget* parent, QueryCell* cells, int count, bool withRowLabels, bool hideMode,
                                        bool findTemplateMode, bool leaveOutPeriodRows, bool leaveOutIdentifierRows,
                                        MatrixTableWidget* reuse, int rowLabelWidth) {
    std::vector<QueryCell*> kept;
    for (int i = 0; i < count; ++i) {
        QueryCell* cell = &cells[i];
        if (IsQueryCellHidden(cell, hideMode, findTemplateMode)) continue;
        const char* label = cell->field != nullptr ? cell->field->label : nullptr;
        if (leaveOutPeriodRows && MatrixStarts(label, "Period") && !MatrixStarts(label, "Periods to Delay")) continue;
        if (leaveOutIdentifierRows && (MatrixStarts(label, "Integration ID") || MatrixStarts(label, "Commodity Id"))) continue;
        kept.push_back(cell);
    }
    if (kept.empty()) {
        Critical("There should be at least one row in a query.");
        return nullptr;
    }
    MatrixTableWidget::CellGrid grid;
    QStringList labels;
    for (QueryCell* cell : kept) {
        grid.push_back({cell});
        if (withRowLabels) labels << LabelOf(cell).simplified();
    }
    return CreateMatrixTableWidget(parent, static_cast<int>(kept.size()), 1, grid, labels, QStringList(), true, false,
                                   reuse, rowLabelWidth);
}

MatrixTableWidget* BuildObjectRowsMatrix(QWidget* parent, QueryCell** records, int recordCount, int cellsPerRecord,
                                         bool forceItems) {
    if (recordCount <= 0 || records == nullptr || records[0] == nullptr) {
        Critical("There should be at least one column in a query.");
        return nullptr;
    }
    std::vector<int> shown;
    QStringList labels;
    for (int i = 0; i < cellsPerRecord; ++i) {
        if (Hidden(&records[0][i])) {
            qDebug("column ignored %d ", i);
            continue;
        }
        shown.push_back(i);
        labels << MatrixTr(LabelOf(&records[0][i]).toUtf8().constData()).simplified();
    }
    if (shown.empty()) {
        Critical("There should be at least one column in a query.");
        return nullptr;
    }
    MatrixTableWidget::CellGrid grid(static_cast<size_t>(recordCount));
    for (int r = 0; r < recordCount; ++r)
        for (int k : shown) grid[static_cast<size_t>(r)].push_back(records[r] != nullptr ? &records[r][k] : nullptr);
    return CreateMatrixTableWidget(parent, recordCount, static_cast<int>(shown.size()), grid, QStringList(), labels,
                                   MultiRecordEditable(), forceItems, nullptr, -1);
}

namespace {
MatrixTableWidget* FieldRows(QWidget* parent, QueryCell** records, int recordCount, int cellsPerRecord,
                             const QStringList& columnLabels, bool withRowLabels, bool editable) {
    const std::vector<int> shown =
        recordCount > 0 && records != nullptr && records[0] != nullptr ? ShownPositions(records[0], cellsPerRecord)
                                                                       : std::vector<int>();
    QStringList rowLabels;
    if (withRowLabels)
        for (int k : shown) rowLabels << LabelOf(&records[0][k]).simplified();
    return CreateMatrixTableWidget(parent, static_cast<int>(shown.size()), std::max(recordCount, 0),
                                   FieldRowsGrid(records, recordCount, shown), rowLabels, columnLabels, editable, false,
                                   nullptr, -1);
}
}  // namespace

MatrixTableWidget* BuildFieldRowsMatrix(QWidget* parent, QueryCell** records, int recordCount, int cellsPerRecord,
                                        const QStringList& columnLabels) {
    return FieldRows(parent, records, recordCount, cellsPerRecord, columnLabels, true, MultiRecordEditable());
}

MatrixTableWidget* BuildFieldRowsMatrixUnlabelled(QWidget* parent, QueryCell** records, int recordCount,
                                                  int cellsPerRecord) {
    return FieldRows(parent, records, recordCount, cellsPerRecord, QStringList(), true, MultiRecordEditable());
}

MatrixTableWidget* BuildPropertyMatrix(QWidget* parent, QueryCell** records, int recordCount, int cellsPerRecord,
                                       const QStringList& columnLabels) {
    MatrixTableWidget* table = FieldRows(parent, records, recordCount, cellsPerRecord, columnLabels, false, true);
    if (recordCount <= 0 || records == nullptr || records[0] == nullptr) return table;
    const std::vector<int> shown = ShownPositions(records[0], cellsPerRecord);
    for (size_t k = 0; k < shown.size(); ++k) {
        if (shown[k] >= cellsPerRecord - 8) continue;
        QString label = LabelOf(&records[0][shown[k]]);
        label.remove(QStringLiteral(" ?"));
        label.remove(QLatin1Char('?'));
        table->setText(static_cast<int>(k), 0, MatrixTr(label.toUtf8().constData()));
    }
    return table;
}
