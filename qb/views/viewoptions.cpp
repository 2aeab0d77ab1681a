/*
 * Builds the View Options dialog, loads it from the current model and writes the choices back on
 * OK or Apply. Clicks on option boxes, the commodity display and the layout choice first go into
 * pending values, while the other fields are read from their widgets; slotOKDo compares both with
 * the model to decide what to redraw, lay out again or mark as modified. The graph mode decides
 * which pages and fields can be used. One dialog is created on first need under the main window
 * and then reused, so it must be reloaded before each showing. RegisterViewOptions connects it to
 * the main window and to view restoring.
 */
#include "views/viewoptions.h"

#include "views/showhidefields.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtGui/QDoubleValidator>
#include <QtGui/QFontDatabase>
#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFontComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <cstdlib>
#include <string>
#include <tuple>

#include "console/dateparse.h"
#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/language.h"
#include "console/messages.h"
#include "console/paths.h"
#include "display/gdisplay.h"
#include "display/map/mapwidget.h"
#include "editors/association.h"
#include "editors/riskregistry.h"
#include "kernel/create.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/notify.h"
#include "kernel/queries.h"
#include "kernel/records.h"
#include "kernel/views.h"
#include "scenario/notificationmanager.h"
#include "shell/gui/localsettings.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/messagebox.h"
#include "shell/gui/slotbodies.h"
#include "shell/gui/treepanel.h"

namespace {

// These two bits are tested by name in slotOKDo because a change in them needs more than the
// filter pass. They must equal the bits given to arcDistanceInMilesCB and blockCB in buildForm.
constexpr uint32_t kArcDistanceInMiles = 0x4000;
constexpr uint32_t kLayoutBlock = 0x100000;

// The guarded pointer turns null if the main window destroys the dialog as its child, and Dialog()
// can then build a new one.
QPointer<ViewOptionsDialogImpl>& Holder()
{
    static QPointer<ViewOptionsDialogImpl> dialog;
    return dialog;
}

int CurrentGraphMode() { return GraphModeManager::instance()->mode; }

QString OptionsTr(const char* text) { return QCoreApplication::translate("ViewOptionsDialog", text); }

// The shortcut is set after the text because a button's text installs its own shortcut from the
// "&" letter. Set last, Alt+U stays Alt+U even when a translation underlines another letter. The
// box has no parent until its caller puts it in a layout.
QCheckBox* Box(const char* text, const char* name, QKeySequence shortcut)
{
    auto* box = new QCheckBox(OptionsTr(text));
    box->setObjectName(QString::fromLatin1(name));
    box->setShortcut(shortcut);
    return box;
}

// Creates the dialog on first use, but not before the main window exists; callers must therefore
// expect null. ExistingViewOptionsDialog is the one to use where nothing should be created.
ViewOptionsDialogImpl* Dialog()
{
    if (!Holder() && MainWindow())
        Holder() = new ViewOptionsDialogImpl(MainWindow(), nullptr, true);
    return Holder();
}

// The main window's refresh: controls reloaded only while the dialog is shown.
void RefreshDialog()
{
    ViewOptionsDialogImpl* d = Dialog();
    if (!d)
        return;
    // The pages are set up for a hidden dialog too. Its fields may go stale meanwhile, which
    // slotDisplay makes good by loading them before it shows the window.
    d->updateEnabledWidgets();
    d->UpdateDisplayUI();
    if (d->isVisible())
        d->loadOptions();
    d->discardPendingFlags();
}

// Runs after a view has been assigned. The arguments are not used, as loadOptions reads the
// current model itself. The existing dialog is asked for, so restoring a view doesn't build one.
void ViewAssigned(Root*, View*)
{
    if (ViewOptionsDialogImpl* d = ExistingViewOptionsDialog())
        d->loadOptions();
    if (QORBQtMainWindow* window = MainWindow())
        window->updateViewOptionButtons();
    RefreshShowHideFieldsDialog();
}

} // namespace

ViewOptionsDialogImpl::ViewOptionsDialogImpl(QWidget* parent, const char*, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    // Comes first because it creates the widgets that the rest of the constructor fills.
    buildForm();
    setModal(modal);
    // A spin box cuts a value to its range, so the upper limits must be in place before
    // loadOptions sets the model's precisions.
    displayPrecisionSB->setMaximum(static_cast<int>(GetMaxPrecision()));
    currencyDisplayPrecisionSB->setMaximum(static_cast<int>(GetMaxPrecision()));
    Root* root = CurrentModelRoot();
    checkOptionBoxes();
    // The position in this list is the font index that the model stores, so the entries must
    // follow the order of FontPointSizeForIndex.
    for (int i = 0; i < 6; ++i)
        flowFontSizeCO->addItem(QString::number(FontPointSizeForIndex(i)));
    if (root)
        flowFontSizeCO->setCurrentIndex(root->fontIndex);
    const QFont appFont = QApplication::font();
    // Fills the size list for the family and selects its first entry, so the application's own
    // size has to be selected afterwards. A font sized in pixels reports -1 points, finds no entry
    // and leaves the first one selected.
    slotSetFont(appFont);
    const int sizeAt = fontSizeCO->findText(QString::number(appFont.pointSize()));
    if (sizeAt >= 0)
        fontSizeCO->setCurrentIndex(sizeAt);
    languageSettings = LanguageSettings();
    // The list shows translated names while the settings work with untranslated ones.
    // applyLanguageAndFont finds its way back by translating each supported name again and
    // comparing.
    if (languageSettings)
        for (const QString& name : languageSettings->supportedLanguageNames())
            languageCO->addItem(OptionsTr(name.toUtf8().constData()));
    selectLanguage();
    if (root && root->dateFormat)
        dateFormatED->setText(QString::fromUtf8(root->dateFormat));
    // The range matches the six entries that buildForm adds; a value outside it leaves the
    // selection as it is.
    if (root && root->commodityDisplay >= 0 && root->commodityDisplay <= 5)
        commoditiesCO->setCurrentIndex(root->commodityDisplay);
    if (root) {
        radioMulti->setChecked(root->displayOptions2 == 0);
        radioMix->setChecked(root->displayOptions2 == 1);
        radioForce->setChecked(root->displayOptions2 == 2);
    }
    // The zoom is read in the C locale, whatever the user's locale.
    auto* zoomValidator = new QDoubleValidator(zoomED);
    zoomValidator->setLocale(QLocale::c());
    zoomED->setValidator(zoomValidator);
    // Connected after the buttons got their first state, so setting them from the model doesn't
    // count as a choice.
    for (QRadioButton* r : {radioMulti, radioMix, radioForce})
        connect(r, &QRadioButton::toggled, this, &ViewOptionsDialogImpl::slotNetworkLayoutOption);
}

void ViewOptionsDialogImpl::buildForm()
{
    setObjectName(QStringLiteral("ViewOptionsDialog"));
    setWindowTitle(OptionsTr("View Options"));
    setFixedSize(395, 427);
    setSizeGripEnabled(false);
    auto* top = new QVBoxLayout(this);
    tabWidget = new QTabWidget(this);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    tabWidget->setMinimumWidth(350);
    top->addWidget(tabWidget);

    optionGroup_ = new QButtonGroup(this);
    // The group serves as a map from box to option bit. Left exclusive, as a group is by default,
    // checking one box would clear the others.
    optionGroup_->setExclusive(false);

    nodesPage = new QWidget;
    nodesPage->setObjectName(QStringLiteral("Widget8"));
    auto* nodes = new QVBoxLayout(nodesPage);
    hideUnusedCB = Box("Hide &Unused", "hideUnusedCB", QKeySequence(Qt::ALT | Qt::Key_U));
    hideLonelyCB = Box("Hide &Lonely", "hideLonelyCB", QKeySequence(Qt::ALT | Qt::Key_L));
    fatNodesCB = Box("&Fat Nodes", "fatNodesCB", QKeySequence(Qt::ALT | Qt::Key_F));
    compressedNodesCB = Box("Compr&essed Nodes", "compressedNodesCB", QKeySequence(Qt::ALT | Qt::Key_E));
    compressedBlockNodesCB = Box("Compre&ssed Block Nodes", "compressedBlockNodesCB", QKeySequence(Qt::ALT | Qt::Key_S));
    showAssociationsCB = Box("Sho&w Associations", "showAssociationsCB", QKeySequence(Qt::ALT | Qt::Key_W));
    for (QCheckBox* b : {hideUnusedCB, hideLonelyCB, fatNodesCB, compressedNodesCB, compressedBlockNodesCB, showAssociationsCB})
        nodes->addWidget(b);
    nodes->addStretch();
    tabWidget->addTab(nodesPage, OptionsTr("&Nodes"));

    arcsPage = new QWidget;
    arcsPage->setObjectName(QStringLiteral("Widget9"));
    auto* arcs = new QGridLayout(arcsPage);
    // Some shortcuts repeat between pages, such as Alt+U here and on the Nodes page. Qt ignores
    // the shortcuts of hidden widgets, so the page shown decides which box reacts; two boxes on
    // one page must not share a key.
    hideAllArcsCB = Box("&Hide All", "hideAllArcsCB", QKeySequence(Qt::ALT | Qt::Key_H));
    hideUnusedArcsCB = Box("Hide &Unused", "hideUnusedArcsCB", QKeySequence(Qt::ALT | Qt::Key_U));
    hideUnselectedArcsCB = Box("H&ide Unselected", "hideUnselectedArcsCB", QKeySequence(Qt::ALT | Qt::Key_I));
    hideUnselectedCommsCB = Box("Hide Unselected Co&mmodities", "hideUnselectedCommsCB", QKeySequence(Qt::ALT | Qt::Key_M));
    fatArcsCB = Box("&Fat Arcs", "fatArcsCB", QKeySequence(Qt::ALT | Qt::Key_F));
    simpleFlowDirectionsCB = Box("Simple Flo&w Directions", "simpleFlowDirectionsCB", QKeySequence(Qt::ALT | Qt::Key_W));
    displayArcInStatusBarCB = Box("Displa&y Arc in Status Bar", "displayArcInStatusBarCB", QKeySequence(Qt::ALT | Qt::Key_Y));
    arcDistanceInMilesCB = Box("Arc Dis&tance in Miles", "arcDistanceInMilesCB", QKeySequence(Qt::ALT | Qt::Key_T));
    int row = 0;
    for (QCheckBox* b : {hideAllArcsCB, hideUnusedArcsCB, hideUnselectedArcsCB, hideUnselectedCommsCB, fatArcsCB,
                         simpleFlowDirectionsCB, displayArcInStatusBarCB, arcDistanceInMilesCB})
        arcs->addWidget(b, row++, 0);
    // After eight boxes row is 8, an empty row that takes the spare height and keeps the boxes
    // together at the top.
    arcs->setRowStretch(row, 1);
    tabWidget->addTab(arcsPage, OptionsTr("A&rcs"));

    mapPage = new QWidget;
    mapPage->setObjectName(QStringLiteral("tabMapOpt"));
    auto* map = new QGridLayout(mapPage);
    mapED = new QLineEdit;
    mapED->setObjectName(QStringLiteral("mapED"));
    mapPB = new QPushButton(OptionsTr("&Browse..."));
    mapPB->setObjectName(QStringLiteral("mapPB"));
    mapPB->setShortcut(QKeySequence(Qt::ALT | Qt::Key_B));
    zoomED = new QLineEdit;
    zoomED->setObjectName(QStringLiteral("zoomED"));
    showArcArrowsCB = Box("Show &Arc Arrows", "showArcArrowsCB", QKeySequence(Qt::ALT | Qt::Key_A));
    showNodeNamesCB = Box("Sho&w Node Names", "showNodeNamesCB", QKeySequence(Qt::ALT | Qt::Key_W));
    showTallNodesCB = Box("Show &Tall Nodes", "showTallNodesCB", QKeySequence(Qt::ALT | Qt::Key_T));
    auto* legend = new QGroupBox(OptionsTr("&Legend"));
    legend->setObjectName(QStringLiteral("ButtonGroup1"));
    auto* legendRow = new QHBoxLayout(legend);
    legendPB = new QPushButton(OptionsTr("&Edit Legend..."));
    legendPB->setObjectName(QStringLiteral("legendPB"));
    legendPB->setShortcut(QKeySequence(Qt::ALT | Qt::Key_E));
    legendRow->addWidget(legendPB);
    legendRow->addStretch();
    map->addWidget(new QLabel(OptionsTr("Map:")), 0, 0);
    map->addWidget(mapED, 0, 1);
    map->addWidget(mapPB, 0, 2);
    map->addWidget(new QLabel(OptionsTr("Zoom:")), 1, 0);
    map->addWidget(zoomED, 1, 1);
    map->addWidget(showArcArrowsCB, 2, 0, 1, 3);
    map->addWidget(showNodeNamesCB, 3, 0, 1, 3);
    map->addWidget(showTallNodesCB, 4, 0, 1, 3);
    map->addWidget(legend, 5, 0, 1, 3);
    map->setRowStretch(6, 1);
    tabWidget->addTab(mapPage, OptionsTr("Map &Options"));

    reportPage = new QWidget;
    reportPage->setObjectName(QStringLiteral("tabReport"));
    auto* report = new QGridLayout(reportPage);
    auto* about = new QLabel(OptionsTr("The default reports path is used to specify the location of new reports and to replace "
                                "reports with invalid paths."));
    about->setWordWrap(true);
    about->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    defaultReportPathED = new QLineEdit;
    defaultReportPathED->setObjectName(QStringLiteral("defaultReportPathED"));
    // The path can't be typed, so it changes through Browse or a reload from the model.
    defaultReportPathED->setReadOnly(true);
    reportPB = new QPushButton(OptionsTr("&Browse..."));
    reportPB->setObjectName(QStringLiteral("reportPB"));
    reportPB->setShortcut(QKeySequence(Qt::ALT | Qt::Key_B));
    repairPB = new QPushButton(OptionsTr("Repair invalid reports"));
    repairPB->setObjectName(QStringLiteral("repairPB"));
    report->addWidget(about, 0, 0, 1, 3);
    report->addWidget(new QLabel(OptionsTr("Default Path:")), 1, 0);
    report->addWidget(defaultReportPathED, 1, 1);
    report->addWidget(reportPB, 1, 2);
    report->addWidget(repairPB, 2, 0, 1, 3);
    report->setRowStretch(3, 1);
    tabWidget->addTab(reportPage, OptionsTr("&Report"));

    displayPage = new QWidget;
    displayPage->setObjectName(QStringLiteral("tab"));
    auto* display = new QVBoxLayout(displayPage);
    auto* numbers = new QFormLayout;
    displayPrecisionSB = new QSpinBox;
    displayPrecisionSB->setObjectName(QStringLiteral("displayPrecisionSB"));
    currencyDisplayPrecisionSB = new QSpinBox;
    currencyDisplayPrecisionSB->setObjectName(QStringLiteral("currencyDisplayPrecisionSB"));
    dateFormatED = new QLineEdit;
    dateFormatED->setObjectName(QStringLiteral("dateFormatED"));
    // Making the field the label's buddy lets the "&" letter in the label move the focus to the
    // field.
    auto addRow = [](QFormLayout* form, const char* text, QWidget* field) {
        auto* label = new QLabel(OptionsTr(text));
        label->setBuddy(field);
        form->addRow(label, field);
    };
    addRow(numbers, "Disp&lay Precision:", displayPrecisionSB);
    addRow(numbers, "Currenc&y Precision:", currencyDisplayPrecisionSB);
    addRow(numbers, "&UDDAT Date Format:", dateFormatED);
    display->addLayout(numbers);
    commoditiesGB = new QGroupBox(OptionsTr("Co&mmodities"));
    commoditiesGB->setObjectName(QStringLiteral("commoditiesGB"));
    auto* commodities = new QFormLayout(commoditiesGB);
    commoditiesCO = new QComboBox;
    commoditiesCO->setObjectName(QStringLiteral("commoditiesCO"));
    // The order is stored data: the position, from 0 for "Name" to 5 for ": Description ::
    // Family", is what goes into the model's commodityDisplay. Reordering the entries would change
    // the meaning of existing models.
    for (const char* item : {"Name", ": Description Only", ":: Family", "Name : Description", "Name :: Family",
                             ": Description :: Family"})
        commoditiesCO->addItem(OptionsTr(item));
    addRow(commodities, "D&isplay:", commoditiesCO);
    display->addWidget(commoditiesGB);
    layoutBG = new QGroupBox(OptionsTr("&Network Layout Options"));
    layoutBG->setObjectName(QStringLiteral("layoutBG"));
    auto* layout = new QGridLayout(layoutBG);
    // The three radio buttons share a parent, so Qt keeps them exclusive without a button group.
    radioMulti = new QRadioButton(OptionsTr("&Multi Tier"));
    radioMulti->setObjectName(QStringLiteral("radioMulti"));
    radioMulti->setShortcut(QKeySequence(Qt::ALT | Qt::Key_M));
    radioMix = new QRadioButton(OptionsTr("Mi&xed"));
    radioMix->setObjectName(QStringLiteral("radioMix"));
    radioMix->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
    radioForce = new QRadioButton(OptionsTr("&Force Directed"));
    radioForce->setObjectName(QStringLiteral("radioForce"));
    radioForce->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F));
    blockCB = Box("&Block All", "blockCB", QKeySequence(Qt::ALT | Qt::Key_B));
    layout->addWidget(radioMulti, 0, 0);
    layout->addWidget(radioMix, 1, 0);
    layout->addWidget(radioForce, 2, 0);
    layout->addWidget(blockCB, 0, 1);
    display->addWidget(layoutBG);
    display->addStretch();
    tabWidget->addTab(displayPage, OptionsTr("&Display"));

    languagePage = new QWidget;
    languagePage->setObjectName(QStringLiteral("tabLaF"));
    auto* laf = new QFormLayout(languagePage);
    languageCO = new QComboBox;
    languageCO->setObjectName(QStringLiteral("languageCO"));
    fontCO = new QFontComboBox;
    fontCO->setObjectName(QStringLiteral("fontCO"));
    fontCO->setEditable(false);
    fontSizeCO = new QComboBox;
    fontSizeCO->setObjectName(QStringLiteral("fontSizeCO"));
    flowFontSizeCO = new QComboBox;
    flowFontSizeCO->setObjectName(QStringLiteral("flowFontSizeCO"));
    addRow(laf, "&Language:", languageCO);
    addRow(laf, "Application &Font:", fontCO);
    addRow(laf, "Application Font &Size:", fontSizeCO);
    addRow(laf, "Flow &View Font Size:", flowFontSizeCO);
    tabWidget->addTab(languagePage, OptionsTr("&Language and Font"));
    tabWidget->setCurrentIndex(0);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    applyClosePB = new QPushButton(OptionsTr("&OK"));
    applyClosePB->setObjectName(QStringLiteral("applyClosePB"));
    // This replaces the Alt+O that the label "&OK" has just installed, and leaves that key to the
    // "Map &Options" tab.
    applyClosePB->setShortcut(QKeySequence(Qt::ALT | Qt::Key_P));
    applyClosePB->setDefault(true);
    applyClosePB->setAutoDefault(true);
    cancelPB = new QPushButton(OptionsTr("&Cancel"));
    cancelPB->setObjectName(QStringLiteral("cancelPB"));
    cancelPB->setShortcut(QKeySequence(Qt::ALT | Qt::Key_C));
    applyPB = new QPushButton(OptionsTr("&Apply"));
    applyPB->setObjectName(QStringLiteral("applyPB"));
    applyPB->setShortcut(QKeySequence(Qt::ALT | Qt::Key_A));
    for (QPushButton* b : {applyClosePB, cancelPB, applyPB})
        buttons->addWidget(b);
    top->addLayout(buttons);

    // Each bit doubles as the box's id in the group. It must be a single bit used once, because
    // checkOptionBoxes tests it against the model's flags and slotDOToggle flips it. The bits
    // 0x400, 0x800 and 0x20000 have no box; they pass through pendingFlags unchanged and survive
    // an OK.
    const struct {
        QCheckBox* box;
        uint32_t bit;
    } bits[] = {{hideUnusedCB, 0x1},         {hideLonelyCB, 0x2},          {compressedNodesCB, 0x4},
                {compressedBlockNodesCB, 0x8}, {hideAllArcsCB, 0x10},       {hideUnusedArcsCB, 0x20},
                {hideUnselectedArcsCB, 0x40}, {hideUnselectedCommsCB, 0x80}, {fatArcsCB, 0x100},
                {displayArcInStatusBarCB, 0x200}, {simpleFlowDirectionsCB, 0x1000}, {showAssociationsCB, 0x2000},
                {arcDistanceInMilesCB, 0x4000}, {fatNodesCB, 0x8000},      {showNodeNamesCB, 0x10000},
                {showTallNodesCB, 0x40000},   {showArcArrowsCB, 0x80000},    {blockCB, 0x100000}};
    for (const auto& b : bits)
        optionGroup_->addButton(b.box, static_cast<int>(b.bit));
    // idClicked follows a click, by mouse or shortcut, and not setChecked. Loading the boxes from
    // the model therefore flips no pending bit.
    connect(optionGroup_, &QButtonGroup::idClicked, this, &ViewOptionsDialogImpl::slotDOToggle);

    connect(mapPB, &QPushButton::clicked, this, &ViewOptionsDialogImpl::slotSelectMapFile);
    connect(legendPB, &QPushButton::clicked, this, &ViewOptionsDialogImpl::slotOpenMapLegendKey);
    connect(reportPB, &QPushButton::clicked, this, &ViewOptionsDialogImpl::slotSelectDefaultReportPath);
    // textChanged also fires when loadOptions sets the text, so a format coming from the model is
    // checked like a typed one.
    connect(dateFormatED, &QLineEdit::textChanged, this, &ViewOptionsDialogImpl::slotConfigureDateFormat);
    // activated reports the user's choice alone; setting the index from the model leaves the
    // pending value untouched.
    connect(commoditiesCO, qOverload<int>(&QComboBox::activated), this, &ViewOptionsDialogImpl::slotCommodityDisplayOption);
    connect(fontCO, &QFontComboBox::currentFontChanged, this, &ViewOptionsDialogImpl::slotSetFont);
    // Qt calls slots in the order of their connection. Cancel restores the fields and then closes.
    // OK applies while the dialog is still open, which slotOKDo needs for its isVisible test and
    // as a visible parent for its messages.
    connect(cancelPB, &QPushButton::clicked, this, &ViewOptionsDialogImpl::slotCancelDO);
    connect(cancelPB, &QPushButton::clicked, this, &ViewOptionsDialogImpl::slotHide);
    connect(applyClosePB, &QPushButton::clicked, this, &ViewOptionsDialogImpl::slotOKDo);
    connect(applyClosePB, &QPushButton::clicked, this, &ViewOptionsDialogImpl::slotHide);
    connect(applyPB, &QPushButton::clicked, this, &ViewOptionsDialogImpl::slotOKDo);
    connect(repairPB, &QPushButton::clicked, this, &ViewOptionsDialogImpl::slotRepairDo);
}

// Checks each box whose bit is set in the model: flags of 0x4100 check fatArcsCB (0x100) and
// arcDistanceInMilesCB (0x4000) and clear the others. Without a model every box is cleared.
void ViewOptionsDialogImpl::checkOptionBoxes()
{
    Root* root = CurrentModelRoot();
    const uint32_t flags = root ? root->displayOptions : 0;
    for (QAbstractButton* b : optionGroup_->buttons())
        b->setChecked((flags & static_cast<uint32_t>(optionGroup_->id(b))) != 0);
}

void ViewOptionsDialogImpl::selectLanguage()
{
    if (!languageSettings)
        return;
    const int at = languageCO->findText(OptionsTr(languageSettings->selectedLanguageName().c_str()));
    // An unknown current language keeps the entry shown.
    if (at >= 0)
        languageCO->setCurrentIndex(at);
}

// Copies the model into the fields and resets the pending values to match, so choices not yet
// applied are lost. The flow font size and the application font are not touched; slotCancelDO
// restores those itself.
void ViewOptionsDialogImpl::loadOptions()
{
    Root* root = CurrentModelRoot();
    if (!root)
        return;
    checkOptionBoxes();
    if (root->commodityDisplay >= 0 && root->commodityDisplay <= 5)
        commoditiesCO->setCurrentIndex(root->commodityDisplay);
    {
        // The layout choice is read from the model, not edited here.
        const QSignalBlocker b1(radioMulti), b2(radioMix), b3(radioForce);
        // Qt doesn't let the checked button of an exclusive set be unchecked directly, so the
        // change comes from the button that receives true. Going from 2 to 0, checking radioMulti
        // clears radioForce. A stored value outside 0 to 2 would leave the former button checked.
        radioMulti->setChecked(root->displayOptions2 == 0);
        radioMix->setChecked(root->displayOptions2 == 1);
        radioForce->setChecked(root->displayOptions2 == 2);
    }
    // The hook may not be installed, so it is tested before it is asked whether there are reports.
    repairPB->setEnabled(ModelTreePanelHooks().hasReports && ModelTreePanelHooks().hasReports());
    displayPrecisionSB->setValue(root->precision);
    selectLanguage();
    dateFormatED->setText(root->dateFormat ? QString::fromUtf8(root->dateFormat) : QString());
    currencyDisplayPrecisionSB->setValue(root->currencyPrecision);
    // Six significant digits: a zoom of 1.2345678 is shown as 1.23457. slotOKDo compares zooms in
    // this same form.
    zoomED->setText(QString::number(root->mapZoom, 'g', 6));
    // The edit shows the map file the model has, so that emptying it can bring back the built-in outline.
    mapED->setText(root->mapFile ? QString::fromLocal8Bit(root->mapFile) : QString());
    const char* reports = GetModelDir();
    defaultReportPathED->setText(reports ? QString::fromUtf8(reports) : QString());
    // The pending flags must start from the value the boxes now show, because slotDOToggle flips
    // bits instead of reading the boxes.
    pendingFlags = root->displayOptions;
    pendingCommodityDisplay = static_cast<uint32_t>(root->commodityDisplay);
    pendingLayoutType = root->displayOptions2;
}

// Takes the pending values and the flow font from the model and adapts the tabs to the graph mode.
// It doesn't refresh the option boxes, so a dialog that is shown needs loadOptions as well.
void ViewOptionsDialogImpl::UpdateDisplayUI()
{
    Root* root = CurrentModelRoot();
    if (root) {
        pendingCommodityDisplay = static_cast<uint32_t>(root->commodityDisplay);
        pendingLayoutType = root->displayOptions2;
        pendingFlags = committedFlags = root->displayOptions;
        flowFontSizeCO->setCurrentIndex(root->fontIndex);
        if (GDisplayWidget* display = DisplayWidget()) {
            QFont font = display->font();
            font.setPointSize(FontPointSizeForIndex(root->fontIndex));
            display->setDisplayFont(font);
        }
    }
    // In report mode the Nodes, Arcs and Display pages are disabled, and Map Options is usable in
    // map mode alone. The Report and Language pages stay usable in each mode.
    const int mode = CurrentGraphMode();
    nodesPage->setEnabled(mode != kGraphModeReport);
    arcsPage->setEnabled(mode != kGraphModeReport);
    displayPage->setEnabled(mode != kGraphModeReport);
    mapPage->setEnabled(mode == kGraphModeMap);
    // Disabling a page greys its contents; the tab is switched as well, so that it can't be
    // opened.
    for (QWidget* page : {nodesPage, arcsPage, displayPage, mapPage})
        tabWidget->setTabEnabled(tabWidget->indexOf(page), page->isEnabled());
    if (mode == kGraphModeReport)
        tabWidget->setCurrentWidget(reportPage);
}

// Sets single fields by graph mode, on top of the page states from UpdateDisplayUI. A field
// enabled here still can't be used while its page is disabled, since Qt lets the parent's state
// win, so the two calls may come in either order.
void ViewOptionsDialogImpl::updateEnabledWidgets()
{
    const bool map = CurrentGraphMode() == kGraphModeMap;
    for (QWidget* w : std::initializer_list<QWidget*>{hideUnusedCB, hideLonelyCB, fatNodesCB, hideAllArcsCB,
                                                      hideUnusedArcsCB, hideUnselectedArcsCB, fatArcsCB,
                                                      displayArcInStatusBarCB, arcDistanceInMilesCB})
        w->setEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*>{compressedNodesCB, compressedBlockNodesCB, showAssociationsCB,
                                                      hideUnselectedCommsCB, simpleFlowDirectionsCB, commoditiesGB,
                                                      layoutBG, fontCO})
        w->setEnabled(!map);
    for (QWidget* w : std::initializer_list<QWidget*>{mapED, mapPB, zoomED, showNodeNamesCB, showTallNodesCB,
                                                      showArcArrowsCB})
        w->setEnabled(map);
    // The legend editor is an optional hook: without it the button stays disabled, even in map
    // mode, and the tool tip tells why.
    legendPB->setEnabled(map && runMapLegendKeyEditor != nullptr);
    legendPB->setToolTip(runMapLegendKeyEditor ? QString() : OptionsTr("The map legend key editor is not available yet"));
}

// Flips the clicked bit: with 0x101 pending, a click on hideUnusedCB (0x1) gives 0x100 and a
// second click gives 0x101 again. This is right only while boxes and pendingFlags start from the
// same flags.
void ViewOptionsDialogImpl::slotDOToggle(int bit)
{
    pendingFlags ^= static_cast<uint32_t>(bit);
    SetDocumentModified(true);
}

void ViewOptionsDialogImpl::slotCommodityDisplayOption(int index) { pendingCommodityDisplay = static_cast<uint32_t>(index); }

void ViewOptionsDialogImpl::slotNetworkLayoutOption(bool)
{
    // A change of choice runs this twice, for the button going off and for the one coming on.
    // Reading the buttons instead of the argument makes the last call leave the right value; with
    // none checked the result is 0.
    pendingLayoutType = radioMix->isChecked() ? 1 : radioForce->isChecked() ? 2 : 0;
}

// FindBadDateConversion gives -1 when it finds no bad conversion. An empty text isn't judged, so
// the verdict on the text before it stands.
void ViewOptionsDialogImpl::slotConfigureDateFormat(const QString& text)
{
    if (!text.isEmpty())
        dateFormatValid_ = FindBadDateConversion(text.toLocal8Bit().constData()) == -1;
}

// Offers the family's sizes from 8 to 16 points and selects the smallest. A caller that wants
// another size must select it afterwards. For a family with no size in that range the list stays
// empty, and applyLanguageAndFont then keeps the current font.
void ViewOptionsDialogImpl::slotSetFont(const QFont& font)
{
    fontSizeCO->clear();
    for (int size : QFontDatabase::pointSizes(font.family()))
        if (size >= 8 && size <= 16)
            fontSizeCO->addItem(QString::number(size));
    if (fontSizeCO->count() > 0)
        fontSizeCO->setCurrentIndex(0);
}

void ViewOptionsDialogImpl::slotSelectDefaultReportPath()
{
    const QString dir = QFileDialog::getExistingDirectory(this, OptionsTr("Set reports default path."),
                                                          defaultReportPathED->text(), QFileDialog::ShowDirsOnly);
    // A cancelled chooser returns an empty path, which leaves the field alone. The chosen folder
    // reaches the model on OK or Apply.
    if (!dir.isEmpty())
        defaultReportPathED->setText(QDir::toNativeSeparators(dir));
}

void ViewOptionsDialogImpl::slotSelectMapFile()
{
    const QString file = QFileDialog::getOpenFileName(this, OptionsTr("Load Map"), QString::fromStdString(GetMapsDir()),
                                                      OptionsTr("Map Files (*.map *.shp)"));
    if (!file.isEmpty())
        mapED->setText(file);
}

void ViewOptionsDialogImpl::slotOpenMapLegendKey()
{
    if (runMapLegendKeyEditor)
        runMapLegendKeyEditor(this);
}

void ViewOptionsDialogImpl::slotRepairDo()
{
    // The repair uses the path shown in the field, even when it has not been applied yet.
    if (ModelTreePanelHooks().repairReports)
        ModelTreePanelHooks().repairReports(defaultReportPathED->text());
}

void ViewOptionsDialogImpl::slotCancelDO()
{
    if (Root* root = CurrentModelRoot())
        flowFontSizeCO->setCurrentIndex(root->fontIndex);
    // The application font as it is stored: a family or size chosen and cancelled would otherwise be
    // written by the next OK, whatever that OK was for.
    QFont stored = QApplication::font();
    // The stored text wins over the running font: a font chosen earlier in this session is already
    // stored but isn't in use until a restart.
    if (const std::optional<QString>& text = LocalSettings::instance()->applicationFont)
        stored.fromString(*text);
    {
        // The font box would otherwise call slotSetFont itself. The explicit call below fills the
        // sizes even when the family hasn't changed, and has to precede the search for the stored
        // size.
        const QSignalBlocker blocker(fontCO);
        fontCO->setCurrentFont(stored);
    }
    slotSetFont(stored);
    const int sizeAt = fontSizeCO->findText(QString::number(stored.pointSize()));
    if (sizeAt >= 0)
        fontSizeCO->setCurrentIndex(sizeAt);
    // Last, because it returns at once when there is no model; the font fields above are restored
    // in either case.
    loadOptions();
}

// The dialog is closed but not deleted, so the same object is shown again next time.
void ViewOptionsDialogImpl::slotHide() { close(); }

// Stores the language and the application font when they differ from the current settings, and
// returns whether anything changed. Neither takes effect here: slotOKDo uses the result to ask for
// a restart.
bool ViewOptionsDialogImpl::applyLanguageAndFont()
{
    bool changed = false;
    if (languageSettings) {
        const QStringList names = languageSettings->supportedLanguageNames();
        // Falls back to the first supported language if no translated name equals the shown text.
        // With no languages at all the name is empty, and the test below skips the change.
        QString chosen = names.value(0);
        for (const QString& name : names)
            if (OptionsTr(name.toUtf8().constData()) == languageCO->currentText()) {
                chosen = name;
                break;
            }
        const std::string name = chosen.trimmed().toStdString();
        if (!name.empty() && name != languageSettings->selectedLanguageName()) {
            // A failed write is reported, yet the change still counts and the restart message
            // follows.
            if (!languageSettings->setLanguage(name))
                ShowMessageDialogQString(this, kMessageCritical,
                                         QCoreApplication::translate("QObject", "Could not write \"%1\": %2")
                                             .arg(QString::fromStdString(tavLanguage::choiceFilePath()),
                                                  QString::fromStdString(languageSettings->saveFailure())),
                                         nullptr, nullptr, nullptr, nullptr, kMessageDefaultOk, false);
            changed = true;
        }
    }
    // An empty or unreadable size keeps the current font: no font has a size of 0 points.
    bool ok = false;
    const int size = fontSizeCO->currentText().toInt(&ok);
    if (!ok || size <= 0)
        return changed;
    // Built from family and size alone, so other attributes have their defaults. The fonts are
    // compared as text, in the form in which the setting is stored.
    QFont font(fontCO->currentFont().family());
    font.setPointSize(size);
    const QString candidate = font.toString();
    LocalSettings* settings = LocalSettings::instance();
    const QString current = settings->applicationFont ? *settings->applicationFont : QApplication::font().toString();
    if (candidate != current) {
        settings->setApplicationFont(candidate);
        settings->write(this);
        changed = true;
    }
    return changed;
}

// Applies the dialog to the model in numbered steps. Each step compares before it stores, since
// afterwards the difference is gone, and the redraw and layout wait until everything they depend
// on is in place. Without a model nothing is applied, not even the language or font.
void ViewOptionsDialogImpl::slotOKDo()
{
    Root* root = CurrentModelRoot();
    if (!root)
        return;
    GDisplayWidget* display = DisplayWidget();
    QORBQtMainWindow* window = MainWindow();
    // What the model file keeps of these options, to tell whether the apply changed the model. The
    // zoom as the edit shows it: storing it rounded to the edit's digits is no change of the user's.
    const auto saved = [root] {
        // The texts are copied into strings because the model's own are replaced further down. A
        // zoom of 1.2345678 that comes back from the field as 1.23457 reads "1.23457" in both
        // snapshots and so counts as unchanged.
        return std::make_tuple(root->displayOptions, root->precision, root->currencyPrecision, root->commodityDisplay,
                               root->displayOptions2, std::string(root->dateFormat ? root->dateFormat : ""),
                               QString::number(root->mapZoom, 'g', 6), std::string(root->mapFile ? root->mapFile : ""),
                               std::string(GetModelDir()));
    };
    const auto before = saved();
    // 1. The flow view's font size.
    const int fontIndex = flowFontSizeCO->currentIndex();
    // The font index is not part of the snapshot, so this step marks the document itself, and does
    // so while the dialog is shown.
    if (fontIndex >= 0 && fontIndex != root->fontIndex) {
        root->fontIndex = fontIndex;
        if (display) {
            QFont font = display->font();
            font.setPointSize(FontPointSizeForIndex(fontIndex));
            display->setDisplayFont(font);
        }
        if (isVisible())
            SetDocumentModified(true);
    }
    // Paired with RestoreBusyCursor near the end. A return added between the two would leave the
    // busy cursor on.
    SetBusyCursor();
    // 2. The option bits.
    needRedisplay = needRelayout = false;
    // The exclusive or keeps the bits that differ: 0x4100 pending against 0x100 stored leaves
    // 0x4000, so a redisplay is needed. Both tests must come before the flags are stored, or the
    // result would be 0.
    if ((pendingFlags ^ root->displayOptions) & kArcDistanceInMiles)
        needRedisplay = true;
    if ((pendingFlags ^ root->displayOptions) & kLayoutBlock)
        needRelayout = true;
    root->displayOptions = pendingFlags;
    // The main window's buttons are refreshed once the model holds the new flags.
    if (window)
        window->updateViewOptionButtons();
    if (display) {
        display->setGraph(root->topGraph);
        display->setDamageRect(15000, 15000, 0, 0);
        GdApplyDisplayFilters(&display->view());
    }
    // 3. Numbers.
    const int precision = displayPrecisionSB->value();
    // Compared with the precision in use, not with the model's, so a redisplay is asked for when
    // the numbers on screen would really change.
    if (static_cast<uint32_t>(precision) != GetPrecision()) {
        SetPrecision(static_cast<uint32_t>(precision));
        needRedisplay = true;
    }
    root->precision = precision;
    if (RiskListDialogImpl* risks = RiskListDialogImpl::instance(window))
        risks->setPrecision(precision);
    // Kept until the end, so that the restart message comes after the busy cursor is gone.
    const bool restart = applyLanguageAndFont();
    root->currencyPrecision = currencyDisplayPrecisionSB->value();
    SetCurrencyPrecision(static_cast<uint32_t>(root->currencyPrecision));
    if (pendingCommodityDisplay != static_cast<uint32_t>(root->commodityDisplay)) {
        root->commodityDisplay = static_cast<int32_t>(pendingCommodityDisplay);
        needRedisplay = true;
    }
    if (pendingLayoutType != root->displayOptions2) {
        root->displayOptions2 = pendingLayoutType;
        needRelayout = true;
    }
    // 4. The date format: an invalid one typed last is not stored.
    ApplyDateFormatField(dateFormatED, dateFormatValid_);
    // 5. Refreshes.
    if (needRedisplay) {
        // One refresh serves the arc distance, the precision and the commodity display, however
        // many of them changed.
        UpdateAllOpenQueries();
        if (window && window->alertsView) {
            if (window->isAlertsViewExpanded())
                emit NotificationManager::instance()->alertsGeneratedSignal();
            else
                window->emitLoadKpisData();
        }
    }
    // The new layout is run in flow mode alone. In other modes the choice is stored without moving
    // anything.
    if (needRelayout && window && CurrentGraphMode() == kGraphModeFlow)
        window->slotLayoutGraph();
    if (display)
        display->updateDamageRect();
    committedFlags = root->displayOptions;
    // 6. Map and report paths. A zoom that is not a number above 0 keeps the zoom the map has; one
    // beyond the largest the map shows is stored, and shown in the edit, as that largest.
    if (!zoomED->text().isEmpty()) {
        const double zoom = std::atof(zoomED->text().toUtf8().constData());
        // A text such as "abc" converts to 0 and is passed over, so the model's zoom stays.
        if (zoom > 0) {
            root->mapZoom = MapWidget::UsableZoom(zoom);
            // Rewrites the field when the zoom was limited, so that it shows what was stored.
            if (root->mapZoom != zoom)
                zoomED->setText(QString::number(root->mapZoom, 'g', 6));
        }
    }
    // An empty map file is the built-in world outline.
    if (mapED->text().isEmpty())
        LSSetString(&root->mapFile, nullptr);
    else
        LSSetString(&root->mapFile, mapED->text().toLocal8Bit().constData());
    // An empty field keeps the present folder, unlike the map file above, where empty has a
    // meaning of its own.
    if (!defaultReportPathED->text().isEmpty())
        SetModelDir(defaultReportPathED->text().toUtf8().constData());
    // Sent on each OK or Apply, whether or not a value changed.
    NotifyObjChanged(root, ChangeFieldChanged, nullptr);
    // A changed option is saved with the model: without the mark a close would not offer the save.
    if (saved() != before)
        SetDocumentModified(true);
    if (display)
        display->update();
    RestoreBusyCursor();
    if (restart)
        ShowMessageDialogQString(this, kMessageInformation,
                                 OptionsTr("You need to restart the application for the new language and/or application "
                                    "font settings to become effective."),
                                 nullptr, nullptr, nullptr, nullptr, kMessageDefaultOk, false);
}

// Null until the first request has created the dialog.
ViewOptionsDialogImpl* ExistingViewOptionsDialog() { return Holder(); }

// Installs the dialog's functions in the main window and view hooks. Nothing is created here; the
// dialog comes into being when a refresh or the display command first asks for it.
void RegisterViewOptions()
{
    QORBQtMainWindow::viewOptionsRefresh = RefreshDialog;
    QORBQtMainWindow::viewOptionsEnabledWidgets = [] {
        if (ViewOptionsDialogImpl* d = ExistingViewOptionsDialog())
            d->updateEnabledWidgets();
    };
    ViewHooks().viewAssignedWindows = ViewAssigned;
    SetWindowSlotBody(&QORBQtMainWindow::slotDisplay, [](QORBQtMainWindow*, QAction*) {
        ViewOptionsDialogImpl* d = Dialog();
        if (!d)
            return;
        // The fields are loaded each time, as they aren't kept current while the dialog is hidden.
        // For an open dialog this also drops choices not yet applied, and the window is then
        // raised.
        d->UpdateDisplayUI();
        d->loadOptions();
        d->updateEnabledWidgets();
        if (d->isVisible())
            d->raise();
        else
            d->show();
    });
}
