// Units of measure from Tools > Units of Measure...: generated names, renames, the planning unit that
// cannot be deleted, the usage list and its CSV export; and a commodity's alternative units opened
// from the commodity list's unit button, with a new planning unit carried into the saved model.
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QtTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTreeView>

#include "console/graphmode.h"
#include "editors/commoditylistdialog.h"
#include "editors/commoditytable.h"
#include "editors/editors.h"
#include "editors/tests/commodityeditors_test_support.h"
#include "editors/uomdefinition.h"
#include "editors/uomnames.h"
#include "kernel/arcs.h"
#include "kernel/commodities.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "kernel/uom.h"
#include "shell/gui/tests/qtest_group.h"
#include "shell/gui/windowcommands.h"

using editortest::NextDialogBody;
using editortest::Texts;

namespace {

// AnswerExport captures nothing, so each exporting test hands over its path through this variable,
// before it clicks the export button.
QString g_exportName;
// Stands in for the file dialog: answers at once with the stored name and the CSV filter. The name
// goes back exactly as the test wrote it, so any change of extension seen on disk was made by the
// code being tested.
FileDialogAnswer AnswerExport(QWidget*, const FileDialogRequest&)
{
    return FileDialogAnswer{g_exportName, QStringLiteral("*.csv")};
}

// Steel planned in Case with Each (12, 1) and Pallet (1, 40); Coke uses Each without an id; UOM_1
// and UOM_3 are unused.
void ResetUnits()
{
    // The reset comes before instance(), so the pointer used below belongs to the manager as it is
    // after the reset.
    UOMManager::reset();
    UOMManager* m = UOMManager::instance();
    for (const char* unit : {"Case", "Each", "Pallet", "UOM_1", "UOM_3"})
        m->addUom(unit);
    UOMConversionTable steel;
    steel.setBaseUom("Case");
    // The first number counts the alternative unit and the second the planning unit: 12 Each = 1
    // Case here, and 1 Pallet = 40 Case on the next line. The expected texts and amounts in the
    // tests follow from these two ratios.
    steel.setFactors("Each", 12, 1);
    steel.setFactors("Pallet", 1, 40);
    // The commodity is looked up by name in the current model, so the example model has to be
    // loaded before this function runs.
    m->setCommodityConversions(FindCommodity("Steel", nullptr), steel);
    UOMConversionTable coke;
    coke.setBaseUom("Each");
    m->setCommodityConversions(FindCommodity("Coke", nullptr), coke);
}

// Opens the dialog the way a user does, from the menu, and runs the body while it is open. A
// failing check inside the body leaves just that lambda: the failure is recorded, but the test's
// statements after WithNames still run.
void WithNames(const std::function<void(UOMNameListDialogImpl*)>& body)
{
    editortest::RunFromMenu<UOMNameListDialogImpl>("Tools", "Units of Measure...", [&body](UOMNameListDialogImpl* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Units of Measure"));
        // Being a local, the tester watches the model for as long as the body runs, so
        // inconsistent row insertions, removals or change signals during adds, renames and deletes
        // are reported as test failures.
        QAbstractItemModelTester tester(d->listModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        body(d);
    });
}

// Compares with regard to case, so "UOM_1" does not find "uom_1". The result is -1 when no row
// shows the name, which the delete test uses as its proof of removal.
int RowOf(UOMNameListDialogImpl* d, const QString& name)
{
    for (int r = 0; r < d->listModel()->rowCount(); ++r)
        if (d->listModel()->data(d->listModel()->index(r), Qt::DisplayRole).toString() == name)
            return r;
    return -1;
}

// The name has to be listed, since a row of -1 would give an invalid index. ClearAndSelect drops
// whatever was selected before, leaving one selected row.
void Select(UOMNameListDialogImpl* d, const QString& name)
{
    d->view()->selectionModel()->setCurrentIndex(d->listModel()->index(RowOf(d, name)),
                                                 QItemSelectionModel::ClearAndSelect);
}

} // namespace

// Qt Test runs the private slots in order of declaration: initTestCase once, then init before each
// test and again before each data row. A slot ending in _data fills the rows for the test of the
// same name, which reads them with QFETCH.
class UomTest : public QObject {
    Q_OBJECT

private:
    // Shared by all the tests and removed with this object. Files left by one test are still there
    // for the next, so tests use different file names or remove the old file first.
    QTemporaryDir dir_;

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QVERIFY(editortest::StartEditors(dir_.path()));
        // Set once and left in place for the whole run; the tests vary the answer through
        // g_exportName alone.
        SetFileDialogRunner(AnswerExport);
    }

    void init()
    {
        Texts().clear();
        // Questions are answered No unless a test sets this to true, and resetting it here keeps
        // one test's Yes from reaching the next.
        editortest::YesAnswer() = false;
        // Loading the example again undoes changes that the previous test made to arcs and
        // commodities. ResetUnits has to follow, because it looks up Steel and Coke in the loaded
        // model.
        QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/example.sym"}), 1);
        ResetUnits();
    }

    // One unit is taken through its whole life in the list: added under a generated name, refused
    // several names, then renamed three times. The checks build on each other, so their order
    // matters.
    void addTakesTheFirstFreeNameAndRenamesFollowTheRules()
    {
        WithNames([](UOMNameListDialogImpl* d) {
            UOMNameListModel* m = d->listModel();
            // The row of the default unit is listed but cannot be selected, which keeps it out of
            // reach of the buttons that act on the selection.
            QVERIFY(!(m->flags(m->index(m->defaultRow())) & Qt::ItemIsSelectable));
            QTest::mouseClick(d->addButton(), Qt::LeftButton);
            // UOM_1 and UOM_3 are held, so the first free number is 2. The new unit is appended as
            // the last row, not sorted in between them.
            QCOMPARE(m->data(m->index(m->rowCount() - 1), Qt::DisplayRole).toString(), QStringLiteral("UOM_2"));
            QCOMPARE(d->view()->currentIndex().row(), m->rowCount() - 1);
            QVERIFY(!UOMManager::instance()->findUomName("UOM_2").empty());
            // This index is used through all the renames below, which works because a rename
            // leaves the unit in its row.
            const QModelIndex row = m->index(RowOf(d, QStringLiteral("UOM_2")));
            QVERIFY(!m->setData(row, QStringLiteral("pallet"), Qt::EditRole));  // another unit, by case
            // The default unit's name counts as taken, just like that of an ordinary unit.
            QVERIFY(!m->setData(row, QStringLiteral("Default_UOM"), Qt::EditRole));
            // Names are trimmed before they are judged, so blanks alone amount to an empty name
            // and are refused, while "  Box " is accepted as "Box".
            QVERIFY(!m->setData(row, QStringLiteral("   "), Qt::EditRole));
            QVERIFY(m->setData(row, QStringLiteral("  Box "), Qt::EditRole));
            QCOMPARE(m->data(row, Qt::DisplayRole).toString(), QStringLiteral("Box"));
            QVERIFY(m->setData(row, QStringLiteral("BOX"), Qt::EditRole));  // its own name in new case
            // A double quote is kept as the single quote the model file writes for it.
            QVERIFY(m->setData(row, QStringLiteral("Bo\"x"), Qt::EditRole));
            QCOMPARE(m->data(row, Qt::DisplayRole).toString(), QStringLiteral("Bo'x"));
            const QModelIndex other = m->index(RowOf(d, QStringLiteral("UOM_1")));
            // The clash is tested against the stored name, in which the double quote has already
            // become a single one: "bo'x" equals "Bo'x" but for case.
            QVERIFY(!m->setData(other, QStringLiteral("bo'x"), Qt::EditRole));
            // A refused edit leaves the old name in place.
            QCOMPARE(m->data(other, Qt::DisplayRole).toString(), QStringLiteral("UOM_1"));
            // Two rows selected: no delete.
            d->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
            // Extended selection has been switched on just above, since the delete button's answer
            // to two selected rows can be seen only if the view lets two be selected.
            Select(d, QStringLiteral("UOM_1"));
            QVERIFY(d->deleteButton()->isEnabled());
            // The plain Select flag adds UOM_3 to the selection and keeps UOM_1, unlike the
            // helper, which would clear it.
            d->view()->selectionModel()->select(m->index(RowOf(d, QStringLiteral("UOM_3"))), QItemSelectionModel::Select);
            QVERIFY(!d->deleteButton()->isEnabled());
        });
    }

    // A generated name that a unit holds but for case is taken: the model file reads unit names
    // without regard to case, so UOM_1 beside uom_1 would come back from a save as one unit.
    void addSkipsANameHeldButForCase()
    {
        WithNames([](UOMNameListDialogImpl* d) {
            UOMNameListModel* m = d->listModel();
            // After this rename no unit is spelled UOM_1, yet number 1 must still count as taken.
            // The two adds below therefore give 2 and then 4, because UOM_3 holds number 3.
            QVERIFY(m->setData(m->index(RowOf(d, QStringLiteral("UOM_1"))), QStringLiteral("uom_1"), Qt::EditRole));
            QTest::mouseClick(d->addButton(), Qt::LeftButton);
            QCOMPARE(m->data(m->index(m->rowCount() - 1), Qt::DisplayRole).toString(), QStringLiteral("UOM_2"));
            QTest::mouseClick(d->addButton(), Qt::LeftButton);
            QCOMPARE(m->data(m->index(m->rowCount() - 1), Qt::DisplayRole).toString(), QStringLiteral("UOM_4"));
        });
        // The rename moved uom_1 behind UOM_3, although it was added before it, and the new units
        // follow at the end. The extra parentheses keep the commas inside the braces from
        // splitting the macro's arguments.
        QCOMPARE(UOMManager::instance()->uomNames(true),
                 (std::vector<std::string>{"Default_UOM", "Case", "Each", "Pallet", "UOM_3", "uom_1", "UOM_2", "UOM_4"}));
    }

    void planningUnitIsNotDeleted()
    {
        WithNames([](UOMNameListDialogImpl* d) {
            Select(d, QStringLiteral("Case"));
            // The question is answered No, so no list of commodities should open and no body is
            // prepared for one.
            NextDialogBody() = nullptr;
            QTest::mouseClick(d->deleteButton(), Qt::LeftButton);
            QVERIFY(RowOf(d, QStringLiteral("Case")) >= 0);
        });
        // The whole list is compared, so the test also proves that nothing else was said after the
        // question.
        QCOMPARE(Texts(), QStringList{QStringLiteral(
                              "You cannot delete unit of measure Case from the model, because it is the planning unit of "
                              "measure for at least one commodity. Do you want to view the list of associated commodities?")});
        QVERIFY(!UOMManager::instance()->findUomName("Case").empty());
    }

    void unusedUnitIsDeletedOnYes()
    {
        WithNames([](UOMNameListDialogImpl* d) {
            Select(d, QStringLiteral("UOM_1"));
            QTest::mouseClick(d->deleteButton(), Qt::LeftButton);  // answered No
            QVERIFY(RowOf(d, QStringLiteral("UOM_1")) >= 0);
            // The same click as before, now answered Yes. The selection has to have survived the
            // refused delete, because the row is not selected again.
            editortest::YesAnswer() = true;
            QTest::mouseClick(d->deleteButton(), Qt::LeftButton);
            QCOMPARE(RowOf(d, QStringLiteral("UOM_1")), -1);
        });
        QVERIFY(UOMManager::instance()->findUomName("UOM_1").empty());
    }

    void usageListAndItsCsv()
    {
        // The .txt ending is deliberate: the export has to replace it, giving report.csv and
        // neither report.txt nor report.txt.csv.
        g_exportName = dir_.path() + QStringLiteral("/report.txt");
        // Without this, a file from an earlier export could bring up a replace question and spoil
        // the comparison of the messages.
        QFile::remove(dir_.path() + QStringLiteral("/report.csv"));
        WithNames([](UOMNameListDialogImpl* d) {
            Select(d, QStringLiteral("Each"));
            // The body is set before the click that opens the dialog, because it runs during that
            // click. The click returns once the dialog has closed.
            NextDialogBody() = [](QDialog* dialog) {
                auto* usage = qobject_cast<UOMUsageDialogImpl*>(dialog);
                QVERIFY(usage);
                QCOMPARE(usage->numberLabel()->text(), QStringLiteral("Number of commodities using Each: 2"));
                QTableWidget* t = usage->table();
                QCOMPARE(t->rowCount(), 2);
                QCOMPARE(t->item(0, 0)->text(), QStringLiteral("Coke"));
                // Column 2 tells whether the unit is the commodity's planning unit, and column 3
                // holds the conversion to it. Coke plans in Each and so has nothing to convert:
                // its cell has no item at all, and the CSV writes an empty quoted field for it.
                QCOMPARE(t->item(0, 2)->text(), QStringLiteral("Yes"));
                QVERIFY(!t->item(0, 3));
                QCOMPARE(t->item(1, 0)->text(), QStringLiteral("Steel"));
                // The usage list puts the planning unit on the left, whereas the definition dialog
                // shows the same ratio as "12 Each = 1 Case".
                QCOMPARE(t->item(1, 3)->text(), QStringLiteral("1 Case = 12 Each"));
                QVERIFY(usage->exportButton()->isEnabled());
                QTest::mouseClick(usage->exportButton(), Qt::LeftButton);
            };
            QTest::mouseClick(d->associationsButton(), Qt::LeftButton);
        });
        QFile csv(dir_.path() + QStringLiteral("/report.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        // The file has no heading line, and each row ends in a newline. The rows keep the table's
        // order, with name, planning flag and conversion each in quotes.
        QCOMPARE(csv.readAll(), QByteArray("\"Coke\",\"Yes\",\"\"\n\"Steel\",\"No\",\"1 Case = 12 Each\"\n"));
        QVERIFY(!QFile::exists(dir_.path() + QStringLiteral("/report.txt")));
        QCOMPARE(Texts(), QStringList{QStringLiteral("Export is completed.")});
    }

    void exportToAnUnwritablePlaceSaysSo()
    {
        // The folder "missing" is not created by any test, so opening the file fails before
        // anything is written.
        g_exportName = dir_.path() + QStringLiteral("/missing/report");
        WithNames([](UOMNameListDialogImpl* d) {
            Select(d, QStringLiteral("Each"));
            NextDialogBody() = [](QDialog* dialog) {
                QTest::mouseClick(qobject_cast<UOMUsageDialogImpl*>(dialog)->exportButton(), Qt::LeftButton);
            };
            QTest::mouseClick(d->associationsButton(), Qt::LeftButton);
        });
        // Exactly one message: the failure is not followed by the news that the export is
        // completed.
        QCOMPARE(Texts().size(), 1);
        QVERIFY(Texts().first().startsWith(QStringLiteral("Failed to open ")));
    }

    // A full disk: the reason is named and no success is told (the file there is a link to /dev/full,
    // replaced after the question, so the export writes into the device).
    void exportToAFullDiskSaysWhy()
    {
        // Opening /dev/full succeeds and writing to it fails for lack of space, so this reaches
        // the failure after a successful open, which the missing folder cannot. Systems without
        // the device skip the test.
        if (!QFile::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full");
        const QString target = dir_.path() + QStringLiteral("/full.csv");
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), target));
        g_exportName = dir_.path() + QStringLiteral("/full");
        // The link already exists under the export name, so the export asks whether to replace it
        // and needs a Yes to go on.
        editortest::YesAnswer() = true;
        WithNames([](UOMNameListDialogImpl* d) {
            Select(d, QStringLiteral("Each"));
            NextDialogBody() = [](QDialog* dialog) {
                QTest::mouseClick(qobject_cast<UOMUsageDialogImpl*>(dialog)->exportButton(), Qt::LeftButton);
            };
            QTest::mouseClick(d->associationsButton(), Qt::LeftButton);
        });
        QCOMPARE(Texts().size(), 2);  // the replace question, then the failure
        QCOMPARE(Texts().last(), QStringLiteral("Failed to write %1: No space left on device.").arg(target));
        // The link is still a link, so the export wrote through it and did not put a new file in
        // its place.
        QVERIFY(QFileInfo(target).isSymLink());
    }

    void newPlanningUnitRescalesTheAlternatives()
    {
        const QString saved = dir_.path() + QStringLiteral("/units.sym");
        guitest::RunGui([](QORBQtMainWindow* w) {
            // Two dialogs are nested here. This body runs in the commodity list and prepares the
            // next one, for the unit dialog, before clicking the button that opens it.
            NextDialogBody() = [](QDialog* dialog) {
                auto* list = qobject_cast<CommodityUIDialog*>(dialog);
                QVERIFY(list);
                // The buttons are indexed by table row, so Steel's row is found by its text
                // instead of being assumed.
                int steel = -1;
                for (int r = 0; r < list->tableModel()->rowCount(); ++r)
                    if (list->cellText(r, 0) == QLatin1String("Steel"))
                        steel = r;
                QVERIFY(steel >= 0);
                QPushButton* button = list->unitButtons()[static_cast<size_t>(steel)];
                QCOMPARE(button->text(), QStringLiteral("Edit..."));
                NextDialogBody() = [](QDialog* dialog) {
                    auto* d = qobject_cast<UOMDefinitionDialogImpl*>(dialog);
                    QVERIFY(d);
                    QCOMPARE(d->windowTitle(), QStringLiteral("Units of Measure for Commodity: Steel"));
                    QCOMPARE(d->altList()->count(), 2);
                    QCOMPARE(d->altList()->item(0)->text(), QStringLiteral("12 Each = 1 Case"));
                    editortest::YesAnswer() = true;
                    const int each = d->planningBox()->findText(QStringLiteral("Each"));
                    d->planningBox()->setCurrentIndex(each);
                    // QComboBox emits textActivated for a user's choice and not for
                    // setCurrentIndex, so the signal is sent by hand. Without it the dialog would
                    // not hear of the new planning unit.
                    emit d->planningBox()->textActivated(QStringLiteral("Each"));
                    QStringList texts;
                    for (int i = 0; i < d->altList()->count(); ++i)
                        texts << d->altList()->item(i)->text();
                    // Each leaves the list as the planning unit and Case enters it as an
                    // alternative. Pallet is converted through Case: 1 Pallet = 40 Case, and 40 x
                    // 12 = 480 Each.
                    QCOMPARE(texts, (QStringList{"1 Case = 12 Each", "1 Pallet = 480 Each"}));
                    QTest::mouseClick(d->okButton(), Qt::LeftButton);
                };
                QTest::mouseClick(button, Qt::LeftButton);
                QCOMPARE(button->text(), QStringLiteral("Edit..."));
            };
            QVERIFY(editortest::Trigger(w, "Tools", "Commodities..."));
        });
        QCOMPARE(UOMManager::instance()->baseUom(FindCommodity("Steel", nullptr)), std::string("Each"));
        QCOMPARE(guitest::Run(script::kSymSave, {"symsave", saved.toUtf8().constData()}), 1);
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList unitLines;
        // Only Steel's unit lines are kept, and simplified() reduces each run of blanks to one, so
        // the texts searched for below do not depend on the file's spacing.
        for (const QByteArray& line : file.readAll().split('\n'))
            if (line.startsWith("addUomToCommodity") && line.contains("\"Steel\""))
                unitLines << QString::fromUtf8(line.simplified());
        // Two lines for three units: Case and Pallet are written as alternatives, and Each, the
        // planning unit, has no line of this kind.
        QCOMPARE(unitLines.size(), 2);
        QVERIFY2(unitLines[0].contains(QStringLiteral("<uom> \"Case\" <uomFactor> 1 <planningFactor> 12")),
                 qPrintable(unitLines[0]));
        QVERIFY2(unitLines[1].contains(QStringLiteral("<uom> \"Pallet\" <uomFactor> 1 <planningFactor> 480")),
                 qPrintable(unitLines[1]));
    }

    void deletedAlternativeStaysOnCancel()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            // The dialog is built directly and its buttons are clicked without showing it from the
            // menu, so its working copy can be looked at between steps.
            UOMDefinitionDialogImpl d(w);
            d.setCommodity(QStringLiteral("Steel"), QString());
            // Row 0 is Each, the first alternative listed for Steel.
            d.altList()->setCurrentRow(0);
            QVERIFY(d.deleteButton()->isEnabled());
            editortest::YesAnswer() = true;
            QTest::mouseClick(d.deleteButton(), Qt::LeftButton);
            QCOMPARE(d.altList()->count(), 1);
            QTest::mouseClick(d.cancelButton(), Qt::LeftButton);
        });
        Commodity* steel = FindCommodity("Steel", nullptr);
        QVERIFY(UOMManager::instance()->conversionTable(steel)->lists("Each"));
        // The manager also keeps the users of each unit. This checks that the cancelled delete
        // left that record alone as well as the conversion table.
        const std::vector<UomUsage>* users = UOMManager::instance()->usages("Each");
        QVERIFY(users);
        QVERIFY(std::find(users->begin(), users->end(), UomUsage{"Steel", ""}) != users->end());
    }

    // Edits in the dialog work on its own copy of the table: Cancel leaves the model unmarked and its
    // table as it was; OK takes them and marks the model modified.
    void editsMarkTheModelOnlyOnOk_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("Cancel") << false;
        QTest::newRow("OK") << true;
    }

    void editsMarkTheModelOnlyOnOk()
    {
        QFETCH(bool, ok);
        // Starts as the opposite of the expected value, so the test fails if the lambda returns
        // before it reads the real mark.
        bool marked = !ok;
        guitest::RunGui([ok, &marked](QORBQtMainWindow* w) {
            // Cleared first, so a mark seen at the end can come only from the dialog.
            SetDocumentModified(false);
            UOMDefinitionDialogImpl d(w);
            d.setCommodity(QStringLiteral("Steel"), QString());
            editortest::YesAnswer() = true;
            d.planningBox()->setCurrentIndex(d.planningBox()->findText(QStringLiteral("Each")));
            emit d.planningBox()->textActivated(QStringLiteral("Each"));
            // After the change to Each, row 0 is "1 Case = 12 Each", so the old planning unit is
            // deleted here. With the add below, the visit covers all three kinds of edit.
            d.altList()->setCurrentRow(0);
            QTest::mouseClick(d.deleteButton(), Qt::LeftButton);
            NextDialogBody() = [](QDialog* dialog) {
                auto* f = qobject_cast<AltUOMFactorDialogImpl*>(dialog);
                QVERIFY(f);
                f->unitBox()->setCurrentText(QStringLiteral("UOM_1"));
                f->leftField()->setText(QStringLiteral("2"));
                f->rightField()->setText(QStringLiteral("3"));
                QTest::mouseClick(f->okButton(), Qt::LeftButton);
            };
            QTest::mouseClick(d.addButton(), Qt::LeftButton);
            QVERIFY(d.workingTable()->lists("UOM_1"));
            // The new unit is already in the working table while the document is still unmarked,
            // which shows that the edits have stayed in the dialog's copy.
            QVERIFY(!IsDocumentModified());
            QTest::mouseClick(ok ? d.okButton() : d.cancelButton(), Qt::LeftButton);
            marked = IsDocumentModified();  // before the run's end clears the mark
        });
        QCOMPARE(marked, ok);
        const UOMConversionTable* table = UOMManager::instance()->conversionTable(FindCommodity("Steel", nullptr));
        QCOMPARE(table->baseUom(), std::string(ok ? "Each" : "Case"));
        QCOMPARE(table->lists("UOM_1"), ok);
    }

    // A new planning unit and an alternative deleted in one visit: what was measured in the deleted
    // unit is counted in the new planning unit and takes it; the rest keeps its unit and amount.
    void deletedUnitGoesToTheNewPlanningUnit_data()
    {
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<QString>("furnaceUnit");  // the furnace's arc: 2 Pallet (80 Case) before
        QTest::addColumn<double>("furnaceMax");
        QTest::addColumn<QString>("depotUnit");  // the depot's arc: 10 Case before
        QTest::addColumn<double>("depotMax");
        // Pallet is deleted: 2 Pallet = 80 Case = 80 x 12 = 960 Each. The depot's arc is measured
        // in Case, which remains as an alternative, so it stays at 10 Case.
        QTest::newRow("an alternative") << "Pallet" << "Each" << 960.0 << "Case" << 10.0;
        // Case is deleted: the depot's 10 Case become 10 x 12 = 120 Each, while the furnace's arc
        // keeps its 2 Pallet.
        QTest::newRow("the old planning unit") << "Case" << "Pallet" << 2.0 << "Each" << 120.0;
    }

    void deletedUnitGoesToTheNewPlanningUnit()
    {
        QFETCH(QString, deleted);
        editortest::YesAnswer() = true;
        Root* root = CurrentModelRoot();
        Commodity* steel = FindCommodity("Steel", nullptr);
        Node* depot = FindNodeByName(root->topGraph, "Depot", nullptr);
        Arc* furnaceArc = FindArc(FindNodeByName(root->topGraph, "Blast Furnace", nullptr), depot, steel);
        Arc* depotArc = FindArc(depot, FindNodeByName(root->topGraph, "Customer", nullptr), steel);
        QVERIFY(furnaceArc && depotArc);
        // The units and amounts are written straight into the arc records before the dialog opens,
        // so the starting quantities are known and do not depend on the example model.
        LSSetString(&furnaceArc->uom, "Pallet");
        reinterpret_cast<ArcBkt*>(furnaceArc->firstBucket)->max = 2;
        LSSetString(&depotArc->uom, "Case");
        reinterpret_cast<ArcBkt*>(depotArc->firstBucket)->max = 10;
        guitest::RunGui([&deleted](QORBQtMainWindow* w) {
            UOMDefinitionDialogImpl d(w);
            d.setCommodity(QStringLiteral("Steel"), QString());
            d.planningBox()->setCurrentIndex(d.planningBox()->findText(QStringLiteral("Each")));
            emit d.planningBox()->textActivated(QStringLiteral("Each"));
            const QList<QListWidgetItem*> items =
                d.altList()->findItems(QStringLiteral("1 %1 =").arg(deleted), Qt::MatchStartsWith);
            QCOMPARE(items.size(), 1);
            d.altList()->setCurrentItem(items.first());
            QTest::mouseClick(d.deleteButton(), Qt::LeftButton);
            QCOMPARE(d.altList()->count(), 1);
            QTest::mouseClick(d.okButton(), Qt::LeftButton);
        });
        QCOMPARE(UOMManager::instance()->baseUom(steel), std::string("Each"));
        QFETCH(QString, furnaceUnit);
        QFETCH(double, furnaceMax);
        QFETCH(QString, depotUnit);
        QFETCH(double, depotMax);
        // The pointers taken before the dialog are read again here: OK changes the unit and amount
        // in the existing arc records.
        QCOMPARE(QString::fromUtf8(furnaceArc->uom), furnaceUnit);
        QCOMPARE(reinterpret_cast<ArcBkt*>(furnaceArc->firstBucket)->max, furnaceMax);
        QCOMPARE(QString::fromUtf8(depotArc->uom), depotUnit);
        QCOMPARE(reinterpret_cast<ArcBkt*>(depotArc->firstBucket)->max, depotMax);
    }

    // Edit and OK with the fields as shown (rounded to 6 digits) keep the factors exactly: the
    // quantities in that unit are not rescaled by the rounding. A changed field is read as typed.
    void unchangedFactorsKeepTheirValue_data()
    {
        QTest::addColumn<QString>("typedRight");  // empty: left as shown
        QTest::addColumn<double>("right");
        QTest::addColumn<double>("max");          // the furnace's arc, 2 Pallet before
        // Had the rounded text been read back, the factor would be 1234570 and the arc would hold
        // about 1.999995 Pallet instead of 2, a difference QCOMPARE notices.
        QTest::newRow("left as shown") << QString() << 1234567.0 << 2.0;
        // The arc holds 2 x 1234567 = 2469134 Case. With 1 Pallet now worth 2469134 Case, the same
        // quantity is 1 Pallet.
        QTest::newRow("typed") << QStringLiteral("2469134") << 2469134.0 << 1.0;
    }

    void unchangedFactorsKeepTheirValue()
    {
        QFETCH(QString, typedRight);
        Root* root = CurrentModelRoot();
        Commodity* steel = FindCommodity("Steel", nullptr);
        // A copy is changed and handed back to the manager, so Each and the planning unit Case
        // stay as ResetUnits set them.
        UOMConversionTable table = *UOMManager::instance()->conversionTable(steel);
        table.setFactors("Pallet", 1, 1234567);
        UOMManager::instance()->setCommodityConversions(steel, table);
        Node* depot = FindNodeByName(root->topGraph, "Depot", nullptr);
        Arc* furnaceArc = FindArc(FindNodeByName(root->topGraph, "Blast Furnace", nullptr), depot, steel);
        QVERIFY(furnaceArc);
        LSSetString(&furnaceArc->uom, "Pallet");
        reinterpret_cast<ArcBkt*>(furnaceArc->firstBucket)->max = 2;
        guitest::RunGui([&typedRight](QORBQtMainWindow* w) {
            UOMDefinitionDialogImpl d(w);
            d.setCommodity(QStringLiteral("Steel"), QString());
            const QList<QListWidgetItem*> items = d.altList()->findItems(QStringLiteral("1 Pallet ="), Qt::MatchStartsWith);
            QCOMPARE(items.size(), 1);
            // Six significant digits are shown, so 1234567 appears as 1.23457e+06 and the text no
            // longer carries the exact factor.
            QCOMPARE(items.first()->text(), QStringLiteral("1 Pallet = 1.23457e+06 Case"));
            d.altList()->setCurrentItem(items.first());
            NextDialogBody() = [&typedRight](QDialog* dialog) {
                auto* f = qobject_cast<AltUOMFactorDialogImpl*>(dialog);
                QVERIFY(f);
                QCOMPARE(f->rightField()->text(), QStringLiteral("1.23457e+06"));
                if (!typedRight.isEmpty()) {
                    f->rightField()->clear();
                    // The field is cleared and typed into key by key, as a user would do it, so
                    // the dialog sees a real edit and takes the new number.
                    QTest::keyClicks(f->rightField(), typedRight);
                }
                QTest::mouseClick(f->okButton(), Qt::LeftButton);
            };
            QTest::mouseClick(d.editButton(), Qt::LeftButton);
            QTest::mouseClick(d.okButton(), Qt::LeftButton);
        });
        double storedLeft = 0, storedRight = 0;
        QVERIFY(UOMManager::instance()->conversionTable(steel)->factors("Pallet", storedLeft, storedRight));
        QCOMPARE(storedLeft, 1.0);
        QFETCH(double, right);
        QCOMPARE(storedRight, right);
        QFETCH(double, max);
        QCOMPARE(reinterpret_cast<ArcBkt*>(furnaceArc->firstBucket)->max, max);
    }

    void factorDialogNeedsTwoNumbers()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            UOMDefinitionDialogImpl d(w);
            d.setCommodity(QStringLiteral("Steel"), QString());
            QVERIFY(d.addButton()->isEnabled());
            NextDialogBody() = [](QDialog* dialog) {
                auto* f = qobject_cast<AltUOMFactorDialogImpl*>(dialog);
                QVERIFY(f);
                // Case is missing because it is the planning unit. Units that are already
                // alternatives are still offered.
                QCOMPARE(f->unitBox()->count(), 4);  // Each, Pallet, UOM_1, UOM_3
                f->leftField()->setText(QStringLiteral("0"));
                QVERIFY(!f->okButton()->isEnabled());
                f->leftField()->setText(QStringLiteral("0.5"));
                f->rightField()->setText(QStringLiteral("2"));
                QVERIFY(f->okButton()->isEnabled());
                // Typed texts the field lets through that are no number, or no finite one, count as 0.
                for (const QString& typed : {QString(320, QLatin1Char('9')), QStringLiteral("+inf"),
                                             QStringLiteral("nan"), QStringLiteral("abc"), QString()}) {
                    // Key clicks pass through the field's own input check, which setText would
                    // bypass. The 320 nines exceed the largest double, about 1.8e308, and so do
                    // not give a finite number.
                    f->rightField()->clear();
                    QTest::keyClicks(f->rightField(), typed);
                    QVERIFY2(!f->okButton()->isEnabled(), qPrintable(f->rightField()->text().left(20)));
                    f->rightField()->clear();
                    // The right field gets a valid number again before the left one is tried, so
                    // that a disabled OK button can be blamed on one field alone.
                    f->rightField()->setText(QStringLiteral("2"));
                    f->leftField()->clear();
                    QTest::keyClicks(f->leftField(), typed);
                    QVERIFY2(!f->okButton()->isEnabled(), qPrintable(f->leftField()->text().left(20)));
                    f->leftField()->setText(QStringLiteral("0.5"));
                }
                QVERIFY(f->okButton()->isEnabled());
                f->unitBox()->setCurrentText(QStringLiteral("UOM_1"));
                QTest::mouseClick(f->okButton(), Qt::LeftButton);
            };
            QTest::mouseClick(d.addButton(), Qt::LeftButton);
            // UOM_1 is new to Steel, so the list grows from two to three. Choosing Each or Pallet
            // would not have shown that an entry was added.
            QCOMPARE(d.altList()->count(), 3);
            QVERIFY(d.workingTable()->lists("UOM_1"));
            double left = 0, right = 0;
            QVERIFY(d.workingTable()->factors("UOM_1", left, right));
            // The factors are stored as typed, 0.5 and 2, and are not reduced to 1 and 4.
            QCOMPARE(left, 0.5);
            QCOMPARE(right, 2.0);
        });
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its generated moc code has to be included
// here, after the class, for the slots to be found and run.
TAV_QTEST_GROUP_MAIN(UomTest)
#include "uom_test.moc"
