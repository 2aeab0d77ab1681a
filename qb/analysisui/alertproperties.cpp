// The alert properties dialog.
#include "analysisui/alertproperties.h"

#include "console/hooks.h"
#include "console/graphmode.h"
#include "groups/periodgroups.h"
#include "kernel/create.h"
#include "scenario/alertmanager.h"
#include "shell/gui/mainwindow.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QDoubleValidator>
#include <QtGui/QIntValidator>
#include <QtGui/QKeySequence>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

// Texts of one category's tab page. The tab text goes through translation before it is shown; the
// other five are object names of the page's widgets and are set as they stand.
struct CategoryNames {
    const char* tab;
    const char* periods;
    const char* absRb;
    const char* percentRb;
    const char* absEd;
    const char* percentEd;
};

// The row number is the category number everywhere in the dialog: it picks the tab, the slots of
// the widget arrays and the AlertManager configuration. The constructor also ties each index to a
// slot written for that category (1 to inventory, 4 to supply), so moving a row here means moving
// its connection too.
const CategoryNames kCategories[6] = {
    {"Demand", "demandPeriodsNumEd", "demToleranceAbsRb", "demTolerancePercentRb", "demToleranceAbsEd", "demTolerancePercEd"},
    {"Inventory", "inventoryPeriodsNumEd", "invToleranceAbsRb", "invTolerancePercentRb", "invToleranceAbsEd",
     "invTolerancePercEd"},
    {"Manufacturing", "manufPeriodsNumEd", "manufToleranceAbsRb", "manufTolerancePercentRb", "manufToleranceAbsEd",
     "manufTolerancePercEd"},
    {"Transportation", "transportPeriodsNumEd", "transpToleranceAbsRb", "transpTolerancePercentRb",
     "transpToleranceAbsEd", "transpTolerancePercEd"},
    {"Supply", "supplyPeriodsNumEd", "supplyToleranceAbsRb", "supplyTolerancePercentRb", "supplyToleranceAbsEd",
     "supplyTolerancePercEd"},
    {"Other", "otherPeriodsNumEd", "otherToleranceAbsRb", "otherTolerancePercentRb", "otherToleranceAbsEd",
     "otherTolerancePercEd"},
};

QString FormText(const char* text) { return QCoreApplication::translate("AlertPropertiesDialog", text); }

} // namespace

// Builds the six pages in category order and fills the widget arrays that the other methods index.
// No values are set here; they come from loadCategory once the validators are in place.
void Ui::AlertPropertiesDialog::setupUi(QDialog* dialog)
{
    dialog->setObjectName(QStringLiteral("AlertPropertiesDialog"));
    dialog->setWindowTitle(FormText("Alert Properties"));
    dialog->setFixedSize(460, 255);
    dialog->setModal(false);
    auto* outer = new QVBoxLayout(dialog);
    tabAlertCategories = new QTabWidget(dialog);
    tabAlertCategories->setObjectName(QStringLiteral("tabAlertCategories"));
    tabAlertCategories->setFixedSize(430, 190);
    outer->addWidget(tabAlertCategories);
    // Last widget in the keyboard order so far. Each setTabOrder call links one pair, so the chain
    // runs from the tab bar through the fields of pages 0 to 5 and ends at OK, Cancel and Apply.
    QWidget* previous = tabAlertCategories;
    for (int c = 0; c < 6; ++c) {
        const CategoryNames& n = kCategories[c];
        auto* page = new QWidget(tabAlertCategories);
        auto* pageLayout = new QVBoxLayout(page);
        auto* periodsRow = new QHBoxLayout();
        periodsRow->addWidget(new QLabel(FormText("Number of Periods to Apply Alert (blank for all):"), page));
        periodsEd[c] = new QLineEdit(page);
        periodsEd[c]->setObjectName(QString::fromLatin1(n.periods));
        periodsEd[c]->setToolTip(FormText("Number of alert periods ( integer )"));
        periodsRow->addWidget(periodsEd[c]);
        pageLayout->addLayout(periodsRow);
        auto* box = new QGroupBox(FormText("Tolerance"), page);
        auto* grid = new QGridLayout(box);
        // Both radio buttons have the group box as parent, which makes Qt treat them as exclusive:
        // checking one unchecks the other. Listening to the "By Value" button alone is therefore
        // enough to notice a switch in either direction.
        absRb[c] = new QRadioButton(FormText("By Value"), box);
        absRb[c]->setObjectName(QString::fromLatin1(n.absRb));
        absEd[c] = new QLineEdit(box);
        absEd[c]->setObjectName(QString::fromLatin1(n.absEd));
        percentRb[c] = new QRadioButton(FormText("By Percent"), box);
        percentRb[c]->setObjectName(QString::fromLatin1(n.percentRb));
        percentEd[c] = new QLineEdit(box);
        percentEd[c]->setObjectName(QString::fromLatin1(n.percentEd));
        grid->addWidget(absRb[c], 0, 0);
        grid->addWidget(absEd[c], 0, 1);
        grid->addWidget(percentRb[c], 1, 0);
        grid->addWidget(percentEd[c], 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("%"), box), 1, 2);
        pageLayout->addWidget(box);
        tabAlertCategories->addTab(page, FormText(n.tab));
        for (QWidget* w : {static_cast<QWidget*>(periodsEd[c]), static_cast<QWidget*>(absRb[c]),
                           static_cast<QWidget*>(absEd[c]), static_cast<QWidget*>(percentRb[c]),
                           static_cast<QWidget*>(percentEd[c])}) {
            QWidget::setTabOrder(previous, w);
            previous = w;
        }
    }
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    okPB = new QPushButton(FormText("&OK"), dialog);
    okPB->setObjectName(QStringLiteral("okPB"));
    // Must follow the button's text: setting a text with a mnemonic also sets the shortcut, here
    // Alt+O, which this call replaces.
    okPB->setShortcut(QKeySequence(QStringLiteral("Alt+P")));
    okPB->setDefault(true);
    okPB->setAutoDefault(true);
    cancelPB = new QPushButton(FormText("&Cancel"), dialog);
    cancelPB->setObjectName(QStringLiteral("cancelPB"));
    applyPB = new QPushButton(FormText("&Apply"), dialog);
    applyPB->setObjectName(QStringLiteral("applyPB"));
    for (QPushButton* b : {okPB, cancelPB, applyPB}) {
        buttons->addWidget(b);
        QWidget::setTabOrder(previous, b);
        previous = b;
    }
    outer->addLayout(buttons);
}

AlertPropertiesDialogImpl::AlertPropertiesDialogImpl(int category, QWidget* parent, const char* name, bool modal,
                                                     Qt::WindowFlags flags)
    : QDialog(parent, flags | Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    // Has to come first, because the lines below use the widgets it creates. It also sets an
    // object name and a modality, which the name and modal arguments then override.
    setupUi(this);
    if (name)
        setObjectName(QString::fromUtf8(name));
    setModal(modal);
    connect(cancelPB, &QPushButton::clicked, this, &AlertPropertiesDialogImpl::slotCancelDo);
    // Qt calls slots in the order they were connected, so OK stores the values before slotHide
    // runs. Apply is connected to the storing slot only.
    connect(okPB, &QPushButton::clicked, this, &AlertPropertiesDialogImpl::slotOKDo);
    connect(okPB, &QPushButton::clicked, this, &AlertPropertiesDialogImpl::slotHide);
    connect(applyPB, &QPushButton::clicked, this, &AlertPropertiesDialogImpl::slotOKDo);
    // These connections exist before loadCategory sets the buttons, so the slots already run
    // during loading when a button's state changes. A new button is unchecked: loading a by-value
    // category emits the signal, loading a by-percent one does not.
    connect(absRb[0], &QRadioButton::toggled, this, &AlertPropertiesDialogImpl::slotDemandTolerance);
    connect(absRb[1], &QRadioButton::toggled, this, &AlertPropertiesDialogImpl::slotSwitchInventoryTolerance);
    connect(absRb[2], &QRadioButton::toggled, this, &AlertPropertiesDialogImpl::slotSwitchManufTolerance);
    connect(absRb[3], &QRadioButton::toggled, this, &AlertPropertiesDialogImpl::slotSwitchTranspTolerance);
    connect(absRb[4], &QRadioButton::toggled, this, &AlertPropertiesDialogImpl::slotSwitchSupplyTolerance);
    connect(absRb[5], &QRadioButton::toggled, this, &AlertPropertiesDialogImpl::slotSwitchOtherTolerance);
    // A number outside 0 to 5 falls back to category 0: with 7, the first tab stays current and
    // category_ becomes 0.
    category_ = category;
    if (category >= 0 && category < 6)
        tabAlertCategories->setCurrentIndex(category);
    else
        category_ = 0;
    setupValidators();
    // Connected after the starting tab is chosen, so that choice does not run the slot.
    connect(tabAlertCategories, &QTabWidget::currentChanged, this, &AlertPropertiesDialogImpl::slotAlertCategoryTabChanged);
    for (int c = 0; c < 6; ++c)
        loadCategory(c);
}

void AlertPropertiesDialogImpl::setupValidators()
{
    // The numbers are read in the C locale, whatever the user's locale.
    const auto setValidator = [](QLineEdit* edit, QValidator* validator) {
        validator->setLocale(QLocale::c());
        edit->setValidator(validator);
    };
    for (int c = 0; c < 6; ++c) {
        // The range limits typing only. Text set by the program is not checked, and an emptied
        // field can still be read; storeCategory handles that.
        setValidator(periodsEd[c], new QIntValidator(0, 999, periodsEd[c]));
        setValidator(absEd[c], new QDoubleValidator(absEd[c]));
        setValidator(percentEd[c], new QDoubleValidator(percentEd[c]));
    }
}

void AlertPropertiesDialogImpl::loadCategory(int category)
{
    const AlertConfiguration& config = AlertManager::instance()->configuration(category);
    const int decimals = static_cast<int>(GetPrecision());
    // A stored count below 1 means every period, and the field then shows how many there are: 0
    // appears as 12 in a model with 12 period names.
    const int periods = config.numberOfPeriods < 1 ? static_cast<int>(PeriodGroupManager::instance()->allPeriodNames().size())
                                                   : static_cast<int>(config.numberOfPeriods);
    periodsEd[category]->setText(QString::number(periods));
    absRb[category]->setChecked(config.useAbsolute);
    // Kept at full precision because the fields show rounded text; toleranceOf returns these
    // values for untouched fields.
    shownAbsolute_[category] = config.toleranceAbsolute;
    shownPercent_[category] = config.tolerancePercent;
    absEd[category]->setText(QString::number(config.toleranceAbsolute, 'f', decimals));
    // The tolerance not in use is read-only rather than cleared, so its value stays visible and is
    // stored again with the other.
    absEd[category]->setReadOnly(!config.useAbsolute);
    percentRb[category]->setChecked(!config.useAbsolute);
    percentEd[category]->setText(QString::number(config.tolerancePercent, 'f', decimals));
    percentEd[category]->setReadOnly(config.useAbsolute);
}

void AlertPropertiesDialogImpl::switchTolerance(int category, bool byValue)
{
    absEd[category]->setReadOnly(!byValue);
    percentEd[category]->setReadOnly(byValue);
    (byValue ? absEd[category] : percentEd[category])->setFocus();
}

void AlertPropertiesDialogImpl::storeCategory(int category)
{
    bool ok = false;
    uint32_t periods = periodsEd[category]->text().toUInt(&ok);
    // Blank text fails the conversion and is stored as 0, which loadCategory takes as all periods.
    if (!ok)
        periods = 0;
    const double absolute = toleranceOf(absEd[category], shownAbsolute_[category]);
    const double percent = toleranceOf(percentEd[category], shownPercent_[category]);
    AlertManager::instance()->setConfiguration(category,
                                               AlertConfiguration(periods, absRb[category]->isChecked(), absolute, percent));
}

// Example with two decimals: 0.1234 is shown as "0.12". Left alone, it is stored as 0.1234; if the
// user retypes 0.12, the field counts as modified and 0.12 is stored. The text comparison also
// covers text set by code, which leaves the modified flag off.
double AlertPropertiesDialogImpl::toleranceOf(const QLineEdit* edit, double shown) const
{
    // The text holds only the model's decimals: read back, an untouched 0.4 shown as "0" would
    // switch the category's filter off.
    if (!edit->isModified() && edit->text() == QString::number(shown, 'f', static_cast<int>(GetPrecision())))
        return shown;
    // Unfinished input such as "-" or "1e", and an empty field, give 0.
    return edit->text().toDouble();
}

// Stores the six categories, not just the visible tab, and only then refreshes the window, so the
// alerts are updated once from the complete settings.
void AlertPropertiesDialogImpl::slotOKDo()
{
    for (int c = 0; c < 6; ++c)
        storeCategory(c);
    if (QORBQtMainWindow* window = MainWindow())
        window->updateAlerts();
    SetDocumentModified(true);
}

void OpenAlertPropertiesDialog(int category)
{
    // The dialog lives on the stack, which works because exec blocks until it is closed; each
    // opening thus reads the configurations afresh.
    AlertPropertiesDialogImpl dialog(category, MainWindow(), nullptr, true);
    dialog.exec();
}
