// The commodity list opened from Tools > Commodities...: the count in its label, deleting selected
// rows, generated names, the "Copy of" rename that checks the name before touching node names, find
// masks, duplicates, unit buttons after a sort, the add-to-group window and the property windows.
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTreeWidget>

#include "editors/commoditygroupadd.h"
#include "editors/commoditylistdialog.h"
#include "editors/commodityproperties.h"
#include "editors/commoditytable.h"
#include "editors/editors.h"
#include "editors/tests/commodityeditors_test_support.h"
#include "groups/commoditygroups.h"
#include "groups/commoditylist.h"
#include "kernel/commodities.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/records.h"

using editortest::NextDialogBody;
using editortest::Texts;

namespace {

// Drives the commodity windows through a running main window and checks both what they show and
// what the kernel records hold afterwards. initTestCase() writes this script to a file once, and
// init() reloads it before each test, so a test may rename and delete freely. WithList() opens the
// list from the menu and runs the test's body inside the modal window; the group tests build their
// windows directly inside RunGui(). Message boxes are answered by the shared runner, which gathers
// their texts in Texts(), so a comparison with Texts() also proves that no other box came up.
const char kCommodityModel[] =
    "addperiod <name> \"P1\"\n"
    "addcommodity <name> \"Iron\" <family> \"Metal\" <description> \"Pig iron\"\n"
    "addcommodity <name> \"Steel\" <family> \"Metal\" <description> \"Coil\"\n"
    "addcommodity <name> \"Copy of Steel #1\" <family> \"Metal\"\n"
    "addcommodity <name> \"Coke\" <family> \"Fuel\" <description> \"Lumps\"\n"
    "addcommodity <name> \"Sand\" <family> \"Raw\" <description> \"Silica\"\n"
    "addcommodity <name> \"Zinc\" <family> \"Metal\" <description> \"Ingots\"\n"
    "addnode <type> \"Supply\" <name> \"Mill Copy of Steel #1\" <x> 50 <y> 50\n"
    "addnode <type> \"Demand\" <name> \"Yard\" <x> 250 <y> 50\n";

// Set by initTestCase() and read by init(). The file lies in the test object's temporary
// directory, so the path holds for as long as the tests run.
QString g_modelPath;

// Looks in the model's top graph by exact name, which is how the tests see whether a commodity
// rename reached the node names.
bool NodeExists(const char* name)
{
    return FindNodeByName(CurrentModelRoot()->topGraph, name, nullptr) != nullptr;
}

// Reads column 0 in the table's present row order, so a position in the result serves as a row
// number for index(), cellText() and selectRow(). Take it again after rows have been inserted,
// removed or sorted.
QStringList Names(CommodityUIDialog* d)
{
    QStringList names;
    for (int r = 0; r < d->tableModel()->rowCount(); ++r)
        names << d->cellText(r, 0);
    return names;
}

// Returns when the window has closed, because the menu entry runs it modally. Checks on Texts() or
// the model can therefore follow the call, and bodies may capture locals by reference.
void WithList(const std::function<void(CommodityUIDialog*)>& body)
{
    editortest::RunFromMenu<CommodityUIDialog>("Tools", "Commodities...", [&body](CommodityUIDialog* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Commodities"));
        // Lives as long as the body, so each insert, removal and edit made there is also checked
        // for consistent model signals. A breach fails the test even when the test's own
        // comparisons pass.
        QAbstractItemModelTester tester(d->tableModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        body(d);
    });
}

} // namespace

class CommoditiesTest : public QObject {
    Q_OBJECT

private:
    // Holds the model file, the file saved by the blanks test and the directory the engine is
    // started in. It is removed with the test object.
    QTemporaryDir dir_;

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QVERIFY(editortest::StartEditors(dir_.path()));
        g_modelPath = dir_.path() + QStringLiteral("/metals.sym");
        // The file is closed, and its buffer flushed, when this local goes out of scope at the end
        // of the function. init() loads it only after that.
        QFile file(g_modelPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kCommodityModel);
    }

    // The collected texts and the Yes answer are statics that outlive a test. Without the reset, a
    // test that sets YesAnswer() would have the next one confirm its deletions, and old texts
    // would spoil the next comparison.
    void init()
    {
        Texts().clear();
        editortest::YesAnswer() = false;
        QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", g_modelPath.toUtf8().constData()}), 1);
    }

    // The sorted rows are -Allocated, Coke, Copy of Steel #1, Iron, Sand, Steel, Zinc. Rows 1 and
    // 4 are thus Coke and Sand, two rows that don't touch, and 7 - 2 leaves 5.
    void deletingTwoRowsUpdatesTheCount()
    {
        WithList([](CommodityUIDialog* d) {
            // Six commodities come from the script, and "-Allocated" is the seventh.
            QCOMPARE(d->listLabel()->text(), QStringLiteral("Commodity List (7)"));
            // There is one unit button for each row, so their number has to follow the row count
            // after a deletion or a find.
            QCOMPARE(d->unitButtons().size(), size_t(7));
            // Sorted by name at the start; "-Allocated" is an ordinary commodity of every model.
            QCOMPARE(Names(d).mid(0, 2), (QStringList{"-Allocated", "Coke"}));
            QCOMPARE(d->unitButtons()[0]->text(), QStringLiteral("Add..."));
            QVERIFY(!d->deleteButton()->isEnabled());
            d->table()->selectRow(1);
            // Select without Clear adds to the row already selected, and Rows widens the single
            // index to its whole row. A second selectRow() could replace the first selection
            // instead.
            d->table()->selectionModel()->select(d->tableModel()->index(4, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
            QVERIFY(d->deleteButton()->isEnabled());
            // Duplicate works from a single row: it is off with two selected, and
            // duplicateMakesNumberedCopies() finds it on with one.
            QVERIFY(!d->duplicateButton()->isEnabled());
            // Read before the click, since the rows below a deleted one move up and these numbers
            // would then name other commodities.
            const QString gone1 = d->cellText(1, 0), gone2 = d->cellText(4, 0);
            // Must be set before the click: the question box opens and is answered inside the
            // mouseClick() call.
            editortest::YesAnswer() = true;
            QTest::mouseClick(d->deleteButton(), Qt::LeftButton);
            QCOMPARE(d->listLabel()->text(), QStringLiteral("Commodity List (5)"));
            QCOMPARE(d->unitButtons().size(), size_t(5));
            QVERIFY(!Names(d).contains(gone1));
            QVERIFY(!Names(d).contains(gone2));
            // The deletion reaches the kernel record at once, with the window still open; there is
            // no OK step to wait for.
            QVERIFY(!FindCommodity(gone1.toUtf8().constData(), nullptr));
        });
        // One question covers both rows, however many are selected here.
        QCOMPARE(Texts(), QStringList{QStringLiteral("Are you sure you want to delete the selected commodities?")});
    }

    // init() left YesAnswer() false, so the runner notes the question and returns with no button
    // pressed. The dialog has to take that as a refusal and keep all seven rows.
    void answeringNoDeletesNothing()
    {
        WithList([](CommodityUIDialog* d) {
            d->table()->selectRow(0);
            QTest::mouseClick(d->deleteButton(), Qt::LeftButton);
            QCOMPARE(d->tableModel()->rowCount(), 7);
        });
    }

    // Generated names take the lowest number not in use rather than counting on from the last.
    // After Commodity_2 is removed from 1, 2, 3, the next new row is named Commodity_2 again, not
    // Commodity_4.
    void insertedRowsGetTheFirstFreeNames()
    {
        WithList([](CommodityUIDialog* d) {
            CommodityTableModel* m = d->tableModel();
            // Row 0 is valid for as long as a row is left, so the loop needs no index of its own.
            // The model removes rows without a Yes, "-Allocated" included.
            while (m->rowCount() > 0)
                QVERIFY(m->removeRows(0, 1));
            QCOMPARE(d->listLabel()->text(), QStringLiteral("Commodity List (7)"));  // only slotDelete relabels
            for (int i = 0; i < 3; ++i)
                QVERIFY(m->insertRows(m->rowCount(), 1));
            QCOMPARE(Names(d), (QStringList{"Commodity_1", "Commodity_2", "Commodity_3"}));
            // This request is refused as a whole, so the table still holds three rows and the row
            // numbers used below stay right.
            QVERIFY(!m->insertRows(0, 2));
            QVERIFY(m->removeRows(1, 1));
            QTest::mouseClick(d->addButton(), Qt::LeftButton);
            // The new row goes to the end, at row 2 behind Commodity_1 and Commodity_3, and not
            // into the gap its name came from.
            QCOMPARE(d->cellText(2, 0), QStringLiteral("Commodity_2"));
            // Three rows inserted, one removed and one added by the button make 3; the click goes
            // through the dialog, which brings the label up to date.
            QCOMPARE(d->listLabel()->text(), QStringLiteral("Commodity List (3)"));
            QCOMPARE(d->unitButtons().back()->text(), QStringLiteral("Add..."));
        });
    }

    // Renaming a "Copy of" commodity also replaces its name inside node names, so "Mill Copy of
    // Steel #1" becomes "Mill Rebar". The uniqueness check has to come first: otherwise a refused
    // rename to Iron would leave the node renamed and the commodity not.
    void copyRenameChecksTheNameBeforeTheNodes()
    {
        WithList([](CommodityUIDialog* d) {
            CommodityTableModel* m = d->tableModel();
            const int row = static_cast<int>(Names(d).indexOf(QStringLiteral("Copy of Steel #1")));
            // indexOf() gives -1 for a missing name, which would make an invalid index and let the
            // refusal below pass for the wrong reason.
            QVERIFY(row >= 0);
            QVERIFY(!m->setData(m->index(row, 0), QStringLiteral("Iron"), Qt::EditRole));
            QVERIFY(NodeExists("Mill Copy of Steel #1"));
            QCOMPARE(d->cellText(row, 0), QStringLiteral("Copy of Steel #1"));
            // A name of blanks alone is refused without a box, which is why the texts compared at
            // the end hold just the message about Iron.
            QVERIFY(!m->setData(m->index(row, 0), QStringLiteral("  "), Qt::EditRole));
            QVERIFY(m->setData(m->index(row, 0), QStringLiteral("Rebar"), Qt::EditRole));
            QVERIFY(NodeExists("Mill Rebar"));
            QVERIFY(FindCommodity("Rebar", nullptr));
            // A plain rename touches no node name.
            const int steel = static_cast<int>(Names(d).indexOf(QStringLiteral("Steel")));
            QVERIFY(m->setData(m->index(steel, 0), QStringLiteral("Alloy"), Qt::EditRole));
            QVERIFY(NodeExists("Mill Rebar"));
        });
        QCOMPARE(Texts(), QStringList{QStringLiteral(
                              "Failed to rename commodity from Copy of Steel #1 to Iron.  Make sure the commodity name is unique.")});
    }

    // Names typed into the list and the group properties: the model file keeps names trimmed, so
    // a name that is another's but for blanks around it would merge the two on the next load (the
    // arcs of one commodity, the members of one group lost). What is kept comes back from the file.
    void namesThatDifferOnlyByBlanksAreRefused()
    {
        // Kept apart from the file init() loads, so the names changed here don't reach the tests
        // that follow.
        const QString saved = dir_.path() + QStringLiteral("/blanks.sym");
        WithList([](CommodityUIDialog* d) {
            // Goes through the cell's editor, so the delegate takes part as well as setData(). The
            // row is searched for at each call, and a missing name gives an invalid index that
            // TypeIntoCell() reports.
            const auto type = [d](const QString& row, const QString& text) {
                editortest::TypeIntoCell(d->table(), d->tableModel()->index(static_cast<int>(Names(d).indexOf(row)), 0), text);
            };
            // Without its trailing blank this is the name of another row, so Coke keeps its name.
            type(QStringLiteral("Coke"), QStringLiteral("Steel "));
            // Free once trimmed, so it is accepted and kept as "Gl'ass" without the blanks. It has
            // to come before the next edit, which collides with it.
            type(QStringLiteral("Sand"), QStringLiteral("  Gl'ass  "));
            type(QStringLiteral("Zinc"), QStringLiteral("Gl\"ass"));  // saved with a single quote
            // Gl'ass stands where Sand stood: a rename doesn't sort the open list again. The list
            // opened after the reload shows it between Copy of Steel #1 and Iron.
            QCOMPARE(Names(d), (QStringList{"-Allocated", "Coke", "Copy of Steel #1", "Iron", "Gl'ass", "Steel", "Zinc"}));
        });
        guitest::RunGui([](QORBQtMainWindow*) {
            CommodityGroupManager* groups = CommodityGroupManager::instance();
            const QString root = groups->root()->name;
            groups->addGroup(root, QStringLiteral("Metals"), QString());
            groups->addGroup(root, QStringLiteral("Fuels"), QString());
            // Each group gets a member so that the reload can show whether both groups, and what
            // they hold, came back separately.
            QVERIFY(groups->addCommodityToGroup(QStringLiteral("Metals"), QStringLiteral("Iron"), QString()));
            QVERIFY(groups->addCommodityToGroup(QStringLiteral("Fuels"), QStringLiteral("Coke"), QString()));
            CommodityGroupPropertyDialogImpl* d = CommodityGroupPropertyDialogImpl::instance(nullptr, "groupProperties");
            d->setGroupContents();
            // The name the window works from: the group OK renames, and the text put back into the
            // field when the new name is refused.
            d->setGroupName(QStringLiteral("Fuels"));
            d->setDescription(QString());
            d->show();
            d->nameField()->clear();
            // keyClicks() adds to the text already there, hence the clear() before it. The
            // trailing blank is the point: "Metals " is not equal to "Metals" until it is trimmed.
            QTest::keyClicks(d->nameField(), QStringLiteral("Metals "));
            QTest::mouseClick(d->okButton(), Qt::LeftButton);
            QCOMPARE(d->nameField()->text(), QStringLiteral("Fuels"));
            QVERIFY(groups->findGroup(QStringLiteral("Fuels")));
            // Made without a parent, so nothing else would delete it.
            delete d;
        });
        // The messages come in the order of the edits and quote the name as it would be stored:
        // "Steel" without its blank, and Gl'ass with the single quote. Sand's rename adds none.
        QCOMPARE(Texts(), (QStringList{
                              QStringLiteral("Failed to rename commodity from Coke to Steel.  Make sure the commodity name is unique."),
                              QStringLiteral("Failed to rename commodity from Zinc to Gl'ass.  Make sure the commodity name is unique."),
                              QStringLiteral("Group name must be unique.")}));
        // Saving and loading again is the real check: two names that become equal in the file
        // would come back as one commodity or one group.
        QCOMPARE(guitest::Run(script::kSymSave, {"symsave", saved.toUtf8().constData()}), 1);
        QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", saved.toUtf8().constData()}), 1);
        WithList([](CommodityUIDialog* d) {
            QCOMPARE(Names(d), (QStringList{"-Allocated", "Coke", "Copy of Steel #1", "Gl'ass", "Iron", "Steel", "Zinc"}));
        });
        QStringList tree;
        std::vector<CommodityComponent*> all;
        CommodityGroupManager::instance()->root()->collect(all);
        for (const CommodityComponent* c : all)
            tree << c->name;
        // collect() lists the root first and each group ahead of its members. mid(1) drops the
        // root, whose name is not of interest here.
        QCOMPARE(tree.mid(1), (QStringList{"Metals", "Iron", "Fuels", "Coke"}));
    }

    // Column 1 is the description and column 2 the family. Both edits are written straight to the
    // commodity's record, so they can be read back while the window is still open.
    void descriptionAndFamilyEdits()
    {
        WithList([](CommodityUIDialog* d) {
            CommodityTableModel* m = d->tableModel();
            const int coke = static_cast<int>(Names(d).indexOf(QStringLiteral("Coke")));
            QVERIFY(m->setData(m->index(coke, 1), QStringLiteral("Coal coke"), Qt::EditRole));
            QVERIFY(m->setData(m->index(coke, 2), QStringLiteral("Energy"), Qt::EditRole));
            // Compared as std::string so that the texts are compared and not the pointers.
            QCOMPARE(std::string(FindCommodity("Coke", nullptr)->description), std::string("Coal coke"));
            QCOMPARE(std::string(FindCommodity("Coke", nullptr)->family), std::string("Energy"));
            QCOMPARE(m->headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Id"));
            // Row headers count from 1 while sections count from 0, so section 0 shows 1.
            QCOMPARE(m->headerData(0, Qt::Vertical, Qt::DisplayRole).toInt(), 1);
        });
    }

    // The mask covers the whole name: "S*" finds Sand and Steel but not "Copy of Steel #1", where
    // the S comes later. The second search starts from the full model and not from the two rows
    // left, since it brings that commodity back.
    void findNarrowsTheList()
    {
        WithList([](CommodityUIDialog* d) {
            d->nameField()->setText(QStringLiteral("S*"));
            QTest::mouseClick(d->findButton(), Qt::LeftButton);
            QCOMPARE(d->listLabel()->text(), QStringLiteral("Commodity List (2)"));
            QCOMPARE(d->unitButtons().size(), size_t(2));
            for (const QString& name : Names(d))
                QVERIFY(name.startsWith(QLatin1Char('S')));
            d->nameField()->setText(QStringLiteral("*"));
            // An empty description field is a condition of its own: it matches commodities whose
            // description is empty, and does not mean that any will do.
            d->descriptionField()->setText(QString());
            QTest::mouseClick(d->findButton(), Qt::LeftButton);
            QCOMPARE(Names(d), QStringList{QStringLiteral("Copy of Steel #1")});  // the one without a description
        });
    }

    // "Copy of Steel #1" is in the model already, so the copy gets number 2. It is appended as row
    // 7 behind rows 0 to 6 without a new sort, and takes Steel's description and family along.
    void duplicateMakesNumberedCopies()
    {
        WithList([](CommodityUIDialog* d) {
            const int steel = static_cast<int>(Names(d).indexOf(QStringLiteral("Steel")));
            d->table()->selectRow(steel);
            QVERIFY(d->duplicateButton()->isEnabled());
            QTest::mouseClick(d->duplicateButton(), Qt::LeftButton);
            QCOMPARE(d->cellText(7, 0), QStringLiteral("Copy of Steel #2"));
            QCOMPARE(d->cellText(7, 1), QStringLiteral("Coil"));
            QCOMPARE(d->cellText(7, 2), QStringLiteral("Metal"));
            QCOMPARE(d->listLabel()->text(), QStringLiteral("Commodity List (8)"));
        });
    }

    // Selecting a row also sets the selected flag in the commodity's own record, so other parts of
    // the program can see the choice. Iron is checked to show that the flag is not simply set on
    // everything.
    void selectingRowsSelectsTheCommodities()
    {
        WithList([](CommodityUIDialog* d) {
            d->selectCommodity(QStringLiteral("Zinc"), QString());
            QVERIFY(FindCommodity("Zinc", nullptr)->base.flags & ObjFlagSelected);
            QVERIFY(!(FindCommodity("Iron", nullptr)->base.flags & ObjFlagSelected));
        });
    }

    void addToGroupWindowAddsThePickedCommodities()
    {
        guitest::RunGui([](QORBQtMainWindow*) {
            CommodityGroupManager* groups = CommodityGroupManager::instance();
            const QString root = groups->root()->name;
            groups->addGroup(root, QStringLiteral("Metals"), QString());
            groups->addGroup(root, QStringLiteral("Fuels"), QString());
            groups->addCommodityToGroup(QStringLiteral("Metals"), QStringLiteral("Steel"), QString());
            // Declared before the dialog so that it is destroyed after it. The other way round,
            // the parent would delete a child that lives on the stack.
            QWidget parent;
            // The list is flat and read in pairs, a name and a second string that may be empty, so
            // these four strings pick two commodities, Steel and Iron.
            AddCommodityToGroupDialogImpl d({QStringLiteral("Steel"), QString(), QStringLiteral("Iron"), QString()}, &parent);
            CommodityGroupItem* metals = d.findItem(QStringLiteral("Metals"));
            QVERIFY(metals);
            QVERIFY(d.findItem(QStringLiteral("Steel")));
            QVERIFY(metals->isExpanded());
            // The first top-level item is the root: groups can be added under it, but it can't be
            // deleted itself.
            d.tree()->setCurrentItem(d.tree()->topLevelItem(0));
            QVERIFY(d.newGroupButton()->isEnabled());
            QVERIFY(!d.deleteGroupButton()->isEnabled());
            d.tree()->setCurrentItem(d.findItem(QStringLiteral("Steel")));
            QVERIFY(!d.newGroupButton()->isEnabled());
            d.tree()->setCurrentItem(metals);
            QVERIFY(d.addToGroupButton()->isEnabled());
            // Two new groups, then a rename onto a taken name is refused.
            QTest::mouseClick(d.newGroupButton(), Qt::LeftButton);
            // Chosen again so that the second group starts from the same item, whatever the first
            // click left current.
            d.tree()->setCurrentItem(metals);
            QTest::mouseClick(d.newGroupButton(), Qt::LeftButton);
            // Group_1 was taken by the first click, so the second new group gets the next number.
            CommodityGroupItem* second = d.findItem(QStringLiteral("Group_2"));
            QVERIFY(second);
            QVERIFY(groups->findGroup(QStringLiteral("Group_1")));
            // Setting the item's text is what ends an inline edit, so this runs the rename. The
            // refusal has to put the old text back, or the tree would show a name the manager
            // doesn't have.
            second->setText(0, QStringLiteral("Group_1"));
            QCOMPARE(second->text(0), QStringLiteral("Group_2"));
            second->setText(0, QStringLiteral("Alloys"));
            QVERIFY(groups->findGroup(QStringLiteral("Alloys")));
            // An accepted rename also ends the item's time as an editable one.
            QVERIFY(!(second->flags() & Qt::ItemIsEditable));
            // Add To Group on Metals, which holds Steel already.
            d.tree()->setCurrentItem(metals);
            QTest::mouseClick(d.addToGroupButton(), Qt::LeftButton);
            QVERIFY(groups->findCommodity(QStringLiteral("Iron"), QString(), groups->findGroup(QStringLiteral("Metals"))));
            // Counts entries by name: Steel was picked and is in Metals already, so adding it a
            // second time would give 2. Iron, the other picked commodity, has to go in all the
            // same.
            int steelEntries = 0;
            for (CommodityComponent* c : groups->findGroup(QStringLiteral("Metals"))->children)
                steelEntries += c->name == QLatin1String("Steel");
            QCOMPARE(steelEntries, 1);
            QCOMPARE(Texts(), QStringList{QStringLiteral("Group name must be unique.")});
            // Delete Group asks nothing.
            d.tree()->setCurrentItem(d.findItem(QStringLiteral("Fuels")));
            QTest::mouseClick(d.deleteGroupButton(), Qt::LeftButton);
            // Both sides are checked, as the manager's group and the tree's item are separate
            // objects that have to go together.
            QVERIFY(!groups->findGroup(QStringLiteral("Fuels")));
            QVERIFY(!d.findItem(QStringLiteral("Fuels")));
        });
    }

    // A group named as a commodity of another group shows its members under itself, not under
    // that commodity's item.
    void addToGroupWindowNestsByTheGroupsOwnItem()
    {
        guitest::RunGui([](QORBQtMainWindow*) {
            CommodityGroupManager* groups = CommodityGroupManager::instance();
            const QString root = groups->root()->name;
            groups->addGroup(root, QStringLiteral("Metals"), QString());
            groups->addCommodityToGroup(QStringLiteral("Metals"), QStringLiteral("Steel"), QString());
            // From here two entries are called Steel: a commodity inside Metals and a group under
            // the root. Looking up a parent item by name alone could hang Iron under the
            // commodity.
            groups->addGroup(root, QStringLiteral("Steel"), QString());
            groups->addCommodityToGroup(QStringLiteral("Steel"), QStringLiteral("Iron"), QString());
            QWidget parent;
            AddCommodityToGroupDialogImpl d({QStringLiteral("Zinc"), QString()}, &parent);
            QTreeWidgetItem* top = d.tree()->topLevelItem(0);
            QVERIFY(top);
            CommodityGroupItem* metals = nullptr;
            CommodityGroupItem* steelGroup = nullptr;
            // Walks the root's direct children, so the commodity Steel one level deeper can't be
            // mistaken for the group. The isGroup test makes the match certain.
            for (int i = 0; i < top->childCount(); ++i) {
                auto* child = static_cast<CommodityGroupItem*>(top->child(i));
                if (child->name == QLatin1String("Metals")) metals = child;
                if (child->name == QLatin1String("Steel") && child->isGroup) steelGroup = child;
            }
            QVERIFY(metals && steelGroup);
            QCOMPARE(metals->childCount(), 1);
            QCOMPARE(metals->child(0)->childCount(), 0);
            QCOMPARE(steelGroup->childCount(), 1);
            QCOMPARE(steelGroup->child(0)->text(0), QStringLiteral("Iron"));
            // Add To Group on the group files the picked commodity there.
            d.tree()->setCurrentItem(steelGroup);
            QTest::mouseClick(d.addToGroupButton(), Qt::LeftButton);
            // findGroup() looks for groups, so this proves that Zinc went into the group Steel and
            // not to the commodity of that name.
            QVERIFY(groups->findGroup(QStringLiteral("Steel"))->hasChild(QStringLiteral("Zinc"), QString()));
        });
    }

    void groupPropertiesRenameAndDescribe()
    {
        guitest::RunGui([](QORBQtMainWindow*) {
            CommodityGroupManager* groups = CommodityGroupManager::instance();
            const QString root = groups->root()->name;
            groups->addGroup(root, QStringLiteral("Metals"), QString());
            groups->addGroup(root, QStringLiteral("Fuels"), QString());
            QWidget parent;
            CommodityGroupPropertyDialogImpl* d = CommodityGroupPropertyDialogImpl::instance(&parent, "groupProperties");
            // Belongs to no tree, so its text can change only if the dialog writes to it; the
            // check after the rename relies on that.
            QTreeWidgetItem item;
            item.setText(0, QStringLiteral("Metals"));
            d->setGroupContents();
            d->setGroupName(QStringLiteral("Metals"));
            d->setDescription(QString());
            // Six strings make three name and second-string pairs, which is why the label counts
            // 3. The second string is shown in brackets when there is one, as in "Zinc (C7)".
            d->showContents({QStringLiteral("Steel"), QString(), QStringLiteral("Zinc"), QStringLiteral("C7"),
                             QStringLiteral("Alloys"), QString()});
            d->setParentGroup(&item, false);
            QCOMPARE(d->contentsLabel()->text(), QStringLiteral("Group Contents: (3)"));
            QCOMPARE(d->membersList()->item(1)->text(), QStringLiteral("Zinc (C7)"));
            // A taken name is refused and put back.
            d->nameField()->setText(QStringLiteral("Fuels"));
            // Shown before the click, or the later check that the window has closed would hold
            // without proving anything.
            d->show();
            QTest::mouseClick(d->okButton(), Qt::LeftButton);
            QCOMPARE(d->nameField()->text(), QStringLiteral("Metals"));
            QVERIFY(!d->isVisible());
            // A new name renames the group; the description goes with it. The tree's item follows
            // through the manager, by the group's name (the model tree's tests), never through the
            // item handed over, which the tree may have deleted since.
            d->nameField()->setText(QStringLiteral("Ferrous"));
            d->descriptionField()->setText(QStringLiteral("Iron based"));
            // The window is hidden by now, but the object still works on the same group, Metals,
            // since the refused name was not taken over.
            QTest::mouseClick(d->okButton(), Qt::LeftButton);
            QVERIFY(groups->findGroup(QStringLiteral("Ferrous")));
            QCOMPARE(item.text(0), QStringLiteral("Metals"));
            QCOMPARE(groups->groupDescription(QStringLiteral("Ferrous")), QStringLiteral("Iron based"));
            QCOMPARE(Texts(), QStringList{QStringLiteral("Group name must be unique.")});
            // A description longer than its field shows from its start.
            const QString longText = QStringLiteral("Iron based metals bought on the spot market and by contract");
            d->setDescription(longText);
            QCOMPARE(d->descriptionField()->text(), longText);
            // Setting a line edit's text leaves the cursor at the end, which scrolls a long text
            // to its tail. Position 0 keeps the beginning in view.
            QCOMPARE(d->descriptionField()->cursorPosition(), 0);
            // With true as the second argument the description can't be edited, unlike the earlier
            // call with false.
            d->setParentGroup(nullptr, true);
            QVERIFY(!d->descriptionField()->isEnabled());
            delete d;

            CommodityPropertyDialogImpl* c = CommodityPropertyDialogImpl::instance(&parent, "commodityProperties");
            c->setCommodityName(QStringLiteral("Zinc\n(C7)"));
            c->setCommodityFamily(QStringLiteral("Metal"));
            QCOMPARE(c->nameLabel()->text(), QStringLiteral("Zinc\n(C7)"));
            // There is one instance at a time: a second call returns it whatever arguments it
            // gets. It is deleted before the parent goes out of scope, so it is not deleted twice.
            QCOMPARE(CommodityPropertyDialogImpl::instance(nullptr, nullptr), c);
            delete c;
        });
    }
};

TAV_QTEST_GROUP_MAIN(CommoditiesTest)
#include "commodities_test.moc"
#include "shell/gui/tests/qtest_group.h"
