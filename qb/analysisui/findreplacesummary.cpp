// The find-and-replace summary of one query of the event dialog's working event.
#include "analysisui/findreplacesummary.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "analysisui/eventdialog.h"
#include "analysisui/matchchange.h"
#include "kernel/matchrecords.h"
#include "kernel/records.h"
#include "shell/gui/messagebox.h"

namespace {
// Looks texts up under a fixed context name, not the class name that tr() would use, so
// translations must be filed under exactly this context.
QString SummaryTr(const char* text) { return QCoreApplication::translate("FindReplaceQuerySummaryDialog", text); }

// Scans the event's queries in order and returns the event's own pointer, not a copy. The first
// match wins, a null name compares as empty text, and the result is null when nothing matches.
MatchChange* HeldQuery(scen::Event& event, const QString& name) {
    for (MatchChange* q : event.findReplaceQueries())
        if (QString::fromUtf8(q->name != nullptr ? q->name : "") == name) return q;
    return nullptr;
}
}  // namespace

// The query must not be null, since its name is read below. Both pointers start on the same record
// and part only while slotEditQueries has a copy open.
FindReplaceSummaryDialogImpl::FindReplaceSummaryDialogImpl(MatchChange* query, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint),
      workingQuery_(query),
      currentQuery_(query) {
    setModal(true);
    setObjectName(QStringLiteral("FindReplaceQuerySummaryDialog"));
    setWindowTitle(SummaryTr("Find & Replace Query Summary"));
    resize(370, 420);
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout();
    top->addWidget(new QLabel(SummaryTr("Name:"), this));
    queryNameEdit = new QLineEdit(this);
    queryNameEdit->setObjectName(QStringLiteral("queryNameEdit"));
    top->addWidget(queryNameEdit);
    outer->addLayout(top);
    auto* box = new QGroupBox(SummaryTr("Summary"), this);
    box->setObjectName(QStringLiteral("summaryGroupBox"));
    auto* boxLayout = new QVBoxLayout(box);
    auto* grid = new QGridLayout();
    auto* findLabel = new QVBoxLayout();
    findLabel->addWidget(new QLabel(SummaryTr("Find:"), box));
    findLB = new QListWidget(box);
    findLB->setObjectName(QStringLiteral("findLB"));
    findLabel->addWidget(findLB);
    grid->addLayout(findLabel, 0, 0);
    auto* replaceLabel = new QVBoxLayout();
    replaceLabel->addWidget(new QLabel(SummaryTr("Replace With:"), box));
    replaceLB = new QListWidget(box);
    replaceLB->setObjectName(QStringLiteral("replaceLB"));
    replaceLabel->addWidget(replaceLB);
    grid->addLayout(replaceLabel, 1, 0);
    boxLayout->addLayout(grid);
    auto* editRow = new QHBoxLayout();
    editRow->addStretch();
    editPB = new QPushButton(SummaryTr("Edit..."), box);
    editPB->setObjectName(QStringLiteral("editPB"));
    editRow->addWidget(editPB);
    boxLayout->addLayout(editRow);
    outer->addWidget(box);
    auto* bottom = new QHBoxLayout();
    bottom->addStretch();
    okPB = new QPushButton(SummaryTr("Close"), this);
    okPB->setObjectName(QStringLiteral("okPB"));
    bottom->addWidget(okPB);
    outer->addLayout(bottom);
    setObjectName(QString());

    name_ = QString::fromUtf8(query->name != nullptr ? query->name : "");
    // The values come from the event itself, so nothing is stored back. Under any other kind of
    // parent this step is skipped: the name field stays empty and the find list gets its type row
    // only.
    if (EventDialogImpl* owner = eventDialog())
        setSummary(name_, owner->workingEvent().match(name_), owner->workingEvent().change(name_), false);
    fillSummaryLists();
    // The name is for display here; a rename comes in through the query dialog opened by
    // slotEditQueries.
    queryNameEdit->setEnabled(false);
    connect(okPB, &QPushButton::clicked, this, &FindReplaceSummaryDialogImpl::slotOKDo);
    connect(editPB, &QPushButton::clicked, this, &FindReplaceSummaryDialogImpl::slotEditQueries);
}

// Null when the parent is missing or of another type, so callers test the result before use.
EventDialogImpl* FindReplaceSummaryDialogImpl::eventDialog() const {
    return dynamic_cast<EventDialogImpl*>(parentWidget());
}

// Keeps the values for fillSummaryLists but does not redraw the lists; callers run that next. With
// store false the event stays untouched.
void FindReplaceSummaryDialogImpl::setSummary(const QString& name, const scen::ValuePairs& findValues,
                                              const scen::ValuePairs& replaceValues, bool store) {
    queryNameEdit->setText(name);
    findValues_ = findValues;
    replaceValues_ = replaceValues;
    if (!store) return;
    if (EventDialogImpl* owner = eventDialog()) {
        owner->workingEvent().setMatch(name, findValues);
        owner->workingEvent().setChange(name, replaceValues);
    }
}

// Rebuilds both lists from scratch, so repeated calls add no duplicate rows. The type is read
// through workingQuery_, which must point to a live record.
void FindReplaceSummaryDialogImpl::fillSummaryLists() {
    findLB->clear();
    findLB->addItem(SummaryTr("Type = %1").arg(ObjectTypeLabel(workingQuery_->objectClass)));
    // Only the key is translated, the value is shown as held: without a translation, the pair
    // ("Width", "5") becomes "Width = 5".
    auto row = [](const QPair<QString, QString>& p) {
        return QCoreApplication::translate("QObject", p.first.toUtf8().constData()) + QStringLiteral(" = ") +
               p.second;
    };
    // The type row comes first, so pair 0 is row 1 here but row 0 in the replace list.
    for (const auto& p : findValues_) findLB->addItem(row(p));
    replaceLB->clear();
    for (const auto& p : replaceValues_) replaceLB->addItem(row(p));
}

void FindReplaceSummaryDialogImpl::slotEditQueries() {
    EventDialogImpl* owner = eventDialog();
    if (owner == nullptr) return;
    scen::Event& event = owner->workingEvent();
    // Copied into a string of its own, so it stays valid for the removals below whatever happens
    // to the record.
    const QString former = QString::fromUtf8(currentQuery_->name != nullptr ? currentQuery_->name : "");
    name_ = QString::fromUtf8(workingQuery_->name != nullptr ? workingQuery_->name : "");
    // Editing works on a copy, so a cancelled dialog leaves the event's record as it was.
    workingQuery_ = CopyMatchChange(currentQuery_);
    bool accepted = false;
    {
        MatchChangeUIDialog dialog(&event, workingQuery_, this);
        RunDialog(&dialog);
        accepted = dialog.result() == QDialog::Accepted;
    }
    if (!accepted) {
        // The copy was never handed to the event, so it is released here, and workingQuery_ goes
        // back to the held record.
        DeleteMatchChange(&workingQuery_);
        workingQuery_ = currentQuery_;
        return;
    }
    const QString name = QString::fromUtf8(workingQuery_->name != nullptr ? workingQuery_->name : "");
    // On a rename from "A" to "B" the entries under "A" go first, or the event would keep both
    // names. With the name unchanged nothing is removed.
    if (name != former) {
        event.removeMatch(former);
        event.removeChange(former);
        event.removeFindReplaceQuery(former);
    }
    event.addFindReplaceQuery(workingQuery_);
    // A query of that name already held takes the copy's records; the copy itself is gone then.
    currentQuery_ = HeldQuery(event, name);
    // Both pointers must be set anew from the event, as the copy and the former record may no
    // longer exist.
    workingQuery_ = currentQuery_;
    name_ = name;
    setSummary(name_, event.match(name_), event.change(name_), true);
    fillSummaryLists();
    show();
}

// The owner's model changes are filled before the dialog closes; without an owner it just closes.
void FindReplaceSummaryDialogImpl::slotOKDo() {
    if (EventDialogImpl* owner = eventDialog()) owner->fillModelChanges();
    accept();
}
