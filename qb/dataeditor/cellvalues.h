// Cell values of the data-editor grids: the item a query cell gets by its field type, the texts of
// its drop-down list, numbers as text, bringing a cell up to date after the model changed; and the
// way back: storing a committed text into the model through the field's checks.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <string>

class MatrixTableWidget;
class QWidget;
struct LoadSave;
struct QueryCell;

// ---- Showing.

// Creates or replaces the grid item at (row, column) for the cell. A check box, a drop-down list or
// a list field's text grows the row to fit its contents (CellFitsRow); without fitRow it leaves
// that to the caller. Fitting measures the whole row, so a caller filling a row calls it once,
// after the row's last cell that asks for it.
void SetMatrixItemFromCell(MatrixTableWidget* grid, int row, int column, QueryCell* cell, bool fitRow = true);
// Whether SetMatrixItemFromCell fits the cell's row.
bool CellFitsRow(const QueryCell* cell);
// Shows the model's current value in the existing item; false when the cell's field has no label.
bool RefreshCellItem(MatrixTableWidget* grid, QueryCell* cell, int row, int column);
// The open queries' change handling: marks the document modified and refreshes the cell's item when
// the cell is on a grid and the network display exists.
void UpdateMatrixCell(QueryCell* cell);
// The cell's value as text (untranslated); a choice index is reduced into its list and written back.
std::string FormatCellValue(QueryCell* cell);
// A number cell's value with every digit its double holds ("*" and "-*" from 1e20 on, as shown);
// an empty text for a cell that holds no number.
std::string HeldNumberText(QueryCell* cell);
// The first "Default_UOM" replaced by its translation.
void TranslateDefaultUom(QStringList& list);

// ---- Storing.

// A committed text: stored and accepted (the grid then shows the model's value again), or refused.
bool StoreCellText(MatrixTableWidget* grid, QueryCell* cell, int row, int column, const QString& text);
// Stores the text without touching a grid: true when stored and accepted or when it changes nothing.
bool UpdateVerifyWithoutMatrix(QueryCell* cell, const char* text);
// The text as an expression for the cell's number (the field resolver with the cell as context);
// the default for an empty text, one that does not compile (with a beep) or fails to evaluate.
double EvaluateCellExpression(const char* text, double defaultValue, QueryCell* cell);
// Stores a list value (a Category by its untranslated entry, the translated "No Risk" as "No Risk").
void SetNestedStringField(QueryCell* cell, const char* text);
// Removes ASCII white space at both ends, in place.
void TrimCellText(char* text);
// At most 512 bytes of the text, cut at a whole UTF-8 character.
std::string CutCellText(const char* text);

// ---- The go-to entries of the risk-strategy and currency lists.

// The dialogs the entries open; an entry is offered only while its opener is registered.
struct GridOpenerHooks {
    void (*openRiskRegistry)(QWidget* parent) = nullptr;
    void (*openCurrencyTable)(QWidget* parent) = nullptr;
};
GridOpenerHooks& GridOpeners();

// The find-and-replace dialog's current replace template (a query record), whose other cells follow
// a unit chosen in its "Unit of Measure" row; null without that dialog.
struct GridTemplateHookSet {
    LoadSave* (*replaceTemplate)() = nullptr;
};
GridTemplateHookSet& GridTemplateHooks();

// A refused edit beeps; tests observe it here (null: the application's beep).
void SetGridBeepObserver(void (*observer)());
void GridBeep();
