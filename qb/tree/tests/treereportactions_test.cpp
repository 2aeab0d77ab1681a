// The model tree's report and commodity-group actions on the real window offscreen, through the
// actions of their menus: cut, copy and paste of commodities and groups, the commodity filter and
// its icons, report groups, report runs with their messages, the feedback window's Cancel, the CSV
// export, and Report mode's report root.
#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/scriptcommands.h"
#include "console/tests/filesizelimit.h"
#include "console/scriptids.h"
#include "display/gdicons.h"
#include "console/paths.h"
#include "display/gdisplay.h"
#include "groups/commoditygroups.h"
#include "groups/commoditylist.h"
#include "kernel/commodities.h"
#include "kernel/classids.h"
#include "kernel/modelroot.h"
#include "kernel/records.h"
#include "match/matchmgt.h"
#include "match/querymanager.h"
#include "scenario/riskmanager.h"
#include "shell/gui/guistart.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/messagebox.h"
#include "shell/gui/reportrunwindows.h"
#include "shell/gui/tests/gui_marks_support.h"
#include "shell/gui/tests/gui_test_support.h"
#include "shell/gui/tests/qtest_group.h"
#include "shell/gui/windowcommands.h"
#include "shell/options.h"
#include "symfile/tests/liveroots.h"
#include "console/tests/filesizelimit.h"
#include "tree/modelobjecttree.h"
#include "views/views.h"
#include "editors/commodityproperties.h"
#include "editors/editors.h"
#include "dataeditor/dataeditor.h"
#include "dataeditor/querywindows.h"
#include "kernel/queries.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <functional>
#include <optional>

namespace {

using guitest::Run;

// The boxes shown, answered with the button numbered `answer`.
struct Boxes {
    QStringList titles;
    QStringList texts;
    int answer = 1;
    void clear()
    {
        titles.clear();
        texts.clear();
        answer = 1;
    }
};
Boxes g_boxes;
// The Yes/No questions asked, answered No (the save questions on the way out: not saved) unless
// g_questionYes is set.
QStringList g_questions;
bool g_questionYes = false;

void RepAnswerDialog(QDialog* dialog)
{
    if (auto* question = qobject_cast<QMessageBox*>(dialog)) {
        if (QAbstractButton* answer = question->button(g_questionYes ? QMessageBox::Yes : QMessageBox::No)) {
            g_questions << question->text();
            answer->click();
            return;
        }
    }
    if (auto* box = qobject_cast<TAVMessageBox*>(dialog)) {
        g_boxes.titles << box->windowTitle();
        g_boxes.texts << box->textLabel()->text();
        box->setReturnValue(g_boxes.answer);
        return;
    }
    dialog->hide();
}

FileDialogAnswer g_fileAnswer;
FileDialogAnswer AnswerFileDialog(QWidget*, const FileDialogRequest&) { return g_fileAnswer; }

void RepRunGui(const std::function<void(QORBQtMainWindow*, ModelObjectTree*)>& body)
{
    guitest::RunGui([body](QORBQtMainWindow* window) { body(window, ModelObjectTree::instance()); });
}

bool RepLoad(const QString& path)
{
    const QByteArray name = path.toUtf8();
    return Run(script::kSymLoadFile, {"symloadfile", name.constData()}) == 1;
}

MOTListViewItem* RepChild(QTreeWidgetItem* item, const QString& text)
{
    for (int i = 0; item && i < item->childCount(); ++i)
        if (item->child(i)->text(0) == text)
            return static_cast<MOTListViewItem*>(item->child(i));
    return nullptr;
}

QStringList RepChildTexts(QTreeWidgetItem* item)
{
    QStringList texts;
    for (int i = 0; item && i < item->childCount(); ++i)
        texts << item->child(i)->text(0);
    texts.sort();
    return texts;
}

bool RepHasIcon(QTreeWidgetItem* item, int index) { return item && item->icon(0).cacheKey() == GetIcon(index).cacheKey(); }

QAction* FindAction(QMenu* menu, const QString& path)
{
    const QStringList parts = path.split('>');
    for (QAction* a : menu->actions()) {
        if (a->text() != parts.first())
            continue;
        if (parts.size() == 1)
            return a;
        return a->menu() ? FindAction(a->menu(), parts.mid(1).join('>')) : nullptr;
    }
    return nullptr;
}

// The item selected, its context menu made ready, the action (a ">" path into submenus) triggered.
// False when the item shows no menu or the action is missing or disabled.
bool RepChoose(ModelObjectTree* tree, MOTListViewItem* item, const QString& path, bool checked = true)
{
    tree->clearSelection();
    tree->setCurrentItem(item);
    item->setSelected(true);
    QMenu* menu = tree->menuForItem(item);
    if (!menu)
        return false;
    QAction* action = FindAction(menu, path);
    if (!action || !action->isEnabled())
        return false;
    if (action->isCheckable())
        action->setChecked(!checked);
    action->trigger();
    return true;
}

CompositeCommodityGroup* Group(const QString& name) { return CommodityGroupManager::instance()->findGroup(name); }

} // namespace

class TreeReportActionsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cutCopyAndPasteOfCommodities();
    void aCutGroupIsNotPastedIntoItsOwnSubgroup();
    void aMoveTakesOnlyTheCutOneFromItsGroup_data();
    void aMoveTakesOnlyTheCutOneFromItsGroup();
    void aCutGroupMovesAsItIsAtThePaste();
    void aCopyAfterACutLeavesTheCutOneWhereItIs_data();
    void aCopyAfterACutLeavesTheCutOneWhereItIs();
    void aCutRefusedAtItsFirstPasteMovesAtTheNext_data();
    void aCutRefusedAtItsFirstPasteMovesAtTheNext();
    void theClipboardFollowsACommodityRenamedOrDeleted();
    void commoditiesPastedIntoTheFolderAreShownThere();
    void aCutCommodityTakenOutBeforeThePasteIsShownWhereItIsPasted();
    void groupPropertiesRenameTheGroupAfterTheTreeWasRebuilt();
    void aDescriptionChangedInTheGroupPropertiesMarksTheModelModified();
    void filterByGroupsAndCommodities();
    void oneOfTwoCommoditiesOfOneNameIsFilteredAndShown();
    void savingTurnsTheFilterOff();
    void bothSavesTurnTheFilterOff_data();
    void bothSavesTurnTheFilterOff();
    void reportGroupsAreNamedAndDeleted();
    void openRunsTheReportsOfAGroup();
    void openMarkedWithoutMarksAndWithAMissingFile();
    void feedbackCancelStopsTheMatching();
    void exportWritesTheQuotedCsvTable();
    void exportToAFullDiskSaysWhy();
    void anXmlExportWhoseRunCouldNotWriteTheSolutionFileWritesNothing();
    void reportModeShowsTheOpenReportsRoot();
    void openingAnOpenReportAgainFreesItsOldPattern();
    void openingAnUnlistedReportKeepsOnePattern();
    void aReportOpenedInFlowModeLeavesTheListOnTheModel();
    void addReportTakesThePatternTheOpenRead();
    void aModelLoadEndsTheFilter();
    void backToFlowAppliesTheFilterAgain();
    void aSolveRunsTheMarkedReports();
    void everyReportAndCommodityEntryIsServed();
    void aDoubleClickOnAReportRunsIt();
    void newReportsAndTheirSave();
    void aRefusedNewFromSelectedLeavesTreeAndModelAsTheyWere();
    void aReportSavedAsADottedFileNameKeepsItsItemAndReport();
    void aReportSavedAsAnotherReportsNameIsToldApart();
    void scenariosFollowTheReportsTheyList();
    void aNewReportSavedWithTheModelStaysShown();
    void aNewReportSavedWithTheModelAsAnotherReportsNameIsToldApart();
    void readingAReportClosesTheOpenDataEditorWindows();

private:
    QTemporaryDir dir_;
    QString copy(const QString& from, const QString& name)
    {
        const QString to = dir_.filePath(name);
        QFile::remove(to);
        QFile::copy(from, to);
        return to;
    }
    // The report fixture model with the report "sup" (one Supply with its name and maximum) in a
    // group "Weekly".
    ModelQuery* loadReportFixture()
    {
        if (!RepLoad(copy(TAV_TESTDATA_DIR "/reports/model.sym", "model.sym")))
            return nullptr;
        const QString smt = copy(TAV_TESTDATA_DIR "/reports/sup.smt", "sup.smt");
        ModelQueryManager* queries = ModelQueryManager::instance();
        queries->addGroup("Reports", "Weekly", "", false);
        return queries->addQueryToGroup("Weekly", QDir::toNativeSeparators(smt), "sup", true, false);
    }
};

void TreeReportActionsTest::initTestCase()
{
    QVERIFY(dir_.isValid());
    guitest::StartEngineWithoutModelIn(dir_.path());
    QDir().mkpath(dir_.path() + "/inst");
    RegisterModelTreePanel();
    RegisterViews();
    RegisterEditors();
    Run(script::kReturnFromUi, {"returnfromui", "y"});
    Run(script::kCopyright, {"copyright", "n"});
    SetDialogRunner(RepAnswerDialog);
    SetFileDialogRunner(AnswerFileDialog);
}

void TreeReportActionsTest::init()
{
    GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
    g_boxes.clear();
    QVERIFY(RepLoad(TAV_TESTDATA_DIR "/example-tree.sym"));
}

void TreeReportActionsTest::cutCopyAndPasteOfCommodities()
{
    RepRunGui([](QORBQtMainWindow*, ModelObjectTree* tree) {
        MOTListViewItem* folder = tree->commodityGroupsItem();
        MOTListViewItem* inputs = RepChild(folder, "Inputs");
        MOTListViewItem* products = RepChild(folder, "Products");
        QVERIFY(inputs && products);
        // "Paste" waits for a cut or a copy.
        QVERIFY(!RepChoose(tree, products, "Paste"));

        QVERIFY(RepChoose(tree, RepChild(inputs, "Coke"), "Cut"));
        QCOMPARE(tree->cutItem()->text(0), QStringLiteral("Coke"));
        QVERIFY(RepChoose(tree, products, "Paste"));
        QCOMPARE(RepChildTexts(products), (QStringList{"Coke", "Steel"}));
        QCOMPARE(RepChildTexts(inputs), QStringList{"Iron Ore"});
        QVERIFY(!Group("Inputs")->hasChild("Coke", QString()));
        QVERIFY(Group("Products")->hasChild("Coke", QString()));
        QVERIFY(!tree->cutItem());

        // A second paste copies: a new group gets its own Coke, Products keeps its one.
        QVERIFY(RepChoose(tree, folder, "New Commodity Group"));
        MOTListViewItem* fresh = RepChild(folder, "Group_1");
        QVERIFY(fresh);
        QVERIFY(RepChoose(tree, fresh, "Paste"));
        QCOMPARE(RepChildTexts(fresh), QStringList{"Coke"});
        QCOMPARE(RepChildTexts(products), (QStringList{"Coke", "Steel"}));
        QVERIFY(Group("Group_1")->hasChild("Coke", QString()));

        // A copy leaves its source where it was.
        QVERIFY(RepChoose(tree, RepChild(products, "Steel"), "Copy"));
        QVERIFY(RepChoose(tree, inputs, "Paste"));
        QCOMPARE(RepChildTexts(inputs), (QStringList{"Iron Ore", "Steel"}));
        QCOMPARE(RepChildTexts(products), (QStringList{"Coke", "Steel"}));

        // A commodity is no destination.
        QVERIFY(g_boxes.texts.isEmpty());
        tree->clearSelection();
        RepChild(inputs, "Iron Ore")->setSelected(true);
        tree->slotPasteCommodityGroup();
        QCOMPARE(g_boxes.texts.last(), QStringLiteral("Invalid destination for pasting action."));

        // Duplicate names the copy and opens it for renaming; Delete from Group asks nothing.
        g_boxes.clear();
        QVERIFY(RepChoose(tree, RepChild(inputs, "Iron Ore"), "Duplicate"));
        QVERIFY(RepChild(inputs, "Copy of Iron Ore #1"));
        QVERIFY(RepChoose(tree, RepChild(inputs, "Copy of Iron Ore #1"), "Delete from Group"));
        QVERIFY(!RepChild(inputs, "Copy of Iron Ore #1"));
        QVERIFY(g_boxes.texts.isEmpty());
    });
}

void TreeReportActionsTest::aCutGroupIsNotPastedIntoItsOwnSubgroup()
{
    RepRunGui([](QORBQtMainWindow*, ModelObjectTree* tree) {
        MOTListViewItem* folder = tree->commodityGroupsItem();
        MOTListViewItem* inputs = RepChild(folder, "Inputs");
        QVERIFY(RepChoose(tree, inputs, "New Commodity Group"));
        MOTListViewItem* sub = RepChild(inputs, "Group_1");
        QVERIFY(sub);
        QVERIFY(RepChoose(tree, inputs, "Cut"));
        QVERIFY(RepChoose(tree, sub, "Paste"));
        QCOMPARE(g_boxes.texts, QStringList{"Invalid destination for pasting action."});
        // Nothing moved: the group and its items are where they were, the cut still pending.
        QCOMPARE(RepChild(folder, "Inputs"), inputs);
        QCOMPARE(RepChildTexts(inputs), (QStringList{"Coke", "Group_1", "Iron Ore"}));
        QVERIFY(Group("Inputs") && Group("Group_1"));
        QCOMPARE(tree->cutItem(), inputs);
        // Onto itself: nothing, and no message.
        QVERIFY(RepChoose(tree, inputs, "Paste"));
        QCOMPARE(g_boxes.texts.size(), 1);
        QCOMPARE(RepChild(folder, "Inputs"), inputs);
        // Into another group the move goes through.
        QVERIFY(RepChoose(tree, RepChild(folder, "Products"), "Paste"));
        QVERIFY(!RepChild(folder, "Inputs"));
        MOTListViewItem* moved = RepChild(RepChild(folder, "Products"), "Inputs");
        QVERIFY(moved);
        QCOMPARE(RepChildTexts(moved), (QStringList{"Coke", "Group_1", "Iron Ore"}));
    });
}

void TreeReportActionsTest::aCutGroupMovesAsItIsAtThePaste()
{
    RepRunGui([](QORBQtMainWindow*, ModelObjectTree* tree) {
        CommodityGroupManager* groups = CommodityGroupManager::instance();
        MOTListViewItem* folder = tree->commodityGroupsItem();
        MOTListViewItem* products = RepChild(folder, "Products");
        QVERIFY(RepChoose(tree, RepChild(folder, "Inputs"), "Cut"));
        // Changed after the cut: a member more, another name and description.
        QVERIFY(groups->addCommodityToGroup("Inputs", "Steel", QString()));
        QVERIFY(groups->renameGroupAndItem("Inputs", "Raw"));
        Group("Raw")->description = QStringLiteral("Ore and coke");
        QVERIFY(RepChoose(tree, products, "Paste"));
        QVERIFY(g_boxes.texts.isEmpty());
        QVERIFY(!RepChild(folder, "Raw") && !RepChild(folder, "Inputs"));
        QVERIFY(!RepChild(products, "Inputs"));
        QCOMPARE(RepChildTexts(RepChild(products, "Raw")), (QStringList{"Coke", "Iron Ore", "Steel"}));
        QVERIFY(!Group("Inputs"));
        CompositeCommodityGroup* moved = Group("Raw");
        QVERIFY(moved);
        QCOMPARE(moved->parent, Group("Products"));
        QCOMPARE(moved->description, QStringLiteral("Ore and coke"));
        QVERIFY(moved->hasChild("Steel", QString()));
        QVERIFY(!tree->cutItem());
    });
}

// A copy replaces a cut on the clipboard: the paste that follows copies, and the one cut before
// stays in its group with its one item.
void TreeReportActionsTest::aCopyAfterACutLeavesTheCutOneWhereItIs_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("cut");
    QTest::newRow("a cut commodity") << "Inputs" << "Coke";
    QTest::newRow("a cut group") << "Commodity Groups" << "Inputs";
}

void TreeReportActionsTest::aCopyAfterACutLeavesTheCutOneWhereItIs()
{
    QFETCH(QString, group);
    QFETCH(QString, cut);
    RepRunGui([group, cut](QORBQtMainWindow*, ModelObjectTree* tree) {
        MOTListViewItem* folder = tree->commodityGroupsItem();
        MOTListViewItem* from = group == folder->text(0) ? folder : RepChild(folder, group);
        QVERIFY(RepChoose(tree, RepChild(from, cut), "Cut"));
        QVERIFY(RepChoose(tree, RepChild(RepChild(folder, "Products"), "Steel"), "Copy"));
        MOTListViewItem* inputs = RepChild(folder, "Inputs");
        QVERIFY(RepChoose(tree, inputs, "Paste"));
        QVERIFY(g_boxes.texts.isEmpty());
        QCOMPARE(RepChild(folder, "Inputs"), inputs);
        QCOMPARE(RepChildTexts(inputs), (QStringList{"Coke", "Iron Ore", "Steel"}));
        QCOMPARE(RepChildTexts(RepChild(folder, "Products")), QStringList{"Steel"});
        QVERIFY(Group("Inputs") && Group("Inputs")->hasChild("Coke", QString()));
        QVERIFY(Group("Inputs")->hasChild("Steel", QString()));
        QVERIFY(Group("Products")->hasChild("Steel", QString()));
    });
}

// A cut whose first paste was refused (a child of its name in the way) is still a move: the next
// paste elsewhere takes it from its group and shows it once in the new one.
void TreeReportActionsTest::aCutRefusedAtItsFirstPasteMovesAtTheNext_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("cut");
    QTest::newRow("a commodity") << "G" << "Coke";
    QTest::newRow("a group") << "Commodity Groups" << "G";
}

void TreeReportActionsTest::aCutRefusedAtItsFirstPasteMovesAtTheNext()
{
    QFETCH(QString, from);
    QFETCH(QString, cut);
    const QString path = dir_.filePath("refused-paste.sym");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // H holds a commodity named G and a Coke of its own, so neither G nor G's Coke goes into H.
    file.write("addcommodity <name> \"G\"\naddcommodity <name> \"Coke\"\n"
               "addcommoditygroup \"G\" \"\" \"Commodity Groups\"\naddcommoditygroup \"H\" \"\" \"Commodity Groups\"\n"
               "addcommoditygroup \"K\" \"\" \"Commodity Groups\"\naddcommoditytogroup \"Coke\" \"G\"\n"
               "addcommoditytogroup \"G\" \"H\"\naddcommoditytogroup \"Coke\" \"H\"\n");
    file.close();
    QVERIFY(RepLoad(path));
    RepRunGui([from, cut](QORBQtMainWindow*, ModelObjectTree* tree) {
        MOTListViewItem* folder = tree->commodityGroupsItem();
        MOTListViewItem* source = from == folder->text(0) ? folder : RepChild(folder, from);
        MOTListViewItem* h = RepChild(folder, "H");
        MOTListViewItem* k = RepChild(folder, "K");
        QVERIFY(source && h && k);
        QVERIFY(RepChoose(tree, RepChild(source, cut), "Cut"));
        QVERIFY(RepChoose(tree, h, "Paste"));
        QCOMPARE(RepChildTexts(h), (QStringList{"Coke", "G"}));
        QVERIFY(RepChild(source, cut));
        QVERIFY(tree->cutItem());

        QVERIFY(RepChoose(tree, k, "Paste"));
        QVERIFY(g_boxes.texts.isEmpty());
        QCOMPARE(RepChildTexts(k), QStringList{cut});
        QCOMPARE(RepChildTexts(h), (QStringList{"Coke", "G"}));
        QVERIFY(!tree->cutItem());
        QVERIFY(Group("K")->hasChild(cut, QString()));
        QVERIFY(!Group("K")->children.empty());
        if (cut == "G") {
            QCOMPARE(Group("G")->parent, Group("K"));
            QVERIFY(Group("G")->hasChild("Coke", QString()));
            QCOMPARE(RepChildTexts(RepChild(k, "G")), QStringList{"Coke"});
            QVERIFY(!RepChild(folder, "G"));
        } else {
            QVERIFY(!Group("G")->hasChild("Coke", QString()));
            QVERIFY(RepChildTexts(RepChild(folder, "G")).isEmpty());
        }
        QCOMPARE(Group("K")->children.size(), size_t(1));
    });
}

// What the clipboard holds follows the model's commodities: a commodity renamed since the copy is
// pasted under its new name, a deleted one is not pasted, and neither is a deleted member of a
// held group.
void TreeReportActionsTest::theClipboardFollowsACommodityRenamedOrDeleted()
{
    RepRunGui([](QORBQtMainWindow*, ModelObjectTree* tree) {
        MOTListViewItem* folder = tree->commodityGroupsItem();
        MOTListViewItem* inputs = RepChild(folder, "Inputs");
        MOTListViewItem* products = RepChild(folder, "Products");
        CommodityListData* list = CommodityListData::instance();

        QVERIFY(RepChoose(tree, RepChild(inputs, "Coke"), "Copy"));
        CommodityRecord record;
        record.name = QStringLiteral("Koks");
        record.originalName = QStringLiteral("Coke");
        QVERIFY(list->updateCommodity(record, false));
        QVERIFY(RepChoose(tree, products, "Paste"));
        QCOMPARE(RepChildTexts(products), (QStringList{"Koks", "Steel"}));
        QVERIFY(Group("Products")->hasChild("Koks", QString()));
        QVERIFY(!Group("Products")->hasChild("Coke", QString()));

        QVERIFY(RepChoose(tree, RepChild(products, "Steel"), "Copy"));
        QVERIFY(list->deleteCommodity(FindCommodity("Steel", nullptr)));
        QVERIFY(RepChoose(tree, inputs, "Paste"));
        QCOMPARE(g_boxes.texts, QStringList{"Buffer empty for pasting action."});
        QCOMPARE(RepChildTexts(inputs), (QStringList{"Iron Ore", "Koks"}));
        QVERIFY(!Group("Inputs")->hasChild("Steel", QString()));

        // A cut group whose source is gone is pasted without the member deleted since.
        QVERIFY(RepChoose(tree, inputs, "Cut"));
        QVERIFY(RepChoose(tree, inputs, "Delete Group"));
        QVERIFY(list->deleteCommodity(FindCommodity("Iron Ore", nullptr)));
        QVERIFY(RepChoose(tree, products, "Paste"));
        MOTListViewItem* pasted = RepChild(products, "Inputs");
        QVERIFY(pasted);
        QCOMPARE(RepChildTexts(pasted), QStringList{"Koks"});
        QVERIFY(Group("Inputs") && !Group("Inputs")->hasChild("Iron Ore", QString()));
    });
}

// The folder holds commodities as a group does: one the file files there, a copied one pasted
// there, a cut one pasted there, each shows its item there, also after a save and a load.
void TreeReportActionsTest::commoditiesPastedIntoTheFolderAreShownThere()
{
    const QString saved = dir_.filePath("folder.sym");
    QFile file(saved);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("addcommodity <name> \"Coke\"\naddcommodity <name> \"Steel\"\naddcommodity <name> \"Iron Ore\"\n"
               "addcommoditygroup \"Inputs\" \"\" \"Commodity Groups\"\n"
               "addcommoditygroup \"Products\" \"\" \"Commodity Groups\"\n"
               "addcommoditytogroup \"Iron Ore\" \"Inputs\"\naddcommoditytogroup \"Steel\" \"Products\"\n"
               "addcommoditytogroup \"Coke\" \"Commodity Groups\"\n");
    file.close();
    QVERIFY(RepLoad(saved));
    RepRunGui([saved](QORBQtMainWindow*, ModelObjectTree* tree) {
        MOTListViewItem* folder = tree->commodityGroupsItem();
        CompositeCommodityGroup* root = CommodityGroupManager::instance()->root();
        QCOMPARE(RepChildTexts(folder), (QStringList{"Coke", "Inputs", "Products"}));
        // A group's cut makes the folder a destination.
        QVERIFY(RepChoose(tree, RepChild(folder, "Products"), "Cut"));
        QVERIFY(RepChoose(tree, RepChild(RepChild(folder, "Inputs"), "Iron Ore"), "Copy"));
        QVERIFY(RepChoose(tree, folder, "Paste"));
        QVERIFY(RepChoose(tree, RepChild(RepChild(folder, "Products"), "Steel"), "Cut"));
        QVERIFY(RepChoose(tree, folder, "Paste"));
        QVERIFY(g_boxes.texts.isEmpty());
        const QStringList shown{"Coke", "Inputs", "Iron Ore", "Products", "Steel"};
        QCOMPARE(RepChildTexts(folder), shown);
        for (const char* name : {"Coke", "Steel", "Iron Ore"})
            QVERIFY2(root->hasChild(name, QString()), name);

        const QByteArray name = saved.toUtf8();
        QCOMPARE(Run(script::kSymSave, {"symsave", name.constData()}), 1);
        QVERIFY(RepLoad(saved));
        folder = tree->commodityGroupsItem();
        QCOMPARE(RepChildTexts(folder), shown);
        MOTListViewItem* coke = RepChild(folder, "Coke");
        QVERIFY(coke);
        QCOMPARE(coke->itemKind, int(KindCommodity));
        QVERIFY(RepChoose(tree, coke, "Delete from Group"));
        QVERIFY(!CommodityGroupManager::instance()->root()->hasChild("Coke", QString()));
        QVERIFY(!RepChild(folder, "Coke"));
    });
}

// A cut commodity taken out of its group before the paste is still on the clipboard: pasted, it is
// filed and shown in the destination.
void TreeReportActionsTest::aCutCommodityTakenOutBeforeThePasteIsShownWhereItIsPasted()
{
    RepRunGui([](QORBQtMainWindow*, ModelObjectTree* tree) {
        MOTListViewItem* folder = tree->commodityGroupsItem();
        MOTListViewItem* inputs = RepChild(folder, "Inputs");
        MOTListViewItem* products = RepChild(folder, "Products");
        QVERIFY(RepChoose(tree, RepChild(inputs, "Coke"), "Cut"));
        QVERIFY(RepChoose(tree, RepChild(inputs, "Coke"), "Delete from Group"));
        QVERIFY(!tree->cutItem());
        QVERIFY(RepChoose(tree, products, "Paste"));
        QVERIFY(g_boxes.texts.isEmpty());
        QCOMPARE(RepChildTexts(products), (QStringList{"Coke", "Steel"}));
        QCOMPARE(RepChildTexts(inputs), QStringList{"Iron Ore"});
        QVERIFY(Group("Products")->hasChild("Coke", QString()));
    });
}

// The group's properties window stays open beside the tree: its rename reaches the group's item
// as the tree shows it then, also after the branch was built again, and sorts it by the new name.
void TreeReportActionsTest::groupPropertiesRenameTheGroupAfterTheTreeWasRebuilt()
{
    RepRunGui([](QORBQtMainWindow*, ModelObjectTree* tree) {
        QVERIFY(RepChoose(tree, RepChild(tree->commodityGroupsItem(), "Inputs"), "Properties"));
        CommodityGroupPropertyDialogImpl* dialog = CommodityGroupPropertyDialogImpl::instance(nullptr, nullptr);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->nameField()->text(), QStringLiteral("Inputs"));
        QVERIFY(RepLoad(TAV_TESTDATA_DIR "/example-tree.sym"));
        MOTListViewItem* folder = tree->commodityGroupsItem();
        QVERIFY(RepChild(folder, "Inputs"));
        dialog->nameField()->setText(QStringLiteral("Zinc and more"));
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        QVERIFY(g_boxes.texts.isEmpty());
        QVERIFY(Group("Zinc and more") && !Group("Inputs"));
        MOTListViewItem* renamed = RepChild(folder, "Zinc and more");
        QVERIFY(renamed);
        QCOMPARE(renamed->text(1), QStringLiteral("Zinc and more"));
        QVERIFY(!RepChild(folder, "Inputs"));
        QCOMPARE(RepChildTexts(renamed), (QStringList{"Coke", "Iron Ore"}));
    });
}

// A description changed in the group's properties is a change of the model: a close offers to save
// it. OK with nothing changed is none.
void TreeReportActionsTest::aDescriptionChangedInTheGroupPropertiesMarksTheModelModified()
{
    RepRunGui([](QORBQtMainWindow*, ModelObjectTree* tree) {
        MOTListViewItem* inputs = RepChild(tree->commodityGroupsItem(), "Inputs");
        CommodityGroupPropertyDialogImpl* dialog = CommodityGroupPropertyDialogImpl::instance(nullptr, nullptr);
        SetModelModified(false);
        QVERIFY(RepChoose(tree, inputs, "Properties"));
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        QVERIFY(!IsModelModified());
        QVERIFY(RepChoose(tree, inputs, "Properties"));
        QCOMPARE(dialog->descriptionField()->text(), QStringLiteral("Raw materials"));
        dialog->descriptionField()->setText(QStringLiteral("Ore and coke"));
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        QCOMPARE(CommodityGroupManager::instance()->groupDescription("Inputs"), QStringLiteral("Ore and coke"));
        QVERIFY(IsModelModified());
    });
}

void TreeReportActionsTest::aMoveTakesOnlyTheCutOneFromItsGroup_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("cutGroup");
    const QString head = "addcommodity <name> \"Steel\" <commodityId> \"ST\"\naddcommodity <name> \"Coke\"\n"
                         "addcommoditygroup \"G\" \"\" \"Commodity Groups\"\n"
                         "addcommoditygroup \"H\" \"\" \"Commodity Groups\"\n";
    const QString subgroup = "addcommoditygroup \"Steel\" \"\" \"G\"\naddcommoditytogroup \"Coke\" \"Steel\"\n";
    const QString commodity = "addcommoditytogroup \"Steel\" \"G\" \"ST\"\n";
    // The one of the same name that is not moved stands first in the group.
    QTest::newRow("a commodity beside a subgroup of its name") << head + subgroup + commodity << false;
    QTest::newRow("a group beside a commodity of its name") << head + commodity + subgroup << true;
}

void TreeReportActionsTest::aMoveTakesOnlyTheCutOneFromItsGroup()
{
    QFETCH(QString, model);
    QFETCH(bool, cutGroup);
    const QString path = dir_.filePath("same-names.sym");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(model.toUtf8());
    file.close();
    QVERIFY(RepLoad(path));
    RepRunGui([cutGroup](QORBQtMainWindow*, ModelObjectTree* tree) {
        auto entry = [](CompositeCommodityGroup* group, bool isGroup) -> CommodityComponent* {
            for (CommodityComponent* c : group->children)
                if (c->name == "Steel" && c->isGroup() == isGroup)
                    return c;
            return nullptr;
        };
        MOTListViewItem* folder = tree->commodityGroupsItem();
        MOTListViewItem* g = RepChild(folder, "G");
        MOTListViewItem* h = RepChild(folder, "H");
        QVERIFY(g && h);
        MOTListViewItem* cut = nullptr;
        for (int i = 0; i < g->childCount(); ++i) {
            auto* child = static_cast<MOTListViewItem*>(g->child(i));
            if (child->text(0) == "Steel" && (child->itemKind == KindCommodityGroup) == cutGroup)
                cut = child;
        }
        QVERIFY(cut);
        QVERIFY(RepChoose(tree, cut, "Cut"));
        QVERIFY(RepChoose(tree, h, "Paste"));
        QVERIFY(g_boxes.texts.isEmpty());

        // The moved one is in H only; the other one of its name stays in G with what it holds.
        QVERIFY(!entry(Group("G"), cutGroup));
        QVERIFY(entry(Group("H"), cutGroup));
        QVERIFY(entry(Group("G"), !cutGroup));
        QVERIFY(!entry(Group("H"), !cutGroup));
        CommodityComponent* steel = entry(cutGroup ? Group("G") : Group("H"), false);
        QCOMPARE(steel ? steel->id : QString(), QStringLiteral("ST"));
        auto* sub = static_cast<CompositeCommodityGroup*>(entry(cutGroup ? Group("H") : Group("G"), true));
        QVERIFY(sub && sub->hasChild("Coke", QString()));
        QCOMPARE(RepChildTexts(g), QStringList{"Steel"});
        QCOMPARE(RepChildTexts(h), QStringList{"Steel"});
    });
}

void TreeReportActionsTest::filterByGroupsAndCommodities()
{
    RepRunGui([](QORBQtMainWindow*, ModelObjectTree* tree) {
        MOTListViewItem* folder = tree->commodityGroupsItem();
        MOTListViewItem* inputs = RepChild(folder, "Inputs");
        MOTListViewItem* products = RepChild(folder, "Products");
        QVERIFY(!tree->filterOffAction()->isEnabled());

        QVERIFY(RepChoose(tree, inputs, "Filter"));
        QVERIFY(g_boxes.texts.isEmpty());
        QVERIFY(tree->commodityFilterActive());
        QVERIFY(tree->filterOffAction()->isEnabled());
        QVERIFY(RepHasIcon(inputs, 72) && RepHasIcon(RepChild(inputs, "Coke"), 73));
        QVERIFY(CurrentModelRoot()->displayOptions & 128u);
        // The menu shows the check on the filter's own item only.
        QVERIFY(FindAction(tree->menuForItem(inputs), "Filter")->isChecked());
        QVERIFY(!FindAction(tree->menuForItem(products), "Filter")->isChecked());

        // Another filter gives the former one its plain icons back.
        QVERIFY(RepChoose(tree, RepChild(products, "Steel"), "Filter"));
        QVERIFY(RepHasIcon(inputs, 53) && RepHasIcon(RepChild(inputs, "Coke"), 52));
        QVERIFY(RepHasIcon(RepChild(products, "Steel"), 73));
        QCOMPARE(tree->commodityFilterItem(), RepChild(products, "Steel"));

        // An empty group: the message, and the filter stays on with its icon.
        QVERIFY(RepChoose(tree, folder, "New Commodity Group"));
        MOTListViewItem* empty = RepChild(folder, "Group_1");
        QVERIFY(RepChoose(tree, empty, "Filter"));
        QCOMPARE(g_boxes.texts, QStringList{"There are no valid commodities in this group."});
        QVERIFY(tree->commodityFilterActive());
        QVERIFY(RepHasIcon(empty, 72));
        QVERIFY(RepHasIcon(RepChild(products, "Steel"), 52));

        // "Filter Off" on the folder.
        QVERIFY(RepChoose(tree, folder, "Filter Off"));
        QVERIFY(!tree->commodityFilterActive());
        QVERIFY(!tree->commodityFilterItem());
        QVERIFY(RepHasIcon(empty, 53));
        QVERIFY(!(CurrentModelRoot()->displayOptions & 128u));
        QVERIFY(!tree->filterOffAction()->isEnabled());
        // Unchecking "Filter" turns it off too.
        QVERIFY(RepChoose(tree, inputs, "Filter"));
        QVERIFY(RepChoose(tree, inputs, "Filter", false));
        QVERIFY(!tree->commodityFilterActive());
        QVERIFY(RepHasIcon(inputs, 53));

        // In Report mode the commodity menus are not shown; the report menus are.
        GraphModeManager::instance()->setGraphMode(kGraphModeReport);
        QVERIFY(!tree->menuForItem(inputs));
        QVERIFY(!tree->menuForItem(folder));
        QVERIFY(tree->menuForItem(tree->reportsItem()));
    });
}

// Two commodities may share a name when one has an id: a group's filter and a commodity's
// properties reach the one the group holds, not the other one of its name.
void TreeReportActionsTest::oneOfTwoCommoditiesOfOneNameIsFilteredAndShown()
{
    const QString path = dir_.filePath("two-steels.sym");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("addcommodity <name> Steel <commodityId> ID4 <description> coil\n"
               "addcommodity <name> Steel <description> plain\n"
               "addcommoditygroup A \"\" \"Commodity Groups\"\naddcommoditytogroup Steel A ID4\n");
    file.close();
    QVERIFY(RepLoad(path));
    RepRunGui([](QORBQtMainWindow*, ModelObjectTree* tree) {
        MOTListViewItem* a = RepChild(tree->commodityGroupsItem(), "A");
        QVERIFY(a);
        QVERIFY(RepChoose(tree, a, "Filter"));
        QVERIFY(g_boxes.texts.isEmpty());
        QVERIFY(FindCommodity(nullptr, "ID4")->base.flags & ObjFlagSelected);
        QVERIFY(!(FindCommodity("Steel", nullptr)->base.flags & ObjFlagSelected));
        QVERIFY(RepChoose(tree, RepChild(a, "Steel"), "Properties"));
        CommodityPropertyDialogImpl* dialog = CommodityPropertyDialogImpl::instance(nullptr, nullptr);
        QCOMPARE(dialog->descriptionLabel()->text(), QStringLiteral("coil"));
        QCOMPARE(dialog->nameLabel()->text(), QStringLiteral("Steel\n(ID4)"));
        dialog->hide();
    });
}

void TreeReportActionsTest::savingTurnsTheFilterOff()
{
    QVERIFY(RepLoad(copy(TAV_TESTDATA_DIR "/example-tree.sym", "saved.sym")));
    RepRunGui([this](QORBQtMainWindow* w, ModelObjectTree* tree) {
        MOTListViewItem* inputs = RepChild(tree->commodityGroupsItem(), "Inputs");
        QVERIFY(RepChoose(tree, inputs, "Filter"));
        QVERIFY(tree->commodityFilterActive());
        QFile::remove(dir_.filePath("saved.sym"));
        w->slotSaveSym();
        QVERIFY(!tree->commodityFilterActive());
        QVERIFY(RepHasIcon(inputs, 53));
        QVERIFY(QFile::exists(dir_.filePath("saved.sym")));
        // The filter's display bits were not saved.
        QFile saved(dir_.filePath("saved.sym"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll().contains("addcommoditygroup"));
    });
}

void TreeReportActionsTest::bothSavesTurnTheFilterOff_data()
{
    QTest::addColumn<bool>("saveAs");
    QTest::newRow("Save") << false;
    QTest::newRow("Save As") << true;
}

// The filter's display flags ("<HideLonelyNodes>", "<HideUnselectedCommodities>") belong to the
// filter, not to the model: Save and Save As turn it off first, so the file reopens showing every
// arc instead of hiding them all behind a filter the tree no longer has. Filtering by a group whose
// flow passes no block leaves the model unmarked, and the file saved is the one saved before.
void TreeReportActionsTest::bothSavesTurnTheFilterOff()
{
    QFETCH(bool, saveAs);
    const QString model = copy(TAV_TESTDATA_DIR "/example-tree.sym", "filtered.sym");
    QVERIFY(RepLoad(model));
    RepRunGui([&](QORBQtMainWindow* w, ModelObjectTree* tree) {
        const QString before = dir_.filePath("before.sym");
        QCOMPARE(Run(script::kSymSave, {"symsave", before.toUtf8().constData()}), 1);
        QVERIFY(RepLoad(model));
        SetModelModified(false);
        SetDocumentModified(false);
        MOTListViewItem* products = RepChild(tree->commodityGroupsItem(), "Products");
        QVERIFY(RepChoose(tree, products, "Filter"));
        QVERIFY(tree->commodityFilterActive());
        QVERIFY(CurrentModelRoot()->displayOptions & 128u);
        QVERIFY(!IsModelModified() && !IsDocumentModified());
        const QString path = saveAs ? dir_.filePath("saved-as.sym") : model;
        if (saveAs) {
            QFile::remove(path);
            g_fileAnswer = {path, "*.sym"};
            w->slotSaveAsSym();
            g_fileAnswer = {};
        } else {
            w->slotSaveSym();
        }
        QVERIFY(!tree->commodityFilterActive());
        QVERIFY(RepHasIcon(products, 53));
        QVERIFY(!(CurrentModelRoot()->displayOptions & (2u | 128u)));
        const QByteArray saved = guitest::ComparableSave(path), was = guitest::ComparableSave(before);
        QVERIFY2(saved == was, qPrintable(guitest::FirstDifference(was, saved)));
        QVERIFY(saved.contains("<HideLonelyNodes> False") && saved.contains("<HideUnselectedCommodities> False"));
        QVERIFY(RepLoad(path));
        QVERIFY(!(CurrentModelRoot()->displayOptions & (2u | 128u)));
    });
}

void TreeReportActionsTest::reportGroupsAreNamedAndDeleted()
{
    RepRunGui([](QORBQtMainWindow*, ModelObjectTree* tree) {
        MOTListViewItem* reports = tree->reportsItem();
        QVERIFY(RepChoose(tree, reports, "New Group"));
        QVERIFY(RepChoose(tree, reports, "New Group"));
        QVERIFY(RepChild(reports, "Group_1") && RepChild(reports, "Group_2"));
        ModelQueryManager* queries = ModelQueryManager::instance();
        QVERIFY(queries->findGroup("Group_1") && queries->findGroup("Group_2"));
        // Past the former limit of 999 the names go on.
        for (int n = 3; n <= 1001; ++n)
            queries->addGroup("Reports", QStringLiteral("Group_%1").arg(n), "", false);
        QCOMPARE(queries->makeUniqueGroupName("Group"), QStringLiteral("Group_1002"));

        // No answers No: nothing goes.
        g_boxes.answer = 2;
        QVERIFY(RepChoose(tree, RepChild(reports, "Group_1"), "Delete"));
        QCOMPARE(g_boxes.titles, QStringList{"Delete Report Group"});
        QCOMPARE(g_boxes.texts, QStringList{"Are you sure you want to delete \"Group_1\"?"});
        QVERIFY(RepChild(reports, "Group_1"));
        g_boxes.answer = 1;
        QVERIFY(RepChoose(tree, RepChild(reports, "Group_1"), "Delete"));
        QVERIFY(!RepChild(reports, "Group_1"));
        QVERIFY(!queries->findGroup("Group_1"));
        QVERIFY(IsModelModified());
    });
}

void TreeReportActionsTest::openRunsTheReportsOfAGroup()
{
    ModelQuery* sup = loadReportFixture();
    QVERIFY(sup);
    RepRunGui([sup](QORBQtMainWindow*, ModelObjectTree* tree) {
        MOTListViewItem* weekly = RepChild(tree->reportsItem(), "Weekly");
        QVERIFY(weekly && RepChild(weekly, "sup"));
        sup->hasOutput = false;
        QFile::remove(ModelQueryManager::instance()->getQueryOutputFileName());
        QVERIFY(RepChoose(tree, weekly, "Open>On Model"));
        QVERIFY(sup->hasOutput);
        QFile out(ModelQueryManager::instance()->getQueryOutputFileName());
        QVERIFY(out.open(QIODevice::ReadOnly));
        const QByteArray text = out.readAll();
        QVERIFY(text.contains("S1") && text.contains("S2") && text.contains("S3"));
        // The run kept the mode and the selection; the model's root is current again.
        QCOMPARE(GraphModeManager::instance()->mode, int(kGraphModeFlow));
        QCOMPARE(tree->firstSelectedItem(), weekly);
        QCOMPARE(CurrentModelRoot(), ModelQueryManager::instance()->mainRoot());
        // The only boxes are the data editor's, which this installation lacks.
        for (const QString& t : g_boxes.texts)
            QCOMPARE(t, QStringLiteral("Unable to start the Data Editor.  Unknown error - the Data Editor executable "
                                       "might be corrupted."));

        // An empty group: "Open" tells so.
        g_boxes.clear();
        ModelQueryManager::instance()->addGroup("Reports", "Empty", "", false);
        tree->reloadReportItems();
        MOTListViewItem* empty = RepChild(tree->reportsItem(), "Empty");
        // Its menu keeps "Open" disabled; the slot itself still answers.
        tree->menuForItem(empty);
        QVERIFY(!FindAction(tree->menuForItem(empty), "Open")->isEnabled());
        tree->clearSelection();
        empty->setSelected(true);
        tree->slotOpenModelReports();
        QCOMPARE(g_boxes.titles, QStringList{"Run Reports"});
        QCOMPARE(g_boxes.texts, QStringList{"No active components found!"});
    });
}

void TreeReportActionsTest::openMarkedWithoutMarksAndWithAMissingFile()
{
    ModelQuery* sup = loadReportFixture();
    QVERIFY(sup);
    // R's file is gone; it is still marked.
    const QString missing = QDir::toNativeSeparators(dir_.filePath("R.smt"));
    QFile::remove(missing);
    ModelQuery* r = ModelQueryManager::instance()->addQueryToGroup("Weekly", missing, "R", true, false);
    QVERIFY(r && r->active);
    RepRunGui([sup, r](QORBQtMainWindow*, ModelObjectTree* tree) {
        MOTListViewItem* weekly = RepChild(tree->reportsItem(), "Weekly");
        QVERIFY(weekly);
        QVERIFY(RepChoose(tree, weekly, "Open Marked>On Model"));
        QVERIFY(g_boxes.texts.contains("Please save the report R first and then run it again."));
        QVERIFY(!r->active);
        QVERIFY(sup->hasOutput);

        // Nothing marked any more: the two messages of the marked runs.
        QVERIFY(RepChoose(tree, weekly, "Unmark All for AutoOpen"));
        QVERIFY(!sup->active);
        g_boxes.clear();
        QVERIFY(RepChoose(tree, weekly, "Open Marked>On Model"));
        QCOMPARE(g_boxes.texts, QStringList{"No marked report is found!"});
        g_boxes.clear();
        QVERIFY(RepChoose(tree, weekly, "Open Marked>Sets"));
        QCOMPARE(g_boxes.texts, QStringList{"No active components found!"});
        // Marking again marks only the report whose file exists.
        QVERIFY(RepChoose(tree, weekly, "Mark All for AutoOpen"));
        QVERIFY(sup->active && !r->active);
    });
}

void TreeReportActionsTest::feedbackCancelStopsTheMatching()
{
    // A model file above 400000 bytes: many supplies with long names.
    const QString path = dir_.filePath("big.sym");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("addperiod <name> \"P1\"\n");
        for (int i = 0; i < 5000; ++i)
            f.write(QStringLiteral("addnode <type> \"Supply\" <name> \"Supplier number %1 of a rather large model "
                                   "for the feedback window\" <x> %2 <y> 10 <max> 100\n")
                        .arg(i, 5, 10, QLatin1Char('0'))
                        .arg(i * 10)
                        .toUtf8());
    }
    QVERIFY(QFileInfo(path).size() > 400000);
    QVERIFY(RepLoad(path));
    const QString smt = copy(TAV_TESTDATA_DIR "/reports/sup.smt", "sup.smt");
    ModelQuery* sup = ModelQueryManager::instance()->addQueryToGroup("Reports", smt, "sup", true, false);
    QVERIFY(sup);
    RepRunGui([sup](QORBQtMainWindow*, ModelObjectTree* tree) {
        MOTListViewItem* item = RepChild(tree->reportsItem(), "sup");
        QVERIFY(item);
        bool shown = false;
        QString title;
        QTimer clicker;
        clicker.setInterval(0);
        QObject::connect(&clicker, &QTimer::timeout, [&] {
            FeedbackDialog* dialog = FeedbackDialog::current();
            if (!dialog || !dialog->isVisible())
                return;
            shown = true;
            title = dialog->windowTitle();
            // Once the output has grown, Cancel.
            if (dialog->sizeLabel()->text() == QLatin1String("0.00 KB"))
                return;
            clicker.stop();
            for (QPushButton* b : dialog->findChildren<QPushButton*>())
                if (b->text() == QLatin1String("&Cancel"))
                    b->click();
        });
        clicker.start();
        QVERIFY(RepChoose(tree, item, "Open>On Model"));
        clicker.stop();
        QVERIFY(shown);
        QCOMPARE(title, QStringLiteral("Meridane"));
        QVERIFY(MatchMGT::instance()->cancelled());
        QVERIFY(MatchMGT::instance()->matchCount() > 0);
        QVERIFY(MatchMGT::instance()->matchCount() < 5000);
        // The window went with the run, and a cancelled run starts no data editor.
        QVERIFY(!FeedbackDialog::current());
        for (const QString& t : g_boxes.texts)
            QVERIFY2(!t.startsWith("Unable to start the Data Editor."), qPrintable(t));
        (void)sup;
    });
}

void TreeReportActionsTest::exportWritesTheQuotedCsvTable()
{
    ModelQuery* sup = loadReportFixture();
    QVERIFY(sup);
    RepRunGui([this](QORBQtMainWindow*, ModelObjectTree* tree) {
        MOTListViewItem* item = RepChild(RepChild(tree->reportsItem(), "Weekly"), "sup");
        QVERIFY(item);
        const QString target = dir_.filePath("sup-table.txt");
        g_fileAnswer = {target, "CSV (Comma delimited) (*.csv)"};
        QVERIFY(RepChoose(tree, item, "Export..."));
        g_fileAnswer = {};
        // The extension follows the filter.
        QFile csv(dir_.filePath("sup-table.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QByteArray text = csv.readAll();
        // Columns in label order, every value quoted.
        QVERIFY2(text.startsWith("\"Max\",\"Supplier\""), text.constData());
        QVERIFY2(text.contains(",\"S2\""), text.constData());
        QCOMPARE(GraphModeManager::instance()->mode, int(kGraphModeFlow));
        QCOMPARE(CurrentModelRoot(), ModelQueryManager::instance()->mainRoot());
        // A cancelled dialog writes nothing.
        QFile::remove(csv.fileName());
        QVERIFY(RepChoose(tree, item, "Export..."));
        QVERIFY(!QFile::exists(csv.fileName()));
    });
}

// A full disk (the names are links to /dev/full): both the CSV and the XML export show the system's
// reason in a box, and the links stay links.
void TreeReportActionsTest::exportToAFullDiskSaysWhy()
{
    if (!QFile::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full");
    ModelQuery* sup = loadReportFixture();
    QVERIFY(sup);
    RepRunGui([this](QORBQtMainWindow*, ModelObjectTree* tree) {
        MOTListViewItem* item = RepChild(RepChild(tree->reportsItem(), "Weekly"), "sup");
        QVERIFY(item);
        struct Case {
            const char* extension;
            const char* filter;
            QString told;
        };
        const QString csv = dir_.filePath("full.csv"), xml = dir_.filePath("full.xml");
        const Case cases[] = {
            {"csv", "CSV (Comma delimited) (*.csv)",
             QStringLiteral("Not enough space in .csv output file.\nCould not write \"%1\": No space left on device").arg(csv)},
            {"xml", "XML (*.xml)", QStringLiteral("Could not write \"%1\": No space left on device").arg(xml)},
        };
        for (const Case& c : cases) {
            const QString target = dir_.filePath(QStringLiteral("full.") + c.extension);
            QFile::remove(target);
            QVERIFY(QFile::link(QStringLiteral("/dev/full"), target));
            g_boxes.clear();
            g_fileAnswer = {dir_.filePath("full"), QString::fromLatin1(c.filter)};
            QVERIFY(RepChoose(tree, item, "Export..."));
            g_fileAnswer = {};
            QVERIFY2(g_boxes.texts.contains(c.told), qPrintable(g_boxes.texts.join(QLatin1Char('|'))));
            QVERIFY(QFileInfo(target).isSymLink());
            QFile::remove(target);
        }
    });
}

// The XML export converts the solution file its run writes. When the run cannot write it (here a
// disk that fills up part way), the former solution file, with other results, stays where it was: it
// is not converted, and no XML file appears.
void TreeReportActionsTest::anXmlExportWhoseRunCouldNotWriteTheSolutionFileWritesNothing()
{
    ModelQuery* sup = loadReportFixture();
    QVERIFY(sup);
    RepRunGui([this, sup](QORBQtMainWindow*, ModelObjectTree* tree) {
        MOTListViewItem* item = RepChild(RepChild(tree->reportsItem(), "Weekly"), "sup");
        QVERIFY(item);
        ModelQueryManager* queries = ModelQueryManager::instance();
        const QString solution = dir_.filePath("former.smart");
        queries->setQueryOutputFileName(solution);
        const QByteArray former = "# Start of output for smart graph: " + sup->name().toUtf8() +
                                  "\n# addroot <supplyPlanName> \"\" <demandPlanName> \"\" <planId> \"\" "
                                  "<description> \"\"\nFieldNames:Max\tSupplier\t\nFieldTypes:Number\tString\t\n"
                                  "PeriodValues:P1\t\n1\tSTALE\t### ,,\n# End of output for smart graph: " +
                                  sup->name().toUtf8() + "\n";
        {
            QFile f(solution);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(former), qint64(former.size()));
        }
        const QString xml = dir_.filePath("stale.xml");
        QFile::remove(xml);
        g_boxes.clear();
        g_fileAnswer = {xml, "XML (*.xml)"};
        {
            // The run's text (six tuples) goes beyond the limit; the former text's XML would not.
            FileSizeLimit limit(750);
            QVERIFY(RepChoose(tree, item, "Export..."));
        }
        g_fileAnswer = {};
        QVERIFY2(g_boxes.texts.join('|').contains("Not enough space in Smart output file."),
                 qPrintable(g_boxes.texts.join('|')));
        QFile kept(solution);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), former);
        QVERIFY2(!QFile::exists(xml), qPrintable(xml));
        queries->setQueryOutputFileName(QString::fromStdString(GetSmartFilePath()));
    });
}

void TreeReportActionsTest::reportModeShowsTheOpenReportsRoot()
{
    ModelQuery* sup = loadReportFixture();
    QVERIFY(sup);
    RepRunGui([sup](QORBQtMainWindow*, ModelObjectTree* tree) {
        Root* model = ModelQueryManager::instance()->mainRoot();
        QVERIFY(model && model->currencyFirst);
        GraphModeManager::instance()->setGraphMode(kGraphModeReport);
        MOTListViewItem* item = RepChild(RepChild(tree->reportsItem(), "Weekly"), "sup");
        tree->clearSelection();
        item->setSelected(true);
        QVERIFY(sup->loaded && sup->root);
        QCOMPARE(CurrentModelRoot(), sup->root);
        // Switching modes: the model's root in Flow, the open report's again in Report mode,
        // where it reads the model's currencies and risk strategies.
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
        QCOMPARE(CurrentModelRoot(), model);
        GraphModeManager::instance()->setGraphMode(kGraphModeReport);
        QCOMPARE(CurrentModelRoot(), sup->root);
        QCOMPARE(sup->root->currencyFirst, model->currencyFirst);
        QCOMPARE(sup->root->riskFirst, model->riskFirst);
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
        // Removing the report frees its root and leaves the model's currencies alone.
        QVERIFY(ModelQueryManager::instance()->removeQueryFromGroup(sup->name(), "Weekly"));
        QVERIFY(model->currencyFirst && model->currencyFirst->code);
    });
}

// "Open" of a report that is listed and open in Report mode reads its file again: each time its old
// pattern is freed and the report stays open on the new one (its records, the current root, the
// display); a modified report is read again only when "Load original?" is answered Yes. Flow mode
// and back, a run and the report's removal go on with the new pattern.
void TreeReportActionsTest::openingAnOpenReportAgainFreesItsOldPattern()
{
    ModelQuery* sup = loadReportFixture();
    QVERIFY(sup);
    RepRunGui([sup](QORBQtMainWindow* w, ModelObjectTree* tree) {
        LiveRoots roots;
        ModelQueryManager* queries = ModelQueryManager::instance();
        GraphModeManager::instance()->setGraphMode(kGraphModeReport);
        MOTListViewItem* item = RepChild(RepChild(tree->reportsItem(), "Weekly"), "sup");
        QVERIFY(item);
        tree->clearSelection();
        item->setSelected(true);
        QVERIFY(sup->loaded && sup->root);
        QCOMPARE(CurrentModelRoot(), sup->root);
        const int live = roots.count();
        const auto openAgain = [&] {
            QString chosen;
            g_fileAnswer = {sup->name(), "*.smt"};
            w->slotLoadSmt(chosen);
            g_fileAnswer = {};
        };
        const auto onItsPattern = [&] {
            QCOMPARE(roots.count(), live);
            QVERIFY(queries->getCurrentQuery());
            QCOMPARE(queries->getCurrentQuery()->root, sup->root);
            QCOMPARE(CurrentModelRoot(), sup->root);
            QCOMPARE(DisplayWidget()->view().graph, sup->root->topGraph);
        };
        for (int i = 0; i < 3; ++i) {
            Root* old = sup->root;
            openAgain();
            QVERIFY(sup->root && sup->root != old);
            onItsPattern();
        }
        struct Case {
            bool yes;
        };
        for (const Case c : {Case{false}, Case{true}}) {
            sup->modified = true;
            g_questions.clear();
            g_questionYes = c.yes;
            Root* old = sup->root;
            openAgain();
            g_questionYes = false;
            QCOMPARE(g_questions, QStringList{QStringLiteral("Report has been modified. Load original?")});
            QCOMPARE(sup->root != old, c.yes);
            // Read again, the report equals its file: the next Open does not ask.
            QCOMPARE(sup->modified, !c.yes);
            onItsPattern();
            if (c.yes) {
                g_questions.clear();
                openAgain();
                QVERIFY(g_questions.isEmpty());
                onItsPattern();
            }
        }
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
        QCOMPARE(CurrentModelRoot(), queries->mainRoot());
        GraphModeManager::instance()->setGraphMode(kGraphModeReport);
        onItsPattern();
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
        sup->hasOutput = false;
        QVERIFY(RepChoose(tree, item, "Open>On Model"));
        QVERIFY(sup->hasOutput);
        QVERIFY(queries->removeQueryFromGroup(sup->name(), "Weekly"));
        QCOMPARE(roots.count(), live - 1);
    });
}

// "Open" in Report mode of a report file that no report lists: its pattern is shown, and the open
// report (when one is open) moves to it. Read again and again it stays one pattern; Flow mode and back
// show it again; opening a listed report lets it go.
void TreeReportActionsTest::openingAnUnlistedReportKeepsOnePattern()
{
    ModelQuery* sup = loadReportFixture();
    QVERIFY(sup);
    const QString other = QDir::toNativeSeparators(copy(TAV_TESTDATA_DIR "/reports/sup.smt", "other.smt"));
    RepRunGui([sup, other](QORBQtMainWindow* w, ModelObjectTree* tree) {
        LiveRoots roots;
        ModelQueryManager* queries = ModelQueryManager::instance();
        MOTListViewItem* item = RepChild(RepChild(tree->reportsItem(), "Weekly"), "sup");
        QVERIFY(item);
        const auto shownOnDisplay = [] {
            QVERIFY(CurrentModelRoot() && CurrentModelRoot()->topGraph && CurrentModelRoot()->topGraph->firstNode);
            QCOMPARE(DisplayWidget()->view().graph, CurrentModelRoot()->topGraph);
        };
        struct Case {
            const char* what;
            bool reportOpen;
        };
        for (const Case c : {Case{"no report open", false}, Case{"a report open", true}}) {
            GraphModeManager::instance()->setGraphMode(kGraphModeReport);
            if (c.reportOpen)
                QVERIFY2(RepChoose(tree, item, "Edit"), c.what);
            QCOMPARE(queries->hasCurrentQuery(), c.reportOpen);
            Root* own = sup->root;
            const int live = roots.count();
            for (int i = 0; i < 3; ++i) {
                QString chosen;
                g_fileAnswer = {other, "*.smt"};
                w->slotLoadSmt(chosen);
                g_fileAnswer = {};
                QCOMPARE(roots.count(), live + 1);
                shownOnDisplay();
                QVERIFY(CurrentModelRoot() != own);
                QCOMPARE(sup->root, own);
                if (c.reportOpen) {
                    QCOMPARE(queries->getCurrentQuery()->name(), other);
                    QCOMPARE(queries->getCurrentQuery()->root, CurrentModelRoot());
                }
            }
            Root* kept = CurrentModelRoot();
            if (c.reportOpen) {
                // The open record keeps it through Flow mode.
                GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
                QCOMPARE(CurrentModelRoot(), queries->mainRoot());
                QCOMPARE(roots.count(), live + 1);
                GraphModeManager::instance()->setGraphMode(kGraphModeReport);
                QCOMPARE(CurrentModelRoot(), kept);
                shownOnDisplay();
            }
            QVERIFY2(RepChoose(tree, item, "Edit"), c.what);
            QCOMPARE(roots.count(), live);
            QCOMPARE(CurrentModelRoot(), sup->root);
            shownOnDisplay();
        }
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
    });
}

// "Add Report..." reads the chosen file once: the new report takes the pattern the open command read,
// from Flow mode and from Report mode with another report open; its removal frees it.
void TreeReportActionsTest::addReportTakesThePatternTheOpenRead()
{
    ModelQuery* sup = loadReportFixture();
    QVERIFY(sup);
    const QString other = QDir::toNativeSeparators(copy(TAV_TESTDATA_DIR "/reports/sup.smt", "other.smt"));
    RepRunGui([sup, other](QORBQtMainWindow*, ModelObjectTree* tree) {
        LiveRoots roots;
        ModelQueryManager* queries = ModelQueryManager::instance();
        MOTListViewItem* weekly = RepChild(tree->reportsItem(), "Weekly");
        QVERIFY(weekly);
        struct Case {
            const char* what;
            bool reportOpen;
        };
        for (const Case c : {Case{"from Flow mode", false}, Case{"over an open report", true}}) {
            GraphModeManager::instance()->setGraphMode(c.reportOpen ? kGraphModeReport : kGraphModeFlow);
            if (c.reportOpen)
                QVERIFY2(RepChoose(tree, RepChild(weekly, "sup"), "Edit"), c.what);
            const int live = roots.count();
            g_fileAnswer = {other, "*.smt"};
            const bool chosen = RepChoose(tree, weekly, "Add Report...");
            g_fileAnswer = {};
            QVERIFY2(chosen, c.what);
            ModelQuery* added = queries->findQuery(other);
            QVERIFY2(added && added->loaded && added->root, c.what);
            QVERIFY(added->root->topGraph && added->root->topGraph->firstNode);
            // One pattern more, the added report's: the file was read once.
            QCOMPARE(roots.count(), live + 1);
            QCOMPARE(GraphModeManager::instance()->mode, c.reportOpen ? kGraphModeReport : kGraphModeFlow);
            QVERIFY(queries->getCurrentQuery());
            QCOMPARE(queries->getCurrentQuery()->name(), other);
            QCOMPARE(queries->getCurrentQuery()->root, added->root);
            if (c.reportOpen) {
                QCOMPARE(CurrentModelRoot(), added->root);
                QCOMPARE(DisplayWidget()->view().graph, added->root->topGraph);
            } else {
                QCOMPARE(CurrentModelRoot(), queries->mainRoot());
            }
            GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
            MOTListViewItem* item = RepChild(weekly, "other");
            QVERIFY(item);
            g_boxes.answer = 1;
            QVERIFY(RepChoose(tree, item, "Delete"));
            QVERIFY(!queries->findQuery(other));
            QCOMPARE(roots.count(), live);
        }
        QVERIFY(sup->root);
    });
}

void TreeReportActionsTest::aModelLoadEndsTheFilter()
{
    RepRunGui([](QORBQtMainWindow* w, ModelObjectTree* tree) {
        QVERIFY(RepChoose(tree, RepChild(tree->commodityGroupsItem(), "Inputs"), "Filter"));
        QVERIFY(tree->commodityFilterActive());
        SetModelModified(false);
        g_fileAnswer = {TAV_TESTDATA_DIR "/example-tree.sym", "*.sym"};
        w->slotLoadSym();
        g_fileAnswer = {};
        QVERIFY(!tree->commodityFilterActive());
        QVERIFY(!tree->filterOffAction()->isEnabled());
        QVERIFY(!tree->commodityFilterItem());
        QVERIFY(RepHasIcon(RepChild(tree->commodityGroupsItem(), "Inputs"), 53));
    });
}

void TreeReportActionsTest::backToFlowAppliesTheFilterAgain()
{
    RepRunGui([](QORBQtMainWindow* w, ModelObjectTree* tree) {
        MOTListViewItem* inputs = RepChild(tree->commodityGroupsItem(), "Inputs");
        QVERIFY(RepChoose(tree, inputs, "Filter"));
        GraphModeManager::instance()->setGraphMode(kGraphModeReport);
        Root* model = ModelQueryManager::instance()->mainRoot();
        model->displayOptions &= ~(2u | 128u);
        w->slotSetFlowMode();
        QCOMPARE(GraphModeManager::instance()->mode, int(kGraphModeFlow));
        QVERIFY(model->displayOptions & 128u);
        // Icons and mark as they were.
        QVERIFY(tree->commodityFilterActive());
        QVERIFY(RepHasIcon(inputs, 72));
        // Without a filter nothing is applied.
        tree->slotTurnOffFilter();
        w->slotSetFlowMode();
        QVERIFY(!(model->displayOptions & 128u));
    });
}

void TreeReportActionsTest::aSolveRunsTheMarkedReports()
{
    ModelQuery* sup = loadReportFixture();
    QVERIFY(sup);
    const QString other = copy(TAV_TESTDATA_DIR "/reports/loc.smt", "loc.smt");
    ModelQuery* loc = ModelQueryManager::instance()->addQueryToGroup("Reports", other, "loc", false, false);
    QVERIFY(loc);
    RepRunGui([sup, loc](QORBQtMainWindow* w, ModelObjectTree* tree) {
        MOTListViewItem* weekly = RepChild(tree->reportsItem(), "Weekly");
        tree->setCurrentItem(weekly);
        weekly->setSelected(true);
        sup->hasOutput = loc->hasOutput = false;
        w->slotSolveNow();
        // The marked report in a group ran, the unmarked one at the top did not; the selection stays.
        QVERIFY(sup->hasOutput);
        QVERIFY(!loc->hasOutput);
        QCOMPARE(tree->firstSelectedItem(), weekly);
        QCOMPARE(GraphModeManager::instance()->mode, int(kGraphModeFlow));
    });
}

void TreeReportActionsTest::everyReportAndCommodityEntryIsServed()
{
    RepRunGui([](QORBQtMainWindow*, ModelObjectTree* tree) {
        MOTListViewItem* folder = tree->commodityGroupsItem();
        MOTListViewItem* inputs = RepChild(folder, "Inputs");
        for (MOTListViewItem* item : {tree->reportsItem(), folder, inputs, RepChild(inputs, "Coke")}) {
            QMenu* menu = tree->menuForItem(item);
            QVERIFY(menu);
            std::function<void(QMenu*)> walk = [&](QMenu* m) {
                for (QAction* a : m->actions()) {
                    if (a->isSeparator())
                        continue;
                    if (a->menu()) {
                        walk(a->menu());
                        continue;
                    }
                    QVERIFY2(a->statusTip().isEmpty(), qPrintable(item->text(0) + ": " + a->text()));
                }
            };
            walk(menu);
        }
        // The shared "Open" submenu sits in the three report menus.
        QMenu* reports = tree->menuForItem(tree->reportsItem());
        QAction* open = FindAction(reports, "Open");
        QVERIFY(open && open->menu());
        QCOMPARE(FindAction(open->menu(), "On Model")->text(), QStringLiteral("On Model"));
    });
}

void TreeReportActionsTest::aDoubleClickOnAReportRunsIt()
{
    ModelQuery* sup = loadReportFixture();
    QVERIFY(sup);
    RepRunGui([sup](QORBQtMainWindow*, ModelObjectTree* tree) {
        MOTListViewItem* item = RepChild(RepChild(tree->reportsItem(), "Weekly"), "sup");
        QVERIFY(item);
        sup->hasOutput = false;
        tree->clearSelection();
        item->setSelected(true);
        emit tree->itemActivated(item, 0);
        QVERIFY(sup->hasOutput);
        // A single report runs without the "Run Reports" box.
        QVERIFY(!g_boxes.titles.contains("Run Reports"));
    });
}

void TreeReportActionsTest::newReportsAndTheirSave()
{
    RepRunGui([this](QORBQtMainWindow*, ModelObjectTree* tree) {
        MOTListViewItem* group = RepChild(tree->reportsItem(), "Weekly reports");
        QVERIFY(group);
        ModelQueryManager* queries = ModelQueryManager::instance();
        QVERIFY(RepChoose(tree, group, "New Report"));
        QCOMPARE(GraphModeManager::instance()->mode, int(kGraphModeReport));
        MOTListViewItem* fresh = RepChild(group, "untitled_1");
        QVERIFY(fresh);
        ModelQuery* report = queries->findQueryByDisplayName("untitled_1");
        QVERIFY(report && report->isUntitled());
        QCOMPARE(queries->getCurrentQuery()->displayName, QStringLiteral("untitled_1"));
        // A new report can be saved but not marked yet.
        QMenu* menu = tree->menuForItem(fresh);
        QVERIFY(FindAction(menu, "Save")->isEnabled());
        QVERIFY(!FindAction(menu, "Mark for AutoOpen")->isEnabled());

        // "Save As..." asks for its file and renames the item.
        const QString target = dir_.filePath("flows.smt");
        QFile::remove(target);
        g_fileAnswer = {target, "*.smt"};
        QVERIFY(RepChoose(tree, fresh, "Save As..."));
        g_fileAnswer = {};
        QVERIFY(QFile::exists(target));
        QCOMPARE(fresh->text(0), QStringLiteral("flows"));
        QCOMPARE(fresh->dataText(), QStringLiteral("Weekly reports|") + QDir::toNativeSeparators(target));
        QVERIFY(queries->findQuery(QDir::toNativeSeparators(target)));
        // Save As returns to the mode it came from (Report here).
        QCOMPARE(GraphModeManager::instance()->mode, int(kGraphModeReport));

        // "New from Selected" in Flow mode: the selected nodes become the new report's pattern.
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
        Root* model = queries->mainRoot();
        int selected = 0;
        for (Node* n = model->topGraph->firstNode; n; n = reinterpret_cast<Node*>(n->base.base.next))
            if (n->base.base.base.classId != ClassBlock && selected < 2) {
                n->base.flags |= ObjFlagSelected;
                ++selected;
            }
        QCOMPARE(selected, 2);
        LiveRoots roots;
        QVERIFY(RepChoose(tree, group, "New from Selected"));
        ModelQuery* picked = queries->findQueryByDisplayName("untitled_1");
        QVERIFY(picked);
        QVERIFY(picked->root && picked->root->topGraph && picked->root->topGraph->firstNode);
        QVERIFY(picked->root != model);
        // One pattern more, the selection's: the new report's empty one went when it was read.
        QCOMPARE(roots.count(), 1);
        // In Report mode "New from Selected" is not offered.
        QVERIFY(!FindAction(tree->menuForItem(group), "New from Selected")->isEnabled());
    });
}

// "New from Selected" refused, with nothing selected or with a selection that cannot be written,
// leaves no report in the tree or the model and the model's mark as it was.
void TreeReportActionsTest::aRefusedNewFromSelectedLeavesTreeAndModelAsTheyWere()
{
    RepRunGui([](QORBQtMainWindow*, ModelObjectTree* tree) {
        MOTListViewItem* group = RepChild(tree->reportsItem(), "Weekly reports");
        QVERIFY(group);
        ModelQueryManager* queries = ModelQueryManager::instance();
        Root* model = queries->mainRoot();
        const QStringList items = RepChildTexts(group);
        const struct {
            const char* what;
            int select;        // nodes selected
            bool fullDisk;     // the selection's file cannot be written
            const char* message;
        } cases[] = {
            {"nothing selected", 0, false, "Please select some Nodes first."},
            {"a selection that cannot be written", 2, true, "Could NOT save to"},
        };
        for (const auto& c : cases) {
            g_boxes.clear();
            int selected = 0;
            for (Node* n = model->topGraph->firstNode; n; n = reinterpret_cast<Node*>(n->base.base.next)) {
                n->base.flags &= ~ObjFlagSelected;
                if (n->base.base.base.classId != ClassBlock && selected < c.select) {
                    n->base.flags |= ObjFlagSelected;
                    ++selected;
                }
            }
            QCOMPARE(selected, c.select);
            SetModelModified(false);
            {
                std::optional<FileSizeLimit> limit;
                if (c.fullDisk) limit.emplace(0);
                QVERIFY2(RepChoose(tree, group, "New from Selected"), c.what);
            }
            QVERIFY2(g_boxes.texts.size() == 1 && g_boxes.texts.first().contains(c.message), c.what);
            QVERIFY2(RepChildTexts(group) == items, c.what);
            QVERIFY2(!queries->findQueryByDisplayName("untitled_1"), c.what);
            QVERIFY2(!IsModelModified(), c.what);
        }
    });
}

// "Save As..." to a file whose name holds a dot ("flows.v2.smt"): the item shows the name the report
// now has ("flows.v2"), so that the item's commands still find their report.
void TreeReportActionsTest::aReportSavedAsADottedFileNameKeepsItsItemAndReport()
{
    RepRunGui([this](QORBQtMainWindow*, ModelObjectTree* tree) {
        MOTListViewItem* group = RepChild(tree->reportsItem(), "Weekly reports");
        QVERIFY(group);
        ModelQueryManager* queries = ModelQueryManager::instance();
        QVERIFY(RepChoose(tree, group, "New Report"));
        MOTListViewItem* fresh = RepChild(group, "untitled_1");
        QVERIFY(fresh);
        const QString target = dir_.filePath("flows.v2.smt");
        QFile::remove(target);
        g_fileAnswer = {target, "*.smt"};
        QVERIFY(RepChoose(tree, fresh, "Save As..."));
        g_fileAnswer = {};
        QVERIFY(QFile::exists(target));
        ModelQuery* report = queries->findQuery(QDir::toNativeSeparators(target));
        QVERIFY(report);
        QCOMPARE(report->displayName, QStringLiteral("flows.v2"));
        QCOMPARE(fresh->text(0), report->displayName);
        QCOMPARE(queries->findQueryByDisplayName(fresh->text(0)), report);
    });
}

// "Save As..." to a file named as another report goes ("Weekly flows.smt" beside the report "Weekly
// flows"): the saved report and its item take the unique form of that name, and each item still finds
// its own report.
void TreeReportActionsTest::aReportSavedAsAnotherReportsNameIsToldApart()
{
    RepRunGui([this](QORBQtMainWindow*, ModelObjectTree* tree) {
        MOTListViewItem* group = RepChild(tree->reportsItem(), "Weekly reports");
        QVERIFY(group);
        ModelQueryManager* queries = ModelQueryManager::instance();
        ModelQuery* weekly = queries->findQueryByDisplayName("Weekly flows");
        QVERIFY(weekly);
        QVERIFY(RepChoose(tree, group, "New Report"));
        MOTListViewItem* fresh = RepChild(group, "untitled_1");
        QVERIFY(fresh);
        const QString target = dir_.filePath("Weekly flows.smt");
        QFile::remove(target);
        g_fileAnswer = {target, "*.smt"};
        QVERIFY(RepChoose(tree, fresh, "Save As..."));
        g_fileAnswer = {};
        ModelQuery* saved = queries->findQuery(QDir::toNativeSeparators(target));
        QVERIFY(saved && saved != weekly);
        QCOMPARE(saved->displayName, QStringLiteral("Weekly flows_1"));
        QCOMPARE(weekly->displayName, QStringLiteral("Weekly flows"));
        QCOMPARE(fresh->text(0), saved->displayName);
        QCOMPARE(queries->findQueryByDisplayName(fresh->text(0)), saved);
        MOTListViewItem* other = RepChild(group, "Weekly flows");
        QVERIFY(other && other != fresh);
        QCOMPARE(queries->findQueryByDisplayName(other->text(0)), weekly);
        QFile::remove(target);
    });
}

// File > Save from Report mode saves a new report first: it is read back as a new pattern, which
// frees the one the display showed while the save had set the display aside.
void TreeReportActionsTest::aNewReportSavedWithTheModelStaysShown()
{
    RepRunGui([this](QORBQtMainWindow* w, ModelObjectTree* tree) {
        MOTListViewItem* group = RepChild(tree->reportsItem(), "Weekly reports");
        QVERIFY(group);
        QVERIFY(RepChoose(tree, group, "New Report"));
        QCOMPARE(GraphModeManager::instance()->mode, int(kGraphModeReport));
        ModelQuery* report = ModelQueryManager::instance()->findQueryByDisplayName("untitled_1");
        QVERIFY(report && report->root);
        GDisplayWidget* display = DisplayWidget();
        QVERIFY(display);
        QCOMPARE(display->graph(), report->root->topGraph);
        const QString target = dir_.filePath("saved-with-model.smt");
        QFile::remove(target);
        SetModelPath(dir_.filePath("saved-with-model.sym"));
        g_questionYes = true;
        g_fileAnswer = {target, "*.smt"};
        w->slotSaveSym();
        g_fileAnswer = {};
        g_questionYes = false;
        QVERIFY(QFile::exists(target));
        ModelQuery* saved = ModelQueryManager::instance()->findQueryByDisplayName("saved-with-model");
        QVERIFY(saved && saved->root);
        QCOMPARE(CurrentModelRoot(), saved->root);
        QCOMPARE(DisplayWidget(), display);
        QCOMPARE(display->graph(), saved->root->topGraph);
        display->grab();
    });
}

// File > Save saves a new report to a file named as another report goes: its item shows the unique
// name the report took and names the file it was saved to.
void TreeReportActionsTest::aNewReportSavedWithTheModelAsAnotherReportsNameIsToldApart()
{
    RepRunGui([this](QORBQtMainWindow* w, ModelObjectTree* tree) {
        MOTListViewItem* group = RepChild(tree->reportsItem(), "Weekly reports");
        QVERIFY(group);
        ModelQueryManager* queries = ModelQueryManager::instance();
        ModelQuery* weekly = queries->findQueryByDisplayName("Weekly flows");
        QVERIFY(weekly);
        QVERIFY(RepChoose(tree, group, "New Report"));
        const QString target = dir_.filePath("Weekly flows.smt");
        QFile::remove(target);
        SetModelPath(dir_.filePath("saved-with-model.sym"));
        g_questionYes = true;
        g_fileAnswer = {target, "*.smt"};
        w->slotSaveSym();
        g_fileAnswer = {};
        g_questionYes = false;
        ModelQuery* saved = queries->findQuery(QDir::toNativeSeparators(target));
        QVERIFY(saved && saved != weekly);
        QCOMPARE(saved->displayName, QStringLiteral("Weekly flows_1"));
        QVERIFY(RepChild(tree->reportsItem(), "Weekly reports"));
        MOTListViewItem* item = RepChild(RepChild(tree->reportsItem(), "Weekly reports"), "Weekly flows_1");
        QVERIFY2(item, qPrintable(RepChildTexts(RepChild(tree->reportsItem(), "Weekly reports")).join('|')));
        // The item names the file the report was saved to, whatever folder the new report had.
        QCOMPARE(item->dataText(), QStringLiteral("Weekly reports|") + saved->name());
        QCOMPARE(queries->findQueryByDisplayName(item->text(0)), saved);
        QFile::remove(target);
    });
}

TAV_QTEST_GROUP_OWN_MAIN(TreeReportActionsTest)
{
    QApplication app(argc, argv);
    TreeReportActionsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

// A report file opened in Flow mode is read into a pattern of its own, and the tree goes back to the
// model: the commodity list follows it back and offers only the model's commodities.
void TreeReportActionsTest::aReportOpenedInFlowModeLeavesTheListOnTheModel()
{
    QVERIFY(loadReportFixture());
    const QString other = QDir::toNativeSeparators(copy(TAV_TESTDATA_DIR "/reports/sup.smt", "other.smt"));
    RepRunGui([other](QORBQtMainWindow* w, ModelObjectTree*) {
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
        Root* model = CurrentModelRoot();
        QVERIFY(model);
        const auto listed = [] {
            QStringList names;
            CommodityListData* list = CommodityListData::instance();
            for (int r = 0; r < list->rowCount(); ++r)
                names << QString::fromUtf8(list->rowAt(r)->name);
            names.sort();
            return names;
        };
        const QStringList before = listed();
        QVERIFY(!before.isEmpty());
        QString chosen;
        g_fileAnswer = {other, "*.smt"};
        w->slotLoadSmt(chosen);
        g_fileAnswer = {};
        QCOMPARE(CurrentModelRoot(), model);
        QCOMPARE(listed(), before);
        CommodityListData* list = CommodityListData::instance();
        for (int r = 0; r < list->rowCount(); ++r) {
            bool inModel = false;
            for (Commodity* c = model->commodityFirst; c != nullptr && !inModel;
                 c = reinterpret_cast<Commodity*>(c->base.base.next))
                inModel = c == list->rowAt(r);
            QVERIFY2(inModel, list->rowAt(r)->name);
        }
    });
}

#include "treereportactions_test.moc"

// Opening a report whose file is not read yet is a load: the data-editor windows open over the
// pattern shown before close. A pattern already read is shown again without a load: its windows stay
// on its own list and are there when it is shown again.
void TreeReportActionsTest::readingAReportClosesTheOpenDataEditorWindows()
{
    RegisterDataEditor();
    ModelQuery* sup = loadReportFixture();
    QVERIFY(sup);
    const QString other = copy(TAV_TESTDATA_DIR "/reports/sup.smt", "sup2.smt");
    ModelQuery* sup2 =
        ModelQueryManager::instance()->addQueryToGroup("Weekly", QDir::toNativeSeparators(other), "sup2", true, false);
    QVERIFY(sup2 && !sup2->loaded);
    RepRunGui([sup, sup2](QORBQtMainWindow*, ModelObjectTree* tree) {
        GraphModeManager::instance()->setGraphMode(kGraphModeReport);
        auto pick = [&](const char* name) {
            MOTListViewItem* item = RepChild(RepChild(tree->reportsItem(), "Weekly"), name);
            QVERIFY(item);
            tree->clearSelection();
            item->setSelected(true);
        };
        auto openOn = [](Root* root) -> QPointer<QDialog> {
            if (!OpenSingleQuery(reinterpret_cast<LoadSave*>(root->topGraph->firstNode), 0, 0))
                return nullptr;
            return static_cast<QDialog*>(root->queryFirst->window);
        };
        pick("sup");
        Root* first = sup->root;
        QVERIFY(first && CurrentModelRoot() == first);
        QPointer<QDialog> window = openOn(first);
        QVERIFY(window && window->isVisible());
        pick("sup2");
        QVERIFY(sup2->loaded && CurrentModelRoot() == sup2->root);
        QVERIFY(!window || !window->isVisible());
        QCOMPARE(CountOpenQueries(first), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.isNull());
        // Both read: switching shows a pattern and its own windows.
        pick("sup");
        QCOMPARE(CurrentModelRoot(), first);
        window = openOn(first);
        QVERIFY(window);
        pick("sup2");
        QCOMPARE(CurrentModelRoot(), sup2->root);
        pick("sup");
        QCOMPARE(CountOpenQueries(first), 1);
        QVERIFY(window && window->isVisible());
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
        QCOMPARE(CountOpenQueries(first), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.isNull());
    });
}

// A scenario lists report queries by display name. A report deleted from its only group, or gone with
// its group, leaves the scenarios that listed it; one still in another group stays listed; one saved
// as another file is listed under the name it takes. The saved model names only the reports it holds.
void TreeReportActionsTest::scenariosFollowTheReportsTheyList()
{
    QVERIFY(loadReportFixture());
    ModelQueryManager* queries = ModelQueryManager::instance();
    const QString loc = QDir::toNativeSeparators(copy(TAV_TESTDATA_DIR "/reports/loc.smt", "loc.smt"));
    const QString pair = QDir::toNativeSeparators(copy(TAV_TESTDATA_DIR "/reports/pair.smt", "pair.smt"));
    const QString units = QDir::toNativeSeparators(copy(TAV_TESTDATA_DIR "/reports/units.smt", "units.smt"));
    const QString renamed = QDir::toNativeSeparators(dir_.filePath("units-v2.smt"));
    QFile::remove(renamed);
    QVERIFY(queries->addGroup("Reports", "Old", "", false));
    QVERIFY(queries->addQueryToGroup("Weekly", loc, "loc", true, false));
    QVERIFY(queries->addQueryToGroup("Old", loc, "loc", true, false));
    QVERIFY(queries->addQueryToGroup("Old", pair, "pair", true, false));
    QVERIFY(queries->addQueryToGroup("Weekly", units, "units", true, false));
    RiskManager* risk = RiskManager::instance();
    QVERIFY(risk->createScenario("S1", "") && risk->createScenario("S2", ""));
    for (const char* report : {"sup", "loc", "pair", "units"})
        QVERIFY(risk->addReportToScenario("S1", report));
    QVERIFY(risk->addReportToScenario("S2", "units"));
    QCOMPARE(risk->findScenario("S1")->reports(), QStringList({"sup", "loc", "pair", "units"}));
    const QString saved = dir_.filePath("scenario-reports.sym");
    RepRunGui([&](QORBQtMainWindow*, ModelObjectTree* tree) {
        tree->reloadReportItems();
        auto listed = [risk](const char* scenario) { return risk->findScenario(scenario)->reports(); };
        MOTListViewItem* weekly = RepChild(tree->reportsItem(), "Weekly");
        QVERIFY(weekly && RepChild(weekly, "sup") && RepChild(weekly, "loc"));

        // No keeps the report and the scenario's name of it.
        SetModelModified(false);
        g_boxes.answer = 2;
        QVERIFY(RepChoose(tree, RepChild(weekly, "sup"), "Delete"));
        QCOMPARE(listed("S1"), QStringList({"sup", "loc", "pair", "units"}));
        g_boxes.answer = 1;
        QVERIFY(RepChoose(tree, RepChild(weekly, "sup"), "Delete"));
        QVERIFY(!queries->findQueryByDisplayName("sup"));
        QCOMPARE(listed("S1"), QStringList({"loc", "pair", "units"}));
        QVERIFY(IsModelModified());

        // "loc" is still in "Old": the scenario keeps it.
        QVERIFY(RepChoose(tree, RepChild(weekly, "loc"), "Delete"));
        QVERIFY(queries->findQueryByDisplayName("loc"));
        QCOMPARE(listed("S1"), QStringList({"loc", "pair", "units"}));
        QVERIFY(RepChoose(tree, RepChild(tree->reportsItem(), "Old"), "Delete"));
        QVERIFY(!queries->findQueryByDisplayName("loc") && !queries->findQueryByDisplayName("pair"));
        QCOMPARE(listed("S1"), QStringList({"units"}));

        g_fileAnswer = {renamed, "*.smt"};
        QVERIFY(RepChoose(tree, RepChild(weekly, "units"), "Save As..."));
        g_fileAnswer = {};
        QVERIFY(QFile::exists(renamed));
        QVERIFY(queries->findQueryByDisplayName("units-v2"));
        QCOMPARE(listed("S1"), QStringList({"units-v2"}));
        QCOMPARE(listed("S2"), QStringList({"units-v2"}));
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);

        const QByteArray name = saved.toUtf8();
        QCOMPARE(Run(script::kSymSave, {"symsave", name.constData()}), 1);
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList lines;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (line.startsWith("addscenariosmart"))
                lines << QString::fromUtf8(line);
        QCOMPARE(lines, QStringList({"addscenariosmart \"S1\" \"units-v2\"", "addscenariosmart \"S2\" \"units-v2\""}));
        QVERIFY(RepLoad(saved));
        QCOMPARE(listed("S1"), QStringList({"units-v2"}));
        QCOMPARE(listed("S2"), QStringList({"units-v2"}));
    });
}
