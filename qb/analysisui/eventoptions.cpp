// The event options dialog over the event's import files.
#include "analysisui/eventoptions.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QVBoxLayout>

#include "analysisui/scenariodialog.h"
#include "analysisui/scenarioui.h"

namespace {
// Edits an event's import file list as rows of a string list model shown in a tree view. The add,
// change and remove slots, as well as typing in a row, alter only the model; the dialog's copy of
// the event is written when the dialog is accepted. A caller therefore reads the event back after
// an accepted run, and Cancel leaves the copy as it was passed in.
QString EventTr(const char* text) { return QCoreApplication::translate("EventOptionsDialog", text); }
}  // namespace

// Titles the single column. Every other section, orientation or role gets an invalid value, so the
// base class's default numbering does not appear.
QVariant EventOptionsDialogImpl::HeaderModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole) return EventTr("File Name");
    return {};
}

EventOptionsDialogImpl::EventOptionsDialogImpl(const scen::Event& event, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint), event_(event) {
    setObjectName(QStringLiteral("EventOptionsDialog"));
    setWindowTitle(EventTr("Options"));
    resize(464, 378);
    setSizeGripEnabled(true);
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame6"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Sunken);
    auto* inner = new QVBoxLayout(frame);
    inner->addWidget(new QLabel(EventTr("Import files can be added to make changes to the model for solving."), frame));
    importLB = new QTreeView(frame);
    importLB->setObjectName(QStringLiteral("importLB"));
    inner->addWidget(importLB);
    auto* fileRow = new QHBoxLayout();
    fileRow->addStretch();
    importAddPB = new QPushButton(EventTr("Add File..."), frame);
    importChangeFilePB = new QPushButton(EventTr("Change File..."), frame);
    importDeletePB = new QPushButton(EventTr("Remove File"), frame);
    importAddPB->setObjectName(QStringLiteral("importAddPB"));
    importChangeFilePB->setObjectName(QStringLiteral("importChangeFilePB"));
    importDeletePB->setObjectName(QStringLiteral("importDeletePB"));
    for (QPushButton* b : {importAddPB, importChangeFilePB, importDeletePB}) {
        b->setAutoDefault(false);
        fileRow->addWidget(b);
    }
    inner->addLayout(fileRow);
    outer->addWidget(frame);
    auto* bottom = new QHBoxLayout();
    bottom->addStretch();
    buttonOk = new QPushButton(EventTr("&OK"), this);
    buttonOk->setObjectName(QStringLiteral("buttonOk"));
    // The ampersand in the text gives the button an Alt shortcut; an empty sequence set afterwards
    // removes it again. The same is done for Cancel.
    buttonOk->setShortcut(QKeySequence());
    buttonOk->setDefault(true);
    buttonCancel = new QPushButton(EventTr("&Cancel"), this);
    buttonCancel->setObjectName(QStringLiteral("buttonCancel"));
    buttonCancel->setShortcut(QKeySequence());
    bottom->addWidget(buttonOk);
    bottom->addWidget(buttonCancel);
    outer->addLayout(bottom);

    model_ = new HeaderModel(this);
    importLB->setModel(model_);
    importLB->setRootIsDecorated(false);
    importLB->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                              QAbstractItemView::EditKeyPressed);
    connect(buttonOk, &QPushButton::clicked, this, &EventOptionsDialogImpl::accept);
    connect(buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(importChangeFilePB, &QPushButton::clicked, this, &EventOptionsDialogImpl::slotEditFile);
    connect(importAddPB, &QPushButton::clicked, this, &EventOptionsDialogImpl::slotAddFile);
    connect(importDeletePB, &QPushButton::clicked, this, &EventOptionsDialogImpl::slotDeleteFile);
    // Must come after setModel, which gives the view the selection model that is connected here.
    connect(importLB->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &EventOptionsDialogImpl::tableSelectionChanged);
    // Nothing is selected at the start, and filling the model sends no selection change, so both
    // buttons are disabled by hand.
    importDeletePB->setEnabled(false);
    importChangeFilePB->setEnabled(false);
    model_->setStringList(event_.importFiles());
}

void EventOptionsDialogImpl::tableSelectionChanged() {
    const bool any = importLB->selectionModel()->hasSelection();
    importChangeFilePB->setEnabled(any);
    importDeletePB->setEnabled(any);
}

// Returns a null string when no file was chosen; the callers test for null and not for empty.
QString EventOptionsDialogImpl::selectImportFile() {
    return ChooseScenarioFile(this, EventTr("Select File"), EventTr("Import Files (*.imp *.imp.gz)"));
}

// The row is appended before the file is asked for: with two files the new row has index 2. If no
// file is chosen, the row stays and opens for typing, so a path can be entered by hand. A row left
// blank is dropped in accept.
void EventOptionsDialogImpl::slotAddFile() {
    const int row = model_->rowCount();
    model_->insertRows(row, 1);
    const QModelIndex index = model_->index(row, 0);
    importLB->setCurrentIndex(index);
    const QString path = selectImportFile();
    if (!path.isNull())
        model_->setData(index, path, Qt::EditRole);
    else
        importLB->edit(index);
}

// Replaces the path of the current row; without a chosen file the old path stays.
void EventOptionsDialogImpl::slotEditFile() {
    const QModelIndex index = importLB->currentIndex();
    if (!index.isValid()) return;
    const QString path = selectImportFile();
    if (!path.isNull()) model_->setData(index, path, Qt::EditRole);
}

void EventOptionsDialogImpl::slotDeleteFile() {
    const QModelIndex index = importLB->currentIndex();
    if (!index.isValid()) return;
    // A blank row is removed without a question, since the test for empty text comes first and
    // skips the message box.
    const QString text = index.data().toString().trimmed();
    if (!text.isEmpty() &&
        ScenarioMessageBox(this, QMessageBox::Information, EventTr("Confirm Delete"),
                           EventTr("Are you sure you want to delete \"%1\"?").arg(text),
                           QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    model_->removeRows(index.row(), 1);
}

// Writes the rows into the event copy before the base class ends the run, because the caller reads
// the copy right after it. A row "  a.imp " is kept as "a.imp", and a row of blanks only is left
// out.
void EventOptionsDialogImpl::accept() {
    // A path as the model file gives it back: with blanks around it the scenario run would fail to
    // import it until the model is reloaded.
    QStringList kept;
    for (const QString& row : model_->stringList())
        if (!row.trimmed().isEmpty()) kept << row.trimmed();
    event_.setImportFiles(kept);
    QDialog::accept();
}
