// The scenario dialog's pickers (reports, events) and its scripts dialog.
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include "analysisui/scenariodialog.h"
#include "analysisui/scenarioui.h"
#include "display/gdicons.h"
#include "groups/reportitems.h"
#include "match/querymanager.h"
#include "scenario/riskmanager.h"
#include "shell/gui/buttonlist.h"

namespace {

// Builds three dialogs of the scenario editor: two tree pickers that hand a chosen report or event
// to the owning ScenarioDialogImpl, and a tabbed editor of script paths. The pickers share one
// form builder, fill their trees once in the constructor, and turn OK and Apply on only while a
// real entry is current. The script dialog edits two string-list models through common helpers
// that take the view, and refuses to close with OK while either list repeats a path. File choice
// goes through one function, which calls g_chooser when set and Qt's file dialog otherwise.
ScenarioFileChooser g_chooser = nullptr;

// Each helper fixes one translation context, so a text is found only under the dialog it belongs
// to.
QString TrR(const char* text) { return QCoreApplication::translate("AddReportsToScenarioDialog", text); }
QString TrE(const char* text) { return QCoreApplication::translate("AddEventsToScenarioDialog", text); }
QString TrO(const char* text) { return QCoreApplication::translate("ScenarioOptionsDialog", text); }

// The shared form of the two pickers: label, tree, OK / Cancel / Apply.
QTreeWidget* BuildPickerForm(QDialog* dialog, const char* name, const QString& title, const QString& label,
                             const char* treeName, QPushButton** ok, QPushButton** cancel, QPushButton** apply,
                             const char* context) {
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setWindowTitle(title);
    dialog->resize(382, 319);
    auto* layout = new QVBoxLayout(dialog);
    auto* text = new QLabel(label, dialog);
    text->setObjectName(QStringLiteral("textLabel2"));
    layout->addWidget(text);
    auto* tree = new QTreeWidget(dialog);
    tree->setObjectName(QString::fromLatin1(treeName));
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(true);
    tree->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(tree);
    auto* row = new QHBoxLayout();
    // Apply gets auto-default back after the three are made, while OK and Cancel stay without it,
    // so Enter goes to Apply and adds an entry without closing the dialog.
    auto make = [&](const char* objectName, const char* caption, const char* shortcut) {
        auto* b = new QPushButton(QCoreApplication::translate(context, caption), dialog);
        b->setObjectName(QString::fromLatin1(objectName));
        b->setFixedSize(82, 25);
        // The shortcut has to follow the caption, because setting a button's text derives a
        // shortcut from its ampersand; this way Alt+O, Alt+C and Alt+A hold even where a
        // translated caption marks another letter.
        b->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
        b->setAutoDefault(false);
        row->addWidget(b);
        return b;
    };
    *ok = make("okPB", "&OK", "Alt+O");
    *cancel = make("cancelPB", "&Cancel", "Alt+C");
    *apply = make("applyPB", "&Apply", "Alt+A");
    (*apply)->setAutoDefault(true);
    layout->addLayout(row);
    return tree;
}

// Walks the whole tree depth first, nested items included, and compares the first column exactly;
// with equal texts the item higher in the tree wins, and null tells the caller there is none.
QTreeWidgetItem* FindItemByText(QTreeWidget* tree, const QString& text) {
    QTreeWidgetItemIterator it(tree);
    for (; *it != nullptr; ++it)
        if ((*it)->text(0) == text) return *it;
    return nullptr;
}

}  // namespace

// ---- Add reports.

AddReportsToScenarioDialogImpl::AddReportsToScenarioDialogImpl(ScenarioDialogImpl* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint), parentDialog(parent) {
    selectReportLV = BuildPickerForm(this, "AddReportsToScenarioDialog", TrR("Add Reports To Scenario"),
                                     TrR("Add reports to the selected scenario"), "selectReportLV", &okPB, &cancelPB,
                                     &applyPB, "AddReportsToScenarioDialog");
    // Column 0 shows the display name and column 1 carries the query's name. The second is hidden
    // further down and serves to tell reports from headings.
    selectReportLV->setColumnCount(2);
    connect(cancelPB, &QPushButton::clicked, this, &AddReportsToScenarioDialogImpl::slotCancelAddReportToScenario);
    connect(okPB, &QPushButton::clicked, this, &AddReportsToScenarioDialogImpl::slotAddReportToScenarioOK);
    connect(selectReportLV, &QTreeWidget::currentItemChanged, this,
            &AddReportsToScenarioDialogImpl::slotReportSelectionChanged);
    connect(applyPB, &QPushButton::clicked, this, &AddReportsToScenarioDialogImpl::slotApplyAddReport);
    selectReportLV->clear();
    okPB->setEnabled(false);
    applyPB->setEnabled(false);
    fillReportTree();
    selectReportLV->hideColumn(1);
}

// Builds a tree of one heading, the groups directly under it whatever their own parent, and the
// reports under their first parent's item. Reads the dialog's present report list, so parentDialog
// must be set before.
void AddReportsToScenarioDialogImpl::fillReportTree() {
    auto* top = new QTreeWidgetItem(selectReportLV, {TrR("Reports"), QString()});
    top->setIcon(0, GetIcon(66));
    top->setExpanded(true);
    ModelQueryManager* manager = ModelQueryManager::instance();
    for (ModelTreeComponent* c = manager->firstComponent(); c != nullptr; c = manager->nextComponent()) {
        // A component with no parent is left out, which also makes parentAt(0) below valid for
        // each query that gets there.
        if (c->parentCount() == 0) continue;
        if (auto* group = dynamic_cast<ModelQueryGroup*>(c)) {
            auto* item = new QTreeWidgetItem(top, {group->name(), QString()});
            item->setIcon(0, GetIcon(66));
            item->setExpanded(true);
        } else if (auto* q = dynamic_cast<ModelQuery*>(c)) {
            // The group is looked up by the text of its item, so it is found only when the walk
            // has passed it already; otherwise the report hangs directly under the top heading.
            QTreeWidgetItem* parent = FindItemByText(selectReportLV, c->parentAt(0)->name());
            if (parent == nullptr) parent = top;
            auto* item = new QTreeWidgetItem(parent, {q->displayName, q->name()});
            item->setIcon(0, GetIcon(74));
            // A report can't be picked when its file is missing, when it is untitled, or when the
            // scenario dialog already lists it. The last test goes by display name, the same text
            // slotApplyAddReport passes on.
            item->setDisabled(!q->fileExists() || q->isUntitled() ||
                              parentDialog->reportNames().contains(q->displayName));
        }
    }
}

void AddReportsToScenarioDialogImpl::slotCancelAddReportToScenario() { reject(); }

void AddReportsToScenarioDialogImpl::slotReportSelectionChanged(QTreeWidgetItem* current, QTreeWidgetItem*) {
    // Headings have an empty second column, so the buttons come on for a report only; a null
    // current item, as after the tree is cleared, turns them off.
    const bool report = current != nullptr && !current->text(1).isEmpty();
    okPB->setEnabled(report);
    applyPB->setEnabled(report);
}

// Adds the current report's display name to the scenario dialog and leaves the picker open for
// more. Does nothing without a current item.
void AddReportsToScenarioDialogImpl::slotApplyAddReport() {
    QTreeWidgetItem* item = selectReportLV->currentItem();
    if (item == nullptr) return;
    parentDialog->addReportRow(item->text(0));
    // Brings the item into the state fillReportTree gives to reports already listed, since the
    // tree isn't filled again while the dialog is open.
    item->setDisabled(true);
}

void AddReportsToScenarioDialogImpl::slotAddReportToScenarioOK() {
    slotApplyAddReport();
    accept();
}

// ---- Add events.

AddEventsToScenarioDialogImpl::AddEventsToScenarioDialogImpl(ScenarioDialogImpl* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint), parentDialog(parent) {
    selectEventLV = BuildPickerForm(this, "AddEventsToScenarioDialog", TrE("Add Events To Scenario"),
                                    TrE("Add events to the selected scenario"), "selectEventLV", &okPB, &cancelPB,
                                    &applyPB, "AddEventsToScenarioDialog");
    connect(cancelPB, &QPushButton::clicked, this, &AddEventsToScenarioDialogImpl::slotCancelAddEventToScenario);
    connect(okPB, &QPushButton::clicked, this, &AddEventsToScenarioDialogImpl::slotAddEventToScenarioOK);
    connect(selectEventLV, &QTreeWidget::currentItemChanged, this,
            &AddEventsToScenarioDialogImpl::slotEventSelectionChanged);
    connect(applyPB, &QPushButton::clicked, this, &AddEventsToScenarioDialogImpl::slotApplyAddEvent);
    okPB->setEnabled(false);
    applyPB->setEnabled(false);
    fillEventTree();
}

void AddEventsToScenarioDialogImpl::fillEventTree() {
    // These three headings use the same translated texts that slotEventSelectionChanged compares
    // with; a heading renamed here alone would count as an event there.
    auto* events = new QTreeWidgetItem(selectEventLV, {TrE("Events")});
    events->setIcon(0, GetIcon(63));
    auto* planned = new QTreeWidgetItem(events, {TrE("Planned")});
    planned->setIcon(0, GetIcon(64));
    auto* unplanned = new QTreeWidgetItem(events, {TrE("Unplanned")});
    unplanned->setIcon(0, GetIcon(65));
    for (QTreeWidgetItem* item : {events, planned, unplanned}) item->setExpanded(true);
    RiskManager* rm = RiskManager::instance();
    for (const QString& name : rm->plannedEventNames()) (new QTreeWidgetItem(planned, {name}))->setIcon(0, GetIcon(54));
    for (const QString& name : rm->unplannedEventNames())
        (new QTreeWidgetItem(unplanned, {name}))->setIcon(0, GetIcon(55));
}

void AddEventsToScenarioDialogImpl::slotCancelAddEventToScenario() { reject(); }

void AddEventsToScenarioDialogImpl::slotEventSelectionChanged(QTreeWidgetItem* current, QTreeWidgetItem*) {
    // An event is whatever isn't one of the three headings, judged by the shown text. A null
    // current item is ruled out first, before its text is read.
    const bool event = current != nullptr && current->text(0) != TrE("Events") &&
                       current->text(0) != TrE("Planned") && current->text(0) != TrE("Unplanned");
    okPB->setEnabled(event);
    applyPB->setEnabled(event);
}

// Closes the dialog either way: accepted when addEventRow took the event, rejected when it
// returned false or no item was current. The last argument is false here and true from Apply.
void AddEventsToScenarioDialogImpl::slotAddEventToScenarioOK() {
    QTreeWidgetItem* item = selectEventLV->currentItem();
    if (item != nullptr && parentDialog->addEventRow(item->text(0), QString(), QString(), false))
        accept();
    else
        reject();
}

// Keeps the picker open, ignores what addEventRow returns and leaves the item enabled, unlike the
// report picker, which disables a report once it is added.
void AddEventsToScenarioDialogImpl::slotApplyAddEvent() {
    QTreeWidgetItem* item = selectEventLV->currentItem();
    if (item != nullptr) parentDialog->addEventRow(item->text(0), QString(), QString(), true);
}

// ---- Scripts.

QVariant ScenarioOptionsDialogImpl::HeaderModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The column title is answered for section 0 in display role only; other header requests get
    // an empty value.
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole) return TrO("Script Name");
    return {};
}

// Order matters in here: the tabs create the views and buttons, the models are then set on the
// views, and only after that can the selection models be connected.
ScenarioOptionsDialogImpl::ScenarioOptionsDialogImpl(QWidget* parent, const QStringList& preScripts,
                                                     const QStringList& postScripts)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint) {
    setObjectName(QStringLiteral("ScenarioOptionsDialog"));
    setWindowTitle(TrO("Options"));
    setFixedSize(525, 315);
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    tabWidget = new QTabWidget(this);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    tabWidget->setFixedSize(500, 260);
    outer->addWidget(tabWidget);
    auto makeTab = [this](const char* tabName, const QString& title, const QString& text, const char* listName,
                          QTreeView** list, QPushButton** add, QPushButton** edit, QPushButton** remove,
                          const char* addName, const char* editName, const char* removeName) {
        auto* tab = new QWidget();
        tab->setObjectName(QString::fromLatin1(tabName));
        auto* layout = new QVBoxLayout(tab);
        auto* label = new QLabel(text, tab);
        label->setWordWrap(true);
        layout->addWidget(label);
        *list = new QTreeView(tab);
        (*list)->setObjectName(QString::fromLatin1(listName));
        (*list)->setRootIsDecorated(false);
        (*list)->setSelectionBehavior(QAbstractItemView::SelectRows);
        (*list)->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                 QAbstractItemView::EditKeyPressed);
        layout->addWidget(*list);
        auto* row = new QHBoxLayout();
        row->addStretch();
        auto make = [&](const char* name, const char* caption) {
            auto* b = new QPushButton(TrO(caption), tab);
            b->setObjectName(QString::fromLatin1(name));
            b->setAutoDefault(false);
            row->addWidget(b);
            return b;
        };
        *add = make(addName, "Add Script...");
        *edit = make(editName, "Change Script...");
        *remove = make(removeName, "Remove Script");
        layout->addLayout(row);
        tabWidget->addTab(tab, title);
    };
    makeTab("tab1", TrO("Pre-Scripts"), TrO("Scripts can be specified to be run before any model changes are made."),
            "preScriptsLB", &preScriptsLB, &addPreScriptPB, &editPreScriptPB, &deletePreScriptPB, "addPreScriptPB",
            "editPreScriptPB", "deletePreScriptPB");
    makeTab("tab2", TrO("Post-Scripts"), TrO("Scripts can be specified to be run after any model changes are made."),
            "postScriptsLB", &postScriptsLB, &addPostScriptPB, &editPostScriptPB, &deletePostScriptPB,
            "addPostScriptPB", "editPostScriptPB", "deletePostScriptPB");
    auto* bottom = new QHBoxLayout();
    bottom->addStretch();
    applyClosePB = new QPushButton(TrO("&OK"), this);
    applyClosePB->setObjectName(QStringLiteral("applyClosePB"));
    applyClosePB->setShortcut(QKeySequence(QStringLiteral("Alt+P")));
    applyClosePB->setDefault(true);
    cancelPB = new QPushButton(TrO("&Cancel"), this);
    cancelPB->setObjectName(QStringLiteral("cancelPB"));
    cancelPB->setShortcut(QKeySequence(QStringLiteral("Alt+C")));
    bottom->addWidget(applyClosePB);
    bottom->addWidget(cancelPB);
    outer->addLayout(bottom);

    preModel_ = new HeaderModel(preScripts, this);
    postModel_ = new HeaderModel(postScripts, this);
    preScriptsLB->setModel(preModel_);
    postScriptsLB->setModel(postModel_);
    for (QPushButton* b : {editPreScriptPB, deletePreScriptPB, editPostScriptPB, deletePostScriptPB})
        b->setEnabled(false);

    connect(applyClosePB, &QPushButton::clicked, this, &ScenarioOptionsDialogImpl::accept);
    connect(cancelPB, &QPushButton::clicked, this, &QDialog::reject);
    connect(addPreScriptPB, &QPushButton::clicked, this, &ScenarioOptionsDialogImpl::slotAddPreScript);
    connect(deletePreScriptPB, &QPushButton::clicked, this, &ScenarioOptionsDialogImpl::slotDeletePreScript);
    connect(editPreScriptPB, &QPushButton::clicked, this, &ScenarioOptionsDialogImpl::slotEditPreScript);
    // A view gets the selection model for its data in setModel, so this connection has to come
    // after it; setting another model later would leave it on the old selection model.
    connect(preScriptsLB->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ScenarioOptionsDialogImpl::slotPreScriptSelectionChanged);
    connect(addPostScriptPB, &QPushButton::clicked, this, &ScenarioOptionsDialogImpl::slotAddPostScript);
    connect(deletePostScriptPB, &QPushButton::clicked, this, &ScenarioOptionsDialogImpl::slotDeletePostScript);
    connect(editPostScriptPB, &QPushButton::clicked, this, &ScenarioOptionsDialogImpl::slotEditPostScript);
    connect(postScriptsLB->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ScenarioOptionsDialogImpl::slotPostScriptSelectionChanged);
}

// Gives the rows as they stand, in order, with surrounding spaces and empty rows left in.
QStringList ScenarioOptionsDialogImpl::preScripts() const { return preModel_->stringList(); }
QStringList ScenarioOptionsDialogImpl::postScripts() const { return postModel_->stringList(); }

// Each list is checked by itself, so one script may stand in both. The second check runs only when
// the first passes, so at most one warning appears, and a failed check leaves the dialog open.
void ScenarioOptionsDialogImpl::accept() {
    if (checkDuplicates(preScriptsLB) && checkDuplicates(postScriptsLB)) QDialog::accept();
}

void ScenarioOptionsDialogImpl::slotAddPreScript() { addScript(preScriptsLB); }
void ScenarioOptionsDialogImpl::slotDeletePreScript() { removeScript(preScriptsLB); }
void ScenarioOptionsDialogImpl::slotEditPreScript() { editScript(preScriptsLB); }
void ScenarioOptionsDialogImpl::slotPreScriptSelectionChanged() {
    tableSelectionChanged(preScriptsLB, editPreScriptPB, deletePreScriptPB);
}
void ScenarioOptionsDialogImpl::slotAddPostScript() { addScript(postScriptsLB); }
void ScenarioOptionsDialogImpl::slotDeletePostScript() { removeScript(postScriptsLB); }
void ScenarioOptionsDialogImpl::slotEditPostScript() { editScript(postScriptsLB); }
void ScenarioOptionsDialogImpl::slotPostScriptSelectionChanged() {
    tableSelectionChanged(postScriptsLB, editPostScriptPB, deletePostScriptPB);
}

void ScenarioOptionsDialogImpl::tableSelectionChanged(QTreeView* view, QPushButton* edit, QPushButton* remove) {
    const bool any = view->selectionModel()->hasSelection();
    edit->setEnabled(any);
    remove->setEnabled(any);
}

QString ScenarioOptionsDialogImpl::selectScriptFile() { return ChooseScenarioFile(this, TrO("Select File"), QString()); }

// The row is inserted and made current before the file is chosen. A chosen path is written into
// it; when the choice is cancelled, the empty row opens for typing, so a script can also be
// entered by hand.
void ScenarioOptionsDialogImpl::addScript(QTreeView* view) {
    QAbstractItemModel* model = view->model();
    // Taken before the insertion, the row count is the index of the new last row: with 3 rows the
    // script goes to row 3.
    const int row = model->rowCount();
    model->insertRows(row, 1);
    const QModelIndex index = model->index(row, 0);
    view->setCurrentIndex(index);
    const QString path = selectScriptFile();
    if (!path.isNull())
        model->setData(index, path, Qt::EditRole);
    else
        view->edit(index);
}

void ScenarioOptionsDialogImpl::editScript(QTreeView* view) {
    const QString path = selectScriptFile();
    if (!path.isNull() && view->currentIndex().isValid()) view->model()->setData(view->currentIndex(), path, Qt::EditRole);
}

void ScenarioOptionsDialogImpl::removeScript(QTreeView* view) {
    if (view->currentIndex().isValid()) view->model()->removeRows(view->currentIndex().row(), 1);
}

// Compares each row with the rows after it and reports the first repeated script only. Spaces
// around a path don't count, letter case does, and empty rows are skipped: "a.py", " a.py " and
// two empty rows give one warning, for a.py.
bool ScenarioOptionsDialogImpl::checkDuplicates(QTreeView* view) {
    const QStringList rows = static_cast<QStringListModel*>(view->model())->stringList();
    for (int i = 0; i < rows.size(); ++i)
        for (int j = i + 1; j < rows.size(); ++j) {
            const QString a = rows[i].trimmed();
            if (!a.isEmpty() && a == rows[j].trimmed()) {
                ScenarioMessageBox(this, QMessageBox::Warning, TrO("Error"),
                                   TrO("Script \"%1\" appears more than once in the scenario.").arg(a));
                return false;
            }
        }
    return true;
}

// ---- File choice shared with the event options.

void SetScenarioFileChooser(ScenarioFileChooser chooser) { g_chooser = chooser; }

// Returns the chosen path with native separators, or a null string when nothing was chosen; a
// chooser set through SetScenarioFileChooser gets the same four arguments as the Qt dialog.
QString ChooseScenarioFile(QWidget* parent, const QString& caption, const QString& filter) {
    QString directory;
    directory = GetLastVisitedPath(directory);
    const QString chosen = g_chooser != nullptr ? g_chooser(parent, caption, directory, filter)
                                                : QFileDialog::getOpenFileName(parent, caption, directory, filter);
    // addScript and editScript test with isNull, so an empty choice is turned into a null string
    // here; nothing is stored then, and the last visited path stays.
    if (chosen.isEmpty()) return QString();
    const QString native = QDir::toNativeSeparators(chosen);
    StoreLastVisitedPath(native);
    return native;
}
