// The period dialog. It keeps no data of its own: periods live in the model, groups in the period
// group manager, and every action takes effect at once.
#include "editors/perioddialog.h"

#include <QtCore/QSet>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QVBoxLayout>

#include "console/graphmode.h"
#include "console/hooks.h"
#include "editors/copyperiod.h"
#include "editors/customlevel.h"
#include "editors/fixunfix.h"
#include "editors/periodmodels.h"
#include "groups/periodgroups.h"
#include "kernel/modelroot.h"
#include "kernel/periodops.h"
#include "kernel/periods.h"
#include "kernel/queries.h"
#include "kernel/records.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/messagebox.h"
#include "shell/gui/treepanel.h"
#include "shell/gui/widgetutil.h"

namespace {

// Placeholder entry of the level combo box, meaning that no level is chosen yet. It is recognised
// by its exact text and removed at the first choice.
const QString kBlank = QStringLiteral(" ");

QPushButton* Button(QWidget* parent, const QString& text, const char* name)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a dialog are auto-default, so Enter could press one of them. Switching that
    // off keeps Enter from triggering an action such as Delete.
    b->setAutoDefault(false);
    return b;
}

QLabel* Label(QWidget* parent, const QString& text, const char* name, bool wrap = false)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setWordWrap(wrap);
    return l;
}

QFrame* Line(QWidget* parent, const char* name)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

QTreeView* ListTree(QWidget* parent, const char* name)
{
    auto* v = new QTreeView(parent);
    v->setObjectName(QString::fromLatin1(name));
    v->setHeaderHidden(true);
    v->setRootIsDecorated(false);
    // A refused name is reported by a message box from within the commit.
    v->setItemDelegate(new CommitSafeStyledDelegate(v));
    return v;
}

// The view needs its model before this is called, since a view without one has no selection model.
// With nothing selected the result is an invalid index, which callers test with isValid.
QModelIndex FirstSelected(QAbstractItemView* view)
{
    const QModelIndexList rows = view->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? QModelIndex() : rows.first();
}

}  // namespace

PeriodUIDialog::PeriodUIDialog(QWidget* parent, bool modal)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setObjectName(QStringLiteral("PeriodsDialogBox"));
    setWindowTitle(tr("Periods"));
    setSizeGripEnabled(true);
    setModal(modal);
    auto* layout = new QVBoxLayout(this);
    _tabWidget = new QTabWidget(this);
    _tabWidget->setObjectName(QStringLiteral("_tabWidget"));
    auto* periodsPage = new QWidget(_tabWidget);
    auto* groupsPage = new QWidget(_tabWidget);
    _tabWidget->addTab(periodsPage, tr("Periods"));
    _tabWidget->addTab(groupsPage, tr("Period Groups"));
    layout->addWidget(_tabWidget);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    _closePB = Button(this, tr("OK"), "_closePB");
    bottom->addWidget(_closePB);
    layout->addLayout(bottom);

    // The models are made before the pages, but can be attached only after the build methods have
    // created the views.
    periods_ = new PeriodListModel(this);
    groups_ = new PeriodGroupListModel(this);
    available_ = new UneditableQStringListModel(this);
    members_ = new UneditableQStringListModel(this);
    buildPeriodsTab(periodsPage);
    buildGroupsTab(groupsPage);
    // setModel gives each view a new selection model. The connections to selectionModel() below
    // must therefore come after these lines, or they would be tied to the wrong object.
    _periodListView->setModel(periods_);
    _periodGroupsListView->setModel(groups_);
    // The combo box of step 3 shares its model with the group list of step 2, so groups added,
    // renamed or deleted there appear in it without being copied.
    _periodGroupComboBox->setModel(groups_);
    _periodsListBox->setModel(available_);
    _newPeriodsListBox->setModel(members_);

    // The blank entry comes first and so becomes the current one: a new dialog starts without a
    // chosen level, and adding a group stays disabled until one is taken up.
    _groupLevelComboBox->addItem(kBlank);
    for (const QString& level : PeriodGroupManager::instance()->levelNames())
        _groupLevelComboBox->addItem(level);

    connect(_periodListView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PeriodUIDialog::slotPeriodSelectionChanged);
    connect(addPushButton, &QPushButton::clicked, this, &PeriodUIDialog::slotAddPeriod);
    connect(deletePushButton, &QPushButton::clicked, this, &PeriodUIDialog::slotDeletePeriod);
    connect(copyDataPushButton, &QPushButton::clicked, this, &PeriodUIDialog::slotCopyDataForPeriod);
    connect(fixUnfixPushButton, &QPushButton::clicked, this, &PeriodUIDialog::slotFixUnfixPeriod);
    connect(_tabWidget, &QTabWidget::currentChanged, this,
            [this](int index) { slotCurrentTabChanged(_tabWidget->widget(index)); });
    // textActivated is sent only when the user picks an entry, not when code changes the index.
    // Methods that set the level themselves therefore have to call takeUpLevel or the slot
    // directly.
    connect(_groupLevelComboBox, &QComboBox::textActivated, this,
            &PeriodUIDialog::slotGroupLevelComboBoxSelectionChanged);
    connect(_addPeriodGroupPushButton, &QPushButton::clicked, this, &PeriodUIDialog::slotAddPeriodGroup);
    connect(_deletePeriodGroupPushButton, &QPushButton::clicked, this, &PeriodUIDialog::slotDeletePeriodGroup);
    connect(_moveToRightListBox, &QPushButton::clicked, this, &PeriodUIDialog::slotMoveItemToRightListBox);
    connect(_moveToLeftListBox, &QPushButton::clicked, this, &PeriodUIDialog::slotMoveItemToLeftListBox);
    connect(_periodGroupComboBox, &QComboBox::textActivated, this,
            &PeriodUIDialog::slotPeriodGroupsComboBoxSelectionChanged);
    connect(_closePB, &QPushButton::clicked, this, &PeriodUIDialog::slotCloseDialog);
    connect(_customGroupLevelPushButton, &QPushButton::clicked, this, &PeriodUIDialog::slotCustomGroupLevel);
    connect(_periodGroupsListView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PeriodUIDialog::slotPeriodGroupItemSelected);
    connect(_renamePB, &QPushButton::clicked, this, &PeriodUIDialog::slotRenamePeriod);
    connect(_renamePeriodGroupPB, &QPushButton::clicked, this, &PeriodUIDialog::slotRenamePeriodGroup);
    connect(_periodsListBox->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PeriodUIDialog::slotPeriodsListBoxesSelectionChanged);
    connect(_newPeriodsListBox->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PeriodUIDialog::slotPeriodsListBoxesSelectionChanged);
    // The string models are refilled whole: their views get new selection models only on setModel,
    // so the connections above stay valid.

    for (QPushButton* b : {deletePushButton, _renamePB, _addPeriodGroupPushButton, _renamePeriodGroupPB,
                           _deletePeriodGroupPushButton, _moveToRightListBox, _moveToLeftListBox})
        b->setEnabled(false);
}

// Only creates and places the widgets. The constructor attaches the models, makes the connections
// and sets which buttons start disabled.
void PeriodUIDialog::buildPeriodsTab(QWidget* page)
{
    auto* row = new QHBoxLayout(page);
    _periodListView = ListTree(page, "_periodListView");
    row->addWidget(_periodListView);
    auto* column = new QVBoxLayout;
    addPushButton = Button(page, tr("Add"), "addPushButton");
    deletePushButton = Button(page, tr("Delete"), "deletePushButton");
    _renamePB = Button(page, tr("Rename"), "_renamePB");
    copyDataPushButton = Button(page, tr("Copy Selected Data..."), "copyDataPushButton");
    fixUnfixPushButton = Button(page, tr("Fix/Unfix..."), "fixUnfixPushButton");
    column->addWidget(addPushButton);
    column->addWidget(deletePushButton);
    column->addWidget(_renamePB);
    column->addStretch();
    column->addWidget(copyDataPushButton);
    column->addWidget(fixUnfixPushButton);
    row->addLayout(column);
}

// Lays out the three steps from top to bottom: choose a level, name its groups, move periods into
// a group. As on the other page, models and connections are added by the constructor afterwards.
void PeriodUIDialog::buildGroupsTab(QWidget* page)
{
    auto* v = new QVBoxLayout(page);
    v->addWidget(Label(page,
                       tr("<b>Step 1</b>: Select the level to which you would like to group period data for this "
                          "model."),
                       "textLabel1", true));
    auto* levelRow = new QHBoxLayout;
    levelRow->addWidget(Label(page, tr("Period group level:"), "textLabel2"));
    _groupLevelComboBox = new QComboBox(page);
    _groupLevelComboBox->setObjectName(QStringLiteral("_groupLevelComboBox"));
    _groupLevelComboBox->setEditable(false);
    _groupLevelComboBox->setDuplicatesEnabled(false);
    levelRow->addWidget(_groupLevelComboBox, 1);
    v->addLayout(levelRow);
    auto* customRow = new QHBoxLayout;
    customRow->addStretch();
    _customGroupLevelPushButton = Button(page, tr("Custom Group Level..."), "_customGroupLevelPushButton");
    customRow->addWidget(_customGroupLevelPushButton);
    v->addLayout(customRow);
    v->addWidget(Line(page, "line1"));
    v->addWidget(Label(page,
                       tr("<b>Step 2</b>: Enter names for period groups at this level. For example, if grouping by "
                          "quarters, Q1, Q2, etc."),
                       "textLabel3", true));
    auto* groupsRow = new QHBoxLayout;
    groupsRow->addWidget(Label(page, tr("Period groups:"), "textLabel4"), 0, Qt::AlignTop);
    _periodGroupsListView = ListTree(page, "_periodGroupsListView");
    _periodGroupsListView->setMaximumSize(250, 120);
    groupsRow->addWidget(_periodGroupsListView);
    auto* groupButtons = new QVBoxLayout;
    _addPeriodGroupPushButton = Button(page, tr("Add"), "_addPeriodGroupPushButton");
    _renamePeriodGroupPB = Button(page, tr("Rename"), "_renamePeriodGroupPB");
    _deletePeriodGroupPushButton = Button(page, tr("Delete"), "_deletePeriodGroupPushButton");
    groupButtons->addWidget(_addPeriodGroupPushButton);
    groupButtons->addWidget(_renamePeriodGroupPB);
    groupButtons->addWidget(_deletePeriodGroupPushButton);
    groupButtons->addStretch();
    groupsRow->addLayout(groupButtons);
    v->addLayout(groupsRow);
    v->addWidget(Line(page, "line2"));
    v->addWidget(Label(page,
                       tr("<b>Step 3</b>: Use the arrow keys below to include periods in a selected period group."),
                       "textLabel5", true));
    auto* groupRow = new QHBoxLayout;
    groupRow->addWidget(Label(page, tr("Period group:"), "textLabel6"));
    _periodGroupComboBox = new QComboBox(page);
    _periodGroupComboBox->setObjectName(QStringLiteral("_periodGroupComboBox"));
    _periodGroupComboBox->setMinimumWidth(150);
    groupRow->addWidget(_periodGroupComboBox);
    groupRow->addStretch();
    v->addLayout(groupRow);
    v->addWidget(Label(page, tr("Periods:"), "textLabel7"));
    auto* lists = new QHBoxLayout;
    _periodsListBox = new QListView(page);
    _periodsListBox->setObjectName(QStringLiteral("_periodsListBox"));
    _periodsListBox->setMinimumHeight(100);
    lists->addWidget(_periodsListBox);
    auto* arrows = new QVBoxLayout;
    arrows->addStretch();
    _moveToRightListBox = Button(page, QStringLiteral(">"), "_moveToRightListBox");
    _moveToRightListBox->setMaximumSize(34, 25);
    _moveToLeftListBox = Button(page, QStringLiteral("<"), "_moveToLeftListBox");
    _moveToLeftListBox->setMaximumSize(34, 25);
    arrows->addWidget(_moveToRightListBox);
    arrows->addWidget(_moveToLeftListBox);
    arrows->addStretch();
    lists->addLayout(arrows);
    _newPeriodsListBox = new QListView(page);
    _newPeriodsListBox->setObjectName(QStringLiteral("_newPeriodsListBox"));
    _newPeriodsListBox->setMinimumHeight(100);
    lists->addWidget(_newPeriodsListBox);
    v->addLayout(lists);
}

// QTabWidget sends currentChanged only when the index really changes. For the tab already showing,
// the slot is called by hand so that its lists are refreshed all the same.
void PeriodUIDialog::setCurrentTab(int index)
{
    if (_tabWidget->currentIndex() == index)
        slotCurrentTabChanged(_tabWidget->widget(index));
    else
        _tabWidget->setCurrentIndex(index);
}

// Common path for each change of level, whether by the user, by a tab change or from the model
// tree. The blank level does not enable the Add button, as a new group needs a level to belong to.
void PeriodUIDialog::takeUpLevel(const QString& level)
{
    if (level != kBlank)
        _addPeriodGroupPushButton->setEnabled(true);
    // The group model has to switch level before refreshPeriodLists runs, because that reads the
    // current group from the combo box sharing this model.
    groups_->setLevel(level);
    // Rename and Delete act on a selected group; they stay off until slotPeriodGroupItemSelected
    // reports a selection in the list.
    _renamePeriodGroupPB->setEnabled(false);
    _deletePeriodGroupPushButton->setEnabled(false);
    refreshPeriodLists();
}

void PeriodUIDialog::refreshPeriodGroups(const QString& levelName)
{
    // The name may come from any item of the model tree. If it is not a known level, the dialog
    // falls back to the Periods tab.
    if (!PeriodGroupManager::instance()->levelNames().contains(levelName)) {
        setCurrentTab(0);
        return;
    }
    {
        // Without the blocker, changing the tab would run slotCurrentTabChanged and take up the
        // level still showing in the combo box. The wanted level is set and taken up once, after
        // signals are back on.
        const QSignalBlocker block(_tabWidget);
        _tabWidget->setCurrentIndex(1);
    }
    _groupLevelComboBox->setCurrentIndex(_groupLevelComboBox->findText(levelName));
    takeUpLevel(levelName);
}

// Splits the periods into two lists. With periods Jan, Feb, Mar, a level whose groups hold Jan and
// Feb, and a current group holding Jan, the right list gets Jan and the left one Mar. Feb appears
// in neither, as it belongs to another group of the level.
void PeriodUIDialog::refreshPeriodLists()
{
    PeriodGroupManager* manager = PeriodGroupManager::instance();
    const QString level = _groupLevelComboBox->currentText();
    const QString group = _periodGroupComboBox->currentText();
    // The level's and the group's periods gathered once: asking the manager per period walks the
    // whole group tree each time.
    const QStringList levelNames = manager->periodNamesOfGroup(level);
    const QSet<QString> inLevel(levelNames.begin(), levelNames.end());
    QSet<QString> inGroup;
    // Without a current group the set stays empty, so no period counts as a member.
    if (!group.isEmpty()) {
        const QStringList groupNames = manager->periodNamesOfGroup(group);
        inGroup = QSet<QString>(groupNames.begin(), groupNames.end());
    }
    QStringList available, members;
    // Walking the period model keeps both lists in the order of the Periods tab.
    for (int row = 0; row < periods_->rowCount(); ++row) {
        const QString name = periods_->data(periods_->index(row, 0)).toString();
        if (inLevel.contains(name)) {
            if (inGroup.contains(name))
                members << name;
        } else {
            available << name;
        }
    }
    available_->setStringList(available);
    members_->setStringList(members);
    // Refilling a string list model resets the view's selection without a selectionChanged signal,
    // so the arrow buttons have to be updated by hand.
    slotPeriodsListBoxesSelectionChanged();
}

void PeriodUIDialog::refreshGroupLevels()
{
    // Clearing also removes the blank entry, so after a refill a real level is current. The slot
    // is called directly because setCurrentIndex does not send textActivated.
    _groupLevelComboBox->clear();
    _groupLevelComboBox->addItems(PeriodGroupManager::instance()->levelNames());
    _groupLevelComboBox->setCurrentIndex(0);
    slotGroupLevelComboBoxSelectionChanged(_groupLevelComboBox->currentText());
}

void PeriodUIDialog::slotPeriodSelectionChanged()
{
    const bool any = _periodListView->selectionModel()->hasSelection();
    _renamePB->setEnabled(any);
    Root* root = CurrentModelRoot();
    // The model has to keep at least one period: first and last being the same means that one or
    // none is left, and Delete stays disabled.
    deletePushButton->setEnabled(any && root && root->firstPeriod != root->lastPeriod);
}

void PeriodUIDialog::slotAddPeriod()
{
    const QModelIndex selected = FirstSelected(_periodListView);
    // The new row goes below the selected one, or to the end. With row 2 selected it becomes row
    // 3; with nothing selected and five periods it becomes row 5.
    const int row = selected.isValid() ? selected.row() + 1 : periods_->rowCount();
    periods_->insertRows(row, 1);
    // The proposed name is checked against the names shown in the list, so it cannot repeat one of
    // them.
    QStringList shown;
    for (int r = 0; r < periods_->rowCount(); ++r)
        shown << periods_->data(periods_->index(r, 0)).toString();
    const QString name =
        FirstFreeName(QStringLiteral("Period_"), [&shown](const QString& n) { return shown.contains(n); });
    const QModelIndex at = periods_->index(row, 0);
    // The inserted row is only a place for the name; this call is what can be refused. The same
    // sequence of insert, name and remove on failure is used for groups in slotAddPeriodGroup.
    if (!periods_->setData(at, name, Qt::EditRole)) {
        // The model refused the period (it said why): no empty row stays behind.
        periods_->removeRows(row, 1);
        return;
    }
    // Selects the new period and opens its editor at once, so the user can type over the proposed
    // name.
    _periodListView->selectionModel()->select(at, QItemSelectionModel::ClearAndSelect);
    _periodListView->setCurrentIndex(at);
    _periodListView->edit(at);
}

void PeriodUIDialog::slotDeletePeriod()
{
    const QModelIndex selected = FirstSelected(_periodListView);
    if (!selected.isValid())
        return;
    Period* period = periods_->periodAt(selected.row());
    // The check comes before the question, so the user is not asked to confirm a deletion that
    // cannot be done.
    if (CheckPeriodDeletable(period, this)) {
        const int answer = ShowInformationBox(this, QStringLiteral("Meridane"), tr("Delete selected period ?"),
                                              tr("&Yes"), tr("&No"), QString(), 1);
        // Answer 1 is the first button, Yes; any other result leaves the period alone.
        if (answer == 1)
            periods_->removeRows(selected.row(), 1);
    }
    // Evaluated again because the deletion may have left a single period, which must stay.
    Root* root = CurrentModelRoot();
    deletePushButton->setEnabled(root && root->firstPeriod != root->lastPeriod);
}

void PeriodUIDialog::slotRenamePeriod()
{
    const QModelIndex selected = FirstSelected(_periodListView);
    // Only opens the editor in the list. The new name goes through the model's setData when the
    // editor commits, on the same path as a newly added period.
    if (selected.isValid())
        _periodListView->edit(selected);
}

void PeriodUIDialog::slotCopyDataForPeriod()
{
    CopyPeriodUIDialogImpl* dialog = CopyPeriodUIDialogImpl::instance();
    dialog->show();
    CopyPeriodUIDialogImpl::refreshPeriodLists();
}

void PeriodUIDialog::slotFixUnfixPeriod()
{
    // instance() creates the dialog if needed, so it has to come before refreshPeriodList, which
    // fills the list only of a dialog that exists.
    FixUnfixPeriodUIDialogImpl* dialog = FixUnfixPeriodUIDialogImpl::instance();
    dialog->show();
    dialog->raise();
    FixUnfixPeriodUIDialogImpl::refreshPeriodList();
}

void PeriodUIDialog::slotCurrentTabChanged(QWidget* page)
{
    // Only the groups page needs work here. Periods may have been added, renamed or deleted on the
    // first tab meanwhile, so its lists are built again from the current level.
    if (page != _tabWidget->widget(1))
        return;
    takeUpLevel(_groupLevelComboBox->currentText());
}

void PeriodUIDialog::slotGroupLevelComboBoxSelectionChanged(const QString& level)
{
    // The first choice removes the blank entry, which moves the others up by one: an entry picked
    // at index 3 is then at index 2. Later choices find a real level at index 0 and skip this.
    if (_groupLevelComboBox->count() > 0 && _groupLevelComboBox->itemText(0) == kBlank) {
        const int at = _groupLevelComboBox->currentIndex();
        _groupLevelComboBox->removeItem(0);
        _groupLevelComboBox->setCurrentIndex(at > 0 ? at - 1 : 0);
    }
    takeUpLevel(level);
}

void PeriodUIDialog::slotPeriodGroupItemSelected()
{
    const bool any = _periodGroupsListView->selectionModel()->hasSelection();
    _renamePeriodGroupPB->setEnabled(any);
    _deletePeriodGroupPushButton->setEnabled(any);
}

void PeriodUIDialog::slotAddPeriodGroup()
{
    const QModelIndex selected = FirstSelected(_periodGroupsListView);
    const int row = selected.isValid() ? selected.row() + 1 : groups_->rowCount();
    groups_->insertRows(row, 1);
    PeriodGroupManager* manager = PeriodGroupManager::instance();
    // The name is checked with the manager and not with the rows shown, because the list holds the
    // groups of the current level only while the manager is asked without a level.
    const QString name =
        FirstFreeName(QStringLiteral("Period group "), [manager](const QString& n) { return manager->hasGroup(n); });
    const QModelIndex at = groups_->index(row, 0);
    // A refused name takes the inserted row away again, so no empty group is left in the list or
    // in the combo box that shares the model.
    if (!groups_->setData(at, name, Qt::EditRole)) {
        groups_->removeRows(row, 1);
        return;
    }
    _periodGroupsListView->selectionModel()->select(at, QItemSelectionModel::ClearAndSelect);
    _periodGroupsListView->setCurrentIndex(at);
    _periodGroupsListView->edit(at);
}

void PeriodUIDialog::slotRenamePeriodGroup()
{
    const QModelIndex selected = FirstSelected(_periodGroupsListView);
    if (selected.isValid())
        _periodGroupsListView->edit(selected);
}

void PeriodUIDialog::slotDeletePeriodGroup()
{
    const QModelIndex selected = FirstSelected(_periodGroupsListView);
    if (!selected.isValid())
        return;
    const int answer = ShowWarningBox(this, tr("Delete Period Group"),
                                      tr("Are you sure you want to delete the selected period group?"), tr("&Yes"),
                                      tr("&No"), QString(), 1);
    // Only Yes, answer 1, goes on; closing the box any other way keeps the group.
    if (answer != 1)
        return;
    groups_->removeRows(selected.row(), 1);
    // Both lists depend on the level's groups and on the combo box's current group, and removing a
    // row can change either.
    refreshPeriodLists();
}

// The text is not used, because refreshPeriodLists reads the combo box itself.
void PeriodUIDialog::slotPeriodGroupsComboBoxSelectionChanged(const QString&) { refreshPeriodLists(); }

void PeriodUIDialog::slotPeriodsListBoxesSelectionChanged()
{
    // A group name of spaces counts as none. Each arrow also needs a selection in the list it
    // moves from, so the two are enabled independently.
    const bool group = !_periodGroupComboBox->currentText().trimmed().isEmpty();
    _moveToRightListBox->setEnabled(group && _periodsListBox->selectionModel()->hasSelection());
    _moveToLeftListBox->setEnabled(group && _newPeriodsListBox->selectionModel()->hasSelection());
}

void PeriodUIDialog::slotMoveItemToRightListBox()
{
    // Moves the current item of the left list, one period per click. With no current item the name
    // is empty and is looked up like any other; the slot stops if no period is found.
    const QString name = _periodsListBox->currentIndex().data().toString();
    Period* period = FindPeriodByName(name.toUtf8().constData());
    if (!period)
        return;
    PeriodGroupManager* manager = PeriodGroupManager::instance();
    const QString group = _periodGroupComboBox->currentText();
    // Comparing the number of leaves before and after shows whether the group really changed, so a
    // call that adds nothing does not mark the model as modified.
    const int before = manager->leafCount(group);
    manager->addPeriodToGroup(group, period);
    // The groups are saved with the model: a close offers to save the change.
    if (manager->leafCount(group) != before)
        SetModelModified(true);
    // The lists are adjusted in place, so the moved name goes to the end of the other list. The
    // order of the period model returns with the next refreshPeriodLists.
    members_->setStringList(members_->stringList() << name);
    QStringList left = available_->stringList();
    left.removeAt(left.indexOf(name));
    available_->setStringList(left);
    // Needed after setStringList, which drops the selection silently; otherwise an arrow would
    // stay enabled with nothing selected.
    slotPeriodsListBoxesSelectionChanged();
}

// Counterpart of slotMoveItemToRightListBox, with the same lookup and the same test for a real
// change.
void PeriodUIDialog::slotMoveItemToLeftListBox()
{
    const QString name = _newPeriodsListBox->currentIndex().data().toString();
    Period* period = FindPeriodByName(name.toUtf8().constData());
    if (!period)
        return;
    PeriodGroupManager* manager = PeriodGroupManager::instance();
    const QString group = _periodGroupComboBox->currentText();
    const int before = manager->leafCount(group);
    // Takes the period's name first and the group second, the reverse of addPeriodToGroup, which
    // takes the group and then the period itself.
    manager->removePeriodFromGroup(name, group);
    if (manager->leafCount(group) != before)
        SetModelModified(true);
    available_->setStringList(available_->stringList() << name);
    QStringList right = members_->stringList();
    right.removeAt(right.indexOf(name));
    members_->setStringList(right);
    slotPeriodsListBoxesSelectionChanged();
}

void PeriodUIDialog::slotCustomGroupLevel()
{
    CustomGroupLevelDialogImpl dialog(this, true, Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    RunDialog(&dialog);
    // A cancelled dialog leaves the combo boxes untouched, including the level chosen so far.
    if (dialog.result() != QDialog::Accepted)
        return;
    // Refills this dialog's levels and takes up the first one; the main window keeps a combo box
    // of its own that has to follow.
    refreshGroupLevels();
    if (QORBQtMainWindow* window = MainWindow())
        window->fillPeriodGroupLevelCombo();
}

// Periods and groups may have changed while the dialog was open, so closing it shuts the open
// queries and rebuilds what the main window shows of them: the level combo box, the period tabs
// and the group items of the model tree.
void PeriodUIDialog::slotCloseDialog()
{
    accept();
    CloseAllQueries();
    if (QORBQtMainWindow* window = MainWindow()) {
        window->fillPeriodGroupLevelCombo();
        window->resetPeriodGroupLevel();
        window->fillPeriodTabBar();
        // The hook is optional and is called only if it has been set.
        if (ModelTreePanelHooks().fillPeriodGroupItems)
            ModelTreePanelHooks().fillPeriodGroupItems();
    }
    _renamePB->setEnabled(false);
    deletePushButton->setEnabled(false);
}

void PeriodUIDialog::closeEvent(QCloseEvent* event)
{
    // Closing by the window frame takes the same route as the OK button, so the main window is
    // brought up to date in both cases.
    slotCloseDialog();
    event->accept();
}

// Refreshes the period lists of the copy and fix/unfix dialogs, which can stay open beside this
// one.
void UpdatePeriodDialog()
{
    CopyPeriodUIDialogImpl::refreshPeriodLists();
    FixUnfixPeriodUIDialogImpl::refreshPeriodList();
}

void OpenPeriodDialog()
{
    QORBQtMainWindow* window = MainWindow();
    // The dialog is a local object, so each opening builds it from the model as it is now, and
    // nothing chosen in it carries over to the next time.
    PeriodUIDialog dialog(window, true);
    const bool editGroups = window && window->isEditPeriodGroupsChosen();
    UpdatePeriodDialog();
    // An unset hook counts as no selection in the tree and gives an empty text.
    const QString treeText =
        ModelTreePanelHooks().firstSelectedItemText ? ModelTreePanelHooks().firstSelectedItemText() : QString();
    // A request to edit groups wins over the tree selection and opens the groups tab with no level
    // chosen. Otherwise a selected tree item is tried as a level name, and without one the Periods
    // tab is shown.
    if (editGroups)
        dialog.setCurrentTab(1);
    else if (!treeText.isEmpty())
        dialog.refreshPeriodGroups(treeText);
    else
        dialog.setCurrentTab(0);
    RunDialog(&dialog);
}
