// The main window's selection commands offscreen on the example model: the connection check with
// its message and "-Found" set, paths and adjacent nodes, blocks selected after the block pass,
// lonely nodes, column alignment (by position and by name), the Transform Nodes entry data and the
// node-type entries, and the period markers of "Changed By Last Solve".
#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/scriptcommands.h"
#include "console/scriptids.h"
#include "display/gdisplay.h"
#include "kernel/classids.h"
#include "kernel/computed.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "kernel/selection.h"
#include "kernel/sets.h"
#include "kernel/subgraph.h"
#include "kernel/walkers.h"
#include "gui_test_support.h"
#include "shell/gui/buttonlist.h"
#include "shell/gui/guistart.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/messagebox.h"
#include "shell/gui/tests/qtest_group.h"
#include "shell/gui/transformpair.h"
#include "shell/gui/windowcommands.h"
#include "shell/options.h"
#include "solver/baseline.h"
#include "solver/solution.h"
#include "symfile/symimport.h"
#include "kernel/fields.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTabBar>

#include <functional>

namespace {

using guitest::Run;

using guitest::RunGui;

// Holds the box texts in the order they came up. init() and Open() empty it, so a comparison with
// a one-element list also proves that a single message box appeared.
QStringList g_pickTexts;
// Takes the place of a modal loop once initTestCase() installs it: it notes the text and returns
// without showing or clicking the box, so no test waits for a user.
void PickAnswer(QDialog* dialog)
{
    // The two box classes keep their text in different places, a label of the box's own or
    // QMessageBox::text(). A dialog of another class adds nothing to the list.
    if (auto* box = qobject_cast<TAVMessageBox*>(dialog))
        g_pickTexts << box->textLabel()->text();
    else if (auto* box = qobject_cast<QMessageBox*>(dialog))
        g_pickTexts << box->text();
}

// Set this before the command that asks for a file. PickChoose ignores the request and gives the
// same answer until it is changed.
FileDialogAnswer g_pickChoice;
FileDialogAnswer PickChoose(QWidget*, const FileDialogRequest&) { return g_pickChoice; }

// Loads through the window's slot, so the window's own load steps run as well. Look nodes up by
// name after this call, since the names then resolve in the newly loaded model.
void Open(QORBQtMainWindow* window, const QString& path)
{
    g_pickChoice = FileDialogAnswer{path, QStringLiteral("*.sym")};
    window->slotLoadSym();
    // Boxes shown by the load itself are dropped here, so a test counts what its own commands say.
    g_pickTexts.clear();
}

// A cast from void* changes no address, so this is valid for objects that begin with a LoadSave
// header.
LoadSave* Hdr(void* object) { return static_cast<LoadSave*>(object); }
// Reads the root anew on each call, so it follows a load.
Graph* PickTop() { return CurrentModelRoot()->topGraph; }
// Searches from the top graph. The block test looks in yard->graph instead for a node that was put
// into a block.
Node* PickNodeNamed(const char* name) { return FindNodeByName(PickTop(), name, nullptr); }
// Relies on the Element part standing at the very start of the object, for nodes, arcs, blocks and
// buckets alike.
bool Sel(void* object) { return (static_cast<Element*>(object)->flags & ObjFlagSelected) != 0; }

// The direction counts: it walks the arcs leaving "from" and gives the first one that ends at
// "to", or null when there is none.
Arc* ArcBetween(Node* from, Node* to)
{
    for (Arc* a = from->outFirst; a; a = a->outNext)
        if (a->toLink && a->toLink->node == to)
            return a;
    return nullptr;
}

// Writes into the arc's current bucket, so the flow changes for the current period and the other
// periods keep theirs.
void SetFlow(Arc* arc, double flow) { reinterpret_cast<ArcBkt*>(arc->currentBucket)->flow = flow; }

// Selected nodes and arcs of the top graph, by name ("from>to" for arcs).
QStringList SelectedNames()
{
    QStringList names;
    for (Node* n = PickTop()->firstNode; n; n = reinterpret_cast<Node*>(n->base.base.next))
        if (Sel(n))
            names << QString::fromUtf8(n->name);
    for (Arc* a = PickTop()->firstArc; a; a = reinterpret_cast<Arc*>(a->base.base.next))
        if (Sel(a))
            names << QStringLiteral("%1>%2").arg(QString::fromUtf8(a->fromLink->node->name), QString::fromUtf8(a->toLink->node->name));
    // Sorting makes the result independent of the order of the model's lists. A node comes right
    // before the arcs that start with its name: "Blast Furnace", then "Blast Furnace>Depot".
    names.sort();
    return names;
}

// Takes node names, not arcs, and each must exist in the top graph because the lookup result is
// used without a check.
void SelectOnly(QORBQtMainWindow* w, std::initializer_list<const char*> names)
{
    w->slotUnselect();
    for (const char* name : names)
        SelectObject(&PickNodeNamed(name)->base);
}

// The appended lines are read after the example's, so they can build on its nodes. A QVERIFY that
// fails here records the failure and leaves this helper, while the caller runs on.
void WriteModel(const QString& path, const QByteArray& extra)
{
    QFile in(QStringLiteral(TAV_TESTDATA_DIR "/example.sym"));
    QVERIFY(in.open(QIODevice::ReadOnly));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(in.readAll());
    out.write(extra);
}

} // namespace

// Each test hands its body to RunGui, which calls it with the main window. The model, the graph
// mode and the dialog runners are shared by the whole process, so a test first opens the model it
// needs and resets the modified mark before it ends.
class GuiSelectTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test calls this before each test function, initTestCase() once before the first.
    void init();
    void connectionCheck();
    void pathsAndAdjacentNodes();
    void blockHoldingASelectedNodeIsSelected();
    void columnAlignment();
    void transformEntriesAndNodeTypeEntries();
    void changedByLastSolveMarksItsPeriodsOnly();
    void importedAndChangedFromBaseline();
    // Opens no file: it works on the example model, which is current from initTestCase() or from
    // the test before it.
    void baselineEntriesMarkTheModelModified();

private:
    // The log and the written models live here, and the directory goes away with the test object.
    QTemporaryDir dir_;
    QString example_;
    QString orphan_;
    QString stocks_;
};

void GuiSelectTest::initTestCase()
{
    QVERIFY(dir_.isValid());
    // The environment is set before the options are parsed and the shell is registered, so paths
    // derived from it lead into the temporary directory.
    qputenv("HOME", dir_.path().toUtf8());
    qputenv("QORBHOME", (dir_.path() + "/inst").toUtf8());
    qputenv("TAV_NO_PANIC_SAVE", "1");
    QDir::setCurrent(dir_.path());
    // The argument list points into this array, so it must stay alive until the options are
    // parsed.
    const QByteArray log = (dir_.path() + "/tav.log").toUtf8();
    char a0[] = "tav_ui", a1[] = "-log";
    char* argv[] = {a0, a1, const_cast<char*>(log.constData()), nullptr};
    // Counts the program name, the option and its value, but not the closing null.
    int argc = 3;
    ParseCommandLineOptions(&argc, argv);
    RegisterGuiShell();
    example_ = QDir::cleanPath(QStringLiteral(TAV_TESTDATA_DIR "/example.sym"));
    orphan_ = dir_.path() + "/orphan.sym";
    WriteModel(orphan_, "addnode <type> \"Demand\" <name> \"Orphan\" <x> 650 <y> 300\n");
    stocks_ = dir_.path() + "/stocks.sym";
    WriteModel(stocks_, "addnode <type> \"Stock\" <name> \"S1\" <x> 300 <y> 300\n"
                        "addnode <type> \"Stock\" <name> \"S2\" <x> 400 <y> 300\n");
    QCOMPARE(Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/example.sym"}), 1);
    Run(script::kReturnFromUi, {"returnfromui", "y"});
    Run(script::kCopyright, {"copyright", "n"});
    // Both runners must be in place before the first window opens, because a real modal box or
    // file dialog would block the run.
    SetDialogRunner(PickAnswer);
    SetFileDialogRunner(PickChoose);
}

void GuiSelectTest::init()
{
    g_pickTexts.clear();
    // The mode belongs to a singleton and outlives a window, so a test could otherwise start in
    // the mode the one before it left.
    GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
}

void GuiSelectTest::connectionCheck()
{
    RunGui([this](QORBQtMainWindow* w) {
        // A correctly connected model: the information box, the selection cleared, no "-Found".
        Open(w, example_);
        // Something is selected beforehand so that the empty selection further down proves the
        // command cleared it.
        SelectOnly(w, {"Depot"});
        w->slotToolsValidateAllMenu();
        QCOMPARE(g_pickTexts, QStringList{QStringLiteral("All nodes are connected correctly.")});
        QVERIFY(SelectedNames().isEmpty());
        QCOMPARE(FindSetByName(CurrentModelRoot(), "-Found", AnySetKind), nullptr);
        g_pickTexts.clear();
        SelectOnly(w, {"Depot", "Customer"});
        w->slotToolsValidateSelectedMenu();
        QCOMPARE(g_pickTexts, QStringList{QStringLiteral("Selected nodes are connected correctly.")});
        // The check of a selection must not leave a set of this name behind in the model.
        QCOMPARE(FindSetByName(CurrentModelRoot(), "__tmpSetName__", AnySetKind), nullptr);

        // A Demand without an arc: the critical box, and "-Found" holds it alone.
        Open(w, orphan_);
        Node* orphan = PickNodeNamed("Orphan");
        QVERIFY(orphan);
        w->slotToolsValidateAllMenu();
        QCOMPARE(g_pickTexts, QStringList{QStringLiteral("Incorrectly connected nodes. Check the -Found User set.")});
        QCOMPARE(SelectedNames(), QStringList{QStringLiteral("Orphan")});
        Set* found = FindSetByName(CurrentModelRoot(), "-Found", AnySetKind);
        QVERIFY(found);
        // The set is asked for the node's current bucket, not for the node itself.
        QVERIFY(SetContains(found, reinterpret_cast<LoadSave*>(orphan->currentBucket)));
        QVERIFY(!SetContains(found, reinterpret_cast<LoadSave*>(PickNodeNamed("Depot")->currentBucket)));

        // Lonely: the node without a shown arc joins the selection, the others stay as they are.
        SelectOnly(w, {"Depot"});
        w->slotSelectIsolatedNodes();
        QCOMPARE(SelectedNames(), (QStringList{QStringLiteral("Depot"), QStringLiteral("Orphan")}));
    });
}

void GuiSelectTest::pathsAndAdjacentNodes()
{
    RunGui([this](QORBQtMainWindow* w) {
        Open(w, example_);
        Node* mine = PickNodeNamed("Ore Mine");
        Node* furnace = PickNodeNamed("Blast Furnace");
        Node* depot = PickNodeNamed("Depot");
        Node* customer = PickNodeNamed("Customer");
        // Any flow above zero would do. The values are written by hand, so the test needs no
        // solve.
        for (Arc* a = PickTop()->firstArc; a; a = reinterpret_cast<Arc*>(a->base.base.next))
            SetFlow(a, 5.0);
        // Written in the sorted order that SelectedNames() gives. "Coke Plant" is absent, as no
        // path leads to it from the mine, although the walk back from "Customer" reaches it.
        const QStringList downstream{QStringLiteral("Blast Furnace"), QStringLiteral("Blast Furnace>Depot"),
                                     QStringLiteral("Customer"), QStringLiteral("Depot"), QStringLiteral("Depot>Customer"),
                                     QStringLiteral("Ore Mine"), QStringLiteral("Ore Mine>Blast Furnace")};
        SelectOnly(w, {"Ore Mine"});
        w->slotPathsFromNode();
        QCOMPARE(SelectedNames(), downstream);

        // No flow from the furnace to the depot in the current period: the used paths stop there.
        SetFlow(ArcBetween(furnace, depot), 0.0);
        SelectOnly(w, {"Ore Mine"});
        // The mine's arc still carries 5 and is followed. The furnace's arc carries 0, so the walk
        // ends there, and "Depot>Customer" is not reached although it carries 5 too.
        w->slotUsedPathsFromNode();
        QCOMPARE(SelectedNames(), (QStringList{QStringLiteral("Blast Furnace"), QStringLiteral("Ore Mine"),
                                               QStringLiteral("Ore Mine>Blast Furnace")}));
        SelectOnly(w, {"Customer"});
        // This command does not look at flow: it gets from "Customer" back to the mine across the
        // furnace-to-depot arc that carries 0.
        w->slotPathsToNode();
        QVERIFY(Sel(mine) && Sel(PickNodeNamed("Coke Plant")) && Sel(ArcBetween(depot, customer)));

        // Adjacent: one step, no arc.
        SelectOnly(w, {"Ore Mine"});
        w->slotAdjacentAllNodesFrom();
        QCOMPARE(SelectedNames(), (QStringList{QStringLiteral("Blast Furnace"), QStringLiteral("Ore Mine")}));
        SelectOnly(w, {"Depot"});
        // The one arc into "Depot" has no flow, so nothing joins the selection, and the next
        // command starts from the same single node.
        w->slotAdjacentUsedNodesTo();
        QCOMPARE(SelectedNames(), QStringList{QStringLiteral("Depot")});
        w->slotAdjacentAllNodesTo();
        QCOMPARE(SelectedNames(), (QStringList{QStringLiteral("Blast Furnace"), QStringLiteral("Depot")}));

        // Mark, then Unselect and Unmark: nothing selected or marked.
        w->slotMark();
        QVERIFY(SelectedNames().isEmpty());
        QVERIFY(depot->base.flags & ObjFlagMarked);
        w->slotUnmarkUnselect();
        QVERIFY(SelectedNames().isEmpty());
        QVERIFY(!(depot->base.flags & ObjFlagMarked));

        // Going to the flow view clears the selection.
        SelectOnly(w, {"Depot"});
        w->slotSetFlowMode();
        QVERIFY(SelectedNames().isEmpty());
    });
}

void GuiSelectTest::blockHoldingASelectedNodeIsSelected()
{
    RunGui([this](QORBQtMainWindow* w) {
        Open(w, example_);
        SelectOnly(w, {"Depot", "Customer"});
        // Blocks the two nodes selected just before. From here on "Customer" is found in the
        // block's own graph.
        Block* yard = GdBlockNodes(DisplayWidget(), PickTop(), "Yard", nullptr, 1);
        QVERIFY(yard);
        w->slotUnselect();
        QVERIFY(!Sel(yard));
        Node* customer = FindNodeByName(yard->graph, "Customer", nullptr);
        QVERIFY(customer);
        SelectObject(&customer->base);
        // SelectObject flags the node alone. This pass carries the selection up to the block and
        // to the block's current bucket.
        SyncSelectionToBlocks(CurrentModelRoot());
        QVERIFY(Sel(yard));
        QVERIFY(Sel(yard->base.currentBucket));
    });
}

void GuiSelectTest::columnAlignment()
{
    RunGui([this](QORBQtMainWindow* w) {
        Open(w, example_);
        Node* mine = PickNodeNamed("Ore Mine");
        Node* coke = PickNodeNamed("Coke Plant");
        Node* depot = PickNodeNamed("Depot");
        mine->x = 40, mine->y = 300;
        coke->x = 11, coke->y = 10;
        depot->x = 301, depot->y = 50;
        SelectOnly(w, {"Ore Mine", "Coke Plant", "Depot"});
        w->slotAlignColumn();
        // The order by height is 10, 50, 300. The two ends stay and the middle node moves halfway
        // between them, to 155.
        QCOMPARE(QList<int>({coke->y, depot->y, mine->y}), QList<int>({10, 155, 300}));
        // The halves are cut to integers one by one: 301 / 2 + 11 / 2 is 150 + 5 = 155, while half
        // of the sum 312 would be 156.
        for (Node* n : {mine, coke, depot})
            QCOMPARE(n->x, 301 / 2 + 11 / 2);
        // The positions are the model's: an exit asks before it drops them.
        QVERIFY(IsDocumentModified());
        // Cleared so that the next check of the mark speaks for the sorted command alone.
        SetDocumentModified(false);

        // By name, byte by byte: "B2" before "Depot" before "a1", whatever the positions.
        QVERIFY(RenameNode(mine, "a1"));
        QVERIFY(RenameNode(coke, "B2"));
        // The heights are swapped against the names, so aligning by position would give the
        // opposite order.
        mine->y = 10;
        coke->y = 300;
        w->slotAlignColumnSorted();
        QCOMPARE(QList<int>({coke->y, depot->y, mine->y}), QList<int>({10, 155, 300}));
        QVERIFY(IsDocumentModified());
        // One node: nothing moves, nothing is marked.
        SelectOnly(w, {"Depot"});
        depot->x = 7;
        SetDocumentModified(false);
        w->slotAlignRow();
        QCOMPARE(depot->x, 7);
        QVERIFY(!IsDocumentModified());
    });
}

void GuiSelectTest::transformEntriesAndNodeTypeEntries()
{
    RunGui([this](QORBQtMainWindow* w) {
        Open(w, stocks_);
        QAction entry(QStringLiteral("To S&upply"), w);
        // The entry carries its class pair as data, which the slot reads from the action that sent
        // the signal. That is why it has to be connected and triggered.
        entry.setData(QVariant::fromValue(TransformPair{ClassStock, ClassSupply}));
        connect(&entry, &QAction::triggered, w, &QORBQtMainWindow::slotEditTransformMenu);

        // Called directly (no entry sent it): nothing.
        SelectOnly(w, {"S1", "Customer"});
        w->slotEditTransformMenu();
        QCOMPARE(Hdr(PickNodeNamed("S1"))->classId, int32_t(ClassStock));

        // Two conditions must meet, being selected and being of the pair's first class. "Customer"
        // is selected but a Demand, and "S2" is a Stock but not selected, so both keep their
        // class.
        entry.trigger();
        QCOMPARE(Hdr(PickNodeNamed("S1"))->classId, int32_t(ClassSupply));
        QCOMPARE(Hdr(PickNodeNamed("Customer"))->classId, int32_t(ClassDemand));
        QVERIFY(Sel(PickNodeNamed("Customer")));
        QCOMPARE(Hdr(PickNodeNamed("S2"))->classId, int32_t(ClassStock));
        QVERIFY(IsDocumentModified());
        // The same entry a second time carries the same pair.
        const TransformPair pair = entry.data().value<TransformPair>();
        QCOMPARE(pair.fromClass, int32_t(ClassStock));
        QCOMPARE(pair.toClass, int32_t(ClassSupply));
        SelectOnly(w, {"S2"});
        entry.trigger();
        QCOMPARE(Hdr(PickNodeNamed("S2"))->classId, int32_t(ClassSupply));

        // Node-type entries: the class id of the entry; "All" (0) selects every node.
        QAction supply(QStringLiteral("Supply"), w);
        supply.setData(int(ClassSupply));
        connect(&supply, &QAction::triggered, w, &QORBQtMainWindow::slotEditSelectNodesMenu);
        w->slotUnselect();
        supply.trigger();
        // Two nodes come from the example, and "S1" and "S2" are here because the entry above
        // turned them into Supply nodes.
        QCOMPARE(SelectedNames(), (QStringList{QStringLiteral("Coke Plant"), QStringLiteral("Ore Mine"),
                                               QStringLiteral("S1"), QStringLiteral("S2")}));
        QAction all(QStringLiteral("&All"), w);
        all.setData(0);
        // This entry is connected to the unselect slot, so the same id 0 clears the selection
        // here.
        connect(&all, &QAction::triggered, w, &QORBQtMainWindow::slotEditUnselectNodesMenu);
        all.trigger();
        QVERIFY(SelectedNames().isEmpty());
        w->slotEditSelectNodesMenu(); // not from an action: nothing
        QVERIFY(SelectedNames().isEmpty());
        SetDocumentModified(false);
    });
}

void GuiSelectTest::changedByLastSolveMarksItsPeriodsOnly()
{
    RunGui([this](QORBQtMainWindow* w) {
        Open(w, example_);
        Root* root = CurrentModelRoot();
        Period* week1 = root->firstPeriod;
        auto* week2 = reinterpret_cast<Period*>(week1->base.base.base.next);
        auto* week3 = reinterpret_cast<Period*>(week2->base.base.base.next);
        week1->base.base.flags |= 0x4; // a marker of an earlier solve
        Node* depot = PickNodeNamed("Depot");
        // The second bucket in the node's list stands for the second period, whose marker and tab
        // icon are checked below.
        auto* second = reinterpret_cast<Bucket*>(depot->firstBucket->base.base.next);
        second->base.flags |= ObjFlagChangedBySolve;
        w->slotSelectChanged();
        QVERIFY(Sel(second));
        QVERIFY(!Sel(depot)); // the current period holds no change
        // The stale marker goes: the command works the markers out afresh rather than adding to
        // those it finds.
        QCOMPARE(week1->base.base.flags & 0x4, 0u);
        QCOMPARE(week2->base.base.flags & 0x4, 0x4u);
        QCOMPARE(week3->base.base.flags & 0x4, 0u);
        QVERIFY(w->periodTabBar->tabIcon(0).isNull());
        QVERIFY(!w->periodTabBar->tabIcon(1).isNull());
        SetDocumentModified(false);
    });
}

void GuiSelectTest::importedAndChangedFromBaseline()
{
    RunGui([this](QORBQtMainWindow* w) {
        Open(w, example_);
        Root* root = CurrentModelRoot();
        Node* mine = PickNodeNamed("Ore Mine");
        Node* depot = PickNodeNamed("Depot");
        // The index counts from zero, so 2 is the bucket of the third period.
        Bucket* mineWeek3 = OwnerBucketAt(Hdr(mine), 2);
        // Imported: exactly the buckets with the import mark.
        ForEachBucketWithFlags(
            PickTop(), 0,
            [](void*, void* b) {
                // Marks already present are wiped first, so that the two set below are the only
                // ones.
                static_cast<Element*>(b)->flags &= ~kImportMark;
                return 0;
            },
            nullptr);
        mineWeek3->base.flags |= kImportMark;
        depot->currentBucket->base.flags |= kImportMark;
        SelectOnly(w, {"Customer"});
        w->slotSelectImported();
        // A node is selected through its current bucket. The mine's marked bucket lies in the
        // third period, so that bucket is selected but the mine is not.
        QCOMPARE(SelectedNames(), QStringList{QStringLiteral("Depot")});
        QVERIFY(Sel(mineWeek3));
        QVERIFY(!Sel(PickNodeNamed("Customer")->currentBucket));

        // Changed from the baseline: the value of the Ore Mine's current bucket moves away from it.
        SetModelBaseline(root);
        const FieldDesc* value = nullptr;
        const FieldDesc* baseline = nullptr;
        double computed = 0.0;
        QVERIFY(GetBaselineFields(mine->currentBucket, &value, &baseline, &computed));
        // The next line writes a plain double at the field's byte offset, which a field of the
        // FuncDouble type is not taken to allow.
        QVERIFY(value->type != FieldType::FuncDouble);
        *reinterpret_cast<double*>(reinterpret_cast<char*>(mine->currentBucket) + value->position) += 7.0;
        w->slotSelectChangedFromBaseline();
        QCOMPARE(SelectedNames(), QStringList{QStringLiteral("Ore Mine")});
        QVERIFY(!Sel(mineWeek3));
        SetDocumentModified(false);
    });
}

// Solve > Baseline > Set and Restore change what the model's file holds ("Baseline", or the values
// put back): a close must offer to save them. Entries that change nothing leave the mark alone.
void GuiSelectTest::baselineEntriesMarkTheModelModified()
{
    RunGui([](QORBQtMainWindow* w) {
        // Walks down Solve, then Baseline, then the entry, and gives null as soon as a level is
        // missing.
        auto entry = [w](const QString& text) -> QAction* {
            QAction* solve = ButtonList::findActionByText(w->menuBar(), QStringLiteral("Solve"));
            QAction* baseline = solve && solve->menu() ? ButtonList::findActionByText(solve->menu(), QStringLiteral("Baseline")) : nullptr;
            return baseline && baseline->menu() ? ButtonList::findActionByText(baseline->menu(), text) : nullptr;
        };
        QAction* set = entry(QStringLiteral("Set"));
        QAction* restore = entry(QStringLiteral("Restore"));
        QVERIFY(set && restore);
        Node* mine = PickNodeNamed("Ore Mine");
        QVERIFY(mine);
        const FieldDesc* value = nullptr;
        const FieldDesc* baseline = nullptr;
        double computed = 0.0;
        QVERIFY(GetBaselineFields(mine->currentBucket, &value, &baseline, &computed));
        QVERIFY(value->type != FieldType::FuncDouble);
        // Both references point straight into the bucket's memory, so they show what an entry
        // writes without another lookup. They hold as long as this model stays loaded.
        double& shown = *reinterpret_cast<double*>(reinterpret_cast<char*>(mine->currentBucket) + value->position);
        double& kept = *reinterpret_cast<double*>(reinterpret_cast<char*>(mine->currentBucket) + baseline->position);

        shown = kept + 7.0;
        SetDocumentModified(false);
        set->trigger();
        QCOMPARE(kept, shown);
        QVERIFY(IsDocumentModified());
        SetDocumentModified(false);
        // Value and baseline are equal now, so a second Set has nothing to change.
        set->trigger();
        QVERIFY(!IsDocumentModified());

        // A copy, not a reference, so that it keeps the number whatever Restore writes.
        const double before = kept;
        shown = before + 3.0;
        restore->trigger();
        QCOMPARE(shown, before);
        QVERIFY(IsDocumentModified());
        SetDocumentModified(false);
        restore->trigger();
        QVERIFY(!IsDocumentModified());
    });
}

TAV_QTEST_GROUP_OWN_MAIN(GuiSelectTest)
{
    // The application object must exist before any widget does. The macro above supplies the
    // function head that declares argc and argv.
    QApplication app(argc, argv);
    GuiSelectTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "gui_select_test.moc"
