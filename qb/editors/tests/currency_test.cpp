// The currency table opened from Tools > Currency Table...: new codes, refused rates and codes, the
// base currency that cannot go, code changes and deletions carried into nodes and arcs by OK, and the
// base change that divides every rate of a period by the new base's stored rate.
#include <QtTest/QAbstractItemModelTester>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>

#include <cstring>

#include "console/graphmode.h"
#include "dataeditor/cellvalues.h"
#include "editors/currencydialog.h"
#include "editors/editors.h"
#include "editors/tests/commodityeditors_test_support.h"
#include "kernel/costtotals.h"
#include "kernel/create.h"
#include "kernel/currency.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"

using editortest::NextDialogBody;
using editortest::Texts;

namespace {

// Opens the currency table from the Tools menu, edits it as a user would, and then compares the
// model's currencies, nodes, arcs and costs. The dialog works on a table of its own and OK writes
// it back, so the checks on the model come after WithDialog() has returned. Before each test
// ResetTable() puts back two currencies with three rates each, where period n stands in table
// column n + 2. The engine and its example model are started once, so a test that changes anything
// beyond the currency data has to undo it itself.
Node* CurrencyNodeNamed(const char* name)
{
    return FindNodeByName(CurrentModelRoot()->topGraph, name, nullptr);
}

// The head of the node's list of outgoing arcs, null when it has none. The callers use the result
// without a check, so it is meant for nodes known to have an arc.
Arc* FirstArcOf(Node* node)
{
    return node->outFirst;
}

// USD (base, 1.0 everywhere) and EUR (2.0, 0.5, 0.126); Ore Mine and its arc on EUR.
void ResetTable()
{
    Root* root = CurrentModelRoot();
    // The precision is set in the model and in the formatting code alike. With 2 places the rate
    // 0.126 shows as 0.13, a gap that the base change test relies on.
    root->currencyPrecision = 2;
    SetCurrencyPrecision(2);
    ReplaceModelCurrencies(root, {{"Dollar", "USD", {1.0, 1.0, 1.0}}, {"Euro", "EUR", {2.0, 0.5, 0.126}}});
    LSSetString(&root->baseCurrency, "USD");
    root->currencyModel = 0;
    // Follows the replacement of the list, because the code table is built from the model's
    // currencies.
    BuildCurrencyCodeTable();
    // Tests that press OK move these users to GBP or USD, so they are put back here. Depot stays
    // on the base and shows that a change to EUR leaves other nodes alone.
    LSSetString(&CurrencyNodeNamed("Ore Mine")->currency, "EUR");
    LSSetString(&FirstArcOf(CurrencyNodeNamed("Ore Mine"))->currency, "EUR");
    LSSetString(&CurrencyNodeNamed("Depot")->currency, "USD");
}

// Follows the model's linked list in its stored order. A missing code becomes an empty string,
// since a std::string can't be built from a null pointer.
std::vector<std::string> ModelCodes()
{
    std::vector<std::string> codes;
    for (Currency* c = CurrentModelRoot()->currencyFirst; c; c = reinterpret_cast<Currency*>(c->base.next))
        codes.push_back(c->code ? c->code : "");
    return codes;
}

// Currency and period both count from 0. A currency past the end of the list gives -1.0, which no
// accepted rate can equal; the period is passed on unchecked.
double ModelRate(int currency, int period)
{
    Currency* c = CurrentModelRoot()->currencyFirst;
    for (int i = 0; i < currency && c; ++i)
        c = reinterpret_cast<Currency*>(c->base.next);
    return c ? *CurrencyRateAt(c, static_cast<uint32_t>(period)) : -1.0;
}

// Opens the table from the Tools menu and runs body on it.
void WithDialog(const std::function<void(CurrencyDialogImpl*)>& body)
{
    // The table runs modally, so this returns after it has closed, whether the body pressed a
    // button or left the closing to the runner.
    editortest::RunFromMenu<CurrencyDialogImpl>("Tools", "Currency Table...", [&body](CurrencyDialogImpl* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Currency Table"));
        // Watches the table model during the body, so wrong row signals from an added or deleted
        // code fail the test too.
        QAbstractItemModelTester tester(d->tableModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        body(d);
    });
}

// Searches the menus under the dialog and returns the first action with this text, or null when
// there is none. Triggering the action takes the same path as the user's click, including any
// message box.
QAction* MenuEntry(CurrencyDialogImpl* d, const char* text)
{
    for (QMenu* menu : d->findChildren<QMenu*>())
        if (QAction* action = ButtonList::findActionByText(menu, QString::fromUtf8(text)))
            return action;
    return nullptr;
}

} // namespace

class CurrencyTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

private slots:
    // Runs once for the whole class. StartEditors() also installs the runner that answers the
    // modal windows, without which the menu entry would wait for a user.
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QVERIFY(editortest::StartEditors(dir_.path()));
    }

    void init()
    {
        Texts().clear();
        ResetTable();
    }

    // Five columns are the name, the code and one rate for each of three periods. A new code gets
    // 1.00 in every period, becomes the current cell ready for typing, and is offered in the base
    // combo box at once.
    void newCodeGetsFirstFreeCodeAndUnitRates()
    {
        WithDialog([](CurrencyDialogImpl* d) {
            CurrencyTableModel* m = d->tableModel();
            QCOMPARE(m->columnCount(), 5);
            QCOMPARE(m->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Week 1"));
            QCOMPARE(m->data(m->index(1, 4), Qt::DisplayRole).toString(), QStringLiteral("0.13"));
            // A code "Code1" already there: the next free number is taken.
            QVERIFY(m->setData(m->index(1, 1), QStringLiteral("Code1"), Qt::EditRole));
            QAction* add = MenuEntry(d, "New Currency Code");
            QVERIFY(add);
            add->trigger();
            QCOMPARE(m->rowCount(), 3);
            QCOMPARE(m->data(m->index(2, 0), Qt::DisplayRole).toString(), QStringLiteral("New Currency"));
            QCOMPARE(m->data(m->index(2, 1), Qt::DisplayRole).toString(), QStringLiteral("Code2"));
            for (int c = 2; c < 5; ++c)
                QCOMPARE(m->data(m->index(2, c), Qt::DisplayRole).toString(), QStringLiteral("1.00"));
            QCOMPARE(d->table()->currentIndex(), m->index(2, 1));
            QCOMPARE(d->baseCombo()->count(), 3);
        });
        QVERIFY(Texts().isEmpty());
    }

    // Each case edits row 1, the Euro. An empty message stands for a refusal without a box, as
    // with the empty name.
    void refusedEditsKeepTheirValues_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("zero rate") << 2 << "0" << "The value must be greater than zero.";
        QTest::newRow("negative rate") << 3 << "-1" << "The value must be greater than zero.";
        QTest::newRow("not a number") << 4 << "abc" << "The value must be greater than zero.";
        QTest::newRow("duplicate code") << 1 << "USD" << "Duplicate code values are not allowed.";
        QTest::newRow("empty text") << 0 << "" << "";
    }

    void refusedEditsKeepTheirValues()
    {
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(QString, message);
        WithDialog([&](CurrencyDialogImpl* d) {
            CurrencyTableModel* m = d->tableModel();
            // Read before the edit, so each case compares the cell with its own earlier text,
            // whatever its column.
            const QString before = m->data(m->index(1, column), Qt::DisplayRole).toString();
            QVERIFY(!m->setData(m->index(1, column), text, Qt::EditRole));
            QCOMPARE(m->data(m->index(1, column), Qt::DisplayRole).toString(), before);
        });
        // The empty message needs its own branch: a list holding one empty string is not equal to
        // an empty list.
        QCOMPARE(Texts(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    // Rates are C-locale numbers whatever the user's locale: "1.5" typed into a rate cell under a
    // comma-decimal locale is taken and stored.
    void aRateIsTypedAsACNumberInAnyLocale()
    {
        // The old default is captured here, before it is changed, and is put back even when a
        // failed check leaves the function early. Later tests would otherwise run under the German
        // locale.
        const auto restore = qScopeGuard([before = QLocale()] { QLocale::setDefault(before); });
        QLocale::setDefault(QLocale(QLocale::German));
        WithDialog([](CurrencyDialogImpl* d) {
            CurrencyTableModel* m = d->tableModel();
            QTableView* table = d->table();
            const QModelIndex rate = m->index(1, 2);
            table->setCurrentIndex(rate);
            table->edit(rate);
            // An open editor is reached through the cell's index, and null here means that the
            // cell refused to open for editing.
            auto* editor = qobject_cast<QLineEdit*>(table->indexWidget(rate));
            QVERIFY(editor);
            editor->selectAll();
            QTest::keyClicks(editor, QStringLiteral("1.5"));
            // Checked before Return, so a point dropped while typing is told apart from a value
            // refused on commit.
            QCOMPARE(editor->text(), QStringLiteral("1.5"));
            QTest::keyClick(editor, Qt::Key_Return);
            // The delegate commits on Return through a queued call, so the model still holds the
            // old rate until events are processed.
            QCoreApplication::processEvents();
            // Column 2 is period 0. The stored number is checked as well as the shown "1.50",
            // since the text is rounded.
            QCOMPARE(m->rate(1, 0), 1.5);
            QCOMPARE(m->data(rate, Qt::DisplayRole).toString(), QStringLiteral("1.50"));
        });
        QVERIFY(Texts().isEmpty());
    }

    // The rule is kept twice: the menu entry explains its refusal in a box, while the model's
    // removeRows() just returns false. That is why one message is expected for two attempts.
    void baseCurrencyCannotBeDeleted()
    {
        WithDialog([](CurrencyDialogImpl* d) {
            CurrencyTableModel* m = d->tableModel();
            d->table()->selectRow(0);
            QAction* del = MenuEntry(d, "Delete Currency Code");
            QVERIFY(del);
            del->trigger();
            QCOMPARE(m->rowCount(), 2);
            // The model refuses it too.
            QVERIFY(!m->removeRows(0, 1));
            d->okButton()->click();
        });
        QCOMPARE(Texts(), QStringList{QStringLiteral("The base currency cannot be deleted.")});
        QCOMPARE(ModelCodes(), (std::vector<std::string>{"USD", "EUR"}));
    }

    // A changed code is a rename and not a new currency: whatever used EUR has to follow to GBP,
    // or nodes and arcs would name a code that is no longer in the table.
    void okCarriesCodeChangesIntoNodesAndArcs()
    {
        WithDialog([](CurrencyDialogImpl* d) {
            CurrencyTableModel* m = d->tableModel();
            QVERIFY(m->setData(m->index(1, 1), QStringLiteral("GBP"), Qt::EditRole));
            QTest::mouseClick(d->okButton(), Qt::LeftButton);
            QVERIFY(!d->isVisible());
        });
        QCOMPARE(ModelCodes(), (std::vector<std::string>{"USD", "GBP"}));
        QCOMPARE(std::string(CurrencyNodeNamed("Ore Mine")->currency), std::string("GBP"));
        QCOMPARE(std::string(FirstArcOf(CurrencyNodeNamed("Ore Mine"))->currency), std::string("GBP"));
        QCOMPARE(std::string(CurrencyNodeNamed("Depot")->currency), std::string("USD"));
        // The code table still counts two, as a rename adds no entry beside the old one.
        QCOMPARE(CurrencyCodeCount(), 2);
    }

    // Once EUR is gone, a node that used it would refer to nothing, so OK moves it to the base,
    // USD. The combo box loses the code as soon as the row goes.
    void deletedCurrencyMovesItsUsersToTheBase()
    {
        WithDialog([](CurrencyDialogImpl* d) {
            d->table()->selectRow(1);
            MenuEntry(d, "Delete Currency Code")->trigger();
            QCOMPARE(d->tableModel()->rowCount(), 1);
            QCOMPARE(d->baseCombo()->count(), 1);
            d->okButton()->click();
        });
        QCOMPARE(ModelCodes(), (std::vector<std::string>{"USD"}));
        QCOMPARE(std::string(CurrencyNodeNamed("Ore Mine")->currency), std::string("USD"));
    }

    // Both a changed code and an added row stay in the dialog's own table, so Cancel has nothing
    // to undo in the model or in the nodes.
    void cancelLeavesTheModel()
    {
        WithDialog([](CurrencyDialogImpl* d) {
            CurrencyTableModel* m = d->tableModel();
            QVERIFY(m->setData(m->index(1, 1), QStringLiteral("GBP"), Qt::EditRole));
            MenuEntry(d, "New Currency Code")->trigger();
            d->cancelButton()->click();
        });
        QCOMPARE(ModelCodes(), (std::vector<std::string>{"USD", "EUR"}));
        QCOMPARE(std::string(CurrencyNodeNamed("Ore Mine")->currency), std::string("EUR"));
    }

    // The currencies are saved with the model: OK after a change marks the model modified, so a close
    // asks before dropping them; OK with nothing changed, or Cancel, leaves the mark as it was.
    void okMarksTheModelModifiedWhenTheTableChanged_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("marked");
        // Each kind of change has its own row, since each could miss the mark separately. The last
        // two rows are the counterparts: OK with no change, and a change given up with Cancel.
        QTest::newRow("currency model ticked") << "check" << true << true;
        QTest::newRow("a rate") << "rate" << true << true;
        QTest::newRow("a name") << "name" << true << true;
        QTest::newRow("a new code") << "add" << true << true;
        QTest::newRow("a deleted code") << "delete" << true << true;
        QTest::newRow("a new base") << "base" << true << true;
        QTest::newRow("nothing") << "" << true << false;
        QTest::newRow("a rate, cancelled") << "rate" << false << false;
    }

    void okMarksTheModelModifiedWhenTheTableChanged()
    {
        QFETCH(QString, change);
        QFETCH(bool, ok);
        QFETCH(bool, marked);
        bool modified = false;
        WithDialog([&](CurrencyDialogImpl* d) {
            // Cleared once the window is open, so neither the reset before the test nor the
            // opening itself counts as a change.
            SetModelModified(false);
            CurrencyTableModel* m = d->tableModel();
            if (change == "check") {
                d->currencyModelCheckBox()->click();
                QVERIFY(d->currencyModelCheckBox()->isChecked());
            } else if (change == "rate") {
                // Typed into the cell as the user does.
                const QModelIndex cell = m->index(1, 3);
                d->table()->setCurrentIndex(cell);
                d->table()->edit(cell);
                auto* editor = qobject_cast<QLineEdit*>(d->table()->indexWidget(cell));
                QVERIFY(editor);
                editor->selectAll();
                QTest::keyClicks(editor, QStringLiteral("0.75"));
                QTest::keyClick(editor, Qt::Key_Return);
                QCoreApplication::processEvents();
                QCOMPARE(m->rate(1, 1), 0.75);
            } else if (change == "name") {
                QVERIFY(m->setData(m->index(1, 0), QStringLiteral("Pound"), Qt::EditRole));
            } else if (change == "add") {
                MenuEntry(d, "New Currency Code")->trigger();
            } else if (change == "delete") {
                d->table()->selectRow(1);
                MenuEntry(d, "Delete Currency Code")->trigger();
            } else if (change == "base") {
                d->baseCombo()->setCurrentIndex(1);
                // setCurrentIndex() doesn't emit activated(), which a combo box sends for a user's
                // choice, so the test sends it.
                emit d->baseCombo()->activated(1);
            }
            (ok ? d->okButton() : d->cancelButton())->click();
            // Read straight after the click, so the result shows what the button did and nothing
            // that follows the closing of the window.
            modified = IsModelModified();
        });
        QCOMPARE(modified, marked);
    }

    // The Euro's rates 2, 0.5 and 0.126 become the divisors. The Dollar's 1.0 turns into 0.5, 2.0
    // and about 7.937, and the Euro itself becomes 1.0 in each period. Dividing by the displayed
    // 0.13 would give about 7.692, well outside the tolerance.
    void newBaseDividesByItsStoredRates()
    {
        WithDialog([](CurrencyDialogImpl* d) {
            CurrencyTableModel* m = d->tableModel();
            // Picked in the combo box as the user does.
            d->baseCombo()->setCurrentIndex(1);
            emit d->baseCombo()->activated(1);
            QCOMPARE(m->baseRow(), 1);
            QCOMPARE(m->rate(1, 0), 1.0);
            QCOMPARE(m->rate(0, 0), 0.5);  // the period where the new base stood at 2 is halved
            QCOMPARE(m->rate(0, 1), 2.0);
            // Divided by the stored 0.126, not by the shown 0.13.
            QVERIFY(qAbs(m->rate(0, 2) - 1.0 / 0.126) < 1e-9);
            // The base is 1.0 by definition, so its row is locked against editing; the lock has to
            // move along with the base.
            QVERIFY(!(m->flags(m->index(1, 2)) & Qt::ItemIsEditable));
            d->okButton()->click();
        });
        QCOMPARE(std::string(CurrentModelRoot()->baseCurrency), std::string("EUR"));
        QCOMPARE(ModelRate(0, 0), 0.5);
        // The new base's rates are written to the model as 1.0 too, not just shown that way.
        QCOMPARE(ModelRate(1, 2), 1.0);
    }

    // In a currency model the base amounts follow the rates: a rate changed at OK changes the costs,
    // and the model's cost totals follow them (as a new base does).
    void newRateInACurrencyModelRecostsTheModel()
    {
        Root* root = CurrentModelRoot();
        root->currencyModel = 1;
        // The cast is right for a supply node's buckets, so the node chosen here has to be one.
        auto* week1 = reinterpret_cast<SupplyBkt*>(CurrencyNodeNamed("Ore Mine")->firstBucket);
        // init() doesn't reset buckets, so the quantity is taken back here even when a check
        // fails; otherwise it would go on adding to the costs of later tests.
        const auto restore = qScopeGuard([week1] { week1->used = 0; });
        week1->costInCurrency = 10;
        week1->used = 5;
        // Order matters: the bucket's base cost comes from its currency cost first, 10 / 2 = 5.0,
        // and the totals are then added up from the base costs.
        ConvertModelCurrency(1);
        RecomputeModelCosts();
        QCOMPARE(week1->cost, 5.0);
        const double before = root->realCost;
        WithDialog([](CurrencyDialogImpl* d) {
            QVERIFY(d->currencyModelCheckBox()->isChecked());
            CurrencyTableModel* m = d->tableModel();
            QVERIFY(m->setData(m->index(1, 2), QStringLiteral("4"), Qt::EditRole));
            d->okButton()->click();
        });
        QCOMPARE(week1->cost, 2.5);
        // Five units cost 5 × 5.0 = 25 before. At rate 4 the unit cost is 10 / 4 = 2.5 and the
        // five cost 12.5, so the total falls by 12.5.
        QCOMPARE(root->realCost, before - 12.5);
    }

    void baseWithAZeroRateLeavesThatPeriod()
    {
        // A rate not above 0 (as an older file may hold) is never divided by.
        ReplaceModelCurrencies(CurrentModelRoot(), {{"Dollar", "USD", {1.0, 1.0, 1.0}}, {"Euro", "EUR", {2.0, 0.0, 4.0}}});
        WithDialog([](CurrencyDialogImpl* d) {
            CurrencyTableModel* m = d->tableModel();
            d->slotSetBaseCurrency(1);
            // Period 1 has the zero rate, so the Dollar keeps its 1.0 there, while period 2 is
            // divided as usual: 1.0 / 4.0 = 0.25.
            QCOMPARE(m->rate(0, 1), 1.0);
            QCOMPARE(m->rate(0, 2), 0.25);
        });
    }

    void okOnAnEmptyTableWritesNothing()
    {
        WithDialog([](CurrencyDialogImpl* d) {
            CurrencyTableModel* m = d->tableModel();
            // Has to come before the removal, because the model refuses to remove the base row and
            // the table could not be emptied.
            m->setBaseRow(-1);  // nothing is the base any longer
            QVERIFY(m->removeRows(0, 2));
            d->okButton()->click();
        });
        // A model without a currency would leave its nodes and arcs with no valid code, so OK on
        // an empty table keeps the old list and the old base.
        QCOMPARE(ModelCodes(), (std::vector<std::string>{"USD", "EUR"}));
        QCOMPARE(std::string(CurrentModelRoot()->baseCurrency), std::string("USD"));
    }

    void gridEntryOpensTheTable()
    {
        // Checked first, as the opener is filled in when the editors are registered and can't be
        // called while it is empty.
        QVERIFY(GridOpeners().openCurrencyTable);
        bool opened = false;
        // Set before the call, since the window is opened and handed to this body before the
        // opener returns. A window of another type leaves the flag false.
        NextDialogBody() = [&opened](QDialog* dialog) { opened = qobject_cast<CurrencyDialogImpl*>(dialog) != nullptr; };
        GridOpeners().openCurrencyTable(nullptr);
        QVERIFY(opened);
    }
};

TAV_QTEST_GROUP_MAIN(CurrencyTest)
#include "currency_test.moc"
#include "shell/gui/tests/qtest_group.h"
