/*
 * Keeps the model's list of unit names and shows which commodities use a unit. UOMNameListModel
 * mirrors the manager's names in names_ and passes edits and deletions to the manager first,
 * changing its own rows only when they are accepted. It then closes open queries and emits
 * signals, so that an open definition dialog can follow. The list dialog works through that model
 * and opens the usage dialog, which builds a table from the manager's usages and can export it as
 * CSV. Changes take effect at once; the list dialog has no way to cancel them.
 */
#include "editors/uomnames.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QVBoxLayout>

#include "console/graphmode.h"
#include "console/messages.h"
#include "console/outputfile.h"
#include "console/textutil.h"
#include "kernel/commodities.h"
#include "kernel/queries.h"
#include "kernel/records.h"
#include "kernel/uom.h"
#include "shell/gui/buttonlist.h"
#include "shell/gui/messagebox.h"
#include "shell/gui/windowcommands.h"
#include "shell/gui/widgetutil.h"

namespace {

std::string Std(const QString& text)
{
    return text.toUtf8().toStdString();
}

QString Q(const std::string& text)
{
    return QString::fromUtf8(text.c_str());
}

} // namespace

// The default unit is stored under a fixed name but shown translated; other names are shown as
// they are. StoredUomName is the inverse and must be applied to text taken from a widget before it
// is used as a key.
QString ShownUomName(const QString& stored)
{
    return stored == QLatin1String(DefaultUomName) ? QObject::tr(DefaultUomName) : stored;
}

QString StoredUomName(const QString& shown)
{
    return shown == QObject::tr(DefaultUomName) ? QString::fromLatin1(DefaultUomName) : shown;
}

// ---- UOMNameListModel

UOMNameListModel::UOMNameListModel(QObject* parent) : QAbstractListModel(parent)
{
    for (const std::string& name : UOMManager::instance()->uomNames(true)) {
        // Remembers the row of the default unit, which data translates and flags locks.
        if (name == DefaultUomName && defaultRow_ < 0)
            defaultRow_ = static_cast<int>(names_.size());
        names_.push_back(Q(name));
    }
}

int UOMNameListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list has no children, so a valid parent gives 0 as Qt's model rules ask.
    return parent.isValid() ? 0 : static_cast<int>(names_.size());
}

QVariant UOMNameListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() != 0 || index.row() >= rowCount() ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QString& name = names_[static_cast<size_t>(index.row())];
    return index.row() == defaultRow_ ? ShownUomName(name) : name;
}

Qt::ItemFlags UOMNameListModel::flags(const QModelIndex& index) const
{
    // Without flags the default row can be neither selected nor edited, which keeps it away from
    // renaming and deleting in the view.
    if (!index.isValid() || index.row() == defaultRow_)
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

// Handles two cases, told apart by the stored name: a blank row made by insertRows becomes a new
// unit, a filled one is renamed. Returning false leaves both the row and the manager as they were.
bool UOMNameListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() != 0 || role != Qt::EditRole)
        return false;
    // Kept as the model file keeps it: trimmed, a double quote written as a single quote, so a name
    // that is another unit's but for them is refused here rather than merged by the next load.
    const QString newName = value.toString().trimmed().replace(QLatin1Char('"'), QLatin1Char('\''));
    // A reference into names_, written only at the end. A slot connected to uomRenamed must not
    // insert or remove rows, since that could leave it dangling.
    QString& stored = names_[static_cast<size_t>(index.row())];
    const QString oldName = stored;
    // The default name is refused in its stored and its translated form, because either one would
    // be taken for the default unit when read back from the screen.
    if (newName.isEmpty() || newName == QLatin1String(DefaultUomName) || newName == ShownUomName(DefaultUomName))
        return false;
    UOMManager* manager = UOMManager::instance();
    if (oldName.isEmpty()) {
        // No search for an equal name is made in this branch; appendNewUOMName picks a free one
        // before it calls.
        manager->addUom(Std(newName));
    } else {
        if (newName == oldName)
            return false;
        const std::string other = manager->findUomName(Std(newName));
        // A match with the unit's own old name is allowed, so "case" can become "CASE". A match
        // with a different unit is refused.
        if (!other.empty() && Q(other) != oldName)
            return false;
        if (!manager->renameUom(Std(oldName), Std(newName)))
            return false;
        emit uomRenamed(oldName, newName);
    }
    stored = newName;
    CloseAllQueries();
    emit dataChanged(index, index);
    return true;
}

bool UOMNameListModel::insertRows(int row, int count, const QModelIndex& parent)
{
    if (count < 1 || row < 0 || row > rowCount())
        return false;
    // Qt wants the last new row, not the one after it: one row appended to a list of three is
    // announced as 3 to 3.
    beginInsertRows(parent, row, row + count - 1);
    names_.insert(names_.begin() + row, static_cast<size_t>(count), QString());
    // The default row moves down when rows go in at or above it. With the default at 0, inserting
    // at 3 leaves it alone, while inserting one row at 0 makes it 1.
    if (defaultRow_ >= row)
        defaultRow_ += count;
    endInsertRows();
    return true;
}

// Takes one row at a time, since the manager can refuse a unit and a block could then be left half
// removed.
bool UOMNameListModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (count != 1 || row < 0 || row >= rowCount())
        return false;
    // A copy, because the entry is erased before uomDeleted is emitted with its name.
    const QString name = names_[static_cast<size_t>(row)];
    // The manager is asked before beginRemoveRows, as an announced removal cannot be taken back.
    if (!UOMManager::instance()->deleteUom(Std(name)))
        return false;
    CloseAllQueries();
    beginRemoveRows(parent, row, row);
    names_.erase(names_.begin() + row);
    if (defaultRow_ > row)
        --defaultRow_;
    endRemoveRows();
    emit uomDeleted(name);
    return true;
}

// ---- UOMNameListDialogImpl

UOMNameListDialogImpl::UOMNameListDialogImpl(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setObjectName(QStringLiteral("UOMNameListDialog"));
    setWindowTitle(tr("Units of Measure"));
    setModal(true);
    setSizeGripEnabled(true);
    setMinimumSize(242, 260);
    setMaximumSize(800, 800);

    auto* grid = new QGridLayout(this);
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    auto* step = new QLabel(tr("Enter units of measure to be used in the model."), this);
    step->setFixedHeight(30);
    step->setWordWrap(false);
    grid->addWidget(step, 0, 0, 1, 2);

    model_ = new UOMNameListModel(this);
    _UOMListView = new QTreeView(this);
    // Refusals are reported by message boxes from within the commit.
    _UOMListView->setItemDelegate(new CommitSafeStyledDelegate(_UOMListView));
    _UOMListView->setModel(model_);
    _UOMListView->setRootIsDecorated(false);
    _UOMListView->header()->hide();
    grid->addWidget(_UOMListView, 1, 0);

    auto* buttons = new QVBoxLayout;
    _addPB = new QPushButton(tr("Add"), this);
    _deletePB = new QPushButton(tr("Delete"), this);
    _assocPB = new QPushButton(tr("Associations..."), this);
    _deletePB->setEnabled(false);
    _assocPB->setEnabled(false);
    for (QPushButton* b : {_addPB, _deletePB, _assocPB}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    grid->addLayout(buttons, 1, 1);

    auto* frame5 = new QFrame(this);
    frame5->setFrameShape(QFrame::StyledPanel);
    frame5->setFrameShadow(QFrame::Raised);
    frame5->setFixedHeight(2);
    grid->addWidget(frame5, 2, 0, 1, 2);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    _closePB = new QPushButton(tr("OK"), this);
    bottom->addWidget(_closePB);
    grid->addLayout(bottom, 3, 0, 1, 2);

    connect(_closePB, &QPushButton::clicked, this, &QDialog::accept);
    connect(_addPB, &QPushButton::clicked, this, &UOMNameListDialogImpl::appendNewUOMName);
    connect(_deletePB, &QPushButton::clicked, this, &UOMNameListDialogImpl::deleteUOMName);
    connect(_assocPB, &QPushButton::clicked, this, &UOMNameListDialogImpl::showAssociatedCommodities);
    // The view gets its selection model from setModel, so this connection has to come after it.
    connect(_UOMListView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &UOMNameListDialogImpl::slotSelectionChanged);
    resize(318, 306);
}

// Returns the stored name, not the shown one, and an empty string when nothing is selected.
QString UOMNameListDialogImpl::firstSelectedUnit() const
{
    const QModelIndexList rows = _UOMListView->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return {};
    return StoredUomName(model_->data(rows.first(), Qt::DisplayRole).toString());
}

// Adds a blank row, looks for the first free numbered name, and lets setData turn the row into a
// unit. With UOM_1 and uom_2 taken, the new unit is called UOM_3.
void UOMNameListDialogImpl::appendNewUOMName()
{
    const int row = model_->rowCount();
    model_->insertRows(row, 1);
    QString name;
    for (int n = 1;; ++n) {
        name = tr("UOM") + QStringLiteral("_") + QString::number(n);
        // A name that a unit holds but for case is taken too: the model file reads unit names
        // without regard to case, so UOM_1 beside uom_1 would come back from a save as one unit.
        bool shown = !UOMManager::instance()->findUomName(Std(name)).empty();
        // The shown texts are checked too, which covers the translated default name. The new row
        // is still blank and cannot match.
        for (int r = 0; r < model_->rowCount() && !shown; ++r)
            shown = model_->data(model_->index(r), Qt::DisplayRole).toString().compare(name, Qt::CaseInsensitive) == 0;
        if (!shown)
            break;
    }
    model_->setData(model_->index(row), name, Qt::EditRole);
    _UOMListView->selectionModel()->setCurrentIndex(model_->index(row), QItemSelectionModel::ClearAndSelect);
}

void UOMNameListDialogImpl::deleteUOMName()
{
    const QModelIndexList rows = _UOMListView->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    const QString unit = firstSelectedUnit();
    // A planning unit cannot be removed, as its commodities would have no unit to fall back on.
    // The user is offered the list of those commodities instead.
    if (UOMManager::instance()->isBaseUomInUse(Std(unit))) {
        const int answer = ShowInformationBox(
            this, tr("Meridane"),
            tr("You cannot delete unit of measure %1 from the model, because it is the planning unit of measure for "
               "at least one commodity. Do you want to view the list of associated commodities?")
                .arg(ShownUomName(unit)),
            tr("Yes"), tr("No"), QString(), 1);
        if (answer == 1)
            showAssociatedCommodities();
        return;
    }
    const int answer = ShowWarningBox(this, tr("Meridane"),
                                      tr("Commodities, nodes and arcs using this unit of measure will revert to the "
                                         "planning unit of measure. Do you want to proceed?"),
                                      tr("Yes"), tr("No"), QString(), 2);
    // Only a Yes deletes: a box closed without an answer keeps the unit.
    if (answer != 1)
        return;
    // The row is removed through the model, which asks the manager and tells an open definition
    // dialog.
    model_->removeRows(rows.first().row(), 1);
}

void UOMNameListDialogImpl::showAssociatedCommodities()
{
    const QModelIndexList rows = _UOMListView->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    const QString unit = firstSelectedUnit();
    // The usage dialog is built once and kept as a child; later calls only give it another unit.
    if (usage_ == nullptr)
        usage_ = new UOMUsageDialogImpl(unit, this);
    else
        usage_->setUom(unit);
    RunDialog(usage_);
}

void UOMNameListDialogImpl::slotSelectionChanged()
{
    const QModelIndexList rows = _UOMListView->selectionModel()->selectedRows();
    // Both buttons act on a single unit, so they need exactly one selected row that is not the
    // default.
    const bool one = rows.size() == 1 && rows.first().row() != model_->defaultRow();
    _deletePB->setEnabled(one);
    _assocPB->setEnabled(one);
}

void OpenUomNameList(QWidget* parent)
{
    UOMNameListDialogImpl dialog(parent);
    RunDialog(&dialog);
}

// ---- UOMUsageDialogImpl

UOMUsageDialogImpl::UOMUsageDialogImpl(const QString& unit, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags | Qt::WindowTitleHint | Qt::WindowSystemMenuHint), unit_(unit)
{
    setObjectName(QStringLiteral("UOMUsageDialog"));
    setWindowTitle(tr("Commodities Associated to a Unit of Measure"));
    setModal(true);
    setSizeGripEnabled(true);
    auto* grid = new QGridLayout(this);
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    grid->setHorizontalSpacing(15);
    grid->setVerticalSpacing(15);
    auto* box = new QVBoxLayout;
    box->setSpacing(8);
    // The label texts are kept as patterns, with %1 still in the second, so that fill can build
    // them anew for each unit.
    unitLabelText_ = tr("Selected Unit of Measure:");
    numberLabelText_ = tr("Number of commodities using %1:");
    _UOMLabel = new QLabel(unitLabelText_, this);
    _numberLabel = new QLabel(numberLabelText_, this);
    _UOMUsageTable = new QTableWidget(0, 4, this);
    _UOMUsageTable->setSelectionMode(QAbstractItemView::SingleSelection);
    _UOMUsageTable->setHorizontalHeaderLabels(
        {tr("Commodity Name"), tr("Commodity Id"), tr("Planning Unit of Measure"), tr("Factor")});
    _UOMUsageTable->setContentsMargins(0, 0, 0, 0);
    _UOMUsageTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _UOMUsageTable->setWordWrap(false);
    _UOMUsageTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    _UOMUsageTable->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    _UOMUsageTable->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    // The id column is hidden and fill puts nothing in it; exportUsage leaves it out as well.
    _UOMUsageTable->setColumnHidden(1, true);
    box->addWidget(_UOMLabel);
    box->addWidget(_numberLabel);
    box->addWidget(_UOMUsageTable);
    grid->addLayout(box, 0, 0, 1, 3);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 0);
    _exportPB = new QPushButton(tr("Export As..."), this);
    _closelPB = new QPushButton(tr("OK"), this);
    grid->addWidget(_exportPB, 2, 1);
    grid->addWidget(_closelPB, 2, 2);
    _exportPB->setEnabled(false);
    connect(_exportPB, &QPushButton::clicked, this, &UOMUsageDialogImpl::exportUsage);
    connect(_closelPB, &QPushButton::clicked, this, &QDialog::close);
    fill();
    // Sets the first order, by commodity name. Later fills sort again by whichever column the
    // header marks.
    _UOMUsageTable->sortItems(0, Qt::AscendingOrder);
    resize(453, 390);
}

void UOMUsageDialogImpl::setUom(const QString& unit)
{
    unit_ = unit;
    fill();
}

void UOMUsageDialogImpl::fill()
{
    // With sorting on, setting a cell could move its row, and the next setItem for the same i
    // would land in another commodity's row.
    _UOMUsageTable->setSortingEnabled(false);
    _UOMLabel->setText(unitLabelText_ + QLatin1Char(' ') + unit_);
    UOMManager* manager = UOMManager::instance();
    const std::vector<UomUsage>* usages = manager->usages(Std(unit_));
    // A null list means that no commodity uses the unit and counts as 0.
    const int count = usages ? static_cast<int>(usages->size()) : 0;
    // The factor cell is not written for a planning unit, so one left from the previous unit would
    // otherwise remain beside it.
    _UOMUsageTable->clearContents();
    _UOMUsageTable->setRowCount(count);
    if (count > 0)
        _exportPB->setEnabled(true);
    _numberLabel->setText(numberLabelText_.arg(unit_) + QLatin1Char(' ') + QString::number(count));
    for (int i = 0; i < count; ++i) {
        const UomUsage& usage = (*usages)[static_cast<size_t>(i)];
        Commodity* commodity =
            FindCommodity(usage.first.c_str(), usage.second.empty() ? nullptr : usage.second.c_str());
        if (commodity == nullptr)
            continue;
        const std::string base = manager->baseUom(commodity);
        const bool planning = base == Std(unit_);
        _UOMUsageTable->setItem(i, 0, new QTableWidgetItem(Q(usage.first)));
        _UOMUsageTable->setItem(i, 2, new QTableWidgetItem(planning ? tr("Yes") : tr("No")));
        if (!planning) {
            double left = 1.0, right = 1.0;
            if (const UOMConversionTable* table = manager->conversionTable(commodity)) {
                // The factors are read from a copy, so the manager's table is not touched.
                UOMConversionTable copy(*table);
                copy.factors(Std(unit_), left, right);
            }
            // The stored factors say left units equal right planning units; dividing turns this
            // round to one planning unit. For 1 CASE = 12 EACH with EACH as the planning unit,
            // 1/12 gives "1 EACH = 0.0833333 CASE".
            const QString factor = QStringLiteral("1 %1 = %2 %3")
                                       .arg(ShownUomName(Q(base)), QString::number(left / right, 'g', 6), unit_);
            _UOMUsageTable->setItem(i, 3, new QTableWidgetItem(factor));
        }
    }
    _UOMUsageTable->resizeRowsToContents();
    _UOMUsageTable->setSortingEnabled(true);
}

// Loops so that declining to replace a file brings the file dialog back. An empty answer there
// ends the export, as does a failure or a finished file.
void UOMUsageDialogImpl::exportUsage()
{
    for (;;) {
        QString directory;
        FileDialogRequest request;
        request.save = true;
        request.caption = tr("Export As");
        request.directory = GetLastVisitedPath(directory);
        request.filters = QStringLiteral("*.csv");
        const FileDialogAnswer answer = RunFileDialog(request);
        if (answer.name.isEmpty())
            return;
        const QByteArray chosen = answer.name.toUtf8();
        // The existence check and the writing both use the path with the csv extension, not the
        // name as it was chosen.
        const QString path = Q(ChangeFileExtension(chosen.constData(), "csv"));
        if (FileExists(path.toUtf8().constData())) {
            const QString fileName = answer.name.mid(answer.name.lastIndexOf(QDir::separator()) + 1);
            if (AskReplaceExistingFile(fileName) != QMessageBox::Yes)
                continue;
        }
        // Written whole or not at all: a temporary file renamed over the target on commit.
        OutputFile file(QFile::encodeName(path).toStdString());
        if (!file.open()) {
            ShowMessageDialogQString(this, kMessageCritical, tr("Failed to open %1.").arg(path), nullptr, nullptr,
                                     nullptr, nullptr, kMessageDefaultOk, false);
            return;
        }
        StoreLastVisitedPath(path);
        QByteArray text;
        const int columns = _UOMUsageTable->columnCount();
        // Rows are written in their present sorted order, without a heading line. A cell that was
        // not set becomes an empty quoted field, so a planning unit's row looks like
        // "Ore","Yes","" and still has three fields.
        for (int r = 0; r < _UOMUsageTable->rowCount(); ++r) {
            for (int c = 0; c < columns; ++c) {
                if (c == 1)
                    continue;
                const QTableWidgetItem* item = _UOMUsageTable->item(r, c);
                text += '"';
                if (item)
                    text += item->text().toUtf8();
                text += '"';
                if (c != columns - 1)
                    text += ',';
            }
            text += '\n';
        }
        // A failed write skips the commit, so the target file is not replaced.
        if (!file.write(text.constData(), static_cast<size_t>(text.size())) || !file.commit()) {
            ShowMessageDialogQString(this, kMessageCritical,
                                     tr("Failed to write %1: %2.").arg(path, QString::fromStdString(file.reason())),
                                     nullptr, nullptr, nullptr, nullptr, kMessageDefaultOk, false);
            return;
        }
        ShowMessageDialogQString(this, kMessageInformation, tr("Export is completed."), nullptr, nullptr, nullptr,
                                 nullptr, kMessageDefaultOk, false);
        return;
    }
}
