// The Find and Replace window driven from the main window's Edit menu: find into "-Found", the
// results browser, replace over the found objects, export, favourites, the type list by mode and the
// built-in find of fixed objects.
#include <QtCore/QFile>
#include <QtCore/QMap>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

#include <functional>

#include "console/graphmode.h"
#include "console/hooks.h"
#include "dataeditor/dataeditor.h"
#include "dataeditor/matrixtable.h"
#include "dataeditor/replaceresults.h"
#include "kernel/arcs.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "kernel/selection.h"
#include "kernel/sets.h"
#include "match/matchcontext.h"
#include "shell/gui/tests/gui_test_support.h"
#include "shell/gui/tests/qtest_group.h"
#include "views/findreplace.h"
#include "views/setbrowser.h"
#include "views/setcommands.h"
#include "views/setdialog.h"
#include "views/setqueries.h"
#include "views/tests/views_test_support.h"
#include "views/views.h"

using namespace viewtest;

namespace {

// Looks the model up again on each call. The tests load models while the window is open, so a
// root, node or bucket pointer taken before a load must not be used after it.
Root* R() { return CurrentModelRoot(); }
// Searches from the top graph of the current model by name. Most callers dereference the result at
// once, so the name has to exist in the loaded model; after a rename the node answers to its new
// name, as S4 does once it is S9.
Node* N(const char* name) { return FindNodeByName(R()->topGraph, name, nullptr); }

int FoundCount()
{
    // The find results live in a link set with this reserved name. Its kind is part of the lookup,
    // so a set of another kind called "-Found" would not be meant.
    Set* found = FindSetByName(R(), "-Found", LinkSet);
    // Gives -1 when there is no set at all, which keeps that case apart from a set that exists but
    // is empty (0). A find without a match drops the set.
    if (!found)
        return -1;
    int count = 0;
    // The callback counts through its context pointer and ends in a comma expression, so it
    // returns 0 for each member whatever the count is. Three found supplies give 3.
    ForEachSetMember(
        R()->topGraph, found, [](void* c, void*) { return ++*static_cast<int*>(c), 0; }, &count);
    return count;
}

int RowOf(MatrixTableWidget* grid, const QString& label)
{
    // simplified() trims the label and collapses inner runs of blanks, so an indented or padded
    // row label still matches the plain text. The first match wins; where a grid shows one label
    // twice, callers that want the later row search for it themselves.
    const QStringList& labels = grid->rowLabels();
    for (int r = 0; r < labels.size(); ++r)
        if (labels[r].simplified() == label)
            return r;
    // A missing label gives -1. Type() turns that into a failure, and the attach-point test uses
    // it to prove that a row is not offered.
    return -1;
}

// Types the text into the grid's cell as a user does: open the editor, type, Return.
void Type(MatrixTableWidget* grid, const QString& label, const QString& text)
{
    // The row is looked up by label each time because the grid's rows change with the picked type
    // and with the find before it. The failure message lists all the labels the grid has.
    const int row = RowOf(grid, label);
    QVERIFY2(row >= 0, qPrintable(label + " not in " + grid->rowLabels().join('|')));
    grid->setCurrentCell(row, 0);
    // The editor exists only after editItem(), and the keys go to that editor, not to the grid.
    // This way the text passes through the grid's own commit path instead of being set on the
    // item.
    grid->editItem(grid->item(row, 0));
    QVERIFY(grid->openEditor());
    // Only cells edited through a line edit can be typed into here; a cell with another kind of
    // editor fails the check below.
    auto* edit = qobject_cast<QLineEdit*>(grid->openEditor());
    QVERIFY(edit);
    // With the old text selected, the first key replaces it. Without this, typing 9 into a cell
    // holding 5 could give 59 or 95.
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

QStringList ComboItems(const QComboBox* combo)
{
    // Keeps the order of the entries, so a comparison with a list checks the order in the combo as
    // well as its contents.
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

QStringList FindQueryNames()
{
    // Walks the model's chain of saved find queries from its head. A newly saved query stands at
    // the head, so two saves read as "New Find Query (2)", "New Find Query".
    QStringList names;
    // The chain links are LoadSave pointers while the names sit in MatchChange. The casts rely on
    // the LoadSave base being at the start of MatchChange.
    for (LoadSave* q = reinterpret_cast<LoadSave*>(R()->matchFirst); q;
         q = reinterpret_cast<MatchChange*>(q)->base.next)
        names << QString::fromUtf8(reinterpret_cast<MatchChange*>(q)->name);
    return names;
}

// Answers the next file dialog with the path (or cancels it with an empty one).
void AnswerFileDialog(const QString& path)
{
    // Has to be called before the click that opens the dialog: the dialog runs modally inside that
    // click, and the timer fires in its event loop. When no file dialog is active yet, the call
    // queues itself again with the same path, another 50 ms later.
    QTimer::singleShot(50, [path] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            AnswerFileDialog(path);
            return;
        }
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        // Qt's own file dialog has a line edit with this object name, and text put there is taken
        // as typed, even for a path that does not exist. selectFile() covers a dialog without that
        // edit.
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(path);
        else
            dialog->selectFile(path);
        // QFileDialog's accept() is not public, so it is reached by name through the meta object.
        // The call runs the dialog's usual checks on the entered name, as the button would.
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

double SupplyCost(const char* name)
{
    // Reads the bucket of the current period only. The small model has a single period, so that is
    // the node's one cost; a test over several periods must walk the buckets instead. The node
    // must be a Supply, because the cast does not check it.
    auto* bucket = reinterpret_cast<SupplyBkt*>(N(name)->currentBucket);
    return bucket->cost;
}

// What the query openers were asked to open: the kind (0 table at a period, 1 multi-period, 2 bar
// chart), the object and the period index of a table.
struct OpenedQuery {
    // The defaults mean that nothing was opened: no kind, no object, no period. Tests put a fresh
    // value in g_opened before a click, so a click that opens nothing cannot pass on the result of
    // an earlier one.
    int kind = -1;
    LoadSave* object = nullptr;
    int period = -1;
};
// Shared by the recorders, which capture nothing, and the tests that read it after a click. It
// holds just the last opening.
OpenedQuery g_opened;

// Records the first node of the list, or the first arc when the list has no nodes, or null when it
// has neither. Further objects in the list are not noted, so the tests open a single row at a
// time.
void NoteOpened(int kind, const QueryObjectList& list, int period)
{
    g_opened.kind = kind;
    g_opened.object = !list.nodes.empty() ? list.nodes.front() : !list.arcs.empty() ? list.arcs.front() : nullptr;
    g_opened.period = period;
}

// The openers replaced by recorders for the life of the object.
struct RecordQueryOpeners {
    // The member initializer runs before the constructor body, so this copy holds the openers as
    // they were before the recorders replace them. Moving the copy below the assignments would
    // save the recorders themselves.
    SetQueryOpenerHooks saved = SetQueryOpeners();
    RecordQueryOpeners()
    {
        g_opened = OpenedQuery{};
        // The table opener is the one that gets a period, and its zero-based index is passed on.
        // The other two record -1, so a test can tell a table at a period from a window over all
        // periods.
        SetQueryOpeners().openTableAtPeriod = [](const QueryObjectList& l, uint32_t p) { NoteOpened(0, l, int(p)); };
        SetQueryOpeners().openMultiPeriod = [](const QueryObjectList& l) { NoteOpened(1, l, -1); };
        SetQueryOpeners().openBarChart = [](const QueryObjectList& l) { NoteOpened(2, l, -1); };
    }
    // Puts all the openers back when the object goes out of scope. That includes a failed check,
    // which returns from the middle of a test, so the next test does not run with recorders in
    // place.
    ~RecordQueryOpeners() { SetQueryOpeners() = saved; }
};

// Picks the first replace-results row whose column holds the text and views it as the kind.
bool ViewReplaceRow(int column, const QString& text, int kind)
{
    // The replace-results window exists only after a replace. Without it, or without a row with
    // the text, the result is false and nothing is clicked, so the callers check the result before
    // they read g_opened.
    ReplaceResultsDialogImpl* results = ReplaceResultsDialogImpl::current();
    if (!results)
        return false;
    QTreeWidget* list = results->listView();
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(column) == text) {
            // The selection is emptied first so that the View button acts on this row alone and
            // not on rows picked by an earlier call.
            list->clearSelection();
            list->setCurrentItem(list->topLevelItem(i));
            results->kindCombo()->setCurrentIndex(kind);
            // Reset after the kind is set and right before the click, so what is recorded comes
            // from this click.
            g_opened = OpenedQuery{};
            QTest::mouseClick(results->viewButton(), Qt::LeftButton);
            return true;
        }
    return false;
}

QStringList RowTexts(const QTreeWidgetItem* item)
{
    // Takes the columns the item itself has, empty ones included. That is why the expected node
    // rows end in an empty text: they have seven columns like the arc rows, with one fewer in use.
    QStringList texts;
    for (int c = 0; c < item->columnCount(); ++c)
        texts << item->text(c);
    return texts;
}

// A find of the type (with one value typed, when given) over the model, then a replace of the found.
void FindAndReplace(FindReplaceTabDialogImpl* d, const char* type, const char* findLabel, const char* findValue,
                    const char* replaceLabel, const char* replaceValue)
{
    // The order of the steps matters. The find tab is shown first, then the whole model is chosen
    // so that a scope left from an earlier find does not narrow this one, and only then is the
    // type picked, because picking it fills the grid that is typed into.
    d->showMode(FindReplaceTabDialogImpl::kModeFind);
    d->modelButton()->setChecked(true);
    d->typeCombo()->setCurrentIndex(d->typeCombo()->findText(QString::fromLatin1(type)));
    // Setting the index in code does not send activated(), which Qt keeps for a choice by the
    // user. The dialog reacts to that signal, so it is sent by hand; without it the grid would
    // still show the fields of the earlier type.
    emit d->typeCombo()->activated(d->typeCombo()->currentIndex());
    if (findLabel)
        Type(d->findTable(), findLabel, findValue);
    QTest::mouseClick(d->findButton(), Qt::LeftButton);
    // At least one result is needed, because the Replace tab stays disabled after a find without a
    // match. The type's name is the failure message, which tells the calls of a loop apart.
    QVERIFY2(d->resultCount() >= 1, type);
    // Tab 2 is Replace. Its grid is emptied when the tab is entered again, so the new value must
    // be typed after the switch and not before it.
    d->tabs()->setCurrentIndex(2);
    Type(d->replaceTable(), replaceLabel, replaceValue);
    QTest::mouseClick(d->replaceButton(), Qt::LeftButton);
    QVERIFY(ReplaceResultsDialogImpl::current());
}

// A small deterministic generator for the random models (no rand()).
struct Lcg {
    // The whole state is one 32-bit number. The same seed gives the same sequence on every run, so
    // a failure in a random model can be repeated.
    uint32_t state;
    uint32_t next(uint32_t bound)
    {
        // Unsigned arithmetic wraps modulo 2^32 by definition, so the overflow here is intended
        // and gives the same result on every platform.
        state = state * 1103515245u + 12345u;
        // Uses the upper 16 bits, since the low bits of such a generator repeat after few steps.
        // The result lies in 0 to bound - 1, and bound must not be 0. From state 1 the new state
        // is 1103527590, its upper half is 16838, and next(11) gives 8.
        return (state >> 16) % bound;
    }
};

// The buckets of -Found, as (node name, period index) pairs, sorted.
QStringList FoundBuckets()
{
    // An empty list stands both for no set and for an empty one, which suits a comparison with an
    // expected list that is empty when nothing matches. FoundCount() is the one that tells the two
    // apart.
    QStringList out;
    Set* found = FindSetByName(R(), "-Found", LinkSet);
    if (!found)
        return out;
    ForEachSetMember(
        R()->topGraph, found,
        [](void* c, void* member) {
            // Takes each member to be a bucket whose owner is a node. That holds after a find over
            // nodes; the list is not meant for a set that was filled with nodes or arcs by hand.
            auto* bucket = static_cast<Bucket*>(member);
            auto* node = reinterpret_cast<Node*>(bucket->owner);
            // The period index is the bucket's position in its node's chain, counted from 0. The
            // third bucket of "Plant" is reached after two steps and gives "Plant@2".
            int k = 0;
            for (Bucket* b = node->firstBucket; b && b != bucket; b = reinterpret_cast<Bucket*>(b->base.base.next))
                ++k;
            *static_cast<QStringList*>(c) << QStringLiteral("%1@%2").arg(QString::fromUtf8(node->name)).arg(k);
            return 0;
        },
        &out);
    // Sorted as text, so the order in which the find added the buckets plays no part. The expected
    // lists are sorted the same way, which keeps the two comparable.
    out.sort();
    return out;
}

// The Supply nodes' find query saved as a favorite and shown on the find tab, with its rows.
bool ShowSavedSupplyQuery(FindReplaceTabDialogImpl* d)
{
    // Picking the type first decides the class of the saved query. Nothing is typed into the grid,
    // so the favorite has no criterion.
    d->typeCombo()->setCurrentIndex(d->typeCombo()->findText("Supply"));
    emit d->typeCombo()->activated(d->typeCombo()->currentIndex());
    QTest::mouseClick(d->favoriteButton(), Qt::LeftButton);
    // The query just saved is at the head of the chain, so this is the new one even when the model
    // already has others.
    MatchChange* saved = R()->matchFirst;
    if (saved == nullptr || saved->matchRecord == nullptr)
        return false;
    // Passing the saved record makes the find grid show that record, which belongs to the model.
    // The tests that load another model afterwards depend on this tie.
    d->showMode(FindReplaceTabDialogImpl::kModeFind, saved->matchRecord);
    // The grid must have rows at this point; otherwise a later check for 0 rows would hold without
    // the load having done anything.
    return d->findTable()->rowCount() > 0;
}

// QtTest runs the private slots: initTestCase() once at the start, init() before each test, and a
// slot ending in _data to supply the rows of the test with the same name. Engine and registrations
// are shared, but each test loads its own model first, so values changed by one test do not reach
// the next.
class FindReplaceTest : public QObject {
    Q_OBJECT

private:
    // Holds the model files, the export and the saved model. The folder is removed when the test
    // object goes, so no test has to tidy up its files.
    QTemporaryDir dir_;
    // The path of the small model as UTF-8, not its contents. The script command takes a char
    // pointer, so each test keeps its own copy alive for as long as the pointer is used.
    QByteArray model_;

private slots:
    void initTestCase()
    {
        // A failure in this slot makes QtTest skip the tests, so they can rely on the folder, the
        // engine and the registered views being there.
        QVERIFY(dir_.isValid());
        QVERIFY(guitest::StartEngineIn(dir_.path()));
        RegisterDataEditor();
        RegisterViews();
        SetDialogRunner(Runner);
        const QString path = dir_.filePath("three.sym");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The values are chosen for the finds: three supplies cost 5 and S4 costs 7, so a find for
        // 5 gives three results and S4 shows whether a replace went too far. There is one period,
        // so a node has one row in the results.
        file.write("addperiod <name> \"P1\"\n"
                   "addcommodity <name> \"Ore\"\n"
                   "addnode <type> \"Supply\" <name> \"S1\" <x> 10 <y> 10 <max> 10 <cost> 5\n"
                   "addnode <type> \"Supply\" <name> \"S2\" <x> 10 <y> 60 <max> 20 <cost> 5\n"
                   "addnode <type> \"Supply\" <name> \"S3\" <x> 10 <y> 110 <max> 30 <cost> 5\n"
                   "addnode <type> \"Supply\" <name> \"S4\" <x> 10 <y> 160 <max> 40 <cost> 7\n"
                   "addnode <type> \"Demand\" <name> \"D\" <x> 200 <y> 60 <min> 10 <max> 50\n"
                   "addattach <node> \"S1\" <commodity> \"Ore\" <in> False\n"
                   "addattach <node> \"D\" <commodity> \"Ore\" <in> True\n"
                   "addarc <commodity> \"Ore\" <from> \"S1\" <to> \"D\" <cost> 1\n");
        // Closing writes out what the file object still buffers. The first load must see the
        // complete text.
        file.close();
        model_ = path.toUtf8();
    }

    void init()
    {
        // Messages told during one test would otherwise satisfy or spoil a check in the next.
        // Texts() collects them and Answer() is the reply to a question.
        Texts().clear();
        // No is the starting answer, so a question that a test did not expect is not agreed to by
        // accident.
        Answer() = QStringLiteral("No");
    }

    void findReplaceExportAndFavorites()
    {
        const QByteArray model = model_;
        const QString exportPath = dir_.filePath("found.exp");
        const QByteArray saved = dir_.filePath("saved.sym").toUtf8();
        guitest::RunGui([&](QORBQtMainWindow* w) {
            QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", model.constData()}), 1);
            QAction* find = WindowEntry(w, {"Edit", "Find", "Nodes or Arcs"});
            QVERIFY(find);
            QVERIFY(find->isEnabled());
            find->trigger();
            FindReplaceTabDialogImpl* d = ExistingFindReplaceDialog();
            QVERIFY(d);
            QVERIFY(d->isVisible());
            QCOMPARE(d->windowTitle(), QStringLiteral("Find and Replace"));
            QCOMPARE(ComboItems(d->typeCombo()),
                     (QStringList{"Arc", "Node (all types)", "Demand", "Supply"}));
            QCOMPARE(d->typeCombo()->currentText(), QStringLiteral("Node (all types)"));
            QVERIFY(d->modelButton()->isChecked());
            // The tabs are 0 Find, 1 results, 2 Replace and 3 Export. Before the first find there
            // is nothing to show or to replace, so the results and Replace tabs start disabled.
            QVERIFY(!d->tabs()->isTabEnabled(1));
            QVERIFY(!d->tabs()->isTabEnabled(2));

            // Find In: Supply, Cost ? 5.
            d->typeCombo()->setCurrentIndex(d->typeCombo()->findText("Supply"));
            emit d->typeCombo()->activated(d->typeCombo()->currentIndex());
            QCOMPARE(d->replaceTypeLabel()->text(), QStringLiteral("Replace In: Supply"));
            Type(d->findTable(), "Cost", "5");
            QTest::mouseClick(d->findButton(), Qt::LeftButton);
            QCOMPARE(d->resultsLabel()->text(), QStringLiteral("3 Results Found"));
            // A find with a match moves on to the results tab by itself, and only then are Replace
            // and Export opened up.
            QCOMPARE(d->tabs()->currentIndex(), 1);
            QVERIFY(d->tabs()->isTabEnabled(2) && d->tabs()->isTabEnabled(3));
            QCOMPARE(FoundCount(), 3);
            QCOMPARE(d->resultBrowser()->tree()->topLevelItemCount(), 3);
            QVERIFY(GetSetBrowserRows().empty());  // the shared list is emptied after the fill
            // An open set browser on "-Found" lists them too.
            OpenSetBrowserImpl(FindSetByName(R(), "-Found", LinkSet));
            // The browser is opened on the same set that the find filled. Its own tree must list
            // three rows too, independently of the results tree in the dialog.
            QVERIFY(ExistingSetBrowser());
            QCOMPARE(ExistingSetBrowser()->browser()->tree()->topLevelItemCount(), 3);

            // Export: the marked fields of the found objects, one line each.
            d->tabs()->setCurrentIndex(3);
            MatrixTableWidget* ex = d->exportTable();
            // The export grid has one row for each field of the found type. Only the row marked
            // here is written, which is why the file below holds nothing but names.
            const int nameRow = RowOf(ex, "Name");
            QVERIFY(nameRow >= 0);
            // The mark is a widget inside the cell and not the cell's text, so the click goes to
            // the widget. The cell text then reads "Yes".
            QWidget* box = ex->cellWidget(nameRow, 0);
            QVERIFY(box);
            QTest::mouseClick(box, Qt::LeftButton);
            QCOMPARE(ex->cellText(nameRow, 0), QStringLiteral("Yes"));
            AnswerFileDialog(exportPath);
            QVERIFY2(d->exportButton()->isVisible() && d->exportButton()->isEnabled(), qPrintable(QString::number(d->tabs()->currentIndex())));
            QTest::mouseClick(d->exportButton(), Qt::LeftButton);
            QFile out(exportPath);
            QVERIFY2(out.open(QIODevice::ReadOnly), qPrintable(Texts().join('|')));
            QStringList lines = QString::fromUtf8(out.readAll()).split('\n', Qt::SkipEmptyParts);
            // The order of the found objects is not part of the check, so the lines are sorted
            // before they are compared. The values are written in quotes.
            lines.sort();
            QCOMPARE(lines, (QStringList{"\"S1\"", "\"S2\"", "\"S3\""}));
            out.close();
            // An existing file is replaced only after Yes; No leaves it as it is.
            QFile::resize(exportPath, 0);
            Answer() = QStringLiteral("No");
            AnswerFileDialog(exportPath);
            QTest::mouseClick(d->exportButton(), Qt::LeftButton);
            // The file was cut to 0 bytes before this export, so any output would show in its
            // size. Without the cut, an unwanted rewrite would leave the same text and go
            // unnoticed.
            QCOMPARE(QFileInfo(exportPath).size(), qint64(0));
            // A folder cannot be written: the failure is told, nothing is written.
            Texts().clear();
            AnswerFileDialog(dir_.filePath("no/such/dir/out.exp"));
            QTest::mouseClick(d->exportButton(), Qt::LeftButton);
            // The empty check comes first because last() must not be called on an empty list. The
            // list was cleared before the export, so the message belongs to this attempt.
            QVERIFY2(!Texts().isEmpty() && Texts().last().contains("Unable to open file"), qPrintable(Texts().join('|')));

            // Replace: Cost = 9 over the three found.
            d->tabs()->setCurrentIndex(2);
            // After a find the replace works on the found set. After Edit > Replace over a
            // selection the same call gives false, and the scope label differs accordingly.
            QVERIFY(d->replacesFoundSet());
            QCOMPARE(d->replaceScopeLabel()->text(), QStringLiteral("Replace Found Items"));
            Type(d->replaceTable(), "Cost", "9");
            QTest::mouseClick(d->replaceButton(), Qt::LeftButton);
            QVERIFY(ReplaceResultsDialogImpl::current());
            QVERIFY2(ReplaceResultsDialogImpl::current()->resultsLabel()->text().contains("Replace succeeded 3 times"),
                     qPrintable(ReplaceResultsDialogImpl::current()->resultsLabel()->text()));
            // The three found supplies go from 5 to 9. S4 was not found and has to keep its 7,
            // which shows that the replace stayed within the set.
            QCOMPARE(SupplyCost("S1"), 9.0);
            QCOMPARE(SupplyCost("S2"), 9.0);
            QCOMPARE(SupplyCost("S3"), 9.0);
            QCOMPARE(SupplyCost("S4"), 7.0);
            ReplaceResultsDialogImpl::current()->close();
            // Leaving the Replace tab and coming back empties the replace grid.
            d->tabs()->setCurrentIndex(0);
            d->tabs()->setCurrentIndex(2);
            QVERIFY(d->replaceTable()->cellText(RowOf(d->replaceTable(), "Cost"), 0).trimmed().isEmpty());

            // Favourites: saved once, then disabled; re-enabled by the next opening.
            d->tabs()->setCurrentIndex(0);
            QVERIFY(d->favoriteButton()->isEnabled());
            QTest::mouseClick(d->favoriteButton(), Qt::LeftButton);
            QVERIFY(!d->favoriteButton()->isEnabled());
            // The button is disabled after a save, so one find cannot be stored twice by a second
            // click. The query also keeps the class that was searched, checked in the next line.
            QCOMPARE(FindQueryNames(), QStringList{"New Find Query"});
            QCOMPARE(R()->matchFirst->objectClass, int32_t(ClassSupply));
            find->trigger();
            QVERIFY(d->favoriteButton()->isEnabled());
            QTest::mouseClick(d->favoriteButton(), Qt::LeftButton);
            // A name already in use gets a number, and the newer query stands first in the chain.
            QCOMPARE(FindQueryNames(), (QStringList{"New Find Query (2)", "New Find Query"}));
            // The favorites belong to the model, so they have to be in the saved file. The names
            // are looked for with their quotes; this keeps "New Find Query" from being satisfied
            // by the numbered name alone.
            QCOMPARE(guitest::Run(script::kSymSave, {"symsave", saved.constData()}), 1);
            QFile file(QString::fromUtf8(saved));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray text = file.readAll();
            QVERIFY(text.contains("\"New Find Query\""));
            QVERIFY(text.contains("\"New Find Query (2)\""));

            // Hiding the browser and showing it again both hide the dialog (loads and re-blocking).
            for (bool hide : {true, false}) {
                // The dialog is shown again in each round, because the round before has hidden it.
                // Without this the second round would find it hidden already and prove nothing.
                find->trigger();
                QVERIFY(d->isVisible());
                SuspendSetBrowser(hide);
                QVERIFY(!d->isVisible());
            }
            d->close();
        });
    }

    void typeListScopeAndBuiltInFinds()
    {
        const QByteArray model = model_;
        guitest::RunGui([&](QORBQtMainWindow* w) {
            QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", model.constData()}), 1);
            FindReplaceTabDialogImpl* d = findReplaceDialog(w);
            // Scope 0 with one selected Supply: Selected and Supply; with two types, all node types.
            WindowEntry(w, {"Edit", "Unselect", "All"})->trigger();
            SelectObject(&N("S2")->base);
            d->fillTypeCombo();
            // Scope 0 looks at the selection. One selected type is taken over into the type list,
            // mixed types fall back to all node types, and an empty selection falls back to the
            // whole model.
            d->setSearchScope(0);
            QVERIFY(d->selectedButton()->isChecked());
            QCOMPARE(d->typeCombo()->currentText(), QStringLiteral("Supply"));
            SelectObject(&N("D")->base);
            d->setSearchScope(0);
            QCOMPARE(d->typeCombo()->currentText(), QStringLiteral("Node (all types)"));
            WindowEntry(w, {"Edit", "Unselect", "All"})->trigger();
            d->setSearchScope(0);
            QVERIFY(d->modelButton()->isChecked());
            // A class number with no type of its own gives an empty name.
            QCOMPARE(FindReplaceTabDialogImpl::typeName(4242), QString());

            // Replace with nothing typed over the selection (mode 2): the selected Supply only.
            SelectObject(&N("S4")->base);
            // The selection is made by a direct call here, so the actions that need one are
            // enabled by hand before the Replace entry is triggered.
            w->setSelectionActionsEnabled(true);
            QAction* replace = WindowEntry(w, {"Edit", "Replace", "Nodes or Arcs"});
            QVERIFY(replace);
            QVERIFY2(replace->isEnabled(), qPrintable(replace->statusTip()));
            replace->trigger();
            // Edit > Replace counts the selected object as the result and goes straight to the
            // Replace tab. No criterion is needed.
            QCOMPARE(d->resultsLabel()->text(), QStringLiteral("1 Result Found"));
            QCOMPARE(d->tabs()->currentIndex(), 2);
            QVERIFY(!d->replacesFoundSet());
            QCOMPARE(d->replaceScopeLabel()->text(), QStringLiteral("Replace Selected Items"));
            // The typed value is a formula in which x is the old value of each object. S4 had 7,
            // so it becomes 7 + 1 = 8, while S1 is not selected and stays at 5.
            Type(d->replaceTable(), "Cost", "x+1");
            QTest::mouseClick(d->replaceButton(), Qt::LeftButton);
            QCOMPARE(SupplyCost("S4"), 8.0);
            QCOMPARE(SupplyCost("S1"), 5.0);
            if (ReplaceResultsDialogImpl::current())
                ReplaceResultsDialogImpl::current()->close();

            // A find that matches nothing: no result, Replace and Export stay off.
            d->showMode(FindReplaceTabDialogImpl::kModeFind);
            d->modelButton()->setChecked(true);
            d->typeCombo()->setCurrentIndex(d->typeCombo()->findText("Supply"));
            emit d->typeCombo()->activated(d->typeCombo()->currentIndex());
            Type(d->findTable(), "Cost", "12345");
            QTest::mouseClick(d->findButton(), Qt::LeftButton);
            QCOMPARE(d->resultsLabel()->text(), QStringLiteral("No Result Found"));
            // The results tab is opened even without a match, so the message can be read there.
            // Replace and Export need at least one object and stay off.
            QVERIFY(d->tabs()->isTabEnabled(1));
            QVERIFY(!d->tabs()->isTabEnabled(2) && !d->tabs()->isTabEnabled(3));
            // Picking the same type again keeps the typed value; another type drops it.
            emit d->typeCombo()->activated(d->typeCombo()->currentIndex());
            QCOMPARE(d->findTable()->cellText(RowOf(d->findTable(), "Cost"), 0).trimmed(), QStringLiteral("12345"));

            // Edit > Find > All Fixed: the fixed objects, no favourite.
            WindowEntry(w, {"Edit", "Unselect", "All"})->trigger();
            SelectObject(&N("S3")->base);
            // Gives the model at least one fixed object, S3. The selection is dropped afterwards,
            // so the find that follows has to come upon S3 through its fixed mark.
            WindowEntry(w, {"Edit", "Replace", "Fix", "Selected Nodes and Arcs"})->trigger();
            WindowEntry(w, {"Edit", "Unselect", "All"})->trigger();
            QAction* fixed = WindowEntry(w, {"Edit", "Find", "All Fixed"});
            QVERIFY(fixed && fixed->isEnabled());
            fixed->trigger();
            QVERIFY(d->isVisible());
            QCOMPARE(d->tabs()->currentIndex(), 1);
            QVERIFY(!d->favoriteButton()->isEnabled());
            // Other objects may be fixed as well, so the count is a lower bound here. The exact
            // demand is that the dialog's count and its rows agree.
            QVERIFY(FoundCount() >= 1);
            QCOMPARE(d->resultCount(), d->resultBrowser()->tree()->topLevelItemCount());
            bool s3 = false;
            // Column 1 of the results holds the object's name. The loop goes through all rows,
            // because the place of S3 among them is not fixed.
            for (int i = 0; i < d->resultBrowser()->tree()->topLevelItemCount(); ++i)
                s3 = s3 || d->resultBrowser()->tree()->topLevelItem(i)->text(1) == QLatin1String("S3");
            QVERIFY(s3);

            // Map mode offers only arcs, all node types and blocks.
            Set* inner = CreateSet(R(), "Inner", StructuralSet, 0);
            // Blocking a set with S4 in it gives the model a block, so the type list has a Block
            // entry to offer.
            AddToSet(inner, reinterpret_cast<LoadSave*>(N("S4")));
            BlockSetCB(inner);
            // The mode is changed only while the list is filled and is put back before the check.
            // A failed QCOMPARE returns at once and would otherwise leave the window in map mode
            // for the tests after it.
            const int mode = GraphModeManager::instance()->mode;
            GraphModeManager::instance()->mode = kGraphModeMap;
            d->fillTypeCombo();
            GraphModeManager::instance()->mode = mode;
            QCOMPARE(ComboItems(d->typeCombo()), (QStringList{"Arc", "Node (all types)", "Block"}));
            d->close();
        });
    }

    // "-Found" is saved with the model: a find that makes it, changes its members or drops it marks the
    // model modified, so a close asks first; one that finds what it held already leaves the mark.
    void findsThatChangeTheFoundSetMarkTheModel_data()
    {
        // The members of "-Found" ahead of the find: "-" no set, "again" as the same find leaves it.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("how");     // "replace": Edit > Replace over S2 selected; else a Cost find
        // Read only by the rows that run a Cost find. In the small model 5 matches three supplies
        // and 12345 matches none.
        QTest::addColumn<QString>("cost");
        QTest::addColumn<bool>("marked");
        QTest::newRow("replace makes it") << "-" << "replace" << "" << true;
        // Here the set has one member before and one after, S1 and then S2. The number of members
        // does not change, so the mark must come from comparing the members themselves.
        QTest::newRow("replace, other members") << "S1" << "replace" << "" << true;
        QTest::newRow("find makes it") << "-" << "find" << "5" << true;
        QTest::newRow("find drops it") << "S1" << "find" << "12345" << true;
        // No set before and no match means no set afterwards either. Nothing that is saved has
        // changed, so the model must stay unmarked.
        QTest::newRow("find, nothing before or after") << "-" << "find" << "12345" << false;
        // The find is run twice, and the mark is cleared between the two runs. The second run
        // fills the set with the same three supplies and must not mark the model.
        QTest::newRow("find again") << "again" << "find" << "5" << false;
        QTest::newRow("built-in find makes it") << "-" << "fixed" << "" << true;
    }

    void findsThatChangeTheFoundSetMarkTheModel()
    {
        QFETCH(QString, before);
        QFETCH(QString, how);
        QFETCH(QString, cost);
        QFETCH(bool, marked);
        const QByteArray model = model_;
        // Starts as the opposite of what is expected. A failed check inside the function given to
        // RunGui leaves only that function, so the final comparison would fail too and cannot pass
        // on a value that was never read.
        bool modified = !marked;
        guitest::RunGui([&](QORBQtMainWindow* w) {
            QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", model.constData()}), 1);
            // Makes the earlier result by hand instead of by a find, so the dialog has no part in
            // it. Several names may be given, parted by blanks; "again" is handled further down,
            // by running the find itself.
            if (before != "-" && before != "again") {
                Set* found = CreateSet(R(), "-Found", LinkSet, 0);
                for (const QString& name : before.split(' ', Qt::SkipEmptyParts))
                    AddToSet(found, reinterpret_cast<LoadSave*>(N(name.toUtf8().constData())));
            }
            WindowEntry(w, {"Edit", "Unselect", "All"})->trigger();
            // Fixing S3 changes the model on its own, so it is done before the mark is cleared.
            // Only the built-in find is to be measured.
            if (how == "fixed") {
                SelectObject(&N("S3")->base);
                WindowEntry(w, {"Edit", "Replace", "Fix", "Selected Nodes and Arcs"})->trigger();
                WindowEntry(w, {"Edit", "Unselect", "All"})->trigger();
            }
            if (how == "replace") {
                SelectObject(&N("S2")->base);
                w->setSelectionActionsEnabled(true);
                QAction* replace = WindowEntry(w, {"Edit", "Replace", "Nodes or Arcs"});
                // Cleared right before the trigger, after the selection and the lookup of the
                // entry, so the mark read at the end comes from the replace command.
                SetModelModified(false);
                replace->trigger();
                QCOMPARE(FoundCount(), 1);
            } else if (how == "fixed") {
                SetModelModified(false);
                WindowEntry(w, {"Edit", "Find", "All Fixed"})->trigger();
                QVERIFY(FoundCount() >= 1);
            } else {
                WindowEntry(w, {"Edit", "Find", "Nodes or Arcs"})->trigger();
                FindReplaceTabDialogImpl* d = ExistingFindReplaceDialog();
                QVERIFY(d);
                d->modelButton()->setChecked(true);
                d->typeCombo()->setCurrentIndex(d->typeCombo()->findText("Supply"));
                emit d->typeCombo()->activated(d->typeCombo()->currentIndex());
                Type(d->findTable(), "Cost", cost);
                // (The typed value is taken by the grid first: that marks on its own.)
                d->findTable()->endCurrentEdit();
                // This first run brings "-Found" to the state that the measured run should leave
                // as it is. It comes before the mark is cleared, since making the set marks the
                // model.
                if (before == "again")
                    QTest::mouseClick(d->findButton(), Qt::LeftButton);
                SetModelModified(false);
                QTest::mouseClick(d->findButton(), Qt::LeftButton);
            }
            // Read before the dialog is closed, so nothing that closing does can take part in the
            // result.
            modified = IsModelModified();
            if (FindReplaceTabDialogImpl* d = ExistingFindReplaceDialog())
                d->close();
        });
        // Compared outside the function given to RunGui, so it is reached on every path through
        // that function.
        QCOMPARE(modified, marked);
    }

    // A Process find with attach-point values finds the nodes whose links match and replaces the
    // links' rates; the replace grid offers the rates only after such a find.
    // A replace that renames a node the set browser lists: the browser shows the new name, and the
    // row still opens that node.
    void replacedNamesReachTheSetBrowser()
    {
        const QByteArray model = model_;
        guitest::RunGui([&](QORBQtMainWindow* w) {
            QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", model.constData()}), 1);
            // Keeps the View button from opening real windows; the opened object is noted instead.
            // It lives until the end of the function and then puts the openers back.
            RecordQueryOpeners recorder;
            Set* set = CreateSet(R(), "Watched", LinkSet, 0);
            AddToSet(set, reinterpret_cast<LoadSave*>(N("S4")));
            OpenSetBrowser(set);
            SetBrowserDialogImpl* browser = ExistingSetBrowser();
            QVERIFY(browser && browser->isVisible());
            QTreeWidget* tree = browser->browser()->tree();
            QCOMPARE(tree->topLevelItemCount(), 1);
            QCOMPARE(tree->topLevelItem(0)->text(1), QStringLiteral("S4"));
            WindowEntry(w, {"Edit", "Find", "Nodes or Arcs"})->trigger();
            FindReplaceTabDialogImpl* d = ExistingFindReplaceDialog();
            QVERIFY(d);
            // Finds the supply by its old name and replaces that same field, so the node is
            // renamed while the set browser is still showing it.
            FindAndReplace(d, "Supply", "Name", "S4", "Name", "S9");
            QVERIFY(N("S9"));
            QVERIFY(browser->isVisible());
            QCOMPARE(tree->topLevelItemCount(), 1);
            QCOMPARE(tree->topLevelItem(0)->text(1), QStringLiteral("S9"));
            tree->clearSelection();
            tree->setCurrentItem(tree->topLevelItem(0));
            g_opened = OpenedQuery{};
            QTest::mouseClick(browser->browser()->viewButton(), Qt::LeftButton);
            // The row must lead to the same node under its new name. If the browser opened objects
            // by the name it had stored, S4 would no longer be found here.
            QCOMPARE(g_opened.object, reinterpret_cast<LoadSave*>(N("S9")));
            if (ReplaceResultsDialogImpl::current())
                ReplaceResultsDialogImpl::current()->close();
            d->close();
            browser->close();
            // The set is deleted after the browser that shows it has been closed.
            DeleteSet(R(), set);
        });
    }

    // A find fills its own result list: a set browser open beside it keeps showing its own set,
    // and its rows still open that set's objects.
    void findLeavesTheSetBrowsersRows()
    {
        const QByteArray model = model_;
        guitest::RunGui([&](QORBQtMainWindow* w) {
            QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", model.constData()}), 1);
            RecordQueryOpeners recorder;
            Set* set = CreateSet(R(), "Watched", LinkSet, 0);
            // The set holds the Demand node while the find looks for supplies. The two lists have
            // nothing in common, so rows that leak from one to the other are seen at once.
            AddToSet(set, reinterpret_cast<LoadSave*>(N("D")));
            // Browsed from the Sets window, where it stays the chosen set.
            WindowEntry(w, {"Tools", "Sets..."})->trigger();
            SetUIDialog* sets = ExistingSetUIDialog();
            QVERIFY(sets);
            QTest::mouseClick(sets->rowButtons[0], Qt::LeftButton);
            const QList<QListWidgetItem*> items = sets->setList->findItems(QStringLiteral("Watched"), Qt::MatchExactly);
            // Exactly one entry must match, because first() below takes it without another check.
            QCOMPARE(items.size(), 1);
            sets->setList->setCurrentItem(items.first());
            FindEntry(sets->menuBar, {"Edit", "Browser..."})->trigger();
            SetBrowserDialogImpl* browser = ExistingSetBrowser();
            QVERIFY(browser && browser->isVisible());
            QTreeWidget* tree = browser->browser()->tree();
            WindowEntry(w, {"Edit", "Find", "Nodes or Arcs"})->trigger();
            FindReplaceTabDialogImpl* d = ExistingFindReplaceDialog();
            QVERIFY(d);
            d->showMode(FindReplaceTabDialogImpl::kModeFind);
            d->modelButton()->setChecked(true);
            d->typeCombo()->setCurrentIndex(d->typeCombo()->findText("Supply"));
            emit d->typeCombo()->activated(d->typeCombo()->currentIndex());
            QTest::mouseClick(d->findButton(), Qt::LeftButton);
            // No criterion was typed, so the find returns all supplies of the model, S1 to S4 in
            // its single period.
            QCOMPARE(d->resultCount(), 4);
            QVERIFY(browser->isVisible());
            // The shown set, its row and the object behind the row are checked one after the
            // other. The text could still read D while the row opened one of the found supplies,
            // which is what the click below rules out.
            QCOMPARE(ShownBrowserSet(), set);
            QCOMPARE(tree->topLevelItemCount(), 1);
            QCOMPARE(tree->topLevelItem(0)->text(1), QStringLiteral("D"));
            tree->clearSelection();
            tree->setCurrentItem(tree->topLevelItem(0));
            g_opened = OpenedQuery{};
            QTest::mouseClick(browser->browser()->viewButton(), Qt::LeftButton);
            QCOMPARE(g_opened.object, reinterpret_cast<LoadSave*>(N("D")));
            d->close();
            browser->close();
            sets->close();
            DeleteSet(R(), set);
        });
    }

    void attachPointFindAndReplace()
    {
        guitest::RunGui([&](QORBQtMainWindow* w) {
            QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/match/replacemodel.sym"}), 1);
            WindowEntry(w, {"Edit", "Find", "Nodes or Arcs"})->trigger();
            FindReplaceTabDialogImpl* d = ExistingFindReplaceDialog();
            QVERIFY(d);
            d->typeCombo()->setCurrentIndex(d->typeCombo()->findText("Process"));
            emit d->typeCombo()->activated(d->typeCombo()->currentIndex());
            MatrixTableWidget* find = d->findTable();
            const QStringList labels = find->rowLabels();
            // These loops do not stop at the first match, so they keep the last row with each
            // label. RowOf() would return the first.
            int commodityRow = -1, rateRow = -1;
            for (int r = 0; r < labels.size(); ++r) {
                if (labels[r].simplified() == QLatin1String("Commodity"))
                    commodityRow = r;  // the attach cells come last
                if (labels[r].simplified() == QLatin1String("Quantity Rate"))
                    rateRow = r;
            }
            // Both rows must be there, with the rate below the commodity, before anything is
            // typed. Otherwise the criteria could land in cells that have nothing to do with the
            // attach points.
            QVERIFY2(commodityRow >= 0 && rateRow > commodityRow, qPrintable(labels.join('|')));
            // Types by row number, since a label that occurs twice does not name one cell. The
            // steps are those of Type().
            auto typeAt = [](MatrixTableWidget* grid, int row, const QString& text) {
                grid->setCurrentCell(row, 0);
                grid->editItem(grid->item(row, 0));
                auto* edit = qobject_cast<QLineEdit*>(grid->openEditor());
                QVERIFY(edit);
                edit->selectAll();
                QTest::keyClicks(edit, text);
                QTest::keyClick(edit, Qt::Key_Return);
            };
            Node* proc = N("Proc");
            // Looks for the first link whose direction fits, 1 being an input, and reads the rate
            // from its record 0. The value -999 means that there is no such link; it equals none
            // of the expected rates, so the comparison fails clearly.
            auto rate = [proc](bool input) {
                for (AttachLink* l = proc->attachFirst; l; l = reinterpret_cast<AttachLink*>(l->base.next))
                    if (l->attach && (l->attach->direction == 1) == input)
                        return reinterpret_cast<PALinkBkt*>(OwnerRecordAt(&l->base.base, 0))->quantityRate;
                return -999.0;
            };

            // A rate no link has: nothing found.
            typeAt(find, commodityRow, "Steel");
            typeAt(find, rateRow, "7");
            QTest::mouseClick(d->findButton(), Qt::LeftButton);
            QCOMPARE(d->resultsLabel()->text(), QStringLiteral("No Result Found"));

            // The input's rate: the process is found, its links collected.
            d->tabs()->setCurrentIndex(0);
            typeAt(find, rateRow, "2");
            QTest::mouseClick(d->findButton(), Qt::LeftButton);
            QTreeWidget* rows = d->resultBrowser()->tree();
            QVERIFY(rows->topLevelItemCount() >= 1);
            for (int i = 0; i < rows->topLevelItemCount(); ++i)
                QCOMPARE(rows->topLevelItem(i)->text(1), QStringLiteral("Proc"));  // one row a period
            // The match context remembers which node class the attach-point find was for. The
            // replace depends on it, and a find without such values sets it back to 0, as checked
            // at the end of this test.
            QVERIFY(GetMatchContext()->attachNodeClass == uint32_t(ClassProcess));

            // The replace grid has the two rates; the input's becomes 5 in every period.
            d->tabs()->setCurrentIndex(2);
            MatrixTableWidget* replace = d->replaceTable();
            QVERIFY2(RowOf(replace, "Quantity Rate") >= 0 && RowOf(replace, "Output Quantity Rate") >= 0,
                     qPrintable(replace->rowLabels().join('|')));
            Type(replace, "Quantity Rate", "5");
            QTest::mouseClick(d->replaceButton(), Qt::LeftButton);
            // Only the input rate was typed, so it goes from 2 to 5 and the output rate keeps its
            // 1. The two rows of the grid act on different links of the same process.
            QCOMPARE(rate(true), 5.0);
            QCOMPARE(rate(false), 1.0);
            const QString nothingReplaced = QStringLiteral("No Attach Points Find has been performed.");
            QVERIFY(!Texts().contains(nothingReplaced));
            if (ReplaceResultsDialogImpl::current())
                ReplaceResultsDialogImpl::current()->close();

            // A replace the link check refuses everywhere (an output rate must not be negative)
            // changes nothing and says so.
            d->tabs()->setCurrentIndex(0);
            // The input rate is 5 since the first replace, so the find has to ask for 5 now; with
            // the old value 2 it would come back without the process.
            typeAt(find, rateRow, "5");
            QTest::mouseClick(d->findButton(), Qt::LeftButton);
            QVERIFY(d->resultBrowser()->tree()->topLevelItemCount() >= 1);
            d->tabs()->setCurrentIndex(2);
            Type(replace, "Quantity Rate", "");
            Type(replace, "Output Quantity Rate", "-3");
            // Emptied right before the click, so the message looked for below can only come from
            // this replace. The same text was checked to be absent after the replace that worked.
            Texts().clear();
            QTest::mouseClick(d->replaceButton(), Qt::LeftButton);
            QCOMPARE(rate(true), 5.0);
            QCOMPARE(rate(false), 1.0);
            QVERIFY2(Texts().contains(nothingReplaced), qPrintable(Texts().join('|')));
            if (ReplaceResultsDialogImpl::current())
                ReplaceResultsDialogImpl::current()->close();

            // A find without attach-point values leaves the rates out of the replace grid.
            d->typeCombo()->setCurrentIndex(d->typeCombo()->findText("Supply"));
            emit d->typeCombo()->activated(d->typeCombo()->currentIndex());
            Type(d->findTable(), "Name", "S1");
            QTest::mouseClick(d->findButton(), Qt::LeftButton);
            QCOMPARE(GetMatchContext()->attachNodeClass, 0u);
            d->tabs()->setCurrentIndex(2);
            // A supply has been found without any attach-point value, so there are no collected
            // links whose rate could be replaced, and the row must be missing.
            QCOMPARE(RowOf(d->replaceTable(), "Quantity Rate"), -1);
            d->close();
        });
    }

    // Each replace lists its own changes: a node replace followed by an arc replace shows the arc's
    // rows alone, each with its ends, commodity and values.
    void replaceResultsListOnlyTheLastReplace()
    {
        guitest::RunGui([&](QORBQtMainWindow* w) {
            QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/match/replacemodel.sym"}), 1);
            WindowEntry(w, {"Edit", "Find", "Nodes or Arcs"})->trigger();
            FindReplaceTabDialogImpl* d = ExistingFindReplaceDialog();
            QVERIFY(d);
            // The order node, arc, node is on purpose: rows left from the replace before would
            // show up as a wrong count or as a row of the wrong kind, in both directions.
            const struct {
                const char* type;
                const char* findLabel;
                const char* findValue;
                const char* replaceValue;
                QStringList firstRow;  // the row of the first period
            } cases[] = {
                {"Supply", "Name", "S1", "7", {"S1", "Supply", "P1", "Max", "100", "7", ""}},
                {"Arc", "Commodity", "Bolt", "60", {"Proc", "D1", "Bolt", "P1", "Max", "50", "60"}},
                {"Supply", "Name", "S2", "8", {"S2", "Supply", "P1", "Max", "200", "8", ""}},
            };
            for (const auto& c : cases) {
                FindAndReplace(d, c.type, c.findLabel, c.findValue, "Max", c.replaceValue);
                ReplaceResultsDialogImpl* results = ReplaceResultsDialogImpl::current();
                QVERIFY(results);
                QTreeWidget* list = results->listView();
                QCOMPARE(list->topLevelItemCount(), 2);  // one row a period
                // An arc row has one more column ahead of the period: ends and commodity against
                // name and type. For S1 entry 2 is "P1", so the period is in column 2; for the arc
                // entry 2 is "Bolt", so it is in column 3.
                const int periodColumn = c.firstRow[2] == QLatin1String("P1") ? 2 : 3;
                // Sorting by period puts P1 first, so row 0 can be compared with the expected row
                // whatever order the replace listed its changes in.
                list->sortItems(periodColumn, Qt::AscendingOrder);
                QCOMPARE(RowTexts(list->topLevelItem(0)), c.firstRow);
                QCOMPARE(list->topLevelItem(1)->text(periodColumn), QStringLiteral("P2"));
                results->close();
            }
            d->close();
        });
    }

    // A replace that changes values marks the model modified, so a close asks first; so does its undo
    // from the results window, which puts the values back.
    void replaceAndItsUndoMarkTheModel()
    {
        guitest::RunGui([&](QORBQtMainWindow* w) {
            QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/match/replacemodel.sym"}), 1);
            WindowEntry(w, {"Edit", "Find", "Nodes or Arcs"})->trigger();
            FindReplaceTabDialogImpl* d = ExistingFindReplaceDialog();
            QVERIFY(d);
            d->showMode(FindReplaceTabDialogImpl::kModeFind);
            d->modelButton()->setChecked(true);
            d->typeCombo()->setCurrentIndex(d->typeCombo()->findText("Supply"));
            emit d->typeCombo()->activated(d->typeCombo()->currentIndex());
            Type(d->findTable(), "Name", "S1");
            QTest::mouseClick(d->findButton(), Qt::LeftButton);
            // One row for each of the two periods of the model, although a single node was found.
            QCOMPARE(d->resultCount(), 2);
            d->tabs()->setCurrentIndex(2);
            Type(d->replaceTable(), "Max", "7");
            // Ends the edit before the mark is cleared, because taking over a typed value can mark
            // the model by itself. What is left to see is the mark made by the replace.
            d->replaceTable()->endCurrentEdit();
            SetModelModified(false);
            QTest::mouseClick(d->replaceButton(), Qt::LeftButton);
            // Looks the node up on each call and reads its first bucket, so the same function
            // shows the value after the replace and after the undo.
            auto max = [] { return reinterpret_cast<SupplyBkt*>(N("S1")->firstBucket)->max; };
            QCOMPARE(max(), 7.0);
            QVERIFY2(IsModelModified(), "the replace left the model unmarked");
            ReplaceResultsDialogImpl* results = ReplaceResultsDialogImpl::current();
            QVERIFY(results);
            // The replace has set the mark already, so it must be cleared again; otherwise the
            // check after the undo would hold without the undo doing anything.
            SetModelModified(false);
            QTest::mouseClick(results->undoAllButton(), Qt::LeftButton);
            QCOMPARE(max(), 100.0);
            QVERIFY2(IsModelModified(), "the undo left the model unmarked");
            results->close();
            d->close();
        });
    }

    // The replace results open the windows of the objects the replace changed, whatever the set
    // browser listed last; an attach point's row opens its node, a bar chart as multi-period.
    void replaceResultsOpenTheChangedObjects()
    {
        guitest::RunGui([&](QORBQtMainWindow* w) {
            QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/match/replacemodel.sym"}), 1);
            RecordQueryOpeners recorder;
            WindowEntry(w, {"Edit", "Find", "Nodes or Arcs"})->trigger();
            FindReplaceTabDialogImpl* d = ExistingFindReplaceDialog();
            QVERIFY(d);

            FindAndReplace(d, "Supply", "Name", "S1", "Max", "7");
            // The set browser's lists now name nothing (a refill with no set).
            UpdateSetElementList(nullptr);
            // Makes sure that the browser's lists are really empty. If a row still opens the right
            // object after this, it did not take it from those lists.
            QVERIFY(BrowsedNodes().empty() && BrowsedArcs().empty());
            LoadSave* s1 = reinterpret_cast<LoadSave*>(N("S1"));
            // The row of P2 is viewed in each of the three kinds. The table gets period index 1,
            // because P2 is the second period and the count starts at 0; the other kinds record
            // -1.
            const struct {
                int kind;
                int opened;
                int period;
            } nodeRows[] = {{0, 0, 1}, {1, 1, -1}, {2, 2, -1}};
            for (const auto& c : nodeRows) {
                QVERIFY(ViewReplaceRow(2, QStringLiteral("P2"), c.kind));
                QCOMPARE(g_opened.kind, c.opened);
                QCOMPARE(g_opened.object, s1);
                QCOMPARE(g_opened.period, c.period);
            }

            FindAndReplace(d, "Arc", "Commodity", "Bolt", "Max", "60");
            UpdateSetElementList(nullptr);
            // The expected arc is worked out from the model and not from the dialog. Exactly one
            // arc may lead into D1, so front() is the changed one.
            const std::vector<Arc*> into = CollectNodeArcs(N("D1"), true);
            QCOMPARE(into.size(), size_t(1));
            // In an arc's row column 2 holds the commodity, while in a node's row the same column
            // holds the period.
            QVERIFY(ViewReplaceRow(2, QStringLiteral("Bolt"), 1));
            QCOMPARE(g_opened.kind, 1);
            QCOMPARE(g_opened.object, reinterpret_cast<LoadSave*>(into.front()));

            // A changed attach point: its node's windows; a bar chart becomes the multi-period one.
            d->showMode(FindReplaceTabDialogImpl::kModeFind);
            d->typeCombo()->setCurrentIndex(d->typeCombo()->findText("Process"));
            emit d->typeCombo()->activated(d->typeCombo()->currentIndex());
            const QStringList labels = d->findTable()->rowLabels();
            int rateRow = -1;
            for (int r = 0; r < labels.size(); ++r)
                if (labels[r].simplified() == QLatin1String("Quantity Rate"))
                    rateRow = r;  // the attach cell comes last
            QVERIFY(rateRow >= 0);
            d->findTable()->setCurrentCell(rateRow, 0);
            d->findTable()->editItem(d->findTable()->item(rateRow, 0));
            auto* edit = qobject_cast<QLineEdit*>(d->findTable()->openEditor());
            QVERIFY(edit);
            QTest::keyClicks(edit, "2");
            QTest::keyClick(edit, Qt::Key_Return);
            QTest::mouseClick(d->findButton(), Qt::LeftButton);
            d->tabs()->setCurrentIndex(2);
            Type(d->replaceTable(), "Quantity Rate", "4");
            QTest::mouseClick(d->replaceButton(), Qt::LeftButton);
            UpdateSetElementList(nullptr);
            // Column 6 is the last column, which names the attach point. The bar chart is asked
            // for (2), but the multi-period window (1) is what has to be recorded, for the process
            // node.
            QVERIFY(ViewReplaceRow(6, QStringLiteral("Attach-Steel"), 2));
            QCOMPARE(g_opened.kind, 1);
            QCOMPARE(g_opened.object, reinterpret_cast<LoadSave*>(N("Proc")));
            if (ReplaceResultsDialogImpl::current())
                ReplaceResultsDialogImpl::current()->close();
            d->close();
        });
    }

    // A saved find query shown in the dialog goes with its model (a load): the find grid lets go of
    // its record, and going back to the find tab shows nothing of it.
    void savedFindQueryLeavesWithItsModel()
    {
        const QByteArray model = model_;
        guitest::RunGui([&](QORBQtMainWindow* w) {
            QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", model.constData()}), 1);
            QAction* find = WindowEntry(w, {"Edit", "Find", "Nodes or Arcs"});
            QVERIFY(find);
            find->trigger();
            FindReplaceTabDialogImpl* d = ExistingFindReplaceDialog();
            QVERIFY(d);
            QVERIFY(ShowSavedSupplyQuery(d));
            QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", model.constData()}), 1);
            // The record that the grid showed belonged to the model that has just been replaced.
            // Zero rows show that the grid let go of it during the load, before anyone touched the
            // dialog.
            QCOMPARE(d->findTable()->rowCount(), 0);
            // Leaving the find tab and coming back gives the dialog a chance to fill the grid
            // again. It must not bring the old record back.
            d->tabs()->setCurrentIndex(1);
            d->tabs()->setCurrentIndex(0);
            QCOMPARE(d->findTable()->rowCount(), 0);
            // A find with no record in the grid has no expected result here; the click just has to
            // return, without using the record that is gone.
            QTest::mouseClick(d->findButton(), Qt::LeftButton);
            d->close();
        });
    }

    // The same after more than one load: the dialog, open across the loads, is told of each model's
    // going, not only of the first one's.
    void savedFindQueryLeavesWithItsModelAtEveryLoad()
    {
        const QByteArray model = model_;
        guitest::RunGui([&](QORBQtMainWindow* w) {
            QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", model.constData()}), 1);
            QAction* find = WindowEntry(w, {"Edit", "Find", "Nodes or Arcs"});
            QVERIFY(find);
            find->trigger();
            FindReplaceTabDialogImpl* d = ExistingFindReplaceDialog();
            QVERIFY(d);
            // Each round loads a model, saves and shows a query, and loads again. From the second
            // round on, the query belongs to a model that came after the first one the dialog was
            // opened on.
            for (int load = 0; load < 3; ++load) {
                QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", model.constData()}), 1);
                find->trigger();
                // It must be the same dialog in all rounds. A new one for each model would pass
                // the row check without ever having lived through several loads.
                QCOMPARE(ExistingFindReplaceDialog(), d);
                QVERIFY(ShowSavedSupplyQuery(d));
                QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", model.constData()}), 1);
                QCOMPARE(d->findTable()->rowCount(), 0);
            }
            d->close();
        });
    }

    // Every comparison form of a number criterion and every mask form of a text criterion, typed
    // into the real find grid over a random model, against the buckets computed here from the
    // values; over all periods and over the current period. Then a replace of the found costs and
    // its Undo All, which brings every value back.
    void findOperatorsAgainstOwnComputation()
    {
        const QString path = dir_.filePath("random.sym");
        // The names are near misses of each other: different case, a digit in place of a letter,
        // the word at the start or the end, one-letter names and their combination. A mask that is
        // read too loosely or too strictly picks up or loses at least one of them.
        const QStringList names = {"Plant", "Plant 1", "Big Plant", "A", "B", "AB", "Depot A", "Pl4nt", "plant",
                                   "Plant 22", "Bx", "Depot"};
        const int periods = 3;
        Lcg lcg{20240611u};
        // The expected values by node name, with one entry for each period in order. They are
        // filled along with the model text, so the expected finds never read the model back.
        QMap<QString, QList<double>> cost;
        QMap<QString, QList<double>> max;
        QMap<QString, int> sequence;
        {
            // The inner block closes the file at its end, which writes out the buffered text
            // before the model is loaded.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QByteArray text;
            for (int k = 1; k <= periods; ++k)
                text += QStringLiteral("addperiod <name> \"P%1\"\n").arg(k).toUtf8();
            text += "addcommodity <name> \"Ore\"\n";
            int y = 10;
            for (const QString& name : names) {
                // First the node is added without a period, then one line for each period sets the
                // cost and the maximum of that bucket.
                text += QStringLiteral("addnode <type> \"Supply\" <name> \"%1\" <x> 10 <y> %2\n").arg(name).arg(y).toUtf8();
                y += 40;
                for (int k = 0; k < periods; ++k) {
                    // Costs run from 0 to 10, and about one in four gets an extra half, so 10.5 is
                    // the largest. Halves are exact in binary, which lets the test compare with ==
                    // throughout.
                    const double c = lcg.next(11) + (lcg.next(4) == 0 ? 0.5 : 0.0);
                    // One of 0, 10, 20, 30 or 40. A criterion such as "5" therefore matches no
                    // maximum, which also covers finds that must come back empty.
                    const double m = lcg.next(5) * 10;
                    cost[name] << c;
                    max[name] << m;
                    text += QStringLiteral("addnode <type> \"Supply\" <name> \"%1\" <period> \"P%2\" <cost> %3 <max> %4\n")
                                .arg(name).arg(k + 1).arg(c).arg(m).toUtf8();
                }
            }
            for (int i = 0; i < 6; ++i) {
                const QString name = QStringLiteral("Batch %1").arg(i);
                // A whole number from 0 to 6, one for each node and not for each period. All
                // buckets of a batch node therefore match a criterion together or not at all.
                sequence[name] = int(lcg.next(7));
                text += QStringLiteral("addnode <type> \"Batch\" <name> \"%1\" <x> 300 <y> %2 <sequence> %3\n")
                            .arg(name).arg(10 + 40 * i).arg(sequence[name]).toUtf8();
            }
            file.write(text);
        }
        using Num = std::function<bool(double)>;
        // Each criterion as typed stands beside the same condition written in C++. A form without
        // x compares the field with the number directly. The last one, 1000, lies above all
        // generated values and has to find nothing.
        const struct {
            const char* text;
            Num holds;
        } numbers[] = {
            {"5", [](double x) { return x == 5; }},
            {"=5", [](double x) { return x == 5; }},
            {" 5.5", [](double x) { return x == 5.5; }},
            {"<5", [](double x) { return x < 5; }},
            {">5", [](double x) { return x > 5; }},
            {"<=5", [](double x) { return x <= 5; }},
            {">=5", [](double x) { return x >= 5; }},
            {"<>5", [](double x) { return x != 5; }},
            {"x != 5", [](double x) { return x != 5; }},
            {"x<2 | x>7", [](double x) { return x < 2 || x > 7; }},
            {"x>2 & x<8", [](double x) { return x > 2 && x < 8; }},
            {"x*2 >= 13", [](double x) { return x * 2 >= 13; }},
            {"1000", [](double) { return false; }},
        };
        using Text = std::function<bool(const QString&)>;
        // Masks are case-sensitive and cover the whole name: "A|B" finds A and B but not AB.
        // "Pl?nt*" takes "Pl4nt" and "Plant 22", yet neither "plant" nor "Big Plant". A bar with
        // nothing on either side matches every name.
        const struct {
            const char* text;
            Text holds;
        } masks[] = {
            {"Plant*", [](const QString& v) { return v.startsWith("Plant"); }},
            {"*Plant", [](const QString& v) { return v.endsWith("Plant"); }},
            {"Pl?nt*", [](const QString& v) { return v.size() >= 5 && v.startsWith("Pl") && v.mid(3, 2) == "nt"; }},
            {"A|B", [](const QString& v) { return v == "A" || v == "B"; }},
            {"Depot*|B*", [](const QString& v) { return v.startsWith("Depot") || v.startsWith("B"); }},
            {"plant", [](const QString& v) { return v == "plant"; }},
            {"|", [](const QString&) { return true; }},
        };
        guitest::RunGui([&](QORBQtMainWindow* w) {
            QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", path.toUtf8().constData()}), 1);
            // Taken once after the load. The expected lists for the current period are cut down to
            // this index, so it must not change while the finds run.
            const uint32_t current = R()->currentPeriodIndex;
            QAction* find = WindowEntry(w, {"Edit", "Find", "Nodes or Arcs"});
            QVERIFY(find);
            find->trigger();
            FindReplaceTabDialogImpl* d = ExistingFindReplaceDialog();
            QVERIFY(d);
            // Looked up by object name. The check below matters, because the button is clicked in
            // each find over all periods.
            auto* allPeriods = d->findChild<QRadioButton*>(QStringLiteral("allPeriodsRB"));
            QVERIFY(allPeriods);
            // One find of the type with one criterion typed; the found buckets.
            auto runFind = [&](const char* type, const char* label, const QString& criterion, bool currentOnly) {
                d->showMode(FindReplaceTabDialogImpl::kModeFind);
                // Clicks the scope and period buttons instead of setting them, so the dialog also
                // receives what a user's click would send.
                d->modelButton()->click();
                (currentOnly ? d->currentPeriodButton() : allPeriods)->click();
                d->typeCombo()->setCurrentIndex(d->typeCombo()->findText(QString::fromLatin1(type)));
                emit d->typeCombo()->activated(d->typeCombo()->currentIndex());
                // Picking the type that is already shown keeps the typed values. Without the
                // clearing, the criterion of the round before would stay and be combined with the
                // new one.
                QTest::mouseClick(d->clearFindButton(), Qt::LeftButton);
                Type(d->findTable(), QString::fromLatin1(label), criterion);
                QTest::mouseClick(d->findButton(), Qt::LeftButton);
                return FoundBuckets();
            };
            // Builds the expected list in the form FoundBuckets() uses. With currentOnly, only the
            // current period's index passes; for 12 nodes and 3 periods a condition that always
            // holds gives 36 entries, or 12 for the current period alone.
            auto expectNodes = [&](const QStringList& nodes, auto bucketHolds, bool currentOnly) {
                QStringList out;
                for (const QString& name : nodes)
                    for (int k = 0; k < periods; ++k)
                        if ((!currentOnly || uint32_t(k) == current) && bucketHolds(name, k))
                            out << QStringLiteral("%1@%2").arg(name).arg(k);
                out.sort();
                return out;
            };
            // Both period choices run through 13 number forms on three fields and 7 masks on the
            // name, 92 finds in all. They share one dialog, so a value or scope that survives from
            // one find into the next shows up as a wrong list.
            for (bool currentOnly : {false, true}) {
                for (const auto& c : numbers) {
                    for (const char* label : {"Cost", "Max"}) {
                        const auto& values = QByteArray(label) == "Cost" ? cost : max;
                        const QStringList want = expectNodes(
                            names, [&](const QString& n, int k) { return c.holds(values[n][k]); }, currentOnly);
                        const QStringList got = runFind("Supply", label, QString::fromLatin1(c.text), currentOnly);
                        QVERIFY2(got == want, qPrintable(QStringLiteral("%1 %2 %3: %4 / %5").arg(label, c.text).arg(currentOnly).arg(got.join(' '), want.join(' '))));
                        // The dialog's own count has to agree with the set on whether there was a
                        // match at all.
                        QCOMPARE(d->resultCount() > 0, !want.isEmpty());
                    }
                    const QStringList want = expectNodes(
                        sequence.keys(), [&](const QString& n, int) { return c.holds(sequence[n]); }, currentOnly);
                    const QStringList got = runFind("Batch", "Sequence", QString::fromLatin1(c.text), currentOnly);
                    QVERIFY2(got == want, qPrintable(QStringLiteral("Sequence %1 %2: %3 / %4").arg(c.text).arg(currentOnly).arg(got.join(' '), want.join(' '))));
                }
                for (const auto& m : masks) {
                    const QStringList want =
                        expectNodes(names, [&](const QString& n, int) { return m.holds(n); }, currentOnly);
                    const QStringList got = runFind("Supply", "Name", QString::fromLatin1(m.text), currentOnly);
                    QVERIFY2(got == want, qPrintable(QStringLiteral("Name %1 %2: %3 / %4").arg(m.text).arg(currentOnly).arg(got.join(' '), want.join(' '))));
                }
            }

            // Replace the costs above 5 by x + 100 over all periods, then Undo All.
            const QStringList above = runFind("Supply", "Cost", QStringLiteral(">5"), false);
            // More hits than nodes means that at least one node was found in several periods. The
            // replace is then known to work on single buckets and not just on one for each node.
            QVERIFY(above.size() > names.size());
            d->tabs()->setCurrentIndex(2);
            Type(d->replaceTable(), "Cost", "x + 100");
            QTest::mouseClick(d->replaceButton(), Qt::LeftButton);
            ReplaceResultsDialogImpl* results = ReplaceResultsDialogImpl::current();
            QVERIFY(results);
            // Steps k buckets along the node's chain, the same numbering as in FoundBuckets(). k
            // must be less than the number of periods, since the chain's end is not tested.
            auto bucketCost = [&](const QString& name, int k) {
                Bucket* b = N(name.toUtf8().constData())->firstBucket;
                for (int i = 0; i < k; ++i)
                    b = reinterpret_cast<Bucket*>(b->base.base.next);
                return reinterpret_cast<SupplyBkt*>(b)->cost;
            };
            // Gathers all wrong buckets before it fails, so one run shows the whole pattern. A
            // cost of 7.5 must now be 107.5, while a cost of exactly 5 is not above 5 and must be
            // unchanged.
            QStringList wrong;
            for (const QString& name : names)
                for (int k = 0; k < periods; ++k)
                    if (bucketCost(name, k) != (cost[name][k] > 5 ? cost[name][k] + 100 : cost[name][k]))
                        wrong << QStringLiteral("%1@%2=%3 (was %4)").arg(name).arg(k).arg(bucketCost(name, k)).arg(cost[name][k]);
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(", ") + " | " + results->resultsLabel()->text()));
            QVERIFY(results->undoAllButton()->isEnabled());
            QTest::mouseClick(results->undoAllButton(), Qt::LeftButton);
            // Goes over all nodes and periods, not just the replaced ones, so an undo that touched
            // a bucket outside the replace would be noticed as well.
            for (const QString& name : names)
                for (int k = 0; k < periods; ++k)
                    QCOMPARE(bucketCost(name, k), cost[name][k]);
            results->close();
            d->close();
        });
    }
};

} // namespace

// The include after this line brings in the meta-object code for the class. It is needed because a
// class with Q_OBJECT is defined in a .cpp file here and not in a header.
TAV_QTEST_GROUP_MAIN(FindReplaceTest)
#include "findreplace_test.moc"
