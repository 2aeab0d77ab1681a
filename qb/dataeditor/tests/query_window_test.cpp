// The single-period query windows driven offscreen: the list opener's order, limit and cascade, the
// window over the object's fields, edits typed into its grid reaching the model, model changes
// reaching the grid, and every way a window closes freeing its query.
#include <QtCore/QScopeGuard>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

#include <cstdlib>
#include <fstream>

#include "console/graphmode.h"
#include "console/log.h"
#include "console/scriptcommands.h"
#include "console/scriptids.h"
#include "dataeditor/dataeditor.h"
#include "dataeditor/matrixtable.h"
#include "kernel/periodnames.h"
#include "dataeditor/queryperiods.h"
#include "dataeditor/querytabs.h"
#include "dataeditor/querywindows.h"
#include "dataeditor/tests/query_test_support.h"
#include "engine/startup.h"
#include "kernel/associations.h"
#include "kernel/delete.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/noderecords.h"
#include "kernel/notify.h"
#include "kernel/periodops.h"
#include "kernel/periods.h"
#include "kernel/queries.h"
#include "kernel/records.h"
#include "symfile/modelroots.h"

class QueryWindowTest : public QObject {
    Q_OBJECT

private:
    Root* root = nullptr;
    QString dir;

    QString LogText()
    {
        LogPrintf("%s", "");
        QFile file(dir + QStringLiteral("/tav.log"));
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }
    Node* NodeNamed(const char* name) { return FindNodeByName(root->topGraph, name, nullptr); }
    LoadSave* Obj(const char* name) { return reinterpret_cast<LoadSave*>(NodeNamed(name)); }
    static QuerySingleDialog* WindowOf(LoadSave* query)
    {
        return query ? static_cast<QuerySingleDialog*>(reinterpret_cast<Query*>(query)->window) : nullptr;
    }
    static int RowOf(MatrixTableWidget* grid, const char* label)
    {
        return grid->rowLabels().indexOf(QString::fromUtf8(label));
    }
    // The names of the open queries' objects, newest first.
    QStringList OpenNames()
    {
        QStringList names;
        for (Query* q = root->queryFirst; q; q = reinterpret_cast<Query*>(q->base.next)) {
            auto* object = reinterpret_cast<QueryNatural*>(q)->queryObject;
            names << QString::fromUtf8(reinterpret_cast<Node*>(object)->name);
        }
        return names;
    }

private slots:
    void initTestCase()
    {
        setenv("TAV_NO_PANIC_SAVE", "1", 1);
        QVERIFY(InitModelEngine() == 1);
        RegisterDataEditor();
        dir = QDir::tempPath() + QStringLiteral("/tav_qwin_%1").arg(QCoreApplication::applicationPid());
        QDir().mkpath(dir);
        CloseLogForTests();
        InitLog((dir + QStringLiteral("/tav.log")).toLocal8Bit().constData());
        const QString file = dir + QStringLiteral("/model.sym");
        std::ofstream out(file.toStdString());
        out << "addperiod <name> W1\naddperiod <name> W2\naddcommodity <name> Steel\n";
        for (int i = 1; i <= 21; ++i) out << "addnode <type> \"Supply\" <name> N" << (i < 10 ? "0" : "") << i << "\n";
        out << "addnode <type> \"Supply\" <name> c <max> 40\naddnode <type> \"Supply\" <name> a <max> 10\n"
               "addnode <type> \"Supply\" <name> b\naddnode <type> \"Demand\" <name> D\n";
        out.close();
        QByteArray name = file.toLocal8Bit();
        char keyword[] = "symloadfile";
        char* argv[] = {keyword, name.data(), nullptr};
        QCOMPARE(FExecute(script::kSymLoadFile, 2, argv), 1);
        root = CurrentModelRoot();
        QVERIFY(root);
    }

    void cleanupTestCase()
    {
        UnregisterDataEditor();
        QDir(dir).removeRecursively();
    }

    void cleanup()
    {
        CloseAllQueries();
        QCOMPARE(CountOpenQueries(root), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void listOpensLastNameFirstSoTheFirstLiesOnTop()
    {
        OpenSinglePeriodQueries({{Obj("c"), Obj("a"), Obj("b")}, {}});
        // The open list is newest first: a was opened last.
        QCOMPARE(OpenNames(), (QStringList{"a", "b", "c"}));
        for (Query* q = root->queryFirst; q; q = reinterpret_cast<Query*>(q->base.next)) {
            auto* window = static_cast<QuerySingleDialog*>(q->window);
            QVERIFY(window);
            QCOMPARE(window->windowTitle(), QStringLiteral("Supply Single - Period"));
            QCOMPARE(window->objectName(), QStringLiteral("queryShellUI"));
            QVERIFY(window->isVisible());
            QVERIFY(reinterpret_cast<Element*>(Obj("a"))->flags & ObjFlagShownInQuery);
        }
        // Opening an object again finds its window and makes none.
        QuerySingle* again = OpenSingleQuery(Obj("b"), 0, 0);
        QCOMPARE(reinterpret_cast<LoadSave*>(again), FindQueryOfObj(Obj("b")));
        QCOMPARE(CountOpenQueries(root), 3);
    }

    void limitStopsTheRequestWithItsMessage()
    {
        for (int i = 1; i <= 18; ++i) {
            const QByteArray name = QStringLiteral("N%1").arg(i, 2, 10, QLatin1Char('0')).toUtf8();
            QVERIFY(OpenSingleQuery(Obj(name.constData()), 0, 0));
        }
        QVERIFY(!IsQueryLimitReached());
        QVERIFY(!CheckQueryLimit());
        const qsizetype before = LogText().size();
        OpenSinglePeriodQueries({{Obj("N19"), Obj("N20"), Obj("N21")}, {}});
        QCOMPARE(CountOpenQueries(root), 20);
        // Last name first: N21 and N20 opened, N19 refused.
        QVERIFY(FindQueryOfObj(Obj("N21")) && FindQueryOfObj(Obj("N20")));
        QVERIFY(!FindQueryOfObj(Obj("N19")));
        QVERIFY(LogText().mid(before).contains("Cannot have more than 20 queries at one time. Please close some."));
        QVERIFY(IsQueryLimitReached());
    }

    void cascadeWrapsAfterTwoHundred()
    {
        ResetQueryCascade();
        QList<int> offsets;
        for (int i = 0; i < 12; ++i) offsets << NextQueryCascadePosition().x();
        // Without a display the offsets are the positions themselves.
        QCOMPARE(offsets.mid(9), (QList<int>{180, 200, 0}));
        QCOMPARE(offsets.first(), 0);
    }

    void windowShowsTheFieldsAndEditsTheModel()
    {
        QuerySingle* query = OpenSingleQuery(Obj("c"), 30, 40);
        QVERIFY(query);
        QuerySingleDialog* window = WindowOf(reinterpret_cast<LoadSave*>(query));
        QVERIFY(QTest::qWaitForWindowExposed(window));
        MatrixTableWidget* grid = window->grid();
        QVERIFY(grid);
        QCOMPARE(static_cast<void*>(grid), query->base.base.grid);
        const int nameRow = RowOf(grid, "Name");
        const int maxRow = RowOf(grid, "Max");
        QVERIFY(nameRow >= 0 && maxRow >= 0);
        QCOMPARE(grid->item(nameRow, 0)->text(), QStringLiteral("c"));
        QCOMPARE(grid->item(maxRow, 0)->text().toDouble(), 40.0);
        // A value typed into the grid reaches the model's current bucket.
        grid->setFocus();
        grid->setCurrentCell(maxRow, 0);
        QTest::keyClick(grid, '7');
        QWidget* editor = grid->openEditor();
        QVERIFY(editor);
        QTest::keyClicks(editor, "5");
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        auto* bucket = reinterpret_cast<SupplyBkt*>(NodeNamed("c")->currentBucket);
        QCOMPARE(bucket->max, 75.0);
        // A model change reaches the window (grids refresh while the network display exists).
        auto* const displayExists = QueryHooks().displayExists;
        QueryHooks().displayExists = [] { return true; };
        bucket->max = 12;
        NotifyObjChanged(bucket, ChangeFieldChanged, &bucket->max);
        QueryHooks().displayExists = displayExists;
        QCOMPARE(grid->item(maxRow, 0)->text().toDouble(), 12.0);
    }

    // While the association keys are shown, a node's Name cell shows its key from a computed text:
    // a new name typed there renames the node (the text handed out for the key is no place to
    // store into), and the cell shows the key again.
    void aNameShownAsItsKeyIsStoredAsTheName()
    {
        NodeFieldDef* def = AddAssociationFieldDef(root, "Site", NodeFieldString);
        NodeMapping* mapping = NewNodeMapping();
        AppendTextValue(mapping, def, "K1");
        QVERIFY(AddNodeMapping(root, mapping, NodeNamed("b")));
        root->displayOptions |= 0x2000u;
        const auto keysOff = qScopeGuard([this] { root->displayOptions &= ~0x2000u; });
        QuerySingle* query = OpenSingleQuery(Obj("b"), 0, 0);
        QVERIFY(query);
        QuerySingleDialog* window = WindowOf(reinterpret_cast<LoadSave*>(query));
        QVERIFY(QTest::qWaitForWindowExposed(window));
        MatrixTableWidget* grid = window->grid();
        const int nameRow = RowOf(grid, "Name");
        QVERIFY(nameRow >= 0);
        QCOMPARE(grid->item(nameRow, 0)->text(), QStringLiteral("K1"));
        // Longer than a short text kept inside its string object, as a name typed over a key may be.
        const char* renamed = "b_renamed_over_its_association_key";
        grid->setFocus();
        grid->setCurrentCell(nameRow, 0);
        QTest::keyClick(grid, renamed[0]);
        QWidget* editor = grid->openEditor();
        QVERIFY(editor);
        QTest::keyClicks(editor, QString::fromLatin1(renamed + 1));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        Node* node = NodeNamed(renamed);
        QVERIFY(node);
        const auto nameBack = qScopeGuard([node] { RenameNode(node, "b"); });
        QCOMPARE(grid->item(nameRow, 0)->text(), QStringLiteral("K1"));

        // Each row of a table chooses for itself: the node after it, without a record, shows its
        // name and leaves the key in the row before.
        OpenTableQueries({{Obj(renamed), Obj("c")}, {}});
        auto* table = reinterpret_cast<QueryTable*>(root->queryFirst);
        QCOMPARE(table->base.base.base.classId, ClassQueryTable);
        auto* tableGrid = static_cast<MatrixTableWidget*>(table->base.grid);
        int nameColumn = -1;
        for (int c = 0; c < tableGrid->columnCount(); ++c)
            if (tableGrid->horizontalHeaderItem(c)->text() == QStringLiteral("Name"))
                nameColumn = c;
        QVERIFY(nameColumn >= 0);
        QCOMPARE(tableGrid->item(0, nameColumn)->text(), QStringLiteral("K1"));
        QCOMPARE(tableGrid->item(1, nameColumn)->text(), QStringLiteral("c"));

        // A model saved meanwhile keeps every node's name: the windows' choice is not the fields'.
        const QString saved = dir + QStringLiteral("/keys.sym");
        QVERIFY(querytest::SaveModelAs(saved));
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        int nodeLines = 0;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (line.startsWith("addnode ")) {
                ++nodeLines;
                QVERIFY2(line.contains("<name> "), line.constData());
            }
        QVERIFY(nodeLines > 0);
    }

    // Every way a window closes frees its query and clears the object's mark.
    void closingPathsFreeTheQuery_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("OK button") << "ok";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("window close") << "close";
        QTest::newRow("close all") << "all";
        QTest::newRow("object deleted") << "delete";
    }
    void closingPathsFreeTheQuery()
    {
        QFETCH(QString, how);
        QVERIFY(OpenSingleQuery(Obj("a"), 0, 0));
        QVERIFY(OpenSingleQuery(Obj("b"), 0, 0));
        QPointer<QuerySingleDialog> window = WindowOf(FindQueryOfObj(Obj("a")));
        QVERIFY(window);
        if (how == "ok") {
            QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
        } else if (how == "escape") {
            QTest::keyClick(window, Qt::Key_Escape);
        } else if (how == "close") {
            window->close();
        } else if (how == "all") {
            CloseAllQueries();
        } else {
            DeleteQueryOfObj(Obj("a"));
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.isNull() || !window->isVisible());
        QVERIFY(!FindQueryOfObj(Obj("a")));
        QVERIFY(!(reinterpret_cast<Element*>(Obj("a"))->flags & ObjFlagShownInQuery));
        QCOMPARE(CountOpenQueries(root), how == "all" ? 0 : 1);
    }

    void refusedCloseStillFreesTheRecord()
    {
        QuerySingle* query = OpenSingleQuery(Obj("a"), 0, 0);
        QPointer<QuerySingleDialog> window = WindowOf(reinterpret_cast<LoadSave*>(query));
        struct Refuse : QObject {
            bool eventFilter(QObject*, QEvent* e) override { return e->type() == QEvent::Close; }
        } refuse;
        window->installEventFilter(&refuse);
        CloseAllQueries();
        QCOMPARE(CountOpenQueries(root), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.isNull());
    }

    void tabTextsLoseTheirFirstParenthesis()
    {
        const struct {
            const char* in;
            const char* out;
        } cases[] = {{"Steel (in)", "Steel "}, {"a) b (c", "a) b (c"}, {"x (1) y (2)", "x  y (2)"}, {"plain", "plain"}};
        for (const auto& c : cases)
            QCOMPARE(StripFirstParenthesis(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
    }

    // The link tabs: refresh never selects; a click selects once; no items, no bar.
    void tabsCallTheirOwnerOnlyWhenTheUserPicks()
    {
        struct Owner {
            int count = 3;
            int current = 0;
            QList<int> selected;
        } owner;
        QWidget parent;
        auto count = [](void* o) { return static_cast<Owner*>(o)->count; };
        auto current = [](void* o) { return static_cast<Owner*>(o)->current; };
        auto name = [](void*, int32_t i) { return "Link " + std::to_string(i) + " (kg)"; };
        auto select = [](void* o, int32_t i) { static_cast<Owner*>(o)->selected << i; };
        TabUI* tab = TabUI::create(&parent, "queryMPMCTab", count, &owner, current, &owner, name, &owner, select, &owner);
        QVERIFY(tab->tabBar());
        QCOMPARE(tab->tabBar()->count(), 3);
        QCOMPARE(tab->tabBar()->tabText(1), QStringLiteral("Link 1 "));
        owner.current = 2;
        tab->tabBar()->refresh();
        QCOMPARE(tab->tabBar()->currentIndex(), 2);
        QVERIFY(owner.selected.isEmpty());
        tab->tabBar()->setCurrentIndex(1);
        QCOMPARE(owner.selected, (QList<int>{1}));
        owner.count = 0;
        TabUI* none = TabUI::create(&parent, "queryMPMCTab", count, &owner, current, &owner, name, &owner, select, &owner);
        QVERIFY(!none->tabBar());
        none->refresh();
    }

    // Without a main window the period tabs name the model's periods, all from one walk of them, as
    // the callback for one tab does; a refresh follows a renamed period.
    void periodTabsNameThePeriodsWithoutAMainWindow()
    {
        QueryTable table{};
        table.periodIndex = 1;
        QWidget parent;
        TabUI* tab = TabUI::create(&parent, "periodTab", periodTabCount, &table, periodTabCurrent, &table,
                                   periodTabName, &table, periodTabSelect, &table, periodTabNames);
        QVERIFY(tab->tabBar());
        QCOMPARE(tab->tabBar()->count(), 2);
        QCOMPARE(tab->tabBar()->tabText(0), QStringLiteral("W1"));
        QCOMPARE(tab->tabBar()->tabText(1), QStringLiteral("W2"));
        Period* w2 = FindPeriodByName("W2");
        char* own = w2->name;
        w2->name = LSCopyString("Week 2 (b)");
        tab->refresh();
        QCOMPARE(tab->tabBar()->tabText(1), QStringLiteral("Week 2 "));
        QCOMPARE(tab->tabBar()->tabText(1), StripFirstParenthesis(QString::fromStdString(periodTabName(&table, 1))));
        QCOMPARE(tab->tabBar()->tabText(0), QStringLiteral("W1"));
        LSFreeString(w2->name);
        w2->name = own;
    }

    // The periods looked up by name from one walk answer as the kernel's look-ups from the start: the
    // first of equal names, names equal on their first MaxStringLength bytes, unknown, empty and null
    // names, a period without a name, and no model.
    void periodNamesAnswerAsTheKernelLookUps()
    {
        const char* names[] = {"W1", "W2", "Gone", "", "W", "W1 and more", nullptr};
        auto compareAll = [&names] {
            const PeriodNameIndex periods;
            for (const char* name : names) {
                QCOMPARE(periods.find(name), FindPeriodByName(name));
                QCOMPARE(periods.position(name), GetPeriodIndexByName(name));
            }
        };
        const int limit = MaxStringLength;
        Period* w2 = FindPeriodByName("W2");
        char* own = w2->name;
        auto restore = qScopeGuard([this, limit, w2, own] {
            MaxStringLength = limit;
            if (w2->name != own) LSFreeString(w2->name);
            w2->name = own;
            SetCurrentModelRoot(root);
        });
        for (int n : {limit, 2, 1, 0, -1}) {
            MaxStringLength = n;
            compareAll();
        }
        MaxStringLength = limit;
        w2->name = LSCopyString("W1");
        compareAll();
        QCOMPARE(PeriodNameIndex().position("W1"), 0u);
        LSFreeString(w2->name);
        w2->name = nullptr;
        compareAll();
        w2->name = own;
        SetCurrentModelRoot(nullptr);
        compareAll();
    }

    // The hidden period list keeps only periods that exist and sets their ignore flags.
    void hiddenPeriodListIsPrunedIntoIgnoreFlags()
    {
        QVERIFY(PeriodHooks().pruneHiddenPeriodList == PruneHiddenPeriodList);
        HiddenPeriodList() = QStringList{"W2", "Gone"};
        Period* w2 = FindPeriodByName("W2");
        QVERIFY(w2 && !w2->ignore);
        PeriodHooks().pruneHiddenPeriodList();
        QCOMPARE(HiddenPeriodList(), QStringList{"W2"});
        QCOMPARE(int(w2->ignore), 1);
        QVERIFY(!FindPeriodByName("W1")->ignore);
        w2->ignore = 0;
        HiddenPeriodList().clear();
    }

    // A renamed hidden period stays hidden under its new name, and a later period that takes the old
    // name is not hidden by it.
    void aRenamedHiddenPeriodKeepsItsEntry()
    {
        QVERIFY(PeriodHooks().hiddenPeriodRenamed == RenameHiddenPeriod);
        HiddenPeriodList() = QStringList{"W2"};
        PruneHiddenPeriodList();
        Period* w2 = FindPeriodByName("W2");
        QVERIFY(w2 && w2->ignore);
        QVERIFY(RenamePeriodChecked(QStringLiteral("Week2"), w2));
        QCOMPARE(HiddenPeriodList(), QStringList{"Week2"});
        Period* again = AddPeriodFromDialog(QStringLiteral("W2"), w2);
        QVERIFY(again);
        PruneHiddenPeriodList();
        QCOMPARE(int(again->ignore), 0);
        QCOMPARE(int(w2->ignore), 1);
        DeletePeriodAndRefresh(again);
        QVERIFY(RenamePeriodChecked(QStringLiteral("W2"), w2));
        QCOMPARE(HiddenPeriodList(), QStringList{"W2"});
        w2->ignore = 0;
        HiddenPeriodList().clear();
    }

    void deletingTheNodeClosesItsWindow()
    {
        QVERIFY(OpenSingleQuery(Obj("D"), 0, 0));
        QPointer<QuerySingleDialog> window = WindowOf(FindQueryOfObj(Obj("D")));
        DeleteNode(root->topGraph, NodeNamed("D"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.isNull());
        QCOMPARE(CountOpenQueries(root), 0);
    }

    // A root destroyed while another one is current (a report's pattern, say) takes the windows
    // opened over its objects with it: none is left over a freed record.
    void windowsGoWithTheirRootWhenAnotherIsCurrent()
    {
        Root* pattern = nullptr;
        CreateModelRoot(pattern);
        QVERIFY(pattern);
        SetCurrentModelRoot(pattern);
        const QString file = dir + QStringLiteral("/pattern.imp");
        std::ofstream(file.toStdString()) << "addperiod <name> W1\naddnode <type> \"Supply\" <name> P <max> 5\n";
        QByteArray name = file.toLocal8Bit();
        char keyword[] = "import";
        char* argv[] = {keyword, name.data(), nullptr};
        QCOMPARE(FExecute(script::kImport, 2, argv), 1);
        QCOMPARE(CurrentModelRoot(), pattern);
        Node* p = FindNodeByName(pattern->topGraph, "P", nullptr);
        QVERIFY(p);
        QVERIFY(OpenSingleQuery(&p->base.base.base, 0, 0));
        QPointer<QuerySingleDialog> window = WindowOf(reinterpret_cast<LoadSave*>(pattern->queryFirst));
        QVERIFY(window && window->isVisible());
        SetCurrentModelRoot(root);
        QVERIFY(OpenSingleQuery(Obj("c"), 0, 0));
        DestroyModelRoot(pattern);
        QVERIFY(!window || !window->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.isNull());
        // The current root's window stays.
        QCOMPARE(CountOpenQueries(root), 1);
    }
};

TAV_QTEST_GROUP_MAIN(QueryWindowTest)
#include "query_window_test.moc"
#include "shell/gui/tests/qtest_group.h"
