/*
 * Shows the commodity groups as a tree and adds a given list of commodities to the group selected
 * there. The tree is filled once from CommodityGroupManager; after that each slot changes the
 * manager and the tree item together, so the two stay in step without a refill. Buttons follow the
 * selection through slotSelectionChanged. Renaming works through the tree's itemChanged signal,
 * which also fires for changes made by the code itself, so the order of steps around it matters.
 */
#include "editors/commoditygroupadd.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include "console/messages.h"
#include "display/gdicons.h"
#include "groups/commoditygroups.h"
#include "shell/gui/messagebox.h"
#include "shell/gui/widgetutil.h"

namespace {

constexpr int kGroupIcon = 53;
constexpr int kCommodityIcon = 52;

// Run from both constructors once isGroup and name are set. The flags leave out
// Qt::ItemIsEditable, so an item can't be renamed until slotNewGroupPressed allows it.
void Decorate(CommodityGroupItem* item)
{
    item->setText(0, item->name);
    item->setIcon(0, GetIcon(item->isGroup ? kGroupIcon : kCommodityIcon));
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
}

// Depth first, the item itself before its children, so the match nearest the top of a branch wins.
// Groups and commodities both count.
CommodityGroupItem* FindIn(QTreeWidgetItem* item, const QString& text)
{
    if (item->text(0) == text)
        return dynamic_cast<CommodityGroupItem*>(item);
    for (int i = 0; i < item->childCount(); ++i)
        if (CommodityGroupItem* found = FindIn(item->child(i), text))
            return found;
    return nullptr;
}

// A group's item by its name: a commodity of that name in another group is not it.
CommodityGroupItem* FindGroupIn(QTreeWidgetItem* item, const QString& name)
{
    auto* own = dynamic_cast<CommodityGroupItem*>(item);
    if (own != nullptr && own->isGroup && item->text(0) == name)
        return own;
    for (int i = 0; i < item->childCount(); ++i)
        if (CommodityGroupItem* found = FindGroupIn(item->child(i), name))
            return found;
    return nullptr;
}

} // namespace

CommodityGroupItem::CommodityGroupItem(QTreeWidget* tree, const QString& name, bool group)
    : QTreeWidgetItem(tree), isGroup(group), name(name)
{
    Decorate(this);
}

CommodityGroupItem::CommodityGroupItem(QTreeWidgetItem* parent, const QString& name, bool group)
    : QTreeWidgetItem(parent), isGroup(group), name(name)
{
    Decorate(this);
}

// Keeps its own copy of the commodity list, which is not used until slotAddToGroupPressed.
AddCommodityToGroupDialogImpl::AddCommodityToGroupDialogImpl(const QStringList& commodities, QWidget* parent,
                                                             Qt::WindowFlags flags)
    : QDialog(parent, flags), commodities_(commodities)
{
    setObjectName(QStringLiteral("AddCommodityToGroupDialog"));
    setWindowTitle(tr("Add Commodities To Group"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    layout->setContentsMargins(11, 11, 11, 11);
    auto* label = new QLabel(tr("Add commodities to the selected group"), this);
    QFont bold = label->font();
    bold.setWeight(QFont::Bold);
    label->setFont(bold);
    label->setWordWrap(false);
    layout->addWidget(label);

    _selectGroupLV = new QTreeWidget(this);
    // Refusals are reported by message boxes from within the commit.
    _selectGroupLV->setItemDelegate(new CommitSafeStyledDelegate(_selectGroupLV));
    _selectGroupLV->setObjectName(QStringLiteral("_selectGroupLV"));
    _selectGroupLV->setColumnCount(1);
    _selectGroupLV->setHeaderLabels({tr("Commodity Groups")});
    _selectGroupLV->header()->hide();
    _selectGroupLV->setFocusPolicy(Qt::StrongFocus);
    _selectGroupLV->setRootIsDecorated(true);
    _selectGroupLV->setUniformRowHeights(true);
    _selectGroupLV->setIconSize(QSize(32, 32));
    layout->addWidget(_selectGroupLV);

    auto* groupRow = new QHBoxLayout;
    groupRow->setSpacing(6);
    _newGroupPB = new QPushButton(tr("New Group"), this);
    _deleteGroupPB = new QPushButton(tr("Delete Group"), this);
    groupRow->addWidget(_newGroupPB);
    groupRow->addStretch();
    groupRow->addWidget(_deleteGroupPB);
    layout->addLayout(groupRow);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(6);
    bottom->addStretch();
    _addToGroupPB = new QPushButton(tr("Add To Group"), this);
    _closePB = new QPushButton(tr("Close"), this);
    bottom->addWidget(_addToGroupPB);
    bottom->addWidget(_closePB);
    layout->addLayout(bottom);
    // Close ends the dialog with the same accepted result as a completed add, so the result code
    // doesn't tell the two apart.
    connect(_closePB, &QPushButton::clicked, this, &QDialog::accept);

    // Nothing is selected yet, so all three buttons start disabled; slotSelectionChanged enables
    // those that suit the item picked.
    _deleteGroupPB->setEnabled(false);
    _newGroupPB->setEnabled(false);
    _addToGroupPB->setEnabled(false);
    // The tree is filled before itemChanged is connected, so building the items doesn't call
    // slotItemRenamed.
    fillGroupTree();
    connect(_deleteGroupPB, &QPushButton::clicked, this, &AddCommodityToGroupDialogImpl::slotDeleteGroupPressed);
    connect(_newGroupPB, &QPushButton::clicked, this, &AddCommodityToGroupDialogImpl::slotNewGroupPressed);
    connect(_addToGroupPB, &QPushButton::clicked, this, &AddCommodityToGroupDialogImpl::slotAddToGroupPressed);
    connect(_selectGroupLV, &QTreeWidget::itemChanged, this, &AddCommodityToGroupDialogImpl::slotItemRenamed);
    connect(_selectGroupLV, &QTreeWidget::itemSelectionChanged, this,
            &AddCommodityToGroupDialogImpl::slotSelectionChanged);
    resize(QSize(324, 380).expandedTo(minimumSizeHint()));
}

CommodityGroupItem* AddCommodityToGroupDialogImpl::findItem(const QString& text) const
{
    for (int i = 0; i < _selectGroupLV->topLevelItemCount(); ++i)
        if (CommodityGroupItem* found = FindIn(_selectGroupLV->topLevelItem(i), text))
            return found;
    return nullptr;
}

CommodityGroupItem* AddCommodityToGroupDialogImpl::findGroupItem(const QString& name) const
{
    for (int i = 0; i < _selectGroupLV->topLevelItemCount(); ++i)
        if (CommodityGroupItem* found = FindGroupIn(_selectGroupLV->topLevelItem(i), name))
            return found;
    return nullptr;
}

// Builds the tree in one walk of the manager's components. A parent has to come before its
// children: for R, then G in R, then C in G, each finds its parent's item already there. A
// component whose parent has no item yet gets none itself.
void AddCommodityToGroupDialogImpl::fillGroupTree()
{
    CommodityGroupManager* manager = CommodityGroupManager::instance();
    // The position of the walk is kept in the manager, not here, so nothing in this loop may start
    // another walk.
    for (CommodityComponent* c = manager->firstComponent(); c; c = manager->nextComponent()) {
        CommodityGroupItem* item = nullptr;
        // A component without a parent becomes a top-level item and is treated as a group without
        // asking isGroup().
        if (c->parent == nullptr) {
            item = new CommodityGroupItem(_selectGroupLV, c->name, true);
        } else if (CommodityGroupItem* parent = findGroupItem(c->parent->name)) {
            item = new CommodityGroupItem(parent, c->name, c->isGroup());
        }
        if (item)
            item->setExpanded(true);
    }
    _selectGroupLV->expandAll();
}

// Null when nothing is selected, or when the item is not a CommodityGroupItem; callers have to
// check.
CommodityGroupItem* AddCommodityToGroupDialogImpl::selectedItem() const
{
    const QList<QTreeWidgetItem*> selected = _selectGroupLV->selectedItems();
    return selected.isEmpty() ? nullptr : dynamic_cast<CommodityGroupItem*>(selected.first());
}

void AddCommodityToGroupDialogImpl::noGroupSelected()
{
    ShowMessageDialogQString(this, kMessageCritical, tr("No group is selected."), nullptr, nullptr, nullptr, nullptr,
                             kMessageDefaultOk, false);
}

// Sets the buttons by the kind of item: a top-level group allows only New Group, a group below it
// allows all three, and a commodity allows none. An empty selection leaves the buttons as they
// were, which is why the button slots check for a selection themselves.
void AddCommodityToGroupDialogImpl::slotSelectionChanged()
{
    CommodityGroupItem* item = selectedItem();
    if (item == nullptr)
        return;
    _newGroupPB->setEnabled(item->isGroup);
    const bool inner = item->isGroup && item->parent() != nullptr;
    _deleteGroupPB->setEnabled(inner);
    _addToGroupPB->setEnabled(inner);
}

// Creates the group at once under a generated unique name and then opens the editor on it. If the
// user leaves the name as it is, the group already exists under that name.
void AddCommodityToGroupDialogImpl::slotNewGroupPressed()
{
    CommodityGroupItem* selected = selectedItem();
    if (selected == nullptr) {
        noGroupSelected();
        return;
    }
    CommodityGroupManager* manager = CommodityGroupManager::instance();
    const QString parentName = selected->text(0);
    const QString name = manager->makeUniqueName(tr("Group"), true);
    manager->addGroup(parentName, name, tr("Description of group"));
    // Creating the item and changing its flags both emit itemChanged. The slot is disconnected
    // meanwhile, so only what the user types reaches slotItemRenamed.
    disconnect(_selectGroupLV, &QTreeWidget::itemChanged, this, &AddCommodityToGroupDialogImpl::slotItemRenamed);
    auto* item = new CommodityGroupItem(selected, name, true);
    // The editable flag is needed for editItem below and is removed again once a rename is
    // accepted.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    item->setExpanded(true);
    selected->setExpanded(true);
    connect(_selectGroupLV, &QTreeWidget::itemChanged, this, &AddCommodityToGroupDialogImpl::slotItemRenamed);
    _selectGroupLV->editItem(item, 0);
    // editItem returns without waiting for the user, so the hook gets the generated name. It may
    // be unset, hence the test.
    if (CommodityGroupHooks().addCommodityGroupItem)
        CommodityGroupHooks().addCommodityGroupItem(parentName, name, false, false);
}

// Runs on every change of an item, not only on renames. Text equal to the accepted name means
// there is nothing to do.
void AddCommodityToGroupDialogImpl::slotItemRenamed(QTreeWidgetItem* changed, int)
{
    auto* item = dynamic_cast<CommodityGroupItem*>(changed);
    if (item == nullptr || item->text(0) == item->name)
        return;
    const QString text = item->text(0);
    if (CommodityGroupManager::instance()->renameGroupAndItem(item->name, text)) {
        // The name is updated before setFlags, because setFlags emits itemChanged and calls this
        // slot again. With the name already equal to the text, that inner call returns at once
        // instead of asking for a second rename.
        item->name = text;
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    } else {
        ShowMessageDialogQString(this, kMessageCritical, tr("Group name must be unique."), nullptr, nullptr, nullptr,
                                 nullptr, kMessageDefaultOk, false);
        // Restoring the old text also calls this slot again, and it returns because text and name
        // match. The item stays editable, so the user can try another name.
        item->setText(0, item->name);
    }
    slotSelectionChanged();
}

// The manager is told first, while the item's text can still be read. Deleting the item takes it
// out of the tree along with its children.
void AddCommodityToGroupDialogImpl::slotDeleteGroupPressed()
{
    CommodityGroupItem* item = selectedItem();
    if (item == nullptr) {
        noGroupSelected();
        return;
    }
    CommodityGroupManager::instance()->deleteGroup(item->text(0));
    delete item;
}

void AddCommodityToGroupDialogImpl::slotAddToGroupPressed()
{
    CommodityGroupItem* item = selectedItem();
    if (item == nullptr) {
        noGroupSelected();
        // Without a selection the dialog closes after the message, unlike the New Group and Delete
        // Group slots, which leave it open.
        accept();
        return;
    }
    const QString group = item->text(0);
    // Steps through name and id pairs: for {"Ore", "7", "Coal", "9"}, i = 0 adds Ore with id 7 and
    // i = 2 adds Coal with id 9. A last entry without a partner is skipped.
    for (qsizetype i = 0; i + 1 < commodities_.size(); i += 2)
        CommodityGroupManager::instance()->addCommodityToGroup(group, commodities_.at(i), commodities_.at(i + 1));
    accept();
}

void RunAddCommodityToGroupDialog(const QStringList& commodities, QWidget* parent)
{
    AddCommodityToGroupDialogImpl dialog(commodities, parent);
    RunDialog(&dialog);
}
