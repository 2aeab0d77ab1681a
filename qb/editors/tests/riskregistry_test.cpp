// The risk registry opened from Tools > Risk Registry...: generated names, the reserved and duplicate
// names, renames carried into nodes and arcs with their risk adjusted costs by OK, Cancel, and the
// look-up of a strategy's users in the set browser.
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>

#include "console/graphmode.h"
#include "dataeditor/cellvalues.h"
#include "editors/editors.h"
#include "editors/riskregistry.h"
#include "editors/tests/commodityeditors_test_support.h"
#include "kernel/costtotals.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "kernel/risk.h"
#include "kernel/risklist.h"
#include "kernel/sets.h"
#include "kernel/setwindows.h"

using editortest::NextDialogBody;
using editortest::Texts;

namespace {

Node* RiskNodeNamed(const char* name)
{
    return FindNodeByName(CurrentModelRoot()->topGraph, name, nullptr);
}

// "No Risk" and Risk_1 (x2 + 3), used by Ore Mine and its arc.
void ResetStrategies()
{
    RiskListData* list = RiskListData::instance();
    list->clear();
    list->addRow({"No Risk", "No Risk", "No Risk", 1.0, 0.0});
    list->addRow({"Risk_1", "Risk_1", "", 2.0, 3.0});
    list->apply();
    Node* mine = RiskNodeNamed("Ore Mine");
    LSSetString(&mine->riskStrategy, "Risk_1");
    LSSetString(&mine->outFirst->riskStrategy, "Risk_1");
    UpdateAllRiskAdjustedCosts();
}

void WithRegistry(const std::function<void(RiskListDialogImpl*)>& body)
{
    editortest::RunFromMenu<RiskListDialogImpl>("Tools", "Risk Registry...", [&body](RiskListDialogImpl* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Risk Registry"));
        QAbstractItemModelTester tester(d->tableModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        body(d);
    });
}

Set* g_browsed = nullptr;
void Browse(Set* set)
{
    g_browsed = set;
}

} // namespace

class RiskRegistryTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QVERIFY(editortest::StartEditors(dir_.path()));
        SetWindowHooks().openSetBrowser = Browse;
    }

    void init()
    {
        Texts().clear();
        g_browsed = nullptr;
        SetWindowHooks().riskAssociationBrowsing = false;
        ResetStrategies();
    }

    void addsGetFreeNamesAndDefaults()
    {
        WithRegistry([](RiskListDialogImpl* d) {
            RiskTableModel* m = d->tableModel();
            QCOMPARE(m->rowCount(), 2);
            QVERIFY(!(m->flags(m->index(0, 0)) & Qt::ItemIsEditable));
            for (int i = 0; i < 3; ++i)
                QTest::mouseClick(d->addButton(), Qt::LeftButton);
            QCOMPARE(m->rowCount(), 5);
            QCOMPARE(m->data(m->index(2, 0), Qt::DisplayRole).toString(), QStringLiteral("Risk_2"));
            QCOMPARE(m->data(m->index(3, 0), Qt::DisplayRole).toString(), QStringLiteral("Risk_3"));
            QCOMPARE(m->data(m->index(4, 0), Qt::DisplayRole).toString(), QStringLiteral("Risk_4"));
            QCOMPARE(m->data(m->index(4, 1), Qt::DisplayRole).toString(), QString());
            QCOMPARE(m->data(m->index(4, 2), Qt::DisplayRole).toDouble(), 1.0);
            QCOMPARE(m->data(m->index(4, 3), Qt::DisplayRole).toDouble(), 0.0);
            // A name another row still holds as the model's name is skipped too.
            QVERIFY(m->setData(m->index(1, 0), QStringLiteral("R"), Qt::EditRole));
            QVERIFY(m->removeRows(2, 3));
            QTest::mouseClick(d->addButton(), Qt::LeftButton);
            QCOMPARE(m->data(m->index(2, 0), Qt::DisplayRole).toString(), QStringLiteral("Risk_2"));
        });
    }

    void reservedAndDuplicateNamesAreRefused()
    {
        WithRegistry([](RiskListDialogImpl* d) {
            RiskTableModel* m = d->tableModel();
            QTest::mouseClick(d->addButton(), Qt::LeftButton);
            QVERIFY(!m->setData(m->index(2, 0), QStringLiteral("No Risk"), Qt::EditRole));
            QVERIFY(!m->setData(m->index(2, 0), QStringLiteral("Risk_1"), Qt::EditRole));
            QVERIFY(m->setData(m->index(2, 0), QStringLiteral("no risk"), Qt::EditRole));
            QVERIFY(!m->setData(m->index(2, 2), QStringLiteral("-1"), Qt::EditRole));
            QVERIFY(m->setData(m->index(2, 2), QStringLiteral("0"), Qt::EditRole));
        });
        QCOMPARE(Texts(), (QStringList{QStringLiteral("The risk strategy name 'No Risk' is reserved."),
                                       QStringLiteral("Risk names must be unique. A duplicate name \"Risk_1\" was found.")}));
    }

    void okRenamesUsersAndRecostsThem()
    {
        WithRegistry([](RiskListDialogImpl* d) {
            RiskTableModel* m = d->tableModel();
            QVERIFY(m->setData(m->index(1, 0), QStringLiteral("R"), Qt::EditRole));
            QVERIFY(m->setData(m->index(1, 2), QStringLiteral("4"), Qt::EditRole));
            QTest::mouseClick(d->okButton(), Qt::LeftButton);
            QVERIFY(!d->isVisible());
        });
        Node* mine = RiskNodeNamed("Ore Mine");
        QCOMPARE(std::string(mine->riskStrategy), std::string("R"));
        QCOMPARE(std::string(mine->outFirst->riskStrategy), std::string("R"));
        RiskStrategy* strategy = FindRiskStrategy("R");
        QVERIFY(strategy);
        QCOMPARE(strategy->riskMultiple, 4.0);
        QVERIFY(!FindRiskStrategy("Risk_1"));
        QCOMPARE(RiskListData::instance()->rowCount(), size_t(2));
        // Recosted with the renamed strategy: 4 x Cost + 3.
        auto* supply = reinterpret_cast<SupplyBkt*>(mine->firstBucket);
        QCOMPARE(supply->riskCost, 4.0 * supply->cost + 3.0);
        auto* arc = reinterpret_cast<ArcBkt*>(mine->outFirst->firstBucket);
        QCOMPARE(arc->riskCost, 4.0 * arc->cost + 3.0);
    }

    // With the totals reported by risk adjusted costs, OK's new multiple reaches Real and Total Cost
    // at once; reported by plain costs, the totals stay as they are.
    void okRecomputesTotalsReportedByRiskAdjustedCosts()
    {
        Root* root = CurrentModelRoot();
        const int32_t reportBy = root->solve.reportBy;
        Node* mine = RiskNodeNamed("Ore Mine");
        int buckets = 0;
        for (auto* b = reinterpret_cast<SupplyBkt*>(mine->firstBucket); b;
             b = reinterpret_cast<SupplyBkt*>(b->base.base.base.next), ++buckets) {
            b->used = 4.0;
            b->cost = 2.5;
            b->storage = 0.0;
        }
        for (auto* b = reinterpret_cast<ArcBkt*>(mine->outFirst->firstBucket); b;
             b = reinterpret_cast<ArcBkt*>(b->base.base.base.next)) {
            b->flow = 10.0;
            b->cost = 1.5;
        }
        QVERIFY(buckets > 0);
        UpdateAllRiskAdjustedCosts();
        for (int32_t by : {0, 1}) {
            ResetStrategies();
            root->solve.reportBy = by;
            RecomputeModelCosts();
            const double real = root->realCost;
            WithRegistry([](RiskListDialogImpl* d) {
                QVERIFY(d->tableModel()->setData(d->tableModel()->index(1, 2), QStringLiteral("4"), Qt::EditRole));
                QTest::mouseClick(d->okButton(), Qt::LeftButton);
            });
            // Multiple 2 -> 4 over Used: 4 x Cost 2.5 and Flow 10 x Cost 1.5 in every period.
            const double expected = by == 1 ? real + buckets * 2.0 * (4.0 * 2.5 + 10.0 * 1.5) : real;
            QCOMPARE(root->realCost, expected);
            QCOMPARE(root->totalCost, root->realCost + root->penaltyCost);
        }
        root->solve.reportBy = reportBy;
    }

    // Names typed into the table: the model file keeps names trimmed, so the blanks around a name go
    // at once, a name of blanks is refused, and a name that is another's with blanks is a duplicate.
    // What OK stores comes back from the saved file as it was.
    void typedNamesAreTrimmedAndSurviveTheSave()
    {
        const QString saved = dir_.path() + QStringLiteral("/typed-names.sym");
        WithRegistry([](RiskListDialogImpl* d) {
            RiskTableModel* m = d->tableModel();
            QTest::mouseClick(d->addButton(), Qt::LeftButton);
            QTest::mouseClick(d->addButton(), Qt::LeftButton);
            const auto type = [d](int row, int column, const QString& text) {
                editortest::TypeIntoCell(d->table(), d->tableModel()->index(row, column), text);
            };
            const struct {
                int row;
                const char* typed;
                const char* shown;
            } cases[] = {
                {2, "   ", "Risk_2"},          // blanks only: refused
                {2, "  Care'ful  ", "Care'ful"}, // trimmed
                {3, "Risk_1 ", "Risk_3"},        // another's name with a blank: a duplicate
                {3, " No Risk", "Risk_3"},       // the reserved name with a blank
                {3, "Care\"ful", "Risk_3"},      // a double quote is saved as a single one
                {3, " Bold\"", "Bold'"},
            };
            for (const auto& c : cases) {
                type(c.row, 0, QString::fromUtf8(c.typed));
                QCOMPARE(m->data(m->index(c.row, 0), Qt::DisplayRole).toString(), QString::fromUtf8(c.shown));
            }
            type(3, 2, QStringLiteral("2.5"));
            QTest::mouseClick(d->okButton(), Qt::LeftButton);
        });
        QCOMPARE(Texts(), (QStringList{QStringLiteral("Risk names must be unique. A duplicate name \"Risk_1\" was found."),
                                       QStringLiteral("The risk strategy name 'No Risk' is reserved."),
                                       QStringLiteral("Risk names must be unique. A duplicate name \"Care'ful\" was found.")}));
        const auto strategies = [] {
            QStringList list;
            for (RiskStrategy* s = CurrentModelRoot()->riskFirst; s;
                 s = reinterpret_cast<RiskStrategy*>(s->base.next))
                list << QStringLiteral("%1 x%2 +%3").arg(QString::fromUtf8(s->name)).arg(s->riskMultiple).arg(s->riskAddition);
            return list;
        };
        const QStringList expected{"No Risk x1 +0", "Risk_1 x2 +3", "Care'ful x1 +0", "Bold' x2.5 +0"};
        QCOMPARE(strategies(), expected);
        QCOMPARE(guitest::Run(script::kSymSave, {"symsave", saved.toUtf8().constData()}), 1);
        QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", saved.toUtf8().constData()}), 1);
        QCOMPARE(strategies(), expected);
        QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/example.sym"}), 1);
    }

    void cancelDropsTheEdits()
    {
        WithRegistry([](RiskListDialogImpl* d) {
            RiskTableModel* m = d->tableModel();
            QVERIFY(m->setData(m->index(1, 0), QStringLiteral("R"), Qt::EditRole));
            QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
        });
        QCOMPARE(std::string(RiskNodeNamed("Ore Mine")->riskStrategy), std::string("Risk_1"));
        // The next show starts again from the model.
        WithRegistry([](RiskListDialogImpl* d) {
            QCOMPARE(d->tableModel()->data(d->tableModel()->index(1, 0), Qt::DisplayRole).toString(),
                     QStringLiteral("Risk_1"));
        });
    }

    void deleteFollowsTheSelection()
    {
        WithRegistry([](RiskListDialogImpl* d) {
            QVERIFY(!d->deleteButton()->isEnabled());
            d->table()->selectRow(1);
            QVERIFY(d->deleteButton()->isEnabled());
            QVERIFY(d->showAssociatedButton()->isEnabled());
            QTest::mouseClick(d->deleteButton(), Qt::LeftButton);
            QCOMPARE(d->tableModel()->rowCount(), 1);
            d->okButton()->click();
        });
        // Nodes show "No Risk"; arcs keep the text, costed as "No Risk".
        QCOMPARE(std::string(RiskNodeNamed("Ore Mine")->riskStrategy), std::string("No Risk"));
        QCOMPARE(std::string(RiskNodeNamed("Ore Mine")->outFirst->riskStrategy), std::string("Risk_1"));
    }

    void showAssociatedFillsTheSetAndBrowsesIt()
    {
        WithRegistry([](RiskListDialogImpl* d) {
            // The look-up uses the model's name, not an edit made meanwhile.
            QVERIFY(d->tableModel()->setData(d->tableModel()->index(1, 0), QStringLiteral("Edited"), Qt::EditRole));
            d->table()->selectRow(1);
            QTest::mouseClick(d->showAssociatedButton(), Qt::LeftButton);
            QVERIFY(!d->isVisible());
        });
        QVERIFY(Texts().isEmpty());
        Set* set = FindSetByName(CurrentModelRoot(), "Risk Name: Risk_1", LinkSet);
        QVERIFY(set);
        QCOMPARE(g_browsed, set);
        QVERIFY(SetWindowHooks().riskAssociationBrowsing);
        // A link set holds the buckets of its nodes and arcs.
        QVERIFY(SetContains(set, reinterpret_cast<LoadSave*>(RiskNodeNamed("Ore Mine")->firstBucket)));
        QVERIFY(SetContains(set, reinterpret_cast<LoadSave*>(RiskNodeNamed("Ore Mine")->outFirst->firstBucket)));
        QVERIFY(!SetContains(set, reinterpret_cast<LoadSave*>(RiskNodeNamed("Depot")->firstBucket)));
        // The browser's way back shows the registry.
        QVERIFY(SetWindowHooks().showRiskRegistry);
        QVERIFY(std::string(FindRiskStrategy("Risk_1")->name) == "Risk_1");
    }

    // "Risk Name: ..." is saved with the model as its members: a look-up that fills it anew marks the
    // model modified; one that finds the members it held, or no users, leaves the mark.
    void showAssociatedMarksTheModelWhenTheSetChanged()
    {
        Root* root = CurrentModelRoot();
        const auto lookUp = [](int row) {
            bool modified = false;
            WithRegistry([&](RiskListDialogImpl* d) {
                SetModelModified(false);
                d->table()->selectRow(row);
                QTest::mouseClick(d->showAssociatedButton(), Qt::LeftButton);
                modified = IsModelModified();
            });
            return modified;
        };
        if (Set* earlier = FindSetByName(root, "Risk Name: Risk_1", LinkSet))
            DeleteSet(root, earlier);
        QVERIFY(lookUp(1));
        QVERIFY(FindSetByName(root, "Risk Name: Risk_1", LinkSet));
        QVERIFY(!lookUp(1));
        // A member taken out meanwhile comes back: the set changed.
        Set* set = FindSetByName(root, "Risk Name: Risk_1", LinkSet);
        RemoveFromSet(set, reinterpret_cast<LoadSave*>(RiskNodeNamed("Ore Mine")->firstBucket));
        QVERIFY(lookUp(1));
        WithRegistry([](RiskListDialogImpl* d) {
            QTest::mouseClick(d->addButton(), Qt::LeftButton);
            d->okButton()->click();
        });
        Texts().clear();
        QVERIFY(!lookUp(2));
        QCOMPARE(Texts(), QStringList{QStringLiteral("No associated nodes and arcs for the Risk_2 risk.")});
    }

    // The users listed are the arcs and the nodes that the strategy prices: a Promotion names a
    // strategy in its field but carries no risk adjusted cost.
    void showAssociatedListsOnlyTheNodesItPrices()
    {
        const QString imp = dir_.filePath(QStringLiteral("promotion.imp"));
        {
            QFile out(imp);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("addnode <type> \"Promotion\" <name> \"Promo\" <x> 40 <y> 40 <riskStrategy> \"Risk_1\"\n");
        }
        QCOMPARE(guitest::Run(script::kImport, {"import", imp.toUtf8().constData()}), 1);
        Node* promo = RiskNodeNamed("Promo");
        QVERIFY(promo && promo->base.base.base.classId == ClassPromotion);
        QCOMPARE(std::string(promo->riskStrategy), std::string("Risk_1"));
        WithRegistry([](RiskListDialogImpl* d) {
            d->table()->selectRow(1);
            QTest::mouseClick(d->showAssociatedButton(), Qt::LeftButton);
        });
        Set* set = FindSetByName(CurrentModelRoot(), "Risk Name: Risk_1", LinkSet);
        QVERIFY(set);
        QVERIFY(SetContains(set, reinterpret_cast<LoadSave*>(RiskNodeNamed("Ore Mine")->firstBucket)));
        QVERIFY(!SetContains(set, reinterpret_cast<LoadSave*>(promo->firstBucket)));
        QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/example.sym"}), 1);
    }

    void showAssociatedWithoutUsersSaysSo()
    {
        WithRegistry([](RiskListDialogImpl* d) {
            QTest::mouseClick(d->addButton(), Qt::LeftButton);
            d->okButton()->click();
        });
        WithRegistry([](RiskListDialogImpl* d) {
            d->table()->selectRow(2);
            QTest::mouseClick(d->showAssociatedButton(), Qt::LeftButton);
            QVERIFY(d->isVisible());
        });
        QCOMPARE(Texts(), QStringList{QStringLiteral("No associated nodes and arcs for the Risk_2 risk.")});
        QVERIFY(!g_browsed);
    }

    // A block that a user or a file named as the look-up's set keeps its set: the look-up says why it
    // lists nothing, and a save and a reload still have the block with its own data.
    void showAssociatedLeavesABlockOfTheSetsNameAlone()
    {
        const QString model = dir_.filePath(QStringLiteral("riskblock.sym"));
        const QString saved = dir_.filePath(QStringLiteral("riskblock_saved.sym"));
        {
            QFile in(QStringLiteral(TAV_TESTDATA_DIR "/example.sym"));
            QVERIFY(in.open(QIODevice::ReadOnly));
            QFile out(model);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(in.readAll());
            out.write("addnodetoset \"Risk Name: Risk_1\" \"Depot\"\n"
                      "blockset \"Risk Name: Risk_1\"\n"
                      "addnode <type> \"Block\" <name> \"Risk Name: Risk_1\" <x> 300 <y> 300 <startupCost> 77\n");
        }
        QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", model.toUtf8().constData()}), 1);
        ResetStrategies();
        WithRegistry([](RiskListDialogImpl* d) {
            d->table()->selectRow(1);
            QTest::mouseClick(d->showAssociatedButton(), Qt::LeftButton);
            QVERIFY(d->isVisible());
            d->cancelButton()->click();
        });
        QCOMPARE(Texts(), QStringList{QStringLiteral(
                              "The User set \"Risk Name: Risk_1\" cannot be made: a set of another kind has that name.")});
        QVERIFY(!g_browsed);
        QVERIFY(FindSetByName(CurrentModelRoot(), "Risk Name: Risk_1", BlockSet));
        QCOMPARE(guitest::Run(script::kSymSave, {"symsave", saved.toUtf8().constData()}), 1);
        QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", saved.toUtf8().constData()}), 1);
        Node* block = RiskNodeNamed("Risk Name: Risk_1");
        QVERIFY(block && block->base.base.base.classId == ClassBlock);
        QVERIFY(reinterpret_cast<Block*>(block)->blockSet);
        QCOMPARE(reinterpret_cast<Block*>(block)->startupCost, 77.0);
        QVERIFY(FindSetByName(CurrentModelRoot(), "Risk Name: Risk_1", BlockSet));
        QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/example.sym"}), 1);
    }

    // The strategies are saved with the model: OK that changes them marks the model modified, so a
    // close asks before the change is dropped; OK with nothing changed and Cancel leave the mark.
    void okMarksTheModelWhenTheStrategiesChange()
    {
        const struct {
            const char* what;
            std::function<void(RiskListDialogImpl*)> edit;
            bool ok;
            bool marked;
        } cases[] = {
            {"multiple", [](RiskListDialogImpl* d) { editortest::TypeIntoCell(d->table(), d->tableModel()->index(1, 2), "4"); }, true, true},
            {"addition", [](RiskListDialogImpl* d) { editortest::TypeIntoCell(d->table(), d->tableModel()->index(1, 3), "0"); }, true, true},
            {"description", [](RiskListDialogImpl* d) { editortest::TypeIntoCell(d->table(), d->tableModel()->index(1, 1), "Bold"); }, true, true},
            {"name", [](RiskListDialogImpl* d) { editortest::TypeIntoCell(d->table(), d->tableModel()->index(1, 0), "R"); }, true, true},
            {"added", [](RiskListDialogImpl* d) { QTest::mouseClick(d->addButton(), Qt::LeftButton); }, true, true},
            {"deleted",
             [](RiskListDialogImpl* d) {
                 d->table()->selectRow(1);
                 QTest::mouseClick(d->deleteButton(), Qt::LeftButton);
             },
             true, true},
            {"nothing", [](RiskListDialogImpl*) {}, true, false},
            {"cancelled", [](RiskListDialogImpl* d) { editortest::TypeIntoCell(d->table(), d->tableModel()->index(1, 2), "4"); }, false, false},
        };
        for (const auto& c : cases) {
            ResetStrategies();
            bool marked = false;
            WithRegistry([&](RiskListDialogImpl* d) {
                SetModelModified(false);
                c.edit(d);
                QTest::mouseClick(c.ok ? d->okButton() : d->cancelButton(), Qt::LeftButton);
                marked = IsModelModified();
            });
            QVERIFY2(marked == c.marked, c.what);
        }
        // Cancelled: the strategy and its users' costs as they were.
        QCOMPARE(FindRiskStrategy("Risk_1")->riskMultiple, 2.0);
        auto* supply = reinterpret_cast<SupplyBkt*>(RiskNodeNamed("Ore Mine")->firstBucket);
        QCOMPARE(supply->riskCost, 2.0 * supply->cost + 3.0);
    }

    void gridEntryOpensTheRegistry()
    {
        QVERIFY(GridOpeners().openRiskRegistry);
        bool opened = false;
        NextDialogBody() = [&opened](QDialog* dialog) { opened = dialog == RiskListDialogImpl::existing(); };
        GridOpeners().openRiskRegistry(nullptr);
        QVERIFY(opened);
    }
};

TAV_QTEST_GROUP_MAIN(RiskRegistryTest)
#include "riskregistry_test.moc"
#include "shell/gui/tests/qtest_group.h"
