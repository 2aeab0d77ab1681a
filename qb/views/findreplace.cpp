// The "Find and Replace" window.
#include "views/findreplace.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cstring>

#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/log.h"
#include "console/paths.h"
#include "dataeditor/cellvalues.h"
#include "dataeditor/matrices.h"
#include "dataeditor/matrixtable.h"
#include "display/gdisplay.h"
#include "kernel/classids.h"
#include "kernel/create.h"
#include "kernel/fields.h"
#include "kernel/fieldvariants.h"
#include "kernel/ls.h"
#include "kernel/matchrecords.h"
#include "kernel/notify.h"
#include "kernel/modelroot.h"
#include "kernel/queries.h"
#include "kernel/records.h"
#include "kernel/selection.h"
#include "kernel/sets.h"
#include "kernel/setwindows.h"
#include "kernel/walkers.h"
#include "match/findresults.h"
#include "match/matchcontext.h"
#include "match/replace.h"
#include "match/results.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/slotbodies.h"
#include "shell/gui/windowcommands.h"
#include "solver/solveobjects.h"
#include "views/setbrowser.h"
#include "views/setcalc.h"

namespace {

// The context string here must match the one in the QT_TRANSLATE_NOOP entries of FindObjectTypes,
// because the type names are looked up through this function both when the list is filled and when
// the chosen entry is turned back into a class.
QString Tr(const char* text) { return QCoreApplication::translate("FindReplaceTabDialog", text); }

// Becomes null by itself when the main window deletes the dialog as its child, so
// findReplaceDialog can then build a new one instead of handing out a dead pointer.
QPointer<FindReplaceTabDialogImpl> g_dialog;

// The busy cursor for the length of a find or replace, whatever way the step ends.
struct BusyCursor {
    // Qt keeps override cursors on a stack, so each set must be matched by one restore. Tying the
    // two to a scope keeps that count right on an early return too.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor twice for one set.
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// The cast checks nothing: the pointer must be the address of an object that begins with its
// LoadSave part, as nodes, arcs and buckets do here.
LoadSave* Obj(void* o) { return static_cast<LoadSave*>(o); }

// "Node (all types)" has no class of its own: its records are Working records carrying class 5.
LoadSave* CreateTypeRecord(int32_t classId)
{
    LoadSave* record = CreateMatchChangeRecord(classId == ClassNode ? ClassWorking : classId);
    if (record != nullptr && classId == ClassNode)
        record->classId = ClassNode;
    return record;
}

// The caller must have chosen the field list that fits the record (match, change or select) before
// the call, as the setup and clear methods do. A null record is accepted and ignored, so the
// result of CreateTypeRecord can be passed on unchecked.
void ResetRecordDefaults(LoadSave* record)
{
    if (record == nullptr)
        return;
    const bool allNodes = record->classId == ClassNode;
    // The defaults are written while the record carries the Working class it was created as. Class
    // 5 goes back on at the end, since slotTypeChanged compares the record's class with the type
    // list.
    if (allNodes)
        record->classId = ClassWorking;
    SetFieldDefaults(record);
    // The buckets hold field values of their own, so resetting just the record would leave earlier
    // entries standing in them.
    for (Bucket* b = FirstBucketOf(record); b != nullptr; b = NextBucket(b))
        SetFieldDefaults(&b->base.base.base);
    if (allNodes)
        record->classId = ClassNode;
}

// Writes the query's present values into the grid cells that already exist; it adds no rows. The
// callers switch to the field list the query was built with before calling.
void RefreshGridFromQuery(MatrixTableWidget* grid, QuerySingle* query)
{
    if (grid == nullptr || query == nullptr)
        return;
    int32_t count = 0;
    QueryCell* cells = QueryCells(&query->base.base.base.base, &count);
    for (int32_t i = 0; i < count; ++i) {
        int row = 0, column = 0;
        // A grid may have been built without some of the query's cells, such as the period or
        // identifier rows, and those are passed over here.
        if (grid->findCellPosition(&row, &column, &cells[i]))
            SetMatrixItemFromCell(grid, row, column, &cells[i]);
    }
}

// The grid shows the query's cells: it lets go of them before the query is freed.
void ClearGrid(MatrixTableWidget* grid)
{
    if (grid != nullptr)
        grid->setCells(0, 0, {}, true, true);
}

// Builds the grid for a query into an existing widget and returns the widget to use from then on,
// so callers must store the result. With a null query, or when the build gives nothing, the old
// widget comes back and the caller's pointer stays usable.
MatrixTableWidget* FillGrid(QWidget* parent, MatrixTableWidget* grid, QuerySingle* query, bool genericNode,
                            bool leaveOutPeriodRows, bool leaveOutIdentifierRows, int labelWidth)
{
    if (query == nullptr)
        return grid;
    int32_t count = 0;
    QueryCell* cells = QueryCells(&query->base.base.base.base, &count);
    MatrixTableWidget* built = BuildFieldListMatrix(parent, cells, count, true, genericNode, true, leaveOutPeriodRows,
                                                    leaveOutIdentifierRows, grid, labelWidth);
    if (built != nullptr)
        built->horizontalHeader()->setStretchLastSection(true);
    return built != nullptr ? built : grid;
}

// The context passed through the model walkers. Despite the name it counts nothing: it records
// whether an object was met. AnyObject ignores classId, which is why ModelHasArc can pass 0.
struct CountState {
    int32_t classId;
    bool found;
};

// Compares for the exact class, so a node of class 59 does not make class 55 appear in the type
// list.
int NodeOfClass(void* context, void* object)
{
    auto* state = static_cast<CountState*>(context);
    if (Obj(object)->classId == state->classId)
        state->found = true;
    return 0;
}

int AnyObject(void* context, void*)
{
    static_cast<CountState*>(context)->found = true;
    return 0;
}

// A missing model or a model without a top graph counts as having no arcs, so the type list can be
// filled before a model exists.
bool ModelHasArc(Root* root)
{
    CountState state{0, false};
    if (root != nullptr && root->topGraph != nullptr)
        ForEachArc(root->topGraph, AnyObject, &state);
    return state.found;
}

bool ModelHasNodeOfClass(Root* root, int32_t classId)
{
    CountState state{classId, false};
    if (root != nullptr && root->topGraph != nullptr)
        ForEachNode(root->topGraph, NodeOfClass, &state);
    return state.found;
}

bool HasSelectedBucket(LoadSave* object)
{
    for (Bucket* b = FirstBucketOf(object); b != nullptr; b = NextBucket(b))
        if (b->base.flags & ObjFlagSelected)
            return true;
    return false;
}

// nodeClasses takes the classes of nodes that are selected themselves, while anyNode is also set
// by a node with just a selected bucket. So anyNode can be true with nodeClasses empty;
// setSearchScope then falls back to "Node (all types)" if no arc is selected.
struct SelectionState {
    std::vector<int32_t> nodeClasses;
    bool anyNode = false;
    bool anyArc = false;
};

int NoteSelectedNode(void* context, void* object)
{
    auto* state = static_cast<SelectionState*>(context);
    auto* node = static_cast<Node*>(object);
    const bool selected = (node->base.flags & ObjFlagSelected) != 0;
    if (selected || HasSelectedBucket(Obj(object)))
        state->anyNode = true;
    const int32_t classId = Obj(object)->classId;
    // Each class is entered once, so a list of size one means that all selected nodes are of one
    // class. Three selected nodes of class 21 give {21}; one more of class 16 gives {21, 16}.
    if (selected && std::find(state->nodeClasses.begin(), state->nodeClasses.end(), classId) == state->nodeClasses.end())
        state->nodeClasses.push_back(classId);
    return 0;
}

// An arc counts as selected through one of its buckets too, the same rule as for nodes. Arcs need
// no class list because they share the one "Arc" entry.
int NoteSelectedArc(void* context, void* object)
{
    auto* state = static_cast<SelectionState*>(context);
    if ((static_cast<Arc*>(object)->base.flags & ObjFlagSelected) || HasSelectedBucket(Obj(object)))
        state->anyArc = true;
    return 0;
}

// One list kept between calls; fillTypeComboFromSet empties it before use, so nothing carries over
// from an earlier set.
std::vector<int32_t>& SetTypeClasses()
{
    static std::vector<int32_t> classes;
    return classes;
}

// Gathers the distinct classes of a set's members in the order they are met, for
// fillTypeComboFromSet.
int NoteMemberClass(void* context, void* member)
{
    auto* classes = static_cast<std::vector<int32_t>*>(context);
    LoadSave* object = Obj(member);
    // A bucket has no entry in the type list, so it stands for the object that owns it. The null
    // check below covers a bucket without an owner.
    if (ObjDerivesFrom(object, ClassBucket))
        object = reinterpret_cast<Bucket*>(object)->owner;
    if (object == nullptr)
        return 0;
    const int32_t classId = object->classId;
    // typeName gives a null string for a class that FindObjectTypes does not list, which keeps
    // such members out. The search also drops Arc and Node, which the caller has already put in
    // the list.
    if (!FindReplaceTabDialogImpl::typeName(classId).isNull() &&
        std::find(classes->begin(), classes->end(), classId) == classes->end())
        classes->push_back(classId);
    return 0;
}

// A query window's open edit goes into the model before the engines read or change it.
void FinishQueryWindowEdit(MatrixTableWidget* own)
{
    // The focus is often in an editor inside a grid and not on the grid itself, so the walk goes
    // up through the parents to the nearest grid. With no focused widget the loop does not run.
    QWidget* focus = QApplication::focusWidget();
    for (QWidget* w = focus; w != nullptr; w = w->parentWidget())
        if (auto* grid = qobject_cast<MatrixTableWidget*>(w)) {
            // The dialog's own grid is left alone here, as slotFind and slotReplace have already
            // ended its edit with endCurrentEdit.
            if (grid != own)
                grid->finishEdit();
            return;
        }
}

// Does nothing without a main window or when its display widget is of another type; qobject_cast
// also gives null for a null widget.
void RepaintDisplay()
{
    if (QORBQtMainWindow* window = MainWindow())
        if (auto* display = qobject_cast<GDisplayWidget*>(window->displayWidget))
            display->refreshAll();
}

// Null when there is no model or the model has no found set yet, so a caller that needs the set
// must check for it.
Set* FoundSetOfModel()
{
    Root* root = CurrentModelRoot();
    return root != nullptr ? FindSetByName(root, kFoundSetName, LinkSet) : nullptr;
}

} // namespace

// The order matters: entry 0 must stay the arc and entry 1 the node of all types, because other
// code indexes them directly and starts its loops over the concrete node types at entry 2. The
// loops stop at the null name, so that entry must stay last. No two names may have the same
// translation, since currentTypeClass goes back from the shown text to the class.
const FindObjectType FindObjectTypes[] = {
    {QT_TRANSLATE_NOOP("FindReplaceTabDialog", "Arc"), 27},
    {QT_TRANSLATE_NOOP("FindReplaceTabDialog", "Node (all types)"), 5},
    {QT_TRANSLATE_NOOP("FindReplaceTabDialog", "Batch"), 69},
    {QT_TRANSLATE_NOOP("FindReplaceTabDialog", "Blender"), 23},
    {QT_TRANSLATE_NOOP("FindReplaceTabDialog", "Block"), 25},
    {QT_TRANSLATE_NOOP("FindReplaceTabDialog", "Controller"), 18},
    {QT_TRANSLATE_NOOP("FindReplaceTabDialog", "ControllerSingle"), 20},
    {QT_TRANSLATE_NOOP("FindReplaceTabDialog", "Crew"), 111},
    {QT_TRANSLATE_NOOP("FindReplaceTabDialog", "Delay"), 63},
    {QT_TRANSLATE_NOOP("FindReplaceTabDialog", "Demand"), 10},
    {QT_TRANSLATE_NOOP("FindReplaceTabDialog", "Limiter"), 67},
    {QT_TRANSLATE_NOOP("FindReplaceTabDialog", "Machine"), 8},
    {QT_TRANSLATE_NOOP("FindReplaceTabDialog", "MachineDelta"), 65},
    {QT_TRANSLATE_NOOP("FindReplaceTabDialog", "Monitor"), 72},
    {QT_TRANSLATE_NOOP("FindReplaceTabDialog", "Process"), 21},
    {QT_TRANSLATE_NOOP("FindReplaceTabDialog", "Promotion"), 90},
    {QT_TRANSLATE_NOOP("FindReplaceTabDialog", "Replicator"), 14},
    {QT_TRANSLATE_NOOP("FindReplaceTabDialog", "Separator"), 92},
    {QT_TRANSLATE_NOOP("FindReplaceTabDialog", "Stock"), 16},
    {QT_TRANSLATE_NOOP("FindReplaceTabDialog", "Storage"), 55},
    {QT_TRANSLATE_NOOP("FindReplaceTabDialog", "StorageCover"), 59},
    {QT_TRANSLATE_NOOP("FindReplaceTabDialog", "StorageCoverLocal"), 61},
    {QT_TRANSLATE_NOOP("FindReplaceTabDialog", "StorageDemand"), 57},
    {QT_TRANSLATE_NOOP("FindReplaceTabDialog", "Supply"), 6},
    {QT_TRANSLATE_NOOP("FindReplaceTabDialog", "Tool"), 113},
    {QT_TRANSLATE_NOOP("FindReplaceTabDialog", "Working"), 12},
    {nullptr, -1},
};

// Builds the four tabs and their controls, sets the starting state, then connects the signals. No
// find, replace or export record exists yet: setMode or showForQuery creates them, after the type
// list has been filled.
FindReplaceTabDialogImpl::FindReplaceTabDialogImpl(QWidget* parent, const char* name, bool modal,
                                                   Qt::WindowFlags flags)
    : QDialog(parent, flags | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    if (objectName().isEmpty())
        setObjectName(name != nullptr ? QString::fromUtf8(name) : QStringLiteral("FindReplaceTabDialog"));
    setWindowTitle(Tr("Find and Replace"));
    setSizeGripEnabled(true);
    setModal(modal);

    auto* outer = new QVBoxLayout(this);
    tw_ = new QTabWidget(this);
    tw_->setObjectName(QStringLiteral("tw"));
    tw_->setTabShape(QTabWidget::Rounded);
    outer->addWidget(tw_);
    auto* bottom = new QHBoxLayout();
    bottom->addStretch();
    buttonOk_ = new QPushButton(Tr("&Close"), this);
    buttonOk_->setObjectName(QStringLiteral("buttonOk"));
    buttonOk_->setDefault(true);
    buttonOk_->setAutoDefault(true);
    bottom->addWidget(buttonOk_);
    outer->addLayout(bottom);

    // Find.
    auto* findPage = new QWidget(tw_);
    findPage->setObjectName(QStringLiteral("findPage"));
    auto* findLayout = new QVBoxLayout(findPage);
    scopeGroupBox_ = new QGroupBox(Tr("Scope"), findPage);
    scopeGroupBox_->setObjectName(QStringLiteral("scopeGroupBox"));
    scopeGroupBox_->setMinimumSize(240, 80);
    auto* scope = new QGridLayout(scopeGroupBox_);
    // Sets the object name and hands the widget back, so that naming fits inside the addWidget
    // calls.
    auto named = [](QWidget* w, const char* objectName) {
        w->setObjectName(QString::fromLatin1(objectName));
        return w;
    };
    scope->addWidget(named(new QLabel(Tr("Period(s):"), scopeGroupBox_), "periodLabel"), 0, 0);
    allPeriodsRB_ = new QRadioButton(Tr("All"), scopeGroupBox_);
    currentPeriodRB_ = new QRadioButton(Tr("Current"), scopeGroupBox_);
    scope->addWidget(named(allPeriodsRB_, "allPeriodsRB"), 0, 1);
    scope->addWidget(named(currentPeriodRB_, "currentPeriodRB"), 0, 2);
    scope->addWidget(named(new QLabel(Tr("Search:"), scopeGroupBox_), "searchLabel"), 1, 0);
    findAllRB_ = new QRadioButton(Tr("Model"), scopeGroupBox_);
    findSelectedRB_ = new QRadioButton(Tr("Selected"), scopeGroupBox_);
    scope->addWidget(named(findAllRB_, "findAllRB"), 1, 1);
    scope->addWidget(named(findSelectedRB_, "findSelectedRB"), 1, 2);
    findLayout->addWidget(scopeGroupBox_);
    auto* typeRow = new QHBoxLayout();
    typeRow->addWidget(named(new QLabel(Tr("Find In:"), findPage), "findInLabel"));
    typeCB_ = new QComboBox(findPage);
    typeCB_->setObjectName(QStringLiteral("typeCB"));
    typeCB_->setMinimumSize(150, 20);
    typeRow->addWidget(typeCB_, 1);
    findLayout->addLayout(typeRow);
    findTable_ = new MatrixTableWidget(findPage, QStringLiteral("findTable"));
    findLayout->addWidget(findTable_, 1);
    auto* findButtons = new QHBoxLayout();
    favoritePB_ = new QPushButton(Tr("Add To Favorites"), findPage);
    clearFindPB_ = new QPushButton(Tr("Clear"), findPage);
    findPB_ = new QPushButton(Tr("Find"), findPage);
    findButtons->addWidget(named(favoritePB_, "favoritePB"));
    findButtons->addStretch();
    findButtons->addWidget(named(clearFindPB_, "clearFindPB"));
    findButtons->addWidget(named(findPB_, "findPB"));
    findLayout->addLayout(findButtons);
    // The tab order fixes the numbers used elsewhere: 0 Find, 1 Results, 2 Replace, 3 Export.
    // Inserting a tab means changing setResultTabsEnabled, tabChanged and the setCurrentIndex
    // calls.
    tw_->addTab(findPage, Tr("Find"));

    // Results.
    auto* resultsPage = new QWidget(tw_);
    resultsPage->setObjectName(QStringLiteral("resultsPage"));
    auto* resultsLayout = new QVBoxLayout(resultsPage);
    resultsLabel_ = new QLabel(Tr("Results Found"), resultsPage);
    resultsLabel_->setObjectName(QStringLiteral("resultsLabel"));
    QFont bold = resultsLabel_->font();
    bold.setPointSize(11);
    bold.setBold(true);
    resultsLabel_->setFont(bold);
    resultsLayout->addWidget(resultsLabel_);
    sb_ = new SetBrowserWidget(resultsPage, "sb");
    resultsLayout->addWidget(sb_, 1);
    tw_->addTab(resultsPage, Tr("Results"));

    // Replace.
    auto* replacePage = new QWidget(tw_);
    replacePage->setObjectName(QStringLiteral("replacePage"));
    auto* replaceLayout = new QVBoxLayout(replacePage);
    replaceScopeLabel_ = new QLabel(Tr("Replace Found Objects"), replacePage);
    replaceTypeLabel_ = new QLabel(Tr("Replace In:"), replacePage);
    replaceLayout->addWidget(named(replaceScopeLabel_, "replaceScopeLabel"));
    replaceLayout->addWidget(named(replaceTypeLabel_, "replaceTypeLabel"));
    replaceTable_ = new MatrixTableWidget(replacePage, QStringLiteral("replaceTable"));
    replaceLayout->addWidget(replaceTable_, 1);
    auto* replaceButtons = new QHBoxLayout();
    replaceButtons->addStretch();
    clearReplacePB_ = new QPushButton(Tr("Clear"), replacePage);
    replacePB_ = new QPushButton(Tr("Replace"), replacePage);
    replaceButtons->addWidget(named(clearReplacePB_, "clearReplacePB"));
    replaceButtons->addWidget(named(replacePB_, "replacePB"));
    replaceLayout->addLayout(replaceButtons);
    tw_->addTab(replacePage, Tr("Replace"));

    // Export.
    auto* exportPage = new QWidget(tw_);
    exportPage->setObjectName(QStringLiteral("exportPage"));
    auto* exportLayout = new QVBoxLayout(exportPage);
    exportLayout->addWidget(named(new QLabel(Tr("Select the fields to be exported."), exportPage), "exportHint"));
    exportTable_ = new MatrixTableWidget(exportPage, QStringLiteral("exportTable"));
    exportLayout->addWidget(exportTable_, 1);
    auto* exportButtons = new QHBoxLayout();
    exportButtons->addStretch();
    exportPB_ = new QPushButton(Tr("Export..."), exportPage);
    exportButtons->addWidget(named(exportPB_, "exportPB"));
    exportLayout->addLayout(exportButtons);
    tw_->addTab(exportPage, Tr("Export"));

    // Takes the larger of the two sizes in each direction: a hint of 380 by 600 opens at 400 by
    // 600.
    resize(sizeHint().expandedTo(QSize(400, 555)));

    // Each call places its second widget after its first, so the chain has to be built from front
    // to back, with each call starting where the previous one ended.
    setTabOrder(typeCB_, allPeriodsRB_);
    setTabOrder(allPeriodsRB_, currentPeriodRB_);
    setTabOrder(currentPeriodRB_, findAllRB_);
    setTabOrder(findAllRB_, findSelectedRB_);
    setTabOrder(findSelectedRB_, favoritePB_);
    setTabOrder(favoritePB_, clearFindPB_);
    setTabOrder(clearFindPB_, findPB_);
    setTabOrder(findPB_, buttonOk_);
    setTabOrder(buttonOk_, tw_);
    setTabOrder(tw_, clearReplacePB_);
    setTabOrder(clearReplacePB_, replacePB_);
    setTabOrder(replacePB_, exportPB_);

    findAllRB_->setChecked(true);
    allPeriodsRB_->setChecked(true);
    // The type list is still empty here, so this sets just the "Replace In:" label. Until the list
    // is filled, currentTypeClass returns -1.
    selectType(ClassNode);
    exportTable_->setCheckBoxes(true);
    tw_->setTabEnabled(0, true);
    sb_->fromFoundSet = true;

    // The four radio buttons share one parent, and Qt makes radio buttons of one parent exclude
    // each other. The two groups let the period choice and the search choice stand side by side.
    periodGroup_ = new QButtonGroup(this);
    periodGroup_->addButton(allPeriodsRB_);
    periodGroup_->addButton(currentPeriodRB_);
    searchGroup_ = new QButtonGroup(this);
    searchGroup_->addButton(findAllRB_);
    searchGroup_->addButton(findSelectedRB_);

    // accept() hides the dialog without deleting it, so its records, grids and entered values last
    // until it is destroyed with its window.
    connect(buttonOk_, &QPushButton::clicked, this, &QDialog::accept);
    // activated is sent for a choice made by the user and not for setCurrentIndex. Filling the
    // list or calling selectType therefore does not rebuild the grids; the code that does so has
    // to run the setup methods itself.
    connect(typeCB_, &QComboBox::activated, this, &FindReplaceTabDialogImpl::slotTypeChanged);
    connect(favoritePB_, &QPushButton::clicked, this, &FindReplaceTabDialogImpl::slotSaveQuery);
    connect(clearFindPB_, &QPushButton::clicked, this, &FindReplaceTabDialogImpl::slotClearFindTable);
    connect(clearReplacePB_, &QPushButton::clicked, this, &FindReplaceTabDialogImpl::slotClearReplaceTable);
    connect(findPB_, &QPushButton::clicked, this, &FindReplaceTabDialogImpl::slotFind);
    connect(replacePB_, &QPushButton::clicked, this, &FindReplaceTabDialogImpl::slotReplace);
    connect(exportPB_, &QPushButton::clicked, this, &FindReplaceTabDialogImpl::slotExport);
    // currentChanged also comes from setCurrentIndex calls in code, so tabChanged runs for those
    // as well. Connecting after the tabs are added keeps it from running during construction.
    connect(tw_, &QTabWidget::currentChanged, this, &FindReplaceTabDialogImpl::tabChanged);

    // The match, change and replace states are shared with the engines and outlive a dialog, so a
    // new dialog starts by clearing what an earlier one may have left there.
    ResetMatchContext(GetMatchContext());
    resetChangeContext(GetChangeContext());
    GetReplaceState().change = nullptr;
    // Needs findTable_, whose header font is measured. The width is worked out once and then used
    // each time the find grid is built, so the label column keeps its width when the type changes.
    labelColumnWidth_ = maxFieldLabelWidth();

    // A saved find query shown here goes with its model (a new model, a load): the find grid lets
    // go of its record first. The handler is the dialog's, kept across loads (which drop the
    // handlers of the model they replace) until the dialog goes.
    changeHandler_ = RegisterChangeHandlerEx(
        ClassMatchChange,
        [](void* object, void* context, const ChangeEvent*) {
            auto* dialog = static_cast<FindReplaceTabDialogImpl*>(context);
            const LoadSave* record = static_cast<MatchChange*>(object)->matchRecord;
            // ownsMatchRecord_ being false means that the shown record belongs to a saved query.
            // Then freeFindQuery drops the grid, the query and the pointer but leaves the record
            // to its owner, which is about to delete it. Deletions of other saved queries leave
            // the grid as it is.
            if (record != nullptr && dialog->findQueryData_ != nullptr && !dialog->ownsMatchRecord_ &&
                dialog->findQueryData_->matchRecord == record)
                dialog->freeFindQuery();
        },
        this, ChangeObjAboutToBeDeleted, 0, 1, 1);
}

FindReplaceTabDialogImpl::~FindReplaceTabDialogImpl()
{
    // The handler holds a plain pointer to this dialog, so it is removed first; otherwise a later
    // deletion of a saved query would call into a destroyed object.
    UnregisterPermanentChangeHandler(changeHandler_);
    ChangeContextDestroyed(this);
    // The records go with the dialog; the engines must not keep pointing at them.
    freeExportQuery();
    freeFindQuery();
    freeReplaceQuery();
    // This comes last because freeExportQuery and freeFindQuery both read this structure. The
    // grids they clear still exist, since Qt deletes child widgets after this body has run.
    delete findQueryData_;
    delete replaceQueryData_;
}

// Returns the translated name, or a null string for a class that is not listed; NoteMemberClass
// relies on the null to filter out other classes.
QString FindReplaceTabDialogImpl::typeName(int32_t classId)
{
    for (const FindObjectType* t = FindObjectTypes; t->name != nullptr; ++t)
        if (t->classId == classId)
            return Tr(t->name);
    return QString();
}

// Goes from the shown text back to the class by comparing translated names, so the list must hold
// exactly what Tr gives for the table's names. An empty or unknown text gives -1.
int32_t FindReplaceTabDialogImpl::currentTypeClass() const
{
    const QString text = typeCB_->currentText();
    for (const FindObjectType* t = FindObjectTypes; t->name != nullptr; ++t)
        if (Tr(t->name) == text)
            return t->classId;
    return -1;
}

// Finds the widest field label in pixels over the concrete node types by building a throwaway
// record and query for each and measuring the labels. Arc and "Node (all types)" are not measured,
// since the loop starts at entry 2.
int FindReplaceTabDialogImpl::maxFieldLabelWidth()
{
    const QFontMetrics metrics(findTable_->verticalHeader()->font());
    int widest = 0;
    // The choice of field list is shared state, so it is pushed before the switch and popped at
    // the end. The continue inside the loop does not skip the pop.
    PushFieldList();
    UseMatchFieldList();
    for (const FindObjectType* t = FindObjectTypes + 2; t->name != nullptr; ++t) {
        LoadSave* record = CreateTypeRecord(t->classId);
        if (record == nullptr)
            continue;
        // Edit callbacks are held off just while the query is built and come back on straight
        // after, as in the setup methods. Leaving them off would affect the queries of other
        // windows too.
        EnableQueryEditCallbacks(false);
        QuerySingle* query = CreateQuerySingle(record, false, false, false);
        EnableQueryEditCallbacks(true);
        if (query != nullptr) {
            int32_t count = 0;
            QueryCell* cells = QueryCells(&query->base.base.base.base, &count);
            // The labels are translated in the "QObject" context, and simplified() folds line
            // breaks and repeated blanks into single blanks, so a label is measured as one line.
            for (int32_t i = 0; i < count; ++i)
                if (cells[i].field != nullptr && cells[i].field->label != nullptr)
                    widest = std::max(widest, metrics.horizontalAdvance(
                                                  QCoreApplication::translate("QObject", cells[i].field->label)
                                                      .simplified()));
            // The query goes before the record it was built on, the same order as in
            // freeFindQuery, freeReplaceQuery and freeExportQuery.
            FreeQuery(&query->base.base.base.base);
        }
        DeleteMatchChangeRecord(record, FieldListMatch);
    }
    PopFieldList();
    return widest;
}

namespace {

// The three node types whose find and replace can also use values from their attach points. For
// other classes the collect methods return false and the plain engine path is taken.
bool IsAttachClass(int32_t classId)
{
    return classId == ClassBlender || classId == ClassSeparator || classId == ClassProcess;
}

// The text the grid shows for a cell of the query; empty when the cell is not shown.
QString GridTextOf(MatrixTableWidget* grid, const QueryCell* cell)
{
    int row = 0, column = 0;
    if (grid == nullptr || !grid->findCellPosition(&row, &column, cell))
        return {};
    // Trimming makes a cell with nothing but blanks count as empty, so it adds no search
    // condition.
    return grid->cellText(row, column).trimmed();
}

// Where a find value goes, by class: attach cells (made for the query) and the one ordinary field.
char** FindSlotOf(MatchContext* context, int32_t classId, const char* label, bool attachCell)
{
    // Returns the address of the context's text pointer for a label, so the caller can fill it
    // through SetMatchContextText. A label alone is not enough: for a Blender "Commodity" counts
    // on an attach cell, while for a Separator it counts on the ordinary cell.
    const auto is = [label](const char* text) { return std::strcmp(label, text) == 0; };
    switch (classId) {
    case ClassBlender:
        if (attachCell && is("Commodity"))
            return &context->inputMask;
        if (!attachCell && is("Output Commodity"))
            return &context->outputMask;
        // For a Blender and a Separator, inputValue and outputValue hold the lower and upper parts
        // of one commodity, not an input and an output. Typing 2 in "Commodity Min Parts" and 5 in
        // "Commodity Max Parts" puts "2" in inputValue and "5" in outputValue.
        if (attachCell && is("Commodity Min Parts"))
            return &context->inputValue;
        if (attachCell && is("Commodity Max Parts"))
            return &context->outputValue;
        break;
    case ClassSeparator:
        if (!attachCell && is("Commodity"))
            return &context->inputMask;
        if (attachCell && is("Output Commodity"))
            return &context->outputMask;
        if (attachCell && is("Output Commodity Min Parts"))
            return &context->inputValue;
        if (attachCell && is("Output Commodity Max Parts"))
            return &context->outputValue;
        break;
    case ClassProcess:
        // A Process takes its values from attach cells alone; an ordinary cell with the same label
        // is left to the normal field match.
        if (!attachCell)
            break;
        if (is("Commodity"))
            return &context->inputMask;
        if (is("Output Commodity"))
            return &context->outputMask;
        // Here the pair really holds the input rate and the output rate, unlike the two cases
        // above.
        if (is("Quantity Rate"))
            return &context->inputValue;
        if (is("Output Quantity Rate"))
            return &context->outputValue;
        break;
    default:
        break;
    }
    // Null tells the collect loop that the cell takes no part in the attach-point search, and it
    // is skipped.
    return nullptr;
}

// No class is needed, as each label belongs to one slot whatever the node type. The commodity
// labels are missing, so a commodity typed in the replace grid is not handed on as an attach
// value.
char** ReplaceSlotOf(MatchContext* context, const char* label)
{
    for (const char* first : {"Commodity Min Parts", "Output Commodity Min Parts", "Quantity Rate"})
        if (std::strcmp(label, first) == 0)
            return &context->replaceInputValue;
    for (const char* second : {"Commodity Max Parts", "Output Commodity Max Parts", "Output Quantity Rate"})
        if (std::strcmp(label, second) == 0)
            return &context->replaceOutputValue;
    return nullptr;
}

} // namespace

// Copies the attach-point conditions from the grid into the match context and tells slotFind
// whether there were any. The type alone is not enough: a Process with all these cells empty gives
// false, and the find runs without the attach part.
bool FindReplaceTabDialogImpl::collectFindAttachValues()
{
    MatchContext* context = GetMatchContext();
    // Clears the old texts before the checks, so that a cell emptied since the last find, or a
    // change to another type, leaves no condition behind.
    FreeMatchQueryData(context);
    if (findQueryData_ == nullptr || findQueryData_->query == nullptr || findQueryData_->matchRecord == nullptr)
        return false;
    const int32_t classId = findQueryData_->matchRecord->classId;
    if (!IsAttachClass(classId))
        return false;
    context->attachNodeClass = static_cast<uint32_t>(classId);
    int32_t count = 0;
    QueryCell* cells = QueryCells(&findQueryData_->query->base.base.base.base, &count);
    bool taken = false;
    for (int32_t i = 0; i < count; ++i) {
        if (cells[i].field == nullptr || cells[i].field->label == nullptr)
            continue;
        // Without a slot the text stays empty and the loop moves on, so SetMatchContextText below
        // is not reached with a null slot.
        char** slot = FindSlotOf(context, classId, cells[i].field->label, IsCellFieldMadeForCell(&cells[i]));
        const QString text = slot != nullptr ? GridTextOf(findTable_, &cells[i]) : QString();
        if (text.isEmpty())
            continue;
        // The UTF-8 bytes belong to a temporary that ends with this statement, so the pointer must
        // not be kept here for later use.
        SetMatchContextText(slot, text.toUtf8().constData());
        taken = true;
    }
    return taken;
}

// The replace counterpart of collectFindAttachValues. It needs a find that left attachNodeClass
// set: slotFind sets it to 0 when the find had no attach-point values, and then there is nothing
// to replace at the attach points.
bool FindReplaceTabDialogImpl::collectReplaceAttachValues()
{
    MatchContext* context = GetMatchContext();
    ClearMatchReplaceState(context);
    if (replaceQueryData_ == nullptr || replaceQueryData_->query == nullptr ||
        replaceQueryData_->changeRecord == nullptr || !IsAttachClass(replaceQueryData_->changeRecord->classId) ||
        context->attachNodeClass < 1)
        return false;
    int32_t count = 0;
    QueryCell* cells = QueryCells(&replaceQueryData_->query->base.base.base.base, &count);
    bool taken = false;
    for (int32_t i = 0; i < count; ++i) {
        if (!IsCellFieldMadeForCell(&cells[i]) || cells[i].field->label == nullptr)
            continue;
        char** slot = ReplaceSlotOf(context, cells[i].field->label);
        const QString text = slot != nullptr ? GridTextOf(replaceTable_, &cells[i]) : QString();
        if (text.isEmpty())
            continue;
        SetMatchContextText(slot, text.toUtf8().constData());
        taken = true;
    }
    return taken;
}

// ---- Type list and scope.

void FindReplaceTabDialogImpl::fillTypeCombo()
{
    // Offers just the types the model contains. A caller has to choose an entry afterwards,
    // because clearing the list loses the earlier choice.
    typeCB_->clear();
    Root* root = CurrentModelRoot();
    if (ModelHasArc(root))
        typeCB_->addItem(Tr(FindObjectTypes[0].name));
    // Added even for an empty model, so the list has at least one entry and selectType always has
    // something to fall back on.
    typeCB_->addItem(Tr(FindObjectTypes[1].name));
    const bool map = GraphModeManager::instance()->mode == kGraphModeMap;
    for (const FindObjectType* t = FindObjectTypes + 2; t->name != nullptr; ++t) {
        // In map mode blocks are the one concrete node type offered.
        if (map && t->classId != ClassBlock)
            continue;
        if (ModelHasNodeOfClass(root, t->classId))
            typeCB_->addItem(Tr(t->name));
    }
}

// Like fillTypeCombo, but the concrete types come from a set's members. In a model with arcs, a
// set of two Process nodes and then a bucket of a Stock node gives Arc, Node (all types), Process,
// Stock. A null set leaves the general entries.
void FindReplaceTabDialogImpl::fillTypeComboFromSet(Set* set)
{
    std::vector<int32_t>& classes = SetTypeClasses();
    classes.clear();
    Root* root = CurrentModelRoot();
    if (ModelHasArc(root))
        classes.push_back(ClassArc);
    classes.push_back(ClassNode);
    if (root != nullptr && set != nullptr)
        ForEachSetMember(root->topGraph, set, NoteMemberClass, &classes);
    typeCB_->clear();
    for (int32_t classId : classes)
        typeCB_->addItem(typeName(classId));
}

void FindReplaceTabDialogImpl::setFavoriteEnabled(bool on) { favoritePB_->setEnabled(on); }

// A type that is not offered falls back to the first entry, which is Arc when the model has arcs
// and "Node (all types)" otherwise. The grids are not rebuilt here, so call this before the setup
// methods.
void FindReplaceTabDialogImpl::selectType(int32_t classId)
{
    const int index = typeCB_->findText(typeName(classId), Qt::MatchExactly);
    if (typeCB_->count() > 0)
        typeCB_->setCurrentIndex(index >= 0 ? index : 0);
    // Taken from the list and not from classId, so the label stays true when the fallback was
    // used.
    replaceTypeLabel_->setText(Tr("Replace In:") + QLatin1Char(' ') + typeCB_->currentText());
}

// Scope 0 means the selection if there is one, 1 means the selection even when it is empty, and
// other values mean the whole model. It also proposes a type that fits the selection, which needs
// the type list filled beforehand.
void FindReplaceTabDialogImpl::setSearchScope(int scope)
{
    SelectionState state;
    Root* root = CurrentModelRoot();
    if ((scope == 0 || scope == 1) && root != nullptr && root->topGraph != nullptr) {
        ForEachGraphNode(root->topGraph, NoteSelectedNode, &state);
        ForEachGraphArc(root->topGraph, NoteSelectedArc, &state);
    }
    // With nothing selected, a search in the selection could find nothing, so scope 0 turns into
    // the whole model.
    if (scope == 0 && !state.anyNode && !state.anyArc)
        scope = 2;
    if (scope == 0 || scope == 1) {
        findSelectedRB_->setChecked(true);
        // Two selected Process nodes choose Process; a Process and a Stock choose "Node (all
        // types)"; arcs alone choose Arc. A single selected node class wins even when arcs are
        // selected along with it.
        if (state.nodeClasses.size() == 1)
            selectType(state.nodeClasses.front());
        else if (state.nodeClasses.empty() && state.anyArc)
            selectType(ClassArc);
        else
            selectType(ClassNode);
        return;
    }
    findAllRB_->setChecked(true);
    selectType(ClassNode);
}

void FindReplaceTabDialogImpl::slotTypeChanged(int)
{
    const int32_t classId = currentTypeClass();
    // Choosing the type already shown keeps the values typed in the grids and the results of the
    // last find.
    if (findQueryData_ != nullptr && findQueryData_->matchRecord != nullptr &&
        findQueryData_->matchRecord->classId == classId)
        return;
    // The find grid is set up first: setupReplaceTable reads the attachNodeClass it leaves, and
    // setupExportTable returns at once without findQueryData_.
    setupFindTable(nullptr);
    setupReplaceTable();
    setupExportTable();
    replaceTypeLabel_->setText(Tr("Replace In:") + QLatin1Char(' ') + typeCB_->currentText());
    // The results belong to the former type, so the other tabs stay closed until the next find.
    setResultTabsEnabled(false, false);
    tw_->setCurrentIndex(0);
}

// Replace and Export share one switch, since both work on what a find has produced.
void FindReplaceTabDialogImpl::setResultTabsEnabled(bool results, bool others)
{
    tw_->setTabEnabled(1, results);
    tw_->setTabEnabled(2, others);
    tw_->setTabEnabled(3, others);
}

// ---- Grids.

void FindReplaceTabDialogImpl::freeFindQuery()
{
    if (findQueryData_ == nullptr)
        return;
    ClearGrid(findTable_);
    MatchContext* context = GetMatchContext();
    // The context is shared, so its pointer is cleared just when it is this dialog's data.
    if (context->query == findQueryData_)
        context->query = nullptr;
    if (findQueryData_->query != nullptr)
        FreeQuery(&findQueryData_->query->base.base.base.base);
    findQueryData_->query = nullptr;
    // A record of a saved query belongs to the model and must outlive the grid. Deleting it here
    // would leave the model's list with a dangling record.
    if (ownsMatchRecord_ && findQueryData_->matchRecord != nullptr)
        DeleteMatchChangeRecord(findQueryData_->matchRecord, FieldListMatch);
    findQueryData_->matchRecord = nullptr;
    // The flag goes back together with the record, so a second call, such as the one in the
    // destructor, has nothing left to delete. The findQueryData_ structure itself is kept for
    // reuse.
    ownsMatchRecord_ = false;
}

// Works like freeFindQuery, but the change record is always one that setupReplaceTable made, so it
// is deleted without an ownership check.
void FindReplaceTabDialogImpl::freeReplaceQuery()
{
    if (replaceQueryData_ == nullptr)
        return;
    ClearGrid(replaceTable_);
    if (GetReplaceState().change == replaceQueryData_)
        GetReplaceState().change = nullptr;
    if (replaceQueryData_->query != nullptr)
        FreeQuery(&replaceQueryData_->query->base.base.base.base);
    replaceQueryData_->query = nullptr;
    if (replaceQueryData_->changeRecord != nullptr)
        DeleteMatchChangeRecord(replaceQueryData_->changeRecord, FieldListChange);
    replaceQueryData_->changeRecord = nullptr;
}

// The export query and record live in findQueryData_ too, but freeFindQuery does not touch them,
// so they have to be freed here before the structure is deleted.
void FindReplaceTabDialogImpl::freeExportQuery()
{
    if (findQueryData_ == nullptr)
        return;
    ClearGrid(exportTable_);
    if (findQueryData_->selectQuery != nullptr)
        FreeQuery(&findQueryData_->selectQuery->base.base.base.base);
    findQueryData_->selectQuery = nullptr;
    if (findQueryData_->selectRecord != nullptr)
        DeleteMatchChangeRecord(findQueryData_->selectRecord, FieldListSelect);
    findQueryData_->selectRecord = nullptr;
}

// Shows the given record, or a fresh one with default values when it is null. A given record stays
// with its owner. The type list still decides whether the grid is built for a generic node, so the
// record's type should be chosen there beforehand.
void FindReplaceTabDialogImpl::setupFindTable(LoadSave* matchRecord)
{
    const int32_t classId = currentTypeClass();
    PushFieldList();
    UseMatchFieldList();
    if (findQueryData_ == nullptr)
        findQueryData_ = new FindQueryData();
    else
        freeFindQuery();
    if (matchRecord == nullptr) {
        matchRecord = CreateTypeRecord(classId);
        ResetRecordDefaults(matchRecord);
        // Set just for a record made here. freeFindQuery above has reset the flag, so for a record
        // passed in it stays false.
        ownsMatchRecord_ = matchRecord != nullptr;
    }
    MatchContext* context = GetMatchContext();
    context->query = findQueryData_;
    findQueryData_->matchRecord = matchRecord;
    // Attach texts typed for the former type would otherwise be matched against the new one.
    FreeMatchQueryData(context);
    // Set from the type alone at this point, so the replace grid gets attach cells for these
    // classes at first. A later find sets it again according to the values entered.
    context->attachNodeClass = matchRecord != nullptr && IsAttachClass(matchRecord->classId)
                                   ? static_cast<uint32_t>(matchRecord->classId)
                                   : 0;
    if (matchRecord != nullptr) {
        EnableQueryEditCallbacks(false);
        // The third argument asks for the attach cells: it is true here, follows the last find in
        // setupReplaceTable, and is false for the export grid.
        findQueryData_->query = CreateQuerySingle(matchRecord, false, true, false);
        EnableQueryEditCallbacks(true);
        if (findQueryData_->query != nullptr)
            FreeMultiBuckets(&findQueryData_->query->base.base.base.base);
    }
    findQueryData_->exportFile = nullptr;
    PopFieldList();
    findTable_ = FillGrid(this, findTable_, findQueryData_->query, classId == ClassNode, false, false,
                          labelColumnWidth_);
}

// Throws away the values entered in the replace grid and builds it anew. After a Process find with
// a "Quantity Rate" value the grid gets attach cells; after one without attach values it has none,
// because slotFind has set attachNodeClass to 0.
void FindReplaceTabDialogImpl::setupReplaceTable()
{
    const int32_t classId = currentTypeClass();
    PushFieldList();
    UseChangeFieldList();
    if (replaceQueryData_ == nullptr)
        replaceQueryData_ = new ReplaceQueryData();
    else
        freeReplaceQuery();
    LoadSave* record = CreateTypeRecord(classId);
    ResetRecordDefaults(record);
    replaceQueryData_->changeRecord = record;
    // freeReplaceQuery has cleared this pointer, so it is set again although the structure is the
    // same one.
    GetReplaceState().change = replaceQueryData_;
    ClearMatchReplaceState(GetMatchContext());
    if (record != nullptr) {
        // The attach-point replace cells follow the last find.
        const bool attach = GetMatchContext()->attachNodeClass >= 1;
        EnableQueryEditCallbacks(false);
        replaceQueryData_->query = CreateQuerySingle(record, false, attach, true);
        EnableQueryEditCallbacks(true);
        if (replaceQueryData_->query != nullptr)
            FreeMultiBuckets(&replaceQueryData_->query->base.base.base.base);
    }
    PopFieldList();
    replaceTable_ = FillGrid(this, replaceTable_, replaceQueryData_->query, classId == ClassNode, true, true, -1);
}

void FindReplaceTabDialogImpl::setupExportTable()
{
    if (findQueryData_ == nullptr)
        return;
    const int32_t classId = currentTypeClass();
    // The export offers the fields the find grid shows.
    FieldClassEntry* match = FieldListOfKind(FieldListMatch);
    FieldClassEntry* select = FieldListOfKind(FieldListSelect);
    for (int32_t c = 0; match != nullptr && select != nullptr && c < ClassCount; ++c) {
        const FieldTable* from = match[c].table;
        FieldTable* to = select[c].table;
        if (from == nullptr || to == nullptr)
            continue;
        // Rows are paired by position, so the match and select tables of a class must list the
        // same fields in the same order. With 12 and 10 rows, rows 0 to 9 are copied and the rest
        // keep their setting.
        for (uint32_t i = 0; i < from->count && i < to->count; ++i)
            to->rows[i].hidden = from->rows[i].hidden;
    }
    PushFieldList();
    UseSelectFieldList();
    freeExportQuery();
    LoadSave* record = CreateTypeRecord(classId);
    ResetRecordDefaults(record);
    findQueryData_->selectRecord = record;
    // Built after the hidden flags were copied, so that the query is made with the current ones.
    if (record != nullptr) {
        EnableQueryEditCallbacks(false);
        findQueryData_->selectQuery = CreateQuerySingle(record, false, false, false);
        EnableQueryEditCallbacks(true);
        if (findQueryData_->selectQuery != nullptr)
            FreeMultiBuckets(&findQueryData_->selectQuery->base.base.base.base);
    }
    PopFieldList();
    exportTable_ = FillGrid(this, exportTable_, findQueryData_->selectQuery, classId == ClassNode, false, false, -1);
    if (exportTable_->rowCount() > 0)
        exportTable_->setCurrentCell(0, 0);
}

// ---- Modes.

void FindReplaceTabDialogImpl::setMode(int mode, LoadSave* matchRecord)
{
    // All modes rebuild the three grids for the type chosen in the list; they differ in whether a
    // find has still to run. An unknown mode changes nothing.
    switch (mode) {
    case kModeFind:
        setupFindTable(matchRecord);
        setupReplaceTable();
        setupExportTable();
        setResultTabsEnabled(false, false);
        tw_->setCurrentIndex(0);
        break;
    case kModeFound:
        setupFindTable(nullptr);
        setupReplaceTable();
        setupExportTable();
        // The find has already been made by the caller, as in OpenForBuiltInFind, so the results
        // are just read and shown.
        refreshResults();
        break;
    case kModeReplaceSelected:
        setupFindTable(nullptr);
        setupReplaceTable();
        setupExportTable();
        slotFind();
        // slotFind ends in refreshResults, which opens the Results tab and sets replaceFoundSet_
        // to true. These steps must follow it to override both. With no result the dialog stays on
        // the Results tab and Replace stays disabled.
        if (resultCount_ > 0) {
            tw_->setCurrentIndex(2);
            replaceFoundSet_ = false;
            replaceScopeLabel_->setText(Tr("Replace Selected Items"));
        }
        break;
    default:
        break;
    }
}

void FindReplaceTabDialogImpl::showMode(int mode, LoadSave* matchRecord)
{
    setMode(mode, matchRecord);
    show();
    raise();
}

// Shows a given query and runs it at once. The Find tab is set first, but slotFind then moves on
// to Results, so the dialog appears with the outcome.
void FindReplaceTabDialogImpl::showForQuery(LoadSave* matchRecord)
{
    setupFindTable(matchRecord);
    setupReplaceTable();
    setupExportTable();
    setResultTabsEnabled(false, false);
    tw_->setCurrentIndex(0);
    slotFind();
    show();
    raise();
}

void FindReplaceTabDialogImpl::tabChanged(int index)
{
    // Coming back to Find reads the values from the record again and keeps them, while opening
    // Replace starts with an empty template that fits the last find.
    if (index == 0 && findQueryData_ != nullptr) {
        PushFieldList();
        UseMatchFieldList();
        RefreshGridFromQuery(findTable_, findQueryData_->query);
        PopFieldList();
    } else if (index == 2) {
        setupReplaceTable();
    }
}

// ---- Find, results and replace.

void FindReplaceTabDialogImpl::slotFind()
{
    LogPrintf("SlotFind called");
    {
        BusyCursor busy;
        // An editor still open holds text that has not reached the cell. Its edit has to end
        // before collectFindAttachValues reads the grid texts, or the last entry would be missed.
        findTable_->endCurrentEdit();
        FinishQueryWindowEdit(findTable_);
        const bool attach = collectFindAttachValues();
        MatchContext* context = GetMatchContext();
        context->query = findQueryData_;
        // attach is true just when collectFindAttachValues found both findQueryData_ and its
        // record, so reading through the pointer is covered by that test. Without attach values
        // the 0 also tells later replaces to leave the attach points out.
        context->attachNodeClass =
            attach && findQueryData_->matchRecord != nullptr ? static_cast<uint32_t>(findQueryData_->matchRecord->classId) : 0;
        if (findQueryData_ != nullptr && findQueryData_->query != nullptr) {
            // The two choices give four engine calls. "Current" with "Model", for example, goes to
            // ApplyMatchCurrentPeriodCB.
            const bool current = currentPeriodRB_->isChecked();
            const bool selected = findSelectedRB_->isChecked();
            if (!current && !selected)
                ApplyMatchCB(context, this, findQueryData_, attach);
            else if (!current)
                ApplyMatchSelectedCB(context, this, findQueryData_, attach);
            else if (!selected)
                ApplyMatchCurrentPeriodCB(context, this, findQueryData_, attach);
            else
                ApplyMatchSelectedPeriodCB(context, this, findQueryData_, attach);
            // The engine leaves the window steps to its caller: the calculator follows a find over
            // the selection, the display shows the new selection.
            Root* root = CurrentModelRoot();
            Set* found = FoundSetOfModel();
            if (selected && found != nullptr && root != nullptr)
                UpdateSetCalcDialog(found, FindSelectedSet(root, MaskSet), 1);
            RepaintDisplay();
            RefreshSetUIDialog();
            RefreshSetBrowserIfShown(found);
        }
    }
    // Outside the block above, so the cursor of the find is restored before refreshResults sets
    // its own.
    refreshResults();
    LogPrintf("SlotFind finished");
}

// Fills the shared row list from the found set, shows it in the Results tab, and leaves the number
// of rows in resultCount_, which refreshResults and setMode use to decide on the Replace tab.
void FindReplaceTabDialogImpl::updateResultTab()
{
    Set* found = FoundSetOfModel();
    resultCount_ = 0;
    LogPrintf("updateResultTab: calling UpdateSetElementList");
    UpdateSetElementList(found);
    LogPrintf("updateResultTab: done calling UpdateSetElementList");
    SetElementRows& rows = GetSetBrowserRows();
    sb_->fillTree(rows, found);
    const int count = static_cast<int>(rows.size());
    if (count == 0)
        resultsLabel_->setText(Tr("No Result Found"));
    else if (count == 1)
        resultsLabel_->setText(Tr("1 Result Found"));
    else
        resultsLabel_->setText(Tr("%1 Results Found").arg(count));
    // The count must be taken before the rows are cleared below, as the list is shared and does
    // not keep its contents after this method.
    resultCount_ = count;
    LogPrintf("updateResultTab: Clean up match item vector to save stack space for replace");
    rows.clear();
    // The fill went to an open set browser too, and took its nodes and arcs: one that browses
    // another set shows that set's rows again.
    if (IsSetBrowserVisible() && ShownBrowserSet() != found)
        RefreshSetBrowserImpl();
}

void FindReplaceTabDialogImpl::refreshResults()
{
    BusyCursor busy;
    if (replaceQueryData_ != nullptr) {
        PushFieldList();
        UseChangeFieldList();
        RefreshGridFromQuery(replaceTable_, replaceQueryData_->query);
        PopFieldList();
    }
    updateResultTab();
    // With no hits the Results tab still opens to say so, but Replace and Export stay closed
    // because they would have nothing to work on.
    setResultTabsEnabled(true, resultCount_ >= 1);
    tw_->setCurrentIndex(1);
    // A replace now works on the found set. setMode turns this off again for the replace-selected
    // mode, after its find.
    replaceFoundSet_ = true;
    replaceScopeLabel_->setText(Tr("Replace Found Items"));
}

void FindReplaceTabDialogImpl::slotReplace()
{
    LogPrintf("slotReplace called");
    {
        BusyCursor busy;
        replaceTable_->endCurrentEdit();
        FinishQueryWindowEdit(replaceTable_);
        // The results window lists this replace only: its lists run in parallel entry by entry.
        resetChangeContext(GetChangeContext());
        MatchContext* context = GetMatchContext();
        // The values are collected just when the last find used attach points; otherwise the
        // method is not called and attach is false.
        const bool attach = context->attachNodeClass >= 1 && collectReplaceAttachValues();
        GetReplaceState().change = replaceQueryData_;
        Root* root = CurrentModelRoot();
        const bool current = currentPeriodRB_->isChecked();
        const bool selected = findSelectedRB_->isChecked();
        // With attach-point values the summary waits for the attach-point replace.
        const bool epilog = !attach;
        // For a found set the scope buttons play no part, because the find has already applied
        // them. Otherwise they decide: "All" with "Selected" runs SelectAllBuckets and then
        // ApplyToSelectedCB.
        if (replaceFoundSet_) {
            ApplyToMatchSetCB(replaceQueryData_, epilog);
        } else if (!current) {
            // The selection is widened to the buckets before the engine runs, and so the replace
            // changes what is selected in the model.
            if (root != nullptr)
                SelectAllBuckets(root);
            if (selected)
                ApplyToSelectedCB(replaceQueryData_, epilog);
            else
                ApplyToAllBucketsCB(replaceQueryData_, epilog);
        } else if (selected) {
            if (root != nullptr)
                SelectCurrentPeriodObjects(root);
            ApplyToSelectedCB(replaceQueryData_, epilog);
        } else {
            ApplyToAllCB(replaceQueryData_, epilog);
        }
        if (attach) {
            // Says so when no link value changed; a failing change text has shown its window and
            // the summary still tells what was changed.
            ApplyToMatchAttachPointsCB(context);
            LogPrintf("ApplyToMatchAttachPoints: ChangeEpilog called");
            // The argument is true just when the replace covered the whole model and neither the
            // found set nor the selection.
            ChangeEpilog(!replaceFoundSet_ && !selected);
            LogPrintf("ApplyToMatchAttachPoints: ChangeEpilog finished");
        }
        RepaintDisplay();
        RefreshSetUIDialog();
        RefreshSetBrowserIfShown(FoundSetOfModel());
    }
    LogPrintf("slotReplace finished");
}

void FindReplaceTabDialogImpl::slotClearFindTable()
{
    if (findQueryData_ == nullptr)
        return;
    FreeMatchQueryData(GetMatchContext());
    // Ended before the reset, so that text in an open editor cannot be written over the fresh
    // defaults.
    findTable_->endCurrentEdit();
    PushFieldList();
    UseMatchFieldList();
    // The record is reset in place, so the query and the grid stay valid and their cells just need
    // refreshing.
    ResetRecordDefaults(findQueryData_->matchRecord);
    RefreshGridFromQuery(findTable_, findQueryData_->query);
    PopFieldList();
}

void FindReplaceTabDialogImpl::slotClearReplaceTable()
{
    if (replaceQueryData_ == nullptr)
        return;
    replaceTable_->endCurrentEdit();
    // The attach-point texts are kept in the match context and not in the record, so resetting the
    // record alone would leave them behind.
    ClearMatchReplaceState(GetMatchContext());
    PushFieldList();
    UseChangeFieldList();
    ResetRecordDefaults(replaceQueryData_->changeRecord);
    RefreshGridFromQuery(replaceTable_, replaceQueryData_->query);
    PopFieldList();
}

// ---- Export and favourites.

void FindReplaceTabDialogImpl::slotExport()
{
    exportTable_->endCurrentEdit();
    const QString defaultFile = QString::fromStdString(GetFindExpPath());
    // Qt's own overwrite question is turned off because the code below asks one; otherwise the
    // user would be asked twice. An empty name means the file dialog was cancelled.
    const QString file = QFileDialog::getSaveFileName(this, Tr("Export As"), defaultFile, QString(), nullptr,
                                                      QFileDialog::DontConfirmOverwrite);
    if (file.isEmpty())
        return;
    if (QFileInfo::exists(file) && AskReplaceExistingFile(file) != QMessageBox::Yes)
        return;
    PrintFindResults(GetMatchContext(), file.toLocal8Bit().constData());
}

void FindReplaceTabDialogImpl::slotSaveQuery()
{
    Root* root = CurrentModelRoot();
    if (root == nullptr || findQueryData_ == nullptr || findQueryData_->matchRecord == nullptr)
        return;
    // Keeps a second click from adding the same query again; setFavoriteEnabled turns the button
    // on when the dialog is next opened for a find.
    favoritePB_->setEnabled(false);
    findTable_->endCurrentEdit();
    PushFieldList();
    UseMatchFieldList();
    // The saved query gets its own copy, so the dialog can go on changing or deleting its record
    // without touching the favourite.
    LoadSave* copy = CopyMatchChangeRecord(findQueryData_->matchRecord);
    PopFieldList();
    char* name = MakeUniqueFindQueryName(root->matchFirst);
    MatchChange* query = CreateMatchChangeFromRecord(name, currentTypeClass(), copy);
    delete[] name;
    if (query == nullptr)
        return;
    MatchChange* first = root->matchFirst;
    // Puts the new query at the head of the model's doubly linked list. With A and B present the
    // list becomes new, A, B and matchLast stays B; with an empty list the new query becomes both
    // first and last.
    query->base.next = Obj(first);
    query->base.prev = nullptr;
    if (first != nullptr)
        first->base.prev = Obj(query);
    else
        root->matchLast = query;
    root->matchFirst = query;
    SetModelModified(true);
}

// ---- The main window's entries.

FindReplaceTabDialogImpl* findReplaceDialog(QORBQtMainWindow* window, bool create)
{
    // There is at most one dialog at a time. Without a window, or with create false, the result
    // may be null, so such callers have to check it.
    if (g_dialog.isNull() && create && window != nullptr)
        g_dialog = new FindReplaceTabDialogImpl(window, nullptr, false, Qt::Dialog);
    return g_dialog.data();
}

FindReplaceTabDialogImpl* ExistingFindReplaceDialog() { return g_dialog.data(); }

void HideFindReplaceDialog()
{
    if (!g_dialog.isNull())
        g_dialog->hide();
}

void RefreshFindReplaceDialogIfVisible()
{
    // A hidden dialog is left alone, since refreshResults would fill its grids and switch its tab
    // for nobody to see.
    if (!g_dialog.isNull() && g_dialog->isVisible())
        g_dialog->refreshResults();
}

namespace {

// The order is needed: the type list is filled before setSearchScope chooses from it, and both
// come before showMode, whose setup methods read the chosen type.
void OpenForFind(QORBQtMainWindow* window, int mode, bool favorite)
{
    FindReplaceTabDialogImpl* dialog = findReplaceDialog(window);
    dialog->fillTypeCombo();
    dialog->setFavoriteEnabled(favorite);
    dialog->setSearchScope(0);
    dialog->showMode(mode);
}

void OpenForBuiltInFind(QORBQtMainWindow* window, void (*find)(MatchContext*))
{
    {
        BusyCursor busy;
        // The find runs first because kModeFound does no search of its own. The block ends the
        // busy cursor before the dialog opens, and favourites are off because the grid holds no
        // query of the user's.
        find(GetMatchContext());
        RepaintDisplay();
    }
    OpenForFind(window, FindReplaceTabDialogImpl::kModeFound, false);
}

} // namespace

void RegisterFindReplace()
{
    // A unit chosen in the replace grid locks the template's other cells.
    GridTemplateHooks().replaceTemplate = []() -> LoadSave* {
        // Uses the existing dialog and never creates one, since the hook may be called while other
        // grids are edited. Null means that there is no replace template to lock.
        FindReplaceTabDialogImpl* dialog = ExistingFindReplaceDialog();
        ReplaceQueryData* replace = dialog != nullptr ? dialog->replaceQuery() : nullptr;
        return replace != nullptr && replace->query != nullptr ? &replace->query->base.base.base.base : nullptr;
    };
    using W = QORBQtMainWindow;
    SetWindowSlotBody(&W::slotFind, [](W* w, QAction*) { OpenForFind(w, FindReplaceTabDialogImpl::kModeFind, true); });
    SetWindowSlotBody(&W::slotReplace, [](W* w, QAction*) {
        OpenForFind(w, FindReplaceTabDialogImpl::kModeReplaceSelected, true);
    });
    SetWindowSlotBody(&W::slotMatchFixed, [](W* w, QAction*) { OpenForBuiltInFind(w, FindFixedObjects); });
    SetWindowSlotBody(&W::slotMatchInfinite, [](W* w, QAction*) { OpenForBuiltInFind(w, FindInfiniteObjects); });
}
