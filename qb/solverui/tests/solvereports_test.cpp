// The summary and detailed reports opened from the Report menu after real solves, their figures and
// basis buttons, and the LP finders of the Find menu.
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <cstring>

#include "console/hooks.h"
#include "kernel/classids.h"
#include "kernel/fields.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/records.h"
#include "shell/gui/buttonlist.h"
#include "shell/gui/messagebox.h"
#include "shell/gui/tests/gui_test_support.h"
#include "shell/gui/tests/qtest_group.h"
#include "kernel/lpindex.h"
#include "kernel/walkers.h"
#include "solver/matgen.h"
#include "solver/solve.h"
#include "solverui/lpfinders.h"
#include "solverui/solvereports.h"
#include "solverui/solverui.h"

namespace {

void Quiet(QDialog*) {}

// The entry at the end of a menu path ("Solve", "Report", "Summary..."), triggered when enabled.
bool Trigger(QORBQtMainWindow* w, const char* top, const char* sub, const char* entry)
{
    QMenu* m = w->findMenuByTitle(QString::fromLatin1(top));
    QAction* a = m ? ButtonList::findActionByText(m, QString::fromLatin1(sub)) : nullptr;
    m = a ? a->menu() : nullptr;
    a = m ? ButtonList::findActionByText(m, QString::fromLatin1(entry)) : nullptr;
    if (!a || !a->isEnabled())
        return false;
    a->trigger();
    return true;
}

void SolveOnce()
{
    GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
    PerformAppropriateSolveCB();
}

// Solves the model without risk costs, reporting by the basis given (0 cost, 2 profit), and opens
// Solve > Report > Detailed...: the dialog when it is shown.
CostReportDialog* SolvedDetailedReport(QORBQtMainWindow* w, int32_t reportBy)
{
    Root* root = CurrentModelRoot();
    root->solve.reportBy = reportBy;
    root->solve.riskCostModel = 0;
    SolveOnce();
    if (!Trigger(w, "Solve", "Report", "Detailed..."))
        return nullptr;
    CostReportDialog* d = ExistingCostReportDialog();
    return d && d->isVisible() ? d : nullptr;
}

// Every bucket of the model forgets its LP positions, as after a load.
void ForgetLpPositions()
{
    ForEachNodeAndArc(CurrentModelRoot()->topGraph, [](void*, void* object) {
        const auto forget = [](LoadSave* first) {
            for (LoadSave* b = first; b != nullptr; b = reinterpret_cast<Link*>(b)->next)
                ResetObjLPIndexes(b);
        };
        auto* owner = static_cast<LoadSave*>(object);
        forget(GetFirstBucket(owner));
        if (ObjIsA(owner, ClassNode))
            for (AttachLink* l = FirstAttachLink(reinterpret_cast<Node*>(owner)); l; l = NextAttachLink(l))
                forget(GetFirstBucket(reinterpret_cast<LoadSave*>(l)));
        return 0;
    }, nullptr);
}

// One solve reported by cost, then Solve > Report > Summary...: the summary shown (null when not).
SolverReportDialog* SolveAndShowSummary(QORBQtMainWindow* w)
{
    CurrentModelRoot()->solve.reportBy = 0;
    SolveOnce();
    if (!Trigger(w, "Solve", "Report", "Summary..."))
        return nullptr;
    SolverReportDialog* d = ExistingSolveReportDialog();
    return d && d->isVisible() ? d : nullptr;
}

// The texts of the detailed report's labels, by grid row and column.
QString CellText(CostReportDialog* d, int row, int column)
{
    QLayoutItem* item = d->grid->itemAtPosition(row, column);
    auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
    return label ? label->text() : QStringLiteral("<none>");
}

} // namespace

class SolveReportsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QVERIFY(guitest::StartEngineIn(dir_.path()));
        RegisterSolverUi();
        SetDialogRunner(Quiet);
    }

    void formats_data()
    {
        QTest::addColumn<int>("kind");  // 0 amount, 1 change, 2 change in profit view, 3 detailed amount
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("amount") << 0 << 1250.5 << "1,250.50";
        QTest::newRow("negative") << 0 << -1234.5 << "-1,234.50";
        QTest::newRow("zero") << 0 << 0.0 << "0.00";
        QTest::newRow("exactly 1e12") << 0 << 1e12 << "1.000000e+12";
        QTest::newRow("no limit") << 0 << 1e20 << "*";
        QTest::newRow("up") << 1 << 250.5 << "(up: 250.50)";
        QTest::newRow("down") << 1 << -2e12 << "(down: 2.000000e+12)";
        QTest::newRow("up large") << 1 << 3e12 << "(up: 3.000000e+12)";
        QTest::newRow("none") << 1 << 0.0 << "(no change)";
        QTest::newRow("beyond") << 1 << 1e20 << "*";
        QTest::newRow("profit rise") << 2 << 250.5 << "(down: 250.50)";
        QTest::newRow("profit fall") << 2 << -250.5 << "(up: 250.50)";
        QTest::newRow("detailed large") << 3 << 2e12 << "2.000000e+12";
        QTest::newRow("detailed tiny") << 3 << 1e-13 << "1.000000e-13";
        QTest::newRow("detailed zero") << 3 << 0.0 << "0.00";
        QTest::newRow("detailed negated zero") << 3 << -0.0 << "0.00";
    }

    void formats()
    {
        QFETCH(int, kind);
        QFETCH(double, value);
        QFETCH(QString, text);
        const QString shown = kind == 0   ? FormatSolveReportAmount(value)
                              : kind == 3 ? FormatCostBreakdownAmount(value)
                                          : FormatSolveReportChange(value, kind == 2);
        QCOMPARE(shown, text);
        QCOMPARE(FormatSolveReportCount(1234567), QStringLiteral("1,234,567"));
    }

    void summaryAfterSolvesAndACostChange()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            Root* root = CurrentModelRoot();
            root->solve.reportBy = 0;
            root->solve.riskCostModel = 0;
            SolveOnce();
            SolveOnce();
            // Refilled after each solve but not shown until asked for.
            SolverReportDialog* d = ExistingSolveReportDialog();
            QVERIFY(d);
            QVERIFY(!d->isVisible());
            QVERIFY(Trigger(w, "Solve", "Report", "Summary..."));
            QVERIFY(d->isVisible());
            QVERIFY(d->isModal());
            QCOMPARE(d->objectName(), QStringLiteral("reportUI"));
            QCOMPARE(d->windowTitle(), QStringLiteral("Summary Report"));
            QCOMPARE(d->totalChangeLabel->text(), QStringLiteral("(no change)"));
            QCOMPARE(d->realChangeLabel->text(), QStringLiteral("(no change)"));
            QCOMPARE(d->penaltyChangeLabel->text(), QStringLiteral("(no change)"));
            QCOMPARE(d->totalLabel->text(), FormatSolveReportAmount(root->totalCost));
            QCOMPARE(d->lastSolvedLabel->text(), QString::fromUtf8(root->lastSolved));
            QCOMPARE(d->variablesLabel->text(), FormatSolveReportCount(root->variables));
            QCOMPARE(d->totalsBox->title(), QStringLiteral("Cost"));

            // A cost change since the previous report.
            root->lastTotalCost = 1000;
            root->totalCost = 1250.5;
            root->lastPenaltyCost = root->penaltyCost = 0;
            root->lastRealCost = 1000;
            RefreshSolveReportTotals(root);
            QCOMPARE(d->totalLabel->text(), QStringLiteral("1,250.50"));
            QCOMPARE(d->totalChangeLabel->text(), QStringLiteral("(up: 250.50)"));
            QCOMPARE(d->realChangeLabel->text(), QStringLiteral("(up: 250.50)"));
            // Profit view shows the cost negated and the rise as a fall; the model keeps its values.
            root->solve.reportBy = 2;
            RefreshSolveReportTotals(root);
            QCOMPARE(d->totalLabel->text(), QStringLiteral("-1,250.50"));
            QCOMPARE(d->totalChangeLabel->text(), QStringLiteral("(down: 250.50)"));
            QCOMPARE(d->totalsBox->title(), QStringLiteral("Profit"));
            QVERIFY(d->profitRadio->isChecked());
            QCOMPARE(root->totalCost, 1250.5);
            root->solve.reportBy = 0;
            d->hide();
        });
    }

    // Refreshing a shown summary (a basis switch, a currency change) reports anew: the time of the
    // refresh, the document marked, the totals the next reference; a hidden one is left alone.
    void updatingTheSummaryStampsAShownReport()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            Root* root = CurrentModelRoot();
            SolverReportDialog* d = SolveAndShowSummary(w);
            QVERIFY(d);
            LSSetString(&root->lastSolved, "2001/01/01 00:00:00");
            root->lastTotalCost = root->totalCost - 10;
            SetModelModified(false);
            UpdateSolveReportWindow();
            QVERIFY(d->isVisible());
            QVERIFY(std::strcmp(root->lastSolved, "2001/01/01 00:00:00") != 0);
            QCOMPARE(d->lastSolvedLabel->text(), QString::fromUtf8(root->lastSolved));
            QVERIFY(IsModelModified());
            QCOMPARE(d->totalChangeLabel->text(), QStringLiteral("(up: 10.00)"));
            QCOMPARE(root->lastTotalCost, root->totalCost);
            // The next refresh compares with the totals just reported.
            UpdateSolveReportWindow();
            QCOMPARE(d->totalChangeLabel->text(), QStringLiteral("(no change)"));

            // Hidden, nothing moves.
            d->hide();
            LSSetString(&root->lastSolved, "2001/01/01 00:00:00");
            root->lastTotalCost = root->totalCost - 20;
            SetModelModified(false);
            UpdateSolveReportWindow();
            QCOMPARE(d->totalChangeLabel->text(), QStringLiteral("(no change)"));
            QCOMPARE(root->lastSolved, "2001/01/01 00:00:00");
            QCOMPARE(root->lastTotalCost, root->totalCost - 20);
            QVERIFY(!IsModelModified());
        });
    }

    // The basis buttons of a shown summary stamp it at the switch.
    void basisSwitchStampsTheShownSummary()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            Root* root = CurrentModelRoot();
            SolverReportDialog* d = SolveAndShowSummary(w);
            QVERIFY(d);
            const struct {
                QRadioButton* SolverReportDialog::*button;
                int32_t reportBy;
            } rows[] = {{&SolverReportDialog::riskCostRadio, 1},
                        {&SolverReportDialog::profitRadio, 2},
                        {&SolverReportDialog::costRadio, 0}};
            for (const auto& r : rows) {
                LSSetString(&root->lastSolved, "2001/01/01 00:00:00");
                SetModelModified(false);
                (d->*r.button)->click();
                QCOMPARE(root->solve.reportBy, r.reportBy);
                QVERIFY(std::strcmp(root->lastSolved, "2001/01/01 00:00:00") != 0);
                QCOMPARE(d->lastSolvedLabel->text(), QString::fromUtf8(root->lastSolved));
                QVERIFY(IsModelModified());
            }
            d->hide();
        });
    }

    void detailedReportAndTheBasisButtons()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            Root* root = CurrentModelRoot();
            CostReportDialog* d = SolvedDetailedReport(w, 0);
            QVERIFY(d);
            QCOMPARE(d->windowTitle(), QStringLiteral("Detailed Report"));
            const char* header[] = {"Object Type", nullptr, "Real", "Real %", "Penalty", "Penalty %"};
            for (int c = 0; c < 6; ++c)
                if (header[c])
                    QCOMPARE(CellText(d, 0, c), QString::fromLatin1(header[c]));
            // Row 1 stays empty; the first type follows in row 2 and the totals close the list.
            QVERIFY(!d->grid->itemAtPosition(1, 0));
            QVERIFY(CellText(d, 2, 0) != QStringLiteral("<none>"));
            bool total = false;
            for (QLabel* l : d->labels)
                total = total || l->text() == QStringLiteral("Total Cost:");
            QVERIFY(total);

            // The summary's profit button: the basis, both windows follow.
            QVERIFY(Trigger(w, "Solve", "Report", "Summary..."));
            SolverReportDialog* summary = ExistingSolveReportDialog();
            summary->profitRadio->click();
            QCOMPARE(root->solve.reportBy, 2);
            QCOMPARE(summary->totalsBox->title(), QStringLiteral("Profit"));
            QVERIFY(d->isVisible());
            QVERIFY(d->profitRadio->isChecked());
            bool revenue = false;
            for (QLabel* l : d->labels)
                revenue = revenue || l->text().contains(QStringLiteral("Revenue Breakdown:"));
            QVERIFY(revenue);
            // The detailed report's cost button, with the summary closed.
            summary->hide();
            d->costRadio->click();
            QCOMPARE(root->solve.reportBy, 0);
            // The hidden summary is left as it was until it is opened again.
            QVERIFY(summary->profitRadio->isChecked());
            QVERIFY(Trigger(w, "Solve", "Report", "Summary..."));
            QVERIFY(summary->costRadio->isChecked());
            QCOMPARE(summary->totalsBox->title(), QStringLiteral("Cost"));
            summary->hide();
            d->hide();
        });
    }

    // In profit view a revenue line shows its costs with the opposite sign: a zero stays "0.00".
    void profitRevenueLineShowsZeroWithoutSign()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            Root* root = CurrentModelRoot();
            // Demands show their revenue, not their cost.
            std::vector<std::pair<FieldDesc*, uint8_t>> marks;
            for (int32_t id : {ClassDemand, ClassDemandBkt}) {
                FieldTable* table = StandardFieldTables()[id].table;
                for (uint32_t i = 0; table && i < table->count; ++i) {
                    FieldDesc& row = table->rows[i];
                    if (row.label && (std::strcmp(row.label, "Cost") == 0 || std::strcmp(row.label, "Revenue") == 0)) {
                        marks.emplace_back(&row, row.hidden);
                        row.hidden = std::strcmp(row.label, "Cost") == 0 ? 1 : 0;
                    }
                }
            }
            const auto restore = qScopeGuard([root, marks] {
                for (const auto& [row, hidden] : marks)
                    row->hidden = hidden;
                root->solve.reportBy = 0;
            });
            QVERIFY(!marks.empty());
            CostReportDialog* d = SolvedDetailedReport(w, 2);
            QVERIFY(d);
            // The demand's line lies in the revenue section.
            int caption = -1, demand = -1, revenue = -1;
            for (int r = 0; r < d->grid->rowCount(); ++r) {
                const QString name = CellText(d, r, 0);
                if (name.contains(QStringLiteral("Revenue Breakdown:")))
                    caption = r;
                else if (name == QStringLiteral("Demand"))
                    demand = r;
                else if (name == QStringLiteral("Total Revenue:"))
                    revenue = r;
            }
            QVERIFY(caption >= 0 && caption < demand && demand < revenue);
            // The example sells 520 t at 600.
            QCOMPARE(CellText(d, demand, 2), QStringLiteral("312,000.00"));
            QCOMPARE(CellText(d, demand, 4), QStringLiteral("0.00"));
            for (QLabel* l : d->labels)
                QVERIFY2(!l->text().startsWith(QStringLiteral("-0.00")), qPrintable(l->text()));
            d->hide();
        });
    }

    // Revenue and costs that nearly cancel give shares of thousands of percent: the amounts carry
    // thousands separators, the shares do not.
    void sharesOfTheDetailedReportHaveNoSeparators()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            Root* root = CurrentModelRoot();
            CostReportDialog* d = SolvedDetailedReport(w, 0);
            QVERIFY(d);
            root->arcCost = 0.0;
            root->demandCost = -10000.0;
            root->supplyCost = 9990.0;
            RefreshCostBreakdown(root);
            int demand = -1, supply = -1;
            for (int r = 0; r < d->grid->rowCount(); ++r) {
                if (CellText(d, r, 0) == QStringLiteral("Demand"))
                    demand = r;
                else if (CellText(d, r, 0) == QStringLiteral("Supply"))
                    supply = r;
            }
            QVERIFY(demand >= 0 && supply >= 0);
            QCOMPARE(CellText(d, demand, 2), QStringLiteral("-10,000.00"));
            QCOMPARE(CellText(d, demand, 3), QStringLiteral("100000.00"));
            QCOMPARE(CellText(d, supply, 3), QStringLiteral("-99900.00"));
            d->hide();
        });
    }

    void gridSkipsColumnOneAndRowsOneAndFive()
    {
        CostReportDialog d(nullptr, "", false);
        for (int i = 0; i < 5 * 5; ++i)
            d.AddGridLabel(QString::number(i), Qt::AlignLeft);
        // Five labels a row: header row 0, then rows 2, 3, 4 and 6.
        QCOMPARE(CellText(&d, 0, 0), QStringLiteral("0"));
        QCOMPARE(CellText(&d, 0, 2), QStringLiteral("1"));
        QCOMPARE(CellText(&d, 2, 0), QStringLiteral("5"));
        QCOMPARE(CellText(&d, 6, 0), QStringLiteral("20"));
        QVERIFY(!d.grid->itemAtPosition(5, 0));
        d.HideLabelList();
        QVERIFY(d.labels.isEmpty());
        QCOMPARE(d.nextCell, 0);
        d.HideLabelList();  // an empty grid only hides
    }

    // The finders' numbers are C-locale integers whatever the user's locale: a "." is no digit group.
    void findersTakeCNumbersInAnyLocale()
    {
        const auto restore = qScopeGuard([before = QLocale()] { QLocale::setDefault(before); });
        QLocale::setDefault(QLocale(QLocale::German));
        guitest::RunGui([](QORBQtMainWindow* w) {
            QLineEdit* inputs[] = {FindColumnDialogImpl::instance(w)->findChild<QLineEdit*>(QStringLiteral("columnTargetED")),
                                   FindRowDialogImpl::instance(w)->findChild<QLineEdit*>(QStringLiteral("rowTargetED"))};
            for (QLineEdit* input : inputs) {
                QVERIFY(input);
                QTest::keyClicks(input, QStringLiteral("1.000"));
                QCOMPARE(input->text(), QStringLiteral("1000"));
            }
        });
    }

    void variableFinderNamesTheColumn()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            SolveOnce();
            QVERIFY(Trigger(w, "Edit", "Find", "Variable..."));
            FindColumnDialogImpl* f = FindColumnDialogImpl::instance(w);
            QVERIFY(f->isVisible());
            QCOMPARE(f->windowTitle(), QStringLiteral("Variable Finder"));
            auto* input = f->findChild<QLineEdit*>(QStringLiteral("columnTargetED"));
            auto* result = f->findChild<QLineEdit*>(QStringLiteral("resultFCFieldED"));
            auto* find = f->findChild<QPushButton*>(QStringLiteral("findPB"));
            QVERIFY(input && result && find);
            // The stored position counts from 0; the name from 1.
            input->setText(QStringLiteral("0"));
            QTest::mouseClick(find, Qt::LeftButton);
            QVERIFY2(result->text().startsWith(QStringLiteral("Node:")) ||
                         result->text().startsWith(QStringLiteral("Arc:")) ||
                         result->text().startsWith(QStringLiteral("Attach:")),
                     qPrintable(result->text()));
            QVERIFY2(result->text().endsWith(QStringLiteral(":v1")), qPrintable(result->text()));
            input->setText(QStringLiteral("99999"));
            QTest::mouseClick(find, Qt::LeftButton);
            QCOMPARE(result->text(), QStringLiteral("element not found"));
            // The constraint finder names rows.
            QVERIFY(Trigger(w, "Edit", "Find", "Constraint..."));
            FindRowDialogImpl* r = FindRowDialogImpl::instance(w);
            r->findChild<QLineEdit*>(QStringLiteral("rowTargetED"))->setText(QStringLiteral("0"));
            QTest::mouseClick(r->findChild<QPushButton*>(QStringLiteral("findPB")), Qt::LeftButton);
            const QString row = r->findChild<QLineEdit*>(QStringLiteral("resultFRFieldED"))->text();
            QVERIFY2(row.endsWith(QStringLiteral(":c1")), qPrintable(row));
            f->hide();
            r->hide();
        });
    }

    // Every column and every row of the solved example is found by its finder, under the name of
    // its owner and numbered from 1; one past the last is not found, and neither is anything in a
    // model whose problem was never generated (no counts, no positions).
    void findersNameEveryColumnAndRow()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            SolveOnce();
            Root* root = CurrentModelRoot();
            QVERIFY(root->variables > 0 && root->constraints > 0);
            QVERIFY(Trigger(w, "Edit", "Find", "Variable..."));
            QVERIFY(Trigger(w, "Edit", "Find", "Constraint..."));
            struct Finder {
                QDialog* dialog;
                const char* input;
                const char* result;
                int32_t count;
                const char* suffix;
                QSet<QString> owners;
            } finders[] = {
                // Flows and amounts are columns; the process's attach points hold rows only.
                {FindColumnDialogImpl::instance(w), "columnTargetED", "resultFCFieldED", root->variables, ":v",
                 {QStringLiteral("Node"), QStringLiteral("Arc")}},
                {FindRowDialogImpl::instance(w), "rowTargetED", "resultFRFieldED", root->constraints, ":c",
                 {QStringLiteral("Node"), QStringLiteral("Attach")}},
            };
            const auto find = [](const Finder& f, int32_t n) {
                f.dialog->findChild<QLineEdit*>(QString::fromLatin1(f.input))->setText(QString::number(n));
                QTest::mouseClick(f.dialog->findChild<QPushButton*>(QStringLiteral("findPB")), Qt::LeftButton);
                return f.dialog->findChild<QLineEdit*>(QString::fromLatin1(f.result))->text();
            };
            for (const Finder& f : finders) {
                QSet<QString> owners;
                for (int32_t n = 0; n < f.count; ++n) {
                    const QString name = find(f, n);
                    QVERIFY2(name.endsWith(QString::fromLatin1(f.suffix) + QString::number(n + 1)), qPrintable(name));
                    owners << name.section(QLatin1Char(':'), 0, 0);
                }
                QCOMPARE(owners, f.owners);
                QCOMPARE(find(f, f.count), QStringLiteral("element not found"));
            }
            const int32_t variables = root->variables, constraints = root->constraints;
            const auto restore = qScopeGuard([&] {
                root->variables = variables;
                root->constraints = constraints;
            });
            ForgetLpPositions();
            root->variables = root->constraints = 0;
            for (const Finder& f : finders)
                for (int32_t n : {0, 1, 5})
                    QCOMPARE(find(f, n), QStringLiteral("element not found"));
            for (const Finder& f : finders)
                f.dialog->hide();
        });
    }

    // With no bucket holding a position (a load, a change since the solve), a number below the last
    // solve's count numbers them afresh and is found at the first search.
    void variableFinderNumbersTheBucketsAfresh()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            SolveOnce();
            QVERIFY(CurrentModelRoot()->variables > 2);
            ForgetLpPositions();
            QVERIFY(Trigger(w, "Edit", "Find", "Variable..."));
            FindColumnDialogImpl* f = FindColumnDialogImpl::instance(w);
            f->findChild<QLineEdit*>(QStringLiteral("columnTargetED"))->setText(QStringLiteral("2"));
            QTest::mouseClick(f->findChild<QPushButton*>(QStringLiteral("findPB")), Qt::LeftButton);
            const QString name = f->findChild<QLineEdit*>(QStringLiteral("resultFCFieldED"))->text();
            QVERIFY2(name.endsWith(QStringLiteral(":v3")), qPrintable(name));
            f->hide();
        });
    }
};

TAV_QTEST_GROUP_MAIN(SolveReportsTest)
#include "solvereports_test.moc"
