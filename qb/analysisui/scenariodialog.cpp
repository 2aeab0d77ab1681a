// The scenario dialog: general settings, events with period ranges, reports, the view after the
// solve and the scripts, applied to the risk manager on OK.
#include "analysisui/scenariodialog.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QTextDocument>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>

#include "analysisui/scenarioui.h"
#include "display/gdicons.h"
#include "groups/periodgroups.h"
#include "groups/reportitems.h"
#include "kernel/modelroot.h"
#include "kernel/records.h"
#include "kernel/views.h"
#include "match/querymanager.h"
#include "scenario/riskmanager.h"
#include "scenario/scenario.h"
#include "shell/gui/messagebox.h"

namespace {

// Builds the scenario form, loads a stored scenario into it and turns it back into a record for
// the RiskManager. The constructor fills the pickers with defaults, and setScenario then overlays
// the stored values when editing. The slots keep reportNames_, the script lists and selectedView_
// current, while event rows live only in eventsTable. On OK, slotOKDo makes a local
// scen::Scenario, has fillScenario copy widgets and lists into it, and passes it to addScenario or
// updateScenario. Until that call no stored scenario is changed, so a failed check just leaves the
// form open.
QString ScenarioTr(const char* text) { return QCoreApplication::translate("ScenarioDialog", text); }

// Makes a push button of the form's common size. The object name gives other code a handle for
// finding the widget, so it matches the member that holds the pointer.
QPushButton* Button(QWidget* parent, const char* name, const QString& text, const char* shortcut = nullptr) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(80, 25);
    // A push button in a dialog is auto-default unless told otherwise, and would then take the
    // Enter key while it has focus. setupUi switches this on again for OK alone.
    button->setAutoDefault(false);
    // This has to follow the construction with the text: setting a text containing "&" makes Qt
    // derive a shortcut from it and overwrite the one set before.
    if (shortcut != nullptr) button->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
    return button;
}

// Every report query of the manager, groups before their members.
QList<ModelQuery*> AllReports() {
    QList<ModelQuery*> reports;
    ModelQueryManager* manager = ModelQueryManager::instance();
    // nextComponent takes no argument, so the place in the walk is kept outside this loop. The
    // body must not start another walk over the manager. Components that are no ModelQuery fail
    // the cast and are skipped.
    for (ModelTreeComponent* c = manager->firstComponent(); c != nullptr; c = manager->nextComponent())
        if (auto* q = dynamic_cast<ModelQuery*>(c)) reports << q;
    return reports;
}

// The condition a report must meet to belong to a scenario: it has a file and is not untitled.
// Both the constructor's default list and findAddableReport apply it.
bool IsSavedReport(const ModelQuery* q) { return q->fileExists() && !q->isUntitled(); }

// Each string serves twice: translated it is the entry the user sees, and untranslated it is the
// item data that goes into the record. Changing a string here therefore changes which stored
// values setScenario can match. "Baseline" has to stay first, because index 0 is the fallback.
const char* const kDemandSeries[] = {"Baseline", "Demand 1", "Demand 2"};
const char* const kSafetyStockSeries[] = {"Baseline", "Safety Stock 1", "Safety Stock 2"};

}  // namespace

// Leaves the form ready for a new scenario. In edit mode the caller must still call setScenario,
// since nothing stored is read here apart from the lists of reports and views.
ScenarioDialogImpl::ScenarioDialogImpl(QWidget* parent, bool editMode)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint), editMode_(editMode) {
    // Comes before everything else, because the widget members have no value until setupUi creates
    // them.
    setupUi();
    RiskManager* rm = RiskManager::instance();
    if (!editMode_) {
        nameLE->setText(rm->newScenarioName());
        runCB->setChecked(true);
        setBaselineCB->setChecked(false);
    } else {
        runCB->setChecked(false);
        setBaselineCB->setChecked(false);
    }
    // In edit mode the name is the key by which slotOKDo finds the stored scenario, so it must not
    // change.
    nameLE->setEnabled(!editMode_);
    // The model file holds scenario names shorter than 256 characters; a longer one stops its reading.
    nameLE->setMaxLength(kMaxScenarioNameLength);
    eventsTable->setColumnCount(3);
    eventsTable->setRowCount(0);
    eventsTable->setHorizontalHeaderLabels({ScenarioTr("Event"), ScenarioTr("From"), ScenarioTr("To")});
    eventsTable->verticalHeader()->hide();
    eventsTable->setContentsMargins(0, 0, 0, 0);
    eventsTable->setColumnWidth(0, 200);
    eventsTable->setSelectionMode(QAbstractItemView::SingleSelection);
    eventsTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    eventsTable->setShowGrid(false);

    // Starts with the saved reports that are active at this moment. For a new scenario they are
    // the initial selection; setScenario throws them away and takes the stored list.
    for (ModelQuery* q : AllReports())
        if (q->active && IsSavedReport(q)) reportNames_ << q->displayName;
    fillReportsList();
    fillViews();
    // The second argument is the item data, which stays the same in every interface language.
    // fillScenario reads this data and never the visible text.
    for (const char* s : kDemandSeries) demandSeriesCbb->addItem(ScenarioTr(s), QString::fromLatin1(s));
    for (const char* s : kSafetyStockSeries) safetyStockSeriesCbb->addItem(ScenarioTr(s), QString::fromLatin1(s));
    demandSeriesCbb->setCurrentIndex(0);
    safetyStockSeriesCbb->setCurrentIndex(0);
    deleteReportPB->setEnabled(false);
    clearViewSelectionPB->setEnabled(false);
    // The selection slots are connected after the lists are filled, so they don't run while the
    // form is half set up. The two button states above are therefore set by hand.
    connect(viewsList, &QListWidget::itemSelectionChanged, this, &ScenarioDialogImpl::slotViewsSelectionChanged);
    connect(reportsListWidget, &QListWidget::itemSelectionChanged, this, &ScenarioDialogImpl::slotReportSelected);
    connect(clearViewSelectionPB, &QPushButton::clicked, this, &ScenarioDialogImpl::slotClearViewSelection);
}

// Creates the widgets and connects the buttons, but puts no scenario data into them. The tab pages
// are made without a parent; addTab gives them to the tab widget, which then owns them and their
// children.
void ScenarioDialogImpl::setupUi() {
    setObjectName(QStringLiteral("ScenarioDialog"));
    setWindowTitle(ScenarioTr("Scenario"));
    resize(580, 420);
    setMinimumSize(500, 420);
    auto* outer = new QVBoxLayout(this);
    tabWidget = new QTabWidget(this);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    tabWidget->setMinimumSize(550, 360);
    outer->addWidget(tabWidget);

    // Scenario tab.
    auto* tabScenario = new QWidget();
    tabScenario->setObjectName(QStringLiteral("tabScenario"));
    auto* scenarioLayout = new QVBoxLayout(tabScenario);
    auto* descriptionFrame = new QGroupBox(ScenarioTr("Description"), tabScenario);
    descriptionFrame->setObjectName(QStringLiteral("descriptionFrame"));
    auto* descriptionGrid = new QGridLayout(descriptionFrame);
    descriptionGrid->addWidget(new QLabel(ScenarioTr("Name:"), descriptionFrame), 0, 0);
    nameLE = new QLineEdit(descriptionFrame);
    nameLE->setObjectName(QStringLiteral("nameLE"));
    descriptionGrid->addWidget(nameLE, 0, 1);
    descriptionGrid->addWidget(new QLabel(ScenarioTr("Description:"), descriptionFrame), 1, 0, Qt::AlignTop);
    descrTE = new QTextEdit(descriptionFrame);
    descrTE->setObjectName(QStringLiteral("descrTE"));
    descriptionGrid->addWidget(descrTE, 1, 1);
    scenarioLayout->addWidget(descriptionFrame);
    auto* groupBox = new QGroupBox(ScenarioTr("Series Selection"), tabScenario);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    auto* seriesGrid = new QGridLayout(groupBox);
    seriesGrid->addWidget(new QLabel(ScenarioTr("Select a demand series for this scenario:"), groupBox), 0, 0);
    demandSeriesCbb = new QComboBox(groupBox);
    demandSeriesCbb->setObjectName(QStringLiteral("demandSeriesCbb"));
    seriesGrid->addWidget(demandSeriesCbb, 0, 1);
    seriesGrid->addWidget(new QLabel(ScenarioTr("Select a safety stock series for this scenario:"), groupBox), 1, 0);
    safetyStockSeriesCbb = new QComboBox(groupBox);
    safetyStockSeriesCbb->setObjectName(QStringLiteral("safetyStockSeriesCbb"));
    seriesGrid->addWidget(safetyStockSeriesCbb, 1, 1);
    scenarioLayout->addWidget(groupBox);
    auto* flags = new QHBoxLayout();
    runCB = new QCheckBox(ScenarioTr("Run from Baseline"), tabScenario);
    runCB->setObjectName(QStringLiteral("runCB"));
    setBaselineCB = new QCheckBox(ScenarioTr("Set as Baseline"), tabScenario);
    setBaselineCB->setObjectName(QStringLiteral("setBaselineCB"));
    flags->addWidget(runCB);
    flags->addWidget(setBaselineCB);
    flags->addStretch();
    scenarioLayout->addLayout(flags);
    tabWidget->addTab(tabScenario, ScenarioTr("Scenario"));

    // Events tab.
    auto* tabEvents = new QWidget();
    tabEvents->setObjectName(QStringLiteral("tabEvents"));
    auto* eventsLayout = new QVBoxLayout(tabEvents);
    eventsTable = new QTableWidget(tabEvents);
    eventsTable->setObjectName(QStringLiteral("eventsTable"));
    eventsLayout->addWidget(eventsTable);
    auto* eventButtons = new QHBoxLayout();
    eventButtons->addStretch();
    addEventPB = Button(tabEvents, "addEventPB", ScenarioTr("Add..."));
    deleteEventPB = Button(tabEvents, "deleteEventPB", ScenarioTr("Delete"));
    eventButtons->addWidget(addEventPB);
    eventButtons->addWidget(deleteEventPB);
    eventsLayout->addLayout(eventButtons);
    tabWidget->addTab(tabEvents, ScenarioTr("Events"));

    // Reports tab.
    auto* tabReports = new QWidget();
    tabReports->setObjectName(QStringLiteral("tabReports"));
    auto* reportsLayout = new QVBoxLayout(tabReports);
    reportsListWidget = new QListWidget(tabReports);
    reportsListWidget->setObjectName(QStringLiteral("reportsListWidget"));
    reportsLayout->addWidget(reportsListWidget);
    auto* reportButtons = new QHBoxLayout();
    reportButtons->addStretch();
    addReportPB = Button(tabReports, "addReportPB", ScenarioTr("Add..."));
    deleteReportPB = Button(tabReports, "deleteReportPB", ScenarioTr("Delete"));
    reportButtons->addWidget(addReportPB);
    reportButtons->addWidget(deleteReportPB);
    reportsLayout->addLayout(reportButtons);
    tabWidget->addTab(tabReports, ScenarioTr("Reports"));

    // Views tab.
    auto* tabViews = new QWidget();
    tabViews->setObjectName(QStringLiteral("tabViews"));
    auto* viewsLayout = new QVBoxLayout(tabViews);
    viewsLayout->addWidget(new QLabel(ScenarioTr("Select a view to display after solve:"), tabViews));
    viewsList = new QListWidget(tabViews);
    viewsList->setObjectName(QStringLiteral("viewsList"));
    viewsLayout->addWidget(viewsList);
    auto* viewButtons = new QHBoxLayout();
    viewButtons->addStretch();
    // Made without Button(), which would fix it at 80 by 25 pixels; this one takes the size its
    // longer text needs.
    clearViewSelectionPB = new QPushButton(ScenarioTr("Clear Selection"), tabViews);
    clearViewSelectionPB->setObjectName(QStringLiteral("clearViewSelectionPB"));
    clearViewSelectionPB->setAutoDefault(false);
    viewButtons->addWidget(clearViewSelectionPB);
    viewsLayout->addLayout(viewButtons);
    tabWidget->addTab(tabViews, ScenarioTr("Views"));
    tabWidget->setCurrentIndex(0);

    auto* bottom = new QHBoxLayout();
    optionsPB = Button(this, "optionsPB", ScenarioTr("O&ptions..."), "Alt+P");
    applyClosePB = Button(this, "applyClosePB", ScenarioTr("&OK"), "Alt+O");
    cancelPB = Button(this, "cancelPB", ScenarioTr("&Cancel"), "Alt+C");
    // OK is the one button that reacts to Enter, since Button() turned auto-default off for the
    // others.
    applyClosePB->setAutoDefault(true);
    applyClosePB->setDefault(true);
    bottom->addWidget(optionsPB);
    bottom->addStretch();
    bottom->addWidget(applyClosePB);
    bottom->addWidget(cancelPB);
    outer->addLayout(bottom);

    connect(cancelPB, &QPushButton::clicked, this, &ScenarioDialogImpl::slotCancelDo);
    connect(applyClosePB, &QPushButton::clicked, this, &ScenarioDialogImpl::slotOKDo);
    connect(optionsPB, &QPushButton::clicked, this, &ScenarioDialogImpl::slotScenarioOptions);
    connect(addReportPB, &QPushButton::clicked, this, &ScenarioDialogImpl::slotAddReportToScenario);
    connect(deleteReportPB, &QPushButton::clicked, this, &ScenarioDialogImpl::slotDeleteReportFromScenario);
    connect(addEventPB, &QPushButton::clicked, this, &ScenarioDialogImpl::slotAddEventToScenario);
    connect(deleteEventPB, &QPushButton::clicked, this, &ScenarioDialogImpl::slotDeleteEventFromScenario);
}

// Rebuilds the list widget from reportNames_. Row i of the widget has to stand for
// reportNames_[i], because the delete and selection slots use the row as an index into the names.
void ScenarioDialogImpl::fillReportsList() {
    reportsListWidget->clear();
    ModelQueryManager* manager = ModelQueryManager::instance();
    for (const QString& name : reportNames_) {
        ModelQuery* q = manager->findQueryByDisplayName(name);
        if (q == nullptr) continue;
        // An item constructed with the list as its parent appends itself, and the list owns it.
        // The icon tells active reports (75) from the others (74).
        new QListWidgetItem(GetIcon(q->active ? 75 : 74), name, reportsListWidget);
    }
}

void ScenarioDialogImpl::fillViews() {
    viewsList->clear();
    Root* root = CurrentModelRoot();
    int count = 0;
    // Walks from the last view back through the prev links, so the list shows the views in reverse
    // chain order. Without a model root the loop doesn't run and the list stays empty.
    for (View* v = root != nullptr ? root->viewLast : nullptr; v != nullptr;
         v = reinterpret_cast<View*>(v->base.base.base.prev)) {
        // The views the program keeps for a while and deletes itself are no view to show after a solve.
        if (IsTransientView(v)) continue;
        new QListWidgetItem(GetIcon(76), QString::fromUtf8(v->base.name != nullptr ? v->base.name : ""), viewsList);
        ++count;
    }
    if (!selectedView_.isEmpty()) {
        for (int i = 0; i < viewsList->count(); ++i)
            if (viewsList->item(i)->text() == selectedView_) {
                viewsList->setCurrentRow(i);
                clearViewSelectionPB->setEnabled(true);
                break;
            }
    }
    // With no view to choose, the whole list is disabled rather than shown as an empty but usable
    // box.
    viewsList->setEnabled(count > 0);
}

// Loads a stored scenario over the constructor's defaults. It expects a freshly built dialog,
// because events and scripts are added to what is already there.
void ScenarioDialogImpl::setScenario(const QString& name) {
    nameLE->setText(name);
    nameLE->setEnabled(false);
    RiskManager* rm = RiskManager::instance();
    // scenarioRef is called after this check only. For an unknown name the form shows the name and
    // otherwise keeps the constructor's defaults; OK in edit mode then reports that the scenario
    // does not exist.
    if (!rm->scenarioExists(name)) return;
    const scen::Scenario& s = rm->scenarioRef(name);
    descrTE->setText(s.description());
    // QTextEdit::setText decides between HTML and plain text with this same test. Keeping the
    // answer lets slotOKDo read an edited description back in the matching form.
    richDescription_ = Qt::mightBeRichText(s.description());
    shownDescription_ = s.description();
    // From here on the modified flag means that the user edited the text. slotOKDo depends on it
    // to choose between shownDescription_ and the box's content.
    descrTE->document()->setModified(false);
    runCB->setChecked(s.runFromBaseline());
    setBaselineCB->setChecked(s.setAsBaseline());
    for (const QString& event : s.eventNames()) {
        const scen::PeriodRange range = s.eventPeriodRange(event);
        addEventRow(event, range.first, range.second, true);
    }
    // The defaults must go before the loop, because findAddableReport refuses names already in the
    // list. If an active report "R1" were still there from the constructor, a stored "R1" would be
    // turned down. Stored reports that no longer exist or have no file drop out here, and OK then
    // saves the scenario without them.
    reportNames_.clear();
    for (const QString& report : s.reports())
        if (findAddableReport(report) != nullptr) reportNames_ << report;
    if (s.reports().isEmpty()) {
        reportsListWidget->clear();
    } else {
        fillReportsList();
        // Selecting a row fires slotReportSelected, which sets the Delete button to suit that
        // report.
        if (reportsListWidget->count() > 0) reportsListWidget->setCurrentRow(0);
    }
    preScripts_ << s.startScripts();
    postScripts_ << s.endScripts();
    // Set before the search, so a stored view that is not in the list keeps its name. Nothing is
    // selected then, and fillScenario writes the name back unless the user picks or clears a view.
    selectedView_ = s.view();
    if (!selectedView_.isEmpty())
        for (int i = 0; i < viewsList->count(); ++i)
            if (viewsList->item(i)->text() == selectedView_) {
                viewsList->setCurrentRow(i);
                clearViewSelectionPB->setEnabled(true);
                break;
            }
    // A series no entry carries stays at "Baseline".
    for (auto [box, value] : {std::pair{demandSeriesCbb, s.demandSeries()},
                              std::pair{safetyStockSeriesCbb, s.safetyStockSeries()}}) {
        // Looks the stored value up in the item data. For "Demand 2" it finds index 2; for an
        // unknown or empty value findData gives -1, which the next line turns into index 0.
        const int i = box->findData(value, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
        box->setCurrentIndex(i >= 0 ? i : 0);
    }
}

QString ScenarioDialogImpl::scenarioName() const { return nameLE->text(); }

// Appends one event with its two period boxes and returns whether a row was added. An event can
// have one row at most, matched by its exact text, and warnIfPresent decides whether a duplicate
// is reported or refused silently.
bool ScenarioDialogImpl::addEventRow(const QString& event, const QString& from, const QString& to,
                                     bool warnIfPresent) {
    for (int r = 0; r < eventsTable->rowCount(); ++r) {
        const QTableWidgetItem* item = eventsTable->item(r, 0);
        if (item != nullptr && item->text() == event) {
            if (warnIfPresent)
                ScenarioMessageBox(this, QMessageBox::Warning, ScenarioTr("Scenario Dialog - Error"),
                                   QStringLiteral("Event \"%1\" is already in scenario \"%2\".")
                                       .arg(event, scenarioName()));
            return false;
        }
    }
    const QStringList periods = PeriodGroupManager::instance()->allPeriodNames();
    const int row = eventsTable->rowCount();
    eventsTable->insertRow(row);
    auto* name = new QTableWidgetItem(event);
    // Leaves out the editable flag, because the text of column 0 is the event's identity for the
    // duplicate check and for fillScenario.
    name->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    const bool planned = RiskManager::instance()->eventType(event) == scen::kPlannedEvent;
    name->setIcon(GetIcon(planned ? 54 : 55));
    eventsTable->setItem(row, 0, name);
    // The item's text is just what was passed in. The combo box placed over it holds the user's
    // choice, and fillScenario reads the box alone.
    for (int column : {1, 2}) {
        const QString& value = column == 1 ? from : to;
        eventsTable->setItem(row, column, new QTableWidgetItem(value));
        auto* box = new QComboBox(eventsTable);
        box->addItems(periods);
        // An open end means the outermost period: with 12 periods, an empty `from` selects index 0
        // and an empty `to` selects index 11. With no periods at all the latter gives -1, which is
        // a box without a current entry.
        if (value.isEmpty())
            box->setCurrentIndex(column == 1 ? 0 : static_cast<int>(periods.size()) - 1);
        else
            box->setCurrentIndex(static_cast<int>(periods.indexOf(value)));
        eventsTable->setCellWidget(row, column, box);
    }
    eventsTable->resizeRowsToContents();
    eventsTable->selectRow(row);
    return true;
}

// Returns the report if it may be added, or null if it is already listed, unknown, or not saved.
// As the answer depends on reportNames_, it changes as soon as the name is added.
ModelQuery* ScenarioDialogImpl::findAddableReport(const QString& name) const {
    if (reportNames_.contains(name)) return nullptr;
    ModelQuery* q = ModelQueryManager::instance()->findQueryByDisplayName(name);
    return q != nullptr && IsSavedReport(q) ? q : nullptr;
}

// Does nothing for a report that can't be added. The name and the row are appended together, which
// keeps list rows and reportNames_ at the same indexes.
void ScenarioDialogImpl::addReportRow(const QString& name) {
    ModelQuery* q = findAddableReport(name);
    if (q == nullptr) return;
    reportNames_ << name;
    new QListWidgetItem(GetIcon(q->active ? 75 : 74), name, reportsListWidget);
}

// Copies the form into `s` and returns false, after showing a message, at the first event or range
// that is refused. By then `s` is partly filled, so the caller has to drop it, as slotOKDo does
// with its local record.
bool ScenarioDialogImpl::fillScenario(scen::Scenario& s) {
    s.setRunFromBaseline(runCB->isChecked());
    s.setSetAsBaseline(setBaselineCB->isChecked());
    for (int r = 0; r < eventsTable->rowCount(); ++r) {
        const QString event = eventsTable->item(r, 0) != nullptr ? eventsTable->item(r, 0)->text() : QString();
        if (!s.linkEvent(event)) {
            ScenarioMessageBox(this, QMessageBox::Critical, ScenarioTr("TAV Error"),
                               ScenarioTr("Event with the name \"%1\" could not added to the scenario \"%2\".")
                                   .arg(event, scenarioName()));
            return false;
        }
        // A cell without a combo box gives null here, and that end of the range is then passed as
        // an empty string.
        auto* from = qobject_cast<QComboBox*>(eventsTable->cellWidget(r, 1));
        auto* to = qobject_cast<QComboBox*>(eventsTable->cellWidget(r, 2));
        if (!s.setEventPeriodRange(event, {from != nullptr ? from->currentText() : QString(),
                                           to != nullptr ? to->currentText() : QString()})) {
            ScenarioMessageBox(this, QMessageBox::Critical, ScenarioTr("TAV Error"), ScenarioTr("Invalid period range."));
            return false;
        }
    }
    for (const QString& report : reportNames_) s.addReport(report);
    // A path as the model file gives it back: blanks around it would make the run fail to open the
    // script (a blank row, the whole run) until the model is reloaded.
    for (const QString& path : preScripts_) s.addStartScript(path.trimmed());
    for (const QString& path : postScripts_) s.addEndScript(path.trimmed());
    // With no view chosen the setter is not called, and the record keeps the view it was
    // constructed with.
    if (!selectedView_.isEmpty()) s.setView(selectedView_);
    // Stores the untranslated series name from the item data, the same value setScenario searches
    // for.
    s.setDemandSeries(demandSeriesCbb->currentData().toString());
    s.setSafetyStockSeries(safetyStockSeriesCbb->currentData().toString());
    return true;
}

void ScenarioDialogImpl::slotCancelDo() { reject(); }

// Validates and stores the form. Every failure returns without accept(), so the dialog stays open
// with the user's input intact.
void ScenarioDialogImpl::slotOKDo() {
    // A new scenario takes the name its saved lines will give it back.
    const QString name = editMode_ ? nameLE->text() : KeptRiskItemName(nameLE->text());
    // Read back in the form it was given: a plain description stays plain. One the user left alone
    // is kept as stored: plain text that only reads like markup would otherwise come back as the
    // box's rendering of it.
    const QString description = editMode_ && !descrTE->document()->isModified() ? shownDescription_
                                : richDescription_                              ? descrTE->toHtml()
                                                                                : descrTE->toPlainText();
    scen::Scenario record(name, description);
    if (!fillScenario(record)) return;
    RiskManager* rm = RiskManager::instance();
    if (editMode_) {
        // Guards the scenarioRef call below, as the name may no longer be known to the manager
        // when OK is pressed.
        if (!rm->scenarioExists(name)) {
            ScenarioMessageBox(this, QMessageBox::Critical, ScenarioTr("TAV Error"),
                               ScenarioTr("Scenario with the name \"%1\" does not exist.").arg(name));
            return;
        }
        // A range the scenario keeps for an event it does not link has no row here, and the run
        // applies it all the same (an unplanned event): it stays as it is, unless a row for that
        // event was added.
        const scen::Scenario& stored = rm->scenarioRef(name);
        const QStringList linked = stored.eventNames();
        scen::PeriodRangeMap ranges = record.eventPeriodRanges();
        // Both tests are needed. Say the scenario links A and also keeps a range for the unlinked
        // B. If the user deletes A's row, A is missing from `ranges` but is in `linked`, so its
        // range is not brought back. B is in neither and is carried over. If the user added a row
        // for B, `ranges` already has it and the new range wins.
        for (auto it = stored.eventPeriodRanges().cbegin(); it != stored.eventPeriodRanges().cend(); ++it)
            if (!linked.contains(it.key()) && !ranges.contains(it.key())) ranges.insert(it.key(), it.value());
        record.setEventPeriodRanges(ranges);
        // The record replaces the stored scenario's content as a whole, so whatever must survive
        // an edit has to be in it by now.
        if (!rm->updateScenario(record)) {
            ScenarioMessageBox(this, QMessageBox::Critical, ScenarioTr("TAV Error"),
                               ScenarioTr("Could not update scenario \"%1\".").arg(name));
            return;
        }
        accept();
        return;
    }
    // Tests the name after KeptRiskItemName, so two inputs that end up as the same kept name count
    // as a clash.
    if (rm->scenarioExists(name)) {
        ScenarioMessageBox(this, QMessageBox::Critical, ScenarioTr("TAV Error"),
                           ScenarioTr("Scenario with the name \"%1\" already exist.").arg(name));
        return;
    }
    if (!rm->addScenario(record)) {
        ScenarioMessageBox(this, QMessageBox::Critical, ScenarioTr("TAV Error"), ScenarioTr("Could not create new scenario."));
        return;
    }
    // Emitted once the manager holds the scenario, so a receiver can look it up by name. Editing
    // doesn't emit it here.
    emit rm->addNewChartScenarioSignal(name);
    accept();
}

// The options dialog gets the current lists and this form takes both back on acceptance only, so
// cancelling it loses nothing. The new lists reach the scenario when this form is confirmed.
void ScenarioDialogImpl::slotScenarioOptions() {
    ScenarioOptionsDialogImpl dialog(this, preScripts_, postScripts_);
    RunDialog(&dialog);
    if (dialog.result() != QDialog::Accepted) return;
    preScripts_ = dialog.preScripts();
    postScripts_ = dialog.postScripts();
}

// The picker receives this form itself, not a copy of its lists, so there is no result to collect
// after it closes.
void ScenarioDialogImpl::slotAddReportToScenario() {
    AddReportsToScenarioDialogImpl dialog(this);
    RunDialog(&dialog);
}

void ScenarioDialogImpl::slotDeleteReportFromScenario() {
    const QList<QListWidgetItem*> selected = reportsListWidget->selectedItems();
    if (selected.isEmpty()) return;
    // The row is read before takeItem, since a removed item no longer has one. takeItem also hands
    // over ownership, hence the delete.
    const int row = reportsListWidget->row(selected.first());
    delete reportsListWidget->takeItem(row);
    if (row >= 0 && row < reportNames_.size()) reportNames_.removeAt(row);
}

void ScenarioDialogImpl::slotAddEventToScenario() {
    AddEventsToScenarioDialogImpl dialog(this);
    RunDialog(&dialog);
}

void ScenarioDialogImpl::slotDeleteEventFromScenario() {
    const QList<QTableWidgetSelectionRange> ranges = eventsTable->selectedRanges();
    if (ranges.isEmpty()) return;
    // The table allows a single selected row, so the first range's top row is the selection.
    const int row = ranges.first().topRow();
    if (eventsTable->item(row, 0) == nullptr) return;
    eventsTable->removeRow(row);
    // Keeps a selection so Delete can be pressed repeatedly. With three rows, deleting row 0
    // selects the new row 0, while deleting row 2 leaves two rows and selects min(1, 2) = 1.
    if (eventsTable->rowCount() > 0) eventsTable->selectRow(std::min(eventsTable->rowCount() - 1, row));
}

// Mirrors the list's selection into selectedView_, which is what fillScenario saves. It also runs
// when setScenario selects the stored view, and then sets the same name again.
void ScenarioDialogImpl::slotViewsSelectionChanged() {
    const QList<QListWidgetItem*> selected = viewsList->selectedItems();
    if (selected.isEmpty()) {
        selectedView_.clear();
        clearViewSelectionPB->setEnabled(false);
        return;
    }
    selectedView_ = selected.first()->text();
    clearViewSelectionPB->setEnabled(true);
}

void ScenarioDialogImpl::slotReportSelected() {
    const QList<QListWidgetItem*> selected = reportsListWidget->selectedItems();
    if (selected.isEmpty()) {
        deleteReportPB->setEnabled(false);
        return;
    }
    const int row = reportsListWidget->row(selected.first());
    // The report is looked up afresh, because it may have been removed or activated since it was
    // listed. If it is gone, the pointer is null and Delete stays disabled.
    ModelQuery* q = row >= 0 && row < reportNames_.size()
                        ? ModelQueryManager::instance()->findQueryByDisplayName(reportNames_[row])
                        : nullptr;
    // Active reports cannot be removed from a scenario here.
    deleteReportPB->setEnabled(q != nullptr && !q->active);
}

// Also clears selectedView_ directly, because clearSelection sends no signal when nothing is
// selected, for example when the stored view is not in the list.
void ScenarioDialogImpl::slotClearViewSelection() {
    viewsList->clearSelection();
    clearViewSelectionPB->setEnabled(false);
    selectedView_.clear();
}
