// The event dialog with its find-and-replace queries and import files.
#include "analysisui/eventdialog.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "analysisui/eventoptions.h"
#include "analysisui/findreplacesummary.h"
#include "analysisui/listpicker.h"
#include "analysisui/matchchange.h"
#include "analysisui/scenarioui.h"
#include "console/graphmode.h"
#include "console/log.h"
#include "kernel/classids.h"
#include "kernel/create.h"
#include "kernel/matchrecords.h"
#include "kernel/nodeclasses.h"
#include "kernel/records.h"
#include "scenario/riskmanager.h"
#include "shell/gui/messagebox.h"

namespace {
// Edits one scenario event on a private copy held by the dialog, so nothing reaches the risk
// manager until OK. Both constructors run the same setup, which builds the widgets, wires the
// slots and fills them from the copy. The query slots open sub-dialogs on records of that copy and
// keep the list box in step with it, while the options slot takes over only the import file list.
// OK reads name and description back from the widgets, then adds or updates the event. A refused
// OK leaves the dialog open with its edits.
QString Tr(const char* text) { return QCoreApplication::translate("EventTabWidget", text); }
QString TrSelf(const char* text) { return QCoreApplication::translate("EventDialogImpl", text); }

// The query dialogs edit records of the working event alone, through the data editor's grids, which
// mark the model modified as they store a value: the marks are put back as they were, so a Cancel
// leaves the model unmarked. The event's OK marks it when it stores the event.
class ModifiedMarksKept {
public:
    ModifiedMarksKept() : model_(IsModelModified()), document_(IsDocumentModified()) {}
    ~ModifiedMarksKept() {
        SetModelModified(model_);
        SetDocumentModified(document_);
    }
    // A copy would put the marks back a second time, at a moment nobody intended.
    ModifiedMarksKept(const ModifiedMarksKept&) = delete;
    ModifiedMarksKept& operator=(const ModifiedMarksKept&) = delete;

private:
    bool model_;
    bool document_;
};
}  // namespace

// The labels are translated once and then reused, so the returned reference stays valid for the
// whole run. While the list is empty, each call builds it again.
const QStringList& EventObjectTypes() {
    static QStringList types;
    if (!types.isEmpty()) return types;
    // The class table has no count here; a negative class ends it.
    for (int32_t i = 0;; ++i) {
        const int32_t cls = GetNodeClassAt(i);
        if (cls < 0) break;
        // Exactly one label changes: the abstract node class is listed under the arc label.
        // AddModelChangesSlot has to turn that label back into a class by hand.
        types << ObjectTypeLabel(cls == ClassNode ? ClassArc : cls);
    }
    std::sort(types.begin(), types.end());
    return types;
}

// Opens a stored event. The name is locked because OkSlot finds the event to update by it, and the
// locking must follow setup, which makes the field writable.
EventDialogImpl::EventDialogImpl(const scen::Event& event, QWidget* parent, const char* name)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint), newEvent_(false), working_(event) {
    setup(name);
    nameLE->setReadOnly(true);
    nameLE->setEnabled(false);
}

// Starts a new event of the given type under a name proposed by the risk manager. The name stays
// editable, and OkSlot checks that it is still free.
EventDialogImpl::EventDialogImpl(uint32_t type, QWidget* parent, const char* name)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint),
      newEvent_(true),
      working_(RiskManager::instance()->newEventName(), type, QString()) {
    setup(name);
}

void EventDialogImpl::setup(const char* name) {
    setWindowTitle(Tr("Event Definition"));
    setFixedSize(540, 320);
    auto* outer = new QVBoxLayout(this);
    tabWidget = new QTabWidget(this);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    tabWidget->setFixedSize(510, 260);
    auto* definition = new QWidget();
    definition->setObjectName(QStringLiteral("tabEventDefinition"));
    auto* defLayout = new QVBoxLayout(definition);
    auto* nameRow = new QHBoxLayout();
    nameRow->addWidget(new QLabel(Tr("Name:"), definition));
    nameLE = new QLineEdit(definition);
    nameLE->setObjectName(QStringLiteral("nameLE"));
    nameRow->addWidget(nameLE);
    defLayout->addLayout(nameRow);
    defLayout->addWidget(new QLabel(Tr("Description:"), definition));
    descrTE = new QTextEdit(definition);
    descrTE->setObjectName(QStringLiteral("descrTE"));
    defLayout->addWidget(descrTE);
    tabWidget->addTab(definition, Tr("Event Definition"));
    auto* changes = new QWidget();
    changes->setObjectName(QStringLiteral("tab"));
    auto* changesLayout = new QVBoxLayout(changes);
    changesLayout->addWidget(new QLabel(Tr("Queries:"), changes));
    mcLB = new QListWidget(changes);
    mcLB->setObjectName(QStringLiteral("mcLB"));
    mcLB->setFixedSize(480, 120);
    changesLayout->addWidget(mcLB);
    auto* buttons = new QHBoxLayout();
    // Builds a button of the query row. Auto-default is off so that a focused button of this row
    // does not take Enter away from OK.
    auto make = [changes, buttons](const char* objectName, const char* text) {
        auto* b = new QPushButton(Tr(text), changes);
        b->setObjectName(QString::fromLatin1(objectName));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    mcOptionsPB = make("mcOptionsPB", "Options...");
    buttons->addStretch();
    mcAddPB = make("mcAddPB", "New...");
    mcEditPB = make("mcEditPB", "Edit...");
    mcDeletePB = make("mcDeletePB", "Delete...");
    changesLayout->addLayout(buttons);
    tabWidget->addTab(changes, Tr("Model Changes"));
    outer->addWidget(tabWidget);
    auto* bottom = new QHBoxLayout();
    bottom->addStretch();
    okButton = new QPushButton(Tr("OK"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setDefault(true);
    cancelButton = new QPushButton(Tr("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    bottom->addWidget(okButton);
    bottom->addWidget(cancelButton);
    outer->addLayout(bottom);
    setModal(true);
    setObjectName(QString::fromUtf8(name != nullptr ? name : ""));

    connect(okButton, &QPushButton::clicked, this, &EventDialogImpl::OkSlot);
    connect(cancelButton, &QPushButton::clicked, this, &EventDialogImpl::CancelSlot);
    connect(mcAddPB, &QPushButton::clicked, this, &EventDialogImpl::AddModelChangesSlot);
    connect(mcEditPB, &QPushButton::clicked, this, qOverload<>(&EventDialogImpl::EditModelChangesSlot));
    connect(mcDeletePB, &QPushButton::clicked, this, &EventDialogImpl::DeleteModelChangesSlot);
    connect(mcLB, &QListWidget::itemActivated, this,
            qOverload<QListWidgetItem*>(&EventDialogImpl::EditModelChangesSlot));
    connect(mcLB, &QListWidget::itemSelectionChanged, this, &EventDialogImpl::querySelectedSlot);
    connect(mcOptionsPB, &QPushButton::clicked, this, &EventDialogImpl::ImportDialogSlot);
    nameLE->setReadOnly(false);
    descrTE->setReadOnly(false);
    nameLE->setText(working_.name());
    // Plain text, as OK reads it back: the box must not take a description that reads like markup
    // for markup and drop its tags.
    descrTE->setPlainText(working_.description());
    fillModelChanges();
    // With nothing selected yet, no selection signal has come, so Edit and Delete are disabled by
    // hand here.
    querySelectedSlot();
}

// Rebuilds the list from the working event and keeps the current row by position, not by name.
// With row 1 current and three queries left, row 1 is chosen again; with row 4 current, the choice
// falls back to row 0. If no row was current, none is chosen.
void EventDialogImpl::fillModelChanges() {
    const int remembered = mcLB->currentRow();
    mcLB->clear();
    for (MatchChange* q : working_.findReplaceQueries())
        mcLB->addItem(QString::fromUtf8(q->name != nullptr ? q->name : ""));
    if (mcLB->count() == 0 || remembered < 0) return;
    mcLB->setCurrentRow(remembered < mcLB->count() ? remembered : 0);
}

void EventDialogImpl::querySelectedSlot() {
    const bool any = !mcLB->selectedItems().isEmpty();
    mcEditPB->setEnabled(any);
    mcDeletePB->setEnabled(any);
}

void EventDialogImpl::AddModelChangesSlot() {
    const QString chosen = PickFromList(EventObjectTypes(), TrSelf("Select Object Type"), this);
    if (chosen.isNull()) return;
    // The lookup covers node classes only, so the arc label comes back negative and is matched
    // separately. Any other unknown label ends the slot before a record is created.
    int32_t type = FindNodeClassByLabel(chosen.toUtf8().constData());
    if (type < 0) {
        if (chosen != ObjectTypeLabel(ClassArc)) return;
        type = ClassArc;
    }
    auto* query = reinterpret_cast<MatchChange*>(CreateObject(ClassMatchChange));
    if (query == nullptr) return;
    query->objectClass = type;
    LogPrintf("OpenMatchChange()");
    // Copied out of the block because the dialog is gone by the time the answer is needed.
    bool accepted = false;
    {
        const ModifiedMarksKept marks;
        MatchChangeUIDialog dialog(&working_, query, this);
        RunDialog(&dialog);
        accepted = dialog.result() == QDialog::Accepted;
    }
    if (!accepted) {
        // Not added to the event: nobody else holds it.
        DeleteMatchChange(&query);
        return;
    }
    // The query dialog was given the working event, so after an accepted run only the list box is
    // left to update here.
    mcLB->addItem(QString::fromUtf8(query->name != nullptr ? query->name : ""));
    mcLB->setCurrentRow(mcLB->count() - 1);
    querySelectedSlot();
}

// Finds the record behind a list row by comparing names, as the rows carry no pointer; the first
// match is taken. The summary dialog then works directly on the working event's record, so its
// result is not looked at.
void EventDialogImpl::editQuery(QListWidgetItem* item) {
    if (item == nullptr) return;
    MatchChange* query = nullptr;
    for (MatchChange* q : working_.findReplaceQueries())
        if (QString::fromUtf8(q->name != nullptr ? q->name : "") == item->text()) {
            query = q;
            break;
        }
    if (query == nullptr) return;
    const ModifiedMarksKept marks;
    FindReplaceSummaryDialogImpl summary(query, this);
    RunDialog(&summary);
}

void EventDialogImpl::EditModelChangesSlot() {
    const QList<QListWidgetItem*> selected = mcLB->selectedItems();
    editQuery(selected.isEmpty() ? nullptr : selected.first());
}

// Serves double-click or Enter on a row, and falls back to the current row when no item is passed.
void EventDialogImpl::EditModelChangesSlot(QListWidgetItem* item) { editQuery(item != nullptr ? item : mcLB->currentItem()); }

void EventDialogImpl::DeleteModelChangesSlot() {
    QListWidgetItem* item = mcLB->currentItem();
    if (item == nullptr) return;
    if (ScenarioMessageBox(this, QMessageBox::Information, TrSelf("Confirm Delete"),
                           TrSelf("Are you sure you want to delete \"%1\"?").arg(item->text()),
                           QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    // The name must be read from the item before the item is deleted. Deleting a QListWidgetItem
    // also takes it out of its list, so no separate removal is needed. The stored event keeps the
    // query until OK.
    working_.removeFindReplaceQuery(item->text());
    delete item;
    querySelectedSlot();
}

void EventDialogImpl::ImportDialogSlot() {
    EventOptionsDialogImpl options(working_, this);
    RunDialog(&options);
    // The options dialog works on its own copy; only the file list is taken from it, so the other
    // edits made here stay untouched.
    if (options.result() == QDialog::Accepted) working_.setImportFiles(options.event().importFiles());
}

void EventDialogImpl::OkSlot() {
    // A new event takes the name its saved lines will give it back.
    const QString name = newEvent_ ? KeptRiskItemName(nameLE->text()) : nameLE->text().trimmed();
    auto refuse = [this](const QString& text) {
        ScenarioMessageBox(this, QMessageBox::Critical, TrSelf("Error"), text);
    };
    if (name.isEmpty()) {
        refuse(TrSelf("Event name cannot be null."));
        return;
    }
    // Stored in the copy before the checks below. If one of them refuses, the next OK simply
    // writes both values again.
    working_.setName(name);
    working_.setDescription(descrTE->toPlainText());
    RiskManager* rm = RiskManager::instance();
    if (newEvent_) {
        // Tested before adding, so a taken name gets its own message rather than the general
        // failure text.
        if (rm->eventExists(name)) {
            refuse(TrSelf("Event with the name \"%1\" already exist.").arg(name));
            return;
        }
        if (!rm->addEvent(working_)) {
            refuse(TrSelf("Could not create new event."));
            return;
        }
        accept();
        return;
    }
    // An update needs the event to be still stored under this name.
    if (!rm->eventExists(name)) {
        refuse(TrSelf("Event with the name \"%1\" does not exist.").arg(name));
        return;
    }
    if (!rm->updateEvent(working_)) {
        refuse(TrSelf("Could not update event \"%1\".").arg(name));
        return;
    }
    accept();
}

void EventDialogImpl::CancelSlot() { reject(); }
