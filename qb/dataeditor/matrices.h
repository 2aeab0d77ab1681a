// The matrix builders: which cells of query records a grid shows, how rows and columns are laid out,
// their header labels, and whether the grid edits the model. Every grid is made by
// CreateMatrixTableWidget; each placed cell points back to its grid.
#pragma once

#include <QtCore/QStringList>

#include "dataeditor/matrixtable.h"

class QWidget;
struct QueryCell;

// Row labels lose " ?", " =", "?" and "=" and are shown translated; a row label width of -1 measures
// the labels. Without column labels the horizontal header is hidden.
MatrixTableWidget* CreateMatrixTableWidget(QWidget* parent, int rows, int columns, const MatrixTableWidget::CellGrid& grid,
                                           const QStringList& rowLabels, const QStringList& columnLabels, bool editable,
                                           bool forceItems, MatrixTableWidget* reuse, int rowLabelWidth);

// One record's shown fields as rows of one value column; null (with "There should be at least one
// row in a query.") when no row would be shown.
MatrixTableWidget* BuildFieldListMatrix(QWidget* parent, QueryCell* cells, int count, bool withRowLabels, bool hideMode,
                                        bool findTemplateMode, bool leaveOutPeriodRows, bool leaveOutIdentifierRows,
                                        MatrixTableWidget* reuse, int rowLabelWidth);
// Multi-record grids edit only while the main window shows level "All" (always without a window).
// One row per record, one column per shown field; null (with "There should be at least one column in
// a query.") when no column would be shown.
MatrixTableWidget* BuildObjectRowsMatrix(QWidget* parent, QueryCell** records, int recordCount, int cellsPerRecord,
                                         bool forceItems);
// The shown fields as rows, one column per record.
MatrixTableWidget* BuildFieldRowsMatrix(QWidget* parent, QueryCell** records, int recordCount, int cellsPerRecord,
                                        const QStringList& columnLabels);
MatrixTableWidget* BuildFieldRowsMatrixUnlabelled(QWidget* parent, QueryCell** records, int recordCount,
                                                  int cellsPerRecord);
// As BuildFieldRowsMatrix, always editable, without row labels; column 0 shows the labels of the first
// record's fields except its last 8, which show their values.
MatrixTableWidget* BuildPropertyMatrix(QWidget* parent, QueryCell** records, int recordCount, int cellsPerRecord,
                                       const QStringList& columnLabels);
