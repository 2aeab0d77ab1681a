// ListPicker and PickFromList.
#include "analysisui/listpicker.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "shell/gui/messagebox.h"

// Lets the user pick one text from a list in a modal dialog. Selection changes run
// updateOkButton(), so OK can be pressed only while an entry is selected, and activating an entry
// accepts the dialog directly. PickFromList() builds the dialog on the stack, runs it and then
// reads the result and the current entry.
ListPicker::ListPicker(const QStringList& items, QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QDialog(parent, flags | Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint) {
    setModal(true);
    setObjectName(QString::fromUtf8(name != nullptr ? name : ""));
    auto* layout = new QVBoxLayout(this);
    list_ = new QListWidget(this);
    list_->addItems(items);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(list_);
    auto* row = new QHBoxLayout();
    ok_ = new QPushButton(tr("OK"), this);
    // Nothing is selected yet, and the selection signal that enables the button comes only with a
    // change.
    ok_->setEnabled(false);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    row->addWidget(ok_);
    row->addStretch();
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(list_, &QListWidget::itemActivated, this, &QDialog::accept);
    connect(list_, &QListWidget::itemSelectionChanged, this, &ListPicker::updateOkButton);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void ListPicker::updateOkButton() { ok_->setEnabled(!list_->selectedItems().isEmpty()); }

QString PickFromList(const QStringList& items, const QString& title, QWidget* parent) {
    ListPicker picker(items, parent, nullptr);
    picker.setWindowTitle(title);
    RunDialog(&picker);
    // Also covers an accepted dialog whose list has no current entry, which would otherwise be
    // dereferenced below.
    if (picker.result() != QDialog::Accepted || picker.list()->currentItem() == nullptr) return QString();
    return picker.list()->currentItem()->text();
}
