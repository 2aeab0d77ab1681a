/*
 * A table model that holds no rows of its own: it reads from and writes to the program's
 * CommodityListData, which keeps the filter and the sort order. Changes to that list are wrapped
 * in the model's begin and end calls, so that attached views follow. What can be checked is
 * checked before a row is announced; if the list still refuses, a model reset makes the views read
 * everything again.
 */
#include "editors/commoditytable.h"

#include "groups/commoditylist.h"

namespace {

CommodityListData* List()
{
    return CommodityListData::instance();
}

// Three masks, for name, description and family, in the form setFindFilter() builds, so that a
// search with "*" in all three fields yields this same text.
const char kMatchAll[] = "* : * : *";

} // namespace

CommodityTableModel::CommodityTableModel(QObject* parent) : QAbstractTableModel(parent)
{
    // The filter lives in the shared list data, so one set earlier would otherwise still apply to
    // a new table.
    List()->setFilter(QString::fromLatin1(kMatchAll));
}

int CommodityTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : List()->rowCount();
}

int CommodityTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 5;
}

QVariant CommodityTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= 5 ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return List()->text(index.row(), index.column());
}

QVariant CommodityTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section >= 0 && section < rowCount() ? QVariant(section + 1) : QVariant();
    // These captions double as sort keys: sort() passes the caption of the clicked column to the
    // list data, so changing a text here changes what the list is asked to sort by.
    switch (section) {
    case 0: return tr("Name");
    case 1: return tr("Description");
    case 2: return tr("Family");
    case 3: return tr("Unit of Measure");
    case 4: return QStringLiteral("Id");
    default: return {};
    }
}

Qt::ItemFlags CommodityTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

bool CommodityTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= 5 || role != Qt::EditRole)
        return false;
    // A name is saved and read back trimmed, a double quote written as a single quote: "Steel "
    // beside "Steel" (or "a\"b" beside "a'b") would come back as one commodity, the other's arcs
    // and group entries lost with it.
    QString text = value.toString();
    if (index.column() == 0)
        text = text.trimmed().replace(QLatin1Char('"'), QLatin1Char('\''));
    const int row = index.row();
    // The update takes a whole record, so the row's present values are filled in first and the
    // edited column then replaces one of them. originalName keeps the name from before the edit.
    CommodityRecord record;
    record.name = List()->text(row, 0);
    record.originalName = record.name;
    record.description = List()->text(row, 1);
    record.family = List()->text(row, 2);
    record.id = List()->text(row, 4);
    bool renameReferences = false;
    if (index.column() == 0) {
        if (text.isEmpty())
            return false;
        record.name = text;
        // Only a name containing "Copy of " asks for its references to be renamed here: "Copy of
        // Steel #1" changed to "Iron" does, "Steel" changed to "Iron" does not.
        renameReferences = record.originalName.contains(tr("Copy of ")) && text != record.originalName;
        // The node names follow only a rename that is possible, and only once it happened.
        Commodity* other = renameReferences ? List()->findCommodityByName(text) : nullptr;
        // Finding the row's own commodity under the new name is no clash; finding another one is,
        // and the edit stops before anything is written.
        if (other != nullptr && other != List()->rowAt(row)) {
            emit validationError(
                tr("Failed to rename commodity from %1 to %2.  Make sure the commodity name is unique.")
                    .arg(record.originalName, text));
            return false;
        }
    } else if (index.column() == 1) {
        record.description = text;
    } else if (index.column() == 2) {
        record.family = text;
    }
    if (!List()->updateCommodity(record, false)) {
        emit validationError(tr("Failed to rename commodity from %1 to %2.  Make sure the commodity name is unique.")
                                 .arg(record.originalName, text));
        return false;
    }
    if (renameReferences)
        List()->renameCommodityReferences(record.originalName, text);
    emit dataChanged(index, index);
    return true;
}

// Tries 1, 2, 3 and so on until a name is free: with Commodity_1 and Commodity_2 present, the base
// "Commodity_" gives "Commodity_3".
QString CommodityTableModel::makeUniqueCommodityName(const QString& base) const
{
    for (int n = 1;; ++n) {
        const QString candidate = base + QString::number(n);
        if (List()->findCommodityObject(candidate, QString()) == nullptr)
            return candidate;
    }
}

// The requested row is ignored, as a new commodity goes to the end. The check that the name is
// free comes before beginInsertRows(), because an announced insertion cannot be called off.
bool CommodityTableModel::insertRows(int, int count, const QModelIndex& parent)
{
    if (count != 1)
        return false;
    CommodityRecord record;
    record.name = makeUniqueCommodityName(tr("Commodity") + QStringLiteral("_"));
    record.originalName = record.name;
    if (!List()->isCommodityFree(record.name, record.id))
        return false;
    // The list data appends the new commodity as its last row.
    const int last = rowCount();
    beginInsertRows(parent, last, last);
    const bool created = List()->createCommodity(record);
    endInsertRows();
    if (!created) {
        // The views have been told of a row that does not exist; the reset makes them drop it and
        // count again.
        beginResetModel();
        endResetModel();
    }
    return created;
}

bool CommodityTableModel::duplicateRow(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    CommodityRecord source;
    source.name = List()->text(row, 0);
    source.originalName = source.name;
    source.id = List()->text(row, 4);
    CommodityRecord copy;
    // Duplicating "Steel" twice gives "Copy of Steel #1" and "Copy of Steel #2". The "Copy of "
    // prefix is what setData() later looks for when the copy is renamed.
    copy.name = makeUniqueCommodityName(tr("Copy of ") + source.name + QStringLiteral(" #"));
    copy.originalName = copy.name;
    if (!List()->isCommodityFree(copy.name, copy.id) || !List()->findCommodityObject(source.name, source.id))
        return false;
    const int last = rowCount();
    beginInsertRows(QModelIndex(), last, last);
    const bool made = List()->duplicateCommodity(source, copy);
    endInsertRows();
    if (!made) {
        beginResetModel();
        endResetModel();
    }
    return made;
}

bool CommodityTableModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (count != 1 || row < 0 || row >= rowCount())
        return false;
    beginRemoveRows(parent, row, row);
    const bool deleted = List()->deleteCommodity(List()->rowAt(row));
    endRemoveRows();
    if (!deleted) {
        beginResetModel();
        endResetModel();
    }
    return deleted;
}

void CommodityTableModel::sort(int column, Qt::SortOrder order)
{
    emit layoutAboutToBeChanged();
    List()->sort(headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(), order == Qt::AscendingOrder);
    emit layoutChanged();
}

void CommodityTableModel::setFindFilter(const QString& nameMask, const QString& descriptionMask,
                                        const QString& familyMask)
{
    // The three-argument arg() fills all places in one pass, so a mask that itself contains "%2"
    // is not substituted again. An unchanged pattern returns early, which spares the views a reset
    // and the loss of their selection.
    const QString pattern = QStringLiteral("%1 : %2 : %3").arg(nameMask, descriptionMask, familyMask);
    if (pattern == List()->filter())
        return;
    beginResetModel();
    List()->setFilter(pattern);
    endResetModel();
}
