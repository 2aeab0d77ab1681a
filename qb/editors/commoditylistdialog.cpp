/*
 * Lists the model's commodities in a sortable table with a search row, and lets the user add,
 * duplicate, delete or group them. The table model does the editing; the dialog reacts to its
 * signals to keep the count label and the unit buttons current. unitButtons_ runs parallel to the
 * table rows, entry r belonging to row r, and each slot that handles inserted, removed or reset
 * rows has to preserve that. Selecting rows also selects the commodities in the model, and in
 * group mode the bottom button adds the selection to a group before closing.
 */
#include "editors/commoditylistdialog.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "console/messages.h"
#include "editors/commodityfilter.h"
#include "editors/commoditygroupadd.h"
#include "editors/commoditytable.h"
#include "editors/uomdefinition.h"
#include "groups/commoditygroups.h"
#include "shell/gui/messagebox.h"
#include "shell/gui/widgetutil.h"

namespace {

QFrame* SunkenLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

// groupMode hides the four action buttons and turns the bottom button from OK into Add To Group.
CommodityUIDialog::CommodityUIDialog(bool groupMode, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), groupMode_(groupMode)
{
    setObjectName(QStringLiteral("CommodityUIDialog"));
    setWindowTitle(tr("Commodities"));
    setSizeGripEnabled(true);
    setMinimumSize(500, 600);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(6, 6, 6, 6);
    main->setSpacing(3);
    main->addSpacing(10);

    auto* heading = new QHBoxLayout;
    heading->addWidget(new QLabel(tr("Find Commodities"), this), 1);
    heading->addWidget(SunkenLine(this), 20);
    main->addLayout(heading);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Name"), this), 0, 0);
    grid->addWidget(new QLabel(tr("Description"), this), 0, 1);
    grid->addWidget(new QLabel(tr("Family"), this), 0, 2);
    nameField_ = new QLineEdit(QStringLiteral("*"), this);
    descriptionField_ = new QLineEdit(QStringLiteral("*"), this);
    familyField_ = new QLineEdit(QStringLiteral("*"), this);
    descriptionField_->setMinimumWidth(250);
    for (QLineEdit* field : {nameField_, descriptionField_, familyField_})
        field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    grid->addWidget(nameField_, 1, 0);
    grid->addWidget(descriptionField_, 1, 1);
    grid->addWidget(familyField_, 1, 2);
    main->addLayout(grid);

    auto* findRow = new QHBoxLayout;
    findRow->addStretch();
    findButton_ = new QPushButton(tr("Find"), this);
    findButton_->setAutoDefault(false);
    findRow->addWidget(findButton_);
    main->addLayout(findRow);

    auto* listHeading = new QHBoxLayout;
    listHeading->setSpacing(0);
    listLabel_ = new QLabel(tr("Commodity List"), this);
    listHeading->addWidget(listLabel_, 1);
    listHeading->addWidget(SunkenLine(this), 20);
    main->addLayout(listHeading);

    model_ = new CommodityTableModel(this);
    table_ = new QTableView(this);
    // Refusals are reported by message boxes from within the commit.
    table_->setItemDelegate(new CommitSafeStyledDelegate(table_));
    table_->setModel(model_);
    table_->setCornerButtonEnabled(false);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setWordWrap(false);
    table_->setSortingEnabled(true);
    table_->sortByColumn(0, Qt::AscendingOrder);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // Column 4 holds the id. It is hidden from the user, but cellText still reads it to identify a
    // row.
    table_->setColumnHidden(4, true);
    main->addWidget(table_);

    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(6, 6, 6, 6);
    actions->setSpacing(10);
    actions->addStretch();
    duplicateButton_ = new QPushButton(tr("Duplicate in model"), this);
    addToGroupButton_ = new QPushButton(tr("Add To Group ..."), this);
    deleteButton_ = new QPushButton(tr("Delete"), this);
    addButton_ = new QPushButton(tr("Add"), this);
    for (QPushButton* button : {duplicateButton_, addToGroupButton_, deleteButton_, addButton_}) {
        // Without auto-default, a focused action button doesn't take over the Return key from the
        // bottom button, which is the default.
        button->setAutoDefault(false);
        actions->addWidget(button);
        button->setVisible(!groupMode);
    }
    duplicateButton_->setEnabled(false);
    addToGroupButton_->setEnabled(false);
    deleteButton_->setEnabled(false);
    main->addLayout(actions);
    main->addWidget(SunkenLine(this));

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottomButton_ = new QPushButton(groupMode ? tr("Add To Group...") : tr("OK"), this);
    bottomButton_->setDefault(true);
    bottom->addWidget(bottomButton_);
    main->addLayout(bottom);

    connect(bottomButton_, &QPushButton::clicked, this, &CommodityUIDialog::slotClose);
    connect(findButton_, &QPushButton::clicked, this, &CommodityUIDialog::slotFilterButtonClicked);
    connect(duplicateButton_, &QPushButton::clicked, this, &CommodityUIDialog::slotDuplicate);
    connect(addToGroupButton_, &QPushButton::clicked, this, &CommodityUIDialog::slotAddToGroup);
    connect(deleteButton_, &QPushButton::clicked, this, &CommodityUIDialog::slotDelete);
    connect(addButton_, &QPushButton::clicked, this, &CommodityUIDialog::slotAdd);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &CommodityUIDialog::slotRowsInserted);
    connect(model_, &CommodityTableModel::validationError, this, &CommodityUIDialog::slotValidationError);
    connect(model_, &QAbstractItemModel::layoutChanged, this, &CommodityUIDialog::slotModelLayoutChanged);
    connect(model_, &QAbstractItemModel::modelReset, this, &CommodityUIDialog::slotModelReset);
    // setModel gives the view a new selection model, so this connection has to come after it.
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CommodityUIDialog::slotRowSelected);

    // Rows already in the model sent their signals before the connections were made, so their
    // buttons are created here. With an empty model the range is 0 to -1 and nothing is created.
    createUnitButtons(0, model_->rowCount() - 1);
    updateListLabel();
    resize(QSize(500, 600).expandedTo(minimumSizeHint()));
}

// Reads through the model by displayed row, so the result follows the current sorting and filter.
QString CommodityUIDialog::cellText(int row, int column) const
{
    return model_->data(model_->index(row, column), Qt::DisplayRole).toString();
}

// A given id decides alone, and the name counts only when the id is empty. The first match is
// selected; without a match the current selection stays.
void CommodityUIDialog::selectCommodity(const QString& name, const QString& id)
{
    for (int r = 0; r < model_->rowCount(); ++r) {
        const bool match = id.isEmpty() ? cellText(r, 0) == name : cellText(r, 4) == id;
        if (match) {
            table_->clearSelection();
            table_->selectRow(r);
            return;
        }
    }
}

// Puts a button showing the unit of measure into column 3 of rows first to last, both included.
// Existing entries of unitButtons_ are overwritten and missing ones appended, so rows beyond the
// end of the vector have to come in ascending order without gaps.
void CommodityUIDialog::createUnitButtons(int first, int last)
{
    for (int r = first; r <= last; ++r) {
        auto* button = new QPushButton(cellText(r, 3), table_);
        button->setAutoDefault(false);
        table_->setIndexWidget(model_->index(r, 3), button);
        connect(button, &QPushButton::clicked, this, &CommodityUIDialog::slotUomButtonClicked);
        if (static_cast<size_t>(r) < unitButtons_.size())
            unitButtons_[static_cast<size_t>(r)] = button;
        else
            unitButtons_.push_back(button);
    }
    table_->resizeRowsToContents();
}

void CommodityUIDialog::updateListLabel()
{
    listLabel_->setText(tr("Commodity List (%1)").arg(model_->rowCount()));
}

// Returns a copy of the row numbers in the selection's own order, which need not be ascending.
std::vector<int> CommodityUIDialog::selectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows())
        rows.push_back(index.row());
    return rows;
}

void CommodityUIDialog::slotRowSelected()
{
    const std::vector<int> rows = selectedRows();
    // Returns before the model is touched: clearing the table selection leaves the commodities
    // selected earlier as they are.
    if (rows.empty()) {
        deleteButton_->setEnabled(false);
        addToGroupButton_->setEnabled(false);
        duplicateButton_->setEnabled(false);
        addButton_->setEnabled(true);
        return;
    }
    deleteButton_->setEnabled(true);
    addToGroupButton_->setEnabled(true);
    // Duplicating works on a single row, while deleting and grouping take several.
    duplicateButton_->setEnabled(rows.size() == 1);
    QStringList names, ids;
    for (int r : rows) {
        names << cellText(r, 0);
        ids << cellText(r, 4);
    }
    SelectCommoditiesByNameAndId(names, ids);
}

// Only passes the three patterns to the model. The buttons and the label are updated by the slots
// connected to the model's signals.
void CommodityUIDialog::slotFilterButtonClicked()
{
    model_->setFindFilter(nameField_->text(), descriptionField_->text(), familyField_->text());
}

void CommodityUIDialog::slotAdd()
{
    // Inserting at rowCount() appends the row; slotRowsInserted then adds its button and updates
    // the count.
    model_->insertRows(model_->rowCount(), 1);
}

void CommodityUIDialog::slotDuplicate()
{
    const std::vector<int> rows = selectedRows();
    if (rows.size() == 1)
        model_->duplicateRow(rows.front());
}

// In group mode the rows go straight to the group the manager holds as selected. Otherwise a
// dialog asks for the group and gets the rows as a flat list of name, id, name, id.
void CommodityUIDialog::slotAddToGroup()
{
    const std::vector<int> rows = selectedRows();
    if (groupMode_) {
        for (int r : rows)
            CommodityGroupManager::instance()->addCommodityToSelectedGroup(cellText(r, 0), cellText(r, 4));
        return;
    }
    QStringList commodities;
    for (int r : rows)
        commodities << cellText(r, 0) << cellText(r, 4);
    RunAddCommodityToGroupDialog(commodities, this);
}

void CommodityUIDialog::slotDelete()
{
    std::vector<int> rows = selectedRows();
    if (rows.empty())
        return;
    // Only a result of 1 goes on to delete; any other answer leaves the table unchanged.
    if (ShowWarningBox(this, tr("Delete Commodity"), tr("Are you sure you want to delete the selected commodities?"),
                       tr("Yes"), tr("No"), QString(), 1) != 1)
        return;
    for (size_t i = 0; i < rows.size(); ++i) {
        const int r = rows[i];
        // Row numbers above the one being removed move down by one. For rows 2, 5, 3: removing 2
        // turns the rest into 4 and 2, then 4 is removed, and the last 2 is what used to be row 3.
        for (int& other : rows)
            if (other > r)
                --other;
        // The button and its vector entry go before the row itself. No slot is connected to
        // rowsRemoved, so this loop has to keep unitButtons_ in line with the rows.
        table_->setIndexWidget(model_->index(r, 3), nullptr);
        if (static_cast<size_t>(r) < unitButtons_.size())
            unitButtons_.erase(unitButtons_.begin() + r);
        model_->removeRows(r, 1);
    }
    updateListLabel();
}

// Only the bottom button leads here. Closing the window any other way in group mode adds nothing
// to the group.
void CommodityUIDialog::slotClose()
{
    if (groupMode_)
        slotAddToGroup();
    accept();
}

// Sorting can change which commodity a row shows, so entry i gets the unit text of row i again.
void CommodityUIDialog::slotModelLayoutChanged()
{
    for (size_t i = 0; i < unitButtons_.size(); ++i)
        unitButtons_[i]->setText(cellText(static_cast<int>(i), 3));
}

void CommodityUIDialog::slotValidationError(const QString& message)
{
    ShowMessageDialogQString(this, kMessageCritical, message, nullptr, nullptr, nullptr, nullptr, kMessageDefaultOk,
                             false);
}

// Makes room in unitButtons_ before the buttons are created. With five buttons and rows 2 to 3
// inserted, two null entries go in at 2 and 3 and the old entry 2 moves to 4; createUnitButtons
// then replaces the nulls. Without this step it would overwrite the entries of the rows that moved
// down.
void CommodityUIDialog::slotRowsInserted(const QModelIndex&, int first, int last)
{
    unitButtons_.insert(unitButtons_.begin() + std::min<size_t>(static_cast<size_t>(first), unitButtons_.size()),
                        static_cast<size_t>(last - first + 1), nullptr);
    createUnitButtons(first, last);
    updateListLabel();
}

// Finds the row by the button's position in unitButtons_, since a row number stored in the button
// would go stale after an insert or a delete.
void CommodityUIDialog::slotUomButtonClicked()
{
    auto* button = qobject_cast<QPushButton*>(sender());
    const auto found = std::find(unitButtons_.begin(), unitButtons_.end(), button);
    if (button == nullptr || found == unitButtons_.end())
        return;
    const int r = static_cast<int>(found - unitButtons_.begin());
    RunUomDefinitionDialog(this, cellText(r, 0), cellText(r, 4));
    // The definition dialog may have changed the unit, so the text is read from the model again.
    button->setText(cellText(r, 3));
}

void CommodityUIDialog::slotModelReset()
{
    // Old entries have to go first: if 12 rows shrink to 3, entries 3 to 11 would otherwise remain
    // without a row.
    unitButtons_.clear();
    createUnitButtons(0, model_->rowCount() - 1);
    updateListLabel();
}

// Either name or id is enough to preselect a row. The constructor has already connected the
// selection signal, so preselecting also selects that commodity in the model before the dialog is
// shown.
void OpenCommodityList(QWidget* parent, bool groupMode, const QString& name, const QString& id)
{
    CommodityUIDialog dialog(groupMode, parent);
    if (!name.isEmpty() || !id.isEmpty())
        dialog.selectCommodity(name, id);
    RunDialog(&dialog);
}
