/*
 * Builds two modal property windows, one for a commodity group and one for a commodity, each
 * created on first request and then reused through a file-level pointer. As the group window is
 * reused, it has to be emptied with setGroupContents() before the name, description and members of
 * the next group go in. Its OK button compares the fields with the stored name and with
 * CommodityGroupManager, writes the differences there and hides the window. The commodity window
 * shows labels and writes nothing back.
 */
#include "editors/commodityproperties.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidgetItem>
#include <QtWidgets/QVBoxLayout>

#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/messages.h"
#include "groups/commoditygroups.h"
#include "shell/gui/mainwindow.h"

namespace {

// Neither pointer owns its window: a parent widget deletes it, and the destroyed handler connected
// in instance() sets the pointer back to null, so the next request builds a new window.
CommodityGroupPropertyDialogImpl* g_groupDialog = nullptr;
CommodityPropertyDialogImpl* g_commodityDialog = nullptr;

// The stretches on both sides keep the button in the middle at its own width. The row has no owner
// until the caller adds it to a layout.
QHBoxLayout* CentredButton(QPushButton* button)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addStretch();
    row->addWidget(button);
    row->addStretch();
    return row;
}

} // namespace

void (*CommodityGroupPropertyDialogImpl::showInTree)(const QString& name) = nullptr;

// Parent and name matter only in the call that creates the window; later calls get the existing
// one with its first parent and object name.
CommodityGroupPropertyDialogImpl* CommodityGroupPropertyDialogImpl::instance(QWidget* parent, const char* name)
{
    if (g_groupDialog == nullptr) {
        g_groupDialog = new CommodityGroupPropertyDialogImpl(parent);
        if (name)
            g_groupDialog->setObjectName(QString::fromUtf8(name));
        // The lambda touches the file-level pointer and nothing in the window, which is already
        // being torn down when the signal comes.
        QObject::connect(g_groupDialog, &QObject::destroyed, [] { g_groupDialog = nullptr; });
    }
    return g_groupDialog;
}

CommodityGroupPropertyDialogImpl::CommodityGroupPropertyDialogImpl(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Properties"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    layout->setContentsMargins(11, 11, 11, 11);
    auto* box = new QGroupBox(tr("Group Information"), this);
    box->setObjectName(QStringLiteral("_generalInfoGB"));
    auto* grid = new QGridLayout(box);
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    grid->addWidget(new QLabel(tr("Name:"), box), 0, 0);
    _groupNameLE = new QLineEdit(box);
    grid->addWidget(_groupNameLE, 0, 1);
    grid->addWidget(new QLabel(tr("Description:"), box), 1, 0);
    _groupDescLE = new QLineEdit(box);
    grid->addWidget(_groupDescLE, 1, 1);
    layout->addWidget(box);
    auto* contents = new QVBoxLayout;
    contents->setSpacing(8);
    _commoditiesLB = new QLabel(tr("Group Contents:"), this);
    _commoditiesList = new QListWidget(this);
    contents->addWidget(_commoditiesLB);
    contents->addWidget(_commoditiesList);
    layout->addLayout(contents);
    _okButton = new QPushButton(tr("OK"), this);
    layout->addLayout(CentredButton(_okButton));
    connect(_okButton, &QPushButton::clicked, this, &CommodityGroupPropertyDialogImpl::slotOKButtonPressed);
    connect(_commoditiesList, &QListWidget::itemSelectionChanged, this,
            &CommodityGroupPropertyDialogImpl::slotShowChildInTree);
    // At least 273 by 388, and larger where the minimum size hint, for instance with longer
    // translated labels, asks for more.
    resize(QSize(273, 388).expandedTo(minimumSizeHint()));
}

// Empties the window for the next group. It has to run before setGroupName(), since it clears the
// stored name too, and before showContents(), which appends to whatever the list holds.
void CommodityGroupPropertyDialogImpl::setGroupContents()
{
    memberCount_ = 0;
    _commoditiesLB->setText(tr("Group Contents: (%1)").arg(0));
    _commoditiesList->clear();
    storedName_ = QString();
}

void CommodityGroupPropertyDialogImpl::setGroupName(const QString& name)
{
    // The stored name is the one the manager knows the group by; OK needs it to notice a rename
    // and to find the group.
    storedName_ = name;
    _groupNameLE->setText(name);
}

void CommodityGroupPropertyDialogImpl::setDescription(const QString& text)
{
    _groupDescLE->setText(text);
    // A description longer than the field reads from its start, not scrolled to its end.
    _groupDescLE->setCursorPosition(0);
}

// Reads the list in pairs: "Coal", "C1", "Fuels", "" gives the two rows "Coal (C1)" and "Fuels".
// value() returns a null string past the end, so a last name without its id still becomes a plain
// row.
void CommodityGroupPropertyDialogImpl::showContents(const QStringList& members)
{
    for (qsizetype i = 0; i < members.size(); i += 2) {
        const QString name = members.at(i);
        const QString id = members.value(i + 1);
        auto* item = new QListWidgetItem(id.isEmpty() ? name : name + QStringLiteral(" (") + id + QStringLiteral(")"),
                                         _commoditiesList);
        // The row's text may carry the id in brackets, so the bare name is kept beside it for
        // slotShowChildInTree().
        item->setData(Qt::UserRole, name);
    }
    memberCount_ = _commoditiesList->count();
    _commoditiesLB->setText(tr("Group Contents: (%1)").arg(memberCount_));
}

void CommodityGroupPropertyDialogImpl::setParentGroup(QTreeWidgetItem*, bool isRoot)
{
    // The root group's description cannot be edited; the name field is left as it is.
    _groupDescLE->setEnabled(!isRoot);
}

// Renames first, then stores the description under the new name. A refused rename puts the old
// name back in the field and ends the call before the description is looked at.
void CommodityGroupPropertyDialogImpl::slotOKButtonPressed()
{
    const QString newName = _groupNameLE->text();
    CommodityGroupManager* manager = CommodityGroupManager::instance();
    if (newName != storedName_) {
        // The tree's item follows through the manager, found by the name: the window stays open
        // beside the tree, which may have rebuilt its branch or lost the item meanwhile.
        if (!manager->renameGroupAndItem(storedName_, newName)) {
            ShowMessageDialogQString(static_cast<QWidget*>(MainWindow()), kMessageCritical,
                                     tr("Group name must be unique."), nullptr, nullptr, nullptr, nullptr,
                                     kMessageDefaultOk, false);
            _groupNameLE->setText(storedName_);
            hide();
            return;
        }
        // Kept in step with the manager, so that another OK without a further edit does not ask
        // for the same rename again.
        storedName_ = newName;
    }
    // The manager does not mark its description changes: a close would not offer to save this one.
    const QString description = _groupDescLE->text();
    // The tests run from left to right: the group must exist, the text must differ, and the
    // manager must accept it. An unchanged description therefore does not mark the document as
    // modified.
    if (manager->findGroup(newName) != nullptr && manager->groupDescription(newName) != description &&
        manager->setGroupDescription(newName, description))
        SetDocumentModified(true);
    hide();
}

// Clearing the list or deselecting a row can also bring control here, with nothing selected; that
// is ignored.
void CommodityGroupPropertyDialogImpl::slotShowChildInTree()
{
    const QList<QListWidgetItem*> selected = _commoditiesList->selectedItems();
    if (selected.isEmpty() || showInTree == nullptr)
        return;
    showInTree(selected.first()->data(Qt::UserRole).toString());
}

// ---- CommodityPropertyDialogImpl

CommodityPropertyDialogImpl* CommodityPropertyDialogImpl::instance(QWidget* parent, const char* name)
{
    if (g_commodityDialog == nullptr) {
        g_commodityDialog = new CommodityPropertyDialogImpl(parent ? parent : static_cast<QWidget*>(MainWindow()));
        if (name)
            g_commodityDialog->setObjectName(QString::fromUtf8(name));
        QObject::connect(g_commodityDialog, &QObject::destroyed, [] { g_commodityDialog = nullptr; });
    }
    return g_commodityDialog;
}

CommodityPropertyDialogImpl::CommodityPropertyDialogImpl(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Properties"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Name:"), this), 0, 0);
    grid->addWidget(new QLabel(tr("Description:"), this), 1, 0);
    grid->addWidget(new QLabel(tr("Family:"), this), 2, 0);
    _commodityName = new QLabel(this);
    _commodityDesc = new QLabel(this);
    _commodityFamily = new QLabel(this);
    grid->addWidget(_commodityName, 0, 1);
    grid->addWidget(_commodityDesc, 1, 1);
    grid->addWidget(_commodityFamily, 2, 1);
    layout->addLayout(grid);
    auto* line4 = new QFrame(this);
    line4->setFrameShape(QFrame::HLine);
    line4->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line4);
    auto* ok = new QPushButton(tr("OK"), this);
    layout->addLayout(CentredButton(ok));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    resize(QSize(198, 187).expandedTo(minimumSizeHint()));
}

void CommodityPropertyDialogImpl::setCommodityName(const QString& text)
{
    _commodityName->setText(text);
}

void CommodityPropertyDialogImpl::setCommodityDescription(const QString& text)
{
    _commodityDesc->setText(text);
}

void CommodityPropertyDialogImpl::setCommodityFamily(const QString& text)
{
    _commodityFamily->setText(text);
}
