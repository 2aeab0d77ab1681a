// The data-editor grid driven as a user drives it (offscreen): typing into cells and committing,
// refused values, choice lists and check boxes, copy and paste with the clipboard, the matrix
// builders, hidden cells, the Tab walk and the read-only period-group columns.
#include <QtCore/QScopeGuard>
#include <QtGui/QClipboard>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>

#include "console/graphmode.h"
#include "console/log.h"
#include "console/scriptcommands.h"
#include "console/scriptids.h"
#include "dataeditor/cellvalues.h"
#include "dataeditor/dataeditor.h"
#include "dataeditor/matrices.h"
#include "dataeditor/matrixtable.h"
#include "dataeditor/querywindows.h"
#include "dataeditor/tests/query_test_support.h"
#include "engine/startup.h"
#include "groups/periodgroups.h"
#include "kernel/arcs.h"
#include "kernel/classids.h"
#include "kernel/commodities.h"
#include "kernel/computed.h"
#include "kernel/create.h"
#include "kernel/fields.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/noderecords.h"
#include "kernel/notify.h"
#include "kernel/periods.h"
#include "kernel/queries.h"
#include "kernel/records.h"
#include "shell/gui/messagebox.h"

namespace {

// Texts of the message boxes shown since the list was last cleared, in order of appearance. Tests
// compare the whole list, so one that provokes several boxes clears it after each check.
QStringList g_boxes;
// Refused values reported by the grid since init() ran. It is a global because the observer set in
// initTestCase() is a lambda without captures.
int g_beeps = 0;
// Not reset by init(): the one test that uses it sets it to zero right before the call it counts.
int g_registryOpened = 0;

// Answers each dialog in place of a user, so that no test waits for input. The text is read first
// and the dialog then hidden, which is all the answer it gets.
void AnswerBox(QDialog* dialog)
{
    // A dialog of another kind is hidden as well but leaves no entry in g_boxes.
    if (auto* box = qobject_cast<TAVMessageBox*>(dialog))
        g_boxes << box->textLabel()->text();
    dialog->hide();
}

// A record of plain members that synthetic field rows point into.
struct Rec {
    // Six slots, so one record can serve a whole row of text cells. The strings belong to the test
    // that sets them: they are made with LSCopyString() and go back through LSFreeString().
    char* text[6];
    double number[6];
    int32_t integer;
    // One byte that a test can set to something other than 0 or 1, to see what a cell makes of it.
    uint8_t flag;
    uint8_t flag3;
    char* list;
};

// Describes one member of Rec by its byte offset, so a cell that points at a record finds its
// value at record plus position. The text slot of column 2, for example, lies at offsetof(Rec,
// text) + 2 * sizeof(char*), 16 bytes past the first where a pointer has eight.
FieldDesc Field(FieldType type, const char* label, size_t position, uint32_t access = FieldEditable)
{
    // Starts from zero, so the field is neither hidden nor a category and has no list. Tests that
    // need one of these set it on the returned copy.
    FieldDesc f{};
    f.type = type;
    f.label = label;
    f.position = static_cast<int32_t>(position);
    f.access = access;
    // The two yes/no kinds get their entry labels here. Other list fields are given their values
    // and number of choices by the test itself.
    if (type == FieldType::YesNo || type == FieldType::YesNoIgnore)
        f.values = YesNoChoiceLabels;
    return f;
}

// Finds a row by its label as shown, not as the field table has it, since the builders cut endings
// such as " ?" off. It gives -1 when no row matches and the first match when several do.
int RowOf(MatrixTableWidget* grid, const char* label)
{
    return grid->rowLabels().indexOf(QString::fromUtf8(label));
}

// Where a batch node keeps its "Sequence".
int32_t* SequenceOf(Node* batch)
{
    // The place is looked up by label in the class table rather than taken from a struct member,
    // so the test reads the same bytes the field descriptor points to. It relies on the batch
    // class having a field of this label.
    const int32_t at = FindFieldByLabel(ClassBatch, "Sequence");
    return reinterpret_cast<int32_t*>(reinterpret_cast<char*>(batch) + ClassFieldTable(ClassBatch).rows[at].position);
}

} // namespace

// The tests share one model, loaded once in initTestCase(), and run in the order of their slots. A
// test that changes a name, a limit or a hook therefore puts it back, and the two that load models
// of their own end by loading the shared one again.
class GridTest : public QObject {
    Q_OBJECT

private:
    // Root of the model loaded last. It is fetched again after each load, because a load brings in
    // another model and earlier node pointers no longer count.
    Root* root = nullptr;
    // Holds the log, the model files and everything the tests save. The process id in its name
    // keeps two runs at the same time apart.
    QString dir;

    // The log so far (messages without a main window are only logged).
    QString LogText()
    {
        LogPrintf("%s", "");
        QFile file(dir + QStringLiteral("/tav.log"));
        // A log that cannot be opened reads as an empty text, so a check for a message in it fails
        // instead of passing.
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }

    // Looks the node up in the model that root points to at the time of the call, so a test calls
    // it again after a load.
    Node* NodeNamed(const char* name) { return FindNodeByName(root->topGraph, name, nullptr); }

    // The single-period query of an object's current bucket, shown as a field list.
    struct Shown {
        QuerySingle* query = nullptr;
        // Owns the window and, as its child, the grid. The grid pointer below is only a shortcut
        // and is not deleted on its own.
        std::unique_ptr<QWidget> parent;
        MatrixTableWidget* grid = nullptr;
        // The window goes before the query: the grid works on the query's cells, and closing an
        // editor or handling a last event could still reach them.
        ~Shown()
        {
            parent.reset();
            if (query)
                FreeQuery(reinterpret_cast<LoadSave*>(query));
        }
    };
    // Fills a structure given by the caller instead of returning one, because QVERIFY leaves a
    // function with a plain return and so needs one that returns void.
    void ShowQuery(Shown& s, LoadSave* object)
    {
        s.query = CreateQuerySingle(object, false, false, false);
        QVERIFY(s.query);
        s.parent = std::make_unique<QWidget>();
        s.grid = BuildFieldListMatrix(s.parent.get(), s.query->base.cells, s.query->base.cellCount, true, false, false,
                                      false, false, nullptr, -1);
        QVERIFY(s.grid);
        s.grid->resize(400, 900);
        s.parent->resize(420, 920);
        s.parent->show();
        // Typing needs a shown window that can hold the focus, so the test goes on only when this
        // one is on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(s.parent.get()));
    }

    // Types the text into the cell as a user does (the first key opens the editor) and commits it.
    static void TypeInto(MatrixTableWidget* grid, int row, int column, const QString& text)
    {
        // Expects a text of at least one character whose first one is Latin-1, since that one is
        // sent as a single key.
        grid->setFocus();
        grid->setCurrentCell(row, column);
        // No editor exists yet, so the first key goes to the grid and the rest to the editor it
        // opens. For "12.9" the grid gets "1" and the editor "2.9".
        QTest::keyClick(grid, text.at(0).toLatin1());
        QWidget* editor = grid->openEditor();
        QVERIFY2(editor, "no editor opened");
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        // The view commits a Return from its event queue.
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        setenv("TAV_NO_PANIC_SAVE", "1", 1);
        QVERIFY(InitModelEngine() == 1);
        RegisterMessageBoxes();
        // From here on a dialog is handed to AnswerBox() and does not wait for a user, which also
        // covers anything the model load below might show.
        SetDialogRunner(AnswerBox);
        SetGridBeepObserver([] { ++g_beeps; });
        RegisterDataEditor();
        dir = QDir::tempPath() + QStringLiteral("/tav_grid_%1").arg(QCoreApplication::applicationPid());
        QDir().mkpath(dir);
        // The log moves into the test's own folder, where LogText() reads it. The folder has to
        // exist by then, so it is made first.
        CloseLogForTests();
        InitLog((dir + QStringLiteral("/tav.log")).toLocal8Bit().constData());
        const QString file = dir + QStringLiteral("/model.sym");
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete when it is loaded below. The tests count on its contents: three periods, S with
        // a limit of 40 and a cost of 3, the batch B, and the arc A1 from S to D.
        std::ofstream(file.toStdString())
            << "addperiod <name> W1\naddperiod <name> W2\naddperiod <name> W3\n"
               "addcommodity <name> Steel\n"
               "addnode <type> \"Supply\" <name> S <max> 40 <cost> 3\n"
               "addnode <type> \"Batch\" <name> B\n"
               "addnode <type> \"Demand\" <name> D\n"
               "addattach <node> S <commodity> Steel <in> False\n"
               "addattach <node> D <commodity> Steel <in> True\n"
               "addarc <commodity> Steel <from> S <to> D <name> A1\n";
        // The command takes changeable strings, so the keyword and the name sit in buffers of
        // their own. The count of 2 covers these two and leaves out the closing null.
        QByteArray name = file.toLocal8Bit();
        char keyword[] = "symloadfile";
        char* argv[] = {keyword, name.data(), nullptr};
        QCOMPARE(FExecute(script::kSymLoadFile, 2, argv), 1);
        root = CurrentModelRoot();
        QVERIFY(root);
        // Expected texts such as "6.00" and "12.35" rest on two shown decimals.
        SetPrecision(2);
    }

    void cleanupTestCase()
    {
        UnregisterDataEditor();
        // Takes the log and each model saved by a test with it.
        QDir(dir).removeRecursively();
    }

    // Runs before each test and before each row of a data-driven test, so a beep in one row is not
    // counted in the next.
    void init()
    {
        g_boxes.clear();
        g_beeps = 0;
    }

    // Amounts typed into the grid, in the base currency or in the object's currency as the model's
    // setting says, bring their twins along at the rates the conversions use, so a save and a load
    // (which converts every object again) give back what was typed. S and the block B are in pounds
    // at two a euro in P1 and four in P2; the block's own amounts go by the last period's rate, as
    // every conversion of the whole block leaves them. It loads models of its own first and the
    // shared one again at its end.
    void typedAmountsAndTheirTwinsAgreeThroughASaveAndLoad()
    {
        // Gives 1 for a loaded model. The cases check this, while the guard below only needs the
        // call made.
        const auto load = [](const QString& file) {
            QByteArray name = file.toLocal8Bit();
            char keyword[] = "symloadfile";
            char* argv[] = {keyword, name.data(), nullptr};
            return FExecute(script::kSymLoadFile, 2, argv);
        };
        // The tests after this one work on the shared model, whatever this one found.
        const auto shared = qScopeGuard([&] {
            // A guard rather than code at the end, because a failed check returns from the middle
            // of the test. The root is fetched again and the precision set again, as the tests
            // that follow compare texts with two decimals.
            load(dir + QStringLiteral("/model.sym"));
            root = CurrentModelRoot();
            SetPrecision(2);
        });
        // The model's setting, the object, the amount typed and its twin, and their values.
        const struct {
            // "False" has amounts typed in the base currency, "True" in the currency of the
            // object. The typed and the twin label swap places accordingly.
            const char* model;
            const char* node;
            const char* typed;
            const char* twin;
            // S goes by the first period's rate of 2: 10 euros give 20 pounds, and 10 pounds give
            // 5 euros. The block goes by the last period's rate of 4: 10 euros give 40 pounds, 12
            // pounds give 3 euros.
            double value, twinValue;
        } cases[] = {
            {"False", "S", "Cost", "Cost in Currency", 10, 20},
            {"True", "S", "Cost in Currency", "Cost", 10, 5},
            {"False", "B", "Startup Cost", "Startup Cost in Currency", 10, 40},
            {"True", "B", "Startup Cost in Currency", "Startup Cost", 40, 10},
            {"False", "B", "Shutdown Benefit", "Shutdown Benefit in Currency", 3, 12},
            {"True", "B", "Shutdown Benefit in Currency", "Shutdown Benefit", 12, 3},
        };
        // Each case writes and loads a model of its own, so no amount from the case before can
        // pass for a result.
        for (const auto& c : cases) {
            // Names the case in the failure messages, as all six run through the same checks.
            const QString what = QStringLiteral("%1 %2 %3").arg(c.model, c.node, c.typed);
            const QString file = dir + QStringLiteral("/currency.sym");
            // The pound's rate differs between the periods so that a result tells which one was
            // used: 20 can only come from P1 and 40 only from P2. The node T is put into the set B
            // before the lines that make a block of it.
            std::ofstream(file.toStdString())
                << "addroot <baseCurrency> \"EUR\" <currencymodel> " << c.model << "\n"
                << "addperiod <name> P1\naddperiod <name> P2\n"
                   "addcurrency <currencyName> Euro <currencyCode> EUR <period> P1 <conversionRate> 1\n"
                   "addcurrency <currencyName> Euro <currencyCode> EUR <period> P2 <conversionRate> 1\n"
                   "addcurrency <currencyName> Pound <currencyCode> GBP <period> P1 <conversionRate> 2\n"
                   "addcurrency <currencyName> Pound <currencyCode> GBP <period> P2 <conversionRate> 4\n"
                   "addcommodity <name> Steel\n"
                   "addnode <type> \"Supply\" <name> S <currency> GBP <max> 40\n"
                   "addnode <type> \"Storage\" <name> T\n"
                   "addnodetoset \"B\" \"T\" \"undefined\"\nblockset \"B\"\n"
                   "addnode <type> \"Block\" <name> B <currency> GBP\n";
            QCOMPARE(load(file), 1);
            root = CurrentModelRoot();
            Node* n = NodeNamed(c.node);
            QVERIFY2(n && n->currentBucket, qPrintable(what));
            auto* bucket = reinterpret_cast<LoadSave*>(n->currentBucket);
            {
                // The inner scope ends the grid and its query before the model they show is saved
                // and replaced by a load.
                Shown s;
                ShowQuery(s, bucket);
                const int row = RowOf(s.grid, c.typed);
                QVERIFY2(row >= 0, qPrintable(what));
                TypeInto(s.grid, row, 0, QString::number(c.value));
            }
            // The values as the grid shows them, from the object or its current bucket.
            const auto value = [&](const char* label) {
                // The node is tried first and its current bucket second, and the first class that
                // has the label gives the value. The lambda holds n by reference, so after the
                // reload below it reads the new node.
                for (LoadSave* o : {reinterpret_cast<LoadSave*>(n), reinterpret_cast<LoadSave*>(n->currentBucket)}) {
                    const int32_t at = FindFieldByLabel(o->classId, label);
                    if (at >= 0)
                        return *reinterpret_cast<double*>(reinterpret_cast<char*>(o) + ClassFieldTable(o->classId).rows[at].position);
                }
                // None of the expected values is -1, so a label found in neither object fails the
                // comparison.
                return -1.0;
            };
            QCOMPARE(value(c.typed), c.value);
            QVERIFY2(qFuzzyCompare(value(c.twin), c.twinValue), qPrintable(what + QStringLiteral(": ") + QString::number(value(c.twin))));
            // Saved under a second name, so what is loaded next is the saver's output and not the
            // file written above.
            const QString saved = dir + QStringLiteral("/currency_saved.sym");
            QVERIFY(querytest::SaveModelAs(saved));
            QCOMPARE(load(saved), 1);
            root = CurrentModelRoot();
            n = NodeNamed(c.node);
            QVERIFY2(n && n->currentBucket, qPrintable(what));
            QVERIFY2(qFuzzyCompare(value(c.typed), c.value), qPrintable(what + QStringLiteral(" reloaded: ") + QString::number(value(c.typed))));
            QVERIFY2(qFuzzyCompare(value(c.twin), c.twinValue), qPrintable(what + QStringLiteral(" reloaded: ") + QString::number(value(c.twin))));
        }
    }

    void typedValuesAreStoredThroughTheFieldChecks_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("typed");
        // The test sets an integer to 0 and a double to 1.0 before typing. A double that is still
        // 1.0 with a beep was refused and left alone, while 0.0 in a "Max" row means a negative
        // number was replaced by zero.
        QTest::addColumn<double>("stored");
        QTest::addColumn<int>("beeps");
        // A text the field refuses or has to correct gives one beep, one it takes gives none.
        QTest::addColumn<QString>("shown");
        // The fraction is cut, not rounded: 12.9 gives 12 and not 13.
        QTest::newRow("integer truncates") << "B" << "Last Run" << "12.9" << 12.0 << 0 << "12";
        QTest::newRow("negative truncates toward zero") << "B" << "Last Run" << "-2.7" << -2.0 << 0 << "-2";
        QTest::newRow("integer expression") << "B" << "Last Run" << "2*3" << 6.0 << 0 << "6";
        // 1e12 is beyond the largest 32-bit integer, 2147483647. The old value stays in the model,
        // but the cell goes on showing the refused text.
        QTest::newRow("integer out of range") << "B" << "Last Run" << "1e12" << 0.0 << 1 << "1e12";
        // Differs from the range error above: the cell returns to the stored value instead of
        // keeping the text.
        QTest::newRow("not an expression") << "B" << "Last Run" << "4+" << 0.0 << 1 << "0";
        QTest::newRow("double expression") << "S" << "Cost" << "2*3" << 6.0 << 0 << "6.00";
        // The number is readable but negative, so the field gets 0 along with the beep, and the
        // typed text stays in view.
        QTest::newRow("negative pos double") << "S" << "Max" << "-5" << 0.0 << 1 << "-5";
        // The value is stored in full and only its display is rounded to 12.35.
        QTest::newRow("pos double") << "S" << "Max" << "12.345" << 12.345 << 0 << "12.35";
        // No finite number: refused as in the integer cells. No limit is 1e20, shown "*".
        QTest::newRow("double not a number") << "S" << "Max" << "POWER(-1,0.5)" << 1.0 << 1 << "POWER(-1,0.5)";
        // A double ends near 1.8e308, so this text has no finite value and the 1.0 in the field is
        // kept.
        QTest::newRow("double beyond the range") << "S" << "Max" << "1e400" << 1.0 << 1 << "1e400";
        QTest::newRow("no limit") << "S" << "Max" << "*" << 1e20 << 0 << "*";
        QTest::newRow("no limit as number") << "S" << "Max" << "1e20" << 1e20 << 0 << "*";
        // The words the model file and the node browser write for no limit read as they do there.
        QTest::newRow("infinity word") << "S" << "Max" << "+infinity" << 1e20 << 0 << "*";
        // Blanks around the word and the case of its letters do not matter. The leading blank is
        // also the key that opens the editor.
        QTest::newRow("bare infinity word") << "S" << "Max" << " Infinity " << 1e20 << 0 << "*";
        // Another value than the plain word gives, 1e75 against 1e20, yet shown with the same
        // sign.
        QTest::newRow("default infinity word") << "S" << "Max" << "+default_infinity" << 1e75 << 0 << "*";
        QTest::newRow("negative infinity pos double") << "S" << "Max" << "-inf" << 0.0 << 1 << "-inf";
        // An integer field has no value for "no limit", so the word is refused like any number out
        // of range.
        QTest::newRow("infinity word integer") << "B" << "Last Run" << "infinity" << 0.0 << 1 << "infinity";
        // A name that only begins like the word is an expression, as before.
        QTest::newRow("word prefix") << "S" << "Max" << "infinityx" << 1.0 << 0 << "1.00";
    }

    void typedValuesAreStoredThroughTheFieldChecks()
    {
        QFETCH(QString, node);
        QFETCH(QString, label);
        QFETCH(QString, typed);
        QFETCH(double, stored);
        QFETCH(int, beeps);
        QFETCH(QString, shown);
        Node* n = NodeNamed(node.toUtf8().constData());
        QVERIFY(n && n->currentBucket);
        auto* bucket = reinterpret_cast<LoadSave*>(n->currentBucket);
        // The label comes from the data row, and -1 would mean that the class has no such field,
        // so it is checked before it is used as an index.
        const int32_t at = FindFieldByLabel(bucket->classId, label.toUtf8().constData());
        QVERIFY(at >= 0);
        const FieldDesc& f = ClassFieldTable(bucket->classId).rows[at];
        // The address of the value in the model. Setting and reading it directly keeps the grid's
        // own idea of the value out of the comparison.
        char* slot = reinterpret_cast<char*>(bucket) + f.position;
        // Has to come before the query is shown, so that the grid starts from the known value. The
        // data rows use integer and double fields only, which leaves these two branches.
        if (f.type == FieldType::Integer)
            *reinterpret_cast<int32_t*>(slot) = 0;
        else
            *reinterpret_cast<double*>(slot) = 1.0;
        Shown s;
        ShowQuery(s, bucket);
        const int row = RowOf(s.grid, label.toUtf8().constData());
        QVERIFY(row >= 0);
        TypeInto(s.grid, row, 0, typed);
        // A 32-bit integer fits a double exactly, so one expected column serves both kinds of
        // field.
        const double now = f.type == FieldType::Integer ? *reinterpret_cast<int32_t*>(slot) : *reinterpret_cast<double*>(slot);
        QCOMPARE(now, stored);
        QCOMPARE(g_beeps, beeps);
        QCOMPARE(s.grid->item(row, 0)->text(), shown);
    }

    // A replace about to read a query's cells finishes the edit still open in its grid: the typed
    // text is stored as a Return would store it.
    void anOpenEditIsFinishedForAReplace()
    {
        Node* n = NodeNamed("S");
        QVERIFY(n && n->currentBucket);
        auto* bucket = reinterpret_cast<LoadSave*>(n->currentBucket);
        const int32_t at = FindFieldByLabel(bucket->classId, "Max");
        QVERIFY(at >= 0);
        // The address of the limit in the bucket, read at each step below to tell text in the
        // editor from a stored value.
        auto* slot = reinterpret_cast<double*>(reinterpret_cast<char*>(bucket) + ClassFieldTable(bucket->classId).rows[at].position);
        *slot = 1.0;
        Shown s;
        ShowQuery(s, bucket);
        const int row = RowOf(s.grid, "Max");
        QVERIFY(row >= 0);
        s.grid->setFocus();
        s.grid->setCurrentCell(row, 0);
        // The key opens the editor with "2" in it, and the "5" below completes it to 25. No Return
        // follows.
        QTest::keyClick(s.grid, '2');
        QWidget* editor = s.grid->openEditor();
        QVERIFY(editor);
        QTest::keyClicks(editor, "5");
        // What is typed stays in the editor until something commits it.
        QCOMPARE(*slot, 1.0);
        // The hook is checked before it is called, so an unset one shows up as a failed check
        // here.
        QVERIFY(QueryHooks().endGridEdit);
        QueryHooks().endGridEdit(s.grid);
        QCOMPARE(*slot, 25.0);
        QVERIFY(!s.grid->openEditor());
        // Nothing open: nothing happens.
        QueryHooks().endGridEdit(s.grid);
        QCOMPARE(*slot, 25.0);
    }

    // Number and text cells edit in place in a frameless line edit named as the table's editor.
    void textCellsEditInTheFramelessTableEditor()
    {
        // Covers one text field and one number field, because both are expected to open the same
        // kind of editor.
        Node* supply = NodeNamed("S");
        Shown s;
        ShowQuery(s, reinterpret_cast<LoadSave*>(supply->currentBucket));
        for (const char* label : {"Name", "Max"}) {
            const int row = RowOf(s.grid, label);
            QVERIFY2(row >= 0, label);
            s.grid->setCurrentCell(row, 0);
            // Opens the editor on the text the cell has, where typing a key would replace it.
            s.grid->editItem(s.grid->item(row, 0));
            auto* line = qobject_cast<QLineEdit*>(s.grid->openEditor());
            QVERIFY2(line, label);
            QCOMPARE(line->objectName(), QStringLiteral("qt_tableeditor"));
            QVERIFY(!line->hasFrame());
            // The line edit counts characters. The same number is the limit in bytes at which
            // CutCellText() cuts, see the last test.
            QCOMPARE(line->maxLength(), 512);
            // Escape drops the edit, so S keeps its name and its limit for the tests that follow.
            QTest::keyClick(line, Qt::Key_Escape);
            QVERIFY(!s.grid->openEditor());
        }
    }

    void codeSettingATextStoresNothing()
    {
        Node* supply = NodeNamed("S");
        auto* bucket = reinterpret_cast<SupplyBkt*>(supply->currentBucket);
        // Set here rather than taken from the model file, because the typing tests before this one
        // have changed the limit.
        bucket->max = 40;
        Shown s;
        ShowQuery(s, reinterpret_cast<LoadSave*>(bucket));
        const int row = RowOf(s.grid, "Max");
        // The signal is how the grid tells of a changed value, so a count of zero shows that no
        // store was even asked for.
        QSignalSpy changed(s.grid, &TabTable::valueChanged);
        // Both ways for code to change a text are tried: through the grid here and on the item
        // below.
        s.grid->setText(row, 0, QStringLiteral("77"));
        s.grid->item(row, 0)->setText(QStringLiteral("78"));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(bucket->max, 40.0);
        QCOMPARE(g_beeps, 0);
        // A commit of the unchanged text reports nothing either.
        s.grid->setText(row, 0, QStringLiteral("40.00"));
        s.grid->setCurrentCell(row, 0);
        s.grid->editItem(s.grid->item(row, 0));
        QVERIFY(s.grid->openEditor());
        // At this point the cell reads "40.00" again, so the Return commits exactly the text the
        // editor opened with.
        QTest::keyClick(s.grid->openEditor(), Qt::Key_Return);
        QCOMPARE(changed.count(), 0);
    }

    void aStringDifferingOnlyByBlanksChangesNothing()
    {
        Node* supply = NodeNamed("S");
        Shown s;
        ShowQuery(s, reinterpret_cast<LoadSave*>(supply->currentBucket));
        const int row = RowOf(s.grid, "Name");
        QVERIFY(row >= 0);
        const char* before = supply->name;
        // Cut at both ends, the text is the name the node already has.
        TypeInto(s.grid, row, 0, QStringLiteral("  S  "));
        QCOMPARE(supply->name, before);
        QCOMPARE(QString::fromUtf8(supply->name), QStringLiteral("S"));
        // Only the outer blanks go, and the one inside the name stays.
        TypeInto(s.grid, row, 0, QStringLiteral("  Supplier 1 "));
        QCOMPARE(QString::fromUtf8(supply->name), QStringLiteral("Supplier 1"));
        // The other tests look this node up as "S", so the name is put back in the way a user
        // would do it.
        TypeInto(s.grid, row, 0, QStringLiteral("S"));
    }

    void choiceCellsShowAndStoreTheirEntries()
    {
        Rec rec{};
        // This field and "Box" below share one byte of the record. They are not shown at the same
        // time: the first grid holds cells 0 and 1, the refill with check boxes only cell 2.
        FieldDesc readOnly = Field(FieldType::YesNo, "Flag", offsetof(Rec, flag), FieldReadOnly);
        FieldDesc three = Field(FieldType::YesNoIgnore, "Three", offsetof(Rec, flag3));
        FieldDesc box = Field(FieldType::YesNo, "Box", offsetof(Rec, flag));
        QueryCell cells[] = {{&rec, &readOnly, 0, 0, nullptr, nullptr},
                             {&rec, &three, 0, 0, nullptr, nullptr},
                             {&rec, &box, 0, 0, nullptr, nullptr}};
        // A read-only YesNo whose byte is 3 shows "Yes" and is brought back to 1.
        rec.flag = 3;
        QWidget parent;
        MatrixTableWidget* grid = CreateMatrixTableWidget(&parent, 2, 1, {{&cells[0]}, {&cells[1]}}, {}, {}, true, false,
                                                          nullptr, -1);
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("Yes"));
        // Filling the grid has written to the record: the byte that was 3 is now the 1 that stands
        // for "Yes".
        QCOMPARE(int(rec.flag), 1);
        QVERIFY(!(grid->item(0, 0)->flags() & Qt::ItemIsEditable));
        // The third entry of a YesNoIgnore list stores 2.
        QCOMPARE(grid->item(1, 0)->type(), kComboItemType);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        grid->setCurrentCell(1, 0);
        grid->editItem(grid->item(1, 0));
        auto* combo = qobject_cast<QComboBox*>(grid->openEditor());
        QVERIFY(combo);
        QCOMPARE(combo->count(), 3);
        // Setting the index by code does not send activated(), which Qt keeps for picks by the
        // user, so the signal is sent by hand in the next line.
        combo->setCurrentIndex(2);
        emit combo->activated(2);
        QCOMPARE(int(rec.flag3), 2);
        // Check boxes: the editor shows the stored value and a toggle stores it.
        rec.flag = 1;
        // The choice between a list and a check box is made while the cells are filled, so the
        // switch comes before the grid is filled again.
        grid->setCheckBoxes(true);
        // Given an existing grid, the builder fills that one again, here from two rows down to
        // one, instead of making a new one.
        CreateMatrixTableWidget(&parent, 1, 1, {{&cells[2]}}, {}, {}, true, false, grid, -1);
        // A check box sits in its cell all the time as a widget, so it is found without opening an
        // editor.
        auto* editor = qobject_cast<ZelQCheckTableItemEditor*>(grid->cellWidget(0, 0));
        QVERIFY(editor);
        QVERIFY(editor->isChecked());
        // The click turns the stored 1 into 0, and the space key below turns it back into 1, each
        // stored at once without a Return.
        QTest::mouseClick(editor, Qt::LeftButton);
        QCOMPARE(int(rec.flag), 0);
        QTest::keyClick(editor, Qt::Key_Space);
        QCOMPARE(int(rec.flag), 1);
        QCOMPARE(g_beeps, 0);
    }

    // A filled grid fits each row once, after its last cell that asks for a fit: the rows come out as
    // high as when every such cell fitted its row as it was set, cell by cell. A wrapped text after
    // that cell was not measured then and must not be now.
    void rowsComeOutAsHighAsWhenEachCellFittedThem()
    {
        Rec rec{};
        // Long enough to wrap in a narrow column, which makes its row higher than a list or a
        // check box does.
        rec.text[0] = LSCopyString("a long text that wraps over several lines in its narrow column");
        auto cleanup = qScopeGuard([&rec] { LSFreeString(rec.text[0]); });
        FieldDesc text = Field(FieldType::String, "Text", offsetof(Rec, text));
        FieldDesc choice = Field(FieldType::YesNoIgnore, "Three", offsetof(Rec, flag3));
        FieldDesc box = Field(FieldType::YesNo, "Box", offsetof(Rec, flag));
        FieldDesc list = Field(FieldType::NestedString, "Note", offsetof(Rec, list), FieldReadOnly);
        // The same cells are used in several places of the grid, since only their kind and their
        // place in the row matter here. "none" is a cell without an object, which is not the same
        // as an empty place.
        QueryCell t{&rec, &text, 0, 0, nullptr, nullptr}, c{&rec, &choice, 0, 0, nullptr, nullptr},
            b{&rec, &box, 0, 0, nullptr, nullptr}, l{&rec, &list, 0, 0, nullptr, nullptr},
            none{nullptr, &choice, 0, 0, nullptr, nullptr};
        // The order within a row is what is tested. Row 0 has the list before the text, so the
        // text does not count; row 1 has the text first, so it does. Row 4 has a text and nothing
        // that asks for a fit.
        const MatrixTableWidget::CellGrid cells = {
            {&c, &t, nullptr, nullptr}, {&t, &c, nullptr, nullptr}, {&b, &t, &b, &t}, {&l, &c, &t, nullptr},
            {&t, nullptr, nullptr, nullptr}, {&c, &none, &t, nullptr}, {nullptr, &b, &t, &t}};
        const int rows = static_cast<int>(cells.size()), columns = 4;
        QWidget parent;
        parent.resize(900, 700);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        // Both grids get the same size and the same check-box setting, so a difference in row
        // heights can only come from the way they are filled.
        auto shownGrid = [&parent] {
            auto* grid = new MatrixTableWidget(&parent);
            grid->setGeometry(0, 0, 880, 680);
            grid->setCheckBoxes(true);
            grid->show();
            return grid;
        };
        MatrixTableWidget* filled = shownGrid();
        CreateMatrixTableWidget(&parent, rows, columns, cells, {}, {}, true, false, filled, -1);
        MatrixTableWidget* byCell = shownGrid();
        // Built with its full size but no cells, so that the calls below set them one by one and
        // each fits its row as it goes.
        CreateMatrixTableWidget(&parent, rows, columns, {}, {}, {}, true, true, byCell, -1);
        for (int r = 0; r < rows; ++r)
            for (int k = 0; k < columns; ++k)
                if (QueryCell* cell = cells[static_cast<size_t>(r)][static_cast<size_t>(k)])
                    SetMatrixItemFromCell(byCell, r, k, cell);
        for (int r = 0; r < rows; ++r)
            QCOMPARE(filled->rowHeight(r), byCell->rowHeight(r));
        // The wrapped text is taller than a list: it counts only in front of the last fitting cell.
        QVERIFY(filled->rowHeight(1) > filled->rowHeight(0));
        // Row 4 holds the long text alone. With no cell asking for a fit, it keeps the default
        // height.
        QCOMPARE(filled->rowHeight(4), filled->verticalHeader()->defaultSectionSize());
    }

    void goToEntriesOnlyWithTheirOpeners()
    {
        Arc* arc = FindArcByName(root->topGraph, "A1");
        QVERIFY(arc);
        const FieldTable& table = ClassFieldTable(ClassArc);
        const int32_t at = FindFieldByLabel(ClassArc, "Risk Strategy");
        // The cell points at the arc itself and at the class table's own descriptor, so it behaves
        // as it would in a query on the arc.
        QueryCell cell{arc, &table.rows[at], 0, 0, nullptr, nullptr};
        QWidget parent;
        MatrixTableWidget* grid = CreateMatrixTableWidget(&parent, 1, 1, {{&cell}}, {}, {}, true, false, nullptr, -1);
        // Asks the grid for the item on each call, as setting the cell again may put another item
        // there.
        auto entries = [grid] { return static_cast<ComboTableItem*>(grid->item(0, 0))->entries(); };
        QVERIFY(!entries().contains(QStringLiteral("(Go to Risk Registry ...)")));
        // The entry depends on this opener being set, so the list is without it before and has it
        // as its last entry once the cell is set again.
        GridOpeners().openRiskRegistry = [](QWidget*) { ++g_registryOpened; };
        SetMatrixItemFromCell(grid, 0, 0, &cell);
        QCOMPARE(entries().last(), QStringLiteral("(Go to Risk Registry ...)"));
        // Choosing it opens the registry and stores nothing.
        const QByteArray before = arc->riskStrategy ? QByteArray(arc->riskStrategy) : QByteArray();
        auto* item = static_cast<ComboTableItem*>(grid->item(0, 0));
        // The last index is the "Go to" entry.
        item->setCurrentItem(static_cast<int>(item->entries().size()) - 1);
        g_registryOpened = 0;
        // An entry chosen by code stores nothing by itself, so the step that handles a changed
        // cell is called directly.
        grid->slot_ValueChanged(0, 0);
        QCOMPARE(g_registryOpened, 1);
        // An arc without a strategy is compared as an empty array on both sides, so the check
        // works with and without a value.
        QCOMPARE(arc->riskStrategy ? QByteArray(arc->riskStrategy) : QByteArray(), before);
        QVERIFY(item->currentText() != QStringLiteral("(Go to Risk Registry ...)"));
        // The openers are shared by all grids, so the entry is taken away again for the tests that
        // follow.
        GridOpeners().openRiskRegistry = nullptr;
    }

    void aStorageLevelArcOffersOnlyItsOwnUnit()
    {
        // Comes with the model itself: the file written in initTestCase() adds only Steel.
        Commodity* level = FindCommodity("-Storage Level", nullptr);
        QVERIFY(level);
        Arc* arc = FindArcByName(root->topGraph, "A1");
        Commodity* saved = arc->commodity;
        // Copied, since the arc's own string is replaced below.
        char* savedUom = arc->uom ? LSCopyString(arc->uom) : nullptr;
        arc->commodity = level;
        // A unit set on the arc, so the single entry expected below can only come from there.
        LSSetString(&arc->uom, "Tons");
        const int32_t at = FindFieldByLabel(ClassArc, "Unit of Measure");
        QueryCell cell{arc, &ClassFieldTable(ClassArc).rows[at], 0, 0, nullptr, nullptr};
        QWidget parent;
        MatrixTableWidget* grid = CreateMatrixTableWidget(&parent, 1, 1, {{&cell}}, {}, {}, true, false, nullptr, -1);
        auto* item = static_cast<ComboTableItem*>(grid->item(0, 0));
        QCOMPARE(item->entries(), QStringList{QStringLiteral("Tons")});
        // With one entry there is nothing to choose, so the item is disabled.
        QVERIFY(!(item->flags() & Qt::ItemIsEnabled));
        // A1 is shared with other tests, so it gets its commodity and unit back. The saved copy is
        // freed after it has been set.
        arc->commodity = saved;
        LSSetString(&arc->uom, savedUom);
        LSFreeString(savedUom);
    }

    void copyAndPasteBlocks()
    {
        // Six rows of six text cells, column 5 of row 5 a YesNo cell.
        static const char* const labels[] = {"T0", "T1", "T2", "T3", "T4", "T5"};
        std::vector<Rec> recs(6);
        // Cells keep pointers into this vector, so they are made only after its last element is
        // in: growing could move the elements.
        std::vector<FieldDesc> fields;
        for (int c = 0; c < 6; ++c)
            fields.push_back(Field(FieldType::String, labels[c], offsetof(Rec, text) + sizeof(char*) * c));
        FieldDesc yesNo = Field(FieldType::YesNo, "Y", offsetof(Rec, flag));
        std::vector<std::vector<QueryCell>> cells(6);
        MatrixTableWidget::CellGrid grid6(6);
        for (int r = 0; r < 6; ++r) {
            for (int c = 0; c < 6; ++c) {
                // Letters run on through the rows and start again after z. Row 1 begins with g,
                // cell (4, 2) is number 26 and has a again, and (5, 5) is number 35 and has j.
                recs[r].text[c] = LSCopyString(QByteArray(1, char('a' + (r * 6 + c) % 26)).constData());
                cells[r].push_back(QueryCell{&recs[r], r == 5 && c == 5 ? &yesNo : &fields[c], 0, 0, nullptr, nullptr});
            }
            // A loop of its own, because adding to cells[r] may move the row. The addresses are
            // taken once all six cells are in.
            for (int c = 0; c < 6; ++c)
                grid6[r].push_back(&cells[r][c]);
        }
        QWidget parent;
        MatrixTableWidget* grid = CreateMatrixTableWidget(&parent, 6, 6, grid6, {}, {}, true, false, nullptr, -1);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        auto text = [&](int r, int c) { return QString::fromUtf8(recs[r].text[c]); };
        // Copy the 2 x 3 block at (0, 0) with Ctrl+C.
        grid->setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 2), true);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        // Tabs between the cells and a newline after each row, the last one included.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("a\tb\tc\ng\th\ti\n"));
        // Pasted into a 4 x 6 selection: four tiles.
        grid->clearSelection();
        grid->setRangeSelected(QTableWidgetSelectionRange(2, 0, 5, 5), true);
        // The selection is twice the copied block in both directions, 4 over 2 rows and 6 over 3
        // columns, so it is filled by repeating the block.
        QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
        const char* expected[2][3] = {{"a", "b", "c"}, {"g", "h", "i"}};
        // The remainders give the place inside the block: cell (4, 4) has row (4 - 2) % 2 = 0 and
        // column 4 % 3 = 1, so it takes "b".
        for (int r = 2; r < 6; ++r)
            for (int c = 0; c < 6; ++c)
                if (!(r == 5 && c == 5))
                    QCOMPARE(text(r, c), QString::fromLatin1(expected[(r - 2) % 2][c % 3]));
        // The YesNo cell was skipped and reported.
        QCOMPARE(g_boxes,
                 QStringList{QStringLiteral("At least one cell in paste area is read only and has not been changed.")});
        // The record's text behind the skipped cell was not written either.
        QCOMPARE(text(5, 5), QStringLiteral("j"));
        // Boxes are cleared between tests only, so each step here starts with an empty list of its
        // own.
        g_boxes.clear();
        // A 2 x 2 block into a 3 x 3 selection does not fit.
        grid->clearSelection();
        grid->setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 1), true);
        grid->tableCellsCopy();
        grid->clearSelection();
        // Three is not a multiple of two, so the block cannot be repeated to fill the selection.
        // The whole paste is refused, not just the part that does not fit.
        grid->setRangeSelected(QTableWidgetSelectionRange(0, 0, 2, 2), true);
        const QString before = text(2, 2);
        grid->tableCellsPaste();
        QCOMPARE(g_boxes, QStringList{QStringLiteral("Region for pasting does match copied data region.")});
        QCOMPARE(text(2, 2), before);
        g_boxes.clear();
        // One cell over a 3 x 3 selection fills all nine.
        grid->clearSelection();
        grid->setCurrentCell(0, 5);
        grid->setRangeSelected(QTableWidgetSelectionRange(0, 5, 0, 5), true);
        grid->tableCellsCopy();
        // A single copied cell gives its bare text, without the newline that ends a copied row.
        QCOMPARE(QGuiApplication::clipboard()->text(), text(0, 5));
        grid->clearSelection();
        grid->setRangeSelected(QTableWidgetSelectionRange(0, 0, 2, 2), true);
        grid->tableCellsPaste();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                QCOMPARE(text(r, c), text(0, 5));
        // A column of 5 pasted from the second-to-last row leaves the table: nothing pasted.
        grid->clearSelection();
        grid->setRangeSelected(QTableWidgetSelectionRange(0, 4, 4, 4), true);
        grid->tableCellsCopy();
        grid->clearSelection();
        // Five rows from row 4 on would reach row 8, while the table ends at row 5.
        grid->setRangeSelected(QTableWidgetSelectionRange(4, 0, 4, 0), true);
        const QString row4 = text(4, 0);
        grid->tableCellsPaste();
        QCOMPARE(g_boxes, QStringList{QStringLiteral("Row range is outside of table size.")});
        QCOMPARE(text(4, 0), row4);
        g_boxes.clear();
        // A fresh grid takes the clipboard: an empty field (a spreadsheet's empty cell) keeps its
        // column, so every text lands under its own; a line of tabs only pastes nothing.
        CreateMatrixTableWidget(&parent, 6, 6, grid6, {}, {}, true, false, grid, -1);
        // The first line has three fields, the middle one empty. Dropping it would move "3" into
        // column 1.
        QGuiApplication::clipboard()->setText(QStringLiteral("1\t\t3\n4\t5\t6\n"));
        grid->clearSelection();
        grid->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 0), true);
        grid->tableCellsPaste();
        QCOMPARE(text(0, 0), QStringLiteral("1"));
        // An empty field pasted into a text cell empties it, rather than leaving the old text.
        QCOMPARE(text(0, 1), QString());
        QCOMPARE(text(0, 2), QStringLiteral("3"));
        QCOMPARE(text(1, 0), QStringLiteral("4"));
        QCOMPARE(text(1, 1), QStringLiteral("5"));
        QCOMPARE(text(1, 2), QStringLiteral("6"));
        // The block is three columns wide, so column 3 still has the letter it started with.
        QCOMPARE(text(0, 3), QStringLiteral("d"));
        // A copied row with an empty cell pastes back with its columns in place.
        grid->clearSelection();
        grid->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 2), true);
        grid->tableCellsCopy();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1\t\t3\n"));
        CreateMatrixTableWidget(&parent, 6, 6, grid6, {}, {}, true, false, grid, -1);
        grid->clearSelection();
        // One selected cell marks the upper left corner, and the copied row goes to columns 3 to
        // 5.
        grid->setRangeSelected(QTableWidgetSelectionRange(2, 3, 2, 3), true);
        grid->tableCellsPaste();
        QCOMPARE(text(2, 3), QStringLiteral("1"));
        QCOMPARE(text(2, 4), QString());
        QCOMPARE(text(2, 5), QStringLiteral("3"));
        QVERIFY(g_boxes.isEmpty());
        CreateMatrixTableWidget(&parent, 6, 6, grid6, {}, {}, true, false, grid, -1);
        const QString kept = text(1, 1);
        // Three fields without any text: nothing to paste, so even the selected cell keeps its
        // text, unlike the empty field among filled ones above.
        QGuiApplication::clipboard()->setText(QStringLiteral("\t\t\n"));
        grid->setRangeSelected(QTableWidgetSelectionRange(1, 1, 1, 1), true);
        grid->tableCellsPaste();
        QCOMPARE(text(1, 1), kept);
        QVERIFY(g_boxes.isEmpty());
        // The records do not free their strings, and by now these include texts stored by the
        // pastes.
        for (Rec& r : recs)
            for (char*& t : r.text)
                LSFreeString(t);
    }

    // A spreadsheet's column with an empty cell gives an empty line: it keeps its row, so the texts
    // after it land in their own rows, also with Windows line ends and with the empty cell first.
    void clipboardLinesKeepTheirRows()
    {
        std::vector<Rec> recs(4);
        FieldDesc text = Field(FieldType::String, "T", offsetof(Rec, text));
        FieldDesc number = Field(FieldType::Double, "N", offsetof(Rec, number));
        std::vector<QueryCell> cells;
        // Room for the two cells of all four rows. The loop takes the cells' addresses while it is
        // still adding others, which is sound only as long as the vector does not move them.
        cells.reserve(8);
        MatrixTableWidget::CellGrid shape(4);
        for (int r = 0; r < 4; ++r) {
            cells.push_back(QueryCell{&recs[r], &text, 0, 0, nullptr, nullptr});
            cells.push_back(QueryCell{&recs[r], &number, 0, 0, nullptr, nullptr});
            // Row r has its text in cell 2r and its number in cell 2r + 1.
            shape[r] = {&cells[2 * r], &cells[2 * r + 1]};
        }
        auto cleanup = qScopeGuard([&recs] {
            for (Rec& r : recs)
                LSFreeString(r.text[0]);
        });
        QWidget parent;
        MatrixTableWidget* grid = CreateMatrixTableWidget(&parent, 4, 2, shape, {}, {}, true, false, nullptr, -1);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        // Gives each row a value that names it, "old0" to "old3" and 10 to 13, and fills the grid
        // again from them. A value in the wrong row or left alone can thus be told apart.
        const auto reset = [&] {
            for (int r = 0; r < 4; ++r) {
                LSSetString(&recs[r].text[0], QByteArray("old").append(char('0' + r)).constData());
                recs[r].number[0] = 10 + r;
            }
            CreateMatrixTableWidget(&parent, 4, 2, shape, {}, {}, true, false, grid, -1);
        };
        // Pastes from row 0 down with only one current cell, so the number of rows and columns
        // comes from the clipboard text.
        const auto paste = [&](const char* clip, int column) {
            QGuiApplication::clipboard()->setText(QString::fromLatin1(clip));
            grid->clearSelection();
            grid->setCurrentCell(0, column);
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
        };
        // A text that is null or empty reads the same, so the checks do not depend on how an
        // emptied cell is stored.
        const auto textAt = [&](int r) { return QByteArray(recs[r].text[0] ? recs[r].text[0] : ""); };
        reset();
        // Three lines for three rows: the empty one clears row 1 and "z" lands in row 2. The
        // newline at the end does not start a fourth line, so row 3 keeps "old3".
        paste("x\n\nz\n", 0);
        QCOMPARE(textAt(0), QByteArray("x"));
        QCOMPARE(textAt(1), QByteArray(""));
        QCOMPARE(textAt(2), QByteArray("z"));
        QCOMPARE(textAt(3), QByteArray("old3"));
        reset();
        // The middle line is a lone tab, that is two empty fields. The text in row 1 is emptied,
        // but its number stays 11, as an empty text is no value for a number.
        paste("p\t1.5\r\n\t\r\nr\t3\r\n", 0);
        QCOMPARE(textAt(0), QByteArray("p"));
        QCOMPARE(recs[0].number[0], 1.5);
        QCOMPARE(textAt(1), QByteArray(""));
        QCOMPARE(recs[1].number[0], 11.0);
        QCOMPARE(textAt(2), QByteArray("r"));
        QCOMPARE(recs[2].number[0], 3.0);
        QCOMPARE(recs[3].number[0], 13.0);
        reset();
        // The first line is empty and still stands for row 0, which keeps its 10, so the 2 goes to
        // row 1.
        paste("\r\n2\r\n", 1);
        QCOMPARE(recs[0].number[0], 10.0);
        QCOMPARE(recs[1].number[0], 2.0);
        QCOMPARE(recs[2].number[0], 12.0);
        // Passing over a number with an empty field counts as no error: no beep and no box.
        QCOMPARE(g_beeps, 0);
        QVERIFY(g_boxes.isEmpty());
    }

    // Copied cells stand for the clipboard only while it holds their text: a text copied since, in
    // another grid or another program, is what a paste brings, in a grid that copied or pasted before.
    void pasteTakesWhatWasCopiedLast()
    {
        static const char* const labels[] = {"T0", "T1"};
        std::vector<Rec> recs(2);
        std::vector<FieldDesc> fields;
        for (int c = 0; c < 2; ++c)
            fields.push_back(Field(FieldType::String, labels[c], offsetof(Rec, text) + sizeof(char*) * c));
        std::vector<std::vector<QueryCell>> cells(2);
        MatrixTableWidget::CellGrid shape(2);
        for (int r = 0; r < 2; ++r) {
            for (int c = 0; c < 2; ++c) {
                // Row 0 starts with a and b, row 1 with c and d, so the grid a text came from can
                // be told.
                recs[r].text[c] = LSCopyString(QByteArray(1, char('a' + r * 2 + c)).constData());
                cells[r].push_back(QueryCell{&recs[r], &fields[c], 0, 0, nullptr, nullptr});
            }
            for (int c = 0; c < 2; ++c)
                shape[r].push_back(&cells[r][c]);
        }
        auto cleanup = qScopeGuard([&] {
            for (Rec& r : recs)
                for (char*& t : r.text)
                    LSFreeString(t);
        });
        // Row 0 feeds grid "from", row 1 is grid "to".
        QWidget parent;
        // Each grid gets one row of the same shape, so the two share no cell and a text can pass
        // between them only by copy and paste.
        MatrixTableWidget* from = CreateMatrixTableWidget(&parent, 1, 2, {shape[0]}, {}, {}, true, false, nullptr, -1);
        MatrixTableWidget* to = CreateMatrixTableWidget(&parent, 1, 2, {shape[1]}, {}, {}, true, false, nullptr, -1);
        // Moves the second grid below the start of the first, as both are children placed at the
        // same point.
        to->move(0, 100);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        auto text = [&](int r, int c) { return QString::fromUtf8(recs[r].text[c]); };
        auto copyCell = [](MatrixTableWidget* grid, int column) {
            grid->clearSelection();
            grid->setCurrentCell(0, column);
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        };
        auto pasteAt = [](MatrixTableWidget* grid, int column) {
            grid->clearSelection();
            grid->setCurrentCell(0, column);
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
        };
        // A copy pasted in its own grid, then another program's text.
        copyCell(from, 0);
        pasteAt(from, 1);
        QCOMPARE(text(0, 1), QStringLiteral("a"));
        // Setting the clipboard directly stands for a copy in another program: the grid still
        // remembers its own copied cell, but the text there no longer matches.
        QGuiApplication::clipboard()->setText(QStringLiteral("x"));
        pasteAt(from, 1);
        QCOMPARE(text(0, 1), QStringLiteral("x"));
        // The other grid pastes one copy, then the next copy of the first grid.
        copyCell(from, 0);
        pasteAt(to, 0);
        QCOMPARE(text(1, 0), QStringLiteral("a"));
        // By now the first grid's column 1 holds "x", so this copy differs from the "a" that the
        // second grid pasted just before.
        copyCell(from, 1);
        pasteAt(to, 1);
        QCOMPARE(text(1, 1), QStringLiteral("x"));
        // Text from elsewhere after a paste from the clipboard: the new text again.
        QGuiApplication::clipboard()->setText(QStringLiteral("y\tz\n"));
        // The clipboard has one row of two fields, so both cells of the grid are filled from the
        // current one on.
        pasteAt(to, 0);
        QCOMPARE(text(1, 0), QStringLiteral("y"));
        QCOMPARE(text(1, 1), QStringLiteral("z"));
        // The same text stays the copy (and its kind): a single cell again.
        copyCell(from, 0);
        pasteAt(from, 1);
        // Pasting does not use the copy up: the same "a" goes into the first grid and then into
        // the second.
        pasteAt(to, 1);
        QCOMPARE(text(0, 1), QStringLiteral("a"));
        QCOMPARE(text(1, 1), QStringLiteral("a"));
        QVERIFY(g_boxes.isEmpty());
    }

    // The multi-period grid hides its first row (the period names head its columns): a column
    // copied by its header holds the shown rows only, and pastes into another column by its header
    // or from its first shown cell, the period names left alone.
    void multiPeriodColumnCopiedByItsHeader()
    {
        // Every period is selected before the query is opened, and the grid then has one column
        // for each of the three.
        for (Period* p = root->firstPeriod; p; p = reinterpret_cast<Period*>(p->base.base.base.next))
            p->base.base.flags |= ObjFlagSelected;
        auto* node = reinterpret_cast<LoadSave*>(NodeNamed("S"));
        auto* first = reinterpret_cast<SupplyBkt*>(OwnerBucketAt(node, 0));
        // Both differ from the values the other periods have, so a 7 or 35 in another column can
        // only have been pasted.
        first->min = 7;
        first->max = 35;
        QueryMulti* query = OpenMultiPeriodQuery(node, 0, 0);
        QVERIFY(query);
        // The windows are closed first, since they show the values put back below. Sending the
        // deferred deletes at once destroys the windows here instead of during a later test.
        auto guard = qScopeGuard([first] {
            CloseAllQueries();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            first->min = 0;
            first->max = 40;
        });
        auto* window = dynamic_cast<QueryMultiDialog*>(QueryDialog::ofQuery(&query->base.base));
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        MatrixTableWidget* grid = window->rowsGrid();
        QVERIFY(grid && grid->isRowHidden(0) && grid->columnCount() == 3);
        // The rows are found by the labels of their cells' fields. Row 0 is the hidden one, so
        // both must come out greater than 0.
        int minRow = -1, maxRow = -1;
        for (int r = 0; r < grid->rowCount(); ++r) {
            const char* label = grid->cellAt(r, 0) && grid->cellAt(r, 0)->field ? grid->cellAt(r, 0)->field->label : "";
            if (std::strcmp(label, "Min") == 0) minRow = r;
            if (std::strcmp(label, "Max") == 0) maxRow = r;
        }
        QVERIFY(minRow > 0 && maxRow > 0);
        // Formats the value behind the cell, so it tells what was stored in the model even if the
        // grid were to show something else.
        auto model = [&](int r, int c) { return QString::fromStdString(FormatCellValue(grid->cellAt(r, c))); };
        QHeaderView* header = grid->horizontalHeader();
        // Clicks five pixels inside the left edge of the section. The position is in the
        // viewport's coordinates, because the viewport is what receives the mouse.
        auto clickHeader = [&](int column) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
        };
        clickHeader(0);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        // The hidden row is not part of the copy, although the header click selects the whole
        // column.
        QCOMPARE(grid->mRowSpan, grid->rowCount() - 1);
        // Skipping empty parts drops the piece after the last newline. It would drop the line of
        // an empty cell too, so the count below also needs a text in each shown row.
        QStringList lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), grid->rowCount() - 1);
        QVERIFY(!lines.contains(QStringLiteral("W1")));
        // Lines count from the first shown row, so grid row r is line r - 1.
        QCOMPARE(lines.at(minRow - 1), QStringLiteral("7.00"));
        // Into column 1 by its header: every row keeps its place.
        clickHeader(1);
        QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(model(minRow, 1), QStringLiteral("7.00"));
        QCOMPARE(model(maxRow, 1), QStringLiteral("35.00"));
        // The hidden row still has its own period name, so the paste began below it.
        QCOMPARE(grid->cellText(0, 1), QStringLiteral("W2"));
        // Into column 2 from its first shown cell: the same rows, nothing beyond the table.
        g_boxes.clear();
        grid->clearSelection();
        // Row 1 is the first shown row. A block that counted the hidden one would be a row too
        // long from here, which is what the check for the range message rules out.
        grid->setCurrentCell(1, 2);
        grid->setRangeSelected(QTableWidgetSelectionRange(1, 2, 1, 2), true);
        QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(!g_boxes.contains(QStringLiteral("Row range is outside of table size.")));
        QCOMPARE(model(minRow, 2), QStringLiteral("7.00"));
        QCOMPARE(model(maxRow, 2), QStringLiteral("35.00"));
        QCOMPARE(grid->cellText(0, 2), QStringLiteral("W3"));
        // The shown rows of a column selected by its header take a column copied from them.
        first->max = 40;
        // The limit was changed directly in the model, so the windows have to be told. Column 0
        // now has 40 and column 1 has 35, and the 35.00 at the end proves the paste.
        UpdateAllOpenQueries();
        grid->clearSelection();
        // Selects only the shown rows of column 1. The target is then selected by its header, and
        // the two must be taken as the same size.
        grid->setRangeSelected(QTableWidgetSelectionRange(1, 1, grid->rowCount() - 1, 1), true);
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        clickHeader(0);
        g_boxes.clear();
        QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(!g_boxes.contains(QStringLiteral("Region for pasting does match copied data region.")));
        QCOMPARE(model(maxRow, 0), QStringLiteral("35.00"));
    }

    void buildersLayOutTheShownCells()
    {
        Rec rec{};
        FieldDesc hidden = Field(FieldType::Double, "Hidden", offsetof(Rec, number));
        hidden.hidden = 1;
        FieldDesc none = Field(FieldType::None, "None", offsetof(Rec, number));
        // Two reasons to leave a cell out: its field is marked hidden, or its field has no type.
        QueryCell allHidden[] = {{&rec, &hidden, 0, 0, nullptr, nullptr}, {&rec, &none, 0, 0, nullptr, nullptr}};
        QWidget parent;
        // With no row left to show, the builder makes no grid and writes a message to the log. The
        // builder for object rows below does the same for columns.
        QVERIFY(!BuildFieldListMatrix(&parent, allHidden, 2, true, false, false, false, false, nullptr, -1));
        QVERIFY(LogText().contains(QStringLiteral("There should be at least one row in a query.")));
        QueryCell* records[] = {allHidden};
        QVERIFY(!BuildObjectRowsMatrix(&parent, records, 1, 2, false));
        QVERIFY(LogText().contains(QStringLiteral("There should be at least one column in a query.")));

        // Labels lose their " ?" and " =" ends; a given label width sets the margin.
        FieldDesc a = Field(FieldType::Double, "Rate ?", offsetof(Rec, number));
        FieldDesc b = Field(FieldType::Double, "Total =", offsetof(Rec, number) + sizeof(double));
        // "Period" is given to the builder but expected to be left out, while "Periods to Delay"
        // stays, so the label has to match as a whole and not by its beginning.
        FieldDesc period = Field(FieldType::Integer, "Period", offsetof(Rec, integer));
        FieldDesc delay = Field(FieldType::Integer, "Periods to Delay", offsetof(Rec, integer));
        QueryCell shown[] = {{&rec, &a, 0, 0, nullptr, nullptr},
                             {&rec, &hidden, 0, 0, nullptr, nullptr},
                             {&rec, &b, 0, 0, nullptr, nullptr},
                             {&rec, &period, 0, 0, nullptr, nullptr},
                             {&rec, &delay, 0, 0, nullptr, nullptr}};
        // The last argument is the width wanted for the labels; the other tests pass -1 and leave
        // it to the grid.
        MatrixTableWidget* grid = BuildFieldListMatrix(&parent, shown, 5, true, false, false, true, false, nullptr, 120);
        QVERIFY(grid);
        // Five cells give three rows: the hidden one and "Period" are left out, and the endings "
        // ?" and " =" are gone.
        QCOMPARE(grid->rowLabels(), (QStringList{"Rate", "Total", "Periods to Delay"}));
        // The given width of 120 plus 10.
        QCOMPARE(grid->leftMargin(), 130);
        QCOMPARE(grid->verticalHeader()->width(), 130);
        // Each cell that got a place notes its grid, and one left out has none. A change to a cell
        // can thus find where it is shown.
        QCOMPARE(shown[0].cellGrid, static_cast<void*>(grid));
        QCOMPARE(shown[1].cellGrid, nullptr);
        int row = -1, column = -1;
        // The third cell is in row 1, because the hidden one before it takes no row.
        QVERIFY(grid->findCellPosition(&row, &column, &shown[2]));
        QCOMPARE(row, 1);
        QVERIFY(!grid->findCellPosition(&row, &column, &shown[1]));
        QCOMPARE(grid->cellAt(2, 0), &shown[4]);
        // Asking beyond the last row is allowed and gives null.
        QCOMPARE(grid->cellAt(3, 0), nullptr);

        // Hidden cells refuse stores unless their label is let through.
        rec.number[0] = 1;
        // The store is refused before anything is written, so the number set above stays.
        QVERIFY(!UpdateVerifyWithoutMatrix(&shown[1], "5"));
        QCOMPARE(rec.number[0], 1.0);
        // Hidden in the same way as the field above and over the same number. Only its label
        // differs, so the label alone decides that the store goes through.
        FieldDesc category = Field(FieldType::Double, "Field 1", offsetof(Rec, number));
        category.hidden = 1;
        QueryCell user{&rec, &category, 0, 0, nullptr, nullptr};
        QVERIFY(UpdateVerifyWithoutMatrix(&user, "5"));
        QCOMPARE(rec.number[0], 5.0);
        // A read-only grid disables every item; a read-only cell's store is left alone by the slot.
        MatrixTableWidget* fixed =
            CreateMatrixTableWidget(&parent, 1, 1, {{&shown[0]}}, {}, {}, false, true, nullptr, -1);
        // The field itself is editable, so the disabled item comes from the grid being built
        // read-only.
        QVERIFY(!(fixed->item(0, 0)->flags() & Qt::ItemIsEnabled));
        QCOMPARE(fixed->editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    void tabWalksOverEditableCells()
    {
        Rec rec{};
        // All cells share one number, as only their access matters for the walk. The locked cell
        // is placed twice, in the middle of row 0 and at the end of row 1.
        FieldDesc edit = Field(FieldType::Double, "E", offsetof(Rec, number));
        FieldDesc locked = Field(FieldType::Double, "L", offsetof(Rec, number), FieldReadOnly);
        QueryCell e1{&rec, &edit, 0, 0, nullptr, nullptr}, l1{&rec, &locked, 0, 0, nullptr, nullptr};
        QueryCell e2{&rec, &edit, 0, 0, nullptr, nullptr}, e3{&rec, &edit, 0, 0, nullptr, nullptr};
        // A cell marked read-only over an editable field is read-only too.
        QueryCell marked{&rec, &edit, FieldReadOnly, 0, nullptr, nullptr};
        QWidget parent;
        // Qt's tab order follows the order of creation, so one line edit is made before the grid
        // and one after it. Leaving the grid forwards must then reach the second.
        auto* before = new QLineEdit(&parent);
        MatrixTableWidget* grid =
            CreateMatrixTableWidget(&parent, 2, 3, {{&e1, &l1, &e2}, {&marked, &e3, &l1}}, {}, {}, true, false, nullptr, -1);
        auto* after = new QLineEdit(&parent);
        (void)before;
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        grid->setFocus();
        grid->setCurrentCell(0, 0);
        // From column 0 to column 2, past the locked cell between them.
        QTest::keyClick(grid, Qt::Key_Tab);
        QCOMPARE(grid->currentColumn(), 2);
        // On to the next row, past its first cell, which is read-only by its own mark although the
        // field is editable.
        QTest::keyClick(grid, Qt::Key_Tab);
        QCOMPARE(grid->currentRow(), 1);
        QCOMPARE(grid->currentColumn(), 1);
        // Only the locked cell is left in the row, so the walk leaves the grid instead of starting
        // over at the top.
        QTest::keyClick(grid, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(after));
        // Inside an editor Tab commits and opens the next editable cell.
        grid->setFocus();
        grid->setCurrentCell(0, 0);
        QTest::keyClick(grid, '7');
        QVERIFY(grid->openEditor());
        // The key goes to the editor this time, since that is where the focus is while a cell is
        // edited.
        QTest::keyClick(grid->openEditor(), Qt::Key_Tab);
        QCOMPARE(rec.number[0], 7.0);
        QCOMPARE(grid->currentColumn(), 2);
        QVERIFY(grid->openEditor());
        QCOMPARE(grid->editColumn(), 2);
        // Closes the editor that Tab opened, so none stays open when the test's cells go out of
        // scope.
        grid->finishEdit();
        QVERIFY(!grid->openEditor());
        QVERIFY(grid->isNumericCell(0, 0));
        // The first is read-only by the mark on the cell, the second has the same kind of field
        // without the mark.
        QVERIFY(grid->isCellReadOnly(1, 0));
        QVERIFY(!grid->isCellReadOnly(1, 1));
    }

    void modelChangesReachTheirCells()
    {
        Node* supply = NodeNamed("S");
        auto* bucket = reinterpret_cast<SupplyBkt*>(supply->currentBucket);
        Shown s;
        ShowQuery(s, reinterpret_cast<LoadSave*>(bucket));
        // Puts the query into the model's list of open queries, as a window would, so that the
        // notification below can reach its cells.
        LinkOpenQuery(root, reinterpret_cast<Query*>(s.query));
        const auto displayExists = QueryHooks().displayExists;
        // Makes the engine believe there is a display to update; the former hook is kept and set
        // again at the end.
        QueryHooks().displayExists = [] { return true; };
        const int row = RowOf(s.grid, "Max");
        // Written straight into the model. The grid does not know of it until the notification.
        bucket->max = 123.456;
        // Cleared first, so that the check below shows the notification itself marking the
        // document.
        SetDocumentModified(false);
        // The address tells which field has changed, and the cell for "Max" points at the same
        // place.
        NotifyObjChanged(bucket, ChangeFieldChanged, &bucket->max);
        QCOMPARE(s.grid->item(row, 0)->text(), QStringLiteral("123.46"));
        QVERIFY(IsDocumentModified());
        // The data editor's own hook comes back: the later tests load models with blocks.
        QueryHooks().displayExists = displayExists;
        // Unlinked again before the query is freed with the fixture.
        root->queryFirst = root->queryLast = nullptr;
    }

    void periodGroupColumnsOfAReadOnlyGrid()
    {
        Arc* arc = FindArcByName(root->topGraph, "A1");
        PeriodGroupManager* groups = PeriodGroupManager::instance();
        // G1 takes the first two periods and G2 the third, so the groups differ in size and a sum
        // can be told from a single value.
        groups->addGroup("Quarterly", "G1");
        groups->addGroup("Quarterly", "G2");
        groups->addPeriodToGroup("G1", GetPeriodAt(0));
        groups->addPeriodToGroup("G1", GetPeriodAt(1));
        groups->addPeriodToGroup("G2", GetPeriodAt(2));
        PeriodGroupHooks().periodTabNames = [] { return QStringList{"G1", "G2"}; };
        // Records: the arc's three period buckets; rows "Period" and "Flow".
        const FieldTable& table = ClassFieldTable(ClassArcBkt);
        const int32_t periodRow = FindFieldByLabel(ClassArcBkt, "Period");
        const int32_t flowRow = FindFieldByLabel(ClassArcBkt, "Flow");
        QVERIFY(periodRow >= 0 && flowRow >= 0);
        // Filled with a period and a flow cell for each period in turn: period p has cells 2p and
        // 2p + 1. Their addresses are taken only after the loop, when the vector no longer grows.
        std::vector<QueryCell> cells;
        for (int p = 0; p < 3; ++p) {
            auto* b = reinterpret_cast<ArcBkt*>(GetObjBucketForPeriod(reinterpret_cast<LoadSave*>(arc), GetPeriodAt(p)));
            // Flows of 10, 20 and 30.
            b->flow = 10.0 * (p + 1);
            cells.push_back(QueryCell{b, &table.rows[periodRow], 0, 0, nullptr, nullptr});
            cells.push_back(QueryCell{b, &table.rows[flowRow], 0, 0, nullptr, nullptr});
        }
        // The first row takes the even cells, the periods, and the second the odd ones, the flows.
        MatrixTableWidget::CellGrid grid3{{&cells[0], &cells[2], &cells[4]}, {&cells[1], &cells[3], &cells[5]}};
        QWidget parent;
        MatrixTableWidget* grid = CreateMatrixTableWidget(&parent, 2, 3, grid3, {"Period", "Flow"}, {"W1", "W2", "W3"},
                                                          false, false, nullptr, -1);
        // Three period columns were given, but a read-only grid shows one for each group.
        QCOMPARE(grid->columnCount(), 2);
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("G1"));
        // G1 adds up W1 and W2, 10 + 20 = 30, and G2 has the 30 of W3 alone.
        QCOMPARE(grid->item(1, 0)->text(), QStringLiteral("30.00"));
        QCOMPARE(grid->item(1, 1)->text(), QStringLiteral("30.00"));
        QVERIFY(!(grid->item(1, 1)->flags() & Qt::ItemIsEnabled));
        QVERIFY(grid->isReadOnly());
        // The same cells editable: one column per period.
        CreateMatrixTableWidget(&parent, 2, 3, grid3, {"Period", "Flow"}, {"W1", "W2", "W3"}, true, false, grid, -1);
        // The same grid goes back to three columns when filled as editable, where a cell must
        // stand for one period to be stored.
        QCOMPARE(grid->columnCount(), 3);
        QCOMPARE(grid->item(1, 2)->text(), QStringLiteral("30.00"));
        // The manager is a single shared object, so the hook and both groups are removed again for
        // the other tests.
        PeriodGroupHooks().periodTabNames = nullptr;
        groups->removeGroup("G1");
        groups->removeGroup("G2");
    }

    void propertyGridAndRefreshes()
    {
        // Twelve shown fields: column 0 labels the first four, the last eight show their values.
        Rec rec{};
        static const char* const labels[] = {"A ?", "B?", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L"};
        std::vector<FieldDesc> fields;
        // Twelve fields over six numbers: field i shows number i % 6, which is i % 6 + 0.5. Field
        // 4 thus gives 4.50 and field 11 gives 5.50.
        for (int i = 0; i < 12; ++i)
            fields.push_back(Field(FieldType::Double, labels[i], offsetof(Rec, number) + sizeof(double) * (i % 6)));
        std::vector<QueryCell> cells;
        for (FieldDesc& f : fields)
            cells.push_back(QueryCell{&rec, &f, 0, 0, nullptr, nullptr});
        for (int i = 0; i < 6; ++i)
            rec.number[i] = i + 0.5;
        QueryCell* records[] = {cells.data()};
        QWidget parent;
        MatrixTableWidget* grid = BuildPropertyMatrix(&parent, records, 1, 12, {"Value"});
        QCOMPARE(grid->rowCount(), 12);
        // The question mark goes from a label with a blank before it, "A ?", and without one,
        // "B?".
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("A"));
        QCOMPARE(grid->item(1, 0)->text(), QStringLiteral("B"));
        QCOMPARE(grid->item(3, 0)->text(), QStringLiteral("D"));
        QCOMPARE(grid->item(4, 0)->text(), QStringLiteral("4.50"));
        QCOMPARE(grid->item(11, 0)->text(), QStringLiteral("5.50"));
        // Labels already stand in column 0, so the header at the side has no use.
        QVERIFY(grid->verticalHeader()->isHidden());

        // One row per record, one column per shown field, labels on the columns.
        FieldDesc hidden = fields[1];
        // A copy of the second field, so hiding it here does not change the cells of the grid
        // above.
        hidden.hidden = 1;
        QueryCell rowA[] = {{&rec, &fields[0], 0, 0, nullptr, nullptr}, {&rec, &hidden, 0, 0, nullptr, nullptr},
                            {&rec, &fields[2], 0, 0, nullptr, nullptr}};
        QueryCell rowB[] = {{&rec, &fields[0], 0, 0, nullptr, nullptr}, {&rec, &hidden, 0, 0, nullptr, nullptr},
                            {&rec, &fields[2], 0, 0, nullptr, nullptr}};
        QueryCell* two[] = {rowA, rowB};
        MatrixTableWidget* rows = BuildObjectRowsMatrix(&parent, two, 2, 3, false);
        QCOMPARE(rows->rowCount(), 2);
        QCOMPARE(rows->columnCount(), 2);
        // The hidden field takes no column, so "C", the third field, is in column 1, and the cell
        // found there is the third of its record.
        QCOMPARE(rows->horizontalHeaderItem(1)->text(), QStringLiteral("C"));
        QCOMPARE(rows->cellAt(1, 1), &rowB[2]);

        // A read-only list value shows as text and follows the model.
        rec.list = LSCopyString("Supply");
        FieldDesc category = Field(FieldType::NestedString, "Category", offsetof(Rec, list), FieldReadOnly);
        // Set by hand because Field() fills in the labels of yes/no fields only.
        category.values = CategoryChoiceLabels;
        category.choices = CategoryChoiceCount;
        category.category = 1;
        QueryCell listed{&rec, &category, 0, 0, nullptr, nullptr};
        MatrixTableWidget* one = CreateMatrixTableWidget(&parent, 1, 1, {{&listed}}, {}, {}, true, false, nullptr, -1);
        QCOMPARE(one->item(0, 0)->text(), QStringLiteral("Supply"));
        // The string is replaced behind the grid's back, and the refresh below has to read it
        // again.
        LSSetString(&rec.list, "Demand");
        QVERIFY(RefreshCellItem(one, &listed, 0, 0));
        QCOMPARE(one->item(0, 0)->text(), QStringLiteral("Demand"));
        // An editable Category stores its untranslated entry.
        QueryCell editable{&rec, &category, FieldAccessCarried, 0, nullptr, nullptr};
        // The field is still read-only. The cell brings its own access, which takes the field's
        // place, so the same grid now has a list where it had plain text.
        CreateMatrixTableWidget(&parent, 1, 1, {{&editable}}, {}, {}, true, false, one, -1);
        auto* combo = static_cast<ComboTableItem*>(one->item(0, 0));
        QCOMPARE(combo->currentText(), QStringLiteral("Demand"));
        // Changes the shown entry only. The record keeps "Demand" until StoreCellText() below
        // writes the new one.
        one->setText(0, 0, QStringLiteral("Supply"));
        QCOMPARE(combo->currentText(), QStringLiteral("Supply"));
        QCOMPARE(QByteArray(rec.list), QByteArray("Demand"));
        QVERIFY(StoreCellText(one, &editable, 0, 0, QStringLiteral("Supply")));
        QCOMPARE(QByteArray(rec.list), QByteArray("Supply"));
        LSFreeString(rec.list);

        // A grid gone is known gone to the cells that still name it (it never follows its cells'
        // pointers, which their query may have freed first).
        QueryCell kept{&rec, &fields[2], 0, 0, nullptr, nullptr};
        // The cell lives on after its grid here, the opposite order to the one in Shown.
        auto* gone = CreateMatrixTableWidget(&parent, 1, 1, {{&kept}}, {}, {}, true, false, nullptr, -1);
        QCOMPARE(kept.cellGrid, static_cast<void*>(gone));
        QCOMPARE(MatrixTableWidget::live(kept.cellGrid), gone);
        // The cell keeps the old address. live() therefore has to decide from the address alone,
        // without reading through it, whether a grid is still there.
        delete gone;
        QCOMPARE(MatrixTableWidget::live(kept.cellGrid), nullptr);
        // With the grid gone there is no item to update, and the call has to return without
        // touching the old address. The value behind the cell can still be read.
        UpdateMatrixCell(&kept);
        QCOMPARE(QString::fromStdString(FormatCellValue(&kept)), QStringLiteral("2.50"));
    }

    // A drop-down list commits when its editor closes too (the current cell moves on, the window
    // finishes its edits): left without a pick it stores nothing, and an entry picked again that the
    // field already holds calls no check and leaves the model unmarked. A value that is not among
    // the entries (shown as the first one) stays until the user picks an entry.
    void aListLeftOrPickedAgainChangesNothing()
    {
        Rec rec{};
        // Not one of the category entries, so the list has no entry for what the field holds.
        rec.list = LSCopyString("Custom");
        auto cleanup = qScopeGuard([&rec] { LSFreeString(rec.list); });
        // Static, because the check must become a plain function pointer and so cannot capture
        // anything. It is set to zero separately, as a static is initialised only once.
        static int checks;
        checks = 0;
        auto check = [](LoadSave*, QueryCell*, const double*) {
            ++checks;
            return true;
        };
        FieldDesc three = Field(FieldType::YesNoIgnore, "Three", offsetof(Rec, flag3));
        FieldDesc category = Field(FieldType::NestedString, "Category", offsetof(Rec, list));
        category.values = CategoryChoiceLabels;
        category.choices = CategoryChoiceCount;
        category.category = 1;
        FieldDesc number = Field(FieldType::Double, "N", offsetof(Rec, number));
        // The plus sign turns the lambda into a function pointer, which the cell carries as an
        // untyped one.
        QueryCell choice{&rec, &three, 0, 0, reinterpret_cast<void*>(+check), nullptr};
        QueryCell listed{&rec, &category, 0, 0, reinterpret_cast<void*>(+check), nullptr};
        // Has no check of its own: it only gives the current cell somewhere to move to.
        QueryCell other{&rec, &number, 0, 0, nullptr, nullptr};
        QWidget parent;
        MatrixTableWidget* grid =
            CreateMatrixTableWidget(&parent, 3, 1, {{&choice}, {&listed}, {&other}}, {}, {}, true, false, nullptr, -1);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        grid->setFocus();
        // Gives null when no editor opens or when it is not a drop-down list, so callers check the
        // result.
        auto open = [grid](int row) {
            grid->setCurrentCell(row, 0);
            grid->editItem(grid->item(row, 0));
            return qobject_cast<QComboBox*>(grid->openEditor());
        };
        auto pick = [](QComboBox* combo, int entry) {
            combo->setCurrentIndex(entry);
            emit combo->activated(entry);
        };
        // Four things must hold after each step: no check called, document not marked, and both
        // fields as they were. The text names the step in a failure message.
        const auto unchanged = [&](const char* what) {
            QVERIFY2(checks == 0, what);
            QVERIFY2(!IsDocumentModified(), what);
            QVERIFY2(rec.flag3 == 1, what);
            QVERIFY2(QByteArray(rec.list) == "Custom", what);
        };
        rec.flag3 = 1;
        SetDocumentModified(false);
        // Row 0 holds a value that is among its entries, row 1 one that is not. Storing the entry
        // shown for the latter would lose "Custom".
        for (int row : {0, 1}) {
            QVERIFY(open(row));
            // Moving to another cell closes the editor, and the events are then handled so that a
            // delayed commit would show in the checks.
            grid->setCurrentCell(2, 0);
            QCoreApplication::processEvents();
            unchanged("left by moving on");
            QVERIFY(open(row));
            // The other way an editor closes without a pick, with the current cell staying where
            // it is.
            grid->finishEdit();
            unchanged("finished by the window");
        }
        QComboBox* combo = open(0);
        QVERIFY(combo);
        // Entry 1 stands for the 1 that the field already has.
        pick(combo, 1);
        unchanged("the held entry picked again");
        QCOMPARE(grid->cellText(0, 0), combo->itemText(1));
        // Another entry: stored, checked and marked.
        pick(combo, 2);
        QCOMPARE(int(rec.flag3), 2);
        QCOMPARE(checks, 1);
        QVERIFY(IsDocumentModified());
        // The first entry of the list picked for a value outside it is stored.
        checks = 0;
        combo = open(1);
        QVERIFY(combo);
        // The list showed this entry all along in place of "Custom", so the pick changes no
        // visible text. It still has to be stored, as the model holds another value.
        pick(combo, 0);
        QCOMPARE(QByteArray(rec.list), QByteArray(CategoryChoiceLabels[0]));
        QCOMPARE(checks, 1);
        checks = 0;
        SetDocumentModified(false);
        // The same pick again, now that the field does hold the entry: no check and no mark.
        pick(combo, 0);
        QCOMPARE(checks, 0);
        QVERIFY(!IsDocumentModified());
        grid->finishEdit();
    }

    // A batch sequence stays within 0 to 999 whatever gives it: typed as an expression or pasted,
    // and so the saved model keeps it.
    void aSequenceBeyondTheLimitBecomes999HoweverItComes()
    {
        Node* batch = NodeNamed("B");
        Shown s;
        ShowQuery(s, reinterpret_cast<LoadSave*>(batch->currentBucket));
        const int row = RowOf(s.grid, "Sequence");
        QVERIFY(row >= 0);
        // The value belongs to the batch node itself, although the grid shows the query of its
        // bucket.
        int32_t* slot = SequenceOf(batch);
        // Runs after a failed check too, so the node is left with the limit and not with the value
        // of some case.
        auto restore = qScopeGuard([slot] { *slot = 999; });
        // Pastes into the one current cell, which does not go through an editor as typing does.
        const auto paste = [&](const char* text) {
            QGuiApplication::clipboard()->setText(QString::fromLatin1(text));
            s.grid->clearSelection();
            s.grid->setCurrentCell(row, 0);
            s.grid->setFocus();
            QTest::keyClick(s.grid, Qt::Key_V, Qt::ControlModifier);
        };
        const struct {
            // True types the text and ends with Return, false pastes it.
            bool typed;
            const char* text;
            // Too large and negative both give 999, not the nearer end. An expression is worked
            // out first: "500*3" is 1500 and gives 999, "0-4" is -4 and gives 999, while a pasted
            // "2*300" is 600 and stays.
            int32_t stored;
        } cases[] = {{true, "1500", 999}, {true, "-3", 999},    {true, "42", 42},    {true, "1e3", 999},
                     {true, "500*3", 999}, {true, "0-4", 999},   {false, "1500", 999}, {false, "-3", 999},
                     {false, "2*300", 600}, {false, "42", 42},   {true, "7", 7}};
        // Each case starts from 5, which is none of the expected results, so a value that was not
        // stored at all is noticed.
        for (const auto& c : cases) {
            *slot = 5;
            if (c.typed)
                TypeInto(s.grid, row, 0, QString::fromLatin1(c.text));
            else
                paste(c.text);
            QVERIFY2(*slot == c.stored, c.text);
            QCOMPARE(s.grid->item(row, 0)->text(), QString::number(c.stored));
        }
        // The last case left 7, so the limit is brought back by a paste before the model is saved.
        paste("1500");
        const QString saved = dir + QStringLiteral("/sequence_saved.sym");
        QVERIFY(querytest::SaveModelAs(saved));
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // Picks the one line that adds the node B. The name may be in quotes and must be followed
        // by a blank or the line's end, so a longer name beginning with B does not match. Without
        // a match the text is empty and the next check fails.
        const QRegularExpression line(QStringLiteral("addnode[^\\n]*<name> \\\"?B\\\"?[ \\n][^\\n]*"));
        const QString batchLine = line.match(text).captured(0);
        QVERIFY2(batchLine.contains(QRegularExpression(QStringLiteral("<sequence> \\\"?999\\\"?"))),
                 qPrintable(batchLine));
        // A sequence brought to the limit is a correction, not an error, so none of the cases
        // beeps.
        QCOMPARE(g_beeps, 0);
    }

    // A number copied and pasted in the grid, or in another grid, stores the value the model holds,
    // not its rounding to the shown decimals, and the saved model has it; the clipboard has the text
    // as shown, and that text from another program stores what it says.
    void aCopiedNumberPastesAsTheModelHoldsIt()
    {
        Node* supply = NodeNamed("S");
        auto* bucket = reinterpret_cast<SupplyBkt*>(supply->currentBucket);
        // Both are read before they are changed, and the guard puts them back for the tests after
        // this one.
        const double cost = bucket->cost, min = bucket->min;
        auto restore = qScopeGuard([&] {
            bucket->cost = cost;
            bucket->min = min;
        });
        // Has more decimals than the two shown, so the stored value and its shown text, 3.14,
        // cannot be confused.
        bucket->cost = 3.14159;
        bucket->min = 0;
        Shown s;
        ShowQuery(s, reinterpret_cast<LoadSave*>(bucket));
        const int costRow = RowOf(s.grid, "Cost"), minRow = RowOf(s.grid, "Min");
        QVERIFY(costRow >= 0 && minRow >= 0);
        // Pastes into "Min" whatever the clipboard holds at the time. The copy itself is made
        // once, below.
        const auto copyAndPaste = [&] {
            s.grid->clearSelection();
            s.grid->setCurrentCell(minRow, 0);
            s.grid->setFocus();
            QTest::keyClick(s.grid, Qt::Key_V, Qt::ControlModifier);
        };
        s.grid->clearSelection();
        s.grid->setCurrentCell(costRow, 0);
        s.grid->setFocus();
        QTest::keyClick(s.grid, Qt::Key_C, Qt::ControlModifier);
        // Other programs get the rounded text. The full value has to travel beside it.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("3.14"));
        copyAndPaste();
        // A paste that read the clipboard text would have stored 3.14.
        QCOMPARE(bucket->min, 3.14159);
        QCOMPARE(s.grid->item(minRow, 0)->text(), QStringLiteral("3.14"));
        const QString saved = dir + QStringLiteral("/copied_saved.sym");
        QVERIFY(querytest::SaveModelAs(saved));
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // The number may be in quotes but must end after the fifth decimal.
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("<min> \"?3\\.14159\"?[ \\n]"))));
        // Another grid (another window) pasting that copy takes the same value.
        Rec rec{};
        FieldDesc number = Field(FieldType::Double, "N", offsetof(Rec, number));
        QueryCell other{&rec, &number, 0, 0, nullptr, nullptr};
        QWidget parent;
        MatrixTableWidget* second =
            CreateMatrixTableWidget(&parent, 1, 1, {{&other}}, {}, {}, true, false, nullptr, -1);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        second->setCurrentCell(0, 0);
        second->setFocus();
        QTest::keyClick(second, Qt::Key_V, Qt::ControlModifier);
        // This grid has copied nothing itself, so the full value must come from the copy made in
        // the first one.
        QCOMPARE(rec.number[0], 3.14159);
        // The shown text from elsewhere.
        QGuiApplication::clipboard()->setText(QStringLiteral("2.72"));
        copyAndPaste();
        // The grid's own copy is passed over once the clipboard has another text, and the value is
        // exactly what that text says.
        QCOMPARE(bucket->min, 2.72);
        QVERIFY(g_boxes.isEmpty());
        QCOMPARE(g_beeps, 0);
    }

    // A column pasted into a table: every stored cell's checks ask for a refresh of every open
    // window, and every change of a node for its computed texts; those wait for the last cell, so a
    // cell of another window is refreshed once for the whole paste (once per pasted cell, a paste
    // of 10,000 rows took hours), and every window then shows what the model holds: the arcs table
    // the nodes' new names, as the saved model has them.
    void aPastedColumnRefreshesTheOpenWindowsOnce()
    {
        const auto load = [](const QString& file) {
            QByteArray name = file.toLocal8Bit();
            char keyword[] = "symloadfile";
            char* argv[] = {keyword, name.data(), nullptr};
            return FExecute(script::kSymLoadFile, 2, argv);
        };
        // These are static because the hook set below is a lambda without captures. They are given
        // their values separately, so that nothing is left from an earlier run.
        static QueryCell* watched;
        static int refreshes;
        // The hook that was installed before. The counting one calls it, so the cells are still
        // refreshed.
        static void (*refresh)(QueryCell*);
        watched = nullptr;
        refreshes = 0;
        refresh = QueryHooks().refreshCell;
        const auto displayExists = QueryHooks().displayExists;
        // The order matters: the hooks go back first, then the windows are closed and destroyed,
        // and only then is the model they show replaced.
        const auto shared = qScopeGuard([&] {
            QueryHooks().refreshCell = refresh;
            QueryHooks().displayExists = displayExists;
            CloseAllQueries();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            load(dir + QStringLiteral("/model.sym"));
            root = CurrentModelRoot();
            SetPrecision(2);
        });
        const int n = 12;
        const QString file = dir + QStringLiteral("/column.sym");
        {
            // The block around the stream closes the file before it is loaded.
            std::ofstream out(file.toStdString());
            out << "addperiod <name> W1\naddcommodity <name> Steel\naddnode <type> \"Demand\" <name> D\n"
                   "addattach <node> D <commodity> Steel <in> True\n";
            // Each supply node gets an arc of its own to D with the same number, so row i of one
            // table belongs to row i of the other.
            for (int i = 0; i < n; ++i)
                out << "addnode <type> \"Supply\" <name> N" << i << "\naddattach <node> N" << i
                    << " <commodity> Steel <in> False\naddarc <commodity> Steel <from> N" << i
                    << " <to> D <name> A" << i << "\n";
        }
        QCOMPARE(load(file), 1);
        root = CurrentModelRoot();
        // The refreshes counted here are for open windows, so the engine is told that there is a
        // display.
        QueryHooks().displayExists = [] { return true; };
        QueryObjectList list;
        char label[32];
        for (int i = 0; i < n; ++i) {
            std::snprintf(label, sizeof label, "N%d", i);
            list.nodes.push_back(reinterpret_cast<LoadSave*>(NodeNamed(label)));
            std::snprintf(label, sizeof label, "A%d", i);
            Arc* arc = FindArcByName(root->topGraph, label);
            list.arcs.push_back(reinterpret_cast<LoadSave*>(arc));
        }
        // Opens one table for the nodes and one for the arcs, both linked into the model's list of
        // open queries.
        OpenTableQueries(list);
        MatrixTableWidget* nodes = nullptr;
        MatrixTableWidget* arcs = nullptr;
        for (auto* q = reinterpret_cast<LoadSave*>(root->queryFirst); q;
             q = reinterpret_cast<LoadSave*>(reinterpret_cast<Link*>(q)->next)) {
            auto* window = dynamic_cast<QueryTableDialog*>(QueryDialog::ofQuery(reinterpret_cast<Query*>(q)));
            QVERIFY(window && window->grid());
            // The tables are told apart by the class of the object in their first cell, so the
            // order in which they were opened does not matter.
            const auto* object = static_cast<const LoadSave*>(window->grid()->cellAt(0, 0)->cellObject);
            (object->classId == ClassArc ? arcs : nodes) = window->grid();
        }
        QVERIFY(nodes && arcs);
        // Finds a column by its heading and gives -1 when there is none.
        const auto column = [](MatrixTableWidget* grid, const char* label) {
            for (int c = 0; c < grid->columnCount(); ++c)
                if (grid->horizontalHeaderItem(c)->text() == QString::fromLatin1(label))
                    return c;
            return -1;
        };
        const int name = column(nodes, "Name"), from = column(arcs, "From");
        QVERIFY(name >= 0 && from >= 0);
        // The "From" text of the last arc. It belongs to the window that is not pasted into and
        // depends on a name that the paste changes, so it must be refreshed, but only at the end.
        watched = arcs->cellAt(n - 1, from);
        QueryHooks().refreshCell = [](QueryCell* cell) {
            if (cell == watched)
                ++refreshes;
            refresh(cell);
        };
        QString clip;
        // One line for each node, "M0" to "M11", so the clipboard has as many rows as the table.
        for (int i = 0; i < n; ++i)
            clip += QStringLiteral("M%1\n").arg(i);
        QGuiApplication::clipboard()->setText(clip);
        nodes->clearSelection();
        nodes->setCurrentCell(0, name);
        nodes->setFocus();
        QTest::keyClick(nodes, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(g_boxes.isEmpty());
        // Twelve cells are pasted, so a refresh after each would give at least 12. Zero would mean
        // that the other window was left with the old name.
        QVERIFY2(refreshes > 0 && refreshes <= 2, qPrintable(QString::number(refreshes)));
        for (int r = 0; r < n; ++r) {
            QCOMPARE(QString::fromUtf8(static_cast<Node*>(nodes->cellAt(r, name)->cellObject)->name),
                     QStringLiteral("M%1").arg(r));
            // Follows the arc to its node in the model and compares the shown text with that name,
            // so the display is checked against the data and not against the clipboard.
            const Node* end = GetArcFromNode(static_cast<Arc*>(arcs->cellAt(r, from)->cellObject));
            QVERIFY(end && end->name && end->name[0] == 'M');
            QCOMPARE(arcs->item(r, from)->text(), QString::fromUtf8(end->name));
        }
        const QString saved = dir + QStringLiteral("/column_saved.sym");
        QVERIFY(querytest::SaveModelAs(saved));
        QFile out(saved);
        QVERIFY(out.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(out.readAll());
        // The name must end in a quote, a blank or a newline, otherwise "M1" would also be found
        // in "M10".
        for (int i = 0; i < n; ++i)
            QVERIFY2(text.contains(QRegularExpression(QStringLiteral("<name> \"?M%1\"?[ \\n]").arg(i))),
                     qPrintable(QString::number(i)));
        // No old name may be left anywhere in the file.
        QVERIFY(!text.contains(QRegularExpression(QStringLiteral("<name> \"?N\\d+\"?[ \\n]"))));
    }

    void longTextsAreCutAtAWholeCharacter()
    {
        // 600 bytes are more than the 512 that a cell takes, and with one byte to a character the
        // cut falls exactly on the limit.
        const std::string ascii(600, 'x');
        QCOMPARE(CutCellText(ascii.c_str()).size(), size_t(512));
        // 511 ASCII bytes then a two-byte character: the character would straddle the limit.
        const std::string mixed = std::string(511, 'x') + "\xc3\xa9" + "tail";
        // The two-byte character would take bytes 512 and 513. It is left out as a whole, so the
        // result has 511 bytes instead of ending in half a character.
        QCOMPARE(CutCellText(mixed.c_str()), std::string(511, 'x'));
        // With one byte less in front, the character ends exactly at byte 512 and stays. Only the
        // tail goes.
        const std::string fits = std::string(510, 'x') + "\xc3\xa9" + "tail";
        QCOMPARE(CutCellText(fits.c_str()), std::string(510, 'x') + "\xc3\xa9");
        // An array and not a literal, because the text is trimmed in place. Blanks, tabs and
        // newlines go at both ends, and the blank between a and b stays.
        char text[] = "  \t a b \n";
        TrimCellText(text);
        QCOMPARE(QByteArray(text), QByteArray("a b"));
    }
};

TAV_QTEST_GROUP_MAIN(GridTest)
#include "grid_test.moc"
#include "shell/gui/tests/qtest_group.h"
