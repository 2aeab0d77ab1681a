// Period list models: every accepted edit goes to the model's period operations or the period
// group manager at once; their refusals carry their own messages.
#include "editors/periodmodels.h"
#include "console/graphmode.h"

#include "groups/periodgroups.h"
#include "kernel/modelroot.h"
#include "kernel/periodops.h"
#include "kernel/records.h"
#include "symfile/symwrite.h"

namespace {

// A null entry is a row that still waits for its name, so it reads as an empty string, as does a
// period without a name.
QString NameOf(const Period* p) { return p && p->name ? QString::fromUtf8(p->name) : QString(); }

// The caller passes its own row count, so an index that outlived a removal at the end of the list
// is refused before it can reach past the vector.
bool Editable(const QModelIndex& index, int rows, int role)
{
    return index.isValid() && index.row() < rows && index.column() == 0 && role == Qt::EditRole;
}

}  // namespace

// The lowest free number wins, so gaps are filled: with P1 and P3 taken, the prefix P gives P2.
// The loop ends only when taken() answers false.
QString FirstFreeName(const QString& prefix, const std::function<bool(const QString&)>& taken)
{
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        if (!taken(name))
            return name;
    }
}

PeriodListModel::PeriodListModel(QObject* parent) : QAbstractListModel(parent)
{
    // The rows are a snapshot of the period chain in its own order, taken once here; afterwards
    // only this class's own edits change the vector. With no current model the list stays empty.
    if (Root* root = CurrentModelRoot())
        for (Period* p = root->firstPeriod; p; p = reinterpret_cast<Period*>(p->base.base.base.next))
            periods_.push_back(p);
}

int PeriodListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(periods_.size());
}

QVariant PeriodListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() != 0 ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return NameOf(periods_[static_cast<size_t>(index.row())]);
}

// A named row is renamed and a null row gets a newly created period. A false return leaves the
// row's entry as it was, so a refused name can be typed again.
bool PeriodListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!Editable(index, rowCount(), role))
        return false;
    const QString text = value.toString();
    if (text.isEmpty())
        return false;
    const size_t row = static_cast<size_t>(index.row());
    if (Period* period = periods_[row]) {
        const QString old = NameOf(period);
        if (text == old)
            return false;
        if (!RenamePeriodChecked(text, period))
            return false;
        // Listeners get the name read back from the period rather than the typed text. The old one
        // was copied into its own string before the rename.
        emit periodRenamed(old, NameOf(period));
        emit dataChanged(index, index);
        return true;
    }
    // The new period goes after the period of the nearest named row above (first when there is
    // none), so the rows keep the model's order when several empty rows wait for a name.
    Period* reference = nullptr;
    // The counter stays one above the row it reads, so the unsigned value never drops below zero.
    // With rows A, null, null and row 2 being named, it reads row 1 (null), then row 0, and A
    // becomes the reference.
    for (size_t above = row; above > 0 && !reference; --above)
        reference = periods_[above - 1];
    Period* created = AddPeriodFromDialog(text, reference);
    if (!created)
        return false;
    periods_[row] = created;
    emit dataChanged(index, index);
    return true;
}

bool PeriodListModel::insertRows(int row, int count, const QModelIndex& parent)
{
    // Returns early because a count of zero would announce a last row before the first.
    if (count <= 0)
        return true;
    beginInsertRows(parent, row, row + count - 1);
    // New rows hold null; a period comes into being only when setData accepts a name for the row.
    periods_.insert(periods_.begin() + row, static_cast<size_t>(count), nullptr);
    endInsertRows();
    return true;
}

bool PeriodListModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (count != 1 || row < 0 || row >= rowCount())
        return false;
    beginRemoveRows(parent, row, row);
    DeletePeriodAndRefresh(periods_[static_cast<size_t>(row)]);
    periods_.erase(periods_.begin() + row);
    endRemoveRows();
    return true;
}

Qt::ItemFlags PeriodListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

PeriodGroupListModel::PeriodGroupListModel(QObject* parent) : QAbstractListModel(parent) {}

// Asking for the current level again changes nothing, so rows still waiting for a name survive.
// Another level drops them and resets the model, which invalidates the views' indexes and
// selection.
void PeriodGroupListModel::setLevel(const QString& level)
{
    if (level == level_)
        return;
    beginResetModel();
    level_ = level;
    names_.clear();
    for (const QString& name : PeriodGroupManager::instance()->subGroupNames(level))
        names_.push_back(name);
    endResetModel();
}

int PeriodGroupListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(names_.size());
}

QVariant PeriodGroupListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() != 0 ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return names_[static_cast<size_t>(index.row())];
}

bool PeriodGroupListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!Editable(index, rowCount(), role))
        return false;
    // Kept as the model file keeps it: a typed double quote is the single quote a save writes, so
    // G"1 beside G'1 is refused now rather than reloaded as one group holding the periods of both.
    const QString text = SymKeptName(value.toString());
    if (text.isEmpty())
        return false;
    // A reference into the list: it still holds the old name for the rename below and is
    // overwritten only after the group manager has accepted the change.
    QString& name = names_[static_cast<size_t>(index.row())];
    if (!name.isEmpty()) {
        if (text == name || !RenamePeriodGroup(text, name))
            return false;
    } else if (!PeriodGroupManager::instance()->addGroup(level_, text)) {
        // A refused group leaves the row blank and the model's modified state untouched.
        return false;
    }
    // The groups are saved with the model: a close offers to save the change.
    SetModelModified(true);
    name = text;
    emit dataChanged(index, index);
    return true;
}

bool PeriodGroupListModel::insertRows(int row, int count, const QModelIndex& parent)
{
    if (count <= 0)
        return true;
    beginInsertRows(parent, row, row + count - 1);
    names_.insert(names_.begin() + row, static_cast<size_t>(count), QString());
    endInsertRows();
    return true;
}

bool PeriodGroupListModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (count != 1 || row < 0 || row >= rowCount())
        return false;
    beginRemoveRows(parent, row, row);
    PeriodGroupManager* manager = PeriodGroupManager::instance();
    // A row whose name the manager doesn't know, such as one never given a name, is dropped
    // without marking the model as changed.
    if (manager->hasGroup(names_[static_cast<size_t>(row)])) {
        manager->removeGroup(names_[static_cast<size_t>(row)]);
        SetModelModified(true);
    }
    // The erase comes last because the manager calls above still read the name from this row.
    names_.erase(names_.begin() + row);
    endRemoveRows();
    return true;
}

Qt::ItemFlags PeriodGroupListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

UneditableQStringListModel::UneditableQStringListModel(QObject* parent) : QStringListModel(parent) {}

// Leaving out the editable flag keeps views from opening an editor; code can still replace the
// strings through the base class.
Qt::ItemFlags UneditableQStringListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}
