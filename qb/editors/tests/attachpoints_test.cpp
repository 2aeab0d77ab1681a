// The "Node Attach Points" window from Tools > Node Attach Points...: its filtered commodity list is
// the commodity selection, its menu adds and deletes attach points on the selected nodes (refusals
// shown together, a block gets the inner node behind a new attach point); and the commodity filter,
// which opens the blocks the selected commodities pass through and keeps them in a set that loads
// forget.
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include "display/gdcore.h"
#include "display/gdisplay.h"
#include "editors/attachpoints.h"
#include "editors/commodityfilter.h"
#include "editors/editors.h"
#include "editors/tests/commodityeditors_test_support.h"
#include "kernel/attach.h"
#include "kernel/blocks.h"
#include "kernel/classids.h"
#include "kernel/commodities.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "kernel/sets.h"
#include "kernel/subgraph.h"
#include "shell/gui/opendialoglist.h"

using editortest::Texts;

namespace {

// The model that init loads before each test, so the expected numbers below come from here. D1, D2
// and D3 start with one input each (Coke, Steel, Sand), S1 with a Steel output joined by an arc to
// D2, and W1 with no attach point. All three commodities are attached somewhere, which the test of
// "Select Unused Commodities" relies on. D3 goes into B1, which the tests then look up as a node
// and cast to a Block.
const char kAttachModel[] =
    "addperiod <name> \"P1\"\n"
    "addcommodity <name> \"Steel\" <family> \"Metal\"\n"
    "addcommodity <name> \"Coke\" <family> \"Fuel\"\n"
    "addcommodity <name> \"Sand\" <family> \"Raw\"\n"
    "addnode <type> \"Supply\" <name> \"S1\" <x> 50 <y> 50\n"
    "addnode <type> \"Demand\" <name> \"D1\" <x> 250 <y> 50\n"
    "addnode <type> \"Demand\" <name> \"D2\" <x> 250 <y> 250\n"
    "addnode <type> \"Demand\" <name> \"D3\" <x> 400 <y> 300\n"
    "addattach <node> \"D3\" <commodity> \"Sand\" <in> True\n"
    "addnode <type> \"Working\" <name> \"W1\" <x> 100 <y> 300\n"
    "addattach <node> \"S1\" <commodity> \"Steel\" <in> False\n"
    "addattach <node> \"D1\" <commodity> \"Coke\" <in> True\n"
    "addattach <node> \"D2\" <commodity> \"Steel\" <in> True\n"
    "addarc <commodity> \"Steel\" <from> \"S1\" <to> \"D2\"\n"
    "addnodetoset \"B1\" \"D3\" \"undefined\"\n"
    "blockset \"B1\"\n";

// Set once in initTestCase and read by init for every reload.
QString g_attachModelPath;

// Finds nodes inside blocks too: the nested block test gets D2 this way while it sits in B2 within
// B3. Being found therefore does not prove that a node is at the top level. The result is null for
// an unknown name.
Node* AttachNodeNamed(const char* name)
{
    return FindNodeByName(CurrentModelRoot()->topGraph, name, nullptr);
}

// Replaces the selection among the top-level nodes. Nodes inside a block keep their flag, since
// the loop walks only the top graph's own list. Each name must exist, because the lookup result is
// used without a check.
void SelectNodes(std::initializer_list<const char*> names)
{

    for (Node* n = CurrentModelRoot()->topGraph->firstNode; n; n = reinterpret_cast<Node*>(n->base.base.next))
        n->base.flags &= ~static_cast<uint32_t>(ObjFlagSelected);
    for (const char* name : names)
        AttachNodeNamed(name)->base.flags |= ObjFlagSelected;
}

// Reads the flag on the commodity itself, not the row in the window, so a test can compare the two
// sides separately. The commodity must exist.
bool Selected(const char* commodity)
{
    return FindCommodity(commodity, nullptr)->base.flags & ObjFlagSelected;
}

// Gives null when the filter has removed the row or the name is unknown. Tests that call
// setSelected on the result directly need the row to be listed at that moment.
QTreeWidgetItem* Row(AttachPointsUIDialog* d, const QString& name)
{
    const QList<QTreeWidgetItem*> found = d->list()->findItems(name, Qt::MatchExactly, 0);
    return found.isEmpty() ? nullptr : found.first();
}

// Direction 1 is an input and 0 an output, as in the FindAttach calls below. A link without an
// attach point adds 0. For the freshly loaded D1 the result is 1, its Coke input.
int InputLinks(Node* node)
{
    int count = 0;
    for (AttachLink* l = node->attachFirst; l; l = reinterpret_cast<AttachLink*>(l->base.next))
        count += l->attach && l->attach->direction == 1;
    return count;
}

// Opens the window through its menu entry, runs the body and closes the window again before
// returning, so a test can check messages and the model right after the call. A failing QVERIFY
// inside the body leaves only the body: the close still happens, and so do the test's statements
// after WithWindow.
void WithWindow(const std::function<void(AttachPointsUIDialog*)>& body)
{
    guitest::RunGui([&body](QORBQtMainWindow* w) {
        QVERIFY(editortest::Trigger(w, "Tools", "Node Attach Points..."));
        AttachPointsUIDialog* d = AttachPointsUIDialog::existing();
        QVERIFY(d);
        QVERIFY(d->isVisible());
        QVERIFY(!d->isModal());
        QCOMPARE(d->windowTitle(), QStringLiteral("Node Attach Points"));
        QVERIFY(OpenDialogList::instance()->contains(d));
        body(d);
        // The body may already have closed the window, as the OK button does in the list test.
        d->close();
    });
}

} // namespace

// Tests share the application, the loaded model and the collected message texts. The model is
// reloaded and the texts are cleared before every test and every data row, so a test may change
// nodes freely but must not keep model pointers for a later one.
class AttachPointsTest : public QObject {
    Q_OBJECT

private:
    // Has to live as long as the test object: init reads attach.sym from it each time, and the
    // directory is deleted with this member.
    QTemporaryDir dir_;

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QVERIFY(editortest::StartEditors(dir_.path()));
        g_attachModelPath = dir_.path() + QStringLiteral("/attach.sym");
        QFile file(g_attachModelPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Writes up to the terminating zero of the array. The QFile closes at the end of this
        // slot, so the whole text is on disk before the first init loads it.
        file.write(kAttachModel);
    }

    void init()
    {
        // Tests compare the complete list of messages, so one left from an earlier test would make
        // them fail.
        Texts().clear();
        QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", g_attachModelPath.toUtf8().constData()}), 1);
    }

    void listSelectionIsTheCommoditySelection()
    {
        WithWindow([](AttachPointsUIDialog* d) {
            // Every commodity but the three reserved ones.
            QCOMPARE(d->list()->topLevelItemCount(), 4);
            // The fourth row: Steel, Coke and Sand come from the script, this one does not.
            QVERIFY(Row(d, QStringLiteral("-Allocated")));
            Row(d, QStringLiteral("Coke"))->setSelected(true);
            // Selecting a row marks the commodity at once, with no button in between.
            QVERIFY(Selected("Coke"));
            QVERIFY(!Selected("Steel"));
            d->nameField()->setText(QStringLiteral("S*"));
            QTest::mouseClick(d->filterButton(), Qt::LeftButton);
            // "S*" leaves Steel and Sand. Coke loses its row and, with it, its selection in the
            // model.
            QCOMPARE(d->list()->topLevelItemCount(), 2);
            QVERIFY(!Selected("Coke"));
            d->nameField()->setText(QStringLiteral("Q*"));
            QTest::mouseClick(d->filterButton(), Qt::LeftButton);
            // When the mask matches no commodity at all, a single placeholder row stands in the
            // list, unlike the next case, where the list stays empty.
            QCOMPARE(d->list()->topLevelItem(0)->text(0), QStringLiteral("<Filtered - None Found>"));
            d->nameField()->setText(QStringLiteral("-Storage*"));
            QTest::mouseClick(d->filterButton(), Qt::LeftButton);
            QCOMPARE(d->list()->topLevelItemCount(), 0);  // only reserved ones matched
            // Brings back all rows, so that the selection made by the menu entry can be checked in
            // the list as well.
            d->nameField()->setText(QStringLiteral("*"));
            QTest::mouseClick(d->filterButton(), Qt::LeftButton);
            // -Allocated is on no node.
            d->menuEntry(QStringLiteral("Select Unused Commodities"))->trigger();
            QVERIFY(Selected("-Allocated"));
            // Sand's only attach point in the script is on D3, which is inside B1, so attach
            // points of nodes in blocks count as use.
            QVERIFY(!Selected("Sand"));
            // The selection also travels the other way: the menu entry marks commodities and the
            // rows follow.
            QVERIFY(Row(d, QStringLiteral("-Allocated"))->isSelected());
            QVERIFY(!Row(d, QStringLiteral("Sand"))->isSelected());
            // OK closes and deselects everything.
            QTest::mouseClick(d->okButton(), Qt::LeftButton);
            QVERIFY(!d->isVisible());
            QVERIFY(!Selected("-Allocated"));
            QVERIFY(!OpenDialogList::instance()->contains(d));
        });
    }

    // Opening the window again selects each whole mask with the cursor at its start, so a mask longer
    // than its field shows its beginning.
    void reopenedWindowSelectsEachMaskFromItsStart()
    {
        const QString longMask = QStringLiteral("*cold rolled coil, pickled and oiled, for the press shop*");
        guitest::RunGui([&longMask](QORBQtMainWindow* w) {
            QVERIFY(editortest::Trigger(w, "Tools", "Node Attach Points..."));
            AttachPointsUIDialog* d = AttachPointsUIDialog::existing();
            QVERIFY(d);
            d->descriptionField()->setText(longMask);
            // Puts the cursors where a fresh selection would not leave them, so the checks after
            // reopening can't pass on leftover state alone.
            d->descriptionField()->setCursorPosition(7);
            d->familyField()->setCursorPosition(0);
            d->close();
            QVERIFY(editortest::Trigger(w, "Tools", "Node Attach Points..."));
            // Closing keeps the window object, which is why the mask typed before is still there.
            QCOMPARE(AttachPointsUIDialog::existing(), d);
            QVERIFY(d->isVisible());
            QCOMPARE(d->descriptionField()->text(), longMask);
            for (QLineEdit* field : {d->nameField(), d->descriptionField(), d->familyField()}) {
                QCOMPARE(field->selectedText(), field->text());
                // QLineEdit::selectAll would leave the cursor at the end and fail here for any
                // non-empty mask; the selection has to run from the end back to the start.
                QCOMPARE(field->cursorPosition(), 0);
            }
            d->close();
        });
    }

    void refusalsAreShownTogether()
    {
        // Gives D2 an id, so the message must show the form with name and id, while D1 shows the
        // name alone.
        LSSetString(&AttachNodeNamed("D2")->integrationId, "X9");
        WithWindow([](AttachPointsUIDialog* d) {
            SelectNodes({"D1", "D2"});
            // D1 already has its Coke input and D2 its Steel input, so Sand would be the second
            // input on both.
            Row(d, QStringLiteral("Sand"))->setSelected(true);
            d->menuEntry(QStringLiteral("Input"))->trigger();
        });
        // One list entry with two lines: the refusals of all nodes are gathered into a single
        // message.
        QCOMPARE(Texts(), QStringList{QStringLiteral("\"Demand\" node \"D1\" can only have 1 input attach point.\n"
                                                     "\"Demand\" node \"D2\"-\"X9\" can only have 1 input attach point.\n")});
        QCOMPARE(InputLinks(AttachNodeNamed("D1")), 1);
    }

    void nothingSelectedSaysSo()
    {
        WithWindow([](AttachPointsUIDialog* d) {
            // A node is selected, so the missing commodities are the only thing left to complain
            // about.
            SelectNodes({"D1"});
            d->menuEntry(QStringLiteral("Input"))->trigger();
            d->menuEntry(QStringLiteral("Selected Input"))->trigger();
        });
        QCOMPARE(Texts(), (QStringList{
                              QStringLiteral("No selected commodities to add to node(s). Please select some commodities."),
                              QStringLiteral("No selected commodities to delete from node(s). Please select some commodities.")}));
    }

    void addAndDeleteOnNodes()
    {
        WithWindow([](AttachPointsUIDialog* d) {
            SelectNodes({"W1"});
            Row(d, QStringLiteral("Coke"))->setSelected(true);
            d->menuEntry(QStringLiteral("Output"))->trigger();
            Root* root = CurrentModelRoot();
            // Looked up after the menu entry has run, because the script gives Coke an input only
            // and no output.
            Attach* out = FindAttach(root, FindCommodity("Coke", nullptr), 0);
            QVERIFY(FindNodeAttachLink(AttachNodeNamed("W1"), out));
            QVERIFY(IsModelModified());
            d->menuEntry(QStringLiteral("Selected Output"))->trigger();
            QVERIFY(!FindNodeAttachLink(AttachNodeNamed("W1"), out));
            // All inputs of the selected Demand nodes go, whatever is selected in the list.
            SelectNodes({"D1"});
            // With no row selected, the "Selected" entries would only show a message; "All Input
            // and Output" must work without one.
            d->list()->clearSelection();
            d->menuEntry(QStringLiteral("All Input and Output"))->trigger();
            QCOMPARE(InputLinks(AttachNodeNamed("D1")), 0);
        });
        QVERIFY(Texts().isEmpty());
    }

    // A deletion takes attach points (and their arcs) out of what a save writes: the model is
    // marked modified, else leaving it asks nothing and the change is lost.
    void deletionsMarkTheModelModified_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("commodity");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("marked");
        QTest::newRow("selected input") << "D1" << "Coke" << "Selected Input" << true;
        QTest::newRow("selected output with its arc") << "S1" << "Steel" << "Selected Output" << true;
        QTest::newRow("selected input and output") << "S1" << "Steel" << "Selected Input and Output" << true;
        // D1 has a Coke input while Steel is the selected row: the "All" entries ignore the
        // commodity.
        QTest::newRow("all input") << "D1" << "Steel" << "All Input" << true;
        QTest::newRow("all output") << "S1" << "Coke" << "All Output" << true;
        // D1 has no Steel input, so nothing is deleted and the model must stay unmarked.
        QTest::newRow("no such attach point") << "D1" << "Steel" << "Selected Input" << false;
        QTest::newRow("nothing on that side") << "D1" << "Coke" << "All Output" << false;
    }
    void deletionsMarkTheModelModified()
    {
        QFETCH(QString, node);
        QFETCH(QString, commodity);
        QFETCH(QString, entry);
        QFETCH(bool, marked);
        const QByteArray name = node.toUtf8();
        WithWindow([&](AttachPointsUIDialog* d) {
            SelectNodes({name.constData()});
            Row(d, commodity)->setSelected(true);
            // Cleared after the selections are made, so that only the menu entry can set it again.
            SetModelModified(false);
            // Counts links of both directions, unlike InputLinks, since the rows delete outputs
            // too.
            auto links = [&] {
                int n = 0;
                for (AttachLink* l = AttachNodeNamed(name.constData())->attachFirst; l;
                     l = reinterpret_cast<AttachLink*>(l->base.next))
                    ++n;
                return n;
            };
            const int before = links();
            d->menuEntry(entry)->trigger();
            // The same expected value serves both checks: the model is marked exactly when a link
            // has gone.
            QCOMPARE(links() < before, marked);
            QCOMPARE(IsModelModified(), marked);
        });
        QVERIFY(Texts().isEmpty());
    }

    void blockGetsAnInnerNodeForANewAttachPoint()
    {
        WithWindow([](AttachPointsUIDialog* d) {
            SelectNodes({"B1"});
            Row(d, QStringLiteral("Steel"))->setSelected(true);
            d->menuEntry(QStringLiteral("Input"))->trigger();
        });
        // A Block starts with its Node part (block->base), so the node found by name can be cast
        // to it. The cast keeps a null, which the next check catches.
        auto* block = reinterpret_cast<Block*>(AttachNodeNamed("B1"));
        QVERIFY(block);
        QVERIFY(block->graph);
        Node* inner = block->graph->firstNode;  // the new node goes to the head
        QVERIFY(inner);
        QCOMPARE(reinterpret_cast<LoadSave*>(inner)->classId, static_cast<int32_t>(ClassWorking));
        QCOMPARE(inner->containingBlock, block);
        QCOMPARE(inner->border, uint8_t(1));
        // Only the beginning is compared, so the inner node's name may carry more after the
        // commodity.
        QVERIFY(QString::fromUtf8(inner->name).startsWith(QStringLiteral("Steel")));
        Attach* attach = FindAttach(CurrentModelRoot(), FindCommodity("Steel", nullptr), 1);
        // The links of a block are BALinks: besides the attach point they hold the link of the
        // inner node that stands behind it.
        auto* link = reinterpret_cast<BALink*>(FindNodeAttachLink(&block->base, attach));
        QVERIFY(link);
        QVERIFY(link->inner);
        QCOMPARE(link->inner->node, inner);
        // Deleting the block's selected attach points removes nothing.
        WithWindow([](AttachPointsUIDialog* d) {
            Row(d, QStringLiteral("Steel"))->setSelected(true);
            d->menuEntry(QStringLiteral("Selected Input"))->trigger();
            d->menuEntry(QStringLiteral("All Input"))->trigger();
        });
        // The block and attach pointers are still good here, because the model is not reloaded
        // within a test.
        QVERIFY(FindNodeAttachLink(&block->base, attach));
    }

    // The inner node behind a block's new attach point stands where the display draws that point,
    // whatever the view's origin and scale: its position is kept relative to the block.
    void innerNodeStandsWhereTheAttachPointIsDrawn_data()
    {
        QTest::addColumn<QString>("commodity");
        QTest::addColumn<int>("direction");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("originX");
        QTest::addColumn<int>("originY");
        QTest::addColumn<double>("coarseScale");
        // In the first three rows the coarse scale of 0 is below the scale, so the marker offset
        // is taken in full; only the last row shrinks it.
        QTest::newRow("unit scale, origin at the model's corner") << "Steel" << 1 << 1.0 << 0 << 0 << 0.0;
        QTest::newRow("magnified, origin left of and above the block") << "Coke" << 1 << 2.0 << -100 << -50 << 0.0;
        QTest::newRow("reduced, origin right of and below the block") << "Steel" << 0 << 0.5 << 900 << 700 << 0.0;
        QTest::newRow("coarse view, markers shrink with the box") << "Coke" << 0 << 0.25 << 100 << 50 << 0.5;
    }

    void innerNodeStandsWhereTheAttachPointIsDrawn()
    {
        QFETCH(QString, commodity);
        QFETCH(int, direction);
        QFETCH(double, scale);
        QFETCH(int, originX);
        QFETCH(int, originY);
        QFETCH(double, coarseScale);
        Node* block = AttachNodeNamed("B1");
        QVERIFY(block);
        // Fixes the block's place so that the origins in the data rows really lie where their
        // names say. With origin -100 and scale 2 the block's x is drawn at (400 + 100) * 2 =
        // 1000.
        block->x = 400;
        block->y = 300;
        WithWindow([&](AttachPointsUIDialog* d) {
            GDisplayWidget* display = DisplayWidget();
            QVERIFY(display);
            display->setGraph(CurrentModelRoot()->topGraph);
            // A reference to the display's own view, so the menu entry works with the values set
            // here.
            GdView& view = display->view();
            view.scale = scale;
            view.originX = originX;
            view.originY = originY;
            view.coarseScale = coarseScale;
            SelectNodes({"B1"});
            Row(d, commodity)->setSelected(true);
            d->menuEntry(direction == 1 ? QStringLiteral("Input") : QStringLiteral("Output"))->trigger();
            // Placing the inner node must not move or zoom the view.
            QCOMPARE(view.scale, scale);
            QCOMPARE(view.originX, originX);

            const QByteArray name = commodity.toUtf8();
            Attach* attach = FindAttach(CurrentModelRoot(), FindCommodity(name.constData(), nullptr), direction);
            auto* link = reinterpret_cast<BALink*>(FindNodeAttachLink(block, attach));
            QVERIFY(link);
            QVERIFY(link->inner);
            Node* inner = link->inner->node;
            QCOMPARE(inner->containingBlock, reinterpret_cast<Block*>(block));
            int32_t ax = 0, ay = 0;
            GdAttachOffset(&link->base, &ax, &ay);
            // The offset counts in pixels and does not grow with the scale, except in a coarse
            // view, where it shrinks with the box: scale 0.25 under coarse scale 0.5 gives k =
            // 0.25.
            const double k = coarseScale > scale ? scale : 1.0;
            // Pixels of the drawn attach point, and of the inner node once the block is opened (its
            // position relative to the block added to the block's); one model unit of rounding apart.
            const double drawnX = (block->x - originX) * scale + ax * k;
            const double drawnY = (block->y - originY) * scale + ay * k;
            // The inner position is relative to the block, so the block's own is added before
            // scaling. At scale 2, an offset of 30 pixels needs an inner x of 15: (400 + 15 + 100)
            // * 2 = 1030, the same as 1000 + 30.
            const double innerX = (block->x + inner->x - originX) * scale;
            const double innerY = (block->y + inner->y - originY) * scale;
            // One model unit is as many pixels as the scale, plus one pixel: 3 at scale 2, 1.25 at
            // scale 0.25.
            const double slack = 1.0 + scale;
            QVERIFY2(qAbs(innerX - drawnX) <= slack,
                     qPrintable(QStringLiteral("x: inner at %1, point drawn at %2").arg(innerX).arg(drawnX)));
            QVERIFY2(qAbs(innerY - drawnY) <= slack,
                     qPrintable(QStringLiteral("y: inner at %1, point drawn at %2").arg(innerY).arg(drawnY)));
        });
        QVERIFY(Texts().isEmpty());
    }

    void filterReusesItsSetAndOpensNestedBlocks()
    {
        Root* root = CurrentModelRoot();
        // Created before the filter runs, to show that the filter takes a set already there by
        // this name and does not make a second one. The name has to match letter for letter.
        Set* old = CreateSet(root, "All blocks that contain the filterd commodity", StructuralSet, 0);
        QVERIFY(old);
        // D2 (the end of the Steel arc) into B2, B2 into B3.
        Node* d2 = AttachNodeNamed("D2");
        // The flag goes on the node's current bucket here, not on the node as in SelectNodes,
        // before GdBlockNodes gathers what is selected.
        d2->currentBucket->base.flags |= ObjFlagSelected;
        Block* b2 = GdBlockNodes(nullptr, root->topGraph, "B2", nullptr, 1);
        QVERIFY(b2);
        b2->base.currentBucket->base.flags |= ObjFlagSelected;
        Block* b3 = GdBlockNodes(nullptr, root->topGraph, "B3", nullptr, 1);
        QVERIFY(b3);
        // Confirms the nesting first, D2 in B2 in B3; otherwise the checks after the filter would
        // prove nothing.
        QCOMPARE(AttachNodeNamed("D2")->containingBlock, b2);
        QCOMPARE(b2->base.containingBlock, b3);
        SelectCommoditiesByNameAndId({QStringLiteral("Steel")}, {QString()});
        QVERIFY(Selected("Steel"));
        ApplyCommodityFilter();
        QCOMPARE(CommodityFilterBlockSet(), old);
        // Both blocks were opened in the first pass: D2 is back at the top.
        QCOMPARE(AttachNodeNamed("D2")->containingBlock, static_cast<Block*>(nullptr));
        // The top graph's list is walked because a lookup by name would also find D2 inside a
        // block. The cleared containingBlock and the membership in the list must agree.
        bool atTop = false;
        for (Node* n = root->topGraph->firstNode; n; n = reinterpret_cast<Node*>(n->base.base.next))
            atTop = atTop || n == AttachNodeNamed("D2");
        QVERIFY(atTop);
        QVERIFY(AttachNodeNamed("B1"));  // no Steel arc passes through it
        // Names that name nothing select nothing.
        SelectCommoditiesByNameAndId({QStringLiteral("Nope")}, {QString()});
        // The call replaces the earlier selection, so Steel is dropped even though no new
        // commodity is found.
        QVERIFY(!Selected("Steel"));
    }

    void newModelForgetsTheSet()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            // Applying the filter creates its set even though this test selects no commodity.
            ApplyCommodityFilter();
            QVERIFY(CommodityFilterBlockSet());
            QVERIFY(FindSetByName(CurrentModelRoot(), "All blocks that contain the filterd commodity", StructuralSet));
            // A modified model would raise a question on File > New.
            SetModelModified(false);
            QVERIFY(editortest::Trigger(w, "File", "New"));
            // The set was registered in the model that has just been replaced, so the filter must
            // not go on returning it.
            QVERIFY(!CommodityFilterBlockSet());
        });
    }

    void lonelyFilterKeepsTheFilteredBlocks()
    {
        guitest::RunGui([](QORBQtMainWindow*) {
            Root* root = CurrentModelRoot();
            Node* b1 = AttachNodeNamed("B1");
            ApplyCommodityFilter();
            Set* set = CommodityFilterBlockSet();
            QVERIFY(set);
            // Put in by hand, since the script gives B1 no arc that would bring it into the set.
            AddToSet(set, reinterpret_cast<LoadSave*>(b1));
            bool active = true;
            static bool* flag = &active;
            // Stands in for the answer to whether the filter is applied, so the test can switch it
            // while the set keeps B1.
            TreeHooks().commodityFilterApplied = [] { return *flag; };
            GDisplayWidget* display = DisplayWidget();
            QVERIFY(display);
            GdApplyLonelyFilter(&display->view(), b1);
            QVERIFY(b1->base.flags & ObjFlagVisible);
            active = false;
            // Same view and same block as before; only the hook's answer differs, and now B1 is
            // hidden although it is still in the set.
            GdApplyLonelyFilter(&display->view(), b1);
            QVERIFY(!(b1->base.flags & ObjFlagVisible));
            // The hook outlives this test, so it is emptied again.
            TreeHooks().commodityFilterApplied = nullptr;
            (void)root;
        });
    }
};

TAV_QTEST_GROUP_MAIN(AttachPointsTest)
#include "attachpoints_test.moc"
#include "shell/gui/tests/qtest_group.h"
