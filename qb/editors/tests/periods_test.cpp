// The "Periods" window opened from Tools > Periods..., with its copy and fix/unfix dialogs and the
// custom group level dialog, driven through their buttons.
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTreeView>

#include <functional>

#include "console/graphmode.h"
#include "editors/copyperiod.h"
#include "editors/customlevel.h"
#include "editors/editors.h"
#include "editors/fixunfix.h"
#include "editors/perioddialog.h"
#include "editors/periodmodels.h"
#include "editors/tests/editors_test_support.h"
#include "groups/periodgroups.h"
#include "kernel/costtotals.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/noderecords.h"
#include "kernel/periods.h"
#include "kernel/records.h"

namespace {

const char* kPeriodsModel = "addperiod <name> P1\naddperiod <name> P2\naddperiod <name> P3\n"
                     "addcommodity <name> A\naddcommodity <name> B\n"
                     "addnode <type> \"Stock\" <name> ST <x> 50 <y> 50\n"
                     "addnode <type> \"Process\" <name> P <x> 200 <y> 50\n"
                     "addattach <node> P <commodity> A <in> True\naddattach <node> P <commodity> B <in> False\n"
                     "addperiodgroup Q1 Quarterly\naddperiodgrouplevel \"Halves\"\naddperiodgroup H1 Halves\n"
                     "addperiodtogroup P2 Q1\naddperiodtogroup P2 H1\n";

// Two Stock nodes over four periods, for fixing in a chosen order.
const char* kTwoStocksModel = "addperiod <name> P1\naddperiod <name> P2\naddperiod <name> P3\naddperiod <name> P4\n"
                              "addnode <type> \"Stock\" <name> S1 <x> 50 <y> 50\n"
                              "addnode <type> \"Stock\" <name> S2 <x> 200 <y> 50\n";

// A block over three periods, for the period copy of its three-state "Open:".
const char* kBlockModel = "addperiod <name> P1\naddperiod <name> P2\naddperiod <name> P3\n"
                          "addnode <type> \"Supply\" <name> S <x> 50 <y> 50\n"
                          "addnodetoset B S\nblockset B\n";

// P2 held by a group nested in a level's group, by a group of another level; P1 by a group beside.
const char* kNestedGroupsModel = "addperiod <name> P1\naddperiod <name> P2\naddperiod <name> P3\n"
                                 "addperiodgrouplevel \"Halves\"\naddperiodgroup H1 Halves\naddperiodgroup Q H1\n"
                                 "addperiodgroup H2 Halves\naddperiodtogroup P2 Q\naddperiodtogroup P1 H2\n"
                                 "addperiodgroup Q1 Quarterly\naddperiodtogroup P2 Q1\n";

// A supply feeding a demand over three periods, for the cost totals of what a deletion leaves.
const char* kFlowModel = "addperiod <name> P1\naddperiod <name> P2\naddperiod <name> P3\naddcommodity <name> A\n"
                         "addnode <type> \"Supply\" <name> S <x> 50 <y> 50\n"
                         "addnode <type> \"Demand\" <name> D <x> 200 <y> 50\n"
                         "addattach <node> S <commodity> A <in> False\naddattach <node> D <commodity> A <in> True\n"
                         "addarc <commodity> A <from> S <to> D <name> sd\n";

QStringList Names(QAbstractItemModel* model)
{
    QStringList names;
    for (int r = 0; r < model->rowCount(); ++r)
        names << model->index(r, 0).data().toString();
    return names;
}

QStringList Items(QListWidget* list)
{
    QStringList names;
    for (int r = 0; r < list->count(); ++r)
        names << list->item(r)->text();
    return names;
}

void Select(QListWidget* list, const QStringList& names)
{
    list->clearSelection();
    for (int r = 0; r < list->count(); ++r)
        list->item(r)->setSelected(names.contains(list->item(r)->text()));
}

// Selects the items one after the other: the list gives them back in that order.
void SelectInOrder(QListWidget* list, const QStringList& names)
{
    list->clearSelection();
    for (const QString& name : names)
        for (QListWidgetItem* item : list->findItems(name, Qt::MatchExactly))
            item->setSelected(true);
}

void SelectRow(QAbstractItemView* view, int row)
{
    view->selectionModel()->select(view->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
    view->setCurrentIndex(view->model()->index(row, 0));
}

QStringList ModelPeriods()
{
    QStringList names;
    for (Period* p = CurrentModelRoot()->firstPeriod; p; p = reinterpret_cast<Period*>(p->base.base.base.next))
        names << QString::fromUtf8(p->name);
    return names;
}

template <class T>
T* BucketOf(void* owner, int index)
{
    return reinterpret_cast<T*>(GetObjBucketForPeriod(static_cast<LoadSave*>(owner), GetPeriodAt(index)));
}

// Shows the groups of a level on the dialog's groups tab, and then one group's periods, as a user
// picking them in the two combos would; false when the dialog lacks either.
bool ShowPeriodGroup(PeriodUIDialog* d, const QString& level, const QString& group)
{
    d->_tabWidget->setCurrentIndex(1);
    const int at = d->_groupLevelComboBox->findText(level);
    if (at < 0)
        return false;
    d->_groupLevelComboBox->setCurrentIndex(at);
    emit d->_groupLevelComboBox->textActivated(level);
    if (group.isEmpty())
        return true;
    const int g = d->_periodGroupComboBox->findText(group);
    if (g < 0)
        return false;
    d->_periodGroupComboBox->setCurrentIndex(g);
    emit d->_periodGroupComboBox->textActivated(group);
    return true;
}

// Opens the custom group level dialog from the period dialog's button and runs body over it, shown.
void WithCustomLevelDialog(PeriodUIDialog* d, const std::function<void(CustomGroupLevelDialogImpl*)>& body)
{
    bool ran = false;
    edtest::g_dialogBody = [&](QDialog* dialog) {
        auto* c = qobject_cast<CustomGroupLevelDialogImpl*>(dialog);
        QVERIFY(c);
        ran = true;
        c->show();
        body(c);
    };
    edtest::g_boxes.clear();
    QTest::mouseClick(d->_customGroupLevelPushButton, Qt::LeftButton);
    QVERIFY(ran);
}

// Renames a row of a list through the row's own editor, as a user typing over it and pressing Return.
void TypeIntoRow(QListView* list, int row, const QString& text)
{
    const QModelIndex at = list->model()->index(row, 0);
    list->setCurrentIndex(at);
    list->edit(at);
    QLineEdit* editor = nullptr;
    for (QLineEdit* line : list->viewport()->findChildren<QLineEdit*>())
        if (line->isVisible())
            editor = line;
    QVERIFY(editor);
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
}

// Runs body over the period dialog opened from the Tools menu.
void WithPeriodDialog(QORBQtMainWindow* w, const std::function<void(PeriodUIDialog*)>& body)
{
    bool ran = false;
    edtest::g_dialogBody = [&](QDialog* dialog) {
        auto* d = qobject_cast<PeriodUIDialog*>(dialog);
        QVERIFY(d);
        ran = true;
        // As exec() would: the dialog is shown while the user works in it.
        d->show();
        body(d);
    };
    QAction* entry = edtest::Entry(w->toolsMenu, QStringLiteral("&Periods..."));
    QVERIFY(entry && entry->isEnabled());
    entry->trigger();
    QVERIFY(ran);
}

}  // namespace

class PeriodsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        edtest::StartEditorsIn(dir_.path());
    }

    void init() { QVERIFY(edtest::OpenFixture(dir_.path(), kPeriodsModel)); }

    void fixCopyAndAddRefreshTheLists()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            WithPeriodDialog(w, [](PeriodUIDialog* d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("Periods"));
                QCOMPARE(d->_tabWidget->currentIndex(), 0);
                QCOMPARE(Names(d->periodModel()), QStringList({"P1", "P2", "P3"}));
                Root* root = CurrentModelRoot();
                Node* st = FindNodeByName(root->topGraph, "ST", nullptr);
                Node* p = FindNodeByName(root->topGraph, "P", nullptr);

                // Fix P1 and P2 in all nodes and arcs: both fix fields of the Stock node.
                QTest::mouseClick(d->fixUnfixPushButton, Qt::LeftButton);
                FixUnfixPeriodUIDialogImpl* fix = FixUnfixPeriodUIDialogImpl::existing();
                QVERIFY(fix && fix->isVisible());
                QCOMPARE(Items(fix->periodListBox), QStringList({"P1", "P2", "P3"}));
                Select(fix->periodListBox, {"P1", "P2"});
                QVERIFY(fix->applyToAll->isChecked());
                QTest::mouseClick(fix->fixButton, Qt::LeftButton);
                QCOMPARE(edtest::g_boxes, QStringList({"Fixed data in: \"P1, P2\""}));
                for (int i = 0; i < 3; ++i) {
                    QCOMPARE(BucketOf<StockBkt>(st, i)->supFix, uint8_t(i < 2));
                    QCOMPARE(BucketOf<StockBkt>(st, i)->demFix, uint8_t(i < 2));
                }
                // Selected only, with nothing selected: nothing to unfix, nothing changes.
                edtest::g_boxes.clear();
                fix->applyToSelected->setChecked(true);
                QTest::mouseClick(fix->unfixButton, Qt::LeftButton);
                QCOMPARE(edtest::g_boxes, QStringList({"Nothing to unfix."}));
                QCOMPARE(BucketOf<StockBkt>(st, 0)->supFix, uint8_t(1));
                fix->periodListBox->clearSelection();
                QVERIFY(!fix->fixButton->isEnabled() && !fix->unfixButton->isEnabled());

                // Copy with no node selected.
                edtest::g_boxes.clear();
                QTest::mouseClick(d->copyDataPushButton, Qt::LeftButton);
                CopyPeriodUIDialogImpl* copy = CopyPeriodUIDialogImpl::existing();
                QVERIFY(copy && copy->isVisible());
                QCOMPARE(Items(copy->toListWidget), QStringList({"P1", "P2", "P3"}));
                Select(copy->fromListWidget, {"P1"});
                Select(copy->toListWidget, {"P2"});
                QTest::mouseClick(copy->copyButton, Qt::LeftButton);
                QCOMPARE(edtest::g_boxes, QStringList({"There is no selected data to copy.  Select nodes and/or arcs "
                                                       "before using Copy selected data."}));
                // One node selected (by a bucket of any period): its P1 data and its links' go to P2 and P3.
                edtest::g_boxes.clear();
                BucketOf<Bucket>(p, 2)->base.flags |= ObjFlagSelected;
                auto* link = reinterpret_cast<LinkBuckets*>(p->attachFirst);
                QVERIFY(link->firstBucket);
                auto rate = [&](int i) {
                    Bucket* b = link->firstBucket;
                    for (int k = 0; k < i; ++k)
                        b = reinterpret_cast<Bucket*>(b->base.base.next);
                    return reinterpret_cast<PALinkBkt*>(b);
                };
                rate(0)->quantityRate = 2.5;
                Select(copy->toListWidget, {"P2", "P3"});
                QTest::mouseClick(copy->copyButton, Qt::LeftButton);
                QCOMPARE(edtest::g_boxes,
                         QStringList({"The selected data has been copied from period \"P1\" to period(s) P2, P3."}));
                QCOMPARE(rate(1)->quantityRate, 2.5);
                QCOMPARE(rate(2)->quantityRate, 2.5);

                // "Add" with P2 selected: Period_1 between P2 and P3, selected, its editor open; both
                // dialogs list it.
                SelectRow(d->_periodListView, 1);
                QTest::mouseClick(d->addPushButton, Qt::LeftButton);
                QCOMPARE(ModelPeriods(), QStringList({"P1", "P2", "Period_1", "P3"}));
                QCOMPARE(Names(d->periodModel()), ModelPeriods());
                QCOMPARE(d->_periodListView->currentIndex().row(), 2);
                QVERIFY(d->_periodListView->viewport()->findChild<QLineEdit*>());
                QCOMPARE(Items(fix->periodListBox), ModelPeriods());
                QCOMPARE(Items(copy->fromListWidget), ModelPeriods());
                QCOMPARE(Items(copy->toListWidget), ModelPeriods());
                fix->close();
                copy->close();
            });
        });
    }

    void copyKeepsTheTargetsThreeStateFields()
    {
        QVERIFY(edtest::OpenFixture(dir_.path(), kBlockModel));
        guitest::RunGui([](QORBQtMainWindow* w) {
            WithPeriodDialog(w, [](PeriodUIDialog* d) {
                Node* b = FindNodeByName(CurrentModelRoot()->topGraph, "B", nullptr);
                QVERIFY(b);
                const uint8_t open[] = {1, 2, 0};
                for (int i = 0; i < 3; ++i) {
                    BucketOf<BlockBkt>(b, i)->open = open[i];
                    BucketOf<BlockBkt>(b, i)->fixedCost = 10.0 * i;
                }
                BucketOf<Bucket>(b, 0)->base.flags |= ObjFlagSelected;
                edtest::g_boxes.clear();
                QTest::mouseClick(d->copyDataPushButton, Qt::LeftButton);
                CopyPeriodUIDialogImpl* copy = CopyPeriodUIDialogImpl::existing();
                QVERIFY(copy);
                Select(copy->fromListWidget, {"P1"});
                Select(copy->toListWidget, {"P2", "P3"});
                QTest::mouseClick(copy->copyButton, Qt::LeftButton);
                QCOMPARE(edtest::g_boxes,
                         QStringList({"The selected data has been copied from period \"P1\" to period(s) P2, P3."}));
                // The stored fields follow P1; "Open:" (No, Yes or Ignore) stays each period's own.
                for (int i = 0; i < 3; ++i) {
                    QCOMPARE(BucketOf<BlockBkt>(b, i)->fixedCost, 0.0);
                    QCOMPARE(BucketOf<BlockBkt>(b, i)->open, open[i]);
                }
                copy->close();
            });
        });
    }

    // The euro's rate differs from period to period: the copied amounts agree with the target's
    // rate, as a load of the saved model makes them agree (from the amounts in currency in a
    // currency model, from the base amounts otherwise), so a solve before and after it sees one cost.
    void copiedCostsTakeTheTargetsRate_data()
    {
        QTest::addColumn<bool>("currencyModel");
        QTest::addColumn<double>("cost");
        QTest::addColumn<double>("costInCurrency");
        QTest::newRow("amounts in currency") << true << 10.0 << 40.0;
        QTest::newRow("base amounts") << false << 20.0 << 80.0;
    }
    void copiedCostsTakeTheTargetsRate()
    {
        QFETCH(bool, currencyModel);
        QFETCH(double, cost);
        QFETCH(double, costInCurrency);
        const std::string model =
            std::string("addroot <currencymodel> ") + (currencyModel ? "True" : "False") +
            " <baseCurrency> \"USD\"\naddperiod <name> P1\naddperiod <name> P2\n"
            "addcurrency <currencyName> \"Dollar\" <currencyCode> \"USD\" <period> \"P1\" <conversionRate> 1\n"
            "addcurrency <currencyName> \"Dollar\" <currencyCode> \"USD\" <period> \"P2\" <conversionRate> 1\n"
            "addcurrency <currencyName> \"Euro\" <currencyCode> \"EUR\" <period> \"P1\" <conversionRate> 2\n"
            "addcurrency <currencyName> \"Euro\" <currencyCode> \"EUR\" <period> \"P2\" <conversionRate> 4\n"
            "addnode <type> \"Supply\" <name> S <currency> \"EUR\" <x> 50 <y> 50 <max> 100 <cost> 20 "
            "<costincurrency> 40\n"
            "addnode <type> \"Supply\" <name> S <period> \"P2\" <cost> 7 <costincurrency> 9\n";
        QVERIFY(edtest::OpenFixture(dir_.path(), model));
        guitest::RunGui([&](QORBQtMainWindow* w) {
            WithPeriodDialog(w, [&](PeriodUIDialog* d) {
                Node* s = FindNodeByName(CurrentModelRoot()->topGraph, "S", nullptr);
                QVERIFY(s);
                QCOMPARE(BucketOf<SupplyBkt>(s, 0)->cost, 20.0);
                QCOMPARE(BucketOf<SupplyBkt>(s, 0)->costInCurrency, 40.0);
                BucketOf<Bucket>(s, 0)->base.flags |= ObjFlagSelected;
                QTest::mouseClick(d->copyDataPushButton, Qt::LeftButton);
                CopyPeriodUIDialogImpl* copy = CopyPeriodUIDialogImpl::existing();
                QVERIFY(copy);
                Select(copy->fromListWidget, {"P1"});
                Select(copy->toListWidget, {"P2"});
                QTest::mouseClick(copy->copyButton, Qt::LeftButton);
                QCOMPARE(BucketOf<SupplyBkt>(s, 1)->cost, cost);
                QCOMPARE(BucketOf<SupplyBkt>(s, 1)->costInCurrency, costInCurrency);
                QCOMPARE(BucketOf<SupplyBkt>(s, 1)->max, 100.0);
                // The source period keeps its amounts.
                QCOMPARE(BucketOf<SupplyBkt>(s, 0)->cost, 20.0);
                QCOMPARE(BucketOf<SupplyBkt>(s, 0)->costInCurrency, 40.0);
                copy->close();
            });
        });
    }

    // Rows named where no named row stands above them: the model's list takes the periods in the
    // order the rows show them, each new period's data a copy of the period it now stands before.
    void periodsNamedInEmptyRowsKeepTheRowsOrder()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            WithPeriodDialog(w, [](PeriodUIDialog* d) {
                PeriodListModel* m = d->periodModel();
                Node* st = FindNodeByName(CurrentModelRoot()->topGraph, "ST", nullptr);
                BucketOf<StockBkt>(st, 0)->supFix = 1;
                QVERIFY(m->insertRows(0, 1));
                QVERIFY(m->setData(m->index(0, 0), QStringLiteral("P0"), Qt::EditRole));
                QCOMPARE(ModelPeriods(), QStringList({"P0", "P1", "P2", "P3"}));
                QCOMPARE(Names(m), ModelPeriods());
                QCOMPARE(BucketOf<StockBkt>(st, 0)->supFix, uint8_t(1));
                QCOMPARE(BucketOf<StockBkt>(st, 1)->supFix, uint8_t(1));
                QCOMPARE(BucketOf<StockBkt>(st, 2)->supFix, uint8_t(0));
                // Two rows waiting below P1: the lower one named first.
                QVERIFY(m->insertRows(2, 2));
                QVERIFY(m->setData(m->index(3, 0), QStringLiteral("B"), Qt::EditRole));
                QVERIFY(m->setData(m->index(2, 0), QStringLiteral("A"), Qt::EditRole));
                QCOMPARE(ModelPeriods(), QStringList({"P0", "P1", "A", "B", "P2", "P3"}));
                QCOMPARE(Names(m), ModelPeriods());
                // Deleting through a row takes the period that row shows.
                SelectRow(d->_periodListView, 3);
                QVERIFY(m->removeRows(3, 1));
                QCOMPARE(ModelPeriods(), QStringList({"P0", "P1", "A", "P2", "P3"}));
                QCOMPARE(Names(m), ModelPeriods());
            });
        });
    }

    // A double quote in a typed name is kept as the single quote the model file carries, so a name
    // that would reload as another period's is refused and every period comes back with its data.
    void aTypedDoubleQuoteIsKeptAsTheFileKeepsIt()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            WithPeriodDialog(w, [](PeriodUIDialog* d) {
                PeriodListModel* m = d->periodModel();
                Node* st = FindNodeByName(CurrentModelRoot()->topGraph, "ST", nullptr);
                BucketOf<StockBkt>(st, 2)->supFix = 1;
                QVERIFY(m->setData(m->index(1, 0), QStringLiteral(" Q\"1 "), Qt::EditRole));
                QCOMPARE(ModelPeriods(), QStringList({"P1", "Q'1", "P3"}));
                QCOMPARE(Names(m), ModelPeriods());
                edtest::g_boxes.clear();
                QVERIFY(!m->setData(m->index(2, 0), QStringLiteral("Q'1"), Qt::EditRole));
                QVERIFY(m->insertRows(3, 1));
                QVERIFY(!m->setData(m->index(3, 0), QStringLiteral("Q\"1"), Qt::EditRole));
                QVERIFY(m->removeRows(3, 1));
                const QString unique = QStringLiteral("Period names must be unique. Please choose a unique name.");
                QCOMPARE(edtest::g_boxes, QStringList({unique, unique}));
                QCOMPARE(ModelPeriods(), QStringList({"P1", "Q'1", "P3"}));
            });
        });
        const QString saved = dir_.path() + QStringLiteral("/quoted.sym");
        QCOMPARE(guitest::Run(script::kSymSave, {"symsave", saved.toUtf8().constData()}), 1);
        QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", saved.toUtf8().constData()}), 1);
        QCOMPARE(ModelPeriods(), QStringList({"P1", "Q'1", "P3"}));
        Node* st = FindNodeByName(CurrentModelRoot()->topGraph, "ST", nullptr);
        QCOMPARE(BucketOf<StockBkt>(st, 1)->supFix, uint8_t(0));
        QCOMPARE(BucketOf<StockBkt>(st, 2)->supFix, uint8_t(1));
    }

    void deleteRenameAndCustomLevels()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            WithPeriodDialog(w, [](PeriodUIDialog* d) {
                Root* root = CurrentModelRoot();
                // The only shown period may not go.
                for (Period* p = root->firstPeriod; p; p = reinterpret_cast<Period*>(p->base.base.base.next))
                    p->ignore = p != root->firstPeriod;
                SelectRow(d->_periodListView, 0);
                QVERIFY(d->deletePushButton->isEnabled());
                QTest::mouseClick(d->deletePushButton, Qt::LeftButton);
                QCOMPARE(edtest::g_boxes,
                         QStringList({"You cannot delete period P1 because it is the only shown period.  Use "
                                      "Show/Hide Fields to show another period before deleting this period."}));
                QCOMPARE(ModelPeriods().size(), 3);
                for (Period* p = root->firstPeriod; p; p = reinterpret_cast<Period*>(p->base.base.base.next))
                    p->ignore = 0;
                // Answered No, then Yes.
                edtest::g_boxes.clear();
                SelectRow(d->_periodListView, 2);
                edtest::g_answer = 2;
                QTest::mouseClick(d->deletePushButton, Qt::LeftButton);
                QCOMPARE(edtest::g_boxes, QStringList({"Delete selected period ?"}));
                QCOMPARE(ModelPeriods().size(), 3);
                edtest::g_answer = 1;
                QTest::mouseClick(d->deletePushButton, Qt::LeftButton);
                QCOMPARE(ModelPeriods(), QStringList({"P1", "P2"}));

                // Renaming P2, held by groups of two levels, through its editor keeps it in both.
                edtest::g_boxes.clear();
                SelectRow(d->_periodListView, 1);
                QTest::mouseClick(d->_renamePB, Qt::LeftButton);
                auto* editor = d->_periodListView->viewport()->findChild<QLineEdit*>();
                QVERIFY(editor);
                editor->setText(QStringLiteral("Mid"));
                QTest::keyClick(editor, Qt::Key_Return);
                QCoreApplication::processEvents();  // the delegate commits through a queued call
                QCOMPARE(edtest::g_boxes, QStringList());
                QCOMPARE(ModelPeriods(), QStringList({"P1", "Mid"}));
                PeriodGroupManager* groups = PeriodGroupManager::instance();
                QVERIFY(groups->groupHasPeriod(QStringLiteral("Q1"), QStringLiteral("Mid")));
                QVERIFY(groups->groupHasPeriod(QStringLiteral("H1"), QStringLiteral("Mid")));
                QVERIFY(!groups->groupHasPeriod(QStringLiteral("Q1"), QStringLiteral("P2")));

                // A level taken up: its groups and the membership lists.
                d->_tabWidget->setCurrentIndex(1);
                QCOMPARE(d->_groupLevelComboBox->itemText(0), QStringLiteral(" "));
                const int halves = d->_groupLevelComboBox->findText(QStringLiteral("Halves"));
                d->_groupLevelComboBox->setCurrentIndex(halves);
                emit d->_groupLevelComboBox->textActivated(QStringLiteral("Halves"));
                QCOMPARE(d->_groupLevelComboBox->findText(QStringLiteral(" ")), -1);
                QCOMPARE(Names(d->groupModel()), QStringList({"H1"}));
                QCOMPARE(d->availableModel()->stringList(), QStringList({"P1"}));
                QCOMPARE(d->memberModel()->stringList(), QStringList({"Mid"}));

                // Custom levels: Add twice, a rename to Weekly refused by the manager, OK reloads the combo.
                bool ran = false;
                edtest::g_dialogBody = [&ran](QDialog* dialog) {
                    auto* c = qobject_cast<CustomGroupLevelDialogImpl*>(dialog);
                    QVERIFY(c);
                    ran = true;
                    QCOMPARE(Names(c->model()), QStringList({"Halves"}));
                    auto* add = c->findChild<QPushButton*>(QStringLiteral("_addGroupLevelPushButton"));
                    QTest::mouseClick(add, Qt::LeftButton);
                    QTest::mouseClick(add, Qt::LeftButton);
                    QCOMPARE(Names(c->model()),
                             QStringList({"Halves", "Period group level 1", "Period group level 2"}));
                    QVERIFY(!c->model()->setData(c->model()->index(1, 0), QStringLiteral("Weekly"), Qt::EditRole));
                    QCOMPARE(edtest::g_boxes.size(), 1);
                    QVERIFY2(edtest::g_boxes.first().contains(QStringLiteral("must be unique")),
                             qPrintable(edtest::g_boxes.first()));
                    QCOMPARE(Names(c->model()),
                             QStringList({"Halves", "Period group level 1", "Period group level 2"}));
                    // Another custom level's name: refused without a message.
                    QVERIFY(!c->model()->setData(c->model()->index(1, 0), QStringLiteral("Halves"), Qt::EditRole));
                    QCOMPARE(edtest::g_boxes.size(), 1);
                    QVERIFY(c->model()->setData(c->model()->index(2, 0), QStringLiteral("Fiscal"), Qt::EditRole));
                    QTest::mouseClick(c->findChild<QPushButton*>(QStringLiteral("_closePushButton")), Qt::LeftButton);
                    QCOMPARE(c->result(), int(QDialog::Accepted));
                };
                edtest::g_boxes.clear();
                QTest::mouseClick(d->_customGroupLevelPushButton, Qt::LeftButton);
                QVERIFY(ran);
                QVERIFY(d->_groupLevelComboBox->findText(QStringLiteral("Fiscal")) >= 0);
                QCOMPARE(d->_groupLevelComboBox->findText(QStringLiteral(" ")), -1);
                QCOMPARE(d->_groupLevelComboBox->currentIndex(), 0);

                // Closing rebuilds the window's period widgets and keeps the memberships.
                QTest::mouseClick(d->_closePB, Qt::LeftButton);
                QVERIFY(!d->isVisible());
                QVERIFY(groups->groupHasPeriod(QStringLiteral("H1"), QStringLiteral("Mid")));
            });
        });
    }

    // Level names typed into the custom level list: the file keeps names trimmed, so the blanks
    // around a name go, and a name that is another group's but for its blanks is refused; else the
    // next load would take the two for one and keep the groups and periods of only one of them.
    void levelNamesTypedWithBlanks()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            WithPeriodDialog(w, [](PeriodUIDialog* d) {
                // The groups of a level: a rename to another group's name with a blank is refused.
                QVERIFY(ShowPeriodGroup(d, QStringLiteral("Halves"), QString()));
                QCOMPARE(Names(d->groupModel()), QStringList({"H1"}));
                edtest::g_boxes.clear();
                QVERIFY(!d->groupModel()->setData(d->groupModel()->index(0, 0), QStringLiteral("Q1 "), Qt::EditRole));
                QCOMPARE(edtest::g_boxes.size(), 1);
                QCOMPARE(Names(d->groupModel()), QStringList({"H1"}));
                WithCustomLevelDialog(d, [](CustomGroupLevelDialogImpl* c) {
                    auto* list = c->findChild<QListView*>(QStringLiteral("_customLevelListView"));
                    QVERIFY(list);
                    const auto type = [list](int row, const QString& text) { TypeIntoRow(list, row, text); };
                    auto* add = c->findChild<QPushButton*>(QStringLiteral("_addGroupLevelPushButton"));
                    QTest::mouseClick(add, Qt::LeftButton);
                    QTest::mouseClick(add, Qt::LeftButton);
                    type(1, QStringLiteral("Halves "));  // another level: refused without a message
                    QCOMPARE(edtest::g_boxes, QStringList());
                    type(1, QStringLiteral("H1 "));      // a group of another level
                    QCOMPARE(edtest::g_boxes.size(), 1);
                    QVERIFY2(edtest::g_boxes.first().contains(QStringLiteral("must be unique")),
                             qPrintable(edtest::g_boxes.first()));
                    type(2, QStringLiteral("  Fiscal  "));
                    QCOMPARE(Names(c->model()), QStringList({"Halves", "Period group level 1", "Fiscal"}));
                    QTest::mouseClick(c->findChild<QPushButton*>(QStringLiteral("_closePushButton")), Qt::LeftButton);
                });
                QTest::mouseClick(d->_closePB, Qt::LeftButton);
            });
        });
        const QString saved = dir_.path() + QStringLiteral("/levels.sym");
        QCOMPARE(guitest::Run(script::kSymSave, {"symsave", saved.toUtf8().constData()}), 1);
        QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", saved.toUtf8().constData()}), 1);
        PeriodGroupManager* groups = PeriodGroupManager::instance();
        QCOMPARE(groups->userLevelNames(), QStringList({"Halves", "Period group level 1", "Fiscal"}));
        QVERIFY(groups->groupHasPeriod(QStringLiteral("H1"), QStringLiteral("P2")));
        QVERIFY(groups->groupHasPeriod(QStringLiteral("Q1"), QStringLiteral("P2")));
    }

    // Level names as the file keeps them: a typed double quote is the single quote a save writes, so
    // a name that is another level's but for it is refused at once; and "Add" passes over a name a
    // period group of another level has, instead of trying it again and adding nothing.
    void levelNamesAsTheFileKeepsThem()
    {
        QVERIFY(edtest::OpenFixture(dir_.path(),
                                    std::string(kNestedGroupsModel) +
                                        "addperiodgroup \"Period group level 1\" Quarterly\n"
                                        "addperiodgrouplevel \"Q'1\"\naddperiodgroup G \"Q'1\"\naddperiodtogroup P3 G\n"));
        guitest::RunGui([](QORBQtMainWindow* w) {
            WithPeriodDialog(w, [](PeriodUIDialog* d) {
                WithCustomLevelDialog(d, [](CustomGroupLevelDialogImpl* c) {
                    QListView* list = c->levelList();
                    const auto type = [list](int row, const QString& text) { TypeIntoRow(list, row, text); };
                    QCOMPARE(Names(c->model()), QStringList({"Halves", "Q'1"}));
                    QTest::mouseClick(c->findChild<QPushButton*>(QStringLiteral("_addGroupLevelPushButton")),
                                      Qt::LeftButton);
                    QCOMPARE(Names(c->model()), QStringList({"Halves", "Q'1", "Period group level 2"}));
                    type(0, QStringLiteral("Q\"1"));
                    QCOMPARE(edtest::g_boxes, QStringList());
                    QCOMPARE(Names(c->model()), QStringList({"Halves", "Q'1", "Period group level 2"}));
                    type(0, QStringLiteral("\"Fiscal\""));
                    QCOMPARE(Names(c->model()), QStringList({"'Fiscal'", "Q'1", "Period group level 2"}));
                    QTest::mouseClick(c->findChild<QPushButton*>(QStringLiteral("_closePushButton")), Qt::LeftButton);
                });
                QTest::mouseClick(d->_closePB, Qt::LeftButton);
            });
        });
        const QString saved = dir_.path() + QStringLiteral("/quotedlevels.sym");
        QCOMPARE(guitest::Run(script::kSymSave, {"symsave", saved.toUtf8().constData()}), 1);
        QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", saved.toUtf8().constData()}), 1);
        PeriodGroupManager* groups = PeriodGroupManager::instance();
        QCOMPARE(groups->userLevelNames(), QStringList({"'Fiscal'", "Q'1", "Period group level 2"}));
        QCOMPARE(groups->subGroupNames(QStringLiteral("'Fiscal'")), QStringList({"H1", "Q", "H2"}));
        QCOMPARE(groups->subGroupNames(QStringLiteral("Q'1")), QStringList({"G"}));
        QCOMPARE(groups->periodNamesOfGroup(QStringLiteral("Q'1")), QStringList({"P3"}));
        QVERIFY(groups->subGroupNames(QStringLiteral("Quarterly")).contains(QStringLiteral("Period group level 1")));
    }

    // Group names as the file keeps them: renamed from the dialog, a typed double quote is the single
    // quote a save writes, so a name that is another group's but for it is refused at once instead of
    // reloading as that group with the periods of both.
    void groupNamesAsTheFileKeepsThem()
    {
        QVERIFY(edtest::OpenFixture(dir_.path(), std::string(kNestedGroupsModel) +
                                                     "addperiodgroup \"G'1\" Halves\naddperiodtogroup P3 \"G'1\"\n"));
        guitest::RunGui([](QORBQtMainWindow* w) {
            WithPeriodDialog(w, [](PeriodUIDialog* d) {
                QVERIFY(ShowPeriodGroup(d, QStringLiteral("Halves"), QString()));
                QAbstractItemView* list = d->_periodGroupsListView;
                QCOMPARE(Names(d->groupModel()), QStringList({"H1", "Q", "H2", "G'1"}));
                const auto rename = [d, list](int row, const QString& text) {
                    SelectRow(list, row);
                    QTest::mouseClick(d->_renamePeriodGroupPB, Qt::LeftButton);
                    QLineEdit* editor = nullptr;
                    for (QLineEdit* line : list->viewport()->findChildren<QLineEdit*>())
                        if (line->isVisible())
                            editor = line;
                    QVERIFY(editor);
                    editor->setText(text);
                    QTest::keyClick(editor, Qt::Key_Return);
                    QCoreApplication::processEvents();
                };
                edtest::g_boxes.clear();
                rename(2, QStringLiteral("G\"1"));
                QCOMPARE(edtest::g_boxes.size(), 1);
                QCOMPARE(Names(d->groupModel()), QStringList({"H1", "Q", "H2", "G'1"}));
                edtest::g_boxes.clear();
                rename(2, QStringLiteral(" \"Late\" "));
                QCOMPARE(edtest::g_boxes, QStringList());
                QCOMPARE(Names(d->groupModel()), QStringList({"H1", "Q", "'Late'", "G'1"}));
                QTest::mouseClick(d->_closePB, Qt::LeftButton);
            });
        });
        const QString saved = dir_.path() + QStringLiteral("/quotedgroups.sym");
        QCOMPARE(guitest::Run(script::kSymSave, {"symsave", saved.toUtf8().constData()}), 1);
        QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", saved.toUtf8().constData()}), 1);
        PeriodGroupManager* groups = PeriodGroupManager::instance();
        QCOMPARE(groups->subGroupNames(QStringLiteral("Halves")), QStringList({"H1", "Q", "'Late'", "G'1"}));
        QCOMPARE(groups->periodNamesOfGroup(QStringLiteral("'Late'")), QStringList({"P1"}));
        QCOMPARE(groups->periodNamesOfGroup(QStringLiteral("G'1")), QStringList({"P3"}));
    }

    // The deleted period's flows and costs leave the model's totals at once, not at the next load
    // or solve: the summary report and the cost breakdown show what is left.
    void deletingAPeriodRecomputesTheCostTotals()
    {
        QVERIFY(edtest::OpenFixture(dir_.path(), kFlowModel));
        Root* root = CurrentModelRoot();
        Node* s = FindNodeByName(root->topGraph, "S", nullptr);
        QVERIFY(s && s->outFirst);
        Arc* arc = s->outFirst;
        const double costs[] = {1.0, 2.0, 4.0};
        for (int k = 0; k < 3; ++k) {
            BucketOf<ArcBkt>(arc, k)->flow = 10.0;
            BucketOf<ArcBkt>(arc, k)->cost = costs[k];
            BucketOf<SupplyBkt>(s, k)->used = 10.0;
            BucketOf<SupplyBkt>(s, k)->cost = 0.5;
        }
        RecomputeModelCosts();
        QCOMPARE(root->arcCost, 70.0);
        QCOMPARE(root->supplyCost, 15.0);
        const double real = root->realCost;
        guitest::RunGui([](QORBQtMainWindow* w) {
            WithPeriodDialog(w, [](PeriodUIDialog* d) {
                SelectRow(d->_periodListView, 1);
                edtest::g_answer = 1;
                QTest::mouseClick(d->deletePushButton, Qt::LeftButton);
                QCOMPARE(ModelPeriods(), QStringList({"P1", "P3"}));
                QTest::mouseClick(d->_closePB, Qt::LeftButton);
            });
        });
        QCOMPARE(root->arcCost, 50.0);
        QCOMPARE(root->supplyCost, 10.0);
        QCOMPARE(root->realCost, real - 25.0);
        QCOMPARE(root->totalCost, root->realCost + root->penaltyCost);
    }

    void fixAndUnfixInTheChosenOrder()
    {
        QVERIFY(edtest::OpenFixture(dir_.path(), kTwoStocksModel));
        guitest::RunGui([](QORBQtMainWindow* w) {
            WithPeriodDialog(w, [](PeriodUIDialog* d) {
                Root* root = CurrentModelRoot();
                Node* s1 = FindNodeByName(root->topGraph, "S1", nullptr);
                Node* s2 = FindNodeByName(root->topGraph, "S2", nullptr);
                QVERIFY(s1 && s2);
                // S2 is selected by its bucket of P1.
                BucketOf<Bucket>(s2, 0)->base.flags |= ObjFlagSelected;
                auto fixed = [](Node* node) {
                    QString flags;
                    for (int i = 0; i < 4; ++i) {
                        auto* b = BucketOf<StockBkt>(node, i);
                        flags += b->supFix && b->demFix   ? QLatin1Char('1')
                                 : b->supFix || b->demFix ? QLatin1Char('?')
                                                          : QLatin1Char('0');
                    }
                    return flags;
                };
                QTest::mouseClick(d->fixUnfixPushButton, Qt::LeftButton);
                FixUnfixPeriodUIDialogImpl* fix = FixUnfixPeriodUIDialogImpl::existing();
                QVERIFY(fix);
                struct Case {
                    QStringList chosen;
                    bool selectedOnly;
                    bool fix;
                    QString box;
                    QString s1;  // the fix flags by period after the click
                    QString s2;
                };
                const Case cases[] = {
                    {{"P3", "P1"}, false, true, "Fixed data in: \"P3, P1\"", "1010", "1010"},
                    {{"P4", "P2", "P3"}, true, true, "Fixed selected data in: \"P4, P2, P3\"", "1010", "1111"},
                    {{"P2", "P4", "P1"}, true, false, "Unfixed selected data in: \"P2, P4, P1\"", "1010", "0010"},
                    {{"P4", "P3", "P2", "P1"}, false, false, "Unfixed data in: \"P4, P3, P2, P1\"", "0000", "0000"},
                };
                for (const Case& c : cases) {
                    edtest::g_boxes.clear();
                    (c.selectedOnly ? fix->applyToSelected : fix->applyToAll)->setChecked(true);
                    SelectInOrder(fix->periodListBox, c.chosen);
                    QTest::mouseClick(c.fix ? fix->fixButton : fix->unfixButton, Qt::LeftButton);
                    QCOMPARE(edtest::g_boxes, QStringList({c.box}));
                    QCOMPARE(fixed(s1), c.s1);
                    QCOMPARE(fixed(s2), c.s2);
                }
                fix->close();
            });
        });
    }

    // Fixed buckets keep their flows through a solve, keep their flags through a save and a reload,
    // and follow the solve again once unfixed.
    void fixedFlowsHoldThroughSolveAndReload()
    {
        QVERIFY(edtest::OpenFixture(dir_.path(), kFlowModel));
        // Each period's demand as a range; every unit of flow costs 1, so a free flow takes the least.
        const auto setDemand = [](std::initializer_list<std::pair<double, double>> ranges) {
            Node* s = FindNodeByName(CurrentModelRoot()->topGraph, "S", nullptr);
            Node* d = FindNodeByName(CurrentModelRoot()->topGraph, "D", nullptr);
            int k = 0;
            for (const auto& [min, max] : ranges) {
                BucketOf<DemandBkt>(d, k)->min = min;
                BucketOf<DemandBkt>(d, k)->max = max;
                BucketOf<ArcBkt>(s->outFirst, k)->cost = 1.0;
                ++k;
            }
        };
        const auto flows = [] {
            Node* s = FindNodeByName(CurrentModelRoot()->topGraph, "S", nullptr);
            QString text;
            for (int k = 0; k < 3; ++k)
                text += QString::number(BucketOf<ArcBkt>(s->outFirst, k)->flow) + QLatin1Char(' ');
            return text.trimmed();
        };
        const auto arcFix = [] {
            Node* s = FindNodeByName(CurrentModelRoot()->topGraph, "S", nullptr);
            QString text;
            for (int k = 0; k < 3; ++k)
                text += QString::number(BucketOf<ArcBkt>(s->outFirst, k)->fix);
            return text;
        };
        const auto fixOrUnfix = [](bool fix, const QStringList& periods) {
            guitest::RunGui([&](QORBQtMainWindow* w) {
                WithPeriodDialog(w, [&](PeriodUIDialog* d) {
                    QTest::mouseClick(d->fixUnfixPushButton, Qt::LeftButton);
                    FixUnfixPeriodUIDialogImpl* dialog = FixUnfixPeriodUIDialogImpl::existing();
                    QVERIFY(dialog);
                    dialog->applyToAll->setChecked(true);
                    SelectInOrder(dialog->periodListBox, periods);
                    QTest::mouseClick(fix ? dialog->fixButton : dialog->unfixButton, Qt::LeftButton);
                    dialog->close();
                });
            });
        };
        setDemand({{10, 10}, {10, 10}, {10, 10}});
        QCOMPARE(guitest::Run(script::kSolve, {"solve"}), 1);
        QCOMPARE(flows(), QStringLiteral("10 10 10"));
        fixOrUnfix(true, {"P1", "P3"});
        QCOMPARE(arcFix(), QStringLiteral("101"));

        const QString saved = dir_.path() + QStringLiteral("/fixed.sym");
        QCOMPARE(guitest::Run(script::kSymSave, {"symsave", saved.toUtf8().constData()}), 1);
        QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", saved.toUtf8().constData()}), 1);
        QCOMPARE(arcFix(), QStringLiteral("101"));
        Node* s = FindNodeByName(CurrentModelRoot()->topGraph, "S", nullptr);
        Node* d = FindNodeByName(CurrentModelRoot()->topGraph, "D", nullptr);
        QCOMPARE(BucketOf<SupplyBkt>(s, 0)->fix, uint8_t(1));
        QCOMPARE(BucketOf<SupplyBkt>(s, 1)->fix, uint8_t(0));
        QCOMPARE(BucketOf<DemandBkt>(d, 2)->fix, uint8_t(1));

        // The fixed P1 and P3 hold their 10 where a free flow would drop to 5.
        setDemand({{5, 20}, {20, 20}, {5, 20}});
        QCOMPARE(guitest::Run(script::kSolve, {"solve"}), 1);
        QCOMPARE(flows(), QStringLiteral("10 20 10"));
        fixOrUnfix(false, {"P3"});
        QCOMPARE(arcFix(), QStringLiteral("100"));
        QCOMPARE(guitest::Run(script::kSolve, {"solve"}), 1);
        QCOMPARE(flows(), QStringLiteral("10 20 5"));
    }

    void renameInNestedGroups()
    {
        QVERIFY(edtest::OpenFixture(dir_.path(), kNestedGroupsModel));
        guitest::RunGui([](QORBQtMainWindow* w) {
            WithPeriodDialog(w, [](PeriodUIDialog* d) {
                QVERIFY(d->periodModel()->setData(d->periodModel()->index(1, 0), QStringLiteral("Mid"), Qt::EditRole));
                QCOMPARE(ModelPeriods(), QStringList({"P1", "Mid", "P3"}));
                // Each group that held P2 holds the period under its new name, once: the outer group,
                // which holds it through the nested group, gets no leaf of its own beside that one
                // (its sums would count the period twice). The group beside keeps its period.
                PeriodGroupManager* groups = PeriodGroupManager::instance();
                QCOMPARE(groups->periodNamesOfGroup(QStringLiteral("Q")), QStringList({"Mid"}));
                QCOMPARE(groups->periodNamesOfGroup(QStringLiteral("H1")), QStringList({"Mid"}));
                QCOMPARE(groups->periodNamesOfGroup(QStringLiteral("H2")), QStringList({"P1"}));
                QCOMPARE(groups->periodNamesOfGroup(QStringLiteral("Q1")), QStringList({"Mid"}));
            });
        });
    }

    // Every change the dialog makes to the period groups and levels marks the model modified, so that
    // a close offers to save it; a refused one does not.
    void periodGroupEditsMarkTheModelModified()
    {
        QVERIFY(edtest::OpenFixture(dir_.path(), kNestedGroupsModel));
        guitest::RunGui([](QORBQtMainWindow* w) {
            WithPeriodDialog(w, [](PeriodUIDialog* d) {
                QVERIFY(ShowPeriodGroup(d, QStringLiteral("Halves"), QStringLiteral("H2")));
                PeriodGroupManager* groups = PeriodGroupManager::instance();
                const auto marks = [](const char* step, const std::function<void()>& edit, bool expected) {
                    SetModelModified(false);
                    edit();
                    QVERIFY2(IsModelModified() == expected, step);
                };
                marks("period out of a group", [d] {
                    SelectRow(d->_newPeriodsListBox, 0);
                    QTest::mouseClick(d->_moveToLeftListBox, Qt::LeftButton);
                }, true);
                QCOMPARE(groups->periodNamesOfGroup(QStringLiteral("H2")), QStringList());
                marks("period into a group", [d] {
                    SelectRow(d->_periodsListBox, d->availableModel()->stringList().indexOf(QStringLiteral("P1")));
                    QTest::mouseClick(d->_moveToRightListBox, Qt::LeftButton);
                }, true);
                QCOMPARE(groups->periodNamesOfGroup(QStringLiteral("H2")), QStringList({"P1"}));
                marks("group added", [d] { QTest::mouseClick(d->_addPeriodGroupPushButton, Qt::LeftButton); }, true);
                const int added = Names(d->groupModel()).indexOf(QStringLiteral("Period group 1"));
                QVERIFY(added >= 0);
                marks("group renamed", [d, added] {
                    QVERIFY(d->groupModel()->setData(d->groupModel()->index(added, 0), QStringLiteral("H3"), Qt::EditRole));
                }, true);
                edtest::g_boxes.clear();
                marks("rename refused", [d, added] {
                    QVERIFY(!d->groupModel()->setData(d->groupModel()->index(added, 0), QStringLiteral("H1"), Qt::EditRole));
                }, false);
                marks("group deleted", [d, added] {
                    SelectRow(d->_periodGroupsListView, added);
                    QTest::mouseClick(d->_deletePeriodGroupPushButton, Qt::LeftButton);
                }, true);
                QVERIFY(!groups->hasGroup(QStringLiteral("H3")));
                edtest::g_dialogBody = [&marks](QDialog* dialog) {
                    auto* c = qobject_cast<CustomGroupLevelDialogImpl*>(dialog);
                    QVERIFY(c);
                    marks("level added", [c] {
                        QTest::mouseClick(c->findChild<QPushButton*>(QStringLiteral("_addGroupLevelPushButton")),
                                          Qt::LeftButton);
                    }, true);
                    marks("level renamed", [c] {
                        QVERIFY(c->model()->setData(c->model()->index(1, 0), QStringLiteral("Fiscal"), Qt::EditRole));
                    }, true);
                    marks("level rename refused", [c] {
                        QVERIFY(!c->model()->setData(c->model()->index(1, 0), QStringLiteral("Weekly"), Qt::EditRole));
                    }, false);
                    marks("level deleted", [c] {
                        SelectRow(c->levelList(), 1);
                        QTest::mouseClick(c->findChild<QPushButton*>(QStringLiteral("_deleteGroupLevelPushButton")),
                                          Qt::LeftButton);
                    }, true);
                    QTest::mouseClick(c->findChild<QPushButton*>(QStringLiteral("_closePushButton")), Qt::LeftButton);
                };
                QTest::mouseClick(d->_customGroupLevelPushButton, Qt::LeftButton);
                QCOMPARE(groups->userLevelNames(), QStringList({"Halves"}));
                QTest::mouseClick(d->_closePB, Qt::LeftButton);
            });
        });
    }

    // A period renamed by a command file shows among its group's periods under its new name, and
    // moving it out of the group takes it out of the group the save writes.
    void aPeriodRenamedByAFileLeavesItsGroupFromTheDialog()
    {
        QVERIFY(edtest::OpenFixture(dir_.path(), kNestedGroupsModel));
        const QString file = dir_.filePath(QStringLiteral("rename.imp"));
        {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("renameperiod P1 Jan\n");
        }
        QCOMPARE(guitest::Run(script::kImport, {"import", file.toUtf8().constData()}), 1);
        QCOMPARE(ModelPeriods(), QStringList({"Jan", "P2", "P3"}));
        guitest::RunGui([](QORBQtMainWindow* w) {
            WithPeriodDialog(w, [](PeriodUIDialog* d) {
                QVERIFY(ShowPeriodGroup(d, QStringLiteral("Halves"), QStringLiteral("H2")));
                QCOMPARE(d->memberModel()->stringList(), QStringList({"Jan"}));
                QCOMPARE(d->availableModel()->stringList(), QStringList({"P3"}));
                SelectRow(d->_newPeriodsListBox, 0);
                QTest::mouseClick(d->_moveToLeftListBox, Qt::LeftButton);
                QCOMPARE(d->memberModel()->stringList(), QStringList());
                PeriodGroupManager* groups = PeriodGroupManager::instance();
                QCOMPARE(groups->periodNamesOfGroup(QStringLiteral("H2")), QStringList());
                QCOMPARE(groups->leafCount(QStringLiteral("H2")), 0);
                QTest::mouseClick(d->_closePB, Qt::LeftButton);
            });
        });
    }

    // The level selector's last entry opens the dialog on its groups; leaving the dialog with Escape
    // leaves a level chosen whose tabs a later rebuild can show, not the edit entry that names none.
    void escapeFromTheGroupEntryKeepsThePeriodTabs()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            QComboBox* levels = w->periodGroupLevelCombo;
            QVERIFY(levels->isVisible());
            QCOMPARE(levels->itemText(levels->count() - 1), QStringLiteral("Edit Period Groups..."));
            QCOMPARE(w->periodTabBar->count(), 3);
            bool ran = false;
            edtest::g_dialogBody = [&](QDialog* dialog) {
                auto* d = qobject_cast<PeriodUIDialog*>(dialog);
                QVERIFY(d);
                ran = true;
                QCOMPARE(d->_tabWidget->currentIndex(), 1);
                d->show();
                QTest::keyClick(d, Qt::Key_Escape);
                QVERIFY(!d->isVisible());
            };
            QTest::keyClick(levels, Qt::Key_End);
            QVERIFY(ran);
            QVERIFY(!w->isEditPeriodGroupsChosen());
            QCOMPARE(levels->currentText(), QStringLiteral("All"));
            MakePeriodCurrent(GetPeriodAt(2));
            QCOMPARE(w->periodTabBar->count(), 3);
            QCOMPARE(w->periodTabBar->tabText(2), QStringLiteral("P3"));
            QCOMPARE(w->periodTabBar->currentIndex(), 2);
            QTest::mouseClick(w->periodTabBar, Qt::LeftButton, {}, w->periodTabBar->tabRect(0).center());
            QCOMPARE(QString::fromUtf8(CurrentModelRoot()->currentPeriod->name), QStringLiteral("P1"));
        });
    }

    // A click commits a blank name, refused by a box whose event loop runs the commit that Return queued
    // for the same editor, which closes it: the editor lives on until the refusal has returned.
    void aRefusedNameWhoseEditorClosesUnderItsBox()
    {
        static QPointer<QWidget> editor;
        // The dialog and the box run their own event loops, as in the program.
        SetDialogRunner([](QDialog* dialog) {
            if (auto* d = qobject_cast<PeriodUIDialog*>(dialog)) {
                QTimer::singleShot(0, d, [d] {
                    d->activateWindow();
                    QVERIFY(QTest::qWaitForWindowActive(d));
                    SelectRow(d->_periodListView, 0);
                    QTest::mouseClick(d->addPushButton, Qt::LeftButton);
                    editor = QApplication::focusWidget();
                    auto* line = qobject_cast<QLineEdit*>(editor.data());
                    QVERIFY(line && line->text() == QStringLiteral("Period_1"));
                    line->selectAll();
                    QTest::keyClicks(line, QStringLiteral("  "));
                    QTest::keyClick(line, Qt::Key_Return);
                    QTreeView* v = d->_periodListView;
                    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(2, 0)).center());
                    QCOMPARE(Names(v->model()), QStringList({"P1", "Period_1", "P2", "P3"}));
                    QTimer::singleShot(0, d, [d] { d->reject(); });
                });
                dialog->exec();
                return;
            }
            if (auto* box = qobject_cast<TAVMessageBox*>(dialog))
                edtest::g_boxes << box->textLabel()->text();
            // Long enough for the queued commit and the editor's deletion to come up in the box's loop.
            QTimer::singleShot(50, dialog, [dialog] { dialog->reject(); });
            dialog->exec();
        });
        guitest::RunGui([](QORBQtMainWindow* w) {
            QAction* entry = edtest::Entry(w->toolsMenu, QStringLiteral("&Periods..."));
            QVERIFY(entry && entry->isEnabled());
            entry->trigger();
        });
        SetDialogRunner(edtest::Runner);
        QCOMPARE(edtest::g_boxes, QStringList({"Invalid period name. Original name is restored."}));
        QCOMPARE(ModelPeriods(), QStringList({"P1", "Period_1", "P2", "P3"}));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(editor.isNull());
    }
};

TAV_QTEST_GROUP_MAIN(PeriodsTest)
#include "periods_test.moc"
#include "shell/gui/tests/qtest_group.h"
