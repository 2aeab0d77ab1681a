// The "Nodes" window driven through Tools > Nodes...: recent node types and their local settings,
// the display's recent-type entry, stacked creation at the next-node point, split and splice.
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QListView>

#include "console/paths.h"
#include "display/gdcore.h"
#include "display/gdisplay.h"
#include "editors/editors.h"
#include "editors/nodedialog.h"
#include "editors/tests/editors_test_support.h"
#include "kernel/arcs.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/records.h"

namespace {

// Four separate groups, so each test can change its own part. P feeds DA, DB and DC through one
// arc per commodity, S1 feeds D1 through s1, and S2 feeds Q through q1. Q also has an incoming
// attach point for the reserved commodity "-Promotions" with no arc on it. The coordinates matter:
// later checks derive positions from P at 100, S1 at 101, D1 at 200 and Q at 400.
const char* kModel =
    "addperiod <name> P1\naddperiod <name> P2\n"
    "addcommodity <name> A\naddcommodity <name> B\naddcommodity <name> C\n"
    "addnode <type> \"Process\" <name> P <x> 100 <y> 100\n"
    "addnode <type> \"Demand\" <name> DA <x> 300 <y> 50\n"
    "addnode <type> \"Demand\" <name> DB <x> 300 <y> 100\n"
    "addnode <type> \"Demand\" <name> DC <x> 300 <y> 150\n"
    "addattach <node> P <commodity> A <in> False\naddattach <node> P <commodity> B <in> False\n"
    "addattach <node> P <commodity> C <in> False\n"
    "addattach <node> DA <commodity> A <in> True\naddattach <node> DB <commodity> B <in> True\n"
    "addattach <node> DC <commodity> C <in> True\n"
    "addarc <commodity> A <from> P <to> DA <name> a1\naddarc <commodity> B <from> P <to> DB <name> a2\n"
    "addarc <commodity> C <from> P <to> DC <name> a3\n"
    "addnode <type> \"Supply\" <name> S1 <x> 101 <y> 300\naddnode <type> \"Demand\" <name> D1 <x> 200 <y> 300\n"
    "addattach <node> S1 <commodity> A <in> False\naddattach <node> D1 <commodity> A <in> True\n"
    "addarc <commodity> A <from> S1 <to> D1 <name> s1\n"
    "addnode <type> \"Process\" <name> Q <x> 400 <y> 400\naddnode <type> \"Supply\" <name> S2 <x> 200 <y> 400\n"
    "addattach <node> S2 <commodity> A <in> False\naddattach <node> Q <commodity> A <in> True\n"
    "addattach <node> Q <commodity> \"-Promotions\" <in> True\n"
    "addarc <commodity> A <from> S2 <to> Q <name> q1\n";

// Goes through the menu entry, so a missing or disabled entry gives null just as a window that did
// not open would. Callers check the result before using it.
NodeUIDialog* OpenFromMenu(QORBQtMainWindow* w)
{
    QAction* entry = edtest::Entry(w->toolsMenu, QStringLiteral("&Nodes..."));
    if (!entry || !entry->isEnabled())
        return nullptr;
    entry->trigger();
    return MainWindowNodeUIDialog();
}

// Searches the top graph of the current model, so the name is looked up afresh on each call and a
// renamed node is found under its new name.
Node* NodeNamed(const char* name) { return FindNodeByName(CurrentModelRoot()->topGraph, name, nullptr); }

// Appends the matches to nodes in list order without emptying it first, so callers pass a fresh
// vector. As new nodes go to the head of the list, front() is the newest node of that class.
int CountOfClass(int32_t classId, std::vector<Node*>* nodes = nullptr)
{
    int n = 0;
    for (Node* x = CurrentModelRoot()->topGraph->firstNode; x; x = reinterpret_cast<Node*>(x->base.base.next))
        if (x->base.base.base.classId == classId) {
            ++n;
            if (nodes)
                nodes->push_back(x);
        }
    return n;
}

// Clears the flag on nodes and arcs alike, because the split entries work on selected nodes and
// the splice entry on selected arcs. Nodes made by a split come out selected, so a test that goes
// on to another command calls this first.
void ClearSelection()
{
    Root* root = CurrentModelRoot();
    for (Node* x = root->topGraph->firstNode; x; x = reinterpret_cast<Node*>(x->base.base.next))
        x->base.flags &= ~ObjFlagSelected;
    for (Arc* a = root->topGraph->firstArc; a; a = reinterpret_cast<Arc*>(a->base.base.next))
        a->base.flags &= ~ObjFlagSelected;
}

}  // namespace

// Qt Test runs initTestCase once and init before each test slot. The engine is therefore started
// once, while the model, the recorded boxes and the answer are renewed for each test. Each test
// then opens the window inside its own GUI run.
class NodeDialogTest : public QObject {
    Q_OBJECT

private:
    // Holds the model file that init rewrites for each test and serves as the engine's directory,
    // so it has to last as long as the test object.
    QTemporaryDir dir_;

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        edtest::StartEditorsIn(dir_.path());
    }

    // A failed load fails here, and Qt Test then skips the test slot instead of running it on the
    // wrong model.
    void init() { QVERIFY(edtest::OpenFixture(dir_.path(), kModel)); }

    void recentTypesStackedNodesAndTheDisplayEntry()
    {
        // The checks inside return from the lambda on failure, not from the slot, so nothing that
        // relies on them is placed after the RunGui call.
        guitest::RunGui([this](QORBQtMainWindow* w) {
            NodeUIDialog* d = OpenFromMenu(w);
            QVERIFY(d);
            QVERIFY(d->isVisible());
            QCOMPARE(d->windowTitle(), QStringLiteral("Nodes"));
            // The list offers every node type but Block, sorted by name.
            QStringList shown;
            for (int r = 0; r < d->typeList()->model()->rowCount(); ++r)
                shown << d->typeList()->model()->index(r, 0).data().toString();
            QVERIFY(!shown.contains(QStringLiteral("Block")));
            QVERIFY(shown.contains(QStringLiteral("Working")));
            QStringList sorted = shown;
            sorted.sort(Qt::CaseSensitive);
            QCOMPARE(shown, sorted);

            GDisplayWidget* display = DisplayWidget();
            QVERIFY(display);
            // Three presses stack the nodes downwards from the next-node point, raised to 0.
            display->moveMark(40, -10);
            d->selectNodeType(QStringLiteral("Supply"));
            QCOMPARE(d->selectedNodeType(), static_cast<int32_t>(ClassSupply));
            // S1 and S2 are already there, so the count goes from 2 to 5.
            const int before = CountOfClass(ClassSupply);
            for (int i = 0; i < 3; ++i)
                QTest::mouseClick(d->newNodeButton(), Qt::LeftButton);
            std::vector<Node*> supplies;
            QCOMPARE(CountOfClass(ClassSupply, &supplies), before + 3);
            // New nodes go to the head of the list: the last created first.
            const int32_t points[] = {56, 28, 0};
            for (int i = 0; i < 3; ++i) {
                // The mark is the centre of the new node, while x and y are its corner: half the
                // box, brought to model units by the scale, is taken off and the result is held at
                // 0. With a box 40 high at scale 1, the marks 56, 28 and 0 would give y 36, 8 and
                // 0, the last raised from -20.
                int32_t wdt = 0, hgt = 0;
                GdNodeBox(supplies[static_cast<size_t>(i)], &wdt, &hgt);
                const double scale = display->scale();
                QCOMPARE(supplies[static_cast<size_t>(i)]->x, std::max(0, static_cast<int32_t>(40 - wdt / scale * 0.5)));
                QCOMPARE(supplies[static_cast<size_t>(i)]->y,
                         std::max(0, static_cast<int32_t>(points[i] - hgt / scale * 0.5)));
            }
            // Each creation moves the mark down by 28, so three of them starting at 0 end at 84.
            // Had the start stayed at -10, this would be 74.
            QCOMPARE(display->markY(), 84);

            // Types A, B, A, C, D, E, F leave F, E, D, C, A.
            NodeUIDialog::setRecentNodeTypes({});
            for (const char* type : {"Supply", "Demand", "Supply", "Process", "Working", "Stock", "Storage"}) {
                d->selectNodeType(QString::fromLatin1(type));
                d->slotCreateNode();
            }
            // The second Supply moves that type back in front of Demand instead of adding it
            // twice. After Stock the list is Stock, Working, Process, Supply, Demand; Storage then
            // makes a sixth, and Demand drops off the end of the five.
            const QStringList expected{"Storage", "Stock", "Working", "Process", "Supply"};
            QCOMPARE(NodeUIDialog::recentNodeTypes(), expected);
            // A mode change writes the local settings, which carry them.
            GraphModeManager::instance()->setGraphMode(kGraphModeMap);
            GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
            // The keys count from 1 with the newest type first, so Storage is entry 1 and Supply
            // entry 5. The file is read as raw bytes, and the line feed in the pattern makes sure
            // the whole value matches, not just its beginning.
            QFile ini(QString::fromStdString(GetUserIniPath()));
            QVERIFY2(ini.open(QIODevice::ReadOnly), qPrintable(ini.fileName()));
            const QByteArray text = ini.readAll();
            for (int i = 0; i < expected.size(); ++i)
                QVERIFY2(text.contains(QStringLiteral("recentlyAddedNode[%1]=%2\n").arg(i + 1).arg(expected[i]).toUtf8()),
                         text.constData());

            // The display's entry "Add Process Node" creates one at the insertion mark.
            display->moveMark(500, 400);
            // The recent-type actions are read after the menu has been prepared. "Add Process
            // Node" can be expected because Process is still fourth in the list left by the
            // creations above.
            display->prepareContextMenu(nullptr, nullptr, 0, 0);
            QAction* add = nullptr;
            for (QAction* a : display->recentTypeActions())
                if (a->text() == QStringLiteral("Add Process Node"))
                    add = a;
            QVERIFY(add);
            const int processes = CountOfClass(ClassProcess);
            add->trigger();
            std::vector<Node*> made;
            QCOMPARE(CountOfClass(ClassProcess, &made), processes + 1);
            int32_t wdt = 0, hgt = 0;
            // front() is the node just made only because new nodes go to the head of the list; P,
            // Q and the Process node made earlier come after it.
            GdNodeBox(made.front(), &wdt, &hgt);
            QCOMPARE(made.front()->y, static_cast<int32_t>(400 - hgt / display->scale() * 0.5));
            // Creating from the display feeds the same list as the window does: Process moves from
            // fourth place to first.
            QCOMPARE(NodeUIDialog::recentNodeTypes().first(), QStringLiteral("Process"));
            // Double-clicking (activating) a row creates a node of it too.
            const int stocks = CountOfClass(ClassStock);
            d->selectNodeType(QStringLiteral("Stock"));
            // The signal is emitted directly, since whether a single or a double click activates a
            // row depends on the platform's settings. selectNodeType has to come first, as it
            // makes the row the current index passed here.
            emit d->typeList()->activated(d->typeList()->currentIndex());
            QCOMPARE(CountOfClass(ClassStock), stocks + 1);
            Q_UNUSED(this);
        });
    }

    void splitRefusalsAndRightSplit()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            NodeUIDialog* d = OpenFromMenu(w);
            QVERIFY(d);
            QAction* right = edtest::WidgetEntry(d, QStringLiteral("&On Right of Selected Nodes"));
            QVERIFY(right);
            // No type, then no node.
            d->typeList()->selectionModel()->clearSelection();
            right->trigger();
            d->selectNodeType(QStringLiteral("Working"));
            ClearSelection();
            right->trigger();
            Node* p = NodeNamed("P");
            p->base.flags |= ObjFlagSelected;
            d->selectNodeType(QStringLiteral("Demand"));
            right->trigger();
            QCOMPARE(edtest::g_boxes,
                     QStringList({"No selected node type to use for splitting. Please select a node type.",
                                  "No selected nodes to split. Please select some nodes.",
                                  "Selected node type cannot be used for splitting. Please select a valid node type."}));
            // A refused split must leave the model alone, including the attempt made with Working
            // while nothing was selected.
            QCOMPARE(CountOfClass(ClassWorking), 0);

            // Drops the three refusals so that the next comparison sees just the boxes of the real
            // split. P is still selected from the step before.
            edtest::g_boxes.clear();
            d->selectNodeType(QStringLiteral("Working"));
            right->trigger();
            QCOMPARE(edtest::g_boxes, QStringList());
            std::vector<Node*> working;
            // Working gets one node per commodity, so P's three outputs give three nodes.
            QCOMPARE(CountOfClass(ClassWorking, &working), 3);
            // Sorting from top to bottom pairs the nodes with a1, a2 and a3 whatever their order
            // in the graph's list.
            std::sort(working.begin(), working.end(), [](Node* a, Node* b) { return a->y < b->y; });
            const char* arcs[] = {"a1", "a2", "a3"};
            for (int i = 0; i < 3; ++i) {
                Node* m = working[static_cast<size_t>(i)];
                // The new nodes stand 20 to the right of P, at 100 + 20, and step down by 20 from
                // P's own y: 100, 120 and 140.
                QCOMPARE(m->x, 120);
                QCOMPARE(m->y, 100 + 20 * i);
                QVERIFY(QByteArray(m->name).startsWith("P-Working"));
                QVERIFY(m->base.flags & ObjFlagSelected);
                // The old arc leaves the new node; a new arc joins the old node to it.
                Arc* moved = FindArcByName(CurrentModelRoot()->topGraph, arcs[i]);
                QVERIFY(moved);
                QCOMPARE(GetArcFromNode(moved), m);
                // The far end of the old arc must not move: a1 still ends at DA, a2 at DB and a3
                // at DC.
                QCOMPARE(GetArcToNode(moved)->name, (QByteArray("D") + char('A' + i)).constData());
                QVERIFY(m->inFirst);
                QCOMPARE(GetArcFromNode(m->inFirst), p);
                QCOMPARE(m->inFirst->commodity, moved->commodity);
            }
            QVERIFY(IsModelModified());
        });
    }

    void splitAndSpliceNamesStayUniqueAmongTheNodes()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            NodeUIDialog* d = OpenFromMenu(w);
            QVERIFY(d);
            ClearSelection();
            // Nodes already bearing the names the running counter gives next, as after a reload of
            // a model split before.
            Root* root = CurrentModelRoot();
            // Copied before anything is created, because the counter runs on. Say it is 40: DA and
            // DB take P-Process_40 and P-Process_41, so the split has to go on to 42. The splice
            // would then start at 43, which DC holds as S1-Working_43, and has to go on to 44.
            const uint32_t next = root->nameCounter;
            LSSetString(&NodeNamed("DA")->name, QByteArray("P-Process_" + QByteArray::number(next)).constData());
            LSSetString(&NodeNamed("DB")->name, QByteArray("P-Process_" + QByteArray::number(next + 1)).constData());
            LSSetString(&NodeNamed("DC")->name, QByteArray("S1-Working_" + QByteArray::number(next + 3)).constData());
            NodeNamed("P")->base.flags |= ObjFlagSelected;
            d->selectNodeType(QStringLiteral("Process"));
            edtest::WidgetEntry(d, QStringLiteral("&On Right of Selected Nodes"))->trigger();
            ClearSelection();
            FindArcByName(root->topGraph, "s1")->base.flags |= ObjFlagSelected;
            d->selectNodeType(QStringLiteral("Working"));
            edtest::WidgetEntry(d, QStringLiteral("&On <to> End of Selected Arcs"))->trigger();
            QCOMPARE(edtest::g_boxes, QStringList());
            // P and Q plus one new node: a Process node can carry all three commodities, so here
            // the split makes a single node where Working would need three.
            QCOMPARE(CountOfClass(ClassProcess), 3);
            QCOMPARE(CountOfClass(ClassWorking), 1);
            QSet<QByteArray> names;
            int nodes = 0;
            for (Node* n = root->topGraph->firstNode; n; n = reinterpret_cast<Node*>(n->base.base.next), ++nodes)
                names.insert(QByteArray(n->name));
            // A repeated name would be held once in the set and leave it smaller than the node
            // count. Here the model's 8 nodes and the 2 new ones must give 10 names.
            QCOMPARE(names.size(), nodes);
        });
    }

    void refusedAttachPointStaysWithItsArcs()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            NodeUIDialog* d = OpenFromMenu(w);
            QVERIFY(d);
            ClearSelection();
            Node* q = NodeNamed("Q");
            int links = 0;
            for (AttachLink* l = q->attachFirst; l; l = reinterpret_cast<AttachLink*>(l->base.next))
                ++links;
            // Makes sure the reserved commodity was really attached on loading; without that
            // second attach point there would be nothing to refuse.
            QCOMPARE(links, 2);
            q->base.flags |= ObjFlagSelected;
            d->selectNodeType(QStringLiteral("Storage"));
            edtest::WidgetEntry(d, QStringLiteral("On &Left of Selected Nodes"))->trigger();
            // The Storage type takes A but refuses the reserved commodity: one Storage node, one message.
            std::vector<Node*> storages;
            QCOMPARE(CountOfClass(ClassStorage, &storages), 1);
            QCOMPARE(edtest::g_boxes.size(), 1);
            QVERIFY2(edtest::g_boxes.first().endsWith(QStringLiteral(": Q")), qPrintable(edtest::g_boxes.first()));
            Arc* q1 = FindArcByName(CurrentModelRoot()->topGraph, "q1");
            // On the left side the old arc keeps its source and ends at the new node, the mirror
            // image of a split on the right: q1 now runs from S2 to the Storage node.
            QCOMPARE(GetArcToNode(q1), storages.front());
            QCOMPARE(GetArcFromNode(q1), NodeNamed("S2"));
            // Q's x less the same distance of 20: 400 - 20.
            QCOMPARE(storages.front()->x, 380);
            bool promotionsKept = false;
            // The list is walked again from its head, as the split may have changed Q's attach
            // points. The refused one must still be on Q rather than lost halfway through the
            // move.
            for (AttachLink* l = q->attachFirst; l; l = reinterpret_cast<AttachLink*>(l->base.next))
                promotionsKept = promotionsKept || QByteArray(l->attach->commodity->name) == "-Promotions";
            QVERIFY(promotionsKept);
            // Every arc of the model has both ends.
            for (Arc* a = CurrentModelRoot()->topGraph->firstArc; a; a = reinterpret_cast<Arc*>(a->base.base.next))
                QVERIFY(a->fromLink && a->toLink);
        });
    }

    void spliceIntoAnArc()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            NodeUIDialog* d = OpenFromMenu(w);
            QVERIFY(d);
            QAction* toEnd = edtest::WidgetEntry(d, QStringLiteral("&On <to> End of Selected Arcs"));
            QVERIFY(toEnd);
            ClearSelection();
            d->selectNodeType(QStringLiteral("Working"));
            toEnd->trigger();
            QCOMPARE(edtest::g_boxes, QStringList({"No selected arcs to splice into. Please select some arcs."}));
            Arc* s1 = FindArcByName(CurrentModelRoot()->topGraph, "s1");
            s1->base.flags |= ObjFlagSelected;
            d->selectNodeType(QStringLiteral("Machine"));
            toEnd->trigger();
            // Only the last box is compared, since the earlier refusal for having no selected arc
            // is still in the list.
            QCOMPARE(edtest::g_boxes.last(),
                     QStringLiteral("Selected node type cannot be used for splicing. Please select a valid node type."));
            d->selectNodeType(QStringLiteral("Working"));
            toEnd->trigger();
            std::vector<Node*> working;
            QCOMPARE(CountOfClass(ClassWorking, &working), 1);
            Node* m = working.front();
            // Halfway between the two ends, rounded down: (101 + 200) / 2 = 150.5 gives 150. Both
            // ends have y 300, so y stays 300.
            QCOMPARE(m->x, 150);
            QCOMPARE(m->y, 300);
            // S1, new arc, M, old arc s1, D1.
            QCOMPARE(GetArcFromNode(s1), m);
            QCOMPARE(GetArcToNode(s1), NodeNamed("D1"));
            QVERIFY(m->inFirst);
            QCOMPARE(GetArcFromNode(m->inFirst), NodeNamed("S1"));
        });
    }
};

TAV_QTEST_GROUP_MAIN(NodeDialogTest)
#include "nodedialog_test.moc"
#include "shell/gui/tests/qtest_group.h"
