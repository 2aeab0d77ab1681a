// The data-editor grid: TabTable (a QTableWidget that walks Tab and Backtab over editable cells and
// keeps copied cells) and MatrixTableWidget (cells bound to query cells, shown by field type, edited
// with the model's checks, copied and pasted), with its cell items and editors.
//
// Commit semantics: a value change is reported (valueChanged, then slot_ValueChanged) only when the
// user commits an editor or toggles a check box, never when code sets a text or an item.
#pragma once

#include <QtCore/QMap>
#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTableWidget>

#include <set>
#include <vector>

#include "groups/periodvalues.h"
#include "shell/gui/widgetutil.h"

class QAction;
class QClipboard;
class QMenu;
struct QueryCell;

// Item type codes (QTableWidgetItem::type()).
constexpr int kTextItemType = QTableWidgetItem::UserType;
constexpr int kComboItemType = QTableWidgetItem::UserType + 1;
constexpr int kCheckItemType = QTableWidgetItem::UserType + 1001;

// A text cell (edited on typing).
class MatrixTableWidgetItem : public QTableWidgetItem {
public:
    explicit MatrixTableWidgetItem(const QString& text) : QTableWidgetItem(text, kTextItemType) {}
};

// A drop-down cell: the user can only choose one of its entries.
class ComboTableItem : public QTableWidgetItem {
public:
    explicit ComboTableItem(const QStringList& entries);
    const QStringList& entries() const { return entries_; }
    int currentItem() const { return current_; }
    QString currentText() const { return entries_.value(current_); }
    // Makes entry i current (ignored outside the list) and shows its text.
    void setCurrentItem(int i);
    // The first entry equal to text made current; false when there is none.
    bool setCurrentText(const QString& text);

private:
    QStringList entries_;
    int current_ = 0;
};

// A check-box cell; its editor (ZelQCheckTableItemEditor) stays open as the cell widget.
class ZelQCheckTableItem : public QTableWidgetItem {
public:
    explicit ZelQCheckTableItem(bool checked) : QTableWidgetItem(kCheckItemType), checked_(checked) {}
    virtual void setChecked(bool checked) { checked_ = checked; }
    virtual bool isChecked() const { return checked_; }

private:
    bool checked_;
};

class ZelQCheckTableItemEditor : public QWidget {
    Q_OBJECT
public:
    ZelQCheckTableItemEditor(QWidget* parent, int row, int column, bool checked);
    bool isChecked() const { return checked_; }
    void setChecked(bool checked);
    void setPosition(int row, int column) { row_ = row, column_ = column; }

signals:
    void toggled(int row, int column);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void flip();
    bool checked_;
    int row_, column_;
};

// The line edit of text cells: at most 512 characters.
class CopyPasteLineEdit : public QLineEdit {
    Q_OBJECT
public:
    CopyPasteLineEdit(QWidget* parent, class MatrixTableWidget* table);

private:
    MatrixTableWidget* table_;
};

class TabTable;

// Editors, commits, read-only shading and alignment of the cells.
class TabTableDelegate : public CommitSafeStyledDelegate {
    Q_OBJECT
public:
    explicit TabTableDelegate(TabTable* table);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void writeData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TabTable* table_;
};

class TabTable : public QTableWidget {
    Q_OBJECT
public:
    explicit TabTable(QWidget* parent = nullptr, const QString& name = QString());

    // The texts of the last copied cells, row by row.
    QStringList mCopiedCells;

    virtual void tableCellsCopy() {}
    virtual void tableCellsPaste() {}

    // Read-only rows and columns (skipped by the walk inside an editor) and the whole table.
    void setRowReadOnly(int row, bool readOnly);
    void setColumnReadOnly(int column, bool readOnly);
    bool isRowReadOnly(int row) const { return readOnlyRows_.count(row) != 0; }
    bool isColumnReadOnly(int column) const { return readOnlyColumns_.count(column) != 0; }
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }

    // The editor open on a cell, or null; its row and column.
    QWidget* openEditor() const { return openEditor_; }
    int editRow() const { return openEditor_ ? editRow_ : -1; }
    int editColumn() const { return openEditor_ ? editColumn_ : -1; }
    // Ends the open editor, storing its contents when accept is set.
    void endEdit(bool accept);

    // Whether the cell is read-only (the delegate shades it; the walk inside an editor skips it).
    virtual bool isCellReadOnly(int row, int column) const;
    // Whether the cell holds a number (right-aligned).
    virtual bool isNumericCell(int, int) const { return false; }
    virtual bool isPaintingSuspended() const { return false; }

    // Called by the delegate: a user commit changed the cell's value.
    void reportValueChanged(int row, int column) { emit valueChanged(row, column); }
    void editorOpened(QWidget* editor, int row, int column);

signals:
    void valueChanged(int row, int column);

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    // The walk inside an editor: true when a cell was found or the key stays in the table.
    bool walkFromEditor(bool forward);

private:
    std::set<int> readOnlyRows_, readOnlyColumns_;
    bool readOnly_ = false;
    QPointer<QWidget> openEditor_;
    int editRow_ = -1, editColumn_ = -1;
};

// A grid bound to query cells. The cells belong to their query record, which must outlive the
// grid's use of them; each placed cell points back to its grid.
class MatrixTableWidget : public TabTable, public GroupValueTable {
    Q_OBJECT
public:
    using CellGrid = std::vector<std::vector<QueryCell*>>;

    explicit MatrixTableWidget(QWidget* parent = nullptr, const QString& name = QString());
    ~MatrixTableWidget() override;

    // (Re)fills the whole table: items by field type, or, for a grid that neither edits nor is forced
    // to items, one read-only column per period group of the main window's level.
    void setCells(int rows, int columns, const CellGrid& grid, bool editable, bool forceItems);
    bool findCellPosition(int* row, int* column, const QueryCell* cell) const override;
    // The cell at (row, column) of the cell grid, or null.
    QueryCell* cellAt(int row, int column) const;
    // Every text the grid's own code writes into a cell passes here (a choice cell selects its entry).
    void setText(int row, int column, const QString& text) override;
    QString cellText(int row, int column) const;
    // Ends the edit in progress at the current cell (not a drop-down), storing its contents.
    void endCurrentEdit();
    // Ends any edit in progress, storing its contents.
    virtual void finishEdit();

    bool isEditable() const { return editable_; }
    bool showsCheckBoxes() const { return checkBoxes_; }
    void setCheckBoxes(bool on) { checkBoxes_ = on; }
    void setPaintingSuspended(bool on) { paintingSuspended_ = on; }
    // Forgets the cells without following the pointers to them: before their query frees them
    // while the grid lives on (a closed window is deleted later).
    void releaseCells();
    // Removes a row whose cells its query is about to free, with the grid's pointers to them.
    void removeCellRow(int row);
    // The grid a cell names (its cellGrid) while that grid lives, else null.
    static MatrixTableWidget* live(void* grid);
    bool isPaintingSuspended() const override { return paintingSuspended_; }
    const QStringList& rowLabels() const { return rowLabels_; }
    void setRowLabels(const QStringList& labels) { rowLabels_ = labels; }
    const CellGrid& cellGrid() const { return cellGrid_; }
    const std::vector<QStringList>& periodGroupTexts() const { return periodGroupTexts_; }
    QMenu* contextMenu() const { return contextMenu_; }
    QAction* pasteAction() const { return pasteAction_; }
    int leftMargin() const { return leftMargin_; }
    void setLeftMargin(int margin) { leftMargin_ = margin; }

    bool isCellReadOnly(int row, int column) const override;
    bool isNumericCell(int row, int column) const override;
    // A target that can take a pasted text: an editable number or text cell.
    bool canTakePastedText(int row, int column) const;
    // "Column range is outside of table size." / "Row range is outside of table size." when the bound
    // lies beyond the shown columns / rows (copy and paste pass over hidden ones).
    bool checkColRange(int bound);
    bool checkRowRange(int bound);

    // Copy state: the column or row of a single column, row or cell copy (else -1), the copied shape.
    int mColumnNum = -1, mRowNum = -1, mRowSpan = 0, mColSpan = 0;
    // The clipboard text that the copied cells stand for (put there by a copy or read by a paste):
    // once the clipboard holds another text, a paste takes that one instead of the cells.
    QString mCopiedClipText;

public slots:
    void tableCellsCopy() override;
    void tableCellsPaste() override;
    void slot_clipboardChanged();
    void slot_CopyPasteMenuRequested(int row, int column, const QPoint& globalPos);
    void slot_CurrentChanged(int row, int column);
    void slot_ValueChanged(int row, int column);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void fillPeriodGroupView();
    void pasteText(int row, int column, const QString& text);
    // Pastes the copied cells; the warning to show once the cells are stored, or an empty text.
    QString pasteCopiedCells();
    void warn(const QString& text);

    QMap<const QueryCell*, QPoint> cellMap_;
    std::vector<QStringList> periodGroupTexts_;
    bool editable_ = false;
    bool checkBoxes_ = false;
    QStringList rowLabels_;
    CellGrid cellGrid_;
    QMenu* contextMenu_ = nullptr;
    QClipboard* clipboard_ = nullptr;
    QAction* pasteAction_ = nullptr;
    bool paintingSuspended_ = false;
    int leftMargin_ = 0;
};

// The effective access of a cell: its own when not 0, else its field's; 1 is read-only.
uint32_t EffectiveAccess(const QueryCell* cell);
bool IsCellEditable(const QueryCell* cell);
