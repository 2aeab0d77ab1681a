// Custom group levels: every change goes to the period group manager at once; "OK" only closes.
#include "editors/customlevel.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QVBoxLayout>

#include "console/graphmode.h"
#include "editors/periodmodels.h"
#include "groups/periodgroups.h"
#include "shell/gui/widgetutil.h"
#include "symfile/symwrite.h"

CustomGroupLevelListModel::CustomGroupLevelListModel(QObject* parent)
    : QAbstractListModel(parent), levels_(PeriodGroupManager::instance()->userLevelNames())
{
}

void CustomGroupLevelListModel::reload()
{
    const QStringList now = PeriodGroupManager::instance()->userLevelNames();
    if (now == levels_)
        return;
    beginResetModel();
    levels_ = now;
    endResetModel();
}

int CustomGroupLevelListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(levels_.size());
}

QVariant CustomGroupLevelListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole)
        return {};
    return levels_[index.row()];
}

bool CustomGroupLevelListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::EditRole)
        return false;
    // Kept as the model file keeps it: trimmed, and a double quote as the single quote a save
    // writes in its place; otherwise Q"1 beside Q'1 would reload as one level holding the groups
    // of both.
    const QString text = SymKeptName(value.toString());
    if (text.isEmpty() || levels_.contains(text))
        return false;
    const QString old = levels_[index.row()];
    // The manager tells the user when it refuses; the list shows what it holds.
    const bool renamed = PeriodGroupManager::instance()->renameGroup(old, text);
    if (renamed) {
        // The levels are saved with the model: a close offers to save the change.
        SetModelModified(true);
        levels_[index.row()] = text;
    }
    reload();
    return renamed;
}

Qt::ItemFlags CustomGroupLevelListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

void CustomGroupLevelListModel::addLevel()
{
    // A name a period group has under another level is passed over too: the manager refuses it,
    // and every later "Add" would have tried the same name and added nothing.
    PeriodGroupManager* manager = PeriodGroupManager::instance();
    const QString name = FirstFreeName(QStringLiteral("Period group level "), [this, manager](const QString& n) {
        return levels_.contains(n) || manager->hasGroup(n);
    });
    if (!manager->addLevel(name))
        return;
    SetModelModified(true);
    reload();
}

void CustomGroupLevelListModel::removeLevel(const QModelIndex& index)
{
    if (!index.isValid() || index.row() >= rowCount())
        return;
    if (PeriodGroupManager::instance()->hasGroup(levels_[index.row()])) {
        PeriodGroupManager::instance()->removeGroup(levels_[index.row()]);
        SetModelModified(true);
    }
    reload();
}

CustomGroupLevelDialogImpl::CustomGroupLevelDialogImpl(QWidget* parent, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setObjectName(QStringLiteral("CustomGroupLevelDialog"));
    setWindowTitle(tr("Define Custom Group Level"));
    setSizeGripEnabled(true);
    setModal(modal);
    auto* layout = new QVBoxLayout(this);
    list_ = new QListView(this);
    // Refusals are reported by message boxes from within the commit.
    list_->setItemDelegate(new CommitSafeStyledDelegate(list_));
    list_->setObjectName(QStringLiteral("_customLevelListView"));
    layout->addWidget(list_);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* add = new QPushButton(tr("Add"), this);
    add->setObjectName(QStringLiteral("_addGroupLevelPushButton"));
    auto* del = new QPushButton(tr("Delete"), this);
    del->setObjectName(QStringLiteral("_deleteGroupLevelPushButton"));
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("_closePushButton"));
    for (QPushButton* b : {add, del, ok}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    layout->addLayout(row);
    model_ = new CustomGroupLevelListModel(this);
    list_->setModel(model_);
    list_->setEditTriggers(QAbstractItemView::SelectedClicked);
    connect(add, &QPushButton::clicked, this, &CustomGroupLevelDialogImpl::slotAddGroupLevel);
    connect(del, &QPushButton::clicked, this, &CustomGroupLevelDialogImpl::slotDeleteGroupLevel);
    connect(ok, &QPushButton::clicked, this, &CustomGroupLevelDialogImpl::slotClose);
}

void CustomGroupLevelDialogImpl::slotAddGroupLevel() { model_->addLevel(); }

void CustomGroupLevelDialogImpl::slotDeleteGroupLevel()
{
    const QModelIndexList rows = list_->selectionModel()->selectedIndexes();
    if (!rows.isEmpty())
        model_->removeLevel(rows.first());
}

void CustomGroupLevelDialogImpl::slotClose() { accept(); }
