// The table, process, multi-period and multi-commodity windows inside the main window: the Query
// menu's commands, the period tabs over ignored periods, rows leaving with their objects, link and
// unit changes, the shown periods, and the model changes that close or refresh the windows.
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtTest/QtTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>

#include <cstdlib>
#include <fstream>

#include "console/hooks.h"
#include "console/scriptids.h"
#include "dataeditor/dataeditor.h"
#include "dataeditor/matrixtable.h"
#include "dataeditor/queryperiods.h"
#include "dataeditor/querytabs.h"
#include "display/gdisplay.h"
#include "dataeditor/querywindows.h"
#include "engine/startup.h"
#include "kernel/computed.h"
#include "kernel/delete.h"
#include "kernel/fields.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/noderecords.h"
#include "kernel/periodops.h"
#include "kernel/periods.h"
#include "kernel/queries.h"
#include "kernel/records.h"
#include "kernel/selection.h"
#include "kernel/uom.h"
#include "kernel/views.h"
#include "dataeditor/tests/query_test_support.h"
#include "shell/gui/tests/gui_test_support.h"

namespace {

using querytest::EntryNamed;

// Exercises several kinds of query window on one small model, in a single main-window session
// whose steps run in a fixed order. The helpers look objects up by name in the current model on
// each call, so they keep working after a reload, and they write selection and shown-period flags
// straight into the records. A step typically opens windows, takes the newest from the head of the
// root's query list, and compares the query record with the dialog's grid and tabs. It then closes
// the windows and flushes deferred deletes so that the next step starts with an empty list. The
// step that solves, deletes a period and reloads the model comes last.
LoadSave* Obj(const char* name)
{
    return reinterpret_cast<LoadSave*>(FindNodeByName(CurrentModelRoot()->topGraph, name, nullptr));
}

Node* NodeOf(const char* name) { return reinterpret_cast<Node*>(Obj(name)); }

// Clears the selected bit on the nodes and arcs of the top graph, then sets it for the names
// given. An empty list leaves nothing selected, which arcTablePeriodTabs uses before it flags the
// arcs itself.
void SelectOnly(std::initializer_list<const char*> names)
{
    Root* root = CurrentModelRoot();
    for (Node* n = root->topGraph->firstNode; n; n = reinterpret_cast<Node*>(n->base.base.next))
        n->base.flags &= ~ObjFlagSelected;
    for (Arc* a = root->topGraph->firstArc; a; a = reinterpret_cast<Arc*>(a->base.base.next))
        a->base.flags &= ~ObjFlagSelected;
    // The names must exist in the top graph, since the object found is used without a test for
    // null.
    for (const char* name : names)
        reinterpret_cast<Element*>(Obj(name))->flags |= ObjFlagSelected;
}

Period* PeriodNamed(const char* name) { return FindPeriodByName(name); }

// A period's selected bit decides whether the multi-period windows show it. This changes the bits
// alone; windows already open take them up when RebuildMultiQueries is called.
void ShowAllPeriods(bool on)
{
    for (Period* p = CurrentModelRoot()->firstPeriod; p; p = reinterpret_cast<Period*>(p->base.base.base.next))
        p->base.base.flags = on ? (p->base.base.flags | ObjFlagSelected) : (p->base.base.flags & ~ObjFlagSelected);
}

// Takes a void pointer so that the various query records can be passed without a cast, which means
// the argument must point to a record that starts with a Query. The result is null when the
// query's dialog is of another type than T.
template <typename T>
T* WindowOf(const void* query)
{
    return dynamic_cast<T*>(QueryDialog::ofQuery(static_cast<const Query*>(query)));
}

// The null receiver covers the objects of this thread, so widgets given to deleteLater are
// destroyed now. Tests call it before they check that a QPointer has become null.
void Flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// The grid position of the cell that shows the field (label prefix) of the object, or (-1, -1).
QPoint CellOf(MatrixTableWidget* grid, const void* object, const char* label)
{
    // Goes row by row and stops at the first hit. The object is compared by address, which tells
    // the same field of two periods' buckets apart. The label need only start with the text, so
    // "Max" would also match a longer label that begins that way. The point returned holds the
    // column as x and the row as y.
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c) {
            const QueryCell* cell = grid->cellAt(r, c);
            if (cell && cell->cellObject == object && cell->field && cell->field->label &&
                QString::fromUtf8(cell->field->label).startsWith(QString::fromUtf8(label)))
                return {c, r};
        }
    return {-1, -1};
}

// Starts typing the text into the cell as a user does (the first key opens the editor), leaving
// the editor open.
QWidget* StartTyping(MatrixTableWidget* grid, QPoint at, const char* text)
{
    grid->setFocus();
    // setCurrentCell wants the row first, hence y before x.
    grid->setCurrentCell(at.y(), at.x());
    // The first character goes to the grid and the rest to the editor it opened. For a
    // one-character text such as "7" the remainder is empty, and the editor is left open with just
    // that digit. If no editor opened, the caller gets null.
    QTest::keyClick(grid, text[0]);
    QWidget* editor = grid->openEditor();
    if (editor != nullptr)
        QTest::keyClicks(editor, QString::fromLatin1(text + 1));
    return editor;
}

} // namespace

// QtTest runs the private slots as tests. The steps above them are plain methods, so they run when
// queryWindowsInTheMainWindow calls them, in its order and on its model.
class QueryTablesTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    // Path of the model file written in initTestCase. It is kept because the last step loads the
    // same file a second time.
    QString model_;

    // One menu command over a mixed selection: the two Supply nodes share a table, while the
    // Process node gets a window of its own, so three objects give two queries.
    void menuOpensTablesPerClass(QORBQtMainWindow* window)
    {
        Root* root = CurrentModelRoot();
        SelectOnly({"S1", "S2", "Pr"});
        QAction* all = EntryNamed(window, "&Single-Period Properties", "&All...");
        QVERIFY(all && all->isEnabled());
        all->trigger();
        QCOMPARE(CountOpenQueries(root), 2);
        // Newest first: the Process window came after the Supply table.
        QCOMPARE(root->queryFirst->base.base.classId, ClassQueryProcess);
        auto* table = reinterpret_cast<QueryTable*>(root->queryFirst->base.next);
        QCOMPARE(table->base.base.base.classId, ClassQueryTable);
        QCOMPARE(table->rowCount, 2);
        QVERIFY(WindowOf<QueryTableDialog>(table)->windowTitle().startsWith(QStringLiteral("Supply Single - Period")));
        auto* processWindow = WindowOf<QueryProcessDialog>(root->queryFirst);
        QCOMPARE(processWindow->windowTitle(), QStringLiteral("Process Single - Period | P1"));
        // Its period tab points the node's and the links' bucket cells at that period.
        auto* process = reinterpret_cast<QueryProcess*>(root->queryFirst);
        // The two rows are the links of Pr in the model file, Ore going in and Steel coming out.
        QCOMPARE(process->base.rowCount, 2);
        QVERIFY(processWindow->baseGrid() && processWindow->linksGrid());
        processWindow->periodTabs()->setCurrentIndex(2);
        QCOMPARE(processWindow->windowTitle(), QStringLiteral("Process Single - Period | P3"));
        // Covers the node's own row and both link rows.
        for (LoadSave* r : {process->baseQuery, process->base.rowHead, reinterpret_cast<Link*>(process->base.rowHead)->next}) {
            auto* row = reinterpret_cast<QueryNatural*>(r);
            // A row holds the cells of the object's own fields first and the bucket's cells after
            // them. The field count of the object's class is therefore the index of the first
            // bucket cell, and it is taken per row because nodes and links differ in class.
            const int first = static_cast<int>(ClassFieldTable(row->queryObject->classId).count);
            QCOMPARE(row->cells[first].cellObject, static_cast<void*>(OwnerBucketAt(row->queryObject, 2)));
        }
        QAction* closeAll = EntryNamed(window, "&Query", "&Close All Properties");
        QVERIFY(closeAll);
        closeAll->trigger();
        QCOMPARE(CountOpenQueries(root), 0);
        Flush();
    }

    void arcTablePeriodTabs(QORBQtMainWindow* window)
    {
        Root* root = CurrentModelRoot();
        SelectOnly({});
        for (Arc* a = root->topGraph->firstArc; a; a = reinterpret_cast<Arc*>(a->base.base.next))
            a->base.flags |= ObjFlagSelected;
        QAction* arcs = EntryNamed(window, "&Single-Period Properties", "Arc...");
        QVERIFY(arcs && arcs->isEnabled());
        arcs->trigger();
        QCOMPARE(CountOpenQueries(root), 1);
        auto* table = reinterpret_cast<QueryTable*>(root->queryFirst);
        auto* dialog = WindowOf<QueryTableDialog>(table);
        QVERIFY(dialog);
        QtTAVTabBar* tabs = dialog->periodTabs();
        QVERIFY(tabs);
        // One tab for each of the model's three periods, as none is ignored yet.
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->shape(), QTabBar::TriangularSouth);
        tabs->setCurrentIndex(2);
        QCOMPARE(table->periodIndex, 2);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Arc Single - Period | P3"));
        // The bucket cells of each arc's row must point at that arc's bucket for P3, not merely
        // show its values; otherwise an edit would land in another period.
        for (LoadSave* r = table->rowHead; r; r = reinterpret_cast<Link*>(r)->next) {
            auto* row = reinterpret_cast<QuerySingle*>(r);
            Bucket* third = OwnerBucketAt(row->base.queryObject, 2);
            const int first = static_cast<int>(ClassFieldTable(ClassArc).count);
            for (int i = first; i < row->base.cellCount; ++i)
                QCOMPARE(row->base.cells[i].cellObject, static_cast<void*>(third));
        }
        tabs->setCurrentIndex(0);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Arc Single - Period | P1"));
        // The combo follows: P1 is the entry after "Current".
        QCOMPARE(dialog->periodCombo()->currentIndex(), 1);
        CloseAllQueries();
        Flush();
        // With P2 ignored the tabs show P1 and P3; the second tab stands for period 2.
        PeriodNamed("P2")->ignore = 1;
        // Brings the main window's tabs in line with the changed flag before the table is opened
        // again.
        window->fillPeriodTabBar();
        arcs->trigger();
        table = reinterpret_cast<QueryTable*>(root->queryFirst);
        dialog = WindowOf<QueryTableDialog>(table);
        tabs = dialog->periodTabs();
        // Ignored periods get no tab, so tab numbers and period positions part here: tab 1 is P3,
        // at position 2. The query stores the position, which is why periodIndex is 2 below
        // although tab 1 was chosen.
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->tabText(0), QStringLiteral("P1"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("P3"));
        tabs->setCurrentIndex(1);
        QCOMPARE(table->periodIndex, 2);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Arc Single - Period | P3"));
        // The combo has no entry for P2.
        QCOMPARE(dialog->periodCombo()->count(), 3);
        PeriodNamed("P2")->ignore = 0;
        window->fillPeriodTabBar();
        // The current period made inactive: the open tables switch to the first period in use.
        table->periodIndex = -1;
        PeriodNamed("P1")->ignore = 1;
        window->fillPeriodTabBar();
        // With P1 ignored the main window's first tab stands for P2, so choosing tab 0 must take
        // the table from -1 to period position 1.
        window->selectPeriodTab(0);
        QCOMPARE(table->periodIndex, 1);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Arc Single - Period | P2"));
        PeriodNamed("P1")->ignore = 0;
        window->fillPeriodTabBar();
        // Puts the current period back to P1 for the steps that follow, now that P1 is in use
        // again.
        MakePeriodCurrent(PeriodNamed("P1"));
        CloseAllQueries();
        Flush();
    }

    // A value being typed belongs to the bucket it was typed over: a link tab clicked in the
    // multi-commodity window, or the main window's period tab under a table window, first commits
    // it there, before the cells are pointed at the other link's or period's buckets.
    void openEditsStayWithTheirBuckets(QORBQtMainWindow* window)
    {
        Root* root = CurrentModelRoot();
        ShowAllPeriods(true);
        QVERIFY(OpenMultiCommodityQuery(NodeOf("Bl"), 0, 0));
        auto* mpmc = reinterpret_cast<QueryMultiPeriodMultiCommodity*>(root->queryFirst);
        auto* mpmcWindow = WindowOf<QueryMPMCDialog>(mpmc);
        // Key and mouse events are sent to real widgets below, so the window has to be on screen
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(mpmcWindow));
        // The buckets of the blender's first two links in the first period. The edit starts over
        // the first one and must end there, although the second is on show by then.
        auto* first = reinterpret_cast<BlenderLinkBkt*>(OwnerBucketAt(reinterpret_cast<LoadSave*>(mpmc->links[0]), 0));
        auto* second = reinterpret_cast<BlenderLinkBkt*>(OwnerBucketAt(reinterpret_cast<LoadSave*>(mpmc->links[1]), 0));
        const double secondBefore = second->maxParts;
        // If the second link already held 7, a value committed to the wrong bucket could not be
        // noticed.
        QVERIFY(secondBefore != 7);
        QWidget* editor = StartTyping(mpmcWindow->rowsGrid(), CellOf(mpmcWindow->rowsGrid(), first, "Commodity Max Parts"), "7");
        QVERIFY(editor);
        QtTAVTabBar* links = mpmcWindow->linkTabs();
        // A mouse click on the tab, instead of a call to setCurrentIndex, sends the switch the way
        // a user would while the editor is still open.
        QTest::mouseClick(links, Qt::LeftButton, {}, links->tabRect(1).center());
        QCOMPARE(mpmc->currentLink, 1);
        QCOMPARE(mpmcWindow->rowsGrid()->openEditor(), nullptr);
        QCOMPARE(first->maxParts, 7.0);
        QCOMPARE(second->maxParts, secondBefore);
        CloseAllQueries();
        Flush();

        OpenTableQueries({{Obj("S1"), Obj("S2")}, {}});
        auto* table = WindowOf<QueryTableDialog>(root->queryFirst);
        QVERIFY(QTest::qWaitForWindowExposed(table));
        // Points the table at P1's buckets, because the cell is then searched for by the address
        // of p1.
        window->selectPeriodTab(0);
        auto* p1 = reinterpret_cast<SupplyBkt*>(OwnerBucketAt(Obj("S2"), 0));
        auto* p2 = reinterpret_cast<SupplyBkt*>(OwnerBucketAt(Obj("S2"), 1));
        const double keptMax = p2->max;
        QVERIFY(StartTyping(table->grid(), CellOf(table->grid(), p1, "Max"), "9"));
        // This is the main window's tab, not the table's own. The table has to follow it, and it
        // must store the 9 in P1's bucket before its cells move on to P2.
        window->selectPeriodTab(1);
        QVERIFY(table->windowTitle().endsWith(QStringLiteral("| P2")));
        QCOMPARE(table->grid()->openEditor(), nullptr);
        QCOMPARE(p1->max, 9.0);
        QCOMPARE(p2->max, keptMax);
        window->selectPeriodTab(0);
        CloseAllQueries();
        Flush();
    }

    void rowsLeaveWithTheirObjects()
    {
        Root* root = CurrentModelRoot();
        // A table opened at a period shows it.
        OpenTableQueryAtPeriod({Obj("S2"), Obj("S1")}, 2);
        QCOMPARE(CountOpenQueries(root), 1);
        QCOMPARE(reinterpret_cast<QueryTable*>(root->queryFirst)->periodIndex, 2);
        QCOMPARE(WindowOf<QueryTableDialog>(root->queryFirst)->windowTitle(), QStringLiteral("Supply Single - Period | P3"));
        CloseAllQueries();
        Flush();
        // Also with the first field (Name) hidden: the row's first cell is then in no grid, or, when
        // it was hidden after the window opened, names the grid the window had before.
        const FieldTable& fields = ClassFieldTable(ClassSupply);
        // The field table is shared by the whole class, so hiding a row in it affects other Supply
        // windows too. That is why the flag is put back at the end of the step.
        const int32_t name = FindFieldByLabel(ClassSupply, "Name");
        QVERIFY(name >= 0);
        enum { Shown, HiddenBefore, HiddenAfter };
        for (const int nameField : {Shown, HiddenBefore, HiddenAfter}) {
            // Sets the flag before the window opens for HiddenBefore and clears it for the other
            // two cases, which also undoes what the case before left behind.
            fields.rows[name].hidden = nameField == HiddenBefore ? 1 : 0;
            OpenTableQueries({{Obj("S1"), Obj("S2")}, {}});
            auto* table = reinterpret_cast<QueryTable*>(root->queryFirst);
            QPointer<QueryTableDialog> dialog = WindowOf<QueryTableDialog>(table);
            QVERIFY(dialog);
            if (nameField == HiddenAfter) {
                fields.rows[name].hidden = 1;
                // Gives the open window new grids without the Name column. The flush then lets the
                // replaced grid go if its deletion was deferred, so removing a row has to work
                // through the new grid.
                RebuildAllQueryWindows();
                Flush();
            }
            QCOMPARE(dialog->grid()->rowCount(), 2);
            // Taking one of two objects out of the table drops its row from query and grid and
            // leaves the window open, now with one row.
            DeleteQueryOfObj(Obj("S2"));
            QCOMPARE(table->rowCount, 1);
            QCOMPARE(dialog->grid()->rowCount(), 1);
            QVERIFY(!dialog.isNull() && dialog->isVisible());
            QVERIFY(!FindQueryOfObj(Obj("S2")));
            // Removes the last row. A table with nothing to show closes, its query leaves the
            // list, and the object loses its shown flag.
            DeleteQueryOfObj(Obj("S1"));
            Flush();
            QVERIFY(dialog.isNull());
            QCOMPARE(CountOpenQueries(root), 0);
            QVERIFY(!FindQueryOfObj(Obj("S1")));
            QVERIFY(!(NodeOf("S1")->base.flags & ObjFlagShownInQuery));
        }
        fields.rows[name].hidden = 0;
    }

    void multiCommodityWindows()
    {
        Root* root = CurrentModelRoot();
        ShowAllPeriods(true);
        // A Blender shows its input links.
        QVERIFY(OpenMultiCommodityQuery(NodeOf("Bl"), 0, 0));
        auto* query = reinterpret_cast<QueryMultiPeriodMultiCommodity*>(root->queryFirst);
        auto* dialog = WindowOf<QueryMPMCDialog>(query);
        QVERIFY(dialog);
        // Bl has three links in the model file, Steel and Ore in and Steel out. Only the two
        // inputs are offered here.
        QCOMPARE(query->linkCount, 2);
        QCOMPARE(dialog->linkLabel()->text(), QStringLiteral("Show Input Commodity:"));
        QCOMPARE(dialog->windowTitle(),
                 QStringLiteral("Blender Multi - Period: %1").arg(QString::fromUtf8(query->links[0]->attach->name)));
        QVERIFY(dialog->unitCombo());
        // Another link changes only the link-bucket cells.
        auto* row = reinterpret_cast<QuerySingle*>(query->rowHead);
        // The row's object is the node's bucket for one period. Cells below this index belong to
        // that bucket and cells from it on to the bucket of the link on show, so another link may
        // change only the second part.
        const int split = static_cast<int>(ClassFieldTable(row->base.queryObject->classId).count);
        void* nodeBucket = row->base.cells[0].cellObject;
        QVERIFY(dialog->linkTabs());
        dialog->linkTabs()->setCurrentIndex(1);
        QCOMPARE(query->currentLink, 1);
        QCOMPARE(row->base.cells[0].cellObject, nodeBucket);
        QCOMPARE(row->base.cells[split].cellObject,
                 static_cast<void*>(OwnerBucketAt(reinterpret_cast<LoadSave*>(query->links[1]), 0)));
        QVERIFY(dialog->windowTitle().endsWith(QString::fromUtf8(query->links[1]->attach->name)));

        // A Process link's unit: from (1, 2) to (1, 4) halves its quantities.
        Node* pr = NodeOf("Pr");
        AttachLink* ore = nullptr;
        // Finds the input link of Pr. The loop would keep the last match, but the model gives this
        // node a single input, Ore.
        for (AttachLink* l = pr->attachFirst; l; l = reinterpret_cast<AttachLink*>(l->base.next))
            if (l->attach->direction == 1)
                ore = l;
        QVERIFY(ore);
        Commodity* commodity = ore->attach->commodity;
        UOMManager* units = UOMManager::instance();
        units->addUom("t");
        units->addUom("kg");
        units->addUom("lb");
        UOMConversionTable* table = units->conversionTable(commodity);
        QVERIFY(table);
        // Enters the base unit with the factors (1, 1) first, then "kg" as (1, 2) and "lb" as (1,
        // 4).
        table->factorMap["t"] = {1, 1};
        table->setBaseUom("t");
        table->setFactors("kg", 1, 2);
        table->setFactors("lb", 1, 4);
        // A unit outside the commodity's units becomes its base unit.
        LSSetString(&reinterpret_cast<PALink*>(ore)->uom, "nope");
        QVERIFY(OpenMultiCommodityQuery(pr, 0, 0));
        // The repaired unit is written to the link itself when the window opens, not merely shown
        // in the combo box.
        QCOMPARE(QString::fromUtf8(reinterpret_cast<PALink*>(ore)->uom), QStringLiteral("t"));
        QCOMPARE(WindowOf<QueryMPMCDialog>(root->queryFirst)->unitCombo()->currentText(), QStringLiteral("t"));
        CloseAllQueries();
        Flush();
        LSSetString(&reinterpret_cast<PALink*>(ore)->uom, "kg");
        auto* bucket = reinterpret_cast<PALinkBkt*>(OwnerBucketAt(reinterpret_cast<LoadSave*>(ore), 0));
        const double before = bucket->quantityRate;
        // Zero times a half is still zero, so the rescaling could not be seen without a rate to
        // start from.
        QVERIFY(before != 0);
        QVERIFY(OpenMultiCommodityQuery(pr, 0, 0));
        auto* process = reinterpret_cast<QueryMultiPeriodMultiCommodity*>(root->queryFirst);
        auto* processWindow = WindowOf<QueryMPMCDialog>(process);
        QCOMPARE(processWindow->linkLabel()->text(), QStringLiteral("Show Commodity:"));
        QCOMPARE(process->links[0], ore);
        QComboBox* unit = processWindow->unitCombo();
        QCOMPARE(unit->currentText(), QStringLiteral("kg"));
        const int lb = unit->findText(QStringLiteral("lb"));
        QVERIFY(lb >= 0);
        // Setting the index from code does not emit activated, which Qt reserves for a user's
        // choice. The signal is therefore raised by hand to run the handler.
        unit->setCurrentIndex(lb);
        QMetaObject::invokeMethod(unit, "activated", Q_ARG(int, lb));
        // From "kg" at (1, 2) to "lb" at (1, 4) the factor is 2 / 4 = 0.5, so a rate of 2 would
        // become 1.
        QCOMPARE(bucket->quantityRate, before * 0.5);
        QCOMPARE(QString::fromUtf8(reinterpret_cast<PALink*>(ore)->uom), QStringLiteral("lb"));
        // A unit outside the table rescales nothing.
        unit->addItem(QStringLiteral("bogus"));
        unit->setCurrentIndex(unit->count() - 1);
        QMetaObject::invokeMethod(unit, "activated", Q_ARG(int, unit->count() - 1));
        // The extra entry exists in the combo box but not in the conversion table, so the rate
        // stays at half of its first value and is not scaled a second time.
        QCOMPARE(bucket->quantityRate, before * 0.5);
        CloseAllQueries();
        Flush();
    }

    void shownPeriodsRebuildMultiPeriodWindows()
    {
        Root* root = CurrentModelRoot();
        ShowAllPeriods(true);
        QVERIFY(OpenMultiPeriodQuery(Obj("S1"), 0, 0));
        auto* query = reinterpret_cast<QueryMulti*>(root->queryFirst);
        QPointer<QueryMultiDialog> dialog = WindowOf<QueryMultiDialog>(query);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Supply Multi - Period"));
        // One column per shown period, and all three are shown at this point.
        QCOMPARE(dialog->rowsGrid()->columnCount(), 3);
        QCOMPARE(dialog->rowsGrid()->horizontalHeaderItem(2)->text(), QStringLiteral("P3"));
        // The replaced grid, focused on a cell, outlives the rows it showed: it must forget their cells.
        QPointer<MatrixTableWidget> old = dialog->rowsGrid();
        dialog->show();
        old->setFocus();
        old->setCurrentCell(1, 1);
        QVERIFY(old->cellAt(1, 1) != nullptr);
        PeriodNamed("P2")->base.base.flags &= ~ObjFlagSelected;
        RebuildMultiQueries();
        // Deferred deletes have not been flushed since the rebuild, so the replaced grid still
        // exists next to the new one. A paint or focus event could reach it, which is why it may
        // not keep pointers to cells of the old rows.
        QVERIFY(old);
        QVERIFY(old != dialog->rowsGrid());
        QCOMPARE(old->cellAt(1, 1), nullptr);
        // The query keeps one row per shown period, while the grid lays the periods out as
        // columns. With P2 hidden both counts fall to two and P3 moves up to column 1.
        QCOMPARE(query->base.rowCount, 2);
        QCOMPARE(dialog->rowsGrid()->columnCount(), 2);
        QCOMPARE(dialog->rowsGrid()->horizontalHeaderItem(1)->text(), QStringLiteral("P3"));
        // A multi-commodity window showing its second link keeps showing it, the rows of the periods
        // still shown pointing at that link's buckets.
        QVERIFY(OpenMultiCommodityQuery(NodeOf("Bl"), 0, 0));
        auto* mpmc = reinterpret_cast<QueryMultiPeriodMultiCommodity*>(root->queryFirst);
        auto* mpmcWindow = WindowOf<QueryMPMCDialog>(mpmc);
        QVERIFY(mpmcWindow && mpmcWindow->linkTabs());
        mpmcWindow->linkTabs()->setCurrentIndex(1);
        const QString title = mpmcWindow->windowTitle();
        // P2 is still hidden from above, so hiding P3 as well leaves P1 alone. That gives the
        // single row expected below, and the reason its cells are compared with the buckets of
        // period 0.
        PeriodNamed("P3")->base.base.flags &= ~ObjFlagSelected;
        RebuildMultiQueries();
        QCOMPARE(mpmc->rowCount, 1);
        QCOMPARE(mpmc->currentLink, 1);
        QCOMPARE(mpmcWindow->linkTabs()->currentIndex(), 1);
        QCOMPARE(mpmcWindow->linkCombo()->currentIndex(), 1);
        QCOMPARE(mpmcWindow->windowTitle(), title);
        auto* mpmcRow = reinterpret_cast<QuerySingle*>(mpmc->rowHead);
        const int split = static_cast<int>(ClassFieldTable(mpmcRow->base.queryObject->classId).count);
        for (int i = split; i < mpmcRow->base.cellCount; ++i)
            QCOMPARE(mpmcRow->base.cells[i].cellObject,
                     static_cast<void*>(OwnerBucketAt(reinterpret_cast<LoadSave*>(mpmc->links[1]), 0)));
        PeriodNamed("P3")->base.base.flags |= ObjFlagSelected;
        // Closes the multi-commodity window alone. The multi-period window of S1 stays open,
        // because the check that follows needs it.
        CloseQuery(&mpmc->base);
        Flush();
        // With no period shown the window closes and the query leaves the open list.
        ShowAllPeriods(false);
        RebuildMultiQueries();
        Flush();
        QVERIFY(dialog.isNull());
        QCOMPARE(CountOpenQueries(root), 0);
        ShowAllPeriods(true);
    }

    // After the shown fields change every kind of window rebuilds its grids from its query.
    void everyWindowRebuildsItsGrids()
    {
        Root* root = CurrentModelRoot();
        ShowAllPeriods(true);
        // Opens five windows of five different kinds. D appears in two of them, once with all
        // shown periods and once with a single period.
        OpenTableQueries({{Obj("S1"), Obj("S2")}, {}});
        QVERIFY(OpenProcessQuery(NodeOf("Pr"), 0, 0));
        QVERIFY(OpenMultiPeriodQuery(Obj("D"), 0, 0));
        QVERIFY(OpenMultiCommodityQuery(NodeOf("Bl"), 0, 0));
        QVERIFY(OpenSingleQuery(Obj("D"), 0, 0));
        QCOMPARE(CountOpenQueries(root), 5);
        // The table and the process window show P3; their new period combo boxes say so too.
        auto* tableQuery = reinterpret_cast<QueryTable*>(root->queryLast);
        // New queries go to the head of the list, so the table opened first is at its end and the
        // process window, opened second, is just before it.
        auto* processQuery = reinterpret_cast<Query*>(reinterpret_cast<Link*>(root->queryLast)->prev);
        QCOMPARE(processQuery->base.base.classId, ClassQueryProcess);
        WindowOf<QueryTableDialog>(tableQuery)->periodTabs()->setCurrentIndex(2);
        WindowOf<QueryProcessDialog>(processQuery)->periodTabs()->setCurrentIndex(2);
        std::vector<void*> before;
        // Notes the grid of each query in list order, to be compared by index after the rebuild.
        for (Query* q = root->queryFirst; q; q = reinterpret_cast<Query*>(q->base.next))
            before.push_back(q->grid);
        RebuildAllQueryWindows();
        Flush();
        QCOMPARE(CountOpenQueries(root), 5);
        size_t i = 0;
        for (Query* q = root->queryFirst; q; q = reinterpret_cast<Query*>(q->base.next), ++i) {
            QVERIFY(q->grid);
            // The index pairs a query with its own earlier grid, which holds because the rebuild
            // keeps the queries and their order and replaces their widgets.
            QVERIFY(q->grid != before[i]);
            auto* grid = static_cast<MatrixTableWidget*>(q->grid);
            QVERIFY(grid->isVisible());
            QVERIFY(grid->rowCount() > 0);
        }
        auto* table = WindowOf<QueryTableDialog>(root->queryLast);
        QVERIFY(table && table->periodTabs() && table->periodTabs()->isVisible());
        QCOMPARE(table->grid()->rowCount(), 2);
        // Both windows derive from QueryPeriodDialog, so one loop can check that combo box, tabs
        // and title still agree on P3 after new ones were built.
        for (QueryPeriodDialog* window :
             {static_cast<QueryPeriodDialog*>(table), static_cast<QueryPeriodDialog*>(WindowOf<QueryProcessDialog>(processQuery))}) {
            QCOMPARE(window->periodCombo()->currentText(), QStringLiteral("P3"));
            QCOMPARE(window->periodTabs()->currentIndex(), 2);
            QVERIFY(window->windowTitle().endsWith(QStringLiteral("| P3")));
        }
        QCOMPARE(tableQuery->periodIndex, 2);
        CloseAllQueries();
        Flush();
    }

    void modelChangesCloseOrRefresh()
    {
        Root* root = CurrentModelRoot();
        OpenTableQueries({{Obj("S1")}, {}});
        auto* dialog = WindowOf<QueryTableDialog>(root->queryFirst);
        MatrixTableWidget* grid = dialog->grid();
        // Finds the column by the start of its header text. If there is none the result is -1, and
        // the check below lists the headers that were found.
        const int used = [&] {
            for (int c = 0; c < grid->columnCount(); ++c)
                if (grid->horizontalHeaderItem(c)->text().startsWith(QStringLiteral("Used")))
                    return c;
            return -1;
        }();
        QStringList headers;
        for (int c = 0; c < grid->columnCount(); ++c)
            headers << grid->horizontalHeaderItem(c)->text();
        QVERIFY2(used >= 0, qPrintable(headers.join(",")));
        auto* bucket = reinterpret_cast<SupplyBkt*>(NodeOf("S1")->currentBucket);
        QCOMPARE(guitest::Run(script::kSolve, {"solve"}), 1);
        // The test sends no notification after the solve; the open grid must have taken up the new
        // result by itself.
        QCOMPARE(grid->item(0, used)->text().toDouble(), bucket->used);
        // Without this the comparison above would also hold for a supply the solve left at zero.
        QVERIFY(bucket->used > 0);
        QAction* set = EntryNamed(MainWindow(), "&Baseline", "&Set");
        QAction* restore = EntryNamed(MainWindow(), "&Baseline", "&Restore");
        set->trigger();
        const double kept = bucket->used;
        bucket->used = kept + 5;
        restore->trigger();
        QCOMPARE(grid->item(0, used)->text().toDouble(), kept);
        // Deleting a period closes every window.
        OpenMultiPeriodQuery(Obj("S2"), 0, 0);
        QCOMPARE(CountOpenQueries(root), 2);
        // Deleting P3 must close both windows, the multi-period one as well as the single-period
        // table, which has not been set to that period.
        DeletePeriodAndRefresh(PeriodNamed("P3"));
        QCOMPARE(CountOpenQueries(root), 0);
        Flush();
        // Loading a model empties the list.
        OpenTableQueries({{Obj("S1")}, {}});
        QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", model_.toUtf8().constData()}), 1);
        // The root is fetched again, because the pointer held in this step was taken before the
        // load.
        QCOMPARE(CountOpenQueries(CurrentModelRoot()), 0);
        Flush();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        guitest::StartEngineWithoutModelIn(dir_.path());
        RegisterDataEditor();
        guitest::Run(script::kCopyright, {"copyright", "n"});
        model_ = dir_.path() + QStringLiteral("/model.sym");
        // S1 and S2 both supply D, which needs at least 10, so the solve in the last step has
        // something to ship. Pr and Bl have links but no arcs; they are there for the process and
        // multi-commodity windows.
        std::ofstream(model_.toStdString())
            << "addperiod <name> P1\naddperiod <name> P2\naddperiod <name> P3\n"
               "addcommodity <name> Steel\naddcommodity <name> Ore\n"
               "addnode <type> \"Supply\" <name> S1 <x> 50 <y> 50 <max> 40 <cost> 1\n"
               "addnode <type> \"Supply\" <name> S2 <x> 50 <y> 150 <max> 30 <cost> 2\n"
               "addnode <type> \"Demand\" <name> D <x> 250 <y> 100 <min> 10 <max> 50 <cost> -20\n"
               "addnode <type> \"Process\" <name> Pr <x> 450 <y> 100\n"
               "addnode <type> \"Blender\" <name> Bl <x> 450 <y> 250\n"
               "addattach <node> S1 <commodity> Steel <in> False\n"
               "addattach <node> S2 <commodity> Steel <in> False\n"
               "addattach <node> D <commodity> Steel <in> True\n"
               "addattach <node> Pr <commodity> Ore <in> True <quantity> 2\n"
               "addattach <node> Pr <commodity> Steel <in> False\n"
               "addattach <node> Bl <commodity> Steel <in> True\n"
               "addattach <node> Bl <commodity> Ore <in> True\n"
               "addattach <node> Bl <commodity> Steel <in> False\n"
               "addarc <commodity> Steel <from> S1 <to> D <cost> 1\n"
               "addarc <commodity> Steel <from> S2 <to> D <cost> 1\n";
    }

    void queryWindowsInTheMainWindow()
    {
        QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", model_.toUtf8().constData()}), 1);
        guitest::Run(script::kReturnFromUi, {"returnfromui", "y"});
        bool ran = false;
        guitest::RunGui([&](QORBQtMainWindow* window) {
            QCOMPARE(CurrentModelRoot()->periodCount, 3u);
            // A loaded model shows every period in the multi-period windows.
            for (Period* p = CurrentModelRoot()->firstPeriod; p; p = reinterpret_cast<Period*>(p->base.base.base.next))
                QVERIFY2(p->base.base.flags & ObjFlagSelected, p->name);
            // Each step starts with no window open; a failed step ends the run.
            const std::function<void()> steps[] = {
                [&] { menuOpensTablesPerClass(window); }, [&] { arcTablePeriodTabs(window); },
                [&] { rowsLeaveWithTheirObjects(); },     [&] { multiCommodityWindows(); },
                [&] { shownPeriodsRebuildMultiPeriodWindows(); }, [&] { everyWindowRebuildsItsGrids(); },
                [&] { openEditsStayWithTheirBuckets(window); }, [&] { modelChangesCloseOrRefresh(); }};
            // The array's order matters: the steps share one model, and the last one solves it,
            // deletes a period and loads the file again.
            for (const auto& step : steps) {
                step();
                // A failed check leaves only the step it stands in. Asking QtTest here stops the
                // remaining steps from running on a half-finished state, and returning early
                // leaves ran false.
                if (QTest::currentTestFailed())
                    return;
            }
            ran = true;
        });
        QVERIFY(ran);
    }

    void nodeMultiPeriodEntryStaysOutOfBlocks()
    {
        // A selected Block: its own window, none for its members; the plain node beside it has its own.
        const QString path = dir_.path() + QStringLiteral("/blocks.sym");
        // The two addnodetoset lines gather N1 and N2 under the name "B", and blockset makes a
        // block of them. The top graph then offers "B" and "D" to select.
        std::ofstream(path.toStdString())
            << "addperiod <name> P1\naddcommodity <name> Steel\n"
               "addnode <type> \"Supply\" <name> N1 <x> 50 <y> 50 <max> 40\n"
               "addnode <type> \"Supply\" <name> N2 <x> 50 <y> 150 <max> 40\n"
               "addnode <type> \"Demand\" <name> D <x> 250 <y> 100 <min> 10 <max> 50\n"
               "addnodetoset \"B\" \"N1\" \"undefined\"\naddnodetoset \"B\" \"N2\" \"undefined\"\n"
               "blockset \"B\"\n";
        QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", path.toUtf8().constData()}), 1);
        guitest::Run(script::kReturnFromUi, {"returnfromui", "y"});
        guitest::RunGui([&](QORBQtMainWindow*) {
            Root* root = CurrentModelRoot();
            QVERIFY(Obj("B") && Obj("D"));
            SelectObject(reinterpret_cast<Element*>(Obj("B")));
            SelectObject(reinterpret_cast<Element*>(Obj("D")));
            GDisplayWidget* display = DisplayWidget();
            QVERIFY(display);
            // Builds the menu for "B" while "D" is selected too, so the entry has a block and a
            // plain node to act on.
            display->prepareContextMenu(NodeOf("B"), nullptr, 2, 0);
            QVERIFY(display->contextMenu().menu);
            // The menu is never popped up here, so the signal is emitted by hand for the code that
            // prepares the entries when the menu opens.
            emit display->contextMenu().menu->aboutToShow();
            QAction* entry = nullptr;
            for (QAction* a : display->contextMenu().menu->actions())
                if (a->text() == QStringLiteral("Node Multi-Period Properties"))
                    entry = a;
            QVERIFY(entry);
            QVERIFY2(entry->isEnabled(), qPrintable(entry->statusTip()));
            entry->trigger();
            // Two windows, one for "B" and one for "D". Had the command gone into the block, N1
            // and N2 would have raised the count to four.
            QCOMPARE(CountOpenQueries(root), 2);
            QVERIFY(FindQueryOfObj(Obj("B")) && FindQueryOfObj(Obj("D")));
            CloseAllQueries();
            Flush();
        });
    }
};

TAV_QTEST_GROUP_MAIN(QueryTablesTest)
#include "query_tables_test.moc"
#include "shell/gui/tests/qtest_group.h"
