/*
 * Runs the modal dialog that gives one commodity a planning unit and alternative units with
 * conversion factors. setCommodity copies the commodity's conversion table into table_, and
 * fillCombo and fillList rebuild the widgets from that copy after a change. Adding or editing a
 * unit opens a small factor dialog, which hands its two factors back through applyAltUomFactors.
 * Deleted units wait in removedUnits_ until okPressed gives the table to the manager and drops
 * their usage. Names changed through the name list reach the manager at once, and the two slots
 * near the end carry them into the copy.
 */
#include "editors/uomdefinition.h"

#include <QtGui/QDoubleValidator>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

#include "console/graphmode.h"
#include "console/messages.h"
#include "editors/uomnames.h"
#include "kernel/commodities.h"
#include "kernel/create.h"
#include "kernel/queries.h"
#include "kernel/records.h"
#include "kernel/uom.h"
#include "shell/gui/messagebox.h"

namespace {

// Unit names cross between Qt and the kernel as UTF-8 in both directions, so a name with accents
// compares equal after a round trip.
std::string UomStd(const QString& text)
{
    return text.toUtf8().toStdString();
}

QString UomQ(const std::string& text)
{
    return QString::fromUtf8(text.c_str());
}

// Six significant digits: 1.0 becomes "1" and 1/12 becomes "0.0833333". The text is for display;
// the exact double has to be kept beside it.
QString Number(double value)
{
    return QString::number(value, 'g', 6);
}

QString GoToNameList()
{
    return QObject::tr("(Go to Uom Name List ...)");
}

// The working table is the dialog's own copy: editing it changes nothing of the model before OK, so
// it leaves the modified mark as it was (a table's changes mark the document modified), and a
// Cancel leaves an unchanged model that does not ask to be saved.
template <typename F>
void OnWorkingCopy(F change)
{
    const bool modified = IsDocumentModified();
    change();
    SetDocumentModified(modified);
}

QFrame* Line(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

// Passing the list to the base class appends the item and makes the list its owner. The factors
// are stored unrounded next to the text, so Edit starts from the exact values. With 1, CASE, 12
// and EACH the row reads "1 CASE = 12 EACH".
AltUOMConversionListItem::AltUOMConversionListItem(QListWidget* list, double left, double right, const QString& unit,
                                                   const QString& planningUnit)
    : QListWidgetItem(list), leftFactor(left), rightFactor(right), unit(unit), planningUnit(planningUnit)
{
    setText(QStringLiteral("%1 %2 = %3 %4").arg(Number(left), unit, Number(right), planningUnit));
}

// ---- AltUOMFactorDialogImpl

namespace {

// A factor field counts only when it holds a number other than 0. The validator lets a run of
// digits too long for a double through while it is typed: that text is no number (it would read as
// infinity and rescale every quantity of the commodity to it), so it counts as 0 too.
bool IsFactor(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Empty text fails on ok and "0.00" on the last test, while "0.5" passes.
    return ok && std::isfinite(value) && value != 0.0;
}

} // namespace

AltUOMFactorDialogImpl::AltUOMFactorDialogImpl(UOMDefinitionDialogImpl* owner) : QDialog(owner), owner_(owner)
{
    setObjectName(QStringLiteral("AltUOMFactorDialog"));
    setWindowTitle(tr("Unit of Measure Conversion Factor"));
    setModal(true);
    setFixedHeight(120);
    resize(331, 120);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Define the conversion factor for the unit of measure."), this));
    auto* row = new QHBoxLayout;
    _leftFactorLE = new QLineEdit(this);
    _leftFactorLE->setMinimumWidth(20);
    _altUOMCB = new QComboBox(this);
    _altUOMCB->setMinimumWidth(50);
    auto* equals = new QLabel(QStringLiteral("="), this);
    equals->setMinimumWidth(10);
    _rightFactorLE = new QLineEdit(this);
    _rightFactorLE->setMinimumWidth(20);
    _PUOMLB = new QLabel(this);
    _PUOMLB->setMinimumWidth(40);
    for (QWidget* w : std::initializer_list<QWidget*>{_leftFactorLE, _altUOMCB, equals, _rightFactorLE, _PUOMLB})
        row->addWidget(w);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    _okPB = new QPushButton(tr("OK"), this);
    _cancelPB = new QPushButton(tr("Cancel"), this);
    buttons->addWidget(_okPB);
    buttons->addWidget(_cancelPB);
    layout->addLayout(buttons);
    validator_ = new QDoubleValidator(this);
    validator_->setBottom(0.0);
    validator_->setDecimals(static_cast<int>(GetPrecision()));
    validator_->setNotation(QDoubleValidator::StandardNotation);
    validator_->setLocale(QLocale::c());
    _leftFactorLE->setValidator(validator_);
    _rightFactorLE->setValidator(validator_);
    _okPB->setEnabled(false);
    connect(_cancelPB, &QPushButton::clicked, this, &QDialog::reject);
    connect(_okPB, &QPushButton::clicked, this, &AltUOMFactorDialogImpl::okPressed);
    connect(_altUOMCB, &QComboBox::textActivated, this, &AltUOMFactorDialogImpl::altUOMActivated);
    connect(_leftFactorLE, &QLineEdit::textChanged, this, &AltUOMFactorDialogImpl::leftFactorChanged);
    connect(_rightFactorLE, &QLineEdit::textChanged, this, &AltUOMFactorDialogImpl::rightFactorChanged);
}

// Loads the dialog before each run, since one instance serves both Add and Edit. The sign for Add
// is a unit equal to the planning unit: the box then offers the units to choose from. Any other
// unit is an edit, and the box holds that unit alone.
void AltUOMFactorDialogImpl::setFactors(double left, const QString& unit, double right, const QString& planningUnit)
{
    // Clearing first makes the following setText a real change, so textChanged fires and the valid
    // flags are worked out afresh even when the new text equals the old one.
    _leftFactorLE->clear();
    _rightFactorLE->clear();
    setLeft_ = left;
    setRight_ = right;
    setLeftText_ = Number(left);
    setRightText_ = Number(right);
    _leftFactorLE->setText(setLeftText_);
    _rightFactorLE->setText(setRightText_);
    _altUOMCB->clear();
    if (unit != planningUnit)
        _altUOMCB->addItem(unit);
    else
        _altUOMCB->addItems(owner_->availableAltUoms());
    _PUOMLB->setText(planningUnit);
}

void AltUOMFactorDialogImpl::okPressed()
{
    // An unchanged field is not read back from its rounded text: OK would change the factor by the
    // rounding, and every quantity of the commodity in that unit would be rescaled by it.
    const QString leftText = _leftFactorLE->text(), rightText = _rightFactorLE->text();
    // Example: a factor of 1/3 is shown as "0.333333". Left untouched, it goes back as the stored
    // 1/3; typed over with "0.5", it goes back as 0.5.
    const double left = leftText == setLeftText_ ? setLeft_ : leftText.toDouble();
    const double right = rightText == setRightText_ ? setRight_ : rightText.toDouble();
    accept();
    // The owner puts the factors in its working table and rebuilds its list. Nothing reaches the
    // model here, so cancelling the outer dialog still discards them.
    owner_->applyAltUomFactors(_altUOMCB->currentText(), left, right);
}

// Choosing another unit needs no work, because okPressed reads the box itself.
void AltUOMFactorDialogImpl::altUOMActivated(const QString&) {}

// Each field remembers its own verdict, and OK needs both: with "1" on the left and an empty right
// field it stays disabled. The right field's slot mirrors this one.
void AltUOMFactorDialogImpl::leftFactorChanged(const QString& text)
{
    leftValid_ = IsFactor(text);
    _okPB->setEnabled(leftValid_ && rightValid_);
}

void AltUOMFactorDialogImpl::rightFactorChanged(const QString& text)
{
    rightValid_ = IsFactor(text);
    _okPB->setEnabled(leftValid_ && rightValid_);
}

// ---- UOMDefinitionDialogImpl

UOMDefinitionDialogImpl::UOMDefinitionDialogImpl(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setObjectName(QStringLiteral("UOMDefinitionDialog"));
    setWindowTitle(tr("Units of Measure for Commodity: "));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(15);
    layout->setContentsMargins(11, 11, 11, 11);
    auto* planning = new QHBoxLayout;
    _PUOMLB = new QLabel(tr("<b>Planning Unit of Measure:</b>"), this);
    _PUOMLB->setWordWrap(false);
    _PUOMComboBox = new QComboBox(this);
    _PUOMComboBox->addItem(tr("Each"));
    planning->addWidget(_PUOMLB);
    planning->addWidget(_PUOMComboBox, 1);
    layout->addLayout(planning);
    layout->addWidget(Line(this));
    auto* step = new QLabel(
        tr("Define additional units of measure and their conversion factors relative to the planning unit of measure."),
        this);
    step->setFixedHeight(30);
    step->setWordWrap(true);
    layout->addWidget(step);
    auto* listRow = new QHBoxLayout;
    _altUOMBox = new QListWidget(this);
    listRow->addWidget(_altUOMBox);
    auto* buttons = new QVBoxLayout;
    _addPB = new QPushButton(tr("Add..."), this);
    _editPB = new QPushButton(tr("Edit..."), this);
    _deletePB = new QPushButton(tr("Delete"), this);
    for (QPushButton* b : {_addPB, _editPB, _deletePB}) {
        // An auto-default button that has the focus would take the Enter key; with this off, Enter
        // is left to OK.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    listRow->addLayout(buttons);
    layout->addLayout(listRow);
    layout->addWidget(Line(this));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    _okPB = new QPushButton(tr("OK"), this);
    _cancelPB = new QPushButton(tr("Cancel"), this);
    _cancelPB->setAutoDefault(false);
    bottom->addWidget(_okPB);
    bottom->addWidget(_cancelPB);
    layout->addLayout(bottom);

    // textActivated fires for a choice by the user, not for setCurrentIndex. fillCombo and the
    // "No" branch of planningUOMChanged can therefore move the selection without starting
    // planningUOMChanged again.
    connect(_PUOMComboBox, &QComboBox::textActivated, this, &UOMDefinitionDialogImpl::planningUOMChanged);
    connect(_altUOMBox, &QListWidget::currentRowChanged, this, &UOMDefinitionDialogImpl::altUOMBoxClicked);
    connect(_altUOMBox, &QListWidget::itemActivated, this, &UOMDefinitionDialogImpl::altUOMBoxDoubleClicked);
    connect(_addPB, &QPushButton::clicked, this, &UOMDefinitionDialogImpl::addUOMPressed);
    connect(_editPB, &QPushButton::clicked, this, &UOMDefinitionDialogImpl::editUOMPressed);
    connect(_deletePB, &QPushButton::clicked, this, &UOMDefinitionDialogImpl::deleteUOMPressed);
    connect(_okPB, &QPushButton::clicked, this, &UOMDefinitionDialogImpl::okPressed);
    connect(_cancelPB, &QPushButton::clicked, this, &UOMDefinitionDialogImpl::cancelPressed);
}

UOMDefinitionDialogImpl::~UOMDefinitionDialogImpl()
{
    if (factor_)
        factor_->close();
}

// Must run before the dialog is shown. For an unknown commodity it returns early, and on a new
// dialog table_ then stays null, which the handlers that change the table test for.
void UOMDefinitionDialogImpl::setCommodity(const QString& name, const QString& id)
{
    const QByteArray n = name.toUtf8(), i = id.toUtf8();
    // An empty id is passed as null, not as an empty string.
    commodity_ = FindCommodity(n.constData(), i.isEmpty() ? nullptr : i.constData());
    if (commodity_ == nullptr)
        return;
    const QString title = windowTitle();
    // Keeps the title up to its colon and replaces what follows, so a second call does not pile up
    // names.
    setWindowTitle(title.left(title.indexOf(QLatin1Char(':')) + 1) + QLatin1Char(' ') + name);
    const UOMConversionTable* own = UOMManager::instance()->conversionTable(commodity_);
    // A commodity without a table of its own starts from a default-constructed one.
    table_ = std::make_unique<UOMConversionTable>(own ? *own : UOMConversionTable());
    removedUnits_.clear();
    fillCombo();
    fillList();
}

void UOMDefinitionDialogImpl::fillCombo()
{
    if (!table_)
        return;
    // The default name is asked for only while it is the planning unit; once a real unit is
    // chosen, the box no longer requests it.
    const bool onDefault = table_->baseUom() == DefaultUomName;
    std::vector<std::string> names = UOMManager::instance()->uomNames(onDefault);
    // Add needs a real planning unit and at least one other name to convert to it. With CASE as
    // the only name it stays disabled; with CASE and EACH it is enabled.
    _addPB->setEnabled(!onDefault && names.size() > 1);
    QStringList shown;
    for (const std::string& name : names)
        shown << ShownUomName(UomQ(name));
    shown << GoToNameList();
    _PUOMComboBox->clear();
    _PUOMComboBox->addItems(shown);
    // The box is rebuilt, so the selection is restored from the table. A base unit that is not
    // among the names gives -1, which is raised to the first entry.
    _PUOMComboBox->setCurrentIndex(std::max<int>(0, static_cast<int>(shown.indexOf(ShownUomName(UomQ(table_->baseUom()))))));
}

// Shows the units of the table other than the default and the planning unit itself. While the
// planning unit is the default the list stays empty, since there is no real unit to relate factors
// to.
void UOMDefinitionDialogImpl::fillList()
{
    _altUOMBox->clear();
    if (table_ && table_->baseUom() != DefaultUomName) {
        const QString planning = UomQ(table_->baseUom());
        for (const std::string& unit : table_->uomNames()) {
            if (unit == DefaultUomName || unit == table_->baseUom())
                continue;
            double left = 1.0, right = 1.0;
            table_->factors(unit, left, right);
            new AltUOMConversionListItem(_altUOMBox, left, right, UomQ(unit), planning);
        }
    }
    // The rebuilt list has no chosen row, so there is nothing for Edit or Delete to act on.
    _editPB->setEnabled(false);
    _deletePB->setEnabled(false);
    _altUOMBox->clearSelection();
}

// Reads the choices back from the planning box, leaving out the default name, the link to the name
// list and the current planning unit. Units already in the list are still offered; picking one
// sets its factors again.
QStringList UOMDefinitionDialogImpl::availableAltUoms() const
{
    QStringList units;
    for (int i = 0; i < _PUOMComboBox->count(); ++i) {
        const QString text = _PUOMComboBox->itemText(i);
        if (text != ShownUomName(DefaultUomName) && text != GoToNameList() && text != _PUOMComboBox->currentText())
            units << text;
    }
    return units;
}

// Created on first use and then reused. As a child of this dialog it is destroyed along with it.
AltUOMFactorDialogImpl* UOMDefinitionDialogImpl::factorDialogCreated()
{
    if (factor_ == nullptr)
        factor_ = new AltUOMFactorDialogImpl(this);
    return factor_;
}

void UOMDefinitionDialogImpl::addUOMPressed()
{
    AltUOMFactorDialogImpl* factor = factorDialogCreated();
    const QString planning = _PUOMComboBox->currentText();
    // The planning unit given on both sides tells setFactors that this is an addition.
    factor->setFactors(1.0, planning, 1.0, planning);
    _editPB->setEnabled(false);
    _deletePB->setEnabled(false);
    _altUOMBox->clearSelection();
    RunDialog(factor);
}

void UOMDefinitionDialogImpl::editUOMPressed()
{
    AltUOMFactorDialogImpl* factor = factorDialogCreated();
    auto* item = dynamic_cast<AltUOMConversionListItem*>(_altUOMBox->currentItem());
    if (item == nullptr)
        return;
    factor->setFactors(item->leftFactor, item->unit, item->rightFactor, item->planningUnit);
    RunDialog(factor);
}

void UOMDefinitionDialogImpl::altUOMBoxDoubleClicked(QListWidgetItem*)
{
    editUOMPressed();
}

void UOMDefinitionDialogImpl::altUOMBoxClicked(int row)
{
    _editPB->setEnabled(row != -1);
    _deletePB->setEnabled(row != -1);
}

void UOMDefinitionDialogImpl::deleteUOMPressed()
{
    if (ShowWarningBox(this, tr("Meridane"),
                       tr("Nodes and arcs using this unit of measure will revert to the planning unit of measure. Do "
                          "you want to proceed?"),
                       tr("Yes"), tr("No"), QString(), 2) != 1)
        return;
    auto* item = dynamic_cast<AltUOMConversionListItem*>(_altUOMBox->currentItem());
    if (item == nullptr || !table_)
        return;
    // The table, removedUnits_ and the list must change together, and the item goes last because
    // its unit name is read twice before. Deleting a QListWidgetItem also takes it out of its
    // list.
    OnWorkingCopy([&] { table_->removeUom(UomStd(item->unit)); });
    removedUnits_.insert(UomStd(item->unit));
    delete item;
    if (_altUOMBox->count() == 0) {
        _editPB->setEnabled(false);
        _deletePB->setEnabled(false);
        _altUOMBox->clearSelection();
    }
}

void UOMDefinitionDialogImpl::planningUOMChanged(const QString& text)
{
    if (!table_)
        return;
    if (text == GoToNameList()) {
        UOMNameListDialogImpl names(this);
        // The name list changes the manager directly, so its renames and deletions must be copied
        // into table_ while it runs. Otherwise OK would hand back a table with outdated names.
        connect(names.listModel(), &UOMNameListModel::uomRenamed, this, &UOMDefinitionDialogImpl::slotUomRenamed);
        connect(names.listModel(), &UOMNameListModel::uomDeleted, this, &UOMDefinitionDialogImpl::slotUomDeleted);
        RunDialog(&names);
        // The link entry is still selected in the box at this point; refilling puts the planning
        // unit back and picks up new names.
        fillCombo();
        fillList();
        return;
    }
    const std::string unit = UomStd(StoredUomName(text));
    // Leaving the default unit needs no question, as no alternative units are shown under it.
    if (table_->baseUom() != DefaultUomName) {
        const QString question =
            table_->lists(unit)
                ? tr("Changing planning unit of measure will update conversion factors for alternative units of "
                     "measure.  Do you want to proceed?")
                : tr("A new planning unit of measure will be added with a default conversion factor of 1 to 1.  Do "
                     "you want to proceed?");
        if (ShowWarningBox(this, tr("Meridane"), question, tr("Yes"), tr("No"), QString(), 2) != 1) {
            // The box already shows the refused choice, so it is moved back to the unit the table
            // still has.
            _PUOMComboBox->setCurrentIndex(
                std::max(0, _PUOMComboBox->findText(ShownUomName(UomQ(table_->baseUom())), Qt::MatchExactly)));
            return;
        }
    }
    OnWorkingCopy([&] { table_->setBaseUom(unit); });
    fillCombo();
    fillList();
}

void UOMDefinitionDialogImpl::applyAltUomFactors(const QString& unit, double left, double right)
{
    if (!table_)
        return;
    OnWorkingCopy([&] { table_->setFactors(UomStd(unit), left, right); });
    // A unit deleted and then added again is in use once more, so OK must not drop its usage.
    removedUnits_.erase(UomStd(unit));
    fillList();
}

void UOMDefinitionDialogImpl::okPressed()
{
    if (commodity_ && table_) {
        UOMManager* manager = UOMManager::instance();
        manager->setCommodityConversions(commodity_, *table_);
        for (const std::string& unit : removedUnits_)
            if (!table_->lists(unit))
                manager->removeUsage(commodity_->name ? commodity_->name : "",
                                     commodity_->commodityId ? commodity_->commodityId : "", unit);
    }
    accept();
    CloseAllQueries();
}

void UOMDefinitionDialogImpl::cancelPressed()
{
    // No undo is needed: table_ was the only thing edited here, and it goes away with the dialog.
    _PUOMComboBox->clear();
    _altUOMBox->clear();
    close();
}

void UOMDefinitionDialogImpl::slotUomRenamed(const QString& oldName, const QString& newName)
{
    if (table_)
        table_->renameUom(UomStd(oldName), UomStd(newName));
}

void UOMDefinitionDialogImpl::slotUomDeleted(const QString& name)
{
    if (table_)
        table_->removeUom(UomStd(name));
}

void RunUomDefinitionDialog(QWidget* parent, const QString& name, const QString& id)
{
    UOMDefinitionDialogImpl dialog(parent);
    dialog.setCommodity(name, id);
    RunDialog(&dialog);
}
