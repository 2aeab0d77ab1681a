// The solve configuration window opened from Solve > Configure: every box writes its setting of the
// model root when the user picks an item, showing never writes, and its Solve runs the GUI solve.
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <cstring>
#include <utility>

#include "display/map/mapwidget.h"
#include "console/hooks.h"
#include "kernel/modelroot.h"
#include "kernel/records.h"
#include "kernel/sets.h"
#include "shell/gui/buttonlist.h"
#include "shell/gui/messagebox.h"
#include "shell/gui/tests/gui_test_support.h"
#include "shell/gui/tests/qtest_group.h"
#include "solver/solve.h"
#include "solverui/kofnoptions.h"
#include "solverui/solveconfig.h"
#include "solverui/solverui.h"

namespace {

// Texts of the message boxes raised since the last clear, in order. Tests compare the whole list,
// so an unexpected extra message fails them too.
QStringList g_texts;
// Installed as the dialog runner, so a message box is recorded here instead of waiting for a user.
// Another kind of dialog fails the cast and leaves no trace in the list.
void Answer(QDialog* dialog)
{
    if (auto* box = qobject_cast<TAVMessageBox*>(dialog))
        g_texts << box->textLabel()->text();
}

// Picks an item the way a user does from the keyboard (the box then emits activated()).
void Pick(QComboBox* box, const QString& text)
{
    // findText() gives -1 for an unknown text. The failed check then returns from this helper
    // only: the test is marked as failed, but its caller runs on.
    const int wanted = box->findText(text);
    QVERIFY2(wanted >= 0, qPrintable(text));
    if (box->currentIndex() == wanted) {
        emit box->activated(wanted);  // picking the item already shown also stores it
        return;
    }
    // One key press moves one item, and the position is read again each turn: from index 0 to 2
    // takes two Down presses. Items passed on the way are activated too, so their values are
    // stored briefly before the wanted one replaces them. The box must react to keys, or the loop
    // does not end.
    while (box->currentIndex() != wanted)
        QTest::keyClick(box, box->currentIndex() < wanted ? Qt::Key_Down : Qt::Key_Up);
}

// Opens the window through its menu entry, so the body set by RegisterSolverUi is tested as well.
// Gives null when the menu or entry is missing or disabled, or when no current dialog results;
// callers check for that before using it.
SolverConfigureDialog* OpenFromMenu(QORBQtMainWindow* w)
{
    QMenu* solve = w->findMenuByTitle(QStringLiteral("Solve"));
    QAction* entry = solve ? ButtonList::findActionByText(solve, QStringLiteral("Configure...")) : nullptr;
    if (!entry || !entry->isEnabled())
        return nullptr;
    entry->trigger();
    auto* dialog = w->findChild<SolverConfigureDialog*>(QStringLiteral("solveConfigUIForm"));
    // The child found by object name must also be the registered current dialog; a second one
    // under the same name would give null here.
    return dialog == CurrentSolveConfigureDialog() ? dialog : nullptr;
}

// Written anew by each solve that SeeSolve watches, so a test must read it before starting the
// next solve.
bool g_mapSuspendedDuringSolve = false;
int g_solvesSeen = 0;
// Takes the place of the openProgressWindow hook, which puts it inside a running solve: the only
// moment when the held map refresh can be observed. Without a map the flag becomes false. A solve
// refused beforehand does not get here, so the counter stays put.
void SeeSolve()
{
    ++g_solvesSeen;
    MapWidget* map = MapWidget::existing();
    g_mapSuspendedDuringSolve = map && map->isRefreshSuspended();
}

} // namespace

// The tests share one engine, the global hooks and the recorded texts. Each opens the GUI with
// RunGui, works the window as a user would and compares the boxes with the fields of
// CurrentModelRoot()->solve. A test that swaps a hook has to put it back for the next one.
class SolveConfigTest : public QObject {
    Q_OBJECT

private:
    // Holds the engine's working files and the models the tests write; Qt deletes it together with
    // the test object.
    QTemporaryDir dir_;

private slots:
    // Runs once before all tests. RegisterSolverUi must come before any menu use, because it gives
    // "Configure..." the body that opens the window.
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QVERIFY(guitest::StartEngineIn(dir_.path()));
        RegisterSolverUi();
        SetDialogRunner(Answer);
    }

    // Runs before each test. Flow mode is set again here because a check failing midway in a test
    // that switched to report or map mode would skip its own reset.
    void init()
    {
        g_texts.clear();
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
    }

    void barrierReachesTheSavedModel()
    {
        const QString saved = dir_.path() + QStringLiteral("/barrier.sym");
        guitest::RunGui([&saved](QORBQtMainWindow* w) {
            SolverConfigureDialog* d = OpenFromMenu(w);
            QVERIFY(d);
            QVERIFY(d->isVisible());
            QVERIFY(d->isModal());
            QCOMPARE(d->windowTitle(), QStringLiteral("Solve Configure"));
            QCOMPARE(d->parentWidget(), static_cast<QWidget*>(w));
            Root* root = CurrentModelRoot();
            // A field written directly does not reach the open window, so LoadSolverOptionDialogs
            // brings the box to "Primal Simplex". The modified mark is cleared last, leaving the
            // picks below as the only thing that can set it.
            root->solve.initialSolverAlgorithm = 0;
            LoadSolverOptionDialogs();
            SetModelModified(false);
            // Picking the item already held changes nothing to ask about on a close.
            Pick(d->lpAlgorithmBox, QStringLiteral("Primal Simplex"));
            QVERIFY(!IsModelModified());
            Pick(d->lpAlgorithmBox, QStringLiteral("Barrier"));
            QCOMPARE(root->solve.initialSolverAlgorithm, 4);
            // The setting is saved with the model: a close asks before dropping it.
            QVERIFY(IsModelModified());
            QCOMPARE(guitest::Run(script::kSymSave, {"symsave", saved.toUtf8().constData()}), 1);
            // "OK" only hides the window; it stays the current one.
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
            QVERIFY(!d->isVisible());
            QCOMPARE(CurrentSolveConfigureDialog(), d);
        });
        // The saved file names the algorithm in words: the 4 stored by the pick has to appear as
        // barrierSolve. On failure the first 400 bytes of the file are shown.
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY2(text.contains("<initialSolverAlgorithm> barrierSolve"), text.left(400).constData());
    }

    void everyBoxWritesItsOwnField()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            SolverConfigureDialog* d = OpenFromMenu(w);
            QVERIFY(d);
            SolveSettings& s = CurrentModelRoot()->solve;
            // Pairs each box with the field it must write. The capital asset row has no algorithm
            // here, since its box has a single item and is checked after the loop.
            const struct {
                OnOffBox* mode;
                int32_t* modeField;
                SolveAlgorithmBox* algorithm;
                int32_t* algorithmField;
            } rows[] = {
                {d->camModeBox, &s.kOfNMode, nullptr, nullptr},
                {d->ssModeBox, &s.singleSourceMode, d->ssAlgorithmBox, &s.ssLP},
                {d->limModeBox, &s.limiterMode, d->limAlgorithmBox, &s.limLP},
                {d->mrlModeBox, &s.minRunLenMode, d->mrlAlgorithmBox, &s.mrlLP},
                {d->batModeBox, &s.batchMode, d->batAlgorithmBox, &s.batLP},
                {d->lsModeBox, &s.loadSmoothMode, d->lsAlgorithmBox, &s.lsLP},
            };
            for (const auto& row : rows) {
                // Copied anew for each row, so what earlier rows changed is part of the baseline
                // and only this row's writes count as differences.
                const SolveSettings before = s;
                const QByteArray name = row.mode->objectName().toUtf8();
                for (const auto& [text, stored] : {std::pair{"Use Old", 2}, {"Off", 0}, {"On", 1}, {"Off", 0}}) {
                    SetModelModified(false);
                    // Must be worked out before the pick overwrites the field. If the field
                    // already holds 2, picking "Use Old" must leave the model unmarked; the later
                    // steps 0, 1, 0 each change it.
                    const bool changes = *row.modeField != stored;
                    Pick(row.mode, QString::fromLatin1(text));
                    QVERIFY2(*row.modeField == stored, name.constData());
                    QVERIFY2(IsModelModified() == changes, name.constData());
                }
                if (row.algorithm) {
                    // Starting from 3 makes the following pick of "Dual Simplex" a real change to
                    // 1, so the mark cleared in between must be set again.
                    Pick(row.algorithm, QStringLiteral("Network Dual"));
                    QVERIFY2(*row.algorithmField == 3, name.constData());
                    SetModelModified(false);
                    Pick(row.algorithm, QStringLiteral("Dual Simplex"));
                    QVERIFY2(*row.algorithmField == 1, name.constData());
                    QVERIFY2(IsModelModified(), name.constData());
                }
                // Nothing else of the settings moved.
                SolveSettings expected = before;
                *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(&expected) +
                                            (reinterpret_cast<char*>(row.modeField) - reinterpret_cast<char*>(&s))) = 0;
                // The copy gets the values this row ended on: 0 for the mode from the last "Off",
                // 1 for the algorithm. The field's byte offset within s finds the same field in
                // the copy.
                if (row.algorithm)
                    *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(&expected) +
                                                (reinterpret_cast<char*>(row.algorithmField) - reinterpret_cast<char*>(&s))) = 1;
                // Comparing all bytes catches a box wired to a wrong field, even one that is
                // missing from the table.
                QVERIFY2(std::memcmp(&expected, &s, sizeof s) == 0, name.constData());
            }
            // The capital asset box offers MIP only, and picking it stores 5.
            QCOMPARE(d->camAlgorithmBox->count(), 1);
            // Set to 0 first, so that the 5 can only come from the pick.
            s.capManLP = 0;
            Pick(d->camAlgorithmBox, QStringLiteral("MIP"));
            QCOMPARE(s.capManLP, 5);
            // The general box never offers MIP.
            QCOMPARE(d->lpAlgorithmBox->findText(QStringLiteral("MIP")), -1);
        });
    }

    void showingNeverWrites()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            Root* root = CurrentModelRoot();
            // With this off, the minimum run length box has five items and no MIP, so the 5 put
            // into mrlLP below has no item to show.
            root->mipInHeur = 0;
            SolveSettings& s = root->solve;
            s.limiterMode = 1;
            SolverConfigureDialog* d = OpenFromMenu(w);
            QVERIFY(d);
            QCOMPARE(d->limModeBox->currentText(), QStringLiteral("On"));
            // Values the boxes cannot show: the box keeps its item, the setting its value.
            s.limiterMode = 7;
            s.initialSolverAlgorithm = 5;
            s.mrlLP = 5;
            s.capManLP = 2;
            // None of the four values has an item: 7 is not one of the modes 0, 1 and 2, 5 means
            // MIP, which these two boxes lack, and 2 is not the capital asset box's MIP.
            LoadSolverOptionDialogs();
            QCOMPARE(d->limModeBox->currentText(), QStringLiteral("On"));
            QCOMPARE(d->lpAlgorithmBox->currentText(), QStringLiteral("Primal Simplex"));
            QCOMPARE(d->mrlAlgorithmBox->count(), 5);
            QCOMPARE(d->mrlAlgorithmBox->currentText(), QStringLiteral("Primal Simplex"));
            // Unlike the other boxes, this one shows no item at all for a value it lacks.
            QCOMPARE(d->camAlgorithmBox->currentIndex(), -1);
            QCOMPARE(s.limiterMode, 7);
            QCOMPARE(s.initialSolverAlgorithm, 5);
            QCOMPARE(s.mrlLP, 5);
            QCOMPARE(s.capManLP, 2);
            // 0 is shown as MIP but stays 0 in the settings; only a pick turns it into 5.
            s.capManLP = 0;
            LoadSolverOptionDialogs();
            QCOMPARE(d->camAlgorithmBox->currentText(), QStringLiteral("MIP"));
            QCOMPARE(s.capManLP, 0);
        });
    }

    void mipFollowsTheRootsMipInHeuristics()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            Root* root = CurrentModelRoot();
            // Set before opening, so that the window comes up with MIP as a sixth item in the run
            // length and batch boxes and can show the batLP of 5.
            root->mipInHeur = 1;
            root->solve.batLP = 5;
            SolverConfigureDialog* d = OpenFromMenu(w);
            QVERIFY(d);
            for (SolveAlgorithmBox* box : {d->mrlAlgorithmBox, d->batAlgorithmBox})
                QCOMPARE(box->count(), 6);
            for (SolveAlgorithmBox* box : {d->ssAlgorithmBox, d->limAlgorithmBox, d->lsAlgorithmBox, d->lpAlgorithmBox})
                QCOMPARE(box->count(), 5);
            QCOMPARE(d->batAlgorithmBox->currentText(), QStringLiteral("MIP"));
            Pick(d->mrlAlgorithmBox, QStringLiteral("MIP"));
            QCOMPARE(root->solve.mrlLP, 5);
            // Switched off while the window is open: the item is still there but stores 0.
            root->mipInHeur = 0;
            // The batch box already shows MIP, so Pick emits activated() directly. batLP going
            // from 5 to 0 shows that mipInHeur is read at the pick and not remembered from the
            // opening.
            Pick(d->batAlgorithmBox, QStringLiteral("MIP"));
            QCOMPARE(root->solve.batLP, 0);
        });
    }

    void checkBoxesStoreAtOnce()
    {
        guitest::RunGui([](QORBQtMainWindow* w) {
            SolveSettings& s = CurrentModelRoot()->solve;
            // Opposite starting values, so that both a checked and an unchecked box are seen on
            // opening and toggled from there.
            s.useIISFinder = 0;
            s.riskCostModel = 1;
            SolverConfigureDialog* d = OpenFromMenu(w);
            QVERIFY(d);
            QVERIFY(!d->iisFinderCheck->isChecked());
            QVERIFY(d->riskCostCheck->isChecked());
            SetModelModified(false);
            QTest::keyClick(d->iisFinderCheck, Qt::Key_Space);
            QCOMPARE(s.useIISFinder, uint8_t(1));
            QTest::keyClick(d->riskCostCheck, Qt::Key_Space);
            QCOMPARE(s.riskCostModel, uint8_t(0));
            QTest::keyClick(d->iisFinderCheck, Qt::Key_Space);
            QCOMPARE(s.useIISFinder, uint8_t(0));
            // Each toggle changes what the saved model holds.
            QVERIFY(IsModelModified());
            // The check above covers three toggles together; clearing the mark shows that the risk
            // cost box sets it on its own.
            SetModelModified(false);
            QTest::keyClick(d->riskCostCheck, Qt::Key_Space);
            QCOMPARE(s.riskCostModel, uint8_t(1));
            QVERIFY(IsModelModified());
        });
    }

    void solveByModeAndTheMapsRefresh()
    {
        // Put back after RunGui. A failed check inside the lambda leaves only the lambda, so the
        // restoring line still runs.
        void (*const open)() = SolveHooks().openProgressWindow;
        SolveHooks().openProgressWindow = SeeSolve;
        guitest::RunGui([](QORBQtMainWindow* w) {
            SolverConfigureDialog* d = OpenFromMenu(w);
            QVERIFY(d);
            // Report mode refuses with its message and solves nothing.
            g_solvesSeen = 0;
            GraphModeManager::instance()->setGraphMode(kGraphModeReport);
            QTest::mouseClick(d->solveButton, Qt::LeftButton);
            QCOMPARE(g_texts, QStringList{QStringLiteral("Solve failed: Can not solve from Smart mode.")});
            QCOMPARE(g_solvesSeen, 0);
            // Flow mode solves; the dialog is re-read from the settings during the solve.
            GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
            // Written without reloading the window: "Use Old" can appear in the box only if the
            // solve itself reads the settings again.
            CurrentModelRoot()->solve.limiterMode = 2;
            QTest::mouseClick(d->solveButton, Qt::LeftButton);
            QCOMPARE(g_solvesSeen, 1);
            QVERIFY(!g_mapSuspendedDuringSolve);
            QCOMPARE(d->limModeBox->currentText(), QStringLiteral("Use Old"));
            CurrentModelRoot()->solve.limiterMode = 0;
            // Map mode: the map's refresh is held during the solve and released after it.
            w->slotSetMapMode();
            QCOMPARE(GraphModeManager::instance()->mode, int(kGraphModeMap));
            // The flag is taken inside the solve and isRefreshSuspended() is asked again after it,
            // so a refresh that was never held and one that was never released both fail.
            QTest::mouseClick(d->solveButton, Qt::LeftButton);
            QCOMPARE(g_solvesSeen, 2);
            QVERIFY(g_mapSuspendedDuringSolve);
            QVERIFY(MapWidget::existing());
            QVERIFY(!MapWidget::existing()->isRefreshSuspended());
            QVERIFY(d->isVisible());
            GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
        });
        SolveHooks().openProgressWindow = open;
    }

    // The K-of-N facilities A and B, with A inside block O. The solve decides on the blocks with the
    // opened ones closed, and the main window's Solve judges the same blocks: with O opened (and A
    // left closed) A is still nested, and the solve is refused; without the nesting it solves. Either
    // way, and for "generate", the opened block is open again afterwards and the model not marked.
    void camChecksJudgeTheBlocksTheSolveDecidesOn()
    {
        QFile fixture(QStringLiteral(TAV_TESTDATA_DIR "/kofn/kofn.sym"));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        const QByteArray kofn = fixture.readAll();
        const QDir dir(dir_.path());
        // Puts A into O and blocks O, which makes two nested blocks; the plain model is the
        // fixture as it stands.
        const QString nest = guitest::WriteTestFile(dir, QStringLiteral("nest.sym"),
                                                    kofn + "addnodetoset \"O\" \"A\" \"undefined\"\nblockset \"O\"\n");
        const QString plain = guitest::WriteTestFile(dir, QStringLiteral("plain.sym"), kofn);
        const QString openO = guitest::WriteTestFile(dir, QStringLiteral("openO.imp"), "unblockset \"O\"\n");
        const QString openA = guitest::WriteTestFile(dir, QStringLiteral("openA.imp"), "unblockset \"A\"\n");
        QVERIFY(!nest.isEmpty() && !plain.isEmpty() && !openO.isEmpty() && !openA.isEmpty());
        void (*const open)() = SolveHooks().openProgressWindow;
        SolveHooks().openProgressWindow = SeeSolve;
        // In the first case O is opened and A stays a block inside it, so the solve must be
        // refused. In the second A itself is opened and nothing is nested, so it must run.
        const struct {
            QString model, opened, opening;
            bool refused;
        } cases[] = {{nest, QStringLiteral("O"), openO, true}, {plain, QStringLiteral("A"), openA, false}};
        for (const auto& c : cases) {
            // Named byte arrays keep the texts alive while the argument lists and set lookups use
            // their raw pointers.
            const QByteArray model = c.model.toUtf8(), opening = c.opening.toUtf8(), name = c.opened.toUtf8();
            QCOMPARE(guitest::Run(script::kSymLoadFile, {"symloadfile", model.constData()}), 1);
            QCOMPARE(guitest::Run(script::kImport, {"import", opening.constData()}), 1);
            guitest::RunGui([&](QORBQtMainWindow* w) {
                Root* root = CurrentModelRoot();
                // Confirms the starting point: an opened block is found as a structural set. A is
                // still a block in the refused case, but is the opened one in the other.
                QVERIFY(FindSetByName(root, name.constData(), StructuralSet));
                QVERIFY(FindSetByName(root, "A", c.refused ? BlockSet : StructuralSet));
                SetModelModified(false);
                // "generate" comes first and on its own, so that a block left closed or a model
                // marked by it is not blamed on the solve below.
                QCOMPARE(guitest::Run(script::kGenerate, {"generate"}), 1);
                QVERIFY(FindSetByName(root, name.constData(), StructuralSet));
                QVERIFY(!IsDocumentModified());
                g_texts.clear();
                g_solvesSeen = 0;
                QVERIFY(w->solveNowAction->isEnabled());
                w->solveNowAction->trigger();
                if (c.refused) {
                    const QStringList nested{QStringLiteral("Nested blocks are not allowed in CAM.\nThe nested "
                                                            "block is: \"O\".")};
                    QCOMPARE(g_texts, nested);
                    QCOMPARE(g_solvesSeen, 0);
                    QVERIFY(!IsDocumentModified());
                    // The capital asset options judge the same blocks.
                    SolverConfigureDialog* d = OpenFromMenu(w);
                    QVERIFY(d);
                    // Cleared so that the same message must come a second time, now from the
                    // options button, which also must not leave its dialog open.
                    g_texts.clear();
                    d->camOptionsButton->click();
                    QCOMPARE(g_texts, nested);
                    QVERIFY(!CurrentKofNOptionsDialog());
                    QVERIFY(!IsDocumentModified());
                    d->close();
                } else {
                    // A solve that runs marks the document as modified, while the refused one
                    // above must not.
                    QCOMPARE(g_solvesSeen, 1);
                    QVERIFY(IsDocumentModified());
                }
                // Checked for both outcomes: the block closed for the solve has to be open again
                // after a refusal as well.
                QVERIFY(FindSetByName(root, name.constData(), StructuralSet));
            });
        }
        SolveHooks().openProgressWindow = open;
    }
};

TAV_QTEST_GROUP_MAIN(SolveConfigTest)
#include "solveconfig_test.moc"
