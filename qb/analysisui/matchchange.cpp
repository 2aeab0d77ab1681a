// The find-and-replace query dialog and its two halves.
#include "analysisui/matchchange.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <cstring>

#include "analysisui/findreplacesummary.h"
#include "analysisui/scenarioui.h"
#include "console/log.h"
#include "dataeditor/cellvalues.h"
#include "dataeditor/matrices.h"
#include "dataeditor/matrixtable.h"
#include "kernel/classids.h"
#include "kernel/create.h"
#include "kernel/fieldvariants.h"
#include "kernel/ls.h"
#include "kernel/matchrecords.h"
#include "kernel/queries.h"
#include "kernel/records.h"
#include "match/matchcontext.h"
#include "match/replace.h"
#include "solver/solveobjects.h"

namespace {

// Edits the find record and the change record of one find-and-replace query side by side and
// stores them in the scenario event. Each MatchChangeHalf takes over or creates a record, builds
// query data on it, makes that data the engine's current query and shows its cells in a grid.
// MatchChangeUIDialog supplies missing names and records, and on OK checks the name before it
// collects the grids' values. The engine points at the halves' data while they live, so their
// destructor has to release it.
QString ChangeTr(const char* text) { return QCoreApplication::translate("MatchChangeUIDialog", text); }

// Switches the field list in use for everything that follows, so the callers wrap it in
// PushFieldList() and PopFieldList() to get the former list back.
void UseVariant(bool find) {
    if (find)
        UseMatchFieldList();
    else
        UseChangeFieldList();
}

}  // namespace

// A missing table, a type out of range or an unnamed class all end as an empty text, so
// translate() is never handed a null pointer.
QString ObjectTypeLabel(int32_t type) {
    const SysDesc* table = LSTable();
    const char* name = table != nullptr && type >= 0 && type < ClassCount ? table[type].name : nullptr;
    return QCoreApplication::translate("QObject", name != nullptr ? name : "");
}

// ---- Halves.

MatchChangeHalf::MatchChangeHalf(bool find, int32_t type, LoadSave* record, QWidget* parent)
    : QWidget(parent), find_(find) {
    setObjectName(find ? QStringLiteral("match widget") : QStringLiteral("change dialog"));
    // Only a missing record is created here; a given one is edited in place. The creation runs
    // under this half's own field list.
    if (record == nullptr) {
        PushFieldList();
        UseVariant(find);
        // The abstract node class stands for every node type: its record is a Working one.
        record = CreateMatchChangeRecord(type == ClassNode ? ClassWorking : type);
        PopFieldList();
        // Puts the abstract class back after creation. slotClearForm() recognises a record for all
        // node types by this value.
        if (record != nullptr && type == ClassNode) record->classId = ClassNode;
    }
    record_ = record;
    // Leaves the widget empty; the dialog tests record() afterwards and deletes such a half.
    if (record_ == nullptr) return;
    // The query data over the record (built under the half's variant, without the per-class
    // callbacks, not following model changes) become the engine's current query.
    if (find) {
        findData_ = CreateRecordFindQuery(record_);
        // From here on the engine works with data owned by this half, until the destructor frees
        // it.
        GetMatchContext()->query = findData_;
    } else {
        changeData_ = CreateChangeQuery(record_);
        GetReplaceState().change = changeData_;
    }
    LogPrintf(find ? "Not implemented: superposing an additional widget in MatchWidget::MatchWidget()"
                   : "Not implemented: superposing an additional widget in ChangeWidget::ChangeWidget()");
    QuerySingle* q = query();
    if (q == nullptr) return;
    // The query data points back to this widget, and below to its grid.
    q->base.base.window = this;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(11, 11, 11, 11);
    layout->setSpacing(6);
    layout->addWidget(new QLabel(find ? ChangeTr("Find in all periods in the model with the following:")
                                      : ChangeTr("Replace Find results with the following:"),
                                 this));
    grid_ = BuildFieldListMatrix(this, q->base.cells, q->base.cellCount, true, type == ClassNode, true, false, !find,
                                 nullptr, -1);
    if (grid_ != nullptr) {
        q->base.base.grid = grid_;
        grid_->horizontalHeader()->setStretchLastSection(true);
        layout->addWidget(grid_);
    }
    auto* row = new QHBoxLayout();
    row->addStretch(find ? 20 : 3);
    clear_ = new QPushButton(ChangeTr("Clear"), this);
    row->addWidget(clear_);
    layout->addLayout(row);
    if (!find) layout->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
    connect(clear_, &QPushButton::clicked, this, &MatchChangeHalf::slotClearForm);
}

MatchChangeHalf::~MatchChangeHalf() {
    // The grid shows the query data's cells: it goes before them.
    delete grid_;
    grid_ = nullptr;
    // Freeing the query data also takes it back from the engine, which would otherwise keep
    // pointing at freed cells.
    if (findData_ != nullptr) FreeFindQuery(findData_);
    if (changeData_ != nullptr) FreeChangeQuery(changeData_);
}

// The constructor fills at most one of the two pointers, depending on which half this is, so the
// order of the tests does not matter. The result is null when no query data could be made.
QuerySingle* MatchChangeHalf::query() const {
    if (findData_ != nullptr) return findData_->query;
    if (changeData_ != nullptr) return changeData_->query;
    return nullptr;
}

int MatchChangeHalf::gridHeight() const { return grid_ != nullptr ? grid_->height() : 0; }

// Returns label and value pairs for the filled rows only. Rows holding " 5 ", blanks and "x" give
// two pairs, with the values "5" and "x"; a row without a label gets a null one.
scen::ValuePairs MatchChangeHalf::collectValues() const {
    scen::ValuePairs values;
    if (grid_ == nullptr) return values;
    // Finishes an open cell edit first, so that a value still being typed is collected too.
    grid_->endCurrentEdit();
    const QStringList& labels = grid_->rowLabels();
    for (int r = 0; r < grid_->rowCount(); ++r) {
        const QString value = grid_->cellText(r, 0).trimmed();
        if (value.isEmpty()) continue;
        values.append({r < labels.size() ? labels[r].simplified() : QString(), value});
    }
    return values;
}

// Resets the record and its buckets to the field defaults, then writes the cells back into the
// grid, which would otherwise go on showing the old values.
void MatchChangeHalf::slotClearForm() {
    if (record_ == nullptr) return;
    // An open editor is closed before the reset; closed later, it could write its old text over
    // the defaults.
    if (grid_ != nullptr) grid_->endCurrentEdit();
    PushFieldList();
    UseVariant(find_);
    const bool allNodes = record_->classId == ClassNode;
    // The defaults are set for a concrete class, as at creation: a record for all node types poses
    // as a Working one until the buckets are done, and then gets its own class back.
    if (allNodes) record_->classId = ClassWorking;
    SetFieldDefaults(record_);
    for (Bucket* b = FirstBucketOf(record_); b != nullptr; b = NextBucket(b)) SetFieldDefaults(&b->base.base.base);
    if (allNodes) record_->classId = ClassNode;
    if (grid_ != nullptr && query() != nullptr) {
        QuerySingle* q = query();
        for (int32_t i = 0; i < q->base.cellCount; ++i) {
            int row = 0, column = 0;
            // A cell that has no place in the grid is passed over.
            if (grid_->findCellPosition(&row, &column, &q->base.cells[i]))
                SetMatrixItemFromCell(grid_, row, column, &q->base.cells[i]);
        }
    }
    // Restores the list only after the grid is refreshed, so the cells are read under the same
    // variant as the defaults. The return at the top comes before the push, which keeps the two
    // balanced.
    PopFieldList();
}

// ---- Dialog.

MatchChangeUIDialog::MatchChangeUIDialog(scen::Event* event, MatchChange* query, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint), event_(event), query_(query) {
    setObjectName(QStringLiteral("mcDialog"));
    setModal(true);
    name_ = QString::fromUtf8(query->name != nullptr ? query->name : "");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 10);
    outer->setSpacing(3);
    auto* top = new QHBoxLayout();
    top->setContentsMargins(3, 3, 3, 3);
    top->addWidget(new QLabel(ChangeTr("Name:"), this));
    nameField_ = new QLineEdit(this);
    top->addWidget(nameField_);
    outer->addLayout(top);
    auto* middle = new QGridLayout();
    middle->setContentsMargins(3, 3, 3, 3);
    auto* findBox = new QGroupBox(ChangeTr("Find"), this);
    auto* replaceBox = new QGroupBox(ChangeTr("Replace"), this);
    auto* findLayout = new QVBoxLayout(findBox);
    auto* replaceLayout = new QVBoxLayout(replaceBox);
    findLayout->setContentsMargins(0, 0, 0, 0);
    replaceLayout->setContentsMargins(0, 0, 0, 0);
    middle->addWidget(findBox, 0, 0);
    middle->addWidget(replaceBox, 0, 1);
    outer->addLayout(middle, 1);
    auto* bottom = new QHBoxLayout();
    bottom->addStretch();
    ok_ = new QPushButton(ChangeTr("OK"), this);
    cancel_ = new QPushButton(ChangeTr("Cancel"), this);
    bottom->addWidget(ok_);
    bottom->addWidget(cancel_);
    outer->addLayout(bottom);
    connect(ok_, &QPushButton::clicked, this, &MatchChangeUIDialog::slotOK);
    connect(cancel_, &QPushButton::clicked, this, &MatchChangeUIDialog::slotCancel);
    setSizeGripEnabled(true);
    setMaximumHeight(480);
    setWindowTitle(ChangeTr("Find and Replace - %1").arg(ObjectTypeLabel(query->objectClass)));

    // Remembers that a default name was made for the missing find record, so that a missing change
    // record does not use up a second number.
    bool named = false;
    if (query->matchRecord != nullptr) {
        find_ = new MatchWidget(query->objectClass, query->matchRecord, findBox);
    } else {
        // One missing record is enough to treat the query as new, and slotOK() then stores it
        // whether or not the name was edited.
        existingQuery_ = false;
        makeDefaultName();
        named = true;
        find_ = new MatchWidget(query->objectClass, nullptr, findBox);
        // The query points to the new record from now on, before OK is pressed.
        query->matchRecord = find_->record();
    }
    if (query->changeRecord != nullptr) {
        replace_ = new ChangeWidget(query->objectClass, query->changeRecord, replaceBox);
    } else {
        existingQuery_ = false;
        if (!named) makeDefaultName();
        replace_ = new ChangeWidget(query->objectClass, nullptr, replaceBox);
        query->changeRecord = replace_->record();
    }
    // A half without a record has nothing to edit or store: it is left out.
    if (find_->record() == nullptr) {
        // Clearing the pointer matters as much as the deletion: the later steps test it before
        // they use the half.
        delete find_;
        find_ = nullptr;
    }
    if (replace_ != nullptr && replace_->record() == nullptr) {
        delete replace_;
        replace_ = nullptr;
    }
    if (find_ != nullptr) findLayout->addWidget(find_);
    findLayout->addStretch(1);
    if (replace_ != nullptr) replaceLayout->addWidget(replace_);
    replaceLayout->addStretch(1);

    // Read again because makeDefaultName() may have replaced the name since the constructor began.
    name_ = QString::fromUtf8(query->name != nullptr ? query->name : "");
    nameField_->setText(name_);
    // Shown before measuring, since the grids get their real heights only once the layout has been
    // applied.
    show();
    if (find_ != nullptr && replace_ != nullptr) {
        // Makes up the height difference: a find grid of 200 and a replace grid of 260 make the
        // dialog 60 taller, and the reverse makes it 60 lower. A replace grid under 101 changes
        // nothing, and the maximum height of 480 still holds.
        const int diff = replace_->gridHeight() - find_->gridHeight();
        if (diff != 0 && replace_->gridHeight() >= 101) resize(width(), height() + diff);
    }
}

// Returns 0 for an empty name, 1 for one with a double quote, 2 for a duplicate and 3 for a usable
// one; validateName() and makeDefaultName() rely on these codes. Names are compared byte by byte,
// so case counts, and the query itself is skipped so that it does not clash with its own name.
int MatchChangeUIDialog::checkName(const QByteArray& name) const {
    if (name.isEmpty()) return 0;
    if (name.contains('"')) return 1;
    for (MatchChange* other : event_->findReplaceQueries())
        if (other != query_ && std::strcmp(other->name != nullptr ? other->name : "", name.constData()) == 0)
            return 2;
    return 3;
}

// Tries numbers until a name is free. If the counter stands at 1 and that name is taken, the query
// gets number 2 and the counter is left at 3.
void MatchChangeUIDialog::makeDefaultName() {
    QByteArray candidate;
    do {
        const int n = nameCounter_++;
        candidate = QCoreApplication::translate("MatchChangeUIDialog", "Unnamed_Find_Replace_%1_%2")
                        .arg(ObjectTypeLabel(query_->objectClass))
                        .arg(n)
                        .toUtf8();
    } while (checkName(candidate) != 3);
    LSFreeString(query_->name);
    query_->name = LSCopyString(candidate.constData());
}

// Checks the trimmed text in name_, which slotOK() sets beforehand. An unchanged name passes
// without a check; a refused one brings up a message and leaves the query's name as it was.
bool MatchChangeUIDialog::validateName() {
    const QString t = name_.trimmed();
    if (t == QString::fromUtf8(query_->name != nullptr ? query_->name : "")) return true;
    const QByteArray bytes = t.toUtf8();
    const char* message = nullptr;
    switch (checkName(bytes)) {
    case 0: message = "Match change names cannot be blank."; break;
    case 1: message = "Match change names cannot contain \" characters."; break;
    case 2: message = "Match change names cannot be duplicates."; break;
    default: break;
    }
    if (message != nullptr) {
        ScenarioMessageBox(this, QMessageBox::Critical, ChangeTr("Data Editor Error"), ChangeTr(message));
        return false;
    }
    // The new text lives in its own buffer, so the old name can be freed before the copy is made.
    LSFreeString(query_->name);
    query_->name = LSCopyString(bytes.constData());
    return true;
}

// Works only when the dialog's parent is the summary dialog and both halves exist; otherwise it
// does nothing.
void MatchChangeUIDialog::updateSummary() {
    auto* summary = dynamic_cast<FindReplaceSummaryDialogImpl*>(parentWidget());
    if (summary == nullptr || find_ == nullptr || replace_ == nullptr) return;
    summary->setSummary(QString::fromUtf8(query_->name), find_->collectValues(), replace_->collectValues(), true);
}

// Ends in one of three ways once the name is valid. A new query is stored without touching the
// summary, an unchanged name only updates the summary, and a renamed query does both.
void MatchChangeUIDialog::slotOK() {
    const QString former = name_;
    name_ = nameField_->text();
    if (!validateName()) {
        nameField_->setFocus();
        return;
    }
    // Taken after validateName(), so it is the trimmed name the query now carries and not the raw
    // text of the field.
    const QString stored = QString::fromUtf8(query_->name);
    auto store = [this, &stored] {
        // The query is added before its values, which are then filed under its name; a half that
        // was left out contributes none.
        event_->addFindReplaceQuery(query_);
        if (find_ != nullptr) event_->setMatch(stored, find_->collectValues());
        if (replace_ != nullptr) event_->setChange(stored, replace_->collectValues());
    };
    if (!existingQuery_) {
        store();
        accept();
        return;
    }
    if (name_.trimmed() == former.trimmed()) {
        updateSummary();
        accept();
        return;
    }
    store();
    updateSummary();
    accept();
}

// Undoes nothing: a default name or a record that the constructor gave the query stays with it.
void MatchChangeUIDialog::slotCancel() { reject(); }

void MatchChangeUIDialog::closeEvent(QCloseEvent* event) {
    // Through the window frame: the same as Cancel.
    QDialog::closeEvent(event);
}
