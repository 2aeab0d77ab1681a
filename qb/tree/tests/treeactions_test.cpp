// The model tree's scenario, event, block, view, find query and period group actions on the real
// window offscreen, reached through the items' context menus and keys: the scenario run with its
// questions, reload and status boxes, the find queries made and deleted, the block actions' messages
// and query limit, and the confirmations of the deletions.
#include "analysisui/listpicker.h"
#include "console/graphmode.h"
#include "console/hooks.h"
#include "display/gdicons.h"
#include "console/log.h"
#include "console/paths.h"
#include "console/scriptcommands.h"
#include "console/scriptids.h"
#include "display/map/mapwidget.h"
#include "groups/periodgroups.h"
#include "kernel/classids.h"
#include "kernel/matchrecords.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/noderecords.h"
#include "kernel/queries.h"
#include "kernel/selection.h"
#include "kernel/records.h"
#include "kernel/sets.h"
#include "kernel/walkers.h"
#include "match/querymanager.h"
#include "scenario/riskmanager.h"
#include "scenario/scenario.h"
#include "scenario/scenariorun.h"
#include "solver/matgen.h"
#include "shell/gui/guistart.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/messagebox.h"
#include "shell/gui/tests/gui_test_support.h"
#include "shell/gui/tests/qtest_group.h"
#include "shell/gui/windowcommands.h"
#include "symfile/filekind.h"
#include "tree/modelobjecttree.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <functional>

namespace {

using guitest::Run;

// What the boxes and dialogs showed ("title|text"), and the buttons to press, in order; a box with no
// answer left is closed with its first button.
QStringList g_seen;
QStringList g_answers;
// The list entry that a ListPicker is to choose, matched by its exact text. When the list holds no
// such entry, as with the empty text that init() leaves, the picker is cancelled.
QString g_pick;

// Stands in for the user: SetDialogRunner installs it for the whole run. It adds exactly one entry
// to g_seen per dialog, whichever branch is taken, so the tests can count boxes by the size of
// that list. Only message boxes use up an answer; pickers follow g_pick and other dialogs leave
// both alone.
void ActAnswerDialog(QDialog* dialog)
{
    if (auto* picker = qobject_cast<ListPicker*>(dialog)) {
        QStringList items;
        for (int i = 0; i < picker->list()->count(); ++i)
            items << picker->list()->item(i)->text();
        g_seen << picker->windowTitle() + "|" + items.join(",");
        const QList<QListWidgetItem*> found = picker->list()->findItems(g_pick, Qt::MatchExactly);
        if (found.isEmpty()) {
            picker->reject();
        } else {
            picker->list()->setCurrentItem(found.first());
            picker->accept();
        }
        return;
    }
    QString text;
    // The two box classes keep their text in different places, hence the two casts. The title
    // alone would not tell two questions of the same action apart, so the text is recorded with
    // it.
    if (auto* box = qobject_cast<QMessageBox*>(dialog))
        text = box->text();
    else if (auto* box = qobject_cast<TAVMessageBox*>(dialog))
        text = box->textLabel()->text();
    else {
        // Any other dialog is only recorded and closed.
        g_seen << dialog->windowTitle() + "|" + dialog->metaObject()->className();
        dialog->hide();
        return;
    }
    g_seen << dialog->windowTitle() + "|" + text;
    // The answer is taken off the queue even when no button carries it. In that case nothing is
    // clicked and the box is merely hidden below, so a misspelt label shows up as an action that
    // did not happen.
    const QString answer = g_answers.isEmpty() ? QString() : g_answers.takeFirst();
    // The box is shown before the click so that its buttons are laid out and can take a real mouse
    // event.
    dialog->show();
    const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
    // Mnemonics are stripped before comparing, so the answer "Yes" finds a button labelled "&Yes".
    // An empty answer accepts whichever button comes first among the children.
    for (QPushButton* b : buttons)
        if (answer.isEmpty() || b->text().remove(QLatin1Char('&')) == answer) {
            QTest::mouseClick(b, Qt::LeftButton);
            // One click per box: going on would press further buttons of a box that has already
            // been answered, above all with an empty answer, which matches them all.
            break;
        }
    dialog->hide();
}

// Loads a model through the script command and expects its result to be 1. A QCOMPARE that fails
// in a helper returns from the helper only: the test is marked as failed, but its caller goes on
// with whatever model is current.
void ActLoad(const QString& path)
{
    // The argument list holds bare char pointers, so the UTF-8 bytes need a named owner that
    // outlives the call to Run.
    const QByteArray name = path.toUtf8();
    QCOMPARE(Run(script::kSymLoadFile, {"symloadfile", name.constData()}), 1);
}

// Looks at the direct children only and returns the first whose first column equals the text. A
// null item gives null, so lookups can be nested without a check between them. The cast is
// unchecked: the branches searched must hold MOTListViewItem objects.
MOTListViewItem* ActChild(QTreeWidgetItem* item, const QString& text)
{
    for (int i = 0; item && i < item->childCount(); ++i)
        if (item->child(i)->text(0) == text)
            return static_cast<MOTListViewItem*>(item->child(i));
    return nullptr;
}

// Selects the item (unless it is the selected one already) and chooses the entry of its context menu: false when the menu or the entry is
// missing or disabled.
bool ActChoose(ModelObjectTree* tree, QTreeWidgetItem* item, const QString& entry, bool select = true)
{
    // Clearing first makes the selection a real change even when the item was already selected, so
    // that whatever the tree does on selection happens again. Callers that have prepared a
    // selection in the network pass false, because selecting a block's item selects its members.
    if (select) {
        tree->clearSelection();
        tree->setCurrentItem(item);
        item->setSelected(true);
    }
    QMenu* menu = tree->menuForItem(static_cast<MOTListViewItem*>(item));
    if (!menu)
        return false;
    for (QAction* action : menu->actions())
        if (action->text() == entry && action->isEnabled()) {
            // The action is triggered directly, without popping the menu up, and its boxes are
            // answered by ActAnswerDialog on the way. The true returned next says only that an
            // enabled entry was found and triggered, not that the action achieved anything.
            action->trigger();
            return true;
        }
    return false;
}

// Walks the query list from its head, so the names come in list order and an empty list gives an
// empty result. The tail pointer is not consulted; tests that care about it check matchLast
// themselves.
QStringList FindQueryNames(Root* root)
{
    QStringList names;
    for (MatchChange* q = root->matchFirst; q; q = reinterpret_cast<MatchChange*>(q->base.next))
        names << QString::fromUtf8(q->name);
    return names;
}

// Puts a scenario into memory only, with the event "Promo" linked to it. The current model must
// already have that event, and the scenario has to be added first because the two later calls find
// it by name.
void AddScenario(const QString& name, bool fromBaseline)
{
    RiskManager* risk = RiskManager::instance();
    QVERIFY(risk->addScenario(scen::Scenario(name, QString())));
    risk->setRunFromBaseline(name, fromBaseline);
    QVERIFY(risk->linkEventToScenario("Promo", name));
}

// Runs the body against a real main window. The tree instance is fetched inside the callback, once
// the window exists, and not when the test sets the call up.
void ActRunGui(const std::function<void(QORBQtMainWindow*, ModelObjectTree*)>& body)
{
    guitest::RunGui([body](QORBQtMainWindow* window) { body(window, ModelObjectTree::instance()); });
}

} // namespace

// QtTest runs the slots in the order of their declaration, on one engine, one folder and one log.
// What may leak from one test into the next is either reset in init() or measured as a difference,
// as with the count of loads in the log.
class TreeActionsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void runFromBaselineReloadsTheSavedModel();
    void runFromBaselineSavesFirstWhenAsked();
    void failedRunShowsItsStatus();
    void runReachesArcsIntoClosedBlocks();
    void untitledModelRunsOnlyAfterASave_data();
    void untitledModelRunsOnlyAfterASave();
    void untitledModelSavedFirstRuns();
    void missingScenarioIsReported();
    void findQueriesAreAddedLastAndDeleted();
    void addSelectedToBlock();
    void blockQueriesStopAtTheLimit();
    void blockAndUnblockInMapMode();
    void newEventOnUnplanned();
    void deletionsAskFirst();
    void periodGroupDeletion();
    void viewDeletedOrRenamedLeavesNoScenarioNamingIt();

private:
    // Holds the log and the models that the tests write. It goes away with the test object, after
    // the last test, so files of an earlier test are still there when a later one runs.
    QTemporaryDir dir_;
    QString file(const QString& name, const QByteArray& text) { return guitest::WriteTestFile(QDir(dir_.path()), name, text); }
    // Returns the whole log gathered so far, or empty text when it cannot be opened. The log grows
    // over all tests, so a count taken from it means something only against an earlier count.
    QString logText()
    {
        LogPrintf("%s", "");
        QFile log(dir_.filePath("tav.log"));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }
    // run.sym copied to the test's folder, so its reload and save touch no shared file.
    QString runModel()
    {
        const QString path = dir_.filePath("run.sym");
        // QFile::copy refuses to overwrite, so a copy left by an earlier test, perhaps saved with
        // changes, has to go first. Without this the copy would fail silently and the test would
        // start from the changed model.
        QFile::remove(path);
        QFile::copy(TAV_TESTDATA_DIR "/scenario/run/run.sym", path);
        // The copy takes over the permissions of its source, which may be read-only in a
        // checked-out tree; the tests that save the model need to write to it.
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }
};

void TreeActionsTest::initTestCase()
{
    // Checked first because the engine started on the next line works in this folder.
    QVERIFY(dir_.isValid());
    guitest::StartEngineWithoutModelIn(dir_.path());
    QDir().mkpath(dir_.path() + "/inst");
    RegisterModelTreePanel();
    Run(script::kReturnFromUi, {"returnfromui", "y"});
    Run(script::kCopyright, {"copyright", "n"});
    // Installed once and left in place for all tests. Without it a question raised by an action
    // would wait for a user who is not there.
    SetDialogRunner(ActAnswerDialog);
}

// Runs before each test and each data row. Answers left over from a test that raised fewer boxes
// than planned would otherwise be given to the next test's boxes, and a test that stopped halfway
// could leave map mode or the running flag behind.
void TreeActionsTest::init()
{
    GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
    RiskManager::instance()->scenarioRunning = false;
    g_seen.clear();
    g_answers.clear();
    g_pick.clear();
}

// Answering No means going on without saving, so the run reads the file again and the query
// "Temp", which exists in memory only, must be gone afterwards. The scenario S1 is not in the file
// either, yet it has to survive the reload.
void TreeActionsTest::runFromBaselineReloadsTheSavedModel()
{
    const QString path = runModel();
    ActRunGui([this, path](QORBQtMainWindow*, ModelObjectTree* tree) {
        ActLoad(path);
        AddScenario("S1", true);
        // A change in memory only: the run from the baseline starts from the file and loses it.
        Root* before = CurrentModelRoot();
        MatchChange* temp = CreateMatchChange("Temp", ClassSupply);
        // The record is linked straight into the model's list, with the addresses of head and tail
        // so that both can be updated. The casts treat a MatchChange as the LoadSave link it
        // begins with.
        PushBackLink(reinterpret_cast<LoadSave**>(&before->matchFirst), reinterpret_cast<LoadSave**>(&before->matchLast),
                     reinterpret_cast<LoadSave*>(temp));
        SetModelModified(true);
        // A value set beforehand, so that a success left over from an earlier run cannot pass for
        // the result of this one.
        lastRunStatus = -1;
        // Taken before the run, so that the later comparison with loads + 1 shows exactly one
        // reload: none would mean the run used the changed model, two that it was read once too
        // often.
        const qsizetype loads = logText().count("LoadAll: loaded");
        g_answers = {"No"};
        QVERIFY(ActChoose(tree, ActChild(tree->scenariosItem(), "S1"), "Run"));

        QCOMPARE(g_seen.size(), 1);
        QVERIFY(g_seen[0].startsWith("Meridane|The model has changed. Since this scenario is running from baseline"));
        QCOMPARE(lastRunStatus, int(kRunSuccessful));
        QCOMPARE(logText().count("LoadAll: loaded"), loads + 1);
        // The root is fetched again because the reload replaced the model; the pointer kept in
        // "before" must not be used from here on.
        QVERIFY(FindQueryNames(CurrentModelRoot()).isEmpty());
        // The scenarios and events in memory stayed, once each.
        RiskManager* risk = RiskManager::instance();
        QCOMPARE(risk->scenarioNames(), (QStringList{"Base", "Plain", "S1"}));
        QVERIFY(risk->eventExists("Promo") && risk->eventExists("Strike"));
        QVERIFY(tree->currentItem());
        // The reload also renews the tree, so the current item is judged by its text and kind
        // instead of being compared with an item pointer taken before the run.
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("S1"));
        QCOMPARE(static_cast<MOTListViewItem*>(tree->currentItem())->itemKind, int(KindScenario));
        QVERIFY(!risk->scenarioRunning);
        QVERIFY(!risk->skipScenarioCommands);
        QVERIFY(tree->collapseScenariosOnLoad());
        QCOMPARE(GetFileKind(), int(kFileKindModel));
        QCOMPARE(GetModelPath(), path);
    });
}

// The counterpart of the test before: the same kind of change in memory, but Yes sends it through
// the file, so the reload brings it back. The three answers are used up in the order in which the
// boxes appear.
void TreeActionsTest::runFromBaselineSavesFirstWhenAsked()
{
    const QString path = runModel();
    ActRunGui([this, path](QORBQtMainWindow*, ModelObjectTree* tree) {
        ActLoad(path);
        AddScenario("S1", true);
        Root* before = CurrentModelRoot();
        MatchChange* kept = CreateMatchChange("Kept", ClassSupply);
        PushBackLink(reinterpret_cast<LoadSave**>(&before->matchFirst), reinterpret_cast<LoadSave**>(&before->matchLast),
                     reinterpret_cast<LoadSave*>(kept));
        SetModelModified(true);
        const qsizetype loads = logText().count("LoadAll: loaded");
        // Save first, then the save prompt of the model, then the saved notice.
        g_answers = {"Yes", "Yes", "OK"};
        QVERIFY(ActChoose(tree, ActChild(tree->scenariosItem(), "S1"), "Run"));
        // Only a lower bound, since further boxes may appear; those would be closed with their
        // first button. The saved notice is looked for by its text and not by its position.
        QVERIFY(g_seen.size() >= 3);
        QVERIFY(g_seen.contains("Meridane|Model has been saved."));
        QCOMPARE(lastRunStatus, int(kRunSuccessful));
        // The change went into the file and came back with the reload.
        QCOMPARE(logText().count("LoadAll: loaded"), loads + 1);
        QCOMPARE(FindQueryNames(CurrentModelRoot()), QStringList{"Kept"});
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll().contains("\"Kept\""));
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("S1"));
    });
}

// The event cuts the supply of S from 100 to 10 while D needs exactly 80, and 80 - 10 leaves the
// 70. D's undercost is infinite, so the shortage cannot be settled as a penalty cost. Without the
// event the supply of 100 would cover the 80 and the run would succeed.
void TreeActionsTest::failedRunShowsItsStatus()
{
    // The planned event leaves the demand, which must be met, 70 short: the solve fails.
    const QString path = file("fail.sym", R"(addperiod <name> "P1"
addcommodity <name> "Steel"
addnode <type> "Supply" <name> "S" <max> 100 <cost> 1 <undercost> +infinity <overcost> +infinity
addnode <type> "Demand" <name> "D" <min> 80 <max> 80 <undercost> +infinity <overcost> +infinity
addattach <node> "S" <commodity> "Steel" <in> False
addattach <node> "D" <commodity> "Steel" <in> True
addarc <commodity> "Steel" <from> "S" <to> "D" <cost> 1
addevent <eventName> "Cut" <eventType> "Planned" <description> "little supply"
addeventmatch <eventName> "Cut" <matchChangeName> "c" <type> "Supply" <name> "S"
addeventchange <eventName> "Cut" <matchChangeName> "c" <type> "Supply" <max> "10"
addscenario <scenarioName> "Tight" <showInKpiView> "true" <runFromBaseline> "false" <setAsBaseline> "true"
addeventtoscenario <eventName> "Cut" <scenarioName> "Tight"
)");
    ActRunGui([path](QORBQtMainWindow*, ModelObjectTree* tree) {
        ActLoad(path);
        SetModelModified(false);
        // This answer goes to the first message box that appears; those after it are closed with
        // their first button.
        g_answers = {"No"};
        QVERIFY(ActChoose(tree, ActChild(tree->scenariosItem(), "Tight"), "Run"));
        QCOMPARE(lastRunStatus, int(kRunSolveFailed));
        // After the solver's own boxes, the run's one.
        QCOMPARE(g_seen.last(), QStringLiteral("Run Scenario Error|Failed to solve planned events!"));
        // The number of solver boxes is left open, but the run itself may report its failure only
        // once.
        QCOMPARE(g_seen.filter("Run Scenario Error|").size(), 1);
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("Tight"));
        QVERIFY(!RiskManager::instance()->scenarioRunning);
    });
}

void TreeActionsTest::runReachesArcsIntoClosedBlocks()
{
    // D is drawn closed in block "B", so the arc S>D shows "B" as its end: the planned event on
    // S>D narrows it all the same, and the block is drawn closed again after the run.
    const QString path = file("narrow.sym", R"(addperiod <name> "P1"
addperiod <name> "P2"
addcommodity <name> "Steel"
addnode <type> "Supply" <name> "S" <max> 100 <cost> 1 <undercost> +infinity <overcost> +infinity
addnode <type> "Demand" <name> "D" <min> 80 <max> 80 <undercost> 1000 <overcost> +infinity
addattach <node> "S" <commodity> "Steel" <in> False
addattach <node> "D" <commodity> "Steel" <in> True
addarc <commodity> "Steel" <from> "S" <to> "D" <cost> 1
addnodetoset "B" "D" "undefined"
blockset "B"
addevent <eventName> "Narrow" <eventType> "Planned"
addeventmatch <eventName> "Narrow" <matchChangeName> "n" <type> "Arc" <from> "S" <to> "D"
addeventchange <eventName> "Narrow" <matchChangeName> "n" <type> "Arc" <max> "30"
addscenario <scenarioName> "Narrowed" <showInKpiView> "true" <runFromBaseline> "false" <setAsBaseline> "false"
addeventtoscenario <eventName> "Narrow" <scenarioName> "Narrowed"
addeventperiodrangetoscenario <eventName> "Narrow" <scenarioName> "Narrowed" <startPeriod> "P2" <endPeriod> "P2"
)");
    ActRunGui([path](QORBQtMainWindow*, ModelObjectTree* tree) {
        ActLoad(path);
        QVERIFY(ActChoose(tree, ActChild(tree->scenariosItem(), "Narrowed"), "Run"));
        QCOMPARE(lastRunStatus, int(kRunSuccessful));
        Root* root = CurrentModelRoot();
        // D is found by name in the top graph although its block is closed: the node stays in the
        // network and only its drawing is folded into the block.
        Node* demand = FindNodeByName(root->topGraph, "D", nullptr);
        QVERIFY(demand);
        QList<double> satisfied;
        // One bucket per period, walked in period order, so the list reads P1 first and P2 second.
        for (LoadSave* b = GetFirstBucket(reinterpret_cast<LoadSave*>(demand)); b; b = reinterpret_cast<Link*>(b)->next)
            satisfied.append(reinterpret_cast<DemandBkt*>(b)->satisfied);
        // The event applies from P2 to P2 only. In P1 the arc is open and D gets its full 80; in
        // P2 the arc carries at most 30, so D gets 30 and is 50 short. D's undercost is 1000 and
        // not infinite, which is why the shortage is paid for and the run still counts as
        // successful.
        QCOMPARE(satisfied, (QList<double>{80, 30}));
        Set* block = FindSetByName(root, "B", AnySetKind);
        QVERIFY(block && block->kind == BlockSet);
    });
}

// Every row ends without a run. The column "seen" is the complete list of boxes, compared as a
// whole, so an extra box fails the row just as a missing one does. No cannot go on to a reload
// here, because an untitled model has no file to reload.
void TreeActionsTest::untitledModelRunsOnlyAfterASave_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("seen");
    // The text is compared in full, including the blank at its end.
    const QString question = "Meridane|The model has changed. Since this scenario is running from baseline the changes "
                             "will be lost. Do you want to save the changes to the model first? ";
    QTest::newRow("No") << true << "No" << QStringList{question};
    QTest::newRow("Cancel") << true << "Cancel" << QStringList{question};
    // Nothing changed: the save writes no file, so there is no baseline to start from.
    QTest::newRow("Yes without a file") << false << "Yes" << QStringList{question, "Meridane|Scenario is not run"};
}

void TreeActionsTest::untitledModelRunsOnlyAfterASave()
{
    QFETCH(bool, modified);
    QFETCH(QString, answer);
    QFETCH(QStringList, seen);
    const QString path = runModel();
    ActRunGui([&](QORBQtMainWindow*, ModelObjectTree* tree) {
        ActLoad(path);
        AddScenario("S1", true);
        // Renaming after the load gives a model with real contents whose path leads to no file,
        // which is the state of a new model that was never saved.
        SetModelPath(MakeUntitledFileName(kFileKindModel));
        const QString untitled = GetModelPath();
        SetModelModified(modified);
        Root* before = CurrentModelRoot();
        lastRunStatus = -1;
        g_answers = {answer};
        QVERIFY(ActChoose(tree, ActChild(tree->scenariosItem(), "S1"), "Run"));
        QCOMPARE(g_seen, seen);
        QCOMPARE(lastRunStatus, -1);
        // The same root pointer shows that the model in memory was not reloaded or replaced.
        // Together with the unchanged path and modified flag this means that a refused run leaves
        // the model as it was.
        QCOMPARE(CurrentModelRoot(), before);
        QCOMPARE(GetModelPath(), untitled);
        QCOMPARE(IsModelModified(), modified);
        QVERIFY(!RiskManager::instance()->scenarioRunning);
        QVERIFY(!RiskManager::instance()->skipScenarioCommands);
        QVERIFY(!QFileInfo::exists(untitled));
    });
}

void TreeActionsTest::untitledModelSavedFirstRuns()
{
    // A changed untitled model, Yes to saving it first, a name chosen in the save dialog: the model is
    // that file's from then on, so the run reloads it from there and later saves write there.
    const QString path = runModel();
    const QString chosen = dir_.filePath("chosen.sym");
    QFile::remove(chosen);
    ActRunGui([&](QORBQtMainWindow* w, ModelObjectTree* tree) {
        ActLoad(path);
        AddScenario("S1", true);
        SetModelPath(MakeUntitledFileName(kFileKindModel));
        // The main query record carries a name of its own, so it is set along with the path;
        // otherwise it could still name run.sym while the path is already untitled.
        ModelQueryManager::instance()->mainRecord()->setName(GetModelPath());
        SetModelModified(true);
        // The file dialog runner is a lambda without captures, so it can reach only static
        // variables. They outlive the test and are therefore set afresh before use.
        static QString s_chosen;
        static int s_dialogs;
        s_chosen = chosen;
        s_dialogs = 0;
        SetFileDialogRunner([](QWidget*, const FileDialogRequest&) {
            ++s_dialogs;
            return FileDialogAnswer{s_chosen, QStringLiteral("*.sym")};
        });
        // QVERIFY and QCOMPARE leave this body early when they fail. The guard takes the runner
        // out on that path too, so no later test gets this file name for an answer.
        const auto restore = qScopeGuard([] { SetFileDialogRunner(nullptr); });
        lastRunStatus = -1;
        // Save first; then the question about the temporary model.
        g_answers = {"Yes", "Yes"};
        QVERIFY(ActChoose(tree, ActChild(tree->scenariosItem(), "S1"), "Run"));
        QVERIFY2(!g_seen.contains("Meridane|Scenario is not run"), qPrintable(g_seen.join('\n')));
        // The file name is asked for once, during the save before the run. The count is compared
        // again after File > Save, where it must not have grown.
        QCOMPARE(s_dialogs, 1);
        QVERIFY(QFileInfo::exists(chosen));
        QCOMPARE(lastRunStatus, int(kRunSuccessful));
        QCOMPARE(GetModelPath(), chosen);
        QVERIFY2(w->windowTitle().contains(chosen), qPrintable(w->windowTitle()));
        // File > Save writes the chosen file without asking for a name.
        SetModelModified(true);
        w->slotSaveSym();
        QCOMPARE(s_dialogs, 1);
        QVERIFY(!IsModelModified());
    });
}

void TreeActionsTest::missingScenarioIsReported()
{
    const QString path = runModel();
    ActRunGui([path](QORBQtMainWindow*, ModelObjectTree* tree) {
        ActLoad(path);
        MOTListViewItem* item = ActChild(tree->scenariosItem(), "Plain");
        {
            // With the tree's signals blocked, the new text is not taken for a rename. The item
            // then says "Gone" while the scenario is still called "Plain", so the action looks for
            // a name that no scenario has.
            const QSignalBlocker quiet(tree);
            item->setText(0, "Gone");
        }
        lastRunStatus = -1;
        QVERIFY(ActChoose(tree, item, "Run"));
        QCOMPARE(g_seen, QStringList{"Run Scenario Error|Cannot find scenario \"Gone\"."});
        // Still the value set above: the action stopped before a run could record a status.
        QCOMPARE(lastRunStatus, -1);
        QVERIFY(!RiskManager::instance()->scenarioRunning);
    });
}

void TreeActionsTest::findQueriesAreAddedLastAndDeleted()
{
    ActRunGui([](QORBQtMainWindow*, ModelObjectTree* tree) {
        ActLoad(TAV_TESTDATA_DIR "/example-tree.sym");
        Root* root = CurrentModelRoot();
        QCOMPARE(FindQueryNames(root), QStringList{"Big suppliers"});
        SetModelModified(false);
        // The type that the picker will choose. It stays set, so the second "New Find Query" below
        // makes another supply query, and its name gets " (2)" because the plain name is taken.
        g_pick = "Supply";
        QVERIFY(ActChoose(tree, tree->favoritesItem(), "New Find Query"));
        // The node classes of the model, and "Arc" for the arcs, sorted.
        QVERIFY(!g_seen.isEmpty());
        QVERIFY(g_seen[0].startsWith("Select Find Query Type|"));
        const QStringList offered = g_seen[0].section('|', 1).split(',');
        QVERIFY(offered.contains("Arc") && offered.contains("Supply") && !offered.contains("Node"));
        QStringList sorted = offered;
        sorted.sort();
        QCOMPARE(offered, sorted);
        QVERIFY(IsModelModified());
        QVERIFY(ActChoose(tree, tree->favoritesItem(), "New Find Query"));
        QCOMPARE(FindQueryNames(root), (QStringList{"Big suppliers", "New Find Query", "New Find Query (2)"}));
        QCOMPARE(QString::fromUtf8(root->matchLast->name), QStringLiteral("New Find Query (2)"));
        QCOMPARE(root->matchLast->objectClass, int32_t(ClassSupply));
        MOTListViewItem* item = ActChild(tree->favoritesItem(), "New Find Query (2)");
        QVERIFY(item);
        QCOMPARE(item->itemKind, int(KindFindQuery));

        // A cancelled pick makes nothing.
        g_pick.clear();
        // ActChoose succeeds although nothing is made, since it reports only that the entry was
        // triggered. The count of 3 is the original query plus the two new ones.
        QVERIFY(ActChoose(tree, tree->favoritesItem(), "New Find Query"));
        QCOMPARE(FindQueryNames(root).size(), 3);

        // The Delete key asks; No keeps the query, Yes deletes it and mends the list's tail.
        SetModelModified(false);
        // A new query starts with its name being edited. The editor is closed here so that the
        // Delete key meets a tree at rest; deletion during an edit is tried separately further
        // down.
        tree->closePersistentEditor(item, 0);
        tree->clearSelection();
        tree->setCurrentItem(item);
        item->setSelected(true);
        g_seen.clear();
        g_answers = {"No"};
        QTest::keyClick(tree, Qt::Key_Delete);
        QCOMPARE(g_seen, QStringList{"Delete Find Query|Are you sure you want to delete \"New Find Query (2)\"?"});
        QCOMPARE(FindQueryNames(root).size(), 3);
        QVERIFY(!IsModelModified());
        g_answers = {"Yes"};
        QTest::keyClick(tree, Qt::Key_Delete);
        QCOMPARE(FindQueryNames(root), (QStringList{"Big suppliers", "New Find Query"}));
        // The deleted query was the last one, so the tail has to move back to its predecessor. A
        // stale tail would make the next added query hang on a record that is gone.
        QCOMPARE(QString::fromUtf8(root->matchLast->name), QStringLiteral("New Find Query"));
        QVERIFY(!ActChild(tree->favoritesItem(), "New Find Query (2)"));
        QVERIFY(IsModelModified());

        // A new query deleted while its name is still being edited takes the edit with it.
        g_pick = "Supply";
        QVERIFY(ActChoose(tree, tree->favoritesItem(), "New Find Query"));
        MOTListViewItem* editing = ActChild(tree->favoritesItem(), "New Find Query (2)");
        QVERIFY(editing);
        QCOMPARE(tree->currentItem(), editing);
        QLineEdit* editor = nullptr;
        // Editors of earlier edits may still be children of the viewport, so only a visible one
        // counts as the one in use.
        for (QLineEdit* e : tree->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) editor = e;
        QVERIFY(editor);
        // Typed but not committed. The deletion that follows has to drop this text together with
        // the item, and must not apply it to a query that no longer exists.
        editor->setText(QStringLiteral("Renamed while deleted"));
        g_answers = {"Yes"};
        QVERIFY(ActChoose(tree, editing, "Delete"));
        QCOMPARE(FindQueryNames(root), (QStringList{"Big suppliers", "New Find Query"}));

        // Deleting every query leaves the list with neither head nor tail.
        for (const QString& name : {QStringLiteral("New Find Query"), QStringLiteral("Big suppliers")}) {
            g_answers = {"Yes"};
            QVERIFY(ActChoose(tree, ActChild(tree->favoritesItem(), name), "Delete"));
        }
        QVERIFY(!root->matchFirst && !root->matchLast);
    });
}

void TreeActionsTest::addSelectedToBlock()
{
    const QString path = file("open.sym", R"(addperiod <name> "P1"
addcommodity <name> "Steel"
addnode <type> "Supply" <name> "S1" <x> 10 <y> 10
addnode <type> "Supply" <name> "S2" <x> 10 <y> 100
addnode <type> "Demand" <name> "D1" <x> 100 <y> 10
addnodetoset "B1" "S1" "undefined"
blockset "B1"
)");
    ActRunGui([path](QORBQtMainWindow*, ModelObjectTree* tree) {
        ActLoad(path);
        Root* root = CurrentModelRoot();
        // The file opens with "B1" closed. Unblocking keeps the set and its members and only
        // changes its kind from BlockSet to StructuralSet, so it can still be found by name.
        QVERIFY(ActChoose(tree, ActChild(tree->blocksItem(), "B1"), "Unblock"));
        Set* open = FindSetByName(root, "B1", AnySetKind);
        QVERIFY(open && open->kind == StructuralSet);
        // Choosing the open block's item selects its members; the planner then empties the selection
        // in the network and asks from the same item.
        MOTListViewItem* item = ActChild(tree->blocksItem(), "B1");
        QVERIFY(item);
        tree->clearSelection();
        tree->setCurrentItem(item);
        item->setSelected(true);
        QVERIFY(!IsSetEmpty(root, FindSelectedSet(root, MaskSet)));
        // Empties the selection in the network while the item stays selected in the tree. The
        // action is then chosen with select set to false, because selecting the item again would
        // bring S1 back into the selection and hide the case.
        UnselectAll(root);
        const int32_t members = CountSetMembers(root, open);
        g_seen.clear();
        QVERIFY(ActChoose(tree, item, "Add Selected To Block", false));
        QCOMPARE(g_seen, QStringList{"Add selected to block|No selection in the model is found."});
        QCOMPARE(CountSetMembers(root, open), members);
        // The refusal comes before the accumulator set is made, so a request without a selection
        // adds no set to the model.
        QVERIFY(!FindSetByName(root, "Accumulator", AnySetKind));

        // The members selected with the item, and S2 added to the selection in the network.
        Node* s2 = FindNodeByName(root->topGraph, "S2", nullptr);
        QVERIFY(s2 && !SetContains(open, reinterpret_cast<LoadSave*>(s2)));
        int32_t after = -1;
        // The item is selected first, which selects its member S1, and S2 is added after it, so
        // the action sees both. The first pass grows the block from 1 member to 2. The second adds
        // the same two again and must still count 2, so members are not entered twice.
        for (int pass = 0; pass < 2; ++pass) {
            tree->clearSelection();
            tree->setCurrentItem(item);
            item->setSelected(true);
            SelectObject(reinterpret_cast<Element*>(s2));
            g_seen.clear();
            g_answers = {"Yes"};
            // Cleared in each pass, so that the later check speaks for this pass and not for the
            // one before.
            SetModelModified(false);
            QVERIFY(ActChoose(tree, item, "Add Selected To Block", false));
            QCOMPARE(g_seen.size(), 1);
            QVERIFY2(g_seen[0].endsWith("|Add selected to the \"B1\" block?"), qPrintable(g_seen[0]));
            QVERIFY(SetContains(open, reinterpret_cast<LoadSave*>(s2)));
            // The block's members are saved with the model: a close asks about them.
            QVERIFY(IsModelModified());
            // The second time with the same selection changes nothing.
            after = CountSetMembers(root, open);
            QCOMPARE(after, 2);
        }
        Set* accumulator = FindSetByName(root, "Accumulator", AnySetKind);
        QVERIFY(accumulator && accumulator->kind == MaskSet);

        // No keeps the set as it was.
        SelectObject(reinterpret_cast<Element*>(FindNodeByName(root->topGraph, "D1", nullptr)));
        g_answers = {"No"};
        SetModelModified(false);
        QVERIFY(ActChoose(tree, item, "Add Selected To Block", false));
        QCOMPARE(CountSetMembers(root, open), after);
        QVERIFY(!IsModelModified());
    });
}

// Nodes N1 to N20 get the twenty open queries, while the block holds N21 and N22, which have none.
// Properties of the block thus need new queries beyond the limit and cannot be served by one that
// is already open.
void TreeActionsTest::blockQueriesStopAtTheLimit()
{
    QByteArray text = "addperiod <name> \"P1\"\naddcommodity <name> \"Steel\"\n";
    for (int i = 1; i <= 22; ++i)
        text += "addnode <type> \"Supply\" <name> \"N" + QByteArray::number(i) + "\"\n";
    text += "addnodetoset \"B\" \"N21\" \"undefined\"\naddnodetoset \"B\" \"N22\" \"undefined\"\nblockset \"B\"\n";
    const QString path = file("many.sym", text);
    ActRunGui([path](QORBQtMainWindow*, ModelObjectTree* tree) {
        ActLoad(path);
        Root* root = CurrentModelRoot();
        MOTListViewItem* item = ActChild(tree->blocksItem(), "B");
        QVERIFY(item);
        // Twenty open queries (their records, without windows: the limit counts the open list).
        for (int i = 1; i <= 20; ++i) {
            const QByteArray name = "N" + QByteArray::number(i);
            QuerySingle* q = CreateQuerySingle(reinterpret_cast<LoadSave*>(FindNodeByName(root->topGraph, name, nullptr)),
                                               false, false, false);
            QVERIFY(q);
            LinkOpenQuery(root, &q->base.base);
        }
        QCOMPARE(CountOpenQueries(root), 20);
        g_seen.clear();
        for (const char* entry : {"Single-Period Properties", "Multi-Period Properties", "Bar Chart Properties"})
            QVERIFY(ActChoose(tree, item, entry));
        QCOMPARE(CountOpenQueries(root), 20);
        // One message per menu entry, although the block has two members: the refusal is not
        // repeated for each of them.
        QCOMPARE(g_seen.size(), 3);
        for (const QString& seen : g_seen)
            QVERIFY2(seen.endsWith("|Cannot have more than 20 queries at one time. Please close some."), qPrintable(seen));
        // The records were linked into the open list by hand and have no windows whose closing
        // would release them, so they are freed here while the model still exists.
        FreeAllQueries(root);
    });
}

void TreeActionsTest::blockAndUnblockInMapMode()
{
    ActRunGui([](QORBQtMainWindow*, ModelObjectTree* tree) {
        ActLoad(TAV_TESTDATA_DIR "/symfile/views/blocks.sym");
        Root* root = CurrentModelRoot();
        GraphModeManager::instance()->setGraphMode(kGraphModeMap);
        MOTListViewItem* item = ActChild(tree->blocksItem(), "B1");
        QVERIFY(item);
        QVERIFY(ActChoose(tree, item, "Unblock"));
        QCOMPARE(FindSetByName(root, "B1", AnySetKind)->kind, int32_t(StructuralSet));
        // A map widget need not exist in this run, and then there is nothing to check. If it does,
        // its refresh must be on again after the action; left suspended, the map would no longer
        // follow the model.
        if (MapWidget* map = MapWidget::existing())
            QVERIFY(!map->isRefreshSuspended());
        // The item is looked up again because unblocking may have rebuilt the branch.
        item = ActChild(tree->blocksItem(), "B1");
        QVERIFY(ActChoose(tree, item, "Block"));
        QCOMPARE(FindSetByName(root, "B1", AnySetKind)->kind, int32_t(BlockSet));
        if (MapWidget* map = MapWidget::existing())
            QVERIFY(!map->isRefreshSuspended());
        // Back to the flow view before the window goes. If the body stops earlier, init() does the
        // same for the next test.
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
    });
}

// The event dialog is neither a picker nor a message box, so ActAnswerDialog records its title and
// class name and hides it. The one entry shows which dialog opened, and that nothing else did.
void TreeActionsTest::newEventOnUnplanned()
{
    const QString path = runModel();
    ActRunGui([path](QORBQtMainWindow*, ModelObjectTree* tree) {
        ActLoad(path);
        QVERIFY(ActChoose(tree, tree->unplannedEventsItem(), "New Event"));
        QCOMPARE(g_seen, QStringList{"Unplanned Event|EventDialogImpl"});
    });
}

void TreeActionsTest::deletionsAskFirst()
{
    const QString path = runModel();
    ActRunGui([path](QORBQtMainWindow*, ModelObjectTree* tree) {
        ActLoad(path);
        RiskManager* risk = RiskManager::instance();
        SetModelModified(false);
        MOTListViewItem* base = ActChild(tree->scenariosItem(), "Base");
        QVERIFY(ActChild(base, "Promo"));
        g_answers = {"Yes"};
        // Removes only the link between the scenario and the event. The event itself stays in the
        // planned events, where the next steps delete it altogether.
        QVERIFY(ActChoose(tree, ActChild(base, "Promo"), "Remove event from scenario..."));
        QCOMPARE(g_seen,
                 QStringList{"Delete Event from the Scenario|Are you sure you want to delete event \"Promo\" from "
                             "scenario \"Base\" ?"});
        QVERIFY(!risk->scenarioEventNames("Base").contains("Promo"));
        QVERIFY(!ActChild(base, "Promo"));
        QVERIFY(IsModelModified());

        g_seen.clear();
        g_answers = {"No"};
        SetModelModified(false);
        // The first Delete is refused and the second confirmed, which gives the two boxes counted
        // below. The flag is checked after each: No leaves the model unmodified, Yes marks it.
        QVERIFY(ActChoose(tree, ActChild(tree->plannedEventsItem(), "Promo"), "Delete..."));
        QVERIFY(risk->eventExists("Promo"));
        QVERIFY(!IsModelModified());
        g_answers = {"Yes"};
        QVERIFY(ActChoose(tree, ActChild(tree->plannedEventsItem(), "Promo"), "Delete..."));
        // Deletions are saved with the model: a close asks about them.
        QVERIFY(IsModelModified());
        QCOMPARE(g_seen.size(), 2);
        QCOMPARE(g_seen[1], QStringLiteral("Delete Event|Are you sure you want to delete event \"Promo\"? It will also "
                                           "be removed from all scenarios."));
        QVERIFY(!risk->eventExists("Promo"));
        QVERIFY(!ActChild(tree->plannedEventsItem(), "Promo"));

        g_seen.clear();
        QVERIFY(ActChoose(tree, ActChild(tree->scenariosItem(), "Plain"), "Duplicate"));
        // The model has the scenarios Base and Plain, and the duplicate makes three. Deleting
        // "Plain" afterwards must take the original and leave the copy alone, which is why the
        // tree is searched by the exact name.
        QVERIFY(risk->scenarioNames().size() == 3);
        g_answers = {"Yes"};
        SetModelModified(false);
        QVERIFY(ActChoose(tree, ActChild(tree->scenariosItem(), "Plain"), "Delete..."));
        QCOMPARE(g_seen.last(), QStringLiteral("Delete Scenario|Are you sure you want to delete scenario \"Plain\" ?"));
        QVERIFY(!risk->scenarioExists("Plain"));
        QVERIFY(IsModelModified());
        QVERIFY(!ActChild(tree->scenariosItem(), "Plain"));

        // The KPI switch re-icons the item at once.
        MOTListViewItem* item = ActChild(tree->scenariosItem(), "Base");
        QVERIFY(ActChoose(tree, item, "Exclude from KPI"));
        QVERIFY(risk->isExcludedFromKpi("Base"));
        // Icons cannot be compared by value. Equal cache keys mean that both share the same icon
        // data, so the item really carries the icon GetIcon hands out for 69.
        QCOMPARE(item->icon(0).cacheKey(), GetIcon(69).cacheKey());

        // So is the penalty cost switch of the KPIs.
        SetModelModified(false);
        // The entry's text depends on the current setting, so the setting is read first and the
        // one entry that would reverse it is chosen.
        const bool penalties = risk->includePenaltyCosts();
        QVERIFY(ActChoose(tree, tree->scenariosItem(), penalties ? "Exclude Penalty Costs" : "Include Penalty Costs"));
        QCOMPARE(risk->includePenaltyCosts(), !penalties);
        QVERIFY(IsModelModified());
    });
}

// "Seasons" is a level and "Spring" a group in it, yet the manager is asked about the level
// through hasGroup. The question is put twice, so that No is seen to change neither the manager
// nor the modified flag before Yes removes the level.
void TreeActionsTest::periodGroupDeletion()
{
    const QString path = file("seasons.sym", "addperiod <name> P1\naddperiod <name> P2\n"
                                             "addperiodgrouplevel \"Seasons\"\naddperiodgroup \"Spring\" \"Seasons\"\n"
                                             "addperiodtogroup \"P1\" \"Spring\"\n");
    ActRunGui([path](QORBQtMainWindow*, ModelObjectTree* tree) {
        ActLoad(path);
        SetModelModified(false);
        MOTListViewItem* item = ActChild(tree->periodGroupsItem(), "Seasons");
        QVERIFY(item);
        g_answers = {"No"};
        QVERIFY(ActChoose(tree, item, "Delete Period Group Level"));
        QCOMPARE(g_seen, QStringList{"Delete|Are you sure you want to delete \"Seasons\"?"});
        QVERIFY(PeriodGroupManager::instance()->hasGroup("Seasons"));
        QVERIFY(!IsModelModified());
        g_answers = {"Yes"};
        QVERIFY(ActChoose(tree, ActChild(tree->periodGroupsItem(), "Seasons"), "Delete Period Group Level"));
        QVERIFY(!PeriodGroupManager::instance()->hasGroup("Seasons"));
        QVERIFY(IsModelModified());
        // Only "All" would be left: the branch is emptied.
        QCOMPARE(tree->periodGroupsItem()->childCount(), 0);
    });
}

// A scenario applies a saved view by its name: the tree's rename carries the scenario to the new name,
// its deletion leaves the scenario without a view, and the saved model names no view it lacks.
void TreeActionsTest::viewDeletedOrRenamedLeavesNoScenarioNamingIt()
{
    // Two scenarios with a view each: S1 follows the rename of V1 and S2 the deletion of V2. Every
    // step also checks the other scenario or view, so a change that hits too many would be
    // noticed.
    const QString path = file("viewed.sym", "addperiod <name> P1\n"
                                            "addview <name> V1 <scale> 1\naddview <name> V2 <scale> 1\n"
                                            "addscenario <scenarioName> \"S1\" <showInKpiView> \"true\"\n"
                                            "addscenario <scenarioName> \"S2\" <showInKpiView> \"true\"\n"
                                            "addscenarioview \"S1\" \"V1\"\naddscenarioview \"S2\" \"V2\"\n");
    const QString saved = dir_.filePath("viewed-saved.sym");
    ActRunGui([path, saved](QORBQtMainWindow*, ModelObjectTree* tree) {
        ActLoad(path);
        RiskManager* risk = RiskManager::instance();
        QCOMPARE(risk->findScenario("S1")->view(), QStringLiteral("V1"));

        SetModelModified(false);
        MOTListViewItem* renamed = ActChild(tree->favoritesItem(), "V1");
        QVERIFY(renamed);
        QVERIFY(ActChoose(tree, renamed, "Rename"));
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : tree->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) editor = e;
        QVERIFY(editor);
        editor->setText(QStringLiteral("Overview"));
        // Return commits the edit, unlike in the find query test, where the text is left
        // uncommitted. The events are then processed so that whatever the closing editor has
        // posted is done before the checks.
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        QVERIFY(ActChild(tree->favoritesItem(), "Overview"));
        QCOMPARE(risk->findScenario("S1")->view(), QStringLiteral("Overview"));
        QCOMPARE(risk->findScenario("S2")->view(), QStringLiteral("V2"));
        QVERIFY(IsModelModified());

        // No keeps the view and the scenario's name of it.
        SetModelModified(false);
        g_answers = {"No"};
        QVERIFY(ActChoose(tree, ActChild(tree->favoritesItem(), "V2"), "Delete"));
        QVERIFY(ActChild(tree->favoritesItem(), "V2"));
        QCOMPARE(risk->findScenario("S2")->view(), QStringLiteral("V2"));
        g_answers = {"Yes"};
        QVERIFY(ActChoose(tree, ActChild(tree->favoritesItem(), "V2"), "Delete"));
        QVERIFY(!ActChild(tree->favoritesItem(), "V2"));
        QVERIFY(risk->findScenario("S2")->view().isEmpty());
        QCOMPARE(risk->findScenario("S1")->view(), QStringLiteral("Overview"));
        QVERIFY(IsModelModified());

        const QByteArray name = saved.toUtf8();
        // Saved under a second name, so the model is compared with what was written and not with
        // the file it came from.
        QCOMPARE(Run(script::kSymSave, {"symsave", name.constData()}), 1);
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(text.contains("addscenarioview \"S1\" \"Overview\""));
        // The names are searched with their quotes, as the scenario commands write them.
        QVERIFY(!text.contains("\"V1\""));
        QVERIFY(!text.contains("\"V2\""));

        // Loading the saved file closes the circle: S1 finds its view under the new name, and S2
        // comes back without a view instead of with the name of a deleted one.
        ActLoad(saved);
        QCOMPARE(RiskManager::instance()->findScenario("S1")->view(), QStringLiteral("Overview"));
        QVERIFY(RiskManager::instance()->findScenario("S2")->view().isEmpty());
        QVERIFY(ActChild(tree->favoritesItem(), "Overview"));
        QVERIFY(!ActChild(tree->favoritesItem(), "V1") && !ActChild(tree->favoritesItem(), "V2"));
    });
}

TAV_QTEST_GROUP_OWN_MAIN(TreeActionsTest)
{
    // The application object comes before the test object, since the tests make widgets, and is
    // destroyed after it.
    QApplication app(argc, argv);
    TreeActionsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "treeactions_test.moc"
