/*
 * Edits the model's currencies on a copy and writes them back on OK. CurrencyTableModel reads the
 * names, codes and rates per period into its own rows; the table and the base currency box both
 * work on that one model. applyToModel() then carries changed codes into nodes and arcs, replaces
 * the model's table and converts the costs again. Closing or cancelling leaves the model's
 * currency table as it was. Throughout, the base currency is tracked by row number, which
 * insertions and removals have to adjust.
 */
#include "editors/currencydialog.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QTableView>
#include <QtWidgets/QVBoxLayout>

#include "console/graphmode.h"
#include "console/messages.h"
#include "kernel/costtotals.h"
#include "kernel/create.h"
#include "kernel/currency.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "kernel/queries.h"
#include "kernel/records.h"
#include "shell/gui/messagebox.h"
#include "shell/gui/widgetutil.h"

namespace {

// A null name or code becomes a null string, so the callers need no test of their own.
QString FromUtf8(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// What the model's file holds of its currencies: the table with its rates, the base currency and
// whether the costs are converted.
QString CurrencyState(const Root* root)
{
    QString state = FromUtf8(root->baseCurrency) + QLatin1Char('\n') + QString::number(root->currencyModel);
    for (Currency* c = root->currencyFirst; c; c = reinterpret_cast<Currency*>(c->base.next)) {
        state += QLatin1Char('\n') + FromUtf8(c->name) + QLatin1Char('\t') + FromUtf8(c->code);
        // Seventeen significant digits tell any two different doubles apart, so even the smallest
        // change of a rate makes the texts differ.
        for (Bucket* b = c->firstBucket; b; b = reinterpret_cast<Bucket*>(reinterpret_cast<Link*>(b)->next))
            state += QLatin1Char('\t') + QString::number(reinterpret_cast<CurrencyBkt*>(b)->rate, 'g', 17);
    }
    return state;
}

} // namespace

// ---- CurrencyTableModel::CodeUpdater

void CurrencyTableModel::CodeUpdater::update(char** field) const
{
    // Objects with no code or another code are left alone; the match is exact.
    if (*field == nullptr || QString::fromUtf8(*field) != oldCode_)
        return;
    LSSetString(field, newCode_.toUtf8().constData());
}

void CurrencyTableModel::CodeUpdater::visit(Node* node)
{
    update(&node->currency);
}

void CurrencyTableModel::CodeUpdater::visit(Arc* arc)
{
    update(&arc->currency);
}

// ---- CurrencyTableModel

CurrencyTableModel::CurrencyTableModel(Root* root, QObject* parent) : QAbstractTableModel(parent)
{
    // Without a model the table stays empty, with no rows and no period columns.
    if (root == nullptr)
        return;
    for (Period* p = root->firstPeriod; p; p = reinterpret_cast<Period*>(reinterpret_cast<Link*>(p)->next))
        periodNames_.push_back(FromUtf8(p->name));
    // This writes to the model itself, already when the table is read: a model without a base
    // currency gets the default name, so that there is a code to compare the rows with.
    if (root->baseCurrency == nullptr)
        LSSetString(&root->baseCurrency, tr("Default").toUtf8().constData());
    originalBaseCode_ = FromUtf8(root->baseCurrency);
    for (Currency* c = root->currencyFirst; c; c = reinterpret_cast<Currency*>(c->base.next)) {
        CurrencyRecord record;
        record.name = FromUtf8(c->name);
        record.code = FromUtf8(c->code);
        // Stays as read while the user edits the code; applyToModel() uses it to tell a renamed
        // currency from a deleted one.
        record.originalCode = record.code;
        for (Bucket* b = c->firstBucket; b; b = reinterpret_cast<Bucket*>(reinterpret_cast<Link*>(b)->next))
            record.rates.push_back(reinterpret_cast<CurrencyBkt*>(b)->rate);
        // Rates belong to periods by position, and the other methods index them by period without
        // checking the length. With three periods and the stored rates 1.2 and 1.3, the row
        // becomes 1.2, 1.3 and 1.0; surplus rates are cut off.
        record.rates.resize(periodNames_.size(), 1.0);
        originalCodes_ << record.code;
        if (record.code == originalBaseCode_)
            baseRow_ = static_cast<int>(rows_.size());
        rows_.push_back(std::move(record));
    }
}

int CurrencyTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int CurrencyTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : periodCount() + 2;
}

QVariant CurrencyTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal) {
        if (section == 0)
            return tr("Currency Name");
        if (section == 1)
            return tr("Code");
        // The first two columns are name and code, so with three periods column 4 shows the third
        // period, at index 2.
        if (section >= 2 && section < columnCount())
            return periodNames_[static_cast<size_t>(section - 2)];
        return {};
    }
    if (section >= 0 && section < rowCount())
        return section + 1;
    return {};
}

QVariant CurrencyTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    if (role == Qt::TextAlignmentRole)
        return static_cast<int>((index.column() < 2 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const CurrencyRecord& record = rows_[static_cast<size_t>(index.row())];
    if (index.column() == 0)
        return record.name;
    if (index.column() == 1)
        return record.code;
    // The text is rounded to the currency precision, for display and editing alike, while the row
    // keeps the full value. Calculations should take rate() instead.
    return QString::number(record.rates[static_cast<size_t>(index.column() - 2)], 'f',
                           static_cast<int>(GetCurrencyPrecision()));
}

Qt::ItemFlags CurrencyTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The base currency's own rates are locked against editing. This binds the views only:
    // setData() does not look at the flags, and slotSetBaseCurrency() relies on that when it
    // rescales the old base row.
    if (index.row() == baseRow_ && index.column() >= 2)
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

bool CurrencyTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount() || role != Qt::EditRole)
        return false;
    const QString text = value.toString();
    // An empty text is refused in all columns without a message, and the cell keeps its value.
    if (text.isEmpty())
        return false;
    CurrencyRecord& record = rows_[static_cast<size_t>(index.row())];
    if (index.column() == 0) {
        record.name = text;
    } else if (index.column() == 1) {
        // Codes must be unique, since nodes and arcs refer to a currency by its code alone. The
        // edited row is left out, so entering its own code again is accepted.
        for (int r = 0; r < rowCount(); ++r)
            if (r != index.row() && rows_[static_cast<size_t>(r)].code == text) {
                emit validationError(tr("Duplicate code values are not allowed."));
                return false;
            }
        record.code = text;
    } else {
        bool ok = false;
        const double number = text.toDouble(&ok);
        if (!ok || !(number > 0.0)) {
            emit validationError(tr("The value must be greater than zero."));
            return false;
        }
        record.rates[static_cast<size_t>(index.column() - 2)] = number;
    }
    emit dataChanged(index, index);
    return true;
}

bool CurrencyTableModel::insertRows(int row, int count, const QModelIndex& parent)
{
    if (count < 1 || row < 0 || row > rowCount())
        return false;
    beginInsertRows(parent, row, row + count - 1);
    CurrencyRecord blank;
    // One rate per period, as the other methods expect. The zeros and the empty code are
    // placeholders that setData() would not accept; the caller has to fill them in, as
    // slotAddCurrency() does.
    blank.rates.assign(periodNames_.size(), 0.0);
    rows_.insert(rows_.begin() + row, static_cast<size_t>(count), blank);
    // Keeps the base on the same currency: with base row 2, inserting one row at 1 makes it 3. The
    // second test is false when the table was empty before, as there was no base row to move.
    if (baseRow_ >= row && rowCount() > count)
        baseRow_ += count;
    endInsertRows();
    return true;
}

bool CurrencyTableModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (count < 1 || row < 0 || row + count > rowCount())
        return false;
    // A range that contains the base currency is refused as a whole, so the table does not lose
    // its base.
    if (baseRow_ >= row && baseRow_ < row + count)
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    rows_.erase(rows_.begin() + row, rows_.begin() + row + count);
    // The base row is outside the range here, so a larger number means it lies behind it: with
    // base row 3, removing rows 1 and 2 makes it 1.
    if (baseRow_ > row)
        baseRow_ -= count;
    endRemoveRows();
    return true;
}

QString CurrencyTableModel::baseCurrencyCode() const
{
    if (baseRow_ < 0 || baseRow_ >= rowCount())
        return {};
    return rows_[static_cast<size_t>(baseRow_)].code;
}

// The unrounded rate, or 0.0 outside the table. Since setData() accepts only positive rates, zero
// can stand for "no rate", which is how slotSetBaseCurrency() treats it.
double CurrencyTableModel::rate(int row, int period) const
{
    if (row < 0 || row >= rowCount() || period < 0 || period >= periodCount())
        return 0.0;
    return rows_[static_cast<size_t>(row)].rates[static_cast<size_t>(period)];
}

void CurrencyTableModel::applyToModel(Root* root, bool useCurrencies)
{
    // Without a row there is no base currency to write; the model keeps its table.
    if (root == nullptr || rows_.empty())
        return;
    QStringList currentCodes;
    for (const CurrencyRecord& record : rows_)
        currentCodes << record.code;
    const QString baseCode = baseCurrencyCode();
    // Finds the codes that have gone from the table and gives their nodes and arcs another one.
    // Suppose USD is the base, EUR was renamed to EUX and GBP was deleted: EUR becomes EUX and GBP
    // becomes USD. A replacement is itself a current code, so a later pass does not change it
    // again.
    for (const QString& code : originalCodes_) {
        if (currentCodes.contains(code))
            continue;
        QString newCode = baseCode;
        for (const CurrencyRecord& record : rows_)
            if (record.originalCode == code) {
                newCode = record.code;
                break;
            }
        CodeUpdater updater(code, newCode);
        VisitNodes(updater, root->topGraph);
        VisitArcs(updater, root->topGraph);
    }
    // Taken before the table is replaced and compared at the end. The codes rewritten above need
    // no check of their own, because a code that has gone changes this text as well.
    const QString before = CurrencyState(root);
    std::vector<CurrencyValues> values;
    for (const CurrencyRecord& record : rows_)
        values.push_back({record.name.toUtf8().toStdString(), record.code.toUtf8().toStdString(), record.rates});
    // Table, base code and flag are all in place before the conversion, which works from the new
    // rates.
    ReplaceModelCurrencies(root, values);
    LSSetString(&root->baseCurrency, baseCode.toUtf8().constData());
    root->currencyModel = useCurrencies ? 1 : 0;
    // 1 converts from the amounts in currency, as a currency model needs; 2 is for a model whose
    // costs are not converted.
    ConvertModelCurrency(useCurrencies ? 1 : 2);
    BuildCurrencyCodeTable();
    UpdateAllOpenQueries();
    // In a currency model the conversion rewrites the base amounts from the rates: the totals follow
    // them as they follow a new base.
    if (useCurrencies || originalBaseCode_ != baseCode)
        RecomputeModelCosts();
    // The currencies and the costs converted from them are saved with the model.
    if (CurrencyState(root) != before)
        SetModelModified(true);
}

// ---- CurrencyDialogImpl

CurrencyDialogImpl::CurrencyDialogImpl(Root* root, QWidget* parent, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags | Qt::WindowTitleHint | Qt::WindowSystemMenuHint), root_(root)
{
    setObjectName(QStringLiteral("CurrencyDialog"));
    setWindowTitle(tr("Currency Table"));
    setModal(modal);
    // The dialog owns the model, and the table and the combo box share it.
    model_ = new CurrencyTableModel(root, this);

    auto* vboxLayout = new QVBoxLayout(this);
    auto* menuBar = new QMenuBar(this);
    menuBar->setAutoFillBackground(true);
    QMenu* actions = menuBar->addMenu(tr("&Actions"));
    connect(actions->addAction(tr("&New Currency Code")), &QAction::triggered, this, &CurrencyDialogImpl::slotAddCurrency);
    connect(actions->addAction(tr("&Delete Currency Code")), &QAction::triggered, this,
            &CurrencyDialogImpl::slotDeleteCurrency);
    connect(actions->addAction(tr("&Close")), &QAction::triggered, this, &QDialog::close);
    vboxLayout->setMenuBar(menuBar);

    auto* hboxLayout = new QHBoxLayout;
    hboxLayout->addWidget(new QLabel(tr("Base Currency:"), this));
    _baseCurrencyCB = new QComboBox(this);
    // The box reads the code column of the same model, so a code added, renamed or deleted in the
    // table changes in the list as well.
    _baseCurrencyCB->setModel(model_);
    _baseCurrencyCB->setModelColumn(1);
    hboxLayout->addWidget(_baseCurrencyCB);
    hboxLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    vboxLayout->addLayout(hboxLayout);

    _currencyModelCheckBox = new QCheckBox(tr("Currency Model"), this);
    _currencyModelCheckBox->setChecked(root && root->currencyModel);
    vboxLayout->addWidget(_currencyModelCheckBox);

    _currencyTable = new QTableView(this);
    _currencyTable->setModel(model_);
    _currencyTable->setCornerButtonEnabled(false);
    _currencyTable->setSelectionMode(QAbstractItemView::SingleSelection);
    _currencyTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    _currencyTable->setWordWrap(false);
    vboxLayout->addWidget(_currencyTable);

    auto* hboxLayout1 = new QHBoxLayout;
    hboxLayout1->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    _okPB = new QPushButton(tr("OK"), this);
    _okPB->setDefault(true);
    _cancelPB = new QPushButton(tr("Cancel"), this);
    hboxLayout1->addWidget(_okPB);
    hboxLayout1->addWidget(_cancelPB);
    vboxLayout->addLayout(hboxLayout1);

    _currencyTable->setItemDelegateForColumn(0, new MaxWidthDelegate(64, this));
    _currencyTable->setItemDelegateForColumn(1, new MaxWidthDelegate(8, this));
    // One delegate for each period column. The periods are read once, when the model is built, so
    // the number of columns does not change while the dialog is open.
    for (int k = 0; k < model_->periodCount(); ++k) {
        auto* delegate = new DoubleValidatorDelegate(this);
        // The bound is zero itself; it is setData() that refuses zero, with a message.
        delegate->setBottom(0.0);
        delegate->setDecimals(static_cast<int>(GetCurrencyPrecision()));
        _currencyTable->setItemDelegateForColumn(k + 2, delegate);
    }
    _currencyTable->resizeRowsToContents();

    // The activated signal comes from a choice by the user, not from setCurrentIndex(). Selecting
    // the base row below therefore does not rescale the rates.
    connect(_baseCurrencyCB, &QComboBox::activated, this, &CurrencyDialogImpl::slotSetBaseCurrency);
    connect(_okPB, &QPushButton::clicked, this, &CurrencyDialogImpl::slotOK);
    connect(_cancelPB, &QPushButton::clicked, this, &QDialog::close);
    connect(model_, &CurrencyTableModel::validationError, this, &CurrencyDialogImpl::slotValidationError);
    _baseCurrencyCB->setCurrentIndex(model_->baseRow());
    resize(QSize(400, 248).expandedTo(minimumSizeHint()));
}

void CurrencyDialogImpl::slotOK()
{
    model_->applyToModel(root_, _currencyModelCheckBox->isChecked());
    close();
}

// Appends a row, fills it with values that setData() accepts, and opens the editor on the code,
// the cell the user will most likely change.
void CurrencyDialogImpl::slotAddCurrency()
{
    // The count before the insertion is also the index of the new last row.
    const int n = model_->rowCount();
    model_->insertRows(n, 1);
    model_->setData(model_->index(n, 0), tr("New Currency"), Qt::EditRole);
    model_->setData(model_->index(n, 1), newCurrencyCode(), Qt::EditRole);
    // Replaces the zeros of the blank row; 1.0 puts the new currency on a par with the base until
    // the user enters a rate.
    for (int c = 2; c < model_->columnCount(); ++c)
        model_->setData(model_->index(n, c), 1.0, Qt::EditRole);
    _currencyTable->resizeRowsToContents();
    const QModelIndex code = model_->index(n, 1);
    _currencyTable->setCurrentIndex(code);
    _currencyTable->edit(code);
}

// Takes the lowest free number: with Code1 and Code3 in the table it returns Code2. It has to be
// unique, or setData() would refuse it as a duplicate and leave the new row without a code.
QString CurrencyDialogImpl::newCurrencyCode() const
{
    for (int n = 1;; ++n) {
        const QString candidate = tr("Code") + QString::number(n);
        bool taken = false;
        for (int r = 0; r < model_->rowCount() && !taken; ++r)
            taken = model_->data(model_->index(r, 1), Qt::DisplayRole).toString() == candidate;
        if (!taken)
            return candidate;
    }
}

void CurrencyDialogImpl::slotDeleteCurrency()
{
    const QModelIndexList selected = _currencyTable->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    const int row = selected.first().row();
    // removeRows() refuses the base row too, but silently; this test is there to tell the user
    // why.
    if (model_->data(model_->index(row, 1), Qt::DisplayRole).toString() == _baseCurrencyCB->currentText()) {
        ShowMessageDialogQString(this, kMessageCritical, tr("The base currency cannot be deleted."), nullptr, nullptr,
                                 nullptr, nullptr, kMessageDefaultOk, false);
        return;
    }
    model_->removeRows(row, 1);
}

// Makes another row the base by dividing each period's rates by that row's rate. With USD 1.0, EUR
// 0.8 and GBP 0.5, choosing EUR gives USD 1.25, EUR 1 and GBP 0.625, so the ratios between the
// currencies stay the same.
void CurrencyDialogImpl::slotSetBaseCurrency(int row)
{
    if (row < 0 || row >= model_->rowCount())
        return;
    // Divided by the stored rates: the rounded cell texts would carry their rounding into every rate.
    for (int k = 0; k < model_->periodCount(); ++k) {
        // Read once before the inner loop, which turns this very rate into 1 on its way; reading
        // it again there would leave the rows after it unscaled.
        const double divisor = model_->rate(row, k);
        // A period without a usable rate keeps its old values rather than being divided by zero.
        if (!(divisor > 0.0))
            continue;
        for (int i = 0; i < model_->rowCount(); ++i)
            model_->setData(model_->index(i, k + 2), QString::number(model_->rate(i, k) / divisor, 'g', 17),
                            Qt::EditRole);
    }
    // Moves the lock on the rate cells to the new base, and with it the code that applyToModel()
    // writes as the base currency.
    model_->setBaseRow(row);
}

void CurrencyDialogImpl::slotValidationError(const QString& text)
{
    ShowCriticalBox(this, tr("Error"), text, tr("OK"), QString(), QString(), 1);
}

void OpenCurrencyDialog(QWidget* parent)
{
    Root* root = CurrentModelRoot();
    if (root == nullptr)
        return;
    // Lives on the stack, so the dialog and its copy of the table are gone when this function
    // returns; what was not applied by OK is dropped with them.
    CurrencyDialogImpl dialog(root, parent, true);
    RunDialog(&dialog);
}
