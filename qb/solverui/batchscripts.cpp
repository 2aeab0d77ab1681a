/*
 * Lets the user edit the model's list of scripts, each tied to a sequence number, in a two-column
 * table inside a modal dialog. EditBatchScripts copies the root's script list into plain entries,
 * and the dialog sorts its own copy and fills the table with it. From then on the cell texts are
 * the working state: adding, deleting, browsing and sorting change only them. Accepting commits
 * any open cell editor, parses and checks the rows, and rebuilds the entries from them. Only after
 * that does EditBatchScripts replace the model's script objects, so a cancelled dialog leaves the
 * model as it was.
 */
#include "solverui/batchscripts.h"

#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "console/graphmode.h"
#include "kernel/classids.h"
#include "kernel/create.h"
#include "kernel/ls.h"
#include "kernel/methods.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "kernel/walkers.h"
#include "shell/gui/buttonlist.h"
#include "shell/gui/messagebox.h"

namespace {

// A decimal integer of the cell, or false.
bool ReadInt(const QString& text, int* value)
{
    // Surrounding blanks are allowed, so " 12 " gives 12. An empty text, "1.5" or a number beyond
    // the int range returns false and stores 0, so a caller's start value does not survive a
    // failure.
    bool ok = false;
    *value = text.trimmed().toInt(&ok, 10);
    return ok;
}

// A cell that never got an item reads as empty text, so callers need no null check.
QString CellText(const QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* it = table->item(row, column);
    return it ? it->text() : QString();
}

} // namespace

// ---------------------------------------------------------------- table

BatchScriptTable::BatchScriptTable(QWidget* parent, const QString& name) : TabTable(parent, name)
{
    // The button is a child of the table, not of its viewport, which is why placeBrowseButton maps
    // coordinates. It stays hidden until a file cell is edited.
    browse_ = new QPushButton(tr("..."), this);
    browse_->setObjectName(QStringLiteral("browseButton"));
    browse_->hide();
    connect(browse_, &QPushButton::clicked, this, &BatchScriptTable::slotBrowse);
    // The Qt signal also fires when only the column changes; lastRow_ filters those out so that
    // listeners hear of row changes alone.
    connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        if (row != lastRow_) {
            lastRow_ = row;
            emit itemSelectionChangedBST();
        }
    });
    // Editing a file cell shows the browse button over its right end; scrolling ends the edit
    // without taking the editor's text.
    connect(this, &TabTable::valueChanged, this, [this](int row, int column) {
        // Typed text is already in the cell when it is checked, so a refusal has to put the former
        // text back.
        const QString text = CellText(this, row, column);
        const QString refused = checkCell(row, column, text);
        if (refused.isEmpty())
            return;
        // Copied now because edit() overwrites editPrevious_ whenever another edit is requested,
        // which can happen before the timer fires.
        const QString previous = editPrevious_;
        // The message box and the reopened editor wait for the event loop, so they do not run
        // inside the handling of the edit that is just ending.
        QTimer::singleShot(0, this, [this, row, column, refused, previous] {
            ShowCriticalBox(this, tr("TAV Error"), refused, tr("OK"), QString(), QString(), 1);
            if (QTableWidgetItem* it = item(row, column))
                it->setText(previous);
            setCurrentCell(row, column);
            editItem(item(row, column));
        });
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { endEdit(false); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { endEdit(false); });
    // A resized column moves the right end of the edited cell, so the button has to follow.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        viewport()->update();
        placeBrowseButton();
    });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        const bool ascending = horizontalHeader()->sortIndicatorSection() != column ||
                               horizontalHeader()->sortIndicatorOrder() == Qt::DescendingOrder;
        sortByColumn(column, ascending);
    });
}

// Returns the message to show, or an empty string when the text is accepted. Only the file column
// is checked, and only while checkDuplicates is set. Empty texts may repeat, and the row itself is
// skipped so that a cell is not its own duplicate. The comparison is case-sensitive.
QString BatchScriptTable::checkCell(int row, int column, const QString& text) const
{
    if (column != fileColumn || !checkDuplicates || text.isEmpty())
        return QString();
    for (int r = 0; r < rowCount(); ++r)
        if (r != row && CellText(this, r, column).trimmed() == text)
            return tr("File \"%1\" is already in the list.").arg(text);
    return QString();
}

// Sets a cell from code, as slotBrowse does, with the same check as a typed edit. No editor is
// closing here, so a refusal is shown at once instead of through a timer.
void BatchScriptTable::setCellText(int row, int column, const QString& text)
{
    const QString previous = CellText(this, row, column).trimmed();
    const QString refused = checkCell(row, column, text);
    if (!refused.isEmpty()) {
        ShowCriticalBox(this, tr("TAV Error"), refused, tr("OK"), QString(), QString(), 1);
        // The table owns its items, and setItem deletes the one it replaces. A fresh item also
        // guarantees that editItem below has something to open.
        setItem(row, column, new QTableWidgetItem(previous));
        setCurrentCell(row, column);
        editItem(item(row, column));
        return;
    }
    setItem(row, column, new QTableWidgetItem(text));
}

void BatchScriptTable::sortByColumn(int column, bool ascending)
{
    // An open editor is committed first, because its text belongs to a row that may be about to
    // move.
    endEdit(true);
    clearSelection();
    const int rows = rowCount();
    if (rows < 2 || column < 0 || column >= columnCount())
        return;
    // Negative, zero or positive like a comparison function. Column 0 compares as numbers, so 10
    // follows 9; a pair with an unreadable number counts as equal.
    auto difference = [&](int i, int j) {
        const QString a = CellText(this, i, column), b = CellText(this, j, column);
        if (column == 0) {
            int x = 0, y = 0;
            return ReadInt(a, &x) && ReadInt(b, &y) ? x - y : 0;
        }
        return column == 1 ? QString::compare(a, b, Qt::CaseSensitive) : 0;
    };
    for (int i = 0; i < rows - 1; ++i)
        for (int j = i + 1; j < rows; ++j) {
            // Row i is compared with every later row and swapped when out of order. Ascending, 3,
            // 1, 2 becomes 1, 3, 2 and then 1, 2, 3.
            const int d = difference(i, j);
            if ((ascending && d >= 0) || (!ascending && d < 0))
                for (int c = 0; c < columnCount(); ++c) {
                    // takeItem hands ownership over to the caller. Without it setItem would reject
                    // an item the table still owns, or delete the one being replaced.
                    QTableWidgetItem* a = takeItem(i, c);
                    QTableWidgetItem* b = takeItem(j, c);
                    setItem(i, c, b);
                    setItem(j, c, a);
                }
        }
    horizontalHeader()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    viewport()->update();
}

void BatchScriptTable::mousePressEvent(QMouseEvent* event)
{
    // Both values are read before the base class handles the press, since that may make the
    // pressed cell current and every press would then look like one on the current row.
    const QModelIndex pressed = indexAt(event->position().toPoint());
    const int current = currentRow();
    TabTable::mousePressEvent(event);
    // A press on the current row edits the pressed cell at once.
    if (pressed.isValid() && pressed.row() == current && !openEditor()) {
        // editItem needs an existing item, so an empty cell gets one first.
        if (!item(pressed.row(), pressed.column()))
            setItem(pressed.row(), pressed.column(), new QTableWidgetItem);
        editItem(item(pressed.row(), pressed.column()));
    }
    placeBrowseButton();
}

bool BatchScriptTable::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // Editing requests for a cell pass through here before its editor opens, which makes this the
    // place to keep the text that a refused edit restores.
    editPrevious_ = CellText(this, index.row(), index.column()).trimmed();
    const bool editing = TabTable::edit(index, trigger, event);
    // The button is placed from the event loop, once the editor has been set up. Triggers that
    // open no editor are left alone.
    if (editing)
        QTimer::singleShot(0, this, [this] { placeBrowseButton(); });
    return editing;
}

// Does nothing unless an editor is open in the file column, so callers may call it after any event
// that could have moved or opened one.
void BatchScriptTable::placeBrowseButton()
{
    if (!openEditor() || editColumn() != fileColumn)
        return;
    const QRect cell = visualRect(model()->index(editRow(), editColumn()));
    const QPoint topRight = viewport()->mapTo(this, cell.topRight());
    // QRect's right edge is its last pixel. For a right edge at 299 the 20-pixel button starts at
    // 281 and ends at 300, one pixel past the cell.
    browse_->setGeometry(topRight.x() + 1 - 20 + 1, topRight.y() + 2, 20, cell.height() - 1);
    browse_->show();
    browse_->raise();
}

void BatchScriptTable::slotBrowse()
{
    QString directory;
    GetLastVisitedPath(directory);
    QFileDialog chooser(this, tr("Select File"), directory, fileFilter);
    chooser.setObjectName(QStringLiteral("chooseFile"));
    chooser.setFileMode(QFileDialog::ExistingFile);
    RunDialog(&chooser);
    const QStringList files = chooser.selectedFiles();
    // The file list alone does not tell whether the user accepted, so the dialog's result is
    // checked too.
    if (chooser.result() != QDialog::Accepted || files.isEmpty() || files.front().isEmpty())
        return;
    const QString path = QDir::toNativeSeparators(files.front());
    StoreLastVisitedPath(path);
    // The target cell is taken before endEdit closes the editor. With no edit in progress the
    // current cell is used.
    const int row = editRow() >= 0 ? editRow() : currentRow();
    const int column = editRow() >= 0 ? editColumn() : currentColumn();
    // Half-typed text is dropped, since the chosen path replaces it.
    endEdit(false);
    if (row < 0 || column < 0)
        return;
    setCellText(row, column, path);
    setCurrentCell(row, column);
    editItem(item(row, column));
    placeBrowseButton();
}

// ---------------------------------------------------------------- dialog

BatchScriptDialogImpl::BatchScriptDialogImpl(QWidget* parent, const std::vector<BatchScriptEntry>& entries,
                                             const std::vector<int32_t>& sequences)
    : QDialog(parent), entries_(entries), sequences_(sequences)
{
    setObjectName(QStringLiteral("BatchScriptDialog"));
    setWindowTitle(tr("Batch Scripts"));
    setFixedSize(550, 340);
    auto* layout = new QVBoxLayout(this);
    textLabel2 = new QLabel(tr("Scripts can be specified to be run after each solve stage for batch nodes."), this);
    textLabel2->setObjectName(QStringLiteral("textLabel2"));
    layout->addWidget(textLabel2);
    postScriptsLB = new BatchScriptTable(this, QStringLiteral("postScriptsLB"));
    postScriptsLB->setMinimumSize(440, 140);
    layout->addWidget(postScriptsLB);
    // Push buttons in a dialog are auto-default unless told otherwise, so Enter could trigger Add
    // or Delete. The helper turns that off, and only OK and Cancel get it back below.
    auto button = [this](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(80, 25);
        b->setAutoDefault(false);
        return b;
    };
    auto* edits = new QHBoxLayout;
    edits->setObjectName(QStringLiteral("layout35"));
    edits->addStretch();
    addPostScriptPB = button(tr("Add..."), "addPostScriptPB");
    editPostScriptPB = button(tr("Edit..."), "editPostScriptPB");
    deletePostScriptPB = button(tr("Delete"), "deletePostScriptPB");
    for (QPushButton* b : {addPostScriptPB, editPostScriptPB, deletePostScriptPB})
        edits->addWidget(b);
    layout->addLayout(edits);
    auto* closing = new QHBoxLayout;
    closing->setObjectName(QStringLiteral("layout21"));
    closing->addStretch();
    applyClosePB = button(tr("&OK"), "applyClosePB");
    applyClosePB->setShortcut(QKeySequence(tr("Alt+P")));
    applyClosePB->setDefault(true);
    applyClosePB->setAutoDefault(true);
    cancelPB = button(tr("&Cancel"), "cancelPB");
    cancelPB->setShortcut(QKeySequence(tr("Alt+C")));
    cancelPB->setAutoDefault(true);
    closing->addWidget(applyClosePB);
    closing->addWidget(cancelPB);
    layout->addLayout(closing);
    connect(addPostScriptPB, &QPushButton::clicked, this, &BatchScriptDialogImpl::slotAddPostScript);
    connect(editPostScriptPB, &QPushButton::clicked, this, &BatchScriptDialogImpl::slotEditPostScript);
    connect(deletePostScriptPB, &QPushButton::clicked, this, &BatchScriptDialogImpl::slotDeletePostScript);
    connect(applyClosePB, &QPushButton::clicked, this, &BatchScriptDialogImpl::accept);
    connect(cancelPB, &QPushButton::clicked, this, &BatchScriptDialogImpl::reject);

    editPostScriptPB->setEnabled(false);
    deletePostScriptPB->setEnabled(false);
    BatchScriptTable* t = postScriptsLB;
    t->setRowCount(0);
    t->setColumnCount(2);
    t->verticalHeader()->hide();
    t->setHorizontalHeaderLabels({tr("Sequence"), tr("Script")});
    t->horizontalHeader()->setSortIndicatorShown(true);
    t->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    t->horizontalHeader()->setSectionsClickable(true);
    t->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setFocusPolicy(Qt::StrongFocus);
    t->setShowGrid(true);
    t->fileColumn = 1;
    // An empty filter lets the chooser offer every file.
    t->fileFilter.clear();
    // One script may serve several sequences, so repeated paths are allowed here. Uniqueness is
    // demanded of the sequence numbers instead, in accept().
    t->checkDuplicates = false;
    connect(t, &QTableWidget::itemSelectionChanged, this, &BatchScriptDialogImpl::tableSelectionChanged);
    // Only the dialog's copy is sorted; the caller's list keeps the model's order. Entries with
    // equal numbers stay in their given order.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const BatchScriptEntry& a, const BatchScriptEntry& b) { return a.sequence < b.sequence; });
    for (const BatchScriptEntry& e : entries_) {
        const int row = t->rowCount();
        t->insertRow(row);
        // A negative number is shown as a blank cell, which accept() refuses until the user fills
        // it in.
        t->setItem(row, 0, new QTableWidgetItem(e.sequence >= 0 ? QString::number(e.sequence) : QString()));
        t->setItem(row, 1, new QTableWidgetItem(e.script));
    }
    if (t->rowCount() > 0)
        t->setCurrentCell(0, 0);
    // Sets the buttons for an empty list too, where no selection change would have done it.
    tableSelectionChanged();
}

void BatchScriptDialogImpl::slotAddPostScript()
{
    BatchScriptTable* t = postScriptsLB;
    // Commits an open editor so that a sequence number just typed counts in the search below.
    t->endEdit(true);
    // The new row gets one more than the highest number: 1 and 5 give 6, an empty table gives 1.
    // Gaps are not filled, and unreadable or negative cells are ignored.
    int next = 1;
    for (int r = 0; r < t->rowCount(); ++r) {
        int value = 0;
        if (ReadInt(CellText(t, r, 0), &value) && value >= 0 && value >= next)
            next = value + 1;
    }
    const int row = t->rowCount();
    t->insertRow(row);
    t->setItem(row, 0, new QTableWidgetItem(QString::number(next)));
    t->setItem(row, 1, new QTableWidgetItem(QString()));
    t->setCurrentCell(row, 1);
    t->editItem(t->item(row, 1));
    editPostScriptPB->setEnabled(true);
    deletePostScriptPB->setEnabled(true);
}

void BatchScriptDialogImpl::slotDeletePostScript()
{
    BatchScriptTable* t = postScriptsLB;
    const int row = t->currentRow();
    if (row < 0)
        return;
    // The edit is dropped before the row goes, so no editor is left open on a removed cell.
    t->endEdit(false);
    t->removeRow(row);
    // The row that moved up into the gap becomes current. After deleting the last of three rows,
    // min(2, 1) selects the new last row.
    if (t->rowCount() > 0)
        t->setCurrentCell(std::min(row, t->rowCount() - 1), 0);
    tableSelectionChanged();
}

void BatchScriptDialogImpl::slotEditPostScript()
{
    BatchScriptTable* t = postScriptsLB;
    const int row = t->currentRow();
    if (row < 0)
        return;
    // A missing item would leave editItem with nothing to open.
    if (!t->item(row, 1))
        t->setItem(row, 1, new QTableWidgetItem(QString()));
    t->setCurrentCell(row, 1);
    t->editItem(t->item(row, 1));
}

void BatchScriptDialogImpl::tableSelectionChanged()
{
    // The buttons depend on whether there are rows, not on what is selected; the slots themselves
    // return when no row is current.
    const bool rows = postScriptsLB->rowCount() > 0;
    editPostScriptPB->setEnabled(rows);
    deletePostScriptPB->setEnabled(rows);
}

void BatchScriptDialogImpl::accept()
{
    BatchScriptTable* t = postScriptsLB;
    // OK can be pressed while a cell is still being edited; without this the typed text would be
    // missing from the check.
    t->endEdit(true);
    const QString title = windowTitle();
    auto critical = [&](const QString& text) { ShowCriticalBox(this, title, text, tr("OK"), QString(), QString(), 1); };
    // Rebuilt from the table on each attempt. A refused attempt may leave it partly filled, which
    // does no harm because the caller reads it only after acceptance.
    entries_.clear();
    for (int r = 0; r < t->rowCount(); ++r) {
        const QString script = CellText(t, r, 1).trimmed();
        int sequence = -1;
        // Zero is a valid sequence number; blank, non-numeric and negative cells are refused.
        if (!ReadInt(CellText(t, r, 0), &sequence) || sequence < 0) {
            critical(tr("Sequence values must be integer numbers."));
            return;
        }
        if (script.isEmpty()) {
            critical(tr("Script of sequence %1 cannot be empty.").arg(sequence));
            return;
        }
        entries_.push_back({sequence, script});
    }
    // Sorting puts equal numbers side by side, so comparing neighbours finds every duplicate: 3,
    // 1, 3 becomes 1, 3, 3. It also fixes the order in which the scripts are stored in the model.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const BatchScriptEntry& a, const BatchScriptEntry& b) { return a.sequence < b.sequence; });
    for (size_t i = 1; i < entries_.size(); ++i)
        if (entries_[i].sequence == entries_[i - 1].sequence) {
            critical(tr("Sequence %1 cannot be assigned to multiple scripts.").arg(entries_[i].sequence));
            return;
        }
    // A number without a batch node only needs confirmation. The question comes once for each such
    // entry.
    for (const BatchScriptEntry& e : entries_) {
        if (std::find(sequences_.begin(), sequences_.end(), e.sequence) != sequences_.end())
            continue;
        const int answer = ShowWarningBox(
            this, title, tr("Batch node of sequence %1 does not exist. Do you want to continue anyway?").arg(e.sequence),
            tr("Yes"), tr("No"), QString(), 1);
        // Any answer but 1, the Yes button, keeps the dialog open with the table as it is.
        if (answer != 1)
            return;
    }
    QDialog::accept();
}

// ---------------------------------------------------------------- the model's scripts

std::vector<int32_t> CollectBatchSequences()
{
    // Gathered afresh for each opening: a number of a deleted or renumbered batch node is not known.
    std::vector<int32_t> sequences;
    Root* root = CurrentModelRoot();
    if (!root || !root->topGraph)
        return sequences;
    // The callback captures nothing, so that it can be passed as a plain function; the result list
    // travels through the context pointer instead.
    ForEachNode(
        root->topGraph,
        [](void* context, void* object) {
            auto* list = static_cast<std::vector<int32_t>*>(context);
            auto* node = static_cast<Node*>(object);
            if (node->base.base.base.classId != ClassBatch || !node->attachFirst)
                return 0;
            // The class check above is what permits the cast from Node to Batch.
            const int32_t sequence = reinterpret_cast<Batch*>(node)->sequence;
            // Several batch nodes may share a number, which is listed once. The order does not
            // matter, since accept() only looks numbers up.
            if (std::find(list->begin(), list->end(), sequence) == list->end())
                list->push_back(sequence);
            return 0;
        },
        &sequences);
    return sequences;
}

// Returns false without a current model or when the dialog is cancelled, and true after OK even if
// nothing changed. The script objects are replaced in both accepted cases; only the modified mark
// depends on a difference.
bool EditBatchScripts(QWidget* parent)
{
    Root* root = CurrentModelRoot();
    if (!root)
        return false;
    std::vector<BatchScriptEntry> entries;
    // A script without text becomes an empty entry, which accept() will not let through unchanged.
    for (Script* s = root->scriptFirst; s; s = reinterpret_cast<Script*>(s->base.next))
        entries.push_back({s->sequence, QString::fromUtf8(s->text ? s->text : "")});
    BatchScriptDialogImpl dialog(parent, entries, CollectBatchSequences());
    RunDialog(&dialog);
    if (dialog.result() != QDialog::Accepted)
        return false;
    const std::vector<BatchScriptEntry>& accepted = dialog.entries();
    // The comparison is by position, so scripts stored as 2, 1 count as changed once the dialog
    // returns them as 1, 2. So does a path that lost surrounding blanks in accept().
    const bool same = std::equal(entries.begin(), entries.end(), accepted.begin(), accepted.end(),
                                 [](const BatchScriptEntry& a, const BatchScriptEntry& b) {
                                     return a.sequence == b.sequence && a.script == b.script;
                                 });
    for (Script* s = root->scriptFirst; s;) {
        // The successor is read first, because the links are cleared and the object is deleted
        // before the loop moves on.
        auto* next = reinterpret_cast<Script*>(s->base.next);
        s->base.prev = s->base.next = nullptr;  // the delete walk would follow the list
        LSDeleteObj(LSTable(), s, nullptr);
        s = next;
    }
    // Both ends must be cleared before the appends below, which would otherwise link new scripts
    // to deleted ones.
    root->scriptFirst = root->scriptLast = nullptr;
    for (const BatchScriptEntry& e : dialog.entries()) {
        auto* s = CreateObjectAs<Script>(ClassScript);
        if (!s)
            break;
        s->sequence = e.sequence;
        // UTF-8 like every other model text: a path outside Latin-1 would otherwise be lost.
        s->text = LSCopyString(e.script.toUtf8().constData());
        // Appending in the order of the sorted entries leaves the model's list in ascending
        // sequence.
        PushBackLink(reinterpret_cast<LoadSave**>(&root->scriptFirst), reinterpret_cast<LoadSave**>(&root->scriptLast),
                     &s->base.base);
    }
    // The same list in the same order saves as before: nothing to ask about on a close.
    if (!same)
        SetDocumentModified(true);
    return true;
}
