// The set windows driven from Tools > Sets...: the category lists, block and unblock, the infeasible
// set of a solve, fixing the chosen set, the set tool, the set calculator and the set browser.
#include <QtCore/QFile>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QTreeWidget>

#include <functional>
#include <random>

#include "console/graphmode.h"
#include "console/hooks.h"
#include "dataeditor/cellvalues.h"
#include "dataeditor/dataeditor.h"
#include "kernel/arcs.h"
#include "kernel/attach.h"
#include "kernel/commodities.h"
#include "kernel/fields.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/periodops.h"
#include "kernel/noderecords.h"
#include "kernel/periods.h"
#include "kernel/queries.h"
#include "kernel/records.h"
#include "kernel/sets.h"
#include "kernel/setwindows.h"
#include "kernel/walkers.h"
#include "shell/gui/tests/gui_test_support.h"
#include "shell/gui/tests/qtest_group.h"
#include "views/setbrowser.h"
#include "views/setcalc.h"
#include "views/setcommands.h"
#include "views/setdialog.h"
#include "views/setqueries.h"
#include "views/settool.h"
#include "views/tests/views_test_support.h"
#include "views/views.h"
#include "shell/gui/windowcommands.h"
#include "symfile/filekind.h"
#include "symfile/filemanager.h"

using namespace viewtest;

namespace {

// Asked for anew on each use, because a load can put another model in place of the current one. A
// Root pointer kept in a case is good up to the next load.
Root* SetsRoot() { return CurrentModelRoot(); }
// Finds a node by name, or gives null. A node inside a block is found as well, and so is the block
// itself, which carries the name of its set.
Node* SetsNode(const char* name) { return FindNodeByName(SetsRoot()->topGraph, name, nullptr); }
// Views a record as the generic LoadSave object that the kernel's set calls take. This relies on
// the LoadSave part lying at the start of the record.
LoadSave* H(void* o) { return static_cast<LoadSave*>(o); }

// Makes a set and adds the named nodes, which have to exist in the model. What is stored depends
// on the kind: for a user set (LinkSet) the buckets of a node are added, so "Depot" makes three
// members in a model of three periods, while a structural set holds the node itself.
Set* MakeSet(const char* name, int32_t kind, std::initializer_list<const char*> nodes)
{
    Set* set = CreateSet(SetsRoot(), name, kind, 0);
    for (const char* n : nodes)
        AddToSet(set, H(SetsNode(n)));
    return set;
}

// Opens the Sets window through the main menu as a user does. A missing or disabled entry gives
// null, which the callers check before going on.
SetUIDialog* OpenSets(QORBQtMainWindow* w)
{
    QAction* entry = WindowEntry(w, {"Tools", "Sets..."});
    if (!entry || !entry->isEnabled())
        return nullptr;
    entry->trigger();
    return ExistingSetUIDialog();
}

// Returns the rows in list order, with the " <None Found>" row included, so an empty result is
// compared with that text and not with an empty list.
QStringList SetsItems(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Types a mask and presses the button of a row. The rows are 0 user sets, 1 visual sets, 2
// structural sets, 3 block sets and 4 class sets. The refill also picks a set, and an open
// calculator takes part in that, which is why the calculator cases clear it or hide it around a
// row switch.
void ShowRow(SetUIDialog* d, int row, const QString& mask = QStringLiteral("*"))
{
    d->maskFields[row]->setText(mask);
    QTest::mouseClick(d->rowButtons[row], Qt::LeftButton);
    QCOMPARE(d->currentRow(), row);
}

// The name has to match the whole text of a row, and the row listing that kind of set has to be
// shown already. A missing name fails this helper but does not stop the calling case.
void Pick(SetUIDialog* d, const QString& name)
{
    const QList<QListWidgetItem*> items = d->setList->findItems(name, Qt::MatchExactly);
    QVERIFY2(!items.isEmpty(), qPrintable(name));
    // As a click does: picking the item already current picks it again.
    d->setList->clearSelection();
    d->setList->setCurrentItem(items.first());
}

// Goes through the Sets window's own menu bar, unlike WindowEntry, which takes the main window's.
// The action's handler has run when trigger returns.
void DialogEntry(SetUIDialog* d, const QStringList& path)
{
    QAction* a = FindEntry(d->menuBar, path);
    QVERIFY2(a, qPrintable(path.join('/')));
    a->trigger();
}

// The calculator opened from the Sets window's Edit menu, or null when it did not show.
SetCalcDialogImpl* OpenCalculator(SetUIDialog* d)
{
    DialogEntry(d, {"Edit", "Calculator..."});
    SetCalcDialogImpl* calc = SetCalcDialogImpl::instance(false, nullptr);
    // A calculator that exists but is hidden counts as not opened, so callers need one check for
    // both.
    return calc && calc->isVisible() ? calc : nullptr;
}

// Visitor for ForEachSetMember that puts node names into the QSet behind context. Returning 0 lets
// the walk go on to the next member.
int CollectName(void* context, void* member)
{
    LoadSave* o = H(member);
    // A bucket stands for its owner, so the three buckets of Depot add one name. Arcs, arc buckets
    // and commodities match neither test and are passed over.
    if (ObjDerivesFrom(o, ClassBucket))
        o = reinterpret_cast<Bucket*>(o)->owner;
    if (o && ObjDerivesFrom(o, ClassNode))
        static_cast<QSet<QString>*>(context)->insert(QString::fromUtf8(reinterpret_cast<Node*>(o)->name));
    return 0;
}

// The nodes a set touches, whatever its kind. As a QSet it drops order and repetition, so it
// cannot tell a node present in every period from one present in a single period.
QSet<QString> NodeNames(Set* set)
{
    QSet<QString> names;
    ForEachSetMember(SetsRoot()->topGraph, set, CollectName, &names);
    return names;
}

// The fix flags of every bucket of the node.
int FixedFlags(Node* node)
{
    int fixed = 0;
    // Walks the node's chain of buckets; the links are generic objects and are cast back at each
    // step.
    for (Bucket* b = node->firstBucket; b; b = reinterpret_cast<Bucket*>(b->base.base.next)) {
        // The flags are found through the field table of the bucket's class and not by member
        // name, so buckets of different classes can be read by the same loop.
        const FieldTable& table = ClassFieldTable(b->base.base.base.classId);
        for (uint32_t i = 0; i < table.count; ++i) {
            const FieldDesc& f = table.rows[i];
            // The type test is a range and depends on the order of the enum from Boolean to
            // OnOffIgnore. The byte at the field's position is added as it is, so the total is
            // meant for comparison with zero and not as a count of fields.
            if (f.tag == 28 && f.type >= FieldType::Boolean && f.type <= FieldType::OnOffIgnore && f.position >= 0)
                fixed += reinterpret_cast<const uint8_t*>(b)[f.position];
        }
    }
    return fixed;
}

// Column 0 holds the type, such as "Arc" or "Storage". The first matching row is returned, and
// null means no such row, which some cases use to check that arcs are gone.
QTreeWidgetItem* RowOfType(QTreeWidget* tree, const QString& type)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(0) == type)
            return tree->topLevelItem(i);
    return nullptr;
}

// A set's members by name, sorted: a node, an arc by its ends and commodity, a bucket by its owner
// and its period's position.
QStringList DescribedMembers(Set* set)
{
    // The text is built from names and holds no addresses, so a description taken before a save
    // can be compared with one taken after the load, when the objects are new ones. Whatever is
    // not an arc is read as a node, so the sets given here may hold nodes, arcs and their buckets.
    auto describe = [](LoadSave* o) {
        if (o->classId == ClassArc) {
            auto* a = reinterpret_cast<Arc*>(o);
            return QStringLiteral("%1>%2:%3").arg(QString::fromUtf8(GetArcFromNode(a)->name), QString::fromUtf8(GetArcToNode(a)->name),
                                                  QString::fromUtf8(a->commodity->name));
        }
        return QString::fromUtf8(reinterpret_cast<Node*>(o)->name);
    };
    QStringList out;
    for (LoadSave* m : SetMembersInOrder(SetsRoot(), set)) {
        // The position counts from 0: the first bucket of the Steel arc from Depot to Customer
        // reads "Depot>Customer:Steel@0", the third bucket of Depot "Depot@2".
        if (ObjDerivesFrom(m, ClassBucket))
            out << describe(reinterpret_cast<Bucket*>(m)->owner) + QStringLiteral("@%1").arg(GetBucketIndex(reinterpret_cast<Bucket*>(m)));
        else
            out << describe(m);
    }
    // Sorted, so two sets with the same members compare equal whatever order they keep them in.
    out.sort();
    return out;
}

// Counts calls of the risk registry hook. It lives outside the case because the lambda given to
// the hook captures nothing.
int g_registryShown = 0;

} // namespace

// The cases share one engine, one model and the set windows, so each has to leave the model fit
// for the next. Sets made are deleted by name or pointer, and cases that loaded another model or
// removed arcs load example.sym again, since the others count on its nodes, its Steel commodity
// and its periods.
class SetWindowsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QVERIFY(guitest::StartEngineIn(dir_.path()));
        RegisterDataEditor();  // the query windows, as the program registers them
        RegisterViews();
        // From here on message boxes are answered with Answer(), while their wording is collected
        // in Texts() and their titles in Titles().
        SetDialogRunner(Runner);
    }

    // Empties the collected messages before each case, as they are compared as whole lists. Within
    // a case they go on adding up, hence the further clears ahead of single steps.
    void init()
    {
        Texts().clear();
        Titles().clear();
        Answer() = QStringLiteral("No");
    }

    // Goes through the rows of the Sets window: what a row lists, which buttons it enables, what
    // it remembers and how it takes a mask it cannot read.
    void categoriesAndSnapshots()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            SetUIDialog* d = OpenSets(w);
            QVERIFY(d);
            QVERIFY(d->isVisible());
            QCOMPARE(d->windowTitle(), QStringLiteral("Sets"));
            ShowRow(d, 0, QStringLiteral("zz*"));
            QCOMPARE(SetsItems(d->setList), QStringList({" <None Found>"}));
            // Uncover is allowed for user sets, block and unblock are not.
            QVERIFY(d->uncoverButton->isEnabled());
            QVERIFY(!d->blockButton->isEnabled());
            QVERIFY(!d->unblockButton->isEnabled());
            // Activating the lone " <None Found>" says so.
            emit d->setList->itemActivated(d->setList->item(0));
            QCOMPARE(Texts(), QStringList({"No set is defined."}));

            Set* user = MakeSet("U1", LinkSet, {"Depot"});
            // Both snapshots are of the same kind as U1, so it is by their names that the user
            // sets row leaves them out.
            Set* selectedSnap = MakeSet("_selectedLast_", LinkSet, {"Depot"});
            Set* markedSnap = MakeSet("_markedLast_", LinkSet, {});
            ShowRow(d, 0);
            QVERIFY(SetsItems(d->setList).contains(QStringLiteral("U1")));
            QVERIFY(!SetsItems(d->setList).contains(QStringLiteral("_selectedLast_")));
            QVERIFY(!SetsItems(d->setList).contains(QStringLiteral("_markedLast_")));

            // The visual sets list the selection and the marks, never the accumulator.
            ShowRow(d, 1);
            QVERIFY(SetsItems(d->setList).contains(QStringLiteral("Selected")));
            QVERIFY(SetsItems(d->setList).contains(QStringLiteral("Marked")));
            QVERIFY(!SetsItems(d->setList).contains(QStringLiteral("Accumulator")));
            QVERIFY(!d->uncoverButton->isEnabled());

            // The set highlighted in a row is picked again when the row comes back.
            ShowRow(d, 0);
            Pick(d, QStringLiteral("U1"));
            // Another row has to pick a set of its own in between; otherwise finding U1 chosen
            // afterwards would prove nothing.
            ShowRow(d, 4);
            QVERIFY(GetSelectedUISet() != user);
            ShowRow(d, 0);
            QCOMPARE(d->setList->currentItem()->text(), QStringLiteral("U1"));
            QCOMPARE(GetSelectedUISet(), user);

            // A bad mask keeps the list but moves the row marker.
            Texts().clear();
            // The bracket is opened and not closed, so this is no valid mask.
            d->maskFields[2]->setText(QStringLiteral("[*"));
            QTest::mouseClick(d->rowButtons[2], Qt::LeftButton);
            QCOMPARE(Texts(), QStringList({"Bad Search Mask"}));
            QCOMPARE(d->currentRow(), 2);
            // U1 is still listed although the marker stands on row 2: the list keeps what row 0
            // had put there.
            QVERIFY(SetsItems(d->setList).contains(QStringLiteral("U1")));
            d->maskFields[2]->setText(QStringLiteral("*"));

            // Choosing "Block Sets" in the first box shows the fourth row.
            d->categoryBoxes[0]->setCurrentIndex(3);
            // A combo box sends activated for a user's choice and not for setCurrentIndex, so the
            // signal is sent by hand.
            emit d->categoryBoxes[0]->activated(3);
            // The index chosen in the box decides the row, not the row the box stands in: entry 3
            // chosen in box 0 leads to row 3.
            QCOMPARE(d->currentRow(), 3);
            QCOMPARE(d->currentCategory(), 3);
            for (Set* s : {user, selectedSnap, markedSnap})
                DeleteSet(SetsRoot(), s);
        });
    }

    // Set names are UTF-8: a "?" or a bracketed class in a row's mask stands for one character.
    void masksTakeUtf8Characters()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            SetUIDialog* d = OpenSets(w);
            QVERIFY(d);
            // The umlaut is one character written as two bytes, which is what tells matching by
            // character from matching by byte.
            Set* koeln = MakeSet("K\xC3\xB6ln", LinkSet, {"Depot"});
            Set* kiel = MakeSet("Kiel", LinkSet, {"Depot"});
            const QString umlaut = QString::fromUtf8("K\xC3\xB6ln");
            const struct {
                const char* mask;
                QStringList items;
            } rows[] = {
                {"K?ln", {umlaut}},
                {"K??ln", {" <None Found>"}},
                {"K[\xC3\xB6]ln", {umlaut}},
                {"K[!o]ln", {umlaut}},
                {"K?e?", {"Kiel"}},
            };
            for (const auto& r : rows) {
                ShowRow(d, 0, QString::fromUtf8(r.mask));
                // The whole list is compared, so the other of the two sets must not show up
                // either.
                QVERIFY2(SetsItems(d->setList) == r.items, r.mask);
            }
            ShowRow(d, 0);
            DeleteSet(SetsRoot(), koeln);
            DeleteSet(SetsRoot(), kiel);
        });
    }

    // Blocks a set, blocks a second set around that block, and then takes both apart through the
    // inner one, first answering No and then Yes.
    void blockAndUnblock()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            SetUIDialog* d = OpenSets(w);
            QVERIFY(d);
            MakeSet("Inner", StructuralSet, {"Ore Mine", "Coke Plant"});
            ShowRow(d, 2);
            QVERIFY(d->blockButton->isEnabled());
            Pick(d, QStringLiteral("Inner"));
            QTest::mouseClick(d->blockButton, Qt::LeftButton);
            // Blocking makes a node that carries the set's name and has the block class. The
            // members stay nodes of the model and point to the block through containingBlock.
            Node* inner = SetsNode("Inner");
            QVERIFY(inner);
            QCOMPARE(inner->base.base.base.classId, int32_t(ClassBlock));
            QCOMPARE(SetsNode("Ore Mine")->containingBlock, reinterpret_cast<Block*>(inner));
            QVERIFY(reinterpret_cast<Block*>(inner)->graph);

            Set* outerSet = CreateSet(SetsRoot(), "Outer", StructuralSet, 0);
            // The block is itself a node, so it can be a member of another set; blocking that set
            // nests the two.
            AddToSet(outerSet, H(inner));
            AddToSet(outerSet, H(SetsNode("Blast Furnace")));
            // Sets made through the kernel are not in the list until the window is refreshed, and
            // the pick of "Outer" would find nothing.
            RefreshSetUIDialog();
            Pick(d, QStringLiteral("Outer"));
            QTest::mouseClick(d->blockButton, Qt::LeftButton);
            QVERIFY(SetsNode("Outer"));
            Block* innerBlock = reinterpret_cast<Block*>(inner);
            QVERIFY(GetEnclosingBlock(&innerBlock->base));

            // Unblocking the nested block asks first, naming the block around it.
            ShowRow(d, 3);
            QVERIFY(d->unblockButton->isEnabled());
            Pick(d, QStringLiteral("Inner"));
            Texts().clear();
            Answer() = QStringLiteral("No");
            QTest::mouseClick(d->unblockButton, Qt::LeftButton);
            // One question is asked, and it names the block around the chosen one because that
            // block is affected too.
            QCOMPARE(Texts().size(), 1);
            QCOMPARE(Titles(), QStringList({"TAV Question"}));
            QVERIFY2(Texts()[0].startsWith(QStringLiteral("OK to unblock:")), qPrintable(Texts()[0]));
            QVERIFY2(Texts()[0].contains(QStringLiteral("Outer")), qPrintable(Texts()[0]));
            // After No the inner block is still inside the outer one.
            QVERIFY(GetEnclosingBlock(&innerBlock->base));

            Texts().clear();
            Answer() = QStringLiteral("Yes");
            Pick(d, QStringLiteral("Inner"));
            QTest::mouseClick(d->unblockButton, Qt::LeftButton);
            QCOMPARE(Texts().size(), 1);
            QCOMPARE(SetsNode("Ore Mine")->containingBlock, static_cast<Block*>(nullptr));
            // Blast Furnace was a member of the outer block alone. That it is free again shows
            // that unblocking the inner set dissolved the block around it as well.
            QCOMPARE(SetsNode("Blast Furnace")->containingBlock, static_cast<Block*>(nullptr));

            // Block on " <None Found>" is refused.
            Texts().clear();
            // The mask matches no set, so the button is pressed with the placeholder row as the
            // sole entry.
            ShowRow(d, 2, QStringLiteral("zz*"));
            QTest::mouseClick(d->blockButton, Qt::LeftButton);
            QCOMPARE(Texts(), QStringList({"No structural set to block. Please select a set."}));
            // Blocking and unblocking act on the sets themselves, so they are looked up again by
            // name in any kind, and one that is gone is skipped.
            for (const char* n : {"Inner", "Outer"})
                if (Set* s = FindSetByName(SetsRoot(), n, AnySetKind))
                    DeleteSet(SetsRoot(), s);
        });
    }

    void infeasibleSolveSelectsTheSet()
    {
        const QString path = dir_.path() + "/inf.sym";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // S1 supplies at most 100 while D1 asks for exactly 150, and missing either limit costs
        // infinity. The 50 units short cannot be covered, so the solve has to report the model as
        // infeasible.
        file.write("addcommodity <name> \"Steel\"\n"
                   "addnode <type> \"Supply\" <name> \"S1\" <max> 100 <cost> 2 <undercost> +infinity <overcost> +infinity\n"
                   "addnode <type> \"Demand\" <name> \"D1\" <min> 150 <max> 150 <undercost> +infinity <overcost> +infinity\n"
                   "addattach <node> \"S1\" <commodity> \"Steel\" <in> False\n"
                   "addattach <node> \"D1\" <commodity> \"Steel\" <in> True\n"
                   "addarc <commodity> \"Steel\" <from> \"S1\" <to> \"D1\" <cost> 1\n");
        // Closing writes out what is still buffered; the load below reads the file by its path.
        file.close();
        const QByteArray name = path.toUtf8();
        guitest::RunGui([&name](QORBQtMainWindow* w) {
            QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", name.constData()}), 1);
            SetUIDialog* d = OpenSets(w);
            QVERIFY(d);
            // The window is put on another row first, so that row 0 showing afterwards is the work
            // of the solve.
            ShowRow(d, 4);
            // Accepts what the solve asks, so that it goes on to show the set.
            Answer() = QStringLiteral("Yes");
            guitest::Run(script::kSolve, {"solve"});
            QVERIFY(FindSetByName(SetsRoot(), "-Infeasible", AnySetKind));
            QVERIFY(d->isVisible());
            QCOMPARE(d->currentRow(), 0);
            QCOMPARE(d->setList->currentItem()->text(), QStringLiteral("-Infeasible"));
            SetBrowserDialogImpl* browser = ExistingSetBrowser();
            QVERIFY(browser && browser->isVisible());
            // The browser is expected to show the very set the solve left in the model, not
            // another set of that name.
            QCOMPARE(ShownBrowserSet(), FindSetByName(SetsRoot(), "-Infeasible", AnySetKind));
            browser->slotClose();
        });
        // The small model is replaced by the example again, which the following cases use.
        QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/example.sym"}), 1);
    }

    // The Fix and Unfix entries of the main window act on the set chosen in the Sets window;
    // nothing is selected on the map for them here.
    void fixTheChosenSet()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            SetUIDialog* d = OpenSets(w);
            QVERIFY(d);
            Set* set = MakeSet("FixMe", LinkSet, {"Ore Mine"});
            ShowRow(d, 0);
            Pick(d, QStringLiteral("FixMe"));
            // Nothing may be fixed beforehand, or the count after Fix would say nothing about the
            // entry.
            QCOMPARE(FixedFlags(SetsNode("Ore Mine")), 0);
            QAction* fix = WindowEntry(w, {"Edit", "Replace", "Fix", "Set"});
            QVERIFY(fix && fix->isEnabled());
            fix->trigger();
            QVERIFY(FixedFlags(SetsNode("Ore Mine")) > 0);
            // Coke Plant is not in the set and has to stay untouched.
            QCOMPARE(FixedFlags(SetsNode("Coke Plant")), 0);
            QAction* unfix = WindowEntry(w, {"Edit", "Replace", "Unfix", "Set"});
            QVERIFY(unfix && unfix->isEnabled());
            unfix->trigger();
            QCOMPARE(FixedFlags(SetsNode("Ore Mine")), 0);
            DeleteSet(SetsRoot(), set);
        });
    }

    // Takes the tool through new, rename with a change of kind, and destroy, all by way of the
    // name field and the mode buttons. The mode stays as it was last chosen, so the order of the
    // clicks matters.
    void setTool()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            SetUIDialog* d = OpenSets(w);
            QVERIFY(d);
            DialogEntry(d, {"Edit", "Set Tool..."});
            SetToolDialogImpl* tool = SetToolDialogImpl::existing();
            QVERIFY(tool && tool->isVisible());
            QCOMPARE(tool->windowTitle(), QStringLiteral("Set Tool"));
            // The blanks around the name are cut off: the set is then found as "S1".
            tool->setNameED->setText(QStringLiteral(" S1 "));
            QTest::mouseClick(tool->applyPB, Qt::LeftButton);
            Set* s1 = FindSetByName(SetsRoot(), "S1", LinkSet);
            QVERIFY(s1);
            // The field still holds the same name, so the second Apply asks for a set that exists
            // by now.
            QTest::mouseClick(tool->applyPB, Qt::LeftButton);
            QCOMPARE(Texts(), QStringList({"Set names must be unique. Please choose another."}));

            // Name limits.
            Texts().clear();
            // Nothing is left of this name once the blanks are cut off, and it is refused as
            // invalid.
            tool->setNameED->setText(QStringLiteral("   "));
            QTest::mouseClick(tool->applyPB, Qt::LeftButton);
            tool->setNameED->setText(QString(256, QLatin1Char('x')));
            QTest::mouseClick(tool->applyPB, Qt::LeftButton);
            QCOMPARE(Texts(), QStringList({"Invalid set name. Please choose another.",
                                           "Set names must shorter than 256 characters. Please choose another."}));
            // The limit from its other side: 255 characters are accepted where 256 were refused.
            tool->setNameED->setText(QString(255, QLatin1Char('x')));
            QTest::mouseClick(tool->applyPB, Qt::LeftButton);
            Set* longSet = FindSetByName(SetsRoot(), QByteArray(255, 'x').constData(), LinkSet);
            QVERIFY(longSet);
            DeleteSet(SetsRoot(), longSet);

            // A converting rename: a set already named like the intermediate name is left alone.
            Set* clash = MakeSet(" setTmpName", LinkSet, {"Customer"});
            AddToSet(s1, H(SetsNode("Depot")));
            RefreshSetUIDialog();
            ShowRow(d, 0);
            Pick(d, QStringLiteral("S1"));
            // Picking a set in the Sets window also fills the name field of the open tool.
            QCOMPARE(tool->setNameED->text(), QStringLiteral("S1"));
            // With the structural kind and the rename mode chosen, Apply turns the user set S1
            // into a structural set under the new name.
            QTest::mouseClick(tool->structuralRB, Qt::LeftButton);
            QTest::mouseClick(tool->renameRB, Qt::LeftButton);
            // A rename makes no new set, so there is nothing to choose for its initial content.
            QVERIFY(!tool->initializeGB->isEnabled());
            tool->setNameED->setText(QStringLiteral("S2"));
            Texts().clear();
            QTest::mouseClick(tool->applyPB, Qt::LeftButton);
            QVERIFY(Texts().isEmpty());
            QCOMPARE(FindSetByName(SetsRoot(), "S1", AnySetKind), static_cast<Set*>(nullptr));
            Set* s2 = FindSetByName(SetsRoot(), "S2", StructuralSet);
            QVERIFY(s2);
            // The members survive the change of kind: the buckets of Depot in the user set lead to
            // the node Depot here.
            QCOMPARE(NodeNames(s2), QSet<QString>({"Depot"}));
            QCOMPARE(FindSetByName(SetsRoot(), " setTmpName", LinkSet), clash);
            QCOMPARE(NodeNames(clash), QSet<QString>({"Customer"}));

            // Delete acts on the typed name; a mask set is not the tool's to delete.
            QTest::mouseClick(tool->destroyRB, Qt::LeftButton);
            // "Selected" exists as a set, but as a mask set it is refused. The highlighted set in
            // the Sets window is not destroyed in its place.
            tool->setNameED->setText(QStringLiteral("Selected"));
            QTest::mouseClick(tool->applyPB, Qt::LeftButton);
            QCOMPARE(Texts(), QStringList({"Invalid set to destroy."}));
            tool->setNameED->setText(QStringLiteral("S2"));
            QTest::mouseClick(tool->applyPB, Qt::LeftButton);
            QCOMPARE(FindSetByName(SetsRoot(), "S2", AnySetKind), static_cast<Set*>(nullptr));
            // Back to the mode that creates, since the next Apply is meant to make a set.
            QTest::mouseClick(tool->newRB, Qt::LeftButton);

            // A double quote is the single quote a save writes in its place: the set takes that name,
            // the other spelling is that set's name, and the destroy finds it either way.
            Texts().clear();
            tool->setNameED->setText(QStringLiteral("Q\"1"));
            QTest::mouseClick(tool->applyPB, Qt::LeftButton);
            Set* q1 = FindSetByName(SetsRoot(), "Q'1", LinkSet);
            QVERIFY(q1);
            QCOMPARE(QByteArray(q1->name), QByteArray("Q'1"));
            tool->setNameED->setText(QStringLiteral("Q'1"));
            QTest::mouseClick(tool->applyPB, Qt::LeftButton);
            QCOMPARE(Texts(), QStringList({"Set names must be unique. Please choose another."}));
            QTest::mouseClick(tool->destroyRB, Qt::LeftButton);
            tool->setNameED->setText(QStringLiteral("Q\"1"));
            QTest::mouseClick(tool->applyPB, Qt::LeftButton);
            QCOMPARE(FindSetByName(SetsRoot(), "Q'1", AnySetKind), static_cast<Set*>(nullptr));
            QTest::mouseClick(tool->newRB, Qt::LeftButton);
            DeleteSet(SetsRoot(), clash);
        });
    }

    // With the calculator open, picking a set in the Sets window applies it to the mask set
    // "Accumulator" under the chosen operation. Under Assign the direction turns round and the
    // pick receives the accumulator.
    void calculator()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            SetUIDialog* d = OpenSets(w);
            QVERIFY(d);
            Set* a = MakeSet("A", LinkSet, {"Ore Mine", "Coke Plant"});
            Set* b = MakeSet("B", LinkSet, {"Coke Plant", "Depot"});
            SetCalcDialogImpl* calc = OpenCalculator(d);
            QVERIFY(calc);
            ShowRow(d, 0);
            // Refilling the list picks its first set; Clear starts a new sequence.
            QTest::mouseClick(calc->clearPB, Qt::LeftButton);
            Pick(d, QStringLiteral("A"));
            QCOMPARE(calc->resultTE->toPlainText(), QStringLiteral("A\n"));
            // The difference is symmetric: {Ore Mine, Coke Plant} and {Coke Plant, Depot} give
            // {Ore Mine, Depot}. A plain subtraction would leave Ore Mine alone.
            QTest::mouseClick(calc->differenceRB, Qt::LeftButton);
            Pick(d, QStringLiteral("B"));
            QCOMPARE(calc->resultTE->toPlainText(), QStringLiteral("(Difference) B\n"));
            Set* accumulator = FindSetByName(SetsRoot(), "Accumulator", MaskSet);
            QVERIFY(accumulator);
            QCOMPARE(NodeNames(accumulator), QSet<QString>({"Ore Mine", "Depot"}));
            // A set that is combined into the result keeps its own members.
            QCOMPARE(NodeNames(b), QSet<QString>({"Coke Plant", "Depot"}));

            // Assigning to a user set asks, and Yes replaces its members: a change of the model.
            QTest::mouseClick(calc->assignRB, Qt::LeftButton);
            Answer() = QStringLiteral("Yes");
            // Reset before the pick, so that the flag tells whether this assignment marked the
            // model as changed.
            SetModelModified(false);
            Pick(d, QStringLiteral("A"));
            QCOMPARE(Texts(), QStringList({"Replace set \"A\" with result in Set Calculator?"}));
            QCOMPARE(Titles(), QStringList({"TAV Question"}));
            QCOMPARE(NodeNames(a), QSet<QString>({"Ore Mine", "Depot"}));
            QVERIFY(IsModelModified());
            QCOMPARE(calc->resultTE->toPlainText(), QStringLiteral("(Assign) A\n"));

            // A class set cannot take the result (the row is switched under Union: the refill picks).
            QTest::mouseClick(calc->unionRB, Qt::LeftButton);
            ShowRow(d, 4);
            QTest::mouseClick(calc->assignRB, Qt::LeftButton);
            Texts().clear();
            // "Supply" stands for the objects of a class, so its members follow from the model and
            // cannot be replaced.
            Pick(d, QStringLiteral("Supply"));
            QCOMPARE(Texts(), QStringList({"Cannot assign set \"Accumulator\" to set \"Supply\"."}));
            ShowRow(d, 0);
            QTest::mouseClick(calc->unionRB, Qt::LeftButton);

            // "Union with Selected" with an empty selection keeps the set's members either way; only
            // the Yes stores the result into the set.
            WindowEntry(w, {"Edit", "Unselect", "All"})->trigger();
            // The members are equal after either answer, so the modified flag is what tells a
            // stored result from a refused one.
            for (const char* answer : {"No", "Yes"}) {
                Answer() = QString::fromLatin1(answer);
                Pick(d, QStringLiteral("B"));
                // Cleared after the pick, so that the titles hold just the question this entry
                // asks.
                Titles().clear();
                SetModelModified(false);
                DialogEntry(d, {"Actions", "Union with Selected"});
                QCOMPARE(NodeNames(b), QSet<QString>({"Coke Plant", "Depot"}));
                QCOMPARE(IsModelModified(), Answer() == QLatin1String("Yes"));
                // This question carries the product's name.
                QCOMPARE(Titles().size(), 1);
                QVERIFY(Titles()[0] != QLatin1String("TAV Question"));
            }
            // Without a chosen set.
            Texts().clear();
            // Called directly with a target, a source and the operation: A takes over the members
            // of B.
            UpdateSetCalcDialog(a, b, kSetCalcAssign);
            QCOMPARE(NodeNames(a), QSet<QString>({"Coke Plant", "Depot"}));
            QTest::mouseClick(calc->clearPB, Qt::LeftButton);
            QCOMPARE(calc->resultTE->toPlainText(), QString());
            // Clear empties both the text of the calculator and the accumulator behind it.
            QVERIFY(NodeNames(accumulator).isEmpty());
            DeleteSet(SetsRoot(), a);
            DeleteSet(SetsRoot(), b);
        });
    }

    // Uncover turns a set into the map selection. For a block set it first has to bring the
    // members out of their block.
    void uncoverFromTheDialog()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            SetUIDialog* d = OpenSets(w);
            QVERIFY(d);
            WindowEntry(w, {"Edit", "Unselect", "All"})->trigger();
            MakeSet("Raw", StructuralSet, {"Ore Mine", "Coke Plant"});
            ShowRow(d, 2);
            Pick(d, QStringLiteral("Raw"));
            QTest::mouseClick(d->blockButton, Qt::LeftButton);
            QVERIFY(SetsNode("Ore Mine")->containingBlock);
            // The block set: its members come out of the block and become the selection.
            ShowRow(d, 3);
            Pick(d, QStringLiteral("Raw"));
            QTest::mouseClick(d->uncoverButton, Qt::LeftButton);
            QCOMPARE(SetsNode("Ore Mine")->containingBlock, static_cast<Block*>(nullptr));
            QVERIFY(SetsNode("Ore Mine")->base.flags & ObjFlagSelected);
            QVERIFY(SetsNode("Coke Plant")->base.flags & ObjFlagSelected);
            QVERIFY(!(SetsNode("Depot")->base.flags & ObjFlagSelected));
            // Uncovering a block works through a helper set of this name, which must not remain in
            // the model.
            QCOMPARE(FindSetByName(SetsRoot(), "tmpStructSet", AnySetKind), static_cast<Set*>(nullptr));
            // A user set of buckets: the owners are selected too.
            Set* user = MakeSet("Depot only", LinkSet, {"Depot"});
            ShowRow(d, 0);
            Pick(d, QStringLiteral("Depot only"));
            QTest::mouseClick(d->uncoverButton, Qt::LeftButton);
            QVERIFY(SetsNode("Depot")->base.flags & ObjFlagSelected);
            // Uncover replaces the selection: Ore Mine was selected by the step before and is no
            // longer.
            QVERIFY(!(SetsNode("Ore Mine")->base.flags & ObjFlagSelected));
            WindowEntry(w, {"Edit", "Unselect", "All"})->trigger();
            DeleteSet(SetsRoot(), user);
            // Its block is gone by now, so the set is looked up in any kind and deleted if it is
            // still there.
            if (Set* raw = FindSetByName(SetsRoot(), "Raw", AnySetKind))
                DeleteSet(SetsRoot(), raw);
        });
    }

    // The example has three periods and a user set lists buckets, so each node added to the set
    // stands for three more rows: 3 with Depot, 6 with Customer, 9 with Ore Mine. The row count
    // thus tells whether a refresh took place.
    void browserRefreshRules()
    {
        guitest::RunGui([](QORBQtMainWindow*) {
            Set* shown = MakeSet("Shown", LinkSet, {"Depot"});
            Set* other = MakeSet("Other", LinkSet, {"Customer"});
            OpenSetBrowser(shown);
            SetBrowserDialogImpl* browser = ExistingSetBrowser();
            QVERIFY(browser);
            QTreeWidget* tree = browser->browser()->tree();
            QCOMPARE(tree->topLevelItemCount(), 3);  // Depot in three periods
            // A changed user set is refilled only when it is named.
            AddToSet(shown, H(SetsNode("Customer")));
            // Neither a null set nor another user set refills the browser, although the shown set
            // has gained a member.
            RefreshSetBrowserIfShown(nullptr);
            QCOMPARE(tree->topLevelItemCount(), 3);
            RefreshSetBrowserIfShown(other);
            QCOMPARE(tree->topLevelItemCount(), 3);
            RefreshSetBrowserIfShown(shown);
            QCOMPARE(tree->topLevelItemCount(), 6);
            QCOMPARE(ShownBrowserSet(), shown);
            // Deleting another set leaves the browser alone.
            DeleteSet(SetsRoot(), other);
            QCOMPARE(ShownBrowserSet(), shown);

            // Hidden around a load and shown again; a hidden one stays hidden.
            SuspendSetBrowser(true);
            QVERIFY(!browser->isVisible());
            SuspendSetBrowser(false);
            QVERIFY(browser->isVisible());
            // Closed by the user first. The suspend and resume that follow have to remember this
            // and must not bring the window back.
            browser->close();
            SuspendSetBrowser(true);
            SuspendSetBrowser(false);
            QVERIFY(!browser->isVisible());
            // Nothing is refilled while hidden; the next refresh after showing is.
            AddToSet(shown, H(SetsNode("Ore Mine")));
            RefreshSetBrowserIfShown(shown);
            // Still the old six rows, as the refresh came while the window was hidden.
            QCOMPARE(tree->topLevelItemCount(), 6);
            browser->show();
            RefreshSetBrowser();
            QCOMPARE(tree->topLevelItemCount(), 9);
            browser->close();
            DeleteSet(SetsRoot(), shown);
        });
    }

    void periodOrderAndFoundSetShow()
    {
        // The period column sorts by the period's place, not by its name.
        QTreeWidget tree;
        tree.setColumnCount(9);
        // The item gets the column that holds the period and the period's place. "April" is given
        // place 2 and "May" place 0, so an order by name would put April first and the expected
        // order puts May first. The tree owns both items.
        auto* late = new PeriodIndexListViewItem(&tree, 8, 2);
        late->setText(8, QStringLiteral("April"));
        auto* early = new PeriodIndexListViewItem(&tree, 8, 0);
        early->setText(8, QStringLiteral("May"));
        tree.sortItems(8, Qt::AscendingOrder);
        QCOMPARE(tree.topLevelItem(0)->text(8), QStringLiteral("May"));
        // Column 1 is empty in both rows, so they are equal there and the period's place decides.
        tree.sortItems(1, Qt::AscendingOrder);  // equal names: period order
        QCOMPARE(tree.topLevelItem(0)->text(8), QStringLiteral("May"));

        guitest::RunGui([](QORBQtMainWindow* w) {
            WindowEntry(w, {"Edit", "Unselect", "All"})->trigger();
            // "Show" of the find results uncovers the "-Found" there is when it is pressed: each
            // find makes the set anew.
            SetBrowserWidget widget;
            // Marks the widget as one that shows find results, which is what ties its Show button
            // to the "-Found" set.
            widget.fromFoundSet = true;
            Set* found = MakeSet("-Found", LinkSet, {"Depot"});
            UpdateSetElementList(found);
            widget.fillTree(GetSetBrowserRows(), found);
            QVERIFY(widget.showButton()->isEnabled());
            // The widget was filled from this set, which is now gone. Show therefore has to look
            // up "-Found" by name and must not use the set it was given.
            DeleteSet(SetsRoot(), found);
            Set* again = MakeSet("-Found", LinkSet, {"Customer"});
            QTest::mouseClick(widget.showButton(), Qt::LeftButton);
            // The selection holds the node of the new set and not the one listed in the rows.
            QVERIFY(SetsNode("Customer")->base.flags & ObjFlagSelected);
            QVERIFY(!(SetsNode("Depot")->base.flags & ObjFlagSelected));
            DeleteSet(SetsRoot(), again);
            // With no "-Found" at all, Show does nothing.
            WindowEntry(w, {"Edit", "Unselect", "All"})->trigger();
            QTest::mouseClick(widget.showButton(), Qt::LeftButton);
            QVERIFY(!(SetsNode("Customer")->base.flags & ObjFlagSelected));
        });
    }

    void querySetEntries()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            SetUIDialog* d = OpenSets(w);
            QVERIFY(d);
            Set* set = MakeSet("Two", LinkSet, {"Depot", "Customer"});
            ShowRow(d, 0);
            Pick(d, QStringLiteral("Two"));
            // The checks count the open queries of the whole model, so they start from none.
            CloseAllQueries();
            // The single-period windows of the set's nodes; the arcs entry finds none here.
            DialogEntry(d, {"Query Set", "Single-Period", "Nodes"});
            QCOMPARE(CountOpenQueries(SetsRoot()), 2);
            // The set holds buckets of nodes, so there are no arcs to open and the count stays at
            // 2.
            DialogEntry(d, {"Query Set", "Single-Period", "Arcs"});
            QCOMPARE(CountOpenQueries(SetsRoot()), 2);
            DialogEntry(d, {"Query Set", "Close All"});
            QCOMPARE(CountOpenQueries(SetsRoot()), 0);
            // Windows still to come are offered disabled, with what they will do.
            emit d->queryMenu->aboutToShow();
            QAction* multi = FindEntry(d->menuBar, {"Query Set", "Multi-Period"});
            QAction* bar = FindEntry(d->menuBar, {"Query Set", "Multi-Period Bar Chart"});
            QVERIFY(multi && bar);
            // An entry is enabled exactly when a window has been registered to open for it, so
            // this holds with and without one.
            QCOMPARE(multi->isEnabled(), SetQueryOpeners().openMultiPeriod != nullptr);
            QCOMPARE(bar->isEnabled(), SetQueryOpeners().openBarChart != nullptr);
            if (!bar->isEnabled())
                QVERIFY(!bar->statusTip().isEmpty());
            DeleteSet(SetsRoot(), set);
        });
    }

    void querySetStopsAtTheLimitWithItsMessage()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            SetUIDialog* d = OpenSets(w);
            QVERIFY(d);
            // Three classes, listed against their class order.
            Set* set = MakeSet("Three", LinkSet, {"Customer", "Depot", "Ore Mine"});
            ShowRow(d, 0);
            Pick(d, QStringLiteral("Three"));
            CloseAllQueries();
            Root* root = SetsRoot();
            // Nineteen open queries leave room for one more under the limit of 20. They are all of
            // Coke Plant, which is not in the set, so none of them stands for a member.
            for (int i = 0; i < 19; ++i) {
                QuerySingle* q = CreateQuerySingle(H(SetsNode("Coke Plant")), false, false, false);
                QVERIFY(q);
                // Creating a query does not make it an open one; it is linked into the model's
                // list, which is what the limit counts.
                LinkOpenQuery(root, &q->base.base);
            }
            const QString limit = QStringLiteral("Cannot have more than 20 queries at one time. Please close some.");
            // One more window, the lowest class's (Supply), then the message once.
            Texts().clear();
            DialogEntry(d, {"Query Set", "Single-Period", "Nodes"});
            QCOMPARE(CountOpenQueries(root), 20);
            // Ore Mine was named last when the set was made and still gets the one free place, so
            // the windows are opened by class and not in the order of the names.
            QVERIFY(FindQueryOfObj(H(SetsNode("Ore Mine"))));
            // Two nodes found no room, and yet the message comes once and not for each of them.
            QCOMPARE(Texts(), QStringList{limit});
            // The arcs asked alone are told too.
            Texts().clear();
            // A set holding arcs and no nodes shows that the Arcs entry reports the limit itself.
            Set* arcs = CreateSet(root, "Arcs", LinkSet, 0);
            AddToSet(arcs, H(FindArc(SetsNode("Depot"), SetsNode("Customer"), FindCommodity("Steel", nullptr))));
            ShowRow(d, 0);
            Pick(d, QStringLiteral("Arcs"));
            DialogEntry(d, {"Query Set", "Single-Period", "Arcs"});
            QCOMPARE(CountOpenQueries(root), 20);
            QCOMPARE(Texts(), QStringList{limit});
            // The linked queries are freed before their objects are used by other cases.
            FreeAllQueries(root);
            DeleteSet(root, arcs);
            DeleteSet(root, set);
        });
    }

    void browser()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            Root* root = SetsRoot();
            Set* mixed = CreateSet(root, "Mixed", LinkSet, 0);
            // The node itself, not its buckets (which AddToSet would add for a user set).
            QVERIFY(InsertSetElement(mixed, H(SetsNode("Ore Mine"))));
            // AddToSet is bypassed here, so the node's count of the sets it is in has to be raised
            // by hand to agree with the new element.
            SetsNode("Ore Mine")->base.setCount += 1;
            Arc* arc = FindArc(SetsNode("Blast Furnace"), SetsNode("Depot"), FindCommodity("Steel", nullptr));
            QVERIFY(arc);
            Bucket* third = arc->firstBucket;
            // Two steps on from the first bucket give the one at index 2, that of the third
            // period. The loop stops early if the chain is shorter.
            for (int i = 0; i < 2 && third; ++i)
                third = reinterpret_cast<Bucket*>(third->base.base.next);
            QVERIFY(third);
            AddToSet(mixed, H(third));
            AddToSet(mixed, H(FindCommodity("Steel", nullptr)));
            OpenSetBrowser(mixed);
            SetBrowserDialogImpl* browser = ExistingSetBrowser();
            QVERIFY(browser && browser->isVisible());
            QCOMPARE(browser->parentWidget(), static_cast<QWidget*>(w));
            QCOMPARE(browser->windowTitle(), QStringLiteral("Set Browser"));
            QTreeWidget* tree = browser->browser()->tree();
            // Three members give two rows: the commodity is not listed.
            QCOMPARE(tree->topLevelItemCount(), 2);
            QTreeWidgetItem* arcRow = RowOfType(tree, QStringLiteral("Arc"));
            QVERIFY(arcRow);
            QCOMPARE(arcRow->text(8), QStringLiteral("Week 3"));
            QCOMPARE(arcRow->text(2), QStringLiteral("Blast Furnace"));
            QCOMPARE(arcRow->text(3), QStringLiteral("Depot"));
            QCOMPARE(GetSetBrowserRows().size(), size_t(2));
            // The columns for the ends of an arc are shown because a row of the list is an arc.
            QVERIFY(!tree->isColumnHidden(2));
            QVERIFY(tree->isColumnHidden(5));
            // The period of the listed bucket is marked too. Other bits may be set in the field,
            // so just the mark's bits are compared.
            QCOMPARE(GetPeriodAt(2)->highlight & ShownSetMark, ShownSetMark);
            QVERIFY(browser->browser()->viewButton()->isEnabled());
            QVERIFY(!browser->browser()->showButton()->isEnabled());

            // Deleting the shown set empties the browser.
            DeleteSet(root, mixed);
            QCOMPARE(ShownBrowserSet(), static_cast<Set*>(nullptr));
            // An empty browser has one row with the text "Empty" in place of members, so a row
            // count of 1 alone does not mean there is a member.
            QCOMPARE(tree->topLevelItemCount(), 1);
            QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Empty"));
            QVERIFY(tree->isColumnHidden(2));
            QVERIFY(!browser->browser()->viewButton()->isEnabled());

            // A risk strategy's users: the title names the set; closing goes back to the registry once.
            Set* risk = MakeSet("Risk Name: R1", LinkSet, {"Depot"});
            g_registryShown = 0;
            SetWindowHooks().showRiskRegistry = [] { ++g_registryShown; };
            // The registry sets this when it asks for the users of a strategy. It changes the
            // window's title and sends the user back to the registry on closing.
            SetWindowHooks().riskAssociationBrowsing = true;
            OpenSetBrowser(risk);
            QCOMPARE(browser->windowTitle(), QStringLiteral("Risk Name: R1 - Associated Nodes and Arcs"));
            QTest::mouseClick(browser->findChild<QPushButton*>(QStringLiteral("closePB")), Qt::LeftButton);
            QVERIFY(!browser->isVisible());
            QCOMPARE(g_registryShown, 1);
            // The mark is used up by the first closing. The second opening is an ordinary one, and
            // closing it leaves the counter at 1.
            QVERIFY(!SetWindowHooks().riskAssociationBrowsing);
            OpenSetBrowser(risk);
            browser->close();
            QCOMPARE(g_registryShown, 1);
            // Taken out again, so that closing a browser in a later case does not call this
            // counter.
            SetWindowHooks().showRiskRegistry = nullptr;
            DeleteSet(root, risk);

            // A browser showing "Selected" follows a selection made in the window.
            WindowEntry(w, {"Edit", "Unselect", "All"})->trigger();
            // "Selected" is a mask set whose members follow the selection, so the rows are
            // expected to change without the set being opened again.
            OpenSetBrowser(FindSelectedSet(root, MaskSet));
            QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Empty"));
            QAction* all = WindowEntry(w, {"Edit", "Select", "All"});
            QVERIFY(all && all->isEnabled());
            all->trigger();
            QVERIFY(tree->topLevelItemCount() > 1);
            QVERIFY(RowOfType(tree, QStringLiteral("Arc")));
            WindowEntry(w, {"Edit", "Unselect", "All"})->trigger();
            QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Empty"));
            browser->close();
        });
    }

    // The program refills the set dialog after sets change, after a save, a solve or a find, and
    // when Tools > Sets... is chosen; the set it selects again is not picked by the user, so the
    // calculator's result stays as the user made it.
    void calculatorKeepsItsResultThroughRefills()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            SetUIDialog* d = OpenSets(w);
            QVERIFY(d);
            MakeSet("A", LinkSet, {"Ore Mine", "Coke Plant"});
            Set* b = MakeSet("B", LinkSet, {"Coke Plant", "Depot"});
            Set* c = MakeSet("C", LinkSet, {"Customer"});
            SetCalcDialogImpl* calc = OpenCalculator(d);
            QVERIFY(calc);
            ShowRow(d, 0);
            QTest::mouseClick(calc->clearPB, Qt::LeftButton);
            Pick(d, QStringLiteral("A"));
            QTest::mouseClick(calc->differenceRB, Qt::LeftButton);
            Pick(d, QStringLiteral("B"));
            Set* accumulator = FindSetByName(SetsRoot(), "Accumulator", MaskSet);
            QVERIFY(accumulator);
            // The symmetric difference of A and B; Coke Plant is in both and falls out.
            const QSet<QString> result{"Ore Mine", "Depot"};
            QCOMPARE(NodeNames(accumulator), result);

            DialogEntry(d, {"Edit", "Set Tool..."});
            SetToolDialogImpl* tool = SetToolDialogImpl::existing();
            QVERIFY(tool && tool->isVisible());
            QStringList made;
            // The three ways to have the window refilled: making a set with the tool, choosing the
            // menu entry again, and a solve. They are kept as functions because the list runs
            // twice, once under Difference and once under Assign.
            const std::function<void()> refills[] = {
                [&] {
                    // The name is numbered by how many were made before, "New 0" and then "New 1",
                    // because the tool refuses a name that exists.
                    made << QStringLiteral("New %1").arg(made.size());
                    QTest::mouseClick(tool->newRB, Qt::LeftButton);
                    tool->setNameED->setText(made.last());
                    QTest::mouseClick(tool->applyPB, Qt::LeftButton);
                    QVERIFY(FindSetByName(SetsRoot(), made.last().toUtf8().constData(), LinkSet));
                },
                [&] { WindowEntry(w, {"Tools", "Sets..."})->trigger(); },
                [&] { guitest::Run(script::kSolve, {"solve"}); },
            };
            for (const auto& refill : refills) {
                Texts().clear();
                refill();
                QCOMPARE(d->setList->currentItem()->text(), QStringLiteral("B"));
                // If the refill counted as a pick, B would be applied again: {Ore Mine, Depot} and
                // {Coke Plant, Depot} would give {Ore Mine, Coke Plant}.
                QCOMPARE(NodeNames(accumulator), result);
                QCOMPARE(calc->resultTE->toPlainText(), QStringLiteral("(Difference) B\n"));
                QVERIFY(Texts().isEmpty());
            }
            // Under Assign a refill asks nothing and leaves the set alone; the user's pick assigns.
            QTest::mouseClick(calc->assignRB, Qt::LeftButton);
            // With Yes as the answer, an assignment wrongly started by a refill would go through
            // and show in the members of B.
            Answer() = QStringLiteral("Yes");
            for (const auto& refill : refills) {
                refill();
                QVERIFY2(Texts().isEmpty(), qPrintable(Texts().join('|')));
                QCOMPARE(NodeNames(b), QSet<QString>({"Coke Plant", "Depot"}));
            }
            Pick(d, QStringLiteral("C"));
            QCOMPARE(Texts(), QStringList({"Replace set \"C\" with result in Set Calculator?"}));
            QCOMPARE(NodeNames(c), result);
            tool->hide();
            // Left on Union and hidden, so that picks in later cases are not taken into a
            // calculation.
            QTest::mouseClick(calc->unionRB, Qt::LeftButton);
            calc->hide();
            // The names of the three sets join those made by the tool, and the loop deletes them
            // all.
            made << QStringLiteral("A") << QStringLiteral("B") << QStringLiteral("C");
            for (const QString& name : made)
                DeleteSet(SetsRoot(), FindSetByName(SetsRoot(), name.toUtf8().constData(), LinkSet));
        });
    }

    // Union, intersection and symmetric difference of random user sets (of buckets), structural
    // sets (of nodes and arcs, standing for all their buckets) and class sets, picked in the set dialog one after
    // another, and the result assigned to a user and a structural set, against the same sums worked
    // out here on the buckets; the last results are saved and read back.
    void calculatorAgreesWithBucketSums()
    {
        const QByteArray saved = (dir_.path() + "/sums.sym").toUtf8();
        constexpr int kRounds = 30;
        guitest::RunGui([&saved](QORBQtMainWindow* w) {
            Root* root = SetsRoot();
            SetUIDialog* d = OpenSets(w);
            QVERIFY(d);
            SetCalcDialogImpl* calc = OpenCalculator(d);
            QVERIFY(calc);
            using Buckets = QSet<LoadSave*>;
            // The nodes and arcs of the top graph, which is also where the sets below take their
            // members from.
            std::vector<LoadSave*> owners;
            ForEachNodeAndArc(root->topGraph, [](void* c, void* o) {
                static_cast<std::vector<LoadSave*>*>(c)->push_back(H(o));
                return 0;
            }, &owners);
            // The buckets of one node or arc. Both kinds have a chain of their own, so the class
            // decides which field the walk starts from.
            auto bucketsOf = [](LoadSave* o) {
                Buckets out;
                Bucket* b = o->classId == ClassArc ? reinterpret_cast<Arc*>(o)->firstBucket : reinterpret_cast<Node*>(o)->firstBucket;
                for (; b; b = reinterpret_cast<Bucket*>(b->base.base.next))
                    out.insert(H(b));
                return out;
            };
            std::vector<LoadSave*> all;
            for (LoadSave* o : owners)
                for (LoadSave* b : bucketsOf(o))
                    all.push_back(b);
            // Returns a reference, so the same helper reads the flags of a bucket and, further
            // down, sets them.
            auto flags = [](LoadSave* o) -> uint32_t& { return reinterpret_cast<Element*>(o)->flags; };
            // The content of the accumulator is read from the flag bit on the buckets and not
            // through the set, so the check does not depend on the set calls it is meant to judge.
            auto accumulated = [&] {
                Buckets out;
                for (LoadSave* b : all)
                    if (flags(b) & ObjFlagWorkingSelection)
                        out.insert(b);
                return out;
            };
            // A row switch refills the list, which picks a set: the calculator is hidden meanwhile.
            auto showRowQuietly = [&](int row) {
                calc->hide();
                ShowRow(d, row);
                calc->show();
            };
            // Indexed by the operation number used below: 0 union, 1 intersection, 2 difference.
            QRadioButton* radios[] = {calc->unionRB, calc->intersectRB, calc->differenceRB};
            // The fixed seed gives the same sequence of numbers in every run.
            std::mt19937 random(20261230);
            for (int round = 0; round < kRounds; ++round) {
                std::vector<std::pair<Set*, Buckets>> sets;
                // Sets 0 and 1 are user sets, 2 and 3 structural ones. The names carry round and
                // index, such as "U0_1" and "S0_3", and so stay unique.
                for (int k = 0; k < 4; ++k) {
                    const bool user = k < 2;
                    const QByteArray name = QByteArray(user ? "U" : "S") + QByteArray::number(round) + '_' + QByteArray::number(k);
                    Set* s = CreateSet(root, name.constData(), user ? LinkSet : StructuralSet, 0);
                    // The buckets this set stands for, noted while it is filled. They are the
                    // second, independent account that the calculator is compared with.
                    Buckets stands;
                    if (user) {
                        for (LoadSave* b : all)
                            if (random() % 3 == 0) {
                                // A single bucket is added here, so a user set can hold one period
                                // of a node without the others.
                                AddToSet(s, b);
                                stands.insert(b);
                            }
                    } else {
                        for (LoadSave* o : owners)
                            if (random() % 3 == 0) {
                                AddToSet(s, o);
                                // A node or arc in a structural set stands for all its buckets,
                                // whichever period they belong to.
                                stands |= bucketsOf(o);
                            }
                    }
                    sets.push_back({s, stands});
                }
                // Class sets stand for the buckets of every object of their class.
                for (const char* className : {"Supply", "Demand", "Arc"}) {
                    Set* s = FindSetByName(root, className, TypeSet);
                    QVERIFY2(s, className);
                    Buckets stands;
                    for (LoadSave* o : owners)
                        if (o->classId == s->classId)
                            stands |= bucketsOf(o);
                    // A class without objects would make every step with it trivial, so the model
                    // has to have some.
                    QVERIFY(!stands.isEmpty());
                    sets.push_back({s, stands});
                }
                RefreshSetUIDialog();
                QTest::mouseClick(calc->clearPB, Qt::LeftButton);
                Buckets expected;
                for (int step = 0; step < 5; ++step) {
                    const auto& [s, stands] = sets[random() % sets.size()];
                    // The first step is a union, since the accumulator has just been emptied; a
                    // later one may be any of the three.
                    const int op = step == 0 ? 0 : int(random() % 3);
                    QTest::mouseClick(radios[op], Qt::LeftButton);
                    showRowQuietly(s->kind == LinkSet ? 0 : s->kind == StructuralSet ? 2 : 4);
                    Pick(d, QString::fromUtf8(s->name));
                    // The same operation on the noted buckets. The last branch is the symmetric
                    // difference: from {1, 2} and {2, 3} the union {1, 2, 3} less the common {2}
                    // leaves {1, 3}.
                    if (step == 0 || op == 0)
                        expected |= stands;
                    else if (op == 1)
                        expected &= stands;
                    else
                        expected = (expected | stands) - (expected & stands);
                    // Compared after each step, so a failure names the first operation that went
                    // wrong and not just the round.
                    QVERIFY2(accumulated() == expected, qPrintable(QStringLiteral("round %1 step %2").arg(round).arg(step)));
                }
                // Index 1 is a user set and index 3 a structural one, so the result is assigned
                // once to either kind.
                for (int t : {1, 3}) {
                    Set* target = sets[t].first;
                    // Union is chosen before the row switch, so the refill cannot be taken as an
                    // assignment; Assign follows once the row is in place.
                    QTest::mouseClick(calc->unionRB, Qt::LeftButton);
                    showRowQuietly(target->kind == LinkSet ? 0 : 2);
                    QTest::mouseClick(calc->assignRB, Qt::LeftButton);
                    Answer() = QStringLiteral("Yes");
                    // The row's refill picked its first set under Union: the accumulator is set back.
                    for (LoadSave* b : all)
                        flags(b) = expected.contains(b) ? flags(b) | ObjFlagWorkingSelection
                                                        : flags(b) & ~uint32_t(ObjFlagWorkingSelection);
                    Pick(d, QString::fromUtf8(target->name));
                    Buckets got, want;
                    if (target->kind == LinkSet) {
                        for (LoadSave* m : SetMembersInOrder(root, target))
                            got.insert(m);
                        want = expected;
                    } else {
                        // A structural set takes every node and arc with a bucket in the result.
                        for (LoadSave* m : SetMembersInOrder(root, target))
                            got |= bucketsOf(m);
                        // The result is widened to whole objects: if it holds one of the three
                        // buckets of a node, the node becomes a member and stands for all three.
                        for (LoadSave* o : owners)
                            if (!(bucketsOf(o) & expected).isEmpty())
                                want |= bucketsOf(o);
                    }
                    QVERIFY2(got == want, qPrintable(QStringLiteral("round %1 assign to %2").arg(round).arg(target->name)));
                }
                QTest::mouseClick(calc->unionRB, Qt::LeftButton);
                if (round + 1 == kRounds) {
                    // The last round's two results are saved and read back as they were.
                    const QStringList user = DescribedMembers(sets[1].first), structural = DescribedMembers(sets[3].first);
                    // The names are copied, because the load below replaces the model together
                    // with these sets.
                    const QByteArray userName(sets[1].first->name), structuralName(sets[3].first->name);
                    // At least one of the two has to have members, or the comparison after the
                    // load would be between empty lists.
                    QVERIFY(!user.isEmpty() || !structural.isEmpty());
                    QCOMPARE(guitest::Run(script::kSymSave, {"symsave", saved.constData()}), 1);
                    QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", saved.constData()}), 1);
                    // Looks the set up in the loaded model. A set that is missing reads as an
                    // empty list, which differs from any description with members.
                    auto reread = [](const QByteArray& name, int32_t kind) {
                        Set* s = FindSetByName(SetsRoot(), name.constData(), kind);
                        return s ? DescribedMembers(s) : QStringList();
                    };
                    QCOMPARE(reread(userName, LinkSet), user);
                    QCOMPARE(reread(structuralName, StructuralSet), structural);
                    // Leaves before the deletion below: after the load the pointers in sets, and
                    // root itself, belong to a model that no longer exists.
                    break;
                }
                // The sets made in this round are deleted; the class sets belong to the model and
                // stay.
                for (auto& entry : sets)
                    if (entry.first->kind != TypeSet)
                        DeleteSet(root, entry.first);
            }
            QTest::mouseClick(calc->clearPB, Qt::LeftButton);
            calc->hide();
        });
        QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/example.sym"}), 1);
    }

    // An import or a load hides the browser while it works and shows it again afterwards: it then
    // lists what the model now holds, not the rows (and the objects behind them) of before: a
    // deleted node, a node's old name, or the set of the model a load replaced.
    void browserFollowsImportsAndLoads()
    {
        const QString path = dir_.path() + "/members.cmd";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Two of the three browsed nodes are touched: one is deleted, the other gets a new name,
        // and Ore Mine stays as it is.
        file.write("deletenode \"Depot\"\nrenamenode \"Customer\" \"Client\"\n");
        file.close();
        const QByteArray name = path.toUtf8();
        // A model without blocks: the reblocking of an import hides the browser for good.
        QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/example.sym"}), 1);
        guitest::RunGui([&name](QORBQtMainWindow*) {
            Set* s = MakeSet("Browsed", StructuralSet, {"Depot", "Customer", "Ore Mine"});
            OpenSetBrowser(s);
            SetBrowserDialogImpl* browser = ExistingSetBrowser();
            QVERIFY(browser && browser->isVisible());
            QTreeWidget* tree = browser->browser()->tree();
            // Gives the names from column 1, sorted. In the placeholder row the text stands in
            // column 0, so that column is read there.
            auto names = [tree] {
                QStringList out;
                for (int i = 0; i < tree->topLevelItemCount(); ++i)
                    out << tree->topLevelItem(i)->text(tree->topLevelItem(i)->text(0) == QLatin1String("Empty") ? 0 : 1);
                out.sort();
                return out;
            };
            QCOMPARE(names(), QStringList({"Customer", "Depot", "Ore Mine"}));

            // The import forgets the shown set as a load does (a "new" line may replace the model).
            QCOMPARE(guitest::Run(script::kImport, {"import", name.constData()}), 1);
            QVERIFY(browser->isVisible());
            QCOMPARE(names(), QStringList({"Empty"}));
            // Beside the visible rows the browser keeps the objects behind them, and this list has
            // to be emptied as well, since one of the nodes was deleted.
            QVERIFY(BrowsedNodes().empty());
            // The set itself came through the import: it has lost Depot and lists Customer under
            // its new name.
            OpenSetBrowser(FindSetByName(SetsRoot(), "Browsed", StructuralSet));
            QCOMPARE(names(), QStringList({"Client", "Ore Mine"}));

            // File > Open: the shown set belonged to the model the load replaced.
            SetFileKind(kFileKindModel);
            SetModelFileName(QStringLiteral(TAV_TESTDATA_DIR "/example.sym"));
            // This load goes through the file manager, as File > Open does, and not through the
            // command used elsewhere in these cases.
            std::unique_ptr<LoadFileManager> manager = CreateLoadFileManager(TAV_TESTDATA_DIR "/example.sym");
            QVERIFY(manager->isOpen());
            QVERIFY(LoadAll(manager.get()));
            QVERIFY(browser->isVisible());
            QCOMPARE(names(), QStringList({"Empty"}));
            QVERIFY(BrowsedNodes().empty());
            browser->slotClose();
        });
    }

    // Enter in a mask field shows the row with the mask typed; Enter on a set of the list opens the
    // browser. Neither uncovers the highlighted set (the dialog has no default button).
    void enterFiltersAndUncoversNothing()
    {
        // The map selection serves as the witness here: it is emptied first, and any member in
        // "Selected" later would mean that Enter had pressed Uncover.
        guitest::RunGui([](QORBQtMainWindow* w) {
            SetUIDialog* d = OpenSets(w);
            QVERIFY(d);
            Set* plant = MakeSet("Plant A", LinkSet, {"Ore Mine"});
            Set* other = MakeSet("Other", LinkSet, {"Depot"});
            MakeSet("Plant S", StructuralSet, {"Customer"});
            ShowRow(d, 0);
            Pick(d, QStringLiteral("Other"));
            WindowEntry(w, {"Edit", "Unselect", "All"})->trigger();
            Set* selected = FindSelectedSet(SetsRoot(), MaskSet);
            SetModelModified(false);
            Texts().clear();
            // "Plant" without a wildcard has to match a whole name and finds none. "Plant ?"
            // stands for exactly one more character, and "Plant*" in row 0 does not list the
            // structural set, which belongs to row 2.
            const struct {
                int row;
                const char* mask;
                QStringList items;
            } rows[] = {
                {0, "Plant*", {"Plant A"}},
                {2, "Plant", {" <None Found>"}},
                {2, "Plant ?", {"Plant S"}},
                {0, "*", {"Other", "Plant A"}},
            };
            for (const auto& r : rows) {
                // The key goes to the field that has the focus, as when a user types there. No row
                // button is pressed.
                d->maskFields[r.row]->setFocus();
                d->maskFields[r.row]->setText(QString::fromLatin1(r.mask));
                QTest::keyClick(d->maskFields[r.row], Qt::Key_Return);
                QCOMPARE(d->currentRow(), r.row);
                QVERIFY2(SetsItems(d->setList) == r.items, r.mask);
                QVERIFY2(NodeNames(selected).isEmpty(), r.mask);
            }
            Pick(d, QStringLiteral("Plant A"));
            d->setList->setFocus();
            QTest::keyClick(d->setList, Qt::Key_Return);
            SetBrowserDialogImpl* browser = ExistingSetBrowser();
            QVERIFY(browser && browser->isVisible());
            QCOMPARE(ShownBrowserSet(), plant);
            QVERIFY(NodeNames(selected).isEmpty());
            QVERIFY(Texts().isEmpty());
            // Neither filtering nor browsing may mark the model as changed.
            QVERIFY(!IsModelModified());
            // Push buttons in a dialog are autoDefault unless told otherwise, and such a button
            // takes the Enter pressed elsewhere in the dialog. Both properties therefore have to
            // be off.
            for (QPushButton* b : {d->uncoverButton, d->blockButton, d->unblockButton})
                QVERIFY(!b->isDefault() && !b->autoDefault());
            browser->slotClose();
            DeleteSet(SetsRoot(), plant);
            DeleteSet(SetsRoot(), other);
            DeleteSet(SetsRoot(), FindSetByName(SetsRoot(), "Plant S", StructuralSet));
        });
    }

    // Enter in the calculator is its OK: the result stays (Clear is no default).
    void calculatorEnterKeepsTheResult()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            SetUIDialog* d = OpenSets(w);
            QVERIFY(d);
            Set* set = MakeSet("Kept", LinkSet, {"Ore Mine"});
            SetCalcDialogImpl* calc = OpenCalculator(d);
            QVERIFY(calc);
            ShowRow(d, 0);
            QTest::mouseClick(calc->clearPB, Qt::LeftButton);
            Pick(d, QStringLiteral("Kept"));
            Set* accumulator = FindSetByName(SetsRoot(), "Accumulator", MaskSet);
            QCOMPARE(NodeNames(accumulator), QSet<QString>({"Ore Mine"}));
            // Enter is tried from a radio button and from the close button. The list type is
            // spelled out because the two pointers have different types.
            for (QWidget* focus : std::initializer_list<QWidget*>{calc->intersectRB, calc->closePB}) {
                // Shown again for the second turn, as Enter in the first one hides the calculator.
                calc->show();
                focus->setFocus();
                QTest::keyClick(focus, Qt::Key_Return);
                QVERIFY(!calc->isVisible());
                // The text and the accumulator are both compared, since Clear, had Enter pressed
                // it, would have emptied the two.
                QCOMPARE(calc->resultTE->toPlainText(), QStringLiteral("Kept\n"));
                QCOMPARE(NodeNames(accumulator), QSet<QString>({"Ore Mine"}));
            }
            QVERIFY(calc->closePB->isDefault());
            QVERIFY(!calc->clearPB->isDefault() && !calc->clearPB->autoDefault());
            // Leaves the calculator on Union and empty for the cases that follow.
            QTest::mouseClick(calc->unionRB, Qt::LeftButton);
            QTest::mouseClick(calc->clearPB, Qt::LeftButton);
            DeleteSet(SetsRoot(), set);
        });
    }

    // A set shown for the user (as a solve shows its infeasible set) is listed and browsed whatever
    // mask the User Sets row had; the row then shows every user set, as its mask says.
    void shownUserSetIgnoresTheRowsMask()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            SetUIDialog* d = OpenSets(w);
            QVERIFY(d);
            Set* other = MakeSet("Another", LinkSet, {"Customer"});
            Set* set = MakeSet("Shown Later", LinkSet, {"Depot"});
            // The mask hides every user set, and the window then leaves this row, so that showing
            // the set has to change the row as well as the mask.
            ShowRow(d, 0, QStringLiteral("zzz*"));
            QCOMPARE(SetsItems(d->setList), QStringList{QStringLiteral(" <None Found>")});
            ShowRow(d, 2);
            // Does three things that are checked below: it goes to row 0, sets its mask to "*" and
            // opens the browser on the set.
            SelectSetInSetUIDialog(set);
            QCOMPARE(d->currentRow(), 0);
            QCOMPARE(d->maskFields[0]->text(), QStringLiteral("*"));
            // The other user set is listed as well: the mask was really replaced, and the shown
            // set was not just added to an empty list.
            QVERIFY(SetsItems(d->setList).contains(QStringLiteral("Another")));
            QVERIFY(d->setList->currentItem());
            QCOMPARE(d->setList->currentItem()->text(), QStringLiteral("Shown Later"));
            QCOMPARE(GetSelectedUISet(), set);
            SetBrowserDialogImpl* browser = ExistingSetBrowser();
            QVERIFY(browser && browser->isVisible());
            QCOMPARE(ShownBrowserSet(), set);
            browser->close();
            DeleteSet(SetsRoot(), set);
            DeleteSet(SetsRoot(), other);
        });
    }

    // A from-node known by its integration id, the to-nodes and the commodity without ids: every arc
    // row of the browser opens the arc it names, not the from-node's first arc.
    void arcRowsOpenTheirOwnArc()
    {
        const QString path = dir_.path() + "/ids.sym";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One period, and one supplier with three arcs. Mill and Quay have integration ids while
        // Yard and Dock have none, so a lookup by ids alone could not tell the arcs to Yard and
        // Dock apart.
        file.write("addperiod <name> \"P1\"\n"
                   "addcommodity <name> \"Coil\"\n"
                   "addnode <type> \"Supply\" <name> \"Mill\" <integrationId> \"M1\"\n"
                   "addnode <type> \"Demand\" <name> \"Yard\"\n"
                   "addnode <type> \"Demand\" <name> \"Dock\"\n"
                   "addnode <type> \"Demand\" <name> \"Quay\" <integrationId> \"Q1\"\n"
                   "addattach <node> \"Mill\" <integrationId> \"M1\" <commodity> \"Coil\" <in> False\n"
                   "addattach <node> \"Yard\" <commodity> \"Coil\" <in> True\n"
                   "addattach <node> \"Dock\" <commodity> \"Coil\" <in> True\n"
                   "addattach <node> \"Quay\" <integrationId> \"Q1\" <commodity> \"Coil\" <in> True\n"
                   "addarc <commodity> \"Coil\" <from> \"Mill\" <fromId> \"M1\" <to> \"Yard\"\n"
                   "addarc <commodity> \"Coil\" <from> \"Mill\" <fromId> \"M1\" <to> \"Dock\"\n"
                   "addarc <commodity> \"Coil\" <from> \"Mill\" <fromId> \"M1\" <to> \"Quay\" <toId> \"Q1\"\n");
        file.close();
        const QByteArray name = path.toUtf8();
        // Static, so that the opener below can reach it without capturing anything.
        static std::vector<LoadSave*> opened;
        guitest::RunGui([&name](QORBQtMainWindow*) {
            QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", name.constData()}), 1);
            Root* root = SetsRoot();
            QCOMPARE(QByteArray(SetsNode("Mill")->integrationId), QByteArray("M1"));
            // A copy of all openers, put back at the end, because the hooks are shared by the
            // whole program.
            const SetQueryOpenerHooks saved = SetQueryOpeners();
            // In place of a window, the opener notes the arcs it is asked to show.
            SetQueryOpeners().openMultiPeriod = [](const QueryObjectList& list) { opened = list.arcs; };
            Set* set = CreateSet(root, "Mill Arcs", LinkSet, 0);
            const struct {
                const char* to;
                const char* commodity;
            } arcs[] = {{"Yard", "Coil"}, {"Dock", "Coil"}, {"Quay", "Coil"}};
            for (const auto& a : arcs) {
                Arc* arc = FindArc(SetsNode("Mill"), SetsNode(a.to), FindCommodity(a.commodity, nullptr));
                QVERIFY2(arc, a.commodity);
                AddToSet(set, H(arc));
            }
            OpenSetBrowser(set);
            SetBrowserDialogImpl* browser = ExistingSetBrowser();
            QVERIFY(browser && browser->isVisible());
            QTreeWidget* tree = browser->browser()->tree();
            // The model has one period, so each of the three arcs has one bucket and gives one
            // row.
            QCOMPARE(tree->topLevelItemCount(), 3);
            for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                QTreeWidgetItem* item = tree->topLevelItem(i);
                tree->clearSelection();
                tree->setCurrentItem(item);
                // Emptied before each click, so a size of 1 means that this click opened one arc.
                opened.clear();
                QTest::mouseClick(browser->browser()->viewButton(), Qt::LeftButton);
                QCOMPARE(opened.size(), size_t(1));
                auto* arc = reinterpret_cast<Arc*>(opened.front());
                // Columns 3 and 4 hold the to-node and the commodity. The opened arc is named the
                // same way, and the two texts have to agree for every row.
                const QString row = item->text(3) + QLatin1Char('/') + item->text(4);
                QCOMPARE(QString::fromUtf8(GetArcToNode(arc)->name) + QLatin1Char('/') + QString::fromUtf8(arc->commodity->name), row);
            }
            SetQueryOpeners() = saved;
            browser->close();
            DeleteSet(root, set);
        });
        QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/example.sym"}), 1);
    }

    // A structural set named like a node is not blocked: the block would be a second node of that
    // name, and the saved file could not tell the two apart.
    void blockRefusesANodesName()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            SetUIDialog* d = OpenSets(w);
            QVERIFY(d);
            // The set bears the name of a node that is not one of its members.
            Set* set = MakeSet("Depot", StructuralSet, {"Ore Mine", "Coke Plant"});
            ShowRow(d, 2);
            Pick(d, QStringLiteral("Depot"));
            Texts().clear();
            QTest::mouseClick(d->blockButton, Qt::LeftButton);
            QCOMPARE(Texts(), QStringList{QStringLiteral("Cannot block the set \"Depot\": a node of that name exists.")});
            QCOMPARE(set->kind, int32_t(StructuralSet));
            QCOMPARE(SetsNode("Ore Mine")->containingBlock, static_cast<Block*>(nullptr));
            // Counts the nodes of this name, because a lookup by name would find one and not
            // reveal a second.
            int depots = 0;
            ForEachNode(SetsRoot()->topGraph, [](void* c, void* o) {
                if (QByteArray(static_cast<Node*>(o)->name) == "Depot")
                    ++*static_cast<int*>(c);
                return 0;
            }, &depots);
            QCOMPARE(depots, 1);
            // The one that is left is the storage node from before, not a block that took its
            // place.
            QCOMPARE(SetsNode("Depot")->base.base.base.classId, int32_t(ClassStorage));
            // Another name blocks as before.
            Set* plants = MakeSet("Plants", StructuralSet, {"Ore Mine", "Coke Plant"});
            RefreshSetUIDialog();
            Pick(d, QStringLiteral("Plants"));
            Texts().clear();
            QTest::mouseClick(d->blockButton, Qt::LeftButton);
            QVERIFY(Texts().isEmpty());
            // Blocking changes the kind of the set itself, so the pointer kept here stays good and
            // shows the new kind.
            QCOMPARE(plants->kind, int32_t(BlockSet));
            QVERIFY(SetsNode("Ore Mine")->containingBlock);
            Answer() = QStringLiteral("Yes");
            // Called directly and not through the button; Yes answers the question that unblocking
            // may ask.
            UnblockSetCB(plants);
            QCOMPARE(SetsNode("Ore Mine")->containingBlock, static_cast<Block*>(nullptr));
            DeleteSet(SetsRoot(), plants);
            DeleteSet(SetsRoot(), set);

            // A set with nothing to block says so.
            Set* empty = MakeSet("Nothing Here", StructuralSet, {});
            RefreshSetUIDialog();
            Pick(d, QStringLiteral("Nothing Here"));
            Texts().clear();
            QTest::mouseClick(d->blockButton, Qt::LeftButton);
            QCOMPARE(Texts(), QStringList{QStringLiteral("Cannot block !")});
            // A refused block leaves the kind as it was, and no node of the set's name comes into
            // being.
            QCOMPARE(empty->kind, int32_t(StructuralSet));
            QVERIFY(!SetsNode("Nothing Here"));
            DeleteSet(SetsRoot(), empty);
        });
    }

    // Arcs that go with a deleted attach point while the browser lists them: its rows open nothing
    // of them meanwhile, and the browser is refilled without them.
    void browserLetsGoOfDeletedArcs()
    {
        guitest::RunGui([](QORBQtMainWindow*) {
            Root* root = SetsRoot();
            Set* set = CreateSet(root, "Arc Set", LinkSet, 0);
            AddToSet(set, H(FindArc(SetsNode("Depot"), SetsNode("Customer"), FindCommodity("Steel", nullptr))));
            AddToSet(set, H(SetsNode("Ore Mine")));
            OpenSetBrowser(set);
            SetBrowserDialogImpl* browser = ExistingSetBrowser();
            QVERIFY(browser && browser->isVisible());
            QTreeWidget* tree = browser->browser()->tree();
            // The arc and the node each have three buckets, which makes six rows.
            QCOMPARE(tree->topLevelItemCount(), 6);
            static int opened = 0;
            const SetQueryOpenerHooks saved = SetQueryOpeners();
            SetQueryOpeners().openMultiPeriod = [](const QueryObjectList& list) { opened += int(list.arcs.size() + list.nodes.size()); };
            // As the attach points window deletes the customer's input: the arcs on it go too.
            Node* customer = SetsNode("Customer");
            Attach* steelIn = FindAttach(root, FindCommodity("Steel", nullptr), AttachInput);
            QVERIFY(steelIn);
            AttachLink* link = FindNodeAttachLink(customer, steelIn);
            QVERIFY(link);
            // Deletes the customer's Steel input, and with it the arcs that arrive there. The set
            // and the browser are told by the kernel and not by this case.
            NodeAttachLinkDel(root->topGraph, customer, link);
            QVERIFY(!FindArc(SetsNode("Depot"), customer, FindCommodity("Steel", nullptr)));
            // The row is still there, since the browser is refilled when the event loop runs next.
            // Until then the row names an arc that is gone.
            QTreeWidgetItem* arcRow = RowOfType(tree, QStringLiteral("Arc"));
            QVERIFY(arcRow);
            tree->clearSelection();
            tree->setCurrentItem(arcRow);
            opened = 0;
            QTest::mouseClick(browser->browser()->viewButton(), Qt::LeftButton);
            // The click on such a row must open nothing, rather than reach for the deleted arc.
            QCOMPARE(opened, 0);
            // Lets the waiting refill run: the three arc rows go and the three of Ore Mine remain.
            QCoreApplication::processEvents();
            QCOMPARE(tree->topLevelItemCount(), 3);
            QVERIFY(!RowOfType(tree, QStringLiteral("Arc")));
            tree->clearSelection();
            tree->setCurrentItem(tree->topLevelItem(0));
            QTest::mouseClick(browser->browser()->viewButton(), Qt::LeftButton);
            // The opener was called with one node and no arcs, so the rows that are left still
            // work.
            QCOMPARE(opened, 1);
            SetQueryOpeners() = saved;
            browser->close();
            DeleteSet(root, set);
        });
        // The attach point and its arcs were removed from the example, so it is loaded afresh.
        QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/example.sym"}), 1);
    }

    // A node renamed through its Name cell (a grid, a block renamed in the tree) while the browser
    // lists it or its arcs: the rows show the new name and still open the node.
    void browserFollowsRenamedNodes()
    {
        guitest::RunGui([](QORBQtMainWindow*) {
            Root* root = SetsRoot();
            Set* set = MakeSet("Watched", LinkSet, {"Depot"});
            AddToSet(set, H(FindArc(SetsNode("Depot"), SetsNode("Customer"), FindCommodity("Steel", nullptr))));
            OpenSetBrowser(set);
            SetBrowserDialogImpl* browser = ExistingSetBrowser();
            QVERIFY(browser && browser->isVisible());
            QTreeWidget* tree = browser->browser()->tree();
            // Renames a node as an edit in a grid does: it makes a query for the node, finds the
            // cell labelled "Name" and stores the text through the cell. The node name is looked
            // up before and after, so both have to be right.
            auto rename = [](const char* from, const char* to) {
                QuerySingle* query = CreateQuerySingle(H(SetsNode(from)), false, false, false);
                QVERIFY(query);
                QueryNatural& natural = query->base;
                bool stored = false;
                for (int32_t i = 0; i < natural.cellCount && !stored; ++i) {
                    QueryCell* cell = &natural.cells[i];
                    // A cell may have no field, and a field no label, so both are tested before
                    // the text is compared.
                    if (cell->field && cell->field->label && std::strcmp(cell->field->label, "Name") == 0)
                        stored = UpdateVerifyWithoutMatrix(cell, to);
                }
                // Freed before the checks, because a failed check returns at once and would leave
                // the query behind.
                FreeQuery(H(query));
                QVERIFY(stored);
                QVERIFY(SetsNode(to));
            };
            rename("Depot", "Depot Two");
            // As with deleted arcs, the rows are brought up to date when the event loop runs.
            QCoreApplication::processEvents();
            QTreeWidgetItem* nodeRow = RowOfType(tree, QStringLiteral("Storage"));
            QTreeWidgetItem* arcRow = RowOfType(tree, QStringLiteral("Arc"));
            QVERIFY(nodeRow && arcRow);
            QCOMPARE(nodeRow->text(1), QStringLiteral("Depot Two"));
            QCOMPARE(arcRow->text(2), QStringLiteral("Depot Two"));
            static LoadSave* opened = nullptr;
            const SetQueryOpenerHooks saved = SetQueryOpeners();
            SetQueryOpeners().openMultiPeriod = [](const QueryObjectList& list) {
                // Null stands for a call without nodes, so that front is not used on an empty
                // list.
                opened = list.nodes.empty() ? nullptr : list.nodes.front();
            };
            tree->clearSelection();
            tree->setCurrentItem(nodeRow);
            opened = nullptr;
            QTest::mouseClick(browser->browser()->viewButton(), Qt::LeftButton);
            QCOMPARE(opened, H(SetsNode("Depot Two")));
            SetQueryOpeners() = saved;
            // The old name is put back for the other cases, which look for "Depot".
            rename("Depot Two", "Depot");
            browser->close();
            DeleteSet(root, set);
        });
    }

    void browsedBucketsNameTheirPeriods()
    {
        // A bucket row names the period at the bucket's place whatever order the set walks its
        // buckets in: a period added after the first gives each owner a bucket the walk meets last.
        guitest::RunGui([](QORBQtMainWindow*) {
            Root* root = SetsRoot();
            // The new period takes the second place, while its buckets were made after all the
            // others. For a given owner the walk therefore goes out of period order.
            Period* added = AddPeriodFromDialog(QStringLiteral("Week 1b"), root->firstPeriod);
            QVERIFY(added);
            Arc* arc = FindArc(SetsNode("Blast Furnace"), SetsNode("Depot"), FindCommodity("Steel", nullptr));
            QVERIFY(arc);
            Period* last = root->lastPeriod;
            // A copy of the name, because one of the cases below overwrites it in the period.
            const QByteArray lastName(last->name);
            struct Case {
                const char* what;
                std::vector<LoadSave*> owners;
                bool lastNamedAsFirst;  // two periods of one name: rows number by the first
            };
            const Case cases[] = {
                {"one node", {H(SetsNode("Depot"))}, false},
                {"a node and an arc", {H(SetsNode("Depot")), H(arc)}, false},
                {"two periods of one name", {H(SetsNode("Customer")), H(arc)}, true},
            };
            // What a row has to show for one member: its owner and place, and the period's name
            // with the number that name leads to.
            struct Expected {
                LoadSave* owner;
                uint32_t position;
                QString period;
                int32_t periodIndex;
            };
            for (const Case& c : cases) {
                // Gives the last period the name of the first, so that name and place no longer
                // agree.
                if (c.lastNamedAsFirst)
                    LSSetString(&last->name, root->firstPeriod->name);
                Set* set = CreateSet(root, "Buckets", LinkSet, 0);
                for (LoadSave* owner : c.owners)
                    AddToSet(set, owner);
                // The kernel's answers for each member, in the walk's order.
                std::vector<Expected> expected;
                ForEachSetMember(root->topGraph, set, [](void* context, void* member) {
                    auto* b = reinterpret_cast<Bucket*>(member);
                    char** name = GetBucketPeriodName(b);
                    // The number is looked up by name and the first match counts. With two periods
                    // of one name the buckets of the last one get 0, although their place is the
                    // last.
                    const auto index = static_cast<int32_t>(GetPeriodIndexByName(*name));
                    static_cast<std::vector<Expected>*>(context)->push_back(
                        {b->owner, GetBucketIndex(b), QString::fromUtf8(*name), index});
                    return 0;
                }, &expected);
                UpdateSetElementList(set);
                const SetElementRows& rows = GetSetBrowserRows();
                QCOMPARE(rows.size(), expected.size());
                // These two record what the walk was like. They make sure that the conditions this
                // case is about did occur, and that the rows did not agree just because everything
                // was in order.
                bool backwards = false;
                bool lastNumberedFirst = false;
                for (size_t i = 0; i < rows.size(); ++i) {
                    // Rows and members are compared pairwise, which needs the rows to be in the
                    // walk's order.
                    QVERIFY2(rows[i].period == expected[i].period, c.what);
                    QVERIFY2(rows[i].periodIndex == expected[i].periodIndex, c.what);
                    // The marked period is found by the bucket's place and not by its name, so
                    // with two equal names the right one has to be marked.
                    QVERIFY2(GetPeriodAt(expected[i].position)->highlight & ShownSetMark, c.what);
                    backwards = backwards || (i > 0 && expected[i].owner == expected[i - 1].owner &&
                                              expected[i].position < expected[i - 1].position);
                    lastNumberedFirst = lastNumberedFirst ||
                                        (expected[i].position + 1 == root->periodCount && rows[i].periodIndex == 0);
                }
                // At least one owner has a bucket that comes after one of a later period.
                QVERIFY2(backwards, c.what);
                // A bucket at the last place is numbered 0 when the names are equal, and in no
                // other case.
                QCOMPARE(lastNumberedFirst, c.lastNamedAsFirst);
                DeleteSet(root, set);
                if (c.lastNamedAsFirst)
                    LSSetString(&last->name, lastName.constData());
            }
            // The browser's list is emptied before the added period is deleted, as its rows came
            // from buckets of that period too.
            UpdateSetElementList(nullptr);
            DeletePeriodAndRefresh(added);
        });
    }
};

TAV_QTEST_GROUP_MAIN(SetWindowsTest)
#include "sets_test.moc"
